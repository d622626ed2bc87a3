#include "police/ai_cop_manager.h"

#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "base/message_system.h"
#include "base/sim_random.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_class.h"
#include "police/cop_fakes.h"
#include "police/ground_support_request.h"
#include "police/iai_helicopter.h"
#include "police/ai_vehicle_helicopter.h"
#include "main/config_item.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "support/ai_scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

bool HeliVehicleActive();

namespace
{
using coptest::TestPursuit;
using testsupport::AIScenario;

UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// What the cop manager said about backup and road blocks: (type, port) pairs.
std::vector<std::pair<int, std::string>> gBackup;

void OnBackupRequest(const MReqBackup &message)
{
    gBackup.emplace_back(message.GetBackupType(), "Request");
}
void OnBackupDenied(const MReqBackup &message)
{
    gBackup.emplace_back(message.GetBackupType(), "ReqDenied");
}

// A helicopter's AI for worlds without one of their own: drives as a plain AI car and answers
// the helicopter queries with nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class StandInHeliAI : public AIVehicle, public IAIHelicopter
{
  public:
    explicit StandInHeliAI(const BehaviorParams &params)
        : AIVehicle(params, 0.125f, 0.0f, Sim::TASK_FRAME_FIXED), IAIHelicopter(params.fowner)
    {
    }
    static Behavior *Construct(const BehaviorParams &params) { return new StandInHeliAI(params); }

    float GetDesiredHeightOverDest() const override { return 0.0f; }
    void SetDesiredHeightOverDest(float) override {}
    void SetLookAtPosition(UMath::Vector3) override {}
    UMath::Vector3 GetLookAtPosition() const override { return {0.0f, 0.0f, 0.0f}; }
    void SetDestinationVelocity(const UMath::Vector3 &) override {}
    void SteerToNav(WRoadNav *, float, float, bool) override {}
    bool StartPathToPoint(UMath::Vector3 &) override { return false; }
    bool StrafeToDestIsSet() const override { return false; }
    void SetStrafeToDest(bool) override {}
    bool FilterHeliAltitude(UMath::Vector3 &) override { return false; }
    void RestrictPointToRoadNet(UMath::Vector3 &) override {}
    void SetFuelFull() override {}
    float GetFuelTimeRemaining() const override { return 0.0f; }
    void SetShadowScale(float) override {}
    float GetShadowScale() const override { return 0.0f; }
    void SetDustStormIntensity(float) override {}
    float GetDustStormIntensity() const override { return 0.0f; }
};
#pragma GCC diagnostic pop

bool HasBehavior(const UCrc32 &key)
{
    for (Behavior::Prototype *p = Behavior::Prototype::GetHead(); p != nullptr; p = p->GetNext())
        if (!(p->GetSignature() < key) && !(key < p->GetSignature()))
            return true;
    return false;
}

// A pursuit whose ground-support request the test fills.
class SupportPursuit : public TestPursuit
{
  public:
    GroundSupportRequest *RequestGroundSupport() override { return &request; }
    IRoadBlock *GetRoadBlock() const override { return roadBlock; }
    GroundSupportRequest request;
    IRoadBlock *roadBlock = nullptr;
};

// The chase route with the cop cars of reinforcements and support in the vault, the cop manager
// over it (not locked out), the chased car driven by the first local player, and the first
// player's camera placed by the test.
template <typename Base>
class ChaseFixture : public Base
{
  protected:
    void SetUp() override
    {
        Base::SetUp();
        Vexil::System::Init(); // the post office lives for the program once made
        gBackup.clear();
        savedView = eViews[EVIEW_PLAYER1];
        savedDisable = ICopMgr::mDisableCops;
        ICopMgr::mDisableCops = false;
        std::vector<testsupport::CarDesc> cars = {testsupport::ScenarioCar(testsupport::kScenarioCar)};
        for (const char *name : {"copmidsize", "copsuv", "copsuvl", "copcross", "copsporthench", "copheli"})
            cars.push_back(testsupport::ScenarioCar(name));
        cars.back().Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CHOPPER"));
        scenario = std::make_unique<AIScenario>(testsupport::ChaseRouteMap(), cars, WorldExtra());
        ASSERT_TRUE(scenario->IsReady());
        StartGameplay();
        if (this->HasFatalFailure())
            return;
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        handlers.push_back(Vexil::Handler(&OnBackupRequest)._AddToPort(UCrc32("Request")));
        handlers.push_back(Vexil::Handler(&OnBackupDenied)._AddToPort(UCrc32("ReqDenied")));
        ASSERT_NE(Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param()), nullptr);
        manager = TheOneCopManager;
        ASSERT_NE(manager, nullptr);
        manager->LockoutCops(false);
        const UCrc32 heliAI("AIVehicleHelicopter");
        if (!HasBehavior(heliAI))
            heliPrototype = std::make_unique<Behavior::Prototype>(heliAI, &StandInHeliAI::Construct);
    }
    void TearDown() override
    {
        race.reset();
        player.reset();
        StopGameplay();
        if (manager != nullptr)
            manager->Release();
        scenario.reset();
        heliPrototype.reset();
        for (Vexil::_h_HHANDLER__ *handler : handlers)
            Vexil::Handler::Destroy(handler);
        eViews[EVIEW_PLAYER1] = savedView;
        ICopMgr::mDisableCops = savedDisable;
        Base::TearDown();
    }
    // More of the world's vault, and what starts once the world is up and stops before it goes:
    // nothing here.
    virtual testsupport::SimHarness::Extra WorldExtra() { return {}; }
    virtual void StartGameplay() {}
    virtual void StopGameplay() {}

