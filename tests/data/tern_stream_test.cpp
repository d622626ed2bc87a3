#include "data/tern_stream.h"
#include "data/tern_stream_internal.h"

#include "core/file_sync.h"
#include "core/stream_c.h"
#include "data/file_fixture.h"
#include "support/file_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::Eventually;
using testsupport::PatternBytes;
using testsupport::StreamChunkWriter;

constexpr uint32_t kEnd = 0xE0D;

// A caller block of 8-byte words with room for `buffer` bytes of ring after the tables.
struct Block
{
    Block(int buffer, int requests = 4, int filters = 2, int taps = 2)
        : size(STREAM_overhead(requests, filters, taps) + buffer), words(static_cast<size_t>(size) / 8 + 1),
          handle(STREAM_create(requests, filters, taps, words.data(), size))
    {
    }
    ~Block()
    {
        if (handle)
            STREAM_destroy(handle);
    }
    STREAMHEADERtag *Stream() const { return handle->stream; }
    int size;
    std::vector<uint64_t> words;
    STREAMHANDLE handle;
};

uint32_t PayloadTag(const STREAMCHUNKHDR *c)
{
    uint32_t tag = 0;
    if (c->size >= 12)
        memcpy(&tag, reinterpret_cast<const unsigned char *>(c) + 8, 4);
    return tag;
}

// Chunks whose first data word numbers them.
StreamChunkWriter Numbered(uint32_t type, int count, size_t dataBytes, uint32_t first = 0)
{
    StreamChunkWriter w;
    for (int i = 0; i < count; ++i)
    {
        std::vector<uint8_t> data = PatternBytes(dataBytes, static_cast<uint8_t>(i));
        uint32_t tag = first + static_cast<uint32_t>(i);
        memcpy(data.data(), &tag, 4);
        w.Chunk(type, data);
    }
    return w;
}

TEST(TernStream, CreateRefusesBadCountsAndTooSmallBuffers)
{
    struct Case
    {
        int requests, filters, taps, buffer;
        int readblocksize; // 0: refused
    } cases[] = {
        {4, 2, 2, 6144, 2048},  {4, 2, 2, 6143, 0},     {4, 2, 2, 16383, 2048},    {4, 2, 2, 16384, 4096},
        {4, 2, 2, 32767, 4096}, {4, 2, 2, 32768, 8192}, {4, 2, 2, 65536, 16384},   {4, 2, 2, 98304, 32768},
        {1, 2, 2, 8192, 0},     {257, 2, 2, 8192, 0},   {256, 16, 16, 8192, 2048}, {4, 0, 1, 8192, 0},
        {4, 17, 1, 8192, 0},    {4, 2, 0, 8192, 0},     {4, 2, 3, 8192, 0},
    };
    for (const Case &c : cases)
    {
        Block b(c.buffer, c.requests, c.filters, c.taps);
        SCOPED_TRACE(testing::Message() << c.requests << "/" << c.filters << "/" << c.taps << " " << c.buffer);
        if (!c.readblocksize)
        {
            EXPECT_EQ(b.handle, nullptr);
            continue;
        }
        ASSERT_NE(b.handle, nullptr);
        EXPECT_EQ(b.Stream()->readblocksize, c.readblocksize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Stream()->actualbufferstart) % 32, 0u);
        EXPECT_GE(STREAM_buffersize(b.handle), c.buffer);
        EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE);
        EXPECT_EQ(STREAM_taphandle(b.handle, c.taps + 1), nullptr);
        EXPECT_EQ(STREAM_taphandle(b.handle, c.taps)->tapnum, c.taps);
    }
}

TEST(TernStream, FilterChangesFollowTheirRules)
{
    Block b(8192, 4, 3, 2);
    ASSERT_NE(b.handle, nullptr);
    auto filter = [&](int n) { return b.Stream()->filter[n - 1]; };
    EXPECT_EQ(STREAM_setfilter(b.handle, 3, 0xFFFF, 0, 1), 0); // the last filter only changes its tap
    EXPECT_EQ(filter(3).mask, 0u);
    EXPECT_EQ(STREAM_setfilter(b.handle, 3, 0, 0, 2), 0);
    EXPECT_EQ(filter(3).tapnum, 2);
    EXPECT_EQ(STREAM_setfilter(b.handle, 1, 0xFF00, 0x100, 3), 0); // no tap 3
    EXPECT_EQ(STREAM_setfilter(b.handle, 1, 0xFF00, 0x100, 0), 0);
    EXPECT_EQ(STREAM_setfilter(b.handle, 4, 0xFF00, 0x100, 1), 0);
    EXPECT_EQ(filter(1).tapnum, 1);
    EXPECT_EQ(filter(1).mask, 0u);
    EXPECT_EQ(STREAM_setfilter(b.handle, 1, 0xFF00, 0x100, -2), 0);
    EXPECT_EQ(filter(1).tapnum, -2);
    EXPECT_EQ(filter(1).value, 0x100u);

    // Bad handles change nothing.
    TAPSTRUCTtag stale{b.Stream(), 1, 0, nullptr};
    b.Stream()->id = 0;
    EXPECT_EQ(STREAM_setfilter(&stale, 1, 0, 0, 1), 1);
    EXPECT_EQ(STREAM_setpriority(&stale, 1, 2), 1);
    EXPECT_EQ(STREAM_kill(&stale), 1);
    EXPECT_EQ(STREAM_queuemem(&stale, nullptr, 8, 0), 0);
    EXPECT_EQ(STREAM_get(&stale), nullptr);
    EXPECT_EQ(STREAM_setfilter(nullptr, 1, 0, 0, 1), 1);
    EXPECT_EQ(STREAM_gettable(nullptr), 0);
    b.Stream()->id = STREAM_ID;
}

