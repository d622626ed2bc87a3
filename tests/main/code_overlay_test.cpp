/*
 * Takes the overlay region through front-end loads, race loads and unloads over an in-memory file
 * device, checking the region's bytes, the pool number and the flags after each step. A test
 * starts with the region and the mirror file both holding the resident image. The overlay is then
 * lent out as a memory pool that takes pool-0 requests, and must come back as the same bytes. A
 * read-back is queued and completes only as the queue is serviced, whereas the first load's check
 * is done before the call returns.
 */
#include "main/code_overlay.h"

#include "base/memory_pool.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Has to be the name the overlay code opens: the tests count opens and reads by it, and an
// expected count of zero would pass with a wrong name.
const char kMirror[] = "Frontend/CodeOverlayRelease.bin";

// The expected bytes, fetched anew rather than taken from the region, so they hold even after a
// pool has overwritten it.
std::vector<uint8_t> ResidentImage()
{
    std::vector<uint8_t> image(CODE_OVERLAY_SIZE);
    GetCodeOverlayResidentImage(image.data());
    return image;
}

// A copy, so a snapshot taken before a call can be compared with the region after it.
std::vector<uint8_t> Region()
{
    return std::vector<uint8_t>(CodeOverlayStart, CodeOverlayEnd);
}

// The overlay over the memory device, starting resident before the first front-end load.
// Tear-down closes the pool, puts the region's bytes and the flags back.
class CodeOverlayTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        std::vector<uint8_t> image = ResidentImage();
        std::copy(image.begin(), image.end(), CodeOverlayStart);
        mem.Put(kMirror, image);
        EnableCodeOverlay = 1;
        EnableCodeOverlayDebuggingOnly = 0;
        CodeOverlayFirstTime = 1;
        CodeOverlayCallback = nullptr;
        // Reserved now: while the overlay is the overflow, new takes pool-0 memory from it.
        calls.reserve(8);
        // No test holds more than three blocks, so the vector never grows while the overlay is
        // lent out.
        held.reserve(8);
        sTest = this;
    }
    void TearDown() override
    {
        // A read still queued would write into the region and call back through sTest, so it
        // finishes before either is reset.
        BlockWhileQueuedFileBusy();
        // Blocks go before the unload: one still live in the overlay's pool would keep that pool
        // open and fail the assert below.
        for (void *p : held)
            bFree(p);
        CodeOverlayUnloadingGame();
        ASSERT_EQ(CodeOverlayMemoryPoolNumber, 0);
        // Only once the pool is closed, since its free list lies in these bytes.
        GetCodeOverlayResidentImage(CodeOverlayStart);
        EnableCodeOverlay = 1;
        EnableCodeOverlayDebuggingOnly = 0;
        CodeOverlayFirstTime = 1;
        CodeOverlayCallback = nullptr;
        sTest = nullptr;
        FileLayerTest::TearDown();
    }

    static void Loaded(int param) { sTest->calls.push_back(param); }

    // n counts the callbacks since set-up, not since this call: a test that already had one waits
    // for 2.
    bool ServiceUntilLoaded(size_t n)
    {
        return testsupport::Eventually(
            [&]
            {
                ServiceQueuedFiles();
                return calls.size() >= n;
            });
    }

    // A pool-0 block kept until tear-down.
    void *Hold(int size)
    {
        held.push_back(bMalloc(size, MAIN_MEMORY_POOL));
        return held.back();
    }

    std::vector<int> calls;
    std::vector<void *> held;
    // The load callback is a plain function given only an int, so it reaches the running fixture
    // through this pointer.
    static CodeOverlayTest *sTest;
};
CodeOverlayTest *CodeOverlayTest::sTest = nullptr;

struct FirstLoadCase
{
    const char *name;
    // From 0 up, the offset of the byte to change.
    int changedByte; // -1: the file is the overlay; -2: no file
    bool staysEnabled;
};

class CodeOverlayFirstLoad : public CodeOverlayTest, public ::testing::WithParamInterface<FirstLoadCase>
{
};

