/*
 * Turns the events around a road block into radio lines. Messages and hits set bits and time
 * stamps in between; each update first brings mFlags in line with the sound AI's current block and
 * settings, then speaks from those flags. REQ_SERVICE marks news that still needs a line,
 * OUTCOMETIMERSET an outcome that is waiting for its delay, and RESET_PENDING a finished block
 * that blocks tracking until a different one appears. Setup, Approach and Effect cover the block's
 * arrival, its sighting and its outcome.
 */
#include "speech/roadblock_flow.h"

#include "base/bmath.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/ivehicle.h"
#include "police/ai_road_block.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/isimable.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "vehicle/irenderable.h"

#include <cmath>

namespace Speech
{
namespace
{
// Held by mLoDist2RB after Terminal until SyncRoadblock measures a block.
constexpr float kNoRoadblockDistance = 32767.0f;
// SETUP through POSITIONED: what the flow knows of one road block.
constexpr uint32_t kPerBlockBits = 0x1FF;

bool SaidBefore(SPCHType_1_EventID id)
{
    return Manager::mGlobalHistory.GetCount(id) > 0;
}

// A cop of the block sees the suspect, or the block is on screen.
bool BlockInSight(const IRoadBlock &rb)
{
    // One vehicle is enough, and a block with no vehicles is never in sight. A time of 0 since the
    // target was seen means that this cop sees it now.
    for (IVehicle *vehicle : rb.GetVehicles())
    {
        if (vehicle == nullptr)
            continue;
        IPursuitAI *pursuitAI = nullptr;
        if (vehicle->QueryInterface(&pursuitAI) && pursuitAI->GetTimeSinceTargetSeen() <= 0.0f)
            return true;
        IRenderable *renderable = nullptr;
        if (vehicle->QueryInterface(&renderable) && renderable->IsRenderable() && renderable->InView())
            return true;
    }
    return false;
}

const ISimable *LocalPlayerCar()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}
} // namespace

RoadblockFlow::RoadblockFlow()
{
    mState = kWaiting;
    // The handlers are bound to this object, so the destructor destroys all three before it goes.
    mMsgReqHeliJoin = Vexil::Handler(this, &RoadblockFlow::MessageReqHeliJoinRB)._AddToPort(UCrc32("ReqHeliJoin"));
    mMsgDodged = Vexil::Handler(this, &RoadblockFlow::MessageRoadBlockDodged)._AddToPort(UCrc32("Dodged"));
    mMsgPosition = Vexil::Handler(this, &RoadblockFlow::MessagePositionUpdate)._AddToPort(UCrc32("Position"));
}

RoadblockFlow::~RoadblockFlow()
{
    Vexil::Handler::Destroy(mMsgReqHeliJoin);
    Vexil::Handler::Destroy(mMsgDodged);
    Vexil::Handler::Destroy(mMsgPosition);
}

void RoadblockFlow::Update()
{
    // Synced first, so that a block noticed in this update can get its line in the same update.
    SyncRoadblock();
    Service();
}

void RoadblockFlow::Reset()
{
    Terminal();
    ChangeStateTo(-1);
    mBusy = 0;
}

void RoadblockFlow::Terminal()
{
    mPertinentRB = nullptr;
    mLoDist2RB = kNoRoadblockDistance;
    mBusy = 0;
    // Also forgets that road blocks were announced. Request then announces them again, as a
    // reminder if the history still holds the first call. mNumBlocks and the time stamps stay.
    mFlags = 0;
    mSpikeOffset = 0;
}

void RoadblockFlow::NailedSomethingInRB(unsigned bits)
{
    // The first outcome starts the clock and later hits just add bits: hits at 10 s and 12 s leave
    // mT_engaged at 10.
    if ((mFlags & (OUTCOMETIMERSET | ENGAGED | AVERTED)) == 0)
    {
        mFlags |= OUTCOMETIMERSET;
        mT_engaged = WorldTimer;
    }
    mFlags |= ENGAGED | bits;
}

