#pragma once
// Wheel: the ground probe of one wheel, the base of every suspension model's tyre. It keeps the
// world face under the wheel (WWorldPos, a copy, never a pointer into pack memory), the ground
// plane, the mount point in body and world axes and its velocity, the surface the wheel is on with
// its stick timer, and the per-step values the models write (force, compression, air time).
// Lives inside its model's tyre; no allocation per step. Main thread only.
#include "base/umath.h"
#include "sim/sim_surface.h"
#include "world/world_pos.h"

class IRigidBody;
class WCollider;

class Wheel
{
  public:
    explicit Wheel(unsigned int flags);
    ~Wheel();

    // Clears the per-step state, the surface and the face; keeps the flags, arms and position.
    void Reset();
    // Places the mount point from the body's state and probes the ground under it; true when a
    // face was found. worldCog is the centre of gravity as a world offset; the probe tolerance
    // is the distance the point can travel this step plus extraTolerance, capped at half of
    // bodyHeight; the cached face is reused only with useCache while the wheel is down.
    bool UpdatePosition(const UMath::Vector3 &angularVel, const UMath::Vector3 &linearVel, const UMath::Matrix4 &matrix,
                        const UMath::Vector3 &worldCog, float dT, float extraTolerance, bool useCache,
                        const WCollider *collider, float bodyHeight);
    // Places the wheel from the body's current state, without the face cache.
    void InitPosition(const IRigidBody &body, float extraTolerance);
    // While the stick timer runs, a new surface is ignored; the timer restarts at the surface's
    // STICK seconds whenever a surface is taken or renewed.
    void UpdateSurface(const SimSurface &surface);
    void UpdateTime(float dT);

    const UMath::Vector4 &GetNormal() const { return mNormal; }
    const UMath::Vector3 &GetPosition() const { return mPosition; }
    void SetPosition(const UMath::Vector3 &position) { mPosition = position; }
    void SetY(float y) { mPosition.y = y; }
    const UMath::Vector3 &GetVelocity() const { return mVelocity; }
    void SetVelocity(const UMath::Vector3 &velocity) { mVelocity = velocity; }
    float GetCompression() const { return mCompression; }
    void SetCompression(float compression) { mCompression = compression; }
    bool IsOnGround() const { return mCompression > 0.0f; }
    const UMath::Vector3 &GetForce() const { return mForce; }
    void SetForce(const UMath::Vector3 &force) { mForce = force; }
    const WWorldPos &GetWorld() const { return mWorldPos; }
    WWorldPos &GetWorld() { return mWorldPos; }
    void ClearWorldPos() { mWorldPos = WWorldPos(WWorldPos::kDefaultTolerance); }
    const SimSurface &GetSurface() const { return mSurface; }
    void SetSurface(const SimSurface &surface) { mSurface = surface; }
    float GetSurfaceStick() const { return mSurfaceStick; }
    void SetAirTime(float seconds) { mAirTime = seconds; }
    void IncAirTime(float dT) { mAirTime += dT; }
    float GetAirTime() const { return mAirTime; }
    void SetLocalArm(const UMath::Vector3 &arm) { mLocalArm = arm; }
    const UMath::Vector3 &GetLocalArm() const { return mLocalArm; }
    const UMath::Vector3 &GetWorldArm() const { return mWorldArm; }
    unsigned int GetFlags() const { return mFlags; }

  protected:
    WWorldPos mWorldPos;      // face under the wheel; fYOffset is the probe tolerance of the step
    UMath::Vector4 mNormal;   // ground plane: unit normal and w term, as WWorldPos::Update gives them
    UMath::Vector3 mPosition; // world mount point: body position + mWorldArm
    unsigned int mFlags;      // as constructed, never changed
    UMath::Vector3 mForce;    // N, the force applied in the last step
    float mAirTime;           // s off the ground
    UMath::Vector3 mLocalArm; // mount point, body frame
    float mCompression;       // m; above 0 the wheel is down
    UMath::Vector3 mWorldArm; // mLocalArm in world axes
    UMath::Vector3 mVelocity; // m/s, world velocity of the mount point
    SimSurface mSurface;
    float mSurfaceStick;      // s the current surface keeps sticking
    UMath::Vector4 mIntegral; // kept for the models; only cleared here
};
