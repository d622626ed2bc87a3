/*
 * Tests the file system's operation queue, path handling, limits and whole-file loads against a
 * device kept in memory, which can hold its reads at a gate and records the calls it gets. Most
 * tests submit an operation, wait for its id, then collect the result with completeop, which also
 * frees the record. Closing the gate holds the command thread inside a read, so a test can queue
 * further work in a known state and then compare the recorded order. The fixture starts the file
 * system and adds the device for each test; the load tests add a request table on top.
 */
#include "core/file_async.h"
#include "core/file_driver.h"
#include "core/file_sync.h"
#include "core/filesys.h"
#include "core/filesys_c.h"

#include "base/memory_pool.h"

#include "support/eventually.h"
#include "support/task_state.h"
#include "support/memory_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace filesys_test
{
using namespace std::chrono_literals;

// Bytes of a recognisable pattern, so a read from the wrong place shows.
std::vector<unsigned char> Pattern(size_t size)
{
    // The i / 251 term breaks the 256-byte cycle of i * 7. Offsets 0 and 32768, the starts of the
    // first two slices of a large read, hold 0 and 130, so swapped or repeated slices do not
    // compare equal.
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return bytes;
}

class FileSysTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The options start as a copy of the current ones, so only the allocator and the device
        // count differ, and they are set before FILE_init uses them.
        saved = gFileSysOpts;
        FILESYSOPTS opts = gFileSysOpts;
        opts.allocator = gMemoryAllocator;
        opts.MaxDevices = 6;
        FILE_setopts(&opts);
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
        // The device is registered by address; as a fixture member it lives until after TearDown
        // has stopped the file system. Its index must be above 2, behind the devices that are
        // there from the start.
        memIndex = TernFile::AddDevice(&mem);
        ASSERT_GT(memIndex, 2);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave a read held at the gate. It is let go
        // first, so the command thread is not stuck in it when the file system is taken down.
        mem.Ungate();
        FILE_restore();
        gFileSysOpts = saved;
    }

    int Open(const char *path) { return FILESYS_opensync(path, FOPEN_READONLY, FPRI_NORMAL); }
    // Collects a read and checks its bytes against the file's.
    void ExpectRead(int id, const std::string &file, uint64_t at, const std::vector<unsigned char> &buffer,
                    uint64_t bytes)
    {
        // The wait has to come first: completeop on an operation that has not been executed
        // returns 0 and collects nothing.
        EXPECT_EQ(FILESYS_waitop(id), FILEOP_FINISHED);
        EXPECT_EQ(FILESYS_completeop64(id), static_cast<int64_t>(bytes));
        EXPECT_EQ(0, memcmp(buffer.data(), mem.files[file].data() + at, bytes));
    }

    FILESYSOPTS saved{};
    testsupport::MemoryDevice mem;
    // Also the low byte of every operation id that belongs to this device.
    int memIndex = -1;
};

// An id is the operation counter shifted left by 8, with the device index in the low byte. If
// memIndex is 3, the second operation has id 0x203. The counter runs to 65535 and goes on at 1,
// leaving out 0.
TEST_F(FileSysTest, OperationIdsNameTheirDeviceAndTheCounterWrapsToOne)
{
    mem.Put("a.bin", Pattern(16));
    int handle = Open("mem:/a.bin");
    ASSERT_NE(handle, 0);
    int first = FILESYS_size(handle, FPRI_NORMAL, nullptr);
    EXPECT_EQ(first & 0xFF, memIndex);
    EXPECT_EQ(first >> 8, 2); // the open took counter 1
    EXPECT_EQ(FILESYS_waitop(first), FILEOP_FINISHED);
    EXPECT_EQ(FILESYS_completeop(first), 16);

    // Run the counter up to 65535 in batches, then the next operation gets 1 again.
    int counter = 2;
    std::vector<int> batch;
    while (counter < 0xFFFF)
    {
        // Each batch is collected before the next is submitted. 64 at a time stay well below the
        // 128 operation records. The last batch has 61, so its final element carries counter
        // 65535.
        batch.clear();
        for (int i = 0; i < 64 && counter < 0xFFFF; ++i, ++counter)
            batch.push_back(FILESYS_size(handle, FPRI_NORMAL, nullptr));
        for (int id : batch)
        {
            ASSERT_NE(id, 0);
            FILESYS_waitop(id);
            FILESYS_completeop(id);
        }
    }
    EXPECT_EQ(batch.back() >> 8, 0xFFFF);
    int wrapped = FILESYS_size(handle, FPRI_NORMAL, nullptr);
    EXPECT_EQ(wrapped, (1 << 8) | memIndex);
    FILESYS_waitop(wrapped);
    EXPECT_EQ(FILESYS_completeop(wrapped), 16);
    EXPECT_EQ(FILESYS_closesync(handle, FPRI_NORMAL), 1);
}