TEST(TernStream, MemoryRequestRoutesChunksByTypeAndAlignsAfterTheEndChunk)
{
    Block b(8192);
    ASSERT_NE(b.handle, nullptr);
    STREAM_setfilter(b.handle, 1, 0xFF00, 0x100, 2);
    StreamChunkWriter w;
    w.Chunk(0x101, 4).Chunk(0x200, 13).Chunk(0x102, 20).Chunk(0x300, 0, 0).Chunk(kEnd, 0).Chunk(0x400, 40);
    std::vector<uint8_t> data = w.Bytes();
    int id = STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    ASSERT_NE(id, 0);
    EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE); // read at once: the end chunk completed it
    STREAMHANDLE tap2 = STREAM_taphandle(b.handle, 2);
    EXPECT_EQ(STREAM_gettable(tap2), 12 + 28);

    std::vector<std::pair<uint32_t, uint32_t>> seen1, seen2;
    std::vector<STREAMCHUNKHDR *> got;
    while (STREAMCHUNKHDR *c = STREAM_get(tap2))
    {
        seen2.emplace_back(uint32_t(c->type), uint32_t(c->size));
        got.push_back(c);
    }
    STREAMCHUNKHDR *end = nullptr;
    while (STREAMCHUNKHDR *c = STREAM_get(b.handle))
    {
        seen1.emplace_back(uint32_t(c->type), uint32_t(c->size));
        got.push_back(c);
        end = c;
    }
    EXPECT_EQ(seen2, (std::vector<std::pair<uint32_t, uint32_t>>{{0x101, 12}, {0x102, 28}}));
    ASSERT_EQ(seen1.size(), 3u);
    EXPECT_EQ(seen1[0], (std::pair<uint32_t, uint32_t>{0x200, 21}));
    EXPECT_EQ(seen1[1], (std::pair<uint32_t, uint32_t>{0x300, 8}));
    EXPECT_EQ(seen1[2].first, kEnd); // the chunk after the end never arrives
    EXPECT_EQ((reinterpret_cast<uintptr_t>(end) + end->size) % 32, 0u);
    for (STREAMCHUNKHDR *c : got)
        STREAM_release(b.handle, c);
    EXPECT_EQ(b.Stream()->bufferusage, 0);
    EXPECT_TRUE(STREAM_isendofstream(b.handle));
    EXPECT_TRUE(STREAM_isendofstream(tap2));

    // Releasing again changes nothing.
    STREAM_release(b.handle, got[0]);
    EXPECT_EQ(b.Stream()->bufferusage, 0);

    // A size of 0 walks to the end chunk, which it includes.
    StreamChunkWriter small;
    small.Chunk(1, 8).Chunk(2, 24).Chunk(kEnd, 0).Chunk(3, 8);
    std::vector<uint8_t> walked = small.Bytes();
    int walkedId = STREAM_queuemem(b.handle, walked.data(), 0, kEnd);
    EXPECT_EQ(b.Stream()->request[walkedId & 0xFF].parm, 56);
}

// The consumer takes and gives back chunks one by one; a 6-KB ring carries many times its size,
// wrapping and reusing the released space, and every chunk arrives whole and in order.
TEST(TernStream, ARingMuchSmallerThanTheDataWrapsAndReusesReleasedSpace)
{
    Block b(STREAM_MINBUFFER);
    ASSERT_NE(b.handle, nullptr);
    StreamChunkWriter w = Numbered(7, 120, 500);
    w.Chunk(kEnd, 0);
    std::vector<uint8_t> data = w.Bytes();
    ASSERT_NE(STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd), 0);
    EXPECT_EQ(STREAM_state(b.handle), STREAM_STOPPED); // the ring is full

    unsigned char *lo = b.Stream()->actualbufferstart, *hi = b.Stream()->bufferend;
    uint32_t next = 0;
    int wraps = 0;
    STREAMCHUNKHDR *previous = nullptr;
    bool sawEnd = false;
    for (int guard = 0; guard < 1000 && !sawEnd; ++guard)
    {
        STREAMCHUNKHDR *c = STREAM_get(b.handle);
        ASSERT_NE(c, nullptr) << "chunk " << next;
        ASSERT_GE(reinterpret_cast<unsigned char *>(c), lo);
        ASSERT_LE(reinterpret_cast<unsigned char *>(c) + c->size, hi);
        if (previous && c < previous)
            ++wraps;
        if (c->type == kEnd)
            sawEnd = true;
        else
        {
            EXPECT_EQ(c->type, 7u);
            EXPECT_EQ(c->size, 508u);
            EXPECT_EQ(PayloadTag(c), next);
            std::vector<uint8_t> expected = PatternBytes(500, static_cast<uint8_t>(next));
            EXPECT_EQ(0, memcmp(reinterpret_cast<unsigned char *>(c) + 12, expected.data() + 4, 496));
            ++next;
        }
        previous = c;
        STREAM_release(b.handle, c);
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_EQ(next, 120u);
    EXPECT_GE(wraps, 5);
    EXPECT_TRUE(STREAM_isendofstream(b.handle));
}

