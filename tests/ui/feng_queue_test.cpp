// The package command queue: the game's rules over the engine's stack, in a race and in the
// front end, with error packages.
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/feng.h"
#include "ui/fengine.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class FEngQueue : public testing::Test
{
  protected:
    void SetUp() override
    {
        mSavedState = TheGameFlowManager.GetState();
        FEManager::Get()->mPauseRequests = 0;
        cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, false);
        g_pJVXSound = &mSound;
    }
    void TearDown() override
    {
        TheGameFlowManager.SetState(mSavedState);
        cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, false);
        SetSoundControlState(false, SNDSTATE_ERROR, "test");
        g_pJVXSound = nullptr;
    }
    // "name priority" from the lowest priority up.
    std::vector<std::string> Stack()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            rows.push_back(mFE.PackageName(i) + " " + std::to_string(mFE.Priority(i)));
        return rows;
    }
    int Pauses() const { return FEManager::Get()->mPauseRequests; }
    bool PadsOn() const { return cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll); }

    testsupport::FEngQueueRig mFE;
    JVXSound mSound;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
};

TEST_F(FEngQueue, InARaceTheFirstScreenPausesAndBringsTheBackground)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("Pause_Main.fng", 7, 0x1, false);
    EXPECT_EQ(Pauses(), 1);
    EXPECT_TRUE(PadsOn());
    EXPECT_EQ(Stack(), (std::vector<std::string>{"InGameBackground.fng 0", "Pause_Main.fng 1"}));
    EXPECT_EQ(mFE.Arg(1), 7);
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Pause_Main.fng"));
    EXPECT_FALSE(mFE.feng.IsPackageInControl("pause_main.fng")) << "names compare exactly";

    mFE.feng.QueuePackagePush("Options.fng", 0, 0x1, false);
    EXPECT_EQ(Pauses(), 1);
    EXPECT_EQ(mFE.Count("InGameBackground.fng"), 1);
    EXPECT_EQ(mFE.NumPackages(), 3);

    mFE.feng.QueuePackagePop(0);
    EXPECT_EQ(Pauses(), 0) << "the pop that empties the stack lifts the pause";
    EXPECT_FALSE(PadsOn());
    EXPECT_EQ(mFE.NumPackages(), 0) << "the background is a screen too";
}

// A screen that pops itself alone (one pop) over the race's background takes the background with
// it and lifts the pause; over another screen it leaves both. A screen pushed in the same frame as
// that pop brings a background of its own.
TEST_F(FEngQueue, TheLastScreensOwnPopTakesTheBackground)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("Pause_Main.fng", 0, 0x1, false);
    mFE.feng.QueuePackagePush("InGameDialog.fng", 0, 0x1, false);
    ASSERT_EQ(mFE.NumPackages(), 3);
    mFE.feng.QueuePackagePop(1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"InGameBackground.fng 0", "Pause_Main.fng 1"}));
    EXPECT_EQ(Pauses(), 1);
    mFE.feng.QueuePackagePop(1);
    EXPECT_EQ(Pauses(), 0);
    EXPECT_FALSE(PadsOn());
    EXPECT_EQ(Stack(), std::vector<std::string>{});

    mFE.feng.QueuePackagePush("PostRace_MilestoneRewards.fng", 0, 0x1, false);
    ASSERT_EQ(mFE.NumPackages(), 2);
    mFE.feng.QueuePackagePop(1);
    mFE.feng.QueuePackagePush("PostRace_Pursuit.fng", 0, 0x1, false);
    EXPECT_EQ(Pauses(), 1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"InGameBackground.fng 0", "PostRace_Pursuit.fng 1"}));
    mFE.feng.QueuePackagePop(0);
    EXPECT_EQ(Pauses(), 0);

    // Out of a race nothing brings the background, and one pop takes one screen.
    mFE.Service();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    mFE.feng.QueuePackagePush("A.fng", 0, 0x1, false);
    mFE.feng.QueuePackagePush("B.fng", 0, 0x1, false);
    mFE.feng.QueuePackagePop(1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A.fng 0"}));
    mFE.feng.QueuePackagePop(0);
}

TEST_F(FEngQueue, ASwitchInARaceFollowsTheSameRules)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackageSwitch("WorldMapMain.fng", 3, 0x1, false);
    EXPECT_EQ(Pauses(), 1);
    // The switch replaces what holds control when it runs: the background queued before it.
    EXPECT_EQ(Stack(), (std::vector<std::string>{"WorldMapMain.fng 0"}));
    EXPECT_EQ(mFE.Arg(0), 3);
    mFE.feng.QueuePackageSwitch("Pause_Main.fng", 0, 0x1, false);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Pause_Main.fng 0"})) << "replaced";
    EXPECT_EQ(Pauses(), 1);
    mFE.feng.QueuePackagePop(0);
    EXPECT_EQ(Pauses(), 0);
}