    const testsupport::ScenarioRoute &Route() const { return scenario->Map().route; }
    void PlaceCamera(const UMath::Vector3 &p, const UMath::Vector3 &d)
    {
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(p.z, -p.x, p.y);
        camera.CurrentKey.Direction = bVector3(d.z, -d.x, d.y);
    }
    // The player's car s metres along the route with the camera on it; the pursuit of it.
    template <typename P = TestPursuit>
    P *ChaseFrom(float s, float cameraAhead = 0.0f)
    {
        PlaceCamera(Route().PointAt(s + cameraAhead), Route().HeadingAt(s + cameraAhead));
        return ChaseAt<P>(Route().PointAt(s), Route().HeadingAt(s));
    }
    template <typename P = TestPursuit>
    P *ChaseAt(const UMath::Vector3 &at, const UMath::Vector3 &heading)
    {
        target = scenario->AddVehicle("AIVehicle", at, heading);
        EXPECT_GE(target, 0);
        player = std::make_unique<coptest::TestPlayer>(scenario->Vehicle(target)->GetSimable());
        P *pursuit = new P();
        manager->Attach(static_cast<Sim::IActivity *>(pursuit));
        ISimable *simable = scenario->Vehicle(target);
        simable->Attach(static_cast<Sim::IActivity *>(pursuit));
        pursuit->Attach(simable);
        AITarget::TrackAll();
        return pursuit;
    }
    IVehicle *TargetCar() const { return scenario->Vehicle(target); }
    static bool IsNamed(const IVehicle *vehicle, const char *name)
    {
        return stringhash32(vehicle->GetVehicleName()) == stringhash32(name);
    }
    static UCrc32 SupportGoalOf(IVehicle *vehicle)
    {
        IPursuitAI *pursuitAI = nullptr;
        return vehicle->QueryInterface(&pursuitAI) ? pursuitAI->GetSupportGoal() : UCrc32();
    }

    coptest::CopFakesScope fakes;
    std::unique_ptr<AIScenario> scenario;
    AICopManager *manager = nullptr;
    Camera camera;
    eView savedView;
    bool savedDisable = false;
    std::vector<Vexil::_h_HHANDLER__ *> handlers;
    std::unique_ptr<coptest::TestPlayer> player;
    std::unique_ptr<GRaceStatus> race;
    std::unique_ptr<Behavior::Prototype> heliPrototype; // while the world has no helicopter AI
    int target = -1;
};
using ReinforcementTest = ChaseFixture<::testing::Test>;

