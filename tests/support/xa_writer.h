#pragma once
// JV-XA block data for the decoder tests, the seeds and the benchmark: compressed blocks of one
// header byte (filter << 4 | shift) and 28 nibbles (high nibble first), raw blocks (0xEE, two
// big-endian history values, 28 big-endian samples), and a small encoder from 16-bit samples.
#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport
{
inline void XaCompressed(std::vector<uint8_t> &out, int filter, int shift, const int (&nibbles)[28])
{
    out.push_back(static_cast<uint8_t>(filter << 4 | shift));
    for (int k = 0; k < 28; k += 2)
        out.push_back(static_cast<uint8_t>((nibbles[k] & 15) << 4 | (nibbles[k + 1] & 15)));
}

inline void XaCompressedAll(std::vector<uint8_t> &out, int filter, int shift, int nibble)
{
    int n[28];
    for (int &v : n)
        v = nibble;
    XaCompressed(out, filter, shift, n);
}

inline void XaRaw(std::vector<uint8_t> &out, int16_t sample1, int16_t sample2, const int16_t (&samples)[28])
{
    auto be = [&](int16_t v) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        out.push_back(static_cast<uint8_t>(v));
    };
    out.push_back(0xEE);
    be(sample1);
    be(sample2);
    for (int16_t s : samples)
        be(s);
}

// Encodes samples (padded with zeros to whole blocks): per block the filter and shift whose
// decoding comes closest, predicting from the decoder's own output.
inline std::vector<uint8_t> XaEncode(const std::vector<int16_t> &samples)
{
    static const float k[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};
    std::vector<uint8_t> out;
    float s1 = 0.0f, s2 = 0.0f;
    for (size_t b = 0; b < samples.size(); b += 28)
    {
        double best = -1.0;
        int bestf = 0, bests = 0, bestn[28] = {};
        float bests1 = 0.0f, bests2 = 0.0f;
        for (int f = 0; f < 4; ++f)
            for (int sh = 0; sh <= 12; ++sh)
            {
                float p1 = s1, p2 = s2, step = static_cast<float>(1 << (12 - sh));
                double err = 0.0;
                int n[28];
                for (int i = 0; i < 28; ++i)
                {
                    float x = b + i < samples.size() ? samples[b + i] : 0.0f;
                    float pred = k[f][0] * p1 + k[f][1] * p2;
                    long q = std::lround((x - pred) / step);
                    q = q < -8 ? -8 : (q > 7 ? 7 : q);
                    n[i] = static_cast<int>(q);
                    float y = pred + static_cast<float>(q) * step;
                    err += (y - x) * (y - x);
                    p2 = p1;
                    p1 = y;
                }
                if (best < 0.0 || err < best)
                {
                    best = err;
                    bestf = f;
                    bests = sh;
                    for (int i = 0; i < 28; ++i)
                        bestn[i] = n[i];
                    bests1 = p1;
                    bests2 = p2;
                }
            }
        XaCompressed(out, bestf, bests, bestn);
        s1 = bests1;
        s2 = bests2;
    }
    return out;
}
} // namespace testsupport
