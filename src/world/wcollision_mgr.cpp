/*
 * Finds what a point or a segment meets in the loaded world, and gathers the instances, barriers,
 * triangles and box objects near it. The gathering methods walk grid cells and filter instances
 * through Visit. Their lists feed the narrower searches, which move the query into each instance's
 * space, test strips or barriers there and carry the winner back to world coordinates. The
 * instance gatherings share one counter that stamps what they have seen, so it must advance before
 * each walk. CheckHitWorld chains gathering and searching for a single segment.
 */
#include "world/wcollision_mgr.h"

#include "track/scenery_group.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"
#include "world/world_pos.h"
#include "world/wworld_math.h"

#include <cmath>

// Number of the current instance gathering, shared by all managers. An instance whose fIterStamp
// equals it has already been handled in this gathering.
uint16_t WCollisionMgr::fIterCount = 0;

namespace
{
// Starting value of the nearest-so-far searches, so the first acceptable candidate replaces it.
const float kNoDistance = 1.0e38f;
const float kFacingUnknownReach = 1.0f; // a face-free strip's face may start this far above the point
const float kInstanceFloorSlack = 0.5f;
const float kSegmentFaceSlack = -1.0f;

class FastCellList : public UTL::FastVector<uint32_t, 16>
{
};

// p as a row vector through m.
void Transform(const UMath::Vector3 &p, const UMath::Matrix4 &m, UMath::Vector3 &out)
{
    // The components of out are written while p is still being read, so out must not be the same
    // vector as p. Callers that transform in place go through a temporary.
    out.x = p.x * m.v0.x + p.y * m.v1.x + p.z * m.v2.x + m.v3.x;
    out.y = p.x * m.v0.y + p.y * m.v1.y + p.z * m.v2.y + m.v3.y;
    out.z = p.x * m.v0.z + p.y * m.v1.z + p.z * m.v2.z + m.v3.z;
}

// The inverse of a matrix whose rows 0 to 2 are orthonormal.
void InvertOrtho(const UMath::Matrix4 &m, UMath::Matrix4 &out)
{
    // The rotation part is transposed and the translation is turned back through it: with no
    // rotation, a translation of (10, 0, 5) becomes (-10, 0, -5). A scaled matrix would get a
    // wrong inverse, and out must not be m, which is still read after out.v0 is written.
    out.v0 = {m.v0.x, m.v1.x, m.v2.x, 0.0f};
    out.v1 = {m.v0.y, m.v1.y, m.v2.y, 0.0f};
    out.v2 = {m.v0.z, m.v1.z, m.v2.z, 0.0f};
    const UMath::Vector4 &t = m.v3;
    out.v3 = {-(t.x * m.v0.x + t.y * m.v0.y + t.z * m.v0.z), -(t.x * m.v1.x + t.y * m.v1.y + t.z * m.v1.z),
              -(t.x * m.v2.x + t.y * m.v2.y + t.z * m.v2.z), 1.0f};
}

// a then b, for row vectors.
void Multiply(const UMath::Matrix4 &a, const UMath::Matrix4 &b, UMath::Matrix4 &out)
{
    // Each element of out needs a whole row of a and a whole column of b, so out must be neither
    // of them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

// Moves the three corners and leaves surface, flags and surface reference as they are. The
// temporary is needed because Transform cannot write over its input.
void TransformTri(WCollisionTri &tri, const UMath::Matrix4 &m)
{
    UMath::Vector3 p;
    Transform(tri.fPt0, m, p);
    tri.fPt0 = p;
    Transform(tri.fPt1, m, p);
    tri.fPt1 = p;
    Transform(tri.fPt2, m, p);
    tri.fPt2 = p;
}

float LowestY(const WCollisionTri &tri)
{
    float y = tri.fPt0.y < tri.fPt1.y ? tri.fPt0.y : tri.fPt1.y;
    return tri.fPt2.y < y ? tri.fPt2.y : y;
}

// The height is measured along y, not at right angles to the face: positive when p is above the
// plane, negative when below. The plane is unbounded, so callers first check that p lies within
// the triangle in x-z.
float HeightAbovePlane(const WCollisionTri &tri, const UMath::Vector3 &p)
{
    UMath::Vector4 n;
    CalcCollisionFaceNormal(tri.fPt0, tri.fPt1, tri.fPt2, n);
    return p.y - WWorldMath::GetPlaneY(UMath::Vector3{n.x, n.y, n.z}, tri.fPt0, p);
}

// The surface reference stays null because it has to be looked up in the article, which is not
// known here. GetTriList fills it in afterwards.
void MakeTri(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &c, WSurface surface,
             WCollisionTri &tri)
{
    tri.fPt0 = a;
    tri.fPt1 = b;
    tri.fPt2 = c;
    tri.fSurfaceRef = nullptr;
    tri.fFlags = 0;
    tri.fSurface = surface;
    tri.PAD = 0;
}

// Left squared so that callers compare it with a squared radius and need no root.
float DistanceSqXZ(float ax, float az, float bx, float bz)
{
    return (ax - bx) * (ax - bx) + (az - bz) * (az - bz);
}

// The edge function of edge a-b at p.
float Edge(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &p)
{
    // Works in x-z and is zero on the edge's line; the sign tells the side. For corners (0,0),
    // (1,0), (0,1) in x-z and p at (0.25, 0.25), the three edges give -0.25, -0.5 and -0.25: all
    // negative, so p is inside. The reversed winding gives positive values.
    return (a.x - b.x) * (p.z - b.z) - (p.x - b.x) * (a.z - b.z);
}
} // namespace

// Normal of a triangle as the normalised cross product of two edges, turned so that y is not
// negative. The result therefore does not tell the winding of a sloping or level face, and callers
// that need the side facing a segment must turn it themselves. The w component is 0.
void CalcCollisionFaceNormal(const UMath::Vector3 &p0, const UMath::Vector3 &p1, const UMath::Vector3 &p2,
                             UMath::Vector4 &normal)
{
    const float kMaxUp = 0.9999f;
    UMath::Vector3 a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    UMath::Vector3 b = {p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    UMath::Vector3 c = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // Corners on one line or in one place have no normal. Straight up is returned instead of
    // dividing by a zero length, and this y of 1 is not clamped.
    if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f)
    {
        normal = {0.0f, 1.0f, 0.0f, 0.0f};
        return;
    }
    float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    normal = {c.x / length, c.y / length, c.z / length, 0.0f};
    // A vertical face has y = 0 and is not turned, so its normal still depends on the order of the
    // corners.
    if (normal.y < 0.0f)
        normal = {-normal.x, -normal.y, -normal.z, 0.0f};
    // Clamped without renormalising, as designed.
    if (normal.y >= kMaxUp)
        normal.y = kMaxUp;
}

// Tells whether p lies in the triangle as seen from above; heights play no part. A negative
// orientation expects all edge functions at or below zero, a positive one at or above zero, and a
// point on an edge then counts as inside. Orientation 0 means the winding is not known.
bool TriContainsXZ(const UMath::Vector3 &p, const UMath::Vector3 &p0, const UMath::Vector3 &p1,
                   const UMath::Vector3 &p2, int orientation)
{
    float e0 = Edge(p0, p1, p);
    float e1 = Edge(p1, p2, p);
    float e2 = Edge(p2, p0, p);
    if (orientation < 0)
        return e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f;
    if (orientation > 0)
        return e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f;
    // Without a known winding, the sign of the first edge function decides which sign the other
    // two must have.
    if (e0 > 0.0f)
        return e1 >= 0.0f && e2 >= 0.0f;
    return e1 <= 0.0f && e2 <= 0.0f;
}

// Strips ---------------------------------------------------------------------------------------------

bool WCollisionMgr::FindFaceInTriStrip(const UMath::Vector3 &point, const WCollisionStripSphere &sphere,
                                       const WCollisionStrip &strip, WCollisionTri &tri) const
{
    // Returns the first face of the strip that holds the point in x-z and passes the filters, not
    // the nearest one. Point and face are both in the space of the strip's vertices, and tri is
    // written only on success.
    unsigned int flags = strip.GetFlags();
    if (!StripPassesExclusion(flags))
        return false;
    unsigned int n = strip.NumVerts();
    bool unknown = (flags & WCollisionStrip::kFacingUnknown) != 0;
    // Neighbouring triangles of a strip have opposite windings, so this sign belongs to triangle 0
    // and is reversed for each following one.
    int orientation = (flags & WCollisionStrip::kUpFacing) ? -1 : 1;
    // Rolling window over the strip: vertex i lives in slot i % 3, so each step reads one new
    // vertex. At k = 1, vertex 3 replaces vertex 0 in slot 0, and a, b, c are slots 1, 2, 0.
    UMath::Vector3 v[3];
    if (n >= 3)
    {
        strip.GetVert(sphere, 0, v[0]);
        strip.GetVert(sphere, 1, v[1]);
    }
    // Written as k + 2 < n because n is unsigned: n - 2 would wrap for a strip of fewer than two
    // vertices.
    for (unsigned int k = 0; k + 2 < n; ++k)
    {
        strip.GetVert(sphere, k + 2, v[(k + 2) % 3]);
        const UMath::Vector3 &a = v[k % 3], &b = v[(k + 1) % 3], &c = v[(k + 2) % 3];
        WSurface surface = strip.GetSurface(k);
        int tested = unknown ? 0 : orientation;
        // Reversed before the tests below, since their continue would otherwise leave the next
        // triangle with the wrong winding.
        orientation = -orientation;
        if (surface.HasFlag(kCollisionFaceFlag_kSkipPointSearch) || !TriContainsXZ(point, a, b, c, tested) ||
            !SurfacePassesExclusion(surface))
            continue;
        // With the facing unknown, a face overhead could be taken for the ground. It is dropped
        // when its lowest corner is 1 or more above the point: at point.y = 5, a lowest corner at
        // 5.9 passes and one at 6 does not.
        if (unknown)
        {
            float lowest = a.y < b.y ? a.y : b.y;
            lowest = c.y < lowest ? c.y : lowest;
            if (!(lowest < point.y + kFacingUnknownReach))
                continue;
        }
        MakeTri(a, b, c, surface, tri);
        return true;
    }
    return false;
}

// Looks at the strip through m and keeps the face nearest below the point along the y axis of m's
// target space. The segment search passes the origin of its segment space as the point, which
// makes this height a distance along the segment's axis.
bool WCollisionMgr::FindFaceInTriStrip(const UMath::Matrix4 &m, const UMath::Vector3 &point,
                                       const WCollisionStripSphere &sphere, const WCollisionStrip &strip, float &dist,
                                       WCollisionTri &tri) const
{
    // Set before any return, so dist holds the large starting value whenever no face is found.
    dist = kNoDistance;
    if (!StripPassesExclusion(strip.GetFlags()))
        return false;
    unsigned int n = strip.NumVerts();
    bool found = false;
    UMath::Vector3 local[3], moved[3];
    for (unsigned int i = 0; i < n; ++i)
    {
        // Each vertex is kept both untransformed and moved: the tests need the moved one, the
        // result the untransformed one.
        strip.GetVert(sphere, i, local[i % 3]);
        Transform(local[i % 3], m, moved[i % 3]);
        if (i < 2)
            continue;
        unsigned int k = i - 2;
        const UMath::Vector3 &a = moved[k % 3], &b = moved[(k + 1) % 3], &c = moved[(k + 2) % 3];
        // Orientation 0, because m may turn a face so that the strip's stored facing no longer
        // tells its winding here.
        if (!TriContainsXZ(point, a, b, c, 0))
            continue;
        WCollisionTri candidate;
        MakeTri(a, b, c, strip.GetSurface(k), candidate);
        float d = HeightAbovePlane(candidate, point);
        if (d < dist && d > kSegmentFaceSlack && SurfacePassesExclusion(candidate.fSurface))
        {
            dist = d;
            // The face is handed back in the strip's own space. The caller takes it to world
            // coordinates with the instance's matrix, not with m.
            MakeTri(local[k % 3], local[(k + 1) % 3], local[(k + 2) % 3], candidate.fSurface, tri);
            found = true;
        }
    }
    return found;
}

// Instances -------------------------------------------------------------------------------------------

bool WCollisionMgr::FindFaceInCInst(const UMath::Vector3 &point, const WCollisionInstance &inst, WCollisionTri &tri,
                                    float &dist) const
{
    // Searches the article's strips for the face closest beneath the point. tri comes back in
    // world coordinates, and both tri and dist are left untouched when nothing is found.
    const WCollisionArticle *article = inst.fCollisionArticle;
    if (article == nullptr || article->fNumStrips == 0)
        return false;
    UMath::Matrix4 m;
    // As used here and below, this matrix takes world coordinates into the instance's space; its
    // inverse leads back to the world.
    inst.MakeMatrix(m, true);
    UMath::Vector3 local;
    Transform(point, m, local);
    // Cheap rejection against the instance's footprint in its own x-z plane. A point exactly on
    // the border is still searched.
    if (std::fabs(local.x) > inst.HalfWidth() || std::fabs(local.z) > inst.HalfLength())
        return false;
    bool notUp = (inst.fFlags & kCollisionInstanceFlag_YVecNotUp) != 0;
    float best = kNoDistance;
    bool found = false;
    WCollisionTri accepted;
    for (unsigned int i = 0; i < article->fNumStrips; ++i)
    {
        const WCollisionStripSphere &sphere = *article->GetStripSphere(i);
        float r = sphere.Radius();
        // The sphere is used as a circle in x-z: the point may be far above the strip, so a height
        // difference must not reject it.
        if (!(DistanceSqXZ(sphere.fPos.x, sphere.fPos.z, local.x, local.z) < r * r))
            continue;
        WCollisionTri candidate;
        if (!FindFaceInTriStrip(local, sphere, *article->GetStrip(sphere), candidate))
            continue;
        float d = HeightAbovePlane(candidate, local);
        float floor = LowestY(candidate) - kInstanceFloorSlack;
        bool side = notUp ? local.y < floor : local.y > floor;
        if (d > 0.0f && d < best && side)
        {
            best = d;
            dist = d;
            accepted = candidate;
            found = true;
        }
    }
    if (!found)
        return false;
    // Converted after the loop, so only the winning triangle pays for the transform.
    UMath::Matrix4 toWorld;
    InvertOrtho(m, toWorld);
    TransformTri(accepted, toWorld);
    tri = accepted;
    return true;
}

// Searches along a segment that starts at the origin of segSpace and ends at end, both in world
// coordinates. The face returned is in world coordinates too. Its distance is not compared with
// the segment's length here, so callers must check that the segment really reaches it.
bool WCollisionMgr::FindFaceInCInst(const UMath::Matrix4 &segSpace, const UMath::Vector3 &end,
                                    const WCollisionInstance &inst, WCollisionTri &tri, float &dist) const
{
    const WCollisionArticle *article = inst.fCollisionArticle;
    if (article == nullptr)
        return false;
    UMath::Matrix4 m, toWorld, toSegment, localToSegment;
    inst.MakeMatrix(m, true);
    InvertOrtho(m, toWorld);
    InvertOrtho(segSpace, toSegment);
    // Row vectors apply the left matrix first: instance space to world, then world to segment
    // space. Swapping the factors would give a different placement.
    Multiply(toWorld, toSegment, localToSegment);
    UMath::Vector3 start = {segSpace.v3.x, segSpace.v3.y, segSpace.v3.z}, localStart, localEnd;
    Transform(start, m, localStart);
    Transform(end, m, localEnd);
    UMath::Vector3 along = {localEnd.x - localStart.x, localEnd.y - localStart.y, localEnd.z - localStart.z};
    float lengthSq = along.x * along.x + along.y * along.y + along.z * along.z;
    const UMath::Vector3 origin = {0.0f, 0.0f, 0.0f};
    float best = kNoDistance;
    bool found = false;
    WCollisionTri taken;
    for (unsigned int i = 0; i < article->fNumStrips; ++i)
    {
        const WCollisionStripSphere &sphere = *article->GetStripSphere(i);
        // Finds the point of the segment nearest the sphere's centre. With a segment 10 long and
        // the centre 3 along it, the dot product is 30 and t = 30 / 100 = 0.3. A segment without
        // length keeps t = 0, which avoids dividing by zero.
        float t = 0.0f;
        if (lengthSq > 0.0f)
            t = ((sphere.fPos.x - localStart.x) * along.x + (sphere.fPos.y - localStart.y) * along.y +
                 (sphere.fPos.z - localStart.z) * along.z) /
                lengthSq;
        // Clamped so that a sphere beyond either end is measured from that end, not from the
        // endless line.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        UMath::Vector3 nearest = {localStart.x + t * along.x, localStart.y + t * along.y, localStart.z + t * along.z};
        float r = sphere.Radius();
        if (!(VU0_v3distancesquare(nearest, sphere.fPos) < r * r))
            continue;
        WCollisionTri candidate;
        float d;
        // The origin of segment space is the segment's start, so d > 0 leaves out faces behind or
        // at the start.
        if (FindFaceInTriStrip(localToSegment, origin, sphere, *article->GetStrip(sphere), d, candidate) && d > 0.0f &&
            d < best)
        {
            best = d;
            taken = candidate;
            found = true;
        }
    }
    if (!found)
        return false;
    TransformTri(taken, toWorld);
    tri = taken;
    dist = best;
    return true;
}

// Gatherings ------------------------------------------------------------------------------------------

const WCollisionInstance *WCollisionMgr::Visit(uint32_t id) const
{
    // Resolves an instance id found in a grid cell and returns null when it is to be skipped.
    // Callers must have checked that the collision assets exist and must have advanced fIterCount,
    // or instances from the previous gathering would look already visited.
    WCollisionInstance *inst = WCollisionAssets::Get().Instance(id);
    if (inst == nullptr)
        return nullptr;
    // Group 0 belongs to no switchable scenery and passes. The range is checked before the table
    // is read.
    unsigned int group = inst->fGroupNumber;
    if (group != 0 && (group >= kNumSceneryGroups || SceneryGroupEnabledTable[group] == 0))
        return nullptr;
    if (inst->fCollisionArticle == nullptr || !InstancePassesExclusion(*inst) || inst->fIterStamp == fIterCount)
        return nullptr;
    // An instance can be filed in several cells; the stamp makes the later ones skip it. It is set
    // even if the caller then rejects the instance by distance, as that test would give the same
    // answer in every cell.
    inst->fIterStamp = fIterCount;
    return inst;
}

void WCollisionMgr::GetInstanceList(WCollisionInstanceCacheList &list, const UMath::Vector3 &point, float radius, bool)
{
    // Adds to the list the instances whose circle in x-z comes within radius of the point. What
    // the list already holds is kept, and without a grid or assets nothing is added.
    const WGrid *grid = WGrid::Get();
    if (grid == nullptr || !WCollisionAssets::Exists())
        return;
    FastCellList cells;
    grid->FindNodes(point, radius, cells);
    // A new number for this walk, before the first Visit, makes the stamps of the previous
    // gathering stale.
    ++fIterCount;
    for (uint32_t cell : cells)
    {
        for (WGridNode::iterator it(grid->GetNode(cell), WGrid_kInstance); it.Valid(); ++it)
        {
            const WCollisionInstance *inst = Visit(*it);
            if (inst == nullptr)
                continue;
            UMath::Vector3 pos;
            inst->CalcPosition(pos);
            // A tilted instance can cover more ground than its upright radius, so its spherical
            // radius is used. With a query radius of 10 and an instance radius of 5, the centre
            // must be less than 15 away.
            float reach = radius + (inst->IsUpright() ? inst->Radius() : inst->CalcSphericalRadius());
            if (DistanceSqXZ(pos.x, pos.z, point.x, point.z) < reach * reach)
                list.push_back(inst);
        }
    }
}

void WCollisionMgr::GetInstanceList(WCollisionInstanceCacheList &list, const UMath::Vector4 *segment)
{
    // Adds the instances whose circle in x-z is crossed by the segment; heights are tested
    // afterwards, and for upright instances alone.
    const WGrid *grid = WGrid::Get();
    if (grid == nullptr || !WCollisionAssets::Exists())
        return;
    FastCellList cells;
    grid->FindNodes(segment, cells);
    ++fIterCount;
    const UMath::Vector4 &a = segment[0], &b = segment[1];
    float lowY = a.y < b.y ? a.y : b.y, highY = a.y < b.y ? b.y : a.y;
    for (uint32_t cell : cells)
    {
        for (WGridNode::iterator it(grid->GetNode(cell), WGrid_kInstance); it.Valid(); ++it)
        {
            const WCollisionInstance *inst = Visit(*it);
            if (inst == nullptr)
                continue;
            UMath::Vector3 pos;
            inst->CalcPosition(pos);
            // Nearest point of the segment to the instance, in x-z. A vertical segment has
            // lengthSq = 0 and is measured from its start.
            float dx = b.x - a.x, dz = b.z - a.z, lengthSq = dx * dx + dz * dz, t = 0.0f;
            if (lengthSq > 0.0f)
                t = ((pos.x - a.x) * dx + (pos.z - a.z) * dz) / lengthSq;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            float r = inst->Radius();
            if (!(DistanceSqXZ(pos.x, pos.z, a.x + t * dx, a.z + t * dz) < r * r))
                continue;
            // The height reaches fHeight above and below the position. For pos.y = 10 and fHeight
            // = 2, a segment wholly at 12 or higher, or at 8 or lower, is dropped. For a tilted
            // instance fHeight is not a vertical extent, so it is kept.
            if (inst->IsUpright() && (pos.y + inst->fHeight <= lowY || pos.y - inst->fHeight >= highY))
                continue;
            list.push_back(inst);
        }
    }
}

void WCollisionMgr::GetBarrierList(WCollisionBarrierList &list, const WCollisionInstanceCacheList &instances,
                                   const UMath::Vector3 &p, float r) const
{
    // Collects the barriers within r of p as copies in world coordinates, nearest first. The
    // reserve avoids early growth and is no limit.
    list.reserve(21);
    for (const WCollisionInstance *inst : instances)
    {
        const WCollisionArticle *article = inst->fCollisionArticle;
        if (!InstancePassesExclusion(*inst) || article == nullptr || article->fNumEdges == 0)
            continue;
        UMath::Matrix4 m, toWorld;
        inst->MakeMatrix(m, true);
        InvertOrtho(m, toWorld);
        UMath::Vector3 q;
        Transform(p, m, q);
        for (unsigned int i = 0; i < article->fNumEdges; ++i)
        {
            const WCollisionBarrier &b = *article->GetBarrier(i);
            if (!SurfacePassesExclusion(b.fSurface))
                continue;
            float k = b.fInvLength;
            // fInvLength is applied twice in place of a division by the squared length. For a wall
            // 4 long and a point 1 along it, the dot product is 4 and t = 4 * 0.25 * 0.25 = 0.25.
            float t = ((q.x - b.x0) * (b.x1 - b.x0) + (q.z - b.z0) * (b.z1 - b.z0)) * k * k;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            float d2 = DistanceSqXZ(q.x, q.z, b.x0 + t * (b.x1 - b.x0), b.z0 + t * (b.z1 - b.z0));
            float low = b.y0 < b.y1 ? b.y0 : b.y1, high = b.y0 < b.y1 ? b.y1 : b.y0;
            // The wall's height range must also meet the span from q.y - r to q.y + r. With q.y =
            // 5 and r = 2, a wall from 0 to 3 is kept, and one from 7 to 9 is dropped because its
            // foot only touches the upper limit.
            if (!(d2 < r * r) || !(low < q.y + r) || !(high >= q.y - r))
                continue;
            WCollisionBarrierListEntry entry;
            // The whole barrier is copied first so that its surface and inverse length come along;
            // a rigid transform changes neither. The end points are then replaced by their world
            // positions.
            entry.fB = b;
            UMath::Vector3 w;
            Transform(UMath::Vector3{b.x0, b.y0, b.z0}, toWorld, w);
            entry.fB.x0 = w.x, entry.fB.y0 = w.y, entry.fB.z0 = w.z;
            Transform(UMath::Vector3{b.x1, b.y1, b.z1}, toWorld, w);
            entry.fB.x1 = w.x, entry.fB.y1 = w.y, entry.fB.z1 = w.z;
            // Looked up now because the entry does not record which article it came from.
            entry.fSurfaceRef = article->GetSurface(b.fSurface.fSurface);
            entry.fDistanceToSq = d2;
            // Inserting at the right place keeps the list sorted without a later sort. A barrier
            // at an equal distance goes after those already there.
            auto at = list.begin();
            while (at != list.end() && at->fDistanceToSq <= d2)
                ++at;
            list.insert(at, entry);
        }
    }
}

void WCollisionMgr::GetTriList(const WCollisionInstanceCacheList &instances, const UMath::Vector3 &p, float r,
                               WCollisionTriList &list) const
{
    // Collects the triangles near p in x-z, in world coordinates and at whatever height they lie.
    // Instances are taken as given, with no exclusion test here.
    for (const WCollisionInstance *inst : instances)
    {
        const WCollisionArticle *article = inst->fCollisionArticle;
        if (article == nullptr)
            continue;
        UMath::Matrix4 m;
        inst->MakeMatrix(m, true);
        UMath::Vector3 q;
        Transform(p, m, q);
        // Placed with the whole inverse transform, so that a turned instance's triangles are the
        // faces the height queries find.
        UMath::Matrix4 toWorld;
        InvertOrtho(m, toWorld);
        for (unsigned int i = 0; i < article->fNumStrips; ++i)
        {
            const WCollisionStripSphere &sphere = *article->GetStripSphere(i);
            float reach = sphere.Radius() + r;
            // Coarse test in the instance's space: the strip's circle, widened by r, must contain
            // the point.
            if (!(DistanceSqXZ(sphere.fPos.x, sphere.fPos.z, q.x, q.z) < reach * reach))
                continue;
            const WCollisionStrip &strip = *article->GetStrip(sphere);
            UMath::Vector3 v[3];
            for (unsigned int k = 0; k < strip.NumVerts(); ++k)
            {
                strip.GetVert(sphere, k, v[k % 3]);
                // Copied out first because Transform must not write over the vector it reads.
                UMath::Vector3 local = v[k % 3];
                Transform(local, toWorld, v[k % 3]);
                if (k < 2)
                    continue;
                const UMath::Vector3 &A = v[(k - 2) % 3], &B = v[(k - 1) % 3], &C = v[k % 3];
                float minX = std::fmin(A.x, std::fmin(B.x, C.x)), maxX = std::fmax(A.x, std::fmax(B.x, C.x));
                float minZ = std::fmin(A.z, std::fmin(B.z, C.z)), maxZ = std::fmax(A.z, std::fmax(B.z, C.z));
                // Rejects by the triangle's bounding rectangle before the costlier edge tests.
                if (maxX < p.x - r || minX > p.x + r || maxZ < p.z - r || minZ > p.z + r)
                    continue;
                // Twice the signed area in x-z, with the sign the edge functions have for an
                // inside point. Multiplying by it makes the edge test below independent of the
                // alternating strip winding.
                float area = (C.x - A.x) * (B.z - A.z) - (B.x - A.x) * (C.z - A.z);
                const UMath::Vector3 *edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
                bool near = true;
                for (auto &edge : edges)
                {
                    // A positive product means p is on the inner side of this edge, which then
                    // needs no distance test. An edge with p on its outer side, or on its line,
                    // must come within r of p. A triangle seen edge-on has area 0, so all three of
                    // its edges are measured.
                    if (Edge(*edge[0], *edge[1], p) * area > 0.0f)
                        continue;
                    UMath::Vector3 foot;
                    WWorldMath::NearestPointLine2D3(p, *edge[0], *edge[1], foot);
                    if (!(DistanceSqXZ(p.x, p.z, foot.x, foot.z) < r * r))
                    {
                        near = false;
                        break;
                    }
                }
                if (!near)
                    continue;
                WCollisionTri tri;
                MakeTri(A, B, C, strip.GetSurface(k - 2), tri);
                // Filled in while the article is at hand; the triangle itself does not name it.
                tri.fSurfaceRef = article->GetSurface(tri.fSurface.fSurface);
                list.add_tri(tri);
            }
        }
    }
}

void WCollisionMgr::GetObjectList(WCollisionObjectList &list, const UMath::Vector3 &p, float r) const
{
    // Adds the box objects whose circle in x-z comes within r of p, as pointers to the objects
    // themselves.
    const WGrid *grid = WGrid::Get();
    if (grid == nullptr || !WCollisionAssets::Exists())
        return;
    FastCellList cells;
    grid->FindNodes(p, r, cells);
    list.reserve(16);
    // An object filed in several of the cells is listed once, so that a body meets it once.
    const unsigned int first = list.size();
    // Compares with what this call has added; entries from before the call are not looked at. The
    // search is linear, for objects are recognised by address and not by a stamp as instances are.
    auto listed = [&list, first](const WCollisionObject *object)
    {
        for (unsigned int i = first; i < list.size(); ++i)
            if (list[i] == object)
                return true;
        return false;
    };
    for (uint32_t cell : cells)
    {
        for (WGridNode::iterator it(grid->GetNode(cell), WGrid_kObject); it.Valid(); ++it)
        {
            const WCollisionObject *object = WCollisionAssets::Get().Object(*it);
            if (object == nullptr || object->fType != WCollisionObject::kBox || listed(object))
                continue;
            // The w component of fPosRadius holds the object's radius beside its position.
            float reach = r + object->fPosRadius.w;
            if (DistanceSqXZ(object->fPosRadius.x, object->fPosRadius.z, p.x, p.z) < reach * reach)
                list.push_back(object);
        }
    }
}

// Segment hits ----------------------------------------------------------------------------------------

namespace
{
// Stands in as the distance of a side that hit nothing, so that a real hit on the other side wins.
const float kNoHitDistance = 9.9e31f;
const float kHitWorldTolerance = 0.1f;

float DistanceSqXYZ(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

void BarrierSegment(const WCollisionBarrier &b, UMath::Vector4 *seg)
{
    seg[0] = {b.x0, b.y0, b.z0, 1.0f};
    seg[1] = {b.x1, b.y1, b.z1, 1.0f};
}

// Where seg crosses the barrier strictly inside its height, and the hit's squared distance from
// seg[0].
bool CrossesBarrier(const UMath::Vector4 *seg, const WCollisionBarrier &b, UMath::Vector4 &hit, float &distSq)
{
    // hit can be filled in even when the result is false, if the crossing lies outside the wall's
    // height; distSq is set on success alone. The limits are exclusive, so a crossing exactly at
    // the top or foot is a miss.
    UMath::Vector4 wall[2];
    BarrierSegment(b, wall);
    if (!WWorldMath::SegmentIntersect(seg, wall, &hit))
        return false;
    float low = b.y0 < b.y1 ? b.y0 : b.y1, high = b.y0 < b.y1 ? b.y1 : b.y0;
    if (!(hit.y > low && hit.y < high))
        return false;
    distSq = DistanceSqXYZ(hit, seg[0]);
    return true;
}

// The barrier's normal, turned toward the segment's start in x-z.
void BarrierNormalToward(const WCollisionBarrier &b, const UMath::Vector4 &start, const UMath::Vector4 &hit,
                         UMath::Vector4 &out)
{
    // Height is left out of the comparison, so a segment coming steeply from above still gets the
    // side its start is on.
    UMath::Vector3 n = b.Normal();
    if (n.x * (start.x - hit.x) + n.z * (start.z - hit.z) < 0.0f)
        n = {-n.x, -n.y, -n.z};
    out = {n.x, n.y, n.z, 0.0f};
}

// The face the probe finds along a-b among the instances, where the segment meets its plane.
bool FaceAlongSegment(WWorldPos &probe, const WCollisionInstanceCacheList &list, const UMath::Vector4 &a,
                      const UMath::Vector4 &b, WCollisionMgr::WorldCollisionInfo &face)
{
    // The probe supplies a triangle; the exact hit point is then worked out against its plane.
    // face is filled in on success alone.
    probe.FindClosestFace(list, UMath::Vector3{a.x, a.y, a.z}, UMath::Vector3{b.x, b.y, b.z});
    if (!probe.OnValidFace())
        return false;
    const WCollisionTri &tri = probe.GetFace();
    UMath::Vector4 n;
    CalcCollisionFaceNormal(tri.fPt0, tri.fPt1, tri.fPt2, n);
    UMath::Vector4 hit;
    float t;
    if (!WWorldMath::IntersectSegPlane(a, b, tri.fPt0, UMath::Vector3{n.x, n.y, n.z}, hit, t))
        return false;
    // CalcCollisionFaceNormal turns normals upward whatever the viewer's side. A negative value
    // means the segment starts behind the normal, which is then reversed to face the start.
    float facing = (a.x - hit.x) * n.x + (a.y - hit.y) * n.y + (a.z - hit.z) * n.z;
    face.fCollidePt = hit;
    face.fNormal = facing < 0.0f ? UMath::Vector4{-n.x, -n.y, -n.z, 1.0f} : UMath::Vector4{n.x, n.y, n.z, 1.0f};
    face.fType = WCollisionMgr::WorldCollisionInfo::kFace;
    face.fAnimated = 0;
    // The probe is asked for its triangle alone, so the hit names no instance.
    face.fCInst = nullptr;
    return true;
}
} // namespace

bool WCollisionMgr::GetBarrierNormal(const WCollisionInstanceCacheList &instances, const UMath::Vector4 *segment,
                                     WorldCollisionInfo &info) const
{
    // Finds the barrier nearest the segment's start among all instances. The tests run in each
    // instance's space, and since the matrices are rigid, squared distances from different
    // instances can be compared directly.
    float best = kNoDistance;
    const WCollisionInstance *bestInst = nullptr;
    const WCollisionBarrier *bestBarrier = nullptr;
    UMath::Vector4 bestHit = {};
    for (const WCollisionInstance *inst : instances)
    {
        const WCollisionArticle *article = inst->fCollisionArticle;
        if (article == nullptr || article->fNumEdges == 0)
            continue;
        UMath::Matrix4 m;
        inst->MakeMatrix(m, true);
        UMath::Vector4 local[2];
        for (int i = 0; i < 2; ++i)
        {
            UMath::Vector3 p;
            Transform(UMath::Vector3{segment[i].x, segment[i].y, segment[i].z}, m, p);
            local[i] = {p.x, p.y, p.z, 1.0f};
        }
        for (unsigned int i = 0; i < article->fNumEdges; ++i)
        {
            const WCollisionBarrier &b = *article->GetBarrier(i);
            UMath::Vector4 hit;
            float d;
            // The order matters: d has a value once CrossesBarrier has succeeded, so the
            // comparison with best must come last.
            if (!SurfacePassesExclusion(b.fSurface) || !CrossesBarrier(local, b, hit, d) || !(d < best))
                continue;
            best = d;
            // Just the references and the instance-space hit are kept; the conversion to world
            // coordinates is done once, for the winner.
            bestInst = inst;
            bestBarrier = &b;
            bestHit = hit;
        }
    }
    // Set before the early return, so that a caller reading info after a miss sees no hit.
    info.fType = WorldCollisionInfo::kNone;
    if (bestInst == nullptr)
        return false;
    UMath::Matrix4 m, toWorld;
    bestInst->MakeMatrix(m, true);
    InvertOrtho(m, toWorld);
    WCollisionBarrier &wb = info.fBle.fB;
    wb = *bestBarrier;
    UMath::Vector3 w;
    Transform(UMath::Vector3{bestBarrier->x0, bestBarrier->y0, bestBarrier->z0}, toWorld, w);
    wb.x0 = w.x, wb.y0 = w.y, wb.z0 = w.z;
    Transform(UMath::Vector3{bestBarrier->x1, bestBarrier->y1, bestBarrier->z1}, toWorld, w);
    wb.x1 = w.x, wb.y1 = w.y, wb.z1 = w.z;
    info.fBle.fSurfaceRef = bestInst->fCollisionArticle->GetSurface(bestBarrier->fSurface.fSurface);
    // Here the squared distance runs from the segment's start to the hit, unlike in gathered
    // lists, where it is measured from the gathering point.
    info.fBle.fDistanceToSq = best;
    Transform(UMath::Vector3{bestHit.x, bestHit.y, bestHit.z}, toWorld, w);
    info.fCollidePt = {w.x, w.y, w.z, 1.0f};
    // Has to follow the conversions above: the segment is in world coordinates, so the barrier and
    // the hit point must be as well.
    BarrierNormalToward(wb, segment[0], info.fCollidePt, info.fNormal);
    info.fCInst = bestInst;
    info.fType = WorldCollisionInfo::kBarrier;
    info.fAnimated = (bestInst->fFlags & kCollisionInstanceFlag_Dynamic) != 0 ? 1 : 0;
    return true;
}

bool WCollisionMgr::GetClosestIntersectingBarrier(const WCollisionBarrierList &barriers, const UMath::Vector4 *segment,
                                                  WorldCollisionInfo &info) const
{
    // Same search on barriers already in world coordinates. All entries are tested although the
    // list is sorted, because its order is by distance from the gathering point and not along this
    // segment. The normal is left to the caller.
    info.fType = WorldCollisionInfo::kNone;
    float best = kNoDistance;
    const WCollisionBarrierListEntry *closest = nullptr;
    for (const WCollisionBarrierListEntry &entry : barriers)
    {
        UMath::Vector4 hit;
        float d;
        if (!SurfacePassesExclusion(entry.fB.fSurface) || !CrossesBarrier(segment, entry.fB, hit, d) || !(d < best))
            continue;
        best = d;
        closest = &entry;
        // Stored at once for each new best; a later, farther crossing fails the distance test and
        // cannot overwrite it.
        info.fCollidePt = hit;
    }
    if (closest == nullptr)
        return false;
    info.fBle = *closest;
    info.fType = WorldCollisionInfo::kBarrier;
    return true;
}

bool WCollisionMgr::GetBarrierNormal(const WCollisionBarrierList &barriers, const UMath::Vector4 *segment,
                                     WorldCollisionInfo &info) const
{
    if (!GetClosestIntersectingBarrier(barriers, segment, info))
        return false;
    BarrierNormalToward(info.fBle.fB, segment[0], info.fCollidePt, info.fNormal);
    info.fAnimated = 0;
    // The gathered entries are free copies and do not name the instance they came from.
    info.fCInst = nullptr;
    return true;
}

void WCollisionMgr::ClosestCollisionInfo(const UMath::Vector4 *segment, const WorldCollisionInfo &a,
                                         const WorldCollisionInfo &b, WorldCollisionInfo &out)
{
    // With no hit on either side, out is not written, so the caller must have set its type to none
    // beforehand.
    if (!a.HitSomething() && !b.HitSomething())
        return;
    float da = a.HitSomething() ? DistanceSqXYZ(a.fCollidePt, segment[0]) : kNoHitDistance;
    float db = b.HitSomething() ? DistanceSqXYZ(b.fCollidePt, segment[0]) : kNoHitDistance;
    // At equal distances b wins. GetWorldNormal passes the barrier as b, so a barrier is preferred
    // to a face at the same place.
    out = db <= da ? b : a;
}

bool WCollisionMgr::GetWorldNormal(const WCollisionInstanceCacheList *instances, const WCollisionBarrierList *barriers,
                                   const UMath::Vector4 *segment, WorldCollisionInfo &info)
{
    // Searches both kinds separately and keeps the hit nearer the segment's start. Either list may
    // be null, and its side then reports nothing; Collide uses this to test faces alone.
    WorldCollisionInfo barrier, face;
    if (barriers != nullptr)
        GetBarrierNormal(*barriers, segment, barrier);
    if (instances != nullptr)
    {
        // One probe serves every call. Its result is copied into face straight away, before
        // another search can replace it.
        static WWorldPos sProbe(WWorldPos::kDefaultTolerance);
        FaceAlongSegment(sProbe, *instances, segment[0], segment[1], face);
    }
    info.fType = WorldCollisionInfo::kNone;
    ClosestCollisionInfo(segment, face, barrier, info);
    return info.HitSomething();
}

bool WCollisionMgr::CheckHitWorld(const UMath::Vector4 *segment, WorldCollisionInfo &info, unsigned int flags)
{
    const float kMinLength = 0.01f;
    // Gathers the instances along the segment, then looks for barriers and faces as flags ask, and
    // reports the hit nearest the start. The type is cleared first, so each early return reports
    // no hit.
    info.fType = WorldCollisionInfo::kNone;
    UMath::Vector4 a = segment[0], b = segment[1];
    float length = std::sqrt(VU0_v4distancesquarexyz(a, b));
    // A segment without length has no direction and would cause a division by zero in the
    // stretching below.
    if (length == 0.0f)
    {
        fPrimitiveMask = 3;
        return false;
    }
    // Very short segments are lengthened to 0.01 in their own direction. At a length of 0.002, s
    // is 5 and the end moves five times as far from the start.
    if (length < kMinLength)
    {
        float s = kMinLength / length;
        b = {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s, b.w};
    }
    // The mask holds the caller's flags while the query runs. It goes back to 3 before every
    // return, or later queries on this manager would inherit the restriction.
    fPrimitiveMask = flags;
    WCollisionInstanceCacheList list;
    list.reserve(64);
    UMath::Vector4 seg[2] = {a, b};
    // Gathered with the full segment, before b may be moved to the barrier hit.
    GetInstanceList(list, seg);
    // Faces are searched only up to the nearest barrier.
    if ((flags & kHit_Barriers) && GetBarrierNormal(list, seg, info))
        b = info.fCollidePt;
    if (flags & kHit_Faces)
    {
        static WWorldPos sProbe(kHitWorldTolerance);
        WorldCollisionInfo face;
        if (FaceAlongSegment(sProbe, list, a, b, face))
        {
            // The barrier keeps its place at equal distances, the same preference as in
            // GetWorldNormal. When no barrier was found or asked for, the face is taken.
            bool barrierNearer =
                info.HitSomething() && DistanceSqXYZ(info.fCollidePt, a) <= DistanceSqXYZ(face.fCollidePt, a);
            if (!barrierNearer)
                info = face;
        }
    }
    fPrimitiveMask = 3;
    return info.HitSomething();
}

// Heights ---------------------------------------------------------------------------------------------

bool WCollisionMgr::GetWorldHeightAtPoint(const UMath::Vector3 &point, float &height, UMath::Vector3 *normal)
{
    // A new probe for each call, so nothing carries over from an earlier point. height and normal
    // are written only when a face is found, and normal may be null.
    WWorldPos pos(WWorldPos::kDefaultTolerance);
    pos.FindClosestFace(point, true);
    if (!pos.OnValidFace())
        return false;
    const WCollisionTri &face = pos.GetFace();
    UMath::Vector4 n;
    CalcCollisionFaceNormal(face.fPt0, face.fPt1, face.fPt2, n);
    UMath::Vector3 n3 = {n.x, n.y, n.z};
    // Height of the face's plane directly at the point's x and z, not the height of a corner.
    height = WWorldMath::GetPlaneY(n3, face.fPt0, point);
    if (normal != nullptr)
        *normal = n3;
    return true;
}

bool WCollisionMgr::GetWorldHeightAtPointRigorous(const UMath::Vector3 &point, float &height, UMath::Vector3 *normal)
{
    // The ordinary search comes first; the segment below is a fallback for points where it finds
    // no face.
    if (GetWorldHeightAtPoint(point, height, normal))
        return true;
    // The fallback runs upward from 2 below the point to 1000 above it, so at point.y = 50 it
    // covers 48 to 1050. The hit nearest the start is reported, which is the lowest face in that
    // span.
    const float kBelow = 2.0f, kAbove = 1000.0f;
    UMath::Vector4 segment[2] = {{point.x, point.y - kBelow, point.z, 1.0f},
                                 {point.x, point.y + kAbove, point.z, 1.0f}};
    // A separate manager is used because this method has no instance state of its own to rely on
    // for exclusions and mask.
    WCollisionMgr mgr(0, 3);
    WorldCollisionInfo info;
    if (!mgr.CheckHitWorld(segment, info, 1) || info.fType != WorldCollisionInfo::kFace)
        return false;
    // The segment is vertical, so the y of the hit is the face's height at the point.
    height = info.fCollidePt.y;
    if (normal != nullptr)
        *normal = UMath::Vector3{info.fNormal.x, info.fNormal.y, info.fNormal.z};
    return true;
}
