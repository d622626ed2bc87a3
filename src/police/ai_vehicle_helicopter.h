#pragma once
// AIVehicleHelicopter ("AIVehicleHelicopter"): the AI of the police helicopter, a pursuit vehicle
// that flies instead of driving. Its actions set a drive target and speed, a point to look at and
// a velocity to match; each simulation step OnDriving turns these into a desired velocity and a
// facing for the flight behaviour (ISimpleChopper), keeping above the heli sheet and out of the
// way of player 1's camera. It sights its target from the air, burns fuel and, once the fuel is
// gone, takes the exit goal. At most one helicopter AI is registered at a time (gHeliVehicle).
// Allocated from FastMem by the behaviour factory; owns nothing beyond its base's. Main thread
// only. World axes (y up), m, m/s, s.
#include "police/ai_vehicle_pursuit.h"
#include "police/iai_helicopter.h"
#include "track/heli_sheet.h"

class ISimpleChopper;

// Tunable globals of the helicopter AI.
extern float kHeliVisualSphere;  // m: seen all round inside it; twice it bounds the last-seen memory
extern int bIgnoreHeliSheet;     // set: sheet checks skipped, maximum deceleration asked for
extern int NeverIgnoreHeliSheet; // set: the skid-hit modes leave bIgnoreHeliSheet clear
extern float Exit_Height;        // m above the player that the exit manoeuvre flies at

class AIVehicleHelicopter : public AIVehiclePursuit, public IAIHelicopter
{
  public:
    static constexpr float kFuelAtConstruction = 30.0f;    // s
    static constexpr float kSheetStartElevation = 1000.0f; // the sheet caches' first answer
    static constexpr float kDefaultLOSDistance = 250.0f;   // m, when the level gives no range
    static constexpr float kLastSeenRadius = 20.0f;        // m around the last sighting still "seen"
    static constexpr float kSightLift = 1.0f;              // m above the target the sight segment ends

    static Behavior *Construct(const BehaviorParams &params);

    explicit AIVehicleHelicopter(const BehaviorParams &params);
    ~AIVehicleHelicopter() override;

    // Behavior
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // AIVehicle
    void Update(float dT) override;
    void OnDriving(float dT) override;

    // IPursuitAI
    bool CanSeeTarget(AITarget *target) override;

    // IAIHelicopter
    float GetDesiredHeightOverDest() const override { return mHeight; }
    void SetDesiredHeightOverDest(float height) override { mHeight = height; }
    void SetLookAtPosition(UMath::Vector3 position) override { mLookAtPosition = position; }
    UMath::Vector3 GetLookAtPosition() const override { return mLookAtPosition; }
    void SetDestinationVelocity(const UMath::Vector3 &velocity) override { mDestinationVelocity = velocity; }
    void SteerToNav(WRoadNav *navigator, float height, float speed, bool stopAtDestination) override;
    bool StartPathToPoint(UMath::Vector3 &point) override;
    bool StrafeToDestIsSet() const override { return mStrafeToDest; }
    void SetStrafeToDest(bool strafe) override { mStrafeToDest = strafe; }
    bool FilterHeliAltitude(UMath::Vector3 &point) override;
    void RestrictPointToRoadNet(UMath::Vector3 &point) override;
    void SetFuelFull() override;
    float GetFuelTimeRemaining() const override { return mHeliFuelTimeRemaining; }
    void SetShadowScale(float scale) override { mShadowScale = scale; }
    float GetShadowScale() const override { return mShadowScale; }
    void SetDustStormIntensity(float intensity) override { mDustStormIntensity = intensity; }
    float GetDustStormIntensity() const override { return mDustStormIntensity; }

    virtual HeliSheetCoordinate &GetHeliSheetCoord() { return mHeliSheetCoord; }

    const UMath::Vector3 &GetDestinationVelocity() const { return mDestinationVelocity; }
    const UMath::Vector3 &GetLastPlaceHeliSawPerp() const { return mLastPlaceHeliSawPerp; }
    bool IsPerpHiddenFromMe() const { return mPerpHiddenFromMe; }

    // The vertical velocity (m/s) asked for at a height error dy (m, destination above the
    // working position positive) with the destination climbing at vy (m/s).
    static float VerticalCommand(float dy, float vy);

  private:
    void UpdateFuel(float dT);
    void UpdateShadow();
    // The sight range (m) for targets beyond the visual sphere.
    float SightRange(const class IPerpetrator *iperp) const;
    bool IsSightBlocked(const UMath::Vector3 &from, const UMath::Vector3 &to) const;
    // Braking: asks the flight for maximum deceleration when the destination is near at the
    // closing speed c (m/s; c0 without the destination's motion) over distance m (m).
    void Brake(float m, float c, float c0, float speed);
    // The sheet under the look-ahead L and working position W of a body at P flying at speed
    // (m/s); may raise the destination D, fill the smoothing velocity S and correct the body's
    // velocity. True when the sheet was found under W.
    bool CheckHeliSheet(const UMath::Vector3 &P, const UMath::Vector3 &L, const UMath::Vector3 &W, float speed,
                        UMath::Vector3 &D, UMath::Vector3 &S);
    void AvoidCamera(UMath::Vector3 &dest);

    UMath::Vector3 mDestinationVelocity; // m/s of the destination
    UMath::Vector3 mLookAtPosition;      // where the nose turns to
    UMath::Vector3 mLastPlaceHeliSawPerp;
    float mHeight; // m over the destination
    bool mStrafeToDest;
    bool mPerpHiddenFromMe;       // a perpetrator hidden from helicopters was lost from sight
    float mHeliFuelTimeRemaining; // s
    float mShadowScale;           // handed to the renderer unclamped
    float mDustStormIntensity;
    HeliSheetCoordinate mHeliSheetCoord;          // destination points
    HeliSheetCoordinate mSecondaryHeliSheetCoord; // the 0.45-s working position
    HeliSheetCoordinate mThirdHeliSheetCoord;     // the 0.65-s look-ahead position
    ISimpleChopper *mISimpleChopper;
};

// The one registered helicopter AI, null when none.
extern AIVehicleHelicopter *gHeliVehicle;
// Whether a helicopter AI is registered.
bool HeliVehicleActive();
