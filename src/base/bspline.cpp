/*
 * Multiplies a constant basis matrix by the segment's four geometry rows, then applies the powers
 * of t. The spline type selects the basis for position, first or second derivative, and the unit
 * tangent and curvature are computed from those derivatives. The geometry must be set first, by
 * BuildSplineEx or directly in fSplineMat.
 */
#include "base/bspline.h"

#include "base/fastmem.h"

using UMath::Matrix4;
using UMath::Vector4;

const Matrix4 USpline::fBezierBasisMat = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
// The t^3 row is zero because a cubic's derivative has no such term; at t = 0 only the last row
// counts, giving 3 * (v1 - v0).
const Matrix4 USpline::fBezierTanBasisMat = {{0, 0, 0, 0}, {-3, 9, -9, 3}, {6, -12, 6, 0}, {-3, 3, 0, 0}};
const Matrix4 USpline::fBezier2ndBasisMat = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-6, 18, -18, 6}, {6, -12, 6, 0}};
const Matrix4 USpline::fCatRomBasisMat = {{-1, 3, -3, 1}, {2, -5, 4, -1}, {-1, 0, 1, 0}, {0, 2, 0, 0}};
// Kept on purpose: the Catmull-Rom tangent and second-derivative bases are not the derivatives of
// the position basis above; the system's curves are evaluated with them as they stand.
const Matrix4 USpline::fCatRomTanBasisMat = {{0, 0, 0, 0}, {-3, 6, 3, 0}, {6, -10, 0, 4}, {-3, 4, 1, 0}};
const Matrix4 USpline::fCatRom2ndBasisMat = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-6, 12, 6, 0}, {6, -10, 0, 4}};

namespace
{
// c = a * b as plain arrays.
void MulMatrix(const Matrix4 &a, const Matrix4 &b, Matrix4 &c)
{
    // c is written while b is still being read, so it must be a separate matrix.
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    }
}

void EvaluateBasis(const Matrix4 &basis, const Matrix4 &geometry, float t, Vector4 &out)
{
    Matrix4 c;
    MulMatrix(basis, geometry, c);
    const Vector4 powers = {t * t * t, t * t, t, 1.0f};
    VU0_MATRIX4_vect4mult(powers, c, out);
    // Rows from BuildSplineEx carry w = 0, so w is set here, for derivatives too.
    out.w = 1.0f;
}
} // namespace

USpline::USpline() : fSplineMat(Matrix4::kIdentity), fSplineType(kSpline_Invalid)
{
    fLookAt[0] = {0.0f, 0.0f, 0.0f, 1.0f};
    fLookAt[1] = {0.0f, 0.0f, 0.0f, 1.0f};
}

USpline::~USpline()
{
    fSplinePtList.clear();
}

void *USpline::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "USpline");
}

void USpline::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "USpline");
}

const Matrix4 &USpline::GetBasisMatrix(SplineType type)
{
    return type == kSpline_CatMulRom ? fCatRomBasisMat : fBezierBasisMat;
}

const Matrix4 &USpline::GetTangentBasisMatrix(SplineType type)
{
    return type == kSpline_CatMulRom ? fCatRomTanBasisMat : fBezierTanBasisMat;
}

const Matrix4 &USpline::Get2ndBasisMatrix(SplineType type)
{
    return type == kSpline_CatMulRom ? fCatRom2ndBasisMat : fBezier2ndBasisMat;
}

void USpline::BuildSplineEx(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &c,
                            const UMath::Vector3 &d)
{
    if (fSplinePtList.size() >= 2)
        return;
    fSplineType = kSpline_Bezier;
    fSplineMat.v0 = {a.x, a.y, a.z, 0.0f};
    fSplineMat.v1 = {b.x, b.y, b.z, 0.0f};
    // d is stored before c because the basis expects the end point last. With x values a = 0, b =
    // 1, d = 2, c = 3, t = 0.5 gives 3/8 + 6/8 + 3/8 = 1.5.
    fSplineMat.v2 = {d.x, d.y, d.z, 0.0f};
    fSplineMat.v3 = {c.x, c.y, c.z, 0.0f};
}

void USpline::Evaluate(const Matrix4 &basis, float t, Vector4 &out) const
{
    EvaluateBasis(basis, fSplineMat, t, out);
}

void USpline::EvaluateSpline(float t, Vector4 &out) const
{
    Evaluate(GetBasisMatrix(fSplineType), t, out);
    // The stored basis yields 2 * v1 at t = 0 and 2 * v2 at t = 1; halved, the curve runs from the
    // second control point to the third.
    if (fSplineType == kSpline_CatMulRom)
    {
        out.x *= 0.5f;
        out.y *= 0.5f;
        out.z *= 0.5f;
    }
}

void USpline::EvaluateDerivative(float t, Vector4 &out) const
{
    Evaluate(GetTangentBasisMatrix(fSplineType), t, out);
}

void USpline::Evaluate2ndDerivative(float t, Vector4 &out) const
{
    Evaluate(Get2ndBasisMatrix(fSplineType), t, out);
}

void USpline::EvaluateTangent(float t, Vector4 &out) const
{
    EvaluateDerivative(t, out);
    VU0_v4scalexyz(out, VU0_rsqrt(VU0_v4lengthsquarexyz(out)), out);
}

float USpline::EvaluateCurvatureXZ(float t) const
{
    Vector4 d;
    Vector4 e;
    EvaluateDerivative(t, d);
    Evaluate2ndDerivative(t, e);
    float s = VU0_sqrt(d.x * d.x + d.z * d.z);
    float q = s * s * s;
    // The test is on the cubed speed, so it catches speeds up to about 0.046. For d.x = 2, d.z =
    // 0, e.z = 4, q is 8 and the curvature 1.
    if (q >= -0.0001f && q <= 0.0001f)
        return 1000.0f;
    return (d.x * e.z - e.x * d.z) / q;
}

void UBezierLite::Evaluate(const Matrix4 &geometry, float t, Vector4 &out)
{
    EvaluateBasis(USpline::fBezierBasisMat, geometry, t, out);
}
