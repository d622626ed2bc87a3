#include "audio/mix_shape.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
int sCosTable[kCosTableSize];
int sdBToQ15[kdBToQ15TableSize];
int sQ15TodB[kQ15TodBTableSize];
float sSemitones[kPitchSemitones];
float sFineCents[kPitchFineSteps];
bool sTablesReady = false;

constexpr double kHalfPi = 1.57079632679489661923;
constexpr int kCentsPerOctave = 1200;
constexpr int kCentsPerSemitone = 100;
constexpr int kOctavedB = 602;       // hundredths of a dB that halve a Q15 level
constexpr int kQuietestShifted = 49; // a shifted level this small is silence
constexpr int kShapeSilenceFloor = -9600;
constexpr float kCentsPerdB = 1.9931569f; // 1200 / 602.06

// A float position or level truncated into 0 … 32767; NaN reads as 0.
int TruncToQ15(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= static_cast<float>(KRZMixShape::kQ15One))
        return KRZMixShape::kQ15One;
    return static_cast<int>(v);
}

// Linear step between two table entries at position x. Only the low 5 of the 6 fraction bits are
// used, so the fraction restarts half way and the curve ripples by up to half a step; kept on
// purpose, it is the mixer's own curve.
int Interpolate(int lo, int hi, int x)
{
    const int f = ((x & 0x1F) << 9) | 0x3FF;
    return lo + ((hi - lo) * f >> 15);
}

int DownEqualPower(int x)
{
    const int k = x >> 6;
    if (sCosTable[k] == 0)
        return 0;
    return Interpolate(sCosTable[k], sCosTable[k + 1], x);
}

// 1 - sin, read from the cosine table backwards.
int DownOneMinusEqualPower(int x)
{
    const int k = x >> 6;
    const int a = sCosTable[511 - k];
    const int b = sCosTable[512 - k];
    const int f = ((x & 0x1F) << 9) | 0x3FF;
    return (KRZMixShape::kQ15One - a) + ((a - b) * f >> 15);
}

int SilenceBelowFloor(int dB)
{
    return dB < kShapeSilenceFloor ? KRZMixShape::kSilencedB : dB;
}

// The DWN shapes; the UP shapes are derived from them.
int DownShape(int shape, int x, bool dB)
{
    switch (shape)
    {
        case SHAPE_DWN_EQPWR:
        {
            const int q = DownEqualPower(x);
            return dB ? SilenceBelowFloor(KRZMixShape::GetdBFromQ15(q)) : q;
        }
        case SHAPE_DWN_ONE_MIN_EQPWR:
        {
            const int q = DownOneMinusEqualPower(x);
            return dB ? SilenceBelowFloor(KRZMixShape::GetdBFromQ15(q)) : q;
        }
        case SHAPE_DWN_EQPWR_SQ:
        case SHAPE_DWN_ONE_MIN_EQPWR_SQ:
        {
            const int base = shape == SHAPE_DWN_EQPWR_SQ ? SHAPE_DWN_EQPWR : SHAPE_DWN_ONE_MIN_EQPWR;
            if (dB)
                return SilenceBelowFloor(2 * DownShape(base, x, true));
            const int v = DownShape(base, x, false);
            return v * v >> 15;
        }
        case SHAPE_DWN_LINEAR:
            return dB ? KRZMixShape::GetdBFromQ15(KRZMixShape::kQ15One - x) : KRZMixShape::kQ15One - x;
        default:
            return 0;
    }
}
} // namespace

const int (&g_nArrayCosTable)[kCosTableSize] = sCosTable;
const int (&g_dBToQ15XForm)[kdBToQ15TableSize] = sdBToQ15;
const int (&g_Q15todBXForm)[kQ15TodBTableSize] = sQ15TodB;
const float (&g_fPitchSemitoneTable)[kPitchSemitones] = sSemitones;
const float (&g_fPitchFineTable)[kPitchFineSteps] = sFineCents;

void KRZMixShape::InitTables()
{
    if (sTablesReady)
        return;
    for (int k = 0; k < kCosTableSize - 1; ++k)
        sCosTable[k] = static_cast<int>(32767.0 * std::cos(k / 511.0 * kHalfPi));
    sCosTable[kCosTableSize - 1] = 0;
    sdBToQ15[0] = 16384;
    for (int k = 1; k < kdBToQ15TableSize; ++k)
        sdBToQ15[k] = static_cast<int>(32768.0 * std::pow(10.0, (k - 602) / 2000.0));
    for (int m = 0; m < kQ15TodBTableSize; ++m)
        sQ15TodB[m] = static_cast<int>(2000.0 * std::log10(1.0 + m / 512.0));
    for (int i = 0; i < kPitchSemitones; ++i)
        sSemitones[i] = static_cast<float>(std::pow(2.0, i / 12.0));
    for (int c = 0; c < kPitchFineSteps; ++c)
        sFineCents[c] = static_cast<float>(std::pow(2.0, c / 1200.0));
    sTablesReady = true;
}

