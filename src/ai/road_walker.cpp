// The road walker's search: start candidates from the grid, walks along the network and the
// scoring of the ends.
#include "ai/road_walker.h"

#include "base/utl_vector.h"
#include "world/road_network.h"
#include "world/wgrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Applied to flat distance and height separately, so a start 2 m aside and 2 m below still costs
// nothing.
constexpr float kStartSlack = 2.0f;   // m of distance or height a start may be off for free
constexpr float kHeightWeight = 3.0f; // per m of height beyond the slack
// Heading terms multiply 1 minus a cosine, which runs from 0 to 2: a start facing sideways costs
// 2, one facing backwards 4.
constexpr float kStartHeadingWeight = 2.0f;
// The direction weights dominate: an end 90 degrees off the wanted direction costs 16, more than
// three cop penalties.
constexpr float kEndDirectionWeight = 16.0f;
constexpr float kFutureDirectionWeight = 24.0f;
constexpr float kEndHeadingWeight = 2.0f;
constexpr float kCopPenalty = 5.0f;
constexpr float kNewFuturePenalty = 2.0f;

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 AddScaled(const UMath::Vector3 &a, const UMath::Vector3 &b, float s)
{
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

// Unit length, or the vector as it is when it has none.
UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    // The zero test avoids a division that would fill the vector with NaN and spoil every score
    // computed from it.
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
}

class StartCells : public UTL::FastVector<uint32_t, 16>
{
};

// Drops the height so that slopes do not count as turning. A vector with no x or z part stays
// zero, its dot product is 0, and the term it feeds costs exactly its weight.
UMath::Vector3 FlatUnit(const UMath::Vector3 &v)
{
    return Unit({v.x, 0.0f, v.z});
}

void SetSearchTypes(WRoadNav &nav)
{
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetLaneType(WRoadNav::kLaneCop);
}

void SnapLane(WRoadNav &nav)
{
    // Changes lanes only when the snapped offset differs from the current one.
    const float offset = nav.SnapToSelectableLane(nav.GetLaneOffset());
    if (offset != nav.GetLaneOffset())
        nav.ChangeLanes(offset, 0.0f);
}

// The segment the travel heads to continues into at its node end, or -1.
short ContinuedSegment(short segment, int nodeind)
{
    // Tested before the cast result is used as an index; -1 stands for no segment throughout the
    // search.
    if (segment < 0 || static_cast<unsigned int>(segment) >= WRoadNetwork::GetNumSegments())
        return -1;
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segment));
    const WRoadSegment *next =
        GetAttachedDirectionalSegment(WRoadNetwork::GetNode(s.fNodeIndex[nodeind != 0]), s.fIndex);
    return next != nullptr ? next->fIndex : static_cast<short>(-1);
}
} // namespace

// ---- path_spot ----

void path_spot::init_nav(WRoadNav &nav) const
{
    // An index outside the network leaves the navigator as it was.
    if (segmentindex < 0 || static_cast<unsigned int>(segmentindex) >= WRoadNetwork::GetNumSegments())
        return;
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segmentindex));
    UMath::Vector3 f;
    WRoadNetwork::Get().GetSegmentForwardVector(s, f);
    float t = param;
    if (nodeind == 0)
    {
        // Travel against the segment flips the forward vector and mirrors the parameter: 0.25
        // along the travel is 0.75 along the segment.
        f = {-f.x, -f.y, -f.z};
        t = 1.0f - param;
    }
    UMath::Vector3 control, end;
    WRoadNetwork::Get().GetSegmentEndPoints(s, control, end);
    SetSearchTypes(nav);
    nav.InitAtSegment(segmentindex, t, control, f, true);
    nav.ChangeLanes(laneoffset, 0.0f);
}

void path_spot::init_nav(WRoadNav &nav, const UMath::Vector3 &point) const
{
    if (segmentindex < 0 || static_cast<unsigned int>(segmentindex) >= WRoadNetwork::GetNumSegments())
        return;
    const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segmentindex));
    UMath::Vector3 f;
    WRoadNetwork::Get().GetSegmentForwardVector(s, f);
    float t = param;
    if (nodeind == 0)
    {
        f = {-f.x, -f.y, -f.z};
        t = 1.0f - param;
    }
    SetSearchTypes(nav);
    nav.InitAtSegment(segmentindex, t, point, f, false);
    // Lane snapping reads the navigator's lane offset, so it waits until the placement is known to
    // have worked.
    if (nav.IsValid())
        SnapLane(nav);
}

path_spot path_spot::of(const WRoadNav &nav)
{
    path_spot spot;
    spot.segmentindex = static_cast<short>(nav.GetSegmentInd());
    spot.nodeind = nav.GetNodeInd();
    spot.param = nav.GetSegmentTime();
    spot.laneoffset = nav.GetLaneOffset();
    return spot;
}

// ---- road_walker ----

road_walker::road_walker()
    : raceroutes(false), bestscore(FLT_MAX), direction{0.0f, 0.0f, 0.0f}, futurepoint{0.0f, 0.0f, 0.0f},
      targetpoint{0.0f, 0.0f, 0.0f}, previousfutures{-1, -1}, futurescale(0.0f), startpoint{0.0f, 0.0f, 0.0f},
      startscore(0.0f), numwalkallpaths(0), numevaluates(0)
{
}

