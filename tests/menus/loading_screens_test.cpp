// The loading screens: the choice of tip (the three special situations in order, then a seeded
// random draw by bin, category and flags), the tips screen's must-read wait and prompt, the
// controller layout's wheel rule, and the screens built in their reserved blocks.
#include "menus/loading_tips_entry.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/race_database_entry.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "support/hud_disc_writer.h"
#include "support/input_fixture.h"
#include "support/loading_disc_writer.h"
#include "support/loading_tips_fixture.h"
#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace loading_screens_test
{
constexpr uint32_t kShowAcceptPrompt = 0x9938A38F;
constexpr uint32_t kTipDescription = 0xC5FBC710;

class LoadingScreens : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        FEDatabase = &mDatabase;
        mFE.rig.makeScreens = true;
        mSavedSeed = bDefaultSeed;
        mSavedRealTimer = RealTimer;
        mSavedAllow = FEManager::Get()->bAllowControllerError;
    }
    void TearDown() override
    {
        mFE.Clear();
        mFE.rig.makeScreens = false;
        FEDatabase = nullptr;
        bDefaultSeed = mSavedSeed;
        LoadingTips::sTipSeedTaken = false;
        RealTimer = mSavedRealTimer;
        FEManager::Get()->bAllowControllerError = mSavedAllow;
        LoadingTips::mDoneLoading = 0;
        LoadingTips::mDoneShowingLoadingTips = 1;
        GameplayTest::TearDown();
    }
    // A race database (one bin of one race) without a start-up race.
    void Races()
    {
        PutPack(testsupport::OneRacePack());
        StartUp();
        ASSERT_NE(GRaceDatabase::mObj, nullptr);
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    void OneCareerCar(int busted)
    {
        FEPlayerCarDB &stable = mDatabase.GetUserProfile(0)->PlayersCarStable;
        testsupport::OneCareerCar(stable, Career(), busted);
        ASSERT_EQ(stable.GetNumAvailableCareerCars(), 1);
    }
    // Every row drawn in many seeded draws.
    std::set<int> Draws(int type)
    {
        bSetRandomSeed(0x1234, &bDefaultSeed);
        LoadingTips::sTipSeedTaken = false;
        std::set<int> rows;
        for (int i = 0; i < 400; ++i)
            rows.insert(LoadingTips::WhatTipScreenShouldIUseToday(type));
        return rows;
    }
    // The tips package with its description string.
    LoadingTips *PushTip(int tip)
    {
        testsupport::FngPackage package = testsupport::ScreenPackage(LoadingTips::kPackage);
        testsupport::FngObject description;
        description.type = FE_String;
        description.guid = 900;
        description.nameHash = kTipDescription;
        description.tags = {testsupport::fng::StringBufferLength(64)};
        package.objects.push_back(description);
        mFE.rig.AddPackage(LoadingTips::kPackage, package.Write());
        mFE.feng.QueuePackagePush(LoadingTips::kPackage, tip, 0xFF, false);
        mFE.Service();
        return dynamic_cast<LoadingTips *>(FEngFindScreen(LoadingTips::kPackage));
    }
    static void Tick(MenuScreen *screen) { screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0); }
    size_t Prompts()
    {
        mFE.Service();
        return mFE.rig.Deliveries(kShowAcceptPrompt).size();
    }

    cFrontendDatabase mDatabase;
    testsupport::FEngQueueRig mFE;
    unsigned int mSavedSeed = 0;
    Timer mSavedRealTimer;
    bool mSavedAllow = false;
};

