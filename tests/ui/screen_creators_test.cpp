// The factory builds the dialog and keyboard screens when their packages are pushed through the
// package queue on the game's own interface and package manager.
#include "base/chunk.h"
#include "profile/fe_database_entry.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_keyboard.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_game_interface.h"
#include "ui/fengine.h"
#include "ui/screen_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace screen_creators_test
{
using namespace testsupport;

// Global because the factory builds the opener through a plain function pointer, which leaves no
// way to hand it a log. SetUp clears it before the opener is pushed.
std::vector<uint32_t> gOpenerLog;

class Opener : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    void NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t) override { gOpenerLog.push_back(msg); }
};

// Has the signature the factory table expects. The new screen belongs to whoever called the
// factory.
MenuScreen *CreateOpener(ScreenConstructorData *sd)
{
    return new Opener(sd);
}

// The three packages share this layout and differ only by name, which is written as both package
// name and file name. The button's hash is the one the dialog test later uses to find the object
// it presses.
std::vector<uint8_t> Package(const std::string &name)
{
    FngPackage p;
    p.name = name;
    p.fileName = name;
    FngObject button;
    button.type = 1;
    button.guid = 1;
    button.nameHash = 0xB8A7C6CC; // "BUTTON1"
    button.flags = FF_IsButton;
    p.buttonCount = 1;
    p.objects.push_back(button);
    return p.Write();
}

// Swaps the engine, interface, database and factory rows for its own, then puts them back. mGame
// is declared before mFEng because the engine is constructed with its address.
class ScreenCreators : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FEPackageManager::Init();
        // The whole table is saved before FEngSetCreateCallback overwrites the MainMenu.fng row,
        // since other tests use the same table.
        memcpy(mSavedRows, ScreenFactoryData, sizeof(mSavedRows));
        mSavedFEng = cFEng::mInstance;
        mSavedInterface = cFEngGameInterface::pInstance;
        mSavedDatabase = FEDatabase;
        cFEngGameInterface::pInstance = &mGame;
        // The engine already knows the interface from its constructor; this gives the interface
        // the way back.
        mGame.SetEngine(mFEng.mFEng);
        cFEng::mInstance = &mFEng;
        FEDatabase = &mDatabase;
        FEngSetCreateCallback("MainMenu.fng", CreateOpener);
        for (const char *name : {"MainMenu.fng", "Dialog.fng", "Keyboard_GC.fng"})
        {
            // The bytes are kept because TearDown must unload the same addresses that were loaded
            // here. When mChunks grows, the inner vectors are moved and their heap buffers stay
            // where they are.
            mChunks.push_back(FEPlainPackageChunk(Package(name)));
            ASSERT_EQ(LoaderFEngPackage(reinterpret_cast<bChunk *>(mChunks.back().data())), 1);
        }
        gOpenerLog.clear();
        // A push is only queued; the service call carries it out, so the opener exists before the
        // test body starts.
        mFEng.QueuePackagePush("MainMenu.fng", 0, 0xFF, false);
        mFEng.ServiceFengOnly();
    }
    void TearDown() override
    {
        // Dismisses the current dialog first, then pops the opener, so the screens go before the
        // chunks their packages came from. Chunks are unloaded in reverse order of loading. The
        // globals are restored last, because the steps above still work on this fixture's engine.
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFEng.QueuePackagePop(0);
        mFEng.ServiceFengOnly();
        for (auto it = mChunks.rbegin(); it != mChunks.rend(); ++it)
            UnloaderFEngPackage(reinterpret_cast<bChunk *>(it->data()));
        memcpy(ScreenFactoryData, mSavedRows, sizeof(mSavedRows));
        cFEng::mInstance = mSavedFEng;
        cFEngGameInterface::pInstance = mSavedInterface;
        FEDatabase = mSavedDatabase;
    }

    ScreenFactoryDatum mSavedRows[kNumScreenFactoryRows];
    cFEngGameInterface mGame;
    cFEng mFEng{&mGame};
    cFrontendDatabase mDatabase;
    std::vector<std::vector<uint8_t>> mChunks;
    cFEng *mSavedFEng = nullptr;
    cFEngGameInterface *mSavedInterface = nullptr;
    cFrontendDatabase *mSavedDatabase = nullptr;
};

// Follows a dialog from request to answer. ShowDialog only queues the package, and after one
// service pass the factory's screen holds the same button count and handle as the request.
// Pressing the first button should close the dialog and send 0x5151 to the parent named in the
// config.
TEST_F(ScreenCreators, ADialogPushedGetsItsScreenAndItsAnswerReachesTheOpener)
{
    feDialogConfig config;
    config.ParentPackage = "MainMenu.fng";
    config.NumButtons = 2;
    config.Button1PressedMessage = 0x5151;
    const int handle = DialogInterface::ShowDialog(&config);
    mFEng.ServiceFengOnly();
    auto *screen = dynamic_cast<feDialogScreen *>(FEPackageManager::FindScreen("Dialog.fng"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetConfig().NumButtons, 2);
    EXPECT_EQ(screen->GetConfig().DialogHandle, handle);
    screen->NotificationMessage(FE_MSG_BUTTON_PRESSED, mFEng.FindPackage("Dialog.fng")->FindObjectByHash(0xB8A7C6CC),
                                0, 0);
    // The close and the answer go through queues, so two passes are run before the results are
    // checked.
    mFEng.ServiceFengOnly();
    mFEng.ServiceFengOnly();
    EXPECT_EQ(FEPackageManager::FindScreen("Dialog.fng"), nullptr);
    ASSERT_FALSE(gOpenerLog.empty());
    // Searched for, not compared with the whole log, as the opener may have received other
    // messages too.
    EXPECT_NE(std::find(gOpenerLog.begin(), gOpenerLog.end(), 0x5151u), gOpenerLog.end());
}

// The opener's request travels through the fixture's database to the keyboard screen, which must
// come up with the text REI and the limit of 12. Start then finishes the entry, and the opener is
// told by FE_MSG_KEYBOARD_ACCEPT.
TEST_F(ScreenCreators, AKeyboardRequestGetsTheKeyboard)
{
    MenuScreen *opener = FEPackageManager::FindScreen("MainMenu.fng");
    ASSERT_NE(opener, nullptr);
    ASSERT_TRUE(opener->FEngBeginTextInput(0, 1, "REI", "NAME", 12));
    mFEng.ServiceFengOnly();
    auto *keyboard = dynamic_cast<FEKeyboard *>(FEPackageManager::FindScreen("Keyboard_GC.fng"));
    ASSERT_NE(keyboard, nullptr);
    // The global must point at the very screen the package manager found.
    EXPECT_EQ(gFEKeyboard, keyboard);
    EXPECT_STREQ(keyboard->GetText(), "REI");
    EXPECT_EQ(keyboard->GetMaxLength(), 12);
    keyboard->NotificationMessage(FE_MSG_PAD_START, nullptr, 0, 0);
    mFEng.ServiceFengOnly();
    mFEng.ServiceFengOnly();
    EXPECT_EQ(FEPackageManager::FindScreen("Keyboard_GC.fng"), nullptr);
    EXPECT_NE(std::find(gOpenerLog.begin(), gOpenerLog.end(), FE_MSG_KEYBOARD_ACCEPT), gOpenerLog.end());
}
} // namespace screen_creators_test
