/*
 * Builds minimap tile chunks in layers: a tile's texture goes into a texture pack, the pack's
 * bytes into one LZ container, and the container into a minimap chunk. MiniMapTileChunk is also
 * where a tile is damaged, by patching the finished container's header and cutting its end.
 * MiniMapFile runs that path once per chop and joins the chunks.
 */
#include "support/minimap_tile_writer.h"

#include "data/compressed_container.h"
#include "host/gx_texture.h"
#include "hud/mini_map.h"
#include "support/chunk_writer.h"
#include "support/lz_writer.h"
#include "support/render_writer.h"

namespace testsupport
{
namespace
{
// A map's few colours index a 16-colour palette: a quarter of the bytes of a direct format, which
// keeps the disc's sixty maps quick to compress.
TextureDesc PictureTile(const std::string &name, const GXRgbaImage &picture)
{
    TextureDesc t;
    t.name = name;
    t.format = GX_TF_C4;
    t.width = static_cast<uint16_t>(picture.width);
    t.height = static_cast<uint16_t>(picture.height);
    GXIndexedImage indexed;
    // A picture that can't be indexed in this format falls back to direct RGB5A3 texels under the
    // same name, so the caller still gets a usable texture.
    if (!GXEncodeIndexedImage(t.format, GX_TL_RGB5A3, picture, &indexed))
        return ImageTexture(name, picture, GX_TF_RGB5A3);
    t.image = indexed.image;
    t.palette = indexed.palette;
    // The palette is loaded whole, as many entries as the format indexes (2 bytes each).
    constexpr size_t kC4Entries = 16;
    // Pads a short palette with zero entries: 5 colours give 10 bytes, grown here to 32.
    t.palette.resize(kC4Entries * 2, 0);
    return t;
}
} // namespace

std::vector<uint8_t> MiniMapTileStream(const MiniMapTileSpec &tile)
{
    TexturePackDesc pack;
    pack.name = tile.texture;
    pack.filename = "MINIMAP\\" + tile.texture + ".BIN";
    pack.textures = {tile.picture ? PictureTile(tile.texture, *tile.picture)
                                  : SolidTexture(tile.texture, tile.size, tile.rgb[0], tile.rgb[1], tile.rgb[2])};
    return TexturePackChunk(pack);
}

std::vector<uint8_t> MiniMapTileChunk(const MiniMapTileSpec &tile)
{
    const LZBytes stream = MiniMapTileStream(tile);
    LZBytes container = LZEncode(tile.compressed ? LZCompress : RAWCompress, stream);
    LZHeader header;
    // Starts from the encoder's own header, so a field the spec leaves unset keeps its true value.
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
    // Cutting after the header is written leaves its sizes describing the whole container. The min
    // stops the subtraction from wrapping when truncate exceeds the container; the chunk is then
    // empty.
    container.resize(container.size() - std::min(tile.truncate, container.size()));
    ChunkWriter w;
    w.Data(BCHUNK_MINI_MAP, container.data(), container.size());
    return w.Bytes();
}

std::string MiniMapChopTexture(const std::string &header, int chop)
{
    return header + "_CHOP" + std::to_string(chop);
}

std::vector<uint8_t> MiniMapFile(const std::string &header, GXRgbaImage (*picture)(int chop), bool compressed)
{
    std::vector<uint8_t> file;
    // The file holds no index of its own, so the order of this loop alone sets the order of the
    // tiles.
    for (int chop = 0; chop < ChoppedMiniMapManager::kNumChops; ++chop)
    {
        MiniMapTileSpec tile;
        tile.texture = MiniMapChopTexture(header, chop);
        tile.compressed = compressed;
        tile.picture = picture(chop);
        const std::vector<uint8_t> chunk = MiniMapTileChunk(tile);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}
} // namespace testsupport