TEST(TernStream, DiscardedChunksNeverReachATapAndTheirSpaceIsReused)
{
    Block b(STREAM_MINBUFFER);
    ASSERT_NE(b.handle, nullptr);
    STREAM_setfilter(b.handle, 1, 0xFFFFFFFF, 9, 1);
    STREAM_setfilter(b.handle, 2, 0, 0, -2);     // everything else is dropped
    StreamChunkWriter w = Numbered(3, 60, 1000); // 60 KB nobody wants
    w.Chunk(9, 16).Chunk(kEnd, 0);
    std::vector<uint8_t> data = w.Bytes();
    STREAM_setfilter(b.handle, 1, 0xFFFFFFFF, 9, 1);
    ASSERT_NE(STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd), 0);
    EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE); // all of it went through the 6-KB ring
    STREAMCHUNKHDR *c = STREAM_get(b.handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 9u);
    EXPECT_EQ(STREAM_get(b.handle), nullptr); // the end chunk was dropped too
    STREAM_release(b.handle, c);
}

TEST(TernStream, CorruptChunkSizesEndTheRequestInsteadOfLooping)
{
    // A header of zero bytes is padding; any other bad header tells the reader that data was lost.
    struct Case
    {
        const char *name;
        uint32_t type, size;
        bool damaged;
    } cases[] = {{"zero", 5, 0, true},
                 {"below the header", 5, 7, true},
                 {"top byte set", 5, 0x01000010, true},
                 {"larger than the ring", 5, 0x100000, true},
                 {"zero padding", 0, 0, false}};
    for (const Case &k : cases)
    {
        Block b(8192);
        ASSERT_NE(b.handle, nullptr);
        StreamChunkWriter w;
        w.Chunk(1, 24).Header(k.type, k.size).Chunk(2, 24).Chunk(kEnd, 0);
        std::vector<uint8_t> data = w.Bytes();
        ASSERT_NE(STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd), 0) << k.name;
        EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE) << k.name;
        std::vector<uint32_t> types;
        while (STREAMCHUNKHDR *c = STREAM_get(b.handle))
        {
            types.push_back(c->type);
            STREAM_release(b.handle, c);
        }
        EXPECT_EQ(types, (std::vector<uint32_t>{1, kEnd})) << k.name; // the bad header became the end
        EXPECT_TRUE(STREAM_isendofstream(b.handle)) << k.name;
        EXPECT_EQ(STREAM_isdamaged(b.handle), k.damaged ? 1 : 0) << k.name;
    }
    // Reserved types from the data are dropped.
    Block b(8192);
    StreamChunkWriter w;
    w.Chunk(STREAM_WRAPCHUNK, 8).Chunk(STREAM_RELEASEDCHUNK, 8).Chunk(4, 8).Chunk(kEnd, 0);
    std::vector<uint8_t> data = w.Bytes();
    STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    STREAMCHUNKHDR *c = STREAM_get(b.handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 4u);
}

TEST(TernStream, CancelFreesAPendingRequestAndDropsAnExecutingOnesData)
{
    Block b(STREAM_MINBUFFER);
    ASSERT_NE(b.handle, nullptr);
    StreamChunkWriter first = Numbered(1, 40, 500);
    first.Chunk(kEnd, 0);
    StreamChunkWriter second = Numbered(2, 3, 100);
    second.Chunk(kEnd, 0);
    std::vector<uint8_t> a = first.Bytes(), bb = second.Bytes();
    int ida = STREAM_queuemem(b.handle, a.data(), static_cast<int>(a.size()), kEnd);
    int idb = STREAM_queuemem(b.handle, bb.data(), static_cast<int>(bb.size()), kEnd);
    ASSERT_EQ(STREAM_state(b.handle), STREAM_STOPPED);
    int waiting = STREAM_gettable(b.handle);
    EXPECT_GT(waiting, 0);
    REQUESTSTRUCTtag &rb = b.Stream()->request[idb & 0xFF];
    EXPECT_EQ(rb.state, STREAMREQUEST_PENDING);
    STREAM_cancelrequest(b.handle, idb);
    EXPECT_EQ(rb.state, STREAMREQUEST_FREE);
    EXPECT_EQ(STREAM_gettable(b.handle), waiting); // the buffer is untouched
    STREAM_cancelrequest(b.handle, idb);           // a second cancel finds nothing

    STREAM_cancelrequest(b.handle, ida);
    EXPECT_EQ(STREAM_gettable(b.handle), 0);
    EXPECT_EQ(b.Stream()->bufferusage, 0);
    EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE);
    EXPECT_TRUE(STREAM_isendofstream(b.handle));

    // The ring is usable again.
    int idc = STREAM_queuemem(b.handle, bb.data(), static_cast<int>(bb.size()), kEnd);
    ASSERT_NE(idc, 0);
    STREAMCHUNKHDR *c = STREAM_get(b.handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 2u);
    EXPECT_EQ(PayloadTag(c), 0u);
    STREAM_release(b.handle, c);
}

