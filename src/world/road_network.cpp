/*
 * Binds the road records stored in the world's map group and answers questions about their lanes,
 * nodes and shape. BindData points static arrays into the group and checks each index that queries
 * follow; only then may segments, nodes and profiles be looked up by index. Init binds first, then
 * marks segments that cross barriers or belong to shortcuts, and clears the race marks, which
 * AddRaceSegments sets later from a path. These marks are written into the bound records
 * themselves. A refused or empty group leaves the record counts that the loops use at zero, so the
 * marking passes do nothing.
 */
#include "world/road_network.h"

#include "base/bprintf.h"
#include "base/bspline.h"
#include "base/fastmem.h"
#include "base/udata.h"
#include "base/utl_vector.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "sim/sim_subsystem.h"
#include "track/track_path.h"
#include "world/road_nav.h"
#include "world/road_nav_math.h"
#include "world/wgrid.h"
#include "world/wworld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

using RoadMath::Add;
using RoadMath::Lerp;
using RoadMath::Normalise;
using RoadMath::Scale;
using RoadMath::Sub;

WRoadNetwork *WRoadNetwork::fgRoadNetwork = nullptr;
const WRoadProfile *WRoadNetwork::fProfiles = nullptr;
const WRoadNode *WRoadNetwork::fNodes = nullptr;
// Segments and roads are not const because flags and shortcut numbers are written into the bound
// records in place.
WRoadSegment *WRoadNetwork::fSegments = nullptr;
WRoad *WRoadNetwork::fRoads = nullptr;
unsigned int WRoadNetwork::fNumProfiles = 0;
unsigned int WRoadNetwork::fNumNodes = 0;
unsigned int WRoadNetwork::fNumSegments = 0;
unsigned int WRoadNetwork::fNumRoads = 0;
unsigned int WRoadNetwork::fNumIntersections = 0;
bool WRoadNetwork::fValid = false;
bool WRoadNetwork::fValidTrafficRoads = false;
bool WRoadNetwork::fValidRaceFilter = false;
unsigned int WRoadNetwork::fSegmentStamp = 0;
unsigned int WRoadNetwork::nProfileMemoryUsage = 0;
unsigned int WRoadNetwork::nNodeMemoryUsage = 0;
unsigned int WRoadNetwork::nSegmentMemoryUsage = 0;
unsigned int WRoadNetwork::nIntersectionMemoryUsage = 0;
unsigned int WRoadNetwork::nRoadMemoryUsage = 0;
unsigned int WRoadNetwork::nTotalMemoryUsage = 0;
// Stands in for a node without a profile. It has no zones, so lane counts on it are 0.
const WRoadProfile WRoadNetwork::fInvalidProfile = {};

namespace
{
Sim::SubSystem gRoadNetworkSystem("WRoadNetwork", &WRoadNetwork::Init, &WRoadNetwork::Shutdown);

class SegmentCells : public UTL::FastVector<uint32_t, 16>
{
};

// The fixed exemption of free roaming.
const UMath::Vector3 kRoamingExemptionPoint = {-2511.0f, 147.8f, 1783.0f};
const UMath::Vector3 kRoamingExemptionDirection = {-0.7f, 0.0f, 0.7f};

// The direction bytes are used raw, not normalised, so the handle's length also depends on their
// magnitude. A stored length of 0 gives a zero handle.
void HandleVector(const int8_t direction[3], uint16_t length, UMath::Vector3 &out)
{
    float s = static_cast<float>(length) * WRoadSegment::kHandleUnit;
    out = {direction[0] * s, direction[1] * s, direction[2] * s};
}

UMath::Vector3 XYZ(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}
} // namespace

// Lanes and records ------------------------------------------------------------------------------

int WRoadProfile::GetNumTrafficLanes(bool forward) const
{
    int n = 0;
    int lo = forward ? fMiddleZone : 0;
    int hi = forward ? fNumZones : fMiddleZone;
    for (int i = lo; i < hi; ++i)
        n += mLanes[i].IsTrafficLane() ? 1 : 0;
    return n;
}

int WRoadProfile::CountTrafficLanes() const
{
    return GetNumTrafficLanes(true) + GetNumTrafficLanes(false);
}

// Counts outward from the middle of the road, n = 0 being the innermost traffic lane. If the side
// has too few, the result is the last zone looked at, the outermost, which need not be a traffic
// lane.
int WRoadProfile::GetNthTrafficLane(int n, bool forward) const
{
    // The answer for a side without zones, kept within the profile: with 3 zones and a middle of
    // 3, forward gives 2; a profile with no zones gives 0.
    int last = forward ? std::max(0, std::min<int>(fMiddleZone, fNumZones - 1)) : 0;
    int found = 0;
    if (forward)
    {
        for (int i = fMiddleZone; i < fNumZones; ++i)
        {
            last = i;
            if (mLanes[i].IsTrafficLane() && found++ == n)
                return i;
        }
    }
    else
    {
        for (int i = fMiddleZone - 1; i >= 0; --i)
        {
            last = i;
            if (mLanes[i].IsTrafficLane() && found++ == n)
                return i;
        }
    }
    return last;
}

