/*
 * Turns the shift controller's request flags into gearbox sounds. UpdateParams first gives back
 * ended sweeteners, then starts what the flags ask for; the whine and the brake-pedal sound are
 * held while their flags are up and released when they drop. The four sweeteners go through
 * PlaySweetener, which replaces whatever its slot holds. One-shots get their values when they
 * start, while the whine is refreshed on each call. ProcessUpdate mutes them all during a pause.
 * SetupSFX must have found the car first, or the clunk and the sweeteners come out at level 0.
 */
#include "sfx/carsfx_shift.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/plexo_handles.h"
#include "audio/sound_control.h"
#include "audio/sound_switches.h"
#include "audio/sound_utils.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_level.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kMaxCarRPM;
using EngineLevels::kQ15Full;

// The sweeteners' attack level over the RPM of the shift.
Slope ShiftingAttackVolSlope(26000.0f, 32767.0f, 4000.0f, 7000.0f);

namespace
{
constexpr uint32_t kVol_ShiftSweets = Attrib::Gen::Hash32("Vol_ShiftSweets");
constexpr int kMaxCarClass = 100;
constexpr int kUnchangedPitch = 4096;
constexpr int kWhineLowPass = 25000; // Hz: open
constexpr int kCosTableLast = kCosTableSize - 1;

constexpr int kShiftNeeds[] = {SFXCTL_SHIFT, SFXCTL_ACCELTRANS, SFXCTL_3DCARPOS};

// The level sits under a different name in each record type, so callers pass it as a member
// pointer. An empty slot is skipped.
template <typename D>
void ZeroLevel(PlexoInstance<D> *record, int32_t D::*level)
{
    if (record == nullptr)
        return;
    record->data.*level = 0;
    CarSfx::CommitPlexo(*record);
}
} // namespace

SndBase::TypeInfo CARSFX_Shift::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SHIFTS), "CARSFX_Shift",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Shift>};

CARSFX_Shift::~CARSFX_Shift()
{
    Destroy();
}

int CARSFX_Shift::GetController(int i)
{
    return SFXCTL::AskController(i, kShiftNeeds);
}

void CARSFX_Shift::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_SHIFT, m_pShiftCtl) &&
        !SFXCTL::KeepController(c, SFXCTL_ACCELTRANS, m_pAccelTransCtl))
        SFXCTL::KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void CARSFX_Shift::SetupSFX(CSTATE_Base *pStateBase)
{
    // The base class goes first because m_pJVXCar is read right after. Without a car the data
    // pointers stay null.
    CARSFX::SetupSFX(pStateBase);
    if (m_pJVXCar == nullptr)
        return;
    m_UGL = m_pJVXCar->m_TransmissionUGL;
    // Pointers into the car state, not copies: they are good only as long as that object lives.
    m_pSweetnersData = &m_pJVXCar->mEngineInfo;
    m_pShiftingPatternData = &m_pJVXCar->mShiftInfo;
}

void CARSFX_Shift::InitSFX()
{
    CARSFX::InitSFX();
}

void CARSFX_Shift::Destroy()
{
    CarSfx::ReleasePlexo(m_ShiftGear);
    CarSfx::ReleasePlexo(m_BrakePedal);
    CarSfx::ReleasePlexo(m_DeccelSnd);
    CarSfx::ReleasePlexo(m_AccelSnd);
    CarSfx::ReleasePlexo(m_Disengage);
    CarSfx::ReleasePlexo(m_Engage);
    CarSfx::ReleasePlexo(m_Whine);
}

float CARSFX_Shift::PhysRPM() const
{
    return m_pJVXCar != nullptr ? m_pJVXCar->PhysRPM : 0.0f;
}

int CARSFX_Shift::Azimuth(int max) const
{
    return std::clamp(GetDMixOutput(eAZI_SHIFTING_AZI, DMX_AZIM), 0, max);
}

int CARSFX_Shift::PovCam() const
{
    return m_pJVXCar != nullptr && m_pJVXCar->m_PovType == 0 ? 1 : 0;
}

int CARSFX_Shift::ShiftRPMWeight(float rpm)
{
    const float t = std::clamp((std::trunc(rpm) - kWeightMinRPM) * kWeightRPMScale, 0.0f, 1.0f);
    // The index falls as the RPM rises. At 4750 RPM t is 0.5, the share is 0.55, and 512 - 281.6
    // gives entry 230.
    const int k = static_cast<int>(512.0f - (0.1f + 0.9f * t) * 512.0f);
    return g_nArrayCosTable[std::clamp(k, 0, kCosTableLast)];
}

void CARSFX_Shift::ReclaimEnded(PlexoInstance<CAR_SWTNData> *&slot)
{
    // A count of 1 is this object's own reference, so at 1 or less the library is done with the
    // sound.
    if (slot != nullptr && CarSfx::PlexoRefCount(*slot) <= 1)
        CarSfx::ReleasePlexo(slot);
}

