/*
 * Runs one animated piece of world scenery, with a controller that keeps the time in frames and an
 * entity that owns the controller, an optional model and a space node. Init copies the record,
 * creates the node and model, then sets up the controller. After that, each UpdateTimeStep
 * advances the time, evaluates the pose and copies one bone matrix into the node. The controller
 * may be null when its animation or skeleton is absent, so the entity's methods test it before
 * use.
 */
#include "anim/anim_bank.h"
#include "anim/jvgl4_skeleton.h"
#include "anim/world_anim.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "track/space_node.h"
#include "track/track_streamer.h"
#include "track/world_model.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kFramesPerSecond = 30.0f;
// Every random delay and start frame of an entity starts from this seed.
constexpr unsigned int kRandomSeed = 0x69BABE69;
} // namespace

// --- Controller ---

float CWorldAnimCtrl::GetLoopRangeScaledStart() const
{
    // Loop bounds scale by the same two factors as the step in AdvanceAnimTime: bound 10 at time
    // scale 2 and modifier 1 becomes 20.
    return static_cast<float>(m_loop_range_start) * m_timeScale * m_f_speed_modifier;
}

float CWorldAnimCtrl::GetLoopRangeScaledEnd() const
{
    return static_cast<float>(m_loop_range_end) * m_timeScale * m_f_speed_modifier;
}

float CWorldAnimCtrl::GetAnimLengthInSeconds() const
{
    // 60 frames at time scale 2 and modifier 1 last 60 / 30 / 2 = 1 second. The product of the two
    // factors must not be zero.
    return m_animLength / kFramesPerSecond / (m_timeScale * m_f_speed_modifier);
}

void CWorldAnimCtrl::JumpToEndForTrigger()
{
    PlayState = eACPS_PAUSED;
    // Facing backwards at the last frame, a ping-pong controller runs towards the start once it
    // plays again.
    PlayDirection = eACPD_REV;
    m_evalTime = m_animLength;
}

void CWorldAnimCtrl::JumpToBeginForTrigger()
{
    PlayState = eACPS_PAUSED;
    PlayDirection = eACPD_FWD;
    m_evalTime = 0.0f;
}

void CWorldAnimCtrl::SetEvalTime(float frames)
{
    PlayDirection = eACPD_FWD;
    LocalDelayElapsed = 0.0f;
    m_evalTime = frames;
    // Call this after the flags and loop range are set, since both decide where a ping-pong time
    // folds back.
    const float end = (m_flags & WAC_PLAY_FLAG_RANGE) ? GetLoopRangeScaledEnd() : m_animLength;
    if ((m_flags & WAC_PLAY_TYPE_FLAG_PINGPONG) && frames > end)
    {
        PlayDirection = eACPD_REV;
        // A time past the end is mirrored onto the way back: with end 100, frame 130 becomes frame
        // 70 in reverse.
        m_evalTime = end - (frames - end);
    }
}

// Returns true only when a linear animation that does not loop runs past its bound and is clamped
// there. Ping-pong turns, delays and a controller that is not playing return false.
bool CWorldAnimCtrl::AdvanceAnimTime(float seconds)
{
    if (PlayState != eACPS_PLAYING)
        return false;
    // Frames per second of game time: at time scale 2 and modifier 1, half a second steps 30
    // frames.
    const float k = m_timeScale * m_f_speed_modifier * kFramesPerSecond;
    const float step = seconds * k;
    const bool range = (m_flags & WAC_PLAY_FLAG_RANGE) != 0;
    const float start = range ? GetLoopRangeScaledStart() : 0.0f;
    const float end = range ? GetLoopRangeScaledEnd() : m_animLength;
    const float length = end - start;
    // Linear wins when both play types are set, and the next test makes it the default when
    // neither is.
    if ((m_flags & WAC_PLAY_TYPE_FLAG_LINEAR) && (m_flags & WAC_PLAY_TYPE_FLAG_PINGPONG))
        m_flags &= ~WAC_PLAY_TYPE_FLAG_PINGPONG;
    if (!(m_flags & (WAC_PLAY_TYPE_FLAG_LINEAR | WAC_PLAY_TYPE_FLAG_PINGPONG)))
        m_flags |= WAC_PLAY_TYPE_FLAG_LINEAR;
    // The delays keep the cut-scene controller's bookkeeping (waited time over the time scale).
    if ((m_flags & WAC_START_FLAG_DELAY_MASTER) && m_evalTime < end &&
        AdvanceDelay(MasterDelayElapsed, m_masterDelayTime, step, k))
        return false;
    if ((m_flags & WAC_START_FLAG_DELAY_LOCAL) && m_evalTime < end &&
        AdvanceDelay(LocalDelayElapsed, m_localDelayTime, step, k))
        return false;
    // A trigger overrides looping, so a triggered linear animation stops at its bound.
    const bool triggered = (m_flags & WAC_PLAY_FLAG_TRIGGERED) != 0;
    const bool loop = (m_flags & WAC_PLAY_FLAG_LOOP) && !triggered;
    bool ended = false;
    float t;
    if (m_flags & WAC_PLAY_TYPE_FLAG_LINEAR)
    {
        if (m_flags & WAC_PLAY_FLAG_REVERSE)
        {
            t = m_evalTime - step;
            if (t < start)
            {
                if (loop)
                {
                    // Adding the length keeps the overshoot: with range 0 to 100, -5 becomes 95.
                    // Only one length is added, so a step should not exceed the range.
                    t += length;
                    LocalDelayElapsed = 0.0f;
                }
                else
                {
                    t = start;
                    ended = true;
                }
            }
        }
        else
        {
            t = m_evalTime + step;
            if (t > end)
            {
                if (loop)
                {
                    t -= length;
                    // Clearing the waited time makes the local delay apply again before the next
                    // round.
                    LocalDelayElapsed = 0.0f;
                }
                else
                {
                    t = end;
                    ended = true;
                }
            }
        }
    }
    else if (PlayDirection != eACPD_REV)
    {
        t = m_evalTime + step;
        if (t > end)
        {
            // The overshoot is reflected: with end 100, 103 becomes 97.
            t = end - (t - end);
            PlayDirection = eACPD_REV;
            // Pausing at each turn makes one trigger play one way only; the reversed direction is
            // ready for the next.
            if (triggered)
                PlayState = eACPS_PAUSED;
        }
    }
    else
    {
        t = m_evalTime - step;
        if (t < start)
        {
            PlayDirection = eACPD_FWD;
            LocalDelayElapsed = 0.0f;
            // Unlike the turn at the end, this one drops the overshoot and restarts exactly at the
            // start.
            t = start;
            if (triggered)
                PlayState = eACPS_PAUSED;
        }
    }
    m_evalTime = t;
    return ended;
}

