// The guideline flows and the task manager as the game meets them: scripted answers on the host
// card with a stepped clock.
#include "host/card.h"
#include "host/dvd.h"
#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_iface.h"
#include "profile/ternmc_iface_impl.h"
#include "profile/ternmc_taskmanager.h"
#include "support/card_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ternmc_card_flows_test
{
using namespace TernmcIface;
using testsupport::CardGameFixture;

constexpr const char *kFlowsSaveName = "KESTRUNE_PROFILE";
// With 80 bytes before the data, a 28-byte record and the 8-byte header, the file comes to 80 + 28
// + 8 + 3000 = 3116 bytes and takes one block of 8192.
constexpr uint32_t kFlowsBodySize = 3000;

// Describes the standard save of these tests. The header size must match the 8 bytes in
// FlowsSaveData, and a test that wants a file of more blocks passes a larger body size.
SaveInfo FlowsSaveInfo(uint32_t bodySize = kFlowsBodySize)
{
    SaveInfo info;
    info.mHeaderSize = 8;
    info.mBodySize = bodySize;
    info.mTypeName = u"Career";
    info.mContentName = u"Profile";
    return info;
}

// The library gets plain pointers to these buffers and does its work in later passes, so an object
// of this type has to live until the save is done.
struct FlowsSaveData
{
    std::vector<unsigned char> header = std::vector<unsigned char>(8, 0x11);
    std::vector<unsigned char> body = std::vector<unsigned char>(kFlowsBodySize, 0x5A);
};

// What happened, for failure messages.
std::string FlowsTrace(const CardGameFixture &f)
{
    std::string t = "shown:";
    for (int id : f.game.mShown)
        t += " " + std::to_string(id);
    t += "; calls:";
    for (const auto &e : f.game.mEvents)
        t += " " + e.what + "(" + std::to_string(e.result) + "," + std::to_string(e.status) + ")";
    return t;
}

// Looks through the messages recorded since the last ClearShown, so an older message with the same
// number can satisfy a wait unless the record is cleared first.
bool Shown(const CardGameFixture &f, int id)
{
    return std::find(f.game.mShown.begin(), f.game.mShown.end(), id) != f.game.mShown.end();
}

// A save made with every question answered yes.
void FlowsSave(CardGameFixture &f, const FlowsSaveData &data)
{
    // Question 25 comes up only when a save of this name is already on the card. Question 26 asks
    // before writing, and its yes is option 1, not 2.
    f.game.Answer(25, CHOICE_OPTION2);
    f.game.Answer(26, CHOICE_OPTION1);
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
    // Callers may pass a temporary as data, so this waits for the end before it returns. A failed
    // ASSERT leaves only this function, and the calling test goes on.
    ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"}));
    ASSERT_EQ(f.Last().what, "SaveDone");
    f.game.ClearShown();
}

// Codes of this game's files.
void OwnCodes(char (&game)[5], char (&company)[3])
{
    // The codes in the disk ID have no terminating zero, so the arrays have one character more
    // than the codes, and the zero is added here. The reference parameters make the compiler check
    // both sizes.
    const DVDDiskID *id = DVDGetCurrentDiskID();
    std::memcpy(game, id->gameName, 4);
    game[4] = 0;
    std::memcpy(company, id->company, 2);
    company[2] = 0;
}

// --- The space check of the start-game flow ---

TEST(CardFlowsSpaceCheck, TheGamesOwnFilesCountAsFreeOnlyWhenTheGameSaysTheyAreItsOwn)
{
    // 16 blocks, 6 of them an own file: 10 free; the save needs 15.
    const struct
    {
        // The pattern is how the game says which files are its own. The card is the same in both
        // rows, so only the pattern decides the result.
        const char *pattern;
        CardStatus expected;
    } rows[] = {
        {"KESTRUNE*", STATUS_OK},          // yes: 9 blocks still needed, 10 free
        {"OTHER*", STATUS_INSUFFICIENT_SPACE}, // no: the file stays counted as occupied
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.pattern);
        CardGameFixture f(16);
        ASSERT_TRUE(f.Create());
        char game[5];
        char company[3];
        OwnCodes(game, company);
        // The file carries this game's own codes, so the pattern alone decides whether its 6
        // blocks count as free.
        ASSERT_EQ(HostCardAddForeignFile(0, "KESTRUNE_A", game, company, 6), CARD_RESULT_READY);
        // Another game's file that matches the pattern never counts.
        ASSERT_EQ(HostCardAddForeignFile(0, "KESTRUNE_B", "GXXE", "01", 1), CARD_RESULT_READY);
        SaveInfo info;
        // 15 * 8192 = 122,880, and less the 108 bytes of overhead that leaves 122,772 for the
        // body, so the file fills its 15 blocks exactly.
        info.mBodySize = 15 * 8192 - 16 - 64 - 28; // 15 blocks with the library's header and record
        SaveRequest request;
        request.mNumSaves = 1;
        request.mSaveInfo = &info;
        // The check is given a list of pointers to requests, which point to their infos in turn.
        // All of them are locals that stay alive until the check has reported.
        SaveRequest *requests[] = {&request};
        BootupCheckParams params;
        params.mEntryNamePattern = row.pattern;
        params.mNumSaveTypes = 1;
        params.mSaveReqs = requests;
        params.mValidCardIds = PORT1_SLOT1;
        // Only the row without enough room brings up message 18. With AnswerAlways one setup
        // serves both rows, and the checks below tell whether it was shown.
        f.game.AnswerAlways(18, CHOICE_OPTION2);
        f.mc->BootupCheck(params, 0, nullptr, nullptr);
        ASSERT_TRUE(f.RunUntilEvent({"BootupCheckDone"}));
        EXPECT_EQ(f.Last().status, row.expected);
        if (row.expected == STATUS_INSUFFICIENT_SPACE)
        {
            ASSERT_EQ(f.game.mShown, (std::vector<int>{18}));
            EXPECT_EQ(f.game.mTexts[0], u"[18] A|Kestrune|1|15") << "files and blocks still needed";
        }
        else
        {
            EXPECT_TRUE(f.game.mShown.empty());
            // The entry is found through the same pattern that makes its blocks count as free.
            EXPECT_TRUE(f.game.mBootupResults.mEntryFound);
        }
        // The card is reported as good in both rows: having too little room does not make it
        // unusable.
        EXPECT_EQ(f.game.mBootupResults.mFirstGoodCard, PORT1_SLOT1);
    }
}

