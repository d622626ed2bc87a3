// Seeds: a list of solids with textures, light materials, markers and several strips; two
// headers with a name in both; a list with its stream table.
#include "seeds.h"
#include "support/render_writer.h"

namespace solid_list_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    SolidDesc lamp;
    lamp.name = "LAMP";
    lamp.textures = {"POLE", "GLASS"};
    lamp.lightMaterials = {"CHROME"};
    lamp.markers = {"LIGHT0", "LIGHT1"};
    lamp.strips = {SolidStripDesc{0, 16, 0, 0}, SolidStripDesc{16, 32, 1, 0}};
    SolidDesc tree;
    tree.name = "TREE";
    tree.textures = {"BARK"};
    SolidListDesc list;
    list.solids = {lamp, tree};
    seeds.push_back(SolidListChunk(list));
    SolidListDesc other;
    other.solids = {tree};
    seeds.push_back(SolidListChunk(std::vector<SolidListDesc>{list, other}));
    list.streamTable = true;
    seeds.push_back(SolidListChunk(list));
}

fuzz::SeedRegistration reg("solid_list", &WriteSeeds);
} // namespace solid_list_seeds
