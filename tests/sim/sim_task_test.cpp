/*
 * Steps the simulation through a harness and checks which task handlers ran, at which tick and
 * with what dT. Recorders add tasks under names from the task order and append their runs to a
 * shared log, which the tests read after stepping. Fixed tasks advance with the steps, while
 * variable ones advance when the global eFrameCounter moves, so their tests bump it before
 * stepping. The last test listens through the time hook instead.
 */
#include "main/scheduler.h"
#include "render/display_frame.h"
#include "sim/sim.h"
#include "sim/sim_task.h"
#include "sim/sim_test_objects.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using simtest::Recorder;
using simtest::Ticks;
using testsupport::SimHarness;

namespace
{
class SimTasks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        // eFrameCounter outlives the fixture, so the frames one test counts must not leak into the
        // next.
        savedFrame = eFrameCounter;
        sim.Init();
        ASSERT_NE(sim.Kernel(), nullptr);
    }
    // Recorders are locals of the test bodies, so they have removed their tasks by now. Shutdown
    // has to bear a second call, as one test shuts the simulation down itself.
    void TearDown() override
    {
        sim.Shutdown();
        eFrameCounter = savedFrame;
    }

    SimHarness sim;
    std::vector<simtest::Run> log;
    int savedFrame = 0;
};
} // namespace

TEST_F(SimTasks, RunInTaskOrderAtTheirRatesAndPhases)
{
    // Added against the task order: the order list decides, equal names keep their adding order.
    Recorder fx(log, "fx"), physicsA(log, "physicsA"), physicsB(log, "physicsB"), ai(log, "ai");
    Recorder quarter(log, "quarter"), phased(log, "phased");
    ASSERT_NE(fx.Add("FX"), nullptr);
    ASSERT_NE(physicsA.Add("Physics"), nullptr);
    ASSERT_NE(physicsB.Add("Physics"), nullptr);
    ASSERT_NE(ai.Add("AIVehicle"), nullptr);
    ASSERT_NE(quarter.Add("Speech", 0.25f), nullptr);
    ASSERT_NE(phased.Add("Comment", 0.25f, 0.5f), nullptr);

    sim.Step(1);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].label, "ai");
    EXPECT_EQ(log[1].label, "physicsA");
    EXPECT_EQ(log[2].label, "physicsB");
    EXPECT_EQ(log[3].label, "fx");
    EXPECT_FLOAT_EQ(log[0].dT, SimHarness::StepTime());

    // The clock ends at tick 14. At 0.25 a step, runs fall due at ticks 4, 8 and 12; a phase of
    // 0.5 takes two more steps to make up, giving 6, 10 and 14.
    sim.Step(13);
    EXPECT_EQ(Ticks(log, "quarter"), (std::vector<unsigned int>{4, 8, 12}));
    EXPECT_EQ(Ticks(log, "phased"), (std::vector<unsigned int>{6, 10, 14}));
    for (const simtest::Run &run : log)
    {
        if (run.label == "quarter" || run.label == "phased")
        {
            // dT is the step divided by the rate, 1 / 0.25 = 4 steps, even for the phased task's
            // first run, which came after six.
            EXPECT_FLOAT_EQ(run.dT, 4 * SimHarness::StepTime());
        }
    }
}

