/*
 * Drives chunk loading, validation, end point fixup and curve evaluation of quick splines through
 * GoogleTest. Each test builds chunk bytes, copies them into one shared static buffer and hands
 * that buffer to the loader, which binds splines in place and links them into LoadedSplineList.
 * Because the listed splines live inside the buffer, a loaded chunk has to be unloaded before the
 * buffer is refilled, and the list should be empty when a test ends.
 */
#include "base/chunk.h"
#include "main/quick_spline.h"
#include "support/chunk_writer.h"
#include "support/quick_spline_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using testsupport::kSplineSubChunk;
using testsupport::SplineChunk;
using testsupport::SplineDesc;

// Static storage keeps the data below 4 GB, as all game memory is.
alignas(16) unsigned char gChunkMemory[4096];

// The returned chunk is the shared buffer itself, so the next call overwrites it along with any
// spline found in it.
bChunk *Place(const std::vector<uint8_t> &bytes)
{
    EXPECT_LE(bytes.size(), sizeof(gChunkMemory));
    // Clearing first keeps bytes of a longer, earlier chunk from showing up behind a shorter one.
    std::memset(gChunkMemory, 0, sizeof(gChunkMemory));
    std::memcpy(gChunkMemory, bytes.data(), bytes.size());
    return reinterpret_cast<bChunk *>(gChunkMemory);
}

// Walks the loaded list and returns the first spline with this hash, or null when none is linked,
// which is how the tests observe both loading and unloading.
QuickSpline *Listed(uint32_t hash)
{
    for (bPNode *n = LoadedSplineList.GetHead(); !LoadedSplineList.EndOfList(n); n = n->GetNext())
    {
        QuickSpline *s = static_cast<QuickSpline *>(n->GetObject());
        if (s->nHash == hash)
            return s;
    }
    return nullptr;
}

// The fourth component is the curve parameter, here equal to the distance travelled: 0, 4, 10. The
// unequal gaps of 4 and 6 let a check tell the start of the line from its end.
SplineDesc Line3()
{
    return {0x1234, QUICKSPLINE_LINE, 10.0f, {{0, 0, 0, 0}, {4, 0, 0, 4}, {10, 0, 0, 10}}};
}
} // namespace

TEST(QuickSpline, LoadBindsFromTheChunkLayoutAndUnloads)
{
    bChunk *chunk = Place(SplineChunk({Line3(), {0x77, QUICKSPLINE_LOOP, 0.0f, {{0, 0, 0, 0}, {1, 0, 0, 1}}}}));
    EXPECT_EQ(LoaderQuickSpline(chunk), 1);
    QuickSpline *s = Listed(0x1234);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(Listed(0x77), nullptr);
    // 32 is 8 bytes of chunk header, 8 of sub-chunk header and a 16-byte block before the spline.
    // The spline takes 48 bytes, which puts the point buffer at 80.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(s), gChunkMemory + 32);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(s->pControlPointBuffer.Get()), gChunkMemory + 80);
    // Slot 0 of the buffer is kept for the extra point before the first one, so index -1 is valid
    // on pControlPoints.
    EXPECT_EQ(s->pControlPoints.Get(), s->pControlPointBuffer.Get() + 1);
    EXPECT_EQ(s->pBasisMatricies.Get(), OverhauserBasisMatricies);
    EXPECT_EQ(s->NumControlPoints, 3);
    EXPECT_EQ(s->pControlPoints[2].x, 10.0f);

    EXPECT_EQ(UnloaderQuickSpline(chunk), 1);
    EXPECT_EQ(Listed(0x1234), nullptr);
    EXPECT_EQ(Listed(0x77), nullptr);
    EXPECT_TRUE(LoadedSplineList.IsEmpty());

    // A return of 0 means the chunk id belongs to someone else; 1 means it was handled, even if
    // its data was refused.
    bChunk other = {0x8003B100, 0};
    EXPECT_EQ(LoaderQuickSpline(&other), 0);
    EXPECT_EQ(UnloaderQuickSpline(&other), 0);
}

