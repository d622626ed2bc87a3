// The node graph walk: branches, routers, control nodes, rollback and the beat arithmetic.
#include "path_fixture.h"

#include <utility>
#include <vector>

namespace
{
using pathtest::FakeTrack;
using testsupport::MapBranch;
using testsupport::MapNode;
using testsupport::MusicMapWriter;

// A global, because the progress callback receives no context pointer; the fixture clears it
// before and after each test.
std::vector<std::pair<int, int>> gProgress;

void Progress(int idflags, int node)
{
    gProgress.push_back({idflags, node});
}

// index > 0 plays sample index - 1; 0 entry, -1 repeat, -2 random, -3 event.
MapNode N(int index, std::vector<MapBranch> branches = {})
{
    MapNode n;
    n.index = index;
    n.branches = std::move(branches);
    return n;
}

// The default range 0 to 127 covers the whole span of controls, which makes the branch
// unconditional.
MapBranch To(int dst, int lo = 0, int hi = 127)
{
    return MapBranch{lo, hi, dst};
}

class PathNodeTest : public pathtest::PathTest
{
  protected:
    void SetUp() override
    {
        // The base starts the library first; on the way down the base runs last, since it shuts
        // the library down.
        PathTest::SetUp();
        gProgress.clear();
    }
    void TearDown() override
    {
        gProgress.clear();
        PathTest::TearDown();
    }
    // Loads the map (samples of 2000 ms, one per playable index) with one track in slot 0.
    PATHTRACK *Load(MusicMapWriter m, bool bank = false)
    {
        // Sample i lies at offset 64 * i, so a node of index 2 plays sample 1 at offset 64.
        for (int i = 0; i < 6; ++i)
            m.samples.push_back({static_cast<uint32_t>(64 * i), 2000});
        m.tracks.push_back({});
        EXPECT_EQ(Add(m), 0);
        PATH_callbacks(&Progress, nullptr, nullptr);
        mFake = Track(0, bank);
        return wlstates[0]->track[0];
    }
    // Gives the nodes in the order the fake track accepted them; refused requests do not appear.
    std::vector<int> Played() const
    {
        std::vector<int> nodes;
        for (const FakeTrack::Request &p : mFake->plays)
            nodes.push_back(p.node);
        return nodes;
    }
    FakeTrack *mFake = nullptr;
};

TEST_F(PathNodeTest, NodeWithoutBranchesEndsTheTrack)
{
    MusicMapWriter m;
    m.nodes = {N(0, {To(1)}), N(1)};
    PATHTRACK *t = Load(m);
    // Sets the track's position directly, so the step under test starts at node 1 without any
    // earlier playback.
    t->node = 1;
    EXPECT_EQ(PATHI_seeknextnode(0), 0);
    EXPECT_EQ(t->node, -1);
    EXPECT_EQ(t->entryinfo, nullptr);
    // The end is reported as node -1, and exactly once.
    EXPECT_EQ(gProgress, (std::vector<std::pair<int, int>>{{0x11000000, -1}}));
    EXPECT_TRUE(mFake->plays.empty());
}

// A branch whose range holds the control wins, and the first such branch if several do. Otherwise
// the nearest range is taken, and on equal distance the earlier one. With control 64, range 0 to
// 31 is 33 away and range 96 to 127 is 32 away, so the second wins.
TEST_F(PathNodeTest, BranchChoiceByControl)
{
    struct Case
    {
        std::vector<MapBranch> branches;
        int control, expect;
    } cases[] = {
        {{To(5, 0, 31), To(7, 96, 127)}, 64, 7},  // distances 33 and 32
        {{To(5, 0, 32), To(7, 96, 127)}, 64, 5},  // equal distances: the earlier
        {{To(5, 0, 63), To(7, 64, 127)}, 64, 7},  // a range that holds the value
        {{To(5, 60, 70), To(7, 64, 127)}, 64, 5}, // the first range that holds it
        {{}, 64, -1},
    };
    MusicMapWriter m;
    for (const Case &c : cases)
        m.nodes.push_back(N(1, c.branches));
    Load(m);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PATHI_nextnode(static_cast<int>(i), cases[i].control, 1), cases[i].expect) << i;
    // A node number outside the map gives -1, like a node without branches.
    EXPECT_EQ(PATHI_nextnode(99, 0, 1), -1);
}