TEST(CardFlowsStartGame, AnEmptySlotAAndAnUnformattedSlotBOffersToFormatSlotB)
{
    CardGameFixture f;
    // Slot B holds an image nothing can read.
    f.WriteImage(1, std::vector<unsigned char>(21 * 8192, 0xAB));
    CARDInit();
    ASSERT_TRUE(f.Create());
    // Slot A is emptied only after the interface has been created, and through the fault settings,
    // so only slot B is left to be offered.
    HostCardFaults empty;
    empty.empty = true;
    HostCardSetFaults(0, empty);
    f.game.Answer(16, CHOICE_OPTION2); // format
    // Formatting is asked about twice, and both answers must be option 2 before anything is
    // erased.
    f.game.Answer(34, CHOICE_OPTION2); // format, for sure
    BootupCheckParams params;
    params.mEntryNamePattern = "KESTRUNE*";
    params.mValidCardIds = PORT1_SLOT1 | PORT2_SLOT1;
    f.mc->BootupCheck(params, 0, nullptr, nullptr);
    // Stops at the formatting message itself, before its delay has run out, so that the delay can
    // be timed below.
    ASSERT_TRUE(f.RunUntil([&] { return Shown(f, 35); }));
    EXPECT_EQ(f.game.mShown, (std::vector<int>{16, 34, 35}));
    EXPECT_EQ(f.game.mTexts[0].substr(0, 6), u"[16] B") << "the slot being formatted";
    EXPECT_EQ(f.game.mTexts[1].substr(0, 6), u"[34] B");
    EXPECT_EQ(f.game.mOptionCounts[1], 3u);
    // The formatting message stays at least 3 s: nothing happens at 3,000 ms, the format after.
    // The pass that showed it counted 1,000 ms; then 100 ms a pass until the card is formatted.
    uint32_t elapsed = 1000;
    // The condition is tested once a pass, so it doubles as the clock and adds 100 ms each time.
    // After 21 passes it stands at 1000 + 2100 = 3100, the first value past the 3 s.
    ASSERT_TRUE(f.RunUntil(
        [&]
        {
            elapsed += 100;
            return Ternmc::GCInterface::mTaskTrcFormat.mState == Ternmc::TS_DONE;
        },
        100, 100));
    // The two bounds allow 3100 and 3200: the format must not start within the 3 s, nor come more
    // than two passes after them.
    EXPECT_GT(elapsed, 3000u);
    EXPECT_LE(elapsed, 3200u);
    ASSERT_TRUE(f.RunUntilEvent({"BootupCheckDone"}));
    EXPECT_EQ(f.Last().status, STATUS_OK);
    // Once formatted, slot B is the first card that can be used, since slot A is empty.
    EXPECT_EQ(f.game.mBootupResults.mFirstGoodCard, PORT2_SLOT1);
}

// --- Load ---

// Flips a byte of the save's body on the card.
void FlowsCorruptBody()
{
    // This goes straight to the card functions, past the library, so the library has no knowledge
    // of the change. The mount needs a work area from the caller, which must last until the
    // unmount.
    std::vector<unsigned char> work(CARD_WORKAREA_SIZE);
    ASSERT_EQ(CARDMount(0, work.data(), nullptr), CARD_RESULT_READY);
    CARDFileInfo file;
    ASSERT_EQ(CARDOpen(0, kFlowsSaveName, &file), CARD_RESULT_READY);
    std::vector<unsigned char> bytes(size_t(file.length));
    ASSERT_EQ(CARDRead(&file, bytes.data(), file.length, 0), CARD_RESULT_READY);
    // The offset passes the 80 bytes before the data, the 28-byte record and the 8-byte header,
    // and lands on byte 100 of the body: 216 in the file.
    bytes[16 + 64 + 28 + 8 + 100] ^= 0x40;
    // Card writes go by whole sectors, so the file is read in full, changed in memory and written
    // back in full.
    ASSERT_EQ(CARDWrite(&file, bytes.data(), file.length, 0), CARD_RESULT_READY);
    // The file is closed and the card unmounted so that the library finds it free when the load
    // mounts it.
    CARDClose(&file);
    CARDUnmount(0);
}

