/*
 * Checks that retraces, display buffer changes, draw-sync tokens and draw-done markers arrive when
 * and in the order they should. Time is a test clock, which moves when a test advances it or waits
 * for a retrace. The callbacks append to one shared event list that the tests compare with an
 * expected sequence. Completions reach the callbacks only when the layer looks for them, such as
 * at a retrace or in a draw-done wait, so some tests hold them back to control that moment. The
 * suite runs on the null and GL back ends, and a last test checks the null back end's counters.
 */
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_sync.h"
#include "host/os_internal.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "support/eventually.h"
#include "support/gl_skip.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Clock ticks from one retrace to the next at the NTSC rate. Retraces fall on whole multiples of
// it, which the arithmetic in the first test relies on.
constexpr OSTime kNtscPeriod = OS_TIMER_CLOCK / kHostRetraceHz;

// What the callbacks saw, in order: "pre N", "post N", "sync T", "done"; and whether each ran
// holding the interrupt lock.
std::vector<std::string> gEvents;
// Once one callback runs without the lock this stays false until the next SetUp, so a single check
// at the end covers every event.
bool gAllUnderInterruptLock = true;

void Note(std::string event)
{
    gEvents.push_back(std::move(event));
    gAllUnderInterruptLock = gAllUnderInterruptLock && HostInterruptsHeld();
}
void PreRetrace(u32 count)
{
    Note("pre " + std::to_string(count));
}
void PostRetrace(u32 count)
{
    Note("post " + std::to_string(count));
}
void DrawSync(u16 token)
{
    Note("sync " + std::to_string(token));
}
void DrawDone()
{
    Note("done");
}

// VI and GX synchronisation under the test clock, on the back end named by the parameter: "null",
// or "gl" (the shared headless context; skipped on a machine without one).
class GXSync : public testing::TestWithParam<const char *>
{
  protected:
    void SetUp() override
    {
        HostGXBackend *backend = &HostGXNullBackend();
        if (std::string(GetParam()) == "gl")
        {
            std::string why;
            backend = HostGXTestBackend(&why);
            if (!backend)
                CITYDRIVE_SKIP_WITHOUT_GL(why);
        }
        previous = HostGXSetBackend(backend);
        HostGXResetSync();
        HostVIReset();
        HostTestClockEnable(true);
        // Retraces the timer thread had not run yet when the clock stopped come due here.
        VIWaitForRetrace();
        gEvents.clear();
        gAllUnderInterruptLock = true;
    }
    void TearDown() override
    {
        HostTestClockEnable(false);
        HostGXResetSync();
        HostVIReset();
        HostGXLogEnable(false);
        HostGXLogClear();
        if (previous)
            HostGXSetBackend(previous);
    }
    // Stays null when SetUp skips before switching back ends, and TearDown then has nothing to
    // restore.
    HostGXBackend *previous = nullptr;
};

TEST_P(GXSync, RetracesFollowTheTestClockOnlyWithBothCallbacksOncePerRetrace)
{
    VISetPreRetraceCallback(PreRetrace);
    VISetPostRetraceCallback(PostRetrace);
    u32 start = VIGetRetraceCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // real time, more than two retraces of it
    EXPECT_EQ(VIGetRetraceCount(), start) << "real time passing moves nothing";
    EXPECT_TRUE(gEvents.empty());

    OSTime now = OSGetTime();
    // Rounds up to the next multiple of the period and stops one tick before it. With a period of
    // 100 and now at 250, it advances 3 * 100 - 250 - 1 = 49, to 299.
    HostTestClockAdvance((now / kNtscPeriod + 1) * kNtscPeriod - now - 1); // just short of a retrace
    EXPECT_EQ(VIGetRetraceCount(), start);
    // From 299 in that example this reaches 500, crossing 300, 400 and 500: three retraces in one
    // advance, none of them merged.
    HostTestClockAdvance(1 + 2 * kNtscPeriod);
    EXPECT_EQ(VIGetRetraceCount(), start + 3);
    std::vector<std::string> expected;
    // Pre and post must alternate retrace by retrace, even though all three came due in a single
    // advance.
    for (u32 n = start + 1; n <= start + 3; ++n)
    {
        expected.push_back("pre " + std::to_string(n));
        expected.push_back("post " + std::to_string(n));
    }
    EXPECT_EQ(gEvents, expected);
    EXPECT_TRUE(gAllUnderInterruptLock);

    VIWaitForRetrace();
    EXPECT_EQ(VIGetRetraceCount(), start + 4) << "a wait under the test clock steps to the next retrace";
}

