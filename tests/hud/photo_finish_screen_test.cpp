// The photo-finish card: its phases on real time, the card's texts per race kind and unit, the
// accept flows, the results and restart buttons; and its texture streamer over the real streaming
// texture loader.
#include "hud/end_of_race_fixture.h"

#include "base/message.h"
#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_hooks.h"
#include "main/game_flow.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_pack_writer.h"
#include "track/track_streamer.h"
#include "ui/fe_manager.h"
#include "ui/fe_types.h"
#include "ui/language.h"

namespace photo_finish_screen_test
{
using namespace end_of_race_fixture;

constexpr uint32_t kTick = 0xC98356BA;
constexpr uint32_t kPadAccept = 0x406415E3;
constexpr uint32_t kPadButton4 = 0xC519BFC3;
constexpr uint32_t kPadButton5 = 0xC519BFC4;

class PhotoFinishTest : public EndOfRaceTest
{
  protected:
    // The screen's timers start from the real-time clock: each case starts it at t0 (the fixture
    // gives back the clock it found).
    void SetUp() override
    {
        EndOfRaceTest::SetUp();
        RealTimer = Timer(kT0);
    }
    // One tick at ticks real-time ticks after t0.
    void TickAt(int ticks)
    {
        RealTimer = Timer(kT0 + ticks);
        photo->NotificationMessage(kTick, nullptr, 0, 0);
    }
    // The card up: both phases run out.
    void ToCard()
    {
        TickAt(3000);
        TickAt(6000);
    }
    static constexpr int kT0 = 40000;
};

TEST_F(PhotoFinishTest, SlowMotionThenCameraThenCardEachAfterThreeQuartersOfASecond)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME", "RIVAL"}, 0);
    RealTimer = Timer(kT0);
    const int pauses = FEManager::GetNumPauseRequests();
    MakePhoto(FERESULTTYPE_RACE);
    EXPECT_EQ(photo->mSlowdownTimer.GetPackedTime(), kT0);
    EXPECT_EQ(Queued("EMomentStrm"), 1);

    TickAt(2999);
    EXPECT_EQ(photo->mIceCamTimer.GetPackedTime(), 0) << "still slow motion";
    EXPECT_EQ(Queued("ECinematicMoment"), 0);
    TickAt(3000);
    EXPECT_EQ(photo->mSlowdownTimer.GetPackedTime(), 0);
    EXPECT_EQ(photo->mIceCamTimer.GetPackedTime(), kT0 + 3000);
    EXPECT_EQ(Queued("ECinematicMoment"), 1);
    EXPECT_EQ(FEManager::GetNumPauseRequests(), pauses + 1) << "the simulation stands from the camera on";
    EXPECT_NE(Playing(kPhoto, "SPRINT_GROUP"), kAppear);

    TickAt(5999);
    EXPECT_NE(Playing(kPhoto, "SPRINT_GROUP"), kAppear) << "the camera still runs";
    TickAt(6000);
    EXPECT_EQ(photo->mIceCamTimer.GetPackedTime(), 0);
    EXPECT_EQ(Playing(kPhoto, "SPRINT_GROUP"), kAppear);
    EXPECT_NE(Playing(kPhoto, "RIVAL_GROUP"), kAppear);
    EXPECT_EQ(Playing(kPhoto, 0x286A9CD4), kAppear) << "the photo";
    EXPECT_EQ(Playing(kPhoto, 0x47FF4E7C), testsupport::PostRaceLayout::kContinueScript);
    EXPECT_EQ(Queued("ESndGameState"), 1);
    TickAt(20000);
    EXPECT_EQ(Queued("ECinematicMoment"), 1) << "each phase once";
}

