/*
 * Checks the cubic curve that carries a value and its rate to a target over a duration, alone, in
 * two and three dimensions, and through SplineSeek. Setting a different value or target marks a
 * component as retargeted; Update then builds the coefficients and advances until arrival. The
 * curve itself runs from 0 to 1, so rates per second are its rates divided by the duration.
 */
#include "main/cubic.h"

#include <gtest/gtest.h>

namespace
{
// Both end rates stay 0 and the coefficients are not built yet; that is left to Update, SplineSeek
// or MakeCoeffs.
tCubic1D Moving(float from, float to, float seconds)
{
    tCubic1D c(from, seconds);
    c.SetValDesired(to);
    return c;
}
} // namespace

TEST(Cubic1D, ArrivesExactlyAfterItsDuration)
{
    tCubic1D c = Moving(0.0f, 10.0f, 2.0f);
    EXPECT_EQ(c.state, tCubic1D::STATE_RETARGETED);
    // The curve is -20t^3 + 30t^2, so t = 0.5 gives -2.5 + 7.5 = 5.
    c.Update(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.Val, 5.0f);
    EXPECT_FALSE(c.HasArrived());
    c.Update(1.0f, 0.0f, 0.0f);
    // Compared exactly, because arrival must yield the target itself and not a rounded result of
    // the polynomial.
    EXPECT_EQ(c.Val, 10.0f);
    EXPECT_EQ(c.dVal, 0.0f);
    EXPECT_TRUE(c.HasArrived());
    c.Update(1.0f, 0.0f, 0.0f); // arrived: nothing moves
    EXPECT_EQ(c.Val, 10.0f);
}

TEST(Cubic1D, ZeroDurationSnapsAndArrives)
{
    tCubic1D c = Moving(3.0f, -7.0f, 0.0f);
    c.Update(0.016f, 0.0f, 0.0f);
    EXPECT_EQ(c.Val, -7.0f);
    EXPECT_TRUE(c.HasArrived());

    tCubic1D s = Moving(1.0f, 4.0f, 1.0f);
    s.SetdValDesired(2.0f);
    // Snap needs no Update first and takes over the desired rate as well as the desired value.
    s.Snap();
    EXPECT_EQ(s.Val, 4.0f);
    EXPECT_EQ(s.dVal, 2.0f);
    EXPECT_TRUE(s.HasArrived());
}

