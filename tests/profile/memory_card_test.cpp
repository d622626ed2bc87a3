// The memory-card service over the real card library on the host card (the worker stepped by the
// test), and its answers driven directly where only their rules are under test.
#include "profile/memory_card.h"
#include "ui/language.h"

#include "base/bprintf.h"
#include "core/memory_card_imp.h"
#include "data/disc_report.h"
#include "host/card.h"
#include "host/dvd.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card_callbacks.h"
#include "profile/memory_card_helper.h"
#include "profile/save_buffer.h"
#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_iface_impl.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fengine.h"
#include "ui/menu_screen.h"

#include "data/file_fixture.h"
#include "support/card_fixture.h"
#include "support/feng_queue_rig.h"
#include "support/joylog_writer.h"
#include "support/locale_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/profile_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
namespace Msg = MemcardMessage;
using TernmcIface::CardStatus;

// A card screen up on the package the rig has loaded.
struct CardScreen : MenuScreen
{
    using MenuScreen::MenuScreen;
    // Does nothing, because the tests read the messages from the rig's queue. The screen serves as
    // a non-null m_pFEScreen, which the service takes as a card screen being up.
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
};

// Holds a host card, a profile database, a front-end rig and the service under test. SetUp does
// not start the service, so a test can first put files on the disc or open a recording that Start
// is to meet.
class MemoryCardService : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ASSERT_TRUE(db.IsLoaded());
        fe.feng.PushNoControlPackage("MC_Bootup.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
        fe.Service();
        // Drops what pushing the package logged, so the first call of Messages reports the test's
        // own messages.
        fe.rig.ClearLogs();
        Profile().SetProfileName("Rei", true);
        // Off by default, because a loaded profile with its autosave on goes into the autosave
        // flow instead of reporting success.
        Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = false;
    }
    void TearDown() override
    {
        // The service and the library go first, while the file layer they work on is still up.
        Stop();
        FileLayerTest::TearDown();
    }

    // A service; with the library, over a worker this test steps.
    void Start(bool withLibrary = true)
    {
        card = std::make_unique<MemoryCard>();
        // The static calls, such as IsCardBusy and GetLocaleString, have no object argument and
        // work on this pointer, so it is set before Init and before a test calls them.
        MemoryCard::s_pThis = card.get();
        if (withLibrary)
        {
            Ternmc::SystemInterface system;
            // Clear comes first because it nulls the fields. No thread is given afterwards:
            // RunUntilIdle steps the worker itself, so each run takes the same order.
            system.Clear();
            system.mAllocator = gMemoryAllocator;
            system.mMutex = mutex;
            system.mGetStrCallback = &MemoryCard::GetLocaleString;
            card->Init(system);
            ASSERT_NE(card->m_pIMemcard, nullptr);
        }
        // With this flag set, Load starts a boot check instead of a load, so tests that want the
        // boot check set it themselves.
        card->m_bInBootSequence = false;
        card->ShowMessages(false); // hidden messages take the library's default answers
    }
    void Stop()
    {
        if (card == nullptr)
            return;
        // Noted before the reset, after which the service can no longer be asked whether it had a
        // library.
        const bool library = card->m_pIMemcard != nullptr;
        card.reset();
        if (library)
        {
            TernmcIface::MemcardInterface::DestroyInstance();
            // DestroyInstance may leave references behind. Each Release drops one, and the loop
            // ends when the global has become null, so the next Start begins with a new library.
            while (Ternmc::gInterface != nullptr)
                Ternmc::gInterface->Release();
        }
    }
    bool Idle()
    {
        // Both sides have to be at rest: the service's operation and the library's task. It reads
        // through m_pIMemcard, so it needs a service started with the library.
        return card->m_MemOp == MemoryCard::MO_NONE &&
               card->m_pIMemcard->GetImpl()->mActiveTask == TernmcIface::TASK_NONE;
    }
    bool RunUntilIdle(int maxPasses = 20000)
    {
        // Each pass steps the worker, ticks the service and only then looks for idleness, so even
        // an idle card gets one full pass. The limit turns a save that waits for an answer into a
        // false result rather than an endless loop.
        for (int i = 0; i < maxPasses; ++i)
        {
            Ternmc::GCInterface::WorkerStep();
            card->Tick(16);
            if (Idle())
                return true;
        }
        return false;
    }
    // The game messages queued since the last call.
    std::vector<uint32_t> Messages()
    {
        fe.Service();
        std::vector<uint32_t> ids;
        for (const auto &queued : fe.rig.queued)
            ids.push_back(queued.msgID);
        // Reading empties the log, so a second call returns an empty list until something new is
        // queued. Tests call it between steps to keep one step's messages apart from the next
        // one's.
        fe.rig.ClearLogs();
        return ids;
    }
    static bool Has(const std::vector<uint32_t> &ids, uint32_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    UserProfile &Profile() { return *db.Db().GetUserProfile(0); }
    Bytes ProfileBytes()
    {
        // The whole serialized buffer stands for the profile: two profiles count as equal when
        // these bytes are equal, which covers every saved field at once.
        Bytes bytes(ProfileSave::kBufferSize);
        db.Db().SaveUserProfileToBuffer(bytes.data(), int(bytes.size()));
        return bytes;
    }
    void Reopen()
    {
        Stop();
        CARDInit();
        Start();
    }

    // Members are destroyed in reverse order, so the card folder outlives the database, the front
    // end and the service.
    testsupport::CardFolder folder{64};
    testsupport::ProfileDatabase db;
    testsupport::FEngQueueRig fe;
    MyMutex *mutex = new MyMutex;
    ScreenConstructorData screenData = []
    {
        ScreenConstructorData data;
        data.PackageFilename = "MC_Bootup.fng";
        return data;
    }();
    // The screen is given the address of screenData, which therefore has to be declared, and
    // built, before it.
    CardScreen screen{&screenData};
    std::unique_ptr<MemoryCard> card;
    // Runs after TearDown has stopped the library, so the fixture's reference outlasts each
    // library that was given this mutex.
    ~MemoryCardService() override { mutex->Release(); }
};

// The card's file holds the record, the save header and the profile's buffer, and a restarted
// service's boot check finds the save and loads it.
TEST_F(MemoryCardService, SaveIsLoadedBackByTheBootCheckAfterARestart)
{
    Start();
    Profile().TheCareerSettings.CurrentCash = 123456;
    // Taken before Save, so the bytes on the card are compared with the profile as it was when the
    // save was asked.
    const Bytes saved = ProfileBytes();
    card->Save("Rei");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(Messages().empty()) << "a save with hidden messages ends silently";
    EXPECT_TRUE(db.Db().bProfileLoaded);
    EXPECT_EQ(card->m_pBuffer, nullptr) << "the save's buffer is freed";

    Bytes image = folder.ReadImage(0);
    // Big-endian words: 00 00 01 0D is 0x10D, or 269, the version, and 00 00 F4 BD is 0xF4BD, or
    // 62,653, the buffer's size. The profile's bytes follow them without a gap.
    Bytes expected = {0, 0, 1, 0x0D, 0, 0, 0xF4, 0xBD};
    expected.insert(expected.end(), saved.begin(), saved.end());
    auto at = std::search(image.begin(), image.end(), expected.begin(), expected.end());
    ASSERT_NE(at, image.end()) << "header {269, 62,653} and the buffer";
    const size_t offset = size_t(at - image.begin());
    // The record's mark starts 28 bytes before the save header, so a match nearer to the image's
    // start would make the next line read before the image.
    ASSERT_GE(offset, 28u);
    EXPECT_EQ(std::string(image.begin() + long(offset) - 28, image.begin() + long(offset) - 24), "MC02");

    // Any value but 123456 will do: the load has to bring the old amount back, and an unchanged
    // profile would prove nothing.
    Profile().TheCareerSettings.CurrentCash = 1;
    Stop();
    Start();
    card->m_bInBootSequence = true;
    card->Load("Rei");
    EXPECT_EQ(card->m_pIMemcard->GetImpl()->mActiveTask, TernmcIface::TASK_BOOTUPCHECK) << "a boot check, not a load";
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Profile().TheCareerSettings.CurrentCash, 123456u);
    EXPECT_EQ(ProfileBytes(), saved);
    EXPECT_TRUE(card->m_bAutoLoading);
    EXPECT_EQ(db.Db().m_pDBBackup, nullptr) << "the backup goes with the load";
    EXPECT_EQ(card->m_pBuffer, nullptr);
}

