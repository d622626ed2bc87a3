// Seeds: a midday and a sunset sun with layers, a duplicate name and a version-1 record; and two
// sun chunks back to back (the second's records 16-aligned after the first) with trailing bytes.
#include "base/string_hash.h"
#include "seeds.h"
#include "support/sun_writer.h"

namespace sun_chunk_seeds
{
using namespace testsupport;

SunRecordDesc Sun(const char *name, int version, float z)
{
    SunRecordDesc r;
    r.version = version;
    r.name = name;
    r.nameHash = bStringHash(name);
    r.position[0] = 100.0f;
    r.position[2] = z;
    for (int i = 0; i < 6; ++i)
    {
        r.layers[i].texture = i % 5;
        r.layers[i].alphaType = i & 1;
        r.layers[i].intensityScale = 0.5f;
        r.layers[i].size = 32.0f * static_cast<float>(i + 1);
        r.layers[i].angle = 0x4000 * i;
        r.layers[i].sweepAngleAmount = 0.25f;
    }
    return r;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(SunChunk({Sun("MIDDAY", 2, 400.0f), Sun("SUNSET", 2, 50.0f)}));
    seeds.push_back(SunChunk({Sun("MIDDAY", 2, 400.0f), Sun("MIDDAY", 1, 10.0f), Sun("SUNSET", 2, 5.0f)}));
    std::vector<uint8_t> two = SunChunk({Sun("SUNSET", 2, 50.0f)}, 0, 100);
    std::vector<uint8_t> second = SunChunk({Sun("MIDDAY", 2, 400.0f)}, two.size());
    two.insert(two.end(), second.begin(), second.end());
    seeds.push_back(two);
}

fuzz::SeedRegistration reg("sun_chunk", &WriteSeeds);
} // namespace sun_chunk_seeds