void CARSFX_Shift::UpdateParams(float)
{
    for (PlexoInstance<CAR_SWTNData> **slot : {&m_DeccelSnd, &m_AccelSnd, &m_Disengage, &m_Engage})
        ReclaimEnded(*slot);
    if (m_pShiftCtl == nullptr)
        return;
    const SFXCTL_Shifting &ctl = *m_pShiftCtl;
    // The flags are read but not cleared here, and a shift or sweetener request replaces its
    // running sound, so a flag left up would restart it on each update.
    if (ctl.m_bNeed_ShiftGearSnd)
        PlayShiftSnd();
    if (ctl.m_bNeed_DisengageSnd)
        PlayDisengageSnd();
    if (ctl.m_bNeed_EngageSnd)
        PlayEngageSnd();
    if (ctl.m_bNeed_AccelSnd)
        PlayAccelSnd();
    if (ctl.m_bNeed_DeccelSnd)
        PlayDecelSnd();
    if (ctl.m_bShouldBeWhining)
        PlayGearWhine();
    else
        CarSfx::ReleasePlexo(m_Whine);
    // Releasing the slot when the flag drops is what lets PlayBrakesMashed start a new sound at
    // the next press.
    if (ctl.m_bBrakePedalMashed)
        PlayBrakesMashed();
    else
        CarSfx::ReleasePlexo(m_BrakePedal);
}

void CARSFX_Shift::PlayShiftSnd()
{
    const bool up = m_pShiftCtl != nullptr && m_pShiftCtl->IsUpshifting();
    const float base = m_pShiftingPatternData == nullptr
                           ? 0.0f
                           : (up ? m_pShiftingPatternData->Up_Vol_Shift() : m_pShiftingPatternData->Down_Vol_Shift());
    // A base of 20000 and a weight of 16384 give 10000. The 64-bit type leaves room for the mixer
    // product that follows.
    const int64_t weighted =
        static_cast<int64_t>(ClampToInt(static_cast<double>(base) * ShiftRPMWeight(PhysRPM()), INT32_MIN, INT32_MAX)) >>
        15;
    const int level = GetDMixOutput(up ? eVOL_SHIFTING_UP : eVOL_SHIFTING_DOWN, DMX_VOL);
    FX_SHIFTING_01Data data{};
    data.id = up ? SORQ_SHIFTING_UP : SORQ_SHIFTING_DOWN;
    data.volume = CarSfx::Q15Product(level * weighted);
    data.pitch = kUnchangedPitch;
    data.azimuth = Azimuth(kAzimuthMax);
    data.type = FXSHIFTING01TYPETYPE_SHIFT;
    data.cAM = PovCam();
    CarSfx::ReleasePlexo(m_ShiftGear);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND: Shift");
    m_ShiftGear = CarSfx::CreatePlexo(Plexo::gFX_SHIFTING_01Handle, Plexo::FX_SHIFTING_01Id, data);
}

void CARSFX_Shift::PlayBrakesMashed()
{
    // The flag can stay up for many frames; the filled slot keeps the sound from starting again.
    if (IsSoundEnabled == 0 || m_BrakePedal != nullptr)
        return;
    FX_SHIFTING_01Data data{};
    data.id = SORQ_BREAKING;
    data.volume = std::clamp(GetDMixOutput(eVOL_BRAKEPEDAL_HIT, DMX_VOL), 0, kQ15Full);
    data.pitch = kUnchangedPitch;
    data.azimuth = Azimuth(kAzimuthMax);
    data.type = FXSHIFTING01TYPETYPE_SHIFT;
    data.cAM = PovCam();
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND: BrakeMash");
    m_BrakePedal = CarSfx::CreatePlexo(Plexo::gFX_SHIFTING_01Handle, Plexo::FX_SHIFTING_01Id, data);
}

void CARSFX_Shift::PlaySweetener(PlexoInstance<CAR_SWTNData> *&slot, int id, int n, float slopeRPM)
{
    const int sweets = m_pSweetnersData != nullptr ? CarSfx::IntAttrib(*m_pSweetnersData, kVol_ShiftSweets) : 0;
    const int attack = ClampToInt(ShiftingAttackVolSlope.GetValue(slopeRPM), INT32_MIN, INT32_MAX);
    // A sweetener level of 16384 with an attack of 26000, the slope's value at 4000 RPM, gives
    // 13000.
    const int64_t scaled = (static_cast<int64_t>(sweets) * attack) >> 15;
    CAR_SWTNData data{};
    data.id = id;
    data.car_class = std::clamp(CarSfx::IntAttrib(CarSfx::EngineOf(*this), EngineAudioKeys::kCarID), 0, kMaxCarClass);
    // The record carries the present RPM, while the attack level comes from slopeRPM, which three
    // of the four callers take from the moment of the shift.
    data.rPM = ClampToInt(PhysRPM(), 0, kMaxCarRPM);
    // Full level here is 32767, the instance's largest volume.
    data.vOL = CarSfx::Q15Product(GetDMixOutput(n, DMX_VOL) * scaled);
    data.cOMMON_PARAMETERS_AZIMUTH = Azimuth(kAzimuthMax);
    CarSfx::ReleasePlexo(slot);
    slot = CarSfx::CreatePlexo(Plexo::gCAR_SWTNHandle, Plexo::CAR_SWTNId, data);
}

