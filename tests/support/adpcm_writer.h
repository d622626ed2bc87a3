#pragma once
// Encodes 16-bit samples as the DSP's 4-bit ADPCM for the audio fixtures: 8-byte frames of a
// header byte (coefficient pair in the high nibble, scale in the low) and 14 samples, high nibble
// first. Each frame takes the pair and scale whose closed-loop decoding (the decoder's own rule,
// Decode below) comes closest to the input. Also decodes, to give the decoder state at any sample
// (a loop's context).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
// Eight coefficient pairs with 11 fraction bits.
constexpr int16_t kAdpcmCoefs[16] = {0,    0,     2048, 0,     4096, -2048, 3072, -1024,
                                     3584, -1536, 1024, 0,     3968, -1984, 2560, -512};

struct AdpcmState
{
    uint8_t predScale = 0;
    int16_t yn1 = 0;
    int16_t yn2 = 0;
};

inline int16_t AdpcmDecodeSample(const int16_t *coefs, uint8_t predScale, int nibble, AdpcmState &st)
{
    int64_t n = nibble >= 8 ? nibble - 16 : nibble;
    int p = (predScale >> 4) & 7;
    int s = predScale & 15;
    int64_t sum = n * (int64_t(1) << s) * 2048 + int64_t(coefs[2 * p]) * st.yn1 + int64_t(coefs[2 * p + 1]) * st.yn2 +
                  1024;
    int64_t y = sum >> 11;
    y = y > 32767 ? 32767 : y < -32768 ? -32768 : y;
    st.yn2 = st.yn1;
    st.yn1 = static_cast<int16_t>(y);
    return st.yn1;
}

// Frames for ceil(n / 14) × 14 samples (the last frame padded with zeros).
inline std::vector<uint8_t> AdpcmEncode(const std::vector<int16_t> &samples, const int16_t *coefs = kAdpcmCoefs)
{
    std::vector<uint8_t> out;
    AdpcmState st;
    for (size_t f = 0; f < samples.size(); f += 14)
    {
        int16_t x[14] = {};
        for (size_t i = 0; i < 14 && f + i < samples.size(); ++i)
            x[i] = samples[f + i];
        uint8_t best[8] = {};
        AdpcmState bestState;
        int64_t bestError = -1;
        for (int p = 0; p < 8; ++p)
            for (int s = 0; s <= 12; ++s)
            {
                uint8_t frame[8] = {static_cast<uint8_t>((p << 4) | s)};
                AdpcmState t = st;
                int64_t error = 0;
                for (int i = 0; i < 14; ++i)
                {
                    int64_t pred = int64_t(coefs[2 * p]) * t.yn1 + int64_t(coefs[2 * p + 1]) * t.yn2 + 1024;
                    int64_t step = (int64_t(1) << s) * 2048;
                    int64_t want = int64_t(x[i]) * 2048 - pred;
                    int64_t n = want >= 0 ? (want + step / 2) / step : -((-want + step / 2) / step);
                    n = n > 7 ? 7 : n < -8 ? -8 : n;
                    int nibble = static_cast<int>(n & 15);
                    int16_t y = AdpcmDecodeSample(coefs, frame[0], nibble, t);
                    error += (int64_t(x[i]) - y) * (int64_t(x[i]) - y);
                    frame[1 + i / 2] |= static_cast<uint8_t>(i % 2 ? nibble : nibble << 4);
                }
                if (bestError < 0 || error < bestError)
                {
                    bestError = error;
                    bestState = t;
                    for (int k = 0; k < 8; ++k)
                        best[k] = frame[k];
                }
            }
        out.insert(out.end(), best, best + 8);
        st = bestState;
    }
    return out;
}

// The decoder state just before sample index i (i < 14 × frames), and the header of its frame.
inline AdpcmState AdpcmStateAt(const std::vector<uint8_t> &frames, size_t i, const int16_t *coefs = kAdpcmCoefs)
{
    AdpcmState st;
    for (size_t k = 0; k < i; ++k)
    {
        const uint8_t *frame = &frames[(k / 14) * 8];
        int j = static_cast<int>(k % 14);
        int nibble = j % 2 ? frame[1 + j / 2] & 15 : frame[1 + j / 2] >> 4;
        AdpcmDecodeSample(coefs, frame[0], nibble, st);
    }
    st.predScale = frames[(i / 14) * 8];
    return st;
}

// All samples of the frames.
inline std::vector<int16_t> AdpcmDecode(const std::vector<uint8_t> &frames, const int16_t *coefs = kAdpcmCoefs)
{
    std::vector<int16_t> out;
    AdpcmState st;
    for (size_t f = 0; f + 8 <= frames.size(); f += 8)
        for (int j = 0; j < 14; ++j)
        {
            int nibble = j % 2 ? frames[f + 1 + j / 2] & 15 : frames[f + 1 + j / 2] >> 4;
            out.push_back(AdpcmDecodeSample(coefs, frames[f], nibble, st));
        }
    return out;
}
} // namespace testsupport
