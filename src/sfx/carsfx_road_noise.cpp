/*
 * Turns car speed, wheel slip and traction, and the surface under the wheels into tyre noise,
 * worked out apart for left and right. InitSFX needs the wheel controller attached first; without
 * it the object disables itself and both updates do nothing. UpdateParams computes a level and a
 * pitch per side and leaves them in members. ProcessUpdate takes one side after the other:
 * FollowSurface starts, swaps or drops sounds on surface changes and tyre events, then SendLevels
 * scales the stored values by the mixer and writes them to the side's sounds. New loops start
 * silent, so this order matters.
 */
#include "sfx/carsfx_road_noise.h"

#include "attrib/attrib_classes.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_control.h"
#include "audio/stitch_playback.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_wheel.h"
#include "sim/sim_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kAzimuthMax = 65535;
constexpr int kMaxId = 15;
constexpr int kLoopPitchMax = 8192;
constexpr int kLayerPitchMax = 8191;
constexpr int kLowPass = 25000; // Hz: open
constexpr int kUnchangedPitch = 4096;
constexpr float kMetresPerSecondToMPH = 2.23699f;

constexpr uint32_t kAud_Roadnoise_LOOP = Attrib::Gen::Hash32("Aud_Roadnoise_LOOP");
constexpr uint32_t kAud_RoadNoise_TransON = Attrib::Gen::Hash32("Aud_RoadNoise_TransON");
constexpr uint32_t kAud_RoadNoise_TransOFF = Attrib::Gen::Hash32("Aud_RoadNoise_TransOFF");
// The two surfaces whose loop carries the secondary noise.
constexpr uint32_t kSecondaryNoiseSurfaces[] = {0xD929E923u, 0xC1C577D6u};

constexpr int kRoadNoiseNeeds[] = {SFXCTL_WHEEL, SFXCTL_3DRIGHTWHEEL, SFXCTL_3DLEFTWHEEL};
// The wheels of each side: left front and rear, right front and rear.
constexpr int kSideWheels[CARSFX_RoadNoise::kNumSides][2] = {{0, 3}, {1, 2}};

// The level peaks at 100 mph and falls again above it. The point count is repeated by hand where
// RoadNoiseVolGraph is built, so a new point needs both places changed.
bVector2 RoadNoiseVolPoints[] = {
    {0.0f, 0.0f}, {60.0f, 28000.0f}, {100.0f, 32500.0f}, {150.0f, 24500.0f}, {175.0f, 18000.0f}};

FXROADNOISE_LOOP LoopOf(const SimSurface &surface)
{
    return static_cast<FXROADNOISE_LOOP>(CarSfx::IntAttrib(surface, kAud_Roadnoise_LOOP));
}

FXROADNOISE_TRANSITION TransitionOf(const SimSurface &surface, uint32_t key)
{
    return static_cast<FXROADNOISE_TRANSITION>(CarSfx::IntAttrib(surface, key));
}

// The speed-set level or pitch v raised by the side's slip and traction, each boost capped.
int Boosted(float v, float slip, float slipCap, float traction, float tractionScale, int cap)
{
    // Slip adds 1% per unit up to slipCap; traction reaches its full share at a sum of 2. A level
    // of 27999 with slip 10 and traction 1 gives 27999 * 1.10 * 1.05, about 32339, cut to 32000.
    const float s = 1.0f + std::min(slip * 0.01f, slipCap);
    const float t = 1.0f + std::min(traction * 0.5f * tractionScale, tractionScale);
    return static_cast<int>(std::min(v * s * t, static_cast<float>(cap)));
}

float Length(const bVector2 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// FX_ROADNOISE member data with the filters open and everything else at rest.
FX_ROADNOISEStruct RestingData(int id, int type)
{
    FX_ROADNOISEStruct data{};
    // An id of -1 would turn into 0, the gravel loop, so FollowSurface sorts out
    // FXROADNOISE_LOOP_NONE before it calls Play.
    data.id = std::clamp(id, 0, kMaxId);
    data.type = type;
    data.filter_Effects_LoPass = kLowPass;
    data.filter_Effects_Dry_FX = kQ15Full;
    return data;
}
} // namespace

SndBase::TypeInfo CARSFX_RoadNoise::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_ROADNZ), "CARSFX_RoadNoise",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_RoadNoise>};