TEST(QuickSpline, BadChunksAreRefusedBeforeAnythingIsBound)
{
    // Each case damages one field of a valid chunk. Byte 12 is the sub-chunk size, byte 20 the
    // control point offset, and the spline starting at 32 holds its maximum at +28 and its count
    // at +30.
    struct Case
    {
        const char *name;
        void (*damage)(std::vector<uint8_t> &bytes);
        QuickSplineChunkError error;
    };
    const Case cases[] = {
        {"sub-chunk runs past the chunk",
         [](std::vector<uint8_t> &b)
         {
             uint32_t v = 5000;
             std::memcpy(&b[12], &v, 4);
         },
         QUICKSPLINE_CHUNK_BAD_SUBCHUNK},
        {"negative sub-chunk size",
         [](std::vector<uint8_t> &b)
         {
             // Reads as -16 when signed, so a check against the upper limit alone would let it
             // through.
             uint32_t v = 0xFFFFFFF0u;
             std::memcpy(&b[12], &v, 4);
         },
         QUICKSPLINE_CHUNK_BAD_SUBCHUNK},
        {"control points far away",
         [](std::vector<uint8_t> &b)
         {
             uint32_t v = 0x7FFFFFF0u;
             std::memcpy(&b[20], &v, 4);
         },
         QUICKSPLINE_CHUNK_BAD_BUFFER_OFFSET},
        {"control points over the header",
         [](std::vector<uint8_t> &b)
         {
             uint32_t v = 8;
             std::memcpy(&b[20], &v, 4);
         },
         QUICKSPLINE_CHUNK_BAD_BUFFER_OFFSET},
        {"more points than room",
         [](std::vector<uint8_t> &b)
         {
             // Count and maximum agree at 40, so only comparing them with the bytes present can
             // reject this.
             uint16_t v = 40;
             std::memcpy(&b[32 + 28], &v, 2);
             std::memcpy(&b[32 + 30], &v, 2);
         },
         QUICKSPLINE_CHUNK_BAD_COUNTS},
        {"count above the maximum",
         [](std::vector<uint8_t> &b)
         {
             uint16_t v = 4;
             std::memcpy(&b[32 + 30], &v, 2);
         },
         QUICKSPLINE_CHUNK_BAD_COUNTS},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = SplineChunk({Line3()});
        c.damage(bytes);
        std::vector<uint8_t> before = bytes;
        bChunk *chunk = Place(bytes);
        // Starts at -1 so that the expected 0, the first sub-chunk, proves the checker wrote it.
        int offset = -1;
        EXPECT_EQ(QuickSplineCheckChunkData(chunk->GetData(), chunk->GetSize(), &offset), c.error);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(QuickSplineLoadChunkData(chunk->GetData(), chunk->GetSize()), c.error);
        EXPECT_EQ(LoaderQuickSpline(chunk), 1); // handled, nothing loaded
        EXPECT_TRUE(LoadedSplineList.IsEmpty());
        // Validation has to finish before binding starts: a refused chunk keeps every byte it had.
        EXPECT_EQ(std::memcmp(gChunkMemory, before.data(), before.size()), 0);
        UnloaderQuickSpline(chunk);
    }

    // The header itself cut off by a short sub-chunk.
    testsupport::ChunkWriter w;
    w.Begin(BCHUNK_QUICK_SPLINES).Begin(kSplineSubChunk).Word(0).Word(100).Word(0).Word(0).End().End();
    bChunk *chunk = Place(w.Bytes());
    EXPECT_EQ(QuickSplineCheckChunkData(chunk->GetData(), chunk->GetSize(), nullptr), QUICKSPLINE_CHUNK_BAD_HEADER);
    // A truncated sub-chunk header.
    unsigned char stub[4] = {1, 0, 0, 0};
    EXPECT_EQ(QuickSplineCheckChunkData(stub, 4, nullptr), QUICKSPLINE_CHUNK_BAD_SUBCHUNK);
    // No data means no sub-chunk that could be wrong, so an empty chunk is accepted.
    EXPECT_EQ(QuickSplineCheckChunkData(stub, 0, nullptr), QUICKSPLINE_CHUNK_OK);
}

