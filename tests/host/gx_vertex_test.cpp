/*
 * Checks the vertex path from descriptors and formats through fetching and conversion to drawing.
 * One group runs on a null back end that counts draws and vertices: its tests declare attributes,
 * send bytes directly, through indices or by immediate GX calls, and compare converted vertices,
 * fetch statuses and refusal counts. The other draws through a pixel fixture and reads the frame
 * buffer back to check interpolation, depth, coverage and batching. Descriptors and formats must
 * be set before vertices are sent, since they define how the stream is read. The counters run on
 * between tests, so the first group measures differences from values taken at set-up.
 */
#include "host/gx_backend.h"
#include "host/gx_vertex.h"
#include "host/os_time.h"
#include "support/be_writer.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_recording_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::BeWriter;

// Vertex logic on the null back end, with the state record reset around each test.
class GXVertexTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The call returns the back end that was installed before, which TearDown puts back.
        previous = HostGXSetBackend(&HostGXNullBackend());
        HostGXResetState();
        GXClearVtxDesc();
        // Taken after the reset, so the differences below cover just what the test itself does.
        start = HostGXNullBackend().counts;
        refusedAtStart = HostGXRefusedPrimitives();
    }
    void TearDown() override
    {
        // Turns logging off here as well, in case a test ended early with it still on.
        HostGXLogEnable(false);
        HostGXLogClear();
        // Resets while the null back end is still installed, then hands the earlier one back.
        HostGXResetState();
        HostGXSetBackend(previous);
    }
    // The subtraction gives this test's share of a counter that other tests have also moved.
    u32 Draws() const { return HostGXNullBackend().counts.draws - start.draws; }
    u32 Vertices() const { return HostGXNullBackend().counts.vertices - start.vertices; }
    u32 Refused() const { return HostGXRefusedPrimitives() - refusedAtStart; }

    HostGXBackend *previous = nullptr;
    HostGXCounts start{};
    u32 refusedAtStart = 0;
};

// One attribute in one encoding. Expected also lists components the stream leaves out, which must
// take defaults: z and t are 0, alpha is 1.
struct ComponentCase
{
    const char *name;
    GXAttr attr;
    GXCompCnt cnt;
    GXCompType type;
    // Integer components are divided by 2 to this power. Floats ignore it, which the xy f32 case
    // checks by giving 5.
    u8 frac;
    std::vector<u8> bytes; // as the stream carries them
    std::vector<float> expected;
};

// Picks the float array an attribute is converted into. Attributes not named here are taken as
// texture coordinates, so pass no other kind.
const float *Values(const HostGXVertex &v, GXAttr attr)
{
    switch (attr)
    {
    case GX_VA_POS:
        return v.pos;
    case GX_VA_NRM:
        return v.nrm;
    case GX_VA_CLR0:
        return v.clr[0];
    default:
        // Relies on the texture attributes being numbered in a row: GX_VA_TEX1 gives set 1.
        return v.tex[attr - GX_VA_TEX0];
    }
}

