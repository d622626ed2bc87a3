#pragma once
// AI scenarios for the AI and police tests: a small world with flat "asphalt" ground collision and a
// road network, a running simulation over it (the game's task order, so the "system" collection
// names "AIVehicle", "Physics", "AITrafficManager", "AvoidableManager", "WorldUpdate",
// "AICopManager" and "AIPursuit"), and cars created by "PVehicle" with a chosen AI class. Step(n)
// runs n simulation steps of 1/60 s headless and records every vehicle's position, heading, speed
// and physics mode after each step. The destructor undoes it all (vehicles, simulation, track
// barriers, world, bounds, vault). One scenario at a time; main thread only.
//
//   auto scenario = testsupport::AIScenario::Loop();
//   const testsupport::ScenarioRoute &route = scenario->Map().route;
//   int car = scenario->AddVehicle("AIVehicle", route.PointAt(0.0f), route.HeadingAt(0.0f));
//   scenario->Step(600);
//   float laps = route.Travelled(scenario->Positions(car)) / route.Length();
//
// The three maps (lengths in metres, world coordinates, y up):
// - Loop: a closed two-lane ring (one lane each way): two 100-m straights along z at x = +-30 and
//   four quarter turns of radius 30 around (0, +-50); the route runs north up x = +30.
// - Junction: a four-way crossing at the origin: four-lane arms (two traffic lanes each way) from
//   10 m out to 80 m north, east, south and west, joined by six decision segments (two straight
//   across, four quarter turns); the route runs from the south arm straight across to the north.
// - ChaseRoute: a one-way two-lane route (flagged as the race route once loaded) north from
//   (0, 0, 0) to (0, 0, 200), a right turn to (40, 0, 240), east to (200, 0, 240), a right turn to
//   (240, 0, 200) and south to (240, 0, 0). Its first stretch (z 40..160) is lined on both sides by
//   3-m walls and track barriers at x = +-9; a two-way side street from (0, 0, 100) east to
//   (40, 0, 100) crosses the east barrier.
#include "base/umath.h"
#include "physics/ivehicle.h"
#include "support/car_writer.h"
#include "support/road_writer.h"
#include "support/sim_fixture.h"
#include "support/world_writer.h"
#include "track/track_path.h"

#include <memory>
#include <string>
#include <vector>

class IVehicleAI;
class PVehicle;

namespace rbtest
{
class LoadedWorld;
}
namespace vehtest
{
class CarInfoScope;
}

namespace testsupport
{
// The route of a map: segments in driving order, sampled along their curves as written.
class ScenarioRoute
{
  public:
    ScenarioRoute() = default;
    // The segments in order; a closed route ends where it starts.
    ScenarioRoute(const RoadNetworkDesc &roads, const std::vector<int> &segments, bool closed);

    const std::vector<int> &Segments() const { return mSegments; }
    bool IsClosed() const { return mClosed; }
    float Length() const { return mDistance.empty() ? 0.0f : mDistance.back(); }
    // The point and the unit driving direction s metres along the centre line (wrapped on a
    // closed route, clamped on an open one).
    UMath::Vector3 PointAt(float s) const;
    UMath::Vector3 HeadingAt(float s) const;
    // Metres along the route of the centre-line point nearest p (x and z only).
    float DistanceOf(const UMath::Vector3 &p) const;
    // Metres from the centre line (x and z only).
    float OffsetOf(const UMath::Vector3 &p) const;
    // Metres driven along the route over consecutive positions: unwrapped on a closed route, so
    // that one lap is Length(); negative when driven backwards.
    float Travelled(const std::vector<UMath::Vector3> &positions) const;

  private:
    float Wrap(float s) const;
    int PieceAt(float s) const;

