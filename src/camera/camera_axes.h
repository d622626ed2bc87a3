#pragma once
// The one change of axes between the cameras' render (world) space, z up, and the simulation and
// collision space, y up: a world point (x, y, z) is (-y, z, x) in simulation space, and a
// simulation point (x, y, z) is (z, -x, y) in world space. Every camera call into the simulation
// or the collision system goes through these; and the one conversion of authored degrees to
// 16-bit angles (65536 to a turn). Pure functions.
#include "base/bvector.h"
#include "base/umath.h"
#include "main/timer.h"

inline UMath::Vector3 WorldToSimSpace(const bVector3 &v)
{
    return UMath::Vector3{-v.y, v.z, v.x};
}
// w is 1: a point for the segment queries.
inline UMath::Vector4 WorldToSimSpacePoint(const bVector3 &v)
{
    return UMath::Vector4{-v.y, v.z, v.x, 1.0f};
}
inline bVector3 SimToWorldSpace(const UMath::Vector3 &v)
{
    return bVector3(v.z, -v.x, v.y);
}
inline bVector3 SimToWorldSpace(const UMath::Vector4 &v)
{
    return bVector3(v.z, -v.x, v.y);
}

// trunc(degrees x 65536) / 360 in integer division toward zero, as a 16-bit angle.
inline unsigned short CameraDegreesToAngle(float degrees)
{
    return static_cast<unsigned short>(TruncateToInt(degrees * 65536.0f) / 360);
}

// A simulation placement (rows: local axes, then translation) as the same placement in world
// space with world-space local axes.
inline bMatrix4 SimToWorldSpace(const UMath::Matrix4 &m)
{
    bMatrix4 out;
    const bVector3 x = SimToWorldSpace(m.v2);
    const bVector3 y = SimToWorldSpace(UMath::Vector4{-m.v0.x, -m.v0.y, -m.v0.z, 0.0f});
    const bVector3 z = SimToWorldSpace(m.v1);
    const bVector3 t = SimToWorldSpace(m.v3);
    out[0] = bVector4(x.x, x.y, x.z, 0.0f);
    out[1] = bVector4(y.x, y.y, y.z, 0.0f);
    out[2] = bVector4(z.x, z.y, z.z, 0.0f);
    out[3] = bVector4(t.x, t.y, t.z, 1.0f);
    return out;
}
