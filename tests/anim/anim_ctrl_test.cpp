/*
 * Steps a controller's clock by hand and then has it build poses and bone matrices. The clock
 * counts frames, 30 to the second times the time scale, while its delays are in seconds; one
 * advance applies the delay, the step and then the stop, wrap or reversal at an end. The pose
 * update runs the animation slots into one shared pose and is tied to the global frame counter.
 * Tests that change globals or lend the controller local objects must undo that before they end.
 */
#include "anim/anim_ctrl.h"

#include "anim/anim_bank.h"
#include "anim/anim_startup.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_skeleton.h"
#include "anim/jvgl4_fn_anim.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "render/display_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A clock of `length` frames at `at` with the given play flags.
void SetClock(CAnimCtrl &c, float length, float at, unsigned int flags)
{
    // Replaces all flags but leaves the time scale, the play direction and the elapsed delays
    // alone, so a test that reuses a controller has to reset those itself.
    c.m_animLength = length;
    c.m_evalTime = at;
    c.m_flags = flags;
}

TEST(AnimCtrlClock, TimeScaleConvertsSecondsToFrames)
{
    CAnimCtrl c;
    SetClock(c, 10.0f, 0.0f, 0);
    c.m_timeScale = 0.5f;
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f / 30.0f));
    // 1/30 s is one frame, halved by the time scale.
    EXPECT_FLOAT_EQ(c.m_evalTime, 0.5f);
    // Neither play type set: linear is taken and written back.
    EXPECT_EQ(c.m_flags, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR);
}

TEST(AnimCtrlClock, LinearStopsAtItsEndOrWrapsWhenLooping)
{
    CAnimCtrl c;
    SetClock(c, 10.0f, 9.5f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR);
    // The step leads to 10.5, past the end at 10: the clock is held at 10 and reports that it has
    // finished. When looping it carries the extra 0.5 over to the start and reports false.
    EXPECT_TRUE(c.AdvanceAnimTime(1.0f / 30.0f));
    EXPECT_FLOAT_EQ(c.m_evalTime, 10.0f);
    SetClock(c, 10.0f, 9.5f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_FLAG_LOOP);
    c.LocalDelayElapsed = 3.0f;
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f / 30.0f));
    EXPECT_NEAR(c.m_evalTime, 0.5f, 1e-5f);
    // A wrap clears the elapsed local delay, so that the delay is served again on the next round.
    EXPECT_EQ(c.LocalDelayElapsed, 0.0f);
    // At its end exactly a clock has not passed it: it neither stops nor wraps.
    SetClock(c, 10.0f, 10.0f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR);
    EXPECT_FALSE(c.AdvanceAnimTime(0.0f));
    SetClock(c, 10.0f, 10.0f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_FLAG_LOOP);
    c.AdvanceAnimTime(0.0f);
    EXPECT_EQ(c.m_evalTime, 10.0f);
    // Both play types set: ping-pong is dropped.
    SetClock(c, 10.0f, 1.0f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_TYPE_FLAG_PINGPONG);
    c.AdvanceAnimTime(0.0f);
    EXPECT_EQ(c.m_flags, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR);
}

TEST(AnimCtrlClock, PingPongReversesAtBothEnds)
{
    CAnimCtrl c;
    SetClock(c, 10.0f, 9.5f, CAnimCtrl::AC_PLAY_TYPE_FLAG_PINGPONG);
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f / 30.0f));
    // The 0.5 frames past the end are reflected: 10.5 becomes 9.5, now running backwards.
    EXPECT_NEAR(c.m_evalTime, 9.5f, 1e-5f);
    EXPECT_EQ(c.PlayDirection, CAnimCtrl::eACPD_REV);
    // Still in reverse from the step above, 0.5 - 1 falls below zero. At this end the clock is set
    // to 0 and the overshoot is not reflected.
    c.m_evalTime = 0.5f;
    c.LocalDelayElapsed = 2.0f;
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f / 30.0f));
    EXPECT_EQ(c.m_evalTime, 0.0f);
    EXPECT_EQ(c.PlayDirection, CAnimCtrl::eACPD_FWD);
    EXPECT_EQ(c.LocalDelayElapsed, 0.0f);
}

