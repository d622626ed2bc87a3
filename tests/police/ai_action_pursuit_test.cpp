// The cop car's chase actions: the off-road pursuit to the formation slot, the ram to the
// in-position offset and the head-on ram. Cars stand still where a test puts them on the chase
// route; the actions are run by hand on the cop's AI.
#include "police/ai_action_pursuit.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/avoidable_manager.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/ipursuit_ai.h"
#include "police/pursuit_fixture.h"
#include "sim/isimable.h"
#include "support/ai_fixture.h"
#include "support/ai_scenario.h"
#include "support/pursuit_fake.h"
#include "support/pursuit_writer.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "world/road_nav.h"
#include "world/road_nav_cookie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ai_action_pursuit_test
{
using Vec = UMath::Vector3;

constexpr float kKmh = 0.2777778f;
constexpr float kY = 0.5f; // body height on the flat ground
const Vec kNorth = {0.0f, 0.0f, 1.0f};
constexpr const char *kCop = "chasecop";
constexpr const char *kPerp = "chaseperp";
constexpr const char *kLevel = "chasetest";
constexpr float kReaction = 0.5f;      // s, the level's SpeedReactionTime
constexpr float kThink = 8.0f / 60.0f; // s between a cop's thinks

float Length(const Vec &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// A cop's AI whose goal name, pursuit, drivability and spawn time the test sets, counting its own
// nitrous decisions.
class ChaseCop : public AIVehicle, public IPursuitAI
{
  public:
    explicit ChaseCop(const BehaviorParams &params)
        : AIVehicle(params, 0.125f, 0.0f, Sim::TASK_FRAME_FIXED), IPursuitAI(params.fowner)
    {
    }

    // The think of a cop car: its roads, then its goal.
    void Update(float dT) override
    {
        AIVehicle::Update(dT);
        UpdateReverseOverride(dT);
        UpdateTargeting();
        UpdateRoadNavInfo();
        if (AIGoal *current = GetGoal())
            current->Update(dT);
    }
    UCrc32 GetGoalName() const override { return goal; }
    bool GetDrivableToTargetPos() const override { return drivableTarget; }
    bool GetDrivableToDriveToNav() const override { return drivableNav; }
    void DoNOS() override
    {
        ++nosDecisions;
        AIVehicle::DoNOS();
    }
    void SetPursuit(IPursuit *pursuit) { mPursuit = pursuit; }
    void SetSpawnTime(float t) { mLastSpawnTime = t; }

    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override {}
    void SetInPursuit(bool) override {}
    bool GetInPursuit() const override { return true; }
    void StartPursuit(AITarget *, ISimable *) override {}
    void DoInPositionGoal() override {}
    void EndPursuit() override {}
    AITarget *GetPursuitTarget() const override { return GetTarget(); }
    bool StartSupportGoal() override { return false; }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool) override {}
    bool GetInFormation() const override { return true; }
    void SetInPosition(bool) override {}
    bool GetInPosition() const override { return false; }
    void SetPursuitOffset(const Vec &o) override { offset = o; }
    const Vec &GetPursuitOffset() const override { return offset; }
    void SetInPositionGoal(const UCrc32 &) override {}
    const UCrc32 &GetInPositionGoal() const override { return goal; }
    void SetInPositionOffset(const Vec &o) override { inPositionOffset = o; }
    const Vec &GetInPositionOffset() const override { return inPositionOffset; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool c) override { chicken = c; }
    bool GetChicken() const override { return chicken; }
    void SetDamagedByPerp(bool) override {}
    bool GetDamagedByPerp() const override { return false; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return 0.0f; }
    void ZeroTimeSinceTargetSeen() override {}
    bool CanSeeTarget(AITarget *) override { return true; }
    const UCrc32 &GetSupportGoal() const override { return goal; }
    void SetSupportGoal(UCrc32) override {}
    void SetWithinEngagementRadius() override {}
    bool WasWithinEngagementRadius() const override { return true; }

    UCrc32 goal;
    bool drivableTarget = true, drivableNav = true, chicken = false;
    int nosDecisions = 0;
    Vec offset{0.0f, 0.0f, 0.0f}, inPositionOffset{0.0f, 0.0f, 0.0f};
};
#pragma GCC diagnostic pop

Behavior *MakeChaseCop(const BehaviorParams &params)
{
    return new ChaseCop(params);
}
Behavior::Prototype gChaseCop(UCrc32("ChaseTestCop"), &MakeChaseCop);

// A pursuit whose jerk flag and target the test sets.
class JerkPursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    JerkPursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    bool GetIsAJerk() const override { return jerk; }
    AITarget *GetTarget() const override { return target; }
    bool IsPerpInSight() const override { return true; }
    bool jerk = true;
    AITarget *target = nullptr;
};

