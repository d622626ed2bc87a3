#pragma once
// SuspensionSpline: the SUSPENSION behaviour of a car while a cut-scene animates it
// ("SuspensionSpline"). The cut-scene hands it a target transform every step (INISCarControl):
// the horizontal motion and the heading are copied from that path, and only the vertical physics
// stay (springs, dampers, anti-roll, bumps, dive and roll), held within a constraint angle of the
// path's tilt. The four tyres (owned, allocated once at construction) turn with the road, spin for
// a burnout or stand still when locked. It also runs the script's pitch, roll and shake body
// animations. Units: m, s, kg, N, rad/s; steering and slip angles in turns. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "vehicle/chassis.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/wheel.h"

class IRigidBody;

// Downforce scale of animated cars (a tunable global); no downforce at 0.
extern float gNIS_AeroDynamics;

class SuspensionSpline : public Chassis, public INISCarControl
{
  public:
    class Tire;

    static Behavior *Construct(const BehaviorParams &params);

    SuspensionSpline(const BehaviorParams &params, const SuspensionParams &suspension);
    ~SuspensionSpline() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // INISCarControl
    float GetBurnout() const override { return mBurnout; }
    void SetBurnout(float speed) override { mBurnout = speed; }
    void SetBrakeLock(bool front, bool rear) override;
    void SetConstraintAngle(float degrees) override;
    void SetSteering(float turns, float blendWeight) override;
    bool SetNISPosition(const UMath::Matrix4 &transform, bool teleport, float dT) override;
    void RestoreState() override;
    void SetAnimPitch(float height, float length) override;
    void SetAnimRoll(float height, float length) override;
    void SetAnimShake(float height, float cycleRate, float ramp, float length) override;
    float GetAnimPitch() const override { return mAnimatedPitch; }
    float GetAnimRoll() const override { return mAnimatedRoll; }
    float GetAnimShake() const override { return mAnimatedShake; }

    // Advances the three animations; SetNISPosition calls it.
    virtual void NISCarTweaks(float dT);

    // ISuspension; wheels 0 to 3 (a debug build stops on any other).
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
    float GetToleratedSlip(unsigned int) const override { return 0.5f; }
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
    float GetMaxSteering() const override { return mMaxSteering; }
    void MatchSpeed(float speed) override;

    // Half-width (a) and half-length (b) of the body; either may be null.
    void GetWheelBase(float *a, float *b) const;

    const Tire &GetWheel(unsigned int i) const { return *mTires[i]; }
    float GetConstraintAngle() const { return mConstraint; }
    const UMath::Matrix4 &GetNISPosition() const { return mNISPosition; }

  private:
    void CreateTires();
    void DoSteering(const Chassis::State &state, UMath::Vector3 (&heading)[4]);
    void DoWheelForces(const Chassis::State &state);
    void WriteInput();
    void FollowPath(const UMath::Matrix4 &transform, float dT);
    void LimitTilt(UMath::Matrix4 &body, const UMath::Matrix4 &path) const;

    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mSuspensionInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mDrivetrainInfo;
    // The collision body, the input and the engine are Chassis's mRBComplex, mInput and mEngine.
    IRigidBody *mRB;
    unsigned int mNumWheelsOnGround;
    const float mMaxSteering; // turns
    float mSteering;          // front-wheel angle of the last step, turns
    float mNISSteering;       // turns, within the lock
    float mNISSteeringWeight; // 0 to 1
    float mBurnout;           // extra surface speed of the driven wheels, m/s
    bool mBrakeLockFront;
    bool mBrakeLockRear;
    float mConstraint; // degrees, 0 to 80
    UMath::Matrix4 mNISPosition;
    float mAnimatedPitchLength, mAnimatedPitch, mAnimatedPitchDelta, mAnimatedPitchTime;
    float mAnimatedRollLength, mAnimatedRoll, mAnimatedRollDelta, mAnimatedRollTime;
    float mAnimatedShakeLength, mAnimatedShakeCycleRate, mAnimatedShakeRamp, mAnimatedShake, mAnimatedShakeDelta,
        mAnimatedShakeTime;
    Tire *mTires[4];
};

// One path-car tyre: rolls with the road (or spins by the burnout, or stands when locked); its
// ground force holds the car's vertical motion only. Allocated from the small-object allocator.
class SuspensionSpline::Tire : public Wheel
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *tire, std::size_t size);

    explicit Tire(float radius);

    void BeginFrame();
    void UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float dT);
    void UpdateFree();
    void Roll(float speed);

    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    void SetBurnout(float speed) { mBurnout = speed; }
    float GetRadius() const { return mRadius; }
    float GetAngularVelocity() const { return mAV; }
    float GetSlip() const { return mSlip; }
    float GetRoadSpeed() const { return mRoadSpeed; }
    float GetSlipAngle() const { return mSlipAngle; }
    float GetLateralSpeed() const { return mLateralSpeed; }
    float GetLoad() const { return mLoad; }

  private:
    bool mLocked;
    float mBurnout;      // m/s
    const float mRadius; // m, at least 0.1
    float mAV;           // rad/s
    float mSlip;         // m/s
    float mRoadSpeed;    // m/s
    float mSlipAngle;    // turns
    float mLateralSpeed; // m/s
    float mLoad;         // N, the grip load
};