bool CWorldAnimCtrl::UpdateAnimPose()
{
    EvaluatePose(false);
    return false;
}

// --- Entity ---

unsigned int CWorldAnimEntity::GetAnimChannelHash(unsigned int baseHash, const char *channel)
{
    return bStringHash(channel, static_cast<int>(baseHash));
}

bool CWorldAnimEntity::Init(void *record, SpaceNode *parent)
{
    // Frees what an earlier Init made, so an entity can be initialised again.
    Purge();
    mEntityInfo = *static_cast<const WorldAnimEntityInfo *>(record);
    const WorldAnimEntityInfo &info = mEntityInfo;
    mTypeID = info.mTypeID;
    mThisInstanceNameHash = info.mThisInstanceNameHash;
    mParentInstanceNameHash = info.mParentInstanceNameHash;
    // The node must exist before the model, which is built on it.
    mSpaceNode = CreateAnimEntityNode(info.mThisInstanceNameHash, info.mLocalMatrix, parent);
    if (info.mModelHash != 0 && info.mAnimTreeHash != info.mThisInstanceNameHash)
    {
        const unsigned int lods[4] = {info.mModelHash, info.mLODB, 0, info.mLODZ};
        mWorldModel = new WorldModel(mSpaceNode, lods, false);
    }
    InitController(info.instance_data);
    // Success does not imply a controller: InitController may have dropped it, leaving the entity
    // without animation.
    return true;
}

