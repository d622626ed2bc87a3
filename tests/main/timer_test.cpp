/*
 * Checks the clocks of real time and world time, the Timer value type and the text forms of times.
 * Both clocks work in two calls: a prepare call takes in the length of a frame, and an advance
 * call adds it to the timer and counters. They keep their state in globals, so the fixtures reset
 * it before each test. Timer holds a signed count of 4000 ticks a second, which is why rounding,
 * saturation and wrapping have cases of their own.
 */
#include "main/timer.h"

#include "host/os_time.h"
#include "host/vi.h"
#include "render/frame_counter.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Puts the real-time clock back to its state at start-up before each case.
class RealTimeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mSavedMode = CurrentVideoMode;
        RealTimer = Timer();
        RealTimeElapsedError = 0.0f;
        MaxTicksPerTimestep = 4.0f;
        RealTimeFrames = 1;
        RealTime = 1;
        RealTimeElapsedFrame = 0.0f;
        RealLoopCounter = 0;
    }
    void TearDown() override { CurrentVideoMode = mSavedMode; }

    VIDEO_MODE mSavedMode = MODE_NTSC;
};

struct QuantiseCase
{
    VIDEO_MODE mode;
    float seconds;
    // Units of 1/3600 s, 60 of them to an NTSC frame.
    int units;
    float carry; // error carried into the next frame
    int ticks;   // RealTimer's advance
};

// The seconds are first rounded to units and these to whole ticks, and the carry is measured
// against the ticks. For one NTSC frame, 60 units are 66.67 ticks, kept as 67, so the carry is
// slightly negative. PAL's 72 units are exactly 80 ticks and leave none.
TEST_F(RealTimeTest, QuantisesStepsWithCapAndCarry)
{
    const QuantiseCase cases[] = {
        // 0.1 s is cut to 4 frames: 4/60 s in NTSC, 0.08 s in PAL; the excess is not carried.
        {MODE_NTSC, 0.1f, 240, 4.0f / 60.0f - 267 * 0.00025f, 267},
        {MODE_PAL60, 0.1f, 240, 4.0f / 60.0f - 267 * 0.00025f, 267},
        {MODE_PAL, 0.1f, 288, 0.0f, 320},
        // 14 units (0.0038889 s) make 16 whole ticks, exactly the 0.004 s asked for.
        {MODE_NTSC, 0.004f, 14, 0.0f, 16},
        {MODE_NTSC, 1.0f / 60.0f, 60, 1.0f / 60.0f - 67 * 0.00025f, 67},
        {MODE_PAL, 0.02f, 72, 0.0f, 80},
        // Below half a unit: nothing this frame, all of it carried.
        {MODE_NTSC, 0.0001f, 0, 0.0001f, 0},
    };
    for (const QuantiseCase &c : cases)
    {
        SetUp();
        CurrentVideoMode = c.mode;
        PrepareRealTimestep(c.seconds);
        EXPECT_EQ(RealTimeElapsedQuantized, c.units) << c.seconds;
        EXPECT_FLOAT_EQ(RealTimeElapsed, GetRealTimeElapsedFromQuantized(c.units)) << c.seconds;
        EXPECT_NEAR(RealTimeElapsedError, c.carry, 1e-7) << c.seconds;
        AdvanceRealTime();
        EXPECT_EQ(RealTimer.mStart, c.ticks) << c.seconds;
        EXPECT_EQ(RealLoopCounter, 1);
    }
}

TEST_F(RealTimeTest, CarryReachesTheNextFrame)
{
    PrepareRealTimestep(0.0001f);
    EXPECT_EQ(RealTimeElapsedQuantized, 0);
    // 0.0001 carried + 0.0001 = 0.72 units, rounded to 1.
    PrepareRealTimestep(0.0001f);
    EXPECT_EQ(RealTimeElapsedQuantized, 1);
    // One unit is 1.11 ticks, kept as 1 tick: the carry goes negative.
    EXPECT_NEAR(RealTimeElapsedError, 0.0002f - 0.00025f, 1e-7);
}

// Real time counts at least one frame per advance, even for 0.01 s, which is 0.6 of a frame. The
// fraction is still kept: the second step brings it to 0.02 s, from which one frame is taken. The
// last step adds 0.05 s to the remaining 0.0033, which makes 3.2 frames, counted as 3.
TEST_F(RealTimeTest, FramesCountAtLeastOneAndKeepTheFraction)
{
    PrepareRealTimestep(0.01f);
    AdvanceRealTime();
    EXPECT_EQ(RealTimeFramesElapsed, 1);
    EXPECT_EQ(RealTimeFrames, 2);
    EXPECT_NEAR(RealTimeElapsedFrame, 0.01f, 1e-6);
    PrepareRealTimestep(0.01f);
    AdvanceRealTime();
    EXPECT_EQ(RealTimeFramesElapsed, 1);
    EXPECT_EQ(RealTimeFrames, 3);
    EXPECT_EQ(RealTime, 3);
    EXPECT_NEAR(RealTimeElapsedFrame, 0.02f - 1.0f / 60.0f, 1e-6);

    PrepareRealTimestep(0.05f);
    AdvanceRealTime();
    EXPECT_EQ(RealTimeFramesElapsed, 3);
}

