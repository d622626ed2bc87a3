// Seeds: a placed "arm" tree (instance first, as the track's files bring it) with its two node
// records, its marker and an instance entry; and a triggered instance on a track range.
#include "seeds.h"
#include "support/world_anim_writer.h"

namespace world_anim_chunks_seeds
{
using namespace testsupport;

void Append(std::vector<uint8_t> &file, const std::vector<uint8_t> &chunk)
{
    // Every chunk of the file starts on a 16-byte boundary, so its records start 8 bytes in.
    file.insert(file.end(), chunk.begin(), chunk.end());
    while (file.size() % 16 != 0)
        file.push_back(0);
}

std::vector<uint8_t> Tree(const WorldAnimInstanceSpec &spec)
{
    std::vector<uint8_t> file;
    Append(file, WorldAnimInstanceChunk({spec}));
    WorldAnimNodeSpec root{0xA1, 0, 0, 0, 0, spec.tree, 0, 0, -1};
    // The bar moves by the animation "arm" (its hash), in all three channels.
    WorldAnimNodeSpec bar{0xA2, 0xA1, 0xB0, 0, 0, spec.tree, 0x00011F5F, 7, 0};
    ;
    Append(file, WorldAnimNodeChunk({root, bar}));
    Append(file, WorldAnimMarkerChunk(spec.tree));
    Append(file, WorldAnimEntryChunk({spec.id}));
    return file;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    WorldAnimInstanceSpec plain;
    plain.id = 1;
    plain.tree = 0xA1;
    plain.section = 4;
    seeds.push_back(Tree(plain));
    WorldAnimInstanceSpec triggered = plain;
    triggered.startTrigger = 0x55;
    triggered.playFlags = 0x10 | 0x40 | 0x200 | 0x400;
    triggered.beginRange = 2;
    triggered.endRange = 9;
    triggered.namedRange = 0x77;
    triggered.trackNum = (0u << 24) | (9u << 16) | (20u << 8) | 30u;
    seeds.push_back(Tree(triggered));
}

fuzz::SeedRegistration reg("world_anim_chunks", &WriteSeeds);
} // namespace world_anim_chunks_seeds
