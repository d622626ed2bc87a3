/*
 * Tests a PVehicle from creation to destruction in a small simulated world whose cars are
 * described in Cars(). The fixture builds that world afresh for each test, Make or world.Create
 * puts a vehicle into it, and TearDown clears it and checks that nothing remains. Most checks read
 * either the vehicle's own answers or the fields of the test behaviours attached to it, whose
 * names start with VT. The world's journal records loads, resets and releases in order, so tests
 * that look at one step clear it first. Settings that are global, such as the sound switch, are
 * put back by a GlobalsScope.
 */
#include "physics/pvehicle.h"

#include "ai/ai_target.h"
#include "camera/camera_ai.h"
#include "cars/fe_preset_cars.h"
#include "events/event_dynamic_data.h"
#include "main/config_item.h"
#include "physics/collision_bounds.h"
#include "physics/rigid_body.h"
#include "physics/vehicle_class.h"
#include "physics/vehicle_fixture.h"
#include "profile/fe_customization_record.h"
#include "sim/sim_util.h"
#include "vehicle/damage_racer.h"
#include "vehicle/engine_dragster.h"
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pvehicle_test
{

using testsupport::AttribValue;
using testsupport::CarDesc;
using vehtest::BehaviorAs;
using vehtest::NothingLeft;
using vehtest::TestCar;
using vehtest::VehicleWorld;
using vehtest::VTBody;
using vehtest::VTEngine;

namespace
{
typedef std::vector<std::string> Names;

// By name: the mechanic globals are built by another file's static constructors.
const Attrib::StringKey kRigidBody("BEHAVIOR_MECHANIC_RIGIDBODY");
const Attrib::StringKey kInput("BEHAVIOR_MECHANIC_INPUT");
const Attrib::StringKey kEngine("BEHAVIOR_MECHANIC_ENGINE");
const Attrib::StringKey kSuspension("BEHAVIOR_MECHANIC_SUSPENSION");
const Attrib::StringKey kDamage("BEHAVIOR_MECHANIC_DAMAGE");
const Attrib::StringKey kDraw("BEHAVIOR_MECHANIC_DRAW");
const Attrib::StringKey kAudio("BEHAVIOR_MECHANIC_AUDIO");
const Attrib::StringKey kAI("BEHAVIOR_MECHANIC_AI");
const Attrib::StringKey kEffects("BEHAVIOR_MECHANIC_EFFECTS");
const Attrib::StringKey kReset("BEHAVIOR_MECHANIC_RESET");

// "car" drives with every test behaviour; "chopper" likewise as a helicopter; "bare" has no
// mechanic attributes at all; "nobounds" has no collision bounds; "massless" a MASS of 0;
// "hauler" pulls "trailer"; "preset" names a default preset ride.
CarDesc BareCar(const char *name)
{
    CarDesc car(name);
    for (const std::string &mechanic : testsupport::MechanicNames())
        car.Mechanic(mechanic.c_str(), "");
    return car;
}

std::vector<CarDesc> Cars()
{
    // The calls below address the cars by position, so a new car belongs at the end. "car" has to
    // stay first, because tests refer to it as CarType 0.
    std::vector<CarDesc> cars = {TestCar("car"), TestCar("chopper"), BareCar("bare"), TestCar("nobounds"),
                                 TestCar("massless"), TestCar("hauler"), TestCar("trailer"), TestCar("preset"),
                                 TestCar("nitrous")};
    cars[1].Set("pvehicle", "CLASS", AttribValue::Key("CHOPPER"));
    cars[3].NoBounds();
    cars[4].Set("pvehicle", "MASS", 0.0f);
    cars[5].Set("pvehicle", "Trailer", AttribValue::Ref("pvehicle", "trailer"));
    cars[6].Set("pvehicle", "CLASS", AttribValue::Key("TRAILER"));
    cars[7].Set("pvehicle", "DefaultPresetRide", AttribValue::String("Street Preset"));
    // "nitrous" has three nitrous levels and two engine levels, plus a junkman part for the
    // nitrous. The upgrade and performance tests need a car that has something to fit, which "car"
    // does not.
    cars[8].Upgrades("nos", 3).Upgrades("engine", 2);
    cars[8].Top("nos", "TORQUE_BOOST", AttribValue(0.4f));
    cars[8].Junkman("nos", {{"nos", "NOS_CAPACITY", 1.5f}});
    return cars;
}

class PVehicleTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs in a
    // half-built world.
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    void TearDown() override
    {
        // Vehicles a test leaves behind are removed here, so a test deletes its own only when
        // later steps need them gone. The check has to follow the clearing.
        world.Clear();
        EXPECT_TRUE(NothingLeft());
    }

    PVehicle *Make(DriverClass driverClass = DRIVER_TRAFFIC, const char *car = "car")
    {
        PVehicle *vehicle = world.Create(car, driverClass);
        // This failure is not fatal and null is still returned, so a caller that goes on to use
        // the vehicle should assert on it where creation might fail.
        EXPECT_NE(vehicle, nullptr) << car;
        return vehicle;
    }

    VehicleWorld world{Cars()};
};

// Restores the sound switch and the live rigid-body count when it goes.
struct GlobalsScope
{
    ~GlobalsScope()
    {
        // The sound switch and the body count return to the values they had when the scope was
        // made. The two tweak settings are not saved but set to 0, so a scope would also wipe out
        // a value set before it.
        IsSoundEnabled = sound;
        RigidBody::mCount = bodies;
        Tweak_UseTweakerTunings = 0;
        Tweak_TuningAero = 0.0f;
    }
    int sound = IsSoundEnabled;
    unsigned int bodies = RigidBody::mCount;
};
} // namespace

