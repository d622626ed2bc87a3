/*
 * Checks the script hooks for career play: tutorials, the career intro, race unlocks, the special
 * reward car and the safehouse intro. One fixture installs a front-end database, and its helpers
 * load a small race bin, set the running race and make activities to pass to the hooks. Results
 * are read from the profile's flags, the race database and events counted while still queued.
 * Running the queue empties it, so a count has to be taken before RunEvents. Much of the state is
 * global, so the teardown and some tests put it back.
 */
#include "gameplay/lua_hooks.h"

#include "attrib/attrib_key.h"
#include "base/message.h"
#include "cars/fe_preset_cars.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "support/ai_fixture.h"
#include "support/car_writer.h"
#include "support/chunk_writer.h"
#include "support/event_queue.h"
#include "support/player_fake.h"
#include "support/race_writer.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Goes up when a movie is reported as finished. A hook that finds no tutorial to play reports this
// too, which is how the waiting script gets to go on.
int gMoviesFinished = 0;
void OnMovieFinished(const MNotifyMovieFinished &)
{
    ++gMoviesFinished;
}

// A local player with a chosen settings index. The hooks pick the user profile by that index, so
// index 1 shows that a hook does not simply write to profile 0.
class SettingsPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    SettingsPlayer(ISimable *car, int settings)
        : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car), mSettings(settings)
    {
    }
    int GetSettingsIndex() const override { return mSettings; }

  private:
    int mSettings;
};

// Bin 5 with a drag race, a speed-trap race, a circuit never in quick race and the epic pursuit;
// the front-end database with both profiles.
class CareerHooksTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes up before the rest. SkipFE is saved and cleared because a
        // non-zero value is by itself enough to make Game_SkipCareerIntro return true.
        GameplayTest::SetUp();
        FEDatabase = &mDatabase;
        gMoviesFinished = 0;
        mHandler = Vexil::Handler(&OnMovieFinished)._AddToPort(UCrc32("Gameplay"));
        mSkipFE = SkipFE;
        SkipFE = 0;
    }
    void TearDown() override
    {
        // The queue is drained while the handler, the race status, the player and the database are
        // still there, so no event left by a test runs after they are gone.
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mHandler);
        // A launched tutorial has no movie screen here to end it.
        gInGameMoviePlaying = 0;
        mStatus.reset();
        mPlayer.reset();
        mActivities.clear();
        FEDatabase = nullptr;
        SkipFE = mSkipFE;
        SkipCareerIntro = 0;
        GameplayTest::TearDown();
    }
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::RaceDesc drag("race_drag", "5.1.0");
        drag.type = "drag";
        testsupport::RaceDesc trap("race_trap", "5.2.0");
        trap.type = "speedtrap";
        testsupport::RaceDesc circuit("race_circuit", "5.3.0");
        circuit.type = "circuit";
        // The unlock test compares this race with the drag race, which leaves both fields at their
        // defaults.
        circuit.neverQR = true;
        circuit.availableQR = false;
        testsupport::RaceDesc epic("race_epic", "5.4.0");
        epic.pursuit = true;
        epic.epicPursuit = true;
        testsupport::RaceBinDesc bin;
        bin.name = "bin_5";
        bin.vault = "bin5";
        bin.binIndex = 5;
        bin.races = {drag, trap, circuit, epic};
        testsupport::AddRaceBin(pack, bin);
        pack.Collection("gpcore", "respawn_here", "marker");
        PutPack(pack);
        StartUp();
        ASSERT_TRUE(Load("bin5"));
    }
    GRuntimeInstance *Activity(const char *name)
    {
        // The fixture owns the activity and the caller gets a plain pointer. Growing the vector
        // moves only the unique_ptrs, so pointers handed out earlier stay good until TearDown
        // clears the list.
        mActivities.push_back(std::make_unique<GActivity>(Attrib::StringToKey(name)));
        return mActivities.back().get();
    }
    void Race(const char *eventID, GRace::Context context)
    {
        // The old status is destroyed first. With the assignment alone the new one would be built
        // while the old one still existed.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)));
        mStatus->SetRaceContext(context);
    }
    CareerSettings &Career(int k) { return mDatabase.CurrentUserProfiles[k].TheCareerSettings; }
    // Counts tutorial movies that are queued but not yet run, so it drops back to 0 after
    // RunEvents.
    int Tutorials() { return testsupport::CountQueuedEvents("EPlayRaceMovie"); }

    cFrontendDatabase mDatabase;
    testsupport::FEngQueueRig mFE;
    aitest::TestCar mCar;
    std::unique_ptr<SettingsPlayer> mPlayer;
    std::unique_ptr<GRaceStatus> mStatus;
    std::vector<std::unique_ptr<GActivity>> mActivities;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
    int mSkipFE = 0;
};

