// Seeds: an empty pack, a pack of three props (one flagged off while racing, one on a missing
// override entry), a pack of 257 props, and packs whose run-time words hold a file's garbage (one
// prop flagged off in split-screen play; the same with the swapped flag set).
#include "seeds.h"
#include "support/spawner_writer.h"

namespace spawner_pack_seeds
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

std::vector<uint8_t> GarbageWords(bool swapped)
{
    SpawnerPackWriter pack(3, 10);
    for (int i = 0; i < 2; ++i)
    {
        SpawnerDesc s;
        s.attributes = 0x5678u;
        s.overrideInfo = static_cast<uint32_t>(i);
        s.excludeFlags = i == 0 ? 1u : 0u;
        s.simModel = 0x00BAD000u;
        s.pad = 0xFFFFFFFFu;
        pack.Add(s);
    }
    std::vector<uint8_t> bytes = pack.Chunk();
    bytes[SpawnerPackWriter::kPackOffset + 14] = swapped ? 1 : 0;
    return bytes;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Pack(0));
    seeds.push_back(Pack(3));
    seeds.push_back(Pack(257));
    seeds.push_back(GarbageWords(false));
    seeds.push_back(GarbageWords(true));
}
} // namespace spawner_pack_seeds

static fuzz::SeedRegistration reg("spawner_pack", &spawner_pack_seeds::WriteSeeds);
