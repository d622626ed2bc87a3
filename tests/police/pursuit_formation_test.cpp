/*
 * Pins down the slot tables, finisher figures and Update behaviour of the pursuit formations. The
 * table tests build a formation and compare its slots, in order, with literal rows through
 * ExpectSlots. The Update tests feed a formation a FinisherPursuit, whose time to the finisher and
 * target the test sets directly, and check how the slots move. Only the herd column test needs a
 * real road and cars; the others run without a scenario.
 */
#include "police/pursuit_formation.h"

#include "ai/ai_target.h"
#include "physics/pvehicle.h"
#include "police/cop_fakes.h"
#include "support/ai_scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Slot = PursuitFormation::TargetOffset;

// A pursuit whose finisher is due in `toFinisher` s; its target is no perpetrator.
class FinisherPursuit : public coptest::TestPursuit
{
  public:
    FinisherPursuit() : target(nullptr) {}
    float toFinisher = 0.0f;
    AITarget target;
    float TimeToFinisherAttempt() const override { return toFinisher; }
    // The override is const but must hand out a mutable target, hence the cast; the object itself
    // is not const in these tests.
    AITarget *GetTarget() const override { return const_cast<AITarget *>(&target); }
};

// The tolerance allows for float rounding in products such as 14 * 0.85f.
void ExpectVector(const UMath::Vector3 &v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

struct SlotRow
{
    float x, z;
    int minTargets;
};

// Compares slots by index, so a changed order fails as well as a changed value. It expects y to be
// 0 and one goal shared by all rows; in-position offsets are left to the callers.
void ExpectSlots(const PursuitFormation &formation, const std::vector<SlotRow> &rows, UCrc32 goal)
{
    const std::vector<Slot> &slots = formation.GetTargetOffsets();
    // Must be fatal: the loop below indexes slots by the row count.
    ASSERT_EQ(slots.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectVector(slots[i].mOffset, rows[i].x, 0.0f, rows[i].z);
        EXPECT_EQ(slots[i].mMinTargets, rows[i].minTargets);
        EXPECT_EQ(slots[i].mInPositionGoal, goal);
    }
}
} // namespace

TEST(PursuitFormation, BaseHasNoSlotsAndTheStandardFinisherTimes)
{
    PursuitFormation f;
    EXPECT_EQ(f.GetMaxCops(), 0u);
    EXPECT_EQ(f.GetMinFinisherCops(), 1u);
    EXPECT_FALSE(f.GetHasFinisher());
    EXPECT_FLOAT_EQ(f.GetFinisherTolerance(), 1.0f);
    EXPECT_FLOAT_EQ(f.GetFinisherTime(), 2.0f);
    EXPECT_FLOAT_EQ(f.GetTimeToFinisher(), 4.0f);
    f.AddTargetOffset({1, 2, 3}, 5, UCrc32("AIGoalPit"), {4, 5, 6});
    ASSERT_EQ(f.GetTargetOffsets().size(), 1u);
    ExpectVector(f.GetTargetOffsets()[0].mInPositionOffset, 4, 5, 6);
    f.Reset();
    EXPECT_TRUE(f.GetTargetOffsets().empty());
}

TEST(PursuitFormation, FollowAndStaggerTables)
{
    FollowFormation follow(3);
    ExpectSlots(follow, {{0, -13, 1}, {3.5f, -13, 2}, {-3.5f, -13, 2}, {0, -17, 3}, {3.5f, -17, 4}, {-3.5f, -17, 4}},
                UCrc32());
    // The cap is six although the constructor was given 3, so it is not simply that argument; the
    // stagger formation below, built with 0, has the same cap.
    EXPECT_EQ(follow.GetMaxCops(), 6u);
    EXPECT_FALSE(follow.GetHasFinisher());

    StaggerFollowFormation stagger(0);
    ExpectSlots(stagger, {{0, -13, 1}, {0, 13, 1}, {3.5f, -13, 2}, {-3.5f, 13, 2}, {-3.5f, -13, 3}, {3.5f, 13, 3}},
                UCrc32());
    EXPECT_EQ(stagger.GetMaxCops(), 6u);
    for (const Slot &slot : stagger.GetTargetOffsets())
        ExpectVector(slot.mInPositionOffset, 0, 0, 0);
}

