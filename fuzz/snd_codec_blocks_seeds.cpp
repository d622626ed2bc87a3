// Seeds: JV-XA blocks from the encoder with a raw block among them, and Parlix streams of
// codec versions 0 and 1.
#include "seeds.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <cmath>

namespace snd_codec_blocks_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<int16_t> pcm(28 * 6);
    // The peak of 9000 stays well inside int16_t, and a step of 0.13 radians gives about 48
    // samples a cycle, so the 168 samples hold some three and a half cycles.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000.0 * std::sin(0.13 * static_cast<double>(i)));
    // Each seed opens with a byte of its own, 0 here, then 2 and 1 for the two Parlix streams; the
    // coded data starts after it.
    std::vector<uint8_t> xa = {0};
    std::vector<uint8_t> blocks = XaEncode(pcm);
    xa.insert(xa.end(), blocks.begin(), blocks.end());
    // The 23 samples not listed are zero.
    int16_t raw[28] = {1, -2, 3, -4, 5};
    XaRaw(xa, 120, -40, raw);
    XaCompressedAll(xa, 3, 5, 9);
    seeds.push_back(xa);

    std::vector<uint8_t> v1 = {2};
    std::vector<uint8_t> stream = PxStream(3);
    v1.insert(v1.end(), stream.begin(), stream.end());
    seeds.push_back(v1);

    PxBits w;
    w.Header(0, 3, 5, 11);
    uint32_t seed = 7;
    int coeff[12] = {63, 40, 30, 36, 20, 28, 30, 26, 33, 31, 32, 30};
    PxRandomBlock(w, seed, coeff, 100, 9, 30);
    std::vector<uint8_t> v0 = {1};
    v0.insert(v0.end(), w.Bytes().begin(), w.Bytes().end());
    seeds.push_back(v0);
}

fuzz::SeedRegistration reg("snd_codec_blocks", &WriteSeeds);
} // namespace snd_codec_blocks_seeds
