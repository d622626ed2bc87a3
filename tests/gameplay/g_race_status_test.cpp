/*
 * Drives a race status through racing, ranking, roaming and route measuring, on races the tests
 * write themselves. A test builds a pack of races, makes a status for one event, adds human or AI
 * racers, and then moves simulation time by hand while updates run and queued messages are
 * delivered. Static handlers gather the posted race-time messages, so the checks read both the
 * status and what it announced. Order matters: races are built before a status is made, and racers
 * are added to the current status. Simulation time, the rain override, the cop switch and the
 * message tallies are global, so they are reset or put back around the tests that change them.
 */
#include "gameplay/g_race_status.h"

#include "attrib/attrib_key.h"
#include "gameplay/gactivity.h"
#include "base/message.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "main/event.h"
#include "police/icop_mgr.h"
#include "profile/fe_database_entry.h"
#include "render/models.h"
#include "sim/sim_system.h"
#include "support/event_queue.h"
#include "support/ai_fixture.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/race_writer.h"
#include "support/report_log.h"
#include "support/vehicle_ai_fake.h"
#include "track/rain.h"
#include "track/world_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::GameplayPackWriter;
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

// Races and score records are looked up by this hash of the event id, such as "1.2.0", not by the
// collection name, such as "race_t".
uint32_t Hash(const char *eventID)
{
    return Attrib::StringHash32(eventID);
}

// The events of that name still queued.
int Queued(const char *name) { return testsupport::CountQueuedEvents(name); }

// A test car's vehicle that keeps its forced stop.
class StoppableVehicle : public aitest::TestVehicle
{
  public:
    // The vehicle is tied to its car by reference, so the car has to outlive it; VehicleOf later
    // finds it again through the car's simable.
    explicit StoppableVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    // Stops are held as bits, so several can be on together and taking one off leaves the others:
    // on 1, on 2, off 1 leaves 2. A vehicle nobody has stopped reads 0.
    void ForceStopOn(char mask) override { stops = static_cast<char>(stops | mask); }
    void ForceStopOff(char mask) override { stops = static_cast<char>(stops & ~mask); }
    char GetForceStop() const override { return stops; }
    // The AI is borrowed, not owned. The tests point it at a local object and must set it back to
    // null before that object goes, because the vehicle lives on until TearDown.
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    float GetOffscreenTime() const override { return offscreen; }
    char stops = 0;
    IVehicleAI *ai = nullptr;
    float offscreen = 0.0f; // s
};

// The police as free roam's start sees them: how often the cops were locked out.
class LockoutCounter : public UTL::COM::Object, public ICopMgr
{
  public:
    // The object base is listed first, so it is already constructed when the ICopMgr base receives
    // it. The same order holds for the other fakes built on UTL::COM::Object.
    LockoutCounter() : UTL::COM::Object(1), ICopMgr(this) {}
    bool VehicleSpawningEnabled(bool) override { return true; }
    void ResetCopsForRestart(bool) override {}
    void SetAllBustedTimersToZero() override {}
    void PursuitIsEvaded(IPursuit *) override {}
    bool IsCopRequestPending() override { return false; }
    bool IsCopSpawnPending() const override { return false; }
    void SpawnCop(UMath::Vector3 &, UMath::Vector3 &, const char *, bool, bool) override {}
    bool PlayerPursuitHasCop() const override { return false; }
    bool CanPursueRacers() override { return false; }
    bool IsPlayerPursuitActive() override { return false; }
    // Counts just the calls that switch the lockout on; a call with false leaves the tally as it
    // is, so lifting a lockout cannot be mistaken for setting one.
    void LockoutCops(bool lockout) override { lockouts += lockout ? 1 : 0; }
    void NoNewPursuitsOrCops() override {}
    void PursueAtHeatLevel(int) override {}
    float GetLockoutTimeRemaining() const override { return 0.0f; }
    int lockouts = 0;
};

// A player's car AI: only its pursuit.
class ChasedAI : public UTL::COM::Object, public testsupport::AbortingVehicleAI
{
  public:
    ChasedAI() : UTL::COM::Object(1), testsupport::AbortingVehicleAI(this) {}
    // Null stands for a player nobody chases. The pursuit is borrowed from the test, like the AI
    // itself in StoppableVehicle.
    IPursuit *GetPursuit() override { return pursuit; }
    IPursuit *pursuit = nullptr;
};

class Chase : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Chase() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
};

class RoamingPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    // The player is handed its car's simable, which is how the code under test gets from the
    // player to the vehicle, its AI and the pursuit.
    explicit RoamingPlayer(ISimable *car) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car) {}
};

