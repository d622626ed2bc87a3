/*
 * Puts cars with the human driver AI on small scenario maps and checks who holds the wheel,
 * wrong-way detection, the look-ahead navigator, the distance left to a target and the heat saved
 * when a car is destroyed. A test builds its scenario, adds cars, sets race state or targets, and
 * then steps the simulation so that the AI reacts before the results are read. Race status, path
 * finder, front-end database and frame counter are shared beyond a single test, so they have to be
 * put back afterwards.
 */
#include "ai/ai_vehicle_human.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "main/event_queue.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "physics/pvehicle.h"
#include "profile/fe_database_entry.h"
#include "render/display_frame.h"
#include "sim/isimable.h"
#include "support/event_queue.h"
#include "support/ai_scenario.h"
#include "world/path_finder.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ai_vehicle_human_test
{

namespace
{
using testsupport::AIScenario;

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kSouth = {0.0f, 0.0f, -1.0f};

// The events of that name still queued, oldest first.
std::vector<const Event *> Queued(const char *name) { return testsupport::QueuedEvents(name); }

// Height is ignored: a point 3 m off in x and 4 m off in z is 5 m away whatever its y.
float DistXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Both pointers start null. A test must fill scenario before calling Human, and creates race only
// if it needs more than free roam.
class AIVehicleHumanTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The race is made after the scenario, so it goes first. The cars are then destroyed while
        // the path finder still exists.
        race.reset();
        scenario.reset();
        // Only the tests that need routes construct a path finder, so there may be none to
        // release.
        if (PathFinder::Get() != nullptr)
            PathFinder::Get()->Release();
        eFrameCounter = savedFrame;
    }

    // Null when the car runs another AI class, so tests assert the result before using it.
    AIVehicleHuman *Human(int car) { return dynamic_cast<AIVehicleHuman *>(scenario->AI(car)); }

    // Initialised when the fixture is constructed, before the test body can step a scenario and
    // move the counter on.
    int savedFrame = eFrameCounter;
    std::unique_ptr<AIScenario> scenario;
    std::unique_ptr<GRaceStatus> race;
};
} // namespace

TEST_F(AIVehicleHumanTest, TheFactoryMakesBothAndOnlyTheHumanOneIsAHumanAI)
{
    scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int empty = scenario->AddVehicle("AIVehicleEmpty", 10.0f, DRIVER_NONE);
    const int human = scenario->AddVehicle("AIVehicleHuman", 40.0f, DRIVER_HUMAN);
    ASSERT_NE(dynamic_cast<AIVehicleEmpty *>(scenario->AI(empty)), nullptr);
    EXPECT_EQ(scenario->Vehicle(empty)->Find<IHumanAI>(), nullptr);
    AIVehicleHuman *ai = Human(human);
    ASSERT_NE(ai, nullptr);
    IHumanAI *iface = scenario->Vehicle(human)->Find<IHumanAI>();
    // The interface found must belong to this very AI object. The cast matters because a base
    // class pointer can differ in address from the whole object.
    ASSERT_EQ(iface, static_cast<IHumanAI *>(ai));
    EXPECT_FALSE(iface->GetAiControl());
    EXPECT_TRUE(iface->IsPlayerSteering());
    EXPECT_FALSE(iface->IsFacingWrongWay());
    EXPECT_EQ(ai->GetSkill(), 1.0f);
    EXPECT_EQ(iface->GetWorldMomentRadius(), 0.0f);
    iface->SetWorldMoment({1.0f, 2.0f, 3.0f}, 15.0f);
    EXPECT_EQ(iface->GetWorldMomentPosition().z, 3.0f);
    EXPECT_EQ(iface->GetWorldMomentRadius(), 15.0f);
    iface->ClearWorldMoment();
    // A radius of zero is how a cleared moment reads, the same as before one was set.
    EXPECT_EQ(iface->GetWorldMomentRadius(), 0.0f);
    // The empty behaviour sets no goal, even after thinking.
    scenario->Step(10);
    EXPECT_EQ(scenario->AI(empty)->GetGoalName(), UCrc32());
}

