/*
 * Builds chunk files in memory with ChunkWriter and checks how bChunk walks them, how
 * bVerifyChunks judges them and how bChunkLoader finds loaders by id. A chunk is an 8-byte header
 * of id and size followed by its data or by nested chunks. Loaded supplies the aligned memory, and
 * the walking tests verify the block before they follow its sizes. bVerifyChunks returns -1 for a
 * whole block and otherwise the byte offset of the first bad chunk.
 */
#include "base/chunk.h"

#include "support/chunk_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Copies the file into 16-byte aligned memory, as the resource loader's buffers are.
struct Loaded
{
    // Rounds up to whole 16-byte lines and adds one, so the storage is not empty even for an empty
    // file: 17 bytes take 2 + 1 lines. The size member keeps the unrounded count, because
    // verification needs the real end of the data.
    explicit Loaded(const std::vector<uint8_t> &bytes) : storage((bytes.size() + 15) / 16 + 1)
    {
        memcpy(storage.data(), bytes.data(), bytes.size());
        size = static_cast<int>(bytes.size());
    }
    // The chunks are read in place, so their pointers are valid only as long as this object lives.
    bChunk *First() { return reinterpret_cast<bChunk *>(storage.data()); }
    struct alignas(16) Line
    {
        uint8_t b[16];
    };
    std::vector<Line> storage;
    int size;
};

int gLoaded;
int CountingLoader(bChunk *)
{
    return ++gLoaded;
}
// Has a different address from CountingLoader, which lets the lookup test tell two registrations
// of one id apart.
int OtherLoader(bChunk *)
{
    return 2;
}
} // namespace

TEST(bChunk, WalksNestedChildrenAndSiblings)
{
    testsupport::ChunkWriter w;
    // Odd sizes: the format puts nothing between chunks, so the headers after them lie at odd
    // addresses and the walk must still read them.
    w.Begin(0x80034100)
        .Data(0x34101, {1, 2, 3})
        .Data(0x34102, {})
        .Begin(0x80034103)
        .Data(0x5, {9, 9, 9, 9, 9})
        .End()
        .End();
    w.Data(0x34110, {7, 7, 7, 7});
    Loaded file(w.Bytes());
    ASSERT_EQ(bVerifyChunks(file.First(), file.size), -1);

    bChunk *top = file.First();
    EXPECT_TRUE(top->IsNestedChunk());
    // Counts direct children only. The chunk with id 0x5 belongs to the inner nested chunk.
    EXPECT_EQ(top->CountChildren(), 3);
    bChunk *first = top->GetFirstChunk();
    EXPECT_TRUE(first->IsDataChunk());
    EXPECT_EQ(first->GetSize(), 3);
    bChunk *empty = first->GetNext();
    // The empty chunk lies after two headers and three data bytes: 8 + 8 + 3 = 19, and 19 % 4 is
    // 3.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 4, 3u);
    EXPECT_EQ(empty->GetID(), 0x34102u);
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(reinterpret_cast<char *>(empty->GetNext()), reinterpret_cast<char *>(empty) + 8);
    EXPECT_EQ(empty->GetNext()->CountChildren(), 1);
    EXPECT_EQ(empty->GetNext()->GetFirstChunk()->GetSize(), 5);
    EXPECT_EQ(top->GetNext()->GetID(), 0x34110u);
    // GetLastChunk gives the address just past the children, which is where the next sibling
    // begins.
    EXPECT_EQ(top->GetLastChunk(), top->GetNext());
}

