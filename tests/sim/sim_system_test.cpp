/*
 * Runs the simulation as a whole: its clock and states, subsystems, camera distance, spawn budgets
 * for physics bodies, and the pausing of input. Most tests start it through SimHarness, set fields
 * such as mState, mSpeed or mPauseInput on the kernel, and let the next step act on them. The
 * props, cars, players and feedback objects defined here hold fixed answers or record calls. Body
 * counts and the subsystem log are global, so tests that change them have to clean them up.
 */
#include "attrib/attrib_key.h"
#include "base/umath.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "input/ifeedback.h"
#include "main/scheduler.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "sim/sim_fakes.h"
#include "sim/sim_subsystem.h"
#include "sim/sim_task.h"
#include "sim/sim_test_objects.h"
#include "support/disc_writer.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using simtest::Recorder;
using testsupport::SimHarness;

namespace
{
// Global because the subsystem callbacks are plain functions without a context argument. The test
// that reads it clears it before and after.
std::vector<std::string> gSubSystemCalls;

void InitA()
{
    gSubSystemCalls.push_back("init A");
}
void StopA()
{
    gSubSystemCalls.push_back("stop A");
}
void InitB()
{
    gSubSystemCalls.push_back("init B");
}
void StopB()
{
    gSubSystemCalls.push_back("stop B");
}
void InitUnnamed()
{
    gSubSystemCalls.push_back("init unnamed");
}

// Registered as the game's subsystems are; only collections that name them start them.
Sim::SubSystem gSubA("SimTestSubA", &InitA, &StopA);
Sim::SubSystem gSubB("SimTestSubB", &InitB, &StopB);
// No list used here names it, so "init unnamed" must not show up in the log.
Sim::SubSystem gSubUnnamed("SimTestSubUnnamed", &InitUnnamed, nullptr);

const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};
} // namespace

TEST(SimSystem, WithoutASimulationQueriesReadZero)
{
    // A simulation left over from another test would make the zero checks below meaningless, so
    // stop at once.
    ASSERT_FALSE(Sim::Exists());
    EXPECT_EQ(Sim::GetState(), Sim::STATE_NONE);
    EXPECT_EQ(Sim::GetTimeStep(), 0.0f);
    EXPECT_EQ(Sim::GetSpeed(), 0.0f);
    EXPECT_EQ(Sim::GetFrameTimeElapsed(), 0.0f);
    EXPECT_EQ(Sim::GetTime(), 0.0f);
    UMath::Vector3 far = {100.0f, 0.0f, 0.0f};
    EXPECT_EQ(Sim::DistanceToCamera(far), 0.0f);
    // These calls must do nothing without a simulation; in particular they must not create one.
    Sim::Update();
    Sim::Suspend();
    Sim::SetStream(far, true);
    EXPECT_FALSE(Sim::Exists());
}

