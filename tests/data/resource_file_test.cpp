/*
 * Runs the resource file layer against an in-memory file device, from creating a file and reading
 * it to dispatching its chunks, moving them, splitting them and unloading them. The registered
 * loaders and the completion callback append short tags to one shared log, so most tests compare
 * that log with an expected order: L0 is a load of chunk 0, U0 its unload, done:a a callback. A
 * read that has finished dispatches nothing by itself; chunks and callbacks run when the loader is
 * serviced, directly or by a call that waits. Tests that need other loaders overwrite entries of
 * the older loader tables, which the fixture saves before and restores after each test.
 */
#include "data/resource_file.h"

#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/disc_report.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "render/render_tables.h"
#include "support/bundle_writer.h"
#include "support/file_writers.h"
#include "support/pool_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using testsupport::ChunkIndex;
using testsupport::ChunkWriter;
using testsupport::IndexedChunk;
using testsupport::IndexedChunks;

// Ids only these tests use: one logged by a registered pair, one whose registered loader refuses.
constexpr uint32_t kLoggedId = 0x0003F0A1;
constexpr uint32_t kRefusedId = 0x0003F0A2;
constexpr uint32_t kSolidListId = 0x80134000;
constexpr uint32_t kTexturePackId = 0xB3300000;

// The log and the offsets grow together in Log, but Done and some table loaders push to gLog
// alone. An index into one is therefore not an index into the other once a callback has run.
std::vector<std::string> gLog;
std::vector<int> gMoveOffsets;

// Samples ChunkMovementOffset at the moment the loader runs, because MoveChunks has set it back to
// 0 by the time it returns.
void Log(const char *what, bChunk *chunk)
{
    gLog.push_back(what + std::to_string(ChunkIndex(chunk)));
    gMoveOffsets.push_back(ChunkMovementOffset);
}

int LoggedLoader(bChunk *chunk)
{
    Log("L", chunk);
    return 1;
}
int LoggedUnloader(bChunk *chunk)
{
    Log("U", chunk);
    return 1;
}
// Logs before refusing, so a test can tell a loader that was asked and said 0 from one that was
// never asked. It serves as its own unloader.
int RefusingLoader(bChunk *chunk)
{
    Log("R", chunk);
    return 0;
}

// Constructing these objects registers the pairs, once for the whole program. TearDown restores
// the two tables but not these registrations, so their ids must not clash with those of other
// loaders.
bChunkLoader gLoggedLoader(kLoggedId, LoggedLoader, LoggedUnloader);
bChunkLoader gRefusingLoader(kRefusedId, RefusingLoader, RefusingLoader);

// The parameter must be a C string that lives until the callback runs. A null pointer would break
// the string append, so tests without a label pass a null callback too.
void Done(void *param)
{
    gLog.push_back(std::string("done:") + static_cast<const char *>(param));
}

// Both ends are included and the count may run down: Sequence("U", 149, 0) gives U149 to U0, 150
// entries. Equal ends give one entry.
std::vector<std::string> Sequence(const char *prefix, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// Resource files over the memory device. Tear-down unloads every file a test left, puts the
// loader tables back and drops pending callbacks, so no state reaches the next test.
class ResourceFileTest : public testsupport::FileLayerTest
{
  protected:
    // The base fixture comes first because it sets up the device that the queue and the loader
    // work over. The tables are copied after initialisation, so TearDown puts back the state each
    // test started from.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        memcpy(savedLoaders, LoaderTable, sizeof(savedLoaders));
        memcpy(savedUnloaders, UnloaderTable, sizeof(savedUnloaders));
        gLog.clear();
        gMoveOffsets.clear();
    }
    void TearDown() override
    {
        // The gate is opened first: a read still held there would keep the wait below from ending.
        // Loading then finishes before any file is unloaded, and the tables go back last, so
        // leftover files are unloaded through the loaders their test installed.
        mem.Ungate();
        WaitForResourceLoadingComplete();
        // Relies on UnloadResourceFile taking the file off the list; otherwise the head would stay
        // the same and the loop would not end.
        while (!ResourceFileList.IsEmpty())
            UnloadResourceFile(ResourceFileList.GetHead());
        BlockWhileQueuedFileBusy();
        NumDelayedResourceCallbacks = 0;
        memcpy(LoaderTable, savedLoaders, sizeof(savedLoaders));
        memcpy(UnloaderTable, savedUnloaders, sizeof(savedUnloaders));
        FileLayerTest::TearDown();
    }

    // Services until no file is being loaded.
    void Finish() { WaitForResourceLoadingComplete(); }

    // These must stay true arrays, since sizeof on them gives the byte count for the copies in
    // both directions.
    ChunkLoaderFunction savedLoaders[NUM_CHUNK_LOADER_TABLE_ENTRIES];
    ChunkLoaderFunction savedUnloaders[NUM_CHUNK_LOADER_TABLE_ENTRIES];
};

