/*
 * Turns controller and mixer values into the members of a PLEXO CAR instance and commits them at
 * each update. The base keeps the controllers, owns the instances and converts class, torque and
 * rotation; the Sorq engine adds its pitch offset and RPM mapping. SetupLoadData sets SPU_or_EE,
 * which CreateCarInstance copies, so it has to run before InitSFX. ProcessUpdate then leads to
 * SetEngineParams.
 */
#include "sfx/carsfx_engine.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_engine.h"

#include <algorithm>
#include <cstdint>

using namespace EngineLevels;

namespace
{
constexpr int kMaxCarTorque = 1024;
constexpr int kMaxRotation = 1024;
constexpr float kTorqueScale = 10.24f; // torque 0..100 onto 0..1024
constexpr int kMaxCarClass = 99;
constexpr int kMaxBankMemory = 2;
constexpr float kAudioMinRPM = 1000.0f;
constexpr float kAudioRPMRange = 9000.0f;

constexpr int kSorqNeeds[] = {SFXCTL_ENGINE, SFXCTL_3DCARPOS};
} // namespace

// Both steps round down, so full volume at full level gives -2 rather than 0. Volume 0 gives
// -32767, and 16384 at full level gives -16385.
int EngineLevels::Attenuation(int v, int s)
{
    const int64_t scaled = (static_cast<int64_t>(v) * s) >> 15;
    return static_cast<int>(std::clamp<int64_t>(((scaled * kQ15Full) >> 15) - kQ15Full, -kQ15Full, 0));
}

int EngineLevels::ClampToInt(double x, int lo, int hi)
{
    // Written as a negated comparison so that a NaN, which fails every ordering test, also returns
    // lo. The cast below then sees only values between the limits.
    if (!(x > lo))
        return lo;
    if (x >= hi)
        return hi;
    return static_cast<int>(x);
}

SndBase::TypeInfo CARSFX_SORQEngine::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SORQ_ENGINE), "CARSFX_SORQEngine",
                                                   &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_SORQEngine>};

// ---- the base ----

CARSFX_EngineBase::~CARSFX_EngineBase()
{
    ReleaseInstances();
}

void CARSFX_EngineBase::AttachController(SFXCTL *c)
{
    // A controller kept as the engine one is not offered to the second slot.
    if (!SFXCTL::KeepController(c, SFXCTL_ENGINE, m_pEngineCtl))
        SFXCTL::KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void CARSFX_EngineBase::Detach()
{
    ReleaseInstances();
}

void CARSFX_EngineBase::ReleaseInstances()
{
    CarSfx::ReleasePlexo(m_pplexoCarCtrl);
    CarSfx::ReleasePlexo(m_pTranny);
}

const Attrib::Gen::engineaudio *CARSFX_EngineBase::EngineAttributes() const
{
    return m_pJVXCar != nullptr ? &m_pJVXCar->GetEngineAttributes() : nullptr;
}

int CARSFX_EngineBase::CarClass(int limit) const
{
    const Attrib::Gen::engineaudio *engine = EngineAttributes();
    const int id = engine != nullptr ? CarSfx::IntAttrib(*engine, EngineAudioKeys::kCarID) : 0;
    // The limit depends on the instance: class 75 stays 75 for CAR but becomes 60 for CAR_TRANNY.
    // Without a car state the class is 0.
    return std::clamp(id, 0, limit);
}

void CARSFX_EngineBase::CreateCarInstance()
{
    CarSfx::ReleasePlexo(m_pplexoCarCtrl);
    CARData data{};
    data.car_class = CarClass(kMaxCarClass);
    data.sPU_or_EE = std::clamp(SPU_or_EE, 0, kMaxBankMemory);
    m_pplexoCarCtrl = CarSfx::CreatePlexo(Plexo::gCARHandle, Plexo::CARId, data);
}

int CARSFX_EngineBase::CarTorque() const
{
    const float torque = m_pEngineCtl != nullptr ? m_pEngineCtl->GetEngTorque() : 0.0f;
    // Torque 50 becomes 512, and anything above 100 stays at 1024.
    return ClampToInt(torque * kTorqueScale, 0, kMaxCarTorque);
}

int CARSFX_EngineBase::CarRotation() const
{
    return std::clamp(m_pEngineCtl != nullptr ? m_pEngineCtl->m_Rotation : 0, 0, kMaxRotation);
}

// ---- the Sorq engine ----

CARSFX_SORQEngine::CARSFX_SORQEngine()
{
    // The counter is shared by all engines and steps before use, so the first engine gets 500 -
    // 1500 = -1000. At 3000 it wraps to 0, which gives -1500.
    s_PitchOffsetCounter = (s_PitchOffsetCounter + kPitchOffsetStep) % kPitchOffsetSpan;
    m_iAIPitchOffset = s_PitchOffsetCounter - kPitchOffsetCentre;
}

int CARSFX_SORQEngine::GetController(int i)
{
    return SFXCTL::AskController(i, kSorqNeeds);
}

void CARSFX_SORQEngine::InitSFX()
{
    CARSFX_EngineBase::InitSFX();
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    CreateCarInstance();
}

float CARSFX_SORQEngine::MapRPM(float audioRPM) const
{
    const Attrib::Gen::engineaudio *engine = EngineAttributes();
    const float minRPM = engine != nullptr ? engine->MinRPM() : 0.0f;
    const float maxRPM = engine != nullptr ? engine->MaxRPM() : 0.0f;
    // With a range of 800 to 7000, audio RPM 5500 lies halfway and gives 3900. Without a
    // description both ends are 0, and so is the result.
    return (audioRPM - kAudioMinRPM) * (maxRPM - minRPM) / kAudioRPMRange + minRPM;
}

void CARSFX_SORQEngine::SetEngineParams()
{
    if (m_pplexoCarCtrl == nullptr || m_pEngineCtl == nullptr)
        return;
    const float mapped = MapRPM(m_pEngineCtl->GetEngRPM());
    PitchMultipli = static_cast<float>(Input(eENGINE_IN_PITCH, DMX_PITCH)) / kMixerPitchUnit;
    const int v = Input(eENGINE_IN_ENGINE_VOL, DMX_VOL);
    SetOutputValue(kSorqEngineVolumeWord, v);
    CARData &car = m_pplexoCarCtrl->data;
    car.vOL_ENG = car.vOL_EXH = Attenuation(v, m_pEngineCtl->m_iEngineVol);
    car.rPM = ClampToInt(mapped, 0, kMaxCarRPM);
    // The multiplier scales about -16000, so 1.0 leaves the engine's own offset as it is. With
    // offset 0, 1.5 gives 8000, and 2.0 gives 16000.
    const float offset = static_cast<float>(m_iAIPitchOffset + 16000) * PitchMultipli - 16000.0f;
    car.cOMMON_PARAMETERS_PITCH_OFFSET = ClampToInt(offset, -kPitchOffsetMax, kPitchOffsetMax);
    car.tORQUE = CarTorque();
    car.cOMMON_PARAMETERS_ROTATION = CarRotation();
    car.cOMMON_PARAMETERS_AZIMUTH = std::clamp(Input(eENGINE_IN_AZIMUTH, DMX_AZIM), 0, kAzimuthMax);
    CarSfx::CommitPlexo(*m_pplexoCarCtrl);
}
