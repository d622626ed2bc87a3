/*
 * Keeps the list of front-end cars, draws them upright or mirrored, and places the environment-map
 * cameras. A FrontEndRenderingCar joins the list in its constructor, leaves it in its destructor
 * and owns the render info that ReInit builds. A car without render info stays listed, but drawing
 * and refreshing pass over it.
 */
#include "cars/front_end_car.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/umath.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "cars/car_render_info.h"
#include "cars/fe_cars_entry.h"
#include "cars/vehicle_fragment_conn.h"
#include "cars/vehicle_render_conn.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "render/draw_sync.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/models.h"
#include "sim/isimable.h"
#include "ui/fe_manager.h"

#include <cstring>

bTList<FrontEndRenderingCar> FrontEndRenderingCarList;
// Added to the car's position in UpdateEnvironmentMapCameras.
bVector3 EnvMapEyeOffset(0.0f, 0.0f, 0.95f);
// Added to the position of the player 1 camera, not the car's.
bVector3 EnvMapCamOffset(0.0f, 0.0f, 0.6f);
bVector3 feposoff(0.0f, 0.0f, -0.35f);

namespace
{
// The render info's ecar attribute; the default area (zeros) when absent.
template <typename T>
T ReadFrontEndCarAttribute(CarRenderInfo *info, const char *name, unsigned int index)
{
    T value;
    // The bytes are copied as stored, so T must be trivially copyable and match the attribute's
    // layout.
    std::memcpy(&value, Attrib::Gen::ReadAttribute(info->GetAttributes(), Attrib::StringToKey(name), index, sizeof(T)),
                sizeof(T));
    return value;
}

void DrawFrontEndCar(FrontEndRenderingCar *car, eView *view, int reflection)
{
    CarRenderInfo *info = car->RenderInfo;
    // Local copies, so a reflection pass leaves the car's own placement unchanged.
    bVector3 position = car->Position;
    bMatrix4 matrix = car->BodyMatrix;
    unsigned int flags = 0;
    if (reflection != 0)
    {
        position = position + feposoff;
        // Negating the one row mirrors the body top to bottom instead of rolling it over, so left
        // and right keep their sides.
        matrix.v2 = bVector4(-matrix.v2.x, -matrix.v2.y, -matrix.v2.z, -matrix.v2.w);
        const float offset = ReadFrontEndCarAttribute<float>(info, "ReflectionOffset", 0);
        // v2 is already negated, so a positive offset pushes an upright car further down: 0.5
        // gives -0.35 - 0.5 = -0.85 in z.
        position = position + bVector3(matrix.v2.x * offset, matrix.v2.y * offset, matrix.v2.z * offset);
        flags = 1;
    }
    info->Render(view, &position, &matrix, car->TireMatrices, car->BrakeMatrices, car->TireMatrices, flags, 0,
                 reflection, 1.0f, info->mMinLodLevel, info->mMinLodLevel);
}

// The followed car's position, render axes; false when nothing gives one.
bool EnvironmentMapCarPosition(bVector3 *out)
{
    // Both the anchor and the player's body are tried only when the view has a camera mover;
    // otherwise the first front-end car decides.
    CameraMover *mover = eViews[EVIEW_PLAYER1].GetCameraMover();
    if (mover != nullptr)
    {
        if (CameraAnchor *anchor = mover->GetAnchor())
        {
            *out = *anchor->GetGeometryPosition();
            return true;
        }
        IPlayer *player = IPlayer::First(PLAYER_LOCAL);
        ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (body != nullptr)
        {
            // Physics keeps height in y, rendering in z: (1, 2, 3) becomes (3, -1, 2).
            const UMath::Vector3 &p = body->GetPosition();
            *out = bVector3(p.z, -p.x, p.y);
            return true;
        }
    }
    if (FrontEndRenderingCarList.IsEmpty())
        return false;
    *out = FrontEndRenderingCarList.GetHead()->Position;
    return true;
}
} // namespace

