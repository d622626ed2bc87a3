/*
 * Drives the Scheduler by moving RealTimer by hand and checks which tasks fire, in which order and
 * in which step. A task's event is made when the task fires and notes its mark in gFirings when
 * the queue drains, so the tests read the outcome from that list. The SchedulerTest fixture builds
 * a 60 Hz scheduler for each test and synchronizes it with the timer before any frame runs. Later
 * tests feed it through the real-time step, over long spans and across the wrap of the tick count.
 * The last two cover the single shared scheduler that Init creates.
 */
#include "main/scheduler.h"

#include "events/event_registry.h"
#include "main/event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace scheduler_test
{
// The scheduler whose step count the events read while they are destroyed. It must point at the
// scheduler being run, or the steps noted belong to another one.
Scheduler *gTestScheduler = nullptr;

// What the test events did: the mark of each, with the step whose drain ran it.
struct Firing
{
    int mark;
    unsigned int step;
    // Lets a whole list of firings be compared with an expected list by EXPECT_EQ.
    bool operator==(const Firing &) const = default;
};
std::vector<Firing> gFirings;

// A scheduled task's event: it acts when the queue drains.
class ETestScheduled : public Event
{
  public:
    struct StaticData : Event::StaticData
    {
        int fMark;
    };
    static constexpr unsigned int kID = 0x5C4ED001;

    explicit ETestScheduled(int mark) : Event(sizeof(ETestScheduled)), fMark(mark) {}
    // The mark is noted on destruction, not construction, so the step is the one in progress when
    // the queue disposes of the event. An event that was made but never drained leaves no mark.
    ~ETestScheduled() override { gFirings.push_back({fMark, gTestScheduler->GetEventTick()}); }
    const char *GetEventName() const override { return "ETestScheduled"; }

    int fMark;
};

// Receives the data pointer given to AddTask, so a task with this kID must carry an
// ETestScheduled::StaticData; the cast does not check it.
Event *ETestScheduled_MakeEvent_Callback(const void *data)
{
    return new ETestScheduled(static_cast<const ETestScheduled::StaticData *>(data)->fMark);
}
RegisterEvent gRegisterETestScheduled(ETestScheduled::kID, ETestScheduled_MakeEvent_Callback, nullptr, nullptr);

// Acts at once, inside the task's firing: removes the task whose handle it carries.
class ETestRemoveTaskNow : public Event
{
  public:
    struct StaticData : Event::StaticData
    {
        Schedule *fSchedule;
        int fHandle;
    };
    static constexpr unsigned int kID = 0x5C4ED002;

    // The work is done in the constructor, which runs while the schedule is still going through
    // its tasks. Done in the destructor, it would wait for the drain and the case of removal
    // during firing would not arise.
    explicit ETestRemoveTaskNow(const StaticData &data) : Event(sizeof(ETestRemoveTaskNow))
    {
        fRemoved = data.fSchedule->RemoveTask(data.fHandle);
    }
    const char *GetEventName() const override { return "ETestRemoveTaskNow"; }

    bool fRemoved;
};

Event *ETestRemoveTaskNow_MakeEvent_Callback(const void *data)
{
    return new ETestRemoveTaskNow(*static_cast<const ETestRemoveTaskNow::StaticData *>(data));
}
RegisterEvent gRegisterETestRemoveTaskNow(ETestRemoveTaskNow::kID, ETestRemoveTaskNow_MakeEvent_Callback, nullptr,
                                          nullptr);

// An ID for which no maker is registered here.
constexpr unsigned int kUnknownID = 0x5C4ED0FF;
// Integer division makes this 66, or 0.99 of a step. Tests that want one step add 1: 67 ticks are
// 1.005 steps.
constexpr int kTicksPerStep = 4000 / 60; // 66.67: a frame of n steps is n * 4000 / 60 ticks

class SchedulerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        gFirings.clear();
        RealTimer = Timer(100000);
        mScheduler = new Scheduler(1.0f / 60.0f);
        gTestScheduler = mScheduler;
        // Takes 100000 as the starting point, so that the first frame counts only the ticks a test
        // adds. The start lies well above zero, which leaves room to move the clock back.
        mScheduler->Synchronize(RealTimer);
        mSavedLock = LOCK_TO_30;
    }
    void TearDown() override
    {
        LOCK_TO_30 = mSavedLock;
        delete mScheduler;
        gTestScheduler = nullptr;
    }

    const ETestScheduled::StaticData *Mark(int mark)
    {
        // Each data block is allocated on its own, so its address stays the same when mData grows.
        // Tasks are given these addresses and the fixture keeps the blocks until the test ends.
        mData.push_back(std::make_unique<ETestScheduled::StaticData>());
        mData.back()->fEventID = ETestScheduled::kID;
        mData.back()->fMark = mark;
        return mData.back().get();
    }
    // Delay is the number of sweeps to let pass before the first firing, and repeat the number of
    // firings; a repeat of 0 goes on without end.
    int Add(Schedule *schedule, int mark, int priority, int delay = 0, int repeat = 0)
    {
        return schedule->AddTask(ETestScheduled::kID, Mark(mark), static_cast<unsigned short>(priority), false, delay,
                                 repeat);
    }
    // Advances real time by ticks and runs one frame.
    float Frame(int ticks, bool fullSpeed = false)
    {
        RealTimer.mStart += ticks;
        return mScheduler->Run(fullSpeed);
    }
    std::vector<int> Marks() const
    {
        std::vector<int> marks;
        for (const Firing &f : gFirings)
            marks.push_back(f.mark);
        return marks;
    }
    int Count(int mark) const
    {
        int n = 0;
        for (const Firing &f : gFirings)
            n += f.mark == mark;
        return n;
    }

    Scheduler *mScheduler = nullptr;
    std::vector<std::unique_ptr<ETestScheduled::StaticData>> mData;
    int mSavedLock = 0;
};

