/*
 * Checks where AISpawnManager allows cars to be recycled and spawned, by placing a camera, small
 * road networks and a listed car and comparing its answers with expected ones. The fixture points
 * the first player's global view at its own camera, so PlaceCamera moves the viewpoint the manager
 * measures from. Tests that depend on roads load a network before building a manager. The spawn
 * ring and gather cursor are read through static functions and outlive a single manager, so the
 * ring tests call the manager repeatedly and then look at the shared slots.
 */
#include "police/ai_spawn_manager.h"

#include "camera/camera.h"
#include "render/eview.h"
#include "support/track_writer.h"
#include "track/path_zone.h"
#include "world/road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using roadtest::V;
using testsupport::RoadNetworkDesc;

const float kMin = 150.0f, kMax = 400.0f; // the cop manager's band

// A car of the all-vehicles list with an AI whose drive-to navigator the test places.
class SpawnTestVehicle : public aitest::TestVehicle
{
  public:
    SpawnTestVehicle(aitest::TestCar &car, IVehicleAI *ai) : aitest::TestVehicle(car), mAI(ai) {}
    bool IsActive() const override { return active; }
    bool IsDestroyed() const override { return destroyed; }
    IVehicleAI *GetAIVehiclePtr() const override { return mAI; }
    bool active = true;
    bool destroyed = false;

  private:
    IVehicleAI *mAI;
};

// Hands out its own navigator as the drive-to navigator, so a test can set the lane, node and type
// that the spawn check compares against.
class NavAI : public roadtest::TestVehicleAI
{
  public:
    NavAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle) {}
    WRoadNav *GetDriveToNav() override { return &nav; }
    WRoadNav nav;
};

struct ListedCar
{
    // Declaration order matters: ai and vehicle both take a reference to car, and vehicle takes
    // the address of ai, so each must be constructed after what it refers to.
    aitest::TestCar car;
    NavAI ai{car, nullptr};
    SpawnTestVehicle vehicle{car, &ai};
    ListedCar() { vehicle.AddToList(VEHICLE_ALL); }
    // Runs before the members are destroyed, so the vehicle list does not keep a pointer to a dead
    // car once a loop iteration ends.
    ~ListedCar() { vehicle.UnList(); }
};

// A straight two-lane road of four 40-m segments along x = 80 from z = -80 to 80, road 0.
RoadNetworkDesc FarRoad()
{
    RoadNetworkDesc roads;
    int profile = roads.Profile(testsupport::TwoLaneProfile());
    int road = roads.Road();
    // Nodes are shared between neighbours: the end node of one segment becomes the start of the
    // next. The nodes lie at z = -80, -40, 0, 40 and 80.
    int last = roads.Node(V(80, 0, -80), profile);
    for (int i = 1; i <= 4; ++i)
    {
        int next = roads.Node(V(80, 0, -80 + 40.0f * static_cast<float>(i)), profile);
        roads.Segment(last, next, 0, road);
        last = next;
    }
    return roads;
}

class SpawnManagerTest : public roadtest::RoadTest
{
  protected:
    void SetUp() override
    {
        roadtest::RoadTest::SetUp();
        // The view is a global, so it is saved whole and put back in TearDown; otherwise it would
        // still point at this fixture's camera after the test object is gone.
        savedView = eViews[EVIEW_PLAYER1];
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        PlaceCamera(V(0, 0, 0), V(0, 0, 1));
    }
    void TearDown() override
    {
        eViews[EVIEW_PLAYER1] = savedView;
        // Detaches the zones while the zone buffer still exists, since that buffer is a member and
        // dies with the fixture.
        TheTrackPathManager.SetZones(nullptr, 0);
        roadtest::RoadTest::TearDown();
    }
    // Simulation axes; the camera keeps render axes (z, -x, y).
    void PlaceCamera(const UMath::Vector3 &p, const UMath::Vector3 &d, bool active = true)
    {
        eViews[EVIEW_PLAYER1].Active = active ? 1 : 0;
        // The point (1, 2, 3) is stored as (3, -1, 2). Directions go through the same mapping, so
        // both must change together.
        camera.CurrentKey.Position = bVector3(p.z, -p.x, p.y);
        camera.CurrentKey.Direction = bVector3(d.z, -d.x, d.y);
    }
    // Drops the loaded world and network and loads the roads instead.
    bool Reload(const RoadNetworkDesc &roads)
    {
        WRoadNetwork::Shutdown();
        WWorld::Get()->Close();
        Unloader(0x3B800)(Chunk(*world));
        worldLoaded = false;
        return Load(roads);
    }
    void NoCopSpawnZone(bVector2 min, bVector2 max)
    {
        // The bytes are kept in a member rather than a local because the path manager is given a
        // pointer into them.
        zone = testsupport::PredictionZone(min, max, {});
        TrackPathZone *z = reinterpret_cast<TrackPathZone *>(zone.data());
        z->Type = TRACK_PACH_ZONE_NO_COP_SPAWN;
        ASSERT_TRUE(TheTrackPathManager.SetZones(z, static_cast<int>(zone.size())));
    }

