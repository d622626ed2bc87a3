// The pause menu: its option sets per situation, each icon's reaction and what the exit carries
// out, on a written "Pause_Main.fng" over the front-end rig.
#include "hud/pause_menu.h"

#include "cars/car_part_names.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/custom_tuning_screen.h"
#include "profile/fe_career_record.h"
#include "profile/fe_customization_record.h"
#include "profile/memory_card.h"

#include "audio/jvx_sound.h"
#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_manager.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_fixture.h"

#include "support/event_queue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pause_menu_test
{
using namespace fe_screen_fixture;

// These hashes serve twice: PauseIconsFor gives them as icon labels, and the menu's options carry
// them as NameHash, by which Find and Press pick an option.
constexpr uint32_t kResume = 0xDED357E7, kResumeFreeRoam = 0x01BD185C, kRestart = 0xF893AFA1, kTuning = 0x6A3672A2,
                   kOptions = 0x2B5A03A8, kQuitCareer = 0x690E9B7C, kQuitSafehouse = 0x3C14C420,
                   kQuitFreeRoam = 0x9DC599B0, kQuitMain = 0xE950B7AF, kQuitQuickRace = 0x4349998B;

// PauseIconsFor fills the caller's array and returns how many entries it wrote; the rest of the
// array is not read. Labels keep their order, so the comparisons cover the order of the icons as
// well as their choice.
std::vector<uint32_t> Labels(const PauseSituation &s)
{
    PauseIcon icons[PauseMenu::kMaxIcons];
    const int n = PauseIconsFor(s, icons);
    std::vector<uint32_t> labels;
    for (int i = 0; i < n; ++i)
        labels.push_back(icons[i].label);
    return labels;
}

TEST(PauseIcons, EachSituationHasItsOptionSet)
{
    // Starts from a default PauseSituation and lets the setter switch flags on, so a case spells
    // out just what differs from the default.
    const auto make = [](auto set)
    {
        PauseSituation s;
        set(s);
        return s;
    };
    // Some cases set more flags than their name suggests, which fixes the flag that wins. The
    // career opening race is also an epic race, and tuning is still missing. Split screen with
    // challenge series gives kQuitQuickRace, while challenge series with tollbooth gives
    // kQuitMain. A final chase while roaming keeps its quit and tuning even in a pursuit.
    const struct
    {
        const char *situation;
        PauseSituation s;
        std::vector<uint32_t> labels;
    } cases[] = {
        {"post-race career opening",
         make([](PauseSituation &s) { s.postRace = s.career = s.opening = true; }),
         {kRestart, kQuitCareer}},
        {"post-race career final chase",
         make([](PauseSituation &s) { s.postRace = s.career = s.finalChase = true; }),
         {kRestart, kQuitCareer}},
        {"post-race career",
         make([](PauseSituation &s) { s.postRace = s.career = true; }),
         {kRestart, kQuitSafehouse, kQuitFreeRoam}},
        {"post-race challenge series",
         make([](PauseSituation &s) { s.postRace = s.challengeSeries = true; }),
         {kRestart, kQuitMain}},
        {"post-race quick race", make([](PauseSituation &s) { s.postRace = true; }), {kRestart, kQuitQuickRace}},
        {"roaming opening",
         make([](PauseSituation &s) { s.career = s.opening = s.inPursuit = true; }),
         {kResumeFreeRoam, kQuitCareer, kOptions}},
        {"roaming final chase",
         make([](PauseSituation &s) { s.career = s.finalChase = s.inPursuit = true; }),
         {kResumeFreeRoam, kQuitCareer, kTuning, kOptions}},
        {"roaming in pursuit",
         make([](PauseSituation &s) { s.career = s.inPursuit = true; }),
         {kResumeFreeRoam, kTuning, kOptions}},
        {"roaming",
         make([](PauseSituation &s) { s.career = true; }),
         {kResumeFreeRoam, kQuitSafehouse, kTuning, kOptions}},
        {"career racing opening",
         make([](PauseSituation &s) { s.career = s.racing = s.opening = s.epicRace = true; }),
         {kResume, kRestart, kQuitCareer, kOptions}},
        {"career final chase",
         make([](PauseSituation &s) { s.career = s.racing = s.finalChase = true; }),
         {kResume, kRestart, kQuitCareer, kTuning, kOptions}},
        {"career epic race",
         make([](PauseSituation &s) { s.career = s.racing = s.epicRace = true; }),
         {kResume, kRestart, kQuitCareer, kTuning, kOptions}},
        {"career race",
         make([](PauseSituation &s) { s.career = s.racing = true; }),
         {kResume, kRestart, kQuitSafehouse, kQuitFreeRoam, kTuning, kOptions}},
        {"split screen",
         make([](PauseSituation &s) { s.racing = s.splitScreen = s.challengeSeries = true; }),
         {kResume, kRestart, kQuitQuickRace, kOptions}},
        {"challenge series",
         make([](PauseSituation &s) { s.racing = s.challengeSeries = s.tollbooth = true; }),
         {kResume, kRestart, kQuitMain, kOptions}},
        {"tollbooth",
         make([](PauseSituation &s) { s.racing = s.tollbooth = true; }),
         {kResume, kRestart, kQuitQuickRace, kOptions}},
        {"quick race",
         make([](PauseSituation &s) { s.racing = true; }),
         {kResume, kRestart, kQuitQuickRace, kTuning, kOptions}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Labels(c.s), c.labels) << c.situation;
}

TEST(PauseIcons, QuittingToTheFrontEndAsksWithTheSituationsText)
{
    // The rows follow the order of precedence. Online gives 0, no text, even with career, racing
    // and opening set; next comes play outside the career. Opening and final chase share one text,
    // and the final chase keeps it in a pursuit. A career race also outranks a pursuit, which has
    // its own text only while roaming.
    const struct
    {
        bool online, career, racing, opening, finalChase, inPursuit;
        uint32_t label;
    } cases[] = {
        {true, true, true, true, false, false, 0},
        {false, false, true, false, false, false, 0x1DB1CDE5},
        {false, true, true, true, false, false, 0xECD92696},
        {false, true, false, false, true, true, 0xECD92696},
        {false, true, true, false, false, true, 0xCDE4CAE8},
        {false, true, false, false, false, true, 0x15A1B5A9},
        {false, true, false, false, false, false, 0x6925D0BE},
    };
    for (const auto &c : cases)
    {
        PauseSituation s;
        s.online = c.online, s.career = c.career, s.racing = c.racing, s.opening = c.opening;
        s.finalChase = c.finalChase, s.inPursuit = c.inPursuit;
        EXPECT_EQ(PauseQuitToFEConfirmLabel(s), c.label) << std::hex << c.label;
    }
}

// The pause package: the icon row's master, scroll region and ten numbered images, the title, the
// object whose "FORWARD" ends in "EXIT_COMPLETE", and "DEMO_BACK".
std::vector<uint8_t> PausePackage()
{
    FngPackage p;
    p.name = PauseMenu::kPackage;
    p.fileName = std::string("C:") + PauseMenu::kPackage;
    // Builds one object with its scripts. The guid is the number of objects so far plus 1, so
    // guids start at 1 and do not repeat. Objects of type 2, the two titles, also get a string
    // buffer. kForward joins the shared script ids because Exiting recognises an exit by that
    // script playing on the exit object.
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
        scripts.push_back(PauseMenu::kForward);
        for (uint32_t id : scripts)
            object.scripts.push_back(FngScript().Header(id, 1000, 0, 0));
        p.objects.push_back(object);
    };
    add(1, FEHashUpper("OPTION_MASTER"), Block(0, 0, 10, 10, true));
    add(1, FEHashUpper("ICON_SCROLL_REGION"), Block(0, 100, 350, 60, true));
    // The ten images are buttons, and buttonCount below has to agree with this loop. They differ
    // in name and guid alone, so a texture that tells two icons apart cannot have come from the
    // package.
    for (int k = 1; k <= 10; ++k)
        add(1, FEHashUpper(("option_" + std::to_string(k)).c_str()), Block(0, 0, 40, 40, true), FF_IsButton);
    p.buttonCount = 10;
    add(2, FEHashUpper("ICON_TITLE"), Block(0, -100, 1, 1, false));
    add(2, FEHashUpper("MENU_TITLE"), Block(0, -150, 1, 1, false));
    add(1, PauseMenu::kExitObject, Block(0, 0, 10, 10, true));
    add(1, FEHashUpper("DEMO_BACK"), Block(0, 200, 10, 10, true));
    return p.Write();
}

class PauseMenuTest : public ScreenTest
{
  protected:
    // The database pointer, the selection and the clock are shared state. The swapped pointer
    // makes the menu work on the test's own database, and the selection is cleared because it
    // would otherwise carry over from the test before.
    void SetUp() override
    {
        EventManager::Init();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mDatabase.FEGameMode = 0;
        PauseMenu::SetSelectionHash(0);
        // The real clock away from 0, which a deferred quit reads as nothing asked.
        mSavedRealTimer = RealTimer;
        RealTimer = Timer(1000);
    }
    // The menu goes first, while its package is still there. Left-over events are run before the
    // database pointer goes back, so they act on the test's own database and are not counted by
    // the next test.
    void TearDown() override
    {
        menu.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        EventManager::RunEvents();
        FEngClearLastButtons();
        FEDatabase = mSavedDatabase;
        RealTimer = mSavedRealTimer;
    }
    // The package is pushed first because data looks it up. data is a member because the menu is
    // built from its address. make_unique builds the new menu before the old one is destroyed, so
    // a test that calls this again resets the menu in between. An arg of 1 opens the menu as after
    // a race.
    void Make(intptr_t arg = 0)
    {
        ASSERT_NE(PushOver(PauseMenu::kPackage, PausePackage(), arg), nullptr);
        data = ScreenConstructorData{PauseMenu::kPackage, mFE.feng.FindPackage(PauseMenu::kPackage), arg};
        menu = std::make_unique<PauseMenu>(&data);
    }
    std::vector<uint32_t> Names()
    {
        std::vector<uint32_t> names;
        // Options are counted from 1. The loop leaves out the first two and the last two: with
        // nine elements it visits 3 to 7. End markers still in that span are dropped by
        // IsEndOfList, which leaves the real icons in their order.
        for (int k = 3; k < menu->Options.CountElements() - 1; ++k)
            if (!menu->Options.IsEndOfList(menu->Options.GetOption(k)))
                names.push_back(menu->Options.GetOption(k)->NameHash);
        return names;
    }
    // One tick of the menu, ticks of real time on.
    void TickAfter(int ticks)
    {
        // The clock moves before the message goes out, so the menu handles the tick at the new
        // time. The other way round, a wait would seem to end one call late.
        RealTimer += Timer(ticks);
        Send(FE_MSG_TICK);
    }
    IconOption *Find(uint32_t name)
    {
        for (int k = 1; k <= menu->Options.CountElements(); ++k)
            if (menu->Options.GetOption(k)->NameHash == name)
                return menu->Options.GetOption(k);
        return nullptr;
    }
    // Selects the option and presses it.
    void Press(uint32_t name)
    {
        // ASSERT_NE returns from this function alone. When the option is missing the test is
        // marked as failed, but the caller's next lines still run.
        IconOption *option = Find(name);
        ASSERT_NE(option, nullptr) << std::hex << name;
        menu->Options.SetSelection(option);
        menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, option->FEngObject, 0, 0);
    }
    void Send(uint32_t msg) { menu->NotificationMessage(msg, nullptr, 0, 0); }
    bool Exiting() { return Playing(PauseMenu::kPackage, PauseMenu::kExitObject) == PauseMenu::kForward; }
    // Puts the exit object back on its first script. Without it, a second exit in the same test
    // could not be told from the first.
    void ResetExit() { FEngSetScript(PauseMenu::kPackage, PauseMenu::kExitObject, FE_SCRIPT_INIT, true); }
    static int Queued(const char *event) { return testsupport::CountQueuedEvents(event); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Timer mSavedRealTimer{0};
    ScreenConstructorData data;
    std::unique_ptr<PauseMenu> menu;
};

TEST_F(PauseMenuTest, AQuickRacePauseShowsItsIconsWithTuningLockedWithoutACar)
{
    Make();
    EXPECT_EQ(Names(), (std::vector<uint32_t>{kResume, kRestart, kQuitQuickRace, kTuning, kOptions}));
    EXPECT_TRUE(Find(kTuning)->Locked) << "no car in the stable: nothing to tune";
    EXPECT_FALSE(Find(kRestart)->Locked);
    EXPECT_TRUE(Find(kResume)->bReactImmediately);
    // Both colours have the same red, green and blue; the alpha in the top byte goes from FF to
    // 00, so fading changes the opacity and not the tint.
    EXPECT_EQ(menu->Options.IdleColor, 0xFFFFAE40u);
    EXPECT_EQ(menu->Options.FadeColor, 0x00FFAE40u);
    EXPECT_EQ(FEngFindString(PauseMenu::kPackage, FEHashUpper("MENU_TITLE"))->GetLabelHash(), 0x6C839FBEu);
    EXPECT_FALSE(menu->mCalledFromPostRace);
}

TEST_F(PauseMenuTest, EachIconShowsItsEntrysTexture)
{
    // The package's images are alike: each takes the icon of the entry that lands on it.
    Make();
    const struct
    {
        uint32_t name, texture;
    } icons[] = {{kResume, 0x12BB5EA2},
                 {kRestart, 0xB295A6B6},
                 {kQuitQuickRace, 0x4C9E34E6},
                 {kTuning, 0x483238FD},
                 {kOptions, 0x520DE4E3}};
    for (const auto &icon : icons)
    {
        IconOption *option = Find(icon.name);
        ASSERT_NE(option, nullptr) << std::hex << icon.name;
        EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(option->FEngObject)), icon.texture)
            << std::hex << icon.name;
        EXPECT_EQ(option->Item, icon.texture) << std::hex << icon.name;
    }
}

