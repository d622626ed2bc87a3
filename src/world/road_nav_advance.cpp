// WRoadNav: advancing along the road, choosing the next segment, and the cookie trail.
#include "base/bmath.h"
#include "world/road_nav.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

using RoadMath::Dot;
using RoadMath::Length;
using RoadMath::Normalise;
using RoadMath::Scale;
using RoadMath::Sub;

// Random turns of the direction-chain scoring (off: the straightest chain wins, deterministically).
bool bAiRandomTurns = false;

namespace
{
constexpr float kDefaultSpacing = 3.0f;   // metres between cookies when not moving
constexpr float kSpacingSpeed = 26.0f;    // m/s per metre of spacing
constexpr float kMinSpacing = 1.0f;
constexpr float kStepPerSpacing = 1.1f;   // a step is a little longer than the spacing
constexpr float kMinLaneLength = 0.01f;   // metres
constexpr float kBackwardJump = -0.99f;   // a move this far against the newest cookie clears the trail
constexpr float kChainBudget = 100.0f;    // metres of road a chain looks ahead
constexpr int kMaxChainLinks = 20;
// With unit vectors and a target of 1 the deviation is at most 2, so a chain is refused at this
// start value only if a link points exactly backward.
constexpr float kNoDeviationYet = 2.0f;
constexpr float kStillDirection = 0.01f;  // squared length of a direction taken as none
constexpr float kTrafficCutMargin = 0.1f; // metres a cut leaves of the band
constexpr float kCutMargin = 1.0f;
constexpr float kTrailHeight = 5.0f;      // metres above or below a cookie still in the trail
constexpr float kMaxCurvature = 0.01f;
constexpr float kPi = 3.14159265358979f;

bVector2 XZ(const UMath::Vector3 &v)
{
    return bVector2(v.x, v.z);
}

// The direction of travel leaving the segment's end (0 or 1): the handle turned out of the segment.
UMath::Vector3 OutOfSegment(const WRoadSegment &s, int end)
{
    const int8_t *h = end == 0 ? s.vStartHandle : s.vEndHandle;
    return Normalise(UMath::Vector3{-static_cast<float>(h[0]), -static_cast<float>(h[1]), -static_cast<float>(h[2])});
}

int OtherEnd(const WRoadSegment &s, unsigned int node)
{
    return s.fNodeIndex[0] == node ? 1 : 0;
}

// Whether the profile at end of the segment is read on its forward side for travel towards end.
bool SideTowards(const WRoadSegment &s, int end)
{
    bool inverted = end == 0 ? s.IsStartInverted() : s.IsEndInverted();
    // Travel towards end 1 reads the forward side, travel towards end 0 the other one, and an
    // inverted profile swaps them: end 1 inverted gives true != true, so false.
    return (end == 1) != inverted;
}

// Traffic lanes at end of the segment driving towards that end.
int TrafficLanesTowards(const WRoadSegment &s, int end)
{
    return WRoadNetwork::Get().GetSegmentProfile(s, end).GetNumTrafficLanes(SideTowards(s, end));
}
} // namespace

// Advancing ---------------------------------------------------------------------------------------

void WRoadNav::IncNavPosition(float distance, const UMath::Vector3 &direction, float speed)
{
    if (!OnRoad())
        return;
    // Spacing grows with speed between 1 and 3 m: 52 m/s gives 52 / 26 = 2 m, 13 m/s gives 0.5 and
    // is raised to 1, 104 m/s gives 4 and is cut to 3.
    float spacing = kDefaultSpacing;
    if (speed > 0.0f)
        spacing = std::min(std::max(speed / kSpacingSpeed, kMinSpacing), kDefaultSpacing);
    if (!bCookieTrail || pCookieTrail == nullptr)
    {
        PrivateIncNavPosition(distance, direction);
        return;
    }
    // A step must exceed the spacing, because UpdateCookieTrail adds nothing closer than that to
    // the newest cookie. At spacing 2 a step is 2.2 m, and a distance of 5 m is walked as 2.2, 2.2
    // and 0.6.
    float step = kStepPerSpacing * spacing;
    while (distance > 0.0f)
    {
        float d = std::min(distance, step);
        PrivateIncNavPosition(d, direction);
        distance -= d;
        UpdateCookieTrail(spacing);
    }
}

