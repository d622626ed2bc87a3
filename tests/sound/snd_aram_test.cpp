/*
 * Exercises the auxiliary RAM side of the sound library: the block allocator, the DMA queue that
 * copies data into that RAM, and the shut-down that empties the queue. The allocator tests size
 * the record table first, lay a pool over it, and read sndaram directly to see block numbers and
 * record order. The DMA tests hold the host queue so that transfers stay pending, set
 * sndgs.audiotick by hand, then release the queue and compare the bytes that arrived. Release has
 * to come before any wait for completion, because a held request stays in the pending count.
 */
#include "host/ar.h"
#include "host/arq.h"
#include "host/os_internal.h"
#include "snd_fixture.h"
#include "sound/snd_aram.h"
#include "support/eventually.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using sndtest::SoundTest;

class SndAramAlloc : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        HeapOnly(kHeapSize);
    }
    void TearDown() override
    {
        SNDARAM_restore();
        SoundTest::TearDown();
    }
};

TEST_F(SndAramAlloc, PoolStartsAtTheFirstWholeBlock)
{
    SNDARAM_init(8);
    SNDARAM_setpool(0x100, 0x1000);
    // The bounds are kept as 32-byte block numbers: 0x100 / 32 = 8 for the start and 0x1100 / 32 =
    // 136 for the end.
    EXPECT_EQ(sndaram.startaddr, 8u);
    EXPECT_EQ(sndaram.endaddr, 0x1100u / 32);
    EXPECT_EQ(SNDARAM_alloc(32), 0x100u);
    EXPECT_EQ(SNDARAM_alloc(33), 0x120u); // two blocks
    EXPECT_EQ(SNDARAM_alloc(1), 0x160u);

    // An address below 32 starts the pool at block 1; an unaligned one rounds up.
    SNDARAM_setpool(0, 0x1000);
    // Address 0 is what SNDARAM_alloc returns for a refusal, so block 0 can't be given out as
    // memory.
    EXPECT_EQ(sndaram.startaddr, 1u);
    SNDARAM_setpool(0x101, 0x1000);
    EXPECT_EQ(sndaram.startaddr, 9u);
}

TEST_F(SndAramAlloc, FirstFitReusesTheLowestGap)
{
    SNDARAM_init(8);
    SNDARAM_setpool(0x1000, 0x1000);
    // The blocks land at 0x1000, 0x1040, 0x1080 and 0x10E0. Freeing c and a therefore leaves a
    // 64-byte gap below a 96-byte one, with b and d keeping the gaps from merging with their
    // neighbours.
    uint32_t a = SNDARAM_alloc(64), b = SNDARAM_alloc(64), c = SNDARAM_alloc(96), d = SNDARAM_alloc(64);
    ASSERT_EQ(b, a + 64);
    ASSERT_EQ(d, c + 96);
    SNDARAM_free(c);
    SNDARAM_free(a);
    EXPECT_EQ(SNDARAM_alloc(96), c); // too big for a's gap
    EXPECT_EQ(SNDARAM_alloc(32), a); // the lowest gap that fits
    EXPECT_EQ(SNDARAM_alloc(32), a + 32);
    // The records stay sorted by address.
    for (int k = 1; k < sndaram.numallocs; ++k)
        EXPECT_LT(sndaram.pr[k - 1].addr, sndaram.pr[k].addr);

    // Freeing an address that was never given out changes nothing.
    std::vector<SNDARAMREC> before(sndaram.pr, sndaram.pr + sndaram.numallocs);
    // d + 64 is free space inside the pool and 0x7000 lies outside it, so neither address matches
    // a record.
    SNDARAM_free(d + 64);
    SNDARAM_free(0x7000);
    ASSERT_EQ(sndaram.numallocs, before.size());
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(sndaram.pr[k].addr, before[k].addr);
}

