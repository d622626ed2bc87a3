/*
 * Checks the matrix and the box inertia that the two utility functions build against fixed values.
 */
#include "sim/sim_util.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UtilGenerateMatrix, ForwardBuildsRightHandedRows)
{
    UMath::Matrix4 m;
    Util_GenerateMatrix(m, {0, 0, 1}, nullptr);
    EXPECT_EQ(std::memcmp(&m, &UMath::Matrix4::kIdentity, sizeof(m)), 0);

    // A null up acts as +y: y cross x gives the -1 in v0.z.
    Util_GenerateMatrix(m, {5, 0, 0}, nullptr);
    EXPECT_NEAR(m.v0.z, -1.0f, 1e-6f);
    EXPECT_NEAR(m.v1.y, 1.0f, 1e-6f);
    EXPECT_NEAR(m.v2.x, 1.0f, 1e-6f);

    const UMath::Vector3 up = {1, 0, 0};
    Util_GenerateMatrix(m, {0, 0, 2}, &up);
    EXPECT_NEAR(m.v0.y, -1.0f, 1e-6f); // x = up x z
    EXPECT_NEAR(m.v1.x, 1.0f, 1e-6f);  // y = z x x
    EXPECT_EQ(m.v3.w, 1.0f);
}

TEST(UtilGenerateCarTensor, SolidBoxInertiaScaled)
{
    // The sizes are half extents: x is 1200 / 3 * (0.49 + 5.29) = 2312, then scaled by 1.
    UMath::Vector3 t = Util_GenerateCarTensor(1200.0f, 0.9f, 0.7f, 2.3f, {1.0f, 2.0f, 0.5f});
    EXPECT_NEAR(t.x, 2312.0f, 0.05f);
    EXPECT_NEAR(t.y, 2 * 2440.0f, 0.05f);
    EXPECT_NEAR(t.z, 0.5f * 520.0f, 0.05f);
}
