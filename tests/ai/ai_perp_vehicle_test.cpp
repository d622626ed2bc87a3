/*
 * Tests the perpetrator's vehicle AI: heat and its tuning tables, race catch-up, hiding zones,
 * forced pursuits, and the costs and blame that follow collisions and explosions. The fixture
 * builds a driving scenario with one probe car. A test then sets up the race status, zones and a
 * fake pursuit, drives the AI through Update or a direct event call, and reads the results from
 * the probe and the fakes. Race status, zones and heard messages reach beyond a single object, so
 * TearDown clears them. A fake pursuit lives on the test's stack and has to be detached from the
 * car before the test ends.
 */
#include "ai/ai_perp_vehicle.h"

#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmessages.h"
#include "main/average.h"
#include "main/event_queue.h"
#include "main/table.h"
#include "physics/behavior.h"
#include "physics/iexplosion.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/simable_type.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "support/ai_scenario.h"
#include "support/cop_mgr_fake.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/pursuit_writer.h"
#include "support/track_writer.h"
#include "track/track_path.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/irenderable.h"
#include "vehicle/performance_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ai_perp_vehicle_test
{

namespace
{
using testsupport::AIScenario;

// The fakes return this and kNoGoal by reference, so they need to outlive every call; a local
// value would leave the caller with a dangling reference.
const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UCrc32 kNoGoal;
constexpr float kThink = 1.0f / 30.0f; // s: a think every second step

// The perpetrator with its steps and state in reach of the tests.
class PerpProbe : public AIPerpVehicle
{
  public:
    // The using-declarations below make inherited steps callable from tests, so that one step can
    // be run without a whole Update.
    explicit PerpProbe(const BehaviorParams &params) : AIPerpVehicle(params) {}
    using AIPerpVehicle::ComputeSkill;
    using AIPerpVehicle::UpdateGlue;
    // Writes the pointer directly, with no attach or detach work. The probe doesn't own the
    // pursuit, and the car outlives the test body, so the test sets this back to null before its
    // pursuit goes out of scope.
    void SetPursuit(IPursuit *pursuit) { mPursuit = pursuit; }
    void SetGlueTimer(float seconds) { fGlueTimer = seconds; }
    PidError *GlueError() { return pGlueError; }
};

Behavior *MakePerpProbe(const BehaviorParams &params)
{
    return new PerpProbe(params);
}
// Registered under its own name, so the scenario can create the probe by that name like any other
// vehicle AI.
Behavior::Prototype gPerpProbe(UCrc32("AIPerpVehicleTest"), &MakePerpProbe);

// A pursuit that answers what the test sets and counts what it is told.
class FakePursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    FakePursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}

    AITarget *GetTarget() const override { return target; }
    float GetEvadeLevel() const override { return evadeLevel; }
    bool IsPerpInSight() const override { return inSight; }
    bool IsPerpBusted() const override { return busted; }
    bool IsPlayerPursuit() const override { return playerPursuit; }
    // The Notify calls only add up what they are told. Tests read the totals to see that an event
    // reached the pursuit, and how many times.
    void NotifyCopDamaged(IVehicle *) override { ++copsDamaged; }
    void NotifyPropertyDamaged(int value) override { propertyDamage += value; }
    void NotifyTrafficCarHit() override { ++trafficHits; }
    float GetMinDistanceToTarget() const override { return minDistance; }

    AITarget *target = nullptr;
    float evadeLevel = 0.0f;
    bool inSight = false;
    bool playerPursuit = false;
    float minDistance = 100.0f;
    bool busted = false;
    int propertyDamage = 0;
    int trafficHits = 0;
    int copsDamaged = 0;
};

// A police car's pursuit AI, standing in the damage slot of the cop car.
class FakeCopAI : public Behavior, public IPursuitAI
{
  public:
    // Only the damaged flag and inPursuit are backed by fields; the other members are stubs with
    // fixed answers. SetInPursuit ignores its argument, so the cop counts as not chasing anyone
    // unless a test writes the field itself.
    explicit FakeCopAI(const BehaviorParams &params) : Behavior(params, 1), IPursuitAI(params.fowner) {}
    void Reset() override {}

    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override {}
    void SetInPursuit(bool) override {}
    bool GetInPursuit() const override { return inPursuit; }
    void StartPursuit(AITarget *, ISimable *) override {}
    void DoInPositionGoal() override {}
    void EndPursuit() override {}
    AITarget *GetPursuitTarget() const override { return nullptr; }
    bool StartSupportGoal() override { return false; }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool) override {}
    bool GetInFormation() const override { return false; }
    void SetInPosition(bool) override {}
    bool GetInPosition() const override { return false; }
    void SetPursuitOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetPursuitOffset() const override { return kOrigin; }
    void SetInPositionGoal(const UCrc32 &) override {}
    const UCrc32 &GetInPositionGoal() const override { return kNoGoal; }
    void SetInPositionOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetInPositionOffset() const override { return kOrigin; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool) override {}
    bool GetChicken() const override { return false; }
    // The one setter that keeps its value: the ram tests read it back to see whether a cop was
    // marked.
    void SetDamagedByPerp(bool damagedByPerp) override { damaged = damagedByPerp; }
    bool GetDamagedByPerp() const override { return damaged; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return 0.0f; }
    void ZeroTimeSinceTargetSeen() override {}
    bool CanSeeTarget(AITarget *) override { return false; }
    const UCrc32 &GetSupportGoal() const override { return kNoGoal; }
    void SetSupportGoal(UCrc32) override {}
    void SetWithinEngagementRadius() override {}
    bool WasWithinEngagementRadius() const override { return false; }

    bool damaged = false;
    bool inPursuit = false;
};

Behavior *MakeFakeCopAI(const BehaviorParams &params)
{
    return new FakeCopAI(params);
}
Behavior::Prototype gFakeCopAI(UCrc32("AIPerpVehicleTestCop"), &MakeFakeCopAI);
constexpr const char *kCopCar = "copcar";

// A draw behaviour whose only work is to give the car a model, which keeps the car's causality.
class ModelOnlyDraw : public Behavior, public IRenderable
{
  public:
    // The behaviour creates the model and hands it back through ReleaseModel in its destructor, so
    // the model lasts as long as the behaviour does.
    explicit ModelOnlyDraw(const BehaviorParams &params)
        : Behavior(params, 0), IRenderable(params.fowner), mModel(new simtest::TestModel(0))
    {
    }
    ~ModelOnlyDraw() override { mModel->ReleaseModel(); }
    void Reset() override {}
    bool InView() const override { return false; }
    bool IsRenderable() const override { return true; }
    HMODEL__ *GetModelHandle() const override { return nullptr; }
    IModel *GetModel() override { return mModel; }
    const IModel *GetModel() const override { return mModel; }
    float DistanceToView() const override { return 0.0f; }

  private:
    simtest::TestModel *mModel;
};