TEST(PursuitFormation, PitAndHerdTables)
{
    PitFormation pit(2);
    ExpectSlots(pit, {{4, -2.7f, 1}, {-4, -2.7f, 1}}, UCrc32("AIGoalPit"));
    // The in-position offset lies across the target from the slot: the slot at x = 4 leads to x =
    // -10, and the one at -4 to 10, with z unchanged.
    ExpectVector(pit.GetTargetOffsets()[0].mInPositionOffset, -10, 0, -2.7f);
    ExpectVector(pit.GetTargetOffsets()[1].mInPositionOffset, 10, 0, -2.7f);
    // Two slots but a cap of one cop: the slots are alternative sides, not places for a pair.
    EXPECT_EQ(pit.GetMaxCops(), 1u);
    EXPECT_TRUE(pit.GetHasFinisher());
    EXPECT_EQ(pit.GetMinFinisherCops(), 1u);
    EXPECT_FLOAT_EQ(pit.GetFinisherTolerance(), 0.5f);
    EXPECT_FLOAT_EQ(pit.GetTimeToFinisher(), 1.2f);
    EXPECT_FLOAT_EQ(pit.GetFinisherTime(), 2.0f);

    HerdFormation herd(1);
    ExpectSlots(herd, {{-3, 0, 1}, {-3, 5, 2}, {-3, -5, 3}}, UCrc32());
    EXPECT_EQ(herd.GetMaxCops(), 3u);
}

TEST(PursuitFormation, BoxInWithoutPerpetratorSqueezesByHalf)
{
    FinisherPursuit pursuit;
    BoxInFormation box(4, &pursuit);
    ExpectSlots(box, {{0, 14, 1}, {-3.5f, 0, 2}, {3.5f, 0, 2}, {0, -7.5f, 4}}, UCrc32("AIGoalRam"));
    const std::vector<Slot> &slots = box.GetTargetOffsets();
    ExpectVector(slots[0].mInPositionOffset, 0, 0, -0.5f);
    // The sides and the rear keep 0.45 of their base distance: 3.5 * 0.45 = 1.575 and 7.5 * 0.45 =
    // 3.375. The front slot does not follow that ratio; it goes from 14 to -0.5.
    ExpectVector(slots[1].mInPositionOffset, -1.575f, 0, 0);
    ExpectVector(slots[2].mInPositionOffset, 1.575f, 0, 0);
    ExpectVector(slots[3].mInPositionOffset, 0, 0, -3.375f);
    EXPECT_EQ(box.GetMaxCops(), 4u);
    EXPECT_TRUE(box.GetHasFinisher());
    EXPECT_EQ(box.GetMinFinisherCops(), 2u);
    EXPECT_FLOAT_EQ(box.GetFinisherTime(), 2.0f);
}

TEST(PursuitFormation, BoxInClosesToSeventyPercentAsTheFinisherNears)
{
    FinisherPursuit pursuit;
    BoxInFormation box(4, &pursuit);
    // The scale runs linearly from 1 at the full build-up time to 0.7 when the finisher is due,
    // that is 1 - 0.3 * (1 - toFinisher / GetTimeToFinisher()). Halfway gives 0.85, so the front
    // slot moves from 14 to 11.9, and finally to 9.8.
    pursuit.toFinisher = box.GetTimeToFinisher(); // the build-up starts: base positions
    box.Update(0.25f, &pursuit);
    ExpectVector(box.GetTargetOffsets()[0].mOffset, 0, 0, 14);
    pursuit.toFinisher = 0.5f * box.GetTimeToFinisher();
    box.Update(0.25f, &pursuit);
    ExpectVector(box.GetTargetOffsets()[0].mOffset, 0, 0, 14 * 0.85f);
    pursuit.toFinisher = 0.0f; // due
    box.Update(0.25f, &pursuit);
    ExpectVector(box.GetTargetOffsets()[0].mOffset, 0, 0, 14 * 0.7f);
    ExpectVector(box.GetTargetOffsets()[1].mOffset, -3.5f * 0.7f, 0, 0);
    ExpectVector(box.GetTargetOffsets()[3].mOffset, 0, 0, -7.5f * 0.7f);
    // Scaled from the base each time, never compounded.
    box.Update(0.25f, &pursuit);
    // Scaling the already scaled slot would give 14 * 0.49 = 6.86 instead of 9.8.
    ExpectVector(box.GetTargetOffsets()[0].mOffset, 0, 0, 14 * 0.7f);
}

