// Four AI racers and the player's car under AI control lap the loop together.
#include "ai/ai_perp_vehicle.h"
#include "ai/ai_vehicle_human.h"
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "support/ai_scenario.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using testsupport::AIScenario;

constexpr int kRacers = 4;
constexpr float kGap = 20.0f;      // m between the cars on the grid, along the route
constexpr int kSteps = 60 * 30;    // 30 s
constexpr int kVehicleBudget = 10; // vehicles the world holds at once

struct RaceRun
{
    std::vector<std::vector<testsupport::ScenarioSample>> tracks; // the player's car first
    std::vector<float> travelled;                                 // m along the route
    std::vector<float> worstOffset;                               // m from the centre line
    float lap = 0.0f;
    size_t mostVehicles = 0;
};

// The random numbers start alike in every run (the perpetrators draw their glue timers), and the
// seed is given back afterwards.
class SeedScope
{
  public:
    explicit SeedScope(unsigned int seed) : mSaved(bDefaultSeed) { bDefaultSeed = seed; }
    ~SeedScope() { bDefaultSeed = mSaved; }

  private:
    unsigned int mSaved;
};

RaceRun RaceTheLoop()
{
    RaceRun run;
    SeedScope seed(0x2468ACE);
    AIScenario scenario(testsupport::LoopMap(), {testsupport::ScenarioFrontDriveCar(testsupport::kScenarioCar)},
                        &testsupport::RacerAttributes);
    EXPECT_TRUE(scenario.IsReady());
    const testsupport::ScenarioRoute &route = scenario.Map().route;
    run.lap = route.Length();
    std::vector<int> cars = {scenario.AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN)};
    auto *player = dynamic_cast<AIVehicleHuman *>(scenario.AI(cars[0]));
    EXPECT_NE(player, nullptr);
    if (player == nullptr)
        return run;
    player->SetAiControl(true);
    for (int i = 1; i <= kRacers; ++i)
        cars.push_back(scenario.AddVehicle("AIVehicleRacecar", kGap * static_cast<float>(i), DRIVER_RACER));
    // Perpetrators take their think phases in one class-wide turn of three (0, 0.5, 1): a sixth,
    // put down and taken away at once, ends the turn where the run found it, so that the next run's
    // cars think on the same steps.
    delete scenario.Vehicle(scenario.AddVehicle("AIVehicleRacecar", -kGap, DRIVER_RACER));
    for (int step = 0; step < kSteps; ++step)
    {
        scenario.Step(1);
        run.mostVehicles = std::max(run.mostVehicles, static_cast<size_t>(IVehicle::GetList(VEHICLE_ALL).size()));
    }
    for (int car : cars)
    {
        EXPECT_GE(car, 0);
        if (car < 0)
            continue;
        run.tracks.push_back(scenario.Track(car));
        const std::vector<UMath::Vector3> positions = scenario.Positions(car);
        run.travelled.push_back(route.Travelled(positions));
        float worst = 0.0f;
        for (const UMath::Vector3 &p : positions)
            worst = std::max(worst, route.OffsetOf(p));
        run.worstOffset.push_back(worst);
    }
    return run;
}
} // namespace

TEST(RaceScenario, RacersAndThePlayersCarLapTheLoopOnTheRoadAlikeEveryRun)
{
    const RaceRun run = RaceTheLoop();
    ASSERT_EQ(run.tracks.size(), static_cast<size_t>(kRacers + 1));

    EXPECT_LE(run.mostVehicles, static_cast<size_t>(kVehicleBudget));
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        SCOPED_TRACE(i == 0 ? "the player's car" : "racer");
        SCOPED_TRACE(i);
        // Round the whole ring and on, never off the two-lane road.
        EXPECT_GT(run.travelled[i], 1.2f * run.lap);
        EXPECT_LT(run.worstOffset[i], testsupport::LoopLayout::kLaneWidth);
        ASSERT_EQ(run.tracks[i].size(), static_cast<size_t>(kSteps));
        for (const testsupport::ScenarioSample &sample : run.tracks[i])
            ASSERT_EQ(sample.mode, PHYSICS_MODE_SIMULATED);
    }

    // The same race again: every car at the same place, facing the same way, at every step.
    const RaceRun again = RaceTheLoop();
    ASSERT_EQ(again.tracks.size(), run.tracks.size());
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        ASSERT_EQ(again.tracks[i].size(), run.tracks[i].size());
        for (size_t k = 0; k < run.tracks[i].size(); ++k)
        {
            const testsupport::ScenarioSample &a = run.tracks[i][k], &b = again.tracks[i][k];
            ASSERT_TRUE(std::memcmp(&a.position, &b.position, sizeof(a.position)) == 0 &&
                        std::memcmp(&a.forward, &b.forward, sizeof(a.forward)) == 0)
                << "car " << i << " step " << k;
        }
    }
}