TEST_F(PauseMenuTest, EachSelectionIsCarriedOutWhenTheExitCompletes)
{
    // A confirm of 0 skips the dialog part, and a garage of -1 skips the wait and the look into
    // the quit event. Restarting queues two events, the restart and the unpause, which is what
    // alsoEvent is for.
    const struct
    {
        uint32_t option;
        uint32_t selection;
        uint32_t confirm; // 0: exits at once
        const char *event;
        const char *alsoEvent;
        int garage;
    } cases[] = {
        {kResume, PauseMenu::SELECTION_RESUME_RACE, 0, "EUnPause", nullptr, -1},
        {kRestart, PauseMenu::SELECTION_RESTART_RACE, PauseMenu::CONFIRM_RESTART, "ERestartRace", "EUnPause", -1},
        {kQuitQuickRace, PauseMenu::SELECTION_QUIT_TO_FE, PauseMenu::CONFIRM_QUIT_RACE, "EQuitToFE", nullptr,
         GARAGETYPE_MAIN_FE},
    };
    for (const auto &c : cases)
    {
        Make();
        Press(c.option);
        EXPECT_EQ(PauseMenu::GetSelectionHash(), c.selection) << std::hex << c.option;
        if (c.confirm != 0)
        {
            EXPECT_FALSE(Exiting()) << "asks first";
            const feDialogConfig &dialog = DialogInterface::GetCurrentConfig();
            EXPECT_EQ(dialog.NumButtons, 2);
            EXPECT_EQ(dialog.Button1PressedMessage, c.confirm);
            EXPECT_EQ(dialog.Button2PressedMessage, PauseMenu::CONFIRM_CANCELLED);
            EXPECT_EQ(dialog.DialogCancelledMessage, PauseMenu::CONFIRM_CANCELLED);
            // The button highlighted at opening is the second, the one with the cancel message, so
            // pressing straight through neither restarts nor quits. The dialog is then closed by
            // hand and its confirm message sent to the menu directly, in place of a button press.
            EXPECT_EQ(dialog.FirstButton, static_cast<unsigned>(first_dialog_button2));
            DialogInterface::DismissDialog(dialog.DialogHandle);
            Send(c.confirm);
        }
        EXPECT_TRUE(Exiting());
        EXPECT_EQ(Queued(c.event), 0) << "nothing before the exit completes";
        Send(FE_MSG_EXIT_COMPLETE);
        if (c.garage >= 0)
        {
            // The quit tears the game's sound down at once: it waits until the accept is heard,
            // and the menu takes no pad meanwhile.
            TickAfter(static_cast<int>(QuitAfterAccept::kSeconds * Timer::kTicksPerSecond) - 1);
            Send(FE_MSG_PAD_START);
            Send(FE_MSG_EXIT_COMPLETE);
            EXPECT_EQ(Queued(c.event), 0) << "the accept's sound still plays";
            EXPECT_EQ(Queued("EUnPause"), 0) << "no resume while leaving";
            // One tick short of the wait nothing was queued, and this tick completes it. The 4000
            // ticks after it show that the quit is asked for once, since the count below must be
            // exactly 1.
            TickAfter(1);
            TickAfter(4000);
        }
        EXPECT_EQ(Queued(c.event), 1) << c.event;
        if (c.alsoEvent)
            EXPECT_EQ(Queued(c.alsoEvent), 1) << c.alsoEvent;
        if (c.garage >= 0)
        {
            const auto *quit = static_cast<const EQuitToFE *>(testsupport::QueuedEvents("EQuitToFE")[0]);
            EXPECT_EQ(quit->fGarageType, c.garage);
        }
        // Running the events empties the queue, so the next case counts from 0.
        EventManager::RunEvents();
        menu.reset();
        mFE.Clear();
    }
}

