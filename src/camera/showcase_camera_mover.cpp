/*
 * Frames the car from an offset in its levelled heading frame and hands the camera the resulting
 * look-at matrix. The constructor marks a cut, loads the framing values, mirrors the side if asked
 * and builds the matrix once, and Update then rebuilds it every frame so that the shot follows the
 * anchor.
 */
#include "camera/showcase_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "main/timer.h"
#include "render/render_maths.h"

bVector3 gPhoto_CarPosBias(2.0f, 0.0f, 0.0f);

namespace
{
constexpr float kMinElevation = 3.0f; // degrees

// The car's heading with world up: its orientation with rows 0 and 1 levelled and re-squared.
bMatrix4 HeadingFrame(const bMatrix4 &rot)
{
    bMatrix4 f = rot;
    f[0].z = 0.0f;
    f[1].z = 0.0f;
    f[2] = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    bVector3 r0(f[0].x, f[0].y, f[0].z), r1(f[1].x, f[1].y, f[1].z);
    const bVector3 r2(0.0f, 0.0f, 1.0f);
    // The heading comes from row 1 alone: row 0 is rebuilt from it and the vertical, then row 1
    // from those two. Levelling shortens a tilted row, hence the normalizing afterwards.
    bCross(&r0, &r1, &r2);
    bCross(&r1, &r2, &r0);
    bNormalize(&r0, &r0);
    bNormalize(&r1, &r1);
    f[0] = bVector4(r0.x, r0.y, r0.z, f[0].w);
    f[1] = bVector4(r1.x, r1.y, r1.z, f[1].w);
    return f;
}

// v turned by the rotation rows of f (translation ignored).
bVector3 Rotate(const bMatrix4 &f, const bVector3 &v)
{
    return bVector3(v.x * f[0].x + v.y * f[1].x + v.z * f[2].x, v.x * f[0].y + v.y * f[1].y + v.z * f[2].y,
                    v.x * f[0].z + v.y * f[1].z + v.z * f[2].z);
}
} // namespace

ShowcaseCameraMover::ShowcaseCameraMover(int view, CameraAnchor *car, bool flip)
    : CameraMover(view, CM_SHOWCASE), pCar(car), mLatAng(0.0f), mUpAng(0.0f), mDist(0.0f), mCarPosBias(), mFOV(0.0f),
      mFd(0.0f), mDOF(0.0f)
{
    // Without a car BuildPhotoCameraMatrix returns early, and this identity is what Update passes
    // on.
    bIdentity(&mCameraMatrix);
    MarkCut();
    SetFromTweakables();
    // Must follow SetFromTweakables, which sets the angle to +90 again; calling that later undoes
    // the flip.
    if (flip)
        mLatAng = -mLatAng;
    BuildPhotoCameraMatrix();
}

void ShowcaseCameraMover::MarkCut()
{
    if (pCamera == nullptr)
        return;
    pCamera->LastDisparateTime = RealTimeFrames;
    pCamera->ClearVelocity();
}

void ShowcaseCameraMover::SetFromTweakables()
{
    mLatAng = 90.0f;
    mUpAng = 10.0f;
    mDist = 5.0f;
    mCarPosBias = gPhoto_CarPosBias;
    mFOV = 90.0f;
    mFd = 0.0f;
    mDOF = 0.0f;
}

void ShowcaseCameraMover::BuildPhotoCameraMatrix()
{
    if (pCar == nullptr)
        return;
    const bMatrix4 f = HeadingFrame(pCar->mGeomRot);
    const bVector3 aim = pCar->mGeomPos + Rotate(f, mCarPosBias);
    if (mUpAng < kMinElevation)
        mUpAng = kMinElevation;
    float sinLat, cosLat, sinUp, cosUp;
    bSinCos(&sinLat, &cosLat, CameraDegreesToAngle(mLatAng));
    bSinCos(&sinUp, &cosUp, CameraDegreesToAngle(mUpAng));
    // The horizontal part is not shortened by the elevation, as the shots were framed.
    const bVector3 offset(mDist * cosLat, mDist * sinLat, mDist * sinUp);
    const bVector3 eye = aim + Rotate(f, offset);
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, aim, bVector3(0.0f, 0.0f, 1.0f));
    // A local copy, so the anchor's own position cannot be changed through the pointer.
    bVector3 carPos = pCar->mGeomPos;
    MinGapTopology(&m, &carPos);
    mCameraMatrix = m;
}

void ShowcaseCameraMover::Update(float dt)
{
    BuildPhotoCameraMatrix();
    if (pCamera == nullptr)
        return;
    if (Camera::StopUpdating == 0)
    {
        pCamera->SetFieldOfView(CameraDegreesToAngle(mFOV));
        pCamera->SetDepthOfField(mDOF);
        pCamera->SetFocalDistance(mFd);
    }
    pCamera->SetCameraMatrix(mCameraMatrix, dt);
}

void ShowcaseCameraMover::ResetState()
{
    MarkCut();
}