TEST_P(CodeOverlayFirstLoad, ComparesTheFileWithTheResidentOverlay)
{
    const FirstLoadCase &c = GetParam();
    std::vector<uint8_t> file = ResidentImage();
    // Flipping one bit makes the byte differ whatever its value.
    if (c.changedByte >= 0)
        file[size_t(c.changedByte)] ^= 1;
    if (c.changedByte == -2)
        mem.files.erase(kMirror);
    else
        mem.Put(kMirror, file);

    CodeOverlayLoadingFrontend(Loaded, 7);
    // No servicing comes before this, so the callback must have run inside the call.
    EXPECT_EQ(calls, std::vector<int>{7});
    EXPECT_EQ(CodeOverlayFirstTime, 0);
    EXPECT_EQ(EnableCodeOverlay, c.staysEnabled ? 1 : 0);
    EXPECT_EQ(Region(), ResidentImage()) << "the first load reads nothing into the region";

    // A disabled overlay is never lent out.
    CodeOverlayLoadingGame();
    EXPECT_EQ(CodeOverlayMemoryPoolNumber != 0, c.staysEnabled);
    if (!c.staysEnabled)
    {
        EXPECT_EQ(Region(), ResidentImage());
    }
}

// The last-byte case catches a compare that stops short of the end.
INSTANTIATE_TEST_SUITE_P(Files, CodeOverlayFirstLoad,
                         ::testing::Values(FirstLoadCase{"Identical", -1, true},
                                           FirstLoadCase{"OneByteDiffers", CODE_OVERLAY_SIZE / 2, false},
                                           FirstLoadCase{"LastByteDiffers", CODE_OVERLAY_SIZE - 1, false},
                                           FirstLoadCase{"Missing", -2, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeOverlayTest, RaceBeforeAnyFrontEndMakesThePoolWithoutCheck)
{
    CodeOverlayLoadingGame();
    EXPECT_EQ(CodeOverlayFirstTime, 0);
    // The race load clears the first-time flag without opening the file, so no later load makes
    // the check.
    EXPECT_EQ(mem.OpensOf(kMirror), 0);
    ASSERT_NE(CodeOverlayMemoryPoolNumber, 0);
    EXPECT_EQ(bGetMemoryPoolNum("CodeOverlay"), CodeOverlayMemoryPoolNumber);
}

TEST_F(CodeOverlayTest, PoolZeroOverflowsIntoTheOverlayOnlyUntilRaceStart)
{
    CodeOverlayLoadingGame();
    int pool = CodeOverlayMemoryPoolNumber;
    ASSERT_GT(pool, 0);
    const unsigned char *block = static_cast<unsigned char *>(Hold(0x1000));
    EXPECT_EQ(bGetMallocPool(block), pool);
    // CodeOverlayEnd is one past the last byte, so a block may end exactly on it.
    EXPECT_TRUE(block >= CodeOverlayStart && block + 0x1000 <= CodeOverlayEnd);
    // Larger than the overlay can take: the main pool serves it.
    EXPECT_EQ(bGetMallocPool(Hold(CODE_OVERLAY_SIZE)), MAIN_MEMORY_POOL);

    // What the race start does.
    bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1);
    // Much smaller than the block the overlay took above, so landing in the main pool shows the
    // overflow link is cut.
    EXPECT_EQ(bGetMallocPool(Hold(0x100)), MAIN_MEMORY_POOL);

    bFree(held[0]);
    // Dropped from the list as well, or tear-down would free it a second time.
    held.erase(held.begin());
    CodeOverlayUnloadingGame();
    EXPECT_EQ(CodeOverlayMemoryPoolNumber, 0);
    EXPECT_EQ(bGetMemoryPoolNum("CodeOverlay"), -1);
}

TEST_F(CodeOverlayTest, FrontEndAfterRegionUnloadReadsTheOverlayBack)
{
    CodeOverlayLoadingFrontend(nullptr, 0);
    ASSERT_EQ(EnableCodeOverlay, 1);
    CodeOverlayLoadingGame();
    ASSERT_NE(CodeOverlayMemoryPoolNumber, 0);
    bFree(bMalloc(0x2000, MAIN_MEMORY_POOL)); // the pool's free list now lies in the region
    bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1);
    CodeOverlayUnloadingGame();
    ASSERT_EQ(CodeOverlayMemoryPoolNumber, 0);
    // Guards the final comparison: with the region unchanged it would pass without any read.
    ASSERT_NE(Region(), ResidentImage());

    CodeOverlayLoadingFrontend(Loaded, 3);
    EXPECT_TRUE(calls.empty()) << "the caller does not wait for the read";
    ASSERT_TRUE(ServiceUntilLoaded(1));
    EXPECT_EQ(calls, std::vector<int>{3});
    EXPECT_EQ(CodeOverlayCallback, nullptr);
    EXPECT_EQ(Region(), ResidentImage());
}

