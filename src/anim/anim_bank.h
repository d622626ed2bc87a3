#pragma once
// The game's registries of loaded animation banks and skeletons, filled by the bank (0x00E34010)
// and skeleton (0x00E34009) chunks: each chunk holds one animation object image, placed at the
// chunk's first 16-byte boundary and loaded where it lies, so banks and skeletons point into the
// chunk and stay valid as long as it. Records come from small slot pools that exist only while
// records do. Lists keep load order: name look-ups hash every name on each call and the earlier
// load wins a duplicate (set-up use only). Main thread only, during resource loading.
#include "base/blist.h"

#include <cstddef>

struct bChunk;
class SlotPool;

namespace JVGL4
{
class DynamicLoader;
}

namespace JVGL4Anim
{
struct AnimBank;
struct AttributeDictionary;
struct AnimMemoryMap;

// What the game asks of a bank of animations.
class FnAnimBank
{
  public:
    virtual void Init(AnimBank *bank) = 0;
    virtual int GetNumAnims() const = 0;
    virtual AnimMemoryMap *GetAnim(int index) const = 0;
    virtual const char *GetAnimName(int index) const = 0;
    virtual AnimMemoryMap *GetAnim(const char *name) const = 0;
    virtual int GetAnimIndex(const char *name) const = 0;
    virtual AttributeDictionary *GetAttributeDictionary() const = 0;
    virtual ~FnAnimBank() {}
};

// FnAnimBank over one AnimBank of a loaded image. GetAnim hands back the bank's animation
// records; evaluators are made from them (JVGL4Anim::AnimBank::NewFnAnim). Null or -1 for
// indexes and names the bank does not hold, and everything empty before Init.
class FnDefaultAnimBank : public FnAnimBank
{
  public:
    void Init(AnimBank *bank) override { mBank = bank; }
    int GetNumAnims() const override;
    AnimMemoryMap *GetAnim(int index) const override;
    const char *GetAnimName(int index) const override;
    AnimMemoryMap *GetAnim(const char *name) const override;
    int GetAnimIndex(const char *name) const override;
    AttributeDictionary *GetAttributeDictionary() const override;

  private:
    AnimBank *mBank = nullptr;
};
} // namespace JVGL4Anim

class CAnimBank : public bTNode<CAnimBank>
{
  public:
    CAnimBank() = default;
    virtual ~CAnimBank() { Cleanup(); }
    CAnimBank(const CAnimBank &) = delete;
    CAnimBank &operator=(const CAnimBank &) = delete;

    // Loads the image in place; a refused image leaves a bank without an AnimBank.
    void Initialize(char *image, int size);
    void Cleanup();

    static void *GetFirstAnimBank(JVGL4::DynamicLoader *loader);
    static void *GetNextAnimBank(JVGL4::DynamicLoader *loader, int &position);

    int m_internalDynLoader = 0;
    int m_maxBanks = 0;
    JVGL4Anim::FnDefaultAnimBank *m_pFnAnimBanks = nullptr;
    JVGL4Anim::AnimBank *m_pAnimBank = nullptr; // inside the image
    int *m_pBankIDs = nullptr;
    JVGL4::DynamicLoader *m_pDynLoader = nullptr;
    int m_DynLoaderSize = 0; // bytes
    const char *m_pName = nullptr;
    int m_numAnimEnumList = 0;
    void *m_pAnimEnumList = nullptr;
    bool m_purge = false;
};

class CKRZAnimBank : public CAnimBank
{
  public:
    bChunk *Chunk = nullptr;

    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);
};

class CAnimSkeleton : public bTNode<CAnimSkeleton>
{
  public:
    CAnimSkeleton() = default;
    ~CAnimSkeleton() { Cleanup(); }
    CAnimSkeleton(const CAnimSkeleton &) = delete;
    CAnimSkeleton &operator=(const CAnimSkeleton &) = delete;

    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    void Initialize(char *image, int size);
    void Cleanup();
    void DynamicLoadResolve();

    int m_loaded = 0;
    bChunk *mAssocChunk = nullptr;
    const char *m_pName = nullptr; // the skeleton's symbol name in the image
    unsigned int m_NameHash = 0;
    int m_internalDynLoader = 0;
    JVGL4::DynamicLoader *m_pDynLoader = nullptr;
    int m_DynLoaderSize = 0;     // bytes
    void *m_pSkeleton = nullptr; // the JVGL4Anim::Skeleton, inside the image
};

extern bTList<CAnimBank> g_loadedAnimBankList;
extern bTList<CAnimSkeleton> g_loadedSkeletonList;
// The shared skeleton of cars and world objects.
extern const unsigned int skel_ROOT_hash;

// The first animation named by the hash, over banks in load order.
bool GetAnimFromBankByNamehash(unsigned int nameHash, CAnimBank *&bank, int &index);
CAnimSkeleton *GetSkeletonFromList(unsigned int nameHash);
// Debugging aid: prints every bank's animation names.
void DumpAnimBanks();

// The pools while they exist (null otherwise), for tests and memory reports.
SlotPool *AnimBankSlotPool();
SlotPool *AnimSkeletonSlotPool();
