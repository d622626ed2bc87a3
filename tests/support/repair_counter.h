#pragma once
// RepairCounter ("AITestRepairCounter"): a damage behaviour that is never damaged and counts the
// repairs asked of it, for the AI tests that check when a car is mended; and the scenario car
// whose damage mechanic it is. Main thread only.
#include "cars/damage_zone_keys.h"
#include "physics/behavior.h"
#include "physics/physics_object.h"
#include "support/ai_scenario.h"
#include "vehicle/idamageable.h"

#include <string>

namespace testsupport
{
class RepairCounter : public Behavior, public IDamageable
{
  public:
    explicit RepairCounter(const BehaviorParams &params) : Behavior(params, 1), IDamageable(params.fowner) {}
    static Behavior *Construct(const BehaviorParams &params) { return new RepairCounter(params); }

    void Reset() override {}
    void SetInShock(float) override {}
    void SetShockForce(float) override {}
    float InShock() const override { return 0.0f; }
    void ResetDamage() override { ++repairs; }
    float GetHealth() const override { return 1.0f; }
    bool IsDestroyed() const override { return false; }
    void Destroy() override {}
    const DamageZone::Info &GetZoneDamage() const override { return zones; }

    int repairs = 0;
    DamageZone::Info zones;
};

constexpr const char *kRepairCounter = "AITestRepairCounter";

// ScenarioCar(name) with a RepairCounter for its damage.
CarDesc RepairCountingCar(const std::string &name = kScenarioCar);
} // namespace testsupport
