#pragma once
// WRoadNetwork: the city's road graph (lane profiles, nodes, segments, roads), read in place from
// the RNgp group of the world tree and never copied. The singleton exists from the simulation
// sub-system "WRoadNetwork"'s Init to its Shutdown; the records stay in the world chunk's memory.
// A group whose counts or indices do not fit its items is refused whole and the network stays
// invalid. Race, barrier and shortcut set-up write segment flags and road shortcut numbers in
// place. Main thread only.
#include "base/umath.h"

#include <cstdint>
#include <vector>

class UGroup;
class USpline;
class WGrid;
class WRoadNav;
struct TrackPathBarrier;

// One lane of a profile: type in bits 0-3, width in 4-17 and centre offset in 18-31 (signed, in
// 100/8191 m; the offset is to the right of the lane's own direction of travel).
struct WRoadLane
{
    static constexpr float kUnit = 100.0f / 8191.0f; // metres per width or offset unit

    uint32_t nBits;

    unsigned int GetBits(unsigned int start, unsigned int count) const
    {
        return (nBits >> start) & ((1u << count) - 1u);
    }
    int GetBitsSigned(unsigned int start, unsigned int count) const
    {
        unsigned int v = GetBits(start, count);
        unsigned int sign = 1u << (count - 1u);
        return static_cast<int>(v ^ sign) - static_cast<int>(sign);
    }
    unsigned int GetType() const { return GetBits(0, 4); }
    float GetWidth() const { return static_cast<float>(GetBitsSigned(4, 14)) * kUnit; }
    float GetOffset() const { return static_cast<float>(GetBitsSigned(18, 14)) * kUnit; }
    bool IsTrafficLane() const { return GetType() == kTrafficLaneType; }

    static constexpr unsigned int kTrafficLaneType = 1;
};
static_assert(sizeof(WRoadLane) == 4, "WRoadLane is one word");

// The cross-section of the road at a node. Lanes fMiddleZone.. run in the profile's forward
// direction, 0..fMiddleZone-1 backward; the kerb lane of a side is the one farthest from the middle.
struct WRoadProfile
{
    static constexpr unsigned int kMaxLanes = 15;

    uint8_t fNumZones;
    uint8_t fMiddleZone;
    uint8_t nPadding[2];
    WRoadLane mLanes[kMaxLanes];

    // Type-1 lanes only.
    int GetNumTrafficLanes(bool forward) const;
    int GetNthTrafficLane(int n, bool forward) const;
    int GetNthTrafficLaneFromCurb(int n, bool forward) const;
    int CountTrafficLanes() const;
};
static_assert(sizeof(WRoadProfile) == 64, "WRoadProfile is 64 bytes");

struct WRoadNode
{
    static constexpr unsigned int kMaxSegments = 7;

    UMath::Vector3 fPosition;
    int16_t fIndex;
    int16_t fProfileIndex; // negative: none
    uint8_t fNumSegments;
    uint8_t fPad;
    uint16_t fSegmentIndex[kMaxSegments];
};
static_assert(sizeof(WRoadNode) == 32, "WRoadNode is 32 bytes");

// Traversed forward from node 0 to node 1; straight unless curved, then a cubic shaped by handles.
struct WRoadSegment
{
    enum Flags : uint16_t
    {
        kDecision = 0x0001,
        kNoTraffic = 0x0002,
        kRaceRouteForward = 0x0004,
        kCopsXorTraffic = 0x0020,
        kOneWay = 0x0040,
        kShortcut = 0x0080,
        kCurved = 0x0100,
        kEndInverted = 0x0200,
        kStartInverted = 0x0400,
        kCrossesBarrier = 0x1000,
        kCrossesDriveThroughBarrier = 0x2000,
        kInRace = 0x8000,
    };
    static constexpr float kLengthUnit = 1000.0f / 65535.0f;       // metres per length unit
    static constexpr float kHandleUnit = 1000.0f / 65535.0f / 254.0f; // metres per handle unit squared

    uint16_t fNodeIndex[2];
    uint16_t nLength;
    int16_t fRoadID; // -1: none
    int16_t fIndex;
    uint16_t fFlags;
    uint16_t fEndHandleLength;
    uint16_t fStartHandleLength;
    int8_t vEndHandle[3];
    int8_t vStartHandle[3];

