/*
 * Follows events from their construction, which queues them, to EventManager::RunEvents, which
 * carries them out. For a delayed list the drain adds a task to the SimRate schedule, and stepping
 * the scheduler then fires the list's records once enough simulation time has passed. A test event
 * registered here notes tag and tick in gFired, which shows what fired and in which order. Smaller
 * tests cover a speed-to-length rule, messages posted to ports and an event that carries its own
 * text.
 */
#include "events/schedule_events.h"

#include "base/message.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "events/event_registry.h"
#include "main/event_queue.h"
#include "main/scheduler.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned int kFired = 0x7A16E0B1;
struct Fired
{
    uint32_t tag;
    unsigned int tick;
};
std::vector<Fired> gFired;
// Gets the record's data, where word 0 is the event id and word 1 the tag. The firing is noted
// right here, so no event object is made and null is returned.
Event *MakeFired(const void *data)
{
    gFired.push_back({static_cast<const uint32_t *>(data)[1], Sim::GetTick()});
    return nullptr;
}
// Registered during static initialisation, so the id can be found before the first test runs.
RegisterEvent gRegisterFired(kFired, MakeFired, nullptr, nullptr);

// A one-record list in game memory noting tag.
struct OneList
{
    // Builds the list by hand in 12 zeroed words. Word 0 is the count of one record; the event's
    // data are words 8 and 9, which is why MakeFired finds the tag at index 1.
    explicit OneList(uint32_t tag)
    {
        words.reset(new uint32_t[12]());
        words[0] = 1;
        words[4] = kFired;
        words[5] = 8;
        words[6] = 16;
        words[8] = kFired;
        words[9] = tag;
    }
    // A view into words, valid only while this object lives; the tests keep it in scope until the
    // list has fired.
    const BRISQ::EventList *List() const { return reinterpret_cast<const BRISQ::EventList *>(words.get()); }
    std::unique_ptr<uint32_t[]> words;
};

// Sums over the buckets, so it does not matter which one a task lands in. Tests compare with a
// count taken beforehand, not with zero.
int SimRateTasks()
{
    const Schedule *s = Scheduler::Get().fSchedule_SimRate;
    int n = 0;
    for (int b = 0; b < s->GetNumBuckets(); ++b)
        n += s->CountTasks(b);
    return n;
}

class ScheduleEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        ASSERT_TRUE(Sim::Exists());
        // Steps advance simulation time in this state; tests switch to another one to hold the
        // clock still.
        sim.Kernel()->mState = Sim::STATE_ACTIVE;
        gFired.clear();
    }
    void TearDown() override
    {
        // Drained before the shutdown, so that events left in the queue still run with the
        // simulation present.
        EventManager::RunEvents();
        sim.Shutdown();
        gFired.clear();
    }
    testsupport::SimHarness sim;
    static void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Scheduler::Get().RunNormalSpeed(1);
    }
};
} // namespace

TEST_F(ScheduleEvents, SimulateStepsTheSimulation)
{
    const unsigned int tick = Sim::GetTick();
    Step(3);
    EXPECT_EQ(Sim::GetTick(), tick + 3);
    EXPECT_GT(Sim::GetTime(), 0.0f);
}

TEST_F(ScheduleEvents, DelayedListFiresAfterItsSimulationTimeAndFreesItsRecord)
{
    OneList a(1), b(2);
    Step(2);
    const int tasks = SimRateTasks();
    const unsigned int start = Sim::GetTick();
    // The longer delay is queued first, so firing b before a proves that time decides the order,
    // not posting.
    new EScheduleEvent(a.List(), 1.0f);
    new EScheduleEvent(b.List(), 0.5f);
    EventManager::RunEvents();
    EXPECT_EQ(SimRateTasks(), tasks + 2);

    // Paused: no simulation time, nothing fires.
    sim.Kernel()->mState = Sim::STATE_IDLE;
    Step(90);
    EXPECT_TRUE(gFired.empty());
    sim.Kernel()->mState = Sim::STATE_ACTIVE;
    // The delays differ by 0.5 s, or about 30 steps, so a second takes about 60; 80 steps cover
    // the longer delay.
    Step(80);
    ASSERT_EQ(gFired.size(), 2u);
    EXPECT_EQ(gFired[0].tag, 2u);
    EXPECT_EQ(gFired[1].tag, 1u);
    const int aSteps = static_cast<int>(gFired[1].tick - start);
    const int bSteps = static_cast<int>(gFired[0].tick - start);
    // Subtracting the two cancels whatever ticks passed before the delays began to run. The margin
    // of 2 allows for rounding to whole steps.
    EXPECT_NEAR(aSteps - bSteps, 30, 2);
    EXPECT_EQ(SimRateTasks(), tasks);
}

