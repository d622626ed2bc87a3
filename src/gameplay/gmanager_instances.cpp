// The gameplay manager's instance map, its key reductions, the connection pass and the
// object-state buffer.
#include "attrib/attrib_classes.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/bptr32.h"
#include "base/memory_pool.h"
#include "gameplay/gcollection_refs.h"
#include "gameplay/gmanager.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/gvault.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const uint32_t kChildrenKey = Attrib::StringToKey("Children");
const uint32_t kCollectionNameKey = Attrib::StringToKey("CollectionName");

// Reads one four-byte element. The index must lie below the attribute's length, which both callers
// ensure by looping up to its count.
uint32_t ReadWord(const Attrib::Instance &instance, uint32_t key, unsigned int index)
{
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(instance, key, index, 4));
}

// Bytes a state block takes in the buffer: the payload plus 8 for the header in front, rounded up
// to a multiple of 16. A size of 8 gives 16 and a size of 9 gives 32. Allocation and
// defragmentation must both use this, or blocks would overlap.
unsigned int Footprint(unsigned int size)
{
    return (size + 23u) & ~15u;
}
} // namespace

// --- key reductions ---

unsigned int GManager::FindUniqueKeyShift(unsigned int *values, unsigned int count, unsigned int bits)
{
    // One value or none cannot collide, so nothing has to be shifted.
    if (count <= 1)
        return 0;
    int shift = 32 - static_cast<int>(bits);
    if (shift < 0)
        return 0;
    uint32_t keep = 0xFFFFFFFFu;
    // With 24 bits the shift starts at 8 and the window is 0xFFFFFF00. The sum is done in 64 bits
    // because a shift by 32 would be undefined in a 32-bit type.
    uint32_t window = static_cast<uint32_t>(((uint64_t(1) << bits) - 1) << shift);
    while (shift >= 0)
    {
        // Clears the bits above the window in the caller's array, which is left masked and sorted.
        // With those bits gone, sorting places values with equal windows side by side, so
        // comparing neighbours is enough.
        for (unsigned int i = 0; i < count; ++i)
            values[i] &= keep;
        std::sort(values, values + count);
        bool unique = true;
        for (unsigned int i = 1; i < count && unique; ++i)
            unique = (values[i] & window) != (values[i - 1] & window);
        if (unique)
            return static_cast<unsigned int>(shift);
        // The window held a collision: it slides one bit down and the top bit above it is given
        // up. From 8 the next try is a shift of 7 with the window 0x7FFFFF80.
        keep >>= 1;
        window >>= 1;
        --shift;
    }
    // No window was unique. Callers cannot tell this 0 from a window that was unique at shift 0.
    return 0;
}

// Hashes only what follows the last slash of either kind, so "a/b/start" gives the key of "start".
// A null name gives 0.
uint32_t GManager::GetStrippedNameKey(const char *name)
{
    if (name == nullptr)
        return 0;
    const char *shortName = name;
    for (const char *p = name; *p; ++p)
    {
        if (*p == '/' || *p == '\\')
            shortName = p + 1;
    }
    return Attrib::StringToKey(shortName);
}

// Gathers attribute keys and short collection names into one list, since ConnectToInstance is
// given both kinds as connection keys and they must stay distinct together.
void GManager::FindKeyReductionShifts()
{
    std::vector<unsigned int> keys;
    if (mGameplayClass)
    {
        keys.reserve(mGameplayClass->GetNumCollections() + mGameplayClass->GetNumDefinitions());
        for (uint32_t k = mGameplayClass->GetFirstDefinition(); k; k = mGameplayClass->GetNextDefinition(k))
            keys.push_back(k);
        for (uint32_t k = mGameplayClass->GetFirstCollection(); k; k = mGameplayClass->GetNextCollection(k))
            keys.push_back(GetStrippedNameKey(ReadVaultText(Attrib::Gen::gameplay(k), kCollectionNameKey)));
    }
    // std::unique removes only neighbours, hence the sort. A key left in twice would collide with
    // itself in any window and force the shift to 0.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    mAttributeKeyShiftTo24 = FindUniqueKeyShift(keys.data(), static_cast<unsigned int>(keys.size()), 24);
    // The collection keys used here are 32 bits wide already, so there is nothing to shift away.
    mCollectionKeyShiftTo32 = 0;
}

