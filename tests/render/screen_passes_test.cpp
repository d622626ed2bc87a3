/*
 * Checks the full-screen passes in two ways: by their return values and the smear globals they
 * change, and by the vertices they send, parsed back out of the host graphics call log. One
 * fixture supplies a hand-built player view and puts the smear globals back; a second derives from
 * it, makes a scratch capture and turns the log on. A test sets speed, scissor, effects or view
 * state, runs a pass and compares quads. The log grows until it is cleared, so a test that wants
 * one run alone clears it just before.
 */
#include "render/screen_passes.h"

#include "camera/camera.h"
#include "main/game_flow.h"
#include "render/texture.h"
#include "track/face_pixelation.h"
#include "ui/fe_manager.h"
#include "profile/fe_database_entry.h"
#include "support/feng_queue_rig.h"
#include "host/gx_backend.h"
#include "render/engine_plat.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "render/vertex_shading.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/view_render.h"
#include "track/screen_effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A player view with an active full-screen target, a camera and screen effects; the smear's
// tuning and boost state are saved and put back around each test.
class SmearTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The snapshot comes before any test writes the globals, so TearDown restores what was
        // there on entry and not what this test changed.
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

    // The speed goes into one axis with the others at zero, so the length of the velocity equals
    // the number passed.
    void SetSpeed(float speed) { mCamera.VelocityKey.Position = bVector3(speed, 0.0f, 0.0f); }
    // One frame: the boost's screen effect on or off, then the pass.
    int Frame(bool boost)
    {
        // The effect is added afresh for each boosted frame and before the pass, which has to see
        // it. It does not outlive the update below: once frames stop adding it, the fade out
        // starts on the very next one.
        if (boost)
            mEffects.AddScreenEffect(SE_MOTION_BLUR, 1.0f, 0.0f, 0.0f, 0.0f);
        // The result is kept so that the effects are still stepped by a sixtieth of a second
        // before returning.
        const int drawn = eMotionBlurEffect(&mView);
        mEffects.Update(1.0f / 60.0f);
        return drawn;
    }

    // Copy of the globals that the smear reads and writes. Some are tuning set by the tests, while
    // the fade state, layer switches, alphas and colours are changed by the pass itself as it
    // runs.
    struct Globals
    {
        int draw, stage2, fade, time;
        // Both directions copy by the size of these arrays, so their lengths and element types
        // must match the globals'. A longer global would be saved only in part.
        int enable[6];
        float alphas[6];
        int rgbs[6][3];
        float alphaScale;
        static Globals Take()
        {
            // Aggregate initialisation follows the declaration order of the fields, so a reordered
            // field must be moved here too. The three arrays start empty and are filled below.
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

// The threshold itself is excluded: 30 draws nothing and 30.5 draws. For DrawSmear, 2 counts as on
// and 1 as off, whatever the speed.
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
    // The last row left this at 0, which returns 1 at rest without a speed check. It has to be 1
    // again for the result to come from the scale.
    SmearStage2 = 1;
    SmearAlphaScale = 0.5f;
    SetSpeed(0.0f);
    EXPECT_EQ(eMotionBlurEffect(&mView), 1);
}

TEST_F(SmearTest, BoostLayersFadeInOverEightFramesAndOutOverFifteen)
{
    // The fade lives in globals that outlast a test, so it is started from rest by hand.
    NOSfade = 0;
    NOStime = 0;
    SetSpeed(100.0f);
    EXPECT_EQ(Frame(false), 1);
    // An unboosted frame with no fade running switches the two boost layers off, whatever they
    // held before.
    EXPECT_EQ(SmearSubStageEnable[4], 0);
    EXPECT_EQ(SmearSubStageEnable[5], 0);

    // The time climbs by 2 a frame and is held at 15: the seventh frame gives 14, and the eighth
    // would give 16.
    const int rising[8] = {2, 4, 6, 8, 10, 12, 14, 15};
    for (int frame = 0; frame < 8; ++frame)
    {
        Frame(true);
        EXPECT_EQ(NOStime, rising[frame]) << frame;
        // NOSfade is 1 while rising, 3 once the time reaches 15, 2 while falling and 0 when the
        // fall is over.
        EXPECT_EQ(NOSfade, frame < 7 ? 1 : 3) << frame;
        EXPECT_EQ(SmearSubStageEnable[4], 1);
        EXPECT_EQ(SmearSubStageEnable[5], 1);
    }
    EXPECT_FLOAT_EQ(SmearAlphas[4], 8.0f);
    EXPECT_FLOAT_EQ(SmearAlphas[5], 4.0f);
    for (int i = 0; i < 6; ++i)
    {
        // Red and green step by 10 a layer but blue by 28, so layer 5 holds 180, 180, 270. The
        // table keeps the value above 255; it is clamped when the colour is packed.
        EXPECT_EQ(SmearRGBs[i][0], 130 + 10 * i);
        EXPECT_EQ(SmearRGBs[i][1], 130 + 10 * i);
        EXPECT_EQ(SmearRGBs[i][2], 130 + 28 * i);
    }

    for (int frame = 0; frame < 15; ++frame)
    {
        Frame(false);
        // Falling takes 1 a frame, half the rate of the rise, so 15 needs fifteen frames: 14 after
        // the first and 0 after the last.
        EXPECT_EQ(NOStime, 14 - frame) << frame;
        EXPECT_EQ(NOSfade, frame < 14 ? 2 : 0) << frame;
        EXPECT_EQ(SmearSubStageEnable[4], 1) << "layers stay until the fade ends";
    }
    // The fade reached 0 during the previous frame with the layers still on. It takes one further
    // unboosted frame to switch them off.
    Frame(false);
    EXPECT_EQ(SmearSubStageEnable[4], 0);
    EXPECT_EQ(SmearSubStageEnable[5], 0);
}

// Red is packed in the top byte and alpha in the lowest: 180 becomes B4 and 60 becomes 3C.
TEST(SmearColour, ChannelsAreClampedToAByteEach)
{
    // Layer 5's boosted blue is 270: it must not carry into the alpha byte or past.
    EXPECT_EQ(eSmearColour(180, 180, 270, 60), 0xB4B4FF3Cu);
    EXPECT_EQ(eSmearColour(130, 130, 130, 50), 0x82828232u);
    // Negative input becomes 0, while 300 and 256 both become FF.
    EXPECT_EQ(eSmearColour(-5, 300, 0, 256), 0x00FF00FFu);
}

TEST_F(SmearTest, ScreenQuadOfAModeWithoutATextureDrawsNothingAndReturnsOne)
{
    // A result of 1 is no sign that a quad was sent: these modes return it too, and so does the
    // inactive view below.
    for (int mode : {static_cast<int>(EPOLY_MODE_DEPTH_OF_FIELD), static_cast<int>(EPOLY_MODE_RVM), 0, 999})
        EXPECT_EQ(eScreenQuadReplace(&mView, mode), 1) << mode;
    mView.Active = 0;
    EXPECT_EQ(eScreenQuadReplace(&mView, EPOLY_MODE_SCREEN_TINT), 1);
}

// The quads the passes send, read back from the graphics call log.
struct SentQuad
{
    // Indexed by the order in which vertices were sent. The tests take vertex 0 as the top left
    // corner and vertex 2 as the bottom right.
    float x[4], y[4], z[4], s[4], t[4];
    unsigned int colour[4];
};

// Rebuilds quads from the text of the log. GXBegin opens a quad, a position opens the next vertex
// in it, and the colour and texture coordinates that follow belong to that vertex.
std::vector<SentQuad> SentQuads()
{
    std::vector<SentQuad> out;
    // A v of -1 means no position has been seen in this quad yet, and st turns 1 once the current
    // vertex has its texture coordinates.
    int v = -1, st = 0;
    for (const std::string &call : HostGXLogCalls())
    {
        if (call.rfind("GXBegin(", 0) == 0)
        {
            // The new element is zeroed, so a component that the pass never sends reads as 0.
            out.emplace_back();
            v = -1;
            continue;
        }
        // Calls logged before the first GXBegin belong to no quad, and back() on an empty vector
        // is undefined.
        if (out.empty())
            continue;
        SentQuad &q = out.back();
        float a, b, c;
        unsigned int colour;
        // The limit on v keeps the writes inside the four-element arrays.
        if (std::sscanf(call.c_str(), "GXPosition3f32(%g, %g, %g)", &a, &b, &c) == 3 && v < 3)
        {
            ++v;
            q.x[v] = a;
            q.y[v] = b;
            q.z[v] = c;
            st = 0;
        }
        else if (v >= 0 && std::sscanf(call.c_str(), "GXColor1u32(0x%X)", &colour) == 1)
            q.colour[v] = colour;
        else if (v >= 0 && st == 0 && std::sscanf(call.c_str(), "GXTexCoord2f32(%g, %g)", &a, &b) == 2)
        {
            q.s[v] = a;
            q.t[v] = b;
            // Only the first pair of a vertex is kept; further pairs, sent for other texture
            // units, are passed over until the next position.
            st = 1;
        }
    }
    return out;
}

// The smear view again, with the scratch capture made so the passes have a texture to draw with
// and the graphics calls logged.
class ScreenPassQuads : public SmearTest
{
  protected:
    void SetUp() override
    {
        SmearTest::SetUp();
        HostGXResetState();
        eForgetRenderStateCache();
        psReset(RESET_OPTION_DEFAULT);
        vsReset(0);
        // Several tests below borrow this buffer's capture texture as the white, mask or cube
        // texture.
        QSizeScratchPad.Init(0, 6, 4);
        mWhite = pTextureInfoWhite16x16;
        mWhiteNoAlpha = pTextureInfoWhite16x16NoAlpha;
        // Cleared before it is enabled, so the log starts without any calls from the set-up.
        HostGXLogClear();
        HostGXLogEnable(true);
    }
    void TearDown() override
    {
        HostGXLogEnable(false);
        HostGXLogClear();
        // These go back before the scratch pad is destroyed, since a test may have pointed them at
        // its capture texture, and they would then dangle.
        pTextureInfoWhite16x16 = mWhite;
        pTextureInfoWhite16x16NoAlpha = mWhiteNoAlpha;
        QSizeScratchPad.Destroy();
        HostGXResetState();
        eForgetRenderStateCache();
        psReset(RESET_OPTION_DEFAULT);
        vsReset(0);
        // The base goes last, in reverse of SetUp.
        SmearTest::TearDown();
    }
    TextureInfo *mWhite = nullptr;
    TextureInfo *mWhiteNoAlpha = nullptr;
};

TEST_F(ScreenPassQuads, SmearLayersAtFullSpeedUseTheCappedScaleAndBoostedColours)
{
    NOSfade = 0;
    NOStime = 0;
    SetSpeed(60.0f);
    ASSERT_EQ(Frame(false), 1);
    std::vector<SentQuad> quads = SentQuads();
    // One quad per enabled layer, in layer order; layers 4 and 5 are off without the boost.
    ASSERT_EQ(quads.size(), 4u);
    // Scale 0.75, not 1: layer 0's alpha is 50 x 0.75.
    EXPECT_EQ(quads[0].colour[0], eSmearColour(130, 130, 130, 37));
    EXPECT_EQ(quads[3].colour[2], eSmearColour(130, 130, 130, 12));
    EXPECT_EQ(quads[0].z[0], 65535.0f);
    EXPECT_FLOAT_EQ(quads[0].t[2], 1.0f);

    // Eight frames bring the fade to its full 15. The log is then cleared so that only the ninth
    // boosted frame is read.
    for (int i = 0; i < 8; ++i)
        Frame(true);
    HostGXLogClear();
    Frame(true);
    quads = SentQuads();
    ASSERT_EQ(quads.size(), 6u);
    // The product is 4.5 and its fraction is dropped, just as 37.5 became 37 for layer 0.
    EXPECT_EQ(quads[5].colour[0], 0xB4B4FF04u) << "blue 270 clamped; alpha 4 x 0.75 x 1.5";
}

// An axis whose scissor starts away from zero gets a quad twice the scissor's size with
// coordinates up to 2. For x = 320 and width 320 the right edge is 320 + 2 x 320 = 960; at x = 0
// it is plainly 640.
TEST_F(ScreenPassQuads, TargetsAwayFromTheTopLeftGetDoubledQuads)
{
    const struct
    {
        int x, y;
        float right, bottom, uMax, vMax;
    } cases[] = {{0, 0, 640, 480, 1, 1}, {320, 0, 960, 480, 2, 1}, {0, 240, 640, 720, 1, 2}, {320, 240, 960, 720, 2, 2}};
    for (const auto &c : cases)
    {
        mTarget.ScissorX = c.x;
        mTarget.ScissorY = c.y;
        mTarget.ScissorW = c.x ? 320 : 640;
        mTarget.ScissorH = c.y ? 240 : 480;
        HostGXLogClear();
        EXPECT_EQ(eScreenQuadReplace(&mView, EPOLY_MODE_SCREEN_QUAD_REPLACE), 1);
        const std::vector<SentQuad> quads = SentQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].x[0], float(c.x));
        EXPECT_EQ(quads[0].y[0], float(c.y));
        EXPECT_EQ(quads[0].x[2], c.right);
        EXPECT_EQ(quads[0].y[2], c.bottom);
        EXPECT_EQ(quads[0].s[2], c.uMax);
        EXPECT_EQ(quads[0].t[2], c.vMax);
        EXPECT_EQ(quads[0].colour[0], 0xFFFFFFFFu);
    }
}

