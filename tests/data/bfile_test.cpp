/*
 * Drives the bFile layer through real opens, reads, writes and closes against the fixture's
 * in-memory device, mem, which counts opens, records writes and can hold operations at a gate. A
 * bFile opens its device handle at the first read, and that handle then passes to a shared cache
 * that outlives the file. The tests therefore compare open counts and cache order as well as
 * bytes. Tests of pending work close the gate first, issue reads, check the state in between, and
 * open the gate before they wait.
 */
#include "data/bfile.h"

#include "base/string_hash.h"
#include "core/file_sync.h"
#include "data/file_fixture.h"
#include "support/file_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::Eventually;
using testsupport::FileLayerTest;
using testsupport::PatternBytes;

// Lists the cached handles from head to tail. The head is the least recently used end, where
// eviction starts, so comparing the whole vector checks both the contents and the order.
std::vector<std::string> CachedNames()
{
    std::vector<std::string> names;
    auto &list = CachedTernFileHandle::HandleList;
    for (CachedTernFileHandle *c = list.GetHead(); !list.EndOfList(c); c = c->GetNext())
        names.push_back(c->Filename);
    return names;
}

struct CallbackLog
{
    std::vector<int> order;
};
// Passed to the read as a raw pointer, so it and the log it points to must stay alive until the
// callback has run. The tests keep both on the stack and wait before they return.
struct CallbackParam
{
    CallbackLog *log;
    int tag;
};
void LogCallback(void *param)
{
    CallbackParam *p = static_cast<CallbackParam *>(param);
    p->log->order.push_back(p->tag);
}

using bFileTest = FileLayerTest;

// The image holds 60 of the file's 100 bytes. A read of 100 copies those 60, fills the other 40
// with 0x21 and leaves Position at 60, not 100. The callback has run by the time bReadAsync
// returns, and the device sees no open.
TEST_F(bFileTest, MemoryFileReadFillsTheMissingTailAndCallsBackAtOnce)
{
    std::vector<uint8_t> data = PatternBytes(100, 3);
    std::vector<uint8_t> image = testsupport::MemoryFileImageWriter()
                                     .Add("other.bin", PatternBytes(8))
                                     .Add("GLOBAL\\SMALL.BIN", data, 60)
                                     .Image();
    ASSERT_TRUE(AddImage(image));

    bFile *f = bOpen("global/small.bin", BOPEN_MODE_READONLY); // case and slashes do not matter
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bFileSize(f), 100);
    std::vector<uint8_t> buf(100, 0);
    CallbackLog log;
    CallbackParam param{&log, 1};
    bReadAsync(f, buf.data(), 100, LogCallback, &param);
    EXPECT_EQ(log.order, std::vector<int>{1});
    EXPECT_EQ(0, memcmp(buf.data(), data.data(), 60));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 60, buf.end()), std::vector<uint8_t>(40, 0x21));
    EXPECT_EQ(f->Position, 60);
    EXPECT_TRUE(mem.opened.empty());

    // bSeek's origins are its own: 1 counts back from the end, 2 moves on.
    bSeek(f, 10, BSEEK_BACK_FROM_END);
    EXPECT_EQ(f->Position, 90);
    bSeek(f, 5, BSEEK_FORWARD);
    EXPECT_EQ(f->Position, 95);
    bSeek(f, 7, BSEEK_FROM_START);
    EXPECT_EQ(f->Position, 7);
    // 3 is not a known origin, so the seek changes nothing and Position stays at 7.
    bSeek(f, 50, 3);
    EXPECT_EQ(f->Position, 7);
    // Bytes 7 to 16 all lie within the 60 present ones, so this read returns its full count with
    // no fill.
    EXPECT_EQ(bRead(f, buf.data(), 10), 10);
    EXPECT_EQ(0, memcmp(buf.data(), data.data() + 7, 10));
    bClose(f);
}

// Each case spoils one word of a valid one-file image. The count is at byte 12 and the first entry
// starts at 16, with its offset at +4, file size at +8 and present bytes at +12. The file has 40
// bytes, so 41 present bytes is the smallest value that runs past the end.
TEST_F(bFileTest, MemoryImagesWhoseCountsOrOffsetsLeaveTheImageAreRefused)
{
    struct Case
    {
        const char *name;
        size_t at; // word patched
        uint32_t value;
    } cases[] = {
        {"count past the image", 12, 3},
        {"negative count", 12, 0xFFFFFFFF},
        {"offset past the image", 16 + 4, 1000},
        {"negative offset", 16 + 4, 0x80000000},
        {"present bytes past the image", 16 + 12, 41},
        {"negative file size", 16 + 8, 0xFFFFFFF0},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> image = testsupport::MemoryFileImageWriter().Add("A.BIN", PatternBytes(40)).Image();
        testsupport::PatchWord(image, c.at, c.value);
        std::vector<uint8_t> before = image;
        EXPECT_FALSE(AddImage(image)) << c.name;
        EXPECT_EQ(images.back(), before) << c.name; // left as it came
        EXPECT_EQ(FindMemoryFileEntry("A.BIN"), nullptr) << c.name;
    }
    EXPECT_FALSE(AddMemoryFile(nullptr, 0));
}

