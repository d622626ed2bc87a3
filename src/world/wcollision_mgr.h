#pragma once
// WCollisionMgr: the query object every world query takes (the exclusion mask it carries), the
// searches of one triangle strip and of one instance that all face queries rest on, the gathering
// of instances and of the lists colliders keep, and the one-shot ground height queries. Results
// are copies in world coordinates; nothing keeps pointers past the call except the instance lists
// the caller owns. Main thread only.
#include "base/umath.h"
#include "world/wcollision.h"
#include "world/wcollision_lists.h"

#include <cstdint>

namespace Dynamics
{
namespace Collision
{
class Geometry;
}
} // namespace Dynamics

class WCollisionMgr
{
  public:
    // The primitive masks of collider lists.
    enum ePrimitiveMask
    {
        kCheck_None = 0,
        kCheck_Barriers = 4,
        kCheck_Faces = 8,
        kCheck_Objects = 16,
        kCheck_Triggers = 32,
        kCheck_Static = kCheck_Barriers | kCheck_Faces,
        kCheck_Dynamic = kCheck_Objects,
        kCheck_All = kCheck_Static | kCheck_Dynamic,
    };
    // The primitive flags of CheckHitWorld.
    enum eHitFlags
    {
        kHit_Faces = 1,
        kHit_Barriers = 2,
    };

    // One segment query's result.
    struct WorldCollisionInfo
    {
        enum Type
        {
            kNone = 0,
            kFace = 1,
            kBarrier = 2,
            kObject = 3,
        };
        UMath::Vector4 fCollidePt = {0.0f, 0.0f, 0.0f, 1.0f};
        UMath::Vector4 fNormal = {0.0f, 0.0f, 0.0f, 1.0f};
        WCollisionBarrierListEntry fBle = {};
        const WCollisionObject *fObj = nullptr;
        float fDist = 0.0f;
        uint8_t fAnimated = 0;
        uint8_t fType = kNone;
        uint16_t fPad = 0;
        const WCollisionInstance *fCInst = nullptr;

        bool HitSomething() const { return fType != kNone; }
    };

    // Receives the contacts of Collide; true accepts the contact, and the geometry is then moved
    // out by the contact's push before the next test.
    class ICollisionHandler
    {
      public:
        virtual ~ICollisionHandler() = default;
        virtual bool OnWCollide(const WorldCollisionInfo &info, const UMath::Vector3 &point, void *userdata) = 0;
    };

    WCollisionMgr(uint32_t surfaceExclusionMask = 0, uint32_t primitiveMask = 3)
        : fSurfaceExclusionMask(surfaceExclusionMask), fPrimitiveMask(primitiveMask)
    {
    }

    void SetSurfaceExclusionMask(uint32_t mask) { fSurfaceExclusionMask = mask; }
    uint32_t GetSurfaceExclusionMask() const { return fSurfaceExclusionMask; }
    void SetPrimitiveMask(uint32_t mask) { fPrimitiveMask = mask; }
    uint32_t GetPrimitiveMask() const { return fPrimitiveMask; }
    bool InstancePassesExclusion(const WCollisionInstance &inst) const
    {
        return (inst.fFlags & fSurfaceExclusionMask) == 0;
    }
    bool StripPassesExclusion(unsigned int stripFlags) const { return (stripFlags & fSurfaceExclusionMask) == 0; }
    bool SurfacePassesExclusion(const CollisionSurface &s) const { return (s.fFlags & fSurfaceExclusionMask) == 0; }

    // Ground under a point: the face plane's height at its x and z, and the face normal.
    bool GetWorldHeightAtPoint(const UMath::Vector3 &point, float &height, UMath::Vector3 *normal);
    // As above; without a face below, the first face on the vertical from 2 m below to 1000 m above.
    bool GetWorldHeightAtPointRigorous(const UMath::Vector3 &point, float &height, UMath::Vector3 *normal);

    // Point and strip in article space: the first triangle of the strip containing the point in x-z.
    bool FindFaceInTriStrip(const UMath::Vector3 &point, const WCollisionStripSphere &sphere,
                            const WCollisionStrip &strip, WCollisionTri &tri) const;
    // Along a segment: m maps article space into the segment's space, point is the segment's origin.
    bool FindFaceInTriStrip(const UMath::Matrix4 &m, const UMath::Vector3 &point, const WCollisionStripSphere &sphere,
                            const WCollisionStrip &strip, float &dist, WCollisionTri &tri) const;
    // The highest face below a world point; tri in world coordinates, dist its height below the point.
    bool FindFaceInCInst(const UMath::Vector3 &point, const WCollisionInstance &inst, WCollisionTri &tri,
                         float &dist) const;
    // The nearest face along a segment: segSpace from WWorldMath::MakeSegSpaceMatrix, end the
    // segment's end; dist is measured from the segment's start.
    bool FindFaceInCInst(const UMath::Matrix4 &segSpace, const UMath::Vector3 &end, const WCollisionInstance &inst,
                         WCollisionTri &tri, float &dist) const;

