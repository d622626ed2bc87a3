// Seeds: override entries, two groups and a section of three instances with a two-level tree,
// hook-ups and preculler bits, back to back; a hierarchy with a section naming it; the lighting
// tables with one context.
#include "seeds.h"
#include "support/scenery_writer.h"

namespace scenery_seeds
{
using namespace testsupport;

void Append(std::vector<uint8_t> &to, const std::vector<uint8_t> &bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> first = SceneryOverridesChunk({{101, 0, 0}, {101, 2, 0x10}});
    first.resize((first.size() + 15) & ~size_t(15), 0); // the groups' chunk starts aligned
    first[4] = static_cast<uint8_t>(first.size() - 8);  // the padding counts as the chunk's
    Append(first, SceneryGroupsChunk({{"SCENERY_GROUP_DOOR", 3, {0}, true, false}, {"BARRIERS_A", 4, {1, 0}}}));
    ScenerySectionDesc d;
    d.sectionNumber = 101;
    d.kinds = {{"ROCK", {0x11, 0x12, 0x13, 0x14}, 2.0f}, {"LAMP", {0, 0x15, 0, 0}}};
    d.instances.resize(3);
    d.instances[0].position[0] = 10.0f;
    d.instances[0].flags = 0x800000;
    d.instances[1].kind = 1;
    d.instances[1].position[0] = 20.0f;
    d.instances[1].flags = 0x200;
    d.instances[2].position[1] = 30.0f;
    d.instances[2].precullerIndex = 0;
    d.tree = {{{-100, -100, -100}, {100, 100, 100}, {-1, 2}}, {{0, -10, -10}, {30, 10, 10}, {0, 1}}};
    d.hookups = {{0, 0}, {1, 2}};
    d.precullerCells = {{0, 65, 1023}};
    Append(first, ScenerySectionChunk(d, first.size()));
    seeds.push_back(first);

    std::vector<uint8_t> second = SceneryHeirarchiesChunk({{0xABCD, {{1, 0x21}, {2, 0}}}});
    ScenerySectionDesc named;
    named.kinds = {{"BREAKABLE", {0x21, 0, 0, 0}, 1.0f, 0xABCD}};
    named.instances.resize(1);
    Append(second, ScenerySectionChunk(named, second.size()));
    seeds.push_back(second);

    seeds.push_back(SceneryLightingChunk(4, {{1, 2}}));
}

fuzz::SeedRegistration reg("scenery", &WriteSeeds);
} // namespace scenery_seeds
