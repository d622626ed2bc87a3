/*
 * Checks the pixel counters returned by GXReadPixMetric against quads of known area, with the
 * depth test made to pass, partly pass or fail them. The fixture tests clear the counters, draw,
 * then read; draws outside that span must not count. Depth left by earlier quads in the same test
 * decides how many pixels of a later one come out. A final test removes the back end and expects
 * zero counts, while the clear and the read are still tallied.
 */
#include "host/gx_backend_gl.h"
#include "host/gx_metric.h"
#include "support/gx_draw_fixture.h"

#include <gtest/gtest.h>

namespace
{
// The sun test's draws: flat quads depth-tested with colour writes off.
class GXPixMetric : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        HostGXResetMetrics();
        // With updates on, a quad that passes leaves its depth behind, which is how one quad hides
        // the next.
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    }
    void TearDown() override
    {
        HostGXResetMetrics();
        GXDrawPixels::TearDown();
    }

    // A quad at view depth z (nearer is greater).
    static void Quad(float x0, float y0, float x1, float y1, float z)
    {
        // Colour and alpha writes are off for this draw alone, so the quad leaves only depth and
        // counts; both end up on, whatever they were before.
        GXSetColorUpdate(GX_FALSE);
        GXSetAlphaUpdate(GX_FALSE);
        Rect(x0, y0, x1, y1, z, GXColor{255, 255, 255, 255});
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_TRUE);
    }

    struct Counts
    {
        u32 in, out, botIn, botOut, clrIn, copyClocks;
    };
    static Counts Read()
    {
        Counts c{};
        GXReadPixMetric(&c.in, &c.out, &c.botIn, &c.botOut, &c.clrIn, &c.copyClocks);
        return c;
    }
};

// The sun test's square: 32 x 32 pixels at the sun's screen position.
TEST_F(GXPixMetric, SunSquareInFrontPassesEveryPixel)
{
    GXClearPixMetric();
    Quad(300, 200, 332, 232, -50);
    Counts c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 1024u);
    EXPECT_EQ(c.clrIn, 1024u);
    EXPECT_EQ(c.botIn, 0u);
}

TEST_F(GXPixMetric, SunSquareHalfBehindANearerQuadPassesHalf)
{
    // Covers 16 of the 32 columns and comes before the clear, so it lays depth uncounted: 16 x 32
    // = 512 pixels of the later square fail and 512 pass.
    Quad(300, 200, 316, 232, -10);
    GXClearPixMetric();
    Quad(300, 200, 332, 232, -50);
    Counts c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 512u);

    // Wholly hidden: nothing passes.
    Quad(280, 180, 360, 260, -5);
    GXClearPixMetric();
    Quad(300, 200, 332, 232, -50);
    c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 0u);
}

TEST_F(GXPixMetric, CountsSumTheDrawsBetweenClearAndRead)
{
    Quad(0, 0, 10, 10, -20); // before the clear: not counted
    GXClearPixMetric();
    // GX_LESS makes equal depths fail, so the repeated quad adds 100 to in and nothing to out, and
    // the one at x 20 adds 100 to both.
    GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
    Quad(0, 0, 10, 10, -20); // fails the depth test against the first
    Quad(20, 0, 30, 10, -20);
    GXSetZCompLoc(GX_FALSE); // compared after texturing: the bottom of the pipe
    Quad(40, 0, 50, 10, -20);
    Counts c = Read();
    EXPECT_EQ(c.in, 200u);
    EXPECT_EQ(c.out, 100u);
    EXPECT_EQ(c.botIn, 100u);
    EXPECT_EQ(c.botOut, 100u);
    EXPECT_EQ(c.clrIn, 200u);

    Quad(60, 0, 70, 10, -20);
    Counts again = Read();
    EXPECT_EQ(again.in, 200u) << "a second read without a clear repeats the counts";
    EXPECT_EQ(again.botIn, 100u);
    int issued = 0;
    HostGLMetricDraw([&issued] { ++issued; });
    EXPECT_EQ(issued, 1) << "counting ended at the read: draws go once";
    GXClearPixMetric();
    HostGLMetricDraw([&issued] { ++issued; });
    EXPECT_EQ(issued, 3) << "while counting, each draw goes as drawn and again for the pixels entering";
}

TEST(GXPixMetricNull, ReadsZeroWhenNothingDraws)
{
    HostGXBackend *previous = HostGXSetBackend(nullptr);
    HostGXResetMetrics();
    HostGXBackend &null = HostGXGetBackend();
    HostGXBackend::CopyCounts before = null.copyCounts;
    GXClearPixMetric();
    // Starting from 7 shows that the read really writes zero.
    u32 in = 7;
    u32 out = 7;
    GXReadPixMetric(&in, &out, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(in, 0u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(null.copyCounts.metricClears, before.metricClears + 1);
    EXPECT_EQ(null.copyCounts.metricReads, before.metricReads + 1);
    HostGXResetMetrics();
    HostGXSetBackend(previous);
}
} // namespace
