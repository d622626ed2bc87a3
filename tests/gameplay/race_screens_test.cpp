// The screens and HUD around a race: the post-race screen choice of a pursuit race, the pursuit
// results record, and the HUD types the reload gives in each kind of race.
#include "ai/iperpetrator.h"
#include "attrib/attrib_key.h"
#include "audio/sound_control.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/post_race_pursuit_screen.h"
#include "sim/sim_system.h"
#include "support/event_queue.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/race_writer.h"
#include "ui/feng.h"
#include "world/road_fixture.h"

#include "support/sound_manager_hooks.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace race_screens_test
{
// A pursuit with the figures the results record reads.
class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    // The getters return plain members, so a test can change a figure between two reads and see
    // whether the record follows.
    float GetPursuitDuration() const override { return duration; }
    bool IsPursuitBailed() const override { return bailed; }
    int GetNumCopsDamaged() const override { return damaged; }
    int GetNumCopsDestroyed() const override { return destroyed; }
    int GetNumSpikeStripsDodged() const override { return spikes; }
    int GetNumRoadblocksDodged() const override { return roadblocks; }
    int CalcTotalCostToState() const override { return cost; }
    float duration = 0.0f;
    bool bailed = false;
    int damaged = 0, destroyed = 0, spikes = 0, roadblocks = 0, cost = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The suspect side of the player's car: only its pending reputation is read.
class Perp : public IPerpetrator
{
  public:
    explicit Perp(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    int GetPendingRepPointsNormal() const override { return normal; }
    int GetPendingRepPointsFromCopDestruction() const override { return destruction; }
    int normal = 0;
    int destruction = 0;
    // The remaining calls end the process, so code that starts to read or change more of the
    // suspect side is noticed at once instead of running on an invented value.
    float GetHeat() const override { std::abort(); }
    void SetHeat(float) override { std::abort(); }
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
    void ClearPendingRepPoints() override { std::abort(); }
    void SetRacerInfo(GRacerInfo *) override { std::abort(); }
    GRacerInfo *GetRacerInfo() const override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};
#pragma GCC diagnostic pop

// The AI of the player's car, which holds its pursuit.
class PursuedAI : public roadtest::TestVehicleAI
{
  public:
    PursuedAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle) {}
    IPursuit *GetPursuit() override { return pursuit; }
    // Not owned: the test points it at a pursuit of its own, which has to outlive the use. Null
    // means that the car is not being pursued.
    IPursuit *pursuit = nullptr;
};

// Lets a test take the AI away from the vehicle by setting ai to null, while the car itself stays
// in place.
class PursuedVehicle : public aitest::TestVehicle
{
  public:
    explicit PursuedVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    IVehicleAI *ai = nullptr;
};

// The player's car: vehicle, AI and suspect side on one object.
struct PlayerCar
{
    // Members are built in the order they are declared, so car has to stay first: the other three
    // take it in their constructors. The vehicle gets its AI in the body, once both exist.
    PlayerCar() : vehicle(car), ai(car, &vehicle), perp(&car) { vehicle.ai = &ai; }
    aitest::TestCar car;
    PursuedVehicle vehicle;
    PursuedAI ai;
    Perp perp;
};

// A local player that keeps the HUD type it is given.
class HudPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit HudPlayer(ISimable *car = nullptr) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car) {}
    void SetHud(ePlayerHudType type) override { hud = type; }
    // No case expects PHT_NONE, so a player that was never given a HUD fails the comparison.
    ePlayerHudType hud = PHT_NONE;
};