TEST_F(ScheduleEvents, ADelayOfZeroFiresAtTheNextStepEvenWhileTheClockStands)
{
    // Neither paused nor running: the simulation's time stands, and the time reached is the time.
    OneList a(1);
    sim.Kernel()->mState = Sim::STATE_INITIALIZING;
    Step(1);
    const float now = Sim::GetTime();
    new EScheduleEvent(a.List(), 0.0f);
    EventManager::RunEvents();
    Step(1);
    EXPECT_EQ(Sim::GetTime(), now);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0].tag, 1u);
}

TEST_F(ScheduleEvents, NullListStillRunsItsTaskUntilItsTime)
{
    const int tasks = SimRateTasks();
    new EScheduleEvent(nullptr, 0.0f);
    EventManager::RunEvents();
    // A null list still gets its task, which must leave the schedule again without firing
    // anything.
    EXPECT_EQ(SimRateTasks(), tasks + 1);
    Step(2);
    EXPECT_EQ(SimRateTasks(), tasks);
    EXPECT_TRUE(gFired.empty());
}

TEST(AudioWorldTestProbe, LengthFromSpeed)
{
    struct Row
    {
        float speed, length;
    };
    // Below 10 the length is 0; from there it is 0.4 times the speed, so 30 gives 12, until it
    // stops growing at 20, reached at speed 50.
    for (const Row &row : {Row{5, 0}, Row{9.99f, 0}, Row{10, 4}, Row{30, 12}, Row{50, 20}, Row{100, 20}})
        EXPECT_FLOAT_EQ(AudioWorldTest::ProbeLength(row.speed), row.length) << row.speed;
}

namespace
{
struct MNote : public Vexil::Message
{
    explicit MNote(int value) : Vexil::Message(_GetKind(), sizeof(MNote)), mValue(value) {}
    static UCrc32 _GetKind()
    {
        static const UCrc32 kind("MScheduleNote");
        return kind;
    }
    int mValue;
};
std::vector<std::pair<int, UCrc32>> gNotes;
void HearNote(const MNote &m)
{
    gNotes.emplace_back(m.mValue, m.GetPort());
}
} // namespace

TEST(EDeliverMessageTwice, EachPostingKeepsItsPort)
{
    Vexil::System::Init();
    EventManager::Init();
    gNotes.clear();
    const UCrc32 portA("NoteA"), portB("NoteB");
    Vexil::_h_HHANDLER__ *a = Vexil::Handler(&HearNote)._AddToPort(portA);
    Vexil::_h_HHANDLER__ *b = Vexil::Handler(&HearNote)._AddToPort(portB);
    MNote note(1);
    // The same object is posted twice with its value changed in between. Hearing 1 and then 2
    // means that a posting keeps the value it had when it was made.
    note.Post(portA);
    note.mValue = 2;
    note.Post(portB);
    EXPECT_TRUE(gNotes.empty());
    EventManager::RunEvents();
    ASSERT_EQ(gNotes.size(), 2u);
    EXPECT_EQ(gNotes[0], std::make_pair(1, portA));
    EXPECT_EQ(gNotes[1], std::make_pair(2, portB));
    // The handlers would otherwise stay on their ports after the test and go on filling gNotes.
    Vexil::Handler::Destroy(a);
    Vexil::Handler::Destroy(b);
    gNotes.clear();
}

TEST(SystemNoOps, DebugScreenMessageCopiesItsText)
{
    EventManager::Init();
    MakeEventCallback make = RegisterEvent::LookupEvent(EDebugScreenMessage::kEventID);
    ASSERT_NE(make, nullptr);
    char text[41];
    std::memset(text, 'x', 40);
    text[40] = '\0';
    auto *s = new EDebugScreenMessage(text, 2.0f, 10, 20);
    // The event (its class size, 8-byte pointers here), then the 41 bytes rounded up to 16.
    EXPECT_EQ(s->fEventSize, Event::RoundedSize(sizeof(EDebugScreenMessage)) + 48u);
    // The text lives inside the event, so the caller's buffer need not last until the drain.
    ASSERT_NE(s->fDebugMsg, text);
    EXPECT_STREQ(s->fDebugMsg, text);
    EXPECT_EQ(s->fX, 10);
    new ESetSimRate(0.5f, 0.1f);
    const float time = Sim::GetTime();
    EventManager::RunEvents();
    EXPECT_EQ(Sim::GetTime(), time);
}
