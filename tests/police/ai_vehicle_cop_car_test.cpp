/*
 * Exercises a cop car's AI by direct calls and by whole simulation steps, checking its goals,
 * sight, spotting, tether, think timing, siren and handling of the world's edge. Start builds a
 * scenario from a map and must run before AddCop or AddPerp, which place cars and return the index
 * that Cop, Perp, Simable and Move take. What the AI should react to is written straight into the
 * fakes: the perpetrator's state into TestPerp, the pursuit's into FakePursuit. The siren tests do
 * not step the simulation once set up; they set the global WorldTimer and call UpdateSiren
 * themselves. TearDown detaches the cops, destroys the scenario and then puts the global clocks
 * back.
 */
#include "police/ai_vehicle_cop_car.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "main/timer.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/iroad_block.h"
#include "render/display_frame.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/sound_ai.h"
#include "support/ai_scenario.h"
#include "support/cop_mgr_fake.h"
#include "support/pursuit_fake.h"
#include "support/pursuit_writer.h"
#include "vehicle/vehicle_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace ai_vehicle_cop_car_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::AIScenario;

// The default heading is +z, so a car at a smaller z than the cop is behind it and one at a larger
// z is ahead.
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
// Metres per second in one mile per hour: 65 mph becomes about 29.06 m/s, the unit SetSpeed is
// given.
constexpr float kMph = 0.447027266f;
constexpr const char *kPerpCar = "perpcar";
constexpr const char *kLevel = "coptest";

// A perpetrator whose heat, hiding, calls and level the test sets, standing in the damage slot of
// the perpetrator's car.
class TestPerp : public Behavior, public IPerpetrator
{
  public:
    // The interface is built on the behaviour's owner, and Perp() later finds it again by asking
    // the vehicle for IPerpetrator.
    explicit TestPerp(const BehaviorParams &params) : Behavior(params, 1), IPerpetrator(params.fowner) {}
    void Reset() override {}
    float GetHeat() const override { return heat; }
    void SetHeat(float h) override { heat = h; }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { return nullptr; }
    // Null until a test assigns a level; the sight tests rely on that to see the default distances
    // first.
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return level; }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return nullptr; }
    void AddCostToState(int) override {}
    int GetCostToState() const override { return 0; }
    void SetCostToState(int) override {}
    bool IsRacing() const override { return false; }
    bool IsBeingPursued() const override { return false; }
    bool IsHiddenFromCars() const override { return hidden; }
    bool IsHiddenFromHelicopters() const override { return false; }
    bool IsPartiallyHidden(float &) const override { return false; }
    void AddToPendingRepPointsFromCopDestruction(int) override {}
    void AddToPendingRepPointsNormal(int) override {}
    int GetPendingRepPointsNormal() const override { return 0; }
    int GetPendingRepPointsFromCopDestruction() const override { return 0; }
    void ClearPendingRepPoints() override {}
    void SetRacerInfo(GRacerInfo *) override {}
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    float GetLastTrafficHitTime() const override { return trafficHit; }
    void Set911CallTime(float time) override { call911 = time; }
    float Get911CallTime() const override { return call911; }

    float heat = 0.0f;
    bool hidden = false;
    float trafficHit = 0.0f; // s of simulation time; 0 for none
    float call911 = 0.0f;
    const Attrib::Gen::pursuitlevels *level = nullptr;
};

Behavior *MakeTestPerp(const BehaviorParams &params)
{
    return new TestPerp(params);
}
// This name has to match the one Start gives the damage mechanic of kPerpCar, because the string
// is all that ties that car to MakeTestPerp.
Behavior::Prototype gTestPerp(UCrc32("CopCarTestPerp"), &MakeTestPerp);

// A pursuit the cops are attached to, answering what the cop AI asks of it.
class FakePursuit : public testsupport::AttachablePursuitFake
{
  public:
    bool playerPursuit = true;
    bool collapse = false;
    bool finisher = false;
    // Starts true so that sight depends on distance and angle alone; with false the cop is
    // expected to see nothing, however close the target.
    bool meterCanShowBusted = true;
    // Borrowed from the fixture, which owns the level and sets this pointer in Start.
    const Attrib::Gen::pursuitlevels *level = nullptr;
    UMath::Vector3 lastKnown = {0.0f, 0.0f, 0.0f};

    // IPursuit
    bool IsCollapseActive() const override { return collapse; }
    const UMath::Vector3 &GetLastKnownLocation() const override { return lastKnown; }
    bool IsFinisherActive() const override { return finisher; }
    bool PursuitMeterCanShowBusted() const override { return meterCanShowBusted; }
    bool IsPlayerPursuit() const override { return playerPursuit; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return level; }
};

