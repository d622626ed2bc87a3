/*
 * Each update decides whether the car is under a roof, starts entry and exit whooshes, picks a
 * reverb environment, advances the cross-fade and, for AI racers and cops, tests whether the car
 * is hidden. The roof test runs first because the later steps read its m_bIsInTunnel and
 * CurZoneType. Roof changes and city zone changes both go through SetCurrentReverbType, which only
 * records a target and starts a fade-out; UpdateReflectionParams later swaps the environment and
 * fades in. The results stay in members until UpdateMixerOutputs writes them as output words. Cars
 * share one value, m_PlayerZoneType, written by player cars and read by the occlusion test.
 */
#include "sfx/sfxctl_tunnel.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/snd_camera.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "base/bmath.h"
#include "gameplay/gmessages.h"
#include "sfx/sfxobj_woosh.h"
#include "track/parameter_map.h"
#include "track/track_path.h"
#include "world/wcollision_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Module indexes this table by the enum value, so the rows must stay in eREVERBFX order. Leaving a
// simple tunnel for the open city takes the tunnel's 300 ms FadeOut and then the city's 120 ms
// FadeIn.
stREVERB_PARAMS g_REVERBFXMODULES[RVRB_MAX_TYPES] = {
    {-300, 0, -300, 0, 120, 120},   // RVRB_CARSHOW_SML
    {-300, 0, -300, 0, 120, 120},   // RVRB_CARSHOW_BASS
    {-300, 0, -300, 0, 120, 120},   // RVRB_CARSHOW_BASS_2
    {-300, 0, -300, 0, 120, 120},   // RVRB_GARAGE
    {-300, 0, -300, 0, 120, 120},   // RVRB_GARAGE_SML
    {-100, 0, -300, 0, 300, 120},   // RVRB_SIMPLE_TUNNEL
    {-300, 0, -300, 0, 120, 120},   // RVRB_SIMPLE_TUNNEL_SML
    {-1200, 0, -1200, 0, 120, 120}, // RVRB_HILLS_CLOSE
    {-1200, 0, -1200, 0, 120, 120}, // RVRB_HILLS
    {-1200, 0, -1200, 0, 120, 120}, // RVRB_CITYOPEN
    {-1200, 0, -1200, 0, 120, 120}, // RVRB_CITYDENSE
    {-300, 0, -300, 0, 120, 120},   // RVRB_ALLEY
};