TEST_F(LoadingScreens, TheThreeSituationsAreTestedInOrderBeforeARandomTip)
{
    Races();
    mDatabase.SetGameMode(eFE_GAME_MODE_CAREER);
    // The last car on its last strike wins over the map tip that also applies.
    Career().SpecialFlags = CS_CAREER_STARTED | CS_INTRO_DONE;
    OneCareerCar(2);
    EXPECT_EQ(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              GAME_TIP_LAST_CAR_AND_2_STRIKES);
    EXPECT_FALSE(Career().Has(CS_MAP_LOADING_TIP_DONE)) << "the map tip was not reached";

    // One strike fewer: the map tip, once per profile.
    OneCareerCar(1);
    EXPECT_EQ(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              GAME_TIP_MAP_INTRO_TIP);
    EXPECT_TRUE(Career().Has(CS_MAP_LOADING_TIP_DONE));
    EXPECT_NE(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              GAME_TIP_MAP_INTRO_TIP);

    // Into the safehouse after a rival, before the introduction is done: the intro tip.
    Career().SpecialFlags = CS_CAREER_STARTED;
    mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    EXPECT_EQ(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_FE), GAME_TIP_INTRO_TIP);
    Career().SpecialFlags = CS_CAREER_STARTED | CS_INTRO_DONE;
    EXPECT_EQ(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_FE), GAME_TIP_NONE)
        << "loading the front end never draws a random tip";

    // Outside the career none of the three applies.
    mDatabase.ResetGameMode();
    Career().SpecialFlags = 0;
    OneCareerCar(2);
    EXPECT_NE(LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              GAME_TIP_LAST_CAR_AND_2_STRIKES);
}

