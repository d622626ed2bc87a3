/*
 * Tests the memory card interface through its requests and answer messages, and through the static
 * state behind them. A request fills a task record and puts it on the task stack, a worker steps
 * the current task, and the game side reads the answers with GetMessage. Some tests call the
 * option, stack and status mapping code directly or build their own interface. The worker tests
 * start the harness, whose host card sits in slot 0 while slot 1 is empty. InterfaceLock holds the
 * worker still while a test sets up or inspects state the two sides share. An answer is collected
 * before the next request is made, except where a test fills or clears the stack on purpose.
 */
#include "profile/ternmc_gc_interface.h"

#include "base/memory_pool.h"
#include "core/threads.h"
#include "host/card.h"
#include "support/card_library_harness.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ternmc_gc_interface_test
{
using namespace Ternmc;

// The two slots are not interchangeable: requests on slot 0 reach a card, while a CardExists on
// slot 1 answers STATUS_NO_CARD.
constexpr CardID kGcTestSlotA = {0, NGCSD_LIBRARY};
constexpr CardID kGcTestSlotB = {1, NGCSD_LIBRARY};

// An answer number counts the set bits of the mask from the lowest up. With retry, format and
// continue offered, UMSG_OPTION2 is the second set bit, IO_FORMAT, and UMSG_OPTION4 runs past the
// last one and gives IO_NONE. Answers that are not numbered options, such as UMSG_YES, give
// IO_NONE too.
TEST(GcInterfaceOptions, AnswersNameTheMasksOptionsLowestBitFirst)
{
    const uint32_t retryFormatContinue = IO_RETRY | IO_FORMAT | IO_CONTINUE;
    // The same mask is read with two task ids below, so that a difference between the answers can
    // come only from the task.
    const uint32_t retryManageDelete = IO_RETRY | IO_MANAGE | IO_DELETE;
    const struct
    {
        UserMessage answer;
        uint32_t mask;
        TaskID task;
        InputOptions expected;
    } rows[] = {
        {UMSG_OPTION1, retryFormatContinue, TID_TRC_LOADFILE, IO_RETRY},
        {UMSG_OPTION2, retryFormatContinue, TID_TRC_LOADFILE, IO_FORMAT},
        {UMSG_OPTION3, retryFormatContinue, TID_TRC_LOADFILE, IO_CONTINUE},
        {UMSG_OPTION4, retryFormatContinue, TID_TRC_LOADFILE, IO_NONE},
        {UMSG_OPTION3, IO_YES | IO_NO, TID_TRC_SAVEFILE, IO_NONE},
        {UMSG_OPTION2, IO_YES | IO_NO, TID_TRC_SAVEFILE, IO_YES},
        // The card manager is offered only in the start-game flow; elsewhere the options after it
        // move up by one.
        {UMSG_OPTION2, retryManageDelete, TID_TRC_STARTGAME, IO_MANAGE},
        {UMSG_OPTION3, retryManageDelete, TID_TRC_STARTGAME, IO_DELETE},
        {UMSG_OPTION2, retryManageDelete, TID_TRC_SAVEFILE, IO_DELETE},
        {UMSG_OPTION3, retryManageDelete, TID_TRC_SAVEFILE, IO_NONE},
        {UMSG_YES, retryFormatContinue, TID_TRC_LOADFILE, IO_NONE},
        {UMSG_NONE, retryFormatContinue, TID_TRC_LOADFILE, IO_NONE},
        {UMSG_OPTION1, IO_A_BUTTON, TID_TRC_LOADFILE, IO_A_BUTTON},
    };
    // Each failure prints the answer, mask and task, since all rows share this one expectation.
    for (const auto &row : rows)
        EXPECT_EQ(GCInterface::ConvertUmsgToOption(row.answer, row.mask, row.task), row.expected)
            << row.answer << " " << row.mask << " " << row.task;
}

TEST(GcInterfaceOptions, PackedOptionsTakeOneIdAByteWithTheirTexts)
{
    // The texts come from the harness's table, through the locale the interface installs.
    testsupport::CardLibraryHarness harness;
    // The harness has to be started first, because the option texts are looked up through the
    // locale that the started interface installs.
    ASSERT_NE(harness.Start(), nullptr);
    GCMessage message;
    // The low byte is the first option: 0x0503 gives id 3, then id 5, and the zero bytes above
    // them add nothing to the count.
    message._SetMsgOptions(0x0503);
    ASSERT_EQ(message.info.trc.mNumOptions, 2u);
    EXPECT_EQ(message.info.trc.mOptions[0].mMsgId, 3u);
    EXPECT_EQ(std::u16string(message.info.trc.mOptions[0].mMsg), u"Yes");
    EXPECT_EQ(message.info.trc.mOptions[1].mMsgId, 5u);
    EXPECT_EQ(std::u16string(message.info.trc.mOptions[1].mMsg), u"No");
    // Packing zero after two options shows that the count is set anew and not added to.
    message._SetMsgOptions(0);
    EXPECT_EQ(message.info.trc.mNumOptions, 0u);
    EXPECT_EQ(std::u16string(GCMessage::_LcGetSlotString(1)), u"B");
    EXPECT_EQ(std::u16string(GCMessage::_LcGetSlotString(0)), u"A");
    // A slot number that names no second slot still gets a letter: 3 reads as A, just as 0 does.
    EXPECT_EQ(std::u16string(GCMessage::_LcGetSlotString(3)), u"A");
}

// The limit counts the waiting tasks only. The running task is held apart in mCurrentTask, so 17
// tasks can be started before one is refused.
TEST(GcInterfaceTaskStack, SixteenTasksWaitBelowTheRunningOneAndTheNextIsRefused)
{
    TaskManager stack;
    // One record runs, kMaxNestedTasks wait below it, and the last is the one to be refused.
    Task tasks[kMaxNestedTasks + 2];
    // Of the tasks started here, only this first one counts as a public TRC task, so the reference
    // count stays at 1 however many are stacked above it.
    tasks[0].mID = TID_TRC_SAVEFILE;
    tasks[1].mID = TID_MOUNT;
    // The bound is inclusive: the first start has nothing to push down, and each of the 16 that
    // follow pushes its predecessor onto the stack.
    for (int i = 0; i <= kMaxNestedTasks; ++i)
    {
        // A state other than TS_START is set beforehand, so the check below proves that StartTask
        // resets it.
        tasks[i].mState = TS_DONE;
        ASSERT_TRUE(stack.StartTask(&tasks[i])) << i;
        EXPECT_EQ(tasks[i].mState, TS_START);
    }
    EXPECT_EQ(stack.mTaskStack.mNumTasks, kMaxNestedTasks);
    EXPECT_EQ(stack.mPublicTrcFunctionRefcount, 1);
    EXPECT_FALSE(stack.StartTask(&tasks[kMaxNestedTasks + 1]));
    EXPECT_EQ(stack.mCurrentTask, &tasks[kMaxNestedTasks]) << "the running task is kept";
    // Ending the running task brings back the one started just before it, so the tasks return in
    // reverse order down to the first.
    for (int i = kMaxNestedTasks; i >= 1; --i)
    {
        stack.EndTask(stack.mCurrentTask);
        EXPECT_EQ(stack.mCurrentTask, &tasks[i - 1]);
    }
    // The public task is the last to end, and its reference goes with it. With nothing left below,
    // the current task becomes null.
    stack.EndTask(stack.mCurrentTask);
    EXPECT_EQ(stack.mCurrentTask, nullptr);
    EXPECT_EQ(stack.mPublicTrcFunctionRefcount, 0);
    // The TID_TRC_ prefix alone does not make a task public: the mount task carries it and is not
    // counted.
    EXPECT_TRUE(IsPublicTrcTask(TID_TRC_LISTFILES));
    EXPECT_FALSE(IsPublicTrcTask(TID_TRC_MOUNT));
}

class GcInterfaceWorker : public testing::Test
{
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // pointer without checking it again.
    void SetUp() override { ASSERT_NE(gc = harness.Start(), nullptr); }

    // Sends a request and waits for its one answer.
    Message Answer(LibMessage done)
    {
        // Messages that come before the awaited one are collected but not returned. Tests that
        // care about those, such as the file searches, call CollectUntil themselves.
        std::vector<Message> got = harness.CollectUntil(done);
        EXPECT_FALSE(got.empty()) << "no message from the worker within 30 s, waiting for " << done;
        EXPECT_EQ(got.back().mMsg, done);
        return got.empty() ? Message{} : got.back();
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own harness and starts
    // its own interface.
    testsupport::CardLibraryHarness harness;
    GCInterface *gc = nullptr;
};

// Covers the hand-over of a search: one message per matching file, with the worker held back while
// a message is unread, and a closing message that carries the result.
TEST_F(GcInterfaceWorker, AFindOfThreeFilesGivesThreeFileMessagesThenOneDone)
{
    gc->Mount(kGcTestSlotA);
    EXPECT_EQ(Answer(LMSG_MOUNT_DONE).mCardStatus, STATUS_OK);
    // Three of the four names fit the pattern used below. OTHER is there to show that the search
    // filters and does not merely list the card.
    for (const char *name : {"SAVE_1", "OTHER", "SAVE_2", "SAVE_3"})
        ASSERT_EQ(HostCardAddForeignFile(0, name, "GXXE", "01", 1), CARD_RESULT_READY) << name;

    // The files are found although no such directory was made, so the directory argument plays no
    // part in the search.
    gc->FindFile(kGcTestSlotA, "ignored/dir", "SAVE_#");
    Message first;
    // Only one message is taken here. That frees the mailbox for the second file and leaves the
    // third still to be searched for.
    ASSERT_TRUE(harness.WaitMessage(&first));
    EXPECT_EQ(first.mMsg, LMSG_FILE_INFO);
    // The worker publishes the second file, then steps nothing while that message waits.
    ASSERT_TRUE(testsupport::Eventually([] { return GCInterface::mpNewTaskMsg.load() != nullptr; }))
        << "the second file's message never came";
    // Gives the worker time to run on if it were going to. Without this pause the count below
    // could be read before a wrong extra step had happened.
    THREAD_yield(40);
    {
        // The lock keeps the message pointer and the file count from changing between the two
        // reads.
        InterfaceLock lock;
        EXPECT_NE(GCInterface::mpNewTaskMsg.load(), nullptr);
        // Two and not three: the first file was read, the second is waiting in the mailbox, and
        // the search has not moved on to the third.
        EXPECT_EQ(GCInterface::mTaskFind.mNumFilesFound, 2);
    }
    std::vector<Message> rest = harness.CollectUntil(LMSG_FIND_FILE_DONE);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].mMsg, LMSG_FILE_INFO);
    EXPECT_EQ(rest[1].mMsg, LMSG_FILE_INFO);
    EXPECT_EQ(rest[2].mMsg, LMSG_FIND_FILE_DONE);
    EXPECT_EQ(rest[2].mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(rest[2].mCardStatus, STATUS_OK);
    // The codes are read by length, 4 and 2 characters, so the check does not rely on a terminator
    // after them.
    EXPECT_EQ(std::string(first.info.fileInfo.gameCode, 4), "GXXE");
    EXPECT_EQ(std::string(first.info.fileInfo.companyCode, 2), "01");
    // The file was added with a size of 1, and one block of this card is 8192 bytes.
    EXPECT_EQ(first.info.fileInfo.fileSize, 8192);
    EXPECT_EQ(gc->GetMessage(0), nullptr) << "GetMessage empties the mailbox";

    // A search without a match is not a failed task: the result is success, and only the card
    // status tells that nothing was found.
    gc->FindFile(kGcTestSlotA, nullptr, "NONE*");
    std::vector<Message> none = harness.CollectUntil(LMSG_FIND_FILE_DONE);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(none[0].mCardStatus, STATUS_ENTRY_NOT_FOUND);
}

// GetMessage drives the timer with the elapsed time it is given, so the test needs no real
// waiting.
TEST_F(GcInterfaceWorker, TheMessageTimerRunsOnTheElapsedTimeUntilTheDelayExpires)
{
    {
        InterfaceLock lock;
        GCInterface::mMsgTimer.Start(GCInterface::mMsgTimer.mNumSecondsDefaultDelay);
    }
    EXPECT_EQ(GCInterface::mMsgTimer.mNumTicksToExpire, 3000u);
    // 2000 of the 3000 ticks have passed after this call. The next call adds 1000 and reaches the
    // limit exactly, which already counts as expired.
    EXPECT_EQ(gc->GetMessage(2000), nullptr);
    EXPECT_FALSE(GCInterface::mMsgTimer.HasExpired());
    EXPECT_EQ(gc->GetMessage(1000), nullptr);
    EXPECT_TRUE(GCInterface::mMsgTimer.HasExpired());
    // Expiry alone leaves the timer's state for the user message to end: UMSG_EXPIRE_DELAY is what
    // makes it inactive.
    gc->SendMessage(UMSG_EXPIRE_DELAY, 0);
    EXPECT_FALSE(GCInterface::mMsgTimer.mIsActive);
    EXPECT_EQ(GCInterface::mUserMsg, UMSG_EXPIRE_DELAY);
    // Another 500 would bring the count to 3500 if a stopped timer still ran.
    gc->GetMessage(500);
    EXPECT_EQ(GCInterface::mMsgTimer.mNumTicksElapsed, 3000u) << "a stopped timer stays";
}

// A request that finds no room on the stack must still be answered, with RESULT_FAILED, or its
// caller would wait for ever.
TEST_F(GcInterfaceWorker, ARequestPastAFullStackFailsAndTheWorkerGoesOn)
{
    // Enough records for one running task and a full stack below it. The task manager keeps
    // pointers to them, so they must outlive their time on its stack.
    GcTask waiting[kMaxNestedTasks + 1];
    {
        // Held over the filling and both requests. Otherwise the worker could end some of the
        // records in between and make room, and the requests would be accepted.
        InterfaceLock lock;
        for (Task &task : waiting)
            ASSERT_TRUE(GCInterface::mTaskManager.StartTask(&task));
        gc->CardExists(kGcTestSlotA);
        gc->Mount(kGcTestSlotA);
    }
    // The refusals are answered in the order of the requests, CardExists before Mount, one message
    // at a time.
    Message refused = Answer(LMSG_CARD_EXISTS_DONE);
    EXPECT_EQ(refused.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(refused.mCardStatus, STATUS_FAILED);
    {
        // The second refusal is still owed, so the worker has stepped none of the waiting records.
        InterfaceLock lock;
        EXPECT_EQ(GCInterface::mTaskManager.mCurrentTask, &waiting[kMaxNestedTasks]) << "the running task is kept";
        EXPECT_EQ(GCInterface::mTaskManager.mTaskStack.mNumTasks, kMaxNestedTasks);
    }
    Message second = Answer(LMSG_MOUNT_DONE);
    EXPECT_EQ(second.mTaskResult, RESULT_FAILED) << "each refused request has its answer";
    // Then it goes on down the stack, ending each record it has no step for.
    EXPECT_TRUE(testsupport::Eventually([&] { return !gc->IsBusy(); }))
        << "the worker never got through the " << kMaxNestedTasks + 1 << " waiting records";
    // With the stack empty again the same request succeeds, so a refusal leaves nothing behind
    // that would block later ones.
    gc->CardExists(kGcTestSlotA);
    Message answered = Answer(LMSG_CARD_EXISTS_DONE);
    EXPECT_EQ(answered.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(answered.mCardStatus, STATUS_OK);
}

// Clears a search that is under way, to show that the mounted card, the stacked tasks and the
// unread message are all dropped together.
TEST_F(GcInterfaceWorker, ClearTaskUnmountsTheCardAndEmptiesTheStack)
{
    gc->Mount(kGcTestSlotA);
    Answer(LMSG_MOUNT_DONE);
    ASSERT_EQ(HostCardAddForeignFile(0, "SAVE_1", "GXXE", "01", 1), CARD_RESULT_READY);
    gc->FindFile(kGcTestSlotA, nullptr, "*");
    Message file;
    // Taking the file message proves that the search has begun. Its closing message is still
    // outstanding when the task is cleared.
    ASSERT_TRUE(harness.WaitMessage(&file));
    EXPECT_TRUE(GCInterface::mpDriver->IsMounted());
    gc->ClearTask();
    EXPECT_FALSE(gc->IsBusy());
    EXPECT_FALSE(GCInterface::mpDriver->IsMounted());
    EXPECT_EQ(GCInterface::mTaskManager.mTaskStack.mNumTasks, 0);
    // No closing message may follow: a cleared search is dropped without an answer.
    EXPECT_EQ(gc->GetMessage(0), nullptr);
}

// The calculator keeps a running sum, one driver block count per file, until it is cleared.
TEST_F(GcInterfaceWorker, TheBlockCalculatorAddsTheDriversBlocksForEachFile)
{
    BlockCalculator *calculator = gc->GetBlockCalculator();
    EXPECT_EQ(GCInterface::mBlockCalculator.mBlockSize, 8192u);
    EXPECT_EQ(GCInterface::mBlockCalculator.mDriver, GCInterface::mpDriver);
    FileInfo small{};
    small.fileName = "!";
    small.fileByteSize = 100;
    // Copied from the small file so that the two differ in size alone.
    FileInfo large = small;
    // Exactly three blocks of data. Whatever the driver stores beside the data therefore needs a
    // fourth, while the 100 byte file still fits in one.
    large.fileByteSize = 3 * 8192;
    calculator->Clear();
    calculator->SetFileInfo(kGcTestSlotA, small);
    calculator->SetFileInfo(kGcTestSlotA, large);
    // Asking the driver for the expected sum ties the calculator to it. The fixed 1 + 4 below then
    // guards against both being wrong in the same way.
    const uint32_t expected = uint32_t(GCInterface::mpDriver->GetFileBlocks(kGcTestSlotA, small) +
                                       GCInterface::mpDriver->GetFileBlocks(kGcTestSlotA, large));
    EXPECT_EQ(calculator->GetResult(), expected);
    EXPECT_EQ(expected, 1u + 4u) << "the header and comments push the large file into a fourth block";
    EXPECT_EQ(GCInterface::mBlockCalculator.mFileCount, 2u);
    // Clearing drops the sum and also the mark that file information was set.
    calculator->Clear();
    EXPECT_EQ(calculator->GetResult(), 0u);
    EXPECT_FALSE(GCInterface::mBlockCalculator.mFileInfoSet);
    EXPECT_EQ(gc->GetBlockSize(kGcTestSlotA), 8192);
}

// CheckCard and the autosave check both return true for a card that is gone, so false is the good
// answer while the card is mounted.
TEST_F(GcInterfaceWorker, AnUnmountedCardCountsAsRemovedForAutosaveUntilReset)
{
    gc->Mount(kGcTestSlotA);
    Answer(LMSG_MOUNT_DONE);
    EXPECT_FALSE(gc->CheckForAutosaveCardRemoval());
    EXPECT_FALSE(gc->CheckCard(kGcTestSlotA));
    gc->Unmount(kGcTestSlotA);
    Answer(LMSG_UNMOUNT_DONE);
    EXPECT_TRUE(gc->CheckCard(kGcTestSlotA));
    EXPECT_TRUE(gc->CheckForAutosaveCardRemoval());
    // The card is still unmounted here, yet the check turns false: the removal is a remembered
    // event that the reset clears, not a reading of the present mount state.
    gc->ResetAutosaveCardDetection();
    EXPECT_FALSE(gc->CheckForAutosaveCardRemoval());
}

// Counts the blocks the interface takes and returns.
class GcTestAllocator : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override
    {
        // The counting wraps the real allocator, so the memory handed out is usable and the two
        // counters can be compared at the end.
        ++allocs;
        return gMemoryAllocator->Alloc(size, options);
    }
    void Free(void *pointer, unsigned int size) override
    {
        ++frees;
        gMemoryAllocator->Free(pointer, size);
    }
    // The references are only counted. Reaching zero frees nothing, because the tests keep this
    // object on their own stack.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    int allocs = 0;
    int frees = 0;
    // Starts at 1 for the test's own reference, so a count of 2 means that exactly one other
    // holder exists.
    int refs = 1;
};

// The interface is a single shared object: each CreateInstance adds a reference, and only the
// Release that brings the count to 0 frees it.
TEST(GcInterfaceLifetime, ReleasedTwiceTheInterfaceIsFreedOnceAndForgotten)
{
    testsupport::CardLibraryHarness harness;
    GcTestAllocator allocator;
    SystemInterface system = harness.System();
    system.mAllocator = &allocator;
    Interface *first = Interface::CreateInstance(system);
    ASSERT_NE(first, nullptr);
    // Offered to the second CreateInstance to show that it is neither used nor referenced: 0
    // allocations plus its own 1 reference make the 1 expected below.
    GcTestAllocator other;
    SystemInterface otherSystem = system;
    otherSystem.mAllocator = &other;
    EXPECT_EQ(Interface::CreateInstance(otherSystem), first);
    EXPECT_EQ(other.allocs + other.refs, 1) << "a later call keeps the first allocator";
    EXPECT_EQ(allocator.refs, 2) << "the interface holds the allocator";
    // Two calls created two references, so this one leaves the object alive, with the global
    // pointer set and nothing freed yet.
    EXPECT_EQ(first->Release(), 1);
    EXPECT_EQ(gInterface, first);
    EXPECT_EQ(allocator.frees, 0);
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(gInterface, nullptr);
    // Equal counts show that each block taken from the allocator was given back, and the reference
    // count of 1 shows that the allocator itself was let go.
    EXPECT_EQ(allocator.frees, allocator.allocs);
    EXPECT_EQ(allocator.refs, 1);
    EXPECT_EQ(gInterfaceThread, nullptr) << "the worker was joined";
}

TEST(GcInterfaceLifetime, WithoutAThreadTheOwnerStepsTheWorker)
{
    testsupport::CardLibraryHarness harness;
    SystemInterface system = harness.System();
    // Without a thread service no worker runs, and requests stay where they are until WorkerStep
    // is called by hand.
    system.mThread = nullptr;
    Interface *gc = Interface::CreateInstance(system);
    ASSERT_NE(gc, nullptr);
    gc->CardExists(kGcTestSlotB);
    // Making the request does no work by itself, so there is no answer yet.
    EXPECT_EQ(gc->GetMessage(0), nullptr);
    // One step is enough to run this task and publish its answer.
    GCInterface::WorkerStep();
    const Message *done = gc->GetMessage(0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->mMsg, LMSG_CARD_EXISTS_DONE);
    EXPECT_EQ(done->mCardStatus, STATUS_NO_CARD);
    EXPECT_EQ(done->info.cardInfo.cardID.slot, 1);
    EXPECT_FALSE(gc->IsBusy());
    EXPECT_EQ(gc->Release(), 0);
    EXPECT_EQ(gInterface, nullptr);
}

// Every request, the record it fills and what it keeps.
TEST_F(GcInterfaceWorker, EachRequestFillsItsOwnRecord)
{
    // The OpenFile row expects the record to keep this object's address and not a copy, so the
    // object has to outlive that request.
    FileInfo info{};
    info.fileName = "KESTRUNE";
    info.fileByteSize = 1234;
    StartGameInfo start{};
    start.fileInfo = info;
    // The values differ from the cleared defaults, so a field that was not carried over into the
    // record shows up.
    start.totalBlocksNeeded = 9;
    start.checkCardID = kGcTestSlotB;
    start.checkAllSlots = true;
    start.totalFilesNeeded = 2;
    // No file is open behind this handle. The rows look only at the record, and each request is
    // cleared before the worker could use the handle.
    OpenFileDescriptor handle;
    char buffer[16];
    // Longer than a record's name field: the DeleteFile row expects the first 35 characters and
    // the rest cut off.
    const char *longName = "A_NAME_LONGER_THAN_THE_RECORD_HOLDS_0123456789";

    // Each row makes a request, then names the record and task id it must produce and checks the
    // fields special to it. TrcSaveFile has three rows on one record: its type argument chooses
    // between the check and the save id, and a type it does not know, 5, is taken as a check.
    const struct
    {
        const char *request;
        std::function<void()> make;
        Task *record;
        TaskID id;
        std::function<bool()> kept;
    } rows[] = {
        {"TrcStartGame", [&] { gc->TrcStartGame(start); }, &GCInterface::mTaskTrcStartGame, TID_TRC_STARTGAME,
         [&]
         {
             auto &t = GCInterface::mTaskTrcStartGame;
             // The requested card becomes both the current one and the first one checked, and both
             // slot statuses start as unknown.
             return t.mInfo.totalBlocksNeeded == 9 && t.mCardID.slot == 1 && t.mFirstCardChecked.slot == 1 &&
                    t.mSlotStatus[0] == STATUS_UNKNOWN && t.mSlotStatus[1] == STATUS_UNKNOWN && t.mInfo.checkAllSlots;
         }},
        {"TrcCardExists", [&] { gc->TrcCardExists(kGcTestSlotB); }, &GCInterface::mTaskTrcCardExists,
         TID_TRC_CARDEXISTS, [&] { return GCInterface::mTaskTrcCardExists.mCardID.slot == 1; }},
        {"TrcGetCardInfo", [&] { gc->TrcGetCardInfo(kGcTestSlotB); }, &GCInterface::mTaskTrcGetCardInfo,
         TID_TRC_GETCARDINFO,
         [&]
         {
             auto &t = GCInterface::mTaskTrcGetCardInfo;
             return t.mCardInfo.cardID.slot == 1 && t.mCardInfo.freeSpace == 0;
         }},
        {"TrcLoadFile", [&] { gc->TrcLoadFile(kGcTestSlotB, info); }, &GCInterface::mTaskTrcLoadFile, TID_TRC_LOADFILE,
         [&]
         {
             auto &t = GCInterface::mTaskTrcLoadFile;
             return t.mFileInfo.fileByteSize == 1234 && !t.mFileFound;
         }},
        {"TrcSaveFile check", [&] { gc->TrcSaveFile(kGcTestSlotA, info, SAVETASK_CHECK, 7, 1); },
         &GCInterface::mTaskTrcSaveFile, TID_TRC_SAVECHECK,
         [&]
         {
             auto &t = GCInterface::mTaskTrcSaveFile;
             // The == compares pointers, so the record's name has to be the very pointer held in
             // its file information, not a second copy of the text.
             return t.mBlocksNeeded == 7 && t.mFilesNeeded == 1 && t.mFileName == t.mFileInfo.fileName;
         }},
        {"TrcSaveFile save", [&] { gc->TrcSaveFile(kGcTestSlotA, info, SAVETASK_SAVE, 0, 0); },
         &GCInterface::mTaskTrcSaveFile, TID_TRC_SAVEFILE,
         [&] { return std::strcmp(GCInterface::mTaskTrcSaveFile.mFileName, "KESTRUNE") == 0; }},
        {"TrcSaveFile other type", [&] { gc->TrcSaveFile(kGcTestSlotA, info, SaveTaskType(5), 0, 0); },
         &GCInterface::mTaskTrcSaveFile, TID_TRC_SAVECHECK, [&] { return true; }},
        {"TrcDeleteFile", [&] { gc->TrcDeleteFile(kGcTestSlotA, info); }, &GCInterface::mTaskTrcDeleteFile,
         TID_TRC_DELETEFILE, [&] { return GCInterface::mTaskTrcDeleteFile.mFileInfo.fileByteSize == 1234; }},
        {"TrcListFiles", [&] { gc->TrcListFiles(kGcTestSlotA, info, LISTTASK_FILES); }, &GCInterface::mTaskTrcListFiles,
         TID_TRC_LISTFILES, [&] { return !GCInterface::mTaskTrcListFiles.mListingStarted; }},
        {"CardExists", [&] { gc->CardExists(kGcTestSlotB); }, &GCInterface::mTaskCardExists, TID_CARD_EXISTS,
         [&] { return !GCInterface::mTaskCardExists.mCardFound && GCInterface::mTaskCardExists.mCardID.slot == 1; }},
        {"GetCardInfo", [&] { gc->GetCardInfo(kGcTestSlotB); }, &GCInterface::mTaskGetCardInfo, TID_GET_CARD_INFO,
         [&] { return GCInterface::mTaskGetCardInfo.mCardID.slot == 1; }},
        {"Mount", [&] { gc->Mount(kGcTestSlotB); }, &GCInterface::mTaskMount, TID_MOUNT,
         [&] { return GCInterface::mTaskMount.mCardID.slot == 1; }},
        {"Unmount", [&] { gc->Unmount(kGcTestSlotB); }, &GCInterface::mTaskUnmount, TID_UNMOUNT,
         [&] { return GCInterface::mTaskUnmount.mCardID.slot == 1; }},
        {"OpenFile", [&] { gc->OpenFile(kGcTestSlotB, &info, FOM_READ); }, &GCInterface::mTaskOpen, TID_OPEN,
         [&] { return GCInterface::mTaskOpen.mFileInfo == &info && GCInterface::mTaskOpen.mMode == FOM_READ; }},
        {"CloseFile", [&] { gc->CloseFile(&handle); }, &GCInterface::mTaskClose, TID_CLOSE,
         [&] { return GCInterface::mTaskClose.mFileHandle == &handle && GCInterface::mTaskClose.mCardID.slot == 0; }},
        {"Read", [&] { gc->Read(&handle, buffer, 16); }, &GCInterface::mTaskRead, TID_READ,
         [&]
         {
             auto &t = GCInterface::mTaskRead;
             // The caller's buffer is kept by address and the byte count starts at zero, so the
             // buffer must stay valid until the answer comes.
             return t.mBuffer == buffer && t.mBufferSize == 16 && t.mBytesRead == 0;
         }},
        {"Write", [&] { gc->Write(&handle, buffer, 12); }, &GCInterface::mTaskWrite, TID_WRITE,
         [&] { return GCInterface::mTaskWrite.mBufferSize == 12 && GCInterface::mTaskWrite.mBytesWritten == 0; }},
        {"Seek", [&] { gc->Seek(&handle, 40, SF_END); }, &GCInterface::mTaskSeek, TID_SEEK,
         [&] { return GCInterface::mTaskSeek.mOffset == 40 && GCInterface::mTaskSeek.mSeekFrom == SF_END; }},
        {"Flush", [&] { gc->Flush(&handle); }, &GCInterface::mTaskFlush, TID_FLUSH,
         [&] { return GCInterface::mTaskFlush.mFileHandle == &handle; }},
        {"DeleteFile", [&] { gc->DeleteFile(kGcTestSlotA, "dir", longName); }, &GCInterface::mTaskDelete, TID_DELETE,
         [&] { return std::string(GCInterface::mTaskDelete.mFileName) == std::string(longName, 35); }},
        {"SetFileAttribute", [&] { gc->SetFileAttribute(kGcTestSlotA, "dir", "KESTRUNE", FA_NO_MOVE); },
         &GCInterface::mTaskSetAttribute, TID_SET_ATTRIBUTES,
         [&]
         {
             auto &t = GCInterface::mTaskSetAttribute;
             return std::strcmp(t.mFileName, "KESTRUNE") == 0 && t.mAttribute == FA_NO_MOVE;
         }},
        {"FindFile", [&] { gc->FindFile(kGcTestSlotA, "dir", "KES*"); }, &GCInterface::mTaskFind, TID_FIND,
         [&] { return std::strcmp(GCInterface::mTaskFind.mFileName, "KES*") == 0; }},
    };
    for (const auto &row : rows)
    {
        // Held, so the worker cannot step the task before it is looked at.
        InterfaceLock lock;
        row.make();
        // static_cast does not check the type, so each record listed in the table has to be a
        // GcTask.
        auto *task = static_cast<GcTask *>(row.record);
        EXPECT_EQ(GCInterface::mTaskManager.mCurrentTask, row.record) << row.request;
        EXPECT_EQ(task->mID, row.id) << row.request;
        EXPECT_TRUE(task->mNotifyUser) << row.request;
        // The result and status must be unknown again at each request. A record is reused, as in
        // the three save rows, and must not show an earlier answer.
        EXPECT_EQ(task->mTaskResult, RESULT_UNKNOWN) << row.request;
        EXPECT_EQ(task->mCardStatus, STATUS_UNKNOWN) << row.request;
        EXPECT_EQ(task->mState, TS_START) << row.request;
        EXPECT_TRUE(row.kept()) << row.request;
        // Clears the record while the lock is still held, so the worker never steps it. It also
        // keeps the stack empty: the table has more rows than the stack has places.
        gc->ClearTask();
    }
    // Clearing must also give back the references that the TRC requests took, or the count would
    // have grown with each of them.
    EXPECT_EQ(GCInterface::mTaskManager.mPublicTrcFunctionRefcount, 0);
}

// The driver's answers into each low-level task's result and status, from its starting values.
TEST(GcInterfaceLowLevelTasks, DriverResultsMapToEachTasksStatus)
{
    // A driver code without a mapping for the task leaves the starting status as it was:
    // CR_DAMAGED on an unmount stays STATUS_UNKNOWN. The same code can also mean different things
    // by task: CR_NOFILE is STATUS_ENTRY_NOT_FOUND for an open but STATUS_FILE_NOT_FOUND for a
    // read, and CR_NOCARD still counts as success for CARD_EXISTS, since the question was
    // answered.
    const struct
    {
        TaskID task;
        TaskResult startResult;
        CardStatus startStatus;
        ICardResult driver;
        TaskResult result;
        CardStatus status;
    } rows[] = {
        {TID_CARD_EXISTS, RESULT_SUCCESS, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_CARD_EXISTS, RESULT_SUCCESS, STATUS_UNKNOWN, CR_NOCARD, RESULT_SUCCESS, STATUS_NO_CARD},
        {TID_CARD_EXISTS, RESULT_SUCCESS, STATUS_UNKNOWN, CR_WRONGDEVICE, RESULT_SUCCESS, STATUS_WRONG_DEVICE},
        {TID_CARD_EXISTS, RESULT_SUCCESS, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_FAILED},
        {TID_GET_CARD_INFO, RESULT_SUCCESS, STATUS_FAILED, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_GET_CARD_INFO, RESULT_SUCCESS, STATUS_FAILED, CR_ERROR, RESULT_FAILED, STATUS_FAILED},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_NOCARD, RESULT_FAILED, STATUS_NO_CARD},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_CORRUPT, RESULT_FAILED, STATUS_CARD_UNFORMATTED},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_ENCODINGERROR, RESULT_FAILED, STATUS_CARD_UNFORMATTED},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_OTHERERROR, RESULT_FAILED, STATUS_CARD_DAMAGED},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_WRONGDEVICE, RESULT_FAILED, STATUS_WRONG_DEVICE},
        {TID_MOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_FAILED},
        {TID_UNMOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_UNMOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_NOCARD, RESULT_FAILED, STATUS_NO_CARD},
        {TID_UNMOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_ERROR, RESULT_FAILED, STATUS_FAILED},
        {TID_UNMOUNT, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_UNKNOWN},
        {TID_OPEN, RESULT_FAILED, STATUS_UNKNOWN, CR_NOFILE, RESULT_FAILED, STATUS_ENTRY_NOT_FOUND},
        {TID_OPEN, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_CARD_DAMAGED},
        {TID_OPEN, RESULT_FAILED, STATUS_UNKNOWN, CR_CORRUPT, RESULT_FAILED, STATUS_FILE_CORRUPTED},
        {TID_OPEN, RESULT_FAILED, STATUS_UNKNOWN, CR_ERROR, RESULT_FAILED, STATUS_FAILED},
        {TID_OPEN, RESULT_FAILED, STATUS_UNKNOWN, CR_INSUFFICIENT_SPACE, RESULT_FAILED, STATUS_UNKNOWN},
        {TID_CLOSE, RESULT_FAILED, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_CLOSE, RESULT_FAILED, STATUS_UNKNOWN, CR_CORRUPT, RESULT_FAILED, STATUS_UNKNOWN},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_NOFILE, RESULT_FAILED, STATUS_FILE_NOT_FOUND},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_ENTRY_FULL, RESULT_FAILED, STATUS_CARD_FULL},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_INSUFFICIENT_SPACE, RESULT_FAILED, STATUS_INSUFFICIENT_SPACE},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_NOPERM, RESULT_FAILED, STATUS_ACCESS_DENIED},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_RANGE_ERROR, RESULT_FAILED, STATUS_RANGE_ERROR},
        {TID_READ, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_FAILED},
        {TID_WRITE, RESULT_FAILED, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        // A write refused for space is not told apart.
        {TID_WRITE, RESULT_FAILED, STATUS_UNKNOWN, CR_INSUFFICIENT_SPACE, RESULT_FAILED, STATUS_FAILED},
        {TID_WRITE, RESULT_FAILED, STATUS_UNKNOWN, CR_ENTRY_FULL, RESULT_FAILED, STATUS_CARD_FULL},
        {TID_SEEK, RESULT_FAILED, STATUS_UNKNOWN, CR_RANGE_ERROR, RESULT_FAILED, STATUS_RANGE_ERROR},
        {TID_SEEK, RESULT_FAILED, STATUS_UNKNOWN, CR_ERROR, RESULT_FAILED, STATUS_UNKNOWN},
        {TID_FLUSH, RESULT_UNKNOWN, STATUS_UNKNOWN, CR_SUCCESS, RESULT_SUCCESS, STATUS_OK},
        {TID_FLUSH, RESULT_UNKNOWN, STATUS_UNKNOWN, CR_NOCARD, RESULT_FAILED, STATUS_FAILED},
        {TID_DELETE, RESULT_FAILED, STATUS_UNKNOWN, CR_NOFILE, RESULT_FAILED, STATUS_ENTRY_NOT_FOUND},
        {TID_DELETE, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_CARD_DAMAGED},
        {TID_DELETE, RESULT_FAILED, STATUS_UNKNOWN, CR_NOPERM, RESULT_FAILED, STATUS_ACCESS_DENIED},
        {TID_DELETE, RESULT_FAILED, STATUS_UNKNOWN, CR_CORRUPT, RESULT_FAILED, STATUS_FAILED},
        {TID_SET_ATTRIBUTES, RESULT_FAILED, STATUS_UNKNOWN, CR_NOFILE, RESULT_FAILED, STATUS_ENTRY_NOT_FOUND},
        {TID_SET_ATTRIBUTES, RESULT_FAILED, STATUS_UNKNOWN, CR_NOPERM, RESULT_FAILED, STATUS_ACCESS_DENIED},
        {TID_SET_ATTRIBUTES, RESULT_FAILED, STATUS_UNKNOWN, CR_DAMAGED, RESULT_FAILED, STATUS_FAILED},
    };
    for (const auto &row : rows)
    {
        // ApplyDriverResult reads and changes these in place, so they are set to the row's
        // starting values each time.
        TaskResult result = row.startResult;
        CardStatus status = row.startStatus;
        GCInterface::ApplyDriverResult(row.task, row.driver, result, status);
        EXPECT_EQ(result, row.result) << row.task << " " << row.driver;
        EXPECT_EQ(status, row.status) << row.task << " " << row.driver;
    }
}

