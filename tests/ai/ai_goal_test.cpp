/*
 * Checks how a goal picks, switches, updates and destroys its actions, which actions each
 * registered goal adds, and how the performance limiter follows a requested speed. The selection
 * tests fill a bare goal with scripted actions, set their answers, call ChooseAction or Update,
 * and then read one shared log that records every call in order. Log and id counter are static, so
 * they have to be reset around each test for ids to match positions in the goal's list. The
 * catalogue tests instead create real goals through the factory and compare their lists with a
 * table.
 */
#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "support/ai_fixture.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// An action whose answers a test sets; it writes every call the goal makes into a shared log.
class ScriptedAction : public AIAction
{
  public:
    // Ids follow construction order from a counter that is reset before each test. The first
    // action added to the goal is therefore 0, the second 1, and the id in a log line equals the
    // index in the goal's list.
    ScriptedAction(AIActionParams *params, float score) : AIAction(params, score), mId(sNextId++) {}
    ~ScriptedAction() override { Log("destroyed"); }

    bool attemptable = false;
    bool finished = false;

    bool CanBeAttempted(float dT) override
    {
        Log("can", dT);
        return attemptable;
    }
    bool IsFinished() override
    {
        Log("finished?");
        return finished;
    }
    void OnBehaviorChange(const UCrc32 &) override { Log("change"); }
    void BeginAction(float dT) override { Log("begin", dT); }
    void FinishAction(float dT) override { Log("finish", dT); }
    void Update(float dT) override { Log("update", dT); }

    static inline std::vector<std::string> sLog;
    static inline int sNextId = 0;

  private:
    // A negative dT means the call carries no time, so none is written. Otherwise the time is cut
    // to four characters: 0.25 becomes "0.250000" and then "0.25", which gives lines such as "1
    // begin 0.25". Two decimals survive only for times below 10.
    void Log(const char *what, float dT = -1.0f)
    {
        std::string line = std::to_string(mId) + " " + what;
        if (dT >= 0.0f)
            line += " " + std::to_string(dT).substr(0, 4);
        sLog.push_back(line);
    }
    int mId;
};

// The score is a template argument in tenths because the prototype takes a plain function pointer
// with no room for a score: ConstructScripted<1> gives 0.1 and ConstructScripted<10> gives 1.0.
template <int ScoreTenths>
AIAction *ConstructScripted(AIActionParams *params)
{
    return new ScriptedAction(params, static_cast<float>(ScoreTenths) / 10.0f);
}

// Constructing these at namespace scope enters them under their names before the tests run, so
// AddAction can find them just as it finds real actions.
AIAction::Prototype gScore0(UCrc32("GoalTestAction0"), &ConstructScripted<0>);
AIAction::Prototype gScore01(UCrc32("GoalTestAction01"), &ConstructScripted<1>);
AIAction::Prototype gScore1(UCrc32("GoalTestAction1"), &ConstructScripted<10>);

const char *NameOfScore(float score)
{
    // Only three scores exist: 1 and above maps to the 1.0 action, anything else above 0 to the
    // 0.1 action, and the rest to the 0 action. A case with a score of 0.5 would silently run with
    // 0.1.
    if (score >= 1.0f)
        return "GoalTestAction1";
    return score > 0.0f ? "GoalTestAction01" : "GoalTestAction0";
}

class AIGoalTest : public ::testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // The goal goes before the log is cleared, because destroying its actions writes to the
        // log. A test that deletes the goal itself must null the pointer, which makes this delete
        // do nothing.
        delete goal;
        goal = nullptr;
        Reset();
    }
    static void Reset()
    {
        ScriptedAction::sLog.clear();
        ScriptedAction::sNextId = 0;
    }

    // A bare goal holding one scripted action per score, in order.
    AIGoal &Goal(const std::vector<float> &scores)
    {
        // The pointer is overwritten without a delete, so a test calls this at most once.
        goal = new AIGoal(&car);
        for (float s : scores)
            goal->AddAction(NameOfScore(s));
        return *goal;
    }
    // The unchecked cast holds only while every action in the goal is a ScriptedAction, which is
    // why the catalogue tests don't use it.
    ScriptedAction &Act(int i) { return *static_cast<ScriptedAction *>(goal->GetActions()[i]); }
    int CurrentIndex() const
    {
        for (unsigned int i = 0; i < goal->GetActions().size(); ++i)
            if (goal->GetActions()[i] == goal->GetCurrentAction())
                return static_cast<int>(i);
        return -1;
    }
    // Makes action i current through the goal itself, then forgets the calls that took.
    void MakeCurrent(int i)
    {
        // With only action i willing, a goal that has no current action can choose nothing else.
        // Afterwards the others still refuse, so a test that wants them to compete has to switch
        // them on.
        for (unsigned int k = 0; k < goal->GetActions().size(); ++k)
            Act(static_cast<int>(k)).attemptable = static_cast<int>(k) == i;
        goal->ChooseAction(0.1f);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on.
        ASSERT_EQ(CurrentIndex(), i);
        ScriptedAction::sLog.clear();
    }

    aitest::TestCar car;
    AIGoal *goal = nullptr;
};