TEST_F(ReinforcementTest, AReinforcementComes340MetresAheadOnTheRoadFacingItsWay)
{
    TestPursuit *pursuit = ChaseFrom(0.0f);
    EXPECT_TRUE(manager->SpawnPursuitCar(pursuit));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *cop = pursuit->cops[0];
    EXPECT_TRUE(cop->IsActive());
    EXPECT_TRUE(IsNamed(cop, "copmidsize"));
    const UMath::Vector3 &at = cop->GetSimable()->GetPosition();
    // The navigator measures the turn on the way a little shorter than the route's samples do.
    EXPECT_NEAR(Route().DistanceOf(at), 346.0f, 3.0f);
    EXPECT_LT(Route().OffsetOf(at), 4.0f);
    UMath::Vector3 forward;
    cop->GetSimable()->GetRigidBody()->GetForwardVector(forward);
    EXPECT_GT(VU0_v3dotprod(forward, Route().HeadingAt(340.0f)), 0.9f);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 1);
}

TEST_F(ReinforcementTest, WithoutARoadAheadTheCarComesFifteenMetresBehindThePlayerAndTheAnswerIsFalse)
{
    // Off the roads, in the far corner of the ground.
    PlaceCamera(V(-30, 2, 270), V(0, 0, 1));
    TestPursuit *pursuit = ChaseAt(V(-30, 0, 270), V(0, 0, 1));
    EXPECT_FALSE(manager->SpawnPursuitCar(pursuit));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *cop = pursuit->cops[0];
    EXPECT_TRUE(cop->IsActive());
    UMath::Vector3 forward, behind;
    TargetCar()->GetSimable()->GetRigidBody()->GetForwardVector(forward);
    VU0_v3scaleadd(forward, -15.0f, TargetCar()->GetSimable()->GetPosition(), behind);
    EXPECT_LT(DistanceXZ(cop->GetSimable()->GetPosition(), behind), 1.0f);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 1);
}

TEST_F(ReinforcementTest, TheHelicopterComes250MetresBackAlongTheRoadAndTwentyMetresUp)
{
    TestPursuit *pursuit = ChaseFrom(300.0f);
    EXPECT_TRUE(manager->SpawnPursuitCarByName(pursuit, "copheli"));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *heli = pursuit->cops[0];
    EXPECT_EQ(heli->GetVehicleClass(), VehicleClass::CHOPPER);
    EXPECT_TRUE(heli->IsActive());
    const UMath::Vector3 &at = heli->GetSimable()->GetPosition();
    EXPECT_NEAR(Route().DistanceOf(at), 44.0f, 3.0f); // the turn measured as in the reinforcement case
    EXPECT_NEAR(at.y, TargetCar()->GetSimable()->GetPosition().y + 20.0f, 1.5f);
    EXPECT_EQ(manager->GetNumActiveCopHelicopters(), 1);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 0);

    // One helicopter at a time: a second request changes nothing.
    ASSERT_TRUE(HeliVehicleActive());
    EXPECT_FALSE(manager->SpawnPursuitHelicopter(pursuit));
    EXPECT_EQ(pursuit->cops.size(), 1u);
    EXPECT_EQ(manager->GetNumActiveCopHelicopters(), 1);
    EXPECT_EQ(manager->GetVehicles().size(), 1u);
}

