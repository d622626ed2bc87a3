#pragma once
// SuspensionRacer: the SUSPENSION behaviour of player cars and AI racers ("SuspensionRacer"). It
// owns four tyres (SuspensionRacer::Tire, each a Wheel) allocated once at construction. Every
// step it probes the ground under each wheel, sums spring, damper, anti-roll and tyre forces,
// splits the engine's drive torque through the differentials and pushes the sums into the rigid
// body. Wheels 0 and 1 are the front axle, 2 and 3 the rear; the even wheel of an axle is on the
// body's -x side. Units: m, s, kg, N, rad/s; slip angles in turns. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"
#include "input/isteering_wheel.h"
#include "sim/icollision_listener.h"
#include "vehicle/chassis.h"
#include "vehicle/wheel.h"

class AverageWindow;
class IHumanAI;
class IRigidBody;

namespace Physics
{
struct Tunings;
}

class SuspensionRacer : public Chassis, public Sim::Collision::IListener
{
  public:
    class Tire;

    struct Drift
    {
        enum eState
        {
            D_OUT = 0,
            D_ENTER = 1,
            D_IN = 2,
            D_EXIT = 3,
        };
        eState State = D_OUT;
        float Value = 0.0f; // 0 to 1
    };

    // The fish-tailing wheel spin of a car held in place (on the start line, or by the brake) in
    // first gear at full throttle.
    struct Burnout
    {
        void Reset();
        // dT in s, forward speed in mph, the largest tyre slip (m/s) and that tyre's index, the
        // body's slip angle in turns, and whether the car is held on the start line or by the brake.
        void Update(float dT, float mph, float slip, int index, float slipAngle, bool held);
        int mState = 0; // 0: none; else fish-tails left, the low two bits choosing the wheel
        float mBurnOutTime = 0.0f;
        float mTraction = 1.0f;
        float mBurnOutAllow = 0.0f;
        bool mSpent = false; // a burnout ended when the car was released: none until the tyres grip
    };

    // The front wheels' steering. Angles in degrees unless stated.
    struct Steering
    {
        Steering();
        ~Steering();
        Steering(const Steering &) = delete;
        Steering &operator=(const Steering &) = delete;
        void Reset();

        float Previous = 0.0f;
        float Wheels[2] = {0.0f, 0.0f}; // left (wheel 0) and right (wheel 1), radians
        float Maximum = 45.0f;
        float LastMaximum = 45.0f;
        float LastInput = 0.0f;
        AverageWindow *InputAverage;
        AverageWindow *InputSpeedCoeffAverage;
        float CollisionTimer = 0.0f; // 0 to 1, raised by hard hits, falls by 1 per second
        float WallNoseTurn = 0.0f;   // yaw cue of a head-on wall hit, for one step
        float WallSideTurn = 0.0f;   // yaw cue of a wall hit while reversing, for one step
        float YawControl = 1.0f;     // hand-brake yaw control, EBrakeYawControlMin to 1
    };

    // One torque split between two sides (two wheels, or the two axles).
    struct Differential
    {
        // Shares into torque_split; the slower side gets more under a limited slip unless locked.
        void CalcSplit(bool locked);

        float angular_vel[2];  // rad/s
        bool has_traction[2];  // the side is on the ground
        float bias0;           // side 0's nominal share
        float factor;          // 0 open, 1 fully limited
        float torque_split[2]; // result
    };

    static Behavior *Construct(const BehaviorParams &params);

    SuspensionRacer(const BehaviorParams &params, const SuspensionParams &suspension);
    ~SuspensionRacer() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // Sim::Collision::IListener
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
    float GetRideHeight(unsigned int wheel) const override;
    float GetWheelRadius(unsigned int wheel) const override;
    float GetMaxSteering() const override;
    void MatchSpeed(float speed) override;

