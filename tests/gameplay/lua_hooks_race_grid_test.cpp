#include "world/road_fixture.h"

#include "gameplay/lua_hooks_race.h"
#include "gameplay/race_parameters.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

using namespace roadtest;

namespace
{
using GridTest = RoadTest;

// One straight two-lane road north from (0, 0, -90) to (0, 0, 90).
RoadNetworkDesc StraightRoad()
{
    RoadNetworkDesc roads;
    const int p = roads.Profile(testsupport::TwoLaneProfile());
    roads.Segment(roads.Node(V(0, 0, -90), p), roads.Node(V(0, 0, 90), p));
    return roads;
}

TEST_F(GridTest, TheGridGoesBackSevenMetresACarAlternatelyRightAndLeftOfTheRoadLine)
{
    ASSERT_TRUE(Load(StraightRoad()));
    // The start faces north at z = 40 on the road line; the navigator walks back from it.
    const UMath::Vector3 start = V(0, 0, 40), north = V(0, 0, 1);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(start, V(-north.x, -north.y, -north.z), false, 1.0f);
    ASSERT_TRUE(nav.IsValid());

    float side = kGridSideOffset;
    for (int car = 1; car <= 3; ++car)
    {
        UMath::Vector3 position, direction;
        Game_NextGridPlace(nav, side, position, direction);
        EXPECT_NEAR(position.z, start.z - kGridSpacing * static_cast<float>(car), 1e-3f) << "car " << car;
        // up x forward for a car facing north: +x.
        EXPECT_NEAR(position.x, side, 1e-3f) << "car " << car;
        EXPECT_NEAR(direction.z, 1.0f, 1e-5f) << "each car faces the race's way";
        EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
        side = -side;
    }
}
} // namespace

namespace
{
constexpr float kLane = 3.5f; // m

// Three forward lanes: the road line runs down the middle one.
testsupport::RoadProfileDesc ThreeLaneProfile()
{
    testsupport::RoadProfileDesc p;
    p.lanes = {{1, kLane, -kLane}, {1, kLane, 0.0f}, {1, kLane, kLane}};
    p.middle = 0;
    return p;
}

// One forward lane.
testsupport::RoadProfileDesc OneLaneProfile()
{
    testsupport::RoadProfileDesc p;
    p.lanes = {{1, kLane, 0.0f}};
    p.middle = 0;
    return p;
}

// A test car's vehicle that keeps where it was put.
class GroundedVehicle : public aitest::TestVehicle
{
  public:
    explicit GroundedVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    bool SetVehicleOnGround(const UMath::Vector3 &p, const UMath::Vector3 &d) override
    {
        ground = p;
        heading = d;
        return true;
    }
    UMath::Vector3 ground{}, heading{};
};

// The world-test set-up with the race's start in the same vault: "race_g" starts at the marker
// "race_g_start", on the road at z = 40 facing north, across metres to the side of the road line
// (stored axes (40, -across, 0)); two local racers' cars of 2.3-m half-length on the straight road
// from (0, 0, -90) to (0, 0, 90).
class SplitGridTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        WRoadNetwork::Shutdown();
        race.reset();
        raceParameters.reset();
        if (worldLoaded)
        {
            WWorld::Get()->Close();
            bChunkLoader::FindLoader(0x3B800)->GetUnloaderFunction()(Chunk());
        }
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        if (vault)
            SimSurface::ShutdownSystem();
        memset(SceneryGroupEnabledTable, 0, sizeof(SceneryGroupEnabledTable));
        SetTrackOBBs(nullptr, 0);
        vehicles[0].reset();
        vehicles[1].reset();
        vault.reset();
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(world->Data()); }
    bool Start(const testsupport::RoadProfileDesc &profile, float across)
    {
        vault = std::make_unique<testsupport::SimHarness>(
            testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(),
            [across](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
            {
                worldtest::AddSurfaces(schema, db);
                schema.Type("GCollectionKey", 4).Type("UMath::Vector3", 12);
                schema.Class("gameplay")
                    .Field("racestart", "GCollectionKey")
                    .Field("Position", "UMath::Vector3")
                    .Field("Rotation", "float");
                db.ExportClass("gameplay");
                db.Collection("gameplay", "race_g_start")
                    .Set("Position", testsupport::AttribValue::Of(UMath::Vector3{40.0f, -across, 0.0f}))
                    .Set("Rotation", 0.0f);
                db.Collection("gameplay", "race_g")
                    .Set("racestart", testsupport::AttribValue(Attrib::StringToKey("race_g_start")));
            });
        if (!vault->IsLoaded())
            return false;
        SimSurface::InitSystem();
        WWorld::Init();
        RoadNetworkDesc roads;
        const int p = roads.Profile(profile);
        roads.Segment(roads.Node(V(0, 0, -90), p), roads.Node(V(0, 0, 90), p));
        testsupport::WorldDesc desc(-100, -100, 10, 20, 20);
        roads.AddTo(desc, 1.0f);
        world = std::make_unique<testsupport::UBlock>(desc.Chunk());
        worldLoaded = bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(Chunk()) == 1;
        WRoadNetwork::Shutdown();
        WRoadNetwork::Init();
        raceParameters = std::make_unique<GRaceParameters>(Attrib::StringToKey("race_g"), nullptr);
        race = std::make_unique<GRaceStatus>(raceParameters.get());
        for (int i = 0; i < 2; ++i)
        {
            vehicles[i] = std::make_unique<GroundedVehicle>(cars[i]);
            race->AddSimablePlayer(&cars[i]);
        }
        return worldLoaded && WRoadNetwork::IsValid();
    }
    const UMath::Vector3 &Placed(int i) const { return vehicles[i]->ground; }

    std::unique_ptr<testsupport::SimHarness> vault;
    std::unique_ptr<testsupport::UBlock> world;
    bool worldLoaded = false;
    std::unique_ptr<GRaceParameters> raceParameters;
    std::unique_ptr<GRaceStatus> race;
    aitest::TestCar cars[2];
    std::unique_ptr<GroundedVehicle> vehicles[2];
};

