/*
 * Checks that a display list draws the same thing as the same vertices sent directly, and that a
 * damaged list stops at the right command. Apart from the final pixel comparison, the tests run on
 * a null back end and look at its draw counter, the last primitive and the GX state record. Lists
 * are either recorded between GXBeginDisplayList and GXEndDisplayList or put together byte by byte
 * with a writer, then run through HostGXRunDisplayList, which reports status, offset and primitive
 * count, or through GXCallDisplayList. The vertex layout is global state shared by both paths, so
 * tests that send vertices set it first.
 */
#include "host/gx_backend.h"
#include "host/gx_displaylist.h"
#include "host/gx_raster.h"
#include "host/gx_sync.h"
#include "host/gx_vertex.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using testsupport::GXDisplayListWriter;

// Copies the bits of the float instead of converting its value, as a transform load carries raw
// words: Bits(2) is 0x40000000, not 2. memcpy does this without breaking the aliasing rules.
u32 Bits(float f)
{
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Display lists on the null back end, with the state record reset around each test.
class GXDisplayListTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The back end is swapped before the reset, and the counters are copied last, so nothing
        // done during set-up shows up in Draws().
        previous = HostGXSetBackend(&HostGXNullBackend());
        HostGXResetState();
        GXSetMisc(GX_MT_DL_SAVE_CONTEXT, 1);
        start = HostGXNullBackend().counts;
    }
    void TearDown() override
    {
        HostGXResetState();
        // One test turns the saved context off, so it is turned on again here as well as in SetUp.
        GXSetMisc(GX_MT_DL_SAVE_CONTEXT, 1);
        HostGXSetBackend(previous);
    }
    // The null back end's counters run on from test to test, so a test's own draws are the
    // difference from the snapshot.
    u32 Draws() const { return HostGXNullBackend().counts.draws - start.draws; }

    HostGXBackend *previous = nullptr;
    HostGXCounts start{};
};

// Position s16 with 4 fraction bits and colour RGBA8, both direct, in format 3.
void DirectFormat()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    // With 4 fraction bits a raw 16 means 1.0, so a z of 32 is 2.0 and an x of 16 * i is i.
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

// Vertex i lies at (i, -i / 2, 2) with red 60 * i, at most 180, so the four vertices all differ
// and a swapped or repeated one would show.
void SendStrip()
{
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT3, 4);
    for (int i = 0; i < 4; ++i)
    {
        GXPosition3s16(s16(16 * i), s16(-8 * i), 32);
        GXColor4u8(u8(60 * i), 200, 0, 255);
    }
    GXEnd();
}

// The size check returns from this helper on a mismatch, which keeps the loop from indexing past
// the end of b. The byte comparison is stricter than comparing floats: 0.0 and -0.0 count as
// different.
void ExpectSameVertices(const std::vector<HostGXVertex> &a, const std::vector<HostGXVertex> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(HostGXVertex)), 0) << "vertex " << i;
}

TEST_F(GXDisplayListTest, ARecordedListCarriesItsLayoutAndDrawsWhatImmediateDataDraws)
{
    DirectFormat();
    SendStrip();
    ASSERT_EQ(Draws(), 1u);
    // Taken as a copy, because the later list run replaces the last primitive.
    std::vector<HostGXVertex> immediate = HostGXLastPrimitive();

    alignas(32) u8 list[256];
    GXBeginDisplayList(list, sizeof(list));
    SendStrip();
    // A command that draws nothing, placed inside the list: the run must get past it and still
    // count one primitive.
    GXInvalidateVtxCache();
    u32 size = GXEndDisplayList();
    EXPECT_EQ(Draws(), 1u) << "recording draws nothing";
    ASSERT_GT(size, 0u);
    EXPECT_EQ(size % 32, 0u);

    // Called under another descriptor and format, the list still lays its vertices out as recorded,
    // and the game's own descriptor is back afterwards.
    GXClearVtxDesc();
    // Both the descriptor and the same format slot are changed, so the vertices could not be
    // decoded correctly from the current state. A match below has to come from the layout stored
    // in the list.
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    HostGXListResult r = HostGXRunDisplayList(list, size);
    EXPECT_EQ(r.status, HOSTGX_LIST_OK) << HostGXListStatusName(r.status);
    EXPECT_EQ(r.primitives, 1u);
    EXPECT_EQ(Draws(), 2u);
    ExpectSameVertices(HostGXLastPrimitive(), immediate);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_POS], GX_INDEX16);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_CLR0], GX_NONE);

    // Without the saved context the list's loads stay.
    GXSetMisc(GX_MT_DL_SAVE_CONTEXT, 0);
    // The same list now leaves its own layout behind: the position goes from GX_INDEX16 to
    // GX_DIRECT, and the format has the recorded 4 fraction bits.
    GXCallDisplayList(list, size);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_POS], GX_DIRECT);
    EXPECT_EQ(HostGXState().vertex.format[GX_VTXFMT3][GX_VA_POS].frac, 4);
}

