// The main menu on a written package over the real package queue: its options by build and card
// switch, the one auto-load, the percent suffix, the challenge series' profile detour, the
// statistics panel, the carousel's highlight and the switch to the next package after the exit
// animation.
#include "ui/fe_screen_fixture.h"

#include "base/bprintf.h"
#include "main/config_item.h"
#include "menus/ui_main.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_node_list.h"
#include "ui/language.h"

#include <memory>
#include <string>

namespace ui_main_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "MainMenu.fng";
// Label hashes of the options in carousel order, compared with each option's NameHash. With every
// option present, their places from 0 to 5 are the numbers that Choose and Option take.
constexpr uint32_t kCareer = 0x5815A2B5, kChallenge = 0xCC8CB746, kQuickRace = 0x54020A7A, kCustomize = 0x1AFD5BE6,
                   kProfiles = 0xBCB18F38, kOptions = 0x19A8C0AF;

std::vector<uint8_t> MenuPackage()
{
    ScreenPackageBuilder b(kPkg);
    // The option row is laid out from these and the numbered images below, so they belong to the
    // package even though no test names them.
    b.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", 0, 150, 350, 64);
    // Two book-ends at each end and room for all six options.
    for (int k = 1; k <= 10; ++k)
        b.Image("option_" + std::to_string(k), 0, 0, 60, 60, FF_IsButton);
    b.String("ICON_TITLE", 0, 100);
    for (const char *name : {"GAME_COMPLETED_DATA", "CAREER_COMPLETED_DATA", "RAP_SHEET_ITEMS_DATA_1",
                             "RAP_SHEET_ITEMS_DATA_2", "CHALLENGE_SERIES_DATA_1", "CHALLENGE_SERIES_DATA_2"})
        b.String(name, 0, 0);
    b.String(UIMain::kProfileNameString, 0, 0).String(UIMain::kHeaderString, 0, 0);
    // Plain images stand for the two groups, because the tests read nothing but the hidden flag
    // from them.
    b.Image("NAME_GROUP", 0, 0, 10, 10).Image("GAME STATS GROUP", 0, 0, 10, 10);
    return b.Write();
}

// The menu reads its build, card, language and profile state from globals. The fixture points
// these at its own objects or saves their values, so a test may change them freely.
class MainMenu : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedCard = IsMemcardEnabled;
        mSavedBuild = TobrinBuild;
        mSavedLanguage = GetCurrentLanguage();
        mSavedService = MemoryCard::s_pThis;
        // The menu reaches the card through this static pointer. A fresh card in each test has not
        // done its auto-load yet, whatever earlier tests did.
        MemoryCard::s_pThis = &mCard;
        // Starts with no card request, so an operation found later was made by the menu under
        // test.
        gMemcardSetup.Clear();
    }
    void TearDown() override
    {
        // The menu is destroyed while its package and the test's database and card are all still
        // in place; the globals go back after that.
        menu.reset();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        IsMemcardEnabled = mSavedCard;
        TobrinBuild = mSavedBuild;
        // This one is not saved in SetUp but returned to 0, since building the menu with
        // TobrinBuild set turns it on.
        UnlockAllThings = 0;
        SetCurrentLanguage(mSavedLanguage);
        if (mSavedLanguage == eLANGUAGE_NONE) // no language keeps the last one's number format
            bPrintfSetLocaleInfo('.', ',', 3);
        MemoryCard::s_pThis = mSavedService;
        gMemcardSetup.Clear();
        // The last button chosen is remembered by package name outside the fixture. Left alone, it
        // would make the next test's menu open on that option instead of the first.
        FEngClearLastButtons();
    }
    // Stops after the constructor and does not send FE_MSG_INIT_COMPLETE. The auto-load therefore
    // stays out of the way of every test but the one that sends it.
    void Make()
    {
        FEPackage *package = PushOver(kPkg, MenuPackage());
        ASSERT_NE(package, nullptr);
        data = ScreenConstructorData{kPkg, package, 0};
        menu = std::make_unique<UIMain>(&data);
    }
    std::vector<uint32_t> Labels() const
    {
        std::vector<uint32_t> labels;
        for (IconOption *o = menu->Options.GetHead(); o && !menu->Options.IsEndOfList(o);
             o = ListNext(menu->Options.Options, o))
            labels.push_back(o->NameHash);
        return labels;
    }
    // The i-th option (from 0) of the carousel.
    IconOption *Option(int i) const { return menu->Options.GetOption(i + 1 + menu->Options.iNumBookEnds / 2); }
    // The i-th option highlighted, then the activate message sent to its image as the engine does.
    void Choose(int i)
    {
        // The option is highlighted first, because the activate message alone does not move the
        // highlight. It also makes the choice independent of any remembered button.
        ASSERT_TRUE(menu->Options.SetSelection(Option(i)));
        menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, Option(i)->GetFEngObject(), 1, 0);
    }
    // Runs the queue, then counts every delivery logged so far, not just those of this call. A
    // second question about another message still sees what the first call delivered.
    int Delivered(uint32_t msg)
    {
        mFE.Service();
        return static_cast<int>(mFE.rig.Deliveries(msg).size());
    }
    std::string Text(const char *name) { return mFE.Text(kPkg, FEHashUpper(name)); }
    // The object has to be in MenuPackage, because the flags are read without a null check.
    bool Hidden(const char *name) { return (FEngFindObject(kPkg, FEHashUpper(name))->Flags & FEOBJ_HIDDEN) != 0; }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    MemoryCard mCard;
    MemoryCard *mSavedService = nullptr;
    int mSavedCard = 1, mSavedBuild = 0;
    eLanguages mSavedLanguage = eLANGUAGE_ENGLISH;
    ScreenConstructorData data;
    std::unique_ptr<UIMain> menu;
};

