/*
 * Synthesises an engine recording and packs it into a file of predictive 4-bit sample blocks, with
 * a decoder for those blocks. A sweep becomes samples, cycle boundaries and frequency positions,
 * which the file writer then serialises, trying each filter and shift on a block and keeping the
 * closest result. Encoder and decoder share the filter tables and the step function, so both run
 * the same recursion. Each block carries its own first two samples and can therefore be decoded
 * without its neighbours.
 */
#include "support/engine_cycle_writer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace testsupport
{
namespace
{
constexpr int kBlockSamples = 32;
constexpr int kBlockBytes = 19;
// Weights of the previous sample and of the one before it, indexed by filter. Filter 0 predicts
// nothing, so each code stands alone.
const float kK0[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float kK1[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// A larger shift gives finer steps: shift 0 scales a code by 4096, shift 12 by 1. Above 12 the
// codes add nothing and the block follows its prediction alone.
float Step(int shift, int code)
{
    return shift <= 12 ? static_cast<float>(code * (1 << (12 - shift))) : 0.0f;
}

// The range is tested before the cast because converting an out-of-range float to an integer is
// undefined.
int16_t Clamp16(float v)
{
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(v);
}

// The 12 bits a block keeps of its first two samples.
int16_t Head(int16_t v)
{
    // Clearing the low four bits rounds downwards (-1 becomes -16) and frees the nibble in which
    // the block stores its filter or shift.
    return static_cast<int16_t>(static_cast<uint16_t>(v) & 0xFFF0);
}

// Encodes with filter and shift; returns the squared error of the decoded (clamped) values.
double Encode(const int16_t *in, int filter, int shift, uint8_t *out)
{
    memset(out, 0, kBlockBytes);
    const int16_t s0 = Head(in[0]), s1 = Head(in[1]);
    out[0] = static_cast<uint8_t>((static_cast<uint16_t>(s0) & 0xF0) | filter);
    out[1] = static_cast<uint8_t>(static_cast<uint16_t>(s0) >> 8);
    out[2] = static_cast<uint8_t>((static_cast<uint16_t>(s1) & 0xF0) | shift);
    out[3] = static_cast<uint8_t>(static_cast<uint16_t>(s1) >> 8);
    float prev2 = s0, prev1 = s1;
    double error = double(s0 - in[0]) * (s0 - in[0]) + double(s1 - in[1]) * (s1 - in[1]);
    const float unit = shift <= 12 ? static_cast<float>(1 << (12 - shift)) : 1.0f;
    for (int i = 2; i < kBlockSamples; ++i)
    {
        const float predicted = kK0[filter] * prev1 + kK1[filter] * prev2;
        int code = 0;
        if (shift <= 12)
        {
            // With a prediction of 0, an input of 1000 and shift 4, the unit is 256, the code 4
            // and the decoded value 1024, an error of 24 squared.
            const long want = std::lround((static_cast<float>(in[i]) - predicted) / unit);
            code = static_cast<int>(want < -8 ? -8 : (want > 7 ? 7 : want));
        }
        const float decoded = predicted + Step(shift, code);
        // Even samples take the high nibble and odd ones the low: samples 2 and 3 share byte 4,
        // samples 30 and 31 byte 18.
        out[4 + (i - 2) / 2] |= static_cast<uint8_t>(i % 2 == 0 ? (code & 0xF) << 4 : (code & 0xF));
        const double e = double(Clamp16(decoded)) - in[i];
        error += e * e;
        // The history keeps the decoded value, unclamped, as the decoder does. Predicting from the
        // input instead would let the two drift apart.
        prev2 = prev1;
        prev1 = decoded;
    }
    return error;
}

void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t> &out, float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    Put32(out, u);
}

// The waveform of one cycle at phase 0 to 1: one upward zero crossing, at phase 0.
float Wave(double phase)
{
    // The sum equals sin(w) * (1 + 0.6 * cos(w)), whose second factor stays positive, so the
    // second harmonic adds no zero crossings. It peaks near 1.14, and the division keeps the wave
    // within about 0.95.
    const double w = 2.0 * M_PI * phase;
    return static_cast<float>((std::sin(w) + 0.3 * std::sin(2.0 * w)) / 1.2);
}
} // namespace

EngineCycleRecording MakeEngineSweep(const EngineSweep &sweep)
{
    EngineCycleRecording rec;
    rec.sampleRate = sweep.sampleRate;
    // There are cycles - 1 steps from the first cycle to the last, so a sweep needs at least two
    // cycles.
    const double ratio = std::pow(double(sweep.highHz) / sweep.lowHz, 1.0 / (sweep.cycles - 1));
    std::vector<double> bounds(1, sweep.leadSamples);
    const float pattern[3] = {1.0f, 1.0f - sweep.variation, 1.0f - sweep.variation / 2.0f};
    for (int j = 0; j < sweep.cycles; ++j)
    {
        rec.cycleLevel.push_back(sweep.amplitude * pattern[j % 3]);
        rec.cycleHz.push_back(static_cast<float>(sweep.lowHz * std::pow(ratio, j)));
        // Boundaries stay fractional while they add up; rounding each one here would accumulate
        // error along the sweep.
        bounds.push_back(bounds.back() + sweep.sampleRate / double(rec.cycleHz.back()));
    }
    const int total = static_cast<int>(std::ceil(bounds.back()));
    rec.samples.assign(static_cast<size_t>(total), 0);
    int cycle = 0;
    for (int n = sweep.leadSamples; n < total; ++n)
    {
        while (cycle + 1 < sweep.cycles && n >= bounds[static_cast<size_t>(cycle) + 1])
            ++cycle;
        const double phase = (n - bounds[cycle]) / (bounds[cycle + 1] - bounds[cycle]);
        rec.samples[static_cast<size_t>(n)] = static_cast<int16_t>(std::lround(rec.cycleLevel[cycle] * Wave(phase)));
    }
    // A boundary is the first sample at or after the crossing.
    for (double b : bounds)
        rec.cyclePos.push_back(static_cast<int32_t>(std::ceil(b)));
    if (rec.cyclePos.back() > total)
        rec.cyclePos.back() = total;

    // With 400 cycles and a margin of 4, the range runs from cycle 4 to cycle 395.
    const int lowCycle = sweep.marginCycles, highCycle = sweep.cycles - 1 - sweep.marginCycles;
    rec.minFrequency = rec.cycleHz[static_cast<size_t>(lowCycle)];
    rec.maxFrequency = rec.cycleHz[static_cast<size_t>(highCycle)];
    // Frequency f lies where the cycles reach it: at fractional cycle log(f / low) / log(ratio).
    for (int i = 0; i <= sweep.segments; ++i)
    {
        // Positions are evenly spaced in frequency although the cycles are spaced geometrically,
        // hence the logarithm below.
        const double f = rec.minFrequency + double(i) * (rec.maxFrequency - rec.minFrequency) / sweep.segments;
        double c = std::log(f / sweep.lowHz) / std::log(ratio);
        c = c < 0.0 ? 0.0 : (c > sweep.cycles ? sweep.cycles : c);
        // k stops at the last cycle, so k + 1 is still a valid boundary when c equals the cycle
        // count.
        const int k = static_cast<int>(c) < sweep.cycles ? static_cast<int>(c) : sweep.cycles - 1;
        const double at = rec.cyclePos[k] + (c - k) * (rec.cyclePos[k + 1] - rec.cyclePos[k]);
        rec.freqPos.push_back(static_cast<int32_t>(std::lround(at)));
    }
    return rec;
}

void EncodeEngineCycleBlock(const int16_t *in, int filter, int shift, uint8_t *out)
{
    Encode(in, filter, shift, out);
}

std::vector<uint8_t> WriteEngineCycleFile(const EngineCycleRecording &rec)
{
    std::vector<uint8_t> out = {'M', 'd', 'l', 'o', '2', 0, 0, 0};
    PutFloat(out, rec.minFrequency);
    PutFloat(out, rec.maxFrequency);
    // Both position lists hold one entry more than the count written, so neither may be empty.
    Put32(out, static_cast<uint32_t>(rec.freqPos.size() - 1));
    Put32(out, static_cast<uint32_t>(rec.cyclePos.size() - 1));
    Put32(out, static_cast<uint32_t>(rec.samples.size()));
    Put32(out, static_cast<uint32_t>(rec.sampleRate));
    for (int32_t p : rec.freqPos)
        Put32(out, static_cast<uint32_t>(p));
    for (int32_t p : rec.cyclePos)
        Put32(out, static_cast<uint32_t>(p));
    const size_t blocks = (rec.samples.size() + kBlockSamples - 1) / kBlockSamples;
    for (size_t b = 0; b < blocks; ++b)
    {
        // The zero fill pads a last partial block; the sample count in the header tells where the
        // real data ends.
        int16_t in[kBlockSamples] = {};
        for (size_t i = 0; i < kBlockSamples && b * kBlockSamples + i < rec.samples.size(); ++i)
            in[i] = rec.samples[b * kBlockSamples + i];
        uint8_t best[kBlockBytes], trial[kBlockBytes];
        double bestError = std::numeric_limits<double>::max();
        for (int filter = 0; filter < 4; ++filter)
            for (int shift = 0; shift < 16; ++shift)
            {
                const double e = Encode(in, filter, shift, trial);
                // The strict comparison keeps the first of equal candidates, so a silent block is
                // stored with filter 0 and shift 0.
                if (e < bestError)
                {
                    bestError = e;
                    memcpy(best, trial, kBlockBytes);
                }
            }
        out.insert(out.end(), best, best + kBlockBytes);
    }
    return out;
}

void DecodeEngineCycleBlock(const uint8_t *b, float *out)
{
    // The filter must be 0 to 3, the extent of the coefficient tables.
    const int filter = b[0] & 0x0F, shift = b[2] & 0x0F;
    out[0] = static_cast<int16_t>(static_cast<uint16_t>((b[1] << 8) | (b[0] & 0xF0)));
    out[1] = static_cast<int16_t>(static_cast<uint16_t>((b[3] << 8) | (b[2] & 0xF0)));
    for (int i = 2; i < kBlockSamples; ++i)
    {
        const int nibble = i % 2 == 0 ? b[4 + (i - 2) / 2] >> 4 : b[4 + (i - 2) / 2] & 0xF;
        // Sign-extends the nibble: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        const int code = nibble >= 8 ? nibble - 16 : nibble;
        out[i] = kK0[filter] * out[i - 1] + kK1[filter] * out[i - 2] + Step(shift, code);
    }
}

std::vector<int16_t> DecodeEngineCycleSamples(const uint8_t *blocks, int count)
{
    std::vector<int16_t> out;
    float block[kBlockSamples];
    for (int i = 0; i < count; ++i)
    {
        // Sample 40, for example, is entry 8 of the second block, which was decoded when i reached
        // 32.
        if (i % kBlockSamples == 0)
            DecodeEngineCycleBlock(blocks + static_cast<size_t>(i / kBlockSamples) * kBlockBytes, block);
        out.push_back(Clamp16(block[i % kBlockSamples]));
    }
    return out;
}
} // namespace testsupport
