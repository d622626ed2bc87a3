/*
 * Tests the host's video: the EFB and its fences, PNG writing, the screenshot and draw options,
 * and the opening of a run's output. The pixel tests borrow a shared backend through a fixture,
 * while the option tests only parse argument lists. Tests that call HostGXOpenVideo each need a
 * process of their own, because the backend and the context in force are process-wide. The
 * frame-selection tests repeat one cycle: HostGXFrameCopied, a look at backend.drawing, then
 * HostGXShowFrame, and compare the frame numbers with the expected windows or the PNG names on
 * disk.
 */
#include "base/memory_pool.h"
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_copy.h"
#include "host/gx_png.h"
#include "host/gx_sync.h"
#include "host/host_options.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "support/gl_skip.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Width and height from a PNG file's header; {0, 0} when it is not a PNG.
std::pair<u32, u32> PngSize(const std::string &path)
{
    // The 24 bytes read are the 8-byte signature, the first chunk's 4-byte length and its type
    // "IHDR", then width at 16 and height at 20. A shorter file leaves the stream in a failed
    // state and gives {0, 0}.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char *>(head), sizeof(head));
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return {0, 0};
    // PNG integers are big-endian: bytes 00 00 02 80 give 2 << 8 | 0x80 = 640. The bytes are
    // widened to u32 before the shift because a byte of 0x80 or more shifted left by 24 would not
    // fit a signed int.
    auto be = [&](int at)
    { return u32(head[at]) << 24 | u32(head[at + 1]) << 16 | u32(head[at + 2]) << 8 | head[at + 3]; };
    return {be(16), be(20)};
}

// Pixel tests on the shared headless context.
class GXPixels : public testing::Test
{
  protected:
    // Puts the test backend in force and keeps the one it replaced. The state is reset only after
    // the switch, so each test begins from default GX state on the backend it draws with.
    void SetUp() override
    {
        std::string why;
        HostGXBackend *backend = HostGXTestBackend(&why);
        if (!backend)
            CITYDRIVE_SKIP_WITHOUT_GL(why);
        previous = HostGXSetBackend(backend);
        HostGXResetState();
    }
    // googletest runs this even when SetUp skipped the test. previous is still null then, and the
    // backend in force is left alone.
    void TearDown() override
    {
        HostGXResetState();
        if (previous)
            HostGXSetBackend(previous);
    }
    HostGXBackend *previous = nullptr;
};

TEST_F(GXPixels, ClearedEFBReadsBackTheCopyClearColourEverywhere)
{
    // The alphas 40, 255 and 0 differ from one another, so a read-back that ignored alpha or
    // forced it opaque would be caught.
    const GXColor colours[] = {{10, 20, 30, 40}, {255, 0, 128, 255}, {0, 0, 0, 0}};
    std::vector<u8> efb(size_t(kHostEFBWidth) * kHostEFBHeight * 4);
    for (GXColor c : colours)
    {
        // HostGXClearEFB takes no colour of its own: it clears to what GXSetCopyClear last set, so
        // the order of these two calls matters.
        GXSetCopyClear(c, kHostGXMaxZ);
        HostGXClearEFB();
        ASSERT_TRUE(HostGXReadEFB(0, 0, kHostEFBWidth, kHostEFBHeight, efb.data()));
        // Mismatched pixels are counted and checked once per colour, so a bad clear gives one
        // failure with a total instead of one for each pixel.
        size_t wrong = 0;
        for (size_t i = 0; i < efb.size(); i += 4)
            wrong += efb[i] != c.r || efb[i + 1] != c.g || efb[i + 2] != c.b || efb[i + 3] != c.a;
        // The EFB keeps 8-bit channels: an exact match, no tolerance needed.
        EXPECT_EQ(wrong, 0u) << "clear " << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    }
    // Bounds of the read: a 2 x 2 rectangle ending exactly on the last column and row is accepted,
    // while one starting at kHostEFBWidth - 1 with width 2 runs a column over and is refused
    // whole, not clipped.
    u8 corner[4 * 4] = {};
    EXPECT_TRUE(HostGXReadEFB(kHostEFBWidth - 2, kHostEFBHeight - 2, 2, 2, corner));
    EXPECT_FALSE(HostGXReadEFB(kHostEFBWidth - 1, 0, 2, 1, corner)) << "a rectangle past the EFB is refused";
    EXPECT_FALSE(HostGXReadEFB(-1, 0, 1, 1, corner));
}

