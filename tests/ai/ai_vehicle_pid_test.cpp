#include "ai/ai_vehicle_pid.h"

#include "ai/adaptive_pid_controller.h"
#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "ai/ai_tables.h"
#include "main/average.h"
#include "main/timer.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "render/display_frame.h"
#include "sim/sim.h"
#include "support/ai_scenario.h"
#include "vehicle/isuspension.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ai_vehicle_pid_test
{

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// AIVehiclePid is never created by name; the test registers a plain one that thinks every step.
Behavior *MakePid(const BehaviorParams &params)
{
    return new AIVehiclePid(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
}
Behavior::Prototype gPid(UCrc32("AIVehiclePidTestCar"), &MakePid);

// A PID car whose think runs its goal, as the concrete drivers' thinks do.
class PidDriver : public AIVehiclePid
{
  public:
    explicit PidDriver(const BehaviorParams &params) : AIVehiclePid(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE) {}
    void Update(float dT) override
    {
        AIVehiclePid::Update(dT);
        if (GetGoal() != nullptr)
            GetGoal()->Update(dT);
    }
};
Behavior *MakeDriver(const BehaviorParams &params)
{
    return new PidDriver(params);
}
Behavior::Prototype gDriver(UCrc32("AIVehiclePidTestDriver"), &MakeDriver);

// The route the follow action drives; set by the test that uses it.
const testsupport::ScenarioRoute *gFollowRoute = nullptr;
constexpr float kFollowLead = 15.0f;  // m ahead along the route
constexpr float kFollowSpeed = 12.0f; // m/s

// Aims at the route's centre line kFollowLead ahead and asks for kFollowSpeed, every think.
class FollowRoute : public AIAction
{
  public:
    explicit FollowRoute(AIActionParams *params) : AIAction(params, 0.5f) {}
    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &) override {}
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override
    {
        const AIVehicle *self = dynamic_cast<const AIVehicle *>(GetAI());
        if (gFollowRoute == nullptr || self == nullptr)
            return;
        GetAI()->SetDriveTarget(gFollowRoute->PointAt(gFollowRoute->DistanceOf(self->GetPosition()) + kFollowLead));
        GetAI()->SetDriveSpeed(kFollowSpeed);
        GetAI()->DoDriving(AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake);
    }
};
class FollowRouteGoal : public AIGoal
{
  public:
    explicit FollowRouteGoal(ISimable *owner) : AIGoal(owner) { AddAction("AIVehiclePidTestFollow"); }
};
AIAction *MakeFollow(AIActionParams *params)
{
    return new FollowRoute(params);
}
AIGoal *MakeFollowGoal(ISimable *owner)
{
    return new FollowRouteGoal(owner);
}
AIAction::Prototype gFollow(UCrc32("AIVehiclePidTestFollow"), &MakeFollow);
AIGoal::Prototype gFollowGoal(UCrc32("AIVehiclePidTestFollowGoal"), &MakeFollowGoal);

constexpr UMath::Vector3 kAhead = {0.0f, 0.0f, 30.0f};
constexpr UMath::Vector3 kRight = {30.0f, 0.0f, 30.0f};

// A settled racer on flat asphalt facing +z, with a test input and gearbox and the PID AI.
class AIVehiclePidTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        savedTimer = WorldTimer;
        world = std::make_unique<racertest::RacerWorld>(std::vector<testsupport::CarDesc>{
            racertest::TestRacer("pidcar").Mechanic("BEHAVIOR_MECHANIC_AI", "AIVehiclePidTestCar")});
        ASSERT_TRUE(world->IsReady());
        car = world->Create("pidcar", {0.0f, 1.2f, 0.0f});
        ASSERT_NE(car, nullptr);
        UseAI();
        racertest::Input(car)->controls.fBrake = 1.0f;
        world->Step(60);
        body = racertest::Body(car);
        input = racertest::Input(car);
        drive = racertest::Drive(car);
    }
    void TearDown() override
    {
        eFrameCounter = savedFrame;
        WorldTimer = savedTimer;
        if (world != nullptr)
            world->Clear();
        world.reset();
    }
    // (Re)builds the car's AI as the test class, under the car's present driver class and style.
    void UseAI()
    {
        // Through another class first, so that the test class is built afresh.
        car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("AIVehicle"));
        car->CommitBehaviorOverrides();
        car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("AIVehiclePidTestCar"));
        car->CommitBehaviorOverrides();
        ai = vehtest::BehaviorAs<AIVehiclePid>(car, BEHAVIOR_MECHANIC_AI);
        ASSERT_NE(ai, nullptr);
    }
    // The car moving at speed (m/s) along +z, aiming at offset from itself.
    void Aim(float speed, const UMath::Vector3 &offset)
    {
        car->SetSpeed(speed);
        body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
        const UMath::Vector3 &p = body->GetPosition();
        ai->SetDriveTarget({p.x + offset.x, p.y + offset.y, p.z + offset.z});
    }
    void Chain(unsigned int flags)
    {
        ai->DoDriving(flags);
        ai->OnTaskSimulate(kStep);
    }
    float SteeringRange() const { return 2.0f * 3.14159265f * racertest::Suspension(car)->GetMaxSteering(); }

    int savedFrame = eFrameCounter;
    Timer savedTimer;
    std::unique_ptr<racertest::RacerWorld> world;
    PVehicle *car = nullptr;
    AIVehiclePid *ai = nullptr;
    IRigidBody *body = nullptr;
    racertest::TestInput *input = nullptr;
    racertest::TestDrive *drive = nullptr;
};

