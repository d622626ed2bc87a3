/*
 * Drives two kinds of Plexo sounds from mixer outputs: a steady sound tied to a world object, and
 * one-shot air puffs and brake hisses for a truck. The world object creates its sound in InitSFX
 * and holds it until Detach or Destroy, while the truck creates one in UpdateParams when a gear
 * shift or a stop calls for it. ProcessUpdate in both clamps the mixer values into the sound's
 * data and commits them. Each object holds at most one Plexo handle, and a null handle means
 * nothing is sounding.
 */
#include "sfx/sfxobj_world.h"

#include "audio/car_state.h"
#include "audio/drive_by_triggers.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_state.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxctl_position.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kLowPassMax;
using EngineLevels::kMixerPitchUnit;
using EngineLevels::kPitchOffsetMax;
using EngineLevels::kQ15Full;

namespace
{
constexpr int kUnchangedPitch = static_cast<int>(kMixerPitchUnit);
constexpr int kWorldObjectNeeds[] = {SFXCTL_3DENVIROOBJPOS};
} // namespace

SndBase::TypeInfo SFXObj_WorldObject::s_TypeInfo = {SndID::Type(eMM_ENVIRONMENT, eENVIROSFX_WORLDOBJECT),
                                                    "SFXObj_WorldObject", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<SFXObj_WorldObject>};
SndBase::TypeInfo SFXObj_TruckFX::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_TRUCKFX), "SFXObj_TruckFX",
                                                &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_TruckFX>};

// ---- world object ----

SFXObj_WorldObject::~SFXObj_WorldObject()
{
    SFXObj_WorldObject::Destroy();
}

int SFXObj_WorldObject::GetController(int i)
{
    return SFXCTL::AskController(i, kWorldObjectNeeds);
}

void SFXObj_WorldObject::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DENVIROOBJPOS, m_p3DObjPos);
}

void SFXObj_WorldObject::InitSFX()
{
    SndBase::InitSFX();
    // A repeated start gives up the earlier sound first, so its handle is not overwritten and
    // lost.
    CarSfx::ReleasePlexo(m_pplexoSFX);
    const auto *state = dynamic_cast<const CSTATE_WorldObject *>(m_pStateBase);
    ISndAttachable *object = state != nullptr ? state->mSndAttachment : nullptr;
    if (m_p3DObjPos != nullptr)
    {
        // Without an object the controller is given null, so it does not keep a position from an
        // earlier attachment.
        m_p3DObjPos->AssignPositionVector(object != nullptr ? object->GetPosition() : nullptr);
        m_p3DObjPos->AssignVelocityVector(nullptr);
    }
    // Nothing to sound without a source.
    if (object == nullptr)
        return;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    // The volume is left at zero, so the sound stays silent until ProcessUpdate writes the mixer's
    // level.
    ENV_STATICStruct data{};
    data.iD = std::clamp(static_cast<int>(object->GetType()), 0, kMaxSoundID);
    data.loPass = kLowPassMax;
    data.fX_Dry = kQ15Full;
    m_pplexoSFX = CarSfx::CreatePlexo(Plexo::gENV_STATICHandle, Plexo::ENV_STATICId, data);
}

void SFXObj_WorldObject::ProcessUpdate()
{
    if (m_pplexoSFX == nullptr)
        return;
    ENV_STATICStruct &sound = m_pplexoSFX->data;
    // This one volume output serves every world object, whatever its type.
    sound.vOLUME = std::clamp(GetDMixOutput(eVOL_WORLDOBJ_FOUNTAIN, DMX_VOL), 0, kQ15Full);
    sound.pITCH = std::clamp(GetDMixOutput(ePCH_WORLDOBJ, DMX_PITCH), 0, kMaxPitch);
    sound.aZIMUTH = std::clamp(GetDMixOutput(eAZI_WORLDOBJ, DMX_AZIM), 0, kAzimuthMax);
    sound.loPass = std::clamp(GetDMixOutput(eFREQ_WORLDOBJ, DMX_FREQ), 0, kLowPassMax);
    CarSfx::CommitPlexo(*m_pplexoSFX);
}