TEST_F(CareerHooksTest, ATutorialPlaysOncePerProfileFlagAndOtherwiseTheScriptGoesOn)
{
    Build();
    mPlayer = std::make_unique<SettingsPlayer>(&mCar, 1);
    Race("5.1.0", GRace::kRaceContext_Career);
    Game_PlayTutorial();
    EXPECT_EQ(Tutorials(), 1) << "drag_tutorial";
    EXPECT_NE(Career(1).SpecialFlags & CS_TUTORIAL_DRAG, 0u) << "the first local player's profile";
    EXPECT_EQ(Career(0).SpecialFlags, 0u);
    // Launching the movie does not count as finishing it, so the counter stays at 0 even after the
    // queue has run.
    EventManager::RunEvents();
    EXPECT_EQ(gMoviesFinished, 0);

    Game_PlayTutorial();
    EXPECT_EQ(Tutorials(), 0);
    EventManager::RunEvents();
    EXPECT_EQ(gMoviesFinished, 1) << "seen: the script is told at once";

    // Another race type has its own flag; outside the career nothing plays.
    Race("5.2.0", GRace::kRaceContext_QuickRace);
    // Two calls that play nothing: a speed trap outside the career, then a circuit in the career.
    // Both still report a finished movie, which takes the counter from 1 to 3.
    Game_PlayTutorial();
    Race("5.3.0", GRace::kRaceContext_Career);
    Game_PlayTutorial();
    EXPECT_EQ(Tutorials(), 0);
    // The same race as before, now in the career, does play. The quick race call therefore cannot
    // have used up the speed-trap flag.
    Race("5.2.0", GRace::kRaceContext_Career);
    Game_PlayTutorial();
    EXPECT_EQ(Tutorials(), 1) << "speedtrap_tutorial";
    EXPECT_NE(Career(1).SpecialFlags & CS_TUTORIAL_SPEEDTRAP, 0u);
    EventManager::RunEvents();
    // Still 3, because the speed-trap tutorial was launched and not reported as finished.
    EXPECT_EQ(gMoviesFinished, 3);
}

TEST_F(CareerHooksTest, TheCareerIntroIsSkippedWithoutALocalPlayer)
{
    EXPECT_TRUE(Game_SkipCareerIntro());
    mPlayer = std::make_unique<SettingsPlayer>(&mCar, 0);
    EXPECT_FALSE(Game_SkipCareerIntro());
    Career(0).SpecialFlags |= CS_INTRO_DONE;
    EXPECT_TRUE(Game_SkipCareerIntro());
    // The flag is cleared, and later SkipCareerIntro too, so that only one reason to skip holds at
    // a time.
    Career(0).SpecialFlags = 0;
    SkipCareerIntro = 1;
    EXPECT_TRUE(Game_SkipCareerIntro());
    SkipCareerIntro = 0;
    SkipFE = 1;
    EXPECT_TRUE(Game_SkipCareerIntro());
}

TEST_F(CareerHooksTest, UnlockingARaceNeverInQuickRaceUnlocksItOnlyInTheCareer)
{
    Build();
    GRuntimeInstance *circuit = Activity("race_circuit");
    GRuntimeInstance *drag = Activity("race_drag");
    EXPECT_FALSE(Game_IsRaceUnlocked(circuit));
    Game_UnlockRace(circuit);
    Game_UnlockRace(drag);
    // A null activity is accepted and changes nothing.
    Game_UnlockRace(nullptr);
    EXPECT_TRUE(Game_IsRaceUnlocked(circuit));
    GRaceDatabase &db = *GRaceDatabase::mObj;
    // The circuit is unlocked in the career by now, yet its quick race flag stays clear. The same
    // call set that flag for the drag race.
    EXPECT_FALSE(db.CheckRaceScoreFlags(Attrib::StringHash32("5.3.0"), GRaceDatabase::kUnlocked_QuickRace));
    EXPECT_TRUE(db.CheckRaceScoreFlags(Attrib::StringHash32("5.1.0"), GRaceDatabase::kUnlocked_QuickRace));
    EXPECT_FALSE(Game_IsRaceCompleted(drag));
    EXPECT_FALSE(Game_IsRaceUnlocked(Activity("no_race")));
    // Bin 5 is loaded with nothing passed, while 99 matches no bin in the pack; both give 0.
    EXPECT_EQ(Bin_GetNumChallengesPassed(5), 0);
    EXPECT_EQ(Bin_GetNumRacesWon(99), 0);
}