void CARSFX_Shift::PlayDisengageSnd()
{
    const float rpm = PhysRPM();
    // Judged by the present RPM, where PlayEngageSnd uses the RPM stored at the shift. No car
    // means 0 RPM, so nothing plays.
    if (IsSoundEnabled == 0 || rpm < kSweetenerMinRPM)
        return;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND ShiftDisEngage");
    PlaySweetener(m_Disengage, 0, eVOL_SHIFTING_DISENGAGE, rpm);
}

void CARSFX_Shift::PlayEngageSnd()
{
    const float atShift = m_pShiftCtl != nullptr ? m_pShiftCtl->RPM_AtShift : 0.0f;
    if (IsSoundEnabled == 0 || atShift < kSweetenerMinRPM)
        return;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND ShiftDisengage");
    PlaySweetener(m_Engage, 1, eVOL_SHIFTING_ENGAGE, atShift);
}

void CARSFX_Shift::PlayAccelSnd()
{
    if (IsSoundEnabled == 0)
        return;
    // The throttle sweeteners have no RPM floor. This one shares id 1 with the engage sound and
    // differs by slot and mixer input.
    PlaySweetener(m_AccelSnd, 1, eVOL_SHIFTING_ON, m_pShiftCtl != nullptr ? m_pShiftCtl->RPM_AtShift : 0.0f);
}

void CARSFX_Shift::PlayDecelSnd()
{
    if (IsSoundEnabled == 0)
        return;
    PlaySweetener(m_DeccelSnd, 0, eVOL_SHIFTING_OFF, m_pShiftCtl != nullptr ? m_pShiftCtl->RPM_AtShift : 0.0f);
}

void CARSFX_Shift::PlayGearWhine()
{
    if (IsSoundEnabled == 0)
        return;
    // Made once and then only updated; level, azimuth and RPM are filled in below. If creation
    // fails the slot stays null and the next call tries again.
    if (m_Whine == nullptr)
    {
        CAR_WHINEData data{};
        data.rEVERB_AND_FILTERS_LoPass = kWhineLowPass;
        data.rEVERB_AND_FILTERS_Dry = kQ15Full;
        if (g_pJVXSound != nullptr)
            g_pJVXSound->SetPlexoName("Plexo:Whine");
        m_Whine = CarSfx::CreatePlexo(Plexo::gCAR_WHINEHandle, Plexo::CAR_WHINEId, data);
        if (m_Whine == nullptr)
            return;
    }
    const JVX_CarState *car = GetPhysCar();
    const float maxRPM = car != nullptr ? car->mMaxRPM : 0.0f;
    const float rpm = PhysRPM();
    // The whine grows with RPM: a mixer value of 16384 at 4000 of 8000 RPM gives 8192. A maximum
    // of 0 gives silence instead of a division by zero.
    const double level = maxRPM > 0.0f ? static_cast<double>(GetDMixOutput(eVOL_WHINE, DMX_VOL)) * rpm / maxRPM : 0.0;
    CAR_WHINEData &whine = m_Whine->data;
    whine.vOL = ClampToInt(level, 0, kQ15Full);
    whine.cOMMON_PARAMETERS_AZIMUTH = Azimuth(kAzimuthMax);
    whine.rPM = ClampToInt(rpm, 0, kMaxCarRPM);
    CarSfx::CommitPlexo(*m_Whine);
}

void CARSFX_Shift::UpdateMixerOutputs()
{
    const bool disengaging = m_pShiftCtl != nullptr && m_pShiftCtl->eShiftState == SHFT_UP_DISENGAGE;
    // Written both ways each time, so the output falls back to 0 as soon as the state moves on.
    SetOutputValue(eVOL_SHIFTING_UP_TRIG, disengaging ? kQ15Full : 0);
}

void CARSFX_Shift::ProcessUpdate()
{
    if (!g_JVXIsPaused())
        return;
    // Only the levels are touched and the slots stay filled. The whine gets its level back from
    // the next PlayGearWhine.
    for (PlexoInstance<CAR_SWTNData> *sweetener : {m_DeccelSnd, m_AccelSnd, m_Disengage, m_Engage})
        ZeroLevel(sweetener, &CAR_SWTNData::vOL);
    ZeroLevel(m_ShiftGear, &FX_SHIFTING_01Data::volume);
    ZeroLevel(m_BrakePedal, &FX_SHIFTING_01Data::volume);
    ZeroLevel(m_Whine, &CAR_WHINEData::vOL);
}
