/*
 * Covers two things the game mode tests leave out: which car and performance the development
 * switches give player 1, and what a running simulation posts on each step. The first fixture
 * catches car requests at the factory, so CreateCars can be checked without a car being built. The
 * second starts a real simulation on a test kernel and logs the messages arriving on the
 * "Gameplay" port. Its parts depend on order: message system, handlers, scheduler, classes,
 * gameplay start-up, then the simulation, with tear-down ending the simulation first.
 */
#include "gameplay/game_modes.h"

#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_activity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmessages.h"
#include "main/config_item.h"
#include "main/scheduler.h"
#include "physics/pvehicle.h"
#include "sim/sim.h"
#include "support/ai_fixture.h"
#include "support/car_writer.h"
#include "support/sim_fixture.h"
#include "vehicle/performance_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The game mode with its car making in reach of the test.
class CarsGame : public QuickGame
{
  public:
    using QuickGame::CreateCars;
};

// Player 1's car as the development switches choose it: the cars made under "PVehicle" are
// recorded (key and matched performance) and none is made.
class SkipFECarTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The switches are globals, so they are put back to off, no car and zero performance for
        // whichever test runs next.
        SkipFE = 0;
        SkipFEPlayerCar[0] = '\0';
        SkipFEPlayerPerformance = 0.0f;
        Physics::Info::Shutdown();
    }

    // Stands in the factory's place for "PVehicle". The performance is copied out of the
    // parameters, so the checks can read it after CreateCars has returned; a request without one
    // is stored as an empty optional, which keeps both lists the same length.
    static ISimable *Record(Sim::Param param)
    {
        const VehicleParams *params = Behavior::FetchParams<VehicleParams>(param);
        sKeys.push_back(params != nullptr ? params->carType : 0u);
        sMatched.push_back(params != nullptr && params->matched != nullptr ? std::optional(*params->matched)
                                                                           : std::nullopt);
        return nullptr;
    }

    static inline std::vector<unsigned int> sKeys;
    static inline std::vector<std::optional<Physics::Info::Performance>> sMatched;
    UTL::COM::Factory<Sim::Param, ISimable, UCrc32>::Prototype mFactory{UCrc32("PVehicle"), &Record};
};

// Shows the range rule by its rows: 1.5 is cut to 1.0, 0.5 passes unchanged, and 0 and -1 send the
// car request without a matched performance.
TEST_F(SkipFECarTest, PlayerPerformanceIsClampedToOneAndNothingIsMatchedAtZeroOrBelow)
{
    testsupport::CarDesc car("car");
    car.AllUpgrades(4);
    testsupport::CarVault vault({car});
    ASSERT_TRUE(vault.IsLoaded());
    Physics::Info::Init();
    struct Case
    {
        float performance;
        std::optional<float> rating; // every rating matched; none when nothing is matched
    } cases[] = {{1.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, std::nullopt}, {-1.0f, std::nullopt}};
    SkipFE = 1;
    strcpy(SkipFEPlayerCar, "car");
    for (const Case &c : cases)
    {
        // Cleared for every row, so index 0 is this row's request and the size check proves that
        // exactly one car was asked for.
        sKeys.clear();
        sMatched.clear();
        SkipFEPlayerPerformance = c.performance;
        CarsGame *game = new CarsGame();
        game->CreateCars(UMath::Vector3{0.0f, 0.0f, 0.0f});
        game->Release();
        ASSERT_EQ(sKeys.size(), 1u) << c.performance << ": one player outside split screen";
        EXPECT_EQ(sKeys[0], Attrib::StringToKey("car")) << c.performance;
        // Must stop the test on a mismatch: the block below dereferences sMatched[0] on the
        // strength of c.rating alone.
        ASSERT_EQ(sMatched[0].has_value(), c.rating.has_value()) << c.performance;
        if (c.rating)
        {
            EXPECT_FLOAT_EQ(sMatched[0]->TopSpeed, *c.rating) << c.performance;
            EXPECT_FLOAT_EQ(sMatched[0]->Handling, *c.rating) << c.performance;
            EXPECT_FLOAT_EQ(sMatched[0]->Acceleration, *c.rating) << c.performance;
        }
    }
    // This fixture's tear-down does no collection, so the game modes released in the loop are
    // collected here.
    Sim::Activity::GetGC().Collect();
}

