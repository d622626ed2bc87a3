// Seeds: a pack list with its VRAM data and a palette texture (once more with junk in its
// run-time fields), a VRAM chunk followed by the pack that claims it, and a pack with an
// animation pack over its frames.
#include "seeds.h"
#include "support/render_writer.h"

namespace texture_pack_seeds
{
using namespace testsupport;

// Appends a chunk at the next 128-byte boundary (after a padding chunk), where its own
// alignment padding was written for.
void Append(std::vector<uint8_t> &file, const std::vector<uint8_t> &chunk)
{
    size_t pad = (128 - file.size() % 128) % 128;
    if (pad != 0 && pad < 8)
        pad += 128;
    if (pad != 0)
    {
        uint32_t size = static_cast<uint32_t>(pad - 8);
        uint8_t header[8] = {0, 0, 0, 0, uint8_t(size), uint8_t(size >> 8), 0, 0};
        file.insert(file.end(), header, header + 8);
        file.resize(file.size() + size, 0);
    }
    file.insert(file.end(), chunk.begin(), chunk.end());
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    TexturePackDesc pack;
    pack.textures = {SolidTexture("DEFAULTALPHA", 8, 0, 0, 0), SolidTexture("ROAD", 16, 90, 90, 90),
                     PaletteTexture("SIGN", 0x8, {0x8000, 0xFC00, 0x03E0, 0x7F0F})};
    seeds.push_back(TexturePackChunk(pack));

    // The packing tool's memory left in the platform records' run-time fields.
    TexturePackDesc junk = pack;
    for (TextureDesc &t : junk.textures)
        t.platRunTimeFill = 0xA7;
    seeds.push_back(TexturePackChunk(junk));

    TexturePackDesc apart = pack;
    apart.vramData = false;
    std::vector<uint8_t> file = TextureVRAMDataChunk(apart);
    Append(file, TexturePackChunk(apart));
    seeds.push_back(file);

    TexturePackDesc frames;
    frames.textures = {SolidTexture("F0", 8, 10, 0, 0), SolidTexture("F1", 8, 20, 0, 0),
                       SolidTexture("F2", 8, 30, 0, 0)};
    file = TexturePackChunk(frames);
    Append(file, TextureAnimPackChunk({{"CYCLE", {"F0", "F1", "F2"}, 3, 1}, {"PAIR", {"F2", "F0"}, 1, 0}}));
    seeds.push_back(file);
}

fuzz::SeedRegistration reg("texture_pack", &WriteSeeds);
} // namespace texture_pack_seeds