TEST(SimSystem, ActiveStepsAdvanceTheClockAtTheKernelsSpeed)
{
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    Schedule *schedule = sim.GetScheduler()->fSchedule_SimRate;
    sim.Init();
    ASSERT_TRUE(Sim::Exists());
    // Init puts one task on the schedule and Shutdown takes it off again, as the count of 0
    // further down confirms.
    EXPECT_EQ(schedule->CountTasks(0), 1); // ESimulate
    EXPECT_EQ(Sim::GetState(), Sim::STATE_NONE);
    const float step = SimHarness::StepTime();

    sim.Kernel()->mState = Sim::STATE_INITIALIZING;
    // The state is taken over from the kernel, but the clock stands still while initializing: two
    // steps, tick 0.
    sim.Step(2);
    EXPECT_EQ(Sim::GetState(), Sim::STATE_INITIALIZING);
    EXPECT_EQ(Sim::GetTick(), 0u);

    sim.Kernel()->mState = Sim::STATE_ACTIVE;
    // Speed scales the length of a step, not the number of ticks: three steps at 0.5 count 3 ticks
    // but advance the time by only 1.5 step lengths.
    sim.Kernel()->mSpeed = 0.5f;
    sim.Step(3);
    EXPECT_EQ(Sim::GetTick(), 3u);
    EXPECT_FLOAT_EQ(Sim::GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(Sim::GetTimeStep(), step / 2);
    EXPECT_FLOAT_EQ(Sim::GetTime(), 3 * step / 2);
    EXPECT_FALSE(RigidBody::mOnSP); // pushed by "SimStart", popped by "SimEnd"

    sim.Kernel()->mState = Sim::STATE_IDLE;
    sim.Step(1);
    EXPECT_EQ(Sim::GetTick(), 3u);

    sim.Shutdown();
    EXPECT_EQ(schedule->CountTasks(0), 0);
    EXPECT_EQ(Sim::GetTime(), 0.0f);
    EXPECT_EQ(Sim::GetTick(), 3u); // kept until the next simulation
    EXPECT_EQ(Sim::GetUserMode(), Sim::USER_SINGLE);
}

TEST(SimSystem, SpeedZeroStopsTheClockButCollectsGarbage)
{
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    std::vector<simtest::Run> runs;
    Recorder recorder(runs, "task");
    ASSERT_NE(recorder.Add("Physics"), nullptr);
    sim.Step(1);
    // One run for each active step is the baseline that the later counts build on.
    ASSERT_EQ(runs.size(), 1u);

    sim.Kernel()->mSpeed = 0.0f;
    std::vector<std::string> destroyed;
    auto *activity = new simtest::LoggedActivity(destroyed, "activity");
    activity->Release();
    // Taken after an active step, so it is the value the stopped clock has to hold through the
    // next two steps.
    const float time = Sim::GetTime();
    sim.Step(2);
    EXPECT_EQ(destroyed, std::vector<std::string>{"activity"});
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(Sim::GetTick(), 1u);
    EXPECT_EQ(Sim::GetTime(), time);
    EXPECT_EQ(Sim::GetTimeStep(), 0.0f);

    sim.Kernel()->mSpeed = 1.0f;
    sim.Step(1);
    // Exactly one more run: the two steps at speed 0 are not made up for.
    EXPECT_EQ(runs.size(), 2u);
}

TEST(SimSystem, AnUnknownKernelLeavesTheSimulationIdle)
{
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    std::vector<simtest::Run> runs;
    // Init goes through without a kernel. Tasks can still be added, but with the state staying at
    // STATE_NONE they never run, and the speed reads 1.
    sim.Init("NoSuchKernel");
    EXPECT_EQ(sim.Kernel(), nullptr);
    Recorder recorder(runs, "task");
    ASSERT_NE(recorder.Add("Physics"), nullptr);
    sim.Step(3);
    EXPECT_EQ(Sim::GetState(), Sim::STATE_NONE);
    EXPECT_EQ(Sim::GetSpeed(), 1.0f);
    EXPECT_EQ(Sim::GetTick(), 0u);
    EXPECT_TRUE(runs.empty());
}

TEST(SimSystem, AReleasedKernelIsNoLongerConsulted)
{
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    sim.Step(1);
    EXPECT_EQ(Sim::GetState(), Sim::STATE_ACTIVE);
    sim.Kernel()->Release();
    // The step that removes the kernel already runs without it: the state falls back to STATE_NONE
    // and the tick stays at 1.
    sim.Step(1);
    EXPECT_EQ(sim.Kernel(), nullptr);
    EXPECT_EQ(Sim::GetState(), Sim::STATE_NONE);
    EXPECT_EQ(Sim::GetTick(), 1u);
}

TEST(SimSystem, SubSystemsStartInListOrderAndStopInReverse)
{
    gSubSystemCalls.clear();
    {
        // The list names B before A, the opposite of their definition order, so the log shows that
        // the list decides. The unknown name in between is skipped.
        SimHarness sim(testsupport::SimTaskOrder(), {"SimTestSubB", "NoSuchSubSystem", "SimTestSubA"});
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        EXPECT_EQ(gSubSystemCalls, (std::vector<std::string>{"init B", "init A"}));
        sim.Shutdown();
    }
    // Compared after the harness is gone, so a second stop from its destructor would show up as
    // extra entries.
    EXPECT_EQ(gSubSystemCalls, (std::vector<std::string>{"init B", "init A", "stop A", "stop B"}));
    gSubSystemCalls.clear();
}

TEST(SimSystem, CamerasReadZeroUntilAViewHasACamera)
{
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    // The point lies 5 units from the origin (3, 4, 0), so a camera assumed at the origin would
    // give 5, not 0.
    UMath::Vector3 p = {3.0f, 4.0f, 0.0f};
    EXPECT_EQ(Sim::DistanceToCamera(p), 0.0f);
    sim.Step(1); // "SimStart" fetches: no view has a camera mover
    EXPECT_EQ(Sim::DistanceToCamera(p), 0.0f);
}

// With no disposable props, no call can make room; the simple-body check still ends.
TEST(SimSystem, SpawnBudgetsWithoutProps)
{
    struct Case
    {
        // The numbers of bodies taken to exist already when the question is asked.
        unsigned int rigid, simple;
        bool forced;
        bool rigidOk, simpleOk;
    };
    // The rows lie on both sides of each limit. Unforced, 51 rigid and 71 simple bodies pass while
    // 52 and 72 do not; forced, 63 and 95 pass while 64 and 96 do not.
    const Case cases[] = {
        {51, 71, false, true, true}, {52, 72, false, false, false}, {53, 500, false, false, false},
        {63, 95, true, true, true},  {64, 96, true, false, false},
    };
    for (const Case &c : cases)
    {
        // The counters are set directly, so no real bodies are needed to reach a limit.
        RigidBody::mCount = c.rigid;
        SimpleRigidBody::mCount = c.simple;
        EXPECT_EQ(Sim::CanSpawnRigidBody(kOrigin, c.forced), c.rigidOk) << c.rigid;
        EXPECT_EQ(Sim::CanSpawnSimpleRigidBody(kOrigin, c.forced), c.simpleOk) << c.simple;
    }
    // The counters are static and would otherwise carry over into later tests.
    RigidBody::mCount = 0;
    SimpleRigidBody::mCount = 0;
}

namespace
{
// A breakable prop as the spawn budgets see it.
class Prop : public simtest::LoggedPhysics,
             public simtest::FakeIDisposable,
             public simtest::FakeICollisionBody,
             public simtest::FakeIRigidBody
{
  public:
    // Places the prop on the x axis; the flags decide whether a budget may choose it.
    Prop(std::vector<std::string> &log, const char *label, float x, bool sleeping, bool simple, bool required = false)
        : simtest::LoggedPhysics(log, label), FakeIDisposable(this), FakeICollisionBody(this),
          FakeIRigidBody(this), mPosition{x, 0.0f, 0.0f}, mSleeping(sleeping), mSimple(simple), mRequired(required)
    {
    }
    bool IsRequired() const override { return mRequired; }
    // Selects the LoggedPhysics version, so a killed prop is queued for the next collection like
    // the other logged objects.
    void Kill() override { simtest::LoggedPhysics::Kill(); }
    // The prop is its own rigid body, so position and sleep state come from the same object that
    // gets killed.
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    bool IsRigidBodySimple() const override { return mSimple; }
    bool IsSleeping() const override { return mSleeping; }
    const UMath::Vector3 &GetPosition() const override { return mPosition; }

  private:
    UMath::Vector3 mPosition;
    bool mSleeping, mSimple, mRequired;
};

// Resets the counters on scope exit, which also covers a test that ends early through a failed
// ASSERT.
struct BodyCounts
{
    ~BodyCounts()
    {
        RigidBody::mCount = 0;
        SimpleRigidBody::mCount = 0;
    }
};
} // namespace

TEST(SimSystem, RigidBodyBudgetDisposesOfTheFarthestSleepingProp)
{
    std::vector<std::string> destroyed; // outlives the simulation, which destroys what is left
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    BodyCounts counts;
    // The props lie 1, 10, 20 and 30 from the origin. Only near and far qualify, as the third is
    // awake and the fourth required. The negative x of far shows that distance counts, not the
    // coordinate.
    auto *near = new Prop(destroyed, "near", 1.0f, true, false);
    auto *far = new Prop(destroyed, "far", -10.0f, true, false);
    auto *awake = new Prop(destroyed, "awake", 20.0f, false, false);
    auto *required = new Prop(destroyed, "required", 30.0f, true, false, true);

    // At 52 an unforced request is refused but kills nothing; a prop is only given up once the
    // count is above that.
    RigidBody::mCount = 52;
    EXPECT_FALSE(Sim::CanSpawnRigidBody(kOrigin, false));
    EXPECT_TRUE(Sim::CanSpawnRigidBody(kOrigin, true));
    sim.Step(1);
    EXPECT_TRUE(destroyed.empty());

    RigidBody::mCount = 53;
    EXPECT_FALSE(Sim::CanSpawnRigidBody(kOrigin, false)); // the kill only counts once collected
    EXPECT_TRUE(far->IsDirty());
    EXPECT_FALSE(near->IsDirty() || awake->IsDirty() || required->IsDirty());
    sim.Step(1);
    EXPECT_EQ(destroyed, std::vector<std::string>{"far"});
}

TEST(SimSystem, SimpleBodyBudgetKillsSimplePropsInOnePass)
{
    std::vector<std::string> destroyed; // outlives the simulation, which destroys what is left
    SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    BodyCounts counts;
    // Neither of the first two may go: one is not simple, the other is required. The prop s1 is
    // awake yet goes, so sleep does not matter for this budget.
    new Prop(destroyed, "complex", 1.0f, true, false);
    new Prop(destroyed, "kept", 2.0f, true, true, true);
    new Prop(destroyed, "s1", 3.0f, false, true);
    new Prop(destroyed, "s2", 4.0f, true, true);
    new Prop(destroyed, "s3", 5.0f, true, true);

    // One over the limit of 72: two go, whatever the position; forced only raises the answer's limit.
    SimpleRigidBody::mCount = 73;
    // From 73, two removals would leave 71, one below the limit of 72. The answer is true because
    // forced allows up to 95 and the counter itself has not changed.
    EXPECT_TRUE(Sim::CanSpawnSimpleRigidBody(kOrigin, true));
    sim.Step(1);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"s1", "s2"}));

    // More excess than eligible props: the pass ends with what there is.
    SimpleRigidBody::mCount = 200;
    // Getting from 200 to 71 would take 129 removals, but s3 is the only eligible prop left.
    EXPECT_FALSE(Sim::CanSpawnSimpleRigidBody(kOrigin, false));
    sim.Step(1);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"s1", "s2", "s3"}));
}