TEST(AnimCtrlClock, RangeUsesTheScaleOfWhenItWasSet)
{
    CAnimCtrl c;
    c.m_timeScale = 2.0f;
    c.SetLoopRange(2, 4);
    EXPECT_FLOAT_EQ(c.m_f_loop_start, 4.0f);
    EXPECT_FLOAT_EQ(c.m_f_loop_end, 8.0f);
    c.m_timeScale = 1.0f;
    // The flags present after SetLoopRange are passed back in, since SetClock would otherwise wipe
    // them. The step from 7.5 to 8.5 passes the range's end at 8 by 0.5 and lands at 4 + 0.5,
    // although the scale is now 1.
    SetClock(c, 100.0f, 7.5f, c.m_flags | CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_FLAG_LOOP);
    c.AdvanceAnimTime(1.0f / 30.0f);
    EXPECT_NEAR(c.m_evalTime, 4.5f, 1e-5f);
}

TEST(AnimCtrlClock, MasterDelayHoldsTheClockThenAddsTheOvershoot)
{
    CAnimCtrl c;
    SetClock(c, 100.0f, 0.0f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_START_FLAG_DELAY_MASTER);
    c.m_masterDelayTime = 1.0f;
    c.AdvanceAnimTime(0.4f);
    EXPECT_EQ(c.m_evalTime, 0.0f);
    c.AdvanceAnimTime(0.4f);
    EXPECT_EQ(c.m_evalTime, 0.0f);
    c.AdvanceAnimTime(0.4f);
    // 1.2 s have passed against a delay of 1 s, and the 0.2 s left over make 6 frames. The next
    // 0.4 s count in full and add 12.
    EXPECT_NEAR(c.m_evalTime, 6.0f, 1e-4f);
    c.AdvanceAnimTime(0.4f);
    EXPECT_NEAR(c.m_evalTime, 18.0f, 1e-4f);
    // A step past two whole delays adds only what lies past the last: 7.5 frames over 3 give 1.5.
    SetClock(c, 100.0f, 0.0f, CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_START_FLAG_DELAY_MASTER);
    // The first delay has already been served on this controller, so its elapsed time must be
    // cleared for the second to hold the clock.
    c.MasterDelayElapsed = 0.0f;
    c.m_masterDelayTime = 0.1f;
    c.AdvanceAnimTime(0.25f);
    EXPECT_NEAR(c.m_evalTime, 1.5f, 1e-4f);
}

TEST(AnimCtrlClock, LocalDelayRunsAgainAfterAWrap)
{
    CAnimCtrl c;
    SetClock(c, 10.0f, 9.5f,
             CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_FLAG_LOOP | CAnimCtrl::AC_START_FLAG_DELAY_LOCAL);
    c.m_localDelayTime = 0.1f;
    // The delay starts out as served, so the first step moves and wraps from 10.5 to 0.5. The wrap
    // clears it, and the next 1/30 s is less than 0.1 s, so the clock stands still.
    c.LocalDelayElapsed = 0.1f;
    c.AdvanceAnimTime(1.0f / 30.0f);
    EXPECT_NEAR(c.m_evalTime, 0.5f, 1e-5f);
    c.AdvanceAnimTime(1.0f / 30.0f);
    EXPECT_NEAR(c.m_evalTime, 0.5f, 1e-5f);
}

// Counts its evaluations; writes one word so the order of slots shows.
class CountingAnim : public JVGL4Anim::FnAnim
{
  public:
    explicit CountingAnim(float value) : FnAnim(JVGL4Anim::AnimTypeId::ANIM_RAWPOSE), mValue(value) {}
    bool EvalSQT(float, float *pose, const JVGL4Anim::BoneMask *) override
    {
        ++mCalls;
        // Every slot overwrites the same word, so the value left behind names the slot that ran
        // last.
        pose[0] = mValue;
        return true;
    }
    float mValue;
    int mCalls = 0;
};

TEST(AnimCtrlPose, EvaluatesOncePerRenderFrameInSlotOrderOneTwoZero)
{
    CAnimCtrl c;
    float pose[12] = {};
    c.m_animPart.m_pSQTs = pose;
    CountingAnim trans(1.0f), rots(2.0f), scales(3.0f);
    c.m_pFnAnim[0] = &trans;
    c.m_pFnAnim[1] = &rots;
    c.m_pFnAnim[2] = &scales;
    const int saved = eFrameCounter;
    eFrameCounter = 77;
    // False means the pose was evaluated now, true that this frame already had it. Passing true
    // forces another evaluation within the same frame, as the third call shows.
    EXPECT_FALSE(c.UpdateAnimPose(false));
    EXPECT_TRUE(c.UpdateAnimPose(false));
    EXPECT_EQ(trans.mCalls, 1);
    EXPECT_EQ(pose[0], 1.0f); // translations last
    EXPECT_FALSE(c.UpdateAnimPose(true));
    EXPECT_EQ(rots.mCalls, 2);
    // With translations switched off slot 0 is skipped, so the scales in slot 2 write last and the
    // count for slot 0 stays at 2. The counter has to move on, or the update would do nothing.
    Anim_Apply_Trans = 0;
    ++eFrameCounter;
    c.UpdateAnimPose(false);
    Anim_Apply_Trans = 1;
    EXPECT_EQ(pose[0], 3.0f);
    EXPECT_EQ(trans.mCalls, 2);
    eFrameCounter = saved;
    // The controller was declared before the pose and the animations and so is destroyed after
    // them; it must not be left holding pointers to them.
    for (JVGL4Anim::FnAnim *&fn : c.m_pFnAnim)
        fn = nullptr;
    c.m_animPart.m_pSQTs = nullptr;
}

