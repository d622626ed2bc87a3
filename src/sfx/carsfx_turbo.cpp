/*
 * Turns engine torque, RPM and throttle into a lasting spool sound and the blow-offs that
 * interrupt it. UpdateParams advances the blow-off fade, then the charge, then a state machine of
 * idle, spooling and blow-off; ProcessUpdate scales the results by the mixer levels and commits
 * them to the instances held. SpoolPercent, the charge as a share of the charge time, links both
 * sounds: it sets the spool's boost and, read when the torque collapses, the blow-off's choice and
 * loudness.
 */
#include "sfx/carsfx_turbo.h"

#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "audio/car_sound_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/plexo_handles.h"
#include "audio/sound_control.h"
#include "audio/sound_state.h"
#include "audio/sound_switches.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_level.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"

#include <algorithm>
#include <cmath>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kMaxCarRPM;
using EngineLevels::kQ15Full;

float MIN_TORQUE_FOR_BLOWOFF = 20.0f;

namespace
{
constexpr uint32_t kVol_Spool = Attrib::Gen::Hash32("Vol_Spool");
constexpr uint32_t kChargeTime = Attrib::Gen::Hash32("ChargeTime");
constexpr uint32_t kVol_Blowoff1 = Attrib::Gen::Hash32("Vol_Blowoff1");
constexpr uint32_t kVol_Blowoff2 = Attrib::Gen::Hash32("Vol_Blowoff2");
constexpr uint32_t kLeak_Rate = Attrib::Gen::Hash32("Leak_Rate");

constexpr int kMaxBoost = 1024; // pSI and rotation
constexpr float kBoostScale = 1024.0f;
constexpr float kTorqueScale = 10.24f; // torque 0..100 onto 0..1024
constexpr float kMinCharge = 0.01f;
constexpr int kDuckHoldMs = 1000;
constexpr int kDuckFallMs = 2000;

constexpr int kTurboNeeds[] = {SFXCTL_SHIFT, SFXCTL_3DCARPOS, SFXCTL_ENGINE};

float FloatAttrib(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const float *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(float)));
}
} // namespace

SndBase::TypeInfo CARSFX_Turbo::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_TURBOS), "CARSFX_Turbo",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Turbo>};

CARSFX_Turbo::~CARSFX_Turbo()
{
    Destroy();
}

int CARSFX_Turbo::GetController(int i)
{
    return SFXCTL::AskController(i, kTurboNeeds);
}

void CARSFX_Turbo::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_SHIFT, m_pShiftingCtl) &&
        !SFXCTL::KeepController(c, SFXCTL_ENGINE, m_pEngineCtl))
        SFXCTL::KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void CARSFX_Turbo::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    eTurboState = SFXTURBO_NONE;
    // Points into the car state rather than owning a copy, so it is good only as long as that car
    // state lives; without a car it is null and InitSFX disables the object.
    m_pTurboData = m_pJVXCar != nullptr ? &m_pJVXCar->mTurboInfo : nullptr;
}

void CARSFX_Turbo::InitSFX()
{
    CARSFX::InitSFX();
    m_fTurbo = 0.0f;
    if (m_pTurboData == nullptr || m_pTurboData->GetCollection() == Attrib::kDefaultCollectionKey)
    {
        Disable();
        return;
    }
    Enable();
    eTurboState = SFXTURBO_NONE;
    // A repeated start keeps the running spool, because PlaySpl overwrites the pointer without
    // releasing what it held. The zeros start it silent, and UpdateSpoolParams raises the level
    // later.
    if (m_pTurboSplControl == nullptr)
        PlaySpl(0, 0, 0, 0, 0);
    bReachedPeak = false;
    bStopBlowoff = false;
    tLastBlowoffTime = 0.0f;
}

void CARSFX_Turbo::Destroy()
{
    CarSfx::ReleasePlexo(m_pTurboSplControl);
    CarSfx::ReleasePlexo(m_pTurboBlowoffControl);
}

void CARSFX_Turbo::Detach()
{
    Destroy();
    Disable();
}

float CARSFX_Turbo::EngineTorque() const
{
    return m_pEngineCtl != nullptr ? m_pEngineCtl->GetEngTorque() : 0.0f;
}

float CARSFX_Turbo::PhysRPM() const
{
    return m_pJVXCar != nullptr ? m_pJVXCar->PhysRPM : 0.0f;
}

float CARSFX_Turbo::ChargeTime() const
{
    return m_pTurboData != nullptr ? FloatAttrib(*m_pTurboData, kChargeTime) : 0.0f;
}

int CARSFX_Turbo::Azimuth() const
{
    return std::clamp(GetDMixOutput(eAZI_TURBO_AZI, DMX_AZIM), 0, kAzimuthMax);
}

PlexoInstance<FX_TURBO_01Data> *CARSFX_Turbo::Create(const FX_TURBO_01Data &data)
{
    return CarSfx::CreatePlexo(Plexo::gFX_TURBO_01Handle, Plexo::FX_TURBO_01Id, data);
}