// The level the perpetrator reads (reaction time, aggression) and the cops' AI record: 180 km/h,
// multipliers 1, no tether to the target's own motion.
void ChaseAttributes(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    schema.Class("pursuitlevels").Field("SpeedReactionTime", "float").Field("CollapseAggression", "float");
    vault.Collection("pursuitlevels", kLevel).Set("SpeedReactionTime", kReaction).Set("CollapseAggression", 0.0f);
    schema.Class("aivehicle")
        .Field("MAXIMUM_AI_SPEED", "float")
        .Field("TopSpeedMultiplier", "float")
        .Field("AccelerationMultiplier", "float")
        .Field("TETHER_WEIGHT", "float");
    vault.ExportClass("aivehicle");
    vault.Collection("aivehicle", "default")
        .Set("MAXIMUM_AI_SPEED", 180.0f)
        .Set("TopSpeedMultiplier", 1.0f)
        .Set("AccelerationMultiplier", 1.0f)
        .Set("TETHER_WEIGHT", 0.0f);
}

class ChaseActionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scenario = std::make_unique<testsupport::AIScenario>(
            testsupport::ChaseRouteMap(),
            std::vector<testsupport::CarDesc>{
                testsupport::ScenarioCar(kCop),
                testsupport::ScenarioCar(kPerp).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "PursuitTestPerp")},
            testsupport::PursuitExtra(testsupport::StandardPursuitFixture(), &ChaseAttributes));
        ASSERT_TRUE(scenario->IsReady());
        level = std::make_unique<Attrib::Gen::pursuitlevels>(Attrib::StringToKey(kLevel));
        ASSERT_TRUE(level->IsValid());
    }

    void TearDown() override
    {
        for (AIAction *a : actions)
            delete a;
        actions.clear();
        if (loneRegistered)
            AITarget::UnRegister(&lone);
        scenario.reset();
    }

    // Cars stand at the height given.
    int AddCop(const Vec &at)
    {
        const int i = scenario->AddVehicle("ChaseTestCop", at, kNorth, DRIVER_COP, kCop);
        EXPECT_GE(i, 0);
        Cop(i)->SetSpawnTime(1.0f);
        Place(i, at);
        return i;
    }
    int AddPerp(const Vec &at)
    {
        const int i = scenario->AddVehicle("AIVehicleEmpty", at, kNorth, DRIVER_RACER, kPerp);
        EXPECT_GE(i, 0);
        Perp(i)->level = level.get();
        Place(i, at);
        return i;
    }
    ChaseCop *Cop(int i) const { return dynamic_cast<ChaseCop *>(scenario->AI(i)); }
    pursuittest::TestPerp *Perp(int i) const
    {
        return static_cast<pursuittest::TestPerp *>(scenario->Vehicle(i)->Find<IPerpetrator>());
    }
    IRigidBody *Body(int i) const { return scenario->Vehicle(i)->GetRigidBody(); }
    IInput *Input(int i) const { return scenario->Vehicle(i)->Find<IInput>(); }

    void Place(int i, const Vec &at, const Vec &velocity = {0.0f, 0.0f, 0.0f})
    {
        Body(i)->SetPosition(at);
        Body(i)->SetLinearVelocity(velocity);
        AITarget::TrackAll();
    }
    // The cop aims at the car.
    void Chase(int cop, int perp) { Cop(cop)->GetTarget()->Aquire(scenario->Vehicle(perp)); }
    // A target that is no car: no vehicle AI, perpetrator, input or engine.
    void ChaseLone(int cop)
    {
        ASSERT_TRUE(AITarget::Register(&lone));
        loneRegistered = true;
        Cop(cop)->GetTarget()->Aquire(&lone);
    }

    template <typename Action>
    Action *Make(const char *name, int cop)
    {
        AIActionParams params{scenario->Vehicle(cop)};
        AIAction *action = AIAction::CreateInstance(UCrc32(name), &params);
        if (action != nullptr)
            actions.push_back(action);
        return dynamic_cast<Action *>(action);
    }

    std::unique_ptr<testsupport::AIScenario> scenario;
    std::unique_ptr<Attrib::Gen::pursuitlevels> level;
    std::vector<AIAction *> actions;
    aitest::TestCar lone;
    bool loneRegistered = false;
};

// ---- The delay line ----

