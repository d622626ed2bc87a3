#include "police/ai_vehicle_helicopter.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/chunk.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "data/resource_file.h"
#include "main/timer.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/ai_action_heli.h"
#include "render/eview.h"
#include "render/display_frame.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "speech/jvx_air_support.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"
#include "support/ai_scenario.h"
#include "support/param_map_writer.h"
#include "support/pursuit_fake.h"
#include "support/pursuit_writer.h"
#include "support/track_writer.h"
#include "track/rain.h"
#include "track/visible_section.h"
#include "vehicle/isimple_chopper.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ai_helicopter_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::AIScenario;

// North is +z in every test, so a distance ahead of the helicopter is simply added to z.
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
constexpr const char *kPerpCar = "perpcar";
constexpr const char *kHeliCar = "copheli";
// Differs from the 30 s a new helicopter reports, so the fuel test can tell the level's value from
// the starting one.
constexpr float kFuel = 12.0f;          // s of HeliFuelTime in every test level
constexpr float kSearchRadius = 100.0f; // m, SearchModeRoadblockRadius

// The test levels and their heliLOSdistance (none: not written).
struct HeliLevel
{
    const char *name;
    std::optional<float> los;
};
// Zero, negative and unwritten are separate cases: the sight test expects 0 to leave just the
// visual sphere, while a negative or unwritten distance gives 250 m.
const HeliLevel kLevels[] = {
    {"heli_los0", 0.0f}, {"heli_losneg", -1.0f}, {"heli_losnone", std::nullopt}, {"heli_los100", 100.0f}};

// The chased driver, in the damage slot of the perpetrator's car.
class HeliTestPerp : public Behavior, public IPerpetrator
{
  public:
    // IPerpetrator is built on the same owner as the behaviour, which is how Perp() can find this
    // object again through the vehicle.
    explicit HeliTestPerp(const BehaviorParams &params) : Behavior(params, 1), IPerpetrator(params.fowner) {}
    // Apart from the pursuit level and the hidden flag, these overrides return fixed neutral
    // answers or drop what they are handed, so those two members are a test's levers on the
    // driver.
    void Reset() override {}
    float GetHeat() const override { return 1.0f; }
    void SetHeat(float) override {}
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { return nullptr; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return level; }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return nullptr; }
    void AddCostToState(int) override {}
    int GetCostToState() const override { return 0; }
    void SetCostToState(int) override {}
    bool IsRacing() const override { return false; }
    bool IsBeingPursued() const override { return false; }
    bool IsHiddenFromCars() const override { return false; }
    bool IsHiddenFromHelicopters() const override { return hidden; }
    // Leaves the float argument unwritten, so a caller gets no amount along with the false.
    bool IsPartiallyHidden(float &) const override { return false; }
    void AddToPendingRepPointsFromCopDestruction(int) override {}
    void AddToPendingRepPointsNormal(int) override {}
    int GetPendingRepPointsNormal() const override { return 0; }
    int GetPendingRepPointsFromCopDestruction() const override { return 0; }
    void ClearPendingRepPoints() override {}
    void SetRacerInfo(GRacerInfo *) override {}
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    float GetLastTrafficHitTime() const override { return 0.0f; }
    void Set911CallTime(float) override {}
    float Get911CallTime() const override { return 0.0f; }

    bool hidden = false;
    // Not owned: it points at an entry of the fixture's levels map, and is null until AddPerp sets
    // it.
    const Attrib::Gen::pursuitlevels *level = nullptr;
};

Behavior *MakeHeliTestPerp(const BehaviorParams &params)
{
    return new HeliTestPerp(params);
}
// Registers the factory under the name that SetUp gives as the perpetrator car's damage mechanic.
// The two strings have to match, or the car gets no HeliTestPerp and Perp() has nothing to return.
Behavior::Prototype gHeliTestPerp(UCrc32("HeliTestPerp"), &MakeHeliTestPerp);

// The first local player, in the perpetrator's car.
class Player : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    // Joins both the list of all players and the list of local ones, so code that looks up the
    // first local player finds this one and, through GetSimable, its car.
    explicit Player(ISimable *simable) : simtest::TestEntity(1), FakeIPlayer(this), mCar(simable)
    {
        IPlayer::AddToList(PLAYER_ALL);
        IPlayer::AddToList(PLAYER_LOCAL);
    }
    // Leaves the lists on destruction, so that they do not keep a pointer to a dead player into
    // the next test.
    ~Player() override { IPlayer::UnList(); }
    ISimable *GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    PlayerSettings *GetSettings() const override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }

  private:
    ISimable *mCar;
};

// The helicopter's pursuit: sight, skid hits and the last known place as the test sets them.
class FakePursuit : public testsupport::AttachablePursuitFake
{
  public:
    // The defaults describe a chase in plain view with skid hits off; a test changes a field and
    // the next update sees it, since the getters read these members directly.
    bool inSight = true;
    bool skidHits = false;
    UMath::Vector3 lastKnown = {0.0f, 0.0f, 0.0f};

    bool IsPerpInSight() const override { return inSight; }
    bool SkidHitEnabled() const override { return skidHits; }
    const UMath::Vector3 &GetLastKnownLocation() const override { return lastKnown; }
};

testsupport::SimHarness::Extra HeliExtra()
{
    return testsupport::PursuitExtra(
        testsupport::StandardPursuitFixture(),
        [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
        {
            schema.Class("pursuitlevels").Field("heliLOSdistance", "float").Field("HeliFuelTime", "float");
            for (const HeliLevel &level : kLevels)
            {
                testsupport::PursuitLevelsDesc desc;
                desc.name = level.name;
                desc.SearchModeRoadblockRadius = kSearchRadius;
                testsupport::CollectionDesc &c = testsupport::AddPursuitLevels(vault, desc);
                c.Set("HeliFuelTime", kFuel);
                // For heli_losnone the field is left out altogether instead of being given a
                // default, which is what exercises the unwritten case.
                if (level.los)
                    c.Set("heliLOSdistance", *level.los);
            }
            schema.Class("chopperspecs")
                .Field("MAX_SPEED_MPS", "float")
                .Field("PITCH_ANG", "float")
                .Field("PITCH_ALIGN_SCALE", "float")
                .Field("ROLL_ANG", "float")
                .Field("ROLL_ALIGN_SCALE", "float");
            vault.ExportClass("chopperspecs");
            vault.Collection("chopperspecs", "default")
                .Set("MAX_SPEED_MPS", 90.0f)
                .Set("PITCH_ANG", 1.0f)
                .Set("PITCH_ALIGN_SCALE", 5.0f)
                .Set("ROLL_ANG", 1.0f)
                .Set("ROLL_ALIGN_SCALE", 5.0f);
        });
}

// Starts from the ordinary scenario car and replaces its class and engine; the engine is what
// gives the vehicle the ISimpleChopper interface the steering tests read.
testsupport::CarDesc HeliCar()
{
    return testsupport::ScenarioCar(kHeliCar)
        .Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CHOPPER"))
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "SimpleChopper");
}

