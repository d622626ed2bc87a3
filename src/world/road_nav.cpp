/*
 * Holds a navigator's place on the road graph as a segment, the end node it drives towards
 * (fNodeInd, 0 or 1) and a fraction along the way (fSegTime, 0 at the node behind, 1 at the node
 * ahead). The Init functions and Reverse choose that place, then build the driven line from it,
 * plus left and right band edges while the cookie trail is on. Building has a fixed order, end
 * points, curve controls, splines, evaluation, because each stage reads what the one before wrote.
 * A place that cannot be found or is out of range clears fValid, which OnRoad checks before other
 * functions use the segment.
 */
#include "world/road_nav.h"

#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "base/utl_vector.h"
#include "gameplay/g_race_status.h"
#include "physics/ibody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"
#include "world/wgrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using RoadMath::Add;
using RoadMath::Distance;
using RoadMath::Dot;
using RoadMath::Lerp;
using RoadMath::Normalise;
using RoadMath::Scale;
using RoadMath::Sub;

namespace
{
class SegmentCells : public UTL::FastVector<uint32_t, 16>
{
};

constexpr float kSearchRadius = 3.0f;         // metres around the point searched for segments
constexpr float kNoLaneHalfBand = 2.0f;       // band half width where a node has no lanes
constexpr float kBandMargin = 1.5f;           // kept from the band's edges beyond the half width
constexpr float kTrailOffsetInset = 0.1f;     // the lane point stays this far inside the band
constexpr float kTractorDragExtraWidth = 2.0f; // a tractor's trailer swings wide in a drag race

constexpr unsigned int kAllLanes = 0xFFFFu;
// Sets bit t for each listed type, so Lanes({1, 10}) is 0x402. A type must be below 32 for the
// shift to be defined.
constexpr unsigned int Lanes(std::initializer_list<int> types)
{
    unsigned int m = 0;
    for (int t : types)
        m |= 1u << t;
    return m;
}

const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

// Existence is tested first, so the validity query is skipped while there is no network.
bool NetworkReady()
{
    return WRoadNetwork::Exists() && WRoadNetwork::IsValid();
}

UMath::Vector3 XYZ(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}
} // namespace

// Lane types a vehicle may drive over, a looser test than SelectableMask: for each navigator lane
// type the selectable lanes are a subset of these. A cop, for example, may cross type 0 but may
// not select it.
unsigned int WRoadNav::DrivableMask(ELaneType type)
{
    switch (type)
    {
        case kLaneTraffic:
            return Lanes({1});
        case kLaneCop:
            return kAllLanes & ~Lanes({2, 7, 13});
        case kLaneReset:
            return Lanes({1, 10});
        case kLaneAny:
            return kAllLanes;
        default:
            return kAllLanes & ~Lanes({7, 13});
    }
}

unsigned int WRoadNav::SelectableMask(ELaneType type)
{
    switch (type)
    {
        case kLaneTraffic:
            return Lanes({1});
        case kLaneDrag:
            return kAllLanes & ~Lanes({2, 5, 7, 13});
        case kLaneCop:
            return Lanes({1, 4, 5, 6, 10});
        case kLaneCopReckless:
            return kAllLanes & ~Lanes({7, 13});
        case kLaneAny:
            return kAllLanes;
        default: // racing, reset, starting grid
            return Lanes({1, 10});
    }
}

// Object -----------------------------------------------------------------------------------------

WRoadNav::WRoadNav()
    : nCookieIndex(0), pCookieTrail(nullptr), mCurrentCookie(), mOutOfBounds(0.0f), fValid(false), bRaceFilter(false),
      bTrafficFilter(false), bCopFilter(false), bDecisionFilter(false), bCookieTrail(false), bOwnsCookieTrail(false),
      nRoadOcclusion(0), nAvoidableOcclusion(0), bOccludedFromBehind(false), fOccludingTrailSpeed(0.0f),
      vCookieTrailBoxMin(0.0f, 0.0f), vCookieTrailBoxMax(0.0f, 0.0f), fNavType(kTypeNone), fPathType(kPathNone),
      fLaneType(kLaneRacing), pAIVehicle(nullptr), fVehicleHalfWidth(1.0f), pPathSegments(nullptr)
{
    // Reset reads pCookieTrail and pAIVehicle, so both must already be null from the initialiser
    // list.
    Reset();
}

WRoadNav::~WRoadNav()
{
    // A queued search keeps a bare pointer to this navigator and writes its route into it, so
    // searches are withdrawn before the path array goes.
    CancelPathFinding();
    // A trail handed in through SetCookieTrail belongs to the caller and is left alone.
    if (bOwnsCookieTrail)
        delete pCookieTrail;
    delete[] pPathSegments;
}

