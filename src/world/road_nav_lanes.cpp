/*
 * Decides at which lateral offset a navigator drives and moves it from lane to lane. Offsets are
 * measured across a travel profile, whose lanes run from left to right for travel towards a given
 * end of the segment. Most requests pick a lane there and end in ChangeLanes, which either moves
 * the curve at once or records a gradual change that UpdateLaneChange works off as the navigator
 * advances. fLaneOffset, fFromLaneOffset and fToLaneOffset hold the state of that change and are
 * set equal when none is wanted. Drag racing can also hop to a neighbouring decision segment,
 * which replaces the current segment and its curves.
 */
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"
#include "world/road_nav.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kNoLaneYet = 1000.0f; // metres: farther than any lane
constexpr float kBandMargin = 1.5f;
constexpr float kSameHeading = 0.7f;  // least cosine between parallel decision segments
constexpr float kDecisionRefineStep = 0.1f;

bool KeepsOffsetInLane(WRoadNav::ELaneType type)
{
    return type == WRoadNav::kLaneCop || type == WRoadNav::kLaneCopReckless || type == WRoadNav::kLaneRacing;
}

bool MayUseOtherSide(WRoadNav::ELaneType type)
{
    return KeepsOffsetInLane(type) || type == WRoadNav::kLaneStartingGrid || type == WRoadNav::kLaneDrag;
}
} // namespace

float WRoadNav::SnapToSelectableLane(float offset, short segment, int nodeInd) const
{
    if (!WRoadNetwork::Exists() || !WRoadNetwork::IsValid() || segment < 0 ||
        static_cast<unsigned int>(segment) >= WRoadNetwork::GetNumSegments())
        return 0.0f;
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segment));
    // Read for travel towards nodeInd: the segment may be the next one, entered either way.
    TravelProfile p = GetTravelProfile(s, nodeInd, nodeInd);
    float best = kNoLaneYet;
    int lane = -1;
    // Ties go to the lane farther from the middle.
    for (int i = p.middle; i < p.Count(); ++i)
    {
        float d = std::fabs(p.SignedOffset(i) - offset);
        if (IsSelectable(p.Type(i)) && d <= best)
        {
            best = d;
            lane = i;
        }
    }
    // best carries over, so a lane on the other side has to be at least as near as the one found.
    // It is also searched for the remaining lane types when their own side offers nothing.
    if (MayUseOtherSide(fLaneType) || lane < 0)
    {
        for (int i = p.middle - 1; i >= 0; --i)
        {
            float d = std::fabs(p.SignedOffset(i) - offset);
            if (IsSelectable(p.Type(i)) && d <= best)
            {
                best = d;
                lane = i;
            }
        }
    }
    if (lane < 0)
        return 0.0f;
    if (!KeepsOffsetInLane(fLaneType))
        return p.SignedOffset(lane);
    float centre = p.SignedOffset(lane), half = 0.5f * p.Width(lane);
    // Types that keep their offset are held inside the lane, then clear of the edges of the
    // drivable run. Lane centre 4, width 4 and offset 7 give 6; with hi = 6 and a half width of 1,
    // m is 2.5 and the result 3.5. In a run narrower than 2 * m the hi limit wins, being applied
    // last.
    float result = std::min(std::max(offset, centre - half), centre + half);
    float lo, hi;
    GetDrivableRun(p, lane, lo, hi);
    float m = fVehicleHalfWidth + kBandMargin;
    result = std::max(result, lo + m);
    return std::min(result, hi - m);
}

float WRoadNav::SnapToSelectableLane(float offset) const
{
    return SnapToSelectableLane(offset, fSegmentInd, fNodeInd);
}

void WRoadNav::SnapToSelectableLane()
{
    ChangeLanes(SnapToSelectableLane(fLaneOffset), 0.0f);
}

// A positive distance only records the change, taking the target of any earlier one as its start.
// Otherwise the offset applies at once, and the curves are rebuilt if the navigator is on a road.
void WRoadNav::ChangeLanes(float offset, float distance)
{
    if (distance > 0.0f)
    {
        fFromLaneOffset = fToLaneOffset;
        fLaneOffset = fToLaneOffset;
        fToLaneOffset = offset;
        fLaneChangeDist = distance;
        fLaneChangeInc = 0.0f;
        return;
    }
    if (offset == fLaneOffset)
        return;
    fLaneChangeDist = 0.0f;
    fLaneChangeInc = 0.0f;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = offset;
    if (!OnRoad())
        return;
    const WRoadSegment &s = Segment();
    // Inside a junction the curve keeps its start and only swings its far end.
    if (s.IsDecision() && fLaneType != kLaneStartingGrid)
    {
        SetBoundPos(s, offset, false);
        SetControlPos(s, false);
    }
    else
    {
        SetStartEndPos(s, offset, offset);
        SetStartEndControls(s);
    }
    RebuildSplines(s);
    EvaluateSplines(s);
}