TEST_F(MainMenu, TheOptionsFollowTheBuildAndTheCardSwitch)
{
    struct Case
    {
        int build, card;
        std::vector<uint32_t> labels;
        int unlockAll;
    } cases[] = {
        {0, 1, {kCareer, kChallenge, kQuickRace, kCustomize, kProfiles, kOptions}, 0},
        {0, 0, {kCareer, kChallenge, kQuickRace, kCustomize, kOptions}, 0},
        {1, 1, {kChallenge, kQuickRace, kCustomize, kOptions}, 1},
    };
    for (const Case &c : cases)
    {
        TobrinBuild = c.build;
        IsMemcardEnabled = c.card;
        // Cleared in each pass, so the 1 expected for build 1 must come from the menu just made.
        UnlockAllThings = 0;
        // A mode is set on purpose. Without it, the 0 expected below would hold even if the menu
        // never cleared the mode.
        mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        Make();
        EXPECT_EQ(Labels(), c.labels) << "build " << c.build << ", card " << c.card;
        EXPECT_EQ(UnlockAllThings, c.unlockAll);
        EXPECT_EQ(mDatabase.FEGameMode, 0u) << "every entry starts without a mode";
        EXPECT_EQ(menu->Options.GetCurrentOption(), Option(0)) << "a first visit starts on the first option";
        menu.reset();
        mFE.Clear();
    }
    // With the card off, career is the plain career.
    IsMemcardEnabled = 0;
    TobrinBuild = 0;
    Make();
    Choose(0);
    menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    // Compared for equality rather than as a bit test, so any further mode bit set beside career
    // would fail.
    EXPECT_EQ(mDatabase.FEGameMode, unsigned(eFE_GAME_MODE_CAREER));
}

TEST_F(MainMenu, TheAutoLoadRunsOnceAfterStartUp)
{
    Make();
    menu->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    // The mark is kept on the card and not on the menu, which is why it still holds for the second
    // UIMain made below.
    EXPECT_TRUE(mCard.m_bAutoLoadDone);
    EXPECT_EQ(gMemcardSetup.mOp, kMemcardAutoLoad);
    EXPECT_EQ(gMemcardSetup.mOp, uint32_t(MCF_Modal | MCO_AutoLoad));
    EXPECT_EQ(gMemcardSetup.mFromScreen, nullptr);
    // The card gets the bare operation. The modal flag, part of mOp above, is not passed on here.
    EXPECT_EQ(mCard.m_FlowCommand, uint32_t(MCO_AutoLoad));
    mFE.Service();
    EXPECT_NE(mFE.Top().find("MC_Main_GC.fng"), std::string::npos) << "the card screen is pushed over the menu";
    // Emptied so that the final check can tell: had either later ready message started a load, mOp
    // would no longer be 0.
    gMemcardSetup.Clear();
    menu->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    menu.reset();
    mFE.Clear();
    Make();
    menu->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(gMemcardSetup.mOp, 0u) << "neither a second ready nor a second visit loads again";
}