// A second save interrupted at any write point or call leaves the card holding the earlier save
// or the new one, and reports success only when the new one is there; the service comes back to
// idle by itself, and the live profile is never touched.
TEST_F(MemoryCardService, ASaveInterruptedAnywhereKeepsTheEarlierSaveOrTheNew)
{
    Start();
    Profile().TheCareerSettings.CurrentCash = 1000;
    const Bytes first = ProfileBytes();
    card->Save("Rei");
    ASSERT_TRUE(RunUntilIdle());
    // The card with the first save on it. Every run starts from this image, so no run sees what an
    // earlier one left behind.
    const Bytes base = folder.ReadImage(0);
    Profile().TheCareerSettings.CurrentCash = 2000;
    const Bytes second = ProfileBytes();

    const std::string fileName = std::string(MemoryCard::GetPrefix()) + "Rei";
    bool reported = false; // the last save's report of success
    // Runs the second save under the faults; then, with the card opened again, a boot check loads
    // what the card holds (or, to keep the sweep short, the card driver reads it as a load would).
    // True when that is the new save.
    auto run = [&](const HostCardFaults &faults, const std::string &what, bool callFault, bool boot)
    {
        SCOPED_TRACE(what);
        // The service lets go of the card before its image is replaced, and CARDInit comes after
        // the write, so the new service mounts the restored image.
        Stop();
        folder.WriteImage(0, base);
        CARDInit();
        Start();
        // Set right before the save, as in the measuring save below, so that a byte or call number
        // means the same place in both.
        HostCardSetFaults(0, faults);
        // Raised by hand because a successful save clears it: the flag still being up after the
        // run means that no success was reported.
        db.Db().bIsOptionsDirty = true;
        card->Save("Rei");
        const bool idle = RunUntilIdle(40000);
        // The return to idle is demanded for call faults alone. A save onto a full card, for one,
        // stays waiting for the player's answer.
        if (callFault)
            EXPECT_TRUE(idle) << "the service ends the failed save by itself";
        reported = !db.Db().bIsOptionsDirty;
        // The profile's whole buffer is compared where the card is loaded through the service.
        if (boot)
            EXPECT_EQ(ProfileBytes(), second) << "the live profile is unchanged";
        else
            EXPECT_EQ(Profile().TheCareerSettings.CurrentCash, 2000u) << "the live profile is unchanged";

        // The faults are lifted before the card is opened again, since the question is what the
        // interrupted save left, not how a failing card is read.
        HostCardSetFaults(0, HostCardFaults{});
        Stop();
        CARDInit();
        Bytes loaded;
        if (boot)
        {
            Start();
            // Neither 1000 nor 2000, so a load that does not happen gives bytes equal to neither
            // save and the check below fails.
            Profile().TheCareerSettings.CurrentCash = 3;
            card->m_bInBootSequence = true;
            card->Load("Rei");
            EXPECT_TRUE(RunUntilIdle());
            loaded = ProfileBytes();
            // Puts the live profile back to the second save's contents, so the next run saves the
            // same bytes again.
            db.Db().LoadUserProfileFromBuffer(second.data(), int(second.size()), 0);
        }
        else
        {
            // Reads the save through the driver alone, without a service or a profile load, which
            // leaves the live profile as it was.
            Ternmc::GCDriver driver(testsupport::CardTestSystem());
            const Ternmc::CardID slotA{0, Ternmc::NGCSD_LIBRARY};
            EXPECT_EQ(driver.Mount(slotA), Ternmc::CR_SUCCESS);
            EXPECT_EQ(testsupport::ReadCardSave(driver, slotA, fileName.c_str(), &loaded), Ternmc::CR_SUCCESS);
        }
        // A mixed or torn save equals neither buffer. The report is checked one way: success
        // requires the new save, while a new save without a report is allowed, as when the cut
        // comes after the last write it needed.
        const bool isNew = loaded == second;
        EXPECT_TRUE(isNew || loaded == first) << "a save loads";
        if (reported)
            EXPECT_TRUE(isNew) << "success was reported";
        return isNew;
    };

    // A second save that runs through: its write points and its calls.
    HostCardSetFaults(0, HostCardFaults{});
    card->Save("Rei");
    ASSERT_TRUE(RunUntilIdle());
    // 64 is just room for the answer; the vector is then cut to the number of points returned.
    // Each value is the byte count at which one write ends.
    std::vector<s64> points(64);
    points.resize(size_t(HostCardWritePoints(0, points.data(), int(points.size()))));
    const int calls = HostCardCalls(0);
    ASSERT_GE(points.size(), 12u);
    // The sweep's own path without a fault: it has to find the new save, or the results of the
    // faulty runs would mean nothing.
    ASSERT_TRUE(run(HostCardFaults{}, "uninterrupted", true, true));
    EXPECT_TRUE(reported) << "a save that runs through reports its success";

    int newAfterCut = 0;
    s64 start = 0;
    for (const s64 end : points)
    {
        // Cuts at both ends of the write, one byte inside each and in its middle. For a write from
        // 512 to 1024 they are 512, 513, 768, 1023 and 1024. Very short writes give equal
        // neighbours, which the next line drops.
        std::vector<s64> cuts = {start, start + 1, start + (end - start) / 2, end - 1, end};
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (const s64 cut : cuts)
        {
            HostCardFaults faults;
            faults.powerCutAfterByte = cut;
            // Adds one when the new save was found, so the total shows that the sweep reached past
            // the point where the new save takes over.
            newAfterCut += run(faults, "cut after byte " + std::to_string(cut), false, true);
        }
        // The PC's power cut at the end of the write: any of the unsynced writes may be lost.
        for (const u64 kept : {u64(0), u64(0x5555555555555555), u64(0xAAAAAAAAAAAAAAAA)})
        {
            HostCardFaults faults;
            faults.powerCutAfterByte = end;
            // The three masks set no bit, the even bits and the odd bits, so of two neighbouring
            // writes each is kept once without the other.
            faults.unsyncedKept = kept;
            run(faults, "cut after byte " + std::to_string(end) + " keeping unsynced writes " + std::to_string(kept),
                false, false);
        }
        // The next write begins where this one ended, so the ranges cover the save without gaps.
        start = end;
    }
    EXPECT_GE(newAfterCut, 2) << "the cuts after the old save's delete find the new one";
    // Calls are counted from 1 and the last one is included. Each gets two runs, one with the card
    // pulled there and one with an I/O error there.
    for (int call = 1; call <= calls; ++call)
    {
        HostCardFaults pulled;
        pulled.pullAtCall = call;
        run(pulled, "pulled at call " + std::to_string(call), true, false);
        HostCardFaults ioError;
        ioError.ioErrorAtCall = call;
        run(ioError, "I/O error at call " + std::to_string(call), true, false);
    }
    // No room is told to the player even with messages hidden: the save waits for an answer.
    HostCardFaults full;
    full.fullBlocks = true;
    full.fullEntries = true;
    EXPECT_FALSE(run(full, "card full", false, true));
}

