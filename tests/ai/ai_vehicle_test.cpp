/*
 * Tests the AI vehicle behaviour first on a single car on flat asphalt, whose input, gearbox and
 * shock are test doubles, and then on scenario maps with roads and walls. The flat-ground tests
 * mostly set a drive speed, a target and drive flags, call the control step directly and read the
 * wheel, pedals and gear it leaves behind. The doubles are registered by name through static
 * prototypes, and the car description picks them by the same names. The scenario tests cover
 * navigator placement, path distances, wall queries, collision reactions and resets to the road.
 * Both fixtures put the global frame counter back after a test.
 */
#include "ai/ai_vehicle.h"

#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "ai/ai_steer.h"
#include "ai/ai_target.h"
#include "cars/damage_zone_keys.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/iroad_block.h"
#include "render/display_frame.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "support/ai_scenario.h"
#include "vehicle/idamageable.h"
#include "vehicle/isuspension.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/reset_car.h"
#include "world/path_finder.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// The think of a concrete driver: the base think, the spawn clock and the goal.
class ThinkingAI : public AIVehicle
{
  public:
    explicit ThinkingAI(const BehaviorParams &params) : AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE) {}
    void Update(float dT) override
    {
        AIVehicle::Update(dT);
        // Advanced exactly once per think: the respawn tests expect 9.0 after one think of 9
        // seconds.
        mLastSpawnTime += dT;
        // There is no goal object before SetGoal, after ClearGoal, or when the goal's name is not
        // registered.
        if (GetGoal() != nullptr)
            GetGoal()->Update(dT);
    }
};

// A damage behaviour whose shock the test sets; it counts repairs.
class ShockDamage : public Behavior, public IDamageable
{
  public:
    explicit ShockDamage(const BehaviorParams &params) : Behavior(params, 1), IDamageable(params.fowner) {}
    void Reset() override {}
    void SetInShock(float amount) override { shock = amount; }
    void SetShockForce(float) override {}
    // Returns the value as it was set, with no decay, so a shock lasts until the test clears it.
    float InShock() const override { return shock; }
    void ResetDamage() override { ++repairs; }
    float GetHealth() const override { return 1.0f; }
    bool IsDestroyed() const override { return false; }
    void Destroy() override {}
    const DamageZone::Info &GetZoneDamage() const override { return zones; }

    float shock = 0.0f;
    int repairs = 0;
    DamageZone::Info zones;
};

// An action that may always run and never finishes.
class KeepDriving : public AIAction
{
  public:
    explicit KeepDriving(AIActionParams *params) : AIAction(params, 0.5f) {}
    // Together with IsFinished this makes the goal pick the action at its first update and hold on
    // to it, so tests can compare action pointers across SetGoal calls.
    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &) override {}
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override {}
};

// Finds its one action by registered name, so the string must match the one given to gKeepDriving.
class KeepDrivingGoal : public AIGoal
{
  public:
    explicit KeepDrivingGoal(ISimable *owner) : AIGoal(owner) { AddAction("AIVehicleTestKeepDriving"); }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A road block that cars can be attached to; nothing else of it is asked.
class FakeRoadBlock : public UTL::COM::Object, public IAttachable, public IRoadBlock
{
  public:
    // The number given to Object matches the interfaces constructed on it: two here, one for
    // Bystander.
    FakeRoadBlock() : UTL::COM::Object(2), IAttachable(this), IRoadBlock(this) {}
    bool Attach(UTL::COM::IUnknown *) override { return true; }
    bool Detach(UTL::COM::IUnknown *) override { return true; }
    bool IsAttached(const UTL::COM::IUnknown *) const override { return false; }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return nullptr; }
    // From here on the members abort, so a call the tests do not expect stops the run at once
    // instead of going on with an invented value.
    void AddVehicle(IVehicle *) override { std::abort(); }
    void AddSmackable(IPlaceableScenery *, bool) override { std::abort(); }
    void RemoveVehicle(IVehicle *) override { std::abort(); }
    void ReleaseAllSmackables() override { std::abort(); }
    int GetNumCops() const override { std::abort(); }
    void SetPursuit(IPursuit *) override { std::abort(); }
    IPursuit *GetPursuit() const override { std::abort(); }
    void SetDodged(bool) override { std::abort(); }
    bool GetDodged() const override { std::abort(); }
    int GetNumCopsDamaged() const override { std::abort(); }
    int GetNumCopsDestroyed() const override { std::abort(); }
    void IncNumCopsDamaged() override { std::abort(); }
    void IncNumCopsDestroyed() override { std::abort(); }
    const UMath::Vector3 &GetRoadBlockCentre() const override { std::abort(); }
    const UMath::Vector3 &GetRoadBlockDir() const override { std::abort(); }
    void SetRoadBlockCentre(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    float GetMinDistanceToTarget(float, float &, IVehicle **) override { std::abort(); }
    int GetNumSpikeStrips() const override { std::abort(); }
    bool IsPerpCheating() const override { std::abort(); }
    const VehicleList &GetVehicles() const override { std::abort(); }
    const SmackableList &GetSmackables() const override { std::abort(); }
    IVehicle *IsComprisedOf(HSIMABLE__ *) override { std::abort(); }
};

// Something attachable that is neither a pursuit nor a road block.
class Bystander : public UTL::COM::Object, public IAttachable
{
  public:
    Bystander() : UTL::COM::Object(1), IAttachable(this) {}
    bool Attach(UTL::COM::IUnknown *) override { return true; }
    bool Detach(UTL::COM::IUnknown *) override { return true; }
    bool IsAttached(const UTL::COM::IUnknown *) const override { return false; }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return nullptr; }
};
#pragma GCC diagnostic pop

// The prototypes below take plain function pointers, so each class gets a small factory of this
// form.
Behavior *MakeThinking(const BehaviorParams &params)
{
    return new ThinkingAI(params);
}
Behavior *MakeDamage(const BehaviorParams &params)
{
    return new ShockDamage(params);
}
AIAction *MakeKeepDriving(AIActionParams *params)
{
    return new KeepDriving(params);
}
AIGoal *MakeKeepDrivingGoal(ISimable *owner)
{
    return new KeepDrivingGoal(owner);
}

// A test input of another size, so that it never takes the freed one's memory.
class SecondInput : public racertest::TestInput
{
  public:
    explicit SecondInput(const BehaviorParams &params) : racertest::TestInput(params) {}
    // If the new input took the old address, the test could not tell a refreshed pointer from one
    // the AI had kept.
    unsigned char padding[96] = {};
};

Behavior *MakeSecondInput(const BehaviorParams &params)
{
    return new SecondInput(params);
}

// These are constructed before main runs, so the names are known when the first fixture builds its
// car. The strings must stay equal to those used in the car descriptions, goals and tests.
Behavior::Prototype gSecondInput(UCrc32("AIVehicleTestInput"), &MakeSecondInput);
Behavior::Prototype gThinking(UCrc32("AIVehicleTestThink"), &MakeThinking);
Behavior::Prototype gDamage(UCrc32("AIVehicleTestDamage"), &MakeDamage);
AIAction::Prototype gKeepDriving(UCrc32("AIVehicleTestKeepDriving"), &MakeKeepDriving);
AIGoal::Prototype gKeepDrivingGoal(UCrc32("AIVehicleTestGoal"), &MakeKeepDrivingGoal);

