// The engine-cycle file bound in place: its header and tables checked against the file's size,
// the position and cycle arithmetic, and the 19-byte, 32-sample blocks decoded one at a time.
#include "sfx/mandolo.h"

#include "base/bmath.h"
#include "base/bprintf.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Turns a firing frequency into a place in the recording, converts between sample positions and
// fractional engine cycles, and hands out decoded samples. BindToData has to succeed first: it
// checks the counts and tables up front, so the lookups can index them with little more than a
// clamp. They read the file's memory in place, which must therefore stay valid while bound.
// GetSamples works through a one-block cache (mSample, mCurrentBlock) that DecodeBlock fills, so
// reading samples changes the object while the lookups do not. Unbound, the lookups return 0 and
// GetSamples returns false.
constexpr int kHeaderBytes = static_cast<int>(sizeof(MandoloFileHeader));
constexpr uint16_t kFlagsAsWritten = 0;
constexpr uint16_t kFlagsConverted = 1;

// The block predictors, K0 then K1 for filters 0 to 3.
const float xafilterf[2][4] = {
    {0.0f, 0.9375f, 1.796875f, 1.53125f},
    {0.0f, 0.0f, -0.8125f, -0.859375f},
};

// The code step per shift: the 4-bit code (-8 to 7) times 2^(12 - shift); shifts 13 to 15 give 0.
struct XaTable
{
    float v[16][16];
    constexpr XaTable() : v()
    {
        for (int shift = 0; shift < 16; ++shift)
            for (int code = 0; code < 16; ++code)
            {
                // The code is a 4-bit two's complement number: 9 reads as -7, which at shift 10
                // becomes -7 * 4 = -28.
                const int value = code < 8 ? code : code - 16;
                v[shift][code] = shift <= 12 ? static_cast<float>(value * (1 << (12 - shift))) : 0.0f;
            }
    }
};
constexpr XaTable xatablef;

int RoundHalfAway(float v)
{
    return static_cast<int>(std::round(v));
}

// The limits are tested before the cast because converting an out-of-range float to short is
// undefined. Values inside them are truncated towards zero.
short ClampToShort(float v)
{
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<short>(v);
}
} // namespace

MandoloSynthData::MandoloSynthData()
{
    Clear();
}

void MandoloSynthData::Clear()
{
    mMinFrequency = mMaxFrequency = 0.0f;
    mSegCount = mCycleCount = mSampleCount = mSampleRate = 0;
    mFreqPos = mCyclePos = nullptr;
    mSampleData = nullptr;
    mMinPeriod = 0.0f;
    memset(mSample, 0, sizeof(mSample));
    mCurrentBlock = -1;
}

// Clear leaves the error fields alone, so the reason outlives it. A file refused after its
// conversion stays converted, and its flag keeps a later bind from swapping it again.
bool MandoloSynthData::Refuse(const char *why, int64_t offset)
{
    mBindError = why;
    mBindErrorOffset = static_cast<int>(offset);
    bReleasePrintf("Mandolo: engine-cycle data refused at byte %d: %s\n", mBindErrorOffset, why);
    Clear();
    return false;
}