Graph RoadNoiseVolGraph(RoadNoiseVolPoints, 5);
Slope RoadNoiseSpeedToPitch(1500.0f, 4500.0f, 0.0f, 100.0f);
Slope RoadNoiseTransitionPitchSlope(3600.0f, 4400.0f, 12.0f, 60.0f);
// Indexed by FXROADNOISE_LOOP, so the order must follow that enum; FXROADNOISE_LOOP_NONE is -1 and
// must not be used as an index.
const int RoadNoiseVolumes[9] = {15000, 24000, 32000, 24000, 24000, 12000, 19000, 32500, 32500};

CARSFX_RoadNoise::~CARSFX_RoadNoise()
{
    CARSFX_RoadNoise::Destroy();
}

int CARSFX_RoadNoise::GetController(int i)
{
    return SFXCTL::AskController(i, kRoadNoiseNeeds);
}

void CARSFX_RoadNoise::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_WHEEL, m_pWheelCtl) &&
        !SFXCTL::KeepController(c, SFXCTL_3DRIGHTWHEEL, m_pRightWheelPos))
        SFXCTL::KeepController(c, SFXCTL_3DLEFTWHEEL, m_pLeftWheelPos);
}

void CARSFX_RoadNoise::SetPlexoLabel()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
}

void CARSFX_RoadNoise::InitSFX()
{
    SndBase::InitSFX();
    if (m_pWheelCtl == nullptr)
    {
        Disable();
        return;
    }
    if (m_pLeftWheelPos != nullptr)
    {
        m_pLeftWheelPos->AssignPositionVector(m_pWheelCtl->GetWheelPos(false, SFXCTL_Wheel::kTirePosType));
        m_pLeftWheelPos->AssignVelocityVector(nullptr);
    }
    if (m_pRightWheelPos != nullptr)
    {
        m_pRightWheelPos->AssignPositionVector(m_pWheelCtl->GetWheelPos(true, SFXCTL_Wheel::kTirePosType));
        m_pRightWheelPos->AssignVelocityVector(nullptr);
    }
    // The wet layers exist whatever the surface is. They start at volume 0, and SendLevels lets
    // the mixer's wet-road input decide whether they are heard.
    for (auto *&layer : m_pWetRoad)
    {
        // A second start keeps one layer per side, not two.
        CarSfx::ReleasePlexo(layer);
        SetPlexoLabel();
        const FX_ROADNOISEStruct data = RestingData(FXROADNOISE_LOOP_WETROAD, FXROADNOISETYPETYPE_LOOP);
        layer = CarSfx::CreatePlexo(Plexo::gFX_ROADNOISEHandle, Plexo::FX_ROADNOISEId, data);
    }
    Enable();
}

void CARSFX_RoadNoise::Destroy()
{
    // LoopID is kept on purpose: a restart on the same surface waits for the next loop change.
    for (int side = 0; side < kNumSides; ++side)
    {
        // Detach and the destructor both end up here, so it can run twice. That relies on a
        // released slot being null afterwards; the stitched pointer is cleared by hand.
        CarSfx::ReleasePlexo(m_pWetRoad[side]);
        CarSfx::ReleasePlexo(m_pRoadNoiseControl[side]);
        CarSfx::ReleasePlexo(m_pTransition[side]);
        delete m_pStitchLoopControl[side];
        m_pStitchLoopControl[side] = nullptr;
    }
}

void CARSFX_RoadNoise::Detach()
{
    Destroy();
}

void CARSFX_RoadNoise::UpdateParams(float)
{
    if (IsEnabled())
        GenerateRoadNoise();
}

float CARSFX_RoadNoise::SpeedMPH() const
{
    const JVX_CarState *car = GetPhysCar();
    // A velocity of 20 m/s gives about 44.7 mph. Without a car state the curves are read at
    // standstill.
    return car != nullptr ? Sound::ExactLength(car->mVel0) * kMetresPerSecondToMPH : 0.0f;
}

