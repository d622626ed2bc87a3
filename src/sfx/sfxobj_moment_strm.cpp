/*
 * Arbitrates one speech-module stream between gameplay moments and preloaded set pieces. A
 * request, from a message or from a car nearing a marker, must pass ShouldStreamPlay;
 * CommitStreamReq then replaces the current stream and queues the new one, and CBPlayMomentStream
 * starts it once ready. For a set piece the hold flag blocks that callback until the matching
 * message arrives. UpdateParams follows the sound source, ends finished or distant moments and
 * looks for set pieces to preload. The hold flag and retrigger timer are static because the
 * callback has no object argument.
 */
#include "sfx/sfxobj_moment_strm.h"

#include "anim/anim_directory.h"
#include "attrib/attrib_classes.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_switches.h"
#include "audio/world_data_streaming.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "sfx/sfx_common.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "speech/sed_nissfx.h"
#include "track/track_marker.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kMomentNeeds[] = {SFXCTL_3DMOMENTPOS};
constexpr int kPlayMomentStream = 2;
constexpr float kUserPosRadius = 1.0f; // a moment placed nearer the origin sits at the player's car

// Ties the hexadecimal constants to their names, so a mistyped value fails the build instead of
// silently never matching.
static_assert(SFXObj_MomentStrm::kTollbooth == Attrib::Gen::Hash32("tollbooth"));
static_assert(SFXObj_MomentStrm::kWindow == Attrib::Gen::Hash32("window"));
static_assert(SFXObj_MomentStrm::kCar2Car == Attrib::Gen::Hash32("car2car"));
static_assert(SFXObj_MomentStrm::kCollision == Attrib::Gen::Hash32("collision"));
static_assert(SFXObj_MomentStrm::kPursuitBreakerMoments == Attrib::Gen::Hash32("pursuit_breaker_moments"));

// World axes of a simulation-axis position.
bVector3 WorldOf(const UMath::Vector4 &sim)
{
    // Undoes the axis change made for the markers: world (10, 20, 5) is stored as (-20, 5, 10),
    // and this gives (10, 20, 5) back.
    return bVector3(sim.z, -sim.x, sim.y);
}

// Horizontal offsets (world x and y) of player p's car from a set piece.
float OffsetX(int p, const SFXObj_MomentStrm::stMomentDecription &e)
{
    return std::fabs(SndCamera::m_WorldCarPos[p].x - e.vPos.z);
}
float OffsetY(int p, const SFXObj_MomentStrm::stMomentDecription &e)
{
    // Adds instead of subtracting because vPos.x holds the negated world y.
    return std::fabs(SndCamera::m_WorldCarPos[p].y + e.vPos.x);
}

void PurgeModuleStream(Speech::SED_NISSFX *module)
{
    if (module != nullptr && module->m_strm != nullptr)
        module->m_strm->PurgeStream();
}

// The music object plays interactive music; false without one.
bool MusicIsInteractive()
{
    const SFXObj_WLMelvix *music = SFXObj_WLMelvix::Get();
    return music != nullptr && music->GenMusicType() == eMUSIC_TYPE_INTERACTIVE;
}

void DeliverMiscSound(int id)
{
    MMiscSound sting(id);
    sting.SetPort(UCrc32("Snd"));
    sting.Deliver();
}
} // namespace

const uint32_t SFXObj_MomentStrm::kUnpause = Attrib::StringToKey("unpause");

// Different marker types may share a moment, as 2 and 15 do. Code that compares keys therefore
// cannot tell their set pieces apart.
const SFXObj_MomentStrm::MomentMapping SFXObj_MomentStrm::g_MomentMappings[kNumMomentMappings] = {
    {1, 0xA1794C23},  // "expl_gas_station"
    {2, 0xC4C2230E},  // "comm_tower_crash"
    {15, 0xC4C2230E}, // "comm_tower_crash"
    {4, 0xEC97C63A},  // the water tower
    {5, 0x375065D3},  // "porch"
    {6, 0xC2234D09},  // "gate"
    {7, 0x4291B502},  // "scaffold_crash_big"
    {8, 0x8CF8029C},  // "gazebo_crash"
    {9, 0xE54952A5},  // "fish_sign_crash"
    {10, 0x017D41E5}, // "boat_fall"
    {17, 0x260DF980}, // "trailer_park"
    {19, 0xF2A1800E}, // "amphitheatre"
    {20, 0x549D3924}, // "stripmall"
    {16, 0x4702A79E}, // "drive_in"
    {18, 0x2E44C2E3}, // "torus"
};