    std::vector<int> mSegments;
    std::vector<UMath::Vector3> mPoints; // the samples, in order; a closed route repeats its first
    std::vector<float> mDistance;        // metres from the first sample
    bool mClosed = false;
};

// A track-path barrier, in world coordinates.
struct ScenarioBarrier
{
    UMath::Vector3 a, b;
    bool playerOnly = false; // a drive-through barrier
};

// A map: the world's ground and walls, its roads, track barriers and route.
struct ScenarioMap
{
    std::string name;
    WorldDesc world{0.0f, 0.0f, 10.0f, 1, 1};
    PackDesc pack{1};
    RoadNetworkDesc roads;
    std::vector<ScenarioBarrier> barriers;
    ScenarioRoute route;
    bool raceRoute = false; // the route's segments are flagged as the race route once loaded
};

// The layouts, for tests that aim at their parts.
struct LoopLayout
{
    static constexpr float kHalfWidth = 30.0f;  // m, straights at x = +-30
    static constexpr float kHalfLength = 50.0f; // m, straights from z = -50 to 50
    static constexpr float kRadius = 30.0f;     // m, the quarter turns
    static constexpr float kLaneWidth = 3.5f;   // m
    static constexpr int kSegments = 6;         // east straight, two turns, west straight, two turns
};

struct JunctionLayout
{
    static constexpr float kEntry = 10.0f;    // m from the centre to each arm's inner node
    static constexpr float kArm = 80.0f;      // m from the centre to each arm's outer node
    static constexpr float kLaneWidth = 3.5f; // m
    // Segments: arms north, east, south, west (0..3, drawn outward), then the decision segments:
    // north-south, east-west, and the turns north-east, east-south, south-west, west-north.
    static constexpr int kArms = 4;
    static constexpr int kDecisions = 6;
    static constexpr int kNorthSouth = 4, kEastWest = 5;
};

struct ChaseLayout
{
    static constexpr float kLaneWidth = 3.5f;  // m
    static constexpr float kWallX = 9.0f;      // m, the walls and barriers of the lined stretch
    static constexpr float kWallStart = 40.0f; // m, z where the lined stretch starts
    static constexpr float kWallEnd = 160.0f;  // m, z where it ends
    static constexpr float kWallHeight = 3.0f; // m
    static constexpr float kSideStreetZ = 100.0f;
    // Route segments 0..5 (north in two halves, right turn, east, right turn, south); 6 the side street.
    static constexpr int kRouteSegments = 6;
    static constexpr int kSideStreet = 6;
};

// Block: the city's loop round one block. Four crossings of four-lane streets (two traffic lanes
// each way, 3.5 m) at x = 0, 100 and z = 200, 300, junctions as the road data holds them (entry
// nodes at the kerbs, decision segments across and round each corner: support/road_writer.h
// JunctionGrid), and a street of 60 m out of each crossing on each side off the loop, so that
// every corner is a four-way crossing. Each crossing has a 3-m-high building in each of its quarters,
// 15 to 45 m from its centre lines, so a car that runs wide hits a wall 5 m past the kerb. The
// route runs clockwise from the west street's south crossing: north, east, south, west.
struct BlockLayout
{
    static constexpr float kWestX = 0.0f, kEastX = 100.0f;
    static constexpr float kSouthZ = 200.0f, kNorthZ = 300.0f;
    static constexpr float kArm = 50.0f;            // m of street beyond the outer entry nodes
    static constexpr float kLaneWidth = 3.5f;       // m
    static constexpr float kKerb = 10.0f;           // m from a street's centre line
    static constexpr float kBuildingNear = 15.0f;   // m of a building's sides from the centre lines
    static constexpr float kBuildingFar = 45.0f;
    static constexpr float kWallHeight = 3.0f;      // m
};

// WideRoad: a straight one-way road north from (0, 0, 0) to (0, 0, 600) in three segments, two
// 6.99-m lanes: 9 m between the edges a road navigator gives (the 14-m band less 2.5 m each side
// for a car's half width and margin; 8.98 m once the lanes are quantised, so just under 9). The middle segment, from z 200 to 400, takes the given flags and
// length (0: its own), so that tests can close it, make it a decision or shorten it.
struct WideRoadLayout
{
    static constexpr float kLaneWidth = 6.99f;       // m
    static constexpr float kBlockStart = 200.0f;     // m, z where the middle segment starts
    static constexpr float kBlockEnd = 400.0f;       // m, z where it ends
    static constexpr float kLength = 600.0f;         // m
    static constexpr float kGroundHalfWidth = 20.0f; // m of asphalt each side and beyond the ends
    static constexpr float kNavHalfWidth = 4.489f;   // m from the centre line to each navigator edge
    static constexpr int kBlockSegment = 1;
};

ScenarioMap LoopMap();
ScenarioMap JunctionMap();
ScenarioMap ChaseRouteMap();
ScenarioMap BlockMap();
ScenarioMap WideRoadMap(uint16_t blockFlags = 0, float blockLength = 0.0f);

// The scenario car: RacerCar with RIGIDBODY "RBVehicle", INPUT "PInput", ENGINE "EngineRacer",
// SUSPENSION "SuspensionRacer", DAMAGE "DamageVehicle", RESET "ResetCar" and no draw, sound or
// effects; the AI behaviour is the one AddVehicle chooses.
CarDesc ScenarioCar(const std::string &name);
// The scenario car driven through its front wheels. The loop's 30-m turns are taken near the tyres'
// limit, where the rear-driven car given full throttle out of a turn spins; racing scenarios that
// lap the loop use this one.
CarDesc ScenarioFrontDriveCar(const std::string &name);
constexpr const char *kScenarioCar = "aicar";

// The AI record racers read ("aivehicle" "racer_ai" and "default"): MAXIMUM_AI_SPEED 180 km/h,
// TopSpeedMultiplier and AccelerationMultiplier 1. For the scenario's Extra.
constexpr float kRacerMaxSpeedKmh = 180.0f;
void RacerAttributes(VaultSchema &schema, VaultDesc &vault);

// One vehicle after one step.
struct ScenarioSample
{
    UMath::Vector3 position; // the body's, world m
    UMath::Vector3 forward;  // unit heading
    float speed;             // m/s
    PhysicsMode mode;
};

class AIScenario
{
  public:
    using Extra = SimHarness::Extra;