Behavior *MakeModelOnlyDraw(const BehaviorParams &params)
{
    return new ModelOnlyDraw(params);
}
Behavior::Prototype gModelOnlyDraw(UCrc32("AIPerpVehicleTestDraw"), &MakeModelOnlyDraw);

using FakeCopMgr = testsupport::CopMgrFake;

// An explosion the driver set off at a chosen time.
class FakeExplosion : public UTL::COM::Object, public IExplosion
{
  public:
    // Only the time varies. The explosion names no cause of its own, so the tests pass it straight
    // to the probe.
    explicit FakeExplosion(float time) : UTL::COM::Object(1), IExplosion(this), causeTime(time) {}
    const UMath::Vector3 &GetOrigin() const override { return kOrigin; }
    float GetExpansionSpeed() const override { return 0.0f; }
    float GetMaximumRadius() const override { return 0.0f; }
    float GetRadius() const override { return 0.0f; }
    HCAUSE__ *GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return causeTime; }
    bool HasDamage() const override { return true; }
    unsigned int GetTargets() const override { return 0; }
    HMODEL__ *GetSource() const override { return nullptr; }

    float causeTime;
};

// A prop: a smackable of a "smackable" collection, with its own model (root unless a part).
class FakeProp : public UTL::COM::Object, public simtest::FakeISimable
{
  public:
    // A part is created as a child of the root model, so the model member has to stay declared
    // before part: members are initialised in declaration order, not in the order written here.
    FakeProp(const char *collection, bool root)
        : UTL::COM::Object(1), simtest::FakeISimable(this), attributes(Attrib::StringToKey(collection)),
          model(new simtest::TestModel(0)), part(root ? nullptr : new simtest::TestModel(model, "part"))
    {
    }
    ~FakeProp() override
    {
        model->ReleaseModel(); // its part goes with it
    }
    SimableType GetSimableType() const override { return SIMABLE_SMACKABLE; }
    const Attrib::Instance &GetAttributes() const override { return attributes; }
    // A prop built as a part presents the child model, which is how the AI can tell it from a
    // whole prop.
    IModel *GetModel() override { return part != nullptr ? part : model; }
    const IModel *GetModel() const override { return part != nullptr ? part : model; }
    // Stores the blame unchanged. A null cause and a time of -1 mean that nobody has blamed this
    // prop yet.
    void SetCausality(HCAUSE__ *c, float time) override
    {
        cause = c;
        causeTime = time;
    }
    HCAUSE__ *GetCausality() const override { return cause; }
    float GetCausalityTime() const override { return causeTime; }

    Attrib::Gen::smackable attributes;
    simtest::TestModel *model;
    simtest::TestModel *part;
    HCAUSE__ *cause = nullptr;
    float causeTime = -1.0f;
};

// The props' class with what a prop costs the state.
void AddCrate(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    // The class and its field are declared before a collection of that class is filled in. The 300
    // set here is the cost the prop test expects for each hit.
    schema.Class("smackable").Field("COST_TO_STATE", "int");
    vault.ExportClass("smackable");
    vault.Collection("smackable", "crate").Set("COST_TO_STATE", 300);
}

// The local player, driving the car it is given.
class LocalPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit LocalPlayer(ISimable *car) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car) {}
};

// Global because the message handler is a plain function with no access to the fixture; TearDown
// empties it between tests.
std::vector<int> gForcedHeats;
void HearForcePursuitStart(const MForcePursuitStart &message)
{
    gForcedHeats.push_back(message.GetMinHeatLevel());
}

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

class AIPerpVehicleTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The zone manager is shared by the whole program, so its zones are removed first, while
        // the fixture's buffer still exists. The race goes before the parameters because it was
        // built with a pointer to them.
        TheTrackPathManager.SetZones(nullptr, 0);
        race.reset();
        params.reset();
        scenario.reset();
        gForcedHeats.clear();
    }

    // The chase route with the pursuit tuning, and one perpetrator on it.
    void Start(DriverClass driver = DRIVER_RACER, const testsupport::SimHarness::Extra &more = {})
    {
        // Two kinds of car are described. Both get the draw behaviour that provides a model, and
        // the police car also gets the fake pursuit AI in its damage slot, where the tests find it
        // through IPursuitAI.
        scenario = std::make_unique<AIScenario>(
            testsupport::ChaseRouteMap(),
            std::vector<testsupport::CarDesc>{
                testsupport::ScenarioCar(testsupport::kScenarioCar)
                    .Mechanic("BEHAVIOR_MECHANIC_DRAW", "AIPerpVehicleTestDraw"),
                testsupport::ScenarioCar(kCopCar)
                    .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "AIPerpVehicleTestCop")
                    .Mechanic("BEHAVIOR_MECHANIC_DRAW", "AIPerpVehicleTestDraw")},
            testsupport::PursuitExtra(testsupport::StandardPursuitFixture(), more));
        ASSERT_TRUE(scenario->IsReady());
        // The car stands at z = 100 facing +z, so cars the tests add on the same lane at 110 or
        // 130 are ahead of it.
        car = scenario->AddVehicle("AIPerpVehicleTest", {-1.75f, 0.5f, 100.0f}, kNorth, driver);
        ASSERT_NE(Perp(), nullptr);
    }

    // Null when the car's AI is not the probe. Start asserts this once, so tests can use the
    // result without checking.
    PerpProbe *Perp() { return dynamic_cast<PerpProbe *>(scenario->AI(car)); }
    ISimable *Simable(int i) { return scenario->Vehicle(i)->GetSimable(); }

    void Race(GRace::Context context, GRaceStatus::PlayMode mode, GRace::Type type = GRace::kRaceType_None)
    {
        // The old status goes before its parameters are replaced, as it points to them, and before
        // a new status is made, so two never exist at once. With type None the parameters stay as
        // they are: a race without any needs a test that hasn't made some before.
        race.reset();
        if (type != GRace::kRaceType_None)
            params = std::make_unique<GRaceParameters>(type);
        race = std::make_unique<GRaceStatus>(params.get());
        race->SetRaceContext(context);
        race->mPlayMode = mode;
    }

    // Zones laid end to end around map points (x = world z, y = -world x), 10 m each way.
    void Zones(const std::vector<std::pair<eTrackPathZoneType, bVector2>> &at, int data = 0, float elevation = 0.0f)
    {
        zones.clear();
        for (const auto &[type, centre] : at)
        {
            // Each zone is a block of bytes covering a 20 m square around its centre. Type and
            // first data word are patched in place, and the block is then appended to one shared
            // buffer, since zones are handed over back to back.
            std::vector<uint8_t> zone = testsupport::PredictionZone(
                bVector2(centre.x - 10.0f, centre.y - 10.0f), bVector2(centre.x + 10.0f, centre.y + 10.0f), {},
                elevation);
            TrackPathZone *z = reinterpret_cast<TrackPathZone *>(zone.data());
            z->Type = type;
            z->Data[0] = data;
            zones.insert(zones.end(), zone.begin(), zone.end());
        }
        // The buffer's address is taken only after the last insert, because growing the vector can
        // move its storage. The size passed is in bytes, not in zones.
        ASSERT_TRUE(TheTrackPathManager.SetZones(reinterpret_cast<TrackPathZone *>(zones.data()),
                                                 static_cast<int>(zones.size())));
    }

    // The car's own map point.
    bVector2 CarMapPoint()
    {
        // Map x is world z and map y is minus world x: a car at world (-1.75, 0.5, 100) has the
        // map point (100, 1.75).
        const UMath::Vector3 &p = Perp()->GetPosition();
        return bVector2(p.z, -p.x);
    }

    std::unique_ptr<AIScenario> scenario;
    std::unique_ptr<GRaceParameters> params;
    std::unique_ptr<GRaceStatus> race;
    std::vector<uint8_t> zones;
    int car = -1;
};
} // namespace