SndBase::TypeInfo SFXObj_MomentStrm::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_MOMENT_STRMS), "SFXObj_MomentStrm",
                                                   &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_MomentStrm>};

SFXObj_MomentStrm::SFXObj_MomentStrm()
{
    mMsgReceiveMoment = Vexil::Handler(this, &SFXObj_MomentStrm::ReceiveMoment)._AddToPort(UCrc32("MomentStrm"));
    mMsgPursuitBreaker =
        Vexil::Handler(this, &SFXObj_MomentStrm::ReceivePursuitBreaker)._AddToPort(UCrc32("PursuitBreaker"));
    // The flag is static and outlives the object, so a hold left by an earlier one must be cleared
    // here.
    bHoldStream = false;
    g_MomentStream = this;
}

SFXObj_MomentStrm::~SFXObj_MomentStrm()
{
    // Clears the global only if it still points here, so destroying an older object does not
    // unhook a newer one.
    if (g_MomentStream == this)
        g_MomentStream = nullptr;
    Vexil::Handler::Destroy(mMsgReceiveMoment);
    Vexil::Handler::Destroy(mMsgPursuitBreaker);
    mHeldMoment = nullptr;
    mMomentPositonsList.clear();
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetSFXBaseObject(nullptr, eMM_MAIN, SFXOBJ_MOMENT_STRMS, 0);
}

int SFXObj_MomentStrm::GetController(int n)
{
    return SFXCTL::AskController(n, kMomentNeeds);
}

void SFXObj_MomentStrm::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DMOMENTPOS, m_p3DPos);
}

void SFXObj_MomentStrm::InitSFX()
{
    SndBase::InitSFX();
    if (m_p3DPos != nullptr)
    {
        // The controller gets the addresses of these members, so changing them is all it takes to
        // move the stream.
        m_p3DPos->AssignPositionVector(&fPosition);
        m_p3DPos->AssignDirectionVector(&fVector);
        m_p3DPos->AssignVelocityVector(&fVelocity);
    }
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetSFXBaseObject(this, eMM_MAIN, SFXOBJ_MOMENT_STRMS, 0);
    m_TimeBeforeRetrigger = 0.0f;
    CollectMarkers();
}

void SFXObj_MomentStrm::CollectMarkers()
{
    // The held pointer points into the list, so it has to go before the list is emptied.
    mHeldMoment = nullptr;
    mMomentPositonsList.clear();
    for (const MomentMapping &mapping : g_MomentMappings)
    {
        const char *name = CAnimCandidateData::GetMomentMarkerName(mapping.markerType);
        if (name == nullptr || name[0] == '\0')
            continue;
        const unsigned int hash = bStringHash(name);
        const int count = GetNumTrackPositionMarkers(0, hash);
        for (int j = 0; j < count; ++j)
        {
            const TrackPositionMarker *m = GetTrackPositionMarker(hash, j);
            if (m == nullptr)
                continue;
            // The markers come from the track data: the list holds what it can and says what it drops.
            if (mMomentPositonsList.size() >= kMaxMomentPositions)
            {
                bReleasePrintf("SFXObj_MomentStrm: marker %d of \"%s\" dropped, the list holds %u set pieces\n", j,
                               name, kMaxMomentPositions);
                continue;
            }
            // Stores the position in simulation axes, the form that CommitStreamReq and the offset
            // helpers expect.
            mMomentPositonsList.push_back({{-m->Position.y, m->Position.z, m->Position.x, 1.0f}, mapping.key});
        }
    }
}

