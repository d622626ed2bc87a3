#include "police/ai_pursuit.h"

#include "police/ipursuit_ai.h"
#include "police/pursuit_formation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ai_pursuit_formation_test
{

namespace
{
// A cop's pursuit AI that only records what the formation code tells it.
class SlotCop : public UTL::COM::Object, public IPursuitAI
{
  public:
    SlotCop() : UTL::COM::Object(1), IPursuitAI(this) {}

    int inPositionGoalsDone = 0;

    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override {}
    void SetInPursuit(bool) override {}
    bool GetInPursuit() const override { return true; }
    void StartPursuit(AITarget *, ISimable *) override {}
    void DoInPositionGoal() override { ++inPositionGoalsDone; }
    void EndPursuit() override {}
    AITarget *GetPursuitTarget() const override { return nullptr; }
    bool StartSupportGoal() override { return false; }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool v) override { mInFormation = v; }
    bool GetInFormation() const override { return mInFormation; }
    void SetInPosition(bool v) override { mInPosition = v; }
    bool GetInPosition() const override { return mInPosition; }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { mOffset = offset; }
    const UMath::Vector3 &GetPursuitOffset() const override { return mOffset; }
    void SetInPositionGoal(const UCrc32 &goal) override { mGoal = goal; }
    const UCrc32 &GetInPositionGoal() const override { return mGoal; }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { mInPositionOffset = offset; }
    const UMath::Vector3 &GetInPositionOffset() const override { return mInPositionOffset; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool) override {}
    bool GetChicken() const override { return false; }
    void SetDamagedByPerp(bool) override {}
    bool GetDamagedByPerp() const override { return false; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return 0.0f; }
    void ZeroTimeSinceTargetSeen() override {}
    bool CanSeeTarget(AITarget *) override { return true; }
    const UCrc32 &GetSupportGoal() const override { return mSupportGoal; }
    void SetSupportGoal(UCrc32 goal) override { mSupportGoal = goal; }
    void SetWithinEngagementRadius() override {}
    bool WasWithinEngagementRadius() const override { return false; }

    bool assigned() const { return mInFormation || mGoal != UCrc32() || mOffset.x != kUnset; }

    static constexpr float kUnset = -999.0f;

  private:
    bool mInFormation = false, mInPosition = false;
    UMath::Vector3 mOffset{kUnset, kUnset, kUnset}, mInPositionOffset{kUnset, kUnset, kUnset};
    UCrc32 mGoal, mSupportGoal;
};

struct Squad
{
    std::vector<std::unique_ptr<SlotCop>> owned;
    std::vector<IPursuitAI *> cops;
    std::vector<UMath::Vector3> positions;

    SlotCop &Add(const UMath::Vector3 &rel)
    {
        owned.push_back(std::make_unique<SlotCop>());
        cops.push_back(owned.back().get());
        positions.push_back(rel);
        return *owned.back();
    }
    SlotCop &operator[](size_t i) { return *owned[i]; }
};

void ExpectVector(const UMath::Vector3 &v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

std::vector<AIPursuit::FormationTarget> Picked(const PursuitFormation &formation, const Squad &squad)
{
    std::vector<AIPursuit::FormationTarget> targets;
    AIPursuit::EvenOutOffsets(formation, squad.positions, targets);
    return targets;
}

AIPursuit::FormationTarget Place(float x, float z)
{
    return {{x, 0.0f, z}, {0.0f, 0.0f, 0.0f}, UCrc32()};
}
} // namespace

TEST(PursuitFormationSlots, PitFillsOneSlotALaterSlotWinsTies)
{
    PitFormation pit(1);
    Squad squad;
    squad.Add({0.0f, 0.0f, -20.0f}); // straight behind: both slots equally far
    std::vector<AIPursuit::FormationTarget> targets = Picked(pit, squad);
    ASSERT_EQ(targets.size(), 1u);
    ExpectVector(targets[0].Offset, -4.0f, 0.0f, -2.7f);
    ExpectVector(targets[0].InPositionOffset, 10.0f, 0.0f, -2.7f);
    EXPECT_EQ(targets[0].Goal, UCrc32("AIGoalPit"));

    Squad right;
    right.Add({6.0f, 0.0f, -10.0f});
    right.Add({1.0f, 0.0f, -12.0f}); // more cops than the one slot: still one
    targets = Picked(pit, right);
    ASSERT_EQ(targets.size(), 1u);
    ExpectVector(targets[0].Offset, 4.0f, 0.0f, -2.7f);
}

TEST(PursuitFormationSlots, FollowFillsAsManySlotsAsCopsUpToSix)
{
    FollowFormation follow(0);
    Squad five;
    for (int i = 0; i < 5; ++i)
        five.Add({static_cast<float>(i) - 2.0f, 0.0f, -30.0f});
    std::vector<AIPursuit::FormationTarget> targets = Picked(follow, five);
    ASSERT_EQ(targets.size(), 5u);
    // The lowest priorities first: the three of the near row, then the middle of the far one.
    ExpectVector(targets[0].Offset, 0.0f, 0.0f, -13.0f);
    ExpectVector(targets[3].Offset, 0.0f, 0.0f, -17.0f);
    AIPursuit::AssignClosestOffsets(five.positions, five.cops, targets, true);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(five[i].GetInFormation()) << i;

    Squad seven;
    for (int i = 0; i < 7; ++i)
        seven.Add({static_cast<float>(i) - 3.0f, 0.0f, -30.0f});
    targets = Picked(follow, seven);
    ASSERT_EQ(targets.size(), 6u);
    AIPursuit::AssignClosestOffsets(seven.positions, seven.cops, targets, true);
    int inFormation = 0;
    for (size_t i = 0; i < 7; ++i)
        inFormation += seven[i].GetInFormation() ? 1 : 0;
    EXPECT_EQ(inFormation, 6);

    Squad none;
    EXPECT_TRUE(Picked(follow, none).empty());
}

TEST(PursuitFormationSlots, GreedyServesTheMostStrandedSlotFirst)
{
    // Cop 0 beside slot A, cop 1 between A and B; a nearest-first pick would give cop 1 slot A and
    // strand cop 0 far from B. Across distance counts in full, along a quarter.
    Squad squad;
    squad.Add({0.0f, 0.0f, 0.0f});
    squad.Add({4.0f, 0.0f, 0.0f});
    const std::vector<AIPursuit::FormationTarget> slots = {Place(3.0f, 0.0f), Place(10.0f, 0.0f)};
    AIPursuit::AssignClosestOffsets(squad.positions, squad.cops, slots, true);
    // Cop 0 is the most stranded (10 m from B): B goes to its nearest cop, cop 1; cop 0 takes A.
    ExpectVector(squad[0].GetPursuitOffset(), 3.0f, 0.0f, 0.0f);
    ExpectVector(squad[1].GetPursuitOffset(), 10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(squad[0].GetInFormation());

    // Along the heading counts a quarter: 20 m behind is 5 m, less than 6 m across, so the slot
    // across is this cop's farthest, served first.
    const std::vector<AIPursuit::FormationTarget> pair = {Place(6.0f, 0.0f), Place(0.0f, -20.0f)};
    Squad one;
    one.Add({0.0f, 0.0f, 0.0f});
    AIPursuit::AssignClosestOffsets(one.positions, one.cops, pair, false);
    ExpectVector(one[0].GetPursuitOffset(), 6.0f, 0.0f, 0.0f);
    EXPECT_FALSE(one[0].GetInFormation());
}

TEST(PursuitFormationSlots, EqualDistancesGoToTheFirstCop)
{
    Squad squad;
    squad.Add({-2.0f, 0.0f, 0.0f});
    squad.Add({2.0f, 0.0f, 0.0f});
    const std::vector<AIPursuit::FormationTarget> slots = {Place(0.0f, 0.0f)};
    AIPursuit::AssignClosestOffsets(squad.positions, squad.cops, slots, true);
    EXPECT_TRUE(squad[0].GetInFormation());
    EXPECT_FALSE(squad[1].GetInFormation());
}

TEST(PursuitFormationSlots, OutOfFormationGridAlternatesAheadAndBehind)
{
    const float expected[][2] = {{0, 25},      {0, -25}, {3.5f, 25}, {3.5f, -25}, {-3.5f, 25},
                                 {-3.5f, -25}, {0, 30},  {0, -30},   {3.5f, 30}};
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVector(AIPursuit::OutOfFormationOffset(i), expected[i][0], 0.0f, expected[i][1]);
    }
}

TEST(PursuitFormationCollapse, PseudoAngleCountsEighthsOfATurn)
{
    const struct
    {
        float a, c, angle;
    } rows[] = {
        {1, 0, 0},   {1, 1, 1},   {0, 1, 2},    {-1, 1, 3},   {-1, 0, -4},
        {1, -1, -1}, {0, -1, -2}, {-1, -1, -3}, {2, 1, 0.5f}, {-2, 1, 3.5f},
    };
    for (const auto &row : rows)
        EXPECT_FLOAT_EQ(AIPursuit::CollapseAngle(row.a, row.c), row.angle) << row.a << ", " << row.c;
}

TEST(PursuitFormationCollapse, SixCopsFourInsideTwoNearestOutside)
{
    Squad squad;
    std::vector<AIPursuit::CollapseCandidate> candidates;
    const float distances[] = {30, 8, 40, 10, 25, 50};
    const float angles[] = {1, -3, 0.5f, 2, -1, -0.2f};
    for (int i = 0; i < 6; ++i)
        candidates.push_back({&squad.Add({0, 0, 0}), angles[i], distances[i]});
    AIPursuit::PlaceCollapse(candidates, 4, 5, 9.0f);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(squad[i].GetInPositionGoal(), UCrc32("AIGoalPullOver")) << i;
        EXPECT_EQ(squad[i].inPositionGoalsDone, 1) << i;
    }
    // Outer ring (the 8 m and 10 m cops): the one nearer straight ahead (|2| < |-3|) ahead, the
    // other half a turn on.
    ExpectVector(squad[3].GetInPositionOffset(), 0, 0, 9);
    ExpectVector(squad[1].GetInPositionOffset(), 0, 0, -9);
    // Inner ring in angle order from the most nearly ahead (-0.2): -0.2, 0.5, 1, then -1 wraps.
    ExpectVector(squad[5].GetInPositionOffset(), 0, 0, 5);
    ExpectVector(squad[2].GetInPositionOffset(), 5, 0, 0);
    ExpectVector(squad[0].GetInPositionOffset(), 0, 0, -5);
    ExpectVector(squad[4].GetInPositionOffset(), -5, 0, 0);
}