TEST(CardFlowsLoad, ACorruptSaveTheUserDeletesEndsFailedWithTheFileDeleted)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    FlowsSaveData data;
    FlowsSave(f, data);
    FlowsCorruptBody();
    f.game.ClearShown();
    // The answers follow the flow: start the load, choose delete on the corrupt-save message, then
    // confirm it. Message 37 has delete as option 3 here, while in the plain delete flow it is
    // option 2.
    f.game.Answer(30, CHOICE_OPTION1);
    f.game.Answer(29, CHOICE_OPTION3); // delete
    f.game.Answer(37, CHOICE_OPTION3); // delete, for sure
    std::vector<unsigned char> header(8), body(kFlowsBodySize);
    f.mc->Load(kFlowsSaveName, header.data(), 8, body.data(), kFlowsBodySize, u"Profile", nullptr, u"Career");
    ASSERT_TRUE(f.RunUntilEvent({"LoadDone", "Failed"}));
    // The order is ready, loading, corrupt, confirm delete, deleting. The damage is found only
    // after the load has begun, so 31 comes before 29.
    EXPECT_EQ(f.game.mShown, (std::vector<int>{30, 31, 29, 37, 38}));
    EXPECT_EQ(f.game.mTexts[2], u"[29] Kestrune|Profile|A|");
    EXPECT_EQ(f.Last().what, "Failed");
    EXPECT_EQ(f.Last().result, RESULT_FAILED);
    // The load counts as failed even though the player got what was asked for, and the status
    // tells that the file was deleted.
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_DELETED);
    // A listing asks the card itself, so the deletion is not judged by the load's report alone.
    f.mc->FindEntries("*", nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"FindEntriesDone", "Failed"}));
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_NOT_FOUND) << "the corrupt save is gone";
}

TEST(CardFlowsLoad, ACardPulledBeforeTheLoadShowsNoCardAndEndsWithTheCardChanged)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    FlowsSave(f, FlowsSaveData{});
    f.game.ClearShown();
    std::vector<unsigned char> header(8), body(kFlowsBodySize);
    f.mc->Load(kFlowsSaveName, header.data(), 8, body.data(), kFlowsBodySize, u"Profile", nullptr, nullptr);
    // Message 30 is left without an answer so that the flow stands waiting when the card goes.
    ASSERT_TRUE(f.RunUntil([&] { return Shown(f, 30); }));
    f.game.Answer(14, CHOICE_OPTION2);
    // Pulled while the ready message waits: the card's next call finds it gone.
    HostCardFaults pull;
    // The fault takes effect at the next call to the card. The probe below is that call, so the
    // card goes now and not at some later point of the flow.
    pull.pullAtCall = 1;
    HostCardSetFaults(0, pull);
    CARDProbeEx(0, nullptr, nullptr);
    ASSERT_TRUE(f.RunUntil([&] { return Shown(f, 14); }));
    CARDInit(); // put back
    ASSERT_TRUE(f.RunUntilEvent({"LoadDone", "Failed"})) << FlowsTrace(f);
    EXPECT_EQ(f.game.mShown, (std::vector<int>{30, 14}));
    // The card is back before the flow ends, but the load is not resumed. It ends as cancelled,
    // and the status says that the card changed, not that there is none.
    EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
    EXPECT_EQ(f.Last().status, STATUS_CARD_CHANGED);
}

// --- Save check and save ---

TEST(CardFlowsSave, TheSaveCheckAndTheSaveDifferInTheirQuestionsAndWhatContinueMeans)
{
    // The save check runs for autosave, with two kinds of save: the game has several saves.
    SaveInfo info = FlowsSaveInfo();
    SaveRequest request;
    request.mNumSaves = 1;
    request.mSaveInfo = &info;
    // The same request is listed twice, which is enough to count as two kinds of save.
    SaveRequest *requests[] = {&request, &request};
    {
        SCOPED_TRACE("overwrite questions");
        CardGameFixture f;
        ASSERT_TRUE(f.Create());
        FlowsSave(f, FlowsSaveData{});
        f.mc->SetMessage(MESSAGE_FORCE, ID_SAVE_READY);
        f.game.ClearShown();
        f.game.Answer(24, CHOICE_OPTION1); // no
        f.mc->SetAutosave(AUTOSAVE_ENABLE, 2, requests, kFlowsSaveName, CARD_UNKNOWN);
        // Either result ends the wait, because this test is about the questions asked and not
        // about whether autosave came on.
        ASSERT_TRUE(f.RunUntilEvent({"SetAutosaveDone on", "SetAutosaveDone off"}));
        ASSERT_EQ(f.game.mShown, (std::vector<int>{24}));
        EXPECT_EQ(f.game.mTexts[0], u"[24] |||") << "no arguments";
        f.game.ClearShown();
        // In question 25 option 1 is no, while FlowsSave answers yes with option 2.
        f.game.Answer(25, CHOICE_OPTION1); // no
        FlowsSaveData data;
        f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
        ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"}));
        ASSERT_EQ(f.game.mShown, (std::vector<int>{25}));
        EXPECT_EQ(f.game.mTexts[0], u"[25] Kestrune|Career|Profile|A");
        // A save refused by the player is cancelled with status OK, which tells it apart from one
        // stopped by the card.
        EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
        EXPECT_EQ(f.Last().status, STATUS_OK);
    }
    {
        SCOPED_TRACE("no room");
        CardGameFixture f;
        ASSERT_TRUE(f.Create(true));
        HostCardFaults full;
        // The card reports no free blocks for both requests below, so the difference in their
        // results comes from the kind of request alone.
        full.fullBlocks = true;
        HostCardSetFaults(0, full);
        f.game.Answer(19, CHOICE_OPTION2); // continue
        f.mc->SetAutosave(AUTOSAVE_ENABLE, 2, requests, kFlowsSaveName, CARD_UNKNOWN);
        ASSERT_TRUE(f.RunUntilEvent({"SetAutosaveDone on", "SetAutosaveDone off"}));
        ASSERT_EQ(f.game.mShown, (std::vector<int>{19}));
        EXPECT_EQ(f.Last().result, RESULT_SUCCESS) << "continue in the save check is success";
        EXPECT_EQ(f.Last().status, STATUS_INSUFFICIENT_SPACE);
        // The prepared text: text 19, then a line for each kind of save, then text 21.
        EXPECT_NE(f.game.mTexts[0].find(u"Profile x1: "), std::u16string::npos);
        f.game.ClearShown();
        // A save that finds no room asks with message 22, where the save check used 19, so it
        // needs an answer of its own.
        f.game.Answer(22, CHOICE_OPTION2);
        FlowsSaveData data;
        f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
        ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"}));
        ASSERT_EQ(f.game.mShown, (std::vector<int>{22}));
        EXPECT_EQ(f.game.mTexts[0], u"[22] A|Career Profile|1|1") << "the save's own need";
        EXPECT_EQ(f.Last().result, RESULT_CANCELLED) << "continue in the save is cancel";
        EXPECT_EQ(f.Last().status, STATUS_INSUFFICIENT_SPACE);
    }
}