TEST(SpeedDelayLine, InterpolatesSlotsAndClampsToTheOldest)
{
    time_delay_filter<speed_delay_traits> line;
    EXPECT_FLOAT_EQ(line.resolution(), 0.125f);
    line.reset(10.0f);
    line.add_sample(20.0f, 0.25f);
    EXPECT_FLOAT_EQ(line.samples[1], 15.0f);
    EXPECT_FLOAT_EQ(line.samples[2], 20.0f);
    EXPECT_EQ(line.cursor, 2u);
    EXPECT_FLOAT_EQ(line.offset, 0.0f);
    EXPECT_FLOAT_EQ(line.get_sample(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(line.get_sample(0.125f), 15.0f);
    EXPECT_FLOAT_EQ(line.get_sample(0.0625f), 17.5f);
    EXPECT_FLOAT_EQ(line.get_sample(3.0f), 10.0f);
    EXPECT_FLOAT_EQ(line.get_sample(NAN), 10.0f); // bad tuning data reads the oldest slot
}

TEST(SpeedDelayLine, PartSlotsCarryTheirOffset)
{
    time_delay_filter<speed_delay_traits> line;
    line.reset(0.0f);
    line.add_sample(10.0f, 0.1f); // no slot yet: 0.1 s since the newest slot
    EXPECT_EQ(line.cursor, 0u);
    EXPECT_FLOAT_EQ(line.offset, 0.1f);
    EXPECT_FLOAT_EQ(line.get_sample(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(line.get_sample(0.05f), 5.0f); // on the way from the slot to the newest value
    line.add_sample(20.0f, 0.1f);                  // one slot at 0.125 s: a quarter of the way on
    EXPECT_EQ(line.cursor, 1u);
    EXPECT_NEAR(line.samples[1], 12.5f, 1e-4f);
    EXPECT_NEAR(line.offset, 0.075f, 1e-6f);
}

// ---- Steering pieces ----

struct YieldRow
{
    float opposing;  // m/s the push works against the seek
    float keptAlong; // share of the seek's part along the push that stays
};

TEST(PursuitYield, OpposingPushFadesTheSeekAlongIt)
{
    const YieldRow rows[] = {{2.0f, 1.0f},
                             {10.0f * kKmh, 1.0f},
                             {6.0f, (35.0f * kKmh - 6.0f) / (25.0f * kKmh)},
                             {35.0f * kKmh, 0.0f},
                             {10.0f, 0.0f}};
    for (const YieldRow &row : rows)
    {
        SCOPED_TRACE(row.opposing);
        Vec seek = {3.0f, 0.0f, 4.0f}; // 4 along z against the push, 3 across it
        PursuitSteer::Yield(seek, Vec{0.0f, 0.0f, -row.opposing * 5.0f / 4.0f}, 35.0f * kKmh, 25.0f * kKmh);
        EXPECT_NEAR(seek.x, 3.0f, 1e-5f);
        EXPECT_NEAR(seek.z, 4.0f * row.keptAlong, 1e-4f);
    }
    Vec seek = {0.0f, 0.0f, 4.0f};
    PursuitSteer::Yield(seek, Vec{0.0f, 0.0f, 50.0f}, 35.0f * kKmh, 25.0f * kKmh); // a push along helps
    EXPECT_FLOAT_EQ(seek.z, 4.0f);
}

TEST(PursuitTurnCap, TurningAwaySlowsTheDesiredVelocity)
{
    Vec ahead = {0.0f, 0.0f, 200.0f};
    AIActionPursuitOffRoad::CapTurn({0.0f, 0.0f, 20.0f}, ahead);
    EXPECT_NEAR(ahead.z, 450.0f * kKmh, 1e-3f);
    Vec back = {0.0f, 0.0f, -20.0f};
    AIActionPursuitOffRoad::CapTurn({0.0f, 0.0f, 20.0f}, back);
    EXPECT_NEAR(back.z, -40.0f * kKmh, 1e-4f);
    Vec slow = {0.0f, 0.0f, -5.0f}; // under the cap: left alone
    AIActionPursuitOffRoad::CapTurn({0.0f, 0.0f, 0.05f}, slow);
    EXPECT_FLOAT_EQ(slow.z, -5.0f);
}

struct EdgeRow
{
    float x;    // m, across a road 7 m wide (edges at -3.5 and 3.5)
    float vx;   // m/s across
    float push; // expected push along +x
};

TEST(PursuitRoadAffinity, PushesBackFromTheNearerEdge)
{
    NavCookie cookie{};
    cookie.Left = bVector2(-3.5f, 0.0f);
    cookie.Right = bVector2(3.5f, 0.0f);
    cookie.Forward = bVector2(0.0f, 1.0f); // north: the normal is +x, from left to right
    const float near = 0.5f / 4.0f, far = 0.5f / 49.0f;
    const EdgeRow rows[] = {
        {0.0f, 0.0f, 0.0f},
        {2.5f, 0.0f, far - near},
        {-2.5f, 0.0f, near - far},
        {2.5f, 2.0f, far - (near + 2.0f)},
        {2.5f, -2.0f, far + 2.0f * (2.0f / 7.0f) * (2.0f / 7.0f) - near},
        {5.0f, 0.0f, 0.5f / (9.5f * 9.5f) - 100.0f * kKmh}, // beyond the edge: floored, then capped
    };
    for (const EdgeRow &row : rows)
    {
        SCOPED_TRACE(row.x);
        const Vec f = AIActionPursuitOffRoad::RoadAffinity(cookie, {row.x, kY, 10.0f}, {row.vx, 0.0f, 10.0f});
        EXPECT_NEAR(f.x, row.push, 1e-4f);
        EXPECT_FLOAT_EQ(f.y, 0.0f);
        EXPECT_FLOAT_EQ(f.z, 0.0f);
    }
}

// ---- The actions ----

TEST_F(ChaseActionTest, FactoryBuildsTheThreeActionsWithTheirScores)
{
    const int cop = AddCop({1.75f, kY, 20.0f});
    ASSERT_NE(Cop(cop), nullptr);
    AIActionPursuitOffRoad *offRoad = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    AIActionHeadOnRam *headOn = Make<AIActionHeadOnRam>("AIActionHeadOnRam", cop);
    ASSERT_NE(offRoad, nullptr);
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(headOn, nullptr);
    EXPECT_FLOAT_EQ(offRoad->GetScore(), 0.01f);
    EXPECT_FLOAT_EQ(ram->GetScore(), 0.1f);
    EXPECT_FLOAT_EQ(headOn->GetScore(), 0.1f);
    EXPECT_FLOAT_EQ(offRoad->GetNOSCountDown(), -1.0f);
    AIActionRam *second = Make<AIActionRam>("AIActionRam", cop);
    EXPECT_NE(second->GetBrakeLeft(), ram->GetBrakeLeft()); // successive instances alternate
}

TEST_F(ChaseActionTest, OffRoadLeashGrowsWithTheTargetsDistanceOffItsRoad)
{
    const int perp = AddPerp({15.0f, kY, 20.0f});
    const int cop = AddCop({15.0f, kY, 90.0f});
    Chase(cop, perp);
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    const WRoadNav *road = scenario->AI(perp)->GetCurrentRoad();
    ASSERT_NE(road, nullptr);
    ASSERT_TRUE(road->IsValid());
    const Vec &at = Body(perp)->GetPosition();
    const float off =
        Length({at.x - road->GetPosition().x, at.y - road->GetPosition().y, at.z - road->GetPosition().z});
    ASSERT_NEAR(off, 15.0f, 2.0f);

    Place(cop, {15.0f, kY, 20.0f + 70.0f});
    EXPECT_TRUE(action->ShouldDoIt());
    EXPECT_TRUE(action->CanBeAttempted(kThink));
    Place(cop, {15.0f, kY, 20.0f + 80.0f});
    EXPECT_FALSE(action->ShouldDoIt());
    EXPECT_TRUE(action->IsFinished());
}

TEST_F(ChaseActionTest, OffRoadTakesClosingSpeedsUpTo140Kmh)
{
    const int perp = AddPerp({1.75f, kY, 60.0f});
    const int cop = AddCop({1.75f, kY, 40.0f});
    Chase(cop, perp);
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    Place(perp, {1.75f, kY, 60.0f}, {0.0f, 0.0f, -10.0f});
    Place(cop, {1.75f, kY, 40.0f}, {0.0f, 0.0f, 140.0f * kKmh - 10.0f - 0.01f});
    EXPECT_FALSE(action->IsFinished());
    Place(cop, {1.75f, kY, 40.0f}, {0.0f, 0.0f, 140.0f * kKmh - 10.0f + 0.05f});
    EXPECT_TRUE(action->IsFinished());
}

TEST_F(ChaseActionTest, ActionsNeedTheirInterfacesAndNoChicken)
{
    const int perp = AddPerp({1.75f, kY, 60.0f});
    const int cop = AddCop({1.75f, kY, 40.0f});
    Chase(cop, perp);
    AIActionPursuitOffRoad *offRoad = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    AIActionHeadOnRam *headOn = Make<AIActionHeadOnRam>("AIActionHeadOnRam", cop);
    EXPECT_TRUE(offRoad->CanBeAttempted(kThink));
    EXPECT_TRUE(ram->CanBeAttempted(kThink));
    EXPECT_TRUE(headOn->CanBeAttempted(kThink));
    Cop(cop)->chicken = true;
    EXPECT_FALSE(offRoad->CanBeAttempted(kThink));
    EXPECT_FALSE(ram->CanBeAttempted(kThink));
    EXPECT_FALSE(headOn->CanBeAttempted(kThink));
    Cop(cop)->chicken = false;
    Cop(cop)->drivableNav = false;
    EXPECT_FALSE(offRoad->CanBeAttempted(kThink));
    EXPECT_FALSE(ram->CanBeAttempted(kThink));
    EXPECT_TRUE(ram->IsFinished());
    EXPECT_FALSE(headOn->CanBeAttempted(kThink));
    EXPECT_FALSE(headOn->IsFinished()); // the head-on ram ends only with its target

    // A car that is no pursuer never runs them.
    const int other = AddPerp({-1.75f, kY, 10.0f});
    AIActionRam *none = Make<AIActionRam>("AIActionRam", other);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->CanBeAttempted(kThink));
    none->Update(kThink); // and does nothing when asked
}

TEST_F(ChaseActionTest, FreshCopsStartAtSixtyMph)
{
    const int perp = AddPerp({1.75f, kY, 60.0f});
    const int cop = AddCop({1.75f, kY, 40.0f});
    Chase(cop, perp);
    for (const char *name : {"AIActionPursuitOffRoad", "AIActionRam"})
    {
        SCOPED_TRACE(name);
        AIAction *action = Make<AIAction>(name, cop);
        scenario->Vehicle(cop)->SetSpeed(0.0f);
        Cop(cop)->SetSpawnTime(1.0f);
        action->BeginAction(kThink);
        EXPECT_FLOAT_EQ(scenario->Vehicle(cop)->GetSpeed(), 0.0f); // a cop on its way keeps its speed
        Cop(cop)->SetSpawnTime(0.0f);
        action->BeginAction(kThink);
        EXPECT_NEAR(scenario->Vehicle(cop)->GetSpeed(), 26.82f, 2e-3f); // 60 mph
    }
    // The head-on ram starts at the closing speed when that is lower: the slot 3 m behind a still
    // target 20 m ahead asks for 0 + 0.5 x 17 m/s.
    AIActionHeadOnRam *headOn = Make<AIActionHeadOnRam>("AIActionHeadOnRam", cop);
    Cop(cop)->SetInPositionOffset({0.0f, 0.0f, -3.0f});
    scenario->Vehicle(cop)->SetSpeed(0.0f);
    Cop(cop)->SetSpawnTime(0.0f);
    headOn->BeginAction(kThink);
    EXPECT_NEAR(scenario->Vehicle(cop)->GetSpeed(), 8.5f, 1e-3f);
}

TEST_F(ChaseActionTest, OffRoadCopiesTheTargetsNitrousAfterAPause)
{
    const int perp = AddPerp({1.75f, kY, 60.0f});
    const int cop = AddCop({1.75f, kY, 40.0f});
    Chase(cop, perp);
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    action->BeginAction(kThink);
    IInput *own = Input(cop);
    IInput *theirs = Input(perp);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(theirs, nullptr);

    action->Update(kThink);
    EXPECT_EQ(Cop(cop)->nosDecisions, 1); // no press: the cop decides for itself
    theirs->SetControlNOS(true);
    action->Update(kThink); // the press starts the pause and nothing else
    EXPECT_FLOAT_EQ(action->GetNOSCountDown(), 1.5f);
    EXPECT_EQ(Cop(cop)->nosDecisions, 1);

    int updates = 0;
    while (action->GetNOSCountDown() > 0.0f && updates < 30)
    {
        if (updates == 4) // the target lets go and presses again while the pause runs
        {
            theirs->SetControlNOS(false);
            action->Update(kThink);
            theirs->SetControlNOS(true);
            ++updates;
        }
        own->SetControlNOS(true);
        action->Update(kThink);
        ++updates;
        EXPECT_FALSE(own->GetControls().fNOS);
    }
    EXPECT_EQ(Cop(cop)->nosDecisions, 1);
    EXPECT_EQ(updates, 12); // 1.5 s of thinks: the second press did not extend the pause
    action->Update(kThink);
    EXPECT_EQ(Cop(cop)->nosDecisions, 2); // the target still holds its button: no new pause
}

TEST_F(ChaseActionTest, OffRoadChasesATargetWithoutPerpetratorOrAIByItsMotion)
{
    const int cop = AddCop({1.75f, kY, 80.0f});
    lone.position = {1.75f, kY, 100.0f};
    lone.velocity = {0.0f, 0.0f, 0.0f};
    ChaseLone(cop);
    Cop(cop)->SetPursuitOffset({0.0f, 0.0f, -10.0f});
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    // A leash of 60 m, with no road to add.
    Place(cop, {1.75f, kY, 100.0f - 59.0f});
    EXPECT_TRUE(action->ShouldDoIt());
    Place(cop, {1.75f, kY, 100.0f - 61.0f});
    EXPECT_FALSE(action->ShouldDoIt());

    Place(cop, {1.75f, kY, 80.0f});
    action->BeginAction(kThink); // the delay line starts at the still target's 0 m/s
    lone.velocity = {0.0f, 0.0f, 10.0f};
    AITarget::TrackAll();
    action->Update(kThink);
    EXPECT_EQ(scenario->AI(cop)->GetDriveFlags(), 7u);
    EXPECT_GT(scenario->AI(cop)->GetDriveSpeed(), 0.0f);
    EXPECT_GT(scenario->AI(cop)->GetDriveTarget().z, 80.0f);

    // No reaction time: the seek follows the present 10 m/s. The slot 10 m behind along the
    // target's motion, over-aimed by 1.8, plus a second of 10 m/s: 28 m, which the lane keeping
    // turns to the road but keeps in length.
    Vec seek;
    action->UpdateSeek(seek);
    EXPECT_NEAR(Length(seek), 28.0f, 1e-3f);
    EXPECT_GT(seek.z, 27.0f);
}

TEST_F(ChaseActionTest, OffRoadReactsToTheSpeedOfAReactionTimeAgo)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f, kY, 80.0f});
    Chase(cop, perp);
    Cop(cop)->SetPursuitOffset({0.0f, 0.0f, -10.0f});
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    action->BeginAction(kThink);
    Place(perp, {1.75f, kY, 100.0f}, {0.0f, 0.0f, 10.0f});
    action->Update(kThink);
    Vec early;
    action->UpdateSeek(early); // half a second ago the target stood: no road velocity, no over-aim
    for (int i = 0; i < 20; ++i)
        action->Update(kThink);
    Vec late;
    action->UpdateSeek(late);
    EXPECT_LT(Length(early), 15.0f);
    EXPECT_GT(Length(late), Length(early) + 10.0f);
}