TEST_F(SndAramAlloc, RefusalsAndLargestFreeRun)
{
    SNDARAM_init(3);
    SNDARAM_setpool(0x1000, 0x400);
    EXPECT_EQ(SNDARAM_alloc(0x401), 0u); // larger than the pool
    uint32_t a = SNDARAM_alloc(0x100);
    uint32_t b = SNDARAM_alloc(0x80);
    uint32_t c = SNDARAM_alloc(0x40);
    EXPECT_EQ(SNDARAM_alloc(32), 0u); // the record table is full
    SNDARAM_free(a);
    uint32_t addr = 0;
    // The tail from 0x11C0 to the pool end at 0x1400 is 0x240 bytes, which beats the 0x100 bytes
    // freed at a.
    EXPECT_EQ(SNDARAM_largestfree(&addr), 0x400 - 0x100 - 0x80 - 0x40);
    EXPECT_EQ(addr, c + 0x40);
    SNDARAM_free(c);
    EXPECT_EQ(SNDARAM_largestfree(&addr), 0x400 - 0x100 - 0x80);
    EXPECT_EQ(addr, b + 0x80);

    // Shrinking the pool cuts the gaps to it.
    EXPECT_EQ(SNDPLATFORM_memlimits(0x1000, 0x1200), 0);
    // The second limit is an end address, not a length as in SNDARAM_setpool. With the end at
    // 0x1200 the tail behind b shrinks to 0x1200 - 0x1180 = 0x80, so a's gap of 0x100 is now the
    // largest.
    EXPECT_EQ(SNDPLATFORM_memlargestunused(reinterpret_cast<int *>(&addr)), 0x100);
    EXPECT_EQ(addr, 0x1000u);
}

// The hooks are lambdas without captures, so they can report what they received only through
// variables of static storage.
uint32_t gHookSize = 0;
uint32_t gHookFreed = 0;

TEST_F(SndAramAlloc, ProgramHooksReplaceTheAllocator)
{
    SNDARAM_init(4);
    SNDARAM_setpool(0x1000, 0x1000);
    EXPECT_EQ(SNDPLATFORM_memalloc(0, 40), 0x1000u);
    sndgs.sso.vec.aramalloc = [](int size) -> uint32_t
    {
        gHookSize = static_cast<uint32_t>(size);
        return 0x555000;
    };
    sndgs.sso.vec.aramfree = [](uint32_t addr) { gHookFreed = addr; };
    EXPECT_EQ(SNDPLATFORM_memalloc(0, 40), 0x555000u);
    EXPECT_EQ(gHookSize, 64u); // rounded to whole blocks
    // This block came from the built-in allocator before the hooks were set, yet the free goes to
    // the hook: the choice is made at the call, not by who owns the address.
    SNDPLATFORM_memfree(0, 0x1000);
    EXPECT_EQ(gHookFreed, 0x1000u);
    EXPECT_EQ(sndaram.numallocs, 1); // the allocator's own record stays
}

// ---- DMA ----

class SndAramDma : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ARInit(nullptr, 0);
        ARQInit();
        ARQHostHoldRequests(false);
        SNDDRV_initdma();
    }
    void TearDown() override
    {
        // A test may end with the queue still held; waiting without this release would use up the
        // full 30 seconds.
        ARQHostHoldRequests(false);
        WaitAllDone();
        SoundTest::TearDown();
    }
    void WaitAllDone()
    {
        EXPECT_TRUE(testsupport::Eventually([] { return ARQHostPendingCount() == 0; }, std::chrono::seconds(30)))
            << ARQHostPendingCount() << " transfers never finished";
    }
    static bool Landed(uint32_t addr, const std::vector<uint8_t> &bytes)
    {
        return memcmp(HostARAMData() + addr, bytes.data(), bytes.size()) == 0;
    }
};

// Byte i is i * 7 + seed modulo 256, so seed 3 gives 3, 10, 17. Since 7 is odd, no value repeats
// within 256 bytes, and a shifted or partial copy shows up in the comparison.
std::vector<uint8_t> Pattern(int n, int seed)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + seed);
    return v;
}

TEST_F(SndAramDma, HandlesCountFromZeroAndDataLands)
{
    auto a = Pattern(64, 1), b = Pattern(96, 2);
    EXPECT_EQ(SNDPLATFORM_download(0, a.data(), 0x10000, 64), 0);
    EXPECT_EQ(SNDPLATFORM_download(0, b.data(), 0x10040, 96), 1);
    WaitAllDone();
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(0), 1);
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(1), 1);
    EXPECT_TRUE(Landed(0x10000, a));
    EXPECT_TRUE(Landed(0x10040, b));
}

