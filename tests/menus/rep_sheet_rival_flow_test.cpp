// The beaten-rival flow over the real package queue: each stage's screen or movie, the stages it
// skips by bin and autosave, the once-only rap-sheet story, the end in the safehouse at bin 15,
// and the flow ended rather than run past its last stage.
#include "menus/rep_sheet_rival_flow.h"

#include "events/event_catalogue.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"

#include "support/event_queue.h"
#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rep_sheet_rival_flow_test
{
// Drives one flow object against a database, card service and game-flow state of its own. The flow
// works through globals, so each one is saved in SetUp and put back in TearDown.
class RivalFlow : public ::testing::Test
{
  protected:
    // The events are set up first because the end of the flow queues one. The mode is post-rival,
    // as the flow's end is recognised by that mode being gone.
    void SetUp() override
    {
        EventManager::Init();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedService = MemoryCard::s_pThis;
        MemoryCard::s_pThis = &mCard;
        mSavedCard = IsMemcardEnabled;
        mSavedAutoSave = IsAutoSaveEnabled;
        mSavedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        // The tests read the free roam's start from the loading function the flow asks for.
        mSavedFunction = TheGameFlowManager.pSingleFunction;
        mSavedFunctionName = TheGameFlowManager.pSingleFunctionName;
        // Cleared so that a null pointer later proves the flow has not asked for free roam, and a
        // set one can only have come from the flow.
        TheGameFlowManager.pSingleFunction = nullptr;
        TheGameFlowManager.pSingleFunctionName = nullptr;
        gMemcardSetup.Clear();
        mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    }
    // Events still queued are run first, while the test's database and card are installed, so none
    // of them is left to run against the restored globals.
    void TearDown() override
    {
        EventManager::RunEvents();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        MemoryCard::s_pThis = mSavedService;
        IsMemcardEnabled = mSavedCard;
        IsAutoSaveEnabled = mSavedAutoSave;
        TheGameFlowManager.SetState(mSavedState);
        TheGameFlowManager.pSingleFunction = mSavedFunction;
        TheGameFlowManager.pSingleFunctionName = mSavedFunctionName;
        gMemcardSetup.Clear();
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    // The save stage depends on the card and on autosave; both are switched together here, so the
    // tests cover only "both on" and "both off".
    void AutoSave(bool on)
    {
        IsMemcardEnabled = on;
        IsAutoSaveEnabled = on;
    }
    // The package the last stage switched to.
    std::string Shown()
    {
        // Switches are only queued by the flow, so the queue has to be serviced before the top
        // package means anything.
        mFE.Service();
        return mFE.Top();
    }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    MemoryCard mCard;
    MemoryCard *mSavedService = nullptr;
    int mSavedCard = 0, mSavedAutoSave = 0;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    decltype(TheGameFlowManager.pSingleFunction) mSavedFunction = nullptr;
    const char *mSavedFunctionName = nullptr;
    // A new flow for each test, which therefore begins at stage -1, the value that stands for "not
    // running".
    uiRepSheetRivalFlow flow;
};

// Walks the whole flow four times with one flow object, so each pass also shows that the one
// before left it ready to start again.
TEST_F(RivalFlow, EachStageShowsItsScreenAndSkipsWhatTheBinAndAutosaveLeaveOut)
{
    const std::string movie = FEAnyMovieScreen::GetFEngPackageName();
    struct Case
    {
        // The bins pair both settings of the optional stages: 12 has region unlock and save, 8
        // only the unlock, 11 only the save, and 13 neither, going straight from the markers to
        // the rival's bio.
        int bin;
        bool autoSave;
        bool regionUnlock;
    } cases[] = {{13, false, false}, {12, true, true}, {8, false, true}, {11, true, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.bin);
        Career().SetCurrentBin(static_cast<uint8_t>(c.bin));
        // Without this, bin 13 would play the rap-sheet story before free roam and the pass would
        // need one more Next.
        Career().SetHasRapSheet(); // the story movie has been seen
        AutoSave(c.autoSave);
        gMemcardSetup.Clear();

        EXPECT_EQ(flow.GetStage(), -1);
        flow.StartFlow(uiRepSheetRivalFlow::MARKER_SELECTION);
        EXPECT_EQ(Shown(), "SafeHouseMarkers.fng");
        flow.Next();
        if (c.regionUnlock)
        {
            EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::REGION_UNLOCK);
            EXPECT_EQ(Shown(), "SafeHouseRegionUnlock.fng");
            flow.Next();
        }
        if (c.autoSave)
        {
            EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::SAVE_FLOW);
            EXPECT_EQ(gMemcardSetup.mOp, 0x004000B2u);
            EXPECT_STREQ(gMemcardSetup.mToScreen, "SafeHouseRivalBio.fng");
            // The save stage hands over to the card screens, which are not run here. The queue is
            // emptied and Next called in their place; the bio screen is then expected from the
            // flow itself.
            mFE.Clear();
            flow.Next(); // the card screens call on when the save has ended
        }
        else
            EXPECT_EQ(gMemcardSetup.mOp, 0u) << "no save asked";
        EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::BIO_NEW_RIVAL);
        EXPECT_EQ(Shown(), "SafeHouseRivalBio.fng");
        flow.Next();
        EXPECT_EQ(Shown(), movie);
        // The number is padded to two digits, so bin 8 gives "blacklist_08". With its terminator
        // the name takes 13 of the 16 bytes.
        char name[16];
        std::snprintf(name, sizeof(name), "blacklist_%02d", c.bin);
        EXPECT_STREQ(FEAnyMovieScreen::MovieFilename, name);
        flow.Next();
        EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM) << "kept for the free roam's loading screen";
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd");
        // Cleared between passes, so the next one can't succeed on the name this one left.
        TheGameFlowManager.pSingleFunction = nullptr;
        TheGameFlowManager.pSingleFunctionName = nullptr;

        // The stage stays at free roam until this last call, which ends the flow, drops the
        // post-rival mode and queues the one race-sheet event.
        flow.Next();
        EXPECT_EQ(flow.GetStage(), -1);
        EXPECT_FALSE(mDatabase.IsPostRivalMode());
        EXPECT_EQ(testsupport::CountQueuedEvents("ERaceSheetOn"), 1);
        // Empties the queue so that the next pass counts its own event from zero; the post-rival
        // mode, which the end of the flow removed, is set again for the same reason.
        EventManager::RunEvents();
        mFE.Clear();
        mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    }
}