// The same search from the outer edge inwards, so too large an n ends on the zone next to the
// middle.
int WRoadProfile::GetNthTrafficLaneFromCurb(int n, bool forward) const
{
    int last = forward ? std::max(0, std::min<int>(fMiddleZone, fNumZones - 1)) : 0;
    int found = 0;
    if (forward)
    {
        for (int i = fNumZones - 1; i >= fMiddleZone; --i)
        {
            last = i;
            if (mLanes[i].IsTrafficLane() && found++ == n)
                return i;
        }
    }
    else
    {
        for (int i = 0; i < fMiddleZone; ++i)
        {
            last = i;
            if (mLanes[i].IsTrafficLane() && found++ == n)
                return i;
        }
    }
    return last;
}

void WRoadSegment::GetStartHandle(UMath::Vector3 &out) const
{
    HandleVector(vStartHandle, fStartHandleLength, out);
}

void WRoadSegment::GetEndHandle(UMath::Vector3 &out) const
{
    HandleVector(vEndHandle, fEndHandleLength, out);
}

// Life cycle and binding ---------------------------------------------------------------------------

void WRoadNetwork::Init()
{
    // A second Init does nothing, so the records are not bound again while the network exists.
    if (fgRoadNetwork != nullptr)
        return;
    // Placed in memory from gFastMem, so Shutdown has to call the destructor by hand and free with
    // the same size.
    void *memory = gFastMem.Alloc(sizeof(WRoadNetwork), "WRoadNetwork");
    fgRoadNetwork = new (memory) WRoadNetwork;
    fValidTrafficRoads = true;
    const UGroup *root = WWorld::IsPresent() ? WWorld::Get()->GetMapGroup() : nullptr;
    // The result is not needed: after a failed bind the counts are zero and the passes below have
    // nothing to walk. Binding must come first, as they read and flag the records.
    BindData(root);
    fgRoadNetwork->ResolveBarriers();
    fgRoadNetwork->ResolveShortcuts();
    fgRoadNetwork->ResetRaceSegments();
}

void WRoadNetwork::Shutdown()
{
    if (fgRoadNetwork == nullptr)
        return;
    fgRoadNetwork->~WRoadNetwork();
    gFastMem.Free(fgRoadNetwork, sizeof(WRoadNetwork), "WRoadNetwork");
    fgRoadNetwork = nullptr;
    // The records live in the world chunk, which may go before the next Init: nothing may keep
    // reaching them.
    ClearData();
}

// Only forgets the pointers and frees nothing, since the records belong to the world chunk.
void WRoadNetwork::ClearData()
{
    fProfiles = nullptr;
    fNodes = nullptr;
    fSegments = nullptr;
    fRoads = nullptr;
    fNumProfiles = fNumNodes = fNumSegments = fNumRoads = fNumIntersections = 0;
    nProfileMemoryUsage = nNodeMemoryUsage = nSegmentMemoryUsage = 0;
    nIntersectionMemoryUsage = nRoadMemoryUsage = nTotalMemoryUsage = 0;
    fValid = false;
    fValidRaceFilter = false;
}

// Logs, notes the refusal and unbinds everything, so no half-checked data stays reachable. Returns
// false so that a check can end with return Refuse(...). The offset counts from the start of the
// named item's payload.
bool WRoadNetwork::Refuse(const char *what, unsigned int offset)
{
    bReleasePrintf("WRoadNetwork: road group RNgp refused: %s at byte %u\n", what, offset);
    NoteChunkRefused();
    ClearData();
    return false;
}

namespace
{
// The payload of an item holding count records of size bytes aligned to align, or null.
const void *Records(const UGroup *group, uint32_t tag, unsigned int count, unsigned int size, unsigned int align,
                    const char *&fault)
{
    const UData *item = group->DataLocateTag(tag);
    if (item == group->DataEnd())
    {
        fault = "item missing";
        return nullptr;
    }
    const void *data = item->GetDataConst();
    // Multiplied in 64 bits, so a huge count can't wrap round to a small size and pass.
    if (static_cast<unsigned long long>(count) * size > item->GetSize())
        fault = "item shorter than its count";
    else if (data == nullptr || reinterpret_cast<uintptr_t>(data) % align != 0)
        fault = "item misaligned";
    else
        return data;
    return nullptr;
}
} // namespace

