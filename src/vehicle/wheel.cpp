#include "vehicle/wheel.h"

#include "physics/irigidbody.h"

#include <algorithm>

namespace
{
const UMath::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};
const UMath::Vector4 kZero4 = {0.0f, 0.0f, 0.0f, 0.0f};
} // namespace

Wheel::Wheel(unsigned int flags)
    : mWorldPos(WWorldPos::kDefaultTolerance), mNormal(kZero4), mPosition(kZero3), mFlags(flags), mForce(kZero3),
      mAirTime(0.0f), mLocalArm(kZero3), mCompression(0.0f), mWorldArm(kZero3), mVelocity(kZero3),
      mSurface(SimSurface::kNull), mSurfaceStick(0.0f), mIntegral(kZero4)
{
}

// The face is a copy held by value: nothing of the world to give back.
Wheel::~Wheel() {}

void Wheel::Reset()
{
    mSurfaceStick = 0.0f;
    mIntegral = kZero4;
    mAirTime = 0.0f;
    mForce = kZero3;
    mVelocity = kZero3;
    mCompression = 0.0f;
    mNormal = kZero4;
    mSurface = SimSurface::kNull;
    ClearWorldPos();
}

bool Wheel::UpdatePosition(const UMath::Vector3 &angularVel, const UMath::Vector3 &linearVel,
                           const UMath::Matrix4 &matrix, const UMath::Vector3 &worldCog, float dT, float extraTolerance,
                           bool useCache, const WCollider *collider, float bodyHeight)
{
    VU0_MATRIX3x4_vect3mult(mLocalArm, matrix, mWorldArm);
    mPosition = {mWorldArm.x + matrix.v3.x, mWorldArm.y + matrix.v3.y, mWorldArm.z + matrix.v3.z};

    UMath::Vector3 arm;
    VU0_v3sub(mWorldArm, worldCog, arm);
    VU0_v3crossprod(angularVel, arm, mVelocity);
    VU0_v3add(mVelocity, linearVel, mVelocity);

    // Far enough to find the ground the wheel can reach this step, never past the body's middle.
    const float horizontal = VU0_sqrt(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z);
    float tolerance = horizontal * dT + std::max(0.0f, -mVelocity.y * dT) + extraTolerance;
    tolerance = std::min(tolerance, bodyHeight * 0.5f);
    mWorldPos.SetTolerance(tolerance);

    const bool found = mWorldPos.Update(mPosition, mNormal, useCache && mCompression > 0.0f, collider, true);
    const Attrib::Collection *surface = mWorldPos.GetSurface();
    if (surface == nullptr)
        surface = SimSurface::kNull.GetConstCollection();
    // Only a surface the wheel may take is looked up; while the old one sticks a new one is ignored.
    if (surface == mSurface.GetConstCollection())
        UpdateSurface(mSurface);
    else if (mSurfaceStick <= 0.0f)
        UpdateSurface(SimSurface(surface));
    return found;
}

void Wheel::InitPosition(const IRigidBody &body, float extraTolerance)
{
    UMath::Matrix4 matrix;
    body.GetMatrix4(matrix);
    const UMath::Vector3 &position = body.GetPosition();
    matrix.v3 = {position.x, position.y, position.z, 1.0f};
    UpdatePosition(body.GetAngularVelocity(), body.GetLinearVelocity(), matrix, kZero3, 0.0f, extraTolerance, false,
                   body.GetWCollider(), 2.0f * body.GetDimension().y);
}

void Wheel::UpdateSurface(const SimSurface &surface)
{
    if (mSurfaceStick > 0.0f)
    {
        // The old surface sticks: a different one is ignored, the same one renews the timer.
        if (surface == mSurface)
            mSurfaceStick = surface.STICK();
        return;
    }
    if (&surface != &mSurface)
        mSurface = surface;
    mSurfaceStick = mSurface.STICK();
}

void Wheel::UpdateTime(float dT)
{
    if (mSurfaceStick <= 0.0f || dT >= mSurfaceStick)
        mSurfaceStick = 0.0f;
    else
        mSurfaceStick -= dT;
}