// The map starts as an identity, so zone 9 gives RVRB_CITYOPEN. Changing an entry redirects a zone
// without touching the track's map.
int ReverbZoneCrossMap[RVRB_MAX_TYPES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

namespace
{
constexpr float kMinWooshVolume = 0.01f;
constexpr float kHoldOffDone = 0.01f;   // s: a hold-off below it has run out
constexpr float kOcclusionSlack = 9.0f; // m², a wall this close to the car does not hide it

// The zone types that cover a car, in the order they are tried; the look-ahead tries the first
// three (tunnels and overpasses).
constexpr eTrackPathZoneType kCoveredTypes[] = {TRACK_PATH_ZONE_TUNNEL, TRACK_PATH_ZONE_OVERPASS,
                                                TRACK_PATH_ZONE_OVERPASS_SMALL, TRACK_PATH_ZONE_GARAGE,
                                                TRACK_PATH_ZONE_DYNAMIC};
constexpr int kNumLookAheadTypes = 3;

// A dynamic zone marked visited (switched off by the game) covers nothing.
constexpr short kDynamicZoneOff = 1;

// The environment of a city reverb zone; a number outside the table is the open city.
eREVERBFX CrossMapType(int zone)
{
    if (zone < 0 || zone >= RVRB_MAX_TYPES)
        return RVRB_CITYOPEN;
    // The table is writable, so the value read from it is range-checked as well as the index.
    const int type = ReverbZoneCrossMap[zone];
    return type >= 0 && type < RVRB_MAX_TYPES ? static_cast<eREVERBFX>(type) : RVRB_CITYOPEN;
}

const stREVERB_PARAMS &Module(eREVERBFX type)
{
    return g_REVERBFXMODULES[type >= 0 && type < RVRB_MAX_TYPES ? type : RVRB_CITYOPEN];
}

float GainOf(int hundredths)
{
    // The upper clamp keeps an offset from amplifying: a level of -300 with an offset of +400
    // gives 100, which is cut to 0 dB.
    return KRZMixShape::GetFloatFromHundredthsdB(std::clamp(hundredths, KRZMixShape::kSilencedB, 0));
}

int Q15Of(float gain)
{
    // The cast drops the fraction, so levels round towards zero.
    return static_cast<int>(static_cast<float>(KRZMixShape::kQ15One) * gain);
}

// A drive-by record names its zone by a 32-bit id: the zone's byte offset in the loaded zone
// image plus one (0 means no object), the same for every car while the track stays loaded.
unsigned int ZoneDriveByID(const TrackPathZone *zone)
{
    const auto base = reinterpret_cast<uintptr_t>(TheTrackPathManager.pZones);
    const auto at = reinterpret_cast<uintptr_t>(zone);
    // The addresses are compared as integers, and a zone outside the loaded image gives 0. The
    // plus one keeps the first zone, at offset 0, from looking like "no object".
    if (zone == nullptr || base == 0 || at < base ||
        at - base >= static_cast<uintptr_t>(TheTrackPathManager.SizeofZones))
        return 0;
    return static_cast<unsigned int>(at - base) + 1;
}

void DeliverTunnelUpdate(int inside)
{
    MMiscSound message(inside);
    message.SetPort(UCrc32("TunnelUpdate"));
    message.Deliver();
}

// Render (x, y, z) to simulation (-y, z, x).
UMath::Vector4 SimPoint(const bVector3 &p)
{
    // Render (1, 2, 3) becomes (-2, 3, 1). Height moves from z to y, which is why the occlusion
    // test raises its eye point on y.
    return UMath::Vector4{-p.y, p.z, p.x, 1.0f};
}
} // namespace

SFXCTL_Tunnel::SFXCTL_Tunnel()
{
    ReflRamp.Initialize(0.0f, 0.0f, 1, LINEAR);
    // Each car waits its own part of a second, so that the cars' rays fall on different frames.
    m_LastOcclusionTest = JVXSound::Random(1.0f);
}

bool SFXCTL_Tunnel::IsPlayerCar() const
{
    const JVX_CarState *car = GetPhysCar();
    return car != nullptr && car->mContext == Sound::CONTEXT_PLAYER;
}

void SFXCTL_Tunnel::InitSFX()
{
    SFXCTL::InitSFX();
    // Starting as "outside" makes a car that spawns under a roof count as entering on its first
    // update, so a player's car still gets the message and the reverb change.
    m_bWasInTunnel = m_bIsInTunnel = false;
    // Evaluated only here, so the car and the state must already be attached when InitSFX runs.
    m_IsLeadCar = IsPlayerCar() && m_pStateBase != nullptr && m_pStateBase->m_InstNum == 0;
    IsOccluded = false;
}

void SFXCTL_Tunnel::UpdateParams(float dt)
{
    SFXCTL::UpdateParams(dt);
    // This order matters: the whoosh and city steps need this update's roof state, and the
    // reflection step comes after both so that a fade requested now also starts to advance now.
    UpdateIsInTunnel(dt);
    UpdateDriveBySnds(dt);
    UpdateCityVerb(dt);
    UpdateReflectionParams(dt);
    const JVX_CarState *car = GetPhysCar();
    if (car != nullptr && (car->mContext == Sound::CONTEXT_AIRACER || car->mContext == Sound::CONTEXT_COP))
        UpdateOcclusion(dt);
}

TrackPathZone *SFXCTL_Tunnel::GetTunnelType(const bVector3 &position, eTrackPathZoneType type)
{
    const bVector2 point(position.x, position.y);
    // Passing the last zone back to FindZone continues the search behind it. With a roof at
    // elevation 8, a car at z 3 is covered, while a car at z 12 is on top and the search goes on.
    for (TrackPathZone *zone = TheTrackPathManager.FindZone(&point, type, nullptr); zone != nullptr;
         zone = TheTrackPathManager.FindZone(&point, type, zone))
        if (zone->Elevation == 0.0f || zone->Elevation >= position.z)
            return zone;
    return nullptr;
}

void SFXCTL_Tunnel::UpdateIsInTunnel(float)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    const bVector4 &p = car->GetPosition();
    const bVector3 position(p.x, p.y, p.z);
    bool covered = false;
    for (eTrackPathZoneType type : kCoveredTypes)
    {
        CurZoneType = type;
        if (const TrackPathZone *zone = GetTunnelType(position, type))
        {
            // The first match ends the search. A switched-off dynamic zone leaves covered false,
            // and CurZoneType is then reset below.
            covered = type != TRACK_PATH_ZONE_DYNAMIC || zone->VisitInfo != kDynamicZoneOff;
            break;
        }
    }
    if (!covered)
        CurZoneType = TRACK_PATH_ZONE_RESET;
    const bool player = car->mContext == Sound::CONTEXT_PLAYER;
    if (covered && !m_bIsInTunnel)
    {
        m_bIsInTunnel = true;
        if (player)
        {
            DeliverTunnelUpdate(1);
            // Garages and dynamic zones both keep this default.
            eREVERBFX type = RVRB_GARAGE;
            if (CurZoneType == TRACK_PATH_ZONE_TUNNEL)
                type = RVRB_SIMPLE_TUNNEL;
            else if (CurZoneType == TRACK_PATH_ZONE_OVERPASS || CurZoneType == TRACK_PATH_ZONE_OVERPASS_SMALL)
                type = RVRB_SIMPLE_TUNNEL_SML;
            SetCurrentReverbType(type, 0);
        }
    }
    else if (!covered && m_bIsInTunnel)
    {
        m_bIsInTunnel = false;
        if (player)
        {
            DeliverTunnelUpdate(0);
            EndTunnelVerb();
        }
    }
    // Cars other than the player's keep the roof state too, for the whooshes and the mixer words;
    // just the message and the reverb change are the player's.
    m_bWasInTunnel = m_bIsInTunnel;
    if (player)
        m_PlayerZoneType = CurZoneType;
}

