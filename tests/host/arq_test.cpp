/*
 * Exercises queued copies between main and auxiliary RAM: their order, withdrawal, bad ranges, and
 * the flush at the start of an audio frame. Requests finish by calling Done, which records the
 * owner in gDone. Most cases hold the queue while they post, release it, and then wait on
 * DoneCount before they look at the memory.
 */
#include "host/ar.h"
#include "host/arq.h"
#include "host/ax.h"
#include "host/os_interrupt.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// TearDown clears 0x10000 bytes from here, so test data that should not outlast its case has to
// stay within that range.
constexpr u32 kFixtureBase = 0x300000;

struct Completion
{
    u32 owner;
    bool locked;
};
// Shared between the code that completes requests and the test, so Done and DoneCount touch it
// with interrupts disabled. The tests read it directly only once the expected number of
// completions has arrived.
std::vector<Completion> gDone;

void Done(ARQRequest *r)
{
    // Holding the interrupt lock: a nested disable reports it was already off.
    BOOL level = OSDisableInterrupts();
    gDone.push_back({r->owner, level == 0});
    OSRestoreInterrupts(level);
}

u32 DoneCount()
{
    BOOL level = OSDisableInterrupts();
    u32 n = static_cast<u32>(gDone.size());
    OSRestoreInterrupts(level);
    return n;
}

class ARQTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ARInit(nullptr, 0);
        ARQInit();
        gDone.clear();
    }
    void TearDown() override
    {
        // Release before waiting: with the hold still on, queued requests would never drain. The
        // memory is cleared last, so no late copy can write into it afterwards.
        ARQHostHoldRequests(false);
        EXPECT_TRUE(testsupport::Eventually([] { return ARQHostPendingCount() == 0; }));
        std::memset(HostARAMData() + kFixtureBase, 0, 0x10000);
    }
};

TEST_F(ARQTest, HeldRequestsCompleteHighPriorityFirstOnceEachWithTheirOwner)
{
    static u8 source[4][64];
    for (int k = 0; k < 4; ++k)
        std::memset(source[k], 0x10 + k, sizeof(source[k]));
    ARQRequest r[4];
    ARQHostHoldRequests(true);
    const u32 priority[4] = {ARQ_PRIORITY_LOW, ARQ_PRIORITY_HIGH, ARQ_PRIORITY_LOW, ARQ_PRIORITY_HIGH};
    for (u32 k = 0; k < 4; ++k)
        ARQPostRequest(&r[k], 100 + k, ARQ_TYPE_MRAM_TO_ARAM, priority[k], reinterpret_cast<uintptr_t>(source[k]),
                       kFixtureBase + 64 * k, 64, Done);
    EXPECT_EQ(ARQHostPendingCount(), 4u);
    // Held: neither the DMA thread nor a frame's first step moves them.
    ARQHostCompleteQueued();
    EXPECT_EQ(DoneCount(), 0u);
    EXPECT_EQ(HostARAMData()[kFixtureBase], 0);

    ARQHostHoldRequests(false);
    ASSERT_TRUE(testsupport::Eventually([] { return DoneCount() == 4; }));
    std::vector<u32> order;
    for (const Completion &c : gDone)
    {
        order.push_back(c.owner);
        EXPECT_TRUE(c.locked);
    }
    // The posts were low, high, low, high for owners 100 to 103. Both high ones go first, and
    // within a priority the order of posting is kept.
    EXPECT_EQ(order, (std::vector<u32>{101, 103, 100, 102}));
    // Checks the last byte of each 64-byte block, which a copy that stopped short would leave
    // unset.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(HostARAMData()[kFixtureBase + 64 * k + 63], 0x10 + k);

    // And back to main RAM.
    static u8 back[64];
    ARQRequest up;
    // In this direction the source is the auxiliary offset and the destination is the pointer.
    // Offset 128 is the start of the third block, which was filled with 0x12.
    ARQPostRequest(&up, 7, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_HIGH, kFixtureBase + 128,
                   reinterpret_cast<uintptr_t>(back), 64, Done);
    ASSERT_TRUE(testsupport::Eventually([] { return DoneCount() == 5; }));
    EXPECT_EQ(back[0], 0x12);
}

