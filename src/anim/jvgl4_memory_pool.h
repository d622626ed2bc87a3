#pragma once
// JVGL4Anim::MemoryPoolManager: every evaluator and pool block of the library comes from one
// fixed pool, carved from its start upwards and never given back except by ResetPool. Each
// evaluator type keeps a free list of blocks of its size; variable-size blocks keep 256 lists,
// one per 16-byte size class, behind a 4-byte header word holding the class (so they are only
// 4-byte aligned, as on the console; typed blocks are carved 8-byte aligned for the host's
// objects). A request that does not fit the pool, a variable request of 4096 bytes or more, a
// type that cannot be created by type and a record its evaluator refuses (anim/jvgl4_record_check.h)
// give null.
//
// Host layout: a type's block size is the sizeof of its host class, at most twice the console's
// block size (checked where the table is built), so the pool is twice the size the application
// asks for (HostPoolSize).
//
// Evaluators that live in a bank image on the console (types 22, 23 and 25, built in the bytes
// before their record) are kept here in a side table keyed by the record's address, so the
// image's bytes stay as loaded. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
// What the library knows of one evaluator type.
struct AnimTypeInfo
{
    unsigned short consoleBytes;       // the console's block size (0: none)
    unsigned short hostBytes;          // sizeof of the host class (0: not built)
    bool hasRecord;                    // a data channel, bound to a bank record
    bool inImage;                      // lives beside its record, not in the pool
    FnAnim *(*construct)(void *block); // builds the evaluator with its initial state
};

// The entry of a type id, or null outside 0 to 25.
const AnimTypeInfo *GetAnimTypeInfo(int type);

constexpr unsigned int kHostPoolScale = 2;
constexpr unsigned int HostPoolSize(unsigned int consolePoolSize)
{
    return consolePoolSize * kHostPoolScale;
}

class MemoryPoolManager
{
  public:
    static constexpr int kMaxIdxBin = AnimTypeId::ANIM_MAX;
    static constexpr int kMaxBin = 256;
    static constexpr unsigned int kMaxBlockRequest = 4096;

    virtual ~MemoryPoolManager() {}
    virtual void InitAux(unsigned int size);
    virtual void CleanupAux();
    virtual unsigned int GetMemoryPoolUsageAux();
    virtual unsigned int GetFreePoolSizeAux();
    virtual void *NewBlockAux(unsigned int size);
    virtual void DeleteBlockAux(void *block);
    virtual void *NewBlockByIdxAux(unsigned short type);
    virtual void DeleteBlockByIdxAux(unsigned short type, void *block);
    virtual FnAnim *NewFnAnimAux(AnimTypeId::Type type);
    virtual FnAnim *NewFnAnimAux(AnimMemoryMap *map);
    virtual void DeleteFnAnimAux(FnAnim *fn);
    virtual void InitAnimMemoryMapAux(AnimMemoryMap *map);
    virtual void ResetPoolAux();

    static void Init(unsigned int size) { gMemoryManager->InitAux(size); }
    static void Cleanup() { gMemoryManager->CleanupAux(); }
    static unsigned int GetMemoryPoolUsage() { return gMemoryManager->GetMemoryPoolUsageAux(); }
    static unsigned int GetFreePoolSize() { return gMemoryManager->GetFreePoolSizeAux(); }
    static void *NewBlock(unsigned int size) { return gMemoryManager->NewBlockAux(size); }
    static void DeleteBlock(void *block) { gMemoryManager->DeleteBlockAux(block); }
    static void *NewBlockByIdx(unsigned short type) { return gMemoryManager->NewBlockByIdxAux(type); }
    static void DeleteBlockByIdx(unsigned short type, void *block) { gMemoryManager->DeleteBlockByIdxAux(type, block); }
    static FnAnim *NewFnAnim(AnimTypeId::Type type) { return gMemoryManager->NewFnAnimAux(type); }
    static FnAnim *NewFnAnim(AnimMemoryMap *map) { return gMemoryManager->NewFnAnimAux(map); }
    static void DeleteFnAnim(FnAnim *fn) { gMemoryManager->DeleteFnAnimAux(fn); }
    static void InitAnimMemoryMap(AnimMemoryMap *map) { gMemoryManager->InitAnimMemoryMapAux(map); }
    static void ResetPool() { gMemoryManager->ResetPoolAux(); }
    static void SetMemoryPoolManager(MemoryPoolManager *manager) { gMemoryManager = manager; }
    static MemoryPoolManager *GetMemoryPoolManager() { return gMemoryManager; }

    // The in-image evaluator of a record of type 22, 23 or 25, or null.
    static FnAnim *FindInImageFnAnim(const AnimMemoryMap *map);
    // Destroys it (the bank's image is going away).
    static void DestroyInImageFnAnim(const AnimMemoryMap *map);

    static MemoryPoolManager *gMemoryManager;
    static MemoryPoolManager *gDefaultMemoryManager;
};
} // namespace JVGL4Anim
