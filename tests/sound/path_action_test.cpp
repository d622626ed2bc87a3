// Event actions: conditions and loops, waits, values and arithmetic, branches.
#include "path_fixture.h"

#include <string>
#include <vector>

namespace
{
using pathtest::FakeTrack;
using testsupport::MapAction;
using testsupport::MapEvent;
using testsupport::MapNode;
using testsupport::MusicMapWriter;

// The way an action reads an operand: as a plain number, as the index of one of the map's
// variables, or as the number of a special field that is looked up when the action runs.
const int kInt = PATH_VALUE_INTEGER, kVar = PATH_VALUE_VARIABLE, kSpecial = PATH_VALUE_SPECIAL;

// assess picks the part of the block: 0 opens a while, 1 an if, 2 an else-if, 3 the else, and 4
// ends the block. With lefttype kVar, left is a variable index, so Cond(1, kEquals, 0, 2, kVar)
// asks whether variable 0 equals 2.
MapAction Cond(int assess, int comparison = 0, int left = 0, int right = 0, int lefttype = kInt)
{
    MapAction a;
    a.type = PATHACTION_CONDITION;
    a.assess = assess;
    a.comparison = comparison;
    a.leftvaluetype = lefttype;
    a.Act(31, 16, left).Act(15, 0, right);
    return a;
}

// The value goes in the upper field and the variable index in the lower one, the other way round
// from Calc.
MapAction SetVar(int var, int value)
{
    MapAction a;
    a.type = PATHACTION_SETVALUE;
    a.leftvaluetype = kVar;
    a.Act(31, 16, value).Act(15, 8, var);
    return a;
}

// op 1 adds, 2 subtracts and 3 multiplies. The result goes back into the same variable, so Calc(3,
// 2, 7) turns a 5 in variable 3 into -2.
MapAction Calc(int var, int op, int by)
{
    MapAction a;
    a.type = PATHACTION_CALC;
    a.leftvaluetype = kVar;
    a.Act(31, 24, var).Act(23, 16, op).Act(15, 0, by);
    return a;
}

// With type kSpecial, ms is not a time but the number of a special field, whose value the wait
// then follows.
MapAction Wait(int ms, int type = kInt)
{
    MapAction a;
    a.type = PATHACTION_WAITTIME;
    a.rightvaluetype = type;
    a.Act(31, 16, ms);
    return a;
}

const int kEquals = 1, kLess = 4;

class PathActionTest : public pathtest::PathTest
{
  protected:
    // One event 1 of the actions, four variables, nodes 0..2 playable in a ring, track 0.
    void Load(std::vector<MapAction> actions, std::vector<int32_t> vars = {0, 0, 0, 0})
    {
        MusicMapWriter m;
        // Each node has a single branch that covers 0 to 127, so the next node is certain: 0 leads
        // to 1, 1 to 2 and 2 back to 0. NextNodeIsAPreview relies on this.
        for (int i = 0; i < 3; ++i)
        {
            MapNode n;
            n.index = i + 1;
            n.branches = {{0, 127, (i + 1) % 3}};
            m.nodes.push_back(n);
            m.samples.push_back({static_cast<uint32_t>(64 * i), 2000});
        }
        // An expiry of 0 sets no time limit, so the event can stay queued for as long as a wait or
        // a loop holds it.
        m.events.push_back(MapEvent{0, 1, 0, actions});
        for (size_t i = 0; i < vars.size(); ++i)
            m.vars.push_back({"v" + std::to_string(i), vars[i]});
        m.tracks.push_back({});
        // ASSERT_EQ only compiles in a function that returns void, so Load passes its results on
        // through mFake and mTrack.
        ASSERT_EQ(Add(m), 0);
        mFake = Track(0);
        mFake->remaining = 10000; // plenty queued: the pass never advances the track itself
        mTrack = wlstates[0]->track[0];
    }
    void Fire() { ASSERT_EQ(PATH_event(0x01000000, 0x01000001), 0); }
    // The clock must be set before the call, because the pass takes its time from it.
    void Pass(uint32_t ms)
    {
        mClock->ms = ms;
        PATHI_servicetask();
    }
    int Var(int i) { return PATHNAMEDVAR_value(PATHMAP_namedvar(wlstates[0]->pmap, i)); }
    int Queued() { return wlstates[0]->eventindex; }
    FakeTrack *mFake = nullptr;
    PATHTRACK *mTrack = nullptr;
};

// 1 == 2 is false, so variable 0 stays 0, and the action after the end marker still runs. All of
// this takes one pass, after which the event leaves the queue.
TEST_F(PathActionTest, IfWithoutElseSkipsItsBodyAndEnd)
{
    Load({Cond(1, kEquals, 1, 2), SetVar(0, 5), Cond(4), SetVar(1, 9)});
    Fire();
    Pass(0);
    EXPECT_EQ(Var(0), 0);
    EXPECT_EQ(Var(1), 9);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(PathActionTest, IfElseIfElseTakesOneBranch)
{
    struct Case
    {
        int value, expect;
    } cases[] = {{1, 10}, {2, 20}, {3, 30}};
    for (const Case &c : cases)
    {
        // The fixture starts the core once per test, so each case after the first needs a reset
        // and a new start. Load then fetches fresh track pointers.
        PATH_hostreset();
        StartPath();
        Load({Cond(1, kEquals, 0, 1, kVar), SetVar(1, 10), Cond(2, kEquals, 0, 2, kVar), SetVar(1, 20), Cond(3),
              SetVar(1, 30), Cond(4), Calc(2, 1, 1)},
             {c.value, 0, 0});
        Fire();
        Pass(0);
        // Value 2 fails the first test, passes the else-if and gives 20; value 3 matches neither
        // and gives 30 from the else. Variable 2 is counted up after the end marker, so 1 shows
        // that the chain was left once.
        EXPECT_EQ(Var(1), c.expect) << c.value;
        EXPECT_EQ(Var(2), 1) << c.value;
    }
}

// The end marker of a while that held gives up the rest of the pass, and the condition is tested
// again in the next one. The passes at 50, 100 and 150 make the counter 1, 2 and 3; at 200, 3 < 3
// fails and the action behind the loop runs.
TEST_F(PathActionTest, TrueWhileRunsOncePerPass)
{
    Load({Cond(0, kLess, 0, 3, kVar), Calc(0, 1, 1), Cond(4), SetVar(1, 1)});
    Fire();
    for (int pass = 1; pass <= 3; ++pass)
    {
        Pass(50 * pass);
        EXPECT_EQ(Var(0), pass);
        EXPECT_EQ(Var(1), 0);
    }
    Pass(200);
    EXPECT_EQ(Var(0), 3);
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Queued(), 0);
}

// The end of the wait is inclusive: begun at 1000 with 500 to go, it still holds at 1499 and is
// over at exactly 1500. The start is not 0, so a wait measured from zero would show up here.
TEST_F(PathActionTest, PlainWaitEndsAfterItsTime)
{
    mClock->ms = 1000;
    Load({Wait(500), SetVar(0, 1)});
    Fire();
    for (uint32_t t : {1000u, 1250u, 1499u})
    {
        Pass(t);
        EXPECT_EQ(Var(0), 0) << t;
    }
    Pass(1500);
    EXPECT_EQ(Var(0), 1);
}

// The time left in the bar falls from 700 to 100 and then jumps up to 1950. That rise is what ends
// the wait, as no pass ever sees the value reach 0.
TEST_F(PathActionTest, WaitForTheBarLineEndsAfterIt)
{
    Load({Wait(21, kSpecial), SetVar(0, 1)});
    mTrack->node = 0;
    Fire();
    const uint32_t left[] = {700, 400, 100};
    for (int i = 0; i < 3; ++i)
    {
        mFake->status.timeleftinbar = left[i];
        Pass(50 * static_cast<uint32_t>(i));
        EXPECT_EQ(Var(0), 0) << i;
    }
    mFake->status.timeleftinbar = 1950; // the bar line has passed
    Pass(150);
    EXPECT_EQ(Var(0), 1);
}

// 5 * 3 is 15 and 5 - 7 is -2, so results keep their sign. Operations 4 and 5 with an operand of 0
// leave 0 in the variable.
TEST_F(PathActionTest, CalcOnVariables)
{
    Load({Calc(0, 3, 3), Calc(1, 4, 0), Calc(2, 5, 0), Calc(3, 2, 7)}, {5, 5, 5, 5});
    Fire();
    Pass(0);
    EXPECT_EQ(Var(0), 15);
    EXPECT_EQ(Var(1), 0);
    EXPECT_EQ(Var(2), 0);
    EXPECT_EQ(Var(3), -2);
}

TEST_F(PathActionTest, SpecialValuesAreLimited)
{
    Load({});
    PATHEVENT ev{};
    struct Case
    {
        // Field 6 is held to -7..7 and field 8 to 0..127, while field 1 keeps 99 as written. Each
        // case writes and then reads back, so the limit may act on either side.
        int field, value, expect;
    } cases[] = {{6, 12, 7}, {6, -9, -7}, {6, 3, 3}, {8, 200, 127}, {8, -5, 0}, {7, 13, 5}, {1, 99, 99}};
    for (const Case &c : cases)
    {
        PATHI_setvalue(c.field, kSpecial, c.value, mTrack, &ev);
        EXPECT_EQ(PATHI_getvalue(c.field, kSpecial, mTrack, &ev), c.expect) << c.field << " " << c.value;
    }
    EXPECT_EQ(mFake->mDryLevel, 0);
    // Writes to read-only values change nothing; unknown fields read as themselves.
    PATHI_setvalue(2, kSpecial, 2, mTrack, &ev);
    EXPECT_EQ(mTrack->node, -1);
    EXPECT_EQ(PATHI_getvalue(99, kSpecial, mTrack, &ev), 99);
    EXPECT_EQ(PATHI_getvalue(42, kInt, mTrack, &ev), 42);
}

// Reading field 11 works out where the track would go, node 2 from node 1, without moving the
// track or starting a node.
TEST_F(PathActionTest, NextNodeIsAPreview)
{
    Load({});
    mTrack->node = 1;
    PATHEVENT ev{};
    EXPECT_EQ(PATHI_getvalue(11, kSpecial, mTrack, &ev), 2);
    EXPECT_EQ(mTrack->node, 1);
    EXPECT_TRUE(mFake->plays.empty());
}

// A branch that is held back stays queued and is tried again in each pass. Once nobranch is
// cleared, the next pass plays node 2, moves the track there and releases the event.
TEST_F(PathActionTest, BranchWaitsWhileBranchingIsOff)
{
    MapAction branch;
    branch.type = PATHACTION_BRANCHTO;
    branch.Act(31, 16, 2).Act(15, 8, -1);
    Load({branch});
    mTrack->node = 0;
    mTrack->nobranch = 1;
    Fire();
    Pass(0);
    Pass(50);
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(mFake->plays.empty());
    mTrack->nobranch = 0;
    Pass(100);
    ASSERT_EQ(mFake->plays.size(), 1u);
    EXPECT_EQ(mFake->plays[0].node, 2);
    EXPECT_EQ(mTrack->node, 2);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(PathActionTest, BranchNotTakenRollsBack)
{
    MapAction branch;
    branch.type = PATHACTION_BRANCHTO;
    branch.Act(31, 16, 2).Act(15, 8, -1);
    Load({branch});
    mTrack->node = 0;
    // Two ways to fail: first the track is not ready, then it is ready but the play call returns
    // -1. After both, the track must still be on node 0 and the event still queued for another
    // try.
    mFake->ready = 0;
    Fire();
    Pass(0);
    EXPECT_EQ(mTrack->node, 0);
    EXPECT_EQ(Queued(), 1);
    mFake->ready = 1;
    mFake->playResult = -1;
    Pass(50);
    EXPECT_EQ(mTrack->node, 0);
    EXPECT_EQ(mTrack->nodebeat, -1);
    EXPECT_EQ(Queued(), 1);
}
} // namespace

namespace
{
// Global because the callback is a plain function with no context argument. It outlives a test, so
// the test that uses it clears it before and after.
std::vector<std::vector<int>> gCalls;

void EventAction(int handle, int id, int value)
{
    gCalls.push_back({handle, id, value});
}

TEST_F(PathActionTest, ActionsReachTheGameTheTrackAndOtherEvents)
{
    MapAction callback;
    callback.type = PATHACTION_CALLBACK;
    callback.Act(31, 16, -4).Act(15, 0, 12);
    // Bit 15 asks for a pause. resumeLater leaves it out and gives 100 instead, so the track is
    // released 100 ms later.
    MapAction pauseNow;
    pauseNow.type = PATHACTION_PAUSE;
    pauseNow.Act(15, 15, 1);
    MapAction resumeLater;
    resumeLater.type = PATHACTION_PAUSE;
    resumeLater.Act(31, 16, 100);
    MapAction another;
    another.type = PATHACTION_EVENT;
    another.Act(31, 8, 1);
    MapAction otherVoices = SetVar(1, 7);
    otherVoices.track = 0x2F000001; // only tracks that are not their slot's main voice
    gCalls.clear();
    // The event fires itself, and the condition keeps that from going on without end. The first
    // copy sees variable 0 at 0, fires the second and counts to 1; the second sees 1 < 1 fail,
    // skips the firing and counts to 2.
    Load({callback, pauseNow, resumeLater, Cond(1, kLess, 0, 1, kVar), another, Cond(4), Calc(0, 1, 1), otherVoices});
    PATH_callbacks(nullptr, nullptr, &EventAction);
    Fire();
    mClock->ms = 0;
    PATHI_servicetask();
    // Once from each copy: the second copy, fired by the first, runs in the same pass.
    EXPECT_EQ(gCalls, (std::vector<std::vector<int>>{{0x11000001, 12, -4}, {0x11000001, 12, -4}}));
    EXPECT_EQ(mTrack->paused, 1u);
    EXPECT_EQ(mFake->pausedNow, 1);
    EXPECT_EQ(mTrack->resumeat, 100u);
    // The track is its slot's main voice: the last action reaches no track and stays pending.
    EXPECT_EQ(Var(1), 0);
    EXPECT_EQ(Queued(), 2);
    // The copy fired by the action ran too: its counter passed the condition.
    EXPECT_EQ(Var(0), 2);
    Pass(100);
    EXPECT_EQ(mTrack->paused, 0u);
    gCalls.clear();
}
} // namespace
