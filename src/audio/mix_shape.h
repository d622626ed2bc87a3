#pragma once
// KRZMixShape: the mixer's fixed-point mix mathematics, shared by the mixer, the sound controllers
// and the sound objects: the curve shapes read at a Q15 position (0 … 32767), level conversions
// between hundredths of a decibel (0 unity, -10000 silence) and Q15 gains (0x7FFF = 1.0), and pitch
// conversions between cents and multipliers (4096 = unchanged in the integer form). Static
// functions over fixed tables that InitTables computes once at sound start-up; every table reads 0
// until then. Main thread only while the tables are made; any thread may read them afterwards.

// Curve shapes, as stored in 4 bits of a mix map's identifiers. DWN shapes fall from full at
// position 0 to silence at 0x7FFF; each UP shape is its DWN partner mirrored.
enum eMIXTABLEID
{
    SHAPE_DWN_EQPWR = 0,
    SHAPE_UP_EQPWR = 1,
    SHAPE_DWN_EQPWR_SQ = 2,
    SHAPE_UP_EQPWR_SQ = 3,
    SHAPE_DWN_ONE_MIN_EQPWR = 4,
    SHAPE_UP_ONE_MIN_EQPWR = 5,
    SHAPE_DWN_ONE_MIN_EQPWR_SQ = 6,
    SHAPE_UP_ONE_MIN_EQPWR_SQ = 7,
    SHAPE_DWN_LINEAR = 8,
    SHAPE_UP_LINEAR = 9,
    MAX_SHAPE_TYPES = 10,
};

constexpr int kCosTableSize = 513;     // a quarter turn in 511 steps, and a closing 0
constexpr int kdBToQ15TableSize = 602; // one 6.02 dB octave in hundredths
constexpr int kQ15TodBTableSize = 512; // 9 bits of mantissa
constexpr int kPitchSemitones = 12;
constexpr int kPitchFineSteps = 100; // cents within a semitone

// The tables, read-only outside InitTables.
extern const int (&g_nArrayCosTable)[kCosTableSize];          // 32767 cos(k/511 pi/2), Q15
extern const int (&g_dBToQ15XForm)[kdBToQ15TableSize];        // 32768 10^((k - 602)/2000)
extern const int (&g_Q15todBXForm)[kQ15TodBTableSize];        // 2000 log10(1 + m/512), hundredths
extern const float (&g_fPitchSemitoneTable)[kPitchSemitones]; // 2^(i/12)
extern const float (&g_fPitchFineTable)[kPitchFineSteps];     // 2^(c/1200)

class KRZMixShape
{
  public:
    static constexpr int kQ15One = 0x7FFF;
    static constexpr int kSilencedB = -10000; // hundredths of a dB, the floor of every level
    static constexpr int kPitchMultOne = 4096;

    // Computes the tables; later calls do nothing.
    static void InitTables();

    // The shape's value at Q15 position x (clamped to 0 … 32767): a Q15 gain, or with dB set a
    // level in hundredths of a dB (the UP shapes give the DWN partner's attenuation as a positive
    // amount). An unknown shape gives 0.
    static int GetCurveOutput(eMIXTABLEID shape, int x, bool dB);
    // Q15 crossfade from shapeA at x[0] to shapeB at x[1] as frac runs over 0 … 0x3FFF (a quadrant
    // of azimuth); at frac 0 the second shape is taken as full.
    static int GetAzimShapeOutput(eMIXTABLEID shapeA, eMIXTABLEID shapeB, int *x, int frac);

    // Levels: positive levels read as unity, levels below -10000 as silence.
    static int GetQ15FromHundredthsdB(int dB);
    // q is clamped to 0 … 32767; 0 gives -10000.
    static int GetdBFromQ15(int q);
    static float GetFloatFromHundredthsdB(int dB); // 0 … 1

    static float GetPitchMultFromCents(int cents);
    // The low 16 bits of cents as a signed offset; 4096 = unchanged.
    static int GetIntPitchMultFromCents(int cents);
    static int GetCentsFromPitchMult(float m);
};