bool SFXObj_MomentStrm::ShouldStreamPlay(uint32_t key, bool positional, float distSq)
{
    // The timer blocks only a repeat of the current moment; a different key goes on to the tests
    // below.
    if (key == m_CurMoment && m_TimeBeforeRetrigger > 0.0f && key != kTollbooth && key != kWindow)
        return false;
    // A held set piece keeps the stream against one farther from every player.
    if (m_CurMoment != 0 && bHoldStream && mHeldMoment != nullptr && positional)
        for (int p = 0; p < SndCamera::CountedPlayers(); ++p)
        {
            const float dx = OffsetX(p, *mHeldMoment);
            const float dy = OffsetY(p, *mHeldMoment);
            // With a player 10 units from the held piece (100 squared), a piece 15 units away
            // (225) is refused, while one 8 units away (64) goes on to the remaining tests. Equal
            // distances also go on.
            if (dx * dx + dy * dy < distSq)
                return false;
        }
    const GRaceStatus *race = GRaceStatus::Get();
    // Without race parameters the racing test is skipped, so moments can play outside a race.
    if (race == nullptr || (race->GetRaceParameters() != nullptr && !race->GetActivelyRacing()))
        return false;
    // Without module 0 there is no stream to play on.
    Speech::SED_NISSFX *module = Speech::NISSFX();
    if (module == nullptr)
        return false;
    // A cut-scene or another piece has the channel.
    if (module->m_SyncObject.id != Speech::STRM_SFX_MOMENT && module->m_strm != nullptr && module->m_strm->IsPlaying())
        return false;
    // With no current moment there is nothing to outrank, so priority and interruption are not
    // looked at.
    if (m_CurMoment == 0)
        return true;
    const Attrib::Gen::aud_moment_strm requested(key);
    // Only a preload needs the right to interrupt; a moment that really happens is judged by
    // priority alone.
    if (positional && !requested.CanInterupt())
        return false;
    const Attrib::Gen::aud_moment_strm current(m_CurMoment);
    // Equal priority is enough, so the newer request wins a tie, and a moment can replace itself
    // once its timer has run out.
    return requested.strmpriority() >= current.strmpriority();
}

void SFXObj_MomentStrm::CommitStreamReq(const UMath::Vector4 &pos, uint32_t key)
{
    m_CurMoment = key;
    // Cleared for every request; ReceiveMoment sets the car again after this call for the moments
    // that follow one.
    mCarsID = 0;
    fPosition = WorldOf(pos);
    fVector = bVector3(0.0f, 0.0f, 0.0f);
    fVelocity = bVector3(0.0f, 0.0f, 0.0f);
    // Senders without a place pass (0, 0, 0), which selects the player's car; FollowSource then
    // refreshes the position each update.
    UseUserPos = std::sqrt(pos.x * pos.x + pos.y * pos.y + pos.z * pos.z) < kUserPosRadius;

    const Attrib::Gen::aud_moment_strm moment(key);
    Plexo::SoundFX_SelectStruct select = {moment.stream(), moment.param()};
    Speech::SoundFX_Select(select);
    Speech::SED_NISSFX *module = Speech::NISSFX();
    if (module != nullptr)
    {
        // The old request and stream are removed before the new one is queued, so the two do not
        // compete for the module.
        module->ClearStream();
        if (module->m_strm != nullptr)
            module->m_strm->Stop();
    }
    VolSlot = moment.VolSlot();
    m_IsPositioned = moment.IsPositioned();
    // Every commit starts unheld. Approach must therefore set the hold after this call, not before
    // it.
    bHoldStream = false;
    mHeldMoment = nullptr;
    if (module != nullptr)
        module->QueStream(Speech::STRM_SFX_MOMENT, &SFXObj_MomentStrm::CBPlayMomentStream, false);
}

