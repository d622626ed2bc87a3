/*
 * Keeps a camera clear of walls, the road, tunnel ceilings and cars, and starts the smoothing
 * curves from the camera's present motion. The gap checks take a world-to-camera matrix, recover
 * the eye by inverting it, move the eye, then rebuild the matrix so that the look point keeps its
 * place on screen. The work is in world space, z up, and goes through the axis conversions to
 * reach the collision system and the bodies. The mover keeps damped amounts between calls, so a
 * correction eases in and out over several calls and depends on the calls before.
 */
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_ai.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "main/cubic.h"
#include "physics/ibody.h"
#include "render/ematrix.h"
#include "render/render_maths.h"
#include "track/tunnel.h"
#include "world/wcollider.h"
#include "world/wworld_math.h"

#include <cmath>

namespace
{
constexpr float kLineOfSightRaise = 0.5f;   // metres both points go up
constexpr float kMaxColliderRadius = 24.9f; // metres
constexpr float kRoadClearance = 0.25f;     // metres, least height over the road
constexpr float kTunnelCeiling = 4.5f;      // metres, most height over the road in a tunnel
constexpr float kBodyMargin = 0.85f;        // metres around a body's half dimensions
// Bounds the loop in MinGapCars, where a lift out of one body can put the eye inside another.
constexpr int kMaxLifts = 16;
constexpr float kCubicStep = 1.0f / 30.0f; // seconds of present motion a smoothing start takes
constexpr unsigned int kHitStatic = WCollisionMgr::kHit_Faces | WCollisionMgr::kHit_Barriers;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bVector3 Row3(const bMatrix4 &m)
{
    return bVector3(m[3].x, m[3].y, m[3].z);
}

// The camera position of a world-to-camera matrix.
bVector3 EyeOf(const bMatrix4 &m)
{
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &m);
    return Row3(inverse);
}

// The w of 0 keeps the matrix's translation out, so only its rotation acts on v.
bVector3 Direction(const bMatrix4 &m, const bVector3 &v)
{
    bVector4 in(v.x, v.y, v.z, 0.0f);
    bVector4 out;
    eMulVector(&out, &m, &in);
    return bVector3(out.x, out.y, out.z);
}