TEST_F(LoadingScreens, RandomTipsFitTheBinTheRacesAndTheLoad)
{
    // Without a race database only the controller layout fits.
    Career().SpecialFlags = CS_CAREER_STARTED | CS_INTRO_DONE | CS_MAP_LOADING_TIP_DONE;
    Career().SetCurrentBin(14);
    EXPECT_EQ(Draws(LoadingScreen::LS_LOADING_GAME_FROM_FE), std::set<int>{GAME_TIP_USE_CONTROLLER_CONFIG});

    Races();
    // Bin 14: the rows whose bins hold bit 14, and the controller layout that fits every bin.
    EXPECT_EQ(Draws(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              (std::set<int>{3, 5, 6, 7, 9, 14, 15, 16, 18, 19, 25, 27}));
    // A career not started draws from bins 13 to 16.
    Career().SpecialFlags = 0;
    Career().SetCurrentBin(2);
    EXPECT_EQ(Draws(LoadingScreen::LS_LOADING_GAME_FROM_FE),
              (std::set<int>{3, 4, 5, 6, 7, 9, 13, 14, 15, 16, 18, 19, 20, 25, 27}));
    EXPECT_EQ(Draws(LoadingScreen::LS_LOADING_FE), std::set<int>{GAME_TIP_NONE});
    // The draws leave the general generator's stream to the race.
    const unsigned int seed = bDefaultSeed;
    LoadingTips::WhatTipScreenShouldIUseToday(LoadingScreen::LS_LOADING_GAME_FROM_FE);
    EXPECT_EQ(bDefaultSeed, seed);
}

TEST_F(LoadingScreens, TipRowsOutsideTheTipsScreensShowTheHidingSpots)
{
    EXPECT_STREQ(LoadingTips::GetGameTip(GAME_TIP_STRIKEOUT)->Name, "TIP_STRIKEOUT");
    EXPECT_EQ(LoadingTips::GetGameTip(GAME_TIP_STRIKEOUT)->Bin, 0x1F80u);
    for (int tip : {-1, 27, 28, 200})
        EXPECT_EQ(LoadingTips::GetGameTip(tip), &GameTipInfoTable[GAME_TIP_HIDING_SPOTS]) << tip;
}

// The disc's language file gives every tip the screen can show a header and a description of its
// own, under the labels the screen asks for: a sentence that tells the player something, not the
// tip's name again.
TEST(LoadingTipTexts, EveryTipHasAHeaderAndASentenceOnTheDisc)
{
    std::map<uint32_t, std::string> labels;
    for (const auto &[hash, text] : testsupport::LoadingLabels())
        labels[hash] = text;
    for (int tip = 0; tip <= GAME_TIP_STRIKEOUT; ++tip)
    {
        const char *name = GameTipInfoTable[tip].Name;
        const auto header = labels.find(FEngHashString("%s_HEADER", name));
        const auto description = labels.find(FEngHashString("%s_DESC", name));
        ASSERT_NE(header, labels.end()) << name;
        ASSERT_NE(description, labels.end()) << name;
        EXPECT_FALSE(header->second.empty()) << name;
        std::istringstream words(description->second);
        int count = 0;
        for (std::string word; words >> word;)
            ++count;
        EXPECT_GE(count, 8) << name << ": " << description->second;
    }
}

// A tip is shown whichever steering the player drives with: a button it names does the same with
// the main stick steering ("drive_analog" and the HUD's "hud") as with the cross steering ("drive"
// and "hud_analog", where the main stick's left and right are the HUD's). A tip that names a
// control this table does not know fails too, so that a new one is checked.
TEST(LoadingTipTexts, EveryButtonATipNamesDoesTheSameUnderEitherSteering)
{
    static const std::pair<const char *, const char *> kButtons[] = {
        {"PRESS UP ON THE D-PAD", "DUp"},
        {"PRESS DOWN ON THE D-PAD", "DDown"},
        {"PRESS LEFT ON THE D-PAD", "DLeft"},
        {"PRESS RIGHT ON THE D-PAD", "DRight"},
    };
    testsupport::ControllerCollections controls = testsupport::HudControls();
    controls.merge(testsupport::DrivingControls());
    const auto actions = [&controls](std::initializer_list<const char *> collections, const char *scalar) {
        std::set<std::string> bound;
        for (const char *collection : collections)
            for (const testsupport::ControllerBinding &binding : controls.at(collection))
                if (binding.scalar == scalar)
                    bound.insert(binding.action);
        return bound;
    };
    std::map<uint32_t, std::string> labels;
    for (const auto &[hash, text] : testsupport::LoadingLabels())
        labels[hash] = text;
    for (int tip = 0; tip <= GAME_TIP_STRIKEOUT; ++tip)
    {
        const char *name = GameTipInfoTable[tip].Name;
        std::string text = labels.at(FEngHashString("%s_DESC", name));
        for (const auto &[phrase, scalar] : kButtons)
        {
            const size_t at = text.find(phrase);
            if (at == std::string::npos)
                continue;
            const std::set<std::string> stick = actions({"hud", "drive_analog"}, scalar);
            EXPECT_FALSE(stick.empty()) << name << ": " << phrase;
            EXPECT_EQ(stick, actions({"hud_analog", "drive"}, scalar)) << name << ": " << phrase;
            text.erase(at, std::string(phrase).size());
        }
        for (const char *control : {"D-PAD", "STICK", "BUTTON", "TRIGGER", "PRESS"})
            EXPECT_EQ(text.find(control), std::string::npos) << name << " names a control: " << text;
    }
}

TEST_F(LoadingScreens, AMustReadTipPromptsForAcceptOnlyAfterLoadingAndFiveSeconds)
{
    RealTimer = Timer(100 * Timer::kTicksPerSecond);
    LoadingTips *tips = PushTip(GAME_TIP_LAST_CAR_AND_2_STRIKES);
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(LoadingTips::IsDoneShowingLoadingTips());
    EXPECT_EQ(tips->DisplayTime.GetPackedTime(), Timer::kNoTime);
    // Before the picture has come nothing counts.
    LoadingTips::SetDoneLoading(true);
    RealTimer = Timer(200 * Timer::kTicksPerSecond);
    Tick(tips);
    EXPECT_EQ(Prompts(), 0u);

    LoadingTips_FinishLoadingTexBridge(nullptr);
    EXPECT_EQ(tips->DisplayTime, RealTimer);
    FEString *description = FEngFindString(LoadingTips::kPackage, kTipDescription);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->LabelHash, bStringHash("TIP_STRIKEOUT_DESC"));
    LoadingTips::SetDoneLoading(false);
    RealTimer = Timer(210 * Timer::kTicksPerSecond);
    Tick(tips);
    EXPECT_EQ(Prompts(), 0u) << "still loading";
    LoadingTips::SetDoneLoading(true);
    RealTimer = Timer(205 * Timer::kTicksPerSecond);
    Tick(tips);
    EXPECT_EQ(Prompts(), 0u) << "5 s exactly";
    RealTimer = Timer(205 * Timer::kTicksPerSecond + 4);
    FEManager::Get()->bAllowControllerError = false;
    Tick(tips);
    Tick(tips);
    EXPECT_EQ(Prompts(), 1u) << "once";
    EXPECT_TRUE(FEManager::Get()->bAllowControllerError);
    EXPECT_FALSE(LoadingTips::IsDoneShowingLoadingTips());
    tips->NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_TRUE(LoadingTips::IsDoneShowingLoadingTips());
    EXPECT_FALSE(FEManager::Get()->bAllowControllerError);
}

