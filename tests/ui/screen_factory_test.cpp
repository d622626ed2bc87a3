/*
 * Checks the table that turns a package name into a screen, and the small store that remembers the
 * last button of each screen. Lookups go by the upper-case hash of the file name, and for some
 * packages the class that is built depends on the game mode in FEDatabase. The table, the store
 * and FEDatabase are all global, so tests that change them restore or clear them before they
 * finish.
 */
#include "ui/screen_factory.h"

#include "menus/loading_tips_entry.h"
#include "menus/ui_main.h"
#include "profile/fe_database_entry.h"
#include "support/event_queue.h"
#include "ui/fe_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace screen_factory_test
{
// Separates three outcomes: a row with a creator, a row whose creator is null, such as
// DiscError.fng, and no row at all. The last two both yield no screen, but only the lookup tells
// them apart. The set drops duplicates, so a repeated name would bring the count below 137.
TEST(ScreenFactory, TheTableHas137DistinctRowsAndNineWithoutAScreen)
{
    std::set<std::string> names;
    int withoutCreator = 0;
    for (const ScreenFactoryDatum &row : ScreenFactoryData)
    {
        names.insert(row.FEngPackageFilename);
        withoutCreator += row.ConstructorFunction == nullptr;
    }
    EXPECT_EQ(names.size(), 137u);
    EXPECT_EQ(withoutCreator, 9);
    EXPECT_EQ(FindScreenCreateData(FEHashUpper("mainmenu.FNG")), &ScreenFactoryData[0]);
    ASSERT_NE(FindScreenCreateData(FEHashUpper("DiscError.fng")), nullptr);
    EXPECT_EQ(FindScreenCreateData(FEHashUpper("DiscError.fng"))->ConstructorFunction, nullptr);
    EXPECT_EQ(FindScreenCreateData(FEHashUpper("NoSuch.fng")), nullptr);
    EXPECT_EQ(ScreenFactory(FEHashUpper("DiscError.fng"), nullptr, 0), nullptr) << "no creator, no screen";
}

// Builds the screen, names its class and deletes it again. The text of typeid names depends on the
// compiler, so they are searched for a substring instead of compared. An empty result means either
// that no screen was made or that its class is not one known here.
std::string ClassOf(const char *package)
{
    std::unique_ptr<MenuScreen> screen(ScreenFactory(FEHashUpper(package), nullptr, 0));
    // The pause menu is a screen of its own now (hud/pause_menu.h, whose messages clash with the
    // menus' header included here): known by its type's name.
    const MenuScreen *made = screen.get();
    // The null test must come first, because typeid throws on a dereferenced null pointer to a
    // polymorphic type.
    if (made != nullptr && std::string(typeid(*made).name()).find("PauseMenu") != std::string::npos)
        return "PauseMenu";
    for (const char *name :
         {"UIQRModeSelect", "UIQRMainMenu", "UIOptionsMain", "UIOptionsTrailers", "uiCareerCrib", "uiCareerManager"})
        if (made != nullptr && std::string(typeid(*made).name()).find(name) != std::string::npos)
            return name;
    auto *plain = dynamic_cast<PlainMenuScreen *>(screen.get());
    return plain ? plain->GetClassName() : "";
}

struct ModeCase
{
    unsigned int mode;
    eOptionsCategory category;
    const char *subMenu;
    const char *pauseMenu;
};

// Modes are bits that can be combined, and the pairs show which one wins. Career with quick race
// gives uiCareerCrib, and mode select with quick race gives UIQRModeSelect. Options beats career,
// and there the category TRAILERS changes the submenu from UIOptionsMain to UIOptionsTrailers but
// leaves the pause menu alone.
TEST(ScreenFactory, TheSubMenuAndThePauseMenuFollowTheGameMode)
{
    const ModeCase cases[] = {
        {eFE_GAME_MODE_CAREER | eFE_GAME_MODE_QUICK_RACE, OC_AUDIO, "uiCareerCrib", "PauseMenu"},
        {eFE_GAME_MODE_CAREER_MANAGER | eFE_GAME_MODE_MODE_SELECT, OC_AUDIO, "uiCareerManager", "PauseMenu"},
        {eFE_GAME_MODE_MODE_SELECT | eFE_GAME_MODE_QUICK_RACE, OC_AUDIO, "UIQRModeSelect", "PauseMenu"},
        {eFE_GAME_MODE_QUICK_RACE, OC_AUDIO, "UIQRMainMenu", "PauseMenu"},
        {eFE_GAME_MODE_NONE, OC_AUDIO, "UIOptionsMain", "PauseMenu"},
        {eFE_GAME_MODE_OPTIONS | eFE_GAME_MODE_CAREER, OC_AUDIO, "UIOptionsMain", "UIOptionsMain"},
        {eFE_GAME_MODE_OPTIONS | eFE_GAME_MODE_CAREER, OC_TRAILERS, "UIOptionsTrailers", "UIOptionsMain"},
    };
    testsupport::EventBuffer events; // the loading screen sets the sound state by an event
    cFrontendDatabase database;
    FEDatabase = &database;
    for (const ModeCase &c : cases)
    {
        database.FEGameMode = c.mode;
        database.GetUserProfile(0)->GetOptions()->CurrentCategory = c.category;
        EXPECT_EQ(ClassOf("MainMenu_Sub.fng"), c.subMenu) << std::hex << c.mode;
        EXPECT_EQ(ClassOf("Pause_Main.fng"), c.pauseMenu) << std::hex << c.mode;
    }
    // Cleared before the local database goes out of scope. The two screens below are therefore
    // built without a database.
    FEDatabase = nullptr;
    std::unique_ptr<MenuScreen> mainMenu(ScreenFactory(FEHashUpper("MainMenu.fng"), nullptr, 0));
    EXPECT_NE(dynamic_cast<UIMain *>(mainMenu.get()), nullptr);
    std::unique_ptr<MenuScreen> loading(ScreenFactory(FEHashUpper("WS_Loading.fng"), nullptr, 0));
    EXPECT_NE(dynamic_cast<LoadingScreen *>(loading.get()), nullptr);
}

MenuScreen *CreateOther(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "Other");
}

