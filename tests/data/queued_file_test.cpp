/*
 * Drives the queued file reader over an in-memory device and checks which reads reach the device,
 * in what order, and which callbacks follow. A test puts files on the device, queues requests
 * through the fixture and services the queue; callbacks append to a shared list whose order is
 * then compared. Where a state in mid-read matters, the device's gate holds reads back until the
 * test lets them go. The gate must be opened before any call that blocks until the queue is idle.
 */
#include "data/queued_file.h"

#include "base/memory_pool.h"
#include "cars/car_loader.h"
#include "data/file_fixture.h"
#include "support/file_writers.h"
#include "support/lz_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
using testsupport::PatternBytes;

// One callback as it arrived. Lists of these are compared whole, so a test checks the order of
// completion along with the error codes, where 0 means success.
struct Completion
{
    int tag;
    int error;
    bool operator==(const Completion &o) const { return tag == o.tag && error == o.error; }
};

// The queue over the memory device. Tear-down lets every read finish and puts the queue's
// globals back, so no state reaches the next test.
class QueuedFileTest : public testsupport::FileLayerTest
{
  protected:
    // Serves as the callback parameter and owns the destination buffer, so it must stay at its
    // address until Done has run for it.
    struct Request
    {
        QueuedFileTest *test;
        int tag;
        std::vector<uint8_t> buf;
    };

    // The base fixture comes first, since it sets up the file system and the device the queue
    // reads from.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        savedHandle = QueuedFile::CurrentHandle;
    }
    // The gate opens first: a read still held there would keep the blocking call from returning.
    // The queue must be idle before the base fixture takes the file system down.
    void TearDown() override
    {
        mem.Ungate();
        BlockWhileQueuedFileBusy();
        QueuedFileMinPriority = 0;
        QueuedFileMinPriorityTimeoutCounter = 0;
        QueuedFile::CurrentHandle = savedHandle;
        LastQueuedFilename[0] = 0;
        FileLayerTest::TearDown();
    }

    // Static to fit the plain function pointer the queue takes; the request's test pointer leads
    // back to the fixture's list.
    static void Done(void *param, int error)
    {
        Request *r = static_cast<Request *>(param);
        r->test->done.push_back({r->tag, error});
    }

    // Queues numBytes at filePos of name into a buffer of bufSize (numBytes when 0) bytes.
    Request &Queue(int tag, const char *name, int filePos, int numBytes, const QueuedFileParams *params = nullptr,
                   int bufSize = 0)
    {
        // The 0xEE fill keeps an untouched buffer from passing for zeroed data. A separate bufSize
        // is needed when compressed bytes expand to more than is read.
        requests.push_back(Request{this, tag, std::vector<uint8_t>(size_t(bufSize ? bufSize : numBytes), 0xEE)});
        // Adding at the end of a deque leaves references to its elements valid, so &r and the
        // returned reference outlast later calls. A vector could move the requests while reads are
        // pending.
        Request &r = requests.back();
        AddQueuedFile(r.buf.data(), name, filePos, numBytes, Done, &r, params);
        return r;
    }
    // The last two values mean an uncompressed read with no expanded size.
    static QueuedFileParams Params(int priority, int blockSize = QUEUED_FILE_DEFAULT_BLOCK_SIZE)
    {
        return QueuedFileParams{priority, blockSize, false, 0};
    }

    // Services the queue until ready() holds; false after 10 seconds.
    template <class Ready>
    bool ServiceUntil(Ready ready)
    {
        // The queue is serviced before each check, because this thread's calls are what move it on
        // to the next read.
        return testsupport::Eventually(
            [&]
            {
                ServiceQueuedFiles();
                return ready();
            });
    }

    std::deque<Request> requests;
    std::vector<Completion> done;
    int savedHandle = 1;
};

// The range must lie within bytes; nothing is clamped.
std::vector<uint8_t> Slice(const std::vector<uint8_t> &bytes, int at, int size)
{
    return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size);
}

