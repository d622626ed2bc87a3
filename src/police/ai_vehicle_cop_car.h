#pragma once
// AIVehicleCopCar ("AIVehicleCopCar"): the AI of a ground police car. It decides whether the cop
// sees a target (sight distances of the perpetrator's pursuit level, a front angle and a world
// segment test), spots perpetrators while patrolling and then asks for a pursuit through
// PursuitRequest, and keeps the car on the ground when it leaves simple physics. Thinks every
// eighth step (AIVehiclePursuit). Allocated from FastMem by the behaviour factory. Main thread only.
#include "police/ai_vehicle_pursuit.h"

class IVehicle;

class AIVehicleCopCar : public AIVehiclePursuit
{
  public:
    static constexpr float kLOSAngleFront = -0.3f;               // cosine: targets between the distances need more
    static constexpr float kDefaultFrontLOS = 150.0f;            // m, without a pursuit level
    static constexpr float kDefaultRearLOS = 50.0f;              // m, seen all round inside it
    static constexpr float kSightLift = 0.5f;                    // m above both ends of the segment test
    static constexpr float kPursuitSpeed = 65.0f * 0.447027266f; // m/s at which a perpetrator is chased
    static constexpr int kPursuitHeat = 3;                       // heat level above which a perpetrator is chased
    static constexpr float kTrafficHitWindow = 1.0f;             // s after a traffic hit in which it is chased
    static constexpr float kTetherSpeed = 50.0f * 0.44703f;      // m/s
    static constexpr float kTetherDistance = 50.0f;              // m
    static constexpr float kTetherBehindDot = -0.2f;
    static constexpr float kGroundLift = 1.5f; // m above the body a car leaving simple physics is set down from

    static Behavior *Construct(const BehaviorParams &params);

    explicit AIVehicleCopCar(const BehaviorParams &params);
    ~AIVehicleCopCar() override;

    // AIVehicle
    void Update(float dT) override;
    bool IsTetheredToTarget(UTL::COM::IUnknown *object) override;
    float GetSkill() const override { return 1.0f; }
    float GetShortcutSkill() const override { return 1.0f; }

    // IPursuitAI
    bool CanSeeTarget(AITarget *target) override;

    // Tries the players, then (when the cop manager allows) the AI racers; the first chased one
    // becomes this cop's target.
    void WatchForPerps();
    // Whether this cop sees the vehicle and it has earned a chase; if so it becomes the target.
    bool CheckForPursuit(IVehicle *targetVehicle);

    bool IsPerpHiddenFromMe() const { return mPerpHiddenFromMe; }

  protected:
    void UpdateOffWorld();
    // The front and rear sight distances (m) for a target of that perpetrator (or none).
    void GetSightDistances(const class IPerpetrator *iperp, float &front, float &rear) const;
    bool IsInSightRange(const AITarget &target, float front, float rear) const;
    bool IsWorldBlocking(const UMath::Vector3 &from, const UMath::Vector3 &to) const;

    float mLOSAngleFront;
    bool mPerpHiddenFromMe; // a hiding perpetrator was lost by this cop
};