// The first read blocks the command thread while five more are queued, so the order they then run
// in comes from the queue alone and not from timing.
TEST_F(FileSysTest, SmallerPriorityNumbersRunFirstAndEqualOnesInSubmissionOrder)
{
    mem.Put("a.bin", Pattern(100));
    int handle = Open("mem:/a.bin");
    ASSERT_NE(handle, 0);
    std::vector<unsigned char> buf(8);
    mem.Gate();
    int blocker = FILESYS_read(handle, 0, buf.data(), 1, FPRI_NORMAL, nullptr);
    // Without this wait the first read might still be in the queue, and the more urgent ones
    // submitted next would overtake it.
    ASSERT_TRUE(mem.WaitEntered(1)); // the thread is inside the first read
    struct
    {
        // The position doubles as a label in the recorded calls. Raising the read at 40 to
        // priority 0 puts it first, 30 follows with 50, and 10, 20 and 50 keep their order of
        // submission at 100.
        int at, priority;
    } submitted[] = {{10, 100}, {20, 100}, {30, 50}, {40, 200}, {50, 100}};
    std::vector<int> ids;
    for (auto s : submitted)
        ids.push_back(FILESYS_read(handle, s.at, buf.data(), 1, s.priority, nullptr));
    FILESYS_priorityop(ids[3], 0); // moved ahead of everything
    EXPECT_EQ(FILESYS_opstatus(ids[0]), FILEOP_NOTFINISHED);
    mem.Ungate();
    for (int id : ids)
    {
        EXPECT_EQ(FILESYS_waitop(id), FILEOP_FINISHED);
        EXPECT_EQ(FILESYS_completeop(id), 1);
    }
    FILESYS_waitop(blocker);
    FILESYS_completeop(blocker);
    std::vector<uint64_t> order;
    for (const testsupport::MemoryDevice::ReadCall &r : mem.ReadCalls())
        order.push_back(r.at);
    EXPECT_EQ(order, (std::vector<uint64_t>{0, 40, 30, 10, 20, 50}));
}

// A large read goes to the driver in passes of 32768 bytes. Between passes a more urgent operation
// may run, but one of equal priority has to wait until the whole read is done.
TEST_F(FileSysTest, LargeReadRunsInSlicesAndIsOvertakenBetweenPasses)
{
    mem.Put("big.bin", Pattern(100000));
    int handle = Open("mem:/big.bin");
    ASSERT_NE(handle, 0);
    std::vector<unsigned char> big(100000), small(10), late(10);
    mem.Gate();
    int large = FILESYS_readlarge(handle, 0, big.data(), 100000, FPRI_NORMAL, nullptr);
    // The large read is now inside its first pass, so the two small reads join the queue while it
    // is under way.
    ASSERT_TRUE(mem.WaitEntered(1));
    int urgent = FILESYS_read(handle, 500, small.data(), 10, 50, nullptr);
    int equal = FILESYS_read(handle, 600, late.data(), 10, FPRI_NORMAL, nullptr);
    mem.Ungate();
    ExpectRead(large, "big.bin", 0, big, 100000);
    ExpectRead(urgent, "big.bin", 500, small, 10);
    ExpectRead(equal, "big.bin", 600, late, 10);
    std::vector<std::pair<unsigned, uint64_t>> calls;
    for (const testsupport::MemoryDevice::ReadCall &r : mem.ReadCalls())
        calls.emplace_back(r.bytes, r.at);
    // 100000 bytes are three passes of 32768 plus 1696. The priority 50 read comes in after the
    // first pass; the one of equal priority runs only after the fourth.
    std::vector<std::pair<unsigned, uint64_t>> expected = {{32768, 0},     {10, 500},     {32768, 32768},
                                                           {32768, 65536}, {1696, 98304}, {10, 600}};
    EXPECT_EQ(calls, expected);

    // A short pass ends the read with what came.
    mem.Put("short.bin", Pattern(50000));
    int shortHandle = Open("mem:/short.bin");
    int id = FILESYS_readlarge(shortHandle, 0, big.data(), 100000, FPRI_NORMAL, nullptr);
    FILESYS_waitop(id);
    // The second pass gets 50000 - 32768 = 17232 bytes, less than a slice, so the read ends there
    // although 100000 were asked for.
    EXPECT_EQ(FILESYS_completeop64(id), 50000);
    EXPECT_EQ(mem.ReadCalls().back().at, 32768u); // the second pass came short

    // One byte past a slice takes a second pass of that byte; a pass one byte short is the last.
    mem.Put("odd.bin", Pattern(65535));
    int oddHandle = Open("mem:/odd.bin");
    // Counting from here leaves out the reads of the earlier parts of this test.
    size_t before = mem.ReadCalls().size();
    id = FILESYS_readlarge(oddHandle, 0, big.data(), 32769, FPRI_NORMAL, nullptr);
    FILESYS_waitop(id);
    EXPECT_EQ(FILESYS_completeop64(id), 32769);
    ASSERT_EQ(mem.ReadCalls().size(), before + 2);
    EXPECT_EQ(mem.ReadCalls().back().bytes, 1u);
    EXPECT_EQ(mem.ReadCalls().back().at, 32768u);
    before = mem.ReadCalls().size();
    id = FILESYS_readlarge(oddHandle, 0, big.data(), 100000, FPRI_NORMAL, nullptr);
    FILESYS_waitop(id);
    EXPECT_EQ(FILESYS_completeop64(id), 65535);
    EXPECT_EQ(mem.ReadCalls().size(), before + 2) << "32767 bytes of a 32768-byte pass end the read";
}

