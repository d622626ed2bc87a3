/*
 * Registers a scripted input and a scripted drive under names that a car's attributes can refer
 * to, then describes cars, road surfaces and ground that use them. TestRacer names these
 * prototypes in its mechanics, and the lookup helpers fetch the resulting behaviours back from a
 * vehicle. RacerWorld joins the parts: its vehicles start with the surface attributes, the scenery
 * is loaded after them, and teardown removes the vehicles before the scenery.
 */
#include "vehicle/racer_fixture.h"

#include "physics/irigidbody.h"
#include "sim/isimable.h"

namespace racertest
{
namespace
{
template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return new T(params);
}

Behavior::Prototype gInput(UCrc32("RacerTestInput"), &Make<TestInput>);
Behavior::Prototype gDrive(UCrc32("RacerTestDrive"), &Make<TestDrive>);

rbtest::Scenery RacerScenery();
} // namespace

testsupport::SimHarness::Extra Surfaces()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        testsupport::ClassDesc &c = schema.Class("simsurface");
        // Fields are added where the class lacks them, so a schema that already declares some
        // keeps its own.
        for (const char *name :
             {"GROUND_FRICTION", "WORLD_FRICTION", "DRIVE_GRIP", "LATERAL_GRIP", "ROLLING_RESISTANCE", "STICK"})
            if (c.Find(name) == nullptr)
                c.Field(name, "float");
        vault.ExportClass("simsurface");
        for (const char *name : {"null", "unknown", "asphalt"})
            vault.Collection("simsurface", name)
                .Set("GROUND_FRICTION", 1.0f)
                .Set("WORLD_FRICTION", 1.0f)
                .Set("DRIVE_GRIP", 1.0f)
                .Set("LATERAL_GRIP", 1.0f)
                .Set("ROLLING_RESISTANCE", 1.0f)
                .Set("STICK", 0.0f);
    };
}

namespace
{
rbtest::Scenery RacerScenery()
{
    using namespace testsupport;
    // 18 rows of 10 cells, 10 m each, cover x -50..50 and z -50..130, which leaves a margin around
    // the flat and the slope.
    rbtest::Scenery scenery{WorldDesc(-50.0f, -50.0f, 10.0f, 18, 10), PackDesc(1)};
    ArticleDesc ground;
    ground.strips = {GroundStrip(-40, -40, 40, 40, 0.0f, 8), SlopeStrip(-10, 40, 10, 120, 0.0f, 0.1f, 16)};
    ground.surfaces = {"asphalt"};
    InstanceDesc at;
    at.article = scenery.pack.Article(ground);
    scenery.pack.Instance(at);
    // The bound is 18 * 10 from the grid above and has to change with it.
    for (uint32_t cell = 0; cell < 180; ++cell)
        scenery.world.File(cell, WGrid_kRoadSegment, cell);
    scenery.world.FileInstances(scenery.pack);
    return scenery;
}
} // namespace

TestInput::TestInput(const BehaviorParams &params) : Behavior(params, 1), IInput(params.fowner) {}

TestDrive::TestDrive(const BehaviorParams &params) : Behavior(params, 1), ITransmission(params.fowner) {}

testsupport::CarDesc TestRacer(const std::string &name)
{
    testsupport::CarDesc car = testsupport::RacerCar(name);
    // Overwrites whatever RacerCar chose; the four mechanics below must be set after this loop or
    // it would overwrite them too.
    for (const std::string &mechanic : testsupport::MechanicNames())
        car.Mechanic(mechanic.c_str(), "");
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RigidBody")
        .Mechanic("BEHAVIOR_MECHANIC_INPUT", "RacerTestInput")
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "RacerTestDrive")
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionRacer");
    return car;
}

SuspensionRacer *Suspension(const PVehicle *vehicle)
{
    // The cast also gives null when the slot holds a behaviour of another type.
    return dynamic_cast<SuspensionRacer *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION)));
}

TestInput *Input(const PVehicle *vehicle)
{
    return dynamic_cast<TestInput *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT)));
}

TestDrive *Drive(const PVehicle *vehicle)
{
    return dynamic_cast<TestDrive *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
}

IRigidBody *Body(const PVehicle *vehicle)
{
    return vehicle->Find<IRigidBody>();
}

RacerWorld::RacerWorld(const std::vector<testsupport::CarDesc> &cars, const testsupport::SimHarness::Extra &more)
    : mVehicles(cars,
                [more](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
                {
                    Surfaces()(schema, vault);
                    // An empty std::function throws when called, hence the test.
                    if (more)
                        more(schema, vault);
                })
{
    const rbtest::Scenery scenery = RacerScenery();
    mScenery = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
}

RacerWorld::~RacerWorld()
{
    // The order matters: vehicles go and their queued events run while the ground is still loaded.
    // Left to the members' own destruction, mScenery, declared last, would go first.
    mVehicles.Clear();
    EventManager::RunEvents();
    mScenery.reset();
}

PVehicle *RacerWorld::Create(const char *car, const UMath::Vector3 &position, const UMath::Vector3 &forward)
{
    // VehicleParams takes forward before position, the reverse of this method's own order.
    VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey(car), forward, position);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    return simable != nullptr ? static_cast<PVehicle *>(simable) : nullptr;
}
} // namespace racertest