// A road block made up of one vehicle.
class FakeRoadBlock : public UTL::COM::Object, public IRoadBlock
{
  public:
    // The siren test hands this object to nobody: constructing it is expected to make the cop
    // wail, and leaving its scope to end that. Its lifetime is therefore the switch, and the
    // handle and vehicle must outlive it.
    FakeRoadBlock(HSIMABLE__ *handle, IVehicle *vehicle)
        : UTL::COM::Object(1), IRoadBlock(this), mHandle(handle), mVehicle(vehicle)
    {
    }
    void AddVehicle(IVehicle *) override {}
    void AddSmackable(IPlaceableScenery *, bool) override {}
    void RemoveVehicle(IVehicle *) override {}
    void ReleaseAllSmackables() override {}
    int GetNumCops() const override { return 1; }
    void SetPursuit(IPursuit *) override {}
    IPursuit *GetPursuit() const override { return nullptr; }
    void SetDodged(bool) override {}
    bool GetDodged() const override { return false; }
    int GetNumCopsDamaged() const override { return 0; }
    int GetNumCopsDestroyed() const override { return 0; }
    void IncNumCopsDamaged() override {}
    void IncNumCopsDestroyed() override {}
    const UMath::Vector3 &GetRoadBlockCentre() const override { return mCentre; }
    const UMath::Vector3 &GetRoadBlockDir() const override { return mCentre; }
    void SetRoadBlockCentre(const UMath::Vector3 &, const UMath::Vector3 &) override {}
    float GetMinDistanceToTarget(float, float &, IVehicle **) override { return 0.0f; }
    int GetNumSpikeStrips() const override { return 0; }
    bool IsPerpCheating() const override { return false; }
    // No list exists to return a reference to, so a call that gets here ends the run at once
    // instead of going on with made-up data.
    const VehicleList &GetVehicles() const override { std::abort(); }
    const SmackableList &GetSmackables() const override { std::abort(); }
    // Answers with the vehicle for the one handle it was built with and null for any other, which
    // is how a road block made of another car can be told from the cop's own.
    IVehicle *IsComprisedOf(HSIMABLE__ *object) override { return object == mHandle ? mVehicle : nullptr; }

  private:
    HSIMABLE__ *mHandle;
    IVehicle *mVehicle;
    UMath::Vector3 mCentre = {0.0f, 0.0f, 0.0f};
};

// The pursuit tuning of the tests, with the level "coptest": sight 120 m ahead, 30 m all round; a
// fixed 1-s opening chirp; a 2-s wail and 1-s yelp cycle; screams every 2 s for at most 1 s.
testsupport::PursuitFixture CopFixture()
{
    // The test level is appended to the standard fixture, so the standard levels stay available
    // beside it.
    testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
    testsupport::PursuitLevelsDesc level;
    level.name = kLevel;
    level.frontLOSdistance = 120.0f;
    level.rearLOSdistance = 30.0f;
    // With no variation the chirp period is exactly the one-second minimum, which lets the siren
    // test name fixed times.
    level.SirenInitVariation = 0.0f;
    level.SirenInitMinPeriod = 1.0f;
    level.SirenScreamPeriod = 2.0f;
    level.SirenMaxScreamTime = 1.0f;
    level.SirenWailPeriod = 2.0f;
    level.SirenMaxYelpTime = 1.0f;
    f.levels.push_back(level);
    return f;
}

UMath::Vector3 Add(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// d metres from p along the heading f turned by degrees about the vertical.
UMath::Vector3 Around(const UMath::Vector3 &p, const UMath::Vector3 &f, float degrees, float d)
{
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // Positive angles turn from +z towards +x: with f = (0, 0, 1), 90 degrees and d = 10 the
    // offset is (10, 0, 0). The y offset is zero, so the point keeps the height of p.
    return Add(p, {(f.x * c + f.z * s) * d, 0.0f, (f.z * c - f.x * s) * d});
}

// Fixture shared by the tests. It owns the scenario, the level record and the fake pursuit, while
// cars are handled by index and looked up in the scenario on each use.
class CopCarTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Cops must be detached while they still exist, so this comes before the scenario is
        // destroyed. A cop whose car is no longer in the scenario is skipped, since its pointer
        // may not be called any more.
        for (AIVehicleCopCar *cop : attached)
            if (Alive(cop))
                cop->OnOwnerDetached(&pursuit);
        // Destroyed here and not left to the member destructor, so that the clocks are restored
        // only once nothing in the scenario can still use them.
        scenario.reset();
        eFrameCounter = savedFrame;
        WorldTimer = savedWorld;
    }

    // Returns void because gtest's fatal assertions can only be used in functions that do. The map
    // is taken by value and moved on into the scenario.
    void Start(testsupport::ScenarioMap map)
    {
        // Two kinds of car are defined. Only kPerpCar has TestPerp in its damage slot, so cars
        // from AddPerp have a perpetrator and cops and plain cars do not.
        scenario = std::make_unique<AIScenario>(
            std::move(map),
            std::vector<testsupport::CarDesc>{
                testsupport::ScenarioCar(testsupport::kScenarioCar),
                testsupport::ScenarioCar(kPerpCar).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "CopCarTestPerp")},
            testsupport::PursuitExtra(CopFixture()));
        ASSERT_TRUE(scenario->IsReady());
        // Looked up by key after the scenario is ready, because the level's data comes from the
        // fixture handed to that scenario.
        level = std::make_unique<Attrib::Gen::pursuitlevels>(Attrib::StringToKey(kLevel));
        ASSERT_TRUE(level->IsValid());
        // Only the pursuit gets the level here. The perpetrator's own level stays null, and the
        // two are told apart in the sight test.
        pursuit.level = level.get();
    }

    int AddCop(const UMath::Vector3 &at, const UMath::Vector3 &forward = kNorth)
    {
        return scenario->AddVehicle("AIVehicleCopCar", at, forward, DRIVER_COP);
    }
    // A car of the driver class that does not drive itself, with a test perpetrator.
    int AddPerp(const UMath::Vector3 &at, DriverClass driver = DRIVER_HUMAN, const UMath::Vector3 &forward = kNorth)
    {
        return scenario->AddVehicle("AIVehicleEmpty", at, forward, driver, kPerpCar);
    }
    // Null when the car's AI is of another class, which is why the tests assert on the result
    // before using it.
    AIVehicleCopCar *Cop(int i) const { return dynamic_cast<AIVehicleCopCar *>(scenario->AI(i)); }
    TestPerp *Perp(int i) const
    {
        // The cast to TestPerp is unchecked, so the index must come from AddPerp. A null from Find
        // stays null.
        IPerpetrator *perp = scenario->Vehicle(i)->Find<IPerpetrator>();
        return static_cast<TestPerp *>(perp);
    }
    ISimable *Simable(int i) const { return scenario->Vehicle(i); }
    // Compares the pointer with the AI of each car now in the scenario, so that TearDown can tell
    // whether a remembered cop is still there.
    bool Alive(AIVehicleCopCar *cop) const
    {
        for (int i = 0; i < scenario->VehicleCount(); ++i)
            if (scenario->AI(i) == cop)
                return true;
        return false;
    }
    // Makes the call a pursuit would make on attaching the cop, and remembers the cop so that
    // TearDown can send the matching detach.
    void Attach(AIVehicleCopCar *cop)
    {
        cop->OnOwnerAttached(&pursuit);
        attached.push_back(cop);
    }
    // Moves a car and brings every target record up to date with it.
    void Move(int i, const UMath::Vector3 &to)
    {
        Simable(i)->GetRigidBody()->SetPosition(to);
        AITarget::TrackAll();
    }

    // Both clocks are copied while the fixture is constructed, before Start or a test can change
    // them.
    int savedFrame = eFrameCounter;
    Timer savedWorld = WorldTimer;
    FakePursuit pursuit;
    std::vector<AIVehicleCopCar *> attached;
    std::unique_ptr<Attrib::Gen::pursuitlevels> level;
    std::unique_ptr<AIScenario> scenario;
};
} // namespace