UMath::Vector3 Add(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Height is left out because the search points lie 5 m above their centre, which would otherwise
// lengthen the measured radius.
float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class HeliAITest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scenario = std::make_unique<AIScenario>(
            testsupport::ChaseRouteMap(),
            std::vector<testsupport::CarDesc>{
                testsupport::ScenarioCar(kPerpCar).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "HeliTestPerp"), HeliCar()},
            HeliExtra());
        ASSERT_TRUE(scenario->IsReady());
        // The levels are looked up by key once the scenario is ready, because HeliExtra puts them
        // into the data that the scenario loads.
        for (const HeliLevel &level : kLevels)
        {
            levels[level.name] = std::make_unique<Attrib::Gen::pursuitlevels>(Attrib::StringToKey(level.name));
            ASSERT_TRUE(levels[level.name]->IsValid()) << level.name;
        }
    }
    // The order matters: helicopters let go of the fake pursuit, the car lets go of the player,
    // and the speech lets go of its voice, each before the thing it points at is destroyed.
    // Globals come last, once the scenario can no longer use them.
    void TearDown() override
    {
        // A test may have killed a helicopter that is still on this list, so each one is looked up
        // among the living before it is called.
        for (AIVehicleHelicopter *heli : attached)
            if (Alive(heli))
                heli->OnOwnerDetached(&pursuit);
        // The car is missing if a test destroyed it; otherwise its link to the player is cleared
        // before the player is killed.
        if (player != nullptr && scenario->Vehicle(perp) != nullptr)
            scenario->Vehicle(perp)->AttachEntity(nullptr);
        if (player != nullptr)
            player->Kill();
        // mHeli points into the voice member, so it has to be cleared before the voice is reset.
        if (SoundAI::Get() != nullptr)
            SoundAI::Get()->mHeli = nullptr;
        voice.reset();
        speech.reset();
        scenario.reset();
        // Rain and cameras that tests hang on this view are locals of the test body, so the view
        // must not keep their addresses.
        eViews[EVIEW_PLAYER1].Precipitation = nullptr;
        eViews[EVIEW_PLAYER1].pCamera = savedCamera;
        bIgnoreHeliSheet = 0;
        eFrameCounter = savedFrame;
        WorldTimer = savedWorld;
    }

    // The perpetrator's car, driven by the local player, on the ground at (x, z).
    int AddPerp(float x, float z, const char *level = "heli_los100")
    {
        // Created as a human-driven car with an empty AI, so nothing but the test and the physics
        // moves it.
        perp = scenario->AddVehicle("AIVehicleEmpty", {x, 0.5f, z}, kNorth, DRIVER_HUMAN, kPerpCar);
        EXPECT_GE(perp, 0);
        // The name has to be one from kLevels: the map's operator[] would add an empty entry for
        // any other and leave the driver with a null level.
        Perp()->level = levels[level].get();
        player = new Player(scenario->Vehicle(perp));
        scenario->Vehicle(perp)->AttachEntity(player);
        return perp;
    }
    // A helicopter facing north, put at the point in the air.
    AIVehicleHelicopter *AddHeli(const UMath::Vector3 &at)
    {
        const int i = scenario->AddVehicle("AIVehicleHelicopter", at, kNorth, DRIVER_COP, kHeliCar);
        EXPECT_GE(i, 0);
        helis.push_back(i);
        // Placing it again after creation pins it to the exact point, at rest, and refreshes the
        // target records.
        Place(i, at);
        return Heli(i);
    }
    // Gives null when the AI at this index is not a helicopter, which is why tests assert the
    // result before using it.
    AIVehicleHelicopter *Heli(int i) const { return dynamic_cast<AIVehicleHelicopter *>(scenario->AI(i)); }
    // Valid only after AddPerp has set perp; the unchecked cast relies on the car having been
    // built with the HeliTestPerp mechanic.
    HeliTestPerp *Perp() const { return static_cast<HeliTestPerp *>(scenario->Vehicle(perp)->Find<IPerpetrator>()); }
    IRigidBody *Body(int i) const { return scenario->Vehicle(i)->GetRigidBody(); }
    // Moves a car, at rest, and brings every target record up to date with it.
    void Place(int i, const UMath::Vector3 &at, const UMath::Vector3 &velocity = {0.0f, 0.0f, 0.0f})
    {
        Body(i)->SetPosition(at);
        Body(i)->SetLinearVelocity(velocity);
        // Targets keep their own copy of where a car is, so without this the AI would go on
        // reasoning about the old place.
        AITarget::TrackAll();
    }
    // The perpetrator at d metres north (south when negative) of the point, level with it.
    void PlacePerpFrom(const UMath::Vector3 &from, float d) { Place(perp, {from.x, from.y, from.z + d}); }
    // Calls the attach notification directly and remembers the helicopter, so that TearDown can
    // send the matching detach.
    void Attach(AIVehicleHelicopter *heli)
    {
        heli->OnOwnerAttached(&pursuit);
        attached.push_back(heli);
    }
    // Compares addresses without reading through the pointer, so it may be asked about a
    // helicopter that has already been destroyed.
    bool Alive(AIVehicleHelicopter *heli) const
    {
        for (int i = 0; i < scenario->VehicleCount(); ++i)
            if (scenario->AI(i) == heli)
                return true;
        return false;
    }
    // The helicopter's first pursuit action, its goal begun by a pursuit of the perpetrator.
    AIActionHeliPursuit *StartChase(AIVehicleHelicopter *heli)
    {
        // The first argument is null because the chase needs no other vehicle here; tests that
        // want the fake pursuit consulted call Attach before this.
        heli->StartPursuit(nullptr, scenario->Vehicle(perp));
        EXPECT_TRUE(heli->IsCurrentGoal(UCrc32("AIGoalHeliPursuit")));
        // Null if no goal was set or its current action is of another kind, so callers assert the
        // result.
        return heli->GetGoal() != nullptr ? dynamic_cast<AIActionHeliPursuit *>(heli->GetGoal()->GetCurrentAction())
                                          : nullptr;
    }
    // A voice for the helicopter, with the police speech running.
    void StartSpeech()
    {
        speech = std::make_unique<SoundAI>();
        voice.emplace(SpeakerID::Heli, nullptr, Type_speaker_battalion_Air_Support,
                      Type_speaker_call_sign_id_CallSign01);
        // The voice has to exist first, since this stores its address; the optional must not be
        // refilled while the speech uses it.
        speech->mHeli = &*voice;
    }
    static ISimpleChopper *Chopper(AIVehicleHelicopter *heli)
    {
        // Stays null if the vehicle does not offer the interface; the callers use the result at
        // once, so the helicopter has to be one made from HeliCar().
        ISimpleChopper *chopper = nullptr;
        heli->GetVehicle()->QueryInterface(&chopper);
        return chopper;
    }
    // Reads back the velocity the last OnDriving asked of the flight model, which is the request
    // and not the body's actual motion.
    UMath::Vector3 DesiredVelocity(AIVehicleHelicopter *heli) const
    {
        UMath::Vector3 v = {0.0f, 0.0f, 0.0f};
        Chopper(heli)->GetDesiredVelocity(v);
        return v;
    }

    // Initialised with the fixture object, so it holds the value from before SetUp runs and
    // creates the scenario.
    int savedFrame = eFrameCounter;
    Timer savedWorld = WorldTimer;
    Camera *savedCamera = eViews[EVIEW_PLAYER1].pCamera;
    std::unique_ptr<AIScenario> scenario;
    // Owns the levels that HeliTestPerp refers to by plain pointer, so entries must stay put while
    // a scenario runs.
    std::map<std::string, std::unique_ptr<Attrib::Gen::pursuitlevels>> levels;
    FakePursuit pursuit;
    std::vector<AIVehicleHelicopter *> attached;
    std::vector<int> helis;
    int perp = -1;
    Player *player = nullptr;           // an entity: Kill releases it
    std::optional<JVXAirSupport> voice; // held here, not in the sound AI's actor pool
    std::unique_ptr<SoundAI> speech;
};
} // namespace

