// The card and profile screens over the real package queue, with the memory-card service on the
// host card (its worker stepped by the test). A small host stands in for the screen factory: it
// builds the screen of each card or profile package as it loads, hands it the game messages its
// package receives, answers "LEAVE_SCREEN" with the exit animation's "EXIT_COMPLETE", and deletes
// the screen as its package goes.
#include "profile/memcard_screens.h"
#include "profile/profile_manager_screens.h"

#include "base/bstring.h"
#include "core/memory_card_imp.h"
#include "host/card.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screen_creators.h"
#include "profile/memory_card.h"
#include "profile/memory_card_callbacks.h"
#include "profile/memory_card_helper.h"
#include "profile/save_buffer.h"
#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_iface_impl.h"
#include "ui/dialog_interface.h"
#include "ui/fe_keyboard.h"
#include "ui/fe_object.h"

#include "data/file_fixture.h"
#include "support/card_fixture.h"
#include "support/locale_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/profile_fixture.h"
#include "ui/fe_screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace memcard_screens_test
{
using Bytes = std::vector<unsigned char>;
namespace Msg = MemcardMessage;
using fe_screen_fixture::ScreenPackageBuilder;

constexpr uint32_t kButtons[3] = {0xB8A7C6CC, 0xB8A7C6CD, 0xB8A7C6CE};
constexpr uint32_t kButtonTexts[3] = {0xF9363F30, 0xFB8B67D1, 0xFDE09072};
constexpr uint32_t kLeaveScreen = 0x587C018B;
constexpr uint32_t kProfileChanged = 0x7E998E5E;
constexpr uint32_t kProfileNameText = 0xEB406FEC;

std::vector<uint8_t> CardPackage(const std::string &name)
{
    ScreenPackageBuilder b(name);
    for (int i = 0; i < 3; ++i)
        b.Button(kButtons[i]).String(kButtonTexts[i], 0, 0);
    b.String("message_blurb", 0, 0).String("message_blurb_shadow", 0, 0).String(0x42ADB44C, 0, -100);
    return b.Write();
}

std::vector<uint8_t> MenuPackage(const std::string &name)
{
    ScreenPackageBuilder b(name);
    b.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", 0, 0, 350, 60);
    for (int k = 1; k <= 8; ++k)
        b.Image("option_" + std::to_string(k), 0, 0, 40, 40, FF_IsButton);
    b.String("ICON_TITLE", 0, -80).Image("NAME_GROUP", 0, 100, 10, 10).String(kProfileNameText, 0, 100);
    return b.Write();
}

std::vector<uint8_t> ListPackage()
{
    ScreenPackageBuilder b("MC_List.fng");
    for (int k = 1; k <= UIMemcardList::kRows; ++k)
        b.String("option_name_" + std::to_string(k), 0, 20.0f * k)
            .String("option_data_" + std::to_string(k), 100, 20.0f * k)
            .Image("option_mouse_" + std::to_string(k), 0, 20.0f * k, 10, 10);
    return b.Write();
}

class CardScreens : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ASSERT_TRUE(db.IsLoaded());
        for (const char *name : {"MC_Main_GC.fng", "InGame_MC_Main_GC.fng", "MC_Bootup_GC.fng"})
            fe.rig.AddPackage(name, CardPackage(name));
        for (const char *name : {"MC_ProfileManager.fng", "MC_Deleteprofile.fng"})
            fe.rig.AddPackage(name, MenuPackage(name));
        fe.rig.AddPackage("MC_List.fng", ListPackage());
        mSavedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        Profile().SetProfileName("Rei", true);
        Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = false;
        gMemcardSetup.Clear();
    }
    void TearDown() override
    {
        screens.clear();
        fe.Clear();
        Stop();
        gMemcardSetup.Clear();
        FEngClearLastButtons();
        TheGameFlowManager.SetState(mSavedState);
        FileLayerTest::TearDown();
    }

    // A new card service on slot A's blank image, over the main menu with the profile loaded.
    void RestartOnBlankCard(const std::vector<uint8_t> &blank)
    {
        screens.clear();
        fe.Clear();
        Stop();
        folder.WriteImage(0, blank);
        CARDInit();
        Start();
        MemoryCard::LoadLocale(eLANGUAGE_ENGLISH);
        Opener();
        db.Db().bProfileLoaded = true;
    }
    void Opener()
    {
        fe.feng.QueuePackagePush("MainMenu.fng", 0, 0xFF, false);
        fe.Service();
    }
    void Start(bool withLibrary = true)
    {
        card = std::make_unique<MemoryCard>();
        MemoryCard::s_pThis = card.get();
        if (withLibrary)
        {
            Ternmc::SystemInterface system;
            system.Clear();
            system.mAllocator = gMemoryAllocator;
            system.mMutex = mutex;
            system.mGetStrCallback = &MemoryCard::GetLocaleString;
            card->Init(system);
            ASSERT_NE(card->m_pIMemcard, nullptr);
        }
        card->m_bInBootSequence = false;
        card->ShowMessages(false);
    }
    void Stop()
    {
        if (!card)
            return;
        screens.clear();
        const bool library = card->m_pIMemcard != nullptr;
        card.reset();
        MemoryCard::s_pThis = nullptr;
        if (library)
        {
            TernmcIface::MemcardInterface::DestroyInstance();
            while (Ternmc::gInterface != nullptr)
                Ternmc::gInterface->Release();
        }
    }

    // ---- the screen host ----
    static MenuScreen *Create(const std::string &name, ScreenConstructorData *sd)
    {
        if (name == "MC_Main_GC.fng" || name == "InGame_MC_Main_GC.fng")
            return CreateMemcardMainMenu(sd);
        if (name == "MC_Bootup_GC.fng")
            return CreateMemCardBootScreen(sd);
        if (name == "MC_List.fng")
            return CreateMemcardListFiles(sd);
        if (name == "MC_ProfileManager.fng")
            return CreateUIProfileManager(sd);
        if (name == "MC_Deleteprofile.fng")
            return CreateUIDeleteProfile(sd);
        return nullptr;
    }
    struct Hosted
    {
        ScreenConstructorData data;
        std::unique_ptr<MenuScreen> screen;
    };
    // Screens built for the packages that came, deleted for those that went.
    bool SyncScreens()
    {
        std::vector<std::string> active;
        for (int i = 0; i < fe.NumPackages(); ++i)
            active.push_back(fe.PackageName(i));
        for (auto it = screens.begin(); it != screens.end();)
            it = std::find(active.begin(), active.end(), it->first) == active.end() ? screens.erase(it) : ++it;
        bool built = false;
        for (const std::string &name : active)
        {
            if (screens.count(name) || !fe.rig.packages.count(name))
                continue;
            auto hosted = std::make_unique<Hosted>();
            hosted->data = ScreenConstructorData{fe.feng.FindPackage(name.c_str())->GetName(),
                                                 fe.feng.FindPackage(name.c_str()), 0};
            hosted->screen.reset(Create(name, &hosted->data));
            if (!hosted->screen)
                continue;
            MenuScreen *screen = hosted->screen.get();
            screens[name] = std::move(hosted);
            if (hostAnimates)
                screen->BaseNotify(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
            built = true;
        }
        return built;
    }
    // Carries out what is queued and delivers the game messages until nothing is left.
    void Pump(int rounds = 50)
    {
        for (int r = 0; r < rounds; ++r)
        {
            fe.Service();
            bool any = SyncScreens();
            std::vector<testsupport::FERig::Recorded> notes = fe.rig.notifications;
            std::vector<testsupport::FERig::Recorded> delivered = fe.rig.delivered;
            fe.rig.ClearLogs();
            for (const auto &d : delivered)
                if (hostAnimates && d.msgID == kLeaveScreen && d.package)
                    notes.push_back({FE_MSG_EXIT_COMPLETE, nullptr, d.package, 0, 0});
            // Only packages still loaded are looked at: a popped one's pointer is stale.
            std::map<const FEPackage *, std::string> loaded;
            for (const auto &[name, hosted] : screens)
                loaded[fe.feng.FindPackage(name.c_str())] = name;
            for (const auto &n : notes)
            {
                log.push_back(n.msgID);
                if (!loaded.count(n.package))
                    continue;
                auto it = screens.find(loaded[n.package]);
                if (it != screens.end())
                {
                    it->second->screen->BaseNotify(n.msgID, n.from, n.controlMask,
                                                   reinterpret_cast<uintptr_t>(n.package));
                    any = true;
                }
            }
            if (!any)
                return;
        }
    }
    // Steps the worker and the service, pumping the screens, until the card is idle and the
    // screens are still.
    bool Run(int maxPasses = 20000)
    {
        for (int i = 0; i < maxPasses; ++i)
        {
            Ternmc::GCInterface::WorkerStep();
            card->Tick(16);
            Pump();
            // A library message with buttons is answered with the chosen option (the first when it
            // has fewer), pressed as a player presses: its animation, then the press.
            UIMemcardBase *screen = Card();
            if (screen && screen->m_ExpectingInput && screen->m_nMsgOptions > 0 &&
                (gMemcardSetup.mOp & MCP_PromptMask) == 0)
            {
                shownMessages.push_back(Text(screen->GetPackageName(), FEHashUpper("message_blurb")));
                const int button = std::min(answerButton, screen->m_nMsgOptions - 1);
                FEObject *object = FEngFindObject(screen->GetPackageName(), kButtons[button]);
                screen->BaseNotify(0xC502DF5D, object, 1, 0);
                if (pressFully)
                    screen->BaseNotify(FE_MSG_BUTTON_PRESSED, object, 1, 0);
                screen->m_nMsgOptions = 0;
            }
            if (card->m_MemOp == MemoryCard::MO_NONE && card->m_ReqOp == MemoryCard::MO_NONE &&
                card->m_pIMemcard->GetImpl()->mActiveTask == TernmcIface::TASK_NONE)
                return true;
        }
        return false;
    }
    // Every card text is "M" and its number, so that a shown message is known.
    void NumberedCardTexts()
    {
        testsupport::LocaleTableWriter writer;
        writer.languages.resize(1);
        for (int i = 0; i < 300; ++i)
        {
            const std::string text = "M" + std::to_string(i);
            writer.languages[0].push_back(std::u16string(text.begin(), text.end()));
        }
        mem.Put("memcard/LOCALE_ENGLISH.loc", writer.Write());
    }
    UIMemcardBase *Card() { return GetMemcardScreen(); }
    template <typename T>
    T *Screen(const std::string &name)
    {
        auto it = screens.find(name);
        return it == screens.end() ? nullptr : dynamic_cast<T *>(it->second->screen.get());
    }
    // A press of one of the card screen's buttons, its animation first.
    void Press(int button)
    {
        UIMemcardBase *screen = Card();
        ASSERT_NE(screen, nullptr);
        FEObject *object = FEngFindObject(screen->GetPackageName(), kButtons[button]);
        screen->BaseNotify(FE_MSG_BUTTON_PRESSED, object, 1, 0);
        Pump();
    }
    uint32_t Prompt() const { return gMemcardSetup.mOp & MCP_PromptMask; }
    bool Logged(uint32_t msg) const { return std::find(log.begin(), log.end(), msg) != log.end(); }
    UserProfile &Profile() { return *db.Db().GetUserProfile(0); }
    Bytes ProfileBytes()
    {
        Bytes bytes(ProfileSave::kBufferSize);
        db.Db().SaveUserProfileToBuffer(bytes.data(), int(bytes.size()));
        return bytes;
    }
    std::string Text(const char *package, uint32_t hash) { return fe.Text(package, hash); }

    testsupport::CardFolder folder{64};
    testsupport::ProfileDatabase db;
    testsupport::FEngQueueRig fe;
    fe_screen_fixture::HeldScreenFactory factory;
    MyMutex *mutex = new MyMutex;
    std::unique_ptr<MemoryCard> card;
    std::map<std::string, std::unique_ptr<Hosted>> screens;
    std::vector<uint32_t> log;
    std::vector<std::string> shownMessages;
    int answerButton = 0;    // the option a library message is answered with
    bool pressFully = false; // the press follows the button's animation
    // The host stands in for the packages' start-up and exit animations; the disc's packages
    // send their own.
    bool hostAnimates = true;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    ~CardScreens() override { mutex->Release(); }
};