void CWorldAnimEntity::InitController(const WorldAnimInstance *instance)
{
    mAnimCtrl = new ("CWorldAnimCtrl") CWorldAnimCtrl;
    if (mAnimCtrl == nullptr)
        return;
    const WorldAnimEntityInfo &info = mEntityInfo;
    const uint32_t playFlags = instance != nullptr ? instance->play_flags : 0;
    CWorldAnimCtrl &c = *mAnimCtrl;
    c.m_NameHash = info.mThisInstanceNameHash;
    // Speed 0 becomes 1 because the time scale is a divisor in GetAnimLengthInSeconds.
    c.m_timeScale = instance != nullptr && instance->speed != 0.0f ? instance->speed : 1.0f;
    c.m_masterDelayTime = instance != nullptr ? instance->master_delay : 0.0f;
    c.m_localDelayTime = instance != nullptr ? instance->loop_delay : 0.0f;
    c.m_flags |= CWorldAnimCtrl::WAC_START_FLAG_DELAY_MASTER | CWorldAnimCtrl::WAC_START_FLAG_DELAY_LOCAL;
    CAnimSkeleton *root = GetSkeletonFromList(skel_ROOT_hash);
    const bool haveRoot = root != nullptr && c.m_animPart.Init(root);
    c.m_flags |=
        playFlags != 0 ? playFlags : CWorldAnimCtrl::WAC_PLAY_TYPE_FLAG_LINEAR | CWorldAnimCtrl::WAC_PLAY_FLAG_LOOP;
    const struct
    {
        uint8_t flag;
        const char *channel;
        int slot;
    } channels[] = {{WorldAnimEntityInfo::eACF_HAS_TRANS, "_t", 0},
                    {WorldAnimEntityInfo::eACF_HAS_ROT, "_q", 1},
                    {WorldAnimEntityInfo::eACF_HAS_SCALE, "_s", 2}};
    for (const auto &ch : channels)
        if (info.mAnimContentFlags & ch.flag)
            c.CreateFnAnimFromNamehash(GetAnimChannelHash(info.mAnimNameHash, ch.channel), ch.slot);
    // Without a root bone or an allocated animation there is nothing to play, so the controller is
    // dropped.
    if (!c.m_isAllocated || !haveRoot)
    {
        delete mAnimCtrl;
        mAnimCtrl = nullptr;
        return;
    }
    // Non-zero playFlags imply a non-null instance, so it is read here without a test.
    if (playFlags & CWorldAnimCtrl::WAC_PLAY_FLAG_RANGE)
        c.SetLoopRange(instance->begin_range, instance->end_range);
    if (playFlags & CWorldAnimCtrl::WAC_START_FLAG_RANDOM_DELAY)
    {
        unsigned int seed = kRandomSeed;
        // Replaces the instance's loop delay, and needs the time scale set above.
        c.m_localDelayTime = bRandom(c.GetAnimLengthInSeconds() * 0.5f, &seed);
        c.m_flags |= CWorldAnimCtrl::WAC_START_FLAG_DELAY_LOCAL;
    }
    if (playFlags & CWorldAnimCtrl::WAC_START_FLAG_RANDOM_START_FRAME)
    {
        unsigned int seed = kRandomSeed;
        c.SetEvalTime(bRandom(c.m_animLength, &seed));
    }
    if (instance != nullptr && (instance->start_trigger_hash != 0 || instance->stop_trigger_hash != 0))
    {
        // Linear must be cleared, since AdvanceAnimTime would otherwise discard ping-pong.
        c.m_flags &= ~CWorldAnimCtrl::WAC_PLAY_TYPE_FLAG_LINEAR;
        c.m_flags |= CWorldAnimCtrl::WAC_PLAY_TYPE_FLAG_PINGPONG | CWorldAnimCtrl::WAC_PLAY_FLAG_TRIGGERED;
    }
}

void CWorldAnimEntity::Purge()
{
    delete mAnimCtrl;
    mAnimCtrl = nullptr;
    // The model goes before the node it was built on.
    delete mWorldModel;
    mWorldModel = nullptr;
    DeleteSpaceNode(mSpaceNode);
    mSpaceNode = nullptr;
}

void CWorldAnimEntity::UpdateTimeStep(float seconds)
{
    const WorldAnimInstance *instance = mAnimTree != nullptr ? mAnimTree->mInstanceData : nullptr;
    // While its section is not visible the entity is hidden and its time stands still.
    if (instance != nullptr && !TheTrackStreamer.IsSectionVisible(static_cast<int>(instance->section_number)))
    {
        if (mWorldModel != nullptr)
            mWorldModel->SetEnabledFlag(false);
        return;
    }
    // A stopped entity is not shown again here, so it stays hidden when its section returns.
    if (mWorldModel != nullptr && mAnimCtrl != nullptr && !mAnimCtrl->IsStopped())
        mWorldModel->SetEnabledFlag(true);
    if (mAnimCtrl == nullptr)
        return;
    mAnimCtrl->AdvanceAnimTime(seconds);
    if (instance != nullptr)
        mAnimCtrl->UpdateAnimPose();
    // Matrix 1 is the one copied below, so at least two are needed.
    if (mSpaceNode == nullptr || mAnimCtrl->m_animPart.m_numGlobalMatrices < 2)
        return;
    mSpaceNode->SetBlendingMatrices(nullptr);
    memcpy(&mSpaceNode->LocalMatrix, mAnimCtrl->m_animPart.m_pGlobalMatrices[1].m, sizeof(mSpaceNode->LocalMatrix));
    mSpaceNode->SetDirty();
}

void CWorldAnimEntity::SetTime(float seconds)
{
    // Rewinds, then takes the whole time as one step, so delays and play state still apply: a
    // paused controller stays at frame 0.
    if (mAnimCtrl != nullptr)
        mAnimCtrl->SetEvalTime(0.0f);
    UpdateTimeStep(seconds);
}

void CWorldAnimEntity::Play()
{
    if (mAnimCtrl != nullptr)
        mAnimCtrl->Play();
}

void CWorldAnimEntity::Pause()
{
    if (mAnimCtrl != nullptr)
        mAnimCtrl->Pause();
}

void CWorldAnimEntity::Stop()
{
    if (mAnimCtrl != nullptr)
        mAnimCtrl->Stop();
}