// Each location is tried in turn until one opens. The device records every path it is asked for,
// which shows both the order and how location and name are joined.
TEST_F(FileSysTest, RelativePathsResolveThroughTheSearchLocationsInOrder)
{
    mem.Put("two/f.bin", Pattern(5));
    // One location ends in a slash, the other in a backslash. Both must come out with a single '/'
    // before the name.
    TernFile::SetSearchPath("mem:/one/;mem:/two\\");
    int handle = Open("f.bin");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(mem.paths, (std::vector<std::string>{"mem:/one/f.bin", "mem:/two/f.bin"}));
    EXPECT_EQ(FILESYS_sizesync(handle, FPRI_NORMAL), 5);
    FILESYS_closesync(handle, FPRI_NORMAL);
    EXPECT_EQ(FILE_exists("missing.bin"), 0);
    EXPECT_EQ(FILE_exists("f.bin"), 1);
    EXPECT_EQ(FILE_size("f.bin"), 5);
    EXPECT_EQ(FILE_size("missing.bin"), 0);
    EXPECT_EQ(mem.openCount, 0); // existence tests and FILE_size closed what they opened

    // A location added at the front is tried first.
    mem.Put("zero/f.bin", Pattern(9));
    // Both files are called f.bin, so the size tells which was found: 9 bytes in the new location,
    // 5 in the old one.
    TernFile::AddSearchLocation("mem:zero", true);
    EXPECT_EQ(FILE_size("f.bin"), 9);
}

TEST_F(FileSysTest, PathsPickTheirDevice)
{
    // With "dvd:" first, a path that starts with a slash but names no device goes to the disc. A
    // path without either goes to a different device, which is not null.
    TernFile::SetSearchPath("dvd:;mem:");
    FILEDEVICE *dvd = FILE_nametodevice("dvd:");
    FILEDEVICE *null = FILE_nametodevice("relative");
    ASSERT_NE(dvd, nullptr);
    ASSERT_NE(null, nullptr);
    EXPECT_NE(dvd, null);
    struct
    {
        const char *path;
        FILEDEVICE *device;
    } cases[] = {{"dvd:/GLOBAL/A.BIN", dvd},
                 {"DVD:\\GLOBAL\\A.BIN", dvd},
                 {"/GLOBAL/A.BIN", dvd}, // the first search location's device
                 {"\\GLOBAL\\A.BIN", dvd},
                 {"GLOBAL\\A.BIN", null},
                 {"mem:x", FILE_nametodevice("MEM:")},
                 {"nosuch:x", nullptr},
                 {"fifteenletters:x", nullptr}}; // with its ':' the name exceeds 15 characters
    for (auto c : cases)
        EXPECT_EQ(FILE_nametodevice(c.path), c.device) << c.path;
    // The table compares "mem:x" with another lookup, and two null results would also be equal;
    // this check rules that out.
    EXPECT_NE(FILE_nametodevice("mem:x"), nullptr);
    // With no device to queue on, the open is refused on the spot with id 0. A file that does not
    // exist on a known device gets an id instead and fails when executed.
    EXPECT_EQ(FILESYS_open("nosuch:x", FOPEN_READONLY, FPRI_NORMAL, nullptr), 0);
}

