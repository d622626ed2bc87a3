/*
 * Drives a TrackStreamer's memory handling without reading any data from disc: tests place
 * sections in a small pool by hand, call one step and check where the blocks end up. The fixture
 * owns the section table and hands it to the streamer, and it fills each loaded block with a
 * pattern so that a move can be checked byte by byte. Holes are made by placing spacers between
 * sections and freeing them afterwards. The tests cover planning and carrying out moves, giving up
 * or unloading sections when memory runs short, bundles, memory lent to other users and requests
 * to make space. The pool table, the forced method and the list of chunk events are global, so the
 * fixture checks or resets them around each test.
 */
#include "track/track_streamer.h"

#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/resource_file.h"
#include "render/display_frame.h"
#include "render/draw_sync.h"
#include "support/track_writer.h"
#include "track/ts_memory_pool.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int K = 1024;
constexpr uint32_t kMovedChunkId = 0x0003F0D7;

// One call of the test's chunk loader or unloader, noted in the order in which the calls come.
struct ChunkEvent
{
    char kind; // 'L' load, 'U' unload
    // Kept as a number and never followed, since the block may have moved away by the time a test
    // reads it.
    uintptr_t address;
    // The global offset as it stood during the call. It is zero again once the move is over, so it
    // has to be captured here.
    int movementOffset;
};
// Global because the loader and unloader are plain functions that receive nothing but the chunk.
std::vector<ChunkEvent> gChunkEvents;

int MovedChunkLoader(bChunk *chunk)
{
    gChunkEvents.push_back({'L', reinterpret_cast<uintptr_t>(chunk), ChunkMovementOffset});
    return 1;
}
int MovedChunkUnloader(bChunk *chunk)
{
    gChunkEvents.push_back({'U', reinterpret_cast<uintptr_t>(chunk), ChunkMovementOffset});
    return 1;
}
// Ties the id to the two functions above. As an object at namespace scope it exists before any
// test runs and stays for the whole program.
bChunkLoader gMovedChunkLoader(kMovedChunkId, MovedChunkLoader, MovedChunkUnloader);

// One block of the pool as a walk sees it.
using NodeImage = std::tuple<uintptr_t, int, bool, std::string>;

// A streamer of its own with a pool, a table of sections and a needed list built by hand.
class StreamingMemoryTest : public testing::Test
{
  protected:
    static constexpr int kPoolSize = 256 * K;

    void SetUp() override
    {
        // The pool's slot in these tables is global. A pool that an earlier test left open would
        // show up here and not as a puzzling failure later on.
        ASSERT_EQ(MemoryPoolInfoTable[TRACK_STREAMER_MEMORY_POOL].OverrideInfo, nullptr);
        ASSERT_EQ(MemoryPools[TRACK_STREAMER_MEMORY_POOL], nullptr);
        mStreamer = std::make_unique<TrackStreamer>();
        mStreamer->InitMemoryPool(kPoolSize);
        ASSERT_NE(mStreamer->pMemoryPool, nullptr);
        mSections.reserve(128); // pointers into it stay valid
        gChunkEvents.clear();
    }
    void TearDown() override
    {
        // The pool is closed while the streamer that owns it still exists; the check at the end
        // then confirms that the global slot was given back.
        mStreamer->CloseMemoryPool();
        mStreamer.reset();
        // One test forces a method through this global. Without the reset a later test would plan
        // its moves with that method too.
        ForceHoleFillerMethod = -1;
        gChunkEvents.clear();
        EXPECT_EQ(MemoryPoolInfoTable[TRACK_STREAMER_MEMORY_POOL].OverrideInfo, nullptr);
    }

    TSMemoryPool &Pool() { return *mStreamer->pMemoryPool; }
    // The pool's lowest address. Expected places are written as an offset from it, because the
    // pool itself lies somewhere else in each run.
    uintptr_t Base() const { return reinterpret_cast<uintptr_t>(mStreamer->pMemoryPoolMem); }