// Advances fSegTime, the share of the lane curve already travelled. Each pass either ends inside
// the segment or spends what is left of it, picks a successor with NextSegment and enters it with
// TakeSegment.
void WRoadNav::PrivateIncNavPosition(float distance, const UMath::Vector3 &direction)
{
    // A distance that is not a number would never be used up.
    if (!OnRoad() || std::isnan(distance))
        return;
    for (;;)
    {
        const WRoadSegment &s = Segment();
        float length = std::max(kMinLaneLength, RoadMath::Distance(fStartPos, fEndPos));
        float t = fSegTime + distance / length;
        if (t <= 1.0f)
        {
            fSegTime = std::min(std::max(t, 0.0f), 1.0f);
            // A running lane change has moved fLaneOffset, so ends and controls are placed again
            // before the splines are rebuilt. Otherwise the curves still hold and only the time is
            // new.
            if (UpdateLaneChange(distance))
            {
                SetStartEndPos(s, fLaneOffset, fLaneOffset);
                SetStartEndControls(s);
                RebuildSplines(s);
            }
            EvaluateSplines(s);
            return;
        }
        float oldTime = fSegTime;
        // The stretch up to the node counts towards a lane change too, and must do so before
        // NextSegment starts from fLaneOffset.
        UpdateLaneChange((1.0f - oldTime) * length);
        float offset = fLaneOffset;
        int nodeInd = fNodeInd;
        bool continuous = false;
        short next = NextSegment(direction, offset, nodeInd, continuous);
        bool same = next == fSegmentInd && nodeInd == fNodeInd;
        // Same segment and same end means that no way on was chosen. Turning round keeps the
        // segment but flips nodeInd, so it is not taken for a dead end.
        if (same)
        {
            fDeadEnd = 1;
            if (fNavType == kTypeTraffic)
                return;
        }
        TakeSegment(next, nodeInd, offset, continuous);
        // A dead end entered as a continuation shrinks the lane curve to the node ahead; the rest
        // of the distance would only be spent there in 1-cm steps.
        if (same && continuous)
            return;
        // The rest is measured with the length of the segment just left. With length 20, time 0.75
        // and distance 8, the node takes 5 m and (0.4 - 0.25) * 20 = 3 m go on.
        distance = (distance / length - (1.0f - oldTime)) * length;
    }
}

// nodeInd returns the end of the new segment to travel towards, and continuous tells TakeSegment
// whether the new curve joins the old end or is laid afresh.
short WRoadNav::NextSegment(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous)
{
    switch (fNavType)
    {
        case kTypeTraffic:
            return GetNextTraffic(direction, offset, nodeInd, continuous);
        case kTypeDirection:
        case kTypePath:
        {
            UMath::Vector3 d = direction;
            if (fNavType == kTypeDirection && Dot(d, d) == 0.0f)
                d = OutOfSegment(Segment(), fNodeInd);
            return GetNextOffset(d, offset, nodeInd, continuous);
        }
        default:
            // Without a way to choose, the navigator runs its segment again from the start.
            nodeInd = fNodeInd;
            offset = fLaneOffset;
            continuous = false;
            return fSegmentInd;
    }
}

void WRoadNav::TakeSegment(short segment, int nodeInd, float offset, bool continuous)
{
    fSegmentInd = segment;
    fNodeInd = static_cast<signed char>(nodeInd);
    const WRoadSegment &s = Segment();
    // A continuation starts where the last curve ended, for the lane and both edges, so the
    // position does not jump at the node; the copies must precede SetBoundPos, which places the
    // new far end. Otherwise both ends come from fLaneOffset and the offset argument goes unused.
    if (continuous)
    {
        fStartPos = fEndPos;
        fLeftStartPos = fLeftEndPos;
        fRightStartPos = fRightEndPos;
        // With from, to and current offset equal, a lane change still running has nothing left to
        // interpolate on the new segment.
        fLaneOffset = fFromLaneOffset = fToLaneOffset = offset;
        SetBoundPos(s, offset, false);
    }
    else
        SetStartEndPos(s, fLaneOffset, fLaneOffset);
    SetStartEndControls(s);
    RebuildSplines(s);
    fPosition = fStartPos;
    fSegTime = 0.0f;
    EvaluateSplines(s);
}