TEST_F(PauseMenuTest, OptionsAndTuningSwitchThePackage)
{
    Make();
    Press(kOptions);
    ASSERT_TRUE(Exiting());
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_TRUE(mDatabase.IsOptionsMode());
    mFE.Service();
    EXPECT_EQ(mFE.Top(), PauseMenu::kPackage);
    EXPECT_EQ(mFE.Arg(mFE.IndexOf(PauseMenu::kPackage)), 1) << "opened again as the options screen";

    // The options step left the database in options mode. The mode is put back by hand so that it
    // does not carry over into the menu built next.
    mDatabase.FEGameMode = 0;
    menu.reset();
    mFE.Clear();
    Make();
    Press(kTuning);
    EXPECT_EQ(PauseMenu::GetSelectionHash(), PauseMenu::SELECTIONCUSTOMTUNING);
    EXPECT_FALSE(Exiting()) << "locked: a notice, and the menu stays";
    EXPECT_EQ(DialogInterface::GetCurrentConfig().NumButtons, 1);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, PauseMenu::CONFIRM_CANCELLED);
    // The lock is lifted on the option itself, as the test's stable has no car. The same press now
    // leaves the menu instead of showing the notice, so it is this flag that decides.
    Find(kTuning)->Locked = false;
    Press(kTuning);
    ASSERT_TRUE(Exiting());
    Send(FE_MSG_EXIT_COMPLETE);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "Pause_Performance_Tuning.fng");
}

