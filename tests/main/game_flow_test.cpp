/*
 * Checks the manager's queue of one pending step, its state queries, the choice of simulation user
 * mode, and memory files. The steps are static functions that add a line to a shared log and may
 * queue a further step, so the log shows what one call of Service ran and in which order. The
 * manager, the skip flags and the front-end database pointer are globals, so the fixtures reset or
 * restore them around a test. The memory-file cases read from the file fixture's memory device,
 * where a load is queued first and finishes later.
 */
#include "main/game_flow.h"

#include "base/memory_pool.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "main/config_item.h"
#include "profile/fe_database_entry.h"
#include "support/file_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The manager's fields cleared around each test, as before main.
class GameFlowServiceTest : public ::testing::Test
{
  protected:
    // The steps are static functions, so their log and counter are static too and outlive a test.
    // A count left over from an earlier test would make Wait move on too soon.
    void SetUp() override
    {
        TheGameFlowManager = GameFlowManager{};
        sRuns.clear();
        sSelfRuns = 0;
    }
    void TearDown() override { TheGameFlowManager = GameFlowManager{}; }

    // Queues Second with param + 1, so "Second 5" after "First 4" shows that the queued step gets
    // its own parameter and not the one its predecessor ran with.
    static void First(int param)
    {
        sRuns.push_back("First " + std::to_string(param));
        TheGameFlowManager.SetSingleFunction(Second, "Second", param + 1);
    }
    static void Second(int param) { sRuns.push_back("Second " + std::to_string(param)); }
    // Waits three frames, then moves on.
    static void Wait(int)
    {
        sRuns.push_back("Wait");
        // The count is raised before the comparison: runs one and two queue Wait again, and run
        // three queues Second with 9.
        if (++sSelfRuns < 3)
            TheGameFlowManager.SetSingleFunction(Wait, "Wait", 0);
        else
            TheGameFlowManager.SetSingleFunction(Second, "Second", 9);
    }
    // Queues no step; it leaves the manager waiting under a callback name and a phase, which the
    // test reads back.
    static void StartReads(int)
    {
        sRuns.push_back("StartReads");
        TheGameFlowManager.SetWaitingForCallback("ReadsDone", 2);
    }
    static void Looping() { sRuns.push_back("Looping"); }

    static std::vector<std::string> sRuns;
    static int sSelfRuns;
};
std::vector<std::string> GameFlowServiceTest::sRuns;
int GameFlowServiceTest::sSelfRuns = 0;

TEST_F(GameFlowServiceTest, AStepThatQueuesAnotherRunsItInTheSameService)
{
    TheGameFlowManager.SetSingleFunction(First, "First", 4);
    // One call runs First, then the Second it queued. Second queues nothing, so the function and
    // its name are both null on return.
    TheGameFlowManager.Service();
    EXPECT_EQ(sRuns, (std::vector<std::string>{"First 4", "Second 5"}));
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, nullptr);
    EXPECT_EQ(TheGameFlowManager.pSingleFunctionName, nullptr);
}

TEST_F(GameFlowServiceTest, AStepThatQueuesItselfRunsOncePerService)
{
    TheGameFlowManager.SetSingleFunction(Wait, "Wait", 0);
    TheGameFlowManager.pLoopingFunction = Looping;
    TheGameFlowManager.Service();
    TheGameFlowManager.Service();
    // A step that queues itself has to wait for the next service, otherwise all the runs of Wait
    // would fall into the first call and the looping function would come after them.
    EXPECT_EQ(sRuns, (std::vector<std::string>{"Wait", "Looping", "Wait", "Looping"}));
    TheGameFlowManager.Service();
    // Two services gave four lines; the third adds Wait, the Second it queued and the looping
    // function's line, which makes seven.
    EXPECT_EQ(sRuns.size(), 7u);
    EXPECT_EQ(sRuns[4], "Wait");
    EXPECT_EQ(sRuns[5], "Second 9") << "the step it queued last runs in the same service";
}

