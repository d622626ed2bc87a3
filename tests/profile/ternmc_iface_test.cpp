/*
 * Checks the card facade from plain records up to a live instance. The early tests need no
 * instance: they clear records, push worker codes through the static translators and parse version
 * text. The fixture tests build the facade through Create, which joins a harness system, a
 * recording game and, where asked, a counting allocator, then drive it through gInstance or the
 * implementation behind it. The instance, the worker interface and the pending user answer are
 * process-wide state, so TearDown destroys the instance after each fixture test.
 */
#include "profile/ternmc_iface.h"
#include "profile/ternmc_iface_impl.h"

#include "base/memory_pool.h"
#include "core/threads.h"
#include "support/card_library_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ternmc_iface_test
{
using namespace TernmcIface;

TEST(TernmcIfaceRecords, ClearSetsTheDocumentedDefaults)
{
    // The fields assigned here get values that differ from the expected defaults, so a Clear that
    // skipped one of them would fail its row below.
    EntryInfo entry;
    entry.mStatus = STATUS_OK;
    entry.mEntryBlocks = 5;
    entry.Clear();
    CardInfo card;
    card.mFreeSpace = 3;
    card.mFreeSpaceOverLimit = true;
    card.Clear();
    BootupCheckParams params;
    params.mValidCardIds = 1;
    params.mNumSaveTypes = 2;
    params.Clear();
    BootupCheckResults results;
    results.mFirstGoodCard = PORT1_SLOT1;
    results.mEntryFound = true;
    results.Clear();
    SaveInfo save;
    save.mHeaderSize = 8;
    save.mTypeName = u"x";
    save.mGcSaveInfo.mComment1Size = 4;
    save.Clear();
    SaveRequest request;
    request.mNumSaves = 2;
    request.Clear();

    // Widening to long long lets enums, bools and counters share one table. The pointer is reduced
    // to a null test, and mValidCardIds is compared as positive 0xFFFFFFFF, so a signed field
    // holding -1 would not match.
    const struct
    {
        const char *field;
        long long value;
        long long expected;
    } rows[] = {
        {"EntryInfo.mStatus", entry.mStatus, STATUS_ENTRY_CORRUPTED},
        {"EntryInfo.mEntryBlocks", entry.mEntryBlocks, 0},
        {"CardInfo.mCardId", card.mCardId, CARD_UNKNOWN},
        {"CardInfo.mStatus", card.mStatus, STATUS_UNKNOWN},
        {"CardInfo.mFreeSpace", card.mFreeSpace, 0},
        {"CardInfo.mFreeSpaceOverLimit", card.mFreeSpaceOverLimit, 0},
        {"BootupCheckParams.mValidCardIds", params.mValidCardIds, 0xFFFFFFFFll},
        {"BootupCheckParams.mNumSaveTypes", params.mNumSaveTypes, 0},
        {"BootupCheckResults.mFirstGoodCard", results.mFirstGoodCard, CARD_UNKNOWN},
        {"BootupCheckResults.mEntryFound", results.mEntryFound, 0},
        {"SaveInfo.mHeaderSize", save.mHeaderSize, 0},
        {"SaveInfo.mTypeName", save.mTypeName != nullptr, 0},
        {"SaveInfo.mGcSaveInfo.mComment1Size", save.mGcSaveInfo.mComment1Size, 0},
        {"SaveRequest.mNumSaves", request.mNumSaves, 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
}

TEST(TernmcIfaceRecords, GameInfoCutsItsTitleToThirtyTwoCharactersAndTerminates)
{
    // Forty characters exceed the limit by eight: 32 are kept and index 32 holds the terminator,
    // so the array needs room for at least 33 elements.
    const std::u16string longTitle(40, u'T');
    GameInfo info(longTitle.c_str(), 7, true, false);
    EXPECT_EQ(std::u16string(info.mGameTitle), longTitle.substr(0, 32));
    EXPECT_EQ(info.mGameTitle[32], 0);
    GameInfo shortInfo(u"Kestrune", 1, false, false);
    EXPECT_EQ(std::u16string(shortInfo.mGameTitle), u"Kestrune");
    // The eight-character title would end at index 8 anyway; looking at index 31 shows that the
    // rest of the buffer is zeroed too.
    EXPECT_EQ(shortInfo.mGameTitle[31], 0) << "zero-padded";
}

TEST(TernmcIfaceTranslation, WorkerStatusesBecomeThePublicOnes)
{
    // Both namespaces use many of the same enumerator names, so the Ternmc:: prefix marks the
    // worker's side and the bare name the public side. Several worker codes share one public code:
    // a full card and insufficient space both become STATUS_INSUFFICIENT_SPACE, and a missing
    // file, entry or directory becomes STATUS_ENTRY_NOT_FOUND. The last row casts a bare 24, which
    // has to come out as STATUS_UNKNOWN.
    const struct
    {
        Ternmc::CardStatus worker;
        CardStatus expected;
    } rows[] = {
        {Ternmc::STATUS_OK, STATUS_OK},
        {Ternmc::STATUS_NO_CARD, STATUS_NO_CARD},
        {Ternmc::STATUS_CARD_CHANGED, STATUS_CARD_CHANGED},
        {Ternmc::STATUS_CARD_UNFORMATTED, STATUS_CARD_UNFORMATTED},
        {Ternmc::STATUS_CARD_DAMAGED, STATUS_CARD_DAMAGED},
        {Ternmc::STATUS_WRONG_DEVICE, STATUS_WRONG_DEVICE},
        {Ternmc::STATUS_CARD_FULL, STATUS_INSUFFICIENT_SPACE},
        {Ternmc::STATUS_ACCESS_DENIED, STATUS_WRONG_DEVICE},
        {Ternmc::STATUS_INSUFFICIENT_SPACE, STATUS_INSUFFICIENT_SPACE},
        {Ternmc::STATUS_FILE_NOT_FOUND, STATUS_ENTRY_NOT_FOUND},
        {Ternmc::STATUS_ENTRY_NOT_FOUND, STATUS_ENTRY_NOT_FOUND},
        {Ternmc::STATUS_ENTRY_ALREADY_EXISTS, STATUS_CARD_ERROR},
        {Ternmc::STATUS_FILE_NOT_OPENED, STATUS_CARD_ERROR},
        {Ternmc::STATUS_FILE_CORRUPTED, STATUS_ENTRY_CORRUPTED},
        {Ternmc::STATUS_DIRECTORY_NOT_FOUND, STATUS_ENTRY_NOT_FOUND},
        {Ternmc::STATUS_DIRECTORY_NOT_EMPTY, STATUS_CARD_ERROR},
        {Ternmc::STATUS_TOO_MANY_OPENED_FILES, STATUS_CARD_ERROR},
        {Ternmc::STATUS_CANNOTMOUNT, STATUS_CANNOTMOUNT},
        {Ternmc::STATUS_FILE_DELETED, STATUS_ENTRY_DELETED},
        {Ternmc::STATUS_RANGE_ERROR, STATUS_ENTRY_CORRUPTED},
        {Ternmc::STATUS_CARD_REMOVED, STATUS_CARD_REMOVED},
        {Ternmc::STATUS_INACCESSIBLE_CARD, STATUS_CARD_ERROR},
        {Ternmc::STATUS_EXIT_TO_CARD_MANAGER, STATUS_EXIT_TO_CARD_MANAGER},
        {Ternmc::STATUS_FAILED, STATUS_CARD_ERROR},
        {Ternmc::STATUS_UNKNOWN, STATUS_UNKNOWN},
        {Ternmc::CardStatus(24), STATUS_UNKNOWN},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MemcardInterfaceImpl::_TranslateCardStatus(row.worker), row.expected) << int(row.worker);
}

TEST(TernmcIfaceTranslation, ResultsPassUpToRetryAndAnythingElseIsUnknown)
{
    // The worker value is kept as an int so that 4 and -1, on either side of the translated range
    // 0 to 3, can be cast in and shown to give RESULT_UNKNOWN.
    const struct
    {
        int worker;
        TaskResult expected;
    } rows[] = {{0, RESULT_SUCCESS}, {1, RESULT_FAILED},  {2, RESULT_CANCELLED},
                {3, RESULT_RETRY},   {4, RESULT_UNKNOWN}, {-1, RESULT_UNKNOWN}};
    for (const auto &row : rows)
        EXPECT_EQ(MemcardInterfaceImpl::_TranslateTaskResult(Ternmc::TaskResult(row.worker)), row.expected)
            << row.worker;
}

TEST(TernmcIfaceTranslation, OnlyAnAlternateTitleOrTheRawFormatPassesTheTitleOn)
{
    TitleInfo plain;
    TitleInfo alternate;
    alternate.Init(TITLE_ALTERNATE, 9, NAME_ENTRY, FORMAT_LAYER2);
    TitleInfo raw;
    raw.Init(TITLE_DEFAULT, 9, NAME_PATH, FORMAT_RAW);
    // Comparisons are by address: a title that passes comes back as the caller's own object, not a
    // copy. Null and a default title both give null, while raw passes on its format alone although
    // its title kind is TITLE_DEFAULT.
    EXPECT_EQ(MemcardInterfaceImpl::FilterTitleInfo(nullptr), nullptr);
    EXPECT_EQ(MemcardInterfaceImpl::FilterTitleInfo(&plain), nullptr) << "as if none were given";
    EXPECT_EQ(MemcardInterfaceImpl::FilterTitleInfo(&alternate), &alternate);
    EXPECT_EQ(MemcardInterfaceImpl::FilterTitleInfo(&raw), &raw);
    plain.mTitleId = 5;
    plain.Clear();
    EXPECT_EQ(plain.mTitleId, 0u);
}

TEST(TernmcIfaceVersion, ReadsThreeNumbersFromTheVersionText)
{
    // Each call moves the cursor on, so the order of the three reads matters. The leading space
    // and the dots are stepped over, "04" reads as 4, and the last read stops on the terminator.
    const char16_t *cursor = u" 3.04.01";
    EXPECT_EQ(Ternmc::GetVersionNumber(cursor), 3);
    EXPECT_EQ(Ternmc::GetVersionNumber(cursor), 4);
    EXPECT_EQ(Ternmc::GetVersionNumber(cursor), 1);
    EXPECT_EQ(*cursor, 0);
}

// A game interface that records what reaches it.
class IfaceTestGame : public IGameInterface
{
  public:
    // The text is copied into a string, but the first option is kept as a bare pointer, so the
    // caller's option text must outlive the check. The options array is not read when the count is
    // zero.
    void ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **options) override
    {
        shown.push_back(text);
        shownOptions = numOptions;
        firstOption = numOptions > 0 ? options[0] : nullptr;
    }
    void ClearMessage() override { ++cleared; }
    void BootupCheckDone(CardStatus, BootupCheckResults) override {}
    void SaveCheckDone(TaskResult, CardStatus) override {}
    void SaveDone(const char *) override {}
    // Answers cancel and leaves both pointer outputs as they were.
    TaskStatus LoadReady(const char *, uint32_t, uint32_t, void *&, void *&) override { return TASK_CANCEL; }
    DataStatus CheckLoadedData(const void *) override { return DATA_OK; }
    void LoadDone(const char *) override {}
    void DeleteDone(const char *) override {}
    void ClearEntries() override {}
    void FoundEntry(const EntryInfo *) override {}
    void FindEntriesDone(CardStatus) override {}
    void Retry(CardStatus) override {}
    void Failed(TaskResult, CardStatus) override {}
    void CardChecked(const CardInfo *) override {}
    void SetAutosaveDone(TaskResult, CardStatus, AutosaveState) override {}
    void CardRemoved() override {}
    void SetMonitorDone(CardStatus, MonitorState) override {}
    void CardChanged(TaskResult, CardStatus) override {}

    std::vector<std::u16string> shown;
    uint32_t shownOptions = 0;
    const char16_t *firstOption = nullptr;
    int cleared = 0;
};

// Counts what passes through to the game's allocator.
class IfaceTestAllocator : public JV::Allocator::IAllocator
{
  public:
    // Counts the request before forwarding it to gMemoryAllocator, so the tally is of calls made,
    // not of blocks obtained.
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override
    {
        ++allocs;
        return gMemoryAllocator->Alloc(size, options);
    }
    void Free(void *pointer, unsigned int size) override
    {
        ++frees;
        gMemoryAllocator->Free(pointer, size);
    }
    int AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the tests own these allocators as locals.
    int Release() override { return --refs; }
    int allocs = 0;
    int frees = 0;
    int refs = 1;
};

class TernmcIfaceFacade : public testing::Test
{
  protected:
    // Runs before the fixture's members are destroyed, so the instance goes while the harness and
    // game still exist. It also runs after a test that has already destroyed the instance itself.
    void TearDown() override { MemcardInterface::DestroyInstance(); }

    MemcardInterface *Create(JV::Allocator::IAllocator *allocator = nullptr)
    {
        // A local that is gone once Create returns, so its address is good only during the
        // CreateInstance call. Replacing the allocator changes this copy alone.
        Ternmc::SystemInterface system = harness.System();
        if (allocator != nullptr)
            system.mAllocator = allocator;
        return MemcardInterface::CreateInstance(&system, &game, &info);
    }

    testsupport::CardLibraryHarness harness;
    IfaceTestGame game;
    GameInfo info{u"Kestrune", 1, false, false};
};

TEST_F(TernmcIfaceFacade, ASecondCreateInstanceKeepsTheFirstInstanceAndAllocator)
{
    IfaceTestAllocator first;
    IfaceTestAllocator second;
    MemcardInterface *made = Create(&first);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(Ternmc::gInterface, nullptr);
    EXPECT_GT(first.allocs, 0);
    IfaceTestGame otherGame;
    Ternmc::SystemInterface system = harness.System();
    system.mAllocator = &second;
    // The second call offers a different game and allocator, yet hands back the first pointer, and
    // the instance still refers to the first game.
    EXPECT_EQ(MemcardInterface::CreateInstance(&system, &otherGame, &info), made);
    EXPECT_EQ(made->GetImpl()->mIGame, &game);
    // Destroyed here rather than left to TearDown, because the counts are read next and both
    // allocators are locals that end with the test body.
    MemcardInterface::DestroyInstance();
    EXPECT_EQ(first.frees, first.allocs) << "every block back to the allocator that gave it";
    EXPECT_EQ(second.allocs + second.frees, 0);
    EXPECT_EQ(Ternmc::gInterface, nullptr);
}

TEST_F(TernmcIfaceFacade, ForceThenHideLeavesTheIdsHidden)
{
    MemcardInterfaceImpl *impl = Create()->GetImpl();
    // An id is never left both forced and hidden here: setting it one way removes it from the
    // other mask. Forcing two ids and then hiding ID_NOCARD leaves only ID_BADCARD forced, forcing
    // ID_NOCARD again unhides it, and MESSAGE_SHOW takes ids out of both masks. The cast is needed
    // because the combined flags are not passed as the enum type by themselves.
    gInstance->SetMessage(MESSAGE_FORCE, MessageIds(ID_NOCARD | ID_BADCARD));
    EXPECT_EQ(impl->mForceMessages, uint32_t(ID_NOCARD | ID_BADCARD));
    gInstance->SetMessage(MESSAGE_HIDE, ID_NOCARD);
    EXPECT_EQ(impl->mHiddenMessages, uint32_t(ID_NOCARD));
    EXPECT_EQ(impl->mForceMessages, uint32_t(ID_BADCARD));
    gInstance->SetMessage(MESSAGE_FORCE, ID_NOCARD);
    EXPECT_EQ(impl->mHiddenMessages, 0u);
    gInstance->SetMessage(MESSAGE_SHOW, MessageIds(ID_NOCARD | ID_BADCARD));
    EXPECT_EQ(impl->mHiddenMessages | impl->mForceMessages, 0u);
    gInstance->SetMessage(MESSAGE_HIDE, ID_ALLMESSAGES);
    EXPECT_EQ(impl->mHiddenMessages, 0xFFFFFFFFu);
}

TEST_F(TernmcIfaceFacade, MessageDoneSendsTheWorkerTheOptionAnswer)
{
    Create();
    const struct
    {
        MessageChoices choice;
        Ternmc::UserMessage answer;
    } rows[] = {{CHOICE_OPTION1, Ternmc::UMSG_OPTION1}, {CHOICE_OPTION2, Ternmc::UMSG_OPTION2},
                {CHOICE_OPTION3, Ternmc::UMSG_OPTION3}, {CHOICE_OPTION4, Ternmc::UMSG_OPTION4},
                {CHOICE_NONE, Ternmc::UMSG_NONE},       {MessageChoices(7), Ternmc::UMSG_NONE}};
    for (const auto &row : rows)
    {
        // Starts each row from an answer that no row expects, so the rows ending in UMSG_NONE
        // prove that MessageDone wrote it.
        Ternmc::GCInterface::mUserMsg = Ternmc::UMSG_YES;
        gInstance->MessageDone(row.choice);
        EXPECT_EQ(Ternmc::GCInterface::mUserMsg, row.answer) << int(row.choice);
        // The choice is stored as given, even the 7 that reached the worker as UMSG_NONE.
        EXPECT_EQ(gInstance->GetImpl()->mUserChoice, row.choice);
    }
}

TEST_F(TernmcIfaceFacade, ShowingAMessageWithdrawsTheOneOnScreenAndKeepsFourOptions)
{
    MemcardInterfaceImpl *impl = Create()->GetImpl();
    const char16_t *options[5] = {u"1", u"2", u"3", u"4", u"5"};
    // A leftover choice from an earlier message; showing a new one must reset it, or it could pass
    // for the new message's answer.
    impl->mUserChoice = CHOICE_OPTION2;
    impl->_ShowGuidelinesMessage(u"first", 2, options);
    EXPECT_EQ(game.cleared, 0) << "nothing was on screen";
    EXPECT_EQ(impl->mUserChoice, CHOICE_NONE);
    // The first message is still up, so the game gets one ClearMessage call before this one is
    // shown, and the five options offered are cut to four.
    impl->_ShowGuidelinesMessage(u"second", 5, options);
    EXPECT_EQ(game.cleared, 1);
    EXPECT_EQ(game.shownOptions, 4u);
    EXPECT_EQ(std::u16string(game.firstOption), u"1");
    ASSERT_EQ(game.shown.size(), 2u);
    EXPECT_EQ(game.shown[1], u"second");
    // Plants an answer so that the reset to UMSG_NONE by _ClearMessage can be seen.
    Ternmc::GCInterface::mUserMsg = Ternmc::UMSG_YES;
    impl->_ClearMessage();
    EXPECT_EQ(game.cleared, 2);
    EXPECT_EQ(Ternmc::GCInterface::mUserMsg, Ternmc::UMSG_NONE) << "no answer pending";
    impl->_ClearMessage();
    EXPECT_EQ(game.cleared, 2) << "only a message on screen is withdrawn";
}

// Records the messages Update hands to a step.
std::vector<Ternmc::LibMessage> gIfaceTestProcessed;
// The implementation argument is ignored, so the active task is never finished from here and
// Update goes on reporting it. The log is a global because a free function has no fixture to write
// to.
void IfaceTestRecordStep(MemcardInterfaceImpl &, const Ternmc::Message &message)
{
    gIfaceTestProcessed.push_back(message.mMsg);
}

TEST_F(TernmcIfaceFacade, UpdateHandsEachMessageToTheActiveStepAndReportsTheMonitor)
{
    MemcardInterfaceImpl *impl = Create()->GetImpl();
    gIfaceTestProcessed.clear();
    // Replaces the save step with the recorder. Both tasks in the loop below reach it, which shows
    // that they share this one slot.
    impl->mProcessSteps[MemcardInterfaceImpl::PROCESS_SAVE] = IfaceTestRecordStep;
    EXPECT_EQ(gInstance->Update(16), TASK_NONE);

    auto *gc = static_cast<Ternmc::GCInterface *>(Ternmc::gInterface);
    for (MemcardTask task : {TASK_SAVECHECK, TASK_SAVE})
    {
        // Set before the request goes out, so that a reply finds a task whose step can take it.
        impl->mActiveTask = task;
        gc->CardExists(Ternmc::CardID{});
        // The worker thread answers when the machine lets it: bounded by the wall clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (gIfaceTestProcessed.empty() && std::chrono::steady_clock::now() < until)
        {
            // Update is what delivers the worker's reply, so it is called until the log fills. It
            // returns the active task on every pass, including the one that delivers.
            EXPECT_EQ(gInstance->Update(1), task);
            THREAD_yield(1);
        }
        // Guards the index on the next line and also catches a message delivered twice; an expired
        // wait ends the test here with a size of 0.
        ASSERT_EQ(gIfaceTestProcessed.size(), 1u) << int(task);
        EXPECT_EQ(gIfaceTestProcessed[0], Ternmc::LMSG_CARD_EXISTS_DONE);
        // Without this the second task would find the log already filled and skip its wait.
        gIfaceTestProcessed.clear();
    }

    impl->mActiveTask = TASK_CHECKCARD;
    impl->mMonitorState = MONITOR_ON;
    // A running monitor takes precedence over the active task in what Update reports; once the
    // state is MONITOR_ON_USER_CANCELLED, the task shows through again.
    EXPECT_EQ(gInstance->Update(16), TASK_MONITOR);
    impl->mMonitorState = MONITOR_ON_USER_CANCELLED;
    EXPECT_EQ(gInstance->Update(16), TASK_CHECKCARD);
    // The monitor task has no process kind of its own and gets the count instead, a value to test
    // for before indexing the steps.
    EXPECT_EQ(MemcardInterfaceImpl::ProcessKindOf(TASK_MONITOR), MemcardInterfaceImpl::kNumProcessKinds);
    impl->ClearTask();
    EXPECT_EQ(gInstance->Update(16), TASK_NONE);
}
} // namespace ternmc_iface_test
