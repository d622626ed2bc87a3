#pragma once
// UVector3: a UMath::Vector3 with arithmetic operators, for the physics' vector formulas. Same
// layout as UMath::Vector3 and zero when default-constructed; every operator goes through the
// VU0_ helpers, so the operator form computes exactly what the helper calls would.
#include "base/umath.h"

struct UVector3 : UMath::Vector3
{
    UVector3() : UMath::Vector3{0.0f, 0.0f, 0.0f} {}
    UVector3(float px, float py, float pz) : UMath::Vector3{px, py, pz} {}
    UVector3(const UMath::Vector3 &v) : UMath::Vector3(v) {}

    UVector3 operator+(const UMath::Vector3 &b) const
    {
        UVector3 r;
        VU0_v3add(*this, b, r);
        return r;
    }
    UVector3 operator-(const UMath::Vector3 &b) const
    {
        UVector3 r;
        VU0_v3sub(*this, b, r);
        return r;
    }
    UVector3 operator*(float s) const
    {
        UVector3 r;
        VU0_v3scale(*this, s, r);
        return r;
    }
    UVector3 operator-() const { return UVector3(-x, -y, -z); }
    UVector3 &operator+=(const UMath::Vector3 &b)
    {
        VU0_v3add(*this, b, *this);
        return *this;
    }
    UVector3 &operator-=(const UMath::Vector3 &b)
    {
        VU0_v3sub(*this, b, *this);
        return *this;
    }
    UVector3 &operator*=(float s)
    {
        VU0_v3scale(*this, s, *this);
        return *this;
    }
};
static_assert(sizeof(UVector3) == sizeof(UMath::Vector3), "UVector3 keeps the layout of UMath::Vector3");