// --- instance map ---

void GManager::AllocateInstanceMap()
{
    unsigned int resident = 0;
    unsigned int largest = 0;
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        if (mVaults[i].IsResident())
            resident += mVaults[i].GetObjectCount();
        else
            largest = std::max(largest, mVaults[i].GetObjectCount());
    }
    // One bin and one race can be loaded at once.
    mMaxObjects = resident + 2 * largest;
    // The size is a power of two so the mask can replace a division, and at least one and a half
    // times the object count so that probes stay short. With 300 resident objects and a largest
    // other vault of 100, the count is 500, 750 slots are needed and the size becomes 1024.
    unsigned int size = 256;
    while (size < mMaxObjects + mMaxObjects / 2)
        size *= 2;
    // The old table is dropped without copying, so instances registered before have to be
    // registered again.
    ReleaseInstanceMap();
    mInstanceHashTableSize = size;
    mInstanceHashTableMask = size - 1;
    mKeyToInstanceMap =
        static_cast<HashEntry *>(bMalloc(static_cast<int>(size * sizeof(HashEntry)), GetVirtualMemoryAllocParams()));
    // An entry of zeros is an empty slot. If the allocation failed, a size of 0 keeps the loops of
    // the other map methods from touching the null table.
    if (mKeyToInstanceMap)
        memset(mKeyToInstanceMap, 0, size * sizeof(HashEntry));
    else
        mInstanceHashTableSize = mInstanceHashTableMask = 0;
}

void GManager::ReleaseInstanceMap()
{
    if (mKeyToInstanceMap)
        bFree(mKeyToInstanceMap);
    mKeyToInstanceMap = nullptr;
    mInstanceHashTableSize = mInstanceHashTableMask = 0;
    mWorstHashCollision = 0;
}

// Starts at the slot given by the key's low bits and takes the first one without an instance. If
// slots 5 and 6 are taken, a key that belongs at 5 lands at 7 with a probe of 2. The key is not
// checked for an earlier entry, so two instances may share one.
void GManager::RegisterInstance(GRuntimeInstance *instance)
{
    const uint32_t k = Get32BitCollectionKey(instance->GetCollection());
    for (unsigned int probe = 0; probe < mInstanceHashTableSize; ++probe)
    {
        HashEntry &entry = mKeyToInstanceMap[(k + probe) & mInstanceHashTableMask];
        if (entry.mInstance == nullptr)
        {
            entry = HashEntry{k, instance};
            // Lookups go no further than the longest probe recorded here, so it has to grow before
            // the entry is searched for.
            mWorstHashCollision = std::max(mWorstHashCollision, probe);
            return;
        }
    }
    // More instances than the vaults were measured with; the key stays unfindable.
    bReleasePrintf("GManager: instance map of %u full, instance 0x%08x dropped\n", mInstanceHashTableSize, k);
}

// Does not stop at an empty slot, because UnregisterInstance leaves holes in the middle of probe
// runs. With several instances under one key, the first in probe order is returned. A key of zero
// may match a cleared slot, whose null instance means the same as no match.
GRuntimeInstance *GManager::FindInstanceSlot(uint32_t key, unsigned int *slot) const
{
    const uint32_t k = Get32BitCollectionKey(key);
    const unsigned int probes = std::min(mWorstHashCollision + 1, mInstanceHashTableSize);
    for (unsigned int probe = 0; probe < probes; ++probe)
    {
        const unsigned int at = (k + probe) & mInstanceHashTableMask;
        if (mKeyToInstanceMap[at].mKey32 == k)
        {
            if (slot)
                *slot = at;
            return mKeyToInstanceMap[at].mInstance;
        }
    }
    return nullptr;
}

GRuntimeInstance *GManager::FindInstance(uint32_t collectionKey) const
{
    return FindInstanceSlot(collectionKey, nullptr);
}