// A random node picks its branch by a fresh control of 0..127, whatever control came in.
TEST_F(PathNodeTest, RandomNodeSpreadsOverAllOfItsBranches)
{
    MusicMapWriter m;
    m.nodes = {N(1, {To(1)}), N(-2, {To(2, 0, 63), To(3, 64, 127)}), N(1), N(2)};
    Load(m);
    int low = 0, high = 0;
    for (int i = 0; i < 64; ++i)
    {
        // Each call passes the same arguments, so any spread must come from the node's own draw.
        const int n = PATHI_enternode(0, 1, 0, 1);
        low += n == 2;
        high += n == 3;
    }
    EXPECT_EQ(low + high, 64);
    // An even split gives 32 of 64 with a standard deviation of 4, so a fair draw hardly ever
    // falls to 16 or below.
    EXPECT_GT(low, 16);
    EXPECT_GT(high, 16) << "the upper half of the controls is reached too";
}

TEST_F(PathNodeTest, RepeatNodePlaysItsBodyThenExits)
{
    MusicMapWriter m;
    // The range 0 to 0 is the way out and 1 to 127 leads to the body. With a repeat of 3 the body
    // is chosen three times before the exit.
    MapNode repeat = N(-1, {To(3, 0, 0), To(2, 1, 127)});
    repeat.repeat = 3;
    m.nodes = {N(1, {To(1)}), repeat, N(2, {To(1)}), N(3)};
    PATHTRACK *t = Load(m);
    t->node = 0;
    // Five steps: node 2 three times, node 3 once, and a last step that finds no branch and ends
    // the track.
    for (int i = 0; i < 5; ++i)
        PATHI_seeknextnode(0);
    EXPECT_EQ(Played(), (std::vector<int>{2, 2, 2, 3}));
    // Leaving the loop clears both repeat fields, so a later repeat node starts from a clean
    // state.
    EXPECT_EQ(t->repeatnode, -1);
    EXPECT_EQ(t->repeat, -1);
    EXPECT_EQ(t->node, -1);
}

// The last argument tells a look ahead from a real step. Both walk from entry node 1 through event
// node 2 to node 3, but only the real step may set entryinfo, count the event and report progress.
TEST_F(PathNodeTest, PreviewChangesNothing)
{
    MusicMapWriter m;
    MapNode ev = N(-3, {To(3)});
    ev.eventID = 7;
    m.nodes = {N(1, {To(1)}), N(0, {To(2)}), ev, N(2)};
    m.events.push_back({0, 7, 0, {}});
    PATHTRACK *t = Load(m);
    t->node = 0;
    // Asks for the destination alone; the checks that follow show that the walk left no trace.
    EXPECT_EQ(PATHI_enternode(0, PATHI_nextnode(0, 0, 0), 0, 0), 3);
    EXPECT_EQ(t->entryinfo, nullptr);
    EXPECT_EQ(wlstates[0]->eventindex, 0);
    EXPECT_TRUE(gProgress.empty());

    EXPECT_EQ(PATHI_enternode(0, 1, 0, 1), 3);
    EXPECT_EQ(t->entryinfo, PATHMAP_node(wlstates[0]->pmap, 1));
    EXPECT_EQ(wlstates[0]->eventindex, 1);
    // The walk reports the entry node it passed, not the playable node it found.
    EXPECT_EQ(gProgress, (std::vector<std::pair<int, int>>{{0x11000000, 1}}));
}

TEST_F(PathNodeTest, RouterAppliesThroughControlNodes)
{
    MusicMapWriter m;
    // Ten nodes, so that the router's target 9 exists; node 5 is a control node that leads to 7.
    m.nodes = {N(1), N(1), N(1), N(1), N(1, {To(5)}), N(-2, {To(7)}), N(1), N(2), N(1), N(3)};
    m.nodes[4].routerID = 1;
    m.routers = {{{7, 9}}};
    Load(m);
    EXPECT_EQ(PATHI_routenode(4, 7), 9);
    EXPECT_EQ(PATHI_routenode(3, 7), 7);
    EXPECT_EQ(PATHI_enternode(4, 7, 0, 1), 9);
    // The walk leaves node 4, enters control node 5 and gets 7. The router of node 4 still applies
    // to that result and gives 9.
    EXPECT_EQ(PATHI_enternode(4, 5, 0, 1), 9);
    // The same walk from node 3, which has no router, stays at 7.
    EXPECT_EQ(PATHI_enternode(3, 5, 0, 1), 7);
}