TEST(PursuitFormationCollapse, RadiiAreRaisedToTheirMinimums)
{
    const struct
    {
        int inner;
        float outer;
        float expectInner, expectOuter;
    } rows[] = {{1, 2.0f, 3, 4}, {3, 2.0f, 3, 4}, {6, 6.5f, 6, 7}, {4, 12.0f, 4, 12}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.inner);
        Squad squad;
        std::vector<AIPursuit::CollapseCandidate> candidates = {{&squad.Add({}), 0.0f, 5.0f},
                                                                {&squad.Add({}), 0.0f, 50.0f}};
        AIPursuit::PlaceCollapse(candidates, 1, row.inner, row.outer);
        ExpectVector(squad[0].GetInPositionOffset(), 0, 0, row.expectOuter);
        ExpectVector(squad[1].GetInPositionOffset(), 0, 0, row.expectInner);
    }
    // No more candidates than may collapse: all on the inner ring.
    Squad squad;
    std::vector<AIPursuit::CollapseCandidate> few = {{&squad.Add({}), 0.0f, 5.0f}, {&squad.Add({}), 1.0f, 50.0f}};
    AIPursuit::PlaceCollapse(few, 4, 1, 2.0f);
    ExpectVector(squad[0].GetInPositionOffset(), 0, 0, 3);
    ExpectVector(squad[1].GetInPositionOffset(), 0, 0, -3);
}