TEST_F(PhotoFinishTest, ASpeedTrapShowsItsSpeedInTheProfileUnitAndIgnoresResultsAndRestart)
{
    const struct
    {
        bool metric;
        const char *speed;
        uint32_t unit;
    } cases[] = {{true, "180", 0x8569A25F}, {false, "112", 0x8569AB44}};
    for (const auto &c : cases)
    {
        Metric(c.metric);
        PhotoFinishScreen::mSpeedtrapSpeed = 180.0f * 0.27778f;
        PhotoFinishScreen::mSpeedtrapBounty = 250;
        RealTimer = Timer(kT0);
        MakePhoto(FERESULTTYPE_SPEEDTRAP);
        EXPECT_EQ(photo->mPhotoHash, 0);
        ToCard();
        EXPECT_EQ(Text(kPhoto, "SPEEDTRAP_SPEED"), std::string(c.speed) + " " + Loc(c.unit));
        EXPECT_EQ(Playing(kPhoto, "SPEEDTRAP_GROUP"), kAppear);
        EXPECT_EQ(Playing(kPhoto, 0x857FB472), kAppear) << "the badge";
        photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
        photo->NotificationMessage(kPadButton5, nullptr, 0, 0);
        EXPECT_EQ(Queued("EShowResults"), 0);
        EXPECT_FALSE(mFE.feng.IsPackagePushed("InGameDialog.fng"));
        photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
        EXPECT_EQ(Queued("EUnPause"), 1);
        EXPECT_EQ(Queued("EAutoSave"), 1);
        EXPECT_EQ(Posted(), 1) << "the outro";
        photo.reset();
        mFE.Clear();
        EventManager::Reset();
    }
}

TEST_F(PhotoFinishTest, TheRaceSummaryReadsThePlayersRecordAndShowsCashOutsideQuickRaces)
{
    mIndex.mCash = GRacePacking::PackDecimal(1000.0f);
    Metric(false);
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_Career, {"RIVAL", "ME"}, 1);
    Racer(1).mFinishingSpeed = 50.0f;
    MakePhoto(FERESULTTYPE_RACE);
    photo->Setup();
    const std::string summary = TimeText(65.0f) + " " + Loc(0x474) + " " + "112" + " " + Loc(0x8569AB44);
    EXPECT_EQ(Text(kPhoto, 0xAB6AAFDD), summary) << "the player's time and finishing speed, not the winner's";
    EXPECT_EQ(Text(kPhoto, 0x3D1773DD), std::string(Loc(0xB7F2B3C8)) + ": " + Printed("%$0.0f", 1000));

    photo.reset();
    mFE.Clear();
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    MakePhoto(FERESULTTYPE_RACE);
    photo->Setup();
    const FEObject *cash = FEngFindObject(kPhoto, 0x3D1773DD);
    ASSERT_NE(cash, nullptr);
    EXPECT_NE(cash->Flags & FEOBJ_HIDDEN, 0u) << "a quick race never shows cash";
}

// A checkpoint race's card gives the points its gates scored and a cash grab's the cash grabbed,
// in any speed unit, where another race gives its time and speed; out of time, the player is
// shown that instead. The race's own cash stays apart, on the cash line outside quick races.
TEST_F(PhotoFinishTest, ACheckpointCardGivesThePointsAndACashGrabCardTheCashGrabbed)
{
    HeldLanguage texts({{0x7F54569D, "SCORE"}, {0xB7F2B3C8, "CASH"}, {0x556ED1B2, "OUT OF TIME"}});
    mIndex.mCash = GRacePacking::PackDecimal(1000.0f);
    const struct
    {
        GRace::Type type;
        bool outOfTime;
        const char *shown;
    } cases[] = {
        {GRace::kRaceType_Checkpoint, false, "SCORE: 1,200"},
        {GRace::kRaceType_CashGrab, false, "CASH: 1,200"},
        {GRace::kRaceType_Checkpoint, true, "OUT OF TIME"},
    };
    for (const bool metric : {false, true})
        for (const auto &c : cases)
        {
            SCOPED_TRACE(c.shown);
            Metric(metric);
            Race(c.type, GRace::kRaceContext_Career, {"ME"}, 0);
            Racer(0).mPointTotal = 1200.0f;
            Racer(0).mFinishedRacing = !c.outOfTime;
            Racer(0).mOutOfTime = c.outOfTime;
            MakePhoto(FERESULTTYPE_RACE);
            photo->Setup();
            EXPECT_EQ(Text(kPhoto, 0xAB6AAFDD), c.shown);
            const FEObject *cash = FEngFindObject(kPhoto, 0x3D1773DD);
            ASSERT_NE(cash, nullptr);
            EXPECT_EQ((cash->Flags & FEOBJ_HIDDEN) != 0, c.outOfTime);
            if (!c.outOfTime)
                EXPECT_EQ(Text(kPhoto, 0x3D1773DD), "CASH: " + Printed("%$0.0f", 1000)) << "the race's prize";
            photo.reset();
            mFE.Clear();
        }
}