struct StepCase
{
    const char *name;
    int ticks;
    bool fullSpeed;
    bool singleStep;
    int lockTo30;
    int stepsRun;
    // The time the frame took in, not the time its steps covered: 12 steps capped at 6 still
    // return 0.2 s.
    float returned; // seconds
    float bank;     // steps left in the bank
};

// One tick is 0.015 of a step, so 200 ticks are 3 steps and 340 are 5.1. Steps beyond a cap are
// dropped and not banked. Full speed ignores the ticks and counts 4 steps, whether the frame was 4
// ticks or 2000. Single step runs at most one step, and none if the bank holds no step.
TEST_F(SchedulerTest, StepsPerFrameForCapsFullSpeedAndSingleStep)
{
    const StepCase cases[] = {
        {"three steps", 200, false, false, 0, 3, 0.05f, 0.0f},
        {"12 steps capped at 6", 800, false, false, 0, 6, 0.2f, 0.0f},
        {"12 steps locked to 30 Hz", 800, false, false, 1, 2, 0.2f, 0.0f},
        {"full speed, short frame", 4, true, false, 0, 4, 4.0f / 60.0f, 0.0f},
        {"full speed, long frame", 2000, true, false, 0, 4, 4.0f / 60.0f, 0.0f},
        {"full speed, single step", 2000, true, true, 0, 1, 4.0f / 60.0f, 0.0f},
        {"single step of 5", 340, false, true, 0, 1, 5.0f / 60.0f, 0.1f},
        {"single step of 0", 20, false, true, 0, 0, 0.0f, 0.3f},
        {"no whole step", 20, false, false, 0, 0, 0.0f, 0.3f},
    };
    for (const StepCase &c : cases)
    {
        // Each case needs a fresh scheduler. TearDown comes first to release the present one and
        // put LOCK_TO_30 back, before SetUp saves that value again.
        TearDown();
        SetUp();
        LOCK_TO_30 = c.lockTo30;
        if (c.singleStep)
            mScheduler->SetSingleStepMode();
        Add(mScheduler->fSchedule_SimRate, 1, 0);
        Add(mScheduler->fSchedule_OncePerGameLoop, 2, 0);
        float returned = Frame(c.ticks, c.fullSpeed);
        EXPECT_EQ(Count(1), c.stepsRun) << c.name;
        EXPECT_EQ(Count(2), 1) << c.name;
        EXPECT_NEAR(returned, c.returned, 1e-6) << c.name;
        EXPECT_NEAR(mScheduler->GetTickBank(), c.bank, 1e-4) << c.name;
        EXPECT_EQ(mScheduler->GetEventTick(), static_cast<unsigned int>(c.stepsRun)) << c.name;
    }
}

