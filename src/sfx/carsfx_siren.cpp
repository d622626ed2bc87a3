/*
 * Keeps one siren sound in step with the car. UpdateParams takes the on/off flag from the car, and
 * ProcessUpdate acts on it, creating, feeding or releasing the instance. Within one update the
 * levels are written first, then UpdateSirenState picks the mode, and a single commit sends both.
 * The countdown in tSirenState decides when a new mode is adopted, so it has to be seeded by
 * InitSFX before the first update.
 */
#include "sfx/carsfx_siren.h"

#include "audio/audio_event.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_state.h"
#include "audio/sound_switches.h"
#include "sfx/carsfx_engine.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kLowPassMax;
using EngineLevels::kMixerPitchUnit;
using EngineLevels::kQ15Full;

namespace
{
// The mixer pitch that means no shift; subtracting it turns the mixer's value into an offset
// around 0.
constexpr int kUnchangedPitch = static_cast<int>(kMixerPitchUnit);
constexpr int kMaxPitchOffset = 16384;

// What the SIREN class plays for a mode; off plays the first.
int ModeType(SirenState mode)
{
    switch (mode)
    {
        case SIREN_WAIL:
        case SIREN_YELP:
        case SIREN_SCREAM:
        case SIREN_DIE:
            return static_cast<int>(mode);
        default:
            return 0;
    }
}
} // namespace

SndBase::TypeInfo CARSFX_Siren::s_TypeInfo = {SndID::Type(eMM_COPCAR, eCARSFX_SIREN), "CARSFX_Siren",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Siren>};

CARSFX_Siren::~CARSFX_Siren()
{
    CARSFX_Siren::Destroy();
}

void CARSFX_Siren::InitSFX()
{
    if (!IsSoundEnabled)
        return;
    SndBase::InitSFX();
    m_SirenState = m_PrevSirenState = SIREN_OFF;
    tSirenState = JVXSound::Random(kFirstDwellSpread) + kFirstDwell;
}

void CARSFX_Siren::UpdateParams(float)
{
    const JVX_CarState *car = GetPhysCar();
    // Without a car the flag keeps its last value.
    if (car != nullptr)
        m_bIsEnabled = car->mSirenState != SIREN_OFF;
}

SirenState CARSFX_Siren::UpdateSirenState(float dt)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return m_SirenState;
    tSirenState -= dt;
    // With 0.01 s left and a dt of 0.016 the countdown reaches -0.006 and the car's mode is taken.
    // A scream draws a new dwell on each update it lasts, so the mode after it waits for the last
    // draw.
    if (tSirenState < 0.0f || car->mSirenState == SIREN_SCREAM)
    {
        tSirenState = JVXSound::Random(kDwellSpread);
        return car->mSirenState;
    }
    return m_SirenState;
}

void CARSFX_Siren::ProcessUpdate()
{
    if (!m_bIsEnabled)
    {
        // Reached on every update while off, whether or not an instance is held.
        SetOutputValue(eVOL_SIREN_TRIGGER, 0);
        CarSfx::ReleasePlexo(mSiren);
        return;
    }
    SetOutputValue(eVOL_SIREN_TRIGGER, kQ15Full);
    if (mSiren == nullptr)
    {
        if (g_pJVXSound != nullptr)
            g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
        SIRENStruct data{};
        data.loPass = kLowPassMax;
        data.dry_FX = kQ15Full;
        // The result can be null, hence the tests below; the next enabled update then tries again.
        mSiren = CarSfx::CreatePlexo(Plexo::gSIRENHandle, Plexo::SIRENId, data);
    }
    const JVX_CarState *car = GetPhysCar();
    if (mSiren != nullptr)
    {
        SIRENStruct &siren = mSiren->data;
        siren.vOL = std::clamp(GetDMixOutput(eVOL_SIREN_MAIN, DMX_VOL), 0, kQ15Full);
        siren.pAN = std::clamp(GetDMixOutput(eAZI_SIREN, DMX_AZIM), 0, kAzimuthMax);
        siren.pITCH_OFFS =
            std::clamp(GetDMixOutput(ePCH_SIREN, DMX_PITCH) - kUnchangedPitch, -kMaxPitchOffset, kMaxPitchOffset);
        const float distance = car != nullptr
                                   ? Sound::DistanceToView(reinterpret_cast<const bVector3 *>(&car->mMatrix.v3))
                                   : Sound::kNoListenerDistance;
        // 25 m gives 320; 100 m would give 1280 and is held at 1024.
        siren.dISTANCE = ClampToInt(distance * kDistanceScale, 0, kMaxDistance);
    }
    m_PrevSirenState = m_SirenState;
    // Without a state dt is 0 and the countdown stands still, though a scream still gets through.
    m_SirenState = UpdateSirenState(m_pStateBase != nullptr ? m_pStateBase->GetDeltaTime() : 0.0f);
    if (m_SirenState == SIREN_OFF)
        Disable();
    if (mSiren != nullptr)
    {
        // Read after UpdateSirenState, so a newly adopted mode is heard in this same update.
        mSiren->data.tYPE = std::clamp(ModeType(m_SirenState), 0, kMaxType);
        CarSfx::CommitPlexo(*mSiren);
    }
}

void CARSFX_Siren::Destroy()
{
    CarSfx::ReleasePlexo(mSiren);
}