// The step from node 0 passes event node 3 and repeat node 1 before it asks to play node 2. When
// the request fails, everything the walk changed must be put back, or a retry would count the
// event and the repeat twice.
TEST_F(PathNodeTest, FailedRequestRollsBack)
{
    MusicMapWriter m;
    MapNode repeat = N(-1, {To(2)});
    repeat.repeat = 3;
    MapNode ev = N(-3, {To(1)});
    ev.eventID = 7;
    m.nodes = {N(1, {To(3)}), repeat, N(2), ev};
    m.nodes[3].branches = {To(1)};
    m.events.push_back({0, 7, 0, {}});
    PATHTRACK *t = Load(m);
    t->node = 0;
    mFake->playResult = -1;
    EXPECT_EQ(PATHI_seeknextnode(0), -1);
    EXPECT_EQ(t->node, 0);
    EXPECT_EQ(t->repeatnode, -1);
    EXPECT_EQ(wlstates[0]->eventindex, 0);
    // The same step succeeds once the implementation takes requests.
    mFake->playResult = 0;
    EXPECT_GT(PATHI_seeknextnode(0), 0);
    EXPECT_EQ(Played(), (std::vector<int>{2}));
    EXPECT_EQ(t->repeatnode, 1);
    // The count is 1 and not 2, so the failed attempt left nothing behind.
    EXPECT_EQ(wlstates[0]->eventindex, 1);
}

TEST_F(PathNodeTest, CycleOfControlNodesEndsTheTrack)
{
    MusicMapWriter m;
    // Nodes 1 and 2 lead to each other and neither can play, so a walk without a limit would never
    // return.
    m.nodes = {N(1, {To(1)}), N(-2, {To(2)}), N(-2, {To(1)})};
    PATHTRACK *t = Load(m);
    t->node = 0;
    EXPECT_EQ(PATHI_seeknextnode(0), 0);
    EXPECT_EQ(t->node, -1);
    EXPECT_EQ(gProgress.back(), std::make_pair(0x11000000, -1));
}

TEST_F(PathNodeTest, QueueingSetsBeatAndBarLengths)
{
    MusicMapWriter m;
    MapNode a = N(1, {To(1)});
    a.beats = 4;
    a.bars = 4;
    MapNode b = N(2, {To(0)});
    b.beats = 4; // no bar count: taken as one bar
    m.nodes = {a, b};
    PATHTRACK *t = Load(m);
    t->node = 1;
    PATHI_seeknextnode(0);
    // The first step goes from node 1 to node a: 2000 ms over 4 bars is 500 ms a bar, and 4 beats
    // a bar make 125 ms a beat.
    EXPECT_EQ(t->bartime, 500u);
    EXPECT_EQ(t->beattime, 125u);
    EXPECT_EQ(t->nodebeat, -1);
    PATHI_seeknextnode(0);
    // Node b has no bar count, so its 2000 ms form one bar of 4 beats, 500 ms each.
    EXPECT_EQ(t->beattime, 500u);
    ASSERT_EQ(mFake->plays.size(), 2u);
    EXPECT_EQ(mFake->plays[0].sample, 0u);
    EXPECT_EQ(mFake->plays[1].sample, 64u);
    EXPECT_EQ(mFake->plays[1].duration, 2000u);
    EXPECT_EQ(PATHI_sampleoffset(1), 64u);
    // Number 7 lies past both the nodes and the samples of this map and gives offset 0.
    EXPECT_EQ(PATHI_sampleoffset(7), 0u);
}