TEST_P(GXSync, ModesSetTheRetraceRate)
{
    // Differs from the NTSC mode in viTVmode alone, so the rate of 50 can only come from that
    // field.
    GXRenderModeObj pal = GXNtsc480IntDf;
    pal.viTVmode = VI_TVMODE_PAL_INT;
    const struct
    {
        const GXRenderModeObj *mode;
        u32 perSecond;
    } cases[] = {{&pal, 50}, {&GXNtsc480Prog, 60}, {&GXEurgb60Hz480IntDf, 60}, {&GXMpal480IntDf, 60}};
    for (const auto &c : cases)
    {
        VIConfigure(c.mode);
        VIWaitForRetrace(); // line up with the new rate
        u32 start = VIGetRetraceCount();
        HostTestClockAdvance(OSSecondsToTicks(1));
        EXPECT_EQ(VIGetRetraceCount() - start, c.perSecond) << "mode " << c.mode->viTVmode;
    }
}

TEST_P(GXSync, DisplayBufferIsShownFromTheRetraceAfterTheFlush)
{
    // Only the addresses are compared. Static storage keeps them valid for as long as VI may hold
    // one, up to the reset in TearDown.
    static u8 buffers[2][16];
    VIWaitForRetrace();
    // The back end's count may not start at zero, so the checks below use the difference.
    u32 frames = HostGXShownFrames();
    VISetNextFrameBuffer(buffers[0]);
    VIFlush();
    EXPECT_NE(HostVIGetState().shownBuffer, buffers[0]);
    VIWaitForRetrace();
    EXPECT_EQ(HostVIGetState().shownBuffer, buffers[0]);
    EXPECT_EQ(HostGXShownFrames(), frames + 1);
    VIWaitForRetrace();
    EXPECT_EQ(HostGXShownFrames(), frames + 1) << "a retrace without a new buffer shows no new frame";
    VISetNextFrameBuffer(buffers[1]);
    VIWaitForRetrace();
    EXPECT_EQ(HostVIGetState().shownBuffer, buffers[0]) << "a buffer set but not flushed waits";
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(HostVIGetState().shownBuffer, buffers[1]);
    EXPECT_EQ(HostGXShownFrames(), frames + 2);
}

TEST_P(GXSync, SettingsAndFieldsAnswerAsTheHostSays)
{
    EXPECT_EQ(VIGetTvFormat(), VI_NTSC);
    EXPECT_EQ(VIGetDTVStatus(), 0u);
    HostVISetTvFormat(VI_EURGB60);
    HostVISetDTVStatus(1);
    EXPECT_EQ(VIGetTvFormat(), VI_EURGB60);
    EXPECT_EQ(VIGetDTVStatus(), 1u);

    u32 first = VIGetNextField();
    VIWaitForRetrace();
    EXPECT_NE(VIGetNextField(), first) << "interlaced fields alternate";
    VIConfigure(&GXNtsc480Prog);
    VIWaitForRetrace();
    // Two readings one retrace apart must agree here, where the interlaced mode above gave
    // different ones.
    u32 progressive = VIGetNextField();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetNextField(), progressive);
}

TEST_P(GXSync, TokenIsReadBackOnlyAfterCompletionAndReachesTheCallbackInOrder)
{
    GXSetDrawSyncCallback(DrawSync);
    GXSetDrawDoneCallback(DrawDone);
    // Set before the tokens are issued, so none can complete early; the two tokens and the marker
    // then make up the three pending completions.
    HostGXHoldCompletions(true);
    GXSetDrawSync(7);
    GXSetDrawSync(8);
    GXSetDrawDone();
    GXFlush();
    // A retrace looks for completions too, so this shows that the hold stops delivery there as
    // well.
    VIWaitForRetrace();
    EXPECT_NE(GXReadDrawSync(), 7);
    EXPECT_NE(GXReadDrawSync(), 8);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(HostGXPendingCompletions(), 3u);

    HostGXHoldCompletions(false);
    EXPECT_EQ(HostGXPendingCompletions(), 3u) << "a release alone completes nothing until the layer looks";
    GXFlush();
    GXDrawDone(); // waits out any fence still open
    EXPECT_EQ(GXReadDrawSync(), 8);
    // The first "done" belongs to GXSetDrawDone above and the second to the marker GXDrawDone
    // issues for itself.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"sync 7", "sync 8", "done", "done"}));
    EXPECT_TRUE(gAllUnderInterruptLock);
    EXPECT_EQ(HostGXPendingCompletions(), 0u);
}