TEST(PursuitFormationFinisher, BuildsUpWhileHeldAndWaitsForEnoughCops)
{
    BoxInFormation box(2, nullptr); // needs 2 cops in position, 4 s of holding
    bool start = true;
    // Spot on: the timer runs at full rate.
    float timer = AIPursuit::BuildUpTimer(box, 1.0f, 0.25f, 2, 0.0f, start);
    EXPECT_FLOAT_EQ(timer, 1.25f);
    EXPECT_FALSE(start);
    // A mean miss of 6 m (1.5 x the 4 m tolerance) runs it at half rate, 8 m stops it, more
    // winds it back, never below 0.
    EXPECT_FLOAT_EQ(AIPursuit::BuildUpTimer(box, 1.0f, 0.25f, 2, 12.0f, start), 1.125f);
    EXPECT_FLOAT_EQ(AIPursuit::BuildUpTimer(box, 1.0f, 0.25f, 2, 16.0f, start), 1.0f);
    EXPECT_FLOAT_EQ(AIPursuit::BuildUpTimer(box, 1.0f, 0.25f, 1, 20.0f, start), 0.75f);
    EXPECT_FLOAT_EQ(AIPursuit::BuildUpTimer(box, 0.1f, 0.25f, 1, 20.0f, start), 0.0f);
    // One cop in position at the threshold: held 0.01 s below it, as long as it stays alone.
    timer = AIPursuit::BuildUpTimer(box, 3.9f, 0.25f, 1, 0.5f, start);
    EXPECT_FLOAT_EQ(timer, 4.0f - 0.01f);
    EXPECT_FALSE(start);
    timer = AIPursuit::BuildUpTimer(box, timer, 0.25f, 1, 0.5f, start);
    EXPECT_FLOAT_EQ(timer, 4.0f - 0.01f);
    EXPECT_FALSE(start);
    // The second arrives: the finisher springs.
    AIPursuit::BuildUpTimer(box, timer, 0.25f, 2, 1.0f, start);
    EXPECT_TRUE(start);

    // The pit's tighter window (2 m) and shorter wait (1.2 s): one cop is enough.
    PitFormation pit(1);
    EXPECT_FLOAT_EQ(AIPursuit::BuildUpTimer(pit, 0.0f, 0.25f, 1, 3.0f, start), 0.125f);
    AIPursuit::BuildUpTimer(pit, 1.0f, 0.25f, 1, 0.0f, start);
    EXPECT_TRUE(start);
}

} // namespace ai_pursuit_formation_test
