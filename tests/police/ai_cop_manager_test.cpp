#include "police/ai_cop_manager.h"

#include "ai/ivehicle_ai.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "main/config_item.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_class.h"
#include "police/cop_fakes.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"
#include "speech/sound_ai.h"
#include "vehicle/irenderable.h"
#include "support/ai_fixture.h"
#include "vehicle/idamageable.h"
#include "support/ai_scenario.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ai_cop_manager_test
{

namespace
{
using coptest::LoadingCop;
using coptest::TestCopAI;
using coptest::TestPursuit;
using testsupport::AIScenario;

UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

struct Heard
{
    std::vector<int> unspawnReasons;
    std::vector<int> roadBlockData;
    int escaped = 0;
};
Heard gHeard;

void OnUnspawnCop(const MUnspawnCop &message)
{
    gHeard.unspawnReasons.push_back(message.GetParam());
}
void OnReqRoadBlock(const MReqRoadBlock &message)
{
    gHeard.roadBlockData.push_back(message.GetData());
}

void OnPerpEscaped(const MPerpEscaped &)
{
    ++gHeard.escaped;
}

void AddPursuitLevels(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("pursuitlevels").Field("NumPatrolCars", "int").Field("TimeInactiveFor911", "float");
    db.ExportClass("pursuitlevels");
    db.Collection("pursuitlevels", "heat1").Set("NumPatrolCars", 2).Set("TimeInactiveFor911", 15.0f);
}

// Another owner of vehicles asking the cop manager.
class OtherCache : public UTL::COM::Object, public IVehicleCache
{
  public:
    OtherCache() : UTL::COM::Object(1), IVehicleCache(this) {}
    const char *GetCacheName() const override { return "OtherCache"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}
};

// A cop's draw behaviour: drawn, and in view while gCopsInView is set, for its off-screen time.
bool gCopsInView = false;
class CopDraw : public Behavior, public IRenderable
{
  public:
    explicit CopDraw(const BehaviorParams &params) : Behavior(params, 0), IRenderable(params.fowner) {}
    void Reset() override {}
    bool InView() const override { return gCopsInView; }
    bool IsRenderable() const override { return true; }
    HMODEL__ *GetModelHandle() const override { return nullptr; }
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    float DistanceToView() const override { return 200.0f; }
};
Behavior *MakeCopDraw(const BehaviorParams &params)
{
    return new CopDraw(params);
}
Behavior::Prototype gCopDraw(UCrc32("CopManagerTestDraw"), &MakeCopDraw);

TestCopAI *CopAI(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle != nullptr && vehicle->QueryInterface(&pursuitAI) ? dynamic_cast<TestCopAI *>(pursuitAI) : nullptr;
}

// The junction world with cop cars in its vault, the cop manager built over it, and the first
// player's camera 200 m south of the crossing looking north.
class CopManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init(); // the post office lives for the program once made
        gHeard = Heard();
        savedView = eViews[EVIEW_PLAYER1];
        savedDisable = ICopMgr::mDisableCops;
        ICopMgr::mDisableCops = false;
        scenario = std::make_unique<AIScenario>(
            testsupport::JunctionMap(),
            std::vector<testsupport::CarDesc>{testsupport::ScenarioCar(testsupport::kScenarioCar),
                                 CopCar("copmidsize"), CopCar("copsport")},
            &AddPursuitLevels);
        ASSERT_TRUE(scenario->IsReady());
        // Cars appear only on segments of a road: the four arms are streets of road 0 here.
        for (int arm = 0; arm < testsupport::JunctionLayout::kArms; ++arm)
            WRoadNetwork::GetSegment(static_cast<unsigned int>(arm)).fRoadID = 0;
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        PlaceCamera(V(0, 2, -200), kNorth);
        unspawnKey = Vexil::Handler(&OnUnspawnCop)._AddToPort(UCrc32("SoundAI"));
        roadBlockKey = Vexil::Handler(&OnReqRoadBlock)._AddToPort(UCrc32("Created"));
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        ASSERT_NE(made, nullptr);
        manager = TheOneCopManager;
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(ICopMgr::Get(), static_cast<ICopMgr *>(manager));
    }
    void TearDown() override
    {
        player.reset();
        nis.reset();
        race.reset();
        if (manager != nullptr)
            manager->Release();
        scenario.reset();
        Vexil::Handler::Destroy(unspawnKey);
        Vexil::Handler::Destroy(roadBlockKey);
        eViews[EVIEW_PLAYER1] = savedView;
        ICopMgr::mDisableCops = savedDisable;
    }

    // The cop cars of the vault; without a draw behaviour, so never counted off screen.
    virtual testsupport::CarDesc CopCar(const char *name) const { return testsupport::ScenarioCar(name); }
    void PlaceCamera(const UMath::Vector3 &p, const UMath::Vector3 &d)
    {
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(p.z, -p.x, p.y);
        camera.CurrentKey.Direction = bVector3(d.z, -d.x, d.y);
    }
    // Manager steps: its task runs on every second simulation step.
    void ManagerSteps(int n) { scenario->Step(2 * n); }
    void Unlock() { manager->LockoutCops(false); }
    // Queues a cop on the north arm's right lane, metres north of the crossing.
    void QueueCop(float z, const char *name = "copmidsize", bool inPursuit = false, bool roadBlock = false)
    {
        UMath::Vector3 at = V(1.75f, 0.0f, z), heading = kNorth;
        manager->SpawnCop(at, heading, name, inPursuit, roadBlock);
    }
    std::vector<IVehicle *> ActiveCops() const
    {
        std::vector<IVehicle *> active;
        for (IVehicle *v : manager->GetVehicles())
            if (v->IsActive())
                active.push_back(v);
        return active;
    }
    // An AI car (not a cop) on the map; its vehicle.
    IVehicle *AddCar(const UMath::Vector3 &at)
    {
        int i = scenario->AddVehicle("AIVehicle", at, kNorth);
        return i < 0 ? nullptr : scenario->Vehicle(i);
    }
    void MakePlayer(IVehicle *car) { player = std::make_unique<coptest::TestPlayer>(car->GetSimable()); }

    coptest::CopFakesScope fakes;
    std::unique_ptr<AIScenario> scenario;
    AICopManager *manager = nullptr;
    Camera camera;
    eView savedView;
    bool savedDisable = false;
    Vexil::_h_HHANDLER__ *unspawnKey = nullptr;
    Vexil::_h_HHANDLER__ *roadBlockKey = nullptr;
    std::unique_ptr<coptest::TestPlayer> player;
    std::unique_ptr<coptest::TestNIS> nis;
    std::unique_ptr<GRaceStatus> race;
};