    // A section of the table; needed sections join the needed list too.
    TrackStreamingSection *Add(int number, int size, bool needed = true)
    {
        // The needed list and the tests hold addresses of elements, so the table must stay within
        // the capacity reserved in SetUp. Growing past it would move the sections.
        mSections.emplace_back(TrackStreamingSection{});
        TrackStreamingSection &s = mSections.back();
        s.SectionNumber = static_cast<short>(number);
        // The number's hundreds choose the letter and its last two digits follow without padding:
        // 101 gives A1, 2507 gives Y7 and 2500 gives Y0.
        bSPrintf(s.SectionName, "%c%d", GetSectionLetter(number), number % 100);
        s.Size = size;
        s.CompressedSize = size;
        // Marks the section as needed in the same sense as the list below. Sections added with
        // needed set to false may be unloaded to make room.
        s.CurrentlyVisible = needed ? 1 : 0;
        mStreamer->pTrackStreamingSections = mSections.data();
        mStreamer->NumTrackStreamingSections = static_cast<int>(mSections.size());
        if (needed)
            mStreamer->CurrentStreamingSections[mStreamer->NumCurrentStreamingSections++] = &s;
        return &s;
    }
    // Gives the section the next block from the bottom of the pool and marks its data.
    void Load(TrackStreamingSection *s, int status = LOADED)
    {
        // The block carries the section's name, by which a later walk through the pool can
        // recognise it.
        const uintptr_t block = Pool().Malloc(s->Size, s->SectionName, false, true, 0);
        // A failed assertion returns from Load alone; the calling test goes on with a section that
        // has no memory.
        ASSERT_NE(block, 0u);
        s->pMemory = reinterpret_cast<void *>(block);
        s->LoadedSize = s->Size;
        s->Status = status;
        // The fill byte comes from the section's number, 101 for section 101 and 102 for section
        // 102, so a block that received a neighbour's data is noticed.
        memset(s->pMemory, static_cast<int>(s->SectionNumber & 0x7F), static_cast<size_t>(s->Size));
    }
    // A gap: a block from the bottom given back after later blocks are placed.
    uintptr_t Spacer(int size) { return Pool().Malloc(size, "spacer", false, true, 0); }
    // Compares every loaded byte with the pattern that Load wrote. It does not suit a section
    // whose data a test has since overwritten, such as one given a chunk header.
    bool DataIntact(const TrackStreamingSection *s) const
    {
        const unsigned char *p = static_cast<const unsigned char *>(s->pMemory.Get());
        for (int i = 0; i < s->LoadedSize; ++i)
            if (p[i] != (s->SectionNumber & 0x7F))
                return false;
        return true;
    }
    // Copies the node list from the bottom of the pool upwards. Comparing two such copies reveals
    // any change in address, size, state or name; the names are copied too, so later edits to the
    // nodes don't reach an earlier copy.
    std::vector<NodeImage> Nodes()
    {
        std::vector<NodeImage> image;
        for (TSMemoryNode *n = Pool().GetFirstNode(); n; n = Pool().GetNextNode(true, n))
            image.emplace_back(n->Address, n->Size, n->Allocated, n->DebugName);
        return image;
    }

    std::unique_ptr<TrackStreamer> mStreamer;
    // The streamer merely points into this table, so TearDown destroys the streamer while the
    // table is still there.
    std::vector<TrackStreamingSection> mSections;
};

TEST_F(StreamingMemoryTest, ANeededSectionLargerThanEveryHoleIsPlacedAfterHoleFilling)
{
    // [A 64K][64K free][B 64K][64K free]: 128K free, none of it 96K in one block.
    TrackStreamingSection *a = Add(101, 64 * K);
    TrackStreamingSection *b = Add(102, 64 * K);
    TrackStreamingSection *c = Add(103, 96 * K);
    Load(a);
    const uintptr_t gap = Spacer(64 * K);
    Load(b);
    Pool().Free(gap);
    // The phase decides which sections the allocation looks at; in the regular phase these are
    // scenery sections such as A1 to A3.
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;

    EXPECT_TRUE(mStreamer->HandleMemoryAllocation());
    EXPECT_EQ(c->Status, ALLOCATED);
    ASSERT_NE(c->pMemory, nullptr);
    // Moving B from 128K to 192K joins the holes on both sides of it into 128K, from 64K to 192K,
    // and the 96K section fits there. One move is enough.
    EXPECT_EQ(mStreamer->NumSectionsMoved, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->pMemory.Get()), Base() + 192 * K); // slid to the top
    EXPECT_TRUE(DataIntact(a));
    EXPECT_TRUE(DataIntact(b));
    EXPECT_FALSE(mStreamer->CurrentZoneOutOfMemory);
    EXPECT_EQ(mStreamer->NumJettisonedSections, 0);
    // The margin is the pool less everything needed: 256K - (64K + 64K + 96K) = 32K.
    EXPECT_EQ(mStreamer->MemorySafetyMargin, 32 * K);
}

TEST_F(StreamingMemoryTest, JettisoningStopsOnceTheRestFits)
{
    // 300K needed in a 256K pool: the first of two equal scenery sections goes.
    TrackStreamingSection *first = Add(101, 200 * K);
    TrackStreamingSection *second = Add(102, 100 * K);
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;

    EXPECT_TRUE(mStreamer->HandleMemoryAllocation());
    ASSERT_EQ(mStreamer->NumJettisonedSections, 1);
    EXPECT_EQ(mStreamer->JettisonedSections[0], first);
    EXPECT_EQ(first->CurrentlyVisible, 0);
    EXPECT_EQ(second->Status, ALLOCATED);
    EXPECT_TRUE(mStreamer->CurrentZoneOutOfMemory);
    // The margin goes negative when the needs exceed the pool. The 156K are what the second
    // section leaves of 256K, and the first would have taken 200K of it: -44K.
    EXPECT_EQ(mStreamer->MemorySafetyMargin, 156 * K - 200 * K);
    mStreamer->FreeSectionMemory();
}

TEST_F(StreamingMemoryTest, APoolWhoseFreeMemoryIsOneBlockPlansNoMoves)
{
    Load(Add(101, 64 * K));
    Load(Add(102, 64 * K));
    // Slightly more than the one free block, so no plan can end at once because the target is
    // already met.
    const int target = Pool().GetLargestFreeBlock() + 128;
    for (int method = 1; method <= 5; ++method)
    {
        HoleMovement moves[MAX_HOLE_MOVEMENTS];
        // Starts at -1, so the 0 expected below proves that the amount is written even when
        // nothing is to be moved.
        int amount = -1;
        EXPECT_EQ(mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, method, target, &amount, 0x7FFFFFFF), 0)
            << method;
        EXPECT_EQ(amount, 0) << method;
    }
    EXPECT_FALSE(mStreamer->DoHoleFilling(target));
}

