/*
 * Turns positions, velocities and bodies into steering vectors and timing estimates for AI
 * drivers, keeping no state between calls. Vehicle avoidance runs as a chain: the driver's body
 * and a neighbour's become capsules, the gap between their axes gives a push, and the push is
 * scaled by how near and how soon they will pass, then summed over the neighbours. The prediction
 * helpers at the end stand apart from that chain; their time functions return 0 both for contact
 * now and for no contact expected.
 */
#include "ai/ai_steer.h"

#include "ai/ai_avoidable.h"
#include "base/umath.h"
#include "physics/ibody.h"
#include "physics/ivehicle.h"
#include "world/wworld_math.h"

#include <algorithm>
#include <cmath>

namespace
{
typedef UMath::Vector3 Vec;

const float kPi = 3.14159265f;
const float kMphToMps = 0.44703f;
// The most a push may ask for: 160 km/h.
const float kMaxSeparationSpeed = 44.444444f;

Vec Add(const Vec &a, const Vec &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Sub(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Scale(const Vec &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const Vec &a)
{
    return std::sqrt(Dot(a, a));
}
Vec Flat(const Vec &a)
{
    return {a.x, 0.0f, a.z};
}
Vec Row(const UMath::Vector4 &r)
{
    return {r.x, r.y, r.z};
}

// Lead time of a ram at speed on a target at d (relative, flat) moving at u (flat).
float RamLeadTime(const Vec &d, const Vec &u, float speed)
{
    if (Length(u) <= 1e-5f)
        return 0.0f;
    // Solves |d + u*t| = speed*t, which is a*t*t + 2*b*t + dd = 0. For a target 30 ahead fleeing
    // at 10 with speed 20: b = 300, a = -300, dd = 900, root = 600, so t0 = 3, t1 = -1 and the
    // lead is 3.
    float b = Dot(u, d);
    float a = Dot(u, u) - speed * speed;
    float dd = Dot(d, d);
    if (std::fabs(a) <= 1e-5f)
    {
        // Equal speeds: one root only.
        if (std::fabs(b) <= 1e-5f)
            return 0.0f;
        float t = -dd / (2.0f * b);
        return t > 0.0f ? t : 0.0f;
    }
    float disc = b * b - a * dd;
    // No meeting is possible at this speed; a lead of 0 aims at where the target is now.
    if (disc < 0.0f)
        return 0.0f;
    float root = std::sqrt(disc);
    float t0 = (-b - root) / a;
    float t1 = (-b + root) / a;
    if (t0 >= 0.0f && t1 >= 0.0f)
        return std::min(t0, t1);
    if (t0 >= 0.0f)
        return t0;
    if (t1 >= 0.0f)
        return t1;
    return 0.0f;
}
} // namespace

namespace AISteer
{
void Seek(Vec &result, const Vec &position, const Vec &, const Vec &target)
{
    result = Sub(target, position);
}

// Aims where the target will be in one second. As with Seek, the result's length is a distance,
// while Ram gives a vector of length speed.
void Pursuit(Vec &result, const Vec &position, const Vec &velocity, const Vec &targetPosition,
             const Vec &targetVelocity)
{
    Seek(result, position, velocity, Add(targetPosition, targetVelocity));
}

void Ram(Vec &result, const Vec &position, float speed, const Vec &targetPosition, const Vec &targetVelocity)
{
    float t = RamLeadTime(Flat(Sub(targetPosition, position)), Flat(targetVelocity), speed);
    Vec aim = Add(targetPosition, Scale(targetVelocity, t));
    Vec to = Sub(aim, position);
    float distance = Length(to);
    if (distance <= 1e-5f)
        result = {0.0f, 0.0f, 0.0f};
    else
        result = Scale(to, speed / distance);
}

void Separation(Vec &result, const Vec &a0, const Vec &a1, float radiusA, const Vec &b0, const Vec &b1, float radiusB)
{
    Vec s;
    LineSegSeperation(s, a0, a1, b0, b1);
    float sq = Dot(s, s);
    float length = sq <= 5e-11f ? 0.0f : std::sqrt(sq);
    float reach = radiusA + radiusB;
    // s points from b towards a, so this pushes a away. Axes 4 apart with a reach of 2 give 4 * 4
    // / 64 = 0.25. The 0.1 floor avoids dividing by zero when the axes touch.
    result = Add(result, Scale(s, reach * reach / std::max(sq * length, 0.1f)));
}

// The end circles pass through the corners of the footprint, so the capsule covers it whole. Half
// sizes 1 by 2 give cap 0.5, ends 1.5 from the centre and radius 1.118.
void SetupCapsule(const IBody &body, Vec &end0, Vec &end1, float &radius)
{
    UMath::Vector3 half;
    UMath::Matrix4 m;
    body.GetDimension(half);
    body.GetTransform(m);
    Vec axis = half.z > half.x ? Row(m.v2) : Row(m.v0);
    float r = std::min(half.x, half.z);
    float l = std::max(half.x, half.z);
    // A body without a footprint is a point: no 0/0.
    float cap = l > 0.0f ? r * r / l : 0.0f;
    Vec centre = Row(m.v3);
    end0 = Add(centre, Scale(axis, l - cap));
    end1 = Sub(centre, Scale(axis, l - cap));
    radius = std::sqrt(r * r + cap * cap);
}

// Start with result at zero: the scaling at the end applies to the whole vector, not just to this
// pair's push.
void Seperation(Vec &result, const IBody &me, const IBody &other, float gain, float closingGain)
{
    Vec a0, a1, b0, b1;
    float radiusA, radiusB;
    SetupCapsule(me, a0, a1, radiusA);
    SetupCapsule(other, b0, b1, radiusB);
    Separation(result, a0, a1, radiusA, b0, b1, radiusB);

    Vec cA = Scale(Add(a0, a1), 0.5f);
    Vec cB = Scale(Add(b0, b1), 0.5f);
    Vec vA, vB;
    me.GetLinearVelocity(vA);
    other.GetLinearVelocity(vB);
    Vec dv = Sub(vA, vB);
    float scale = gain;
    float dvSq = Dot(dv, dv);
    if (dvSq > 1e-5f)
    {
        // Time of closest approach; a nearer and sooner approach pushes harder.
        float t = -Dot(Sub(cA, cB), dv) / dvSq;
        if (t > 0.05f)
        {
            Vec gap = Sub(Add(cA, Scale(vA, t)), Add(cB, Scale(vB, t)));
            // Passing 2 apart in 1 s gives k = 3 and adds closingGain / 9. As t exceeds 0.05, k
            // cannot reach zero.
            float k = 0.5f * Dot(gap, gap) + t;
            scale = gain + closingGain / (k * k);
        }
    }
    float length = Length(result);
    if (length > 1e-5f)
        result = Scale(result, std::min(scale, kMaxSeparationSpeed / length));
}

// Adds to result, which the caller must initialise. The speed cap holds for each neighbour's push,
// not for their sum.
void VehicleSeperation(Vec &result, const IVehicle &vehicle, const AvoidableList &neighbours, float gain,
                       float closingGain)
{
    IBody *body = nullptr;
    if (!vehicle.QueryInterface(&body))
        return;
    for (const AIAvoidable *neighbour : neighbours)
    {
        IBody *otherBody = nullptr;
        IVehicle *otherVehicle = nullptr;
        if (!neighbour->QueryInterface(&otherBody) || !neighbour->QueryInterface(&otherVehicle))
            continue;
        Vec push = {0.0f, 0.0f, 0.0f};
        Seperation(push, *body, *otherBody, gain, closingGain);
        result = Add(result, push);
    }
}

// A negative distance means the target is behind. With a target speed of 20, 10 ahead asks for 25
// but is held to 24; 30 behind gives 5.
float GetDesiredSpeedToTarget(float distanceAhead, float targetSpeed)
{
    float speed = targetSpeed + 0.5f * distanceAhead;
    if (distanceAhead >= 0.0f)
        return std::min(speed, std::max(1.2f * targetSpeed, 25.0f * kMphToMps));
    return std::max(speed, 10.0f * kMphToMps);
}
} // namespace AISteer

// Gives the vector from q's nearest point to p's. Each parameter stays a fraction, sN / sD and tN
// / tD, so it can be clamped to 0..1 before dividing.
void LineSegSeperation(Vec &result, const Vec &p0, const Vec &p1, const Vec &q0, const Vec &q1)
{
    const float kSmall = 1e-20f;
    Vec u = Sub(p1, p0);
    Vec v = Sub(q1, q0);
    Vec w = Sub(p0, q0);
    float a = Dot(u, u);
    float b = Dot(u, v);
    float c = Dot(v, v);
    float d = Dot(u, w);
    float e = Dot(v, w);
    float D = a * c - b * b;
    float sN, sD = D, tN, tD = D;
    if (D < kSmall)
    {
        // Parallel: take p0 and its nearest point on q.
        sN = 0.0f;
        sD = 1.0f;
        tN = e;
        tD = c;
    }
    else
    {
        sN = b * e - c * d;
        tN = a * e - b * d;
        if (sN < 0.0f)
        {
            sN = 0.0f;
            tN = e;
            tD = c;
        }
        else if (sN > sD)
        {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // The nearest point lies before q0, so t is pinned there and s is solved again for that end,
    // then clamped to p.
    if (tN < 0.0f)
    {
        tN = 0.0f;
        if (-d < 0.0f)
            sN = 0.0f;
        else if (-d > a)
            sN = sD;
        else
        {
            sN = -d;
            sD = a;
        }
    }
    else if (tN > tD)
    {
        tN = tD;
        float k = b - d;
        if (k < 0.0f)
            sN = 0.0f;
        else if (k > a)
            sN = sD;
        else
        {
            sN = k;
            sD = a;
        }
    }
    // A zero-length segment leaves both numerator and denominator at 0; this test avoids 0/0.
    float sc = std::fabs(sN) < kSmall ? 0.0f : sN / sD;
    float tc = std::fabs(tN) < kSmall ? 0.0f : tN / tD;
    result = Sub(Add(w, Scale(u, sc)), Scale(v, tc));
}

namespace AI
{
namespace Math
{
// Returns a fraction of a turn without a side: 0 straight ahead, 0.25 at right angles, 0.5 behind.
// forward must have unit length.
float AngleTo(const Vec &from, const Vec &forward, const Vec &to)
{
    Vec dir;
    VU0_v3unit(Sub(to, from), dir);
    // Rounding can push the dot product just past 1, where acos gives NaN.
    float c = std::clamp(Dot(forward, dir), -1.0f, 1.0f);
    return std::acos(c) / (2.0f * kPi);
}

float TimeToIntercept(const Vec &posA, const Vec &velA, const Vec &posB, const Vec &velB)
{
    Vec d = Sub(posB, posA);
    float distance = Length(d);
    if (distance == 0.0f)
        return 0.0f;
    float closing = Dot(Sub(velA, velB), d) / distance;
    if (closing <= 0.0f)
        return 0.0f;
    return distance / closing;
}

float TimeToImpactXZ(const Vec &posA, const Vec &velA, float radiusA, const Vec &posB, const Vec &velB, float radiusB)
{
    Vec pA = Flat(posA);
    Vec vA = Flat(velA);
    Vec pB = Flat(posB);
    Vec vB = Flat(velB);
    float t = TimeToIntercept(pA, vA, pB, vB);
    if (t <= 0.0f)
        return 0.0f;
    // A's motion relative to B over that time, and its nearest approach to B.
    Vec end = Add(pA, Scale(Sub(vA, vB), t));
    UMath::Vector3 nearest;
    WWorldMath::NearestPointLine2D3(pB, pA, end, nearest);
    float reach = radiusA + radiusB;
    // The time is to the closest pass, not first touch. A moving at 10 along z towards a still B
    // at x = 3, z = 40 gets t = 4.02, but only if the radii add up to at least 3.
    return VU0_v3distancesquarexz(nearest, pB) <= reach * reach ? t : 0.0f;
}

void PredictPosition(float time, const Vec &position, const Vec &forward, float heading, const Vec &velocity,
                     float yawRate, Vec &out)
{
    float step = std::max(0.1f * time, 0.1f);
    // Sideways slip is dropped: the path follows the turning heading at the forward speed.
    float speed = Dot(velocity, forward);
    out = position;
    float yaw = heading;
    for (float t = step; t < time; t += step)
    {
        yaw += yawRate * step;
        out.x += speed * std::sin(yaw) * step;
        out.z += speed * std::cos(yaw) * step;
        out.y += velocity.y * step;
    }
}

bool SegmentSphereIntersect(const Vec &p0, const Vec &p1, const Vec &centre, float radius, Vec &out)
{
    Vec d = Sub(p1, p0);
    float a = Dot(d, d);
    if (a < 0.005f)
        return false;
    Vec f = Sub(p0, centre);
    float b = 2.0f * Dot(d, f);
    float c = Dot(f, f) - radius * radius;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    // Takes the entry point only, so a segment starting inside the sphere reports no hit. From z =
    // 0 to 10 with a sphere of radius 2 at z = 6, t = (120 - 40) / 200 = 0.4 and out is at z = 4.
    float t = (-b - std::sqrt(disc)) / (2.0f * a);
    if (t < 0.0f || t > 1.0f)
        return false;
    out = Add(p0, Scale(d, t));
    return true;
}
} // namespace Math
} // namespace AI