TEST(CardFlowsSave, TheSaveBeingReplacedStaysCountedAsOccupied)
{
    // 4 blocks: the first save takes 1; a second of 4 blocks would fit only in the first one's
    // place, and the new copy is written beside the old.
    CardGameFixture f(4);
    ASSERT_TRUE(f.Create());
    FlowsSave(f, FlowsSaveData{});
    f.game.ClearShown();
    f.game.Answer(22, CHOICE_OPTION2);
    // 4 * 8192 = 32,768, and less the 116 bytes of overhead and header that leaves 32,652, a file
    // of exactly 4 blocks. The first save holds 1 of the 4, so only 3 are free.
    const uint32_t big = 4 * 8192 - 16 - 64 - 28 - 8;
    std::vector<unsigned char> header(8), body(big);
    f.mc->Save(kFlowsSaveName, header.data(), body.data(), FlowsSaveInfo(big), nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"})) << FlowsTrace(f);
    // Only message 22 appears. The room is checked before the question about overwriting, so the
    // player is not asked to replace a save that can't be written.
    ASSERT_EQ(f.game.mShown, (std::vector<int>{22}));
    EXPECT_EQ(f.game.mTexts[0], u"[22] A|Career Profile|1|4");
    EXPECT_EQ(f.Last().what, "Failed");
}

TEST(CardFlowsSave, ASaveInAnotherFormatThanTheLibrarysFailsAtOnce)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    TitleInfo raw;
    // The format is the only thing out of the ordinary in this request, so the failure can only
    // come from it.
    raw.mDataFormat = FORMAT_RAW;
    FlowsSaveData data;
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), &raw);
    // No pass has been run since the request, so the failure must have been reported from inside
    // Save itself. A game has to be ready for its callback before Save returns.
    ASSERT_FALSE(f.game.mEvents.empty()) << "answered within the request";
    EXPECT_EQ(f.Last().what, "Failed");
    EXPECT_EQ(f.Last().result, RESULT_FAILED);
    // The refused request leaves nothing queued, so the next one can start straight away.
    EXPECT_EQ(f.mc->Update(0), TASK_NONE);
}

// --- Delete and queries ---

TEST(CardFlowsDelete, AMultipleDeleteOfNamesNoneOfWhichExistsAsksOnceAndReportsThemMissing)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // Answers to the same message are used up in the order given: the first round deletes and
    // retries, the second deletes and goes on.
    f.game.Answer(37, CHOICE_OPTION2); // delete
    f.game.Answer(39, CHOICE_OPTION1); // retry: the whole list again
    f.game.Answer(37, CHOICE_OPTION2);
    f.game.Answer(39, CHOICE_OPTION2); // continue
    const char *names[] = {"KESTRUNE_A", "KESTRUNE_B", "KESTRUNE_C"};
    // The list goes to the task manager directly, while the interface's own Delete takes one name
    // in these tests.
    f.mc->GetImpl()->mTaskManager->Delete(3, names, u"Profile");
    ASSERT_TRUE(f.RunUntilEvent({"DeleteDone", "Failed"})) << FlowsTrace(f);
    // The worker's own 39 for each missing name is answered by the library; the game sees the
    // question for the first name and one 39 for the list, each time round.
    EXPECT_EQ(f.game.mShown, (std::vector<int>{37, 38, 39, 37, 38, 39})) << FlowsTrace(f);
    // The retry is reported to the game as an event of its own, ahead of the final result.
    EXPECT_EQ(f.game.mEvents.front().what, "Retry");
    EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_NOT_FOUND);
    // The library hides message groups while it works through the list. If they stayed hidden, the
    // game would no longer see those messages in later requests.
    EXPECT_EQ(f.mc->GetImpl()->mHiddenMessages, 0u) << "the groups it hid are shown again";
}