// ---- Commands ----

TEST_F(CopCarTest, CommandsMoveTheCopBetweenPatrolRoadBlockPursuitSupportAndFlee)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int perp = AddPerp({1.75f, 0.5f, -20.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    // The interface found through the vehicle has to be the same object as the cop, since the test
    // gives commands through one pointer and reads the goals through the other.
    IPursuitAI *ai = scenario->Vehicle(car)->Find<IPursuitAI>();
    ASSERT_EQ(ai, static_cast<IPursuitAI *>(cop));
    EXPECT_EQ(cop->GetSkill(), 1.0f);
    EXPECT_EQ(cop->GetShortcutSkill(), 1.0f);
    PVehicle *vehicle = scenario->Vehicle(car);

    ai->StartPursuit(nullptr, Simable(perp));
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalPursuit")));
    EXPECT_TRUE(ai->GetInPursuit());
    EXPECT_TRUE(vehicle->IsGlareOn(VehicleFX::LIGHT_COPS));
    ASSERT_NE(ai->GetPursuitTarget(), nullptr);
    EXPECT_EQ(ai->GetPursuitTarget()->GetSimable(), Simable(perp));
    EXPECT_EQ(ai->PursuitRequest(), nullptr); // already chasing

    ai->EndPursuit();
    EXPECT_FALSE(ai->GetInPursuit());
    EXPECT_FALSE(vehicle->IsGlareOn(VehicleFX::LIGHT_COPS));
    EXPECT_EQ(ai->PursuitRequest(), cop->GetTarget()); // the target is kept and asks for a pursuit

    // A road block counts as being in pursuit and lights the cop up, but it has no target, unlike
    // the chase above.
    ai->StartRoadBlock();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalStaticRoadBlock")));
    EXPECT_TRUE(ai->GetInPursuit());
    EXPECT_TRUE(vehicle->IsGlareOn(VehicleFX::LIGHT_COPS));
    EXPECT_EQ(ai->GetPursuitTarget(), nullptr);

    EXPECT_FALSE(ai->StartSupportGoal()); // none set
    // Setting a support goal only stores it; the current goal changes when StartSupportGoal is
    // called, which reports false while nothing is stored. The in-position goal below works in the
    // same two stages.
    ai->SetSupportGoal(UCrc32("AIGoalRam"));
    EXPECT_TRUE(ai->StartSupportGoal());
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalRam")));
    ai->SetInPositionGoal(UCrc32("AIGoalPit"));
    ai->DoInPositionGoal();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalPit")));

    ai->StartFlee();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalFleePursuit")));
    EXPECT_FALSE(vehicle->IsGlareOn(VehicleFX::LIGHT_COPS));
    EXPECT_TRUE(ai->GetInPursuit()); // fleeing leaves the pursuit flag to the pursuit

    // Chasing again gives StartPatrol a target and a pursuit flag to clear. Unlike EndPursuit,
    // which kept the target as a request, patrol must leave no request behind.
    ai->StartPursuit(nullptr, Simable(perp));
    ai->StartPatrol();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalPatrol")));
    EXPECT_FALSE(ai->GetInPursuit());
    EXPECT_EQ(ai->GetPursuitTarget(), nullptr);
    EXPECT_EQ(ai->PursuitRequest(), nullptr);
}

// Three stages: the values of a new cop, every flag and offset set away from its default, then
// ResetInternals. Non-zero offsets are used so that a cleared value can be told from a kept one.
TEST_F(CopCarTest, FlagsHoldUntilTheAIIsResetAndTheEngagementLatchHolds)
{
    Start(testsupport::JunctionMap());
    AIVehicleCopCar *cop = Cop(AddCop({1.75f, 0.5f, -40.0f}));
    ASSERT_NE(cop, nullptr);
    EXPECT_FALSE(cop->WasWithinEngagementRadius());
    EXPECT_EQ(cop->GetSirenState(), SIREN_OFF);
    // 99 s stands for a target not yet seen; the reset below must bring back this same value.
    EXPECT_EQ(cop->GetTimeSinceTargetSeen(), 99.0f);
    // The setter takes no argument, so it can only switch the latch on; in this test
    // ResetInternals is what switches it off.
    cop->SetWithinEngagementRadius();
    cop->SetInFormation(true);
    cop->SetInPosition(true);
    cop->SetBreaker(true);
    cop->SetChicken(true);
    cop->SetDamagedByPerp(true);
    cop->SetPursuitOffset({1.0f, 0.0f, -8.0f});
    cop->SetInPositionOffset({2.0f, 0.0f, 3.0f});
    cop->SetInPositionGoal(UCrc32("AIGoalPit"));
    cop->SetSupportGoal(UCrc32("AIGoalRam"));
    cop->ZeroTimeSinceTargetSeen();
    EXPECT_EQ(cop->GetTimeSinceTargetSeen(), 0.0f);
    EXPECT_TRUE(cop->WasWithinEngagementRadius() && cop->GetInFormation() && cop->GetInPosition() &&
                cop->GetBreaker() && cop->GetChicken() && cop->GetDamagedByPerp());
    EXPECT_EQ(cop->GetPursuitOffset().z, -8.0f);

    cop->ResetInternals();
    EXPECT_FALSE(cop->WasWithinEngagementRadius() || cop->GetInFormation() || cop->GetInPosition() ||
                 cop->GetBreaker() || cop->GetChicken() || cop->GetDamagedByPerp());
    EXPECT_EQ(cop->GetPursuitOffset().z, 0.0f);
    EXPECT_EQ(cop->GetTimeSinceTargetSeen(), 99.0f);
    // The in-position and support choices outlive a reset.
    EXPECT_EQ(cop->GetInPositionOffset().x, 2.0f);
    EXPECT_EQ(cop->GetInPositionGoal(), UCrc32("AIGoalPit"));
    EXPECT_EQ(cop->GetSupportGoal(), UCrc32("AIGoalRam"));
}

// ---- Sight ----

struct SightCase
{
    const char *name;
    float degrees; // off the cop's nose
    float distance;
    bool seen;
};

// Each pair brackets one limit. 40 m behind is inside the 50 m circle and 100 m behind is outside
// it; at 100 m the front cone ends somewhere between 100 and 120 degrees off the nose; 149 m is
// seen and 150 m is not, so the front distance itself is excluded.
const SightCase kSightCases[] = {
    {"FortyMetresBehind", 180.0f, 40.0f, true},
    {"HundredAhead", 0.0f, 100.0f, true},
    {"HundredBehind", 180.0f, 100.0f, false},
    {"HundredAtAHundredDegrees", 100.0f, 100.0f, true},
    {"HundredAtHundredTwentyDegrees", 120.0f, 100.0f, false},
    {"JustInsideTheFrontDistance", 0.0f, 149.0f, true},
    {"AtTheFrontDistance", 0.0f, 150.0f, false},
    {"FarAhead", 0.0f, 400.0f, false},
};

TEST_F(CopCarTest, SightWithoutAPursuitReachesFiftyMetresRoundAndOneFiftyInFront)
{
    Start(testsupport::JunctionMap());
    AIVehicleCopCar *cop = Cop(AddCop({1.75f, 0.5f, -40.0f}));
    ASSERT_NE(cop, nullptr);
    // Position and heading are read back from the cop instead of reusing the spawn values, because
    // the 149 m and 150 m cases leave no room for a small shift when the car is placed.
    const UMath::Vector3 at = cop->GetPosition();
    const UMath::Vector3 nose = cop->GetForwardVector();
    // A target that can hold a bare point, so the cases need no second car. It is given a new
    // point for each case.
    AITarget point(nullptr);
    for (const SightCase &c : kSightCases)
    {
        point.Aquire(Around(at, nose, c.degrees, c.distance));
        EXPECT_EQ(cop->CanSeeTarget(&point), c.seen) << c.name;
    }
}

TEST_F(CopCarTest, APursuitUsesThePerpetratorsLevelAndTheMeter)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int perp = AddPerp({1.75f, 0.5f, -75.0f}); // 35 m behind
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    AITarget target(nullptr);
    target.Aquire(Simable(perp));
    ASSERT_TRUE(target.IsValid());
    EXPECT_TRUE(cop->CanSeeTarget(&target)); // no pursuit: 50 m round

    // Start has already given the pursuit the 30 m level, yet the car 35 m behind must still be
    // seen. This shows that sight goes by the perpetrator's level and not by the pursuit's.
    Attach(cop);
    EXPECT_TRUE(cop->CanSeeTarget(&target)); // the perpetrator has no level: the defaults
    Perp(perp)->level = level.get();
    EXPECT_FALSE(cop->CanSeeTarget(&target)); // 30 m round at this level
    Move(perp, {1.75f, 0.5f, -15.0f});        // 25 m ahead
    EXPECT_TRUE(cop->CanSeeTarget(&target));
    // The target is still 25 m ahead, well within every distance, so only the meter can explain
    // the loss of sight.
    pursuit.meterCanShowBusted = false;
    EXPECT_FALSE(cop->CanSeeTarget(&target));
}