TEST_F(ResourceFileTest, FilesCompleteInCreationOrderOnePerService)
{
    mem.Put("a.bun", IndexedChunks(kLoggedId, 1));
    mem.Put("b.bun", IndexedChunks(kLoggedId, 2));
    ResourceFile *a = CreateResourceFile("a.bun", RESOURCE_FILE_TRACK, 0, 0, 0);
    ResourceFile *b = CreateResourceFile("b.bun", RESOURCE_FILE_TRACK, 0, 0, 0);
    // The second file's read is queued, and so done, first.
    b->BeginLoading(Done, const_cast<char *>("b"));
    a->BeginLoading(Done, const_cast<char *>("a"));
    // Waits for the reads without servicing the loader, which is why the log is still empty
    // afterwards although both files are in memory.
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(mem.reads, (std::vector<std::string>{"b.bun", "a.bun"}));
    EXPECT_TRUE(gLog.empty());

    // The return value tells whether loading remains. File b was read first but must wait for a,
    // so the first call finishes a and answers 1, and the second finishes b and answers 0.
    EXPECT_EQ(ServiceResourceLoading(), 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"L0", "done:a"}));
    EXPECT_EQ(ServiceResourceLoading(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"L0", "done:a", "L0", "L1", "done:b"}));
    EXPECT_TRUE(IsResourceLoadingComplete());
}

// A missing file is its owner's to judge (a partial disc); an empty one on the disc is damaged: a
// load error, said once unless its owner stops the program itself.
TEST_F(ResourceFileTest, MissingAndEmptyFilesCompleteWithoutReadingOrAllocating)
{
    mem.Put("empty.bun", {});
    mem.Put("needed.bun", {});
    DiscReportForget();
    const struct
    {
        // The name is also handed to Done as its parameter, so it must be a C string that outlives
        // the service call.
        const char *name;
        bool required;
        ResourceFileError error;
        // Whether the message is expected on stderr. The required file still gets its error code
        // but prints nothing here.
        bool said;
    } cases[] = {
        {"missing.bun", false, RESOURCE_FILE_ERROR_NONE, false},
        {"empty.bun", false, RESOURCE_FILE_ERROR_EMPTY, true},
        {"needed.bun", true, RESOURCE_FILE_ERROR_EMPTY, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        gLog.clear();
        testing::internal::CaptureStderr();
        ResourceFile *file = CreateResourceFile(c.name, RESOURCE_FILE_GLOBAL, 0, 0, 0);
        if (c.required)
            file->SetRequired();
        file->BeginLoading(Done, const_cast<char *>(c.name));
        EXPECT_EQ(file->pFirstChunk, nullptr);
        // Even with nothing to read, the file counts as loading until a service call has run its
        // callback. BeginLoading does not call back directly, so a caller can finish its own setup
        // first.
        EXPECT_FALSE(IsResourceLoadingComplete());
        ServiceResourceLoading();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gLog, std::vector<std::string>{std::string("done:") + c.name});
        EXPECT_TRUE(file->IsLoaded());
        EXPECT_EQ(file->pFirstChunk, nullptr);
        EXPECT_EQ(file->LoadError, c.error);
        EXPECT_EQ(said.find(std::string("disc: \"") + c.name + "\": the file is empty; the game goes on without it") !=
                      std::string::npos,
                  c.said)
            << said;
        UnloadResourceFile(file);
    }
    EXPECT_TRUE(mem.reads.empty());
    DiscReportForget();
}

TEST_F(ResourceFileTest, CompressedFileIsExpandedIntoItsOwnPoolAndTheContainerFreed)
{
    // 40 chunks of 8 header and 100 data bytes make 4320 bytes, which fits well inside the 64 KB
    // pool made below.
    std::vector<uint8_t> bundle = IndexedChunks(kLoggedId, 40, 100);
    mem.Put("b.lzc", testsupport::LZCFile(bundle));
    const int pool = bGetFreeMemoryPoolNum();
    ASSERT_GT(pool, 0);
    const int poolSize = 64 << 10;
    void *poolMemory = bMalloc(poolSize, MAIN_MEMORY_POOL);
    bInitMemoryPool(pool, poolMemory, poolSize, "ResourceTest");

    ResourceFile *file = CreateResourceFile("b.lzc", RESOURCE_FILE_CAR, RESOURCE_FILE_FLAG_LZCOMPRESSED, 0, 0);
    // The pool number is combined with the default parameters in one value. It applies to the
    // expanded chunks; the container itself is read into the main pool, as the checks below show.
    file->SetAllocationParams(pool | RESOURCE_FILE_DEFAULT_ALLOCATION_PARAMS, "cars");
    file->BeginLoading(nullptr, nullptr);
    // The pointer is kept now because pFirstChunk is replaced by the expanded block during Finish.
    // Without the copy, the later check that the container was freed would have nothing to look
    // up.
    void *container = file->pFirstChunk; // read at the top of the main pool
    EXPECT_EQ(bGetMallocPool(container), MAIN_MEMORY_POOL);
    Finish();

    ASSERT_NE(file->pFirstChunk, nullptr);
    EXPECT_EQ(bGetMallocPool(file->pFirstChunk), pool);
    EXPECT_EQ(file->SizeofChunks, static_cast<int>(bundle.size()));
    EXPECT_EQ(memcmp(file->pFirstChunk, bundle.data(), bundle.size()), 0);
    EXPECT_EQ(gLog, Sequence("L", 0, 39));
    EXPECT_FALSE(testsupport::IsLiveBlock(MAIN_MEMORY_POOL, container));
    // The order matters: the file's chunks live in the pool, and the pool lives in poolMemory, so
    // they are given up from the inside out.
    UnloadResourceFile(file);
    bCloseMemoryPool(pool);
    bFree(poolMemory);
}