// A loaded save the profile cannot take restores the backup byte for byte.
TEST_F(MemoryCardService, RefusedLoadRestoresTheBackup)
{
    // Without the library nothing answers by itself: the test fills the buffers and calls
    // gMemcardCallbacks in the library's place.
    Start(false);
    Profile().TheCareerSettings.CurrentCash = 777;
    const Bytes before = ProfileBytes();
    Profile().TheCareerSettings.CurrentCash = 999;
    // The foreign save differs from the live profile in its cash, 999 against 777, which is enough
    // to tell below which of the two the profile holds.
    Bytes other = ProfileBytes();
    db.Db().SaveUserProfileToBuffer(other.data(), int(other.size()));
    Profile().TheCareerSettings.CurrentCash = 777;
    struct Case
    {
        // Each refused row spoils one thing: version 268 instead of 269, a size of 62,652 instead
        // of 62,653, or the digest. The last row spoils nothing and shows that the same bytes are
        // otherwise accepted.
        const char *what;
        uint32_t version;
        uint32_t size;
        bool badDigest;
        bool accepted;
    } cases[] = {{"version 268", 268, ProfileSave::kBufferSize, false, false},
                 {"wrong size", 269, ProfileSave::kBufferSize - 1, false, false},
                 {"bad digest", 269, ProfileSave::kBufferSize, true, false},
                 {"accepted", 269, ProfileSave::kBufferSize, false, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // The accepted row would leave the foreign profile in place, so each round starts by
        // putting the 777 profile back.
        db.Db().LoadUserProfileFromBuffer(before.data(), int(before.size()), 0);
        card->Load("Other");
        // Load has to have made both the buffer and the backup: the next step writes into the
        // first, and a refusal is undone from the second.
        ASSERT_NE(card->m_pBuffer, nullptr);
        ASSERT_NE(db.Db().m_pDBBackup, nullptr);
        memcpy(card->m_pBuffer, other.data(), other.size());
        // Flipping one bit of the cash after the digest was computed leaves a buffer whose
        // contents and digest disagree.
        if (c.badDigest)
            card->m_pBuffer[ProfileSave::kCurrentCashOffset] ^= 0x40;
        // The header is eight bytes, the version at offset 0 and the size at offset 4, as the
        // library would have read it from the card.
        auto *header = reinterpret_cast<unsigned char *>(card->m_Header);
        SaveBufferWriter(header, 8).U32(c.version);
        SaveBufferWriter(header, 8, 4).U32(c.size);
        db.Db().bProfileLoaded = false;
        // A save's name on the card is the prefix RORORUR followed by the profile's name, here
        // Other.
        gMemcardCallbacks.LoadDone("RORORUROther");
        EXPECT_EQ(db.Db().bProfileLoaded, c.accepted);
        const std::vector<uint32_t> messages = Messages();
        EXPECT_EQ(Has(messages, Msg::kLoadRefused), !c.accepted);
        EXPECT_EQ(Has(messages, Msg::kSucceeded), c.accepted);
        // Compares the whole buffer, so a refused load that had changed any saved field would
        // show, not just the cash.
        EXPECT_EQ(ProfileBytes(), c.accepted ? other : before);
        // The backup and the buffer end with the load in every row, refused or accepted.
        EXPECT_EQ(db.Db().m_pDBBackup, nullptr);
        EXPECT_EQ(card->m_pBuffer, nullptr);
    }
}

// The saved bytes carry the setting, and loading them has a second effect: the service moves on to
// a flow that switches autosave on for the card, and the success message does not come from
// LoadDone itself.
TEST_F(MemoryCardService, ALoadedSaveWithAutoSaveOnTurnsTheCardsAutoSaveOn)
{
    Start(false);
    Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = true;
    const Bytes saved = ProfileBytes();
    // Switched off again after the snapshot, so the setting found after the load can only have
    // come from the loaded bytes.
    Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = false;
    card->Load("Other");
    ASSERT_NE(card->m_pBuffer, nullptr);
    memcpy(card->m_pBuffer, saved.data(), saved.size());
    auto *header = reinterpret_cast<unsigned char *>(card->m_Header);
    SaveBufferWriter(header, 8).U32(ProfileSave::kSaveVersion);
    SaveBufferWriter(header, 8, 4).U32(ProfileSave::kBufferSize);
    gMemcardCallbacks.LoadDone("RORORUROther");
    EXPECT_TRUE(Profile().GetOptions()->TheGameplaySettings.AutoSaveOn);
    EXPECT_EQ(card->m_FlowCommand, MemoryCard::MCO_EnableAutoSave);
    EXPECT_FALSE(Has(Messages(), Msg::kSucceeded)) << "the auto-save flow reports when it is done";
}

// LoadReady is where the library asks for the addresses to read into. The sizes must match the
// service's own buffers exactly, since the library would otherwise write parts that do not fit
// them.
TEST_F(MemoryCardService, LoadReadyCancelsPartsOfAnotherSize)
{
    Start(false);
    // The body's address handed out below is that of the buffer this call allocates.
    card->Load("Rei");
    void *header = nullptr;
    void *body = nullptr;
    // One byte short in the body, then 12 instead of 8 in the header: either mismatch alone
    // cancels the load.
    EXPECT_EQ(gMemcardCallbacks.LoadReady("RORORURRei", 8, ProfileSave::kBufferSize - 1, header, body),
              TernmcIface::TASK_CANCEL);
    EXPECT_EQ(gMemcardCallbacks.LoadReady("RORORURRei", 12, ProfileSave::kBufferSize, header, body),
              TernmcIface::TASK_CANCEL);
    EXPECT_EQ(gMemcardCallbacks.LoadReady("RORORURRei", 8, ProfileSave::kBufferSize, header, body),
              TernmcIface::TASK_CONTINUE);
    EXPECT_EQ(header, card->m_Header);
    EXPECT_EQ(body, card->m_pBuffer);
    // Ends the load that Load began, so the failure path has to free the backup and the buffer as
    // the success path does.
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_CARD_ERROR);
    EXPECT_EQ(db.Db().m_pDBBackup, nullptr) << "a failed load ends its backup";
    EXPECT_EQ(card->m_pBuffer, nullptr);
}

// The name given to DeleteDone, without its prefix, is compared with the loaded profile's name,
// which SetUp made Rei. Deleting Zed therefore changes nothing, while deleting Rei resets the
// profile in memory.
TEST_F(MemoryCardService, DeletingTheLoadedProfilesSaveResetsIt)
{
    Start(false);
    db.Db().bProfileLoaded = true;
    Profile().TheCareerSettings.CurrentCash = 4242;
    gMemcardCallbacks.DeleteDone("RORORURZed");
    EXPECT_TRUE(db.Db().bProfileLoaded) << "another profile's save";
    EXPECT_EQ(Profile().TheCareerSettings.CurrentCash, 4242u);
    gMemcardCallbacks.DeleteDone("RORORURRei");
    EXPECT_FALSE(db.Db().bProfileLoaded);
    EXPECT_NE(Profile().TheCareerSettings.CurrentCash, 4242u);
    EXPECT_TRUE(Has(Messages(), Msg::kSucceeded));
}

// A failure while the player answered a message runs the load once more, never twice; the boot
// flow's retry status starts a new boot check.
TEST_F(MemoryCardService, FailedRetriesOnceAndRestartsTheBootCheck)
{
    Start(false);
    card->Load("Rei");
    // Raised by hand to put the service where a player's answer was awaited. A failure in this
    // state starts the load again without a message.
    card->m_bWaitingForResponse = true;
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_CARD_ERROR);
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_Load) << "loaded again";
    EXPECT_TRUE(Messages().empty());
    // The same state a second time: the one retry is used up, so this failure ends the operation
    // and is reported.
    card->m_bWaitingForResponse = true;
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_CARD_ERROR);
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{Msg::kFailed});
    EXPECT_EQ(card->m_SpecialError, TernmcIface::STATUS_CARD_ERROR);

    card->Load("Rei");
    // This status is no final failure: the operation becomes a boot check and nothing is queued
    // for the screens.
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_RETRY_BOOT_FLOW);
    EXPECT_TRUE(card->m_bRetryBootCheck);
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_BootUp);
    EXPECT_TRUE(Messages().empty()) << "no report, a new check";

    // The operation under way chooses the message: a failed load queued kFailed above, a failed
    // save queues kSaveFailed.
    card->m_MemOp = MemoryCard::MO_Save;
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_INSUFFICIENT_SPACE);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{Msg::kSaveFailed});
    EXPECT_TRUE(MemoryCard::IsCardAvailable()) << "a card without room is still usable";
    // The last error decides the answer: no card makes the card unavailable, whereas the lack of
    // room did not.
    card->m_LastError = TernmcIface::STATUS_NO_CARD;
    EXPECT_FALSE(MemoryCard::IsCardAvailable());
}

// Offers four entries and expects two. An entry must carry this disc's game code and the service
// must be listing profiles; a corrupted one is still kept, but marked.
TEST_F(MemoryCardService, ListingKeepsThisGamesProfilesOnly)
{
    Start(false);
    card->List(nullptr, nullptr);
    EXPECT_STREQ(card->m_Filename, "RORORUR*");
    TernmcIface::EntryInfo entry;
    entry.mName = "RORORURRei";
    entry.mStatus = TernmcIface::STATUS_OK;
    entry.mUserDataSize = 62689;
    // The code is four characters without a terminator, hence a memcpy of exactly four.
    memcpy(entry.mGameCode, DVDGetCurrentDiskID()->gameName, 4);
    gMemcardCallbacks.FoundEntry(&entry);
    entry.mName = "RORORURBad";
    entry.mStatus = TernmcIface::STATUS_ENTRY_CORRUPTED;
    gMemcardCallbacks.FoundEntry(&entry);
    entry.mName = "RORORURFoe";
    // One flipped bit in the first character makes the entry another game's.
    entry.mGameCode[0] ^= 1;
    gMemcardCallbacks.FoundEntry(&entry);
    // From here the service lists another save type. The entry gets its right game code back, so
    // the type alone is the reason it is dropped.
    card->m_Type = MemoryCard::ST_IMAGE;
    memcpy(entry.mGameCode, DVDGetCurrentDiskID()->gameName, 4);
    gMemcardCallbacks.FoundEntry(&entry);
    ASSERT_EQ(card->GetEntryCount(), 2) << "other games and other save types are dropped";
    EXPECT_STREQ(card->GetEntry(0)->mName, "RORORURRei");
    EXPECT_EQ(card->GetEntry(0)->mSize, 62689u);
    EXPECT_EQ(card->GetEntry(0)->mFlag, MemoryCardEntry::MCFF_OK);
    EXPECT_EQ(card->GetEntry(1)->mFlag, MemoryCardEntry::MCFF_Corrupted);
    gMemcardCallbacks.FindEntriesDone(TernmcIface::STATUS_OK);
    // The boot flow learns from this flag that at least one save was found.
    EXPECT_TRUE(card->m_bBootFoundFile);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{Msg::kListDone});
}

