#include "support/minimap_tile_writer.h"

#include "data/compressed_container.h"
#include "hud/mini_map.h"
#include "support/chunk_writer.h"
#include "support/lz_writer.h"
#include "support/render_writer.h"

namespace testsupport
{
std::vector<uint8_t> MiniMapTileStream(const MiniMapTileSpec &tile)
{
    TexturePackDesc pack;
    pack.name = tile.texture;
    pack.filename = "MINIMAP\\" + tile.texture + ".BIN";
    pack.textures = {SolidTexture(tile.texture, tile.size, tile.rgb[0], tile.rgb[1], tile.rgb[2])};
    return TexturePackChunk(pack);
}

std::vector<uint8_t> MiniMapTileChunk(const MiniMapTileSpec &tile)
{
    const LZBytes stream = MiniMapTileStream(tile);
    LZBytes container = LZEncode(tile.compressed ? LZCompress : RAWCompress, stream);
    LZHeader header;
    LZReadHeader(container.data(), static_cast<unsigned>(container.size()), &header);
    if (tile.id)
        header.ID = *tile.id;
    if (tile.version)
        header.Version = *tile.version;
    if (tile.headerSize)
        header.HeaderSize = *tile.headerSize;
    if (tile.flags)
        header.Flags = *tile.flags;
    if (tile.uncompressedSize)
        header.UncompressedSize = *tile.uncompressedSize;
    if (tile.compressedSize)
        header.CompressedSize = *tile.compressedSize;
    LZWriteHeader(container.data(), header);
    container.resize(container.size() - std::min(tile.truncate, container.size()));
    ChunkWriter w;
    w.Data(BCHUNK_MINI_MAP, container.data(), container.size());
    return w.Bytes();
}

std::string MiniMapChopTexture(const std::string &header, int chop)
{
    return header + "_CHOP" + std::to_string(chop);
}

std::vector<uint8_t> MiniMapFile(const std::string &header, void (*colour)(int chop, uint8_t rgb[3]), bool compressed)
{
    std::vector<uint8_t> file;
    for (int chop = 0; chop < ChoppedMiniMapManager::kNumChops; ++chop)
    {
        MiniMapTileSpec tile;
        tile.texture = MiniMapChopTexture(header, chop);
        tile.compressed = compressed;
        colour(chop, tile.rgb);
        const std::vector<uint8_t> chunk = MiniMapTileChunk(tile);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}
} // namespace testsupport