// Every bad file finishes with its callback, holds no chunks and has loaded nothing.
struct BadBundle
{
    const char *Name;
    int Flags;
    // A function rather than the bytes themselves, so each bad file is built when its case runs.
    std::vector<uint8_t> (*Bytes)();
    ResourceFileError Error;
};

// Three chunks of 24 bytes make 72, cut to 67. The last header still claims 16 data bytes, but 11
// are left.
std::vector<uint8_t> Truncated()
{
    std::vector<uint8_t> b = IndexedChunks(kLoggedId, 3, 16);
    b.resize(b.size() - 5);
    return b;
}
// Each chunk takes 12 bytes, so byte 16 is the low byte of the second chunk's size. It now claims
// 255 data bytes where 16 remain in the file.
std::vector<uint8_t> SizePastEnd()
{
    std::vector<uint8_t> b = IndexedChunks(kLoggedId, 3);
    b[12 + 4] = 0xFF; // second chunk's size
    return b;
}
// The first chunk fills bytes 0 to 11 and the nested header 12 to 19, so the child's size sits at
// 12 + 8 + 4 = 24. The last chunk adds 40 bytes after the parent, so the child's claim stays
// inside the file and just a check against the parent can catch it.
std::vector<uint8_t> ChildPastParent()
{
    ChunkWriter w;
    IndexedChunk(w, kLoggedId, 0);
    w.Begin(testsupport::kBundleNestedId);
    IndexedChunk(w, kLoggedId, 1);
    w.End();
    IndexedChunk(w, kLoggedId, 2, 32);
    std::vector<uint8_t> b = w.Bytes();
    b[12 + 8 + 4] = 40; // the child claims 40 of its parent's 12 bytes
    return b;
}
// These chunks are well formed. The fault lies in the compressed flag of the case, so the expected
// error is the container's and not the chunks'.
std::vector<uint8_t> NotAContainer()
{
    return IndexedChunks(kLoggedId, 4);
}
std::vector<uint8_t> DamagedContainer()
{
    std::vector<uint8_t> b = testsupport::LZCFile(IndexedChunks(kLoggedId, 50, 40));
    b.resize(b.size() / 2);
    return b;
}
// The container expands correctly and its contents are bad, which must give the chunk error. This
// shows that the chunks are checked again after expansion, not just the container.
std::vector<uint8_t> ContainerOfBadChunks()
{
    return testsupport::LZCFile(Truncated());
}

TEST_F(ResourceFileTest, BadBundlesAreRefusedWithNothingLoaded)
{
    const BadBundle cases[] = {
        {"truncated", 0, Truncated, RESOURCE_FILE_ERROR_CHUNKS},
        {"size past the end", 0, SizePastEnd, RESOURCE_FILE_ERROR_CHUNKS},
        {"child past its parent", 0, ChildPastParent, RESOURCE_FILE_ERROR_CHUNKS},
        {"flagged compressed, plain chunks", RESOURCE_FILE_FLAG_LZCOMPRESSED, NotAContainer,
         RESOURCE_FILE_ERROR_CONTAINER},
        {"damaged container", RESOURCE_FILE_FLAG_LZCOMPRESSED, DamagedContainer, RESOURCE_FILE_ERROR_CONTAINER},
        {"container of bad chunks", RESOURCE_FILE_FLAG_LZCOMPRESSED, ContainerOfBadChunks, RESOURCE_FILE_ERROR_CHUNKS},
    };
    for (const BadBundle &c : cases)
    {
        SCOPED_TRACE(c.Name);
        gLog.clear();
        std::string name = std::string(c.Name) + ".bun";
        mem.Put(name, c.Bytes());
        ResourceFile *file =
            LoadResourceFile(name.c_str(), RESOURCE_FILE_TRACK, c.Flags, Done, const_cast<char *>("bad"), 0, 0);
        Finish();
        EXPECT_EQ(gLog, std::vector<std::string>{"done:bad"});
        EXPECT_EQ(file->LoadError, c.Error);
        EXPECT_EQ(file->pFirstChunk, nullptr);
        EXPECT_EQ(file->SizeofChunks, 0);
        UnloadResourceFile(file);
        // The log has not grown: a refused file holds no chunks, so unloading it calls no
        // unloader. Unloading chunks that were never loaded would upset a real loader.
        EXPECT_EQ(gLog, std::vector<std::string>{"done:bad"});
    }
}

TEST_F(ResourceFileTest, FailedReadIsALoadErrorAndNotDispatched)
{
    mem.Put("fail.bun", IndexedChunks(kLoggedId, 3));
    mem.failReads.insert("fail.bun");
    ResourceFile *file = LoadResourceFile("fail.bun", RESOURCE_FILE_TRACK, 0, Done, const_cast<char *>("f"), 0, 0);
    Finish();
    EXPECT_EQ(gLog, std::vector<std::string>{"done:f"});
    EXPECT_EQ(file->LoadError, RESOURCE_FILE_ERROR_READ);
    EXPECT_EQ(file->pFirstChunk, nullptr);
}

TEST_F(ResourceFileTest, ARangeOfTheFileIsReadWhenOffsetAndSizeAreGiven)
{
    std::vector<uint8_t> bundle = IndexedChunks(kLoggedId, 6);
    std::vector<uint8_t> file = testsupport::PatternBytes(100);
    file.insert(file.end(), bundle.begin(), bundle.end());
    mem.Put("packed.bin", file);
    // Offset 124 skips the 100 pattern bytes and chunks 0 and 1 at 12 bytes each. The 36 bytes
    // from there are exactly chunks 2, 3 and 4, so the range starts and ends on chunk borders.
    ResourceFile *part = LoadResourceFile("packed.bin", RESOURCE_FILE_CAR, 0, nullptr, nullptr, 100 + 24, 36);
    Finish();
    EXPECT_EQ(part->SizeofChunks, 36);
    EXPECT_EQ(gLog, Sequence("L", 2, 4));
}

