// The career's story screens on written packages over the front-end rig: the end-game sequence,
// the engage-event dialog and the time-lapse caption.
#include "hud/game_won_screen.h"
#include "hud/story_screens.h"

#include "events/e_deliver_message.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "gameplay/race_saves.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "support/event_queue.h"
#include "support/race_writer.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace story_screens_test
{
using namespace fe_screen_fixture;

// Builds each screen object by hand beside its written package, sends it messages directly, then
// reads the package's texts, the rig's top package or the event queue. Both fixtures point the
// global FEDatabase at a database of their own and put the old pointer back once the rig is
// cleared. Package changes are queued, so a test calls mFE.Service() before it looks at their
// result. The end-game tests share the static FEGameWonScreen::mCurrentScreen and set it before
// they build a screen. PostedKinds() reads the queue for the caption test and the dialog tests
// alike.
class StoryTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        // The screens read the profile through this global pointer, so it has to be switched
        // before a test builds one. The old value is kept for TearDown.
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        ProfileOne().SetProfileName("RAZOR", true);
    }
    void TearDown() override
    {
        // The rig is cleared while FEDatabase still points at mDatabase. The pointer must be back
        // before the fixture is destroyed, or it would be left pointing at a dead member.
        mFE.Clear();
        FEDatabase = mSavedDatabase;
    }
    UserProfile &ProfileOne() { return *mDatabase.GetUserProfile(0); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
};

// --- the end-game sequence ---------------------------------------------------------------------

constexpr const char *kGameWon = "GameWon.fng";
constexpr const char *kLogin2 = "RapSheetLogin2_ENDGAME.fng";
constexpr const char *kStatistics = "RapSheetMain_ENDGAME.fng";
// The texts that the statistics package must contain; the test writes one string object for each
// hash. 0xE3DA78E7 and 0x22F33E0A are separate objects that both show the profile's name.
constexpr uint32_t kStatStrings[] = {FEGameWonScreen::kCaseFile,
                                     0xE3DA78E7,
                                     0x22F33E0A,
                                     0xE3DA78E8,
                                     0xE3DA78E9,
                                     0xE3DA78EA,
                                     0xE3DA78EB,
                                     0xE3DA78EC,
                                     0xE3DA78ED,
                                     0xE3DA78EE};

TEST_F(StoryTest, TheGameWonSequenceVisitsItsScreensInOrderThenStops)
{
    // The index is static and survives from screen to screen. Starting from 3 shows that
    // Initialize() takes it back to 0: five exits later it must be 5, and the first of them must
    // lead to the credits.
    FEGameWonScreen::mCurrentScreen = 3;
    FEGameWonScreen::Initialize();
    ASSERT_NE(PushOver(kGameWon, ScreenPackageBuilder(kGameWon).Write()), nullptr);
    ScreenConstructorData data{kGameWon, mFE.feng.FindPackage(kGameWon), 0};
    FEGameWonScreen screen(&data);
    const char *expected[] = {"Credits.fng", "RapSheetLogin_ENDGAME.fng", kLogin2, kStatistics, "MainMenu_Sub.fng"};
    for (const char *next : expected)
    {
        // Each exit message moves the index on by one and asks for the package at the new index,
        // so GameWon.fng at 0 leads to Credits.fng at 1 and the main menu is reached at 5.
        screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        mFE.Service();
        EXPECT_EQ(mFE.Top(), next);
    }
    EXPECT_EQ(FEGameWonScreen::mCurrentScreen, 5);
    // The index is not held at the last package: two more exits take it from 5 to 7 while the main
    // menu stays on top. The lookup therefore has to cope with an index past the end, and with -1
    // below the start.
    for (int more = 0; more < 2; ++more)
        screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MainMenu_Sub.fng") << "the sequence is over";
    EXPECT_EQ(FEGameWonScreen::mCurrentScreen, 7);
    EXPECT_EQ(FEGameWonScreen::NextPackage(-1), nullptr);
}

