#pragma once
// WWorldPos: the face cache of one probe (a wheel, a body's corner, a camera): the world face last
// found under it (a copy in world coordinates, never a pointer into pack memory, so it outlives the
// pack it came from), its surface, and the tolerance by which the probe point is raised before a
// search. A probe that stays over its face costs one x-z containment test. Lives with its owner;
// allocated from the small-object allocator. Main thread only.
#include "base/fastmem.h"
#include "base/umath.h"
#include "world/wcollision.h"
#include "world/wcollision_lists.h"

#include <cstddef>
#include <cstdint>

class WCollider;

namespace Attrib
{
class Collection;
}

class WWorldPos
{
  public:
    static constexpr float kDefaultTolerance = 0.025f;
    static constexpr uint32_t kFaceValidBit = 0x80000000u;
    static constexpr uint32_t kUsageMask = 0xFFFFu;

    explicit WWorldPos(float yOffset = kDefaultTolerance) : fYOffset(yOffset) {}

    static void *operator new(std::size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "WWorldPos"); }
    static void operator delete(void *pos, std::size_t size)
    {
        gFastMem.Free(pos, static_cast<unsigned>(size), "WWorldPos");
    }

    // Fresh world search through the grid; true unless the cached face still holds the point.
    bool FindClosestFace(const UMath::Vector3 &point, bool useCache);
    // Searches the collider's triangles, or the world without a collider.
    bool FindClosestFace(const WCollider *collider, const UMath::Vector3 &point, bool useCache);
    // The nearest face along a segment among the instances; callers read OnValidFace.
    bool FindClosestFace(const WCollisionInstanceCacheList &list, const UMath::Vector3 &start,
                         const UMath::Vector3 &end);
    bool FindClosestFaceInternal(const WCollisionInstanceCacheList *list, const UMath::Vector3 &point, bool useCache);
    bool FindClosestFaceInternal(const WCollisionInstanceCacheList &list, const UMath::Vector3 &point);

    // Brings the cached face up to date for point; normal.w is the face plane's signed distance
    // along the normal (negative above the face), -1.0 when no face results.
    bool Update(const UMath::Vector3 &point, UMath::Vector4 &normal, bool useCache, const WCollider *collider,
                bool keepOnLoss);
    // The cached face plane's height at the point's x and z; 0 without a valid face.
    float HeightAtPoint(const UMath::Vector3 &point) const;
    void FindSurface(const WCollisionArticle *article);

    bool OnValidFace() const { return (fStatus & kFaceValidBit) != 0; }
    void ForceFaceValidity() { fStatus |= kFaceValidBit; }
    void UNormal(UMath::Vector3 &normal) const;
    const WCollisionTri &GetFace() const { return fFace; }
    const Attrib::Collection *GetSurface() const { return fSurface; }
    const Attrib::Collection *Surface() const { return fSurface; }
    unsigned int GetUsageCount() const { return fStatus & kUsageMask; }
    void SetTolerance(float yOffset) { fYOffset = yOffset; }
    float GetTolerance() const { return fYOffset; }

  private:
    void ClearValid() { fStatus &= ~kFaceValidBit; }
    void CountUsage() { fStatus = (fStatus & ~kUsageMask) | ((fStatus + 1) & kUsageMask); }
    bool CachedFaceHolds(const UMath::Vector3 &point, bool useCache) const;
    void TakeFace(const WCollisionTri &tri, const WCollisionArticle *article);

    WCollisionTri fFace = {};
    uint32_t fStatus = 0; // top bit: face valid; low 16 bits: usage count
    float fYOffset;       // metres the probe point is raised before a search
    const Attrib::Collection *fSurface = nullptr;
};
