#pragma once
// The auxiliary-RAM DMA queue. A request record is the caller's and must stay alive until its
// completion runs. A host DMA thread copies queued requests, high priority first and in posting
// order within a priority; every audio frame (host/ax.h) first completes whatever is still
// queued, so what the voices play never depends on that thread's timing. Each completion runs
// once, holding the interrupt lock, with the request; its owner field tells the caller's
// transfers apart.
#include "host/os_types.h"

#include <cstdint>

constexpr u32 ARQ_TYPE_MRAM_TO_ARAM = 0;
constexpr u32 ARQ_TYPE_ARAM_TO_MRAM = 1;
constexpr u32 ARQ_PRIORITY_LOW = 0;
constexpr u32 ARQ_PRIORITY_HIGH = 1;

struct ARQRequest;
// On the console the completion gets the request's address as a u32; host pointers do not fit
// one, so it gets the request itself.
typedef void (*ARQCallback)(ARQRequest *request);

struct ARQRequest
{
    ARQRequest *next; // queue link, the queue's own
    u32 owner;        // the caller's tag, handed back with the completion
    u32 type;         // ARQ_TYPE_*
    u32 priority;     // ARQ_PRIORITY_LOW or ARQ_PRIORITY_HIGH
    // Main-RAM sides are host addresses (a pointer as an integer); auxiliary-RAM sides are byte
    // addresses in auxiliary RAM. 64 bits wide, unlike the console's u32.
    uintptr_t source;
    uintptr_t dest;
    u32 length; // bytes; the console wants a multiple of 32
    ARQCallback callback;
};

// Starts the DMA thread once per run.
void ARQInit();
// Queues a transfer. A transfer that would pass the end of auxiliary RAM is reported and copies
// nothing, but still completes. callback may be null.
void ARQPostRequest(ARQRequest *request, u32 owner, u32 type, u32 priority, uintptr_t source, uintptr_t dest,
                    u32 length, ARQCallback callback);
// Withdraws a request that has not been copied yet; its completion will not run. False when it was
// not queued (done already, or never posted).
BOOL ARQRemoveRequest(ARQRequest *request);

// Host only, for tests: while held, posted requests stay queued (neither the DMA thread nor the
// audio frames copy them), as a transfer that stalls would. Releasing lets them complete.
void ARQHostHoldRequests(bool hold);
// Requests queued and not yet completed.
u32 ARQHostPendingCount();
// Completes every queued request now, unless held (the audio frame's first step).
void ARQHostCompleteQueued();
