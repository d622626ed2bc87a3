#include "host/gx_backend.h"
#include "host/gx_backend_gl.h"
#include "host/gx_context.h"
#include "host/gx_metric.h"
#include "host/gx_sync.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace
{
// Flat quads drawn into the EFB with GL straight through the metric's draw hook: x and y in EFB
// pixels, z in 0..1, depth-tested less-than, colour writes off as the sun test draws.
class GXPixMetric : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::string why;
        HostGXBackend *backend = HostGXTestBackend(&why);
        if (!backend)
            GTEST_SKIP() << why;
        previous = HostGXSetBackend(backend);
        HostGXResetState();
        HostGXResetMetrics();
        MakeProgram();
        GXSetCopyClear(GXColor{0, 0, 0, 255}, kHostGXMaxZ);
        HostGXClearEFB();
    }
    void TearDown() override
    {
        if (program)
        {
            glDeleteProgram(program);
            glDeleteBuffers(1, &buffer);
            glDeleteVertexArrays(1, &vertexArray);
        }
        HostGXResetMetrics();
        HostGXResetState();
        if (previous)
            HostGXSetBackend(previous);
    }

    void MakeProgram()
    {
        const char *vs = "#version 330 core\n"
                         "layout(location = 0) in vec3 p;\n"
                         "void main() { gl_Position = vec4(p.x / 320.0 - 1.0, p.y / 240.0 - 1.0, p.z * 2.0 - 1.0, 1.0); }\n";
        const char *fs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        program = glCreateProgram();
        for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
        {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
    }

    // Draws the quad from (x0, y0) to (x1, y1) at depth z; returns how often the draw was issued.
    int Quad(float x0, float y0, float x1, float y1, float z)
    {
        const float corners[] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
        glBindFramebuffer(GL_FRAMEBUFFER, HostGLEFB()->framebuffer);
        glViewport(0, 0, kHostEFBWidth, kHostEFBHeight);
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        int issued = 0;
        HostGLMetricDraw(
            [&issued]
            {
                ++issued;
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            });
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        return issued;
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

    HostGXBackend *previous = nullptr;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
};

// The sun test's square: 32 x 32 pixels at the sun's screen position.
TEST_F(GXPixMetric, SunSquareInFrontPassesEveryPixel)
{
    GXClearPixMetric();
    EXPECT_EQ(Quad(300, 200, 332, 232, 0.5f), 2) << "counted twice: as drawn and with the depth test off";
    Counts c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 1024u);
    EXPECT_EQ(c.clrIn, 1024u);
    EXPECT_EQ(c.botIn, 0u);
}

TEST_F(GXPixMetric, SunSquareHalfBehindANearerQuadPassesHalf)
{
    EXPECT_EQ(Quad(300, 200, 316, 232, 0.2f), 1) << "no metric counting: drawn once";
    GXClearPixMetric();
    Quad(300, 200, 332, 232, 0.5f);
    Counts c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 512u);

    // Wholly hidden: nothing passes.
    Quad(280, 180, 360, 260, 0.1f);
    GXClearPixMetric();
    Quad(300, 200, 332, 232, 0.5f);
    c = Read();
    EXPECT_EQ(c.in, 1024u);
    EXPECT_EQ(c.out, 0u);
}

TEST_F(GXPixMetric, CountsSumTheDrawsBetweenClearAndRead)
{
    Quad(0, 0, 10, 10, 0.5f); // before the clear: not counted
    GXClearPixMetric();
    Quad(0, 0, 10, 10, 0.5f); // fails the depth test against the first
    Quad(20, 0, 30, 10, 0.5f);
    Counts c = Read();
    EXPECT_EQ(c.in, 200u);
    EXPECT_EQ(c.out, 100u);
    EXPECT_EQ(Quad(40, 0, 50, 10, 0.5f), 1) << "counting ends at the read";
    Counts again = Read();
    EXPECT_EQ(again.in, 200u) << "a second read without a clear repeats the counts";
    EXPECT_EQ(again.out, 100u);
}

TEST(GXPixMetricNull, ReadsZeroWhenNothingDraws)
{
    HostGXBackend *previous = HostGXSetBackend(nullptr);
    HostGXResetMetrics();
    HostGXBackend &null = HostGXGetBackend();
    HostGXBackend::CopyCounts before = null.copyCounts;
    GXClearPixMetric();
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