// The lane keeping drives cop lanes, reckless ones from heat 3; the chase navigator is set up
// by direction with a cookie trail.
TEST_F(ChaseActionTest, OffRoadKeepsToCopLanesRecklessFromHeatThree)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f, kY, 80.0f});
    Chase(cop, perp);
    Cop(cop)->SetPursuitOffset({0.0f, 0.0f, -10.0f});
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    action->BeginAction(kThink);
    WRoadNav *nav = scenario->AI(cop)->GetDriveToNav();
    EXPECT_EQ(nav->GetNavType(), WRoadNav::kTypeDirection);
    EXPECT_TRUE(nav->HasCookieTrail());
    ASSERT_TRUE(nav->IsValid());
    Vec seek;
    const float heats[] = {2.9f, 3.0f, 0.0f};
    const WRoadNav::ELaneType lanes[] = {WRoadNav::kLaneCop, WRoadNav::kLaneCopReckless, WRoadNav::kLaneCop};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(heats[i]);
        Perp(perp)->heat = heats[i];
        action->UpdateSeek(seek);
        EXPECT_EQ(nav->GetLaneType(), lanes[i]);
    }
}

TEST_F(ChaseActionTest, OffRoadSteersOffTheWalls)
{
    const int perp = AddPerp({1.75f, kY, 140.0f});
    const int cop = AddCop({0.0f, kY, 100.0f});
    Chase(cop, perp);
    AIActionPursuitOffRoad *action = Make<AIActionPursuitOffRoad>("AIActionPursuitOffRoad", cop);
    Vec force{0.0f, 0.0f, 0.0f};
    Place(cop, {0.0f, kY, 100.0f}, {20.0f, 0.0f, 0.0f}); // 0.45 s from the east wall
    action->UpdateAvoidWalls(force);
    EXPECT_NEAR(force.x, -2.7777778f / (0.45f * 0.45f), 0.05f);
    EXPECT_NEAR(force.z, 0.0f, 1e-4f);
    force = {0.0f, 0.0f, 0.0f};
    Place(cop, {0.0f, kY, 100.0f}, {1.5f, 0.0f, 0.0f}); // too slow to look
    action->UpdateAvoidWalls(force);
    EXPECT_FLOAT_EQ(force.x, 0.0f);
    Place(cop, {0.0f, kY, 100.0f}, {0.0f, 0.0f, 20.0f}); // along the walls
    action->UpdateAvoidWalls(force);
    EXPECT_FLOAT_EQ(force.x, 0.0f);
}