TEST_F(StreamingMemoryTest, ALentBlockBetweenHolesStopsHoleFilling)
{
    TrackStreamingSection *a = Add(101, 32 * K);
    // Places A at 0 to 32K. The gap then takes 32K to 64K and the lent block 64K to 96K, so the
    // lent block sits right above a hole once the gap is freed.
    Load(a);
    const uintptr_t gap = Spacer(32 * K);
    const uintptr_t lent = Pool().Malloc(32 * K, "lent", false, true, 0);
    Pool().Free(gap);
    const std::vector<NodeImage> before = Nodes();

    const char *name = nullptr;
    // Lent memory is an allocated block that no section claims. The name returned is that of a
    // lent block with a hole below it, as this is the one that blocks compaction.
    EXPECT_EQ(mStreamer->CountUserAllocations(&name), 32 * K);
    EXPECT_STREQ(name, "lent");
    EXPECT_FALSE(mStreamer->DoHoleFilling(200 * K));
    // The failed attempt must not have shifted anything: the node list is still the one recorded
    // before it.
    EXPECT_EQ(Nodes(), before);

    // Lent memory with no hole below it does not stand in the way; it is still counted.
    Pool().Free(lent);
    TrackStreamingSection *b = Add(102, 32 * K);
    Load(b); // into the gap above A
    Pool().Malloc(32 * K, "lent", false, true, 0);
    EXPECT_EQ(mStreamer->CountUserAllocations(&name), 32 * K);
    // The variable still held the earlier name, so the null shows that the call writes it even
    // when no lent block stands in the way.
    EXPECT_EQ(name, nullptr);
}

TEST_F(StreamingMemoryTest, PlanningLeavesTheNodeListExactlyAsItWas)
{
    // Sections of several sizes with holes between them, one lent block at the bottom.
    Pool().Malloc(8 * K, "lent at the bottom", false, true, 0);
    std::vector<uintptr_t> gaps;
    // Section i takes 4 + 3i K and the spacer above it 2 + i K. The sections add up to 116K and
    // the spacers to 44K; with the 8K at the bottom that is 168K of the pool's 256K.
    for (int i = 0; i < 8; ++i)
    {
        Load(Add(101 + i, (4 + 3 * i) * K));
        gaps.push_back(Spacer((2 + i) * K));
    }
    for (uintptr_t g : gaps)
        Pool().Free(g);
    const std::vector<NodeImage> before = Nodes();
    const int freeBefore = Pool().GetAmountFree();
    const int largestBefore = Pool().GetLargestFreeBlock();

    bool someMoves = false;
    for (int method = 0; method <= 5; ++method)
    {
        // The largest target can never be met, so a plan runs on for as long as it finds moves;
        // 100K can be met part of the way, and 0 stands for what the current phase needs.
        for (int target : {0x7FFFFFFF, 100 * K, 0})
        {
            HoleMovement moves[MAX_HOLE_MOVEMENTS];
            int amount = 0;
            const int n = mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, method, target, &amount, 0x7FFFFFFF);
            someMoves |= n > 0;
            EXPECT_EQ(Nodes(), before) << "method " << method << " target " << target;
            EXPECT_EQ(Pool().GetAmountFree(), freeBefore);
            EXPECT_EQ(Pool().GetLargestFreeBlock(), largestBefore);
        }
    }
    // Without this check the test would also pass if no method had planned a single move, in which
    // case an unchanged list would prove nothing.
    EXPECT_TRUE(someMoves);
}

// A 64K pool filled to the top: [S1 8][4][S2 4][12][S3 6][10][S4 8][6][S5 6], and a needed
// section of 26K that no hole holds.
class HoleFillingMethodTest : public StreamingMemoryTest
{
  protected:
    static constexpr int kSmallPool = 64 * K;
    // Replaces the base SetUp in place of extending it, because the pool is to have a different
    // size. The base TearDown still closes it.
    void SetUp() override
    {
        ASSERT_EQ(MemoryPoolInfoTable[TRACK_STREAMER_MEMORY_POOL].OverrideInfo, nullptr);
        mStreamer = std::make_unique<TrackStreamer>();
        mStreamer->InitMemoryPool(kSmallPool);
        mSections.reserve(16);
        std::vector<uintptr_t> holes;
        // Each pair gives a section's size and the hole above it in K. They add up to exactly 64,
        // so the last section ends at the top of the pool.
        const int layout[][2] = {{8, 4}, {4, 12}, {6, 10}, {8, 6}, {6, 0}};
        for (int i = 0; i < 5; ++i)
        {
            Load(s[i] = Add(101 + i, layout[i][0] * K));
            if (layout[i][1])
                holes.push_back(Spacer(layout[i][1] * K));
        }
        // The spacers are freed after the last section is placed. Freed earlier, a hole could have
        // been filled by the next section, as blocks are taken from the bottom.
        for (uintptr_t h : holes)
            Pool().Free(h);
        // The holes add up to 4 + 12 + 10 + 6 = 32K, enough for 26K, but the largest single one is
        // 12K.
        wanted = Add(2001, 26 * K);
    }
    // An address k kilobytes above the pool's start. The sections begin at 0, 12, 28, 44 and 58.
    uintptr_t At(int k) const { return Base() + uintptr_t(k) * K; }
    TrackStreamingSection *s[5] = {};
    TrackStreamingSection *wanted = nullptr;
};

