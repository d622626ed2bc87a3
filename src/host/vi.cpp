/*
 * Keeps the video interface's state and its retraces, and carries frame buffers from the program
 * to the screen. A buffer moves in steps: VISetNextFrameBuffer notes it, VIFlush commits it, the
 * next Retrace turns it into a pending show, and HostVIService hands that to the graphics layer,
 * on the drawing thread only. Retraces come from a periodic alarm at the mode's rate, or from
 * moving the test clock on when that is in use. One mutex guards the shared state, and the
 * interrupt lock guards the alarm; code that needs both takes the interrupt lock first.
 */
#include "host/vi.h"

#include "host/gx_context.h"
#include "host/gx_sync.h"
#include "host/os_alarm.h"
#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_time.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// The standard modes differ only in TV mode, display-buffer mode and vertical filter: every one is
// 640 x 480 at video origin (40, 0) with all sample points at the pixel centre.
constexpr GXRenderModeObj StandardMode(VITVMode tvMode, VIXFBMode xfbMode, u8 f0, u8 f1, u8 f2, u8 f3)
{
    GXRenderModeObj mode{};
    mode.viTVmode = tvMode;
    mode.fbWidth = 640;
    mode.efbHeight = 480;
    mode.xfbHeight = 480;
    mode.viXOrigin = 40;
    mode.viYOrigin = 0;
    mode.viWidth = 640;
    mode.viHeight = 480;
    mode.xFBmode = xfbMode;
    for (auto &point : mode.sample_pattern)
        point[0] = point[1] = 6;
    // The four weights are mirrored about the middle one: 8, 8, 10, 12 becomes 8, 8, 10, 12, 10,
    // 8, 8. The last weight therefore counts once in the sum and the others twice.
    const u8 filter[7] = {f0, f1, f2, f3, f2, f1, f0};
    for (int i = 0; i < 7; ++i)
        mode.vfilter[i] = filter[i];
    return mode;
}
} // namespace

// The interlaced modes filter the two fields together; the progressive mode shows each frame as
// drawn. Both weight sets sum to 64.
constinit GXRenderModeObj GXNtsc480IntDf = StandardMode(VI_TVMODE_NTSC_INT, VI_XFBMODE_DF, 8, 8, 10, 12);
constinit GXRenderModeObj GXNtsc480Prog = StandardMode(VI_TVMODE_NTSC_PROG, VI_XFBMODE_SF, 0, 0, 21, 22);
constinit GXRenderModeObj GXMpal480IntDf = StandardMode(VI_TVMODE_MPAL_INT, VI_XFBMODE_DF, 8, 8, 10, 12);
constinit GXRenderModeObj GXEurgb60Hz480IntDf = StandardMode(VI_TVMODE_EURGB60_INT, VI_XFBMODE_DF, 8, 8, 10, 12);