TEST_F(ChaseActionTest, RamStopsBesideAStoppedTargetInThePullOverGoal)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f + 3.0f, kY, 100.0f});
    Chase(cop, perp);
    Cop(cop)->SetInPositionOffset({3.0f, 0.0f, 0.0f}); // the slot 3 m to the side
    Cop(cop)->goal = UCrc32("AIGoalPullOver");
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    ram->BeginAction(kThink);
    IInput *input = Input(cop);

    struct Row
    {
        float off; // m from the slot
        bool jerk;
        bool stops;
    };
    // Stop distances: 0.194 m at no aggression, 0.139 m in a jerk pursuit.
    const Row rows[] = {
        {0.05f, false, true}, {0.16f, false, true}, {0.16f, true, false}, {0.12f, true, true}, {0.25f, false, false}};
    JerkPursuit pursuit;
    for (const Row &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.off << (row.jerk ? " jerk" : ""));
        Cop(cop)->SetPursuit(row.jerk ? &pursuit : nullptr);
        Place(cop, {1.75f + 3.0f, kY, 100.0f + row.off});
        Vec slot;
        ram->GetSeekPosition(slot, true);
        ASSERT_NEAR(slot.x, 1.75f + 3.0f, 1e-3f); // no detour: the way does not pass the target
        input->ClearInput();
        input->SetControlGas(1.0f);
        scenario->AI(cop)->ClearDriveFlags();
        ram->Update(kThink);
        if (row.stops)
        {
            EXPECT_EQ(scenario->AI(cop)->GetDriveFlags(), 0u);
            EXPECT_FLOAT_EQ(input->GetControls().fGas, 0.0f);
            EXPECT_FLOAT_EQ(input->GetControls().fBrake, 1.0f);
            EXPECT_FLOAT_EQ(input->GetControls().fHandBrake, 1.0f);
        }
        else
        {
            EXPECT_EQ(scenario->AI(cop)->GetDriveFlags(), 7u);
            EXPECT_FLOAT_EQ(input->GetControls().fHandBrake, 0.0f);
        }
        EXPECT_FALSE(input->GetControls().fNOS);
    }
    Cop(cop)->SetPursuit(nullptr);
}