// Two reads issued before the file has a handle each start an open of their own. One handle is
// kept and the other closed, while data and callbacks still come in the order of issue.
TEST_F(bFileTest, ParallelReadsOpenTwoHandlesAndTheSecondIsClosed)
{
    std::vector<uint8_t> data = PatternBytes(4096);
    mem.Put("DATA.BIN", data);
    bFile *f = bOpen("DATA.BIN", BOPEN_MODE_READONLY);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FileHandle, 0); // opened lazily
    EXPECT_EQ(mem.OpenCount(), 0);
    // Taken as a baseline, because the size query has already opened the file. Later checks count
    // from here.
    int sizeQueries = mem.OpensOf("DATA.BIN"); // the size came from a quick open and close

    // A read of another file holds the device (and its driver), so neither open can finish
    // before both reads are issued.
    mem.Put("BLOCK.BIN", PatternBytes(8));
    int blockHandle = FILESYS_opensync("mem:BLOCK.BIN", FOPEN_READONLY, FPRI_NORMAL);
    ASSERT_NE(blockHandle, 0);
    uint8_t held[8];
    // The count is read before the blocking read is issued, so that WaitEntered(entered + 1)
    // returns once that very read is inside the device. Issuing the two reads earlier could let
    // the first open finish and leave nothing to race.
    int entered = mem.entered;
    mem.Gate();
    int blocker = FILESYS_read(blockHandle, 0, held, 8, FPRI_NORMAL, nullptr);
    ASSERT_TRUE(mem.WaitEntered(entered + 1));
    std::vector<uint8_t> a(100), b(100);
    CallbackLog log;
    CallbackParam first{&log, 1}, second{&log, 2};
    bReadAsync(f, a.data(), 100, LogCallback, &first);
    bReadAsync(f, b.data(), 100, LogCallback, &second);
    // Position moves when a read is issued, not when it completes. That is how the second read
    // gets offset 100 while the first is still pending.
    EXPECT_EQ(f->Position, 200);
    EXPECT_FALSE(bIsAsyncDone(f));
    // The gate must open before the wait, or the blocking read could not finish and FILESYS_waitop
    // would not return.
    mem.Ungate();
    FILESYS_waitop(blocker);
    FILESYS_completeop(blocker);
    FILESYS_closesync(blockHandle, FPRI_NORMAL);
    bWaitUntilAsyncDone(f);
    EXPECT_EQ(mem.OpensOf("DATA.BIN"), sizeQueries + 2);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    EXPECT_EQ(0, memcmp(a.data(), data.data(), 100));
    EXPECT_EQ(0, memcmp(b.data(), data.data() + 100, 100));
    EXPECT_TRUE(Eventually([&] { return mem.OpenCount() == 1; })); // the duplicate handle is closed
    EXPECT_EQ(CachedNames(), std::vector<std::string>{"DATA.BIN"});
    EXPECT_EQ(bFileReadErrors(f), 0);
    bClose(f);
    EXPECT_EQ(mem.OpenCount(), 1); // the cache keeps the handle

    // A later file of the name borrows it.
    bFile *again = bOpen("DATA.BIN", BOPEN_MODE_READONLY);
    ASSERT_NE(again, nullptr);
    // The handle is there straight after bOpen, without a read. The unchanged open count below
    // shows that neither the size nor the read needed another open.
    EXPECT_NE(again->FileHandle, 0);
    EXPECT_EQ(bRead(again, a.data(), 100), 100);
    EXPECT_EQ(mem.OpensOf("DATA.BIN"), sizeQueries + 2);
    bClose(again);
}

// bClose with reads pending only marks the file through CloseAfterCallbacks. The instance lives on
// until its last callback has run, which is why f can still be examined after bClose.
TEST_F(bFileTest, CloseWithPendingReadsWaitsForTheLastCallback)
{
    mem.Put("DATA.BIN", PatternBytes(1000));
    bFile *f = bOpen("DATA.BIN", BOPEN_MODE_READONLY);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> buf(10);
    ASSERT_EQ(bRead(f, buf.data(), 10), 10); // the handle is open now
    mem.Gate();
    int entered = mem.entered;
    CallbackLog log;
    CallbackParam first{&log, 1}, second{&log, 2};
    bReadAsync(f, buf.data(), 10, LogCallback, &first);
    bReadAsync(f, buf.data(), 10, LogCallback, &second);
    bClose(f);
    EXPECT_EQ(bFileNumInstances, 1);
    EXPECT_EQ(f->CloseAfterCallbacks, 1);

    mem.Release(entered + 1);
    // Callbacks run from bServiceFileSystem, so the condition has to call it on each poll. One of
    // the two reads has been let through, and the other keeps the instance alive.
    ASSERT_TRUE(Eventually(
        [&]
        {
            bServiceFileSystem();
            return log.order.size() == 1;
        }));
    EXPECT_EQ(bFileNumInstances, 1);
    mem.Release(1);
    // The last callback also ends f, so the wait is given null instead of f.
    bWaitUntilAsyncDone(nullptr);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    EXPECT_EQ(bFileNumInstances, 0);
}