TEST_F(GXVertexTest, ComponentTypesAndFractionBitsConvertFromBigEndian)
{
    // In the first case 0x0100 is 256, and 256 / 256 is 1; 0xFF00 is -256 and gives -1; 0x0080
    // gives 0.5. For RGBA4, the bytes 0x0F 0x50 are the nibbles 0, 15, 5 and 0, and 5 / 15 is a
    // third. RGBA6 packs four 6-bit fields across three bytes, so FC 00 3F is full red and full
    // alpha.
    const ComponentCase cases[] = {
        {"pos s16 frac 8", GX_VA_POS, GX_POS_XYZ, GX_S16, 8, {0x01, 0x00, 0xFF, 0x00, 0x00, 0x80}, {1, -1, 0.5f}},
        {"pos xy f32", GX_VA_POS, GX_POS_XY, GX_F32, 5, {0x3F, 0xC0, 0, 0, 0xC0, 0, 0, 0}, {1.5f, -2, 0}},
        {"pos u8 frac 2", GX_VA_POS, GX_POS_XYZ, GX_U8, 2, {4, 8, 255}, {1, 2, 63.75f}},
        {"pos s8", GX_VA_POS, GX_POS_XYZ, GX_S8, 0, {0x80, 0x7F, 0x01}, {-128, 127, 1}},
        {"pos u16 frac 4", GX_VA_POS, GX_POS_XYZ, GX_U16, 4, {0xFF, 0xFF, 0x00, 0x10, 0, 0}, {4095.9375f, 1, 0}},
        // Normals take 6 fraction bits at 8 bits and 14 at 16 bits, whatever the format says.
        {"nrm s8", GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0, {64, 0xC0, 32}, {1, -1, 0.5f}},
        {"nrm s16", GX_VA_NRM, GX_NRM_XYZ, GX_S16, 3, {0x40, 0x00, 0xE0, 0x00, 0, 0}, {1, -0.5f, 0}},
        {"tex st s16 frac 12", GX_VA_TEX0, GX_TEX_ST, GX_S16, 12, {0x10, 0x00, 0xF8, 0x00}, {1, -0.5f}},
        {"tex s u8", GX_VA_TEX1, GX_TEX_S, GX_U8, 0, {7}, {7, 0}},
        {"rgb565", GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0, {0xF8, 0x1F}, {1, 0, 1, 1}},
        {"rgb8", GX_VA_CLR0, GX_CLR_RGB, GX_RGB8, 0, {0, 51, 255}, {0, 0.2f, 1, 1}},
        {"rgbx8", GX_VA_CLR0, GX_CLR_RGB, GX_RGBX8, 0, {255, 0, 102, 9}, {1, 0, 0.4f, 1}},
        {"rgba4", GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0, {0x0F, 0x50}, {0, 1, 1 / 3.0f, 0}},
        {"rgba6", GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA6, 0, {0xFC, 0x00, 0x3F}, {1, 0, 0, 1}},
        {"rgba8", GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}},
    };
    for (const ComponentCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // An attribute left enabled by the previous case would lengthen the vertex and shift the
        // bytes under test.
        GXClearVtxDesc();
        std::vector<u8> bytes;
        // Cases for other attributes still need a position. Three zero floats, 12 bytes, stand
        // before the attribute because the position comes first in the stream.
        if (c.attr != GX_VA_POS)
        {
            GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            bytes.assign(12, 0);
        }
        GXSetVtxDesc(c.attr, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT1, c.attr, c.cnt, c.type, c.frac);
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        // Descriptor and hand-made bytes must agree on the size first, or the fetch would read the
        // fields at the wrong places.
        ASSERT_EQ(HostGXVertexSize(GX_VTXFMT1), bytes.size());

        std::vector<HostGXVertex> out;
        HostGXAttribMask present = 0;
        HostGXFetchResult r = HostGXFetchVertices(GX_VTXFMT1, 1, bytes.data(), u32(bytes.size()), &out, &present);
        ASSERT_EQ(r.status, HOSTGX_FETCH_OK);
        ASSERT_EQ(out.size(), 1u);
        const float *got = Values(out[0], c.attr);
        // The length of expected sets how many components are compared: four for a colour, three
        // for a position or normal, two for a texture coordinate.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5) << "component " << i;
        EXPECT_TRUE(present & (1u << kHostGXAttribPos));
    }
}

// Positions s16 (stride 8: six bytes and two of padding) through 8-bit indices, colours RGBA8
// through 16-bit indices.
struct IndexedFixture
{
    // GXSetArray is given pointers into these vectors, so the fixture must stay alive and its
    // vectors unchanged in size while vertices are fetched.
    std::vector<u8> positions;
    std::vector<u8> colours;

    IndexedFixture()
    {
        BeWriter p;
        // Entry 3 is 300, -3, 0x1234 and padding. The padding isn't zero, so a fetch that ignored
        // the stride would bring 0xDEAD into a position.
        for (int i = 0; i < 4; ++i)
            p.U16(u16(100 * i)).U16(u16(-i)).U16(0x1234).U16(0xDEAD);
        positions = p.Data();
        BeWriter c;
        // Three entries against four positions, so the two index limits differ. Red is 0, 10 and
        // 20 and tells them apart.
        for (int i = 0; i < 3; ++i)
            c.U8(10 * i).U8(255).U8(0).U8(255);
        colours = c.Data();
    }

    // Sets everything afresh, descriptors, formats, pointers and sizes, so tests can call it again
    // after overriding a part.
    void Declare() const
    {
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetArray(GX_VA_POS, positions.data(), 8);
        HostGXSetArraySize(GX_VA_POS, u32(positions.size()));
        GXSetArray(GX_VA_CLR0, colours.data(), 4);
        HostGXSetArraySize(GX_VA_CLR0, u32(colours.size()));
    }
};

// Three bytes a vertex in the order Declare sets up, an 8-bit position index and then a big-endian
// 16-bit colour index: {3, 2} becomes 03 00 02.
std::vector<u8> Indices(const std::vector<std::pair<u8, u16>> &vertices)
{
    BeWriter w;
    for (auto [pos, clr] : vertices)
        w.U8(pos).U16(clr);
    return w.Data();
}

