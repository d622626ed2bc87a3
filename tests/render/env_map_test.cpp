/*
 * Checks the six-face environment map from binding to its per-frame camera update. Bind prepares
 * the render targets and the graphics flag, then lets eInitEnvMap connect each face's view, target
 * and camera. After that UpdateCameras does two jobs from the viewer and car positions: it aims
 * the cameras, and it uses the view mode and frame counter to choose which face views are active.
 * The tests therefore set those globals first and read the result from the view table and
 * TheOnlyEnvMap.
 */
#include "render/env_map.h"

#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using EnvMap = testsupport::ViewTableTest;

constexpr int kFaces = eEnvMap::kNumFaces;

// Binds the map as the platform start-up does, after the graphics set-up.
void Bind()
{
    testsupport::ViewTableState::FillTargets();
    GxInitialized = 1;
    // ASSERT_EQ returns from the function it stands in without a value, which is why this helper
    // has to be void.
    ASSERT_EQ(eInitEnvMap(), 1);
}

TEST_F(EnvMap, InitBeforeTheGraphicsSetUpDoesNothing)
{
    GxInitialized = 0;
    // The width is compared with its earlier value rather than with zero, because an earlier
    // set-up may already have filled the sphere map.
    const int width = SphereMap.cubeBuffer[0].width;
    EXPECT_EQ(eInitEnvMap(), 0);
    for (int i = 0; i < kFaces; ++i)
    {
        // The face views are consecutive in the view table, so the first face's id plus i names
        // face i, in the order front, right, back, left, up, down.
        const eView *view = eGetView(EVIEW_ENVMAP0F + i);
        EXPECT_EQ(view->GetRenderTarget(), nullptr);
        EXPECT_EQ(view->pCamera, nullptr);
        EXPECT_EQ(view->Active, 0);
        EXPECT_EQ(TheOnlyEnvMap.Views[i], nullptr);
    }
    EXPECT_EQ(SphereMap.cubeBuffer[0].width, width) << "the sphere map is not set up either";
}

TEST_F(EnvMap, SecondInitBindsTheSixFaces)
{
    Bind();
    EXPECT_EQ(eGetEnvMap(), &TheOnlyEnvMap);
    for (int i = 0; i < kFaces; ++i)
    {
        const eView *view = eGetView(EVIEW_ENVMAP0F + i);
        EXPECT_EQ(TheOnlyEnvMap.Views[i], view);
        EXPECT_EQ(view->GetRenderTarget(), eGetRenderTarget(TARGET_ENVMAP0F + i));
        EXPECT_EQ(view->pCamera, &TheOnlyEnvMap.Cameras[i]);
        EXPECT_EQ(view->Active, 1);
        EXPECT_EQ(view->GetRenderTarget()->Active, 1);
        EXPECT_EQ(SphereMap.cubeBuffer[i].width, cSphereMap::CUBEFACE_SIZE);
    }
}

// Frames in which each face is drawn, over twelve frames.
std::vector<std::vector<int>> Schedule(int mode)
{
    CurrentViewMode = mode;
    bVector3 viewer(0, 0, 0), car(10, 0, 0);
    std::vector<std::vector<int>> frames(kFaces);
    // Twelve is a multiple of both four and six, so the single-player cycle is seen three times
    // and the cycle of the other modes twice.
    for (int frame = 0; frame < 12; ++frame)
    {
        // The schedule is worked out from this counter, so it has to be set before UpdateCameras
        // is called.
        eFrameCounter = frame;
        TheOnlyEnvMap.UpdateCameras(&viewer, &car);
        for (int i = 0; i < kFaces; ++i)
            if (eGetView(EVIEW_ENVMAP0F + i)->Active)
                frames[i].push_back(frame);
    }
    return frames;
}

// Three faces are drawn in a frame: front, up and one of the remaining four, chosen by the frame
// number modulo 4. Frame 6, for example, gives 6 % 4 = 2, the left face.
TEST_F(EnvMap, SinglePlayerRedrawsFrontAndUpEveryFrame)
{
    Bind();
    const std::vector<int> every = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int mode : {EVIEWMODE_ONE, EVIEWMODE_ONE_RVM})
    {
        const auto frames = Schedule(mode);
        EXPECT_EQ(frames[0], every) << "front, mode " << mode;
        EXPECT_EQ(frames[4], every) << "up, mode " << mode;
        EXPECT_EQ(frames[1], (std::vector<int>{0, 4, 8})) << "right";
        EXPECT_EQ(frames[2], (std::vector<int>{1, 5, 9})) << "back";
        EXPECT_EQ(frames[3], (std::vector<int>{2, 6, 10})) << "left";
        EXPECT_EQ(frames[5], (std::vector<int>{3, 7, 11})) << "down";
    }
    // The targets stay active whatever the schedule: only the views switch.
    for (int i = 0; i < kFaces; ++i)
        EXPECT_EQ(eGetRenderTarget(TARGET_ENVMAP0F + i)->Active, 1);
}