TEST(TernStream, KillEmptiesTheRingAndLeavesItAligned)
{
    Block b(STREAM_MINBUFFER);
    ASSERT_NE(b.handle, nullptr);
    StreamChunkWriter big = Numbered(1, 40, 501);
    big.Chunk(kEnd, 0);
    std::vector<uint8_t> data = big.Bytes();
    STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    STREAMCHUNKHDR *held = STREAM_get(b.handle);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(STREAM_state(b.handle), STREAM_STOPPED);
    EXPECT_EQ(STREAM_kill(b.handle), 0);
    EXPECT_EQ(STREAM_state(b.handle), STREAM_IDLE);
    EXPECT_EQ(STREAM_gettable(b.handle), 0);
    EXPECT_EQ(b.Stream()->bufferusage, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Stream()->datatail) % 32, 0u);
    for (int i = 0; i < b.Stream()->requests; ++i)
        EXPECT_NE(b.Stream()->request[i].state, STREAMREQUEST_PENDING);

    StreamChunkWriter next = Numbered(5, 2, 50);
    next.Chunk(kEnd, 0);
    std::vector<uint8_t> more = next.Bytes();
    ASSERT_NE(STREAM_queuemem(b.handle, more.data(), static_cast<int>(more.size()), kEnd), 0);
    STREAMCHUNKHDR *c = STREAM_get(b.handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 32, 0u);
}

TEST(TernStream, GreedyModeFollowsTheBufferedBytes)
{
    Block b(200000);
    ASSERT_NE(b.handle, nullptr);
    STREAM_setgreedylevel(b.handle, 65536);
    EXPECT_EQ(b.Stream()->greedystate, 1); // 0 bytes buffered is below the level
    StreamChunkWriter w = Numbered(1, 7, 10000 - 8);
    w.Chunk(kEnd, 0);
    std::vector<uint8_t> data = w.Bytes();
    STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    EXPECT_GE(b.Stream()->bufferusage, 70000);
    EXPECT_EQ(b.Stream()->greedystate, 0); // parsing past the level cleared it
    STREAMCHUNKHDR *c = STREAM_get(b.handle);
    STREAM_release(b.handle, c);
    EXPECT_LT(b.Stream()->bufferusage, 65536);
    EXPECT_EQ(b.Stream()->greedystate, 1);
    STREAM_setgreedylevel(b.handle, 1000); // no longer below: greedy off
    EXPECT_EQ(b.Stream()->greedystate, 0);
}

// A stream killed while buffered past its level holds nothing to release: greedy again, its next
// read does not give way to world data (which only a release would end).
TEST(TernStream, KillBelowTheGreedyLevelMakesTheStreamGreedy)
{
    Block b(200000);
    ASSERT_NE(b.handle, nullptr);
    STREAM_setgreedylevel(b.handle, 65536);
    StreamChunkWriter w = Numbered(1, 7, 10000 - 8);
    w.Chunk(kEnd, 0);
    std::vector<uint8_t> data = w.Bytes();
    STREAM_queuemem(b.handle, data.data(), static_cast<int>(data.size()), kEnd);
    ASSERT_EQ(b.Stream()->greedystate, 0);
    EXPECT_EQ(STREAM_kill(b.handle), 0);
    EXPECT_EQ(b.Stream()->bufferusage, 0);
    EXPECT_EQ(b.Stream()->greedystate, 1);
}

// A stream whose caller block starts on a 32-byte boundary and ends `endSkew` bytes past one, with
// guard bytes after it; a case lays the ring's pointers out by hand and fills what they bound.
struct Ring
{
    static constexpr int kGuard = 64;
    static constexpr uint8_t kGuardByte = 0x5A;

    explicit Ring(int buffer = 8192, int endSkew = 0) : bytes(static_cast<size_t>(buffer) + 4096)
    {
        uintptr_t raw = reinterpret_cast<uintptr_t>(bytes.data());
        base = bytes.data() + (32 - raw % 32) % 32;
        size = STREAM_overhead(4, 2, 2) + buffer;
        size += static_cast<int>((static_cast<uintptr_t>(endSkew) + 32 - reinterpret_cast<uintptr_t>(base + size) % 32) % 32);
        memset(base + size, kGuardByte, kGuard);
        handle = STREAM_create(4, 2, 2, base, size);
    }
    ~Ring()
    {
        if (!handle)
            return;
        if (laid) // a ring laid by hand need not walk from its start to its tail
            S()->bufferstart = S()->datastart = S()->datatail = S()->dataend = A();
        STREAM_destroy(handle);
    }
    STREAMHEADERtag *S() const { return handle->stream; }
    unsigned char *A() const { return S()->actualbufferstart; }
    unsigned char *E() const { return S()->bufferend; }
    bool GuardIntact() const
    {
        return std::all_of(base + size, base + size + kGuard, [](uint8_t b) { return b == kGuardByte; });
    }