TEST_F(CardScreens, TheProfileManagerGreysSaveUntilAProfileIsLoadedAndEntersTheCardScreens)
{
    Start(false);
    fe.feng.QueuePackagePush("MC_ProfileManager.fng", 0, 0xFF, false);
    Pump();
    auto *menu = Screen<UIProfileManager>("MC_ProfileManager.fng");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->mpSave, nullptr);
    EXPECT_TRUE(menu->mpSave->IsGreyOut);
    const FEObject *group = FEngFindObject("MC_ProfileManager.fng", FEHashUpper("NAME_GROUP"));
    EXPECT_NE(group->Flags & FEOBJ_HIDDEN, 0u);

    db.Db().bProfileLoaded = true;
    menu->BaseNotify(kProfileChanged, nullptr, 0, 0);
    EXPECT_FALSE(menu->mpSave->IsGreyOut);
    EXPECT_EQ(group->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(Text("MC_ProfileManager.fng", kProfileNameText), "Rei");

    // Each option enters the card screens with its operation, once its exit animation is over.
    struct Case
    {
        int option;
        uint32_t op, success, failed;
    };
    const Case cases[] = {{1, 0x61, 0, 0}, {2, 0x411, 0x3A2BE557, 0x8867412D}, {3, 0x2251, 0, 0}, {4, 0x31, 0, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.option);
        menu->Options.SetInitialPos(c.option);
        menu->StartInput();
        FEObject *image = menu->Options.GetCurrentOption()->FEngObject;
        menu->BaseNotify(FE_MSG_BUTTON_PRESSED, image, 1, 0);
        EXPECT_EQ(gMemcardSetup.mOp, 0u) << "not before the exit animation";
        menu->BaseNotify(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        EXPECT_EQ(gMemcardSetup.mOp, c.op);
        EXPECT_EQ(gMemcardSetup.mSuccessMsg, c.success);
        EXPECT_EQ(gMemcardSetup.mFailedMsg, c.failed);
        EXPECT_STREQ(gMemcardSetup.mFromScreen, "MC_ProfileManager.fng");
        fe.Service();
        EXPECT_EQ(fe.Top(), "MC_Main_GC.fng") << "modal: pushed over the menu";
        fe.feng.QueuePackagePop(1);
        fe.Service();
        screens.erase("MC_Main_GC.fng");
        gMemcardSetup.Clear();
    }

    // Back leaves for the main menu; the delete menu's back returns to the profile manager.
    menu->StartInput();
    menu->BaseNotify(FE_MSG_PAD_BACK, nullptr, 0, 0);
    fe.Service();
    EXPECT_EQ(fe.Top(), "MainMenu.fng");
    fe.feng.QueuePackageSwitch("MC_Deleteprofile.fng", 0, 0xFF, false);
    Pump();
    auto *deleting = Screen<UIDeleteProfile>("MC_Deleteprofile.fng");
    ASSERT_NE(deleting, nullptr);
    EXPECT_EQ(deleting->Options.CountElements(), 6) << "create and delete between the book-ends";
    deleting->BaseNotify(FE_MSG_PAD_BACK, nullptr, 0, 0);
    fe.Service();
    EXPECT_EQ(fe.Top(), "MC_ProfileManager.fng");
}

TEST_F(CardScreens, ASaveThroughTheCardScreensIsLoadedBackAfterARestart)
{
    Start();
    db.Db().bProfileLoaded = true;
    Profile().TheCareerSettings.CurrentCash = 424242;
    const Bytes saved = ProfileBytes();
    fe.feng.QueuePackagePush("MC_ProfileManager.fng", 0, 0xFF, false);
    Pump();
    MemcardEnter("MC_ProfileManager.fng", "MC_ProfileManager.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
    Pump();
    ASSERT_NE(Card(), nullptr);
    EXPECT_EQ(Prompt(), uint32_t(MCP_ConfirmSave)) << "the save is confirmed first";
    EXPECT_STREQ(Card()->m_FileName, "Rei");
    Press(1); // yes
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Logged(Msg::kSucceeded));
    EXPECT_EQ(fe.Top(), "MC_ProfileManager.fng") << "the card screen was popped";
    EXPECT_EQ(Card(), nullptr);
    EXPECT_TRUE(Logged(kProfileChanged)) << "everyone hears of the profile";

    Profile().TheCareerSettings.CurrentCash = 1;
    Stop();
    CARDInit();
    Start();
    card->m_bInBootSequence = true;
    card->Load("Rei");
    ASSERT_TRUE(Run());
    EXPECT_EQ(ProfileBytes(), saved);
}

TEST_F(CardScreens, AQuestionAnsweredWithTheFirstButtonTakesTheNoColumn)
{
    Start(false);
    Opener();
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
    Pump();
    ASSERT_NE(Card(), nullptr);
    ASSERT_EQ(Prompt(), uint32_t(MCP_ConfirmSave));
    EXPECT_EQ(FEngGetCurrentButton("MC_Main_GC.fng")->NameHash, kButtons[0]) << "no has the focus";
    Press(2);
    EXPECT_EQ(Prompt(), uint32_t(MCP_ConfirmSave)) << "the third button answers no question";
    Press(0);
    EXPECT_TRUE(Logged(Msg::kSaveFailed));
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE) << "nothing was saved";
    EXPECT_EQ(fe.Top(), "MainMenu.fng");
}