TEST_F(SplitGridTest, OnAThreeLaneRoadFromTheMiddleTheRacersTakeTheLanesLeftAndRight)
{
    ASSERT_TRUE(Start(ThreeLaneProfile(), 0.0f));
    UMath::Vector3 start;
    raceParameters->GetStartPosition(start);
    ASSERT_NEAR(start.z, 40.0f, 1e-4f);
    Game_SetSplitGrid();
    // Each car stands its half-length behind the start, a lane either side of the middle.
    EXPECT_NEAR(Placed(0).z, 40.0f - 2.3f, 1e-3f);
    EXPECT_NEAR(Placed(1).z, 40.0f - 2.3f, 1e-3f);
    EXPECT_NEAR(Placed(0).x, -kLane, 0.05f) << "the first racer takes the lane to the left";
    EXPECT_NEAR(Placed(1).x, kLane, 0.05f) << "the second the lane to the right";
    EXPECT_NEAR(vehicles[0]->heading.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(race->GetRacerInfo(0u)->mSavedPosition.x, Placed(0).x) << "the racer's start is the same";
}

TEST_F(SplitGridTest, FromTheLeftKerbLaneTheSecondRacerGoesTwoLanesRight)
{
    // The start in the left kerb lane: no lane to the left, two to the right.
    ASSERT_TRUE(Start(ThreeLaneProfile(), -kLane));
    Game_SetSplitGrid();
    EXPECT_NEAR(Placed(0).x, -kLane, 0.05f) << "the first racer keeps the start's lane";
    EXPECT_NEAR(Placed(1).x, kLane, 0.05f) << "the second goes two lanes to the right";
}

TEST_F(SplitGridTest, OnAOneLaneRoadBothRacersShareTheLane)
{
    ASSERT_TRUE(Start(OneLaneProfile(), 0.0f));
    Game_SetSplitGrid();
    EXPECT_NEAR(Placed(0).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Placed(1).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Placed(1).z, 40.0f - 2.3f, 1e-3f);
}
} // namespace