// The cap holds on the live helicopters, whatever the registration says: with the first one flying
// and no helicopter registered (its AI gone), a second request gets none; once the first has
// unspawned itself, as after its exit, a request gets one again.
TEST_F(ReinforcementTest, TheLiveHelicoptersHoldTheirCap)
{
    ASSERT_EQ(manager->GetMaxActiveCopHelicopters(), 1);
    TestPursuit *pursuit = ChaseFrom(300.0f);
    ASSERT_TRUE(manager->SpawnPursuitCarByName(pursuit, "copheli"));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *first = pursuit->cops[0];

    gHeliVehicle = nullptr;
    EXPECT_FALSE(manager->SpawnPursuitCarByName(pursuit, "copheli"));
    EXPECT_EQ(pursuit->cops.size(), 1u);
    EXPECT_EQ(manager->CountLiveCopHelicopters(), 1);

    first->GetAIVehiclePtr()->UnSpawn();
    gHeliVehicle = nullptr;
    ASSERT_EQ(manager->CountLiveCopHelicopters(), 0);
    EXPECT_TRUE(manager->SpawnPursuitCarByName(pursuit, "copheli"));
    EXPECT_EQ(manager->CountLiveCopHelicopters(), 1);
    EXPECT_TRUE(first->IsActive()) << "the cached helicopter flies again";
}

// The development start settings: either one above 0 sets both caps, so a helicopter setting of
// 0 beside a cop limit keeps the helicopter out, and the cap never passes the one helicopter the
// manager may own.
TEST_F(ReinforcementTest, TheStartSettingsCapTheHelicopter)
{
    struct Case
    {
        int maxCops, helicopter, cap;
    };
    const int savedCops = SkipFEMaxCops, savedHeli = SkipFEHelicopter;
    for (const Case c : {Case{0, 0, 1}, Case{0, 1, 1}, Case{3, 2, 1}, Case{3, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "SkipFEMaxCops " << c.maxCops << " SkipFEHelicopter " << c.helicopter);
        SkipFEMaxCops = c.maxCops;
        SkipFEHelicopter = c.helicopter;
        manager->Release();
        manager = nullptr;
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        SkipFEMaxCops = savedCops;
        SkipFEHelicopter = savedHeli;
        ASSERT_NE(made, nullptr);
        manager = TheOneCopManager;
        ASSERT_NE(manager, nullptr);
        manager->LockoutCops(false);
        EXPECT_EQ(manager->GetMaxActiveCopHelicopters(), c.cap);
    }

    // The last manager, cap 0: the pursuit's request for the helicopter gets none.
    TestPursuit *pursuit = ChaseFrom(300.0f);
    EXPECT_FALSE(manager->SpawnPursuitCarByName(pursuit, "copheli"));
    EXPECT_TRUE(pursuit->cops.empty());
    EXPECT_EQ(manager->CountLiveCopHelicopters(), 0);
    EXPECT_FALSE(HeliVehicleActive());
}

TEST_F(ReinforcementTest, WhileRacingANamedCarComes230MetresAhead)
{
    race = std::make_unique<GRaceStatus>(nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    TestPursuit *pursuit = ChaseFrom(0.0f);
    EXPECT_TRUE(manager->SpawnPursuitCarByName(pursuit, "copsuv"));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *cop = pursuit->cops[0];
    EXPECT_TRUE(IsNamed(cop, "copsuv"));
    EXPECT_TRUE(cop->IsActive());
    EXPECT_NEAR(Route().DistanceOf(cop->GetSimable()->GetPosition()), 232.0f, 4.0f);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 1);
}

// Throws simulation draws away until the draw after `skip` more is below `limit`.
void LineUpDraw(int skip, unsigned int limit)
{
    for (int guard = 0; guard < 1000000; ++guard)
    {
        SimRandom copy = Sim::GetRandom();
        unsigned int value = 0;
        for (int i = 0; i <= skip; ++i)
            value = copy.SimRandom_Generate();
        if (value < limit)
            return;
        Sim::GetRandom().SimRandom_Generate();
    }
    FAIL() << "no draw below " << limit;
}

TEST_F(ReinforcementTest, InFreeRoamACarComesAtTheRoadAroundTwoHundredMetresAheadOfTheTarget)
{
    TestPursuit *pursuit = ChaseFrom(0.0f);
    IVehicle *cop = manager->GetAvailableCopVehicleByName("copmidsize");
    ASSERT_NE(cop, nullptr);
    // The seek point of the still target is too near for the band; then the point 200 m ahead
    // moved by the random point of the disc, whose radius draw (the third) is all but 0.
    LineUpDraw(2, 8);
    EXPECT_TRUE(manager->SpawnPursuitIVehicle(pursuit, cop));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    EXPECT_TRUE(cop->IsActive());
    EXPECT_LT(DistanceXZ(cop->GetSimable()->GetPosition(), V(0, 0, 200)), 5.0f);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 1);
}