TEST_F(PauseMenuTest, CancellingAConfirmationFadesTheIconsBackInWithoutActing)
{
    Make();
    Press(kRestart);
    // Set to false by hand, so that true afterwards comes from the cancel message. The log is
    // cleared for the same reason: an earlier delivery of kIconsFadedIn could pass for the one
    // awaited.
    menu->Options.bFadingIn = false;
    mFE.rig.ClearLogs();
    Send(PauseMenu::CONFIRM_CANCELLED);
    EXPECT_TRUE(menu->Options.bFadingIn);
    EXPECT_FALSE(menu->Options.bFadingOut);
    EXPECT_FALSE(Exiting());
    mFE.Service();
    EXPECT_FALSE(mFE.rig.Deliveries(PauseMenu::kIconsFadedIn).empty());
    EXPECT_EQ(Queued("ERestartRace"), 0);
}

TEST_F(PauseMenuTest, StartResumesInGameAndBackResumesWhateverWasChosen)
{
    Make();
    Send(FE_MSG_PAD_START);
    EXPECT_EQ(PauseMenu::GetSelectionHash(), PauseMenu::SELECTION_RESUME_RACE);
    EXPECT_TRUE(Exiting());
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(Queued("EUnPause"), 1);
    EventManager::RunEvents();

    ResetExit();
    // Restart is planted as the choice before backing out. The exit acts on the stored selection,
    // so unless back replaces it with resume, the race would restart.
    PauseMenu::SetSelectionHash(PauseMenu::SELECTION_RESTART_RACE);
    Send(FE_MSG_PAD_BACK);
    EXPECT_TRUE(Exiting());
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(Queued("EUnPause"), 1) << "backing out resumes";
    EXPECT_EQ(Queued("ERestartRace"), 0);
}