TEST_F(AIPerpVehicleTest, ConstructionGivesTheThreeInterfacesHeatOneAndTheDriversOwnCause)
{
    Start();
    PerpProbe *perp = Perp();
    PVehicle *vehicle = scenario->Vehicle(car);
    // Each interface is looked up on the vehicle and compared as a pointer, which shows that the
    // probe itself provides it and no other behaviour does.
    EXPECT_EQ(vehicle->Find<IPerpetrator>(), static_cast<IPerpetrator *>(perp));
    EXPECT_EQ(vehicle->Find<ICause>(), static_cast<ICause *>(perp));
    EXPECT_EQ(vehicle->Find<ICheater>(), static_cast<ICheater *>(perp));
    EXPECT_EQ(perp->GetHeat(), 1.0f);
    EXPECT_EQ(perp->GetLastTrafficHitTime(), -1.0f);
    EXPECT_EQ(perp->GetBaseSkill(), 0.5f);
    ASSERT_NE(perp->GetPursuitEscalationAttrib(), nullptr);
    EXPECT_EQ(perp->GetPursuitEscalationAttrib()->GetCollection(), Key("default"));
    ASSERT_NE(perp->GetPursuitLevelAttrib(), nullptr);
    EXPECT_EQ(perp->GetPursuitLevelAttrib()->GetCollection(), Key("heat1"));
    EXPECT_EQ(perp->GetPursuitSupportAttrib()->GetCollection(), Key("support1"));
    // Everything the car hits is reported to it, and that never expires.
    EXPECT_EQ(Simable(car)->GetCausality(), perp->ICause::GetInstanceHandle());
    // 200 steps are more than three seconds. Ordinary blame would be old by then, but the car's
    // own cause has to stay.
    scenario->Step(200);
    EXPECT_EQ(Simable(car)->GetCausality(), perp->ICause::GetInstanceHandle());
    // A false answer refuses to let the cause be cleared, whatever time is passed.
    EXPECT_FALSE(perp->OnClearCausality(-100.0f));
}

struct HeatStep
{
    float heat;
    bool racing;
    const char *level;
    const char *support;
};

TEST_F(AIPerpVehicleTest, HeatChoosesTheTablesByLevelAndByRace)
{
    // The rows build on each other: the probe isn't recreated, so each SetHeat starts from the
    // heat and tables the previous row left.
    Start();
    PerpProbe *perp = Perp();
    const HeatStep steps[] = {
        {2.4f, false, "heat2", "support2"},
        {2.9f, false, "heat2", "support2"},
        {3.0f, false, "heat3", "support3"},
        {3.0f, true, "race3", "racesupport3"}, // entering a race with the same heat
        {3.5f, false, "heat3", "support3"},
        {0.5f, false, "default", "default"},  // below level 1
        {40.0f, false, "default", "default"}, // beyond the tables (a script can send it)
        {40.0f, true, "default", "default"},
        {-7.0f, false, "default", "default"},
        {std::numeric_limits<float>::quiet_NaN(), false, "default", "default"},
        {1e30f, false, "default", "default"},
        {1.0f, false, "heat1", "support1"},
    };
    for (const HeatStep &s : steps)
    {
        SCOPED_TRACE(s.heat);
        // Every row starts without a race, so the racing flag of an earlier row doesn't carry
        // over.
        race.reset();
        if (s.racing)
            Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing);
        // Taken before SetHeat so that the 2.9 row can compare it. Heat 2.4 and 2.9 both have the
        // whole part 2, and the same table object must be kept rather than an equal one being
        // built.
        const Attrib::Gen::pursuitlevels *before = perp->GetPursuitLevelAttrib();
        const float oldHeat = perp->GetHeat();
        perp->SetHeat(s.heat);
        ASSERT_NE(perp->GetPursuitLevelAttrib(), nullptr);
        EXPECT_EQ(perp->GetPursuitLevelAttrib()->GetCollection(), Key(s.level));
        EXPECT_EQ(perp->GetPursuitSupportAttrib()->GetCollection(), Key(s.support));
        if (s.heat == 2.9f)
        {
            EXPECT_EQ(perp->GetPursuitLevelAttrib(), before) << "same level " << oldHeat << ": no change";
        }
    }
}

TEST_F(AIPerpVehicleTest, APursuitRaceKeepsTheFreeRoamTables)
{
    Start();
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Racing);
    Perp()->SetHeat(2.0f);
    EXPECT_EQ(Perp()->GetPursuitLevelAttrib()->GetCollection(), Key("race2"));
    // The status object still exists; only its play mode changes. The heat is the same 2.0 as
    // before, yet SetHeat must choose again and go from race2 to heat2, so an early exit on equal
    // heat alone would fail here.
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    Perp()->SetHeat(2.0f);
    EXPECT_EQ(Perp()->GetPursuitLevelAttrib()->GetCollection(), Key("heat2"));
}

// A race that is a pursuit race keeps the free-roam tables while it is raced.
TEST_F(AIPerpVehicleTest, APursuitRaceIsChasedByTheFreeRoamTables)
{
    // Adds a race to the tuning data whose only entry marks it as a pursuit race; the parameters
    // below read it by its key.
    Start(DRIVER_RACER, [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault) {
        schema.Class("gameplay").Field("PursuitRace", "int");
        vault.ExportClass("gameplay");
        vault.Collection("gameplay", "chaserace").Set("PursuitRace", 1);
    });
    params = std::make_unique<GRaceParameters>(Key("chaserace"), nullptr);
    ASSERT_TRUE(params->GetIsPursuitRace());
    race = std::make_unique<GRaceStatus>(params.get());
    race->SetRaceContext(GRace::kRaceContext_Career);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    // Career context, racing mode and heat 2 would give race2 for an ordinary race. The pursuit
    // flag alone turns the answer into heat2.
    Perp()->SetHeat(2.0f);
    EXPECT_EQ(Perp()->GetPursuitLevelAttrib()->GetCollection(), Key("heat2"));
}