TEST(PursuitFormation, RollingBlockLineAndTightening)
{
    FinisherPursuit pursuit;
    RollingBlockFormation block(4, &pursuit);
    ExpectSlots(block, {{0, 14, 1}, {-2.5f, 14, 2}, {2.5f, 14, 2}, {-5, 14, 3}, {5, 14, 3}}, UCrc32("AIGoalRam"));
    // q = 1 - 0.8 * 0.5 = 0.6; z = 2 - 5 * 0.5.
    ExpectVector(block.GetTargetOffsets()[3].mInPositionOffset, -3.0f, 0, -0.5f);
    ExpectVector(block.GetTargetOffsets()[2].mInPositionOffset, 1.5f, 0, -0.5f);
    // One fewer than the five slots, so the line is never filled completely.
    EXPECT_EQ(block.GetMaxCops(), 4u);
    EXPECT_EQ(block.GetMinFinisherCops(), 2u);
    pursuit.toFinisher = 0.0f; // f = 0.4 * 0.5: 80 %
    block.Update(0.25f, &pursuit);
    // Both axes shrink together: x goes from 5 to 4 and z from 14 to 11.2.
    ExpectVector(block.GetTargetOffsets()[4].mOffset, 4.0f, 0, 14 * 0.8f);
}

TEST(PursuitFormation, HerdKeepsItsColumnBesideTheTargetsKerbLane)
{
    // The chase route's one-way road: two traffic lanes 1.75 m either side of its centre line, so
    // the column stands d - 1.75 + 2 m off (1 to 3 m), d the target's offset from the centre.
    auto scenario = testsupport::AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const struct
    {
        float across; // m east of the centre line, driving north
        float along;  // m, apart so that the cars stand clear of each other
        // The sum is d + 0.25, then clamped: 0 gives 0.25, raised to 1; 1 gives 1.25; 2 gives
        // 2.25; 4 gives 4.25, cut to 3. The rows thus cover both limits and the span between them.
        float column; // m, the slots' lateral distance
    } rows[] = {{0.0f, 50.0f, 1.0f}, {1.0f, 70.0f, 1.25f}, {2.0f, 130.0f, 2.25f}, {4.0f, 150.0f, 3.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.across);
        // Cars from earlier rows stay in the scenario, which is why the rows also differ in their
        // distance along the road.
        const int car = scenario->AddVehicle("AIVehicle", {row.across, 0.5f, row.along}, {0.0f, 0.0f, 1.0f});
        ASSERT_GE(car, 0);
        // A new pursuit and formation per row keep one row's column from carrying into the next.
        FinisherPursuit pursuit;
        pursuit.target.Aquire(scenario->Vehicle(car));
        HerdFormation herd(3);
        herd.Update(0.25f, &pursuit);
        for (const Slot &slot : herd.GetTargetOffsets())
            EXPECT_NEAR(slot.mOffset.x, -row.column, 0.05f);
        // Only the lateral distance adapts; the spacing along the road stays as in the base table.
        EXPECT_NEAR(herd.GetTargetOffsets()[1].mOffset.z, 5.0f, 1e-6f);
    }
}

TEST(PursuitFormation, HerdStaysPutWithoutADrivingTarget)
{
    FinisherPursuit pursuit; // no target simable
    HerdFormation herd(3);
    herd.Update(0.25f, &pursuit);
    // With no car to locate on a road, Update leaves the base column of 3 m in place.
    EXPECT_FLOAT_EQ(herd.GetTargetOffsets()[0].mOffset.x, -3.0f);
}