// Clears the place, lane and path state but keeps the filters, the vehicle, the trail switch and
// the allocated path array, whose count alone drops to zero. The half width is worked out again
// from the attached vehicle.
void WRoadNav::Reset()
{
    fValid = false;
    ClearCookieTrail();
    mOutOfBounds = 0.0f;
    fVehicleHalfWidth = DetermineVehicleHalfWidth();
    fPathType = kPathNone;
    fNavType = kTypeNone;
    fLaneType = kLaneRacing;
    bCrossedPathGoal = false;
    nPathGoalSegment = 0xFFFF;
    fPathGoalParam = 0.0f;
    nPathSegments = 0;
    fSegmentInd = 0;
    fNodeInd = 0;
    fSegTime = 0.0f;
    fCurvature = 0.0f;
    fPosition = fLeftPosition = fRightPosition = fForwardVector = kZero;
    fEndPos = fStartPos = fEndControl = fStartControl = kZero;
    fLeftEndPos = fLeftStartPos = fLeftEndControl = fLeftStartControl = kZero;
    fRightEndPos = fRightStartPos = fRightEndControl = fRightStartControl = kZero;
    fApexPosition = fOccludedPosition = kZero;
    fDeadEnd = 0;
    fLaneInd = fFromLaneInd = fToLaneInd = 0;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = 0.0f;
    fLaneChangeDist = fLaneChangeInc = 0.0f;
}

// The half width is cached here and in Reset, so a change of race type or vehicle dimensions does
// not show in the band until one of them runs again.
void WRoadNav::SetVehicle(IVehicleAI *vehicle)
{
    pAIVehicle = vehicle;
    fVehicleHalfWidth = DetermineVehicleHalfWidth();
}

// Switching off keeps the buffer and its cookies and just stops the band edges from being updated.
// Switching on allocates a trail if there is none, but the edges keep their old values until the
// next Rebuild.
void WRoadNav::SetCookieTrail(bool on)
{
    if (on && pCookieTrail == nullptr)
    {
        pCookieTrail = new CookieTrail<NavCookie, 32>;
        bOwnsCookieTrail = true;
    }
    bCookieTrail = on;
}

// Uses a caller's trail in place of an owned one, which is freed before its pointer is
// overwritten. The caller keeps ownership and must keep the trail alive while it is set here. Its
// contents are cleared, and null turns the trail off.
void WRoadNav::SetCookieTrail(CookieTrail<NavCookie, 32> *trail)
{
    if (bOwnsCookieTrail)
        delete pCookieTrail;
    bOwnsCookieTrail = false;
    pCookieTrail = trail;
    bCookieTrail = trail != nullptr;
    ClearCookieTrail();
}

void WRoadNav::ClearCookieTrail()
{
    if (pCookieTrail != nullptr)
        pCookieTrail->Clear();
    nCookieIndex = 0;
}

void WRoadNav::ResetCookieTrail()
{
    ClearCookieTrail();
    UpdateCookieTrail(3.0f);
}

// Returns 1.0 m when there is no vehicle or it has no body. The body's x dimension is used as a
// half width without halving: 1.3 stays 1.3, or becomes 3.3 for a tractor in a drag race.
float WRoadNav::DetermineVehicleHalfWidth() const
{
    if (pAIVehicle == nullptr)
        return 1.0f;
    IVehicle *vehicle = pAIVehicle->GetVehicle();
    IBody *body = nullptr;
    if (vehicle == nullptr || !vehicle->QueryInterface(&body))
        return 1.0f;
    UMath::Vector3 dimension;
    body->GetDimension(dimension);
    float half = dimension.x;
    GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *params = status != nullptr ? status->GetRaceParameters() : nullptr;
    if (params != nullptr && params->GetRaceType() == GRace::kRaceType_Drag &&
        vehicle->GetVehicleClass() == VehicleClass::TRACTOR)
        half += kTractorDragExtraWidth;
    return half;
}

// Geometry ---------------------------------------------------------------------------------------

const WRoadSegment &WRoadNav::Segment() const
{
    return WRoadNetwork::GetSegment(static_cast<unsigned int>(fSegmentInd));
}

WRoadNav::TravelProfile WRoadNav::GetTravelProfile(const WRoadSegment &segment, int nodeInd) const
{
    return GetTravelProfile(segment, nodeInd, fNodeInd);
}

// Views a lane profile from left to right in the direction of travel, where forwardTo is the node
// driven towards. Driving against the stored order, or an inverted end, mirrors it, and both
// together cancel out. With 4 zones and fMiddleZone 1, the mirrored middle is 3, so lane 0 reads
// stored lane 3, and lane 3, the one right of the middle, reads stored lane 0.
WRoadNav::TravelProfile WRoadNav::GetTravelProfile(const WRoadSegment &segment, int nodeInd, int forwardTo)
{
    TravelProfile p;
    p.profile = &WRoadNetwork::Get().GetSegmentProfile(segment, nodeInd);
    bool inverted = nodeInd == 0 ? segment.IsStartInverted() : segment.IsEndInverted();
    bool forward = forwardTo == 1;
    p.facing = forward != inverted;
    p.middle = p.facing ? p.profile->fMiddleZone : p.profile->fNumZones - p.profile->fMiddleZone;
    return p;
}

int WRoadNav::TravelProfile::Count() const
{
    return profile->fNumZones;
}

int WRoadNav::TravelProfile::Stored(int i) const
{
    return facing ? i : profile->fNumZones - 1 - i;
}