TEST_F(CardScreens, EnteringTheBootListExitsAtOnceAndAnAutoSaveNotDueBecomesASave)
{
    Start(false);
    Opener();
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_BootList, nullptr, nullptr, 0, 0);
    Pump();
    EXPECT_TRUE(Logged(Msg::kFailed) || gMemcardSetup.mLastMessage == Msg::kFailed);
    EXPECT_EQ(fe.Top(), "MainMenu.fng");

    db.Db().bProfileLoaded = true;
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_AutoSave, nullptr, nullptr, 0, 0);
    Pump();
    EXPECT_EQ(MemcardGetCurrentUIOperation(), uint32_t(MCO_Save));
    EXPECT_EQ(gMemcardSetup.mPreviousCommand, uint32_t(MCO_AutoSave));
    EXPECT_EQ(Prompt(), uint32_t(MCP_ConfirmSave));
    Press(0);

    db.Db().bProfileLoaded = false;
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_AutoSave, nullptr, nullptr, 0, 0);
    Pump();
    EXPECT_EQ(MemcardGetCurrentUIOperation(), uint32_t(MCO_CreateNew));
}

TEST_F(CardScreens, ABootListWithOneProfileLoadsItAndWithNoneChecksAgain)
{
    // The card screen waits on a question; the list's end is then handed to it.
    auto enter = [this]
    {
        Start();
        Opener();
        MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
        Pump();
        gMemcardSetup.mOp = MCF_Modal | MCO_BootList;
        return Screen<UIMemcardMain>("MC_Main_GC.fng");
    };
    UIMemcardMain *screen = enter();
    ASSERT_NE(screen, nullptr);

    // None on the card: the card is checked again.
    card->m_EntryCount = 0;
    screen->ListDone();
    EXPECT_EQ(card->m_pIMemcard->GetImpl()->mActiveTask, TernmcIface::TASK_BOOTUPCHECK);
    EXPECT_TRUE(gMemcardSetup.mInBootFlow);

    // One: it is loaded without the list, by its name less the prefix.
    Stop();
    screen = enter();
    ASSERT_NE(screen, nullptr);
    auto *item = new UIMemcardBase::Item;
    bSafeStrCpy(item->m_Name, (std::string(MemoryCard::GetPrefix()) + "Rei").c_str(), sizeof(item->m_Name));
    screen->m_Items.AddTail(item);
    gMemcardSetup.mOp = MCF_Modal | MCO_BootList;
    screen->ListDone();
    EXPECT_STREQ(screen->m_FileName, "Rei");
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_Load);
    EXPECT_EQ(screens.count("MC_List.fng"), 0u) << "no list for one profile";
}