// A player whose race did not end on a finish of its own is shown how it went out: not the clock
// where it stopped (a knock-out at the winner's finish stops it on the winner's time), not a
// finishing speed it never had, and not the race's cash; on the toll-booth card in the speed's
// place, its own race time kept.
TEST_F(PhotoFinishTest, APlayerOutOfTheRaceIsShownHowItWentOutInPlaceOfTimeSpeedAndCash)
{
    HeldLanguage texts({{0x474, "AT"},
                        {0x8569AB44, "MPH"},
                        {0xB7F2B3C8, "CASH"},
                        {0x01E66364, "ENGINE BLOWN"},
                        {0xB7B75185, "TOTALLED"},
                        {kKnockedOut, "KNOCKED OUT"},
                        {0x532B5186, "BUSTED"},
                        {0x556ED1B2, "OUT OF TIME"},
                        {kNotAvailable, "N/A"}});
    mIndex.mCash = GRacePacking::PackDecimal(1000.0f);
    Metric(false);
    const struct
    {
        const char *how;
        void (*end)(GRacerInfo &);
        const char *shown;
    } cases[] = {
        {"knocked out", [](GRacerInfo &r) { r.mKnockedOut = true; }, "KNOCKED OUT"},
        {"engine blown", [](GRacerInfo &r) { r.mEngineBlown = true; }, "ENGINE BLOWN"},
        {"totalled", [](GRacerInfo &r) { r.mTotalled = true; }, "TOTALLED"},
        {"busted", [](GRacerInfo &r) { r.mBusted = true; }, "BUSTED"},
        {"out of time", [](GRacerInfo &r) { r.mOutOfTime = true; }, "OUT OF TIME"},
        {"short of the line", [](GRacerInfo &r) { r.mDNF = true; }, "N/A"},
        // Its time projected to the line at the race's end, as the results table shows it.
        {"blown, then projected", [](GRacerInfo &r) { r.mEngineBlown = r.mFinishedRacing = true; }, "ENGINE BLOWN"},
        {"finished", [](GRacerInfo &r) { r.mFinishedRacing = true; }, nullptr},
    };
    for (const bool booth : {false, true})
        for (const auto &c : cases)
        {
            Race(booth ? GRace::kRaceType_Tollbooth : GRace::kRaceType_P2P, GRace::kRaceContext_Career,
                 {"WINNER", "ME"}, 1);
            GRacerInfo &me = Racer(1);
            me.mFinishedRacing = false;
            me.mRaceTimer.SetTime(60.0f); // stopped with the winner's finish
            me.mFinishingSpeed = 50.0f;
            c.end(me);
            MakePhoto(FERESULTTYPE_RACE);
            if (booth)
                FEngSetScript(kPhoto, FEHashUpper("TOLL_BOOTH_GROUP"), kAppear, true);
            photo->Setup();
            const std::string speed = c.shown != nullptr ? c.shown : "112 MPH";
            if (booth)
            {
                EXPECT_EQ(Text(kPhoto, 0x8BB39726), speed) << c.how;
                EXPECT_EQ(Text(kPhoto, 0x424BB244), TimeText(60.0f)) << c.how;
            }
            else
                EXPECT_EQ(Text(kPhoto, 0xAB6AAFDD), c.shown != nullptr ? speed : TimeText(60.0f) + " AT " + speed)
                    << c.how;
            const FEObject *cash = FEngFindObject(kPhoto, booth ? 0x42423E94 : 0x3D1773DD);
            ASSERT_NE(cash, nullptr);
            EXPECT_EQ((cash->Flags & FEOBJ_HIDDEN) != 0, c.shown != nullptr) << c.how;
            photo.reset();
            mFE.Clear();
        }
}