// Only the first of hit and dodge starts its timer; the other keeps its last time, so the outcome
// waits for the first one's timer: kept on purpose.
void RoadblockFlow::MessageRoadBlockDodged(const MReqRoadBlock &)
{
    if ((mFlags & (OUTCOMETIMERSET | ENGAGED | AVERTED)) == 0)
    {
        mFlags |= OUTCOMETIMERSET;
        mT_averted = WorldTimer;
    }
    mFlags |= AVERTED;
}

void RoadblockFlow::MessagePositionUpdate(const MReqRoadBlock &message)
{
    mFlags |= POSITIONED | REQ_SERVICE;
    // Kept for Setup, which passes it on when it speaks the position.
    mSpikeOffset = message.GetData();
}

void RoadblockFlow::MessageReqHeliJoinRB(const MReqRoadBlock &)
{
    // Noted even when no helicopter can answer; the line itself needs one and an active pursuit.
    mFlags |= HELIJOINED;
    const SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->GetHeli() != nullptr && ai->GetPursuitState() == SoundAI::kActive)
        ai->GetHeli()->JoinRB();
}

void RoadblockFlow::SyncRoadblock()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    IRoadBlock *rb = ai->GetRoadblock();

    // The old block must be gone and the tuned time over. A null rb counts as different, so the
    // flow also resets when no new block follows.
    if ((mFlags & RESET_PENDING) != 0 && rb != mPertinentRB &&
        SecondsSince(mT_reset) >= ai->GetTune().RBPostOutcomeResetTime())
    {
        mFlags &= ~static_cast<uint32_t>(RESET_PENDING);
        mPertinentRB = rb;
        // Read before the per-block bits are cleared; afterwards SETUP would be gone and the
        // request never raised.
        if ((mFlags & SETUP) != 0)
            mFlags |= REQ_SERVICE;
        mFlags &= ~kPerBlockBits;
        ++mNumBlocks;
    }

    const ISimable *player = LocalPlayerCar();
    // While a reset is pending the block is not tracked, so the finished one cannot be set up a
    // second time.
    if (rb != nullptr && player != nullptr && (mFlags & RESET_PENDING) == 0)
    {
        mLoDist2RB = std::sqrt(VU0_v3distancesquare(player->GetPosition(), rb->GetRoadBlockCentre()));
        if ((mFlags & SETUP) == 0)
        {
            mFlags |= SETUP | REQ_SERVICE;
            mT_setup = WorldTimer;
            // The block the outcome belongs to, so that a reset waits for another one.
            mPertinentRB = rb;
        }
        if (BlockInSight(*rb))
        {
            // Acts on the change alone: the message goes out when sight is gained, not on each
            // update, and again if sight was lost in between.
            if ((mFlags & LOS) == 0)
            {
                mFlags |= LOS | REQ_SERVICE;
                MMiscSound sighted(1);
                sighted.SetPort(UCrc32("RBLOS"));
                sighted.Deliver();
            }
        }
        else
            mFlags &= ~static_cast<uint32_t>(LOS);
    }

    // The masked bits are made a bool before the comparison; a raw 4 would differ from true, which
    // compares as 1, even with the flag set.
    const bool rbDiffers = ((mFlags & RB_ENABLED) != 0) != ai->RoadblocksEnabled();
    const bool heliDiffers = ((mFlags & HELIRB_ENABLED) != 0) != ai->HeliRoadblocksEnabled();
    const bool spikesDiffer = ((mFlags & SPIKES_ENABLED) != 0) != ai->SpikesEnabled();
    if (rbDiffers || heliDiffers || spikesDiffer)
        Request();
}

