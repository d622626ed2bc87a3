// A chase from end to end on the chase route: the player's car under AI control speeds past three
// patrol cars queued with the cop manager, a patrol sees it and opens a pursuit, the other cops
// join it and take their formation slots, and heat rises. One run stops the car among the cops and
// ends in a bust; one outruns them (the cops' AI tops out at 40 km/h) and ends in an escape after
// the cool-down; one has the level name a formation, which replaces the opening stagger-follow.
// Pursuit cars never come from the spawn ring (its cursors outlive managers and would part two
// runs): the level asks for the three patrols only, with a long spawn spacing.
#include "ai/ai_perp_vehicle.h"
#include "ai/ai_vehicle_human.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_class_schema.h"
#include "base/bmath.h"
#include "base/message.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "gameplay/gmessages.h"
#include "main/config_item.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ai_pursuit.h"
#include "police/ai_vehicle_pursuit.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "support/ai_scenario.h"
#include "support/pursuit_writer.h"
#include "support/vault_writer.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pursuit_scenario_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::ChaseLayout;

constexpr const char *kCopCar = "copmidsize";
constexpr const char *kCopAI = "chasecop_ai";
constexpr float kCopMaxSpeedKmh = 40.0f;
constexpr int kPatrolCars = 3;
constexpr float kStartSpeed = 35.0f;   // m/s, the player's car at the start: above the 65 mph that gets it chased
constexpr float kEvadeTimeout = 12.0f; // s unseen that make an escape
constexpr float kSight = 50.0f;        // m, the cops' sight ahead
constexpr int kMaxSteps = 60 * 45;     // 45 s
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
// The patrols, in alternate lanes of the one-way stretch north, ahead of the player's car.
const UMath::Vector3 kPatrolSpots[kPatrolCars] = {{1.75f, 0.0f, 60.0f}, {-1.75f, 0.0f, 85.0f}, {1.75f, 0.0f, 110.0f}};
const UMath::Vector3 kPlayerStart = {-1.75f, 0.5f, 5.0f};

enum class Ending
{
    kStop,   // the car is stopped among the cops once they have all joined
    kOutrun, // the car keeps racing
};

// The first local player, in the chased car.
class ChasePlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    explicit ChasePlayer(ISimable *simable) : simtest::TestEntity(1), FakeIPlayer(this), mCar(simable)
    {
        IPlayer::AddToList(PLAYER_ALL);
        IPlayer::AddToList(PLAYER_LOCAL);
    }
    ~ChasePlayer() override { IPlayer::UnList(); }
    ISimable *GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    PlayerSettings *GetSettings() const override { return nullptr; }
    int GetSettingsIndex() const override { return 0; }
    const UMath::Vector3 &GetPosition() const override { return mCar->GetPosition(); }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    void SetSettings(int) override {}
    IHud *GetHud() const override { return nullptr; }
    void SetHud(ePlayerHudType) override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return 0; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback *GetFFB() override { return nullptr; }
    ISteeringWheel *GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    bool ToggleGameBreaker() override { return false; }

  private:
    ISimable *mCar;
};

// "heat1", the level of the chase: the three patrols are the whole contingent.
testsupport::PursuitLevelsDesc ChaseLevel(const std::vector<CopFormationRecord> &formations)
{
    testsupport::PursuitLevelsDesc level;
    level.name = "heat1";
    level.cops = {{kCopCar, kPatrolCars, 0}};
    level.NumPatrolCars = kPatrolCars;
    level.TimeBetweenFirstFourSpawn = 1000.0f;
    level.TimeBetweenCopSpawn = 1000.0f;
    level.TimePerHeatLevel = 60.0f;
    level.RepPointsPerMinute = 60;
    level.evadetimeout = kEvadeTimeout;
    level.FullEngagementCopCount = kPatrolCars;
    level.NumCopsToTriggerBackup = 0;
    level.BackupCallTimer = 10.0f;
    level.FullEngagementRadius = 100.0f;
    level.BustSpeed = 20.0f;
    level.HiddenZoneTimeMultiplier = 3.0f;
    level.frontLOSdistance = kSight;
    level.rearLOSdistance = 20.0f;
    level.CopFormations = formations;
    return level;
}