TEST_F(PhotoFinishTest, WithoutAPlayerTheLastRacerIsReadAndWithoutRacersTheTextsStayEmpty)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"A", "B", "C"}, -1);
    MakePhoto(FERESULTTYPE_RACE);
    photo->Setup();
    EXPECT_EQ(Text(kPhoto, 0xAB6AAFDD).rfind(TimeText(70.0f), 0), 0u) << "the last racer's time";
    photo.reset();
    mFE.Clear();

    Race(GRace::kRaceType_P2P, GRace::kRaceContext_Career, {}, -1);
    MakePhoto(FERESULTTYPE_RACE);
    photo->Setup();
    for (uint32_t text : {0xAB6AAFDDu, 0x3D1773DDu, 0x37BEA03Bu, 0x8BB39726u})
        EXPECT_EQ(Text(kPhoto, text), "") << std::hex << text;
}

TEST_F(PhotoFinishTest, TheBossRaceAcceptFollowsTheBinAndTheBossRacesLeft)
{
    const struct
    {
        unsigned int bin, left;
        int outros, raceSheets, safehouse, pops;
    } cases[] = {
        {1, 1, 1, 0, 0, 1}, // the last boss race of the first bin: the outro
        {1, 0, 0, 1, 0, 1}, {1, 2, 0, 1, 0, 1},
        {5, 0, 0, 0, 1, 0}, // every boss race of the bin beaten: the rival challenge
        {5, 1, 0, 1, 0, 1},
    };
    for (const auto &c : cases)
    {
        RealTimer = Timer(kT0);
        MakePhoto(FERESULTTYPE_RACE);
        photo->AcceptBossRace(c.bin, c.left);
        TickAt(1000); // the accept heard
        EXPECT_EQ(Posted(), c.outros) << c.bin << " " << c.left;
        EXPECT_EQ(Queued("ERaceSheetOn"), c.raceSheets) << c.bin << " " << c.left;
        EXPECT_EQ(Queued("EQuitToFE"), c.safehouse) << c.bin << " " << c.left;
        EXPECT_GE(Queued("EFadeScreenOn"), 1) << "the screen fades first";
        EXPECT_EQ(mFE.Count(kPhoto), 1 - c.pops) << c.bin << " " << c.left;
        photo.reset();
        mFE.Clear();
        EventManager::Reset();
    }
}

TEST_F(PhotoFinishTest, AcceptWaitsForThePhotoAndLeadsByRaceContext)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_Career, {"ME"}, 0);
    MakePhoto(FERESULTTYPE_RACE);
    ToCard();
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    EXPECT_EQ(Queued("EUnPause"), 0) << "the photo's APPEAR still runs";
    FEObject *image = FEngFindObject(kPhoto, 0x286A9CD4);
    ASSERT_NE(image, nullptr);
    mFE.rig.Step(1, 700, false); // past the photo's APPEAR
    ASSERT_FALSE(FEngIsScriptRunning(image, kAppear));
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    EXPECT_EQ(Queued("EUnPause"), 1) << "a career race that is no boss race goes on";
    EXPECT_EQ(Posted(), 1) << "the outro";

    EventManager::Reset();
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    // The quit tears the game's sound down at once: it waits until the accept has been heard.
    TickAt(6999);
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    EXPECT_EQ(Queued("EQuitToFE"), 0) << "the accept's sound still plays";
    TickAt(7000);
    TickAt(8000);
    const auto quit = testsupport::QueuedEvents("EQuitToFE");
    ASSERT_EQ(quit.size(), 1u) << "a quick race goes back to the front end, once";
    EXPECT_EQ(static_cast<const EQuitToFE *>(quit[0])->fGarageType, GARAGETYPE_MAIN_FE);
}

