/*
 * Drives the mirror's camera from the car's placement: each update builds a world-to-view matrix,
 * offsets and shakes it, then hands it to the camera. While the mirror is switched off the camera
 * keeps its last state.
 */
#include "camera/rearview_mirror_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "main/camera_shake.h"
#include "profile/fe_database_entry.h"
#include "render/ematrix.h"

bVector3 RVMOffsetInCar(0.0f, 0.5f, 0.0f);
float RVMnearz = 0.75f;
float RVMfarz = 192.0f;

namespace
{
constexpr unsigned short kMirrorFov = 20000; // about 110 degrees
constexpr unsigned short kQuarterTurn = 16384;

bool RearviewShown()
{
    // No front-end database (no profiles yet): the setting's default, shown.
    if (FEDatabase == nullptr)
        return GameplaySettings{}.RearviewOn;
    return FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.RearviewOn;
}
} // namespace

RearViewMirrorCameraMover::RearViewMirrorCameraMover(int view, CameraAnchor *car)
    : CameraMover(view, CM_REAR_VIEW_MIRROR), pCar(car)
{
    if (pCamera != nullptr && Camera::StopUpdating == 0)
        pCamera->SetRenderDash(0);
}

void RearViewMirrorCameraMover::Update(float dt)
{
    if (pCamera == nullptr || pCar == nullptr || !RearviewShown())
        return;
    bMatrix4 t;
    bIdentity(&t);
    t[3] = bVector4(-pCar->mGeomPos.x, -pCar->mGeomPos.y, -pCar->mGeomPos.z, 1.0f);
    bMatrix4 r;
    // The transpose of a pure rotation is its inverse, so together with the negated position this
    // undoes the car's placement.
    bTransposeMatrix(&r, &pCar->mGeomRot);
    eRotateX(&r, &r, kQuarterTurn);
    eRotateY(&r, &r, kQuarterTurn);
    eRotateZ(&r, &r, 0);
    bMatrix4 m;
    eMulMatrix(&m, &t, &r);
    // Added after the rotation, so the offset shifts along the view's axes, not the world's.
    m[3].x += RVMOffsetInCar.x;
    m[3].y += RVMOffsetInCar.y;
    m[3].z += RVMOffsetInCar.z;
    if (Camera::StopUpdating == 0)
        pCamera->SetFieldOfView(kMirrorFov);
    pCamera->SetNearZ(RVMnearz);
    pCamera->SetFarZ(RVMfarz);
    // Shake has to go into the matrix before the camera receives it.
    ApplyCameraShake(ViewID, &m);
    pCamera->SetCameraMatrix(m, dt);
}