// A screen that cannot be loaded, asked in a race with no screen up, would leave the background
// it brought holding the pads over a paused race: the background goes and the pause with it.
TEST_F(FEngQueue, AScreenThatCannotComeUpInARaceLeavesNoPauseBehind)
{
    const std::vector<uint8_t> broken = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k', 'a', 'g', 'e'};
    mFE.rig.AddPackage("Broken.fng", broken);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    for (const bool switching : {true, false})
    {
        SCOPED_TRACE(switching ? "switch" : "push");
        if (switching)
            mFE.feng.QueuePackageSwitch("Broken.fng", 0, 0x1, false);
        else
            mFE.feng.QueuePackagePush("Broken.fng", 0, 0x1, false);
        EXPECT_EQ(Pauses(), 1);
        mFE.Service(); // the commands carried out: the background alone is left, its pop queued
        EXPECT_EQ(Stack(), std::vector<std::string>{});
        EXPECT_EQ(Pauses(), 0);
        EXPECT_FALSE(PadsOn());
    }
    // The next screen pauses again; a refused switch from it keeps it, its background and the pause.
    mFE.feng.QueuePackagePush("Pause_Main.fng", 0, 0x1, false);
    mFE.feng.QueuePackageSwitch("Broken.fng", 0, 0x1, false);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"InGameBackground.fng 0", "Pause_Main.fng 1"}));
    EXPECT_EQ(Pauses(), 1);
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Pause_Main.fng"));
    mFE.feng.QueuePackagePop(0);
    EXPECT_EQ(Pauses(), 0);

    // Without a background to load, the refused switch leaves no screen at all: the pause goes too.
    mFE.Service();
    mFE.rig.AddPackage(cFEng::kInGameBackground, broken);
    mFE.feng.QueuePackageSwitch("Broken.fng", 0, 0x1, false);
    EXPECT_EQ(Pauses(), 1);
    mFE.Service();
    EXPECT_EQ(Stack(), std::vector<std::string>{});
    EXPECT_EQ(Pauses(), 0);
    EXPECT_FALSE(PadsOn());
}

TEST_F(FEngQueue, ServiceRunsTheFramesRealTimeInUITicks)
{
    mFE.feng.PushNoControlPackage("A.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
    FEObject *black = FEngSetScript("A.fng", testsupport::kScreenBlack, testsupport::kScreenBlackScripts[0], true);
    ASSERT_NE(black, nullptr);
    const float saved = RealTimeElapsed;
    RealTimeElapsed = 0.05f;
    mFE.feng.Service();
    EXPECT_EQ(black->pCurrentScript->CurTime, 60) << "1200 ticks a second";
    mFE.feng.ServiceFengOnly();
    EXPECT_EQ(black->pCurrentScript->CurTime, 60) << "no time passes";
    RealTimeElapsed = saved;
}

TEST_F(FEngQueue, SuppressedAndFrontEndPushesNeverPause)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("PhotoFinish.fng", 0, 0x1, true);
    EXPECT_EQ(Pauses(), 0);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PhotoFinish.fng 0"}));
    mFE.feng.QueuePackagePop(1);
    mFE.Service();

    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    mFE.feng.QueuePackagePush("A.fng", 0, 0x1, false);
    mFE.feng.QueuePackagePush("B.fng", 0, 0x1, false);
    EXPECT_EQ(Pauses(), 0);
    EXPECT_TRUE(PadsOn());
    mFE.feng.QueuePackagePop(5); // more than there are: both
    EXPECT_FALSE(PadsOn()) << "the last pop takes the pads away";
    EXPECT_EQ(mFE.NumPackages(), 0);

    mFE.feng.QueuePackagePush("A.fng", 0, 0x1, false);
    mFE.feng.QueuePackagePush("B.fng", 0, 0x1, false);
    mFE.Service();
    mFE.feng.QueuePackagePop(1);
    EXPECT_TRUE(PadsOn()) << "a screen is left";
    EXPECT_EQ(mFE.Top(), "A.fng");
}