// ---- Sight ----

struct SightCase
{
    const char *level;
    bool inPursuit;
    float distance; // m north of the helicopter, south when negative
    bool seen;
};

// Walks one target through a list of distances, changing the level row by row. The rows at 70 m
// ahead and 74 m behind are both seen while 100 m behind is not, which brackets the sphere between
// 74 and 100 m.
TEST_F(HeliAITest, SightReachesTheLevelsRangeAheadAndTheVisualSphereAllRound)
{
    // At the height the car is then given, so the distance between them is exactly the row's
    // offset along z.
    const UMath::Vector3 at = {0.0f, 0.6f, 5.0f};
    AddPerp(0.0f, 20.0f);
    AIVehicleHelicopter *heli = AddHeli(at);
    ASSERT_NE(heli, nullptr);
    AITarget target(nullptr);
    target.Aquire(scenario->Vehicle(perp));
    // Each row's target lies more than 20 m from the last one seen, so the memory never answers.
    const SightCase cases[] = {
        {"heli_los0", false, 200.0f, true},                                          // no pursuit: 250 m
        {"heli_los0", true, 70.0f, true},                                            // the sphere
        {"heli_los0", true, 100.0f, false},                                          // 0: the sphere only
        {"heli_losneg", true, 200.0f, true},                                         // negative: 250 m
        {"heli_losneg", true, 230.0f, true},   {"heli_losnone", true, 130.0f, true}, // not written: 250 m
        {"heli_los100", true, 105.0f, false}, // beyond the range, 30 m from the last sighting
        {"heli_los100", true, 60.0f, true},    {"heli_los100", true, 99.0f, true},
        {"heli_los100", true, 125.0f, false},  // 26 m from the last sighting
        {"heli_los100", true, -74.0f, true},   // behind, inside the sphere
        {"heli_los100", true, -100.0f, false}, // behind, beyond the sphere
    };
    for (const SightCase &c : cases)
    {
        // The pursuit is attached once and stays, so rows without a pursuit have to stand before
        // the first row that has one.
        if (c.inPursuit && attached.empty())
            Attach(heli);
        Perp()->level = levels[c.level].get();
        PlacePerpFrom(at, c.distance);
        EXPECT_EQ(heli->CanSeeTarget(&target), c.seen) << c.level << " at " << c.distance;
    }
}

// Checks the memory of the last sighting: a target that can no longer be seen directly still
// counts if it is within 20 m of where it was last seen and within 150 m of the helicopter.
TEST_F(HeliAITest, ATargetBehindNearItsLastSightingStillCountsAsSeen)
{
    AddPerp(0.0f, 70.0f);
    AIVehicleHelicopter *heli = AddHeli({0.0f, 0.6f, 10.0f});
    ASSERT_NE(heli, nullptr);
    Attach(heli);
    AITarget target(nullptr);
    target.Aquire(scenario->Vehicle(perp));
    ASSERT_TRUE(heli->CanSeeTarget(&target)); // 60 m ahead
    // Copied, so a later sighting cannot shift the point the steps below measure from.
    const UMath::Vector3 seenAt = heli->GetLastPlaceHeliSawPerp();
    EXPECT_FLOAT_EQ(seenAt.z, target.GetPosition().z);

    // The helicopter flies on: the target is behind it, beyond the sphere, and not line-tested.
    Place(helis[0], {0.0f, 0.6f, seenAt.z + 85.0f});
    EXPECT_TRUE(heli->CanSeeTarget(&target)); // at the last sighting
    PlacePerpFrom(seenAt, 15.0f);
    EXPECT_TRUE(heli->CanSeeTarget(&target)); // 15 m from it
    // At 25 m short of the sighting the target is 85 + 25 = 110 m behind the helicopter, out of
    // reach of the sphere as well as of the memory.
    PlacePerpFrom(seenAt, -25.0f);
    EXPECT_FALSE(heli->CanSeeTarget(&target)); // 25 m from it
    // Back on the sighting itself, so the memory's distance test passes and the 151 m to the
    // helicopter is what decides.
    PlacePerpFrom(seenAt, 0.0f);
    Place(helis[0], {0.0f, 0.6f, seenAt.z + 151.0f});
    EXPECT_FALSE(heli->CanSeeTarget(&target)); // beyond 150 m
}

