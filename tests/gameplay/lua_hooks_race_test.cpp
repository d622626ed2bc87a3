/*
 * Tests of the race hooks against fakes that record what the hooks do to cars, racers, the HUD and
 * the front-end database. A test builds a vault with the races it needs, makes a race status
 * current, adds racers and then calls a hook directly or through a Lua script. Results are read
 * back from the racer records and the fakes, or from static counters that message handlers fill. A
 * good part of the hooks' work is only queued, so a test has to run the event queue before it
 * looks at a counter. The statuses, cars and players belong to the fixtures and point at one
 * another, which makes the order of set-up and teardown matter.
 */
#include "gameplay/lua_hooks.h"
#include "gameplay/lua_hooks_race.h"

#include <lua.hpp>

#include "ai/ai_target.h"
#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/iracer.h"
#include "attrib/attrib_key.h"
#include "audio/sound_control.h"
#include "base/message.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery.h"
#include "gameplay/lua_bindery_thunks.h"
#include "gameplay/lua_runtime.h"
#include "gameplay/race_database_entry.h"
#include "hud/fade_screen.h"
#include "hud/fe_eng_hud.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/event.h"
#include "main/main_loop.h"
#include "physics/pvehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_system.h"
#include "support/event_queue.h"
#include "support/vehicle_ai_fake.h"
#include "support/feng_queue_rig.h"
#include "support/ai_fixture.h"
#include "support/lua_chunks.h"
#include "support/player_fake.h"
#include "support/race_writer.h"
#include "support/sound_manager_hooks.h"
#include "track/track_streamer.h"
#include "vehicle/performance_info.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace lua_hooks_race_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::GameplayPackWriter;
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

// The database is asked by the hash of the event id, such as "1.3.0", and not by the race's name,
// such as "race_k".
uint32_t Hash(const char *eventID)
{
    return Attrib::StringHash32(eventID);
}

// The events of that name still queued.
int Queued(const char *name) { return testsupport::CountQueuedEvents(name); }

// A test car's vehicle that keeps what the hooks ask of it.
class HookVehicle : public aitest::TestVehicle
{
  public:
    explicit HookVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    void SetStaging(bool on) override { staging = on; }
    void Launch() override { ++launches; }
    void Deactivate() override { deactivated = true; }
    // The mask is or-ed in and nothing here clears it, so stops == 0 at the end of a test proves
    // that no stop was asked for at any time, and stops == 1 that only the lowest bit was.
    void ForceStopOn(char mask) override { stops = static_cast<char>(stops | mask); }
    char GetForceStop() const override { return stops; }
    DriverClass GetDriverClass() const override { return driverClass; }
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    bool SetVehicleOnGround(const UMath::Vector3 &p, const UMath::Vector3 &d) override
    {
        ground = p;
        heading = d;
        // Counted as well as stored, because a second placement at the same spot would leave the
        // same ground and heading; the warp and grid tests need to see that a car was placed
        // exactly once.
        ++placed;
        return true;
    }
    bool staging = false;
    int launches = 0;
    bool deactivated = false;
    char stops = 0;
    int placed = 0;
    UMath::Vector3 ground{}, heading{};
    // An AI racer unless told otherwise; RaceHooksTest::Human() turns it into DRIVER_HUMAN.
    DriverClass driverClass = DRIVER_RACER;
    // Borrowed, not owned. A test that points it at a local AI must set it back to null before
    // that local goes out of scope.
    IVehicleAI *ai = nullptr;
};

// A racer's AI as the finish sees it: only its target.
class TargetAI : public UTL::COM::Object, public testsupport::AbortingVehicleAI
{
  public:
    explicit TargetAI(ISimable *car) : UTL::COM::Object(1), testsupport::AbortingVehicleAI(this), target(car) {}
    AITarget *GetTarget() const override { return &target; }
    // Mutable because GetTarget() is const and yet hands out a pointer through which the finish
    // hook changes the target.
    mutable AITarget target;
};

// The player's car's AI side: whether its AI drives the car.
class HookHumanAI : public IHumanAI
{
  public:
    // The owner is the only link between this object and the car: a test builds it over a car and
    // hands it to nobody, and the hook finds it through the car. It takes effect as soon as it is
    // built.
    HookHumanAI(UTL::COM::Object *owner, bool driving) : IHumanAI(owner), aiControl(driving) {}
    bool GetAiControl() const override { return aiControl; }
    // The calls that the hooks are not expected to make abort, so a hook that starts to use more
    // of this interface stops the test run at once and does not go on with an invented answer.
    bool ChangeDragLanes(bool) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    void SetAiControl(bool) override { std::abort(); }
    void SetWorldMoment(const UMath::Vector3 &, float) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
    bool IsFacingWrongWay() const override { std::abort(); }
    bool aiControl;
};

// The car's suspect side: its heat and racer record.
class HookPerp : public IPerpetrator
{
  public:
    explicit HookPerp(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    // Starts at 1, below the forced levels 3 and 4 used by the tests, so a raise to the forced
    // level is visible.
    float heat = 1.0f;
    // Written by the code under test through SetRacerInfo(); InitRacers is expected to leave the
    // car's own record here. The record belongs to the race status.
    GRacerInfo *racer = nullptr;
    float GetHeat() const override { return heat; }
    void SetHeat(float h) override { heat = h; }
    GRacerInfo *GetRacerInfo() const override { return racer; }
    void SetRacerInfo(GRacerInfo *info) override { racer = info; }
    // From here on the calls abort, as in HookHumanAI: only the heat and the racer record are part
    // of what the hooks may touch.
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { std::abort(); }
    void AddCostToState(int) override { std::abort(); }
    int GetCostToState() const override { std::abort(); }
    void SetCostToState(int) override { std::abort(); }
    bool IsRacing() const override { std::abort(); }
    bool IsBeingPursued() const override { std::abort(); }
    bool IsHiddenFromCars() const override { std::abort(); }
    bool IsHiddenFromHelicopters() const override { std::abort(); }
    bool IsPartiallyHidden(float &) const override { std::abort(); }
    void AddToPendingRepPointsFromCopDestruction(int) override { std::abort(); }
    void AddToPendingRepPointsNormal(int) override { std::abort(); }
    int GetPendingRepPointsNormal() const override { std::abort(); }
    int GetPendingRepPointsFromCopDestruction() const override { std::abort(); }
    void ClearPendingRepPoints() override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};

// The car's racer side: how it was started and where it was put back.
class HookRacer : public IRacer
{
  public:
    explicit HookRacer(UTL::COM::Object *owner) : IRacer(owner) {}
    void PrepareForRace(const RacePreparationInfo &info) override
    {
        // The fields are copied out one by one, since the reference to the preparation info is
        // only good for the length of the call.
        prepared = info.Position;
        speed = info.Speed;
        flags = info.Flags;
        ++preparations;
    }
    void StartRace(DriverStyle s) override
    {
        style = s;
        ++starts;
    }
    // Accepted and not recorded, unlike the aborting calls of the other fakes, so a racer may be
    // taken out of a race without ending the test run.
    void QuitRace() override {}
    UMath::Vector3 prepared{};
    float speed = 0.0f; // m/s
    unsigned int flags = 0;
    int preparations = 0;
    // The initial value is the same as the style a circuit is expected to give, so a check of the
    // style means something only together with starts, which shows that StartRace() ran.
    DriverStyle style = STYLE_RACING;
    int starts = 0;
};

// The HUD's generic message, keeping the last request.
class Message : public IGenericMessage
{
  public:
    explicit Message(UTL::COM::Object *hud) : IGenericMessage(hud) {}
    void RequestGenericMessageZoomOut(unsigned int) override {}
    bool IsGenericMessageShowing() const override { return false; }
    GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return GenericMessage_Priority_None; }
    // Returns true, as if the message had been accepted for display. The unnamed flag and the
    // unnamed number are dropped, so no test can check them.
    bool RequestGenericMessage(const char *t, bool, unsigned int script, unsigned int icon, unsigned int,
                               GenericMessage_Priority p) override
    {
        text = t;
        messageScript = script;
        iconTexture = icon;
        priority = p;
        ++requests;
        return true;
    }
    std::string text;
    uint32_t messageScript = 0, iconTexture = 0;
    // Starts at a value other than the Priority_3 the speed-trap test expects, so that test cannot
    // pass on the default.
    GenericMessage_Priority priority = GenericMessage_Priority_5;
    int requests = 0;
};

// A HUD whose elements are found on its own object: here only the generic message.
class Hud : public UTL::COM::Object, public IHud
{
  public:
    Hud() : UTL::COM::Object(1) {}
    void JoyEnable() override {}
    // The interface is const but has to give back a mutable object, hence the cast. It is sound
    // here because the tests create their Hud objects non-const.
    UTL::COM::Object *GetCOMObject() const override { return const_cast<Hud *>(this); }
    // Built with this HUD as its owner. Base classes are constructed before members, so the COM
    // object is ready by the time the message attaches itself to it.
    Message message{this};
};

class Player;

// A car with a vehicle, a suspect side and a racer side; a player's car when it has a player.
class Car : public aitest::TestCar
{
  public:
    // The three parts receive the car while it is still being built; that works because the
    // TestCar base is complete before the members are. Being members, they also go away before the
    // base does.
    Car() : vehicle(*this), perp(this), racer(this) {}
    IPlayer *GetPlayer() const override { return player; }
    bool IsPlayer() const override { return player != nullptr; }
    HookVehicle vehicle;
    HookPerp perp;
    HookRacer racer;
    // Set by Player's constructor and cleared by its destructor, and what IsPlayer() is derived
    // from. A car without a Player object therefore counts as an AI car even when it was added as
    // a local racer.
    IPlayer *player = nullptr;
};