TEST_F(StoryTest, TheLoginAndStatisticsScreensFillTheirTextsFromTheProfile)
{
    ScreenPackageBuilder login(kLogin2);
    login.String(FEGameWonScreen::kLoginPrompt, 0, 0);
    ASSERT_NE(PushOver(kLogin2, login.Write()), nullptr);
    // Index 3 is the second login package in the sequence. The constructor picks the texts to fill
    // from this index, so it must match the package that was pushed.
    FEGameWonScreen::mCurrentScreen = 3;
    ScreenConstructorData loginData{kLogin2, mFE.feng.FindPackage(kLogin2), 0};
    {
        // The prompt is filled by the constructor alone, with no message sent. It is read after
        // the screen is gone, because the text belongs to the package and not to the screen
        // object.
        FEGameWonScreen screen(&loginData);
    }
    EXPECT_EQ(mFE.Text(kLogin2, FEGameWonScreen::kLoginPrompt), "> RAZOR");
    mFE.Clear();

    // The formats of the language file; the fines' format is broken (a string for a number) and
    // shows as it stands.
    HeldLanguage texts({{0xE21D083C, "FILE %s"},
                        {0x6031106E, "NAME %s"},
                        {0x364E4525, "BOUNTY %$d"},
                        {0xA355FEDD, "COST %d"},
                        {0xB1E58DB1, "IMPOUNDED %d"},
                        {0x79FB7D16, "FINES %s"},
                        {0x463B461B, "EVADED %d"},
                        {0xC5094459, "BUSTED %d"},
                        {0x6DEE0C7A, "CARS %d"}});
    CareerSettings &career = ProfileOne().TheCareerSettings;
    // The field is filled to its last character, so the screen has to bound its read by the
    // field's size. The expected text ends right after the final 7, with nothing from the memory
    // behind it.
    memcpy(career.CaseFileName, "CASEFILE-1234567", CareerSettings::kCaseFileNameSize); // no terminator
    // The one pursuit value the test sets. The impounded and car counts are left alone and must
    // print as 0, so a value shown under the wrong text would be noticed.
    ProfileOne().HighScores.CareerPursuitDetails.Value[PD_COST_TO_STATE] = 4321;
    ScreenPackageBuilder stats(kStatistics);
    for (uint32_t s : kStatStrings)
        stats.String(s, 0, 0);
    ASSERT_NE(PushOver(kStatistics, stats.Write()), nullptr);
    // Index 4 stands for the statistics package and makes the constructor fill these texts instead
    // of the login prompt.
    FEGameWonScreen::mCurrentScreen = 4;
    ScreenConstructorData statsData{kStatistics, mFE.feng.FindPackage(kStatistics), 0};
    FEGameWonScreen screen(&statsData);
    EXPECT_EQ(mFE.Text(kStatistics, FEGameWonScreen::kCaseFile), "FILE CASEFILE-1234567");
    EXPECT_EQ(mFE.Text(kStatistics, 0xE3DA78E7), "NAME RAZOR");
    EXPECT_EQ(mFE.Text(kStatistics, 0x22F33E0A), "NAME RAZOR");
    EXPECT_EQ(mFE.Text(kStatistics, 0xE3DA78E9), "COST 4321");
    EXPECT_EQ(mFE.Text(kStatistics, 0xE3DA78EA), "IMPOUNDED 0");
    // Printing a number through %s would read it as an address. The format has to be checked
    // against the argument's type before it is used, and on a mismatch the raw text is shown.
    EXPECT_EQ(mFE.Text(kStatistics, 0xE3DA78EB), "FINES %s") << "a broken format is not printed with";
    EXPECT_EQ(mFE.Text(kStatistics, 0xE3DA78EE), "CARS 0");
}

// The kinds of the gameplay messages the screens posted, in order.
std::vector<std::string> PostedKinds()
{
    std::vector<std::string> kinds;
    // The cast below relies on this filter: only events queued under the name EDeliverMessage are
    // looked at, so each pointer is of that type.
    for (const Event *e : testsupport::QueuedEvents("EDeliverMessage"))
    {
        const Vexil::Message *m = static_cast<const EDeliverMessage *>(e)->fMessage;
        // Events without a message and messages sent to another port are passed over, so other
        // traffic in the queue does not disturb the comparison.
        if (m == nullptr || m->GetPort() != UCrc32("Gameplay"))
            continue;
        // A message carries only the hash of its kind, so each known name is hashed and compared
        // to get a readable string back. Other kinds are dropped: an empty result means none of
        // these three was posted, not that the queue is empty.
        for (const char *kind : {"MAcceptEnterCareerEvent", "MDeclineEnterCareerEvent", "MNotifyMessageDone"})
            if (m->GetKind() == UCrc32(kind))
                kinds.push_back(kind);
    }
    return kinds;
}