// Gives the backend a clear to do, puts a fence behind it and waits. Zero stands for no fence, so
// the test stops there instead of waiting on it.
TEST_F(GXPixels, FencesPassOnceTheWorkIsDone)
{
    HostGXBackend &gl = HostGXGetBackend();
    ASSERT_TRUE(gl.Draws());
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0);
    HostGXClearEFB();
    u64 fence = gl.InsertFence();
    ASSERT_NE(fence, 0u);
    EXPECT_TRUE(gl.WaitFence(fence, 5000));
}

TEST(GXPng, WritesFramesNamedByCountAndRefusesFoldersItCannotWrite)
{
    testsupport::ScratchFolder dir("gx_context_test");
    ASSERT_FALSE(dir.Path().empty());
    std::string error;
    EXPECT_TRUE(HostPNGCheckDir(dir.Path() + "/frames", &error)) << error << ": a missing folder is made";
    EXPECT_EQ(HostPNGFramePath(dir.Path(), 42), dir.Path() + "/frame_000042.png");

    // Width and height differ, so a writer that swapped them in the header would fail the size
    // check below.
    std::vector<u8> rgba(20 * 12 * 4, 200);
    std::string path = HostPNGFramePath(dir.Path(), 1);
    ASSERT_TRUE(HostPNGWrite(path, 20, 12, rgba.data(), &error)) << error;
    EXPECT_EQ(PngSize(path), std::make_pair(20u, 12u));

    // The temporary stream is destroyed at the end of this statement, so the file is closed and on
    // disk before the checks use it as a path.
    std::ofstream(dir.Path() + "/file") << "x";
    // Only the last part of a path is made when missing: "/frames" was accepted above, but
    // "/no/such/parent" lacks its parents too and is refused. A plain file is refused both as the
    // folder and as a parent of it.
    const std::string refused[] = {"", dir.Path() + "/file", dir.Path() + "/file/sub", dir.Path() + "/no/such/parent"};
    for (const std::string &bad : refused)
    {
        // Emptied on each pass, or a message left by the previous path would satisfy the check
        // that this refusal explains itself.
        error.clear();
        EXPECT_FALSE(HostPNGCheckDir(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(HostPNGWrite(dir.Path() + "/file/x.png", 1, 1, rgba.data(), &error));
    EXPECT_NE(error.find("file/x.png"), std::string::npos) << error;
}

// With no option the count is 1, so every shown frame is written. Zero, negatives, trailing
// characters as in "7x" and a missing value must all fail the parse.
TEST(GXVideoOptions, ScreenshotEveryTakesAPositiveCount)
{
    const struct
    {
        std::vector<const char *> args;
        bool ok;
        int every;
    } cases[] = {
        {{}, true, 1},
        {{"--screenshot-every", "60"}, true, 60},
        {{"--screenshot-every=2", "--video", "png:out"}, true, 2},
        {{"--screenshot-every", "0"}, false, 0},
        {{"--screenshot-every", "-3"}, false, 0},
        {{"--screenshot-every", "7x"}, false, 0},
        {{"--screenshot-every"}, false, 0},
    };
    for (const auto &c : cases)
    {
        // The program name fills argv[0], so the arguments of the case start at index 1, as on a
        // real command line.
        std::vector<const char *> argv{"citydrive"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        bool ok = HostParseOptions(int(argv.size()), argv.data(), &options, &error);
        EXPECT_EQ(ok, c.ok) << error;
        // The parsed value is compared only after a successful parse, so the 0 in the failing rows
        // is a filler, not an expected result.
        if (ok)
        {
            EXPECT_EQ(options.screenshotEvery, c.every);
        }
    }
}

// Both spellings of an option are covered, "--draw written" and "--draw=all". Drawing everything
// is the default, and an unknown word is an error, not a fall back to that default.
TEST(GXVideoOptions, DrawTakesAllOrWritten)
{
    const struct
    {
        std::vector<const char *> args;
        bool ok;
        bool writtenOnly;
    } cases[] = {
        {{}, true, false},
        {{"--draw", "written"}, true, true},
        {{"--draw=all"}, true, false},
        {{"--draw", "some"}, false, false},
        {{"--draw"}, false, false},
    };
    for (const auto &c : cases)
    {
        std::vector<const char *> argv{"citydrive"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        bool ok = HostParseOptions(int(argv.size()), argv.data(), &options, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok)
        {
            EXPECT_EQ(options.drawWrittenOnly, c.writtenOnly);
        }
    }
}

TEST(GXVideoOptions, ScreenshotFramesTakesAnAscendingListAndNotWithScreenshotEvery)
{
    // The list must rise strictly, so "30,30" fails as "60,30" does. A repeated option replaces
    // the earlier list: "5,9" and then "7" gives {7}. The clash with --screenshot-every holds in
    // either order, and even for --screenshot-every=1, which equals the default: what counts is
    // that the option was given.
    const struct
    {
        std::vector<const char *> args;
        bool ok;
        std::vector<unsigned> frames;
        // A piece of text looked for in the error, so a row can pin the whole message or just the
        // part that tells one kind of refusal from another.
        const char *errorHas;
    } cases[] = {
        {{}, true, {}, ""},
        {{"--screenshot-frames", "400"}, true, {400}, ""},
        {{"--screenshot-frames=1,2,30,4000", "--video", "png:out"}, true, {1, 2, 30, 4000}, ""},
        {{"--screenshot-frames", "5,9", "--screenshot-frames", "7"}, true, {7}, ""},
        {{"--screenshot-frames", "0"}, false, {}, "bad value '0' for option '--screenshot-frames'"},
        {{"--screenshot-frames", "30,30"}, false, {}, "bad value"},
        {{"--screenshot-frames", "60,30"}, false, {}, "bad value"},
        {{"--screenshot-frames", "30,"}, false, {}, "bad value"},
        {{"--screenshot-frames", ",30"}, false, {}, "bad value"},
        {{"--screenshot-frames", "30,,60"}, false, {}, "bad value"},
        {{"--screenshot-frames", "30;60"}, false, {}, "bad value"},
        {{"--screenshot-frames", "30, 60"}, false, {}, "bad value"},
        {{"--screenshot-frames", "-3"}, false, {}, "bad value"},
        {{"--screenshot-frames", "99999999999"}, false, {}, "bad value"},
        {{"--screenshot-frames"}, false, {}, "needs a value"},
        {{"--screenshot-frames", "30", "--screenshot-every", "30"}, false, {}, "cannot be given together"},
        {{"--screenshot-every=1", "--screenshot-frames=30"}, false, {}, "cannot be given together"},
    };
    for (const auto &c : cases)
    {
        std::vector<const char *> argv{"citydrive"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        bool ok = HostParseOptions(int(argv.size()), argv.data(), &options, &error);
        // The first row has no arguments, so args[0] may only be read after the check for an empty
        // list.
        EXPECT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args[0]) << ": " << error;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        if (ok)
        {
            EXPECT_EQ(options.screenshotFrames, c.frames);
        }
    }
}

// The run's video can be opened once per process: each suite below runs in a process of its own.
TEST(GXVideoRefusedOwnProcessTest, RefusesAnUnwritablePngFolderAtStart)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder dir("gx_context_test");
    std::ofstream(dir.Path() + "/file") << "x";
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Png;
    // The path names an existing plain file, which can neither be used as a folder nor be made
    // into one.
    request.pngDir = dir.Path() + "/file";
    std::string error;
    EXPECT_FALSE(HostGXOpenVideo(request, &error));
    EXPECT_NE(error.find("PNG folder"), std::string::npos) << error;
    // A refused open must leave no context in force.
    EXPECT_EQ(HostGXContextInForce(), HostGXContextKind::None);
}

TEST(GXVideoNoneOwnProcessTest, NoneDrawsThroughTheNullBackend)
{
    SKIP_IN_A_SHARED_PROCESS();
    HostGXVideoRequest request;
    request.output = HostVideoOutput::None;
    std::string error;
    ASSERT_TRUE(HostGXOpenVideo(request, &error)) << error;
    // Here None goes with success: the open worked, and no context was needed for a backend that
    // does not draw.
    EXPECT_EQ(HostGXContextInForce(), HostGXContextKind::None);
    EXPECT_FALSE(HostGXGetBackend().Draws());
}

// A window asked for with --headless: drawn off screen, no PNG frames.
bool OpenHeadlessWindowRequest(std::string *error)
{
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Window;
    request.headless = true;
    return HostGXOpenVideo(request, error);
}

TEST(GXVideoHeadlessOwnProcessTest, HeadlessWindowRequestDrawsWithoutAWindow)
{
    SKIP_IN_A_SHARED_PROCESS();
    std::string error;
    if (!OpenHeadlessWindowRequest(&error))
        CITYDRIVE_SKIP_WITHOUT_GL(error);
    EXPECT_EQ(HostGXContextInForce(), HostGXContextKind::Headless);
    EXPECT_TRUE(HostGXGetBackend().Draws());
}

// Headless with no PNG frames nothing reads a display buffer: a display copy is left out, and the
// clear it asks of the EFB is still made.
TEST(GXVideoUnseenDisplayOwnProcessTest, HeadlessWithoutPngLeavesDisplayCopiesOutButClearsTheEFB)
{
    SKIP_IN_A_SHARED_PROCESS();
    std::string error;
    if (!OpenHeadlessWindowRequest(&error))
        CITYDRIVE_SKIP_WITHOUT_GL(error);
    // The EFB is filled with one colour and the copy clear is then set to another, so finding 10,
    // 20, 30 afterwards proves that GXCopyDisp itself did the clear.
    GXSetCopyClear(GXColor{200, 100, 50, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    GXSetCopyClear(GXColor{10, 20, 30, 255}, kHostGXMaxZ);
    GXSetDispCopySrc(0, 0, 64, 48);
    GXSetDispCopyDst(64, 48);
    GXSetDispCopyYScale(1.0f);
    // Far smaller than a 64 x 48 picture: the address names the display buffer, and the pixels are
    // asked of the backend through ReadDisplayBuffer.
    static u8 xfb[16];
    GXCopyDisp(xfb, GX_TRUE);
    std::vector<u8> efb(64 * 48 * 4);
    ASSERT_TRUE(HostGXReadEFB(0, 0, 64, 48, efb.data()));
    size_t uncleared = 0;
    for (size_t i = 0; i < efb.size(); i += 4)
        uncleared += efb[i] != 10 || efb[i + 1] != 20 || efb[i + 2] != 30;
    EXPECT_EQ(uncleared, 0u);
    // Filled with 1 beforehand. The byte 200 is the red the EFB held before the copy and occurs
    // neither in this fill nor in the clear colour, so finding it would mean that the copy had
    // been made.
    std::vector<u8> shown(64 * 48 * 4, 1);
    ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 64, 48, shown.data()));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u8(200)), 0) << "the copy was made";
}

TEST(GXVideoNoDisplayOwnProcessTest, WindowWithNoDisplayIsRefusedNamingTheCause)
{
    SKIP_IN_A_SHARED_PROCESS();
    // This process only: no display to open a window on.
    unsetenv("DISPLAY");
    // Either variable can lead to a display, X11 or Wayland, so both have to go.
    unsetenv("WAYLAND_DISPLAY");
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Window;
    std::string error;
    EXPECT_FALSE(HostGXOpenVideo(request, &error));
    EXPECT_EQ(error, "no display for a window (DISPLAY is not set); use --headless");
    EXPECT_EQ(HostGXContextInForce(), HostGXContextKind::None);
}

TEST(GXVideoPngOwnProcessTest, PngOutputWritesEveryNthShownFrameAtTheDisplaySize)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder dir("gx_context_test");
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Png;
    request.pngDir = dir.Path();
    request.screenshotEvery = 3;
    std::string error;
    if (!HostGXOpenVideo(request, &error))
        CITYDRIVE_SKIP_WITHOUT_GL(error);
    ASSERT_EQ(HostGXContextInForce(), HostGXContextKind::Headless);
    static u8 buffers[2][16];
    VIInit();
    HostTestClockEnable(true);
    // This wait comes before any frame buffer is set and does not count as a shown frame: with the
    // loop there are eight waits, but seven frames at the end.
    VIWaitForRetrace();
    // The game's pool left without room for a frame's pixels (640 x 480 x 4 bytes), small blocks
    // still to be had: the frames are the host's own.
    std::vector<void *> held;
    constexpr int kRoom = 512 * 1024;
    // Each turn takes all but 256 KiB of the largest free block, until none is over 512 KiB. A 2
    // MiB block loses 1835008 bytes and keeps about 262144, well short of the 1228800 a frame's
    // pixels need.
    for (int largest = bLargestMalloc(MAIN_MEMORY_POOL); largest > kRoom; largest = bLargestMalloc(MAIN_MEMORY_POOL))
        held.push_back(bMalloc(largest - kRoom / 2, MAIN_MEMORY_POOL));
    for (int frame = 0; frame < 7; ++frame)
    {
        VISetNextFrameBuffer(buffers[frame % 2]);
        // Only the first frame is black, and it still counts as shown, which keeps the numbering
        // at 3 and 6.
        VISetBlack(frame == 0);
        VIFlush();
        VIWaitForRetrace();
    }
    for (void *p : held)
        bFree(p);
    HostTestClockEnable(false);
    EXPECT_EQ(HostGXShownFrames(), 7u);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order, so the names are sorted before the
    // comparison. Comparing the whole list also catches a PNG that should not be there.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame_000003.png", "frame_000006.png"}));
    // No display copy is made in this test, yet the PNGs must have the full size of the render
    // mode.
    for (const std::string &name : names)
        EXPECT_EQ(PngSize(dir.Path() + "/" + name),
                  std::make_pair(u32(GXNtsc480IntDf.fbWidth), u32(GXNtsc480IntDf.xfbHeight)));
}
} // namespace