TEST_F(PauseMenuTest, AfterARaceStartAndBackDoNothingAndTheTitleAsksToRestart)
{
    Make(1);
    EXPECT_TRUE(menu->mCalledFromPostRace);
    EXPECT_EQ(Names(), (std::vector<uint32_t>{kRestart, kQuitQuickRace}));
    EXPECT_TRUE(FEngFindObject(PauseMenu::kPackage, FEHashUpper("DEMO_BACK"))->Flags & FEOBJ_HIDDEN);
    EXPECT_EQ(FEngFindString(PauseMenu::kPackage, FEHashUpper("MENU_TITLE"))->GetLabelHash(), 0x376EB982u);
    // The selection was cleared in SetUp, so 0 afterwards means neither button chose anything. The
    // back sound is turned into UISND_NONE too, so a press that does nothing is also silent.
    Send(FE_MSG_PAD_START);
    Send(FE_MSG_PAD_BACK);
    EXPECT_EQ(PauseMenu::GetSelectionHash(), 0u);
    EXPECT_FALSE(Exiting());
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_NONE);
}
} // namespace pause_menu_test

namespace pause_menu_test
{
// The menu over a race status of the race given.
class PauseMenuRaceTest : public PauseMenuTest
{
  protected:
    void SetUp() override
    {
        PauseMenuTest::SetUp();
        MemoryCard::s_pThis = &mCard;
    }
    // The base class destroys the menu and runs the left-over events while the card and the race
    // status are still there. The card pointer is cleared after that, because mCard goes with the
    // fixture.
    void TearDown() override
    {
        PauseMenuTest::TearDown();
        MemoryCard::s_pThis = nullptr;
        mStatus.reset();
    }
    void Race(GRace::Context context, bool racing, bool dDay = false)
    {
        mIndex.mFlags = dDay ? static_cast<uint32_t>(GRaceIndexData::kFlag_IsDDayRace) : 0u;
        mStatus.reset(); // one race status at a time: the old one's end clears the instance
        mStatus = std::make_unique<GRaceStatus>(&mParms);
        mStatus->SetRaceContext(context);
        if (racing)
            mStatus->SetRacing();
        else
            mStatus->SetRoaming();
    }

