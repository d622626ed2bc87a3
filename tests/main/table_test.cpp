/*
 * Checks lookup tables with evenly spaced entries and graphs with freely placed points, for plain
 * floats and for vectors. Both interpolate between neighbours and hold the end value outside their
 * range. The cases concentrate on arguments and ranges where the index arithmetic could overflow
 * or divide by zero.
 */
#include "main/table.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Table, InterpolatesAndClamps)
{
    static const float entries[] = {10, 20, 40, 80, 160};
    Table t(entries, 5, 0.0f, 100.0f);
    struct Case
    {
        float x, value;
    };
    // Five entries over 0 to 100 lie 25 apart: 30 is index 1.2, so 0.8 of the second entry and 0.2
    // of the third. After SetMaxArg(500) below they lie 100 apart from 100 on, and 200 hits the
    // second entry.
    const Case cases[] = {{30, 0.8f * 20 + 0.2f * 40}, {-5, 10}, {100, 160}, {250, 160}, {0, 10}, {87.5f, 120}};
    for (const Case &c : cases)
        EXPECT_NEAR(t.GetValue(c.x), c.value, 1e-4f) << c.x;
    t.SetMinMax(100.0f, 200.0f);
    EXPECT_NEAR(t.GetValue(130.0f), 24.0f, 1e-4f);
    t.SetMaxArg(500.0f);
    EXPECT_NEAR(t.GetValue(200.0f), 20.0f, 1e-4f);
}

TEST(Table, FarAndNaNArgumentsAndEqualEndsClampToAnEnd)
{
    static const float entries[] = {10, 20, 40, 80, 160};
    Table t(entries, 5, 0.0f, 100.0f);
    Table flat(entries, 5, 50.0f, 50.0f); // its index multiplier is infinite
    Table single(entries, 1, 50.0f, 50.0f);
    struct Case
    {
        const Table *table;
        float x, value;
    };
    // In the flat table 49 gives minus infinity and 51 plus infinity, which clamp to the ends. 50
    // gives zero times infinity, a NaN, and a NaN takes the first entry.
    const Case cases[] = {
        {&t, 1e30f, 160}, {&t, INFINITY, 160},  {&t, -1e30f, 10},     {&t, -INFINITY, 10},
        {&t, NAN, 10},    {&flat, 49.0f, 10},   {&flat, 51.0f, 160},  {&flat, 50.0f, 10},
        {&flat, NAN, 10}, {&single, 50.0f, 10}, {&single, 1e30f, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.table->GetValue(c.x), c.value) << c.x;
    static const bVector2 pairs[] = {{1, 2}, {3, 4}};
    tTable<bVector2> vt(pairs, 2, 0.0f, 1.0f);
    bVector2 out;
    vt.GetValue(1e30f, &out);
    EXPECT_EQ(out.x, 3.0f);
    vt.GetValue(NAN, &out);
    EXPECT_EQ(out.x, 1.0f);
}

TEST(Table, VectorEntriesBlendComponentwise)
{
    static const bVector3 entries[] = {{0, 0, 0}, {2, 4, 8}, {4, 0, -8}};
    tTable<bVector3> t(entries, 3, 0.0f, 1.0f);
    bVector3 out;
    t.GetValue(0.25f, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.y, 2.0f, 1e-6f);
    EXPECT_NEAR(out.z, 4.0f, 1e-6f);
    t.GetValue(2.0f, &out);
    EXPECT_EQ(out.z, -8.0f);
    bVector2 a(1, 2), b(3, 6), o2;
    // The weight belongs to the first value: 0.25 * 1 + 0.75 * 3 = 2.5.
    tTable<bVector2>::Blend(&o2, &a, &b, 0.25f);
    EXPECT_FLOAT_EQ(o2.x, 2.5f);
    EXPECT_FLOAT_EQ(o2.y, 5.0f);
}

TEST(Graph, SegmentsEndsAndDegenerateSegments)
{
    const float justAbove10 = std::nextafter(10.0f, 20.0f); // a segment narrower than 0.000001
    bVector2 points[] = {{0, 0}, {10, 100}, {justAbove10, 200}, {20, 0}};
    Graph g(points, 4);
    EXPECT_NEAR(g.GetValue(5.0f), 50.0f, 1e-4f);
    EXPECT_EQ(g.GetValue(-1.0f), 0.0f);
    EXPECT_EQ(g.GetValue(25.0f), 0.0f);
    // An argument equal to an inner point belongs to the segment that starts there. That segment
    // is too narrow to divide by, so the mean of 100 and 200 is given.
    EXPECT_NEAR(g.GetValue(10.0f), 150.0f, 1e-4f); // the short segment's mean
    EXPECT_NEAR(g.GetValue(15.0f), 100.0f, 1e-3f);

    bVector2 step[] = {{5, 1}, {5, 2}};
    Graph s(step, 2);
    // With two points at the same place, the first one holds up to and including it.
    EXPECT_EQ(s.GetValue(5.0f), 1.0f);
    EXPECT_EQ(s.GetValue(4.0f), 1.0f);
    EXPECT_EQ(s.GetValue(6.0f), 2.0f);

    bVector2 one[] = {{3, 7}};
    EXPECT_EQ(Graph(one, 1).GetValue(100.0f), 7.0f);
    // A graph without points gives 0.
    EXPECT_EQ(Graph(one, 0).GetValue(1.0f), 0.0f);

    static const GraphData<float> data[] = {{0, 1}, {2, 3}};
    tGraph<float> tg(data, 2);
    EXPECT_FLOAT_EQ(tg.GetValue(0.5f), 1.5f);
    float blended;
    const float a = 10, b = 20;
    tGraph<float>::Blend(&blended, &a, &b, 0.25f);
    EXPECT_FLOAT_EQ(blended, 17.5f);
}