TEST_F(ResourceFileTest, UnhandledChunksAreSkippedAndTheRestLoads)
{
    ChunkWriter w;
    IndexedChunk(w, kLoggedId, 0);
    IndexedChunk(w, testsupport::kBundleUnhandledId, 1);
    w.Begin(testsupport::kBundleNestedId);
    IndexedChunk(w, kLoggedId, 2);
    w.End();
    IndexedChunk(w, kLoggedId, 3);
    mem.Put("mixed.bun", w.Bytes());
    ResourceFile *file = LoadResourceFile("mixed.bun", RESOURCE_FILE_TRACK, 0, nullptr, nullptr, 0, 0);
    Finish();
    EXPECT_EQ(file->LoadError, RESOURCE_FILE_ERROR_NONE);
    UnloadResourceFile(file);
    // Chunk 2 is missing from the log because the dispatch does not descend into a nested chunk by
    // itself. Its children are loaded by the parent's loader, and here the parent has none. None
    // of this counts as a load error.
    EXPECT_EQ(gLog, (std::vector<std::string>{"L0", "L3", "U3", "U0"}));
}

int gTableAnswering = -1;
std::vector<int> gTableCalls;
// A loader receives just the chunk and cannot tell which table slot it was called from. The
// template makes a separate function for each slot, with the slot number built in. With
// gTableAnswering at -1 no slot answers.
template <int N>
int TableEntry(bChunk *)
{
    gTableCalls.push_back(N);
    return N == gTableAnswering ? 1 : 0;
}
// The fold writes TableEntry<0> to slot 0, TableEntry<1> to slot 1 and so on. The table must have
// at least as many entries as the sequence has numbers.
template <int... N>
void FillTable(ChunkLoaderFunction *table, std::integer_sequence<int, N...>)
{
    ((table[N] = TableEntry<N>), ...);
}

TEST_F(ResourceFileTest, DispatchTriesTheRegistryThenTheOlderLoadersInOrder)
{
    FillTable(LoaderTable, std::make_integer_sequence<int, NUM_CHUNK_LOADER_TABLE_ENTRIES>());
    ChunkWriter w;
    IndexedChunk(w, testsupport::kBundleUnhandledId, 0);
    std::vector<uint8_t> older = w.Bytes();
    bChunk *chunk = reinterpret_cast<bChunk *>(older.data());

    gTableAnswering = 3;
    gTableCalls.clear();
    EXPECT_EQ(CallChunkLoader(chunk), 1);
    // Slots are asked from 0 upwards and the search stops at the first that answers 1, so slots
    // after 3 are not called.
    EXPECT_EQ(gTableCalls, (std::vector<int>{0, 1, 2, 3}));

    gTableAnswering = -1;
    gTableCalls.clear();
    EXPECT_EQ(CallChunkLoader(chunk), 0);
    EXPECT_EQ(gTableCalls.size(), static_cast<size_t>(NUM_CHUNK_LOADER_TABLE_ENTRIES));

    // A registered loader's answer is final, even 0; padding needs no loader at all.
    gTableCalls.clear();
    std::vector<uint8_t> refused = IndexedChunks(kRefusedId, 1);
    EXPECT_EQ(CallChunkLoader(reinterpret_cast<bChunk *>(refused.data())), 0);
    std::vector<uint8_t> padding = IndexedChunks(0, 1);
    EXPECT_EQ(CallChunkLoader(reinterpret_cast<bChunk *>(padding.data())), 1);
    EXPECT_TRUE(gTableCalls.empty());
    EXPECT_EQ(gLog, std::vector<std::string>{"R0"});
}

// Collision packs (0x3B801) go to the world's registered loader, whose tests cover them.
TEST_F(ResourceFileTest, TheOlderTableAnswersItsOwnIds)
{
    struct Case
    {
        uint32_t Id;
        int Handled;
    };
    // Uses the tables as initialised, not replaced ones. Loader and unloader must agree on each
    // id. Neighbouring ids can differ: 0x8003B203 is answered and 0x8003B204 is not.
    const Case cases[] = {{0x00030201, 1}, {0x80036000, 1}, {0x00E34010, 1}, {0x00037150, 1}, {0x00034202, 1},
                          {0x00030210, 1}, {0x0003B211, 1}, {0x8003B203, 1}, {0x8003B204, 0}, {0x8003B900, 1}, {0x00017006, 1}, {0x00034B00, 1}, {0x00012345, 0}};
    for (const Case &c : cases)
    {
        std::vector<uint8_t> bytes = IndexedChunks(c.Id, 1);
        EXPECT_EQ(CallChunkLoader(reinterpret_cast<bChunk *>(bytes.data())), c.Handled) << std::hex << c.Id;
        EXPECT_EQ(CallChunkUnloader(reinterpret_cast<bChunk *>(bytes.data())), c.Handled) << std::hex << c.Id;
    }
}