void CARSFX_RoadNoise::GenerateRoadNoise()
{
    if (m_pWheelCtl == nullptr)
        return;
    const float s = SpeedMPH();
    const float base = static_cast<float>((static_cast<int>(RoadNoiseVolGraph.GetValue(s)) * kQ15Full) >> 15);
    const float pitchBase = RoadNoiseSpeedToPitch.GetValue(s);
    const float rs = Length(m_pWheelCtl->m_bvTotalRightWheelSlip);
    const float ls = Length(m_pWheelCtl->m_bvTotalLeftWheelSlip);
    const float *t = m_pWheelCtl->m_fWheelTractionMag;
    // The pairs must match kSideWheels: 1 and 2 are the right side, 0 and 3 the left.
    const float rt = t[1] + t[2];
    const float lt = t[0] + t[3];
    m_nRTRoadNoiseVol = Boosted(base, rs, 0.15f, rt, 0.1f, kMaxLevel);
    m_nLTRoadNoiseVol = Boosted(base, ls, 0.15f, lt, 0.1f, kMaxLevel);
    // Pitch gets larger boosts than level. At 100 mph with both boosts at their caps, 4500 * 1.2 *
    // 1.15 = 6210 is cut to 6000.
    m_nLTRoadNoisePitch = Boosted(pitchBase, ls, 0.2f, lt, 0.15f, kMaxPitch);
    m_nRTRoadNoisePitch = Boosted(pitchBase, rs, 0.2f, rt, 0.15f, kMaxPitch);
}

int CARSFX_RoadNoise::MapLoopToVolume(FXROADNOISE_LOOP loop)
{
    switch (loop)
    {
        case FXROADNOISE_LOOP_GRAVEL00:
            return eVOL_ROADNOISE_GRAVEL;
        case FXROADNOISE_LOOP_SIDEWALK:
            return eVOL_ROADNOISE_SIDEWALK;
        case FXROADNOISE_LOOP_COBBLESTONE00:
            return eVOL_ROADNOISE_COBBLESTONE;
        case FXROADNOISE_LOOP_DEEPWATER:
            return eVOL_ROADNOISE_DEEPWATER;
        case FXROADNOISE_LOOP_WETROAD:
            return eVOL_ROADNOISE_WETROAD;
        case FXROADNOISE_LOOP_METAL:
            return eVOL_ROADNOISE_METAL;
        case FXROADNOISE_LOOP_STITCH_LOOP:
            return eVOL_ROADNOISE_STITCH_LOOP;
        // Covers both asphalt loops, and also NONE, where the side has no loop to use the level.
        default:
            return eVOL_ROADNOISE_ASHPHALT;
    }
}

void CARSFX_RoadNoise::ProcessUpdate()
{
    if (!IsEnabled() || m_pWheelCtl == nullptr)
        return;
    // Cleared once before the loop, not per side: either side may raise it, and clearing it inside
    // would wipe the left side's trigger when the right side is handled.
    SetOutputValue(eTRIG_ROADNOISE_TRANSITION, 0);
    for (int side = 0; side < kNumSides; ++side)
    {
        FollowSurface(side);
        SendLevels(side);
    }
}