TEST_F(CopCarTest, WallsHideTheTarget)
{
    Start(testsupport::ChaseRouteMap());
    AIVehicleCopCar *cop = Cop(AddCop({-1.75f, 0.5f, 45.0f}));
    ASSERT_NE(cop, nullptr);
    const UMath::Vector3 at = cop->GetPosition();
    AITarget point(nullptr);
    // Both points lie ahead and within 50 m: this one at 40 m, the next at about 28 m (20 m across
    // and 20 m along). Distance and angle allow both, which leaves the wall as the only
    // difference.
    point.Aquire(UMath::Vector3{at.x, at.y, at.z + 40.0f}); // along the lined stretch
    EXPECT_TRUE(cop->CanSeeTarget(&point));
    point.Aquire(UMath::Vector3{at.x + 20.0f, at.y, at.z + 20.0f}); // beyond the east wall
    EXPECT_FALSE(cop->CanSeeTarget(&point));
}

TEST_F(CopCarTest, AHidingPerpetratorStaysLostUntilItIsNoLongerHidden)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int perp = AddPerp({1.75f, 0.5f, -20.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    AITarget target(nullptr);
    target.Aquire(Simable(perp));
    Perp(perp)->hidden = true;
    EXPECT_TRUE(cop->CanSeeTarget(&target)); // hiding alone does not lose a car in plain sight
    EXPECT_FALSE(cop->IsPerpHiddenFromMe());

    // Losing sight while the perpetrator is hidden is what sets the lost state: 60 m behind is
    // beyond the 50 m circle and outside the front cone.
    Move(perp, {1.75f, 0.5f, -100.0f}); // 60 m behind
    EXPECT_FALSE(cop->CanSeeTarget(&target));
    EXPECT_TRUE(cop->IsPerpHiddenFromMe());
    // Now 10 m ahead, where it was visible at the start despite hiding. The state carried over
    // from the loss is what keeps it unseen.
    Move(perp, {1.75f, 0.5f, -30.0f}); // back in plain sight, still hidden
    EXPECT_FALSE(cop->CanSeeTarget(&target));
    // Once the perpetrator stops hiding, the next sight check both sees it and clears the lost
    // state.
    Perp(perp)->hidden = false;
    EXPECT_TRUE(cop->CanSeeTarget(&target));
    EXPECT_FALSE(cop->IsPerpHiddenFromMe());
}

TEST_F(CopCarTest, TimeSinceTargetSeenIsAQuarterUntilChasingThenRestartsOnEachSighting)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int perp = AddPerp({1.75f, 0.5f, -25.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    // Cops think once every eight steps, so sixteen steps are enough for the value to settle
    // before the chase begins.
    scenario->Step(16);
    EXPECT_EQ(cop->GetTimeSinceTargetSeen(), 0.25f);

    cop->StartPursuit(nullptr, Simable(perp));
    std::vector<float> values;
    // Starts from the value before the chase, so the first entry collected is the first change the
    // chase causes.
    float last = cop->GetTimeSinceTargetSeen();
    // Steps singly so that no value is missed, and keeps only changes. Forty steps hold about five
    // thinks, enough for the four values wanted; the limit stops the loop if the time stands
    // still.
    for (int step = 0; step < 40 && values.size() < 4; ++step)
    {
        scenario->Step(1);
        if (cop->GetTimeSinceTargetSeen() != last)
            values.push_back(last = cop->GetTimeSinceTargetSeen());
    }
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0], -0.25f); // the first think tests at once
    // Between two tests the time grows by the think's step.
    bool grew = false;
    // Eight steps of 1/60 s add about 0.133 s, so a time of -0.25 becomes about -0.117 at the next
    // think. All the values are searched because the test does not fix which think looks again.
    for (float v : values)
        grew = grew || std::fabs(v - (-0.25f + 8.0f / 60.0f)) < 1e-4f;
    EXPECT_TRUE(grew);
}

