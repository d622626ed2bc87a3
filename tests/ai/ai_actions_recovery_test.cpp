/*
 * Drives the AI recovery actions (get unstuck, too damaged, stop short, airborne) and a few goals
 * on a fake car, and checks the controls and drive requests they leave behind. The fixture hangs
 * fake interfaces on one car; a test sets their public fields, creates an action by name and calls
 * its methods by hand in the order a goal would need. CanBeAttempted of the unstuck and airborne
 * actions adds up time, so the number of calls and their dT are part of each case. A test that
 * swaps an interface under a living action must call OnBehaviorChange before using the action
 * again.
 */
#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "physics/behavior.h"
#include "police/ipursuit_ai.h"
#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/suspension_fake.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
// The defaults describe a healthy car that is not staging, so the too-damaged action is refused
// until a test sets destroyed.
class Vehicle : public aitest::TestVehicle
{
  public:
    explicit Vehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    bool destroyed = false;
    float shock = 0.0f;
    bool staging = false;
    bool IsStaging() const override { return staging; }
    float InShock() const override { return shock; }
    bool IsDestroyed() const override { return destroyed; }
};

// The controls as the actions leave them.
class Input : public simtest::FakeIInput
{
  public:
    // Set runs in the constructor body, after the member initialisers, so each axis and the hand
    // brake start at -1. No test expects -1, so a check for 0 passes only if the action really
    // wrote that control.
    explicit Input(UTL::COM::Object *owner) : simtest::FakeIInput(owner) { Set(-1.0f); }
    InputControls controls = {};
    float handBrake = 0.0f;
    // Starts on, so that finding it off proves the stop-short action wrote it.
    bool nos = true;

    // Every control at one value, to see which ones an action writes.
    void Set(float v)
    {
        controls.fGas = controls.fBrake = controls.fSteering = controls.fSteeringVertical = v;
        handBrake = v;
    }
    const InputControls &GetControls() const override { return controls; }
    void SetControlSteering(float v) override { controls.fSteering = v; }
    void SetControlGas(float v) override { controls.fGas = v; }
    void SetControlBrake(float v) override { controls.fBrake = v; }
    void SetControlNOS(bool on) override { nos = on; }
    void SetControlHandBrake(float v) override { handBrake = v; }
    void SetControlSteeringVertical(float v) override { controls.fSteeringVertical = v; }
};

// All four wheels are down by default; the airborne tests set onGround to 0 to lift the car.
class Suspension : public testsupport::AbortingSuspension
{
  public:
    explicit Suspension(UTL::COM::Object *owner) : AbortingSuspension(owner) {}
    int onGround = 4;
    int GetNumWheelsOnGround() const override { return onGround; }
};

// While modeling is false the airborne action must count no air time.
class CollisionBody : public simtest::FakeICollisionBody
{
  public:
    explicit CollisionBody(UTL::COM::Object *owner) : simtest::FakeICollisionBody(owner) {}
    bool modeling = true;
    bool IsModeling() const override { return modeling; }
};

// The AI of the car: the reverse override (a timer the test runs down), navigator resets and the
// drive requests the actions make.
class VehicleAI : public testsupport::AbortingVehicleAI
{
  public:
    explicit VehicleAI(aitest::TestCar &car) : AbortingVehicleAI(&car) {}
    float reverseOverride = 0.0f; // s left
    // Kept in call order, so a test can check both which lane was chosen and that no extra reset
    // was made.
    std::vector<eLaneSelection> resets;
    std::unique_ptr<WRoadNav> nav = std::make_unique<WRoadNav>();
    float driveSpeed = 0.0f;
    // Requests are only ORed in and not cleared here, so the value gathers the drive calls made
    // since the fixture was built.
    unsigned int flags = 0;
    int unspawns = 0;

    void SetReverseOverride(float time) override { reverseOverride = time; }
    // Nothing here counts the time down: an override runs until a test sets the field, and exactly
    // 0 already means ended.
    bool GetReverseOverride() const override { return reverseOverride > 0.0f; }
    void ResetDriveToNav(eLaneSelection selection) override { resets.push_back(selection); }
    WRoadNav *GetDriveToNav() override { return nav.get(); }
    void SetDriveSpeed(float speed) override { driveSpeed = speed; }
    void DoSteering() override { flags |= AIVehicle::kDriveSteering; }
    void DoGasBrake() override { flags |= AIVehicle::kDriveGasBrake; }
    void UnSpawn() override { ++unspawns; }

