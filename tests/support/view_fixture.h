#pragma once
// The renderer's view table as the view, render-target and environment-map tests change it: the
// 22 views, the 17 targets, the platform view records, the view modes, the four view cameras, the
// environment map, the graphics start-up flag, the frame counter and the game-flow state are saved
// before each test and put back after it; movers a test attached are unlinked, the capture buffers
// a test initialised are released, and the objects epInitViews made are freed when a test asks
// for the binding.
#include "camera/camera.h"
#include "main/game_flow.h"
#include "render/display_frame.h"
#include "render/engine_plat.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/video_mode.h"
#include "track/face_pixelation.h"
#include "track/rain.h"
#include "track/screen_effects.h"

#include <gtest/gtest.h>

namespace testsupport
{
class ViewTableState
{
  public:
    void Save()
    {
        eMathInit();
        for (int i = 0; i < NUM_EVIEWS; ++i)
        {
            mViews[i] = eViews[i];
            mPlat[i] = ViewPlatInfoTable[i];
        }
        for (int i = 0; i < NUM_RENDER_TARGETS; ++i)
            mTargets[i] = RenderTargets[i];
        mModes[0] = CurrentViewMode;
        mModes[1] = RenderingViewMode;
        mModes[2] = TweakerViewMode;
        mAspect = Global3DAspectRatio;
        mCameras[0] = FlailerCamera;
        mCameras[1] = Player1Camera;
        mCameras[2] = Player2Camera;
        mCameras[3] = Player1RVMCamera;
        mEnvMap = TheOnlyEnvMap;
        mHackMan = hack_man_matrix;
        mGx = GxInitialized;
        mFrame = eFrameCounter;
        mState = TheGameFlowManager.GetState();
        mRain2P = EnableRainIn2P;
        mStopUpdating = Camera::StopUpdating;
        mScreen[0] = ScreenWidth;
        mScreen[1] = ScreenHeight;
        ScreenWidth = 640;
        ScreenHeight = 480;
    }
    void Restore()
    {
        if (mBoundViews)
            FreeViewObjects();
        for (int i = 0; i < NUM_EVIEWS; ++i)
        {
            eViews[i].CameraMoverList.InitList();
            eViews[i] = mViews[i];
            ViewPlatInfoTable[i] = mPlat[i];
        }
        for (int i = 0; i < NUM_RENDER_TARGETS; ++i)
            RenderTargets[i] = mTargets[i];
        CurrentRenderTarget = nullptr;
        CurrentViewMode = mModes[0];
        RenderingViewMode = mModes[1];
        TweakerViewMode = mModes[2];
        Global3DAspectRatio = mAspect;
        FlailerCamera = mCameras[0];
        Player1Camera = mCameras[1];
        Player2Camera = mCameras[2];
        Player1RVMCamera = mCameras[3];
        TheOnlyEnvMap = mEnvMap;
        hack_man_matrix = mHackMan;
        // The capture buffers a test initialised are released: they own pixel memory and textures.
        SphereMap.Destroy();
        SpecularMap.Destroy();
        QSizeScratchPad.Destroy();
        GxInitialized = mGx;
        eFrameCounter = mFrame;
        TheGameFlowManager.SetState(mState);
        EnableRainIn2P = mRain2P;
        Camera::StopUpdating = mStopUpdating;
        ScreenWidth = mScreen[0];
        ScreenHeight = mScreen[1];
    }

    // The start-up binding of the views, the objects it makes freed at tear-down.
    void BindViews()
    {
        epInitViews();
        mBoundViews = true;
    }
    // The capture buffers as the platform start-up sets them, then the target table.
    static void FillTargets()
    {
        SpecularMap.Init();
        QSizeScratchPad.Init(0, 6, 4);
        const int size = cSphereMap::CUBEFACE_SIZE;
        SphereMap.Init(size, size, size, size, size, size);
        SetScreenBuffers();
    }
    // A camera at eye looking at center with up +z, clip distances and field of view set.
    static void Aim(Camera &camera, const bVector3 &eye, const bVector3 &center, float nearZ, float farZ,
                    unsigned short fov)
    {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, center, bVector3(0.0f, 0.0f, 1.0f));
        camera.SetCameraMatrix(m, 0.0f);
        camera.CurrentKey.NearZ = nearZ;
        camera.CurrentKey.FarZ = farZ;
        camera.CurrentKey.FieldOfView = fov;
    }

  private:
    static void FreeViewObjects()
    {
        eView *player1 = eGetView(EVIEW_PLAYER1);
        eView *player2 = eGetView(EVIEW_PLAYER2);
        delete player1->ScreenEffects;
        delete player1->Precipitation;
        delete player1->facePixelation;
        delete player2->ScreenEffects;
        delete player2->Precipitation;
    }

    eView mViews[NUM_EVIEWS];
    eViewPlatInfo mPlat[NUM_EVIEWS];
    eRenderTarget mTargets[NUM_RENDER_TARGETS];
    int mModes[3] = {};
    float mAspect = 0.0f;
    Camera mCameras[4];
    eEnvMap mEnvMap;
    bMatrix4 mHackMan;
    int mGx = 0;
    int mFrame = 0;
    GameFlowState mState = GAMEFLOW_STATE_NONE;
    int mRain2P = 0;
    int mStopUpdating = 0;
    int mScreen[2] = {};
    bool mBoundViews = false;
};

class ViewTableTest : public testing::Test, protected ViewTableState
{
  protected:
    void SetUp() override { Save(); }
    void TearDown() override { Restore(); }
};
} // namespace testsupport