TEST_F(GXDisplayListTest, AListFromTheWriterDrawsTheSameVerticesAsImmediateData)
{
    DirectFormat();
    SendStrip();
    std::vector<HostGXVertex> immediate = HostGXLastPrimitive();

    GXDisplayListWriter w;
    // Unlike a recorded list, this one holds no layout, so it relies on DirectFormat() still being
    // in force when it runs. The leading no-ops must be skipped without shifting the vertex data.
    w.Nop(3).Begin(GX_TRIANGLESTRIP, GX_VTXFMT3, 4);
    // Each vertex takes 10 bytes, three 16-bit coordinates and four colour bytes, in descriptor
    // order. Negative values go in as two's complement, so -8 becomes 0xFFF8.
    for (int i = 0; i < 4; ++i)
        w.U16(u16(16 * i)).U16(u16(-8 * i)).U16(32).U8(60 * i).U8(200).U8(0).U8(255);
    w.Pad();
    std::vector<u8> bytes = w.Bytes();
    HostGXListResult r = HostGXRunDisplayList(bytes.data(), u32(bytes.size()));
    EXPECT_EQ(r.status, HOSTGX_LIST_OK);
    ExpectSameVertices(HostGXLastPrimitive(), immediate);
}

// Packs a descriptor and a format into register words, resets the state, applies the words and
// compares. The attributes mix direct, 8-bit and 16-bit indexed data, so a field packed at the
// wrong position is likely to disturb a neighbour.
TEST_F(GXDisplayListTest, VertexFormatRegisterWordsComeBackAsTheyWereSet)
{
    GXClearVtxDesc();
    const GXAttr attrs[] = {GX_VA_PNMTXIDX, GX_VA_TEX2MTXIDX, GX_VA_POS, GX_VA_NRM,  GX_VA_CLR0,
                            GX_VA_CLR1,     GX_VA_TEX0,       GX_VA_TEX4, GX_VA_TEX7};
    const GXAttrType types[] = {GX_DIRECT, GX_DIRECT, GX_INDEX16, GX_INDEX8, GX_DIRECT,
                                GX_INDEX16, GX_INDEX8, GX_DIRECT, GX_INDEX16};
    for (size_t i = 0; i < std::size(attrs); ++i)
        GXSetVtxDesc(attrs[i], types[i]);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XY, GX_S16, 13);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_NRM, GX_NRM_NBT3, GX_S8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA6, 0);
    // The fractions run 1, 4, 7 up to 22 and so differ for each coordinate, while count and type
    // cycle at different rates. For t = 4 this sets GX_TEX_ST, component type 4 and fraction 13.
    for (int t = 0; t < 8; ++t)
        GXSetVtxAttrFmt(GX_VTXFMT5, GXAttr(GX_VA_TEX0 + t), t % 2 ? GX_TEX_S : GX_TEX_ST, GXCompType(t % 5),
                        u8(3 * t + 1));
    // This must be a copy: HostGXState() gives the live record, which the reset below overwrites.
    GXState::Vertex before = HostGXState().vertex;
    u32 lo, hi, words[3];
    HostGXVertexDescWords(&lo, &hi);
    HostGXVertexFormatWords(GX_VTXFMT5, words);

    // Without the reset the old values would still be in place and the comparison would pass even
    // if applying the words did nothing.
    HostGXResetState();
    HostGXApplyVertexDescWords(lo, hi);
    for (u32 i = 0; i < 3; ++i)
        HostGXApplyVertexFormatWord(GX_VTXFMT5, i, words[i]);
    const GXState::Vertex &after = HostGXState().vertex;
    EXPECT_EQ(std::memcmp(before.desc, after.desc, sizeof(before.desc)), 0);
    for (int attr = GX_VA_POS; attr <= GX_VA_TEX7; ++attr)
    {
        const GXState::Vertex::Format &b = before.format[GX_VTXFMT5][attr], &a = after.format[GX_VTXFMT5][attr];
        EXPECT_EQ(a.count, b.count) << "attribute " << attr;
        EXPECT_EQ(a.type, b.type) << "attribute " << attr;
        // Normals and colours have no fraction field of their own in the format words, so theirs
        // is not compared.
        if (attr == GX_VA_POS || attr >= GX_VA_TEX0)
        {
            EXPECT_EQ(a.frac, b.frac) << "attribute " << attr;
        }
    }
}