void CARSFX_RoadNoise::FollowSurface(int side)
{
    const JVX_CarState *car = GetPhysCar();
    bool spike = false;
    bool blown = false;
    const Sound::Wheel *changed = nullptr; // the later wheel of the side to cross onto another loop
    for (int w : kSideWheels[side])
    {
        if (car == nullptr)
            break;
        const Sound::Wheel &wheel = car->mWheel[w];
        // Comparing with the previous state makes this fire on the change only, so a tyre that
        // stays spiked or blown does not restart its sound.
        spike = spike || (wheel.mBlownState == 1 && wheel.mPrevBlownState != 1);
        blown = blown || (wheel.mBlownState == 2 && wheel.mPrevBlownState != 2);
        // Two surfaces that share a loop do not count as a crossing; testing the surfaces first
        // also spares the attribute lookups while nothing changes.
        if (!(wheel.mTerrainType == wheel.mPrevTerrainType) &&
            LoopOf(wheel.mTerrainType) != LoopOf(wheel.mPrevTerrainType))
            changed = &wheel;
    }

    const SFXCTL_Wheel &ctl = *m_pWheelCtl;
    const SimSurface &now = side == 0 ? ctl.LeftSideTerrain : ctl.RightSideTerrain;
    const SimSurface &before = side == 0 ? ctl.PrevLeftSideTerrain : ctl.PrevRightSideTerrain;
    if (!(now == before))
    {
        const FXROADNOISE_LOOP loop = LoopOf(now);
        if (loop != LoopID[side])
        {
            // Stored for NONE too, so that coming back to the earlier loop counts as a change and
            // starts it again.
            LoopID[side] = loop;
            SetOutputValue(eTRIG_ROADNOISE_TRANSITION, kQ15Full);
            if (loop == FXROADNOISE_LOOP_NONE)
            {
                // The stitched loop goes too, so that a surface without a loop is silent.
                CarSfx::ReleasePlexo(m_pRoadNoiseControl[side]);
                delete m_pStitchLoopControl[side];
                m_pStitchLoopControl[side] = nullptr;
            }
            else
                Play(loop, side);
        }
    }

    const bool touching = side == 0 ? ctl.LeftSideTouchingGround : ctl.RightSideTouchingGround;
    // A side in the air plays no surface transition; the tyre events further down are not tied to
    // contact.
    if (touching && changed != nullptr)
    {
        const FXROADNOISE_TRANSITION on = TransitionOf(changed->mTerrainType, kAud_RoadNoise_TransON);
        const FXROADNOISE_TRANSITION off = TransitionOf(changed->mPrevTerrainType, kAud_RoadNoise_TransOFF);
        // The entry sound of the new surface is preferred over the exit sound of the old one, and
        // DONTPLAY on either of them silences both.
        if (on != FXROADNOISE_TRANSITION_DONTPLAY && off != FXROADNOISE_TRANSITION_DONTPLAY)
        {
            if (on != FXROADNOISE_TRANSITION_NONE)
                PlayTransition(on, side);
            else if (off != FXROADNOISE_TRANSITION_NONE)
                PlayTransition(off, side);
        }
    }
    // Tyre events come last because a side has one transition slot and PlayTransition replaces
    // what it holds: a blown tyre beats a spike strip, and both beat a surface transition of the
    // same update.
    if (spike)
        PlayTransition(FXROADNOISE_TRANSITION_SPIKESTRIP, side);
    if (blown)
        PlayTransition(FXROADNOISE_TRANSITION_BLOWN, side);
}

void CARSFX_RoadNoise::SendLevels(int side)
{
    const SFXCTL_Wheel &ctl = *m_pWheelCtl;
    const bool touching = side == 0 ? ctl.LeftSideTouchingGround : ctl.RightSideTouchingGround;
    const int level = side == 0 ? m_nLTRoadNoiseVol : m_nRTRoadNoiseVol;
    const int pitch = side == 0 ? m_nLTRoadNoisePitch : m_nRTRoadNoisePitch;
    const int az = std::clamp(GetDMixOutput(side == 0 ? eAZI_ROADNOISE_LEFT_AZ : eAZI_ROADNOISE_RIGHT_AZ, DMX_AZIM), 0,
                              kAzimuthMax);
    const int verb = std::clamp(GetDMixOutput(eVRB_ROADNOISE_VERB, DMX_VOL), 0, kQ15Full);
    // In the air the loop drops to 0 but its instance is kept for the landing. On the ground,
    // level 28000 with a mixer value of 16384 gives 14000.
    const int loopLevel = touching ? (level * GetDMixOutput(MapLoopToVolume(LoopID[side]), DMX_VOL)) >> 15 : 0;

    if (PlexoInstance<FX_ROADNOISEStruct> *loop = m_pRoadNoiseControl[side])
    {
        loop->data.volume = std::clamp(loopLevel, 0, kQ15Full);
        loop->data.pitch = std::clamp(pitch, 0, kLoopPitchMax);
        loop->data.azimuth = az;
        loop->data.filter_Effects_Wet_FX = verb;
        const uint32_t key = (side == 0 ? ctl.LeftSideTerrain : ctl.RightSideTerrain).GetCollection();
        if (key == kSecondaryNoiseSurfaces[0] || key == kSecondaryNoiseSurfaces[1])
            loop->data.secondaryNoise = 1;
        CarSfx::CommitPlexo(*loop);
    }
    if (cStitchLoop *stitch = m_pStitchLoopControl[side])
    {
        // The stitched loop gets the same level, azimuth and reverb as an instance would, but the
        // side's pitch is not passed on.
        const SND_Params params{0, loopLevel, 0, az, 0, verb};
        stitch->Update(&params, SndBase::m_fDeltaTime);
    }
    if (PlexoInstance<FX_ROADNOISEStruct> *wet = m_pWetRoad[side])
    {
        // Uses the side's level and not loopLevel, so ground contact plays no part. Level 28000
        // gives (28000 * 24000) >> 15 = 20507, and a mixer value of 16384 halves that to 10253.
        const int64_t layer = (static_cast<int64_t>(level) * RoadNoiseVolumes[FXROADNOISE_LOOP_WETROAD]) >> 15;
        const int64_t v = GetDMixOutput(eVOL_ROADNOISE_WET_ROAD, DMX_VOL) * layer;
        // The bound is 1 << 30 because that value shifted by 15 would be 32768, one above the Q15
        // range.
        wet->data.volume = v < 0 ? 0 : (v < (int64_t{1} << 30) ? static_cast<int>(v >> 15) : kQ15Full);
        wet->data.pitch = std::clamp(pitch, 0, kLayerPitchMax);
        wet->data.azimuth = az;
        CarSfx::CommitPlexo(*wet);
    }
    PlexoInstance<FX_ROADNOISEStruct> *trans = m_pTransition[side];
    // A count above 1 means the library still holds the one-shot besides this object. Outside a
    // pause it keeps the values PlayTransition gave it.
    if (trans != nullptr && CarSfx::PlexoRefCount(*trans) > 1 && g_JVXIsPaused())
    {
        trans->data.volume = 0;
        trans->data.pitch = kUnchangedPitch;
        CarSfx::CommitPlexo(*trans);
    }
}