    // Live data [datastart, datatail) as one chunk of pattern bytes (none when they meet), then p
    // bytes of a chunk not yet complete up to dataend.
    void Lay(unsigned char *bufferstart, unsigned char *datastart, unsigned char *datatail, int p)
    {
        STREAMHEADERtag *s = S();
        laid = true;
        s->bufferstart = bufferstart;
        s->datastart = datastart;
        s->datatail = datatail;
        s->dataend = datatail + p;
        live.assign(datastart, datatail);
        if (!live.empty())
        {
            std::vector<uint8_t> fill = PatternBytes(live.size(), 0x31);
            uint32_t header[2] = {1, static_cast<uint32_t>(live.size())};
            memcpy(fill.data(), header, 8);
            live = fill;
            memcpy(datastart, live.data(), live.size());
        }
        tail = PatternBytes(static_cast<size_t>(p), 0x77);
        if (p)
            memcpy(datatail, tail.data(), tail.size());
    }
    bool LiveIntact(const unsigned char *datastart) const
    {
        return live.empty() || memcmp(datastart, live.data(), live.size()) == 0;
    }

    std::vector<uint8_t> bytes;
    unsigned char *base = nullptr;
    int size = 0;
    STREAMHANDLE handle = nullptr;
    bool laid = false;
    std::vector<uint8_t> live, tail;
};

// Short of the ring's end the room is what lies before it less 32 bytes, the most an end chunk can
// grow by plus one; a wrapped ring keeps 33 bytes off the live data for the same growth and so that
// the read end never meets the live data's start.
TEST(TernStreamRing, RoomBeforeTheEndOrTheLiveDataKeepsItsSlack)
{
    Ring r;
    ASSERT_NE(r.handle, nullptr);
    const int block = r.S()->readblocksize;
    const int whole = static_cast<int>(r.E() - r.A()) - 32;
    struct Case
    {
        const char *name;
        int back; // datatail = dataend this far before bufferend
        int room; // -1: refused, it would have to wrap and nothing before the live data is free
    } cases[] = {
        {"empty ring", whole + 32, whole},
        {"a read block before the end", 32 + block, block},
        {"a byte more", 33 + block, block + 1},
        {"a byte less has to wrap", 31 + block, -1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        unsigned char *tail = r.E() - c.back;
        r.Lay(r.A(), tail == r.A() ? tail : r.A(), tail, 0);
        EXPECT_EQ(TernStreamRing::FreeSpace(r.S(), true), c.room);
        EXPECT_EQ(r.S()->dataend, tail);
        EXPECT_EQ(r.S()->bufferstart, r.A());
        EXPECT_TRUE(r.LiveIntact(r.A()));
    }

    // Wrapped: the live data lies after the read end.
    for (int gap : {33 + block, 34 + block, 200})
    {
        SCOPED_TRACE(gap);
        unsigned char *datastart = r.A() + 4096;
        r.Lay(r.A(), datastart, r.E() - 64, 0);
        r.S()->datatail = r.S()->dataend = datastart - gap;
        int room = TernStreamRing::FreeSpace(r.S(), false);
        EXPECT_EQ(room, gap - 33);
        EXPECT_LT(r.S()->dataend + room + 31, datastart); // an end chunk's growth stays short of it
        EXPECT_TRUE(r.LiveIntact(datastart));
    }
}

// The wrap moves the incomplete chunk to the ring's start (a device read's end 32-byte aligned)
// only when the room before the live data takes it and one byte more, less a device read's 32-byte
// slack; the live data and the wrap marker before it are never touched.
TEST(TernStreamRing, AWrapMovesTheTailOnlyWhereTheRoomBeforeTheLiveDataTakesIt)
{
    struct Case
    {
        const char *name;
        bool memory;
        int p;
        int before;    // datastart - bufferstart; -1: all released, datastart is the tail
        int shift;     // bufferstart - actualbufferstart, from an earlier wrap
        bool refused;
        int newStart;  // expected bufferstart - actualbufferstart
    } cases[] = {
        {"memory, p + 1", true, 40, 41, 0, false, 0},
        {"memory, p", true, 40, 40, 0, true, 0},
        {"memory, unaligned tail stays at the start", true, 13, 14, 0, false, 0},
        {"device, p + 33", false, 40, 73, 0, false, 24},
        {"device, p + 32", false, 40, 72, 0, true, 0},
        {"device, aligned tail, p + 33", false, 64, 97, 0, false, 0},
        {"device, aligned tail, p + 32", false, 64, 96, 0, true, 0},
        {"device, one byte over a boundary", false, 33, 66, 0, false, 31},
        {"device, nothing incomplete", false, 0, 33, 0, false, 0},
        {"device, nothing incomplete, 32", false, 0, 32, 0, true, 0},
        {"device, after an earlier shift", false, 40, 73, 24, false, 24},
        {"device, after an earlier shift, p + 32", false, 40, 72, 24, true, 0},
        {"memory, room left after the wrap", true, 40, 300, 0, false, 0},
        {"device, room left after the wrap", false, 40, 300, 0, false, 24},
        {"memory, start chunk is the marker", true, 40, -1, 0, false, 0},
        {"device, start chunk is the marker", false, 40, -1, 8, false, 24},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Ring r;
        ASSERT_NE(r.handle, nullptr);
        STREAMHEADERtag *s = r.S();
        unsigned char *datatail = r.E() - 32 - s->readblocksize + 1 - c.p; // one byte short of a read
        unsigned char *bufferstart = r.A() + c.shift;
        unsigned char *datastart = c.before < 0 ? datatail : bufferstart + c.before;
        if (c.before >= 0 && datatail - datastart < 8)
            datatail = datastart + 8;
        r.Lay(bufferstart, datastart, datatail, c.p);
        unsigned char *oldEnd = s->dataend;
        int room = TernStreamRing::FreeSpace(s, c.memory);
        if (c.refused)
        {
            EXPECT_EQ(room, -1);
            EXPECT_EQ(s->bufferstart, bufferstart);
            EXPECT_EQ(s->datatail, datatail);
            EXPECT_EQ(s->dataend, oldEnd);
            EXPECT_TRUE(std::equal(r.tail.begin(), r.tail.end(), datatail));
            EXPECT_TRUE(r.LiveIntact(datastart));
            continue;
        }
        unsigned char *start = r.A() + c.newStart;
        EXPECT_EQ(s->bufferstart, start);
        EXPECT_EQ(s->datatail, start);
        EXPECT_EQ(s->dataend, start + c.p);
        if (!c.memory)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s->dataend) % 32, 0u);
        EXPECT_TRUE(std::equal(r.tail.begin(), r.tail.end(), start));
        STREAMCHUNKHDR marker;
        memcpy(&marker, datatail, 8);
        EXPECT_EQ(marker.type, STREAM_WRAPCHUNK);
        EXPECT_EQ(marker.size, 8u);
        EXPECT_TRUE(r.LiveIntact(datastart));
        if (c.before < 0)
        {
            EXPECT_EQ(s->datastart, start);
            EXPECT_EQ(room, static_cast<int>(r.E() - s->dataend) - 32);
        }
        else
        {
            EXPECT_EQ(s->datastart, datastart);
            EXPECT_EQ(room, static_cast<int>(datastart - s->dataend) - 33);
            if (room >= 0) // else the stream stops, reading nothing
                EXPECT_LT(s->dataend + room + 31, datastart);
        }
    }
}

