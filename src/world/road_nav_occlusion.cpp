// WRoadNav: the cookies the vehicle has passed, the cookie at the vehicle, holes cut around the
// vehicles about to be in the way, and the line of sight along the band. 2-D in the ground plane.
#include "ai/ai_avoidable.h"
#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ibody.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "world/road_nav.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

using RoadMath::Dot;
using RoadMath::Normalise;
using RoadMath::Sub;

namespace
{
constexpr int kMaxAvoidables = 32;
// Equal to kApproachHorizon, so the >= test in HolePunchAvoidables drops a body that moves alike,
// unless traffic has it ahead.
constexpr float kNoApproach = 3.0f;        // seconds: the answer for bodies moving alike
constexpr float kTrafficLookCap = 4.0f;    // metres of look-ahead past the passed cookie
constexpr float kLookCap = 8.0f;
constexpr float kTrafficPassMargin = 1.5f;
constexpr float kPassMargin = 1.0f;
constexpr float kLookStart = 2.0f;
constexpr float kSameLevel = 5.0f;         // metres: a body farther above or below is on another level
constexpr float kAcrossTrail = 0.707f;
constexpr float kTrailerPivotBack = 6.0f;  // a crossing trailer is taken at its hitch
constexpr float kTrailerHalfSize = 1.8f;
constexpr float kFastFromBehind = 20.0f;   // m/s
constexpr float kApproachHorizon = 3.0f;   // seconds
constexpr float kEyeInset = 0.5f;          // metres inside the band a car beside it looks from

const IRigidBody *VehicleBody(IVehicleAI *ai)
{
    ISimable *simable = ai != nullptr ? ai->GetSimable() : nullptr;
    return simable != nullptr ? simable->GetRigidBody() : nullptr;
}

// Negative when b lies to the right of a, the side on which lateral offsets grow: a = (0, 1) and b
// = (1, 0) give -1. The line of sight rests on this sign.
float Cross(float ax, float az, float bx, float bz)
{
    return ax * bz - bx * az;
}

bool IsDragRace()
{
    GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *params = status != nullptr ? status->GetRaceParameters() : nullptr;
    return params != nullptr && params->GetRaceType() == GRace::kRaceType_Drag;
}

UMath::Vector3 Row(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}
} // namespace

// Finds the t at which the gap d + w * t is shortest. With pb 20 m ahead and a relative velocity
// of 10 m/s towards pa, closingSpeed is 10 and t is 200 / 100 = 2 s. A negative t means the
// closest moment has passed.
float TimeToClosestApproach(const UMath::Vector3 &pa, const UMath::Vector3 &va, const UMath::Vector3 &pb,
                            const UMath::Vector3 &vb, float &closingSpeed)
{
    UMath::Vector3 d = Sub(pb, pa), w = Sub(vb, va);
    closingSpeed = -Dot(Normalise(d), w);
    float ww = Dot(w, w);
    // Below a relative speed of 0.01 m/s the division would blow up. closingSpeed is already set,
    // so the caller can use it on this path too.
    if (ww < 0.0001f)
        return kNoApproach;
    return -Dot(d, w) / ww;
}

// Fills bodies with at most max entries and returns how many. The vehicle's own hitched trailer is
// left out, or it would be cut out of the band as an obstacle right behind the vehicle.
int WRoadNav::FetchAvoidables(IBody **bodies, int max) const
{
    if (pAIVehicle == nullptr)
        return 0;
    IBody *trailerBody = nullptr;
    IArticulatedVehicle *articulated = nullptr;
    if (pAIVehicle->QueryInterface(&articulated) && articulated->IsHitched() && articulated->GetTrailer() != nullptr)
        articulated->GetTrailer()->QueryInterface(&trailerBody);
    IPursuitAI *pursuitAI = nullptr;
    bool inFormation = pAIVehicle->QueryInterface(&pursuitAI) && pursuitAI->GetInFormation();
    // Stays null outside a formation, which switches off the exemption below: a lone cop still
    // avoids its target and other cops.
    IPursuit *pursuit = inFormation ? pAIVehicle->GetPursuit() : nullptr;
    int count = 0;
    for (AIAvoidable *avoidable : pAIVehicle->GetAvoidableList())
    {
        if (count >= max)
            break;
        IBody *body = nullptr;
        if (avoidable == nullptr || !avoidable->QueryInterface(&body) || body == trailerBody)
            continue;
        IVehicleAI *other = nullptr;
        if (pursuit != nullptr && avoidable->QueryInterface(&other) && other->GetPursuit() == pursuit)
        {
            // Cops in formation close in on their target and keep their places by each other.
            AITarget *target = pursuit->GetTarget();
            bool isTarget = target != nullptr && target->GetSimable() == other->GetSimable();
            IPursuitAI *otherPursuit = nullptr;
            if (isTarget || (avoidable->QueryInterface(&otherPursuit) && otherPursuit->GetInFormation()))
                continue;
        }
        bodies[count++] = body;
    }
    return count;
}

