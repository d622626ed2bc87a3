/*
 * Exercises the memory the audio runs on, from the pool manager up to the allocators handed to the
 * sound libraries. AudioTest opens the audio pool inside the main pool; PlexoSlotTest adds a pool
 * of fixed-size slots taken from it. Small Plexo requests take a slot, larger ones fall through to
 * the audio pool, and a manager request the audio pool cannot hold falls through to the main pool.
 * The tests tell these cases apart by asking which pool a block lies in, by counting slots and
 * free bytes, and by reading the captured reports.
 */
#include "audio/audio_memory.h"
#include "audio/snd8_wrapper.h"
#include "audio_fixture.h"
#include "base/slot_pool.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using audiotest::AudioTest;
using testsupport::SoundProbe;

// An empty range passes, as std::all_of is true when there is nothing to check.
bool AllBytes(const void *p, int n, unsigned char value)
{
    const auto *b = static_cast<const unsigned char *>(p);
    return std::all_of(b, b + n, [value](unsigned char c) { return c == value; });
}

TEST_F(AudioTest, PoolIsOpenedOnceOverAnAlignedBlockOfTheMainPool)
{
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, audiotest::kAudioPoolSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gAudioMemoryManager.m_pMemoryPoolMem) % 128, 0u);
    EXPECT_EQ(bGetMallocPool(gAudioMemoryManager.m_pMemoryPoolMem), MAIN_MEMORY_POOL);
    EXPECT_NE(AudioMemoryPool, MAIN_MEMORY_POOL);

    // A second opening would leave the first pool's number behind.
    int pool = AudioMemoryPool;
    void *block = gAudioMemoryManager.m_pMemoryPoolMem;
    // Both calls must be ignored, whether they name the same pool or another one. The size stays
    // at 0x11F000 instead of becoming 0x4000, and the block is not allocated anew.
    gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, 0x4000);
    gAudioMemoryManager.InitMemoryPool(AUD_SND11_MEM_POOL, 0x4000);
    EXPECT_EQ(AudioMemoryPool, pool);
    EXPECT_EQ(gAudioMemoryManager.m_pMemoryPoolMem, block);
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, audiotest::kAudioPoolSize);
}

TEST_F(AudioTest, LargestFreeBlockStaysInTheAudioPoolAndOneByteMoreGoesToTheMainPool)
{
    int largest = bLargestMalloc(AudioMemoryPool);
    ASSERT_GT(largest, 0);
    // A request for exactly the largest free size must still fit, so alignment and block overhead
    // are already taken off the number bLargestMalloc reports.
    void *exact = gAudioMemoryManager.AllocateMemory(largest, "exact", false);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(SoundProbe::PoolOf(exact), "audio pool");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(exact) % 64, 0u);
    // Giving the block back restores the largest free size, so the next request misses by a single
    // byte and not because the pool is in use.
    gAudioMemoryManager.FreeMemory(exact);

    // The log has to exist before the request, because the text checked below is written while the
    // allocation is made.
    testsupport::ReportLog log;
    void *over = gAudioMemoryManager.AllocateMemory(largest + 1, "one more", false);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(SoundProbe::PoolOf(over), "main pool");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(over) % 64, 0u);
    // The listing of the audio pool comes with it.
    EXPECT_NE(log.Text().find("\"one more\""), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("MemoryPool: \"Audio Memory Pool\""), std::string::npos) << log.Text();
    gAudioMemoryManager.FreeMemory(over);
    // Freeing null is accepted and does nothing the test would notice.
    gAudioMemoryManager.FreeMemory(nullptr);
}

TEST_F(AudioTest, FromTopAndFromBottomTakeOppositeEndsOfThePool)
{
    void *top = gAudioMemoryManager.AllocateMemory(256, "top", true);
    void *bottom = gAudioMemoryManager.AllocateMemoryChar(256, "bottom", false);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    // The test does not fix which end counts as the top, it only requires opposite ends. The
    // kilobyte of slack leaves room for block headers and alignment: if top starts at start + 64,
    // bottom must start above end - 1280, so that its 256 bytes reach into the last 1024.
    auto start = reinterpret_cast<uintptr_t>(gAudioMemoryManager.m_pMemoryPoolMem);
    auto end = start + audiotest::kAudioPoolSize;
    auto t = reinterpret_cast<uintptr_t>(top), b = reinterpret_cast<uintptr_t>(bottom);
    // One lies in the pool's first kilobyte, the other in its last.
    EXPECT_TRUE((t < start + 1024 && b + 256 > end - 1024) || (b < start + 1024 && t + 256 > end - 1024))
        << std::hex << start << " " << t << " " << b << " " << end;
    gAudioMemoryManager.FreeMemory(top);
    gAudioMemoryManager.FreeMemory(bottom);
}