    // The steering and tyre tuning of a step, in the order DoWheelForces runs them. Angles from
    // DoHumanSteering and DoAISteering in turns; locks in degrees; steering speed in degrees/s.
    void DoSteering(Chassis::State &state, UMath::Vector3 &right, UMath::Vector3 &left);
    float DoHumanSteering(Chassis::State &state);
    float DoAISteering(Chassis::State &state);
    float CalculateMaxSteering(Chassis::State &state, ISteeringWheel::SteeringType type);
    float CalculateSteeringSpeed(Chassis::State &state);
    void DoWallSteer(Chassis::State &state);
    void TuneWheelParams(Chassis::State &state);
    float CalcYawControlLimit(float speed) const; // speed in m/s
    void DoDrifting(const Chassis::State &state);

    const Steering &GetSteering() const { return mSteering; }
    Steering &GetSteering() { return mSteering; }
    const Drift &GetDrift() const { return mDrift; }
    Drift &GetDrift() { return mDrift; }
    Tire &GetWheel(unsigned int i) { return *mTires[i]; }
    const Tire &GetWheel(unsigned int i) const { return *mTires[i]; }
    float GetBottomOutLift() const { return mLastLift; }
    const Burnout &GetBurnout() const { return mBurnOut; }
    Burnout &GetBurnout() { return mBurnOut; }
    bool RearWheelDrive() const;
    bool FrontWheelDrive() const;
    bool IsDriveWheel(unsigned int wheel) const;

    // Least ground normal . body up for a wheel to take force (VehicleSystem's threshold).
    static constexpr float ENABLE_ROLL_STOPS_THRESHOLD = 0.2f;
    // The share of a tyre's load it keeps where the ground slopes along its heading, from the
    // ground normal . heading: 1 on the flat, cut as the slope steepens, never below 0.3.
    static float SlopeLoadFactor(float along);

  private:
    void CreateTires();
    void DoAerobatics(Chassis::State &state);
    void DoDriveForces(Chassis::State &state);
    void DoWheelForces(Chassis::State &state);
    ISteeringWheel::SteeringType SteeringType() const;
    float AxleRideHeight(unsigned int axle) const; // m, with the tuning

    // The collision body and the gearbox are Chassis's mRBComplex and mTransmission.
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::brakes> mBrakeInfo;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mSuspensionInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mTranyInfo;
    IRigidBody *mRB;
    IHumanAI *mHumanAI;
    float mGameBreaker;
    unsigned int mNumWheelsOnGround;
    float mLastGroundCollision;
    Drift mDrift;
    Burnout mBurnOut;
    Steering mSteering;
    Tire *mTires[4];
    float mLastLift; // the last step's bottom-out lift, m
};

// The wheels' mount points in the body frame, shared by the racer and traffic models: the axles at
// FRONT_AXLE and FRONT_AXLE - WHEEL_BASE, each tyre centred on its half of the track less the
// section width, at the bottom of the body (null body: at its centre height).
void MountWheels(Wheel *const wheels[4], const Attrib::Gen::chassis &chassis, const Attrib::Gen::tires &tires,
                 const IRigidBody *body);

// The rear tyres' grip factor while yawing: 1 + |pitch| + a yaw bonus growing with speed, or 1 +
// |pitch| under a hard hand brake at small yaw. yaw in radians, speed in m/s, pitch the forward
// vector's y.
float YawFrictionBoost(float yaw, float handBrake, float speed, float limit, float pitch);

// One racer tyre: its wheel's ground probe plus the tyre model (slip, slip angle, load-sensitive
// lateral force, friction circle, brake lock, spin). Forces in newtons along the tyre's right
// (lateral) and heading (longitudinal) axes; torques in N m about the axle. Allocated from the
// small-object allocator.
class SuspensionRacer::Tire : public Wheel
{
  public:
    enum LastRotationSign
    {
        WAS_POSITIVE = 0,
        WAS_ZERO = 1,
        WAS_NEGATIVE = 2,
    };

    static void *operator new(std::size_t size);
    static void operator delete(void *tire, std::size_t size);

    Tire(float radius, int index, const Attrib::Gen::tires *specs, const Attrib::Gen::brakes *brakes);