void CARSFX_Turbo::PlaySpl(int id, int vol, int pSI, int, int rotation)
{
    FX_TURBO_01Data data{};
    data.id = std::clamp(id, 0, 5);
    data.volume = CarSfx::Q15Product(static_cast<int64_t>(vol) * GetDMixOutput(eVOL_TURBO_SPOOLING, DMX_VOL));
    data.pSI = std::clamp(pSI, 0, kMaxBoost);
    data.azimuth = Azimuth();
    data.rotation = std::clamp(rotation, 0, kMaxBoost);
    data.rPM = ClampToInt(PhysRPM(), 0, kMaxCarRPM);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND:Turbo Spool");
    m_pTurboSplControl = Create(data);
}

void CARSFX_Turbo::UpdateParams(float dt)
{
    if (!IsEnabled())
        return;
    const float torque = EngineTorque();
    // The charge is added once per call and not scaled by dt: torque 50 adds 0.5 a frame, torque
    // 20 or less adds nothing. The leak is a fixed step per call as well.
    m_fTurbo = torque > MIN_TORQUE_FOR_BLOWOFF ? torque * kTorqueToCharge : 0.0f;
    // The fade is advanced first so that it is up to date when the switch asks whether the
    // blow-off is done. The spool must also precede the switch, because PlayBlowoff reads
    // SpoolPercent.
    UpdateBlowOff(dt);
    UpdateSpool(dt);
    switch (eTurboState)
    {
        case SFXTURBO_NONE:
            // This comparison and the one that starts a blow-off are both strict, so a torque of
            // exactly the threshold leaves the state as it is.
            if (EngineTorque() > MIN_TORQUE_FOR_BLOWOFF)
                eTurboState = SFXTURBO_SPOOLING;
            break;
        case SFXTURBO_SPOOLING:
            if (EngineTorque() < MIN_TORQUE_FOR_BLOWOFF)
            {
                eTurboState = SFXTURBO_BLOWOFF;
                // The order matters: PlayBlowoff takes its strength from SpoolPercent, so the
                // charge is emptied only after it. The second UpdateSpool then carries the zero
                // through to SpoolPercent, and the boost drops in this frame rather than the next.
                PlayBlowoff(0, 0, 0, 0, m_pJVXCar != nullptr ? m_pJVXCar->m_Rotation : 0);
                ResetSpool();
                UpdateSpool(dt);
            }
            break;
        case SFXTURBO_BLOWOFF:
            if (IsBlowOffDone())
                eTurboState = SFXTURBO_NONE;
            break;
    }
}

void CARSFX_Turbo::UpdateSpool(float dt)
{
    const float full = ChargeTime();
    if (!g_JVXIsPaused())
    {
        if (m_fTurbo > kMinCharge)
            SpoolCharge += m_fTurbo;
        else if (m_pTurboData != nullptr)
            SpoolCharge -= FloatAttrib(*m_pTurboData, kLeak_Rate);
    }
    SpoolCharge = std::clamp(SpoolCharge, 0.0f, std::max(full, 0.0f));
    // At 1050 RPM r is 0.5 and the cap 70 % of the full charge; from 1100 RPM up the whole charge
    // is within reach. A drop in RPM cuts a charge already built at once.
    const float r = std::clamp((std::trunc(PhysRPM()) - kCapMinRPM) * kCapRPMScale, 0.0f, 1.0f);
    const float cap = full * (0.4f + 0.6f * r);
    SpoolCharge = std::min(SpoolCharge, cap);
    // The exact float comparison works because std::min copies cap itself into SpoolCharge once
    // the charge reaches it. A new peak restarts the duck: one second at table entry 0, then two
    // seconds moving to entry 307.
    if (SpoolCharge == cap && !bReachedPeak)
    {
        bReachedPeak = true;
        m_SpoolDuck.ClearStages();
        m_SpoolDuck.AddStage(0.0f, 0.0f, kDuckHoldMs, LINEAR);
        m_SpoolDuck.AddStage(0.0f, kDuckDepth, kDuckFallMs, LINEAR);
    }
    else if (SpoolCharge != full && bReachedPeak)
    {
        // Kept on purpose: held at an RPM cap below the full charge the peak is left again the
        // next frame, so only a full charge ducks the spool.
        bReachedPeak = false;
    }
    // A collection without a charge time never charges: no boost rather than a division by zero.
    SpoolPercent = full > 0.0f ? SpoolCharge / full : 0.0f;
    vol_Spool = m_pTurboData != nullptr ? CarSfx::IntAttrib(*m_pTurboData, kVol_Spool) : 0;
    if (bReachedPeak)
    {
        const int entry = ClampToInt(m_SpoolDuck.Update(dt), 0, kCosTableSize - 1);
        vol_Spool = static_cast<int>((static_cast<int64_t>(vol_Spool) * g_nArrayCosTable[entry]) >> 15);
    }
}