// Inherits its operator new and delete from AudioMemBase, which is what sends it to the audio pool
// and lets new take a label.
struct Widget : AudioMemBase
{
    int value = 7;
};

TEST_F(AudioTest, AudioObjectsLiveInTheAudioPool)
{
    int free = bCountFreeMemory(AudioMemoryPool);
    Widget *w = new ("Widget") Widget;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->value, 7);
    EXPECT_EQ(SoundProbe::PoolOf(w), "audio pool");
    delete w;
    // The free count must return to exactly its earlier value, so neither the object nor its block
    // overhead is left behind.
    EXPECT_EQ(bCountFreeMemory(AudioMemoryPool), free);
}

// The slot pool as the library set-up makes it.
class PlexoSlotTest : public AudioTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, since the slot pool is carved out of AudioMemoryPool and
        // needs its number.
        AudioTest::SetUp();
        pPlexoSlotPools = bNewSlotPool(nPlexoSlotPoolSizes, kPlexoSlotCount, "AUD:Plexo SlotPools", AudioMemoryPool);
        ASSERT_NE(pPlexoSlotPools, nullptr);
    }
};

TEST_F(PlexoSlotTest, SlotsHoldTheLargestRecordThisBuildMakes)
{
    // A slot smaller than either record would push that record out of the slot pool and into the
    // audio pool on each allocation.
    EXPECT_GE(pPlexoSlotPools->SlotSize, static_cast<int>(sizeof(PlexoInstanceRecord)));
    EXPECT_GE(pPlexoSlotPools->SlotSize, static_cast<int>(sizeof(Plexo::ClassData)));
    EXPECT_EQ(pPlexoSlotPools->TotalNumSlots, 256);
    EXPECT_EQ(SoundProbe::PoolOf(pPlexoSlotPools), "audio pool");
    // Requests of 8 and 130 bytes take one slot each.
    void *a = g_PLEXOCoreAllocator.Alloc(8, "a", 0);
    void *b = g_PLEXOCoreAllocator.Alloc(130, "b", 0, 16, 0);
    EXPECT_TRUE(SlotPool::IsInPool(pPlexoSlotPools, a));
    EXPECT_TRUE(SlotPool::IsInPool(pPlexoSlotPools, b));
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 2);
    g_PLEXOCoreAllocator.Free(a, 0);
    // The block came from g_PLEXOCoreAllocator but goes back through the free function; both
    // interfaces serve the same slots, so the count still drops to 0.
    PLEXOAllocatorMemFree(b);
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 0);
}

TEST_F(PlexoSlotTest, FullPoolGrowsBy65ZeroFilledSlots)
{
    std::vector<void *> slots;
    // The first 256 requests use up the pool and the 257th makes it grow, giving 256 + 65 = 321
    // slots in all.
    for (int i = 0; i < 257; ++i)
    {
        slots.push_back(PLEXOAllocatorMemAlloc(16));
        ASSERT_TRUE(AllBytes(slots.back(), nPlexoSlotPoolSizes, 0)) << i;
        // Dirtying the whole slot, not just the 16 bytes asked for, makes sure that zeros found
        // after reuse come from the allocator and not from untouched memory.
        memset(slots.back(), 0x5A, static_cast<size_t>(nPlexoSlotPoolSizes));
    }
    EXPECT_EQ(pPlexoSlotPools->TotalNumSlots, 256 + 65);
    for (void *p : slots)
        PLEXOAllocatorMemFree(p);
    // A slot given back and taken again is zeroed once more.
    void *again = PLEXOAllocatorMemAlloc(16);
    EXPECT_TRUE(AllBytes(again, nPlexoSlotPoolSizes, 0));
    PLEXOAllocatorMemFree(again);
}