struct SelectionCase
{
    const char *name;
    std::vector<float> scores;
    int current; // -1: none
    bool currentFinished;
    std::vector<bool> attemptable;
    int expected;
};

class AIGoalSelection : public AIGoalTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(AIGoalSelection, TakesTheBestAttemptableAction)
{
    const SelectionCase &c = GetParam();
    Goal(c.scores);
    if (c.current >= 0)
        MakeCurrent(c.current);
    // These flags replace the ones MakeCurrent left behind, so they have to be set after it. The
    // same goes for the finished flag below.
    for (unsigned int i = 0; i < c.attemptable.size(); ++i)
        Act(static_cast<int>(i)).attemptable = c.attemptable[i];
    if (c.current >= 0)
        Act(c.current).finished = c.currentFinished;

    goal->ChooseAction(0.25f);

    EXPECT_EQ(CurrentIndex(), c.expected);
    std::vector<std::string> switches;
    // The trailing space in "finish " matters: without it the query line "0 finished?" would count
    // as a switch.
    for (const std::string &line : ScriptedAction::sLog)
        if (line.find("begin") != std::string::npos || line.find("finish ") != std::string::npos)
            switches.push_back(line);
    std::vector<std::string> expectedSwitches;
    // No switch may be logged when the choice stays the same, which includes -1 staying -1.
    // Otherwise the old action finishes first, if there was one, and then the new one begins, both
    // with the time given to ChooseAction.
    if (c.expected != c.current)
    {
        if (c.current >= 0)
            expectedSwitches.push_back(std::to_string(c.current) + " finish 0.25");
        expectedSwitches.push_back(std::to_string(c.expected) + " begin 0.25");
    }
    EXPECT_EQ(switches, expectedSwitches);
}

// The expected results fit one pass over the list in order: an attemptable action is taken when
// its score is at least the best so far, so the last of equals wins. An unfinished current action
// sets the first bar with its own score; a finished one sets none. With scores 1, 0.1, 0, 1 and
// action 0 finished, action 1 is taken at 0.1, action 2 falls short with 0, and action 3 wins with
// 1.
INSTANTIATE_TEST_SUITE_P(
    Rule, AIGoalSelection,
    ::testing::Values(
        SelectionCase{"NoCurrentLastOfEqualBestWins", {0, 0.1f, 0.1f, 0}, -1, false, {true, true, true, true}, 2},
        SelectionCase{"NoCurrentScoreZeroTaken", {0}, -1, false, {true}, 0},
        SelectionCase{"NoCurrentNothingAttemptable", {1, 0.1f}, -1, false, {false, false}, -1},
        SelectionCase{"EqualScoreDisplacesUnfinished", {0.1f, 0.1f}, 0, false, {true, true}, 1},
        SelectionCase{"LowerScoreWaitsForUnfinished", {1, 0.1f}, 0, false, {true, true}, 0},
        SelectionCase{"HigherScoreNotAttemptable", {0.1f, 1}, 0, false, {true, false}, 0},
        SelectionCase{"HigherScoreTakesOver", {0, 0.1f, 1}, 1, false, {true, true, true}, 2},
        SelectionCase{"FinishedGivesWayToLowerScore", {1, 0}, 0, true, {true, true}, 1},
        SelectionCase{"FinishedFirstTakenThenNoLower", {1, 0.1f, 0}, 0, true, {true, true, true}, 1},
        SelectionCase{"FinishedFirstTakenThenEqualOrHigher", {1, 0.1f, 0, 1}, 0, true, {true, true, true, true}, 3},
        SelectionCase{"FinishedKeptWhenNothingElse", {0.1f, 1}, 0, true, {true, false}, 0}),
    [](const ::testing::TestParamInfo<SelectionCase> &info) { return std::string(info.param.name); });