// Steps are rounded to the nearest whole, not cut, so the bank can go below zero. 14 ticks add
// 0.21 to 0.3; 0.51 runs one step and leaves -0.49, which the next frames must make up.
TEST_F(SchedulerTest, BankCarriesTheFractionAcrossFrames)
{
    Add(mScheduler->fSchedule_SimRate, 1, 0);
    Frame(20); // 0.3 of a step: under half, none runs
    EXPECT_EQ(Count(1), 0);
    EXPECT_NEAR(mScheduler->GetTickBank(), 0.3f, 1e-5);
    EXPECT_NEAR(Frame(200), 0.05f, 1e-6); // 3.3
    EXPECT_EQ(Count(1), 3);
    EXPECT_NEAR(mScheduler->GetTickBank(), 0.3f, 1e-5);
    Frame(14); // 0.3 + 0.21: past half, the step runs and the bank owes the rest
    EXPECT_EQ(Count(1), 4);
    EXPECT_NEAR(mScheduler->GetTickBank(), -0.49f, 1e-4);
    Frame(0);
    EXPECT_EQ(Count(1), 4) << "a frame with no time runs no step";
    EXPECT_NEAR(mScheduler->GetTime(), (20 + 200 + 14) * 0.00025f, 1e-6);
}

// After the step back of 100 ticks, 67 ticks forward still give a full step. Had the scheduler
// kept the old, higher time, it would see the clock 33 ticks behind and run nothing.
TEST_F(SchedulerTest, TimeGoingBackwardsSchedulesNothing)
{
    Add(mScheduler->fSchedule_SimRate, 1, 0);
    Add(mScheduler->fSchedule_OncePerGameLoop, 2, 0);
    EXPECT_EQ(Frame(-100), 0.0f);
    EXPECT_TRUE(gFirings.empty()) << "not even the once-per-frame tasks";
    // The clock is taken up from where it went back to.
    Frame(kTicksPerStep + 1);
    EXPECT_EQ(Count(1), 1);
}

TEST_F(SchedulerTest, PrioritiesSweepAcrossRatesBeforeTheNextPriority)
{
    Add(mScheduler->fSchedule_SimRate, 40, 4);
    Add(mScheduler->fSchedule_QuarterSimRate, 30, 3);
    Add(mScheduler->fSchedule_OncePerGameLoop, 10, 1);
    Add(mScheduler->fSchedule_HalfSimRate, 0, 0);
    // Phase 0 of the quarter rate already holds mark 30, so this task goes to the next empty phase
    // and does not fire in the single step run here.
    Add(mScheduler->fSchedule_QuarterSimRate, 1, 0); // lands in phase 1
    Add(mScheduler->fSchedule_SimRate, 2, 0);
    Add(mScheduler->fSchedule_SimRate, 70, 7);
    Add(mScheduler->fSchedule_SimRate, 80, 8); // no sweep reaches priority 8
    Frame(kTicksPerStep + 1);
    // Priority 0 of full, half, quarter; then 3 (quarter) before 4 (full); the once-per-frame
    // sweep after the step.
    EXPECT_EQ(Marks(), (std::vector<int>{2, 0, 30, 40, 70, 10}));
    // The step count goes up after a step's events have drained. The once-per-frame sweep comes
    // later still and therefore sees 1.
    for (const Firing &f : gFirings)
        EXPECT_EQ(f.step, f.mark == 10 ? 1u : 0u) << f.mark;
}

// A new task goes to the phase with the fewest tasks, the lowest one on a tie. Four quarter-rate
// tasks thus fill phases 0 to 3, and each fires in every fourth step: mark 100 in steps 0 and 4.
TEST_F(SchedulerTest, RatesSpreadTasksOverTheirPhases)
{
    for (int i = 0; i < 4; ++i)
        Add(mScheduler->fSchedule_QuarterSimRate, 100 + i, 0);
    Add(mScheduler->fSchedule_HalfSimRate, 200, 0);
    Add(mScheduler->fSchedule_HalfSimRate, 201, 0);
    EXPECT_EQ(mScheduler->fSchedule_QuarterSimRate->EmptiestBucket(), 0);
    Frame(6 * 4000 / 60 + 1);
    // In each step the half rate comes before the quarter rate (list order).
    const std::vector<Firing> expected = {
        {200, 0}, {100, 0}, {201, 1}, {101, 1}, {200, 2}, {102, 2},
        {201, 3}, {103, 3}, {200, 4}, {100, 4}, {201, 5}, {101, 5},
    };
    EXPECT_EQ(gFirings, expected);
}