TEST_F(CodeOverlayTest, LiveAllocationsAtUnloadKeepThePoolUntilFreed)
{
    // Made first: while the overlay is the overflow, every pool-0 request (new included) lands there.
    std::vector<uint8_t> scribble(0x400, 0x5A);
    CodeOverlayLoadingFrontend(nullptr, 0);
    CodeOverlayLoadingGame();
    int pool = CodeOverlayMemoryPoolNumber;
    void *live = bMalloc(0x400, MAIN_MEMORY_POOL);
    ASSERT_EQ(bGetMallocPool(live), pool);
    memcpy(live, scribble.data(), scribble.size());

    CodeOverlayUnloadingGame(); // reported, no halt
    EXPECT_EQ(CodeOverlayMemoryPoolNumber, pool);
    // The pool stays for the live block, but the link is cut so that no new pool-0 request joins
    // it.
    EXPECT_EQ(MemoryPoolInfoTable[MAIN_MEMORY_POOL].OverflowPoolNumber, -1);

    // The front end comes back while the block lives: no read-back over it.
    CodeOverlayLoadingFrontend(Loaded, 1);
    EXPECT_EQ(calls, std::vector<int>{1});
    // Lets a wrongly queued read land before the block's bytes are compared.
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(memcmp(live, scribble.data(), scribble.size()), 0);
    EXPECT_EQ(std::count(mem.reads.begin(), mem.reads.end(), kMirror), 1) << "only the first load's check read";

    // Once freed, the next front-end load closes the pool and reads the region back.
    bFree(live);
    CodeOverlayLoadingFrontend(Loaded, 2);
    // Closed within the call, before the queued read is serviced.
    EXPECT_EQ(CodeOverlayMemoryPoolNumber, 0);
    ASSERT_TRUE(ServiceUntilLoaded(2));
    EXPECT_EQ(Region(), ResidentImage());
}

TEST_F(CodeOverlayTest, ReadBackNeedsAFileOfTheOverlaysSize)
{
    CodeOverlayLoadingFrontend(nullptr, 0);
    CodeOverlayLoadingGame();
    bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1);
    CodeOverlayUnloadingGame();
    std::vector<uint8_t> region = Region();
    std::vector<uint8_t> longer = ResidentImage();
    // One byte too long, with the rest identical, so only the size can rule the file out.
    longer.push_back(0);
    mem.Put(kMirror, longer);
    bFileFlushCachedFiles(); // the cached handle still knows the old size

    CodeOverlayLoadingFrontend(Loaded, 4);
    // The caller is still called back, at once, though nothing is read.
    EXPECT_EQ(calls, std::vector<int>{4});
    BlockWhileQueuedFileBusy();
    EXPECT_EQ(Region(), region) << "nothing was read into the region";
}

TEST_F(CodeOverlayTest, DebuggingModeFillsTheRegionInsteadOfMakingAPool)
{
    EnableCodeOverlay = 0;
    EnableCodeOverlayDebuggingOnly = 1;
    CodeOverlayLoadingGame();
    EXPECT_EQ(CodeOverlayMemoryPoolNumber, 0);
    std::vector<uint8_t> region = Region();
    std::vector<uint8_t> resident = ResidentImage();
    const uint8_t marker[4] = {0xEF, 0xBE, 0xAD, 0xDE};
    // Stops short of the last 8 bytes: for a 0x100-byte region the last word checked starts at
    // 0xF4.
    for (size_t i = 0; i < region.size() - 8; i += 4)
        ASSERT_EQ(memcmp(region.data() + i, marker, 4), 0) << "at " << i;
    EXPECT_EQ(memcmp(region.data() + region.size() - 8, resident.data() + resident.size() - 8, 8), 0)
        << "the last 8 bytes are not filled";
}
} // namespace