void CARSFX_Turbo::PlayBlowoff(int, int, int, int, int rotation)
{
    // Declines while a blow-off is still held, since a second Create would overwrite the only
    // pointer to the first. If nothing starts and none is held, the null control counts as done
    // and UpdateParams leaves SFXTURBO_BLOWOFF on its next call.
    if (!IsEnabled() || IsSoundEnabled == 0 || m_pTurboBlowoffControl != nullptr)
        return;
    BlowoffID = 1;
    if (SpoolPercent > kBigBlowoffPercent)
        BlowoffID = 2 + JVXSound::Random(2);
    const int level =
        m_pTurboData == nullptr ? 0 : CarSfx::IntAttrib(*m_pTurboData, BlowoffID == 1 ? kVol_Blowoff1 : kVol_Blowoff2);
    // A tuned level of 30000 at half charge gives 15000. The instance itself is created with
    // volume 0; UpdateBlowoffParams sets the audible level.
    BlowoffVol = ClampToInt(static_cast<double>(level) * SpoolPercent, INT32_MIN, INT32_MAX);
    FX_TURBO_01Data data{};
    data.id = BlowoffID;
    data.pSI = ClampToInt(SpoolPercent * kBoostScale, 0, kMaxBoost);
    data.rotation = std::clamp(rotation, 0, kMaxBoost);
    data.rPM = ClampToInt(PhysRPM(), 0, kMaxCarRPM);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND: Turbo");
    m_pTurboBlowoffControl = Create(data);
    tLastBlowoffTime = m_pStateBase != nullptr ? m_pStateBase->GetCurTime() : 0.0f;
    m_BlowoffRampDown.Initialize(1.0f, 1.0f, 1, LINEAR);
}

bool CARSFX_Turbo::IsBlowOffDone() const
{
    return m_pTurboBlowoffControl == nullptr || CarSfx::PlexoRefCount(*m_pTurboBlowoffControl) <= 1 ||
           m_BlowoffRampDown.CurValue == 0.0f;
}

void CARSFX_Turbo::UpdateBlowOff(float dt)
{
    if (m_pTurboBlowoffControl == nullptr)
        return;
    m_BlowoffRampDown.Update(dt);
    const bool throttle = m_pJVXCar != nullptr && m_pJVXCar->fTrottle > kThrottleCut;
    const bool shifting = m_pShiftingCtl != nullptr && m_pShiftingCtl->eShiftState != SHFT_NONE;
    // The test for 1.0 keeps the fade from being restarted on each frame of open throttle. A shift
    // in progress holds the cut back, so the blow-off can sound through the gear change.
    if (throttle && m_BlowoffRampDown.CurValue == 1.0f && !shifting)
        m_BlowoffRampDown.Initialize(1.0f, 0.0f, kBlowoffCutMs, LINEAR);
    if (IsBlowOffDone())
        StopBlowOff();
}

void CARSFX_Turbo::StopBlowOff()
{
    CarSfx::ReleasePlexo(m_pTurboBlowoffControl);
}

void CARSFX_Turbo::ProcessUpdate()
{
    UpdateBlowoffParams();
    UpdateSpoolParams();
}

void CARSFX_Turbo::UpdateBlowoffParams()
{
    if (m_pTurboBlowoffControl == nullptr)
        return;
    FX_TURBO_01Data &blowoff = m_pTurboBlowoffControl->data;
    blowoff.azimuth = Azimuth();
    const int input = GetDMixOutput(BlowoffID == 1 ? eVOL_TURBO_BLOWOFF1 : eVOL_TURBO_BLOWOFF2, DMX_VOL);
    // With a mixer input of 16384 and BlowoffVol 15000 the level is 7500; halfway through the fade
    // 3750 goes out. The 64-bit product keeps the multiplication from overflowing.
    const int64_t level = (static_cast<int64_t>(input) * BlowoffVol) >> 15;
    blowoff.volume = ClampToInt(static_cast<double>(level) * m_BlowoffRampDown.CurValue, 0, kQ15Full);
    CarSfx::CommitPlexo(*m_pTurboBlowoffControl);
}

void CARSFX_Turbo::UpdateSpoolParams()
{
    if (m_pTurboSplControl == nullptr)
        return;
    FX_TURBO_01Data &spool = m_pTurboSplControl->data;
    spool.volume = CarSfx::Q15Product(static_cast<int64_t>(GetDMixOutput(eVOL_TURBO_SPOOLING, DMX_VOL)) * vol_Spool);
    spool.pSI = ClampToInt(SpoolPercent * kBoostScale, 0, kMaxBoost);
    spool.azimuth = Azimuth();
    // Boost follows the stored charge while rotation follows the momentary torque: half a charge
    // and a PhysTRQ of 50 both give 512.
    spool.rotation = ClampToInt(m_pJVXCar != nullptr ? m_pJVXCar->PhysTRQ * kTorqueScale : 0.0f, 0, kMaxBoost);
    spool.rPM = ClampToInt(PhysRPM(), 0, kMaxCarRPM);
    CarSfx::CommitPlexo(*m_pTurboSplControl);
}