struct PedalCase
{
    const char *name;
    bool staging;
    GearID gear;
    float driveSpeed; // m/s
    float speed;      // m/s along the heading
    float gas, brake;
};

const PedalCase kPedals[] = {
    {"StagingGivesEightTenthsGasAndNoBrake", true, G_FIRST, 0.0f, 0.0f, 0.8f, 0.0f},
    {"DriveSpeedUnderHalfAMetreBrakesFully", false, G_FIRST, 0.4f, 20.0f, 0.0f, 1.0f},
    {"DriveSpeedUnderHalfAMetreBrakesWhenStill", false, G_FIRST, 0.0f, 0.0f, 0.0f, 1.0f},
    {"ReversingStillGivesGas", false, G_REVERSE, 10.0f, 0.0f, 1.0f, 0.0f},
    {"ReversingBackwardsGivesGas", false, G_REVERSE, 10.0f, -4.0f, 1.0f, 0.0f},
    {"ReversingAboveOneMetreForwardBrakes", false, G_REVERSE, 10.0f, 2.0f, 0.0f, 1.0f},
    {"RollingBackInAForwardGearBrakes", false, G_FIRST, 10.0f, -2.0f, 0.0f, 1.0f},
    {"FarBelowTheDriveSpeedGivesFullGas", false, G_FIRST, 30.0f, 5.0f, 1.0f, 0.0f},
};

class AIVehiclePidPedalTest : public AIVehiclePidTest, public ::testing::WithParamInterface<PedalCase>
{
};
} // namespace