TEST_F(HoleFillingMethodTest, EachMethodPicksItsFirstMove)
{
    struct Case
    {
        int method;
        int section; // index of the block moved
        int dest;    // K into the pool
        int moves;
        int amount; // K
    };
    // Method 0 slides S4 up to 50 and then S3 up to 44, which opens 16 to 44, or 28K, after moving
    // 8K + 6K = 14K. Method 3 slides S2 down to 8 and S3 down to 12, which opens 18 to 44, exactly
    // the 26K wanted, for 10K.
    const Case cases[] = {
        {0, 3, 50, 2, 14},                   // highest hole, the block below slides up
        {1, 2, 52, 1, 6},                    // the pair around S3 joins 28K; S3 goes to the 6K hole
        {2, 3, 50, 2, 14}, {3, 1, 8, 2, 10}, // lowest hole, the block above slides down
        {4, 2, 52, 1, 6},                    // S3 with 12K and 10K beside it scores highest
        {5, 1, 8, 2, 10},
    };
    for (const Case &c : cases)
    {
        HoleMovement moves[MAX_HOLE_MOVEMENTS];
        int amount = 0;
        EXPECT_EQ(mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, c.method, 0, &amount, 0x7FFFFFFF), c.moves)
            << c.method;
        EXPECT_EQ(moves[0].SourceAddress, reinterpret_cast<uintptr_t>(s[c.section]->pMemory.Get())) << c.method;
        EXPECT_EQ(moves[0].DestAddress, At(c.dest)) << c.method;
        EXPECT_EQ(moves[0].Size, s[c.section]->Size) << c.method;
        EXPECT_EQ(amount, c.amount * K) << c.method;
    }
    // With a target size in place of the phase's needs, method 1 takes the pair that moves least.
    HoleMovement moves[MAX_HOLE_MOVEMENTS];
    // Taking out S2 joins 4K + 4K + 12K = 20K, just the target, for a move of 4K. S3 and S4 would
    // open 28K and 24K but cost 6K and 8K, so S2 goes, into the hole at 34.
    int amount = 0;
    EXPECT_GT(mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, 1, 20 * K, &amount, 0x7FFFFFFF), 0);
    EXPECT_EQ(moves[0].SourceAddress, reinterpret_cast<uintptr_t>(s[1]->pMemory.Get()));
    EXPECT_EQ(moves[0].DestAddress, At(34));
}

TEST_F(HoleFillingMethodTest, HoleFillingCarriesOutThePlanThatMovesLeast)
{
    // No method is forced here, so the plans compete. They would move 14K, 6K, 14K, 10K, 6K and
    // 10K, and the 6K plan that puts S3 at 52 wins.
    EXPECT_TRUE(mStreamer->DoHoleFilling(0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s[2]->pMemory.Get()), At(52));
    EXPECT_TRUE(DataIntact(s[2]));
    EXPECT_EQ(mStreamer->NumSectionsMoved, 1);
    EXPECT_EQ(Pool().GetLargestFreeBlock(), 28 * K);
    int total = 0;
    EXPECT_EQ(mStreamer->AllocateSectionMemory(&total), 0);
    // The hole now runs from 16 to 44 and the section is placed at its upper end: 44 - 26 = 18.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wanted->pMemory.Get()), At(18));
    mStreamer->FreeSectionMemory();
}

TEST_F(StreamingMemoryTest, AnAmountLimitOrTheMoveCapacityFailsThePlan)
{
    TrackStreamingSection *a = Add(101, 16 * K);
    TrackStreamingSection *b = Add(102, 16 * K);
    // The layout is a 16K hole, A, another 16K hole and B. Packing down moves A to 0 and B to 16K,
    // 32K in all.
    const uintptr_t gap0 = Spacer(16 * K);
    Load(a);
    const uintptr_t gap1 = Spacer(16 * K);
    Load(b);
    Pool().Free(gap0);
    Pool().Free(gap1);
    HoleMovement moves[MAX_HOLE_MOVEMENTS];
    int amount = 0;
    // Method 3 packs down: two moves of 16K.
    EXPECT_EQ(mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, 3, 0x7FFFFFFF, &amount, 0x7FFFFFFF), 2);
    EXPECT_EQ(amount, 32 * K);
    EXPECT_EQ(moves[0].SourceAddress, reinterpret_cast<uintptr_t>(a->pMemory.Get()));
    EXPECT_EQ(moves[0].DestAddress, Base());
    EXPECT_EQ(moves[1].DestAddress, Base() + 16 * K);
    // The limit would cover the first move but not the second. The plan fails as a whole with -1
    // and does not come back shortened; too few slots for the moves have the same effect below.
    EXPECT_EQ(mStreamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, 3, 0x7FFFFFFF, &amount, 16 * K), -1);
    EXPECT_EQ(mStreamer->BuildHoleMovements(moves, 1, 3, 0x7FFFFFFF, &amount, 0x7FFFFFFF), -1);
}