// Runs in a fixed order: find the passed cookie, blend the cookie at the vehicle, copy the trail
// from there on, cut holes in the copy, then look along it. The trail itself is not cut, so each
// call starts from an uncut band.
void WRoadNav::UpdateOccludedPosition(bool holePunch, bool fromBand)
{
    if (!bCookieTrail || pCookieTrail == nullptr)
        return;
    bOccludedFromBehind = false;
    fOccludingTrailSpeed = 0.0f;
    nRoadOcclusion = nAvoidableOcclusion = 0;
    const IRigidBody *body = VehicleBody(pAIVehicle);
    if (body == nullptr || pCookieTrail->Count() == 0)
        return;
    const UMath::Vector3 p = body->GetPosition();
    const UMath::Vector3 velocity = body->GetLinearVelocity();
    // The index is kept between calls while the trail may have changed, so it is brought back into
    // range. Count() is at least 1 here.
    nCookieIndex = std::min(std::max(nCookieIndex, 0), pCookieTrail->Count() - 1);

    // Passed cookies.
    bool traffic = fNavType == kTypeTraffic;
    float cap = traffic ? kTrafficLookCap : kLookCap;
    float margin = traffic ? kTrafficPassMargin : kPassMargin;
    // A cookie still ahead has a negative s, and the search goes on past it while it is within
    // look metres. That window widens as the vehicle nears or leaves the band edge: 1 m outside, a
    // racer adds 2 * (1 + 1) = 4 m to the 2 m start.
    float look = kLookStart, s0 = 0.0f;
    for (int i = nCookieIndex; i < pCookieTrail->Count(); ++i)
    {
        const NavCookie &c = pCookieTrail->NthOldest(i);
        float s = c.Longitudinal(p.x, p.z);
        if (s >= 0.0f)
        {
            nCookieIndex = i;
            s0 = s;
            float l = c.Lateral(p.x, p.z);
            float outside = std::max(l - c.RightOffset, c.LeftOffset - l);
            look = std::min(cap, look + 2.0f * std::max(0.0f, outside + margin));
        }
        else if (s < -look)
            break;
    }
    InterpolateCurrentCookie(p, s0);

    float l = mCurrentCookie.Lateral(p.x, p.z);
    // Positive when the vehicle's side sticks out of the band. In a band from -3 to 3, a vehicle
    // at 2.5 with half width 1 gives 1 + max(-0.5, -5.5) = 0.5 m.
    mOutOfBounds = fVehicleHalfWidth + std::max(l - mCurrentCookie.RightOffset, mCurrentCookie.LeftOffset - l);

    // One entry more than the trail's 32, for the blank cookie written behind the last real one.
    NavCookie cookies[33];
    int count = 0;
    for (int i = nCookieIndex; i < pCookieTrail->Count(); ++i)
        cookies[count++] = pCookieTrail->NthOldest(i);
    // The passed cookie lies behind the car: seen from the car its edges point backwards and
    // would count as crossed limits at once. The band is looked along from the cookie at the car.
    cookies[0] = mCurrentCookie;
    cookies[count] = NavCookie();
    if (holePunch)
    {
        const NavCookie &c = mCurrentCookie;
        // The velocity's share along the band's lateral axis (Forward.y, -Forward.x), positive
        // towards RightOffset.
        float lateralSpeed = velocity.x * c.Forward.y - c.Forward.x * velocity.z;
        HolePunchAvoidables(cookies, count, l, lateralSpeed);
    }
    UMath::Vector3 eye = p;
    if (fromBand && IsOverBandEdge())
    {
        const NavCookie &c = mCurrentCookie;
        // Half the band width caps the inset. In a band 0.6 m wide it is 0.3, which puts the eye
        // on the middle; a full 0.5 would make the two limits below cross.
        const float inset = std::min(kEyeInset, 0.5f * std::max(0.0f, c.RightOffset - c.LeftOffset));
        const float inside = std::min(std::max(l, c.LeftOffset + inset), c.RightOffset - inset);
        eye.x += (inside - l) * c.Forward.y;
        eye.z -= (inside - l) * c.Forward.x;
    }
    LineOfSight(eye, velocity, cookies, count);
}