// A settled racer on flat asphalt, facing +z, with a test input, an instant gearbox, a settable
// shock and the AI behaviour named.
class AIVehicleTest : public ::testing::Test
{
  protected:
    void Build(const char *aiClass)
    {
        world = std::make_unique<racertest::RacerWorld>(
            std::vector<testsupport::CarDesc>{racertest::TestRacer("aicar")
                                                  .Mechanic("BEHAVIOR_MECHANIC_AI", aiClass)
                                                  .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "AIVehicleTestDamage")});
        ASSERT_TRUE(world->IsReady());
        car = world->Create("aicar", {0.0f, 1.2f, 0.0f});
        ASSERT_NE(car, nullptr);
        // The driver class names its own AI class; the test's replaces it.
        car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32(aiClass));
        // The override takes effect here, so the AI is looked up only afterwards; a pointer taken
        // earlier would belong to the behaviour being replaced.
        car->CommitBehaviorOverrides();
        ai = vehtest::BehaviorAs<AIVehicle>(car, BEHAVIOR_MECHANIC_AI);
        ASSERT_NE(ai, nullptr);
        damage = vehtest::BehaviorAs<ShockDamage>(car, BEHAVIOR_MECHANIC_DAMAGE);
        ASSERT_NE(damage, nullptr);
        // Holds the car with full brake while it drops from 1.2 m and comes to rest. The brake
        // stays pressed afterwards, so a test that depends on a pedal's starting value sets it
        // itself.
        racertest::Input(car)->controls.fBrake = 1.0f;
        world->Step(60);
        body = racertest::Body(car);
        input = racertest::Input(car);
        drive = racertest::Drive(car);
    }
    void SetUp() override { Build("AIVehicle"); }
    void TearDown() override
    {
        eFrameCounter = savedFrame;
        // A test may have cleared the world already, as IsTheVehiclesAIAndLeavesNothingBehind
        // does, so Clear has to bear a second call.
        if (world != nullptr)
            world->Clear();
        world.reset();
    }

    // The car moving at speed (m/s) along +z, aiming at offset from itself.
    void Aim(float speed, const UMath::Vector3 &offset)
    {
        car->SetSpeed(speed);
        // Stops any spin left from earlier steps, so the heading stays along +z and the angle to
        // the target comes from the offset alone.
        body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
        const UMath::Vector3 &p = body->GetPosition();
        // The target is a fixed point in the world, worked out from where the car is now. If the
        // car moves later, the target does not follow.
        ai->SetDriveTarget({p.x + offset.x, p.y + offset.y, p.z + offset.z});
    }

    // Simulation steps each in a frame of its own, so that tasks timed by frames run too.
    void FrameSteps(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            ++eFrameCounter;
            world->Step(1);
        }
    }

    // Read when the fixture is constructed, which is before SetUp, so it holds the count from
    // before this test's first step.
    int savedFrame = eFrameCounter;
    std::unique_ptr<racertest::RacerWorld> world;
    PVehicle *car = nullptr;
    AIVehicle *ai = nullptr;
    ShockDamage *damage = nullptr;
    IRigidBody *body = nullptr;
    racertest::TestInput *input = nullptr;
    racertest::TestDrive *drive = nullptr;
};

// One control step: the state before it, then the gear, wheel and pedals expected after it. The
// test fills wheel and pedals with 0.3 first, so an expected 0.3 means that the step left that
// control alone.
struct ChainCase
{
    const char *name;
    // A sum of 1 for steering, 2 for gas and brake, and 4 for reverse. So 3 steers and works the
    // pedals without choosing a gear, and 7 does all three.
    unsigned int flags;
    float driveSpeed;      // m/s
    float speed;           // m/s along the car's heading
    UMath::Vector3 target; // from the car
    GearID gear;           // before the step
    GearID expectGear;     // after it
    float steer;           // NAN: the asin rule, computed by the test
    float gas, brake, handBrake;
};

// The car faces +z, so +z is ahead and +x is to the right; positive steering turns right.
constexpr UMath::Vector3 kAhead = {0.0f, 0.0f, 30.0f};
constexpr UMath::Vector3 kBehind = {0.0f, 0.0f, -30.0f};
constexpr UMath::Vector3 kRight = {30.0f, 0.0f, 0.0f};
constexpr UMath::Vector3 kHalfLeft = {-20.0f, 0.0f, 20.0f};

// Many rows sit on either side of a limit. With a drive speed of 20, a speed of 21 is 1 above and
// coasts, while 23 is 3 above and brakes; a drive speed of 4 brakes at 4.5 already, because the
// coasting band does not hold under 5. The gear is chosen before the pedals: with the target
// behind at 10 m/s the car goes into reverse, is then rolling against its gear, and so brakes in
// the same step.
const ChainCase kChain[] = {
    {"StandingWithNoDriveSpeedKeepsTheWheelStraight", 3, 0.0f, 0.0f, kRight, G_FIRST, G_FIRST, 0.0f, 0, 1, 0},
    {"DriveSpeedUnderHalfAMetreBrakes", 3, 0.4f, 0.0f, kAhead, G_FIRST, G_FIRST, 0.0f, 0, 1, 0},
    {"TargetBehindAtTenReverses", 7, 10.0f, 10.0f, kBehind, G_FIRST, G_REVERSE, 0.0f, 0, 1, 0},
    {"TargetBehindAtFifteenTurnsOnTheHandbrake", 7, 10.0f, 15.0f, kBehind, G_FIRST, G_FIRST, 1.0f, 1, 0, 1},
    {"TargetAheadInReverseShiftsToFirst", 7, 10.0f, -2.0f, kAhead, G_REVERSE, G_FIRST, 0.0f, 0, 1, 0},
    {"SlowerThanTheDriveSpeedAccelerates", 3, 20.0f, 10.0f, kAhead, G_FIRST, G_FIRST, 0.0f, 1, 0, 0},
    {"WithinTwoAndAHalfAboveTheDriveSpeedCoasts", 3, 20.0f, 21.0f, kAhead, G_FIRST, G_FIRST, 0.0f, 0, 0, 0},
    {"MoreThanTwoAndAHalfAboveTheDriveSpeedBrakes", 3, 20.0f, 23.0f, kAhead, G_FIRST, G_FIRST, 0.0f, 0, 1, 0},
    {"SlowAboveTheDriveSpeedUnderFiveBrakes", 3, 4.0f, 4.5f, kAhead, G_FIRST, G_FIRST, 0.0f, 0, 1, 0},
    {"DriveSpeedOfSixTenthsAccelerates", 3, 0.6f, 0.0f, kAhead, G_FIRST, G_FIRST, 0.0f, 1, 0, 0},
    {"RollingForwardsInReverseBrakes", 3, 10.0f, 1.5f, kAhead, G_REVERSE, G_REVERSE, 0.0f, 0, 1, 0},
    {"CreepingForwardsInReverseGivesGas", 3, 10.0f, 0.5f, kAhead, G_REVERSE, G_REVERSE, 0.0f, 1, 0, 0},
    {"RollingBackInFirstBrakes", 3, 10.0f, -1.5f, kAhead, G_FIRST, G_FIRST, 0.0f, 0, 1, 0},
    // 127 degrees off (dot -0.6): not behind enough to reverse, behind enough for full lock.
    {"TargetWideBehindAtTenSteersFullLockWithoutReversing", 7, 10.0f, 10.0f, {24.0f, 0.0f, -18.0f}, G_FIRST,
     G_FIRST, 1.0f, 1, 0, 0},
    // 107 degrees off (dot -0.3): a handbrake turn at full lock.
    {"TargetJustBehindTurnsOnTheHandbrake", 3, 20.0f, 20.0f, {28.62f, 0.0f, -9.0f}, G_FIRST, G_FIRST, 1.0f, 1, 0, 1},
    {"SteeringOnlyLeavesThePedals", 1, 20.0f, 10.0f, kHalfLeft, G_FIRST, G_FIRST, NAN, 0.3f, 0.3f, 0.3f},
    {"ReverseOnlyLeavesWheelAndPedals", 4, 10.0f, 5.0f, kBehind, G_FIRST, G_REVERSE, 0.3f, 0.3f, 0.3f, 0.3f},
};