// One bin ("bin1") holding the races; its boss races are listed when given. Simulation time is
// set directly and put back at the end; the race-time messages posted on "Gameplay" are kept.
class RaceStatusTest : public testsupport::GameplayTest
{
  protected:
    // The tallies are static and survive from one test to the next, so they are cleared before the
    // handlers are added; a message left over from an earlier test would otherwise spoil the
    // counts.
    void SetUp() override
    {
        GameplayTest::SetUp();
        mSavedTime = Sim::Internal::mTime;
        sTimes.clear();
        sTicks.clear();
        sExpired = sLoaded = 0;
        // One handler is added for each message type, all on the same port. The keys are kept
        // because they are what TearDown needs to remove the handlers again.
        mKeys.push_back(Vexil::Handler(&OnTime)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnTick)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnExpired)._AddToPort(UCrc32("Gameplay")));
        mKeys.push_back(Vexil::Handler(&OnLoaded)._AddToPort(UCrc32("Gameplay")));
    }
    void TearDown() override
    {
        // The status goes first, since its racers refer to the cars and characters below; vehicles
        // go before the cars they were built on. Reversing any of these would leave pointers to
        // destroyed objects while the rest is taken down.
        mStatus.reset();
        mVehicles.clear();
        mCars.clear();
        mCharacters.clear();
        // Events still queued are run while the handlers exist, so they do not wait in the queue
        // for the next test.
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
        // Time and rain are globals the tests write directly; without this the next test would
        // start at, say, 141 s or in the rain.
        Sim::Internal::mTime = mSavedTime;
        rainOverrideIntensity = 0.0f;
        GameplayTest::TearDown();
    }

    // Bosses are given by collection name ("race_boss"), not by event id. The race fields are
    // declared before the bin that uses them, and the pack must be in place before StartUp, after
    // which the bin's vault is loaded and its races can be found.
    void Build(const std::vector<RaceDesc> &races, const std::vector<std::string> &bossRaces = {})
    {
        GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = races;
        bin.bossRaces = bossRaces;
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
    }
    // The timed races: a challenge "1.4.0" and a circuit "1.2.0", each of 90 s, beside the races given.
    void BuildTimed(std::vector<RaceDesc> races = {})
    {
        RaceDesc challenge("race_c", "1.4.0");
        challenge.type = "challenge";
        challenge.timeLimit = 90.0f;
        RaceDesc circuit("race_t", "1.2.0");
        circuit.timeLimit = 90.0f;
        races.push_back(challenge);
        races.push_back(circuit);
        Build(races);
    }
    GRaceDatabase &Db() { return *GRaceDatabase::mObj; }
    // Replaces the current status, so references to the previous one and to its racers are dead
    // afterwards. Tests that loop over events therefore add their racers anew after each call.
    GRaceStatus &Run(const char *eventID, GRace::Context context = GRace::kRaceContext_QuickRace)
    {
        // The old status is destroyed before the new one is built. Assigning the new one alone
        // would construct it while the old one still existed.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(Db().GetRaceFromHash(Hash(eventID)));
        mStatus->SetRaceContext(context);
        return *mStatus;
    }
    // A 90 s toll-booth race "1.2.0", racing, its master clock started at 0.
    GRaceStatus &RunTollBooth()
    {
        RaceDesc booths("race_t", "1.2.0");
        booths.type = "tollbooth";
        booths.timeLimit = 90.0f;
        Build({booths});
        GRaceStatus &race = Run("1.2.0");
        // Racing mode is set first and the time is fixed at 0 before the clock starts, so a test's
        // absolute times are also the elapsed times.
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        return race;
    }
    // A car the test moves, with its vehicle.
    aitest::TestCar &Car()
    {
        // Cars are held by pointer, so the references handed out stay valid when the vector grows.
        // Car and vehicle are added in pairs: right after this call mVehicles.back() belongs to
        // the car just returned.
        mCars.push_back(std::make_unique<aitest::TestCar>());
        mVehicles.push_back(std::make_unique<StoppableVehicle>(*mCars.back()));
        return *mCars.back();
    }
    // Needs a status from Run. A human comes in by its car alone, whereas an AI racer is added by
    // its character and given the car afterwards.
    GRacerInfo &Human() { return *mStatus->AddSimablePlayer(&Car()); }
    // An AI racer, its character and its car.
    GRacerInfo &AI()
    {
        mCharacters.push_back(std::make_unique<GCharacter>(Attrib::StringToKey("char_a")));
        GRacerInfo &racer = *mStatus->AddRacer(mCharacters.back().get());
        racer.SetSimable(&Car());
        return racer;
    }
    // Matches by the simable's address, because mVehicles also holds the vehicles of earlier runs
    // in the same test. A racer whose car did not come from Car() has no match, and the test
    // program is aborted.
    StoppableVehicle &VehicleOf(const GRacerInfo &racer)
    {
        for (auto &v : mVehicles)
            if (v->GetSimable() == racer.GetSimable())
                return *v;
        std::abort();
    }
    // Moves the clock without updating anything, so a test can read what the status says between
    // two ticks.
    static void At(float seconds) { Sim::Internal::mTime = seconds; }
    // One tick at that simulation time, with the messages delivered.
    void Tick(float seconds, float dt)
    {
        // The time is set before the update, which reads it, and the events run after it, since
        // the update's messages are queued until then. The dt argument does not move the clock;
        // the tests choose both values freely.
        At(seconds);
        mStatus->Update(dt);
        EventManager::RunEvents();
    }

    // The values are copied out of the message, so they can be checked after its delivery is over.
    struct TimeMessage
    {
        float elapsed;
        bool limited;
        float remaining;
    };
    static void OnTime(const MNotifyRaceTime &m)
    {
        sTimes.push_back({m.GetTimeElapsed(), m.GetTimeIsLimited() != 0, m.GetTimeRemaining()});
    }
    static void OnTick(const MNotifyRaceTimeSecTick &m) { sTicks.push_back(m.GetTimeElapsed()); }
    static void OnExpired(const MNotifyRaceTimeExpired &) { ++sExpired; }
    static void OnLoaded(const MLoadingComplete &) { ++sLoaded; }

    // Static because the handlers are plain static functions without a fixture to write to.
    static inline std::vector<TimeMessage> sTimes;
    static inline std::vector<float> sTicks;
    static inline int sExpired = 0;
    static inline int sLoaded = 0;
    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    float mSavedTime = 0.0f;
    // Declared so that reverse destruction follows the order used in TearDown: status, vehicles,
    // cars, characters.
    std::vector<std::unique_ptr<GCharacter>> mCharacters;
    std::vector<std::unique_ptr<aitest::TestCar>> mCars;
    std::vector<std::unique_ptr<StoppableVehicle>> mVehicles;
    std::unique_ptr<GRaceStatus> mStatus;
};

TEST_F(RaceStatusTest, WithoutATimeLimitEveryTickSaysSoAndNothingRemains)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    Human();
    race.SetRacing();
    // Starting at 10 s shows that elapsed time counts from the clock's start: the ticks fall at
    // 10.5, 11.0 and 11.5 s, and the last one reports 1.5 s.
    At(10.0f);
    race.StartMasterTimer();
    for (int i = 1; i <= 3; ++i)
        Tick(10.0f + 0.5f * static_cast<float>(i), 0.5f);
    ASSERT_EQ(sTimes.size(), 3u);
    for (const TimeMessage &m : sTimes)
    {
        EXPECT_FALSE(m.limited);
        EXPECT_EQ(m.remaining, 0.0f);
    }
    EXPECT_FLOAT_EQ(sTimes.back().elapsed, 1.5f);
    EXPECT_FALSE(race.GetIsTimeLimited());
    EXPECT_EQ(sExpired, 0);
}

