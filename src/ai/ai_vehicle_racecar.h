#pragma once
// AIVehicleRacecar ("AIVehicleRacecar"): the AI racer. A perpetrator (heat, skill, catch-up) that
// gameplay prepares for a race (placed, repaired, heat and nitrous set), starts with the racer goal
// on its race lanes, and takes out of a race again, leaving it to drive freely. Off the world and
// unwatched it drives in emulated physics. Allocated from FastMem like every behaviour; no members
// of its own. Main thread only.
#include "ai/ai_perp_vehicle.h"
#include "ai/iracer.h"

class AIVehicleRacecar : public AIPerpVehicle, public IRacer
{
  public:
    static constexpr float kDragStartAdvance = 30.0f; // m the navigator leads a drag start
    static constexpr float kRaceStartAdvance = 60.0f; // m it leads any other start

    static Behavior *Construct(const BehaviorParams &params);
    explicit AIVehicleRacecar(const BehaviorParams &params);
    ~AIVehicleRacecar() override;

    // AIVehicle
    void Update(float dT) override;

    // IRacer
    void PrepareForRace(const RacePreparationInfo &info) override;
    void StartRace(DriverStyle style) override;
    void QuitRace() override;

  private:
    void UpdatePhysicsMode();
    // Unblocks the player's input, makes the body vulnerable and lets it hit objects.
    void ReleaseCar();
    void StartRaceNav(DriverStyle style);
};