TEST_F(QueuedFileTest, HigherPriorityStartsFirstAndEqualPrioritiesKeepTheirOrder)
{
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        mem.Put(name, PatternBytes(1000, static_cast<uint8_t>(name[0])));
    // All three are queued before the blocking call, so priority 7 puts b.bin ahead of the earlier
    // a.bin, while a.bin and c.bin share priority 5 and keep their order.
    QueuedFileParams five = Params(5), seven = Params(7);
    Queue(1, "a.bin", 0, 1000, &five);
    Queue(2, "b.bin", 0, 1000, &seven);
    Request &c = Queue(3, "c.bin", 0, 1000, &five);
    BlockWhileQueuedFileBusy();

    EXPECT_EQ(mem.reads, (std::vector<std::string>{"b.bin", "a.bin", "c.bin"}));
    EXPECT_EQ(done, (std::vector<Completion>{{2, 0}, {1, 0}, {3, 0}}));
    EXPECT_EQ(c.buf, PatternBytes(1000, 'c'));
}

TEST_F(QueuedFileTest, BlockSizeLetsAnUrgentFileStartBetweenBlocks)
{
    const int kMB = 1 << 20, kBlock = 256 << 10;
    std::vector<uint8_t> big = PatternBytes(kMB, 9);
    mem.Put("big.bin", big);
    mem.Put("urgent.bin", PatternBytes(4096, 1));
    // With the gate shut the first block stays in flight, which lets the test look at the queue
    // between two blocks.
    mem.Gate();
    QueuedFileParams blocks = Params(5, kBlock), urgent = Params(7);
    Request &b = Queue(1, "big.bin", 0, kMB, &blocks);
    ServiceQueuedFiles();
    ASSERT_TRUE(mem.WaitEntered(1));
    // NumRead already includes the block in flight, though the device has not yet delivered it.
    EXPECT_EQ(ReadingQueuedFileList.GetHead()->NumRead, kBlock);

    Queue(2, "urgent.bin", 0, 4096, &urgent);
    ServiceQueuedFiles();
    EXPECT_EQ(mem.reads.size(), 1u) << "only the file being read may start while its block is in flight";

    // Lets one read through only. The urgent read then stops at the gate in turn, so the list of
    // reads holds still at two entries.
    mem.Release(1);
    ASSERT_TRUE(ServiceUntil([&] { return mem.reads.size() == 2; }));
    EXPECT_EQ(mem.reads.back(), "urgent.bin");
    mem.Ungate();
    BlockWhileQueuedFileBusy();

    // 1 MB in blocks of 256 KB makes four reads of big.bin: one before the urgent file and three
    // after it.
    EXPECT_EQ(mem.reads, (std::vector<std::string>{"big.bin", "urgent.bin", "big.bin", "big.bin", "big.bin"}));
    EXPECT_EQ(done, (std::vector<Completion>{{2, 0}, {1, 0}}));
    EXPECT_EQ(b.buf, big);
}

// Requests for one file and the disc reads they should turn into after a single service.
struct BundleCase
{
    const char *label;
    std::vector<std::pair<int, int>> ranges; // file position, bytes
    std::vector<std::pair<int, int>> reads;  // the disc reads started by the first service
    int stillWaiting;
};

