/*
 * Builds a one-car world whose damage mechanic is a test subclass, then checks what the damage and
 * input behaviours report back through their accessors. SetUp creates the car and finds both
 * behaviours on it by mechanic key, and the tests drive those pointers directly, without stepping
 * the world. The damage tests set the total and the visual-damage switch by hand to reach states
 * such as a destroyed car at once. The input test writes controls and reads them back, and the
 * closing static assertions pin the byte offsets of the record that holds them.
 */
#include "vehicle/damage_vehicle.h"
#include "vehicle/input_controls.h"
#include "vehicle/input_player.h"
#include "vehicle/vehicle_fx.h"

#include "physics/pvehicle.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
// The plain damage behaviour with its total and its visual-damage switch within the test's reach.
class DamageProbe : public DamageVehicle
{
  public:
    DamageProbe(const BehaviorParams &params, const DamageParams &damage) : DamageVehicle(params, damage) {}
    // Returns null when the params are not DamageParams; the car then has no probe and SetUp stops
    // at its null check on damage.
    static Behavior *Construct(const BehaviorParams &params)
    {
        const DamageParams *damage = FetchParams<DamageParams>(params.fparams);
        return damage != nullptr ? new DamageProbe(params, *damage) : nullptr;
    }
    bool CanDamageVisuals() const override { return visuals; }
    // Writes the total directly, so a test can also set values outside 0 to 1, such as 1.5 or
    // -0.2.
    void SetTotal(float total) { mDamageTotal = total; }

    bool visuals = true;
};
// The name hashed here must match the one Cars() gives for BEHAVIOR_MECHANIC_DAMAGE, or the car is
// not built with the probe.
Behavior::Prototype gDamageProbe(UCrc32("AccessorTestDamage"), &DamageProbe::Construct);

class VehicleAccessorsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        car = world.Create("car", {0.0f, 1.2f, 0.0f});
        ASSERT_NE(car, nullptr);
        // The cast also yields null when a different damage class was built, so the check below
        // covers a wrong registration as well as a missing behaviour.
        damage = dynamic_cast<DamageProbe *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_DAMAGE)));
        ASSERT_NE(damage, nullptr);
        input = dynamic_cast<PInput *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT)));
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override { world.Clear(); }

    static std::vector<testsupport::CarDesc> Cars()
    {
        testsupport::CarDesc car = racertest::TestRacer("car");
        car.Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "AccessorTestDamage").Mechanic("BEHAVIOR_MECHANIC_INPUT", "PInput");
        return {car};
    }

    racertest::RacerWorld world{Cars()};
    // These three point into what the world created and are not deleted here; they must not be
    // used after TearDown clears the world.
    PVehicle *car = nullptr;
    DamageProbe *damage = nullptr;
    PInput *input = nullptr;
};

TEST_F(VehicleAccessorsTest, ALightGroupIsDamagedWhenAnyOfItsLampsIs)
{
    damage->DamageLight(VehicleFX::LIGHT_COPBLUE, true);
    EXPECT_TRUE(damage->IsLightDamaged(VehicleFX::LIGHT_COPS));
    EXPECT_TRUE(damage->IsLightDamaged(VehicleFX::LIGHT_COPBLUE));
    EXPECT_FALSE(damage->IsLightDamaged(VehicleFX::LIGHT_COPRED));
    EXPECT_FALSE(damage->IsLightDamaged(VehicleFX::LIGHT_HEADLIGHTS));
    // Repairing the group clears the blue lamp, which was marked on its own.
    damage->DamageLight(VehicleFX::LIGHT_COPS, false);
    EXPECT_FALSE(damage->IsLightDamaged(VehicleFX::LIGHT_COPS));
    // A destroyed vehicle has every lamp broken.
    damage->SetTotal(1.0f);
    EXPECT_TRUE(damage->IsLightDamaged(VehicleFX::LIGHT_LHEAD));
}