// The name is matched without regard to case, and a name that has no row is ignored. A null
// callback removes the creator but keeps the row. The checks are EXPECT, not ASSERT, so a failure
// still reaches the copy that restores the table.
TEST(ScreenFactory, SetCreateCallbackIgnoresCaseAndAddsNoRow)
{
    ScreenFactoryDatum saved[kNumScreenFactoryRows];
    memcpy(saved, ScreenFactoryData, sizeof(saved));
    FEngSetCreateCallback("DIALOG.FNG", CreateOther);
    FEngSetCreateCallback("NotInTheTable.fng", CreateOther);
    EXPECT_EQ(ClassOf("Dialog.fng"), "Other");
    EXPECT_EQ(FindScreenCreateData(FEHashUpper("NotInTheTable.fng")), nullptr);
    FEngSetCreateCallback("Dialog.fng", nullptr);
    EXPECT_EQ(ClassOf("Dialog.fng"), "");
    memcpy(ScreenFactoryData, saved, sizeof(saved));
}

// The button store is global, so it is emptied on both sides of a test. It needs a database
// because the current game mode is part of each entry's key.
class LastButton : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FEngClearLastButtons();
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        FEngClearLastButtons();
        FEDatabase = nullptr;
    }
    cFrontendDatabase mDatabase;
};

// Options.fng takes two entries, one for each mode, and the 48 screens bring the total to 50.
TEST_F(LastButton, OneEntryPerScreenAndGameModeUpTo50)
{
    mDatabase.FEGameMode = eFE_GAME_MODE_CAREER;
    FEngSetLastButton("Options.fng", 3);
    EXPECT_EQ(FEngGetLastButton("OPTIONS.FNG"), 3);
    FEngSetLastButton("Options.fng", 4);
    EXPECT_EQ(FEngGetLastButton("Options.fng"), 4) << "the entry of the mode is updated";
    mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    EXPECT_EQ(FEngGetLastButton("Options.fng"), 0) << "remembered under another mode";
    FEngSetLastButton("Options.fng", 1); // a second entry
    EXPECT_EQ(FEngGetLastButton("Options.fng"), 1);
    mDatabase.FEGameMode = eFE_GAME_MODE_CAREER;
    EXPECT_EQ(FEngGetLastButton("Options.fng"), 4);

    // 48 more screens fill the table; the 51st entry is not kept.
    char name[32];
    for (int i = 0; i < 48; ++i)
    {
        snprintf(name, sizeof(name), "Screen%02d.fng", i);
        // Stores i + 1 so that no screen remembers 0, which is also the answer for a screen
        // without an entry.
        FEngSetLastButton(name, static_cast<uint8_t>(i + 1));
    }
    EXPECT_EQ(FEngGetLastButton("Screen47.fng"), 48);
    FEngSetLastButton("TheFiftyFirst.fng", 9);
    EXPECT_EQ(FEngGetLastButton("TheFiftyFirst.fng"), 0);
    FEngSetLastButton("Screen00.fng", 7);
    EXPECT_EQ(FEngGetLastButton("Screen00.fng"), 7) << "a full table still updates its entries";
}
} // namespace screen_factory_test