// Neighbouring reads of one file share one disc read up to 10 files, 256 KB and 32 KB read for
// nobody per added file; up to three reads of one file are in flight at once.
TEST_F(QueuedFileTest, BundlesNeighbouringReadsOfOneFile)
{
    // In the first case four gaps of 4096 bytes are read along, giving one read up to 32768 + 4096
    // = 36864. A gap from 4096 to 40960 is 36864 bytes, over the 32768 allowed, so those two stay
    // apart. The unaligned start 3000 becomes 2048, and the end at 5100 makes the length 3052.
    const std::vector<BundleCase> cases = {
        {"five 4-KB reads 8 KB apart",
         {{0, 4096}, {8192, 4096}, {16384, 4096}, {24576, 4096}, {32768, 4096}},
         {{0, 36864}},
         0},
        {"span over 256 KB", {{4096, 1000}, {600000, 1000}}, {{4096, 1000}, {600000, 1000}}, 0},
        {"over 32 KB read for nobody", {{0, 4096}, {40960, 4096}}, {{0, 4096}, {40960, 4096}}, 0},
        {"unaligned start rounds down to 2 KB", {{3000, 100}, {5000, 100}}, {{2048, 3052}}, 0},
        {"ten files at most",
         {{0, 1024}, {1024, 1024}, {2048, 1024}, {3072, 1024}, {4096, 1024}, {5120, 1024}, {6144, 1024},
          {7168, 1024}, {8192, 1024}, {9216, 1024}, {10240, 1024}, {11264, 1024}},
         {{0, 10240}, {10240, 2048}},
         0},
        {"three reads in flight",
         {{0, 100}, {300000, 100}, {600000, 100}, {900000, 100}},
         {{0, 100}, {300000, 100}, {600000, 100}},
         1},
    };
    std::vector<uint8_t> file = PatternBytes(1 << 20, 4);
    mem.Put("pack.bin", file);
    for (const BundleCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        // Held reads stay in the reading list, where the loop below can list them.
        mem.Gate();
        // Dropping the buffers is allowed because the previous case ended with an idle queue.
        requests.clear();
        done.clear();
        for (size_t i = 0; i < c.ranges.size(); ++i)
            Queue(int(i), "pack.bin", c.ranges[i].first, c.ranges[i].second);
        ServiceQueuedFiles();
        std::vector<std::pair<int, int>> reads;
        for (QueuedFile *f = ReadingQueuedFileList.GetHead(); !ReadingQueuedFileList.EndOfList(f); f = f->GetNext())
            reads.emplace_back(f->FilePos, f->NumBytes);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(WaitingQueuedFileList.CountElements(), c.stillWaiting);
        mem.Ungate();
        BlockWhileQueuedFileBusy();
        ASSERT_EQ(done.size(), c.ranges.size());
        // Bundling must not show to the caller: each request still gets its own callback, in queue
        // order, and exactly its own bytes.
        for (size_t i = 0; i < c.ranges.size(); ++i)
        {
            EXPECT_EQ(done[i], (Completion{int(i), 0}));
            EXPECT_EQ(requests[i].buf, Slice(file, c.ranges[i].first, c.ranges[i].second)) << "request " << i;
        }
    }
}

// Region of the stand-in car pool: static data lies below 4 GB like all game memory.
alignas(64) unsigned char gCarPoolRegion[0x20000];

// With the main pool short of twice a bundle's span (beyond a 64-KB reserve), only files under
// "CARS\\" bundle, from the car loader's pool.
TEST_F(QueuedFileTest, TightMainPoolLeavesBundlesToTheCarPool)
{
    mem.Put("CARS/car.bin", PatternBytes(16384, 1));
    mem.Put("plain.bin", PatternBytes(16384, 2));
    int carPool = bGetFreeMemoryPoolNum();
    ASSERT_GE(carPool, 0);
    bInitMemoryPool(carPool, gCarPoolRegion, sizeof(gCarPoolRegion), "Cars");
    CarLoaderMemoryPoolNumber = carPool;
    std::vector<void *> held;
    // Two neighbouring reads of 4096 bytes span 8192, so the main pool needs the reserve plus
    // 16384 bytes before it may hold their bundle.
    const int kTight = QUEUED_FILE_BUNDLE_MEMORY_RESERVE + 2 * 8192;
    while (bLargestMalloc(MAIN_MEMORY_POOL) >= kTight)
    {
        // Each pass takes all but kTight - 4096 bytes of the largest free block, enough to bring
        // that block under the limit. The loop repeats because other free blocks may still be
        // larger.
        held.push_back(bMalloc(bLargestMalloc(MAIN_MEMORY_POOL) - kTight + 4096, MAIN_MEMORY_POOL));
        ASSERT_NE(held.back(), nullptr);
    }

    std::vector<std::vector<std::pair<int, int>>> reads;
    // The same pair of reads is queued for both names, so only the path decides whether they are
    // joined.
    for (const char *name : {"plain.bin", "CARS\\car.bin"})
    {
        mem.Gate();
        Queue(1, name, 0, 4096);
        Queue(2, name, 4096, 4096);
        ServiceQueuedFiles();
        reads.emplace_back();
        for (QueuedFile *f = ReadingQueuedFileList.GetHead(); !ReadingQueuedFileList.EndOfList(f); f = f->GetNext())
            reads.back().emplace_back(f->FilePos, f->NumBytes);
        mem.Ungate();
        // Draining here also ensures that no read still uses the car pool when it is closed below.
        BlockWhileQueuedFileBusy();
    }
    for (void *p : held)
        bFree(p);
    // The loader's number is withdrawn before the pool goes, so it does not name a closed pool.
    CarLoaderMemoryPoolNumber = -1;
    bCloseMemoryPool(carPool);

    EXPECT_EQ(reads[0], (std::vector<std::pair<int, int>>{{0, 4096}, {4096, 4096}}));
    EXPECT_EQ(reads[1], (std::vector<std::pair<int, int>>{{0, 8192}}));
    ASSERT_EQ(done.size(), 4u);
    for (const Completion &c : done)
        EXPECT_EQ(c.error, 0);
    // Index 3 is the fourth request queued, the second half of car.bin, so its bytes start at 4096
    // in the file.
    EXPECT_EQ(requests[3].buf, Slice(PatternBytes(16384, 1), 4096, 4096));
}