TEST_F(FileSysTest, PathsLongerThanTheBuffersFailTheOpen)
{
    TernFile::SetSearchPath("mem:/d");
    // "mem:/d" + '/' + name: 255 characters fit the 256-character buffer, 256 do not.
    std::string fits(255 - 7, 'a'), over(256 - 7, 'b');
    // Both files exist on the device, so the second open can fail only because of the length of
    // its path.
    mem.Put("d/" + fits, Pattern(3));
    mem.Put("d/" + over, Pattern(3));
    int handle = Open(fits.c_str());
    EXPECT_NE(handle, 0);
    FILESYS_closesync(handle, FPRI_NORMAL);
    // The open is still accepted and gets an id; the failure shows in its status, and collecting
    // it gives handle 0.
    int id = FILESYS_open(over.c_str(), FOPEN_READONLY, FPRI_NORMAL, nullptr);
    EXPECT_EQ(FILESYS_waitop(id), FILEOP_FAILED);
    EXPECT_EQ(FILESYS_completeop(id), 0);
    EXPECT_EQ(mem.opened.size(), 1u); // the driver never saw the long path

    // A search path longer than its buffer is refused whole.
    std::string text = "mem:/" + std::string(1100, 'c');
    // 1105 characters do not fit, and nothing of them is used: "mem:/d" stays the search path, so
    // the name that fitted before still opens.
    TernFile::SetSearchPath(text.c_str());
    handle = Open(fits.c_str());
    EXPECT_NE(handle, 0);
    FILESYS_closesync(handle, FPRI_NORMAL);
}

// Callbacks may come on a command thread.
std::mutex gCallsMutex;
// Pairs of operation id and result, in the order the callbacks came. Use it with gCallsMutex held.
std::vector<std::pair<int, int>> gCalls;
// The user pointer from the latest callback.
void *gUser = nullptr;
// Matches the callback type callbackop takes. It can run on the caller's thread or on a command
// thread, hence the lock.
void Record(int id, int result, void *user)
{
    std::lock_guard<std::mutex> lock(gCallsMutex);
    gCalls.emplace_back(id, result);
    gUser = user;
}
// Returns a copy, so a test can compare it without holding the lock while a command thread adds
// more.
std::vector<std::pair<int, int>> Calls()
{
    std::lock_guard<std::mutex> lock(gCallsMutex);
    return gCalls;
}

TEST_F(FileSysTest, CallbacksComeOnCompletionOrAtOnceForAnExecutedOperation)
{
    {
        // The list is global and would otherwise keep the calls of an earlier run in the same
        // process.
        std::lock_guard<std::mutex> lock(gCallsMutex);
        gCalls.clear();
    }
    mem.Put("a.bin", Pattern(100));
    int handle = Open("mem:/a.bin");
    std::vector<unsigned char> buf(10);
    int tag = 0;
    int done = FILESYS_read(handle, 0, buf.data(), 10, FPRI_NORMAL, &tag);
    FILESYS_waitop(done);
    // The read has already been executed, so Record runs inside this call on the test's own
    // thread. That is why the count and gUser can be checked right after it, with no wait.
    FILESYS_callbackop(done, Record);
    ASSERT_EQ(Calls().size(), 1u); // before callbackop returned
    // The callback's result is a status and not a byte count: 1 for this 10-byte read, and -2 for
    // the failed open further down.
    EXPECT_EQ(Calls()[0], std::make_pair(done, 1));
    EXPECT_EQ(gUser, &tag);
    FILESYS_completeop(done);

    mem.Gate();
    int pending = FILESYS_read(handle, 0, buf.data(), 10, FPRI_NORMAL, &tag);
    // The gate holds the read, so the callback is only stored here and the count stays at 1.
    FILESYS_callbackop(pending, Record);
    EXPECT_EQ(Calls().size(), 1u);
    mem.Ungate();
    // The command thread calls it once the read has completed.
    EXPECT_TRUE(testsupport::Eventually([] { return Calls().size() == 2; }));
    EXPECT_EQ(Calls().back(), std::make_pair(pending, 1));
    FILESYS_waitop(pending);
    FILESYS_completeop(pending);

    int failed = FILESYS_open("mem:/missing", FOPEN_READONLY, FPRI_NORMAL, nullptr);
    // Waiting first makes the failure final, so this callback also comes at once, within
    // callbackop.
    EXPECT_EQ(FILESYS_waitop(failed), FILEOP_FAILED);
    FILESYS_callbackop(failed, Record);
    EXPECT_EQ(Calls().back(), std::make_pair(failed, -2));
    EXPECT_EQ(FILESYS_completeop(failed), 0);
}

// Carries the handle into the sequence and what it saw back out. The test starts both results at
// -9, so a sequence that never ran cannot pass.
struct AtomicProbe
{
    int handle;
    int held;
    int statusDuring;
    int bytesDuring;
    unsigned char buf[4];
};