// Inherits SetUp too, so each row gets a newly built world and car and nothing carries over
// between rows.
class AIVehicleChainTest : public AIVehicleTest, public ::testing::WithParamInterface<ChainCase>
{
};
} // namespace

// The control step is called directly and the world is not stepped, so the car does not move
// between aiming and reading, and the expected values can be exact.
TEST_P(AIVehicleChainTest, OneStepOfTheControlChain)
{
    const ChainCase &c = GetParam();
    input->controls.fSteering = 0.3f;
    input->controls.fGas = 0.3f;
    input->controls.fBrake = 0.3f;
    input->controls.fHandBrake = 0.3f;
    drive->gear = c.gear;
    ai->SetDriveSpeed(c.driveSpeed);
    Aim(c.speed, c.target);
    ai->DoDriving(c.flags);
    ai->OnTaskSimulate(kStep);

    EXPECT_EQ(drive->gear, c.expectGear);
    float steer = c.steer;
    // NAN compares unequal even to itself, so the marker has to be recognised with isnan.
    if (std::isnan(steer))
    {
        // Half left: asin(-sin 45 degrees) over the steering range in radians.
        const float range = 2.0f * kPi * racertest::Suspension(car)->GetMaxSteering();
        // The largest steering angle is given as a fraction of a turn, hence the factor of two pi
        // above. The asin is about -0.785; over a range of 1.0 rad that would steer -0.785, and
        // with 45 degrees or less of steering the quotient reaches -1 or beyond and is held at
        // full left lock.
        steer = std::fmax(-1.0f, std::asin(-std::sqrt(0.5f)) / range);
        EXPECT_LT(steer, 0.0f);
    }
    EXPECT_NEAR(input->controls.fSteering, steer, 1e-4f);
    EXPECT_FLOAT_EQ(input->controls.fGas, c.gas);
    EXPECT_FLOAT_EQ(input->controls.fBrake, c.brake);
    EXPECT_FLOAT_EQ(input->controls.fHandBrake, c.handBrake);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, AIVehicleChainTest, ::testing::ValuesIn(kChain),
                         [](const ::testing::TestParamInfo<ChainCase> &info) { return info.param.name; });

TEST_F(AIVehicleTest, ControlChainRunsOnlyWithFlagsOnAnActiveVehicle)
{
    ai->SetDriveSpeed(20.0f);
    Aim(10.0f, kAhead);
    // The settled car's gas is set to a known 0, so the value 1 at the end can only come from a
    // control step that ran.
    input->controls.fGas = 0.0f;
    ai->DoDriving(0);
    ai->OnTaskSimulate(kStep);
    EXPECT_EQ(input->controls.fGas, 0.0f);
    ai->DoSteering();
    ai->DoGasBrake();
    ai->DoReverse();
    // The three calls add their bits to the flags: 1, 2 and 4 make 7.
    EXPECT_EQ(ai->GetDriveFlags(), 7u);
    car->Deactivate();
    ai->OnTaskSimulate(kStep);
    EXPECT_EQ(input->controls.fGas, 0.0f);
    // Flags, drive speed and target are not set again here, so the gas that follows shows that
    // they outlast both the control steps and the time the vehicle was inactive.
    car->Activate();
    ai->OnTaskSimulate(kStep);
    EXPECT_EQ(input->controls.fGas, 1.0f);
    ai->ClearDriveFlags();
    EXPECT_EQ(ai->GetDriveFlags(), 0u);
}

TEST_F(AIVehicleTest, TrafficInShockSitsInNeutralWithoutPedals)
{
    // The rule under test is the one for traffic, so the car's driver class is checked first.
    ASSERT_EQ(car->GetDriverClass(), DRIVER_TRAFFIC);
    ai->SetDriveSpeed(20.0f);
    Aim(5.0f, kAhead);
    ai->DoDriving(AIVehicle::kDriveGasBrake);
    damage->shock = 1.0f;
    // The second pass starts in neutral already, which shows that a car still in shock stays
    // there. The brake is pressed anew each time, so a 0 means that the step released it.
    for (int i = 0; i < 2; ++i)
    {
        input->controls.fBrake = 0.5f;
        ai->OnTaskSimulate(kStep);
        EXPECT_EQ(drive->gear, G_NEUTRAL);
        EXPECT_EQ(input->controls.fGas, 0.0f);
        EXPECT_EQ(input->controls.fBrake, 0.0f);
    }
    // Reverse is not among the flags, so the shift from neutral back to first comes from the end
    // of the shock and not from the choice of direction.
    damage->shock = 0.0f;
    ai->OnTaskSimulate(kStep);
    EXPECT_EQ(drive->gear, G_FIRST);
    EXPECT_EQ(input->controls.fGas, 1.0f);
}

TEST_F(AIVehicleTest, NitrousKeepsItsStateBetweenTheTwoThresholds)
{
    // Switching on asks for more than staying on. A drive speed of 30 at a speed of 20 appears
    // twice: from off it stays off, since 30 is under 33.33; from on it stays on, since 30, 20 and
    // the gap of 10 pass the lower limits of 25, 13.89 and 2.78.
    struct Row
    {
        bool on;
        float driveSpeed, speed;
        bool expect;
    };
    const Row rows[] = {
        {false, 30.0f, 20.0f, false}, // 30 is not above 33.33
        {true, 30.0f, 20.0f, true},   // 30 > 25, 20 > 13.89, 10 > 2.78
        {false, 40.0f, 23.0f, true},  // 40 > 33.33, 23 > 22.22, 17 > 16.67
        {true, 24.0f, 20.0f, false},  // 24 is not above 25
        {true, 30.0f, 13.0f, false},  // 13 is not above 13.89
        {false, 37.0f, 23.0f, false}, // 14 is not above 16.67
    };
    for (const Row &row : rows)
    {
        // This flag is both input and output: DoNOS reads the state left here to choose which
        // limits apply, then writes the new state back.
        input->controls.fNOS = row.on;
        ai->SetDriveSpeed(row.driveSpeed);
        // The target is straight ahead, so heading never decides a row of this table.
        Aim(row.speed, {0.0f, 0.0f, 100.0f});
        ai->DoNOS();
        EXPECT_EQ(input->controls.fNOS, row.expect) << row.on << " " << row.driveSpeed << " " << row.speed;
    }
    // 32 degrees off the target (cos 0.85): on stays on, off stays off.
    for (bool on : {true, false})
    {
        input->controls.fNOS = on;
        ai->SetDriveSpeed(40.0f);
        // The offset is about 100 m long, so its z part of 85 gives the cosine of 0.85. The speeds
        // pass the switch-on limits, as in the table's third row, which leaves the heading alone
        // to decide.
        Aim(23.0f, {52.68f, 0.0f, 85.0f});
        ai->DoNOS();
        EXPECT_EQ(input->controls.fNOS, on) << on;
    }
    // Heading away from the target never switches it on.
    input->controls.fNOS = true;
    ai->SetDriveSpeed(40.0f);
    // Straight to the right, so the cosine is 0. The speeds are the same as before, so it is the
    // heading that switches it off.
    Aim(23.0f, {100.0f, 0.0f, 0.0f});
    ai->DoNOS();
    EXPECT_FALSE(input->controls.fNOS);
}