TEST_F(ResourceFileTest, UnloadGoesLastChunkFirstInBatchesOf64)
{
    std::vector<uint8_t> bytes = IndexedChunks(kLoggedId, 150, 8);
    bChunk *first = reinterpret_cast<bChunk *>(bytes.data());
    UnloadChunks(first, static_cast<int>(bytes.size()), "150");
    // 150 chunks need three batches: 149 to 86, 85 to 22 and 21 to 0. The log must read as one
    // unbroken countdown, so no chunk is lost or repeated where batches meet.
    EXPECT_EQ(gLog, Sequence("U", 149, 0));
}

// Each batch walks again from the first chunk to the earliest chunk of the batch before. A
// chunk that grows over the first chunk of the batch before while a batch runs runs past the end
// of the next walk, which stops in front of it: the chunk missing from the order marks each
// batch's first chunk (86, then 21), so the batches are 149..86, 84..21 and 19..0.
TEST_F(ResourceFileTest, EachUnloadBatchWalksAgainUpToTheBatchBefore)
{
    // Static because the unloader below is a plain function pointer: its lambda cannot capture
    // locals but can use statics. They keep their values between runs, so both are set afresh
    // here.
    static std::vector<uint8_t> sBytes;
    static std::vector<int> sOrder;
    sBytes = IndexedChunks(testsupport::kBundleUnhandledId, 150, 8);
    sOrder.clear();
    UnloaderTable[0] = [](bChunk *chunk)
    {
        int index = static_cast<int>(ChunkIndex(chunk));
        sOrder.push_back(index);
        // Chunks are 16 bytes apart. While 149 is unloaded, chunk 85 at 1360 grows from 8 to 24
        // data bytes and ends at 1392, beyond chunk 86 at 1376 where the next walk must stop.
        // Chunk 20 does the same to chunk 21 while 84 is unloaded.
        if (index == 149 || index == 84)
        {
            int grow = index == 149 ? 85 : 20;
            reinterpret_cast<bChunk *>(sBytes.data() + grow * 16)->Size += 16;
        }
        return 1;
    };
    UnloadChunks(reinterpret_cast<bChunk *>(sBytes.data()), static_cast<int>(sBytes.size()), "150");
    std::vector<int> expected;
    for (int i = 149; i >= 0; --i)
        if (i != 85 && i != 20)
            expected.push_back(i);
    EXPECT_EQ(sOrder, expected);
}

TEST_F(ResourceFileTest, UnloadingAFileStillBeingReadWaitsForItsLoad)
{
    mem.Put("slow.bun", IndexedChunks(kLoggedId, 2));
    mem.Gate();
    ResourceFile *file = LoadResourceFile("slow.bun", RESOURCE_FILE_TRACK, 0, Done, const_cast<char *>("s"), 0, 0);
    // UnloadResourceFile blocks this thread until the read is done, so another thread has to open
    // the gate. It waits for the read to reach the device first. The outcome does not depend on
    // which thread is quicker, since chunks are dispatched by servicing and not by the read.
    std::thread release(
        [this]
        {
            mem.WaitEntered(1);
            mem.Release();
        });
    UnloadResourceFile(file);
    release.join();
    // The load is completed, callback included, before the unload starts. The owner's callback is
    // not dropped, and each chunk loaded gets its unload.
    EXPECT_EQ(gLog, (std::vector<std::string>{"L0", "L1", "done:s", "U1", "U0"}));
    EXPECT_TRUE(ResourceFileList.IsEmpty());
    EXPECT_TRUE(IsResourceLoadingComplete());
}

TEST_F(ResourceFileTest, FreeAfterLoadingKeepsNoChunks)
{
    mem.Put("once.bun", IndexedChunks(kLoggedId, 2));
    // The callback has no captures, so it reaches the file through a static. That works because
    // the callback runs during Finish, after the assignment from LoadResourceFile.
    static ResourceFile *sFile;
    static bool sEmptyAtCallback;
    sFile = LoadResourceFile(
        "once.bun", RESOURCE_FILE_FRONTEND, RESOURCE_FILE_FLAG_FREE_AFTER_LOADING,
        [](void *) { sEmptyAtCallback = sFile->SizeofChunks == 0 && sFile->pFirstChunk == nullptr; }, nullptr, 0, 0);
    // Cleared after the load is requested and before Finish, so a true value must come from the
    // callback run by servicing.
    sEmptyAtCallback = false;
    Finish();
    EXPECT_TRUE(sEmptyAtCallback);
    UnloadResourceFile(sFile);
    // No U entries: the chunks are freed without calling their unloaders. A loader used with this
    // flag must not keep pointers into the chunk data.
    EXPECT_EQ(gLog, (std::vector<std::string>{"L0", "L1"}));
}

TEST_F(ResourceFileTest, DelayedCallbacksRunInOneServiceAndANinthIsRefused)
{
    static int sRuns;
    sRuns = 0;
    ResourceFileCallback queueAnother = [](void *)
    {
        ++sRuns;
        SetDelayedResourceCallback([](void *) { ++sRuns; }, nullptr);
    };
    EXPECT_TRUE(SetDelayedResourceCallback(queueAnother, nullptr));
    EXPECT_FALSE(IsResourceLoadingComplete());
    ServiceResourceLoading();
    // The callback queued from inside the first one ran in the same service call. A callback that
    // always queues itself again would therefore keep that call from returning.
    EXPECT_EQ(sRuns, 2);
    EXPECT_TRUE(IsResourceLoadingComplete());

    // The earlier service emptied the slots, so the full number can be queued again. One more is
    // refused with a false result and never runs, as the final count shows; callers must check the
    // result.
    for (int i = 0; i < MAX_DELAYED_RESOURCE_CALLBACKS; ++i)
        EXPECT_TRUE(SetDelayedResourceCallback([](void *) { ++sRuns; }, nullptr));
    EXPECT_FALSE(SetDelayedResourceCallback([](void *) { ++sRuns; }, nullptr));
    ServiceResourceLoading();
    EXPECT_EQ(sRuns, 2 + MAX_DELAYED_RESOURCE_CALLBACKS);
}