// A missing root or group is no error and returns false quietly; a damaged group goes through
// Refuse. fValid is set last, once all the checks have passed.
bool WRoadNetwork::BindData(const UGroup *root)
{
    ClearData();
    if (root == nullptr)
        return false;
    const UGroup *group = root->GroupLocateTag(kGroupTag);
    if (group == root->GroupEnd())
        return false;
    const UData *headerItem = group->DataLocateTag(kHeaderTag);
    if (headerItem == group->DataEnd())
        return Refuse("header RNhd missing", 0);
    const void *headerData = headerItem->GetDataConst();
    if (headerItem->GetSize() < sizeof(WRoadNetworkInfo) || headerData == nullptr ||
        reinterpret_cast<uintptr_t>(headerData) % 2 != 0)
        return Refuse("header RNhd short", 0);
    const WRoadNetworkInfo &info = *static_cast<const WRoadNetworkInfo *>(headerData);
    fNumProfiles = info.fNumProfiles;
    fNumNodes = info.fNumNodes;
    fNumSegments = info.fNumSegments;
    fNumIntersections = info.fNumIntersections;
    fNumRoads = info.fNumRoads;
    nProfileMemoryUsage = fNumProfiles * sizeof(WRoadProfile);
    nNodeMemoryUsage = fNumNodes * sizeof(WRoadNode);
    nSegmentMemoryUsage = fNumSegments * sizeof(WRoadSegment);
    nIntersectionMemoryUsage = fNumIntersections * sizeof(WRoadIntersection);
    nRoadMemoryUsage = fNumRoads * sizeof(WRoad);
    nTotalMemoryUsage =
        nProfileMemoryUsage + nNodeMemoryUsage + nSegmentMemoryUsage + nIntersectionMemoryUsage + nRoadMemoryUsage;
    // The memory figures above stay as computed, but the counts that loops and lookups use are set
    // to zero.
    if (fNumNodes == 0)
    {
        // Counts without nodes describe nothing that may be indexed.
        fNumProfiles = fNumSegments = fNumRoads = 0;
        return false;
    }
    struct Binding
    {
        uint32_t tag;
        const char *name;
        unsigned int count, size, align;
        const void **out;
    };
    const void *profiles = nullptr, *nodes = nullptr, *segments = nullptr, *roads = nullptr;
    const Binding bindings[] = {
        {kProfilesTag, "profiles RNpf", fNumProfiles, sizeof(WRoadProfile), 4, &profiles},
        {kNodesTag, "nodes RNnd", fNumNodes, sizeof(WRoadNode), 4, &nodes},
        {kSegmentsTag, "segments RNsg", fNumSegments, sizeof(WRoadSegment), 2, &segments},
        {kRoadsTag, "roads RNrd", fNumRoads, sizeof(WRoad), 2, &roads},
    };
    for (const Binding &b : bindings)
    {
        // An item whose count is 0 may be absent; its pointer stays null and nothing indexes it.
        if (b.count == 0)
            continue;
        const char *fault = nullptr;
        *b.out = Records(group, b.tag, b.count, b.size, b.align, fault);
        if (*b.out == nullptr)
        {
            bReleasePrintf("WRoadNetwork: %s: %s\n", b.name, fault);
            return Refuse(b.name, 0);
        }
    }
    fProfiles = static_cast<const WRoadProfile *>(profiles);
    fNodes = static_cast<const WRoadNode *>(nodes);
    fSegments = static_cast<WRoadSegment *>(const_cast<void *>(segments));
    fRoads = static_cast<WRoad *>(const_cast<void *>(roads));
    // The check reads the records through the static members, so they are set beforehand; on
    // failure it has already cleared them through Refuse.
    if (!CheckRecords())
        return false;
    fValid = true;
    return true;
}

