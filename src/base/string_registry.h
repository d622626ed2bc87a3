#pragma once
// The support library's table of interned strings. The program constructs the one registry empty
// at start-up and stores nothing in it, so lookup and insertion are not part of this build.
#include <cstdint>

namespace Attrib
{
class StringKey;
}

// A 4,096-byte block of string bytes.
struct StringStoreBlock
{
    static constexpr unsigned BLOCK_BYTES = 4096;
    uint32_t mRefCount;
    uint32_t mNextFreeByte;
    char mData[BLOCK_BYTES - 8];
};
static_assert(sizeof(StringStoreBlock) == StringStoreBlock::BLOCK_BYTES, "string store blocks are 4096 bytes");

struct StringStoreBlockPtr
{
    StringStoreBlock *mBlock = nullptr;
    // Blocks given up by the store, for reuse; empty at start-up.
    static StringStoreBlockPtr *sStringStoreBlockPtrCache;
};

// Growable array of block pointers.
struct StringStore
{
    StringStoreBlockPtr *mBlocks = nullptr;
    unsigned mNumBlocks = 0;
    unsigned mCapacity = 0;
};

class StringPool
{
  public:
    // Leaves the counts and mask as they are, as the registry's static construction expects.
    StringPool() : mStrings(nullptr), mStorage(nullptr) {}

    unsigned GetNumStrings() const { return mNumStrings; }
    bool IsEmpty() const { return mStrings == nullptr; }

  protected:
    Attrib::StringKey *mStrings; // table of keys, mHashMask + 1 entries
    uint32_t mHashMask;
    uint32_t mNumStrings;
    uint32_t mNumCollisions;
    StringStore *mStorage;
};

class StringRegistry : public StringPool
{
  public:
    StringRegistry() = default;
    static StringRegistry fgThis;
};