TEST(AnimCtrl, UnknownNameLeavesTheSlotEmpty)
{
    CAnimCtrl c;
    EXPECT_FALSE(c.CreateFnAnimFromNamehash(bStringHash("no such animation"), 0));
    EXPECT_EQ(c.m_pFnAnim[0], nullptr);
    EXPECT_EQ(c.m_isAllocated, 0);
}

TEST(AnimCtrl, ControllersComeFromTheirPool)
{
    InitAnimCtrls();
    ASSERT_NE(AnimCtrlSlotPool, nullptr);
    EXPECT_EQ(AnimCtrlSlotPool->CountTotalSlots(), 64);
    // The pool is global and may already have slots in use, so the counts are compared with this
    // one.
    const int before = AnimCtrlSlotPool->CountAllocatedSlots();
    CAnimCtrl *c = new ("test") CAnimCtrl;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(AnimCtrlSlotPool->CountAllocatedSlots(), before + 1);
    EXPECT_EQ(c->m_timeScale, 1.0f);
    delete c;
    EXPECT_EQ(AnimCtrlSlotPool->CountAllocatedSlots(), before);
}
} // namespace

namespace
{
// Writes the float's most significant byte first, the byte order of a skeleton record: -5.0f has
// the bits 0xC0A00000 and is stored as C0 A0 00 00.
void PutBEFloat(const JVGL4Anim::Skeleton *skeleton, size_t offset, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    unsigned char *p = reinterpret_cast<unsigned char *>(const_cast<JVGL4Anim::Skeleton *>(skeleton)) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
}

TEST(AnimCtrlPose, PartTakesTheRestPoseAndSkinningAppliesTheInverseBase)
{
    // Bone 0 is the root, 5 along x; bone 1 is its child, 2 along y from it. Neither is scaled or
    // rotated, so the expected matrices are plain sums of translations.
    animtest::SkeletonRecord record({{{1, 1, 1}, -1, {0, 0, 0, 1}, {5, 0, 0}, 0},
                                     {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 2, 0}, 1}});
    // Bone 0's inverse base matrix moves back by its rest translation.
    PutBEFloat(record.Get(), 16 + 48 + 12 * 4, -5.0f);
    CAnimSkeleton skeleton;
    skeleton.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(record.Get());
    CAnimCtrl c;
    ASSERT_TRUE(c.m_animPart.Init(&skeleton));
    // Twelve floats for each of the two bones.
    EXPECT_EQ(c.m_animPart.m_SQTsize, 24);
    EXPECT_EQ(c.m_animPart.m_numGlobalMatrices, 2);
    EXPECT_EQ(c.m_animPart.m_pSQTs[JVGL4Anim::POSE_T], 5.0f);
    c.UpdateAnimPose(true);
    EXPECT_EQ(c.m_animPart.m_pGlobalMatrices[0].At(3, 0), 5.0f);
    EXPECT_EQ(c.m_animPart.m_pGlobalMatrices[1].At(3, 1), 2.0f);
    c.m_flags = CAnimCtrl::AC_FLAG_SKINNED;
    c.UpdateAnimPose(true);
    // The inverse base takes bone 0 from 5 back to 0. Bone 1's was not changed, so it keeps the 5
    // inherited from its parent.
    EXPECT_EQ(c.m_animPart.m_pGlobalMatrices[0].At(3, 0), 0.0f);
    EXPECT_EQ(c.m_animPart.m_pGlobalMatrices[1].At(3, 0), 5.0f);
    // The bytes belong to the record, so the skeleton lets go of them before it is destroyed.
    skeleton.m_pSkeleton = nullptr;
    CAnimSkeleton empty;
    // Init with a skeleton that has no record fails, and it also drops the pose left by the
    // earlier Init.
    EXPECT_FALSE(c.m_animPart.Init(&empty));
    EXPECT_EQ(c.m_animPart.m_pSQTs, nullptr);
}
} // namespace
