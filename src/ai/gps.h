#pragma once
// Gps: route guidance for the player's car. Engaged with a destination, it plans a road path there
// with the path finder, follows the first player's car along it on every simulation step (task
// "GPS" in "WorldUpdate"), raises EGPSFinished on arrival within 30 m and EGPSLost when the car has
// left the path and strays too far, and draws the arrow model "MARKER_DIRECTION_AID" in player 1's
// driving view, pointing at a spot a little ahead on the path. One instance at most (created by
// name "Gps"); owns its navigator and the arrow model (a slot of the model pool; none when the
// pool is missing or full, and then nothing is drawn). The arrow's matrix comes from the
// renderer's per-frame memory. Main thread only: Update in the simulation, Render in the frame.
#include "base/umath.h"
#include "base/utl_listable.h"
#include "sim/sim_activity.h"
#include "world/road_nav.h"

#include <cstddef>

class eModel;
struct bVector3;
class eView;
struct HSIMTASK__;

class Gps : public Sim::Activity, public UTL::Collections::Singleton<Gps>
{
  public:
    enum eGPSState
    {
        GPS_DOWN = 0,      // off
        GPS_SEARCHING = 1, // the car is off the planned path
        GPS_TRACKING = 2,  // the car is on it
    };

    Gps();
    ~Gps() override;
    Gps(const Gps &) = delete;
    Gps &operator=(const Gps &) = delete;

    // The existing instance when there is one.
    static Sim::IActivity *Construct(Sim::Param params);

    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    bool OnTask(HSIMTASK__ *task, float dT) override;

    // Plans a path from the player's car to target (world m); maxDeviation (m) below 0.1 means
    // 200. False, with guidance off and nothing raised, without a car, a road or a path.
    bool Engage(const UMath::Vector3 &target, float maxDeviation);
    void Disengage() { mState = GPS_DOWN; }
    // One simulation step of dT seconds.
    void Update(float dT);
    // Draws the arrow when view is player 1's driving view and nothing hides it.
    void Render(eView *view);

    eGPSState GetState() const { return mState; }
    const UMath::Vector3 &GetTarget() const { return mTarget; }
    const UMath::Vector3 &GetPosition() const { return mPosition; }   // guidance point, world m
    const UMath::Vector3 &GetDirection() const { return mDirection; } // unit path direction there
    float GetPathDist() const { return mPathDist; }                   // m ahead of the car
    float GetMaxDeviation() const { return mMaxDeviation; }           // m
    float GetDeviation() const { return mDeviation; }                 // 0 to 1, while searching
    float GetAngle() const { return mAngle; }                         // arrow heading, radians
    float GetScale() const { return mScale; }                         // pulse phase, 0 to 1
    bool IsDrawn() const { return mDrawn; }
    eModel *GetArrowModel() const { return mArrowModel; }

  private:
    bool JoinPath(const UMath::Vector3 &position, const UMath::Vector3 &heading);
    void AdvanceGuidancePoint(const UMath::Vector3 &velocity, float dT);
    bool MeasureDeviation(const UMath::Vector3 &position);
    bool ShouldRender(const eView *view) const;
    float UpdatePulse(float dT);
    bool ArrowPosition(eView *view, bVector3 &position) const;
    void TurnArrow(float desired, float dT);

    UMath::Vector3 mTarget; // the destination, world m
    HSIMTASK__ *mTask;
    UMath::Vector3 mPosition; // the guidance point, mPathDist ahead on the path
    eModel *mArrowModel;
    UMath::Vector3 mDirection; // unit
    eGPSState mState;
    WRoadNav mRoadNav;
    float mPathDist;     // m
    bool mDrawn;         // drawn since the last engage: the heading is smoothed from then on
    float mAngle;        // radians about the vertical, in [-pi, pi]
    float mScale;        // pulse phase while searching
    float mMaxDeviation; // m
    float mDeviation;    // distance to the guidance point over mMaxDeviation, while searching
};

// The destination the scripts last navigated the player to (simulation axes).
extern UMath::Vector3 gGPSDestination;

// The game's access to the guidance; all do nothing (or give false) when no Gps exists.
bool GPS_Engage(const UMath::Vector3 &target, float maxDeviation);
void GPS_Disengage();
bool GPS_IsEngaged();
// Once per view and frame, from the display frame.
void RenderGpsArrows(eView *view);