unsigned int WRoadNav::TravelProfile::Type(int i) const
{
    return profile->mLanes[Stored(i)].GetType();
}

float WRoadNav::TravelProfile::Width(int i) const
{
    return profile->mLanes[Stored(i)].GetWidth();
}

// Stored offsets carry no side, so lanes left of the middle are negated here. The result is metres
// to the right of the node as seen in the direction of travel.
float WRoadNav::TravelProfile::SignedOffset(int i) const
{
    float offset = profile->mLanes[Stored(i)].GetOffset();
    return i >= middle ? offset : -offset;
}

// Turns the horizontal part of the end's handle by a quarter turn, with 127 standing for 1.0. The
// end handle points back into the segment, so its signs are the opposite of the start's, and
// driving towards node 0 flips both. A start handle of (0, 0, 127) gives (1, 0, 0) when driving to
// node 1 and (-1, 0, 0) when driving to node 0.
void WRoadNav::GetRightVector(const WRoadSegment &segment, int end, UMath::Vector3 &out) const
{
    float sign = fNodeInd == 1 ? 1.0f : -1.0f;
    const int8_t *h = end == 0 ? segment.vStartHandle : segment.vEndHandle;
    float x = end == 0 ? h[2] : -h[2];
    float z = end == 0 ? -h[0] : h[0];
    out = {x * sign / 127.0f, 0.0f, z * sign / 127.0f};
}

// Widens from lane i in both directions until a neighbour is not drivable, then returns the outer
// edges. Lane i itself is not tested, so the caller must pass a drivable one. Three drivable lanes
// 4 m wide at offsets -2, 2 and 6 give -4 to 8.
void WRoadNav::GetDrivableRun(const TravelProfile &p, int i, float &lo, float &hi) const
{
    int left = i, right = i;
    while (left > 0 && IsDrivable(p.Type(left - 1)))
        --left;
    while (right + 1 < p.Count() && IsDrivable(p.Type(right + 1)))
        ++right;
    lo = p.SignedOffset(left) - 0.5f * p.Width(left);
    hi = p.SignedOffset(right) + 0.5f * p.Width(right);
}

// Places the line at one end of the segment, offset metres to the right of the node, and with the
// trail on also the band edges there. The start is the node behind, the end the node ahead.
void WRoadNav::SetBoundPos(const WRoadSegment &segment, float offset, bool start)
{
    int end = start ? 1 - fNodeInd : fNodeInd;
    const UMath::Vector3 &node = WRoadNetwork::GetNode(segment.fNodeIndex[end]).fPosition;
    UMath::Vector3 right;
    GetRightVector(segment, end, right);
    if (bCookieTrail)
    {
        // This band stays in force when the profile has no drivable lane.
        float lo = offset - kNoLaneHalfBand, hi = offset + kNoLaneHalfBand;
        if (fNavType == kTypeTraffic)
        {
            lo = offset - 0.5f * fVehicleHalfWidth;
            hi = offset + 0.5f * fVehicleHalfWidth;
        }
        else
        {
            TravelProfile p = GetTravelProfile(segment, end);
            int closest = -1;
            float best = 0.0f;
            for (int i = 0; i < p.Count(); ++i)
            {
                float d = std::fabs(p.SignedOffset(i) - offset);
                if (IsDrivable(p.Type(i)) && (closest < 0 || d < best))
                {
                    closest = i;
                    best = d;
                }
            }
            if (closest >= 0)
            {
                // The vehicle's margin is taken off both edges of the drivable run. With a half
                // width of 1 the margin is 2.5, so a run of -4 to 8 becomes -1.5 to 5.5 and an
                // offset of 7 is pulled in to 5.4.
                float m = fVehicleHalfWidth + kBandMargin;
                GetDrivableRun(p, closest, lo, hi);
                lo += m;
                hi -= m;
                // A run too narrow for the margins would leave a thin or reversed band, so it is
                // replaced by one of two margins about its middle. A run of 4 to 8 with margin 2.5
                // shrinks to 6.5 and 5.5, then becomes 3.5 to 8.5.
                if (hi - lo < 2.0f * m)
                {
                    float mid = 0.5f * (lo + hi);
                    lo = mid - m;
                    hi = mid + m;
                }
                offset = std::min(std::max(offset, lo + kTrailOffsetInset), hi - kTrailOffsetInset);
            }
        }
        (start ? fLeftStartPos : fLeftEndPos) = Add(node, Scale(right, lo));
        (start ? fRightStartPos : fRightEndPos) = Add(node, Scale(right, hi));
    }
    (start ? fStartPos : fEndPos) = Add(node, Scale(right, offset));
}