// Each row breaks one condition of creation and leaves the rest in order, so a null result points
// at that condition. Checking for leftovers after each row shows that a refusal late in
// construction also undoes what had been built by then.
TEST_F(PVehicleTest, EveryRefusalYieldsNullAndLeavesNothing)
{
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    FECustomizationRecord uninstallable;
    uninstallable.Default();
    uninstallable.InstalledPhysics.Part[Physics::Upgrades::PUT_ENGINE] = 9; // the car has no engine levels
    struct Row
    {
        const char *what;
        // Creation is deferred in a function so that it happens inside the loop. Built directly in
        // the table, all the attempts would run before the first leftover check.
        std::function<ISimable *()> create;
    };
    const Row rows[] = {
        {"parameter not named BASE",
         [&]
         {
             // Only the parameter's name is wrong here. The next row is the reverse, with the
             // expected name and the type name of EngineParams.
             VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey("car"), forward, zero);
             return PVehicle::Construct(Sim::Param(VehicleParams::TypeName(), UCrc32("OTHER"), &params));
         }},
        {"BASE parameter of another type",
         [&]
         {
             VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey("car"), forward, zero);
             return PVehicle::Construct(Sim::Param(EngineParams::TypeName(), Behavior::BaseParamName(), &params));
         }},
        {"no pvehicle collection", [&] { return world.Create("nosuchcar"); }},
        {"customisation cannot be installed",
         [&] { return world.Create("car", DRIVER_HUMAN, nullptr, 0, &uninstallable); }},
        {"performance cannot be matched (no ratings yet)",
         [&]
         {
             // The target itself is an ordinary one. The refusal comes from the ratings, which are
             // not initialised in this test; the performance test initialises them and gets its
             // vehicle.
             const Physics::Info::Performance target(0.5f, 0.5f, 0.5f);
             return world.Create("car", DRIVER_RACER, nullptr, 0, nullptr, &target);
         }},
        {"no collision bounds", [&] { return world.Create("nobounds"); }},
        {"mass of 0", [&] { return world.Create("massless"); }},
        {"model costs nothing",
         [&]
         {
             world.info.SetMemoryClass(static_cast<CarType>(0), "NoSuchClass"); // "car" is the first type
             ISimable *made = world.Create("car");
             // The memory class is put back before returning, since the later rows and the final
             // creation use the same car.
             world.info.SetMemoryClass(static_cast<CarType>(0), "Racing");
             return made;
         }},
        {"no room and no cache",
         [&]
         {
             // The pool is one unit short of what a car of this class costs, the closest case that
             // must still fail. Afterwards it is made large again for the rows that follow.
             world.info.SetPool(vehtest::CarInfoScope::kRacingCost - 1);
             ISimable *made = world.Create("car");
             world.info.SetPool(100 * vehtest::CarInfoScope::kPlayerCost);
             return made;
         }},
        {"no rigid body may be spawned",
         [&]
         {
             // The return expression is evaluated before the scope is destroyed, so creation sees
             // a count of 64 and the true count is back before the leftover check runs.
             GlobalsScope restore;
             RigidBody::mCount = 64;
             return world.Create("car");
         }},
    };
    for (const Row &row : rows)
    {
        EXPECT_EQ(row.create(), nullptr) << row.what;
        EXPECT_TRUE(NothingLeft()) << row.what;
    }
    // The same cars and settings build when nothing is in the way.
    EXPECT_NE(world.Create("car"), nullptr);
}

// Asks only which signature would be chosen for a mechanic. Special rules come before the car's
// own attribute: a human in drag style gets "EngineDragster" in a car, but the same request on the
// chopper falls through to its attribute, "VTEngine". In racing style the car falls through to
// "VTEngine" too.
TEST_F(PVehicleTest, BehaviourChoiceFollowsTheRulesInOrder)
{
    // Kept at test level because a failed assertion leaves the loop early, possibly with the sound
    // still off.
    GlobalsScope restore;
    struct Row
    {
        const char *car;
        DriverClass driver;
        DriverStyle style;
        bool animating;
        int sound;
        // A reference is enough, as the keys are constants of this file and outlive the table.
        const Attrib::StringKey &mechanic;
        const char *expected; // null: no behaviour
    };
    const Row rows[] = {
        // Drag style.
        {"car", DRIVER_HUMAN, STYLE_DRAG, false, 1, kInput, "InputPlayerDrag"},
        {"car", DRIVER_HUMAN, STYLE_DRAG, false, 1, kDamage, "DamageDragster"},
        {"car", DRIVER_HUMAN, STYLE_DRAG, false, 1, kEngine, "EngineDragster"},
        {"chopper", DRIVER_HUMAN, STYLE_DRAG, false, 1, kEngine, "VTEngine"},
        {"car", DRIVER_HUMAN, STYLE_RACING, false, 1, kInput, "InputPlayer"},
        {"car", DRIVER_HUMAN, STYLE_RACING, false, 1, kEngine, "VTEngine"},
        {"car", DRIVER_HUMAN, STYLE_RACING, false, 1, kEffects, "EffectsPlayer"},
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kEffects, "VTPlain"},
        // A cut-scene drives a car on splines, a helicopter with its own suspension and engine.
        {"car", DRIVER_NIS, STYLE_RACING, true, 1, kSuspension, "SuspensionSpline"},
        {"car", DRIVER_NIS, STYLE_RACING, true, 1, kEngine, "EngineSpline"},
        {"car", DRIVER_NIS, STYLE_RACING, true, 1, kReset, nullptr},
        {"car", DRIVER_HUMAN, STYLE_RACING, true, 1, kInput, "InputNIS"},
        {"chopper", DRIVER_COP, STYLE_RACING, true, 1, kSuspension, "VTPlain"},
        {"chopper", DRIVER_COP, STYLE_RACING, true, 1, kEngine, "VTEngine"},
        {"chopper", DRIVER_COP, STYLE_RACING, true, 1, kReset, nullptr},
        {"chopper", DRIVER_COP, STYLE_RACING, true, 1, kInput, "InputNIS"},
        // Remote players.
        {"car", DRIVER_REMOTE, STYLE_RACING, false, 1, kRigidBody, "RBRemote"},
        {"car", DRIVER_REMOTE, STYLE_RACING, false, 1, kSuspension, "SuspensionSimple"},
        {"car", DRIVER_RACER, STYLE_RACING, false, 1, kSuspension, "SuspensionSimple"},
        {"car", DRIVER_NONE, STYLE_RACING, false, 1, kSuspension, "SuspensionSimple"},
        {"chopper", DRIVER_RACER, STYLE_RACING, false, 1, kSuspension, "VTPlain"},
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kSuspension, "VTPlain"},
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kRigidBody, "VTBody"},
        // Sound switched off.
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 0, kAudio, nullptr},
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kAudio, "VTAudio"},
        // The AI table.
        {"chopper", DRIVER_COP, STYLE_RACING, false, 1, kAI, "AIVehicleHelicopter"},
        {"car", DRIVER_COP, STYLE_RACING, false, 1, kAI, "AIVehicleCopCar"},
        {"car", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kAI, "AIVehicleTraffic"},
        {"car", DRIVER_RACER, STYLE_RACING, false, 1, kAI, "AIVehicleRacecar"},
        {"car", DRIVER_HUMAN, STYLE_RACING, false, 1, kAI, "AIVehicleHuman"},
        {"car", DRIVER_REMOTE, STYLE_RACING, false, 1, kAI, "AIVehicleHuman"},
        {"car", DRIVER_NIS, STYLE_RACING, false, 1, kAI, "AIVehicleEmpty"},
        {"car", static_cast<DriverClass>(7), STYLE_RACING, false, 1, kAI, "AIVehicleEmpty"},
        // A missing mechanic attribute: no behaviour.
        {"bare", DRIVER_TRAFFIC, STYLE_RACING, false, 1, kEngine, nullptr},
    };
    for (const Row &row : rows)
    {
        // Each row gets a new vehicle, so the style and animation of one row cannot carry over to
        // the next.
        PVehicle *vehicle = Make(row.driver, row.car);
        ASSERT_NE(vehicle, nullptr);
        vehicle->SetDriverStyle(row.style);
        vehicle->SetAnimating(row.animating);
        // The switch is changed after the vehicle is built and turned on again before the next
        // one, so creation runs with the sound on and only the lookup sees the row's value.
        IsSoundEnabled = row.sound;
        // An empty signature stands for no behaviour, which the table writes as null.
        const UCrc32 expected = row.expected != nullptr ? UCrc32(row.expected) : UCrc32();
        EXPECT_EQ(vehicle->LookupBehaviorSignature(row.mechanic).GetValue(), expected.GetValue())
            << row.car << " driver " << row.driver << " style " << row.style << " animating " << row.animating
            << " sound " << row.sound << " " << row.mechanic.GetString();
        IsSoundEnabled = 1;
        delete vehicle;
    }
}

