// Seeds: an index stream of format 2 (five attributes, one-byte indices), a display list of
// format 1 and a skinned strip of three vertices.
#include "seeds.h"
#include "support/mesh_writer.h"

namespace mesh_strips_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> indexed = {2, 0, 0, 4, 0, 0};
    for (uint8_t v = 0; v < 4; ++v)
        indexed.insert(indexed.end(), {v, v, v, v});
    seeds.push_back(indexed);

    std::vector<uint8_t> list = {1, 0, 2, 4, 32, 0, 0x99, 0x00, 0x04};
    for (uint8_t v = 0; v < 4; ++v)
        list.insert(list.end(), {v, 0, v});
    list.resize(6 + 32, 0x00);
    seeds.push_back(list);

    std::vector<uint8_t> skinned = {4, 1, 1, 3, 0, 2};
    for (int v = 0; v < 3; ++v)
        testsupport::PutSkinnedVertex(skinned, static_cast<float>(v), 2.0f, 3.0f, 0, 1, 128);
    seeds.push_back(skinned);
}

fuzz::SeedRegistration reg("mesh_strips", &WriteSeeds);
} // namespace mesh_strips_seeds