TEST_P(GXSync, RetraceLooksForCompletions)
{
    GXSetDrawSyncCallback(DrawSync);
    GXSetDrawSync(21);
    HostGXGetBackend().Flush();
    // Waiting here also delivers token 21, so that after the list is emptied only token 22 can
    // appear in it.
    GXDrawDone(); // the token's work is done before the marker's
    gEvents.clear();
    GXSetDrawSync(22);
    // Goes straight to the back end, not through GXFlush, so the result does not depend on whether
    // GXFlush looks for completions itself.
    HostGXGetBackend().Flush();
    // The fence of a draw-free stream passes at once; the look happens at the retrace.
    EXPECT_TRUE(testsupport::Eventually(
        [&]
        {
            // Each try brings one more retrace, and so one more look, since a fence may need some
            // real time to pass.
            HostTestClockAdvance(kNtscPeriod);
            return !gEvents.empty();
        }))
        << "no retrace saw the passed fence";
    EXPECT_EQ(gEvents, std::vector<std::string>{"sync 22"});
}

TEST_P(GXSync, HeldCompletionsMakeDrawDoneWaitUntilReleased)
{
    GXSetDrawDoneCallback(DrawDone);
    HostGXHoldCompletions(true);
    // Written by the releaser thread and read by this one, hence atomic.
    std::atomic<bool> released{false};
    testsupport::TaskProbe waiter;
    std::thread releaser(
        [&]
        {
            // Lets go only once the draw-done wait is asleep on the held marker.
            testsupport::Eventually([&] { return waiter.Blocked(); });
            // Set before the hold is lifted: in the other order GXDrawDone could wake and return
            // before the flag was true, failing the test for no reason.
            released = true;
            HostGXHoldCompletions(false);
        });
    waiter.Arrive();
    GXDrawDone();
    // Read before the join, because once the releaser has finished the flag is true whether or not
    // GXDrawDone waited.
    bool wasReleased = released;
    releaser.join();
    EXPECT_TRUE(wasReleased) << "GXDrawDone returned while its marker was held";
    EXPECT_EQ(gEvents, std::vector<std::string>{"done"});
}

TEST_P(GXSync, CallLogRecordsNamesAndArgumentsInOrder)
{
    HostGXLogClear();
    HostGXLogEnable(true);
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0xFFFFFF);
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_MID);
    GXSetDrawSync(3);
    GXFlush();
    HostGXLogEnable(false);
    // Issued with logging off, so the expected list has one GXFlush, not two.
    GXFlush();
    EXPECT_EQ(HostGXLogCalls(), (std::vector<std::string>{"GXSetCopyClear(1, 2, 3, 4, 16777215)", "GXSetPixelFmt(2, 2)",
                                                          "GXSetDrawSync(3)", "GXFlush()"}));
    EXPECT_EQ(HostGXState().pixel.format, GX_PF_RGB565_Z16);
    EXPECT_EQ(HostGXState().pixel.zFormat, GX_ZC_MID);
}

INSTANTIATE_TEST_SUITE_P(Backends, GXSync, testing::Values("null", "gl"));

TEST(GXNullBackend, CountsWorkWithoutDrawing)
{
    HostGXBackend &null = HostGXNullBackend();
    // Copied because the null back end is shared and earlier tests have already raised its counts.
    HostGXCounts before = null.counts;
    HostGXBackend *previous = HostGXSetBackend(&null);
    GXSetCopyClear(GXColor{9, 9, 9, 9}, 0);
    HostGXClearEFB();
    u8 pixel[4] = {};
    EXPECT_FALSE(HostGXReadEFB(0, 0, 1, 1, pixel)) << "nothing drawn, nothing to read";
    GXFlush();
    HostGXSetBackend(previous);
    HostGXResetState();
    EXPECT_EQ(null.counts.clears, before.clears + 1);
    EXPECT_EQ(null.counts.reads, before.reads + 1);
    EXPECT_EQ(null.counts.flushes, before.flushes + 1);
}
} // namespace
