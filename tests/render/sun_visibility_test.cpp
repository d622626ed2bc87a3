// The sun's visibility measured by drawing its square on the headless GL back end: the share of
// the square's pixels that pass the depth test against what the frame drew before it.
#include "render/sun_render.h"

#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "render/display_frame.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "render/video_mode.h"
#include "support/gx_draw_fixture.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace testsupport;

constexpr float kSunX = 320.0f;
constexpr float kSunY = 240.0f;
constexpr float kHalf = 16.0f; // of the 32-pixel visibility square

class SunVisibilityPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        eInitTextures();
        stringPool.Open();
        TexturePackDesc defaults;
        defaults.name = "DEFAULTS";
        defaults.filename = "TRACKS\\DEFAULTS.BIN";
        defaults.textures = {SolidTexture("DEFAULTALPHA", 8, 255, 255, 255)};
        pack = std::make_unique<LoadedChunks>(TexturePackChunk(defaults));
        savedFrame = eFrameCounter;
        eFrameCounter = 0;
        eInitSunPat();
        SunVisibility = 0.25f; // neither answer, so that a measurement that never lands shows
        DoSunVisibility = true;
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    }
    void TearDown() override
    {
        if (pack)
        {
            pack.reset();
            stringPool.Close();
            eFrameCounter = savedFrame;
            SunVisibility = 1.0f;
        }
        GXDrawPixels::TearDown();
    }

    // Scene geometry in front of the sun, drawn with the fixture's flat shapes at the EFB's
    // nearest depth (the sun square lies at the far end of its orthographic range).
    static void Occluder(float left, float top, float right, float bottom)
    {
        Rect(left, top, right, bottom, 0.0f, GXColor{40, 40, 40, 255});
    }

    static float Measure()
    {
        // The fixture's shapes set the graphics state behind the renderer's caches.
        eForgetRenderStateCache();
        psReset(RESET_OPTION_DEFAULT);
        vsReset(0);
        eRecalculateOthographicProjection(1, 99995.0f);
        eSetOrthographicMatrixToHW();
        eCalcSunVisibility(eGetView(EVIEW_FIRST_RENDER), kSunX, kSunY);
        eRecalculateOthographicProjection(1, 0.0f);
        return SunVisibility;
    }

    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> pack;
    int savedFrame = 0;
};

TEST_F(SunVisibilityPixels, AClearSkyShowsTheWholeSquare)
{
    // N of N pixels pass: N / (N + 1), N the square's pixels on this screen.
    const float visibility = Measure();
    EXPECT_GT(visibility, 0.998f);
    EXPECT_LT(visibility, 1.0f);
}

TEST_F(SunVisibilityPixels, HalfTheSquareBehindANearerQuadShowsHalf)
{
    Occluder(kSunX - kHalf - 8, kSunY - kHalf - 8, kSunX, kSunY + kHalf + 8);
    EXPECT_NEAR(Measure(), 0.5f, 0.002f);
}

TEST_F(SunVisibilityPixels, AWhollyHiddenSquareShowsNothing)
{
    Occluder(0, 0, 200, 200); // elsewhere on the screen: hides none of it
    EXPECT_GT(Measure(), 0.998f);
    Reset();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Occluder(kSunX - 100, kSunY - 100, kSunX + 100, kSunY + 100);
    EXPECT_EQ(Measure(), 0.0f);
}
} // namespace
