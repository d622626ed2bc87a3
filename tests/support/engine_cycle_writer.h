#pragma once
// Engine-cycle ("Mdlo") files for the synthesiser's tests: a synthetic engine recording that
// sweeps a known waveform (one upward zero crossing per cycle, at the cycle's boundary) from a
// low to a high firing frequency, its cycle boundaries and frequency positions, encoded into
// 19-byte blocks of 32 samples with the filter and shift of least error per block; and a
// reference decoder of those blocks.
#include <cstdint>
#include <vector>

namespace testsupport
{
struct EngineSweep
{
    int sampleRate = 22050;
    float lowHz = 20.0f;  // the first cycle's frequency
    float highHz = 100.0f; // the last cycle's
    int cycles = 400;      // geometric steps between them
    int segments = 16;     // frequency segments of the file
    // Cycles at each end outside the file's frequency range, so that playback around the
    // extreme frequencies stays inside the recording.
    int marginCycles = 4;
    float amplitude = 12000.0f;
    // No two neighbouring strokes of an engine are alike: the cycles' levels repeat the pattern
    // amplitude x {1, 1 - variation, 1 - variation / 2}, so a splice between cycles one or two
    // apart steps by their difference.
    float variation = 0.25f;
    int leadSamples = 37; // silence before the first cycle
};

struct EngineCycleRecording
{
    int sampleRate = 0;
    float minFrequency = 0.0f;
    float maxFrequency = 0.0f;
    std::vector<int16_t> samples;
    std::vector<int32_t> cyclePos; // cycles + 1 boundaries
    std::vector<int32_t> freqPos;  // segments + 1 positions
    std::vector<float> cycleHz;    // each cycle's frequency
    std::vector<float> cycleLevel; // each cycle's peak level
};

EngineCycleRecording MakeEngineSweep(const EngineSweep &sweep = {});

// The file's bytes (flags 0, little-endian numbers).
std::vector<uint8_t> WriteEngineCycleFile(const EngineCycleRecording &rec);

// One block forced to the given filter and shift (codes chosen for them), for tests of the codes.
void EncodeEngineCycleBlock(const int16_t *in, int filter, int shift, uint8_t *out);

// The reference decoder: one 19-byte block into 32 unclamped values, and a whole area of blocks
// into count 16-bit samples (clamped, truncated towards zero).
void DecodeEngineCycleBlock(const uint8_t *block, float *out);
std::vector<int16_t> DecodeEngineCycleSamples(const uint8_t *blocks, int count);

// Byte offset of the sample blocks in a file of that many segments and cycles.
inline int EngineCycleBlocksOffset(int segments, int cycles)
{
    return 40 + 4 * (segments + cycles);
}
} // namespace testsupport
