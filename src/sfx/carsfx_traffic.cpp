/*
 * Plays the engine loop and the horn of a traffic car, one sound instance each. The engine's
 * instance is made at the start, follows speed and mixer levels, and is muted while the car is not
 * simulated. The horn has an instance only during a honk: UpdateParams decides when one begins,
 * starts its fade when the time is up, and releases it when the fade is complete. All horns share
 * g_LastTrafficHonkTime, which ties the chance of a new honk to how long traffic has been quiet.
 */
#include "sfx/carsfx_traffic.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd_camera.h"
#include "audio/sound_state.h"
#include "base/bmath.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxctl_position.h"
#include "track/world_service.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kLowPassMax;
using EngineLevels::kMixerPitchUnit;
using EngineLevels::kPitchOffsetMax;
using EngineLevels::kQ15Full;

// Set when any horn begins, and put back to 0 whenever a horn object is constructed.
float g_LastTrafficHonkTime = 0.0f;

namespace
{
constexpr int kUnchangedPitch = static_cast<int>(kMixerPitchUnit);
constexpr int kMaxHornPitch = 16384;
constexpr int kTrafficNeeds[] = {SFXCTL_3DTRAFFIC_POS};
// Cosines of the honk geometry: ahead within 40 degrees (sin(90 + 40)), and beside or ahead
// within 115 degrees in a drag race (sin(90 + 115)).
constexpr float kAheadCosine = 0.76604444f;
constexpr float kDragRaceCosine = -0.42261826f;

// The car's position, forward axis and velocity for its position controller.
void PlaceOnCar(SFXCTL_3DCarPos *position, JVX_CarState *car)
{
    if (position == nullptr)
        return;
    // A null car clears all three vectors; Detach uses this to cut the controller's link to the
    // car.
    position->AssignPositionVector(car != nullptr ? reinterpret_cast<bVector3 *>(&car->mMatrix.v3) : nullptr);
    position->AssignDirectionVector(car != nullptr ? reinterpret_cast<const bVector3 *>(&car->mMatrix.v0) : nullptr);
    position->AssignVelocityVector(car != nullptr ? &car->mVel0 : nullptr);
}

bool IsAttached(const SndBase &object)
{
    return object.m_pStateBase != nullptr && object.m_pStateBase->IsAttached();
}

void SetPlexoLabel(SndBase &object)
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(&object, object.GetTypeName(), object.GetUniqueID());
}

bool IsDragRace()
{
    return TheRaceParameters.bDragRaceFlag || g_tweakIsDragRace;
}
} // namespace

SndBase::TypeInfo CARSFX_TrafficEngine::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_ENGINE),
                                                      "CARSFX_TrafficEngine", &SFX_Base::s_TypeInfo,
                                                      &SndCreate<CARSFX_TrafficEngine>};
SndBase::TypeInfo CARSFX_TrafficHorn::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_HORN), "CARSFX_TrafficHorn",
                                                    &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_TrafficHorn>};
SndBase::TypeInfo CARSFX_TruckHorn::s_TypeInfo = {SndID::Type(eMM_TRUCK, eCARSFX_HORN), "CARSFX_TruckHorn",
                                                  &CARSFX_TrafficHorn::s_TypeInfo, &SndCreate<CARSFX_TruckHorn>};

bool IsPlayerGoingFastEnough(float speed, int player)
{
    // Tested before the array is indexed, against both the players in use and the array's size.
    if (player < 0 || player >= SndCamera::NumPlayers || player >= SndCamera::kMaxPlayers)
        return false;
    const JVXCar *car = SndCamera::m_PLayerCars[player];
    const JVX_CarState *state = car != nullptr ? car->GetPhysCar() : nullptr;
    // A missing player car counts as too slow.
    return state != nullptr && state->mFWSpeed > speed;
}

// ---- engine ----

CARSFX_TrafficEngine::~CARSFX_TrafficEngine()
{
    CARSFX_TrafficEngine::Destroy();
}