// A local player of the car, with its settings index and HUD.
class Player : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    // Links both ways: the neutral player is given the car, and the car is given this player. The
    // settings index chooses the profile that a win is paid into, as the tests with index 0, 1 and
    // 2 show.
    Player(Car &car, int settings)
        : UTL::COM::Object(1), testsupport::NeutralPlayer(this, &car), mCar(car), mSettings(settings)
    {
        car.player = this;
    }
    // Writes to the car, so a player must be destroyed before its car. The fixture's TearDown()
    // keeps to this by clearing mPlayers ahead of mCars.
    ~Player() override { mCar.player = nullptr; }
    const UMath::Vector3 &GetPosition() const override { return mCar.position; }
    int GetSettingsIndex() const override { return mSettings; }
    IHud *GetHud() const override { return hud; }
    void SetHud(ePlayerHudType type) override { hudType = type; }

    // Borrowed from the test and null by default. Without a HUD there is no message element to be
    // found, which is why the award and speed-trap tests set one first.
    Hud *hud = nullptr;
    ePlayerHudType hudType = PHT_STANDARD;

  private:
    Car &mCar;
    int mSettings;
};

// One bin ("bin1") of races; a race status over the race chosen, racers with test cars, the
// front-end database and the messages the hooks post on "Gameplay" and "AIRev".
class RaceHooksTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The global points into this fixture object, so it has to be cleared again in TearDown()
        // before the object dies.
        FEDatabase = &mDatabase;
        // The hooks build a single player's field; the mode outlives any simulation before.
        mSavedUserMode = Sim::Internal::mUserMode;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        // The handlers are static functions and can only write to static members, which survive
        // from one test to the next; without this reset a test would see the counts of the test
        // before it.
        sKnockedOut.clear();
        sRevs = sPlacements = sChallenges = sFinished = 0;
        // The key that comes back is kept so that TearDown() can take the handler off its port
        // again. Four handlers listen on "Gameplay" and the rev handler on "AIRev", so a message
        // posted on the wrong port is not counted.
        mKeys.push_back(Vexil::Handler(&OnKnockedOut)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnPlacement)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnChallenge)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnFinished)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnRev)._AddToPort(UCrc32("AIRev")));
    }
    void TearDown() override
    {
        // The order follows who points at whom: a player's destructor writes to its car, and the
        // status's records refer to the cars and the characters. Players go first, then the
        // status, and only then the objects it referred to.
        mPlayers.clear();
        mStatus.reset();
        mCars.clear();
        mCharacters.clear();
        mActivities.clear();
        // Empties the queue while the handlers are still in place, so that no event of this test
        // is delivered or counted in the next one.
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
        FEDatabase = nullptr;
        // This flag and the sound pointer below it are globals that single tests set; the pointer
        // refers to a local object of the test body, so it must not stay set.
        FEngHud::bIsRestartingRace = false;
        g_pJVXSound = nullptr;
        Sim::Internal::mUserMode = mSavedUserMode;
        GameplayTest::TearDown();
    }

    // Puts the races into one bin and brings the gameplay system up over it. The pack has to be in
    // place before StartUp(), and the bin is loaded last. It must return void for ASSERT_TRUE to
    // compile, and a failed assertion leaves Build() only, so the test body would still go on.
    void Build(const std::vector<RaceDesc> &races)
    {
        GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = races;
        testsupport::AddRaceBin(pack, bin);
        pack.MilestoneType("speedtrap_speed", 1); // the speed-trap hook tracks it
        PutPack(pack);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
    }
    // Dereferences the database singleton, so a test may call this, Flags() or Run() only after
    // Build().
    GRaceDatabase &Db() { return *GRaceDatabase::mObj; }
    GRaceStatus &Run(const char *eventID, GRace::Context context = GRace::kRaceContext_QuickRace)
    {
        // The old status is destroyed first on purpose. Assigning the new one directly would
        // construct it while the old one was still alive, and the hooks are never told which
        // status to use, so only one may exist at a time.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(Db().GetRaceFromHash(Hash(eventID)));
        mStatus->SetRaceContext(context);
        // Every run starts in racing mode. Tests that need roaming overwrite mPlayMode afterwards.
        mStatus->SetRacing();
        return *mStatus;
    }
    Car &NewCar()
    {
        // The vector holds pointers to the cars and not the cars themselves, so the reference
        // returned here stays good while later cars make the vector grow. Cars stay until
        // teardown, even when a second Run() has replaced the status they raced in.
        mCars.push_back(std::make_unique<Car>());
        return *mCars.back();
    }
    // A local player's car as a racer.
    Car &Human(int settings = 0)
    {
        // Needs a preceding Run(), since the racer is added to the current status. The new player
        // is the last of mPlayers, which is how tests reach it to give it a HUD.
        Car &car = NewCar();
        mPlayers.push_back(std::make_unique<Player>(car, settings));
        car.vehicle.driverClass = DRIVER_HUMAN;
        mStatus->AddSimablePlayer(&car);
        return car;
    }
    // An AI racer, its character and its car.
    Car &AI()
    {
        // The character is stored in the fixture because the racer record is given a bare pointer
        // to it. All AI racers share the key "char_a", so tests tell them apart by car and not by
        // character.
        mCharacters.push_back(std::make_unique<GCharacter>(Attrib::StringToKey("char_a")));
        GRacerInfo &racer = *mStatus->AddRacer(mCharacters.back().get());
        Car &car = NewCar();
        // The record is created from the character alone and gets its car in this second step;
        // from then on Record(car) can find it.
        racer.SetSimable(&car);
        return car;
    }
    // Looks the record up by car and dereferences it unchecked, so the car must already be a racer
    // of the current status. After another Run() the cars of the previous race no longer qualify.
    GRacerInfo &Record(Car &car) { return *mStatus->GetRacerInfo(&car); }
    GRuntimeInstance *RaceActivity(const char *name)
    {
        // Kept by the fixture, so the returned pointer is valid until teardown.
        mActivities.push_back(std::make_unique<GActivity>(Attrib::StringToKey(name)));
        return mActivities.back().get();
    }
    CareerSettings &Career(int k = 0) { return mDatabase.CurrentUserProfiles[k].TheCareerSettings; }
    uint32_t Flags(const char *eventID) { return Db().GetScoreInfo(Hash(eventID))->mFlags; }

    static void OnKnockedOut(const MNotifyKnockedOut &m) { sKnockedOut.push_back(m.GetRacer()); }
    // Adds up the places and does not count messages: one message for third place makes 3, which
    // checks both that it arrived and what it carried.
    static void OnPlacement(const MNotifyRacePlacement &m) { sPlacements += m.GetPlacing(); }
    static void OnChallenge(const MNotifyChallengePassed &) { ++sChallenges; }
    static void OnFinished(const MNotifyFinished &) { ++sFinished; }
    static void OnRev(const MAIEngineRev &m)
    {
        // Only a rev with exactly these three values is counted. A rev for one particular car
        // leaves sRevs unchanged, and the test that expects 1 fails.
        if (m.GetCarID() == 0xFFFFFFFFu && m.GethSimable() == 0u && m.GetCarState() == nullptr)
            ++sRevs;
    }

    static inline std::vector<HSIMABLE__ *> sKnockedOut;
    static inline int sRevs = 0, sPlacements = 0, sChallenges = 0, sFinished = 0;
    cFrontendDatabase mDatabase;
    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    std::vector<std::unique_ptr<GCharacter>> mCharacters;
    std::vector<std::unique_ptr<Car>> mCars;
    std::vector<std::unique_ptr<Player>> mPlayers;
    std::vector<std::unique_ptr<GActivity>> mActivities;
    std::unique_ptr<GRaceStatus> mStatus;
    Sim::eUserMode mSavedUserMode = Sim::USER_SINGLE;
};

// The base race for many tests, which copy it and change single fields. It has seven opponents,
// eight racers with the player, and drops one a lap. The list does not fill the field by itself:
// apart from InitRacers, tests add their racers with AI() and Human().
RaceDesc Knockout()
{
    RaceDesc race("race_k", "1.3.0");
    race.type = "knockout";
    race.numLaps = 3;
    race.knockoutsPerLap = 1;
    race.opponents = {"char_1", "char_2", "char_3", "char_4", "char_5", "char_6", "char_7"};
    return race;
}

