#pragma once
// The lists that world queries fill and colliders keep: instances (pointers into pack memory),
// barriers and triangles (copies in world coordinates), box objects (pointers). Storage comes from
// the small-object allocator. Main thread only.
#include "base/utl_vector.h"
#include "world/wcollision.h"

class WCollisionInstanceCacheList : public UTL::FastVector<const WCollisionInstance *, 16>
{
};

class WCollisionObjectList : public UTL::FastVector<const WCollisionObject *, 16>
{
};

struct WCollisionBarrierListEntry
{
    WCollisionBarrier fB; // in world coordinates
    const Attrib::Collection *fSurfaceRef;
    float fDistanceToSq; // squared horizontal distance from the gathering point (m^2)

    bool operator<(const WCollisionBarrierListEntry &other) const { return fDistanceToSq < other.fDistanceToSq; }
};

// Kept sorted by ascending distance.
class WCollisionBarrierList : public UTL::FastVector<WCollisionBarrierListEntry, 16>
{
};

class WCollisionTriBlock : public UTL::FastVector<WCollisionTri, 16>
{
  public:
    static constexpr unsigned int kBlockSize = 21;
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);
};

// Triangles in blocks of 21; a full block starts a new one.
class WCollisionTriList : public UTL::FastVector<WCollisionTriBlock *, 16>
{
  public:
    WCollisionTriList() = default;
    ~WCollisionTriList() override { clear_all(); }
    WCollisionTriList(const WCollisionTriList &) = delete;
    WCollisionTriList &operator=(const WCollisionTriList &) = delete;

    void add_tri(const WCollisionTri &tri);
    void reserve_total(unsigned int blocks) { reserve(blocks); }
    // Triangles in all blocks.
    unsigned int size_total() const;
    unsigned int capacity_total() const;
    void clear_all();

    WCollisionTriBlock *mCurrBlock = nullptr;
};
