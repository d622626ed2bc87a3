/*
 * Serves pool memory in two ways, each trying a free list first and carving fresh bytes only when
 * that list is empty. Typed blocks are listed by evaluator type and variable blocks by the class
 * word in front of them, so a block must go back through the delete call that matches its
 * allocation. Evaluators tied to a bank record sit outside the pool in a hash table of separately
 * allocated entries. Creating an evaluator from a record joins both paths: it finds or builds the
 * object, then binds the record. The pool, lists and table are file-level state, so all manager
 * objects share them.
 */
#include "anim/jvgl4_memory_pool.h"

#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_record_check.h"
#include "anim/jvgl4_stateless.h"

#include <cstddef>
#include <cstring>

using JVGL4Internal::JVGL4Free;
using JVGL4Internal::JVGL4Malloc;

namespace JVGL4Anim
{
// Must point to a manager before Init or any other forwarding wrapper is called, since those call
// straight through it.
MemoryPoolManager *MemoryPoolManager::gMemoryManager = nullptr;
MemoryPoolManager *MemoryPoolManager::gDefaultMemoryManager = nullptr;

namespace
{
unsigned char *gMemoryPool = nullptr;
unsigned char *gMemoryPoolFree = nullptr;
unsigned int gMemoryPoolSize = 0;
void *gFreeList[MemoryPoolManager::kMaxIdxBin];
void *gSizeFreeList[MemoryPoolManager::kMaxBin];
int gMaxIdx = 0;

constexpr unsigned int kSizeHeader = 4;

// Free blocks are linked through their first bytes (variable blocks are only 4-byte aligned).
void *NextOf(void *block)
{
    void *next;
    memcpy(&next, block, sizeof(next));
    return next;
}

// Overwrites the block's first pointer-sized bytes, so its contents must be finished with by now.
void Push(void *&list, void *block)
{
    memcpy(block, &list, sizeof(list));
    list = block;
}

// Last in, first out. The link bytes stay in the returned block, so callers can't expect zeroed
// memory.
void *Pop(void *&list)
{
    void *block = list;
    if (block != nullptr)
        list = NextOf(block);
    return block;
}

// Carves bytes at the free position (after `align` padding), or null when they do not fit.
unsigned char *Carve(unsigned int bytes, unsigned int align)
{
    if (gMemoryPool == nullptr)
        return nullptr;
    const size_t used = static_cast<size_t>(gMemoryPoolFree - gMemoryPool);
    // Rounds up relative to the pool's start: with 20 bytes used and align 8, start is 24 and the
    // 4 skipped bytes count as used.
    const size_t start = (used + align - 1) / align * align;
    // Testing start first keeps the unsigned subtraction from wrapping when padding alone passes
    // the end.
    if (start > gMemoryPoolSize || bytes > gMemoryPoolSize - start)
        return nullptr;
    gMemoryPoolFree = gMemoryPool + start + bytes;
    return gMemoryPool + start;
}

// The in-image evaluators, by record address.
struct InImageEntry
{
    const AnimMemoryMap *record;
    InImageEntry *next;
    unsigned int bytes;
    // Marks where the evaluator begins; the allocation is extended past it to the type's
    // hostBytes.
    alignas(8) unsigned char object[8];
};
constexpr int kInImageBuckets = 64;
InImageEntry *gInImage[kInImageBuckets];

// Returns the list head by reference so callers can insert and unlink through it. The shift drops
// the two address bits that are zero in 4-byte aligned records: 0x1010 becomes 0x404, which is
// bucket 4.
InImageEntry *&Bucket(const AnimMemoryMap *record)
{
    return gInImage[(reinterpret_cast<uintptr_t>(record) >> 2) % kInImageBuckets];
}

InImageEntry *FindEntry(const AnimMemoryMap *record)
{
    for (InImageEntry *e = Bucket(record); e != nullptr; e = e->next)
        if (e->record == record)
            return e;
    return nullptr;
}

FnAnim *ObjectOf(InImageEntry *e)
{
    return reinterpret_cast<FnAnim *>(e->object);
}

void CreateInImage(AnimMemoryMap *record, const AnimTypeInfo &info)
{
    // Preparing the same record twice keeps the first evaluator, so pointers already handed out
    // stay valid.
    if (FindEntry(record) != nullptr)
        return;
    const unsigned int bytes = static_cast<unsigned int>(offsetof(InImageEntry, object)) + info.hostBytes;
    auto *e = static_cast<InImageEntry *>(JVGL4Malloc(bytes, "JVGL4Anim in-image evaluator"));
    if (e == nullptr)
        return; // the record then has no evaluator: creating one from it gives null
    e->record = record;
    e->bytes = bytes;
    auto *fn = static_cast<FnAnimMemoryMap *>(info.construct(e->object));
    fn->SetAnimMemoryMap(record);
    if (fn->GetAnimMemoryMap() == nullptr)
    {
        // A refused record has no evaluator: creating one from it gives null.
        fn->~FnAnimMemoryMap();
        JVGL4Free(e, bytes);
        return;
    }
    // Linked only after the record was accepted, so a lookup can't meet an entry that failed to
    // bind here.
    e->next = Bucket(record);
    Bucket(record) = e;
    // A rotation record's attached vector record is evaluated through its own evaluator.
    if (record->GetType() == AnimTypeId::ANIM_STATELESSQ)
        if (AnimMemoryMap *attached = static_cast<FnStatelessQ *>(fn)->AttachedRecord())
            CreateInImage(attached, *GetAnimTypeInfo(AnimTypeId::ANIM_STATELESSF3));
}

void FreeEntry(InImageEntry *e)
{
    ObjectOf(e)->~FnAnim();
    JVGL4Free(e, e->bytes);
}
} // namespace

FnAnim *MemoryPoolManager::FindInImageFnAnim(const AnimMemoryMap *map)
{
    InImageEntry *e = FindEntry(map);
    return e != nullptr ? ObjectOf(e) : nullptr;
}

// Reads the record's type, so call it while the record's bytes are still readable. A record
// without an entry is ignored.
void MemoryPoolManager::DestroyInImageFnAnim(const AnimMemoryMap *map)
{
    for (InImageEntry **at = &Bucket(map); *at != nullptr; at = &(*at)->next)
    {
        if ((*at)->record == map)
        {
            InImageEntry *e = *at;
            *at = e->next;
            // The evaluator of an attached vector record goes with the rotation record's.
            AnimMemoryMap *attached = map->GetType() == AnimTypeId::ANIM_STATELESSQ
                                          ? static_cast<FnStatelessQ *>(ObjectOf(e))->AttachedRecord()
                                          : nullptr;
            // The attached record had to be asked for above, because the evaluator that knows it
            // ends here.
            FreeEntry(e);
            if (attached != nullptr)
                DestroyInImageFnAnim(attached);
            return;
        }
    }
}

void MemoryPoolManager::InitAux(unsigned int size)
{
    gMemoryPool = static_cast<unsigned char *>(JVGL4Malloc(size, "JVGL4Anim Memory Pool"));
    // A failed allocation leaves size 0 and a null pool, and Carve then refuses each request.
    gMemoryPoolSize = gMemoryPool != nullptr ? size : 0;
    gMaxIdx = 0;
    ResetPoolAux();
}

void MemoryPoolManager::CleanupAux()
{
    if (gMemoryPool != nullptr)
        JVGL4Free(gMemoryPool, gMemoryPoolSize);
    gMemoryPool = nullptr;
    gMemoryPoolFree = nullptr;
    gMemoryPoolSize = 0;
    ResetPoolAux();
    for (InImageEntry *&bucket : gInImage)
        while (bucket != nullptr)
        {
            InImageEntry *e = bucket;
            bucket = e->next;
            FreeEntry(e);
        }
}

// Counts everything carved, including headers, padding and blocks now waiting on free lists, so
// deleting a block doesn't lower it.
unsigned int MemoryPoolManager::GetMemoryPoolUsageAux()
{
    return static_cast<unsigned int>(gMemoryPoolFree - gMemoryPool);
}

unsigned int MemoryPoolManager::GetFreePoolSizeAux()
{
    return gMemoryPoolSize - GetMemoryPoolUsageAux();
}

void *MemoryPoolManager::NewBlockAux(unsigned int size)
{
    // The size class is 8 bits: a larger request would wrap into a smaller class.
    if (size >= kMaxBlockRequest)
        return nullptr;
    // Size 100 gives class 6, a block of 112 bytes; an exact multiple moves up, so 16 gives class
    // 1 and 32 bytes. Size 0 still gets 16 bytes.
    const unsigned int c = (size >> 4) & 0xFF;
    if (void *block = Pop(gSizeFreeList[c]))
        return block;
    unsigned char *header = Carve(kSizeHeader + (c + 1) * 16, 1);
    if (header == nullptr)
        return nullptr;
    // Written once, when carved: the word stays in front of the block through later frees and
    // reuse.
    const uint32_t word = c;
    memcpy(header, &word, sizeof(word));
    return header + kSizeHeader;
}

// Takes only blocks from NewBlockAux, as the class is read from the 4 bytes before the pointer.
void MemoryPoolManager::DeleteBlockAux(void *block)
{
    if (block == nullptr)
        return;
    uint32_t c;
    memcpy(&c, static_cast<unsigned char *>(block) - kSizeHeader, sizeof(c));
    Push(gSizeFreeList[c & 0xFF], block);
}

void *MemoryPoolManager::NewBlockByIdxAux(unsigned short type)
{
    const AnimTypeInfo *info = GetAnimTypeInfo(type);
    if (info == nullptr || info->hostBytes == 0)
        return nullptr;
    if (gFreeList[type] == nullptr)
    {
        unsigned char *block = Carve(info->hostBytes, 8);
        if (block == nullptr)
            return nullptr;
        Push(gFreeList[type], block);
    }
    return Pop(gFreeList[type]);
}

// The block carries no type of its own; a wrong type here would later hand it out at the wrong
// size.
void MemoryPoolManager::DeleteBlockByIdxAux(unsigned short type, void *block)
{
    if (block != nullptr && type < kMaxIdxBin)
        Push(gFreeList[type], block);
}

FnAnim *MemoryPoolManager::NewFnAnimAux(AnimTypeId::Type type)
{
    const AnimTypeInfo *info = GetAnimTypeInfo(type);
    if (info == nullptr || info->construct == nullptr || info->inImage)
        return nullptr;
    void *block = NewBlockByIdxAux(static_cast<unsigned short>(type));
    return block != nullptr ? info->construct(block) : nullptr;
}

FnAnim *MemoryPoolManager::NewFnAnimAux(AnimMemoryMap *map)
{
    const AnimTypeInfo *info = GetAnimTypeInfo(map->GetType());
    // Only data channels read a record; records hold 32-bit words and start 4-byte aligned.
    if (info == nullptr || !info->hasRecord || !RecordCheck(map, sizeof(AnimMemoryMap)).Ok())
        return nullptr;
    // An in-image record yields its one shared evaluator each time, and only if
    // InitAnimMemoryMapAux prepared it earlier.
    FnAnim *fn = info->inImage ? FindInImageFnAnim(map) : NewFnAnimAux(map->GetType());
    if (fn == nullptr)
        return nullptr;
    auto *channel = static_cast<FnAnimMemoryMap *>(fn);
    channel->SetAnimMemoryMap(map);
    if (channel->GetAnimMemoryMap() == nullptr)
    {
        // The record was refused: an unbound evaluator would only give false.
        DeleteFnAnimAux(fn);
        return nullptr;
    }
    return fn;
}

void MemoryPoolManager::DeleteFnAnimAux(FnAnim *fn)
{
    if (fn == nullptr)
        return;
    // Read before the destructor runs, because the type is still needed to choose the free list.
    const AnimTypeId::Type type = fn->GetType();
    const AnimTypeInfo *info = GetAnimTypeInfo(type);
    if (info == nullptr || info->inImage)
        return; // belongs to its bank's image
    fn->~FnAnim();
    DeleteBlockByIdxAux(static_cast<unsigned short>(type), fn);
}

void MemoryPoolManager::InitAnimMemoryMapAux(AnimMemoryMap *map)
{
    const AnimTypeInfo *info = GetAnimTypeInfo(map->GetType());
    if (info != nullptr && info->inImage && info->construct != nullptr && RecordCheck(map, sizeof(AnimMemoryMap)).Ok())
        CreateInImage(map, *info);
    // Raw pose signatures are dispatched on as they lie: nothing to prepare.
    if (map->GetType() == AnimTypeId::ANIM_COMPOUND)
        CompoundChannel::InitAnimMemoryMap(map);
}

// Runs no destructors: pointers to pool blocks become stale at once, while in-image evaluators
// survive. The lists must be emptied too, or they would hand out memory that is being carved
// again.
void MemoryPoolManager::ResetPoolAux()
{
    gMemoryPoolFree = gMemoryPool;
    for (void *&list : gFreeList)
        list = nullptr;
    for (void *&list : gSizeFreeList)
        list = nullptr;
}
} // namespace JVGL4Anim