// The limit of 90 s and the bonus of 10 s put the end at 100 s. Three racers cover the cases at
// that moment: a human still driving, a human already finished and an AI racer.
TEST_F(RaceStatusTest, ATimeLimitWithBonusExpiresOnceAndStopsOnlyTheUnfinishedHumans)
{
    RaceDesc timed("race_t", "1.2.0");
    timed.timeLimit = 90.0f;
    Build({timed});
    GRaceStatus &race = Run("1.2.0");
    GRacerInfo &driving = Human();
    GRacerInfo &finished = Human();
    GRacerInfo &ai = AI();
    finished.mFinishedRacing = true;
    race.SetRacing();
    At(0.0f);
    race.StartMasterTimer();
    driving.StartRace();
    ai.StartRace();
    At(20.0f);
    // Awarded at 20 s, when 90 - 20 = 70 s are left. The racer notes 70, not 80, so the note is
    // taken before the bonus is added.
    race.AwardBonusTime(10.0f);
    EXPECT_FLOAT_EQ(driving.GetTimeRemainingToBooth(0), 70.0f) << "the time left as the booth is crossed";
    EXPECT_EQ(driving.GetTollboothsCrossed(), 1);

    At(95.0f);
    EXPECT_FLOAT_EQ(race.GetRaceTimeRemaining(), 5.0f);
    Tick(95.0f, 1.0f);
    EXPECT_EQ(sExpired, 0);
    EXPECT_TRUE(sTimes.back().limited);
    EXPECT_FLOAT_EQ(sTimes.back().remaining, 5.0f);

    Tick(99.5f, 1.0f);
    EXPECT_EQ(sExpired, 0) << "half a second still left";
    // Time left reaches exactly 0 here, which already counts as expired. The further tick at 101 s
    // is there to show that the message is not sent again.
    Tick(100.0f, 1.0f);
    Tick(101.0f, 1.0f);
    EXPECT_EQ(sExpired, 1) << "once per race";
    EXPECT_EQ(race.GetRaceTimeRemaining(), 0.0f);
    EXPECT_EQ(VehicleOf(driving).stops, 1) << "the unfinished human is stopped";
    EXPECT_EQ(VehicleOf(finished).stops, 0);
    EXPECT_EQ(VehicleOf(ai).stops, 0) << "AI racers go on";

    // Out of time is the human's end, not a finish: its clock stays where the limit stopped it.
    EXPECT_TRUE(driving.GetIsOutOfTime());
    EXPECT_FALSE(ai.GetIsOutOfTime());
    // Taken before time moves on to 130 s. If the clock were still running, or the end projected
    // this racer, the comparison after FinalizeRaceStats would show another value.
    const float stopped = driving.GetRaceTime();
    EXPECT_NEAR(stopped, 100.0f, 1.0f);
    At(130.0f);
    race.FinalizeRaceStats();
    EXPECT_FALSE(driving.IsFinishedRacing());
    EXPECT_TRUE(driving.GetDNF());
    EXPECT_FLOAT_EQ(driving.GetRaceTime(), stopped);
    EXPECT_TRUE(ai.IsFinishedRacing()) << "the AI racer still running is projected to its finish";
}

// Each booth's bonus adds to those before it; every racer notes the time left as it was before
// the booth's own bonus.
TEST_F(RaceStatusTest, TollBoothBonusesAddUpAndEachBoothNotesTheTimeLeftBeforeIt)
{
    GRaceStatus &race = RunTollBooth();
    GRacerInfo &player = Human();
    GRacerInfo &rival = AI();
    // First booth: 90 - 20 = 70 s left. Second booth: 90 + 10 - 50 = 50 s left, so the first bonus
    // is in the second note but the second bonus is not.
    At(20.0f);
    race.AwardBonusTime(10.0f);
    At(50.0f);
    race.AwardBonusTime(5.0f);
    // The award is made on the race and names no racer, so the human and the AI racer must hold
    // the same two notes.
    for (const GRacerInfo *racer : {&player, &rival})
    {
        EXPECT_EQ(racer->GetTollboothsCrossed(), 2);
        EXPECT_FLOAT_EQ(racer->GetTimeRemainingToBooth(0), 70.0f);
        EXPECT_FLOAT_EQ(racer->GetTimeRemainingToBooth(1), 50.0f);
    }
    At(60.0f);
    EXPECT_FLOAT_EQ(race.GetRaceTimeRemaining(), 90.0f + 15.0f - 60.0f);
}

// A toll-booth racer is out of time past the limit with the booths' bonus, not past the bare limit.
TEST_F(RaceStatusTest, ATollBoothRacerIsOutOfTimeOnlyPastTheLimitWithTheBonus)
{
    GRaceStatus &race = RunTollBooth();
    GRacerInfo &player = Human();
    player.StartRace();
    Tick(20.0f, 1.0f);
    race.AwardBonusTime(10.0f);
    // 95 s lies past the bare limit of 90 s but inside 90 + 10 = 100 s, which is the case that
    // tells the two limits apart.
    Tick(95.0f, 1.0f);
    EXPECT_FLOAT_EQ(player.GetRaceTime(), 95.0f);
    EXPECT_FALSE(race.IsRacerOutOfTime(player)) << "inside the bonus time";
    Tick(100.0f, 1.0f);
    Tick(101.0f, 1.0f);
    ASSERT_TRUE(player.GetIsOutOfTime());
    EXPECT_TRUE(race.IsRacerOutOfTime(player)) << "run out of time, its clock stopped at the limit";
}

// The race's end projects every racer still driving to its finish, but not online, where each
// machine keeps its own racers' results.
TEST_F(RaceStatusTest, TheEndProjectsTheRacersStillDrivingExceptOnline)
{
    Build({RaceDesc("race_a", "1.1.0")});
    for (const GRace::Context context : {GRace::kRaceContext_QuickRace, GRace::kRaceContext_Online})
    {
        SCOPED_TRACE(context);
        GRaceStatus &race = Run("1.1.0", context);
        GRacerInfo &ai = AI();
        // Half the race in 30 s projects to 30 / 0.50 = 60 s for the whole. Online the racer is
        // left alone and keeps 30 s, unfinished.
        ai.mPctRaceComplete = 50.0f;
        ai.mRaceTimer.SetTime(30.0f);
        race.FinalizeRaceStats();
        const bool online = context == GRace::kRaceContext_Online;
        EXPECT_EQ(ai.IsFinishedRacing(), !online);
        EXPECT_FLOAT_EQ(ai.GetRaceTime(), online ? 30.0f : 60.0f);
    }
}

