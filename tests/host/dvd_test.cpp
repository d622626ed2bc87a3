/*
 * Tests the host's disc drive calls against a small disc folder built for each test, and against
 * no folder at all. The fixtures set the host options first and then call DVDInit, which takes up
 * the folder and the disk identity; teardown puts the options back and initialises again.
 * Asynchronous reads are answered by callbacks, which note their results in shared globals. The
 * test thread waits on an atomic count or on semaphores before it checks those globals, and a
 * scripted drive status holds reads back where a test needs one still pending.
 */
#include "host/dvd.h"
#include "host/host_options.h"
#include "host/os_semaphore.h"

#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dvd_test
{
using testsupport::Eventually;
using namespace std::chrono_literals;

struct Completion
{
    // Must stay the first member: RecordDone gets only the DVDFileInfo pointer and casts it back
    // to the Completion around it.
    DVDFileInfo file;
    int id;
};

// What the disc callbacks saw; each disc test starts them empty.
std::vector<int> gDone;
// Runs parallel to gDone: entry n of both comes from the same callback.
std::vector<s32> gResults;
OSSemaphore gCallbackEntered;
OSSemaphore gCallbackRelease;
// Counts the callbacks recorded by RecordDone. Tests poll this and not the vectors, which have no
// lock of their own.
std::atomic<int> gCallbacks{0};

void RecordDone(s32 result, DVDFileInfo *fileInfo)
{
    Completion *c = reinterpret_cast<Completion *>(fileInfo);
    gDone.push_back(c->id);
    gResults.push_back(result);
    // Comes last on purpose: a test that sees the new count can then read both vectors with the
    // entries of this callback already in them.
    gCallbacks.fetch_add(1);
}

// The disc thread, as its callbacks see it: a test that looks for what the thread did not do waits
// until the thread is asleep again.
std::atomic<pid_t> gDiscTask{0};

void NoteDiscTask(s32, DVDFileInfo *)
{
    // Runs on the disc thread, so the id noted is that thread's. It leaves gCallbacks alone, and
    // tests that call FindDiscTask still count from zero.
    gDiscTask = testsupport::ThisTaskId();
}

// Reads through the disc thread once so that gDiscTask names it.
void FindDiscTask(DVDFileInfo *file)
{
    alignas(32) unsigned char buffer[32];
    // Zero stands for no answer yet; without the reset an id left by an earlier test would end the
    // wait at once.
    gDiscTask = 0;
    ASSERT_TRUE(DVDReadAsyncPrio(file, buffer, 32, 0, NoteDiscTask, 2));
    ASSERT_TRUE(Eventually([] { return gDiscTask.load() != 0; })) << "the disc thread never answered";
}

// Holds the disc thread inside the callback until the test lets it go.
void HoldDiscThread(s32 result, DVDFileInfo *fileInfo)
{
    // Signals before it waits, so the test knows the thread is held here. The result is recorded
    // only after the release, which puts it ahead of the requests queued meanwhile.
    OSSignalSemaphore(&gCallbackEntered);
    OSWaitSemaphore(&gCallbackRelease);
    RecordDone(result, fileInfo);
}

// A disc folder in a temporary directory: "GLOBAL/ATTRIBUTES.BIN" of 100 counting bytes, and a
// file beside the disc folder that no disc path may reach.
class DiscTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gDone.clear();
        gResults.clear();
        gCallbacks = 0;
        OSInitSemaphore(&gCallbackEntered, 0);
        OSInitSemaphore(&gCallbackRelease, 0);
        // Saved before the first assertion that can fail: GoogleTest runs TearDown even after a
        // fatal failure in SetUp, and TearDown sets these options again.
        savedOptions = HostGetOptions();
        char pattern[] = "/tmp/dvd_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top = pattern;
        disc = top + "/disc";
        ASSERT_EQ(mkdir(disc.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((disc + "/GLOBAL").c_str(), 0755), 0);
        std::vector<unsigned char> bytes(100);
        // The byte at offset i is i + 1, so a read shows where it started: offset 32 holds 33 and
        // the last byte, at offset 99, holds 100.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i + 1);
        Write(disc + "/GLOBAL/ATTRIBUTES.BIN", bytes);
        Write(top + "/secret.bin", {1, 2, 3});
        HostOptions options = savedOptions;
        options.discDir = disc;
        HostSetOptions(options);
        DVDInit();
    }

    // Leaves the drive working and reading the disc of the options the test found.
    void TearDown() override
    {
        // Clears a status left by a test, such as an open cover, so that it does not hold up the
        // reads of the next one.
        HostDVDSetDriveStatus(DVD_STATE_END);
        HostSetOptions(savedOptions);
        DVDInit();
        std::error_code error;
        // Empty when mkdtemp failed, and then there is nothing to remove.
        if (!top.empty())
        {
            EXPECT_GT(std::filesystem::remove_all(top, error), 0u) << error.message();
        }
    }

    static void Write(const std::string &path, const std::vector<unsigned char> &bytes)
    {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    HostOptions savedOptions;
    std::string top;
    std::string disc;
};

TEST_F(DiscTest, PathsMatchWithoutCaseOrSeparatorKind)
{
    s32 entry = DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN");
    ASSERT_GE(entry, 0);
    // Lower case, a leading separator, a "." component and a doubled separator must all lead to
    // the same entry number.
    for (const char *path :
         {"global/attributes.bin", "/Global/Attributes.bin", "\\GLOBAL\\.\\ATTRIBUTES.BIN", "GLOBAL//ATTRIBUTES.BIN"})
        EXPECT_EQ(DVDConvertPathToEntrynum(path), entry) << path;
    EXPECT_GE(DVDConvertPathToEntrynum("global"), 0); // folders are entries too
    EXPECT_EQ(DVDConvertPathToEntrynum("GLOBAL/MISSING.BIN"), -1);
    DVDFileInfo folder;
    // A folder has an entry number but cannot be opened as a file.
    EXPECT_FALSE(DVDFastOpen(DVDConvertPathToEntrynum("global"), &folder));
    EXPECT_FALSE(DVDFastOpen(12345, &folder));

    DVDFileInfo file;
    ASSERT_TRUE(DVDFastOpen(entry, &file));
    EXPECT_EQ(file.length, 100u);
    EXPECT_TRUE(DVDClose(&file));
    EXPECT_FALSE(DVDClose(&file)); // closed already
}

// Two host names that differ only in case: the disc's name is the one that sorts first.
TEST_F(DiscTest, OfNamesDifferingInCaseTheFirstInOrderIsTheDiscs)
{
    Write(disc + "/GLOBAL/Twice.bin", {1});
    Write(disc + "/GLOBAL/TWICE.BIN", {2, 2});
    DVDInit();
    // The two files differ in size so that the length tells which was chosen: 2 for "TWICE.BIN", 1
    // for "Twice.bin".
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("global/twice.bin", &file));
    EXPECT_EQ(file.length, 2u) << "\"TWICE.BIN\" sorts before \"Twice.bin\"";
    EXPECT_TRUE(DVDClose(&file));
}