TEST_F(MainMenu, TheProfilePanelUsesTheLanguagesPercentSign)
{
    Make();
    EXPECT_TRUE(Hidden("NAME_GROUP")) << "no profile loaded";
    EXPECT_TRUE(Hidden("GAME STATS GROUP"));
    // Set after the menu was built, so the panel can show it only by refreshing on
    // FE_MSG_PROFILE_CHANGED.
    mDatabase.bProfileLoaded = true;
    struct
    {
        eLanguages language;
        const char *text;
    } cases[] = {{eLANGUAGE_ENGLISH, "0%"}, {eLANGUAGE_DANISH, "0 %"}, {eLANGUAGE_FRENCH, "0 %"},
                 {eLANGUAGE_GERMAN, "0 %"},  {eLANGUAGE_SWEDISH, "0 %"}, {eLANGUAGE_FINNISH, "0 %"},
                 {eLANGUAGE_ITALIAN, "0%"}};
    for (const auto &c : cases)
    {
        // The language comes before the message, because the text with its percent sign is built
        // while the message is handled. Danish must give "0 %" and Italian "0%".
        SetCurrentLanguage(c.language);
        menu->NotificationMessage(FE_MSG_PROFILE_CHANGED, nullptr, 0, 0);
        EXPECT_EQ(Text("GAME_COMPLETED_DATA"), c.text) << c.language;
    }
    EXPECT_FALSE(Hidden("NAME_GROUP"));
    // A loaded profile does not bring everything into view: this entry stays hidden.
    EXPECT_TRUE(Hidden("RAP_SHEET_ITEMS_DATA_1"));
    EXPECT_EQ(mFE.Text(kPkg, UIMain::kProfileNameString), mDatabase.GetUserProfile(0)->GetProfileName());
    // The total is asked of the database, so the test holds for any number of challenge races;
    // only the 0 won is fixed.
    EXPECT_EQ(Text("CHALLENGE_SERIES_DATA_1"), "0/" + std::to_string(mDatabase.GetGameCompletionStats().m_nTotalChallengeRaces));
}

TEST_F(MainMenu, TheChallengeSeriesAsksForAProfileFirst)
{
    Make();
    Choose(1);
    // Without a profile the choice becomes a card request to create one. It carries both package
    // names, so the card flow knows where it came from and where to go on to.
    EXPECT_EQ(gMemcardSetup.mOp, uint32_t(MCF_ModalSwitch | MCO_CreateNew | MCE_ChallengeSeries));
    EXPECT_STREQ(gMemcardSetup.mFromScreen, kPkg);
    EXPECT_STREQ(gMemcardSetup.mToScreen, "ChallengeSeries.fng");
    EXPECT_EQ(Delivered(FE_MSG_LEAVE_SCREEN), 0) << "the menu stays";

    mDatabase.bProfileLoaded = true;
    Choose(1);
    // The mode is set at once here, unlike the profile manager's, which waits for the exit
    // animation.
    EXPECT_TRUE(mDatabase.IsChallengeMode());
    EXPECT_FALSE(Option(1)->bReactImmediately);
    // The activate message comes back and runs the normal leave.
    mFE.Service();
    // The rig records deliveries but does not pass them to the menu, so the test hands the
    // activate message back itself, with the mask it was posted with.
    int replayed = 0;
    for (const FERig::Recorded &r : mFE.rig.delivered)
        if (r.msgID == FE_MSG_BUTTON_PRESSED)
        {
            // No Service may run inside this loop, as it would add to the list being walked.
            menu->NotificationMessage(r.msgID, Option(1)->GetFEngObject(), r.controlMask, 0);
            ++replayed;
        }
    // Exactly one: a menu that posted the message again on every activation would never get to
    // leave.
    EXPECT_EQ(replayed, 1);
    EXPECT_EQ(Delivered(FE_MSG_LEAVE_SCREEN), 1);
    menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "ChallengeSeries.fng");
    // Buttons are remembered counting from 1, so the option at index 1 is stored as 2.
    EXPECT_EQ(FEngGetLastButton(kPkg), 2) << "the menu reopens on the series";
    menu.reset();
    mFE.Clear();
    Make();
    EXPECT_EQ(menu->Options.GetCurrentOption(), Option(1));
}