TEST_F(bFileTest, HandleCacheEvictsTheLeastRecentlyUsedUnusedHandle)
{
    const char *names[] = {"A.BIN", "B.BIN", "C.BIN", "D.BIN", "E.BIN"};
    for (const char *n : names)
        mem.Put(n, PatternBytes(64));
    // Opening alone would put no handle in the cache, because the device open waits for the first
    // read. The one-byte read forces it, and bClose then leaves the handle unused and open to
    // eviction.
    auto touch = [&](const char *name)
    {
        bFile *f = bOpen(name, BOPEN_MODE_READONLY);
        ASSERT_NE(f, nullptr);
        uint8_t byte;
        EXPECT_EQ(bRead(f, &byte, 1), 1);
        bClose(f);
    };
    for (int i = 0; i < 4; ++i)
        touch(names[i]);
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"A.BIN", "B.BIN", "C.BIN", "D.BIN"}));
    touch("A.BIN"); // a hit moves it to the recent end
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"B.BIN", "C.BIN", "D.BIN", "A.BIN"}));

    // A handle in use is never evicted: B stays while a file holds it.
    bFile *holdB = bOpen("B.BIN", BOPEN_MODE_READONLY);
    ASSERT_NE(holdB, nullptr);
    // The open of B was a hit and moved it to the recent end, giving C, D, A, B. E needs a fifth
    // place, so C goes from the head.
    touch("E.BIN");
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"D.BIN", "A.BIN", "B.BIN", "E.BIN"}));
    EXPECT_TRUE(Eventually([&] { return mem.OpenCount() == 4; }));
    EXPECT_EQ(mem.OpensOf("C.BIN"), 2); // its size query and its one handle

    bFileFlushCachedFiles(); // B is still in use
    EXPECT_EQ(CachedNames(), std::vector<std::string>{"B.BIN"});
    bClose(holdB);
    bFileFlushCacheFile("B.BIN");
    EXPECT_TRUE(CachedNames().empty());
    EXPECT_TRUE(Eventually([&] { return mem.OpenCount() == 0; }));
}

// Entries of mem.writes are pairs of offset and size, so the test sees when data reaches the
// device as well as what arrives there.
TEST_F(bFileTest, WritesAreBufferedUpTo8KBAndFlushedBySeeksAndClose)
{
    bFile *f = bOpen("OUT.BIN", BOPEN_MODE_WRITE);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> small = PatternBytes(0x100, 1), big = PatternBytes(0x3000, 2);
    bWrite(f, small.data(), 0x100);
    EXPECT_TRUE(mem.writes.empty());
    bWrite(f, big.data(), 0x3000); // flushes the buffer, then goes straight to the file
    std::vector<std::pair<uint64_t, unsigned>> expected = {{0, 0x100}, {0x100, 0x3000}};
    EXPECT_EQ(mem.writes, expected);
    // These 16 bytes are buffered for offset 0x3100 and must keep that offset although the
    // position then returns to 0. The size becomes 0x100 + 0x3000 + 0x10 = 0x3110, and the later
    // write at 0 overwrites without adding to it.
    bWrite(f, small.data(), 0x10);
    bSeek(f, 0, BSEEK_FROM_START);
    bWrite(f, small.data() + 0x10, 0x10); // a seek between buffered writes flushes the first
    expected.push_back({0x3100, 0x10});
    EXPECT_EQ(mem.writes, expected);
    EXPECT_EQ(bFileSize(f), 0x3110);
    bClose(f);
    expected.push_back({0, 0x10});
    EXPECT_EQ(mem.writes, expected);
    std::vector<uint8_t> written = mem.Get("OUT.BIN");
    ASSERT_EQ(written.size(), 0x3110u);
    EXPECT_EQ(0, memcmp(written.data(), small.data() + 0x10, 0x10));
    EXPECT_EQ(0, memcmp(written.data() + 0x100, big.data(), 0x3000));

    bAppendToFile("OUT.BIN", "tail", 4);
    written = mem.Get("OUT.BIN");
    ASSERT_EQ(written.size(), 0x3114u);
    EXPECT_EQ(std::string(written.end() - 4, written.end()), "tail");
    bAppendToFile("NEW.BIN", "new", 3);
    EXPECT_EQ(mem.Get("NEW.BIN"), (std::vector<uint8_t>{'n', 'e', 'w'}));

    bFile *printed = bOpen("LOG.TXT", BOPEN_MODE_WRITE);
    // The file gets the four characters alone, with no terminating zero.
    bFPrintf(printed, "%d-%s", 42, "x");
    bClose(printed);
    EXPECT_EQ(mem.Get("LOG.TXT"), (std::vector<uint8_t>{'4', '2', '-', 'x'}));
}