TEST_F(PVehicleTest, OverrideComesBeforeEveryOtherRuleButAfterTheSoundSwitch)
{
    GlobalsScope restore;
    PVehicle *vehicle = Make(DRIVER_HUMAN);
    // Without the override this lookup gives "InputPlayer", as the table above shows. The lookup
    // sees the override at once; no commit is needed for it.
    vehicle->SetBehaviorOverride(MechanicKey(kInput), UCrc32("VTPlain"));
    vehicle->SetBehaviorOverride(MechanicKey(kAudio), UCrc32("VTPlain"));
    EXPECT_EQ(vehicle->LookupBehaviorSignature(kInput).GetValue(), UCrc32("VTPlain").GetValue());
    IsSoundEnabled = 0;
    // The audio override is still set, yet the answer is empty: with the sound off, audio is
    // refused before overrides are looked at.
    EXPECT_EQ(vehicle->LookupBehaviorSignature(kAudio).GetValue(), 0u);
}

// Three mechanics use the same behaviour name, "VTPlain", so it is the position in the journal
// that tells them apart. Nine names appear on loading, one for each mechanic except AI.
TEST_F(PVehicleTest, BehavioursLoadInMechanicOrderAndResetAfterwards)
{
    PVehicle *vehicle = Make(DRIVER_TRAFFIC);
    // The traffic AI is not a test behaviour, so the journal leaves it out.
    EXPECT_EQ(world.journal.Of("load"),
              (Names{"VTBody", "VTInput", "VTEngine", "VTPlain", "VTDamage", "VTDraw", "VTAudio", "VTPlain", "VTPlain"}));
    // Resetting has an order of its own: here a "VTPlain" comes before "VTEngine", while on
    // loading the engine comes first. Draw and audio do not appear among the resets.
    EXPECT_EQ(world.journal.Of("reset"), (Names{"VTBody", "VTInput", "VTPlain", "VTEngine", "VTDamage", "VTPlain"}));
    ASSERT_NE(vehicle->FindBehavior(MechanicKey(kAI)), nullptr);
    EXPECT_EQ(vehicle->FindBehavior(MechanicKey(kAI))->GetSignature(), UCrc32("AIVehicleTraffic"));
    // The cast gives the address of the IRigidBody part of the behaviour, which may differ from
    // the address of the object itself.
    EXPECT_EQ(vehicle->GetRigidBody(), static_cast<IRigidBody *>(BehaviorAs<VTBody>(vehicle, kRigidBody)));
}