TEST_F(AIVehicleTest, ReverseOverrideDrivesAgainstTheGearAndKeepsOnReverseOut)
{
    drive->gear = G_FIRST;
    // The gear changes in the call itself, before any control step runs.
    ai->SetReverseOverride(1.0f);
    EXPECT_TRUE(ai->GetReverseOverride());
    EXPECT_EQ(drive->gear, G_REVERSE);
    ai->SetDriveSpeed(10.0f);
    Aim(-2.0f, kAhead); // would shift to first without the override
    ai->DoDriving(AIVehicle::kDriveReverse);
    ai->OnTaskSimulate(kStep);
    EXPECT_EQ(drive->gear, G_REVERSE);
    // The override counts down from 1.0: the first call leaves 0.4 and it stays on, the second
    // takes it below zero, which ends it and puts the car back in first.
    ai->UpdateReverseOverride(0.6f);
    EXPECT_TRUE(ai->GetReverseOverride());
    EXPECT_EQ(drive->gear, G_REVERSE);
    ai->UpdateReverseOverride(0.6f);
    EXPECT_FALSE(ai->GetReverseOverride());
    EXPECT_EQ(drive->gear, G_FIRST);

    // The override takes the direction opposite to the current gear, so two calls in a row go from
    // first to reverse and back to first.
    ai->SetReverseOverride(1.0f);
    EXPECT_EQ(drive->gear, G_REVERSE);
    ai->SetReverseOverride(1.0f); // from reverse it drives forward
    EXPECT_EQ(drive->gear, G_FIRST);
    ai->ClearReverseOverride();
    EXPECT_FALSE(ai->GetReverseOverride());
    EXPECT_FALSE(ai->GetReversingSpeed());
}

TEST_F(AIVehicleTest, TheThinkRebuildsTheFlagsAndOldCausesExpire)
{
    ASSERT_NE(ai->GetThinkTask(), nullptr);
    ai->DoDriving(7);
    // A task that is not its own is refused with false and changes nothing.
    EXPECT_FALSE(ai->OnTask(nullptr, kStep)); // not its task
    EXPECT_EQ(ai->GetDriveFlags(), 7u);
    ai->Pause(true);
    // While paused the AI still answers for its own task but does not think, so the flags set
    // earlier remain.
    EXPECT_TRUE(ai->OnTask(ai->GetThinkTask(), kStep));
    EXPECT_EQ(ai->GetDriveFlags(), 7u);
    ai->Pause(false);
    FrameSteps(1); // the task on "AIVehicle" runs every step
    // A think clears the flags, so a driver has to ask for steering, pedals and reverse anew in
    // each think. Flags set before a think do not reach the control steps after it.
    EXPECT_EQ(ai->GetDriveFlags(), 0u);

    // A recorded cause is dropped once it is more than 2 s old.
    EXPECT_FALSE(ai->OnClearCausality(Sim::GetTime() - 1.9f));
    EXPECT_TRUE(ai->OnClearCausality(Sim::GetTime() - 2.1f));
}

TEST_F(AIVehicleTest, TheDampedHeadingJumpsAcrossTheSeam)
{
    // Facing -z sits on the seam at +-pi; the spring starts at 0 and swings towards it.
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m[0] = UMath::Vector4{-1.0f, 0.0f, 0.0f, 0.0f};
    // The third row is the forward direction. The heading is atan2(0.01, -1), about 3.13, just
    // short of pi; Update is called directly, so the body keeps this orientation.
    m[2] = UMath::Vector4{0.01f, 0.0f, -1.0f, 0.0f}; // heading just below +pi
    body->SetOrientation(m);
    body->SetAngularVelocity({0.0f, 0.5f, 0.0f});
    // One short update: the damped angle has left 0 towards the heading but is not yet halfway
    // there.
    ai->Update(0.05f);
    EXPECT_GT(ai->GetDampedAngle(), 0.0f);
    EXPECT_LT(ai->GetDampedAngle(), kPi * 0.5f);
    EXPECT_GT(ai->GetDampedAngularVel(), 0.0f);
    // Two more seconds bring the damped angle near +pi, so that the crossing below starts close to
    // the seam.
    for (int i = 0; i < 20; ++i)
        ai->Update(0.1f);
    ASSERT_GT(ai->GetDampedAngle(), kPi * 0.5f);
    m[2] = UMath::Vector4{-0.01f, 0.0f, -1.0f, 0.0f}; // just past the seam: about -pi
    body->SetOrientation(m);
    ai->Update(0.1f);
    // The heading is now about -3.13. A spring that did not know about the seam would swing back
    // through 0, more than 6 rad the long way; instead the damped angle is moved over by a full
    // turn and is next to the heading at once.
    EXPECT_NEAR(ai->GetDampedAngle(), -kPi, 0.02f);
}

TEST_F(AIVehicleTest, IsTheVehiclesAIAndLeavesNothingBehind)
{
    EXPECT_EQ(car->GetAIVehiclePtr(), static_cast<IVehicleAI *>(ai));
    EXPECT_EQ(ai->GetSimable(), static_cast<ISimable *>(car));
    EXPECT_EQ(ai->GetVehicle(), static_cast<IVehicle *>(car));
    EXPECT_EQ(ai->GetPriority(), -10);
    EXPECT_EQ(ai->GetSplinePath(), nullptr);
    EXPECT_GT(ai->GetTopSpeed(), 0.0f);
    EXPECT_GT(ai->GetAcceleration(0.0f), 0.0f);
    ASSERT_NE(ai->GetTarget(), nullptr);
    EXPECT_EQ(ai->GetTarget()->GetOwner(), static_cast<ISimable *>(car));
    EXPECT_FALSE(ai->GetDriveToNav()->IsValid()); // no roads here
    // This car is traffic and gets no path type; the racer in PathDistanceRunsFromTheCarToTheGoal
    // gets kPathRacer.
    EXPECT_EQ(ai->GetDriveToNav()->GetPathType(), WRoadNav::kPathNone);
    EXPECT_TRUE(ai->GetDriveToNav()->HasCookieTrail()); // a traffic car
    // The car and its AI go with the world, so from here on the test reads only the global lists
    // and none of its pointers.
    world->Clear();
    EXPECT_TRUE(AIAvoidable::mAll.empty());
    EXPECT_EQ(AITarget::TheAITargets.CountElements(), 0);
}

TEST_F(AIVehicleTest, AvoidanceSweepAndLookAheadFollowTheSpeed)
{
    UMath::Vector3 position;
    float sweep = 0.0f;
    Aim(5.0f, kAhead);
    ASSERT_TRUE(ai->OnUpdateAvoidable(position, sweep));
    // At 5 m/s the sweep is the start radius; at 15 m/s it is 30 m, two metres for each metre per
    // second.
    EXPECT_FLOAT_EQ(sweep, AIVehicle::kStartAvoidableRadius);
    EXPECT_FLOAT_EQ(position.z, body->GetPosition().z);
    Aim(15.0f, kAhead);
    ai->OnUpdateAvoidable(position, sweep);
    EXPECT_FLOAT_EQ(sweep, 30.0f);
    EXPECT_FLOAT_EQ(ai->GetLookAhead(), body->GetDimension().z + 7.5f);
    Aim(40.0f, kAhead);
    // At 40 m/s the look-ahead is a flat 15 m in which the body's size plays no part; at 0 and at
    // 15 m/s it is the body's z dimension plus 7.5 m.
    EXPECT_FLOAT_EQ(ai->GetLookAhead(), 15.0f);
    Aim(0.0f, kAhead);
    EXPECT_FLOAT_EQ(ai->GetLookAhead(), body->GetDimension().z + 7.5f);
    // With no radius the call returns false, so position and sweep are not read after it.
    ai->SetAvoidableRadius(0.0f);
    EXPECT_FALSE(ai->OnUpdateAvoidable(position, sweep));
}