TEST_F(ResourceFileTest, FindResourceFileAnswersTheNewestOfItsType)
{
    ResourceFile *older = CreateResourceFile("t1.bun", RESOURCE_FILE_TRACK, 0, 0, 0);
    ResourceFile *newer = CreateResourceFile("t2.bun", RESOURCE_FILE_TRACK, 0, 0, 0);
    CreateResourceFile("fe.bun", RESOURCE_FILE_FRONTEND, 0, 0, 0);
    // The frontend file was created last of all, but its type differs, so it is passed over.
    // Loading has not begun for any of these files, and they can be found and unloaded all the
    // same.
    EXPECT_EQ(FindResourceFile(RESOURCE_FILE_TRACK), newer);
    UnloadResourceFile(newer);
    EXPECT_EQ(FindResourceFile(RESOURCE_FILE_TRACK), older);
    EXPECT_EQ(FindResourceFile(RESOURCE_FILE_CAR), nullptr);
}

// Chunks for moves: logged chunks between solid lists and texture packs, which cut runs.
std::vector<uint8_t> MoveBundle(int logged)
{
    ChunkWriter w;
    for (int i = 0; i < logged; ++i)
    {
        IndexedChunk(w, kLoggedId, static_cast<uint32_t>(i), 12);
        IndexedChunk(w, i % 2 ? kTexturePackId : kSolidListId, 100, 4);
    }
    return w.Bytes();
}

TEST_F(ResourceFileTest, MoveChunksMovesRunsSoNoneIsOverwritten)
{
    // Ids the renderer owns go to a loader that only takes them, here.
    LoaderTable[0] =
        UnloaderTable[0] = [](bChunk *c) { return c->GetID() == kSolidListId || c->GetID() == kTexturePackId ? 1 : 0; };
    const std::vector<uint8_t> bundle = MoveBundle(4);
    const int size = static_cast<int>(bundle.size());
    for (int distance : {-40, 40})
    {
        SCOPED_TRACE(distance);
        // The 40 spare bytes on each side give room for a move either way. The bundle is 128 bytes
        // long, so source and target overlap in both cases.
        std::vector<uint8_t> memory(bundle.size() + 80, 0);
        unsigned char *from = memory.data() + 40;
        memcpy(from, bundle.data(), bundle.size());
        gLog.clear();
        gMoveOffsets.clear();
        ASSERT_TRUE(
            MoveChunks(reinterpret_cast<bChunk *>(from + distance), reinterpret_cast<bChunk *>(from), size, "move"));
        EXPECT_EQ(memcmp(from + distance, bundle.data(), bundle.size()), 0);
        std::vector<std::string> order;
        for (int i = 0; i < 4; ++i)
        {
            // Moving down starts with the lowest run, moving up with the highest. Going up by 40
            // in the wrong order, the first chunk would land on bytes 40 to 59, over the second
            // pair at 32 to 63 before that had moved. Each run is unloaded, moved and loaded again
            // before the next.
            int run = distance < 0 ? i : 3 - i;
            order.push_back("U" + std::to_string(run));
            order.push_back("L" + std::to_string(run));
        }
        EXPECT_EQ(gLog, order);
        // Eight entries, one unload and one load for each of the four logged chunks. The offset is
        // set during both, so a loader can tell a move from a plain load and adjust its pointers.
        EXPECT_EQ(gMoveOffsets, std::vector<int>(8, distance));
        EXPECT_EQ(ChunkMovementOffset, 0);
    }
}

TEST_F(ResourceFileTest, MoveChunksRefusesMoreThan128Runs)
{
    const std::vector<uint8_t> bundle = MoveBundle(65); // 130 runs
    std::vector<uint8_t> memory(bundle.size() + 16, 0);
    memcpy(memory.data(), bundle.data(), bundle.size());
    EXPECT_FALSE(MoveChunks(reinterpret_cast<bChunk *>(memory.data() + 16), reinterpret_cast<bChunk *>(memory.data()),
                            static_cast<int>(bundle.size()), "many"));
    // The limit is checked before the first run is touched. A refusal halfway would leave some
    // chunks moved and others not; here the caller keeps its chunks loaded at the old place.
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(memcmp(memory.data(), bundle.data(), bundle.size()), 0);
}

// Chooses the temporary chunks. The id is tested first, so ChunkIndex is not asked about nested or
// padding chunks.
bool IsOddIndex(bChunk *chunk)
{
    return chunk->GetID() == kLoggedId && ChunkIndex(chunk) % 2 == 1;
}