// True means that fLaneOffset was updated and the caller has to rebuild the curves. From 0 to 4
// over 40 m, the first 10 m give f = 0.25 and offset 1.
bool WRoadNav::UpdateLaneChange(float distance)
{
    if (fLaneChangeDist <= 0.0f)
        return false;
    fLaneChangeInc += distance;
    float f = fLaneChangeInc / fLaneChangeDist;
    if (f >= 1.0f)
    {
        fLaneOffset = fToLaneOffset;
        fLaneChangeDist = 0.0f;
        fLaneChangeInc = 0.0f;
    }
    else
        fLaneOffset = fFromLaneOffset + (fToLaneOffset - fFromLaneOffset) * f;
    return true;
}

bool WRoadNav::IncLane(int direction)
{
    if (!OnRoad())
        return false;
    TravelProfile p = GetTravelProfile(Segment(), fNodeInd);
    int lane = 0;
    // Counts the lanes whose right edge lies left of the offset. Leaving out the last lane keeps
    // the index in range.
    for (int i = 0; i + 1 < p.Count(); ++i)
        if (p.SignedOffset(i) + 0.5f * p.Width(i) < fLaneOffset)
            ++lane;
    int step = direction >= 1 ? 1 : -1;
    do
    {
        lane += step;
        if (lane < 0 || lane >= p.Count())
            return false;
    } while (!IsSelectable(p.Type(lane)));
    float target = p.SignedOffset(lane);
    // The offset already lies within the target lane, so there is nothing to change.
    if (std::fabs(target - fLaneOffset) < 0.5f * p.Width(lane))
        return false;
    ChangeLanes(target, 0.0f);
    return true;
}

void WRoadNav::ChangeDragLanes(int direction)
{
    if (!OnRoad())
        return;
    float reference = fLaneOffset;
    // Direction 0 settles on the lane nearest to the vehicle's body, located by a temporary
    // navigator, rather than to the navigator's own offset.
    if (direction == 0 && pAIVehicle != nullptr)
    {
        ISimable *simable = pAIVehicle->GetSimable();
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (body != nullptr)
        {
            WRoadNav nav;
            nav.SetRaceFilter(WRoadNetwork::IsRaceFilterValid());
            nav.InitAtPoint(body->GetPosition(), fForwardVector, false, 1.0f);
            if (nav.IsValid())
                reference = nav.fLaneOffset;
        }
    }
    TravelProfile p = GetTravelProfile(Segment(), fNodeInd);
    int lane = -1;
    for (int i = p.middle; i < p.Count() && lane < 0; ++i)
        if (IsSelectable(p.Type(i)))
            lane = i;
    if (lane < 0)
        return;
    float best = std::fabs(p.SignedOffset(lane) - reference);
    for (int i = 0; i < p.Count(); ++i)
    {
        float d = std::fabs(p.SignedOffset(i) - reference);
        if (IsSelectable(p.Type(i)) && d <= best)
        {
            best = d;
            lane = i;
        }
    }
    if (direction != 0)
    {
        int step = direction > 0 ? 1 : -1;
        int i = lane + step;
        // Drivable lanes that cannot be selected are stepped over, but anything not drivable ends
        // the search. Then a neighbouring decision is tried; if that succeeds, p describes the old
        // segment and must not be used, hence the return.
        while (i >= 0 && i < p.Count() && IsDrivable(p.Type(i)) && !IsSelectable(p.Type(i)))
            i += step;
        if (i >= 0 && i < p.Count() && IsSelectable(p.Type(i)))
            lane = i;
        else if (ChangeDragDecision(step))
            return;
    }
    ChangeLanes(p.SignedOffset(lane), 0.0f);
}

namespace
{
struct Dir2
{
    float x, z;
};

// Unit 2-D direction of a handle, or false when it is (nearly) zero.
bool HandleDirection(const int8_t h[3], float sign, Dir2 &out)
{
    float x = h[0] * sign, z = h[2] * sign;
    float l = std::sqrt(x * x + z * z);
    if (l < 1e-6f)
        return false;
    out = {x / l, z / l};
    return true;
}
} // namespace

