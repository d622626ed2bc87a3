#pragma once
// One cubic segment: USpline holds four control points as the rows of a geometry matrix and
// evaluates position, derivatives, unit tangent and planar curvature with a Bezier or
// Catmull-Rom basis; UBezierLite evaluates a Bezier segment given directly as a matrix. Row
// vectors as in UMath: a point is (t^3, t^2, t, 1) * basis * geometry. USpline objects come
// from gFastMem.
#include "base/umath.h"

#include <cstddef>
#include <list>

class USpline
{
  public:
    enum SplineType
    {
        kSpline_Bezier = 0,
        kSpline_CatMulRom = 1,
        kSpline_Count = 2,
        kSpline_Invalid = 2,
    };

    // Bases over (t^3, t^2, t, 1). The Catmull-Rom position basis is stored at twice its usual
    // scale; EvaluateSpline halves its result.
    static const UMath::Matrix4 fBezierBasisMat;
    static const UMath::Matrix4 fBezierTanBasisMat;
    static const UMath::Matrix4 fBezier2ndBasisMat;
    static const UMath::Matrix4 fCatRomBasisMat;
    static const UMath::Matrix4 fCatRomTanBasisMat;
    static const UMath::Matrix4 fCatRom2ndBasisMat;

    // Identity geometry, no points, type kSpline_Invalid (which evaluates as Bezier).
    USpline();
    ~USpline();

    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    // The Catmull-Rom matrices for kSpline_CatMulRom, the Bezier ones for any other value.
    static const UMath::Matrix4 &GetBasisMatrix(SplineType type);
    static const UMath::Matrix4 &GetTangentBasisMatrix(SplineType type);
    static const UMath::Matrix4 &Get2ndBasisMatrix(SplineType type);
    SplineType GetSplineType() const { return fSplineType; }

    // With fewer than two listed points: Bezier through a (t = 0) and c (t = 1) with inner
    // control points b and d, stored as rows a, b, d, c. Otherwise nothing changes.
    void BuildSplineEx(const UMath::Vector3 &a, const UMath::Vector3 &b, const UMath::Vector3 &c,
                       const UMath::Vector3 &d);
    void EvaluateSpline(float t, UMath::Vector4 &out) const;
    void EvaluateDerivative(float t, UMath::Vector4 &out) const;
    void Evaluate2ndDerivative(float t, UMath::Vector4 &out) const;
    // Unit derivative in x, y, z; a zero derivative stays zero.
    void EvaluateTangent(float t, UMath::Vector4 &out) const;
    // Signed curvature of the x-z projection; 1000 where the x-z speed is (near) zero.
    float EvaluateCurvatureXZ(float t) const;

    UMath::Matrix4 fSplineMat; // control points as rows, w = 0
    UMath::Vector4 fLookAt[2]; // (0, 0, 0, 1) each; kept for the owner
    SplineType fSplineType;
    std::list<UMath::Vector4> fSplinePtList; // control points kept by the owner

  private:
    void Evaluate(const UMath::Matrix4 &basis, float t, UMath::Vector4 &out) const;
};

namespace UBezierLite
{
// As USpline::EvaluateSpline with the Bezier basis and the given geometry.
void Evaluate(const UMath::Matrix4 &geometry, float t, UMath::Vector4 &out);
} // namespace UBezierLite
