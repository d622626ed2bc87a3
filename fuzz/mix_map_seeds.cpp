// Seeds: an empty map, a map with every kind of record in two states (cross-state scales, a 3-D
// control with two camera sets feeding a master channel, envelopes of every kind), and a map with
// fewer states than the table holds.
#include "seeds.h"
#include "support/mix_map_writer.h"

namespace mix_map_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(MixMapWriter().Bytes());

    MixMapWriter full;
    MixStateDesc &p = full.State(2);
    p.mixCtls = {{SfxCtlID(2, 1, 0, 9), -600, {SfxCtlID(2, 1, 1), SfxCtlID(3, 1, 1)}}, {MixCtlID(2, 0, 1), 600, {}}};
    CameraSetDesc near;
    near.dopplerSpeed = 340;
    CameraSetDesc incar;
    incar.camera = 2;
    incar.minMax = {{{0, 400}, {10, 300}, {0, 200}, {5, 100}}};
    p.threeD = {{SfxCtlID(2, 2, 0) & 0xFFFFFF, {near, incar}}};
    p.subMix = {{2, 0, -10000, {MixCtlID(2, 0), MixCtlID(3, 0), SfxCtlID(2, 1, 3)}}};
    p.masterMix = {{2, -300, SfxID(2, 0, 0), {ThreeDID(2, 0), SubMixID(2, 0)}, 0, {{0, 0, 0}, {3, 0, 0, true}}},
                   {2, 0, SfxID(2, 0, 0), {MixCtlID(2, 1)}, 1, {{4, -100}}},
                   {2, 0, SfxID(2, 1, 0), {EventID(2, 0)}, 2, {{0}}}};
    for (int kind = 0; kind < 4; ++kind)
        p.events.push_back({kind, -1200, SfxCtlID(2, 1, 4), 3, 8, kind == 1 ? 0 : 2, 0, 9, {SfxCtlID(2, 1, 5)}});
    full.State(3).mixCtls = {{SfxCtlID(3, 1, 0), -600, {SfxCtlID(2, 1, 2)}}};
    seeds.push_back(full.Bytes());

    MixMapWriter few;
    few.numStates = 4;
    few.State(3).subMix = {{3, 0, -10000, {SfxCtlID(3, 1, 0)}}};
    seeds.push_back(few.Bytes());
}

fuzz::SeedRegistration reg("mix_map", &WriteSeeds);
} // namespace mix_map_seeds