// Needs the positions of both ends, since the handle is scaled by the distance between them;
// SetStartEndPos must therefore have finished. Straight segments keep old control points, which
// their evaluation does not read.
void WRoadNav::SetControlPos(const WRoadSegment &segment, bool start)
{
    if (!segment.IsCurved())
        return;
    int end = start ? 1 - fNodeInd : fNodeInd;
    UMath::Vector3 handle;
    if (end == 0)
        segment.GetStartHandle(handle);
    else
        segment.GetEndHandle(handle);
    UMath::Vector3 a, b;
    WRoadNetwork::Get().GetSegmentEndPoints(segment, a, b);
    float chord = std::max(0.01f, Distance(a, b));
    auto control = [&](const UMath::Vector3 &s, const UMath::Vector3 &e, UMath::Vector3 &out)
    {
        // A line on the outside of a bend is longer than the centre line and needs longer handles
        // to keep the same shape. With a centre chord of 40 m and a line chord of 50 m the handle
        // is multiplied by 1.25. The 0.01 floors avoid a division by zero.
        float k = std::max(0.01f, Distance(s, e)) / chord;
        out = Add(start ? s : e, Scale(handle, k));
    };
    control(fStartPos, fEndPos, start ? fStartControl : fEndControl);
    if (bCookieTrail)
    {
        control(fLeftStartPos, fLeftEndPos, start ? fLeftStartControl : fLeftEndControl);
        control(fRightStartPos, fRightEndPos, start ? fRightStartControl : fRightEndControl);
    }
}

void WRoadNav::SetStartEndPos(const WRoadSegment &segment, float startOffset, float endOffset)
{
    SetBoundPos(segment, endOffset, false);
    SetBoundPos(segment, startOffset, true);
}

void WRoadNav::SetStartEndControls(const WRoadSegment &segment)
{
    SetControlPos(segment, true);
    SetControlPos(segment, false);
}

void WRoadNav::RebuildSplines(const WRoadSegment &segment)
{
    if (!segment.IsCurved())
        return;
    fRoadSpline.BuildSplineEx(fStartPos, fStartControl, fEndPos, fEndControl);
    if (bCookieTrail)
    {
        fLeftSpline.BuildSplineEx(fLeftStartPos, fLeftStartControl, fLeftEndPos, fLeftEndControl);
        fRightSpline.BuildSplineEx(fRightStartPos, fRightStartControl, fRightEndPos, fRightEndControl);
    }
}

void WRoadNav::EvaluateSplines(const WRoadSegment &segment)
{
    if (!segment.IsCurved())
    {
        fCurvature = 0.0f;
        // Has the length of the segment rather than unit length, so users must normalise it as
        // InitLaneOffset does.
        fForwardVector = Sub(fEndPos, fStartPos);
        fPosition = Lerp(fStartPos, fEndPos, fSegTime);
        if (bCookieTrail)
        {
            fLeftPosition = Lerp(fLeftStartPos, fLeftEndPos, fSegTime);
            fRightPosition = Lerp(fRightStartPos, fRightEndPos, fSegTime);
        }
        return;
    }
    UMath::Vector4 v;
    fRoadSpline.EvaluateSpline(fSegTime, v);
    fPosition = XYZ(v);
    fRoadSpline.EvaluateTangent(fSegTime, v);
    fForwardVector = XYZ(v);
    fCurvature = fRoadSpline.EvaluateCurvatureXZ(fSegTime);
    if (bCookieTrail)
    {
        fLeftSpline.EvaluateSpline(fSegTime, v);
        fLeftPosition = XYZ(v);
        fRightSpline.EvaluateSpline(fSegTime, v);
        fRightPosition = XYZ(v);
    }
}

// Both offsets are metres to the right of travel, at the node behind and the node ahead. fNodeInd
// and fSegTime must be set first, because they decide which end is the start and where the line is
// evaluated.
void WRoadNav::Rebuild(const WRoadSegment &segment, float startOffset, float endOffset)
{
    SetStartEndPos(segment, startOffset, endOffset);
    SetStartEndControls(segment);
    RebuildSplines(segment);
    EvaluateSplines(segment);
}

// Finding the road -------------------------------------------------------------------------------

float WRoadNav::ProjectOnSegment(const WRoadSegment &segment, const UMath::Vector3 &point, UMath::Vector3 &closest,
                                 float &t) const
{
    const WRoadNetwork &net = WRoadNetwork::Get();
    t = net.GetSegmentPointIntersect(segment, point, closest, true);
    if (!segment.IsCurved())
        return Distance(point, closest);
    // The chord's answer refined along the curve, coarse then fine.
    net.GetPointOnSegment(segment, t, closest);
    // The improved point and t come back through the arguments, so this call's distance can be
    // dropped; the next call starts from them with steps a quarter as long.
    FindClosestOnSpline(point, closest, t, 1.0f, segment);
    return FindClosestOnSpline(point, closest, t, 0.25f, segment);
}

bool WRoadNav::OnRoad() const
{
    return fValid && NetworkReady() && fSegmentInd >= 0 &&
           static_cast<unsigned int>(fSegmentInd) < WRoadNetwork::GetNumSegments();
}

// On failure this also drops the present place, so a failed InitAtSegment leaves the navigator
// invalid and not where it was.
bool WRoadNav::PlaceableOn(short segment)
{
    if (NetworkReady() && segment >= 0 && static_cast<unsigned int>(segment) < WRoadNetwork::GetNumSegments())
        return true;
    fValid = false;
    fSegmentInd = 0;
    return false;
}

