// The options screens on written packages over the front-end rig: the rows of each category in
// each context, the row changes and what they do at once, the copy, discard, defaults and player
// switch of a page, the options menu's categories and its save prompt on leaving.
#include "menus/options_widgets.h"
#include "menus/ui_options.h"

#include "audio/audio_settings.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "host/os_settings.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/player_settings.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"
#include "ui/screen_factory.h"

#include "support/event_queue.h"
#include "support/profile_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_options_test
{
using namespace fe_screen_fixture;

// The front-end names: the tests open the options page under kPage and expect to come back to
// kMenu. From the pause menu the same screens run under Pause_Options.fng and Pause_Main.fng.
constexpr const char *kPage = "Options.fng";
constexpr const char *kMenu = "MainMenu_Sub.fng";
// Sent by a page once it may leave. Tests count its deliveries: 1 means the page is going, 0 that
// it stayed to ask.
constexpr uint32_t kLeave = 0x587C018B;
// The first asks a page to edit the other player, the second asks to put the page's settings back
// to their defaults.
constexpr uint32_t kPadLTrigger = 0x5073EF13, kPadButton5 = 0xC519BFC4;
// Makes the gameplay page build its rows again while it is open.
constexpr uint32_t kProfileChanged = 0x7E998E5E;

// Titles of the rows, by category.
constexpr uint32_t kSfx = 0xFD487543, kCar = 0x218E4B08, kSpeech = 0x9E5FB82A, kFEMusic = 0x418E681D,
                   kIGMusic = 0xDF21EAC2, kInteractive = 0xA3DBB390, kMelvix = 0xDCFB6B36, kAudioMode = 0x2881AB87;
constexpr uint32_t kWide = 0xD3588630;
// Listed in page order. The auto-save, jump and two map rows come and go with the context; damage,
// rear view and speedometer stay in every gameplay case below.
constexpr uint32_t kAutoSave = 0xD1056C88, kJump = 0xF26A5CBF, kDamage = 0x1582ADFF, kRear = 0x85A6CE05,
                   kSpeedo = 0x01E19173, kExplore = 0xC6269082, kRacing = 0x9FA5EC9E;
constexpr uint32_t kTrans = 0xD31407E7, kCam = 0xF6CCDC5F, kGauges = 0xAC148579, kPos = 0x82CD8F92,
                   kSplit = 0x084BC378, kScore = 0xC03F9F19, kLeader = 0xC93FBFB5;

// Row("OPTION_NAME_", 3) gives "OPTION_NAME_3". The numbers start at 1, as do the widget numbers
// of a page.
std::string Row(const char *prefix, int n)
{
    return prefix + std::to_string(n);
}

// Writes a package with ten rows of objects, enough for the ten rows a page shows from the pause
// menu and the nine it shows in the front end.
std::vector<uint8_t> PagePackage(const char *name)
{
    ScreenPackageBuilder b(name);
    b.Image("TITLE_MASTER", -100, -150, 175, 24).Image("DATA_MASTER", 100, -150, 60, 24);
    for (int n = 1; n <= 10; ++n)
    {
        // Rows are 26 apart going down: row 1 sits at -124 and row 10 at 110.
        const float y = -150.0f + 26.0f * static_cast<float>(n);
        b.String(Row("OPTION_NAME_", n), -180, y).String(Row("OPTION_DATA_", n), 150, y);
        b.Image(Row("OPTION_BACKING_", n), 0, y, 400, 24);
        b.Image(Row("BASE_SLIDER_", n), 50, y, 160, 10).Image(Row("FILLBAR_SLIDER_", n), 50, y, 160, 8);
    }
    b.Image("LEFT_ARROW_0", -40, 0, 10, 10).Image("RIGHT_ARROW_0", 140, 0, 12, 10);
    // 0x53BF826D is the string whose label the player switch test reads to see that the page shows
    // the other player.
    b.String(0x42ADB44C, 0, -200).String(0x53BF826D, 0, -220).Image(0x08007B4C, 200, -200, 32, 32);
    for (uint32_t hash : {0xE54C30BEu, 0x8E1BEA84u, 0x608BB8C8u, 0x444969FDu, 0x444969FEu, 0xAD6B204Fu, 0x8A41F5B9u})
        b.Image(hash, 0, 0, 4, 4);
    return b.Write();
}

// Fixture for a page built by hand over a written package. It points FEDatabase at its own
// database and saves the global state it changes. The members are public because the table of
// contexts calls them through an OptionsTest reference inside a derived test class, which
// protected access would refuse.
class OptionsTest : public ScreenTest
{
  public:
    void SetUp() override
    {
        EventManager::Init();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedFlow = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        mSavedUserMode = Sim::Internal::mUserMode;
        SetPlayerToEditForOptions(0);
        // The auto-save row needs a loaded profile, so the tests start with one and a case that
        // wants the row gone turns this off.
        mDatabase.bProfileLoaded = true;
        gMemcardSetup.Clear();
    }
    // Order matters: the page goes before the package it was built on, and FEDatabase is put back
    // last, so that whatever is torn down here still finds the test's database.
    void TearDown() override
    {
        page.reset();
        // A test may end with a question still up; taking it down here keeps it out of the next
        // test.
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        EventManager::RunEvents();
        mStatus.reset();
        // These two are set to the value the tests start from, not to a saved one.
        IsMemcardEnabled = 1;
        IsAutoSaveEnabled = 1;
        Sim::Internal::mUserMode = mSavedUserMode;
        TheGameFlowManager.SetState(mSavedFlow);
        SetPlayerToEditForOptions(0);
        HostOSResetSettings();
        gMemcardSetup.Clear();
        FEDatabase = mSavedDatabase;
    }
    // Both players' settings live in profile 0, as entries 0 and 1 of ThePlayerSettings, so this
    // one accessor serves the player switch tests as well.
    OptionsSettings &Opts() { return *mDatabase.GetUserProfile(0)->GetOptions(); }
    // The page picks its rows and takes its copy of the settings while it is constructed. The
    // category, the race and any starting values must therefore be in place before this call; what
    // changes afterwards counts as an edit.
    void Make(eOptionsCategory category, bool fromPause = false)
    {
        page.reset();
        mFE.Clear();
        Opts().CurrentCategory = category;
        const char *name = fromPause ? "Pause_Options.fng" : kPage;
        // A failed ASSERT returns from Make alone, leaving page null while the calling test goes
        // on.
        ASSERT_NE(PushOver(name, PagePackage(name)), nullptr);
        // The last value is the screen argument: 1 means opened from the pause menu, 0 from the
        // front end.
        data = ScreenConstructorData{name, mFE.feng.FindPackage(name), fromPause ? 1 : 0};
        page = std::make_unique<UIOptionsScreen>(&data);
        // Lets the messages queued while opening run and then forgets them, so that a later count
        // holds just what the test itself caused.
        mFE.Service();
        mFE.rig.ClearLogs();
    }
    // The title labels the rows show, in order.
    std::vector<uint32_t> Titles()
    {
        std::vector<uint32_t> titles;
        // Reads row n from "OPTION_NAME_n", which is right as long as the page has not scrolled.
        // The longest list here, the eight front-end audio rows, fits within the nine shown.
        for (unsigned int n = 1; n <= page->GetNumWidgets(); ++n)
            titles.push_back(
                FEngFindString(data.PackageFilename, FEHashUpper(Row("OPTION_NAME_", static_cast<int>(n)).c_str()))
                    ->GetLabelHash());
        return titles;
    }
    // Selects the row titled so and sends the message to the page.
    void Press(uint32_t title, uint32_t msg)
    {
        // If no row has the title, the selection stays where it was and the message still goes
        // out, so a wrong title would act on another row.
        const std::vector<uint32_t> titles = Titles();
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title)
                page->SetOption(page->GetWidget(static_cast<unsigned int>(i + 1)));
        Send(msg);
    }
    // Goes straight to the page and skips the message queue. Messages the page sends in turn are
    // queued and show up through Delivered.
    void Send(uint32_t msg) { page->NotificationMessage(msg, nullptr, 0, 0); }
    // Runs the queue first, then counts since the last ClearLogs. The count adds up over calls, so
    // a test that expects 0 after an earlier delivery has to clear the logs in between.
    size_t Delivered(uint32_t msg)
    {
        mFE.Service();
        return mFE.rig.Deliveries(msg).size();
    }
    // Puts a race in place for the page to ask about. mParms was built on the address of mIndex,
    // so the type and flags are written there before the status is made from mParms.
    void Race(GRace::Context context, GRace::Type type, bool challengeSeries = false)
    {
        mIndex.mRaceType = type;
        mIndex.mFlags = challengeSeries ? static_cast<uint32_t>(GRaceIndexData::kFlag_ChallengeRace) : 0u;
        // Without this reset the assignment below would build the new status while the old one
        // still exists and destroy the old one last.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(&mParms);
        mStatus->SetRaceContext(context);
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
    Sim::eUserMode mSavedUserMode = Sim::USER_SINGLE;
    GRaceIndexData mIndex{};
    GRaceParameters mParms{0, &mIndex};
    std::unique_ptr<GRaceStatus> mStatus;
    // The page is constructed from a pointer to this, so it is a member declared ahead of page and
    // outlives it.
    ScreenConstructorData data;
    std::unique_ptr<UIOptionsScreen> page;
};

// Each case sets up a context, builds the page and compares the row titles, order included. In a
// race the titles show which rows drop out: a drag race hides transmission and leaderboard, a
// tollbooth race the leaderboard alone.
TEST_F(OptionsTest, EachCategoryBuildsItsRowsForTheContext)
{
    const struct
    {
        const char *context;
        eOptionsCategory category;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture as
        // their argument.
        void (*set)(OptionsTest &);
        bool fromPause;
        std::vector<uint32_t> titles;
    } cases[] = {
        {"audio in the front end", OC_AUDIO, [](OptionsTest &) {}, false,
         {kSfx, kCar, kSpeech, kFEMusic, kIGMusic, kInteractive, kMelvix, kAudioMode}},
        {"audio in the race", OC_AUDIO, [](OptionsTest &) { TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING); },
         true, {kSfx, kCar, kSpeech, kFEMusic, kIGMusic, kInteractive, kMelvix}},
        {"video", OC_VIDEO, [](OptionsTest &) {}, false, {kWide}},
        {"gameplay, profile loaded", OC_GAMEPLAY, [](OptionsTest &) {}, false,
         {kAutoSave, kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, no profile", OC_GAMEPLAY, [](OptionsTest &t) { t.mDatabase.bProfileLoaded = false; }, false,
         {kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, card off", OC_GAMEPLAY, [](OptionsTest &) { IsMemcardEnabled = 0; }, false,
         {kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, quick race", OC_GAMEPLAY,
         [](OptionsTest &t) { t.Race(GRace::kRaceContext_QuickRace, GRace::kRaceType_Circuit); }, true,
         {kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, challenge series", OC_GAMEPLAY,
         [](OptionsTest &t) { t.Race(GRace::kRaceContext_QuickRace, GRace::kRaceType_Circuit, true); }, true,
         {kAutoSave, kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, career race", OC_GAMEPLAY,
         [](OptionsTest &t) { t.Race(GRace::kRaceContext_Career, GRace::kRaceType_Circuit); }, true,
         {kAutoSave, kJump, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, split screen", OC_GAMEPLAY, [](OptionsTest &) { Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN; },
         false, {kAutoSave, kDamage, kRear, kSpeedo, kExplore, kRacing}},
        {"gameplay, split screen paused", OC_GAMEPLAY,
         [](OptionsTest &) { Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN; }, true,
         {kAutoSave, kDamage, kRear, kSpeedo}},
        {"player", OC_PLAYER, [](OptionsTest &) {}, false, {kTrans, kCam, kGauges, kPos, kSplit, kScore, kLeader}},
        {"player, drag race", OC_PLAYER,
         [](OptionsTest &t) { t.Race(GRace::kRaceContext_QuickRace, GRace::kRaceType_Drag); }, true,
         {kCam, kGauges, kPos, kSplit, kScore}},
        {"player, tollbooth race", OC_PLAYER,
         [](OptionsTest &t) { t.Race(GRace::kRaceContext_QuickRace, GRace::kRaceType_Tollbooth); }, true,
         {kTrans, kCam, kGauges, kPos, kSplit, kScore}},
    };
    for (const auto &c : cases)
    {
        // Has to come before Make, since the rows are chosen as the page is built.
        c.set(*this);
        Make(c.category, c.fromPause);
        EXPECT_EQ(Titles(), c.titles) << c.context;
        EXPECT_EQ(page->iMaxWidgetsOnScreen, c.fromPause ? 10u : 9u);
        // Undoes whatever any case may have set, because a case states just its own difference and
        // relies on the rest being as in SetUp. The page goes before the race it was built for.
        page.reset();
        mStatus.reset();
        IsMemcardEnabled = 1;
        mDatabase.bProfileLoaded = true;
        Sim::Internal::mUserMode = mSavedUserMode;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    }
}

TEST_F(OptionsTest, BackLeavesAtOnceUnchangedAndAsksWhenChanged)
{
    // Set before Make, so 0.5 is what the page copies. One press to the right then gives 0.6, and
    // discarding must bring 0.5 back.
    Opts().TheAudioSettings.SpeechVol = 0.5f;
    Make(OC_AUDIO);
    Send(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeave), 1u) << "nothing changed";

    // A fresh page also clears the logs, so the leave message counted above does not spoil the
    // zero expected below.
    Make(OC_AUDIO);
    Press(kSpeech, FE_MSG_PAD_RIGHT);
    EXPECT_FLOAT_EQ(Opts().TheAudioSettings.SpeechVol, 0.6f) << "in the profile at once";
    Send(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeave), 0u);
    const feDialogConfig &dialog = DialogInterface::GetCurrentConfig();
    EXPECT_EQ(dialog.Button1PressedMessage, kOptionsDiscardYes);
    EXPECT_EQ(dialog.Button2PressedMessage, static_cast<uint32_t>(dialog_message_no));
    // The question opens on its second button, no, so confirming it without moving keeps the
    // changes.
    EXPECT_EQ(dialog.FirstButton, static_cast<unsigned>(first_dialog_button2));
    // The answer goes to the page by hand and not through the dialog's button, which is why the
    // dialog is dismissed separately further down.
    Send(dialog_message_no);
    EXPECT_FLOAT_EQ(Opts().TheAudioSettings.SpeechVol, 0.6f) << "no keeps the change and the page";
    EXPECT_EQ(Delivered(kLeave), 0u);
    DialogInterface::DismissDialog(dialog.DialogHandle);
    Send(kOptionsDiscardYes);
    EXPECT_FLOAT_EQ(Opts().TheAudioSettings.SpeechVol, 0.5f) << "yes restores the copy";
    EXPECT_EQ(Delivered(kLeave), 1u);
}

// The end of the exit is where a page compares itself with its copy, marks the options dirty if
// they differ and asks for the menu screen. Both contexts run, as they return to different menus.
TEST_F(OptionsTest, LeavingChangedMarksTheOptionsDirtyAndGoesBackToTheMenu)
{
    for (bool fromPause : {false, true})
    {
        mDatabase.SetOptionsDirty(false);
        Make(OC_VIDEO, fromPause);
        // No Service follows this first end, so the same page is still there to take the press and
        // end a second time.
        Send(FE_MSG_EXIT_COMPLETE);
        EXPECT_FALSE(mDatabase.IsOptionsDirty()) << "unchanged";
        // Left switches the row on here: a two-valued row flips in either direction.
        Press(kWide, FE_MSG_PAD_LEFT);
        EXPECT_TRUE(Opts().TheVideoSettings.WideScreen);
        Send(FE_MSG_EXIT_COMPLETE);
        EXPECT_TRUE(mDatabase.IsOptionsDirty());
        mFE.Service();
        EXPECT_EQ(mFE.Top(), fromPause ? "Pause_Main.fng" : kMenu);
        // The pause menu must get the argument 1 again, or it would open as the front-end one.
        if (fromPause)
            EXPECT_EQ(mFE.Arg(mFE.IndexOf("Pause_Main.fng")), 1);
        // The database is shared by both passes, so the second needs the setting off again to see
        // it change.
        Opts().TheVideoSettings.WideScreen = false;
    }
}

// Damage and auto-save both start off and the defaults have both on. Damage must come on in both
// passes, auto-save only in the pass where the player can see its row.
TEST_F(OptionsTest, GameplayDefaultsKeepAutoSaveWhileItsRowIsHidden)
{
    for (bool shown : {true, false})
    {
        // With no profile loaded the gameplay page has no auto-save row.
        mDatabase.bProfileLoaded = shown;
        Opts().TheGameplaySettings.AutoSaveOn = false;
        Opts().TheGameplaySettings.Damage = false;
        // Cleared in each pass, so the operation checked at the end cannot be left over from the
        // pass before.
        gMemcardSetup.Clear();
        Make(OC_GAMEPLAY);
        // The button only asks; the defaults are set when the yes message reaches the page.
        Send(kPadButton5);
        EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, static_cast<uint32_t>(dialog_message_yes));
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        Send(dialog_message_yes);
        EXPECT_TRUE(Opts().TheGameplaySettings.Damage) << "defaults";
        EXPECT_EQ(Opts().TheGameplaySettings.AutoSaveOn, shown) << (shown ? "row shown" : "row hidden");
        EXPECT_EQ(gMemcardSetup.mOp, kMemcardEnableAutoSave) << "auto-save was off: its card flow starts";
    }
}

// If the rebuild took a new copy, damage off would become the entry value: the page would claim to
// be unchanged and discarding would restore nothing.
TEST_F(OptionsTest, AGameplayRebuildKeepsTheCopyTakenOnEntry)
{
    Make(OC_GAMEPLAY);
    Press(kDamage, FE_MSG_PAD_LEFT);
    ASSERT_FALSE(Opts().TheGameplaySettings.Damage);
    Send(kProfileChanged);
    EXPECT_FALSE(page->OptionsDidNotChange()) << "the rebuilt page still knows the entry values";
    Send(kOptionsDiscardYes);
    EXPECT_TRUE(Opts().TheGameplaySettings.Damage);
}

TEST_F(OptionsTest, SwitchingPlayerAsksOnlyWhenChangedAndNoThrowsTheChangesAway)
{
    Make(OC_PLAYER);
    Send(kPadLTrigger);
    EXPECT_EQ(Delivered(kOptionsSwitchPlayerKeep), 1u) << "unchanged: switches at once";
    // Delivered only shows that the message was queued and sent, so the test hands it to the page
    // itself. The switch happens here, not at the trigger.
    Send(kOptionsSwitchPlayerKeep);
    EXPECT_EQ(GetPlayerToEditForOptions(), 1);
    // The page's player string changes its label with the switch.
    EXPECT_EQ(FEngFindString(kPage, 0x53BF826D)->GetLabelHash(), 0x7B070985u);

    Press(kGauges, FE_MSG_PAD_LEFT);
    // Entry 1 belongs to player 2, who is being edited now; player 1's entry must not follow.
    EXPECT_FALSE(Opts().ThePlayerSettings[1].GaugesOn);
    EXPECT_TRUE(Opts().ThePlayerSettings[0].GaugesOn) << "the edited player's record";
    // The log still holds the delivery from the first switch, which would make the zero expected
    // next fail.
    mFE.rig.ClearLogs();
    Send(kPadLTrigger);
    EXPECT_EQ(Delivered(kOptionsSwitchPlayerKeep), 0u);
    // Unlike the question on leaving, no does not stay on the page here: it restores the edited
    // player's values and then switches.
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button2PressedMessage, kOptionsSwitchPlayerDiscard);
    DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
    Send(kOptionsSwitchPlayerDiscard);
    EXPECT_TRUE(Opts().ThePlayerSettings[1].GaugesOn) << "no: player 2's change thrown away";
    EXPECT_EQ(GetPlayerToEditForOptions(), 0);
    // After a switch the page compares with a new copy. Had it kept player 2's, the two players'
    // differing values could pass for an edit.
    EXPECT_TRUE(page->OptionsDidNotChange()) << "the copy is player 1's now";
}

// ---- the rows on their own ----

class OptionRowsTest : public ::testing::Test
{
  protected:
    // These tests drive single rows with no page and no package. A row reads and writes the
    // profile through FEDatabase the moment it acts, so the test's database has to be in place
    // first.
    void SetUp() override
    {
        mSaved = FEDatabase;
        FEDatabase = &mDatabase;
        SetPlayerToEditForOptions(0);
        gMemcardSetup.Clear();
    }
    void TearDown() override
    {
        FEDatabase = mSaved;
        // The audio mode row sets the console's sound mode, which would otherwise outlast the
        // test.
        HostOSResetSettings();
        // A static flag: left set, it would force the layout row of later tests to the first
        // layout.
        UIOptionsController::isWheelConfig = 0;
        gMemcardSetup.Clear();
    }
    AudioSettings &Audio() { return mDatabase.GetUserProfile(0)->GetOptions()->TheAudioSettings; }
    PlayerSettings &Player() { return mDatabase.GetUserProfile(0)->GetOptions()->ThePlayerSettings[0]; }
    GameplaySettings &Gameplay() { return mDatabase.GetUserProfile(0)->GetOptions()->TheGameplaySettings; }
    // No package of this name is open. The rows change their settings without one, and the
    // auto-save row uses the name as the screen to return to.
    static void Act(FEWidget &row, uint32_t msg, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            row.Act("Options.fng", msg);
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSaved = nullptr;
};

TEST_F(OptionRowsTest, VolumesStepByATenthAndStopAtTheEnds)
{
    Audio().CarVol = 1.0f;
    AOCarVol car;
    // Loads the stored volume into the slider, so it has to follow the write to the setting; the
    // presses then move the slider's value and store it.
    car.SetInitialValues();
    Act(car, FE_MSG_PAD_RIGHT);
    EXPECT_FLOAT_EQ(Audio().CarVol, 1.0f);
    EXPECT_TRUE(car.MovedLastUpdate()) << "every press redraws the row";
    Act(car, FE_MSG_PAD_LEFT);
    EXPECT_FLOAT_EQ(Audio().CarVol, 0.9f);
    // Nine presses take 0.9 down to zero and the other three must leave it there.
    Act(car, FE_MSG_PAD_LEFT, 12);
    EXPECT_FLOAT_EQ(Audio().CarVol, 0.0f);
    EXPECT_EQ(car.Slider.fRange, 160.0f);

    // Three tenths down from 0.3 leaves a float remainder; the front-end music stores zero.
    Audio().FEMusicVol = 0.3f;
    Audio().SoundEffectsVol = 0.3f;
    AOFEMusicVol music;
    AOSFXMasterVol sfx;
    music.SetInitialValues();
    sfx.SetInitialValues();
    Act(music, FE_MSG_PAD_LEFT, 3);
    Act(sfx, FE_MSG_PAD_LEFT, 3);
    EXPECT_EQ(Audio().FEMusicVol, 0.0f);
    // An exact zero would mean this row had started to round as the music row does; the bound
    // below only allows for the float remainder.
    EXPECT_NE(Audio().SoundEffectsVol, 0.0f) << "the other volumes keep what the bar holds";
    EXPECT_LT(Audio().SoundEffectsVol, 0.001f);
}

// The ring runs mono, stereo, surround and wraps at both ends. Surround is stored in the settings
// as such but sets the console to stereo.
TEST_F(OptionRowsTest, TheAudioModeRingsAndSetsTheConsoleSoundMode)
{
    AOAudioMode mode;
    Audio().AudioMode = AUDIO_MODE_MONO;
    // Sets the console to mono beforehand, so the stereo found after the press must come from the
    // row.
    OSSetSoundMode(OS_SOUND_MODE_MONO);
    Act(mode, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Audio().AudioMode, AUDIO_MODE_SURROUND);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
    Act(mode, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Audio().AudioMode, AUDIO_MODE_MONO);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
    Act(mode, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Audio().AudioMode, AUDIO_MODE_STEREO);
    EXPECT_EQ(mode.ValueLabel(), 0x55DA8BF8u);
}

TEST_F(OptionRowsTest, TogglesAndRingsChangeTheirFields)
{
    POSplitTime split;
    Player().SplitTimeType = 2; // a loaded value other than the two the row sets
    EXPECT_EQ(split.ValueLabel(), 0x17FAFC32u);
    // The row steps between 0 and 4. From the loaded 2, right goes to 0; from 0, left goes to 4,
    // which is off, and right from 4 comes back to 0.
    Act(split, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Player().SplitTimeType, 0);
    Act(split, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Player().SplitTimeType, 4);
    EXPECT_EQ(split.ValueLabel(), kOptionLabelOff);
    Act(split, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Player().SplitTimeType, 0);

    GORacingMiniMap map;
    // The map ring has 0 to 2 with 2 as off, so left from 0 wraps to off and right from there
    // returns to 0.
    Gameplay().RacingMiniMapMode = 0;
    Act(map, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Gameplay().RacingMiniMapMode, 2);
    EXPECT_EQ(map.ValueLabel(), kOptionLabelOff);
    Act(map, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Gameplay().RacingMiniMapMode, 0);

    AOInteractiveMusicMode interactive;
    // Any value but 0 counts as on: 5 goes to 0 at the first press, and the second gives a plain
    // 1.
    Audio().InteractiveMusicMode = 5;
    Act(interactive, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Audio().InteractiveMusicMode, 0);
    Act(interactive, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Audio().InteractiveMusicMode, 1);

    GOSpeedoUnits speedo;
    Gameplay().SpeedoUnits = 0;
    Act(speedo, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Gameplay().SpeedoUnits, 1);
    EXPECT_EQ(speedo.ValueLabel(), 0xAF70E736u);
    Act(speedo, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Gameplay().SpeedoUnits, 0);
    EXPECT_EQ(speedo.ValueLabel(), 0xFBD74FC5u);

    POTransmission transmission;
    // Starts from the value a new database holds, and one step away from it is manual.
    Act(transmission, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Player().Transmission, TRANSMISSION_MANUAL);
    EXPECT_EQ(transmission.ValueLabel(), 0x317D3005u);
    Act(transmission, FE_MSG_BUTTON_PRESSED);
    EXPECT_EQ(Player().Transmission, TRANSMISSION_MANUAL) << "only left and right change a row";
}

// The setting changes at once in both directions; turning it on also fills in the memory card
// setup. SetUp cleared that setup, so 0 after switching off means nothing was asked for.
TEST_F(OptionRowsTest, SwitchingAutoSaveOnStartsItsCardFlowAndOffDoesNot)
{
    GOAutoSave autoSave;
    Gameplay().AutoSaveOn = true;
    Act(autoSave, FE_MSG_PAD_RIGHT);
    EXPECT_FALSE(Gameplay().AutoSaveOn);
    EXPECT_EQ(gMemcardSetup.mOp, 0u);
    Act(autoSave, FE_MSG_PAD_RIGHT);
    EXPECT_TRUE(Gameplay().AutoSaveOn);
    EXPECT_EQ(gMemcardSetup.mOp, kMemcardEnableAutoSave);
    // The package name handed to Act becomes the screen the card flow goes to afterwards.
    EXPECT_STREQ(gMemcardSetup.mToScreen, "Options.fng");
}

// Ten layouts are stored in two fields, Config from 0 to 4 and the analog flag. The number shown
// is Config + 1, plus 5 when digital: Config 2 with analog off is layout 8.
TEST_F(OptionRowsTest, TheLayoutRingRunsTenAndAWheelForcesTheFirst)
{
    COConfig config;
    Player().Config = 0;
    Player().DriveWithAnalog = true;
    std::vector<int> shown;
    // Eleven rounds, so that the last value recorded shows the wrap from 10 back to 1.
    for (int i = 0; i < 11; ++i)
    {
        shown.push_back(Player().Config + 1 + (Player().DriveWithAnalog ? 0 : 5));
        Act(config, FE_MSG_PAD_RIGHT);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    // The loop pressed once more after recording the final 1, so the row stands at 2. Two steps
    // left pass 1 and land on 10, stored as Config 4 and digital.
    Act(config, FE_MSG_PAD_LEFT, 2);
    EXPECT_EQ(Player().Config, 4);
    EXPECT_FALSE(Player().DriveWithAnalog) << "left from 1 wraps to 10";

    UIOptionsController::isWheelConfig = 1;
    // Without the wheel, left from 10 would give 9, which is Config 3 and digital. With it, a
    // press in either field's place ends at layout 1.
    Act(config, FE_MSG_PAD_LEFT);
    EXPECT_EQ(Player().Config, 0);
    EXPECT_TRUE(Player().DriveWithAnalog);
}

// This row does not flip like the other two-valued ones: right means on and left means off,
// whatever the present value.
TEST_F(OptionRowsTest, VibrationOnTwiceDoesNothingTheSecondTime)
{
    COVibration vibration;
    Player().Rumble = false;
    Act(vibration, FE_MSG_PAD_RIGHT);
    EXPECT_TRUE(Player().Rumble);
    EXPECT_TRUE(vibration.MovedLastUpdate());
    // The flag stays set after the first press, so it is cleared by hand to show that the second
    // press leaves it alone.
    vibration.bMovedLastUpdate = false;
    Act(vibration, FE_MSG_PAD_RIGHT);
    EXPECT_FALSE(vibration.MovedLastUpdate()) << "already on: no redraw";
    Act(vibration, FE_MSG_PAD_LEFT);
    EXPECT_FALSE(Player().Rumble);
}

TEST(OptionDriveCamRow, WithNoSelectableCameraTheValueStays)
{
    cFrontendDatabase database;
    cFrontendDatabase *saved = FEDatabase;
    FEDatabase = &database;
    {
        testsupport::ProfileFixtureOptions none;
        // A step passes over cameras that are not offered. With none on offer, the search has to
        // come to an end and leave the stored camera alone in both directions.
        none.noCamerasOffered = true;
        testsupport::ProfileFixture fixture(none);
        PlayerSettings &player = database.GetUserProfile(0)->GetOptions()->ThePlayerSettings[0];
        player.CurCam = PSC_FAR;
        PODriveCam cam;
        cam.Act("Options.fng", FE_MSG_PAD_RIGHT);
        EXPECT_EQ(player.CurCam, PSC_FAR);
        cam.Act("Options.fng", FE_MSG_PAD_LEFT);
        EXPECT_EQ(player.CurCam, PSC_FAR);
        EXPECT_EQ(cam.ValueLabel(), 0x1EA4CEC2u);
    }
    {
        // A fixture of its own in a separate block, so the one without cameras is gone before this
        // one is built.
        testsupport::ProfileFixture fixture; // bumper not offered
        PlayerSettings &player = database.GetUserProfile(0)->GetOptions()->ThePlayerSettings[0];
        player.CurCam = PSC_HOOD;
        PODriveCam cam;
        // One step left of the hood camera is the bumper; as that is not offered, the step goes on
        // to pursuit.
        cam.Act("Options.fng", FE_MSG_PAD_LEFT);
        EXPECT_EQ(player.CurCam, PSC_PURSUIT) << "past the bumper camera";
    }
    FEDatabase = saved;
}

// ---- the options menu ----

std::vector<uint8_t> MenuPackage(const char *name)
{
    FngPackage p;
    p.name = name;
    p.fileName = std::string("C:") + name;
    // Adds one object of the given type: 1 for an image, 2 for a string, which also gets a tag for
    // its text buffer. The guid is the object's place in the list, counted from 1, so no two are
    // alike.
    const auto add = [&](uint32_t type, uint32_t hash, std::vector<uint32_t> data, uint32_t flags = 0)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(p.objects.size() + 1);
        object.nameHash = hash;
        object.flags = flags;
        object.data = std::move(data);
        if (type == 2)
            object.tags = {fng::StringBufferLength(256)};
        object.scripts.push_back(FngScript().Name("INIT").Header(FE_SCRIPT_INIT, 0, 0, 0));
        std::vector<uint32_t> scripts = ScriptIds();
        // The menu plays this script on its exit object when it leaves, and the tests look for it
        // there, so the package has to define it.
        scripts.push_back(UIOptionsMain::kForward);
        for (uint32_t id : scripts)
            object.scripts.push_back(FngScript().Header(id, 1000, 0, 0));
        p.objects.push_back(object);
    };
    add(1, FEHashUpper("OPTION_MASTER"), Block(0, 0, 10, 10, true));
    add(1, FEHashUpper("ICON_SCROLL_REGION"), Block(0, 100, 350, 60, true));
    for (int k = 1; k <= 12; ++k)
        add(1, FEHashUpper(("option_" + std::to_string(k)).c_str()), Block(0, 0, 40, 40, true), FF_IsButton);
    // Has to agree with the number of objects flagged FF_IsButton in the loop above.
    p.buttonCount = 12;
    add(2, FEHashUpper("ICON_TITLE"), Block(0, -100, 1, 1, false));
    add(2, 0xB71B576D, Block(0, -150, 1, 1, false));
    add(2, 0x863404B5, Block(0, -150, 1, 1, false));
    add(1, UIOptionsMain::kExitObject, Block(0, 0, 10, 10, true));
    return p.Write();
}

// Fixture for the options menu, built by hand over a written package like the pages. Choosing a
// category or leaving only starts the exit script; the test then sends FE_MSG_EXIT_COMPLETE
// itself, and that is when the menu carries out what was chosen.
class OptionsMenuTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        mSaved = FEDatabase;
        FEDatabase = &mDatabase;
        // The menu runs in options mode and ends it on leaving, which the tests check through
        // IsOptionsMode.
        mDatabase.FEGameMode = eFE_GAME_MODE_OPTIONS;
        gMemcardSetup.Clear();
    }
    void TearDown() override
    {
        menu.reset();
        mFE.Clear();
        EventManager::RunEvents();
        FEngClearLastButtons();
        IsMemcardEnabled = 1;
        gMemcardSetup.Clear();
        FEDatabase = mSaved;
    }
    void Make(bool fromPause)
    {
        menu.reset();
        mFE.Clear();
        const char *name = fromPause ? "Pause_Main.fng" : kMenu;
        ASSERT_NE(PushOver(name, MenuPackage(name), fromPause ? 1 : 0), nullptr);
        data = ScreenConstructorData{name, mFE.feng.FindPackage(name), fromPause ? 1 : 0};
        menu = std::make_unique<UIOptionsMain>(&data);
    }
    std::vector<uint32_t> Names()
    {
        std::vector<uint32_t> names;
        // Options count from 1. The end-of-list entry and entries without a name are no categories
        // and are left out.
        for (int k = 1; k <= menu->Options.CountElements(); ++k)
            if (!menu->Options.IsEndOfList(menu->Options.GetOption(k)) && menu->Options.GetOption(k)->NameHash != 0)
                names.push_back(menu->Options.GetOption(k)->NameHash);
        return names;
    }
    void Choose(uint32_t name)
    {
        for (int k = 1; k <= menu->Options.CountElements(); ++k)
            if (IconOption *option = menu->Options.GetOption(k); option->NameHash == name)
            {
                // The option is made the current one before the button message is sent, so the
                // menu acts on this category and not on the one selected before.
                menu->Options.SetSelection(option);
                menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, option->FEngObject, 0, 0);
            }
    }
    void Send(uint32_t msg) { menu->NotificationMessage(msg, nullptr, 0, 0); }
    std::string Next()
    {
        // A screen change is queued, so the new package is on top only after the queue has run.
        mFE.Service();
        return mFE.Top();
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSaved = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<UIOptionsMain> menu;
};

// The pause menu has the first five of the seven front-end categories in the same order; the
// jukebox and the credits are missing from it.
TEST_F(OptionsMenuTest, ThePauseMenuOffersFiveCategoriesAndStartResumes)
{
    Make(false);
    EXPECT_EQ(Names(), (std::vector<uint32_t>{0xE76CD783, 0xE8E24508, 0xD0CF6EE1, 0xF760EABE, 0x04DC6DB5, 0xDCFB6B36,
                                              0x0905101F}));
    EXPECT_EQ(menu->Options.IdleColor, 0xFFFFFFFFu);
    Make(true);
    EXPECT_EQ(Names(), (std::vector<uint32_t>{0xE76CD783, 0xE8E24508, 0xD0CF6EE1, 0xF760EABE, 0x04DC6DB5}));
    EXPECT_EQ(menu->Options.IdleColor, 0xFFFFAE40u);
    Send(FE_MSG_PAD_START);
    // Options mode ends at the press, while the game resumes only once the exit has completed.
    EXPECT_FALSE(mDatabase.IsOptionsMode());
    EXPECT_EQ(Playing("Pause_Main.fng", UIOptionsMain::kExitObject), UIOptionsMain::kForward);
    Send(FE_MSG_EXIT_COMPLETE);
    // A second end of the leave (the package's own and "FORWARD") carries nothing out again.
    Send(FE_MSG_EXIT_COMPLETE);
    // The event is still waiting in the queue, where it can be counted; TearDown runs it.
    EXPECT_EQ(testsupport::CountQueuedEvents("EUnPause"), 1);
}

TEST_F(OptionsMenuTest, EachCategoryShowsItsOwnIcon)
{
    Make(false);
    // In the order the menu lists its categories, which is the order the loop below collects them
    // in.
    const uint32_t icons[] = {0xF37AF144, 0x8A006328, 0x4DF98FB2, 0xD708EFEF, 0xA04A7B26, 0xC52CCBF6, 0x51009E20};
    std::vector<uint32_t> shown, items;
    for (int k = 1; k <= menu->Options.CountElements(); ++k)
        if (IconOption *option = menu->Options.GetOption(k); option->NameHash != 0)
        {
            ASSERT_NE(option->FEngObject, nullptr);
            shown.push_back(FEngGetTextureHash(static_cast<FEImage *>(option->FEngObject)));
            items.push_back(option->Item);
        }
    EXPECT_EQ(shown, std::vector<uint32_t>(std::begin(icons), std::end(icons)))
        << "each category's image shows its icon, not the package's own texture";
    EXPECT_EQ(items, shown);
}

TEST_F(OptionsMenuTest, EachCategoryLeadsToItsScreen)
{
    const struct
    {
        uint32_t name;
        bool fromPause;
        const char *package;
        int category;
    } cases[] = {
        {0xE76CD783, false, "Options.fng", OC_AUDIO},
        {0xD0CF6EE1, true, "Pause_Options.fng", OC_GAMEPLAY},
        {0x04DC6DB5, false, "UI_OptionsController.fng", OC_CONTROLS},
        {0x04DC6DB5, true, "Pause_Controller.fng", OC_CONTROLS},
        {0xDCFB6B36, false, "Mel_vix_Jukebox.fng", OC_MELVIX},
        {0x0905101F, false, "Credits.fng", OC_CREDITS},
    };
    HeldScreenFactory held;
    // With no constructors in the table, a screen change loads the package and builds no screen
    // object, so the packages need no fitting content or setup.
    for (int i = 0; i < kNumScreenFactoryRows; ++i)
        ScreenFactoryData[i].ConstructorFunction = nullptr; // the packages alone
    for (const auto &c : cases)
    {
        // A new menu for each case, since the last one has already left for another package.
        Make(c.fromPause);
        Choose(c.name);
        EXPECT_EQ(Playing(data.PackageFilename, UIOptionsMain::kExitObject), UIOptionsMain::kForward);
        Send(FE_MSG_EXIT_COMPLETE);
        // The menu passes the choice on through the profile: an options page reads CurrentCategory
        // when it is built and takes its rows from it.
        EXPECT_EQ(static_cast<int>(mDatabase.GetUserProfile(0)->GetOptions()->CurrentCategory), c.category);
        EXPECT_EQ(Next(), c.package) << std::hex << c.name;
    }
}

// With the card on, the menu goes to the main menu by way of the save prompt and does not switch
// by itself. With the card off, or with nothing changed, it switches directly.
TEST_F(OptionsMenuTest, LeavingDirtyOptionsAsksToSaveOnlyWithTheCardOn)
{
    for (int card : {1, 0})
    {
        IsMemcardEnabled = card;
        gMemcardSetup.Clear();
        mDatabase.SetOptionsDirty(true);
        // The pass before left options mode, so it is set again along with the dirty flag.
        mDatabase.FEGameMode = eFE_GAME_MODE_OPTIONS;
        Make(false);
        Send(FE_MSG_PAD_BACK);
        EXPECT_FALSE(mDatabase.IsOptionsMode());
        Send(FE_MSG_EXIT_COMPLETE);
        if (card)
        {
            EXPECT_EQ(gMemcardSetup.mOp, kMemcardPromptSaveOptions);
            // The prompt is told where to go on to, so the player ends up in the main menu in
            // either case.
            EXPECT_STREQ(gMemcardSetup.mToScreen, "MainMenu.fng");
        }
        else
        {
            EXPECT_EQ(gMemcardSetup.mOp, 0u);
            EXPECT_EQ(Next(), "MainMenu.fng");
        }
    }
    // Clean options go straight on.
    gMemcardSetup.Clear();
    IsMemcardEnabled = 1;
    mDatabase.SetOptionsDirty(false);
    Make(false);
    Send(FE_MSG_PAD_BACK);
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(gMemcardSetup.mOp, 0u);
    EXPECT_EQ(Next(), "MainMenu.fng");
}
} // namespace ui_options_test

