// The DMA slots between main RAM and auxiliary RAM, and the watchdog that posts a stalled transfer
// again in its own slot.
#include "host/os_cache.h"
#include "host/os_interrupt.h"
#include "sound/snd_aram.h"
#include "sound/snd_sys.h"

SNDDRVDMA snddrvdma;

namespace
{
uint32_t RoundUp32(uint32_t n)
{
    return (n + 31u) & ~31u;
}

// Interrupts disabled.
int FreeSlot()
{
    for (int i = 0; i < SNDDRV_NUMDMABLOCKS; ++i)
        if (snddrvdma.dmablocks[i].handle.load() == -1)
            return i;
    return -1;
}

// Interrupts disabled.
void Post(SNDDRVDMATYPE &b)
{
    ARQPostRequest(&b.arq, static_cast<u32>(b.handle.load()), ARQ_TYPE_MRAM_TO_ARAM, b.priority, b.source, b.dest,
                   b.length, SNDDRV_dmcallback);
}

// Interrupts disabled: withdraws a stalled transfer and posts it again with the same parameters.
void RestoreDma(SNDDRVDMATYPE &b)
{
    // A request that the DMA is copying right now cannot be withdrawn; its completion is on its way.
    if (!ARQRemoveRequest(&b.arq))
        return;
    b.tick = sndgs.audiotick;
    Post(b);
}
} // namespace

void SNDDRV_initdma()
{
    BOOL level = OSDisableInterrupts();
    for (SNDDRVDMATYPE &b : snddrvdma.dmablocks)
        b.handle.store(-1);
    snddrvdma.dmaissued = 0;
    snddrvdma.dmatransferred.store(-1);
    OSInitThreadQueue(&snddrvdma.slotfreed);
    OSRestoreInterrupts(level);
}

void SNDDRV_canceldma()
{
    // The completion runs with interrupts disabled, so holding them here means every transfer is
    // either finished or still queued: the queued ones are withdrawn before their memory goes back.
    BOOL level = OSDisableInterrupts();
    for (SNDDRVDMATYPE &b : snddrvdma.dmablocks)
        if (b.handle.load() != -1)
        {
            ARQRemoveRequest(&b.arq);
            b.handle.store(-1);
        }
    OSWakeupThread(&snddrvdma.slotfreed);
    OSRestoreInterrupts(level);
}

void SNDDRV_canceldmato(uint32_t aram, uint32_t bytes)
{
    // As SNDDRV_canceldma, for the transfers into one block of auxiliary RAM only; one that the
    // DMA is copying right now cannot be withdrawn, so its completion is waited for (the sleep
    // lets go of the interrupt lock).
    BOOL level = OSDisableInterrupts();
    for (SNDDRVDMATYPE &b : snddrvdma.dmablocks)
    {
        const int h = b.handle.load();
        if (h == -1 || b.dest < aram || b.dest - aram >= bytes)
            continue;
        if (ARQRemoveRequest(&b.arq))
            b.handle.store(-1);
        else
            while (b.handle.load() == h)
                OSSleepThread(&snddrvdma.slotfreed);
    }
    OSWakeupThread(&snddrvdma.slotfreed);
    OSRestoreInterrupts(level);
}

int SNDDRV_dmapost(int priority, const void *src, uint32_t dest, uint32_t length, int slot)
{
    BOOL level = OSDisableInterrupts();
    if (slot < 0)
    {
        // With all 64 slots busy the poster sleeps (the sleep lets go of the interrupt lock) until a
        // completion frees one, instead of running past the table.
        while ((slot = FreeSlot()) < 0)
            OSSleepThread(&snddrvdma.slotfreed);
        SNDDRVDMATYPE &b = snddrvdma.dmablocks[slot];
        b.priority = priority ? ARQ_PRIORITY_HIGH : ARQ_PRIORITY_LOW;
        b.source = reinterpret_cast<uintptr_t>(src);
        b.dest = dest;
        b.length = RoundUp32(length);
        b.tick = sndgs.audiotick;
        b.handle.store(snddrvdma.dmaissued++);
    }
    SNDDRVDMATYPE &b = snddrvdma.dmablocks[slot];
    Post(b);
    int handle = b.handle.load();
    OSRestoreInterrupts(level);
    return handle;
}

void SNDDRV_dmcallback(ARQRequest *request)
{
    int handle = static_cast<int>(request->owner);
    snddrvdma.dmatransferred.store(handle);
    for (SNDDRVDMATYPE &b : snddrvdma.dmablocks)
        if (b.handle.load() == handle)
        {
            b.handle.store(-1);
            break;
        }
    OSWakeupThread(&snddrvdma.slotfreed);
}

int SNDDRV_dmaslotof(int handle)
{
    for (int i = 0; i < SNDDRV_NUMDMABLOCKS; ++i)
        if (snddrvdma.dmablocks[i].handle.load() == handle)
            return i;
    return -1;
}

int SNDPLATFORM_download(int, const void *src, int aramaddr, int size)
{
    DCFlushRange(const_cast<void *>(src), static_cast<u32>(size));
    return SNDDRV_dmapost(0, src, static_cast<uint32_t>(aramaddr), static_cast<uint32_t>(size), -1);
}

int SNDPLATFORM_downloadcomplete(int handle)
{
    BOOL level = OSDisableInterrupts();
    int slot = handle < 0 ? -1 : SNDDRV_dmaslotof(handle);
    if (slot >= 0)
    {
        SNDDRVDMATYPE &b = snddrvdma.dmablocks[slot];
        if (sndgs.audiotick - b.tick > SNDDRV_DMATIMEOUT)
            RestoreDma(b);
    }
    OSRestoreInterrupts(level);
    return slot < 0 ? 1 : 0;
}
