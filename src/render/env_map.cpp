/*
 * Keeps six cube-face cameras centred on the car and decides which faces are redrawn each frame.
 * eInitEnvMap ties each face's view to its target and camera once; UpdateCameras then turns the
 * face directions by the viewer-to-car rotation, writes the camera matrices and sets the Active
 * flags from the schedule tables. One face index runs through the views, targets, cameras and
 * tables, so their order must agree.
 */
#include "render/env_map.h"

#include "base/bmath.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/video_mode.h"

// The face views hold pointers into Cameras, so this object has to outlive their use.
eEnvMap TheOnlyEnvMap;
bVector3 envmap_fakeup(0.0f, 0.0f, 1.0f);
bMatrix4 hack_man_matrix;

// Front, right, back, left, up, down; the second set (outside the front end) holds the same.
bVector3 HackDirArray[2][eEnvMap::kNumFaces] = {
    {bVector3(-1, 0, 0), bVector3(0, -1, 0), bVector3(1, 0, 0), bVector3(0, 1, 0), bVector3(0, 0, 1),
     bVector3(0, 0, -1)},
    {bVector3(-1, 0, 0), bVector3(0, -1, 0), bVector3(1, 0, 0), bVector3(0, 1, 0), bVector3(0, 0, 1),
     bVector3(0, 0, -1)},
};
// The up and down faces look along z, so their up vector is taken from the x axis; a z up would be
// parallel to the view direction and leave the look-at undefined.
bVector3 HackDirArrayUp[2][eEnvMap::kNumFaces] = {
    {bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(1, 0, 0), bVector3(-1, 0, 0)},
    {bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(0, 0, 1), bVector3(1, 0, 0), bVector3(-1, 0, 0)},
};

// Schedule 0 draws three faces a step: front and up every time, with right, back, left and down
// taking turns. Schedule 1 draws one face a step, so a face is renewed every sixth frame. A count
// must not exceed its filled rows, because an empty row switches all faces off.
int EnableEnvMapFacesNum[2] = {4, 6};
int EnableEnvMapFaces[2][6][eEnvMap::kNumFaces] = {
    // F  R  B  L  U  D
    {{1, 1, 0, 0, 1, 0}, {1, 0, 1, 0, 1, 0}, {1, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 1, 1}, {}, {}},
    {{1, 0, 0, 0, 0, 0},
     {0, 1, 0, 0, 0, 0},
     {0, 0, 1, 0, 0, 0},
     {0, 0, 0, 1, 0, 0},
     {0, 0, 0, 0, 1, 0},
     {0, 0, 0, 0, 0, 1}},
};

namespace
{
constexpr int kBackFace = 2;
constexpr float kFaceNearZ = 0.5f;
constexpr float kFaceFarZ = 10000.0f;
constexpr unsigned short kFaceFieldOfView = 0x4000; // 90 degrees

// A look-at rotation: row 3 and column 3 cleared to (0, 0, 0, 1).
void RotationOnly(bMatrix4 *m)
{
    for (int i = 0; i < 3; ++i)
    {
        (*m)[3][i] = 0.0f;
        (*m)[i][3] = 0.0f;
    }
    (*m)[3][3] = 1.0f;
}

void LookAtRotation(bMatrix4 *m, const bVector3 &eye, const bVector3 &center)
{
    eCreateLookAtMatrix(m, eye, center, envmap_fakeup);
    RotationOnly(m);
}

// The frame counter picks the row, cast to unsigned so that a negative count cannot give a
// negative index. At frame 10, schedule 0 uses row 2 (front, left, up) and schedule 1 uses row 4
// (up alone).
const int *ScheduledRow()
{
    const int mode = eGetCurrentViewMode();
    const int k = mode == EVIEWMODE_ONE || mode == EVIEWMODE_ONE_RVM ? 0 : 1;
    const unsigned int row =
        static_cast<unsigned int>(eFrameCounter) % static_cast<unsigned int>(EnableEnvMapFacesNum[k]);
    return EnableEnvMapFaces[k][row];
}
} // namespace

// The loop relies on the face views and the face targets each being numbered consecutively in face
// order. All six views start active; the first UpdateCameras narrows that to the scheduled faces.
int eInitEnvMap()
{
    if (!GxInitialized)
        return 0;
    const int size = cSphereMap::CUBEFACE_SIZE;
    SphereMap.Init(size, size, size, size, size, size);
    for (int i = 0; i < eEnvMap::kNumFaces; ++i)
    {
        eView *view = eGetView(EVIEW_ENVMAP0F + i);
        eRenderTarget *target = eGetRenderTarget(TARGET_ENVMAP0F + i);
        view->RenderTarget = target;
        view->Active = 1;
        view->pCamera = &TheOnlyEnvMap.Cameras[i];
        target->Active = 1;
        TheOnlyEnvMap.Views[i] = view;
    }
    return 1;
}

void eEnvMap::UpdateCameras(bVector3 *viewer_world_position, bVector3 *envmap_world_position)
{
    const bVector3 &viewer = *viewer_world_position;
    const bVector3 &centre = *envmap_world_position;
    bMatrix4 camera_basis;
    LookAtRotation(&camera_basis, bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    bMatrix4 camera_lookat_car;
    LookAtRotation(&camera_lookat_car, viewer, centre);
    // A fallback value: it survives only if the back face has no view or camera, since the loop
    // below otherwise replaces it.
    hack_man_matrix = camera_lookat_car;

    // orientation = camera_basis x transpose(camera_lookat_car), formed as the transpose of
    // camera_lookat_car x transpose(camera_basis).
    bMatrix4 basisT, product, orientation;
    // With translation cleared, a transpose is the inverse of a rotation. When the line from
    // viewer to car runs along +x, both look-at matrices are equal, the product is the identity
    // and the table directions are used unturned.
    bTransposeMatrix(&basisT, &camera_basis);
    eMulMatrix(&product, &camera_lookat_car, &basisT);
    bTransposeMatrix(&orientation, &product);
    RotationOnly(&orientation);

    const int set = TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND ? 0 : 1;
    const int *row = ScheduledRow();
    for (int i = 0; i < kNumFaces; ++i)
    {
        eView *view = Views[i];
        if (!view)
            continue;
        // The flag is set before the camera test, so a view without a camera still follows the
        // schedule. Cameras are updated for unscheduled faces too.
        view->Active = row[i] != 0 ? 1 : 0;
        Camera *camera = view->pCamera;
        if (!camera)
            continue;
        bVector3 up, dir;
        eMulVector(&up, &orientation, &HackDirArrayUp[set][i]);
        eMulVector(&dir, &orientation, &HackDirArray[set][i]);
        bMatrix4 m;
        // Only directions were rotated, so the centre is added back to give the look-at a
        // world-space target.
        eCreateLookAtMatrix(&m, centre, centre + dir, up);
        if (i == kBackFace)
            hack_man_matrix = m;
        camera->SetCameraMatrix(m, RealTimeElapsed);
        // While Camera::StopUpdating is set, these fields and the field of view stay as they are;
        // the matrix call and the clip distances are not held back here.
        if (!Camera::StopUpdating)
        {
            camera->RenderDash = 0;
            camera->CurrentKey.FocalDistance = 0.0f;
        }
        camera->CurrentKey.NearZ = kFaceNearZ;
        camera->CurrentKey.FarZ = kFaceFarZ;
        // A cube face spans 90 degrees seen from the centre, so neighbouring pictures meet at
        // their edges without gap or overlap.
        if (!Camera::StopUpdating)
            camera->CurrentKey.FieldOfView = kFaceFieldOfView;
    }
}
