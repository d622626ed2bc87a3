/*
 * Draws two shadows under a car: a soft ambient patch draped on the ground, and the car's outline
 * cast away from the sun. The ambient path lays a 4 x 4 grid over the body box, drops it to the
 * ground and draws it in strips. The projected path throws a fixed point cloud along the light
 * onto a plane, wraps it in a convex hull, and draws a filled middle with a fading rim. Both share
 * file-level state: the ambient pass sets hull_Origin, hull_Normal and car_elevation_scale, which
 * the projected pass reads, so the order of the two calls matters.
 */
#include "cars/car_shadow.h"

#include "base/bmath.h"
#include "cars/car_render_info.h"
#include "cars/ride_info.h"
#include "main/game_flow.h"
#include "render/ematrix.h"
#include "render/sun.h"
#include "render/vertex_shading.h"
#include "world/world_pos.h"

#include <cmath>
#include <cstdlib>

const bVector3 PointCloud[16] = {
    {-0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, {0.5f, -0.5f, 1.0f}, {-0.5f, -0.5f, 1.0f},
    {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
    {-1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {1.0f, -1.0f, 0.5f}, {-1.0f, -1.0f, 0.5f},
    {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f},
};

namespace
{
constexpr float kSearchOffset = 1.25f;     // the ground search starts this far above a point
constexpr float kMaxPlaneDistance = 20.0f; // farther from the ground plane under the car: bad
// In 16-bit angle units, 65536 to a turn, so about 22 degrees. It caps how long a low sun can
// stretch the shadow.
constexpr unsigned short kLowestSunAngle = 4000;
// Where the fill ends and the soft rim begins on the ramp texture. Both must use the same value,
// or a seam shows along the hull.
constexpr float kRampEdgeU = 0.155f;

bool IsRacing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

bool IsInFrontEnd()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND;
}

// Render axes to the world collision's (y up) and back.
UMath::Vector3 ToSim(float x, float y, float z)
{
    // Render (1, 2, 3) becomes (-2, 3, 1). FaceNormal applies the inverse, so the two must change
    // together.
    return UMath::Vector3{-y, z, x};
}

bVector3 LightPosition()
{
    if (SunInfo != nullptr)
        return bVector3(SunInfo->PositionX, SunInfo->PositionY, SunInfo->PositionZ);
    return bVector3(-16384.0f, 0.0f, 7000.0f);
}

// Puts the clamped alpha in the top byte over a fixed grey: 25 gives 0x19808080. Without the clamp
// a negative or large alpha would spill into wrong bits.
unsigned int ShadowColour(int alpha)
{
    if (alpha < 0)
        alpha = 0;
    if (alpha > 254)
        alpha = 254;
    return (static_cast<unsigned int>(alpha) << 24) | 0x808080u;
}

float Dot(const bVector3 &a, const bVector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Distance to the plane through hull_Origin with normal hull_Normal. Both must already belong to
// this car, otherwise points are judged against the previous car's ground.
float PlaneDistance(float x, float y, float z)
{
    return std::fabs(Dot(bVector3(x, y, z) - hull_Origin, hull_Normal));
}

// Ground height (render z) under a render point through the car's cache; false without a face.
bool GroundHeight(WWorldPos *pos, const WCollider *wcoll, float x, float y, float z, bool useCache, float &height)
{
    const UMath::Vector3 p = ToSim(x, y, z);
    pos->FindClosestFace(wcoll, p, useCache);
    if (!pos->OnValidFace())
        return false;
    height = pos->HeightAtPoint(p);
    return true;
}

// The unit normal of the cached face in render axes, pointing up, its up component at most 0.9999.
bVector3 FaceNormal(const WWorldPos &pos)
{
    const WCollisionTri &f = pos.GetFace();
    const float ax = f.fPt1.x - f.fPt0.x, ay = f.fPt1.y - f.fPt0.y, az = f.fPt1.z - f.fPt0.z;
    const float bx = f.fPt2.x - f.fPt0.x, by = f.fPt2.y - f.fPt0.y, bz = f.fPt2.z - f.fPt0.z;
    bVector3 sim(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
    // The winding of the triangle is not relied on: a normal pointing down is flipped.
    if (sim.y < 0.0f)
        sim = -sim;
    bVector3 n(sim.z, -sim.x, sim.y);
    const float len = bLength(&n);
    // A triangle with no area has no normal; straight up is used rather than dividing by zero.
    if (len <= 0.0f)
        return bVector3(0, 0, 1);
    n = n * (1.0f / len);
    if (n.z > 0.9999f)
        n.z = 0.9999f;
    return n;
}

void AddVertex(const bVector4 &p, unsigned int colour, float u, float v)
{
    exAddVertex(bVector3(p.x, p.y, p.z));
    exAddColour(colour);
    exAddUV(u, v);
}

// The ambient grid: 4 x 4 world points with their texture coordinates and bad counts per row.
struct AmbientGrid
{
    bVector4 p[4][4];
    int bad[4];
};

// Spreads the grid over the body box, enlarged by 5 percent, in the car's own z = 0 plane, then
// moves it to the world. The bad counts are cleared here because GroundGrid can return before
// touching them.
void PlaceGrid(CarShadowCar &car, const bVector3 &position, bMatrix4 *localWorld, bMatrix4 *worldLocal, AmbientGrid &g)
{
    const float scale = car.IsPoliceHelicopter ? 1.05f * heliScale : 1.05f;
    const float minX = car.AABBMin.x * scale, maxX = car.AABBMax.x * scale;
    const float minY = car.AABBMin.y * scale, maxY = car.AABBMax.y * scale;
    // The patch leans away from the sun.
    bVector3 toLight = LightPosition() - position;
    bNormalize(&toLight, &toLight);
    // 0 with the sun overhead and 0.5 with it on the horizon, so a lower sun pushes the patch
    // further.
    const float sunScale = (1.0f - toLight.z) * 0.5f;
    bVector3 light = LightPosition(), local;
    eMulVector(&local, worldLocal, &light);
    bNormalize(&local, &local);
    const float adjX = -local.x * sunScale, adjY = -local.y * sunScale;
    const float stepX = (maxX - minX) / 3.0f + std::fabs(adjX) / 3.0f;
    const float stepY = (maxY - minY) / 3.0f + std::fabs(adjY) / 3.0f;
    // Only the side away from the sun grows. With a box from -2 to 2 and adjX -0.3, x0 is -2.3 and
    // the step 4.3 / 3, so the last column still lands on 2; with +0.3 the grid runs from -2 to
    // 2.3.
    const float x0 = minX + (adjX < 0.0f ? adjX : 0.0f), y0 = minY + (adjY < 0.0f ? adjY : 0.0f);
    for (int row = 0; row < 4; ++row)
    {
        g.bad[row] = 0;
        for (int col = 0; col < 4; ++col)
        {
            bVector3 c(x0 + stepX * static_cast<float>(col), y0 + stepY * static_cast<float>(row), 0.0f), w;
            eMulVector(&w, localWorld, &c);
            g.p[row][col] = bVector4(w.x, w.y, w.z, 1.0f);
        }
    }
}

// Drops each grid point onto the ground and sets hull_Normal from the face under the car. Without
// a collider or query cache the points stay in the car's plane and the normal stays as the caller
// set it.
void GroundGrid(CarShadowCar &car, const bVector3 &position, AmbientGrid &g)
{
    if (IsInFrontEnd())
    {
        for (auto &row : g.p)
            for (bVector4 &p : row)
                p.z = 0.0f;
        return;
    }
    if (car.mWCollider == nullptr || car.mWorldPos == nullptr)
        return;
    WWorldPos &pos = *car.mWorldPos;
    pos.SetTolerance(kSearchOffset);
    pos.FindClosestFace(car.mWCollider, ToSim(position.x, position.y, position.z), false);
    hull_Normal = pos.OnValidFace() ? FaceNormal(pos) : bVector3(0, 0, 1);
    // Despite its name, the value behind mCar_elevation is the ground height DrawAmbientShadow
    // last stored, so a point that finds no ground falls back to it.
    const float under = car.mCar_elevation != nullptr ? *car.mCar_elevation : 0.0f;
    bool good = false;
    for (int row = 0; row < 4; ++row)
        for (bVector4 &p : g.p[row])
        {
            float h = 0.0f;
            // The previous result decides whether the cache may be used: after a miss or a face
            // too far away, the next point searches afresh instead of inheriting a bad face.
            good = GroundHeight(&pos, car.mWCollider, p.x, p.y, p.z, good, h) &&
                   PlaneDistance(p.x, p.y, h) < kMaxPlaneDistance;
            if (good)
                p.z = h;
            else if (car.IsPoliceHelicopter)
            {
                // A helicopter can hover where no ground is near, so its lost points are sunk and
                // counted, letting the caller leave out strips that would hang down to them.
                p.z = -100.0f;
                ++g.bad[row];
            }
            else
                p.z = under;
        }
}
} // namespace

// Sets cs_lightV, the direction from the light to the car, and cs_OneOverZ, used to slide points
// along it. A sun lower than kLowestSunAngle is raised to that angle, keeping its compass
// direction.
void sh_Setup(bVector3 *car_pos)
{
    cs_lightV = *car_pos - LightPosition();
    const float flat = bSqrt(cs_lightV.x * cs_lightV.x + cs_lightV.y * cs_lightV.y);
    // Signed, so that a sun below the horizon is lowered onto the limit too.
    const short elevation = static_cast<short>(bATan(flat, -cs_lightV.z));
    const float across = std::fabs(cs_lightV.x) + std::fabs(cs_lightV.y);
    if (elevation <= kLowestSunAngle - 1 && across > 0.0f)
    {
        const float length = bLength(&cs_lightV);
        float s = 0.0f, c = 0.0f;
        bSinCos(&s, &c, kLowestSunAngle);
        // Scaled by the sum of |x| and |y|, not the length: kept as the shadows were tuned.
        cs_lightV.x = cs_lightV.x / across * length * c;
        cs_lightV.y = cs_lightV.y / across * length * c;
        cs_lightV.z = -length * s;
    }
    // A level ray never reaches the plane; 0 here makes points drop straight down instead of
    // dividing by zero.
    cs_OneOverZ = cs_lightV.z != 0.0f ? 1.0f / cs_lightV.z : 0.0f;
}

void DrawAmbientShadow(CarShadowCar &car, eView *view, const bVector3 *position, float, bMatrix4 *localWorld,
                       bMatrix4 *worldLocal, bMatrix4 *biasedIdentity)
{
    hull_Origin = *position;
    hull_Normal = bVector3(0, 0, 1);
    // Off the ground query the car counts as standing, never as the last car's height.
    car_elevation = 0.0f;
    if (IsRacing() && car.mWorldPos != nullptr)
    {
        float ground = 0.0f;
        if (GroundHeight(car.mWorldPos, car.mWCollider, position->x, position->y, position->z, false, ground))
        {
            if (car.mCar_elevation != nullptr)
                *car.mCar_elevation = ground;
            car_elevation = position->z - ground;
        }
    }
    // 0 on the ground, rising to 1 at 8 units up and beyond; 4 units gives 0.5. Both shadows fade
    // by it.
    car_elevation_scale = car_elevation <= 0.0f ? 0.0f : (car_elevation < 8.0f ? car_elevation * 0.125f : 1.0f);
    AmbientGrid g;
    PlaceGrid(car, *position, localWorld, worldLocal, g);
    // Runs even when the patch turns out invisible, since the projected shadow needs the
    // hull_Normal found here.
    GroundGrid(car, *position, g);
    // The z of the car's up axis fades the patch as the car tips over. Upright on the ground alpha
    // is 25, at 4 units up 12, and on its side 0.
    const float k = std::fabs((*localWorld)[2].z) * (1.0f - car_elevation_scale);
    const int alpha = IsInFrontEnd() ? 110 : static_cast<int>(25.0f * k);
    if (car.ShadowTexture == nullptr || alpha == 0)
        return;
    const unsigned int colour = ShadowColour(alpha);
    for (int row = 0; row < 3; ++row)
    {
        // Two neighbouring rows hold the strip's 8 points; it is skipped once 4 or more of them
        // found no ground.
        if (g.bad[row] + g.bad[row + 1] > 3)
            continue;
        exBeginStrip(car.ShadowTexture, 8, biasedIdentity);
        for (int col = 0; col < 4; ++col)
            for (int r = row; r <= row + 1; ++r)
                AddVertex(g.p[r][col], colour, static_cast<float>(col) / 3.0f, static_cast<float>(r) / 3.0f);
        exEndStrip(view);
    }
}

namespace
{
// Fans the hull around mid, two triangles per strip. With n = 6 the strips start at corners 0, 2
// and 4, the last wrapping to 0; with n = 5 they start at 0 and 2, and the odd triangle from
// corner 4 to 0 closes the shape.
void DrawFill(TextureInfo *ramp, eView *view, const bVector4 *hull, int n, const bVector4 &mid, unsigned int colour,
              bMatrix4 *biasedIdentity)
{
    const int even = n & ~1;
    for (int i = 0; i < even - 1; i += 2)
    {
        eBeginStrip(ramp, 4, biasedIdentity);
        AddVertex(hull[i], colour, kRampEdgeU, 0.0f);
        AddVertex(mid, colour, 0.0f, 0.0f);
        AddVertex(hull[i + 1], colour, kRampEdgeU, 0.0f);
        AddVertex(hull[(i + 2) % n], colour, kRampEdgeU, 0.0f);
        eEndStrip(view);
    }
    if (n & 1)
    {
        eBeginStrip(ramp, 3, biasedIdentity);
        AddVertex(hull[n - 1], colour, kRampEdgeU, 0.0f);
        AddVertex(mid, colour, 0.0f, 0.0f);
        AddVertex(hull[0], colour, kRampEdgeU, 0.0f);
        eEndStrip(view);
    }
}

void AddEdgePair(const bVector4 &p, const bVector4 &mid, unsigned int colour)
{
    AddVertex(p, colour, kRampEdgeU, 0.0f);
    // Pushes the corner outwards from mid but keeps its height: 2 units from mid with a multiplier
    // of 1.4 gives a rim point at 2.8.
    const bVector4 out(mid.x + (p.x - mid.x) * FancyCarShadowEdgeMult, mid.y + (p.y - mid.y) * FancyCarShadowEdgeMult,
                       p.z, 1.0f);
    AddVertex(out, colour, 1.0f, 0.0f);
}

void DrawSoftEdge(TextureInfo *ramp, eView *view, const bVector4 *hull, int n, const bVector4 &mid, unsigned int colour,
                  bMatrix4 *biasedIdentity)
{
    // The rim is split into three strips, the last taking the remainder: 16 corners give 5, 5 and
    // 6, so 12, 12 and 14 vertices. Each strip repeats the first corner of the next one, and the
    // last wraps to corner 0, so no gap is left.
    const int third = n / 3;
    const int starts[4] = {0, third, 2 * third, n};
    for (int s = 0; s < 3; ++s)
    {
        const int count = starts[s + 1] - starts[s];
        exBeginStrip(ramp, 2 * count + 2, biasedIdentity);
        for (int i = starts[s]; i < starts[s + 1]; ++i)
            AddEdgePair(hull[i], mid, colour);
        AddEdgePair(hull[starts[s + 1] % n], mid, colour);
        exEndStrip(view);
    }
}
} // namespace

// Casts PointCloud onto a level plane at the ground height, or at the car's own height if none is
// found, then hulls and draws it. Levels past CARPART_LOD_C get no projected shadow.
void DrawBrillProjShadow(CarShadowCar &car, eView *view, const bVector3 *position, bMatrix4 *localWorld, bMatrix4 *,
                         bMatrix4 *biasedIdentity, int body_lod)
{
    if (body_lod > CARPART_LOD_C)
        return;
    bVector3 pos = *position;
    sh_Setup(&pos);
    float zplane = position->z;
    if (IsRacing() && car.mWorldPos != nullptr)
    {
        float ground = 0.0f;
        if (GroundHeight(car.mWorldPos, car.mWCollider, position->x, position->y, position->z, false, ground))
            zplane = ground;
    }
    for (int i = 0; i < 16; ++i)
    {
        const bVector3 local(PointCloud[i].x * 1.75f, PointCloud[i].y * 0.75f, PointCloud[i].z * 1.0f);
        bVector3 w;
        eMulVector(&w, localWorld, &local);
        // How far along the light ray the plane lies. A point 1 above the plane with light (10, 0,
        // -5) gives t = -1 * -0.2 = 0.2, so it moves 2 along x.
        const float t = (zplane - w.z) * cs_OneOverZ;
        hullVertArray1[i] = bVector4(w.x + t * cs_lightV.x, w.y + t * cs_lightV.y, zplane, 1.0f);
    }
    int n = 16;
    // Only the car's finest level pays for a ground query per corner and for the rounded corners
    // below; the others use one height for the whole hull.
    convex_hull(car.mWorldPos, hullVertArray1, car.mWCollider, n, zplane, 0.06f, body_lod != car.mMinLodLevel);
    const bVector4 *hull = hullVertArray2;
    if (body_lod == car.mMinLodLevel)
    {
        n = smooth_shadow_corners(n);
        hull = hullVertArray3;
    }
    if (n < 3)
        return;
    // Halfway between two opposite corners. The hull is convex, so this lies within it, as the fan
    // in DrawFill needs.
    const bVector4 mid((hull[0].x + hull[n / 2].x) * 0.5f, (hull[0].y + hull[n / 2].y) * 0.5f,
                       (hull[0].z + hull[n / 2].z) * 0.5f, 1.0f);
    const int alpha = static_cast<int>((1.0f - car_elevation_scale) * 27.0f);
    // The rim narrows as the car rises, from 1.4 times the hull on the ground to 1.1 at full
    // height.
    FancyCarShadowEdgeMult = 1.4f - 0.3f * car_elevation_scale;
    if (dshad == 0)
        return;
    const unsigned int colour = ShadowColour(alpha);
    DrawFill(car.ShadowRampTexture, view, hull, n, mid, colour, biasedIdentity);
    DrawSoftEdge(car.ShadowRampTexture, view, hull, n, mid, colour, biasedIdentity);
}

// Reduces p to its hull, gives the corners ground heights and leaves the result in hullVertArray2,
// with n changed to the number kept. Only pointers are sorted, so p itself is not reordered.
void convex_hull(WWorldPos *worldPos, bVector4 *p, const WCollider *wcoll, int &n, float Z, float, int fast)
{
    // One more than the 16 points allowed, because ch2d writes a closing entry at P[n].
    float *P[17];
    if (n > 16)
        n = 16;
    for (int i = 0; i < n; ++i)
        P[i] = &p[i].x;
    n = ch2d(P, n);
    float heights[16];
    for (int i = 0; i < n; ++i)
        heights[i] = Z;
    if (wcoll != nullptr && worldPos != nullptr)
    {
        worldPos->SetTolerance(kSearchOffset);
        if (fast)
        {
            float g = 0.0f;
            // One search at the first corner serves them all. A miss gives height 0 here, while
            // the per-corner path falls back to Z.
            if (n > 0 && !GroundHeight(worldPos, wcoll, P[0][0], P[0][1], Z, true, g))
                g = 0.0f;
            for (int i = 0; i < n; ++i)
                heights[i] = g;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                if (!GroundHeight(worldPos, wcoll, P[i][0], P[i][1], Z, true, heights[i]))
                    heights[i] = Z;
        }
    }
    // Without a collider the hull lies on the plane at Z.
    int kept = 0;
    for (int i = 0; i < n; ++i)
    {
        // A corner whose ground is far off the plane under the car, such as over a drop, is left
        // out. This can leave fewer than 3, which the caller must check.
        if (wcoll != nullptr && PlaneDistance(P[i][0], P[i][1], heights[i]) >= kMaxPlaneDistance)
            continue;
        hullVertArray2[kept++] = bVector4(P[i][0], P[i][1], heights[i], 1.0f);
    }
    n = kept;
}

// Orders by x ascending, and for equal x by y descending. The arguments point at array entries
// that are themselves pointers, hence the double indirection.
int cmpl(const void *a, const void *b)
{
    const float *pa = *static_cast<float *const *>(a);
    const float *pb = *static_cast<float *const *>(b);
    if (pa[0] != pb[0])
        return pa[0] < pb[0] ? -1 : 1;
    if (pa[1] != pb[1])
        return pb[1] < pa[1] ? -1 : 1;
    return 0;
}

int cmph(const void *a, const void *b)
{
    return cmpl(b, a);
}

namespace
{
// True when the turn at j from k to i is not a left turn.
bool NotLeft(float **V, int i, int j, int k)
{
    const float a = V[i][0] - V[j][0], b = V[i][1] - V[j][1];
    const float c = V[k][0] - V[j][0], d = V[k][1] - V[j][1];
    // The cross product of the two edges at j. For (0,0), (1,0), (1,1) it is 1, a left turn;
    // points in line or repeated give 0 and so are dropped from the hull.
    return a * d - b * c <= 0.0f;
}
} // namespace

// Sorts the points, then builds one side of the hull in place at the front of V. Each new point
// first backs out those that no longer make a left turn. Returns the index of the chain's last
// point, which is also its count without that point.
int make_chain(float **V, int n, int (*cmp)(const void *, const void *))
{
    std::qsort(V, static_cast<size_t>(n), sizeof(float *), cmp);
    int s = 1;
    for (int i = 2; i < n; ++i)
    {
        int j = s;
        while (j >= 1 && NotLeft(V, i, j, j - 1))
            --j;
        s = j + 1;
        // Swapped rather than overwritten, so rejected points stay in the array behind the chain
        // for the second pass of ch2d.
        float *t = V[s];
        V[s] = V[i];
        V[i] = t;
    }
    return s;
}

// Walks the hull counter-clockwise: one chain from left to right, then one back over the remaining
// points. P needs room for n + 1 entries. For the corners of a unit square each pass returns 2,
// giving 4.
int ch2d(float **P, int n)
{
    if (n <= 0)
        return 0;
    const int u = make_chain(P, n, cmpl);
    // The return chain must end at the starting point, so that point is added again; it is not
    // counted twice because make_chain leaves out its last point.
    P[n] = P[0];
    return u + make_chain(P + u, n - u + 1, cmph);
}

// Replaces each corner with three points, two a third of the way along its edges and one between
// them pulled in from the corner. For (3,0) between (0,0) and (3,3) these are (2,0), (2.67,0.33)
// and (3,1). Reads hullVertArray2 and writes hullVertArray3, at most 48 points.
int smooth_shadow_corners(int nVerts)
{
    if (nVerts > 16)
        nVerts = 16;
    for (int i = 0; i < nVerts; ++i)
    {
        const bVector4 &prev = hullVertArray2[(i + nVerts - 1) % nVerts];
        const bVector4 &p = hullVertArray2[i];
        const bVector4 &next = hullVertArray2[(i + 1) % nVerts];
        const float ax = (p.x - prev.x) / 3.0f, ay = (p.y - prev.y) / 3.0f;
        const float bx = (next.x - p.x) / 3.0f, by = (next.y - p.y) / 3.0f;
        hullVertArray3[3 * i] = bVector4(p.x - ax, p.y - ay, p.z, 1.0f);
        hullVertArray3[3 * i + 1] = bVector4(p.x + (bx - ax) / 3.0f, p.y + (by - ay) / 3.0f, p.z, 1.0f);
        hullVertArray3[3 * i + 2] = bVector4(p.x + bx, p.y + by, p.z, 1.0f);
    }
    return 3 * nVerts;
}

// --- the car's own shadows ---

CarShadowCar CarRenderInfo::ShadowCar()
{
    CarShadowCar car;
    car.mWCollider = mWCollider;
    car.mWorldPos = &mWorldPos;
    car.mCar_elevation = &mCar_elevation;
    car.AABBMin = AABBMin;
    car.AABBMax = AABBMax;
    car.ShadowTexture = ShadowTexture;
    car.ShadowRampTexture = ShadowRampTexture;
    car.IsPoliceHelicopter = pRideInfo != nullptr && pRideInfo->Type == CARTYPE_COPHELI;
    car.mMinLodLevel = mMinLodLevel;
    return car;
}

void CarRenderInfo::DrawAmbientShadow(eView *view, const bVector3 *position, float shadow_scale, bMatrix4 *localWorld,
                                      bMatrix4 *worldLocal, bMatrix4 *biasedIdentity)
{
    // The leading :: on the call below picks the free function; the bare name would find this
    // method instead.
    CarShadowCar car = ShadowCar();
    ::DrawAmbientShadow(car, view, position, shadow_scale, localWorld, worldLocal, biasedIdentity);
}

void CarRenderInfo::DrawBrillProjShadow(eView *view, const bVector3 *position, bMatrix4 *localWorld,
                                        bMatrix4 *worldLocal, bMatrix4 *biasedIdentity, int body_lod)
{
    CarShadowCar car = ShadowCar();
    ::DrawBrillProjShadow(car, view, position, localWorld, worldLocal, biasedIdentity, body_lod);
}