// 5 % of a 10 km race behind the player: 0.05 x 10000 m, more behind a player car of low top-speed
// rating (0.5 gives x 1.25).
TEST_F(AIPerpVehicleTest, GlueErrorIsThePlayersLeadInMetresOncePerSecond)
{
    Start();
    const UMath::Vector3 at = {1.75f, 0.5f, 20.0f}; // the parameters keep references
    VehicleParams vp(DRIVER_HUMAN, Key(testsupport::kScenarioCar), kNorth, at, nullptr, nullptr, nullptr,
                     VPF_SNAP_TO_GROUND | VPF_COMPUTE_PERFORMANCE);
    ISimable *player = ISimable::CreateInstance(UCrc32("PVehicle"), vp);
    ASSERT_NE(player, nullptr);
    Physics::Info::Performance rating;
    float lead = 500.0f; // m
    // If no rating is available the lead stays at 500 m. Otherwise the expected value uses the
    // rating the player's car reports, so changed car data doesn't break the test.
    if (static_cast<PVehicle *>(player)->GetPerformance(rating))
        lead *= 1.0f + 0.5f * (1.0f - rating.TopSpeed);
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing);
    race->fRaceLength = 10000.0f;
    GRacerInfo *playerRacer = race->AddSimablePlayer(player);
    GRacerInfo *racer = race->AddSimablePlayer(Simable(car));
    // The lead is the difference in completed percent times the race length: 55 - 50 = 5 %, or 500
    // m of 10000 m before the rating is applied.
    playerRacer->mPctRaceComplete = 55.0f;
    racer->mPctRaceComplete = 50.0f;
    PerpProbe *perp = Perp();
    perp->SetRacerInfo(racer);
    perp->GetTarget()->Aquire(UMath::Vector3{0.0f, 0.0f, 500.0f});
    ASSERT_TRUE(perp->IsRacing());

    // The timer starts at 0.5 s. Adding 0.4 gives 0.9, short of a second, so the error is still 0;
    // adding 0.2 gives 1.1 and the first sample is taken.
    perp->SetGlueTimer(0.5f);
    perp->UpdateGlue(0.4f);
    EXPECT_EQ(perp->GetGlueError()->GetError(), 0.0f);
    perp->UpdateGlue(0.2f);
    EXPECT_NEAR(perp->GetGlueError()->GetError(), lead, 0.01f);
    // The gap is now 10 %, twice the first one, but the old value has to hold until the timer
    // passes a second again.
    playerRacer->mPctRaceComplete = 60.0f;
    perp->UpdateGlue(0.5f); // 0.6 s since the sample
    EXPECT_NEAR(perp->GetGlueError()->GetError(), lead, 0.01f);
    perp->UpdateGlue(0.5f);
    EXPECT_NEAR(perp->GetGlueError()->GetError(), 2.0f * lead, 0.01f);

    // No catch-up applies: both values are 0.
    EXPECT_EQ(perp->GetGlueSkill(), 0.0f);
    EXPECT_EQ(perp->GetGlueOutput(), 0.0f);
    // A staging racer gets none either, even in the career, where catch-up applies.
    race->SetRaceContext(GRace::kRaceContext_Career);
    scenario->Vehicle(car)->SetStaging(true);
    perp->UpdateGlue(0.1f);
    EXPECT_EQ(perp->GetGlueSkill(), 0.0f);
}

struct GlueCase
{
    const char *name;
    GRace::Type type;
    // Only the sign is used: positive puts the players ahead, negative puts them behind. The size
    // is not compared with any result.
    float skill;
    bool speedTrap;
};

class AIPerpVehicleGlueTest : public AIPerpVehicleTest, public ::testing::WithParamInterface<GlueCase>
{
};

TEST_P(AIPerpVehicleGlueTest, CatchUpSkillIsScaledByTheGlueTablesOrHalvedInASpeedTrap)
{
    const GlueCase &c = GetParam();
    Start();
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Racing, c.type);
    PerpProbe *perp = Perp();
    GRacerInfo *racer = race->AddSimablePlayer(Simable(car));
    perp->SetRacerInfo(racer);
    perp->GetTarget()->Aquire(UMath::Vector3{0.0f, 0.0f, 500.0f});
    // The players 60 m ahead (or behind) with a steady gap: the career's middle glue pulls at a
    // strength of 0.75.
    perp->GlueError()->Record(c.skill > 0.0f ? 60.0f : -60.0f, 1.0f, true, true);
    float output = 0.0f;
    float skill = 0.0f;
    // The expected values come from the race itself, given the same recorded error, so the test
    // checks what the AI does with them and not the race's own formula.
    ASSERT_TRUE(race->ComputeCatchUpSkill(racer, perp->GlueError(), &output, &skill, false));
    // The product is positive only if the race's skill is not zero and has the sign the case asks
    // for. Without this check a skill of 0 would let the scaling test pass without testing
    // anything.
    ASSERT_GT(skill * c.skill, 0.0f);
    perp->UpdateGlue(0.1f);
    const float base = perp->GetBaseSkill();
    const Table &table = c.skill > 0.0f ? CatchupGlueTable : SlowDownGlueTable;
    // A speed trap takes half the catch-up skill in both directions. Other races read the factor
    // for the driver's base skill from one of two tables, depending on whether he is to catch up
    // or slow down.
    const float scale = c.speedTrap ? 0.5f : table.GetValue(base);
    EXPECT_FLOAT_EQ(perp->GetGlueSkill(), skill * scale);
    EXPECT_FLOAT_EQ(perp->GetGlueOutput(), output);
    // The scaled value goes into the driving skill, while the shortcut skill takes the race's
    // output unscaled. Both sums are held between 0 and 1.
    EXPECT_FLOAT_EQ(perp->GetSkill(), std::min(std::max(base + skill * scale, 0.0f), 1.0f));
    EXPECT_FLOAT_EQ(perp->GetShortcutSkill(), std::min(std::max(base + output, 0.0f), 1.0f));
}

const GlueCase kGlueCases[] = {
    {"SpeedTrapAhead", GRace::kRaceType_SpeedTrap, 0.4f, true},
    {"SpeedTrapBehind", GRace::kRaceType_SpeedTrap, -0.4f, true},
    {"CircuitAhead", GRace::kRaceType_Circuit, 0.4f, false},
    {"CircuitBehind", GRace::kRaceType_Circuit, -0.4f, false},
};
INSTANTIATE_TEST_SUITE_P(Races, AIPerpVehicleGlueTest, ::testing::ValuesIn(kGlueCases),
                         [](const ::testing::TestParamInfo<GlueCase> &info) { return info.param.name; });