// Runs inside FILESYS_atomic. It queues a read at a priority number 50 higher, so less urgent,
// then reads synchronously at its own priority. The synchronous read must finish while the queued
// one still waits. The 7 only shows that the return value is passed back.
int AtomicSequence(int priority, void *data)
{
    auto *p = static_cast<AtomicProbe *>(data);
    p->held = FILESYS_read(p->handle, 0, p->buf, 1, priority + 50, nullptr);
    p->bytesDuring = FILESYS_readsync(p->handle, 1, p->buf + 1, 1, priority);
    p->statusDuring = FILESYS_opstatus(p->held);
    return 7;
}

TEST_F(FileSysTest, AtomicSequenceIsNotHeldUpByLowerPriorities)
{
    mem.Put("a.bin", Pattern(10));
    AtomicProbe probe{Open("mem:/a.bin"), 0, -9, -9, {}};
    EXPECT_EQ(FILESYS_atomic(AtomicSequence, FILE_nametodevice("mem:"), FPRI_NORMAL, &probe), 7);
    EXPECT_EQ(probe.bytesDuring, 1);
    EXPECT_EQ(probe.statusDuring, FILEOP_NOTFINISHED); // priority 150 waited for the sequence
    // The queued read writes into the probe on this stack frame, so it has to be collected before
    // the test returns.
    EXPECT_EQ(FILESYS_waitop(probe.held), FILEOP_FINISHED);
    EXPECT_EQ(FILESYS_completeop(probe.held), 1);
}

TEST_F(FileSysTest, RefusesUnknownIdsAndRunsOutOfRecordsCleanly)
{
    mem.Put("a.bin", Pattern(10));
    int handle = Open("mem:/a.bin");
    std::vector<unsigned char> buf(10);
    EXPECT_EQ(FILESYS_waitop(0), FILEOP_UNKNOWN);
    EXPECT_EQ(FILESYS_completeop(0), 0);
    // The counter part of this id is above 65535, so no operation can have it, although the device
    // index is valid.
    EXPECT_EQ(FILESYS_opstatus(0x12345 << 8 | memIndex), FILEOP_UNKNOWN);
    EXPECT_EQ(FILESYS_completeop(0x7F00 | 200), 0); // no such device
    EXPECT_EQ(FILESYS_read(9999, 0, buf.data(), 1, FPRI_NORMAL, nullptr), 0);

    // An operation not yet executed cannot be collected; it completes normally afterwards.
    mem.Gate();
    int id = FILESYS_read(handle, 0, buf.data(), 4, FPRI_NORMAL, nullptr);
    // Refused without freeing anything: the same id is collected with its 4 bytes further down.
    EXPECT_EQ(FILESYS_completeop(id), 0);
    // Every free operation record taken: the next submission is refused with id 0.
    std::vector<int> ids;
    // The bound of 200 only keeps the loop finite should no submission be refused; the loop
    // normally leaves at the first id 0.
    for (int i = 0; i < 200; ++i)
    {
        int more = FILESYS_read(handle, 0, buf.data(), 1, FPRI_NORMAL, nullptr);
        if (more == 0)
            break;
        ids.push_back(more);
    }
    EXPECT_EQ(ids.size(), 127u); // of 128 records, one holds the first read
    mem.Ungate();
    EXPECT_EQ(FILESYS_waitop(id), FILEOP_FINISHED);
    EXPECT_EQ(FILESYS_completeop(id), 4);
    EXPECT_EQ(FILESYS_completeop(id), 0); // collected once only
    EXPECT_EQ(FILESYS_opstatus(id), FILEOP_UNKNOWN);
    // Collecting every read gives its record back; the opens below need free records again.
    for (int more : ids)
    {
        FILESYS_waitop(more);
        FILESYS_completeop(more);
    }

    // All 8 handle records in use: the next open fails and leaves no driver handle open.
    std::vector<int> handles{handle};
    // With the handle opened at the top these make eight.
    for (int i = 1; i < 8; ++i)
        handles.push_back(Open("mem:/a.bin"));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    int refused = FILESYS_open("mem:/a.bin", FOPEN_READONLY, FPRI_NORMAL, nullptr);
    EXPECT_EQ(FILESYS_waitop(refused), FILEOP_FAILED);
    EXPECT_EQ(FILESYS_completeop(refused), 0);
    // The ninth open failed for lack of a handle record; a count of 8 shows that the driver was
    // not left with an extra open file.
    EXPECT_EQ(mem.openCount, 8);
    for (int h : handles)
        EXPECT_EQ(FILESYS_closesync(h, FPRI_NORMAL), 1);
    EXPECT_EQ(mem.openCount, 0);
    EXPECT_EQ(FILESYS_closesync(handles[0], FPRI_NORMAL), 0); // no longer open
}