    MemoryCard mCard;
    GRaceIndexData mIndex{};
    // mParms is built on the address of mIndex, and the status on that of mParms. Destruction runs
    // in reverse, so this order of declaration keeps what is pointed to alive the longest.
    GRaceParameters mParms{0, &mIndex};
    std::unique_ptr<GRaceStatus> mStatus;
};

TEST_F(PauseMenuRaceTest, ACareerRacePastTheOpeningOffersSixIconsAndQuitsToTheSafehouse)
{
    mDatabase.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(15);
    Race(GRace::kRaceContext_Career, true);
    Make();
    EXPECT_EQ(Names(), (std::vector<uint32_t>{kResume, kRestart, kQuitSafehouse, kQuitFreeRoam, kTuning, kOptions}));
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(Find(kQuitFreeRoam)->FEngObject)), 0x56FFBD2Cu);
    Press(kQuitSafehouse);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, PauseMenu::CONFIRM_QUIT_TO_FE);
    Send(PauseMenu::CONFIRM_QUIT_TO_FE);
    Send(FE_MSG_EXIT_COMPLETE);
    // A single tick that covers the whole wait is enough: the time passed counts, not the number
    // of ticks.
    TickAfter(static_cast<int>(QuitAfterAccept::kSeconds * Timer::kTicksPerSecond));
    ASSERT_EQ(Queued("EQuitToFE"), 1);
    const auto *quit = static_cast<const EQuitToFE *>(testsupport::QueuedEvents("EQuitToFE")[0]);
    EXPECT_EQ(quit->fGarageType, GARAGETYPE_CAREER_SAFEHOUSE);
    EventManager::RunEvents();

    menu.reset();
    mFE.Clear();
    // The race status stays as it was and the bin alone changes. At 15 the career race gives six
    // icons; at 16 the opening set applies, with kQuitCareer in place of the other two quits and
    // no tuning.
    mDatabase.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(16);
    Make();
    EXPECT_EQ(Names(), (std::vector<uint32_t>{kResume, kRestart, kQuitCareer, kOptions})) << "the opening bin";
}

