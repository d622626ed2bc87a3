/*
 * Checks a bank of named records when the loader constructs it, and turns its entries into
 * evaluators afterwards. The constructor works in two passes: it proves the bank, both arrays and
 * each entry first, then initialises the records, so a refused bank has none of them initialised.
 * Lookups go from name to index to evaluator and rely on those checks having passed. Initializer
 * creates the pool manager and registers the bank type with the loader; shutdown releases them and
 * empties the loader's registries.
 */
#include "anim/jvgl4_anim_bank.h"

#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_record_check.h"

#include <cstdint>
#include <cstring>
#include <new>

using JVGL4::DynamicLoader;
using JVGL4Internal::JVGL4Free;
using JVGL4Internal::JVGL4Malloc;

namespace JVGL4Anim
{
FnAnimFactory *FnAnimFactory::mpFactory = nullptr;

namespace
{
// A name must end inside the image.
bool NameFits(const DynamicLoader &loader, const char *name)
{
    // The range is grown by one byte and tested before that byte is read, so an unterminated name
    // ends the scan at the image's edge.
    for (size_t n = 1; loader.Contains(name, n); ++n)
        if (name[n - 1] == 0)
            return true;
    return false;
}

// The bank and its pointer arrays hold 32-bit words.
bool WordAligned(const void *p)
{
    return reinterpret_cast<uintptr_t>(p) % 4 == 0;
}
} // namespace

bool AnimBank::Constructor(void *data, DynamicLoader *loader, const char *)
{
    auto *bank = static_cast<AnimBank *>(data);
    // The whole struct must be inside the image before the count below may be read from it.
    if (!WordAligned(bank) || !loader->Contains(bank, sizeof(AnimBank)))
        return false;
    const int count = bank->NumAnims();
    if (count < 0)
        return false;
    // An empty bank passes with its array pointers unexamined, since nothing indexes them.
    if (count > 0)
    {
        const size_t bytes = static_cast<size_t>(count) * 4;
        if (!WordAligned(bank->mAnims.Get()) || !WordAligned(bank->mNames.Get()) ||
            !loader->Contains(bank->mAnims.Get(), bytes) || !loader->Contains(bank->mNames.Get(), bytes))
            return false;
        for (int i = 0; i < count; ++i)
            if (!loader->Contains(bank->mAnims[i].Get(), sizeof(AnimMemoryMap)) || !NameFits(*loader, bank->mNames[i]))
                return false;
    }
    // This pass runs only after the last entry has been accepted, because initialising works on
    // the records themselves.
    for (int i = count - 1; i >= 0; --i)
        MemoryPoolManager::InitAnimMemoryMap(bank->mAnims[i]);
    return true;
}

void AnimBank::Destructor(void *data)
{
    // The image is going away: so are the evaluators kept for its records.
    auto *bank = static_cast<AnimBank *>(data);
    for (int i = 0; i < bank->NumAnims(); ++i)
        MemoryPoolManager::DestroyInImageFnAnim(bank->mAnims[i]);
}

// Binary search over the sorted names: with five names it probes index 2 first, then index 3 if
// the wanted name sorts later. An empty bank starts with high at -1 and returns -1 at once.
int AnimBank::GetAnimIndex(const char *name) const
{
    int low = 0;
    int high = NumAnims() - 1;
    while (low <= high)
    {
        const int mid = low + (high - low) / 2;
        const int order = strcmp(mNames[mid], name);
        if (order == 0)
            return mid;
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

FnAnim *AnimBank::NewFnAnim(int index) const
{
    if (index < 0 || index >= NumAnims())
        return nullptr;
    return NewFnAnim(mAnims[index]);
}

FnAnim *AnimBank::NewFnAnim(AnimMemoryMap *map)
{
    FnAnim *fn = nullptr;
    switch (map->GetType())
    {
        case AnimTypeId::ANIM_COMPOUND:
            fn = MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_COMPOUND);
            break;
        case AnimTypeId::ANIM_STATELESSQ:
        case AnimTypeId::ANIM_STATELESSF3:
        case AnimTypeId::ANIM_POSEANIM:
            fn = MemoryPoolManager::FindInImageFnAnim(map);
            break;
        default:
            return nullptr; // a bank's top-level animations are compounds or in-image codecs
    }
    if (fn == nullptr)
        return nullptr;
    auto *channel = static_cast<FnAnimMemoryMap *>(fn);
    channel->SetAnimMemoryMap(map);
    // SetAnimMemoryMap reports nothing itself; a record it refused shows up as a null binding.
    if (channel->GetAnimMemoryMap() == nullptr)
    {
        // A refused record gives no evaluator.
        MemoryPoolManager::DeleteFnAnim(fn);
        return nullptr;
    }
    return fn;
}

bool Initializer::InitInternal(unsigned int poolSize, bool)
{
    void *manager = JVGL4Malloc(sizeof(MemoryPoolManager), nullptr);
    if (manager == nullptr)
        return false;
    // Both manager pointers share this one object, so shutdown destroys and frees it once.
    MemoryPoolManager::gMemoryManager = new (manager) MemoryPoolManager();
    MemoryPoolManager::gDefaultMemoryManager = MemoryPoolManager::gMemoryManager;
    MemoryPoolManager::Init(HostPoolSize(poolSize));
    FnAnimFactory::mpFactory = static_cast<FnAnimFactory *>(JVGL4Malloc(sizeof(FnAnimFactory), nullptr));
    if (DynamicLoader::gConsPool.FindConstructor(JVGL4::AnimBankType) == nullptr)
        DynamicLoader::gConsPool.AddType(JVGL4::AnimBankType, &AnimBank::Constructor, &AnimBank::Destructor);
    // A false result can leave the manager or the factory allocated; ShutdownInternal copes with
    // either being null and releases what is there.
    return FnAnimFactory::mpFactory != nullptr && MemoryPoolManager::GetFreePoolSize() > 0;
}

void Initializer::ShutdownInternal()
{
    if (MemoryPoolManager::gDefaultMemoryManager != nullptr)
    {
        MemoryPoolManager::gDefaultMemoryManager->CleanupAux();
        MemoryPoolManager::gDefaultMemoryManager->~MemoryPoolManager();
        JVGL4Free(MemoryPoolManager::gDefaultMemoryManager, sizeof(MemoryPoolManager));
    }
    MemoryPoolManager::gMemoryManager = nullptr;
    MemoryPoolManager::gDefaultMemoryManager = nullptr;
    if (FnAnimFactory::mpFactory != nullptr)
        JVGL4Free(FnAnimFactory::mpFactory, sizeof(FnAnimFactory));
    FnAnimFactory::mpFactory = nullptr;
    DynamicLoader::gConsPool.Clear();
    DynamicLoader::gRuntimeAllocConsPool.Clear();
    DynamicLoader::gSymbolPool.Clear();
    ClearRecordError();
}
} // namespace JVGL4Anim