// Sets the goal points, gathers and sorts the starts, then walks each one while evaluate_end keeps
// the cheapest result in the best members. The start and future spots travel between the steps as
// members, so one search must finish before the object is used for another.
bool road_walker::walk_road(const UMath::Vector3 &start, const UMath::Vector3 &dir, float futuredist, float targetdist,
                            short prevfuture, int prevnodeind)
{
    // Written as a negated comparison so that NaN is refused too; it also protects the division by
    // targetdist below.
    if (!WRoadNetwork::Exists() || !WRoadNetwork::IsValid() || !(targetdist > 0.0f))
        return false;
    previousfutures[0] = prevfuture;
    // Remembers the previous future segment and the one it runs on into. Ending the new future on
    // either avoids the penalty for changing roads, which steadies the choice from search to
    // search.
    previousfutures[1] = prevfuture >= 0 ? ContinuedSegment(prevfuture, prevnodeind) : static_cast<short>(-1);
    // The future distance as a share of the far one: 30 m of 120 m gives 0.25.
    futurescale = futuredist / targetdist;
    direction = Unit(dir);
    futurepoint = AddScaled(start, direction, futuredist);
    targetpoint = AddScaled(start, direction, targetdist);
    if (!gather_starts(start))
        return false;

    // The ascending order is what allows the loop below to stop at the first start that is too
    // expensive.
    std::sort(mStarts.begin(), mStarts.end());
    // FLT_MAX also means that no end was accepted, which the return value tests.
    bestscore = FLT_MAX;
    numwalkallpaths = numevaluates = 0;
    for (const start_record &r : mStarts)
    {
        // Ends only add costs to their start's score, so once a start is no cheaper than the best
        // complete path, neither it nor the later ones can win.
        if (!within_budget() || r.score >= bestscore)
            break;
        startscore = r.score;
        startspot = r.spot;
        startpoint = r.point;
        walk_all_paths(startspot, futuredist, targetdist, false);
    }
    return bestscore < FLT_MAX;
}

bool road_walker::gather_starts(const UMath::Vector3 &start)
{
    mStarts.clear();
    const WGrid *grid = WGrid::Get();
    if (grid == nullptr)
        return false;
    StartCells cells;
    // Two stages: the grid yields the cells near the point, then the network yields the segments
    // listed in those cells.
    grid->FindNodes(start, kStartRadius, cells);
    WRoadNetwork::GatherSegments(*grid, cells.begin(), static_cast<unsigned int>(cells.size()), mCandidates);
    for (uint16_t segment : mCandidates)
    {
        if (raceroutes && !WRoadNetwork::GetSegment(segment).IsInRace())
            continue;
        start_record r;
        if (score_start(static_cast<short>(segment), start, r))
            mStarts.push_back(r);
    }
    return !mStarts.empty();
}

bool road_walker::score_start(short segment, const UMath::Vector3 &start, start_record &out)
{
    // The scratch navigator is shared with evaluate_end, so the spot and position are copied out
    // before returning.
    WRoadNav &nav = mScratch;
    SetSearchTypes(nav);
    nav.InitAtSegment(segment, start, direction, false);
    if (!nav.IsValid())
        return false;
    // A one-way road can only be driven along its own direction, so the travel is turned round
    // here and the heading term then charges for it.
    if (WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)).IsOneWay() && nav.GetNodeInd() == 0)
        nav.Reverse();
    SnapLane(nav);
    const UMath::Vector3 &p = nav.GetPosition();
    const float dxz = std::hypot(start.x - p.x, start.z - p.z);
    const float dy = std::fabs(start.y - p.y);
    const UMath::Vector3 f = FlatUnit(nav.GetForwardVector());
    // A start 5 m aside and 3 m off in height, facing the right way, scores 3 + 3 * 1 + 0 = 6.
    out.score = std::max(0.0f, dxz - kStartSlack) + kHeightWeight * std::max(0.0f, dy - kStartSlack) +
                kStartHeadingWeight * (1.0f - Dot(direction, f));
    out.spot = path_spot::of(nav);
    out.point = p;
    return true;
}

