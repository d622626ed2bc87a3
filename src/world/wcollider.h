#pragma once
// WCollider: a cache of the world primitives around one body (instances, their triangles and
// barriers, and box objects), gathered for a region a little larger than what was asked and reused
// while requests stay inside it. Static primitives are gathered again only when a request leaves
// the region; objects, which can move, on every refresh. Colliders are reference counted and may be
// shared by a world id; all are listed in one table so that world changes can clear them. Main
// thread only.
#include "base/umath.h"
#include "base/utl_listable.h"
#include "world/wcollision_lists.h"
#include "world/wcollision_mgr.h"

#include <cstdint>
#include <map>

class WCollider : public UTL::Collections::Listable<WCollider, 100>
{
  public:
    enum eColliderShape
    {
        kColliderShape_Sphere = 0,
        kColliderShape_Cylinder = 1,
    };
    // The primitive bits of a collider's type mask.
    enum
    {
        kCheck_Barriers = WCollisionMgr::kCheck_Barriers,
        kCheck_Faces = WCollisionMgr::kCheck_Faces,
        kCheck_Objects = WCollisionMgr::kCheck_Objects,
        kCheck_All = WCollisionMgr::kCheck_All,
    };

    static WCollider *Create(uint32_t worldId, eColliderShape shape, uint32_t typeMask, uint32_t exclusionFlags);
    static void Destroy(WCollider *collider);
    static WCollider *Get(uint32_t worldId);

    void Refresh(const UMath::Vector3 &position, float radius, bool predictive);
    void Clear();
    static void InvalidateIntersectingColliders(const UMath::Vector4 &sphere);
    static void InvalidateAllCachedData();

    bool IsEmpty() const { return fInstanceCacheList.empty() && fBarrierList.empty(); }
    bool Validate() const { return fRegionInitialized; }
    bool InRegion(const UMath::Vector3 &position, float radius) const;
    uint32_t GetUpdateMask(const UMath::Vector3 &position, float radius) const;

    const WCollisionInstanceCacheList &GetInstanceList() const { return fInstanceCacheList; }
    const WCollisionBarrierList &GetBarrierList() const { return fBarrierList; }
    const WCollisionTriList &GetTriList() const { return fTriList; }
    const WCollisionObjectList &GetObbList() const { return fObbList; }
    uint32_t GetTypeMask() const { return fTypeMask; }
    uint32_t GetRefCount() const { return fRefCount; }
    const UMath::Vector3 &GetPosition() const { return fPosition; }
    float GetRadius() const { return fRadius; }

    void AddRef() { ++fRefCount; }
    uint32_t RemoveRef() { return --fRefCount; }

  private:
    WCollider(eColliderShape shape, uint32_t typeMask, uint32_t exclusionFlags);
    ~WCollider();
    WCollider(const WCollider &) = delete;
    WCollider &operator=(const WCollider &) = delete;

    void PrepareRegion(uint32_t mask);
    void ReserveLists(uint32_t mask);
    void ClearLists(uint32_t mask);
    void EmptyLists(uint32_t mask);

    UMath::Vector3 fRequestedPosition = {};
    float fRequestedRadius = 0.0f;
    UMath::Vector3 fLastRequestedPosition = {};
    float fLastRequestedRadius = 0.0f;
    UMath::Vector3 fPosition = {};
    float fRadius = 0.0f;
    UMath::Vector3 fLastRefreshedPosition = {};
    WCollisionInstanceCacheList fInstanceCacheList;
    WCollisionBarrierList fBarrierList;
    WCollisionTriList fTriList;
    WCollisionObjectList fObbList;
    bool fRegionInitialized = false;
    eColliderShape fColliderShape;
    uint32_t fTypeMask;
    uint32_t fRefCount = 0;
    uint32_t fWorldID = 0;
    uint32_t fExclusionFlags;

    static std::map<uint32_t, WCollider *> fWuidMap;
};

// The region a predictive refresh gathers for a request.
void CalcNewRegionSizeFromRequested(bool regionInitialized, const UMath::Vector3 &requestedPosition,
                                    float requestedRadius, const UMath::Vector3 &lastRequestedPosition,
                                    float lastRequestedRadius, const UMath::Vector3 &lastRefreshedPosition,
                                    UMath::Vector3 &outPosition, float &outRadius);
