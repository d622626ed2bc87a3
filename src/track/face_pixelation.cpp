/*
 * Projects one class-wide world point through a view and keeps the resulting screen position for
 * GetData to hand out; moving the point with SetLocation does not change that position until the
 * next Render that passes its checks.
 */
#include "track/face_pixelation.h"

#include "main/game_flow.h"
#include "render/eview.h"

int FacePixelation::mPixelationOn = 0;
float FacePixelation::mWidth = 16.0f;
float FacePixelation::mHeight = 16.0f;
bVector3 FacePixelation::mWorldPos = bVector3(0.0f, 0.0f, 0.0f);

FacePixelation::FacePixelation(eView *view) : MyView(view), mScreenX(0.0f), mScreenY(0.0f) {}

void FacePixelation::SetLocation(const bVector3 &pos)
{
    mWorldPos.x = pos.x;
    mWorldPos.y = pos.y;
    mWorldPos.z = pos.z;
}

void FacePixelation::Render()
{
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING || !mPixelationOn || !MyView)
        return;
    bVector3 screen;
    MyView->GetScreenPosition(&screen, &mWorldPos);
    mScreenX = screen.x;
    mScreenY = screen.y;
}

void FacePixelation::GetData(float *x, float *y, float *w, float *h) const
{
    *x = mScreenX;
    *y = mScreenY;
    *w = mWidth;
    *h = mHeight;
}