TEST_F(AIGoalTest, AsksEachActionOnceAndNeverTheCurrentOne)
{
    Goal({0.1f, 0, 1});
    MakeCurrent(0);
    Act(1).attemptable = false;
    Act(2).attemptable = false;

    goal->ChooseAction(0.5f);

    // Action 1 scores 0, below the current action's 0.1, and is asked all the same. A change that
    // compares scores first and skips the question would alter this log.
    EXPECT_EQ(ScriptedAction::sLog, (std::vector<std::string>{"0 finished?", "1 can 0.50", "2 can 0.50"}));
}

TEST_F(AIGoalTest, FinishedActionStaysCurrentAndKeepsUpdating)
{
    Goal({0.1f, 1});
    MakeCurrent(0);
    Act(0).finished = true;

    // Action 1 refuses, so being finished alone doesn't remove the current action: each Update
    // keeps it and passes the time on to it.
    goal->Update(0.5f);
    goal->Update(0.5f);

    EXPECT_EQ(CurrentIndex(), 0);
    EXPECT_EQ(std::count(ScriptedAction::sLog.begin(), ScriptedAction::sLog.end(), "0 update 0.50"), 2);
}

TEST_F(AIGoalTest, EqualScoresSwapOnEveryUpdate)
{
    // An equal score is enough to displace an unfinished action, so with two willing actions of
    // score 0.1 the one not current wins each time: 1, 0, 1, 0.
    Goal({0.1f, 0.1f});
    MakeCurrent(0);
    Act(0).attemptable = true;
    Act(1).attemptable = true;

    std::vector<int> currents;
    for (int i = 0; i < 4; ++i)
    {
        goal->Update(0.1f);
        currents.push_back(CurrentIndex());
    }

    EXPECT_EQ(currents, (std::vector<int>{1, 0, 1, 0}));
    // Each turn finishes the old action before the new one begins, and the new one updates.
    std::vector<std::string> firstTurn(ScriptedAction::sLog.begin(), ScriptedAction::sLog.begin() + 5);
    // One Update is a choice followed by an update of whatever is then current, which makes five
    // log lines when a switch happens.
    EXPECT_EQ(firstTurn, (std::vector<std::string>{"0 finished?", "1 can 0.10", "0 finish 0.10", "1 begin 0.10",
                                                   "1 update 0.10"}));
}

TEST_F(AIGoalTest, BehaviourChangeReachesEveryAction)
{
    Goal({0, 0.1f, 1});
    MakeCurrent(1);

    goal->OnBehaviorChange(UCrc32("BEHAVIOR_MECHANIC_INPUT"));

    EXPECT_EQ(ScriptedAction::sLog, (std::vector<std::string>{"0 change", "1 change", "2 change"}));
}

TEST_F(AIGoalTest, DestructionDestroysEveryActionWithoutFinishing)
{
    Goal({0, 1});
    MakeCurrent(1);

    // Deleted here rather than in TearDown so that the log can still be read. Action 1 is current,
    // yet no "finish" line may appear for it.
    delete goal;
    goal = nullptr;

    EXPECT_EQ(ScriptedAction::sLog, (std::vector<std::string>{"0 destroyed", "1 destroyed"}));
}

TEST_F(AIGoalTest, NamesActionsAndAnswersForTheCurrentOne)
{
    Goal({0, 1});
    EXPECT_EQ(goal->GetActionName(), UCrc32());
    // With no current action the goal's name is the default key, but asking for that key must
    // still answer false. Comparing names alone would answer true.
    EXPECT_FALSE(goal->IsCurrentAction(UCrc32()));

    MakeCurrent(1);

    EXPECT_STREQ(Act(1).GetActionNameString(), "GoalTestAction1");
    EXPECT_EQ(goal->GetActionName(), UCrc32("GoalTestAction1"));
    EXPECT_TRUE(goal->IsCurrentAction(UCrc32("GoalTestAction1")));
    EXPECT_FALSE(goal->IsCurrentAction(UCrc32("GoalTestAction0")));
    EXPECT_EQ(Act(0).GetOwner(), static_cast<ISimable *>(&car));
    EXPECT_EQ(Act(0).GetAI(), nullptr); // the test car has no AI
}

TEST_F(AIGoalTest, UnknownActionIsSkippedAndTheRestKept)
{
    // Created before the actions are added, so that the report about the unknown name can be read
    // from it.
    testsupport::ReportLog log;
    goal = new AIGoal(&car);
    goal->AddAction("GoalTestAction0");
    goal->AddAction("GoalTestNoSuchAction");
    goal->AddAction("GoalTestAction1");

    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(goal->GetActions().size(), 2u);
    EXPECT_STREQ(Act(0).GetActionNameString(), "GoalTestAction0");
    EXPECT_STREQ(Act(1).GetActionNameString(), "GoalTestAction1");
    EXPECT_NE(log.Text().find("GoalTestNoSuchAction"), std::string::npos);
}