bool MandoloSynthData::BindToData(void *file, int size)
{
    Clear();
    mBindError = nullptr;
    mBindErrorOffset = 0;
    auto *bytes = static_cast<uint8_t *>(file);
    if (bytes == nullptr || size < kHeaderBytes)
        return Refuse("shorter than its header", 0);
    if (reinterpret_cast<uintptr_t>(bytes) % 4 != 0)
        return Refuse("not 4-byte aligned", 0);
    auto *h = reinterpret_cast<MandoloFileHeader *>(bytes);
    if (memcmp(h->id, "Mdlo", 4) != 0)
        return Refuse("not \"Mdlo\"", 0);
    if (h->ver[0] != '2')
        return Refuse("not version 2", 4);

    // Counts first: the table conversion below must not run past the file.
    const bool convert = h->flags == kFlagsAsWritten;
    // Swapped as copies: a file refused on its counts is left exactly as it was, not half
    // converted.
    int32_t segs = h->segCount, cycles = h->cycleCount;
    if (convert)
    {
        bEndianSwap32(&segs);
        bEndianSwap32(&cycles);
    }
    // The cycle arithmetic takes centred differences: at least two cycles.
    if (segs < 0)
        return Refuse("negative segment count", 16);
    if (cycles < 2)
        return Refuse("fewer than two cycles", 20);
    // S + 1 frequency and C + 1 cycle positions, summed in 64 bits so that huge counts cannot wrap
    // past the size check. With S = 100 and C = 200 that is 302 entries, and the blocks start at
    // byte 32 + 1208 = 1240.
    const int64_t tableEntries = int64_t(segs) + cycles + 2;
    const int64_t blocksAt = kHeaderBytes + 4 * tableEntries;
    if (blocksAt > size)
        return Refuse("tables run past the file", kHeaderBytes);

    auto *table = reinterpret_cast<int32_t *>(bytes + kHeaderBytes);
    if (convert)
    {
        bPlatEndianSwap(&h->minFrequency);
        bPlatEndianSwap(&h->maxFrequency);
        bEndianSwap32(&h->segCount);
        bEndianSwap32(&h->cycleCount);
        bEndianSwap32(&h->sampleCount);
        bEndianSwap32(&h->sampleRate);
        for (int64_t i = 0; i < tableEntries; ++i)
            bEndianSwap32(&table[i]);
        h->flags = kFlagsConverted;
    }

    if (!std::isfinite(h->minFrequency) || !std::isfinite(h->maxFrequency) || h->minFrequency > h->maxFrequency)
        return Refuse("frequency range not finite and ascending", 8);
    if (h->sampleCount < 0)
        return Refuse("negative sample count", 24);
    // A part-filled last block still takes its full 19 bytes: 100 samples need 4 blocks, 76 bytes.
    const int64_t blockBytes = (int64_t(h->sampleCount) + kMandoloBlockSamples - 1) / kMandoloBlockSamples *
                               kMandoloBlockBytes;
    if (blockBytes > size - blocksAt)
        return Refuse("sample blocks run past the file", blocksAt);

    const int32_t *freq = table;
    const int32_t *cyc = table + segs + 1;
    for (int i = 0; i <= segs; ++i)
        if (freq[i] < 0 || freq[i] > h->sampleCount)
            return Refuse("frequency position outside the recording", kHeaderBytes + 4 * int64_t(i));
    int32_t minPeriod = h->sampleCount;
    for (int j = 0; j <= cycles; ++j)
    {
        const int64_t at = kHeaderBytes + 4 * (int64_t(segs) + 1 + j);
        if (cyc[j] < 0 || cyc[j] > h->sampleCount)
            return Refuse("cycle position outside the recording", at);
        // Strict ascent makes each cycle at least one sample long. SampleToCycle and CyclePeriod
        // rely on it: the search divides by differences of these positions and by the shortest
        // period.
        if (j > 0 && cyc[j] <= cyc[j - 1])
            return Refuse("cycle positions do not ascend", at);
        if (j > 0 && cyc[j] - cyc[j - 1] < minPeriod)
            minPeriod = cyc[j] - cyc[j - 1];
    }

    // Members are set only once every check has passed, so a refusal never leaves a partial
    // binding.
    mMinFrequency = h->minFrequency;
    mMaxFrequency = h->maxFrequency;
    mSegCount = segs;
    mCycleCount = cycles;
    mSampleCount = h->sampleCount;
    mSampleRate = h->sampleRate;
    mFreqPos = freq;
    mCyclePos = cyc;
    mSampleData = bytes + blocksAt;
    mCurrentBlock = -1;
    mMinPeriod = static_cast<float>(minPeriod);
    return true;
}