// The handle remembers where the last write ended. Writes at 0 and 5 join up, so the second needs
// no seek; the third goes back to 2 and needs exactly one.
TEST_F(FileSysTest, WriteSeeksOnlyWhenNotWhereThePreviousEnded)
{
    int handle = FILESYS_opensync("mem:/out.bin", FOPEN_CREATE | FOPEN_OVERWRITE, FPRI_NORMAL);
    ASSERT_NE(handle, 0);
    const unsigned char text[] = "abcdefghij";
    EXPECT_EQ(FILESYS_writesync(handle, 0, text, 5, FPRI_NORMAL), 5);
    // Counted after the first write, so the test leaves open whether that one seeks.
    size_t seeks = mem.seeks.size();
    EXPECT_EQ(FILESYS_writesync(handle, 5, text + 5, 5, FPRI_NORMAL), 5);
    EXPECT_EQ(mem.seeks.size(), seeks); // continued where the last one ended
    EXPECT_EQ(FILESYS_writesync(handle, 2, "XY", 2, FPRI_NORMAL), 2);
    EXPECT_EQ(mem.seeks.size(), seeks + 1);
    std::vector<unsigned char> &out = mem.files["out.bin"];
    // Two bytes at offset 2 replace "cd" and leave the rest as it was.
    EXPECT_EQ(std::string(out.begin(), out.end()), "abXYefghij");
    FILESYS_closesync(handle, FPRI_NORMAL);
}

// Uses the C++ waitop on ids that the TernC calls returned, so the test also shows that both sets
// work on the same operations.
TEST_F(FileSysTest, CLinkageEntriesForwardToTheFileSystem)
{
    mem.Put("a.bin", Pattern(10));
    int open = TernC::FILESYS_open("mem:/a.bin", FOPEN_READONLY, FPRI_NORMAL, nullptr);
    ASSERT_NE(open, 0);
    FILESYS_waitop(open);
    EXPECT_EQ(TernC::FILESYS_opstatus(open), FILEOP_FINISHED);
    int handle = TernC::FILESYS_completeop(open);
    ASSERT_NE(handle, 0);
    unsigned char buf[4];
    int read = TernC::FILESYS_read(handle, 2, buf, 4, FPRI_NORMAL, nullptr);
    FILESYS_waitop(read);
    EXPECT_EQ(TernC::FILESYS_completeop(read), 4);
    EXPECT_EQ(0, memcmp(buf, mem.files["a.bin"].data() + 2, 4));
    int close = TernC::FILESYS_close(handle, FPRI_NORMAL, nullptr);
    FILESYS_waitop(close);
    EXPECT_EQ(TernC::FILESYS_completeop(close), 1);
}

TEST_F(FileSysTest, WaitersOnOtherThreadsAllSeeTheirCompletions)
{
    // A completion wakes one waiter; with two waiting on one device, the wake-up must reach the
    // one whose operation finished, in whichever order the two take it.
    mem.Put("a.bin", Pattern(10));
    int handle = Open("mem:/a.bin");
    unsigned char buf[2];
    for (int round = 0; round < 50; ++round)
    {
        // With the gate closed neither read can finish before both threads are waiting for it.
        mem.Gate();
        int a = FILESYS_read(handle, 0, buf, 1, FPRI_NORMAL, nullptr);
        int b = FILESYS_read(handle, 1, buf + 1, 1, FPRI_NORMAL, nullptr);
        // Counts only waits that returned FILEOP_FINISHED, so 2 means both waiters woke with the
        // right status.
        std::atomic<int> done{0};
        testsupport::TaskProbe waitA, waitB;
        std::thread ta(
            [&]
            {
                waitA.Arrive();
                done += FILESYS_waitop(a) == FILEOP_FINISHED;
            });
        std::thread tb(
            [&]
            {
                waitB.Arrive();
                done += FILESYS_waitop(b) == FILEOP_FINISHED;
            });
        // Each thread reports in just before its wait; only when both are blocked does the test
        // let the reads go, otherwise a wait might find its read already finished and never sleep.
        EXPECT_TRUE(testsupport::Eventually([&] { return waitA.Blocked() && waitB.Blocked(); })) << "round " << round;
        mem.Release(2);
        // The limit of 5 seconds turns a lost wake-up into a failed check, where a plain join
        // would hang.
        bool both = testsupport::Eventually([&] { return done == 2; }, 5s);
        EXPECT_TRUE(both) << "round " << round;
        mem.Ungate();
        // The joins below return only when both waiters have, so new operations are run until
        // their completions have woken the one still asleep.
        while (done < 2) // free a lost waiter with further completions
            FILESYS_waitop(FILESYS_size(handle, FPRI_NORMAL, nullptr));
        ta.join();
        tb.join();
        FILESYS_completeop(a);
        FILESYS_completeop(b);
        // Runs at most once, as id is set to 0 after the body, and not at all if the submission
        // was refused. It puts one full operation through before the next round.
        for (int id = FILESYS_size(handle, FPRI_NORMAL, nullptr); id; id = 0)
        {
            FILESYS_waitop(id);
            FILESYS_completeop(id);
        }
        // One failed round is enough; going on could cost another 5 seconds in each of the rest.
        if (!both)
            break;
    }
}