// Blends the passed cookie and the next by the vehicle's place between them, s0 being the distance
// past the first. Fields not blended below keep the passed cookie's values.
void WRoadNav::InterpolateCurrentCookie(const UMath::Vector3 &p, float s0)
{
    const CookieTrail<NavCookie, 32> &trail = *pCookieTrail;
    const NavCookie &c0 = trail.NthOldest(nCookieIndex);
    NavCookie &c = mCurrentCookie;
    // The newest cookie has no successor to blend with, so it is slid forward by s0 with its
    // heading and width unchanged.
    if (nCookieIndex + 1 >= trail.Count())
    {
        c = c0;
        bVector2 step = c0.Forward * s0;
        c.Left = c0.Left + step;
        c.Right = c0.Right + step;
        c.Centre.x += step.x;
        c.Centre.z += step.y;
        return;
    }
    const NavCookie &c1 = trail.NthOldest(nCookieIndex + 1);
    float s1 = std::fabs(c0.Forward.x * (p.x - c1.Centre.x) + c0.Forward.y * (p.z - c1.Centre.z));
    // w is the share of c0: with s0 = 2 and s1 = 6 it is 1 - 2 / 8 = 0.75. Two cookies at one
    // place would give 0 / 0, so c0 then counts in full.
    float w = s0 + s1 <= 0.001f ? 1.0f : 1.0f - s0 / (s0 + s1);
    float u = 1.0f - w;
    auto mix = [w, u](float a, float b) { return a * w + b * u; };
    c = c0;
    c.Left = bVector2(mix(c0.Left.x, c1.Left.x), mix(c0.Left.y, c1.Left.y));
    c.Right = bVector2(mix(c0.Right.x, c1.Right.x), mix(c0.Right.y, c1.Right.y));
    c.Centre = {mix(c0.Centre.x, c1.Centre.x), mix(c0.Centre.y, c1.Centre.y), mix(c0.Centre.z, c1.Centre.z)};
    c.LeftOffset = mix(c0.LeftOffset, c1.LeftOffset);
    c.RightOffset = mix(c0.RightOffset, c1.RightOffset);
    float fx = mix(c0.Forward.x, c1.Forward.x), fz = mix(c0.Forward.y, c1.Forward.y);
    // Opposite headings can cancel out in the blend; the floor keeps the division finite.
    float fl = std::max(1e-6f, std::sqrt(fx * fx + fz * fz));
    c.Forward = bVector2(fx / fl, fz / fl);
    c.Length = mix(c0.Length, c1.Length);
    c.Curvature = mix(c0.Curvature, c1.Curvature);

    // The segment fields follow the same blend as the position (c0's share w).
    float t0 = c0.GetSegmentTime(), t1 = c1.GetSegmentTime(), t = 0.0f;
    int segment = c0.GetSegmentNumber(), node = c0.GetSegmentNodeInd();
    if (c0.SegmentNumberAndNode == c1.SegmentNumberAndNode)
        t = std::min(std::max(t0 + (t1 - t0) * u, 0.0f), 1.0f);
    else
    {
        // The cookies lie on different segments, so their times can't be blended directly. The
        // rest of the first segment and the used part of the second are laid end to end. With
        // lengths 100 and 50, t0 = 0.9 and t1 = 0.2 there are 10 + 10 m; u = 0.75 reaches 15 m,
        // which is 5 m into the second segment, t = 0.1.
        unsigned int n = WRoadNetwork::Exists() ? WRoadNetwork::GetNumSegments() : 0;
        float len0 = static_cast<unsigned int>(c0.GetSegmentNumber()) < n
                         ? WRoadNetwork::GetSegment(static_cast<unsigned int>(c0.GetSegmentNumber())).GetLength()
                         : 0.0f;
        float len1 = static_cast<unsigned int>(c1.GetSegmentNumber()) < n
                         ? WRoadNetwork::GetSegment(static_cast<unsigned int>(c1.GetSegmentNumber())).GetLength()
                         : 0.0f;
        float rest = (1.0f - t0) * len0;
        float along = (rest + t1 * len1) * u;
        if (along <= rest)
            t = len0 > 0.0f ? t0 + along / len0 : t0;
        else
        {
            segment = c1.GetSegmentNumber();
            node = c1.GetSegmentNodeInd();
            t = len1 > 0.0f ? (along - rest) / len1 : t1;
        }
        t = std::min(std::max(t, 0.0f), 1.0f);
    }
    c.SetSegment(segment, node);
    c.SegmentParameter = static_cast<uint16_t>(t * 65535.0f);
}