    void BeginFrame(float maxSlip, float gripBoost, float tractionBoost, float dragReduction);
    void EndFrame(float) {}
    // Returns the lateral force.
    float UpdateLoaded(float lateralSpeed, float roadSpeed, float bodySpeed, float load, float dT);
    void UpdateFree(float dT);
    float ComputeLateralForce(float load, float slipAngle) const;
    float GetPilotFactor(float speed) const;
    void CheckForBrakeLock(float groundTorque);
    void CheckSign();
    void MatchSpeed(float speed);

    void SetBrake(float brake) { mBrake = brake; }
    void SetEBrake(float ebrake) { mEBrake = ebrake; }
    float GetBrake() const { return mBrake; }
    float GetEBrake() const { return mEBrake; }
    float GetTraction() const { return mTraction; }
    float GetRadius() const { return mRadius; }
    float GetAngularVelocity() const { return mAV; }
    void SetAngularVelocity(float w) { mAV = w; }
    float GetLoad() const { return mLoad; }
    float GetCurrentSlip() const { return mSlip; }
    float GetToleratedSlip() const { return mMaxSlip; }
    void SetLateralBoost(float boost) { mLateralBoost = boost; }
    void ScaleTractionBoost(float scale) { mTractionBoost *= scale; }
    float GetTractionBoost() const { return mTractionBoost; }
    void SetDriftFriction(float friction) { mDriftFriction = friction; }
    float GetDriftFriction() const { return mDriftFriction; }
    void ApplyDriveTorque(float torque) { mDriveTorque += torque; }
    void ApplyBrakeTorque(float torque) { mBrakeTorque += torque; }
    float GetDriveTorque() const { return mDriveTorque; }
    float GetTotalTorque() const { return mDriveTorque + mBrakeTorque; }
    float GetLateralForce() const { return mLateralForce; }
    float GetLongitudeForce() const { return mLongitudeForce; }
    bool IsBrakeLocked() const { return mBrakeLocked; }
    bool IsSteeringWheel() const { return mWheelIndex < 2; }
    void SetTractionCircle(const bVector2 &circle) { mTractionCircle = circle; }
    float GetRoadSpeed() const { return mRoadSpeed; }
    float GetLateralSpeed() const { return mLateralSpeed; }
    bool IsSlipping() const { return mTraction < 1.0f; }
    float GetSlipAngle() const { return mSlipAngle; }
    float GetBottomOutTime() const { return mBottomOutTime; }
    void SetBottomOutTime(float time) { mBottomOutTime = time; }
    int GetAxle() const { return mAxleIndex; }

    // Tyre model tuning.
    static constexpr float BrakingTorque = 4.0f;
    static constexpr float EBrakingTorque = 10.0f;
    static constexpr float StaticToDynamicBrakeForceRatio = 1.2f;
    static constexpr float BrakeLockAngularVelocityFactor = 100.0f;
    static constexpr float RollingFriction = 2.0f;
    static constexpr float WheelMomentOfInertia = 10.0f;

  private:
    float Axle(const AxlePair &pair) const { return mAxleIndex == 0 ? pair.Front : pair.Rear; }
    float FootBrakeTorque() const; // N m at this pedal
    float HandBrakeTorque() const;

    const float mRadius;
    float mBrake;
    float mEBrake;
    float mAV;
    float mLoad;
    float mLateralForce;
    float mLongitudeForce;
    float mDriveTorque;
    float mBrakeTorque;
    float mLateralBoost;
    float mTractionBoost;
    float mSlip;
    float mLastTorque;
    const int mWheelIndex;
    float mRoadSpeed;
    const Attrib::Gen::tires *mSpecs;
    const Attrib::Gen::brakes *mBrakes;
    float mAngularAcc;
    const int mAxleIndex;
    float mTraction;
    float mBottomOutTime;
    float mSlipAngle;
    bVector2 mTractionCircle;
    float mMaxSlip;
    float mGripBoost;
    float mDriftFriction;
    float mLateralSpeed;
    bool mBrakeLocked;
    LastRotationSign mLastSign;
    float mDragReduction;
};
