#pragma once
// The driver's auxiliary-RAM service: a first-fit allocator of 32-byte blocks inside the pool the
// driver's options name, and 64 DMA slots through which main-RAM data is copied into auxiliary RAM,
// with a watchdog that posts a stalled transfer again. The allocator's records come from the
// library heap (SNDARAM_init) and are kept sorted by address; it runs under the library lock. The
// DMA slots are filled with interrupts disabled; their completion runs in interrupt context.
#include "host/arq.h"
#include "host/os_thread_queue.h"

#include <atomic>
#include <cstdint>

const int SNDARAM_BLOCK = 32;
const int SNDDRV_NUMDMABLOCKS = 64;
// A transfer still pending this many 100-Hz ticks after it was posted is posted again.
const uint32_t SNDDRV_DMATIMEOUT = 200;

struct SNDARAMREC
{
    uint32_t addr; // in blocks
    int32_t size;  // in blocks
};

struct SNDARAMSTATE
{
    uint16_t numallocs;
    uint16_t maxallocs;
    uint32_t startaddr; // in blocks
    uint32_t endaddr;   // in blocks, one past the pool
    SNDARAMREC *pr;     // maxallocs records sorted by addr
};

extern SNDARAMSTATE sndaram;

void SNDARAM_init(int n);
void SNDARAM_setpool(uint32_t addr, int size);
void SNDARAM_restore();
// Byte address of a run of at least size bytes, or 0 when none fits or the record table is full.
uint32_t SNDARAM_alloc(int size);
// An address that no record holds is ignored.
void SNDARAM_free(uint32_t addr);
// Bytes of the largest free run; its byte address in *addr.
int SNDARAM_largestfree(uint32_t *addr);
// Cuts a run of blocks to the pool.
void SNDARAM_constrain(uint32_t *start, int *size);

// Byte address, or 0. The program's vec.aramalloc hook when set.
uint32_t SNDPLATFORM_memalloc(int kind, int size);
int SNDPLATFORM_memfree(int kind, uint32_t addr);

// ---- DMA ----

// A DMA slot. The source is a host address (64 bits wide, unlike the console's u32).
struct SNDDRVDMATYPE
{
    std::atomic<int32_t> handle; // -1 = free
    ARQRequest arq;
    uint32_t priority; // 0 low, 1 high
    uintptr_t source;  // main RAM
    uint32_t dest;     // auxiliary RAM
    uint32_t length;   // bytes, a multiple of 32
    uint32_t tick;     // audiotick when posted
};

// The driver's DMA state; the completion writes dmatransferred and frees slots in interrupt context.
struct SNDDRVDMA
{
    std::atomic<int32_t> dmatransferred; // handle of the last transfer completed
    int32_t dmaissued;                   // next handle to give out
    SNDDRVDMATYPE dmablocks[SNDDRV_NUMDMABLOCKS];
    OSThreadQueue slotfreed; // a poster waiting for a free slot sleeps here
};

extern SNDDRVDMA snddrvdma;

// Posts a main-RAM to auxiliary-RAM transfer (priority 0 low, 1 high) and returns its handle;
// slot -1 takes a free slot (waiting for one when all 64 are busy), else the slot is posted again.
int SNDDRV_dmapost(int priority, const void *src, uint32_t dest, uint32_t length, int slot);
// All slots free, the handle counter at 0.
void SNDDRV_initdma();
// Withdraws every transfer still queued; the library calls it when it shuts down.
void SNDDRV_canceldma();
// Withdraws the queued transfers into bytes of auxiliary RAM from aram, waiting for one in flight,
// so that neither their source nor their destination is touched once its owner lets it go.
void SNDDRV_canceldmato(uint32_t aram, uint32_t bytes);
// Flushes the source and posts a low-priority transfer; the DMA handle.
int SNDPLATFORM_download(int kind, const void *src, int aramaddr, int size);
// 1 when the transfer is done, 0 while it is pending (a stalled one is posted again).
int SNDPLATFORM_downloadcomplete(int handle);

// The completion of every transfer (interrupt context).
void SNDDRV_dmcallback(ARQRequest *request);
// The slot that holds a handle, -1 when none does.
int SNDDRV_dmaslotof(int handle);