TEST_F(CopManagerTest, LockedOutForSixtySecondsWhileRequestsQueueThenTheySpawn)
{
    EXPECT_FALSE(manager->VehicleSpawningEnabled(false));
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 60.0f);
    QueueCop(40.0f);
    EXPECT_TRUE(manager->IsCopSpawnPending());
    // Any task's call counts the lockout down; 1 s of it is left.
    manager->OnTask(nullptr, 59.0f);
    ManagerSteps(20);
    EXPECT_FALSE(manager->VehicleSpawningEnabled(false));
    EXPECT_TRUE(manager->IsCopSpawnPending());
    EXPECT_TRUE(ActiveCops().empty());
    ManagerSteps(12);
    EXPECT_TRUE(manager->VehicleSpawningEnabled(false));
    EXPECT_FALSE(manager->IsCopSpawnPending());
    ASSERT_EQ(ActiveCops().size(), 1u);
    IVehicle *cop = ActiveCops()[0];
    EXPECT_STREQ(cop->GetVehicleName(), "copmidsize");
    EXPECT_EQ(cop->GetDriverClass(), DRIVER_COP);
    ASSERT_NE(CopAI(cop), nullptr);
    EXPECT_EQ(CopAI(cop)->lastCommand, "patrol");
    EXPECT_NEAR(cop->GetSimable()->GetPosition().z, 40.0f, 1.0f);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 1);
    // The car was made for the cache first: reason 4.
    EXPECT_EQ(gHeard.unspawnReasons, std::vector<int>{4});
}

TEST_F(CopManagerTest, LockoutTakesTheSpeechLevelsTimeWhileRoaming)
{
    SoundAI *speech = SoundAI::Get();
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(manager->GetSpeech(), static_cast<Sim::IActivity *>(speech));
    manager->LockoutCops(true);
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 60.0f); // no level, no race status
    speech->mPursuitLevel = Attrib::Gen::pursuitlevels(Attrib::StringToKey("heat1"));
    ASSERT_TRUE(speech->mPursuitLevel.IsValid());
    manager->LockoutCops(true);
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 60.0f); // no race status: not roaming
    race = std::make_unique<GRaceStatus>(nullptr);
    manager->LockoutCops(true);
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 15.0f);
    manager->NoNewPursuitsOrCops();
    manager->LockoutCops(false);
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 0.0f);
    EXPECT_TRUE(manager->VehicleSpawningEnabled(false)); // the lift clears NoNewPursuitsOrCops too
}

TEST_F(CopManagerTest, VehicleNamesOfThirtyTwoCharactersOrMoreAreRefused)
{
    UMath::Vector3 at = V(1.75f, 0.0f, 40.0f), heading = kNorth;
    manager->SpawnCop(at, heading, "copmidsize_with_a_name_of_forty_chars_", false, false);
    manager->SpawnCop(at, heading, "0123456789abcdef0123456789abcdef", false, false); // exactly 32
    manager->SpawnCop(at, heading, nullptr, false, false);
    EXPECT_FALSE(manager->IsCopSpawnPending());
    manager->SpawnCop(at, heading, "0123456789abcdef0123456789abcde", false, false); // 31
    ASSERT_EQ(manager->GetSpawnRequests().size(), 1u);
    EXPECT_STREQ(manager->GetSpawnRequests()[0].VehicleName, "0123456789abcdef0123456789abcde");
}

TEST_F(CopManagerTest, CopsEnabledMessageStopsAndRestartsSpawning)
{
    Unlock();
    MSetCopsEnabled off(false);
    off.SetPort(UCrc32("AICopManager"));
    off.Deliver();
    EXPECT_FALSE(ICopMgr::AreCopsEnabled());
    EXPECT_FALSE(manager->VehicleSpawningEnabled(false));
    EXPECT_EQ(manager->GetAvailableCopVehicleByName("copmidsize"), nullptr);
    QueueCop(40.0f);
    ManagerSteps(3);
    EXPECT_TRUE(ActiveCops().empty());
    MSetCopsEnabled on(true);
    on.SetPort(UCrc32("AICopManager"));
    on.Deliver();
    EXPECT_TRUE(ICopMgr::AreCopsEnabled());
    ManagerSteps(1);
    EXPECT_EQ(ActiveCops().size(), 1u);
}

