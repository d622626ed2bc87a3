#pragma once
// WRoadNav: a vehicle's place on the road network: a segment, the node ahead, the time along the
// segment, a lateral lane offset (metres to the right of the direction of travel) and the lane
// curve through that offset; with the cookie trail on, also the left and right edges of the band
// the vehicle may drive in. Owns its cookie trail unless the owner supplies one, and a path array
// of 510 segments from the first path. Main thread only.
#include "base/bspline.h"
#include "base/bvector.h"
#include "base/umath.h"
#include "world/road_nav_cookie.h"

#include <cstdint>

class IBody;
class IVehicleAI;
struct WRoadProfile;
struct WRoadSegment;

class WRoadNav
{
  public:
    enum ENavType
    {
        kTypeNone = 0,
        kTypeTraffic = 1,
        kTypeDirection = 2,
        kTypePath = 3,
    };
    enum EPathType
    {
        kPathCop = 0,
        kPathNone = 1,
        kPathRacer = 2,
        kPathGPS = 3,
        kPathPlayer = 4,
        kPathChopper = 5,
        kPathRaceRoute = 6,
    };
    enum ELaneType
    {
        kLaneRacing = 0,
        kLaneTraffic = 1,
        kLaneDrag = 2,
        kLaneCop = 3,
        kLaneCopReckless = 4,
        kLaneReset = 5,
        kLaneStartingGrid = 6,
        kLaneAny = 7,
        kLaneMax = 8,
    };
    static constexpr int kMaxPathSegments = 510;
    static constexpr unsigned int kNoShortcut = 255;

    WRoadNav();
    virtual ~WRoadNav();
    WRoadNav(const WRoadNav &) = delete;
    WRoadNav &operator=(const WRoadNav &) = delete;

    void Reset();
    void SetNavType(ENavType type) { fNavType = type; }
    void SetPathType(EPathType type) { fPathType = type; }
    void SetLaneType(ELaneType type) { fLaneType = type; }
    void SetRaceFilter(bool on) { bRaceFilter = on; }
    void SetTrafficFilter(bool on) { bTrafficFilter = on; }
    void SetCopFilter(bool on) { bCopFilter = on; }
    void SetDecisionFilter(bool on) { bDecisionFilter = on; }
    void SetVehicle(IVehicleAI *vehicle);

    // Cookie trail: owned when switched on without one, else the owner's.
    void SetCookieTrail(bool on);
    void SetCookieTrail(CookieTrail<NavCookie, 32> *trail);
    void ClearCookieTrail();
    void ResetCookieTrail();

    // Advancing: by distance metres, choosing the next segment at each node by the direction (a
    // world vector; zero: straight on), along the path or as traffic; with the cookie trail on, in
    // steps of 1.1 x spacing with a cookie after each. speed (m/s) sets the spacing.
    void IncNavPosition(float distance, const UMath::Vector3 &direction, float speed);
    void PrivateIncNavPosition(float distance, const UMath::Vector3 &direction);
    void UpdateCookieTrail(float spacing);
    short GetNextOffset(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous);
    short GetNextTraffic(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous);
    void PullOver();
    bool CookieCutter(NavCookie &cookie, const bVector2 &point, float radius, bool passLeft, uint32_t flags) const;
    static void ClampCookieCentres(NavCookie *cookies, int count);
    // The index of the cookie just ahead of the point (2-D), or -1; the trail is read oldest first.
    int ClosestCookieAhead(const UMath::Vector3 &point) const;
    static int ClosestCookieAhead(const UMath::Vector3 &point, const NavCookie *cookies, int count);
    bool IsPointInCookieTrail(const UMath::Vector3 &point, float margin) const;
    bool IsSegmentInCookieTrail(int segment, bool fromStart) const;
    // Curvature (1/m) the trail asks of a vehicle at position moving at velocity.
    float CookieTrailCurvature(const UMath::Vector3 &position, const UMath::Vector3 &velocity) const;
    bool IsDeadEnd() const { return fDeadEnd != 0; }
    bool HasCookieTrail() const { return bCookieTrail; }
    int GetCookieIndex() const { return nCookieIndex; }