// ---- the controller screen ----

namespace ui_options_test
{
// The controller screen has two rows, the layout first and vibration second, plus the picture and
// one string and image for each of its buttons.
std::vector<uint8_t> ControllerPackage()
{
    ScreenPackageBuilder b("UI_OptionsController.fng");
    b.Image("TITLE_MASTER", -100, -150, 175, 24).Image("DATA_MASTER", 100, -150, 60, 24);
    for (int n = 1; n <= 2; ++n)
    {
        const float y = -150.0f + 26.0f * static_cast<float>(n);
        b.String(Row("OPTION_NAME_", n), -180, y).String(Row("OPTION_DATA_", n), 150, y);
        b.Image(Row("OPTION_BACKING_", n), 0, y, 400, 24);
    }
    b.Image("LEFT_ARROW_0", -40, 0, 10, 10).Image("RIGHT_ARROW_0", 140, 0, 12, 10);
    b.Image(UIOptionsController::kPictureGroup, 0, 60, 200, 100).Image(UIOptionsController::kPicture, 0, 60, 200, 100);
    for (int k = 1; k <= UIOptionsController::kNumButtons; ++k)
        b.String(Row("CButton_", k), 0, 0).Image(Row("BUTTON_", k), 0, 0, 4, 4);
    b.String(0x53BF826D, 0, -220);
    return b.Write();
}

// Takes over the database, the globals and the counting from OptionsTest but builds a controller
// screen. page stays null here, so Press, Send and Titles must not be used; Tell is the
// counterpart of Send.
class ControllerTest : public OptionsTest
{
  protected:
    void TearDown() override
    {
        // Has to come before the base TearDown, which clears the packages and puts the database
        // back while a controller would still be standing on them.
        controller.reset();
        OptionsTest::TearDown();
    }
    void MakeController()
    {
        controller.reset();
        mFE.Clear();
        const char *name = "UI_OptionsController.fng";
        ASSERT_NE(PushOver(name, ControllerPackage()), nullptr);
        data = ScreenConstructorData{name, mFE.feng.FindPackage(name), 0};
        controller = std::make_unique<UIOptionsController>(&data);
        mFE.Service();
        mFE.rig.ClearLogs();
    }
    void Tell(uint32_t msg) { controller->NotificationMessage(msg, nullptr, 0, 0); }
    uint32_t Picture() { return FEngGetTextureHash(FEngFindImage(data.PackageFilename, UIOptionsController::kPicture)); }
    // Stays with player 1 even after the screen has switched to player 2.
    PlayerSettings &Player() { return Opts().ThePlayerSettings[0]; }