// A new manager takes the global switch from the development start settings: off unless both
// SkipFE and SkipFEDisableCops are set, whatever it was before.
TEST_F(CopManagerTest, ANewManagerDisablesTheCopsOnlyWithSkipFEAndItsSwitch)
{
    const int savedSkipFE = SkipFE;
    const int savedSwitch = SkipFEDisableCops;
    const struct
    {
        int skipFE, disableCops;
        bool disabled;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto &c : cases)
    {
        SkipFE = c.skipFE;
        SkipFEDisableCops = c.disableCops;
        ICopMgr::mDisableCops = !c.disabled;
        manager->Release();
        scenario->Step(1); // the released manager goes at the next step
        ASSERT_EQ(ICopMgr::Get(), nullptr);
        ASSERT_NE(Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param()), nullptr);
        manager = TheOneCopManager;
        EXPECT_EQ(ICopMgr::mDisableCops, c.disabled) << c.skipFE << "/" << c.disableCops;
        EXPECT_EQ(ICopMgr::AreCopsEnabled(), !c.disabled);
    }
    SkipFE = savedSkipFE;
    SkipFEDisableCops = savedSwitch;
}

// SkipFEMaxCops caps the active cars for patrols too: with a road-block cop already out, the
// patrol the level wants comes only while the cap leaves room for it.
TEST_F(CopManagerTest, SkipFEMaxCopsCapsThePatrolCars)
{
    const int savedMaxCops = SkipFEMaxCops;
    const struct
    {
        int maxCops, active;
        float z; // m north of the crossing, a spot of its own for each manager's road-block cop
    } cases[] = {{0, 2, 40.0f}, {1, 1, 60.0f}, {2, 2, 80.0f}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.maxCops);
        SkipFEMaxCops = c.maxCops;
        manager->Release();
        scenario->Step(1); // the released manager goes at the next step
        ASSERT_NE(Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param()), nullptr);
        manager = TheOneCopManager;
        Unlock();
        QueueCop(c.z, "copmidsize", false, true);
        ManagerSteps(1);
        ASSERT_EQ(ActiveCops().size(), 1u);
        ManagerSteps(20);
        EXPECT_EQ(manager->GetNumActiveCopCars(), c.active);
        EXPECT_EQ(static_cast<int>(ActiveCops().size()), c.active);
        for (IVehicle *cop : ActiveCops())
            cop->GetAIVehiclePtr()->UnSpawn();
    }
    SkipFEMaxCops = savedMaxCops;
}

TEST_F(CopManagerTest, NoNewPursuitsOrCopsNullsLookupsButKeepsActiveCops)
{
    Unlock();
    QueueCop(40.0f);
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), 1u);
    manager->NoNewPursuitsOrCops();
    EXPECT_EQ(manager->GetAvailableCopVehicleByName("copmidsize"), nullptr);
    EXPECT_EQ(manager->GetAvailableCopVehicleByClass(VehicleClass::CAR, false), nullptr);
    EXPECT_TRUE(manager->VehicleSpawningEnabled(true));
    ManagerSteps(10);
    EXPECT_EQ(ActiveCops().size(), 1u);
    EXPECT_EQ(manager->GetVehicles().size(), 1u); // and no patrol car was made either
}

TEST_F(CopManagerTest, CacheReusesAnInactiveCarOfTheNameAndMakesOtherNames)
{
    Unlock();
    IVehicle *first = manager->GetAvailableCopVehicleByName("copmidsize");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(manager->GetAvailableCopVehicleByName("copmidsize"), first);
    IVehicle *sport = manager->GetAvailableCopVehicleByName("copsport");
    ASSERT_NE(sport, nullptr);
    EXPECT_NE(sport, first);
    EXPECT_EQ(manager->GetAvailableCopVehicleByName("nosuchcar"), nullptr);
    EXPECT_EQ(manager->GetVehicles().size(), 2u);
    // The class look-up takes the first inactive car of the class; without one it makes "copmidsize".
    EXPECT_EQ(manager->GetAvailableCopVehicleByClass(VehicleClass::CAR, true), first);
    EXPECT_EQ(gHeard.unspawnReasons, (std::vector<int>{4, 4}));
}

TEST_F(CopManagerTest, StillLoadingCachedCarNullsTheLookUps)
{
    Unlock();
    LoadingCop loading;
    ASSERT_TRUE(manager->Attach(&loading.vehicle));
    IVehicle *ready = manager->GetAvailableCopVehicleByName("copsport");
    ASSERT_NE(ready, nullptr);
    ASSERT_EQ(manager->GetVehicles().size(), 2u);
    // The loading car comes first in the cache and answers for its class and its name.
    EXPECT_EQ(manager->GetAvailableCopVehicleByClass(VehicleClass::CAR, false), nullptr);
    EXPECT_EQ(manager->GetAvailableCopVehicleByName("copmidsize"), nullptr);
    EXPECT_EQ(manager->GetVehicles().size(), 2u); // and no other car is made meanwhile
    EXPECT_EQ(manager->OnQueryVehicleCache(&loading.vehicle, manager), VCR_WANT);
    loading.vehicle.loading = false;
    EXPECT_EQ(manager->GetAvailableCopVehicleByClass(VehicleClass::CAR, false), &loading.vehicle);
    EXPECT_TRUE(manager->Detach(&loading.vehicle));
    EXPECT_EQ(manager->GetVehicles().size(), 1u);
}