void RoadblockFlow::Request()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    JVXCop *leader = ai->GetLeader();
    JVXDispatch *dispatch = ai->GetDispatch();

    // No operation sets REQUESTED or the CALLED_4_* bits, so their tests always pass and a
    // helicopter road block is never asked for: kept on purpose.
    if (!ai->RoadblocksEnabled())
    {
        // Without road blocks the leader asks once and is turned down. The history, the queue and
        // the playing line are all checked, since this runs on every update and the call may be at
        // any of those stages.
        if ((mFlags & (RB_ENABLED | REQUESTED)) == 0 && !SaidBefore(kSPCH1_EventID_CallForRB) &&
            !Manager::IsQueued(kSPCH1_EventID_CallForRB, MAX_SPCHEVT_TYPES) &&
            !Manager::IsCopSpeechPlaying(kSPCH1_EventID_CallForRB) && leader != nullptr)
        {
            leader->CallForRB();
            if (dispatch != nullptr)
                dispatch->RBReply(leader, 0, 0);
            leader->NegRBReply();
        }
        return;
    }

    const bool wantBlocks = (mFlags & RB_ENABLED) == 0;
    // Spikes are asked for separately only after the blocks. If they were enabled at the first
    // request both bits are set together and no second exchange follows; if they come later,
    // RB_ENABLED is set and SPIKES_ENABLED is not, so the leader speaks again.
    const bool wantSpikes =
        ai->SpikesEnabled() && (mFlags & RB_ENABLED) != 0 && (mFlags & (SPIKES_ENABLED | CALLED_4_SPIKES)) == 0;
    // Without a leader no bit is set, and the request is tried again on a later update.
    if ((wantBlocks || wantSpikes) && leader != nullptr)
    {
        if (!SaidBefore(kSPCH1_EventID_CallForRB))
            leader->CallForRB();
        else
            leader->RBReminder();
        if (dispatch != nullptr)
            dispatch->RBReply(leader, 1, 0);
        mFlags |= RB_ENABLED;
        if (ai->SpikesEnabled())
            mFlags |= SPIKES_ENABLED;
    }
}

void RoadblockFlow::Service()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // The flags are kept, so news that arrives meanwhile waits until the focus is back on the
    // strategy or the lost flow.
    if (ai->GetFocus() != SoundAI::kStrategyFlow && ai->GetFocus() != SoundAI::kLost)
    {
        ChangeStateTo(kTerminal);
        return;
    }
    if ((mFlags & REQUESTED) == 0 &&
        (SaidBefore(kSPCH1_EventID_InitStrategy) || SaidBefore(kSPCH1_EventID_SelfStrategy)))
        Request();
    // News about the approach is stale once the block was hit or dodged. Sight of the block
    // outranks its setup.
    if ((mFlags & REQ_SERVICE) != 0 && (mFlags & (ENGAGED | AVERTED)) == 0)
    {
        if ((mFlags & LOS) != 0)
            Approach();
        else if ((mFlags & SETUP) != 0)
            Setup();
    }
    if ((mFlags & OUTCOMETIMERSET) != 0)
        Effect();
}

void RoadblockFlow::Setup()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    const IRoadBlock *rb = ai->GetRoadblock();
    if ((mFlags & POSITIONED) != 0)
    {
        // With two or more spike strips a cop at the block is preferred, then another cop, then
        // the general warning; with one or none the stored offset is spoken.
        if (rb == nullptr || rb->GetNumSpikeStrips() <= 1)
            MiscSpeech::RBPosition(mSpikeOffset);
        else if (JVXCop *cop = ai->GetCopInRB())
            cop->RBApproach();
        else if (JVXCop *other = ai->GetRandomCop(2))
            other->RBApproach();
        else
            MiscSpeech::RBWarning();
    }
    else if (bRandom(1.0f) > 0.5f && !Manager::IsCopSpeechPlaying(kSPCH1_EventID_DispRBReply) &&
             !Manager::IsCopSpeechPlaying(kSPCH1_EventID_DispRBUpdate))
    {
        JVXCop *cop = ai->GetRandomActiveCop(1, false);
        // Returns with REQ_SERVICE still set, so the next update tries again.
        if (cop == nullptr)
            return;
        if (JVXDispatch *dispatch = ai->GetDispatch())
            dispatch->RBUpdate(cop, 1);
        cop->PursuitApproaching();
    }
    else
        MiscSpeech::RBWarning();
    mFlags &= ~static_cast<uint32_t>(REQ_SERVICE);
}