int WRoadNav::FindPathIndex(unsigned int segment) const
{
    if (pPathSegments == nullptr)
        return -1;
    for (int i = 0; i < nPathSegments; ++i)
        if (pPathSegments[i] == segment)
            return i;
    return -1;
}

// fromStart is true when the link is travelled from its start node. cached and allowed are
// references, so all links and candidates of one choice share the same shortcut decisions.
bool WRoadNav::ChainRejects(const WRoadSegment &link, bool fromStart, unsigned int &cached,
                            unsigned int &allowed) const
{
    if (link.CrossesBarrier() && fPathType != kPathCop && fPathType != kPathChopper)
        return true;
    if (link.CrossesDriveThroughBarrier() && (fPathType == kPathRacer || fPathType == kPathGPS ||
                                              fPathType == kPathPlayer || fPathType == kPathRaceRoute))
        return true;
    // A race segment may be followed only in the direction of the race route; segments outside the
    // race pass this test.
    if (bRaceFilter && link.IsInRace() && fromStart != link.RaceRouteForward())
        return true;
    if (bTrafficFilter && !link.IsTrafficAllowed())
        return true;
    if (bCopFilter && !link.ShouldCopsConsider())
        return true;
    return !MakeShortcutDecision(WRoadNetwork::Get().GetSegmentShortcutNumber(link), cached, allowed);
}

// The chain's deviation from the direction, or best or more when it is dropped.
float WRoadNav::ScoreChain(const WRoadSegment &first, unsigned int node, const UMath::Vector3 &d, float best,
                           bool ranOffPath, unsigned int &cached, unsigned int &allowed) const
{
    const WRoadNetwork &net = WRoadNetwork::Get();
    const WRoadSegment *link = &first;
    float deviation = 0.0f, budget = kChainBudget;
    // The score is the worst link, not the sum: with unit vectors, dots of 0.9 and 0.6 give
    // max(0.1, 0.4) = 0.4. It can only grow, so a chain is dropped once it reaches best, and of
    // equal chains the earlier candidate stays.
    for (int links = 1;; ++links)
    {
        bool fromStart = link->fNodeIndex[0] == node;
        if (ChainRejects(*link, fromStart, cached, allowed))
            return best;
        UMath::Vector3 chord;
        net.GetSegmentForwardVector(*link, chord);
        if (!fromStart)
            chord = Scale(chord, -1.0f);
        float r = bAiRandomTurns ? bRandom(1.0f) : 1.0f;
        deviation = std::max(deviation, std::fabs(Dot(chord, d) - r));
        if (deviation >= best)
            return best;
        budget -= link->GetLength();
        // After running off a path the first link alone decides. Otherwise 100 m of road end the
        // chain, though not on its first link, so a long first link still has its successor
        // checked. The link limit stops chains that run in a circle.
        if (ranOffPath || (budget <= 0.0f && links > 1) || links >= kMaxChainLinks)
            return deviation;
        unsigned int far = link->fNodeIndex[fromStart ? 1 : 0];
        const WRoadSegment *next = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(far), link->fIndex);
        // A first link that leads nowhere is refused, while a longer chain that runs out keeps its
        // score.
        if (next == nullptr)
            return links > 1 ? deviation : best;
        if (next->IsOneWay() && next->fNodeIndex[0] != far)
            return best;
        link = next;
        node = far;
    }
}