TEST_F(AIPerpVehicleTest, SkillComesFromTheQuickRaceAndNeverFromNothing)
{
    Start();
    PerpProbe *perp = Perp();
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing);
    // Missing race parameters must lead to a skill of 0, not to a read through a null pointer.
    perp->ComputeSkill(); // a quick race without race parameters
    EXPECT_EQ(perp->GetBaseSkill(), 0.0f);
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing, GRace::kRaceType_Circuit);
    perp->ComputeSkill(); // easy, no catch-up
    EXPECT_FLOAT_EQ(perp->GetBaseSkill(), 0.15f);
    // The online context gives 0 although the same circuit type gave 0.15 in a quick race, so the
    // context decides and not the presence of parameters.
    Race(GRace::kRaceContext_Online, GRaceStatus::kPlayMode_Racing, GRace::kRaceType_Circuit);
    perp->ComputeSkill();
    EXPECT_EQ(perp->GetBaseSkill(), 0.0f);
    // The catch-up cheat only above full skill.
    EXPECT_EQ(perp->GetCatchupCheat(), 0.0f);
}

TEST_F(AIPerpVehicleTest, HidingNeedsAnEvadingPursuitAndTimeInTheZone)
{
    Start();
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    Zones({{TRACK_PATH_ZONE_HIDDEN, CarMapPoint()}}, static_cast<int>(bStringHash("Car")));
    // Starts at a value the call never gives here, so the 0 read below proves that
    // IsPartiallyHidden writes its output even when it answers false.
    float how = -1.0f;

    pursuit.evadeLevel = 0.03f; // the cops still see through it
    // Ten thinks are a third of a second, well beyond the two that are enough to hide further
    // down, so the low evade level is what keeps the car visible.
    for (int i = 0; i < 10; ++i)
        perp->Update(kThink);
    EXPECT_FALSE(perp->IsHiddenFromCars());
    EXPECT_FALSE(perp->IsPartiallyHidden(how));
    EXPECT_EQ(how, 0.0f);
    pursuit.evadeLevel = 0.06f; // latched on entering: still not this visit
    perp->Update(kThink);
    EXPECT_FALSE(perp->IsHiddenFromCars());

    TheTrackPathManager.SetZones(nullptr, 0);
    // One think without the zone is needed for the AI to notice that it has left. Only then does
    // the next zone count as a new visit, judged by the evade level of 0.06.
    perp->Update(kThink); // out of the zone
    Zones({{TRACK_PATH_ZONE_HIDDEN, CarMapPoint()}}, static_cast<int>(bStringHash("Car")));
    perp->Update(kThink); // 0.033 s
    EXPECT_FALSE(perp->IsHiddenFromCars());
    perp->Update(kThink); // 0.067 s
    EXPECT_TRUE(perp->IsHiddenFromCars());
    EXPECT_FALSE(perp->IsHiddenFromHelicopters());
    EXPECT_FALSE(perp->IsPartiallyHidden(how));
    // The two answers come at different times: hidden after the second think, partially hidden
    // only after the third.
    perp->Update(kThink); // 0.1 s
    EXPECT_TRUE(perp->IsPartiallyHidden(how));
    EXPECT_FLOAT_EQ(how, 1.0f);
    perp->SetPursuit(nullptr);
}

struct ZoneCase
{
    const char *name;
    int data;         // whom the zone hides from
    float elevation;  // m, 0: any height
    int overlapping;  // zones at the same place
    bool cars, helis;
};

class AIPerpVehicleZoneTest : public AIPerpVehicleTest, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P(AIPerpVehicleZoneTest, AZoneHidesFromWhomItNames)
{
    const ZoneCase &c = GetParam();
    Start();
    PerpProbe *perp = Perp();
    scenario->Step(30); // settled on the ground
    std::vector<std::pair<eTrackPathZoneType, bVector2>> at(static_cast<size_t>(c.overlapping),
                                                            {TRACK_PATH_ZONE_HIDDEN, CarMapPoint()});
    const IRigidBody *body = Simable(car)->GetRigidBody();
    // Reference height for the elevation cases: the body's position less its own y dimension. A
    // zone 1 m above it still hides the car, while 1.5 m above or 3 m below does not.
    const float height = body->GetPosition().y - body->GetDimension().y;
    // An elevation of 0 is passed through as it is, because it means any height; adding the car's
    // height would turn it into a real limit.
    Zones(at, c.data, c.elevation == 0.0f ? 0.0f : height + c.elevation);
    // Two thinks, the least that hides a car. No pursuit is set here and the car still counts as
    // hidden, so the evade level matters only when there is a pursuit.
    perp->Update(kThink);
    perp->Update(kThink);
    EXPECT_EQ(perp->IsHiddenFromCars(), c.cars);
    EXPECT_EQ(perp->IsHiddenFromHelicopters(), c.helis);
    // However many zones overlap, the timer runs once per think.
    if (c.cars || c.helis)
    {
        // Three zones on one spot must still give 2/30 s. Counting time for each zone would give
        // 6/30 s.
        EXPECT_FLOAT_EQ(perp->GetHiddenZoneTimer(), 2.0f * kThink);
    }
}

const ZoneCase kZoneCases[] = {
    {"Cars", static_cast<int>(bStringHash("Car")), 0.0f, 1, true, false},
    {"Helicopters", static_cast<int>(bStringHash("Heli")), 0.0f, 1, false, true},
    {"Both", 7, 0.0f, 1, true, true},
    {"ThreeOverlapping", static_cast<int>(bStringHash("Car")), 0.0f, 3, true, false},
    {"ElevationClose", 7, 1.0f, 1, true, true},
    {"ElevationAbove", 7, 1.5f, 1, false, false},
    {"ElevationBelow", 7, -3.0f, 1, false, false},
};
INSTANTIATE_TEST_SUITE_P(Zones, AIPerpVehicleZoneTest, ::testing::ValuesIn(kZoneCases),
                         [](const ::testing::TestParamInfo<ZoneCase> &info) { return info.param.name; });