TEST(bChunk, AlignedDataSkipsToTheBoundary)
{
    testsupport::ChunkWriter w;
    w.Data(0x10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Loaded file(w.Bytes());
    bChunk *c = file.First();
    // Alignment concerns the data, not the header. The data starts at byte 8, so reaching byte 16
    // skips 8 of its 20 bytes and leaves 12.
    EXPECT_FALSE(c->VerifyAlignment(16));
    EXPECT_EQ(c->GetAlignedData(16) - c->GetData(), 8);
    EXPECT_EQ(c->GetAlignedSize(16), 12);
    EXPECT_TRUE(c->VerifyAlignment(8));

    testsupport::ChunkWriter padded;
    padded.Data(0x11, {1, 1, 1, 1}).Align(16).Data(0x12, {2});
    Loaded p(padded.Bytes());
    ASSERT_EQ(bVerifyChunks(p.First(), p.size), -1);
    // The gap is filled by a chunk of id 0, which a walk passes like any other. The chunk after it
    // has its header 8 bytes before a 16-byte boundary, so its data starts on one.
    bChunk *pad = p.First()->GetNext();
    EXPECT_EQ(pad->GetID(), 0u);
    EXPECT_TRUE(pad->GetNext()->VerifyAlignment(16));
}

TEST(bChunk, VerifyFindsChunksRunningPastTheirParent)
{
    testsupport::ChunkWriter w;
    // Byte layout: parent header at 0, child header at 8 with its size at 12, child data at 16,
    // second chunk at 20 with one data byte at 28, 29 bytes in total.
    w.Begin(0x80000001).Data(0x2, {1, 2, 3, 4}).End().Data(0x3, {5});
    const std::vector<uint8_t> good = w.Bytes();
    struct Case
    {
        const char *name;
        size_t patchAt;
        uint32_t value;
        int truncateBy;
        int badOffset;
    };
    // The parent holds 12 bytes. A child size of 5 needs 8 + 5 = 13, so the child at 8 is
    // reported. Cutting 4 bytes leaves 25, too few for the header at 20, and cutting 1 removes
    // that chunk's data byte.
    const Case cases[] = {
        {"child larger than parent", 12, 5, 0, 8}, {"parent larger than file", 4, 100, 0, 0},
        {"negative size", 12, 0xFFFFFFF0u, 0, 8},  {"truncated header", 0, 0, 4, 20},
        {"truncated data", 0, 0, 1, 20},
    };
    for (const Case &c : cases)
    {
        testsupport::ChunkWriter copy = w;
        // A row with zero in both fields is left unpatched and only truncated.
        if (c.value || c.patchAt)
            copy.Patch(c.patchAt, c.value);
        std::vector<uint8_t> bytes = copy.Bytes();
        bytes.resize(bytes.size() - c.truncateBy);
        Loaded file(bytes);
        EXPECT_EQ(bVerifyChunks(file.First(), file.size), c.badOffset) << c.name;
    }
    Loaded file(good);
    EXPECT_EQ(bVerifyChunks(file.First(), file.size), -1);

    // Empty chunks that end their parent and the block exactly are whole.
    testsupport::ChunkWriter empty;
    empty.Begin(0x80000001).Data(0x2, {}).End().Data(0x3, {});
    Loaded emptyFile(empty.Bytes());
    EXPECT_EQ(bVerifyChunks(emptyFile.First(), emptyFile.size), -1);
}

TEST(bChunk, VerifyRefusesNestingPast64Levels)
{
    for (int levels : {64, 65})
    {
        testsupport::ChunkWriter w;
        for (int i = 0; i < levels; ++i)
            w.Begin(0x80000001);
        w.Data(0x2, {1, 2, 3, 4});
        for (int i = 0; i < levels; ++i)
            w.End();
        Loaded file(w.Bytes());
        // The 65th nested chunk, at byte 64 * 8, is one level too deep.
        EXPECT_EQ(bVerifyChunks(file.First(), file.size), levels == 64 ? -1 : 64 * 8) << levels;
    }
}

TEST(bChunkLoader, BucketsAndLookup)
{
    struct Case
    {
        uint32_t id;
        unsigned int bucket;
    };
    const Case cases[] = {{0x00000000, 0},  {0xB3300000, 0}, {0x00039000, 57}, {0x00030201, 57},
                          {0x80034100, 56}, {0x00034110, 8}, {0x0003B800, 27}};
    for (const Case &c : cases)
        EXPECT_EQ(bChunkLoader::GetHash(c.id), c.bucket) << std::hex << c.id;

    // Registered at the head: within a bucket the latest is found first. Loaders want static
    // storage; the bucket is put back afterwards, so a later run in this process starts clean.
    const unsigned int bucket = bChunkLoader::GetHash(0x00039000);
    bChunkLoader *const head = bChunkLoader::sLoaderTable[bucket];
    const unsigned char count = bChunkLoader::sNumLoaders[bucket];
    alignas(bChunkLoader) static unsigned char storage[2][sizeof(bChunkLoader)];
    // Construction itself links the loader into the table, so the object must stay in place as
    // long as the table refers to it. Placement new in static storage provides that.
    bChunkLoader *first = new (storage[0]) bChunkLoader(0x00039000, CountingLoader, CountingLoader);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00039000), first);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00030201), nullptr); // same bucket, not registered
    bChunkLoader *second = new (storage[1]) bChunkLoader(0x00039000, OtherLoader, OtherLoader);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00039000), second);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00039000)->GetLoaderFunction(), &OtherLoader);
    // Head and count are put back together so that they agree. The two loaders remain in storage
    // but are no longer reachable from the table.
    bChunkLoader::sLoaderTable[bucket] = head;
    bChunkLoader::sNumLoaders[bucket] = count;
}

TEST(bChunkLoader, PaddingIsAlwaysAccepted)
{
    bChunkLoader *null = bChunkLoader::FindLoader(0);
    ASSERT_EQ(null, &bChunkLoaderNull);
    bChunk padding{0, 0};
    bChunk data{0x34110, 0};
    EXPECT_EQ(null->GetLoaderFunction()(&padding), 1);
    EXPECT_EQ(null->GetUnloaderFunction()(&padding), 1);
    // The null functions accept id 0 alone, and 0 is the answer for a chunk that was not handled.
    EXPECT_EQ(bChunkLoaderFunctionNull(&data), 0);
}

TEST(bChunkBrisqHeader, ResolvedStateAndLastAddress)
{
    static bChunkBrisqHeader header; // game memory and statics lie below 4 GB; the stack does not
    // Assigned here and not in the initializer, because a static would keep the resolved state of
    // an earlier run in the same process.
    header = bChunkBrisqHeader{64, 3, 0, 0};
    EXPECT_FALSE(header.IsResolved());
    header.SetResolved();
    EXPECT_TRUE(header.IsResolved());
    header.SetLastAddress(&header);
    EXPECT_EQ(header.GetLastAddress(), &header);
    header.SetNotResolved();
    EXPECT_FALSE(header.IsResolved());
    // The swap must leave the fields as they are on this platform.
    header.PlatformEndianSwap();
    EXPECT_EQ(header.mBrisqSize, 64);
    EXPECT_EQ(header.mSectionNumber, 3);
}
