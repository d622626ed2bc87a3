#pragma once
// The AI behaviours of cars that a person drives. AIVehicleEmpty ("AIVehicleEmpty") is the plain
// AIVehicle: it sets no goal, thinks every step and lends its control chain to whoever sets drive
// flags. AIVehicleHuman ("AIVehicleHuman") is the player's car: it leaves the wheel to the player
// and keeps the drive navigator running ahead of the car, until gameplay hands the car to the AI
// (SetAiControl) or, in a drag race, holds the car in the lane the player chooses. It also flags
// driving against the race route and stores one world moment. Main thread only.
#include "ai/ai_vehicle.h"
#include "ai/ai_vehicle_racecar.h"
#include "ai/ihuman_ai.h"

class Table;

class AIVehicleEmpty : public AIVehicle
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit AIVehicleEmpty(const BehaviorParams &params);
};

// An AI racer, and so a perpetrator: under AI control the racer drives; otherwise the player
// does, and the perpetrator keeps heat, hiding and zones.
class AIVehicleHuman : public AIVehicleRacecar, public IHumanAI
{
  public:
    static constexpr float kNavResetDistance = 70.0f;   // m behind which the navigator is re-seated
    static constexpr float kOutOfBoundsLimit = 2.0f;    // beyond it a better road is looked for
    static constexpr float kDragSteeringSpeed = 1.0f;   // m/s below which the player steers a drag car
    static constexpr float kMaxStoredHeat = 5.0f;       // the highest heat the career keeps

    static Behavior *Construct(const BehaviorParams &params);
    explicit AIVehicleHuman(const BehaviorParams &params);
    ~AIVehicleHuman() override;

    // AIVehicle
    void Update(float dT) override;
    void OnDebugDraw() override {}
    float GetSkill() const override { return 1.0f; }

    // ICheater: a human driver gets no catch-up help.
    float GetCatchupCheat() const override { return 0.0f; }

    // IHumanAI
    bool ChangeDragLanes(bool left) override;
    bool IsPlayerSteering() override { return !bAiControl && !IsDragSteering(); }
    bool GetAiControl() const override { return bAiControl; }
    void SetAiControl(bool aiControl) override;
    void SetWorldMoment(const UMath::Vector3 &position, float radius) override;
    const UMath::Vector3 &GetWorldMomentPosition() const override { return vMomentPosition; }
    float GetWorldMomentRadius() const override { return fMomentRadius; }
    void ClearWorldMoment() override { fMomentRadius = 0.0f; }
    bool IsFacingWrongWay() const override { return mWrongWay; }

    bool IsDragRacing() const;
    bool IsDragSteering() const;

  private:
    void UpdateWrongWay();
    void UpdateDriveNav();
    bool NeedsBetterRoad(const UMath::Vector3 &heading) const;
    void UpdateRoute();
    void UpdateDragSteering();
    void UpdateOffRoad();
    void StoreCareerHeat() const;
    const Table &LookAheadTable() const;

    bool bAiControl;
    UMath::Vector3 vMomentPosition;
    float fMomentRadius; // m; 0 = no moment
    bool mWrongWay;
};