// Narrows a wedge from the eye p between the left and right band edges, cookie by cookie, and
// tests whether each centre and finally fPosition lies inside. If fPosition is out of view,
// fOccludedPosition becomes a point beside the blocking edge; otherwise it is fPosition itself.
void WRoadNav::LineOfSight(const UMath::Vector3 &p, const UMath::Vector3 &velocity, const NavCookie *cookies,
                           int count)
{
    bInitializeBoundingBox(&vCookieTrailBoxMin, &vCookieTrailBoxMax);
    float leftX = 0.0f, leftZ = 0.0f, rightX = 0.0f, rightZ = 0.0f;
    int leftCookie = 0, rightCookie = 0, apex = -1, side = 0, lastVisible = -1;
    // The extra pass at i == count has no band edges and tests fPosition. Only when that pass
    // succeeds does lastVisible reach count, so a centre hidden on the way does not matter if the
    // goal is seen.
    for (int i = 0; i <= count; ++i)
    {
        bool real = i < count;
        float qx = fPosition.x, qz = fPosition.z;
        if (real)
        {
            const NavCookie &c = cookies[i];
            bExpandBoundingBox(&vCookieTrailBoxMin, &vCookieTrailBoxMax, &c.Left);
            bExpandBoundingBox(&vCookieTrailBoxMin, &vCookieTrailBoxMax, &c.Right);
            float lx = c.Left.x - p.x, lz = c.Left.y - p.z, rx = c.Right.x - p.x, rz = c.Right.y - p.z;
            if (i == 0)
            {
                // The cookie at the car is seen by definition; its edges start the limits.
                leftX = lx, leftZ = lz, rightX = rx, rightZ = rz;
                lastVisible = 0;
                continue;
            }
            else
            {
                // An edge replaces a limit only when it lies further inside the wedge, so the
                // wedge never widens. The cookie that set the limit is kept as the possible apex.
                if (Cross(leftX, leftZ, lx, lz) < 0.0f)
                {
                    leftX = lx, leftZ = lz;
                    leftCookie = i;
                }
                if (Cross(rightX, rightZ, rx, rz) > 0.0f)
                {
                    rightX = rx, rightZ = rz;
                    rightCookie = i;
                }
            }
            qx = c.Centre.x;
            qz = c.Centre.z;
        }
        float sx = qx - p.x, sz = qz - p.z;
        if (Cross(sx, sz, leftX, leftZ) < 0.0f)
        {
            side = -1;
            apex = leftCookie;
        }
        else if (Cross(sx, sz, rightX, rightZ) > 0.0f)
        {
            side = 1;
            apex = rightCookie;
        }
        else
            lastVisible = i;
        // The left limit has crossed to the right of the right one: the wedge is shut and nothing
        // farther can be seen.
        if (Cross(leftX, leftZ, rightX, rightZ) > 0.0f)
            break;
    }

    if (lastVisible < count && apex >= 0)
    {
        const NavCookie &a = cookies[apex];
        float limitX = side < 0 ? leftX : rightX, limitZ = side < 0 ? leftZ : rightZ;
        fApexPosition = {p.x + limitX, a.Centre.y, p.z + limitZ};
        bool avoidable = (a.Flags & NavCookie::kCutByObject) != 0;
        (avoidable ? nAvoidableOcclusion : nRoadOcclusion) = side;
        bOccludedFromBehind = avoidable && (a.Flags & NavCookie::kCutFromBehind) != 0;

        UMath::Vector3 toApex = Sub(fApexPosition, p);
        toApex.y = 0.0f;
        UMath::Vector3 fromNav = Sub(fApexPosition, fPosition);
        fromNav.y = 0.0f;
        float d2 = Dot(toApex, toApex);
        float d = d2 < 5e-11f ? 0.0f : std::sqrt(d2);
        UMath::Vector3 dv = Normalise(toApex), dn = Normalise(fromNav);
        // dv and dn both point at the corner, from the eye and from the goal, so their bisector
        // points away from the blocked line into the band. The offset h grows with the sharpness
        // of the bend: at a right angle and 10 m it is 7.07 m, cut to the band width.
        UMath::Vector3 b = Normalise(RoadMath::Add(dv, dn));
        float width = std::fabs(a.RightOffset - a.LeftOffset);
        float h = std::min(d * Dot(dn, b), width);
        if (avoidable)
        {
            float v = Dot(velocity, dv);
            // Scales the offset by (v - trail speed) / v. At 30 m/s a standing body keeps all of
            // it, one moving away at 15 m/s half, and one as fast or faster none; an oncoming body
            // can double it, up to the band width.
            float k = 2.0f * v < 1e-6f ? 0.0f : std::min(std::max((v - fOccludingTrailSpeed) / (2.0f * v), 0.0f), 1.0f);
            h = std::min(h * 2.0f * k, width);
        }
        fOccludedPosition = {fApexPosition.x + b.x * h, fApexPosition.y, fApexPosition.z + b.z * h};
    }
    else
        fOccludedPosition = fPosition;
    // HolePunchAvoidables records a trail speed even for bodies that end up not blocking the view,
    // so it is dropped here, after the offset has used it.
    if (nAvoidableOcclusion == 0)
    {
        bOccludedFromBehind = false;
        fOccludingTrailSpeed = 0.0f;
    }
}