TEST_F(ResourceFileTest, TemporaryChunksLoadAndGoWhilePermanentOnesMoveAndKeepTheirAlignment)
{
    ChunkWriter w;
    IndexedChunk(w, kLoggedId, 0, 20);
    IndexedChunk(w, kLoggedId, 1, 300);
    w.Align(128);
    IndexedChunk(w, kLoggedId, 2, 5);
    w.Begin(testsupport::kBundleNestedId);
    IndexedChunk(w, kLoggedId, 3, 8);
    IndexedChunk(w, kLoggedId, 4, 40);
    w.End();
    std::vector<uint8_t> bytes = w.Bytes();
    LoaderTable[0] = UnloaderTable[0] = [](bChunk *c) { return c->GetID() == testsupport::kBundleNestedId ? 1 : 0; };

    bChunk *chunks = static_cast<bChunk *>(bMalloc(static_cast<int>(bytes.size()), 0x2000));
    memcpy(chunks, bytes.data(), bytes.size());
    int size = static_cast<int>(bytes.size());
    // The pointer and the size are passed by address and changed. After success they describe the
    // permanent chunks, and that is the block to unload and free, not the one first allocated.
    bChunk *first = chunks;
    ASSERT_TRUE(LoadTempPermChunks(&first, &size, 0x2000, "split", IsOddIndex));
    // Temporary chunks load first and unload last, so the permanent ones can use them while
    // loading. Chunk 3 is logged though its parent's loader does nothing, so the split dispatches
    // a nested temporary chunk itself.
    EXPECT_EQ(gLog, (std::vector<std::string>{"L1", "L3", "L0", "L2", "U3", "U1"}));

    // The permanent chunks, each at its old offset modulo 128, the nested one holding its
    // permanent child only.
    std::vector<int> offsets;
    std::vector<uint32_t> ids;
    // Steps by the 8 header bytes plus the data size. Padding has id 0 and is left out of the
    // lists, since its amount changes with the split.
    for (unsigned char *at = reinterpret_cast<unsigned char *>(first), *end = at + size; at < end;)
    {
        bChunk *c = reinterpret_cast<bChunk *>(at);
        if (c->GetID() != 0)
        {
            ids.push_back(c->GetID());
            offsets.push_back(static_cast<int>(at - reinterpret_cast<unsigned char *>(first)) % 128);
        }
        at += 8 + c->GetSize();
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{kLoggedId, kLoggedId, testsupport::kBundleNestedId}));
    EXPECT_EQ(offsets[0], 0);
    // Chunks 0 and 1 end at 336, and the alignment padding moves chunk 2 to 376, which is 120
    // modulo 128. Its data then starts at 384, a multiple of 128. Keeping the offset modulo 128
    // keeps the data aligned after chunk 1 is gone.
    EXPECT_EQ(offsets[1], (8 + 20 + 8 + 300 + 8 + (128 - (8 + 20 + 8 + 300 + 8 + 8) % 128)) % 128);
    EXPECT_EQ(bVerifyChunks(first, size), -1);
    gLog.clear();
    UnloadChunks(first, size, "split");
    EXPECT_EQ(gLog, (std::vector<std::string>{"U2", "U0"})); // the nested chunk walks its own children
    bFree(first);
}

TEST_F(ResourceFileTest, PaddingBeforeAMovedChunkTakesNineTo136Bytes)
{
    // The temporary chunk between two permanent ones leaves a gap of 8 or 9 bytes modulo 128:
    // 8 bytes cannot carry a padding chunk's header and data, so it takes 128 more.
    for (auto [temporaryData, padding] : {std::pair{128, 136}, std::pair{129, 9}})
    {
        SCOPED_TRACE(temporaryData);
        ChunkWriter w;
        IndexedChunk(w, kLoggedId, 0);
        IndexedChunk(w, kLoggedId, 1, size_t(temporaryData));
        IndexedChunk(w, kLoggedId, 2);
        std::vector<uint8_t> bytes = w.Bytes();
        bChunk *chunks = static_cast<bChunk *>(bMalloc(static_cast<int>(bytes.size()), 0x2000));
        memcpy(chunks, bytes.data(), bytes.size());
        bChunk *first = chunks;
        int size = static_cast<int>(bytes.size());
        ASSERT_TRUE(LoadTempPermChunks(&first, &size, 0x2000, "padding", IsOddIndex));
        // With 128 data bytes, chunk 2 stood at 148, or 20 modulo 128. After the 12 bytes of chunk
        // 0 that leaves a gap of 8, raised to 136, for 160 in all. With 129 it stood at 149, the
        // gap is 9, and the total is 33.
        EXPECT_EQ(size, 12 + padding + 12);
        const bChunk *gap = reinterpret_cast<const bChunk *>(reinterpret_cast<unsigned char *>(first) + 12);
        EXPECT_EQ(gap->GetID(), 0u);
        EXPECT_EQ(gap->GetSize(), padding - 8);
        UnloadChunks(first, size, "padding");
        bFree(first);
        gLog.clear();
    }
}