// Runs the same car with ThinkingAI, because these tests need the goal to be updated and the spawn
// clock to advance.
class AIVehicleThinkTest : public AIVehicleTest
{
  protected:
    void SetUp() override { Build("AIVehicleTestThink"); }
    // Hands the AI its own task with any time step, so many seconds pass in one call without
    // moving the car or the world.
    void Think(float dT) { ai->OnTask(ai->GetThinkTask(), dT); }
};

TEST_F(AIVehicleThinkTest, SetGoalKeepsTheRunningGoalAndClearGoalStartsAfresh)
{
    const UCrc32 name("AIVehicleTestGoal");
    ai->SetGoal(name);
    ASSERT_NE(ai->GetGoal(), nullptr);
    EXPECT_TRUE(ai->IsCurrentGoal(name));
    // SetGoal only creates the goal. The action is chosen at the goal's first update, so its name
    // is still empty.
    EXPECT_EQ(ai->GetActionName(), UCrc32());
    FrameSteps(1); // the think updates the goal, which picks its action
    const AIAction *action = ai->GetGoal()->GetCurrentAction();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(ai->IsCurrentAction(UCrc32("AIVehicleTestKeepDriving")));
    const AIGoal *goal = ai->GetGoal();
    ai->SetGoal(name);
    EXPECT_EQ(ai->GetGoal(), goal);
    EXPECT_EQ(ai->GetGoal()->GetCurrentAction(), action);

    ai->ClearGoal();
    EXPECT_EQ(ai->GetGoal(), nullptr);
    EXPECT_EQ(ai->GetGoalName(), UCrc32());
    EXPECT_FALSE(ai->IsCurrentAction(UCrc32("AIVehicleTestKeepDriving")));
    // Whether the goal is new is judged by its missing action and not by its address, since a new
    // goal may be given the memory of the one just deleted.
    ai->SetGoal(name);
    ASSERT_NE(ai->GetGoal(), nullptr);
    EXPECT_EQ(ai->GetGoal()->GetCurrentAction(), nullptr); // a fresh goal has chosen nothing yet

    ai->SetGoal(UCrc32("AIGoalNobodyRegistered"));
    // The name is stored even when no goal object can be made for it, so IsCurrentGoal and GetGoal
    // can disagree. EachGoalChoosesItsPlayerCollisionReactions builds on this.
    EXPECT_EQ(ai->GetGoal(), nullptr);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalNobodyRegistered")));
}

TEST_F(AIVehicleThinkTest, RespawnWaitsEightSecondsOnceAskedAndTenOtherwise)
{
    ai->SetSpawned();
    Think(9.0f);
    EXPECT_FLOAT_EQ(ai->GetLastSpawnTime(), 9.0f);
    // Passing false records that a respawn was asked for, which lowers the wait from ten seconds
    // to eight, so 9 s is enough.
    EXPECT_TRUE(ai->CanRespawn(false));

    // Spawning resets the clock and also forgets the earlier ask: the same 9 s are now too short,
    // and 10.5 s are needed.
    ai->SetSpawned();
    EXPECT_EQ(ai->GetLastSpawnTime(), 0.0f);
    Think(9.0f);
    EXPECT_FALSE(ai->CanRespawn(true)); // never asked without a respawn available
    Think(1.5f);
    EXPECT_TRUE(ai->CanRespawn(true));

    ai->SetSpawned();
    Think(7.5f);
    // Refused, since 7.5 s is under eight, but the ask is recorded. One second later, at 8.5 s, a
    // call that passes true is granted because of it.
    EXPECT_FALSE(ai->CanRespawn(false));
    Think(1.0f);
    EXPECT_TRUE(ai->CanRespawn(true)); // the earlier ask still counts
}

TEST_F(AIVehicleThinkTest, SpawningRepairsAndUnspawningLeavesTheWorld)
{
    ai->SetGoal(UCrc32("AIVehicleTestGoal"));
    // Goal and override are set so that SetSpawned has something to clear; the checks below would
    // otherwise hold from the start.
    ai->SetReverseOverride(2.0f);
    ai->SetSpawned();
    EXPECT_EQ(damage->repairs, 1);
    EXPECT_EQ(ai->GetGoal(), nullptr);
    EXPECT_FALSE(ai->GetReverseOverride());
    EXPECT_EQ(ai->GetDestSegment(), -1);

    // SetSpawned has just cleared the goal, so UnSpawn needs a new one, and active simple physics,
    // to show that it ends both.
    ai->SetGoal(UCrc32("AIVehicleTestGoal"));
    ai->EnableSimplePhysics();
    EXPECT_TRUE(ai->IsSimplePhysicsActive());
    ai->UnSpawn();
    EXPECT_FALSE(ai->IsSimplePhysicsActive());
    EXPECT_EQ(ai->GetGoal(), nullptr);
    EXPECT_FALSE(car->IsActive());
}

TEST_F(AIVehicleTest, ARoadBlockAttachingItselfMakesTheCarItsMember)
{
    // The blocks live on the stack and are destroyed before TearDown, so the last detach also
    // makes sure that the car does not keep a pointer to either of them.
    FakeRoadBlock first, second;
    Bystander bystander;
    EXPECT_EQ(ai->GetRoadBlock(), nullptr);
    // The notice comes for anything attachable. An object that offers neither a road block nor a
    // pursuit leaves both unset.
    ai->OnOwnerAttached(&bystander);
    EXPECT_EQ(ai->GetRoadBlock(), nullptr);
    EXPECT_EQ(ai->GetPursuit(), nullptr);
    ai->OnOwnerAttached(static_cast<IAttachable *>(&first));
    EXPECT_EQ(ai->GetRoadBlock(), static_cast<IRoadBlock *>(&first));
    ai->OnOwnerAttached(static_cast<IAttachable *>(&second)); // the first one is kept
    EXPECT_EQ(ai->GetRoadBlock(), static_cast<IRoadBlock *>(&first));
    // Only the block that the car holds can release it, so the detaching of another one changes
    // nothing.
    ai->OnOwnerDetached(static_cast<IAttachable *>(&second));
    EXPECT_EQ(ai->GetRoadBlock(), static_cast<IRoadBlock *>(&first));
    ai->OnOwnerDetached(static_cast<IAttachable *>(&first));
    EXPECT_EQ(ai->GetRoadBlock(), nullptr);
}

TEST_F(AIVehicleTest, AReplacedBehaviourIsLookedUpAgain)
{
    EXPECT_EQ(ai->GetInput(), static_cast<IInput *>(input));
    car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_INPUT), UCrc32("AIVehicleTestInput"));
    car->CommitBehaviorOverrides();
    racertest::TestInput *replaced = racertest::Input(car);
    ASSERT_NE(replaced, nullptr);
    // From here on input serves only as an address to compare with; the object behind it has been
    // replaced.
    ASSERT_NE(replaced, input);
    EXPECT_EQ(ai->GetInput(), static_cast<IInput *>(replaced));
    ai->SetDriveSpeed(20.0f);
    Aim(10.0f, kAhead);
    ai->DoDriving(AIVehicle::kDriveGasBrake);
    ai->OnTaskSimulate(kStep);
    // One control step shows that the chain writes to the new input too, and not just that
    // GetInput returns it.
    EXPECT_EQ(replaced->controls.fGas, 1.0f);
}

