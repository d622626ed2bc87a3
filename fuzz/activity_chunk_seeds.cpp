// Seeds: a plain chunk with filter records (a field inside the message, one past it, one past the
// query's parameters, a QSimTime query), the same chunk in a compressed container, and one padded
// past the stack buffer so that it expands into a block.
#include "seeds.h"

#include "base/string_hash.h"
#include "data/compressed_container.h"
#include "support/lua_chunks.h"

#include <cstring>

namespace activity_chunk_seeds
{
std::vector<uint8_t> Record(uint8_t source, uint8_t destination, uint8_t count, uint32_t queryId, size_t paramBytes)
{
    std::vector<uint8_t> record(12 + paramBytes, 0);
    record[0] = source;
    record[1] = destination;
    record[2] = count;
    for (int i = 0; i < 4; ++i)
        record[8 + i] = static_cast<uint8_t>(queryId >> (8 * i));
    return record;
}

std::vector<uint8_t> Seed(const std::vector<uint8_t> &chunk, const std::vector<std::vector<uint8_t>> &records)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(chunk.size() >> (8 * i)));
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (const std::vector<uint8_t> &r : records)
    {
        out.push_back(static_cast<uint8_t>(r.size()));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<uint8_t> Compressed(std::vector<uint8_t> chunk, size_t padTo)
{
    if (chunk.size() < padTo)
        chunk.resize(padTo, 0);
    std::vector<uint8_t> out(LZGetMaxCompressedSize(static_cast<unsigned>(chunk.size())));
    const int n = LZCompress(chunk.data(), static_cast<unsigned>(chunk.size()), out.data(),
                             static_cast<unsigned>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const std::vector<uint8_t> chunk = testsupport::LuaChunk("activity_timer_a");
    const uint32_t simTime = stringhash32("QSimTime");
    seeds.push_back(Seed(chunk, {Record(0, 0, 4, 0, 4), Record(1, 0, 4, 0, 4), Record(0, 1, 4, 0, 4),
                                 Record(0, 0, 0, simTime, 0)}));
    seeds.push_back(Seed(Compressed(chunk, 0), {Record(0, 0, 4, simTime, 4)}));
    seeds.push_back(Seed(Compressed(chunk, 5000), {}));
}

fuzz::SeedRegistration reg("activity_chunk", &WriteSeeds);
} // namespace activity_chunk_seeds