// Follows the road segment by segment, subtracting what each one uses from both distances. It ends
// in an evaluation, at a junction that branches, or on a segment that may not be driven this way.
void road_walker::walk_all_paths(const path_spot &start, float futuredist, float targetdist, bool coppenalty)
{
    ++numwalkallpaths;
    path_spot spot = start;
    float future = futuredist, far = targetdist;
    // Each step either ends the walk or moves one segment on; the bound stops a loop of roads
    // shorter than the distances from spinning (the far distance always shrinks, but by little on
    // very short segments).
    for (unsigned int steps = 0; steps <= WRoadNetwork::GetNumSegments(); ++steps)
    {
        if (spot.segmentindex < 0 || static_cast<unsigned int>(spot.segmentindex) >= WRoadNetwork::GetNumSegments())
            return;
        const WRoadSegment &seg = WRoadNetwork::GetSegment(static_cast<unsigned int>(spot.segmentindex));
        if (seg.IsOneWay() && spot.nodeind == 0)
            return;
        const float length = seg.GetLength();
        // Sticky: one segment that cops should not consider marks the rest of this walk and its
        // branches, and the penalty is charged once however many follow.
        coppenalty = coppenalty || !seg.ShouldCopsConsider();
        // Halfway along a 100 m segment with 30 m of future and 120 m of far distance, the future
        // spot lands at 0.8. The far point does not fit, so 50 m are used up and 70 m carry over.
        // The future distance is then -20, which keeps later segments from moving the spot.
        if (length > 0.0f && future > 0.0f && spot.param + future / length <= 1.0f)
            futurespot = {spot.segmentindex, spot.nodeind, spot.param + future / length, 0.0f};
        if (length > 0.0f && spot.param + far / length <= 1.0f)
        {
            evaluate_end({spot.segmentindex, spot.nodeind, spot.param + far / length, 0.0f}, coppenalty);
            return;
        }
        const float used = length * (1.0f - spot.param);
        future -= used;
        far -= used;
        const unsigned int node = seg.fNodeIndex[spot.nodeind != 0];
        const WRoadSegment *next = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(node), seg.fIndex);
        if (next == nullptr)
        {
            walk_junction(seg, node, future, far, coppenalty);
            return;
        }
        // Entering at the segment's node 0 means heading for its node 1, and the reverse; the
        // travel starts at parameter 0 either way.
        spot = {next->fIndex, next->fNodeIndex[0] == node ? 1 : 0, 0.0f, 0.0f};
    }
}

// Calls walk_all_paths for each permitted exit, which may reach another junction and return here.
// The distances are passed by value, so every branch begins with the same remainder.
void road_walker::walk_junction(const WRoadSegment &left, unsigned int node, float future, float far, bool coppenalty)
{
    const WRoadNode &n = WRoadNetwork::GetNode(node);
    // The budget is tested again before each exit because the previous branch may have spent it.
    for (unsigned int i = 0; i < n.fNumSegments && within_budget(); ++i)
    {
        const unsigned int index = n.fSegmentIndex[i];
        if (index >= WRoadNetwork::GetNumSegments())
            continue;
        const WRoadSegment &s = WRoadNetwork::GetSegment(index);
        // Leaves out the segment just travelled, so the walk does not turn back on itself, along
        // with barriers and, in race mode, roads outside the race.
        if (&s == &left || s.CrossesBarrier() || s.CrossesDriveThroughBarrier() || (raceroutes && !s.IsInRace()))
            continue;
        const path_spot spot = {static_cast<short>(index), s.fNodeIndex[0] == node ? 1 : 0, 0.0f, 0.0f};
        walk_all_paths(spot, future, far, coppenalty);
    }
}

// Adds the cost terms in stages and gives up as soon as the sum reaches the best score, before the
// next navigator has to be placed.
void road_walker::evaluate_end(const path_spot &targetspot, bool coppenalty)
{
    // Counted before the early exits, so rejected ends use up budget as well.
    ++numevaluates;
    float score = startscore + (coppenalty ? kCopPenalty : 0.0f);
    if (score >= bestscore)
        return;
    WRoadNav &end = mScratch;
    targetspot.init_nav(end, targetpoint);
    if (!end.IsValid())
        return;
    const UMath::Vector3 a = FlatUnit(Sub(end.GetPosition(), startpoint));
    score += kEndDirectionWeight * (1.0f - Dot(a, direction));
    if (score >= bestscore)
        return;

    const UMath::Vector3 along = AddScaled(startpoint, Sub(end.GetPosition(), startpoint), futurescale);
    // Blends the straight-ahead future point towards the line from start to end. With a scale of
    // 0.25, a start at the origin, a future point at z 30 and an end at x 100, z 80, the line
    // gives (25, 20) and the blend (6.25, 27.5). This point picks the lane at the future spot.
    const UMath::Vector3 q = AddScaled(futurepoint, Sub(along, futurepoint), futurescale);
    futurespot.init_nav(mFutureNav, q);
    if (!mFutureNav.IsValid())
        return;
    const UMath::Vector3 b = FlatUnit(Sub(mFutureNav.GetPosition(), startpoint));
    score += kFutureDirectionWeight * (1.0f - Dot(b, direction));
    const UMath::Vector3 c = FlatUnit(end.GetForwardVector());
    score += kEndHeadingWeight * (1.0f - Dot(c, direction));
    const int future = mFutureNav.GetSegmentInd();
    if (future != previousfutures[0] && future != previousfutures[1])
        score += kNewFuturePenalty;
    // Strictly less, so on a tie the earlier find stays.
    if (score < bestscore)
    {
        bestscore = score;
        beststartspot = startspot;
        bestfuturespot = path_spot::of(mFutureNav);
        // Taken from the navigators and not from the incoming spots, so the stored lanes are the
        // snapped ones.
        besttargetspot = path_spot::of(end);
    }
}