// --draw written: a frame is drawn only when it can reach a written PNG. One display copy a
// retrace draws the four frames shown up to each written retrace (the frame shown there, up to
// two retraces late, and the one before it); a frame spanning three retraces widens the window
// so that the frame on screen at the written retrace and its predecessor are still drawn.
TEST(GXVideoDrawWrittenOwnProcessTest, OnlyFramesThatReachAWrittenPngAreDrawn)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder dir("gx_context_test");
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Png;
    request.pngDir = dir.Path();
    request.screenshotEvery = 30;
    request.drawWrittenOnly = true;
    std::string error;
    if (!HostGXOpenVideo(request, &error))
        CITYDRIVE_SKIP_WITHOUT_GL(error);
    HostGXBackend &backend = HostGXGetBackend();
    static u8 buffer[16];
    std::vector<u32> drawnAt; // the retrace each drawn frame is first shown at
    // shown counts the retraces already past, so the frame decided in this pass first appears at
    // shown + 1. The written retraces are 30 and 60, and the first window opens when shown is 26,
    // at retrace 27.
    for (u32 shown = 0; shown < 60; ++shown)
    {
        HostGXFrameCopied();
        // Read between HostGXFrameCopied, which settles whether the coming frame is drawn, and the
        // show that moves the count on.
        if (backend.drawing)
            drawnAt.push_back(shown + 1);
        HostGXShowFrame(buffer, 4, 4, false);
    }
    EXPECT_EQ(drawnAt, (std::vector<u32>{27, 28, 29, 30, 57, 58, 59, 60}));

    drawnAt.clear();
    // Frames now start at 61, 64, 67 and so on, each staying for three retraces. The one from 88
    // is on screen at the written retrace 90 and 85 comes before it; for 120 they are 118 and 115.
    for (u32 shown = 60; shown < 120; shown += 3)
    {
        HostGXFrameCopied();
        if (backend.drawing)
            drawnAt.push_back(shown + 1);
        for (int retrace = 0; retrace < 3; ++retrace)
            HostGXShowFrame(buffer, 4, 4, false);
    }
    EXPECT_EQ(drawnAt, (std::vector<u32>{85, 88, 115, 118}));
    backend.drawing = true;
}