TEST_F(PVehicleTest, RigidBodyGetsMassInertiaBoundsAndTheDriverClassMask)
{
    struct Row
    {
        DriverClass driver;
        unsigned int mask;
    };
    // Cops get 0x80, human and racing drivers get no bits, and the other classes listed share
    // 0x40.
    const Row rows[] = {{DRIVER_COP, 0x80},     {DRIVER_HUMAN, 0},       {DRIVER_RACER, 0},
                        {DRIVER_TRAFFIC, 0x40}, {DRIVER_NONE, 0x40},     {DRIVER_NIS, 0x40}};
    for (const Row &row : rows)
    {
        PVehicle *vehicle = Make(row.driver);
        ASSERT_NE(vehicle, nullptr);
        const VTBody *body = BehaviorAs<VTBody>(vehicle, kRigidBody);
        ASSERT_NE(body, nullptr) << row.driver;
        ASSERT_TRUE(body->mHadParams);
        EXPECT_EQ(body->mMask, row.mask) << row.driver;
        const Attrib::Gen::pvehicle &attributes = vehicle->GetVehicleAttributes();
        const CollisionGeometry::Bounds *root = CollisionGeometry::Lookup(UCrc32("car"))->GetRoot();
        // The body must hold the very bounds found under the car's name, not a copy, hence the
        // comparison of pointers.
        EXPECT_EQ(body->mGeoms, root);
        EXPECT_FLOAT_EQ(body->mMass, attributes.MASS());
        // The car's half extents are 0.9, 0.7, 2.2 m, kept in whole millimetres.
        EXPECT_NEAR(body->mDimension.x, 0.9f, 0.0005f);
        // Half a millimetre is the most that rounding to whole millimetres can move a value.
        EXPECT_NEAR(body->mDimension.y, 0.7f, 0.0005f);
        EXPECT_NEAR(body->mDimension.z, 2.2f, 0.0005f);
        const UMath::Vector4 &scale = attributes.TENSOR_SCALE();
        // The expected inertia is worked out from the body's own rounded dimensions. Starting from
        // the exact 0.9, 0.7 and 2.2 could give a slightly different result.
        const UMath::Vector3 inertia =
            Util_GenerateCarTensor(body->mMass, body->mDimension.x, body->mDimension.y, body->mDimension.z,
                                   UMath::Vector3{scale.x, scale.y, scale.z});
        EXPECT_FLOAT_EQ(body->mInertia.x, inertia.x);
        EXPECT_FLOAT_EQ(body->mInertia.y, inertia.y);
        EXPECT_FLOAT_EQ(body->mInertia.z, inertia.z);
        // Guards against the comparison above holding merely because both sides are zero.
        EXPECT_GT(body->mInertia.x, 0.0f);
        delete vehicle;
    }
}

// An engine is replaced while the vehicle lives on. The nitrous charge and the speed are set to
// values a new engine would not have by itself, so finding them in the new engine proves they were
// carried over.
TEST_F(PVehicleTest, ReloadReplacesOnlyChangedBehavioursAndKeepsTheNitrous)
{
    PVehicle *vehicle = Make(DRIVER_TRAFFIC);
    VTEngine *engine = BehaviorAs<VTEngine>(vehicle, kEngine);
    ASSERT_NE(engine, nullptr);
    EXPECT_FLOAT_EQ(engine->mNos, 1.0f); // a new vehicle starts with a full charge
    engine->mNos = 0.35f;
    VTBody *body = BehaviorAs<VTBody>(vehicle, kRigidBody);
    body->mVelocity = UMath::Vector3{0.0f, 0.0f, 7.5f};

    std::vector<Behavior *> before;
    // The loop after the commit must list the same mechanics in the same order, since it compares
    // by position. The engine is left out because it is meant to change.
    for (const Attrib::StringKey *m : {&kRigidBody, &kInput, &kSuspension, &kDamage, &kDraw, &kAudio, &kEffects, &kReset})
        before.push_back(vehicle->FindBehavior(MechanicKey(*m)));
    world.journal.log.clear();

    // Setting the override only marks the vehicle dirty; the behaviour is exchanged by the commit.
    vehicle->SetBehaviorOverride(MechanicKey(kEngine), UCrc32("VTEngine2"));
    EXPECT_TRUE(vehicle->IsOverrideDirty());
    vehicle->CommitBehaviorOverrides();
    EXPECT_FALSE(vehicle->IsOverrideDirty());

    VTEngine *replaced = BehaviorAs<VTEngine>(vehicle, kEngine);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->Name(), "VTEngine2");
    EXPECT_FLOAT_EQ(replaced->mNos, 0.35f);
    EXPECT_FLOAT_EQ(replaced->mMatched, 7.5f); // matched to the body's forward speed
    // Exactly one load and one release show that the other test behaviours were left alone, not
    // reloaded into equal ones.
    EXPECT_EQ(world.journal.Of("load"), Names{"VTEngine2"});
    EXPECT_EQ(world.journal.Of("release"), Names{"VTEngine"});
    unsigned int i = 0;
    for (const Attrib::StringKey *m : {&kRigidBody, &kInput, &kSuspension, &kDamage, &kDraw, &kAudio, &kEffects, &kReset})
        EXPECT_EQ(vehicle->FindBehavior(MechanicKey(*m)), before[i++]) << m->GetString();
}

// The dirty flag follows the difference between what is loaded and what the overrides now ask for.
// An override equal to the loaded signature, or the removal of one that was not set, leaves it
// false and the commit has nothing to do.
TEST_F(PVehicleTest, OverridesMarkDirtyOnlyWhenTheyChangeSomething)
{
    PVehicle *vehicle = Make(DRIVER_TRAFFIC);
    // The loaded signature: nothing to do.
    vehicle->SetBehaviorOverride(MechanicKey(kEngine), UCrc32("VTEngine"));
    EXPECT_FALSE(vehicle->IsOverrideDirty());
    // Never set: nothing to remove.
    vehicle->RemoveBehaviorOverride(MechanicKey(kDamage));
    EXPECT_FALSE(vehicle->IsOverrideDirty());
    vehicle->CommitBehaviorOverrides();
    EXPECT_EQ(BehaviorAs<VTEngine>(vehicle, kEngine)->Name(), "VTEngine");

    // An empty signature is a valid override and means no behaviour for this mechanic. After the
    // step the damage behaviour is gone, and a vehicle without one does not count as destroyed.
    vehicle->SetBehaviorOverride(MechanicKey(kDamage), UCrc32());
    EXPECT_TRUE(vehicle->IsOverrideDirty());
    world.Sim().Step(1); // the vehicle commits at the start of its step
    EXPECT_FALSE(vehicle->IsOverrideDirty());
    EXPECT_EQ(vehicle->FindBehavior(MechanicKey(kDamage)), nullptr);
    EXPECT_FALSE(vehicle->IsDestroyed());

    // Removing the override makes the vehicle dirty again, because the car's own damage behaviour
    // is wanted but not loaded.
    vehicle->RemoveBehaviorOverride(MechanicKey(kDamage));
    EXPECT_TRUE(vehicle->IsOverrideDirty());
    vehicle->CommitBehaviorOverrides();
    EXPECT_NE(vehicle->FindBehavior(MechanicKey(kDamage)), nullptr);

    // An animation drops every override.
    vehicle->SetBehaviorOverride(MechanicKey(kDamage), UCrc32("VTPlain"));
    vehicle->SetAnimating(true);
    // The override set just above was "VTPlain", so getting "VTDamage" back shows that it has been
    // dropped.
    EXPECT_EQ(vehicle->LookupBehaviorSignature(kDamage).GetValue(), UCrc32("VTDamage").GetValue());
    EXPECT_TRUE(BehaviorAs<VTBody>(vehicle, kRigidBody)->mAnimating);
}