float HorizontalLength(const bVector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Hits a segment from a to b (world space) against the collider's barriers, or the world's
// without a collider; the hit point and normal come back in world space.
bool HitBarriers(WCollider *collider, const bVector3 &a, const bVector3 &b, bVector3 *point, bVector3 *normal)
{
    const UMath::Vector4 segment[2] = {WorldToSimSpacePoint(a), WorldToSimSpacePoint(b)};
    WCollisionMgr mgr(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    if (collider != nullptr)
        mgr.GetWorldNormal(nullptr, &collider->GetBarrierList(), segment, info);
    else
        mgr.CheckHitWorld(segment, info, WCollisionMgr::kHit_Barriers);
    // On a miss point and normal keep what the caller had in them.
    if (!info.HitSomething())
        return false;
    *point = SimToWorldSpace(info.fCollidePt);
    *normal = SimToWorldSpace(info.fNormal);
    return true;
}

// The road plane's height under the probe (world z), false without a face.
bool RoadHeightUnder(const bVector3 &probe, float *height)
{
    WWorldPos pos(WWorldPos::kDefaultTolerance);
    const UMath::Vector3 p = WorldToSimSpace(probe);
    pos.FindClosestFace(p, false);
    if (!pos.OnValidFace())
        return false;
    const WCollisionTri &face = pos.GetFace();
    UMath::Vector4 n;
    // The height is that of the plane through the face's three points at the probe's x and z, so
    // it follows the slope between the corners.
    CalcCollisionFaceNormal(face.fPt0, face.fPt1, face.fPt2, n);
    *height = WWorldMath::GetPlaneY(UMath::Vector3{n.x, n.y, n.z}, face.fPt0, p);
    return true;
}

// One avoidable body in world space: placement, half dimensions with the margin, velocity.
struct AvoidBody
{
    bMatrix4 Placement;
    bVector3 Half;
    bVector3 Velocity;
};

AvoidBody WorldBody(const IBody &body)
{
    UMath::Matrix4 transform;
    UMath::Vector3 dimension;
    UMath::Vector3 velocity;
    body.GetTransform(transform);
    body.GetDimension(dimension);
    body.GetLinearVelocity(velocity);
    AvoidBody out;
    // The converted rows are the body's local z, negated x and y axes, which is why Half takes
    // dimension z, x, y in that order.
    out.Placement = SimToWorldSpace(transform);
    // Half dimensions are lengths: the change of axes only reorders them.
    out.Half = bVector3(dimension.z + kBodyMargin, dimension.x + kBodyMargin, dimension.y + kBodyMargin);
    out.Velocity = SimToWorldSpace(velocity);
    return out;
}

// The lift out of one body (rounded box: square-ish in plan, domed in height); 0 when the eye is
// not inside it.
float LiftOutOf(const AvoidBody &b, const bVector3 &eye)
{
    // Half the plan diagonal: it rejects distant bodies before the matrix inverse is needed, and
    // at the end it caps the lift.
    const float r = std::sqrt(b.Half.x * b.Half.x + b.Half.y * b.Half.y);
    const bVector3 centre = Row3(b.Placement);
    const bVector3 offset = eye - centre;
    if (HorizontalLength(offset) >= r || std::fabs(offset.z) >= 2.0f * b.Half.z)
        return 0.0f;
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &b.Placement);
    bVector3 l;
    eMulVector(&l, &inverse, &eye);
    const float ex = l.x / b.Half.x;
    const float ey = l.y / b.Half.y;
    // Fourth powers give a plan between an ellipse and a rectangle. At ex = ey = 0.8, e is 0.82
    // and the roof height h is about 0.65 of Half.z; over the centre it is the full Half.z.
    const float e = ex * ex * ex * ex + ey * ey * ey * ey;
    if (e >= 1.0f)
        return 0.0f;
    const float h = b.Half.z * std::sqrt(std::sqrt(1.0f - e));
    if (h <= l.z)
        return 0.0f;
    bVector3 top;
    const bVector3 local(l.x, l.y, h);
    // The roof point goes back to world space because the eye rises along world z. On a tilted
    // body that is not the local up that h was measured along, so one lift may not be enough and
    // the caller tests again.
    eMulVector(&top, &b.Placement, &local);
    const float lift = top.z - eye.z;
    return lift <= r ? lift : 0.0f;
}

bVector3 Unit(const bVector3 &v)
{
    bVector3 out;
    bNormalize(&out, &v);
    return out;
}

// A still body has no heading: it counts as neither head-on nor away.
float HeadOn(const bVector3 &unitVelocity, const bVector3 &bodyVelocity)
{
    if (bDot(&bodyVelocity, &bodyVelocity) <= 5e-11f)
        return 0.0f;
    const bVector3 u = Unit(bodyVelocity);
    // Oncoming bodies give up to 1, crossing ones 0; those going the same way come out negative
    // and count as 0.
    const float d = -bDot(&unitVelocity, &u);
    return d > 0.0f ? d : 0.0f;
}
} // namespace

void CameraMover::ComputeBankedUpVector(bVector3 *up, bVector3 *from, bVector3 *to, unsigned short angle)
{
    // World up is turned about the line between the two points, so angle 0 gives plain world up.
    // The points must differ, or the line has no direction.
    const bVector3 axis = Unit(*to - *from);
    bMatrix4 r;
    eCreateAxisRotationMatrix(&r, axis, angle);
    *up = Direction(r, bVector3(0.0f, 0.0f, 1.0f));
}

