/*
 * Builds the small world the car tests drive in: flat ground, a slope, a wall and four road
 * surfaces, with cars cut down to four mechanics. The constructor brings up the vehicles, then the
 * event queue, then the scenery, and the destructor lets the scenery go last. Settled builds on
 * Create and Step to hand out a car that has come to rest.
 */
#include "vehicle/simple_fixture.h"

#include "main/event_queue.h"
#include "sim/isimable.h"
#include "support/world_writer.h"

namespace simpletest
{
namespace
{
rbtest::Scenery Scenery()
{
    using namespace testsupport;
    rbtest::Scenery scenery{WorldDesc(-50.0f, -50.0f, 10.0f, 18, 10), PackDesc(1)};
    ArticleDesc ground;
    ground.strips = {GroundStrip(-40, -40, 40, 40, 0.0f, 8), SlopeStrip(-10, 40, 10, 120, 0.0f, kSlopeGrade, 16)};
    ground.barriers = {OneSidedWall({kWallX, 0.0f, 10.0f}, {kWallX, 0.0f, -10.0f}, 2.0f)};
    ground.surfaces = {"asphalt"};
    InstanceDesc at;
    at.article = scenery.pack.Article(ground);
    scenery.pack.Instance(at);
    // 180 is the 18 times 10 cells given to WorldDesc above, so these numbers must change
    // together.
    for (uint32_t cell = 0; cell < 180; ++cell)
        scenery.world.File(cell, WGrid_kRoadSegment, cell);
    scenery.world.FileInstances(scenery.pack);
    return scenery;
}

testsupport::SimHarness::Extra Surfaces()
{
    return testsupport::SimSurfaces({{"null"}, {"unknown"}, {"asphalt"}, Gravel()});
}
} // namespace

const testsupport::SimSurfaceDesc &Gravel()
{
    static const testsupport::SimSurfaceDesc gravel{"gravel", 0.5f, 0.6f, 2.0f};
    return gravel;
}

testsupport::CarDesc TestCar(testsupport::CarDesc car, const char *suspension)
{
    // Every known mechanic is blanked first and the four are set afterwards; the other way round
    // the loop would erase them.
    for (const std::string &mechanic : testsupport::MechanicNames())
        car.Mechanic(mechanic.c_str(), "");
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RigidBody")
        .Mechanic("BEHAVIOR_MECHANIC_INPUT", "RacerTestInput")
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "RacerTestDrive")
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", suspension);
    return car;
}

SimpleWorld::SimpleWorld(const std::vector<testsupport::CarDesc> &cars) : mVehicles(cars, Surfaces())
{
    EventManager::Init();
    const rbtest::Scenery scenery = Scenery();
    mScenery = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
}

SimpleWorld::~SimpleWorld()
{
    // The vehicles go first and the queue is drained next, so events they leave behind run while
    // the scenery is still loaded.
    mVehicles.Clear();
    EventManager::RunEvents();
    mScenery.reset();
}

void SimpleWorld::Step(int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        mVehicles.Sim().Step(1);
        EventManager::RunEvents();
    }
}

PVehicle *SimpleWorld::Create(const char *car, const UMath::Vector3 &position, const UMath::Vector3 &forward)
{
    VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey(car), forward, position);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    return simable != nullptr ? static_cast<PVehicle *>(simable) : nullptr;
}

PVehicle *SimpleWorld::Settled(const char *car, float x, float z, const UMath::Vector3 &forward)
{
    // The bounds' half height is 0.7 m; the mounts sit at the bottom of the body.
    const float ground = z > 40.0f ? (z - 40.0f) * kSlopeGrade + 0.3f : 0.0f;
    // For z 60 ground is 20 * 0.1 + 0.3 = 2.3; at z 40 exactly it is still 0.
    PVehicle *vehicle = Create(car, {x, ground + 0.7f + testsupport::RacerSpec::kRideHeight * 0.0254f, z}, forward);
    if (vehicle != nullptr)
        Step(60);
    return vehicle;
}
} // namespace simpletest