// --- the time-lapse caption --------------------------------------------------------------------

TEST_F(StoryTest, TheTimeLapseShowsItsCaptionThenClosesAndTellsTheScripts)
{
    // The test counts events, so it starts from a freshly set up queue.
    EventManager::Init();
    ScreenPackageBuilder b(SixDaysLater::kPackage);
    b.ExtraScripts({SixDaysLater::kAppear, SixDaysLater::kAnimate});
    b.String(SixDaysLater::kCaption, 0, 0).Image(SixDaysLater::kBackdrop, 0, 0, 640, 480);
    ASSERT_NE(PushOver(SixDaysLater::kPackage, b.Write(), 2), nullptr);
    ScreenConstructorData data{SixDaysLater::kPackage, mFE.feng.FindPackage(SixDaysLater::kPackage), 2};
    SixDaysLater screen(&data);
    // The package argument counts from 0 and the caption's label from 1: argument 2 selects
    // DDAY_TIMELAPSE_3.
    EXPECT_EQ(FEngFindString(SixDaysLater::kPackage, SixDaysLater::kCaption)->GetLabelHash(),
              FEngHashString("DDAY_TIMELAPSE_%d", 3));
    // The constructor posts this event itself; no message has reached the screen yet.
    ASSERT_EQ(testsupport::CountQueuedEvents("EFadeScreenOff"), 1);

    // The backdrop is never given a script by the test. On a tick the screen looks at the script
    // the caption is playing and starts the same one on the backdrop.
    FEngSetScript(SixDaysLater::kPackage, SixDaysLater::kCaption, SixDaysLater::kAppear, true);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(Playing(SixDaysLater::kPackage, SixDaysLater::kBackdrop), SixDaysLater::kAppear);

    FEngSetScript(SixDaysLater::kPackage, SixDaysLater::kCaption, SixDaysLater::kAnimate, true);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_TRUE(PostedKinds().empty()) << "the caption still animates";
    // Moves the package's scripts on far enough for the caption's animation to end. The screen
    // notices only at its next tick, so the message is not there before that.
    FEngTickSinglePackage(SixDaysLater::kPackage, 2000);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    // The package is still waiting to be popped at this second tick, so the screen has to remember
    // that it has already reported the end.
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(PostedKinds(), std::vector<std::string>{"MNotifyMessageDone"}) << "once";
    mFE.Service();
    EXPECT_EQ(mFE.Count(SixDaysLater::kPackage), 0);
    EventManager::RunEvents();
}

// --- the engage-event dialog -------------------------------------------------------------------

using nsEngageEventDialog::EngageEventDialog;