// Hiding takes effect once sight is lost: the flag alone hides nothing, but after one failed look
// it holds the target unseen until the flag is cleared.
TEST_F(HeliAITest, APerpetratorHiddenFromHelicoptersStaysUnseenOnceLost)
{
    AddPerp(0.0f, 0.0f);
    const UMath::Vector3 at = {0.0f, 0.6f, 110.0f};
    AIVehicleHelicopter *heli = AddHeli(at);
    ASSERT_NE(heli, nullptr);
    Attach(heli);
    AITarget target(nullptr);
    target.Aquire(scenario->Vehicle(perp));
    Perp()->hidden = true;
    PlacePerpFrom(at, 30.0f);
    EXPECT_TRUE(heli->CanSeeTarget(&target)); // hiding, but never lost yet
    // From z 140 to z 10: 100 m behind the helicopter and 130 m from the last sighting, so neither
    // the sphere nor the memory can answer.
    PlacePerpFrom(at, -100.0f);
    EXPECT_FALSE(heli->CanSeeTarget(&target));
    EXPECT_TRUE(heli->IsPerpHiddenFromMe());
    PlacePerpFrom(at, 30.0f);
    EXPECT_FALSE(heli->CanSeeTarget(&target)); // in plain view, still lost
    Perp()->hidden = false;
    // Nothing has moved since the failed look, so clearing the flag is by itself enough to bring
    // the target back.
    EXPECT_TRUE(heli->CanSeeTarget(&target));
    EXPECT_FALSE(heli->IsPerpHiddenFromMe());
}

// Each obstacle is tried alone, with the target more than 20 m from its last sighting so that the
// memory cannot hide the result.
TEST_F(HeliAITest, TunnelsOverpassesAndTheGroundBlockTheLineOfSight)
{
    AddPerp(0.0f, 100.0f);
    AIVehicleHelicopter *heli = AddHeli({0.0f, 0.6f, 80.0f});
    ASSERT_NE(heli, nullptr);
    AITarget target(nullptr);
    target.Aquire(scenario->Vehicle(perp));
    ASSERT_TRUE(heli->CanSeeTarget(&target));

    Rain rain(&eViews[EVIEW_PLAYER1], RAIN);
    eViews[EVIEW_PLAYER1].Precipitation = &rain;
    // The overpass and tunnel flags are read from player 1's rain at the moment of the look, so
    // setting them needs no update in between.
    rain.inOverpass = 1;
    PlacePerpFrom(heli->GetPosition(), 45.0f); // 25 m from the last sighting
    EXPECT_FALSE(heli->CanSeeTarget(&target));
    rain.inOverpass = 0;
    rain.inTunnel = 1;
    EXPECT_FALSE(heli->CanSeeTarget(&target));
    rain.inTunnel = 0;
    EXPECT_TRUE(heli->CanSeeTarget(&target));

    // The target under the ground, 25 m from its last sighting: the ground's faces block the way.
    const UMath::Vector3 seen = heli->GetLastPlaceHeliSawPerp();
    Place(perp, {seen.x, -5.0f, seen.z - 25.0f});
    EXPECT_FALSE(heli->CanSeeTarget(&target));
}

// ---- Flight steering ----

struct VerticalCase
{
    // Height still to climb in metres, present vertical speed, and the expected command.
    float dy, vy, expected;
};

// The rows fit two gains inside the band: 5 times the height error when climbing and 3 times when
// descending, plus 2 or 1 times the vertical speed if it already points the right way. So (2, 3)
// gives 10 + 6 = 16 and (-2, -3) gives -6 - 3 = -9, while (2, -3) stays at 10. From 7 m up or 5 m
// down the command is the plain error.
TEST(HeliFlight, VerticalCommandStepsAtSevenAndMinusFiveMetres)
{
    const VerticalCase cases[] = {
        {6.9f, 0.0f, 34.5f}, {7.0f, 0.0f, 7.0f},   {-4.9f, 0.0f, -14.7f}, {-5.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f},
        {2.0f, 3.0f, 16.0f}, {2.0f, -3.0f, 10.0f}, {-2.0f, -3.0f, -9.0f}, {-2.0f, 3.0f, -6.0f}, {9.0f, 3.0f, 9.0f},
    };
    for (const VerticalCase &c : cases)
        EXPECT_NEAR(AIVehicleHelicopter::VerticalCommand(c.dy, c.vy), c.expected, 1e-5f) << c.dy << ", " << c.vy;
}

// Carries the vertical steps into OnDriving, with the helicopter at rest so that speed adds
// nothing: 6.9 m up asks for 5 x 6.9 = 34.5 m/s, and 7 m up for just 7.
TEST_F(HeliAITest, OnDrivingAsksTheFlightForTheVelocityAndFacingOfTheDestination)
{
    const UMath::Vector3 at = {0.0f, 30.0f, 50.0f};
    AIVehicleHelicopter *heli = AddHeli(at);
    ASSERT_NE(heli, nullptr);
    heli->SetDriveSpeed(10.0f);
    heli->SetLookAtPosition({10.0f, 30.0f, 50.0f});
    heli->SetDriveTarget({at.x, at.y + 6.9f, at.z});
    heli->OnDriving(1.0f / 60.0f);
    UMath::Vector3 v = DesiredVelocity(heli);
    EXPECT_NEAR(v.y, 34.5f, 1e-4f);
    EXPECT_NEAR(std::hypot(v.x, v.z), 0.0f, 1e-5f);
    UMath::Vector3 facing;
    Chopper(heli)->GetDesiredFacingVector(facing);
    // The facing is the plain offset to the look-at point, 10 m along x, and is not scaled to unit
    // length.
    EXPECT_NEAR(facing.x, 10.0f, 1e-4f);
    heli->SetDriveTarget({at.x, at.y + 7.0f, at.z});
    heli->OnDriving(1.0f / 60.0f);
    EXPECT_NEAR(DesiredVelocity(heli).y, 7.0f, 1e-4f);

    // Far ahead: the drive speed along the way, unchanged.
    heli->SetDriveSpeed(50.0f);
    heli->SetDriveTarget({at.x, at.y, at.z + 200.0f});
    heli->OnDriving(1.0f / 60.0f);
    v = DesiredVelocity(heli);
    EXPECT_NEAR(v.z, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 50.0f);
}

// The steering aims from a working position 0.45 s ahead, so a fast helicopter has to slow down
// before it reaches a near destination.
TEST_F(HeliAITest, ClosingFastOnANearDestinationCutsTheDriveSpeed)
{
    const UMath::Vector3 at = {0.0f, 30.0f, 50.0f};
    AIVehicleHelicopter *heli = AddHeli(at);
    ASSERT_NE(heli, nullptr);
    // At 40 m/s the working position is 0.45 x 40 = 18 m on, at z 68, against a destination at z
    // 70.
    Place(helis[0], at, {0.0f, 0.0f, 40.0f});
    heli->SetDriveSpeed(50.0f);
    // 2 m beyond the working position 18 m ahead: far inside the 27 m needed to stop from 40 m/s.
    heli->SetDriveTarget({at.x, at.y, at.z + 20.0f});
    heli->OnDriving(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 20.0f);
    const UMath::Vector3 v = DesiredVelocity(heli);
    EXPECT_NEAR(v.z, 2.0f, 1e-4f); // within 2 m the offset itself
}