TEST_F(PauseMenuRaceTest, QuittingTheRaceToFreeRoamResumesAndAbandonsIt)
{
    mDatabase.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(15);
    Race(GRace::kRaceContext_Career, true);
    Make();
    Press(kQuitFreeRoam);
    EXPECT_EQ(PauseMenu::GetSelectionHash(), PauseMenu::SELECTION_QUIT_RACE_TO_FREE_ROAM);
    Send(PauseMenu::CONFIRM_BACK_TO_FREE_ROAM);
    Send(FE_MSG_EXIT_COMPLETE);
    // No TickAfter is needed before this check. The game goes on, so the unpause is queued as soon
    // as the exit completes, unlike the quit to the front end.
    EXPECT_EQ(Queued("EUnPause"), 1);
    EXPECT_EQ(Queued("EQuitToFE"), 0);
}

TEST_F(PauseMenuRaceTest, RestartingTheDDayRaceCancelsTheNextAutoSave)
{
    for (bool dDay : {false, true})
    {
        // Cleared in both passes, so a true afterwards belongs to this restart. The restart itself
        // is queued either way; the race's D-Day flag decides about the auto-save alone.
        mCard.m_bCancelNextAutoSave = false;
        Race(GRace::kRaceContext_QuickRace, true, dDay);
        Make();
        Press(kRestart);
        Send(PauseMenu::CONFIRM_RESTART);
        Send(FE_MSG_EXIT_COMPLETE);
        EXPECT_EQ(mCard.m_bCancelNextAutoSave, dDay);
        EXPECT_EQ(Queued("ERestartRace"), 1);
        EventManager::RunEvents();
        menu.reset();
        mFE.Clear();
    }
}

TEST_F(PauseMenuRaceTest, OnlineOnlyQuits)
{
    Race(GRace::kRaceContext_Online, true);
    Make();
    EXPECT_EQ(Names(), (std::vector<uint32_t>{0xF95320B8}));
    Press(0xF95320B8);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, PauseMenu::CONFIRM_QUIT_TO_FE);
}

