/*
 * Tracks how far the graphics back end has got and tells the game through draw-done and draw-sync
 * callbacks. Each marker puts a fence into the back end and an entry with a rising serial on one
 * queue. Poll, which acts only on the drawing thread, takes reached entries off the front and runs
 * their callbacks; waits alternate Poll with short sleeps. The queue, tokens and callbacks share
 * one mutex, and where interrupts are also taken they come before it, never while it is held.
 * Start-up, pixel format and copy-clear settings are handled here too.
 */
#include "host/gx_sync.h"

#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_displaylist.h"
#include "host/os_internal.h"
#include "host/os_interrupt.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace
{
// How long one sleep of a wait lasts before it looks again.
constexpr u32 kWaitSliceMs = 5;

// One queued marker. Serials start at 1, so a lastSerial of 0 means nothing was reached yet.
struct Completion
{
    bool drawDone; // a draw-done marker, else a draw-sync token
    u16 token;
    u64 fence;
    u32 serial;
    // Set when WaitStep has waited the fence out; later code must test it before handing the fence
    // to the back end again.
    bool passed; // the fence has passed (and is gone)
};

struct SyncState
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Completion> pending;
    u32 nextSerial = 1;
    u32 lastSerial = 0; // the last completion reached
    bool held = false;
    u16 lastToken = 0;
    GXDrawDoneCallback drawDone = nullptr;
    GXDrawSyncCallback drawSync = nullptr;
};

SyncState &Sync()
{
    // Allocated once and never freed, so it stays usable while other statics are destroyed at
    // exit.
    static SyncState *state = new SyncState;
    return *state;
}

GXFifoObj gFifo;

// The returned serial is what WaitFor takes. The token means something only for a draw-sync entry;
// draw-done markers pass 0.
u32 Queue(bool drawDone, u16 token)
{
    HostGXBackend &backend = HostGXGetBackend();
    u64 fence = backend.InsertFence();
    SyncState &sync = Sync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    u32 serial = sync.nextSerial++;
    sync.pending.push_back(Completion{drawDone, token, fence, serial, false});
    return serial;
}

// Takes the oldest completion off the queue when it has been reached; its callback is run by the
// caller, under the interrupt lock, after the queue's lock is let go.
bool TakeReached(Completion *out)
{
    SyncState &sync = Sync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    if (sync.held || sync.pending.empty())
        return false;
    // Only the oldest entry is looked at, so completions are reported in the order they were
    // queued even if a later fence has already passed.
    Completion &front = sync.pending.front();
    if (!front.passed && !HostGXGetBackend().FencePassed(front.fence))
        return false;
    *out = front;
    sync.pending.pop_front();
    sync.lastSerial = out->serial;
    if (!out->drawDone)
        sync.lastToken = out->token;
    return true;
}

void Poll()
{
    if (!HostGXOnDrawingThread())
        return;
    SyncState &sync = Sync();
    // Interrupts stay off over the whole batch, so the callbacks run as they would from an
    // interrupt.
    BOOL level = OSDisableInterrupts();
    Completion done;
    bool any = false;
    while (TakeReached(&done))
    {
        any = true;
        GXDrawDoneCallback drawDone;
        GXDrawSyncCallback drawSync;
        {
            // The callbacks are fetched again for each completion, so one that replaces itself
            // takes effect from the next entry. They run with the mutex free, since a callback may
            // call functions here that lock it.
            std::lock_guard<std::mutex> lock(sync.mutex);
            drawDone = sync.drawDone;
            drawSync = sync.drawSync;
        }
        if (done.drawDone && drawDone)
            drawDone();
        else if (!done.drawDone && drawSync)
            drawSync(done.token);
    }
    OSRestoreInterrupts(level);
    if (any)
        sync.changed.notify_all();
}

// One blocking step of a wait: sleeps on the oldest fence while it has not passed, else on the
// queue's change (a release while completions are held), each for at most timeoutMs. Called with
// the queue's lock taken; returns with it taken.
void WaitStep(std::unique_lock<std::mutex> &lock, u32 timeoutMs)
{
    SyncState &sync = Sync();
    Completion *front = sync.pending.empty() ? nullptr : &sync.pending.front();
    // Fences are waited on only by the drawing thread; any other thread sleeps on the condition
    // variable instead.
    if (!sync.held && front && !front->passed && HostGXOnDrawingThread())
    {
        if (HostGXGetBackend().WaitFence(front->fence, timeoutMs))
            front->passed = true;
        return;
    }
    // Sleeping does not hold interrupts: the timer and the devices go on meanwhile.
    bool interrupts = HostInterruptsHeld();
    if (interrupts)
    {
        // The mutex is dropped around both interrupt calls to keep the order of interrupts first,
        // mutex second; taking them the other way round could deadlock with Poll. A notification
        // sent in the gap may be missed, which costs at most timeoutMs.
        lock.unlock();
        HostInterruptsRelease();
        lock.lock();
    }
    sync.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs));
    if (interrupts)
    {
        lock.unlock();
        HostInterruptsAcquire();
        lock.lock();
    }
}

// Sleeps until the completion numbered serial was reached.
void WaitFor(u32 serial)
{
    SyncState &sync = Sync();
    for (;;)
    {
        // Polls before taking the lock, because Poll locks the same mutex and std::mutex cannot be
        // locked twice by one thread.
        Poll();
        std::unique_lock<std::mutex> lock(sync.mutex);
        // Serials rise in queue order, so reaching a later one also ends the wait. An empty queue
        // ends it too, as nothing is left to wait for.
        if (sync.lastSerial >= serial || (sync.pending.empty() && sync.nextSerial > serial))
            return;
        WaitStep(lock, kWaitSliceMs);
    }
}
} // namespace

