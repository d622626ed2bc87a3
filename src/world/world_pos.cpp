/*
 * Finds the world face under a probe point and keeps a copy, so that later calls can skip the
 * search while the point stays inside that triangle's x-z outline. Update drives the work: it
 * searches a collider or the world, then turns the cached face into a normal and a plane distance.
 * A search clears the valid bit first and sets it again only when a face is taken, so that bit,
 * not the return value, tells whether a face was found.
 */
#include "world/world_pos.h"

#include "sim/sim_surface.h"
#include "world/wcollider.h"
#include "world/wcollision_mgr.h"
#include "world/wworld_math.h"

namespace
{
const float kNoDistance = 1.0e38f;
const float kSegmentDepth = 750.0f; // how far below the probe a tilted instance is searched
// A face less than one metre above the raised point still counts as under it: with the raised
// point at 10.025, a plane at 10.5 gives -0.475 and passes, one at 11.1 gives -1.075 and does not.
const float kBelowFaceSlack = -1.0f;

bool Contains(const WCollisionTri &face, const UMath::Vector3 &p)
{
    return TriContainsXZ(p, face.fPt0, face.fPt1, face.fPt2, 0);
}

float PlaneY(const WCollisionTri &face, const UMath::Vector3 &p)
{
    UMath::Vector4 n;
    CalcCollisionFaceNormal(face.fPt0, face.fPt1, face.fPt2, n);
    return WWorldMath::GetPlaneY(UMath::Vector3{n.x, n.y, n.z}, face.fPt0, p);
}
} // namespace

bool WWorldPos::CachedFaceHolds(const UMath::Vector3 &point, bool useCache) const
{
    // Height plays no part in the test, so a probe that moves straight up or down keeps its valid
    // face until a caller passes useCache as false.
    return useCache && OnValidFace() && Contains(fFace, point);
}

void WWorldPos::FindSurface(const WCollisionArticle *article)
{
    fSurface = article != nullptr ? article->GetSurface(fFace.fSurface.fSurface) : nullptr;
}

void WWorldPos::TakeFace(const WCollisionTri &tri, const WCollisionArticle *article)
{
    // The copy comes first because FindSurface reads the surface entry from fFace.
    fFace = tri;
    ForceFaceValidity();
    FindSurface(article);
}

void WWorldPos::UNormal(UMath::Vector3 &normal) const
{
    UMath::Vector4 n;
    CalcCollisionFaceNormal(fFace.fPt0, fFace.fPt1, fFace.fPt2, n);
    normal = {n.x, n.y, n.z};
}

bool WWorldPos::FindClosestFace(const UMath::Vector3 &point, bool useCache)
{
    return FindClosestFaceInternal(nullptr, point, useCache);
}

bool WWorldPos::FindClosestFaceInternal(const WCollisionInstanceCacheList *list, const UMath::Vector3 &point,
                                        bool useCache)
{
    CountUsage();
    UMath::Vector3 q = {point.x, point.y + fYOffset, point.z};
    if (CachedFaceHolds(q, useCache))
        return false;
    if (list != nullptr)
    {
        FindClosestFaceInternal(*list, q);
        // True means that a search ran, not that it found a face; false means the cached face was
        // kept.
        return true;
    }
    WCollisionMgr mgr(0, 3);
    WCollisionInstanceCacheList found;
    found.reserve(16);
    mgr.GetInstanceList(found, q, 0.0f, false);
    FindClosestFaceInternal(found, q);
    return true;
}