TEST_F(AIVehicleHumanTest, TakingOverSendsOneEventEachWayAndSetsTheRacerGoal)
{
    scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleHuman", 40.0f, DRIVER_HUMAN);
    AIVehicleHuman *ai = Human(car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(2);
    ASSERT_TRUE(Queued("EEnableAIPhysics").empty());
    // Set after the last step, so no physics runs before the takeover and the event should carry
    // this same 12 m/s.
    scenario->Vehicle(car)->SetSpeed(12.0f);

    ai->SetAiControl(true);
    ai->SetAiControl(true); // already the AI's: nothing
    std::vector<const Event *> sent = Queued("EEnableAIPhysics");
    ASSERT_EQ(sent.size(), 1u);
    const EEnableAIPhysics *on = static_cast<const EEnableAIPhysics *>(sent[0]);
    EXPECT_EQ(on->fEnable, 1u);
    EXPECT_NEAR(on->fSpeed, 12.0f, 0.01f);
    EXPECT_NE(on->fhSimable, 0u);
    EXPECT_TRUE(ai->GetAiControl());
    EXPECT_FALSE(ai->IsPlayerSteering());
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));

    ai->SetAiControl(false);
    sent = Queued("EEnableAIPhysics");
    // Nothing has drained the queue, so the first event is still there and the new one is at index
    // 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(static_cast<const EEnableAIPhysics *>(sent[1])->fEnable, 0u);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer"))); // the goal is set both ways
    EXPECT_TRUE(ai->IsPlayerSteering());
}

TEST_F(AIVehicleHumanTest, WrongWayOnlyAgainstTheRouteWhileRacing)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int against = scenario->AddVehicle("AIVehicleHuman", {1.75f, 0.5f, 20.0f}, kSouth, DRIVER_HUMAN);
    const int along = scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, 180.0f}, kNorth, DRIVER_HUMAN);
    ASSERT_NE(Human(against), nullptr);
    ASSERT_NE(Human(along), nullptr);
    scenario->Step(4);
    EXPECT_FALSE(Human(against)->IsFacingWrongWay()); // free roam: never

    race = std::make_unique<GRaceStatus>(nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    race->mActivelyRacing = true;
    scenario->Step(4);
    EXPECT_TRUE(Human(against)->IsFacingWrongWay());
    EXPECT_FALSE(Human(along)->IsFacingWrongWay());
    // Driving the wrong way hands a drag car's wheel back to the player.
    for (int car : {against, along})
    {
        // Drag style and 5 m/s are given to both cars, so facing the wrong way is what separates
        // the two results below.
        scenario->Vehicle(car)->SetDriverStyle(STYLE_DRAG);
        scenario->Vehicle(car)->SetSpeed(5.0f);
    }
    EXPECT_FALSE(Human(against)->IsDragSteering());
    EXPECT_TRUE(Human(along)->IsDragSteering());

    // The play mode stays at racing, which shows that this flag alone is enough to clear the
    // wrong-way state.
    race->mActivelyRacing = false; // before the start or after the end
    scenario->Step(4);
    EXPECT_FALSE(Human(against)->IsFacingWrongWay());
}

// The drive navigator at rest looks 50 m ahead: 60 m behind the car it is left alone, 80 m behind
// it is re-seated in front of the car.
TEST_F(AIVehicleHumanTest, TheNavigatorIsReseatedOnlyWhenFarBehind)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, 100.0f}, kNorth, DRIVER_HUMAN);
    AIVehicleHuman *ai = Human(car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(4);
    WRoadNav *nav = ai->GetDriveToNav();
    ASSERT_TRUE(nav->IsValid());
    EXPECT_NE(nav->GetNavType(), WRoadNav::kTypeNone);
    // Seated ahead along the heading.
    EXPECT_GT(nav->GetPosition().z, ai->GetPosition().z + 40.0f);

    // The car stands near z = 100, so the two points tried below lie near z = 40 and z = 20,
    // either side of the reset distance.
    const float carZ = ai->GetPosition().z;
    nav->InitAtPoint({-1.75f, 0.0f, carZ - 60.0f}, kNorth, false, 1.0f);
    nav->SetNavType(WRoadNav::kTypeDirection);
    ASSERT_TRUE(nav->IsValid());
    scenario->Step(2);
    // Still where it was put, within a metre: a navigator 60 m behind is neither moved nor
    // advanced while the car rests.
    EXPECT_NEAR(nav->GetPosition().z, carZ - 60.0f, 1.0f);

    nav->InitAtPoint({-1.75f, 0.0f, carZ - 80.0f}, kNorth, false, 1.0f);
    nav->SetNavType(WRoadNav::kTypeDirection);
    scenario->Step(2);
    EXPECT_GT(nav->GetPosition().z, ai->GetPosition().z + 40.0f);
    EXPECT_LT(DistXZ(nav->GetPosition(), ai->GetPosition()), 60.0f);
}

