#pragma once
// RefSpec: a reference from an attribute value to another collection, as a (class key,
// collection key) pair resolved on first use and cached. The cache holds a reference on the
// collection; Clean drops it (the type handlers call Clean before the data goes away). RefSpecs
// live in vault data and layout blocks, so they keep their 12-byte layout; the records below are
// the attribute value types that embed them. Main thread only.
#include "base/bptr32.h"

#include <cstdint>

namespace Attrib
{
class Class;
class Collection;

class RefSpec
{
  public:
    RefSpec() = default;
    RefSpec(uint32_t classKey, uint32_t collectionKey) : mClassKey(classKey), mCollectionKey(collectionKey) {}
    // The copy shares the cache and takes its own reference on it.
    RefSpec(const RefSpec &other);
    RefSpec &operator=(const RefSpec &other);
    // A RefSpec made by value (a copy on the stack or in an object) holds a reference through its
    // cache; dropping it here keeps the collection collectable. Values in vault data and layout
    // blocks are never destroyed as objects: the handlers clean those.
    ~RefSpec() { Clean(); }

    bool operator==(const RefSpec &other) const
    {
        return mClassKey == other.mClassKey && mCollectionKey == other.mCollectionKey;
    }
    bool operator!=(const RefSpec &other) const { return !(*this == other); }
    bool operator<(const RefSpec &other) const
    {
        return mClassKey != other.mClassKey ? mClassKey < other.mClassKey : mCollectionKey < other.mCollectionKey;
    }

    uint32_t GetClassKey() const { return mClassKey; }
    uint32_t GetCollectionKey() const { return mCollectionKey; }

    // Refers to the collection (null keeps the class key and clears the collection key).
    void SetCollection(const Collection *collection);
    // The cached collection's class, else the database's class of the class key.
    Class *GetClass() const;
    // Null for collection key 0; resolved and cached on first call.
    const Collection *GetCollection() const;
    // As GetCollection, but a missing key resolves to the class's "default" collection, which
    // then stays cached even if the key is created later.
    const Collection *GetCollectionWithDefault() const;
    // Releases the cached collection and forgets it.
    void Clean() const;
    // Takes a reference on the cached collection for a copy made byte for byte (a layout block
    // cloned by memory copy), so that the copy owns what it will later clean.
    void RetainCache() const;
    const Collection *GetCachedCollection() const { return mCollectionPtr.Get(); }
    // The cache of a value read from a file is a run-time field: whatever the file left in it is
    // cleared without a release (it never was a reference).
    void ForgetCache() { mCollectionPtr = nullptr; }

  private:
    void Cache(const Collection *collection) const;
    const Collection *LiveCache() const;

    uint32_t mClassKey = 0;
    uint32_t mCollectionKey = 0;
    mutable bPtr32<const Collection> mCollectionPtr;
};
static_assert(sizeof(RefSpec) == 12, "RefSpec is 12 bytes");

// Attribute value records that hold collection references (laid out as in vault data).
} // namespace Attrib

struct AICollisionReactionRecord
{
    uint32_t Goal;
    Attrib::RefSpec Reaction;
};
static_assert(sizeof(AICollisionReactionRecord) == 16, "AICollisionReactionRecord is 16 bytes");

struct CollisionStream
{
    Attrib::RefSpec StreamMoment;
    uint8_t Threshold;
};
static_assert(sizeof(CollisionStream) == 16, "CollisionStream is 16 bytes");

struct EffectLinkageRecord
{
    Attrib::RefSpec mSurface;
    Attrib::RefSpec mEffect;
    float mMinSpeed;
    float mMaxSpeed;
};
static_assert(sizeof(EffectLinkageRecord) == 32, "EffectLinkageRecord is 32 bytes");

struct TireEffectRecord
{
    Attrib::RefSpec mEmitter;
    float mMinSpeed;
    float mMaxSpeed;
};
static_assert(sizeof(TireEffectRecord) == 20, "TireEffectRecord is 20 bytes");

struct TrafficPatternRecord
{
    Attrib::RefSpec Vehicle;
    float Rate;
    uint32_t MaxInstances;
    uint32_t Percent;
};
static_assert(sizeof(TrafficPatternRecord) == 24, "TrafficPatternRecord is 24 bytes");

struct UpgradeSpecs
{
    Attrib::RefSpec Item;
    uint8_t Level;
};
static_assert(sizeof(UpgradeSpecs) == 16, "UpgradeSpecs is 16 bytes");