// base and size are only logged. The back end is given the pixel format after the state reset,
// because resetting the record alone does not reach it.
GXFifoObj *GXInit(void *base, u32 size)
{
    HOST_GX_LOG("GXInit", "%p, %u", base, size);
    HostGXResetSync();
    HostGXResetRecorder();
    HostGXResetState();
    HostGXBackend &backend = HostGXGetBackend();
    backend.SetPixelFmt(HostGXState().pixel.format, HostGXState().pixel.zFormat);
    return &gFifo;
}

void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt)
{
    HOST_GX_LOG("GXSetPixelFmt", "%d, %d", int(pixelFmt), int(zFmt));
    GXState::Pixel &pixel = HostGXState().pixel;
    pixel.format = pixelFmt;
    pixel.zFormat = zFmt;
    HostGXGetBackend().SetPixelFmt(pixelFmt, zFmt);
}

void GXSetCopyClear(GXColor clearColor, u32 clearZ)
{
    HOST_GX_LOG("GXSetCopyClear", "%u, %u, %u, %u, %u", clearColor.r, clearColor.g, clearColor.b, clearColor.a, clearZ);
    GXState::CopyClear &clear = HostGXState().copyClear;
    clear.colour = clearColor;
    // Keeps the low 24 bits: 0x1000000 becomes 0.
    clear.z = clearZ & kHostGXMaxZ;
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback)
{
    HOST_GX_LOG("GXSetDrawDoneCallback", "%s", callback ? "callback" : "null");
    SyncState &sync = Sync();
    // With interrupts off, the exchange cannot fall in the middle of a batch of callbacks in Poll.
    BOOL level = OSDisableInterrupts();
    GXDrawDoneCallback old;
    {
        std::lock_guard<std::mutex> lock(sync.mutex);
        old = sync.drawDone;
        sync.drawDone = callback;
    }
    OSRestoreInterrupts(level);
    return old;
}

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback)
{
    HOST_GX_LOG("GXSetDrawSyncCallback", "%s", callback ? "callback" : "null");
    SyncState &sync = Sync();
    BOOL level = OSDisableInterrupts();
    GXDrawSyncCallback old;
    {
        std::lock_guard<std::mutex> lock(sync.mutex);
        old = sync.drawSync;
        sync.drawSync = callback;
    }
    OSRestoreInterrupts(level);
    return old;
}

void GXSetDrawDone()
{
    HOST_GX_LOG("GXSetDrawDone", "%s", "");
    Queue(true, 0);
}

void GXDrawDone()
{
    HOST_GX_LOG("GXDrawDone", "%s", "");
    u32 serial = Queue(true, 0);
    // The fence must be queued before the flush so that it is handed on with the draws it follows.
    // The wait also runs the callbacks of earlier markers.
    HostGXGetBackend().Flush();
    WaitFor(serial);
}

void GXSetDrawSync(u16 token)
{
    HOST_GX_LOG("GXSetDrawSync", "%u", token);
    Queue(false, token);
}

u16 GXReadDrawSync()
{
    // Picks up tokens reached since the last poll. Off the drawing thread it does nothing, and the
    // token recorded last is returned.
    Poll();
    SyncState &sync = Sync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    return sync.lastToken;
}

void GXFlush()
{
    HOST_GX_LOG("GXFlush", "%s", "");
    HostGXGetBackend().Flush();
    Poll();
}

void GXPixModeSync()
{
    HOST_GX_LOG("GXPixModeSync", "%s", "");
}

void HostGXClearEFB()
{
    const GXState::CopyClear &clear = HostGXState().copyClear;
    HostGXGetBackend().ClearEFB(clear.colour, clear.z);
}

bool HostGXReadEFB(int x, int y, int width, int height, u8 *rgba)
{
    return HostGXGetBackend().ReadEFB(x, y, width, height, rgba);
}

void HostGXPollSync()
{
    Poll();
}

// Makes one wait step, then runs whatever was reached. It may return with entries still pending,
// so a caller that needs a certain completion has to loop.
void HostGXWaitSync(u32 timeoutMs)
{
    SyncState &sync = Sync();
    {
        std::unique_lock<std::mutex> lock(sync.mutex);
        if (sync.pending.empty())
            return;
        WaitStep(lock, timeoutMs);
    }
    Poll();
}

void HostGXHoldCompletions(bool hold)
{
    SyncState &sync = Sync();
    {
        std::lock_guard<std::mutex> lock(sync.mutex);
        sync.held = hold;
    }
    // Wakes sleeping waits so that a release is noticed at once rather than at the end of their
    // time slice.
    sync.changed.notify_all();
}

u32 HostGXPendingCompletions()
{
    SyncState &sync = Sync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    return u32(sync.pending.size());
}

void HostGXResetSync()
{
    SyncState &sync = Sync();
    BOOL level = OSDisableInterrupts();
    std::deque<Completion> pending;
    {
        std::lock_guard<std::mutex> lock(sync.mutex);
        // The queue is emptied by a swap, so the fences can be waited for below without the mutex.
        // The dropped entries run no callbacks.
        pending.swap(sync.pending);
        // Counts every serial handed out as reached, which ends waits in progress: with nextSerial
        // at 5, a wait for 4 returns.
        sync.lastSerial = sync.nextSerial - 1;
        sync.held = false;
        sync.lastToken = 0;
        sync.drawDone = nullptr;
        sync.drawSync = nullptr;
    }
    OSRestoreInterrupts(level);
    // Fences still open are waited out so that none is left behind.
    if (HostGXOnDrawingThread())
        for (Completion &c : pending)
            if (!c.passed)
                HostGXGetBackend().WaitFence(c.fence, 1000);
    sync.changed.notify_all();
}