TEST_F(QueuedFileTest, FloorHoldsLowPriorityReadsForTwelveServices)
{
    mem.Put("low.bin", PatternBytes(100));
    SetQueuedFileMinPriority(5);
    QueuedFileParams low = Params(3);
    Queue(1, "low.bin", 0, 100, &low);
    for (int service = 1; service <= 12; ++service)
    {
        ServiceQueuedFiles();
        ASSERT_EQ(QueuedFileNumReadsInProgress, 0) << "service " << service;
        // The twelfth service drops the floor to 0 but still starts nothing; the read of priority
        // 3 begins with the thirteenth.
        EXPECT_EQ(QueuedFileMinPriority, service < 12 ? 5 : 0) << "service " << service;
    }
    ServiceQueuedFiles();
    EXPECT_EQ(QueuedFileNumReadsInProgress, 1);
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(done, (std::vector<Completion>{{1, 0}}));
}

// One read of numBytes at filePos and the error its callback must carry.
struct FailureCase
{
    const char *label;
    const char *name;
    int filePos;
    int numBytes;
    int error;
};

TEST_F(QueuedFileTest, ReadsThatCannotDeliverTheirBytesCallBackWithAnError)
{
    mem.Put("ok.bin", PatternBytes(1000));
    mem.Put("bad.bin", PatternBytes(1000));
    mem.Put("short.bin", PatternBytes(1000));
    mem.failReads.insert("bad.bin");
    mem.shortReads.insert("short.bin");
    // The files hold 1000 bytes, so 900 + 101 fails by a single byte while 900 + 100 just fits. An
    // empty range succeeds even for a missing file, since there is nothing to deliver.
    const std::vector<FailureCase> cases = {
        {"missing file", "missing.bin", 0, 10, 1},
        {"range past the end", "ok.bin", 900, 101, 1},
        {"range ending at the end", "ok.bin", 900, 100, 0},
        {"device read fails", "bad.bin", 0, 1000, 1},
        {"device read comes short", "short.bin", 0, 1000, 1},
        {"empty range", "missing.bin", 0, 0, 0},
    };
    for (const FailureCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        done.clear();
        Queue(1, c.name, c.filePos, c.numBytes);
        BlockWhileQueuedFileBusy();
        EXPECT_EQ(done, (std::vector<Completion>{{1, c.error}}));
    }
    // The one open belongs to the first case; a second would mean the empty range had looked for
    // the file.
    EXPECT_EQ(mem.OpensOf("missing.bin"), 1) << "the empty range never touches the disc";
}

struct CompressedCase
{
    const char *label;
    bool damaged;
    int blockSize;
    int error;
};

TEST_F(QueuedFileTest, CompressedReadsAreExpandedBeforeTheyComplete)
{
    std::vector<uint8_t> plain = testsupport::TextLike(20000, 3);
    std::vector<uint8_t> container = testsupport::LZEncode(LZCompress, plain);
    ASSERT_FALSE(container.empty());
    std::vector<uint8_t> damaged = container;
    // Half the container keeps its start but loses the rest of its data, so the read itself
    // succeeds and the error has to come from expanding it.
    damaged.resize(damaged.size() / 2);
    mem.Put("section.lzc", container);
    mem.Put("damaged.lzc", damaged);
    const std::vector<CompressedCase> cases = {
        {"whole container", false, QUEUED_FILE_DEFAULT_BLOCK_SIZE, 0},
        {"read in blocks", false, 1024, 0},
        {"damaged container", true, QUEUED_FILE_DEFAULT_BLOCK_SIZE, 1},
    };
    for (const CompressedCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        done.clear();
        // The request reads the stored size from disc, while the parameters and the buffer carry
        // the expanded size.
        QueuedFileParams params{5, c.blockSize, true, int(plain.size())};
        const std::vector<uint8_t> &stored = c.damaged ? damaged : container;
        Request &r = Queue(1, c.damaged ? "damaged.lzc" : "section.lzc", 0, int(stored.size()), &params,
                           int(plain.size()));
        BlockWhileQueuedFileBusy();
        EXPECT_EQ(done, (std::vector<Completion>{{1, c.error}}));
        // After a failure the buffer's contents are left unchecked.
        if (c.error == 0)
        {
            EXPECT_EQ(r.buf, plain);
        }
        // Equal ends mean that no expansion is left pending, which must hold after a damaged
        // container too.
        EXPECT_EQ(QueuedFile::DecompressionTableBot, QueuedFile::DecompressionTableTop);
    }
}

