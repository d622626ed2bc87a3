#pragma once
// Builds prop spawner-pack chunks (0x34027) for tests: the 8-byte chunk header, pad to the first
// 16-byte boundary of a chunk that lies at byte 0 of a 16-byte-aligned buffer, the 16-byte pack
// header (links zero, section, first id, count, not swapped), then the 64-byte spawners,
// little-endian. Offsets are kept so that tests can damage fields.
#include "base/umath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct SpawnerDesc
{
    UMath::Vector4 orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    UMath::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t model = 0;
    uint32_t collisionName = 0; // name hash of the bounds collection
    uint32_t attributes = 0;    // key of the "smackable" collection
    uint32_t overrideInfo = 0;  // scenery override entry
    uint32_t uniqueID = 0;
    uint32_t excludeFlags = 0;
    uint32_t simModel = 0; // run-time words as a file may hold them
    uint32_t pad = 0;
};

class SpawnerPackWriter
{
  public:
    static constexpr uint32_t kChunkId = 0x34027;
    static constexpr size_t kPackOffset = 16; // from the chunk header

    explicit SpawnerPackWriter(int16_t section, int16_t firstID = 0) : mSection(section), mFirstID(firstID) {}
    SpawnerPackWriter &Add(const SpawnerDesc &spawner)
    {
        mSpawners.push_back(spawner);
        return *this;
    }
    // countOverride >= 0 writes that count in place of the real one.
    std::vector<uint8_t> Chunk(int countOverride = -1) const;
    static size_t CountOffset() { return kPackOffset + 12; }
    static size_t SpawnerOffset(size_t i) { return kPackOffset + 16 + 64 * i; }

  private:
    int16_t mSection;
    int16_t mFirstID;
    std::vector<SpawnerDesc> mSpawners;
};
} // namespace testsupport
