#include "render/screen_passes.h"

#include "camera/camera.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/view_render.h"
#include "track/screen_effects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A player view with an active full-screen target, a camera and screen effects; the smear's
// tuning and boost state are saved and put back around each test.
class SmearTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mSaved = Globals::Take();
        mView.ID = EVIEW_PLAYER1;
        mView.Active = 1;
        mTarget.Active = 1;
        mTarget.ScissorX = 0;
        mTarget.ScissorY = 0;
        mTarget.ScissorW = 640;
        mTarget.ScissorH = 480;
        mView.RenderTarget = &mTarget;
        mView.ScreenEffects = &mEffects;
        mView.pCamera = &mCamera;
        mCamera.CurrentKey.Matrix = eMathIdentityMatrix;
        SetSpeed(0.0f);
    }
    void TearDown() override { mSaved.Put(); }

    void SetSpeed(float speed) { mCamera.VelocityKey.Position = bVector3(speed, 0.0f, 0.0f); }
    // One frame: the boost's screen effect on or off, then the pass.
    int Frame(bool boost)
    {
        if (boost)
            mEffects.AddScreenEffect(SE_MOTION_BLUR, 1.0f, 0.0f, 0.0f, 0.0f);
        const int drawn = eMotionBlurEffect(&mView);
        mEffects.Update(1.0f / 60.0f);
        return drawn;
    }

    struct Globals
    {
        int draw, stage2, fade, time;
        int enable[6];
        float alphas[6];
        int rgbs[6][3];
        float alphaScale;
        static Globals Take()
        {
            Globals g{DrawSmear, SmearStage2, NOSfade, NOStime, {}, {}, {}, SmearAlphaScale};
            std::memcpy(g.enable, SmearSubStageEnable, sizeof(g.enable));
            std::memcpy(g.alphas, SmearAlphas, sizeof(g.alphas));
            std::memcpy(g.rgbs, SmearRGBs, sizeof(g.rgbs));
            return g;
        }
        void Put() const
        {
            DrawSmear = draw;
            SmearStage2 = stage2;
            NOSfade = fade;
            NOStime = time;
            SmearAlphaScale = alphaScale;
            std::memcpy(SmearSubStageEnable, enable, sizeof(enable));
            std::memcpy(SmearAlphas, alphas, sizeof(alphas));
            std::memcpy(SmearRGBs, rgbs, sizeof(rgbs));
        }
    };

    Globals mSaved{};
    eView mView;
    eRenderTarget mTarget{};
    ScreenEffectDB mEffects;
    Camera mCamera;
};

TEST_F(SmearTest, SpeedDecidesWhetherAnythingIsDrawn)
{
    const struct
    {
        int drawSmear, stage2;
        float speed;
        int expected;
    } cases[] = {
        {2, 1, 0.0f, 0}, {2, 1, 30.0f, 0}, {2, 1, 30.5f, 1}, {2, 1, 60.0f, 1}, {2, 1, 500.0f, 1},
        {1, 1, 500.0f, 0}, // switched off
        {2, 0, 0.0f, 1},   // bookkeeping only: no speed check
    };
    for (const auto &c : cases)
    {
        DrawSmear = c.drawSmear;
        SmearStage2 = c.stage2;
        SetSpeed(c.speed);
        EXPECT_EQ(eMotionBlurEffect(&mView), c.expected) << c.drawSmear << " " << c.stage2 << " " << c.speed;
    }
    // A replacing scale draws even at rest.
    DrawSmear = 2;
    SmearStage2 = 1;
    SmearAlphaScale = 0.5f;
    SetSpeed(0.0f);
    EXPECT_EQ(eMotionBlurEffect(&mView), 1);
}

TEST_F(SmearTest, BoostLayersFadeInOverEightFramesAndOutOverFifteen)
{
    NOSfade = 0;
    NOStime = 0;
    SetSpeed(100.0f);
    EXPECT_EQ(Frame(false), 1);
    EXPECT_EQ(SmearSubStageEnable[4], 0);
    EXPECT_EQ(SmearSubStageEnable[5], 0);

    const int rising[8] = {2, 4, 6, 8, 10, 12, 14, 15};
    for (int frame = 0; frame < 8; ++frame)
    {
        Frame(true);
        EXPECT_EQ(NOStime, rising[frame]) << frame;
        EXPECT_EQ(NOSfade, frame < 7 ? 1 : 3) << frame;
        EXPECT_EQ(SmearSubStageEnable[4], 1);
        EXPECT_EQ(SmearSubStageEnable[5], 1);
    }
    EXPECT_FLOAT_EQ(SmearAlphas[4], 8.0f);
    EXPECT_FLOAT_EQ(SmearAlphas[5], 4.0f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(SmearRGBs[i][0], 130 + 10 * i);
        EXPECT_EQ(SmearRGBs[i][1], 130 + 10 * i);
        EXPECT_EQ(SmearRGBs[i][2], 130 + 28 * i);
    }

    for (int frame = 0; frame < 15; ++frame)
    {
        Frame(false);
        EXPECT_EQ(NOStime, 14 - frame) << frame;
        EXPECT_EQ(NOSfade, frame < 14 ? 2 : 0) << frame;
        EXPECT_EQ(SmearSubStageEnable[4], 1) << "layers stay until the fade ends";
    }
    Frame(false);
    EXPECT_EQ(SmearSubStageEnable[4], 0);
    EXPECT_EQ(SmearSubStageEnable[5], 0);
}

TEST(SmearColour, ChannelsAreClampedToAByteEach)
{
    // Layer 5's boosted blue is 270: it must not carry into the alpha byte or past.
    EXPECT_EQ(eSmearColour(180, 180, 270, 60), 0xB4B4FF3Cu);
    EXPECT_EQ(eSmearColour(130, 130, 130, 50), 0x82828232u);
    EXPECT_EQ(eSmearColour(-5, 300, 0, 256), 0x00FF00FFu);
}

TEST_F(SmearTest, ScreenQuadOfAModeWithoutATextureDrawsNothingAndReturnsOne)
{
    for (int mode : {static_cast<int>(EPOLY_MODE_DEPTH_OF_FIELD), static_cast<int>(EPOLY_MODE_RVM), 0, 999})
        EXPECT_EQ(eScreenQuadReplace(&mView, mode), 1) << mode;
    mView.Active = 0;
    EXPECT_EQ(eScreenQuadReplace(&mView, EPOLY_MODE_SCREEN_TINT), 1);
}
} // namespace