void SFXCTL_Tunnel::EndTunnelVerb()
{
    // UpdateCityVerb keeps tracking m_CurReverbZone under a roof, so this returns to the zone last
    // sampled, not the one at the entrance. The initial -1 maps to the open city. The map's offset
    // follows once the fades are over.
    SetCurrentReverbType(CrossMapType(m_CurReverbZone), 0);
}

void SFXCTL_Tunnel::PlayWoosh(int type, float velocity, unsigned int uniqueID)
{
    stDriveByInfo info;
    info.eDriveByType = static_cast<eDRIVE_BY_TYPE>(type);
    info.pJVXCar = m_pJVXCar;
    info.ClosingVelocity = velocity;
    // The caller must set vDriveByLoc first.
    info.vLocation = vDriveByLoc;
    info.UniqueID = uniqueID;
    CSTATEMGR_Base *driveBys = g_pJVXSound != nullptr ? g_pJVXSound->m_pStateMgr[eMM_DRIVEBY] : nullptr;
    if (driveBys == nullptr)
        return;
    // With no free state the whoosh is dropped, and the hold-off the caller has already started
    // still runs.
    if (CSTATE_Base *state = driveBys->GetFreeState(&info))
        state->Attach(&info);
}

void SFXCTL_Tunnel::UpdateDriveBySnds(float dt)
{
    bPlayDriveBy = bPlayTunnelExit = false;
    tTimeToWaitBeforeAnotherDriveBy = std::max(tTimeToWaitBeforeAnotherDriveBy - dt, 0.0f);
    tTimeToWaitBeforeAnotherExitDriveBy = std::max(tTimeToWaitBeforeAnotherExitDriveBy - dt, 0.0f);
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    const bVector4 &p = car->GetPosition();
    const bVector2 heading(car->mMatrix.v0.x, car->mMatrix.v0.y);
    bVector2 forward;
    bNormalize(&forward, &heading);
    // At a forward speed of 50 the point lies 20 ahead, so a whoosh starts before the car reaches
    // the roof edge.
    const float ahead = car->mFWSpeed * kLookAheadTime;
    const bVector3 q(p.x + forward.x * ahead, p.y + forward.y * ahead, p.z);
    const TrackPathZone *zone = nullptr;
    FutureZoneType = TRACK_PATH_ZONE_RESET;
    for (int i = 0; i < kNumLookAheadTypes && zone == nullptr; ++i)
    {
        FutureZoneType = kCoveredTypes[i];
        zone = GetTunnelType(q, kCoveredTypes[i]);
    }
    if (zone == nullptr)
        FutureZoneType = TRACK_PATH_ZONE_RESET;

    const float velocity = bLength(&car->mVel0);
    // The hold-off blocks repeats for the same zone only: a different zone may whoosh at once,
    // even within the 3 s.
    if (!m_bIsInTunnel && zone != nullptr &&
        (tTimeToWaitBeforeAnotherDriveBy < kHoldOffDone || zone != pLastZoneWePlayedWooshFor))
    {
        const float volume = g_WooshVol_vs_Vel.GetValue(velocity);
        // A car too slow to be heard does not start the hold-off, so the whoosh can still play if
        // it speeds up while approaching.
        if (volume > kMinWooshVolume)
        {
            bPlayDriveBy = true;
            tTimeToWaitBeforeAnotherDriveBy = kWooshHoldOff;
            pLastZoneWePlayedWooshFor = zone;
            vDriveByLoc = bVector3(q.x, q.y, p.z + kWooshHeight);
            m_fIntensity = volume;
            PlayWoosh(DRIVE_BY_TUNNEL_IN, velocity, ZoneDriveByID(zone));
        }
    }
    // Only a tunnel has an exit to whoosh out of; overpasses and garages stay silent.
    if (m_bIsInTunnel && zone == nullptr && CurZoneType == TRACK_PATH_ZONE_TUNNEL &&
        tTimeToWaitBeforeAnotherExitDriveBy < kHoldOffDone)
    {
        const float volume = g_WooshVol_vs_Vel.GetValue(velocity);
        if (volume > kMinWooshVolume)
        {
            bPlayTunnelExit = true;
            tTimeToWaitBeforeAnotherExitDriveBy = kWooshHoldOff;
            vDriveByLoc = bVector3(q.x, q.y, p.z + kWooshHeight);
            m_fExitIntensity = volume;
            // An exit has no zone at the look-ahead point, so it passes 0, meaning no object.
            PlayWoosh(DRIVE_BY_TUNNEL_OUT, velocity, 0);
        }
    }
}