// Cars come in by index, so cars[7] is last in lap 1 and cars[6] in lap 2. The test stops one
// finisher short of the survivor count each time, to show that nobody goes early, and then sends
// in the one that completes it.
TEST_F(RaceHooksTest, KnockoutRuleOutsTheLastOnceTheSurvivorsHaveCompletedTheLap)
{
    Build({Knockout()});
    Run("1.3.0");
    std::vector<Car *> cars;
    for (int i = 0; i < 8; ++i)
        cars.push_back(&AI());

    // Lap 1: 7 - 1 + 1 = 7 survivors; the 8th goes when the 7th completes it.
    for (int i = 0; i < 6; ++i)
        Game_NotifyLapFinished(cars[i], 1);
    // Six finishers are one short of the seven survivors, so running the queue must bring no
    // knock-out.
    EventManager::RunEvents();
    EXPECT_TRUE(sKnockedOut.empty());
    Game_NotifyLapFinished(cars[6], 1);
    // The seventh finisher only queues the knock-out. The record, the car and the message are
    // changed when the event runs, hence the check of the queue before RunEvents().
    EXPECT_EQ(Queued("EKnockoutRacer"), 1);
    EventManager::RunEvents();
    EXPECT_TRUE(Record(*cars[7]).GetIsKnockedOut());
    EXPECT_TRUE(cars[7]->vehicle.deactivated) << "an AI car leaves the race";
    ASSERT_EQ(sKnockedOut.size(), 1u);
    // The message carries the car's instance handle and not the racer's number.
    EXPECT_EQ(sKnockedOut[0], cars[7]->GetInstanceHandle());
    EXPECT_EQ(Record(*cars[0]).GetLapsCompleted(), 1);

    // Lap 2: the rule waits for 6.
    for (int i = 0; i < 5; ++i)
        Game_NotifyLapFinished(cars[i], 2);
    EventManager::RunEvents();
    EXPECT_EQ(sKnockedOut.size(), 1u);
    EXPECT_FALSE(Record(*cars[6]).GetIsKnockedOut());
    // The sixth finisher of lap 2 completes the count of 8 - 2 = 6, and cars[6], the one remaining
    // car that has not come in, goes out. The winner of that last place, cars[5], stays.
    Game_NotifyLapFinished(cars[5], 2);
    EventManager::RunEvents();
    EXPECT_TRUE(Record(*cars[6]).GetIsKnockedOut());
    EXPECT_FALSE(Record(*cars[5]).GetIsKnockedOut());
    EXPECT_EQ(sKnockedOut.size(), 2u);
}

// Three knock-outs a lap over three laps: 5 survive lap 1 and 2 lap 2; lap 3 has no survivor
// count left to reach, so the last two race it out.
TEST_F(RaceHooksTest, OnceTheKnockoutsAreSpentTheLastLapKnocksNobodyOut)
{
    // With three a lap the counts are 8 - 3 = 5, 8 - 6 = 2 and 8 - 9 = -1. Laps 1 and 2 take out
    // three cars each, six in total, and the negative count of lap 3 can never be matched by a
    // number of finishers.
    RaceDesc threeALap = Knockout();
    threeALap.knockoutsPerLap = 3;
    Build({threeALap});
    Run("1.3.0");
    std::vector<Car *> cars;
    for (int i = 0; i < 8; ++i)
        cars.push_back(&AI());
    // Both laps are reported before the queue runs, so the six knock-outs are handled in one go.
    for (int i = 0; i < 5; ++i)
        Game_NotifyLapFinished(cars[static_cast<size_t>(i)], 1);
    for (int i = 0; i < 2; ++i)
        Game_NotifyLapFinished(cars[static_cast<size_t>(i)], 2);
    EventManager::RunEvents();
    ASSERT_EQ(sKnockedOut.size(), 6u);
    // Lap 3 has one finisher and one car still out on the track. That is the situation that
    // knocked cars out before, so cars[1] staying in shows that the rule has ended.
    Game_NotifyLapFinished(cars[0], 3);
    EventManager::RunEvents();
    EXPECT_FALSE(Record(*cars[1]).GetIsKnockedOut());
    EXPECT_EQ(sKnockedOut.size(), 6u);
}

