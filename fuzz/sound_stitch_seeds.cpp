// Seeds: a container of collision, woosh and static stitches with sample references, one whose
// first inner chunk is not a stitch, and damaged ones: a count beyond its references, a short
// reference chunk, a missing one and a container cut short.
#include "seeds.h"
#include "support/stitch_writer.h"

namespace sound_stitch_seeds
{
using namespace testsupport;

StitchDesc Stitch(int samples, int8_t type)
{
    StitchDesc d;
    d.type = type;
    d.nameHash = 0x1000u + static_cast<uint32_t>(samples);
    for (int i = 0; i < samples; ++i)
    {
        StitchSampleDesc s;
        s.sample = static_cast<uint8_t>(i);
        s.type = type;
        s.rndVol = 100;
        s.rndPitch = -50;
        s.priority = static_cast<uint8_t>(i);
        d.samples.push_back(s);
    }
    return d;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    StitchContainerDesc good;
    good.stitches = {Stitch(3, 0), Stitch(1, 1), Stitch(2, 2), Stitch(0, 0)};
    seeds.push_back(WriteStitchContainer(good));
    StitchContainerDesc wrong = good;
    wrong.wrongFirstChunk = true;
    seeds.push_back(WriteStitchContainer(wrong));
    StitchContainerDesc damaged;
    damaged.stitches = {Stitch(3, 0), Stitch(4, 0), Stitch(2, 1), Stitch(2, 0)};
    damaged.stitches[0].count = 40;
    damaged.stitches[1].refChunkBytes = 40;
    damaged.stitches[2].noRefChunk = true;
    seeds.push_back(WriteStitchContainer(damaged));
    StitchContainerDesc cut = good;
    cut.cutTail = 12;
    seeds.push_back(WriteStitchContainer(cut));
}

fuzz::SeedRegistration reg("sound_stitch", &WriteSeeds);
} // namespace sound_stitch_seeds