TEST_F(CardScreens, ExitCompleteRestoresTheCareerManagersProfile)
{
    Start(false);
    fe.feng.QueuePackagePush("MainMenu.fng", 0, 0xFF, false);
    fe.Service();
    Profile().TheCareerSettings.CurrentCash = 5000;
    const Bytes before = ProfileBytes();
    db.Db().SetGameMode(eFE_GAME_MODE_CAREER_MANAGER);
    MemcardEnter("MainMenu.fng", "MC_ProfileManager.fng", MCF_ModalSwitch | MCO_CreateNew, nullptr, nullptr, 0, 0);
    Pump();
    ASSERT_NE(Card(), nullptr);
    // Yes to a new profile: the old one is backed up and reset; then the visit is abandoned.
    ASSERT_EQ(Prompt(), uint32_t(MCP_Create));
    Press(1);
    EXPECT_NE(ProfileBytes(), before);
    MemcardExit(Msg::kFailed);
    Pump();
    EXPECT_EQ(ProfileBytes(), before) << "the backup is restored";
    EXPECT_TRUE(db.Db().IsCareerManagerMode()) << "the career manager mode is set again";
    EXPECT_EQ(fe.Top(), "MainMenu.fng") << "made modal: popped, not switched";
    EXPECT_EQ(gMemcardSetup.mOp, 0u);
    EXPECT_EQ(gMemcardSetup.mLastMessage, Msg::kFailed);
}