// --- Whole-file loads ---

class AsyncFileTest : public FileSysTest
{
  protected:
    void SetUp() override
    {
        FileSysTest::SetUp();
        // A table of 16 requests, set up once the base class has started the file system and added
        // the device.
        ASYNCFILE_init(16, 0);
    }
    // Loads a file and returns the sizes of the driver reads this took. The load is released
    // straight away with no wait of its own, so release has to see it through to the end. The
    // buffer then belongs to the caller.
    std::vector<unsigned> LoadSizes(const char *path, int *size, bool *same)
    {
        size_t before = mem.ReadCalls().size();
        int id = ASYNCFILE_load(path, 0);
        EXPECT_NE(id, 0);
        void *buffer = nullptr;
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, size), 1);
        // This call must also leave buffer and size alone, as the checks below go on using what
        // the first release stored.
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, size), -1); // released already
        // Cuts off the five characters of "mem:/", because the device keys its files by the bare
        // name.
        std::string name = std::string(path).substr(5);
        *same = buffer && *size == static_cast<int>(mem.files[name].size()) &&
                memcmp(buffer, mem.files[name].data(), static_cast<size_t>(*size)) == 0;
        if (buffer)
            gMemoryAllocator->Free(buffer, static_cast<unsigned>(*size));
        std::vector<unsigned> sizes;
        std::vector<testsupport::MemoryDevice::ReadCall> reads = mem.ReadCalls();
        for (size_t i = before; i < reads.size(); ++i)
            sizes.push_back(reads[i].bytes);
        return sizes;
    }
};

