// Seeds: one layer with an 8-bit quadtree split once, two layers (the second with a 16-bit tree two
// levels deep) in one map, and a layer whose record holds a field of no type.
#include "seeds.h"
#include "support/param_map_writer.h"

namespace parameter_map_seeds
{
using namespace testsupport;

ParamMapLayerDesc Quarters(const char *name, bool quad16)
{
    ParamMapLayerDesc l;
    l.name = name;
    l.types = {0, 1};
    l.offsets = {0, 4};
    l.setSize = 8;
    for (int i = 0; i < 4; ++i)
        l.sets.push_back(ParamRecord(8).Float(0, i * 0.5f).Int(4, i).Bytes());
    l.quad = {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}};
    l.quad16 = quad16;
    return l;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(ParameterMapChunk({Quarters("Fuzz A", false)}));
    ParamMapLayerDesc deep = Quarters("Fuzz B", true);
    deep.quad[4] = {5, 6, 7, 8};
    for (uint16_t s = 0; s < 4; ++s)
        deep.quad.push_back({0, s, 0, 0});
    seeds.push_back(ParameterMapChunk({Quarters("Fuzz A", false), deep}));
    ParamMapLayerDesc odd = Quarters("Fuzz A", false);
    odd.types = {0, 1, -1};
    odd.offsets = {0, 4, -1};
    seeds.push_back(ParameterMapChunk({odd}));
}

fuzz::SeedRegistration reg("parameter_map", &WriteSeeds);
} // namespace parameter_map_seeds