// With playbeats set, a bank track asks for one beat at a time instead of the whole node. Beats
// count from 1, and the graph moves on after the last one.
TEST_F(PathNodeTest, BankTrackPlaysBeatByBeat)
{
    MusicMapWriter m;
    MapNode entry = N(0, {To(1)});
    entry.playbeats = 1;
    MapNode a = N(1, {To(2)});
    a.beats = 2;
    a.bars = 1;
    a.playbeats = 1;
    m.nodes = {entry, a, N(2)};
    PATHTRACK *t = Load(m, true);
    t->node = 0;
    for (int i = 0; i < 3; ++i)
        PATHI_seeknextnode(0);
    ASSERT_EQ(mFake->plays.size(), 3u);
    EXPECT_EQ(mFake->plays[0].beat, 1);
    // 2000 ms over 2 beats gives 1000 ms for each request.
    EXPECT_EQ(mFake->plays[0].duration, 1000u);
    EXPECT_EQ(mFake->plays[1].beat, 2);
    EXPECT_EQ(mFake->plays[2].node, 2);
}

// Describes a point in a bar of four 500 ms beats. intobar must not exceed 2000, since the
// subtraction is unsigned.
PATHBEATINFO Beats(uint32_t intobar)
{
    PATHBEATINFO bi{};
    bi.beats = 4;
    bi.notes = 4;
    bi.beatduration = 500;
    bi.barduration = 2000;
    bi.timetonextbar = 2000 - intobar;
    return bi;
}

// The arguments describe a grid: a step of so many notes of a given size, first met at an offset.
// At 1300 ms into the bar, a step of 2 quarter notes with offset 1 has points at 500 and 1500, so
// the wait is 200; with offset 0 the points are 1000 and 2000, so it is 700. The grid does not
// reach back before its offset: at 100 ms with offset 2 the first point is 1000 and the wait is
// 900.
TEST(PathBeatTest, WaitToTheNextGridPoint)
{
    struct Case
    {
        int every, note, offset;
        uint32_t intobar;
        int expect;
    } cases[] = {
        {1, 4, 0, 1300, 200}, {1, 8, 0, 1300, 200}, {2, 4, 1, 1300, 200}, {2, 4, 0, 1300, 700},
        {1, 4, 0, 1900, 100}, {4, 4, 1, 1300, 1200}, {1, 4, 2, 100, 900},
        // no step: the first point of the next bar, and no endless loop
        {0, 4, 0, 1300, 700},
    };
    for (const Case &c : cases)
    {
        PATHBEATINFO bi = Beats(c.intobar);
        EXPECT_EQ(PATHI_calcwaitbeat(c.every, c.note, c.offset, &bi), c.expect)
            << c.every << " " << c.note << " " << c.offset << " " << c.intobar;
    }
    PATHBEATINFO none{};
    // With all durations 0 there is no grid to wait for, and the result is 0 without a division by
    // zero.
    EXPECT_EQ(PATHI_calcwaitbeat(1, 4, 0, &none), 0);
}

class PathSynchTest : public PathNodeTest
{
  protected:
    // Track 0 follows the master in slot 1, whose node has 4 beats of 500 ms.
    PATHTRACK *Synched(int synch, int partID, int beats, int bars, int forcesynch = 0)
    {
        MusicMapWriter m;
        MapNode entry = N(0, {To(1)});
        entry.synch = synch;
        entry.partID = partID;
        entry.forcesynch = forcesynch;
        MapNode a = N(1, {To(1)});
        a.beats = beats;
        a.bars = bars;
        m.nodes = {entry, a};
        PATHTRACK *t = Load(m, true);
        // Load has already created the following track in slot 0; this adds the master beside it
        // in the same project.
        mMaster = Track(1);
        PATHTRACK *master = wlstates[0]->track[1];
        master->node = 1;
        master->entryinfo = PATHMAP_node(wlstates[0]->pmap, 0);
        mMaster->status.nodeduration = 2000;
        mMaster->status.beatduration = 500;
        mMaster->status.barduration = 2000;
        // The master is named by hand, so these tests do not depend on how PATHI_getmastertrack
        // chooses.
        wlstates[0]->mastertrack = 1;
        t->node = 1;
        // No beat is chosen yet, so PATHI_queuenode has to work out where to start.
        t->nodebeat = -1;
        return t;
    }
    FakeTrack *mMaster = nullptr;
};

