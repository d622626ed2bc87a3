#pragma once
// SuspensionSimple: the SUSPENSION behaviour of cars the player does not drive ("SuspensionSimple").
// A cheaper relative of the racer model: four tyres (owned, allocated once at construction) with a
// slip-limited grip model, a spring, a digressive damper and an anti-roll bar per axle, drive and
// brake torques, aerodynamics through the chassis, a rear drift assist and a wall-steer assist.
// One force and one torque reach the rigid body per step; a car held asleep for more than 3 s
// skips its step. Units: m, s, kg, N, rad/s; slip angles in turns. Main thread only.
#include "attrib/attrib_classes.h"
#include "sim/icollision_listener.h"
#include "vehicle/chassis.h"
#include "vehicle/wheel.h"

class ICheater;
class IRigidBody;

// The loaded tyre's brake torque factor, applied to the foot-pound BRAKES and EBRAKE values: ten
// times the foot-pound conversion. Kept as the handling data is tuned for it (the trailer uses the
// plain 1.3558).
constexpr float kSimpleBrakeTorqueScale = 13.558f;

class SuspensionSimple : public Chassis, public Sim::Collision::IListener
{
  public:
    class Tire;

    static Behavior *Construct(const BehaviorParams &params);

    SuspensionSimple(const BehaviorParams &params, const SuspensionParams &suspension);
    ~SuspensionSimple() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    // IAttributeable: attribute changes need nothing.
    void OnAttributeChange(const Attrib::Collection *, unsigned int) {}

    // Sim::Collision::IListener: the wall-steer trigger.
    void OnCollision(const Sim::Collision::Info &info) override;

    // ISuspension
    float GetWheelTraction(unsigned int wheel) const override;
    unsigned int GetNumWheels() const override { return 4; }
    const UMath::Vector3 &GetWheelPos(unsigned int wheel) const override;
    const UMath::Vector3 &GetWheelLocalPos(unsigned int wheel) const override;
    UMath::Vector3 GetWheelCenterPos(unsigned int wheel) const override;
    float GetWheelLoad(unsigned int wheel) const override;
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override {}
    float GetWheelRoadHeight(unsigned int wheel) const override;
    bool IsWheelOnGround(unsigned int wheel) const override;
    float GetCompression(unsigned int wheel) const override;
    float GetWheelSlip(unsigned int wheel) const override;
    float GetToleratedSlip(unsigned int wheel) const override;
    float GetWheelSkid(unsigned int wheel) const override;
    float GetWheelSlipAngle(unsigned int wheel) const override;
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int wheel) const override;
    const SimSurface &GetWheelRoadSurface(unsigned int wheel) const override;
    const UMath::Vector3 &GetWheelVelocity(unsigned int wheel) const override;
    int GetNumWheelsOnGround() const override { return static_cast<int>(mNumWheelsOnGround); }
    float GetWheelAngularVelocity(int wheel) const override;
    void SetWheelAngularVelocity(int wheel, float velocity) override;
    float GetWheelSteer(unsigned int wheel) const override;
    float GetWheelRadius(unsigned int wheel) const override;
    float GetMaxSteering() const override { return mMaxSteering * (1.0f / 360.0f); }
    void MatchSpeed(float speed) override;

    // The pieces of a step, in the order OnTaskSimulate runs them. DoSteering gives the front
    // wheels' world headings (left is wheel 0) and applies the wall steer.
    void BeginTires(const Chassis::State &state);
    void DoDriftAssist(const Chassis::State &state);
    void DoAero(const Chassis::State &state);
    void DoDriveForces(const Chassis::State &state);
    void DoSteering(const Chassis::State &state, UMath::Vector3 &left, UMath::Vector3 &right);
    void DoWheelForces(Chassis::State &state);

    Tire &GetWheel(unsigned int i) { return *mTires[i]; }
    const Tire &GetWheel(unsigned int i) const { return *mTires[i]; }
    float GetAgainstWall() const { return mAgainstWall; }
    float GetSleepTime() const { return mSleepTime; }          // s
    float GetBottomOutLift() const { return mLastLift; }       // m, the last step's
    float GetCatchUp() const;                                  // the driver's catch-up value, 0 without one
    float CorneringFactor(const Chassis::State &state) const;  // k of the cornering term
    float DriftAssistBoost(const Chassis::State &state) const; // rear traction boost

  private:
    void CreateTires();
    const Tire &At(unsigned int wheel) const;
    // Adds the tyre's part of the step's force and torque once every tyre has its force.
    void ResolveTireForces(const Chassis::State &state, const float rideHeight[2]);

    BehaviorSpecsPtr<Attrib::Gen::brakes> mBrakeInfo;
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mSuspensionInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mDrivetrainInfo;
    // The collision body and the input are Chassis's mRBComplex and mInput.
    IRigidBody *mRB;
    ITransmission *mTrany;
    ICheater *mCheater;              // null unless the driver has a catch-up value
    float mWheelSteer[2];            // radians, front-left and front-right
    unsigned int mNumWheelsOnGround; // loaded wheels of the last step
    float mAgainstWall;              // signed wall-steer amount; 0 when none, cleared each step
    float mMaxSteering;              // degrees, the last step's lock
    float mSleepTime;                // s held asleep
    float mLastLift;                 // m
    Tire *mTires[4];
};

