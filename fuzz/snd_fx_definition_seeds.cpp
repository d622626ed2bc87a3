// Seeds: a mono amplifier, a stereo splitter graph with filters and an echo, and a definition
// with structures for 1 and 4 channels.
#include "seeds.h"
#include "support/fx_writer.h"

namespace snd_fx_definition_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    // The index is the channel count less one: entry 0 is for mono, entry 1 for stereo and entry 3
    // for four channels.
    std::array<FxStructure, 6> mono = {};
    mono[0] = FxAmpStructure(200);
    seeds.push_back(FxDefinition(mono));

    std::array<FxStructure, 6> stereo = {};
    // The first two numbers of a link are positions in the node list. Node 1 starts two branches,
    // 1-2-3 and 1-4-6-7-5, which end at nodes 3 and 5.
    stereo[1] = FxStructure{{{0, 0, {}},
                             {9, 0, {}},
                             {1, 0, {0, 4000, 256}},
                             {7, 1, {100, 30}},
                             {3, 0, {300}},
                             {5, 2, {1000, 200, 256}},
                             {2, 0, {8000}},
                             {4, 0, {0, 200, 5000}}},
                            {{0, 1, 1, 1}, {1, 2, 1, 1}, {2, 3, 1, 1}, {1, 4, 2, 1}, {4, 6, 1, 1}, {6, 7, 1, 1},
                             {7, 5, 1, 1}}};
    seeds.push_back(FxDefinition(stereo));

    std::array<FxStructure, 6> both = {};
    // Node 3 is reached twice, from 1 and from 2, and its two links differ in the fourth number.
    both[0] = FxStructure{{{0, 0, {}}, {9, 0, {}}, {6, 0, {128}}, {8, 1, {}}},
                          {{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 2, 1}, {2, 3, 1, 2}}};
    both[3] = FxAmpStructure(64, 3);
    seeds.push_back(FxDefinition(both));
}

fuzz::SeedRegistration reg("snd_fx_definition", &WriteSeeds);
} // namespace snd_fx_definition_seeds
