#include "host/mtx.h"
#include "host/os_reset.h"
#include "host/os_time.h"
#include "host/vi.h"

#include <gtest/gtest.h>

namespace
{
TEST(OSResetDeathTest, SwitchIsAHostSettingAndResetEndsTheProgram)
{
    EXPECT_EQ(OSGetResetSwitchState(), 0);
    HostSetResetSwitchState(1);
    EXPECT_EQ(OSGetResetSwitchState(), 1);
    HostSetResetSwitchState(0);
    EXPECT_EQ(OSGetResetSwitchState(), 0);
    EXPECT_EXIT(OSResetSystem(OS_RESET_RESTART, 1, 0), ::testing::ExitedWithCode(0), "OSResetSystem: reset 0, code 1");
}

TEST(VideoInterface, BlackTakesEffectAtFlushAndRetracesAreCounted)
{
    VIInit();
    HostVIState s = HostVIGetState();
    EXPECT_TRUE(s.initialised);
    EXPECT_TRUE(s.black);
    u32 flushes = s.flushCount;
    VISetBlack(0);
    EXPECT_TRUE(HostVIGetState().black);
    VIFlush();
    EXPECT_FALSE(HostVIGetState().black);
    EXPECT_EQ(HostVIGetState().flushCount, flushes + 1);

    // Under the test clock a retrace is counted without waiting.
    HostTestClockEnable(true);
    u32 retraces = VIGetRetraceCount();
    for (int i = 0; i < 3; ++i)
        VIWaitForRetrace();
    EXPECT_EQ(VIGetRetraceCount(), retraces + 3);
    HostTestClockEnable(false);
}

// A PAL mode retraces 50 times a second; the 60-Hz modes, EURGB60 among them, 60.
TEST(VideoInterface, APalModeRetracesFiftyTimesASecond)
{
    VIInit();
    const GXRenderModeObj before = HostVIRenderMode();
    GXRenderModeObj pal = GXNtsc480IntDf;
    pal.viTVmode = VI_TVMODE_PAL_INT;
    VIConfigure(&pal);
    EXPECT_EQ(HostVIGetState().retraceHz, 50u);
    VIConfigure(&GXEurgb60Hz480IntDf);
    EXPECT_EQ(HostVIGetState().retraceHz, 60u);
    VIConfigure(&before);
}

TEST(VideoInterface, RetraceWaitsForTheNextSixtiethOfASecond)
{
    const OSTime period = OS_TIMER_CLOCK / kHostRetraceHz;
    VIWaitForRetrace(); // line up with a retrace
    const OSTime start = OSGetTime();
    for (int i = 0; i < 2; ++i)
    {
        u32 count = VIGetRetraceCount();
        VIWaitForRetrace();
        EXPECT_GT(VIGetRetraceCount(), count) << "a wait returns after a retrace";
    }
    // Two waits from a retrace span at least one whole period; the upper bound only catches a wait
    // far too long, never a busy machine.
    EXPECT_GE(OSGetTime() - start, period);
    EXPECT_LT(OSGetTime() - start, OSSecondsToTicks(5));
}

TEST(Matrix44, IdentityAndTransposeInPlaceAndApart)
{
    Mtx44 m;
    PSMTX44Identity(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], r == c ? 1.0f : 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = float(r * 4 + c);
    Mtx44 t;
    PSMTX44Transpose(m, t);
    PSMTX44Transpose(m, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(t[r][c], float(c * 4 + r));
            EXPECT_EQ(m[r][c], float(c * 4 + r));
        }
}
} // namespace