// Walks along the curve from t in one direction and stops at the first sample farther away than
// the best so far, so it finds the nearest minimum and needs a good starting t. A step of 1 m on a
// 50 m segment changes t by 0.02. The ends t = 0 and t = 1 are not sampled, and with no better
// sample the caller's values stay.
float WRoadNav::FindClosestOnSpline(const UMath::Vector3 &point, UMath::Vector3 &closestPoint, float &t, float step,
                                    const WRoadSegment &segment) const
{
    const WRoadNetwork &net = WRoadNetwork::Get();
    float best = Distance(point, closestPoint);
    float dt = step / std::max(1.0f, segment.GetLength());
    UMath::Vector3 forward;
    net.GetSegmentForwardVector(segment, forward);
    // When the current closest point lies ahead of the query point along the chord, the better
    // ones are behind it, so the walk goes backwards.
    if (Dot(forward, Sub(closestPoint, point)) > 0.0f)
        dt = -dt;
    for (float tt = t + dt; tt > 0.0f && tt < 1.0f; tt += dt)
    {
        UMath::Vector3 p;
        net.GetPointOnSegment(segment, tt, p);
        float d = Distance(point, p);
        if (d > best)
            break;
        best = d;
        closestPoint = p;
        t = tt;
    }
    return best;
}

namespace
{
// The band across a segment end seen along the segment: the outer edges of its outermost lanes.
void SegmentBand(const WRoadSegment &segment, int end, float &left, float &right)
{
    const WRoadProfile &p = WRoadNetwork::Get().GetSegmentProfile(segment, end);
    left = right = 0.0f;
    int n = p.fNumZones;
    if (n == 0)
        return;
    // Judged from node 0 to node 1 whatever way the navigator drives, because a candidate segment
    // has no travel direction yet.
    bool facing = !(end == 0 ? segment.IsStartInverted() : segment.IsEndInverted());
    int middle = facing ? p.fMiddleZone : n - p.fMiddleZone;
    auto edge = [&](int i, float side)
    {
        const WRoadLane &lane = p.mLanes[facing ? i : n - 1 - i];
        float offset = i >= middle ? lane.GetOffset() : -lane.GetOffset();
        return offset + side * 0.5f * lane.GetWidth();
    };
    left = edge(0, -1.0f);
    right = edge(n - 1, 1.0f);
}
} // namespace

int WRoadNav::FindClosestSegmentInd(const UMath::Vector3 &point, const UMath::Vector3 &direction,
                                    float directionWeight, UMath::Vector3 *closestPoint, float *t) const
{
    // Returns -1 when there is no network, no grid or no segment that passes the filters, and then
    // leaves closestPoint and t untouched. On success they describe the centre line, even when the
    // ranking used the band or the direction.
    const WGrid *grid = WGrid::Get();
    if (!NetworkReady() || grid == nullptr)
        return -1;
    const WRoadNetwork &net = WRoadNetwork::Get();
    SegmentCells cells;
    grid->FindNodes(point, kSearchRadius, cells);
    // Kept between queries so that a query allocates nothing once warm (main thread only).
    static std::vector<uint16_t> candidates;
    WRoadNetwork::GatherSegments(*grid, cells.begin(), static_cast<unsigned int>(cells.size()), candidates);
    UMath::Vector3 dir = Normalise(direction);

    int best = -1;
    float bestDist = 0.0f, bestT = 0.0f;
    UMath::Vector3 bestPoint = kZero;
    for (uint16_t index : candidates)
    {
        const WRoadSegment &s = WRoadNetwork::GetSegment(index);
        if ((bDecisionFilter && s.IsDecision()) || (bRaceFilter && !s.IsInRace()) ||
            (bTrafficFilter && !s.IsTrafficAllowed()) || (bCopFilter && !s.ShouldCopsConsider()))
            continue;
        UMath::Vector3 closest;
        float tt = 0.0f;
        float dist = ProjectOnSegment(s, point, closest, tt);
        // With a direction weight, a point anywhere across the road's width counts as on it, so a
        // wide road is not beaten by a narrow one whose centre line is nearer.
        if (directionWeight > 0.0f)
        {
            UMath::Vector3 curve, tangent;
            net.GetPointAndVecOnSegment(s, tt, curve, tangent);
            UMath::Vector3 side = Normalise(UMath::Vector3{tangent.z, 0.0f, -tangent.x});
            UMath::Vector3 rel = Sub(point, curve);
            float l = Dot(side, rel);
            float l0, r0, l1, r1;
            SegmentBand(s, 0, l0, r0);
            SegmentBand(s, 1, l1, r1);
            float left = l0 + (l1 - l0) * tt;
            float right = r0 + (r1 - r0) * tt;
            // The part of the sideways distance outside the band. With a band of -4 to 8, a point
            // at 10 gives 2, one at -5 gives -1 and one at 3 gives 0; the next line swaps the full
            // sideways distance for this and keeps the height difference.
            float excess = l > right ? l - right : (l < left ? l - left : 0.0f);
            dist = RoadMath::Length(Add(rel, Scale(side, excess - l)));
            UMath::Vector3 chord;
            net.GetSegmentForwardVector(s, chord);
            float c = Dot(dir, chord);
            // A two-way road suits either heading, so just the angle to its line counts. For unit
            // vectors and weight 1, a right angle adds 10 m, and driving against a one-way road
            // adds 20 m.
            if (!s.IsOneWay())
                c = std::fabs(c);
            dist += directionWeight * (1.0f - c) * 10.0f;
        }
        if (best < 0 || dist < bestDist)
        {
            best = index;
            bestDist = dist;
            bestT = tt;
            bestPoint = closest;
        }
    }
    if (best >= 0)
    {
        if (closestPoint != nullptr)
            *closestPoint = bestPoint;
        if (t != nullptr)
            *t = bestT;
    }
    return best;
}