// Gives each test an empty pursuit record, a sound object behind the global pointer and a count of
// the music messages. The race pack is not part of SetUp: tests that need races call Build and
// then Run, the others work on the record or the events directly.
class RaceScreensTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        g_pJVXSound = &mSound;
        PostRacePursuitScreen::mPursuitData = PursuitData();
        // The handle is kept because TearDown has to destroy the handler; otherwise it would go on
        // counting in later tests.
        mKeys.push_back(Vexil::Handler(&OnMusic)._AddToPort(UCrc32("Event")));
        sMusic = 0;
    }
    void TearDown() override
    {
        // Events a test left queued run first, while the handlers, the race status and the sound
        // object they may reach are still there.
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
        mStatus.reset();
        // The global points at a member of this fixture, so it must not outlive it.
        g_pJVXSound = nullptr;
        PostRacePursuitScreen::mPursuitData = PursuitData();
        // The user mode is global and the HUD test switches it to split screen; later tests expect
        // a single player.
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        GameplayTest::TearDown();
    }
    // One race bin holding a pursuit race "1.1.0" and a circuit "1.2.0".
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        // The fields are declared before the bin's collections use them. The finished pack is put
        // in place before StartUp, and the bin is then loaded by its vault name, not by "bin_1".
        testsupport::DeclareRaceFields(pack);
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        testsupport::RaceDesc pursuit("race_p", "1.1.0");
        pursuit.pursuit = true;
        testsupport::RaceDesc circuit("race_c", "1.2.0");
        circuit.type = "circuit";
        bin.races = {pursuit, circuit};
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
    }
    GRaceStatus &Run(const char *eventID)
    {
        // Dropping the old status first matters: with the assignment alone, the new one would be
        // constructed while the old one was still alive.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)));
        return *mStatus;
    }
    std::string Top() { return mFE.Top(); }
    static void OnMusic(const MControlWayloom &) { ++sMusic; }

    // Static because OnMusic is handed over as a plain function with no fixture to write to; SetUp
    // therefore sets it back to zero for each test.
    static inline int sMusic = 0;
    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    std::unique_ptr<GRaceStatus> mStatus;
    testsupport::FEngQueueRig mFE;
    // Has to be declared before mNis, whose initialiser takes a reference to it.
    JVXSound mSound;
    testsupport::NISStreamHook mNis{mSound};
};

TEST_F(RaceScreensTest, APursuitEndedWithoutMusicShowsMilestonesWhenWonAndPausesWhenLost)
{
    Build();
    GRaceStatus &status = Run("1.1.0");
    ASSERT_TRUE(status.GetRaceParameters()->GetIsPursuitRace());
    status.mPlayMode = GRaceStatus::kPlayMode_Roaming; // a pursuit's screens do not wait for racing
    FE_ShowPostRaceScreen(true);
    EXPECT_EQ(Top(), "PostRace_MilestoneRewards.fng");
    EXPECT_EQ(mFE.NumPackages(), 1);
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mExitToSafehouse, 0) << "not to the safehouse";

    FE_ShowPostRaceScreen(false);
    // The one package is still the milestone screen from the win above.
    EXPECT_EQ(mFE.NumPackages(), 1) << "a lost pursuit opens no screen of its own";
    // The pause is only queued at this point, so it is counted before RunEvents delivers it.
    EXPECT_EQ(testsupport::CountQueuedEvents("EPause"), 1);
    // Delivers whatever was posted, so a music message still waiting in the queue would show up in
    // sMusic.
    EventManager::RunEvents();
    EXPECT_EQ(sMusic, 0) << "no music path without music";
}

TEST_F(RaceScreensTest, ANonPursuitRaceStillGoesThroughTheResults)
{
    Build();
    GRaceStatus &status = Run("1.2.0");
    status.mPlayMode = GRaceStatus::kPlayMode_Racing;
    // The same argument as for the lost pursuit above, so the kind of race alone accounts for the
    // results screen and the missing pause.
    FE_ShowPostRaceScreen(false);
    EXPECT_EQ(Top(), "PostRace_Results.fng");
    EXPECT_EQ(testsupport::CountQueuedEvents("EPause"), 0);
}