// Pulling over, the ram keeps off the cars around it; in a jerk pursuit it only shies from cars
// closing on it (gains 0 and 1.5), so that still neighbours no longer bend its way.
TEST_F(ChaseActionTest, PullOverSeparationFadesInAJerkPursuit)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f + 3.0f, kY, 96.0f});
    AddPerp({1.75f + 6.0f, kY, 96.0f}); // a still car beside the cop
    Chase(cop, perp);
    Cop(cop)->SetInPositionOffset({3.0f, 0.0f, 0.0f});
    Cop(cop)->goal = UCrc32("AIGoalPullOver");
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    Sim::IActivity *grid = AvoidableManager::Construct(Sim::Param());
    ASSERT_NE(grid, nullptr);
    scenario->Step(4); // the avoidance grid finds the neighbours
    grid->Release();
    ASSERT_FALSE(scenario->AI(cop)->GetAvoidableList().empty());

    JerkPursuit pursuit;
    for (bool jerk : {false, true})
    {
        SCOPED_TRACE(jerk ? "jerk" : "ordinary");
        Cop(cop)->SetPursuit(jerk ? &pursuit : nullptr);
        Vec slot, force;
        ram->GetSeekPosition(slot, true);
        ram->UpdateSeek(force, slot, true);
        ram->Update(kThink);
        const Vec &P = Body(cop)->GetPosition();
        const Vec &target = scenario->AI(cop)->GetDriveTarget();
        const float bend = Length({target.x - P.x - force.x, 0.0f, target.z - P.z - force.z});
        if (jerk)
            EXPECT_LT(bend, 1e-3f);
        else
            EXPECT_GT(bend, 0.05f);
    }
    Cop(cop)->SetPursuit(nullptr);
}

