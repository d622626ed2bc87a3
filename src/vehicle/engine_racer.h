#pragma once
// EngineRacer: the ENGINE behaviour of player cars and AI racers ("EngineRacer"). Each step it
// turns throttle, nitrous and induction into engine torque, couples the engine through the clutch
// and gearbox to the driven wheels, integrates the engine speed and leaves the drive torque for the
// suspension. One object is the vehicle's IEngine, ITransmission, IInductable, ISportShifter,
// IRaceEngine and IEngineDamage. Units: engine and wheel speeds rad/s unless named rpm, torques
// N m, speeds m/s, times s. Wheels 0-1 front, 2-3 rear. Main thread only.
#include "attrib/attrib_classes.h"
#include "physics/behavior.h"
#include "vehicle/chassis.h"
#include "vehicle/engine_gears.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinductable.h"
#include "vehicle/irace_engine.h"
#include "vehicle/isport_shifter.h"
#include "vehicle/itransmission.h"

class ICheater;
class IInput;
class ISuspension;

namespace Physics
{
struct Tunings;
}

// Clutch coupling tuning.
constexpr float ClutchStiffness = 20.0f; // N m per rad/s of slip
constexpr float ClutchLimiter = 300.0f;  // rad/s, largest slip the clutch passes torque for
constexpr bool Tweak_InfiniteNOS = false;