// A timed challenge's clock stands still while the player's pursuit cools down and runs on
// after; another timed race's clock runs on through a cool-down.
TEST_F(RaceStatusTest, OnlyAChallengesClockStopsWhileThePursuitCoolsDown)
{
    BuildTimed();
    for (const char *eventID : {"1.4.0", "1.2.0"})
    {
        SCOPED_TRACE(eventID);
        const bool stops = std::strcmp(eventID, "1.4.0") == 0;
        GRaceStatus &race = Run(eventID);
        Human();
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        Tick(10.0f, 1.0f);
        Tick(20.0f, 1.0f);
        EXPECT_FLOAT_EQ(race.GetRaceTimeElapsed(), 20.0f);
        // The flag takes effect at the next update. The challenge's clock still counts up to the
        // tick at 21 s and then holds, so the 19 s up to the tick at 40 s are not counted.
        race.PlayerPursuitInCoolDown(true);
        Tick(21.0f, 1.0f);
        Tick(40.0f, 1.0f);
        EXPECT_FLOAT_EQ(race.GetRaceTimeElapsed(), stops ? 21.0f : 40.0f);
        // The clock runs again from the tick that sees the flag cleared, at 41 s. By 45 s the
        // challenge has 21 + 4 = 25 s, while the other race has simply counted all 45 s.
        race.PlayerPursuitInCoolDown(false);
        Tick(41.0f, 1.0f);
        Tick(45.0f, 1.0f);
        EXPECT_FLOAT_EQ(race.GetRaceTimeElapsed(), stops ? 25.0f : 45.0f);
    }
}

// The racer's own clock runs on through a challenge's cool-down: a challenge is out of time by
// its race's clock only, any other timed race by the racer's clock past the limit.
TEST_F(RaceStatusTest, AChallengeIsOutOfTimeByItsOwnClockAndAnotherRaceByItsRacers)
{
    BuildTimed({RaceDesc("race_a", "1.1.0")});
    // The three rows are a timed challenge, a timed race of another type and a race without a
    // limit, which no clock reading can put out of time.
    const struct
    {
        const char *eventID;
        bool outAfterCoolDown; // racer's clock 100 s, race clock 51 s for the challenge
        bool outAtTheEnd;      // racer's clock 141 s, race clock 91 s for the challenge
    } rows[] = {{"1.4.0", false, true}, {"1.2.0", true, true}, {"1.1.0", false, false}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.eventID);
        GRaceStatus &race = Run(row.eventID);
        GRacerInfo &racer = Human();
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        racer.StartRace();
        Tick(50.0f, 1.0f);
        EXPECT_FALSE(race.IsRacerOutOfTime(racer));
        // From here the two clocks drift apart: the challenge's stops at the tick at 51 s, the
        // racer's own goes on to 100 s. Past 90 s on the racer's clock is enough for the circuit
        // but not for the challenge.
        race.PlayerPursuitInCoolDown(true);
        Tick(51.0f, 1.0f);
        Tick(100.0f, 1.0f);
        EXPECT_FLOAT_EQ(racer.GetRaceTime(), 100.0f);
        EXPECT_EQ(race.IsRacerOutOfTime(racer), row.outAfterCoolDown);
        // The challenge's clock resumes at the tick at 101 s, so at 141 s it reads 51 + 40 = 91 s
        // and is just past its 90 s limit.
        race.PlayerPursuitInCoolDown(false);
        Tick(101.0f, 1.0f);
        Tick(141.0f, 1.0f);
        EXPECT_EQ(race.IsRacerOutOfTime(racer), row.outAtTheEnd);
    }
}

// A challenge lost (escaped or busted before its goal) is not finished by the race's end: it has
// no line to project a time to. One met before the end is projected as any racer still driving.
TEST_F(RaceStatusTest, AnUnmetChallengeEndsUnfinishedWithItsOwnTime)
{
    BuildTimed();
    for (const bool met : {false, true})
    {
        SCOPED_TRACE(met ? "met" : "not met");
        GRaceStatus &race = Run("1.4.0");
        GRacerInfo &racer = Human();
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        racer.StartRace();
        // Half done at 40 s would project to 40 / 0.50 = 80 s. The met challenge gets that time;
        // the unmet one keeps its own 40 s and counts as not finished, although its completion
        // would allow the same sum.
        racer.mPctRaceComplete = 50.0f;
        if (met)
            racer.ChallengeComplete();
        At(40.0f);
        race.FinalizeRaceStats();
        EXPECT_EQ(racer.IsFinishedRacing(), met);
        EXPECT_EQ(racer.GetDNF(), !met);
        EXPECT_EQ(racer.GetIsFinishProjected(), met);
        EXPECT_FLOAT_EQ(racer.GetRaceTime(), met ? 80.0f : 40.0f);
    }
}

// A player the police bust is out of the race from the tick that sees it: busted, its clock
// stopped. The race status leaves an AI racer's bust to the police, and a racer already over the
// line stays finished.
TEST_F(RaceStatusTest, APlayerThePoliceBustIsBustedAndStopsItsClock)
{
    // A pursuit whose bust can be switched on in the middle of a race, so the test decides which
    // tick is the first to see it.
    class BustChase : public UTL::COM::Object, public testsupport::PursuitFake
    {
      public:
        BustChase() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
        bool IsPerpBusted() const override { return busted; }
        bool busted = false;
    };
    // A racer's car AI: its pursuit and the path the racer's record reads each tick.
    class RacingChasedAI : public ChasedAI
    {
      public:
        float GetPathDistanceRemaining() override { return 0.0f; }
    };
    BuildTimed();
    const struct
    {
        const char *name;
        bool ai, finished, busted;
    } rows[] = {{"player", false, false, true}, {"AI racer", true, false, false}, {"finished player", false, true, false}};
    // Each pass needs its own chase and AI, as the bust is left switched on at the end of a pass.
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name);
        GRaceStatus &race = Run("1.4.0");
        GRacerInfo &racer = row.ai ? AI() : Human();
        BustChase chase;
        RacingChasedAI ai;
        ai.pursuit = &chase;
        VehicleOf(racer).ai = &ai;
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        racer.StartRace();
        if (row.finished)
            racer.mFinishedRacing = true;
        Tick(10.0f, 1.0f);
        EXPECT_FALSE(racer.GetIsBusted());
        // Set between the ticks at 10 and 11 s, so the update at 11 s is the first to see it and
        // stops the clock there. The tick at 20 s shows that the clock does not start again.
        chase.busted = true;
        Tick(11.0f, 1.0f);
        Tick(20.0f, 1.0f);
        EXPECT_EQ(racer.GetIsBusted(), row.busted);
        if (row.busted)
            EXPECT_FLOAT_EQ(racer.GetRaceTime(), 11.0f);
        // The vehicle outlives this pass but the AI and its chase do not, so the link is cut
        // before they are destroyed.
        VehicleOf(racer).ai = nullptr;
    }
}