TEST(Cubic1D, CoefficientsMatchBothEnds)
{
    tCubic1D c = Moving(2.0f, 5.0f, 1.0f);
    c.SetdVal(1.0f);
    c.SetdValDesired(-4.0f);
    // From the highest power down the coefficients are -9, 11, 1 and 2: their sum is 5, and the
    // end rate is -27 + 22 + 1 = -4.
    c.MakeCoeffs();
    EXPECT_FLOAT_EQ(c.GetVal(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(c.GetVal(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.GetdVal(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.GetdVal(1.0f), -4.0f);
    c.SetDuration(2.0f);
    EXPECT_FLOAT_EQ(c.GetDerivative(2.0f), -2.0f); // per second
    EXPECT_FLOAT_EQ(c.GetSecondDerivative(0.0f), c.GetddVal(0.0f) / 4.0f);
}

TEST(Cubic1D, RateAndAccelerationLimits)
{
    tCubic1D c = Moving(0.0f, 10.0f, 2.0f);
    c.SetdValDesired(40.0f);
    c.MakeCoeffs();
    c.ClampDerivative(5.0f); // arrival 20 per second, limited to 5
    // The limit is per second but dValDesired is per curve unit, so 5 times the duration of 2
    // gives 10.
    EXPECT_FLOAT_EQ(c.dValDesired, 10.0f);
    c.ClampDerivative(100.0f); // within the limit: unchanged
    EXPECT_FLOAT_EQ(c.dValDesired, 10.0f);

    tCubic1D a = Moving(0.0f, 10.0f, 1.0f);
    a.MakeCoeffs(); // accelerations 60 and -60
    a.ClampSecondDerivative(30.0f);
    // Coeff[1] is half the starting acceleration, so the limit brings it from 30 to 15. The
    // starting rate and value, Coeff[2] and Coeff[3], stay 0.
    EXPECT_FLOAT_EQ(a.GetSecondDerivative(0.0f), 30.0f);
    EXPECT_FLOAT_EQ(a.GetSecondDerivative(1.0f), -30.0f);
    EXPECT_EQ(a.Coeff[2], 0.0f);
    EXPECT_EQ(a.Coeff[3], 0.0f);

    // Update applies the acceleration limit when it rebuilds.
    tCubic1D u = Moving(0.0f, 10.0f, 1.0f);
    u.Update(0.5f, 0.0f, 30.0f);
    EXPECT_FLOAT_EQ(u.Coeff[1], 15.0f);
}

TEST(Cubic1D, FlagsRebuildFromCurrentValueEveryUpdate)
{
    tCubic1D c = Moving(0.0f, 10.0f, 1.0f);
    c.SetFlags(1);
    c.Update(0.25f, 0.0f, 0.0f);
    // With this flag the state stays retargeted after an update, so the next one starts a new
    // curve from the current value and rate.
    EXPECT_EQ(c.state, tCubic1D::STATE_RETARGETED);
    float val = c.Val;
    float rate = c.dVal;
    EXPECT_GT(val, 0.0f);
    c.SetValDesired(-10.0f); // turn round: the motion bends, it does not jump
    c.Update(0.01f, 0.0f, 0.0f);
    EXPECT_EQ(c.Coeff[3], val);
    EXPECT_EQ(c.Coeff[2], rate);
    EXPECT_GT(c.Val, val); // still carried on by its rate
}

TEST(Cubic3D, SettersRetargetOnlyChangedComponents)
{
    tCubic3D c;
    c.SetDuration(1.0f);
    bVector3 target(0, 5, 0);
    c.SetValDesired(&target);
    EXPECT_EQ(c.x.state, tCubic1D::STATE_ARRIVED);
    EXPECT_EQ(c.y.state, tCubic1D::STATE_RETARGETED);
    // The step is longer than the duration of 1, and must end on the target rather than beyond it.
    c.Update(2.0f, 0.0f, 0.0f);
    bVector3 v;
    c.GetVal(&v);
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_TRUE(c.y.HasArrived());

    bVector3 at(0, 5, 1);
    c.SetVal(&at);
    // y is set to the 5 it already has and stays arrived; z leaves its target of 0 and has to move
    // again.
    EXPECT_EQ(c.y.state, tCubic1D::STATE_ARRIVED);
    EXPECT_EQ(c.z.state, tCubic1D::STATE_RETARGETED);
    bVector3 rate(2, 0, 0);
    c.SetdVal(&rate);
    EXPECT_EQ(c.x.state, tCubic1D::STATE_RETARGETED);
    c.GetValDesired(&v);
    EXPECT_EQ(v.y, 5.0f);

    tCubic2D flat;
    flat.x.SetDuration(1.0f);
    flat.y.SetDuration(1.0f);
    bVector2 goal(3, 4);
    flat.SetValDesired(&goal);
    flat.Update(0.5f, 0.0f, 0.0f);
    bVector2 half;
    flat.GetVal(&half);
    EXPECT_FLOAT_EQ(half.x, 1.5f);
    EXPECT_FLOAT_EQ(half.y, 2.0f);
}

TEST(CPoint, SplineSeekGuardsZeroDuration)
{
    cPoint p;
    p.mScale = Moving(1.0f, 2.0f, 0.0f);
    p.SplineSeek(&p.mScale, 0.016f, 0.0f, 0.0f);
    EXPECT_EQ(p.mScale.Val, 2.0f);
    EXPECT_TRUE(p.mScale.HasArrived());

    tCubic2D c;
    c.x = Moving(0.0f, 4.0f, 2.0f);
    c.y = Moving(0.0f, -4.0f, 0.0f);
    // Each axis follows its own duration: x is halfway after 1 of 2 seconds, while y has none and
    // lands at once.
    p.SplineSeek(&c, 1.0f);
    EXPECT_FLOAT_EQ(c.x.Val, 2.0f);
    EXPECT_EQ(c.y.Val, -4.0f);
}