void RoadblockFlow::Approach()
{
    SoundAI *ai = SoundAI::Get();
    JVXCop *cop = ai != nullptr ? ai->GetRandomCop(2) : nullptr;
    // The request stays open until a cop can be found to speak.
    if (cop == nullptr)
        return;
    cop->RBApproach();
    mFlags &= ~static_cast<uint32_t>(REQ_SERVICE);
}

void RoadblockFlow::Effect()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    const float te = SecondsSince(mT_engaged);
    const float ta = SecondsSince(mT_averted);
    const float t = ai->GetTune().RBOutcomeTimer();
    const bool engaged = (mFlags & ENGAGED) != 0;
    const bool averted = (mFlags & AVERTED) != 0;

    // Both times are tested although only the first outcome stamped its own. With a delay of 3 s,
    // a hit at 10 s and a dodge at 11 s, mT_averted is still an older time, so te decides and the
    // timer ends at 13 s.
    if ((engaged && averted && ta >= t && te >= t) || (averted && !engaged && ta >= t))
        mFlags &= ~static_cast<uint32_t>(OUTCOMETIMERSET);
    else if (engaged && !averted && te >= t && (mFlags & LOS) != 0)
    {
        // The timer stays set, so the arrest line is asked for on every update: kept on purpose.
        if (JVXCop *cop = ai->GetRandomActiveCop(0, true))
            cop->Arrest();
    }

    const IRoadBlock *rb = ai->GetRoadblock();
    // Service calls Effect only while the timer bit is set, so this part runs just in the update
    // that cleared it and the outcome is spoken once.
    if ((mFlags & OUTCOMETIMERSET) == 0 && rb != nullptr)
    {
        JVXCop *other = ai->GetRandomCop(2);
        JVXCop *any = ai->GetRandomCop(0);
        const bool spikes = (mFlags & NAILED_SPIKES) != 0;
        JVXDispatch *dispatch = ai->GetDispatch();
        // Damage to the block's cops or a hit counts as engaged, even if the player dodged it as
        // well.
        if (rb->GetNumCopsDamaged() > 0 || rb->GetNumCopsDestroyed() > 0 || engaged)
        {
            if (other != nullptr && bRandom(1.0f) > 0.5f)
                other->RBEngage(spikes);
            else
                MiscSpeech::RBEngaged(spikes);
        }
        else
        {
            bool dispatcherSpoke = false;
            if (rb->GetNumSpikeStrips() > 0)
                MiscSpeech::RBAverted();
            else if (bRandom(1.0f) > 0.5f)
            {
                if (dispatch != nullptr)
                    dispatch->SubRBReply();
                dispatcherSpoke = true;
            }
            else if (other != nullptr && bRandom(1.0f) > 0.5f)
                other->RBAverted();
            else
                MiscSpeech::RBAverted();
            // Keeps the dispatcher from giving the same reply twice; after a cop's or the general
            // line, a primary cop or else the dispatcher follows up.
            if (!dispatcherSpoke)
            {
                if (any != nullptr && any->IsPrimary())
                    any->CallForSubRB();
                else if (dispatch != nullptr)
                    dispatch->SubRBReply();
            }
        }
        mFlags &= ~static_cast<uint32_t>(REQ_SERVICE);
    }

    // With an outcome known and no line waiting the block is finished; the time stamped here
    // starts the wait in SyncRoadblock.
    if ((mFlags & (ENGAGED | AVERTED)) != 0 && (mFlags & REQ_SERVICE) == 0)
    {
        mFlags |= RESET_PENDING;
        mT_reset = WorldTimer;
    }
}
} // namespace Speech
