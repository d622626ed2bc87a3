// Seeds: the small map, a map with routers, sub-banks and a bank track's samples, and a ".mus"
// file holding a one-patch bank.
#include "seeds.h"
#include "support/mus_writer.h"
#include "support/music_map_writer.h"

namespace music_map_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    testsupport::MusicMapWriter small = testsupport::SmallMap();
    seeds.push_back(small.Bytes());

    testsupport::MusicMapWriter routed = testsupport::SmallMap(1);
    routed.nodes[1].routerID = 1;
    routed.nodes[2].routerID = 2;
    routed.routers = {{{2, 1}}, {{1, 2}, {2, 0}}};
    routed.tracks[0].subbanks = {{0, 10, 4, 1}, {0, 20, 8, 2}};
    routed.tracks.push_back(testsupport::MapTrack{});
    routed.tracks[1].startingsample = 1;
    routed.samples.push_back({0x10001, 500});
    seeds.push_back(routed.Bytes());

    testsupport::BankWriter bank;
    testsupport::SndSample s;
    s.channels.push_back(std::vector<int16_t>(160, 3000));
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(bank.AddSample(s)));
    bank.AddPatch(p);
    seeds.push_back(testsupport::MusFile(bank));
}

fuzz::SeedRegistration reg("music_map", &WriteSeeds);
} // namespace music_map_seeds