TEST_F(GameFlowServiceTest, WaitingForACallbackLeavesNothingQueued)
{
    TheGameFlowManager.SetSingleFunction(StartReads, "StartReads", 0);
    TheGameFlowManager.Service();
    EXPECT_TRUE(TheGameFlowManager.WaitingForCallback);
    EXPECT_STREQ(TheGameFlowManager.pCallbackName, "ReadsDone");
    EXPECT_EQ(TheGameFlowManager.CallbackPhase, 2);
    TheGameFlowManager.Service();
    EXPECT_EQ(sRuns, std::vector<std::string>{"StartReads"});

    // The awaited callback queues the next step, which ends the wait.
    TheGameFlowManager.SetSingleFunction(Second, "Second", 1);
    EXPECT_FALSE(TheGameFlowManager.WaitingForCallback);
    TheGameFlowManager.Service();
    EXPECT_EQ(sRuns.back(), "Second 1");
}

TEST_F(GameFlowServiceTest, StateQueries)
{
    struct Row
    {
        GameFlowState state;
        bool frontend, game, loading;
    };
    // Loading the front end does not count as loading here, unlike loading a region or a track,
    // and unloading a track answers false to all three queries.
    for (const Row &r :
         {Row{GAMEFLOW_STATE_NONE, false, false, false}, Row{GAMEFLOW_STATE_IN_FRONTEND, true, false, false},
          Row{GAMEFLOW_STATE_LOADING_FRONTEND, false, false, false},
          Row{GAMEFLOW_STATE_LOADING_REGION, false, false, true}, Row{GAMEFLOW_STATE_LOADING_TRACK, false, false, true},
          Row{GAMEFLOW_STATE_RACING, false, true, false}, Row{GAMEFLOW_STATE_UNLOADING_TRACK, false, false, false}})
    {
        TheGameFlowManager.SetState(r.state);
        EXPECT_EQ(TheGameFlowManager.GetState(), r.state);
        EXPECT_EQ(TheGameFlowManager.IsInFrontend(), r.frontend) << r.state;
        EXPECT_EQ(TheGameFlowManager.IsInGame(), r.game) << r.state;
        EXPECT_EQ(TheGameFlowManager.IsLoading(), r.loading) << r.state;
    }
    EXPECT_FALSE(TheGameFlowManager.IsPaused()) << "no simulation";
}

struct SimModeCase
{
    const char *name;
    int skipFE;
    int skipFESplitScreen;
    bool database;
    unsigned int gameMode;
    int players;
    Sim::eUserMode expected;
};

class CalculateSimModeTest : public ::testing::TestWithParam<SimModeCase>
{
  protected:
    void SetUp() override
    {
        savedSkipFE = SkipFE;
        savedSplit = SkipFESplitScreen;
    }
    void TearDown() override
    {
        SkipFE = savedSkipFE;
        SkipFESplitScreen = savedSplit;
        // The pointer refers to a database on the test body's stack, which is gone by now.
        FEDatabase = nullptr;
    }
    int savedSkipFE = 0;
    int savedSplit = 0;
};

TEST_P(CalculateSimModeTest, ChoosesTheUserMode)
{
    const SimModeCase &c = GetParam();
    cFrontendDatabase db;
    db.FEGameMode = c.gameMode;
    db.iNumPlayers = c.players;
    FEDatabase = c.database ? &db : nullptr;
    SkipFE = c.skipFE;
    SkipFESplitScreen = c.skipFESplitScreen;
    EXPECT_EQ(CalculateSimMode(), c.expected);
}