// Whatever the caller's block size, an end chunk lengthened to the last 32-byte boundary before the
// block's end leaves room there for the wrap marker that follows it: nothing is written past the
// block, and every chunk of both requests arrives whole.
TEST(TernStreamRing, AnEndChunkAtTheRingsEndLeavesTheWrapMarkerInsideTheBlock)
{
    for (int skew : {0, 1, 4, 7, 8, 20})
    {
        SCOPED_TRACE(skew);
        Ring r(8192, skew);
        ASSERT_NE(r.handle, nullptr);
        // One request as long as the first read can be, its end chunk last.
        int left = static_cast<int>(r.E() - r.A()) - 32 - 8;
        StreamChunkWriter first;
        for (uint32_t i = 0; left > 0; ++i)
        {
            int n = left > 2000 ? 1000 : left;
            std::vector<uint8_t> data = PatternBytes(static_cast<size_t>(n - 8), static_cast<uint8_t>(i));
            memcpy(data.data(), &i, 4);
            first.Chunk(1, data);
            left -= n;
        }
        first.Chunk(kEnd, 0);
        StreamChunkWriter second = Numbered(2, 3, 100, 50);
        second.Chunk(kEnd, 0);
        std::vector<uint8_t> a = first.Bytes(), b = second.Bytes();
        ASSERT_NE(STREAM_queuemem(r.handle, a.data(), static_cast<int>(a.size()), kEnd), 0);
        ASSERT_NE(STREAM_queuemem(r.handle, b.data(), static_cast<int>(b.size()), kEnd), 0);
        std::vector<uint32_t> tags;
        int ends = 0;
        for (int guard = 0; guard < 100 && !STREAM_isendofstream(r.handle); ++guard)
        {
            STREAMCHUNKHDR *c = STREAM_get(r.handle);
            ASSERT_NE(c, nullptr);
            if (c->type == kEnd)
                ++ends;
            else
                tags.push_back(c->type * 1000 + PayloadTag(c));
            STREAM_release(r.handle, c);
            ASSERT_TRUE(r.GuardIntact());
        }
        EXPECT_EQ(ends, 2);
        ASSERT_GE(tags.size(), 3u);
        EXPECT_EQ(std::vector<uint32_t>(tags.end() - 3, tags.end()), (std::vector<uint32_t>{2050, 2051, 2052}));
        for (size_t i = 0; i + 3 < tags.size(); ++i)
            EXPECT_EQ(tags[i], 1000 + i);
        EXPECT_TRUE(r.GuardIntact());
    }
}