// Placement --------------------------------------------------------------------------------------

void WRoadNav::InitAtPoint(const UMath::Vector3 &point, const UMath::Vector3 &direction, bool keepCentre,
                           float directionWeight)
{
    float t = 0.0f;
    int segment = FindClosestSegmentInd(point, direction, directionWeight, &fPosition, &t);
    // Only the validity and the segment index change here; the rest of the state still describes
    // the previous place.
    if (segment < 0)
    {
        fValid = false;
        fSegmentInd = 0;
        return;
    }
    InitAtSegment(static_cast<short>(segment), t, point, direction, keepCentre);
}

void WRoadNav::InitAtSegment(short segment, float t, const UMath::Vector3 &point, const UMath::Vector3 &direction,
                             bool keepCentre)
{
    if (!PlaceableOn(segment))
        return;
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segment));
    fValid = true;
    fDeadEnd = 0;
    fSegmentInd = segment;
    UMath::Vector3 chord;
    WRoadNetwork::Get().GetSegmentForwardVector(s, chord);
    // Under the race filter the route decides the direction, and the caller's direction is
    // ignored.
    bool backward = bRaceFilter ? !s.RaceRouteForward() : Dot(direction, chord) < 0.0f;
    fNodeInd = backward ? 0 : 1;
    // The given t runs from node 0 to node 1, while fSegTime runs along the travel direction: t =
    // 0.3 driven backward becomes 0.7.
    fSegTime = backward ? std::fabs(1.0f - t) : t;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = 0.0f;
    // The centre line has to be built before InitLaneOffset, which measures the point against
    // fPosition and fForwardVector.
    Rebuild(s, 0.0f, 0.0f);
    if (!keepCentre)
        InitLaneOffset(point);
    ResetCookieTrail();
}

void WRoadNav::InitAtSegment(short segment, const UMath::Vector3 &point, const UMath::Vector3 &direction,
                             bool keepCentre)
{
    if (!PlaceableOn(segment))
        return;
    UMath::Vector3 closest;
    float t = 0.0f;
    ProjectOnSegment(WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)), point, closest, t);
    InitAtSegment(segment, t, point, direction, keepCentre);
}

// Places the navigator in a lane given by its stored index, with t counted from node 0. Lanes from
// the middle zone of the start profile onwards drive towards node 1, as do all lanes of a one-way
// segment.
void WRoadNav::InitAtSegment(short segment, char lane, float t)
{
    if (!PlaceableOn(segment))
        return;
    const WRoadNetwork &net = WRoadNetwork::Get();
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segment));
    fValid = true;
    fDeadEnd = 0;
    fSegmentInd = segment;
    bool forward = lane >= net.GetSegmentProfile(s, 0).fMiddleZone || s.IsOneWay();
    fNodeInd = forward ? 1 : 0;
    fSegTime = forward ? t : std::fabs(1.0f - t);
    fLaneInd = fToLaneInd = lane;
    auto storedOffset = [&](int end)
    {
        const WRoadProfile &p = net.GetSegmentProfile(s, end);
        return lane >= 0 && lane < static_cast<int>(WRoadProfile::kMaxLanes) ? p.mLanes[static_cast<int>(lane)].GetOffset()
                                                                         : 0.0f;
    };
    float behind = storedOffset(1 - fNodeInd), ahead = storedOffset(fNodeInd);
    // The lane may shift between the two ends, so the current offset is interpolated: 2 m behind
    // and 4 m ahead give 2.5 m at fSegTime 0.25. Rebuild gets the two end values, so the line
    // follows the lane.
    fLaneOffset = fFromLaneOffset = fToLaneOffset = behind + (ahead - behind) * fSegTime;
    Rebuild(s, behind, ahead);
    ResetCookieTrail();
}

void WRoadNav::InitAtPath(const UMath::Vector3 &point, bool keepCentre)
{
    UMath::Vector3 closest, direction;
    short segment = 0;
    float t = 0.0f;
    if (!FindClosestOnPath(point, closest, direction, segment, t))
    {
        fValid = false;
        fSegmentInd = 0;
        return;
    }
    // The path's closest point is passed on in place of the caller's, so any lane offset is
    // measured from the path and not from the vehicle.
    InitAtSegment(segment, t, closest, direction, keepCentre);
}