// ---- Spotting ----

struct ChaseCase
{
    const char *name;
    float mph;
    float heat;
    float call911;
    float trafficHitAgo; // s; < 0 for none
    bool chased;
};

// Each case raises one cause and leaves the others too low to count, so a failure points to that
// cause. 64 mph and heat 3.9 come together to show that two near misses do not add up to a chase.
const ChaseCase kChaseCases[] = {
    {"SixtyFourAtHeatThree", 64.0f, 3.9f, 0.0f, -1.0f, false},
    {"SixtyFive", 65.0f, 0.0f, 0.0f, -1.0f, true},
    {"HeatFour", 0.0f, 4.0f, 0.0f, -1.0f, true},
    {"A911Call", 0.0f, 1.0f, 2.0f, -1.0f, true},
    {"TrafficHitHalfASecondAgo", 0.0f, 1.0f, 0.0f, 0.5f, true},
    {"TrafficHitTwoSecondsAgo", 0.0f, 1.0f, 0.0f, 2.0f, false},
};

TEST_F(CopCarTest, ChasesOnlyPerpetratorsWhoEarnedIt)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int perp = AddPerp({1.75f, 0.5f, -20.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    // 130 steps of 1/60 s are about 2.17 s. The oldest traffic hit is set 2 s back, at about 0.17
    // s; with less time elapsed it could land on 0, which means no hit, or below it.
    scenario->Step(130); // past two seconds of simulation time
    for (const ChaseCase &c : kChaseCases)
    {
        // Patrol drops the request left by the case before, so a chase found in one case cannot
        // pass for a result of the next.
        cop->StartPatrol();
        TestPerp *p = Perp(perp);
        p->heat = c.heat;
        p->call911 = c.call911;
        p->trafficHit = c.trafficHitAgo < 0.0f ? 0.0f : Sim::GetTime() - c.trafficHitAgo;
        scenario->Vehicle(perp)->SetSpeed(c.mph * kMph);
        EXPECT_EQ(cop->CheckForPursuit(scenario->Vehicle(perp)), c.chased) << c.name;
        // The return value and the request must agree: when the check says chase, the request
        // names this perpetrator, and otherwise it does not.
        AITarget *request = cop->PursuitRequest();
        EXPECT_EQ(request != nullptr && request->GetSimable() == Simable(perp), c.chased) << c.name;
    }
    // A car without a perpetrator is never chased.
    const int plain = scenario->AddVehicle("AIVehicleEmpty", {1.75f, 0.5f, -30.0f}, kNorth, DRIVER_HUMAN);
    cop->StartPatrol();
    // 40 m/s is about 89 mph, far above the 65 mph that is enough for a perpetrator, so it is the
    // missing perpetrator that prevents the chase.
    scenario->Vehicle(plain)->SetSpeed(40.0f);
    EXPECT_FALSE(cop->CheckForPursuit(scenario->Vehicle(plain)));
}

TEST_F(CopCarTest, PatrollingCopsSpotPlayersAndAIRacersOnlyWhenTheManagerAllows)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    const int racer = AddPerp({1.75f, 0.5f, -20.0f}, DRIVER_RACER);
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    // Heat 5 is above the 4 that earns a chase, so the racer qualifies throughout and only the
    // manager's answer is tested.
    Perp(racer)->heat = 5.0f;
    scenario->Step(16);
    EXPECT_EQ(cop->PursuitRequest(), nullptr); // no cop manager: racers are left alone
    {
        // The cop is not handed the manager; it is expected to find it while it exists. The block
        // ends its life, so the player below is spotted with no manager at all.
        testsupport::CopMgrFake manager;
        scenario->Step(16);
        EXPECT_EQ(cop->PursuitRequest(), nullptr); // the manager says no
        manager.canPursueRacers = true;
        scenario->Step(16);
        ASSERT_NE(cop->PursuitRequest(), nullptr);
        EXPECT_EQ(cop->PursuitRequest()->GetSimable(), Simable(racer));
    }
    // A player is watched for without asking anyone.
    cop->StartPatrol();
    const int player = AddPerp({5.25f, 0.5f, -25.0f});
    Perp(player)->heat = 5.0f;
    // The racer no longer qualifies, which leaves the player as the only car a new request can
    // name.
    Perp(racer)->heat = 0.0f;
    scenario->Step(16);
    ASSERT_NE(cop->PursuitRequest(), nullptr);
    EXPECT_EQ(cop->PursuitRequest()->GetSimable(), Simable(player));
}