void CARSFX_RoadNoise::Play(FXROADNOISE_LOOP loop, int side)
{
    // A side has either an instance or a stitched loop, so both are dropped first, whichever kind
    // comes next.
    CarSfx::ReleasePlexo(m_pRoadNoiseControl[side]);
    delete m_pStitchLoopControl[side];
    m_pStitchLoopControl[side] = nullptr;
    if (loop >= FXROADNOISE_LOOP_STITCH_LOOP)
    {
        m_pStitchLoopControl[side] = new cStitchLoop(kStitchLoopKey);
        return;
    }
    SetPlexoLabel();
    FX_ROADNOISEStruct data = RestingData(loop, FXROADNOISETYPETYPE_LOOP);
    data.pitch = kUnchangedPitch;
    m_pRoadNoiseControl[side] = CarSfx::CreatePlexo(Plexo::gFX_ROADNOISEHandle, Plexo::FX_ROADNOISEId, data);
}

void CARSFX_RoadNoise::PlayTransition(FXROADNOISE_TRANSITION transition, int side)
{
    const int input = transition == FXROADNOISE_TRANSITION_SPIKESTRIP ? eVOL_ROADNOISE_SPIKE
                      : transition == FXROADNOISE_TRANSITION_BLOWN    ? eVOL_ROADNOISE_BLOWN
                                                                      : eVOL_ROADNOISE_TRANSITION;
    // The transition's own level is scaled first, then the mixer's: 20000 with a mixer value of
    // 16384 becomes 19999, then 9999. For Q15 inputs, shifting in between keeps each product
    // within 32 bits.
    const int tv = (GetDMixOutput(input, DMX_VOL) * ((GetRoadNoiseTransitionVol(transition) * kQ15Full) >> 15)) >> 15;
    TransitionVol[side] = tv;
    // Speed is sampled once, at the start of the one-shot: 3600 at 12 mph up to 4400 at 60 mph, on
    // either side of the unchanged 4096.
    const int pitch = static_cast<int>(RoadNoiseTransitionPitchSlope.GetValue(SpeedMPH()));
    CarSfx::ReleasePlexo(m_pTransition[side]);
    SetPlexoLabel();
    FX_ROADNOISEStruct data = RestingData(transition, FXROADNOISETRANSTYPETYPE_TRANSITION_);
    data.volume = std::clamp(tv, 0, kQ15Full);
    data.pitch = std::clamp(pitch, 0, kLayerPitchMax);
    data.azimuth = std::clamp(GetDMixOutput(side == 0 ? eAZI_ROADNOISE_LEFT_AZ : eAZI_ROADNOISE_RIGHT_AZ, DMX_AZIM), 0,
                              kAzimuthMax);
    data.filter_Effects_Wet_FX = std::clamp(GetDMixOutput(eVRB_ROADNOISE_VERB, DMX_VOL), 0, kQ15Full);
    m_pTransition[side] = CarSfx::CreatePlexo(Plexo::gFX_ROADNOISE_TRANSHandle, Plexo::FX_ROADNOISE_TRANSId, data);
}