// A test car that is a player's.
class PlayerCar : public aitest::TestCar
{
  public:
    // This one answer is what makes the pursuit goal leave out its traffic action in the table's
    // player row.
    bool IsPlayer() const override { return true; }
};

bool IsRegisteredAction(const char *name)
{
    // Only the key is compared; whether the entry has a constructor is not looked at.
    for (AIAction::Prototype *p = AIAction::Prototype::GetHead(); p != nullptr; p = p->GetNext())
        if (p->GetSignature() == UCrc32(name))
            return true;
    return false;
}

struct CatalogueRow
{
    const char *goal;
    bool player;
    std::vector<const char *> actions;
};

// The goal's list holds its registered actions in catalogue order, and each action not registered
// yet was asked for and reported: the table holds whichever actions exist.
TEST(AIGoalCatalogue, EveryGoalAddsItsActionsInOrder)
{
    // Three goals, ram, pit and pull over, are expected to add this same list.
    const std::vector<const char *> ram = {"AIActionRam",        "AIActionPursuitOffRoad", "AIActionRace",
                                           "AIActionTooDamaged", "AIActionGetUnstuck",     "AIActionAirborne"};
    const std::vector<CatalogueRow> rows = {
        {"AIGoalNone", false, {"AIActionNone"}},
        {"AIGoalTraffic", false, {"AIActionTraffic"}},
        {"AIGoalPatrol", false, {"AIActionTraffic", "AIActionTooDamaged"}},
        {"AIGoalPursuit",
         false,
         {"AIActionPursuitOffRoad", "AIActionRace", "AIActionTraffic", "AIActionTooDamaged", "AIActionGetUnstuck",
          "AIActionAirborne"}},
        {"AIGoalPursuit",
         true,
         {"AIActionPursuitOffRoad", "AIActionRace", "AIActionTooDamaged", "AIActionGetUnstuck", "AIActionAirborne"}},
        {"AIGoalStopShort",
         false,
         {"AIActionStopShort", "AIActionTooDamaged", "AIActionGetUnstuck", "AIActionAirborne"}},
        {"AIGoalRam", false, ram},
        {"AIGoalPit", false, ram},
        {"AIGoalPullOver", false, ram},
        {"AIGoalHeadOnRam",
         false,
         {"AIActionHeadOnRam", "AIActionRace", "AIActionTooDamaged", "AIActionGetUnstuck", "AIActionAirborne"}},
        {"AIGoalStaticRoadBlock", false, {"AIActionStaticRoadBlock"}},
        {"AIGoalFleePursuit", false, {"AIActionRace", "AIActionTooDamaged", "AIActionGetUnstuck", "AIActionAirborne"}},
        {"AIGoalHeliPursuit", false, {"AIActionHeliPursuit", "AIActionTooDamaged"}},
        {"AIGoalHeliExit", false, {"AIActionHeliExit", "AIActionTooDamaged"}},
        {"AIGoalRacer", false, {"AIActionRace", "AIActionGetUnstuck"}},
    };
    for (const CatalogueRow &row : rows)
    {
        SCOPED_TRACE(std::string(row.goal) + (row.player ? " (player)" : ""));
        aitest::TestCar ai;
        PlayerCar player;
        ISimable *owner = row.player ? static_cast<ISimable *>(&player) : &ai;
        // A fresh log for each row, so a report made for an earlier goal can't satisfy this row's
        // search.
        testsupport::ReportLog log;
        AIGoal *goal = AIGoal::CreateInstance(UCrc32(row.goal), owner);
        ASSERT_NE(goal, nullptr);

        std::vector<std::string> registered, listed;
        for (const char *name : row.actions)
        {
            // The search includes the quotation marks, so a longer name that merely contains this
            // one doesn't match.
            if (IsRegisteredAction(name))
                registered.push_back(name);
            else
                EXPECT_NE(log.Text().find(std::string("\"") + name + "\""), std::string::npos) << name;
        }
        for (AIAction *action : goal->GetActions())
        {
            listed.push_back(action->GetActionNameString());
            EXPECT_EQ(action->GetActionName(), UCrc32(action->GetActionNameString()));
            EXPECT_EQ(action->GetOwner(), owner);
        }
        EXPECT_EQ(listed, registered);
        if (row.player)
        {
            // Comparing the lists isn't enough here: an unregistered traffic action would be
            // absent anyway. The log shows that it wasn't even asked for.
            EXPECT_EQ(log.Text().find("AIActionTraffic"), std::string::npos);
        }
        delete goal;
    }
}