// Copies the place and lane but not the filters, path or lane type. The line is rebuilt rather
// than copied because this navigator's width and trail setting may give a different band.
void WRoadNav::InitFromOtherNav(const WRoadNav &other, bool reverse)
{
    if (&other == this)
        return;
    fSegmentInd = other.fSegmentInd;
    fNodeInd = other.fNodeInd;
    fSegTime = other.fSegTime;
    fLaneInd = fToLaneInd = other.fLaneInd;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = other.fLaneOffset;
    fValid = other.fValid;
    if (reverse)
    {
        fNodeInd = static_cast<signed char>(1 - fNodeInd);
        fSegTime = 1.0f - fSegTime;
    }
    if (OnRoad())
        Rebuild(Segment(), fLaneOffset, fLaneOffset);
    ResetCookieTrail();
}

void WRoadNav::InitLaneOffset(const UMath::Vector3 &point)
{
    if (!OnRoad())
        return;
    const WRoadSegment &s = Segment();
    UMath::Vector3 d = Normalise(fForwardVector);
    UMath::Vector3 rel = Sub(point, fPosition);
    // The sideways distance from the centre line, positive to the right of travel. Heading along
    // +z, a point 2 m along x and 5 m ahead gives 2.
    float offset = rel.x * d.z - d.x * rel.z;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = offset;
    float startOffset = offset, endOffset = offset;
    SetStartEndPos(s, offset, offset);
    if (fNavType == kTypeTraffic)
    {
        TravelProfile behind = GetTravelProfile(s, 1 - fNodeInd);
        TravelProfile ahead = GetTravelProfile(s, fNodeInd);
        // Taking the smaller count means lane n from the curb exists at both ends of the segment.
        int count = std::min(behind.profile->GetNumTrafficLanes(behind.facing),
                             ahead.profile->GetNumTrafficLanes(ahead.facing));
        float best = 0.0f;
        for (int n = 0; n < count; ++n)
        {
            int lb = behind.profile->GetNthTrafficLaneFromCurb(n, behind.facing);
            int la = ahead.profile->GetNthTrafficLaneFromCurb(n, ahead.facing);
            float ob = behind.profile->mLanes[lb].GetOffset(), oa = ahead.profile->mLanes[la].GetOffset();
            float o = ob + (oa - ob) * fSegTime;
            // Traffic is moved to the lane whose offset at the current fraction is nearest: with
            // lanes at 2 and 6 and a measured offset of 5, the lane at 6 wins. With no traffic
            // lanes the measured offset stands.
            if (n == 0 || std::fabs(o - offset) < best)
            {
                best = std::fabs(o - offset);
                fLaneOffset = fFromLaneOffset = fToLaneOffset = o;
                fLaneInd = fToLaneInd = static_cast<signed char>(la);
                startOffset = ob;
                endOffset = oa;
            }
        }
        SetStartEndPos(s, startOffset, endOffset);
    }
    SetStartEndControls(s);
    RebuildSplines(s);
    EvaluateSplines(s);
}

void WRoadNav::Reverse()
{
    // On a valid race route, racers and the player may turn round just when they face against it,
    // so a reversal can restore the route direction but not abandon it.
    if (bRaceFilter && WRoadNetwork::IsRaceFilterValid() && (fPathType == kPathRacer || fPathType == kPathPlayer) &&
        !IsWrongWay())
        return;
    if (!OnRoad())
        return;
    // The lane offset keeps its sign because it is relative to travel: 3 m to the right before the
    // turn is 3 m to the right after it, on the other side of the centre line.
    fNodeInd = static_cast<signed char>(1 - fNodeInd);
    fSegTime = 1.0f - fSegTime;
    Rebuild(Segment(), fLaneOffset, fLaneOffset);
    ResetCookieTrail();
}

// Queries ----------------------------------------------------------------------------------------

bool WRoadNav::IsWrongWay() const
{
    if (!bRaceFilter || !WRoadNetwork::IsRaceFilterValid() || !OnRoad())
        return false;
    const WRoadSegment &s = Segment();
    // A segment outside the race has no route direction, so driving on it is not the wrong way.
    return s.IsInRace() && (fNodeInd == 1) != s.RaceRouteForward();
}

bool WRoadNav::IsOnLegalRoad() const
{
    if (!OnRoad())
        return false;
    const WRoadSegment *s = &Segment();
    // A decision segment is judged by the directional segment attached at the node ahead; if there
    // is none, the road counts as not legal.
    if (s->IsDecision())
        s = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(s->fNodeIndex[fNodeInd]), s->fIndex);
    return s != nullptr && s->IsTrafficAllowed();
}

unsigned int WRoadNav::GetShortcutNumber() const
{
    if (!OnRoad())
        return kNoShortcut;
    const WRoadSegment *s = &Segment();
    if (s->IsDecision())
    {
        const WRoadSegment *decision = s;
        s = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(decision->fNodeIndex[fNodeInd]), decision->fIndex);
        // The node ahead is asked first, so a shortcut being entered is reported before one being
        // left.
        if (s == nullptr || !s->IsShortcut())
            s = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(decision->fNodeIndex[1 - fNodeInd]),
                                              decision->fIndex);
    }
    if (s == nullptr)
        return kNoShortcut;
    return WRoadNetwork::Get().GetSegmentShortcutNumber(*s);
}