TEST(CardFlowsDelete, DeletingAMissingNameAsksFirstThenReportsItMissing)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // The question has two options here and delete is the second. After a corrupt load the same
    // message has delete as the third.
    f.game.Answer(37, CHOICE_OPTION2); // delete ({continue, delete})
    f.game.Answer(39, CHOICE_OPTION2); // continue
    f.mc->Delete("NOT_THERE", u"Profile");
    ASSERT_TRUE(f.RunUntilEvent({"DeleteDone", "Failed"}));
    // The player is asked before the card is searched, so the missing file comes to light only
    // after the confirmation.
    EXPECT_EQ(f.game.mShown, (std::vector<int>{37, 38, 39}));
    EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_NOT_FOUND);
}

TEST(CardFlowsQueries, AListingReportsTheGamesEntriesAndNoneAsNotFound)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    f.mc->FindEntries("*", nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"FindEntriesDone", "Failed"}));
    // An empty listing reports that no entry was found, so a game should expect this status on a
    // card without its saves and not take it for a broken card.
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_NOT_FOUND);
    EXPECT_TRUE(f.game.mFoundEntries.empty());
    FlowsSave(f, FlowsSaveData{});
    f.mc->FindEntries("KESTRUNE_*", nullptr);
    ASSERT_TRUE(f.RunUntilEvent({"FindEntriesDone", "Failed"}));
    EXPECT_EQ(f.Last().status, STATUS_OK);
    // The pattern ends in a star, and the listing returns the full name of each match.
    ASSERT_EQ(f.game.mFoundEntries, (std::vector<std::string>{kFlowsSaveName}));
    const EntryInfo &entry = f.game.mFoundInfos[0];
    EXPECT_EQ(entry.mStatus, STATUS_OK);
    EXPECT_EQ(entry.mEntryBlocks, 1u);
    // 8192 - 80 - 28 = 8084. This is the room in the allocated block and not the 3008 bytes that
    // were saved, so it can't serve as the size of the save.
    EXPECT_EQ(entry.mUserDataSize, 8192u - (16 + 64) - 28) << "allocated length - data offset - 28";
}

TEST(CardFlowsQueries, CardInfoNeverReportsCountsItDidNotLearn)
{
    CardGameFixture f(20);
    ASSERT_TRUE(f.Create());
    f.mc->CheckCard(CARD_UNKNOWN);
    ASSERT_TRUE(f.RunUntilEvent({"CardChecked"}));
    ASSERT_EQ(f.game.mCardInfo.mStatus, STATUS_OK);
    EXPECT_EQ(f.game.mCardInfo.mFreeSpace, 20u);
    // The number of card calls made so far, creation included, gives the range for the loop below.
    const int calls = HostCardCalls(0);
    // One failing call anywhere: the answer is either the right counts or not OK.
    for (int call = 1; call <= calls + 2; ++call)
    {
        HostCardFaults once;
        once.ioErrorAtCall = call;
        HostCardSetFaults(0, once);
        // An error may bring up message 17. A standing answer keeps the check going no matter how
        // often it is asked.
        f.game.AnswerAlways(17, CHOICE_OPTION2);
        f.mc->CheckCard(CARD_UNKNOWN);
        ASSERT_TRUE(f.RunUntilEvent({"CardChecked"})) << call;
        // A check that met the error may report any status but OK, and its counts are then not
        // looked at. What must not happen is OK together with a wrong count.
        if (f.game.mCardInfo.mStatus == STATUS_OK)
            EXPECT_EQ(f.game.mCardInfo.mFreeSpace, 20u) << call;
    }
}

// --- The task manager ---

TEST(CardTaskManager, ARequestWaitsBehindTheRunningOneAndAThirdIsRefused)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    FlowsSaveData data;
    // The card is still empty, so the save asks 26 but not 25.
    f.game.Answer(26, CHOICE_OPTION1);
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
    std::vector<unsigned char> header(8), body(kFlowsBodySize);
    f.game.Answer(30, CHOICE_OPTION1);
    // Nothing has run between the two requests, so the save is still in progress and the load has
    // to queue behind it.
    f.mc->Load(kFlowsSaveName, header.data(), 8, body.data(), kFlowsBodySize, u"Profile", nullptr, nullptr);
    EXPECT_TRUE(f.game.mEvents.empty()) << "the load waits in slot 1";
    f.mc->Delete(kFlowsSaveName, u"Profile");
    ASSERT_EQ(f.game.mEvents.size(), 1u) << "the third request is answered at once";
    EXPECT_EQ(f.Last().what, "Failed");
    // The third request is cancelled within its own call, and the two ahead of it are not
    // disturbed, as the events below show.
    EXPECT_EQ(f.Last().result, RESULT_CANCELLED);
    f.game.mEvents.clear();
    ASSERT_TRUE(f.RunUntilEvent({"LoadDone", "Failed"})) << FlowsTrace(f);
    ASSERT_EQ(f.game.mEvents.size(), 2u) << FlowsTrace(f);
    EXPECT_EQ(f.game.mEvents[0].what, "SaveDone");
    EXPECT_EQ(f.game.mEvents[1].what, "LoadDone");
    // The load reads what the save before it wrote, which also proves that the two ran one after
    // the other.
    EXPECT_EQ(body, data.body);
    EXPECT_EQ(f.mc->Update(0), TASK_NONE);

    // A card check during a save is answered at once from the last card information; the step
    // waiting behind the save goes, answered as cancelled.
    f.game.mEvents.clear();
    // The save from the first part is on the card now, so this time the overwrite question needs
    // an answer as well.
    f.game.Answer(25, CHOICE_OPTION2);
    f.game.Answer(26, CHOICE_OPTION1);
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
    f.mc->Load(kFlowsSaveName, header.data(), 8, body.data(), kFlowsBodySize, u"Profile", nullptr, nullptr);
    f.mc->CheckCard(CARD_UNKNOWN);
    ASSERT_EQ(f.game.mEvents.size(), 2u) << FlowsTrace(f);
    // The first event is the waiting load being dropped, and the second is the card check's own
    // answer. Both arrive inside CheckCard, before another pass is run.
    EXPECT_EQ(f.game.mEvents[0].what, "Failed");
    EXPECT_EQ(f.game.mEvents[1].what, "CardChecked");
    ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"})) << FlowsTrace(f);
    // The condition is never true, so this just runs 20 more passes. A late event from the dropped
    // load would raise the count below above three.
    f.RunUntil([] { return false; }, 20);
    EXPECT_EQ(f.game.mEvents.size(), 3u) << FlowsTrace(f);
    EXPECT_EQ(f.Last().what, "SaveDone");
}

