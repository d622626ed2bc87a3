#pragma once
// SuspensionTraffic: the cheap SUSPENSION behaviour of traffic cars ("SuspensionTraffic"). It keeps
// the racer's wheel geometry, ground probe and springs, but its four tyres (owned, allocated once
// at construction) have no slip tables, friction circle, brake lock or driving aids: both front
// wheels steer to one angle (at most 45 degrees, no Ackermann geometry), the aerodynamics is one
// drag force and each wheel's force reaches the body on its own. Units: m, s, kg, N, rad/s; slip
// angles in turns. Main thread only.
#include "attrib/attrib_classes.h"
#include "vehicle/chassis.h"
#include "vehicle/wheel.h"

class IRigidBody;

class SuspensionTraffic : public Chassis
{
  public:
    class Tire;

    static Behavior *Construct(const BehaviorParams &params);

    SuspensionTraffic(const BehaviorParams &params, const SuspensionParams &suspension);
    ~SuspensionTraffic() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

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
    float GetToleratedSlip(unsigned int) const override { return 1.0f; }
    float GetWheelSkid(unsigned int wheel) const override;
    float GetWheelSlipAngle(unsigned int wheel) const override;
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int wheel) const override;
    const SimSurface &GetWheelRoadSurface(unsigned int wheel) const override;
    const UMath::Vector3 &GetWheelVelocity(unsigned int wheel) const override;
    int GetNumWheelsOnGround() const override { return static_cast<int>(mNumWheelsOnGround); }
    float GetWheelAngularVelocity(int wheel) const override;
    void SetWheelAngularVelocity(int, float) override {}
    float GetWheelSteer(unsigned int wheel) const override;
    float GetWheelRadius(unsigned int wheel) const override;
    float GetMaxSteering() const override { return mMaxSteering * (1.0f / 360.0f); }
    void MatchSpeed(float speed) override;

    // The pieces of a step. DoHP2Steering gives the angle in turns; DoSteering the front heading
    // in the world (both vectors get the same one).
    void DoSimpleAero(Chassis::State &state);
    float DoHP2Steering(Chassis::State &state);
    void DoSteering(Chassis::State &state, UMath::Vector3 &right, UMath::Vector3 &left);
    void DoDriveForces(Chassis::State &state);
    void DoWheelForces(Chassis::State &state);

    Tire &GetWheel(unsigned int i) { return *mTires[i]; }
    const Tire &GetWheel(unsigned int i) const { return *mTires[i]; }

  private:
    void CreateTires();

    // The collision body, the input and the gearbox are Chassis's mRBComplex, mInput and
    // mTransmission.
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::brakes> mBrakeInfo;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mSuspensionInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mDrivetrainInfo;
    IRigidBody *mRB;
    float mLastSteer; // degrees
    unsigned int mNumWheelsOnGround;
    float mMaxSteering; // degrees
    Tire *mTires[4];
};

// One traffic tyre: road speed, lateral speed and load in; a longitudinal force from the applied
// torque (or a slide under the hand brake) and a lateral force proportional to the sideways speed
// out. Allocated from the small-object allocator.
class SuspensionTraffic::Tire : public Wheel
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *tire, std::size_t size);

    Tire(float radius, int index, const Attrib::Gen::tires *specs, const Attrib::Gen::brakes *brakes);

    void BeginFrame();
    void EndFrame(float) {}
    void UpdateFree(float dT);
    void UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float dT);
    // Road speed, slip, slip angle and spin to 0: the car is asleep.
    void Stop();

    void SetBrake(float brake) { mBrake = brake; }
    void SetEBrake(float ebrake) { mEBrake = ebrake; }
    float GetBrake() const { return mBrake; }
    float GetEBrake() const { return mEBrake; }
    float GetRadius() const { return mRadius; }
    float GetAngularVelocity() const { return mAV; }
    void SetAngularVelocity(float w) { mAV = w; }
    float GetLoad() const { return mLoad; }
    float GetCurrentSlip() const { return mSlip; }
    float GetSlipAngle() const { return mSlipAngle; }
    float GetRoadSpeed() const { return mRoadSpeed; }
    float GetLateralSpeed() const { return mLateralSpeed; }
    float GetLateralForce() const { return mLateralForce; }
    void SetLateralForce(float force) { mLateralForce = force; }
    float GetLongitudeForce() const { return mLongitudeForce; }
    void ApplyTorque(float torque) { mAppliedTorque += torque; }
    float GetAppliedTorque() const { return mAppliedTorque; }
    bool IsSlipping() const { return mSlipping; }
    int GetIndex() const { return mWheelIndex; }

  private:
    float Axle(const AxlePair &pair) const { return mAxleIndex == 0 ? pair.Front : pair.Rear; }

    const float mRadius;
    float mBrake;
    float mEBrake; // rear tyres only
    float mAV;
    float mLoad;
    float mLateralForce;
    float mLongitudeForce;
    float mAppliedTorque; // drive and brake torque of the step, N m
    float mSlip;          // only under the hand brake above 1 m/s
    const int mWheelIndex;
    float mRoadSpeed;
    const Attrib::Gen::tires *mSpecs;
    const Attrib::Gen::brakes *mBrakes;
    float mSlipAngle;
    const int mAxleIndex;
    bool mSlipping; // set while sliding under the hand brake; cleared when the wheel leaves the ground
    float mLateralSpeed;
};
