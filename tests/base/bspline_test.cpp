/*
 * Evaluates cubic curves with known control points and compares position, derivatives and
 * curvature with values worked out by hand. The control points are the rows of fSplineMat, which
 * BuildSplineEx fills or a test writes directly, and fSplineType selects how they are blended. The
 * last test holds UBezierLite to the same results as USpline.
 */
#include "base/bspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using UMath::Vector3;
using UMath::Vector4;

namespace
{
// Leaves w out, since the evaluators treat it apart from the position. An eps of 0 demands equal
// values.
void ExpectPoint(const Vector4 &v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
} // namespace

TEST(USpline, NewSplineEvaluatesIdentityAsBezier)
{
    std::unique_ptr<USpline> s(new USpline);
    EXPECT_EQ(s->GetSplineType(), USpline::kSpline_Invalid);
    EXPECT_EQ(s->fLookAt[1].w, 1.0f);
    Vector4 out;
    s->EvaluateSpline(0.0f, out);
    ExpectPoint(out, 1, 0, 0); // row 0 of the identity
    // Row 0 has a w of 0, so this 1 is set by the evaluation and not blended from the rows.
    EXPECT_EQ(out.w, 1.0f);
    s->EvaluateSpline(1.0f, out);
    ExpectPoint(out, 0, 0, 0); // row 3 without its w
}

TEST(USpline, BuildSplineExStoresRowsPQSR)
{
    USpline s;
    const Vector3 p = {0, 0, 0}, q = {1, 2, 0}, r = {3, 0, 0}, sp = {2, 2, 0};
    // The end point R is the third argument and the inner point S the fourth, while the matrix
    // keeps them in curve order P, Q, S, R.
    s.BuildSplineEx(p, q, r, sp);
    EXPECT_EQ(s.GetSplineType(), USpline::kSpline_Bezier);
    EXPECT_EQ(s.fSplineMat.v2.x, 2.0f); // the fourth argument
    EXPECT_EQ(s.fSplineMat.v3.x, 3.0f); // the third argument
    EXPECT_EQ(s.fSplineMat.v3.w, 0.0f);
    Vector4 out;
    s.EvaluateSpline(0.0f, out);
    ExpectPoint(out, 0, 0, 0);
    s.EvaluateSpline(1.0f, out);
    ExpectPoint(out, 3, 0, 0);
    // In x this is (0 + 3 + 6 + 3) / 8 = 1.5 and in y (0 + 6 + 6 + 0) / 8 = 1.5.
    s.EvaluateSpline(0.5f, out);
    ExpectPoint(out, 1.5f, 1.5f, 0); // (P + 3Q + 3S + R) / 8
    s.EvaluateDerivative(0.0f, out);
    ExpectPoint(out, 3, 6, 0); // 3 (Q - P)
    s.EvaluateTangent(0.0f, out);
    ExpectPoint(out, 1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0);
    s.Evaluate2ndDerivative(0.0f, out);
    ExpectPoint(out, 6 * (0 - 2 + 2), 6 * (0 - 4 + 2), 0); // 6 (P - 2Q + S)

    // With two listed points the geometry belongs to the owner.
    s.fSplinePtList.push_back({9, 9, 9, 0});
    s.fSplinePtList.push_back({9, 9, 9, 0});
    // The call must leave the matrix alone: v3.x stays 3 and does not become the 1 of q.
    s.BuildSplineEx(q, q, q, q);
    EXPECT_EQ(s.fSplineMat.v3.x, 3.0f);
}

TEST(USpline, CatmullRomPositionRunsBetweenTheInnerRows)
{
    USpline s;
    // The type is set by hand because BuildSplineEx would make it a Bezier. The curve then starts
    // at v1 and ends at v2, and the outer rows are not reached.
    s.fSplineType = USpline::kSpline_CatMulRom;
    s.fSplineMat.v0 = {-1, 5, 0, 0};
    s.fSplineMat.v1 = {0, 1, 0, 0};
    s.fSplineMat.v2 = {2, 3, 4, 0};
    s.fSplineMat.v3 = {7, 0, 1, 0};
    Vector4 out;
    s.EvaluateSpline(0.0f, out);
    ExpectPoint(out, 0, 1, 0);
    s.EvaluateSpline(1.0f, out);
    ExpectPoint(out, 2, 3, 4);
}

TEST(USpline, CurvatureOfLineArcAndStall)
{
    USpline line;
    line.BuildSplineEx({0, 0, 0}, {1, 0, 1}, {3, 0, 3}, {2, 0, 2});
    EXPECT_NEAR(line.EvaluateCurvatureXZ(0.3f), 0.0f, 1e-6f);

    // A quarter circle of radius 10 in x-z, counter-clockwise seen from +y.
    const float k = 0.5522847f * 10.0f;
    USpline arc;
    arc.BuildSplineEx({10, 0, 0}, {10, 0, k}, {0, 0, 10}, {k, 0, 10});
    // The expected value is 1 / radius = 1 / 10, positive for this turning direction and negative
    // for the mirrored arc. The tolerance is needed because a cubic only approximates a circle.
    EXPECT_NEAR(arc.EvaluateCurvatureXZ(0.5f), 0.1f, 0.002f);
    USpline mirrored;
    mirrored.BuildSplineEx({10, 0, 0}, {10, 0, -k}, {0, 0, -10}, {k, 0, -10});
    EXPECT_NEAR(mirrored.EvaluateCurvatureXZ(0.5f), -0.1f, 0.002f);

    // Motion along y only has no x-z speed.
    USpline vertical;
    vertical.BuildSplineEx({0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 2, 0});
    // Curvature divides by the speed, which is zero here, so a fixed 1000 is returned instead.
    EXPECT_EQ(vertical.EvaluateCurvatureXZ(0.5f), 1000.0f);
}

TEST(UBezierLite, MatchesUSplineBezier)
{
    USpline s;
    s.BuildSplineEx({1, 2, 3}, {4, 0, 1}, {-2, 5, 0}, {0, 0, 7});
    // Steps of 0.25 are exact in binary, so the loop reaches t = 1 and covers five points.
    for (float t = 0.0f; t <= 1.0f; t += 0.25f)
    {
        Vector4 a, b;
        s.EvaluateSpline(t, a);
        UBezierLite::Evaluate(s.fSplineMat, t, b);
        ExpectPoint(b, a.x, a.y, a.z, 0.0f);
    }
}