// Runs the dialog on real race data. It derives from the gameplay fixture and not from ScreenTest,
// so it carries the front-end rig, font and screen factory as members. SetUp writes one bin with
// two races and starts the game's race database; Activity() and Open() then turn an event ID into
// a dialog.
class EngageTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        for (const auto &[name, id, type] :
             {std::tuple{"race_drag", "1.1.0", "drag"}, std::tuple{"race_trap", "1.2.0", "speedtrap"}})
        {
            testsupport::RaceDesc race(name, id);
            race.type = type;
            // The dialog shows this length as it stands: 2500 gives "2.5 KM" although the race has
            // two laps.
            race.raceLength = 2500.0f;
            race.numLaps = 2;
            race.cash = 12500.0f;
            // The type is a plain character pointer, so it is wrapped in a string to compare the
            // text and not the address. The drag race gets police and the speed trap none, which
            // covers both police labels.
            race.copsInRace = std::string(type) == "drag";
            bin.races.push_back(race);
        }
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
        mFE.rig.AddPackage(fe_screen_fixture::kOpener, ScreenPackageBuilder(fe_screen_fixture::kOpener).Write());
        // The dialog needs a screen beneath it, which is also why the tests push this package
        // again after each mFE.Clear().
        mFE.feng.QueuePackagePush(fe_screen_fixture::kOpener, 0, 0xFF, false);
    }
    void TearDown() override
    {
        // The order matters: first the packages that were opened with an activity as their
        // argument, then the custom races that own the activities, and last the base fixture,
        // because FreeCustomRace still needs the race database.
        mFE.Clear();
        for (GRaceCustom *custom : mCustoms)
            GRaceDatabase::mObj->FreeCustomRace(custom);
        FEDatabase = mSavedDatabase;
        GameplayTest::TearDown();
    }
    // The race's activity, as the engage trigger hands it over.
    GRuntimeInstance *Activity(const char *eventID)
    {
        GRaceCustom *custom =
            GRaceDatabase::mObj->AllocCustomRace(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)));
        // The activity has to be created before GetRaceActivity() can return it. The custom race
        // is noted in mCustoms so that TearDown frees it; the caller only borrows the activity.
        custom->CreateRaceActivity();
        mCustoms.push_back(custom);
        return custom->GetRaceActivity();
    }
    std::unique_ptr<EngageEventDialog> Open(GRuntimeInstance *activity)
    {
        ScreenPackageBuilder b(EngageEventDialog::kPackage);
        for (uint32_t s : {EngageEventDialog::kEventName, EngageEventDialog::kTrackName, EngageEventDialog::kLaps,
                           EngageEventDialog::kDistance, EngageEventDialog::kPolice, EngageEventDialog::kBestTime,
                           EngageEventDialog::kAverageSpeed, EngageEventDialog::kTopSpeed, EngageEventDialog::kCash})
            b.String(s, 0, 0);
        b.Image(EngageEventDialog::kRaceIcon, 0, 0, 20, 20).MultiImage(EngageEventDialog::kTrackMap, 0, 0, 100, 100);
        b.Button(EngageEventDialog::kAcceptButton).Button(EngageEventDialog::kDeclineButton);
        mFE.rig.AddPackage(EngageEventDialog::kPackage, b.Write());
        // The activity travels as the package's integer argument, and the same value goes to the
        // screen. A null activity becomes 0, which the dialog must take as having no race.
        const intptr_t arg = reinterpret_cast<intptr_t>(activity);
        mFE.feng.QueuePackagePush(EngageEventDialog::kPackage, arg, 0xFF, false);
        mFE.Service();
        // A fixture member and not a local, so the address passed to the constructor stays valid
        // for as long as the returned dialog lives.
        data =
            ScreenConstructorData{EngageEventDialog::kPackage, mFE.feng.FindPackage(EngageEventDialog::kPackage), arg};
        return std::make_unique<EngageEventDialog>(&data);
    }
    std::string Text(uint32_t hash) { return mFE.Text(EngageEventDialog::kPackage, hash); }
    // For texts the dialog sets by language hash; Text() is for those it prints itself.
    uint32_t Label(uint32_t hash) { return FEngFindString(EngageEventDialog::kPackage, hash)->GetLabelHash(); }
    GameplaySettings &Gameplay() { return mDatabase.GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings; }

    // Declared before mFE, so the factory and the font exist before the rig is built and outlive
    // it.
    fe_screen_fixture::HeldScreenFactory mFactory;
    fe_screen_fixture::HeldFont mFont;
    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    std::vector<GRaceCustom *> mCustoms;
    ScreenConstructorData data;
};