    unsigned int GetDriveFlags() const override { return flags; }
    float GetDriveSpeed() const override { return driveSpeed; }
};

// Only the breaker, the in-position offset and the end of a pursuit are backed by fields. Each
// other override aborts the whole test program, so an action or goal that starts to use one of
// them needs a working body here first.
class PursuitAI : public IPursuitAI
{
  public:
    explicit PursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    bool breaker = false;
    int endPursuits = 0;
    // Filled with 9 so that the values the head-on ram goal writes, zeros included, differ from
    // the start.
    UMath::Vector3 inPositionOffset = {9.0f, 9.0f, 9.0f};

    void EndPursuit() override { ++endPursuits; }
    void SetBreaker(bool on) override { breaker = on; }
    bool GetBreaker() const override { return breaker; }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { inPositionOffset = offset; }
    const UMath::Vector3 &GetInPositionOffset() const override { return inPositionOffset; }

    void StartPatrol() override { std::abort(); }
    void StartRoadBlock() override { std::abort(); }
    void StartFlee() override { std::abort(); }
    void SetInPursuit(bool) override { std::abort(); }
    bool GetInPursuit() const override { std::abort(); }
    void StartPursuit(AITarget *, ISimable *) override { std::abort(); }
    void DoInPositionGoal() override { std::abort(); }
    AITarget *GetPursuitTarget() const override { std::abort(); }
    bool StartSupportGoal() override { std::abort(); }
    AITarget *PursuitRequest() override { std::abort(); }
    void SetInFormation(bool) override { std::abort(); }
    bool GetInFormation() const override { std::abort(); }
    void SetInPosition(bool) override { std::abort(); }
    bool GetInPosition() const override { std::abort(); }
    void SetPursuitOffset(const UMath::Vector3 &) override { std::abort(); }
    const UMath::Vector3 &GetPursuitOffset() const override { std::abort(); }
    void SetInPositionGoal(const UCrc32 &) override { std::abort(); }
    const UCrc32 &GetInPositionGoal() const override { std::abort(); }
    void SetChicken(bool) override { std::abort(); }
    bool GetChicken() const override { std::abort(); }
    void SetDamagedByPerp(bool) override { std::abort(); }
    bool GetDamagedByPerp() const override { std::abort(); }
    SirenState GetSirenState() const override { std::abort(); }
    float GetTimeSinceTargetSeen() const override { std::abort(); }
    void ZeroTimeSinceTargetSeen() override { std::abort(); }
    bool CanSeeTarget(AITarget *) override { std::abort(); }
    const UCrc32 &GetSupportGoal() const override { std::abort(); }
    void SetSupportGoal(UCrc32) override { std::abort(); }
    void SetWithinEngagementRadius() override { std::abort(); }
    bool WasWithinEngagementRadius() const override { std::abort(); }
};

// A car carrying the interfaces the recovery actions look up; each test takes away what it needs
// missing. Actions are created through the action factory, as goals create them.
class RecoveryTest : public ::testing::Test
{
  protected:
    // The car is declared before the interfaces and the action after them. Members are destroyed
    // in reverse order, so the action goes before the interfaces it uses and the car outlives them
    // all. pursuitAI stays null; a test that needs it creates it before the action or goal, or
    // announces it through OnBehaviorChange.
    RecoveryTest()
        : vehicle(car), input(std::make_unique<Input>(&car)), suspension(std::make_unique<Suspension>(&car)),
          body(std::make_unique<CollisionBody>(&car)), ai(std::make_unique<VehicleAI>(car))
    {
    }

    // Creates the named action and gives its ownership to the fixture. The new action is built
    // before reset deletes the one from the previous call, and a reference returned by that
    // earlier call dangles from then on.
    AIAction &Make(const char *name)
    {
        AIActionParams params = {&car};
        action.reset(AIAction::CreateInstance(UCrc32(name), &params));
        EXPECT_NE(action, nullptr) << name;
        action->SetActionName(name);
        return *action;
    }

    aitest::TestCar car;
    Vehicle vehicle;
    std::unique_ptr<Input> input;
    std::unique_ptr<Suspension> suspension;
    std::unique_ptr<CollisionBody> body;
    std::unique_ptr<VehicleAI> ai;
    std::unique_ptr<PursuitAI> pursuitAI;
    std::unique_ptr<AIAction> action;
};