TEST_F(AIPerpVehicleTest, APursuitStartZoneStartsAPursuitAtTheHeatLevelEveryEleventhThink)
{
    Start();
    Vexil::System::Init(); // the post office lives for the program once made
    FakeCopMgr cops;
    auto handler = Vexil::Handler(&HearForcePursuitStart)._AddToPort(UCrc32("AICopManager"));
    PerpProbe *perp = Perp();
    // The message is expected to carry heat level 2: the fraction is dropped, not rounded.
    perp->SetHeat(2.7f);
    Zones({{TRACK_PATH_ZONE_PURSUIT_START, CarMapPoint()}});
    // The pursuit it forces is the local player's: while the car in the zone is not the player's
    // (a rival roaming after its race, the player's car far up the road) or there is no player, its
    // checks (the 1st and the 12th think) start none.
    const int other = scenario->AddVehicle("AIPerpVehicleTest", {1.75f, 0.5f, 300.0f}, kNorth, DRIVER_HUMAN);
    ASSERT_GE(other, 0);
    for (int i = 0; i < 11; ++i)
        perp->Update(kThink);
    // Held in an optional so that the player can be swapped: emplace destroys the old one before
    // it makes the new one, and there are never two local players.
    std::optional<LocalPlayer> player(std::in_place, Simable(other));
    for (int i = 0; i < 11; ++i)
        perp->Update(kThink);
    // Messages are queued, so nothing reaches the handler until the events are run. Checking the
    // list without this would pass even if a pursuit had been asked for.
    EventManager::RunEvents();
    EXPECT_TRUE(gForcedHeats.empty());
    EXPECT_TRUE(cops.lockouts.empty());
    // The player's own car: the next check (the 23rd think) starts one.
    player.emplace(Simable(car));
    perp->Update(kThink);
    EventManager::RunEvents();
    ASSERT_EQ(gForcedHeats.size(), 1u);
    EXPECT_EQ(gForcedHeats[0], 2);
    EXPECT_EQ(cops.lockouts, std::vector<bool>{false});
    // Thinks 24 to 33 stay quiet and the 34th checks again, eleven after the 23rd.
    for (int i = 0; i < 10; ++i)
        perp->Update(kThink);
    EventManager::RunEvents();
    EXPECT_EQ(gForcedHeats.size(), 1u);
    perp->Update(kThink); // the eleventh
    EventManager::RunEvents();
    EXPECT_EQ(gForcedHeats.size(), 2u);

    // Not while racing, nor with spawning off, nor while in a pursuit.
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing);
    // Eleven thinks are one full interval between checks, so a start that was not held back would
    // show up in each of these three blocks. Each condition is lifted before the next is set, so
    // each one is tested alone.
    for (int i = 0; i < 11; ++i)
        perp->Update(kThink);
    race.reset();
    cops.spawning = false;
    for (int i = 0; i < 11; ++i)
        perp->Update(kThink);
    cops.spawning = true;
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    for (int i = 0; i < 11; ++i)
        perp->Update(kThink);
    perp->SetPursuit(nullptr);
    EventManager::RunEvents();
    EXPECT_EQ(gForcedHeats.size(), 2u);
    // The handler would otherwise stay on the port and add to the list in later tests.
    Vexil::Handler::Destroy(handler);
}

TEST_F(AIPerpVehicleTest, ABustedDriverIsHeldStill)
{
    Start();
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    pursuit.busted = true;
    perp->SetPursuit(&pursuit);
    IInput *input = perp->GetInput();
    ASSERT_NE(input, nullptr);
    // Gas and steering are set to something other than 0 first, so the zeros below show that the
    // AI overwrote them.
    input->SetControlGas(1.0f);
    input->SetControlSteering(0.5f);
    perp->Update(kThink);
    EXPECT_EQ(input->GetControls().fGas, 0.0f);
    EXPECT_EQ(input->GetControls().fBrake, 1.0f);
    EXPECT_EQ(input->GetControls().fSteering, 0.0f);
    EXPECT_EQ(input->GetControls().fHandBrake, 1.0f);
    EXPECT_FALSE(input->GetControls().fNOS);
    perp->SetPursuit(nullptr);
}

TEST_F(AIPerpVehicleTest, CostsAndReputationAreKeptOnlyWhereTheGameCountsThem)
{
    Start();
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->AddCostToState(100); // no race status
    perp->AddToPendingRepPointsNormal(5);
    EXPECT_EQ(perp->GetCostToState(), 0);
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 0);

    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    // Roaming in a career isn't enough: without a pursuit the cost is dropped.
    perp->AddCostToState(100); // no pursuit
    EXPECT_EQ(perp->GetCostToState(), 0);
    perp->SetPursuit(&pursuit);
    perp->AddCostToState(100);
    EXPECT_EQ(perp->GetCostToState(), 100);
    // The same amount is also passed to the pursuit, which keeps its own total of the damage.
    EXPECT_EQ(pursuit.propertyDamage, 100);
    perp->AddToPendingRepPointsNormal(5);
    perp->AddToPendingRepPointsFromCopDestruction(7);
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 5);
    EXPECT_EQ(perp->GetPendingRepPointsFromCopDestruction(), 7);

    // The pursuit is still attached, so only the kind of race can be what stops the counting here.
    // The totals from before stay as they were.
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing, GRace::kRaceType_Circuit);
    perp->AddCostToState(100);
    perp->AddToPendingRepPointsNormal(5);
    EXPECT_EQ(perp->GetCostToState(), 100);
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 5);
    // A challenge is also a quick race, but one that counts: 100 + 100 = 200 and 5 + 5 = 10.
    Race(GRace::kRaceContext_QuickRace, GRaceStatus::kPlayMode_Racing, GRace::kRaceType_Challenge);
    perp->AddCostToState(100);
    perp->AddToPendingRepPointsNormal(5);
    EXPECT_EQ(perp->GetCostToState(), 200);
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 10);
    perp->ClearPendingRepPoints();
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 0);
    EXPECT_EQ(perp->GetPendingRepPointsFromCopDestruction(), 0);
    perp->SetPursuit(nullptr);

    perp->Set911CallTime(8.0f);
    // A shorter time set later does not replace the longer one, so 8 s stays and the next Update
    // of 1 s brings it down to 7.
    perp->Set911CallTime(5.0f);
    EXPECT_EQ(perp->Get911CallTime(), 8.0f);
    perp->Update(1.0f);
    EXPECT_FLOAT_EQ(perp->Get911CallTime(), 7.0f);
}

TEST_F(AIPerpVehicleTest, BeingPursuedMeansSomePursuitTargetsThisCar)
{
    Start();
    const int other = scenario->AddVehicle("AIVehicle", {1.75f, 0.5f, 60.0f}, kNorth);
    ASSERT_NE(scenario->AI(other), nullptr);
    EXPECT_FALSE(Perp()->IsBeingPursued());
    FakePursuit pursuit;
    AITarget *target = scenario->AI(other)->GetTarget();
    // The pursuit is never handed to the probe, so the answer has to come from looking through the
    // pursuits that exist and comparing their targets. A pursuit after another car must not count.
    pursuit.target = target;
    target->Aquire(Simable(other));
    EXPECT_FALSE(Perp()->IsBeingPursued());
    target->Aquire(Simable(car));
    EXPECT_TRUE(Perp()->IsBeingPursued());
}