TEST_F(ChaseActionTest, RamDetoursAroundTheTargetOnlyWhenPullingOver)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f, kY, 90.0f}); // behind the target, its slot 6 m ahead of it
    Chase(cop, perp);
    Cop(cop)->SetInPositionOffset({0.0f, 0.0f, 6.0f});
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    Vec straight, detour;
    ram->GetSeekPosition(straight, false);
    EXPECT_NEAR(straight.x, 1.75f, 1e-4f);
    EXPECT_NEAR(straight.z, 106.0f, 1e-4f);
    ram->GetSeekPosition(detour, true);
    // Swung 2.1 x 6 m to a side, at the slot's distance from the car.
    EXPECT_GT(std::fabs(detour.x - 1.75f), 5.0f);
    EXPECT_NEAR(std::hypot(detour.x - 1.75f, detour.z - 90.0f), 16.0f, 1e-3f);

    // Outside the pull-over goal the ram drives straight at the slot and never stops itself, even
    // on it.
    Place(cop, {1.75f, kY, 106.0f});
    scenario->AI(cop)->ClearDriveFlags();
    ram->Update(kThink);
    EXPECT_EQ(scenario->AI(cop)->GetDriveFlags(), 7u);
    EXPECT_FLOAT_EQ(Input(cop)->GetControls().fHandBrake, 0.0f);
}