void SFXCTL_Tunnel::UpdateCityVerb(float)
{
    // Saved before sampling, so that the comparison below sees a change exactly once.
    m_PrevReverbZone = m_CurReverbZone;
    int offset = 0;
    const JVX_CarState *car = GetPhysCar();
    // Without a loaded map, or for a car outside the player group, the zone keeps its value and
    // the offset stays 0.
    if (ReverbAccessor.GetLayer() != nullptr && GetGroupID() == eMM_PLAYERCAR && car != nullptr)
    {
        const bVector4 &p = car->GetPosition();
        ReverbAccessor.CaptureData(p.x, p.y);
        m_CurReverbZone = ReverbAccessor.GetDataInt(0);
        offset = ReverbAccessor.GetDataInt(2);
    }
    // The fallback must come before the comparison with m_PrevReverbZone. A map that keeps
    // returning an invalid number then settles on one zone instead of restarting the fade on each
    // update.
    if (m_CurReverbZone < 0 || m_CurReverbZone >= RVRB_MAX_TYPES)
    {
        const bool frontEnd = g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_FRONTEND;
        m_CurReverbZone = frontEnd ? RVRB_CARSHOW_SML : RVRB_CITYOPEN;
    }
    const eREVERBFX type = CrossMapType(m_CurReverbZone);
    // Under a roof the roof's environment holds; leaving applies the zone's.
    if (m_CurReverbZone != m_PrevReverbZone && !m_bIsInTunnel)
        SetCurrentReverbType(type, offset);
    else
        AdjustReverbOffset(offset);
}

void SFXCTL_Tunnel::SetCurrentReverbType(eREVERBFX type, int offset)
{
    // m_ReverbType stays the old environment until the fade-out ends, so its FadeOut sets the
    // length. Wet goes to silence and dry to full, which hides the coming preset change.
    bFadingOut = true;
    m_ReverbOffset = static_cast<float>(offset);
    m_TargetType = type >= 0 && type < RVRB_MAX_TYPES ? type : RVRB_CITYOPEN;
    ReflRamp.Initialize(0.0f, 1.0f, Module(m_ReverbType).FadeOut, LINEAR);
    m_CurWetMandoloTarget = m_CurWetSorqTarget = 0.0f;
    m_CurDryMandoloTarget = m_CurDrySorqTarget = 1.0f;
}