// Predicts for each body where and when the vehicle will meet it, picks the side to pass on, and
// cuts the other side out of the cookies from there on. Works on the caller's copy.
void WRoadNav::HolePunchAvoidables(NavCookie *cookies, int count, float lateral, float lateralSpeed)
{
    if (count <= 0 || pAIVehicle == nullptr)
        return;
    IBody *bodies[kMaxAvoidables];
    int numBodies = FetchAvoidables(bodies, kMaxAvoidables);
    const IRigidBody *own = VehicleBody(pAIVehicle);
    if (numBodies == 0 || own == nullptr)
        return;
    const UMath::Vector3 p0 = own->GetPosition();
    const UMath::Vector3 v0 = own->GetLinearVelocity();
    UMath::Vector3 r0, dims;
    own->GetRightVector(r0);
    own->GetDimension(dims);
    float speed = own->GetSpeed();
    int ahead = ClosestCookieAhead(p0, cookies, count);
    if (ahead < 0)
        return;
    UMath::Vector3 n = fForwardVector;
    n.y = 0.0f;
    n = Normalise(n);
    bool racer = fPathType == kPathRacer || fPathType == kPathPlayer;
    bool traffic = fNavType == kTypeTraffic;
    float sideMargin = IsDragRace() ? 0.8f : 1.0f;
    const NavCookie &ca = cookies[ahead];
    const UMath::Vector3 fa = {ca.Forward.x, 0.0f, ca.Forward.y};
    int earliest = count;

    for (int b = 0; b < numBodies; ++b)
    {
        UMath::Matrix4 m;
        bodies[b]->GetTransform(m);
        UMath::Vector3 x = Row(m.v0), z = Row(m.v2), pos = Row(m.v3), d, vb;
        bodies[b]->GetDimension(d);
        bodies[b]->GetLinearVelocity(vb);
        if (std::fabs(pos.y - ca.Centre.y) > kSameLevel)
            continue;
        IVehicle *vehicle = nullptr;
        // A dot product above 0.707 means the trailer's side axis is within 45 degrees of the
        // band's direction, so the trailer stands across the road.
        if (racer && bodies[b]->QueryInterface(&vehicle) &&
            (vehicle->GetDriverClass() == DRIVER_TRAFFIC || vehicle->GetDriverClass() == DRIVER_NONE) &&
            vehicle->GetVehicleClass() == VehicleClass::TRAILER && std::fabs(Dot(x, fa)) > kAcrossTrail)
        {
            pos = RoadMath::Add(pos, RoadMath::Scale(z, -kTrailerPivotBack));
            d.x = d.z = kTrailerHalfSize;
        }
        // Reaches along the band, each with the half width and 0.5 m added. For two cars of half
        // size 1 by 2.5 in line with the band, eb and eo are 4 and e is 8: beyond 8 m the body is
        // wholly ahead.
        float eb = std::fabs(Dot(x, fa)) * d.x + std::fabs(Dot(z, fa)) * d.z + d.x + 0.5f;
        float eo = dims.x + 0.5f + dims.z;
        float e = eo + eb;
        UMath::Vector3 rel = Sub(pos, p0);
        float g = Dot(rel, fa);
        float h = std::fabs(Dot(r0, x)) * d.x + std::fabs(Dot(r0, z)) * d.z + dims.x;
        float y = std::fabs(Dot(rel, r0));
        // With both reaches at 4 m, a slow vehicle or traffic counts a body as behind when g < 0,
        // a fast one already when g <= 8.
        bool fromBehind = (traffic || speed < kFastFromBehind) ? g + eb < eo : g - eb <= eo;
        // Drops bodies out of reach behind and those following in the vehicle's own lane. One
        // behind but off to the side stays, since it may come alongside.
        if (g < -e || (g + eb < 0.0f && y < h))
            continue;
        float gap = std::max(0.0f, g - e);
        UMath::Vector3 pa = RoadMath::Add(p0, RoadMath::Scale(fa, std::min(gap, eo)));
        UMath::Vector3 pb = RoadMath::Add(pos, RoadMath::Scale(fa, -std::min(gap, eb)));
        float closing = 0.0f;
        float t = TimeToClosestApproach(pa, v0, pb, vb, closing);
        if (!fromBehind && closing <= 0.0f)
        {
            // Bodies ahead that are not being closed on are dropped, but traffic keeps the near
            // ones in its lane: at 10 m/s, with the reaches above, up to 8 + 8 + 5 = 21 m.
            if (traffic ? (g > e + 2.0f * eo + 0.5f * speed || y > h + 1.0f) : g > e)
                continue;
        }
        if (t >= kApproachHorizon && !(traffic && !fromBehind))
            continue;

        float along = Dot(vb, fa);
        // The body's place at the time of meeting, less the combined reach: the hole starts where
        // the vehicle would first touch it.
        UMath::Vector3 q = RoadMath::Add(pos, RoadMath::Scale(fa, t * along - e));
        int cq = ClosestCookieAhead(q, cookies, count);
        if (cq < 0)
            continue;
        // The trail speed belongs to the nearest hole and is taken only from a body wholly ahead.
        if (cq < earliest && g > e)
        {
            fOccludingTrailSpeed = along;
            earliest = cq;
        }
        const NavCookie &c = cookies[cq];
        float tau = std::min(std::max(t, 0.0f), 1.0f);
        float vl = vb.x * c.Forward.y - c.Forward.x * vb.z;
        float shift = 0.8f * vl * tau;
        bVector2 qq(q.x + c.Forward.y * shift, q.z - c.Forward.x * shift);
        float lq = c.Lateral(qq.x, qq.y);
        // Margins fade in along the band: 0 for a hole 6 m behind the vehicle, 0.5 level with it,
        // 1 from 6 m ahead.
        float s = std::min(std::max((c.Longitudinal(qq.x, qq.y) - c.Longitudinal(p0.x, p0.z) + 6.0f) / 12.0f, 0.0f),
                           1.0f);
        // The two diagonals of the body's box, measured across the band; the longer one is its
        // half width there, whatever way it is turned.
        float d1 = std::fabs(Cross(z.x * d.z - x.x * d.x, z.z * d.z - x.z * d.x, c.Forward.x, c.Forward.y));
        float d2 = std::fabs(Cross(z.x * d.z + x.x * d.x, z.z * d.z + x.z * d.x, c.Forward.x, c.Forward.y));
        float hb = std::max(d1, d2) + 0.2f * vl * tau * s;
        float lv = lateral + tau * s * 0.2f * lateralSpeed + 2.0f * Cross(n.x, n.z, c.Forward.x, c.Forward.y);
        float mm = s * sideMargin + fVehicleHalfWidth;
        float roomLeft = lq - hb - c.LeftOffset, roomRight = c.RightOffset - lq - hb;
        // A car already clear of the body across the band passes it on its own side: sent to the
        // side with more band, it would cut across the nose of a car it is beside.
        bool clear = std::fabs(lv - lq) > hb + fVehicleHalfWidth;
        // When both sides or neither have room, the vehicle keeps to the side it is on. In a band
        // from -6 to 6 with lq = 4, hb = 1 and mm = 2, the right has 1 m and the left 9, so it
        // goes left.
        bool passLeft = (clear || (roomLeft > mm) == (roomRight > mm)) ? lv < lq : roomLeft > mm;
        float radius = hb + fVehicleHalfWidth + s * sideMargin;
        uint32_t flags = fromBehind ? NavCookie::kCutFromBehind : 0u;
        for (int j = cq; j < count; ++j)
        {
            if (cookies[j].Longitudinal(q.x, q.z) < -2.0f * e)
                break;
            if (!CookieCutter(cookies[j], qq, radius, passLeft, flags) && j == cq)
                break;
        }
    }
    ClampCookieCentres(cookies, count);
}