// RequestTask only notes the operation in m_ReqOp; Tick takes it up once the card is idle. A
// request that finds no card screen up is then discarded rather than kept for later.
TEST_F(MemoryCardService, QueuedRequestWaitsAndIsDroppedWithoutACardScreen)
{
    Start();
    card->CheckCard(0);
    card->RequestTask(MemoryCard::MO_List, "");
    card->Tick(16);
    EXPECT_EQ(card->m_ReqOp, MemoryCard::MO_List) << "waits while the check runs";
    ASSERT_TRUE(RunUntilIdle());
    // RunUntilIdle can stop in the very pass that ended the check, so one more tick gives the
    // queue its turn on an idle card.
    card->Tick(16);
    EXPECT_EQ(card->m_ReqOp, MemoryCard::MO_NONE) << "dropped with no card screen up";
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE);
    EXPECT_EQ(card->m_pIMemcard->GetImpl()->mActiveTask, TernmcIface::TASK_NONE);

    card->m_pFEScreen = &screen;
    card->RequestTask(MemoryCard::MO_List, "");
    // Drops the check's messages, so the kListDone found below belongs to the listing.
    Messages();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_STREQ(card->m_Filename, "RORORUR*") << "listed with the screen up";
    EXPECT_TRUE(Has(Messages(), Msg::kListDone));
    card->m_pFEScreen = nullptr;
}

// Goes through the reasons for being busy one at a time, each cleared before the next. The
// player's turn to answer outranks a running autosave, since the game has to go on to take that
// answer.
TEST_F(MemoryCardService, IsBusyWhileTheLibraryCannotResetOrAnAutosaveRuns)
{
    Start();
    EXPECT_FALSE(MemoryCard::IsCardBusy());
    card->m_bInAutoSave = true;
    EXPECT_TRUE(MemoryCard::IsCardBusy());
    card->m_bWaitingForResponse = true;
    EXPECT_FALSE(MemoryCard::IsCardBusy()) << "the player is answering";
    card->m_bInAutoSave = card->m_bWaitingForResponse = false;
    card->m_bAutoSaveIconShowing = true;
    EXPECT_TRUE(MemoryCard::IsCardBusy());
    card->m_bAutoSaveIconShowing = false;
    // Changing the library's flag is not seen at once: IsCardBusy gives the state the service
    // noted at its last tick, hence the tick after each change.
    card->m_pIMemcard->GetImpl()->mIsResettable = false;
    card->Tick(16);
    EXPECT_TRUE(MemoryCard::IsCardBusy()) << "as of the library's last call";
    card->m_pIMemcard->GetImpl()->mIsResettable = true;
    card->Tick(16);
    EXPECT_FALSE(MemoryCard::IsCardBusy());
}

// While the card shows itself the pads' errors are held back; when it is gone they are given back,
// except over the photo finish and the post-race pursuit screen, which give them back themselves.
TEST_F(MemoryCardService, ControllerErrorsComeBackAfterTheCardScreenUnlessAPostRaceScreenIsUp)
{
    Start(false);
    FEManager *manager = FEManager::Get();
    // The manager is shared by the whole program, so both flags are kept here and put back at the
    // end.
    const bool allow = manager->bAllowControllerError, suppress = manager->bSuppressControllerError;
    // Null is the case with no screen beneath. The cast gives all three list elements the same
    // type, without which the list's type could not be deduced.
    for (const char *under : {static_cast<const char *>(nullptr), "InGamePhotoMaster.fng", "PostRace_Pursuit.fng"})
    {
        SCOPED_TRACE(under ? under : "the front end");
        if (under != nullptr)
            fe.feng.PushNoControlPackage(under, FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
        // Pushed after the screen beneath it, so popping it leaves that screen up.
        fe.feng.PushNoControlPackage("MC_Main_GC.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
        fe.Service();
        ASSERT_TRUE(fe.feng.IsPackagePushed("MC_Main_GC.fng"));
        manager->bAllowControllerError = true;
        manager->bSuppressControllerError = false;
        // The tick is what notices the card's screen and changes the flags; pushing the package
        // alone does not.
        card->Tick(16);
        EXPECT_FALSE(manager->bAllowControllerError);
        EXPECT_TRUE(manager->bSuppressControllerError);
        fe.feng.PopNoControlPackage("MC_Main_GC.fng");
        fe.Service();
        ASSERT_FALSE(fe.feng.IsPackagePushed("MC_Main_GC.fng"));
        card->Tick(16);
        // With nothing beneath, the flags return to true and false, as set before the card came
        // up. Over a post-race screen they stay at false and true, the values the card gave them.
        EXPECT_EQ(manager->bAllowControllerError, under == nullptr);
        EXPECT_EQ(manager->bSuppressControllerError, under != nullptr);
        if (under != nullptr)
        {
            fe.feng.PopNoControlPackage(under);
            fe.Service();
        }
    }
    manager->bAllowControllerError = allow;
    manager->bSuppressControllerError = suppress;
}

// An autosave, even a forced one, needs a loaded profile: without one the card is not asked.
TEST_F(MemoryCardService, AnAutoSaveWithoutALoadedProfileDoesNotStart)
{
    Start();
    ASSERT_TRUE(RunUntilIdle());
    db.Db().bProfileLoaded = false;
    // True forces the autosave, which passes the other conditions but not the need for a loaded
    // profile.
    card->StartAutoSave(true);
    EXPECT_FALSE(card->m_bInAutoSave);
    EXPECT_FALSE(card->m_bCheckingCardForAutoSave);
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE);
    // The same call with nothing but this flag changed starts the autosave, so the flag was what
    // held it back.
    db.Db().bProfileLoaded = true;
    card->StartAutoSave(true);
    EXPECT_TRUE(card->m_bInAutoSave);
    EXPECT_TRUE(RunUntilIdle());
}

// The disc-error pass ticks the card while the input recording waits on its own file: the card
// neither starts its queued request nor calls the library then.
TEST_F(MemoryCardService, ATickWhileTheRecordingIsPausedDoesNothing)
{
    Start();
    ASSERT_TRUE(RunUntilIdle());
    card->m_pFEScreen = &screen;
    card->RequestTask(MemoryCard::MO_List, "");
    // A detector: any call into the library would make the service note this state, and IsCardBusy
    // would turn true.
    card->m_pIMemcard->GetImpl()->mIsResettable = false;
    Joylog::PausedFlag = true;
    card->Tick(16);
    Joylog::PausedFlag = false;
    EXPECT_EQ(card->m_ReqOp, MemoryCard::MO_List);
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE);
    EXPECT_FALSE(MemoryCard::IsCardBusy()) << "the library was not called";
    // The first tick after the pause does both things that were held back: it calls the library,
    // which shows as busy, and takes up the request.
    card->Tick(16);
    EXPECT_TRUE(MemoryCard::IsCardBusy());
    EXPECT_EQ(card->m_ReqOp, MemoryCard::MO_NONE) << "taken up at the next tick";
    card->m_pIMemcard->GetImpl()->mIsResettable = true;
    ASSERT_TRUE(RunUntilIdle());
    card->m_pFEScreen = nullptr;
}

// Each row changes what its name says against the plain row, which is due. Force outweighs every
// obstacle at once. A pulled card outweighs the profile's own setting, so the player can be told
// about the card.
TEST_F(MemoryCardService, AutoSavePolicy)
{
    Start(false);
    struct Case
    {
        const char *what;
        bool force;
        bool cancel;
        unsigned int mode;
        int memcard;
        int autoSave;
        bool profileOn;
        bool cardRemoved;
        bool due;
    } cases[] = {
        {"plain", false, false, eFE_GAME_MODE_CAREER, 1, 1, true, false, true},
        {"forced past everything", true, true, eFE_GAME_MODE_ONLINE, 0, 0, false, false, true},
        {"cancelled once", false, true, eFE_GAME_MODE_CAREER, 1, 1, true, false, false},
        {"online", false, false, eFE_GAME_MODE_ONLINE, 1, 1, true, false, false},
        {"LAN", false, false, eFE_GAME_MODE_LAN, 1, 1, true, false, false},
        {"card switched off", false, false, eFE_GAME_MODE_CAREER, 0, 1, true, false, false},
        {"autosave switched off", false, false, eFE_GAME_MODE_CAREER, 1, 0, true, false, false},
        {"profile's autosave off", false, false, eFE_GAME_MODE_CAREER, 1, 1, false, false, false},
        {"profile's off, card pulled", false, false, eFE_GAME_MODE_CAREER, 1, 1, false, true, true},
    };
    // Both switches are globals that other tests read, so their values are kept and put back after
    // the rows.
    const int savedMemcard = IsMemcardEnabled, savedAutoSave = IsAutoSaveEnabled;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        card->m_bCancelNextAutoSave = c.cancel;
        db.Db().FEGameMode = c.mode;
        IsMemcardEnabled = c.memcard;
        IsAutoSaveEnabled = c.autoSave;
        Profile().GetOptions()->TheGameplaySettings.AutoSaveOn = c.profileOn;
        card->m_bCardRemoved = c.cardRemoved;
        EXPECT_EQ(card->ShouldDoAutoSave(c.force), c.due);
        // The cancelled row asks twice: the first call returns false and clears the flag, and the
        // second, with the same settings, returns true. One cancellation stops one autosave.
        if (c.cancel && !c.force)
        {
            EXPECT_FALSE(card->m_bCancelNextAutoSave) << "consumed";
            EXPECT_TRUE(card->ShouldDoAutoSave(false)) << "the next one decides normally";
        }
    }
    IsMemcardEnabled = savedMemcard;
    IsAutoSaveEnabled = savedAutoSave;
}

