/*
 * Drives the police helicopter's rotor sound by copying controller and mixer values into one
 * sound-bank instance. InitSFX creates the instance, ProcessUpdate refills and commits it, and
 * Destroy releases it on detach or destruction. The object keeps its own working copy of the data,
 * and what reaches the instance from it passes through a range clamp first.
 */
#include "sfx/sfxobj_helicopter.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxctl_position.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kLowPassMax;
using EngineLevels::kQ15Full;

namespace
{
constexpr int kHeliNeeds[] = {SFXCTL_HELICOPTER};

// The data with every field in the range the class takes.
FX_HelicopterStruct Clamped(const FX_HelicopterStruct &d)
{
    using O = SFXObj_Helicopter;
    // Starts uninitialised, so a field added to the struct needs its own line here or the instance
    // receives garbage.
    FX_HelicopterStruct c;
    c.hELI_ID = std::clamp(d.hELI_ID, 0, kQ15Full);
    c.hELI_Pitch_Offset = std::clamp(d.hELI_Pitch_Offset, -O::kMaxPitchOffset, O::kMaxPitchOffset);
    c.hELI_Stop = std::clamp(d.hELI_Stop, 0, 1);
    c.hELI_Volume = std::clamp(d.hELI_Volume, 0, kQ15Full);
    c.hELI_Azmuth = std::clamp(d.hELI_Azmuth, 0, kAzimuthMax);
    c.hELI_Speed = std::clamp(d.hELI_Speed, 0, O::kMaxSpeed);
    c.hELI_Distance = std::clamp(d.hELI_Distance, -O::kMaxDistance, O::kMaxDistance);
    c.hELI_LowPass = std::clamp(d.hELI_LowPass, 0, kLowPassMax);
    c.hELI_HiPass = std::clamp(d.hELI_HiPass, 0, kLowPassMax);
    c.hELI_FX_Dry = std::clamp(d.hELI_FX_Dry, 0, kQ15Full);
    c.hELI_FX_Wet = std::clamp(d.hELI_FX_Wet, 0, kQ15Full);
    c.hELI_Rotation = std::clamp(d.hELI_Rotation, 0, O::kMaxRotation);
    return c;
}
} // namespace

SndBase::TypeInfo SFXObj_Helicopter::s_TypeInfo = {SndID::Type(eMM_HELICOPTER, eHELISFX_HELICOPTER),
                                                   "SFXObj_Helicopter", &SFX_Base::s_TypeInfo,
                                                   &SndCreate<SFXObj_Helicopter>};

SFXObj_Helicopter::~SFXObj_Helicopter()
{
    SFXObj_Helicopter::Destroy();
}

int SFXObj_Helicopter::GetController(int i)
{
    return SFXCTL::AskController(i, kHeliNeeds);
}

void SFXObj_Helicopter::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_HELICOPTER, m_pHeliCtl);
}

void SFXObj_Helicopter::InitSFX()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    // One rotor per start: an instance left from an earlier start would play on unowned.
    CarSfx::ReleasePlexo(m_pPlexoHeli);
    // The member data starts with volume 0, so on a first start the rotor stays silent until an
    // update finds a simulated helicopter.
    m_pPlexoHeli = CarSfx::CreatePlexo(Plexo::gFX_HelicopterHandle, Plexo::FX_HelicopterId, Clamped(m_HeliSorqData));
    SndBase::InitSFX();
}

void SFXObj_Helicopter::ProcessUpdate()
{
    const SFXCTL_Helicopter *heli = m_pHeliCtl;
    // All three conditions must hold: the controller may never have been attached, and it may have
    // no helicopter state.
    if (heli != nullptr && heli->m_pHeliState != nullptr && heli->m_pHeliState->mSimUpdating)
    {
        FX_HelicopterStruct &d = m_HeliSorqData;
        d.hELI_Speed = ClampToInt(heli->m_fspeed, 0, kMaxSpeed);
        d.hELI_Distance = ClampToInt(heli->m_fdist, -kMaxDistance, kMaxDistance);
        const int az = GetDMixOutput(HELI_AZIMUTH, DMX_AZIM);
        d.hELI_Rotation = heli->m_Rotation;
        // Azimuths 16385 to 49151 count as behind, so a distance of 40 at azimuth 32768 is sent as
        // -40. At exactly 16384 or 49152 it stays positive. The sign is applied after the clamp,
        // whose range is symmetric.
        if (az >= kRearFirst && az <= kRearLast)
            d.hELI_Distance = -d.hELI_Distance;
        if (m_pPlexoHeli != nullptr)
        {
            d.hELI_Azmuth = az;
            d.hELI_Volume = d.hELI_FX_Dry = GetDMixOutput(HELI_VOLUME, DMX_VOL);
            // The mixer's unity 4096 stays in the offset on purpose: the banks read it so.
            d.hELI_Pitch_Offset = GetDMixOutput(HELI_PITCH, DMX_PITCH);
            // Only the copy is clamped; volume, azimuth and pitch stay in the member data as the
            // mixer gave them.
            m_pPlexoHeli->data = Clamped(d);
        }
    }
    else if (m_pPlexoHeli != nullptr)
        m_pPlexoHeli->data.hELI_Volume = m_pPlexoHeli->data.hELI_FX_Dry = 0;
    // Commits after either branch, so the zero volume of a helicopter that is not simulated is
    // sent too.
    if (m_pPlexoHeli != nullptr)
        CarSfx::CommitPlexo(*m_pPlexoHeli);
}

void SFXObj_Helicopter::Destroy()
{
    CarSfx::ReleasePlexo(m_pPlexoHeli);
}