    // Avoidance and occlusion: once per AI update; holePunch cuts the vehicles about to be in the
    // way into a copy of the trail; fromBand looks along it from just inside the band when the car
    // is over one of its edges, where the edge at the car's own wheels would cut the look at once.
    void UpdateOccludedPosition(bool holePunch, bool fromBand = false);
    bool IsOverBandEdge() const { return mOutOfBounds > fVehicleHalfWidth; }
    // Well off the band: its side out by more than its width (into the next lane, on the pavement).
    bool IsWellOffBand() const { return mOutOfBounds > 2.0f * fVehicleHalfWidth; }
    void HolePunchAvoidables(NavCookie *cookies, int count, float lateral, float lateralSpeed);
    int FetchAvoidables(IBody **bodies, int max) const;
    bool IsOccluded() const { return bCookieTrail && (nRoadOcclusion != 0 || nAvoidableOcclusion != 0); }
    int IsOccludedByRoad() const { return nRoadOcclusion; }
    int IsOccludedByAvoidable() const { return nAvoidableOcclusion; }
    bool IsOccludedFromBehind() const { return bOccludedFromBehind; }
    const UMath::Vector3 &GetOccludedPosition() const { return fOccludedPosition; }
    const UMath::Vector3 &GetApexPosition() const { return fApexPosition; }
    float GetOccludingTrailSpeed() const { return fOccludingTrailSpeed; }
    float GetOutOfBounds() const { return mOutOfBounds; }
    const NavCookie &GetCurrentCookie() const { return mCurrentCookie; }

    // Placement.
    void InitAtPoint(const UMath::Vector3 &point, const UMath::Vector3 &direction, bool keepCentre,
                     float directionWeight);
    void InitAtSegment(short segment, float t, const UMath::Vector3 &point, const UMath::Vector3 &direction,
                       bool keepCentre);
    void InitAtSegment(short segment, const UMath::Vector3 &point, const UMath::Vector3 &direction, bool keepCentre);
    void InitAtSegment(short segment, char lane, float t);
    void InitAtPath(const UMath::Vector3 &point, bool keepCentre);
    void InitFromOtherNav(const WRoadNav &other, bool reverse);
    void InitLaneOffset(const UMath::Vector3 &point);
    void Reverse();

    // Lanes.
    float SnapToSelectableLane(float offset, short segment, int nodeInd) const;
    float SnapToSelectableLane(float offset) const;
    void SnapToSelectableLane();
    void ChangeLanes(float offset, float distance);
    bool UpdateLaneChange(float distance);
    bool IncLane(int direction);
    void ChangeDragLanes(int direction);
    bool ChangeDragDecision(int direction);
    bool CanTrafficSpawn();

    // Queries.
    bool IsWrongWay() const;
    bool IsOnLegalRoad() const;
    unsigned int GetShortcutNumber() const;
    bool MakeShortcutDecision(unsigned int number, unsigned int &cachedMask, unsigned int &allowedMask) const;
    unsigned int GetRoadSpeechId() const;
    bool OnPath() const;
    float DetermineVehicleHalfWidth() const;
    unsigned int FirstShortcutInPath() const;
    // -1 when no segment is within reach; else the segment, the closest point and t on it.
    int FindClosestSegmentInd(const UMath::Vector3 &point, const UMath::Vector3 &direction, float directionWeight,
                              UMath::Vector3 *closestPoint, float *t) const;
    float FindClosestOnSpline(const UMath::Vector3 &point, UMath::Vector3 &closestPoint, float &t, float step,
                              const WRoadSegment &segment) const;

    // Path (filled by the path finder).
    bool HasPath() const { return nPathSegments > 0; }
    int GetNumPathSegments() const { return nPathSegments; }
    int GetMaxPathSegments() const { return kMaxPathSegments; }
    unsigned short GetPathSegment(int i) const { return pPathSegments[i]; }
    bool IsSegmentInPath(unsigned int segment) const;
    // Takes a route in driving order (at most kMaxPathSegments).
    void SetPath(const unsigned short *segments, int count);
    // The path array, allocated once on first need and kept until the navigator goes.
    unsigned short *MaybeAllocatePathSegments();
    void SetPathGoal(unsigned short segment, float param)
    {
        nPathGoalSegment = segment;
        fPathGoalParam = param;
        bCrossedPathGoal = false;
    }
    unsigned short GetPathGoalSegment() const { return nPathGoalSegment; }
    float GetPathGoalParam() const { return fPathGoalParam; }
    // The closest point on the current path, the path's direction there, the segment and t.
    bool FindClosestOnPath(const UMath::Vector3 &point, UMath::Vector3 &closestPoint, UMath::Vector3 &direction,
                           short &segment, float &t) const;
    // Metres left along the path to the goal (shortcuts scaled by their road's factor).
    float GetPathDistanceRemaining() const;
    // Asks the path finder for a route to goal (entered along goalDirection when given);
    // shortcutsAllowed: one byte per race shortcut, needed for kPathRaceRoute.
    bool FindPath(const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                  const unsigned char *shortcutsAllowed);
    bool FindPathNow(const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                     const unsigned char *shortcutsAllowed);
    bool FindingPath() const;
    void CancelPathFinding();