TEST_F(ReinforcementTest, AHeavyRoadBlockWaitsWhileThePursuitHasARoadBlock)
{
    SupportPursuit *pursuit = ChaseFrom<SupportPursuit>(0.0f);
    coptest::TestRoadBlock roadBlock;
    pursuit->roadBlock = &roadBlock;
    const HeavySupport heavy = {HEAVY_ROADBLOCK, 100, 10.0f, 0};
    pursuit->request.mHeavySupport = &heavy;
    pursuit->request.mSupportRequestStatus = GroundSupportRequest::PENDING;
    manager->SetHeavySupportDelayTimer(-1.0f);
    manager->UpdateSupportCops(pursuit);
    EXPECT_EQ(pursuit->request.mIVehicleList.size(), 4u);
    EXPECT_EQ(pursuit->request.mSupportRequestStatus, GroundSupportRequest::PENDING);
    EXPECT_TRUE(pursuit->cops.empty());
    EXPECT_TRUE(roadBlock.cops.empty());
    pursuit->roadBlock = nullptr;
    pursuit->request.mIVehicleList.clear();
}

// Heavy groups by their big-SUV chance: every member one model or the other, with its goal.
struct HeavyCase
{
    HeavySupportStrategy strategy;
    unsigned int chanceBigSUV;
    const char *model;
    unsigned int members;
    const char *goal;
};

TEST_F(ReinforcementTest, TheBigSuvChanceChoosesEveryMembersModel)
{
    const HeavyCase cases[] = {{COORDINATED_E_BRAKE, 100, "copsuv", 2, "AIGoalPursuit"},
                               {HEAVY_ROADBLOCK, 0, "copsuvl", 4, "AIGoalStaticRoadBlock"},
                               {E_BRAKE, 0, "copsuvl", 1, "AIGoalPursuit"}};
    ChaseFrom(0.0f);
    for (const HeavyCase &c : cases)
    {
        SCOPED_TRACE(c.model);
        const HeavySupport heavy = {static_cast<uint32_t>(c.strategy), 100, 10.0f, c.chanceBigSUV};
        GroundSupportRequest request;
        request.mHeavySupport = &heavy;
        request.mSupportRequestStatus = GroundSupportRequest::PENDING;
        manager->SetHeavySupportDelayTimer(-1.0f);
        EXPECT_TRUE(manager->GetHeavySupportVehicles(&request));
        ASSERT_EQ(request.mIVehicleList.size(), c.members);
        for (IVehicle *vehicle : request.mIVehicleList)
        {
            EXPECT_TRUE(IsNamed(vehicle, c.model));
            EXPECT_EQ(SupportGoalOf(vehicle), UCrc32(c.goal));
            EXPECT_FALSE(vehicle->IsActive());
        }
        // Gathered but not placed: the next group takes other cars of the cache.
        for (std::size_t i = 1; i < request.mIVehicleList.size(); ++i)
            EXPECT_NE(request.mIVehicleList[i], request.mIVehicleList[i - 1]);
        request.Reset(); // the goals go, the cars return to the cache
    }
}