// The camera's sphere spans z 37 to 51 on the helicopter's line of flight, so a straight run north
// from z 30 at 40 m/s meets it within the 0.2 s looked ahead.
TEST_F(HeliAITest, AHelicopterAboutToFlyIntoTheCameraIsTurnedAwayFromIt)
{
    // Player 1's camera at (0, 30, 40) looking north: the sphere of 7 m is centred 4 m ahead of it.
    Camera camera;
    *camera.GetPosition() = SimToWorldSpace(UMath::Vector3{0.0f, 30.0f, 40.0f});
    *camera.GetDirection() = SimToWorldSpace(kNorth);
    eViews[EVIEW_PLAYER1].pCamera = &camera;
    const UMath::Vector3 at = {0.0f, 30.0f, 30.0f};
    AIVehicleHelicopter *heli = AddHeli(at);
    ASSERT_NE(heli, nullptr);
    heli->SetDriveSpeed(40.0f);
    // Far beyond the camera, so the straight way to it leads through the sphere.
    heli->SetDriveTarget({0.0f, 30.0f, 200.0f});

    // Beside the sphere's way: nothing changes.
    Place(helis[0], {20.0f, 30.0f, 30.0f}, {0.0f, 0.0f, 40.0f});
    // The path runs 20 m to the side of a sphere of 7 m, so the body's speed must come out
    // untouched.
    heli->OnDriving(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Body(helis[0])->GetLinearVelocity().z, 40.0f);

    // Towards it: the 0.2-s path (to z 38) enters the sphere at z 37; the destination moves onto
    // the tangent plane there and the body is pushed back along the normal by 1.2 times its speed.
    Place(helis[0], at, {0.0f, 0.0f, 40.0f});
    heli->OnDriving(1.0f / 60.0f);
    // 40 - 1.2 x 40 = -8: the push cancels the approach and leaves a little speed away from the
    // camera.
    EXPECT_NEAR(Body(helis[0])->GetLinearVelocity().z, -8.0f, 1e-3f);
    // The moved destination lies behind the 0.45-s working position (z 48): flown back at the drive speed.
    EXPECT_NEAR(DesiredVelocity(heli).z, -40.0f, 1e-3f);
}

// The destination velocity is the helicopter's velocity projected on the road's direction, with
// anything backwards cut to zero, so sideways drift and reversed flight are not carried along.
TEST_F(HeliAITest, SteeringToANavigatorMatchesItsForwardMotionOnly)
{
    AddPerp(0.0f, 20.0f);
    AIVehicleHelicopter *heli = AddHeli({0.0f, 30.0f, 40.0f});
    ASSERT_NE(heli, nullptr);
    WRoadNav nav;
    nav.InitAtPoint({0.0f, 0.0f, 60.0f}, kNorth, false, 0.0f);
    ASSERT_TRUE(nav.IsValid());
    // Expected values use the place the navigator settled on, which need not be the point it was
    // given.
    const UMath::Vector3 road = nav.GetPosition();

    // Of (3, 0, 10) the road running north keeps the 10 along z and drops the 3 across it.
    Place(helis[0], {0.0f, 30.0f, 40.0f}, {3.0f, 0.0f, 10.0f});
    heli->SteerToNav(&nav, 20.0f, 30.0f, false);
    EXPECT_NEAR(heli->GetDriveTarget().y, road.y + 20.0f, 1e-4f);
    EXPECT_EQ(heli->GetLookAtPosition().z, road.z);
    EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 30.0f);
    EXPECT_NEAR(heli->GetDestinationVelocity().z, 10.0f, 1e-3f); // the road's share of the velocity
    EXPECT_NEAR(heli->GetDestinationVelocity().x, 0.0f, 1e-3f);

    Place(helis[0], {0.0f, 30.0f, 40.0f}, {0.0f, 0.0f, -10.0f});
    heli->SteerToNav(&nav, 20.0f, 30.0f, false);
    EXPECT_EQ(heli->GetDestinationVelocity().z, 0.0f); // flying against the road
    Place(helis[0], {0.0f, 30.0f, 40.0f}, {0.0f, 0.0f, 10.0f});
    // Same velocity as the first case in the road's direction, so the last argument alone accounts
    // for the zero.
    heli->SteerToNav(&nav, 20.0f, 30.0f, true);
    EXPECT_EQ(heli->GetDestinationVelocity().z, 0.0f); // stopping there
}

// ---- Heli sheet ----

namespace
{
// The sheet section 107 over simulation x -50..50, z 0..200 at a height of 40 m, with its outline.
class SheetScope
{
  public:
    SheetScope()
    {
        testsupport::VisibilitySpec spec;
        spec.boundaries = {testsupport::SquareOutline(kSection, {0.0f, -50.0f}, {200.0f, 50.0f})};
        // Kept as a member because the destructor has to hand the same memory back to be unloaded.
        mOutlines = testsupport::WriteVisibleSections(spec);
        LoadChunks(reinterpret_cast<bChunk *>(mOutlines.data()), static_cast<int>(mOutlines.size()), "outlines");
        const int16_t z = 40 * 16;
        // Two triangles make up the rectangle. Plan coordinates are in quarter metres, heights in
        // sixteenths: 800 / 4 = 200 m along simulation z, 200 / 4 = 50 m to either side in x, and
        // 640 / 16 = 40 m up.
        const std::vector<uint8_t> chunk = testsupport::HeliSheetChunk(
            kSection, {{{0, 800, 800}, {-200, -200, 200}, {z, z, z}}, {{0, 800, 0}, {-200, 200, 200}, {z, z, z}}});
        // The chunk vector dies with the constructor, so the loader gets a copy that lives as long
        // as this object.
        mSheet.reset(new unsigned char[chunk.size()]);
        memcpy(mSheet.get(), chunk.data(), chunk.size());
        EXPECT_EQ(LoaderHeliSheet(reinterpret_cast<bChunk *>(mSheet.get())), 1);
    }
    // Undoes the constructor in reverse, with the sheet going before the outlines of its section,
    // and both before their memory is released.
    ~SheetScope()
    {
        UnloaderHeliSheet(reinterpret_cast<bChunk *>(mSheet.get()));
        UnloadChunks(reinterpret_cast<bChunk *>(mOutlines.data()), static_cast<int>(mOutlines.size()), "outlines");
        CloseVisibleZones();
    }