TEST_F(GXVertexTest, IndexedAttributesReadBigEndianArraysThroughTheirStride)
{
    IndexedFixture f;
    f.Declare();
    ASSERT_EQ(HostGXVertexSize(GX_VTXFMT2), 3u);
    // The indices are out of order and differ between the two attributes, so reading entries in
    // sequence or sharing one index would show.
    std::vector<u8> stream = Indices({{3, 2}, {0, 1}, {2, 0}});
    std::vector<HostGXVertex> out;
    HostGXAttribMask present = 0;
    ASSERT_EQ(HostGXFetchVertices(GX_VTXFMT2, 3, stream.data(), u32(stream.size()), &out, &present).status,
              HOSTGX_FETCH_OK);
    ASSERT_EQ(out.size(), 3u);
    // Position entry 3 starts at byte 3 x 8 = 24.
    EXPECT_EQ(out[0].pos[0], 300.0f);
    EXPECT_EQ(out[0].pos[1], -3.0f);
    EXPECT_EQ(out[0].pos[2], float(0x1234));
    EXPECT_NEAR(out[0].clr[0][0], 20 / 255.0f, 1e-6);
    EXPECT_EQ(out[1].pos[0], 0.0f);
    EXPECT_NEAR(out[1].clr[0][0], 10 / 255.0f, 1e-6);
    EXPECT_EQ(out[2].pos[0], 200.0f);
    // Compared as a whole mask, so an attribute reported without being sent also fails.
    EXPECT_EQ(present, (1u << kHostGXAttribPos) | (1u << kHostGXAttribClr0));
    // No matrix index sent: the current matrix.
    EXPECT_EQ(out[0].posMtxIdx, 0.0f);
}

TEST_F(GXVertexTest, IndicesStridesAndCountsPastTheirDataAreRefusedAndNotDrawn)
{
    IndexedFixture f;
    struct Case
    {
        const char *name;
        u8 stride;
        u32 posSize; // declared bytes of the position array; 0 leaves it undeclared
        std::vector<std::pair<u8, u16>> vertices;
        // May exceed what the stream holds: the last case claims three vertices, nine bytes, and
        // supplies six.
        u32 count; // vertices claimed
        HostGXFetchStatus expected;
    };
    // A position takes six bytes, so entry i ends at i x stride + 6. Entry 3 at stride 8 ends at
    // 30, which fits 32 but not 29; at stride 10 it ends at 36. Colour entry 3 would start at 12,
    // right where its array ends.
    const Case cases[] = {
        {"last entries", 8, 32, {{3, 2}}, 1, HOSTGX_FETCH_OK},
        {"position index one past", 8, 32, {{0, 0}, {4, 0}}, 2, HOSTGX_FETCH_INDEX_PAST_ARRAY},
        {"colour index one past", 8, 32, {{0, 3}}, 1, HOSTGX_FETCH_INDEX_PAST_ARRAY},
        // A stride larger than the data: entry 3 would start at 30 and end past 32.
        {"stride past the end", 10, 32, {{2, 0}, {3, 0}}, 2, HOSTGX_FETCH_INDEX_PAST_ARRAY},
        {"short array", 8, 29, {{3, 0}}, 1, HOSTGX_FETCH_INDEX_PAST_ARRAY},
        {"undeclared size", 8, 0, {{0, 0}}, 1, HOSTGX_FETCH_NO_ARRAY},
        {"count past the data", 8, 32, {{0, 0}, {1, 1}}, 3, HOSTGX_FETCH_SHORT_DATA},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        f.Declare();
        // Overrides the stride and size Declare has just set, leaving the colour array as it was.
        GXSetArray(GX_VA_POS, f.positions.data(), c.stride);
        HostGXSetArraySize(GX_VA_POS, c.posSize);
        std::vector<u8> stream = Indices(c.vertices);
        // Fresh baselines for each case, because the fixture's counts keep rising through the
        // loop.
        u32 draws = Draws(), refused = Refused();
        HostGXFetchResult r;
        bool drawn = HostGXDrawPrimitive(GX_POINTS, GX_VTXFMT2, c.count, stream.data(), u32(stream.size()), nullptr,
                                         "test", &r);
        EXPECT_EQ(r.status, c.expected) << HostGXFetchStatusName(r.status);
        EXPECT_EQ(drawn, c.expected == HOSTGX_FETCH_OK);
        EXPECT_EQ(Draws() - draws, drawn ? 1u : 0u);
        // A refusal counts once for the primitive, however many vertices came before the one that
        // failed.
        EXPECT_EQ(Refused() - refused, drawn ? 0u : 1u);
    }
}