TEST_F(QueuedFileTest, CopSpeechArchivesBypassTheQueue)
{
    std::vector<uint8_t> speech = PatternBytes(5000, 2);
    mem.Put("Sound/Speech/CopSpeech1.big", speech);
    // The different case from the stored name shows that the match ignores case.
    EXPECT_FALSE(IsQueuedFileJoyloggable("SOUND\\SPEECH\\COPSPEECH1.BIG"));
    EXPECT_TRUE(IsQueuedFileJoyloggable("Sound\\Speech\\Other.big"));

    Request &r = Queue(1, "Sound\\Speech\\CopSpeech1.big", 1000, 2000);
    // The request is not in the queue, so blocking on the queue would not wait for it. The loop
    // below services the file system instead.
    EXPECT_FALSE(IsQueuedFileBusy());
    ASSERT_TRUE(testsupport::Eventually(
        [&]
        {
            bServiceFileSystem();
            return !done.empty();
        }));
    EXPECT_EQ(done, (std::vector<Completion>{{1, 0}}));
    EXPECT_EQ(r.buf, Slice(speech, 1000, 2000));

    // Leaves only the missing archive's callback for the comparison, which follows with no service
    // in between.
    done.clear();
    Queue(2, "Sound\\Speech\\CopSpeech9.big", 0, 10);
    EXPECT_EQ(done, (std::vector<Completion>{{2, 1}})) << "a missing archive calls back at once";
}

// Collects the second parameter of each call; the first one points to the list.
void DoneWithParam2(void *param, int error, void *param2)
{
    static_cast<std::vector<void *> *>(param)->push_back(param2);
    EXPECT_EQ(error, 0);
}

TEST_F(QueuedFileTest, HandlesWrapFrom100000ToOneAndTheSecondParameterArrives)
{
    mem.Put("h.bin", PatternBytes(16));
    // The next request takes this handle itself, and the one after it wraps to 1, skipping 0.
    QueuedFile::CurrentHandle = QUEUED_FILE_MAX_HANDLE;
    Queue(1, "h.bin", 0, 8);
    std::vector<uint8_t> buf(8);
    std::vector<void *> seen;
    int marker = 0;
    AddQueuedFile2(buf.data(), "h.bin", 8, 8, DoneWithParam2, &seen, &marker, nullptr);
    // Checked before any service, while both requests still wait in the order they were added.
    EXPECT_EQ(WaitingQueuedFileList.GetHead()->Handle, QUEUED_FILE_MAX_HANDLE);
    EXPECT_EQ(WaitingQueuedFileList.GetTail()->Handle, 1);
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(seen, std::vector<void *>{&marker});
    EXPECT_EQ(buf, Slice(PatternBytes(16), 8, 8));
}

TEST_F(QueuedFileTest, LongNamesAreCutToTheLastNameBuffer)
{
    // 204 characters with the extension.
    std::string name(200, 'n'); // longer than both name buffers, within the file system's paths
    name += ".bin";
    mem.Put(name, PatternBytes(64));
    Request &r = Queue(1, name.c_str(), 0, 64);
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(done, (std::vector<Completion>{{1, 0}}));
    EXPECT_EQ(r.buf, PatternBytes(64));
    // The last-name buffer keeps its size less one for the terminator. Only this record is cut:
    // the read above succeeded, so the file was opened by its full name.
    EXPECT_EQ(std::string(LastQueuedFilename), name.substr(0, QUEUED_FILE_LAST_NAME_SIZE - 1));
}
} // namespace