// Two knock-outs a lap: 6 survive lap 1 and 4 lap 2, the two behind going each time. A race of
// another kind knocks nobody out.
TEST_F(RaceHooksTest, KnockoutsPerLapSetHowManySurviveEachLapOfAKnockoutRaceOnly)
{
    // The circuit is a copy of the knock-out race with only its name, id and type changed. It
    // keeps knockoutsPerLap = 1, so the type alone must be what stops the rule.
    RaceDesc twoALap = Knockout();
    twoALap.knockoutsPerLap = 2;
    RaceDesc circuit = Knockout();
    circuit.name = "race_c";
    circuit.eventID = "1.4.0";
    circuit.type = "circuit";
    Build({twoALap, circuit});
    // Reports the lap for cars from up to but not including to, then runs the queue so that the
    // knock-outs have taken effect when out() looks.
    const auto finishLap = [](const std::vector<Car *> &cars, int from, int to, int lap)
    {
        for (int i = from; i < to; ++i)
            Game_NotifyLapFinished(cars[static_cast<size_t>(i)], lap);
        EventManager::RunEvents();
    };
    // Gives the indexes of the knocked-out cars in ascending order, which lets a test compare the
    // whole field at once and notice a wrong car as well as a wrong number.
    const auto out = [this](const std::vector<Car *> &cars)
    {
        std::vector<int> knocked;
        for (size_t i = 0; i < cars.size(); ++i)
            if (Record(*cars[i]).GetIsKnockedOut())
                knocked.push_back(static_cast<int>(i));
        return knocked;
    };

    Run("1.3.0");
    std::vector<Car *> cars;
    for (int i = 0; i < 8; ++i)
        cars.push_back(&AI());
    // Five finishers, indexes 0 to 4, are one short of the 8 - 2 = 6 survivors. Index 5 makes it
    // six, and both cars behind go together. In lap 2 the count is 4, reached by index 3.
    finishLap(cars, 0, 5, 1);
    EXPECT_TRUE(out(cars).empty());
    finishLap(cars, 5, 6, 1);
    EXPECT_EQ(out(cars), (std::vector<int>{6, 7}));
    finishLap(cars, 0, 3, 2);
    EXPECT_EQ(out(cars), (std::vector<int>{6, 7}));
    finishLap(cars, 3, 4, 2);
    EXPECT_EQ(out(cars), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(sKnockedOut.size(), 4u);

    // A new status with eight new cars. The earlier cars have no record in it, so only field may
    // be handed to out() from here on.
    Run("1.4.0");
    std::vector<Car *> field;
    for (int i = 0; i < 8; ++i)
        field.push_back(&AI());
    // Seven finishers would complete lap 1 of a race that knocks out one a lap, so an empty result
    // here cannot come from too few cars.
    finishLap(field, 0, 7, 1);
    EXPECT_TRUE(out(field).empty()) << "a circuit is no knockout";
}

// A player whose car is gone when the lap's last survivor comes in is still knocked out, with
// nothing to post, and its knock-out still moves the career's bonus.
TEST_F(RaceHooksTest, APlayerWhoseCarIsGoneIsStillKnockedOutAndMovesTheBonus)
{
    Build({Knockout()});
    GRaceStatus &race = Run("1.3.0", GRace::kRaceContext_Career);
    // Three laps make 1000 m a lap. At 30 percent the player has driven 900 m, which leaves the
    // 100 m of lap 1 that go into the expected bonus.
    race.fRaceLength = 3000.0f;
    // Held by the test and not by mCars, so that the car can be destroyed in the middle of the
    // race while its record stays in the status.
    auto gone = std::make_unique<Car>();
    GRacerInfo &player = *race.AddSimablePlayer(gone.get());
    player.mPctRaceComplete = 30.0f; // 2100 m left, 100 m of them in this lap
    std::vector<Car *> cars;
    for (int i = 0; i < 7; ++i)
        cars.push_back(&AI());
    gone.reset();
    // Seven AI cars complete lap 1 and so reach the survivor count of 7; the racer left over is
    // the player, whose car no longer exists.
    for (Car *car : cars)
        Game_NotifyLapFinished(car, 1);
    EventManager::RunEvents();
    EXPECT_TRUE(player.GetIsKnockedOut());
    // The message needs a car's handle, and there is none. The knock-out has to show in the record
    // alone.
    EXPECT_TRUE(sKnockedOut.empty());
    // Worked out: 0.3 * 100 / 300 is 0.1, so the bracket is -0.2, and times 0.3 the bonus is
    // -0.06.
    EXPECT_NEAR(race.fCatchUpAdaptiveBonus, (-0.1f - 0.3f * 100.0f / 300.0f) * 0.3f, 1e-5f);
}

TEST_F(RaceHooksTest, KnockingOutAPlayerKeepsItsCarAndTotalRacerIsTheSameHook)
{
    Build({Knockout()});
    Run("1.3.0");
    Car &player = Human();
    Car &ai = AI();
    // A human's car must not be deactivated, only the record marked and the message sent; compare
    // the AI car below.
    Game_KnockoutRacer(&player);
    EventManager::RunEvents();
    EXPECT_TRUE(Record(player).GetIsKnockedOut());
    EXPECT_FALSE(player.vehicle.deactivated);
    EXPECT_EQ(sKnockedOut.size(), 1u);
    Game_KnockoutRacer(&ai);
    // Checked without running the queue: the hook marks the record and deactivates the car during
    // the call, and only the message to listeners waits for the events.
    EXPECT_TRUE(Record(ai).GetIsKnockedOut());
    EXPECT_TRUE(ai.vehicle.deactivated);
}

TEST_F(RaceHooksTest, CheckpointAndLapTimesGoToTheTablesAtTheLapsCompleted)
{
    Build({Knockout()});
    GRaceStatus &race = Run("1.3.0");
    Car &car = AI();
    GRacerInfo &record = Record(car);
    record.StartLap(1);
    // The timers are set by hand, so the expected lap time does not depend on simulated time
    // passing.
    record.mCheckTimer.SetTime(12.5f);
    record.mLapTimer.SetTime(61.0f);
    Game_NotifyCheckpointReached(&car, 1);
    EXPECT_EQ(record.GetChecksHitThisLap(), 1);
    Game_NotifyLapFinished(&car, 1);
    // Lap 1 is stored at index 0, the number of laps completed when the racer crossed the line.
    // The hook has to write the time before it raises that number, or it would land one place
    // further on.
    EXPECT_FLOAT_EQ(race.GetLapTime(0, 0, false), 61.0f);
    EXPECT_EQ(record.GetLapsCompleted(), 1);
    // The checkpoint count belongs to the lap and starts again from zero once the lap is done.
    EXPECT_EQ(record.GetChecksHitThisLap(), 0);
}

// A career win with its cash, upgrades and unlocks; the follow-up "race_n" is never in quick race.
std::vector<RaceDesc> CareerRaces()
{
    // Three races that differ in how they may be unlocked. The first pays 1500 and two upgrades
    // and unlocks the other two; "race_n" is barred from quick race, "race_q" is not, so one win
    // shows both outcomes.
    RaceDesc won("race_w", "2.1.0");
    won.type = "circuit";
    won.cash = 1500.0f;
    won.rewardsForWinner = {"upgrade_a", "upgrade_b"};
    won.unlockRaces = {"race_n", "race_q"};
    RaceDesc never("race_n", "2.2.0");
    never.neverQR = true;
    never.availableQR = false;
    RaceDesc quick("race_q", "2.3.0");
    return {won, never, quick};
}

// A career win is a day of an impounded car's time; the win that frees one texts the player
// (message 120).
TEST_F(RaceHooksTest, ACareerWinThatReleasesAnImpoundedCarSendsItsMessage)
{
    Build(CareerRaces());
    Run("2.1.0", GRace::kRaceContext_Career);
    FEPlayerCarDB &stable = mDatabase.CurrentUserProfiles[0].PlayersCarStable;
    FECarRecord *car = stable.CreateNewCarRecord();
    FECareerRecord *record = stable.CreateNewCareerRecord();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(record, nullptr);
    // Ties the car to its career record by handle; the impound data lives in the career record,
    // and the handle is how a car leads to it.
    car->CareerHandle = record->Handle;
    record->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    // Set after the car has been impounded, so that one day is left and a single win is enough to
    // release it.
    record->TheImpoundData.DaysBeforeRelease = 1;
    // Two messages are given handles although only 120 is expected. Comparing the whole pending
    // list then shows that 121 was not sent along with it.
    for (int id : {120, 121})
        Career().SMSMessages[id].SetHandle(static_cast<unsigned char>(id));
    Car &player = Human();
    AI();
    Game_NotifyRaceFinished(&player);
    EXPECT_TRUE(record->TheImpoundData.IsReleasable());
    const std::list<int> &pending = GManager::Get()->GetPendingSMS();
    EXPECT_EQ(std::vector<int>(pending.begin(), pending.end()), std::vector<int>{120});
}

// Separates what happens once, the cash, upgrades and unlocks, from what happens at every finish,
// the score. The second half clears the completed flag and finishes the same winner again.
TEST_F(RaceHooksTest, AWinPaysOnceButEveryFinishUpdatesTheScore)
{
    Build(CareerRaces());
    GRaceStatus &race = Run("2.1.0", GRace::kRaceContext_Career);
    Car &player = Human();
    AI();
    Game_NotifyRaceFinished(&player);
    EXPECT_EQ(Record(player).GetRanking(), 1);
    EXPECT_FLOAT_EQ(Record(player).GetPctRaceComplete(), 100.0f);
    EXPECT_TRUE(race.GetHasBeenWon());
    EXPECT_EQ(Career().CurrentCash, 1500);
    // One event for each entry of rewardsForWinner.
    EXPECT_EQ(Queued("EAwardUpgrade"), 2);
    // Both unlock bits are masked and compared with the career bit alone, so this fails if the
    // quick-race bit is set as well as if the career bit is missing.
    EXPECT_EQ(Flags("2.2.0") & (GRaceDatabase::kUnlocked_Career | GRaceDatabase::kUnlocked_QuickRace),
              static_cast<uint32_t>(GRaceDatabase::kUnlocked_Career));
    EXPECT_EQ(Flags("2.3.0") & (GRaceDatabase::kUnlocked_Career | GRaceDatabase::kUnlocked_QuickRace),
              static_cast<uint32_t>(GRaceDatabase::kUnlocked_Career | GRaceDatabase::kUnlocked_QuickRace));
    EXPECT_NE(Flags("2.1.0") & GRaceDatabase::kCompleted_ContextCareer, 0u);
    EXPECT_EQ(player.vehicle.stops, 0) << "the winner of a single-player race drives on";
    // Empties the queue, so that the later count of zero "EAwardUpgrade" events speaks for the
    // second finish only.
    EventManager::RunEvents();

    // The same winner again: no second payment, but the score is recorded again.
    Db().GetScoreInfo(Hash("2.1.0"))->mFlags &= ~static_cast<uint32_t>(GRaceDatabase::kCompleted_ContextCareer);
    Game_NotifyRaceFinished(&player);
    EXPECT_EQ(Career().CurrentCash, 1500);
    EXPECT_EQ(Queued("EAwardUpgrade"), 0);
    // The flag was cleared by hand just before, so only the second finish can have set it again.
    EXPECT_NE(Flags("2.1.0") & GRaceDatabase::kCompleted_ContextCareer, 0u);
}

// The place is still recorded, but the win is not: the race stays unwon, and cash, upgrades,
// unlocks and score are left alone. With index 0 or 1 the same finish is paid.
TEST_F(RaceHooksTest, AWinnerOfSettingsIndexTwoGetsNothing)
{
    Build(CareerRaces());
    GRaceStatus &race = Run("2.1.0", GRace::kRaceContext_Career);
    Car &player = Human(2);
    Game_NotifyRaceFinished(&player);
    EXPECT_EQ(Record(player).GetRanking(), 1);
    EXPECT_FALSE(race.GetHasBeenWon());
    EXPECT_EQ(Career(0).CurrentCash, 0);
    EXPECT_EQ(Queued("EAwardUpgrade"), 0);
    EXPECT_EQ(Flags("2.2.0") & GRaceDatabase::kUnlocked_Career, 0u);
    EXPECT_EQ(Flags("2.1.0") & GRaceDatabase::kCompleted_ContextAny, 0u);
}

// A racer that finishes lets go of what its AI was driving at.
TEST_F(RaceHooksTest, AFinishedRacersAIDropsItsTarget)
{
    Build(CareerRaces());
    Run("2.1.0", GRace::kRaceContext_Career);
    Car &ai = AI();
    TargetAI brain(&ai);
    ai.vehicle.ai = &brain;
    brain.target.Aquire(UMath::Vector3{10.0f, 0.0f, 20.0f});
    // Makes sure that there was a target to lose; otherwise the check after the finish would pass
    // without the hook doing anything.
    ASSERT_TRUE(brain.target.IsValid());
    Game_NotifyRaceFinished(&ai);
    EXPECT_FALSE(brain.target.IsValid());
    // brain is a local and dies at the end of the body, before TearDown() runs events and destroys
    // the cars, so the car must not keep pointing at it.
    ai.vehicle.ai = nullptr;
}

// The finish ranks the racer as finished: a player behind on the track is first once it crosses
// the line.
TEST_F(RaceHooksTest, TheFinishRanksTheRacerAsFinished)
{
    Build(CareerRaces());
    Run("2.1.0", GRace::kRaceContext_Career);
    Car &ai = AI();
    Car &player = Human();
    // By distance the AI car leads with 80 percent to 40. The player can be first, be paid 1500
    // and drive on unstopped only if the hook records the finish before it works out the ranking.
    Record(ai).mPctRaceComplete = 80.0f;
    Record(player).mPctRaceComplete = 40.0f;
    Game_NotifyRaceFinished(&player);
    EXPECT_EQ(Record(player).GetRanking(), 1);
    EXPECT_EQ(Career().CurrentCash, 1500);
    EXPECT_EQ(player.vehicle.stops, 0);
}

TEST_F(RaceHooksTest, AWinnerOfSettingsIndexOneIsPaidIntoItsOwnProfile)
{
    Build(CareerRaces());
    GRaceStatus &race = Run("2.1.0", GRace::kRaceContext_Career);
    // Index 1 must reach CurrentUserProfiles[1]. The first profile is checked too, since paying
    // both or the wrong one would be easy to overlook.
    Car &player = Human(1);
    Game_NotifyRaceFinished(&player);
    EXPECT_TRUE(race.GetHasBeenWon());
    EXPECT_EQ(Career(1).CurrentCash, 1500);
    EXPECT_EQ(Career(0).CurrentCash, 0);
    EXPECT_NE(Flags("2.1.0") & GRaceDatabase::kCompleted_ContextCareer, 0u);
}

TEST_F(RaceHooksTest, ALoserIsStoppedAndANilFinishStandsForTheFirstLocalPlayer)
{
    Build(CareerRaces());
    Run("2.1.0", GRace::kRaceContext_Career);
    Car &ai = AI();
    Car &player = Human();
    // The AI finishes first, so the player can only be second, with no pay and with its car
    // stopped.
    Game_NotifyRaceFinished(&ai);
    EXPECT_TRUE(Record(ai).IsFinishedRacing());
    // Null stands for the first local racer here. In HooksGivenNoRacerDoNothing the same call
    // changes nothing, because that field holds only an AI racer.
    Game_NotifyRaceFinished(nullptr);
    EXPECT_TRUE(Record(player).IsFinishedRacing());
    EXPECT_EQ(Record(player).GetRanking(), 2);
    EXPECT_EQ(player.vehicle.stops, 1);
    EXPECT_EQ(Career().CurrentCash, 0);
}

// Behind the winner the player's own driving ends at the line: the car is stopped. A player's car
// its AI drives is not stood on its brakes in the racing line there: its AI drives it on.
TEST_F(RaceHooksTest, ALoserIsStoppedUnlessItsAIDrivesItsCar)
{
    // The two cases differ only in who drives the player's car, so that alone must decide between
    // a stop mask of 1 and none.
    struct Case
    {
        const char *name;
        bool aiDrives;
        char stops;
    };
    Build(CareerRaces());
    for (const Case &c : {Case{"the player drives", false, 1}, Case{"its AI drives", true, 0}})
    {
        // A new status and new cars for each case, so neither the finish nor the stop mask of the
        // first carries over to the second.
        Run("2.1.0", GRace::kRaceContext_Career);
        Car &ai = AI();
        Car &player = Human();
        // Declared inside the loop body: it is attached to this pass's car and is gone before the
        // next pass, while the car lives on in mCars until teardown.
        HookHumanAI human(&player, c.aiDrives);
        Game_NotifyRaceFinished(&ai);
        Game_NotifyRaceFinished(&player);
        EXPECT_EQ(Record(player).GetRanking(), 2) << c.name;
        EXPECT_EQ(player.vehicle.stops, c.stops) << c.name;
    }
}

TEST_F(RaceHooksTest, CalculateRankingRanksOnlyAPlayerInASpeedTrapRace)
{
    RaceDesc trap("race_s", "3.1.0");
    trap.type = "speedtrap";
    RaceDesc circuit("race_c", "3.2.0");
    circuit.type = "circuit";
    Build({trap, circuit});
    Run("3.2.0");
    Car &player = Human();
    // Outside a speed-trap race the hook hands back the place it was given, here 4.
    EXPECT_EQ(Game_CalculateRanking(&player, 4), 4);
    Run("3.1.0");
    Car &trapPlayer = Human();
    Car &ai = AI();
    // A place of 4 in a field of two can only come from the argument. The hook has to rank the
    // player anew and return the record's own ranking.
    const int ranked = Game_CalculateRanking(&trapPlayer, 4);
    EXPECT_EQ(ranked, Record(trapPlayer).GetRanking());
    EXPECT_GE(ranked, 1);
    EXPECT_EQ(Game_CalculateRanking(&ai, 3), 3) << "an AI racer keeps its place at the line";
    // A null racer also gets back the place that came in.
    EXPECT_EQ(Game_CalculateRanking(nullptr, 5), 5);
}

// At the line of a speed-trap race the rivals still driving pay their projected overtime before
// the player's place is taken: 100 points beat a rival whose 150 the overtime ate. Online, or in
// split screen, the place at the line stands.
TEST_F(RaceHooksTest, CalculateRankingChargesTheRivalsOvertimeBeforeRankingThePlayer)
{
    RaceDesc trap("race_s", "3.1.0");
    trap.type = "speedtrap";
    trap.rankByPoints = true;
    trap.overtimePenaltyPerSec = 10.0f;
    Build({trap});
    // The place handed in is 4 in every row, so an expected 4 means that the hook left it alone
    // and 1 that it ranked the player again.
    const struct
    {
        const char *name;
        GRace::Context context;
        Sim::eUserMode mode;
        int ranking;
    } rows[] = {
        {"single player", GRace::kRaceContext_QuickRace, Sim::USER_SINGLE, 1},
        {"online", GRace::kRaceContext_Online, Sim::USER_SINGLE, 4},
        {"split screen", GRace::kRaceContext_QuickRace, Sim::USER_SPLIT_SCREEN, 4},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name);
        Run("3.1.0", row.context);
        Car &player = Human();
        Car &rival = AI();
        // On points alone the rival leads with 150 to 100. It has covered half the race in 20 s,
        // so the other half is projected at 20 s more; at 10 points a second that costs 200, more
        // than the 150 it has.
        Record(player).AddToPointTotal(100.0f);
        Record(player).mPctRaceComplete = 100.0f;
        Record(player).FinishRace();
        Record(rival).AddToPointTotal(150.0f);
        Record(rival).mPctRaceComplete = 50.0f;
        Record(rival).mRaceTimer.SetTime(20.0f); // 20 s more to go: 200 points
        // Switched only around the call: the race and its racers are built in single-player mode,
        // and the next pass needs that mode back.
        Sim::Internal::mUserMode = row.mode;
        EXPECT_EQ(Game_CalculateRanking(&player, 4), row.ranking);
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
    }
}