void GManager::UnregisterInstance(GRuntimeInstance *instance)
{
    // The slot holding this very instance: a collection that is an instance of two templates has
    // two instances under one key, and the other one must stay findable.
    const uint32_t k = Get32BitCollectionKey(instance->GetCollection());
    // The longest probe is not lowered when entries go; only ReleaseInstanceMap sets it back to 0.
    const unsigned int probes = std::min(mWorstHashCollision + 1, mInstanceHashTableSize);
    for (unsigned int probe = 0; probe < probes; ++probe)
    {
        HashEntry &entry = mKeyToInstanceMap[(k + probe) & mInstanceHashTableMask];
        if (entry.mKey32 == k && entry.mInstance == instance)
        {
            // Emptying the slot is enough: later entries need not move up, since lookups read past
            // holes.
            entry = HashEntry{0, nullptr};
            return;
        }
    }
}

// Links only what is in the map, so it has to run after the instances are registered. A pass can
// be repeated, as the old connections are reset first.
void GManager::ConnectRuntimeInstances()
{
    for (unsigned int i = 0; i < mInstanceHashTableSize; ++i)
    {
        GRuntimeInstance *instance = mKeyToInstanceMap[i].mInstance;
        if (instance == nullptr)
            continue;
        instance->ResetConnections();
        ConnectInstanceReferences(instance, *instance);
        // References inherited from the parent collections are connected too, nearest parent
        // first, still on this instance.
        for (const Attrib::Collection *c = instance->GetParentCollection(); c; c = c->GetParent())
            ConnectInstanceReferences(instance, Attrib::Gen::gameplay(c));
        ConnectChildren(instance);
        // Last, when the instance's own, inherited and child connections have all been made.
        instance->LockConnections();
    }
}

// The attributes may be a parent's, while the connection is made on the instance. Attribute key
// and element index name the link, and a reference whose target is not in the map is passed over.
void GManager::ConnectInstanceReferences(GRuntimeInstance *instance, const Attrib::Gen::gameplay &attributes)
{
    ForEachCollectionKeyAttribute(attributes,
                                  [&](uint32_t key, unsigned int count)
                                  {
                                      for (unsigned int i = 0; i < count; ++i)
                                      {
                                          if (GRuntimeInstance *found = FindInstance(ReadWord(attributes, key, i)))
                                              instance->ConnectToInstance(key, i, found);
                                      }
                                  });
}

void GManager::ConnectChildren(GRuntimeInstance *instance)
{
    const unsigned int count = instance->Get(kChildrenKey).GetLength();
    for (unsigned int i = 0; i < count; ++i)
    {
        GRuntimeInstance *child = FindInstance(ReadWord(*instance, kChildrenKey, i));
        // A child is connected under its short name with index 0, so one called "race/finish" is
        // reached by the key of "finish".
        if (child)
            instance->ConnectToInstance(GetStrippedNameKey(ReadVaultText(*child, kCollectionNameKey)), 0, child);
    }
}

// --- object-state buffer ---

void GManager::AllocateObjectStateStorage()
{
    // The buffer is filled from the front, with mObjectStateBufferFree marking the end of the used
    // part. If the allocation fails the size stays 0, and block requests are refused.
    mObjectStateBuffer =
        static_cast<unsigned char *>(bMalloc(static_cast<int>(kObjectStateBufferSize), GetVirtualMemoryAllocParams()));
    mObjectStateBufferFree = mObjectStateBuffer;
    mObjectStateBufferSize = mObjectStateBuffer ? kObjectStateBufferSize : 0;
}

void GManager::ReleaseObjectStateStorage()
{
    // The maps hold pointers into the buffer, so they are emptied before it is freed.
    mPersistentStateBlocks.clear();
    mSessionStateBlocks.clear();
    if (mObjectStateBuffer)
        bFree(mObjectStateBuffer);
    mObjectStateBuffer = mObjectStateBufferFree = nullptr;
    mObjectStateBufferSize = 0;
}