TEST_F(ScreenPassQuads, WeatherTintTakesScreenEffectZerosColourAndIntensity)
{
    pTextureInfoWhite16x16 = QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
    mEffects.AddScreenEffect(SE_TINT, 0.5f, 200.0f, 100.0f, 50.0f);
    eScreenQuadReplace(&mView, EPOLY_MODE_SCREEN_TINT_WEATHER);
    const std::vector<SentQuad> quads = SentQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The colour arrives as C8, 64, 32 for 200, 100, 50. An intensity of 0.5 becomes alpha 40 hex,
    // which is 64 and not half of 255.
    EXPECT_EQ(quads[0].colour[3], 0xC8643240u);
}

TEST_F(ScreenPassQuads, LetterboxBarsFollowTheCamerasHeight)
{
    // The pass takes no view and works from the global array, so player 1's entry is set up there
    // and the other player views are switched off to keep their bars out of the log.
    eView saved[NUM_PLAYER_VIEWS];
    for (int i = 0; i < NUM_PLAYER_VIEWS; ++i)
    {
        saved[i] = eViews[EVIEW_FIRST_PLAYER + i];
        eViews[EVIEW_FIRST_PLAYER + i].Active = 0;
    }
    eView &player1 = eViews[EVIEW_PLAYER1];
    player1.Active = 1;
    player1.RenderTarget = &mTarget;
    player1.pCamera = &mCamera;
    pTextureInfoWhite16x16NoAlpha = QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
    // Neither zero nor a negative height draws a bar.
    for (float height : {0.0f, -0.1f})
    {
        mCamera.SetLetterBox(height);
        HostGXLogClear();
        eDisplayLetterBoxes();
        EXPECT_TRUE(SentQuads().empty()) << height;
    }
    mCamera.SetLetterBox(0.1f);
    HostGXLogClear();
    eDisplayLetterBoxes();
    const std::vector<SentQuad> quads = SentQuads();
    // Restored ahead of the checks, because a failing ASSERT_EQ leaves the test at once and would
    // keep the global view pointing at this fixture's target and camera.
    for (int i = 0; i < NUM_PLAYER_VIEWS; ++i)
    {
        eViews[EVIEW_FIRST_PLAYER + i].CameraMoverList.InitList();
        eViews[EVIEW_FIRST_PLAYER + i] = saved[i];
    }
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].y[0], 0.0f);
    // A height of 0.1 is a fraction of the 480 lines: 48 at the top, and 432 to 480 at the bottom.
    EXPECT_EQ(quads[0].y[2], 48.0f);
    EXPECT_EQ(quads[0].x[2], 642.0f);
    EXPECT_EQ(quads[1].y[0], 432.0f);
    EXPECT_EQ(quads[1].y[2], 480.0f);
    EXPECT_EQ(quads[0].colour[0], 0u);
    EXPECT_EQ(quads[0].z[0], 9000.0f);
}

