#pragma once
// AIVehicleTraffic ("AIVehicleTraffic"): the AI of a civilian traffic car. Plain AIVehicle control
// with a think every tenth step; successive cars take ten different think phases in turn (the
// eleventh shares the first's). It waits with "AIGoalNone" until the traffic manager places it and
// calls StartDriving, which sets "AIGoalTraffic" going. Allocated from FastMem like every
// behaviour. Main thread only.
#include "ai/ai_vehicle.h"
#include "ai/itraffic_ai.h"

class AIVehicleTraffic : public AIVehicle, public ITrafficAI
{
  public:
    static constexpr float kThinkRate = 0.1f;           // of the simulation steps: every tenth
    static constexpr float kStaggerStep = 0.1f;         // phase between one car's think and the next's
    static constexpr float kStartAheadDistance = 10.0f; // m ahead the car drives to without a road

    static Behavior *Construct(const BehaviorParams &params);
    explicit AIVehicleTraffic(const BehaviorParams &params);
    ~AIVehicleTraffic() override;

    // AIVehicle
    void Update(float dT) override;

    // ITrafficAI
    void StartDriving(float speed) override;

    // The think phase the next traffic car gets.
    static float GetStagger() { return mStagger; }
    // The turn starts again: the next traffic car thinks at phase 0, as the first of a run does.
    static void ResetStagger() { mStagger = 0.0f; }

  private:
    void AimAtStart();

    static float mStagger;
};