// Every count and index that a query follows, checked once so that the queries need not.
bool WRoadNetwork::CheckRecords()
{
    for (unsigned int i = 0; i < fNumProfiles; ++i)
    {
        const WRoadProfile &p = fProfiles[i];
        // Keeps the lane loops inside mLanes. The middle may equal the zone count, which means a
        // road with backward lanes only.
        if (p.fNumZones > WRoadProfile::kMaxLanes || p.fMiddleZone > p.fNumZones)
            return Refuse("profile RNpf lane count out of range", i * sizeof(WRoadProfile));
    }
    for (unsigned int i = 0; i < fNumNodes; ++i)
    {
        const WRoadNode &n = fNodes[i];
        unsigned int at = i * sizeof(WRoadNode);
        // A negative index means no profile and is allowed; the profile queries then answer with
        // fInvalidProfile.
        if (n.fProfileIndex >= 0 && static_cast<unsigned int>(n.fProfileIndex) >= fNumProfiles)
            return Refuse("node RNnd profile index out of range", at + 14);
        if (n.fNumSegments > WRoadNode::kMaxSegments)
            return Refuse("node RNnd segment count out of range", at + 16);
        // Only the slots in use are checked, so a reader must stop at fNumSegments. The numbers
        // added to at are field offsets in the record: slot 3 sits at 18 + 6 = 24.
        for (unsigned int s = 0; s < n.fNumSegments; ++s)
            if (n.fSegmentIndex[s] >= fNumSegments)
                return Refuse("node RNnd segment index out of range", at + 18 + 2 * s);
    }
    for (unsigned int i = 0; i < fNumSegments; ++i)
    {
        const WRoadSegment &s = fSegments[i];
        unsigned int at = i * sizeof(WRoadSegment);
        if (s.fNodeIndex[0] >= fNumNodes || s.fNodeIndex[1] >= fNumNodes)
            return Refuse("segment RNsg node index out of range", at);
        if (s.fRoadID >= 0 && static_cast<unsigned int>(s.fRoadID) >= fNumRoads)
            return Refuse("segment RNsg road index out of range", at + 6);
    }
    return true;
}

// Returns null for a segment without a road, which callers must expect.
WRoad *WRoadNetwork::GetSegmentRoad(const WRoadSegment &segment)
{
    if (segment.fRoadID < 0 || static_cast<unsigned int>(segment.fRoadID) >= fNumRoads)
        return nullptr;
    return &fRoads[segment.fRoadID];
}

// Segment queries --------------------------------------------------------------------------------

void WRoadNetwork::GetSegmentNodes(const WRoadSegment &segment, const WRoadNode *nodes[2]) const
{
    nodes[0] = &fNodes[segment.fNodeIndex[0]];
    nodes[1] = &fNodes[segment.fNodeIndex[1]];
}

void WRoadNetwork::GetSegmentEndPoints(const WRoadSegment &segment, UMath::Vector3 &start, UMath::Vector3 &end) const
{
    start = fNodes[segment.fNodeIndex[0]].fPosition;
    end = fNodes[segment.fNodeIndex[1]].fPosition;
}

// Compares addresses, so node must be a reference into the network's own array; a copy of the end
// node would get the end node back. For a node that isn't on the segment the result is the start
// node.
const WRoadNode &WRoadNetwork::GetSegmentOppNode(const WRoadSegment &segment, const WRoadNode &node) const
{
    const WRoadNode &start = fNodes[segment.fNodeIndex[0]];
    return &node == &start ? fNodes[segment.fNodeIndex[1]] : start;
}

const WRoadNode &WRoadNetwork::GetSegmentOppNode(unsigned int segment, const WRoadNode &node) const
{
    return GetSegmentOppNode(fSegments[segment], node);
}

const WRoadProfile &WRoadNetwork::GetSegmentProfile(const WRoadSegment &segment, int end) const
{
    int profile = fNodes[segment.fNodeIndex[end != 0 ? 1 : 0]].fProfileIndex;
    return profile < 0 ? fInvalidProfile : fProfiles[profile];
}

// Gives both profiles or neither: if one end has none, both become fInvalidProfile, so the caller
// never mixes a real one with an empty one.
bool WRoadNetwork::GetSegmentProfiles(const WRoadSegment &segment, const WRoadProfile *profiles[2]) const
{
    if (fNodes[segment.fNodeIndex[0]].fProfileIndex < 0 || fNodes[segment.fNodeIndex[1]].fProfileIndex < 0)
    {
        profiles[0] = profiles[1] = &fInvalidProfile;
        return false;
    }
    profiles[0] = &GetSegmentProfile(segment, 0);
    profiles[1] = &GetSegmentProfile(segment, 1);
    return true;
}

// Direction of the straight line from start to end node, also for a curved segment. Two nodes at
// one place give a zero vector.
void WRoadNetwork::GetSegmentForwardVector(const WRoadSegment &segment, UMath::Vector3 &out) const
{
    UMath::Vector3 start, end;
    GetSegmentEndPoints(segment, start, end);
    out = Normalise(Sub(end, start));
}

void WRoadNetwork::GetSegmentForwardVector(unsigned int segment, UMath::Vector3 &out) const
{
    GetSegmentForwardVector(fSegments[segment], out);
}

bool WRoadNetwork::GetSegmentTrafficLaneRightSide(const WRoadSegment &segment, int lane) const
{
    return lane >= GetSegmentProfile(segment, 0).fMiddleZone;
}