// Here the face is the frame number modulo 6, so front and up lose their privilege: frame 7 draws
// face 1 alone, and a given face is up to six frames old.
TEST_F(EnvMap, OtherModesRedrawOneFaceAFrame)
{
    Bind();
    for (int mode : {EVIEWMODE_NONE, EVIEWMODE_TWOH, EVIEWMODE_TWOV})
    {
        const auto frames = Schedule(mode);
        for (int i = 0; i < kFaces; ++i)
            EXPECT_EQ(frames[i], (std::vector<int>{i, i + 6})) << "face " << i << ", mode " << mode;
    }
}

// The viewer at the origin, the car 10 along +x: the map's forward is +x, its left +y.
TEST_F(EnvMap, CamerasFaceTheirDirectionsAtTheCar)
{
    Bind();
    CurrentViewMode = EVIEWMODE_ONE;
    bVector3 viewer(0, 0, 0), car(10, 0, 0);
    // Set to 1 beforehand so that the 0 expected below must come from the update.
    TheOnlyEnvMap.Cameras[0].RenderDash = 1;
    TheOnlyEnvMap.UpdateCameras(&viewer, &car);
    // The front camera looks along -x, from the car back to the viewer, so front and back are the
    // reverse of the map's forward direction. The remaining entries are right, left, up and down.
    const bVector3 directions[kFaces] = {bVector3(-1, 0, 0), bVector3(0, -1, 0), bVector3(1, 0, 0),
                                         bVector3(0, 1, 0),  bVector3(0, 0, 1),  bVector3(0, 0, -1)};
    for (int i = 0; i < kFaces; ++i)
    {
        const CameraParams &key = TheOnlyEnvMap.Cameras[i].CurrentKey;
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(key.Direction[k], directions[i][k], 1e-5f);
            // All six cameras stand at the car, not at the viewer; the viewer's position serves to
            // orient them.
            EXPECT_NEAR(key.Position[k], car[k], 1e-4f);
        }
        EXPECT_EQ(key.NearZ, 0.5f);
        EXPECT_EQ(key.FarZ, 10000.0f);
        EXPECT_EQ(key.FieldOfView, 0x4000);
        EXPECT_EQ(key.FocalDistance, 0.0f);
        EXPECT_EQ(TheOnlyEnvMap.Cameras[i].RenderDash, 0);
    }
    // The back face's matrix replaces the look-at towards the car.
    EXPECT_EQ(std::memcmp(&hack_man_matrix, &TheOnlyEnvMap.Cameras[2].CurrentKey.Matrix, sizeof(bMatrix4)), 0);
}

TEST_F(EnvMap, StoppedCamerasKeepTheirKeysButTakeTheClipDistances)
{
    Bind();
    bVector3 viewer(0, 0, 0), car(10, 0, 0);
    Camera::StopUpdating = 1;
    Camera &front = TheOnlyEnvMap.Cameras[0];
    // Neither 0x1000 nor 3.0 is what a running update writes (0x4000 and 0.5), so the checks can
    // tell a kept value from a rewritten one.
    front.CurrentKey.FieldOfView = 0x1000;
    front.CurrentKey.NearZ = 3.0f;
    front.RenderDash = 1;
    const bMatrix4 before = front.CurrentKey.Matrix;
    TheOnlyEnvMap.UpdateCameras(&viewer, &car);
    EXPECT_EQ(std::memcmp(&front.CurrentKey.Matrix, &before, sizeof(bMatrix4)), 0);
    EXPECT_EQ(front.CurrentKey.FieldOfView, 0x1000);
    EXPECT_EQ(front.RenderDash, 1);
    // The clip distances are written even while the cameras are stopped, unlike the matrix, field
    // of view and dash flag.
    EXPECT_EQ(front.CurrentKey.NearZ, 0.5f);
    EXPECT_EQ(front.CurrentKey.FarZ, 10000.0f);
}

// A face whose view was never bound is skipped; one without a camera still switches.
TEST_F(EnvMap, UnboundFacesAreSkipped)
{
    Bind();
    CurrentViewMode = EVIEWMODE_NONE;
    // Index 3 is the left face. Its view still exists in the table, but the map no longer points
    // at it.
    TheOnlyEnvMap.Views[3] = nullptr;
    eGetView(EVIEW_ENVMAP0U)->pCamera = nullptr;
    // Both views start active although neither is due in frame 0: the up view must be switched
    // off, while the left view must keep its 1.
    eGetView(EVIEW_ENVMAP0U)->Active = 1;
    eGetView(EVIEW_ENVMAP0L)->Active = 1;
    eFrameCounter = 0; // the front face only
    bVector3 viewer(0, 0, 0), car(10, 0, 0);
    TheOnlyEnvMap.UpdateCameras(&viewer, &car);
    EXPECT_EQ(eGetView(EVIEW_ENVMAP0U)->Active, 0);
    EXPECT_EQ(eGetView(EVIEW_ENVMAP0L)->Active, 1) << "not in the map: left alone";
}
} // namespace
