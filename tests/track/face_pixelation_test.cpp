/*
 * Checks the class-wide state behind a tracked face: the world point, the square's size and the on
 * switch are static, so they can be set before an object exists. Setting the point moves nothing
 * on screen by itself. Render projects it through the object's view when the game is racing and
 * the switch is on, and GetData then hands back the last projected position with the current size.
 * The fixture supplies a hand-made view and puts the shared state back.
 */
#include "track/face_pixelation.h"

#include "main/game_flow.h"
#include "render/eview.h"
#include "render/render_target.h"

#include <gtest/gtest.h>

namespace
{
// The class-wide members and the game-flow state, saved and put back around each test.
class FacePixelationTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mState = TheGameFlowManager.GetState();
        mOn = FacePixelation::mPixelationOn;
        mWidth = FacePixelation::mWidth;
        mHeight = FacePixelation::mHeight;
        mPos = FacePixelation::mWorldPos;
        // A view looking down its own z with a simple perspective, so points land apart on screen.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                mPlat.WorldViewMatrix[i][j] = i == j ? 1.0f : 0.0f;
                mPlat.ViewScreenMatrix[i][j] = i == j ? 1.0f : 0.0f;
            }
        // Taken as the last row of a projection, this makes w = -z, so the faces below have a
        // negative z: (2, 1, -10) divides to x 0.2 and (-3, 2, -5) to x -0.6, before any screen
        // scaling.
        mPlat.ViewScreenMatrix[3][2] = -1.0f;
        mPlat.ViewScreenMatrix[3][3] = 0.0f;
        mView.PlatInfo = &mPlat;
    }
    void TearDown() override
    {
        TheGameFlowManager.SetState(mState);
        FacePixelation::mPixelationOn = mOn;
        FacePixelation::mWidth = mWidth;
        FacePixelation::mHeight = mHeight;
        FacePixelation::mWorldPos = mPos;
    }

    eView mView;
    eViewPlatInfo mPlat;
    GameFlowState mState = GAMEFLOW_STATE_NONE;
    int mOn = 0;
    float mWidth = 0.0f, mHeight = 0.0f;
    bVector3 mPos;
};

TEST_F(FacePixelationTest, PointIsClassWideAndKeepsItsFourthFloat)
{
    // The two pads differ so that a copy of the whole vector would show: SetLocation must take x,
    // y and z and leave the stored 7.
    FacePixelation::mWorldPos.pad = 7.0f;
    bVector3 face(1.0f, 2.0f, 3.0f);
    face.pad = 99.0f;
    FacePixelation::SetLocation(face); // before any object exists
    FacePixelation pixelation(&mView);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().x, 1.0f);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().y, 2.0f);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().z, 3.0f);
    EXPECT_FLOAT_EQ(FacePixelation::mWorldPos.pad, 7.0f);
}

TEST_F(FacePixelationTest, FreshObjectGivesTheOriginAndTheDefaultSquare)
{
    FacePixelation::mWidth = 16.0f;
    FacePixelation::mHeight = 16.0f;
    FacePixelation::Enable();
    FacePixelation pixelation(&mView);
    float x = -1, y = -1, w = 0, h = 0;
    pixelation.GetData(&x, &y, &w, &h);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(w, 16.0f);
    EXPECT_EQ(h, 16.0f);
    // The new size reaches an object that already exists, with no Render in between.
    FacePixelation::SetDimensions(24.0f, 30.0f);
    pixelation.GetData(&x, &y, &w, &h);
    EXPECT_EQ(w, 24.0f);
    EXPECT_EQ(h, 30.0f);
}

TEST_F(FacePixelationTest, RenderProjectsOnlyWhileRacingAndSwitchedOn)
{
    FacePixelation pixelation(&mView);
    const bVector3 faces[2] = {bVector3(2.0f, 1.0f, -10.0f), bVector3(-3.0f, 2.0f, -5.0f)};
    bVector3 expected[2];
    for (int i = 0; i < 2; ++i)
        mView.GetScreenPosition(&expected[i], &faces[i]);
    // If both faces landed on the same x, the later checks could not tell a kept position from a
    // new one.
    ASSERT_NE(expected[0].x, expected[1].x);

    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    FacePixelation::Enable();
    FacePixelation::SetLocation(faces[0]);
    pixelation.Render();
    float x, y, w, h;
    pixelation.GetData(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, expected[0].x);
    EXPECT_FLOAT_EQ(y, expected[0].y);

    // Outside racing, or switched off, the last position stays.
    FacePixelation::SetLocation(faces[1]);
    // The next two Render calls fail one condition each: first the state is wrong with the switch
    // on, then the state is right with the switch off.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    pixelation.Render();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    FacePixelation::Disable();
    pixelation.Render();
    pixelation.GetData(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, expected[0].x);
    EXPECT_FLOAT_EQ(y, expected[0].y);

    FacePixelation::Enable();
    EXPECT_EQ(FacePixelation::IsEnabled(), 1);
    pixelation.Render();
    pixelation.GetData(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, expected[1].x);
    EXPECT_FLOAT_EQ(y, expected[1].y);
}
} // namespace