// The same tasks on the host card's own answers.
TEST_F(GcInterfaceWorker, LowLevelTasksReportTheCardsAnswers)
{
    HostCardFaults broken;
    broken.checkResult = CARD_RESULT_BROKEN;
    HostCardSetFaults(0, broken);
    // The broken check result reaches the caller as an unformatted card, not as a damaged one.
    gc->Mount(kGcTestSlotA);
    Message mount = Answer(LMSG_MOUNT_DONE);
    EXPECT_EQ(mount.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(mount.mCardStatus, STATUS_CARD_UNFORMATTED);

    HostCardFaults big;
    big.bigSectors = true;
    HostCardSetFaults(0, big);
    gc->CardExists(kGcTestSlotA);
    EXPECT_EQ(Answer(LMSG_CARD_EXISTS_DONE).mCardStatus, STATUS_WRONG_DEVICE);
    // Empty faults restore a working card for the requests that follow.
    HostCardSetFaults(0, HostCardFaults{});
    gc->Unmount(kGcTestSlotA);
    // The answer is not checked here, only taken out of the mailbox before the next request.
    Answer(LMSG_UNMOUNT_DONE);

    // With no card in the slot the task fails, and the card information in the answer reports no
    // free space.
    gc->GetCardInfo(kGcTestSlotB);
    Message noCard = Answer(LMSG_CARD_INFO_DONE);
    EXPECT_EQ(noCard.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(noCard.mCardStatus, STATUS_FAILED);
    EXPECT_EQ(noCard.info.cardInfo.freeSpace, 0);

    gc->Mount(kGcTestSlotA);
    EXPECT_EQ(Answer(LMSG_MOUNT_DONE).mTaskResult, RESULT_SUCCESS);
    gc->GetCardInfo(kGcTestSlotA);
    Message info = Answer(LMSG_CARD_INFO_DONE);
    EXPECT_EQ(info.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(info.info.cardInfo.freeSpace, 32);
    // The card holds no file yet, so each directory entry is still free.
    EXPECT_EQ(info.info.cardInfo.freeFiles, CARD_MAX_FILE);

    gc->DeleteFile(kGcTestSlotA, nullptr, "MISSING");
    EXPECT_EQ(Answer(LMSG_DELETE_FILE_DONE).mCardStatus, STATUS_ENTRY_NOT_FOUND);
    // Puts a file on the card, so that the next lookup fails because the name differs and not
    // because the card is empty.
    ASSERT_EQ(HostCardAddForeignFile(0, "THERE", "GXXE", "01", 1), CARD_RESULT_READY);
    gc->SetFileAttribute(kGcTestSlotA, nullptr, "MISSING", FA_NO_MOVE);
    EXPECT_EQ(Answer(LMSG_SET_ATTRIBUTE_DONE).mCardStatus, STATUS_ENTRY_NOT_FOUND);
    gc->DeleteFile(kGcTestSlotA, nullptr, "THERE");
    EXPECT_EQ(Answer(LMSG_DELETE_FILE_DONE).mTaskResult, RESULT_FAILED) << "another game's file";
}

// A raw file written, sought and read back through the low-level requests.
TEST_F(GcInterfaceWorker, FileRequestsWriteSeekAndReadTheCard)
{
    const CardID raw = {0, NGCSD_USER};
    gc->Mount(raw);
    ASSERT_EQ(Answer(LMSG_MOUNT_DONE).mCardStatus, STATUS_OK);
    std::vector<unsigned char> bytes(100);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3. Because 7 is odd, no value
    // repeats within 256 steps, so each of the 100 bytes is different and a shifted read would
    // show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    FileInfo info{};
    info.fileName = "RAWFILE";
    info.fileByteSize = int(bytes.size());
    // Combining the two flags gives an integer, which has to be converted back to the enum.
    gc->OpenFile(raw, &info, FileOpenMode(FOM_CREATE | FOM_WRITE));
    Message opened = Answer(LMSG_OPEN_FILE_DONE);
    ASSERT_EQ(opened.mCardStatus, STATUS_OK);
    EXPECT_EQ(std::string(opened.info.openResult.fileName), "RAWFILE");
    OpenFileDescriptor *handle = opened.info.openResult.fileHandle;
    // The write is carried out by the worker, so the data must stay in place until its answer has
    // been collected.
    gc->Write(handle, bytes.data(), int(bytes.size()));
    Message written = Answer(LMSG_WRITE_DONE);
    EXPECT_EQ(written.mCardStatus, STATUS_OK);
    EXPECT_EQ(written.info.writeResult.bytesWritten, 100);
    gc->Flush(handle);
    EXPECT_EQ(Answer(LMSG_FLUSH_DONE).mTaskResult, RESULT_SUCCESS);
    gc->CloseFile(handle);
    EXPECT_EQ(Answer(LMSG_CLOSE_FILE_DONE).mCardStatus, STATUS_OK);

    gc->OpenFile(raw, &info, FOM_READ);
    opened = Answer(LMSG_OPEN_FILE_DONE);
    ASSERT_EQ(opened.mCardStatus, STATUS_OK);
    // The first handle was closed above, so the handle from the second open has to be used from
    // here on.
    handle = opened.info.openResult.fileHandle;
    // 1 << 20 is 1048576, far beyond a file of 100 bytes. The refused seek leaves the handle
    // usable, as the next one shows.
    gc->Seek(handle, 1 << 20, SF_SET);
    Message past = Answer(LMSG_SEEK_DONE);
    EXPECT_EQ(past.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(past.mCardStatus, STATUS_RANGE_ERROR);
    gc->Seek(handle, 0, SF_SET);
    EXPECT_EQ(Answer(LMSG_SEEK_DONE).mCardStatus, STATUS_OK);
    // Starts zero-filled, so it can match the written pattern only if the read really filled it.
    std::vector<unsigned char> back(100);
    gc->Read(handle, back.data(), int(back.size()));
    Message read = Answer(LMSG_READ_DONE);
    EXPECT_EQ(read.mCardStatus, STATUS_OK);
    EXPECT_EQ(read.info.readResult.bytesRead, 100);
    EXPECT_EQ(back, bytes);
    gc->CloseFile(handle);
    Answer(LMSG_CLOSE_FILE_DONE);
    // Deleting works here because the file was made through this interface, unlike the foreign
    // file in the test above.
    gc->DeleteFile(raw, nullptr, "RAWFILE");
    Message deleted = Answer(LMSG_DELETE_FILE_DONE);
    EXPECT_EQ(deleted.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(deleted.mCardStatus, STATUS_OK);
}

TEST_F(GcInterfaceWorker, CardNamesFillTheSlotLetterAndAreCutToTheBuffer)
{
    // The %1 in the slot text is replaced by the slot's letter.
    EXPECT_EQ(std::u16string(gc->GetCardName(kGcTestSlotA)), u"Memory Card in Slot A");
    EXPECT_EQ(std::u16string(gc->GetCardName(kGcTestSlotB)), u"Memory Card in Slot B");

    const std::u16string longText(60, u'x');
    // The harness keeps only the pointer, in a static that later tests share. longText must live
    // until the usual text is put back at the end of this test.
    testsupport::CardLibraryHarness::sSlotNameText = longText.c_str();
    const char16_t *name = gc->GetCardName(kGcTestSlotA);
    // One unit of the buffer is kept for the terminator, so at most kCardNameUnits - 1 characters
    // remain.
    EXPECT_EQ(std::u16string(name), longText.substr(0, kCardNameUnits - 1));
    char16_t small[8];
    // Fills each unit with 0x5555, so a write beyond the allowed bytes can be seen.
    std::memset(small, 0x55, sizeof(small));
    // The size is in bytes, not characters: 6 bytes are three char16_t, which hold two letters and
    // the terminator. small[3] is the first unit that must stay untouched.
    GCInterface::GetCardName(kGcTestSlotB, small, 6);
    EXPECT_EQ(std::u16string(small), u"xx");
    EXPECT_EQ(small[3], char16_t(0x5555)) << "nothing past the buffer's bytes";
    testsupport::CardLibraryHarness::sSlotNameText = u"Memory Card in Slot %1";
}

// Requests on the game thread against the worker with the card answering at random: every request
// is answered exactly once.
TEST_F(GcInterfaceWorker, TwoHundredRequestsWithRandomCardAnswersAreEachAnsweredOnce)
{
    // The fixed seed gives the same sequence of faults and requests on each run, so a failure can
    // be repeated.
    std::mt19937 random(158);
    // With one matching file on the card, a search that works brings a file message before its
    // closing one.
    ASSERT_EQ(HostCardAddForeignFile(0, "SAVE_1", "GXXE", "01", 1), CARD_RESULT_READY);
    int answered = 0;
    for (int i = 0; i < 200; ++i)
    {
        // Built anew on each pass, so a fault from the previous request does not carry over.
        HostCardFaults faults;
        switch (random() % 4)
        {
            case 0:
                faults.empty = true;
                break;
            case 1:
                faults.busyCalls = 2;
                break;
            case 2:
                faults.wrongDevice = true;
                break;
            default:
                break;
        }
        // The previous pass ended with the interface idle, so the card's behaviour changes between
        // requests and not in the middle of one.
        HostCardSetFaults(0, faults);
        LibMessage done = LMSG_NONE;
        // Drawn separately from the fault, so any of the five requests can meet any of the four
        // card states.
        switch (random() % 5)
        {
            case 0:
                gc->CardExists(kGcTestSlotA);
                done = LMSG_CARD_EXISTS_DONE;
                break;
            case 1:
                gc->Mount(kGcTestSlotA);
                done = LMSG_MOUNT_DONE;
                break;
            case 2:
                gc->Unmount(kGcTestSlotA);
                done = LMSG_UNMOUNT_DONE;
                break;
            case 3:
                gc->GetCardInfo(kGcTestSlotA);
                done = LMSG_CARD_INFO_DONE;
                break;
            default:
                gc->FindFile(kGcTestSlotA, nullptr, "SAVE*");
                done = LMSG_FIND_FILE_DONE;
                break;
        }
        std::vector<Message> got = harness.CollectUntil(done, 8);
        ASSERT_FALSE(got.empty()) << "request " << i;
        ASSERT_EQ(got.back().mMsg, done) << "request " << i;
        // Written as k + 1 < size so that the unsigned size is never reduced below zero.
        // Everything before the last message must be a file message, so a stray answer from an
        // earlier request fails here.
        for (size_t k = 0; k + 1 < got.size(); ++k)
            EXPECT_EQ(got[k].mMsg, LMSG_FILE_INFO) << "request " << i;
        EXPECT_FALSE(gc->IsBusy()) << "request " << i;
        ++answered;
    }
    EXPECT_EQ(answered, 200);
    // Leaves the worker time to publish a surplus answer before the mailbox is checked for the
    // last time.
    THREAD_yield(20);
    EXPECT_EQ(gc->GetMessage(0), nullptr) << "no answer twice";
}
} // namespace ternmc_gc_interface_test