    static std::unique_ptr<AIScenario> Loop(const Extra &more = {});
    static std::unique_ptr<AIScenario> Junction(const Extra &more = {});
    static std::unique_ptr<AIScenario> ChaseRoute(const Extra &more = {});

    // The map loaded with the cars (and more) in the vault; the simulation started over it.
    AIScenario(ScenarioMap map, const std::vector<CarDesc> &cars = {ScenarioCar(kScenarioCar)}, const Extra &more = {});
    ~AIScenario();
    AIScenario(const AIScenario &) = delete;
    AIScenario &operator=(const AIScenario &) = delete;

    // The vault, the bounds, the world and the road network are all up.
    bool IsReady() const;
    const ScenarioMap &Map() const { return mMap; }
    SimHarness &Sim() { return *mSim; }

    // A car through the "PVehicle" factory, snapped to the ground at position facing forward, of
    // the driver class, whose AI behaviour is then aiClass (the driver class's own when that is
    // the same). The vehicle's index, or -1 when the factory refused it.
    int AddVehicle(const char *aiClass, const UMath::Vector3 &position, const UMath::Vector3 &forward,
                   DriverClass driverClass = DRIVER_TRAFFIC, const char *car = kScenarioCar);
    // The same s metres along the map's route, in its driving direction.
    int AddVehicle(const char *aiClass, float s, DriverClass driverClass = DRIVER_TRAFFIC,
                   const char *car = kScenarioCar);

    int VehicleCount() const { return static_cast<int>(mVehicles.size()); }
    // Null once the vehicle is gone.
    PVehicle *Vehicle(int i) const;
    IVehicleAI *AI(int i) const;

    // steps simulation steps, each followed by the queued events and a sample of every vehicle.
    void Step(int steps = 1);
    int Steps() const { return mSteps; }
    // A vehicle's samples, one per step since it was added (while it lived).
    const std::vector<ScenarioSample> &Track(int i) const { return mVehicles[i].track; }
    std::vector<UMath::Vector3> Positions(int i) const;

  private:
    struct Entry
    {
        PVehicle *vehicle;
        std::vector<ScenarioSample> track;
    };
    bool IsAlive(const PVehicle *vehicle) const;
    void FlagRaceRoute();

    ScenarioMap mMap;
    std::vector<TrackPathBarrier> mBarriers;
    std::unique_ptr<vehtest::CarInfoScope> mInfo;
    std::unique_ptr<SimHarness> mSim;
    std::unique_ptr<CarBoundsChunk> mBounds;
    std::unique_ptr<rbtest::LoadedWorld> mWorld;
    std::vector<Entry> mVehicles;
    int mSteps = 0;
    int mFrameCounterAtStart; // the frame count the steps advance, given back at the end
};
} // namespace testsupport