TEST_F(SchedulerTest, DelayAndRepeatCountSweepsThenTheTaskIsGone)
{
    // Priority 2, delay 2, repeat 3: steps 0 and 1 pass, steps 2, 3 and 4 fire, and the task then
    // removes itself, so its handle is no longer found.
    int handle = Add(mScheduler->fSchedule_SimRate, 5, 2, 2, 3);
    Frame(6 * 4000 / 60 + 1);
    ASSERT_EQ(Marks(), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(gFirings[0].step, 2u);
    EXPECT_EQ(gFirings[2].step, 4u);
    EXPECT_FALSE(mScheduler->fSchedule_SimRate->RemoveTask(handle));
    EXPECT_EQ(mScheduler->fSchedule_SimRate->CountTasks(0), 0);
}

TEST_F(SchedulerTest, UnknownEventIdFiresNothingButCountsDown)
{
    ETestScheduled::StaticData data{};
    data.fEventID = kUnknownID;
    // Two steps use up the delay and one of the two firings. The task is therefore still there to
    // be removed, though its event could not be made.
    int handle = mScheduler->fSchedule_SimRate->AddTask(static_cast<int>(kUnknownID), &data, 0, false, 1, 2);
    Frame(2 * 4000 / 60 + 1);
    EXPECT_TRUE(mScheduler->fSchedule_SimRate->RemoveTask(handle)) << "delay 1, one firing so far";
    EXPECT_TRUE(gFirings.empty());
    EXPECT_FALSE(EventManager::EventsQueued());
}

// Handles start at 1000 and a freed one is not given out again: after 1000 is removed, the next
// two adds get 1002 and 1003. RemoveTask reports false for a handle that is gone or was never
// issued.
TEST_F(SchedulerTest, HandlesAreIssuedInOrderAndRemovedOnce)
{
    Schedule *half = mScheduler->fSchedule_HalfSimRate;
    int a = Add(half, 1, 0);
    int b = Add(half, 2, 0);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 1001);
    EXPECT_EQ(half->CountTasks(0), 1);
    EXPECT_EQ(half->CountTasks(1), 1);
    EXPECT_TRUE(half->RemoveTask(a));
    EXPECT_FALSE(half->RemoveTask(a));
    EXPECT_FALSE(half->RemoveTask(4242));
    // The freed bucket is the emptiest again.
    Add(half, 3, 0);
    EXPECT_EQ(half->CountTasks(0), 1);
    EXPECT_EQ(Add(half, 4, 0), 1003);
}

TEST_F(SchedulerTest, OncePerFrameTasksRunWithZeroSteps)
{
    Add(mScheduler->fSchedule_SimRate, 1, 0);
    Add(mScheduler->fSchedule_OncePerGameLoop, 6, 6);
    Add(mScheduler->fSchedule_OncePerGameLoop, 2, 2);
    // 10 ticks are 0.15 of a step, too little for the full-rate task.
    Frame(10);
    EXPECT_EQ(Marks(), (std::vector<int>{2, 6}));
    EXPECT_FALSE(EventManager::EventsQueued());
    // Once drained, the queue hands out event memory from the start of its buffer again.
    EXPECT_EQ(EventManager::gCreationPoint, EventManager::gMemoryBuffer);
    // A frame in which no real time passed is a frame all the same.
    gFirings.clear();
    Frame(0);
    EXPECT_EQ(Marks(), (std::vector<int>{2, 6}));
}