void SFXCTL_Tunnel::AdjustReverbOffset(int offset)
{
    // An offset that arrives during a fade is ignored, not queued. UpdateCityVerb passes the
    // offset again on later updates, so it takes effect once the fades are done.
    if (bFadingOut || bFadingIn)
        return;
    m_ReverbOffset = static_cast<float>(offset);
    const stREVERB_PARAMS &module = Module(m_ReverbType);
    // Only the wet levels follow the offset; the dry ones stay as the environment set them.
    m_CurWetMandoloTarget = GainOf(module.MandoloWet + offset);
    m_CurWetSorqTarget = GainOf(module.SorqWet + offset);
}

void SFXCTL_Tunnel::UpdateReflectionParams(float dt)
{
    bIsReadyForSwitch = false;
    ReflRamp.Update(dt);
    // bIsTunnelRamping still holds the previous update's result. When a running fade-out
    // completes, the silent wet level is therefore published for one update before the switch
    // happens.
    if (bFadingOut && ReflRamp.bComplete && !bIsTunnelRamping)
    {
        // The wet levels are silent now: the lead car's preset may switch.
        bIsReadyForSwitch = m_IsLeadCar;
        bFadingIn = true;
        bFadingOut = false;
        m_ReverbType = m_TargetType;
        const stREVERB_PARAMS &module = Module(m_ReverbType);
        ReflRamp.Initialize(0.0f, 1.0f, module.FadeIn, LINEAR);
        // The fade-out's end levels become the fade-in's start levels, so nothing jumps at the
        // switch.
        m_CurWetMandolo = m_CurWetMandoloTarget;
        m_CurWetSorq = m_CurWetSorqTarget;
        m_CurDryMandolo = m_CurDryMandoloTarget;
        m_CurDrySorq = m_CurDrySorqTarget;
        const int offset = static_cast<int>(m_ReverbOffset);
        m_CurWetMandoloTarget = GainOf(module.MandoloWet + offset);
        m_CurWetSorqTarget = GainOf(module.SorqWet + offset);
        m_CurDryMandoloTarget = GainOf(module.MandoloDry);
        m_CurDrySorqTarget = GainOf(module.SorqDry);
    }
    else if (bFadingIn && ReflRamp.bComplete)
    {
        bFadingIn = false;
        // Landing exactly on the targets leaves the smoothing in PublishVolumes nothing to catch
        // up on.
        m_CurWetMandolo = m_CurWetMandoloTarget;
        m_CurWetSorq = m_CurWetSorqTarget;
        m_CurDryMandolo = m_CurDryMandoloTarget;
        m_CurDrySorq = m_CurDrySorqTarget;
    }
    // This recomputes the integer levels from the gains on each update, so the step of one below
    // never accumulates.
    PublishVolumes();
    // The wet levels step by one every other update, as the game's engines always heard them.
    if (bToggleOffset)
    {
        m_SORQWetVol = std::clamp(m_SORQWetVol + 1, 0, KRZMixShape::kQ15One);
        m_MandoloWetVol = std::clamp(m_MandoloWetVol + 1, 0, KRZMixShape::kQ15One);
        bToggleOffset = false;
    }
    else
        bToggleOffset = true;
    bIsTunnelRamping = !ReflRamp.bComplete;
}

void SFXCTL_Tunnel::PublishVolumes()
{
    if (bFadingOut || bFadingIn)
    {
        // The m_Cur gains stay fixed at the fade's start while the ramp moves. A dry gain going
        // from 0.7 to 1.0 is 0.85 at the ramp's midpoint.
        const float m = ReflRamp.CurValue;
        const auto along = [m](float current, float target) { return Q15Of(current + (target - current) * m); };
        m_MandoloWetVol = along(m_CurWetMandolo, m_CurWetMandoloTarget);
        m_MandoloDryVol = along(m_CurDryMandolo, m_CurDryMandoloTarget);
        m_SORQWetVol = along(m_CurWetSorq, m_CurWetSorqTarget);
        m_SORQDryVol = along(m_CurDrySorq, m_CurDrySorqTarget);
        return;
    }
    // Outside a fade the gains themselves move, at most kMaxGainStep per update, so a changed
    // offset does not arrive as one large step.
    m_CurWetMandolo = smooth(m_CurWetMandolo, m_CurWetMandoloTarget, kMaxGainStep);
    m_CurDryMandolo = smooth(m_CurDryMandolo, m_CurDryMandoloTarget, kMaxGainStep);
    m_CurWetSorq = smooth(m_CurWetSorq, m_CurWetSorqTarget, kMaxGainStep);
    m_CurDrySorq = smooth(m_CurDrySorq, m_CurDrySorqTarget, kMaxGainStep);
    m_MandoloWetVol = Q15Of(m_CurWetMandolo);
    m_MandoloDryVol = Q15Of(m_CurDryMandolo);
    m_SORQWetVol = Q15Of(m_CurWetSorq);
    m_SORQDryVol = Q15Of(m_CurDrySorq);
}

