#include "render/draw_sync.h"

#include "base/bprintf.h"
#include "host/gx_metric.h"
#include "host/gx_sync.h"
#include "host/vi.h"
#include "render/frame_counter.h"

std::atomic<unsigned char> bDrawDoneEncountered{0};
std::atomic<u16> e_sync{0};
u16 last_sync_token = 0;
u16 e_endsync = 0;
u16 __sync_token = 0;
int e_resync = 0;
int e_keepalive = 0;
unsigned int eMAX_ITERATIONS = 0x3000000;
unsigned char bESyncError = 0;
unsigned char bHangDiagnose = 0;

namespace
{
// The console's poll takes some ten nanoseconds: its limit of 0x3000000 polls is about half a
// second of waiting, which a wait of slices of 1 ms keeps.
constexpr u32 kDrawDoneWaitSliceMs = 1;
constexpr unsigned long long kPollsPerWaitSlice = 100000;
} // namespace
unsigned int e_retrace_count = 0;

void cb_PreRetrace(u32) {}

void cb_PostRetrace(u32)
{
    LastFrameCounterTick = bGetTicker();
    FrameCounter += 1;
}

void cb_DrawDone()
{
    bDrawDoneEncountered = 1;
}

void sync_cb(u16 token)
{
    e_sync = token;
}

u16 eEmitSync(unsigned char bFlush)
{
    last_sync_token = static_cast<u16>(last_sync_token + 1);
    GXSetDrawSync(last_sync_token);
    if (bFlush)
        GXFlush();
    return last_sync_token;
}

void eSendDrawDone(unsigned char bFlush)
{
    bDrawDoneEncountered = 0;
    GXSetDrawDone();
    if (bFlush)
        GXFlush();
}

unsigned char eIsDrawDone()
{
    // The host delivers completions when it is looked at, as the hardware raises its interrupt.
    HostGXPollSync();
    return bDrawDoneEncountered;
}

bool IsSyncValid()
{
    if (e_sync == last_sync_token)
        return true;
    return GXReadDrawSync() == last_sync_token;
}

bool KeepAlive()
{
    unsigned int start = bGetTicker();
    u16 token = eEmitSync(1);
    for (;;)
    {
        HostGXWaitSync(kDrawDoneWaitSliceMs);
        if (e_sync == token)
            return true;
        // With nothing in flight the token has passed without a callback to see it, and no
        // completion can come any more: waiting on would spin while the clock stands still.
        if (HostGXPendingCompletions() == 0)
            break;
        float waited = bGetTickerDifference(start, bGetTicker());
        if (waited > kKeepAliveMilliseconds || waited < 0.0f)
            break;
    }
    return GXReadDrawSync() == token;
}

void eWaitDrawDone()
{
    unsigned long long iterations = 0;
    for (;;)
    {
        if (eIsDrawDone())
            return;
        if (eMAX_ITERATIONS == 0)
            return;
        ++iterations;
        // With nothing left in flight on the host no interrupt can come any more (the marker was
        // reached without a callback to see it): polling on to the limit would only burn time.
        if (iterations >= eMAX_ITERATIONS || bESyncError || HostGXPendingCompletions() == 0)
            break;
        // The host sleeps on the processor's progress instead of spinning; a slept slice stands
        // for the polls the console would have made in it, so the limit keeps its time.
        HostGXWaitSync(kDrawDoneWaitSliceMs);
        iterations += kPollsPerWaitSlice - 1;
    }
    if (bHangDiagnose)
        eDiagnoseHang();
    if (IsSyncValid())
        ++e_resync;
    else if (KeepAlive())
        ++e_keepalive;
}

void eWaitRetrace(unsigned int in)
{
    e_retrace_count = in ? in : VIGetRetraceCount();
    // The host's wait passes the time to the next retrace; one that came meanwhile ends it at once.
    while (VIGetRetraceCount() == e_retrace_count)
        VIWaitForRetrace();
}

void eWaitUntilRenderingDone()
{
    GXSetDrawSync(__sync_token);
    GXFlush();
    while (GXReadDrawSync() != __sync_token)
        HostGXWaitSync(kDrawDoneWaitSliceMs);
    __sync_token = static_cast<u16>(__sync_token + 1);
}

void eHangMetric(unsigned char bEnable)
{
    if (!bEnable)
        GXSetGPMetric(GX_PERF0_NONE, GX_PERF1_NONE);
}

void eDiagnoseHang()
{
    // Sampled for a debugger to read; nothing acts on the result.
    u32 xfWaitIn = 0, xfWaitOut = 0, rasBusy = 0, clocks = 0;
    GXReadXfRasMetric(&xfWaitIn, &xfWaitOut, &rasBusy, &clocks);
    GXBool overhi = 0, underlow = 0, readIdle = 0, cmdIdle = 0, brkpt = 0;
    GXGetGPStatus(&overhi, &underlow, &readIdle, &cmdIdle, &brkpt);
}