TEST(VideoMode, FrameLengthAndSwitch)
{
    VIDEO_MODE saved = CurrentVideoMode;
    // SetVideoMode returns the mode that was in force before.
    EXPECT_EQ(SetVideoMode(MODE_PAL), saved);
    EXPECT_EQ(GetVideoMode(), MODE_PAL);
    EXPECT_FLOAT_EQ(GetVideoFrameTime(), 0.02f);
    SetVideoMode(MODE_PAL60);
    EXPECT_FLOAT_EQ(GetVideoFrameTime(), 1.0f / 60.0f);
    EXPECT_EQ(SetVideoMode(saved), MODE_PAL60);
}

TEST(DebugRealTime, FramesPlusTimeSinceTheLastCountCappedAtOneFrame)
{
    VIDEO_MODE saved = SetVideoMode(MODE_PAL);
    // A retrace callback that another test installed would count frames as the clock advances.
    VIRetraceCallback retrace = VISetPostRetraceCallback(nullptr);
    HostTestClockEnable(true);
    FrameCounter = 10;
    LastFrameCounterTick = 0;
    EXPECT_FLOAT_EQ(GetDebugRealTime(), 0.2f) << "no count stamped yet";
    // Moves the clock off zero first, because a stamp of 0 means that no frame has been counted
    // yet.
    HostTestClockAdvance(OSMillisecondsToTicks(1));
    LastFrameCounterTick = OSGetTick();
    ASSERT_NE(LastFrameCounterTick, 0u);
    HostTestClockAdvance(OSMillisecondsToTicks(5));
    EXPECT_NEAR(GetDebugRealTime(), 0.205f, 1e-5);
    HostTestClockAdvance(OSSecondsToTicks(1));
    // 1.005 s after the stamp, only one PAL frame of 0.02 s is added to the 0.2 s of the ten
    // frames.
    EXPECT_NEAR(GetDebugRealTime(), 0.22f, 1e-6);
    HostTestClockEnable(false);
    FrameCounter = 0;
    LastFrameCounterTick = 0;
    VISetPostRetraceCallback(retrace);
    SetVideoMode(saved);
}

class WorldTimeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ResetWorldTime();
        // Makes the first preparation of a test take its value, whatever an earlier test left
        // pending.
        NeedToPrepareWorldTimestep = 1;
    }
};

TEST_F(WorldTimeTest, PrepareKeepsTheFirstValueUntilAdvanced)
{
    PrepareWorldTimestep(0.05f);
    // Ignored, since a value is already waiting to be advanced.
    PrepareWorldTimestep(0.5f);
    EXPECT_FLOAT_EQ(WorldTimeElapsed, 0.05f);
    AdvanceWorldTime();
    EXPECT_EQ(WorldTimeFramesElapsed, 3);
    // The frame count starts at 1, so 3 elapsed frames make 4.
    EXPECT_EQ(WorldTimeFrames, 4);
    EXPECT_EQ(WorldTime, 4);
    EXPECT_EQ(WorldLoopCounter, 1);
    EXPECT_FLOAT_EQ(WorldTimeElapsed, 0.0f);
    EXPECT_EQ(NeedToPrepareWorldTimestep, 1);
    // The next preparation takes its value again.
    PrepareWorldTimestep(0.01f);
    EXPECT_FLOAT_EQ(WorldTimeElapsed, 0.01f);
}

// An advance counts only when a time above zero was prepared. A prepared zero is also given up, so
// that the next preparation is accepted.
TEST_F(WorldTimeTest, AdvanceWithoutPreparationOrTimeCountsNothing)
{
    AdvanceWorldTime();
    EXPECT_EQ(WorldLoopCounter, 0);
    PrepareWorldTimestep(0.0f);
    AdvanceWorldTime();
    EXPECT_EQ(WorldLoopCounter, 0);
    EXPECT_EQ(NeedToPrepareWorldTimestep, 1);
    // A short step may hold no whole frame: 0 frames, the fraction carried.
    PrepareWorldTimestep(0.01f);
    AdvanceWorldTime();
    // World time may count no frame at all here, where real time would count one.
    EXPECT_EQ(WorldTimeFramesElapsed, 0);
    EXPECT_EQ(WorldLoopCounter, 1);
    EXPECT_NEAR(WorldTimeElapsedFrame, 0.01f, 1e-6);
}

