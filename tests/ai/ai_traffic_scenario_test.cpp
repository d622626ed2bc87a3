// Traffic put out by the traffic manager around a traffic centre drives its lanes through the
// junction, within the world's vehicle budget.
#include "ai/ai_traffic_manager.h"
#include "ai/ai_vehicle_traffic.h"
#include "base/bmath.h"
#include "base/message_system.h"
#include "camera/itraffic_center.h"
#include "gameplay/g_race_status.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"
#include "support/ai_scenario.h"
#include "support/traffic_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ai_traffic_scenario_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::JunctionLayout;

constexpr int kSteps = 60 * 20;    // 20 s
constexpr int kVehicleBudget = 10; // vehicles the world holds at once
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

// A traffic centre standing south of the map, looking north: the spawn point 200 m ahead of it
// falls on the south arm.
class StandingCentre : public ITrafficCenter
{
  public:
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override
    {
        basis = UMath::Matrix4::kIdentity;
        basis.v2 = {kNorth.x, kNorth.y, kNorth.z, 0.0f};
        basis.v3 = {0.0f, 0.0f, -230.0f, 1.0f};
        velocity = {0.0f, 0.0f, 0.0f};
        return true;
    }
};

void Patterns(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    testsupport::AddTrafficPatternClass(schema, vault);
    testsupport::AddTrafficPattern(vault, {"default", 0.0f, 30.0f, 50.0f, {{testsupport::kScenarioCar, 1.0f}}});
}

struct TrafficRun
{
    std::vector<std::vector<UMath::Vector3>> tracks; // per traffic car, its positions while active
    size_t mostVehicles = 0;
};

TrafficRun Drive()
{
    TrafficRun run;
    const unsigned int seed = bDefaultSeed;
    bDefaultSeed = 0x13579BDF;
    {
        AIScenario scenario(testsupport::JunctionMap(), {testsupport::ScenarioCar(testsupport::kScenarioCar)},
                            &Patterns);
        EXPECT_TRUE(scenario.IsReady());
        GRaceStatus race(nullptr);
        StandingCentre centre;
        auto *manager = static_cast<AITrafficManager *>(AITrafficManager::Construct(Sim::Param()));
        EXPECT_NE(manager, nullptr);
        if (manager != nullptr)
        {
            std::vector<IVehicle *> seen;
            for (int step = 0; step < kSteps; ++step)
            {
                scenario.Step(1);
                run.mostVehicles =
                    std::max(run.mostVehicles, static_cast<size_t>(IVehicle::GetList(VEHICLE_ALL).size()));
                for (IVehicle *car : manager->GetVehicles())
                {
                    if (!car->IsActive())
                        continue;
                    auto it = std::find(seen.begin(), seen.end(), car);
                    if (it == seen.end())
                    {
                        seen.push_back(car);
                        run.tracks.emplace_back();
                        it = seen.end() - 1;
                    }
                    run.tracks[static_cast<size_t>(it - seen.begin())].push_back(car->GetPosition());
                }
            }
            manager->Release();
        }
    }
    bDefaultSeed = seed;
    return run;
}

// The arm a point lies on (0 north, 1 east, 2 south, 3 west), or -1 in or near the crossing.
int ArmOf(const UMath::Vector3 &p)
{
    const float clear = JunctionLayout::kEntry + 5.0f;
    if (std::fabs(p.x) < 8.0f && std::fabs(p.z) > clear)
        return p.z > 0.0f ? 0 : 2;
    if (std::fabs(p.z) < 8.0f && std::fabs(p.x) > clear)
        return p.x > 0.0f ? 1 : 3;
    return -1;
}

// Whether a car moving from a to b on an arm keeps to the right-hand side of it.
bool KeepsRight(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    if (std::fabs(dz) > std::fabs(dx))
        return dz > 0.0f ? b.x > 0.0f : b.x < 0.0f; // northbound on the east half, southbound on the west
    return dx > 0.0f ? b.z < 0.0f : b.z > 0.0f;     // eastbound on the south half, westbound on the north
}
} // namespace

TEST(TrafficScenario, TrafficDrivesItsLanesThroughTheJunctionWithinTheBudgetAlikeEveryRun)
{
    Vexil::System::Init(); // the post office lives for the program once made
    const TrafficRun run = Drive();
    ASSERT_GE(run.tracks.size(), 2u);
    EXPECT_LE(run.mostVehicles, static_cast<size_t>(kVehicleBudget));
    int crossed = 0;
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<UMath::Vector3> &track = run.tracks[i];
        std::vector<int> arms;
        for (size_t k = 0; k < track.size(); ++k)
        {
            const int arm = ArmOf(track[k]);
            // On an arm, moving, always in a lane of its own direction.
            if (arm >= 0 && k >= 10 && std::hypot(track[k].x - track[k - 10].x, track[k].z - track[k - 10].z) > 1.0f)
            {
                ASSERT_TRUE(KeepsRight(track[k - 10], track[k])) << track[k].x << ", " << track[k].z;
            }
            if (arm >= 0 && (arms.empty() || arms.back() != arm))
                arms.push_back(arm);
        }
        crossed += arms.size() >= 2 ? 1 : 0;
    }
    // Cars come through the crossing from one arm onto another.
    EXPECT_GE(crossed, 1);

    // The same traffic again: every car at the same place at every step.
    const TrafficRun again = Drive();
    ASSERT_EQ(again.tracks.size(), run.tracks.size());
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        ASSERT_EQ(again.tracks[i].size(), run.tracks[i].size()) << "car " << i;
        for (size_t k = 0; k < run.tracks[i].size(); ++k)
            ASSERT_TRUE(again.tracks[i][k].x == run.tracks[i][k].x && again.tracks[i][k].y == run.tracks[i][k].y &&
                        again.tracks[i][k].z == run.tracks[i][k].z)
                << "car " << i << " step " << k;
    }
}

} // namespace ai_traffic_scenario_test
