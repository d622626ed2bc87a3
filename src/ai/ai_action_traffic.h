#pragma once
// AIActionTraffic ("AIActionTraffic", score 0.1): drives a car as ordinary traffic. It keeps the
// drive-to navigator ahead on a traffic lane, drives the posted speed of the road (35 mph, or
// 55 mph on roads with more than three traffic lanes), slows for curves with a fixed grip and
// behind whatever occupies the road ahead, and stops after being hit by a player, police or racer
// car. Listens to its owner's collisions and to MSetTrafficSpeed on the port "AIAction" (filtered
// by the owner's world ID) from construction to destruction. Allocated from FastMem like every
// action; main thread only.
#include "ai/ai_action.h"
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "sim/icollision_listener.h"

class IInput;
class IRigidBody;
class MSetTrafficSpeed;
class WRoadNav;
struct HSIMABLE__;

namespace Vexil
{
struct _h_HHANDLER__;
}

class AIActionTraffic : public AIAction, public Sim::Collision::IListener
{
  public:
    enum eAccident
    {
        ACCIDENT_NONE = 0,
        ACCIDENT_INPROGRESS = 1,
        ACCIDENT_OVER = 2,
    };

    static constexpr float kScore = 0.1f;
    static constexpr float kMphToMps = 0.44703f;
    static constexpr float kDefaultSpeedMph = 35.0f;
    static constexpr float kHighwaySpeedMph = 55.0f;
    static constexpr int kHighwayLanes = 3;           // traffic lanes above which the highway speed applies
    static constexpr float kTrafficGrip = 0.6f;       // curve grip of an ordinary car (g)
    static constexpr float kCopGrip = 1.6f;           // curve grip of a police car (g)
    static constexpr float kMaxGain = 2.0f;           // m/s per s a traffic car may gain
    static constexpr float kAccidentCameraRange = 80.0f; // m from the camera within which bumps count
    static constexpr float kSlowBumpSpeed = 5.0f * kMphToMps; // m/s below which a bump after an accident is ignored
    static constexpr float kAccidentUpdates = 3.0f;   // updates an accident stays in progress
    static constexpr float kBeginLookAhead = 30.0f;   // m the navigator is put ahead on BeginAction

    static AIAction *Construct(AIActionParams *params);

    explicit AIActionTraffic(AIActionParams *params);
    ~AIActionTraffic() override;

    // AIAction
    bool CanBeAttempted(float dT) override;
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float dT) override;
    void FinishAction(float) override {}
    void Update(float dT) override;

    // Sim::Collision::IListener
    void OnCollision(const Sim::Collision::Info &info) override;

    void MessageSetSpeed(const MSetTrafficSpeed &message);

    // The drive speed (m/s) for a car moving at speed (m/s) over dT seconds.
    float ComputeSpeed(float speed, float dT);
    // Metres a car of mass kg (a tractor counting double) needs to stop from speed m/s.
    static float StoppingDistance(float speed, float mass, bool tractor);
    // The drive speed (m/s), at most limit, that lets a car moving at speed stop short of what
    // occludes its navigator's trail ahead: it closes on it no faster than that thing moves once
    // the gap is within the car's stopping distance.
    static float SpeedBehindOccluder(const WRoadNav &nav, const IRigidBody &body, float speed, float limit,
                                     bool tractor);
    // Keeps the navigator lookAhead metres ahead and rebuilds the drive-point frame.
    void UpdateNavPos(float lookAhead);

    eAccident GetAccident() const { return mAccident; }
    float GetAccidentTimer() const { return mAccidentTimer; }
    float GetTargetSpeedDefault() const { return mTargetSpeedDefault; } // m/s
    float GetTargetSpeedHighway() const { return mTargetSpeedHighway; } // m/s
    bool GetFixedSpeed() const { return mFixedSpeed; }
    bool IsTractor() const { return mIsTractor; }
    const UMath::Matrix4 &GetNavMatrix() const { return mNavMatrix; }

  private:
    void OnAccident(HSIMABLE__ *other, const UMath::Vector3 &closingVelocity, const UMath::Vector3 &position);
    bool IsCop() const;
    // The owner's pursuit while it is in one, else null.
    bool InPursuit(bool &perpInSight) const;
    void ApplyAccidentControls();
    // The curvature (1/m) of the arc from the car, as it heads, through its drive point.
    float CurvatureToDrivePoint() const;

    bool mFixedSpeed;
    float mTargetSpeedDefault; // m/s on ordinary roads
    float mTargetSpeedHighway; // m/s on roads with more than kHighwayLanes traffic lanes
    bool mIsTractor;
    IRigidBody *mRigidBody;
    IInput *mInput;
    Vexil::_h_HHANDLER__ *mSetSpeedHandler;
    Attrib::Gen::pursuitlevels mDefaultPursuitLevelAttrib; // "default"; reads 0 when absent
    UMath::Matrix4 mNavMatrix; // the drive point's frame: along the navigator, at the drive point
    eAccident mAccident;
    float mAccidentTimer; // updates left in ACCIDENT_INPROGRESS
};
