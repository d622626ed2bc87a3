/*
 * Checks the small numeric helpers of the sound code with worked values: lines that move over
 * time, paths of several stages, a mapping between two ranges, rate-limited steps and two lookups.
 * Lines and paths keep state: Initialize or AddStage takes a length in milliseconds, and each
 * Update takes the seconds passed and returns the new value. A slope clamps its input and
 * remembers its last input and output, while the smooth functions and lookups are checked purely
 * by argument and result. Many cases sit exactly on a boundary, because whether a stage ends at
 * its length or just past it is part of what is fixed here.
 */
#include "audio/sound_utils.h"

#include "attrib/attrib_key.h"
#include "audio/mix_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
// EQ_PWR_SQ reads the mixer's shape tables, which sound start-up computes.
class SoundUtilsTest : public testing::Test
{
  protected:
    void SetUp() override { KRZMixShape::InitTables(); }
};

TEST_F(SoundUtilsTest, InterpLineShapesBetweenItsEnds)
{
    struct Case
    {
        eCURVETYPE curve;
        float half; // the value half way from 0 to 1
    };
    // At half way the parabola gives 0.5 squared, 0.25, and its inverse 1 - 0.25, 0.75. The other
    // curves pass through the middle.
    const Case cases[] = {
        {LINEAR, 0.5f},   {PARABOLIC, 0.25f}, {INV_PARABOLIC, 0.75f},
        {SINUSOID, 0.5f}, {POWER, 0.5f},      {EQ_PWR_SQ, 0.5f}, // sin² of 45 degrees
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.curve);
        cInterpLine line;
        // 1000 ms is 1 s, so two updates of 0.5 land exactly on the end. The line completes only
        // once the time is past its length, which takes the further 0.001.
        line.Initialize(0.0f, 1.0f, 1000, c.curve);
        EXPECT_FALSE(line.bComplete);
        EXPECT_FLOAT_EQ(line.CurValue, 0.0f);
        EXPECT_NEAR(line.Update(0.5f), c.half, 0.005f);
        EXPECT_NEAR(line.Update(0.5f), 1.0f, 0.002f); // exactly at the end: still running
        EXPECT_FALSE(line.bComplete);
        EXPECT_FLOAT_EQ(line.Update(0.001f), 1.0f);
        EXPECT_TRUE(line.bComplete);
    }
    // The rising squared equal power runs slowly at first.
    cInterpLine eq;
    eq.Initialize(10.0f, 20.0f, 1000, EQ_PWR_SQ);
    // A quarter of the way is sin² of 22.5 degrees, about 0.146, which gives about 11.5; a
    // straight line would be at 12.5.
    EXPECT_LT(eq.Update(0.25f), 12.0f);
    // Its position is the elapsed part in Q15, truncated: half way is 16383.
    cInterpLine half;
    half.Initialize(0.0f, 1.0f, 1000, EQ_PWR_SQ);
    // 0.5 * 32767 is 16383.5, cut to 16383. Dividing the table's output by 32767 brings it back to
    // the range 0 to 1.
    EXPECT_FLOAT_EQ(half.Update(0.5f), KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR_SQ, 16383, false) / 32767.0f);
}

TEST_F(SoundUtilsTest, InterpLineLengthsAndCompletion)
{
    // A line that was never initialised counts as complete and stays at 0, so updating it is
    // harmless.
    cInterpLine idle;
    EXPECT_TRUE(idle.bComplete);
    EXPECT_FLOAT_EQ(idle.Update(1.0f), 0.0f);

    cInterpLine shortest;
    // A length of zero or less becomes 0.01 s, so there is always a length to divide by. The
    // update of 0.02 is past it and finishes the line.
    shortest.Initialize(0.0f, 1.0f, 0, LINEAR);
    EXPECT_FLOAT_EQ(shortest.Length, 0.01f);
    EXPECT_FLOAT_EQ(shortest.Update(0.02f), 1.0f);
    EXPECT_TRUE(shortest.bComplete);
    shortest.Initialize(0.0f, 1.0f, -5, LINEAR);
    EXPECT_FLOAT_EQ(shortest.Length, 0.01f);

    // A moving end is followed, and once complete the line sits on the newest end.
    cInterpLine chase;
    chase.Initialize(0.0f, 10.0f, 100, LINEAR);
    // The second argument replaces the end before the value is worked out: half of the 100 ms from
    // 0 towards 20 is 10, not 5.
    EXPECT_FLOAT_EQ(chase.Update(0.05f, 20.0f), 10.0f);
    EXPECT_FLOAT_EQ(chase.Update(0.1f, 30.0f), 30.0f);
    EXPECT_TRUE(chase.bComplete);
    EXPECT_FLOAT_EQ(chase.Update(0.1f, 40.0f), 40.0f);
    // Without a new end the line keeps the last one it was given.
    EXPECT_FLOAT_EQ(chase.Update(0.1f), 40.0f);
}