TEST(CardTaskManager, TheBootCheckLoadsTheKnownEntriesAndMissesTheOthers)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    FlowsSaveData data;
    FlowsSave(f, data);
    // The setup save left events of its own, which would upset the exact order compared below.
    f.game.mEvents.clear();
    const char *names[] = {kFlowsSaveName, "KESTRUNE_MISSING"};
    BootupCheckParams params;
    params.mEntryNamePattern = "KESTRUNE*";
    params.mValidCardIds = PORT1_SLOT1;
    f.mc->BootupCheck(params, 2, names, u"Profile");
    ASSERT_TRUE(f.RunUntilEvent({"BootupCheckDone"})) << FlowsTrace(f);
    std::vector<std::string> seen;
    for (const auto &e : f.game.mEvents)
        seen.push_back(e.what);
    // The known entry gives LoadReady and LoadDone, and the missing one gives Failed. One missing
    // entry does not stop the boot check from finishing.
    EXPECT_EQ(seen, (std::vector<std::string>{"LoadReady", "LoadDone", "Failed", "BootupCheckDone"}));
    EXPECT_EQ(f.game.mEvents[2].status, STATUS_ENTRY_NOT_FOUND) << "the entry not on the card";
    EXPECT_EQ(f.Last().status, STATUS_ENTRY_NOT_FOUND) << "a failed autoload's status is the boot check's";
    // BootupCheck was given no buffers, so the body is looked for in the game's own mBodyBuffer.
    EXPECT_EQ(f.game.mBodyBuffer, data.body);
}

TEST(CardTaskManager, AFailedBootCheckDropsTheAutoloadButNoRoomStillLoads)
{
    const char *names[] = {kFlowsSaveName};
    {
        SCOPED_TRACE("no card");
        CardGameFixture f;
        ASSERT_TRUE(f.Create());
        HostCardFaults empty;
        empty.empty = true;
        HostCardSetFaults(0, empty);
        f.game.AnswerAlways(14, CHOICE_OPTION2);
        BootupCheckParams params;
        params.mEntryNamePattern = "KESTRUNE*";
        params.mValidCardIds = PORT1_SLOT1;
        f.mc->BootupCheck(params, 1, names, u"Profile");
        ASSERT_TRUE(f.RunUntilEvent({"BootupCheckDone"}));
        // The one event is BootupCheckDone itself: without a card there is nothing to load from,
        // so the name passed in is dropped without a report of its own.
        ASSERT_EQ(f.game.mEvents.size(), 1u) << "no find and no load";
        EXPECT_EQ(f.Last().status, STATUS_NO_CARD);
    }
    {
        SCOPED_TRACE("no room");
        CardGameFixture f;
        ASSERT_TRUE(f.Create());
        FlowsSave(f, FlowsSaveData{});
        f.game.mEvents.clear();
        HostCardFaults full;
        // The fault is set after the save has been made, because the save itself needs a free
        // block.
        full.fullBlocks = true;
        HostCardSetFaults(0, full);
        f.game.AnswerAlways(18, CHOICE_OPTION2);
        SaveInfo info = FlowsSaveInfo();
        SaveRequest request;
        request.mNumSaves = 1;
        request.mSaveInfo = &info;
        SaveRequest *requests[] = {&request};
        BootupCheckParams params;
        params.mEntryNamePattern = "NOT_OURS*"; // the save stays counted as occupied
        params.mNumSaveTypes = 1;
        params.mSaveReqs = requests;
        params.mValidCardIds = PORT1_SLOT1;
        f.mc->BootupCheck(params, 1, names, u"Profile");
        ASSERT_TRUE(f.RunUntilEvent({"BootupCheckDone"}));
        std::vector<std::string> seen;
        for (const auto &e : f.game.mEvents)
            seen.push_back(e.what);
        // A full card can still be read, so the load goes ahead, and the boot check keeps the lack
        // of room as its own status.
        EXPECT_EQ(seen, (std::vector<std::string>{"LoadReady", "LoadDone", "BootupCheckDone"}));
        EXPECT_EQ(f.Last().status, STATUS_INSUFFICIENT_SPACE);
    }
}