int MandoloSynthData::FrequencyToSample(float f) const
{
    if (mSegCount <= 0 || mFreqPos == nullptr)
        return 0;
    // A NaN asks for nothing in particular: the lowest frequency.
    if (!(f > mMinFrequency))
        return mFreqPos[0];
    if (f >= mMaxFrequency)
        return mFreqPos[mSegCount];
    // Equal limits never reach this division, since the two tests above return first. With 10
    // segments over 20 to 120 Hz, 45 Hz gives x = 2.5, halfway between positions 2 and 3.
    const float x = static_cast<float>(mSegCount) * (f - mMinFrequency) / (mMaxFrequency - mMinFrequency);
    int i = static_cast<int>(std::floor(x));
    // Rounding can lift x to the segment count just below the top frequency; the clamp keeps entry
    // i + 1 inside the table.
    i = i < 0 ? 0 : (i >= mSegCount ? mSegCount - 1 : i);
    return mFreqPos[i] + RoundHalfAway((x - static_cast<float>(i)) * static_cast<float>(mFreqPos[i + 1] - mFreqPos[i]));
}

int MandoloSynthData::CycleToSample(float c) const
{
    if (mCycleCount <= 0 || mCyclePos == nullptr)
        return 0;
    if (!(c > 0.0f))
        return mCyclePos[0];
    if (c >= static_cast<float>(mCycleCount))
        return mCyclePos[mCycleCount];
    int i = static_cast<int>(std::floor(c));
    i = i >= mCycleCount ? mCycleCount - 1 : i;
    return mCyclePos[i] +
           RoundHalfAway((c - static_cast<float>(i)) * static_cast<float>(mCyclePos[i + 1] - mCyclePos[i]));
}

// The inverse of CycleToSample, up to its rounding to whole samples. With cycles at 0, 100, 180
// and 300, sample 150 is first guessed at 150 / 300 * 3 = 1.5, so cycle 1 is tried; it holds the
// sample, and the result is 1 + 50 / 80 = 1.625.
float MandoloSynthData::SampleToCycle(int s) const
{
    if (mCycleCount <= 0 || mCyclePos == nullptr)
        return 0.0f;
    const int32_t *p = mCyclePos;
    if (s <= p[0])
        return 0.0f;
    if (s >= p[mCycleCount])
        return static_cast<float>(mCycleCount);
    // Interpolation search: no cycle is shorter than the shortest, so each miss narrows the range
    // to the cycles the distance can span. p[lo] <= s < p[hi] throughout.
    int lo = 0, hi = mCycleCount;
    for (;;)
    {
        const float guess = static_cast<float>(s - p[lo]) / static_cast<float>(p[hi] - p[lo]) *
                            static_cast<float>(hi - lo);
        int g = lo + static_cast<int>(std::floor(guess));
        // Kept below hi so that p[g + 1] exists and a miss on either side removes g from the
        // range.
        g = g < lo ? lo : (g >= hi ? hi - 1 : g);
        if (s < p[g])
        {
            const int back = static_cast<int>(std::ceil(static_cast<float>(p[g] - s) / mMinPeriod));
            hi = g;
            lo = g - back > lo ? g - back : lo;
            // Float rounding may overshoot; the range still holds s, so widen it back to where
            // the invariant is true.
            while (lo > 0 && p[lo] > s)
                --lo;
        }
        else if (s < p[g + 1])
            return static_cast<float>(g) + static_cast<float>(s - p[g]) / static_cast<float>(p[g + 1] - p[g]);
        else
        {
            // With the positions above and a shortest cycle of 80, sample 190 also tries cycle 1
            // first and lies 90 past its start, so at most 2 cycles on; lo becomes 2, hi stays 3,
            // and the next pass finds it.
            const int ahead = static_cast<int>(std::ceil(static_cast<float>(s - p[g]) / mMinPeriod));
            lo = g + 1;
            hi = g + ahead + 1 < hi ? g + ahead + 1 : hi;
            while (hi < mCycleCount && p[hi] <= s)
                ++hi;
        }
    }
}

