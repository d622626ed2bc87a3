#include "audio/mix_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
// The tables are what sound start-up leaves; computing them again changes nothing.
class MixShapeTest : public testing::Test
{
  protected:
    void SetUp() override { KRZMixShape::InitTables(); }
};

constexpr eMIXTABLEID kDownShapes[] = {SHAPE_DWN_EQPWR, SHAPE_DWN_EQPWR_SQ, SHAPE_DWN_ONE_MIN_EQPWR,
                                       SHAPE_DWN_ONE_MIN_EQPWR_SQ, SHAPE_DWN_LINEAR};

eMIXTABLEID Up(eMIXTABLEID down)
{
    return static_cast<eMIXTABLEID>(down + 1);
}

TEST_F(MixShapeTest, TablesFollowTheirRulesAtTheirEnds)
{
    EXPECT_EQ(g_nArrayCosTable[0], 32767);
    EXPECT_EQ(g_nArrayCosTable[307], 19227); // about 59 %
    EXPECT_EQ(g_nArrayCosTable[460], 5115);
    EXPECT_EQ(g_nArrayCosTable[511], 0);
    EXPECT_EQ(g_nArrayCosTable[512], 0);

    EXPECT_EQ(g_dBToQ15XForm[0], 16384);
    EXPECT_EQ(g_dBToQ15XForm[600], 32692);
    EXPECT_EQ(g_dBToQ15XForm[601], 32730);

    const int firstLogs[] = {0, 1, 3, 5, 6, 8};
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(g_Q15todBXForm[m], firstLogs[m]) << m;
    EXPECT_EQ(g_Q15todBXForm[510], 600);
    EXPECT_EQ(g_Q15todBXForm[511], 601);

    EXPECT_FLOAT_EQ(g_fPitchSemitoneTable[0], 1.0f);
    EXPECT_FLOAT_EQ(g_fPitchSemitoneTable[11], std::pow(2.0f, 11.0f / 12.0f));
    EXPECT_FLOAT_EQ(g_fPitchFineTable[99], std::pow(2.0f, 99.0f / 1200.0f));
}

TEST_F(MixShapeTest, LevelConversionsAtTheirPointsAndClamps)
{
    struct Case
    {
        int dB, q15;
    };
    const Case toQ15[] = {
        {0, 32767},  {1, 32767},    {5000, 32767}, // positive levels are unity
        {-1, 32692}, {-601, 16384}, {-602, 16365}, // an octave down halves
        {-10000, 0}, {-9000, 0}, {-5648, 0},       // shifted to 49 or less: silence
        {-20000, 0}, {INT_MIN, 0},                 // below the floor
    };
    for (const Case &c : toQ15)
        EXPECT_EQ(KRZMixShape::GetQ15FromHundredthsdB(c.dB), c.q15) << c.dB;

    const Case todB[] = {
        {-602, 0x4000}, {-1, 0x7FFF}, {-1204, 0x2000}, {-8429, 1}, // 1 is 15 octaves down
        {-10000, 0},    {-10000, -5}, {-1, 40000},
    };
    for (const Case &c : todB)
        EXPECT_EQ(KRZMixShape::GetdBFromQ15(c.q15), c.dB) << c.q15;

    EXPECT_FLOAT_EQ(KRZMixShape::GetFloatFromHundredthsdB(0), 1.0f);
    EXPECT_FLOAT_EQ(KRZMixShape::GetFloatFromHundredthsdB(-10000), 0.0f);
}

TEST_F(MixShapeTest, LevelsSurviveTheRoundTripWithinTheirSteps)
{
    for (int dB = -3000; dB <= 0; dB += 7) // down to a Q15 of about 1000
    {
        const int back = KRZMixShape::GetdBFromQ15(KRZMixShape::GetQ15FromHundredthsdB(dB));
        EXPECT_NEAR(back, dB, 4) << dB; // truncations on both ways, 9 bits of mantissa
    }
    for (int q = 64; q <= 32767; q += 97)
    {
        const int back = KRZMixShape::GetQ15FromHundredthsdB(KRZMixShape::GetdBFromQ15(q));
        EXPECT_NEAR(back, q, q / 150 + 1) << q;
    }
}

TEST_F(MixShapeTest, PitchConversions)
{
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(0), 1.0f);
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(1200), 2.0f);
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(-1200), 0.5f);
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(-2400), 0.25f);
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(1199), std::pow(2.0f, 1199.0f / 1200.0f));
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(-1199), std::pow(2.0f, -1199.0f / 1200.0f));
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(3650), std::pow(2.0f, 3650.0f / 1200.0f));
    EXPECT_FLOAT_EQ(KRZMixShape::GetPitchMultFromCents(-4850), std::pow(2.0f, -4850.0f / 1200.0f));
    // The extremes end at once, at the float's limits.
    EXPECT_TRUE(std::isinf(KRZMixShape::GetPitchMultFromCents(INT_MAX)));
    EXPECT_EQ(KRZMixShape::GetPitchMultFromCents(INT_MIN), 0.0f);

    struct Case
    {
        int cents, mult;
    };
    // Only the low 16 bits count (0xFFFF is -1 cent); too far up for an int saturates.
    const Case ints[] = {
        {0, 4096}, {1200, 8192}, {-1200, 2048}, {2400, 16384}, {0x10000 + 1200, 8192}, {0xFFFF, 4093}, {32767, INT_MAX},
    };
    for (const Case &c : ints)
        EXPECT_EQ(KRZMixShape::GetIntPitchMultFromCents(c.cents), c.mult) << c.cents;

    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(2.0f), 1201); // through the Q15 16383
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(0.5f), -1201);
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(1.0f), -1); // the top of the level table
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(0.0f), -19931);
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(-3.0f), -19931);
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(INFINITY), 19931);
    EXPECT_EQ(KRZMixShape::GetCentsFromPitchMult(NAN), 0);
    for (int cents = -4800; cents <= 2400; cents += 37)
        EXPECT_NEAR(KRZMixShape::GetCentsFromPitchMult(KRZMixShape::GetPitchMultFromCents(cents)), cents, 4) << cents;
}