TEST_F(PVehicleTest, RoleListsFollowTheDriverClass)
{
    struct Row
    {
        DriverClass driver;
        std::vector<eVehicleList> lists; // besides VEHICLE_ALL
    };
    const Row rows[] = {
        {DRIVER_HUMAN, {VEHICLE_PLAYERS, VEHICLE_RACERS}},
        {DRIVER_TRAFFIC, {VEHICLE_AI, VEHICLE_AITRAFFIC}},
        {DRIVER_COP, {VEHICLE_AI, VEHICLE_AICOPS}},
        {DRIVER_RACER, {VEHICLE_AI, VEHICLE_AIRACERS, VEHICLE_RACERS}},
        {DRIVER_REMOTE, {VEHICLE_PLAYERS, VEHICLE_RACERS, VEHICLE_REMOTE}},
        {DRIVER_NONE, {}},
        {DRIVER_NIS, {}},
    };
    // Goes through the lists in enum order, starting after VEHICLE_ALL, so the rows must name
    // their lists in that order too. A vehicle entered twice in one list would be returned twice
    // and fail the comparison.
    auto listsOf = [](const IVehicle *vehicle)
    {
        std::vector<eVehicleList> in;
        for (unsigned int list = VEHICLE_PLAYERS; list < VEHICLE_MAX; ++list)
            for (IVehicle *v : IVehicle::GetList(static_cast<eVehicleList>(list)))
                if (v == vehicle)
                    in.push_back(static_cast<eVehicleList>(list));
        return in;
    };
    // This one vehicle passes through the driver classes in turn, next to a new vehicle for each
    // row. A list it failed to leave on a change would show up in a later row.
    PVehicle *moved = Make(DRIVER_NONE);
    for (const Row &row : rows)
    {
        PVehicle *vehicle = Make(row.driver);
        ASSERT_NE(vehicle, nullptr);
        // The newest vehicle is expected at the end of the full list.
        EXPECT_EQ(IVehicle::GetList(VEHICLE_ALL).back(), vehicle);
        EXPECT_EQ(listsOf(vehicle), row.lists) << row.driver;
        delete vehicle;
        moved->SetDriverClass(row.driver);
        EXPECT_EQ(listsOf(moved), row.lists) << "changed to " << row.driver;
    }
    moved->Deactivate();
    // By now the driver class is DRIVER_NIS, which has no role list, so only VEHICLE_INACTIVE is
    // left while it is inactive and nothing after it is activated again.
    EXPECT_EQ(listsOf(moved), std::vector<eVehicleList>{VEHICLE_INACTIVE});
    moved->Activate();
    EXPECT_TRUE(listsOf(moved).empty());

    PVehicle *trailer = Make(DRIVER_NONE, "trailer");
    // DRIVER_NONE adds no list of its own, so the trailer list can only come from the vehicle
    // class.
    EXPECT_EQ(listsOf(trailer), std::vector<eVehicleList>{VEHICLE_TRAILERS});
}

// Many operations look to a behaviour for their answer. With none attached they must still return
// a plain value, such as null, zero or false, and not reach through a missing pointer.
TEST_F(PVehicleTest, WithoutBehavioursEveryOperationAnswersNeutrally)
{
    // A traffic car: a remote one would still get the simple suspension its class is given.
    PVehicle *vehicle = Make(DRIVER_TRAFFIC, "bare");
    ASSERT_NE(vehicle, nullptr);
    // Every driver class has its AI; a name nothing answers leaves the car bare.
    vehicle->SetBehaviorOverride(MechanicKey(kAI), UCrc32("VTNoSuchAI"));
    // The commit is what removes the AI loaded at creation; until then the override is only noted.
    vehicle->CommitBehaviorOverrides();
    EXPECT_EQ(vehicle->GetRigidBody(), nullptr);
    EXPECT_EQ(vehicle->GetBehaviors().size(), 0u);
    const UMath::Vector3 &p = vehicle->GetPosition();
    EXPECT_EQ(p.x + p.y + p.z, 0.0f);
    EXPECT_FALSE(vehicle->IsLoading());
    EXPECT_EQ(vehicle->InShock(), 0.0f);
    EXPECT_FALSE(vehicle->IsDestroyed());
    EXPECT_EQ(vehicle->GetModel(), nullptr);
    EXPECT_EQ(vehicle->GetAIVehiclePtr(), nullptr);
    EXPECT_FALSE(vehicle->IsCollidingWithSoftBarrier());
    EXPECT_EQ(vehicle->GetTunings(), nullptr);
    Physics::Info::Performance performance;
    EXPECT_FALSE(vehicle->GetPerformance(performance));
    // The force-stop bits and the speed below are kept by the vehicle itself, so they work without
    // any behaviour.
    vehicle->ForceStopOn(2);
    EXPECT_EQ(vehicle->GetForceStop(), 2);
    vehicle->ForceStopOff(2);
    EXPECT_EQ(vehicle->GetForceStop(), 0);
    vehicle->SetSpeed(4.0f);
    EXPECT_EQ(vehicle->GetSpeed(), 4.0f);
    // Starts away from zero so that the call has to write the heading; leaving it untouched would
    // give a sum of 3.
    UMath::Vector3 heading = {1.0f, 1.0f, 1.0f};
    vehicle->ComputeHeading(&heading);
    EXPECT_EQ(heading.x + heading.y + heading.z, 0.0f);
    EXPECT_FALSE(vehicle->SetVehicleOnGround(UMath::Vector3{1.0f, 2.0f, 3.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f}));
    vehicle->SetPhysicsMode(PHYSICS_MODE_EMULATED);
    EXPECT_EQ(vehicle->GetPhysicsMode(), PHYSICS_MODE_EMULATED);
    EXPECT_TRUE(vehicle->IsActive());
    EventDynamicData data = {};
    // A live vehicle fills in the event data even without a body: the position stays zero, but the
    // handle is set.
    EXPECT_TRUE(vehicle->SetDynamicData(nullptr, &data));
    EXPECT_EQ(data.fPosition.x + data.fPosition.y + data.fPosition.z, 0.0f);
    EXPECT_NE(data.fhSimable, 0u);
}