TEST(CardTaskManager, TheMonitorReportsACardGoneOnce)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    f.game.AnswerAlways(14, CHOICE_OPTION2);
    f.mc->SetMonitor(MONITOR_ON);
    ASSERT_TRUE(f.RunUntilEvent({"SetMonitorDone on"}));
    EXPECT_EQ(f.Last().status, STATUS_OK);
    // Update returns the running task, so switching the monitor on leaves it as the current task
    // even when nothing happens.
    EXPECT_EQ(f.mc->Update(0), TASK_MONITOR);
    HostCardFaults empty;
    empty.empty = true;
    HostCardSetFaults(0, empty);
    // The 300 passes go well beyond the first report. A monitor that reported the same missing
    // card again would show up in the counts below.
    f.RunUntil([] { return false; }, 300);
    int changes = 0;
    for (const auto &e : f.game.mEvents)
        if (e.what == "CardChanged")
        {
            ++changes;
            EXPECT_EQ(e.status, STATUS_NO_CARD);
        }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(std::count(f.game.mShown.begin(), f.game.mShown.end(), 14), 1) << "a repeated 14 is not shown again";
    f.mc->SetMonitor(MONITOR_OFF);
    // Switching off is answered inside the call, without another pass.
    EXPECT_EQ(f.Last().what, "SetMonitorDone off");
    EXPECT_EQ(f.mc->Update(0), TASK_NONE);
}

// --- Small rules ---

TEST(CardConsoleInterface, SplitPathTakesTheNameAfterTheLastSeparator)
{
    // Both kinds of slash count as separators. The long name is cut to 31 characters, which leaves
    // room for the ending zero, and a path that ends in a slash gives an empty name.
    const struct
    {
        const char *path;
        const char *name;
    } rows[] = {
        {"dir/sub\\KESTRUNE", "KESTRUNE"},
        {"/KESTRUNE", "/KESTRUNE"}, // the first character is never a separator
        {"KESTRUNE", "KESTRUNE"},
        {"A_NAME_WITHOUT_ANY_SEPARATOR_AT_ALL_0123456789", "A_NAME_WITHOUT_ANY_SEPARATOR_AT"},
        {"a/", ""},
    };
    for (const auto &row : rows)
    {
        char out[MemcardInterfaceImpl::kEntryNameSize];
        // The fill makes a missing terminator visible: the text would run on into the x characters
        // and not match.
        std::memset(out, 'x', sizeof out);
        MemcardInterfaceImpl::_SplitPath(row.path, out);
        EXPECT_EQ(std::string(out), row.name) << row.path;
    }
}

TEST(CardConsoleInterface, TheInsufficientSpaceTextIsBoundedAndTerminated)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // The name is far longer than a real one and is listed in two lines, one for each request, so
    // the text has to be cut.
    const std::u16string longName(700, u'n');
    SaveInfo info = FlowsSaveInfo();
    info.mContentName = longName.c_str();
    SaveRequest request;
    request.mNumSaves = 2;
    request.mSaveInfo = &info;
    SaveRequest *requests[] = {&request, &request};
    MemcardInterfaceImpl &impl = *f.mc->GetImpl();
    impl._MakeInsufficientSpaceMessage(2, requests);
    ASSERT_NE(impl.mInsufficientSpaceMsg, nullptr);
    // The text takes every unit but the last, which holds the terminating zero. It still begins
    // with text 19 below, so the cut falls at the end.
    EXPECT_EQ(std::u16string(impl.mInsufficientSpaceMsg).size(), size_t(MemcardInterfaceImpl::kInsufficientSpaceUnits - 1));
    EXPECT_EQ(std::u16string(impl.mInsufficientSpaceMsg).substr(0, 5), u"[19] ");
    impl._ReleaseInsufficientSpaceMessage();
    // The release also clears the pointer, so a message that has been freed can't be shown by
    // mistake.
    EXPECT_EQ(impl.mInsufficientSpaceMsg, nullptr);
}

TEST(CardConsoleInterface, MessageGroupsAndDefaultAnswers)
{
    // The timed messages 27, 31 and 38 have ending the delay as their default answer, while the
    // questions have one of their options.
    const struct
    {
        uint32_t id;
        uint32_t group;
        Ternmc::UserMessage answer;
    } rows[] = {
        {14, ID_NOCARD, Ternmc::UMSG_OPTION2},       {16, ID_BADCARD, Ternmc::UMSG_OPTION3},
        {17, ID_BADCARD, Ternmc::UMSG_OPTION2},      {26, ID_SAVE_READY, Ternmc::UMSG_OPTION1},
        {27, ID_SAVE_WARNING, Ternmc::UMSG_EXPIRE_DELAY}, {28, ID_SAVE_FAILED, Ternmc::UMSG_OPTION2},
        {30, ID_LOAD_READY, Ternmc::UMSG_OPTION1},   {31, ID_LOAD_WARNING, Ternmc::UMSG_EXPIRE_DELAY},
        {32, ID_LOAD_FAILED, Ternmc::UMSG_OPTION2},  {38, ID_DELETE_WARNING, Ternmc::UMSG_EXPIRE_DELAY},
        {39, ID_DELETE_FAILED, Ternmc::UMSG_OPTION2}, {18, 0, Ternmc::UMSG_OPTION2},
    };
    for (const auto &row : rows)
    {
        EXPECT_EQ(MemcardInterfaceImpl::_MessageGroup(row.id), row.group) << row.id;
        // Message 18 belongs to no group, so the answer in its row is only a filler and is not
        // compared.
        if (row.group != 0)
            EXPECT_EQ(MemcardInterfaceImpl::_DefaultAnswer(row.id), row.answer) << row.id;
    }
}