TEST_F(CardScreens, TheFileListShowsOnlyProfileNames)
{
    Start(false);
    Opener();
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_DeleteList, nullptr, nullptr, 0, 0);
    Pump();
    UIMemcardBase *screen = Card();
    ASSERT_NE(screen, nullptr);
    const std::string prefix = MemoryCard::GetPrefix();
    for (const char *name : {"Rei", "Seven77", "Eight888", "K"})
    {
        auto *item = new UIMemcardBase::Item;
        bSafeStrCpy(item->m_Name, (prefix + name).c_str(), sizeof(item->m_Name));
        screen->m_Items.AddTail(item);
    }
    fe.feng.QueuePackagePush("MC_List.fng", 0, 0xFF, false);
    Pump();
    auto *list = Screen<UIMemcardList>("MC_List.fng");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(screen->m_pChild, list);
    EXPECT_EQ(list->m_ListOp, UIMemcardList::MCLO_Delete);
    list->BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(list->m_SaveGameList.GetNumData(), 3u) << "a name of 8 characters is no profile's";
    EXPECT_EQ(Text("MC_List.fng", FEHashUpper("option_name_2")), "Seven77");
    EXPECT_EQ(Text("MC_List.fng", FEHashUpper("option_name_3")), "K");

    // Picking one deletes it by name.
    list->BaseNotify(FE_MSG_PAD_DOWN, nullptr, 1, 0);
    list->BaseNotify(FE_MSG_PAD_ACCEPT, nullptr, 1u << 2, 0);
    EXPECT_EQ(db.Db().GetPlayersJoystickPort(0), 2) << "the pad that accepted plays";
    list->BaseNotify(Msg::kMonitorOffInList, nullptr, 0, 0);
    EXPECT_STREQ(screen->m_FileName, "Seven77");
    EXPECT_EQ(card->m_ReqOp, MemoryCard::MO_Delete);
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// A save through the card screens cut short by a power cut after any of its writes, a pulled card
// or a full card: the live profile stays, success is shown only when the card holds the new save,
// a failure shows the library's message, and a boot check after the image is opened again loads
// the earlier save or the new one.
TEST_F(CardScreens, AFailedSaveShowsTheFailureAndKeepsTheEarlierSave)
{
    NumberedCardTexts();
    answerButton = 1; // yes to the overwrite; continue after a failure
    pressFully = true;
    auto begin = [&]
    {
        screens.clear();
        fe.Clear();
        Stop();
        HostCardSetFaults(0, HostCardFaults{});
        CARDInit();
        Start();
        MemoryCard::LoadLocale(eLANGUAGE_ENGLISH);
        ASSERT_TRUE(card->HasLocale());
        Opener();
        db.Db().bProfileLoaded = true;
    };
    begin();
    Profile().TheCareerSettings.CurrentCash = 1000;
    const Bytes first = ProfileBytes();
    card->Save("Rei");
    ASSERT_TRUE(Run());
    const std::vector<uint8_t> base = folder.ReadImage(0);
    Profile().TheCareerSettings.CurrentCash = 2000;
    const Bytes live = ProfileBytes();

    std::vector<s64> lastPoints; // the write points of the last save
    bool succeeded = false;      // the last save showed its success
    // The save through the screens under the faults; then the save a boot check loads.
    auto run = [&](const HostCardFaults &faults, const std::string &what, bool mustFail)
    {
        SCOPED_TRACE(what);
        folder.WriteImage(0, base);
        begin();
        HostCardSetFaults(0, faults);
        log.clear();
        shownMessages.clear();
        MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
        Pump();
        Press(1);
        Run(40000);
        lastPoints.resize(64);
        lastPoints.resize(size_t(HostCardWritePoints(0, lastPoints.data(), int(lastPoints.size()))));
        succeeded = Logged(Msg::kSucceeded);
        ASSERT_FALSE(shownMessages.empty());
        if (!mustFail)
            EXPECT_EQ(shownMessages[0], "M25") << "the overwrite question";
        if (mustFail)
        {
            EXPECT_FALSE(succeeded);
            EXPECT_NE(shownMessages.back(), "M25") << "the card screen shows the library's failure message";
        }
        EXPECT_EQ(ProfileBytes(), live) << "the live profile is unchanged";

        begin();
        Profile().TheCareerSettings.CurrentCash = 3;
        card->m_bInBootSequence = true;
        card->Load("Rei");
        ASSERT_TRUE(Run());
        const Bytes loaded = ProfileBytes();
        EXPECT_TRUE(loaded == first || loaded == live) << "a save loads";
        if (succeeded)
            EXPECT_EQ(loaded, live) << "success was shown";
        db.Db().LoadUserProfileFromBuffer(live.data(), int(live.size()), 0);
    };
    // A second save that runs through, and its write points.
    run(HostCardFaults{}, "uninterrupted", false);
    EXPECT_TRUE(succeeded) << "a save that runs through shows its success";
    const std::vector<s64> points = lastPoints;
    ASSERT_GE(points.size(), 12u);
    for (const s64 end : points)
    {
        HostCardFaults powerCut;
        powerCut.powerCutAfterByte = end;
        run(powerCut, "power cut after byte " + std::to_string(end), false);
    }
    HostCardFaults pulled;
    pulled.pullAtCall = 12;
    run(pulled, "card pulled", true);
    HostCardFaults full;
    full.fullBlocks = true;
    full.fullEntries = true;
    run(full, "card full", true);
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// The new copy is written beside the save it replaces: a card with exactly the new copy's blocks
// free overwrites the save; one block short, the card screen says how many free blocks the save
// needs and the earlier save stays.
TEST_F(CardScreens, AnOverwriteNeedsTheNewCopysBlocksFreeAndSaysSo)
{
    testsupport::LocaleTableWriter writer;
    writer.languages.resize(1);
    for (int i = 0; i < 300; ++i)
    {
        const std::string text = i == 22 ? "M22 %3 files %4 blocks" : "M" + std::to_string(i);
        writer.languages[0].push_back(std::u16string(text.begin(), text.end()));
    }
    mem.Put("memcard/LOCALE_ENGLISH.loc", writer.Write());
    const std::vector<uint8_t> blank = folder.ReadImage(0);
    auto freeBlocks = []
    {
        std::vector<uint8_t> work(CARD_WORKAREA_SIZE);
        s32 bytes = 0;
        EXPECT_EQ(CARDMount(0, work.data(), nullptr), CARD_RESULT_READY);
        EXPECT_EQ(CARDFreeBlocks(0, &bytes, nullptr), CARD_RESULT_READY);
        CARDUnmount(0);
        return int(bytes / s32(CARD_SECTOR_SIZE));
    };
    for (const int shortBy : {0, 1})
    {
        SCOPED_TRACE(shortBy == 0 ? "exact fit" : "one block short");
        Stop();
        folder.WriteImage(0, blank);
        CARDInit();
        const int freeOnBlank = freeBlocks();
        Start();
        MemoryCard::LoadLocale(eLANGUAGE_ENGLISH);
        Opener();
        db.Db().bProfileLoaded = true;
        Profile().TheCareerSettings.CurrentCash = 1000;
        const Bytes first = ProfileBytes();
        card->Save("Rei");
        ASSERT_TRUE(Run());
        const int saveBlocks = freeOnBlank - freeBlocks();
        ASSERT_GT(saveBlocks, 1);
        const int others = freeBlocks() - saveBlocks + shortBy;
        ASSERT_EQ(HostCardAddForeignFile(0, "OTHER GAME", "GOTH", "77", u32(others)), CARD_RESULT_READY);
        ASSERT_EQ(freeBlocks(), saveBlocks - shortBy);

        Profile().TheCareerSettings.CurrentCash = 2000;
        const Bytes live = ProfileBytes();
        log.clear();
        shownMessages.clear();
        answerButton = 1; // yes to the overwrite; continue without room
        pressFully = true;
        MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
        Pump();
        Press(1);
        EXPECT_TRUE(Run(40000));
        EXPECT_EQ(Logged(Msg::kSucceeded), shortBy == 0);
        const std::string refusal = "M22 1 files " + std::to_string(saveBlocks) + " blocks";
        EXPECT_EQ(std::count(shownMessages.begin(), shownMessages.end(), refusal), shortBy) << "the free blocks needed";
        EXPECT_EQ(ProfileBytes(), live);

        screens.clear();
        fe.Clear();
        Stop();
        CARDInit();
        Ternmc::GCDriver driver(testsupport::CardTestSystem());
        const Ternmc::CardID slotA{0, Ternmc::NGCSD_LIBRARY};
        ASSERT_EQ(driver.Mount(slotA), Ternmc::CR_SUCCESS);
        Bytes held;
        const std::string fileName = std::string(MemoryCard::GetPrefix()) + "Rei";
        ASSERT_EQ(testsupport::ReadCardSave(driver, slotA, fileName.c_str(), &held), Ternmc::CR_SUCCESS);
        EXPECT_EQ(held, shortBy == 0 ? live : first) << "the save the card holds";
    }
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// The disc's bundle of the card and profile screens' packages: every package is there, stored,
// and the card screen and the profile manager find their objects on them.
TEST_F(CardScreens, TheDiscsScreenPackagesCarryWhatTheScreensLookUp)
{
    const std::vector<uint8_t> bundle = testsupport::MemcardScreenBundle();
    const std::vector<std::string> names = testsupport::MemcardScreenPackageNames();
    std::vector<std::vector<uint8_t>> bodies;
    for (size_t at = 0; at + 8 <= bundle.size();)
    {
        uint32_t id = 0, size = 0;
        memcpy(&id, &bundle[at], 4);
        memcpy(&size, &bundle[at + 4], 4);
        ASSERT_LE(at + 8 + size, bundle.size());
        if (id == 0x00030203)
            bodies.emplace_back(bundle.begin() + long(at + 8), bundle.begin() + long(at + 8 + size));
        else
            EXPECT_EQ(id, 0u) << "only packages and padding";
        at += 8 + size;
    }
    ASSERT_EQ(bodies.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        fe.rig.AddPackage(names[i], bodies[i]);
    hostAnimates = false;

    Start(false);
    Opener();
    db.Db().bProfileLoaded = true;
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
    Pump();
    // The package's start runs a frame before it tells the screen.
    fe.feng.mFEng->Update(1, 0);
    Pump();
    UIMemcardBase *screen = Card();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->m_pDisplayMsg, nullptr);
    EXPECT_NE(screen->m_pDisplayMsgShadow, nullptr);
    EXPECT_NE(screen->m_pOK, nullptr);
    EXPECT_NE(screen->m_pCancel, nullptr);
    EXPECT_EQ(FEngFindObject("MC_Main_GC.fng", kButtons[1])->Flags & FEOBJ_HIDDEN, 0u) << "yes is shown";
    EXPECT_NE(FEngFindObject("MC_Main_GC.fng", kButtons[2])->Flags & FEOBJ_HIDDEN, 0u) << "the third is not";
    EXPECT_EQ(Prompt(), uint32_t(MCP_ConfirmSave)) << "the package told the screen it started";
    Press(0);
    EXPECT_EQ(fe.Top(), "MainMenu.fng") << "the package's exit answered the leave";
    EXPECT_EQ(std::count(log.begin(), log.end(), FE_MSG_EXIT_COMPLETE), 1);

    fe.feng.QueuePackageSwitch("MC_ProfileManager.fng", 0, 0xFF, false);
    Pump();
    auto *menu = Screen<UIProfileManager>("MC_ProfileManager.fng");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Options.CountElements(), 8) << "four options between their book-ends";
    EXPECT_NE(menu->pOptionName, nullptr);
    EXPECT_EQ(Text("MC_ProfileManager.fng", kProfileNameText), "Rei");
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// A new profile: yes to the create question, the autosave warning, then the name keyboard; the
// name becomes the profile's before the save is confirmed, and a cancelled keyboard without a
// profile asks the create question again.
TEST_F(CardScreens, TheNameKeyboardNamesTheProfileBeforeTheSaveIsConfirmed)
{
    Start(false);
    Opener();
    Profile().SetProfileNamed(false);
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_CreateNew, nullptr, nullptr, 0, 0);
    Pump();
    ASSERT_NE(Card(), nullptr);
    ASSERT_EQ(Prompt(), uint32_t(MCP_Create));
    Press(1);
    EXPECT_EQ(Prompt(), uint32_t(MCP_AutoSaveWarning2)) << "the autosave warning";
    EXPECT_NE(db.Db().m_pDBBackup, nullptr) << "the old profile is kept until the new one is named";
    Press(0);
    EXPECT_EQ(fe.Top(), "Keyboard_GC.fng");
    EXPECT_EQ(db.Db().mFEKeyboardSettings.MaxTextLength, UIMemcardKeyboard::kNameChars);
    EXPECT_EQ(db.Db().mFEKeyboardSettings.Mode, FEKeyboard::MODE_PROFILE_ENTRY);

    bSafeStrCpy(db.Db().mFEKeyboardSettings.Buffer, "Kai", sizeof(db.Db().mFEKeyboardSettings.Buffer));
    Card()->BaseNotify(FE_MSG_KEYBOARD_ACCEPT, nullptr, 0, 0);
    EXPECT_STREQ(Profile().GetProfileName(), "Kai");
    EXPECT_TRUE(Profile().IsProfileNamed());
    EXPECT_TRUE(db.Db().bProfileLoaded);
    EXPECT_EQ(db.Db().m_pDBBackup, nullptr);
    EXPECT_EQ(Prompt(), uint32_t(MCP_ConfirmSave));
    EXPECT_STREQ(Card()->m_FileName, "Kai");

    // Cancelled without a profile: the create question again.
    db.Db().bProfileLoaded = false;
    Card()->BaseNotify(FE_MSG_KEYBOARD_DECLINE, nullptr, 0, 0);
    EXPECT_EQ(Prompt(), uint32_t(MCP_Create));
    // With neither: the failure waits for the next tick.
    gMemcardSetup.mOp = MCF_Modal | MCO_LoadList;
    Card()->BaseNotify(FE_MSG_KEYBOARD_DECLINE, nullptr, 0, 0);
    EXPECT_TRUE(Card()->m_bDelayedFailed);
    log.clear();
    Card()->BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
    Pump();
    EXPECT_TRUE(Logged(Msg::kFailed));
}

// A new profile over a loaded one, its name keyboard cancelled and the replace question then
// answered no: the loaded profile stays, as the question promised.
TEST_F(CardScreens, ANewProfileCancelledAtItsNameKeepsTheLoadedOne)
{
    Start(false);
    Opener();
    Profile().SetProfileNamed(true);
    Profile().TheCareerSettings.CurrentCash = 5000;
    db.Db().bProfileLoaded = true;
    const Bytes before = ProfileBytes();
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_CreateNew, nullptr, nullptr, 0, 0);
    Pump();
    ASSERT_NE(Card(), nullptr);
    ASSERT_EQ(Prompt(), uint32_t(MCP_ConfirmDestoryCreate));
    Press(1);
    EXPECT_NE(ProfileBytes(), before) << "yes resets the profile for the new one";
    Press(0);
    ASSERT_EQ(fe.Top(), "Keyboard_GC.fng");
    Card()->BaseNotify(FE_MSG_KEYBOARD_DECLINE, nullptr, 0, 0);
    ASSERT_EQ(Prompt(), uint32_t(MCP_ConfirmDestoryCreate)) << "the replace question again";
    Press(0);
    EXPECT_EQ(ProfileBytes(), before) << "no keeps the loaded profile";
    EXPECT_EQ(db.Db().m_pDBBackup, nullptr);
    EXPECT_TRUE(db.Db().bProfileLoaded);
}