// The test behaviours expose the fields the vehicle reads, so a test can change one and look at
// the vehicle's answer at once, without a simulation step.
TEST_F(PVehicleTest, OperationsAnswerFromTheCachedBehaviours)
{
    PVehicle *vehicle = Make(DRIVER_TRAFFIC);
    auto *draw = BehaviorAs<vehtest::VTDraw>(vehicle, kDraw);
    auto *audio = BehaviorAs<vehtest::VTAudio>(vehicle, kAudio);
    auto *damage = BehaviorAs<vehtest::VTDamage>(vehicle, kDamage);
    auto *input = BehaviorAs<vehtest::VTInput>(vehicle, kInput);
    ASSERT_TRUE(draw && audio && damage && input);
    EXPECT_FALSE(vehicle->IsLoading());
    // Draw and audio are switched off one at a time, because either one not being ready is enough
    // to keep the vehicle loading.
    draw->mRenderable = false;
    EXPECT_TRUE(vehicle->IsLoading());
    draw->mRenderable = true;
    audio->mAudible = false;
    EXPECT_TRUE(vehicle->IsLoading());
    audio->mAudible = true;

    damage->mShock = 0.25f;
    // A shock of 0.25 is answered as 1, so the result is a yes or no and not the strength.
    EXPECT_EQ(vehicle->InShock(), 1.0f);
    damage->mDestroyed = true;
    EXPECT_TRUE(vehicle->IsDestroyed());

    vehicle->ForceStopOn(1);
    vehicle->ForceStopOn(2);
    vehicle->ForceStopOff(1);
    // The values are bits: 1 and 2 give 3, and taking away 1 leaves 2. The input was cleared three
    // times, matching the three calls, so releasing a stop clears it as well.
    EXPECT_EQ(vehicle->GetForceStop(), 2);
    EXPECT_EQ(input->mCleared, 3);

    // The glare value is a set of bits. 7 without 2 leaves 5, which is 1 and 4. Asking for 6,
    // which is 2 and 4, is still true because one matching bit is enough.
    vehicle->GlareOn(static_cast<VehicleFX::ID>(7));
    vehicle->GlareOff(static_cast<VehicleFX::ID>(2));
    EXPECT_TRUE(vehicle->IsGlareOn(static_cast<VehicleFX::ID>(1)));
    EXPECT_FALSE(vehicle->IsGlareOn(static_cast<VehicleFX::ID>(2)));
    EXPECT_TRUE(vehicle->IsGlareOn(static_cast<VehicleFX::ID>(6)));

    // Leaving the simulated mode stops the body modeling and pauses all but INPUT and AI.
    VTBody *body = BehaviorAs<VTBody>(vehicle, kRigidBody);
    EXPECT_TRUE(CameraAI::IsAvoidable(vehicle));
    vehicle->SetPhysicsMode(PHYSICS_MODE_EMULATED);
    EXPECT_FALSE(body->mModeling);
    EXPECT_FALSE(CameraAI::IsAvoidable(vehicle));
    EXPECT_FALSE(vehicle->IsBehaviorActive(MechanicKey(kEngine)));
    EXPECT_TRUE(vehicle->IsBehaviorActive(MechanicKey(kInput)));
    // Going back must undo both effects: the body models again and the paused engine becomes
    // active.
    vehicle->SetPhysicsMode(PHYSICS_MODE_SIMULATED);
    EXPECT_TRUE(body->mModeling);
    EXPECT_TRUE(vehicle->IsBehaviorActive(MechanicKey(kEngine)));
}