TEST_F(MixShapeTest, ShapesRunFromFullToSilenceAndTheirUpPartnersMirrorThem)
{
    for (eMIXTABLEID down : kDownShapes)
    {
        SCOPED_TRACE(down);
        EXPECT_GE(KRZMixShape::GetCurveOutput(down, 0, false), 32764);
        EXPECT_EQ(KRZMixShape::GetCurveOutput(down, 32767, false), 0);
        EXPECT_GE(KRZMixShape::GetCurveOutput(down, 0, true), -2);
        EXPECT_EQ(KRZMixShape::GetCurveOutput(down, 32767, true), -10000);
        int previous = 32767;
        for (int x = 0; x <= 32767; x += 13)
        {
            const int q = KRZMixShape::GetCurveOutput(down, x, false);
            if (x % 64 < 13) // at the table's entries; between them the curve ripples
            {
                ASSERT_LE(q, previous) << x;
                previous = q;
            }
            EXPECT_EQ(KRZMixShape::GetCurveOutput(Up(down), 32767 - x, false), q) << x;
            EXPECT_EQ(KRZMixShape::GetCurveOutput(Up(down), x, true), -KRZMixShape::GetCurveOutput(down, x, true)) << x;
        }
        // Positions outside 0 … 32767 read as the nearer end.
        EXPECT_EQ(KRZMixShape::GetCurveOutput(down, -50, false), KRZMixShape::GetCurveOutput(down, 0, false));
        EXPECT_EQ(KRZMixShape::GetCurveOutput(down, 40000, false), 0);
        EXPECT_EQ(KRZMixShape::GetCurveOutput(Up(down), 40000, true), 10000);
    }
    EXPECT_EQ(KRZMixShape::GetCurveOutput(MAX_SHAPE_TYPES, 1000, false), 0);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(static_cast<eMIXTABLEID>(15), 1000, true), 0);
}

TEST_F(MixShapeTest, ShapeValuesBetweenTheEnds)
{
    // Between two cosine entries the fraction restarts half way, so the curve steps back up.
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, 100 * 64 + 31, false), 31215);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, 100 * 64 + 32, false), 31230);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, 100 * 64 + 63, false), 31215);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, 490 * 64 + 20, false), 2078); // steep: every bit counts
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_LINEAR, 8192, false), 24575);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_LINEAR, 16383, true), -602);

    // Equal power: the falling and rising halves keep their summed power at full.
    for (int x = 0; x <= 32767; x += 1021)
    {
        const double down = KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, x, false) / 32767.0;
        const double up = KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR, x, false) / 32767.0;
        EXPECT_NEAR(down * down + up * up, 1.0, 0.005) << x;
        const int v = KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, x, false);
        EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR_SQ, x, false), v * v >> 15) << x;
        // One minus equal power is one minus the rising equal power.
        EXPECT_NEAR(KRZMixShape::GetCurveOutput(SHAPE_DWN_ONE_MIN_EQPWR, x, false),
                    32767 - KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR, x, false), 64)
            << x;
    }
    // Squared shapes double the level in dB.
    const int half = KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR, 16384, true);
    EXPECT_NEAR(half, -301, 3);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_EQPWR_SQ, 16384, true), 2 * half);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR_SQ, 16384, true), -2 * half);
    // A squared shape below -96 dB is silence: -48.31 dB squared is -96.62 dB.
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_ONE_MIN_EQPWR, 30970, true), -4831);
    EXPECT_EQ(KRZMixShape::GetCurveOutput(SHAPE_DWN_ONE_MIN_EQPWR_SQ, 30970, true), -10000);
}

TEST_F(MixShapeTest, AzimuthCrossfadesFromTheFirstShapeToTheSecond)
{
    int x[2] = {0, 32767}; // first full, second silent
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, x, 0), 32766);
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, x, 0x2000), 16382);
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, x, 1), 32764); // the second counts
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, x, 0x3FFF), 0);
    int secondFull[2] = {32767, 0};
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, secondFull, 0x3FFF), 32765);
    // Fractions beyond a quadrant read as its end.
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, secondFull, 0x9000), 32765);
    EXPECT_EQ(KRZMixShape::GetAzimShapeOutput(SHAPE_DWN_LINEAR, SHAPE_DWN_LINEAR, x, -7), 32766);
}
} // namespace