    bool IsDecision() const { return (fFlags & kDecision) != 0; }
    bool IsTrafficAllowed() const { return (fFlags & kNoTraffic) == 0; }
    bool ShouldCopsConsider() const { return IsTrafficAllowed() != ((fFlags & kCopsXorTraffic) != 0); }
    bool RaceRouteForward() const { return (fFlags & kRaceRouteForward) != 0; }
    bool IsOneWay() const { return (fFlags & kOneWay) != 0; }
    bool IsShortcut() const { return (fFlags & kShortcut) != 0; }
    bool IsCurved() const { return (fFlags & kCurved) != 0; }
    bool IsEndInverted() const { return (fFlags & kEndInverted) != 0; }
    bool IsStartInverted() const { return (fFlags & kStartInverted) != 0; }
    bool CrossesBarrier() const { return (fFlags & kCrossesBarrier) != 0; }
    bool CrossesDriveThroughBarrier() const { return (fFlags & kCrossesDriveThroughBarrier) != 0; }
    bool IsInRace() const { return (fFlags & kInRace) != 0; }
    void SetFlag(uint16_t flag, bool on) { fFlags = on ? (fFlags | flag) : (fFlags & ~flag); }

    float GetLength() const { return static_cast<float>(nLength) * kLengthUnit; }
    // Handle vectors in metres: direction (1/127 units) times length, halved.
    void GetStartHandle(UMath::Vector3 &out) const;
    void GetEndHandle(UMath::Vector3 &out) const;
};
static_assert(sizeof(WRoadSegment) == 22, "WRoadSegment is 22 bytes");

struct WRoad
{
    static constexpr uint8_t kNoShortcut = 255;

    uint16_t nScale; // 256 = 1.0
    uint16_t nLength;
    uint8_t nShortcut; // written at run time
    uint8_t nMinWidth;
    uint16_t nSpeechId;
};
static_assert(sizeof(WRoad) == 8, "WRoad is 8 bytes");

struct WRoadNetworkInfo
{
    uint16_t fNumProfiles;
    uint16_t fNumNodes;
    uint16_t fNumSegments;
    uint16_t fNumIntersections;
    uint16_t fNumRoads;
    uint16_t fNumJunctions;
    uint8_t fPad[2];
};
static_assert(sizeof(WRoadNetworkInfo) == 14, "WRoadNetworkInfo is 14 bytes");

// Counted for the memory figures only; no item is read for them.
struct WRoadIntersection
{
    UMath::Vector3 fPosition;
    int16_t fIndex;
    uint8_t fNumConnected;
    uint8_t fPad0;
    int16_t fConnected[7];
    uint8_t fNumEntrances;
    uint8_t fPad1;
    int16_t fEntrances[7];
    uint8_t fOccupied[7];
    uint8_t fPad[11];
};
static_assert(sizeof(WRoadIntersection) == 64, "WRoadIntersection is 64 bytes");

class WRoadNetwork
{
  public:
    static constexpr uint32_t kGroupTag = 0x524E6770;    // RNgp
    static constexpr uint32_t kHeaderTag = 0x524E6864;   // RNhd
    static constexpr uint32_t kProfilesTag = 0x524E7066; // RNpf
    static constexpr uint32_t kNodesTag = 0x524E6E64;    // RNnd
    static constexpr uint32_t kSegmentsTag = 0x524E7367; // RNsg
    static constexpr uint32_t kRoadsTag = 0x524E7264;    // RNrd
    static constexpr unsigned int kMaxExemptions = 4;

    static void Init();
    static void Shutdown();
    static bool Exists() { return fgRoadNetwork != nullptr; }
    static WRoadNetwork &Get() { return *fgRoadNetwork; }

    // Binds the RNgp group of a world tree: true when the network is valid afterwards. A refused
    // group is reported with the item and byte offset of the first fault.
    static bool BindData(const UGroup *root);

    static bool IsValid() { return fValid; }
    static bool HasValidTrafficRoads() { return fValidTrafficRoads; }
    static bool IsRaceFilterValid() { return fValidRaceFilter; }
    static void SetRaceFilterValid(bool valid) { fValidRaceFilter = valid; }
    static unsigned int GetNumProfiles() { return fNumProfiles; }
    static unsigned int GetNumNodes() { return fNumNodes; }
    static unsigned int GetNumSegments() { return fNumSegments; }
    static unsigned int GetNumRoads() { return fNumRoads; }
    static unsigned int GetNumIntersections() { return fNumIntersections; }
    static unsigned int GetTotalMemoryUsage() { return nTotalMemoryUsage; }
    static void IncSegmentStamp() { ++fSegmentStamp; }
    static unsigned int GetSegmentStamp() { return fSegmentStamp; }

    // Unchecked: indices below the counts.
    static const WRoadNode &GetNode(unsigned int i) { return fNodes[i]; }
    static WRoadSegment &GetSegment(unsigned int i) { return fSegments[i]; }
    static const WRoadProfile &GetProfile(unsigned int i) { return fProfiles[i]; }
    static WRoad &GetRoad(unsigned int i) { return fRoads[i]; }
    // Null when the segment has no road.
    static WRoad *GetSegmentRoad(const WRoadSegment &segment);
    static const WRoadProfile &GetInvalidProfile() { return fInvalidProfile; }