// --screenshot-frames: only the listed shown frames become PNGs, and with --draw written only the
// frames that can reach one of them are drawn (the same window as every Nth frame's), none after
// the last.
TEST(GXVideoScreenshotFramesOwnProcessTest, OnlyListedFramesAreWrittenAndDrawn)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder dir("gx_context_test");
    HostGXVideoRequest request;
    request.output = HostVideoOutput::Png;
    request.pngDir = dir.Path();
    request.screenshotFrames = {5, 13, 29};
    request.drawWrittenOnly = true;
    std::string error;
    // The order of the list is checked by HostGXOpenVideo as well, not just by the option parser.
    // The refusal comes first and must not use up the process's one opening, as the valid request
    // follows.
    HostGXVideoRequest unordered = request;
    unordered.screenshotFrames = {13, 5};
    EXPECT_FALSE(HostGXOpenVideo(unordered, &error));
    EXPECT_NE(error.find("--screenshot-frames"), std::string::npos) << error;
    if (!HostGXOpenVideo(request, &error))
        CITYDRIVE_SKIP_WITHOUT_GL(error);
    HostGXBackend &backend = HostGXGetBackend();
    static u8 buffer[16];
    std::vector<u32> drawnAt; // the retrace each drawn frame is first shown at
    // Covers the listed frames 5 and 13, whose windows are 2 to 5 and 10 to 13. Frame 1, the gap
    // from 6 to 9 and everything from 14 to 20 stay undrawn.
    for (u32 shown = 0; shown < 20; ++shown)
    {
        HostGXFrameCopied();
        if (backend.drawing)
            drawnAt.push_back(shown + 1);
        HostGXShowFrame(buffer, 4, 4, false);
    }
    EXPECT_EQ(drawnAt, (std::vector<u32>{2, 3, 4, 5, 10, 11, 12, 13}));

    // Frames spanning three retraces: the one on screen at 29 (first shown at 27) and the one before it.
    drawnAt.clear();
    // Goes on to retrace 44, well past the last listed frame. The frames that start at 30, 33 and
    // later can reach no PNG, so the list must end at 27.
    for (u32 shown = 20; shown < 44; shown += 3)
    {
        HostGXFrameCopied();
        if (backend.drawing)
            drawnAt.push_back(shown + 1);
        for (int retrace = 0; retrace < 3; ++retrace)
            HostGXShowFrame(buffer, 4, 4, false);
    }
    EXPECT_EQ(drawnAt, (std::vector<u32>{24, 27}));
    // The last frames were not drawn and left this false, so it is switched back on.
    backend.drawing = true;

    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Of 44 shown frames, just the three listed ones are on disk, named by their shown number and
    // not by their place in the list.
    EXPECT_EQ(names, (std::vector<std::string>{"frame_000005.png", "frame_000013.png", "frame_000029.png"}));
}