// Tries in turn the next path segment, the directional segment at the node, the candidate whose
// chain strays least from direction, and a turn back. The values set first describe a dead end,
// which is the answer if no branch changes them.
short WRoadNav::GetNextOffset(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous)
{
    continuous = true;
    const WRoadSegment &current = Segment();
    unsigned int ahead = current.fNodeIndex[fNodeInd];
    short result = fSegmentInd;
    nodeInd = fNodeInd;
    bool ranOffPath = false;
    bool chosen = false;
    if (fNavType == kTypePath)
    {
        int i = FindPathIndex(static_cast<unsigned int>(fSegmentInd));
        if (i >= 0 && i + 1 < nPathSegments && pPathSegments[i + 1] < WRoadNetwork::GetNumSegments())
        {
            const WRoadSegment &next = WRoadNetwork::GetSegment(pPathSegments[i + 1]);
            if (next.fNodeIndex[0] == ahead || next.fNodeIndex[1] == ahead)
            {
                result = static_cast<short>(pPathSegments[i + 1]);
                nodeInd = next.fNodeIndex[0] == ahead ? 1 : 0;
            }
            else
            {
                // The next path segment does not touch the node ahead, so the navigator turns
                // round; if the two join at the other end, the next choice finds it there.
                nodeInd = 1 - fNodeInd;
                continuous = false;
            }
            chosen = true;
        }
        else if (fPathType == kPathGPS)
            chosen = true; // the end of the route: a dead end
        else
        {
            // This changes fNavType itself, so later choices follow the direction too, not just
            // this one.
            ranOffPath = true;
            fNavType = kTypeDirection;
        }
    }
    if (!chosen)
    {
        const WRoadNode &node = WRoadNetwork::GetNode(ahead);
        const WRoadSegment *directional =
            node.fNumSegments > 1 ? GetAttachedDirectionalSegment(node, current.fIndex) : nullptr;
        if (directional != nullptr)
        {
            result = directional->fIndex;
            nodeInd = OtherEnd(*directional, ahead);
            chosen = true;
        }
        else if (!current.IsDecision())
        {
            UMath::Vector3 d = Normalise(direction);
            unsigned int shortcut = GetShortcutNumber();
            // The navigator's own shortcut starts out set in both masks: number 5 gives the value
            // 32. Numbers from 32 up set nothing, as shifting by them would be undefined.
            unsigned int bit = shortcut < 32 ? 1u << shortcut : 0u;
            unsigned int cached = bit, allowed = bit;
            float best = kNoDeviationYet;
            for (unsigned int k = 0; k < node.fNumSegments; ++k)
            {
                unsigned int index = node.fSegmentIndex[k];
                if (index == static_cast<unsigned int>(fSegmentInd) || index >= WRoadNetwork::GetNumSegments())
                    continue;
                const WRoadSegment &candidate = WRoadNetwork::GetSegment(index);
                float deviation = ScoreChain(candidate, ahead, d, best, ranOffPath, cached, allowed);
                if (deviation < best)
                {
                    best = deviation;
                    result = static_cast<short>(index);
                    nodeInd = OtherEnd(candidate, ahead);
                    chosen = true;
                }
            }
        }
        if (!chosen)
        {
            nodeInd = 1 - fNodeInd;
            continuous = false;
        }
    }
    // The offset is fitted to the chosen segment as read towards its new end. TakeSegment uses it
    // only for a continuation.
    offset = SnapToSelectableLane(fLaneOffset, result, nodeInd);
    return result;
}

