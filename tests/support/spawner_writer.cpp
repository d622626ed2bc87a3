/*
 * Serialises the added spawners into one chunk: the pack header is padded to its 16-byte boundary,
 * then 64 bytes follow for each spawner, copied in host byte order.
 */
#include "support/spawner_writer.h"

#include <cstring>

namespace testsupport
{
namespace
{
void Put(std::vector<uint8_t> &out, const void *data, size_t size)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    out.insert(out.end(), bytes, bytes + size);
}
template <typename T>
void Put(std::vector<uint8_t> &out, T value)
{
    Put(out, &value, sizeof(value));
}
} // namespace

std::vector<uint8_t> SpawnerPackWriter::Chunk(int countOverride) const
{
    std::vector<uint8_t> out;
    Put(out, kChunkId);
    // The size leaves out the 8-byte chunk header but counts 8 bytes of padding and the 16-byte
    // pack header: two spawners give 152.
    Put(out, static_cast<int32_t>(8 + 16 + 64 * mSpawners.size()));
    out.resize(kPackOffset, 0);
    Put(out, uint32_t{0});
    Put(out, uint32_t{0});
    Put(out, mSection);
    Put(out, mFirstID);
    // An override changes this field alone; the chunk size and spawners stay real.
    Put(out, static_cast<int16_t>(countOverride >= 0 ? countOverride : static_cast<int>(mSpawners.size())));
    Put(out, uint8_t{0});
    Put(out, uint8_t{0});
    for (const SpawnerDesc &s : mSpawners)
    {
        Put(out, s.orientation);
        Put(out, s.position);
        for (uint32_t word : {s.model, s.collisionName, s.attributes, s.overrideInfo, s.uniqueID, s.excludeFlags,
                              s.simModel, s.pad})
            Put(out, word);
    }
    return out;
}
} // namespace testsupport