  private:
    static constexpr int kSection = 107;
    std::vector<uint8_t> mOutlines;
    std::unique_ptr<unsigned char[]> mSheet;
};
} // namespace

// The sheet is a floor for the flight: points under it are lifted to it, points above it are left
// alone, and points beside it are neither changed nor reported.
TEST_F(HeliAITest, TheSheetRaisesDestinationsAndTheFlightOverIt)
{
    AIVehicleHelicopter *heli = AddHeli({0.0f, 30.0f, 50.0f});
    ASSERT_NE(heli, nullptr);
    // Local to the test, so it is unloaded before TearDown destroys the scenario.
    SheetScope sheet;
    UMath::Vector3 low = {10.0f, 20.0f, 100.0f};
    EXPECT_TRUE(heli->FilterHeliAltitude(low));
    EXPECT_NEAR(low.y, 40.0f, 1e-3f);
    UMath::Vector3 high = {10.0f, 60.0f, 100.0f};
    // True tells that the sheet covers the point, not that the height was changed.
    EXPECT_TRUE(heli->FilterHeliAltitude(high));
    EXPECT_FLOAT_EQ(high.y, 60.0f);
    // x 80 lies outside the sheet's edge at 50.
    UMath::Vector3 outside = {80.0f, 20.0f, 100.0f};
    EXPECT_FALSE(heli->FilterHeliAltitude(outside));
    EXPECT_FLOAT_EQ(outside.y, 20.0f);

    // Hovering 10 m under the sheet with a destination under it too: the destination rises to the
    // sheet, and the height error of 10 m is flown as it is.
    heli->SetDriveSpeed(10.0f);
    heli->SetDriveTarget({0.0f, 20.0f, 50.0f});
    heli->OnDriving(1.0f / 60.0f);
    EXPECT_NEAR(DesiredVelocity(heli).y, 10.0f, 1e-3f);

    // Flying north under it: the body is turned up towards the sheet over its 0.45-s position
    // (10 m up, 4.5 m on) at its own speed.
    Place(helis[0], {0.0f, 30.0f, 50.0f}, {0.0f, 0.0f, 10.0f});
    heli->OnDriving(1.0f / 60.0f);
    const UMath::Vector3 v = Body(helis[0])->GetLinearVelocity();
    // The climbing part of the unit direction, 10 / 10.97 = 0.91. With the speed of 10 m/s kept,
    // that makes about 9.1 up and 4.1 forward. The forward check can reuse this factor because the
    // speed and the climb are both 10.
    const float up = 10.0f / std::hypot(10.0f, 4.5f);
    EXPECT_NEAR(v.y, 10.0f * up, 1e-3f);
    EXPECT_NEAR(v.z, 4.5f * up, 1e-3f);
    // Back at rest, so the next result depends on the destination and not on the flight path under
    // the sheet.
    Place(helis[0], {0.0f, 30.0f, 50.0f});

    // Ignoring the sheet leaves the destination where it is.
    bIgnoreHeliSheet = 1;
    heli->OnDriving(1.0f / 60.0f);
    // 20 - 30 = -10, which is past the -5 m step, so the command is the offset itself. With the
    // sheet obeyed, the same destination gave +10.
    EXPECT_NEAR(DesiredVelocity(heli).y, -10.0f, 1e-3f);
}

// ---- Fuel and registration ----

TEST_F(HeliAITest, FuelLoadsAtSpawnAndItsEndSetsTheExitGoalOnce)
{
    AIVehicleHelicopter *heli = AddHeli({0.0f, 30.0f, 50.0f});
    ASSERT_NE(heli, nullptr);
    // The starting value, before any player's level has been read.
    EXPECT_FLOAT_EQ(heli->GetFuelTimeRemaining(), 30.0f);
    EXPECT_FALSE(HeliVehicleActive());
    // Registers the helicopter even when there is no player to take a fuel time from.
    heli->SetFuelFull(); // no player: the fuel stays
    EXPECT_EQ(gHeliVehicle, heli);
    EXPECT_TRUE(HeliVehicleActive());
    EXPECT_FLOAT_EQ(heli->GetFuelTimeRemaining(), 30.0f);

    AddPerp(0.0f, 20.0f);
    heli->SetFuelFull();
    EXPECT_FLOAT_EQ(heli->GetFuelTimeRemaining(), kFuel);
    // 12 - 11.5 leaves half a second, so the exit goal must not be set yet.
    heli->Update(kFuel - 0.5f);
    EXPECT_NEAR(heli->GetFuelTimeRemaining(), 0.5f, 1e-4f);
    EXPECT_FALSE(heli->IsCurrentGoal(UCrc32("AIGoalHeliExit")));
    // Takes 1 s from the remaining 0.5; the time stops at zero instead of going negative.
    heli->Update(1.0f);
    EXPECT_FLOAT_EQ(heli->GetFuelTimeRemaining(), 0.0f);
    ASSERT_TRUE(heli->IsCurrentGoal(UCrc32("AIGoalHeliExit")));
    // Kept to compare addresses: a goal set a second time would be a new object and would restart
    // the exit.
    const AIGoal *exit = heli->GetGoal();
    heli->Update(0.5f);
    EXPECT_EQ(heli->GetGoal(), exit);                                    // not begun again
    EXPECT_EQ(heli->GetTarget()->GetSimable(), scenario->Vehicle(perp)); // always aimed at player 1
}

// The global holds one helicopter, and a dying one may clear it only if it is the one registered.
TEST_F(HeliAITest, DestroyingASecondHelicopterLeavesTheFirstRegistered)
{
    AIVehicleHelicopter *first = AddHeli({0.0f, 30.0f, 50.0f});
    AIVehicleHelicopter *second = AddHeli({0.0f, 30.0f, 80.0f});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetFuelFull();
    scenario->Vehicle(helis[1])->Kill();
    // The step lets the kill take effect; the next line makes sure the vehicle is really gone
    // before the global is checked.
    scenario->Step(1);
    ASSERT_EQ(scenario->Vehicle(helis[1]), nullptr);
    EXPECT_EQ(gHeliVehicle, first);
    scenario->Vehicle(helis[0])->Kill();
    scenario->Step(1);
    EXPECT_EQ(gHeliVehicle, nullptr);
    EXPECT_FALSE(HeliVehicleActive());
}

