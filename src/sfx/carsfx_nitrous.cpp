/*
 * Turns the car's nitrous flag and empty-bottle flag into two bank sounds and a pitch boost.
 * UpdateParams finds the changes and starts or stops the sounds; ProcessUpdate then passes the
 * mixer's current levels to whichever instance records are still held. A record outlives the stop
 * request: it is kept until its reference count falls to one, or until Play, PlayPurge or Destroy
 * releases it.
 */
#include "sfx/carsfx_nitrous.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_switches.h"
#include "gameplay/inis.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"

#include <algorithm>

using EngineLevels::kAzimuthMax;
using EngineLevels::kLowPassMax;
using EngineLevels::kQ15Full;

namespace
{
constexpr int kMaxNitrousID = 2;
constexpr int kMaxPitch = 16384;
constexpr int kUnchangedPitch = 4096;
constexpr int kNitrousNeeds[] = {SFXCTL_3DCARPOS, SFXCTL_SHIFT};
} // namespace

SndBase::TypeInfo CARSFX_Nitrous::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_NITRO), "CARSFX_Nitrous",
                                                &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Nitrous>};

CARSFX_Nitrous::~CARSFX_Nitrous()
{
    Destroy();
}

int CARSFX_Nitrous::GetController(int i)
{
    return SFXCTL::AskController(i, kNitrousNeeds);
}

void CARSFX_Nitrous::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_SHIFT, m_pShiftCtl))
        SFXCTL::KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void CARSFX_Nitrous::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    if (m_pJVXCar != nullptr)
        m_UGL = m_pJVXCar->m_NOSUGL;
    m_NitrousPitchBoost.Initialize(0.0f, 0.0f, 1, LINEAR);
}

void CARSFX_Nitrous::InitSFX()
{
    CARSFX::InitSFX();
    // UpdateParams and Play both return at once on a disabled object, so nothing would sound
    // without this.
    Enable();
}

void CARSFX_Nitrous::Destroy()
{
    CarSfx::ReleasePlexo(m_NitrousControl);
    CarSfx::ReleasePlexo(m_NitrousPurge);
}

int CARSFX_Nitrous::TriggerLevel()
{
    return INIS::Exists() ? 0 : kQ15Full;
}

void CARSFX_Nitrous::UpdateParams(float dt)
{
    if (GetGroupID() != eMM_PLAYERCAR || !IsEnabled())
        return;
    m_NitrousPitchBoost.Update(dt);
    JVX_CarState *car = GetPhysCar();
    const bool engaged = car != nullptr && car->mEngine.mNOSFlag != 0;
    // The stored state makes this react to changes only: Play is called once per engagement and is
    // not retried while the flag stays up, even if it returned without a sound.
    if (eNitrousState == SFX_NITROUS_NONE && engaged)
    {
        eNitrousState = SFX_NITROUS_ON;
        Play(0, 0, m_pJVXCar != nullptr ? m_pJVXCar->m_Rotation : 0);
        m_NitrousPitchBoost.Initialize(0.0f, 1.0f, kBoostRiseMs, LINEAR);
    }
    else if (eNitrousState == SFX_NITROUS_ON && !engaged)
    {
        if (m_NitrousControl != nullptr)
            Stop();
        // The fall starts from the value reached, so the boost does not jump: nitrous let go after
        // 200 of the 400 ms falls from 0.5 to 0 over the full second.
        m_NitrousPitchBoost.Initialize(m_NitrousPitchBoost.CurValue, 0.0f, kBoostFallMs, LINEAR);
        eNitrousState = SFX_NITROUS_NONE;
    }
    // While an earlier purge is still held this leaves the flag raised, so the next purge can
    // start once UpdatePurge has released the record.
    if (car != nullptr && car->mNosEmptyFlag && m_NitrousPurge == nullptr)
        PlayPurge();
}