// Returns the payload behind the block's header, or null if there is no room. A request may
// compact the buffer, which moves blocks, so payload pointers obtained earlier must be fetched
// again afterwards.
unsigned char *GManager::AllocObjectStateBlock(uint32_t key, unsigned int size, bool persistent)
{
    std::map<unsigned int, ObjectStateBlockHeader *> &blocks =
        persistent ? mPersistentStateBlocks : mSessionStateBlocks;
    const uint32_t k = Get32BitCollectionKey(key);
    auto it = blocks.find(k);
    if (it != blocks.end())
    {
        // A block that is large enough is reused with its contents. Its size is lowered to the
        // request, and the bytes this frees come back at the next defragmentation.
        if (it->second->mSize >= size)
        {
            it->second->mSize = size;
            return reinterpret_cast<unsigned char *>(it->second + 1);
        }
        ClearObjectStateBlock(key);
    }
    // Besides refusing the impossible, this keeps very large sizes away from Footprint, where
    // adding 23 could wrap round to a small number.
    if (size > mObjectStateBufferSize)
        return nullptr;
    const unsigned int footprint = Footprint(size);
    if (GetObjectStateBytesUsed() + footprint > mObjectStateBufferSize)
    {
        // Erased and shrunken blocks leave gaps that only compaction can win back, so it is tried
        // once before giving up.
        DefragObjectStateStorage();
        if (GetObjectStateBytesUsed() + footprint > mObjectStateBufferSize)
            return nullptr;
    }
    auto *header = reinterpret_cast<ObjectStateBlockHeader *>(mObjectStateBufferFree);
    mObjectStateBufferFree += footprint;
    // A new persistent block starts as zeros. A session block keeps whatever bytes were there, so
    // its user has to write before reading. The header is filled in afterwards, as the clearing
    // covers it too.
    if (persistent)
        memset(header, 0, footprint);
    header->mKey = key;
    header->mSize = size;
    blocks[k] = header;
    return reinterpret_cast<unsigned char *>(header + 1);
}

// Looks at the session blocks first, so a session block hides a persistent one with the same key.
// The pointer holds only until the next defragmentation.
unsigned char *GManager::GetObjectStateBlock(uint32_t key)
{
    const uint32_t k = Get32BitCollectionKey(key);
    for (auto *blocks : {&mSessionStateBlocks, &mPersistentStateBlocks})
    {
        auto it = blocks->find(k);
        if (it != blocks->end())
            return reinterpret_cast<unsigned char *>(it->second + 1);
    }
    return nullptr;
}

// Only the map entries go; the bytes stay used until DefragObjectStateStorage closes the gap.
void GManager::ClearObjectStateBlock(uint32_t key)
{
    const uint32_t k = Get32BitCollectionKey(key);
    mSessionStateBlocks.erase(k);
    mPersistentStateBlocks.erase(k);
}

// Persistent blocks survive, but the compaction may move them.
void GManager::ClearAllSessionData()
{
    mSessionStateBlocks.clear();
    DefragObjectStateStorage();
}

void GManager::DefragObjectStateStorage()
{
    // The map entries to re-point, persistent first; a local list unless there are many blocks.
    ObjectStateBlockHeader **local[256];
    std::vector<ObjectStateBlockHeader **> many;
    const size_t total = mPersistentStateBlocks.size() + mSessionStateBlocks.size();
    if (total > 256)
        many.resize(total);
    ObjectStateBlockHeader ***list = total > 256 ? many.data() : local;
    size_t n = 0;
    for (auto *blocks : {&mPersistentStateBlocks, &mSessionStateBlocks})
    {
        for (auto &entry : *blocks)
            list[n++] = &entry.second;
    }
    // Sorted by address, so blocks only move towards the front and do not overwrite one that is
    // still to be moved. The list holds the addresses of the map values, which lets the loop
    // re-point them in place.
    std::sort(list, list + n, [](ObjectStateBlockHeader **a, ObjectStateBlockHeader **b) { return *a < *b; });
    unsigned char *destination = mObjectStateBuffer;
    for (size_t i = 0; i < n; ++i)
    {
        ObjectStateBlockHeader *header = *list[i];
        // Read before the move, which may overwrite the old header.
        const unsigned int footprint = Footprint(header->mSize);
        // Old and new place can overlap, hence memmove. With blocks of 16 bytes at offset 0 and 32
        // bytes at offset 48, the first stays, the second moves to 16 and the free space begins at
        // 48.
        if (reinterpret_cast<unsigned char *>(header) != destination)
            memmove(destination, header, footprint);
        *list[i] = reinterpret_cast<ObjectStateBlockHeader *>(destination);
        destination += footprint;
    }
    mObjectStateBufferFree = destination ? destination : mObjectStateBuffer;
}