// The null back end takes no vertices: each primitive is only validated, and the last one is made
// when asked for. Both must agree with a back end that takes the converted vertices.
TEST_F(GXVertexTest, ValidatedPrimitivesMatchTheConvertedOnesAndKeepTheirDrawTimeArrays)
{
    IndexedFixture f;
    testsupport::GXRecordingBackend recording;
    struct Case
    {
        const char *name;
        std::vector<std::pair<u8, u16>> vertices;
    };
    const Case cases[] = {
        {"drawn", {{3, 2}, {0, 1}, {2, 0}}},
        {"position past at vertex 2", {{0, 0}, {1, 1}, {4, 0}}},
        {"colour past at vertex 1", {{0, 0}, {1, 3}, {2, 0}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<u8> stream = Indices(c.vertices);
        HostGXFetchResult converted, validated;
        f.Declare();
        // The same stream goes first to the back end that receives converted vertices, then to the
        // null one that has it checked.
        HostGXSetBackend(&recording);
        const bool drawnConverted = HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, 3, stream.data(), u32(stream.size()),
                                                        nullptr, "test", &converted);
        // Copied, because the function returns a reference and the next draw replaces what it
        // refers to.
        const std::vector<HostGXVertex> fromRecording = HostGXLastPrimitive();
        HostGXSetBackend(&HostGXNullBackend());
        const bool drawnValidated = HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, 3, stream.data(), u32(stream.size()),
                                                        nullptr, "test", &validated);
        EXPECT_EQ(drawnValidated, drawnConverted);
        EXPECT_EQ(validated.status, converted.status);
        // Beyond the status, both paths must name the same place of failure, so neither may check
        // vertices or attributes in another order.
        EXPECT_EQ(validated.vertex, converted.vertex);
        EXPECT_EQ(validated.attr, converted.attr);
        EXPECT_EQ(validated.index, converted.index);
        // Arrays, descriptor and matrix changed after the draw: the kept primitive reads what was drawn.
        const std::vector<u8> zeros(f.positions.size(), 0);
        GXSetArray(GX_VA_POS, zeros.data(), 8);
        GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
        // A vertex without its own matrix index takes the current one, so the kept primitive must
        // use the value from the time of the draw.
        HostGXState().matrices.currentPosMtx = 6;
        // Asking here, after the changes, is what makes the null back end's primitive; reading
        // live state would show zero positions or a missing colour.
        const std::vector<HostGXVertex> &kept = HostGXLastPrimitive();
        ASSERT_EQ(kept.size(), fromRecording.size());
        // The comparison covers the whole struct, including fields the stream doesn't set, so both
        // paths must fill those alike.
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(std::memcmp(&kept[i], &fromRecording[i], sizeof(HostGXVertex)), 0) << "vertex " << i;
        // Vertex 0 uses position entry 3, so 300 proves that the original array was read and not
        // the zeros.
        if (drawnConverted)
            EXPECT_EQ(kept[0].pos[0], 300.0f);
        // Declare doesn't touch the matrices, so this must be put back by hand before the next
        // case.
        HostGXState().matrices.currentPosMtx = 0;
    }
    // One case of the three passes validation, hence one primitive with three vertices.
    EXPECT_EQ(recording.primitives.size(), 1u) << "the converting back end gets the vertices";
    EXPECT_EQ(recording.vertices.size(), 3u);
}

// Keeping copies every primitive's bytes: a run that never asks keeps none, and still refuses.
TEST_F(GXVertexTest, PrimitivesAreKeptOnlyOnceAsked)
{
    IndexedFixture f;
    f.Declare();
    HostGXSetBackend(&HostGXNullBackend());
    // Set explicitly, since an earlier test may have left keeping on.
    HostGXKeepPrimitives(false);
    const std::vector<u8> drawn = Indices({{3, 2}, {0, 1}, {2, 0}});
    const std::vector<u8> past = Indices({{0, 0}, {1, 1}, {4, 0}});
    EXPECT_TRUE(HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, 3, drawn.data(), u32(drawn.size()), nullptr, "test",
                                    nullptr));
    EXPECT_TRUE(HostGXLastPrimitive().empty());
    // Index 4 is past the four positions, so validation still runs when nothing is kept.
    EXPECT_FALSE(HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, 3, past.data(), u32(past.size()), nullptr, "test",
                                     nullptr));
    // Switched on before the next draw, so that one is there to ask for.
    HostGXKeepPrimitives(true);
    EXPECT_TRUE(HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, 3, drawn.data(), u32(drawn.size()), nullptr, "test",
                                    nullptr));
    EXPECT_EQ(HostGXLastPrimitive().size(), 3u);
}

TEST_F(GXVertexTest, RefusalReportsAreTheFirstThenACountOnceASecond)
{
    IndexedFixture f;
    f.Declare();
    GXSetArray(GX_VA_POS, f.positions.data(), 8);
    HostGXSetArraySize(GX_VA_POS, 32);
    // One point whose position index is one past the end: each call is refused for the same
    // reason.
    const std::vector<u8> stream = Indices({{4, 0}});
    auto refuse = [&] {
        return HostGXDrawPrimitive(GX_POINTS, GX_VTXFMT2, 1, stream.data(), u32(stream.size()), nullptr, "flood",
                                   nullptr);
    };
    auto lines = [](const std::string &text) { return std::count(text.begin(), text.end(), '\n'); };
    // With the test clock on, time moves just when the test advances it, so the one-second limit
    // can be met to the tick.
    HostTestClockEnable(true);
    // Whatever earlier tests left unreported goes out with the first report here.
    HostTestClockAdvance(OSSecondsToTicks(2));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refuse());
    const std::string first = testing::internal::GetCapturedStderr();
    EXPECT_NE(first.find("from flood refused"), std::string::npos) << first;

    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(refuse());
    // Stops one tick short of a second after the first report.
    HostTestClockAdvance(OSSecondsToTicks(1) - 1);
    EXPECT_FALSE(refuse());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "within the second: counted only";

    // Completes the second. The next refusal is reported, together with the count of those held
    // back.
    HostTestClockAdvance(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refuse());
    const std::string later = testing::internal::GetCapturedStderr();
    HostTestClockEnable(false);
    // One line carries the count and one the new refusal. The count is 50 from the loop plus the
    // one made a tick early.
    EXPECT_EQ(lines(later), 2) << later;
    EXPECT_NE(later.find("51 more primitives refused"), std::string::npos) << later;
    EXPECT_NE(later.find("from flood refused"), std::string::npos) << later;
    // 1 + 50 + 1 + 1: limiting the reports leaves the counter alone.
    EXPECT_EQ(Refused(), 53u) << "every refusal is still counted";
}