    Camera camera;
    eView savedView;
    std::vector<uint8_t> zone;
};

struct RespawnCase
{
    const char *name;
    UMath::Vector3 position;
    bool viewActive;
    bool available;
};

TEST_F(SpawnManagerTest, RecyclingDependsOnDistanceAndViewDirection)
{
    AISpawnManager manager(kMin, kMax);
    // Directions are judged by the dot product of the view direction and the unit vector to the
    // car. For (56, 0, 192) the length is 200, so the dot is 192 / 200 = 0.96, nearly straight
    // ahead and refused; (160, 0, 120) gives 0.6 and is accepted. At 100 m the car is refused and
    // at 300 m accepted even straight ahead.
    const RespawnCase cases[] = {
        {"100 m ahead", V(0, 0, 100), true, false},
        {"100 m behind", V(0, 0, -100), true, false},
        {"300 m ahead", V(0, 0, 300), true, true},
        {"300 m ahead, no view", V(0, 0, 300), false, true},
        {"200 m ahead", V(0, 0, 200), true, false},
        {"200 m to the side", V(200, 0, 0), true, true},
        {"200 m behind and aside (dot -0.6)", V(160, 0, -120), true, true},
        {"200 m straight behind", V(0, 0, -200), true, false},
        {"200 m ahead and aside (dot 0.6)", V(160, 0, 120), true, true},
        {"200 m ahead, slightly aside (dot 0.96)", V(56, 0, 192), true, false},
        {"200 m aside, no view", V(200, 0, 0), false, false},
        {"200 m aside, 500 m up (height ignored)", V(200, 500, 0), true, true},
    };
    for (const RespawnCase &c : cases)
    {
        PlaceCamera(V(0, 0, 0), V(0, 0, 1), c.viewActive);
        EXPECT_EQ(manager.RespawnAvailable(c.position, 0.0f), c.available) << c.name;
    }
}