TEST_F(GXDisplayListTest, MatrixLoadsAreRecordedAndReachMatrixMemoryWhenCalled)
{
    Mtx m;
    // The translation sits in the last column, so element [0][3] is 1, [1][3] is 2 and [2][3] is
    // 3; the checks below look for these.
    PSMTXTrans(m, 1, 2, 3);
    alignas(32) u8 list[256];
    GXBeginDisplayList(list, sizeof(list));
    GXLoadPosMtxImm(m, GX_PNMTX2);
    GXLoadTexMtxImm(m, GX_TEXMTX1, GX_MTX2x4);
    GXSetCurrentMtx(GX_PNMTX2);
    u32 size = GXEndDisplayList();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(HostGXState().matrices.pos[1][0][3], 0.0f) << "loads wait for the call";
    EXPECT_EQ(HostGXState().matrices.currentPosMtx, 0u);

    // The saved context is on here, yet the matrices and the current matrix index are expected to
    // stay loaded after the call.
    GXCallDisplayList(list, size);
    // A reference to the live record, so the checks after the second list see its loads too.
    const GXState::Matrices &mm = HostGXState().matrices;
    EXPECT_EQ(mm.pos[2][1][3], 2.0f);
    EXPECT_EQ(mm.tex[1][0][3], 1.0f);
    EXPECT_TRUE(mm.texIs2x4[1]);
    EXPECT_EQ(mm.currentPosMtx, u32(GX_PNMTX2));

    // From the writer: the normal matrix of GX_PNMTX1 at 0x400 + 9.
    GXDisplayListWriter w;
    // Nine words fill the 3x3 matrix row by row: word 4 is [1][1], here 3, and word 8 is [2][2],
    // here 4. The list is run without padding.
    w.LoadXF(0x409, {Bits(2), Bits(0), Bits(0), Bits(0), Bits(3), Bits(0), Bits(0), Bits(0), Bits(4)});
    std::vector<u8> bytes = w.Bytes();
    EXPECT_EQ(HostGXRunDisplayList(bytes.data(), u32(bytes.size())).status, HOSTGX_LIST_OK);
    EXPECT_EQ(mm.nrm[1][1][1], 3.0f);
    EXPECT_EQ(mm.nrm[1][2][2], 4.0f);
}

