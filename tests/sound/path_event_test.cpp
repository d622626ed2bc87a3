// The event queue: copies in the project heap, firing, expiry, priorities, release and filters.
#include "path_fixture.h"

#include <string>
#include <vector>

namespace path_event_test
{
using testsupport::MapAction;
using testsupport::MapEvent;
using testsupport::MusicMapWriter;

// Adds 1 to the variable, so the variable tells how often the action ran.
MapAction Count(int var)
{
    MapAction a;
    a.type = PATHACTION_CALC;
    a.leftvaluetype = PATH_VALUE_VARIABLE;
    a.Act(31, 24, var).Act(23, 16, 1).Act(15, 0, 1);
    return a;
}

// Used with 10000 to keep an event in the queue while a test looks at it.
MapAction Wait(int ms)
{
    MapAction a;
    a.type = PATHACTION_WAITTIME;
    a.Act(31, 16, ms);
    return a;
}

// Names the event to be filtered, not the one that carries the action. The state is given twice,
// by the action type and by bit 7, and both must agree.
MapAction Filter(int event, int on)
{
    MapAction a;
    a.type = on ? PATHACTION_FILTER_ON : PATHACTION_FILTER_OFF;
    a.Act(31, 8, event).Act(7, 7, on);
    return a;
}

// Load builds the map, Fire queues a copy of an event and Pass runs the queue at a given time.
// Fire hands back the result code instead of checking it, as many tests expect a refusal.
class PathEventTest : public pathtest::PathTest
{
  protected:
    // Events 1.. as given, four counters; `instances` maps of project 0 with track 0 each.
    void Load(std::vector<MapEvent> events, int instances = 1)
    {
        MusicMapWriter m;
        testsupport::MapNode n;
        m.nodes = {n};
        m.samples = {{0, 2000}};
        for (size_t i = 0; i < events.size(); ++i)
            m.events.push_back(events[i]);
        for (int i = 0; i < 4; ++i)
            m.vars.push_back({"c" + std::to_string(i), 0});
        m.tracks.push_back({});
        for (int i = 0; i < instances; ++i)
        {
            ASSERT_EQ(Add(m), 0);
            // Shifting by i picks the instance bit, 0x11000001 and then 0x21000001 as track
            // handles. The large remaining time keeps the track from moving on to another node by
            // itself.
            Track(0, false, 0, (0x10000000u << i) | 0x01000000u)->remaining = 10000;
        }
    }
    static MapEvent Event(int id, std::vector<MapAction> actions, int priority = 0, uint32_t expiry = 0)
    {
        return MapEvent{expiry, id, priority, std::move(actions)};
    }
    int Fire(int id) { return PATH_event(0x01000000, 0x01000000u | static_cast<uint32_t>(id)); }
    void Pass(uint32_t ms)
    {
        mClock->ms = ms;
        PATHI_servicetask();
    }
    WAYLOOMSTATE *P(uint32_t idflags = 0x11000000) { return Project(idflags); }
    // Each instance has its own map and so its own counters; without idflags the first one is
    // read.
    int Counter(int i, uint32_t idflags = 0x11000000)
    {
        return PATHNAMEDVAR_value(PATHMAP_namedvar(P(idflags)->pmap, i));
    }
};

// A copy takes 20 bytes plus 12 per action, 260 for twenty actions. Fifteen end at 3900, and the
// sixteenth is refused for lack of heap although the queue has one place left.
TEST_F(PathEventTest, HeapHoldsFifteenCopiesOfTwentyActions)
{
    Load({Event(1, std::vector<MapAction>(20, Wait(10000)))});
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Fire(1), 0) << i;
    EXPECT_EQ(Fire(1), PATHERR_BADARG); // it would end at 4160
    EXPECT_EQ(P()->eventindex, 15);
    EXPECT_EQ(reinterpret_cast<char *>(P()->eventqueue[14]), P()->eventheap + 14 * 260);
}

// Copies with one action take 32 bytes, so sixteen need just 512 and it is the queue that fills up
// first, with a different error code.
TEST_F(PathEventTest, QueueHoldsSixteen)
{
    Load({Event(1, {Wait(10000)})});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Fire(1), 0) << i;
    EXPECT_EQ(Fire(1), PATHERR_NOSLOT);
    // The queue is still full here, so the unknown event must be found out before the free place
    // is looked for.
    EXPECT_EQ(Fire(2), PATHERR_BADARG); // no such event
}

TEST_F(PathEventTest, EachCopyRunsItsOwnActions)
{
    Load({Event(1, {Count(0)})});
    EXPECT_EQ(Fire(1), 0);
    EXPECT_EQ(Fire(1), 0);
    Pass(0);
    EXPECT_EQ(Counter(0), 2);
    EXPECT_EQ(P()->eventindex, 0);
}

// The limit itself still counts as in time: the event is there at 1000 and gone at 1001. It is
// dropped in the middle of its wait, so the action behind the wait never runs.
TEST_F(PathEventTest, ExpiresAfterItsTime)
{
    Load({Event(1, {Wait(5000), Count(0)}, 0, 1000)});
    Fire(1);
    Pass(1000);
    EXPECT_EQ(P()->eventindex, 1);
    Pass(1001);
    EXPECT_EQ(P()->eventindex, 0);
    EXPECT_EQ(Counter(0), 0);
}