TEST_F(GXVertexTest, NormalBinormalTangentThroughOneOrThreeIndices)
{
    // Nine bytes make one full entry: normal at bytes 0 to 2, binormal at 3 to 5, tangent at 6 to
    // 8.
    BeWriter a;
    for (int i = 0; i < 9; ++i)
        a.U8(u8(i * 8)); // s8, six fraction bits: i / 8
    std::vector<u8> nbt = a.Data();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_U8, 0);
    GXSetVtxDesc(GX_VA_NBT, GX_INDEX8);
    GXSetArray(GX_VA_NBT, nbt.data(), 3);
    HostGXSetArraySize(GX_VA_NBT, u32(nbt.size()));
    std::vector<HostGXVertex> out;
    HostGXAttribMask present = 0;

    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NBT, GX_NRM_NBT, GX_S8, 0);
    // Three position bytes and then a single index for the whole set.
    std::vector<u8> one = {1, 2, 3, 0};
    ASSERT_EQ(HostGXFetchVertices(GX_VTXFMT0, 1, one.data(), 4, &out, &present).status, HOSTGX_FETCH_OK);
    EXPECT_EQ(out[0].nrm[0], 0.0f);
    // Byte 3 holds 24, and 24 / 64 is 3 / 8.
    EXPECT_EQ(out[0].binormal[0], 3 / 8.0f);
    EXPECT_EQ(out[0].tangent[2], 8 / 8.0f);
    EXPECT_TRUE(present & (1u << kHostGXAttribTangent));
    // One index reads nine components: index 1 would read past the array.
    one[3] = 1;
    // Entry 1 would cover bytes 3 to 11 of a nine-byte array.
    EXPECT_EQ(HostGXFetchVertices(GX_VTXFMT0, 1, one.data(), 4, &out, &present).status,
              HOSTGX_FETCH_INDEX_PAST_ARRAY);

    // Three indices: the binormal and tangent start three and six components after their entry.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NBT, GX_NRM_NBT3, GX_S8, 0);
    // With a stride of 1 an index is a plain byte offset, so three different indices can overlap
    // inside the nine bytes.
    GXSetArray(GX_VA_NBT, nbt.data(), 1);
    HostGXSetArraySize(GX_VA_NBT, u32(nbt.size()));
    std::vector<u8> three = {0, 0, 0, 2, 1, 0};
    // Three position bytes plus one index each for the normal, binormal and tangent.
    ASSERT_EQ(HostGXVertexSize(GX_VTXFMT0), 6u);
    ASSERT_EQ(HostGXFetchVertices(GX_VTXFMT0, 1, three.data(), 6, &out, &present).status, HOSTGX_FETCH_OK);
    // Index 2 starts the normal at byte 2, index 1 the binormal at 1 + 3 = 4 and index 0 the
    // tangent at 0 + 6 = 6.
    EXPECT_EQ(out[0].nrm[0], 2 / 8.0f);
    EXPECT_EQ(out[0].binormal[0], 4 / 8.0f);
    EXPECT_EQ(out[0].tangent[0], 6 / 8.0f);
    three[5] = 1; // tangent entry 1 ends one byte past the array
    EXPECT_EQ(HostGXFetchVertices(GX_VTXFMT0, 1, three.data(), 6, &out, &present).status,
              HOSTGX_FETCH_INDEX_PAST_ARRAY);
}