TEST_F(RaceStatusTest, OneSecondTickPerWholeSecondAtSixtyTicksASecond)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    Human();
    race.SetRacing();
    At(0.0f);
    race.StartMasterTimer();
    for (int i = 1; i <= 180; ++i)
        Tick(static_cast<float>(i) / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(sTimes.size(), 180u);
    ASSERT_EQ(sTicks.size(), 3u);
    // The floor leaves room for a tick that comes a fraction after its second: a sixtieth is not
    // exact in binary, so the reported time may not be precisely 1, 2 or 3.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(std::floor(sTicks[s]), static_cast<float>(s + 1));
}

// Points are weighed pair by pair: they decide between two racers when their sum is above 1.0, and
// otherwise completion does. The same field of racers can therefore be ordered by both rules at
// once.
TEST_F(RaceStatusTest, PointsDecideOnlyAboveOnePointTogether)
{
    RaceDesc points("race_p", "1.3.0");
    points.type = "speedtrap";
    points.rankByPoints = true;
    Build({points});
    GRaceStatus &race = Run("1.3.0");
    GRacerInfo &a = Human();
    GRacerInfo &b = AI();
    GRacerInfo &c = AI();
    a.mPctRaceComplete = 30.0f;
    b.mPctRaceComplete = 60.0f;
    c.mPctRaceComplete = 10.0f;
    // Nobody has points: the racer rule (completion).
    race.CalculateRankings();
    EXPECT_EQ(b.GetRanking(), 1);
    EXPECT_EQ(a.GetRanking(), 2);
    EXPECT_EQ(c.GetRanking(), 3);
    EXPECT_EQ(a.GetAiRanking(), 0);
    EXPECT_EQ(b.GetAiRanking(), 1);
    EXPECT_EQ(c.GetAiRanking(), 2) << "the human ahead is not counted";

    // 0.6 and 0.3 points: still the racer rule between a and b.
    a.mPointTotal = 0.3f;
    // Between a and b the sum is 0.3 + 0.6 = 0.9, so completion decides. Against c the sums are
    // 5.3 and 5.6, so c's points put it first with the least distance covered.
    b.mPointTotal = 0.6f;
    c.mPointTotal = 5.0f;
    race.CalculateRankings();
    EXPECT_EQ(c.GetRanking(), 1) << "5 points beat anything";
    EXPECT_EQ(b.GetRanking(), 2);
    EXPECT_EQ(a.GetRanking(), 3);
    // Now a and b have 2.0 + 0.6 = 2.6 points together, above the threshold, and the higher score
    // wins over 60 against 30 percent.
    a.mPointTotal = 2.0f;
    race.CalculateRankings();
    EXPECT_EQ(a.GetRanking(), 2) << "2 points beat 0.6 though b is further on";

    // Exactly 1.0 point together is not above it: the racer rule still decides.
    a.mPointTotal = 0.75f;
    // Both numbers are exact in binary, so the sum is exactly 1.0 and tests the boundary itself;
    // values such as 0.3 and 0.7 could round to either side of it.
    b.mPointTotal = 0.25f;
    // c's earlier 5 points have to go, or it would still win on points. With 0 its pairs sum to
    // 0.75 and 0.25, and its 10 percent puts it last.
    c.mPointTotal = 0.0f;
    race.CalculateRankings();
    EXPECT_EQ(b.GetRanking(), 1) << "0.25 + 0.75 points: b is further on";
    EXPECT_EQ(a.GetRanking(), 2);
    EXPECT_EQ(c.GetRanking(), 3);

    // Level on points above 1.0 together: neither is behind, so the earlier slot stays ahead
    // though b is further on.
    a.mPointTotal = 3.0f;
    b.mPointTotal = 3.0f;
    race.CalculateRankings();
    EXPECT_EQ(a.GetRanking(), 1);
    EXPECT_EQ(b.GetRanking(), 2);
}

// The weight is given to each human, not to the humans as a group: with three AI racers a human
// counts 3 and an AI racer 1.
TEST_F(RaceStatusTest, HumansWeighAsMuchAsAllTheAIRacersInTheAverageCompletion)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    Human().mPctRaceComplete = 50.0f;
    Human().mPctRaceComplete = 50.0f;
    AI().mPctRaceComplete = 20.0f;
    AI().mPctRaceComplete = 20.0f;
    AI().mPctRaceComplete = 20.0f;
    race.SetRacing();
    At(0.0f);
    race.StartMasterTimer();
    // The average is computed by an update, so one is run, with no time passing, before it is
    // read.
    Tick(0.0f, 0.0f);
    // (2 x 3 x 50 + 3 x 20) / (2 x 3 + 3) = 360 / 9.
    EXPECT_NEAR(race.GetAveragePercentComplete(), 40.0f, 1e-4f);
}

// Without AI racers a human weighs 1, not 0; beside a single AI racer, 1 as well.
TEST_F(RaceStatusTest, AHumanWeighsAtLeastOneInTheAverageCompletion)
{
    // The weight of a human is the number of AI racers but at least 1. Humans alone give (50 + 30)
    // / 2 = 40; without the minimum the weights would sum to 0. One against one gives (50 + 20) /
    // 2 = 35.
    struct Row
    {
        const char *name;
        std::vector<float> humans, ais;
        float average;
    };
    const Row rows[] = {
        {"humans alone", {50.0f, 30.0f}, {}, 40.0f},
        {"one human, one AI", {50.0f}, {20.0f}, 35.0f},
    };
    Build({RaceDesc("race_a", "1.1.0")});
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        GRaceStatus &race = Run("1.1.0");
        for (float pct : row.humans)
            Human().mPctRaceComplete = pct;
        for (float pct : row.ais)
            AI().mPctRaceComplete = pct;
        race.SetRacing();
        At(0.0f);
        race.StartMasterTimer();
        Tick(0.0f, 0.0f);
        EXPECT_NEAR(race.GetAveragePercentComplete(), row.average, 1e-4f);
    }
}