// Decides whether a route may use a shortcut. The player may use just the one being driven on,
// racers roll against their skill, and other path types may use any. The caller owns both masks
// and must pass the same ones throughout a search, so a shortcut met twice gets the same answer.
bool WRoadNav::MakeShortcutDecision(unsigned int number, unsigned int &cachedMask, unsigned int &allowedMask) const
{
    if (number == kNoShortcut)
        return true;
    if (fPathType == kPathPlayer)
        return number == GetShortcutNumber();
    if (fPathType != kPathRacer)
        return true;
    // The masks have a bit for the first 32 shortcuts only; a later one is decided afresh.
    unsigned int bit = number < 32 ? 1u << number : 0u;
    if ((cachedMask & bit) != 0)
        return (allowedMask & bit) != 0;
    bool yes = false;
    GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *params = status != nullptr ? status->GetRaceParameters() : nullptr;
    if (params != nullptr)
    {
        const GRaceParameters::Marker *marker = params->GetShortcut(number);
        float lo = marker != nullptr ? marker->mLowSkillShortcutChance : 0.0f;
        float hi = marker != nullptr ? marker->mHighSkillShortcutChance : 0.0f;
        // Chances above 1 are taken as percentages, so 40 becomes 0.4.
        lo = lo > 1.0f ? lo * 0.01f : lo;
        hi = hi > 1.0f ? hi * 0.01f : hi;
        float skill = pAIVehicle != nullptr ? pAIVehicle->GetShortcutSkill() : 0.0f;
        // The chance rises with skill from the low value to the high one: 0.2 and 0.6 at skill 0.5
        // give 0.4. Without a marker both are 0 and the answer is no.
        yes = bRandom(1.0f) < lo + (hi - lo) * skill;
    }
    if (yes)
        allowedMask |= bit;
    cachedMask |= bit;
    // From shortcut 32 onwards the bit is 0 and the masks stay unchanged, so the roll itself is
    // returned.
    return bit != 0 ? (allowedMask & bit) != 0 : yes;
}

bool WRoadNav::IsSegmentInPath(unsigned int segment) const
{
    if (fNavType != kTypePath)
        return false;
    for (int i = 0; i < nPathSegments; ++i)
        if (pPathSegments[i] == segment)
            return true;
    return false;
}

unsigned short *WRoadNav::MaybeAllocatePathSegments()
{
    if (pPathSegments == nullptr)
        pPathSegments = new unsigned short[kMaxPathSegments];
    return pPathSegments;
}

// Copies the route, cutting it at kMaxPathSegments; a count of zero or less empties it without
// reading segments. The navigation type is left as it is, so path queries keep answering no until
// it is kTypePath.
void WRoadNav::SetPath(const unsigned short *segments, int count)
{
    MaybeAllocatePathSegments();
    nPathSegments = std::max(0, std::min(count, static_cast<int>(kMaxPathSegments)));
    if (nPathSegments > 0)
        memcpy(pPathSegments, segments, sizeof(unsigned short) * static_cast<size_t>(nPathSegments));
}

// True when the current segment is in the route and the next one starts at the node being driven
// towards. Driving the right segment the wrong way therefore gives false, and so does the route's
// last segment, which has no successor. If a segment occurs twice, its first place counts.
bool WRoadNav::OnPath() const
{
    if (fNavType != kTypePath || !OnRoad() || nPathSegments == 0)
        return false;
    int i = 0;
    while (i < nPathSegments && pPathSegments[i] != static_cast<unsigned short>(fSegmentInd))
        ++i;
    if (i + 1 >= nPathSegments || pPathSegments[i + 1] >= WRoadNetwork::GetNumSegments())
        return false;
    unsigned int ahead = Segment().fNodeIndex[fNodeInd];
    const WRoadSegment &next = WRoadNetwork::GetSegment(pPathSegments[i + 1]);
    return next.fNodeIndex[0] == ahead || next.fNodeIndex[1] == ahead;
}

unsigned int WRoadNav::GetRoadSpeechId() const
{
    if (!NetworkReady() || fSegmentInd < 0 || static_cast<unsigned int>(fSegmentInd) >= WRoadNetwork::GetNumSegments())
        return 0;
    const WRoad *road = WRoadNetwork::GetSegmentRoad(Segment());
    return road != nullptr ? road->nSpeechId : 0;
}

// Searches in route order and skips indices outside the network, so the number returned belongs to
// the first shortcut the route reaches.
unsigned int WRoadNav::FirstShortcutInPath() const
{
    if (fNavType != kTypePath || !NetworkReady())
        return kNoShortcut;
    for (int i = 0; i < nPathSegments; ++i)
    {
        if (pPathSegments[i] >= WRoadNetwork::GetNumSegments())
            continue;
        const WRoadSegment &s = WRoadNetwork::GetSegment(pPathSegments[i]);
        const WRoad *road = WRoadNetwork::GetSegmentRoad(s);
        if (s.IsShortcut() && road != nullptr)
            return road->nShortcut;
    }
    return kNoShortcut;
}
