#pragma once
// Minimap tile chunks for tests, fuzz seeds and the disc: a 0x3A100 chunk whose data is one
// compressed container (stored or compressed) of a chunk stream holding the tile's texture, a
// texture pack with one texture named "<map header>_CHOP<n>": a picture (16 colours, C4 with an
// RGB5A3 palette; RGB5A3 texels with more) or one colour.
// Any field of the container's header can be written over to damage it; MiniMapFile puts the 64
// tiles of a map in load order.
#include "support/gx_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
struct MiniMapTileSpec
{
    std::string texture;             // "MINI_MAP_CHOP27"
    uint8_t rgb[3] = {128, 128, 128};   // the texture's one colour, without a picture
    uint16_t size = 32;                 // texels across, without a picture
    std::optional<GXRgbaImage> picture; // the tile's picture, square
    bool compressed = true;          // false: a stored ("RAWW") container
    // Written over the container's header as it stands.
    std::optional<uint32_t> id, uncompressedSize, compressedSize;
    std::optional<uint8_t> version, headerSize;
    std::optional<uint16_t> flags;
    // Bytes cut from the chunk's end (the container then runs past it).
    size_t truncate = 0;
};

// The tile's chunk stream: a texture pack holding its one texture.
std::vector<uint8_t> MiniMapTileStream(const MiniMapTileSpec &tile);
// The 0x3A100 chunk of one tile.
std::vector<uint8_t> MiniMapTileChunk(const MiniMapTileSpec &tile);

// The "%s_CHOP%d" texture name of a chop.
std::string MiniMapChopTexture(const std::string &header, int chop);
// A map file of 64 tiles in chop order, chop n showing picture(n).
std::vector<uint8_t> MiniMapFile(const std::string &header, GXRgbaImage (*picture)(int chop), bool compressed = true);
} // namespace testsupport