// Each direct case runs a good strip, then a faulty tail. The reported offset must be where the
// faulty command starts, not where reading gave up: the strip is 3 + 3 * 10 bytes, so the offset
// is 33.
TEST_F(GXDisplayListTest, BadListsStopAtTheCommandAtFault)
{
    DirectFormat();
    // Four entries of 6 bytes each, so index 3 is the last valid one.
    std::vector<u8> positions(6 * 4, 0);
    auto goodStrip = [](GXDisplayListWriter &w)
    {
        w.Begin(GX_TRIANGLESTRIP, GX_VTXFMT3, 3);
        for (int i = 0; i < 3; ++i)
            w.U16(0).U16(0).U16(0).U32(0xFFFFFFFF);
    };
    struct Case
    {
        const char *name;
        std::vector<u8> tail;          // after one good primitive
        HostGXListStatus expected;
        bool indexed;                  // the position through an 8-bit index into a 4-entry array
    };
    // The opcode and only one of the two count bytes.
    GXDisplayListWriter header;
    header.U8(u32(GX_TRIANGLES) | GX_VTXFMT3).U8(0);
    // Three vertices need 30 bytes, but 12 follow: one whole vertex and the x of the next.
    GXDisplayListWriter shortVertices;
    shortVertices.Begin(GX_TRIANGLES, GX_VTXFMT3, 3).U16(0).U16(0).U16(0).U32(0).U16(1);
    // The count field of 3 asks for more words than the single one that follows.
    GXDisplayListWriter shortXF;
    shortXF.U8(0x10).U16(3).U16(0).U32(0);
    // Index 3 is good and index 4 starts at byte 24, just past the array. The list itself is
    // complete, so only the array's size can reveal the fault.
    GXDisplayListWriter pastArray;
    pastArray.Begin(GX_POINTS, GX_VTXFMT3, 2).U8(3).U32(0).U8(4).U32(0);
    // The nested call has its full address and size, so it is refused for its opcode and not for
    // missing bytes.
    const Case cases[] = {
        {"count cut short", header.Bytes(), HOSTGX_LIST_TRUNCATED, false},
        {"register load cut short", {0x08, 0x50, 0x00}, HOSTGX_LIST_TRUNCATED, false},
        {"transform load cut short", shortXF.Bytes(), HOSTGX_LIST_TRUNCATED, false},
        {"unknown opcode", {0x07, 0x00}, HOSTGX_LIST_UNKNOWN_OPCODE, false},
        {"nested call", {0x40, 0, 0, 0, 0, 0, 0, 0, 32}, HOSTGX_LIST_UNKNOWN_OPCODE, false},
        {"vertices past the end", shortVertices.Bytes(), HOSTGX_LIST_OVERRUN, false},
        {"index past its array", pastArray.Bytes(), HOSTGX_LIST_BAD_PRIMITIVE, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        DirectFormat();
        GXDisplayListWriter w;
        goodStrip(w);
        std::vector<u8> list = w.Bytes();
        u32 at = u32(list.size());
        list.insert(list.end(), c.tail.begin(), c.tail.end());
        list.insert(list.end(), {u8(u32(GX_POINTS) | GX_VTXFMT3), 0, 0}); // an empty primitive after the fault
        if (c.indexed)
        {
            GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
            GXSetArray(GX_VA_POS, positions.data(), 6);
            HostGXSetArraySize(GX_VA_POS, u32(positions.size()));
            // The good strip is laid out for direct positions: call it alone first.
            list.erase(list.begin(), list.begin() + at);
            // With the strip removed, the faulty command comes first, so the offset is 0 and no
            // primitive is drawn before it.
            at = 0;
        }
        // An exact-size copy, so that a read past the list is caught.
        std::vector<u8> exact(list.begin(), list.end());
        // The trailing empty primitive has to go in these cases, as its bytes would be taken for
        // the missing data: the cut-short count would find its second byte there.
        if (c.expected == HOSTGX_LIST_TRUNCATED || c.expected == HOSTGX_LIST_OVERRUN)
            exact.resize(at + c.tail.size());
        u32 draws = Draws();
        HostGXListResult r = HostGXRunDisplayList(exact.data(), u32(exact.size()));
        EXPECT_EQ(r.status, c.expected) << HostGXListStatusName(r.status);
        EXPECT_EQ(r.offset, at);
        EXPECT_EQ(r.primitives, c.indexed ? 0u : 1u) << "what came before the fault is drawn";
        EXPECT_EQ(Draws() - draws, r.primitives);
        GXCallDisplayList(exact.data(), u32(exact.size())); // reports, never reads past
    }
}

TEST_F(GXDisplayListTest, AListThatOutgrowsItsBufferEndsAsNothing)
{
    DirectFormat();
    // One strip takes 3 + 4 * 10 = 43 bytes and two take 86, so the second cannot fit in 64 even
    // before any layout is counted.
    alignas(32) u8 list[64];
    GXBeginDisplayList(list, sizeof(list));
    SendStrip();
    SendStrip();
    EXPECT_EQ(GXEndDisplayList(), 0u);
    EXPECT_FALSE(HostGXRecordingList());

    // A primitive sent with the wrong amount of data leaves the list; the rest stays.
    alignas(32) u8 big[256];
    GXBeginDisplayList(big, sizeof(big));
    // Three vertices are announced, but only one position and no colour is sent before GXEnd.
    GXBegin(GX_TRIANGLES, GX_VTXFMT3, 3);
    GXPosition3s16(0, 0, 0);
    GXEnd();
    SendStrip();
    u32 size = GXEndDisplayList();
    ASSERT_GT(size, 0u);
    HostGXListResult r = HostGXRunDisplayList(big, size);
    EXPECT_EQ(r.status, HOSTGX_LIST_OK);
    EXPECT_EQ(r.primitives, 1u);
}

TEST_F(GXDisplayListTest, GXInitDropsAListLeftOpen)
{
    DirectFormat();
    alignas(32) u8 list[256];
    GXBeginDisplayList(list, sizeof(list));
    SendStrip();
    EXPECT_EQ(Draws(), 0u) << "recorded, not drawn";
    // Static storage keeps the buffer off the stack and valid after the test ends.
    static u8 fifo[64 * 1024];
    GXInit(fifo, sizeof(fifo));
    EXPECT_FALSE(HostGXRecordingList());
    // The layout is set again, so the strip does not depend on what GXInit leaves in the vertex
    // state.
    DirectFormat();
    SendStrip();
    EXPECT_EQ(Draws(), 1u) << "drawing reaches the pipe again";
    EXPECT_EQ(GXEndDisplayList(), 0u) << "no list is open any more";
}

using GXDisplayListPixels = testsupport::GXDrawPixels;

// The same fan and strip, with indexed positions (big-endian s16 from an array) and direct
// colours, sent immediately and as a list written by the test writer: the pictures are the same
// pixel for pixel (no tolerance: the same vertices take the same path).
TEST_F(GXDisplayListPixels, AListFromTheWriterDrawsTheSamePictureAsImmediateVertices)
{
    testsupport::BeWriter positions;
    const s16 xy[6][2] = {{100, 100}, {300, 80}, {320, 260}, {120, 300}, {400, 200}, {560, 420}};
    for (auto &p : xy)
        positions.U16(u16(p[0] * 2)).U16(u16(p[1] * 2)).U16(u16(-20 * 2)); // one fraction bit
    // GXSetArray is given a pointer into this vector, so it must live unchanged until both
    // pictures are drawn.
    std::vector<u8> array = positions.Data();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 1);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_POS, array.data(), 6);
    HostGXSetArraySize(GX_VA_POS, u32(array.size()));
    const u8 fan[4] = {0, 1, 2, 3}, strip[4] = {1, 4, 2, 5};
    // Gives RGBA words with full alpha: i = 0 is 0xFF0040FF, 1 is 0x00FF00FF and 2 is 0x0000FFFF,
    // then they repeat. The opaque alpha is what the pixel count below relies on.
    auto colour = [](int i) { return u32(0xFF000000u >> (8 * (i % 3))) | 0x40u << (8 * ((i + 1) % 3)) | 0xFF; };

    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i)
    {
        GXPosition1x8(fan[i]);
        GXColor1u32(colour(i));
    }
    GXEnd();
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i)
    {
        GXPosition1x8(strip[i]);
        GXColor1u32(colour(i + 4));
    }
    GXEnd();
    std::vector<u8> immediate = ReadEFB();

    GXDisplayListWriter w;
    w.Begin(GX_TRIANGLEFAN, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i)
        w.U8(fan[i]).U32(colour(i));
    w.Nop().Begin(GX_TRIANGLESTRIP, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i)
        w.U8(strip[i]).U32(colour(i + 4));
    w.Pad();
    std::vector<u8> list = w.Bytes();
    // Without this clear the first picture would still be there, and a list that drew nothing
    // would pass.
    HostGXClearEFB();
    GXCallDisplayList(list.data(), u32(list.size()));
    std::vector<u8> called = ReadEFB();

    // Two blank pictures would also be equal, so drawn pixels are counted by their alpha. In
    // vertex units the fan covers 38600 and the strip 7800 + 13600, 60000 in all; at one pixel per
    // unit that clears the 50000 floor.
    size_t drawn = 0, differ = 0;
    for (size_t i = 0; i < immediate.size(); i += 4)
    {
        drawn += immediate[i + 3] != 0;
        differ += std::memcmp(&immediate[i], &called[i], 4) != 0;
    }
    EXPECT_GT(drawn, 50000u);
    EXPECT_EQ(differ, 0u);
}
} // namespace