TEST_F(AIVehicleHumanTest, DragSteeringNeedsADragRaceAndOneMetrePerSecond)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, 20.0f}, kNorth, DRIVER_HUMAN);
    AIVehicleHuman *ai = Human(car);
    ASSERT_NE(ai, nullptr);
    PVehicle *vehicle = scenario->Vehicle(car);
    vehicle->SetSpeed(5.0f);
    // The speed is already high enough here, so the missing drag style is the reason for the
    // refusal.
    EXPECT_FALSE(ai->IsDragSteering()); // not a drag race
    EXPECT_FALSE(ai->ChangeDragLanes(true));
    vehicle->SetDriverStyle(STYLE_DRAG);
    vehicle->SetSpeed(0.5f);
    EXPECT_FALSE(ai->IsDragSteering());
    EXPECT_TRUE(ai->IsPlayerSteering());
    vehicle->SetSpeed(5.0f);
    EXPECT_TRUE(ai->IsDragSteering());
    EXPECT_FALSE(ai->IsPlayerSteering());
    // The result tells whether the lane change was accepted and does not echo the argument: true
    // was refused above, false is accepted here.
    EXPECT_TRUE(ai->ChangeDragLanes(false));
}

// While the player drives in a race the drive navigator follows the route to the car's target, so
// the car measures its distance to go: the race's completion and places come from it. The car at
// z = 70 has its navigator past the side street, on the target's own segment short of the target.
TEST_F(AIVehicleHumanTest, ThePlayersCarMeasuresItsDistanceToTheTarget)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const float kTargetZ = 190.0f;
    std::vector<int> cars;
    for (float z : {20.0f, 45.0f, 70.0f})
        cars.push_back(scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, z}, kNorth, DRIVER_HUMAN));
    for (int car : cars)
        ASSERT_NE(Human(car), nullptr);
    PathFinder::Construct(Sim::Param());
    race = std::make_unique<GRaceStatus>(nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    for (int car : cars)
        Human(car)->GetTarget()->Aquire(UMath::Vector3{-1.75f, 0.0f, kTargetZ}, kNorth);
    scenario->Step(20);
    // On the grid, before the race is under way, no route is looked for.
    EXPECT_EQ(Human(cars[0])->GetDriveToNav()->GetNavType(), WRoadNav::kTypeDirection);
    // Zero here means that no route has been measured, not that the car has arrived.
    EXPECT_EQ(Human(cars[0])->GetPathDistanceRemaining(), 0.0f);

    race->mActivelyRacing = true;
    scenario->Step(20);
    const WRoadNav *past = Human(cars[2])->GetDriveToNav();
    // Confirms the setup for the third car: its navigator has passed the side street but not the
    // target, so start and goal share a segment.
    ASSERT_GT(past->GetPosition().z, testsupport::ChaseLayout::kSideStreetZ);
    ASSERT_LT(past->GetPosition().z, kTargetZ);
    for (int car : cars)
    {
        SCOPED_TRACE(car);
        EXPECT_EQ(Human(car)->GetDriveToNav()->GetNavType(), WRoadNav::kTypePath);
        // Measured from the car, not from its navigator: the car starting at z = 20 expects about
        // 190 - 20 = 170 m, and leaving out a 50 m look-ahead would miss the 5 m tolerance.
        EXPECT_NEAR(Human(car)->GetPathDistanceRemaining(), kTargetZ - Human(car)->GetPosition().z, 5.0f);
    }
    // The cars start 25 m apart, so the 20 m margin proves their order while leaving room for
    // small errors.
    EXPECT_GT(Human(cars[0])->GetPathDistanceRemaining(), Human(cars[1])->GetPathDistanceRemaining() + 20.0f);
    EXPECT_GT(Human(cars[1])->GetPathDistanceRemaining(), Human(cars[2])->GetPathDistanceRemaining() + 20.0f);
}

