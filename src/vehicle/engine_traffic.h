#pragma once
// EngineTraffic: the ENGINE behaviour of traffic cars ("EngineTraffic"). A cheaper engine and
// gearbox than the racer's: no clutch, induction, nitrous, damage or manual shifting. The engine
// speed chases a target set by the throttle and is tied to the driven wheels; the drive torque is
// the engine torque mixed with engine braking by the throttle, cut while a gear change runs and
// while the car lies on its side. One object is the vehicle's IEngine and ITransmission. Units:
// engine speeds rad/s unless named rpm, torques N m, speeds m/s, times s. Main thread only.
#include "attrib/attrib_classes.h"
#include "physics/behavior.h"
#include "vehicle/chassis.h"
#include "vehicle/engine_gears.h"
#include "vehicle/iengine.h"
#include "vehicle/iinductable.h"
#include "vehicle/itransmission.h"

class IInput;
class ISuspension;

class EngineTraffic : public VehicleBehavior, public ITransmission, public IEngine
{
  public:
    static Behavior *Construct(const BehaviorParams &params);

    explicit EngineTraffic(const BehaviorParams &params);
    ~EngineTraffic() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // ITransmission
    GearID GetGear() const override { return static_cast<GearID>(mGear); }
    GearID GetTopGear() const override;
    bool Shift(GearID gear) override;
    bool IsGearChanging() const override { return IsShiftingGear(); }
    bool IsReversing() const override { return mGear == G_REVERSE; }
    float GetSpeedometer() const override;
    float GetMaxSpeedometer() const override;
    float GetDriveTorque() const override { return mDriveTorque; }
    float GetShiftPoint(GearID from, GearID to) const override;
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NORMAL; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    // IEngine
    float GetRPM() const override { return mRPM; }
    float GetRedline() const override { return mEngineInfo.RED_LINE(); }
    float GetMaxRPM() const override { return mEngineInfo.MAX_RPM(); }
    float GetMinRPM() const override { return mEngineInfo.IDLE(); }
    float GetPeakTorqueRPM() const override { return mPeakTorqueRPM; }
    void MatchSpeed(float speed) override;
    float GetNOSCapacity() const override { return 0.0f; }
    bool IsNOSEngaged() const override { return false; }
    float GetNOSFlowRate() const override { return 0.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return false; }
    void ChargeNOS(float) override {}
    float GetMaxHorsePower() const override { return mMaxHP; }
    float GetMinHorsePower() const override;
    float GetHorsePower() const override;

    // IAttributeable: attribute changes need nothing.
    void OnAttributeChange(const Attrib::Collection *, unsigned int) {}

    // The class's own operations.
    virtual bool IsEngineBraking() const { return mEngineBraking; }
    virtual bool IsShiftingGear() const { return mGearShiftTimer > 0.0f; }
    virtual eInductionType InductionType() const { return INDUCTION_NONE; }
    virtual float GetInductionPSI() const { return 0.0f; }
    virtual float InductionSpool() const { return 0.0f; }
    virtual float GetMaxInductionPSI() const { return 0.0f; }
    virtual ShiftPotential GetShiftPotential(GearID, float) const { return SHIFT_POTENTIAL_NONE; }

    float GetTorquePoint(float rpm) const;                       // N m at rpm
    float GetBrakingTorque(float engineTorque, float rpm) const; // N m, against engineTorque
    float GetDifferentialAngularVelocity() const;                // rad/s of the driven wheels
    int GetNumGearRatios() const { return mNumGears; }
    float GetAngularVelocity() const { return mAngularVelocity; }
    float GetClutchVelocity() const { return mClutchVelocity; }
    float GetThrottle() const { return mThrottle; }
    float GetGearShiftTimer() const { return mGearShiftTimer; }

  private:
    void CalcShiftPoints();
    void DoShifting(float dT);
    void AutoShift();
    bool IsTipped() const;
    float GearRatio(int gear) const { return Engine_GearRatio(mTranyInfo, mNumGears, gear); }
    // Engine speed and drive torque (N m at the engine) of one step, free or in gear.
    float FreeRev(float torque, float braking, float targetW, float inertia, float dT);
    float InGear(float torque, float braking, float differentialW, float totalGearRatio, float targetW,
                 float inertia, float dT);

    float mDriveTorque;
    int mGear;
    float mGearShiftTimer;
    float mThrottle; // 0 to 1
    float mShiftUpRPM[G_MAX];
    float mShiftDownRPM[G_MAX];
    float mAngularVelocity;
    float mClutchVelocity; // engine speed the driven wheels imply
    bool mEngineBraking;
    IInput *mIInput;
    ISuspension *mSuspension;
    BehaviorSpecsPtr<Attrib::Gen::engine> mEngineInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mTranyInfo;
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    float mRPM;
    float mPeakTorque; // N m
    float mPeakTorqueRPM;
    float mMaxHP;
    bool mGearsClamped = false; // GEAR_RATIO was longer than G_MAX (set before mNumGears)
    int mNumGears;              // GEAR_RATIO entries bound, at most G_MAX
};