// n counts traffic lanes of both directions from zone 0 up. The 0 returned for too large an n
// looks the same as a real zone 0, so n should be checked against the lane count first.
int WRoadNetwork::GetSegmentTrafficLaneInd(const WRoadSegment &segment, int n) const
{
    const WRoadProfile &p = GetSegmentProfile(segment, 0);
    int found = 0;
    for (int i = 0; i < p.fNumZones; ++i)
        if (p.mLanes[i].IsTrafficLane() && found++ == n)
            return i;
    return 0;
}

int WRoadNetwork::GetSegmentNumTrafficLanes(const WRoadSegment &segment) const
{
    // The two ends may have different profiles; the wider one counts.
    return std::max(GetSegmentProfile(segment, 0).CountTrafficLanes(), GetSegmentProfile(segment, 1).CountTrafficLanes());
}

unsigned int WRoadNetwork::GetSegmentShortcutNumber(const WRoadSegment &segment) const
{
    const WRoad *road = GetSegmentRoad(segment);
    return segment.IsShortcut() && road != nullptr ? road->nShortcut : WRoad::kNoShortcut;
}

// Geometry ---------------------------------------------------------------------------------------

void WRoadNetwork::GetPointOnSegment(const WRoadSegment &segment, float t, UMath::Vector3 &out) const
{
    UMath::Vector3 start, end;
    GetSegmentEndPoints(segment, start, end);
    GetPointOnSegment(start, end, segment, t, out);
}

// Takes the end points from the caller, while the handles still come from the segment. t is not
// clamped on a straight segment.
void WRoadNetwork::GetPointOnSegment(const UMath::Vector3 &start, const UMath::Vector3 &end,
                                     const WRoadSegment &segment, float t, UMath::Vector3 &out) const
{
    if (segment.IsCurved())
        GetSegmentCurveStep(start, end, segment, t, out);
    else
        out = Lerp(start, end, t);
}

namespace
{
// Each handle is an offset from its own end point, so the end handle points back into the segment.
void BuildCurve(const UMath::Vector3 &start, const UMath::Vector3 &end, const WRoadSegment &segment, USpline &spline)
{
    UMath::Vector3 h0, h1;
    segment.GetStartHandle(h0);
    segment.GetEndHandle(h1);
    spline.BuildSplineEx(start, Add(start, h0), end, Add(end, h1));
}
} // namespace

void WRoadNetwork::GetSegmentCurveStep(const UMath::Vector3 &start, const UMath::Vector3 &end,
                                       const WRoadSegment &segment, float t, UMath::Vector3 &out) const
{
    // A scratch spline, rebuilt on each call, so nothing may hold on to it between calls.
    static USpline spline;
    BuildCurve(start, end, segment, spline);
    UMath::Vector4 p;
    spline.EvaluateSpline(t, p);
    out = XYZ(p);
}

// The vector has length 1 on a straight segment but is the raw tangent on a curve, so a caller
// that needs a unit vector must normalise it.
void WRoadNetwork::GetPointAndVecOnSegment(const WRoadSegment &segment, float t, UMath::Vector3 &point,
                                           UMath::Vector3 &vector) const
{
    GetPointOnSegment(segment, t, point);
    if (!segment.IsCurved())
    {
        GetSegmentForwardVector(segment, vector);
        return;
    }
    static USpline spline;
    BuildSegmentSpline(segment, spline);
    UMath::Vector4 tangent;
    spline.EvaluateTangent(t, tangent);
    vector = XYZ(tangent);
}

void WRoadNetwork::BuildSegmentSpline(const WRoadSegment &segment, USpline &spline) const
{
    UMath::Vector3 start, end;
    GetSegmentEndPoints(segment, start, end);
    BuildCurve(start, end, segment, spline);
}

float WRoadNetwork::GetLinePointIntersect(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &p,
                                          UMath::Vector3 &out, bool clamp)
{
    UMath::Vector3 ab = Sub(b, a);
    float length = RoadMath::Length(ab);
    // A line of no length (two nodes at one place) projects everything onto its start.
    if (!(length > 0.0f))
    {
        out = a;
        return 0.0f;
    }
    UMath::Vector3 dir = Scale(ab, 1.0f / length);
    float d = RoadMath::Dot(Sub(p, a), dir);
    if (clamp && d >= length)
    {
        out = b;
        return 1.0f;
    }
    if (clamp && d <= 0.0f)
    {
        out = a;
        return 0.0f;
    }
    out = Add(a, Scale(dir, d));
    return d / length;
}