TEST_F(SpawnManagerTest, BaseFollowsTheFirstPlayersCameraInSimulationAxes)
{
    AISpawnManager manager(kMin, kMax);
    PlaceCamera(V(1, 2, 3), V(0, 0, -1));
    UMath::Vector3 p, f;
    AISpawnManager::GetBasePosition(p);
    AISpawnManager::GetBaseForwardVector(f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    EXPECT_FLOAT_EQ(f.z, -1.0f);
    // With the view inactive the base falls back to the origin, although the camera still holds
    // (1, 2, 3).
    PlaceCamera(V(1, 2, 3), V(0, 0, -1), false);
    AISpawnManager::GetBasePosition(p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // The largest band of any manager built sets how far the ring reaches.
    EXPECT_GE(AISpawnManager::GetMaxGatherDist(), kMax);
}

struct ClearanceCase
{
    const char *name;
    WRoadNav::ENavType navType;
    bool sameLane;
    bool destroyed;
    bool checkLane;
    float distance; // m from the spot
    bool fair;
};

TEST_F(SpawnManagerTest, SpotNeedsClearanceByLaneAndNavigator)
{
    ASSERT_TRUE(Load(FarRoad()));
    AISpawnManager manager(kMin, kMax);
    // Each pair of distances brackets a limit: between 4 and 6 m for another lane, 14 and 16 m for
    // the same lane, 39 and 41 m for a direction navigator. A wreck in another lane still blocks
    // at 14 m, where a live car is already clear at 6 m.
    const ClearanceCase cases[] = {
        {"traffic, other lane, 4 m", WRoadNav::kTypeTraffic, false, false, true, 4.0f, false},
        {"traffic, other lane, 6 m", WRoadNav::kTypeTraffic, false, false, true, 6.0f, true},
        {"traffic, same lane, 14 m", WRoadNav::kTypeTraffic, true, false, true, 14.0f, false},
        {"traffic, same lane, 16 m", WRoadNav::kTypeTraffic, true, false, true, 16.0f, true},
        {"destroyed traffic, other lane, 14 m", WRoadNav::kTypeTraffic, false, true, true, 14.0f, false},
        {"direction navigator, 39 m", WRoadNav::kTypeDirection, false, false, true, 39.0f, false},
        {"direction navigator, 41 m", WRoadNav::kTypeDirection, false, false, true, 41.0f, true},
        {"traffic without the lane check, 39 m", WRoadNav::kTypeTraffic, true, false, false, 39.0f, false},
    };
    for (const ClearanceCase &c : cases)
    {
        ListedCar other;
        other.ai.nav.SetNavType(WRoadNav::kTypeTraffic);
        other.ai.nav.SetLaneType(WRoadNav::kLaneTraffic);
        other.ai.nav.InitAtSegment(1, 1, 0.5f);
        ASSERT_TRUE(other.ai.nav.IsValid()) << c.name;
        // The type under test is set only after the navigator was placed as traffic, so every case
        // starts from the same valid lane and node.
        other.ai.nav.SetNavType(c.navType);
        other.vehicle.destroyed = c.destroyed;
        other.car.position = V(80, 0, 0);
        // Adding one gives an index that differs from the car's lane, which is enough for the
        // other-lane cases.
        const int lane = c.sameLane ? other.ai.nav.GetLaneInd() : other.ai.nav.GetLaneInd() + 1;
        const UMath::Vector3 spot = V(80, 0, c.distance);
        // The last argument is false to leave out the band check: these spots are only some 80 to
        // 90 m from the camera at the origin, below the 150 m minimum.
        EXPECT_EQ(manager.CheckSpawnPosition(spot, c.checkLane, lane, other.ai.nav.GetNodeInd(), false), c.fair)
            << c.name;
        // An inactive car is no obstacle.
        other.vehicle.active = false;
        EXPECT_TRUE(manager.CheckSpawnPosition(spot, c.checkLane, lane, other.ai.nav.GetNodeInd(), false)) << c.name;
    }
}

TEST_F(SpawnManagerTest, SpotMustLieInTheBandAndOutsideNoCopSpawnZones)
{
    AISpawnManager manager(kMin, kMax);
    EXPECT_FALSE(manager.CheckSpawnPosition(V(0, 0, 100), false, 0, 0, true));
    EXPECT_TRUE(manager.CheckSpawnPosition(V(0, 0, 200), false, 0, 0, true));
    EXPECT_FALSE(manager.CheckSpawnPosition(V(0, 0, 450), false, 0, 0, true));
    EXPECT_TRUE(manager.CheckSpawnPosition(V(0, 0, 100), false, 0, 0, false));
    // Map points are (z, -x): the zone covers the spot (x 10, z 200) only.
    NoCopSpawnZone(bVector2(190.0f, -20.0f), bVector2(210.0f, 0.0f));
    // The spot (10, 0, 200) maps to (200, -10), inside the rectangle, while (-10, 0, 200) maps to
    // (200, 10), outside it. Both are about 200 m away, so only the zone can separate them.
    EXPECT_FALSE(manager.CheckSpawnPosition(V(10, 0, 200), false, 0, 0, true));
    EXPECT_TRUE(manager.CheckSpawnPosition(V(-10, 0, 200), false, 0, 0, true));
}

TEST_F(SpawnManagerTest, EmptyRingGivesNoSpawnLocation)
{
    ASSERT_TRUE(Load(FarRoad()));
    AISpawnManager manager(kMin, kMax);
    PlaceCamera(V(5000, 0, 5000), V(0, 0, 1)); // every segment far beyond the ring's reach
    short segment = -1;
    char lane = -1;
    float t = -1.0f;
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(manager.GetSpawnLocation(segment, lane, t));
    // A slot value of -1 marks an empty slot.
    for (int slot = 0; slot < AISpawnManager::kMaxSpawnSegments; ++slot)
        EXPECT_EQ(AISpawnManager::GetSpawnSegment(slot), -1);
}

TEST_F(SpawnManagerTest, SpawnLocationIsATrafficLaneOfAGatheredSegmentInTheBand)
{
    ASSERT_TRUE(Load(FarRoad()));
    AISpawnManager manager(kMin, kMax);
    // From here the road at x = 80 lies between about 170 m (near z = -80) and 240 m (z = 80)
    // away, so the whole of it is inside the 150 to 400 m band.
    PlaceCamera(V(-90, 0, -90), V(0, 0, 1));
    int found = 0;
    for (int i = 0; i < 40; ++i)
    {
        short segment = -1;
        char lane = -1;
        float t = -1.0f;
        // A single attempt may find nothing, so misses are skipped; the count checked after the
        // loop keeps the test from passing without any location.
        if (!manager.GetSpawnLocation(segment, lane, t))
            continue;
        ++found;
        ASSERT_GE(segment, 0);
        ASSERT_LT(segment, 4);
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, 1.0f);
        const WRoadSegment &s = WRoadNetwork::GetSegment(static_cast<unsigned int>(segment));
        bool isTrafficLane = false;
        for (int n = 0; n < Net().GetSegmentNumTrafficLanes(s); ++n)
            isTrafficLane = isTrafficLane || Net().GetSegmentTrafficLaneInd(s, n) == lane;
        EXPECT_TRUE(isTrafficLane);
    }
    EXPECT_GT(found, 0);
    // Successive points take the lanes in turn.
    short segment = 0;
    char first = -1, second = -1;
    float t = 0.0f;
    manager.GetSpawnPointOnSegment(segment, first, t);
    manager.GetSpawnPointOnSegment(segment, second, t);
    EXPECT_NE(first, second);
}

TEST_F(SpawnManagerTest, RingDropsSegmentsTheCameraLeftBehind)
{
    ASSERT_TRUE(Load(FarRoad()));
    AISpawnManager manager(kMin, kMax);
    PlaceCamera(V(-90, 0, -90), V(0, 0, 1));
    auto ringHolds = []
    {
        int held = 0;
        for (int slot = 0; slot < AISpawnManager::kMaxSpawnSegments; ++slot)
            held += AISpawnManager::GetSpawnSegment(slot) >= 0 ? 1 : 0;
        return held;
    };
    // Several refreshes are needed because one call may advance the gather cursor over only part
    // of the network.
    for (int i = 0; i < 12; ++i)
        manager.RefreshSpawnData();
    EXPECT_GE(ringHolds(), 4);
    PlaceCamera(V(5000, 0, 5000), V(0, 0, 1));
    for (int i = 0; i < 12; ++i)
        manager.RefreshSpawnData();
    EXPECT_EQ(ringHolds(), 0);
}

TEST_F(SpawnManagerTest, SecondManagerOnASmallerNetworkWrapsTheSharedCursor)
{
    ASSERT_TRUE(Load(testsupport::StreetGrid(5, 30.0f))); // 60 segments
    {
        AISpawnManager first(kMin, kMax);
        // Stops with the cursor at segment 40, an index the four-segment network loaded next does
        // not have. The limit of six refreshes keeps the loop finite if 40 is never reached.
        for (int i = 0; i < 6 && AISpawnManager::GetGatherCursor().segment != 40; ++i)
            first.RefreshSpawnData();
        ASSERT_EQ(AISpawnManager::GetGatherCursor().segment, 40);
    }
    ASSERT_TRUE(Reload(FarRoad())); // 4 segments
    AISpawnManager second(kMin, kMax);
    PlaceCamera(V(-90, 0, -90), V(0, 0, 1));
    // The cursor still holds 40 from the first manager, beyond the new count of 4. This refresh
    // brings it back to 0, and after the next one the ring must hold a segment.
    second.RefreshSpawnData();
    EXPECT_EQ(AISpawnManager::GetGatherCursor().segment, 0);
    second.RefreshSpawnData();
    bool gathered = false;
    for (int slot = 0; slot < AISpawnManager::kMaxSpawnSegments; ++slot)
        gathered = gathered || AISpawnManager::GetSpawnSegment(slot) >= 0;
    EXPECT_TRUE(gathered);
}
} // namespace