// --- The card texts ---

class MemoryCardLocale : public MemoryCardService
{
  protected:
    // Builds a table for one language in which string i is the letter 'a' + i % 26 repeated length
    // times. String 1 of Table(3, 10) is therefore ten times 'b', which lets a test recognise both
    // the index and the length.
    Bytes Table(size_t strings, size_t length)
    {
        testsupport::LocaleTableWriter writer;
        writer.languages.resize(1);
        for (size_t i = 0; i < strings; ++i)
            writer.languages[0].push_back(std::u16string(length, char16_t(u'a' + i % 26)));
        return writer.Write();
    }
};

// A language switch replaces the table that was loaded before. A table that cannot be used leaves
// the service without texts, and lookups then give null rather than the previous language's
// strings.
TEST_F(MemoryCardLocale, LoadsTheLanguagesTableAndRefusesBadOnes)
{
    Start(false);
    mem.Put("memcard/LOCALE_ENGLISH.loc", Table(3, 10));
    // The labels setting has no file of its own here: it reads the English table.
    MemoryCard::LoadLocale(eLANGUAGE_LABELS);
    ASSERT_TRUE(card->HasLocale());
    EXPECT_EQ(std::u16string(MemoryCard::GetLocaleString(1)), std::u16string(10, u'b'));
    // One past the last of three strings, whose indices are 0 to 2.
    EXPECT_EQ(MemoryCard::GetLocaleString(3), nullptr);

    mem.Put("memcard/LOCALE_UNKNOWN.loc", Table(1, 4));
    MemoryCard::LoadLocale(eLANGUAGE_KOREAN);
    EXPECT_TRUE(card->HasLocale()) << "a language outside the table reads UNKNOWN";

    // A table on the disc that cannot be used is said once naming it; a language without one is not.
    struct Case
    {
        const char *what;
        Bytes table;
        const char *said;
    };
    // Two strings of 5,000 characters are 10,000 characters, over the 8,192-byte buffer even at
    // one byte each.
    Bytes large = Table(2, 5000);
    ASSERT_GT(large.size(), size_t(MemoryCard::kLocaleTableSize));
    Bytes pastEnd = Table(2, 4);
    // Overwrites the word at offset 16 with a position 64 bytes beyond the file's end, so
    // following it would read outside the table.
    testsupport::LocaleTableWriter::Put32(pastEnd, 16, uint32_t(pastEnd.size() + 64));
    const std::string larger = std::to_string(large.size()) + " bytes, more than its 8192-byte table";
    for (const Case &c : {Case{"empty", {}, "the file is empty"}, Case{"larger than 8,192 bytes", large, larger.c_str()},
                          Case{"a block past the end", pastEnd, "its table is refused"}})
    {
        SCOPED_TRACE(c.what);
        // Without the flush the next round could get the cached file of the round before it, and
        // without the forgetting a second report on the same name would be kept back.
        bFileFlushCachedFiles();
        DiscReportForget();
        mem.Put("memcard/LOCALE_FRENCH.loc", c.table);
        testing::internal::CaptureStderr();
        MemoryCard::LoadLocale(eLANGUAGE_FRENCH);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(card->HasLocale());
        EXPECT_EQ(MemoryCard::GetLocaleString(0), nullptr) << "no card texts";
        EXPECT_NE(said.find(std::string("disc: \"memcard/LOCALE_FRENCH.loc\": ") + c.said), std::string::npos) << said;
    }
    bFileFlushCachedFiles();
    DiscReportForget();
    testing::internal::CaptureStderr();
    // No German file was put on the disc, so this is the quiet case: no texts, and no report
    // either.
    MemoryCard::LoadLocale(eLANGUAGE_GERMAN);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("disc: "), std::string::npos) << "a missing table is not said";
    EXPECT_FALSE(card->HasLocale()) << "missing";
    DiscReportForget();
}

// Nothing here calls LoadLocale: SetCurrentLanguage has to do it, so the card's texts follow the
// game's language. The old language is put back at the end because it is global.
TEST_F(MemoryCardLocale, ALanguageSwitchLoadsThatLanguagesTable)
{
    Start(false);
    const eLanguages before = GetCurrentLanguage();
    mem.Put("memcard/LOCALE_FRENCH.loc", Table(2, 6));
    SetCurrentLanguage(eLANGUAGE_FRENCH);
    EXPECT_TRUE(card->HasLocale());
    EXPECT_EQ(std::u16string(MemoryCard::GetLocaleString(0)), std::u16string(6, u'a'));
    SetCurrentLanguage(eLANGUAGE_GERMAN);
    EXPECT_FALSE(card->HasLocale()) << "no German table on the disc";
    SetCurrentLanguage(before);
    bPrintfSetLocaleInfo('.', ',', 3); // no language sets none: German's stays otherwise
}

// The pictures are read while the service starts, so the files are put on the disc first and
// stderr is captured around Start.
TEST_F(MemoryCardLocale, CardImagesOfTheirSizeAreUsed)
{
    mem.Put("memcard/icon1.raw", Bytes(MemoryCard::kIconBytes, 0x81));
    // Two bytes short: the size must match exactly, and the banner's refusal leaves the icon in
    // use.
    mem.Put("memcard/banner.raw", Bytes(MemoryCard::kBannerBytes - 2, 0x81));
    DiscReportForget();
    testing::internal::CaptureStderr();
    Start(false);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(card->m_pRMIcon, nullptr);
    // One icon file on the disc makes an icon of one frame.
    EXPECT_EQ(card->m_pRMIcon->numIconFrames, 1);
    EXPECT_EQ(card->m_pRMIcon->imageFormat, Ternmc::GCIF_RGB5A3);
    EXPECT_EQ(static_cast<unsigned char>(card->m_pRMIcon->imageData[0]), 0x81);
    EXPECT_EQ(card->m_pRMBanner, nullptr) << "a banner of another size is left out";
    const std::string banner = "disc: \"memcard/banner.raw\": " + std::to_string(MemoryCard::kBannerBytes - 2) +
                               " bytes, not the picture's " + std::to_string(MemoryCard::kBannerBytes);
    EXPECT_NE(said.find(banner), std::string::npos) << said;
    EXPECT_EQ(said.find("icon1.raw"), std::string::npos) << said;
    DiscReportForget();
}