    // Drivable and selectable lane types (bit t = lane type t) of each lane type.
    static unsigned int DrivableMask(ELaneType type);
    static unsigned int SelectableMask(ELaneType type);
    bool IsDrivable(unsigned int laneType) const { return (DrivableMask(fLaneType) >> laneType & 1u) != 0; }
    bool IsSelectable(unsigned int laneType) const { return (SelectableMask(fLaneType) >> laneType & 1u) != 0; }

    bool IsValid() const { return fValid; }
    ENavType GetNavType() const { return fNavType; }
    EPathType GetPathType() const { return fPathType; }
    ELaneType GetLaneType() const { return fLaneType; }
    bool GetRaceFilter() const { return bRaceFilter; }
    bool GetTrafficFilter() const { return bTrafficFilter; }
    bool GetDecisionFilter() const { return bDecisionFilter; }
    int GetSegmentInd() const { return fSegmentInd; }
    int GetNodeInd() const { return fNodeInd; }
    float GetSegmentTime() const { return fSegTime; }
    float GetCurvature() const { return fCurvature; }
    float GetVehicleHalfWidth() const { return fVehicleHalfWidth; }
    const UMath::Vector3 &GetPosition() const { return fPosition; }
    const UMath::Vector3 &GetLeftPosition() const { return fLeftPosition; }
    const UMath::Vector3 &GetRightPosition() const { return fRightPosition; }
    const UMath::Vector3 &GetForwardVector() const { return fForwardVector; }
    const UMath::Vector3 &GetStartPos() const { return fStartPos; }
    const UMath::Vector3 &GetEndPos() const { return fEndPos; }
    int GetLaneInd() const { return fLaneInd; }
    int GetToLaneInd() const { return fToLaneInd; }
    float GetLaneOffset() const { return fLaneOffset; }
    float GetFromLaneOffset() const { return fFromLaneOffset; }
    float GetToLaneOffset() const { return fToLaneOffset; }
    bool IsChangingLanes() const { return fLaneChangeDist > 0.0f; }
    const CookieTrail<NavCookie, 32> *GetCookieTrail() const { return pCookieTrail; }

    // Geometry of the lane curve (and the band edges with the cookie trail).
    void SetBoundPos(const WRoadSegment &segment, float offset, bool start);
    void SetControlPos(const WRoadSegment &segment, bool start);
    void SetStartEndPos(const WRoadSegment &segment, float startOffset, float endOffset);
    void SetStartEndControls(const WRoadSegment &segment);
    void RebuildSplines(const WRoadSegment &segment);
    void EvaluateSplines(const WRoadSegment &segment);

  protected:
    friend class AStarSearch; // writes finished routes and reads the requester's filters

    // A profile read in travel order at one end of the current segment.
    struct TravelProfile
    {
        const WRoadProfile *profile;
        bool facing; // stored order is travel order
        int middle;  // travel-order index of our side's first lane
        int Count() const;
        int Stored(int i) const;
        unsigned int Type(int i) const;
        float Width(int i) const;
        float SignedOffset(int i) const; // metres, growing from the driver's left to the right
    };
    TravelProfile GetTravelProfile(const WRoadSegment &segment, int nodeInd) const;
    // The same for travel towards node forwardTo of the segment (1: from node 0 to node 1).
    static TravelProfile GetTravelProfile(const WRoadSegment &segment, int nodeInd, int forwardTo);
    // The right vector at node end (0 or 1) of the segment, signed for the direction of travel.
    void GetRightVector(const WRoadSegment &segment, int end, UMath::Vector3 &out) const;
    // Outer edges of the run of adjacent drivable lanes around travel-order lane i.
    void GetDrivableRun(const TravelProfile &p, int i, float &lo, float &hi) const;
    // Distance of the point from the segment's curve, with the closest point and its t.
    float ProjectOnSegment(const WRoadSegment &segment, const UMath::Vector3 &point, UMath::Vector3 &closest,
                           float &t) const;
    // Placed on a segment of a network that is up (a navigator may outlive the network's data).
    bool OnRoad() const;
    // Whether the segment exists; else the navigator becomes invalid on segment 0.
    bool PlaceableOn(short segment);
    // The current segment's record; the navigator must be valid.
    const WRoadSegment &Segment() const;
    // Both ends at the given offsets, then controls, curves and the position.
    void Rebuild(const WRoadSegment &segment, float startOffset, float endOffset);
    // Advancing: the segment after the node ahead and how to enter it.
    short NextSegment(const UMath::Vector3 &direction, float &offset, int &nodeInd, bool &continuous);
    void TakeSegment(short segment, int nodeInd, float offset, bool continuous);
    bool ChainRejects(const WRoadSegment &link, bool fromStart, unsigned int &cached, unsigned int &allowed) const;
    float ScoreChain(const WRoadSegment &first, unsigned int node, const UMath::Vector3 &d, float best,
                     bool ranOffPath, unsigned int &cached, unsigned int &allowed) const;
    int FindPathIndex(unsigned int segment) const;
    // Occlusion steps.
    bool PassCookies(const UMath::Vector3 &p);
    void InterpolateCurrentCookie(const UMath::Vector3 &p, float s0);
    void LineOfSight(const UMath::Vector3 &p, const UMath::Vector3 &velocity, const NavCookie *cookies, int count);

