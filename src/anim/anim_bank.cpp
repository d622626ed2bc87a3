/*
 * Registers the animation banks and skeletons carried by resource chunks and finds them again by
 * name hash. A loader function takes a record from a slot pool, has a dynamic loader resolve the
 * chunk's image in place and appends the record to a global list. The matching unloader finds the
 * record by its chunk, unlinks it and gives the slot back. The look-ups walk the same lists, so a
 * record can be found only between those two calls. Names, banks and skeletons point into the
 * image, so pointers taken from a record must not outlive it.
 */
#include "anim/anim_bank.h"

#include "anim/anim_chunk_loaders.h"
#include "anim/anim_player.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_record_check.h"
#include "anim/jvgl4_skeleton.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "core/debug.h"

#include <new>

bTList<CAnimBank> g_loadedAnimBankList;
bTList<CAnimSkeleton> g_loadedSkeletonList;
const unsigned int skel_ROOT_hash = bStringHash("ROOT");

namespace
{
SlotPool *gAnimBankSlotPool = nullptr;
SlotPool *gAnimSkeletonSlotPool = nullptr;

constexpr int kAnimBankSlots = 81;
constexpr int kAnimSkeletonSlots = 8;

// Makes the pool on first use, with the slot size of that first request, so one pool must serve
// one class only. Null when the pool cannot be made or gives no slot.
void *TakeSlot(SlotPool *&pool, int slotSize, int slots, const char *name, int flags)
{
    if (pool == nullptr)
        pool = bNewSlotPool(slotSize, slots, name, flags);
    return pool != nullptr ? pool->Malloc() : nullptr;
}

// A pool lives only while it holds records.
void GiveSlot(SlotPool *&pool, void *slot)
{
    if (slot == nullptr || pool == nullptr)
        return;
    bFree(pool, slot);
    // The pointer is cleared with the pool, so the next TakeSlot makes a fresh pool instead of
    // using a deleted one.
    if (pool->IsEmpty())
    {
        bDeleteSlotPool(pool);
        pool = nullptr;
    }
}

// The image starts at the chunk's first 16-byte boundary and runs to the chunk's end.
char *ChunkImage(bChunk *chunk, int &size)
{
    size = chunk->GetAlignedSize(16);
    return chunk->GetAlignedData(16);
}

// The first record of the list, in load order, for which f is true. Records are polymorphic, so
// their list node is not at their start: the head is never cast to a record.
template <typename T, typename F> T *FindInList(bTList<T> &list, F f)
{
    for (bNode *n = list.bList::GetHead(); !list.bList::EndOfList(n);)
    {
        T *record = static_cast<T *>(n);
        // The next node is read before f runs, so f may unlink and delete the record it is given;
        // UnloaderJVGLSkeletons relies on this.
        n = n->GetNext();
        if (f(record))
            return record;
    }
    return nullptr;
}
} // namespace

SlotPool *AnimBankSlotPool()
{
    return gAnimBankSlotPool;
}

SlotPool *AnimSkeletonSlotPool()
{
    return gAnimSkeletonSlotPool;
}

namespace JVGL4Anim
{
int FnDefaultAnimBank::GetNumAnims() const
{
    return mBank != nullptr ? mBank->NumAnims() : 0;
}

AnimMemoryMap *FnDefaultAnimBank::GetAnim(int index) const
{
    // Covers the case without a bank too: GetNumAnims is then 0, so every index is out of range.
    if (index < 0 || index >= GetNumAnims())
        return nullptr;
    return mBank->mAnims[index];
}

const char *FnDefaultAnimBank::GetAnimName(int index) const
{
    if (index < 0 || index >= GetNumAnims())
        return nullptr;
    return mBank->mNames[index];
}

AnimMemoryMap *FnDefaultAnimBank::GetAnim(const char *name) const
{
    // An unknown name gives index -1, which the range check of the other GetAnim turns into null.
    return GetAnim(GetAnimIndex(name));
}

int FnDefaultAnimBank::GetAnimIndex(const char *name) const
{
    return mBank != nullptr ? mBank->GetAnimIndex(name) : -1;
}

AttributeDictionary *FnDefaultAnimBank::GetAttributeDictionary() const
{
    return mBank != nullptr ? mBank->mAttributeDictionary.Get() : nullptr;
}
} // namespace JVGL4Anim

// Expects a fresh or cleaned-up bank, since the old pointers are overwritten without being
// released. When the image yields no bank, m_pAnimBank is null and the FnDefaultAnimBank still
// exists but answers as empty.
void CAnimBank::Initialize(char *image, int size)
{
    m_pDynLoader = AnimBridgeNewDynamicLoader("JVGL4::DynamicLoader CAnimBank", image, size);
    m_DynLoaderSize = size;
    m_internalDynLoader = 1;
    m_pFnAnimBanks = new JVGL4Anim::FnDefaultAnimBank;
    m_pAnimBank = static_cast<JVGL4Anim::AnimBank *>(GetFirstAnimBank(m_pDynLoader));
    m_pFnAnimBanks->Init(m_pAnimBank);
}