// The period at a cycle boundary is the mean of the two cycles that meet there, or the single
// cycle at either end; between boundaries it is blended linearly, so it has no steps. With cycles
// at 0, 100, 180 and 300, c = 1.5 lies between 90 and 100 and gives 95.
float MandoloSynthData::CyclePeriod(float c) const
{
    if (mCycleCount <= 0 || mCyclePos == nullptr)
        return 0.0f;
    const int32_t *p = mCyclePos;
    const int C = mCycleCount;
    c = !(c > 0.0f) ? 0.0f : (c > static_cast<float>(C) ? static_cast<float>(C) : c);
    int i = static_cast<int>(std::floor(c));
    float b, e;
    if (i <= 0)
    {
        i = 0;
        b = static_cast<float>(p[1] - p[0]);
        e = static_cast<float>(p[2] - p[0]) / 2.0f;
    }
    else if (i < C - 1)
    {
        b = static_cast<float>(p[i + 1] - p[i - 1]) / 2.0f;
        e = static_cast<float>(p[i + 2] - p[i]) / 2.0f;
    }
    else
    {
        // c equal to C floors to C; pulled back to the last cycle it gets weight 1, which yields
        // exactly e.
        i = i > C - 1 ? C - 1 : i;
        b = static_cast<float>(p[C] - p[C - 2]) / 2.0f;
        e = static_cast<float>(p[C] - p[C - 1]);
    }
    return b + (c - static_cast<float>(i)) * (e - b);
}

// A block carries its first two samples outright, so it decodes without its neighbours and
// playback can jump anywhere. Bytes 0 and 2 share their low halves with the filter and the shift:
// 0x31 then 0x12 means filter 1 and a first sample of 0x1230 = 4656.
void MandoloSynthData::DecodeBlock(int n)
{
    const int blocks = (mSampleCount + kMandoloBlockSamples - 1) / kMandoloBlockSamples;
    if (mSampleData == nullptr || n < 0 || n >= blocks)
        return;
    const uint8_t *b = mSampleData + static_cast<size_t>(n) * kMandoloBlockBytes;
    const int filter = b[0] & 0x0F;
    const int shift = b[2] & 0x0F;
    // Filters 4 to 15 are not written; they predict nothing rather than read past the table.
    const float k0 = filter < 4 ? xafilterf[0][filter] : 0.0f;
    const float k1 = filter < 4 ? xafilterf[1][filter] : 0.0f;
    mSample[0] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(b[1] << 8 | (b[0] & 0xF0))));
    mSample[1] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(b[3] << 8 | (b[2] & 0xF0))));
    for (int i = 2; i < kMandoloBlockSamples; ++i)
    {
        // Bytes 4 to 18 hold the 30 remaining codes, high half first: sample 2 is the top of byte
        // 4, sample 31 the bottom of byte 18.
        const uint8_t pair = b[4 + (i - 2) / 2];
        const int code = (i % 2 == 0) ? pair >> 4 : pair & 0x0F;
        // Prediction runs on the unclamped floats; only GetSamples clamps, on the way out, so
        // clipping never feeds back into later samples.
        mSample[i] = k0 * mSample[i - 1] + k1 * mSample[i - 2] + xatablef.v[shift][code];
    }
    mCurrentBlock = n;
}

bool MandoloSynthData::GetSamples(int start, int count, short *out)
{
    // The whole range is tested before anything is written, in 64 bits so that a large start plus
    // count cannot wrap.
    if (start < 0 || count < 0 || int64_t(start) + count - 1 >= mSampleCount || mSampleData == nullptr)
        return false;
    int block = start / kMandoloBlockSamples;
    int index = start % kMandoloBlockSamples;
    if (block != mCurrentBlock)
        DecodeBlock(block);
    for (int i = 0; i < count; ++i)
    {
        if (index == kMandoloBlockSamples)
        {
            DecodeBlock(++block);
            index = 0;
        }
        out[i] = ClampToShort(mSample[index++]);
    }
    return true;
}