// The look-ahead runs on ahead of the car, here straight into the crossing 60 m on (where it
// stays, short of its reset), before the race's first goal comes: a route from inside the crossing could take none of its turns, so the
// navigator is put back at the car and the route turns east at the crossing.
TEST_F(AIVehicleHumanTest, ARouteAskedFromInsideAJunctionStartsAtTheCar)
{
    using J = testsupport::JunctionLayout;
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, -60.0f}, kNorth, DRIVER_HUMAN);
    ASSERT_NE(Human(car), nullptr);
    PathFinder::Construct(Sim::Param());
    race = std::make_unique<GRaceStatus>(nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    race->mActivelyRacing = true;
    WRoadNav *nav = Human(car)->GetDriveToNav();
    // Forces the navigator into the crossing by hand while the car itself stays 60 m south of it.
    nav->InitAtSegment(J::kNorthSouth, 0, 0.5f);
    // Guards the premise: if this segment were not a decision segment, the test would pass without
    // trying the case it is for.
    ASSERT_TRUE(WRoadNetwork::GetSegment(static_cast<unsigned int>(nav->GetSegmentInd())).IsDecision());
    Human(car)->GetTarget()->Aquire(UMath::Vector3{40.0f, 0.0f, -1.75f}, UMath::Vector3{1.0f, 0.0f, 0.0f});
    scenario->Step(10);
    ASSERT_EQ(nav->GetNavType(), WRoadNav::kTypePath);
    EXPECT_TRUE(nav->IsSegmentInPath(1));
    // The segment the navigator was forced onto must be gone from the route, which shows that the
    // search did not start there.
    EXPECT_FALSE(nav->IsSegmentInPath(J::kNorthSouth));
    const float remaining = Human(car)->GetPathDistanceRemaining();
    // About 60 m to the crossing plus 40 m east gives roughly 100 m. A route measured from inside
    // the crossing would come to about 40 m and fail the lower bound.
    EXPECT_GT(remaining, 80.0f);
    EXPECT_LT(remaining, 115.0f);
}

struct HeatCase
{
    const char *name;
    unsigned int mode;
    float heat;
    // Heat expected in the current career car's record after the car is destroyed.
    float stored;
};

class AIVehicleHumanHeatTest : public AIVehicleHumanTest, public ::testing::WithParamInterface<HeatCase>
{
};

TEST_P(AIVehicleHumanHeatTest, DestructionStoresTheCappedHeatInCareerOnly)
{
    const HeatCase &c = GetParam();
    cFrontendDatabase database;
    database.FEGameMode = c.mode;
    UserProfile &profile = database.CurrentUserProfiles[0];
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    const unsigned int stock = stable.CreateNewCarRecord()->Handle;
    // A second career car that is not the current one, there to catch heat written to the wrong
    // record.
    const FECarRecord *other = stable.CreateNewCareerCar(stock);
    const FECarRecord *current = stable.CreateNewCareerCar(stock);
    ASSERT_TRUE(other != nullptr && current != nullptr);
    profile.TheCareerSettings.CurrentCar = current->Handle;
    cFrontendDatabase *saved = FEDatabase;
    // Must point at the local database before the car is destroyed, because that is when the heat
    // is stored.
    FEDatabase = &database;
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleHuman", {-1.75f, 0.5f, 20.0f}, kNorth, DRIVER_HUMAN);
    ASSERT_NE(Human(car), nullptr);
    IPerpetrator *perp = scenario->Vehicle(car)->Find<IPerpetrator>();
    ASSERT_EQ(perp, static_cast<IPerpetrator *>(Human(car)));
    perp->SetHeat(c.heat);
    scenario->Step(2);
    // Destroyed here and not left to TearDown: the heat has to be written while FEDatabase still
    // points at the local database, which is gone once the test body returns.
    scenario.reset();
    FEDatabase = saved;
    EXPECT_EQ(stable.GetCareerRecordByHandle(current->CareerHandle)->GetVehicleHeat(), c.stored);
    EXPECT_EQ(stable.GetCareerRecordByHandle(other->CareerHandle)->GetVehicleHeat(), 0.0f);
}

// Covers heat above the cap (6.3 becomes 5), heat below it (2.5 is kept) and a mode outside
// career, where the record stays at 0.
const HeatCase kHeatCases[] = {
    {"CareerCapsAtFive", eFE_GAME_MODE_CAREER, 6.3f, 5.0f},
    {"CareerKeepsLowHeat", eFE_GAME_MODE_CAREER, 2.5f, 2.5f},
    {"QuickRaceStoresNothing", eFE_GAME_MODE_QUICK_RACE, 6.3f, 0.0f},
};
// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, AIVehicleHumanHeatTest, ::testing::ValuesIn(kHeatCases),
                         [](const ::testing::TestParamInfo<HeatCase> &info) { return info.param.name; });

} // namespace ai_vehicle_human_test