TEST_F(WorldTimeTest, ResetStartsTheCounts)
{
    PrepareWorldTimestep(0.1f);
    AdvanceWorldTime();
    ResetWorldTime();
    EXPECT_EQ(WorldTime, 1);
    EXPECT_EQ(WorldTimeFrames, 1);
    EXPECT_EQ(WorldTimeFramesElapsed, 0);
    EXPECT_EQ(WorldLoopCounter, 0);
    EXPECT_FLOAT_EQ(WorldTimeElapsedFrame, 0.0f);
    // The seconds are held apart from the timer, and the reset must bring the two into line.
    EXPECT_FLOAT_EQ(WorldTimeSeconds, WorldTimer.GetSeconds());
}

TEST(TimerValue, SetTimeRoundsToTicksAndSplits)
{
    Timer t;
    // 0.000124 s is 0.496 of a tick and 0.000126 s is 0.504, one on each side of the rounding
    // border.
    EXPECT_EQ(t.SetTime(0.000124f).mStart, 0);
    EXPECT_EQ(t.SetTime(0.000126f).mStart, 1);
    t.SetTime(3723.5f);
    int h, m, s, ms;
    t.GetHoursMinsSeconds(&h, &m, &s, &ms);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 500);
}

// Converting a float outside the int range is undefined in C++, so SetTime has to limit the value
// first. Sums of timers, by contrast, are meant to wrap.
TEST(TimerValue, SetTimeSaturatesAndArithmeticWraps)
{
    struct Case
    {
        float seconds;
        int ticks;
    };
    const Case cases[] = {
        {1e30f, 0x7FFFFFFF},
        {INFINITY, 0x7FFFFFFF},
        {-1e30f, -0x7FFFFFFF - 1},
        {-INFINITY, -0x7FFFFFFF - 1},
        {NAN, 0},
        // In range the cast's truncation toward zero stays: -22000 + 0.5 gives -21999.
        {-5.5f, -21999},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Timer().SetTime(c.seconds).mStart, c.ticks) << c.seconds;
    EXPECT_EQ(GetQuantizedRealTimeElapsed(NAN), 0);
    EXPECT_EQ(GetQuantizedRealTimeElapsed(1e30f), 0x7FFFFFFF);

    // A clock past 2^31 ticks wraps; a span across the wrap stays right.
    Timer late(0x7FFFFFFF - 4);
    Timer wrapped = late + Timer(10);
    // Four ticks reach the largest int, the fifth wraps to the smallest, and five more follow.
    EXPECT_EQ(wrapped.mStart, -0x7FFFFFFF - 1 + 5);
    EXPECT_EQ((wrapped - late).mStart, 10);
    late += Timer(5);
    EXPECT_EQ(late.mStart, -0x7FFFFFFF - 1);
}

// The field is filled from the right and higher digits that do not fit are dropped, so 149 in two
// places gives 49. Without leading zeros, a value of 0 leaves the field blank.
TEST(IntToString2, WritesExactlyTheDigits)
{
    struct Case
    {
        int value;
        int digits;
        bool zeros;
        const char *text;
    };
    const Case cases[] = {
        {5, 2, false, " 5"}, {0, 2, false, "  "},  {10, 2, false, "10"},   {5, 2, true, "05"},
        {0, 2, true, "00"},  {7, 3, false, "  7"}, {100, 3, false, "100"}, {149, 2, false, "49"},
    };
    for (const Case &c : cases)
    {
        char buffer[8] = "xxxxxxx";
        IntToString2(buffer, c.value, c.digits, c.zeros);
        EXPECT_EQ(std::string(buffer, c.digits), c.text) << c.value;
        // The caller has to end the string: the character after the field is left untouched.
        EXPECT_EQ(buffer[c.digits], 'x') << "no terminator";
    }
}

struct RaceTimeCase
{
    eLanguages language;
    int ticks;
    // Bits: 1 writes a minus, 2 a plus, 8 keeps the last character that a longer text would lose,
    // and 16 leaves out the hundredths. With 1 and 2 together the minus wins.
    int flags;
    const char *text;
};

class RaceTimeText : public testing::Test
{
  protected:
    void TearDown() override { CurrentLanguage = mSaved; }
    // Read when the fixture is constructed, before the test body changes the language.
    eLanguages mSaved = CurrentLanguage;
};

constexpr int S = 4000; // ticks in a second