int KRZMixShape::GetCurveOutput(eMIXTABLEID shape, int x, bool dB)
{
    x = std::clamp(x, 0, kQ15One);
    switch (shape)
    {
        case SHAPE_UP_EQPWR:
        case SHAPE_UP_EQPWR_SQ:
        case SHAPE_UP_ONE_MIN_EQPWR:
        case SHAPE_UP_ONE_MIN_EQPWR_SQ:
        case SHAPE_UP_LINEAR:
            return dB ? -DownShape(shape - 1, x, true) : DownShape(shape - 1, kQ15One - x, false);
        default:
            return DownShape(shape, x, dB);
    }
}

int KRZMixShape::GetAzimShapeOutput(eMIXTABLEID shapeA, eMIXTABLEID shapeB, int *x, int frac)
{
    frac = std::clamp(frac, 0, 0x3FFF);
    const int w = frac != 0 ? GetCurveOutput(shapeB, x[1], false) : kQ15One;
    return (GetCurveOutput(shapeA, x[0], false) * (kQ15One - 2 * frac) >> 15) + (w * 2 * frac >> 15);
}

int KRZMixShape::GetQ15FromHundredthsdB(int dB)
{
    if (dB >= 0)
        return kQ15One;
    dB = std::max(dB, kSilencedB);
    const int octaves = dB / kOctavedB; // both truncate toward zero: rem is -601 … 0
    const int rem = dB % kOctavedB;
    const int v = sdBToQ15[kdBToQ15TableSize - 1 + rem] >> -octaves;
    return v <= kQuietestShifted ? 0 : v;
}

int KRZMixShape::GetdBFromQ15(int q)
{
    q = std::clamp(q, 0, kQ15One);
    if (q == 0)
        return kSilencedB;
    // Zero bits below bit 14 before the highest set one: the octaves below full.
    const int i = std::countl_zero(static_cast<uint32_t>(q)) - 17;
    const int r = q - (0x4000 >> i);
    const int m = i < 5 ? r >> (5 - i) : (r << (i - 5)) | ((1 << (i - 5)) - 1);
    return std::max(sQ15TodB[m] - kOctavedB * (i + 1), kSilencedB);
}

float KRZMixShape::GetFloatFromHundredthsdB(int dB)
{
    return static_cast<float>(GetQ15FromHundredthsdB(dB)) * (1.0f / 32767.0f);
}

float KRZMixShape::GetPitchMultFromCents(int cents)
{
    // Whole octaves come off first; 64 bits so that the lowest int negates.
    int64_t n = cents;
    int octaves = 0;
    if (n >= kCentsPerOctave)
        octaves = static_cast<int>(n / kCentsPerOctave);
    else if (n <= -kCentsPerOctave)
        octaves = static_cast<int>(-n / kCentsPerOctave);
    n += n < 0 ? int64_t{octaves} * kCentsPerOctave : -int64_t{octaves} * kCentsPerOctave;
    const float factor = std::ldexp(1.0f, octaves);
    if (cents >= 0)
        return sSemitones[n / kCentsPerSemitone] * sFineCents[n % kCentsPerSemitone] * factor;
    return 1.0f / sSemitones[-n / kCentsPerSemitone] * (1.0f / sFineCents[-n % kCentsPerSemitone]) / factor;
}

int KRZMixShape::GetIntPitchMultFromCents(int cents)
{
    const int16_t offset = static_cast<int16_t>(static_cast<uint16_t>(cents));
    const double mult = GetPitchMultFromCents(offset) * 4096.0;
    // Offsets above about 19 octaves do not fit; they saturate instead of overflowing.
    return mult >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(mult);
}

int KRZMixShape::GetCentsFromPitchMult(float m)
{
    if (m > 1.0f)
        return static_cast<int>(static_cast<float>(GetdBFromQ15(TruncToQ15(32767.0f / m))) * -kCentsPerdB);
    if (m <= 1.0f)
        return static_cast<int>(static_cast<float>(GetdBFromQ15(TruncToQ15(m * 32767.0f))) * kCentsPerdB);
    return 0; // not a number: unchanged pitch
}