bool CameraMover::IsSomethingInBetween(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    // Raised copies, so the caller's points stay as they are; y is up in simulation space.
    UMath::Vector4 segment[2] = {a, b};
    segment[0].y += kLineOfSightRaise;
    segment[1].y += kLineOfSightRaise;
    WCollisionMgr mgr(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    mgr.CheckHitWorld(segment, info, kHitStatic);
    return info.HitSomething();
}

bool CameraMover::IsSomethingInBetween(const bVector3 *a, const bVector3 *b)
{
    return IsSomethingInBetween(WorldToSimSpacePoint(*a), WorldToSimSpacePoint(*b));
}

void CameraMover::IsoProjectionMatrix(bMatrix4 *m, bVector3 *eye, bVector3 *look, bVector2 *shift)
{
    // Up is read from the old matrix, whose y column points down the screen, so this must come
    // before m is overwritten at the end.
    const bVector3 up(-(*m)[0][1], -(*m)[1][1], -(*m)[2][1]);
    bMatrix4 l;
    eCreateLookAtMatrix(&l, *eye, *look, up);
    bVector3 p;
    eMulVector(&p, &l, look);
    // Aiming to the opposite side moves the look point off centre by shift. With look 10 m ahead
    // and shift (0.1, 0) the camera aims at (-1, 0, 10), and look then appears at x / z = 0.1.
    p.x -= p.z * shift->x;
    p.y -= p.z * shift->y;
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &l);
    bVector3 shifted;
    eMulVector(&shifted, &inverse, &p);
    eCreateLookAtMatrix(m, *eye, shifted, up);
}

bool CameraMover::EnforceMinGapToWalls(WCollider *collider, bVector3 *look, bVector3 *eye, bVector4 *push)
{
    // Without a camera the 0 clamps to a width factor of 1, the same as for 70 degrees or less;
    // from 105 degrees on it stays at 1.5.
    const float fovDegrees = pCamera ? bAngleToDegrees(pCamera->GetFieldOfView()) : 0.0f;
    const float w = Clamp(fovDegrees / 70.0f, 1.0f, 1.5f);
    const bVector3 d = *look - *eye;
    const float length = bLength(&d);
    // Too short to have a direction. push is not written here, so the caller has to clear it
    // first.
    if (length < 0.001f)
        return false;
    const bVector3 n = d * (1.0f / length);
    bVector3 side;
    const bVector3 worldUp(0.0f, 0.0f, 1.0f);
    bCross(&side, &worldUp, &n);
    // The probes widen with distance and field of view: at 5 m and w = 1, o is 2.2 m, which puts
    // each end point about 0.82 m behind the eye and 0.36 m to its side for a level view.
    const float o = length * 2.2f * w * 0.2f;
    const bVector3 probes[2] = {d + side * o, d - side * o};
    float largest = 0.0f;
    bool hit = false;
    for (const bVector3 &probe : probes)
    {
        // A point 0.9 m beyond the eye along the probe.
        const bVector3 s = *eye - Unit(probe) * 0.9f;
        bVector3 point;
        bVector3 normal;
        hit = HitBarriers(collider, *look, s, &point, &normal);
        if (!hit)
            continue;
        const float c = (1.0f - std::fabs(bDot(&n, &normal))) * 0.6f + 1.0f; // grazing walls push harder
        // The part of the segment beyond the wall, scaled by 1 for a wall met squarely up to 1.6
        // for one seen edge-on.
        const float behind = (bDistBetween(look, &s) - bDistBetween(look, &point)) * c;
        if (behind > largest)
            largest = behind;
    }
    // Averaging with the last value damps the push: a steady need of 2 m gives 1, 1.5, 1.75 and so
    // on, and it fades by halves once the walls are clear.
    fAccumulatedClearance = (fAccumulatedClearance + largest) * 0.5f;
    const float along = fAccumulatedClearance > 0.0f ? fAccumulatedClearance : 0.0f;
    *push = bVector4(n.x * along, n.y * along, n.z * along, 0.0f);
    return hit;
}

