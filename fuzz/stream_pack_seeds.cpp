// Seeds: streaming solid packs of one and of three solids, one with a compressed entry (which the
// target skips, as the loader decompresses before delivering).
#include "seeds.h"
#include "support/render_writer.h"

namespace stream_pack_seeds
{
using namespace testsupport;

SolidPackDesc Pack(std::vector<std::string> names)
{
    SolidPackDesc pack;
    for (const std::string &name : names)
    {
        SolidDesc s;
        s.name = name;
        s.textures = {"ROAD", "KERB"};
        s.markers = {"M0"};
        s.strips = {SolidStripDesc{0, 16, 0, 0}, SolidStripDesc{16, 16, 1, 0}};
        pack.list.solids.push_back(s);
    }
    return pack;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(StreamingSolidPackFile(Pack({"ALPHA"})));
    seeds.push_back(StreamingSolidPackFile(Pack({"ALPHA", "BRAVO", "CHARLIE"})));
    SolidPackDesc packed = Pack({"ALPHA", "BRAVO"});
    packed.compressed = {"ALPHA"};
    seeds.push_back(StreamingSolidPackFile(packed));
}

fuzz::SeedRegistration reg("stream_pack", &WriteSeeds);
} // namespace stream_pack_seeds