// Works on the straight line between the nodes, so on a curved segment the point found lies on the
// chord, not on the road.
float WRoadNetwork::GetSegmentPointIntersect(const WRoadSegment &segment, const UMath::Vector3 &p, UMath::Vector3 &out,
                                             bool clamp) const
{
    UMath::Vector3 start, end;
    GetSegmentEndPoints(segment, start, end);
    return GetLinePointIntersect(start, end, p, out, clamp);
}

namespace
{
// Traffic lanes at end of the segment that drive towards node (the given end or the other one).
bool HasTrafficTowards(const WRoadSegment &s, int end, int towards)
{
    bool inverted = end == 0 ? s.IsStartInverted() : s.IsEndInverted();
    // Lanes towards end 1 are the forward ones and those towards end 0 the backward ones; an
    // inverted end swaps the two.
    bool forwardSide = (towards == 1) != inverted;
    return WRoadNetwork::Get().GetSegmentProfile(s, end).GetNumTrafficLanes(forwardSide) > 0;
}
} // namespace

// Picks, among the other segments with traffic driving into the node, the one that comes first by
// the side rule below, and returns its index. Returns -1 if the node joins fewer than three
// segments, if this segment has no lanes towards the node, or if no other qualifies.
int WRoadNetwork::GetRightMostTrafficEntrance(const WRoadNode &node, const WRoadSegment &segment) const
{
    // Index by pointer difference, so node has to be an element of fNodes.
    unsigned int nodeIndex = static_cast<unsigned int>(&node - fNodes);
    int end = segment.fNodeIndex[1] == nodeIndex ? 1 : 0;
    if (node.fNumSegments <= 2 || !HasTrafficTowards(segment, end, end))
        return -1;
    // Arriving through the node: the handle there points back into the segment.
    const int8_t *h = end == 0 ? segment.vStartHandle : segment.vEndHandle;
    float ax = -static_cast<float>(h[0]), az = -static_cast<float>(h[2]);
    int best = -1;
    float bestL = 0.0f, bestX = 0.0f, bestZ = 0.0f;
    for (unsigned int i = 0; i < node.fNumSegments; ++i)
    {
        unsigned int index = node.fSegmentIndex[i];
        if (index >= fNumSegments || index == static_cast<unsigned int>(segment.fIndex))
            continue;
        const WRoadSegment &t = fSegments[index];
        int nodeEnd = t.fNodeIndex[1] == nodeIndex ? 1 : 0;
        int farEnd = 1 - nodeEnd;
        // The lanes are read at the far end, where traffic enters this segment on its way to the
        // node.
        if (!HasTrafficTowards(t, farEnd, nodeEnd))
            continue;
        const UMath::Vector3 &far = fNodes[t.fNodeIndex[farEnd]].fPosition;
        float vx = far.x - node.fPosition.x, vz = far.z - node.fPosition.z;
        float l = vx * az - ax * vz;
        bool replace = best < 0;
        // A segment with l >= 0 beats one with l < 0: arriving along (0, 1), one towards (1, 0)
        // has l = 1 and wins over one towards (-1, 0) with l = -1. On the same side the cross
        // product decides, and a tie goes to the later slot.
        if (!replace && l >= 0.0f && bestL < 0.0f)
            replace = true;
        else if (!replace && (l >= 0.0f) == (bestL >= 0.0f) && bestX * vz - vx * bestZ >= 0.0f)
            replace = true;
        if (replace)
        {
            best = static_cast<int>(index);
            bestL = l;
            bestX = vx;
            bestZ = vz;
        }
    }
    return best;
}

// Returns the first segment in slot order that is neither the excluded one nor a decision segment,
// or null if there is none.
const WRoadSegment *GetAttachedDirectionalSegment(const WRoadNode &node, int excludedIndex)
{
    WRoadNetwork &net = WRoadNetwork::Get();
    for (unsigned int i = 0; i < node.fNumSegments; ++i)
    {
        const WRoadSegment &s = net.GetSegment(node.fSegmentIndex[i]);
        if (s.fIndex != excludedIndex && !s.IsDecision())
            return &s;
    }
    return nullptr;
}

// Race route -------------------------------------------------------------------------------------

void WRoadNetwork::ResetRaceSegments()
{
    for (unsigned int i = 0; i < fNumSegments; ++i)
        fSegments[i].fFlags &= static_cast<uint16_t>(~(WRoadSegment::kInRace | WRoadSegment::kRaceRouteForward));
    fValidRaceFilter = false;
}