bool WWorldPos::FindClosestFaceInternal(const WCollisionInstanceCacheList &list, const UMath::Vector3 &q)
{
    ClearValid();
    WCollisionMgr mgr(0, 3);
    float best = kNoDistance;
    bool haveSegment = false;
    UMath::Matrix4 segment;
    // The start is raised a second time by the tolerance, which the distance then gives back.
    UMath::Vector3 start = {q.x, q.y + fYOffset, q.z};
    UMath::Vector3 end = {q.x, q.y - kSegmentDepth, q.z};
    for (const WCollisionInstance *inst : list)
    {
        WCollisionTri tri;
        float d = kNoDistance;
        if (inst->IsUpright())
        {
            if (!mgr.FindFaceInCInst(q, *inst, tri, d))
                continue;
        }
        else
        {
            if (!haveSegment)
                haveSegment = WWorldMath::MakeSegSpaceMatrix(start, end, segment);
            if (!mgr.FindFaceInCInst(segment, end, *inst, tri, d))
                continue;
            // Puts the hit on the same footing as upright ones, which are searched from q: with a
            // tolerance of 0.025, 1.025 becomes 1.0.
            d -= fYOffset;
        }
        if (d < best)
        {
            TakeFace(tri, inst->fCollisionArticle);
            best = d;
        }
    }
    return OnValidFace();
}

bool WWorldPos::FindClosestFace(const WCollisionInstanceCacheList &list, const UMath::Vector3 &start,
                                const UMath::Vector3 &end)
{
    CountUsage();
    ClearValid();
    UMath::Matrix4 segment;
    if (!WWorldMath::MakeSegSpaceMatrix(start, end, segment))
        return false;
    WCollisionMgr mgr(0, 3);
    float best = kNoDistance;
    for (const WCollisionInstance *inst : list)
    {
        WCollisionTri tri;
        float d;
        if (mgr.FindFaceInCInst(segment, end, *inst, tri, d) && d < best)
        {
            TakeFace(tri, inst->fCollisionArticle);
            best = d;
        }
    }
    // Callers read the validity bit.
    return false;
}

bool WWorldPos::FindClosestFace(const WCollider *collider, const UMath::Vector3 &point, bool useCache)
{
    if (collider == nullptr)
        return FindClosestFace(point, useCache);
    CountUsage();
    if (CachedFaceHolds(point, useCache))
        return false;
    ClearValid();
    UMath::Vector3 raised = {point.x, point.y + fYOffset, point.z};
    float best = kNoDistance;
    for (const WCollisionTriBlock *block : collider->GetTriList())
    {
        for (const WCollisionTri &tri : *block)
        {
            if (!Contains(tri, point))
                continue;
            float d = raised.y - PlaneY(tri, point);
            // d shrinks as the plane rises, so a later face wins only if it lies higher at this
            // point than the one already held.
            if (!(d < best && d > kBelowFaceSlack))
                continue;
            fFace = tri;
            ForceFaceValidity();
            fSurface = tri.fSurfaceRef;
            best = d;
            // Overlapping faces let the walk go on in search of a lower one.
            if (!tri.fSurface.HasFlag(kCollisionFaceFlag_kOverlap))
                return true;
        }
    }
    return true;
}

bool WWorldPos::Update(const UMath::Vector3 &point, UMath::Vector4 &normal, bool useCache, const WCollider *collider,
                       bool keepOnLoss)
{
    bool wasValid = OnValidFace();
    bool changed = FindClosestFace(collider, point, useCache);
    if (!OnValidFace())
    {
        fSurface = SimSurface::kNull.GetConstCollection();
        if (!(keepOnLoss && wasValid))
        {
            normal.w = -1.0f;
            return false;
        }
        // The failed search cleared only the bit, so fFace still holds the last face; it is used
        // again, but with the null surface.
        ForceFaceValidity();
    }
    // Without a new search the x, y and z of normal stay as passed in, so the caller must hand
    // back the vector from the previous call.
    if (changed)
    {
        UMath::Vector3 n = {0.0f, 1.0f, 0.0f};
        if (OnValidFace())
            UNormal(n);
        normal = {n.x, n.y, n.z, 0.0f};
    }
    // A point 2 above a level face gives (0 - 2) * 1 = -2; w is refreshed even on a cache hit
    // because the point may have moved.
    normal.w =
        (fFace.fPt0.x - point.x) * normal.x + (fFace.fPt0.y - point.y) * normal.y + (fFace.fPt0.z - point.z) * normal.z;
    return true;
}

float WWorldPos::HeightAtPoint(const UMath::Vector3 &point) const
{
    return OnValidFace() ? PlaneY(fFace, point) : 0.0f;
}