TEST_F(CopManagerTest, FarthestCopLongOutOfViewIsTakenForReuse)
{
    Unlock();
    struct Row
    {
        float offscreen, distance;
    };
    const Row rows[] = {{6.0f, 150.0f}, {6.0f, 300.0f}, {4.0f, 900.0f}, {9.0f, 90.0f}};
    std::vector<std::unique_ptr<LoadingCop>> cops;
    for (const Row &row : rows)
    {
        cops.push_back(std::make_unique<LoadingCop>());
        LoadingCop &c = *cops.back();
        c.vehicle.loading = false;
        c.vehicle.active = true;
        c.vehicle.offscreen = row.offscreen;
        c.renderable.distance = row.distance;
        ASSERT_TRUE(manager->Attach(&c.vehicle));
    }
    // Off screen over 5 s and over 100 m away: the farthest of those, 300 m.
    EXPECT_EQ(manager->GetActiveCopVehicleFromOutOfView(VehicleClass::CAR), &cops[1]->vehicle);
    EXPECT_EQ(gHeard.unspawnReasons, std::vector<int>{5});
    EXPECT_EQ(manager->GetNumActiveCopCars(), -1); // counted off, though these fakes never counted in
    cops[1]->vehicle.active = false; // an AI's UnSpawn would have done it; these fakes have none
    EXPECT_EQ(manager->GetActiveCopVehicleFromOutOfView(VehicleClass::CAR), &cops[0]->vehicle);
    cops[0]->vehicle.active = false;
    EXPECT_EQ(manager->GetActiveCopVehicleFromOutOfView(VehicleClass::CAR), nullptr);
    EXPECT_EQ(manager->GetActiveCopVehicleFromOutOfView(VehicleClass::CHOPPER), nullptr);
    for (auto &c : cops)
        manager->Detach(&c->vehicle);
}

TEST_F(CopManagerTest, VehicleCacheWantsOnlyActiveCopsAndOnlyForItselfOrTraffic)
{
    Unlock();
    IVehicle *idle = manager->GetAvailableCopVehicleByName("copsport");
    QueueCop(40.0f);
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), 1u);
    IVehicle *active = ActiveCops()[0];
    IVehicle *stranger = AddCar(V(-1.75f, 0.0f, -40.0f));
    const IVehicleCache *self = manager;
    OtherCache other;
    EXPECT_EQ(manager->OnQueryVehicleCache(active, self), VCR_WANT);
    EXPECT_EQ(manager->OnQueryVehicleCache(active, &other), VCR_DONTCARE);
    EXPECT_EQ(manager->OnQueryVehicleCache(idle, self), VCR_DONTCARE);
    EXPECT_EQ(manager->OnQueryVehicleCache(stranger, self), VCR_DONTCARE);
    manager->OnRemovedVehicleCache(active);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 0);
}

TEST_F(CopManagerTest, SpotWithinAnotherCarsRadiusPlusTwoMetresStaysQueued)
{
    Unlock();
    IVehicle *blocker = AddCar(V(1.75f, 0.0f, 40.0f));
    ASSERT_NE(blocker, nullptr);
    scenario->Step(1);
    QueueCop(44.0f);
    ManagerSteps(4);
    EXPECT_TRUE(manager->IsCopSpawnPending());
    EXPECT_TRUE(ActiveCops().empty());
    // A queued request never expires: once the spot clears it spawns.
    blocker->Deactivate();
    ManagerSteps(1);
    EXPECT_FALSE(manager->IsCopSpawnPending());
    EXPECT_EQ(ActiveCops().size(), 1u);
}

// Two metres beyond the two cars' radii is the least a spot must be clear by.
TEST_F(CopManagerTest, ASpotMustBeClearByTwoMetresBeyondBothRadii)
{
    Unlock();
    QueueCop(40.0f);
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), 1u);
    IVehicle *first = ActiveCops().front();
    const float radius = first->GetSimable()->GetRigidBody()->GetRadius();
    QueueCop(first->GetPosition().z + 2.0f * radius + 1.5f);
    ManagerSteps(4);
    EXPECT_TRUE(manager->IsCopSpawnPending());
    EXPECT_EQ(ActiveCops().size(), 1u);
    first->Deactivate();
    ManagerSteps(1);
    EXPECT_FALSE(manager->IsCopSpawnPending());
}

TEST_F(CopManagerTest, RestartUnspawnsEveryCopAndReleaseEmptiesTheCache)
{
    Unlock();
    QueueCop(40.0f);
    QueueCop(60.0f, "copsport");
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), 2u);
    gHeard.unspawnReasons.clear();
    manager->NoNewPursuitsOrCops();
    manager->ResetCopsForRestart(false);
    EXPECT_TRUE(ActiveCops().empty());
    EXPECT_EQ(manager->GetVehicles().size(), 2u);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 0);
    EXPECT_EQ(gHeard.unspawnReasons, (std::vector<int>{0, 0}));
    EXPECT_FLOAT_EQ(manager->GetLockoutTimeRemaining(), 60.0f);
    manager->OnTask(nullptr, 60.0f);
    EXPECT_TRUE(manager->VehicleSpawningEnabled(false)) << "the restart lifts NoNewPursuitsOrCops";
    manager->ResetCopsForRestart(true);
    EXPECT_TRUE(manager->GetVehicles().empty());
}

TEST_F(CopManagerTest, CinematicStopsSpawningAndRecyclesCopsUnlessAWorldMoment)
{
    Unlock();
    QueueCop(40.0f);
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), 1u);
    gHeard.unspawnReasons.clear();

    nis = std::make_unique<coptest::TestNIS>(true);
    EXPECT_FALSE(manager->VehicleSpawningEnabled(false));
    EXPECT_TRUE(manager->VehicleSpawningEnabled(true));
    QueueCop(60.0f);
    ManagerSteps(3);
    EXPECT_EQ(ActiveCops().size(), 1u); // stays, and nothing new spawns
    nis.reset();

    nis = std::make_unique<coptest::TestNIS>(false);
    EXPECT_FALSE(manager->VehicleSpawningEnabled(true));
    ManagerSteps(1);
    EXPECT_TRUE(ActiveCops().empty());
    EXPECT_EQ(gHeard.unspawnReasons, std::vector<int>{6});
    EXPECT_EQ(manager->GetNumActiveCopCars(), 0);
}