// The driver copies a whole frame: a picture file longer than its frame is as foreign as a short one.
TEST_F(MemoryCardLocale, CardImagesLongerThanTheirFrameAreLeftOut)
{
    // One byte over is already refused, so the check is for equality and not for a smallest size.
    mem.Put("memcard/icon1.raw", Bytes(MemoryCard::kIconBytes + 1, 0x81));
    mem.Put("memcard/banner.raw", Bytes(MemoryCard::kBannerBytes + 2, 0x81));
    DiscReportForget();
    testing::internal::CaptureStderr();
    Start(false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(card->m_pRMIcon, nullptr);
    EXPECT_EQ(card->m_pRMBanner, nullptr);
    EXPECT_NE(said.find("disc: \"memcard/icon1.raw\": " + std::to_string(MemoryCard::kIconBytes + 1) + " bytes"),
              std::string::npos)
        << said;
    DiscReportForget();
}

// A table that fills its buffer to the last byte is used.
TEST_F(MemoryCardLocale, ATableOfTheBuffersOwnSizeLoads)
{
    Start(false);
    Bytes exact;
    // Growing the strings a character at a time can step over the exact size, so one to four
    // strings are tried. The inner loop stops at the first table that reaches the buffer's size,
    // since longer strings make it no smaller.
    for (size_t strings = 1; strings <= 4 && exact.empty(); ++strings)
        for (size_t length = 1; length < size_t(MemoryCard::kLocaleTableSize); ++length)
        {
            Bytes table = Table(strings, length);
            if (table.size() == size_t(MemoryCard::kLocaleTableSize))
                exact = table;
            if (table.size() >= size_t(MemoryCard::kLocaleTableSize))
                break;
        }
    // Fails here if no combination hits the size, so the test cannot pass on a table of another
    // one.
    ASSERT_EQ(exact.size(), size_t(MemoryCard::kLocaleTableSize));
    mem.Put("memcard/LOCALE_FRENCH.loc", exact);
    MemoryCard::LoadLocale(eLANGUAGE_FRENCH);
    EXPECT_TRUE(card->HasLocale());
}

// A file that exists but holds nothing is reported like a wrong size, while the banner that was
// not put on the disc brings no report.
TEST_F(MemoryCardLocale, AnEmptyCardIconIsSaidAndLeftOut)
{
    mem.Put("memcard/icon1.raw", {});
    DiscReportForget();
    testing::internal::CaptureStderr();
    Start(false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(card->m_pRMIcon, nullptr);
    EXPECT_NE(said.find("disc: \"memcard/icon1.raw\": the file is empty"), std::string::npos) << said;
    EXPECT_EQ(said.find("banner.raw"), std::string::npos) << "a missing banner is the disc's choice: " << said;
    DiscReportForget();
}

// --- Recorded answers ---

class MemoryCardReplay : public MemoryCardService
{
  protected:
    void TearDown() override
    {
        // The recording is shut down and switched off even if the test stopped early, because
        // EnableJoylog is global and the next test would record as well.
        ShutdownJoylog();
        EnableJoylog = 0;
        MemoryCardService::TearDown();
    }
    // Ends the capture and replays the recording it left, the service started again (its library
    // given or not); with clearLogs the capture's front-end messages are dropped first.
    void ReplayTheCapture(bool withLibrary, bool clearLogs = false)
    {
        // The service stops before the recording is closed, so whatever it still records on its
        // way out is in the file.
        Stop();
        Joylog::Shutdown();
        if (clearLogs)
            fe.rig.ClearLogs();
        bFileFlushCachedFiles();
        // The capture is copied under the replay's name. Init then finds a replay file and plays
        // it instead of starting a new capture, with EnableJoylog unchanged.
        mem.Put(JOYLOG_REPLAY_FILENAME, mem.Get(JOYLOG_CAPTURE_FILENAME));
        Joylog::Init();
        ASSERT_TRUE(Joylog::IsReplaying());
        Start(withLibrary);
    }
    // Captures a save whose recording ends while it waits: its notice (or its question) up, and
    // with losesStep an entry of another channel after the card's answers; then replays it as far
    // as the save asked again, the replay still running.
    void ReplayASaveCutShort(bool question, bool losesStep)
    {
        static const char16_t *options[] = {u"Yes", u"No"};
        EnableJoylog = 1;
        Joylog::Init();
        ASSERT_TRUE(Joylog::IsCapturing());
        Start(false); // the capture's library is never asked: its answers are the test's
        card->m_pFEScreen = &screen;
        card->Save("Rei");
        card->Tick(16);
        // The number of options tells the two cases apart: none makes a notice, two make a
        // question that awaits an answer.
        gMemcardCallbacks.ShowMessage(u"Saving to the Memory Card in Slot A", question ? 2 : 0, options);
        card->Tick(16);
        // This entry belongs to the random channel and stands where the third tick's card entries
        // are expected, so the replay loses step there.
        if (losesStep)
            Joylog::AddData(0x610D930F, 32, JOYLOG_CHANNEL_RANDOM);
        card->Tick(16);
        card->m_pFEScreen = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReplayTheCapture(true, true));
        card->m_pFEScreen = &screen;
        card->Save("Rei");
        // Two ticks are replayed of the three captured, so the recording's last frame is still to
        // come when this returns.
        card->Tick(16);
        card->Tick(16);
        ASSERT_TRUE(Joylog::IsReplaying());
    }
    // The answers a listing gets, as the library gives them in one frame.
    void Answer(const std::u16string &text)
    {
        // Gives one entry, one question with two options and the end of the listing, with no tick
        // in between, so that all three land in the same recorded frame. The screen is up for just
        // that long.
        TernmcIface::EntryInfo entry;
        entry.mName = "RORORURRei";
        entry.mStatus = TernmcIface::STATUS_OK;
        entry.mUserDataSize = 4321;
        memcpy(entry.mGameCode, DVDGetCurrentDiskID()->gameName, 4);
        card->m_pFEScreen = &screen;
        gMemcardCallbacks.FoundEntry(&entry);
        const char16_t *options[] = {u"Yes", u"No"};
        gMemcardCallbacks.ShowMessage(text.c_str(), 2, options);
        gMemcardCallbacks.FindEntriesDone(TernmcIface::STATUS_OK);
        card->m_pFEScreen = nullptr;
    }
};

TEST_F(MemoryCardReplay, RecordedAnswersReplayWithoutTheCard)
{
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(false);
    card->List(nullptr, nullptr);
    // Long on purpose, so the text can be checked against the message's limit: it may keep
    // kTextUnits - 1 characters, the last place being the terminator's.
    const std::u16string longText(3000, u'x');
    Answer(longText);
    card->Tick(16);
    const std::vector<uint32_t> live = Messages();
    // Started without the library, so every answer seen from here on has to come from the
    // recording.
    ASSERT_NO_FATAL_FAILURE(ReplayTheCapture(false));
    card->List(nullptr, nullptr);
    card->m_pFEScreen = &screen;
    // A single tick plays the whole recorded frame: the entry, the question and the end of the
    // listing.
    card->Tick(16);
    card->m_pFEScreen = nullptr;
    EXPECT_EQ(Messages(), live);
    ASSERT_EQ(card->GetEntryCount(), 1);
    EXPECT_STREQ(card->GetEntry(0)->mName, "RORORURRei");
    EXPECT_EQ(card->GetEntry(0)->mSize, 4321u);
    ASSERT_NE(card->GetPendingMessage(), nullptr);
    EXPECT_EQ(std::u16string(card->GetPendingMessage()->mText), longText.substr(0, MemoryCardMessage::kTextUnits - 1));
    EXPECT_EQ(card->GetPendingMessage()->mNumOptions, 2u);
    EXPECT_EQ(std::u16string(card->GetPendingMessage()->mOptions[1]), u"No");
    EXPECT_FALSE(Joylog::ReplayBrokeOff) << "the frame's answers end at its mark";
}

// Turning the autosave off is answered within the library's call: the replay plays that answer in
// the call's place, so what the game records after the call (a random draw) is read in its order.
TEST_F(MemoryCardReplay, AnAnswerWithinACallReplaysInItsPlace)
{
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(true);
    card->SetAutoSaveEnabled(false);
    // While capturing, this records the value and returns it. While replaying, it ignores its
    // argument and returns the recorded value, provided the recording stands at this entry.
    const unsigned int drawn = Joylog::AddOrGetData(0x610D930Fu, 32, JOYLOG_CHANNEL_RANDOM);
    card->Tick(16);
    ASSERT_NO_FATAL_FAILURE(ReplayTheCapture(true));
    card->SetAutoSaveEnabled(false);
    // Passing 0 and getting the drawn value back shows that the call before it consumed its own
    // recorded answer, no more and no less.
    EXPECT_EQ(Joylog::AddOrGetData(0u, 32, JOYLOG_CHANNEL_RANDOM), drawn);
    card->Tick(16);
    EXPECT_FALSE(Joylog::ReplayBrokeOff) << "the call's answer is replayed at the call";
    Stop();
}

// Between calls the game polls the library's busy state, and the disc-error pass ticks the card
// once more while it is busy: the replay, whose library gets no calls and never becomes busy, takes
// the state from the recording and ticks as the capture did.
TEST_F(MemoryCardReplay, TheLibrarysBusyStateReplaysBetweenCalls)
{
    const bool resettable[] = {true, false, false, true, true};
    std::vector<bool> busy;
    std::vector<unsigned int> drawn;
    // One game frame: poll the state, tick once more if busy, tick, then draw. The draw's value
    // grows with the frame's number, so a replay that slipped by a frame would return a different
    // one.
    auto frame = [&]
    {
        busy.push_back(MemoryCard::IsCardBusy());
        if (busy.back())
            card->Tick(16);
        card->Tick(16);
        drawn.push_back(Joylog::AddOrGetData(0x610D930Fu + unsigned(drawn.size()), 32, JOYLOG_CHANNEL_RANDOM));
    };
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(true);
    for (bool state : resettable)
    {
        card->m_pIMemcard->GetImpl()->mIsResettable = state;
        frame();
    }
    // The poll comes before the tick, so each state shows one frame late. Resettable true, false,
    // false, true, true reads as busy false, false, true, true, false, the first value being the
    // state before any change.
    EXPECT_EQ(busy, (std::vector<bool>{false, false, true, true, false})) << "as of the library's last call";
    const std::vector<bool> liveBusy = busy;
    const std::vector<unsigned int> liveDrawn = drawn;
    Stop();
    Joylog::Shutdown();

    bFileFlushCachedFiles();
    mem.Put(JOYLOG_REPLAY_FILENAME, mem.Get(JOYLOG_CAPTURE_FILENAME));
    // frame appends to both lists and takes its draw's number from the second, so they must be
    // empty for the replay to be compared.
    busy.clear();
    drawn.clear();
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    Start(true);
    // mIsResettable is left alone in this loop: the busy frames can come from nowhere but the
    // recording.
    for (size_t i = 0; i < std::size(resettable); ++i)
        frame();
    EXPECT_EQ(busy, liveBusy);
    EXPECT_EQ(drawn, liveDrawn);
    EXPECT_FALSE(Joylog::ReplayBrokeOff);
    Stop();
}

// A save with no room for its buffer fails without the library: the replay plays that failure in
// its place, and what the game records after it is read in its order.
TEST_F(MemoryCardReplay, TheServicesOwnFailureReplaysInItsPlace)
{
    cFrontendDatabase *const database = FEDatabase;
    auto saveWithoutDatabase = [&]
    {
        card->m_pFEScreen = &screen;
        // Without a database Save cannot make its buffer and fails inside the call. The pointer is
        // put back straight after, before anything else needs the database.
        FEDatabase = nullptr;
        card->Save("Rei");
        FEDatabase = database;
        card->m_pFEScreen = nullptr;
        return Joylog::AddOrGetData(0x610D930Fu, 32, JOYLOG_CHANNEL_RANDOM);
    };
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(false);
    const unsigned int drawn = saveWithoutDatabase();
    const std::vector<uint32_t> live = Messages();
    ASSERT_TRUE(Has(live, Msg::kSaveFailed));
    const uint16_t error = card->m_SpecialError;
    ASSERT_NO_FATAL_FAILURE(ReplayTheCapture(false));
    // The replay fails for the same reason as the capture did. The equal draw shows that the
    // recorded failure was read at the call and not left for a later tick.
    EXPECT_EQ(saveWithoutDatabase(), drawn);
    EXPECT_EQ(Messages(), live);
    EXPECT_EQ(card->m_SpecialError, error);
    EXPECT_FALSE(Joylog::ReplayBrokeOff);
    Stop();
}

// How a replay ends while a save begun under it waits: the recording runs out, or loses step (an
// entry of another channel where the card's answers were recorded); with the save's notice up, or
// with its question up and answered live.
struct ReplayEnd
{
    const char *name;
    bool losesStep;
    bool question;
};

class MemoryCardReplayEnd : public MemoryCardReplay, public ::testing::WithParamInterface<ReplayEnd>
{
};

// The library never had the save, so no answer would ever end it: once the replay is over the save
// fails as a card error does, and a save asked again goes to the card.
TEST_P(MemoryCardReplayEnd, ASaveLeftByTheReplayFailsAndTheNextReachesTheCard)
{
    const ReplayEnd &end = GetParam();
    ASSERT_NO_FATAL_FAILURE(ReplayASaveCutShort(end.question, end.losesStep));
    ASSERT_NE(card->GetPendingMessage(), nullptr);
    EXPECT_EQ(std::u16string(card->GetPendingMessage()->mText), u"Saving to the Memory Card in Slot A");
    // The two replayed ticks brought the message but no end of the save, and as long as the replay
    // runs the service does not give up.
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_Save) << "waiting while the recording lasts";
    EXPECT_TRUE(Messages().empty());
    if (end.question)
    {
        card->Tick(16); // the recording's last frame
        ASSERT_FALSE(Joylog::IsReplaying());
        EXPECT_EQ(card->m_MemOp, MemoryCard::MO_Save) << "no failure before the game asks the card";
        // With a question up, the answer is what reaches for the card: it finds the replay over
        // and the library without a save, so the failure comes within this call.
        card->MessageDone(TernmcIface::CHOICE_OPTION1);
        EXPECT_FALSE(card->m_bWaitingForResponse);
    }
    else
    {
        card->Tick(16);
        ASSERT_FALSE(Joylog::IsReplaying());
        // With a notice nothing is answered, so the failure comes from a tick: the first one plays
        // out the recording and the second finds the save with nobody to end it.
        card->Tick(16);
    }
    EXPECT_EQ(Messages(), std::vector<uint32_t>{Msg::kSaveFailed});
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_NONE);
    EXPECT_EQ(card->m_SpecialError, TernmcIface::STATUS_CARD_ERROR);
    EXPECT_EQ(card->m_pBuffer, nullptr) << "the failure frees the save's buffer";
    // More ticks must stay silent, or a single lost save would be reported again and again.
    for (int i = 0; i < 3; ++i)
        card->Tick(16);
    EXPECT_TRUE(Messages().empty()) << "it fails once";

    // With no card screen up and the messages hidden, the library takes its default answers and
    // the save can run through unattended.
    card->m_pFEScreen = nullptr;
    card->Save("Rei");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(Messages().empty()) << "a save with hidden messages ends silently";
    const Bytes image = folder.ReadImage(0);
    const std::string fileName = std::string(MemoryCard::GetPrefix()) + "Rei";
    EXPECT_NE(std::search(image.begin(), image.end(), fileName.begin(), fileName.end()), image.end())
        << "the card holds the save";
}

