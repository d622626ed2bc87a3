/*
 * Drives the auxiliary-memory file loader over a memory file device and checks what it leaves in
 * the slots, the pools and the chunk log. A test puts a bundle into mem and asks for a load, which
 * hands back a slot at once; BlockWhileQueuedFileBusy then lets the read finish and the chunk
 * loaders run. The loader pair below writes its calls to gVMLog, so the order of loads and unloads
 * can be compared. The fixture clears that log and notes the pool's allocation count first, then
 * expects the same count once the slots are unloaded.
 */
#include "data/vm_file.h"

#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "support/bundle_writer.h"
#include "support/pool_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::ChunkIndex;
using testsupport::IndexedChunks;
using testsupport::VMFileName;

constexpr uint32_t kVMLoggedId = 0x0003F0B1;

std::vector<std::string> gVMLog;

int VMLoader(bChunk *chunk)
{
    gVMLog.push_back("L" + std::to_string(ChunkIndex(chunk)));
    return 1;
}
int VMUnloader(bChunk *chunk)
{
    gVMLog.push_back("U" + std::to_string(ChunkIndex(chunk)));
    return 1;
}
// Built before the tests run, so chunks with this id reach the two functions above whichever test
// loads them.
bChunkLoader gVMLoader(kVMLoggedId, VMLoader, VMUnloader);

int Allocations(int pool)
{
    // A pool that does not exist counts as 0, so the comparison in TearDown still holds when SetUp
    // stops at its null check.
    return MemoryPools[pool] ? MemoryPools[pool]->NumAllocations : 0;
}

// Auxiliary-memory files over the memory device ("\" in names is "/" there). Tear-down unloads
// every slot a test left in use.
class VMFileTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ASSERT_NE(MemoryPools[VIRTUAL_MEMORY_POOL], nullptr);
        InitQueuedFiles();
        gVMLog.clear();
        // Taken after the setup calls, so TearDown counts only what the test itself left behind.
        auxAllocations = Allocations(VIRTUAL_MEMORY_POOL);
    }
    void TearDown() override
    {
        // Unloading comes before the count, because a slot still in use keeps its buffer and would
        // look like a leak.
        for (VMFile &file : queued_vm_files)
            if (file.mInit)
                UnloadFileFromVirtualMemory(&file);
        BlockWhileQueuedFileBusy();
        EXPECT_EQ(Allocations(VIRTUAL_MEMORY_POOL), auxAllocations);
        FileLayerTest::TearDown();
    }

    int auxAllocations = 0;
};

TEST_F(VMFileTest, FiveFilesLoadIntoAuxiliaryMemoryAndASixthFindsNoSlot)
{
    VMFile *files[NUM_VM_FILES];
    for (int i = 0; i < NUM_VM_FILES; ++i)
    {
        std::string name = VMFileName("GLOBAL/F" + std::to_string(i), false);
        mem.Put(name, IndexedChunks(kVMLoggedId, i + 1, 12));
        files[i] = LoadFileIntoVirtualMemory(name.c_str(), false, false);
        ASSERT_NE(files[i], nullptr);
        EXPECT_EQ(files[i]->mVirtMemAddr, nullptr); // the chunks come when the read is done
    }
    mem.Put("GLOBAL/F5_VM_NGC.BUN", IndexedChunks(kVMLoggedId, 1));
    // The file is there, and even an absent one gets a slot, so null means that the slots are full
    // although no wait has let the reads finish.
    EXPECT_EQ(LoadFileIntoVirtualMemory("GLOBAL\\F5_VM_NGC.BUN", false, false), nullptr);
    EXPECT_EQ(GetVMFile(), nullptr);
    BlockWhileQueuedFileBusy();

    // 1 + 2 + 3 + 4 + 5 chunks.
    EXPECT_EQ(gVMLog.size(), 15u);
    EXPECT_EQ(Allocations(VIRTUAL_MEMORY_POOL), auxAllocations + NUM_VM_FILES);
    VMFile *third = files[2];
    EXPECT_EQ(bGetMallocPool(third->mVirtMemAddr), VIRTUAL_MEMORY_POOL);
    EXPECT_EQ(third->mMainMemAddr, nullptr);
    // Each chunk takes 8 bytes beyond its 12 of data: 3 * (8 + 12) = 60.
    EXPECT_EQ(third->mSizeOfChunks, 3 * 20);
    std::vector<uint8_t> expected = IndexedChunks(kVMLoggedId, 3, 12);
    EXPECT_EQ(memcmp(third->mVirtMemAddr, expected.data(), expected.size()), 0);

    gVMLog.clear();
    UnloadFileFromVirtualMemory(third);
    EXPECT_EQ(gVMLog, (std::vector<std::string>{"U2", "U1", "U0"}));
    EXPECT_FALSE(third->mInit);
    // The other four slots are still taken, so the freed one is the only possible answer.
    EXPECT_EQ(GetVMFile(), third);
}