// Tunings need both a human driver and a customisation record. The traffic car below keeps the
// record but has no tunings, and a human without a record has none either.
TEST_F(PVehicleTest, TuningsBelongToHumanDriversWithACustomisation)
{
    GlobalsScope restore;
    FECustomizationRecord record;
    record.Default();
    // The second setting is made the active one, so that reading or writing the first setting by
    // mistake would be noticed.
    record.SetActiveTuning(CTT_SETTING_2);
    record.Tunings[CTT_SETTING_2].Value[Physics::Tunings::BRAKES] = 0.5f;

    PVehicle *traffic = world.Create("car", DRIVER_TRAFFIC, nullptr, 0, &record);
    ASSERT_NE(traffic, nullptr);
    EXPECT_NE(traffic->GetCustomizations(), nullptr);
    EXPECT_EQ(traffic->GetTunings(), nullptr);

    PVehicle *human = world.Create("car", DRIVER_HUMAN, nullptr, 0, &record);
    ASSERT_NE(human, nullptr);
    record.Tunings[CTT_SETTING_2].Value[Physics::Tunings::BRAKES] = -1.0f; // the vehicle keeps its own copy
    ASSERT_NE(human->GetTunings(), nullptr);
    EXPECT_EQ(human->GetTunings()->Value[Physics::Tunings::BRAKES], 0.5f);

    Physics::Tunings set;
    set.Default();
    set.Value[Physics::Tunings::NOS] = 1.0f;
    human->SetTunings(set);
    EXPECT_EQ(human->GetTunings()->Value[Physics::Tunings::NOS], 1.0f);
    // SetTunings replaces the whole active setting: the brakes were 0.5 and now have the default
    // from the new set. The first setting, checked next, stays as it was.
    EXPECT_EQ(human->GetTunings()->Value[Physics::Tunings::BRAKES], 0.0f);
    EXPECT_EQ(human->GetCustomizations()->Tunings[CTT_SETTING_1].Value[Physics::Tunings::NOS], 0.0f);

    // While this switch is on, the answer is built from the tweak values. Nitrous therefore reads
    // 0, although the vehicle's own tuning still holds 1.
    Tweak_UseTweakerTunings = 1;
    Tweak_TuningAero = 0.75f;
    EXPECT_EQ(human->GetTunings()->Value[Physics::Tunings::AERODYNAMICS], 0.75f);
    EXPECT_EQ(human->GetTunings()->Value[Physics::Tunings::NOS], 0.0f);

    PVehicle *plain = Make(DRIVER_HUMAN);
    // The switch has to be off before asking, since tweaked tunings would otherwise stand in for
    // the vehicle's own.
    Tweak_UseTweakerTunings = 0;
    EXPECT_EQ(plain->GetTunings(), nullptr);
    plain->SetTunings(set); // nothing to write into
    EXPECT_EQ(plain->GetCustomizations(), nullptr);
}

// The chunk spells the preset in capitals and the car's attribute in mixed case. They still match,
// because the name is hashed in upper case.
TEST_F(PVehicleTest, DefaultPresetRideBecomesTheCustomisation)
{
    testsupport::ChunkWriter w;
    testsupport::WritePresetChunk(w, {testsupport::StockPreset("RACER00", "STREET PRESET")});
    // Held by pointer so that the presets can be unloaded in the middle of the test.
    auto presets = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
    ASSERT_NE(FindFEPresetCar(bStringHashUpper("Street Preset")), nullptr);
    PVehicle *vehicle = Make(DRIVER_HUMAN, "preset");
    PVehicle *plain = Make(DRIVER_HUMAN, "car");
    // Unloading before the checks shows that the vehicle's customisation does not rely on the
    // preset data staying in memory.
    presets.reset();
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(vehicle->GetCustomizations(), nullptr);
    EXPECT_EQ(static_cast<unsigned int>(vehicle->GetCustomizations()->Preset), bStringHashUpper("Street Preset"));
    EXPECT_NE(vehicle->GetTunings(), nullptr);
    EXPECT_EQ(plain->GetCustomizations(), nullptr);
    // Without the preset loaded the car is built stock.
    PVehicle *stock = Make(DRIVER_HUMAN, "preset");
    EXPECT_EQ(stock->GetCustomizations(), nullptr);
}