namespace
{
// Counts how often its input is cleared, the effect that pausing and resuming have on a player's
// car.
class Car : public Sim::Object, public simtest::FakeISimable, public simtest::FakeIInput
{
  public:
    Car() : Sim::Object(2), FakeISimable(this), FakeIInput(this) {}
    void ClearInput() override { ++mCleared; }
    int mCleared = 0;
};

// Logs the three calls that act on effects as a whole; the update calls are empty because no check
// here depends on them.
class Feedback final : public UTL::COM::Object, public IFeedback
{
  public:
    explicit Feedback(std::vector<std::string> &log) : UTL::COM::Object(1), IFeedback(this), mLog(log) {}
    void PauseEffects() override { mLog.push_back("pause"); }
    void ResumeEffects() override { mLog.push_back("resume"); }
    void ResetEffects() override { mLog.push_back("reset"); }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void UpdateRoadNoise(bool, const SimSurface &, float) override {}
    void UpdateTireSkid(bool, const SimSurface &, float) override {}
    void UpdateTireSlip(bool, const SimSurface &, float) override {}
    void UpdateRPM(float, float, float) override {}
    void UpdateShiftPotential(ShiftPotential) override {}
    void UpdateNOS(bool, float) override {}
    void UpdateEngineBlown(bool) override {}
    void UpdateShifting(bool) override {}
    void ReportCollision(const Sim::Collision::Info &, bool) override {}

