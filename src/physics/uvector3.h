#pragma once
// UVector3: a UMath::Vector3 with arithmetic operators, for the physics' vector formulas. Same
// layout as UMath::Vector3 and zero when default-constructed. The operators are inline and do
// exactly the arithmetic of VU0_v3add, VU0_v3sub and VU0_v3scale, component by component, so the
// operator form and the helper calls give the same bits; the solver's inner loops need them inline.
#include "base/umath.h"

struct UVector3 : UMath::Vector3
{
    UVector3() : UMath::Vector3{0.0f, 0.0f, 0.0f} {}
    UVector3(float px, float py, float pz) : UMath::Vector3{px, py, pz} {}
    UVector3(const UMath::Vector3 &v) : UMath::Vector3(v) {}

    UVector3 operator+(const UMath::Vector3 &b) const { return UVector3(x + b.x, y + b.y, z + b.z); }
    UVector3 operator-(const UMath::Vector3 &b) const { return UVector3(x - b.x, y - b.y, z - b.z); }
    UVector3 operator*(float s) const { return UVector3(x * s, y * s, z * s); }
    UVector3 operator-() const { return UVector3(-x, -y, -z); }
    UVector3 &operator+=(const UMath::Vector3 &b) { return *this = *this + b; }
    UVector3 &operator-=(const UMath::Vector3 &b) { return *this = *this - b; }
    UVector3 &operator*=(float s) { return *this = *this * s; }
};

// The value forms of VU0_v3crossprod and VU0_v3unit, for formulas that chain them.
inline UVector3 UVCross(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UVector3 out;
    VU0_v3crossprod(a, b, out);
    return out;
}

inline UVector3 UVUnit(const UMath::Vector3 &v)
{
    UVector3 out;
    VU0_v3unit(v, out);
    return out;
}

static_assert(sizeof(UVector3) == sizeof(UMath::Vector3), "UVector3 keeps the layout of UMath::Vector3");