void SFXObj_MomentStrm::CBPlayMomentStream()
{
    // A held stream stays queued here. ReceiveMoment later clears the flag and calls this function
    // itself.
    if (bHoldStream)
        return;
    // Tests the parent collection, so every moment directly under the breaker collection raises
    // the trigger, not just the two keys sent by ReceivePursuitBreaker. The word stays up until
    // the next ProcessUpdate.
    if (g_MomentStream != nullptr &&
        Attrib::Gen::aud_moment_strm(g_MomentStream->m_CurMoment).GetParent() == kPursuitBreakerMoments)
        g_MomentStream->SetOutputValue(kOutBreakerTrigger, kQ15Full);
    if (Speech::SED_NISSFX *module = Speech::NISSFX())
    {
        module->PlayStream(kPlayMomentStream);
        module->UnPause();
    }
    // The delay counts from the start of playback, not from the request, so loading or holding
    // time does not use it up.
    m_TimeBeforeRetrigger = kRetriggerDelay;
}

void SFXObj_MomentStrm::ReceiveMoment(const MGamePlayMoment &msg)
{
    if (!IsAudioStreamingEnabled || !IsNISAudioEnabled)
        return;
    uint32_t key = msg.GetAttribKey();
    const UMath::Vector4 &position = msg.GetPosition();
    // This key names no moment itself. It is replaced by the key of a set piece less than 25 units
    // away on both horizontal axes, and the message is dropped if there is none.
    if (key == kUnpause)
    {
        const stMomentDecription *nearest = nullptr;
        for (const stMomentDecription &e : mMomentPositonsList)
            if (std::fabs(position.x - e.vPos.x) < kUnpauseDist && std::fabs(position.z - e.vPos.z) < kUnpauseDist)
                nearest = &e;
        if (nearest == nullptr)
            return;
        key = nearest->key;
    }
    // The set piece whose stream is held happens: it starts at once.
    if (bHoldStream && m_CurMoment != 0 && key == m_CurMoment)
    {
        bHoldStream = false;
        mHeldMoment = nullptr;
        CBPlayMomentStream();
        return;
    }
    if (!ShouldStreamPlay(key, false, 0.0f))
        return;
    CommitStreamReq(position, key);
    mCarsID = key == kCar2Car || key == kCollision ? msg.GethSimable() : 0;
    bHoldStream = false;
    mHeldMoment = nullptr;
}

void SFXObj_MomentStrm::UpdateParams(float dt)
{
    // Stops at zero: with 0.01 s left, a step of 0.03 s gives 0, not -0.02.
    m_TimeBeforeRetrigger = std::max(m_TimeBeforeRetrigger - dt, 0.0f);
    // The position is refreshed first so that the distance test below uses this update's value.
    // Approach comes last, when a moment that has just ended no longer blocks a preload.
    FollowSource();
    if (m_CurMoment != 0)
        UpdateCurrentMoment();
    Approach();
}

void SFXObj_MomentStrm::FollowSource()
{
    if (UseUserPos)
        fPosition = SndCamera::m_v3WorldCarPos[0];
    if (mCarsID == 0)
        return;
    // If the car is no longer found, the stream keeps its last position.
    if (const JVX_CarState *car = JVX_CarState::Find(mCarsID))
    {
        const bVector4 &p = car->GetPosition();
        fPosition = bVector3(p.x, p.y, p.z);
    }
}

