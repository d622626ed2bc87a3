#include "host/arq.h"

#include "host/ar.h"
#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace
{
// Two FIFO lists, high priority first. Lock order: the interrupt lock before the queue's.
struct Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    ARQRequest *head[2] = {};
    ARQRequest *tail[2] = {};
    u32 pending = 0;
    bool hold = false;
    bool working = false; // a request popped by the DMA thread, until its callback has returned
    bool threadStarted = false;
    // Stepped: copied, their callbacks waiting for the next quiet point (HostARQDeliverCompleted),
    // in the order they were copied. A poster that looks at once would otherwise see the copy done
    // or not as the host's speed has it.
    static constexpr int kMaxParked = 128;
    ARQRequest *parked[kMaxParked] = {};
    int numParked = 0;
};

Queue &TheQueue()
{
    // Never destroyed (threads may use it at exit), and not from the game's heap.
    alignas(Queue) static unsigned char storage[sizeof(Queue)];
    static Queue *queue = new (storage) Queue;
    return *queue;
}

ARQRequest *PopLocked(Queue &q)
{
    if (q.hold)
        return nullptr;
    for (int p = 1; p >= 0; --p)
        if (ARQRequest *r = q.head[p])
        {
            q.head[p] = r->next;
            if (!q.head[p])
                q.tail[p] = nullptr;
            r->next = nullptr;
            --q.pending;
            return r;
        }
    return nullptr;
}

void Copy(ARQRequest *r)
{
    u8 *aram = HostARAMData();
    uintptr_t aramAddr = r->type == ARQ_TYPE_MRAM_TO_ARAM ? r->dest : r->source;
    if (r->type > ARQ_TYPE_ARAM_TO_MRAM || aramAddr > ARGetSize() || r->length > ARGetSize() - aramAddr)
    {
        OSReport("ARQ: transfer of %u bytes at auxiliary-RAM address 0x%lx (type %u) refused\n", r->length,
                 static_cast<unsigned long>(aramAddr), r->type);
        return;
    }
    if (r->length == 0)
        return;
    if (r->type == ARQ_TYPE_MRAM_TO_ARAM)
        std::memcpy(aram + aramAddr, reinterpret_cast<const void *>(r->source), r->length);
    else
        std::memcpy(reinterpret_cast<void *>(r->dest), aram + aramAddr, r->length);
}

// Copies and completes one request; the caller holds the interrupt lock.
void Complete(ARQRequest *r)
{
    Copy(r);
    if (r->callback)
        r->callback(r);
}

// Stepped: a request the DMA thread would take next is copied on the posting thread and parked
// as that thread parks it. Nothing looks at a copy before its callback at the next quiet point, so
// the copy's moment does not matter, and the DMA thread is not woken for each request. A queue
// that holds requests, has one in hand or is waiting for room keeps its order: the DMA thread
// takes the request then.
bool CopyAtOnce(Queue &q, ARQRequest *r)
{
    BOOL level = OSDisableInterrupts();
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.hold && !q.working && q.pending == 0 && q.numParked < Queue::kMaxParked)
        {
            Copy(r);
            q.parked[q.numParked++] = r;
            done = true;
        }
    }
    OSRestoreInterrupts(level);
    return done;
}

[[noreturn]] void DmaThread()
{
    Queue &q = TheQueue();
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(q.mutex);
            q.changed.wait(lock, [&q] { return !q.hold && q.pending > 0 && q.numParked < Queue::kMaxParked; });
        }
        BOOL level = OSDisableInterrupts();
        ARQRequest *r;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            r = q.numParked < Queue::kMaxParked ? PopLocked(q) : nullptr;
            q.working = r != nullptr;
        }
        if (r && HostSteppedOn())
        {
            Copy(r);
            std::lock_guard<std::mutex> lock(q.mutex);
            q.parked[q.numParked++] = r;
        }
        else if (r)
            Complete(r);
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            q.working = false;
        }
        OSRestoreInterrupts(level);
        HostSteppedKick(); // the queue is idle: the program may be quiet now
    }
}
} // namespace

void ARQInit()
{
    Queue &q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.threadStarted)
        return;
    q.threadStarted = true;
    // Lives as long as the process, as the console's DMA engine does.
    std::thread(DmaThread).detach();
}

void ARQPostRequest(ARQRequest *request, u32 owner, u32 type, u32 priority, uintptr_t source, uintptr_t dest,
                    u32 length, ARQCallback callback)
{
    if (!request)
        return;
    // A request posted again while still queued moves to the back instead of linking twice.
    ARQRemoveRequest(request);
    request->next = nullptr;
    request->owner = owner;
    request->type = type;
    request->priority = priority ? ARQ_PRIORITY_HIGH : ARQ_PRIORITY_LOW;
    request->source = source;
    request->dest = dest;
    request->length = length;
    request->callback = callback;
    Queue &q = TheQueue();
    if (HostSteppedOn() && CopyAtOnce(q, request))
        return;
    std::lock_guard<std::mutex> lock(q.mutex);
    int p = static_cast<int>(request->priority);
    if (q.tail[p])
        q.tail[p]->next = request;
    else
        q.head[p] = request;
    q.tail[p] = request;
    ++q.pending;
    q.changed.notify_all();
}

BOOL ARQRemoveRequest(ARQRequest *request)
{
    Queue &q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (int p = 0; p < 2; ++p)
    {
        ARQRequest *prev = nullptr;
        for (ARQRequest *r = q.head[p]; r; prev = r, r = r->next)
        {
            if (r != request)
                continue;
            (prev ? prev->next : q.head[p]) = r->next;
            if (q.tail[p] == r)
                q.tail[p] = prev;
            r->next = nullptr;
            --q.pending;
            HostSteppedKick();
            return 1;
        }
    }
    return 0;
}

void ARQHostHoldRequests(bool hold)
{
    Queue &q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.hold = hold;
    q.changed.notify_all();
    HostSteppedKick();
}

u32 ARQHostPendingCount()
{
    Queue &q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.pending;
}

void ARQHostCompleteQueued()
{
    Queue &q = TheQueue();
    HostARQDeliverCompleted();
    BOOL level = OSDisableInterrupts();
    for (;;)
    {
        ARQRequest *r;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            r = PopLocked(q);
            q.working = r != nullptr;
        }
        if (!r)
            break;
        Complete(r);
    }
    OSRestoreInterrupts(level);
}

bool HostARQIdle()
{
    Queue &q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // With every parking place taken the queue waits for a quiet point, as an empty one does.
    return !q.working && (q.hold || q.pending == 0 || q.numParked == Queue::kMaxParked);
}

bool HostARQDeliverCompleted()
{
    Queue &q = TheQueue();
    ARQRequest *done[Queue::kMaxParked];
    int count;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        count = q.numParked;
        for (int i = 0; i < count; ++i)
            done[i] = q.parked[i];
        q.numParked = 0;
        // Only a DMA thread that waits for room has anything to do: the others would only block again.
        if (count > 0 && q.pending > 0)
            q.changed.notify_all();
    }
    if (count == 0)
        return false;
    BOOL level = OSDisableInterrupts();
    for (int i = 0; i < count; ++i)
        if (done[i]->callback)
            done[i]->callback(done[i]);
    OSRestoreInterrupts(level);
    return true;
}