TEST_F(PathSynchTest, StartsOnTheMastersBeat)
{
    PATHTRACK *t = Synched(1, 0, 4, 1);
    pathgs.milliseconds = 10000;
    mMaster->status.timeleftinnode = 1300; // 700 ms into the master's node
    mMaster->status.timeleftinbeat = 300;
    // A result of 0 here means scheduled, not played: the start beat and its time are set and no
    // request goes out.
    EXPECT_EQ(PATHI_queuenode(t), 0);
    EXPECT_TRUE(mFake->plays.empty());
    EXPECT_EQ(t->nodebeat, 3);                          // the beat after the second
    EXPECT_EQ(t->nextbeattime, 10000u + 300u - 50u);    // 50 ms ahead of it
}

// Each case rules out lining up with the master, so the start has to come from the clock.
TEST_F(PathSynchTest, GuardedCasesStartFromTheClock)
{
    struct Case
    {
        int synch, partID, beats, bars;
        uint32_t left;
    } cases[] = {
        {2, 0, 4, 1, 300},  // less than one beat left
        {2, 0, 4, 0, 1300}, // beats without bars
        {1, 0, 0, 0, 1300}, // no beats at all
        {1, -1, 4, 1, 1300}, // synchronisation turned off
    };
    for (const Case &c : cases)
    {
        PATH_hostreset();
        // Starting again gives each case its own library, with no tracks or map left from the last
        // one.
        StartPath();
        PATHTRACK *t = Synched(c.synch, c.partID, c.beats, c.bars);
        // A small clock value makes an unsigned underflow easy to see: it would land near 2^32,
        // far above the limit of 2020 checked below.
        pathgs.milliseconds = 20;
        mMaster->status.timeleftinnode = c.left;
        EXPECT_EQ(PATHI_queuenode(t), 0);
        EXPECT_GT(t->nodebeat, 0);
        // Never a wrapped time: due within the length of the master's node.
        EXPECT_LE(t->nextbeattime, 20u + 2000u) << c.synch << " " << c.beats << " " << c.bars;
    }
}

// A forced synchronisation plays only in the first half of the master's beat. With 100 of 500 ms
// left the beat is mostly over, so the call asks for a retry; with 400 left it plays.
TEST_F(PathSynchTest, ForcedSynchWaitsForTheBeat)
{
    PATHTRACK *t = Synched(0, 0, 4, 1, 1);
    pathgs.milliseconds = 5000;
    t->nodebeat = 1;
    mMaster->status.timeleftinbeat = 100; // inside the first half of a 500-ms beat
    EXPECT_EQ(PATHI_queuenode(t), PATHERR_RETRY);
    mMaster->status.timeleftinbeat = 400;
    EXPECT_GT(PATHI_queuenode(t), 0);
    // The next beat is due 400 ms on, less the lead of 50 ms: 5350.
    EXPECT_EQ(t->nextbeattime, 5000u + 400u - 50u);
}

TEST_F(PathNodeTest, MasterIsTheHighestLatencyLowestSlotOnTies)
{
    MusicMapWriter m;
    m.nodes = {N(0, {To(1)}), N(1)};
    Load(m);
    Track(1);
    Track(2);
    WAYLOOMNODE *entry = PATHMAP_node(wlstates[0]->pmap, 0);
    const uint32_t latency[] = {100, 300, 300};
    // All three tracks get the same node and entry, so only latency and slot number can decide.
    for (int i = 0; i < 3; ++i)
    {
        PATHTRACK *t = wlstates[0]->track[i];
        t->latency = latency[i];
        t->node = 1;
        t->entryinfo = entry;
    }
    PATHI_getmastertrack();
    // Slots 1 and 2 tie at 300 and the lower slot wins.
    EXPECT_EQ(wlstates[0]->mastertrack, 1);
    EXPECT_EQ(wlstates[0]->masterlatency, 300u);
    wlstates[0]->track[1]->paused = 1;
    PATHI_getmastertrack();
    // Pausing slot 1 takes it out of the choice, which leaves slot 2 as the highest.
    EXPECT_EQ(wlstates[0]->mastertrack, 2);
}
} // namespace