    int nCookieIndex;
    CookieTrail<NavCookie, 32> *pCookieTrail;
    NavCookie mCurrentCookie;
    float mOutOfBounds;
    bool fValid;
    bool bRaceFilter;
    bool bTrafficFilter;
    bool bCopFilter;
    bool bDecisionFilter;
    bool bCookieTrail;
    bool bOwnsCookieTrail;
    int nRoadOcclusion;
    int nAvoidableOcclusion;
    bool bOccludedFromBehind;
    float fOccludingTrailSpeed;
    bVector2 vCookieTrailBoxMin;
    bVector2 vCookieTrailBoxMax;
    ENavType fNavType;
    EPathType fPathType;
    ELaneType fLaneType;
    IVehicleAI *pAIVehicle;
    float fVehicleHalfWidth;
    signed char fNodeInd;
    short fSegmentInd;
    float fSegTime;
    float fCurvature;
    UMath::Vector3 fPosition;
    UMath::Vector3 fLeftPosition;
    UMath::Vector3 fRightPosition;
    UMath::Vector3 fForwardVector;
    UMath::Vector3 fEndPos;
    UMath::Vector3 fStartPos;
    UMath::Vector3 fEndControl;
    UMath::Vector3 fStartControl;
    UMath::Vector3 fLeftEndPos;
    UMath::Vector3 fLeftStartPos;
    UMath::Vector3 fLeftEndControl;
    UMath::Vector3 fLeftStartControl;
    UMath::Vector3 fRightEndPos;
    UMath::Vector3 fRightStartPos;
    UMath::Vector3 fRightEndControl;
    UMath::Vector3 fRightStartControl;
    UMath::Vector3 fApexPosition;
    UMath::Vector3 fOccludedPosition;
    USpline fRoadSpline;
    USpline fLeftSpline;
    USpline fRightSpline;
    signed char fDeadEnd;
    signed char fLaneInd;
    signed char fFromLaneInd;
    signed char fToLaneInd;
    float fLaneOffset;
    float fFromLaneOffset;
    float fToLaneOffset;
    float fLaneChangeDist;
    float fLaneChangeInc;
    bool bCrossedPathGoal;
    unsigned short nPathGoalSegment;
    float fPathGoalParam;
    int nPathSegments;
    unsigned short *pPathSegments;
};

// Seconds until two points moving at constant velocities are closest (3.0 when they move
// alike); closingSpeed: how fast they approach along the line between them now.
float TimeToClosestApproach(const UMath::Vector3 &pa, const UMath::Vector3 &va, const UMath::Vector3 &pb,
                            const UMath::Vector3 &vb, float &closingSpeed);

// Random turns in the navigators' choice of the next segment.
extern bool bAiRandomTurns;

// A navigator with its own trail, handed to the base.
class WRoadNavWithCookies : public WRoadNav
{
  public:
    WRoadNavWithCookies() { SetCookieTrail(&mCookieTrail); }
    ~WRoadNavWithCookies() override { SetCookieTrail(static_cast<CookieTrail<NavCookie, 32> *>(nullptr)); }

  private:
    CookieTrail<NavCookie, 32> mCookieTrail;
};