namespace
{
// A picture due on screen, left by Retrace for HostVIService. There is a single slot: a later
// retrace with a new frame overwrites one not yet collected, so a slow drawing thread skips
// pictures instead of queueing them. The size is copied along, so a later VIConfigure does not
// alter it.
struct PendingShow
{
    bool pending;
    const void *buffer;
    bool black;
    int width;
    int height;
};

struct VideoState
{
    std::mutex mutex;
    std::condition_variable retraced;
    HostVIState shown{};
    // Set since the last flush.
    BOOL nextBlack = 1; // the console starts with the picture blacked out
    void *nextBuffer = nullptr;
    bool nextBufferSet = false;
    // Flushed, on screen from the next retrace.
    BOOL flushedBlack = 1;
    void *flushedBuffer = nullptr;
    bool flushedNewFrame = false;
    GXRenderModeObj mode = GXNtsc480IntDf;
    VIRetraceCallback pre = nullptr;
    VIRetraceCallback post = nullptr;
    u32 tvFormat = VI_NTSC;
    u32 dtvStatus = 0;
    PendingShow show{};
    // The retrace alarm; guarded by the interrupt lock.
    OSAlarm alarm{};
    bool alarmSet = false;
    u32 alarmHz = 0;
};

// Allocated once and not freed, so a retrace or a waiting thread during program exit still finds
// the mutex and the state alive.
VideoState &Video()
{
    static VideoState *state = new VideoState;
    return *state;
}

// The TV mode holds the format times 4 plus the scan kind, so dividing by 4 leaves the format.
// Anything other than VI_PAL runs at kHostRetraceHz.
u32 RateOf(const GXRenderModeObj &mode)
{
    u32 format = u32(mode.viTVmode) / 4;
    return format == VI_PAL ? kHostRetraceHzPal : kHostRetraceHz;
}

OSTime PeriodOf(u32 hz)
{
    return OS_TIMER_CLOCK / hz;
}

// The alarm's handler. Both callbacks run with the mutex free, because they may call VI functions
// that lock it and it is not recursive. The order matters: the count goes up first, and the
// flushed frame is looked at only after the pre callback, so a buffer flushed in that callback
// still makes this retrace.
void Retrace(OSAlarm *, OSContext *)
{
    VideoState &video = Video();
    VIRetraceCallback pre;
    u32 count;
    {
        std::lock_guard<std::mutex> lock(video.mutex);
        count = ++video.shown.retraceCount;
        pre = video.pre;
    }
    if (pre)
        pre(count);
    VIRetraceCallback post;
    {
        std::lock_guard<std::mutex> lock(video.mutex);
        if (video.flushedNewFrame)
        {
            video.flushedNewFrame = false;
            video.shown.shownBuffer = video.flushedBuffer;
            video.show = PendingShow{true, video.flushedBuffer, video.flushedBlack != 0, video.mode.fbWidth,
                                     video.mode.xfbHeight};
        }
        // Read only now, so a post callback installed by the pre callback already runs in this
        // retrace.
        post = video.post;
    }
    if (post)
        post(count);
    video.retraced.notify_all();
    // On another thread the picture stays pending until the drawing thread next calls
    // HostVIService.
    if (HostGXOnDrawingThread())
        HostVIService();
}

// Sets the retrace alarm at the mode's rate on the time base's period boundaries.
void StartRetraces(u32 hz)
{
    VideoState &video = Video();
    BOOL level = OSDisableInterrupts();
    // Callers come here every frame. At an unchanged rate the running alarm is left alone; it is
    // cancelled and set again only when the rate differs.
    if (!video.alarmSet || video.alarmHz != hz)
    {
        if (video.alarmSet)
            OSCancelAlarm(&video.alarm);
        else
            OSCreateAlarm(&video.alarm);
        video.alarmSet = true;
        video.alarmHz = hz;
        {
            std::lock_guard<std::mutex> lock(video.mutex);
            video.shown.retraceHz = hz;
        }
        OSSetPeriodicAlarm(&video.alarm, 0, PeriodOf(hz), Retrace);
    }
    OSRestoreInterrupts(level);
}

// The mutex is let go before StartRetraces, which locks it itself when the rate changes.
void EnsureRetraces()
{
    VideoState &video = Video();
    u32 hz;
    {
        std::lock_guard<std::mutex> lock(video.mutex);
        hz = RateOf(video.mode);
    }
    StartRetraces(hz);
}

// Runs the change with the mutex held, so a change must not call anything that locks it again,
// such as HostVIGetState or another Update.
template <class Change>
void Update(Change change)
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    change(video);
}
} // namespace

void VIInit()
{
    EnsureRetraces();
    Update(
        [](VideoState &video)
        {
            video.shown.initialised = 1;
            video.shown.black = 1;
            video.nextBlack = 1;
            video.flushedBlack = 1;
        });
}

// The mode is copied, so the caller's object need not outlive the call. It applies at once,
// without waiting for a flush, and a new rate restarts the alarm.
void VIConfigure(const GXRenderModeObj *rm)
{
    if (!rm)
        return;
    Update([rm](VideoState &video) { video.mode = *rm; });
    StartRetraces(RateOf(*rm));
}

// Has no effect on the screen until VIFlush. A second call before the flush replaces the first
// buffer.
void VISetNextFrameBuffer(void *fb)
{
    Update(
        [fb](VideoState &video)
        {
            video.nextBuffer = fb;
            video.nextBufferSet = true;
        });
}

void VISetBlack(BOOL black)
{
    Update([black](VideoState &video) { video.nextBlack = black ? 1 : 0; });
}

// Commits what was set since the last flush. A picture already due is shown first. Without a new
// buffer, an earlier flushed frame still waiting for its retrace is kept; with one, it is
// replaced, so only the last buffer flushed before a retrace is shown.
void VIFlush()
{
    EnsureRetraces();
    HostVIService();
    BOOL level = OSDisableInterrupts();
    Update(
        [](VideoState &video)
        {
            video.flushedBlack = video.nextBlack;
            video.shown.black = video.nextBlack;
            if (video.nextBufferSet)
            {
                video.flushedBuffer = video.nextBuffer;
                video.flushedNewFrame = true;
                video.nextBufferSet = false;
            }
            ++video.shown.flushCount;
        });
    OSRestoreInterrupts(level);
}

namespace
{
std::atomic<double> gSteppedWaitSeconds{0.0};

// Moves the test clock on by ticksFrom(now). Under the program's stepped clock the others finish
// what they were given first, so that what lands before the time moves does not depend on the
// host's speed.
template <typename TicksFrom> void StepTestClock(TicksFrom ticksFrom)
{
    const auto start = std::chrono::steady_clock::now();
    if (HostSteppedOn())
        HostSteppedWaitQuiet();
    // The time is read after the quiet wait, so the step is worked out from the clock as the other
    // threads left it.
    HostTestClockAdvance(ticksFrom(OSGetTime()));
    HostVIService();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    gSteppedWaitSeconds.store(gSteppedWaitSeconds.load(std::memory_order_relaxed) + spent.count(),
                              std::memory_order_relaxed);
}
} // namespace

double HostVISteppedWaitSeconds()
{
    return gSteppedWaitSeconds.load(std::memory_order_relaxed);
}