TEST_F(GXVertexTest, ImmediateWritesDrawAtGXEndOnlyWhenTheyMatchTheFormat)
{
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 8);
    // A vertex here is 1 + 12 + 4 + 4 = 21 bytes, so GXEnd expects 84. The writes in the loop must
    // follow the descriptor's order.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i)
    {
        GXMatrixIndex1x8(u8(3 * i));
        GXPosition3f32(float(i), 2.0f, -1.0f);
        // Subtracting i lowers just the alpha byte: the fourth vertex gets 255 - 3 = 252, while
        // green stays 0x80.
        GXColor1u32(0xFF8000FFu - u32(i));
        // Eight fraction bits turn 256 x i into i and -128 into -0.5.
        GXTexCoord2s16(s16(256 * i), -128);
    }
    GXEnd();
    ASSERT_EQ(Draws(), 1u);
    EXPECT_EQ(Vertices(), 4u);
    const std::vector<HostGXVertex> &v = HostGXLastPrimitive();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3].posMtxIdx, 9.0f);
    EXPECT_EQ(v[3].pos[0], 3.0f);
    EXPECT_EQ(v[3].pos[2], -1.0f);
    EXPECT_NEAR(v[3].clr[0][1], 128 / 255.0f, 1e-6);
    EXPECT_NEAR(v[3].clr[0][3], 252 / 255.0f, 1e-6);
    EXPECT_EQ(v[3].tex[0][0], 3.0f);
    EXPECT_EQ(v[3].tex[0][1], -0.5f);

    // One colour short: the primitive is dropped, and so are writes outside a primitive.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    // Leaves out the third colour, so 59 bytes arrive where three vertices need 63.
    for (int i = 0; i < 3; ++i)
    {
        GXMatrixIndex1x8(0);
        GXPosition3f32(0, 0, 0);
        if (i < 2)
            GXColor1u32(0);
        GXTexCoord2s16(0, 0);
    }
    GXEnd();
    GXPosition3f32(0, 0, 0);
    GXEnd();
    EXPECT_EQ(Draws(), 1u);
    // One refusal, for the short primitive: the stray position and the second GXEnd add none.
    EXPECT_EQ(Refused(), 1u);

    // A primitive the hardware does not have is refused at GXBegin.
    GXBegin(GXPrimitive(0x88), GX_VTXFMT0, 1);
    GXEnd();
    EXPECT_EQ(Draws(), 1u);
    // The refusal at GXBegin is counted once; the GXEnd after it doesn't count again.
    EXPECT_EQ(Refused(), 2u);
}

