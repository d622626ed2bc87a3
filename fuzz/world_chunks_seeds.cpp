// Seeds: a world alone, a world with a pack of ground, ramp, walls, a tilted instance, stacked
// and up-facing strips and an object, a pack of several instances filed in several cells, and a
// pack without a world.
#include "seeds.h"
#include "support/world_writer.h"

namespace world_chunks_seeds
{
using namespace testsupport;

PackDesc MixedPack(int section)
{
    PackDesc pack(section);
    ArticleDesc ground;
    ground.strips = {GroundStrip(-8, -8, 8, 8, 0.0f, 4), GroundStrip(-8, -8, 8, 8, 2.0f, 2, true)};
    ground.strips[0].faces = {0, 0x0800, 1, 0};
    ground.barriers = {{{-8, 0, 8}, {8, 3, 8}, 1, 0}, {{8, 0, -8}, {8, 3, 8}, 0, 16}};
    ground.surfaces = {"asphalt", "grass"};
    ArticleDesc ramp;
    ramp.strips = {RampStrip(-5, -2, 5, 2, 0.0f, 3.0f, 2)};
    ramp.strips[0].flags = 2;
    uint16_t g = pack.Article(ground), r = pack.Article(ramp);
    InstanceDesc a;
    a.article = g;
    pack.Instance(a);
    InstanceDesc tilted;
    tilted.article = r;
    tilted.position = {15, 1, -10};
    tilted.axisX = {0.8f, 0.6f, 0};
    tilted.axisY = {-0.6f, 0.8f, 0};
    tilted.flags = 1;
    pack.Instance(tilted);
    InstanceDesc grouped;
    grouped.article = g;
    grouped.position = {-15, 0, 12};
    grouped.group = 3;
    pack.Instance(grouped);
    pack.Object({{5, 0, -20}, {1, 2, 1}});
    return pack;
}

void Append(std::vector<uint8_t> &file, const std::vector<uint8_t> &chunk)
{
    file.insert(file.end(), chunk.begin(), chunk.end());
}

// The pad that puts a chunk's data boundary 16-aligned when it starts at offset at.
size_t PadAt(size_t at)
{
    return (16 - (at + 8) % 16) % 16;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    WorldDesc world(-40, -40, 10, 8, 8);
    PackDesc pack = MixedPack(0);
    world.FileInstances(pack);
    world.File(world.CellOf(5, -20), 2, 0);
    seeds.push_back(world.Chunk());
    {
        std::vector<uint8_t> file = world.Chunk();
        Append(file, pack.Chunk(PadAt(file.size())));
        seeds.push_back(file);
    }
    {
        WorldDesc many(-40, -40, 5, 16, 16);
        PackDesc a = MixedPack(1), b = MixedPack(2);
        many.FileInstances(a);
        many.FileInstances(b);
        std::vector<uint8_t> file = many.Chunk();
        Append(file, a.Chunk(PadAt(file.size())));
        Append(file, b.Chunk(PadAt(file.size())));
        seeds.push_back(file);
    }
    seeds.push_back(pack.Chunk());
}

fuzz::SeedRegistration reg("world_chunks", &WriteSeeds);
} // namespace world_chunks_seeds