// Runs twice on unload, once called by the unloader and once from the destructor. The fields are
// therefore reset here, so the second run finds null pointers and not released ones.
void CAnimBank::Cleanup()
{
    delete m_pFnAnimBanks;
    // Destroying the loader releases the image's objects.
    AnimBridgeDeleteDynamicLoader(m_pDynLoader);
    m_internalDynLoader = 0;
    m_maxBanks = 0;
    m_pFnAnimBanks = nullptr;
    m_pAnimBank = nullptr;
    m_pBankIDs = nullptr;
    m_pDynLoader = nullptr;
    m_DynLoaderSize = 0;
    m_pName = nullptr;
    m_numAnimEnumList = 0;
    m_pAnimEnumList = nullptr;
    m_purge = false;
}

// Position 0 starts the search; a caller that wants the later banks keeps its own position and
// calls GetNextAnimBank until it returns null.
void *CAnimBank::GetFirstAnimBank(JVGL4::DynamicLoader *loader)
{
    int position = 0;
    return GetNextAnimBank(loader, position);
}

void *CAnimBank::GetNextAnimBank(JVGL4::DynamicLoader *loader, int &position)
{
    void *address = nullptr;
    if (loader == nullptr || !loader->GetNextAddr(JVGL4::AnimBankType, position, address))
        return nullptr;
    return address;
}

// The noexcept matters: with it a null result makes the new expression yield null without running
// the constructor, which is what the loader's null test depends on.
void *CKRZAnimBank::operator new(size_t size) noexcept
{
    return TakeSlot(gAnimBankSlotPool, static_cast<int>(size), kAnimBankSlots, "Anim_CKRZAnimBank_SlotPool",
                    GetVirtualMemoryAllocParams());
}

void CKRZAnimBank::operator delete(void *slot)
{
    GiveSlot(gAnimBankSlotPool, slot);
}

void *CAnimSkeleton::operator new(size_t size) noexcept
{
    return TakeSlot(gAnimSkeletonSlotPool, static_cast<int>(size), kAnimSkeletonSlots,
                    "Anim_CAnimSkeleton_SlotPool", 0);
}

void CAnimSkeleton::operator delete(void *slot)
{
    GiveSlot(gAnimSkeletonSlotPool, slot);
}

// A null image leaves the record without name or skeleton; GetSkeletonFromList skips such a record
// by its null m_pName.
void CAnimSkeleton::Initialize(char *image, int size)
{
    if (image == nullptr)
        return;
    m_pDynLoader = AnimBridgeNewDynamicLoader("JVGL4::DynamicLoader CAnimSkeleton", image, size);
    m_DynLoaderSize = size;
    m_internalDynLoader = 1;
    DynamicLoadResolve();
}

namespace
{
bool WordAligned(const void *p)
{
    return reinterpret_cast<uintptr_t>(p) % 4 == 0;
}

// Why the skeleton record at `record` cannot be used, or null: it and its bones (and its inverse
// bone scales) must lie in the image on word boundaries, no more bones than a pose buffer holds.
const char *CheckSkeletonRecord(const JVGL4::DynamicLoader &image, const void *record)
{
    // The order of the checks matters: the fixed part must lie in the image before the bone count
    // is read, and the count must be in range before Bytes() uses it to size the whole record.
    if (record == nullptr || !image.Contains(record, sizeof(JVGL4Anim::SkeletonData)))
        return "record runs past the image";
    if (!WordAligned(record))
        return "record not 4-byte aligned";
    const auto *skeleton = static_cast<const JVGL4Anim::Skeleton *>(record);
    const int bones = skeleton->NumBones();
    if (bones < 0 || bones > JVGL4Anim::kMaxPoseBones)
        return "bone count out of range";
    if (!image.Contains(record, skeleton->Bytes()))
        return "bones run past the image";
    // The scales are optional and lie outside the span checked by Bytes(), so they get their own
    // check, one float per bone. With 20 bones that is 80 bytes.
    const JVGL4::beF32 *scales = skeleton->mInvBoneScales;
    if (scales != nullptr && bones > 0 &&
        (!image.Contains(scales, sizeof(JVGL4::beF32) * static_cast<size_t>(bones)) || !WordAligned(scales)))
        return "inverse bone scales run past the image or off a word boundary";
    return nullptr;
}
} // namespace

// Takes only the first skeleton symbol of the image. The name and its hash are set before the
// record is checked, so m_pSkeleton can be null in a record that is found by name.
void CAnimSkeleton::DynamicLoadResolve()
{
    int index = 0;
    JVGL4::DynamicLoader::Symbol symbol{};
    if (m_pDynLoader == nullptr || !m_pDynLoader->GetNextSymbol(JVGL4::SkeletonType, index, symbol))
        return;
    m_pName = symbol.name;
    m_NameHash = bStringHash(symbol.name);
    // A record that does not hold together is listed by its name with no skeleton, as an image
    // without one is: a controller would otherwise pose bones read past the image.
    if (const char *reason = CheckSkeletonRecord(*m_pDynLoader, symbol.data))
    {
        PRINT_string(PRINT_ALERT, "CAnimSkeleton: skeleton \"%s\": %s\n", symbol.name, reason);
        return;
    }
    m_pSkeleton = symbol.data;
    m_loaded = m_pSkeleton != nullptr;
}

