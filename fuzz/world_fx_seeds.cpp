// Seeds: an effect library chunk with a front-end library, a placed one and two with trigger
// spheres; a file with a library chunk, a texture page chunk and an emitter system chunk.
#include "seeds.h"
#include "support/chunk_writer.h"
#include "support/world_fx_writer.h"

namespace world_fx_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    EmitterLibraryDesc fe;
    fe.groupKey = 0x1111;
    fe.section = 2600;
    EmitterLibraryDesc placed;
    placed.groupKey = 0x2222;
    placed.pos[0] = 40.0f;
    EmitterLibraryDesc triggered = placed;
    triggered.groupKey = 0x2222;
    triggered.triggers = {WorldFXTriggerDesc{}, WorldFXTriggerDesc{}};
    triggered.triggers[1].probability = 32768;
    EmitterLibraryDesc off = triggered;
    off.section = 0;
    std::vector<uint8_t> libs = EmitterLibraryChunk({fe, placed, triggered, off});
    seeds.push_back(libs);

    std::vector<uint8_t> file = libs;
    TexturePageRangeDesc range;
    range.textureHash = 0x3333;
    std::vector<uint8_t> pages = TexturePageChunk({range, range});
    file.insert(file.end(), pages.begin(), pages.end());
    ChunkWriter system;
    system.Begin(0x0003BB00).Word(0).Word(0).End();
    file.insert(file.end(), system.Bytes().begin(), system.Bytes().end());
    seeds.push_back(file);
}

fuzz::SeedRegistration reg("world_fx", &WriteSeeds);
} // namespace world_fx_seeds