void SFXCTL_Tunnel::UpdateOcclusion(float dt)
{
    // The player's car position is one car's: with two players nothing is hidden.
    if (SndCamera::NumPlayers > 1)
    {
        IsOccluded = false;
        return;
    }
    // Between tests IsOccluded keeps its last value.
    m_LastOcclusionTest -= dt;
    if (m_LastOcclusionTest > 0.0f)
        return;
    m_LastOcclusionTest = TimeBetweenOcclusionTests;
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    // A ray is cast only when the zone types differ and one of them is a tunnel. A car in a tunnel
    // with the player outside is tested; a car in a garage with the player under an overpass is
    // not.
    if (CurZoneType == m_PlayerZoneType ||
        (CurZoneType != TRACK_PATH_ZONE_TUNNEL && m_PlayerZoneType != TRACK_PATH_ZONE_TUNNEL))
    {
        IsOccluded = false;
        return;
    }
    const bVector4 &p = car->GetPosition();
    UMath::Vector4 segment[2] = {SimPoint(SndCamera::m_v3WorldCarPos[0]), SimPoint(bVector3(p.x, p.y, p.z))};
    const float dx = segment[0].x - segment[1].x;
    const float dy = segment[0].y - segment[1].y;
    const float dz = segment[0].z - segment[1].z;
    // Measured before the eye point is raised, and capped so that for distant cars only walls
    // within about 100 m count.
    const float d = std::min(std::sqrt(dx * dx + dy * dy + dz * dz), MaxDistanceToOccludeTest);
    segment[0].y += kOcclusionEyeHeight;
    WCollisionMgr world(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    if (!world.CheckHitWorld(segment, info, WCollisionMgr::kHit_Barriers) || !info.HitSomething())
    {
        IsOccluded = false;
        return;
    }
    const float hx = info.fCollidePt.x - segment[0].x;
    const float hy = info.fCollidePt.y - segment[0].y;
    const float hz = info.fCollidePt.z - segment[0].z;
    // Squared distances avoid a root. For a car 5 m away the hit must be closer than 4 m (25 - 9 =
    // 16); at 3 m or less the right side is not positive, so the car is never hidden.
    IsOccluded = hx * hx + hy * hy + hz * hz < d * d - kOcclusionSlack;
}

void SFXCTL_Tunnel::UpdateMixerOutputs()
{
    // Clearing by range relies on the four roof words being consecutive in eCTLOUT_TUNNEL. It also
    // removes last update's word when the roof type changes.
    for (int word = eCTLOUT_TUNNEL_IN_TUNNEL; word <= eCTLOUT_TUNNEL_IN_UNDER_ANY; ++word)
        SetOutputValue(word, 0);
    SetOutputValue(eCTLOUT_TUNNEL_OCCLUDED, IsOccluded ? KRZMixShape::kQ15One : 0);
    if (IsPlayerCar())
    {
        SetOutputValue(eCTLOUT_TUNNEL_RVERB_DRY, m_SORQDryVol);
        SetOutputValue(eCTLOUT_TUNNEL_RVERB_WET, m_SORQWetVol);
    }
    if (!m_bIsInTunnel)
        return;
    SetOutputValue(eCTLOUT_TUNNEL_IN_UNDER_ANY, KRZMixShape::kQ15One);
    // Tunnel is the default word, so a dynamic zone reports as a tunnel here although its reverb
    // is the garage one.
    int word = eCTLOUT_TUNNEL_IN_TUNNEL;
    if (CurZoneType == TRACK_PATH_ZONE_GARAGE)
        word = eCTLOUT_TUNNEL_IN_GARAGE;
    else if (CurZoneType == TRACK_PATH_ZONE_OVERPASS || CurZoneType == TRACK_PATH_ZONE_OVERPASS_SMALL)
        word = eCTLOUT_TUNNEL_IN_OVERPASS;
    SetOutputValue(word, KRZMixShape::kQ15One);
}