void CAnimSkeleton::Cleanup()
{
    AnimBridgeDeleteDynamicLoader(m_pDynLoader);
    m_loaded = 0;
    mAssocChunk = nullptr;
    m_pName = nullptr;
    m_NameHash = 0;
    m_internalDynLoader = 0;
    m_pDynLoader = nullptr;
    m_DynLoaderSize = 0;
    m_pSkeleton = nullptr;
}

// Hashes every name of each bank until one matches. The outputs are written only on success, so a
// caller's bank and index keep their values when the result is false.
bool GetAnimFromBankByNamehash(unsigned int nameHash, CAnimBank *&bank, int &index)
{
    int found = -1;
    CAnimBank *b = FindInList(g_loadedAnimBankList, [&](CAnimBank *candidate) {
        if (candidate->m_pAnimBank == nullptr)
            return false;
        for (int i = 0; i < candidate->m_pAnimBank->NumAnims(); ++i)
            if (bStringHash(candidate->m_pAnimBank->mNames[i]) == nameHash)
            {
                found = i;
                return true;
            }
        return false;
    });
    if (b == nullptr)
        return false;
    bank = b;
    index = found;
    return true;
}

CAnimSkeleton *GetSkeletonFromList(unsigned int nameHash)
{
    return FindInList(g_loadedSkeletonList, [&](CAnimSkeleton *s) {
        return s->m_pName != nullptr && bStringHash(s->m_pName) == nameHash;
    });
}

void DumpAnimBanks()
{
    int n = 0;
    // The callback returns false each time, which turns the search into a walk over all banks.
    FindInList(g_loadedAnimBankList, [&](CAnimBank *b) {
        const int count = b->m_pFnAnimBanks != nullptr ? b->m_pFnAnimBanks->GetNumAnims() : 0;
        for (int i = 0; i < count; ++i)
            PRINT_string(PRINT_ALERT, "anim bank %d: %d %s\n", n, i, b->m_pFnAnimBanks->GetAnimName(i));
        ++n;
        return false;
    });
}

// The result tells whether the chunk is of this kind, not whether a bank was made: an empty image
// or a missing slot still gives 1. The unloader does the same and accepts a chunk that has no
// bank.
int LoaderJVGLAnimations(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_JVGL_ANIMATIONS)
        return 0;
    int size = 0;
    char *image = ChunkImage(chunk, size);
    if (size <= 0)
        return 1;
    CKRZAnimBank *bank = new CKRZAnimBank;
    if (bank == nullptr)
    {
        PRINT_string(PRINT_ALERT, "LoaderJVGLAnimations: no bank slot left\n");
        return 1;
    }
    bank->Chunk = chunk;
    bank->Initialize(image, size);
    g_loadedAnimBankList.AddTail(bank);
    return 1;
}

int UnloaderJVGLAnimations(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_JVGL_ANIMATIONS)
        return 0;
    // The cast needs every record of this list to be a CKRZAnimBank, the type LoaderJVGLAnimations
    // adds. Another kind of CAnimBank must not be put in the list.
    CAnimBank *bank = FindInList(g_loadedAnimBankList,
                                 [&](CAnimBank *b) { return static_cast<CKRZAnimBank *>(b)->Chunk == chunk; });
    if (bank != nullptr)
    {
        bank->Cleanup();
        // The list node is part of the record, so it is unlinked before the slot is given back.
        // The virtual destructor makes delete through CAnimBank reach the operator delete of
        // CKRZAnimBank.
        bank->Remove();
        delete bank;
    }
    return 1;
}

int LoaderJVGLSkeletons(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_JVGL_SKELETONS)
        return 0;
    CAnimSkeleton *skeleton = new CAnimSkeleton;
    if (skeleton == nullptr)
    {
        PRINT_string(PRINT_ALERT, "LoaderJVGLSkeletons: no skeleton slot left\n");
        return 1;
    }
    int size = 0;
    char *image = ChunkImage(chunk, size);
    // An image with no bytes is not loaded: the skeleton is listed without one.
    skeleton->Initialize(size > 0 ? image : nullptr, size);
    // This is the key by which the unloader finds the record, so it is set even when no skeleton
    // was loaded.
    skeleton->mAssocChunk = chunk;
    g_loadedSkeletonList.AddTail(skeleton);
    return 1;
}

int UnloaderJVGLSkeletons(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_JVGL_SKELETONS)
        return 0;
    // Goes through the whole list and removes each record of the chunk; no separate Cleanup is
    // needed because the destructor runs it.
    FindInList(g_loadedSkeletonList, [&](CAnimSkeleton *s) {
        if (s->mAssocChunk == chunk)
        {
            s->Remove();
            delete s;
        }
        return false;
    });
    return 1;
}