TEST_F(MainMenu, TheProfileManagerOpensAfterTheExitAnimation)
{
    Make();
    // Index 4 is the profile manager only with the card on and TobrinBuild at 0. With the card off
    // the options entry moves up into this place.
    Choose(4);
    EXPECT_EQ(Delivered(FE_MSG_LEAVE_SCREEN), 1);
    EXPECT_EQ(mDatabase.FEGameMode, 0u) << "the choice waits for the exit animation";
    // Moving and choosing again while the exit animation plays.
    menu->NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, menu->Options.GetCurrentOption()->GetFEngObject(), 1, 0);
    // Neither the move nor the second press may have an effect once the leave has begun, so the
    // highlight is still where the first choice put it.
    EXPECT_EQ(menu->Options.GetCurrentOption(), Option(4));
    menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_TRUE(mDatabase.IsProfileManagerMode()) << "a second choice during the leave is ignored";
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MC_ProfileManager.fng");
}

TEST_F(MainMenu, EveryOptionLeadsToItsPackage)
{
    // Indexes 1 and 4 are absent because the challenge series and the profile manager have tests
    // of their own, with extra steps before they open.
    struct
    {
        int option;
        const char *next;
    } cases[] = {{0, "MainMenu_Sub.fng"}, {2, "MainMenu_Sub.fng"}, {3, "MyCarsManager.fng"}, {5, "MainMenu_Sub.fng"}};
    for (const auto &c : cases)
    {
        Make();
        Choose(c.option);
        menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        mFE.Service();
        EXPECT_EQ(mFE.Top(), c.next) << c.option;
        menu.reset();
        mFE.Clear();
    }
}

TEST_F(MainMenu, PadRightMovesTheHighlightAndBackDoesNotStopIt)
{
    Make();
    menu->NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
    EXPECT_EQ(menu->Options.GetCurrentOption(), Option(0)) << "the row does not wrap";
    menu->NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(menu->Options.GetCurrentOption(), Option(1));
    EXPECT_EQ(FEngFindString(kPkg, FEHashUpper("ICON_TITLE"))->GetLabelHash(), kChallenge)
        << "the title names the highlighted option";
    // The hub has nothing to go back to: back leaves the carousel live.
    menu->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    menu->NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(menu->Options.GetCurrentOption(), Option(2));
    // An exit message without a choice before it must not switch packages, since there is no
    // stored destination to follow.
    menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    mFE.Service();
    EXPECT_NE(mFE.Top(), "MainMenu_Sub.fng") << "no leave was stored";
}

TEST_F(MainMenu, PadButtonFiveTogglesTheStatisticsOnlyWithAProfile)
{
    Make();
    const uint32_t button5 = FE_MSG_PAD_BUTTON_0 + 5;
    menu->NotificationMessage(button5, nullptr, 0, 0);
    // Checked before a profile is loaded, so that the single delivery counted below belongs to the
    // presses made after it.
    EXPECT_EQ(Delivered(FEHashUpper("GAMESTATS_APPEAR")), 0);
    EXPECT_FALSE(menu->IsStatsShowing());
    // No FE_MSG_PROFILE_CHANGED follows, so the button handler has to look at the flag at the time
    // of the press.
    mDatabase.bProfileLoaded = true;
    // Both presses come before the queue runs. The menu must flip its own state at once, or it
    // would post the same message twice instead of one appear and one leave.
    menu->NotificationMessage(button5, nullptr, 0, 0);
    menu->NotificationMessage(button5, nullptr, 0, 0);
    EXPECT_EQ(Delivered(FEHashUpper("GAMESTATS_APPEAR")), 1);
    EXPECT_EQ(Delivered(FEHashUpper("GAMESTATS_LEAVE")), 1);
    EXPECT_FALSE(menu->IsStatsShowing());
}
} // namespace ui_main_test