TEST_F(ScreenPassQuads, MirrorOnlyWhileTheHudShowsItAndTheMirrorViewIsActive)
{
    const GameFlowState state = TheGameFlowManager.GetState();
    const eView savedMirror = eViews[EVIEW_PLAYER1_RVM];
    TextureInfo *savedMask = pTextureInfoRVMMask;
    TextureInfo *savedCube = SphereMap.cubeBuffer[0].pCaptureTexture;
    TextureInfo *texture = QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
    SphereMap.cubeBuffer[0].pCaptureTexture = texture;
    eView &mirror = eViews[EVIEW_PLAYER1_RVM];
    mirror.RenderTarget = &mTarget;
    // The single-race HUD's package pushed, the bumper camera chosen: the HUD shows the mirror.
    testsupport::FEngQueueRig fe;
    cFrontendDatabase database;
    // The global is pointed at a local object, so it must be put back before this test returns.
    cFrontendDatabase *savedDatabase = FEDatabase;
    FEDatabase = &database;
    database.CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[0].CurCam = 0;
    const struct
    {
        // The first three rows each take away one condition, the HUD package, the active view or
        // the mask; the last has all three and draws.
        bool hud;
        int active;
        bool mask;
        size_t quads;
    } cases[] = {{false, 1, true, 0}, {true, 0, true, 0}, {true, 1, false, 0}, {true, 1, true, 1}};
    // Declared outside the loop so that the last row's quad can be checked after the globals are
    // restored.
    std::vector<SentQuad> quads;
    for (const auto &c : cases)
    {
        if (c.hud)
            fe.feng.PushNoControlPackage("HUD_SingleRace.fng", 102);
        else
            fe.feng.PopNoControlPackage("HUD_SingleRace.fng");
        mirror.Active = static_cast<signed char>(c.active);
        pTextureInfoRVMMask = c.mask ? texture : nullptr;
        HostGXLogClear();
        DisplayRVMs(&mView);
        quads = SentQuads();
        EXPECT_EQ(quads.size(), c.quads) << c.hud << " " << c.active << " " << c.mask;
        // Popped after each row so that a pushed package does not carry over into the next one.
        fe.feng.PopNoControlPackage("HUD_SingleRace.fng");
    }
    FEDatabase = savedDatabase;
    TheGameFlowManager.SetState(state);
    pTextureInfoRVMMask = savedMask;
    SphereMap.cubeBuffer[0].pCaptureTexture = savedCube;
    mirror.CameraMoverList.InitList();
    mirror = savedMirror;
    ASSERT_EQ(quads.size(), 1u);
    // The mirror is 260 wide, from 192 to 452, and 64 high, from 24 to 88.
    EXPECT_EQ(quads[0].x[0], 192.0f);
    EXPECT_EQ(quads[0].y[0], 24.0f);
    EXPECT_EQ(quads[0].x[2], 452.0f);
    EXPECT_EQ(quads[0].y[2], 88.0f);
    EXPECT_EQ(quads[0].z[0], 9000.0f);
    EXPECT_EQ(quads[0].s[0], 1.0f) << "mirrored left to right";
    EXPECT_EQ(quads[0].s[1], 0.0f);
}