// The card's order holds: slow motion, the camera, then the photo; no button before the card is
// up is taken (accept, the results, restart), for a race (its photo starts hidden) as for a speed
// trap.
TEST_F(PhotoFinishTest, NoButtonInTheSlowMotionOrTheCameraIsTaken)
{
    for (const FERESULTTYPE type : {FERESULTTYPE_RACE, FERESULTTYPE_SPEEDTRAP})
    {
        SCOPED_TRACE(type);
        Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
        RealTimer = Timer(kT0);
        MakePhoto(type);
        mFE.rig.Step(1, 1, false);
        if (type == FERESULTTYPE_RACE)
            EXPECT_TRUE(FEngIsScriptSet(kPhoto, 0x286A9CD4, kHide)) << "the photo starts hidden";
        for (const int ticks : {1, 3000})
        {
            TickAt(ticks);
            for (const uint32_t pad : {kPadAccept, kPadButton4, kPadButton5})
                photo->NotificationMessage(pad, nullptr, 0, 0);
            EXPECT_EQ(Queued("EQuitToFE") + Queued("EUnPause") + Queued("EShowResults"), 0) << ticks;
            EXPECT_EQ(mFE.Count("InGameBackground.fng") + mFE.Count("InGameDialog.fng"), 0) << ticks;
        }
        TickAt(6000);
        mFE.rig.Step(1, 700, false); // past the photo's APPEAR
        photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
        // Leaving, the card takes no more buttons.
        TickAt(6500);
        photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
        EXPECT_EQ(Queued("EShowResults"), 0) << "the accept is leaving";
        TickAt(7000); // the accept heard before the quit
        EXPECT_EQ(Queued(type == FERESULTTYPE_RACE ? "EQuitToFE" : "EUnPause"), 1) << "taken on the card";
        if (type == FERESULTTYPE_RACE)
        {
            // On the card, Y opens the results.
            photo.reset();
            mFE.Clear();
            EventManager::Reset();
            RealTimer = Timer(kT0);
            MakePhoto(type);
            ToCard();
            photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
            EXPECT_EQ(Queued("EShowResults"), 1) << "taken on the card";
        }
        photo.reset();
        mFE.Clear();
        EventManager::Reset();
    }
}

TEST_F(PhotoFinishTest, ARestartConfirmedHereOrOnTheResultsHappensOnlyWhenTheCardGoes)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    RealTimer = Timer(kT0);
    MakePhoto(FERESULTTYPE_RACE);
    ToCard();
    photo->NotificationMessage(kPadButton5, nullptr, 0, 0);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, PhotoFinishScreen::kMsgRestartConfirmed);
    photo->NotificationMessage(PhotoFinishScreen::kMsgRestartConfirmed, nullptr, 0, 0);
    EXPECT_EQ(Queued("EUnPause"), 1);
    EXPECT_EQ(Queued("ERestartRace"), 0) << "not while the card is up";
    photo.reset();
    EXPECT_EQ(Queued("ERestartRace"), 1);
    EXPECT_EQ(PhotoFinishScreen::mRestartSelected, 0);

    // The results button opens the results over the card; a restart there waits for the card too.
    EventManager::Reset();
    mFE.Clear();
    RealTimer = Timer(kT0);
    MakePhoto(FERESULTTYPE_RACE);
    ToCard();
    photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
    EXPECT_EQ(Queued("EShowResults"), 1);
    MakeResults();
    results->NotificationMessage(PostRaceResultsScreen::kMsgRestartConfirmed, nullptr, 0, 0);
    EXPECT_EQ(Queued("ERestartRace"), 0);
    EXPECT_EQ(PhotoFinishScreen::mRestartSelected, 1);
    photo.reset();
    EXPECT_EQ(Queued("ERestartRace"), 1);
    EXPECT_EQ(PhotoFinishScreen::mActive, 0);
}