TEST_F(EngageTest, TheDialogShowsTheRaceInTheProfilesUnits)
{
    HeldLanguage texts({{EngageEventDialog::kKilometres, "KM"},
                        {EngageEventDialog::kMiles, "MI"},
                        {EngageEventDialog::kKph, "KPH"},
                        {EngageEventDialog::kMph, "MPH"}});
    GRuntimeInstance *drag = Activity("1.1.0");
    GRaceSaveInfo *scores = GRaceDatabase::mObj->GetScoreInfo(Attrib::StringHash32("1.1.0"));
    ASSERT_NE(scores, nullptr);
    scores->mTopSpeed = 3000; // 30 m/s
    scores->mAverageSpeed = 2000;
    scores->mHighScores.mBestTime = 75.5f;
    const struct
    {
        // SpeedoUnits as the profile stores it: 1 is metric and 0 is miles. Speeds are kept in
        // hundredths of a metre per second, so 3000 is 30 m/s, which is 108 km/h or 67.1 mph,
        // shown as 67. The 2500 m are 1.55 miles, shown as 1.6.
        int units;
        const char *distance, *top, *average;
    } cases[] = {{1, "2.5 KM", "108 KPH", "72 KPH"}, {0, "1.6 MI", "67 MPH", "45 MPH"}};
    for (const auto &c : cases)
    {
        // The units are read while the dialog is built, so they have to be set before Open().
        Gameplay().SpeedoUnits = c.units;
        auto screen = Open(drag);
        EXPECT_EQ(Text(EngageEventDialog::kDistance), c.distance) << c.units;
        EXPECT_EQ(Text(EngageEventDialog::kTopSpeed), c.top) << c.units;
        EXPECT_EQ(Text(EngageEventDialog::kAverageSpeed), c.average) << c.units;
        EXPECT_EQ(Text(EngageEventDialog::kLaps), "2");
        EXPECT_EQ(Label(EngageEventDialog::kPolice), 0x61D1C5A5u) << "a race with police: the level high";
        EXPECT_EQ(Text(EngageEventDialog::kCash), "12,500");
        Timer best;
        // The expected text comes from the same Timer class, so the test checks the value without
        // fixing the time format.
        best.SetTime(75.5f);
        char expected[32];
        best.PrintToString(expected, 0);
        EXPECT_EQ(Text(EngageEventDialog::kBestTime), expected) << "a drag race shows its best time";
        ASSERT_NE(screen->MapStreamer, nullptr);
        EXPECT_EQ(screen->MapStreamer->TrackMap, screen->TrackMap);
        EXPECT_NE(screen->TrackMap, nullptr);
        // The dialog goes before the package whose objects it uses. Clearing the rig also takes
        // the opener away, hence the new push for the next round.
        screen.reset();
        mFE.Clear();
        mFE.feng.QueuePackagePush(fe_screen_fixture::kOpener, 0, 0xFF, false);
    }
    auto trap = Open(Activity("1.2.0"));
    EXPECT_EQ(Label(EngageEventDialog::kBestTime), EngageEventDialog::kNoBestTime) << "a speed trap has no best time";
    EXPECT_EQ(Label(EngageEventDialog::kPolice), 0x8CDC3937u) << "a race without police: none, not low";
    // The event's name comes from the race type, while the track's name comes from the event ID
    // with its dots turned into underscores.
    EXPECT_EQ(Label(EngageEventDialog::kEventName), cFrontendDatabase::GetRaceNameHash(GRace::kRaceType_SpeedTrap));
    EXPECT_EQ(Label(EngageEventDialog::kTrackName), FEHashUpper("TRACKNAME_1_2_0"));
}

TEST_F(EngageTest, TheAnswerGoesToTheScriptsAndANullRaceClosesTheDialog)
{
    const struct
    {
        // The object a message comes from decides the answer when a button is pressed. Back has no
        // button, and has to decline just as the decline button does.
        uint32_t msg, button;
        const char *kind;
    } cases[] = {
        {FE_MSG_BUTTON_PRESSED, EngageEventDialog::kAcceptButton, "MAcceptEnterCareerEvent"},
        {FE_MSG_BUTTON_PRESSED, EngageEventDialog::kDeclineButton, "MDeclineEnterCareerEvent"},
        {FE_MSG_PAD_BACK, 0, "MDeclineEnterCareerEvent"},
    };
    GRuntimeInstance *drag = Activity("1.1.0");
    for (const auto &c : cases)
    {
        // The posted kinds are compared as a whole list, so the answer from the round before must
        // not still be in the queue.
        EventManager::Init();
        auto screen = Open(drag);
        screen->NotificationMessage(c.msg, FEngFindObject(EngageEventDialog::kPackage, c.button), 0, 0);
        EXPECT_EQ(PostedKinds(), std::vector<std::string>{c.kind}) << c.kind;
        mFE.Service();
        EXPECT_EQ(mFE.Count(EngageEventDialog::kPackage), 0) << c.kind;
        screen.reset();
        mFE.Clear();
        mFE.feng.QueuePackagePush(fe_screen_fixture::kOpener, 0, 0xFF, false);
    }
    EventManager::Init();
    auto none = Open(nullptr);
    EXPECT_TRUE(none->mNoRace);
    EXPECT_EQ(none->MapStreamer, nullptr);
    // The accept button exists in the package even without a race, so the dialog itself has to
    // hold back the message to the scripts.
    none->NotificationMessage(FE_MSG_BUTTON_PRESSED,
                              FEngFindObject(EngageEventDialog::kPackage, EngageEventDialog::kAcceptButton), 0, 0);
    EXPECT_TRUE(PostedKinds().empty()) << "nothing to accept";
    mFE.Service();
    EXPECT_EQ(mFE.Count(EngageEventDialog::kPackage), 0) << "closed at once";
}
} // namespace story_screens_test