// At priority 3 the event in the queue keeps its place and an equal or lower one is refused, while
// at -3 the newer one replaces it. A 3 also drives out a waiting 2, but leaves an event of
// priority 0 alone.
TEST_F(PathEventTest, PriorityRule)
{
    struct Case
    {
        int first, later;
        bool firstRuns, laterRuns;
    } cases[] = {
        {3, 3, true, false}, {3, 2, true, false}, {2, 3, false, true},
        {2, 2, true, true},  {-3, -3, false, true}, {0, 3, true, true},
    };
    for (const Case &c : cases)
    {
        PATH_hostreset();
        StartPath();
        // The count shows that an event ran, and the long wait keeps it queued, so eventindex
        // gives the number of survivors.
        Load({Event(1, {Count(0), Wait(10000)}, c.first), Event(2, {Count(1), Wait(10000)}, c.later)});
        Fire(1);
        Fire(2);
        Pass(0);
        EXPECT_EQ(Counter(0), c.firstRuns ? 1 : 0) << c.first << " " << c.later;
        EXPECT_EQ(Counter(1), c.laterRuns ? 1 : 0) << c.first << " " << c.later;
        EXPECT_EQ(P()->eventindex, (c.firstRuns ? 1 : 0) + (c.laterRuns ? 1 : 0));
    }
}

// One copy, in the first instance's heap, serves the queues of both instances. When event 1 is
// done, its 32 bytes are closed up: event 2 moves from 32 to 0 and event 3 from 76 to 44, and
// every queue that points at them must follow.
TEST_F(PathEventTest, ReleaseCompactsTheHeapAndRepointsEveryQueue)
{
    Load({Event(1, {Count(0)}), Event(2, {Wait(10000), Wait(10000)}), Event(3, {Wait(10000), Wait(10000), Count(1)})}, 2);
    Fire(1);
    Fire(2);
    Fire(3);
    for (uint32_t id : {0x11000000u, 0x21000000u})
        ASSERT_EQ(P(id)->eventindex, 3);
    Pass(0);
    char *heap = P()->eventheap;
    for (uint32_t id : {0x11000000u, 0x21000000u})
    {
        ASSERT_EQ(P(id)->eventindex, 2);
        EXPECT_EQ(reinterpret_cast<char *>(P(id)->eventqueue[0]), heap);
        EXPECT_EQ(reinterpret_cast<char *>(P(id)->eventqueue[1]), heap + 20 + 2 * 12);
        EXPECT_EQ(PATHEVENT_eventid(P(id)->eventqueue[0]), 2);
        EXPECT_EQ(PATHEVENT_eventid(P(id)->eventqueue[1]), 3);
        EXPECT_EQ(P(id)->eventqueue[2], nullptr);
    }
    // The moved copies still run: a new copy goes after them.
    Fire(1);
    // The two copies left take 44 and 56 bytes, so the next one starts at 100. A heap end not
    // lowered by the release would put it further up.
    EXPECT_EQ(reinterpret_cast<char *>(P()->eventqueue[2]), heap + 44 + 56);
}

// The second instance's queue points into the first one's heap, so the entry has to go before that
// heap is freed. The pass at 20000 lies beyond the wait and would raise the counter if the entry
// had stayed.
TEST_F(PathEventTest, DestroyTakesSharedCopiesOutOfOtherQueues)
{
    Load({Event(1, {Wait(10000), Count(0)})}, 2);
    Fire(1);
    ASSERT_EQ(P(0x21000000)->eventindex, 1);
    EXPECT_EQ(PATH_destroy(static_cast<int>(0x11000000u | PATH_ALLTRACKS)), 1);
    ASSERT_EQ(P(0x11000000), nullptr);
    EXPECT_EQ(P(0x21000000)->eventindex, 0);
    Pass(20000); // nothing left that points into the freed heap
    EXPECT_EQ(Counter(0, 0x21000000), 0);
}

TEST_F(PathEventTest, FiltersRefuseTheGameButNotActions)
{
    Load({Event(1, {Count(0)}), Event(2, {Filter(1, 1)}), Event(3, {Filter(1, 0)})});
    Fire(2);
    // The filter is set by an action, so it takes hold only once a pass has run event 2.
    Pass(0);
    EXPECT_EQ(Fire(1), PATHERR_BADARG);
    // The internal calls work on the project in wlstate, which has to be set around them by hand
    // and put back to null afterwards.
    wlstate = P();
    PATHI_queuemapevent(1, 0xFFFFFFFFu); // as a node or an action fires it
    wlstate = nullptr;
    Pass(50);
    EXPECT_EQ(Counter(0), 1);
    Fire(3);
    Pass(100);
    EXPECT_EQ(Fire(1), 0);
    wlstate = P();
    PATHI_seteventfilter(PATHMAP_event(P()->pmap, 0), 1);
    PATHI_clearalleventfilters();
    wlstate = nullptr;
    EXPECT_EQ(Fire(1), 0);
}

// Both copies go at once, in the middle of their waits and without a pass. A handle for a project
// that is not loaded is an error, not an empty success.
TEST_F(PathEventTest, ClearAllEventsPurgesTheSelectedProjects)
{
    Load({Event(1, {Wait(10000)})});
    Fire(1);
    Fire(1);
    EXPECT_EQ(PATH_clearallevents(0x01000000), 0);
    EXPECT_EQ(P()->eventindex, 0);
    EXPECT_EQ(PATH_clearallevents(0x02000000), PATHERR_BADARG);
}
} // namespace path_event_test