// Takes the directional segment if there is one, else a segment across the junction: at random
// when direction is about zero, otherwise by how well its exit matches. At a dead end segment,
// end, lane and offset all stay as they are.
short WRoadNav::GetNextTraffic(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous)
{
    continuous = true;
    nodeInd = fNodeInd;
    offset = fLaneOffset;
    const WRoadNetwork &net = WRoadNetwork::Get();
    const WRoadSegment &current = Segment();
    unsigned int ahead = current.fNodeIndex[fNodeInd];
    const WRoadNode &node = WRoadNetwork::GetNode(ahead);

    TravelProfile p = GetTravelProfile(current, fNodeInd);
    // k becomes the rank of the current lane among the traffic lanes of its side, counted from the
    // middle, and m their number. k stays 0 if fLaneInd is not among them.
    int k = 0, m = 0;
    for (int i = p.middle; i < p.Count(); ++i)
    {
        if (!p.profile->mLanes[p.Stored(i)].IsTrafficLane())
            continue;
        if (p.Stored(i) == fLaneInd)
            k = m;
        ++m;
    }
    if (node.fNumSegments < 2)
        return fSegmentInd;

    struct Candidate
    {
        const WRoadSegment *segment;
        int lane;
        // Set when a lane counted from the kerb is not the kerb lane itself; the random pick then
        // moves on.
        bool marked;
    };
    // The n-th lane of the side driving to the far end of t, from the middle or from the kerb.
    auto laneOf = [&](const WRoadSegment &t, int n, bool fromKerb)
    {
        int far = OtherEnd(t, ahead);
        const WRoadProfile &profile = net.GetSegmentProfile(t, far);
        n = std::max(0, n);
        return fromKerb ? profile.GetNthTrafficLaneFromCurb(n, SideTowards(t, far))
                        : profile.GetNthTrafficLane(n, SideTowards(t, far));
    };
    // Besides returning the segment this switches fLaneInd and fToLaneInd at once, so call it only
    // for the final choice.
    auto take = [&](const WRoadSegment &t, int lane)
    {
        int far = OtherEnd(t, ahead);
        lane = std::max(0, lane);
        nodeInd = far;
        fLaneInd = fToLaneInd = static_cast<signed char>(lane);
        offset = net.GetSegmentProfile(t, far).mLanes[lane].GetOffset();
        return t.fIndex;
    };

    if (const WRoadSegment *directional = GetAttachedDirectionalSegment(node, current.fIndex))
        return take(*directional, laneOf(*directional, k, false));

    Candidate candidates[WRoadNode::kMaxSegments];
    int count = 0;
    bool random = Dot(direction, direction) <= kStillDirection;
    float bestDot = 0.0f;
    int best = -1;
    for (unsigned int i = 0; i < node.fNumSegments; ++i)
    {
        unsigned int index = node.fSegmentIndex[i];
        if (index == static_cast<unsigned int>(fSegmentInd) || index >= WRoadNetwork::GetNumSegments())
            continue;
        const WRoadSegment &t = WRoadNetwork::GetSegment(index);
        if (!t.IsTrafficAllowed())
            continue;
        int farEnd = OtherEnd(t, ahead);
        unsigned int farNode = t.fNodeIndex[farEnd];
        // A segment qualifies only if a road that takes traffic goes on at its far end, so cars
        // are not led into a junction without a way out.
        const WRoadSegment *exit = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(farNode), t.fIndex);
        if (exit == nullptr || !exit->IsTrafficAllowed())
            continue;
        // On the right-most way into the exit lanes are counted from the kerb, otherwise from the
        // middle.
        bool rightMost = net.GetRightMostTrafficEntrance(WRoadNetwork::GetNode(farNode), *exit) ==
                         static_cast<int>(index);
        if (random)
        {
            int lanes = TrafficLanesTowards(t, farEnd);
            if ((exit->IsOneWay() && exit->fNodeIndex[0] != farNode) || lanes <= 0)
                continue;
            // With 3 lanes and k = 0 this is 2, so the candidate is marked; with 2 lanes and k = 1
            // it is 0, the kerb lane, and stays unmarked.
            int fromKerb = lanes - k - 1;
            candidates[count++] = rightMost ? Candidate{&t, laneOf(t, fromKerb, true), fromKerb > 0}
                                            : Candidate{&t, laneOf(t, k, false), false};
            continue;
        }
        // The wanted direction is matched with the exit beyond the junction, not with the turn
        // that leads there.
        UMath::Vector3 away;
        net.GetSegmentForwardVector(*exit, away);
        if (exit->fNodeIndex[0] != farNode)
            away = Scale(away, -1.0f);
        float dot = Dot(away, direction);
        if (best < 0 || dot >= bestDot)
        {
            bestDot = dot;
            best = count;
        }
        candidates[count++] = rightMost ? Candidate{&t, laneOf(t, m - k - 1, true), false}
                                        : Candidate{&t, laneOf(t, k, false), false};
    }
    if (count == 0)
        return fSegmentInd;
    if (random)
    {
        // A marked pick moves on one place, once, whatever the next one is. A single candidate
        // comes back to itself: (0 + 1) % 1 = 0.
        best = bRandom(count);
        if (candidates[best].marked)
            best = (best + 1) % count;
    }
    return take(*candidates[best].segment, candidates[best].lane);
}