// The card in a race, pushed by the post-race and speed-trap hooks over the real package queue:
// its push takes no pause and brings no backdrop (its slow motion runs on the street); the card
// takes the race's one pause when the slow motion ends, and the pop that takes it down lifts it.
class PhotoFinishInRaceTest : public PhotoFinishTest
{
  protected:
    void SetUp() override
    {
        PhotoFinishTest::SetUp();
        mSavedFlow = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        FEManager::Get()->mPauseRequests = 0;
        mFE.rig.AddPackage(kPhoto, testsupport::PhotoFinishPackage().Write());
        mFE.rig.AddPackage(kResults, testsupport::PostRaceResultsPackage().Write());
    }
    void TearDown() override
    {
        PhotoFinishTest::TearDown();
        TheGameFlowManager.SetState(mSavedFlow);
    }
    // The card the hook pushed, its screen made on it, as the factory would.
    void CardPushed(FERESULTTYPE type)
    {
        RealTimer = Timer(kT0);
        if (type == FERESULTTYPE_SPEEDTRAP)
            FE_ShowSpeedTrapScreen(100.0f, 250);
        else
        {
            mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
            FE_ShowWinningPostRaceScreen();
        }
        mFE.Service();
        FEPackage *package = mFE.feng.FindPackageActive(kPhoto);
        ASSERT_NE(package, nullptr);
        UseFont(package);
        mPhotoData = ScreenConstructorData{kPhoto, package, type};
        photo = std::make_unique<PhotoFinishScreen>(&mPhotoData);
    }
    // The queued events carried out, as the next drain would.
    static void Drain() { EventManager::RunEvents(); }
    // The screens from the bottom up (the fade screen and the other overlays are none).
    std::vector<std::string> Stack()
    {
        std::vector<std::string> names;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            if (mFE.Priority(i) < cFEng::kPersistentPriority)
                names.push_back(mFE.PackageName(i));
        return names;
    }
    static int Pauses() { return FEManager::GetNumPauseRequests(); }

    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
};

// Y on the card: the backdrop comes over the card and the results over both; leaving them goes
// back to the card alone, still paused; a career race's accept then leaves no pause behind.
TEST_F(PhotoFinishInRaceTest, TheResultsComeOverTheCardsBackdropAndTheAcceptLeavesNoPause)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_Career, {"ME", "RIVAL"}, 0);
    CardPushed(FERESULTTYPE_RACE);
    EXPECT_EQ(Stack(), std::vector<std::string>{kPhoto}) << "no backdrop under the card";
    EXPECT_EQ(Pauses(), 0) << "the slow motion runs on the street";
    TickAt(2999);
    EXPECT_EQ(Pauses(), 0);
    TickAt(3000);
    EXPECT_EQ(Pauses(), 1) << "the card's camera stands the race";
    TickAt(6000);
    EventManager::Reset(); // the camera's and the sound's events are not carried out here

    photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
    EXPECT_EQ(Queued("EShowResults"), 1);
    Drain();
    MakeResultsOnItsPush();
    EXPECT_EQ(Stack(), (std::vector<std::string>{kPhoto, "InGameBackground.fng", kResults}));
    EXPECT_EQ(Pauses(), 1) << "the screens over the card add no pause";

    results->NotificationMessage(0xE1FDE1D1, nullptr, 0, 0); // "EXIT_COMPLETE"
    results.reset();
    EXPECT_EQ(Stack(), std::vector<std::string>{kPhoto}) << "back to the card, its backdrop gone with the results";
    EXPECT_EQ(Pauses(), 1);

    mFE.rig.Step(1, 700, false); // past the photo's APPEAR
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    ASSERT_EQ(Queued("EUnPause"), 1) << "a career race that is no boss race goes on";
    Drain();
    EXPECT_EQ(Stack(), std::vector<std::string>{});
    EXPECT_EQ(Pauses(), 0) << "no pause is left for the street";
}

