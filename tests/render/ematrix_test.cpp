#include "base/bmath.h"
#include "render/ematrix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bMatrix4 Sample()
{
    bMatrix4 m = {{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 4}, {1, 1, 1, 1}};
    return m;
}
} // namespace

TEST(RenderMatrix, ProductIsPlainArrayProductAndMayAlias)
{
    bMatrix4 a = Sample();
    bMatrix4 b = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 0}, {5, 6, 7, 1}};
    bMatrix4 c;
    eMulMatrix(&c, &a, &b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            EXPECT_EQ(c[i][j], sum);
        }
    eMulMatrix(&a, &a, &b);
    EXPECT_EQ(std::memcmp(&a, &c, sizeof(a)), 0);
}

TEST(RenderMatrix, VectorIsRowTimesMatrix)
{
    bMatrix4 m = Sample();
    bVector4 v(1, 2, 3, 4), out;
    eMulVector(&out, &m, &v);
    EXPECT_EQ(out.x, 1 * 1 + 2 * 0 + 3 * 2 + 4 * 1);
    EXPECT_EQ(out.w, 1 * 1 + 2 * 0 + 3 * 4 + 4 * 1);
    bVector3 p(1, 2, 3), q;
    eMulVector(&q, &m, &p); // w taken as 1
    EXPECT_EQ(q.x, 1 + 0 + 6 + 1);
    EXPECT_EQ(q.z, 0 + 6 + 3 + 1);
}

TEST(RenderMatrix, InverseAndSingular)
{
    bMatrix4 m = Sample();
    bMatrix4 inv;
    ASSERT_TRUE(eInvertMatrix(&inv, &m));
    bMatrix4 id;
    eMulMatrix(&id, &m, &inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // Needs a row exchange: the first pivot is zero.
    bMatrix4 swap = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_TRUE(eInvertMatrix(&inv, &swap));
    EXPECT_EQ(std::memcmp(&inv, &swap, sizeof(inv)), 0);
    bMatrix4 singular = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bMatrix4 untouched = Sample();
    EXPECT_FALSE(eInvertMatrix(&untouched, &singular));
    bMatrix4 sample = Sample();
    EXPECT_EQ(std::memcmp(&untouched, &sample, sizeof(sample)), 0);
}

TEST(RenderMatrix, RotationsTurnTheRightAxes)
{
    struct Case
    {
        void (*rotate)(bMatrix4 *, const bMatrix4 *, unsigned short);
        bVector4 in, out;
    };
    const Case cases[] = {{eRotateX, {0, 1, 0, 0}, {0, 0, 1, 0}},
                          {eRotateY, {0, 0, 1, 0}, {1, 0, 0, 0}},
                          {eRotateZ, {1, 0, 0, 0}, {0, 1, 0, 0}}};
    for (const Case &c : cases)
    {
        bMatrix4 r;
        bIdentity(&r);
        c.rotate(&r, &r, 0x4000);
        bVector4 out;
        eMulVector(&out, &r, &c.in);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], c.out[k], 1e-5f);
    }
    // dst = src * R: the rotation applies after src.
    bMatrix4 t;
    bIdentity(&t);
    t.v3 = bVector4(1, 0, 0, 1);
    bMatrix4 r;
    eRotateZ(&r, &t, 0x4000);
    bVector4 origin(0, 0, 0, 1), out;
    eMulVector(&out, &r, &origin);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
}