void ChaseVault(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    testsupport::RacerAttributes(schema, vault);
    vault.Collection("aivehicle", kCopAI)
        .Set("MAXIMUM_AI_SPEED", kCopMaxSpeedKmh)
        .Set("TopSpeedMultiplier", 1.0f)
        .Set("AccelerationMultiplier", 1.0f);
}

testsupport::SimHarness::Extra ChaseExtra(const std::vector<CopFormationRecord> &formations)
{
    testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
    for (testsupport::PursuitLevelsDesc &level : f.levels)
        if (level.name == "heat1")
            level = ChaseLevel(formations);
    return testsupport::PursuitExtra(f, &ChaseVault);
}

// One step of the run.
struct ChaseStep
{
    std::vector<UMath::Vector3> positions; // every active car's, in the vehicle list's order
    float heat;
    int status; // -1 before the pursuit
    int cops;
};

struct ChaseRun
{
    std::vector<ChaseStep> steps;
    int opened = -1;    // the step the pursuit opened
    int allJoined = -1; // the step the third cop joined
    int ended = -1;     // the step of the bust or the escape
    int coolDown = -1;  // the first step in cool-down
    float openHeat = 0.0f;
    bool heatFrozenInCoolDown = true;
    bool formationLooked = false;      // a second after all joined:
    FormationType formation = PIT;     // the pursuit's then
    std::vector<UMath::Vector3> slots; // the offsets of the cops in formation
    bool slotsDistinct = false;
    int placedOutside = 0;       // cops out of formation in places of the grid
    bool stopShortGoals = false; // every cop given the stop-short goal at the bust
    int busted = 0, escaped = 0; // MPerpBusted to "Gameplay", MPerpEscaped
    ePursuitStatus last = PS_INITIAL_CHASE;
};

int gBusted = 0, gEscaped = 0;
void OnBusted(const MPerpBusted &)
{
    ++gBusted;
}
void OnEscaped(const MPerpEscaped &)
{
    ++gEscaped;
}

// The camera rides 10 m behind and 3 m above the chased car, looking its way.
void FollowCamera(Camera &camera, const IVehicle &car)
{
    const UMath::Vector3 p = car.GetPosition();
    UMath::Vector3 f = kNorth;
    if (const IRigidBody *body = car.GetSimable()->GetRigidBody())
        body->GetForwardVector(f);
    const UMath::Vector3 at = {p.x - 10.0f * f.x, p.y + 3.0f, p.z - 10.0f * f.z};
    camera.CurrentKey.Position = bVector3(at.z, -at.x, at.y); // render axes: (z, -x, y)
    camera.CurrentKey.Direction = bVector3(f.z, -f.x, f.y);
}

bool IsStaggerSlot(const UMath::Vector3 &o)
{
    return o.y == 0.0f && std::fabs(o.z) == 13.0f && (o.x == 0.0f || std::fabs(o.x) == 3.5f);
}

// Two rows behind, 13 and 17 m back.
bool IsFollowSlot(const UMath::Vector3 &o)
{
    return o.y == 0.0f && (o.z == -13.0f || o.z == -17.0f) && (o.x == 0.0f || std::fabs(o.x) == 3.5f);
}

// A place of the out-of-formation grid: 25 m (and every sixth cop 5 m more) ahead or behind.
bool IsGridPlace(const UMath::Vector3 &o)
{
    return o.y == 0.0f && std::fabs(o.z) >= 25.0f && std::fmod(std::fabs(o.z), 5.0f) == 0.0f &&
           (o.x == 0.0f || std::fabs(o.x) == 3.5f);
}