TEST_F(CopManagerTest, NinthActiveCopUnspawnsTheLowestScoredOne)
{
    Unlock();
    IVehicle *car = AddCar(V(-1.75f, 0.0f, 0.0f));
    ASSERT_NE(car, nullptr);
    MakePlayer(car);
    // Eight cops ahead of the player on the north arm and one behind it, to the south.
    for (int i = 0; i < 7; ++i)
        QueueCop(20.0f + 8.0f * static_cast<float>(i));
    {
        UMath::Vector3 at = V(-1.75f, 0.0f, -40.0f), heading = kNorth;
        manager->SpawnCop(at, heading, "copmidsize", false, false);
    }
    ManagerSteps(1);
    ASSERT_EQ(manager->GetNumActiveCopCars(), 8);
    IVehicle *behind = nullptr;
    for (IVehicle *v : ActiveCops())
        if (v->GetSimable()->GetPosition().z < -30.0f)
            behind = v;
    ASSERT_NE(behind, nullptr);
    gHeard.unspawnReasons.clear();
    QueueCop(76.0f);
    ManagerSteps(1);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 8);
    ASSERT_FALSE(gHeard.unspawnReasons.empty());
    EXPECT_EQ(gHeard.unspawnReasons[0], 1);
    // The cop behind went first, and the cache gave the same car for the new spot.
    EXPECT_EQ(manager->GetVehicles().size(), 8u);
    EXPECT_TRUE(behind->IsActive());
    EXPECT_NEAR(behind->GetSimable()->GetPosition().z, 76.0f, 1.0f);
}
} // namespace