    // Segment queries.
    void GetSegmentNodes(const WRoadSegment &segment, const WRoadNode *nodes[2]) const;
    void GetSegmentEndPoints(const WRoadSegment &segment, UMath::Vector3 &start, UMath::Vector3 &end) const;
    // The other node; any node but the start node gives the start node.
    const WRoadNode &GetSegmentOppNode(const WRoadSegment &segment, const WRoadNode &node) const;
    const WRoadNode &GetSegmentOppNode(unsigned int segment, const WRoadNode &node) const;
    const WRoadProfile &GetSegmentProfile(const WRoadSegment &segment, int end) const;
    bool GetSegmentProfiles(const WRoadSegment &segment, const WRoadProfile *profiles[2]) const;
    void GetSegmentForwardVector(const WRoadSegment &segment, UMath::Vector3 &out) const;
    void GetSegmentForwardVector(unsigned int segment, UMath::Vector3 &out) const;
    bool GetSegmentTrafficLaneRightSide(const WRoadSegment &segment, int lane) const;
    int GetSegmentTrafficLaneInd(const WRoadSegment &segment, int n) const;
    int GetSegmentNumTrafficLanes(const WRoadSegment &segment) const;
    unsigned int GetSegmentShortcutNumber(const WRoadSegment &segment) const;
    // Of the segments whose traffic drives into the node, the one entering farthest to the right
    // of a car arriving along segment; -1 unless the node joins more than two segments and
    // segment's own traffic arrives there.
    int GetRightMostTrafficEntrance(const WRoadNode &node, const WRoadSegment &segment) const;

    // Geometry; t runs from 0 at the start node to 1 at the end node.
    void GetPointOnSegment(const WRoadSegment &segment, float t, UMath::Vector3 &out) const;
    void GetPointOnSegment(const UMath::Vector3 &start, const UMath::Vector3 &end, const WRoadSegment &segment,
                           float t, UMath::Vector3 &out) const;
    void GetSegmentCurveStep(const UMath::Vector3 &start, const UMath::Vector3 &end, const WRoadSegment &segment,
                             float t, UMath::Vector3 &out) const;
    void GetPointAndVecOnSegment(const WRoadSegment &segment, float t, UMath::Vector3 &point,
                                 UMath::Vector3 &vector) const;
    void BuildSegmentSpline(const WRoadSegment &segment, USpline &spline) const;
    // Parameter of p's projection on the line a-b (distance along it over |b - a|); with clamp the
    // projection stops at a (0) and b (1).
    static float GetLinePointIntersect(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &p,
                                       UMath::Vector3 &out, bool clamp);
    float GetSegmentPointIntersect(const WRoadSegment &segment, const UMath::Vector3 &p, UMath::Vector3 &out,
                                   bool clamp) const;

    // Race, shortcut and barrier set-up.
    void ResetRaceSegments();
    void AddRaceSegments(const WRoadNav &nav);
    void FlagSegmentRaceDirection(unsigned int a, unsigned int b);
    void ResetShortcuts();
    void ResolveShortcuts();
    void ResetBarriers();
    void ResolveBarriers();
    bool SegmentCrossesBarrier(const WRoadSegment &segment, const TrackPathBarrier &barrier) const;
    // Pieces a segment is cut into for the barrier test: max(4, ceil(length x 0.1)).
    static int BarrierPieces(const WRoadSegment &segment);
    // The road segments the grid lists in the cells (static and dynamic entries), each index below
    // the segment count once, ascending.
    static void GatherSegments(const WGrid &grid, const uint32_t *cells, unsigned int numCells,
                               std::vector<uint16_t> &out);

  private:
    WRoadNetwork() = default;
    static bool Refuse(const char *what, unsigned int offset);
    static bool CheckRecords();
    // Fills up to kMaxExemptions road indices; returns how many slots to test.
    unsigned int FindBarrierExemptions(int exempt[kMaxExemptions]) const;
    static void ClearData();

    static WRoadNetwork *fgRoadNetwork;
    static const WRoadProfile *fProfiles;
    static const WRoadNode *fNodes;
    static WRoadSegment *fSegments;
    static WRoad *fRoads;
    static unsigned int fNumProfiles;
    static unsigned int fNumNodes;
    static unsigned int fNumSegments;
    static unsigned int fNumRoads;
    static unsigned int fNumIntersections;
    static bool fValid;
    static bool fValidTrafficRoads;
    static bool fValidRaceFilter;
    static unsigned int fSegmentStamp;
    static unsigned int nProfileMemoryUsage;
    static unsigned int nNodeMemoryUsage;
    static unsigned int nSegmentMemoryUsage;
    static unsigned int nIntersectionMemoryUsage;
    static unsigned int nRoadMemoryUsage;
    static unsigned int nTotalMemoryUsage;
    static const WRoadProfile fInvalidProfile;
};

// The first attached segment other than excludedIndex that is not a decision segment, or null.
const WRoadSegment *GetAttachedDirectionalSegment(const WRoadNode &node, int excludedIndex);