// With SkipFE at 0 the database decides, and split screen takes both a quick race and two players.
// With SkipFE at 1 SkipFESplitScreen decides: two quick-race players still give a single user,
// while one career player gives split screen.
INSTANTIATE_TEST_SUITE_P(
    Modes, CalculateSimModeTest,
    ::testing::Values(
        SimModeCase{"TwoPlayerQuickRace", 0, 0, true, eFE_GAME_MODE_QUICK_RACE, 2, Sim::USER_SPLIT_SCREEN},
        SimModeCase{"OnePlayerQuickRace", 0, 0, true, eFE_GAME_MODE_QUICK_RACE, 1, Sim::USER_SINGLE},
        SimModeCase{"TwoPlayerCareer", 0, 0, true, eFE_GAME_MODE_CAREER, 2, Sim::USER_SINGLE},
        SimModeCase{"NoDatabase", 0, 0, false, 0, 0, Sim::USER_SINGLE},
        SimModeCase{"SkipFEIgnoresTheDatabase", 1, 0, true, eFE_GAME_MODE_QUICK_RACE, 2, Sim::USER_SINGLE},
        SimModeCase{"SkipFESplitScreen", 1, 1, true, eFE_GAME_MODE_CAREER, 1, Sim::USER_SPLIT_SCREEN}),
    [](const auto &info) { return std::string(info.param.name); });

class MemoryFileTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
    }
    void TearDown() override
    {
        // Waits out reads still in the queue, so that none completes while the base fixture is
        // being torn down.
        BlockWhileQueuedFileBusy();
        FileLayerTest::TearDown();
    }
};

TEST_F(MemoryFileTest, ServesItsFilesFromTheBlockUntilUnloaded)
{
    const std::vector<uint8_t> inner = testsupport::PatternBytes(300, 5);
    mem.Put("Global/GlobalMemoryFile.bin",
            testsupport::MemoryFileImageWriter().Add("GLOBAL\\INNER.BIN", inner).Image());
    void *file = LoadMemoryFile("Global\\GlobalMemoryFile.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bGetMallocPool(file), MAIN_MEMORY_POOL);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(file) % 64, 0u);
    // LoadMemoryFile returns with the read still queued; the file's entries can be looked up once
    // this wait is over.
    BlockUntilMemoryFileLoaded(file);
    ASSERT_NE(FindMemoryFileEntry("GLOBAL\\INNER.BIN"), nullptr);

    // A device read would raise this count, so an equal count after bGetFile shows that the bytes
    // came from the block.
    size_t readsBefore = mem.reads.size();
    int size = 0;
    void *data = bGetFile("GLOBAL\\INNER.BIN", &size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size), inner);
    bFree(data);
    EXPECT_EQ(mem.reads.size(), readsBefore) << "served out of the memory file";

    UnloadMemoryFile(file);
    EXPECT_EQ(FindMemoryFileEntry("GLOBAL\\INNER.BIN"), nullptr);
    // Null has to be accepted, because an unload may be given a global that holds no file.
    UnloadMemoryFile(nullptr);
    BlockUntilMemoryFileLoaded(nullptr);
}

// A missing file's size (-1) must not become an allocation.
TEST_F(MemoryFileTest, MissingOrEmptyFileIsRefused)
{
    mem.Put("Global/Empty.bin", {});
    EXPECT_EQ(LoadMemoryFile("Global\\Missing.bin"), nullptr);
    EXPECT_EQ(LoadMemoryFile("Global\\Empty.bin"), nullptr);
    EXPECT_FALSE(IsQueuedFileBusy());
}

TEST_F(MemoryFileTest, UnloadBeforeTheReadEndsWaitsForIt)
{
    mem.Put("Global/InGameMemoryFile.bin",
            testsupport::MemoryFileImageWriter().Add("A.BIN", testsupport::PatternBytes(64)).Image());
    void *file = LoadMemoryFile("Global\\InGameMemoryFile.bin");
    ASSERT_NE(file, nullptr);
    // Without a read still outstanding here, the unload below would not show that it waits.
    ASSERT_TRUE(IsQueuedFileBusy());
    UnloadMemoryFile(file); // the read lands before the block is freed
    EXPECT_FALSE(IsQueuedFileBusy());
    EXPECT_EQ(FindMemoryFileEntry("A.BIN"), nullptr);
}
} // namespace