// The name field becomes the suffix of each test's name, so it has to be unique and made of
// characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(, MemoryCardReplayEnd,
                         ::testing::Values(ReplayEnd{"RunsOut", false, false}, ReplayEnd{"LosesStep", true, false},
                                           ReplayEnd{"RunsOutUnderAQuestion", false, true}),
                         [](const ::testing::TestParamInfo<ReplayEnd> &info) { return std::string(info.param.name); });

// A replay that ran out with nothing under way leaves the card to the game: a save asked at once,
// before the card's next frame, is the card's and ends as it does.
TEST_F(MemoryCardReplay, ASaveAskedAsTheReplayEndsGoesToTheCard)
{
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(false);
    // Captures one frame in which nothing happens, so the replay ends after one tick with no
    // operation under way.
    card->Tick(16);
    ASSERT_NO_FATAL_FAILURE(ReplayTheCapture(true));
    card->Tick(16);
    ASSERT_FALSE(Joylog::IsReplaying());
    card->Save("Rei");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(Messages().empty()) << "saved, not failed";
    // The save that reached the card marks the profile as loaded, which a failed one would not
    // show.
    EXPECT_TRUE(db.Db().bProfileLoaded);
}

// The disc-error pass holds the replay while it reads the disc: a question answered then is no sign
// that the recording is over, so the save goes on waiting for its recorded answers.
TEST_F(MemoryCardReplay, AnAnswerWhileTheRecordingIsPausedLeavesTheSaveWaiting)
{
    ASSERT_NO_FATAL_FAILURE(ReplayASaveCutShort(true, false));
    ASSERT_EQ(card->m_MemOp, MemoryCard::MO_Save);
    card->m_bWaitingForResponse = true;
    // As the disc-error pass holds the recording.
    Joylog::ReplayingFlag = false;
    // A held replay looks finished by ReplayingFlag alone; PausedFlag is what tells the two apart,
    // and MessageDone has to heed it. Both flags are set back before the checks.
    Joylog::PausedFlag = true;
    card->MessageDone(TernmcIface::CHOICE_OPTION1);
    Joylog::PausedFlag = false;
    Joylog::ReplayingFlag = true;
    card->m_pFEScreen = nullptr;
    EXPECT_EQ(card->m_MemOp, MemoryCard::MO_Save);
    EXPECT_FALSE(Has(Messages(), Msg::kSaveFailed));
    EXPECT_NE(card->m_SpecialError, TernmcIface::STATUS_CARD_ERROR);
    Stop();
}

TEST_F(MemoryCardReplay, OverLongRecordedTextIsBounded)
{
    // A recording written by hand: the event in 8 bits, the text's length in 16, then its units in
    // 16 bits each. The length is ten more than a message holds and all those units are really
    // there, so the length is the one thing wrong.
    testsupport::JoylogWriter writer;
    writer.Value(JOYLOG_CHANNEL_MEMORY_CARD, MJ_ShowMesssage, 8);
    writer.Value(JOYLOG_CHANNEL_MEMORY_CARD, MemoryCardMessage::kTextUnits + 10, 16);
    for (int i = 0; i < MemoryCardMessage::kTextUnits + 10; ++i)
        writer.Value(JOYLOG_CHANNEL_MEMORY_CARD, 'y', 16);
    writer.Value(JOYLOG_CHANNEL_MEMORY_CARD, 0, 32);
    writer.Value(JOYLOG_CHANNEL_MEMORY_CARD, MJ_None, 8);
    mem.Put(JOYLOG_REPLAY_FILENAME, writer.Data());
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    Start(false);
    card->m_pFEScreen = &screen;
    card->Tick(16);
    card->m_pFEScreen = nullptr;
    EXPECT_TRUE(Joylog::ReplayBrokeOff) << "the replay ends at the text that does not fit";
    // A message may or may not be left behind; if there is one, its text has to fit with its
    // terminator.
    if (const MemoryCardMessage *message = card->GetPendingMessage())
        EXPECT_LT(std::u16string(message->mText).size(), size_t(MemoryCardMessage::kTextUnits));
}
} // namespace