// Every way off the card in a race lifts the card's pause and no other: the speed trap's accept,
// a restart here or on the results over the card, a boss race's accept back to the race sheet.
TEST_F(PhotoFinishInRaceTest, EveryWayOffTheCardLeavesNoPause)
{
    const auto toCard = [this](FERESULTTYPE type)
    {
        EventManager::Reset();
        CardPushed(type);
        ToCard();
        EventManager::Reset();
        mFE.rig.Step(1, 700, false);
        ASSERT_EQ(Pauses(), 1);
    };
    const auto gone = [this](const char *what)
    {
        Drain();
        photo.reset();
        mFE.Service();
        EXPECT_EQ(Stack(), std::vector<std::string>{}) << what;
        EXPECT_EQ(Pauses(), 0) << what;
    };

    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    mStatus->SetRoaming();
    toCard(FERESULTTYPE_SPEEDTRAP);
    photo->NotificationMessage(kPadAccept, nullptr, 0, 0);
    gone("a speed trap's accept");

    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    toCard(FERESULTTYPE_RACE);
    photo->NotificationMessage(PhotoFinishScreen::kMsgRestartConfirmed, nullptr, 0, 0);
    gone("a restart on the card");
    EXPECT_EQ(Queued("ERestartRace"), 1);

    toCard(FERESULTTYPE_RACE);
    photo->NotificationMessage(kPadButton4, nullptr, 0, 0);
    Drain();
    MakeResultsOnItsPush();
    ASSERT_EQ(Stack(), (std::vector<std::string>{kPhoto, "InGameBackground.fng", kResults}));
    results->NotificationMessage(PostRaceResultsScreen::kMsgRestartConfirmed, nullptr, 0, 0);
    results.reset();
    gone("a restart on the results");
    EXPECT_EQ(Queued("ERestartRace"), 1);

    // The race sheet that follows a boss race's card takes its own pause, with its backdrop.
    toCard(FERESULTTYPE_RACE);
    photo->AcceptBossRace(15, 1);
    photo.reset();
    mFE.Service();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"InGameBackground.fng", "InGameRivalChallenge.fng"}));
    EXPECT_EQ(Pauses(), 1);
}

// ---- the texture streamer ----

std::vector<uint8_t> PhotoPack(std::vector<const char *> textures)
{
    testsupport::TexturePackDesc pack;
    pack.name = "HUDTEXTURESPHOTOFINISH";
    pack.filename = PhotoFinishScreen::kTexturePack;
    for (const char *texture : textures)
        pack.textures.push_back(testsupport::SolidTexture(texture, 32, 100, 100, 100));
    return testsupport::StreamingTexturePackFile(pack);
}

class PhotoStreamerTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        TheTrackStreamer.InitMemoryPool(2 << 20);
        mem.Put("GLOBAL/HUDTEXTURESPHOTOFINISH.BIN", PhotoPack({"PHOTO_A", "PHOTO_B", "PHOTO_C"}));
    }
    void TearDown() override
    {
        for (int i = 0; i < 50; ++i)
            Service();
        streamer.reset();
        TheTrackStreamer.CloseMemoryPool();
        NumDelayedResourceCallbacks = 0;
        FileLayerTest::TearDown();
    }
    static void Service()
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
    template <typename Done>
    static bool Until(Done done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            Service();
        return done();
    }
    static bool Visible(const FEObject &o) { return (o.Flags & FEOBJ_HIDDEN) == 0; }
    static bool Resident(const char *name) { return GetTextureInfo(bStringHash(name), 0, 0) != nullptr; }

    testsupport::FEngQueueRig mFE;
    FEImage images[5];
    std::unique_ptr<SillyTextureStreamerManager> streamer;
};

