// Police cars with their own AI patrol the junction world around the camera: three cars queued
// with the cop manager at spots in its spawn band, which then keep the level's patrol count, so no
// car comes from the spawn ring (whose cursors outlive managers and would part two runs).
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ai_vehicle_pursuit.h"
#include "police/icop_mgr.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "support/ai_scenario.h"
#include "support/vault_writer.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace cop_patrol_scenario_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::JunctionLayout;

constexpr int kPatrolCars = 3;
constexpr int kSteps = 60 * 30;                             // 30 s
constexpr int kVehicleBudget = 10;                          // vehicles the world holds at once
constexpr float kGroundEdge = JunctionLayout::kArm + 20.0f; // m, the map's ground either side of the crossing
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kCamera = {0.0f, 2.0f, -150.0f}; // south of the crossing, looking north
const UMath::Vector3 kPlayer = {1.75f, 0.0f, -70.0f}; // parked on the south arm
// The queued cops, each in a right-hand lane heading for the crossing: on the north, east and west arms.
struct Spot
{
    UMath::Vector3 at, heading;
};
const Spot kSpots[kPatrolCars] = {{{-1.75f, 0.0f, 40.0f}, {0.0f, 0.0f, -1.0f}},
                                  {{40.0f, 0.0f, 1.75f}, {-1.0f, 0.0f, 0.0f}},
                                  {{-40.0f, 0.0f, -1.75f}, {1.0f, 0.0f, 0.0f}}};

void PursuitLevels(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("pursuitlevels").Field("NumPatrolCars", "int").Field("TimeInactiveFor911", "float");
    db.ExportClass("pursuitlevels");
    // Without escalation tables the player's car reads the "default" level.
    db.Collection("pursuitlevels", "default").Set("NumPatrolCars", kPatrolCars).Set("TimeInactiveFor911", 15.0f);
}

struct PatrolRun
{
    std::vector<std::vector<UMath::Vector3>> tracks; // per cop car, its positions while active
    std::vector<bool> patrolling;                    // per cop car, on patrol at the end
    size_t mostVehicles = 0;
    int mostActiveCops = 0;
    int maxActiveCops = 0;
};

PatrolRun Patrol()
{
    PatrolRun run;
    const unsigned int seed = bDefaultSeed;
    bDefaultSeed = 0x2468ACE;
    const bool disabled = ICopMgr::mDisableCops;
    ICopMgr::mDisableCops = false;
    const eView savedView = eViews[EVIEW_PLAYER1];
    Camera camera;
    {
        AIScenario scenario(
            testsupport::JunctionMap(),
            {testsupport::ScenarioCar(testsupport::kScenarioCar), testsupport::ScenarioCar("copmidsize")},
            &PursuitLevels);
        EXPECT_TRUE(scenario.IsReady());
        // Cars appear only on segments of a road: the four arms are streets of road 0.
        for (int arm = 0; arm < JunctionLayout::kArms; ++arm)
            WRoadNetwork::GetSegment(static_cast<unsigned int>(arm)).fRoadID = 0;
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(kCamera.z, -kCamera.x, kCamera.y);
        camera.CurrentKey.Direction = bVector3(kNorth.z, -kNorth.x, kNorth.y);
        EXPECT_GE(scenario.AddVehicle("AIVehicleHuman", kPlayer, kNorth, DRIVER_HUMAN), 0);
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        EXPECT_NE(made, nullptr);
        AICopManager *manager = TheOneCopManager;
        if (manager != nullptr)
        {
            manager->LockoutCops(false);
            for (const Spot &spot : kSpots)
            {
                UMath::Vector3 at = spot.at, heading = spot.heading;
                manager->SpawnCop(at, heading, "copmidsize", false, false);
            }
            run.maxActiveCops = manager->GetMaxActiveCopCars();
            std::vector<IVehicle *> seen;
            for (int step = 0; step < kSteps; ++step)
            {
                scenario.Step(1);
                run.mostVehicles =
                    std::max(run.mostVehicles, static_cast<size_t>(IVehicle::GetList(VEHICLE_ALL).size()));
                run.mostActiveCops = std::max(run.mostActiveCops, manager->GetNumActiveCopCars());
                for (IVehicle *cop : manager->GetVehicles())
                {
                    if (!cop->IsActive())
                        continue;
                    auto it = std::find(seen.begin(), seen.end(), cop);
                    if (it == seen.end())
                    {
                        seen.push_back(cop);
                        run.tracks.emplace_back();
                        it = seen.end() - 1;
                    }
                    run.tracks[static_cast<size_t>(it - seen.begin())].push_back(cop->GetSimable()->GetPosition());
                }
            }
            for (IVehicle *cop : seen)
            {
                const IVehicleAI *ai = cop->GetAIVehiclePtr();
                run.patrolling.push_back(cop->IsActive() && ai != nullptr && ai->IsCurrentGoal(UCrc32("AIGoalPatrol")));
            }
            manager->Release();
        }
    }
    eViews[EVIEW_PLAYER1] = savedView;
    ICopMgr::mDisableCops = disabled;
    bDefaultSeed = seed;
    return run;
}
} // namespace

TEST(CopPatrolScenario, CopsPatrolTheJunctionAroundTheCameraWithinTheBudgetAlikeEveryRun)
{
    Vexil::System::Init(); // the post office lives for the program once made
    const PatrolRun run = Patrol();
    // The three queued cars are the level's patrol: no other comes, and each drives on its own.
    ASSERT_EQ(run.tracks.size(), static_cast<size_t>(kPatrolCars));
    EXPECT_LE(run.mostVehicles, static_cast<size_t>(kVehicleBudget));
    EXPECT_LE(run.mostActiveCops, run.maxActiveCops);
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<UMath::Vector3> &track = run.tracks[i];
        EXPECT_TRUE(run.patrolling[i]);
        // Put out in the spawn band around the camera.
        const float spawned = std::hypot(track.front().x - kCamera.x, track.front().z - kCamera.z);
        EXPECT_GE(spawned, AICopManager::mCopMinSpawnDist);
        EXPECT_LE(spawned, AICopManager::mCopMaxSpawnDist);
        // In the world all the while, upright on its ground.
        for (const UMath::Vector3 &p : track)
            ASSERT_TRUE(std::fabs(p.x) < kGroundEdge && std::fabs(p.z) < kGroundEdge && std::fabs(p.y) < 2.0f)
                << p.x << ", " << p.y << ", " << p.z;
        float moved = 0.0f;
        for (size_t k = 1; k < track.size(); ++k)
            moved += std::hypot(track[k].x - track[k - 1].x, track[k].z - track[k - 1].z);
        EXPECT_GT(moved, 50.0f);
    }

    // The same patrol again: every cop at the same place at every step.
    const PatrolRun again = Patrol();
    ASSERT_EQ(again.tracks.size(), run.tracks.size());
    for (size_t i = 0; i < run.tracks.size(); ++i)
    {
        ASSERT_EQ(again.tracks[i].size(), run.tracks[i].size()) << "cop " << i;
        for (size_t k = 0; k < run.tracks[i].size(); ++k)
            ASSERT_TRUE(again.tracks[i][k].x == run.tracks[i][k].x && again.tracks[i][k].y == run.tracks[i][k].y &&
                        again.tracks[i][k].z == run.tracks[i][k].z)
                << "cop " << i << " step " << k;
    }
}

} // namespace cop_patrol_scenario_test