FrontEndRenderingCar::FrontEndRenderingCar(RideInfo *ride_info, int view_id)
{
    // Gives mRideInfo a defined state for a null ride_info, where ReInit returns before copying
    // anything.
    mRideInfo.Init(CARTYPE_NONE, static_cast<CarRenderUsage>(0), 0, 0);
    // ReInit deletes any render info it finds, so RenderInfo must be null by now.
    ReInit(ride_info);
    ViewID = view_id;
    Position = bVector3(0.0f, 0.0f, 0.0f);
    bIdentity(&BodyMatrix);
    for (int i = 0; i < 4; ++i)
        bIdentity(&TireMatrices[i]), bIdentity(&BrakeMatrices[i]);
    FrontEndRenderingCarList.AddTail(this);
}

FrontEndRenderingCar::~FrontEndRenderingCar()
{
    // Nothing may be freed while the renderer can still be drawing this car.
    eWaitUntilRenderingDone();
    delete RenderInfo;
    RenderInfo = nullptr;
    if (OverrideModel != nullptr)
    {
        OverrideModel->UnInit();
        delete OverrideModel;
        OverrideModel = nullptr;
    }
    // Without this, later walks of the list would reach a destroyed car.
    Remove();
}

void FrontEndRenderingCar::ReInit(RideInfo *ride_info)
{
    if (RenderInfo != nullptr)
    {
        // The renderer may still read the old render info from the frame being drawn.
        eWaitUntilRenderingDone();
        delete RenderInfo;
        RenderInfo = nullptr;
    }
    // A null ride_info leaves the car with no render info, which hides it until the next ReInit.
    if (ride_info == nullptr)
        return;
    // The render info is given the address of the car's own copy, so it is not tied to the
    // caller's object.
    mRideInfo = *ride_info;
    RenderInfo = new CarRenderInfo(&mRideInfo);
}

bool FrontEndRenderingCar::LookupWheelPosition(unsigned int index, bVector4 *position)
{
    if (RenderInfo == nullptr || position == nullptr)
        return false;
    *position = ReadFrontEndCarAttribute<bVector4>(RenderInfo, "TireOffsets", index);
    // The attribute's w holds the wheel radius, which LookupWheelRadius returns; here it is
    // replaced to make a point.
    position->w = 1.0f;
    // Wheels 0 and 1 share compression entry 0, wheels 2 and 3 entry 1.
    position->z += ReadFrontEndCarAttribute<float>(RenderInfo, "FECompressions", index / 2);
    return true;
}

bool FrontEndRenderingCar::LookupWheelRadius(unsigned int index, float &radius)
{
    // On false, radius keeps the caller's value.
    if (RenderInfo == nullptr)
        return false;
    radius = ReadFrontEndCarAttribute<bVector4>(RenderInfo, "TireOffsets", index).w;
    return true;
}

void RefreshAllFrontEndCarRenderInfos(CarType type)
{
    for (FrontEndRenderingCar *car = FrontEndRenderingCarList.GetHead(); !FrontEndRenderingCarList.EndOfList(car);
         car = car->GetNext())
        if (car->RenderInfo != nullptr && (type == CARTYPE_NONE || car->GetCarType() == type))
            car->RenderInfo->Refresh();
}

void RenderFrontEndCars(eView *view, int reflection)
{
    if (DrawCars == 0)
        return;
    if (reflection != 0 && FEManager::Get()->GetGarageType() == GARAGETYPE_CAR_LOT)
        return;
    for (FrontEndRenderingCar *car = FrontEndRenderingCarList.GetHead(); !FrontEndRenderingCarList.EndOfList(car);
         car = car->GetNext())
        if (car->RenderInfo != nullptr && car->Visible != 0)
            DrawFrontEndCar(car, view, reflection);
}

void RenderFEFlares(eView *, int) {}

void UpdateEnvironmentMapCameras()
{
    bVector3 car_position;
    if (!EnvironmentMapCarPosition(&car_position))
        return;
    Camera *camera = eViews[EVIEW_PLAYER1].GetCamera();
    if (camera == nullptr)
        return;
    bVector3 camera_eye_position = *camera->GetPosition() + EnvMapCamOffset;
    bVector3 envmap_position = car_position + EnvMapEyeOffset;
    eGetEnvMap()->UpdateCameras(&camera_eye_position, &envmap_position);
}

void CarRender_Service(float dt)
{
    VehicleRenderConn::FetchData(dt);
    VehicleFragmentConn::FetchData(dt);
}