TEST_F(RecoveryTest, ScoresAndInertActions)
{
    struct Row
    {
        const char *name;
        float score;
    };
    // Make runs once per row, so each score is read from a fresh action that has seen no attempt
    // or update.
    for (const Row &row :
         {Row{"AIActionNone", 0}, Row{"AIActionTooDamaged", 1}, Row{"AIActionGetUnstuck", 1},
          Row{"AIActionStopShort", 0}, Row{"AIActionSpline", 0}, Row{"AIActionStrafe", 0}, Row{"AIActionAirborne", 0}})
    {
        EXPECT_EQ(Make(row.name).GetScore(), row.score) << row.name;
    }
    for (const char *name : {"AIActionNone", "AIActionSpline", "AIActionStrafe"})
    {
        AIAction &a = Make(name);
        // Set before the full cycle of attempt, begin, update and finish, so that a gas value
        // written in any of these steps would show.
        input->Set(0.7f);
        EXPECT_FALSE(a.CanBeAttempted(0.1f)) << name;
        EXPECT_TRUE(a.IsFinished()) << name;
        a.BeginAction(0.1f);
        a.Update(0.1f);
        a.FinishAction(0.1f);
        EXPECT_EQ(input->controls.fGas, 0.7f) << name; // the controls are left alone
    }
}

// The car presses the gas and moves by `step` metres along x on each 0.5-s test.
struct StuckCase
{
    const char *name;
    // Five moves lie between the first and the sixth test, so the distance judged is five times
    // this value.
    float step; // m per test
    bool stuck;
};

class GetUnstuckDistance : public RecoveryTest, public ::testing::WithParamInterface<StuckCase>
{
};

TEST_P(GetUnstuckDistance, ReversesWhenTheCarCoveredLessThanThreeMetresInThreeSeconds)
{
    const StuckCase &c = GetParam();
    AIAction &a = Make("AIActionGetUnstuck");
    input->controls.fGas = 1.0f;
    // The first test starts the measurement with its own dT; five more bring the timer to 3 s.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(a.CanBeAttempted(0.5f)) << i;
        car.position.x += c.step;
    }
    // The sixth test reaches 6 x 0.5 = 3 s. By then the car has covered 5 x 0.58 = 2.9 m, which
    // counts as stuck, or 5 x 0.6 = 3 m, which does not.
    EXPECT_EQ(a.CanBeAttempted(0.5f), c.stuck);
    if (c.stuck)
    {
        // CanBeAttempted does this itself, before any BeginAction: a positive answer has already
        // started a 2 s reverse and reset the navigator to the centre lane. A caller cannot use it
        // as a question without side effects.
        EXPECT_FLOAT_EQ(ai->reverseOverride, 2.0f);
        EXPECT_EQ(ai->resets, (std::vector<eLaneSelection>{SELECT_CENTER_LANE}));
    }
    else
    {
        EXPECT_EQ(ai->reverseOverride, 0.0f);
        EXPECT_TRUE(ai->resets.empty());
        // The measurement starts again: the next test only records the position.
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(a.CanBeAttempted(0.5f));
        EXPECT_TRUE(a.CanBeAttempted(0.5f)); // standing still this time
    }
}