TEST_F(FEngQueue, NoControlPackagesStayOutOfTheStack)
{
    mFE.feng.PushNoControlPackage("Fade.fng", FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    mFE.feng.QueuePackagePush("A.fng", 0, 0x2, false);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A.fng 0", "Fade.fng 103"}));
    EXPECT_FALSE(mFE.feng.IsPackageInControl("Fade.fng"));
    mFE.feng.QueuePackagePop(0);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Fade.fng 103"}));
    mFE.feng.PopNoControlPackage("Fade.fng");
    EXPECT_EQ(mFE.NumPackages(), 0);
}

TEST_F(FEngQueue, AnErrorPackageHoldsTheQueueAndGoesByIdentity)
{
    mFE.feng.QueuePackagePush("Screen.fng", 0, 0x1, false);
    mFE.Service();
    mFE.feng.PushErrorPackage("Error.fng", 0, 0);
    EXPECT_EQ(mFE.feng.GetNumErrorPackages(), 1);
    EXPECT_TRUE(mFE.feng.mFEng->IsErrorScreenMode());
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Screen.fng")) << "an error package with mask 0 takes no control";
    EXPECT_EQ(Pauses(), 1);
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_ERROR));

    mFE.feng.QueuePackagePush("Later.fng", 0, 0x1, false);
    mFE.Service();
    EXPECT_FALSE(mFE.feng.IsPackagePushed("Later.fng")) << "queued pushes wait behind the error screen";

    mFE.feng.PopErrorPackage();
    EXPECT_FALSE(mFE.feng.IsPackagePushed("Error.fng"));
    EXPECT_TRUE(mFE.feng.IsPackagePushed("Screen.fng")) << "the screen below stays";
    EXPECT_FALSE(mFE.feng.mFEng->IsErrorScreenMode());
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Later.fng")) << "carried out once the error screen went";
    EXPECT_EQ(Pauses(), 0);
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_ERROR));
    EXPECT_EQ(mFE.feng.GetNumErrorPackages(), 0);
    mFE.feng.PopErrorPackage(); // none up: nothing
    EXPECT_EQ(mFE.NumPackages(), 2);
}

TEST_F(FEngQueue, APauseMenusPauseOutlivesTheErrorScreen)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("Pause_Main.fng", 0, 0x1, false);
    mFE.Service();
    ASSERT_EQ(Pauses(), 1);
    mFE.feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    EXPECT_EQ(Pauses(), 1) << "the first error screen adds no request of its own";
    EXPECT_FALSE(mFE.feng.bWasPaused);
    mFE.feng.PopErrorPackage();
    EXPECT_EQ(Pauses(), 1) << "and takes none away";
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Pause_Main.fng"));

    // Once an error screen paused the game, later ones pause and un-pause for themselves.
    mFE.feng.QueuePackagePop(0);
    mFE.Service();
    ASSERT_EQ(Pauses(), 0);
    mFE.feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    EXPECT_TRUE(mFE.feng.bWasPaused);
    mFE.feng.QueuePackagePush("Pause_Main.fng", 0, 0x1, false); // adds nothing: already paused
    EXPECT_EQ(Pauses(), 1);
    mFE.feng.PopErrorPackage();
    EXPECT_EQ(Pauses(), 0);
}

TEST_F(FEngQueue, APushQueuedUnderAnErrorScreenHoldingThePadsLandsOnceItGoes)
{
    mFE.feng.QueuePackagePush("Screen.fng", 0, 0x1, false);
    mFE.Service();
    mFE.feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    FEPackage *error = mFE.feng.FindPackageActive("DiscError.fng");
    ASSERT_NE(error, nullptr);
    mFE.feng.QueuePackagePush("Later.fng", 0, 0x1, false);
    mFE.Service();
    EXPECT_EQ(error->Controllers, 0xFFu) << "the error screen keeps its pads until it goes";
    EXPECT_TRUE(mFE.feng.IsPackageInControl("DiscError.fng"));
    EXPECT_FALSE(mFE.feng.IsPackagePushed("Later.fng"));

    mFE.feng.PopErrorPackage();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Screen.fng 0", "Later.fng 1"}));
    EXPECT_TRUE(mFE.feng.IsPackageInControl("Later.fng"));
    EXPECT_EQ(mFE.Mask(1), 0x1u);
    EXPECT_EQ(mFE.Mask(0), 0x1u) << "the screen below lent its pads to the push, not to the error screen";
}

// Whether the first error screen adds a pause request of its own, by what came before it.
TEST_F(FEngQueue, AnErrorScreenPausesUnlessSomethingElsePausedFirst)
{
    struct Row
    {
        int pauses;
        bool wasPaused;
        bool adds;
    };
    const Row rows[] = {
        {0, false, true},
        {1, false, false}, // the pause menu paused the race first
        {1, true, true},   // once an error screen paused, later ones pause for themselves
        {0, true, true},
    };
    for (const Row &row : rows)
    {
        FEManager::Get()->mPauseRequests = row.pauses;
        mFE.feng.bWasPaused = row.wasPaused;
        mFE.feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
        EXPECT_EQ(Pauses(), row.pauses + (row.adds ? 1 : 0)) << row.pauses << " " << row.wasPaused;
        EXPECT_EQ(mFE.feng.bWasPaused, row.wasPaused || row.adds);
        mFE.feng.PopErrorPackage();
        EXPECT_EQ(Pauses(), row.pauses) << "the pop takes back only what the push added";
    }
}