// Walks outward from the current lane over adjoining traffic lanes and shifts fPosition to the
// edge of the last one. fLaneOffset keeps its value.
void WRoadNav::PullOver()
{
    ClearCookieTrail();
    if (!OnRoad())
        return;
    TravelProfile p = GetTravelProfile(Segment(), fNodeInd);
    if (p.Count() == 0)
        return;
    int lane = std::min(std::max(p.Stored(fLaneInd), 0), p.Count() - 1);
    while (lane + 1 < p.Count() && p.Type(lane + 1) == WRoadLane::kTrafficLaneType)
        ++lane;
    const WRoadLane &kerb = p.profile->mLanes[p.Stored(lane)];
    float edge = kerb.GetOffset() + 0.5f * kerb.GetWidth();
    bool outermost = lane + 1 >= p.Count() || p.Type(lane + 1) == 7;
    // The vehicle ends half its width inside the edge of an outermost lane, else half its width
    // beyond it. For a lane at 5 m, 4 m wide, and a half width of 1, the edge is 7 and the target
    // 6 or 8.
    float side = outermost ? -fVehicleHalfWidth : fVehicleHalfWidth;
    UMath::Vector3 right = Normalise(UMath::Vector3{fForwardVector.z, 0.0f, -fForwardVector.x});
    fPosition = RoadMath::Add(fPosition, Scale(right, edge + side - fLaneOffset));
}

// The cookie trail ------------------------------------------------------------------------------

void WRoadNav::UpdateCookieTrail(float spacing)
{
    if (!OnRoad() || !bCookieTrail || pCookieTrail == nullptr)
        return;
    CookieTrail<NavCookie, 32> &trail = *pCookieTrail;
    float length = 0.0f;
    if (trail.Count() > 0)
    {
        const NavCookie &newest = trail.Newest();
        UMath::Vector3 v = Sub(fPosition, newest.Centre);
        length = Length(v);
        if (length < spacing)
            return;
        // v runs from the newest cookie to the new position. If its part along Forward is below
        // -0.99 m the navigator has jumped back, and the old cookies would lead the wrong way, so
        // the trail starts afresh.
        if (v.x * newest.Forward.x + v.z * newest.Forward.y < kBackwardJump)
        {
            ClearCookieTrail();
            length = 0.0f;
        }
    }
    NavCookie c;
    c.Left = XZ(fLeftPosition);
    c.Right = XZ(fRightPosition);
    float wx = c.Right.x - c.Left.x, wz = c.Right.y - c.Left.y;
    float w = std::sqrt(wx * wx + wz * wz);
    c.Forward = w > 0.0f ? bVector2(-wz / w, wx / w) : bVector2(0.0f, 0.0f);
    c.Centre = fPosition;
    // Lateral reads Forward and Centre, so both must be set by now. Coinciding edges give a zero
    // Forward and hence two zero offsets.
    c.LeftOffset = c.Lateral(c.Left.x, c.Left.y);
    c.RightOffset = c.Lateral(c.Right.x, c.Right.y);
    c.Length = length;
    c.Curvature = fCurvature;
    c.Flags = 0;
    c.SegmentParameter = static_cast<uint16_t>(std::min(std::max(fSegTime, 0.0f), 1.0f) * 65535.0f);
    c.SetSegment(fSegmentInd, fNodeInd);
    if (trail.Count() == 0)
        mCurrentCookie = c;
    // The ring drops its oldest: the passed index follows the cookie it pointed at.
    if (trail.Count() == trail.Capacity())
        nCookieIndex = std::max(0, nCookieIndex - 1);
    trail.AddNew() = c;
}