TEST_F(LoadingScreens, AFillerTipIsDoneAtOnceAndIgnoresPresses)
{
    LoadingTips *tips = PushTip(GAME_TIP_SMS);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(LoadingTips::IsDoneShowingLoadingTips());
    LoadingTips::mDoneShowingLoadingTips = 0;
    tips->NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_FALSE(LoadingTips::IsDoneShowingLoadingTips());
}

TEST_F(LoadingScreens, AWheelResetsTheControllerConfigurationToTheFirst)
{
    PlayerSettings &settings = mDatabase.GetUserProfile(0)->GetOptions()->ThePlayerSettings[0];
    for (bool wheel : {false, true})
    {
        testsupport::TestInputDevice device(0, {});
        device.SetWheel(wheel);
        testsupport::InstalledDevices installed({&device});
        settings.Config = 3;
        settings.DriveWithAnalog = false;
        mFE.feng.QueuePackagePush("Loading_Controller.fng", 0, 0xFF, false);
        mFE.Service();
        auto *screen = dynamic_cast<LoadingControllerScreen *>(FEngFindScreen("Loading_Controller.fng"));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(settings.Config, wheel ? 0 : 3);
        EXPECT_EQ(screen->WhichControllerTexture, wheel ? 0xB511476Bu : 0xED543BACu);
        mFE.Clear();
    }
}

TEST_F(LoadingScreens, EachScreenIsBuiltInItsOneReservedBlock)
{
    LoadingScreen::InitLoadingScreen();
    void *block = LoadingScreen::sBlock;
    ASSERT_NE(block, nullptr);
    LoadingScreen::InitLoadingScreen();
    EXPECT_EQ(LoadingScreen::sBlock, block) << "reserved once";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(LoadingScreen), 0u);
    for (int i = 0; i < 2; ++i)
    {
        bSawLoadingScreen = false;
        mFE.feng.QueuePackagePush("Loading.fng", 0, 0xFF, false);
        mFE.Service();
        EXPECT_EQ(static_cast<void *>(FEngFindScreen("Loading.fng")), block);
        EXPECT_TRUE(bSawLoadingScreen);
        mFE.Clear();
    }
    // A second one while the first lives would overwrite it: that package gets no screen.
    mFE.feng.QueuePackagePush("Loading.fng", 0, 0xFF, false);
    mFE.feng.QueuePackagePush("WS_Loading.fng", 0, 0xFF, false);
    mFE.Service();
    EXPECT_EQ(static_cast<void *>(FEngFindScreen("Loading.fng")), block);
    EXPECT_EQ(FEngFindScreen("WS_Loading.fng"), nullptr);
}
} // namespace loading_screens_test