TEST_F(RaceHooksTest, AwardCashGoesToThePointTotalWithThePulseOnlyForAPlayerWithAMessage)
{
    Build({Knockout()});
    Run("1.3.0");
    JVXSound sound;
    auto *common = new testsupport::RecordingCommonPlayer; // the sound manager deletes it
    sound.m_pCmnSnd = common;
    g_pJVXSound = &sound;
    Car &ai = AI();
    // An AI car scores the points but must make no sound, so the list of played sounds is still
    // empty before the player is added.
    Game_AwardCash(&ai, 250.0f);
    EXPECT_FLOAT_EQ(Record(ai).GetPointTotal(), 250.0f);
    EXPECT_TRUE(common->played.empty());

    Car &player = Human();
    Hud hud;
    // The pulse is wanted only for a player with a message element, which is found on this HUD.
    // The pointer is borrowed from the test body.
    mPlayers.back()->hud = &hud;
    Game_AwardPoints(&player, 10.0f);
    Game_AwardCash(&player, 5.0f);
    // Points and cash go to the same total: 10 + 5.
    EXPECT_FLOAT_EQ(Record(player).GetPointTotal(), 15.0f);
    EXPECT_EQ(Career().CurrentCash, 0) << "cash awarded in a race is points, not career cash";
    // One pulse for each of the two awards, and none left over from the AI's.
    EXPECT_EQ(common->played, (std::vector<int>{UISND_COMMON_SELECT, UISND_COMMON_SELECT}));
}

TEST_F(RaceHooksTest, ASpeedTrapPassWhileRacingShowsTheSpeedInTheProfilesUnits)
{
    RaceDesc trap("race_s", "3.1.0");
    trap.type = "speedtrap";
    Build({trap});
    Run("3.1.0");
    Car &player = Human();
    Hud hud;
    Message &message = hud.message;
    mPlayers.back()->hud = &hud;

    // The speed comes in as km/h. The record keeps metres a second, 100 / 3.6 = 27.778, while the
    // milestone value stays at 100.
    Game_NotifySpeedTrapTriggered(nullptr, nullptr, &player, 100.0f);
    EXPECT_EQ(Record(player).GetSpeedTrapsCrossed(), 1);
    EXPECT_NEAR(Record(player).GetSpeedTrapSpeed(0), 27.778f, 0.001f);
    ASSERT_EQ(message.requests, 1);
    // rfind with position 0 tests for a prefix. 100 km/h are 62.1 mph, shown as 62, and the space
    // after the number makes sure that no further digit follows.
    EXPECT_EQ(message.text.rfind("+62 ", 0), 0u) << message.text;
    EXPECT_EQ(message.messageScript, 0x8AB83EDBu);
    EXPECT_EQ(message.iconTexture, bStringHash("SPEEDTRAP_FLASHER_ICON"));
    EXPECT_EQ(message.priority, GenericMessage_Priority_3);
    EXPECT_FLOAT_EQ(GManager::Get()->GetValue("speedtrap_speed"), 100.0f);

    // With this setting the same pass is shown in km/h, so the text begins with 100 and not 62.
    mDatabase.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits = 1;
    Game_NotifySpeedTrapTriggered(nullptr, nullptr, &player, 100.0f);
    EXPECT_EQ(message.text.rfind("+100 ", 0), 0u) << message.text;
    Game_NotifySpeedTrapTriggered(nullptr, nullptr, nullptr, 100.0f);
    EXPECT_EQ(message.requests, 2) << "a nil racer passes nothing";
}

TEST_F(RaceHooksTest, ASpeedTrapPassWhileRoamingCompletesAChallenge)
{
    Build({Knockout()});
    GRaceStatus &race = Run("1.3.0");
    Car &player = Human();
    // Run() leaves the race in racing mode, so the mode is changed afterwards. The same hook then
    // reports a challenge and must not enter the pass in the racer's record.
    race.mPlayMode = GRaceStatus::kPlayMode_Roaming;
    Game_NotifySpeedTrapTriggered(nullptr, nullptr, &player, 120.0f);
    EventManager::RunEvents();
    EXPECT_EQ(sChallenges, 1);
    EXPECT_EQ(Record(player).GetSpeedTrapsCrossed(), 0);
}

TEST_F(RaceHooksTest, DoneCountsEveryWayOutAndOnlyHumansForTheHumanTest)
{
    Build({Knockout()});
    Run("1.3.0");
    // An empty field counts as done, since no racer is left driving.
    EXPECT_TRUE(Game_AllRacersDone());
    Car &player = Human();
    Car &ai = AI();
    EXPECT_FALSE(Game_AllHumanPlayersDone());
    // The tests of being done go by any way out of the race and not just by crossing the line: a
    // blown engine here, an arrest for the AI below. With the player out the human test is true
    // while the full one still waits for the AI.
    Record(player).BlowEngine();
    EXPECT_TRUE(Game_AllHumanPlayersDone());
    EXPECT_FALSE(Game_AllRacersDone());
    Record(ai).Busted();
    EXPECT_TRUE(Game_AllRacersDone());
}