TEST_F(ReinforcementTest, ARamGroupIsHeldBackThreeSecondsAfterItsSecondSuv)
{
    ChaseFrom(0.0f);
    const HeavySupport ram = {RAM, 100, 10.0f, 50};
    GroundSupportRequest request;
    request.mHeavySupport = &ram;
    request.mSupportRequestStatus = GroundSupportRequest::PENDING;
    EXPECT_FALSE(manager->GetHeavySupportVehicles(&request));
    EXPECT_EQ(request.mIVehicleList.size(), 2u);
    EXPECT_FLOAT_EQ(manager->GetHeavySupportDelayTimer(), 3.0f);
    EXPECT_EQ(gBackup, (std::vector<std::pair<int, std::string>>{{16, "Request"}}));
    manager->OnTask(manager->GetSimulateTask(), 2.9f);
    EXPECT_FALSE(manager->GetHeavySupportVehicles(&request));
    manager->OnTask(manager->GetSimulateTask(), 0.2f);
    EXPECT_TRUE(manager->GetHeavySupportVehicles(&request));
    EXPECT_EQ(request.mIVehicleList.size(), 2u);
    EXPECT_EQ(gBackup.size(), 1u); // nothing more was chosen
}

TEST_F(ReinforcementTest, AHeavyGroupIsPlacedAheadFacingTheTargetAndMadeActive)
{
    SupportPursuit *pursuit = ChaseFrom<SupportPursuit>(0.0f);
    const HeavySupport brake = {COORDINATED_E_BRAKE, 100, 12.0f, 100};
    pursuit->request.mHeavySupport = &brake;
    pursuit->request.mSupportRequestStatus = GroundSupportRequest::PENDING;
    manager->SetHeavySupportDelayTimer(-1.0f);
    manager->UpdateSupportCops(pursuit);
    EXPECT_EQ(pursuit->request.mSupportRequestStatus, GroundSupportRequest::ACTIVE);
    EXPECT_FLOAT_EQ(pursuit->request.mSupportTimer, 12.0f);
    ASSERT_EQ(pursuit->cops.size(), 2u);
    for (IVehicle *cop : pursuit->cops)
    {
        EXPECT_TRUE(cop->IsActive());
        const UMath::Vector3 &at = cop->GetSimable()->GetPosition();
        const float s = Route().DistanceOf(at);
        EXPECT_GT(s, 250.0f);
        EXPECT_LT(s, 350.0f);
        UMath::Vector3 forward;
        cop->GetSimable()->GetRigidBody()->GetForwardVector(forward);
        EXPECT_LT(VU0_v3dotprod(forward, Route().HeadingAt(s)), -0.9f); // facing the oncoming target
    }
    EXPECT_EQ(manager->GetNumActiveCopCars(), 2);
    EXPECT_TRUE(gBackup.empty());
    pursuit->request.mIVehicleList.clear();
}

TEST_F(ReinforcementTest, ALeaderGroupWhoseSecondMemberFindsNoPlacePlacesNoneOfTheThree)
{
    // A car near the start of the route keeps every spot within 40 m of it: the lead car finds
    // its place 150 m behind the target, the escorts none in eight tries farther back.
    scenario->AddVehicle("AIVehicle", 5.0f);
    SupportPursuit *pursuit = ChaseFrom<SupportPursuit>(200.0f, 5.0f);
    const LeaderSupport leader = {CROSS_PLUS_V_BLOCK, 100, 20.0f, 0, 0.0f};
    pursuit->request.mLeaderSupport = &leader;
    pursuit->request.mSupportRequestStatus = GroundSupportRequest::PENDING;
    manager->UpdateSupportCops(pursuit);
    ASSERT_EQ(pursuit->request.mIVehicleList.size(), 3u);
    const char *names[] = {"copcross", "copsporthench", "copsporthench"};
    const UMath::Vector3 offsets[] = {V(0, 0, -20), V(-4, 0, -24), V(4, 0, -24)};
    for (int i = 0; i < 3; ++i)
    {
        IVehicle *vehicle = pursuit->request.mIVehicleList[static_cast<std::size_t>(i)];
        EXPECT_TRUE(IsNamed(vehicle, names[i]));
        EXPECT_FALSE(vehicle->IsActive());
        IPursuitAI *pursuitAI = nullptr;
        ASSERT_TRUE(vehicle->QueryInterface(&pursuitAI));
        EXPECT_EQ(pursuitAI->GetSupportGoal(), UCrc32("AIGoalPursuit"));
        EXPECT_FLOAT_EQ(pursuitAI->GetPursuitOffset().x, offsets[i].x);
        EXPECT_FLOAT_EQ(pursuitAI->GetPursuitOffset().z, offsets[i].z);
    }
    EXPECT_TRUE(pursuit->cops.empty());
    EXPECT_EQ(pursuit->request.mSupportRequestStatus, GroundSupportRequest::PENDING);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 0);
    EXPECT_EQ(gBackup, (std::vector<std::pair<int, std::string>>{{64, "ReqDenied"}}));

    // With the way clear the whole group comes, behind the target, in formation.
    scenario->Vehicle(0)->Deactivate();
    gBackup.clear();
    manager->UpdateSupportCops(pursuit);
    EXPECT_EQ(pursuit->request.mSupportRequestStatus, GroundSupportRequest::ACTIVE);
    EXPECT_FLOAT_EQ(pursuit->request.mSupportTimer, 20.0f);
    ASSERT_EQ(pursuit->cops.size(), 3u);
    for (IVehicle *cop : pursuit->cops)
    {
        EXPECT_TRUE(cop->IsActive());
        EXPECT_LT(Route().DistanceOf(cop->GetSimable()->GetPosition()), 55.0f);
        IPursuitAI *pursuitAI = nullptr;
        ASSERT_TRUE(cop->QueryInterface(&pursuitAI));
        EXPECT_TRUE(pursuitAI->GetInFormation());
    }
    EXPECT_EQ(gBackup, (std::vector<std::pair<int, std::string>>{{64, "Request"}}));
    pursuit->request.mIVehicleList.clear();
}
} // namespace

