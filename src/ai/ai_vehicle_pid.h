#pragma once
// AIVehiclePid: an AIVehicle whose steering and pedal steps are closed loops. An adaptive PID
// controller steers the nose towards the drive target (its coefficients forced to the speed tables
// below 10 m/s), and a fixed-gain incremental PID law moves one combined pedal towards the drive
// speed. Owns two error records and the controller, all from FastMem, freed by the destructor;
// nothing is allocated after construction. Not created by name: the perpetrator and pursuit AIs
// derive from it. Main thread only.
#include "ai/ai_vehicle.h"

class AdaptivePIDControllerComplicated;
class PidError;

class AIVehiclePid : public AIVehicle
{
  public:
    static constexpr int nBodyIntegralTerms = 5; // samples of the body-angle record
    static constexpr int nBodyDerivativeTerms = 5;
    static constexpr int nThrottleIntegralTerms = 4; // samples of the speed-error record
    static constexpr int nThrottleDerivativeTerms = 4;
    static constexpr float kStagingThrottle = 0.8f;        // pedal while the car is staging
    static constexpr float kAdaptiveSteeringSpeed = 10.0f; // m/s below which the tables set the gains

    // update_rate, stagger and taskmode are the think task's, passed through from the subclass.
    AIVehiclePid(const BehaviorParams &params, float update_rate, float stagger, Sim::TaskMode taskmode);
    ~AIVehiclePid() override;

    // Behavior
    void Reset() override;

    // AIVehicle's control chain
    void OnSteering(float dT) override;
    void OnGasBrake(float dT) override;

    float GetThrottleBrake() const { return mThrottleBrake; }
    AdaptivePIDControllerComplicated *GetSteeringController() const { return pSteeringController; }
    const PidError *GetBodyError() const { return pBodyError; }
    const PidError *GetVelocityError() const { return pVelocityError; }

  protected:
    void SetUpSteeringController();
    // The new pedal value of one step (before the final clamp).
    float ComputeThrottleBrake(float dT);

    PidError *pBodyError;     // rad: the nose's angle to the drive target, + with the target to the right
    PidError *pVelocityError; // m/s: signed speed minus drive speed
    AdaptivePIDControllerComplicated *pSteeringController;
    float mThrottleBrake; // -1 full brake .. 1 full gas; kept across steps
};
