#include "world/road_fixture.h"

#include "gameplay/g_race_status.h"
#include "support/report_log.h"
#include "world/path_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace roadtest;
using testsupport::RoadNetworkDesc;
using testsupport::TwoLaneProfile;

namespace
{
const UMath::Vector3 kNorth = V(0, 0, 1);

// A street north from (0, -80) to (0, 80). Between (0, -40) and (0, 40) it is one road of 80 m
// (road 1) and a detour east through (60, -40) and (60, 40) is another (road 2), 200 m long.
// Race points at (0, -60) and (0, 60) facing north: 120 m along the street, 240 m by the detour.
struct ShortcutCity
{
    RoadNetworkDesc roads;
    int street = 0, shortcut = 0, detour = 0;
    int shortcutSegment = 0, detourSegment = 0;

    ShortcutCity()
    {
        const int lanes = roads.Profile(TwoLaneProfile());
        street = roads.Road();
        shortcut = roads.Road();
        detour = roads.Road();
        roads.roads[shortcut].length = 1311; // 80.02 m
        roads.roads[detour].length = 3277;   // 200.02 m
        const int south = roads.Node(V(0, 0, -80), lanes), a = roads.Node(V(0, 0, -40), lanes);
        const int b = roads.Node(V(0, 0, 40), lanes), north = roads.Node(V(0, 0, 80), lanes);
        const int ea = roads.Node(V(60, 0, -40), lanes), eb = roads.Node(V(60, 0, 40), lanes);
        roads.Segment(south, a, 0, street);
        shortcutSegment = roads.Segment(a, b, 0, shortcut);
        roads.Segment(a, ea, 0, detour);
        detourSegment = roads.Segment(ea, eb, 0, detour);
        roads.Segment(eb, b, 0, detour);
        roads.Segment(b, north, 0, street);
        // A street of its own that nothing joins.
        const int wa = roads.Node(V(-60, 0, -40), lanes), wb = roads.Node(V(-60, 0, 40), lanes);
        roads.Segment(wa, wb, 0, street);
    }
};

class RaceRouteTest : public RoadTest
{
  protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        ASSERT_TRUE(Load(city.roads));
        PathFinder::Construct(Sim::Param());
    }
    void TearDown() override
    {
        if (PathFinder *finder = PathFinder::Get())
        {
            finder->Release();
            Sim::Activity::GetGC().Collect();
        }
        RoadTest::TearDown();
    }
    // A race whose one shortcut marker stands on the 80-m road, or none.
    void Race(bool withShortcut)
    {
        auto parameters = std::make_unique<GRaceParameters>(GRace::kRaceType_P2P);
        if (withShortcut)
            parameters->mShortcuts.push_back({V(0, 0, 0), kNorth, 0.0f, 0.0f});
        StartRace(std::move(parameters));
        Net().ResolveShortcuts();
    }
    float Measure(const UMath::Vector3 &from, const UMath::Vector3 &to)
    {
        const UMath::Vector3 points[2] = {from, to};
        const UMath::Vector3 directions[2] = {kNorth, kNorth};
        return race->DetermineRaceSegmentLength(points, directions, 0, 1);
    }
    static float Scale(int road) { return WRoadNetwork::GetRoad(static_cast<unsigned int>(road)).nScale; }

    ShortcutCity city;
};

TEST_F(RaceRouteTest, AShortcutIsForbiddenUntilThePathGoesRoundAndItsRoadIsScaled)
{
    Race(true);
    ASSERT_TRUE(WRoadNetwork::GetSegment(city.shortcutSegment).IsShortcut());
    const float length = Measure(V(0, 0, -60), V(0, 0, 60));
    EXPECT_FALSE(race->GetRaceRouteError());
    // The stretch keeps the length of the way without the shortcut.
    EXPECT_NEAR(length, 240.0f, 0.5f);
    // R = 1311 x 4000 / 65535 = 80.02 m; (l - s + R) / R x 256 = (240 - 120 + 80.02) / 80.02 x 256.
    const float s = 120.0f, l = 240.0f, r = 1311.0f * 4000.0f / 65535.0f;
    EXPECT_NEAR(Scale(city.shortcut), std::floor((l - s + r) / r * 256.0f), 1.0f);
    EXPECT_GT(Scale(city.shortcut), 256.0f);
    EXPECT_EQ(Scale(city.detour), 256.0f) << "roads both paths use, and the longer path's own, keep theirs";
    EXPECT_EQ(Scale(city.street), 256.0f);
    // Both paths are race segments.
    EXPECT_TRUE(WRoadNetwork::GetSegment(city.shortcutSegment).IsInRace());
    EXPECT_TRUE(WRoadNetwork::GetSegment(city.detourSegment).IsInRace());
}

TEST_F(RaceRouteTest, WithoutShortcutsTheFirstPathIsTheLengthAndNothingIsScaled)
{
    Race(false);
    EXPECT_NEAR(Measure(V(0, 0, -60), V(0, 0, 60)), 120.0f, 0.5f);
    EXPECT_FALSE(race->GetRaceRouteError());
    EXPECT_EQ(Scale(city.shortcut), 256.0f);
    EXPECT_FALSE(WRoadNetwork::GetSegment(city.detourSegment).IsInRace());
}