TEST_F(AIVehicleTest, WorldCollisionCountsFarPointsAsBlocked)
{
    const UMath::Vector3 p = body->GetPosition();
    // Nothing stands in the way here, so the distance of 250 m alone gives true. A clear stretch
    // of 90 m is still answered with false in WallsBlockTheWayExceptAtTheFarEnd.
    EXPECT_TRUE(ai->WorldCollision(p, {p.x + 250.0f, p.y, p.z}));
    EXPECT_FALSE(ai->WorldCollision(p, {p.x, p.y, p.z + 30.0f})); // open asphalt
}

// ---- On the scenario maps: roads, walls and the vehicle's other behaviours ----

namespace
{
using testsupport::AIScenario;
using testsupport::ChaseLayout;

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

// Null when the car has no AI or one of another class, since dynamic_cast passes a null pointer
// through.
AIVehicle *AIOf(AIScenario &scenario, int car)
{
    return dynamic_cast<AIVehicle *>(scenario.AI(car));
}

// The point s metres along the route, offset metres to the right of its driving direction.
UMath::Vector3 BesideRoute(const testsupport::ScenarioRoute &route, float s, float offset)
{
    const UMath::Vector3 p = route.PointAt(s), d = route.HeadingAt(s);
    // The right of a heading (x, z) is (z, -x): heading along +z, an offset of 7 adds 7 to x.
    return {p.x + d.z * offset, p.y, p.z - d.x * offset};
}

float DistXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    // Height is left out, since a car's position lies above the road point it is compared with.
    return std::hypot(a.x - b.x, a.z - b.z);
}

// One player-collision record of an aivehicle collection: a goal's name key and its reactions.
testsupport::AttribValue Reaction(const char *goal, const char *reactions)
{
    const testsupport::AttribValue ref = testsupport::AttribValue::Ref("collisionreactions", reactions);
    testsupport::AttribValue v = testsupport::AttribValue::Of(UCrc32(goal).GetValue());
    // The record is the goal's key followed directly by the bytes of the reference. This order and
    // the total size must agree with the 16 bytes declared for AICollisionReactionRecord.
    v.bytes.insert(v.bytes.end(), ref.bytes.begin(), ref.bytes.end());
    return v;
}

// The aivehicle class with the reactions it names: "aicar_ai" knows the test goal; the default
// collection knows nothing but its default.
void AIVehicleAttributes(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    // The schema may know the type already, so it is declared only when it is absent.
    if (!schema.HasType("AICollisionReactionRecord"))
        schema.Type("AICollisionReactionRecord", 16);
    schema.Class("collisionreactions").Field("FRONT_REACTION", "int");
    schema.Class("aivehicle")
        .Array("PlayerCollisions", "AICollisionReactionRecord")
        .Field("PlayerCollisionsDefault", "Attrib::RefSpec");
    vault.ExportClass("collisionreactions").ExportClass("aivehicle");
    // The three collections hold the same value on purpose: the test compares which collection was
    // chosen, not what is in it.
    for (const char *name : {"gentle", "rough", "fallback"})
        vault.Collection("collisionreactions", name).Set("FRONT_REACTION", 1);
    vault.Collection("aivehicle", "default")
        .Set("PlayerCollisionsDefault", testsupport::AttribValue::Ref("collisionreactions", "fallback"));
    // The test goal is the second record, so finding it means searching past one that does not
    // match. A goal found in neither record gets the default, "gentle".
    vault.Collection("aivehicle", "aicar_ai")
        .SetArray("PlayerCollisions",
                  {Reaction("AIGoalSomethingElse", "gentle"), Reaction("AIVehicleTestGoal", "rough")})
        .Set("PlayerCollisionsDefault", testsupport::AttribValue::Ref("collisionreactions", "gentle"));
}

const Attrib::Collection *Reactions(const char *name)
{
    return Attrib::FindCollection(Attrib::Gen::collisionreactions::ClassKey(), Attrib::StringToKey(name));
}

class AIVehicleScenarioTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        scenario.reset();
        eFrameCounter = savedFrame;
    }

    int savedFrame = eFrameCounter;
    std::unique_ptr<AIScenario> scenario;
};
} // namespace

TEST_F(AIVehicleScenarioTest, NavigatorResetsSeatTheNavigatorAndPlaceTheCar)
{
    scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const int car = scenario->AddVehicle("AIVehicle", 20.0f);
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(30);
    WRoadNav *nav = ai->GetDriveToNav();

    ai->ResetDriveToNav(SELECT_VALID_LANE);
    ASSERT_TRUE(nav->IsValid());
    // This reset brings the navigator to the car and leaves the car where it is; the resets
    // further down also move the car.
    EXPECT_LT(DistXZ(nav->GetPosition(), ai->GetPosition()), 2.5f);
    EXPECT_TRUE(ai->GetDrivableToDriveToNav());
    EXPECT_EQ(nav->GetNavType(), WRoadNav::kTypeNone); // no path is asked for

    // Onto the middle of the west straight (segment 3), in its first lane.
    EXPECT_TRUE(ai->ResetVehicleToRoadNav(3, 0, 0.5f));
    EXPECT_EQ(nav->GetSegmentInd(), 3);
    EXPECT_LT(DistXZ(ai->GetPosition(), nav->GetPosition()), 0.05f);
    EXPECT_NEAR(ai->GetPosition().x, -testsupport::LoopLayout::kHalfWidth, testsupport::LoopLayout::kLaneWidth);

    // Onto another navigator's place.
    WRoadNav other;
    // Placed 10 m along the route and 1.75 m to the right of it, away from the segment used
    // before, so that the car has to move to get there.
    other.InitAtPoint(BesideRoute(route, 10.0f, 1.75f), route.HeadingAt(10.0f), false, 1.0f);
    ASSERT_TRUE(other.IsValid());
    EXPECT_TRUE(ai->ResetVehicleToRoadNav(&other));
    EXPECT_LT(DistXZ(ai->GetPosition(), other.GetPosition()), 0.05f);
    EXPECT_EQ(nav->GetSegmentInd(), other.GetSegmentInd());

    // At exactly a point off the road; the navigator takes the nearest road.
    const UMath::Vector3 off = BesideRoute(route, 10.0f, 8.0f);
    EXPECT_TRUE(ai->ResetVehicleToRoadPos(off, route.HeadingAt(10.0f)));
    // The car is put at the point itself, 8 m beside the route, and is not pulled over to the
    // navigator's place on the road.
    EXPECT_LT(DistXZ(ai->GetPosition(), off), 0.05f);
    EXPECT_TRUE(nav->IsValid());

    // A segment the network lacks gives the navigator no place: the car stays put.
    const UMath::Vector3 before = ai->GetPosition();
    EXPECT_FALSE(ai->ResetVehicleToRoadNav(999, 0, 0.5f));
    EXPECT_LT(DistXZ(ai->GetPosition(), before), 0.05f);
}

TEST_F(AIVehicleScenarioTest, PathDistanceRunsFromTheCarToTheGoal)
{
    scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const int car = scenario->AddVehicle("AIVehicle", 20.0f, DRIVER_RACER);
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(30);
    ai->ResetDriveToNav(SELECT_VALID_LANE);
    EXPECT_EQ(ai->GetPathDistanceRemaining(), 0.0f); // no path and no target
    WRoadNav *nav = ai->GetDriveToNav();
    EXPECT_EQ(nav->GetPathType(), WRoadNav::kPathRacer);
    const UMath::Vector3 goal = BesideRoute(route, 140.0f, 1.75f);
    const UMath::Vector3 direction = route.HeadingAt(140.0f);
    PathFinder::Construct(Sim::Param());
    ASSERT_NE(PathFinder::Get(), nullptr);
    nav->SetNavType(WRoadNav::kTypeDirection);
    // The search is finished within this call, so the distance can be read at once without
    // stepping the scenario.
    const bool found = nav->FindPathNow(goal, &direction, nullptr);
    const float along = route.DistanceOf(goal) - route.DistanceOf(ai->GetPosition());
    const float remaining = ai->GetPathDistanceRemaining();
    // The path finder is global and is given back before the fatal check below: ASSERT_TRUE leaves
    // the test at once, and a failed search would otherwise leave the finder standing for the
    // tests that follow.
    PathFinder::Get()->Release();
    Sim::Activity::GetGC().Collect();
    ASSERT_TRUE(found);
    EXPECT_NEAR(remaining, along, 3.0f);
}