void SFXObj_MomentStrm::UpdateCurrentMoment()
{
    Speech::SED_NISSFX *module = Speech::NISSFX();
    if (bHoldStream)
    {
        // The hold is worked out afresh each update and survives if any counted player passes the
        // test.
        bHoldStream = false;
        // Near on either axis keeps the hold (not both, as the approach asks): kept on purpose,
        // the 120-unit drop still ends it.
        if (mHeldMoment != nullptr)
            for (int p = 0; p < SndCamera::CountedPlayers(); ++p)
                if (OffsetX(p, *mHeldMoment) < kApproachDist || OffsetY(p, *mHeldMoment) < kApproachDist)
                    bHoldStream = true;
        if (!bHoldStream)
        {
            DropMoment();
            return;
        }
    }
    if (module == nullptr || module->m_SyncObject.id != Speech::STRM_SFX_MOMENT || module->m_strm == nullptr ||
        !module->m_strm->IsPlaying())
    {
        // The moment is over once the module is not playing a moment stream; key 0 lets the next
        // request skip the priority comparison.
        mCarsID = 0;
        m_CurMoment = 0;
    }
    // Only the moment's own stream is purged: a stream that took the channel is not.
    if (UseUserPos || m_CurMoment == 0)
        return;
    const int players = SndCamera::CountedPlayers();
    float nearest = 0.0f;
    for (int p = 0; p < players; ++p)
    {
        const float d = bDistBetween(&SndCamera::m_v3WorldCarPos[p], &fPosition);
        // The closest player decides: at 150 and 90 units the stream stays, at 150 and 130 it is
        // dropped.
        nearest = p == 0 ? d : std::min(nearest, d);
    }
    if (players > 0 && nearest > kDropDist)
        DropMoment();
}

void SFXObj_MomentStrm::Approach()
{
    for (int p = 0; p < SndCamera::CountedPlayers(); ++p)
        for (stMomentDecription &e : mMomentPositonsList)
        {
            // Keeps a preloaded piece from being committed again at every update while a car stays
            // near it.
            if (e.key == m_CurMoment)
                continue;
            const float dx = OffsetX(p, e);
            const float dy = OffsetY(p, e);
            // The area is a square, not a circle: offsets of 15 and 19 pass although the distance
            // is about 24. The loop goes on after a commit, so a closer piece later in the list
            // can still take over if its interruption and priority rules allow.
            if (dx > kApproachDist || dy > kApproachDist || !ShouldStreamPlay(e.key, true, dx * dx + dy * dy))
                continue;
            // The stream loads but waits for the set piece.
            CommitStreamReq(e.vPos, e.key);
            bHoldStream = true;
            // Points at the list element itself, so the list must not change while a piece is
            // held.
            mHeldMoment = &e;
        }
}

void SFXObj_MomentStrm::DropMoment()
{
    // Purging comes with a full reset of the moment's state; a hold flag left set would block the
    // next stream's callback.
    PurgeModuleStream(Speech::NISSFX());
    mCarsID = 0;
    m_CurMoment = 0;
    mHeldMoment = nullptr;
    bHoldStream = false;
}

void SFXObj_MomentStrm::ProcessUpdate()
{
    // Lowers the trigger that the callback raised, so that the next breaker stream makes a new
    // rising edge.
    SetOutputValue(kOutBreakerTrigger, 0);
}

void SFXObj_MomentStrm::ReceivePursuitBreaker(const MPursuitBreaker &msg)
{
    int soundID;
    if (msg.GetStartBreaker())
    {
        // While world data is streaming the moment is skipped, but the sting is still delivered.
        if (!IsWorldDataStreaming(0))
        {
            const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
            // The zero position places the stream at the player's car. Sending a message to the
            // object's own port puts the breaker through the same tests as any other moment.
            MGamePlayMoment moment(zero, zero, zero, 0u, MusicIsInteractive() ? kBreakerInteractive : kBreakerOther);
            moment.SetPort(UCrc32("MomentStrm"));
            moment.Deliver();
        }
        soundID = SFX_Common::kMiscPursuitBreakStart;
    }
    else
    {
        // Stops the stream only if a breaker moment owns it, so the end of a breaker does not cut
        // off another moment. The key is cleared later, when UpdateCurrentMoment finds the stream
        // no longer playing.
        if (m_CurMoment == kBreakerInteractive || m_CurMoment == kBreakerOther)
            if (Speech::SED_NISSFX *module = Speech::NISSFX(); module != nullptr && module->m_strm != nullptr)
                module->m_strm->Stop();
        soundID = SFX_Common::kMiscPursuitBreakEnd;
    }
    DeliverMiscSound(soundID);
}