INSTANTIATE_TEST_SUITE_P(Recovery, GetUnstuckDistance,
                         ::testing::Values(StuckCase{"Moved2p9", 0.58f, true}, StuckCase{"Moved3", 0.6f, false}),
                         [](const ::testing::TestParamInfo<StuckCase> &info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, GetUnstuckRunsTheReverseAndFindsAValidLaneAfter)
{
    AIAction &a = Make("AIActionGetUnstuck");
    ai->reverseOverride = 2.0f;
    input->controls.fGas = 1.0f;
    EXPECT_FALSE(a.CanBeAttempted(0.5f)); // an override already runs
    // IsFinished follows the override and not the refused attempt, so the action can be run to its
    // end from here.
    EXPECT_FALSE(a.IsFinished());

    a.BeginAction(0.5f);
    a.Update(0.5f);
    EXPECT_EQ(ai->driveSpeed, 15.0f);
    // The fake ORs the requests together, so equality means that both steering and gas/brake were
    // asked for and nothing else.
    EXPECT_EQ(ai->flags, AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake);

    // Plays the part of the timer running out. IsFinished must turn true without another update.
    ai->reverseOverride = 0.0f;
    EXPECT_TRUE(a.IsFinished());
    a.FinishAction(0.5f);
    // The single entry also shows that the refused attempt above made no reset. The choice differs
    // from the one at the start of a reverse, which is the centre lane.
    EXPECT_EQ(ai->resets, (std::vector<eLaneSelection>{SELECT_VALID_LANE}));

    ai->nav.reset(); // no navigator, no reset
    a.FinishAction(0.5f);
    EXPECT_EQ(ai->resets.size(), 1u);
}

TEST_F(RecoveryTest, GetUnstuckNeverCountsAStagingCar)
{
    AIAction &a = Make("AIActionGetUnstuck");
    vehicle.staging = true;
    input->controls.fGas = 1.0f;
    // 20 tests of 0.5 s make 10 s at full gas without moving, well past the 3 s after which a car
    // that is not staging counts as stuck.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(a.CanBeAttempted(0.5f)) << i;
    EXPECT_TRUE(ai->resets.empty());
}

TEST_F(RecoveryTest, GetUnstuckRestartsWhenTheGasIsReleased)
{
    AIAction &a = Make("AIActionGetUnstuck");
    input->controls.fGas = 1.0f;
    // Five tests bring the timer to 2.5 s; a sixth with the gas held would reach 3 s and fire.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(a.CanBeAttempted(0.5f));
    input->controls.fGas = 0.49f; // 2.5 s into the measurement
    // Gas at 0.49 no longer counts as trying to move. The vertical steering still holds -1 from
    // the Input constructor and does not count either, so this test drops the measurement.
    EXPECT_FALSE(a.CanBeAttempted(0.5f));
    // Vertical steering counts as trying to move, and the measurement starts from zero.
    input->controls.fGas = 0.0f;
    input->controls.fSteeringVertical = 0.5f;
    // Had the 2.5 s been kept, the first of these tests would fire. From zero it takes six tests
    // of 0.5 s.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(a.CanBeAttempted(0.5f)) << i;
    EXPECT_TRUE(a.CanBeAttempted(0.5f));
}

TEST_F(RecoveryTest, GetUnstuckNeedsVehicleAIAndInput)
{
    input->controls.fGas = 1.0f;
    // Taken away before Make, so that the action finds no vehicle AI when it is created.
    ai.reset();
    AIAction &a = Make("AIActionGetUnstuck");
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(a.CanBeAttempted(0.5f));
    EXPECT_TRUE(a.IsFinished());
    // There is no AI to drive and no navigator to reset, so both calls must return without using
    // one.
    a.Update(0.5f);
    a.FinishAction(0.5f);
}

struct DamagedCase
{
    const char *name;
    float speed; // m/s on the ground plane
    float shock;
    float brake;
};

class TooDamagedRolling : public RecoveryTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(TooDamagedRolling, CoastsAndBrakesLightlyWhileRolling)
{
    const DamagedCase &c = GetParam();
    // Created before the action, so that BeginAction has a pursuit to end.
    pursuitAI = std::make_unique<PursuitAI>(&car);
    AIAction &a = Make("AIActionTooDamaged");
    EXPECT_FALSE(a.CanBeAttempted(0.1f));
    vehicle.destroyed = true;
    EXPECT_TRUE(a.CanBeAttempted(0.1f));
    EXPECT_FALSE(a.IsFinished());

    a.BeginAction(0.1f);
    EXPECT_EQ(pursuitAI->endPursuits, 1);
    // Only x and z make up the speed. With y included, the At2 row would come to the root of 25 +
    // 4, about 5.4 m/s, and would brake at 0.25 instead of 0.
    car.velocity = {0.0f, -5.0f, c.speed}; // falling does not count
    vehicle.shock = c.shock;
    a.Update(0.1f);

    // The controls started at -1, so each 0 below was written by Update, also in the rows that
    // expect no braking.
    EXPECT_EQ(input->controls.fGas, 0.0f);
    EXPECT_EQ(input->controls.fBrake, c.brake);
    EXPECT_EQ(input->controls.fSteering, 0.0f);
    EXPECT_EQ(input->controls.fSteeringVertical, 0.0f);
    EXPECT_EQ(input->handBrake, 0.0f);
}

// The light brake is on at 2.5 m/s and off at 2 m/s, so the limit lies between them. The last row
// is fast enough to brake, but the shock suppresses it.
INSTANTIATE_TEST_SUITE_P(
    Recovery, TooDamagedRolling,
    ::testing::Values(DamagedCase{"At3", 3.0f, 0.0f, 0.25f}, DamagedCase{"At2p5", 2.5f, 0.0f, 0.25f},
                      DamagedCase{"At2", 2.0f, 0.0f, 0.0f}, DamagedCase{"InShock", 3.0f, 0.5f, 0.0f}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, TooDamagedNeedsAnInput)
{
    input.reset();
    vehicle.destroyed = true;
    AIAction &a = Make("AIActionTooDamaged");
    // A destroyed car is not enough: with no controls to write, the action must decline.
    EXPECT_FALSE(a.CanBeAttempted(0.1f));
    a.BeginAction(0.1f); // no pursuit AI to tell
    a.Update(0.1f);
}

TEST_F(RecoveryTest, TooDamagedFollowsAReplacedInput)
{
    vehicle.destroyed = true;
    AIAction &a = Make("AIActionTooDamaged");
    input.reset();
    input = std::make_unique<Input>(&car);
    // Makes the action look its input up again. The first Input is already destroyed, so Update
    // must not run before this call.
    a.OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_INPUT));
    a.Update(0.1f);
    EXPECT_EQ(input->controls.fGas, 0.0f);
}