// With the navigator round a corner ahead of the car, the leg from the car runs along the
// navigator's heading: the stretch to the corner drops out of the distance.
TEST_F(AIVehicleScenarioTest, PathDistanceRoundACornerDropsTheLegToIt)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const int car = scenario->AddVehicle("AIVehicle", {0.0f, 1.0f, 150.0f}, kNorth);
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(30);
    ai->ResetDriveToNav(SELECT_VALID_LANE);
    WRoadNav *nav = ai->GetDriveToNav();
    const float goalAt = route.DistanceOf({120.0f, 0.0f, 240.0f});
    const UMath::Vector3 goal = BesideRoute(route, goalAt, 1.75f);
    const UMath::Vector3 direction = route.HeadingAt(goalAt);
    PathFinder::Construct(Sim::Param());
    ASSERT_NE(PathFinder::Get(), nullptr);
    nav->SetNavType(WRoadNav::kTypeDirection);
    const bool found = nav->FindPathNow(goal, &direction, nullptr);
    const UMath::Vector3 position = ai->GetPosition();
    const float along = route.DistanceOf(goal) - route.DistanceOf(position);
    const float straight = ai->GetPathDistanceRemaining();
    // The navigator past the turn, on the eastward stretch; the car still short of it.
    nav->IncNavPosition(route.DistanceOf({50.0f, 0.0f, 240.0f}) - route.DistanceOf(nav->GetPosition()), direction, 0.0f);
    // The car itself has not moved: nothing is stepped between the two readings, so they differ
    // only through the navigator's place.
    const UMath::Vector3 navAt = nav->GetPosition();
    const float rounded = ai->GetPathDistanceRemaining();
    PathFinder::Get()->Release();
    Sim::Activity::GetGC().Collect();
    ASSERT_TRUE(found);
    EXPECT_NEAR(straight, along, 3.0f);
    ASSERT_GT(navAt.x, 40.0f);
    // The car is about 90 m short of the corner and the goal 120 m beyond it, so the way along the
    // route is about 210 m. Measured along the navigator's eastward heading the northward 90 m
    // count for nothing, and about 120 m are left.
    EXPECT_NEAR(rounded, goal.x - position.x, 3.0f);
    EXPECT_LT(rounded, along - 40.0f);
}

TEST_F(AIVehicleScenarioTest, WallsBlockTheWayExceptAtTheFarEnd)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicle", {0.0f, 1.0f, 60.0f}, kNorth);
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    const float y = 1.0f;
    EXPECT_TRUE(ai->WorldCollision({0.0f, y, 60.0f}, {20.0f, y, 60.0f}));                // through the east wall
    EXPECT_TRUE(ai->WorldCollision({0.0f, y, 60.0f}, {-20.0f, y, 60.0f}));               // and the west one
    EXPECT_FALSE(ai->WorldCollision({0.0f, y, 60.0f}, {0.0f, y, 150.0f}));               // along the road
    // A hit at the very end of the line does not count, so a place right at the wall can still be
    // reached in a straight line.
    EXPECT_FALSE(ai->WorldCollision({0.0f, y, 60.0f}, {ChaseLayout::kWallX, y, 60.0f})); // ends at the wall
    EXPECT_TRUE(ai->WorldCollision({0.0f, y, 0.0f}, {0.0f, y, 250.0f}));                 // too far to ask

    // The target's drivability follows the same query, from the car.
    scenario->Step(30);
    ai->GetTarget()->Aquire(UMath::Vector3{30.0f, y, ai->GetPosition().z});
    // The flag is worked out here and not when the target is set, so each new target needs this
    // call before the flag is read.
    ai->UpdateTargeting();
    EXPECT_FALSE(ai->GetDrivableToTargetPos());
    ai->GetTarget()->Aquire(UMath::Vector3{0.0f, y, ai->GetPosition().z + 40.0f});
    ai->UpdateTargeting();
    EXPECT_TRUE(ai->GetDrivableToTargetPos());
}

TEST_F(AIVehicleScenarioTest, FeelersFindTheWallBesideTheNose)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int middle = scenario->AddVehicle("AIVehicle", {0.0f, 1.0f, 60.0f}, kNorth);
    const int nearWall = scenario->AddVehicle("AIVehicle", {7.5f, 1.0f, 100.0f}, kNorth);
    scenario->Step(30);
    // Filled with nines, so that the zeros below show the call writes both results even when it
    // returns false.
    UMath::Vector3 left = {9.0f, 9.0f, 9.0f}, right = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(AIOf(*scenario, middle)->GetWorldAvoidanceInfo(kStep, left, right));
    EXPECT_EQ(left.x, 0.0f);
    EXPECT_EQ(right.x, 0.0f);

    EXPECT_TRUE(AIOf(*scenario, nearWall)->GetWorldAvoidanceInfo(kStep, left, right));
    EXPECT_EQ(left.x, 0.0f); // the west wall is out of reach
    EXPECT_EQ(left.z, 0.0f);
    // The result is the direction in which the wall faces, from the wall back towards the car, so
    // an obstacle on the right gives a vector to the left.
    EXPECT_LT(right.x, -0.9f); // the east wall faces west
}

TEST_F(AIVehicleScenarioTest, CollisionNavigatorLooksFromWhereTheCarWillBe)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicle", {0.0f, 1.0f, 20.0f}, kNorth);
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(30);
    WRoadNav *now = ai->GetCollNav(kNorth, 0.0f);
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(now->IsValid());
    EXPECT_EQ(now->GetNavType(), WRoadNav::kTypeDirection);
    // With a time of 0 the navigator sits beside the car. This is read before the next call, which
    // places the same navigator elsewhere.
    EXPECT_NEAR(now->GetPosition().z, ai->GetPosition().z, 1.0f);

    scenario->Vehicle(car)->SetSpeed(10.0f);
    const float z = ai->GetPosition().z;
    WRoadNav *later = ai->GetCollNav(kNorth, 2.0f);
    EXPECT_EQ(later, now); // the same navigator, placed again
    UMath::Vector3 predicted;
    const UMath::Vector3 forward = ai->GetForwardVector();
    // VU0_Atan2 gives a fraction of a turn, so it is multiplied by two pi for the heading in
    // radians.
    AI::Math::PredictPosition(2.0f, ai->GetPosition(), forward, VU0_Atan2(forward.x, forward.z) * 2.0f * kPi,
                              ai->GetLinearVelocity(), ai->GetAngularVelocity().y, predicted);
    // At 10 m/s for 2 s the car gets about 20 m ahead. Asking for more than 15 makes sure that the
    // next check cannot pass with a navigator that stayed at the car.
    EXPECT_GT(predicted.z, z + 15.0f);
    EXPECT_NEAR(later->GetPosition().z, predicted.z, 0.5f);
}

