#pragma once
// CameraAnchor: the followed car as the cameras see it. A camera action fills it every frame
// (position, orientation, velocity, the state flags camera moves react to); movers read it, and
// its point of view (POV) comes from the car's ecar and camerainfo attributes. Holds attribute
// handles (released in the destructor); allocates nothing else. Main thread only.
// Vectors are render (world) space, z up; speeds in m/s.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"
#include "sim/sim_surface.h"

enum POVTypes
{
    POV_BUMPER = 0,
    POV_HOOD = 1,
    POV_OUTSIDE_CLOSE = 2,
    POV_OUTSIDE_FAR = 3,
    POV_SUPER_FAR = 4,
    POV_DRIFT = 5,
    POV_PURSUIT = 6,
    NUM_POV_TYPES = 7,
};

// A point of view in use.
struct POV
{
    short Type = POV_OUTSIDE_FAR; // a POVTypes value
    unsigned short Angle = 0;     // pitch, 65536 to a turn
    float Lag = 0.0f;             // metres behind the car
    float Height = 0.0f;          // metres above it
    float LatOffset = 0.0f;       // metres to the side
    unsigned short Fov = 0;       // 65536 to a turn
    float Stiffness = 0.0f;
    short AllowTilting = 0;
};

class CameraAnchor
{
  public:
    explicit CameraAnchor(int carTypeHash);
    ~CameraAnchor();
    CameraAnchor(const CameraAnchor &) = delete;
    CameraAnchor &operator=(const CameraAnchor &) = delete;

    // geometry: the car's placement (translation in row 3), world space; velocity in m/s. The
    // last vector is not read. A move faster than 300 m/s (a teleport) or dt <= 0 zeroes mAccel.
    void Update(float dt, const bMatrix4 &geometry, const bVector3 &velocity, const bVector3 &);
    // Rebinds the ecar attributes when the car type changes.
    void SetModel(int carTypeHash);
    // The point of view of that type from the car's attributes; other types give the outside-far
    // view of camerainfo "default". The split-screen entry is read in the two-player mode.
    POV *GetPov(int povType);

    const bVector3 *GetVelocity() const { return &mVelocity; }
    float GetVelocityMagnitude() const { return mVelMag; }
    const bVector3 *GetGeometryPosition() const { return &mGeomPos; }
    const bMatrix4 *GetGeometryOrientation() const { return &mGeomRot; }
    const bVector3 *GetForwardVector() const { return reinterpret_cast<const bVector3 *>(&mGeomRot[0]); }
    const bVector3 *GetLeftVector() const { return reinterpret_cast<const bVector3 *>(&mGeomRot[1]); }
    const bVector3 *GetUpVector() const { return reinterpret_cast<const bVector3 *>(&mGeomRot[2]); }
    const bVector3 *GetAcceleration() const { return &mAccel; }
    bool IsUpsideDown() const { return mGeomRot[2].z < 0.0f; }
    int GetPOVType() const { return mPOV.Type; }
    unsigned int GetWorldID() const { return mWorldID; }
    int GetModel() const { return mModel; }

    bool IsNosEngaged() const { return mIsNosEngaged; }
    void SetNosEngaged(bool b) { mIsNosEngaged = b; }
    bool IsBrakeEngaged() const { return mIsBrakeEngaged; }
    void SetBrakeEngaged(bool b) { mIsBrakeEngaged = b; }
    bool IsDragRace() const { return mIsDragRace; }
    void SetDragRace(bool b) { mIsDragRace = b; }
    bool IsOverRev() const { return mIsOverRev; }
    void SetOverRev(bool b) { mIsOverRev = b; }
    bool IsTouchingGround() const { return mIsTouchingGround; }
    void SetTouchingGround(bool b) { mIsTouchingGround = b; }
    bool IsVehicleDestroyed() const { return mIsVehicleDestroyed; }
    void SetVehicleDestroyed(bool b) { mIsVehicleDestroyed = b; }
    bool IsGearChanging() const { return mIsGearChanging; }
    void SetGearChanging(bool b) { mIsGearChanging = b; }
    bool IsCloseToRoadBlock() const { return mIsCloseToRoadBlock; }
    void SetCloseToRoadBlock(bool b) { mIsCloseToRoadBlock = b; }
    void SetZoom(float zoom) { mZoom = zoom; }
    void SetSurface(const SimSurface &surface) { mSurface = surface; }
    const SimSurface &GetSurface() const { return mSurface; }
    void SetTopSpeed(float speed) { mTopSpeed = speed; }
    float GetTopSpeed() const { return mTopSpeed; }
    void SetDimension(const bVector3 &dimension) { mDimension = dimension; }
    const bVector3 *GetDimension() const { return &mDimension; }

    bVector3 mVelocity;
    float mVelMag;
    float mTopSpeed;
    bVector3 mGeomPos;
    bVector3 mDimension;
    bVector3 mAccel;   // forward acceleration along the heading, m/s^2
    bMatrix4 mGeomRot; // orientation rows (forward, left, up); translation zero
    int mModel;
    unsigned int mWorldID;
    SimSurface mSurface;
    float mCollisionDamping;
    float mDrift;
    float mGroundCollision;
    float mObjectCollision;
    bool mIsNosEngaged;
    bool mIsBrakeEngaged;
    bool mIsDragRace;
    bool mIsOverRev;
    bool mIsTouchingGround;
    bool mIsVehicleDestroyed;
    bool mIsGearChanging;
    bool mIsCloseToRoadBlock;
    float mZoom; // divides the lag and multiplies the field of view
    POV mPOV;
    Attrib::Gen::ecar mModelAttributes;
    Attrib::Gen::camerainfo mCameraInfoAttributes;

  private:
    void BindModel(int carTypeHash);
};