TEST_F(SoundUtilsTest, PathLineCarriesTimeOverStageBoundaries)
{
    cPathLine path;
    EXPECT_TRUE(path.bComplete);
    EXPECT_FLOAT_EQ(path.Update(1.0f), 0.0f);

    // Initialize makes the first stage, so the adds after it return 2 and 3, the number of stages
    // so far. cur_stage counts from 0.
    path.Initialize(0.0f, 1.0f, 1000);
    EXPECT_FALSE(path.bComplete);
    // A linked stage takes its start from the finish of the stage before, here 1, and so runs from
    // 1 down to 0.
    EXPECT_EQ(path.AddLinkedStage(0.0f, 1000, LINEAR), 2);
    EXPECT_EQ(path.AddStage(5.0f, 6.0f, 1000, LINEAR), 3); // its own start: a jump
    // The stage is 1 s long and 1.5 s have passed. The update returns the stage's finish rather
    // than a value inside the next stage, and keeps the 0.5 s for later.
    EXPECT_FLOAT_EQ(path.Update(1.5f), 1.0f);              // the end of stage one
    EXPECT_EQ(path.cur_stage, 1);
    EXPECT_FLOAT_EQ(path.Start[1], 1.0f);
    EXPECT_FLOAT_EQ(path.Update(0.25f), 0.25f); // 0.75 s into stage two
    EXPECT_FLOAT_EQ(path.Update(0.25f), 0.0f);  // exactly at its end
    EXPECT_EQ(path.cur_stage, 1);
    EXPECT_FLOAT_EQ(path.Update(0.5f), 0.0f); // past it: its finish, and 0.5 s carried
    EXPECT_EQ(path.cur_stage, 2);
    EXPECT_FLOAT_EQ(path.Start[2], 5.0f);
    // The 0.5 s carried and this 0.25 s make 0.75 s of the way from 5 to 6.
    EXPECT_FLOAT_EQ(path.Update(0.25f), 5.75f);
    EXPECT_FALSE(path.bComplete);
    EXPECT_FLOAT_EQ(path.Update(0.5f), 6.0f);
    EXPECT_TRUE(path.bComplete);
    EXPECT_FLOAT_EQ(path.Update(1.0f), 6.0f);
    // After the last stage cur_stage stays on it and the value holds at its finish.
    EXPECT_EQ(path.cur_stage, 2);

    // One frame ends at most one stage, however long it is.
    path.Initialize(0.0f, 1.0f, 100);
    path.AddLinkedStage(3.0f, 100, LINEAR);
    EXPECT_FLOAT_EQ(path.Update(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(path.Update(0.0f), 3.0f); // 4.9 s left over ends stage two at once
    EXPECT_TRUE(path.bComplete);
}

TEST_F(SoundUtilsTest, PathLineHoldsFiveStages)
{
    cPathLine path;
    EXPECT_EQ(path.AddLinkedStage(1.0f, 100, LINEAR), -1); // nothing to link to
    EXPECT_EQ(path.num_stages, 0);
    // On an empty path AddStage sets the current value and starts the path. Later adds leave
    // CurValue alone, so it stays at 2.
    EXPECT_EQ(path.AddStage(2.0f, 3.0f, 100, PARABOLIC), 1);
    EXPECT_FLOAT_EQ(path.CurValue, 2.0f); // the first stage's start
    EXPECT_FALSE(path.bComplete);
    EXPECT_EQ(path.AddStage(7.0f, 8.0f, 100, LINEAR), 2);
    EXPECT_FLOAT_EQ(path.CurValue, 2.0f);
    EXPECT_EQ(path.AddLinkedStage(4.0f, 100, LINEAR), 3);
    EXPECT_EQ(path.AddLinkedStage(5.0f, 100, LINEAR), 4);
    EXPECT_EQ(path.AddStage(0.0f, 1.0f, 100, LINEAR), 5);

    // Copied before the refused adds. Stages use indexes 0 to 4, so an unchanged index 5 shows
    // that a full path writes nothing when it returns -1.
    const cPathLine full = path;
    EXPECT_EQ(path.AddStage(9.0f, 9.0f, 100, LINEAR), -1);
    EXPECT_EQ(path.AddLinkedStage(9.0f, 100, LINEAR), -1);
    EXPECT_EQ(path.num_stages, 5);
    EXPECT_EQ(path.Length[5], full.Length[5]);
    EXPECT_EQ(path.Finish[5], full.Finish[5]);
    EXPECT_EQ(path.IsLinked[5], 0);

    path.ClearStages();
    EXPECT_EQ(path.num_stages, 0);
    EXPECT_EQ(path.cur_stage, 0);
    EXPECT_FLOAT_EQ(path.Finish[0], 0.0f);
    // A cleared path does not report itself complete, unlike one newly constructed.
    EXPECT_FALSE(path.bComplete);
}

TEST(SoundUtilsSlope, MapsAndClampsItsInputRange)
{
    // The output range comes first, then the input range. 7000 is half way from 4000 to 10000, so
    // the result is 511.5.
    Slope s(0.0f, 1023.0f, 4000.0f, 10000.0f);
    EXPECT_FLOAT_EQ(s.LastOutput, 0.0f);
    // The mapping is worked out at the first GetValue, which clears this flag.
    EXPECT_TRUE(s.bNeedsRegenerate);
    EXPECT_FLOAT_EQ(s.GetValue(7000.0f), 511.5f);
    EXPECT_FALSE(s.bNeedsRegenerate);
    EXPECT_FLOAT_EQ(s.LastInput, 7000.0f);
    EXPECT_FLOAT_EQ(s.LastOutput, 511.5f);
    EXPECT_FLOAT_EQ(s.GetValue(12000.0f), 1023.0f);
    EXPECT_FLOAT_EQ(s.GetValue(10000.0f), 1023.0f);
    EXPECT_FLOAT_EQ(s.GetValue(4000.0f), 0.0f);
    EXPECT_FLOAT_EQ(s.GetValue(-1.0f), 0.0f);
    // NaN fails every comparison, so plain clamping would not be sure to catch it; the result has
    // to be 0.
    EXPECT_FLOAT_EQ(s.GetValue(NAN), 0.0f);

    Slope falling(1.0f, 0.0f, 45.0f, 18.0f); // both ways round
    EXPECT_FLOAT_EQ(falling.GetValue(18.0f), 0.0f);
    EXPECT_FLOAT_EQ(falling.GetValue(45.0f), 1.0f);
    // (45 - 31.5) / 27 is 0.5, with the input range running downwards.
    EXPECT_FLOAT_EQ(falling.GetValue(31.5f), 0.5f);
}

TEST(SoundUtilsSlope, AnEmptyInputRangeIsAStepAtItsStart)
{
    Slope small(0.0f, 1.0f, 0.0f, 0.0f);
    // The input end is moved from 0 to 1e-6, so there is no division by zero and 0.5 already lies
    // beyond the end.
    EXPECT_FLOAT_EQ(small.Finish, 1e-6f);
    EXPECT_FLOAT_EQ(small.GetValue(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(small.GetValue(0.5f), 1.0f);

    // At 10000 the widening by 1e-6 is lost in the float.
    Slope large;
    // Floats near 10000 are about 0.001 apart, so adding 1e-6 changes nothing and the range stays
    // empty. Inputs up to 10000 then give the start output and those above it the finish.
    large.Initialize(0.0f, 1023.0f, 10000.0f, 10000.0f);
    for (float input : {9999.0f, 10000.0f})
    {
        EXPECT_FLOAT_EQ(large.GetValue(input), 0.0f) << input;
        EXPECT_TRUE(std::isfinite(large.LastOutput));
    }
    EXPECT_FLOAT_EQ(large.GetValue(10001.0f), 1023.0f);

    Slope unset;
    EXPECT_FLOAT_EQ(unset.GetValue(3.0f), 0.0f);
    Slope nan(0.0f, 1.0f, NAN, 1.0f);
    EXPECT_FLOAT_EQ(nan.GetValue(0.5f), 0.0f);
}

TEST(SoundUtilsSmooth, LimitsTheRateEachWay)
{
    struct Case
    {
        int curr, target, up, down, expect;
    };
    // Each row is current, target, rise limit, fall limit and result. From 10 to 20 with a limit
    // of 3 gives 13; from 10 to 12 it stops at 12 and does not overshoot. The last row falls by 2
    // from -4 to -6, so the direction of change picks the limit, not the sign.
    const Case cases[] = {
        {10, 20, 3, 3, 13}, {10, 0, 3, 5, 5}, {10, 12, 3, 3, 12},  {10, 6, 3, 5, 6},
        {10, 13, 3, 3, 13}, {10, 5, 3, 5, 5}, {-4, -20, 1, 2, -6},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.curr << " to " << c.target);
        EXPECT_EQ(smooth(c.curr, c.target, c.up, c.down), c.expect);
        EXPECT_FLOAT_EQ(smooth(static_cast<float>(c.curr), static_cast<float>(c.target), static_cast<float>(c.up),
                               static_cast<float>(c.down)),
                        static_cast<float>(c.expect));
        // The three-argument form has one limit for both directions, so only rows with equal
        // limits can be compared with it.
        if (c.up == c.down)
        {
            EXPECT_EQ(smooth(c.curr, c.target, c.up), c.expect);
            EXPECT_FLOAT_EQ(smooth(static_cast<float>(c.curr), static_cast<float>(c.target), static_cast<float>(c.up)),
                            static_cast<float>(c.expect));
        }
    }
    EXPECT_FLOAT_EQ(smooth(0.5f, 0.6f, 0.25f), 0.6f);
    EXPECT_FLOAT_EQ(smooth(0.5f, 0.9f, 0.25f), 0.75f); // a step below one
}

TEST(SoundUtilsTables, RoadNoiseTransitionVolumes)
{
    // Only the curb and spike strip transitions have a lower volume. NONE, DONTPLAY and a value
    // outside the listed names, 7, all give 32767.
    const std::pair<FXROADNOISE_TRANSITION, int> cases[] = {
        {FXROADNOISE_TRANSITION_CURBON, 15500},
        {FXROADNOISE_TRANSITION_CURBOFF, 15500},
        {FXROADNOISE_TRANSITION_SPIKESTRIP, 26000},
        {FXROADNOISE_TRANSITION_BLOWN, 32767},
        {FXROADNOISE_TRANSITION_NONE, 32767},
        {FXROADNOISE_TRANSITION_DONTPLAY, 32767},
        {static_cast<FXROADNOISE_TRANSITION>(7), 32767},
    };
    for (const auto &[id, volume] : cases)
        EXPECT_EQ(GetRoadNoiseTransitionVol(id), volume) << id;
}

TEST(SoundUtilsTables, CollisionDescriptionByKeyword)
{
    // Each keyword gives a single bit, so results can be combined with OR.
    const std::pair<const char *, unsigned int> keywords[] = {
        {"SMOKABLE", 0x2},   {"WALL", 0x4},   {"CAR", 0x10},   {"ROLLOVER", 0x20},
        {"BOTTOMOUT", 0x40}, {"FRONT", 0x80}, {"SIDE", 0x100}, {"EVENT", 0x400},
    };
    for (const auto &[name, flag] : keywords)
        EXPECT_EQ(Sound::GetCollisionDescription(Attrib::StringKey(name)), flag) << name;
    // A default key and an unlisted name give 0. The lower-case spelling of EVENT does too, so the
    // match depends on case.
    EXPECT_EQ(Sound::GetCollisionDescription(Attrib::StringKey()), 0u);
    EXPECT_EQ(Sound::GetCollisionDescription(Attrib::StringKey("event")), 0u);
    EXPECT_EQ(Sound::GetCollisionDescription(Attrib::StringKey("CDActionDrive")), 0u);
}
} // namespace