// The same ownership rule for UnSpawn, which leaves the vehicle in existence but frees the
// registration for the next helicopter.
TEST_F(HeliAITest, AnUnspawnedHelicopterGivesWayToTheNextOne)
{
    AIVehicleHelicopter *first = AddHeli({0.0f, 30.0f, 50.0f});
    AIVehicleHelicopter *second = AddHeli({0.0f, 30.0f, 80.0f});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetSpawned();
    ASSERT_EQ(gHeliVehicle, first);
    second->UnSpawn(); // never registered: the first stays
    EXPECT_EQ(gHeliVehicle, first);
    first->UnSpawn();
    EXPECT_EQ(gHeliVehicle, nullptr);
    EXPECT_FALSE(HeliVehicleActive());
    second->SetSpawned();
    EXPECT_EQ(gHeliVehicle, second);
}

// ---- Pursuit action ----

TEST_F(HeliAITest, StraightLineChaseAimsAheadOfThePlayer)
{
    AddPerp(0.0f, 120.0f);
    Place(perp, {0.0f, 0.6f, 120.0f}, {0.0f, 0.0f, 20.0f});
    AIVehicleHelicopter *heli = AddHeli({0.0f, 20.6f, 20.0f});
    ASSERT_NE(heli, nullptr);
    Attach(heli);
    AIActionHeliPursuit *action = StartChase(heli);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->IsFinished());
    action->Update(0.1f);
    EXPECT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kStraight_Line);
    // 38 m ahead (20 m/s x 0.4 + 30) and 12 m up; 138 m away: 30 m/s plus the player's 20.
    const UMath::Vector3 &g = heli->GetDriveTarget();
    EXPECT_NEAR(g.z, 158.0f, 1e-3f);
    EXPECT_NEAR(g.y, 12.6f, 1e-3f);
    EXPECT_NEAR(heli->GetDriveSpeed(), 50.0f, 1e-3f);
    EXPECT_NEAR(heli->GetLookAtPosition().z, 158.0f, 1e-3f);
    EXPECT_NEAR(heli->GetDestinationVelocity().z, 20.0f, 1e-4f);
    EXPECT_NE(heli->GetDriveFlags(), 0u);
    // No body has moved since the last update, so the long step by itself ends the action.
    action->Update(10.0f);
    EXPECT_TRUE(action->IsFinished());
}

// The angle is a fraction of a full turn and wraps: step 8 returns to 0 and step 9 to 0.125. Step
// 2 is a quarter turn, which puts the point straight along z from the centre.
TEST_F(HeliAITest, SearchCirclesTheLastKnownPlaceAnEighthOfATurnAtATime)
{
    AddPerp(0.0f, 20.0f);
    AIVehicleHelicopter *heli = AddHeli({0.0f, 30.0f, 20.0f});
    ASSERT_NE(heli, nullptr);
    pursuit.lastKnown = {0.0f, 0.0f, 120.0f};
    Attach(heli);
    AIActionHeliPursuit *action = StartChase(heli);
    ASSERT_NE(action, nullptr);
    // Sight is lost after the chase has begun, which is what sends the running action over to the
    // search.
    pursuit.inSight = false;
    action->Update(0.1f);
    ASSERT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kSearch_Pattern);
    for (int step = 1; step <= 9; ++step)
    {
        const float expected = static_cast<float>(step % 8) * 0.125f;
        ASSERT_EQ(action->GetSearchPatternAngle(), expected) << step;
        // Copied, because the update at the end of the loop picks a new point.
        const UMath::Vector3 point = action->GetSearchDestPoint();
        // The radius can differ from point to point, so the test measures it, bounds it between 20
        // and 90 m, and then uses it to check the angle.
        const float w = DistanceXZ(point, pursuit.lastKnown);
        EXPECT_GE(w, 0.2f * kSearchRadius);
        EXPECT_LT(w, 0.9f * kSearchRadius);
        const float theta = 6.28318530718f * expected;
        EXPECT_NEAR(point.x, w * std::cos(theta), 1e-3f);
        EXPECT_NEAR(point.z - 120.0f, w * std::sin(theta), 1e-3f);
        EXPECT_NEAR(point.y, 5.0f, 1e-4f); // no sheet: the centre's height plus 5 m
        EXPECT_EQ(heli->GetDriveTarget().z, point.z);
        EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 70.0f);
        // Reaching the point takes the next one.
        Place(helis[0], {point.x, 30.0f, point.z});
        action->Update(0.1f);
    }
    pursuit.inSight = true;
    action->Update(0.1f);
    EXPECT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kStraight_Line);
}