TEST_F(GXVertexTest, TheCallLogRecordsEachWriteInOrder)
{
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    // Cleared after the descriptor calls, so the log holds just the four calls below.
    HostGXLogClear();
    HostGXLogEnable(true);
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(1.5f, -2, 0);
    GXColor1u32(0x11223344);
    GXEnd();
    HostGXLogEnable(false);
    // The primitive kind is logged as a decimal number and the packed colour in hexadecimal, so a
    // change of either format breaks this comparison.
    const std::vector<std::string> expected = {"GXBegin(184, 0, 1)", "GXPosition3f32(1.5, -2, 0)",
                                               "GXColor1u32(0x11223344)", "GXEnd()"};
    EXPECT_EQ(HostGXLogCalls(), expected);
    HostGXLogClear();
    // Logging doesn't replace drawing. No format is set in this test, so the writes also have to
    // match the formats the reset leaves.
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(GXVertexTest, EveryPrimitiveKindReachesTheBackEnd)
{
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    // Two signed bytes a vertex, so six vertices make 12 bytes.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S8, 0);
    const GXPrimitive kinds[] = {GX_POINTS,         GX_LINES,        GX_LINESTRIP, GX_TRIANGLES,
                                 GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_QUADS};
    for (GXPrimitive kind : kinds)
    {
        GXBegin(kind, GX_VTXFMT0, 6);
        for (int i = 0; i < 6; ++i)
            GXPosition2s16(0, 0); // s16 writes where s8 is declared: twice the bytes
        GXEnd();
    }
    // Six vertices of two 16-bit values are 24 bytes against the 12 declared.
    EXPECT_EQ(Draws(), 0u) << "writes of the wrong size draw nothing";
    for (GXPrimitive kind : kinds)
    {
        GXBegin(kind, GX_VTXFMT0, 6);
        for (int i = 0; i < 6; ++i)
            GXTexCoord2s8(s8(i), s8(-i)); // two signed bytes, whatever the call's name
        GXEnd();
    }
    EXPECT_EQ(Draws(), 7u);
    // Seven kinds of six vertices. The quads count all six, although six isn't a multiple of four.
    EXPECT_EQ(Vertices(), 42u);
    EXPECT_EQ(HostGXLastPrimitive()[5].pos[1], -5.0f);
}

using GXVertexPixels = testsupport::GXDrawPixels;

// Vertex colours are interpolated across the triangle: each pixel whose centre lies well inside
// matches the colour interpolated at its centre within 2 of 255 per channel (8-bit rounding and the
// rasteriser's interpolation precision); pixels well outside keep the clear colour exactly.
TEST_F(GXVertexPixels, AnUntexturedTriangleInterpolatesItsVertexColours)
{
    // Each corner is full in one colour channel and zero in the others, so a pixel's red, green
    // and blue directly show the weights of the three corners.
    const Point p[3] = {{100, 80, -10, {255, 0, 0, 255}},
                        {540, 140, -10, {0, 255, 0, 255}},
                        {260, 420, -10, {0, 0, 255, 128}}};
    Send(GX_TRIANGLES, {p[0], p[1], p[2]});
    std::vector<u8> efb = ReadEFB();

    // Twice the signed area of the triangle a, b, (x, y). Its sign tells on which side of the edge
    // the point lies.
    auto edge = [](const Point &a, const Point &b, float x, float y)
    { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    float area = edge(p[0], p[1], p[2].x, p[2].y);
    size_t inside = 0, wrong = 0, outside = 0;
    for (int y = 0; y < kHostEFBHeight; ++y)
    {
        for (int x = 0; x < kHostEFBWidth; ++x)
        {
            float cx = x + 0.5f, cy = y + 0.5f;
            // Each weight uses the edge opposite its corner. Dividing by the signed area makes the
            // weights positive inside for either winding, and they sum to 1.
            float w[3] = {edge(p[1], p[2], cx, cy) / area, edge(p[2], p[0], cx, cy) / area,
                          edge(p[0], p[1], cx, cy) / area};
            // The smallest weight decides: above 0.01 is inside, below -0.01 outside. Pixels
            // between are skipped, since coverage right at an edge depends on the fill rule.
            float nearest = std::min({w[0], w[1], w[2]});
            const u8 *got = At(efb, x, y);
            if (nearest > 0.01f)
            {
                ++inside;
                const u8 want[4] = {
                    u8(std::lround(255 * w[0])), u8(std::lround(255 * w[1])), u8(std::lround(255 * w[2])),
                    u8(std::lround(255 * (w[0] + w[1]) + 128 * w[2]))};
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(got[c]) - int(want[c])) > 2 && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(got[c])
                                      << " for " << int(want[c]);
            }
            else if (nearest < -0.01f)
            {
                ++outside;
                bool clear = got[0] == 0 && got[1] == 0 && got[2] == 0 && got[3] == 0;
                if (!clear && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " outside the triangle was drawn";
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    // Guards against passing with nothing compared. The triangle covers 70,000 pixels, and the
    // margin at its edges leaves about 65,900.
    EXPECT_GT(inside, 60000u);
    EXPECT_GT(outside, 150000u);
}

// Three rectangles: red at depth 0.5, then green nearer (0.2) across part of it, then blue
// farther (0.8) across both and beyond. The compare (less or equal) keeps the nearest; with
// writes off a nearer shape draws but leaves the depth, so a later one behind it shows through.
TEST_F(GXVertexPixels, DepthTestedOverlapKeepsTheNearestSurface)
{
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(100, 100, 400, 300, -500, {255, 0, 0, 255});
    Rect(250, 150, 550, 350, -200, {0, 255, 0, 255});
    // The farthest rectangle is drawn last, so without the depth test blue would cover the others.
    Rect(50, 50, 600, 400, -800, {0, 0, 255, 255});
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    // Lies below the blue rectangle, so the depth under it is still the cleared one and white
    // itself passes.
    Rect(10, 420, 60, 470, -100, {255, 255, 255, 255});
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 410, 100, 480, -300, {255, 0, 255, 255});
    std::vector<u8> efb = ReadEFB();
    struct Probe
    {
        int x, y;
        u8 r, g, b;
    };
    // At (300, 200) all three coloured rectangles overlap: green at 0.2 replaces red at 0.5, and
    // blue at 0.8 then fails.
    const Probe probes[] = {
        {150, 200, 255, 0, 0},  // red alone
        {300, 200, 0, 255, 0},  // red and green: green is nearer
        {500, 300, 0, 255, 0},  // green over blue
        {80, 80, 0, 0, 255},    // blue alone (the cleared depth is the farthest)
        {620, 20, 0, 0, 0},     // nothing
        {30, 440, 255, 0, 255}, // white wrote no depth: the farther magenta covers it
    };
    for (const Probe &p : probes)
    {
        const u8 *got = At(efb, p.x, p.y);
        EXPECT_EQ(got[0], p.r) << p.x << "," << p.y;
        EXPECT_EQ(got[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(got[2], p.b) << p.x << "," << p.y;
    }
}

// Each primitive kind covers the pixels it should: a strip and a fan of the same square, quads,
// lines and points.
TEST_F(GXVertexPixels, StripsFansQuadsLinesAndPointsCoverTheirPixels)
{
    const GXColor white = {255, 255, 255, 255};
    // A strip takes its corners in zigzag order, while the fan and the quads go round the square.
    Send(GX_TRIANGLESTRIP, {{10, 10, -1, white}, {60, 10, -1, white}, {10, 60, -1, white}, {60, 60, -1, white}});
    Send(GX_TRIANGLEFAN, {{110, 10, -1, white}, {160, 10, -1, white}, {160, 60, -1, white}, {110, 60, -1, white}});
    Send(GX_QUADS, {{210, 10, -1, white}, {260, 10, -1, white}, {260, 60, -1, white}, {210, 60, -1, white},
                    {310, 10, -1, white}, {360, 10, -1, white}, {360, 60, -1, white}, {310, 60, -1, white}});
    // The y of 100.5 runs through the centres of pixel row 100, so no rounding decides which row
    // is lit.
    Send(GX_LINES, {{10, 100.5f, -1, white}, {60, 100.5f, -1, white}});
    Send(GX_LINESTRIP, {{110, 100.5f, -1, white}, {160, 100.5f, -1, white}, {160.5f, 150, -1, white}});
    Send(GX_POINTS, {{210.5f, 100.5f, -1, white}, {220.5f, 100.5f, -1, white}});
    std::vector<u8> efb = ReadEFB();
    auto lit = [&](int x, int y) { return At(efb, x, y)[0] == 255; };
    size_t squares = 0;
    // Stops at row 80, above the lines and points at 100, so the count covers the four squares
    // alone.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 400; ++x)
            squares += lit(x, y);
    EXPECT_EQ(squares, 4u * 50 * 50) << "four 50 x 50 squares, no pixel twice or missed";
    for (int x : {30, 130, 230, 330})
        EXPECT_TRUE(lit(x, 30)) << "square at " << x;
    // The line from 10 to 60 lights 10 to 59: its last pixel is left out, and row 101 stays dark
    // as the line is one pixel thick.
    EXPECT_TRUE(lit(10, 100) && lit(59, 100) && !lit(60, 100) && !lit(30, 101));
    // One probe on each segment of the strip, and one in the corner between them that must stay
    // dark.
    EXPECT_TRUE(lit(130, 100) && lit(160, 120) && !lit(130, 120));
    EXPECT_TRUE(lit(210, 100) && lit(220, 100) && !lit(215, 100));
}

// Batches keep their own vertices however many a frame sends: rows of small squares, one batch a
// row, together more vertices than the back end's buffer starts with, then one batch larger than
// it alone. Each square shows its batch's colour where it was put, and nothing lands between them.
TEST_F(GXVertexPixels, ManyAndLargeBatchesEachDrawTheirOwnVertices)
{
    constexpr int kRows = 12, kSquares = 400; // 4 x 400 vertices a row, 19,200 in all
    auto row = [](int y, int squares, GXColor c)
    {
        std::vector<Point> points;
        for (int i = 0; i < squares; ++i)
        {
            // Wraps after 600 squares to a row two pixels lower, which leaves an empty row
            // between.
            const float x = float(i % 600), top = float(y + 2 * (i / 600));
            points.insert(points.end(), {{x, top, -1, c}, {x + 1, top, -1, c}, {x + 1, top + 1, -1, c},
                                         {x, top + 1, -1, c}});
        }
        Send(GX_QUADS, points);
    };
    // No channel wraps for k up to 12, where the colour is 250, 15, 84, so each batch has its own.
    auto colour = [](int k) { return GXColor{u8(20 * k + 10), u8(255 - 20 * k), u8(7 * k), 255}; };
    for (int k = 0; k < kRows; ++k)
        row(4 * k, kSquares, colour(k));
    // Strips between the quads, drawn from the first vertex of their batch.
    const GXColor white = {255, 255, 255, 255};
    Send(GX_TRIANGLESTRIP, {{0, 100, -1, white}, {8, 100, -1, white}, {0, 108, -1, white}, {8, 108, -1, white}});
    row(200, 5000, colour(kRows)); // one batch of 20,000 vertices: 8 rows of 600 and one of 200
    std::vector<u8> efb = ReadEFB();
    size_t wrong = 0;
    auto expect = [&](int x, int y, GXColor c)
    {
        const u8 *got = At(efb, x, y);
        if ((got[0] != c.r || got[1] != c.g || got[2] != c.b || got[3] != c.a) && wrong++ < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " "
                          << int(got[2]) << " " << int(got[3]);
    };
    // Probes the first, middle and last square of each batch, and the empty row under it, where a
    // vertex from another batch might reach.
    for (int k = 0; k < kRows; ++k)
        for (int x : {0, 199, 399})
        {
            expect(x, 4 * k, colour(k));
            expect(x, 4 * k + 1, GXColor{0, 0, 0, 0});
        }
    expect(400, 0, GXColor{0, 0, 0, 0});
    expect(4, 104, white);
    // Rows 0, 4 and 7 of the large batch, which lie at 200 + 2 x row.
    for (int y : {200, 208, 214})
        for (int x : {0, 333, 599})
            expect(x, y, colour(kRows));
    // Square 4999 is the last: 4999 % 600 is 199 and 4999 / 600 is 8, which puts it at row 216.
    // The pixel after it must be clear.
    expect(199, 216, colour(kRows));
    expect(200, 216, GXColor{0, 0, 0, 0});
    EXPECT_EQ(wrong, 0u);
}
} // namespace