int CARSFX_TrafficEngine::GetController(int i)
{
    return SFXCTL::AskController(i, kTrafficNeeds);
}

void CARSFX_TrafficEngine::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DTRAFFIC_POS, m_p3DCarPosCtl);
}

void CARSFX_TrafficEngine::InitSFX()
{
    SndBase::InitSFX();
    // A loop left from an earlier start is released, not dropped: it would play on unowned.
    CarSfx::ReleasePlexo(m_pplexoTranfficEng);
    const JVX_CarState *car = GetPhysCar();
    EngTypeID = car != nullptr ? Attrib::Gen::pvehicle(car->mAttributes).TrafficEngType() : 0;
    InitEngine();
}

void CARSFX_TrafficEngine::InitEngine()
{
    // Called on its own this keeps a running loop; InitSFX releases first and so gets a new one.
    if (m_pplexoTranfficEng != nullptr)
        return;
    SetPlexoLabel(*this);
    FX_TRAFFICStruct data{};
    // A type above the highest one plays the highest.
    data.id = std::min(static_cast<int>(EngTypeID), kMaxEngineType);
    data.filter_Effects_LoPass = kLowPassMax;
    data.filter_Effects_Dry_FX = kQ15Full;
    m_pplexoTranfficEng = CarSfx::CreatePlexo(Plexo::gFX_TRAFFICHandle, Plexo::FX_TRAFFICId, data);
    refCnt = m_pplexoTranfficEng != nullptr ? CarSfx::PlexoRefCount(*m_pplexoTranfficEng) : 0;
    PlaceOnCar(m_p3DCarPosCtl, GetPhysCar());
}

void CARSFX_TrafficEngine::ProcessUpdate()
{
    if (!IsAttached(*this) || m_pplexoTranfficEng == nullptr)
        return;
    FX_TRAFFICStruct &engine = m_pplexoTranfficEng->data;
    const JVX_CarState *car = GetPhysCar();
    // The instance is kept and only muted, so the loop can come back without being created again.
    // Range and pitch keep their last values meanwhile.
    if (car != nullptr && !car->mSimUpdating)
    {
        engine.volume = 0;
        engine.azimuth = 0;
        CarSfx::CommitPlexo(*m_pplexoTranfficEng);
        return;
    }
    const float mph = car != nullptr ? car->GetVelocityMagnitudeMPH() : 0.0f;
    // Half of kFullRangeMPH gives 512.
    engine.range = ClampToInt(static_cast<double>(mph) * 1024.0 / kFullRangeMPH, 0, kMaxRange);
    // The mixer's neutral pitch becomes an offset of 0.
    engine.pitch_OFFSET =
        std::clamp(GetDMixOutput(ePCH_TRAFFIC_ENG, DMX_PITCH) - kUnchangedPitch, -kPitchOffsetMax, kPitchOffsetMax);
    engine.volume = std::clamp(GetDMixOutput(eVOL_TRAFFIC_ENG_MAIN, DMX_VOL), 0, kQ15Full);
    engine.azimuth = std::clamp(GetDMixOutput(eAZI_TRAFFIC_ENG, DMX_AZIM), 0, kAzimuthMax);
    CarSfx::CommitPlexo(*m_pplexoTranfficEng);
    refCnt = CarSfx::PlexoRefCount(*m_pplexoTranfficEng);
}

void CARSFX_TrafficEngine::Detach()
{
    CarSfx::ReleasePlexo(m_pplexoTranfficEng);
    PlaceOnCar(m_p3DCarPosCtl, nullptr);
}

void CARSFX_TrafficEngine::Destroy()
{
    CarSfx::ReleasePlexo(m_pplexoTranfficEng);
    refCnt = 0;
}

// ---- horn ----

CARSFX_TrafficHorn::CARSFX_TrafficHorn()
{
    // Clears the shared time for every horn, not just this one. From 0 the quiet-time test in
    // TryToHonk passes as soon as the clock exceeds kGlobalHonkSpacing.
    g_LastTrafficHonkTime = 0.0f;
}