TEST_F(SchedulerTest, SynchronizeRestartsBankAndPhase)
{
    Add(mScheduler->fSchedule_HalfSimRate, 0, 0);
    Add(mScheduler->fSchedule_HalfSimRate, 1, 0);
    // 220 ticks are 3.3 steps, which leaves 0.3 in the bank and the odd phase next. Without the
    // reset, mark 1 would fire below instead of mark 0.
    Frame(3 * 4000 / 60 + 20);
    EXPECT_EQ(mScheduler->GetEventTick(), 3u);
    RealTimer.mStart += 5000;
    mScheduler->Synchronize(RealTimer);
    EXPECT_EQ(mScheduler->GetEventTick(), 0u);
    EXPECT_EQ(mScheduler->GetTickBank(), 0.0f);
    gFirings.clear();
    Frame(kTicksPerStep + 1);
    EXPECT_EQ(Marks(), (std::vector<int>{0})) << "phase 0 again, the 5000 ticks not banked";
}

TEST_F(SchedulerTest, TaskRemovedWhileItsScheduleFiresIsSkipped)
{
    Schedule *full = mScheduler->fSchedule_SimRate;
    ETestRemoveTaskNow::StaticData remove{};
    remove.fEventID = ETestRemoveTaskNow::kID;
    remove.fSchedule = full;
    full->AddTask(static_cast<int>(ETestRemoveTaskNow::kID), &remove, 0, false, 0, 1);
    // The handle is filled in after the removing task was added, so this relies on the schedule
    // reading the data through the pointer when the task fires. The remover comes first in the
    // sweep, and mark 9 is gone before its turn. With a repeat of 1 the remover leaves too, and
    // only mark 10 remains.
    remove.fHandle = Add(full, 9, 0);
    Add(full, 10, 0);
    Frame(2 * 4000 / 60 + 1);
    EXPECT_EQ(Marks(), (std::vector<int>{10, 10}));
    EXPECT_EQ(full->CountTasks(0), 1);
    EXPECT_FALSE(full->RemoveTask(remove.fHandle));
}

// Real time's globals as the frame loop leaves them, put back afterwards.
struct SavedRealTime
{
    // The members take their values when the object is created, so it must be declared before a
    // test changes any of these globals.
    Timer timer = RealTimer;
    float elapsed = RealTimeElapsed, error = RealTimeElapsedError, frame = RealTimeElapsedFrame;
    float maxTicks = MaxTicksPerTimestep;
    int quantized = RealTimeElapsedQuantized, frames = RealTimeFrames, realTime = RealTime;
    int framesElapsed = RealTimeFramesElapsed, loops = RealLoopCounter;
    VIDEO_MODE mode = CurrentVideoMode;
    ~SavedRealTime()
    {
        RealTimer = timer;
        RealTimeElapsed = elapsed;
        RealTimeElapsedError = error;
        RealTimeElapsedFrame = frame;
        MaxTicksPerTimestep = maxTicks;
        RealTimeElapsedQuantized = quantized;
        RealTimeFrames = frames;
        RealTime = realTime;
        RealTimeFramesElapsed = framesElapsed;
        RealLoopCounter = loops;
        CurrentVideoMode = mode;
    }
};

// Frames of exactly one step, as the real-time step turns them into ticks (67, 67, 66 and round
// again), run one step each whichever tick of that round the count starts on.
TEST_F(SchedulerTest, FramesOfOneStepRunOneStepEachFromAnyPhase)
{
    SavedRealTime saved;
    CurrentVideoMode = MODE_NTSC;
    for (int phase = 0; phase < 3; ++phase)
    {
        RealTimer = Timer();
        RealTimeElapsedError = 0.0f;
        RealTimeElapsedFrame = 0.0f;
        for (int i = 0; i < phase; ++i)
        {
            // Each extra frame moves the starting point by one place in the round of 67, 67 and 66
            // ticks.
            PrepareRealTimestep(1.0f / 60.0f);
            AdvanceRealTime();
        }
        mScheduler->Synchronize(RealTimer);
        std::vector<int> ticks, steps;
        for (int frame = 0; frame < 600; ++frame)
        {
            const Timer before = RealTimer;
            PrepareRealTimestep(1.0f / 60.0f);
            AdvanceRealTime();
            ticks.push_back((RealTimer - before).mStart);
            // Turns the returned seconds back into a step count. A frame of 66 ticks is only 0.99
            // of a step and can come first, when nothing is banked; rounding to the nearest step
            // is what keeps it from being lost.
            steps.push_back(static_cast<int>(mScheduler->Run(false) * 60.0f + 0.5f));
        }
        EXPECT_NE(std::count(ticks.begin(), ticks.end(), 66), 0) << "phase " << phase;
        EXPECT_NE(std::count(ticks.begin(), ticks.end(), 67), 0) << "phase " << phase;
        EXPECT_EQ(steps, std::vector<int>(600, 1)) << "phase " << phase;
    }
}