// The cops near enough take distinct slots of the formation; the rest get places in the grid.
void LookAtFormation(const AIPursuit &pursuit, ChaseRun &run)
{
    run.formation = pursuit.GetFormationType();
    run.slotsDistinct = true;
    for (IVehicle *cop : pursuit.GetVehicles())
    {
        IPursuitAI *ai = nullptr;
        if (!cop->QueryInterface(&ai))
            continue;
        const UMath::Vector3 o = ai->GetPursuitOffset();
        if (!ai->GetInFormation())
        {
            run.placedOutside += IsGridPlace(o) ? 1 : 0;
            continue;
        }
        for (const UMath::Vector3 &taken : run.slots)
            run.slotsDistinct = run.slotsDistinct && (taken.x != o.x || taken.z != o.z);
        run.slots.push_back(o);
    }
    run.formationLooked = true;
}

bool AllStopShort(const AIPursuit &pursuit)
{
    bool all = !pursuit.GetVehicles().empty();
    for (IVehicle *cop : pursuit.GetVehicles())
    {
        IPursuitAI *ai = nullptr;
        all = all && cop->QueryInterface(&ai) && ai->GetInPositionGoal() == UCrc32("AIGoalStopShort");
    }
    return all;
}

ChaseStep Sample(const IPerpetrator &perp, const IPursuit *pursuit)
{
    ChaseStep step;
    for (IVehicle *v : IVehicle::GetList(VEHICLE_ALL))
        if (v->IsActive())
            step.positions.push_back(v->GetPosition());
    step.heat = perp.GetHeat();
    step.status = pursuit != nullptr ? static_cast<int>(pursuit->GetPursuitStatus()) : -1;
    step.cops = pursuit != nullptr ? pursuit->GetNumCops() : 0;
    return step;
}

// Watches one step of the pursuit, already the last of run.steps; true once the run is over.
bool Watch(int n, AIPursuit *pursuit, const ChaseStep &step, ChaseRun &run)
{
    if (pursuit == nullptr)
        return run.opened >= 0 && n > run.ended + 30; // the manager has ended it
    if (run.opened < 0)
    {
        run.opened = n;
        run.openHeat = step.heat;
    }
    if (run.allJoined < 0 && step.cops == kPatrolCars)
        run.allJoined = n;
    if (run.allJoined >= 0 && !run.formationLooked && n >= run.allJoined + 60)
        LookAtFormation(*pursuit, run);
    if (step.status == PS_COOL_DOWN)
    {
        if (run.coolDown < 0)
            run.coolDown = n;
        else if (run.steps.size() >= 2 && step.heat != run.steps[run.steps.size() - 2].heat)
            run.heatFrozenInCoolDown = false;
    }
    run.last = pursuit->GetPursuitStatus();
    if ((run.last == PS_BUSTED || run.last == PS_EVADED) && run.ended < 0)
    {
        run.ended = n;
        run.stopShortGoals = run.last == PS_BUSTED && AllStopShort(*pursuit);
    }
    return run.ended >= 0 && n > run.ended + 30;
}

AIPursuit *PlayerPursuit(AICopManager &manager)
{
    for (IPursuit *pursuit : manager.GetPursuits())
        if (pursuit->IsPlayerPursuit())
            return dynamic_cast<AIPursuit *>(pursuit);
    return nullptr;
}

void Drive(AIScenario &scenario, AICopManager &manager, Camera &camera, int player, Ending ending, ChaseRun &run)
{
    PVehicle *car = scenario.Vehicle(player);
    IPerpetrator *perp = car->Find<IPerpetrator>();
    auto *human = dynamic_cast<AIVehicleHuman *>(scenario.AI(player));
    ASSERT_NE(perp, nullptr);
    ASSERT_NE(human, nullptr);
    for (int n = 0; n < kMaxSteps; ++n)
    {
        FollowCamera(camera, *car);
        scenario.Step(1);
        AIPursuit *pursuit = PlayerPursuit(manager);
        run.steps.push_back(Sample(*perp, pursuit));
        if (Watch(n, pursuit, run.steps.back(), run))
            break;
        // Stopped once the formation has been looked at: brakes on, the wheel back to the player.
        if (ending == Ending::kStop && run.formationLooked && car->GetForceStop() == 0)
        {
            human->SetAiControl(false);
            car->ForceStopOn(static_cast<char>(1));
        }
    }
}

