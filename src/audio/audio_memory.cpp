/*
 * Serves audio memory from one dedicated pool and falls back to the main pool when that pool is
 * closed or too full. AudioMemoryPool is the switch: while it is negative, AllocateMemory goes
 * straight to the main pool. The class operators, the PLEXO fallback and WL_Allocator go through
 * gAudioMemoryManager, while ordinary PLEXO requests take fixed slots from pPlexoSlotPools.
 */
#include "audio/audio_memory.h"

#include "base/bprintf.h"
#include "base/slot_pool.h"

#include <cstring>

AudioMemoryManager gAudioMemoryManager;
int AudioMemoryPool = -1;

int nPlexoSlotPoolSizes = kPlexoSlotSize;
SlotPool *pPlexoSlotPools = nullptr;
const char *g_pcsPLEXOAllocString = "PLEXOSOUND";

PLEXOCoreAllocator g_PLEXOCoreAllocator;
WL_Allocator gWL_MemoryAllocator;

namespace
{
// Alignments are shifted into the bits of the bMalloc flags that hold them, so they can be
// combined with a pool number in one argument.
constexpr int kPoolAlignment = 128 << ALLOC_ALIGNMENT_SHIFT; // the pool's block in the main pool
constexpr int kBlockAlignment = 64 << ALLOC_ALIGNMENT_SHIFT; // every audio block
constexpr int kWholeAddressRange = 0x7FFFFFFF;
const char kPoolName[] = "Audio Memory Pool";
const char kWayloomLabel[] = "AUD: Wayloom alloc";
} // namespace

AudioMemoryManager::AudioMemoryManager()
    : m_pMemoryPoolMem(nullptr), m_pSnd11PoolMem(nullptr), m_memoryPoolSize(0), m_Snd11MemPoolSize(0),
      m_numMemoryAllocations(0)
{
}

void AudioMemoryManager::InitMemoryPool(eAUDMEMPOOLTYPE etype, int size)
{
    if (etype != AUD_MAIN_MEM_POOL)
        return;
    if (m_pMemoryPoolMem != nullptr)
    {
        bReleasePrintf("AudioMemoryManager: the audio pool is already open; a second one of %d bytes is not made\n",
                       size);
        return;
    }
    void *block = bMalloc(size, MAIN_MEMORY_POOL | kPoolAlignment);
    int pool = bGetFreeMemoryPoolNum();
    if (block == nullptr || pool < 0)
    {
        // Without a pool of its own the audio is served by the main pool (AllocateMemory).
        bReleasePrintf("AudioMemoryManager: no audio pool of %d bytes (%s); audio memory comes from the main pool\n",
                       size, block == nullptr ? "the main pool cannot hold it" : "no free pool number");
        // The block may have been obtained although no pool number was free; it goes back so that
        // the main pool does not lose it.
        if (block != nullptr)
            bFree(block);
        return;
    }
    // Members change only once both block and number are in hand. After a failure m_pMemoryPoolMem
    // is still null, so a later call may try again.
    m_memoryPoolSize = size;
    m_pMemoryPoolMem = block;
    AudioMemoryPool = pool;
    bInitMemoryPool(pool, block, size, kPoolName);
}

void *AudioMemoryManager::AllocateMemory(int size, const char *debug_name, bool FromTop)
{
    const int placement = kBlockAlignment | (FromTop ? ALLOC_FLAG_TOP : 0);
    if (AudioMemoryPool < 0)
        return bMalloc(size, MAIN_MEMORY_POOL | placement);
    // The size is tested beforehand so that an oversized request is reported and redirected
    // instead of being put to the audio pool.
    int largest = bLargestMalloc(AudioMemoryPool);
    if (size <= largest)
        return bMalloc(size, AudioMemoryPool | placement);
    bReleasePrintf("AudioMemoryManager: %d bytes for \"%s\" do not fit the audio pool (largest block %d); "
                   "taken from the main pool\n",
                   size, debug_name ? debug_name : "", largest);
    bMemoryPrintAllocationsByAddress(AudioMemoryPool, 0, kWholeAddressRange);
    return bMalloc(size, MAIN_MEMORY_POOL | placement);
}

// Tries the pools in the order AllocateMemory does, asking for the largest block at the alignment
// audio blocks get. It reserves nothing, so the answer holds only until the next allocation.
bool AudioMemoryManager::HasRoomFor(int size) const
{
    if (AudioMemoryPool >= 0 && size <= bLargestMalloc(AudioMemoryPool | kBlockAlignment))
        return true;
    return size <= bLargestMalloc(MAIN_MEMORY_POOL | kBlockAlignment);
}

