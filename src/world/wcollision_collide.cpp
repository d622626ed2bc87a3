// Contacts of a body's collision geometry with the static world held in its collider: the barrier
// walls as thin boxes, and the instance faces met by the box's body diagonals. Each contact goes to
// the caller's handler, which decides whether the geometry is pushed out before the next test.
#include "physics/collision_geometry.h"
#include "world/wcollision_mgr.h"

#include <cmath>

namespace
{
// The box's corners as four pairs of opposite corners: its body diagonals, in test order.
const float kDiagonals[4][2][3] = {
    {{-1, -1, 1}, {1, 1, -1}},
    {{-1, 1, 1}, {1, -1, -1}},
    {{1, 1, 1}, {-1, -1, -1}},
    {{1, -1, 1}, {-1, 1, -1}},
};

float DistanceSqXYZ(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

UMath::Vector3 Xyz(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}

UMath::Vector4 Corner(const Dynamics::Collision::Geometry &geom, const float *sign, const UMath::Vector3 &offset)
{
    UMath::Vector3 p = Xyz(geom.mPosition);
    for (int i = 0; i < 3; ++i)
        VU0_v3scaleadd(Xyz(geom.mNormal[i]), sign[i] * geom.mDimension[i], p, p);
    return {p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0f};
}
} // namespace

bool WCollisionMgr::Collide(Dynamics::Collision::Geometry &geom, const WCollisionBarrierList *barriers,
                            ICollisionHandler *handler, void *userdata, bool frontOnly)
{
    if (barriers == nullptr || barriers->empty())
        return false;
    bool result = false;
    for (const WCollisionBarrierListEntry &entry : *barriers)
    {
        const WCollisionBarrier &b = entry.fB;
        if (!SurfacePassesExclusion(b.fSurface))
            continue;
        // The wall as a box without thickness, its z axis along the wall's normal.
        UMath::Vector3 n = b.Normal();
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v0 = {n.z, 0.0f, -n.x, 0.0f};
        m.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
        m.v2 = {n.x, n.y, n.z, 0.0f};
        float dx = b.x1 - b.x0, dz = b.z1 - b.z0;
        UMath::Vector3 centre = {(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, (b.z0 + b.z1) * 0.5f};
        UMath::Vector3 half = {std::sqrt(dx * dx + dz * dz) * 0.5f, std::fabs(b.y0 - b.y1) * 0.5f, 0.0f};
        Dynamics::Collision::Geometry wall(m, centre, half, Dynamics::Collision::Geometry::BOX, UMath::Vector3{});
        // The wall's axes go first so that they win ties: a body face winning against a wall
        // without thickness meets only the wall's centre, and a wall taller or longer than the
        // body would then be missed.
        if (!Dynamics::Collision::Geometry::FindIntersection(&wall, &geom, &geom))
            continue;
        bool twoSided = !frontOnly && b.fSurface.fFlags & kCollisionFaceFlag_kTwoSidedFlag;
        if (!twoSided && !(VU0_v3dotprod(n, Xyz(geom.mCollision_normal)) > 0.0f))
            continue;
        result = true;
        if (handler == nullptr)
            return true;
        WorldCollisionInfo info;
        const UMath::Vector4 &cp = geom.mCollision_point, &cn = geom.mCollision_normal;
        info.fCollidePt = {cp.x, cp.y, cp.z, -geom.mOverlap};
        info.fNormal = {cn.x, cn.y, cn.z, -geom.mOverlap};
        info.fBle = entry;
        info.fType = WorldCollisionInfo::kBarrier;
        info.fCInst = nullptr;
        info.fAnimated = 0;
        UMath::Vector3 push;
        VU0_v3scale(Xyz(cn), -geom.mOverlap, push);
        UMath::Vector3 point = Xyz(cp);
        if (geom.mPenetratesOther != 0)
            VU0_v3add(point, push, point);
        if (handler->OnWCollide(info, point, userdata))
            geom.Move(push);
    }
    return result;
}

bool WCollisionMgr::Collide(Dynamics::Collision::Geometry &geom, const WCollisionInstanceCacheList *instances,
                            ICollisionHandler *handler, void *userdata)
{
    if (instances == nullptr || instances->empty())
        return false;
    bool result = false;
    // Later diagonals are tested where the accepted contacts have pushed the body.
    UMath::Vector3 offset = {0.0f, 0.0f, 0.0f};
    for (const auto &diagonal : kDiagonals)
    {
        UMath::Vector4 segment[2] = {Corner(geom, diagonal[0], offset), Corner(geom, diagonal[1], offset)};
        WorldCollisionInfo info;
        if (!GetWorldNormal(instances, nullptr, segment, info))
            continue;
        result = true;
        if (handler == nullptr)
            return true;
        const UMath::Vector4 &hit = info.fCollidePt;
        const UMath::Vector4 &end =
            DistanceSqXYZ(segment[0], hit) < DistanceSqXYZ(segment[1], hit) ? segment[0] : segment[1];
        UMath::Vector3 n = Xyz(info.fNormal);
        float d = (end.x - hit.x) * n.x + (end.y - hit.y) * n.y + (end.z - hit.z) * n.z;
        float depth = -d;
        if (-d < 0.0f)
        {
            n = {-n.x, -n.y, -n.z};
            depth = d;
        }
        info.fNormal = {n.x, n.y, n.z, depth};
        if (handler->OnWCollide(info, Xyz(end), userdata))
            VU0_v3scaleadd(n, depth, offset, offset);
    }
    return result;
}

void WCollisionMgr::BuildGeomFromWorldObb(const WCollisionObject &object, float dt,
                                          Dynamics::Collision::Geometry &geom, UMath::Vector3 &velocity,
                                          CollisionSurface &surface)
{
    surface = object.fSurface;
    UMath::Matrix4 m;
    object.MakeMatrix(m, false);
    velocity = {0.0f, 0.0f, 0.0f};
    // The box stands on its base: its centre is the base lifted by the half height.
    UMath::Vector3 centre;
    VU0_v3scaleadd(Xyz(m.v1), object.fDimensions.y, Xyz(object.fPosRadius), centre);
    UMath::Vector3 delta;
    VU0_v3scale(velocity, dt, delta);
    geom.Set(m, centre, Xyz(object.fDimensions), Dynamics::Collision::Geometry::BOX, delta);
}
