/*
 * Checks the per-frame allocator, which hands out memory from one of two buffers by moving a
 * position forward and frees nothing singly. A swap makes the other buffer current and starts it
 * from the beginning, so a block survives the frame after its own and is reused in the one after
 * that. The allocator's state is global; the fixture saves it, installs two small buffers and
 * restores it.
 */
#include "render/frame_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Two small buffers of the frame memory in place of the program's, put back afterwards.
class FrameMemory : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::memcpy(savedBuffers, FrameMemoryBuffer, sizeof(savedBuffers));
        savedSize = FrameMemoryBufferSize;
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        savedFailed = FrameMallocFailed;
        savedAmount = FrameMallocFailAmount;
        FrameMallocFailed = 0;
        FrameMallocFailAmount = 0;
        eAllocateFrameMallocBuffers(kSize);
        // A swap exchanges the two entries of FrameMemoryBuffer, so separate copies are kept for
        // releasing the buffers whatever order a test leaves them in.
        ours[0] = FrameMemoryBuffer[0];
        ours[1] = FrameMemoryBuffer[1];
    }
    void TearDown() override
    {
        delete[] ours[0];
        delete[] ours[1];
        std::memcpy(FrameMemoryBuffer, savedBuffers, sizeof(savedBuffers));
        FrameMemoryBufferSize = savedSize;
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        FrameMallocFailed = savedFailed;
        FrameMallocFailAmount = savedAmount;
    }

    // 2 x 128 bytes: an odd size rounds each half down to 16 bytes.
    static constexpr unsigned int kSize = 2 * 128 + 40;
    unsigned char *ours[2] = {};
    unsigned char *savedBuffers[2] = {};
    unsigned int savedSize = 0;
    unsigned char *savedPos = nullptr;
    unsigned char *savedEnd = nullptr;
    int savedFailed = 0;
    int savedAmount = 0;
};

TEST_F(FrameMemory, HalvesAreRoundedToSixteenBytesAndTheFirstIsCurrent)
{
    EXPECT_EQ(FrameMemoryBufferSize, 144u); // (296 / 2) & ~15
    EXPECT_EQ(CurrentBufferPos, FrameMemoryBuffer[0]);
    EXPECT_EQ(CurrentBufferEnd, FrameMemoryBuffer[0] + 144);
    EXPECT_NE(FrameMemoryBuffer[0], FrameMemoryBuffer[1]);
}

TEST_F(FrameMemory, RequestEndingExactlyAtTheEndIsRefusedAndCountedUntilTheSwap)
{
    void *first = eFrameMalloc(64);
    ASSERT_EQ(first, FrameMemoryBuffer[0]);
    EXPECT_NE(eFrameMalloc(64), nullptr); // ends at 128 of 144
    EXPECT_EQ(eFrameMalloc(16), nullptr) << "the new position must lie strictly below the end";
    EXPECT_EQ(eFrameMalloc(32), nullptr);
    // The flag stays at 1 after two refusals, while the amount adds up the refused sizes, 16 + 32.
    EXPECT_EQ(FrameMallocFailed, 1);
    EXPECT_EQ(FrameMallocFailAmount, 48);
    EXPECT_EQ(CurrentBufferPos, FrameMemoryBuffer[0] + 128) << "refusals take nothing";

    eSwapFrameMallocBuffers();
    EXPECT_EQ(FrameMallocFailed, 0);
    EXPECT_EQ(FrameMallocFailAmount, 0);
    // The whole other buffer is free: everything but the last byte's worth fits.
    EXPECT_EQ(eFrameMalloc(128), FrameMemoryBuffer[0]);
    EXPECT_EQ(FrameMemoryBuffer[0], ours[1]);
}

TEST_F(FrameMemory, FrameNIsUntouchedInNPlusOneAndReusedInNPlusTwo)
{
    // The first block of the buffer, so its address is also where the buffer starts again two
    // swaps later.
    auto *frameN = static_cast<unsigned char *>(eFrameMalloc(64));
    ASSERT_NE(frameN, nullptr);
    std::memset(frameN, 0xA5, 64);

    eSwapFrameMallocBuffers();
    // Frame N+1 takes all it can and writes over it.
    for (void *block; (block = eFrameMalloc(16)) != nullptr;)
    {
        EXPECT_FALSE(block >= frameN && block < frameN + 64);
        std::memset(block, 0x5A, 16);
    }
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(frameN[i], 0xA5) << "byte " << i;

    eSwapFrameMallocBuffers();
    EXPECT_EQ(eFrameMalloc(64), frameN);
}

TEST_F(FrameMemory, NoBuffersRefuseEverything)
{
    delete[] ours[0];
    delete[] ours[1];
    // Cleared so that TearDown does not release the buffers a second time; delete[] on null does
    // nothing.
    ours[0] = ours[1] = nullptr;
    FrameMemoryBuffer[0] = FrameMemoryBuffer[1] = nullptr;
    CurrentBufferPos = CurrentBufferEnd = nullptr;
    EXPECT_EQ(eFrameMalloc(16), nullptr);
    EXPECT_EQ(FrameMallocFailAmount, 16);
}
} // namespace