TEST_F(RecoveryTest, StopShortHoldsTheCarUntilTheBreakerClears)
{
    pursuitAI = std::make_unique<PursuitAI>(&car);
    pursuitAI->breaker = true;
    AIAction &a = Make("AIActionStopShort");
    EXPECT_TRUE(a.CanBeAttempted(0.1f));
    EXPECT_FALSE(a.IsFinished());
    a.Update(0.1f);
    EXPECT_EQ(input->controls.fGas, 0.0f);
    EXPECT_EQ(input->controls.fBrake, 1.0f);
    EXPECT_EQ(input->controls.fSteering, 0.0f);
    EXPECT_EQ(input->controls.fSteeringVertical, 0.0f);
    EXPECT_EQ(input->handBrake, 1.0f);
    EXPECT_FALSE(input->nos);

    pursuitAI->breaker = false;
    // The breaker is read at the moment of asking: no update runs between clearing it and this
    // check.
    EXPECT_TRUE(a.IsFinished());
}

TEST_F(RecoveryTest, StopShortGoalEndsAtOnceWithTheBreakerClear)
{
    // A new PursuitAI has its breaker off, so the hold is over before it starts.
    pursuitAI = std::make_unique<PursuitAI>(&car);
    std::unique_ptr<AIGoal> goal(AIGoal::CreateInstance(UCrc32("AIGoalStopShort"), &car));
    ASSERT_NE(goal, nullptr);
    // The goal has chosen its action by the time CreateInstance returns; no goal update has run
    // yet.
    EXPECT_TRUE(goal->IsCurrentAction(UCrc32("AIActionStopShort")));
    EXPECT_TRUE(goal->GetCurrentAction()->IsFinished());
}

TEST_F(RecoveryTest, StopShortWithoutPursuitAIIsFinished)
{
    AIAction &a = Make("AIActionStopShort");
    EXPECT_TRUE(a.IsFinished());
    pursuitAI = std::make_unique<PursuitAI>(&car);
    pursuitAI->breaker = true;
    // The key names the mechanic that changed. Only after this call is the action expected to see
    // the set breaker and go from finished to holding.
    a.OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_AI));
    EXPECT_FALSE(a.IsFinished());
}

// Runs the airborne action's test at 0.125-s steps with the given wheels down; true when it fired.
bool Fly(AIAction &a, Suspension &s, int wheels, int tests)
{
    s.onGround = wheels;
    bool fired = false;
    // Stops at the first test that fires, so a true result does not tell which test it was.
    // Callers pin that down with a run that must stay false, followed by a run of a single test.
    for (int i = 0; i < tests && !fired; ++i)
        fired = a.CanBeAttempted(0.125f);
    return fired;
}