// Narrows the band so that it passes an object on one side; false means the object lies clear of
// the band and the cookie is unchanged. Centre stays put until ClampCookieCentres, so several cuts
// can be applied in turn.
bool WRoadNav::CookieCutter(NavCookie &cookie, const bVector2 &point, float radius, bool passLeft,
                            uint32_t flags) const
{
    float l = cookie.Lateral(point.x, point.y);
    if (l < cookie.LeftOffset - radius || l > cookie.RightOffset + radius)
        return false;
    cookie.Flags |= NavCookie::kCutByObject | flags;
    float margin = fNavType == kTypeTraffic ? kTrafficCutMargin : kCutMargin;
    // Across the cookie to the right: (Forward.z, -Forward.x).
    bVector2 right(cookie.Forward.y, -cookie.Forward.x);
    bVector2 centre = XZ(cookie.Centre);
    // For a band of -4 to 4, an object at l = 1 with radius 1 and a margin of 1, passing right
    // sets LeftOffset to min(2, 3) = 2, and passing left sets RightOffset to max(0, -3) = 0.
    if (!passLeft)
    {
        cookie.LeftOffset = std::min(l + radius, cookie.RightOffset - margin);
        cookie.Left = centre + right * cookie.LeftOffset;
    }
    else
    {
        cookie.RightOffset = std::max(l - radius, cookie.LeftOffset + margin);
        cookie.Right = centre + right * cookie.RightOffset;
    }
    return true;
}

// Moves each cut cookie's centre to the middle of its remaining band, keeping its height: edges at
// 2 and 4 put it at 3, with offsets -1 and 1.
void WRoadNav::ClampCookieCentres(NavCookie *cookies, int count)
{
    for (int i = 0; i < count; ++i)
    {
        NavCookie &c = cookies[i];
        if ((c.Flags & NavCookie::kCutByObject) == 0)
            continue;
        c.Centre.x = 0.5f * (c.Left.x + c.Right.x);
        c.Centre.z = 0.5f * (c.Left.y + c.Right.y);
        float half = 0.5f * c.Width();
        c.LeftOffset = -half;
        c.RightOffset = half;
    }
}

namespace
{
// Looks for the place where the point is in front of one cookie and behind the next: longitudinal
// values of 7, 3 and -1 give index 2. Where a bending trail has several such places, the nearest
// centre wins. An empty list, or a point in front of every cookie, gives -1.
template <typename At>
int ClosestAhead(const UMath::Vector3 &point, int count, At at)
{
    int best = -1;
    float bestDist = 0.0f, previous = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const NavCookie &c = at(i);
        float s = c.Longitudinal(point.x, point.z);
        bool qualifies = i == 0 ? s < 0.0f : (s < 0.0f) != (previous < 0.0f);
        previous = s;
        if (!qualifies)
            continue;
        float dx = point.x - c.Centre.x, dz = point.z - c.Centre.z;
        float d = dx * dx + dz * dz;
        if (best < 0 || d < bestDist)
        {
            best = i;
            bestDist = d;
        }
    }
    return best;
}
} // namespace

int WRoadNav::ClosestCookieAhead(const UMath::Vector3 &point, const NavCookie *cookies, int count)
{
    return ClosestAhead(point, count, [cookies](int i) -> const NavCookie & { return cookies[i]; });
}

int WRoadNav::ClosestCookieAhead(const UMath::Vector3 &point) const
{
    if (pCookieTrail == nullptr)
        return -1;
    const CookieTrail<NavCookie, 32> &trail = *pCookieTrail;
    return ClosestAhead(point, trail.Count(), [&trail](int i) -> const NavCookie & { return trail.NthOldest(i); });
}