TEST_F(RaceRouteTest, NoRoadRouteGivesTheStraightLengthAndTheRouteError)
{
    Race(false);
    // The goal on the street nothing joins: no path.
    EXPECT_NEAR(Measure(V(0, 0, -60), V(-60, 0, 0)), std::hypot(60.0f, 60.0f), 1e-3f);
    EXPECT_TRUE(race->GetRaceRouteError());

    // The start far from every road.
    Race(false);
    EXPECT_FALSE(race->GetRaceRouteError());
    EXPECT_NEAR(Measure(V(95, 0, 95), V(95, 0, 75)), 20.0f, 1e-3f);
    EXPECT_TRUE(race->GetRaceRouteError());
}

// Time tables ----------------------------------------------------------------------------------------

class RaceTablesTest : public ::testing::Test
{
  protected:
    void SetUp() override { race = std::make_unique<GRaceStatus>(nullptr); }
    GRacerInfo &Racer() { return *race->AddSimablePlayer(nullptr); }

    std::unique_ptr<GRaceStatus> race;
};

TEST_F(RaceTablesTest, CumulativeLapTimesNeedEveryLapAndPlacesCountFasterRacers)
{
    Racer();
    Racer();
    Racer();
    race->SetLapTime(0, 0, 60.0f);
    race->SetLapTime(2, 0, 58.0f); // lap 1 missing
    race->SetLapTime(0, 1, 62.0f);
    race->SetLapTime(1, 1, 61.0f);
    race->SetLapTime(2, 1, 59.0f);
    EXPECT_EQ(race->GetLapTime(2, 0, false), 58.0f);
    EXPECT_EQ(race->GetLapTime(2, 0, true), 0.0f);
    EXPECT_EQ(race->GetLapTime(2, 1, true), 182.0f);
    EXPECT_EQ(race->GetLapTime(10, 1, true), 0.0f) << "beyond the table";
    // Lap 0: racer 0 is fastest; racer 2 has no time and is placed 1.
    EXPECT_EQ(race->GetLapPosition(0, 0, false), 1);
    EXPECT_EQ(race->GetLapPosition(0, 1, false), 2);
    EXPECT_EQ(race->GetLapPosition(0, 2, false), 1);
    // Lap 2 alone racer 0 is faster; cumulatively racer 0 has no time.
    EXPECT_EQ(race->GetLapPosition(2, 1, false), 2);
    EXPECT_EQ(race->GetLapPosition(2, 1, true), 1);
}

TEST_F(RaceTablesTest, IndicesBeyondTheTablesAreReportedAndIgnored)
{
    Racer();
    testsupport::ReportLog log;
    race->SetLapTime(10, 0, 50.0f); // an 11th lap
    race->SetLapTime(0, 16, 50.0f); // a 17th racer
    race->SetCheckpointTime(0, 16, 0, 50.0f);
    race->SetCheckpointTime(10, 0, 0, 50.0f);
    EXPECT_NE(log.Text().find("beyond the table"), std::string::npos);
    for (unsigned int lap = 0; lap < GRaceStatus::kMaxLaps; ++lap)
        EXPECT_EQ(race->GetLapTime(lap, 0, false), 0.0f);
    EXPECT_EQ(race->GetSegmentLength(18, 0), 0.0f);
    EXPECT_EQ(race->GetRaceSpeedTrapSpeed(16, 0), 0.0f);
    EXPECT_EQ(race->GetRaceTollboothTime(0, 1), 0.0f) << "no second racer";

    // A 17th racer is not added.
    for (int i = 1; i < 16; ++i)
        Racer();
    EXPECT_EQ(race->AddSimablePlayer(nullptr), nullptr);
    EXPECT_EQ(race->GetRacerCount(), 16u);
    EXPECT_NE(log.Text().find("another is not added"), std::string::npos);
}

TEST_F(RaceTablesTest, BestAndWorstLapsAndTrapsAndTheTrapPlacings)
{
    race.reset();
    GRaceParameters trapRace(GRace::kRaceType_SpeedTrap);
    race = std::make_unique<GRaceStatus>(&trapRace);
    GRacerInfo &a = Racer();
    GRacerInfo &b = Racer();
    GRacerInfo &c = Racer();

    // A code-made race has one lap: only lap 0 counts.
    race->SetLapTime(0, 0, 61.0f);
    race->SetLapTime(1, 0, 55.0f);
    EXPECT_EQ(race->GetBestLapTime(&a), 61.0f);
    EXPECT_EQ(race->GetWorstLapTime(&a), 61.0f);

    race->nSpeedTraps = 3;
    const float trapsA[3] = {150.0f, 170.0f, 160.0f};
    const float trapsB[3] = {155.0f, 120.0f, 0.0f};
    const float trapsC[3] = {150.0f, 180.0f, 170.0f};
    for (int i = 0; i < 3; ++i)
    {
        a.mSpeedTrapSpeed[i] = trapsA[i];
        b.mSpeedTrapSpeed[i] = trapsB[i];
        c.mSpeedTrapSpeed[i] = trapsC[i];
    }
    // The lowest is the best, the highest the worst.
    EXPECT_EQ(race->GetBestSpeedTrapSpeed(&a), 150.0f);
    EXPECT_EQ(race->GetWorstSpeedTrapSpeed(&a), 170.0f);
    EXPECT_EQ(race->GetBestSpeedTrapSpeed(&b), 120.0f) << "a trap without a speed is left out";

    race->SortCheckPointRankings();
    // Trap 0: b fastest, then a and c level (a stays first, being earlier).
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(0, 1), 1);
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(0, 0), 2);
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(0, 2), 3);
    // Trap 1: c, a, b.
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(1, 2), 1);
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(1, 0), 2);
    EXPECT_EQ(race->GetRaceSpeedTrapPosition(1, 1), 3);
    EXPECT_EQ(race->GetRaceSpeedTrapSpeed(2, 2), 170.0f);
}
} // namespace
