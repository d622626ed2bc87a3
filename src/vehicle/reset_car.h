#pragma once
// ResetCar ("ResetCar"): the RESET mechanic of a car. While the car drives on good ground it keeps
// up to four recent safe positions; it puts the car back on the road when the car has lain flipped
// for more than kFlippedTime, when the human car has left the world's surface, when the car is in
// a reset-to-point zone, or when asked through IResetable. A reset places the car with the
// vehicle's ground placement, makes it invulnerable for kInvulnerableTime and queues
// EVehicleReset. Its check runs on its own "Physics" task every step. Main thread only.
#include "base/umath.h"
#include "physics/behavior.h"
#include "track/path_zone.h"
#include "vehicle/iresetable.h"
#include "world/road_nav_cookie.h"

class ICollisionBody;
class ISuspension;
class IRBVehicle;
struct HSIMTASK__;

// A recorded reset position.
struct ResetCookie
{
    UMath::Vector3 position;  // world position of the car's body, m
    unsigned int flags;       // 1: recorded while driving (may move to the nearest road); 0: set
    UMath::Vector3 direction; // the car's forward vector
    float time;               // s of simulation time at recording
};

class ResetCar : public VehicleBehavior, public IResetable
{
  public:
    static constexpr float kFlippedTime = 4.0f;      // s flipped over before a reset
    static constexpr float kInvulnerableTime = 2.0f; // s without damage after a reset
    static constexpr float kCookieSpacing = 2.0f;    // m between recorded positions
    static constexpr float kRoadHeightRange = 6.0f;  // m the road point may lie above or below
    static constexpr float kWorldHeightRange = 3.5f; // m the ground may differ from the cookie

    static Behavior *Construct(const BehaviorParams &params);

    explicit ResetCar(const BehaviorParams &params);
    ~ResetCar() override;

    // Behavior
    void Reset() override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // IResetable
    bool HasResetPosition() override;
    bool ResetVehicle(bool manual) override;
    void SetResetPosition(const UMath::Vector3 &position, const UMath::Vector3 &direction) override;
    void ClearResetPosition() override;

    float GetFlippedOver() const { return mFlippedOver; }
    HSIMTASK__ *GetCheckTask() const { return mCheckTask; }
    const CookieTrail<ResetCookie, 4> &GetCookies() const { return mCookies; }

  private:
    void Check(float dT);
    void TrackFlip(float dT);
    bool CanRecord() const;
    bool ValidTerrain(unsigned int n) const;
    bool ShouldReset() const;
    bool CheckZone(eTrackPathZoneType type);
    bool FindNearestRoad(ResetCookie &cookie) const;
    bool ResetTo(const UMath::Vector3 &position, const UMath::Vector3 &direction, bool manual);

    float mFlippedOver; // s counted as flipped
    CookieTrail<ResetCookie, 4> mCookies;
    ICollisionBody *mCollisionBody;
    ISuspension *mSuspension;
    IRBVehicle *mVehicleBody;
    HSIMTASK__ *mCheckTask;
};