// The car in use and its customisation: which paths can be tuned.
TEST_F(PauseMenuTest, TuningNeedsAnUpgradeOrANonStockAeroPart)
{
    FEPlayerCarDB &stable = mDatabase.GetUserProfile(0)->PlayersCarStable;
    FECarRecord *car = stable.CreateNewCarRecord();
    ASSERT_NE(car, nullptr);
    // PauseMenu::IsTuningAvailable takes no arguments and finds its car through these settings,
    // while CustomTuningScreen is handed the stable and the car. The two can agree below because
    // both end at the same record.
    mDatabase.GetQuickRaceSettings(11)->SelectedCar[0] = car->Handle;
    using Physics::Tunings;
    EXPECT_FALSE(CustomTuningScreen::IsTuningAvailable(&stable, car, Tunings::STEERING)) << "no customisation";
    EXPECT_FALSE(PauseMenu::IsTuningAvailable());
    FECustomizationRecord *record = stable.CreateNewCustomizationRecord();
    ASSERT_NE(record, nullptr);
    record->Default();
    car->Customization = record->Handle;
    EXPECT_FALSE(PauseMenu::IsTuningAvailable()) << "all stock";

    const struct
    {
        Physics::Upgrades::Type part;
        std::vector<Tunings::Path> paths;
    } cases[] = {
        {Physics::Upgrades::PUT_CHASSIS, {Tunings::STEERING, Tunings::HANDLING, Tunings::RIDEHEIGHT}},
        {Physics::Upgrades::PUT_BRAKES, {Tunings::BRAKES}},
        {Physics::Upgrades::PUT_NOS, {Tunings::NOS}},
        {Physics::Upgrades::PUT_INDUCTION, {Tunings::INDUCTION}},
        {Physics::Upgrades::PUT_ENGINE, {}},
    };
    for (const auto &c : cases)
    {
        // Default puts the record back to stock before one part is fitted, so upgrades do not add
        // up over the cases. Paths that are not listed are asked as well: a chassis upgrade must
        // open steering, handling and ride height and leave the others shut. An engine upgrade
        // opens none, so the menu's own answer is false for it.
        record->Default();
        record->InstalledPhysics.Part[c.part] = 1;
        for (int path = 0; path < Tunings::MAX_TUNINGS; ++path)
        {
            const bool expected = std::find(c.paths.begin(), c.paths.end(), path) != c.paths.end();
            EXPECT_EQ(CustomTuningScreen::IsTuningAvailable(&stable, car, static_cast<Tunings::Path>(path)), expected)
                << "upgrade " << c.part << ", path " << path;
        }
        EXPECT_EQ(PauseMenu::IsTuningAvailable(), !c.paths.empty());
    }
    record->Default();
    record->InstalledPartIndices[CARSLOTID_SPOILER] = 3; // no car part database: not the stock spoiler
    EXPECT_TRUE(CustomTuningScreen::IsTuningAvailable(&stable, car, Tunings::AERODYNAMICS));
    EXPECT_FALSE(CustomTuningScreen::IsTuningAvailable(&stable, car, Tunings::STEERING));
    // -1 stands for a slot without a fitted part. The spoiler is taken off before the body is
    // tried, so the next true comes from the body alone, and with both at -1 aerodynamics is shut
    // again.
    record->InstalledPartIndices[CARSLOTID_SPOILER] = -1;
    record->InstalledPartIndices[CARSLOTID_BODY] = 7;
    EXPECT_TRUE(CustomTuningScreen::IsTuningAvailable(&stable, car, Tunings::AERODYNAMICS));
    record->InstalledPartIndices[CARSLOTID_BODY] = -1;
    EXPECT_FALSE(CustomTuningScreen::IsTuningAvailable(&stable, car, Tunings::AERODYNAMICS));
}
} // namespace pause_menu_test