CARSFX_TrafficHorn::~CARSFX_TrafficHorn()
{
    // The owning state may already be going: only the instance is let go.
    CarSfx::ReleasePlexo(m_HornSound);
}

int CARSFX_TrafficHorn::GetController(int i)
{
    return SFXCTL::AskController(i, kTrafficNeeds);
}

void CARSFX_TrafficHorn::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DTRAFFIC_POS, m_p3DCarPosCtl);
}

float CARSFX_TrafficHorn::StateTime() const
{
    return m_pStateBase != nullptr ? m_pStateBase->GetCurTime() : 0.0f;
}

void CARSFX_TrafficHorn::StopHonkHorn()
{
    // The way to end a honk flagged AIPlayingHonk, which UpdateParams does not time out. The
    // second test keeps a repeated call from restarting the fade.
    if (AIPlayingHonk && !IsEndingHonk)
        EndCarHonk();
}

void CARSFX_TrafficHorn::UpdateParams(float dt)
{
    if (!IsAttached(*this))
        return;
    // Advanced first, so that the completion test at the end sees this update's fade.
    HonkFadeOut.Update(dt);
    const float now = StateTime();
    // A honk begun at 10.0 s with a duration of 1.5 s starts to fade on the first update at or
    // after 11.5 s.
    if (m_HornSound == nullptr)
        TryToHonk(now);
    else if ((tHornBegin + HornDuration <= now || !SND_PlayingHonk) && !AIPlayingHonk && !IsEndingHonk)
        EndCarHonk();
    // The instance goes only after the fade has finished, or the horn would be cut off abruptly.
    if (IsEndingHonk && HonkFadeOut.bComplete)
        PLEXO_EndHonk();
}

void CARSFX_TrafficHorn::TryToHonk(float now)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr || !car->mSimUpdating || !ShouldHonk)
        return;
    // Both waits have to be over: the one since this horn last ended and the one since it last
    // lost the draw.
    if (now <= tSinceLastHorn + kHonkSpacing || now <= tSinceLastAttemptedToHonk + kHonkSpacing)
        return;
    // Each player in range gets a draw of its own, and the loop goes on after a honk has begun.
    // PLEXO_BeginHonk releases the earlier instance, so there is still just one.
    for (int p = 0; p < SndCamera::kMaxPlayers; ++p)
    {
        if (!IsPlayerGoingFastEnough(kMinPlayerSpeed, p) || !IsPlayerCarInRange(p))
            continue;
        const float r = JVXSound::Random(1.0f);
        // A honk needs either luck or a long enough silence of all traffic horns. A lost draw is
        // noted below, so the odds are not rolled again on every update.
        if (r < kHonkChance || now > g_LastTrafficHonkTime + kGlobalHonkSpacing)
        {
            SND_PlayingHonk = true;
            HornDuration = JVXSound::Random(kHonkTimeSpread) + kMinHonkTime;
            PLEXO_BeginHonk(Attrib::Gen::pvehicle(car->mAttributes).HornType());
        }
        else
            tSinceLastAttemptedToHonk = now;
    }
}