TEST_F(SndAramDma, StalledTransferIsPostedAgainInItsSlot)
{
    auto a = Pattern(32, 3);
    ARQHostHoldRequests(true);
    sndgs.audiotick = 1000;
    int h = SNDPLATFORM_download(0, a.data(), 0x20000, 32);
    int slot = SNDDRV_dmaslotof(h);
    ASSERT_GE(slot, 0);
    sndgs.audiotick = 1200; // 200 ticks: still within the limit
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(h), 0);
    EXPECT_EQ(snddrvdma.dmablocks[slot].tick, 1000u);
    // Now 201 ticks have passed, one over the limit. The poll itself notices the stall and posts
    // the transfer again, so the handle and slot stay the same.
    sndgs.audiotick = 1201;
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(h), 0);
    EXPECT_EQ(SNDDRV_dmaslotof(h), slot);
    EXPECT_EQ(snddrvdma.dmablocks[slot].tick, 1201u); // posted again, the watchdog restarts
    // Still one request: the repeat takes the place of the stalled one and isn't queued beside it.
    EXPECT_EQ(ARQHostPendingCount(), 1u);
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(h), 0);
    ARQHostHoldRequests(false);
    WaitAllDone();
    EXPECT_EQ(SNDPLATFORM_downloadcomplete(h), 1);
    EXPECT_EQ(snddrvdma.dmatransferred.load(), h);
    EXPECT_TRUE(Landed(0x20000, a));
}

TEST_F(SndAramDma, SixtyFifthTransferWaitsForASlot)
{
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < 65; ++i)
        data.push_back(Pattern(32, i));
    ARQHostHoldRequests(true);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(SNDPLATFORM_download(0, data[i].data(), 0x30000 + 32 * i, 32), i);
    std::atomic<bool> posted{false};
    // The 65th call blocks until a slot is free, so it needs its own thread while this one keeps
    // control of the hold.
    std::thread poster(
        [&]
        {
            SNDPLATFORM_download(0, data[64].data(), 0x30000 + 32 * 64, 32);
            posted = true;
        });
    // Testing posted as well ends the wait at once if the call doesn't block; the next check then
    // reports it.
    EXPECT_TRUE(testsupport::Eventually([&] { return posted || HostSchedWaiters(&snddrvdma.slotfreed) == 1; }))
        << "the poster never reached the slot wait";
    EXPECT_FALSE(posted.load()); // every slot is busy
    ARQHostHoldRequests(false);
    // Joining first makes sure the last transfer has been issued before the pending count is
    // watched for zero.
    poster.join();
    WaitAllDone();
    for (int i = 0; i < 65; ++i)
    {
        EXPECT_EQ(SNDPLATFORM_downloadcomplete(i), 1) << i;
        EXPECT_TRUE(Landed(0x30000 + 32 * i, data[i])) << i;
    }
}

TEST_F(SndAramDma, ShutDownWithdrawsQueuedTransfers)
{
    auto a = Pattern(32, 9);
    // Clearing the target keeps bytes left by an earlier transfer from looking like a copy made
    // here.
    std::memset(HostARAMData() + 0x40000, 0, 32);
    ARQHostHoldRequests(true);
    int h = SNDPLATFORM_download(0, a.data(), 0x40000, 32);
    ASSERT_GE(SNDDRV_dmaslotof(h), 0);
    ASSERT_EQ(ARQHostPendingCount(), 1u);
    SNDDRV_canceldma();
    EXPECT_EQ(ARQHostPendingCount(), 0u);
    EXPECT_EQ(SNDDRV_dmaslotof(h), -1);
    ARQHostHoldRequests(false);
    WaitAllDone();
    EXPECT_FALSE(Landed(0x40000, a)); // the source may already be gone: nothing is copied
}

// The library's own shut-down withdraws its transfers before the caller takes its memory back.
class SndShutDown : public SoundTest
{
};

TEST_F(SndShutDown, RestoreLeavesNoTransferQueued)
{
    Start();
    ARQHostHoldRequests(true);
    std::vector<uint8_t> a(64, 0x5A);
    SNDPLATFORM_download(0, a.data(), 0x40000, 64);
    EXPECT_GE(ARQHostPendingCount(), 1u);
    SNDSYS_restore();
    EXPECT_EQ(ARQHostPendingCount(), 0u);
    // The hold belongs to the host queue and this fixture adds no TearDown to lift it, so it is
    // lifted here.
    ARQHostHoldRequests(false);
}
} // namespace