TEST_F(StreamingMemoryTest, CompactingMovesActivatedSectionsThroughTheirChunkLoaders)
{
    // [A activated][gap][B loaded][free]: method 0 packs both to the top.
    TrackStreamingSection *a = Add(101, 16 * K);
    TrackStreamingSection *b = Add(102, 16 * K);
    Load(a, ACTIVATED);
    bChunk *chunk = static_cast<bChunk *>(a->pMemory.Get());
    // Writes a chunk header over the start of the fill pattern. The size leaves out the 8 header
    // bytes, so the chunk spans the whole 16K block and the move reaches the test's own loader.
    chunk->ID = kMovedChunkId;
    chunk->Size = 16 * K - 8;
    const uintptr_t gap = Spacer(16 * K);
    Load(b);
    Pool().Free(gap);
    const uintptr_t oldA = reinterpret_cast<uintptr_t>(a->pMemory.Get());
    const u16 syncBefore = __sync_token;
    // Pretends that the last wait was a frame ago, so a wait in this frame cannot be skipped as
    // already done.
    mStreamer->LastWaitUntilRenderingDoneFrameCount = static_cast<unsigned int>(eFrameCounter) - 1;

    ForceHoleFillerMethod = 0;
    EXPECT_TRUE(mStreamer->DoHoleFilling(0x7FFFFFFF));
    // B lies right below the highest hole and goes first, to 240K; A follows to the place just
    // under it, 224K.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->pMemory.Get()), Base() + kPoolSize - 16 * K);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->pMemory.Get()), Base() + kPoolSize - 32 * K);
    EXPECT_TRUE(DataIntact(b));
    // A moves from the pool's start to 224K, so the offset is positive and equals the distance
    // between the new address and the old.
    const int offset = static_cast<int>(reinterpret_cast<uintptr_t>(a->pMemory.Get()) - oldA);
    // An activated section isn't simply copied. Its chunks are unloaded at the old address first
    // and loaded again at the new one, with the movement offset set during that second call.
    ASSERT_EQ(gChunkEvents.size(), 2u);
    EXPECT_EQ(gChunkEvents[0].kind, 'U');
    EXPECT_EQ(gChunkEvents[0].address, oldA);
    EXPECT_EQ(gChunkEvents[1].kind, 'L');
    EXPECT_EQ(gChunkEvents[1].address, oldA + uintptr_t(offset));
    EXPECT_EQ(gChunkEvents[1].movementOffset, offset);
    EXPECT_EQ(ChunkMovementOffset, 0);
    EXPECT_EQ(mStreamer->NumSectionsMoved, 2);
    // The frame's wait is noted; the plain copy of the loaded section waits once more.
    EXPECT_EQ(mStreamer->LastWaitUntilRenderingDoneFrameCount, static_cast<unsigned int>(eFrameCounter));
    // The counter is 16 bits wide and may wrap around between the two readings; casting the
    // difference back to 16 bits still gives the right count.
    EXPECT_GE(static_cast<u16>(__sync_token - syncBefore), 2);
    // The pool follows: the sections' blocks carry their names at the new places.
    TSMemoryNode *top = Pool().GetNextNode(false, nullptr);
    EXPECT_STREQ(top->DebugName, "A2");
    EXPECT_EQ(Pool().GetLargestFreeBlock(), kPoolSize - 32 * K);
}

TEST_F(StreamingMemoryTest, ActivatedTextureSectionsAreJettisonedFirstInTheTexturePhase)
{
    TrackStreamingSection *scenery = Add(101, 16 * K);
    TrackStreamingSection *texture = Add(2507, 16 * K);
    TrackStreamingSection *geometry = Add(2407, 16 * K);
    // The sections get a status but no memory, which is enough here since the function called
    // below does no more than pick one.
    scenery->Status = texture->Status = geometry->Status = ACTIVATED;
    struct Case
    {
        TrackStreamer::eLoadingPhase phase;
        bool splitScreen;
        TrackStreamingSection *expected;
    };
    // Choosing removes nothing, so the four cases all see the same three sections. With split
    // screen on, the preference for the phase's own kind is dropped and the scenery section comes
    // first.
    for (Case c : {Case{TrackStreamer::ALLOCATING_TEXTURE_SECTIONS, false, texture},
                   Case{TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS, false, geometry},
                   Case{TrackStreamer::ALLOCATING_TEXTURE_SECTIONS, true, scenery},
                   Case{TrackStreamer::ALLOCATING_REGULAR_SECTIONS, false, scenery}})
    {
        mStreamer->LoadingPhase = c.phase;
        mStreamer->SplitScreen = c.splitScreen;
        EXPECT_EQ(mStreamer->ChooseSectionToJettison(), c.expected) << c.phase << " " << c.splitScreen;
    }
}