TEST_F(PhotoStreamerTest, EachImageShowsOnceItsTextureHasComeAndAllGoAtTheEnd)
{
    streamer = std::make_unique<SillyTextureStreamerManager>(PhotoFinishScreen::kTexturePack);
    EXPECT_TRUE(streamer->mMakeSpaceInPoolComplete) << "nothing loading: the room is made at once";
    EXPECT_TRUE(TheTrackStreamer.ZoneSwitchingDisabled);
    streamer->Load(bStringHash("PHOTO_A"), &images[0]);
    streamer->Load(bStringHash("PHOTO_B"), &images[1]);
    EXPECT_FALSE(Visible(images[0])) << "hidden until its texture arrives";
    EXPECT_FALSE(Visible(images[1]));
    ASSERT_TRUE(Until([&] { return !streamer->mCurrentlyLoading; }));
    EXPECT_TRUE(Visible(images[0]));
    EXPECT_TRUE(Visible(images[1]));
    EXPECT_EQ(FEngGetTextureHash(&images[0]), bStringHash("PHOTO_A"));
    EXPECT_EQ(FEngGetTextureHash(&images[1]), bStringHash("PHOTO_B"));
    EXPECT_TRUE(Resident("PHOTO_B"));

    streamer->UnloadAll();
    EXPECT_FALSE(Resident("PHOTO_A"));
    EXPECT_FALSE(Resident("PHOTO_B"));
    for (const auto &info : streamer->LoadInfos)
        EXPECT_EQ(info.LoadingTexture, 0u);
    streamer.reset();
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);
}

// The completions driven by hand (the pack is not on the disc, so none comes by itself): one
// texture is asked for at a time, in request order, and a fifth request is dropped.
TEST_F(PhotoStreamerTest, TexturesAreAskedForOneAtATimeInRequestOrder)
{
    streamer = std::make_unique<SillyTextureStreamerManager>("GLOBAL\\NOPACK.BIN");
    for (int i = 0; i < 5; ++i)
        streamer->Load(bStringHash(i % 2 ? "PHOTO_B" : "PHOTO_A"), &images[i]);
    EXPECT_TRUE(Visible(images[4])) << "a fifth request has no entry and is left alone";
    EXPECT_EQ(streamer->mCurrentLoadingIndex, -1) << "the pack comes first";
    for (int done = 0; done < SillyTextureStreamerManager::kMaxTextures; ++done)
    {
        streamer->LoadCallback(); // the pack's, then each texture's completion
        EXPECT_EQ(streamer->mCurrentLoadingIndex, done) << "entry " << done << " alone";
        EXPECT_TRUE(streamer->mCurrentlyLoading);
        for (int i = 0; i < SillyTextureStreamerManager::kMaxTextures; ++i)
        {
            EXPECT_EQ(streamer->LoadInfos[i].IsLoaded, i < done) << done << " " << i;
            EXPECT_EQ(Visible(images[i]), i < done) << done << " " << i;
        }
    }
    streamer->LoadCallback();
    EXPECT_FALSE(streamer->mCurrentlyLoading);
    EXPECT_EQ(streamer->mCurrentLoadingIndex, -1);
    EXPECT_TRUE(Visible(images[3]));
    EXPECT_EQ(FEngGetTextureHash(&images[3]), bStringHash("PHOTO_B"));
}
} // namespace photo_finish_screen_test
