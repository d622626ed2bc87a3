/*
 * Checks spike strips and a sawhorse against a simulated car, in two ways. Some tests hand
 * SpikeStrip::OnCollide a box built at the wheels; the others place props on the road and let the
 * simulation find the contact. The car's damage mechanic is replaced by TestTyres, which records
 * each puncture asked for, and the helpers reach it through the vehicle's ISpikeable interface.
 * The car index that AddCar returns is what those helpers take, so a car has to be added first.
 */
#include "physics/spike_strip.h"

#include "physics/behavior.h"
#include "physics/collision_geometry.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irigidbody.h"
#include "physics/isimple_body.h"
#include "physics/placeable_scenery.h"
#include "physics/pvehicle.h"
#include "physics/smackable_trigger.h"
#include "sim/isimable.h"
#include "support/ai_scenario.h"
#include "support/road_block_props.h"
#include "vehicle/iinput.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Geometry = Dynamics::Collision::Geometry;

// The tyres of the test car: their damage as the test sets it, and every puncture asked for.
class TestTyres : public Behavior, public ISpikeable
{
  public:
    explicit TestTyres(const BehaviorParams &params) : Behavior(params, 1), ISpikeable(params.fowner) {}
    void Reset() override {}
    eTireDamage GetTireDamage(unsigned int wheel) const override { return damage[wheel]; }
    unsigned int GetNumBlowouts() const override { return 0; }
    // The request is logged even for a tyre already punctured, so a repeated request shows up as a
    // duplicate entry instead of being hidden.
    void Puncture(unsigned int wheel) override
    {
        punctures.push_back(static_cast<int>(wheel));
        // GetTireDamage reports this from now on, which is how a later collision learns that the
        // wheel is done.
        damage[wheel] = TIRE_DAMAGE_PUNCTURED;
    }

    eTireDamage damage[4] = {TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE};
    std::vector<int> punctures;
};

Behavior *MakeTyres(const BehaviorParams &params)
{
    return new TestTyres(params);
}
// The name has to match the one SetUp gives for the damage mechanic; Tyres() depends on it.
Behavior::Prototype gTestTyres(UCrc32("SpikeTestTyres"), &MakeTyres);

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
constexpr const char *kCar = "spikecar";

class SpikeStripTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scenario = std::make_unique<testsupport::AIScenario>(
            testsupport::WideRoadMap(),
            std::vector<testsupport::CarDesc>{
                testsupport::ScenarioCar(kCar).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "SpikeTestTyres")},
            &testsupport::AddRoadBlockProps);
        ASSERT_TRUE(scenario->IsReady());
        bounds = std::make_unique<testsupport::RoadBlockPropBounds>();
        ASSERT_TRUE(bounds->IsLoaded());
    }
    void TearDown() override
    {
        // Props are destroyed while the simulation still exists, and the step after it runs before
        // the scenario is released. TearDown also runs when an ASSERT in SetUp has failed, hence
        // the null check.
        for (IPlaceableScenery *prop : props)
            prop->Destroy();
        if (scenario != nullptr)
            scenario->Step(1);
        scenario.reset();
        bounds.reset();
    }

    // The car at rest on the road at z, settled on its wheels.
    int AddCar(float z)
    {
        const int car = scenario->AddVehicle("AIVehicleEmpty", {0.0f, 0.0f, z}, kNorth, DRIVER_HUMAN, kCar);
        // 30 steps of 1/60 s give the suspension half a second to take the car's weight.
        scenario->Step(30);
        return car;
    }
    // The downcast holds only for cars whose damage mechanic is SpikeTestTyres. A missing
    // interface stays null through the cast, so a test can assert on it.
    TestTyres *Tyres(int car) const { return static_cast<TestTyres *>(scenario->Vehicle(car)->Find<ISpikeable>()); }
    ISuspension *Suspension(int car) const { return scenario->Vehicle(car)->Find<ISuspension>(); }
    IRigidBody *Body(int car) const { return scenario->Vehicle(car)->GetRigidBody(); }
    // A strip across the road through the front wheels' centres.
    Geometry StripAtFrontAxle(int car) const
    {
        const UMath::Vector3 a = Suspension(car)->GetWheelCenterPos(0), b = Suspension(car)->GetWheelCenterPos(1);
        return Geometry(UMath::Matrix4::kIdentity, {0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z)},
                        testsupport::kSpikeBeltHalf, Geometry::BOX, {0.0f, 0.0f, 0.0f});
    }
    PlaceableScenery *PlaceStrip(const UMath::Vector3 &at)
    {
        return PlaceProp(testsupport::kSpikeBeltModel, "spikestrip", at);
    }
    // Returns null when no instance could be made, and then nothing is left to destroy.
    PlaceableScenery *PlaceProp(const char *model, const char *collection, const UMath::Vector3 &at)
    {
        IPlaceableScenery *prop = IPlaceableScenery::CreateInstance(model, Attrib::StringToKey(collection));
        if (prop == nullptr)
            return nullptr;
        // Recorded before it is placed, so TearDown destroys it however the test ends.
        props.push_back(prop);
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = {at.x, at.y, at.z, 1.0f};
        prop->Place(m, true);
        return static_cast<PlaceableScenery *>(prop);
    }

    std::unique_ptr<testsupport::AIScenario> scenario;
    std::unique_ptr<testsupport::RoadBlockPropBounds> bounds;
    std::vector<IPlaceableScenery *> props;
};