TEST_F(DiscTest, PathsOutOfTheDiscAreRefused)
{
    // One link leads to a file outside the disc and the other to the folder above it, so that both
    // a final and a middle component are tried.
    ASSERT_EQ(symlink((top + "/secret.bin").c_str(), (disc + "/LINK.BIN").c_str()), 0);
    ASSERT_EQ(symlink(top.c_str(), (disc + "/UP").c_str()), 0);
    std::string absolute = top + "/secret.bin";
    // The last path would end at a file that is on the disc, yet its ".." is refused all the same.
    for (const char *path : {"../secret.bin", "GLOBAL/../../secret.bin", "..\\secret.bin", absolute.c_str(), "LINK.BIN",
                             "UP/secret.bin", "GLOBAL/../GLOBAL/ATTRIBUTES.BIN"})
    {
        EXPECT_EQ(DVDConvertPathToEntrynum(path), -1) << path;
        DVDFileInfo file;
        EXPECT_FALSE(DVDOpen(path, &file)) << path;
    }
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);
}

TEST_F(DiscTest, BlockingReadsAndTheEndOfTheFile)
{
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("GLOBAL/ATTRIBUTES.BIN", &file));
    alignas(32) unsigned char buffer[128];
    memset(buffer, 0xEE, sizeof buffer);
    // Length comes before offset: 32 bytes from offset 32 are the values 33 to 64.
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 32, 2), 32);
    EXPECT_EQ(buffer[0], 33);
    EXPECT_EQ(buffer[31], 64);
    // The last sector reads whole: 4 bytes of file, then zeros to the 32-byte boundary.
    memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(DVDRead(&file, buffer, 32, 96), 32);
    EXPECT_EQ(buffer[3], 100);
    for (int i = 4; i < 32; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[32], 0xEE);
    // Past the padded end, or starting past the file, the read fails and writes nothing.
    memset(buffer, 0xEE, sizeof buffer);
    // The 100 bytes pad to 128, and 96 + 64 = 160 goes beyond that.
    EXPECT_EQ(DVDReadPrio(&file, buffer, 64, 96, 2), DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 128, 2), DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_FATAL_ERROR);
    // A read of no bytes at the very end of the file succeeds with 0, even after the failed reads
    // above.
    EXPECT_EQ(DVDReadPrio(&file, buffer, 0, 100, 2), 0);
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, 32, 0, nullptr, 4)); // no such priority
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, -1, 0, nullptr, 2));
    EXPECT_TRUE(DVDClose(&file));
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, 32, 0, nullptr, 2)); // closed
}