TEST_F(ResourceFileTest, PermanentChunksNestedTooDeepToSplitLoadInPlace)
{
    ChunkWriter w;
    // The loop includes its upper end, so it opens one level more than MAX_TEMP_PERM_CHUNK_DEPTH,
    // the smallest depth that must be refused. The second loop closes the same number.
    for (int depth = 0; depth <= MAX_TEMP_PERM_CHUNK_DEPTH; ++depth)
        w.Begin(testsupport::kBundleNestedId);
    IndexedChunk(w, kLoggedId, 1);
    for (int depth = 0; depth <= MAX_TEMP_PERM_CHUNK_DEPTH; ++depth)
        w.End();
    IndexedChunk(w, kLoggedId, 2);
    std::vector<uint8_t> bytes = w.Bytes();
    LoaderTable[0] = [](bChunk *c) { return c->GetID() == testsupport::kBundleNestedId ? 1 : 0; };
    bChunk *first = reinterpret_cast<bChunk *>(bytes.data());
    int size = static_cast<int>(bytes.size());
    EXPECT_FALSE(LoadTempPermChunks(&first, &size, 0x2000, "deep", IsOddIndex));
    EXPECT_EQ(first, reinterpret_cast<bChunk *>(bytes.data()));
    EXPECT_EQ(gLog, std::vector<std::string>{"L2"});
    EXPECT_EQ(bytes, w.Bytes());
}

// While chunks load, the dispatch names their file: a loader that loads chunks of its own gets
// its own file's name back after them, and nothing is named once the dispatch is over.
constexpr uint32_t kNamingId = 0x0003F0C1;
constexpr uint32_t kNestingId = 0x0003F0C2;
// Global so that the loader, a lambda without captures, can reach it. It must keep its bytes while
// the inner load runs.
std::vector<uint8_t> gInnerChunks;

// The name is null outside a dispatch, and a string cannot be built from null, so that case gets a
// text of its own.
std::string DispatchName()
{
    return ChunkDispatchFileName() != nullptr ? ChunkDispatchFileName() : "(none)";
}

TEST_F(ResourceFileTest, TheDispatchNamesTheFileOfTheChunksItLoads)
{
    ChunkWriter inner;
    IndexedChunk(inner, kNamingId, 2);
    gInnerChunks = inner.Bytes();
    ChunkWriter outer;
    IndexedChunk(outer, kNestingId, 1);
    IndexedChunk(outer, kNamingId, 3);
    std::vector<uint8_t> bytes = outer.Bytes();
    LoaderTable[0] = [](bChunk *c)
    {
        if (c->GetID() == kNamingId)
            gLog.push_back(DispatchName());
        else if (c->GetID() == kNestingId)
        {
            LoadChunks(reinterpret_cast<bChunk *>(gInnerChunks.data()), static_cast<int>(gInnerChunks.size()),
                       "inner.bun");
            gLog.push_back("after " + DispatchName());
        }
        return c->GetID() == kNamingId || c->GetID() == kNestingId ? 1 : 0;
    };
    EXPECT_EQ(DispatchName(), "(none)");
    LoadChunks(reinterpret_cast<bChunk *>(bytes.data()), static_cast<int>(bytes.size()), "outer.bun");
    // The nesting chunk loads the inner file, which logs its own name, and then sees the outer
    // name again. The last entry comes from the next outer chunk, so the name also holds for the
    // rest of that dispatch.
    EXPECT_EQ(gLog, (std::vector<std::string>{"inner.bun", "after outer.bun", "outer.bun"}));
    EXPECT_EQ(DispatchName(), "(none)");
}

TEST_F(ResourceFileTest, WithoutTemporaryChunksAFileLoadsInPlace)
{
    mem.Put("place.bun", testsupport::SampleBundle());
    ResourceFile *file = LoadResourceFile("place.bun", RESOURCE_FILE_GLOBAL, 0, nullptr, nullptr, 0, 0);
    Finish();
    ASSERT_NE(file->pFirstChunk, nullptr);
    EXPECT_EQ(memcmp(file->pFirstChunk, testsupport::SampleBundle().data(), testsupport::SampleBundle().size()), 0);
    // The block itself starts on a 128-byte border, so offsets chosen inside a bundle for
    // alignment hold in memory as well.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(file->pFirstChunk) % 128, 0u);
}

TEST_F(ResourceFileTest, TheRenderTablesAreFixedUpAfterEveryLoadAndUnloadUnlessDisabled)
{
    std::vector<uint8_t> bytes = IndexedChunks(kLoggedId, 2);
    bChunk *first = reinterpret_cast<bChunk *>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    eDirtyTextures = 1;
    LoadChunks(first, size, "fixup");
    EXPECT_EQ(eDirtyTextures, 0);
    eDirtyTextures = 1;
    // With the switch on, the unload leaves the dirty flag alone, and the tables stay as they were
    // until a later load or unload runs the fix-up. The switch is global and TearDown does not
    // reset it, so the test turns it off itself.
    PostLoadFixupDisabled = 1;
    UnloadChunks(first, size, "fixup");
    EXPECT_EQ(eDirtyTextures, 1);
    PostLoadFixupDisabled = 0;
    UnloadChunks(first, size, "fixup");
    EXPECT_EQ(eDirtyTextures, 0);
}

TEST(ChunkNames, PaddingHasItsNameOthersTheirIdInRotatingBuffers)
{
    EXPECT_STREQ(GetChunkName(0), "BCHUNK_NULL");
    const char *a = GetChunkName(0x80134000);
    EXPECT_STREQ(a, "BCHUNK_0x80134000");
    // Three more names leave the first intact, and the next one after them overwrites it, so there
    // are four buffers in turn. A caller that needs a name for longer must copy it.
    for (int i = 0; i < 3; ++i)
        GetChunkName(i + 1);
    EXPECT_STREQ(a, "BCHUNK_0x80134000");
    GetChunkName(0x12);
    EXPECT_STREQ(a, "BCHUNK_0x00000012");
}
} // namespace