// Unlike Destroy, this also takes the position away from the controller, because the object that
// owns that vector may not outlive the attachment.
void SFXObj_WorldObject::Detach()
{
    if (m_p3DObjPos != nullptr)
    {
        m_p3DObjPos->AssignPositionVector(nullptr);
        m_p3DObjPos->AssignVelocityVector(nullptr);
    }
    CarSfx::ReleasePlexo(m_pplexoSFX);
}

void SFXObj_WorldObject::Destroy()
{
    CarSfx::ReleasePlexo(m_pplexoSFX);
}

// ---- truck effects ----

SFXObj_TruckFX::~SFXObj_TruckFX()
{
    SFXObj_TruckFX::Destroy();
}

void SFXObj_TruckFX::InitSFX()
{
    if (IsSoundEnabled)
        SndBase::InitSFX();
}

// Returns true only if the effect is really running, judged by its reference count. Otherwise the
// handle is released, so that UpdateParams finds none held and can try again.
bool SFXObj_TruckFX::PlayEffect(int id, const char *label)
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(label);
    FX_TRUCK_FXStruct data{};
    data.id = std::clamp(id, 0, kMaxID);
    data.azimuth = std::clamp(GetDMixOutput(eAZI_TRUCKSOUNDS, DMX_AZIM), 0, kAzimuthMax);
    data.loPass = kLowPassMax;
    data.fX_Dry = kQ15Full;
    m_pTruckFX = CarSfx::CreatePlexo(Plexo::gFX_TRUCK_FXHandle, Plexo::FX_TRUCK_FXId, data);
    if (m_pTruckFX != nullptr && CarSfx::PlexoRefCount(*m_pTruckFX) > kMinPlayingRefs)
        return true;
    CarSfx::ReleasePlexo(m_pTruckFX);
    return false;
}

// Watches for a gear shift or for braking to a stop, and starts at most one effect at a time. A
// gear shift wins if both happen in the same update. Speed is still recorded while an effect
// plays, so a stop during that time gets no hiss later.
void SFXObj_TruckFX::UpdateParams(float)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    const float s = car->GetVelocityMagnitudeMPH();
    if (m_pTruckFX == nullptr)
    {
        // A failed start returns before m_fSpeed is updated. The old speed then still lies above
        // the threshold, so a missed brake hiss is tried again on the next update.
        if (car->mDriveline.mGearShiftFlag != 0)
        {
            if (!PlayEffect(bRandom(kPuffs) + kFirstPuff, "Plexo::Tractor air puff SFX"))
                return;
        }
        else if ((car->mBrake > kBrakeOn || car->mEBrake > 0.0f) && s < kStoppedMPH && m_fSpeed >= kStoppedMPH &&
                 !m_bStopped)
        {
            if (!PlayEffect(bRandom(kHisses), "Plexo::Tractor brake SFX"))
                return;
            m_bStopped = true;
        }
    }
    // Any gain in speed arms the hiss again. In the update that starts a hiss the speed has just
    // fallen, so the flag set above survives this test.
    if (m_bStopped && s > m_fSpeed)
        m_bStopped = false;
    m_fSpeed = s;
}

void SFXObj_TruckFX::ProcessUpdate()
{
    if (m_pTruckFX == nullptr)
        return;
    // A count of 1 means that only this object's own reference is left: the effect has ended and
    // its handle can go, which makes room for the next one.
    if (CarSfx::PlexoRefCount(*m_pTruckFX) == 1)
    {
        CarSfx::ReleasePlexo(m_pTruckFX);
        return;
    }
    FX_TRUCK_FXStruct &effect = m_pTruckFX->data;
    effect.volume = std::clamp(GetDMixOutput(eVOL_TRUCKSOUNDS, DMX_VOL), 0, kQ15Full);
    effect.azimuth = std::clamp(GetDMixOutput(eAZI_TRUCKSOUNDS, DMX_AZIM), 0, kAzimuthMax);
    // The effect takes an offset, not an absolute pitch, so the mixer's neutral value is
    // subtracted: a neutral output gives 0, and a lower one gives a negative offset.
    effect.pitch_OFFSET =
        std::clamp(GetDMixOutput(ePCH_TRUCKSOUNDS, DMX_PITCH) - kUnchangedPitch, -kPitchOffsetMax, kPitchOffsetMax);
    CarSfx::CommitPlexo(*m_pTruckFX);
}

void SFXObj_TruckFX::Destroy()
{
    CarSfx::ReleasePlexo(m_pTruckFX);
}