// Adds to the marks already there, so several paths can be joined; call ResetRaceSegments first to
// start a new route. Direction comes from neighbouring pairs, so a path of one segment is marked
// as in the race but gets no direction.
void WRoadNetwork::AddRaceSegments(const WRoadNav &nav)
{
    if (nav.GetNavType() != WRoadNav::kTypePath)
        return;
    int count = nav.GetNumPathSegments();
    for (int i = 0; i < count; ++i)
    {
        unsigned int s = nav.GetPathSegment(i);
        if (s >= fNumSegments)
            continue;
        fSegments[s].SetFlag(WRoadSegment::kInRace, true);
        if (i + 1 < count && nav.GetPathSegment(i + 1) < fNumSegments)
            FlagSegmentRaceDirection(s, nav.GetPathSegment(i + 1));
    }
}

// For travel from a to b: a runs forward if its start is not the shared node, b if its start is.
// With a from node 4 to 7 and b from 9 to 7, a is forward and b is not. Along a path a middle
// segment is set twice, first as b and then as a.
void WRoadNetwork::FlagSegmentRaceDirection(unsigned int a, unsigned int b)
{
    WRoadSegment &sa = fSegments[a];
    WRoadSegment &sb = fSegments[b];
    bool aStartInB = sa.fNodeIndex[0] == sb.fNodeIndex[0] || sa.fNodeIndex[0] == sb.fNodeIndex[1];
    sa.SetFlag(WRoadSegment::kRaceRouteForward, !aStartInB);
    bool bStartInA = sb.fNodeIndex[0] == sa.fNodeIndex[0] || sb.fNodeIndex[0] == sa.fNodeIndex[1];
    sb.SetFlag(WRoadSegment::kRaceRouteForward, bStartInA);
}

// Shortcuts --------------------------------------------------------------------------------------

void WRoadNetwork::ResetShortcuts()
{
    for (unsigned int i = 0; i < fNumSegments; ++i)
        fSegments[i].SetFlag(WRoadSegment::kShortcut, false);
    for (unsigned int i = 0; i < fNumRoads; ++i)
        fRoads[i].nShortcut = WRoad::kNoShortcut;
}

// Turns each shortcut marker of the race into a road number, then flags the segments of the
// numbered roads. Outside a race the reset alone takes effect, so no shortcut is left over.
void WRoadNetwork::ResolveShortcuts()
{
    ResetShortcuts();
    GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *params = status != nullptr ? status->GetRaceParameters() : nullptr;
    if (params == nullptr)
        return;
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetDecisionFilter(true);
    // 255 means "none", so no more shortcuts than that can be named.
    unsigned int count = std::min(params->GetNumShortcuts(), static_cast<unsigned int>(WRoad::kNoShortcut));
    for (unsigned int i = 0; i < count; ++i)
    {
        const GRaceParameters::Marker *marker = params->GetShortcut(i);
        if (marker == nullptr)
            continue;
        nav.InitAtPoint(marker->mPosition, marker->mDirection, true, 1.0f);
        if (!nav.IsValid())
            continue;
        // The number is kept by the road, not the segment, so of two markers on one road the later
        // one wins.
        if (WRoad *road = GetSegmentRoad(fSegments[nav.GetSegmentInd()]))
            road->nShortcut = static_cast<uint8_t>(i);
    }
    // A second pass, because a marker finds one segment while its road may have many.
    for (unsigned int i = 0; i < fNumSegments; ++i)
    {
        const WRoad *road = GetSegmentRoad(fSegments[i]);
        fSegments[i].SetFlag(WRoadSegment::kShortcut, road != nullptr && road->nShortcut != WRoad::kNoShortcut);
    }
}

// Barriers ---------------------------------------------------------------------------------------

void WRoadNetwork::ResetBarriers()
{
    for (unsigned int i = 0; i < fNumSegments; ++i)
        fSegments[i].fFlags &=
            static_cast<uint16_t>(~(WRoadSegment::kCrossesBarrier | WRoadSegment::kCrossesDriveThroughBarrier));
}

// Fills exempt with road indices and returns how many slots to look at. A marker that finds no
// road leaves -1 in its slot, and that slot still counts.
unsigned int WRoadNetwork::FindBarrierExemptions(int exempt[kMaxExemptions]) const
{
    for (unsigned int i = 0; i < kMaxExemptions; ++i)
        exempt[i] = -1;
    GRaceStatus *status = GRaceStatus::Get();
    if (status == nullptr)
        return 0;
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetDecisionFilter(true);
    const GRaceParameters *params = status->GetRaceParameters();
    if (params == nullptr)
    {
        nav.InitAtPoint(kRoamingExemptionPoint, kRoamingExemptionDirection, true, 1.0f);
        if (!nav.IsValid())
            return 0;
        exempt[0] = fSegments[nav.GetSegmentInd()].fRoadID;
        return 1;
    }
    unsigned int count = std::min(params->GetNumBarrierExemptions(), kMaxExemptions);
    for (unsigned int i = 0; i < count; ++i)
    {
        const GRaceParameters::Marker *marker = params->GetBarrierExemption(i);
        if (marker == nullptr)
            continue;
        nav.InitAtPoint(marker->mPosition, marker->mDirection, true, 1.0f);
        if (nav.IsValid())
            exempt[i] = fSegments[nav.GetSegmentInd()].fRoadID;
    }
    return count;
}