TEST(CardConsoleInterface, HiddenTimedMessagesAreAnsweredByTheLibrary)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // Combining two enumerators gives an integer, so it has to be cast back to the enumeration.
    f.mc->SetMessage(MESSAGE_HIDE, MessageIds(ID_SAVE_READY | ID_SAVE_WARNING));
    FlowsSaveData data;
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
    // No message reaches the game, and the 3-s delay is ended early: a few passes of 1 ms do it.
    ASSERT_TRUE(f.RunUntil([&] { return !f.game.mEvents.empty(); }, 400, 1));
    // 400 passes of 1 ms come to 0.4 s at most, well under the 3 s the message would stay up, so
    // the save can only be done if the delay was cut short.
    EXPECT_EQ(f.Last().what, "SaveDone");
    EXPECT_TRUE(f.game.mShown.empty());
    EXPECT_TRUE(f.mc->IsResettable());
}

TEST(CardConsoleInterface, NoResetWhileTheSavingMessageIsUp)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    f.game.Answer(26, CHOICE_OPTION1);
    FlowsSaveData data;
    f.mc->Save(kFlowsSaveName, data.header.data(), data.body.data(), FlowsSaveInfo(), nullptr);
    ASSERT_TRUE(f.RunUntil([&] { return Shown(f, 26); }));
    // Message 26 is a question and nothing is being written yet, so a reset is still allowed while
    // it waits.
    EXPECT_TRUE(f.mc->IsResettable());
    // Steps of 1 ms keep the clock well inside the delay of message 27, so it is still up when the
    // next line looks.
    ASSERT_TRUE(f.RunUntil([&] { return Shown(f, 27); }, 100, 1));
    EXPECT_FALSE(f.mc->IsResettable()) << "message 27 must not be interrupted";
    ASSERT_TRUE(f.RunUntilEvent({"SaveDone", "Failed"}));
    EXPECT_TRUE(f.mc->IsResettable());
}

TEST(CardConsoleInterface, TheAutosaveCardPulledOutEndsAutosave)
{
    CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // No kinds of save and no entry name are given, so this test needs neither room nor a save on
    // the card.
    f.mc->SetAutosave(AUTOSAVE_ENABLE, 0, nullptr, nullptr, CARD_UNKNOWN);
    ASSERT_TRUE(f.RunUntilEvent({"SetAutosaveDone on", "SetAutosaveDone off"})) << FlowsTrace(f);
    EXPECT_EQ(f.Last().what, "SetAutosaveDone on");
    EXPECT_TRUE(f.mc->GetImpl()->mAutosaveEnabled);
    // A few passes with the card in place show that it is the card's removal that ends autosave,
    // and not the passing of time.
    f.RunUntil([] { return false; }, 5);
    EXPECT_TRUE(f.mc->GetImpl()->mAutosaveEnabled) << "the card is still there";
    HostCardFaults empty;
    empty.empty = true;
    HostCardSetFaults(0, empty);
    // The limit is five passes, so the removal has to be noticed soon and without any request from
    // the game.
    ASSERT_TRUE(f.RunUntilEvent({"CardRemoved"}, 5));
    EXPECT_FALSE(f.mc->GetImpl()->mAutosaveEnabled);
    f.mc->SetAutosave(AUTOSAVE_DISABLE, 0, nullptr, nullptr, CARD_UNKNOWN);
    // The request to switch off is answered even though the removal has already ended autosave.
    EXPECT_EQ(f.Last().what, "SetAutosaveDone off") << "switched off at once";
}

TEST(CardConsoleInterface, AStatusWithoutAMessageOfItsOwnShowsTheDamagedCardMessage)
{
    testsupport::CardGameFixture f;
    ASSERT_TRUE(f.Create());
    // A task made by hand stands in for the load flow, so the message step can be run without a
    // card operation.
    Ternmc::GcTask flow;
    flow.mID = Ternmc::TID_TRC_LOADFILE;
    for (Ternmc::CardStatus status : {Ternmc::STATUS_FAILED, Ternmc::STATUS_UNKNOWN})
    {
        // The steps below work on static members that the library shares, so the lock is held for
        // the whole round and given up at its end.
        Ternmc::InterfaceLock lock;
        Ternmc::GCInterface::StartCardStatusMessage(flow, Ternmc::RESULT_FAILED, status);
        // Clearing the message first means that the one checked below was posted by this round's
        // update and is not left from the round before.
        Ternmc::GCInterface::mTaskMsg.Clear();
        Ternmc::GCInterface::UpdateTaskShowCardStatusMessage();
        EXPECT_EQ(Ternmc::GCInterface::mTaskMsg.mMsg, Ternmc::LMSG_TRC) << status;
        EXPECT_EQ(Ternmc::GCInterface::mTaskMsg.info.trc.mMsgId, 17u) << status;
        EXPECT_EQ(Ternmc::GCInterface::mTaskMsg.info.trc.mNumOptions, 2u);
        // Retry ends it.
        Ternmc::GCInterface::mUserMsg = Ternmc::UMSG_OPTION1;
        // The same function is called again with the answer in place. The first call posts the
        // message, and this one takes the answer and ends the step.
        Ternmc::GCInterface::UpdateTaskShowCardStatusMessage();
        EXPECT_EQ(Ternmc::GCInterface::mTaskShowCardStatusMsg.mTaskResult, Ternmc::RESULT_RETRY);
        // No current task may be left, or the second status would start on top of the first. The
        // flow is also a local of this test and must not be referred to once the test ends.
        EXPECT_EQ(Ternmc::GCInterface::mTaskManager.mCurrentTask, nullptr);
    }
}
} // namespace ternmc_card_flows_test