TEST_P(AIVehiclePidPedalTest, OneStepOfThePedalLaw)
{
    const PedalCase &c = GetParam();
    drive->gear = c.gear;
    ai->SetDriveSpeed(c.driveSpeed);
    Aim(c.speed, kAhead);
    car->SetStaging(c.staging);
    input->controls.fGas = 0.3f;
    input->controls.fBrake = 0.3f;
    input->controls.fHandBrake = 0.3f;
    Chain(AIVehicle::kDriveGasBrake);
    EXPECT_FLOAT_EQ(input->controls.fGas, c.gas);
    EXPECT_FLOAT_EQ(input->controls.fBrake, c.brake);
    EXPECT_EQ(input->controls.fHandBrake, 0.0f);
    EXPECT_FLOAT_EQ(ai->GetThrottleBrake(), c.gas - c.brake);
    car->SetStaging(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, AIVehiclePidPedalTest, ::testing::ValuesIn(kPedals),
                         [](const ::testing::TestParamInfo<PedalCase> &info) { return info.param.name; });

TEST_F(AIVehiclePidTest, ThePedalIntegratesTheCorrectionFromStepToStep)
{
    // The speed error of each step, around a drive speed of 20 m/s; the pedal is held to compare
    // with a record of the same errors.
    const float speeds[] = {20.0f, 20.02f, 20.05f, 20.05f, 20.04f, 19.98f, 19.9f, 19.9f, 19.95f, 20.0f};
    PidError reference(AIVehiclePid::nThrottleIntegralTerms, AIVehiclePid::nThrottleDerivativeTerms, 30.0f);
    float pedal = 0.0f;
    bool moved = false;
    ai->SetDriveSpeed(20.0f);
    for (float v : speeds)
    {
        Aim(v, kAhead);
        Chain(AIVehicle::kDriveGasBrake);
        const float e = car->GetSpeed() - 20.0f;
        reference.Record(e, kStep, false, false);
        const float i = std::clamp(reference.GetErrorIntegral(), -5.0f, 5.0f);
        const float d = std::clamp(reference.GetErrorDerivative(), -10.0f, 10.0f);
        const float next = std::clamp(pedal - 0.4f * e - 0.01f * i - 0.1f * d, -1.0f, 1.0f);
        moved = moved || std::fabs(next - pedal) > 1e-3f;
        pedal = next;
        ASSERT_NEAR(ai->GetThrottleBrake(), pedal, 1e-5f) << v;
        EXPECT_FLOAT_EQ(input->controls.fGas, std::max(pedal, 0.0f));
        EXPECT_FLOAT_EQ(input->controls.fBrake, std::max(-pedal, 0.0f));
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(pedal, -1.0f);
    EXPECT_LT(pedal, 1.0f);

    ai->Reset();
    EXPECT_EQ(ai->GetThrottleBrake(), 0.0f);
}

TEST_F(AIVehiclePidTest, ACarStandingWithNoDriveSpeedNeverSteers)
{
    input->controls.fSteering = 0.3f;
    input->controls.fSteeringVertical = 0.3f;
    ai->SetDriveSpeed(0.0f);
    Aim(0.5f, kRight);
    Chain(AIVehicle::kDriveSteering);
    EXPECT_EQ(input->controls.fSteering, 0.0f);
    EXPECT_EQ(input->controls.fSteeringVertical, 0.0f);
    EXPECT_EQ(ai->GetBodyError()->aDerivative.GetNumSamples(), 0); // stopped before recording

    // A drive speed, or moving at 1 m/s, steers.
    ai->SetDriveSpeed(5.0f);
    Chain(AIVehicle::kDriveSteering);
    EXPECT_GT(input->controls.fSteering, 0.0f);
}

TEST_F(AIVehiclePidTest, BelowTenMetresASecondTheTablesSetTheCoefficients)
{
    AdaptivePIDControllerComplicated *pid = ai->GetSteeringController();
    ASSERT_NE(pid, nullptr);
    for (float speed : {0.5f, 5.0f, 9.9f})
    {
        pid->ForceCoefficient(eP_TERM, 0.9f);
        pid->ForceCoefficient(eI_TERM, 0.09f);
        pid->ForceCoefficient(eD_TERM, 0.3f);
        ai->SetDriveSpeed(speed);
        Aim(speed, kRight);
        Chain(AIVehicle::kDriveSteering);
        const float v = body->GetSpeedXZ();
        EXPECT_FLOAT_EQ(pid->GetCoefficient(eP_TERM), PidProportionalTable.GetValue(v)) << speed;
        EXPECT_FLOAT_EQ(pid->GetCoefficient(eI_TERM), PidIntegralTable.GetValue(v)) << speed;
        EXPECT_FLOAT_EQ(pid->GetCoefficient(eD_TERM), PidDerivativeTable.GetValue(v)) << speed;
        // The wheel turns towards the target on the right, by the output over the steering range.
        EXPECT_GT(input->controls.fSteering, 0.0f);
        EXPECT_FLOAT_EQ(input->controls.fSteering, std::min(1.0f, pid->GetOutput() / SteeringRange()));
    }
    // At 10 m/s and above the adapted coefficients stand: only the term being tuned moves.
    const float forced[NUM_PID_TERMS] = {0.9f, 0.09f, 0.3f};
    for (int t = 0; t < NUM_PID_TERMS; ++t)
        pid->ForceCoefficient(static_cast<ePIDTerm>(t), forced[t]);
    ai->SetDriveSpeed(15.0f);
    Aim(15.0f, kRight);
    const ePIDTerm tuned = pid->GetTunedTerm(WorldTimer.GetSeconds());
    Chain(AIVehicle::kDriveSteering);
    for (int t = 0; t < NUM_PID_TERMS; ++t)
    {
        if (t != tuned)
        {
            EXPECT_EQ(pid->GetCoefficient(static_cast<ePIDTerm>(t)), forced[t]) << t;
        }
    }
    EXPECT_NE(pid->GetCoefficient(eP_TERM), PidProportionalTable.GetValue(body->GetSpeedXZ()));
}

TEST_F(AIVehiclePidTest, TheBodyAngleIsRecordedWithItsSign)
{
    ai->SetDriveSpeed(15.0f);
    Aim(15.0f, kRight); // 45 degrees to the right
    Chain(AIVehicle::kDriveSteering);
    EXPECT_NEAR(ai->GetBodyError()->GetError(), 0.785398f, 1e-4f);
    EXPECT_FLOAT_EQ(ai->GetSteeringController()->GetTerm(eP_TERM), ai->GetBodyError()->GetError());
    Aim(15.0f, {-30.0f, 5.0f, 30.0f}); // to the left; height is ignored
    Chain(AIVehicle::kDriveSteering);
    EXPECT_NEAR(ai->GetBodyError()->GetError(), -0.785398f, 1e-4f);
    // The I and D terms are clamped to 0.5 and 10.
    EXPECT_LE(std::fabs(ai->GetSteeringController()->GetTerm(eI_TERM)), 0.5f);
    EXPECT_FLOAT_EQ(ai->GetSteeringController()->GetTerm(eD_TERM), -10.0f);
}

TEST_F(AIVehiclePidTest, ReversingSteersAtFullLockOnlyWhileRollingBack)
{
    struct Row
    {
        float speed; // m/s along the heading
        float steer;
    };
    const Row rows[] = {
        {0.0f, 0.0f},   // still: straight
        {3.0f, 0.0f},   // forwards: straight
        {-3.0f, -1.0f}, // backwards: full lock against the target on the right
    };
    drive->gear = G_REVERSE;
    for (const Row &row : rows)
    {
        input->controls.fSteering = 0.3f;
        ai->SetDriveSpeed(5.0f);
        Aim(row.speed, kRight);
        Chain(AIVehicle::kDriveSteering);
        EXPECT_FLOAT_EQ(input->controls.fSteering, row.steer) << row.speed;
    }
    Aim(-3.0f, {-30.0f, 0.0f, 30.0f});
    Chain(AIVehicle::kDriveSteering);
    EXPECT_FLOAT_EQ(input->controls.fSteering, 1.0f);
}

TEST_F(AIVehiclePidTest, UnderAReverseOverrideTheBaseSteeringDrives)
{
    ai->SetReverseOverride(1.0f);
    ASSERT_EQ(drive->gear, G_REVERSE);
    ai->SetDriveSpeed(5.0f);
    Aim(-3.0f, kRight);
    Chain(AIVehicle::kDriveSteering);
    // The base step mirrors the asin rule in reverse and records nothing in the PID.
    const float expect = std::max(-1.0f, -std::asin(std::sqrt(0.5f)) / SteeringRange());
    EXPECT_NEAR(input->controls.fSteering, expect, 1e-4f);
    EXPECT_EQ(ai->GetBodyError()->aDerivative.GetNumSamples(), 0);
}

TEST_F(AIVehiclePidTest, CoefficientRangesDependOnTheDriverAtConstruction)
{
    struct Row
    {
        DriverClass driver;
        DriverStyle style;
        float low[3], high[3];
    };
    const Row rows[] = {
        {DRIVER_TRAFFIC, STYLE_RACING, {0.4f, 0.01f, 0.1f}, {1.0f, 0.1f, 0.4f}},
        {DRIVER_TRAFFIC, STYLE_DRAG, {0.4f, 0.01f, 0.1f}, {1.0f, 0.1f, 0.4f}},
        {DRIVER_HUMAN, STYLE_DRAG, {0.6f, 0.05f, 0.02f}, {1.2f, 0.5f, 0.6f}},
    };
    for (const Row &row : rows)
    {
        car->SetDriverClass(row.driver);
        car->SetDriverStyle(row.style);
        UseAI();
        AdaptivePIDControllerComplicated *pid = ai->GetSteeringController();
        for (int t = 0; t < NUM_PID_TERMS; ++t)
        {
            const ePIDTerm term = static_cast<ePIDTerm>(t);
            // Each term is tuned in its own 0.1-s slice; a tuned coefficient lands in its range.
            WorldTimer.SetTime(0.05f + 0.1f * t);
            for (float force : {-5.0f, 5.0f})
            {
                pid->SetTerm(term, 1.0f);
                pid->ForceCoefficient(term, force);
                pid->Update(0.0f, 0.0f, kStep, -99999.0f);
                EXPECT_FLOAT_EQ(pid->GetCoefficient(term), force < 0.0f ? row.low[t] : row.high[t])
                    << row.driver << " " << row.style << " " << t;
            }
        }
    }
}

TEST(AIVehiclePidDriving, HoldsTheLineAndTheSpeedRoundTheLoop)
{
    std::unique_ptr<testsupport::AIScenario> scenario = testsupport::AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const int car = scenario->AddVehicle("AIVehiclePidTestDriver", 0.0f);
    ASSERT_GE(car, 0);
    auto *ai = vehtest::BehaviorAs<PidDriver>(scenario->Vehicle(car), BEHAVIOR_MECHANIC_AI);
    ASSERT_NE(ai, nullptr);
    gFollowRoute = &route;
    ai->SetGoal(UCrc32("AIVehiclePidTestFollowGoal"));
    scenario->Step(2100); // 35 s: a lap and more at 12 m/s
    gFollowRoute = nullptr;

    const std::vector<testsupport::ScenarioSample> &track = scenario->Track(car);
    ASSERT_EQ(track.size(), 2100u);
    EXPECT_GT(route.Travelled(scenario->Positions(car)), route.Length());
    // After the start (5 s) the car keeps to the road and near the speed asked for.
    float worstOffset = 0.0f, speedSum = 0.0f;
    for (size_t i = 300; i < track.size(); ++i)
    {
        worstOffset = std::max(worstOffset, route.OffsetOf(track[i].position));
        speedSum += track[i].speed;
    }
    EXPECT_LT(worstOffset, 2.5f);
    EXPECT_NEAR(speedSum / static_cast<float>(track.size() - 300), kFollowSpeed, 1.5f);
}

} // namespace ai_vehicle_pid_test