TEST_F(DiscTest, HigherPriorityRequestGoesFirst)
{
    Completion c[3];
    alignas(32) unsigned char buffers[3][64];
    for (int i = 0; i < 3; ++i)
    {
        c[i].id = i;
        ASSERT_TRUE(DVDOpen("GLOBAL/ATTRIBUTES.BIN", &c[i].file));
    }
    ASSERT_TRUE(DVDReadAsyncPrio(&c[0].file, buffers[0], 32, 0, HoldDiscThread, 2));
    // Without this wait the disc thread might still be free and serve the next requests as they
    // arrive, and their order would prove nothing.
    OSWaitSemaphore(&gCallbackEntered);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END); // the transfer is done; only its callback runs
    // Queued while the disc thread is busy: priority 3 first, then priority 0.
    ASSERT_TRUE(DVDReadAsyncPrio(&c[1].file, buffers[1], 64, 0, RecordDone, 3));
    // Queued last but served before request 1, as a lower number is more urgent. It reads from
    // offset 64, so its first byte is 65.
    ASSERT_TRUE(DVDReadAsyncPrio(&c[2].file, buffers[2], 32, 64, RecordDone, 0));
    EXPECT_FALSE(DVDReadAsyncPrio(&c[2].file, buffers[2], 32, 0, RecordDone, 0)); // one request per file
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    EXPECT_EQ(DVDGetCommandBlockStatus(&c[1].file.cb), DVD_STATE_WAITING);
    OSSignalSemaphore(&gCallbackRelease);
    ASSERT_TRUE(Eventually([] { return gCallbacks.load() == 3; }));
    EXPECT_EQ(gDone, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(gResults, (std::vector<s32>{32, 32, 64}));
    EXPECT_EQ(buffers[2][0], 65);
    EXPECT_EQ(buffers[1][63], 64);
    EXPECT_EQ(DVDGetCommandBlockStatus(&c[1].file.cb), DVD_STATE_END);
    EXPECT_TRUE(Eventually([] { return DVDGetDriveStatus() == DVD_STATE_END; }));
    for (Completion &one : c)
        DVDClose(&one.file);
}

TEST_F(DiscTest, AsynchronousReadPastTheEndReportsTheError)
{
    Completion c;
    c.id = 3;
    ASSERT_TRUE(DVDOpen("GLOBAL/ATTRIBUTES.BIN", &c.file));
    alignas(32) unsigned char buffer[160];
    // The request is accepted although 160 is beyond the padded end of 128; the error arrives
    // through the callback, not the return value.
    ASSERT_TRUE(DVDReadAsyncPrio(&c.file, buffer, 160, 0, RecordDone, 2));
    ASSERT_TRUE(Eventually([] { return gCallbacks.load() == 1; }));
    EXPECT_EQ(gResults, (std::vector<s32>{DVD_RESULT_FATAL_ERROR}));
    // The file info takes the next request after the failed one.
    ASSERT_TRUE(DVDReadAsyncPrio(&c.file, buffer, 128, 0, RecordDone, 2));
    ASSERT_TRUE(Eventually([] { return gCallbacks.load() == 2; }));
    EXPECT_EQ(gResults[1], 128);
    DVDClose(&c.file);
}