// Flags the segments that an enabled barrier cuts. The grid narrows the search to the cells along
// the barrier, and SegmentCrossesBarrier then decides. The reset comes before the early return, so
// old flags go even when there is no grid.
void WRoadNetwork::ResolveBarriers()
{
    ResetBarriers();
    int exempt[kMaxExemptions];
    unsigned int numExempt = FindBarrierExemptions(exempt);
    const WGrid *grid = WGrid::Get();
    if (grid == nullptr || fNumSegments == 0)
        return;
    std::vector<uint16_t> segments;
    for (int b = 0; b < TheTrackPathManager.GetNumBarriers(); ++b)
    {
        const TrackPathBarrier &barrier = *TheTrackPathManager.GetBarrier(b);
        if (!barrier.Enabled)
            continue;
        // Track coordinates (x, y) become world x = -y and z = x: the point (3, 5) lands at x =
        // -5, z = 3. SegmentCrossesBarrier turns world points back the other way.
        UMath::Vector4 line[2] = {{-barrier.Points[0].y, 0.0f, barrier.Points[0].x, 1.0f},
                                  {-barrier.Points[1].y, 0.0f, barrier.Points[1].x, 1.0f}};
        SegmentCells cells;
        grid->FindNodes(line, cells);
        GatherSegments(*grid, cells.begin(), static_cast<unsigned int>(cells.size()), segments);
        for (uint16_t s : segments)
        {
            WRoadSegment &segment = fSegments[s];
            if (!SegmentCrossesBarrier(segment, barrier))
                continue;
            bool exempted = false;
            // Exemptions hold for a whole road. The test for a negative road keeps segments
            // without one from matching the -1 of an empty slot.
            for (unsigned int e = 0; e < numExempt; ++e)
                exempted |= segment.fRoadID >= 0 && exempt[e] == segment.fRoadID;
            if (exempted)
                continue;
            // A player barrier sets a flag of its own, so the two kinds can be told apart; a
            // segment cut by both carries both.
            segment.SetFlag(barrier.PlayerBarrier ? WRoadSegment::kCrossesDriveThroughBarrier
                                                  : WRoadSegment::kCrossesBarrier,
                            true);
        }
    }
}

// Collects the road segments of the given cells into out, dropping what it held and any index past
// the segment count.
void WRoadNetwork::GatherSegments(const WGrid &grid, const uint32_t *cells, unsigned int numCells,
                                  std::vector<uint16_t> &out)
{
    out.clear();
    for (unsigned int i = 0; i < numCells; ++i)
    {
        const WGridNode *node = grid.GetNode(cells[i]);
        if (node == nullptr)
            continue;
        for (WGridNode::iterator it(node, WGrid_kRoadSegment); it.Valid(); ++it)
            if (*it < fNumSegments)
                out.push_back(static_cast<uint16_t>(*it));
    }
    // A segment can lie in several cells; sorting brings the repeats together so that unique can
    // remove them and each is tested once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// One piece for each 10 m begun, and at least 4 so that a short curve keeps its shape: 73 m gives
// 8 pieces, 25 m gives 4.
int WRoadNetwork::BarrierPieces(const WRoadSegment &segment)
{
    return std::max(4, static_cast<int>(std::ceil(segment.GetLength() * 0.1f)));
}

// Walks the segment as a chain of straight pieces and stops at the first that meets the barrier.
// Straight segments go through the spline as well.
bool WRoadNetwork::SegmentCrossesBarrier(const WRoadSegment &segment, const TrackPathBarrier &barrier) const
{
    USpline spline;
    BuildSegmentSpline(segment, spline);
    int n = BarrierPieces(segment);
    bVector2 previous(0.0f, 0.0f);
    for (int i = 0; i <= n; ++i)
    {
        UMath::Vector4 p;
        spline.EvaluateSpline(static_cast<float>(i) / static_cast<float>(n), p);
        // Back into track coordinates, the reverse of the mapping in ResolveBarriers; both lines
        // must be in the same plane for the test.
        bVector2 point(p.z, -p.x);
        // The first point only starts the chain; testing it would draw a false line from the
        // origin.
        if (i >= 1 && DoLinesIntersect(previous, point, barrier.Points[0], barrier.Points[1]))
            return true;
        previous = point;
    }
    return false;
}