TEST_F(RaceHooksTest, HooksGivenNoRacerDoNothing)
{
    Build({Knockout()});
    Run("1.3.0");
    Car &ai = AI();
    // A real car that was never added to the race. It takes the path where the racer lookup fails,
    // as opposed to the null pointer, which names no car at all.
    Car &stranger = NewCar();
    for (ISimable *who : {static_cast<ISimable *>(nullptr), static_cast<ISimable *>(&stranger)})
    {
        Game_NotifyCheckpointReached(who, 1);
        Game_NotifyLapFinished(who, 1);
        Game_NotifyRaceFinished(who);
        Game_KnockoutRacer(who);
        Game_ChallengeComplete(who);
        Game_AwardPoints(who, 10.0f);
        Game_AwardCash(who, 10.0f);
    }
    // Racer numbers start at 1 and this field has one racer, so 0 and -1 lie below the range, and
    // 2 and 17 name nobody.
    for (int number : {0, -1, 17, 2})
        Game_SetRacerLapsLeft(number, 3);
    Game_NotifyRacePlacement(nullptr, nullptr, 3);
    EventManager::RunEvents();
    const GRacerInfo &record = Record(ai);
    EXPECT_EQ(record.GetLapsCompleted(), 0);
    EXPECT_FALSE(record.IsFinishedRacing());
    EXPECT_FALSE(record.GetIsKnockedOut());
    EXPECT_FALSE(record.GetChallengeComplete());
    EXPECT_FLOAT_EQ(record.GetPointTotal(), 0.0f);
    EXPECT_TRUE(sKnockedOut.empty());
    EXPECT_EQ(sPlacements, 0);
    // The stranger must not have been added to the field by any of the calls either.
    EXPECT_EQ(mStatus->GetRacerCount(), 1u);
}

TEST_F(RaceHooksTest, PlacementFinishAndChallengeMessagesGoOnGameplay)
{
    Build({Knockout()});
    Run("1.3.0");
    Car &ai = AI();
    Game_NotifyRacePlacement(RaceActivity("race_k"), &ai, 3);
    Game_NotifyFinished(RaceActivity("race_k"));
    // Two hooks with nearly the same name: between them they send one message and mark one record,
    // which is why one challenge is expected after both calls and not two.
    Game_ChallengeCompleted();
    Game_ChallengeComplete(&ai);
    EventManager::RunEvents();
    EXPECT_EQ(sPlacements, 3);
    EXPECT_EQ(sFinished, 1);
    EXPECT_EQ(sChallenges, 1);
    EXPECT_TRUE(Record(ai).GetChallengeComplete());
}

// ---- Set-up and start ----

TEST_F(RaceHooksTest, StartRaceForcesTrafficExceptInADragRaceAndRaisesHeat)
{
    // The traffic level and the forced density differ, so a density of 45 shows that the forced
    // value was used. The drag race is given the same pair and must still end up with none.
    RaceDesc circuit("race_c", "4.1.0");
    circuit.type = "circuit";
    circuit.trafficLevel = 20;
    circuit.forceTrafficDensity = 45;
    circuit.forceHeat = 4;
    RaceDesc drag("race_d", "4.2.0");
    drag.type = "drag";
    drag.trafficLevel = 20;
    drag.forceTrafficDensity = 45;
    Build({circuit, drag});

    GRaceStatus &race = Run("4.1.0");
    Car &cool = AI();
    Car &hot = AI();
    // One car below and one above the forced heat of 4: the first must rise to it and the second
    // keep its 5.
    cool.perp.heat = 2.0f;
    hot.perp.heat = 5.0f;
    // The flag and the play mode are first set to the opposite of what a start leaves behind, so
    // that the checks see the hook change them.
    FEngHud::bIsRestartingRace = true;
    race.mPlayMode = GRaceStatus::kPlayMode_Roaming;
    Game_StartRace(RaceActivity("race_c"));
    EXPECT_EQ(race.GetPlayMode(), GRaceStatus::kPlayMode_Racing);
    EXPECT_FALSE(FEngHud::bIsRestartingRace);
    EXPECT_EQ(race.GetTrafficDensity(), 45);
    EXPECT_FLOAT_EQ(cool.perp.heat, 4.0f) << "heat rises to the forced level";
    EXPECT_FLOAT_EQ(hot.perp.heat, 5.0f) << "and never drops to it";
    EXPECT_EQ(cool.racer.starts, 1);
    EXPECT_EQ(cool.racer.style, STYLE_RACING);
    // No fade screen is up at this point, so there is nothing to take down.
    EXPECT_EQ(Queued("EFadeScreenOff"), 0);

    GRaceStatus &dragRace = Run("4.2.0");
    Car &dragster = AI();
    // Puts a fade screen up for the second start, which then has to queue exactly one event to
    // remove it.
    testsupport::FEngQueueRig fe;
    fe.ShowFadeScreen();
    Game_StartRace(RaceActivity("race_d"));
    EXPECT_EQ(dragRace.GetTrafficDensity(), 0);
    EXPECT_EQ(dragster.racer.style, STYLE_DRAG);
    EXPECT_EQ(Queued("EFadeScreenOff"), 1);

    Game_StartRace(nullptr);
    EXPECT_EQ(dragster.racer.starts, 1) << "a nil activity starts nothing";
}

TEST_F(RaceHooksTest, StagingRevsOnAIRevAndTheCountdownLaunchesEveryCar)
{
    Build({Knockout()});
    Run("1.3.0");
    Car &a = AI();
    Car &b = Human();
    Game_SetAllStaging(true);
    EventManager::RunEvents();
    EXPECT_TRUE(a.vehicle.staging);
    EXPECT_TRUE(b.vehicle.staging);
    // Two cars are staged but one rev goes out: the message addresses the whole grid and is not
    // sent for each car.
    EXPECT_EQ(sRevs, 1);
    Game_SetAllStaging(false);
    EventManager::RunEvents();
    EXPECT_FALSE(a.vehicle.staging);
    EXPECT_EQ(sRevs, 1) << "releasing the cars revs nothing";
    Game_NotifyCountdownDone();
    EXPECT_EQ(a.vehicle.launches, 1);
    EXPECT_EQ(b.vehicle.launches, 1);
}

// A car saved standing still starts again at the race's initial speed, repaired.
TEST_F(RaceHooksTest, RestoringStartPositionsPutsCarsBackAndClearsTheirRace)
{
    RaceDesc race = Knockout();
    race.initialPlayerSpeed = 12.0f;
    Build({race});
    Run("1.3.0");
    Car &car = AI();
    // A position away from the origin, so a restored place cannot be mistaken for a default of
    // zero. The car has no speed when it is saved, and that is why the race's initial 12 m/s is
    // used on the way back.
    car.position = {5.0f, 0.0f, 9.0f};
    Game_SaveStartPositions();
    Game_StartRaceTimers();
    GRacerInfo &record = Record(car);
    // From here to the knock-out the record is filled with lap, points, speed trap and status, so
    // that the restore has something to clear in each of the fields checked below.
    Game_NotifyLapFinished(&car, 1);
    record.AddToPointTotal(30.0f);
    record.NotifySpeedTrapTriggered(30.0f);
    record.KnockOut();
    Game_RestoreStartPositions();
    EXPECT_EQ(car.racer.preparations, 1);
    EXPECT_FLOAT_EQ(car.racer.prepared.x, 5.0f);
    EXPECT_FLOAT_EQ(car.racer.prepared.z, 9.0f);
    EXPECT_FLOAT_EQ(car.racer.speed, 12.0f);
    // Compared for equality, so any further preparation flag would fail the test as well.
    EXPECT_EQ(car.racer.flags, static_cast<unsigned int>(RacePreparationInfo::RESET_DAMAGE));
    EXPECT_EQ(record.GetLapsCompleted(), 0);
    EXPECT_FALSE(record.GetIsKnockedOut());
    EXPECT_FLOAT_EQ(record.GetPointTotal(), 0.0f);
    EXPECT_EQ(record.GetSpeedTrapsCrossed(), 0);
    // -1 means that no place at that trap is recorded any more.
    EXPECT_EQ(record.GetSpeedTrapPosition(0), -1);
    EXPECT_FLOAT_EQ(record.GetRaceTime(), 0.0f);
    EXPECT_EQ(record.GetSimable(), &car) << "the car and the character stay";
    EXPECT_NE(record.GetGameCharacter(), nullptr);
}

TEST_F(RaceHooksTest, InitRacersBuildsThePlayersAndOpponentsField)
{
    RaceDesc race("race_f", "5.1.0");
    race.opponents = {"char_1", "char_2", "char_3"};
    Build({race});
    // Opponents are looked up as runtime instances, which exist only between this call and
    // EndGameplay(); the start marker and the race status alone would not give the hook its
    // characters.
    GManager::Get()->BeginGameplay(); // the characters' runtime instances
    GRaceStatus &status = Run("5.1.0");
    AI(); // an old field is cleared
    // Made with NewCar() and not Human(), which would add the racer itself. The hook has to find
    // the player by the list of player vehicles.
    Car &player = NewCar();
    mPlayers.push_back(std::make_unique<Player>(player, 0));
    player.vehicle.AddToList(VEHICLE_PLAYERS);
    GMarker marker(Attrib::StringToKey("race_f_start"));
    GRuntimeInstance *start = &marker;

    Game_InitRacers(nullptr);
    // The count is still the old AI racer's. Without a start the hook must leave the existing
    // field alone and not clear it.
    EXPECT_EQ(status.GetRacerCount(), 1u) << "no start, no field";
    Game_InitRacers(start);
    // Taken off the shared list at once, ahead of the assertion below: a failing ASSERT leaves the
    // test body, and the vehicle would otherwise still be listed when it is destroyed.
    player.vehicle.UnList();
    // The player and three opponents. The old AI racer is gone, since it would make five, and the
    // player comes first as racer 0.
    ASSERT_EQ(status.GetRacerCount(), 4u);
    EXPECT_EQ(status.GetRacerInfo(0u)->GetSimable(), &player);
    EXPECT_EQ(player.perp.racer, status.GetRacerInfo(0u));
    for (unsigned int i = 1; i < 4; ++i)
        EXPECT_NE(status.GetRacerInfo(i)->GetGameCharacter(), nullptr);
    EXPECT_EQ(mPlayers.back()->hudType, PHT_NONE);
    GManager::Get()->EndGameplay();
}