TEST_F(DiscTest, ScriptedDriveErrorHoldsReadsUntilItClears)
{
    Completion c;
    c.id = 7;
    ASSERT_TRUE(DVDOpen("GLOBAL/ATTRIBUTES.BIN", &c.file));
    // Done while the drive still works, since this read has to complete. The macro is needed
    // because a fatal assertion in the helper returns only from the helper.
    ASSERT_NO_FATAL_FAILURE(FindDiscTask(&c.file));
    EXPECT_TRUE(DVDCheckDisk());
    HostDVDSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_FALSE(DVDCheckDisk());
    alignas(32) unsigned char buffer[32];
    ASSERT_TRUE(DVDReadAsyncPrio(&c.file, buffer, 32, 0, RecordDone, 2));
    // Ends on either outcome, a callback or a sleeping thread; the count checked next tells which
    // it was.
    EXPECT_TRUE(Eventually([] { return gCallbacks.load() > 0 || testsupport::TaskAsleep(gDiscTask); }));
    EXPECT_EQ(gCallbacks.load(), 0);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetCommandBlockStatus(&c.file.cb), DVD_STATE_COVER_OPEN);
    HostDVDSetDriveStatus(3); // not a state the host scripts: refused
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    // The held read now completes without being issued again.
    HostDVDSetDriveStatus(DVD_STATE_END);
    ASSERT_TRUE(Eventually([] { return gCallbacks.load() == 1; }));
    EXPECT_EQ(gResults[0], 32);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_TRUE(DVDCheckDisk());
    DVDClose(&c.file);
}

TEST_F(DiscTest, CloseCancelsAWaitingRead)
{
    Completion c;
    c.id = 1;
    ASSERT_TRUE(DVDOpen("GLOBAL/ATTRIBUTES.BIN", &c.file));
    ASSERT_NO_FATAL_FAILURE(FindDiscTask(&c.file));
    // Keeps the read below waiting, so that DVDClose finds it still pending.
    HostDVDSetDriveStatus(DVD_STATE_BUSY);
    alignas(32) unsigned char buffer[32];
    memset(buffer, 0xEE, sizeof buffer);
    ASSERT_TRUE(DVDReadAsyncPrio(&c.file, buffer, 32, 0, RecordDone, 2));
    EXPECT_TRUE(DVDClose(&c.file));
    // Checked without a wait: the callback must have reported the cancellation by the time
    // DVDClose returns.
    EXPECT_EQ(gResults, (std::vector<s32>{DVD_RESULT_CANCELED}));
    EXPECT_EQ(DVDGetCommandBlockStatus(&c.file.cb), DVD_STATE_CANCELED);
    HostDVDSetDriveStatus(DVD_STATE_END);
    // With the drive working again, the thread gets its chance to serve the cancelled read. A
    // count still at 1 and an untouched buffer show that it did not.
    EXPECT_TRUE(Eventually([] { return gCallbacks.load() > 1 || testsupport::TaskAsleep(gDiscTask); }));
    EXPECT_EQ(gCallbacks.load(), 1);
    EXPECT_EQ(buffer[0], 0xEE);
}

// Runs with no disc folder; puts back the options and the identity setting it found.
class DiscDrive : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        savedOptions = HostGetOptions();
        const char *id = getenv("CITYDRIVE_DISK_ID");
        // Tells an unset variable from an empty one, which savedId alone could not.
        hadId = id != nullptr;
        savedId = id ? id : "";
        HostSetOptions(HostOptions{});
    }

    void TearDown() override
    {
        // Put back before DVDInit below, which reads the variable.
        if (hadId)
            setenv("CITYDRIVE_DISK_ID", savedId.c_str(), 1);
        else
            unsetenv("CITYDRIVE_DISK_ID");
        HostSetOptions(savedOptions);
        DVDInit();
    }

    HostOptions savedOptions;
    bool hadId = false;
    std::string savedId;
};

TEST_F(DiscDrive, NoFolderMeansNoDiscAndTheIdentityComesFromTheSetting)
{
    setenv("CITYDRIVE_DISK_ID", "ABCDXY", 1);
    DVDInit();
    // Unset before the checks, so the identity they see must have been taken during DVDInit.
    unsetenv("CITYDRIVE_DISK_ID");
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);
    EXPECT_FALSE(DVDCheckDisk());
    EXPECT_EQ(DVDConvertPathToEntrynum("GLOBAL/ATTRIBUTES.BIN"), -1);
    DVDDiskID *id = DVDGetCurrentDiskID();
    // The lengths are given because the fields are compared as fixed widths: "ABCDXY" splits into
    // four characters of game name and two of company.
    EXPECT_EQ(std::string(id->gameName, 4), "ABCD");
    EXPECT_EQ(std::string(id->company, 2), "XY");

    // Eight characters where the accepted setting above had six; the default identity is used
    // instead.
    setenv("CITYDRIVE_DISK_ID", "TOO-LONG", 1);
    DVDInit();
    unsetenv("CITYDRIVE_DISK_ID");
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->gameName, 4), std::string(kHostDefaultDiskID, 4));
}
} // namespace dvd_test