// Killing and destroying are separate steps. Kill gives up the resources, draw and audio straight
// away, while the object itself lives until the next simulation step, so it can still be queried
// in between.
TEST_F(PVehicleTest, KillReleasesDrawAndAudioAtOnceAndTheStepDestroysIt)
{
    PVehicle *vehicle = Make(DRIVER_TRAFFIC);
    EXPECT_TRUE(vehicle->GetResources().IsValid());
    // Drops the entries from creation, leaving only what Kill causes.
    world.journal.log.clear();
    vehicle->Kill();
    EXPECT_EQ(world.journal.Of("release"), (Names{"VTDraw", "VTAudio"}));
    EXPECT_FALSE(vehicle->GetResources().IsValid());
    EXPECT_TRUE(vehicle->IsDead());
    vehicle->ReloadBehaviors(); // a dead vehicle loads nothing
    EXPECT_EQ(vehicle->FindBehavior(MechanicKey(kDraw)), nullptr);
    EventDynamicData data = {};
    // The same call succeeds for a live vehicle, even a bare one; being dead is what makes it
    // fail.
    EXPECT_FALSE(vehicle->SetDynamicData(nullptr, &data));
    // The step deletes the vehicle, so the pointer must not be used from here on.
    world.Sim().Step(1);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(PVehicleTest, CreationKeepsTheCacheNameAndTheResourceFlags)
{
    struct Cache : public UTL::COM::Object, public IVehicleCache
    {
        Cache() : UTL::COM::Object(1), IVehicleCache(this) {}
        const char *GetCacheName() const override { return "TestCache"; }
        eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
        {
            return VCR_WANT;
        }
        void OnRemovedVehicleCache(IVehicle *) override {}
    } cache;
    PVehicle *vehicle = world.Create("car", DRIVER_RACER, &cache);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_STREQ(vehicle->GetCacheName(), "TestCache");
    // A vehicle created without a cache has no name to report and answers null.
    EXPECT_EQ(Make()->GetCacheName(), nullptr);
    EXPECT_EQ(vehicle->GetVehicleKey(), Attrib::StringToKey("car"));
    EXPECT_EQ(vehicle->GetVehicleClass().GetValue(), VehicleClass::CAR.GetValue());
    EXPECT_EQ(vehicle->GetModelType(), static_cast<CarType>(0));
    EXPECT_FALSE(vehicle->IsSpooled());
    // The vehicle above was created without this flag and is not spooled, so the flag alone makes
    // the difference.
    EXPECT_TRUE(world.Create("car", DRIVER_RACER, nullptr, VPF_SPOOL_RESOURCES)->IsSpooled());
    // The cache is a local object and goes when the test body ends, before TearDown runs. The
    // vehicles created with it have to be removed while it still exists.
    world.Clear();
}

TEST_F(PVehicleTest, NitrousFlagsRunInOrderOnTheVehiclesOwnCopy)
{
    using namespace Physics::Upgrades;
    FECustomizationRecord level2;
    level2.Default();
    level2.InstalledPhysics.Part[PUT_NOS] = 2;
    level2.InstalledPhysics.Part[PUT_ENGINE] = 1;
    FECustomizationRecord junk = level2;
    // The junkman parts are a set of bits, one for each upgrade type, on top of the level 2
    // nitrous copied from the first record.
    junk.InstalledPhysics.Junkman = 1 << PUT_NOS;
    struct Row
    {
        const char *what;
        const char *car;
        const FECustomizationRecord *record;
        unsigned int flags;
        int level;
        bool junkman;
    };
    // Removal runs before forcing. With both flags level 2 drops to 0 and is then raised to 1, and
    // the junkman part stays gone; the other way round would end at 0. Forcing alone only fills a
    // gap: a stock car gets level 1, but level 2 stays 2.
    const Row rows[] = {
        {"forced onto a stock car", "nitrous", nullptr, VPF_FORCE_NOS, 1, false},
        {"forced where none can be fitted", "car", nullptr, VPF_FORCE_NOS, 0, false},
        {"forced onto an upgraded car", "nitrous", &level2, VPF_FORCE_NOS, 2, false},
        {"removed", "nitrous", &level2, VPF_REMOVE_NOS, 0, false},
        {"junkman part removed too", "nitrous", &junk, VPF_REMOVE_NOS, 0, false},
        {"removed, then forced back", "nitrous", &junk, VPF_REMOVE_NOS | VPF_FORCE_NOS, 1, false},
        {"kept", "nitrous", &junk, 0, 2, true},
    };
    for (const Row &row : rows)
    {
        PVehicle *vehicle = world.Create(row.car, DRIVER_HUMAN, nullptr, row.flags, row.record);
        ASSERT_NE(vehicle, nullptr) << row.what;
        const Attrib::Gen::pvehicle &attributes = vehicle->GetVehicleAttributes();
        EXPECT_EQ(GetLevel(attributes, PUT_NOS), row.level) << row.what;
        EXPECT_EQ(GetJunkman(attributes, PUT_NOS), row.junkman) << row.what;
        if (row.record != nullptr)
        {
            EXPECT_EQ(GetLevel(attributes, PUT_ENGINE), 1) << row.what; // the rest of the package stays
        }
        delete vehicle;
    }
    // The collection itself is never changed.
    Attrib::Gen::pvehicle stock(Attrib::StringToKey("nitrous"));
    EXPECT_EQ(GetLevel(stock, PUT_NOS), 0);
}

// A vehicle reports its performance only if it was given a target or asked to compute it. With
// both, as in the last case, the target is the answer.
TEST_F(PVehicleTest, PerformanceIsTheMatchedOneOrComputedWhenAsked)
{
    Physics::Info::Performance performance;
    PVehicle *plain = Make(DRIVER_RACER);
    EXPECT_FALSE(plain->GetPerformance(performance));
    PVehicle *computed = world.Create("nitrous", DRIVER_RACER, nullptr, VPF_COMPUTE_PERFORMANCE);
    ASSERT_NE(computed, nullptr);
    EXPECT_TRUE(computed->GetPerformance(performance));
    Physics::Info::Performance expected;
    // Computing again from the vehicle's own attributes must give identical numbers, so no
    // tolerance is needed.
    ASSERT_TRUE(Physics::Info::ComputePerformance(computed->GetVehicleAttributes(), expected));
    EXPECT_EQ(performance.TopSpeed, expected.TopSpeed);
    EXPECT_EQ(performance.Acceleration, expected.Acceleration);

    // Matching a target needs the ratings, and without them creation is refused. They are shut
    // down right after creation, ahead of the assertion, so a failure cannot leave them loaded for
    // other tests.
    Physics::Info::Init();
    const Physics::Info::Performance target(0.25f, 0.5f, 0.75f);
    PVehicle *matched = world.Create("nitrous", DRIVER_RACER, nullptr, VPF_COMPUTE_PERFORMANCE, nullptr, &target);
    Physics::Info::Shutdown();
    ASSERT_NE(matched, nullptr);
    ASSERT_TRUE(matched->GetPerformance(performance));
    EXPECT_EQ(performance.TopSpeed, 0.25f);
    EXPECT_EQ(performance.Handling, 0.5f);
    EXPECT_EQ(performance.Acceleration, 0.75f);
}

TEST_F(PVehicleTest, LeavingDragStyleReloadsTheDefaultsAndMatchesTheEngine)
{
    PVehicle *vehicle = Make(DRIVER_HUMAN);
    // Changing the style reloads the behaviours at once, with no separate commit, so the dragster
    // engine and damage can be checked straight away.
    vehicle->SetDriverStyle(STYLE_DRAG);
    EXPECT_NE(dynamic_cast<EngineDragster *>(vehicle->FindBehavior(MechanicKey(kEngine))), nullptr);
    EXPECT_NE(dynamic_cast<DamageDragster *>(vehicle->FindBehavior(MechanicKey(kDamage))), nullptr);
    EXPECT_NE(vehicle->FindBehavior(MechanicKey(kRigidBody)), nullptr);
    vehicle->SetDriverStyle(STYLE_DRAG); // unchanged: no reload
    world.journal.log.clear();
    vehicle->SetDriverStyle(STYLE_RACING);
    // The input behaviour follows the style too, but "InputPlayer" is not a test behaviour, so the
    // journal does not show it. The body is missing from the list because it did not change.
    EXPECT_EQ(world.journal.Of("load"), (Names{"VTEngine", "VTDamage"}));
    VTEngine *engine = BehaviorAs<VTEngine>(vehicle, kEngine);
    ASSERT_NE(engine, nullptr);
    // The new engine is matched to the speed along the vehicle's own forward axis, so it does not
    // start out of step with the motion.
    EXPECT_EQ(engine->mMatched, vehicle->GetLocalVelocity().z);
    EXPECT_FLOAT_EQ(engine->mNos, 1.0f);
}

} // namespace pvehicle_test