TEST_F(StreamingMemoryTest, JettisonOrderKeepsSharedSectionsLastAndNeverTakesZ)
{
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;
    Add(2605, 4 * K); // Z5
    Add(2300, 4 * K); // W00
    Add(2400, 4 * K); // X00
    Add(2507, 4 * K); // Y7
    Add(2500, 4 * K); // Y00
    Add(103, 4 * K);  // A3
    // The sections were added in a different order from the one expected, so the result cannot
    // simply be the list's order. Those ending in 00 go last and, among themselves, in list order;
    // Z5 is never taken.
    std::vector<std::string> order;
    // A jettisoned section is appended to the list, so its last entry is the one just taken.
    while (mStreamer->JettisonLeastImportantSection())
        order.push_back(mStreamer->JettisonedSections[mStreamer->NumJettisonedSections - 1]->SectionName);
    EXPECT_EQ(order, (std::vector<std::string>{"A3", "Y7", "W0", "X0", "Y0"}));
    EXPECT_EQ(mStreamer->AmountJettisoned, 20 * K);
    ASSERT_EQ(mStreamer->NumCurrentStreamingSections, 1);
    EXPECT_EQ(mStreamer->CurrentStreamingSections[0]->SectionNumber, 2605);

    mStreamer->UnJettisonSections();
    EXPECT_EQ(mStreamer->NumCurrentStreamingSections, 6);
    EXPECT_EQ(mStreamer->NumJettisonedSections, 0);
    EXPECT_EQ(mStreamer->AmountJettisoned, 0);
    // Starts at 1 because Z5 never left the needed list and still holds slot 0; the five that came
    // back follow it and are marked as visible again.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(mStreamer->CurrentStreamingSections[i]->CurrentlyVisible, 1);
}

TEST_F(StreamingMemoryTest, FarSceneryGoesFirstAndUnreadBeforeReadOfTheSameClass)
{
    // Facing away at the jettison's 100 units/s from the origin: a boundary 0, 100 and 300 ahead
    // gives class 0, 1 and 2; score 100 + 10 x class, 1 more when not read.
    const bVector3 p(0, 0, 0), still(0, 0, 0), away(-1, 0, 0);
    mStreamer->PredictStreamingPosition(0, &p, &still, &away, true);
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;
    struct Spec
    {
        int number;
        float boundaryX;
        int status;
    };
    // The scores are 100 for 101, 120 for 102, 111 for 103 and 101 for 104, and the highest goes
    // first: 102, 103, 104, 101. An allocated section counts as not read, which is why 104 goes
    // before 101.
    const Spec specs[] = {{101, 0, LOADED}, {102, 300, LOADED}, {103, 100, UNLOADED}, {104, 0, ALLOCATED}};
    std::vector<std::vector<uint8_t>> boundaries;
    boundaries.reserve(4);
    for (const Spec &spec : specs)
    {
        TrackStreamingSection *s = Add(spec.number, K);
        s->Status = spec.status;
        s->Centre = bVector2(spec.boundaryX + 10, 0);
        boundaries.push_back(testsupport::SquareBoundary(spec.number, bVector2(spec.boundaryX, -20),
                                                         bVector2(spec.boundaryX + 20, 20)));
        // Points into the byte vector just stored, so boundaries must live for as long as sections
        // are being chosen.
        s->pBoundary = reinterpret_cast<VisibleSectionBoundary *>(boundaries.back().data());
    }
    std::vector<int> order;
    while (TrackStreamingSection *chosen = mStreamer->ChooseSectionToJettison())
    {
        order.push_back(chosen->SectionNumber);
        chosen->SectionNumber = 2605; // a "Z" section: never chosen again
    }
    EXPECT_EQ(order, (std::vector<int>{102, 103, 104, 101}));
    // These sections have a made-up status without memory, and their boundaries end with this
    // function, so none is left in the needed list for TearDown.
    mStreamer->NumCurrentStreamingSections = 0;
}

TEST_F(StreamingMemoryTest, JettisoningStopsAtTheListsSlots)
{
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;
    for (int i = 0; i < MAX_JETTISONED_SECTIONS + 6; ++i)
        Add(101 + i, K);
    int jettisoned = 0;
    // The loop ends because the list of jettisoned sections is full, not for lack of candidates:
    // six scenery sections are still in the needed list.
    while (mStreamer->JettisonLeastImportantSection())
        ++jettisoned;
    EXPECT_EQ(jettisoned, MAX_JETTISONED_SECTIONS);
    EXPECT_EQ(mStreamer->NumJettisonedSections, MAX_JETTISONED_SECTIONS);
    EXPECT_EQ(mStreamer->NumCurrentStreamingSections, 6);
}

TEST_F(StreamingMemoryTest, LeastRecentlyNeededSectionsAreUnloadedFirst)
{
    TrackStreamingSection *older = Add(101, 8 * K, false);
    TrackStreamingSection *newer = Add(102, 8 * K, false);
    TrackStreamingSection *needed = Add(103, 8 * K);
    Load(older);
    Load(newer);
    Load(needed);
    // The needed section keeps a timestamp of 0, older than both of these. It still stays, since
    // being visible protects it whatever its age.
    older->LastNeededTimestamp = 10;
    newer->LastNeededTimestamp = 20;
    EXPECT_EQ(mStreamer->UnloadLeastRecentlyUsedSection(), 8 * K);
    EXPECT_EQ(older->Status, UNLOADED);
    EXPECT_EQ(newer->Status, LOADED);
    EXPECT_EQ(mStreamer->UnloadLeastRecentlyUsedSection(), 8 * K);
    // The result is the number of bytes released, so 0 means that no section was left that could
    // be unloaded.
    EXPECT_EQ(mStreamer->UnloadLeastRecentlyUsedSection(), 0);
    EXPECT_EQ(needed->Status, LOADED);
}