TEST_F(AsyncFileTest, LoadsWholeFilesInSlices)
{
    mem.Put("exact.bin", Pattern(65536));
    mem.Put("odd.bin", Pattern(40000));
    int size = 0;
    bool same = false;
    // A full pass does not show that the file has ended, so 65536 bytes take a third pass of 0.
    // With 40000 bytes the second pass of 7232 is short and ends the load.
    EXPECT_EQ(LoadSizes("mem:/exact.bin", &size, &same), (std::vector<unsigned>{32768, 32768, 0}));
    EXPECT_EQ(size, 65536);
    EXPECT_TRUE(same);
    EXPECT_EQ(LoadSizes("mem:/odd.bin", &size, &same), (std::vector<unsigned>{32768, 7232}));
    EXPECT_EQ(size, 40000);
    EXPECT_TRUE(same);
    EXPECT_EQ(mem.openCount, 0);

    int missing = ASYNCFILE_load("mem:/missing.bin", 0);
    // Both outputs start with values that would fail the checks. A load of a file that does not
    // exist still gets an id and releases with 1, but it must write a null buffer and size 0.
    void *buffer = &size;
    size = -1;
    EXPECT_EQ(ASYNCFILE_release(missing, &buffer, &size), 1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

// An entry stays taken until its load is released, even when the file has long been read.
TEST_F(AsyncFileTest, TheSeventeenthLoadIsRefusedUntilOneIsReleased)
{
    mem.Put("a.bin", Pattern(100));
    std::vector<int> ids;
    for (int i = 0; i < 16; ++i)
        ids.push_back(ASYNCFILE_load("mem:/a.bin", 0));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
    EXPECT_EQ(ASYNCFILE_load("mem:/a.bin", 0), 0);
    for (int id : ids)
    {
        // Ids start at 256, so a small number such as the 3 tried below is never a valid one.
        EXPECT_GE(id, 256);
        void *buffer = nullptr;
        int size = 0;
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
        EXPECT_EQ(size, 100);
        gMemoryAllocator->Free(buffer, 100);
    }
    EXPECT_EQ(ASYNCFILE_release(ids[0], nullptr, nullptr), -1); // a stale id of a free entry
    EXPECT_EQ(ASYNCFILE_release(3, nullptr, nullptr), -1);
    int again = ASYNCFILE_load("mem:/a.bin", 0);
    EXPECT_NE(again, 0);
    void *buffer = nullptr;
    // The size output may be null.
    EXPECT_EQ(ASYNCFILE_release(again, &buffer, nullptr), 1);
    gMemoryAllocator->Free(buffer, 100);
}

// The request table goes with the file system: a restarted one takes a table of the size asked.
TEST_F(AsyncFileTest, ARestartedFileSystemTakesATableOfItsOwn)
{
    // Taking the file system down also drops the device registration, so the device is added again
    // before anything is loaded from it.
    FILE_restore();
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
    ASSERT_GT(TernFile::AddDevice(&mem), 2);
    ASYNCFILE_init(2, 0);
    mem.Put("a.bin", Pattern(10));
    const int first = ASYNCFILE_load("mem:/a.bin", 0);
    const int second = ASYNCFILE_load("mem:/a.bin", 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_EQ(ASYNCFILE_load("mem:/a.bin", 0), 0) << "the first file system's 16 requests are gone";
    for (int id : {first, second})
    {
        void *buffer = nullptr;
        int size = 0;
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
        EXPECT_EQ(size, 10);
        gMemoryAllocator->Free(buffer, 10);
    }
}

// A table of the most requests, 256, is taken; one of 257 is refused and leaves no table.
TEST_F(AsyncFileTest, ATableOfTheMostRequestsIsTakenAndOneMoreIsNot)
{
    for (int count : {256, 257})
    {
        // SetUp has already started a file system, and the first round leaves another, so each
        // round takes the old one down before it starts its own.
        FILE_restore();
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
        ASSERT_GT(TernFile::AddDevice(&mem), 2);
        ASYNCFILE_init(count, 0);
        mem.Put("a.bin", Pattern(10));
        const int id = ASYNCFILE_load("mem:/a.bin", 0);
        if (count == 257)
        {
            // Nothing was loaded, so there is no buffer to free and the round ends here.
            EXPECT_EQ(id, 0);
            continue;
        }
        ASSERT_NE(id, 0);
        void *buffer = nullptr;
        int size = 0;
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
        EXPECT_EQ(size, 10);
        gMemoryAllocator->Free(buffer, 10);
    }
}

// Uses no fixture, because it starts and stops the file system itself; it therefore saves and
// restores the global options on its own.
TEST(FileSysSetup, InitTakesCallerMemoryAndRefusesWhatDoesNotFit)
{
    FILESYSOPTS saved = gFileSysOpts;
    FILESYSOPTS opts = gFileSysOpts;
    opts.allocator = gMemoryAllocator;
    opts.DiscType = 0; // the host disk comes first
    FILE_setopts(&opts);
    // FILE_overhead is asked after the options are set, so the block is sized for the same options
    // FILE_init will use. The block is still there when FILE_restore runs.
    std::vector<unsigned char> block(static_cast<size_t>(FILE_overhead()));
    EXPECT_EQ(FILE_init(block.data(), static_cast<int>(block.size()) - 1), 0);
    // The length is correct for the shifted start, so it stays inside the block, but one byte is
    // lost and the set-up no longer fits. Neither refusal may leave anything behind, as the next
    // call has to succeed.
    ASSERT_EQ(FILE_init(block.data() + 1, static_cast<int>(block.size()) - 1), 0);
    ASSERT_EQ(FILE_init(block.data(), static_cast<int>(block.size())), 1);
    EXPECT_EQ(FILE_init(block.data(), static_cast<int>(block.size())), 0); // already set up
    EXPECT_EQ(FILE_nametodevice("/x"), FILE_nametodevice("hd:"));
    FILE_restore();
    EXPECT_EQ(FILE_nametodevice("hd:"), nullptr);

    // A shorter record clears what it does not cover.
    FILESYSOPTS part{};
    // The size field says how much of the record counts. Ending it where MaxFileOps begins takes
    // MaxOpenFiles in and leaves MaxFileOps out, so the latter becomes 0 in the global options.
    part.size = static_cast<int>(offsetof(FILESYSOPTS, MaxFileOps));
    part.MaxOpenFiles = 3;
    FILE_setopts(&part);
    EXPECT_EQ(gFileSysOpts.MaxOpenFiles, 3);
    EXPECT_EQ(gFileSysOpts.MaxFileOps, 0);
    EXPECT_EQ(FILE_init(nullptr, 0), 0); // no operations, no allocator: unusable
    FILESYSOPTS out{};
    // Ends right after MaxOpenFiles, so getopts fills in the 3 and must not write over the 77
    // behind it.
    out.size = static_cast<int>(offsetof(FILESYSOPTS, MaxOpenFiles) + sizeof(int));
    out.MaxFileOps = 77;
    EXPECT_EQ(FILE_getopts(&out), 1);
    EXPECT_EQ(out.MaxOpenFiles, 3);
    EXPECT_EQ(out.MaxFileOps, 77); // beyond the caller's size: untouched
    gFileSysOpts = saved;
}

} // namespace filesys_test