TEST_F(ARQTest, WithdrawnRequestsNeverCompleteAndBadRangesCopyNothing)
{
    static u8 source[32];
    std::memset(source, 0x5A, sizeof(source));
    ARQRequest a, b;
    ARQHostHoldRequests(true);
    ARQPostRequest(&a, 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source),
                   kFixtureBase, 32, Done);
    EXPECT_TRUE(ARQRemoveRequest(&a));
    EXPECT_FALSE(ARQRemoveRequest(&a));
    EXPECT_EQ(ARQHostPendingCount(), 0u);
    // Posted again (as after a stall): queued once, completes once.
    ARQPostRequest(&a, 2, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source),
                   kFixtureBase, 32, Done);
    // The same request object is still queued here, so this post must not add a second entry.
    ARQPostRequest(&a, 2, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source),
                   kFixtureBase, 32, Done);
    EXPECT_EQ(ARQHostPendingCount(), 1u);
    // Past the end of auxiliary RAM: refused, yet completed.
    ARQPostRequest(&b, 3, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source),
                   ARGetSize() - 16, 32, Done);
    ARQHostHoldRequests(false);
    ASSERT_TRUE(testsupport::Eventually([] { return DoneCount() == 2; }));
    EXPECT_EQ(gDone[0].owner, 2u);
    EXPECT_EQ(gDone[1].owner, 3u);
    EXPECT_EQ(HostARAMData()[kFixtureBase + 31], 0x5A);
    // Only 16 of the 32 bytes would fit. Had those been copied, this last byte would hold 0x5A, so
    // the whole transfer must be refused.
    EXPECT_EQ(HostARAMData()[ARGetSize() - 1], 0);
}

TEST_F(ARQTest, AFrameFirstCompletesWhatIsQueuedSoItsVoicesPlayTheData)
{
    AXHostStopClock(true);
    AXInit();
    static u8 be[128]; // 0x1234 in the console's byte order
    for (int i = 0; i < 64; ++i)
    {
        be[2 * i] = 0x12;
        be[2 * i + 1] = 0x34;
    }
    ARQRequest r;
    std::vector<s16> out;
    // Keeps one number per frame, the left sample at index 20, since left and right alternate in
    // the buffer.
    AXHostSetFrameTap([](const s16 *stereo, u32, void *ctx) { static_cast<std::vector<s16> *>(ctx)->push_back(stereo[40]); },
                      &out);
    AXVPB *v = AXAcquireVoice(10, nullptr, 0);
    _AXPBADPCM pcm{};
    pcm.gain = 0x800;
    _AXPBADDR addr{};
    addr.format = AX_PB_FORMAT_PCM16;
    addr.loopFlag = 1;
    // PCM16 addresses count 16-bit words, so the byte offset is halved: 0x300000 becomes 0x180000,
    // split into 0x18 and 0.
    u32 start = kFixtureBase / 2;
    addr.loopAddressHi = addr.currentAddressHi = static_cast<u16>(start >> 16);
    addr.loopAddressLo = addr.currentAddressLo = static_cast<u16>(start);
    addr.endAddressHi = static_cast<u16>((start + 63) >> 16);
    addr.endAddressLo = static_cast<u16>(start + 63);
    AXSetVoiceAdpcm(v, &pcm);
    AXSetVoiceAddr(v, &addr);
    v->pb.ve.currentVolume = 0x8000;
    v->pb.mix.vL = 0x8000;
    v->pb.mixerCtrl = AX_PB_MIXCTRL_L;
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    // Posted after the voice is already running and with no wait before the frame. The sample can
    // only be right if the frame finishes the copy before it mixes.
    ARQPostRequest(&r, 9, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(be), kFixtureBase,
                   128, Done);
    AXHostPumpFrames(1);
    AXHostSetFrameTap(nullptr, nullptr);
    AXQuit();
    AXHostStopClock(false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 0x1234);
    EXPECT_EQ(DoneCount(), 1u);
}
} // namespace
