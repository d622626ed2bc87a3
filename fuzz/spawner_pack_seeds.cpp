// Seeds: an empty pack, a pack of three props (one flagged off while racing, one on a missing
// override entry) and a pack of 257 props.
#include "seeds.h"
#include "support/spawner_writer.h"

namespace
{
using namespace testsupport;

std::vector<uint8_t> Pack(int n)
{
    SpawnerPackWriter pack(3, 10);
    for (int i = 0; i < n; ++i)
    {
        SpawnerDesc s;
        s.position = {static_cast<float>(i), 0.0f, 2.0f, 1.0f};
        s.collisionName = 0x1234u + static_cast<uint32_t>(i);
        s.attributes = 0x5678u;
        s.overrideInfo = static_cast<uint32_t>(i == 2 ? 1000 : i);
        s.uniqueID = static_cast<uint32_t>(i);
        s.excludeFlags = i == 1 ? 4u : 0u;
        pack.Add(s);
    }
    return pack.Chunk();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Pack(0));
    seeds.push_back(Pack(3));
    seeds.push_back(Pack(257));
}
} // namespace

static fuzz::SeedRegistration reg("spawner_pack", &WriteSeeds);