// A read into a wrapped ring stops 33 bytes short of the live data, whether the ring was wrapped
// already or wraps for this read: an end chunk that arrives last is lengthened to the next 32-byte
// boundary without reaching the live data, and the next request's read does not start inside it.
TEST(TernStreamRing, AnEndChunkGrowingInAWrappedRingStopsShortOfTheLiveData)
{
    for (bool wrapsNow : {false, true})
    {
        SCOPED_TRACE(wrapsNow ? "wraps for this read" : "wrapped already");
        Ring r;
        ASSERT_NE(r.handle, nullptr);
        // Live data from two bytes past a boundary; the read end before it, or at the ring's end.
        unsigned char *datastart = r.A() + 3266; // room for a read block and the slack
        unsigned char *readFrom = wrapsNow ? r.A() : r.A() + 256;
        if (wrapsNow)
            r.Lay(r.A(), datastart, r.E() - 32 - r.S()->readblocksize + 1, 0);
        else
        {
            r.Lay(r.A(), datastart, r.E() - 64, 0);
            r.S()->datatail = r.S()->dataend = readFrom;
        }
        // A request that would end one byte before the live data, its end chunk last.
        StreamChunkWriter first;
        first.Chunk(1, static_cast<size_t>(datastart - readFrom - 1 - 16)).Chunk(kEnd, 0);
        StreamChunkWriter second;
        second.Chunk(2, 2000).Chunk(kEnd, 0);
        std::vector<uint8_t> a = first.Bytes(), b = second.Bytes();
        ASSERT_NE(STREAM_queuemem(r.handle, a.data(), static_cast<int>(a.size()), kEnd), 0);
        ASSERT_NE(STREAM_queuemem(r.handle, b.data(), static_cast<int>(b.size()), kEnd), 0);
        EXPECT_EQ(STREAM_state(r.handle), STREAM_STOPPED); // waiting for the live data to go
        EXPECT_LT(r.S()->dataend, datastart);
        EXPECT_TRUE(r.LiveIntact(datastart));
    }
}

// The largest chunk is what the ring holds whole from any start it can wrap to, counted to the
// block's last 32-byte boundary; a byte more is refused as damaged data.
TEST(TernStreamRing, TheLargestChunkCountsToTheBlocksLastBoundary)
{
    for (int skew : {0, 4, 24})
        for (int over : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "skew " << skew << ", over " << over);
            Ring r(8192, skew);
            ASSERT_NE(r.handle, nullptr);
            unsigned char *boundary = r.E() - skew;
            int largest = static_cast<int>(boundary - r.A()) - 64;
            StreamChunkWriter w;
            w.Chunk(1, static_cast<size_t>(largest + over - 8)).Chunk(kEnd, 0);
            std::vector<uint8_t> data = w.Bytes();
            ASSERT_NE(STREAM_queuemem(r.handle, data.data(), static_cast<int>(data.size()), kEnd), 0);
            STREAMCHUNKHDR *c = STREAM_get(r.handle);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->type, over ? kEnd : 1u);
            EXPECT_EQ(STREAM_isdamaged(r.handle), over);
            STREAM_release(r.handle, c);
            EXPECT_TRUE(r.GuardIntact());
        }
}

class TernStreamFileTest : public testsupport::FileLayerTest
{
};

TEST_F(TernStreamFileTest, FileRequestsReadToTheEndChunkOrTheEndOfTheFile)
{
    StreamChunkWriter withEnd = Numbered(1, 30, 700);
    withEnd.Chunk(kEnd, 0).Chunk(1, 100); // bytes after the end chunk are not delivered
    StreamChunkWriter noEnd = Numbered(2, 5, 300, 100);
    mem.Put("A.STR", withEnd.Bytes());
    mem.Put("B.STR", noEnd.Bytes());
    Block b(STREAM_MINBUFFER);
    ASSERT_NE(b.handle, nullptr);
    int missing = STREAM_queuefile(b.handle, "mem:MISSING.STR", 0, kEnd);
    int ida = STREAM_queuefile(b.handle, "mem:A.STR", 0, kEnd);
    int idb = STREAM_queuefile(b.handle, "mem:B.STR", 0, kEnd);
    ASSERT_TRUE(missing && ida && idb);

    std::vector<uint32_t> tags;
    int ends = 0;
    ASSERT_TRUE(Eventually(
        [&]
        {
            while (STREAMCHUNKHDR *c = STREAM_get(b.handle))
            {
                if (c->type == kEnd)
                    ++ends;
                else
                    tags.push_back(PayloadTag(c));
                STREAM_release(b.handle, c);
            }
            return STREAM_isendofstream(b.handle) != 0;
        }));
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 30; ++i)
        expected.push_back(i);
    for (uint32_t i = 100; i < 105; ++i)
        expected.push_back(i);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(ends, 1);
    STREAM_destroy(b.handle);
    b.handle = nullptr;
    EXPECT_TRUE(Eventually([&] { return mem.OpenCount() == 0; }));
}