TEST_F(RecoveryTest, AirborneCountsEveryFlightTowardsOneAndAHalfSeconds)
{
    // 0.125 is exact in binary, so the sums below meet 1.5 s exactly and show that reaching the
    // limit is not enough: 1.5 does not fire, 1.625 does.
    AIAction &a = Make("AIActionAirborne");
    // A test adds the time since the previous one when the car was in the air then.
    EXPECT_FALSE(Fly(a, *suspension, 0, 8)); // takes off; 0.875 s
    // The first of these two tests adds the last 0.125 s of the flight, 0.875 + 0.125 = 1 s. The
    // second finds the car already down and adds nothing.
    EXPECT_FALSE(Fly(a, *suspension, 4, 2)); // lands after 1 s of air
    EXPECT_FALSE(Fly(a, *suspension, 0, 5)); // 0.5 s into the second flight: 1.5 s, not beyond
    EXPECT_TRUE(Fly(a, *suspension, 0, 1));  // 0.625 s into it

    a.BeginAction(0.125f);
    input->Set(0.8f);
    a.Update(0.125f);
    EXPECT_EQ(input->controls.fGas, 0.0f);
    EXPECT_EQ(input->controls.fBrake, 0.0f);
    EXPECT_EQ(input->controls.fSteering, 0.0f);
    EXPECT_EQ(input->controls.fSteeringVertical, 0.0f);
    EXPECT_EQ(input->handBrake, 0.0f);
    EXPECT_FALSE(a.IsFinished());
    // Two wheels down are enough to end the action; it does not wait for all four.
    suspension->onGround = 2;
    a.Update(0.125f);
    EXPECT_TRUE(a.IsFinished());
    // The timer is not reset on landing: the next flight fires on its second test.
    EXPECT_FALSE(Fly(a, *suspension, 0, 1));
    EXPECT_TRUE(Fly(a, *suspension, 0, 1));
}

TEST_F(RecoveryTest, AirborneNeedsAModelledBody)
{
    body->modeling = false;
    AIAction &a = Make("AIActionAirborne");
    // 30 tests span more than 3.5 s with no wheel down, which would fire long before the end if
    // the body were modelled.
    EXPECT_FALSE(Fly(a, *suspension, 0, 30));
    body->modeling = true;
    // The first of the 13 tests only notes the take-off; the other 12 add 12 x 0.125 = 1.5 s,
    // which is not beyond the limit. The fourteenth makes it 1.625 s.
    EXPECT_FALSE(Fly(a, *suspension, 0, 13)); // no air was counted while not modelled
    EXPECT_TRUE(Fly(a, *suspension, 0, 1));

    suspension.reset();
    // Make also deletes the earlier action, which was created with the suspension that has just
    // been destroyed.
    AIAction &b = Make("AIActionAirborne");
    EXPECT_FALSE(b.CanBeAttempted(0.125f));
    b.Update(0.125f);
    suspension = std::make_unique<Suspension>(&car);
    // A new Suspension starts with four wheels down, so it has to be lifted before the action
    // looks at it.
    suspension->onGround = 0;
    b.OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION));
    b.Update(0.125f);
    EXPECT_FALSE(b.IsFinished()); // the new suspension says the car is in the air
}

// The goal's first choice passes dT 0: the stuck measurement it starts holds no time, so the first
// update starts it again and the reverse comes on the sixth update of 0.5 s, not the fifth.
TEST_F(RecoveryTest, FirstChoiceOfAGoalPassesZeroTime)
{
    // The car does not move in this test, so time alone decides: 0 s at the first choice, 0.5 s
    // after the first update, 3 s after the sixth.
    input->controls.fGas = 1.0f;
    std::unique_ptr<AIGoal> goal(AIGoal::CreateInstance(UCrc32("AIGoalRacer"), &car));
    ASSERT_NE(goal, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        goal->Update(0.5f);
        EXPECT_FALSE(goal->IsCurrentAction(UCrc32("AIActionGetUnstuck"))) << i;
    }
    goal->Update(0.5f);
    EXPECT_TRUE(goal->IsCurrentAction(UCrc32("AIActionGetUnstuck")));
    // The speed request is already there when the sixth update returns, so the switch and the
    // first drive request share one goal update.
    EXPECT_EQ(ai->driveSpeed, 15.0f);
}

TEST_F(RecoveryTest, HeadOnRamGoalMovesThePursuitOffsetBehind)
{
    // The goal writes the offset while it is being created, with no update, so the pursuit AI has
    // to exist first.
    pursuitAI = std::make_unique<PursuitAI>(&car);
    std::unique_ptr<AIGoal> goal(AIGoal::CreateInstance(UCrc32("AIGoalHeadOnRam"), &car));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(pursuitAI->inPositionOffset.x, 0.0f);
    EXPECT_EQ(pursuitAI->inPositionOffset.y, 0.0f);
    EXPECT_EQ(pursuitAI->inPositionOffset.z, -3.0f);
}
} // namespace

#pragma GCC diagnostic pop