// Moves the test clock by a fixed number of ticks, wherever that falls between retraces; with the
// real clock it does nothing.
void HostVISteppedPass(OSTime ticks)
{
    if (!HostTestClockOn())
        return;
    EnsureRetraces();
    HostVIService();
    StepTestClock([ticks](OSTime) { return ticks; });
}

// With the test clock on, nobody sleeps: time is moved to the next retrace. Otherwise the thread
// sleeps until Retrace has raised the count, then shows the picture that retrace brought if it is
// the drawing thread.
void VIWaitForRetrace()
{
    EnsureRetraces();
    HostVIService();
    VideoState &video = Video();
    if (HostTestClockOn())
    {
        StepTestClock(
            [](OSTime now)
            {
                const OSTime period = PeriodOf(HostVIGetState().retraceHz);
                // The distance to the next period boundary, where the alarm fires. With a period
                // of 1000, a time of 2500 gives 500, and a time of exactly 3000 gives 1000, never
                // 0, so each wait moves time on.
                return (now / period + 1) * period - now;
            });
        return;
    }
    // Sleeping does not hold interrupts: the timer and the devices go on meanwhile.
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    {
        std::unique_lock<std::mutex> lock(video.mutex);
        u32 start = video.shown.retraceCount;
        // The count decides, not the wake-up: a retrace counted just before this wait began may
        // notify only now, and must not end it. The 5 ms limit only makes the loop look again.
        while (video.shown.retraceCount == start)
            video.retraced.wait_for(lock, std::chrono::milliseconds(5));
    }
    if (held)
        HostInterruptsAcquire();
    HostThreadCancelPoint();
    HostVIService();
}

// Services the display too, so a drawing thread that waits by polling the count still gets its
// pictures shown.
u32 VIGetRetraceCount()
{
    HostVIService();
    return HostVIGetState().retraceCount;
}

// Returns the earlier callback so the caller can chain to it or restore it; null removes the
// callback.
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback)
{
    BOOL level = OSDisableInterrupts();
    VIRetraceCallback old = nullptr;
    Update(
        [&](VideoState &video)
        {
            old = video.pre;
            video.pre = callback;
        });
    OSRestoreInterrupts(level);
    return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback)
{
    BOOL level = OSDisableInterrupts();
    VIRetraceCallback old = nullptr;
    Update(
        [&](VideoState &video)
        {
            old = video.post;
            video.post = callback;
        });
    OSRestoreInterrupts(level);
    return old;
}

// The field of the coming retrace, from the parity of the count plus one: after 4 retraces the
// next is number 5, odd, so the field above; after 5 it is the field below. Modes whose scan kind
// is not 0 have no alternating fields.
u32 VIGetNextField()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    bool interlaced = u32(video.mode.viTVmode) % 4 == 0;
    if (!interlaced)
        return VI_FIELD_ABOVE;
    return (video.shown.retraceCount + 1) % 2 ? VI_FIELD_ABOVE : VI_FIELD_BELOW;
}

u32 VIGetTvFormat()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    return video.tvFormat;
}

u32 VIGetDTVStatus()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    return video.dtvStatus;
}

// Gives a copy made under the lock, so its fields belong together even if a retrace follows at
// once.
HostVIState HostVIGetState()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    return video.shown;
}

const GXRenderModeObj &HostVIRenderMode()
{
    return Video().mode;
}

void HostVISetTvFormat(u32 format)
{
    Update([format](VideoState &video) { video.tvFormat = format; });
}

void HostVISetDTVStatus(u32 status)
{
    Update([status](VideoState &video) { video.dtvStatus = status; });
}

// The pending show is taken and cleared in one locked step, so each is handed over once.
// HostGXShowFrame runs after the mutex is released, so a retrace on another thread need not wait
// for the drawing.
void HostVIService()
{
    if (!HostGXOnDrawingThread())
        return;
    PendingShow show;
    {
        VideoState &video = Video();
        std::lock_guard<std::mutex> lock(video.mutex);
        show = video.show;
        video.show.pending = false;
    }
    if (show.pending)
        HostGXShowFrame(show.buffer, show.width, show.height, show.black);
    HostGXPollSync();
}

// Puts back the starting mode, callbacks and buffers, and drops a picture not yet shown. The
// retrace and flush counts go on from where they were, and the alarm keeps running, at the default
// rate.
void HostVIReset()
{
    BOOL level = OSDisableInterrupts();
    Update(
        [](VideoState &video)
        {
            video.nextBlack = 1;
            video.nextBuffer = nullptr;
            video.nextBufferSet = false;
            video.flushedBlack = 1;
            video.flushedBuffer = nullptr;
            video.flushedNewFrame = false;
            video.shown.black = 1;
            video.shown.shownBuffer = nullptr;
            video.mode = GXNtsc480IntDf;
            video.pre = nullptr;
            video.post = nullptr;
            video.tvFormat = VI_NTSC;
            video.dtvStatus = 0;
            video.show = PendingShow{};
        });
    OSRestoreInterrupts(level);
    StartRetraces(kHostRetraceHz);
}
