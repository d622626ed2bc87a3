#pragma once
// The audio pool and the allocators that hand it out. AudioMemoryManager opens one memory pool of
// its own for every audio object, bank buffer and stream buffer, so that audio can neither
// fragment nor exhaust the main pool; a request the pool cannot hold is served by the main pool
// after a listing of the pool, so the pool itself never refuses. AudioMemBase routes every audio
// class into it under its class name. Two adapters hand memory to the sound middleware: fixed
// slots for the PLEXO registry and the speech library, and a reference-counted allocator for the
// path-music library. Main thread only, but for PLEXO allocations, made under the PLEXO lock.
#include "base/memory_pool.h"
#include "sound/plexo.h"

#include <cstddef>

class SlotPool;

enum eAUDMEMPOOLTYPE
{
    AUD_MAIN_MEM_POOL = 0,
    AUD_SND11_MEM_POOL = 1, // never created
};

class AudioMemoryManager
{
  public:
    AudioMemoryManager();

    // AUD_MAIN_MEM_POOL only: takes size bytes from the main pool (128-byte aligned) and opens
    // the first free pool number over them as "Audio Memory Pool". Once; a second call, or one
    // the main pool or the pool table cannot serve, opens nothing (the audio then lives in the
    // main pool) and says why.
    void InitMemoryPool(eAUDMEMPOOLTYPE etype, int size);
    // 64-byte aligned, from the pool's top end when FromTop. Null only when the main pool fails
    // as well. debug_name is not kept.
    void *AllocateMemory(int size, const char *debug_name, bool FromTop);
    // True when AllocateMemory can give size bytes (from the audio pool or else the main pool)
    // rather than stop the program: for blocks whose size comes from a file.
    bool HasRoomFor(int size) const;
    char *AllocateMemoryChar(int size, const char *debug_name, bool FromTop);
    // Null is ignored; a block the main pool served is freed there.
    void FreeMemory(void *mem);

    void *m_pMemoryPoolMem;     // the block holding the audio pool
    void *m_pSnd11PoolMem;      // never set
    int m_memoryPoolSize;       // bytes
    int m_Snd11MemPoolSize;     // never set
    int m_numMemoryAllocations; // never counted
};

extern AudioMemoryManager gAudioMemoryManager;
// The number of the memory pool holding the audio pool; -1 until it is opened.
extern int AudioMemoryPool;

// The base of every audio class: creating one takes its memory from the audio pool under the
// label given to new (new ("KRZMixMaster") KRZMixMaster); deleting frees it there. A plain new of
// a derived class does not compile, so that no audio object lands in the main pool by mistake.
class AudioMemBase
{
  public:
    virtual ~AudioMemBase() = default;

    // Null (and no construction) when neither pool can hold the object.
    static void *operator new(std::size_t size, const char *debug_name) noexcept;
    // The same, from the pool's top end when FromTop.
    static void *operator new(std::size_t size, const char *debug_name, bool FromTop) noexcept;
    static void operator delete(void *mem);
    static void operator delete(void *mem, const char *debug_name);
    static void operator delete(void *mem, const char *debug_name, bool FromTop);
};

// What one PLEXO slot holds: a registry instance, or the game's instance record (the instance
// pointer followed by its event class's member data, at most the 33 words the console's 136-byte
// slot held). The slot size is the larger of the two as this build lays them out.
constexpr int kPlexoMaxMemberWords = 33;
struct PlexoInstanceRecord
{
    Plexo::Class *mpInstance;
    Plexo::Parameter mMemberData[kPlexoMaxMemberWords];
};
constexpr int kPlexoSlotSize = static_cast<int>(
    sizeof(PlexoInstanceRecord) > sizeof(Plexo::ClassData) ? sizeof(PlexoInstanceRecord) : sizeof(Plexo::ClassData));
constexpr int kPlexoSlotCount = 256;

// The PLEXO slot pool: kPlexoSlotCount slots of nPlexoSlotPoolSizes bytes in the audio pool,
// growing by a quarter plus one (65 slots) when full and handing slots out zero-filled. Made by
// the sound library set-up; null before it.
extern int nPlexoSlotPoolSizes;
extern SlotPool *pPlexoSlotPools;
// The label PLEXO allocations report ("PLEXOSOUND" at load); it does not choose the memory.
extern const char *g_pcsPLEXOAllocString;

// The registry's allocator: one zero-filled slot a request. A request larger than a slot (or one
// made before the slot pool exists) is served zero-filled from the audio pool and reported, never
// written past a slot; freeing tells the two apart by address.
class PLEXOCoreAllocator : public JV::Allocator::ICoreAllocator
{
  public:
    void *Alloc(unsigned int size, const char *name, unsigned int flags) override;
    // The alignment is ignored: slots are at least 8-byte aligned.
    void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void Free(void *p, unsigned int size) override;
};
extern PLEXOCoreAllocator g_PLEXOCoreAllocator;

// The same slots as the speech library's allocation callbacks.
void *PLEXOAllocatorMemAlloc(unsigned int numBytes);
void PLEXOAllocatorMemFree(void *memPtr);

// The path-music library's allocator: blocks from the audio pool's top end ("AUD: Wayloom
// alloc"), with a reference count that starts at 1, so that balanced AddRef and Release pairs
// never destroy it.
class WL_Allocator : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override;
    void Free(void *p, unsigned int size) override;
    int AddRef() override;
    // The new count; at 0 or below the object is destroyed and 0 returned, except the global
    // instance, which is a static object and stays.
    int Release() override;
    ~WL_Allocator() override = default;

    int mRefcount = 1;
};
extern WL_Allocator gWL_MemoryAllocator;