// Without formation records the pursuit keeps the stagger-follow it starts with.
ChaseRun Chase(Ending ending, const std::vector<CopFormationRecord> &formations = {})
{
    ChaseRun run;
    const unsigned int seed = bDefaultSeed;
    bDefaultSeed = 0x5EED0045;
    const bool disabled = ICopMgr::mDisableCops;
    ICopMgr::mDisableCops = false;
    const eView savedView = eViews[EVIEW_PLAYER1];
    const int speech = IsSpeechEnabled;
    IsSpeechEnabled = 0; // formations are chosen without waiting for the speech's set-up
    gBusted = gEscaped = 0;
    std::vector<Vexil::_h_HHANDLER__ *> handlers = {Vexil::Handler(&OnBusted)._AddToPort(UCrc32("Gameplay")),
                                                    Vexil::Handler(&OnEscaped)._AddToPort(UCrc32("Gameplay"))};
    Camera camera;
    {
        AIScenario scenario(testsupport::ChaseRouteMap(),
                            {testsupport::ScenarioFrontDriveCar(testsupport::kScenarioCar),
                             testsupport::ScenarioCar(kCopCar).Set("pvehicle", "aivehicle",
                                                                   testsupport::AttribValue::Ref("aivehicle", kCopAI))},
                            ChaseExtra(formations));
        EXPECT_TRUE(scenario.IsReady());
        // Cars appear only on segments of a road: the route is one.
        for (int s = 0; s < ChaseLayout::kRouteSegments; ++s)
            WRoadNetwork::GetSegment(static_cast<unsigned int>(s)).fRoadID = 0;
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        eViews[EVIEW_PLAYER1].Active = 1;
        const int player = scenario.AddVehicle("AIVehicleHuman", kPlayerStart, kNorth, DRIVER_HUMAN);
        EXPECT_GE(player, 0);
        ChasePlayer *entity = player >= 0 ? new ChasePlayer(scenario.Vehicle(player)) : nullptr;
        Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        AICopManager *manager = TheOneCopManager;
        EXPECT_NE(manager, nullptr);
        if (entity != nullptr && manager != nullptr)
        {
            scenario.Vehicle(player)->AttachEntity(entity);
            // The speed first: the hand-over to the AI matches the engine and tyres of the new
            // handling model to the speed the car has when it is made.
            scenario.Vehicle(player)->SetSpeed(kStartSpeed);
            if (auto *human = dynamic_cast<AIVehicleHuman *>(scenario.AI(player)))
                human->SetAiControl(true);
            manager->LockoutCops(false);
            for (const UMath::Vector3 &spot : kPatrolSpots)
            {
                UMath::Vector3 at = spot, heading = kNorth;
                manager->SpawnCop(at, heading, kCopCar, false, false);
            }
            Drive(scenario, *manager, camera, player, ending, run);
            manager->Release();
        }
        if (entity != nullptr)
        {
            if (scenario.Vehicle(player) != nullptr)
                scenario.Vehicle(player)->AttachEntity(nullptr);
            entity->Kill();
        }
    }
    run.busted = gBusted;
    run.escaped = gEscaped;
    for (Vexil::_h_HHANDLER__ *handler : handlers)
        Vexil::Handler::Destroy(handler);
    eViews[EVIEW_PLAYER1] = savedView;
    IsSpeechEnabled = speech;
    ICopMgr::mDisableCops = disabled;
    bDefaultSeed = seed;
    return run;
}