TEST_F(AIVehicleScenarioTest, EachGoalChoosesItsPlayerCollisionReactions)
{
    testsupport::CarDesc tuned = testsupport::ScenarioCar("aicar").Set(
        "pvehicle", "aivehicle", testsupport::AttribValue::Ref("aivehicle", "aicar_ai"));
    scenario = std::make_unique<AIScenario>(testsupport::LoopMap(),
                                            std::vector<testsupport::CarDesc>{tuned, testsupport::ScenarioCar("plain")},
                                            &AIVehicleAttributes);
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicle", 20.0f);
    const int plain = scenario->AddVehicle("AIVehicle", 60.0f, DRIVER_TRAFFIC, "plain");
    AIVehicle *ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    IRBVehicle *body = scenario->Vehicle(car)->Find<IRBVehicle>();
    ASSERT_NE(body, nullptr);
    // FindCollection gives null for an unknown name; without this check a missing collection could
    // match a body that has no reactions either.
    ASSERT_NE(Reactions("rough"), nullptr);

    ai->SetGoal(UCrc32("AIVehicleTestGoal"));
    EXPECT_EQ(body->GetPlayerReactions().GetConstCollection(), Reactions("rough"));
    ai->SetGoal(UCrc32("AIGoalNobodyRegistered")); // no goal, but its reactions all the same
    EXPECT_EQ(body->GetPlayerReactions().GetConstCollection(), Reactions("gentle"));

    // A car whose data names no aivehicle collection reads the default one.
    AIVehicle *other = AIOf(*scenario, plain);
    ASSERT_NE(other, nullptr);
    // The default collection has no records for single goals, so any goal leads to its own
    // default, "fallback".
    other->SetGoal(UCrc32("AIVehicleTestGoal"));
    EXPECT_EQ(scenario->Vehicle(plain)->Find<IRBVehicle>()->GetPlayerReactions().GetConstCollection(),
              Reactions("fallback"));

    // Only traffic, police and racers change their reactions.
    scenario->Vehicle(car)->SetDriverClass(DRIVER_NONE);
    // The AI is looked up again after the change of driver class, because the behaviour may have
    // been replaced by it.
    ai = AIOf(*scenario, car);
    ASSERT_NE(ai, nullptr);
    ai->SetGoal(UCrc32("AIVehicleTestGoal"));
    // "gentle" is left from the goal before. A car that still reacted to its goal would have
    // "rough" here, as it did at the first SetGoal.
    EXPECT_EQ(body->GetPlayerReactions().GetConstCollection(), Reactions("gentle"));
}

TEST_F(AIVehicleScenarioTest, ResetMovesAnAICarToTheNearestRoad)
{
    scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const UMath::Vector3 off = BesideRoute(route, 30.0f, 7.0f);
    const int withAI = scenario->AddVehicle("AIVehicle", {off.x, 1.0f, off.z}, route.HeadingAt(30.0f));
    const UMath::Vector3 off2 = BesideRoute(route, 70.0f, 7.0f);
    // No behaviour is registered under this name, so the car is created without an AI; the check
    // for null below confirms it.
    const int without =
        scenario->AddVehicle("AIVehicleNobodyRegistered", {off2.x, 1.0f, off2.z}, route.HeadingAt(70.0f));
    scenario->Step(60);
    ASSERT_NE(scenario->AI(withAI), nullptr);
    ASSERT_EQ(scenario->AI(without), nullptr);
    for (int car : {withAI, without})
    {
        ResetCar *reset = vehtest::BehaviorAs<ResetCar>(scenario->Vehicle(car), BEHAVIOR_MECHANIC_RESET);
        ASSERT_NE(reset, nullptr);
        // Clearing first and then running the check task by hand makes the place where the car now
        // stands the only one it can be reset to.
        reset->ClearResetPosition();
        reset->OnTask(reset->GetCheckTask(), kStep); // records where the car stands
        ASSERT_TRUE(reset->HasResetPosition());
        EXPECT_TRUE(reset->ResetVehicle(true));
    }
    EXPECT_LT(route.OffsetOf(scenario->Vehicle(withAI)->GetPosition()), testsupport::LoopLayout::kLaneWidth);
    // Without an AI the car goes back to the recorded place, still 7 m beside the route.
    EXPECT_NEAR(route.OffsetOf(scenario->Vehicle(without)->GetPosition()), 7.0f, 0.5f);
}

// The nearest-road search leaves the car where its cookie lies when a track barrier stands between
// the two, or when the road runs more than 6 m above or below it; the same spots with the road in
// reach move the car onto it.
TEST_F(AIVehicleScenarioTest, ResetSearchStaysPutAcrossABarrierOrFarFromTheRoadsHeight)
{
    // The loop with its roads lifted over the ground; the world is filed again around them as the
    // loop's own is (its ground from (-50, -100) to (50, 100) in 10-m cells with a cell's border).
    const auto raised = [](float height)
    {
        // Height is captured by value because the returned function is called long after raised
        // has returned.
        return [height]
        {
            testsupport::ScenarioMap map = testsupport::LoopMap();
            for (testsupport::RoadNodeDesc &node : map.roads.nodes)
                node.position.y += height;
            // The loop's own world was filed with the roads at ground height, so a new one is
            // built after the nodes are lifted. From -60 and -110, 12 cells of 10 m reach 60 in x
            // and 22 cells reach 110 in z.
            map.world = testsupport::WorldDesc(-60.0f, -110.0f, 10.0f, 22, 12);
            map.world.FileInstances(map.pack);
            map.roads.AddTo(map.world, 2.0f);
            return map;
        };
    };
    struct Case
    {
        const char *name;
        // Stored as a function, so a map is built only when its case runs.
        std::function<testsupport::ScenarioMap()> map;
        UMath::Vector3 at;
        bool moves;
    };
    const Case cases[] = {
        // Beside the chase route's east wall, 11 m from the route's centre.
        {"a barrier between", [] { return testsupport::ChaseRouteMap(); }, {11.0f, 1.0f, 60.0f}, false},
        {"short of the barriers", [] { return testsupport::ChaseRouteMap(); }, {11.0f, 1.0f, 20.0f}, true},
        // Beside the loop's east straight, its road 8 m up, 5 m up or on the ground.
        {"the road 8 m up", raised(8.0f), {37.0f, 1.0f, 0.0f}, false},
        {"the road 5 m up", raised(5.0f), {37.0f, 1.0f, 0.0f}, true},
        {"the road on the ground", raised(0.0f), {37.0f, 1.0f, 0.0f}, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        scenario = std::make_unique<AIScenario>(c.map());
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicle", c.at, {0.0f, 0.0f, 1.0f});
        scenario->Step(60);
        ASSERT_NE(scenario->AI(car), nullptr);
        ResetCar *reset = vehtest::BehaviorAs<ResetCar>(scenario->Vehicle(car), BEHAVIOR_MECHANIC_RESET);
        ASSERT_NE(reset, nullptr);
        reset->ClearResetPosition();
        reset->OnTask(reset->GetCheckTask(), kStep);
        ASSERT_TRUE(reset->HasResetPosition());
        const UMath::Vector3 before = scenario->Vehicle(car)->GetPosition();
        // The reset reports success in every case, also where the car stays in place, so only the
        // distance moved tells the cases apart.
        EXPECT_TRUE(reset->ResetVehicle(true));
        const float moved = DistXZ(scenario->Vehicle(car)->GetPosition(), before);
        if (c.moves)
            EXPECT_GT(moved, 5.0f);
        else
            EXPECT_LT(moved, 0.5f);
        // The assignment at the top of the loop constructs the new scenario before it destroys the
        // one held, so this one has to go first to keep two from existing at once.
        scenario.reset();
    }
}
