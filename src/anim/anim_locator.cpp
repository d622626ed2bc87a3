/*
 * Keeps a scene origin and heading in globals and turns them into the matrices that place an
 * animation on the ground. The height comes from a collision search that tries the closest face
 * first and, failing that, casts a segment upward. World and simulation points use different axes,
 * so the origin is converted before the search and only the height comes back.
 */
#include "anim/anim_locator.h"

#include "base/bmath.h"
#include "render/ematrix.h"
#include "render/render_maths.h"
#include "world/wcollision.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"
#include "world/wworld_math.h"

#include <cmath>

bVector3 gNISSceneOrigin(0.0f, 0.0f, 0.0f);
unsigned short gNISSceneAngle = 0;

namespace
{
constexpr float kMaxNormalY = 0.9999f;
constexpr float kProbeHeight = 4000.0f; // metres searched upward when no face lies below
}

void CAnimLocator::SetAnimOriginPosition(const bVector3 &position, unsigned short angle)
{
    gNISSceneOrigin = position;
    gNISSceneAngle = angle;
}

bool CAnimLocator::GetAnimOriginPosition(bVector3 &position, unsigned short &angle, bool useOrigin)
{
    position = useOrigin ? gNISSceneOrigin : bVector3(0.0f, 0.0f, 0.0f);
    angle = useOrigin ? gNISSceneAngle : 0;
    return true;
}

bool CAnimLocator::GetInitialAnimMatricies(bMatrix4 &rotation, bMatrix4 &translation, bool useOrigin)
{
    bIdentity(&rotation);
    bIdentity(&translation);
    bVector3 origin;
    unsigned short angle = 0;
    GetAnimOriginPosition(origin, angle, useOrigin);
    // The simulation's axes of a world point are (-y, z, x).
    const UMath::Vector3 probe = {-origin.y, origin.z, origin.x};
    // World point (10, 20, 3) is probed as (-20, 3, 10), so the height found is a world z; a
    // failed search keeps the given z.
    float height = origin.z;
    UMath::Vector3 normal = {0.0f, 1.0f, 0.0f};
    if (ANIM_GetWorldHeight(probe, height, normal))
        origin.z = height;
    eCreateTranslationMatrix(&translation, origin);
    // The subtraction wraps in 16 bits: angle 0x1000 turns by 0xD000.
    if (useOrigin)
        eRotateZ(&rotation, &rotation, static_cast<unsigned short>(angle - 0x4000));
    return true;
}

UMath::Vector3 ANIM_GroundFaceNormal(const WCollisionTri &face, bool valid)
{
    UMath::Vector3 n = {0.0f, 1.0f, 0.0f};
    if (valid)
    {
        const UMath::Vector3 a = {face.fPt1.x - face.fPt0.x, face.fPt1.y - face.fPt0.y, face.fPt1.z - face.fPt0.z};
        const UMath::Vector3 b = {face.fPt0.x - face.fPt2.x, face.fPt0.y - face.fPt2.y, face.fPt0.z - face.fPt2.z};
        const UMath::Vector3 c = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        if (length > 0.0f)
            n = {c.x / length, c.y / length, c.z / length};
    }
    // The cross product's sign follows the corner order, so a face wound the other way is flipped
    // to point up.
    if (n.y < 0.0f)
        n = {-n.x, -n.y, -n.z};
    // Only y is limited: a flat face gives (0, 0.9999, 0), slightly shorter than unit length.
    if (n.y > kMaxNormalY)
        n.y = kMaxNormalY;
    return n;
}

bool ANIM_GetWorldHeight(const UMath::Vector3 &point, float &height, UMath::Vector3 &normal)
{
    WWorldPos probe(0.025f);
    probe.FindClosestFace(point, true);
    if (probe.OnValidFace())
    {
        const WCollisionTri &face = probe.GetFace();
        normal = ANIM_GroundFaceNormal(face, true);
        // The face's plane is evaluated at the point's own x and z, with the limited normal.
        height = WWorldMath::GetPlaneY(normal, face.fPt0, point);
        return true;
    }
    UMath::Vector4 segment[2] = {{point.x, point.y, point.z, 1.0f},
                                 {point.x, point.y + kProbeHeight, point.z, 1.0f}};
    WCollisionMgr::WorldCollisionInfo info;
    WCollisionMgr manager(0, 3);
    // A hit on something other than a face counts as no ground.
    if (manager.CheckHitWorld(segment, info, 3) && info.fType == WCollisionMgr::WorldCollisionInfo::kFace)
    {
        height = info.fCollidePt.y;
        normal = {-info.fNormal.x, -info.fNormal.y, -info.fNormal.z};
        return true;
    }
    return false;
}
