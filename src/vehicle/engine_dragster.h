#pragma once
// EngineDragster: the ENGINE behaviour of drag-race cars ("EngineDragster"). The racer engine with
// the rev limiter only on the start line, over-rev heat that costs torque and blows the engine at
// full heat (human drivers only), rated upshifts and a perfect-shift torque boost fading over 3 s.
// rpm in rpm, times in s. Main thread only.
#include "vehicle/engine_racer.h"
#include "vehicle/idrag_engine.h"
#include "vehicle/idrag_transmission.h"

class EngineDragster : public EngineRacer, public IDragEngine, public IDragTransmission
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EngineDragster(const BehaviorParams &params);
    ~EngineDragster() override;

    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // IDragEngine
    float GetOverRev() const override { return mOverrev; }
    float GetHeat() const override;
    // IDragTransmission: torque factor of the perfect-shift boost.
    float GetShiftBoost() const override;

    bool SportShift(GearID) override { return false; }
    void Blow() override;
    void Repair() override;

    ShiftStatus OnGearChange(GearID gear) override;
    bool UseRevLimiter() const override;
    ShiftPotential UpdateShiftPotential(GearID gear, float rpm) override;
    float GetEngineTorque(float rpm) const override; // N m

    // 1 .. 0.5 inside the perfect window, -1 at or past the red line, else 0.
    float CalcPotentialShiftBonus(float rpm, GearID gear, GearID nextgear) const;
    void ComputeEngineHeat(float t);
    float GetPotentialBonus() const { return mPotentialBonus; }

  private:
    bool IsPlayerCar() const;
    bool IsStaging() const;

    float mPotentialBonus;
    float mPerfectShiftTime; // s
    float mBoost;
    float mOverrev; // 0..1 of RED_LINE..MAX_RPM
    float mHeat;    // blows at 1
    ISuspension *mDragSuspension;
};
