/*
 * Runs one table of points and lines through both nearest-point functions of WWorldMath, the one
 * taking three-component vectors and the one taking a four-component point and line array, so the
 * two must agree.
 */
#include "base/umath.h"
#include "world/wworld_math.h"

#include <gtest/gtest.h>

namespace
{
struct NearestCase
{
    const char *name;
    UMath::Vector3 point, start, end, expected;
};

// The line is infinite: points beyond either end project past it. y never counts.
const NearestCase kNearest[] = {
    {"on the segment", {2, 5, 3}, {0, 1, 0}, {4, 1, 0}, {2, 0, 0}},
    {"beyond the end", {9, 0, -2}, {0, 0, 0}, {4, 0, 0}, {9, 0, 0}},
    {"before the start", {-3, 0, 1}, {0, 0, 0}, {0, 0, 2}, {0, 0, 1}},
    {"diagonal", {0, 0, 2}, {0, 0, 0}, {2, 7, 2}, {1, 0, 1}},
    {"no line", {5, 5, 5}, {1, 2, 3}, {1.0005f, 9, 3}, {1, 0, 3}},
};

TEST(WWorldMath, NearestPointLine2D)
{
    for (const NearestCase &c : kNearest)
    {
        SCOPED_TRACE(c.name);
        UMath::Vector3 out;
        WWorldMath::NearestPointLine2D3(c.point, c.start, c.end, out);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, 0.0f);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);

        UMath::Vector4 p = {c.point.x, c.point.y, c.point.z, 1};
        UMath::Vector4 line[2] = {{c.start.x, c.start.y, c.start.z, 1}, {c.end.x, c.end.y, c.end.z, 1}};
        UMath::Vector4 out4;
        WWorldMath::NearestPointLine2D(p, line, out4);
        EXPECT_FLOAT_EQ(out4.x, c.expected.x);
        EXPECT_FLOAT_EQ(out4.y, 0.0f);
        EXPECT_FLOAT_EQ(out4.z, c.expected.z);
        EXPECT_FLOAT_EQ(out4.w, 1.0f);
    }
}
} // namespace