// ---- Tether ----

TEST_F(CopCarTest, TetheredOnlyFastWithTheTargetCloseBehind)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -10.0f});
    const int perp = AddPerp({1.75f, 0.5f, -40.0f}); // 30 m behind
    // The car the tether question is asked about; the distance that matters is measured to the
    // chased car and not to this one.
    const int other = AddPerp({-1.75f, 0.5f, 30.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    UTL::COM::IUnknown *otherCar = Simable(other);
    cop->StartPursuit(nullptr, Simable(perp));
    // The limit is 50 mph, about 22.35 m/s. The test tries 0.1 m/s above it here and 0.1 m/s below
    // it next, with the positions unchanged.
    scenario->Vehicle(car)->SetSpeed(50.0f * 0.44703f + 0.1f);
    EXPECT_TRUE(cop->IsTetheredToTarget(otherCar));
    EXPECT_FALSE(cop->IsTetheredToTarget(Simable(perp))); // never to the target itself
    scenario->Vehicle(car)->SetSpeed(50.0f * 0.44703f - 0.1f);
    EXPECT_FALSE(cop->IsTetheredToTarget(otherCar));
    // Well over the speed limit again, so that the next two refusals can only come from where the
    // target is.
    scenario->Vehicle(car)->SetSpeed(30.0f);
    Move(perp, {1.75f, 0.5f, -70.0f}); // 60 m behind
    EXPECT_FALSE(cop->IsTetheredToTarget(otherCar));
    Move(perp, {1.75f, 0.5f, 20.0f}); // ahead
    EXPECT_FALSE(cop->IsTetheredToTarget(otherCar));
    // Puts back the 30 m gap that allowed the tether at the start, so the last refusal is due to
    // the ended pursuit alone.
    Move(perp, {1.75f, 0.5f, -40.0f});
    cop->EndPursuit();
    EXPECT_FALSE(cop->IsTetheredToTarget(otherCar));
}

// ---- Think phases ----

namespace
{
// The step, counted from the cops' creation and taken mod 8, on which each cop thinks; -1 when one
// did not think once every eighth step at least three times over 32 steps.
std::vector<int> ThinkPhases(AIScenario &scenario, const std::vector<AIVehicleCopCar *> &cops)
{
    // A think is recognised from outside by a change in GetLastSpawnTime. The vectors hold, for
    // each cop, the phase found, the number of thinks and the last value read.
    std::vector<int> phase(cops.size(), -1);
    std::vector<int> thinks(cops.size(), 0);
    std::vector<float> last(cops.size(), 0.0f);
    for (size_t i = 0; i < cops.size(); ++i)
        last[i] = cops[i]->GetLastSpawnTime();
    // 32 steps are four rounds of eight, so a cop on a regular schedule is caught several times.
    for (int step = 0; step < 32; ++step)
    {
        scenario.Step(1);
        for (size_t i = 0; i < cops.size(); ++i)
        {
            const float now = cops[i]->GetLastSpawnTime();
            if (now == last[i])
                continue;
            // The first think fixes the phase and later ones must match it. A mismatch stores -2,
            // which equals no step % 8, so the mark stays for the rest of the loop.
            if (thinks[i]++ == 0)
                phase[i] = step % 8;
            else if (phase[i] != step % 8)
                phase[i] = -2;
            last[i] = now;
        }
    }
    // Too few thinks overrides whatever was recorded, including the -2 of an irregular cop.
    // Callers therefore have to treat any negative phase as a failure.
    for (size_t i = 0; i < cops.size(); ++i)
        if (thinks[i] < 3)
            phase[i] = -1;
    return phase;
}
} // namespace

TEST_F(CopCarTest, EveryEighthCopSharesAThinkPhase)
{
    Start(testsupport::JunctionMap());
    scenario->Step(8); // every wave is measured on a simulation already running
    std::vector<int> phases;
    for (int wave = 0; wave < 3; ++wave)
    {
        // Waves of 8, 8 and 1 make 17 cops, numbered 0 to 16, so numbers 0, 8 and 16 are expected
        // to share a phase.
        const int count = wave < 2 ? 8 : 1;
        std::vector<AIVehicleCopCar *> cops;
        std::vector<int> cars;
        for (int i = 0; i < count; ++i)
        {
            // Pairs stand side by side in two lanes, 8 m between rows: cops 0 and 1 at z = -75,
            // cops 6 and 7 at z = -51.
            cars.push_back(AddCop({i % 2 == 0 ? 1.75f : 5.25f, 0.5f, -75.0f + 8.0f * static_cast<float>(i / 2)}));
            cops.push_back(Cop(cars.back()));
            ASSERT_NE(cops.back(), nullptr);
        }
        for (int p : ThinkPhases(*scenario, cops))
            phases.push_back(p);
        // The wave is removed and one step run, which clears the places for the next. That makes
        // 33 steps a wave, not a multiple of eight, so phases that followed the running step count
        // would differ from wave to wave.
        for (int c : cars)
            scenario->Vehicle(c)->Kill();
        scenario->Step(1);
    }
    ASSERT_EQ(phases.size(), 17u);
    // Eight different values, together with the check below that none is negative, mean that each
    // phase from 0 to 7 is taken exactly once.
    EXPECT_EQ(std::set<int>(phases.begin(), phases.begin() + 8).size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_GE(phases[i], 0) << "cop " << i;
        EXPECT_EQ(phases[i + 8], phases[i]) << "cop " << i + 8;
    }
    EXPECT_EQ(phases[16], phases[0]);
}

// ---- Siren ----

class CopSirenTest : public CopCarTest
{
  protected:
    // Each siren test calls this itself. The order matters: Start provides the level copied into
    // the speech, WorldTimer is set before ResetInternals starts the clocks from it, and the chase
    // begins last, with the lights the siren needs.
    void SetUpCop()
    {
        Start(testsupport::JunctionMap());
        car = AddCop({1.75f, 0.5f, -40.0f});
        perp = AddPerp({1.75f, 0.5f, -20.0f});
        cop = Cop(car);
        ASSERT_NE(cop, nullptr);
        speech = std::make_unique<SoundAI>();
        speech->mPursuitLevel = *level;
        speech->mPursuitCount = 1;
        // With this focus the siren follows the cop's own logic, not the silence or the chirps of
        // a pursuit's opening.
        speech->mFocus = 0;
        // Without a speechtune the high-intensity mark reads 0: heat and duration below it are low.
        speech->mPlayerHeat = -1;
        speech->mPursuitDuration = -1.0f;
        Attach(cop);
        WorldTimer = Timer(4000 * 100);
        cop->ResetInternals(); // the siren's clocks start now
        cop->StartPursuit(nullptr, Simable(perp));
    }
    // The siren s seconds after the clocks started.
    SirenState At(float s)
    {
        // Counts from the same base that SetUpCop used. The siren keeps its clocks between calls,
        // so a test must ask for times in rising order, and a result depends on the times asked
        // before it.
        WorldTimer = Timer(4000 * 100) + Timer().SetTime(s);
        // The step passed is zero, so whatever changes between two calls comes from WorldTimer and
        // from the state the test has set.
        cop->UpdateSiren(0.0f);
        return cop->GetSirenState();
    }
    void TearDown() override
    {
        // The speech goes before the scenario that the base class destroys. The base TearDown must
        // be called explicitly, or the cops stay attached and the clocks changed.
        speech.reset();
        CopCarTest::TearDown();
    }

    int car = -1, perp = -1;
    AIVehicleCopCar *cop = nullptr;
    std::unique_ptr<SoundAI> speech;
};

TEST_F(CopSirenTest, TheOpeningYelpsThenTheSirenCyclesWailAndYelp)
{
    SetUpCop();
    EXPECT_EQ(At(1.0f), SIREN_YELP);
    EXPECT_EQ(At(5.9f), SIREN_YELP);
    // From 6.1 s the 2-s wail lasts to 8.1 s and the 1-s yelp to 9.1 s, which explains the checks
    // at 8.0, 8.2 and 9.2. The restart at 9.2 s then puts the next yelp after 11.2 s.
    EXPECT_EQ(At(6.1f), SIREN_WAIL); // the opening ends: the cycle starts here
    EXPECT_EQ(At(8.0f), SIREN_WAIL);
    EXPECT_EQ(At(8.2f), SIREN_YELP); // past the wail period
    EXPECT_EQ(At(9.2f), SIREN_WAIL); // past wail + yelp: the cycle restarts
    EXPECT_EQ(At(11.0f), SIREN_WAIL);
    EXPECT_EQ(At(11.3f), SIREN_YELP);
}

TEST_F(CopSirenTest, HighHeatScreamsFirstAndAtCollapsesInFormation)
{
    SetUpCop();
    speech->mPlayerHeat = 1; // at or above the mark
    EXPECT_EQ(At(2.0f), SIREN_SCREAM);
    EXPECT_EQ(At(4.0f), SIREN_YELP);
    EXPECT_EQ(At(6.5f), SIREN_YELP); // the opening ends on a yelp with high heat
    // A collapse alone changes nothing; the screams also need the cop to be in formation and the
    // heat to be high, and the steps below supply or remove these one at a time.
    pursuit.collapse = true;
    EXPECT_EQ(At(7.0f), SIREN_YELP); // not in formation: the plain cycle
    cop->SetInFormation(true);
    // The scream starts at 10.0 s and is over its 1-s limit by 11.2 s. The 2-s period then runs
    // from there: 12.0 s is only 0.8 s in, while 13.5 s is 2.3 s in and screams again.
    EXPECT_EQ(At(10.0f), SIREN_SCREAM); // long past the scream period since the clocks started
    EXPECT_EQ(At(10.5f), SIREN_SCREAM);
    EXPECT_EQ(At(11.2f), SIREN_YELP); // screamed longer than the most
    EXPECT_EQ(At(12.0f), SIREN_YELP);
    EXPECT_EQ(At(13.5f), SIREN_SCREAM); // the scream period again
    // Only half a second into the new scream, so the drop in heat is what ends it and not the time
    // limit.
    speech->mPlayerHeat = -1;
    EXPECT_EQ(At(14.0f), SIREN_YELP);
}

TEST_F(CopSirenTest, ThePursuitOpeningChirpsAndSilenceStopsIt)
{
    SetUpCop();
    // Chirping needs this focus and a single pursuit in the speech's view; the end of the test
    // keeps the focus and changes the count.
    speech->mFocus = AIVehiclePursuit::kFocusPursuitOpening;
    speech->mPursuitDuration = 1.0f;
    EXPECT_EQ(At(0.5f), SIREN_OFF);
    EXPECT_EQ(At(1.1f), SIREN_YELP); // the 1-s period has passed
    EXPECT_EQ(At(1.5f), SIREN_YELP);
    // The chirp that began at 1.1 s is 0.6 s old here. The next period counts from 1.7 s, so 2.5 s
    // is still silent and 2.8 s, 1.1 s later, chirps.
    EXPECT_EQ(At(1.7f), SIREN_OFF); // a chirp lasts half a second; the period restarts
    EXPECT_EQ(At(2.5f), SIREN_OFF);
    EXPECT_EQ(At(2.8f), SIREN_YELP);
    // The chirp is only 0.1 s old at the next check, so it is cut short by the silence and has not
    // run out.
    speech->mFocus = AIVehiclePursuit::kFocusSilence;
    EXPECT_EQ(At(2.9f), SIREN_OFF);
    // Past the opening the cop's own logic takes over, from the silence's restart (at low
    // intensity: a duration of 0 s or more is at the untuned high-intensity duration).
    speech->mFocus = 0;
    speech->mPursuitDuration = -1.0f;
    EXPECT_EQ(At(3.0f), SIREN_YELP);
    // Another pursuit in the speech's view: no chirping.
    speech->mFocus = AIVehiclePursuit::kFocusPursuitOpening;
    speech->mPursuitCount = 2;
    EXPECT_EQ(At(3.5f), SIREN_YELP);
}

TEST_F(CopSirenTest, OffWithoutSpeechPursuitOrLightsAndAlwaysWailingInARoadBlock)
{
    SetUpCop();
    EXPECT_EQ(At(1.0f), SIREN_YELP);
    // One requirement is taken away at a time. The lights go first and come back on before the
    // level is removed, so that each silence has a single cause.
    scenario->Vehicle(car)->GlareOff(VehicleFX::LIGHT_COPS);
    EXPECT_EQ(At(1.2f), SIREN_OFF);
    scenario->Vehicle(car)->GlareOn(VehicleFX::LIGHT_COPS);
    // A default-made level refers to no record, so the speech object exists but offers no level
    // for the siren's timings.
    speech->mPursuitLevel = Attrib::Gen::pursuitlevels();
    EXPECT_EQ(At(1.4f), SIREN_OFF);
    speech.reset();
    EXPECT_EQ(At(1.6f), SIREN_OFF);
    {
        // The speech is gone by now and the pursuit ends next, yet the wail goes on: being part of
        // a road block is enough by itself.
        FakeRoadBlock roadBlock(Simable(car)->GetInstanceHandle(), scenario->Vehicle(car));
        EXPECT_EQ(At(1.8f), SIREN_WAIL);
        cop->EndPursuit();
        EXPECT_EQ(At(2.0f), SIREN_WAIL);
        // A second road block made of the other car must not hide the one the cop belongs to. Both
        // end with this block, after which the siren is silent.
        FakeRoadBlock someoneElse(Simable(perp)->GetInstanceHandle(), scenario->Vehicle(perp));
        EXPECT_EQ(At(2.2f), SIREN_WAIL);
    }
    EXPECT_EQ(At(2.4f), SIREN_OFF);
}

// ---- Off the world ----

TEST_F(CopCarTest, OffTheWorldTheCopIsEmulatedAndBackOnItIsSetOnTheGround)
{
    Start(testsupport::JunctionMap());
    const int car = AddCop({1.75f, 0.5f, -40.0f});
    AIVehicleCopCar *cop = Cop(car);
    ASSERT_NE(cop, nullptr);
    // Lets the car settle into simulated mode first, so that the later change to emulated is known
    // to come from the move.
    scenario->Step(16);
    ASSERT_EQ(scenario->Vehicle(car)->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
    Move(car, {400.0f, 0.5f, 400.0f}); // far beyond the ground
    scenario->Step(16);
    EXPECT_TRUE(scenario->Vehicle(car)->IsOffWorld());
    EXPECT_EQ(scenario->Vehicle(car)->GetPhysicsMode(), PHYSICS_MODE_EMULATED);

    // Above the starting point, 2.5 m higher than the height it was placed at. Sixteen steps are
    // about 0.27 s, in which a car merely falling under normal gravity would drop about 0.35 m, so
    // passing the last check means it was set down.
    Move(car, {1.75f, 3.0f, -40.0f});
    scenario->Step(16);
    EXPECT_EQ(scenario->Vehicle(car)->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
    EXPECT_FALSE(scenario->Vehicle(car)->IsOffWorld());
    EXPECT_LT(std::fabs(cop->GetPosition().y - 0.5f), 0.5f); // set down on the ground
}
#pragma GCC diagnostic pop

} // namespace ai_vehicle_cop_car_test