bool CameraMover::MinGapTopology(bMatrix4 *m, bVector3 *look)
{
    bVector3 eye = EyeOf(*m);
    const bVector3 mid = (eye + *look) * 0.5f;
    // The sphere about the midpoint covers both ends with half a metre to spare: 6 m apart gives
    // 3.5 m. The collider must be refreshed before the wall probes use its barrier list.
    const float radius = (bDistBetween(&eye, look) + 1.0f) * 0.5f;
    if (mCollider != nullptr)
        mCollider->Refresh(WorldToSimSpace(mid), radius < kMaxColliderRadius ? radius : kMaxColliderRadius, false);
    bVector4 push(0.0f, 0.0f, 0.0f, 0.0f);
    const bool wall = EnforceMinGapToWalls(mCollider, look, &eye, &push);
    eye += bVector3(push.x, push.y, push.z);
    const bool tunnel = AmIinATunnel(ViewID, 1);
    // Outside tunnels the road is looked up from at least 0.5 m above the look point, even when
    // the eye is lower. Only the probe is raised, not the eye.
    bVector3 probe = eye;
    if (!tunnel && probe.z < look->z + kLineOfSightRaise)
        probe.z = look->z + kLineOfSightRaise;
    float road;
    if (RoadHeightUnder(probe, &road))
    {
        if (eye.z < road + kRoadClearance)
            eye.z = road + kRoadClearance;
        if (tunnel && eye.z > road + kTunnelCeiling)
            eye.z = road + kTunnelCeiling;
    }
    // m still holds the old view here, so q tells where look was on screen. A look point at or
    // behind the camera plane has no such place, and m is then left unchanged.
    bVector3 q;
    eMulVector(&q, m, look);
    if (q.z <= 0.0f)
        return false;
    bVector2 shift(q.x / q.z, q.y / q.z);
    IsoProjectionMatrix(m, &eye, look, &shift);
    return wall;
}

float CameraMover::AdjustHeightAroundCar(const bVector3 *eye, bVector3 *, bVector3 *)
{
    for (unsigned int i = 0; i < CameraAI::NumAvoidables(); ++i)
    {
        const float lift = LiftOutOf(WorldBody(*CameraAI::GetAvoidable(i)), *eye);
        // The first body that needs a lift decides; the caller repeats the test from the raised
        // eye to deal with the others.
        if (lift > 0.0f)
            return lift;
    }
    return 0.0f;
}

bool CameraMover::MinGapCars(bMatrix4 *m, bVector3 *target, bVector3 *velocity)
{
    bVector3 eye = EyeOf(*m);
    const float z0 = eye.z;
    bool lifted = false;
    float h = AdjustHeightAroundCar(&eye, nullptr, nullptr);
    for (int lifts = 0; h > 0.0f && lifts < kMaxLifts; ++lifts)
    {
        eye.z += h;
        lifted = true;
        h = AdjustHeightAroundCar(&eye, nullptr, nullptr);
    }
    const bVector3 forward((*m)[0].x, (*m)[0].y, (*m)[0].z);
    // Compares row 0 with that of the previous call; above 0.9 it has turned by less than about 26
    // degrees.
    const float steady = bDot(&vSavedForward, &forward);
    vSavedForward = forward;
    float lift = eye.z - z0;
    // A nearly still, steady camera does not sink back.
    if (HorizontalLength(*velocity) < 1.0f && steady > 0.9f && lift < fSavedAdjust)
        lift = fSavedAdjust;
    fSavedAdjust = lift;
    // The lift is damped like the wall push: a steady 1 m raises the eye by 0.5, 0.75, then 0.875
    // m.
    fAccumulatedAdjust = (fAccumulatedAdjust + lift) * 0.5f;
    eye.z = z0 + fAccumulatedAdjust;
    bVector3 q;
    eMulVector(&q, m, target);
    if (q.z <= 0.0f)
        return false;
    bVector2 shift(q.x / q.z, q.y / q.z);
    IsoProjectionMatrix(m, &eye, target, &shift);
    // Tells of a lift found in this call; the eye may still be raised by the fading average when
    // this is false.
    return lifted;
}