TEST_F(RaceStatusTest, LeavingACareerBossRaceClearsTheBinsBossCompletions)
{
    RaceDesc boss("race_boss", "1.5.0");
    boss.boss = true;
    RaceDesc other("race_o", "1.6.0");
    // The second race is listed among the bin's bosses without being marked a boss race itself,
    // which shows that the clearing goes by the bin's list and not just by the race being left.
    Build({boss, RaceDesc("race_boss2", "1.7.0"), other}, {"race_boss", "race_boss2"});
    // Two flags are set on each record, so the test can tell clearing the completion from wiping
    // the whole record: the unlock must survive.
    for (const char *id : {"1.5.0", "1.7.0", "1.6.0"})
        Db().GetScoreInfo(Hash(id))->mFlags = GRaceDatabase::kCompleted_ContextCareer | GRaceDatabase::kUnlocked_Career;

    // Not a boss race, or not the career: nothing changes.
    Run("1.6.0", GRace::kRaceContext_Career).SetCurrentBin(Db().GetBinNumber(1));
    mStatus->RaceAbandoned();
    Run("1.5.0", GRace::kRaceContext_QuickRace).SetCurrentBin(Db().GetBinNumber(1));
    mStatus->RaceAbandoned();
    EXPECT_TRUE(Db().CheckRaceScoreFlags(Hash("1.5.0"), GRaceDatabase::kCompleted_ContextCareer));

    Run("1.5.0", GRace::kRaceContext_Career).SetCurrentBin(Db().GetBinNumber(1));
    mStatus->RaceAbandoned();
    EXPECT_FALSE(Db().CheckRaceScoreFlags(Hash("1.5.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_FALSE(Db().CheckRaceScoreFlags(Hash("1.7.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_TRUE(Db().CheckRaceScoreFlags(Hash("1.7.0"), GRaceDatabase::kUnlocked_Career));
    EXPECT_TRUE(Db().CheckRaceScoreFlags(Hash("1.6.0"), GRaceDatabase::kCompleted_ContextCareer));
}

TEST_F(RaceStatusTest, RoamingAfterADDayRaceKeepsTheRainAndReloadsTheHud)
{
    RaceDesc dday("race_d", "16.1.2");
    dday.dday = true;
    Build({dday, RaceDesc("race_a", "1.1.0")});
    struct Case
    {
        const char *eventID;
        bool keepsRain;
    };
    for (const Case &c : {Case{"16.1.2", true}, Case{"1.1.0", false}})
    {
        SCOPED_TRACE(c.eventID);
        // Empties the queue so the counts below begin at 0; the next RunEvents does the same
        // between the start of racing and the change to roaming.
        EventManager::RunEvents();
        GRaceStatus &race = Run(c.eventID);
        race.SetRacing();
        EXPECT_EQ(Queued("EReloadHud"), 1);
        EXPECT_EQ(Queued("EAutoSave"), c.keepsRain ? 1 : 0) << "a D-Day race other than the first autosaves";
        EventManager::RunEvents();
        rainOverrideIntensity = 0.75f;
        // The switch is a global, so its value is saved and put back once it has been checked. It
        // is set to true first because a false left from before would prove nothing.
        const bool copsDisabled = ICopMgr::mDisableCops;
        ICopMgr::mDisableCops = true; // as a development start without cops leaves it
        race.SetRoaming();
        EXPECT_FALSE(ICopMgr::mDisableCops) << "free roam keeps its cops";
        ICopMgr::mDisableCops = copsDisabled;
        // The override is 0.75 in both passes before roaming starts. After the D-Day race it is
        // left at that value, after the ordinary race it is put back to 0.
        EXPECT_EQ(rainOverrideIntensity, c.keepsRain ? 0.75f : 0.0f);
        EXPECT_EQ(race.GetPlayMode(), GRaceStatus::kPlayMode_Roaming);
        EXPECT_EQ(race.GetRaceContext(), GRace::kRaceContext_Career);
        EXPECT_EQ(race.GetRaceParameters(), nullptr);
        EXPECT_EQ(race.GetRaceType(), GRace::kRaceType_None);
        EXPECT_EQ(Queued("EReloadHud"), 1);
        EXPECT_EQ(Queued("EAutoSave"), 1);
    }
}

// Roaming while a restart of the race is pending reloads no HUD: the restart's own start does.
TEST_F(RaceStatusTest, RoamingWithARestartPendingLeavesTheHudToTheRestart)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    // Clears what building and creating the status queued, so the counts below belong to
    // SetRoaming alone.
    EventManager::RunEvents();
    // A non-zero event hash marks the restart as pending, and 0 withdraws it again. The autosave
    // does not depend on it and is still queued once.
    GManager::Get()->SetRestartEvent(Hash("1.1.0"));
    race.SetRoaming();
    GManager::Get()->SetRestartEvent(0);
    EXPECT_EQ(Queued("EReloadHud"), 0);
    EXPECT_EQ(Queued("EAutoSave"), 1);
}

// Free roam's start locks the cops out for a player no pursuit follows; a chased player's chase
// goes on.
TEST_F(RaceStatusTest, RoamingLocksTheCopsOutUnlessThePlayerIsChased)
{
    Build({RaceDesc("race_a", "1.1.0")});
    // Starting to roam turns this switch off, so it is restored at the end for the tests that
    // follow.
    const bool copsDisabled = ICopMgr::mDisableCops;
    LockoutCounter cops;
    Chase chase;
    for (bool chased : {false, true})
    {
        // A new status and car are made for both cases, and the tally goes back to 0 just before
        // SetRoaming, so a lockout from the first pass cannot count in the second.
        GRaceStatus &race = Run("1.1.0");
        aitest::TestCar &car = Car();
        ChasedAI ai;
        ai.pursuit = chased ? &chase : nullptr;
        mVehicles.back()->ai = &ai;
        // Made after the AI is in place and gone at the end of the pass, so one player at a time
        // exists for the status to find.
        RoamingPlayer player(&car);
        cops.lockouts = 0;
        race.SetRoaming();
        EXPECT_EQ(cops.lockouts, chased ? 0 : 1) << "chased " << chased;
        mVehicles.back()->ai = nullptr;
        EventManager::RunEvents();
    }
    ICopMgr::mDisableCops = copsDisabled;
}

TEST_F(RaceStatusTest, TheScriptHearsOnceWhenNothingLoads)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    // The call just records that the script is waiting; the message comes from a later update. The
    // second tick shows that the first one cleared the wait, since one message arrives and not
    // two.
    race.NotifyScriptWhenLoaded();
    EXPECT_TRUE(race.GetIsScriptWaitingForLoading());
    EXPECT_EQ(Queued("EFadeScreenOn"), 0) << "nothing loads: no fade";
    Tick(0.0f, 0.0f);
    Tick(0.1f, 0.1f);
    EXPECT_EQ(sLoaded, 1);
    EXPECT_FALSE(race.GetIsScriptWaitingForLoading());
}

TEST_F(RaceStatusTest, TheBeaconStandsOnTheNextCheckpointOfARaceThatShowsThem)
{
    eInitModels(); // the beacon's model comes from the models' pool
    RaceDesc shown("race_v", "1.1.0");
    shown.checkpointsVisible = true;
    shown.checkpoints = {{30, -40, 2, 0}};
    RaceDesc hidden("race_h", "1.2.0");
    hidden.checkpoints = {{30, -40, 2, 0}};
    Build({shown, hidden});
    const uint32_t key = Attrib::StringToKey("race_v_cp0");
    // The trigger may already exist from loading the bin. If it does not, the test makes one and
    // owns it, otherwise the pointer is borrowed.
    std::unique_ptr<GTrigger> own;
    GTrigger *trigger = GRuntimeInstance::FindObject<GTrigger>(key);
    if (trigger == nullptr)
    {
        own = std::make_unique<GTrigger>(key);
        trigger = own.get();
    }

    GRaceStatus &race = Run("1.1.0");
    race.SetNextCheckpointPos(trigger);
    EXPECT_EQ(race.GetNextCheckpoint(), trigger);
    ASSERT_NE(race.GetCheckpointModel(), nullptr);
    EXPECT_EQ(race.GetCheckpointModel()->GetNameHash(), GRaceStatus::kCheckpointModelHash);
    EXPECT_TRUE(race.GetCheckpointModel()->IsEnabled());
    // Placed in world axes, which are the stored ones.
    const bVector4 &at = race.GetCheckpointModel()->GetMatrix()->v3;
    // The position is the checkpoint given as 30, -40, 2 in the race above, with no axis swapped
    // or negated on the way.
    EXPECT_NEAR(at.x, 30.0f, 1e-4f);
    EXPECT_NEAR(at.y, -40.0f, 1e-4f);
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    EXPECT_EQ(race.GetCheckpointModel()->GetMatrix()->v0.x, 1.0f);
    // A null checkpoint takes the beacon away; the model is not kept at its last place.
    race.SetNextCheckpointPos(nullptr);
    EXPECT_EQ(race.GetCheckpointModel(), nullptr);

    GRaceStatus &plain = Run("1.2.0");
    // The first race's trigger is reused on purpose: the checkpoint is the same, so the missing
    // beacon can come only from the race's own setting.
    plain.SetNextCheckpointPos(trigger);
    EXPECT_EQ(plain.GetCheckpointModel(), nullptr) << "the race does not show its checkpoints";
    // The status still points at the trigger, which may belong to this test and would be destroyed
    // when it returns, before TearDown drops the status.
    mStatus.reset();
}

TEST_F(RaceStatusTest, TheWorldLoadsRaceStatusEntersTheCareersBinAndRoams)
{
    Build({RaceDesc("race_a", "1.1.0")});
    // A local profile database stands in for the global one. The pointer has to be set before
    // Init, which takes the career's bin from it, and is set to null again before the local object
    // goes.
    cFrontendDatabase database;
    database.GetUserProfile(0)->TheCareerSettings.CurrentBin = 1;
    FEDatabase = &database;
    EventManager::RunEvents();
    GRaceStatus::Init();
    ASSERT_TRUE(GRaceStatus::Exists());
    GRaceStatus &race = *GRaceStatus::Get();
    EXPECT_EQ(race.GetPlayMode(), GRaceStatus::kPlayMode_Roaming);
    EXPECT_EQ(race.GetRaceContext(), GRace::kRaceContext_Career);
    EXPECT_EQ(race.GetCurrentBin(), Db().GetBinNumber(1));
    EXPECT_EQ(race.GetRaceParameters(), nullptr);
    EXPECT_EQ(race.GetRaceTimeElapsed(), 0.0f);
    EXPECT_EQ(Queued("EReloadHud"), 1);
    EXPECT_EQ(Queued("EAutoSave"), 1);
    GRaceStatus::Shutdown();
    EXPECT_FALSE(GRaceStatus::Exists());
    FEDatabase = nullptr;
}

// Bins whose collections are activities of "gpcore": bin 1's vault loads; bin 2's, as the file
// holds it, asks for a larger table than was measured and fails to load.
GameplayPackWriter ActivityBinsPack(uint32_t bin2TableReserve)
{
    GameplayPackWriter pack(testsupport::GameplayPackOptions{.binsAreActivities = true});
    for (int i = 1; i <= 2; ++i)
    {
        RaceBinDesc bin;
        bin.name = "bin_" + std::to_string(i);
        bin.vault = "bin" + std::to_string(i);
        bin.binIndex = i;
        testsupport::AddRaceBin(pack, bin);
    }
    pack.Collection("bin1", "bin1/marker", "marker");
    testsupport::CollectionDesc &state = pack.Collection("bin2", "bin2/state", "state");
    // Zero leaves the collection with the table it needs by itself, so the same function builds
    // the matching pack and the mismatched one.
    if (bin2TableReserve)
        state.TableReserve(bin2TableReserve);
    return pack;
}

TEST_F(RaceStatusTest, EnteringABinStartsItsActivityOnlyWhenItsVaultLoads)
{
    const GameplayPackWriter measured = ActivityBinsPack(0);
    // The contents come from a pack that reserves 40 entries for bin 2, Lzc() from the one built
    // without the reserve. Bin 2 therefore asks for more than was measured, while bin 1 is the
    // same in both.
    PutFiles(ActivityBinsPack(40).Pack(), measured.Lzc());
    LoadClasses(measured);
    StartUp();
    GManager &manager = *GManager::Get();
    manager.BeginGameplay();
    const auto binActivity = [](const char *name)
    { return GRuntimeInstance::FindObject<GActivity>(Attrib::StringToKey(name)); };
    // Both activities exist and bin 1's is idle before any bin is entered, so a running one later
    // can be put down to EnterBin.
    ASSERT_NE(binActivity("bin_1"), nullptr);
    ASSERT_NE(binActivity("bin_2"), nullptr);
    ASSERT_FALSE(binActivity("bin_1")->IsRunning());

    mStatus = std::make_unique<GRaceStatus>(nullptr);
    mStatus->EnterBin(1);
    EXPECT_EQ(mStatus->GetCurrentBin(), Db().GetBinNumber(1));
    EXPECT_TRUE(Vault("bin1")->IsLoaded());
    EXPECT_TRUE(binActivity("bin_1")->IsRunning());

    testsupport::ReportLog log;
    mStatus->EnterBin(2);
    // The bin becomes the current one even though its vault fails to load; just the start of its
    // activity depends on the vault.
    EXPECT_EQ(mStatus->GetCurrentBin(), Db().GetBinNumber(2));
    EXPECT_FALSE(Vault("bin2")->IsLoaded());
    EXPECT_FALSE(binActivity("bin_2")->IsRunning()) << "a bin without its vault has nothing to run with";
    // The status is dropped before gameplay ends, so it is not left holding a bin whose activities
    // are being taken down.
    mStatus.reset();
    manager.EndGameplay();
}

// Asks as the named cache does.
class AskingCache : public UTL::COM::Object, public IVehicleCache
{
  public:
    // Keeps the pointer and not a copy of the text, so the name must outlive the object; the tests
    // pass string literals. The status tells police and traffic from other askers by this name.
    explicit AskingCache(const char *name) : UTL::COM::Object(1), IVehicleCache(this), mName(name) {}
    const char *GetCacheName() const override { return mName; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}

  private:
    const char *mName;
};

TEST_F(RaceStatusTest, RacersCarsAreKeptWhileRacingAndNearOrJustSeenWhileRoaming)
{
    Build({RaceDesc("race_a", "1.1.0")});
    GRaceStatus &race = Run("1.1.0");
    const GRacerInfo &racer = Human();
    Car(); // no racer's
    const IVehicle *racerCar = &VehicleOf(racer);
    const IVehicle *otherCar = mVehicles.back().get();
    const AskingCache cops("AICopManager"), traffic("AITrafficManager"), someone("Someone");
    EXPECT_STREQ(race.GetCacheName(), "GRaceStatus");

    race.SetRacing();
    // While racing it does not matter who asks: a racer's car is wanted. A car that belongs to no
    // racer gets no opinion in either mode.
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &someone), VCR_WANT);
    EXPECT_EQ(race.OnQueryVehicleCache(otherCar, &cops), VCR_DONTCARE);

    // Roaming: only the police and the traffic are refused a racer's car seen within 4 s.
    race.mPlayMode = GRaceStatus::kPlayMode_Roaming;
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &cops), VCR_WANT);
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &traffic), VCR_WANT);
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &someone), VCR_DONTCARE);
    EXPECT_EQ(race.OnQueryVehicleCache(otherCar, &cops), VCR_DONTCARE);
    // Long off screen, but no farther than 100 m from the camera (here at the car): still kept.
    VehicleOf(racer).offscreen = 10.0f;
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &cops), VCR_WANT);
    // The lock gives the racing answer again although the mode is still roaming: the unnamed asker
    // that was told "don't care" above is now told the car is wanted.
    race.LockVehicleCache(true);
    EXPECT_EQ(race.OnQueryVehicleCache(racerCar, &someone), VCR_WANT) << "locked: as while racing";
}

