#pragma once
// Minimap tile chunks for tests, fuzz seeds and the disc: a 0x3A100 chunk whose data is one
// compressed container (stored or compressed) of a chunk stream holding the tile's texture, a
// texture pack with one solid texture named "<map header>_CHOP<n>". Any field of the container's
// header can be written over to damage it; MiniMapFile puts the 64 tiles of a map in load order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
struct MiniMapTileSpec
{
    std::string texture;             // "MINI_MAP_CHOP27"
    uint8_t rgb[3] = {128, 128, 128}; // the texture's one colour
    uint16_t size = 32;              // texels across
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
// A map file of 64 tiles in chop order, chop n coloured colour(n) (three bytes).
std::vector<uint8_t> MiniMapFile(const std::string &header, void (*colour)(int chop, uint8_t rgb[3]),
                                 bool compressed = true);
} // namespace testsupport