  private:
    std::vector<std::string> &mLog;
};

class Player : public Sim::Object, public simtest::FakeIPlayer
{
  public:
    Player(ISimable *car, bool local, IFeedback *feedback = nullptr)
        : Sim::Object(1), FakeIPlayer(this), mCar(car), mLocal(local), mFeedback(feedback)
    {
        // Joins the local list whatever mLocal says, so the remote player is on it too and only
        // its IsLocal answer keeps its car from being cleared.
        AddToList(PLAYER_LOCAL);
    }
    ISimable *GetSimable() const override { return mCar; }
    bool IsLocal() const override { return mLocal; }
    IFeedback *GetFFB() override { return mFeedback; }

  private:
    ISimable *mCar;
    bool mLocal;
    IFeedback *mFeedback;
};

void AddControllers(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("controller").Field("Pauseable", "bool");
    db.ExportClass("controller");
    db.Collection("controller", "driving").Set("Pauseable", 1);
    db.Collection("controller", "frontend").Set("Pauseable", 0);
}
} // namespace

TEST(SimSystem, PausingAndResumingInputClearsLocalPlayersOnce)
{
    SimHarness sim{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddControllers};
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    std::vector<std::string> effects;
    Feedback feedback(effects);
    Car car, remoteCar;
    // Declared after the cars and the feedback, so the players are destroyed first and their raw
    // pointers never outlive what they point to.
    Player player(&car, true, &feedback), remote(&remoteCar, false);
    ActionQueue driving(-1, Attrib::StringToKey("driving"), "driving", false);
    ActionQueue frontend(-1, Attrib::StringToKey("frontend"), "frontend", false);
    // No controller collection has this name, so no Pauseable value is found and the queue stays
    // enabled.
    ActionQueue unnamed(-1, Attrib::StringToKey("nowhere"), "nowhere", false);

    sim.Kernel()->mPauseInput = true;
    // Two steps and a Suspend with the pause already in force must clear the input once: the work
    // is done on the change, not on each pass.
    sim.Step(2);
    Sim::Suspend();
    EXPECT_EQ(car.mCleared, 1);
    EXPECT_EQ(effects, (std::vector<std::string>{"pause", "reset"})); // once, for the one player with effects
    EXPECT_FALSE(driving.IsEnabled());
    EXPECT_TRUE(frontend.IsEnabled());
    EXPECT_TRUE(unnamed.IsEnabled());

    sim.Kernel()->mPauseInput = false;
    sim.Step(1);
    // Resuming clears the input a second time, so nothing held during the pause carries over into
    // play.
    EXPECT_EQ(car.mCleared, 2);
    EXPECT_EQ(effects.size(), 2u); // resuming leaves the effects alone
    EXPECT_TRUE(driving.IsEnabled());

    // Pauses although the kernel's flag is false, so it counts as a new change: a third clear and
    // another "pause" and "reset" pair, 4 entries in all.
    Sim::Suspend(); // the reduced loop pauses again
    EXPECT_EQ(car.mCleared, 3);
    EXPECT_FALSE(driving.IsEnabled());
    EXPECT_EQ(effects.size(), 4u);
    EXPECT_EQ(remoteCar.mCleared, 0);
}