TEST_F(ChaseActionTest, RamLeadsTheSlotAndIsBoundByThePursuedCar)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f, kY, 80.0f});
    Chase(cop, perp);
    Place(perp, {1.75f, kY, 100.0f}, {0.0f, 0.0f, 10.0f});
    Cop(cop)->SetInPositionOffset({0.0f, 0.0f, -5.0f});
    AIActionRam *ram = Make<AIActionRam>("AIActionRam", cop);
    Vec slot, force;
    ram->GetSeekPosition(slot, false);
    ram->UpdateSeek(force, slot, false);
    // The slot 15 m ahead, led by 0.7 x 1.5 s of the target's 10 m/s, then a second on.
    EXPECT_NEAR(force.z, 15.0f + 10.5f + 10.0f, 1e-3f);
    ram->Update(kThink);
    EXPECT_NEAR(scenario->AI(cop)->GetDriveSpeed(), Length(force), 1e-3f); // no pursuit: no bound

    JerkPursuit pursuit;
    pursuit.jerk = false;
    pursuit.target = Cop(cop)->GetTarget();
    Cop(cop)->SetPursuit(&pursuit);
    ram->BeginAction(kThink); // the limit starts at the cop's own speed, 0
    ram->Update(kThink);
    EXPECT_LT(scenario->AI(cop)->GetDriveSpeed(), 10.0f);
    Cop(cop)->SetPursuit(nullptr);
}

TEST_F(ChaseActionTest, HeadOnRamAlwaysAsksForHundredKmh)
{
    const int perp = AddPerp({1.75f, kY, 100.0f});
    const int cop = AddCop({1.75f, kY, 60.0f});
    Chase(cop, perp);
    AIActionHeadOnRam *headOn = Make<AIActionHeadOnRam>("AIActionHeadOnRam", cop);
    for (float speed : {0.0f, 10.0f, 40.0f})
    {
        SCOPED_TRACE(speed);
        Place(perp, {1.75f, kY, 100.0f}, {0.0f, 0.0f, -speed});
        Place(cop, {1.75f, kY, 60.0f}, {0.0f, 0.0f, 10.0f});
        scenario->AI(cop)->ClearDriveFlags();
        headOn->Update(kThink);
        EXPECT_FLOAT_EQ(scenario->AI(cop)->GetDriveSpeed(), 100.0f * kKmh);
        EXPECT_EQ(scenario->AI(cop)->GetDriveFlags(), 7u);
        EXPECT_GT(scenario->AI(cop)->GetDriveTarget().z, 60.0f);
    }
    Cop(cop)->GetTarget()->Clear();
    EXPECT_TRUE(headOn->IsFinished());
}

// The pursuit goal's think picks the off-road chase, and within 6 s the control chain takes the
// cop from 50 m back to its slot 10 m behind a still target.
TEST_F(ChaseActionTest, PursuitGoalDrivesTheCopToItsSlot)
{
    const int perp = AddPerp({1.75f, kY, 180.0f});
    const int cop = AddCop({1.75f, kY, 120.0f});
    Chase(cop, perp);
    JerkPursuit pursuit;
    pursuit.jerk = false;
    pursuit.target = Cop(cop)->GetTarget();
    Cop(cop)->SetPursuit(&pursuit);
    Cop(cop)->SetPursuitOffset({0.0f, 0.0f, -10.0f});
    Cop(cop)->SetGoal(UCrc32("AIGoalPursuit"));
    scenario->Step(6 * 60);
    EXPECT_TRUE(scenario->AI(cop)->IsCurrentAction(UCrc32("AIActionPursuitOffRoad")));
    const Vec &at = Body(cop)->GetPosition();
    EXPECT_NEAR(at.z, 170.0f, 3.0f);
    EXPECT_LT(std::fabs(at.x), 3.5f); // on the road
    EXPECT_LT(Length(Body(cop)->GetLinearVelocity()), 2.0f);
    Cop(cop)->ClearGoal();
    Cop(cop)->SetPursuit(nullptr);
}
} // namespace ai_action_pursuit_test