namespace
{
// The disc's autosave icon: it fades in where the card places it, counts as visible (and the card
// as busy) until it has faded out again, and stays loaded for the next autosave.
TEST_F(MemoryCardService, TheAutoSaveIconComesGoesAndKeepsTheCardBusyMeanwhile)
{
    using L = testsupport::AutosaveOverlayLayout;
    // The overlay needs a package with the icon, its group and its animations, so the rig builds
    // that one in full and any other as a plain screen.
    fe.rig.packageMaker = [](const std::string &name)
    {
        return name == L::kPackage ? testsupport::AutosaveOverlayPackage().Write()
                                   : testsupport::ScreenPackage(name).Write();
    };
    Start();
    const auto advance = [&](long ticks)
    {
        // The queued package work is done before time moves on, so ticks are not spent on a
        // package that is not there yet.
        fe.Service();
        fe.feng.mFEng->Update(ticks, 0);
    };
    const auto alpha = [&]
    {
        FEObject *group = FEngFindObject(L::kPackage, FEHashUpper("AUTOSAVE_ICON_GROUP"));
        // -1 means that the group was not found, which keeps it apart from 0, a group that is
        // there but fully transparent.
        return group != nullptr ? static_cast<int>(FEngGetObjectColor(group).a) : -1;
    };
    const auto centre = [&]
    {
        float x = -1, y = -1;
        FEngGetCenter(FEngFindObject(L::kPackage, FEHashUpper("AUTOSAVE_ICON")), x, y);
        return std::pair<float, float>{x, y};
    };
    // The second round finds the package already loaded, so it also tests showing the icon again
    // and moving it to the other layout's place.
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide-screen" : "4:3");
        Profile().GetOptions()->TheVideoSettings.WideScreen = wide;
        card->ShowAutoSaveIcon();
        // No time passes in this step: it lets the push and the start of the animation take
        // effect, so the ticks after it measure the fade alone.
        advance(0);
        EXPECT_EQ(fe.Count(L::kPackage), 1) << "pushed once";
        EXPECT_TRUE(card->IsAutoSaveIconVisible());
        advance(L::kAppearTicks / 2);
        // Half of the fade is half of 255, about 128; the margin of 4 allows for rounding.
        EXPECT_NEAR(alpha(), 128, 4) << "fading in";
        advance(L::kAppearTicks);
        EXPECT_EQ(alpha(), 255);
        const L::Place &place = L::kPlaces[wide ? 1 : 0];
        const auto [x, y] = centre();
        EXPECT_FLOAT_EQ(x, place.x);
        EXPECT_FLOAT_EQ(y, place.y);

        card->HideAutoSaveIcon();
        advance(0);
        advance(L::kLeaveTicks / 2);
        EXPECT_NEAR(alpha(), 128, 4) << "fading out";
        // Hiding only starts the fade. The icon counts as visible, and the card as busy, until the
        // fade is over.
        EXPECT_TRUE(card->IsAutoSaveIconVisible()) << "still leaving";
        EXPECT_TRUE(MemoryCard::IsCardBusy());
        advance(L::kLeaveTicks);
        advance(5000);
        EXPECT_EQ(alpha(), 0);
        EXPECT_FALSE(card->IsAutoSaveIconVisible()) << "gone";
        EXPECT_FALSE(MemoryCard::IsCardBusy());
    }
    EXPECT_EQ(fe.Count(L::kPackage), 1) << "not pushed again";
}
} // namespace

namespace
{
// During a silent autosave a notice is dropped; a question opens the card screens over the game.
TEST_F(MemoryCardService, SilentAutosaveDropsNoticesAndOpensTheScreensForQuestions)
{
    Start(false);
    card->m_bInAutoSave = true;
    gMemcardCallbacks.ShowMessage(u"Saving...", 0, nullptr);
    EXPECT_FALSE(card->m_bWaitingForResponse);
    EXPECT_EQ(card->GetPendingMessage(), nullptr);
    // The card's screen has a front-end and an in-game package. Their sum is tested, so it does
    // not matter here which of the two would be opened.
    EXPECT_EQ(fe.Count("MC_Main_GC.fng") + fe.Count("InGame_MC_Main_GC.fng"), 0);

    const char16_t *options[] = {u"Retry", u"Continue"};
    gMemcardCallbacks.ShowMessage(u"No Memory Card", 2, options);
    EXPECT_TRUE(card->m_bWaitingForResponse);
    ASSERT_NE(card->GetPendingMessage(), nullptr);
    EXPECT_EQ(std::u16string(card->GetPendingMessage()->mText), u"No Memory Card");
    EXPECT_EQ(fe.Count("MC_Main_GC.fng") + fe.Count("InGame_MC_Main_GC.fng"), 1) << "entered modal";
    // The flow command tells the opened screens why they are up: an autosave has run into trouble.
    EXPECT_EQ(card->m_FlowCommand, uint32_t(MemoryCard::MCO_AutoSaveError));
    // The autosave flag is still set, but the pending answer outranks it; otherwise the game would
    // wait for a card that waits for the player.
    EXPECT_FALSE(MemoryCard::IsCardBusy()) << "the player is answering";
}
} // namespace

namespace
{
// Each answer is recorded as its event number, then its values at their widths, least significant
// byte first.
TEST_F(MemoryCardReplay, AnswersAreRecordedAtTheirWidths)
{
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start(false);
    TernmcIface::BootupCheckResults results;
    results.mEntryFound = true;
    gMemcardCallbacks.BootupCheckDone(TernmcIface::STATUS_CARD_DAMAGED, results);
    gMemcardCallbacks.Failed(TernmcIface::RESULT_CANCELLED, TernmcIface::STATUS_UNKNOWN);
    gMemcardCallbacks.SetMonitorDone(TernmcIface::STATUS_OK, TernmcIface::MONITOR_ON_USER_CANCELLED);
    // The library is not needed: the callbacks record what they are given as they are called, and
    // no tick is made, so no end-of-frame mark gets into the file.
    gMemcardCallbacks.SetAutosaveDone(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_NO_CARD,
                                      TernmcIface::AUTOSAVE_ENABLE);
    Stop();
    Joylog::Shutdown();
    constexpr int kCard = JOYLOG_CHANNEL_MEMORY_CARD;
    testsupport::JoylogWriter expected;
    expected.Value(kCard, MJ_BootupCheckDone, 8).Value(kCard, 5, 16).Value(kCard, 1, 1);
    // The order is the recording's, not the call's: Failed takes the result first but records the
    // status, 0xFFFF, before the result, 2. SetAutosaveDone records its result before its status.
    expected.Value(kCard, MJ_Failed, 8).Value(kCard, 0xFFFF, 16).Value(kCard, 2, 8);
    expected.Value(kCard, MJ_SetMonitorDone, 8).Value(kCard, 0, 16).Value(kCard, 2, 16);
    expected.Value(kCard, MJ_SetAutosaveDone, 8).Value(kCard, 1, 8).Value(kCard, 1, 16).Value(kCard, 1, 32);
    const Bytes capture = mem.Get(JOYLOG_CAPTURE_FILENAME);
    // The whole file is compared, so anything else recorded between Init and Shutdown would show
    // as well.
    EXPECT_EQ(capture, Bytes(expected.Data().begin(), expected.Data().end()));
}

// The library's busy state is recorded when a call changes it, not after every call.
TEST_F(MemoryCardReplay, TheBusyStateIsRecordedOnlyWhenItChanges)
{
    EnableJoylog = 1;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    Start();
    card->m_pIMemcard->GetImpl()->mIsResettable = true;
    // Settles the noted state at not busy before the position is taken, so the part compared below
    // begins with a known state.
    card->Tick(16);
    const int from = Joylog::pCapturingBuffer->CurrentPosition;
    for (bool resettable : {true, true, false, false, true})
    {
        card->m_pIMemcard->GetImpl()->mIsResettable = resettable;
        card->Tick(16);
    }
    const int to = Joylog::pCapturingBuffer->CurrentPosition;
    Stop();
    Joylog::Shutdown();
    constexpr int kCard = JOYLOG_CHANNEL_MEMORY_CARD;
    testsupport::JoylogWriter expected;
    // True, true, false, false, true: the first two ticks leave just their end mark, the third
    // adds busy 1, the fourth adds nothing and the fifth adds busy 0.
    expected.Value(kCard, MJ_None, 8).Value(kCard, MJ_None, 8);
    expected.Value(kCard, MJ_LibraryBusy, 8).Value(kCard, 1, 1).Value(kCard, MJ_None, 8);
    expected.Value(kCard, MJ_None, 8);
    expected.Value(kCard, MJ_LibraryBusy, 8).Value(kCard, 0, 1).Value(kCard, MJ_None, 8);
    const Bytes capture = mem.Get(JOYLOG_CAPTURE_FILENAME);
    // The positions index the finished file, so the range has to lie inside it before it is cut
    // out.
    ASSERT_LE(to, static_cast<int>(capture.size()));
    EXPECT_EQ(Bytes(capture.begin() + from, capture.begin() + to), Bytes(expected.Data().begin(), expected.Data().end()));
}
} // namespace