TEST_F(StreamingMemoryTest, ABundleIsPlacedWholeWithItsMembersAtTheirOffsets)
{
    TrackStreamingSection *first = Add(104, 3 * K);
    TrackStreamingSection *second = Add(105, 2 * K);
    // Game memory, as the chunk holding the records is.
    void *records = bMalloc(sizeof(DiscBundleSection) + sizeof(DiscBundleSectionMember), MAIN_MEMORY_POOL);
    // The record type already contains its first member, so room for one more makes a bundle of
    // two.
    memset(records, 0, sizeof(DiscBundleSection) + sizeof(DiscBundleSectionMember));
    DiscBundleSection *bundle = reinterpret_cast<DiscBundleSection *>(records);
    bundle->FileSize = 5 * K;
    bSPrintf(bundle->SectionName, "BUNDLE");
    bundle->NumMembers = 2;
    bundle->Members[0] = {104, 0, first};
    DiscBundleSectionMember *members = bundle->Members;
    // Offsets are counted in units of 128 bytes: 24 x 128 = 3072, the 3K that the first member
    // takes up.
    members[1] = {105, 24, second}; // 3K into the bundle, where the first one's block ends
    mStreamer->pDiscBundleSections = bundle;
    // Marks the end of the table, one past the single record, so that a walk over the bundles
    // stops there.
    mStreamer->pLastDiscBundleSection = bundle->GetNext();
    Spacer(100 * K);
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;

    int total = 0;
    EXPECT_EQ(mStreamer->AllocateSectionMemory(&total), 0);
    EXPECT_EQ(total, 5 * K);
    const uintptr_t at = reinterpret_cast<uintptr_t>(first->pMemory.Get());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second->pMemory.Get()), at + 3 * K);
    EXPECT_EQ(first->pDiscBundle.Get(), bundle);
    EXPECT_EQ(second->Status, ALLOCATED);
    EXPECT_EQ(at, Base() + kPoolSize - 5 * K); // the best fit's top end

    mStreamer->FreeSectionMemory();
    EXPECT_EQ(first->Status, UNLOADED);
    EXPECT_EQ(second->pDiscBundle.Get(), nullptr);
    EXPECT_EQ(Pool().GetAmountFree(), kPoolSize - 100 * K);
    // Outside the regular phase the members are given memory one by one.
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_TEXTURE_SECTIONS;
    // The sections are renumbered as Y sections, since the texture phase would otherwise pass over
    // them as scenery.
    first->SectionNumber = second->SectionNumber = 2500;
    EXPECT_EQ(mStreamer->AllocateSectionMemory(&total), 0);
    EXPECT_EQ(total, 5 * K);
    EXPECT_EQ(first->pDiscBundle.Get(), nullptr);
    mStreamer->FreeSectionMemory();
    bFree(records);
}

TEST_F(StreamingMemoryTest, SectionsThatDoNotFitAreCountedOutOfMemory)
{
    // Leaves 56K free, too little for the 64K section but enough for the 16K one.
    Spacer(200 * K);
    mStreamer->LoadingPhase = TrackStreamer::ALLOCATING_TEXTURE_SECTIONS;
    TrackStreamingSection *big = Add(2501, 64 * K);   // Y1: too big
    TrackStreamingSection *small = Add(2502, 16 * K); // Y2
    TrackStreamingSection *other = Add(101, 8 * K);   // not in this phase
    int total = 0;
    // The return value is the size that found no place, 64K, while the total covers both sections
    // of this phase: 64K + 16K = 80K. The scenery section is in neither figure.
    EXPECT_EQ(mStreamer->AllocateSectionMemory(&total), 64 * K);
    EXPECT_EQ(total, 80 * K);
    EXPECT_EQ(mStreamer->NumSectionsOutOfMemory, 1);
    EXPECT_EQ(big->Status, UNLOADED);
    EXPECT_EQ(small->Status, ALLOCATED);
    EXPECT_EQ(other->Status, UNLOADED);
    mStreamer->FreeSectionMemory();
    EXPECT_EQ(mStreamer->NumSectionsOutOfMemory, 0);
    EXPECT_EQ(small->pMemory, nullptr);
}