TEST(QuickSpline, EndPointFixups)
{
    bChunk *chunk = Place(SplineChunk({Line3()}));
    ASSERT_EQ(QuickSplineLoadChunkData(chunk->GetData(), chunk->GetSize()), QUICKSPLINE_CHUNK_OK);
    QuickSpline *s = Listed(0x1234);
    ASSERT_NE(s, nullptr);
    bVector4 *p = s->pControlPoints;

    s->FixupEndpoints(); // a three-point line of length 10, w 0, 4, 10
    EXPECT_EQ(p[-1].x, 0.0f);
    // The gap of the first segment is mirrored: 0 - (4 - 0) = -4, while the position repeats the
    // first point.
    EXPECT_EQ(p[-1].w, -4.0f);
    EXPECT_EQ(p[3].x, 10.0f);
    EXPECT_EQ(p[3].w, 10.0f);

    s->EndPointType = QUICKSPLINE_EXTRAPOLATED;
    s->FixupEndpoints();
    // Extrapolation mirrors the neighbour through the end point: 2 * 0 - 4 = -4 and 2 * 10 - 4 =
    // 16.
    EXPECT_EQ(p[-1].x, -4.0f);
    EXPECT_EQ(p[-1].w, -4.0f);
    EXPECT_EQ(p[3].x, 16.0f);
    EXPECT_EQ(p[3].w, 16.0f);

    s->EndPointType = QUICKSPLINE_LOOP;
    // The 4 beyond the last parameter is the closing segment. Wrapped points shift by the full
    // length: 10 - 14 = -4 before the start, 0 + 14 and 4 + 14 after the end.
    s->Length = 14.0f;
    s->FixupEndpoints();
    EXPECT_EQ(p[-1].x, 10.0f);
    EXPECT_EQ(p[-1].w, -4.0f);
    EXPECT_EQ(p[3].x, 0.0f);
    EXPECT_EQ(p[3].w, 14.0f);
    EXPECT_EQ(p[4].x, 4.0f);
    EXPECT_EQ(p[4].w, 18.0f);

    QuickSplineUnloadChunkData(chunk->GetData(), chunk->GetSize());
    EXPECT_TRUE(LoadedSplineList.IsEmpty());
}

TEST(QuickSpline, KinksAndEvaluation)
{
    // x runs 0, 5, 2 and so doubles back at the middle point, which counts as a kink.
    SplineDesc back = {0x99, QUICKSPLINE_LINE, 0.0f, {{0, 0, 0, 0}, {5, 0, 0, 5}, {2, 0, 0, 8}}};
    bChunk *chunk = Place(SplineChunk({Line3(), back}));
    ASSERT_EQ(LoaderQuickSpline(chunk), 1);
    QuickSpline *line = Listed(0x1234);
    QuickSpline *kinked = Listed(0x99);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(kinked, nullptr);
    line->ControlPointsDirty = 1;
    EXPECT_FALSE(line->HasKink());
    EXPECT_EQ(line->ControlPointsDirty, 0);
    kinked->ControlPointsDirty = 1;
    EXPECT_TRUE(kinked->HasKink());

    // The spline passes through its points at their parameters, and runs between them.
    bVector4 out;
    line->GetPoint(4.0f, &out);
    EXPECT_NEAR(out.x, 4.0f, 1e-5f);
    EXPECT_EQ(out.w, 4.0f);
    line->GetPoint(10.0f, &out);
    EXPECT_NEAR(out.x, 10.0f, 1e-5f);
    line->GetPoint(-3.0f, &out); // clamped to the first point
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    line->GetPoint(2.0f, &out);
    EXPECT_GT(out.x, 0.0f);
    EXPECT_LT(out.x, 4.0f);
    line->GetTangent(2.0f, &out);
    EXPECT_GT(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);

    // Evenly spaced points on a straight line: unit speed and no curvature.
    SplineDesc even = {0x55, QUICKSPLINE_EXTRAPOLATED, 0.0f, {{0, 0, 0, 0}, {0, 2, 0, 2}, {0, 4, 0, 4}, {0, 6, 0, 6}}};
    // Has to come before Place, since the listed splines still sit in the buffer.
    UnloaderQuickSpline(chunk);
    chunk = Place(SplineChunk({even}));
    ASSERT_EQ(LoaderQuickSpline(chunk), 1);
    QuickSpline *e = Listed(0x55);
    ASSERT_NE(e, nullptr);
    e->ControlPointsDirty = 1;
    // 0.75 is exact in binary, so the ninth sample lands precisely on the end at 6.
    for (float w = 0.0f; w <= 6.0f; w += 0.75f)
    {
        e->GetPoint(w, &out);
        EXPECT_NEAR(out.y, w, 1e-5f) << w;
        e->GetTangent(w, &out);
        EXPECT_NEAR(out.y, 1.0f, 1e-5f) << w;
        e->GetSecondDerivative(w, &out);
        EXPECT_NEAR(out.y, 0.0f, 1e-4f) << w;
    }
    UnloaderQuickSpline(chunk);
    EXPECT_TRUE(LoadedSplineList.IsEmpty());
}