TEST_F(SchedulerTest, ABankPastTheStepCountSaturatesAndRunsTheCap)
{
    // One second at this step length is about 1e30 steps, far past the range of an int, so the
    // count must be limited before it is converted.
    Scheduler tiny(1e-30f); // a positive step, but one second banks more steps than any count holds
    tiny.Synchronize(RealTimer);
    gTestScheduler = &tiny;
    Add(tiny.fSchedule_SimRate, 1, 0);
    RealTimer.mStart += 4000;
    tiny.Run(false);
    EXPECT_EQ(Count(1), Scheduler::kMaxStepsPerFrame);
    // Set back before tiny goes out of scope, so that the pointer does not outlive it.
    gTestScheduler = mScheduler;
}

TEST_F(SchedulerTest, SevenDaysOfRealTimeDropNoFrame)
{
    SavedRealTime saved;
    CurrentVideoMode = MODE_NTSC;
    RealTimer = Timer();
    RealTimeElapsedError = 0.0f;
    RealTimeElapsedFrame = 0.0f;
    // Frames of 10 s (600 video frames) make the week 60480 frames; each banks 600 steps.
    MaxTicksPerTimestep = 600.0f;
    mScheduler->Synchronize(RealTimer);
    const int kFrames = 7 * 24 * 360;
    int dropped = 0;
    double steps = 0.0;
    for (int i = 0; i < kFrames; ++i)
    {
        PrepareRealTimestep(10.0f);
        AdvanceRealTime();
        float banked = mScheduler->Run(false);
        // A frame whose time seems to run backwards returns 0. Comparing raw counts at the wrap
        // would look just like that, so one such frame is enough to fail the test.
        dropped += banked <= 0.0f;
        steps += static_cast<double>(banked) * 60.0;
    }
    EXPECT_EQ(dropped, 0);
    EXPECT_NEAR(steps, 7.0 * 86400 * 60, 60.0);
    // 2,419,200,000 ticks: the count has wrapped once past 2^31.
    EXPECT_EQ(RealTimer.mStart, static_cast<int>(2419200000u));
    // The difference across wrapped counts is still the true span, here the 40000 ticks of one
    // frame.
    EXPECT_EQ((RealTimer - Timer(static_cast<int>(2419200000u - 40000u))).mStart, 40000);
}

TEST(SchedulerSingle, InitRefusesAStepThatIsNotPositive)
{
    Scheduler *saved = Scheduler::fgScheduler;
    // The shared scheduler is set aside because Init does nothing when one exists, which would
    // make the refusals below pass without being tested.
    Scheduler::fgScheduler = nullptr;
    for (float step : {0.0f, -1.0f / 60.0f, NAN, INFINITY})
    {
        Scheduler::Init(step);
        EXPECT_EQ(Scheduler::fgScheduler, nullptr) << step;
    }
    Scheduler::Init(1.0f / 60.0f);
    ASSERT_NE(Scheduler::fgScheduler, nullptr);
    EXPECT_FLOAT_EQ(Scheduler::Get().GetTimeStep(), 1.0f / 60.0f);
    delete Scheduler::fgScheduler;
    Scheduler::fgScheduler = saved;
}

// The second Init leaves the first scheduler and its step as they are. If one exists already when
// the test starts, it must have a step of 1/60 s too.
TEST(SchedulerSingle, InitCreatesOnce)
{
    Scheduler::Init(1.0f / 60.0f);
    Scheduler *first = &Scheduler::Get();
    Scheduler::Init(1.0f / 30.0f);
    EXPECT_EQ(&Scheduler::Get(), first);
    EXPECT_FLOAT_EQ(Scheduler::Get().GetTimeStep(), 1.0f / 60.0f);
}
} // namespace scheduler_test