TEST_F(RaceScreensTest, PursuitResultsKeepTheLastFiguresOfWhatIsNotGiven)
{
    PursuitData &data = PostRacePursuitScreen::mPursuitData;
    Pursuit pursuit;
    pursuit.duration = 42.5f;
    pursuit.damaged = 3;
    pursuit.destroyed = 2;
    pursuit.spikes = 1;
    pursuit.roadblocks = 4;
    pursuit.cost = 9000;
    aitest::TestCar owner;
    Perp perp(&owner);
    perp.normal = 500;
    perp.destruction = 120;
    // The last argument goes to mExitToSafehouse: 1 sets it, 0 clears it and -1 leaves it alone.
    // The three calls in this test use 1, -1 and 0, and the flag reads 1, 1 and 0 after them.
    data.PopulateData(&pursuit, &perp, 1);
    EXPECT_TRUE(data.mPursuitIsActive);
    EXPECT_EQ(data.mPursuitLength, 42.5f);
    EXPECT_EQ(data.mNumCopsDamaged, 3);
    EXPECT_EQ(data.mNumCopsDestroyed, 2);
    EXPECT_EQ(data.mNumSpikeStripsDodged, 1);
    EXPECT_EQ(data.mNumRoadblocksDodged, 4);
    EXPECT_EQ(data.mCostToStateAchieved, 9000);
    EXPECT_EQ(data.mRepAchievedNormal, 500);
    EXPECT_EQ(data.mRepAchievedCopDestruction, 120);
    EXPECT_EQ(data.mExitToSafehouse, 1);

    // The reputation paid out and the pursuit over: the screens still show what was reached.
    perp.normal = 0;
    // Neither zero nor a negative amount replaces a stored reputation, so the 500 and 120 from the
    // first call remain.
    perp.destruction = -5;
    // Without a pursuit only the active flag changes; the length of 42.5 and the cost of 9000 stay
    // for the screens to show.
    data.PopulateData(nullptr, &perp, -1);
    EXPECT_FALSE(data.mPursuitIsActive);
    EXPECT_EQ(data.mPursuitLength, 42.5f);
    EXPECT_EQ(data.mCostToStateAchieved, 9000);
    EXPECT_EQ(data.mRepAchievedNormal, 500);
    EXPECT_EQ(data.mRepAchievedCopDestruction, 120);
    EXPECT_EQ(data.mExitToSafehouse, 1);

    pursuit.bailed = true;
    // The suspect side may be null as well. The pursuit is given this time, so the flag is false
    // because of the bail and not for want of a pursuit.
    data.PopulateData(&pursuit, nullptr, 0);
    EXPECT_FALSE(data.mPursuitIsActive) << "a bailed pursuit is not active";
    EXPECT_EQ(data.mExitToSafehouse, 0);
}

TEST_F(RaceScreensTest, PursuitResultsHoldThirtyTwoMilestones)
{
    PursuitData &data = PostRacePursuitScreen::mPursuitData;
    // Only their addresses are kept.
    int slots[PursuitData::kMaxMilestones + 1];
    auto milestone = [&slots](int i) { return reinterpret_cast<GMilestone *>(&slots[i]); };
    for (int i = 0; i < PursuitData::kMaxMilestones; ++i)
        EXPECT_TRUE(data.AddMilestone(milestone(i))) << i;
    // A full record turns the next milestone down and keeps its count, instead of overwriting an
    // entry.
    EXPECT_FALSE(data.AddMilestone(milestone(PursuitData::kMaxMilestones)));
    EXPECT_EQ(data.GetNumMilestones(), PursuitData::kMaxMilestones);
    EXPECT_EQ(data.GetMilestone(0), milestone(0));
    // The last valid index. One past it and one before the start both give null, so callers can
    // probe an index without checking the range first.
    EXPECT_EQ(data.GetMilestone(31), milestone(31));
    EXPECT_EQ(data.GetMilestone(32), nullptr);
    EXPECT_EQ(data.GetMilestone(-1), nullptr);
    // Set before clearing to show that ClearData empties the milestones but keeps the safehouse
    // choice, which PopulateData changes separately.
    data.mExitToSafehouse = 1;
    data.ClearData();
    EXPECT_EQ(data.GetNumMilestones(), 0);
    EXPECT_EQ(data.GetMilestone(0), nullptr);
    EXPECT_EQ(data.mExitToSafehouse, 1);
}

TEST_F(RaceScreensTest, ThePursuitScreensTakeTheFiguresOfThePlayersPursuit)
{
    PlayerCar car;
    Pursuit pursuit;
    pursuit.duration = 30.0f;
    pursuit.destroyed = 6;
    car.ai.pursuit = &pursuit;
    car.perp.normal = 700;
    // The events receive no pursuit from the test. They have to get from this player to its car,
    // and from there to the AI's pursuit and the suspect side.
    HudPlayer player(&car.car);
    // The screen and the record are checked with no RunEvents in between, so the effect must be
    // there as soon as the event has been constructed.
    new EShowMilestones(1);
    EXPECT_EQ(Top(), "PostRace_MilestoneRewards.fng");
    // A reference to the shared record, so the checks further down see what the later events
    // write.
    const PursuitData &data = PostRacePursuitScreen::mPursuitData;
    EXPECT_TRUE(data.mPursuitIsActive);
    EXPECT_EQ(data.mNumCopsDestroyed, 6);
    EXPECT_EQ(data.mRepAchievedNormal, 700);
    EXPECT_EQ(data.mExitToSafehouse, 1);

    // The duration moves on before each step, which tells a fresh read from a kept figure: 31 has
    // to arrive here, while the 32 set below must not.
    pursuit.duration = 31.0f;
    // The first argument chooses the screen: 1 gives the pursuit results, 0 the race results,
    // which leave the record untouched.
    new EShowResults(1, false);
    EXPECT_EQ(Top(), "PostRace_Pursuit.fng");
    EXPECT_EQ(data.mPursuitLength, 31.0f);
    EXPECT_EQ(data.mExitToSafehouse, 1) << "the results keep the safehouse choice";

    // The race results read no pursuit; without an AI the record stays as it is.
    pursuit.duration = 32.0f;
    new EShowResults(0, false);
    EXPECT_EQ(data.mPursuitLength, 31.0f);
    // The pursuit still says 32, so a length of 31 shows that nothing was read once the vehicle
    // had no AI.
    car.vehicle.ai = nullptr;
    new EShowResults(1, false);
    EXPECT_EQ(data.mPursuitLength, 31.0f);
}