void ExpectSameRun(const ChaseRun &a, const ChaseRun &b)
{
    for (size_t n = 0; n < std::min(a.steps.size(), b.steps.size()); ++n)
    {
        const ChaseStep &x = a.steps[n], &y = b.steps[n];
        ASSERT_EQ(x.status, y.status) << "step " << n;
        ASSERT_EQ(x.heat, y.heat) << "step " << n;
        ASSERT_EQ(x.cops, y.cops) << "step " << n;
        ASSERT_EQ(x.positions.size(), y.positions.size()) << "step " << n;
        for (size_t i = 0; i < x.positions.size(); ++i)
            ASSERT_TRUE(x.positions[i].x == y.positions[i].x && x.positions[i].y == y.positions[i].y &&
                        x.positions[i].z == y.positions[i].z)
                << "step " << n << " car " << i;
    }
    EXPECT_EQ(a.steps.size(), b.steps.size());
}

// What every chase shows before its end: a patrol opened the pursuit, all three joined and took
// distinct slots of the formation (or places of the grid), and heat rose from where it stood.
void ExpectChaseUnderWay(const ChaseRun &run, FormationType formation = STAGGER_FOLLOW,
                         bool (*isSlot)(const UMath::Vector3 &) = &IsStaggerSlot)
{
    ASSERT_GE(run.opened, 0) << "no pursuit opened";
    ASSERT_GE(run.allJoined, 0) << "the patrols never all joined";
    ASSERT_TRUE(run.formationLooked);
    EXPECT_EQ(run.formation, formation);
    for (const UMath::Vector3 &slot : run.slots)
        EXPECT_TRUE(isSlot(slot)) << slot.x << ", " << slot.y << ", " << slot.z;
    EXPECT_GE(run.slots.size(), 2u);
    EXPECT_TRUE(run.slotsDistinct);
    EXPECT_EQ(run.slots.size() + static_cast<size_t>(run.placedOutside), static_cast<size_t>(kPatrolCars));
    ASSERT_GE(run.ended, 0) << "the chase never ended";
    EXPECT_GT(run.steps[static_cast<size_t>(run.ended)].heat, run.openHeat);
    for (const ChaseStep &step : run.steps)
        EXPECT_LE(step.cops, kPatrolCars);
}
} // namespace

TEST(PursuitScenario, StoppingAmongTheCopsEndsInABustAlikeEveryRun)
{
    Vexil::System::Init(); // the post office lives for the program once made
    const ChaseRun run = Chase(Ending::kStop);
    ExpectChaseUnderWay(run);
    EXPECT_EQ(run.last, PS_BUSTED);
    EXPECT_TRUE(run.stopShortGoals);
    EXPECT_EQ(run.busted, 1);
    EXPECT_EQ(run.escaped, 0);
    EXPECT_LT(run.coolDown, 0);
    // Just over 5 s of busting at the least.
    EXPECT_GT(run.ended - run.opened, 5 * 60);

    const ChaseRun again = Chase(Ending::kStop);
    ExpectSameRun(run, again);
}

TEST(PursuitScenario, OutrunningTheCopsEndsInAnEscapeAfterTheCoolDownAlikeEveryRun)
{
    Vexil::System::Init();
    const ChaseRun run = Chase(Ending::kOutrun);
    ExpectChaseUnderWay(run);
    EXPECT_EQ(run.last, PS_EVADED);
    EXPECT_EQ(run.escaped, 1);
    EXPECT_EQ(run.busted, 0);
    ASSERT_GE(run.coolDown, 0);
    EXPECT_TRUE(run.heatFrozenInCoolDown);
    // The escape needs the whole evade time unseen, 7 s of which come before the cool-down.
    EXPECT_GE(run.ended - run.coolDown, static_cast<int>((kEvadeTimeout - 7.0f) * 60.0f) - 8);

    const ChaseRun again = Chase(Ending::kOutrun);
    ExpectSameRun(run, again);
}

TEST(PursuitScenario, TheLevelsFormationIsChosenAtOnceAndItsSlotsHandedOut)
{
    Vexil::System::Init();
    const ChaseRun run = Chase(Ending::kStop, {{FOLLOW, 60.0f, 1.0f}});
    ExpectChaseUnderWay(run, FOLLOW, &IsFollowSlot);
    EXPECT_EQ(run.last, PS_BUSTED);
}

} // namespace pursuit_scenario_test