TEST_F(RaceHooksTest, SetPlayerStartPositionForcesTheFirstLocalRacersStart)
{
    RaceDesc race("race_f", "5.1.0");
    race.start = {10.0f, 20.0f, 1.0f, 90.0f};
    Build({race});
    Run("5.1.0");
    Car &player = Human();
    GMarker marker(Attrib::StringToKey("race_f_start"));
    GRuntimeInstance *start = &marker;
    // Null must leave the saved position as it was, which is zero for a new record.
    Game_SetPlayerStartPosition(nullptr);
    EXPECT_FLOAT_EQ(Record(player).mSavedPosition.x, 0.0f);
    Game_SetPlayerStartPosition(start);
    // Asked of the marker itself, so the test compares the record with what the marker reports.
    // For the stored (10, 20, 1) the simulation's axes give x = -20, y = 1 and z = 10.
    UMath::Vector3 expected;
    ASSERT_TRUE(start->GetPosition(expected));
    EXPECT_FLOAT_EQ(Record(player).mSavedPosition.x, expected.x);
    EXPECT_FLOAT_EQ(Record(player).mSavedPosition.z, expected.z);
    EXPECT_FLOAT_EQ(expected.x, -20.0f) << "stored axes turned into the simulation's";
}
// The warp's wait for loading runs reduced frames; a warp asked for from inside one (as a script
// run by a delivery in that frame would ask) is dropped, and the outer warp still places the car.
struct NestedWarp
{
    // Static because the call log takes a plain function, which has no object to keep its state
    // in.
    static inline GRuntimeInstance *marker = nullptr;
    static inline int frames = 0;
    static void OnCall(const char *call, float)
    {
        // Only the yield inside the wait is of interest; the other logged calls are passed over.
        if (std::strcmp(call, "bThreadYield(8)") != 0)
            return;
        ++frames;
        Game_WarpPlayerToTrigger(marker);
        // Ends the outer wait: with no sections left to stream the load counts as finished, and
        // the warp goes on to place the car.
        TheTrackStreamer.NumCurrentStreamingSections = 0; // the load is over
    }
};

TEST_F(RaceHooksTest, AWarpAskedForInsideTheWarpsOwnWaitDoesNotNest)
{
    RaceDesc race("race_f", "5.1.0");
    race.start = {10.0f, 20.0f, 1.0f, 90.0f};
    Build({race});
    Run("5.1.0");
    Car &player = Human();
    GMarker marker(Attrib::StringToKey("race_f_start"));
    NestedWarp::marker = &marker;
    NestedWarp::frames = 0;
    const int savedSections = TheTrackStreamer.NumCurrentStreamingSections;
    const bool savedZoneSwitching = TheTrackStreamer.ZoneSwitchingDisabled;
    // One more section than has been activated, so the streamer appears to be loading and the warp
    // has to wait. Without this it would place the car at once and the nested call would never
    // happen.
    TheTrackStreamer.NumCurrentStreamingSections = TheTrackStreamer.NumSectionsActivated + 1; // loading
    // Switched off beforehand, so the later check shows that the warp switches it on again.
    TheTrackStreamer.DisableZoneSwitching();
    MainSetCallLog(&NestedWarp::OnCall);
    Game_WarpPlayerToTrigger(&marker);
    MainSetCallLog(nullptr);
    TheTrackStreamer.NumCurrentStreamingSections = savedSections;
    // The wait took a single frame, so the nested warp was really asked for once.
    EXPECT_EQ(NestedWarp::frames, 1);
    EXPECT_EQ(player.vehicle.placed, 1) << "only the outer warp places the car";
    EXPECT_FLOAT_EQ(player.vehicle.ground.x, marker.GetPosition().x);
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);
    // A nested warp that got through would have queued a second fade.
    EXPECT_EQ(Queued("EFadeScreenOn"), 1);

    Game_WarpPlayerToTrigger(&marker);
    EXPECT_EQ(player.vehicle.placed, 2) << "with everything loaded the warp places the car at once";
    EXPECT_EQ(NestedWarp::frames, 1);
    Game_WarpPlayerToTrigger(nullptr);
    EXPECT_EQ(player.vehicle.placed, 2);
    TheTrackStreamer.ZoneSwitchingDisabled = savedZoneSwitching;
}

// Three opponents, the second with a forced start; stock cars A and B may be random opponents' cars,
// C may not. The vehicle factory is stood in for: it makes test cars and keeps the car keys asked.
class OpponentCarsTest : public RaceHooksTest
{
  protected:
    void SetUp() override
    {
        RaceHooksTest::SetUp();
        // The real table is parked in the fixture, so the opponents' cars can be chosen from the
        // three test cars only; TearDown() swaps it back.
        mSavedStockCars.swap(Physics::Info::TheStockCars);
        for (const char *name : {"car_a", "car_b", "car_c"})
        {
            // The three cars have the same performance, so nothing but the RandomOpponent field
            // can keep car_c out of the choice.
            PerfLevel level(Attrib::StringToKey(name));
            level.Stock.Set(0.1f, 0.1f, 0.1f);
            level.Upgraded.Set(0.6f, 0.6f, 0.6f);
            Physics::Info::TheStockCars.push_back(level);
        }
        sKeys.clear();
        // The factory function is static and reaches this fixture's list of cars through this
        // pointer.
        sMade = &mMade;
    }
    void TearDown() override
    {
        // The base goes first because it destroys the race status, whose records point at the cars
        // in mMade. Only after that may the cars go.
        RaceHooksTest::TearDown();
        mMade.clear();
        Physics::Info::TheStockCars.swap(mSavedStockCars);
    }
    // Takes the place of Build() here, because it needs two more fields and a second vault for the
    // car classes. It also begins gameplay, so each test has to call EndGameplay() itself.
    void BuildField(const std::vector<std::string> &opponents = {"char_1", "char_2", "char_3"})
    {
        GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        pack.Schema().Class("gameplay").Field("ForceStartPosition", "GCollectionKey");
        pack.Schema().Class("pvehicle").Field("RandomOpponent", "int").LayoutSize(80);
        // Gives char_2 its own starting place through a marker. The other characters have none and
        // are placed on the grid.
        pack.Collection("gpcore", "char_2", "character")
            .Set("ForceStartPosition", testsupport::CollectionKey("grid_2"));
        pack.Collection("gpcore", "grid_2", "marker")
            .Set("Position", testsupport::AttribValue::Of(UMath::Vector3{4.0f, 5.0f, 6.0f}))
            .Set("Rotation", 90.0f);
        RaceDesc race("race_f", "5.1.0");
        race.opponents = opponents;
        RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = {race};
        testsupport::AddRaceBin(pack, bin);
        PutFiles(pack.Pack(), pack.Lzc());
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("gameplay").ExportClass("milestonetypes").ExportClass("pvehicle");
        db.Collection("pvehicle", "car_a").Set("RandomOpponent", 1);
        db.Collection("pvehicle", "car_b").Set("RandomOpponent", 1);
        db.Collection("pvehicle", "car_c").Set("RandomOpponent", 0);
        // Kept in a member, so the loaded classes stay available for the whole test and not just
        // for this function. They are loaded before StartUp().
        mClasses = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(pack.Schema(), {db}));
        ASSERT_NE(mClasses->Load("db"), nullptr);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
        GManager::Get()->BeginGameplay();
    }

    static ISimable *MakeCar(Sim::Param param)
    {
        const VehicleParams *params = Behavior::FetchParams<VehicleParams>(param);
        // Records the car key asked for, or 0 when the parameters are of another kind, so a wrong
        // request shows up in the key checks.
        sKeys.push_back(params != nullptr ? params->carType : 0u);
        // The fixture owns the car and the caller gets a bare pointer, so the tests can look at
        // the cars after the hook has returned.
        sMade->push_back(std::make_unique<Car>());
        return sMade->back().get();
    }

    static inline std::vector<uint32_t> sKeys;
    static inline std::vector<std::unique_ptr<Car>> *sMade = nullptr;
    std::vector<std::unique_ptr<Car>> mMade;
    PerformanceMaps mSavedStockCars;
    // Answers requests for "PVehicle" for as long as the fixture lives, so the hook's normal way
    // of making a car ends in MakeCar().
    UTL::COM::Factory<Sim::Param, ISimable, UCrc32>::Prototype mFactory{UCrc32("PVehicle"), &MakeCar};
};