TEST(AIGoalCatalogue, PullOverIsARamGoalToldApartByItsKey)
{
    EXPECT_EQ(kPullOverGoal, UCrc32("AIGoalPullOver"));
    EXPECT_FALSE(kPullOverGoal == UCrc32("AIGoalRam"));
    // The base class's own name is treated like an unknown one: both give null.
    EXPECT_EQ(AIGoal::CreateInstance(UCrc32("AIGoal"), nullptr), nullptr);
    EXPECT_EQ(AIGoal::CreateInstance(UCrc32("AIGoalNoSuchGoal"), nullptr), nullptr);
}

TEST(AIGoalCatalogue, NoneWaitsForItsFirstUpdateAndThenLeavesTheCarAlone)
{
    aitest::TestCar car;
    AIGoal *goal = AIGoal::CreateInstance(UCrc32("AIGoalNone"), &car);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->GetCurrentAction(), nullptr);
    goal->Update(0.1f);
    EXPECT_EQ(goal->GetCurrentAction(), nullptr); // "AIActionNone" can never be attempted
    delete goal;
}

struct LimiterCase
{
    const char *name;
    float start;
    float speed, maxspeed, maxaccel, dt;
    float expected;
};

class PerformanceLimiter : public ::testing::TestWithParam<LimiterCase>
{
};

TEST_P(PerformanceLimiter, FollowsTheRequestedSpeed)
{
    const LimiterCase &c = GetParam();
    performance_limiter limiter;
    limiter.init(c.start);
    // The start value is returned as given, even the negative one; only update brings it to a
    // magnitude.
    EXPECT_EQ(limiter.get_speed_limit(), c.start);
    limiter.update(c.speed, c.maxspeed, c.maxaccel, c.dt);
    EXPECT_NEAR(limiter.get_speed_limit(), c.expected, 1e-4f);
}

// Each result is the starting limit after the drop, plus maxaccel x dt, capped at maxspeed. A
// limit below the speed starts from the speed: 5 becomes 10, then 10 + 20 x 0.1 = 12. In reverse
// the magnitude counts: -5 gives 5 + 10 x 0.1 = 6, or 4 when maxspeed is 4. A start of -8 at speed
// -2 gives 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(Update, PerformanceLimiter,
                         ::testing::Values(
                             // The gap of 10 closes at once (0.1 x (10 / 1.3888889)^2 > 1), then the limit rises.
                             LimiterCase{"LargeGapDropsAtOnce", 20, 10, 30, 40, 0.1f, 14},
                             LimiterCase{"RiseCappedAtMaxSpeed", 20, 10, 12, 1000, 0.1f, 12},
                             // Gap 0.5: t = 0.36, the limit sinks by 0.1 x 0.1296 x 0.5.
                             LimiterCase{"SmallGapSinksSlowly", 10.5f, 10, 30, 0, 0.1f, 10.5f - 0.00648f},
                             LimiterCase{"AboveTheLimitStartsFromTheSpeed", 5, 10, 30, 20, 0.1f, 12},
                             LimiterCase{"ReverseBoundsTheMagnitude", 3, -5, 30, 10, 0.1f, 6},
                             LimiterCase{"ReverseCappedAtMaxSpeed", 3, -5, 4, 10, 0.1f, 4},
                             LimiterCase{"NegativeStartStaysNonNegative", -8, -2, 30, 10, 0.1f, 3}),
                         [](const ::testing::TestParamInfo<LimiterCase> &info)
                         { return std::string(info.param.name); });

TEST(PerformanceLimiterSteps, DropsToTheSpeedThenRisesByMaxAccel)
{
    performance_limiter limiter;
    limiter.init(20);
    limiter.update(10, 1000, 0, 0.1f); // maxaccel 0 shows the drop alone
    EXPECT_FLOAT_EQ(limiter.get_speed_limit(), 10);
    // Speed and limit are now equal, so there is no gap to close and only the rise shows: 10 + 50
    // x 0.1 = 15.
    limiter.update(10, 1000, 50, 0.1f);
    EXPECT_FLOAT_EQ(limiter.get_speed_limit(), 15);
}
} // namespace