    // Appends the instances whose bounds meet the circle of radius around point.
    void GetInstanceList(WCollisionInstanceCacheList &list, const UMath::Vector3 &point, float radius, bool flag);
    // Appends the instances whose bounds the segment passes.
    void GetInstanceList(WCollisionInstanceCacheList &list, const UMath::Vector4 *segment);
    // The lists colliders keep.
    void GetBarrierList(WCollisionBarrierList &list, const WCollisionInstanceCacheList &instances,
                        const UMath::Vector3 &point, float radius) const;
    void GetTriList(const WCollisionInstanceCacheList &instances, const UMath::Vector3 &point, float radius,
                    WCollisionTriList &list) const;
    void GetObjectList(WCollisionObjectList &list, const UMath::Vector3 &point, float radius) const;

    // Where a segment first meets the world: faces with kHit_Faces, barriers with kHit_Barriers (a
    // barrier hit shortens the segment searched for faces). Gathers its own instances; leaves the
    // primitive mask at 3.
    bool CheckHitWorld(const UMath::Vector4 *segment, WorldCollisionInfo &info, unsigned int flags);
    // The same on lists the caller holds (either may be null); a barrier at the face's distance wins.
    bool GetWorldNormal(const WCollisionInstanceCacheList *instances, const WCollisionBarrierList *barriers,
                        const UMath::Vector4 *segment, WorldCollisionInfo &info);
    // out = whichever of a and b hit nearer segment[0], b on a tie; out stands when neither hit.
    static void ClosestCollisionInfo(const UMath::Vector4 *segment, const WorldCollisionInfo &a,
                                     const WorldCollisionInfo &b, WorldCollisionInfo &out);
    // The nearest barrier the segment crosses, with its normal turned toward segment[0].
    bool GetBarrierNormal(const WCollisionInstanceCacheList &instances, const UMath::Vector4 *segment,
                          WorldCollisionInfo &info) const;
    bool GetBarrierNormal(const WCollisionBarrierList &barriers, const UMath::Vector4 *segment,
                          WorldCollisionInfo &info) const;
    // The nearest barrier the segment crosses: fCollidePt and fBle only.
    bool GetClosestIntersectingBarrier(const WCollisionBarrierList &barriers, const UMath::Vector4 *segment,
                                       WorldCollisionInfo &info) const;

    // Contacts of a body's geometry with the listed barriers (only from their front when frontOnly,
    // or for one-sided barriers) and with the instances' faces (along the box's four diagonals).
    // Without a handler: whether anything touches. With one: every contact goes to it.
    bool Collide(Dynamics::Collision::Geometry &geom, const WCollisionBarrierList *barriers,
                 ICollisionHandler *handler, void *userdata, bool frontOnly);
    bool Collide(Dynamics::Collision::Geometry &geom, const WCollisionInstanceCacheList *instances,
                 ICollisionHandler *handler, void *userdata);
    // The box of a world object as a collision geometry; objects never move, so velocity is zero.
    static void BuildGeomFromWorldObb(const WCollisionObject &object, float dt, Dynamics::Collision::Geometry &geom,
                                      UMath::Vector3 &velocity, CollisionSurface &surface);

    static uint16_t fIterCount;

  private:
    // Whether the grid's instance id names an instance to visit in this gathering.
    const WCollisionInstance *Visit(uint32_t id) const;

    uint32_t fSurfaceExclusionMask;
    uint32_t fPrimitiveMask;
};

// The face normal rule: unit((p1 - p0) x (p0 - p2)) turned up; (0, 1, 0) for a degenerate face;
// y at most 0.9999, without renormalising.
void CalcCollisionFaceNormal(const UMath::Vector3 &p0, const UMath::Vector3 &p1, const UMath::Vector3 &p2,
                             UMath::Vector4 &normal);

// Whether p lies in the triangle in x-z: orientation -1 negative, +1 positive, 0 either.
bool TriContainsXZ(const UMath::Vector3 &p, const UMath::Vector3 &p0, const UMath::Vector3 &p1,
                   const UMath::Vector3 &p2, int orientation);