namespace
{
// Patrols and pursuit bookkeeping.
class CopBookkeepingTest : public CopManagerTest
{
  protected:
    // An active patrol cop queued at z on the north arm.
    IVehicle *PatrolCop(float z)
    {
        const std::size_t before = ActiveCops().size();
        QueueCop(z);
        ManagerSteps(1);
        std::vector<IVehicle *> active = ActiveCops();
        return active.size() == before + 1 ? active.back() : nullptr;
    }
    TestPursuit *PursuitOf(IVehicle *car)
    {
        return dynamic_cast<TestPursuit *>(manager->GetPursuitActivity(car->GetSimable()));
    }
};

TEST_F(CopBookkeepingTest, TwoLivePursuitsMeanNoPatrolCar)
{
    Unlock();
    IVehicle *a = AddCar(V(-1.75f, 0.0f, -60.0f));
    IVehicle *b = AddCar(V(-1.75f, 0.0f, -30.0f));
    TestPursuit *first = PursuitOf(a);
    TestPursuit *second = PursuitOf(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(PursuitOf(a), first); // the simable's own pursuit is found again
    ManagerSteps(20);
    EXPECT_TRUE(ActiveCops().empty());
    // Both end (evaded): the patrol comes back.
    first->shouldEnd = second->shouldEnd = true;
    ManagerSteps(1);
    EXPECT_TRUE(manager->GetPursuits().empty());
    ManagerSteps(20);
    ASSERT_EQ(ActiveCops().size(), 1u);
    EXPECT_EQ(CopAI(ActiveCops()[0])->lastCommand, "patrol");
    EXPECT_TRUE(ActiveCops()[0]->GetAIVehiclePtr()->IsCurrentGoal(UCrc32("AIGoalPatrol")));
}

TEST_F(CopBookkeepingTest, RequestingCopJoinsTheTargetsPursuitElseOpensOne)
{
    Unlock();
    IVehicle *chased = AddCar(V(-1.75f, 0.0f, -60.0f));
    IVehicle *other = AddCar(V(-1.75f, 0.0f, -30.0f));
    TestPursuit *existing = PursuitOf(chased);
    ASSERT_NE(existing, nullptr);
    existing->roadBlockWanted = 0;
    IVehicle *cop = PatrolCop(40.0f);
    ASSERT_NE(cop, nullptr);
    AITarget target(nullptr), otherTarget(nullptr);
    target.Aquire(chased->GetSimable());
    otherTarget.Aquire(other->GetSimable());
    ASSERT_TRUE(existing->IsTarget(&target));

    CopAI(cop)->request = &target;
    ManagerSteps(1);
    EXPECT_EQ(existing->cops, std::vector<IVehicle *>{cop});
    EXPECT_EQ(manager->GetPursuits().size(), 1u);

    IVehicle *second = PatrolCop(60.0f);
    ASSERT_NE(second, nullptr);
    CopAI(second)->request = &otherTarget;
    ManagerSteps(1);
    ASSERT_EQ(manager->GetPursuits().size(), 2u);
    TestPursuit *opened = dynamic_cast<TestPursuit *>(manager->GetPursuits()[1]);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->cops, std::vector<IVehicle *>{second});
    EXPECT_EQ(opened->GetTarget()->GetSimable(), other->GetSimable());
    EXPECT_EQ(second->GetAIVehiclePtr()->GetPursuit(), static_cast<IPursuit *>(opened));
}

TEST_F(CopBookkeepingTest, EvadedPlayerPursuitsCountAndABustResets)
{
    Unlock();
    race = std::make_unique<GRaceStatus>(nullptr); // free roam
    Vexil::_h_HHANDLER__ *escapes = Vexil::Handler(&OnPerpEscaped)._AddToPort(UCrc32("Gameplay"));
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    IVehicle *cop = PatrolCop(40.0f);
    ASSERT_NE(cop, nullptr);
    const struct
    {
        bool busted;
        int inARow;
        AICopManager::PlayerPursuitEnd end; // what the closing report gives
    } endings[] = {{false, 1, AICopManager::kPlayerPursuitEnd_Escaped},
                   {false, 2, AICopManager::kPlayerPursuitEnd_Escaped},
                   {true, 0, AICopManager::kPlayerPursuitEnd_Busted},
                   {false, 1, AICopManager::kPlayerPursuitEnd_Escaped}};
    for (const auto &ending : endings)
    {
        TestPursuit *pursuit = PursuitOf(car);
        ASSERT_NE(pursuit, nullptr);
        pursuit->player = true;
        pursuit->AddVehicle(cop);
        pursuit->shouldEnd = true;
        pursuit->busted = ending.busted;
        ManagerSteps(1);
        EXPECT_EQ(manager->GetPursuitsInARow(), ending.inARow);
        EXPECT_EQ(AICopManager::GetLastPlayerPursuitEnd(), ending.end);
        EXPECT_TRUE(manager->GetPursuits().empty());
        // Its cops leave it and flee.
        EXPECT_EQ(cop->GetAIVehiclePtr()->GetPursuit(), nullptr);
        EXPECT_EQ(CopAI(cop)->lastCommand, "flee");
    }
    // Each escape is posted on "Gameplay" and heard once the event queue has run.
    EXPECT_EQ(gHeard.escaped, 3);
    Vexil::Handler::Destroy(escapes);
}

// An escape with no lock-out after it, as at a level without one: the cop that fled stays on the
// street and lets the driver go, rather than chase it again at once.
TEST_F(CopBookkeepingTest, CopsThatFledAnEscapeOpenNoNewChaseOfTheDriver)
{
    Unlock();
    race = std::make_unique<GRaceStatus>(nullptr); // free roam
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    IVehicle *cop = PatrolCop(40.0f);
    ASSERT_NE(cop, nullptr);
    // The cop asks for its chase by its own target record, as a cop car does.
    AITarget *target = cop->GetAIVehiclePtr()->GetTarget();
    ASSERT_NE(target, nullptr);
    target->Aquire(car->GetSimable());
    CopAI(cop)->request = target;
    ManagerSteps(1);
    ASSERT_EQ(manager->GetPursuits().size(), 1u);
    auto *pursuit = dynamic_cast<TestPursuit *>(manager->GetPursuits()[0]);
    ASSERT_NE(pursuit, nullptr);
    EXPECT_EQ(pursuit->cops, std::vector<IVehicle *>{cop});

    pursuit->player = true;
    pursuit->shouldEnd = true; // escaped
    ManagerSteps(1);
    EXPECT_TRUE(manager->GetPursuits().empty());
    EXPECT_EQ(CopAI(cop)->lastCommand, "flee");
    EXPECT_FALSE(target->IsValid());
    ManagerSteps(30);
    EXPECT_LE(manager->GetLockoutTimeRemaining(), 0.0f);
    EXPECT_TRUE(cop->IsActive());
    EXPECT_TRUE(manager->GetPursuits().empty());
    EXPECT_EQ(CopAI(cop)->lastCommand, "flee");
}

// Cops whose off-screen time counts.
class DrawnCopTest : public CopBookkeepingTest
{
  protected:
    void SetUp() override
    {
        gCopsInView = false;
        CopBookkeepingTest::SetUp();
    }
    testsupport::CarDesc CopCar(const char *name) const override
    {
        return testsupport::ScenarioCar(name).Mechanic("BEHAVIOR_MECHANIC_DRAW", "CopManagerTestDraw");
    }
};

// A cop of a chase sent away off the road network, where its flight has no action it can drive,
// is recycled once out of sight 3 s, though it stands behind the camera near the chase, where the
// recycling rule keeps a cop; one as stranded nearer the camera than a cop may appear stays, and
// so does a cop that was not sent away.
TEST_F(DrawnCopTest, FleeingCopStrandedOffTheRoadsIsRecycledOutOfSight)
{
    Unlock();
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    IVehicle *fleeing = PatrolCop(40.0f);
    IVehicle *near = PatrolCop(50.0f);
    IVehicle *staying = PatrolCop(60.0f);
    for (IVehicle *cop : {fleeing, near, staying})
    {
        ASSERT_NE(cop, nullptr);
        AITarget *target = cop->GetAIVehiclePtr()->GetTarget();
        ASSERT_NE(target, nullptr);
        target->Aquire(car->GetSimable());
        CopAI(cop)->request = target;
        ManagerSteps(1);
        CopAI(cop)->request = nullptr;
        ASSERT_NE(cop->GetAIVehiclePtr()->GetPursuit(), nullptr);
    }
    // 60 m and more from every road, from 141 m to 233 m behind the camera: where the recycling
    // rule keeps a cop; 150 m is the nearest a cop may appear.
    ASSERT_TRUE(fleeing->SetVehicleOnGround(V(60.0f, 0.0f, 60.0f), kNorth));
    ASSERT_TRUE(near->SetVehicleOnGround(V(80.0f, 0.0f, 90.0f), kNorth));
    ASSERT_TRUE(staying->SetVehicleOnGround(V(-60.0f, 0.0f, 60.0f), kNorth));
    PlaceCamera(V(60.0f, 2.0f, 230.0f), kNorth);
    ASSERT_FLOAT_EQ(manager->GetMinSpawnDist(), 150.0f);
    for (IVehicle *cop : {fleeing, near, staying})
        ASSERT_FALSE(manager->RespawnAvailable(cop->GetSimable()->GetPosition(), 0.0f));
    gCopsInView = true;
    CopAI(fleeing)->SetGoal(UCrc32("AIGoalFleePursuit"));
    CopAI(near)->SetGoal(UCrc32("AIGoalFleePursuit"));
    CopAI(staying)->SetGoal(UCrc32("AIGoalNone"));
    for (IVehicle *cop : {fleeing, near, staying})
        CopAI(cop)->thinks = true;
    gHeard.unspawnReasons.clear();
    ManagerSteps(300); // 10 s, past the 8 s a cop stays after its spawn
    EXPECT_EQ(fleeing->GetAIVehiclePtr()->GetActionName(), UCrc32()); // the race action needs a road
    EXPECT_TRUE(fleeing->IsActive());                                  // in sight: stays

    gCopsInView = false;
    ManagerSteps(80); // 2.7 s out of sight
    EXPECT_TRUE(fleeing->IsActive());
    ManagerSteps(20);
    EXPECT_FALSE(fleeing->IsActive());
    EXPECT_EQ(gHeard.unspawnReasons, std::vector<int>{6});
    ManagerSteps(60);
    EXPECT_TRUE(near->IsActive());
    EXPECT_TRUE(staying->IsActive());
}

// With no free car in the cache (its one car still loading, first) and no road ahead of the
// chased car, a reinforcement is the chase's far, unseen cop: it stays where it is, in its chase
// and unsaid, while there is nowhere behind the player either, and comes 15 m behind the player
// once there is. It is never dropped from its chase for a car that does not come.
TEST_F(DrawnCopTest, AFarCopSentAsAReinforcementLeavesItsChaseOnlyForAPlace)
{
    Unlock();
    LoadingCop loading;
    ASSERT_TRUE(manager->Attach(&loading.vehicle)); // named as the cache's first choice
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    ASSERT_NE(car, nullptr);
    const std::size_t before = ActiveCops().size();
    QueueCop(40.0f, "copsport");
    ManagerSteps(1);
    ASSERT_EQ(ActiveCops().size(), before + 1);
    IVehicle *cop = ActiveCops().back();
    AITarget *target = cop->GetAIVehiclePtr()->GetTarget();
    target->Aquire(car->GetSimable());
    CopAI(cop)->request = target;
    ManagerSteps(1);
    CopAI(cop)->request = nullptr;
    TestPursuit *pursuit = PursuitOf(car);
    ASSERT_NE(pursuit, nullptr);
    ASSERT_EQ(pursuit->cops, std::vector<IVehicle *>{cop});
    ManagerSteps(180); // 6 s out of sight
    ASSERT_GT(cop->GetOffscreenTime(), 5.0f);
    // The chased car 60 m and more from every road.
    ASSERT_TRUE(car->SetVehicleOnGround(V(60.0f, 0.0f, 60.0f), kNorth));
    UMath::Vector3 pos, dir;
    ASSERT_FALSE(manager->GetSpawnPositionAheadOfTarget(pursuit, pos, dir, 340.0f));
    const UMath::Vector3 was = cop->GetSimable()->GetPosition();
    const int counted = manager->GetNumActiveCopCars();
    gHeard.unspawnReasons.clear();

    EXPECT_FALSE(manager->SpawnPursuitCar(pursuit));
    EXPECT_TRUE(cop->IsActive());
    EXPECT_EQ(pursuit->cops, std::vector<IVehicle *>{cop});
    EXPECT_LT(DistanceXZ(cop->GetSimable()->GetPosition(), was), 0.5f);
    EXPECT_TRUE(gHeard.unspawnReasons.empty());
    EXPECT_EQ(manager->GetNumActiveCopCars(), counted);

    MakePlayer(car);
    EXPECT_FALSE(manager->SpawnPursuitCar(pursuit));
    EXPECT_TRUE(cop->IsActive());
    EXPECT_EQ(pursuit->cops, std::vector<IVehicle *>{cop});
    UMath::Vector3 forward, behind;
    car->GetSimable()->GetRigidBody()->GetForwardVector(forward);
    VU0_v3scaleadd(forward, -15.0f, car->GetSimable()->GetPosition(), behind);
    EXPECT_LT(DistanceXZ(cop->GetSimable()->GetPosition(), behind), 1.0f);
    EXPECT_EQ(gHeard.unspawnReasons, std::vector<int>{5});
    EXPECT_EQ(manager->GetNumActiveCopCars(), counted);
    EXPECT_FALSE(loading.vehicle.IsActive());
    manager->Detach(&loading.vehicle);
}

TEST_F(CopBookkeepingTest, BreakerZoneDestroysCopsInsideItsCylinderUntilItExpires)
{
    Unlock();
    IVehicle *inside = PatrolCop(40.0f);
    IVehicle *outside = PatrolCop(60.0f);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    UMath::Vector3 centre = inside->GetSimable()->GetPosition();
    centre.x += 19.0f; // 19 m away across, 30 m above
    centre.y += 30.0f;
    MBreakerStopCops breaker(centre, 1.0f, 20.0f);
    breaker.SetPort(UCrc32("AICopManager"));
    breaker.Deliver();
    ASSERT_EQ(manager->GetBreakerZones().size(), 1u);
    ManagerSteps(1);
    EXPECT_TRUE(inside->IsDestroyed());
    EXPECT_FALSE(outside->IsDestroyed());
    EXPECT_EQ(manager->GetBreakerZones().size(), 1u);
    ManagerSteps(31);
    EXPECT_TRUE(manager->GetBreakerZones().empty());
}

TEST_F(CopBookkeepingTest, RoadBlockThatCannotBeBuiltIsReportedEveryStep)
{
    Unlock();
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    TestPursuit *pursuit = PursuitOf(car);
    ASSERT_NE(pursuit, nullptr);
    pursuit->roadBlockWanted = 3;
    EXPECT_TRUE(manager->IsCopRequestPending());
    ManagerSteps(4);
    EXPECT_EQ(gHeard.roadBlockData, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(manager->GetLatchedRoadblockPursuit(), static_cast<IPursuit *>(pursuit));
    // The latched pursuit ends: the latch goes with it.
    pursuit->shouldEnd = true;
    ManagerSteps(1);
    EXPECT_EQ(manager->GetLatchedRoadblockPursuit(), nullptr);
    EXPECT_EQ(gHeard.roadBlockData.size(), 4u);
}

TEST_F(CopBookkeepingTest, DestroyedRoadBlockCopCountsForTheBlocksPursuit)
{
    Unlock();
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    TestPursuit *pursuit = PursuitOf(car);
    ASSERT_NE(pursuit, nullptr);
    for (bool racing : {false, true})
    {
        if (racing)
        {
            // A race that is not a pursuit race: the cop still leaves, but no count is kept.
            race = std::make_unique<GRaceStatus>(nullptr);
            race->mPlayMode = GRaceStatus::kPlayMode_Racing;
        }
        IVehicle *cop = PatrolCop(racing ? 60.0f : 40.0f);
        ASSERT_NE(cop, nullptr);
        coptest::TestRoadBlock block;
        block.pursuit = pursuit;
        block.AddVehicle(cop);
        CopAI(cop)->SetRoadBlockOf(&block);
        IDamageable *damage = nullptr;
        ASSERT_TRUE(cop->QueryInterface(&damage));
        damage->Destroy();
        ManagerSteps(1);
        EXPECT_TRUE(block.cops.empty());
        EXPECT_EQ(pursuit->copsDestroyed, racing ? 2 : 1);
        EXPECT_EQ(manager->GetTotalCopsDestroyed(), 1);
    }
}

TEST_F(CopBookkeepingTest, QueriesAboutPursuits)
{
    IVehicle *car = AddCar(V(-1.75f, 0.0f, -60.0f));
    TestPursuit *pursuit = PursuitOf(car);
    ASSERT_NE(pursuit, nullptr);
    pursuit->copRequest = "copmidsize";
    EXPECT_FALSE(manager->IsCopRequestPending()); // locked out
    Unlock();
    EXPECT_TRUE(manager->IsCopRequestPending());
    pursuit->copRequest = nullptr;
    EXPECT_FALSE(manager->IsCopRequestPending());
    EXPECT_FALSE(manager->IsPlayerPursuitActive());
    pursuit->player = true;
    EXPECT_TRUE(manager->IsPlayerPursuitActive());
    EXPECT_FALSE(manager->PlayerPursuitHasCop());
    IVehicle *cop = PatrolCop(40.0f);
    ASSERT_NE(cop, nullptr);
    pursuit->AddVehicle(cop);
    EXPECT_TRUE(manager->PlayerPursuitHasCop());
    EXPECT_FALSE(manager->CanPursueRacers()); // no race with opponents
}
} // namespace

namespace
{
// Three cops patrolling the junction for 20 s: their positions every step. They are queued at
// fixed spots, so the run does not depend on the spawn ring, whose cursors outlive managers.
std::vector<std::vector<UMath::Vector3>> PatrolRun(AIScenario &scenario, AICopManager &manager)
{
    manager.LockoutCops(false);
    const float spots[] = {30.0f, 50.0f, 70.0f};
    for (float z : spots)
    {
        UMath::Vector3 at = V(1.75f, 0.0f, z), heading = kNorth;
        manager.SpawnCop(at, heading, "copmidsize", false, false);
    }
    std::vector<std::vector<UMath::Vector3>> run;
    for (int step = 0; step < 1200; ++step)
    {
        scenario.Step(1);
        std::vector<UMath::Vector3> at;
        for (IVehicle *v : manager.GetVehicles())
            if (v->IsActive())
                at.push_back(v->GetSimable()->GetPosition());
        run.push_back(at);
    }
    return run;
}

class CopPatrolScenarioTest : public CopManagerTest
{
  protected:
    std::vector<std::vector<UMath::Vector3>> Run() { return PatrolRun(*scenario, *manager); }
    void Restart()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(CopPatrolScenarioTest, CopsPatrolTheJunctionWithinTheBudgetAndRepeatExactly)
{
    const std::vector<std::vector<UMath::Vector3>> first = Run();
    ASSERT_EQ(first.size(), 1200u);
    EXPECT_EQ(first.back().size(), 3u);
    EXPECT_LE(manager->GetNumActiveCopCars(), manager->GetMaxActiveCopCars());
    for (const UMath::Vector3 &p : first.back())
    {
        // On the map: within the arms' reach of the crossing, on the ground.
        EXPECT_LT(std::fabs(p.x), testsupport::JunctionLayout::kArm + 10.0f);
        EXPECT_LT(std::fabs(p.z), testsupport::JunctionLayout::kArm + 10.0f);
        EXPECT_LT(std::fabs(p.y), 2.0f);
    }
    Restart();
    const std::vector<std::vector<UMath::Vector3>> second = Run();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t step = 0; step < first.size(); ++step)
    {
        ASSERT_EQ(second[step].size(), first[step].size()) << "step " << step;
        for (std::size_t i = 0; i < first[step].size(); ++i)
        {
            ASSERT_EQ(second[step][i].x, first[step][i].x) << "step " << step;
            ASSERT_EQ(second[step][i].z, first[step][i].z) << "step " << step;
        }
    }
}
} // namespace

} // namespace ai_cop_manager_test