TEST_F(CareerHooksTest, TheSpecialRewardCarIsAwardedOnce)
{
    Build();
    GRuntimeInstance *epic = Activity("race_epic");
    EXPECT_FALSE(Game_DoSpecialSetup(Activity("race_drag"))) << "not the epic pursuit";
    EXPECT_FALSE(Game_DoSpecialSetup(nullptr));
    // Without the preset nothing is awarded and nothing marked.
    EXPECT_FALSE(Game_DoSpecialSetup(epic));
    EXPECT_EQ(Career(0).SpecialFlags & CS_BEEN_AWARDED_EPIC_CAR, 0u);

    testsupport::ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
    testsupport::WriteSlotTypeChunk(w);
    PresetCar reward = testsupport::StockPreset("RACER00", "E3_DEMO_CAR");
    // The preset and the catalogue record below share this key, and the awarded car is recognised
    // by it.
    reward.FEKey = 0x1234u;
    testsupport::WritePresetChunk(w, {reward});
    testsupport::CarDataChunks cars(w.Bytes());
    ASSERT_TRUE(cars.IsVerified());
    FEPlayerCarDB &stable = mDatabase.CurrentUserProfiles[0].PlayersCarStable;
    // The reward's record in the catalogue, and the car the player has.
    FECarRecord *catalogue = stable.CreateNewCarRecord();
    catalogue->Handle = bStringHash("E3_DEMO_CAR");
    catalogue->FEKey = 0x1234u;
    FECarRecord *own = stable.CreateNewCareerCar(catalogue->Handle);
    ASSERT_NE(own, nullptr);
    // A key unlike the reward's, so that the checks below can tell the player's own car from the
    // awarded one.
    own->FEKey = 0x99u;
    EXPECT_TRUE(Game_DoSpecialSetup(epic));
    // The award also makes the new car current, so it is found through CurrentCar.
    const FECarRecord *awarded = stable.GetCarRecordByHandle(Career(0).CurrentCar);
    ASSERT_NE(awarded, nullptr);
    EXPECT_NE(awarded, own);
    EXPECT_EQ(awarded->FEKey, 0x1234u);
    EXPECT_NE(awarded->FilterBits & FILTER_AWARDED, 0u);
    EXPECT_NE(Career(0).SpecialFlags & CS_BEEN_AWARDED_EPIC_CAR, 0u);
    EXPECT_FALSE(Game_DoSpecialSetup(epic)) << "awarded once";
    // The player's own car and one reward; the refused second call added nothing.
    EXPECT_EQ(stable.GetNumCareerCars(), 2);
}

TEST_F(CareerHooksTest, TheSafehouseIntroStartsFreeRoamAtTheMarkerBehindTheMovie)
{
    Build();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    GMarker marker(Attrib::StringToKey("respawn_here"));
    // Any bin other than 16 would do here, as the check below must see the hook change it.
    Career(0).CurrentBin = 3;
    Game_DoSafeHouseIntro(&marker);
    EXPECT_TRUE(GManager::Get()->GetStartingFreeRoamFromSafeHouse());
    EXPECT_EQ(GManager::Get()->GetFreeRoamStartMarker(), Attrib::StringToKey("respawn_here"));
    EXPECT_EQ(GManager::Get()->GetFreeRoamFromSafeHouseStartMarker(), Attrib::StringToKey("respawn_here"));
    EXPECT_EQ(Career(0).CurrentBin, 16);
    EXPECT_STREQ(FEAnyMovieScreen::MovieFilename, "storyfmv_saf25");
    EXPECT_STREQ(FEAnyMovieScreen::ReturnToPackageName, "SafeHouseRivalBio.fng");
    EXPECT_EQ(testsupport::CountQueuedEvents("EQuitToFE"), 1);
    Game_JumpToCarLot();
    Game_JumpToSafeHouse();
    // Nothing has run the queue since the first count, so the two jumps add to it: 1 + 2 = 3.
    EXPECT_EQ(testsupport::CountQueuedEvents("EQuitToFE"), 3);
    Game_SetHasRapSheet();
    EXPECT_NE(Career(0).SpecialFlags & CS_HAS_RAP_SHEET, 0u);
    // The queued quits run while the flow state is still the front end. After that the state and
    // the movie names, which outlive the fixture, are reset for the next test.
    EventManager::RunEvents();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
    FEAnyMovieScreen::SetMovieName("");
    FEAnyMovieScreen::SetReturnPackageName("");
}
} // namespace