namespace
{
// The same world with the gameplay manager up, starting a free-roam pursuit.
class FreeRoamStartTest : public ChaseFixture<testsupport::GameplayTest>
{
  protected:
    // The gameplay classes as the pack is written against them, in the world's own database.
    testsupport::SimHarness::Extra WorldExtra() override
    {
        return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault) {
            if (!schema.HasType("GCollectionKey"))
                schema.Type("GCollectionKey", 4);
            schema.Class("gameplay")
                .Array("Children", "GCollectionKey")
                .Field("CollectionName", "const char*")
                .Field("gameplayvault", "const char*")
                .Field("AutoStart", "bool")
                .Field("FreeRoamOnly", "bool")
                .Field("Template", "bool")
                .CollectionReserve(64);
            schema.Class("milestonetypes").Field("Type", "int");
            vault.ExportClass("gameplay").ExportClass("milestonetypes");
        };
    }
    void StartGameplay() override
    {
        testsupport::GameplayPackWriter pack;
        PutFiles(pack.Pack(), pack.Lzc());
        StartUp();
        if (GManager::Exists())
            GManager::Get()->QueueFreeRoamPursuit(1.0f);
    }
    void StopGameplay() override
    {
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
    }
};

TEST_F(FreeRoamStartTest, AReinforcementComesEightyMetresAheadWithoutTheBandFacingTheTarget)
{
    ASSERT_TRUE(GManager::Exists());
    TestPursuit *pursuit = ChaseFrom(0.0f);
    EXPECT_TRUE(manager->SpawnPursuitCar(pursuit));
    ASSERT_EQ(pursuit->cops.size(), 1u);
    IVehicle *cop = pursuit->cops[0];
    const UMath::Vector3 &at = cop->GetSimable()->GetPosition();
    EXPECT_NEAR(Route().DistanceOf(at), 80.0f, 2.0f); // inside the 150-m edge of the band
    UMath::Vector3 forward;
    cop->GetSimable()->GetRigidBody()->GetForwardVector(forward);
    EXPECT_LT(VU0_v3dotprod(forward, Route().HeadingAt(80.0f)), -0.9f);

    // Without the free-roam start the same spot is inside the band's near edge: refused.
    GManager::Get()->ClearQueuedFreeRoamPursuit();
    UMath::Vector3 pos, dir;
    EXPECT_FALSE(manager->GetSpawnPositionAheadOfTarget(pursuit, pos, dir, 80.0f));
}
} // namespace