TEST_F(PlexoSlotTest, RequestLargerThanASlotIsServedFromTheAudioPoolAndReported)
{
    testsupport::ReportLog log;
    // The small blocks before and next bracket the two large requests. If a large request had used
    // up a slot, next would not sit in the slot right after before.
    void *before = g_PLEXOCoreAllocator.Alloc(16, "before", 0);
    void *big = g_PLEXOCoreAllocator.Alloc(200, "big", 0);
    void *speech = PLEXOAllocatorMemAlloc(300);
    void *next = g_PLEXOCoreAllocator.Alloc(16, "next", 0);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(speech, nullptr);
    EXPECT_FALSE(SlotPool::IsInPool(pPlexoSlotPools, big));
    EXPECT_FALSE(SlotPool::IsInPool(pPlexoSlotPools, speech));
    EXPECT_EQ(SoundProbe::PoolOf(big), "audio pool");
    EXPECT_EQ(SoundProbe::PoolOf(speech), "audio pool");
    EXPECT_TRUE(AllBytes(big, 200, 0));
    EXPECT_TRUE(AllBytes(speech, 300, 0));
    // Two slots for four requests: before and next hold them, while big and speech count as none.
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 2);
    EXPECT_EQ(pPlexoSlotPools->GetSlotNumber(next), pPlexoSlotPools->GetSlotNumber(before) + 1);
    EXPECT_NE(log.Text().find("PLEXO: 200 bytes for \"big\""), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("PLEXO: 300 bytes"), std::string::npos) << log.Text();

    // Filling the large blocks leaves both neighbouring slots as they were handed out.
    memset(big, 0xAB, 200);
    memset(speech, 0xCD, 300);
    EXPECT_TRUE(AllBytes(before, nPlexoSlotPoolSizes, 0));
    EXPECT_TRUE(AllBytes(next, nPlexoSlotPoolSizes, 0));

    // The count is taken while both large blocks are still held, so freeing them must raise it.
    // The slot count stays at 2, which shows that each free went to the pool its block came from.
    int free = bCountFreeMemory(AudioMemoryPool);
    g_PLEXOCoreAllocator.Free(big, 0);
    PLEXOAllocatorMemFree(speech);
    EXPECT_GT(bCountFreeMemory(AudioMemoryPool), free);
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 2);
    g_PLEXOCoreAllocator.Free(before, 0);
    g_PLEXOCoreAllocator.Free(next, 0);
    // A null pointer is accepted and leaves the slot count at 0, not below it.
    g_PLEXOCoreAllocator.Free(nullptr, 0);
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 0);
}

TEST_F(PlexoSlotTest, AlignedFormPassesTheCurrentLabel)
{
    testsupport::ReportLog log;
    g_pcsPLEXOAllocString = "SOUND";
    // The name argument is dropped in this form; the report carries g_pcsPLEXOAllocString instead.
    // 500 bytes are too many for a slot, and that is what gets the request reported so that the
    // label can be read.
    void *big = g_PLEXOCoreAllocator.Alloc(500, "ignored", 1, 64, 0);
    EXPECT_NE(log.Text().find("500 bytes for \"SOUND\""), std::string::npos) << log.Text();
    g_PLEXOCoreAllocator.Free(big, 500);
}

TEST_F(AudioTest, WayloomAllocatorTakesTheTopEndAndCountsReferences)
{
    // The global allocator starts with one reference, so AddRef gives 2 and Release goes back to
    // 1. It must not be released further, as reaching 0 destroys the object.
    EXPECT_EQ(gWL_MemoryAllocator.AddRef(), 2);
    EXPECT_EQ(gWL_MemoryAllocator.Release(), 1);
    EXPECT_EQ(gWL_MemoryAllocator.mRefcount, 1);
    void *bottom = gAudioMemoryManager.AllocateMemory(64, "bottom", false);
    void *top = gAudioMemoryManager.AllocateMemory(64, "top", true);
    void *wl = gWL_MemoryAllocator.Alloc(64, nullptr);
    ASSERT_NE(wl, nullptr);
    EXPECT_EQ(SoundProbe::PoolOf(wl), "audio pool");
    // Beside the other top-end block, away from the bottom one.
    auto d = [](void *a, void *b)
    {
        return reinterpret_cast<intptr_t>(a) > reinterpret_cast<intptr_t>(b)
                   ? reinterpret_cast<intptr_t>(a) - reinterpret_cast<intptr_t>(b)
                   : reinterpret_cast<intptr_t>(b) - reinterpret_cast<intptr_t>(a);
    };
    // Being nearer to the top block than to the bottom one is enough to show the end used, without
    // relying on header sizes.
    EXPECT_LT(d(wl, top), d(wl, bottom));
    gWL_MemoryAllocator.Free(wl, 64);
    gAudioMemoryManager.FreeMemory(top);
    gAudioMemoryManager.FreeMemory(bottom);

    // A heap instance is destroyed at its last release.
    auto *own = new WL_Allocator;
    EXPECT_EQ(own->Release(), 0);
}
} // namespace