// The largest field that is not zero chooses the form. 261720 ticks are 65.43 s, written with
// minutes; 22000 are 5.5 s, written with seconds only; 280 are 0.07 s, the form without a place
// kept for a sign. In the other forms a blank holds that place when no sign is written, and a
// negative count gets its minus without any flag.
TEST_F(RaceTimeText, FormsSeparatorsAndFlags)
{
    const RaceTimeCase cases[] = {
        // Hours form.
        {eLANGUAGE_ENGLISH, 3723 * S, 0, " 1:02:03"},
        {eLANGUAGE_ENGLISH, 3723 * S, 1, "-1:02:03"},
        {eLANGUAGE_FRENCH, 3723 * S, 0, " 1h02'03"},
        {eLANGUAGE_GERMAN, 3723 * S, 0, " 1:02:03"},
        {eLANGUAGE_DUTCH, 3723 * S, 0, " 1:02:03"},
        {eLANGUAGE_SWEDISH, 3723 * S, 0, " 1.02.03"},
        // The hours keep their hundredths-free form under flag 16.
        {eLANGUAGE_ENGLISH, 3723 * S, 16, " 1:02:03"},
        // Minutes form, every family.
        {eLANGUAGE_ENGLISH, 261720, 0, " 1:05.43"},
        {eLANGUAGE_JAPANESE, 261720, 0, " 1:05.43"},
        {eLANGUAGE_FRENCH, 261720, 0, " 1'05\"43"},
        {eLANGUAGE_GERMAN, 261720, 0, " 1:05:43"},
        {eLANGUAGE_DUTCH, 261720, 0, " 1:05,43"},
        {eLANGUAGE_POLISH, 261720, 0, " 1:05,43"},
        {eLANGUAGE_SWEDISH, 261720, 0, " 1.05,43"},
        {eLANGUAGE_DANISH, 261720, 0, " 1.05,43"},
        {eLANGUAGE_FINNISH, 261720, 0, " 1.05,43"},
        {eLANGUAGE_NONE, 261720, 0, " 1:05.43"},
        {eLANGUAGE_ENGLISH, 261720, 16, " 1:05"},
        {eLANGUAGE_ENGLISH, 261720, 2, "+1:05.43"},
        // A two-digit leading field makes room: the last character goes, unless flag 8.
        {eLANGUAGE_ENGLISH, 725 * S + 1720, 1, "-12:05.4"},
        {eLANGUAGE_ENGLISH, 725 * S + 1720, 1 | 8, "-12:05.43"},
        // Seconds form.
        {eLANGUAGE_ENGLISH, -22000, 0, "-5.50"},
        {eLANGUAGE_ENGLISH, 22000, 2, "+5.50"},
        {eLANGUAGE_ENGLISH, 22000, 1 | 2, "-5.50"},
        {eLANGUAGE_FRENCH, 22000, 0, " 5\"50"},
        {eLANGUAGE_GERMAN, 22000, 0, " 5:50"},
        {eLANGUAGE_FINNISH, 22000, 0, " 5,50"},
        {eLANGUAGE_ENGLISH, 42 * S + 400, 1, "-42.1"},
        // All-zero form: the sign always makes room.
        {eLANGUAGE_ENGLISH, 280, 0, "0.07"},
        {eLANGUAGE_ENGLISH, 280, 1, "-0.0"},
        {eLANGUAGE_ENGLISH, 280, 1 | 8, "-0.07"},
        {eLANGUAGE_FRENCH, 280, 0, "0\"07"},
        {eLANGUAGE_GERMAN, 280, 0, "0:07"},
        {eLANGUAGE_DUTCH, 280, 0, "0,07"},
        {eLANGUAGE_ENGLISH, 280, 16, "0"},
        // No time.
        {eLANGUAGE_ENGLISH, 0, 0, "0.00"},
        {eLANGUAGE_ENGLISH, Timer::kNoTime, 0, "0.00"},
        {eLANGUAGE_ENGLISH, Timer::kNoTime, 2 | 8, "+0.00"},
        // The most negative count has no positive twin in an int: split by its magnitude
        // (149 h 7 min 50 s), the hours shown in their two places.
        {eLANGUAGE_ENGLISH, INT32_MIN, 0, "-49:07:5"},
    };
    for (const RaceTimeCase &c : cases)
    {
        CurrentLanguage = c.language;
        char buffer[16];
        // Filled so that a text without its terminator cannot match by luck.
        std::memset(buffer, 'x', sizeof(buffer));
        Timer(c.ticks).PrintToString(buffer, c.flags);
        EXPECT_STREQ(buffer, c.text) << "language " << c.language << " ticks " << c.ticks << " flags " << c.flags;
    }
}
} // namespace