// A running simulation (the test kernel, the game's task order, no subsystems) over a disc with a
// gameplay pack: the classes of the pack and the simulation's "system" share one database vault.
class GameplayTickTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        // The base set-up starts the message system and the event queue, so it has to run before
        // handlers are added.
        GameplayTest::SetUp();
        sLog.clear();
        // The returned keys are kept because TearDown needs them to destroy the handlers.
        mKeys.push_back(Vexil::Handler(&OnSimTick)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnRaceTime)._AddToPort(UCrc32("Gameplay")));
        // The global scheduler is swapped for one with the harness's fixed step, and the earlier
        // one is remembered for TearDown.
        mPrevious = Scheduler::fgScheduler;
        mScheduler = std::make_unique<Scheduler>(testsupport::SimHarness::StepTime());
        Scheduler::fgScheduler = mScheduler.get();
    }
    void TearDown() override
    {
        // The simulation ends while its scheduler is still installed. Remaining events run while
        // the handlers still exist, and the global pointer is restored before the test's scheduler
        // is destroyed, so it never points at a dead object.
        if (Sim::Exists())
            Sim::Shutdown();
        Sim::Activity::GetGC().Collect();
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
        Scheduler::fgScheduler = mPrevious;
        mScheduler.reset();
        GameplayTest::TearDown();
    }
    void Start()
    {
        testsupport::GameplayPackWriter pack;
        pack.Collection("gpcore", "world/auto", "activity");
        // PutFiles is used instead of PutPack because PutPack would also load the pack's own
        // classes. Here they are loaded further down from a vault that exports "system" as well.
        PutFiles(pack.Pack(), pack.Lzc());
        testsupport::AddSystemClass(pack.Schema());
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("gameplay").ExportClass("milestonetypes").ExportClass("system");
        testsupport::AddSystemCollection(db, testsupport::SimTaskOrder(), {});
        mClasses = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(pack.Schema(), {db}));
        ASSERT_NE(mClasses->Load("db"), nullptr);
        StartUp();
        // Comes last, once the "system" collection with the task order is loaded and gameplay has
        // started.
        Sim::Init(UCrc32(testsupport::SimTestKernel::Name()), Sim::USER_SINGLE);
        ASSERT_TRUE(Sim::Exists());
    }

    static void OnSimTick(const MNotifySimTick &m)
    {
        sLog.push_back("tick");
        sTickTimes.push_back(m.GetSimTime());
        sTickSteps.push_back(m.GetTimeStep());
    }
    static void OnRaceTime(const MNotifyRaceTime &) { sLog.push_back("race time"); }

    static inline std::vector<std::string> sLog;
    static inline std::vector<float> sTickTimes;
    static inline std::vector<float> sTickSteps;
    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    std::unique_ptr<Scheduler> mScheduler;
    Scheduler *mPrevious = nullptr;
};

// Five steps must log "tick", "race time" five times over, ten entries in strict alternation. The
// log is not cleared after Start, so a message handled before the first step would fail the
// comparison too.
TEST_F(GameplayTickTest, EveryStepPostsTheSimTickThenUpdatesGameplay)
{
    Start();
    Sim::IActivity *activity = GameplayActivity::Construct(Sim::Param());
    ASSERT_NE(activity, nullptr);
    // A race with a racer: the gameplay update posts the race time every tick it runs.
    GRaceStatus *status = GRaceStatus::Get();
    ASSERT_NE(status, nullptr);
    aitest::TestCar car;
    status->AddSimablePlayer(&car);
    status->mPlayMode = GRaceStatus::kPlayMode_Racing;
    sTickTimes.clear();
    sTickSteps.clear();
    const int steps = 5;
    for (int i = 0; i < steps; ++i)
    {
        Sim::Update();
        // Run after every step, so that events queued by one step are handled before the next step
        // adds its own.
        EventManager::RunEvents();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < steps; ++i)
        expected.insert(expected.end(), {"tick", "race time"});
    EXPECT_EQ(sLog, expected);
    ASSERT_EQ(sTickTimes.size(), static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i)
    {
        EXPECT_FLOAT_EQ(sTickSteps[i], testsupport::SimHarness::StepTime()) << i;
        if (i > 0)
        {
            // Compares neighbouring times rather than absolute ones, so the test does not depend
            // on the simulation time at which the first tick falls.
            EXPECT_NEAR(sTickTimes[i] - sTickTimes[i - 1], testsupport::SimHarness::StepTime(), 1e-5f) << i;
        }
    }

    // Paused, the task does not run: no tick and no gameplay update.
    testsupport::SimTestKernel::Current()->mState = Sim::STATE_IDLE;
    sLog.clear();
    Sim::Update();
    EventManager::RunEvents();
    EXPECT_TRUE(sLog.empty());
    // Only released here; the collection that follows it is in TearDown, after the simulation has
    // shut down.
    activity->Release();
}
} // namespace