TEST_F(SpikeStripTest, LoadedWheelsOverTheStripArePunctured)
{
    const int car = AddCar(50.0f);
    ASSERT_NE(Tyres(car), nullptr);
    // The puncture depends on load, so the car must stand on all four wheels before the strip is
    // tried.
    ASSERT_EQ(Suspension(car)->GetNumWheelsOnGround(), 4);
    SpikeStrip::OnCollide(StripAtFrontAxle(car), Body(car), 1.0f / 60.0f);
    EXPECT_EQ(Tyres(car)->punctures, (std::vector<int>{0, 1}));
    // Punctured or blown tyres are never tested again.
    Tyres(car)->damage[0] = TIRE_DAMAGE_BLOWN;
    // Wheel 0 is now blown and wheel 1 still punctured from the first call, so an unchanged list
    // covers both kinds of damage.
    SpikeStrip::OnCollide(StripAtFrontAxle(car), Body(car), 1.0f / 60.0f);
    EXPECT_EQ(Tyres(car)->punctures, (std::vector<int>{0, 1}));
}

TEST_F(SpikeStripTest, WheelsInTheAirAreNeverPunctured)
{
    const int car = AddCar(50.0f);
    // Taken before the lift; only its dimensions are used later.
    const Geometry strip = StripAtFrontAxle(car);
    UMath::Vector3 up = Body(car)->GetPosition();
    up.y += 3.0f;
    Body(car)->SetPosition(up);
    // The wheel positions and ground contact are read from the suspension, which needs a step to
    // follow the body to its new height.
    scenario->Step(1);
    ASSERT_FALSE(Suspension(car)->IsWheelOnGround(0));
    // The strip where the wheels now are: their boxes cross it, but nothing bears on them.
    const UMath::Vector3 a = Suspension(car)->GetWheelCenterPos(0), b = Suspension(car)->GetWheelCenterPos(1);
    const Geometry raised(UMath::Matrix4::kIdentity, {0.5f * (a.x + b.x), a.y, a.z}, strip.GetDimension(),
                          Geometry::BOX, {0.0f, 0.0f, 0.0f});
    SpikeStrip::OnCollide(raised, Body(car), 1.0f / 60.0f);
    EXPECT_TRUE(Tyres(car)->punctures.empty());
}

TEST_F(SpikeStripTest, UntouchedStripGoesBackToItsModelInTheSameStep)
{
    PlaceableScenery *strip = PlaceStrip({0.0f, 0.5f, 150.0f});
    ASSERT_NE(strip, nullptr);
    ISimable *simable = strip->GetSimable();
    ASSERT_NE(simable, nullptr);
    ISimpleBody *body = nullptr;
    ASSERT_TRUE(simable->QueryInterface(&body));
    EXPECT_FALSE(body->CanCollideWithSRB());
    EXPECT_TRUE(body->CanCollideWithRB());
    // After this step the trigger exists already, but the simable is only checked for being gone
    // after the next one.
    scenario->Step(1);
    // Its wake-up trigger is armed where it lay and the prop is ended, gone once collected.
    ASSERT_NE(strip->GetTrigger(), nullptr);
    EXPECT_TRUE(strip->GetTrigger()->IsEnabled());
    scenario->Step(1);
    EXPECT_EQ(strip->GetSimable(), nullptr);
}

TEST_F(SpikeStripTest, FastCarIsCaughtAndEveryTyreOnTheGroundPunctured)
{
    const int car = AddCar(100.0f);
    ASSERT_NE(PlaceStrip({0.0f, 0.5f, 140.0f}), nullptr);
    // Lets the untouched strip go back to its model and arm its trigger before the car sets off.
    scenario->Step(1);
    Body(car)->SetLinearVelocity({0.0f, 0.0f, 45.0f}); // about 100 mph: 0.75 m a step
    // From z = 100 to 160 takes 80 steps at 0.75 m each; the limit of 90 leaves some room for lost
    // speed and still ends the loop if the car is stopped.
    for (int i = 0; i < 90 && Body(car)->GetPosition().z < 160.0f; ++i)
        scenario->Step(1);
    ASSERT_GT(Body(car)->GetPosition().z, 145.0f);
    std::vector<int> punctured = Tyres(car)->punctures;
    // The order in which the wheels are hit does not matter here. A wheel punctured twice would
    // still fail, since the list would hold five entries.
    std::sort(punctured.begin(), punctured.end());
    EXPECT_EQ(punctured, (std::vector<int>{0, 1, 2, 3}));
}

// A road block's sawhorse stands in the car's way as a prop, not a wall: a car driven into it at
// 12 m/s knocks it aside and drives on.
TEST_F(SpikeStripTest, SawhorseHitByACarIsKnockedAside)
{
    const int car = AddCar(100.0f);
    const UMath::Vector3 at = {0.0f, 0.5f, 110.0f};
    PlaceableScenery *sawhorse = PlaceProp(testsupport::kSawhorseModel, "sawhorse", at);
    ASSERT_NE(sawhorse, nullptr);
    scenario->Step(1);
    Body(car)->SetLinearVelocity({0.0f, 0.0f, 12.0f});
    // At 12 m/s the car covers 0.2 m a step, so the 18 m to z = 118 take 90 steps; twice that
    // allows for the speed lost in the hit.
    for (int i = 0; i < 180 && Body(car)->GetPosition().z < 118.0f; ++i)
        scenario->Step(1);
    EXPECT_GT(Body(car)->GetPosition().z, 118.0f) << "the car drives on past it, at " << Body(car)->GetPosition().z;
    UMath::Matrix4 now;
    sawhorse->GetTransform(now);
    // Height is left out, so settling from the 0.5 m drop does not count as being moved. The
    // squared distance must exceed 1: 0.6 m sideways and 0.9 m along the road give 1.17 and pass.
    const float dx = now.v3.x - at.x, dz = now.v3.z - at.z;
    EXPECT_GT(dx * dx + dz * dz, 1.0f) << "still at (" << now.v3.x << ", " << now.v3.z << ")";
}
} // namespace
