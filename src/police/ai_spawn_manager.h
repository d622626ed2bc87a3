#pragma once
// AISpawnManager: where on the road network a police car may appear, whether a spot is fair for
// one, and whether a car somewhere may be quietly recycled, judged from the camera of the first
// player's view (render view 1), the track's no-cop-spawn zones and the clearance to other
// vehicles. The ring of road segments near the camera is shared by every instance and gathered a
// little at a time (at most 20 segment tests and 5 slot checks a call). Allocates nothing. Main
// thread only.
#include "base/umath.h"

class AISpawnManager
{
  public:
    static constexpr int kMaxSpawnSegments = 50; // ring slots

    // The band, metres from the camera, in which a car may be made to appear.
    AISpawnManager(float minSpawnDist, float maxSpawnDist);
    virtual ~AISpawnManager();

    // The camera of render view 1 in simulation axes; zero while that view is not active.
    static void GetBasePosition(UMath::Vector3 &position);
    static void GetBaseForwardVector(UMath::Vector3 &forward);

    // Whether a car at position (world m) is out of the way enough to be recycled; radius unused.
    bool RespawnAvailable(const UMath::Vector3 &position, float radius) const;
    // A segment, traffic lane and parameter (0 to 1) along it where a car may appear now.
    bool GetSpawnLocation(short &segInd, char &laneInd, float &timeStep);
    // A random point of the segment on the next of its traffic lanes in turn; always true.
    bool GetSpawnPointOnSegment(short &segInd, char &laneInd, float &timeStep);
    // Whether checkPos (world m) is a fair spot: within the band (with bCheckDist), outside every
    // no-cop-spawn zone and clear of other vehicles (laneInd and nodeInd name the spot's lane).
    bool CheckSpawnPosition(const UMath::Vector3 &checkPos, bool checkLane, int laneInd, int nodeInd,
                            bool bCheckDist) const;
    // One bounded step of gathering the ring around where the camera will be in one second.
    void RefreshSpawnData();

    float GetMinSpawnDist() const { return mMinSpawnDist; } // m
    // How far (m, on the ground) position lies from the base the spawn band is measured from.
    static float DistanceFromBase(const UMath::Vector3 &position);
    float GetMaxSpawnDist() const { return mMaxSpawnDist; } // m

    // The ring and its cursors, for tests and debug display.
    struct GatherCursor
    {
        int segment;  // next road segment to test
        int slot;     // next ring slot to fill
        int validate; // next ring slot to validate
        int lane;     // lane counter taken in turn
    };
    static int GetSpawnSegment(int slot) { return mSpawnSegment[slot]; }
    static int GetNumSpawnSegments() { return mNumSpawnSegments; }
    static float GetMaxGatherDist() { return mMaxGatherDist; } // m
    static GatherCursor GetGatherCursor();

  private:
    static void GatherCentre(UMath::Vector3 &centre);
    static bool IsNearCentre(unsigned int segment, const UMath::Vector3 &centre);
    static void GatherSegments(const UMath::Vector3 &centre);
    static void ValidateSlots(const UMath::Vector3 &centre);

    float mMinSpawnDist; // m
    float mMaxSpawnDist; // m

    static float mMaxGatherDist; // m, the largest mMaxSpawnDist of any instance built so far
    static int mSpawnSegment[kMaxSpawnSegments]; // segment indices; -1 an empty slot
    static int mNumSpawnSegments;                // slots in use: grows to kMaxSpawnSegments, never shrinks
};