bool WRoadNav::IsPointInCookieTrail(const UMath::Vector3 &point, float margin) const
{
    if (pCookieTrail == nullptr || pCookieTrail->Count() == 0)
        return false;
    bVector2 p = XZ(point);
    if (!bBoundingBoxIsInside(&vCookieTrailBoxMin, &vCookieTrailBoxMax, &p, margin))
        return false;
    int i = ClosestCookieAhead(point);
    // Cookies before nCookieIndex no longer count. With that index at 0 or more, this also turns
    // away the -1 of a failed search, which NthOldest must not get.
    if (i < nCookieIndex)
        return false;
    const NavCookie &c = pCookieTrail->NthOldest(i);
    if (std::fabs(point.y - c.Centre.y) > kTrailHeight)
        return false;
    float l = c.Lateral(point.x, point.z);
    return l >= c.LeftOffset - margin && l <= c.RightOffset + margin;
}

bool WRoadNav::IsSegmentInCookieTrail(int segment, bool fromStart) const
{
    if (pCookieTrail == nullptr)
        return false;
    for (int i = fromStart ? 0 : nCookieIndex; i < pCookieTrail->Count(); ++i)
        if (pCookieTrail->NthOldest(i).GetSegmentNumber() == segment)
            return true;
    return false;
}

// Returns the larger of the turn needed to get round an occlusion and the mean bend of the trail
// ahead. Neither is negative, so the side of the bend is lost.
float WRoadNav::CookieTrailCurvature(const UMath::Vector3 &position, const UMath::Vector3 &velocity) const
{
    if (pCookieTrail == nullptr)
        return 0.0f;
    const CookieTrail<NavCookie, 32> &trail = *pCookieTrail;
    float occlusion = 0.0f;
    if (trail.Count() > 2 && IsOccluded() && !(nAvoidableOcclusion != 0 && bOccludedFromBehind))
    {
        UMath::Vector3 u = Sub(fOccludedPosition, position);
        u.y = 0.0f;
        float d = Length(u);
        int ahead = ClosestCookieAhead(fApexPosition);
        if (d > 1.0f && ahead >= 0)
        {
            u = Scale(u, 1.0f / d);
            float w = std::max(1.0f, std::max(trail.NthOldest(ahead).Width(), d));
            UMath::Vector3 e = Sub(fPosition, fApexPosition);
            e.y = 0.0f;
            e = Normalise(e);
            // asin of the cross product covers only a quarter turn either way, so a negative dot
            // product takes the angle from pi instead. The clamp keeps rounding from pushing asin
            // into NaN.
            float a = std::asin(std::min(std::max(u.x * e.z - e.x * u.z, -1.0f), 1.0f));
            if (u.x * e.x + u.z * e.z < 0.0f)
                a = kPi - a;
            // Small angles are damped, those from a quarter turn up count in full: 0.5 gives 0.5 *
            // 0.479 = 0.24, and 2 gives 2 * 1 = 2.
            float k = a * std::sin(std::min(a, 0.5f * kPi));
            if (nAvoidableOcclusion != 0)
            {
                float s = Dot(velocity, u);
                // The share of the closing speed that exceeds the occluding trail's speed: 20
                // against 15 m/s gives 0.25, squared 0.0625. When the vehicle is not faster, no
                // turn is asked for.
                float f = s > 1e-6f ? std::min(std::max((s - fOccludingTrailSpeed) / s, 0.0f), 1.0f) : 0.0f;
                k *= f * f;
            }
            occlusion = std::min(std::max(k, 0.0f), kPi) / w;
        }
    }
    float sum = 0.0f, length = 0.0f;
    // b.Length is the stretch from cookie i - 1 to i, so this is a mean weighted by length.
    // Opposite bends cancel: 10 m at 0.01 and 10 m at -0.01 give 0. Without such a pair the mean
    // is 0.
    for (int i = nCookieIndex + 1; i < trail.Count(); ++i)
    {
        const NavCookie &a = trail.NthOldest(i - 1), &b = trail.NthOldest(i);
        float ca = std::min(std::max(a.Curvature, -kMaxCurvature), kMaxCurvature);
        float cb = std::min(std::max(b.Curvature, -kMaxCurvature), kMaxCurvature);
        sum += 0.5f * (ca + cb) * b.Length;
        length += b.Length;
    }
    float mean = length > 0.0f ? std::fabs(sum / length) : 0.0f;
    return std::max(occlusion, mean);
}