// The caller hears the visit's result: the term message itself, or its own success or failure
// message; and its callback runs once.
TEST_F(CardScreens, TheCallerHearsTheResultItAskedFor)
{
    Start(false);
    Opener();
    static int calls = 0;
    calls = 0;
    auto term = [](void *param) { calls += *static_cast<int *>(param); };
    int weight = 1;
    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save | MCE_SendCustomizedMessage, term, &weight,
                 0x5C5C0001, 0x5C5C0002);
    Pump();
    log.clear();
    Press(0); // no: the save is declined
    EXPECT_TRUE(Logged(0x5C5C0002));
    EXPECT_FALSE(Logged(0x5C5C0001));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gMemcardSetup.mLastMessage, Msg::kSaveFailed) << "the result outlives the set-up";

    MemcardEnter("MainMenu.fng", "MainMenu.fng", MCF_Modal | MCO_Save | MCE_SendTermMessage, nullptr, nullptr, 0, 0);
    Pump();
    log.clear();
    Press(0);
    EXPECT_EQ(std::count(log.begin(), log.end(), Msg::kSaveFailed), 2) << "to the card screen, then to the caller";
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// A save of the earlier title found on the card: everyone hears it, and an information dialog
// with one OK button tells the player; nothing is shown when there was none.
TEST_F(CardScreens, AnEarlierTitlesSaveIsToldInAOneButtonDialog)
{
    Start(false);
    Opener();
    CareerSettings &career = FEDatabase->GetUserProfile(0)->TheCareerSettings;
    const unsigned int cash = career.CurrentCash;
    card->m_bListingOldSaveFiles = true;
    card->m_bOldSaveFileExists = false;
    card->EndListingOldSaveFiles();
    fe.Service();
    EXPECT_EQ(fe.Top(), "MainMenu.fng");
    EXPECT_EQ(career.CurrentCash, cash) << "no earlier save, no bonus";

    card->m_bListingOldSaveFiles = true;
    card->m_bOldSaveFileExists = true;
    log.clear();
    card->EndListingOldSaveFiles();
    Pump();
    EXPECT_EQ(career.CurrentCash, cash + 10000) << "the earlier title's save brings its bonus";
    EXPECT_TRUE(Logged(kProfileChanged));
    EXPECT_EQ(fe.Top(), "Dialog.fng");
    const feDialogConfig &config = DialogInterface::GetCurrentConfig();
    EXPECT_EQ(config.NumButtons, 1);
    EXPECT_EQ(config.Title, dialog_info);
    EXPECT_EQ(config.Button1TextHash, 0x417B2601u);
    EXPECT_EQ(config.Button1PressedMessage, 0x34DC1BECu);
    DialogInterface::DismissDialog(config.DialogHandle);
    fe.Service();
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// The delete menu's row stops at its choice and the card screens go over it; when they have
// deleted the profile and gone, the row answers the pad again: a move, then accept enters the card
// screens with the option moved to.
TEST_F(CardScreens, TheDeleteMenusRowTakesThePadAgainAfterADelete)
{
    Start();
    db.Db().bProfileLoaded = true;
    fe.feng.QueuePackagePush("MC_Deleteprofile.fng", 0, 0xFF, false);
    Pump();
    MemcardEnter("MC_Deleteprofile.fng", "MC_Deleteprofile.fng", MCF_Modal | MCO_Save, nullptr, nullptr, 0, 0);
    Pump();
    Press(1); // yes: "Rei" goes on the card
    ASSERT_TRUE(Run());
    ASSERT_EQ(fe.Top(), "MC_Deleteprofile.fng");

    auto *menu = Screen<UIDeleteProfile>("MC_Deleteprofile.fng");
    ASSERT_NE(menu, nullptr);
    menu->Options.SetInitialPos(2); // delete
    FEObject *deleteImage = menu->Options.GetCurrentOption()->FEngObject;
    menu->BaseNotify(FE_MSG_BUTTON_PRESSED, deleteImage, 1, 0);
    ASSERT_FALSE(menu->Options.ReactsToInput()) << "the row stops at its choice";
    Pump();
    ASSERT_EQ(gMemcardSetup.mOp & MCO_CommandMask, uint32_t(MCO_DeleteList));
    // The list waits on the player's pick.
    for (int i = 0; i < 400 && Screen<UIMemcardList>("MC_List.fng") == nullptr; ++i)
    {
        Ternmc::GCInterface::WorkerStep();
        card->Tick(16);
        Pump();
    }
    auto *list = Screen<UIMemcardList>("MC_List.fng");
    ASSERT_NE(list, nullptr);
    list->BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
    ASSERT_EQ(list->m_SaveGameList.GetNumData(), 1u);
    list->BaseNotify(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    list->BaseNotify(Msg::kMonitorOffInList, nullptr, 0, 0);
    log.clear();
    answerButton = 1; // yes to deleting it
    ASSERT_TRUE(Run());
    ASSERT_EQ(fe.Top(), "MC_Deleteprofile.fng") << "the card screens are gone";
    ASSERT_TRUE(Logged(kProfileChanged));
    EXPECT_TRUE(Logged(Msg::kSucceeded)) << "the profile was deleted";

    gMemcardSetup.Clear();
    const int at = menu->Options.GetCurrentIndex();
    menu->BaseNotify(FE_MSG_PAD_LEFT, nullptr, 1, 0);
    EXPECT_NE(menu->Options.GetCurrentIndex(), at) << "the move is taken";
    FEObject *image = menu->Options.GetCurrentOption()->FEngObject;
    menu->BaseNotify(FE_MSG_BUTTON_PRESSED, image, 1, 0);
    menu->BaseNotify(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(gMemcardSetup.mOp, 0x61u) << "accept enters the card screens to create";
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// An autosave over the profile's own save, in the card screens (the rival flow, the game won) and
// silent (the HUD's): once the overwrite is confirmed neither asks anything, "ready to save"
// included; before that, the first one turns into a save that asks to overwrite and is then ready
// to save (every message shown), and confirms the overwrite for the next.
TEST_F(CardScreens, AnAutoSaveAsksToOverwriteOnlyUntilTheOverwriteIsConfirmed)
{
    NumberedCardTexts();
    answerButton = 1; // yes to the overwrite
    pressFully = true;
    Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = true;
    auto held = [&]
    {
        Ternmc::GCDriver driver(testsupport::CardTestSystem());
        const Ternmc::CardID slotA{0, Ternmc::NGCSD_LIBRARY};
        Bytes bytes;
        const std::string fileName = std::string(MemoryCard::GetPrefix()) + "Rei";
        EXPECT_EQ(driver.Mount(slotA), Ternmc::CR_SUCCESS);
        EXPECT_EQ(testsupport::ReadCardSave(driver, slotA, fileName.c_str(), &bytes), Ternmc::CR_SUCCESS);
        driver.Unmount(slotA);
        return bytes;
    };
    const std::vector<std::string> none, overwriteThenReady = {"M25", "M26"};
    struct Case
    {
        const char *what;
        bool inCardScreens, confirmed;
        const std::vector<std::string> &shown;
    };
    const Case cases[] = {{"card screens, overwrite confirmed", true, true, none},
                          {"card screens, first autosave", true, false, overwriteThenReady},
                          {"silent, overwrite confirmed", false, true, none},
                          {"silent, first autosave", false, false, overwriteThenReady}};
    const std::vector<uint8_t> blank = folder.ReadImage(0);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        RestartOnBlankCard(blank);
        Profile().TheCareerSettings.CurrentCash = 1000;
        card->Save("Rei");
        ASSERT_TRUE(Run());
        db.Db().bAutoSaveOverwriteConfirmed = c.confirmed;

        for (const int cash : {2000, 3000})
        {
            SCOPED_TRACE(cash == 2000 ? "first" : "the next");
            Profile().TheCareerSettings.CurrentCash = cash;
            const Bytes live = ProfileBytes();
            log.clear();
            shownMessages.clear();
            if (c.inCardScreens)
            {
                MemcardEnter(nullptr, "MainMenu.fng", MCO_AutoSave | MCF_Switch, nullptr, nullptr, 0, 0);
                Pump();
            }
            else
                card->StartAutoSave(false);
            ASSERT_TRUE(Run(40000));
            Pump();
            EXPECT_EQ(shownMessages, cash == 2000 ? c.shown : none);
            EXPECT_TRUE(db.Db().bAutoSaveOverwriteConfirmed);
            EXPECT_EQ(Card(), nullptr) << "the card screens are left";
            EXPECT_EQ(fe.Top(), "MainMenu.fng");
            EXPECT_FALSE(card->m_bInAutoSave);
            EXPECT_EQ(held(), live) << "the card holds the autosave";
        }
    }
}
} // namespace memcard_screens_test

namespace memcard_screens_test
{
// Once the card screens' autosave has closed, the HUD's autosave is silent again: the autosave icon
// shows, nothing is asked, and a card that cannot take the save opens the card screens to say so
// rather than leaving the autosave waiting on an answer nobody is shown.
TEST_F(CardScreens, AnAutoSaveAfterTheCardScreensOnesIsSilentAgain)
{
    NumberedCardTexts();
    pressFully = true;
    Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = true;
    const std::vector<uint8_t> blank = folder.ReadImage(0);
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "the card full" : "room on the card");
        HostCardSetFaults(0, HostCardFaults{});
        RestartOnBlankCard(blank);
        card->Save("Rei");
        ASSERT_TRUE(Run());
        db.Db().bAutoSaveOverwriteConfirmed = true;
        MemcardEnter(nullptr, "MainMenu.fng", MCO_AutoSave | MCF_Switch, nullptr, nullptr, 0, 0);
        Pump();
        ASSERT_TRUE(Run(40000));
        Pump();
        ASSERT_EQ(Card(), nullptr);

        HostCardFaults faults;
        faults.fullBlocks = faults.fullEntries = full;
        HostCardSetFaults(0, faults);
        shownMessages.clear();
        answerButton = 1; // go on without saving
        card->StartAutoSave(false);
        EXPECT_TRUE(card->IsAutoSaveIconVisible()) << "the autosave icon";
        EXPECT_TRUE(Run(40000)) << "the autosave ends";
        Pump();
        EXPECT_FALSE(card->m_bInAutoSave);
        EXPECT_EQ(Card(), nullptr);
        EXPECT_EQ(fe.Top(), "MainMenu.fng");
        if (!full)
            EXPECT_EQ(shownMessages, std::vector<std::string>{}) << "nothing asked";
        else
            EXPECT_EQ(shownMessages, std::vector<std::string>{"M22"}) << "the card screens tell of the full card";
    }
}
} // namespace memcard_screens_test
