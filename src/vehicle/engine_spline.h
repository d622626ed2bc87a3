#pragma once
// EngineSpline: the ENGINE behaviour of cars that a cut-scene moves along a path ("EngineSpline").
// The path suspension drives the car, so this engine gives no drive torque: it derives an engine
// speed, gear and throttle from the wheel speeds so that sound, effects and gauges behave as in a
// driven car, writes that throttle into the car's input, and lets the cut-scene rev the engine in
// neutral and show nitrous (INISCarEngine). One object is the vehicle's IEngine, ITransmission and
// INISCarEngine. Units: engine speeds rad/s unless named rpm, torques N m, speeds m/s, times s.
// Main thread only.
#include "attrib/attrib_classes.h"
#include "physics/behavior.h"
#include "vehicle/chassis.h"
#include "vehicle/engine_gears.h"
#include "vehicle/iengine.h"
#include "vehicle/inis_car_engine.h"
#include "vehicle/itransmission.h"

class IInput;
class ISuspension;

class EngineSpline : public VehicleBehavior, public ITransmission, public IEngine, public INISCarEngine
{
  public:
    static Behavior *Construct(const BehaviorParams &params);

    explicit EngineSpline(const BehaviorParams &params);
    ~EngineSpline() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // INISCarEngine: rpm is a fraction of IDLE..RED_LINE, speed that fraction per second.
    void SetNeutralRev(bool on, float rpm, float speed) override;
    void RestoreState() override;
    void SetNitro(bool on) override { mNitro = on; }

    // ITransmission
    GearID GetGear() const override { return static_cast<GearID>(mGear); }
    GearID GetTopGear() const override;
    bool Shift(GearID gear) override;
    bool IsGearChanging() const override { return IsShiftingGear(); }
    bool IsReversing() const override { return mGear == G_REVERSE; }
    float GetSpeedometer() const override;
    float GetMaxSpeedometer() const override;
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID from, GearID to) const override;
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NORMAL; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    // IEngine
    float GetRPM() const override { return mRPM; }
    float GetRedline() const override { return mEngineInfo.RED_LINE(); }
    float GetMaxRPM() const override { return mEngineInfo.MAX_RPM(); }
    float GetMinRPM() const override { return mEngineInfo.IDLE(); }
    float GetPeakTorqueRPM() const override { return mMaxTorqueRPM; }
    void MatchSpeed(float speed) override;
    float GetNOSCapacity() const override { return mNOSCapacity; }
    bool IsNOSEngaged() const override { return mNitro; }
    float GetNOSFlowRate() const override { return mNOSInfo.FLOW_RATE(); }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return mNOSInfo.NOS_CAPACITY() > 0.0f; }
    void ChargeNOS(float amount) override;
    float GetMaxHorsePower() const override { return mMaxHP; }
    float GetMinHorsePower() const override;
    float GetHorsePower() const override;

    // IAttributeable: attribute changes need nothing.
    void OnAttributeChange(const Attrib::Collection *, unsigned int) {}

    bool IsShiftingGear() const { return mGearShiftTimer > 0.0f; }
    bool IsEngineBraking() const { return mEngineBraking; }
    float GetTorquePoint(float rpm) const;        // N m at rpm, induction at full spool
    float GetDifferentialAngularVelocity() const; // rad/s of the driven wheels
    float CalcSpeedometer(float rpm, GearID gear) const;
    float GetThrottle() const { return mThrottle; }
    float GetAngularVelocity() const { return mAngularVelocity; }
    float GetShiftUpRPM(GearID gear) const { return mShiftUpRPM[gear]; }
    float GetShiftDownRPM(GearID gear) const { return mShiftDownRPM[gear]; }

  private:
    void CalcShiftPoints();
    void AutoShift();
    void DoNeutralRev(float dT);
    void FollowWheels(float dT);
    bool HasTraction() const;
    float GearRatio(int gear) const { return Engine_GearRatio(mTranyInfo, mNumGears, gear); }

    int mGear;
    int mDesiredGear;
    float mGearShiftTimer;
    float mThrottle; // apparent, 0 to 1
    float mShiftUpRPM[G_MAX];
    float mShiftDownRPM[G_MAX];
    float mAngularVelocity;
    bool mEngineBraking;
    IInput *mIInput;
    ISuspension *mSuspension;
    BehaviorSpecsPtr<Attrib::Gen::engine> mEngineInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mTranyInfo;
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::induction> mInductionInfo;
    BehaviorSpecsPtr<Attrib::Gen::nos> mNOSInfo;
    float mRPM; // smoothed
    bool mNeutralRev;
    float mNeutralRevRPM;
    float mNeutralRevSpeed; // fraction of IDLE..RED_LINE per s
    bool mNitro;
    float mNOSCapacity; // 0 to 1
    float mMaxTorque;   // N m
    float mMaxTorqueRPM;
    float mMaxHP;
    bool mGearsClamped = false; // GEAR_RATIO was longer than G_MAX (set before mNumGears)
    int mNumGears;              // GEAR_RATIO entries bound, at most G_MAX
};
