#pragma once
// JVGL4Anim::AnimBank: the object an "AnimationBank" symbol of an image names: named animation
// records, names sorted by byte comparison. Its constructor, run by the loader, checks that the
// bank, its arrays, records and names lie inside the image (a bank that does not refuses its
// image) and initialises the records. JVGL4Anim::Initializer starts the library. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4
{
class DynamicLoader;
}

namespace JVGL4Anim
{
struct BankStat;

struct AnimBank
{
    beI32 mSize;
    beI32 mNumAnims;
    bPtr32<AttributeDictionary> mAttributeDictionary;
    bPtr32<void> mPlexoDictionary;
    bPtr32<bPtr32<AnimMemoryMap>> mAnims;
    bPtr32<bPtr32<const char>> mNames;
    bPtr32<BankStat> mStat; // never set in this system

    static bool Constructor(void *data, JVGL4::DynamicLoader *loader, const char *name);
    static void Destructor(void *data);

    int NumAnims() const { return mNumAnims.Get(); }
    // The index of a name, -1 when absent.
    int GetAnimIndex(const char *name) const;
    // The evaluator of entry `index` (null outside the bank).
    FnAnim *NewFnAnim(int index) const;
    // A compound channel (a fresh one each call) or the record's in-image codec; null otherwise.
    static FnAnim *NewFnAnim(AnimMemoryMap *map);
};
static_assert(sizeof(AnimBank) == 28, "AnimBank is 28 bytes");

// The game's pool size; the host pool is HostPoolSize of it (anim/jvgl4_memory_pool.h).
constexpr unsigned int kAnimPoolSize = 81920;

struct FnAnimFactory
{
    static FnAnimFactory *mpFactory;
};

class Initializer
{
  public:
    // Starts the library with a pool for `poolSize` bytes of console evaluators; false when
    // memory ran out. The allocation hooks must be set first.
    static bool InitInternal(unsigned int poolSize, bool unused);
    // Gives back everything the library holds (pool, in-image evaluators, registries).
    static void ShutdownInternal();
};
} // namespace JVGL4Anim