TEST_F(ScreenPassQuads, FacePixelationSavesTheCornerAndDrawsTheSquareFromTheEighthSizePicture)
{
    QSizeI8_Z8.Init(1, 1, 5);
    const int saved[2] = {FacePixelation::mPixelationOn, static_cast<int>(TheGameFlowManager.GetState())};
    const float size[2] = {FacePixelation::mWidth, FacePixelation::mHeight};
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND); // keeps the position set below
    FacePixelation face(&mView);
    // This is the centre of the square. With a size of 64 by 32 it spans 288 to 352 across and 224
    // to 256 down.
    face.mScreenX = 320.0f;
    face.mScreenY = 240.0f;
    FacePixelation::SetDimensions(64.0f, 32.0f);

    FacePixelation::Disable();
    eFacePixelate(&mView);
    EXPECT_TRUE(SentQuads().empty()) << "no object";
    // The object is now attached but the switch is still off, so each condition is tested alone.
    // Neither call sends a quad, so the log needs no clearing before the real run.
    mView.facePixelation = &face;
    eFacePixelate(&mView);
    EXPECT_TRUE(SentQuads().empty()) << "switched off";

    FacePixelation::Enable();
    eFacePixelate(&mView);
    std::vector<std::string> copies;
    for (const std::string &call : HostGXLogCalls())
        if (call.rfind("GXSetTexCopySrc(", 0) == 0)
            copies.push_back(call);
    const std::vector<SentQuad> quads = SentQuads();
    TextureInfo *corner = QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture;
    // Read while the buffer still exists, since Destroy comes next and the pointer is not used
    // after it.
    const int cornerSize[2] = {corner->Width, corner->Height};
    QSizeI8_Z8.Destroy();
    // The view outlives the local face object and must not keep its address.
    mView.facePixelation = nullptr;
    FacePixelation::mPixelationOn = saved[0];
    FacePixelation::SetDimensions(size[0], size[1]);
    TheGameFlowManager.SetState(static_cast<GameFlowState>(saved[1]));

    const std::vector<std::string> expectedCopies = {"GXSetTexCopySrc(0, 0, 160, 120)", "GXSetTexCopySrc(0, 0, 640, 480)",
                                                     "GXSetTexCopySrc(0, 0, 320, 240)"};
    EXPECT_EQ(copies, expectedCopies);
    ASSERT_EQ(quads.size(), 3u);
    // 80 by 60 is an eighth of 640 by 480 on each side.
    EXPECT_EQ(quads[0].x[2], 80.0f);
    EXPECT_EQ(quads[0].y[2], 60.0f);
    EXPECT_EQ(quads[1].x[2], 160.0f) << "the corner put back";
    EXPECT_EQ(quads[1].y[2], 120.0f);
    EXPECT_EQ(quads[2].x[0], 288.0f);
    EXPECT_EQ(quads[2].y[0], 224.0f);
    EXPECT_EQ(quads[2].x[2], 352.0f);
    EXPECT_EQ(quads[2].y[2], 256.0f);
    // The small picture fills 80 of the texture's 320 texels, so a screen position is scaled
    // twice: 288/640 is 0.45 of the picture, and 80/320 of that gives 0.1125.
    EXPECT_NEAR(quads[2].s[0], 288.0f * 80.0f / (640.0f * 320.0f), 1e-5f);
    EXPECT_NEAR(quads[2].t[2], 256.0f * 60.0f / (480.0f * 240.0f), 1e-5f);
    EXPECT_EQ(cornerSize[0], 320) << "the corner buffer gets its own size back";
    EXPECT_EQ(cornerSize[1], 240);
}
} // namespace