// The driver rams a police car at 17 m/s; a second later that car hits another one at 17 m/s.
TEST_F(AIPerpVehicleTest, ARamChainCostsTheDirectHitAndOneLinkThenStops)
{
    Start();
    scenario->Step(150); // time 0, where a broken chain restarts, lies 2.5 s back
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    const int copA = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 110.0f}, kNorth, DRIVER_TRAFFIC, kCopCar);
    const int copB = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 130.0f}, kNorth, DRIVER_TRAFFIC, kCopCar);
    ASSERT_NE(scenario->AI(copB), nullptr);
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    GInfractionManager infractions;
    // These three settings make the ram a witnessed one in the player's own pursuit; the assault
    // check below relies on them.
    pursuit.inSight = true;
    pursuit.playerPursuit = true;
    pursuit.minDistance = 10.0f;
    ISimable *me = Simable(car);
    ISimable *a = Simable(copA);
    ISimable *b = Simable(copB);
    HCAUSE__ *cause = perp->ICause::GetInstanceHandle();

    Sim::Collision::Info ram = {};
    ram.objA = me->GetInstanceHandle();
    ram.objB = a->GetInstanceHandle();
    // Normal, velocities and closing speed have to agree with each other: A drives along +z at 20
    // m/s into B at 3 m/s, so they close at 17 m/s and the normal points back along -z.
    ram.normal = {0.0f, 0.0f, -1.0f}; // from B towards A
    ram.objAVel = {0.0f, 0.0f, 20.0f};
    ram.objBVel = {0.0f, 0.0f, 3.0f};
    ram.closingVel = {0.0f, 0.0f, 17.0f};
    perp->OnCausedCollision(ram, me, a);
    EXPECT_EQ(perp->GetCostToState(), 1000); // max(50, 50 x trunc(40 x 0.5))
    EXPECT_EQ(a->GetCausality(), cause);
    // Being marked with the current time is what makes the rammed car a link that can pass on
    // blame shortly afterwards.
    EXPECT_EQ(a->GetCausalityTime(), Sim::GetTime());
    EXPECT_TRUE(scenario->Vehicle(copA)->Find<IPursuitAI>()->GetDamagedByPerp());
    EXPECT_EQ(pursuit.copsDamaged, 1);
    EXPECT_EQ(infractions.mInfractions, static_cast<unsigned int>(GInfractionManager::kInfraction_Assault));

    // Sixty steps are one second, so the first cop's blame is still fresh when it hits the second
    // one.
    scenario->Step(60);
    // Copies the ram's speeds and normal and changes only the two cars, so the lower cost comes
    // from this being an indirect hit.
    Sim::Collision::Info link = ram;
    link.objA = a->GetInstanceHandle();
    link.objB = b->GetInstanceHandle();
    perp->OnCausedCollision(link, a, b);
    EXPECT_EQ(perp->GetCostToState(), 1250); // 500 scaled: 50 x trunc(10 x 0.5)
    EXPECT_EQ(b->GetCausality(), cause);
    EXPECT_EQ(b->GetCausalityTime(), 0.0f); // not a ramming hit: the chain ends here
    EXPECT_FALSE(scenario->Vehicle(copB)->Find<IPursuitAI>()->GetDamagedByPerp()); // only direct hits mark a cop

    Sim::Collision::Info next = link;
    next.objA = b->GetInstanceHandle();
    next.objB = a->GetInstanceHandle();
    // The second cop carries a blame time of 0, by now about 3.5 s old, so its hit on the first
    // cop adds nothing. Without that cut-off two cops bumping each other could charge the driver
    // over and over.
    perp->OnCausedCollision(next, b, a);
    EXPECT_EQ(perp->GetCostToState(), 1250);
    // The pursuit was told exactly what the driver was charged: 1000 + 250.
    EXPECT_EQ(pursuit.propertyDamage, 1250);
    perp->SetPursuit(nullptr);
}

struct RamCase
{
    const char *name;
    bool driverIsA;       // the driver is object A of the collision
    float myVel, hisVel;  // m/s along +z
    // Given separately from the two velocities, because the case decides both who brings the speed
    // and how hard the cars meet.
    float closingSpeed;   // m/s
    int cost;
    int copsDamaged = 1; // above 4 m/s of closing speed a direct hit damages the cop
};

class AIPerpVehicleRamTest : public AIPerpVehicleTest, public ::testing::WithParamInterface<RamCase>
{
};

TEST_P(AIPerpVehicleRamTest, ADirectHitOnACopCostsByRammingAndSpeed)
{
    const RamCase &c = GetParam();
    Start();
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    const int cop = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 110.0f}, kNorth, DRIVER_TRAFFIC, kCopCar);
    ASSERT_NE(scenario->AI(cop), nullptr);
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    ISimable *me = Simable(car);
    ISimable *him = Simable(cop);
    Sim::Collision::Info hit = {};
    // The normal points from B towards A; the driver drives north into the cop ahead.
    hit.objA = (c.driverIsA ? me : him)->GetInstanceHandle();
    // When the driver is object B, handles, normal and velocities all change sides together. The
    // call below still passes the driver first, so the AI has to work out from the handles which
    // side is his.
    hit.objB = (c.driverIsA ? him : me)->GetInstanceHandle();
    hit.normal = {0.0f, 0.0f, c.driverIsA ? -1.0f : 1.0f};
    hit.objAVel = {0.0f, 0.0f, c.driverIsA ? c.myVel : c.hisVel};
    hit.objBVel = {0.0f, 0.0f, c.driverIsA ? c.hisVel : c.myVel};
    hit.closingVel = {0.0f, 0.0f, c.closingSpeed};
    perp->OnCausedCollision(hit, me, him);
    EXPECT_EQ(perp->GetCostToState(), c.cost);
    EXPECT_EQ(pursuit.copsDamaged, c.copsDamaged);
    // A ram passes the chain on; being hit ends it.
    EXPECT_EQ(him->GetCausalityTime(), c.cost != 0 ? Sim::GetTime() : 0.0f);
    perp->SetPursuit(nullptr);
}

// What costs is the driver's own share of the speed. 20 m/s into a cop at 3 costs 1000 from either
// side, while 3 m/s met by a cop at 20 costs nothing, and neither does 10 against 10. Those two
// free cases still count the cop as damaged, since they close at 17 and 20 m/s, above 4.
const RamCase kRamCases[] = {
    {"RamAsA", true, 20.0f, 3.0f, 17.0f, 1000},
    {"RamAsB", false, 20.0f, 3.0f, 17.0f, 1000},
    {"HitByAFasterCop", true, 3.0f, -20.0f, 17.0f, 0},
    {"SlowRamStillCostsOneStep", true, 5.0f, 0.0f, 5.0f, 50},
    {"BarelyARamCostsOneStepToo", true, 4.5f, 0.0f, 4.5f, 50},
    {"TooSlowToDamageTheCop", true, 3.0f, 0.0f, 3.0f, 50, 0},
    {"ClosingEvenlyIsNoRam", true, 10.0f, -10.0f, 20.0f, 0},
    {"FullSpeedRam", true, 40.0f, 0.0f, 40.0f, 2000},
};
INSTANTIATE_TEST_SUITE_P(Hits, AIPerpVehicleRamTest, ::testing::ValuesIn(kRamCases),
                         [](const ::testing::TestParamInfo<RamCase> &info) { return info.param.name; });