    std::unique_ptr<UIOptionsController> controller;
};

TEST_F(ControllerTest, TheLayoutRowSwitchesThePictureBetweenAnalogAndDigital)
{
    // Config 4 with analog on is layout 5, the last analog one, so a single press crosses into the
    // digital layouts.
    Player().Config = 4;
    Player().DriveWithAnalog = true;
    MakeController();
    EXPECT_EQ(controller->WhichControllerTexture, UIOptionsController::kAnalogTexture);
    EXPECT_EQ(Picture(), UIOptionsController::kAnalogTexture);
    controller->SetOption(controller->GetWidget(1));
    Tell(FE_MSG_PAD_RIGHT); // layout 5 to 6
    EXPECT_FALSE(Player().DriveWithAnalog);
    EXPECT_EQ(Delivered(FE_MSG_WIDGETS_REFRESH), 1u) << "the rows and picture redraw";
    // The press changes the setting and asks for a refresh; the picture is checked after a tick
    // has passed.
    Tell(FE_MSG_TICK);
    EXPECT_EQ(controller->WhichControllerTexture, UIOptionsController::kDigitalTexture);
    EXPECT_EQ(Picture(), UIOptionsController::kDigitalTexture);
    EXPECT_EQ(mFE.Text(data.PackageFilename, FEHashUpper("OPTION_DATA_1")), "6");
}

TEST_F(ControllerTest, BackAfterAChangeAsksAndYesRestoresTheLayout)
{
    Player().Config = 1;
    Player().Rumble = true;
    MakeController();
    Tell(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeave), 1u) << "unchanged";
    // The unchanged leave was logged just before and would spoil the zero expected after the
    // change. The controller is still there, as nothing has torn it down.
    mFE.rig.ClearLogs();
    controller->SetOption(controller->GetWidget(1));
    Tell(FE_MSG_PAD_LEFT);
    controller->SetOption(controller->GetWidget(2));
    // Left on the second row turns vibration off, so the discard has two separate fields to bring
    // back.
    Tell(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Player().Config, 0);
    EXPECT_FALSE(Player().Rumble);
    Tell(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeave), 0u);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, kOptionsDiscardYes);
    DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
    Tell(kOptionsDiscardYes);
    EXPECT_EQ(Player().Config, 1);
    EXPECT_TRUE(Player().Rumble);
    EXPECT_EQ(Delivered(kLeave), 1u);
}

TEST_F(ControllerTest, LeavingChangedMarksTheOptionsDirtyAndSwitchingPlayerKeepsTheChange)
{
    MakeController();
    controller->SetOption(controller->GetWidget(1));
    Tell(FE_MSG_PAD_RIGHT);
    // Cleared after the press, so the dirty flag found below must have been set by the switch
    // itself.
    mDatabase.SetOptionsDirty(false);
    Tell(kPadLTrigger);
    EXPECT_EQ(Delivered(kOptionsSwitchPlayerKeep), 0u) << "changed: asks";
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, kOptionsSwitchPlayerKeep);
    DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
    Tell(kOptionsSwitchPlayerKeep);
    EXPECT_TRUE(mDatabase.IsOptionsDirty()) << "the kept change counts";
    EXPECT_EQ(GetPlayerToEditForOptions(), 1);
    // The change made for player 1 survives the switch, and the comparison below is already with
    // player 2's values.
    EXPECT_EQ(Player().Config, 1);
    EXPECT_TRUE(controller->OptionsDidNotChange()) << "player 2's originals now";
    Tell(FE_MSG_EXIT_COMPLETE);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), kMenu);
}
} // namespace ui_options_test