void CARSFX_Nitrous::Play(int id, int, int)
{
    if (!IsEnabled() || IsSoundEnabled == 0)
        return;
    // A hiss still dying away from the last engagement is let go here, so that only one record is
    // held.
    CarSfx::ReleasePlexo(m_NitrousControl);
    FX_NITROUSData data{};
    data.nIT_ID = std::clamp(id, 0, kMaxNitrousID);
    data.nIT_volume = std::clamp(GetDMixOutput(eVOL_NITROUS_MAIN, DMX_VOL), 0, kQ15Full);
    data.nIT_azimuth = std::clamp(GetDMixOutput(eAZI_NITROUS_AZ, DMX_AZIM), 0, kAzimuthMax);
    data.filter_Effects_LoPass = kLowPassMax;
    data.filter_Effects_Dry_FX = kQ15Full;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    m_NitrousControl = CarSfx::CreatePlexo(Plexo::gFX_NITROUSHandle, Plexo::FX_NITROUSId, data);
    SetOutputValue(kNitrousOnWord, TriggerLevel());
}

void CARSFX_Nitrous::Stop()
{
    SetOutputValue(kNitrousOnWord, 0);
    if (m_NitrousControl == nullptr)
        return;
    // This only asks the sound to end. The record stays held so that UpdateHiss can go on setting
    // its levels until the reference count drops.
    m_NitrousControl->data.nIT_STOP = 1;
    CarSfx::CommitPlexo(*m_NitrousControl);
}

void CARSFX_Nitrous::PlayPurge()
{
    JVX_CarState *car = GetPhysCar();
    // The flag is cleared as it is used, or UpdateParams would start another purge as soon as this
    // one is released.
    if (car != nullptr)
        car->mNosEmptyFlag = false;
    CarSfx::ReleasePlexo(m_NitrousPurge);
    FX_PURGEData data{};
    data.filter_Effects_LoPass = kLowPassMax;
    data.filter_Effects_Dry_FX = kQ15Full;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    m_NitrousPurge = CarSfx::CreatePlexo(Plexo::gFX_PURGEHandle, Plexo::FX_PURGEId, data);
    SetOutputValue(kPurgeOnWord, TriggerLevel());
}

void CARSFX_Nitrous::ProcessUpdate()
{
    UpdateHiss();
    UpdatePurge();
}

void CARSFX_Nitrous::UpdateHiss()
{
    if (m_NitrousControl == nullptr)
        return;
    if (INIS::Exists())
    {
        SetOutputValue(kNitrousOnWord, 0);
        SetOutputValue(kPurgeOnWord, 0);
    }
    // At one reference or fewer nothing but this object can still hold the record, so it is
    // released before more levels are written to it.
    if (CarSfx::PlexoRefCount(*m_NitrousControl) <= 1)
    {
        CarSfx::ReleasePlexo(m_NitrousControl);
        return;
    }
    // nIT_STOP is not touched here, so a stop request made earlier stays in the record through
    // these commits.
    FX_NITROUSData &hiss = m_NitrousControl->data;
    hiss.nIT_volume = std::clamp(GetDMixOutput(eVOL_NITROUS_MAIN, DMX_VOL), 0, kQ15Full);
    hiss.nIT_azimuth = std::clamp(GetDMixOutput(eAZI_NITROUS_AZ, DMX_AZIM), 0, kAzimuthMax);
    hiss.pitch = std::clamp(GetDMixOutput(ePCH_NITROUS_PCH, DMX_PITCH), 0, kMaxPitch);
    hiss.filter_Effects_LoPass = std::clamp(GetDMixOutput(eFLT_NITROUS_FLTR, DMX_FREQ), 0, kLowPassMax);
    CarSfx::CommitPlexo(*m_NitrousControl);
}

void CARSFX_Nitrous::UpdatePurge()
{
    if (m_NitrousPurge == nullptr)
        return;
    if (CarSfx::PlexoRefCount(*m_NitrousPurge) <= 1)
    {
        CarSfx::ReleasePlexo(m_NitrousPurge);
        return;
    }
    FX_PURGEData &purge = m_NitrousPurge->data;
    purge.pURGE_volume = std::clamp(GetDMixOutput(eVOL_NITROUS_PURGE, DMX_VOL), 0, kQ15Full);
    purge.pURGE_azimuth = std::clamp(GetDMixOutput(eAZI_NITROUS_AZ, DMX_AZIM), 0, kAzimuthMax);
    purge.pURGE_pitch = kUnchangedPitch;
    CarSfx::CommitPlexo(*m_NitrousPurge);
}