TEST_F(VehicleAccessorsTest, LampsStayWholeWhileVisualDamageIsOff)
{
    damage->visuals = false;
    damage->DamageLight(VehicleFX::LIGHT_HEADLIGHTS, true);
    // The switch is on again before the query, so a false answer means the damage was never
    // recorded, not that it is merely hidden.
    damage->visuals = true;
    EXPECT_FALSE(damage->IsLightDamaged(VehicleFX::LIGHT_HEADLIGHTS));
    damage->DamageLight(VehicleFX::LIGHT_LHEAD, true);
    damage->visuals = false;
    damage->DamageLight(VehicleFX::LIGHT_LHEAD, false); // nor is a repair recorded
    EXPECT_TRUE(damage->IsLightDamaged(VehicleFX::LIGHT_LHEAD));
}

TEST_F(VehicleAccessorsTest, HealthIsTheRestOfTheDamageHeldToZeroToOne)
{
    struct Case
    {
        float total, health;
        bool destroyed;
    };
    // Totals beyond either end are clamped: 1.5 gives health 0 and -0.2 gives 1. Destruction
    // starts at exactly 1.0, since 0.999 still leaves 0.001 of health.
    for (const Case &c : {Case{1.5f, 0.0f, true}, Case{-0.2f, 1.0f, false}, Case{0.25f, 0.75f, false},
                          Case{1.0f, 0.0f, true}, Case{0.999f, 0.001f, false}})
    {
        damage->SetTotal(c.total);
        EXPECT_NEAR(damage->GetHealth(), c.health, 1e-6f) << c.total;
        EXPECT_EQ(damage->IsDestroyed(), c.destroyed) << c.total;
    }
}

TEST_F(VehicleAccessorsTest, PlainInputStoresTheControlsAsGiven)
{
    EXPECT_TRUE(input->IsAutomaticShift());
    EXPECT_FALSE(input->IsLookBackButtonPressed());
    EXPECT_FALSE(input->IsPullBackButtonPressed());
    // The getter answers whether the hand brake is non-zero, so even -0.5 reads as on, while the
    // record keeps the exact value.
    for (float handBrake : {-0.5f, 0.25f, 1.0f})
    {
        input->SetControlHandBrake(handBrake);
        EXPECT_TRUE(input->GetControlHandBrake()) << handBrake;
        EXPECT_FLOAT_EQ(input->GetControls().fHandBrake, handBrake);
    }
    input->SetControlHandBrake(0.0f);
    EXPECT_FALSE(input->GetControlHandBrake());

    input->SetControlBanking(0.1f);
    input->SetControlSteering(-0.2f);
    input->SetControlSteeringVertical(0.3f);
    input->SetControlStrafeVertical(0.4f);
    input->SetControlStrafeHorizontal(0.5f);
    input->SetControlGas(0.6f);
    input->SetControlBrake(0.7f);
    input->SetControlActionButton(true);
    input->SetControlNOS(true);
    const InputControls &c = input->GetControls();
    // Each value is different, so a setter that wrote to another axis would show up; the order
    // must match that of stored below.
    const float expected[] = {0.1f, -0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    const float stored[] = {c.fBanking, c.fSteering, c.fSteeringVertical, c.fStrafeVertical,
                            c.fStrafeHorizontal, c.fGas, c.fBrake};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(stored[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(input->GetControlBanking(), 0.1f);
    EXPECT_TRUE(input->GetControlActionButton());
    EXPECT_TRUE(c.fNOS);
    input->ClearInput();
    EXPECT_FLOAT_EQ(input->GetControls().fGas, 0.0f);
    EXPECT_FALSE(input->GetControls().fNOS);
}

// The record's layout is read by the sound and draw bridges field by field.
static_assert(offsetof(InputControls, fBanking) == 0 && offsetof(InputControls, fSteering) == 4 &&
              offsetof(InputControls, fSteeringVertical) == 8 && offsetof(InputControls, fStrafeVertical) == 12 &&
              offsetof(InputControls, fStrafeHorizontal) == 16 && offsetof(InputControls, fGas) == 20 &&
              offsetof(InputControls, fBrake) == 24 && offsetof(InputControls, fHandBrake) == 28 &&
              offsetof(InputControls, fActionButton) == 32 && offsetof(InputControls, fNOS) == 33);
} // namespace