bool CARSFX_TrafficHorn::IsPlayerCarInRange(int player) const
{
    if (player < 0 || player >= SndCamera::kMaxPlayers)
        return false;
    const JVX_CarState *car = GetPhysCar();
    const JVXCar *playerState = SndCamera::m_PLayerCars[player];
    const JVX_CarState *playerCar = playerState != nullptr ? playerState->GetPhysCar() : nullptr;
    if (car == nullptr || playerCar == nullptr)
        return false;
    const bVector4 &P = playerCar->mMatrix.v3;
    const bVector4 &T = car->mMatrix.v3;
    const bVector3 toPlayer(P.x - T.x, P.y - T.y, P.z - T.z);
    const float d = Sound::ExactLength(toPlayer);
    if (d > kHonkRange)
        return false;
    // Close by, the direction does not matter. This also settles the case of two cars at the same
    // spot, where there is no direction to normalise.
    if (d < kCloseRange)
        return true;
    bVector2 direction;
    bVector2 forward;
    // Height counts in the distance above but not in the angle.
    const bVector2 flatToPlayer(toPlayer.x, toPlayer.y);
    const bVector2 flatForward(car->mMatrix.v0.x, car->mMatrix.v0.y);
    bNormalize(&direction, &flatToPlayer);
    bNormalize(&forward, &flatForward);
    // 1 is straight ahead of this car and -1 straight behind. A player 30 m ahead and 10 m aside
    // gives 0.95 and passes as ahead; 30 m ahead and 30 m aside gives 0.71 and does not.
    const float c = bDot(&direction, &forward);
    if (IsDragRace())
        return c >= kDragRaceCosine;
    if (c > kAheadCosine)
        return true;
    // Players between 40 and 140 degrees off the nose are ignored; what remains is behind, where
    // the shorter kBehindRange applies.
    if (c >= -kAheadCosine)
        return false;
    return d < kBehindRange;
}

void CARSFX_TrafficHorn::PLEXO_BeginHonk(int type)
{
    CarSfx::ReleasePlexo(m_HornSound);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("AUD: Traffic Horn");
    ENV_STATICStruct data{};
    data.iD = std::clamp(type, 0, kMaxHornType);
    data.loPass = kLowPassMax;
    data.fX_Dry = kQ15Full;
    m_HornSound = CarSfx::CreatePlexo(Plexo::gENV_STATICHandle, Plexo::ENV_STATICId, data);
    // The same moment starts this horn's duration and the spacing shared by all horns.
    g_LastTrafficHonkTime = tHornBegin = StateTime();
    // A fade from 1 to 1 holds the factor at full volume until EndCarHonk replaces it.
    HonkFadeOut.Initialize(1.0f, 1.0f, 1, LINEAR);
    IsEndingHonk = false;
}

void CARSFX_TrafficHorn::EndCarHonk()
{
    // Only starts the fade; UpdateParams releases the instance once it is complete.
    IsEndingHonk = true;
    HonkFadeOut.Initialize(1.0f, 0.0f, kFadeOutMs, LINEAR);
}

void CARSFX_TrafficHorn::PLEXO_EndHonk()
{
    CarSfx::ReleasePlexo(m_HornSound);
    AIPlayingHonk = SND_PlayingHonk = IsEndingHonk = false;
    // The spacing to this horn's next honk runs from the end of the fade, not from the start of
    // the honk.
    tSinceLastHorn = StateTime();
}

void CARSFX_TrafficHorn::PLEXO_UpdateHOnk()
{
    if (m_HornSound == nullptr)
        return;
    ENV_STATICStruct &horn = m_HornSound->data;
    horn.pITCH = std::clamp(GetDMixOutput(ePCH_TRAFFIC_ENG, DMX_PITCH), 0, kMaxHornPitch);
    // The fade scales the mixer's level: 20000 at a factor of 0.25 gives 5000. Pitch and azimuth
    // come from the mixer inputs that the engine uses too.
    horn.vOLUME =
        ClampToInt(static_cast<double>(GetDMixOutput(eVOL_TRAFFIC_HORN, DMX_VOL)) * HonkFadeOut.CurValue, 0, kQ15Full);
    horn.aZIMUTH = std::clamp(GetDMixOutput(eAZI_TRAFFIC_ENG, DMX_AZIM), 0, kAzimuthMax);
    CarSfx::CommitPlexo(*m_HornSound);
}

void CARSFX_TrafficHorn::UpdateMixerOutputs()
{
    // Stays at full through the fade, since the instance is still held then.
    SetOutputValue(eVOL_TRAFFIC_HORN, m_HornSound != nullptr ? kQ15Full : 0);
}
