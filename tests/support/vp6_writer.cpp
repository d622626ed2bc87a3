#include "support/vp6_writer.h"

namespace testsupport
{
namespace
{
// The partitions: every decision 0, so every byte 0 (the boolean coder's low end never moves).
void Partitions(std::vector<uint8_t> *frame, size_t offsetField, const Vp6FrameSpec &spec)
{
    size_t second = frame->size() + size_t(spec.partitionBytes);
    (*frame)[offsetField] = uint8_t(second >> 8);
    (*frame)[offsetField + 1] = uint8_t(second);
    frame->resize(second + size_t(spec.secondPartitionBytes), 0);
}
} // namespace

std::vector<uint8_t> Vp6KeyFrame(const Vp6FrameSpec &spec)
{
    std::vector<uint8_t> f;
    f.push_back(uint8_t((spec.quantiser & 63) << 1)); // key frame, no separate-coefficient flag
    f.push_back(uint8_t((spec.version & 31) << 3));   // simple profile, not interlaced
    f.push_back(0);                                   // second partition offset
    f.push_back(0);
    f.push_back(uint8_t(spec.mbRows)); // coded size
    f.push_back(uint8_t(spec.mbCols));
    f.push_back(uint8_t(spec.mbRows)); // shown size
    f.push_back(uint8_t(spec.mbCols));
    Partitions(&f, 2, spec);
    if (spec.noiseSeed)
    {
        uint32_t x = spec.noiseSeed;
        size_t second = (size_t(f[2]) << 8) | f[3];
        for (size_t i = second; i < f.size(); ++i)
        {
            x = x * 1664525u + 1013904223u;
            f[i] = uint8_t(x >> 24);
        }
    }
    return f;
}

std::vector<uint8_t> Vp6InterFrame(const Vp6FrameSpec &spec)
{
    std::vector<uint8_t> f;
    f.push_back(uint8_t(0x80 | ((spec.quantiser & 63) << 1)));
    f.push_back(0);
    f.push_back(0);
    Partitions(&f, 1, spec);
    return f;
}
} // namespace testsupport
