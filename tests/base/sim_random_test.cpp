/*
 * Checks that a generator of 16-bit draws repeats its stream exactly after Reset, and that the
 * derived integer and float ranges keep their bounds. Reset restarts the state and discards some
 * draws depending on randSeed, and those discarded draws are included in GetNumCalls.
 */
#include "base/sim_random.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SimRandom, ResetDiscardsThirtyNineDraws)
{
    std::unique_ptr<SimRandom> r(new SimRandom);
    EXPECT_EQ(r->randSeed, 123456789u);
    r->Reset();
    EXPECT_EQ(r->GetNumCalls(), 39u);
    // Draws 40 onwards of the stream from state 0xF874AF01.
    const unsigned short expected[] = {23624, 23847, 13037, 47618, 10782};
    for (unsigned short e : expected)
        EXPECT_EQ(r->SimRandom_Generate(), e);
    EXPECT_EQ(r->GetNumCalls(), 44u);
    EXPECT_EQ(r->fastRandom, r->randtemp & 0xFFFF);
}

TEST(SimRandom, FirstProductAndRestart)
{
    SimRandom r;
    // Both counts fit a remainder by 50: 123456789 leaves 39 and 50 leaves 0.
    r.randSeed = 50; // discards nothing
    r.Reset();
    EXPECT_EQ(r.GetNumCalls(), 0u);
    // The unsigned product wraps at 32 bits, and the draw is its bits 8 to 23.
    unsigned int product = 0xF874AF01u * 50u;
    EXPECT_EQ(r.SimRandom_Generate(), (product >> 8) & 0xFFFF);
    EXPECT_EQ(r.randtemp, product);

    SimRandom a, b;
    a.Reset();
    b.Reset();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(a.SimRandom_Generate(), b.SimRandom_Generate());
    a.Reset();
    b.Reset();
    EXPECT_EQ(a._SimRandom_32Bit(), b._SimRandom_32Bit());
}

TEST(SimRandom, RangesStayBelowTheirBound)
{
    SimRandom r;
    r.Reset();
    for (int i = 0; i < 5000; ++i)
    {
        int n = r._SimRandom_IntRange(100);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 100);
        float f = r._SimRandom_Float();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_LT(r._SimRandom_FloatRange(3.0f), 3.0f);
    }
}
