/*
 * Checks the raster, viewport, scissor and matrix setters in two ways. The GXRasterTest cases draw
 * nothing: they call setters, then compare the recorded state, the values read back and the call
 * log. The GXRasterPixels case works through a table, drawing one rectangle under each row's state
 * and comparing chosen EFB pixels with the expected colours. The GX state is global, so each test
 * or table row begins with a reset, and the order of reset, clear, state and draw matters.
 */
#include "host/gx_backend.h"
#include "host/gx_raster.h"
#include "support/gx_draw_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// State and log outlive a test, so TearDown stops and empties the log and resets the state again,
// leaving nothing for the next test to inherit.
class GXRasterTest : public testing::Test
{
  protected:
    void SetUp() override { HostGXResetState(); }
    void TearDown() override
    {
        HostGXLogEnable(false);
        HostGXLogClear();
        HostGXResetState();
    }
};

TEST_F(GXRasterTest, SettersFillTheRasterGroupAndTheLogInCallOrder)
{
    // Emptied before logging starts and stopped before the checks, so the log can be compared as a
    // whole list, not searched for entries.
    HostGXLogClear();
    HostGXLogEnable(true);
    GXSetCullMode(GX_CULL_FRONT);
    // The two flags have opposite values, so a setter that swapped them would be caught below.
    GXSetZMode(GX_FALSE, GX_GREATER, GX_TRUE);
    GXSetZCompLoc(GX_FALSE);
    GXSetColorUpdate(GX_FALSE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetBlendMode(GX_BM_LOGIC, GX_BL_DSTALPHA, GX_BL_INVSRCCLR, GX_LO_XOR);
    GXSetDither(GX_FALSE);
    // 0x1000000 is the first bit above 24, so the state must keep 7 while the log shows the
    // argument as passed, 16777223.
    GXSetZTexture(GX_ZT_REPLACE, 0x16, 0x1000000 + 7);
    GXSetViewportJitter(10, 20, 300, 200, 0.25f, 0.75f, 0);
    HostGXLogEnable(false);

    const GXState::Raster &r = HostGXState().raster;
    EXPECT_EQ(r.cullMode, GX_CULL_FRONT);
    EXPECT_EQ(r.depthTest, 0);
    EXPECT_EQ(r.depthFunc, GX_GREATER);
    EXPECT_EQ(r.depthUpdate, 1);
    EXPECT_EQ(r.depthBeforeTexture, 0);
    EXPECT_EQ(r.colourUpdate, 0);
    EXPECT_EQ(r.alphaUpdate, 1);
    EXPECT_EQ(r.blendMode, GX_BM_LOGIC);
    EXPECT_EQ(r.blendSrc, GX_BL_DSTALPHA);
    EXPECT_EQ(r.blendDst, GX_BL_INVSRCCLR);
    EXPECT_EQ(r.logicOp, GX_LO_XOR);
    EXPECT_EQ(r.dither, 0);
    EXPECT_EQ(r.zTexOp, GX_ZT_REPLACE);
    EXPECT_EQ(r.zTexBias, 7u) << "the bias is 24-bit";
    const std::vector<std::string> expected = {
        "GXSetCullMode(1)",       "GXSetZMode(0, 4, 1)",       "GXSetZCompLoc(0)",
        "GXSetColorUpdate(0)",    "GXSetAlphaUpdate(1)",       "GXSetBlendMode(2, 6, 3, 6)",
        "GXSetDither(0)",         "GXSetZTexture(2, 22, 16777223)",
        "GXSetViewportJitter(10, 20, 300, 200, 0.25, 0.75, 0)",
    };
    EXPECT_EQ(HostGXLogCalls(), expected);
}

TEST_F(GXRasterTest, FieldJitterAndScissorStayInsideTheFrameBuffer)
{
    // Points into the live state, so each check sees the latest setter's result without fetching
    // it again.
    const float *v = HostGXState().matrices.viewport;
    GXSetViewportJitter(0, 0, 640, 240, 0, 1, 0);
    EXPECT_EQ(v[1], -0.5f) << "field 0 moves up half a line";
    GXSetViewportJitter(0, 0, 640, 240, 0, 1, 1);
    EXPECT_EQ(v[1], 0.0f);
    GXSetViewport(5, 6, 7, 8, 0.1f, 0.9f);
    EXPECT_EQ(v[3], 8.0f);
    EXPECT_FLOAT_EQ(v[4], 0.1f);

    u32 s[4];
    GXSetScissor(0, 12, 640, 456);
    GXGetScissor(&s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(std::vector<u32>(s, s + 4), (std::vector<u32>{0, 12, 640, 456}));
    // Clipped to 640 x 480: from x 600 only 40 columns remain, and from y 470 only 10 lines.
    GXSetScissor(600, 470, 100, 100);
    GXGetScissor(&s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(std::vector<u32>(s, s + 4), (std::vector<u32>{600, 470, 40, 10}));
    // The origin lies beyond both edges. An unsigned 640 - 9000 would wrap to a huge width, so the
    // size has to stop at zero.
    GXSetScissor(9000, 9000, 1, 1);
    GXGetScissor(&s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(s[2], 0u);
    EXPECT_EQ(s[3], 0u);
}

TEST_F(GXRasterTest, MatrixLoadsLandInTheSlotTheirIdNames)
{
    Mtx m;
    // Each element encodes its own place: row 2, column 3 holds 10 * 2 + 3 + 1 = 24. A value
    // landing in the wrong row or column is therefore visible.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = float(10 * r + c + 1);
    const GXState::Matrices &mm = HostGXState().matrices;

    GXLoadPosMtxImm(m, GX_PNMTX9);
    EXPECT_EQ(mm.pos[9][2][3], 24.0f);
    GXLoadNrmMtxImm(m, GX_PNMTX4);
    EXPECT_EQ(mm.nrm[4][1][2], 13.0f);
    EXPECT_EQ(mm.nrm[4][2][0], 21.0f);
    // The neighbouring slot is still zero, so the load into slot 4 did not spill over.
    EXPECT_EQ(mm.nrm[3][1][2], 0.0f);

    GXLoadTexMtxImm(m, GX_TEXMTX3, GX_MTX2x4);
    EXPECT_EQ(mm.tex[3][1][3], 14.0f);
    // The source has 23 here; the 1 is what the slot held before the load.
    EXPECT_EQ(mm.tex[3][2][2], 1.0f) << "a 2 x 4 load leaves row 2";
    EXPECT_TRUE(mm.texIs2x4[3]);
    GXLoadTexMtxImm(m, GX_TEXMTX3, GX_MTX3x4);
    EXPECT_EQ(mm.tex[3][2][2], 23.0f);
    EXPECT_FALSE(mm.texIs2x4[3]);
    // Texture matrix memory is position matrix memory: a position load may address it.
    GXLoadPosMtxImm(m, GX_TEXMTX9);
    EXPECT_EQ(mm.tex[9][0][0], 1.0f);
    EXPECT_EQ(mm.tex[9][0][1], 2.0f);

    GXLoadTexMtxImm(m, GX_PTTEXMTX1, GX_MTX3x4);
    EXPECT_EQ(HostGXState().texGens.post[1][2][1], 22.0f);

    GXSetCurrentMtx(GX_PNMTX7);
    EXPECT_EQ(mm.currentPosMtx, u32(GX_PNMTX7));
    EXPECT_EQ(mm.currentTexMtx[0], u32(GX_IDENTITY)) << "the texture matrix indices are kept";

    // Ids that name no matrix change nothing.
    GXState before = HostGXState();
    // Position matrix ids go up in threes, so 1 falls inside the first matrix and names none.
    GXLoadPosMtxImm(m, 1);
    GXLoadPosMtxImm(m, GX_IDENTITY);
    GXLoadNrmMtxImm(m, GX_TEXMTX0);
    // The same id was accepted above as a 3 x 4 load; only the 2 x 4 type makes this one void.
    GXLoadTexMtxImm(m, GX_PTTEXMTX1, GX_MTX2x4);
    GXLoadTexMtxImm(m, GX_PTIDENTITY, GX_MTX3x4);
    GXSetCurrentMtx(GX_TEXMTX0);
    EXPECT_EQ(std::memcmp(&before.matrices, &HostGXState().matrices, sizeof(before.matrices)), 0);
    // The post-transform matrices are kept outside the matrices group, so they need a comparison
    // of their own.
    EXPECT_EQ(std::memcmp(before.texGens.post, HostGXState().texGens.post, sizeof(before.texGens.post)), 0);
}


using GXRasterPixels = testsupport::GXDrawPixels;

// Each case clears the EFB, sets its state, draws one rectangle (clockwise on the screen) and
// probes pixels; blended values may be off by one from the exact sum.
TEST_F(GXRasterPixels, RasterStateShapesWhatADrawWrites)
{
    // One EFB pixel and the RGBA expected there, counted from the top left corner.
    struct Probe
    {
        int x, y;
        u8 rgba[4];
    };
    // One table row. The EFB is filled with clear, then state runs and may draw rectangles of its
    // own, then the test's rectangle is drawn in colour at depth -10, and finally the probes are
    // checked.
    struct Case
    {
        const char *name;
        GXColor clear;
        std::function<void()> state;
        bool counterClockwise;
        GXColor colour;
        std::vector<Probe> probes;
    };
    const GXColor black = {0, 0, 0, 0};
    // Blend rows worked through: with source alpha 128, green is 200 * 127 / 255, about 100, and
    // alpha is 128 * 128 / 255 + 127, about 191. Subtract takes the source from the destination
    // and stops at zero: 200 - 50 = 150, but 200 - 250 gives 0. Xor of 0xF0 with 0xFF gives 0x0F.
    // The scissor row probes both sides of an edge: 100 + 200 makes column 299 the last one drawn
    // and 300 the first left clear.
    const Case cases[] = {
        {"back faces culled, front drawn", black, [] { GXSetCullMode(GX_CULL_BACK); }, false, {255, 255, 255, 255},
         {{320, 240, {255, 255, 255, 255}}}},
        {"front faces culled", black, [] { GXSetCullMode(GX_CULL_FRONT); }, false, {255, 255, 255, 255},
         {{320, 240, {0, 0, 0, 0}}}},
        {"counter-clockwise is a back face", black, [] { GXSetCullMode(GX_CULL_BACK); }, true, {255, 255, 255, 255},
         {{320, 240, {0, 0, 0, 0}}}},
        {"all culled", black, [] { GXSetCullMode(GX_CULL_ALL); }, false, {255, 255, 255, 255},
         {{320, 240, {0, 0, 0, 0}}}},
        {"scissor", black, [] { GXSetScissor(100, 50, 200, 100); }, false, {255, 0, 0, 255},
         {{100, 50, {255, 0, 0, 255}}, {299, 149, {255, 0, 0, 255}}, {300, 100, {0, 0, 0, 0}},
          {150, 150, {0, 0, 0, 0}}, {99, 60, {0, 0, 0, 0}}}},
        {"viewport", black, [] { GXSetViewport(320, 240, 320, 240, 0, 1); }, false, {0, 255, 0, 255},
         {{330, 250, {0, 255, 0, 255}}, {630, 470, {0, 255, 0, 255}}, {310, 250, {0, 0, 0, 0}},
          {330, 230, {0, 0, 0, 0}}}},
        {"colour writes off", {10, 20, 30, 40}, [] { GXSetColorUpdate(GX_FALSE); }, false, {255, 255, 255, 200},
         {{320, 240, {10, 20, 30, 200}}}},
        {"alpha writes off", {10, 20, 30, 40}, [] { GXSetAlphaUpdate(GX_FALSE); }, false, {255, 255, 255, 200},
         {{320, 240, {255, 255, 255, 40}}}},
        {"blend source alpha", {0, 200, 0, 255},
         [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, false,
         {255, 0, 0, 128}, {{320, 240, {128, 100, 0, 191}}}},
        {"blend additive", {100, 50, 0, 255}, [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); },
         false, {100, 250, 7, 255}, {{320, 240, {200, 255, 7, 255}}}},
        {"subtract", {200, 200, 200, 255}, [] { GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO, GX_LO_CLEAR); },
         false, {50, 100, 250, 0}, {{320, 240, {150, 100, 0, 255}}}},
        {"logic xor", {0xF0, 0x0F, 0xFF, 0xFF},
         [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR); }, false, {0xFF, 0xFF, 0x0F, 0xFF},
         {{320, 240, {0x0F, 0xF0, 0xF0, 0x00}}}},
        {"depth compare off draws but writes no depth", black,
         []
         {
             // Nearer than the red rectangle: had its depth been written, the red one would fail.
             GXSetZMode(GX_FALSE, GX_NEVER, GX_TRUE);
             Rect(0, 0, 640, 480, -5, {0, 0, 255, 255});
             GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
         },
         false, {255, 0, 0, 255}, {{320, 240, {255, 0, 0, 255}}}},
        {"a compare that always passes draws over a nearer depth and keeps it", black,
         []
         {
             // Lays the near depth -5. Green then covers the colour but not the depth, so red at
             // -10 fails GX_LESS against -5 and green stays.
             Rect(0, 0, 640, 480, -5, {0, 0, 255, 255});
             // Farther than the red rectangle: had its depth been written, the red one would pass.
             GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
             Rect(0, 0, 640, 480, -20, {0, 255, 0, 255});
             GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
         },
         false, {255, 0, 0, 255}, {{320, 240, {0, 255, 0, 255}}}},
        {"a compare that always passes with updates on writes its depth", black,
         []
         {
             // Same draws as the row above, but green now replaces the depth -5 with -20, so red
             // at -10 is nearer and passes.
             Rect(0, 0, 640, 480, -5, {0, 0, 255, 255});
             GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
             Rect(0, 0, 640, 480, -20, {0, 255, 0, 255});
             GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
         },
         false, {255, 0, 0, 255}, {{320, 240, {255, 0, 0, 255}}}},
        {"depth compare off draws through a nearer depth", black,
         []
         {
             Rect(0, 0, 640, 480, -5, {0, 0, 255, 255});
             // GX_NEVER would reject everything if it were consulted; red appearing shows that the
             // function is ignored while the compare is off.
             GXSetZMode(GX_FALSE, GX_NEVER, GX_TRUE);
         },
         false, {255, 0, 0, 255}, {{320, 240, {255, 0, 0, 255}}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        // The clear comes before the row's state, so the row's scissor and write masks cannot
        // limit it.
        GXSetCopyClear(c.clear, kHostGXMaxZ);
        HostGXClearEFB();
        c.state();
        // Send lists the same corners starting down the left edge, which reverses the winding;
        // depth and area match the Rect call.
        if (c.counterClockwise)
            Send(GX_QUADS, {{0, 0, -10, c.colour}, {0, 480, -10, c.colour}, {640, 480, -10, c.colour},
                            {640, 0, -10, c.colour}});
        else
            Rect(0, 0, 640, 480, -10, c.colour);
        std::vector<u8> efb = ReadEFB();
        for (const Probe &p : c.probes)
        {
            const u8 *got = At(efb, p.x, p.y);
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_LE(std::abs(int(got[ch]) - int(p.rgba[ch])), 1)
                    << "pixel " << p.x << "," << p.y << " channel " << ch << ": " << int(got[ch]);
        }
    }
}
} // namespace