// Route measurement without a road network: every stretch is its straight length.
TEST_F(RaceStatusTest, StretchesMakeTheRaceAndLapLengths)
{
    RaceDesc p2p("race_p", "1.1.0");
    p2p.start = {0, 0, 0, 0};
    // Start (0, 0) to (30, 0), (30, 40), (0, 40) and the finish (0, 80) gives stretches of 30, 40,
    // 30 and 40 m, 140 m in all.
    p2p.checkpoints = {{30, 0, 0, 0}, {30, 40, 0, 0}, {0, 40, 0, 0}};
    p2p.finish = {0, 80, 0, 0};
    RaceDesc circuit("race_c", "1.2.0");
    circuit.type = "circuit";
    circuit.looping = true;
    circuit.numLaps = 3;
    // The start lies 10 m behind the finish line, so the first lap differs from the later ones:
    // its first stretch is hypot(30, 10), about 31.6 m, where later laps have 30 m.
    circuit.start = {0, -10, 0, 0};
    circuit.checkpoints = {{30, 0, 0, 0}, {30, 40, 0, 0}};
    circuit.finish = {0, 0, 0, 0};
    RaceDesc open("race_o", "1.3.0");
    open.hasFinish = false;
    Build({p2p, circuit, open});

    GRaceStatus &a = Run("1.1.0");
    a.DetermineRaceLength();
    EXPECT_TRUE(a.GetRaceRouteError()) << "no roads: straight lengths";
    const float p2pStretches[4] = {30.0f, 40.0f, 30.0f, 40.0f};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_NEAR(a.GetSegmentLength(i, 0), p2pStretches[i], 1e-3f) << i;
    // Four stretches use the indices 0 to 3; an index past the last one reads 0. The race does not
    // loop, so the first and the subsequent lap lengths are both the whole 140 m.
    EXPECT_EQ(a.GetSegmentLength(4, 0), 0.0f);
    EXPECT_NEAR(a.GetRaceLength(), 140.0f, 1e-3f);
    EXPECT_NEAR(a.GetFirstLapLength(), 140.0f, 1e-3f);
    EXPECT_NEAR(a.GetSubsequentLapLength(), 140.0f, 1e-3f);

    // Start to 1, 1 to 2, 2 to finish, finish to 1.
    GRaceStatus &c = Run("1.2.0");
    c.DetermineRaceLength();
    const float s0 = std::hypot(30.0f, 10.0f), s1 = 40.0f, s2 = 50.0f, s3 = 30.0f;
    EXPECT_NEAR(c.GetSegmentLength(3, 0), s3, 1e-3f);
    EXPECT_NEAR(c.GetFirstLapLength(), s0 + s1 + s2, 1e-3f);
    EXPECT_NEAR(c.GetSubsequentLapLength(), s1 + s2 + s3, 1e-3f);
    // Three laps are one first lap and two later ones: 2 x (40 + 50 + 30) + 31.6 + 40 + 50, about
    // 361.6 m.
    EXPECT_NEAR(c.GetRaceLength(), 2.0f * (s1 + s2 + s3) + s0 + s1 + s2, 1e-3f);
    EXPECT_NEAR(c.GetLapLength(0), s0 + s1 + s2, 1e-3f);
    EXPECT_NEAR(c.GetLapLength(2), s1 + s2 + s3, 1e-3f);
    // The stretch from the finish to checkpoint 1 is stored after the first lap's three, at index
    // 3. Asking for stretch 0 on lap 1 must therefore lead to that entry and not to the one from
    // the start.
    EXPECT_NEAR(c.GetSegmentLength(0, 1), s3, 1e-3f) << "later laps begin at the finish";

    GRaceStatus &o = Run("1.3.0");
    o.DetermineRaceLength();
    EXPECT_EQ(o.GetRaceLength(), 0.0f) << "no finish line, no lengths";
    // Without a finish nothing is measured, so there is no failed route to report; the error flag
    // alone does not tell whether lengths are known.
    EXPECT_FALSE(o.GetRaceRouteError());
}
} // namespace