// On the player's disc the driving and HUD mappings stand still with the game and the front end's
// does not: the press that resumes from the pause menu (Start, the HUD's pause request too) is
// dropped from the HUD's queue, and never reaches it, so the menu is not opened again.
TEST(SimSystem, ThePlayersDiscPausesTheDrivingAndHudMappingsWithTheGame)
{
    SimHarness sim{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &testsupport::AddPadControls};
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    const struct
    {
        const char *name;
        bool paused;
    } mappings[] = {{"drive", true}, {"drive_analog", true}, {"hud", true}, {"hud_analog", true}, {"fe", false}};
    std::vector<std::unique_ptr<ActionQueue>> queues;
    for (const auto &m : mappings)
    {
        // Held by pointer, so growing the vector does not move a queue.
        queues.push_back(std::make_unique<ActionQueue>(0, Attrib::StringToKey(m.name), m.name, false));
        // Queued before the pause while the queue still accepts actions, so that its loss or
        // survival can be observed.
        ASSERT_TRUE(queues.back()->ReceiveAction({HUDACTION_PAUSEREQUEST, 0, 1.0f})) << m.name;
    }

    sim.Kernel()->mPauseInput = true;
    sim.Step(1);
    for (size_t i = 0; i < queues.size(); ++i)
    {
        // A paused mapping is both disabled and emptied; "fe" stays enabled and keeps its action.
        EXPECT_EQ(queues[i]->IsEnabled(), !mappings[i].paused) << mappings[i].name;
        EXPECT_EQ(queues[i]->IsEmpty(), mappings[i].paused) << mappings[i].name;
    }

    sim.Kernel()->mPauseInput = false;
    sim.Step(1);
    for (size_t i = 0; i < queues.size(); ++i)
    {
        EXPECT_TRUE(queues[i]->IsEnabled()) << mappings[i].name;
        // Emptiness is the same as during the pause: enabling a queue again does not bring the
        // dropped press back.
        EXPECT_EQ(queues[i]->IsEmpty(), mappings[i].paused) << mappings[i].name;
    }
}