// Runs one skid hit from cooldown to abort, with the test moving the helicopter to each point the
// action asks for.
TEST_F(HeliAITest, SkidHitApproachesStrikesAndEndsAfterRepeatedHits)
{
    // Created before the speech starts, so that no event escapes it.
    speechtest::SpeechEventLog log;
    StartSpeech();
    AddPerp(0.0f, 60.0f);
    Place(perp, {0.0f, 0.6f, 60.0f}, {0.0f, 0.0f, 20.0f});
    AIVehicleHelicopter *heli = AddHeli({0.0f, 5.6f, 80.0f}); // 20 m ahead, 5 m up
    ASSERT_NE(heli, nullptr);
    pursuit.skidHits = true;
    Attach(heli);
    AIActionHeliPursuit *action = StartChase(heli);
    ASSERT_NE(action, nullptr);
    ISimable *car = scenario->Vehicle(perp);
    Sim::Collision::Info hit{};
    hit.SetType(Sim::Collision::Info::OBJECT);
    hit.objA = car->GetInstanceHandle();
    action->OnCollision(hit);
    EXPECT_EQ(action->GetCollisionAbort(), 0); // no skid hit running

    action->Update(1.0f);
    EXPECT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kStraight_Line); // cooling down
    // With the 1 s before it, 6 s have now passed, and the cooldown is over.
    action->Update(5.0f);
    ASSERT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kSkid_Hit_Approach);
    EXPECT_FLOAT_EQ(action->GetSkidKnockTimer(), 8.0f);
    ASSERT_EQ(log.Names(), std::vector<std::string>{"HeliSpecific_HeliSelfStrategy"});
    EXPECT_EQ(log[0].speaker, SpeakerID::Heli);
    const int strategy = log[0].As<Plexo::HeliSpecific_HeliSelfStrategyStruct>().heli_self_strategy_type;
    EXPECT_TRUE(strategy == heli_roadblock || strategy == ram) << strategy;

    // The approach aims beside the car; from there the strike begins.
    action->Update(0.1f);
    // Copied, since the strike sets a new drive target and the check further down still needs this
    // one.
    const UMath::Vector3 beside = heli->GetDriveTarget();
    EXPECT_NEAR(std::fabs(beside.x), 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 100.0f);
    Place(helis[0], beside);
    action->Update(0.1f);
    ASSERT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kSkid_Hit_Strike);
    EXPECT_EQ(log.Count("AnytimeEvents_IntentToRam"), 1);
    EXPECT_EQ(log.Last().speaker, SpeakerID::Heli);
    EXPECT_GE(action->GetSkidKnockTimer(), 2.0f);
    action->Update(0.1f);
    // From 6 m on one side the strike aims at 3 m on the other.
    EXPECT_NEAR(heli->GetDriveTarget().x, -0.5f * beside.x, 1e-3f); // across the car's path

    // Four hits on the player make 20, a think takes one off, a ground contact's 2 pass 20.
    for (int i = 0; i < 4; ++i)
        action->OnCollision(hit);
    // Each hit adds 5, and 20 does not yet abort: the timer checked next is still running, so the
    // limit has to be passed and not just met.
    EXPECT_EQ(action->GetCollisionAbort(), 20);
    EXPECT_GT(action->GetSkidKnockTimer(), 0.0f);
    action->Update(0.01f);
    // One is taken off per update, however short the time step.
    EXPECT_EQ(action->GetCollisionAbort(), 19);
    Sim::Collision::Info ground{};
    ground.SetType(Sim::Collision::Info::GROUND);
    // A ground contact counts when the helicopter itself is the object named, whereas the hits
    // above name the car.
    ground.objA = heli->GetSimable()->GetInstanceHandle();
    action->OnCollision(ground);
    // 19 + 2 = 21 is over the limit, which drops the timer to zero; the mode itself changes at the
    // next update.
    EXPECT_EQ(action->GetCollisionAbort(), 21);
    EXPECT_FLOAT_EQ(action->GetSkidKnockTimer(), 0.0f);
    action->Update(0.01f);
    EXPECT_EQ(action->GetPursuitMode(), AIActionHeliPursuit::kStraight_Line);
}

// Unlike the tests above, this lets goal, action, steering and physics run together.
TEST_F(HeliAITest, InTheSimulationTheHelicopterFliesInToChaseThePlayer)
{
    AddPerp(0.0f, 150.0f);
    AIVehicleHelicopter *heli = AddHeli({0.0f, 30.0f, 10.0f});
    ASSERT_NE(heli, nullptr);
    // Comes after AddPerp, because without a player the level's fuel would not be loaded.
    heli->SetSpawned();
    EXPECT_EQ(gHeliVehicle, heli);
    heli->StartPursuit(nullptr, scenario->Vehicle(perp));
    // 300 steps at 60 a second make the 5 s that the fuel check takes off.
    scenario->Step(300);
    const UMath::Vector3 at = Body(helis[0])->GetPosition();
    // 5 s on: near the car, held above it, on the fuel the level gave.
    EXPECT_GT(at.z, 120.0f);
    EXPECT_GT(at.y, Body(perp)->GetPosition().y + 5.0f);
    EXPECT_NEAR(heli->GetFuelTimeRemaining(), kFuel - 5.0f, 0.2f);
}

// ---- Exit action ----

TEST_F(HeliAITest, ExitClimbsPassesAheadFliesOffAndUnspawns)
{
    AddPerp(0.0f, 50.0f);
    // Read from the body after creation, so the heights below are measured from where the car
    // really stands.
    const UMath::Vector3 car = scenario->Vehicle(perp)->GetRigidBody()->GetPosition();
    AIVehicleHelicopter *heli = AddHeli({3.0f, car.y + 10.0f, 50.0f});
    ASSERT_NE(heli, nullptr);
    heli->StartFlee();
    ASSERT_TRUE(heli->IsCurrentGoal(UCrc32("AIGoalHeliExit")));
    auto *action = dynamic_cast<AIActionHeliExit *>(heli->GetGoal()->GetCurrentAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetExitMode(), AIActionHeliExit::kSeekUp);
    EXPECT_NEAR(std::fabs(action->GetSeekPosition().x), 1.75f, 0.01f); // over the nearest lane
    // The first climb is counted from the helicopter's own height, 10 m above the car, while the
    // later stages count from the car's.
    EXPECT_NEAR(action->GetSeekPosition().y, car.y + 10.0f + Exit_Height, 1e-3f);

    action->Update(0.1f);
    EXPECT_EQ(action->GetExitMode(), AIActionHeliExit::kSeekUp); // only 10 m above the player
    // 16 m above the car is enough to end the climb, where 10 m was not.
    Place(helis[0], {3.0f, car.y + 16.0f, 50.0f});
    action->Update(0.1f);
    ASSERT_EQ(action->GetExitMode(), AIActionHeliExit::kSeekCar);
    const UMath::Vector3 ahead = action->GetSeekPosition();
    EXPECT_NEAR(ahead.z, car.z + 85.0f, 1e-2f);
    EXPECT_NEAR(ahead.y, car.y + Exit_Height, 1e-2f);
    EXPECT_FLOAT_EQ(heli->GetDriveSpeed(), 100.0f);
    EXPECT_EQ(heli->GetDriveTarget().z, ahead.z);

    // 1 m off in x and in z still counts as having arrived.
    Place(helis[0], Add(ahead, {1.0f, 0.0f, 1.0f}));
    action->Update(0.1f);
    ASSERT_EQ(action->GetExitMode(), AIActionHeliExit::kFlyOut);
    const UMath::Vector3 away = action->GetSeekPosition();
    EXPECT_NEAR(away.y, car.y + Exit_Height + 5.0f, 1e-3f);
    // More than 150 m behind the car, so it leaves the opposite way from the pass ahead.
    EXPECT_LT(away.z, car.z - 150.0f);
    EXPECT_FALSE(action->IsFinished());

    Place(helis[0], away);
    // Turns true without an update, because it depends on where the helicopter is.
    EXPECT_TRUE(action->IsFinished());
    // Without this the helicopter would not be registered, and the last check would pass without
    // showing anything.
    heli->SetFuelFull(); // registered, as a spawn does
    // The goal is updated here and not the action, since it is the goal that reacts to a finished
    // action by taking the helicopter out.
    heli->GetGoal()->Update(0.1f);
    EXPECT_FALSE(scenario->Vehicle(helis[0])->IsActive());
    EXPECT_FALSE(HeliVehicleActive()); // a later chase can send another
}

#pragma GCC diagnostic pop

} // namespace ai_helicopter_test