TEST_F(FEngQueue, ErrorScreensForAPortClearItsControllerFlag)
{
    FEManager *manager = FEManager::Get();
    manager->bWantControllerError[1] = true;
    manager->bWantControllerError[2] = true;
    mFE.feng.PushErrorPackage("ControllerUnplugged.fng", 0, 0x2);
    mFE.feng.PopErrorPackage(1);
    EXPECT_FALSE(manager->bWantControllerError[1]);
    EXPECT_TRUE(manager->bWantControllerError[2]);
    EXPECT_EQ(Pauses(), 0);
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_ERROR)) << "another controller error is pending";
    mFE.feng.PushErrorPackage("ControllerUnplugged.fng", 0, 0x4);
    mFE.feng.PopErrorPackage(4);
    for (bool wanted : manager->bWantControllerError)
        EXPECT_FALSE(wanted);
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_ERROR));
    EXPECT_EQ(mFE.feng.GetNumErrorPackages(), 0);
}

// The unplugged screen pops its own package on the Start release that reaches it, while the
// engine is still walking that package's pads: the walk ends there, on no freed package.
TEST_F(FEngQueue, AnErrorScreenPoppedByItsOwnPadReleaseEndsThatFramesInput)
{
    constexpr uint32_t kStartReleased = 0xEBFCDA65; // "PAD_START_RELEASED"
    testsupport::FngPackage unplugged = testsupport::ScreenPackage("ControllerUnplugged.fng");
    unplugged.packageResponses.push_back(testsupport::FngMessage::ToGameWithSound(kStartReleased));
    mFE.rig.AddPackage("ControllerUnplugged.fng", unplugged.Write());
    mFE.feng.PushErrorPackage("ControllerUnplugged.fng", 0, 0x1);
    ASSERT_EQ(mFE.feng.GetNumErrorPackages(), 1);
    FEPackage *package = mFE.rig.FindPackage("ControllerUnplugged.fng");
    ASSERT_NE(package, nullptr);
    package->bInputEnabled = true;
    int pops = 0;
    mFE.rig.onNotification = [&](uint32_t msg, uint32_t) {
        if (msg == kStartReleased && mFE.feng.GetNumErrorPackages() > 0)
        {
            ++pops;
            mFE.feng.PopErrorPackage(0);
        }
    };
    // Start and left held together, then both let go in the same frame: the release pops the
    // package before its directions are looked at.
    const uint32_t frame = mFE.rig.frame;
    mFE.rig.SetPadScript({{frame + 1, 0, 0x40 | 0x4}, {frame + 3, 0, 0}});
    mFE.rig.Step(5, 16, false);
    mFE.rig.onNotification = nullptr;
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(mFE.feng.GetNumErrorPackages(), 0);
    EXPECT_EQ(mFE.Count("ControllerUnplugged.fng"), 0);
}

TEST_F(FEngQueue, MessagesLookUpsAndDirtyMarks)
{
    mFE.feng.PushNoControlPackage("A.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
    mFE.feng.PushNoControlPackage("B.fng", FE_PACKAGE_PRIORITY_CLOSEST);
    mFE.rig.ClearLogs();
    mFE.feng.QueueMessage(0x11, nullptr, nullptr, 0x3);
    mFE.feng.QueueMessage(0x12, "Absent.fng", nullptr, 0x3);
    mFE.feng.QueueGameMessage(0x13, "A.fng", 0x3);
    mFE.feng.QueueSoundMessage(0x14, "B.fng");
    mFE.feng.QueuePackageMessage(0x15, "B.fng", nullptr);
    std::vector<std::string> rows;
    for (const auto &q : mFE.rig.queued)
        rows.push_back(std::to_string(q.msgID) + " " + q.package->GetName() + " " +
                       testsupport::FERig::TargetName(q.target) + " " + std::to_string(q.controlMask));
    EXPECT_EQ(rows, (std::vector<std::string>{"17 B.fng 0 0", "17 A.fng 0 0", "19 A.fng -1 3", "20 B.fng -5 0",
                                              "21 B.fng -4 255"}));

    FEObject *object = FEngFindObject("A.fng", testsupport::kScreenBlack);
    object->Flags &= ~FF_DirtyCode;
    mFE.feng.MakeLoadedPackagesDirty();
    EXPECT_NE(object->Flags & FF_DirtyCode, 0u);

    // An idle package is loaded but not pushed.
    FEPackage *b = mFE.feng.FindPackage("B.fng");
    b->bUseIdleList = true;
    mFE.feng.PopNoControlPackage("B.fng");
    EXPECT_FALSE(mFE.feng.IsPackagePushed("B.fng"));
    EXPECT_EQ(mFE.feng.FindPackage("B.fng"), b);
    EXPECT_EQ(mFE.feng.FindPackageIdle("B.fng"), b);
    EXPECT_EQ(mFE.feng.FindPackage(""), nullptr);
}
} // namespace