bool WRoadNav::ChangeDragDecision(int direction)
{
    if (!OnRoad())
        return false;
    const WRoadSegment &current = Segment();
    if (!current.IsDecision())
        return false;
    Dir2 ours;
    // Travelling backward the end handle, which points back into the segment, gives the heading.
    if (!HandleDirection(fNodeInd == 1 ? current.vStartHandle : current.vEndHandle, 1.0f, ours))
        return false;
    unsigned int behind = current.fNodeIndex[1 - fNodeInd];
    const WRoadNode &node = WRoadNetwork::GetNode(behind);
    int chosen = -1;
    float bestDot = kSameHeading;
    for (unsigned int i = 0; i < node.fNumSegments; ++i)
    {
        unsigned int index = node.fSegmentIndex[i];
        if (index == static_cast<unsigned int>(fSegmentInd))
            continue;
        const WRoadSegment &other = WRoadNetwork::GetSegment(index);
        if (!other.IsDecision() || !other.IsInRace())
            continue;
        bool leavesFromStart = other.fNodeIndex[0] == behind;
        Dir2 theirs;
        if (!HandleDirection(leavesFromStart ? other.vStartHandle : other.vEndHandle, 1.0f, theirs))
            continue;
        // Seen along our heading, a negative cross product lies to the right: ours (0, 1) and
        // theirs (0.6, 0.8) give -0.6 with a dot of 0.8, so direction 1 accepts it. An exactly
        // parallel segment suits either side.
        float dot = ours.x * theirs.x + ours.z * theirs.z;
        float cross = ours.x * theirs.z - ours.z * theirs.x;
        bool sideOk = direction > 0 ? cross <= 0.0f : cross >= 0.0f;
        if (sideOk && dot > bestDot)
        {
            bestDot = dot;
            chosen = static_cast<int>(index);
        }
    }
    if (chosen < 0)
        return false;
    const WRoadSegment &next = WRoadNetwork::GetSegment(static_cast<unsigned int>(chosen));
    fSegmentInd = static_cast<short>(chosen);
    fNodeInd = next.fNodeIndex[0] == behind ? 1 : 0;
    TravelProfile p = GetTravelProfile(next, fNodeInd);
    int lane = -1;
    // Moving right enters the new segment at its left-most drivable lane, moving left at its
    // right-most.
    if (direction > 0)
    {
        for (int i = 0; i < p.Count() && lane < 0; ++i)
            if (IsDrivable(p.Type(i)))
                lane = i;
    }
    else
    {
        for (int i = p.Count() - 1; i >= 0 && lane < 0; --i)
            if (IsDrivable(p.Type(i)))
                lane = i;
    }
    float offset = lane >= 0 ? p.SignedOffset(lane) : 0.0f;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = offset;
    fLaneChangeDist = fLaneChangeInc = 0.0f;
    // The curve keeps its start where the car is and swings its far end onto the new segment.
    SetControlPos(next, false);
    SetBoundPos(next, offset, false);
    RebuildSplines(next);
    const WRoadNetwork &net = WRoadNetwork::Get();
    UMath::Vector3 closest;
    float t = net.GetSegmentPointIntersect(next, fPosition, closest, true);
    if (next.IsCurved())
    {
        net.GetPointOnSegment(next, t, closest);
        FindClosestOnSpline(fPosition, closest, t, kDecisionRefineStep, next);
    }
    // t runs from the segment's start, fSegTime along the travel: 0.3 becomes 0.7 when heading for
    // end 0.
    fSegTime = fNodeInd == 1 ? t : 1.0f - t;
    EvaluateSplines(next);
    return true;
}

// More than a test: on success the navigator is moved to a random traffic lane on its own side.
bool WRoadNav::CanTrafficSpawn()
{
    if (!OnRoad())
        return false;
    const WRoadSegment &s = Segment();
    if (s.IsDecision() || !s.IsTrafficAllowed() || (s.IsOneWay() && fNodeInd == 0))
        return false;
    TravelProfile p = GetTravelProfile(s, fNodeInd);
    int lanes[WRoadProfile::kMaxLanes];
    int count = 0;
    for (int i = p.middle; i < p.Count(); ++i)
        if (p.profile->mLanes[p.Stored(i)].IsTrafficLane())
            lanes[count++] = i;
    if (count == 0)
        return false;
    int lane = lanes[bRandom(count)];
    ChangeLanes(p.SignedOffset(lane), 0.0f);
    // ChangeLanes returns early when the offset already matches, leaving the from and to offsets
    // as they were, so all three are set here.
    fLaneOffset = fFromLaneOffset = fToLaneOffset = p.SignedOffset(lane);
    // fLaneInd holds the profile's own index, not the travel index, because GetNextTraffic
    // compares it with p.Stored(i).
    fLaneInd = fToLaneInd = static_cast<signed char>(p.Stored(lane));
    return true;
}