bVector3 CameraMover::DutchAroundCar(bVector3 *eye, bVector3 *velocity)
{
    bVector3 sum(0.0f, 0.0f, 0.0f);
    const bVector3 unitVelocity = Unit(*velocity);
    for (unsigned int i = 0; i < CameraAI::NumAvoidables(); ++i)
    {
        const AvoidBody b = WorldBody(*CameraAI::GetAvoidable(i));
        const bVector3 diff = Row3(b.Placement) - *eye;
        const float d2 = bDot(&diff, &diff);
        // Only bodies between 0.8 m and 7 m away count; the lower bound also keeps the division
        // below away from zero.
        if (d2 <= 0.64f || d2 >= 49.0f)
            continue;
        const bVector3 u = diff * (1.0f / std::sqrt(d2));
        // Within 60 degrees of the direction of travel.
        if (bDot(&u, &unitVelocity) <= 0.5f)
            continue;
        const bVector3 relative = *velocity - b.Velocity;
        // Rises from 0 at 15 m/s of relative speed to 1 at 100 m/s.
        const float fast = Clamp((bLength(&relative) - 15.0f) / 85.0f, 0.0f, 1.0f);
        // Full weight within 2.2 m, then falling with the square of distance. An oncoming body
        // straight ahead at 4.4 m with 57.5 m/s between them adds 0.25 * (0.5 + 1) = 0.375.
        const float near = 4.84f / d2 < 1.0f ? 4.84f / d2 : 1.0f;
        sum += u * (near * (fast + HeadOn(unitVelocity, b.Velocity)));
    }
    return sum;
}

void CameraMover::FovCubicInit(tCubic1D *fov)
{
    if (pCamera == nullptr)
        return;
    const float rate = static_cast<float>(pCamera->GetVelocityFov());
    const float value = static_cast<float>(pCamera->GetFieldOfView()) + rate * kCubicStep;
    fov->Val = value;
    // The curve's slope is per whole duration, not per second, so the duration must be set before
    // this call.
    fov->dVal = rate * fov->duration;
    if (value != fov->ValDesired || fov->dVal != fov->dValDesired)
        fov->state = tCubic1D::STATE_RETARGETED;
}

namespace
{
void StartCubic(tCubic3D *cubic, const bVector3 &value, const bVector3 &rate, bMatrix4 *xform, bVector3 *velocityOffset)
{
    // The start uses the full rate, while the offset is taken from the slope only. With rate 30,
    // offset 24 and duration 0.5, the value starts 1 further on and the slope is (30 - 24) * 0.5 =
    // 3.
    bVector3 start = value + rate * kCubicStep;
    bVector3 slope = rate;
    if (velocityOffset != nullptr)
        slope -= *velocityOffset;
    slope *= cubic->x.duration;
    if (xform != nullptr)
    {
        // The position takes the whole transform, the slope only its rotation.
        eMulVector(&start, xform, &start);
        slope = Direction(*xform, slope);
    }
    cubic->SetVal(&start);
    cubic->SetdVal(&slope);
}
} // namespace

void CameraMover::EyeCubicInit(tCubic3D *eye, bMatrix4 *xform, bVector3 *velocityOffset)
{
    if (pCamera != nullptr)
        StartCubic(eye, *pCamera->GetPosition(), *pCamera->GetVelocityPosition(), xform, velocityOffset);
}

void CameraMover::LookCubicInit(tCubic3D *look, bMatrix4 *xform, bVector3 *velocityOffset)
{
    if (pCamera != nullptr)
        StartCubic(look, *pCamera->GetTarget(), *pCamera->GetVelocityTarget(), xform, velocityOffset);
}

void CameraMover::SetEyeLook(tCubic3D *eye, tCubic3D *look, tCubic1D *fov, bMatrix4 *xform, bVector3 *velocityOffset)
{
    FovCubicInit(fov);
    EyeCubicInit(eye, xform, velocityOffset);
    LookCubicInit(look, xform, velocityOffset);
}
