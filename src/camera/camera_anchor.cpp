/*
 * Turns a car's placement and velocity into the position, heading, speed and forward acceleration
 * that cameras read, and builds points of view from attributes. The car type selects the ecar
 * attributes, and GetPov follows their references to a camerainfo entry.
 */
#include "camera/camera_anchor.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "camera/camera_axes.h"
#include "cars/car_info.h"
#include "render/render_target.h"

#include <cctype>
#include <cstring>

namespace
{
constexpr float kTeleportSpeed = 300.0f; // m/s: a faster move is a jump, not motion
} // namespace

CameraAnchor::CameraAnchor(int carTypeHash)
    : mVelocity(0.0f, 0.0f, 0.0f), mVelMag(0.0f), mTopSpeed(0.0f), mGeomPos(0.0f, 0.0f, 0.0f),
      mDimension(0.0f, 0.0f, 0.0f), mAccel(0.0f, 0.0f, 0.0f), mGeomRot(), mModel(0), mWorldID(0),
      mCollisionDamping(0.0f), mDrift(0.0f), mGroundCollision(0.0f), mObjectCollision(0.0f), mIsNosEngaged(false),
      mIsBrakeEngaged(false), mIsDragRace(false), mIsOverRev(false), mIsTouchingGround(false),
      mIsVehicleDestroyed(false), mIsGearChanging(false), mIsCloseToRoadBlock(false), mZoom(1.0f)
{
    bIdentity(&mGeomRot);
    // Called directly because SetModel skips a hash equal to the stored one, and mModel starts at
    // 0.
    BindModel(carTypeHash);
}

// The attribute handles go in the order camerainfo, ecar, surface (the members' reverse order).
CameraAnchor::~CameraAnchor() = default;

void CameraAnchor::Update(float dt, const bMatrix4 &geometry, const bVector3 &velocity, const bVector3 &)
{
    const bVector3 position(geometry[3].x, geometry[3].y, geometry[3].z);
    const float moved = bDistBetween(&mGeomPos, &position);
    mGeomRot = geometry;
    mGeomRot[3] = bVector4(0.0f, 0.0f, 0.0f, geometry[3].w);
    mGeomPos = position;
    mVelocity = velocity;
    const float oldSpeed = mVelMag;
    mVelMag = bLength(&velocity);
    // Over 0.02 s, 5 m is 250 m/s and counts as motion; 7 m is 350 m/s and does not. Testing dt
    // first avoids a division by zero.
    if (dt > 0.0f && moved / dt < kTeleportSpeed)
    {
        // Only the change in speed counts: 20 to 21 m/s in 0.02 s gives 50 m/s^2 forward, braking
        // gives a negative value, and a turn at constant speed gives none.
        const bVector3 along((mVelMag - oldSpeed) / dt, 0.0f, 0.0f);
        bMulMatrix(&mAccel, &mGeomRot, &along);
    }
    else
    {
        mAccel = bVector3(0.0f, 0.0f, 0.0f);
    }
}

void CameraAnchor::SetModel(int carTypeHash)
{
    if (carTypeHash != mModel)
        BindModel(carTypeHash);
}

void CameraAnchor::BindModel(int carTypeHash)
{
    mModel = carTypeHash;
    const CarTypeInfo *info = GetCarTypeInfoFromHash(static_cast<unsigned int>(carTypeHash));
    // sizeof does not evaluate info, so a null one is fine here. The extra zeroed byte ends a name
    // that fills the whole field.
    char name[sizeof(info->CarTypeName) + 1] = {};
    if (info != nullptr)
        std::memcpy(name, info->CarTypeName, strnlen(info->CarTypeName, sizeof(info->CarTypeName)));
    const uint32_t key = Attrib::StringToLowerCaseKey(name);
    mModelAttributes.Change(Attrib::FindCollectionWithDefault(Attrib::Gen::ecar::ClassKey(), key));
}

POV *CameraAnchor::GetPov(int povType)
{
    mPOV.Type = static_cast<short>(povType);
    // Indexed by POVTypes, so the order must match the enum.
    const Attrib::RefSpec *refs[NUM_POV_TYPES] = {
        &mModelAttributes.CameraInfo_Bumper(),   &mModelAttributes.CameraInfo_Hood(),
        &mModelAttributes.CameraInfo_Close(),    &mModelAttributes.CameraInfo_Far(),
        &mModelAttributes.CameraInfo_SuperFar(), &mModelAttributes.CameraInfo_Drift(),
        &mModelAttributes.CameraInfo_Pursuit(),
    };
    if (povType >= 0 && povType < NUM_POV_TYPES)
    {
        mCameraInfoAttributes.ChangeWithDefault(*refs[povType]);
    }
    else
    {
        mPOV.Type = POV_OUTSIDE_FAR;
        mCameraInfoAttributes.Change(
            Attrib::FindCollection(Attrib::Gen::camerainfo::ClassKey(), Attrib::StringToKey("default")));
    }
    const unsigned int i = eGetCurrentViewMode() == EVIEWMODE_TWOH ? 1 : 0;
    // A zoom of zero or less counts as 1, which keeps the lag division valid. At 1.25, a lag of 5
    // m becomes 4 and a 60 degree view becomes 75.
    const float zoom = mZoom > 0.0f ? mZoom : 1.0f;
    const Attrib::Gen::camerainfo &info = mCameraInfoAttributes;
    mPOV.Angle = CameraDegreesToAngle(info.ANGLE(i));
    mPOV.Lag = info.LAG(i) / zoom;
    mPOV.Height = info.HEIGHT(i);
    mPOV.LatOffset = info.LATOFFSET(i);
    mPOV.Fov = CameraDegreesToAngle(info.FOV(i) * zoom);
    mPOV.AllowTilting = info.TILTING(i) ? 1 : 0;
    mPOV.Stiffness = info.STIFFNESS(i);
    // Points at the member, so the next GetPov overwrites what an earlier caller holds.
    return &mPOV;
}