TEST_F(VMFileTest, CompressedFileBorrowsTheTrackPoolAndKeepsOneAuxiliaryBuffer)
{
    const int trackPool = 7;
    // The test sets up its own pool under this number, so it gives way if the number already has a
    // pool or an override.
    if (MemoryPools[trackPool] || MemoryPoolInfoTable[trackPool].OverrideInfo)
        GTEST_SKIP() << "pool 7 is in use";
    const int poolSize = 256 << 10;
    void *poolMemory = bMalloc(poolSize, MAIN_MEMORY_POOL);
    bInitMemoryPool(trackPool, poolMemory, poolSize, "TrackStreamer");

    std::vector<uint8_t> bundle = IndexedChunks(kVMLoggedId, 30, 60);
    const std::string name = VMFileName("TRACKS/L4RA", true);
    mem.Put(name, testsupport::LZCFile(bundle));
    VMFile *file = LoadFileIntoVirtualMemory(name.c_str(), true, true);
    ASSERT_NE(file, nullptr);
    // The main-memory buffer exists as soon as the load is queued. Its pool must be read before
    // the wait, which ends with the buffer freed.
    EXPECT_EQ(bGetMallocPool(file->mMainMemAddr), trackPool);
    BlockWhileQueuedFileBusy();

    EXPECT_EQ(Allocations(trackPool), 0);
    EXPECT_EQ(file->mMainMemAddr, nullptr);
    EXPECT_EQ(Allocations(VIRTUAL_MEMORY_POOL), auxAllocations + 1);
    // The size is that of the unpacked bundle, not of the file that was read.
    EXPECT_EQ(file->mSizeOfChunks, static_cast<int>(bundle.size()));
    EXPECT_EQ(memcmp(file->mVirtMemAddr, bundle.data(), bundle.size()), 0);
    EXPECT_EQ(gVMLog.size(), 30u);
    UnloadFileFromVirtualMemory(file);
    // The pool is closed before the memory it manages goes back to the main pool.
    bCloseMemoryPool(trackPool);
    bFree(poolMemory);
}

TEST_F(VMFileTest, AMissingFileHoldsItsSlotWithoutReadingOrAllocating)
{
    const std::string longName = "TRACKS/" + std::string(42, 'X') + "_VM_NGC.BUN";
    // 7 + 42 + 11 characters. The slot keeps the first 47: the folder and 40 of the X's.
    ASSERT_EQ(longName.size(), 60u);
    VMFile *file = LoadFileIntoVirtualMemory(longName.c_str(), false, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file->mFilename), longName.substr(0, 47));
    EXPECT_EQ(file->mSize, 0);
    EXPECT_EQ(file->mMainMemAddr, nullptr);
    BlockWhileQueuedFileBusy();
    EXPECT_TRUE(mem.reads.empty());
    EXPECT_EQ(file->mVirtMemAddr, nullptr);
    UnloadFileFromVirtualMemory(file);
    EXPECT_FALSE(file->mInit);
}

TEST_F(VMFileTest, BadFilesLoadNothingAndReleaseTheirMemory)
{
    struct Case
    {
        const char *Name;
        bool Compressed;
        std::vector<uint8_t> Bytes;
    };
    std::vector<uint8_t> damaged = testsupport::LZCFile(IndexedChunks(kVMLoggedId, 40, 30));
    damaged.resize(damaged.size() / 2);
    std::vector<uint8_t> truncated = IndexedChunks(kVMLoggedId, 3, 16);
    // The last chunk now claims 3 bytes more than the bundle holds. The packed copy is itself
    // whole, so there the damage shows only after unpacking.
    truncated.resize(truncated.size() - 3);
    const Case cases[] = {
        {"PLAIN_VM_NGC.LZC", true, IndexedChunks(kVMLoggedId, 3)},
        {"DAMAGED_VM_NGC.LZC", true, damaged},
        {"TRUNCATED_VM_NGC.BUN", false, truncated},
        {"PACKEDTRUNCATED_VM_NGC.LZC", true, testsupport::LZCFile(truncated)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        mem.Put(c.Name, c.Bytes);
        VMFile *file = LoadFileIntoVirtualMemory(c.Name, c.Compressed, false);
        ASSERT_NE(file, nullptr);
        // Kept because the field is null after the wait.
        void *mainBuffer = file->mMainMemAddr;
        BlockWhileQueuedFileBusy();
        // The first two chunks of the truncated bundle are whole, yet none is loaded: a bundle is
        // accepted or refused as one.
        EXPECT_TRUE(gVMLog.empty());
        EXPECT_EQ(file->mMainMemAddr, nullptr);
        EXPECT_EQ(file->mVirtMemAddr, nullptr);
        EXPECT_FALSE(testsupport::IsLiveBlock(MAIN_MEMORY_POOL, mainBuffer));
        EXPECT_EQ(Allocations(VIRTUAL_MEMORY_POOL), auxAllocations);
        UnloadFileFromVirtualMemory(file);
    }
}

TEST_F(VMFileTest, UnloadingWhileTheReadIsInFlightWaitsForIt)
{
    mem.Put("SLOW_VM_NGC.BUN", IndexedChunks(kVMLoggedId, 2));
    VMFile *file = LoadFileIntoVirtualMemory("SLOW_VM_NGC.BUN", false, false);
    ASSERT_NE(file, nullptr);
    UnloadFileFromVirtualMemory(file);
    // No wait precedes the unload, so it must finish the read and load both chunks before it
    // undoes them from last to first.
    EXPECT_EQ(gVMLog, (std::vector<std::string>{"L0", "L1", "U1", "U0"}));
    EXPECT_FALSE(file->mInit);
}
} // namespace