TEST_F(RivalFlow, TheRapSheetStoryPlaysOnceAtBinThirteen)
{
    Career().SetCurrentBin(13);
    AutoSave(false);
    // Entering at free roam is enough to trigger the story: the rap-sheet flag is not set in this
    // fresh career. The flow sets the flag and steps back to BIO_MOVIE, so the Next after the
    // movie arrives at free roam again and, with the flag now set, goes through.
    flow.StartFlow(uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    EXPECT_EQ(Shown(), FEAnyMovieScreen::GetFEngPackageName());
    EXPECT_STREQ(FEAnyMovieScreen::MovieFilename, "storyfmv_rap30");
    EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::BIO_MOVIE);
    EXPECT_TRUE(Career().HasRapSheet());
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, nullptr) << "free roam waits for the movie";

    flow.Next(); // the movie has ended
    EXPECT_EQ(flow.GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd");
    TheGameFlowManager.pSingleFunction = nullptr;
    TheGameFlowManager.pSingleFunctionName = nullptr;
}

TEST_F(RivalFlow, AtBinFifteenTheFlowEndsInTheSafehouse)
{
    Career().SetCurrentBin(15);
    // Two screens are left open underneath, so that the end of the flow has something to remove
    // besides its own movie.
    mFE.feng.QueuePackagePush("SafeHouseRivalBio.fng", 0, 0, false);
    mFE.feng.QueuePackagePush("Other.fng", 0, 0, false);
    mFE.Service();
    flow.StartFlow(uiRepSheetRivalFlow::BIO_MOVIE);
    EXPECT_STREQ(FEAnyMovieScreen::MovieFilename, "blacklist_15");
    flow.Next();
    EXPECT_EQ(flow.GetStage(), -1);
    mFE.Service();
    int screens = 0;
    // Counts only packages below the persistent priority; those at or above it are not screens of
    // the flow and may stay.
    for (int i = 0; i < mFE.NumPackages(); ++i)
        screens += mFE.Priority(i) < cFEng::kPersistentPriority;
    EXPECT_EQ(screens, 1) << "the overview alone";
    EXPECT_EQ(mFE.Top(), "SafeHouseReputationOverview.fng");
    EXPECT_FALSE(mDatabase.IsPostRivalMode());
    EXPECT_TRUE(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER));
    EXPECT_TRUE(Career().HasDoneCareerIntro());
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, nullptr) << "no free roam";
}

TEST_F(RivalFlow, NextPastTheLastStageEndsTheFlow)
{
    // The stage is written directly, without StartFlow. Next must then end the flow quietly: no
    // race-sheet event as after free roam, and no package pushed.
    flow.mStage = uiRepSheetRivalFlow::IN_GAME_BLACKLIST;
    flow.Next();
    EXPECT_EQ(flow.GetStage(), -1);
    EXPECT_EQ(testsupport::CountQueuedEvents("ERaceSheetOn"), 0);
    flow.mStage = 9;
    flow.Next();
    EXPECT_EQ(flow.GetStage(), -1);
    EXPECT_EQ(Shown(), "") << "nothing shown";
}
} // namespace rep_sheet_rival_flow_test