char *AudioMemoryManager::AllocateMemoryChar(int size, const char *debug_name, bool FromTop)
{
    return static_cast<char *>(AllocateMemory(size, debug_name, FromTop));
}

// Takes no pool number, so callers need not remember which pool served the block.
void AudioMemoryManager::FreeMemory(void *mem)
{
    if (mem != nullptr)
        bFree(mem);
}

// ---- AudioMemBase ----

void *AudioMemBase::operator new(std::size_t size, const char *debug_name) noexcept
{
    return gAudioMemoryManager.AllocateMemory(static_cast<int>(size), debug_name, false);
}

void *AudioMemBase::operator new(std::size_t size, const char *debug_name, bool FromTop) noexcept
{
    return gAudioMemoryManager.AllocateMemory(static_cast<int>(size), debug_name, FromTop);
}

// The forms of delete with extra arguments mirror the two forms of new: the language calls the
// matching one if a constructor throws. An ordinary delete uses the form with the pointer alone.
void AudioMemBase::operator delete(void *mem, const char *, bool)
{
    gAudioMemoryManager.FreeMemory(mem);
}

void AudioMemBase::operator delete(void *mem)
{
    gAudioMemoryManager.FreeMemory(mem);
}

void AudioMemBase::operator delete(void *mem, const char *)
{
    gAudioMemoryManager.FreeMemory(mem);
}

// ---- the PLEXO slots ----

namespace
{
// A slot, or for a request no slot can hold a zero-filled block of the audio pool.
void *TakeSlot(unsigned int size, const char *name)
{
    // Compares with the SlotSize of the pool itself, so a later change to nPlexoSlotPoolSizes
    // cannot admit a request larger than the real slots.
    if (pPlexoSlotPools != nullptr && size <= static_cast<unsigned int>(pPlexoSlotPools->SlotSize))
        return bOMalloc(pPlexoSlotPools);
    // The console's slots were assumed to fit every request; one that does not would be written
    // past its slot, so it is served whole from the audio pool instead.
    bReleasePrintf("PLEXO: %u bytes for \"%s\" %s; served from the audio pool\n", size, name ? name : "",
                   pPlexoSlotPools != nullptr ? "exceed a slot" : "asked before the slot pool exists");
    void *block = gAudioMemoryManager.AllocateMemory(static_cast<int>(size), name, false);
    // Slots come zero-filled, so the substitute block is cleared to give callers the same
    // contents.
    if (block != nullptr)
        memset(block, 0, size);
    return block;
}

void GiveSlot(void *p)
{
    if (p == nullptr)
        return;
    // The address decides, not the size or the time of the request: a block handed out before the
    // slot pool existed lies outside it and goes back to the audio manager.
    if (SlotPool::IsInPool(pPlexoSlotPools, p))
        bFree(pPlexoSlotPools, p);
    else
        gAudioMemoryManager.FreeMemory(p);
}
} // namespace

void *PLEXOCoreAllocator::Alloc(unsigned int size, const char *name, unsigned int)
{
    return TakeSlot(size, name);
}

// Drops the caller's name and reports under the shared label instead.
void *PLEXOCoreAllocator::Alloc(unsigned int size, const char *, unsigned int, unsigned int, unsigned int)
{
    return Alloc(size, g_pcsPLEXOAllocString, 0);
}

void PLEXOCoreAllocator::Free(void *p, unsigned int)
{
    GiveSlot(p);
}

void *PLEXOAllocatorMemAlloc(unsigned int numBytes)
{
    return TakeSlot(numBytes, "speech");
}

void PLEXOAllocatorMemFree(void *memPtr)
{
    GiveSlot(memPtr);
}

// ---- WL_Allocator ----

void *WL_Allocator::Alloc(unsigned int size, const JV::TagValuePair *)
{
    return gAudioMemoryManager.AllocateMemory(static_cast<int>(size), kWayloomLabel, true);
}

void WL_Allocator::Free(void *p, unsigned int)
{
    gAudioMemoryManager.FreeMemory(p);
}

int WL_Allocator::AddRef()
{
    return ++mRefcount;
}

// With the count starting at 1, AddRef gives 2 and the matching Release returns 1. One further
// Release reaches 0 and deletes an instance made with new.
int WL_Allocator::Release()
{
    if (--mRefcount > 0)
        return mRefcount;
    // The global instance is a static object: deleting it would free memory no pool gave out.
    if (this != &gWL_MemoryAllocator)
        delete this;
    return 0;
}