TEST_F(AIPerpVehicleTest, AnExplosionCostsAPoliceCarAndPassesTheBlameOn)
{
    Start();
    // Three seconds have to pass first, so that an explosion dated 2.5 s ago still has a time
    // above 0.
    scenario->Step(180);
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    const int cop = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 110.0f}, kNorth, DRIVER_TRAFFIC, kCopCar);
    const int other = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 130.0f}, kNorth);
    ASSERT_NE(scenario->AI(other), nullptr);
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    const float now = Sim::GetTime();
    FakeExplosion recent(now - 1.5f);
    perp->OnCausedExplosion(&recent, Simable(other)); // not a police car: no cost
    EXPECT_EQ(perp->GetCostToState(), 0);
    // An explosion 1.5 s old still costs the driver 2000, while the one 2.5 s old further down
    // costs nothing more. The limit lies between the two.
    perp->OnCausedExplosion(&recent, Simable(cop));
    EXPECT_EQ(perp->GetCostToState(), 2000);
    EXPECT_EQ(Simable(cop)->GetCausality(), perp->ICause::GetInstanceHandle());
    // The cop takes over the time of the explosion's cause, not the current time, so a chain of
    // blasts keeps ageing from the driver's own act.
    EXPECT_EQ(Simable(cop)->GetCausalityTime(), now - 1.5f);
    FakeExplosion old(now - 2.5f);
    perp->OnCausedExplosion(&old, Simable(cop));
    EXPECT_EQ(perp->GetCostToState(), 2000);
    // The blame is passed on, with its old time, even though the cost is no longer charged.
    EXPECT_EQ(Simable(cop)->GetCausalityTime(), now - 2.5f);
    perp->SetPursuit(nullptr);
}

// A ramming hit on a traffic car: the time, the pursuit's and the racer's counts, and the
// witnessed hit-and-run; a cop not yet chasing anyone takes the human driver as its target.
TEST_F(AIPerpVehicleTest, RammingTrafficAndIdleCopsIsNoticed)
{
    Start(DRIVER_HUMAN);
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    const int traffic = scenario->AddVehicle("AIVehicleTraffic", {-1.75f, 0.5f, 110.0f}, kNorth);
    const int cop = scenario->AddVehicle("AIVehicle", {-1.75f, 0.5f, 130.0f}, kNorth, DRIVER_TRAFFIC, kCopCar);
    ASSERT_NE(scenario->AI(traffic), nullptr);
    ASSERT_NE(scenario->AI(cop), nullptr);
    PerpProbe *perp = Perp();
    // The racer entry has to exist and be given to the AI, as the count of traffic cars hit is
    // kept there as well as in the pursuit.
    GRacerInfo *racer = race->AddSimablePlayer(Simable(car));
    perp->SetRacerInfo(racer);
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    GInfractionManager infractions;
    pursuit.inSight = true;
    pursuit.playerPursuit = true;
    pursuit.minDistance = 10.0f;
    ISimable *me = Simable(car);

    Sim::Collision::Info hit = {};
    hit.objA = me->GetInstanceHandle();
    hit.objB = Simable(traffic)->GetInstanceHandle();
    hit.normal = {0.0f, 0.0f, -1.0f};
    // The traffic car's velocity is left at zero by the initialiser, so the whole 12 m/s is the
    // driver's.
    hit.objAVel = {0.0f, 0.0f, 12.0f};
    hit.closingVel = {0.0f, 0.0f, 12.0f};
    perp->OnCausedCollision(hit, me, Simable(traffic));
    EXPECT_EQ(perp->GetLastTrafficHitTime(), Sim::GetTime());
    EXPECT_EQ(pursuit.trafficHits, 1);
    EXPECT_EQ(racer->mNumTrafficCarsHit, 1);
    EXPECT_EQ(infractions.mInfractions, static_cast<unsigned int>(GInfractionManager::kInfraction_HitAndRun));
    // Hitting traffic is counted and is an infraction, but it adds no cost.
    EXPECT_EQ(perp->GetCostToState(), 0);
    hit.closingVel = {0.0f, 0.0f, 3.0f}; // a nudge
    // At 3 m/s the hit is too gentle, so the count stays at 1.
    perp->OnCausedCollision(hit, me, Simable(traffic));
    EXPECT_EQ(pursuit.trafficHits, 1);

    AITarget *copTarget = scenario->AI(cop)->GetTarget();
    // Cleared so that the cop has nobody to chase; the check further down then shows that the hit
    // itself gave it the driver as its target.
    copTarget->Clear();
    ASSERT_FALSE(copTarget->IsValid());
    hit.objB = Simable(cop)->GetInstanceHandle();
    // The nudge left the closing speed at 3 m/s, so it is raised again before the cop is hit.
    hit.closingVel = {0.0f, 0.0f, 12.0f};
    perp->OnCausedCollision(hit, me, Simable(cop));
    EXPECT_TRUE(copTarget->IsValid());
    EXPECT_EQ(copTarget->GetSimable(), me);
    perp->SetPursuit(nullptr);
}

TEST_F(AIPerpVehicleTest, APropCostsWhatItIsWorthUnlessItWasKnockedLooseBefore)
{
    Start(DRIVER_RACER, &AddCrate);
    scenario->Step(180);
    Race(GRace::kRaceContext_Career, GRaceStatus::kPlayMode_Roaming);
    PerpProbe *perp = Perp();
    FakePursuit pursuit;
    perp->SetPursuit(&pursuit);
    GInfractionManager infractions;
    pursuit.inSight = true;
    pursuit.playerPursuit = true;
    pursuit.minDistance = 10.0f;
    ISimable *me = Simable(car);
    // Three props of the same worth: a whole one, a whole one that will be reported as already
    // loose, and a part of a larger one. They differ only in what the test is about.
    FakeProp crate("crate", true);
    FakeProp loose("crate", true);
    FakeProp piece("crate", false);
    Sim::Collision::Info hit = {};
    hit.objA = me->GetInstanceHandle();
    hit.closingVel = {0.0f, 0.0f, 10.0f};

    hit.objB = crate.GetInstanceHandle();
    perp->OnCausedCollision(hit, me, &crate);
    EXPECT_EQ(perp->GetCostToState(), 300);
    EXPECT_EQ(infractions.mInfractions, static_cast<unsigned int>(GInfractionManager::kInfraction_Damage));
    EXPECT_EQ(crate.cause, perp->ICause::GetInstanceHandle());
    EXPECT_EQ(crate.causeTime, Sim::GetTime()); // props pass the chain on

    // Cleared because the flags add up; otherwise the first crate's infraction would hide whether
    // the part caused one.
    infractions.mInfractions = 0;
    hit.objB = piece.GetInstanceHandle();
    perp->OnCausedCollision(hit, me, &piece); // a part of a prop: a cost, no infraction
    // The part costs as much as the whole crate: 300 + 300 = 600.
    EXPECT_EQ(perp->GetCostToState(), 600);
    EXPECT_EQ(infractions.mInfractions, 0u);

    hit.objB = loose.GetInstanceHandle();
    // The flag names side B because the prop is object B in this collision. It is set last, so the
    // two hits before it are judged without it.
    hit.flags = Sim::Collision::Info::kObjBDetached;
    perp->OnCausedCollision(hit, me, &loose);
    EXPECT_EQ(perp->GetCostToState(), 600);
    EXPECT_EQ(loose.cause, nullptr); // not even blamed
    perp->SetPursuit(nullptr);
}

} // namespace ai_perp_vehicle_test