TEST_F(RaceScreensTest, ReloadHudGivesEachKindOfRaceItsHudAndButtonThrough)
{
    struct Case
    {
        const char *what;
        GRace::Type type; // kRaceType_None: a race status without a race (free roam)
        bool split;
        // The HUD types expected for the first and second player, in the order the players are
        // created.
        ePlayerHudType first, second;
        int buttonThroughs;
        // Null skips the scene checks, as in the cases that expect no button-through.
        const char *nis;
        // With 0 the scene expected is the hash of nis. With -1 it is g_laststartanimid, so the
        // name in the drag race row is never hashed and only has to be non-null.
        int button;
    } cases[] = {
        {"split-screen drag race", GRace::kRaceType_Drag, true, PHT_DRAG_SPLIT1, PHT_DRAG_SPLIT2, 2, "IntroNisDDEnd",
         0},
        {"split-screen circuit", GRace::kRaceType_Circuit, true, PHT_SPLIT1, PHT_SPLIT2, 2, "IntroNisDDEnd", 0},
        {"split-screen challenge", GRace::kRaceType_Challenge, true, PHT_SPLIT1, PHT_SPLIT2, 0, nullptr, 0},
        {"drag race", GRace::kRaceType_Drag, false, PHT_DRAG, PHT_DRAG, 2, "RESTART_FAKE", -1},
        {"challenge", GRace::kRaceType_Challenge, false, PHT_STANDARD, PHT_STANDARD, 0, nullptr, 0},
        {"free roam", GRace::kRaceType_None, false, PHT_STANDARD, PHT_STANDARD, 0, nullptr, 0},
    };
    for (const Case &c : cases)
    {
        std::unique_ptr<GRaceParameters> race;
        if (c.type != GRace::kRaceType_None)
            race = std::make_unique<GRaceParameters>(c.type);
        mStatus = std::make_unique<GRaceStatus>(race.get());
        // Set before the event is created, because the same race type leads to different HUDs by
        // user mode: a drag race gives PHT_DRAG to both players, or PHT_DRAG_SPLIT1 and
        // PHT_DRAG_SPLIT2.
        Sim::Internal::mUserMode = c.split ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
        // The hook belongs to the fixture and is shared by all the cases, so each one starts it
        // afresh before counting.
        mNis.Reset();
        // Describes a start scene as the last one played, with an id that differs from the names
        // in the table; the drag race case expects to find this id again.
        g_bWasLastNISaStart = true;
        g_laststartanimid = bStringHash("IntroNis01");
        // Both players are made anew for each case, and in single-player mode too, where the two
        // are expected to get the same type.
        HudPlayer first;
        HudPlayer second;
        new EReloadHud();
        EventManager::RunEvents();
        EXPECT_EQ(first.hud, c.first) << c.what;
        EXPECT_EQ(second.hud, c.second) << c.what;
        EXPECT_EQ(mNis.ButtonThroughs(), c.buttonThroughs) << c.what;
        if (c.nis != nullptr)
        {
            // Camera track -1 queues the last start scene again.
            EXPECT_EQ(mNis.mNIS.m_animid, c.button == -1 ? g_laststartanimid : bStringHash(c.nis)) << c.what;
            EXPECT_TRUE(SFXObj_NISStream::m_bIsButtonThrough) << c.what;
        }
        // The status was given a pointer to race, which ends with this pass of the loop, so it has
        // to go first. This also leaves no old status alive when the next case constructs its own.
        mStatus.reset();
    }
}
} // namespace race_screens_test