TEST_F(StreamingMemoryTest, LentMemoryComesFromTheBottomOrTheMainPool)
{
    EXPECT_EQ(mStreamer->GetMemoryPoolSize(), kPoolSize);
    void *lent = mStreamer->AllocateUserMemory(1000, "lent", 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lent), Base());
    EXPECT_TRUE(mStreamer->IsUserMemory(lent));
    // The 1000 bytes are rounded up to the next multiple of 128, which is 1024, and the size
    // reported for the pool shrinks by that much.
    EXPECT_EQ(mStreamer->GetMemoryPoolSize(), kPoolSize - 1024);
    EXPECT_TRUE(mStreamer->HasUserMemoryAllocations());
    // The lent sum is recounted only after the pool has changed.
    TrackStreamingSection *claims = Add(101, 1024, false);
    claims->pMemory = lent;
    // Pointing a section at the block turns it from lent memory into section memory, but the pool
    // itself has not changed, so the sum kept from before is still used. The next check looks at
    // the blocks afresh and sees the claim.
    EXPECT_EQ(mStreamer->GetMemoryPoolSize(), kPoolSize - 1024);
    EXPECT_FALSE(mStreamer->HasUserMemoryAllocations());
    claims->pMemory = nullptr;

    void *offset = mStreamer->AllocateUserMemory(100, "offset", 32);
    // It is the address plus the offset that is aligned, not the block's start: 96 + 32 = 128.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(offset) % 128, 96u);
    EXPECT_TRUE(mStreamer->IsUserMemory(offset));

    // Asks for the size of the whole pool while part of it is lent out, so the request cannot be
    // met there and falls back to the main pool, still aligned to 128.
    void *outside = mStreamer->AllocateUserMemory(kPoolSize, "too big", 0);
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(mStreamer->IsUserMemory(outside));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(outside) % 128, 0u);
    EXPECT_EQ(bGetMallocPool(outside), MAIN_MEMORY_POOL);

    // The same call takes back memory from either place, so a borrower need not know which pool
    // served it.
    mStreamer->FreeUserMemory(outside);
    mStreamer->FreeUserMemory(offset);
    mStreamer->FreeUserMemory(lent);
    EXPECT_EQ(bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL), kPoolSize);
    EXPECT_EQ(mStreamer->GetMemoryPoolSize(), kPoolSize);
    EXPECT_FALSE(mStreamer->HasUserMemoryAllocations());
}

TEST_F(StreamingMemoryTest, MakingSpaceUnloadsUnneededSectionsThenCompacts)
{
    TrackStreamingSection *unneeded = Add(101, 64 * K, false);
    // Needed, but outside the needed list, so that loading counts as complete.
    TrackStreamingSection *kept = Add(102, 64 * K, false);
    kept->CurrentlyVisible = 1;
    Load(unneeded);
    const uintptr_t gap = Spacer(64 * K);
    Load(kept);
    Pool().Free(gap);

    // Unloading the first section leaves 128K free below the kept one and 64K above it. The 192K
    // in one piece appear once the kept section has slid from 128K to the top.
    EXPECT_TRUE(mStreamer->MakeSpaceInPool(192 * K, false));
    EXPECT_EQ(unneeded->Status, UNLOADED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kept->pMemory.Get()), Base() + kPoolSize - 64 * K);
    EXPECT_TRUE(DataIntact(kept));
    EXPECT_EQ(ForceHoleFillerMethod, -1);
    // The kept section takes 64K of the 256K and is needed, so 192K is the most that can be freed;
    // the request fails and the section stays loaded.
    EXPECT_FALSE(mStreamer->MakeSpaceInPool(200 * K, false));
    EXPECT_EQ(kept->Status, LOADED);
}

// The callback is a plain function with one int parameter, so what it saw is left in globals. They
// outlive the test, which therefore clears the call count first.
int gMadeSpaceCalls = 0;
int gMadeSpaceParam = 0;
void MadeSpace(int param)
{
    ++gMadeSpaceCalls;
    gMadeSpaceParam = param;
}

TEST_F(StreamingMemoryTest, ADeferredMakeSpaceRequestRunsOnlyAfterLoadingFinished)
{
    gMadeSpaceCalls = 0;
    // Setting the phase by hand makes the streamer count as busy, so the request below is stored
    // and not carried out.
    mStreamer->LoadingPhase = TrackStreamer::LOADING_REGULAR_SECTIONS;
    EXPECT_TRUE(mStreamer->MakeSpaceInPool(16 * K, MadeSpace, 7));
    EXPECT_EQ(gMadeSpaceCalls, 0);
    // Servicing the resource loader at this point must not run the request: nothing has been
    // queued until loading is finished.
    ServiceResourceLoading();
    EXPECT_EQ(gMadeSpaceCalls, 0);

    // Finishing queues the stored request without running it. The callback follows with the next
    // service, after which the stored function and size are cleared.
    mStreamer->FinishedLoading();
    EXPECT_EQ(gMadeSpaceCalls, 0);
    ServiceResourceLoading(); // the resource loader's delayed callback
    EXPECT_EQ(gMadeSpaceCalls, 1);
    EXPECT_EQ(gMadeSpaceParam, 7);
    EXPECT_EQ(mStreamer->MakeSpaceInPoolCallback, nullptr);
    EXPECT_EQ(mStreamer->MakeSpaceInPoolSize, 0);

    // With nothing loading the space is made and the callback runs at once.
    EXPECT_FALSE(mStreamer->MakeSpaceInPool(16 * K, MadeSpace, 9));
    // The call count rises without another service in between, so the callback ran inside the
    // request itself. That path returns false, while a deferred request returns true.
    EXPECT_EQ(gMadeSpaceCalls, 2);
    EXPECT_EQ(gMadeSpaceParam, 9);
}
} // namespace