// A read that delivers less than was asked within the file's size counts as a failure: -1, not the
// partial count, and one more read error. bGetFile answers null in the same situations.
TEST_F(bFileTest, FailedAndShortReadsAreReportedAsErrors)
{
    std::vector<uint8_t> data = PatternBytes(500);
    mem.Put("SHORT.BIN", data);
    mem.Put("FAIL.BIN", data);
    mem.Put("GONE.BIN", data);
    mem.shortReads.insert("SHORT.BIN");
    mem.failReads.insert("FAIL.BIN");
    std::vector<uint8_t> buf(500);
    for (const char *name : {"SHORT.BIN", "FAIL.BIN", "GONE.BIN"})
    {
        bFile *f = bOpen(name, BOPEN_MODE_READONLY);
        ASSERT_NE(f, nullptr) << name;
        // Removed after bOpen, so the file object already knows its size of 500 and the failure
        // comes from the read.
        if (std::string(name) == "GONE.BIN")
            mem.files.erase("GONE.BIN"); // the lazy open at the first read fails
        EXPECT_EQ(bRead(f, buf.data(), 500), -1) << name;
        EXPECT_EQ(bFileReadErrors(f), 1) << name;
        bClose(f);
        int size = 1;
        EXPECT_EQ(bGetFile(name, &size, 0), nullptr) << name;
    }
    EXPECT_EQ(bRead(nullptr, buf.data(), 1), -1);

    // The clamp to the end is no error.
    mem.Put("OK.BIN", data);
    bFile *f = bOpen("OK.BIN", BOPEN_MODE_READONLY);
    bSeek(f, 450, BSEEK_FROM_START);
    // 500 - 450 leaves 50 bytes, so the request for 100 is cut to 50 before it reaches the device.
    EXPECT_EQ(bRead(f, buf.data(), 100), 50);
    EXPECT_EQ(bFileReadErrors(f), 0);
    bClose(f);
}

TEST_F(bFileTest, WholeFilesSizesAndExistence)
{
    std::vector<uint8_t> data = PatternBytes(3000);
    mem.Put("GLOBAL/WHOLE.BIN", data);
    int size = 0;
    void *whole = bGetFile("GLOBAL\\WHOLE.BIN", &size, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 3000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole) % 128, 0u);
    EXPECT_EQ(0, memcmp(whole, data.data(), 3000));
    bFree(whole);

    EXPECT_EQ(bOpen("MISSING.BIN", BOPEN_MODE_READONLY), nullptr);
    // By name, a missing file gives -1, while a null bFile gives 0. The cast on the next line
    // picks the pointer overload.
    EXPECT_EQ(bFileSize("MISSING.BIN"), -1);
    EXPECT_EQ(bFileSize(static_cast<bFile *>(nullptr)), 0);
    EXPECT_EQ(bFileSize("GLOBAL\\WHOLE.BIN"), 3000);
    EXPECT_TRUE(bFileExists("GLOBAL\\WHOLE.BIN"));
    EXPECT_FALSE(bFileExists("MISSING.BIN"));
    EXPECT_EQ(bFileNumInstances, 0);
}

TEST(bFileGetFilenameHash, IgnoresCaseAndSlashDirectionForAnyLength)
{
    EXPECT_EQ(bFileGetFilenameHash("global/globalb.bun"), bFileGetFilenameHash("GLOBAL\\GLOBALB.BUN"));
    EXPECT_EQ(bFileGetFilenameHash("GLOBAL\\GLOBALB.BUN"), bStringHash("GLOBAL\\GLOBALB.BUN"));
    EXPECT_NE(bFileGetFilenameHash("A.BIN"), bFileGetFilenameHash("B.BIN"));
    // The characters that differ in kind, the slash and the letters after it, come behind 400
    // others. A hash that normalised just a limited prefix would fail here.
    std::string longName(400, 'x');
    longName += "/end";
    std::string upper(400, 'X');
    upper += "\\END";
    EXPECT_EQ(bFileGetFilenameHash(longName.c_str()), bStringHash(upper.c_str()));
}
} // namespace