TEST_F(OpponentCarsTest, ThreeOpponentsTakeTheTwoCandidateCarsInTurnAndAForcedStartKeepsItsPlace)
{
    BuildField();
    GRaceStatus &status = Run("5.1.0");
    GMarker start(Attrib::StringToKey("race_f_start"));
    Game_InitRacers(&start);
    ASSERT_EQ(status.GetRacerCount(), 3u);
    ASSERT_EQ(sKeys.size(), 3u);
    const uint32_t a = Attrib::StringToKey("car_a"), b = Attrib::StringToKey("car_b");
    // Which of the two candidates comes first is random, so both orders are accepted. What must
    // hold is that they differ and that car_c is not among them.
    EXPECT_TRUE((sKeys[0] == a && sKeys[1] == b) || (sKeys[0] == b && sKeys[1] == a));
    // Three cars from two candidates: the third request goes back to the first.
    EXPECT_EQ(sKeys[2], sKeys[0]) << "round robin over at most two different cars";
    ASSERT_EQ(mMade.size(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(status.GetRacerInfo(i)->GetSimable(), mMade[i].get());
        EXPECT_EQ(mMade[i]->perp.racer, status.GetRacerInfo(i));
        // Once each: the car with the forced start must not be put on the grid first and moved
        // afterwards.
        EXPECT_EQ(mMade[i]->vehicle.placed, 1);
    }
    // The forced start: stored (4, 5, 6) in simulation axes, turned a quarter turn.
    const HookVehicle &forced = mMade[1]->vehicle;
    EXPECT_FLOAT_EQ(forced.ground.x, -5.0f);
    EXPECT_FLOAT_EQ(forced.ground.y, 6.0f);
    EXPECT_FLOAT_EQ(forced.ground.z, 4.0f);
    // The marker's rotation of 90 degrees turns the heading from +z to -x.
    EXPECT_NEAR(forced.heading.x, -1.0f, 1e-5f);
    EXPECT_NEAR(forced.heading.z, 0.0f, 1e-5f);
    GManager::Get()->EndGameplay();
}

// A custom race with more opponents than its list repeats the list, and so a character with a
// forced start: the first car takes the start's place, the second a place on the grid rather than
// the same spot inside the first car.
TEST_F(OpponentCarsTest, ACharacterListedTwiceTakesItsForcedStartOnce)
{
    // char_2 is first and last, so the one that may use the forced start and the one that must not
    // are separated by a normal grid place.
    BuildField({"char_2", "char_1", "char_2"});
    Run("5.1.0");
    GMarker start(Attrib::StringToKey("race_f_start"));
    Game_InitRacers(&start);
    ASSERT_EQ(mMade.size(), 3u);
    // The marker's stored (4, 5, 6) in the simulation's axes: x = -5, y = 6, z = 4.
    const UMath::Vector3 forced = {-5.0f, 6.0f, 4.0f};
    auto distance = [&forced](const HookVehicle &v)
    {
        const float dx = v.ground.x - forced.x, dy = v.ground.y - forced.y, dz = v.ground.z - forced.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    EXPECT_LT(distance(mMade[0]->vehicle), 1e-4f);
    // More than 3 m from the forced start is enough to tell a place on the grid from the same
    // spot.
    EXPECT_GT(distance(mMade[1]->vehicle), 3.0f);
    EXPECT_GT(distance(mMade[2]->vehicle), 3.0f) << "the second char_2 is on the grid";
    GManager::Get()->EndGameplay();
}

// ---- Through the scripts ----

// The race fixture with the interpreter as the gameplay activity sets it up and the race script
// loaded; the racers' cars reach the script as it asks for them by number.
class RaceScriptTest : public RaceHooksTest
{
  protected:
    void TearDown() override
    {
        // L is set only by StartScripts(), so a test that never got that far has nothing to shut
        // down. The parts are closed in the reverse of the order they were opened in, and before
        // the base fixture takes the game apart.
        if (L != nullptr)
        {
            LuaAttributes::Shutdown();
            LuaBindery::Shutdown();
            LuaRuntime::Shutdown();
        }
        RaceHooksTest::TearDown();
    }
    void StartScripts()
    {
        // The runtime comes first since it owns the state that the bindery and the attributes are
        // bound to. The script is run last, when the hooks it names are already there.
        LuaRuntime::Init();
        LuaBindery::Init();
        LuaAttributes::Init();
        L = LuaRuntime::Get()->GetState();
        LuaBindery::Get()->BindToGameCode(L);
        LuaAttributes::Get()->BindAccessors(L);
        std::vector<uint8_t> chunk = testsupport::LuaChunk("race_hooks");
        ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "race_hooks"));
    }
    // Calls the script's function with numbers or instances as its arguments.
    void Call(const char *function, std::initializer_list<float> numbers, int results = 0)
    {
        // Lua's calling convention: the function is pushed first, then the arguments from left to
        // right. Results are left on the stack, so a caller that asks for any must read and pop
        // them.
        lua_getglobal(L, function);
        for (float n : numbers)
            lua_pushnumber(L, n);
        ASSERT_TRUE(LuaRuntime::ProtectedCall(L, static_cast<int>(numbers.size()), results, function)) << function;
    }
    void CallWith(const char *function, GRuntimeInstance *a, GRuntimeInstance *b)
    {
        lua_getglobal(L, function);
        // The order of a and b is the order in which the script's function receives them.
        LuaBinding::PushInstance(L, a);
        LuaBinding::PushInstance(L, b);
        ASSERT_TRUE(LuaRuntime::ProtectedCall(L, 2, 0, function)) << function;
    }

    lua_State *L = nullptr;
};

TEST_F(RaceScriptTest, ARaceScriptBuildsTheFieldStartsADragRaceAndReleasesTheCars)
{
    RaceDesc drag("race_d", "6.1.0");
    drag.type = "drag";
    drag.trafficLevel = 30;
    drag.forceTrafficDensity = 60;
    drag.forceHeat = 3;
    drag.opponents = {"char_1", "char_2", "char_3"};
    Build({drag});
    GManager::Get()->BeginGameplay();
    GRaceStatus &race = Run("6.1.0");
    Car &player = NewCar();
    mPlayers.push_back(std::make_unique<Player>(player, 0));
    // As in the InitRacers test, the player is found by this list, and no racer is added by hand.
    player.vehicle.AddToList(VEHICLE_PLAYERS);
    // Below the race's forced heat of 3, so the raise made by the script's start can be seen.
    player.perp.heat = 1.0f;
    GMarker start(Attrib::StringToKey("race_d_start"));
    StartScripts();

    CallWith("SetUpAndStart", RaceActivity("race_d"), &start);
    player.vehicle.UnList();
    EventManager::RunEvents();
    EXPECT_EQ(race.GetRacerCount(), 4u) << "the player and three opponents";
    EXPECT_EQ(race.GetRacerInfo(0u)->GetSimable(), &player);
    // Neither the level of 30 nor the forced 60 may come through.
    EXPECT_EQ(race.GetTrafficDensity(), 0) << "no traffic in a drag race, forced or not";
    EXPECT_FLOAT_EQ(player.perp.heat, 3.0f);
    EXPECT_EQ(player.racer.style, STYLE_DRAG);
    EXPECT_TRUE(player.vehicle.staging);
    EXPECT_EQ(sRevs, 1) << "the staging rev goes out on AIRev";

    // Releasing the grid ends the staging and launches the cars. The rev count stays at 1, so the
    // release sends no rev of its own.
    Call("Release", {});
    EventManager::RunEvents();
    EXPECT_FALSE(player.vehicle.staging);
    EXPECT_EQ(player.vehicle.launches, 1);
    EXPECT_EQ(sRevs, 1);
    GManager::Get()->EndGameplay();
}

TEST_F(RaceScriptTest, ARaceScriptRunsTheKnockoutsAndTheFinish)
{
    Build({Knockout()});
    Run("1.3.0");
    std::vector<Car *> cars;
    Car &player = Human();
    // The player is added first and is therefore racer 1 for the script; in general the script's
    // racer n is cars[n - 1].
    cars.push_back(&player);
    for (int i = 0; i < 7; ++i)
        cars.push_back(&AI());
    StartScripts();

    Call("Strays", {});
    EventManager::RunEvents();
    EXPECT_TRUE(sKnockedOut.empty()) << "racer numbers 0, -1 and 17 and wrong arguments change nothing";
    for (Car *car : cars)
    {
        EXPECT_EQ(Record(*car).GetLapsCompleted(), 0);
        EXPECT_FLOAT_EQ(Record(*car).GetPointTotal(), 0.0f);
    }

    for (int racer = 1; racer <= 7; ++racer)
    {
        // The arguments are the racer's number and the lap's or checkpoint's. Racers 1 to 7 are
        // cars[0] to cars[6], so the one that has not come in is cars[7].
        Call("CheckpointDone", {static_cast<float>(racer), 1.0f});
        Call("LapDone", {static_cast<float>(racer), 1.0f});
    }
    EventManager::RunEvents();
    EXPECT_TRUE(Record(*cars[7]).GetIsKnockedOut()) << "the 8th is out when the 7th completes lap 1";
    EXPECT_EQ(sKnockedOut.size(), 1u);

    // Racer 7 is cars[6], which completed the lap and would otherwise still be in the race.
    Call("KnockOut", {7.0f});
    EventManager::RunEvents();
    EXPECT_TRUE(Record(*cars[6]).GetIsKnockedOut());
    EXPECT_EQ(sKnockedOut.size(), 2u);

    Call("Rewards", {1.0f});
    EXPECT_FLOAT_EQ(Record(player).GetPointTotal(), 102.5f);
    // Asks for two results, which stay on the stack: the place is the lower one at -2 and the flag
    // lies on top at -1.
    Call("Finish", {1.0f}, 2);
    EXPECT_EQ(lua_tonumber(L, -2), 7.0) << "outside a speed-trap race the place at the line stands";
    EXPECT_FALSE(lua_toboolean(L, -1));
    // Takes both results off again, so the stack is as it was before the call.
    lua_pop(L, 2);
    EXPECT_TRUE(Record(player).IsFinishedRacing());
    // The record's ranking is worked out at the finish, where the player is the first to come in,
    // and is separate from the place of 7 that the script returned.
    EXPECT_EQ(Record(player).GetRanking(), 1);
}
} // namespace

#pragma GCC diagnostic pop

} // namespace lua_hooks_race_test