// One simple tyre: its wheel's ground probe plus the slip-limited tyre model. Forces in newtons
// along the tyre's lateral and heading axes; torques in N m about the axle. Allocated from the
// small-object allocator.
class SuspensionSimple::Tire : public Wheel
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *tire, std::size_t size);

    Tire(float radius, int index, const Attrib::Gen::tires *specs, const Attrib::Gen::brakes *brakes);

    // The per-step state: tolerated slip (m/s), lateral grip and traction scales; forces,
    // torque and slip permission cleared.
    void BeginFrame(float maxSlip, float gripBoost, float tractionBoost);
    // Returns the lateral force. k is the cornering factor.
    float UpdateLoaded(float lateralSpeed, float roadSpeed, float vehicleSpeed, float load, float dT, float k);
    void UpdateFree(float dT);
    // Every state of the tyre back to rest (Reset of the behaviour).
    void Clear();
    // Rolling at speed m/s.
    void MatchSpeed(float speed);
    // The car is asleep: no slip angle, spin, slip or road speed.
    void Stop();

    void SetBrake(float brake) { mBrake = brake; }
    void SetEBrake(float ebrake) { mEBrake = ebrake; }
    float GetBrake() const { return mBrake; }
    float GetEBrake() const { return mEBrake; }
    float GetRadius() const { return mRadius; }
    float GetAngularVelocity() const { return mAV; }
    void SetAngularVelocity(float w) { mAV = w; }
    float GetAngularAcc() const { return mAngularAcc; }
    float GetLoad() const { return mLoad; }
    float GetCurrentSlip() const { return mSlip; }
    float GetToleratedSlip() const { return mMaxSlip; }
    float GetSlipAngle() const { return mSlipAngle; }
    float GetRoadSpeed() const { return mRoadSpeed; }
    float GetLateralSpeed() const { return mLateralSpeed; }
    float GetLateralForce() const { return mLateralForce; }
    void SetLateralForce(float force) { mLateralForce = force; }
    float GetLongitudeForce() const { return mLongitudeForce; }
    void ApplyTorque(float torque) { mAppliedTorque += torque; }
    float GetAppliedTorque() const { return mAppliedTorque; }
    float GetTraction() const { return mTraction; }
    float GetTractionBoost() const { return mTractionBoost; }
    void SetTractionBoost(float boost) { mTractionBoost = boost; }
    void ScaleTractionBoost(float scale) { mTractionBoost *= scale; }
    float GetGripBoost() const { return mGripBoost; }
    bool IsBrakeLocked() const { return mBrakeLocked; }
    bool IsSlipAllowed() const { return mAllowSlip; }
    void AllowSlip(bool allow) { mAllowSlip = allow; }
    int GetIndex() const { return mWheelIndex; }
    int GetAxle() const { return mAxleIndex; }

  private:
    float Axle(const AxlePair &pair) const { return mAxleIndex == 0 ? pair.Front : pair.Rear; }
    void ApplyBrakes();
    // The longitudinal force before the friction limit; f is the slip limit factor (1: none).
    float LongitudinalForce(float vehicleSpeed, float f);
    void LimitFriction(float &f);
    void UpdateSpin(float roadAcc, float f, float dT);

    const float mRadius; // m, at least 0.1
    const int mWheelIndex;
    const int mAxleIndex;
    const Attrib::Gen::tires *mSpecs;
    const Attrib::Gen::brakes *mBrakes;
    float mBrake;          // 0 to 1
    float mEBrake;         // 0 to 1, rear tyres only
    float mAV;             // rad/s
    float mLoad;           // N
    float mLateralForce;   // N
    float mLongitudeForce; // N
    float mAppliedTorque;  // N m, drive and brake of the step
    float mTractionBoost;  // multiplier of all grip of the step
    float mGripBoost;      // multiplier of lateral grip of the step
    float mMaxSlip;        // m/s tolerated
    float mSlip;           // m/s, wheel surface speed minus road speed
    float mLateralSpeed;   // m/s
    float mRoadSpeed;      // m/s
    float mSlipAngle;      // turns
    float mTraction;       // share of grip still transmitted, 1 all
    bool mBrakeLocked;     // held by the hand brake
    bool mAllowSlip;       // the drive may spin the wheel
    float mLastTorque;     // N m, smoothed net torque of a spinning wheel
    float mAngularAcc;     // rad/s^2
};