// A file that ends inside a chunk gives the chunks before it, and its stream says it was damaged;
// a whole file, or one padded with zeros after its last chunk, does not.
TEST_F(TernStreamFileTest, AFileCutInsideAChunkMarksTheStreamDamaged)
{
    const std::vector<uint8_t> whole = Numbered(1, 5, 300).Bytes();
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 100), padded = whole;
    padded.resize(padded.size() + 16, 0);
    const struct
    {
        const char *name;
        const std::vector<uint8_t> &bytes;
        size_t chunks;
        int damaged;
    } cases[] = {{"WHOLE.STR", whole, 5, 0}, {"CUT.STR", cut, 4, 1}, {"PADDED.STR", padded, 5, 0}};
    for (const auto &k : cases)
    {
        mem.Put(k.name, k.bytes);
        Block b(STREAM_MINBUFFER);
        ASSERT_NE(b.handle, nullptr);
        ASSERT_NE(STREAM_queuefile(b.handle, (std::string("mem:") + k.name).c_str(), 0, kEnd), 0) << k.name;
        size_t chunks = 0;
        ASSERT_TRUE(Eventually(
            [&]
            {
                while (STREAMCHUNKHDR *c = STREAM_get(b.handle))
                {
                    chunks += c->type == 1;
                    STREAM_release(b.handle, c);
                }
                return STREAM_isendofstream(b.handle) != 0;
            }))
            << k.name;
        EXPECT_EQ(chunks, k.chunks) << k.name;
        EXPECT_EQ(STREAM_isdamaged(b.handle), k.damaged) << k.name;
    }
}

TEST_F(TernStreamFileTest, CancelAndKillWhileAReadIsInFlight)
{
    StreamChunkWriter w = Numbered(1, 40, 700);
    w.Chunk(kEnd, 0);
    mem.Put("A.STR", w.Bytes());
    Block b(STREAM_MINBUFFER);
    mem.Gate();
    int id = STREAM_queuefile(b.handle, "mem:A.STR", 0, kEnd);
    ASSERT_TRUE(mem.WaitEntered(1));
    EXPECT_EQ(STREAM_state(b.handle), STREAM_RUNNING);
    STREAM_cancelrequest(b.handle, id);
    mem.Ungate();
    ASSERT_TRUE(Eventually([&] { return STREAM_state(b.handle) == STREAM_IDLE; }));
    EXPECT_EQ(STREAM_gettable(b.handle), 0);

    // Through the C entries: a new request, then kill while it runs and destroy.
    int again = TernC::STREAM_queuefile(b.handle, "mem:A.STR", 0, kEnd);
    ASSERT_NE(again, 0);
    EXPECT_EQ(TernC::STREAM_kill(b.handle), 0);
    TernC::STREAM_destroy(b.handle);
    EXPECT_EQ(b.Stream()->id, 0u);
    b.handle = nullptr;
}

TEST_F(TernStreamFileTest, AReleaseBelowTheGreedyLevelRaisesTheReadInFlight)
{
    StreamChunkWriter w = Numbered(1, 3, 30000);
    w.Chunk(kEnd, 0);
    size_t second = w.Size();
    StreamChunkWriter tail = Numbered(2, 2, 100);
    tail.Chunk(kEnd, 0);
    std::vector<uint8_t> file = w.Bytes();
    file.insert(file.end(), tail.Bytes().begin(), tail.Bytes().end());
    mem.Put("A.STR", file);
    mem.Put("B.BIN", PatternBytes(64));
    Block b(200000);
    // Let go of the device before the stream is destroyed, even when an assertion ends the test.
    struct Ungate
    {
        testsupport::MemoryDevice &device;
        ~Ungate() { device.Ungate(); }
    } ungate{mem};
    STREAM_setgreedylevel(b.handle, 65536);
    ASSERT_NE(STREAM_queuefile(b.handle, "mem:A.STR", 0, kEnd), 0);
    ASSERT_TRUE(Eventually([&] { return STREAM_state(b.handle) == STREAM_IDLE; }));
    ASSERT_GE(b.Stream()->bufferusage, 90000);
    EXPECT_EQ(b.Stream()->greedystate, 0);

    // The device is held by another read; the stream's next read waits at its low priority
    // behind a read of priority 100.
    int other = FILESYS_opensync("mem:B.BIN", FOPEN_READONLY, FPRI_NORMAL);
    ASSERT_NE(other, 0);
    uint8_t bytes[8];
    int entered = mem.entered;
    mem.Gate();
    int blocker = FILESYS_read(other, 0, bytes, 8, FPRI_NORMAL, nullptr);
    ASSERT_TRUE(mem.WaitEntered(entered + 1));
    size_t before = mem.reads.size();
    ASSERT_NE(STREAM_queuefile(b.handle, "mem:A.STR", static_cast<int>(second), kEnd), 0);
    int competitor = FILESYS_read(other, 8, bytes, 8, FPRI_NORMAL, nullptr);
    STREAM_release(b.handle, STREAM_get(b.handle));
    EXPECT_EQ(b.Stream()->greedystate, 1);
    mem.Ungate();
    for (int id : {blocker, competitor})
    {
        FILESYS_waitop(id);
        FILESYS_completeop(id);
    }
    ASSERT_TRUE(Eventually([&] { return STREAM_state(b.handle) == STREAM_IDLE; }));
    std::vector<std::string> order(mem.reads.begin() + static_cast<std::ptrdiff_t>(before), mem.reads.end());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "A.STR"); // raised to priority 50, ahead of the competitor
    EXPECT_EQ(order[1], "B.BIN");
    FILESYS_closesync(other, FPRI_NORMAL);
}
} // namespace
