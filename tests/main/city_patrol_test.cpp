// Patrol cars in free roam on the synthesised city, in the program as it runs: over four minutes
// with the player's car standing at the crossing at the origin, how long each patrol spends off
// its lane's band, sampled at the start of every frame.
#include "ai/ivehicle_ai.h"
#include "physics/ivehicle.h"
#include "police/ai_cop_manager.h"
#include "support/disc_writer.h"
#include "support/free_roam_run.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace city_patrol_test
{
constexpr float kFrame = 1.0f / 60.0f; // s, one stepped frame
// Metres the car's side lies outside its lane's band: one well off its lane, past the next lane
// or out on the pavement.
constexpr float kOffTheLane = 2.0f;

struct Patrol
{
    float present = 0.0f; // s
    float off = 0.0f;     // s off its lane
};
std::map<const IVehicle *, Patrol> gPatrols;

void Sample(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint" || TheOneCopManager == nullptr)
        return;
    for (IVehicle *cop : TheOneCopManager->GetVehicles())
    {
        IVehicleAI *ai = cop->IsActive() ? cop->GetAIVehiclePtr() : nullptr;
        const WRoadNav *nav = ai != nullptr ? ai->GetDriveToNav() : nullptr;
        if (nav == nullptr || !nav->IsValid() || !ai->IsCurrentGoal(UCrc32("AIGoalPatrol")))
            continue;
        Patrol &patrol = gPatrols[cop];
        patrol.present += kFrame;
        if (nav->GetOutOfBounds() > kOffTheLane)
            patrol.off += kFrame;
    }
}

// A patrol that runs wide of a turn at a crossing steers for its lane ahead and is soon back on
// it; one that aimed at the band's edge beside itself crawled about the crossing for minutes.
TEST(CityPatrolLaneOwnProcessTest, PatrolsRunningWideOfATurnGetBackOnTheirLanes)
{
    SKIP_IN_A_SHARED_PROCESS();
    gPatrols.clear();
    testsupport::ScratchFolder folder("citydrive_city_patrol_lanes");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error)) << error;
    const std::string script = folder.Path() + "/pads.txt";
    std::ofstream(script) << "0 0 plug pad\n";
    const testsupport::FreeRoamRun run = testsupport::RunFreeRoamInProcess(disc, script, 14400, &Sample);
    ASSERT_EQ(run.status, 0) << run.report;
    ASSERT_EQ(gPatrols.size(), 2u);
    for (const auto &[cop, patrol] : gPatrols)
    {
        EXPECT_GT(patrol.present, 200.0f);
        // Each patrol turns at a dozen crossings in the four minutes.
        EXPECT_LT(patrol.off, 60.0f) << "of " << patrol.present << " s";
    }
}
} // namespace city_patrol_test