class EngineRacer : public VehicleBehavior,
                    public ITransmission,
                    public IEngine,
                    public IInductable,
                    public ISportShifter,
                    public IRaceEngine,
                    public IEngineDamage
{
  public:
    struct Clutch
    {
        enum State
        {
            ENGAGED = 0,
            ENGAGING = 1,
            DISENGAGED = 2,
        };
        State mState = ENGAGED;
        float mTime = 0.0f;       // s left of the engagement
        float mEngageTime = 0.0f; // s, length of the engagement
    };

    static Behavior *Construct(const BehaviorParams &params);

    explicit EngineRacer(const BehaviorParams &params);
    ~EngineRacer() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // ITransmission
    GearID GetGear() const override { return static_cast<GearID>(mGear); }
    GearID GetTopGear() const override;
    bool Shift(GearID gear) override { return DoGearChange(gear, false); }
    bool IsGearChanging() const override { return IsShiftingGear(); }
    bool IsReversing() const override { return mGear == G_REVERSE; }
    float GetSpeedometer() const override;
    float GetMaxSpeedometer() const override;
    float GetDriveTorque() const override { return mDriveTorque; }
    float GetShiftPoint(GearID from, GearID to) const override;
    ShiftStatus GetShiftStatus() const override { return mShiftStatus; }
    ShiftPotential GetShiftPotential() const override { return mShiftPotential; }

    // IEngine
    float GetRPM() const override { return mRPM; }
    float GetRedline() const override { return mEngineInfo.RED_LINE(); }
    float GetMaxRPM() const override { return mEngineInfo.MAX_RPM(); }
    float GetMinRPM() const override { return mEngineInfo.IDLE(); }
    float GetPeakTorqueRPM() const override { return mPeakTorqueRPM; }
    void MatchSpeed(float speed) override;
    float GetNOSCapacity() const override { return mNOSCapacity; }
    bool IsNOSEngaged() const override { return mNOSEngaged >= 1.0f; }
    float GetNOSFlowRate() const override { return mNOSInfo.FLOW_RATE(); }
    float GetNOSBoost() const override { return mNOSBoost; }
    bool HasNOS() const override;
    void ChargeNOS(float amount) override;
    float GetMaxHorsePower() const override { return mMaxHP; }
    float GetMinHorsePower() const override;
    float GetHorsePower() const override;

    // IInductable
    eInductionType InductionType() const override;
    float InductionSpool() const override { return mSpool; }
    float GetInductionPSI() const override { return mPSI; }
    float GetMaxInductionPSI() const override { return mInductionInfo.PSI(); }

    // ISportShifter
    bool SportShift(GearID gear) override;

    // IRaceEngine: the window's start rpm; range its width in rpm (0 outside first gear).
    float GetPerfectLaunchRange(float &range) override;

    // IEngineDamage
    bool IsBlown() const override { return mBlown; }
    void Blow() override;
    void Sabotage(float time) override;
    bool IsSabotaged() const override { return mSabotage > 0.0f; }
    void Repair() override;

    // IAttributeable: attribute changes need nothing.
    void OnAttributeChange(const Attrib::Collection *, unsigned int) {}

    // The engine's own steps, overridden by the drag engine.
    virtual bool IsEngineBraking() const { return mEngineBraking; }
    virtual bool IsShiftingGear() const { return mGearShiftTimer > 0.0f; }
    virtual ShiftStatus OnGearChange(GearID gear);
    virtual bool UseRevLimiter() const { return true; }
    virtual void DoECU();
    virtual float DoThrottle();
    virtual void DoInduction(const Physics::Tunings *tunings, float dT);
    virtual float DoNos(const Physics::Tunings *tunings, float dT, bool engaged);
    virtual void DoShifting(float dT);
    virtual ShiftPotential UpdateShiftPotential(GearID gear, float rpm) { return FindShiftPotential(gear, rpm); }
    virtual float GetEngineTorque(float rpm) const; // N m
    // A perfect launch under way (not staging, throttle on): full throttle, no engine braking and
    // the peak torque times the nitrous boost in place of the curve's. True when it applied.
    bool DoPerfectLaunch(bool isStaging, float &engineTorque, float &brakingTorque);
    // The step with no usable engine-speed limit: no drive torque, engine speed idleW (rad/s).
    void HoldAtIdle(float idleW);

    // Gearbox side.
    int GetNumGearRatios() const { return mNumGears; }
    float GuessRPM(float speed, GearID gear) const; // rpm at speed (m/s) in gear
    GearID GuessGear(float speed) const;
    ShiftPotential FindShiftPotential(GearID gear, float rpm) const;
    bool DoGearChange(GearID gear, bool automatic);
    void AutoShift();
    float GetDifferentialAngularVelocity(bool locked) const;
    void SetDifferentialAngularVelocity(float w);
    float GetDriveWheelSlippage() const;
    void LimitFreeWheels(float w);
    float CalcSpeedometer(float rpm, GearID gear) const; // m/s
    float GetBrakingTorque(float engineTorque, float rpm) const;

    const Clutch &GetClutch() const { return mClutch; }
    float GetTransmissionVelocity() const { return mTransmissionVelocity; }
    float GetAngularVelocity() const { return mAngularVelocity; }
    float GetThrottle() const { return mThrottle; }
    float GetPeakTorque() const { return mPeakTorque; }
    float GetGearShiftTimer() const { return mGearShiftTimer; }
    float GetSportShifting() const { return mSportShifting; }
    float GetShiftUpRPM(GearID gear) const { return mShiftUpRPM[gear]; }
    float GetShiftDownRPM(GearID gear) const { return mShiftDownRPM[gear]; }

  protected:
    void CalcShiftPoints();
    const Physics::Tunings *Tunings() const;
    float GearRatio(int gear) const;
    float NOSRechargeRate(float speedMPH) const; // s for a full bottle; 0 no recharge

    float mDriveTorque;
    int mGear;
    float mGearShiftTimer;
    float mThrottle; // 0 to 1
    float mSpool;    // 0 to 1
    float mPSI;
    float mInductionBoost;
    float mShiftUpRPM[G_MAX];
    float mShiftDownRPM[G_MAX];
    float mAngularVelocity;
    float mAngularAcceleration; // rad/s^2
    float mTransmissionVelocity;
    float mNOSCapacity; // 0 to 1 of a full bottle
    float mNOSBoost;
    float mNOSEngaged;
    float mClutchRPMDiff; // rpm
    bool mEngineBraking;
    float mSportShifting; // s
    IInput *mIInput;
    ISuspension *mSuspension;
    ICheater *mCheater;
    BehaviorSpecsPtr<Attrib::Gen::nos> mNOSInfo;
    BehaviorSpecsPtr<Attrib::Gen::induction> mInductionInfo;
    BehaviorSpecsPtr<Attrib::Gen::engine> mEngineInfo;
    BehaviorSpecsPtr<Attrib::Gen::transmission> mTranyInfo;
    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    float mRPM;
    ShiftStatus mShiftStatus;
    ShiftPotential mShiftPotential;
    float mPeakTorque; // N m
    float mPeakTorqueRPM;
    float mMaxHP;
    Clutch mClutch;
    bool mBlown;
    float mSabotage;            // simulation time of the blow; 0 none
    bool mGearsClamped = false; // GEAR_RATIO was longer than G_MAX (set before mNumGears)
    int mNumGears;              // GEAR_RATIO entries bound, at most G_MAX
};