TEST_F(SimTasks, RatesAreClampedWhenAddedButNotWhenModified)
{
    Recorder fast(log, "fast"), stopped(log, "stopped");
    HSIMTASK__ *task = fast.Add("Physics", 2.0f, -3.0f);
    ASSERT_NE(task, nullptr);
    EXPECT_FLOAT_EQ(SimTask::Find(task)->GetRate(), 1.0f);
    sim.Step(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FLOAT_EQ(log[0].dT, SimHarness::StepTime()); // a negative phase counts as none

    // The task still runs just once a step, at ticks 2 and 3; the higher rate shows only in dT,
    // which is halved.
    fast.ModifyTask(task, 2.0f);
    EXPECT_FLOAT_EQ(SimTask::Find(task)->GetRate(), 2.0f);
    HSIMTASK__ *other = stopped.Add("FX");
    stopped.ModifyTask(other, 0.0f);
    log.clear();
    sim.Step(2);
    EXPECT_EQ(Ticks(log, "fast"), (std::vector<unsigned int>{2, 3}));
    EXPECT_FLOAT_EQ(log[0].dT, SimHarness::StepTime() / 2);
    EXPECT_TRUE(Ticks(log, "stopped").empty());
}

TEST_F(SimTasks, ARateOfZeroStopsATaskThatRanAheadOfTheStep)
{
    Recorder fast(log, "fast");
    HSIMTASK__ *task = fast.Add("Physics");
    ASSERT_NE(task, nullptr);
    fast.ModifyTask(task, 2.5f);
    sim.Step(2); // once a step, banking 1.5 and then 3
    ASSERT_EQ(Ticks(log, "fast").size(), 2u);
    // The bank went 2.5 - 1 = 1.5, then 4 - 1 = 3, enough for three more runs, so the zero rate
    // itself must hold the task back.
    fast.ModifyTask(task, 0.0f);
    log.clear();
    sim.Step(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(SimTasks, UnknownNamesAndMissingSimulationAreRefused)
{
    Recorder object(log, "object");
    EXPECT_EQ(object.Add("NoSuchTask"), nullptr);
    EXPECT_EQ(object.GetTaskCount(), 0u);
    // Calls RemoveTask directly, because Recorder::Remove would not pass on a handle it does not
    // hold.
    object.RemoveTask(nullptr);
    EXPECT_EQ(object.GetTaskCount(), 0u);
    EXPECT_EQ(SimTask::Count(), 4u); // the simulation's own four

    sim.Shutdown();
    EXPECT_EQ(SimTask::Count(), 0u);
    // A refused Add stores no handle, so the Recorder's destructor has nothing to remove after the
    // shutdown.
    EXPECT_EQ(object.Add("Physics"), nullptr);
}

TEST_F(SimTasks, AtMostAThousandExist)
{
    Recorder object(log, "object");
    std::set<uintptr_t> handles;
    // Fills up to 999 tasks. The insert fails on a repeated handle, which also ends the loop if
    // Add keeps returning null and the count stops growing.
    while (SimTask::Count() < SimTask::kMaxTasks - 1)
        ASSERT_TRUE(handles.insert(reinterpret_cast<uintptr_t>(object.Add("Physics"))).second);
    HSIMTASK__ *last = object.Add("FX");
    EXPECT_NE(last, nullptr); // the 1000th
    EXPECT_EQ(object.Add("FX"), nullptr);
    EXPECT_EQ(SimTask::Count(), 1000u);
    // A single null would have entered the set as a new handle, so it is looked for here.
    EXPECT_EQ(handles.count(0), 0u);

    // A removed task holds its place until the next step collects it.
    object.Remove(last);
    EXPECT_EQ(object.Add("FX"), nullptr);
    sim.Step(1);
    EXPECT_NE(object.Add("FX"), nullptr);
}

TEST_F(SimTasks, RemovedAndAddedDuringAWalk)
{
    Recorder first(log, "first"), removed(log, "removed"), added(log, "added");
    ASSERT_NE(first.Add("AIVehicle"), nullptr);
    HSIMTASK__ *victim = removed.Add("FX");
    ASSERT_NE(victim, nullptr);
    // AIVehicle precedes Physics and FX in the order, so this handler changes tasks the walk has
    // yet to reach. The tick check keeps the second step from adding another task.
    first.OnRun = [&]
    {
        if (Sim::GetTick() == 1)
        {
            removed.Remove(victim);
            added.Add("Physics");
        }
    };
    sim.Step(1);
    EXPECT_EQ(Ticks(log, "removed"), std::vector<unsigned int>{});
    EXPECT_EQ(Ticks(log, "added"), std::vector<unsigned int>{1});
    // The object's own count drops at once, but the task stays findable and dirty until the next
    // step collects it.
    EXPECT_EQ(removed.GetTaskCount(), 0u);
    EXPECT_EQ(SimTask::Find(victim)->IsDirty(), true);
    sim.Step(1);
    EXPECT_EQ(SimTask::Find(victim), nullptr);
}

TEST_F(SimTasks, VariableTasksRunOncePerRenderedFrame)
{
    Recorder every(log, "every"), half(log, "half");
    ASSERT_NE(every.Add("FX", 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE), nullptr);
    ASSERT_NE(half.Add("Comment", 0.5f, 0.0f, Sim::TASK_FRAME_VARIABLE), nullptr);
    const float step = SimHarness::StepTime();

    // Frame 1 takes two steps, frame 2 three, frame 3 one.
    ++eFrameCounter;
    sim.Step(2);
    EXPECT_FLOAT_EQ(Sim::GetFrameTimeElapsed(), 2 * step);
    ++eFrameCounter;
    sim.Step(3);
    ++eFrameCounter;
    sim.Step(1);
    // Frame 4 is needed to see frame 3's time, which is handed over on the first step of the next
    // frame.
    ++eFrameCounter;
    sim.Step(1);

    // A run sees the simulated time of the frame before; the first frame follows none.
    EXPECT_EQ(Ticks(log, "every"), (std::vector<unsigned int>{3, 6, 7}));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FLOAT_EQ(log[0].dT, 2 * step);
    EXPECT_EQ(log[1].label, "every");
    EXPECT_FLOAT_EQ(log[1].dT, 3 * step);
    EXPECT_EQ(log[2].label, "half"); // two frames banked: 2 + 3 steps
    EXPECT_EQ(log[2].tick, 6u);
    EXPECT_FLOAT_EQ(log[2].dT, 5 * step);
    EXPECT_FLOAT_EQ(log[3].dT, step);
}

TEST_F(SimTasks, AVariableTaskCarriesTheRestOfItsRateOver)
{
    Recorder most(log, "most");
    ASSERT_NE(most.Add("Speech", 0.75f, 0.0f, Sim::TASK_FRAME_VARIABLE), nullptr);
    // One step a frame makes tick and frame number equal. Were the 0.5 left by frame 3 dropped,
    // frame 4 would reach only 0.75 and not run.
    for (int frame = 0; frame < 4; ++frame)
    {
        ++eFrameCounter;
        sim.Step(1);
    }
    // Frames 2 to 4 carry time: 0.75, then 1.5 (runs, 0.5 left), then 1.25 (runs).
    EXPECT_EQ(Ticks(log, "most"), (std::vector<unsigned int>{3, 4}));
}

TEST(SimTasksEmptyOrder, NothingCanBeAdded)
{
    // With an empty task order even the simulation's own tasks are absent, yet the clock still
    // counts steps.
    SimHarness sim({}, {});
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    EXPECT_EQ(SimTask::Count(), 0u);
    std::vector<simtest::Run> log;
    Recorder object(log, "object");
    EXPECT_EQ(object.Add("SimStart"), nullptr);
    sim.Step(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Sim::GetTick(), 3u);
}

namespace
{
// Global because the hook receives only a name and a time, with no pointer to the test's state.
std::vector<std::pair<std::string, double>> gTimed;
void TimeTask(const char *task, double seconds)
{
    gTimed.emplace_back(task != nullptr ? task : "(none)", seconds);
}
} // namespace

// The timing hook sees every handler run, under its name in the task order, in the order run, with
// the wall time it took; tasks that do not run in a step are not reported, and once cleared
// nothing is.
TEST_F(SimTasks, TimeHookNamesEachRunFromTheTaskOrder)
{
    Recorder physics(log, "physics"), ai(log, "ai"), quarter(log, "quarter");
    ASSERT_NE(physics.Add("Physics"), nullptr);
    ASSERT_NE(ai.Add("AIVehicle"), nullptr);
    ASSERT_NE(quarter.Add("Speech", 0.25f), nullptr);
    gTimed.clear();
    SimTask::SetTimeHook(TimeTask);
    sim.Step(4);
    SimTask::SetTimeHook(nullptr);
    std::vector<std::string> ours;
    int speech = 0;
    double total = 0.0;
    for (const auto &[name, seconds] : gTimed)
    {
        EXPECT_NE(name, "(none)");
        EXPECT_GE(seconds, 0.0);
        total += seconds;
        // Other tasks may be reported too, so just these two names are kept: four steps of
        // AIVehicle then Physics make eight entries.
        if (name == "Physics" || name == "AIVehicle")
            ours.push_back(name);
        speech += name == "Speech";
    }
    EXPECT_GT(total, 0.0);
    const std::vector<std::string> expected = {"AIVehicle", "Physics", "AIVehicle", "Physics",
                                               "AIVehicle", "Physics", "AIVehicle", "Physics"};
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(speech, 1);
    gTimed.clear();
    sim.Step(1);
    EXPECT_TRUE(gTimed.empty());
    EXPECT_EQ(Sim::GetTaskName(~0u), nullptr);
}
