#pragma once
// Renderer chunks for tests and fuzz seeds, built on the chunk writer and the GX image writer:
// texture packs (0xB3300000: the header container with header, index, stream table, texture and
// platform tables, and the pack's VRAM data chunk), VRAM data on its own, texture animation packs,
// and streamed texture entries. Record tables start at 16-byte boundaries and VRAM data at 128,
// counted from the start of the bytes returned, so the buffer they are loaded from must be
// 128-aligned (LoadedChunks below is).
#include "support/chunk_writer.h"
#include "support/gx_writer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

struct bChunk;

namespace testsupport
{
struct MeshSolidDesc;

struct TextureDesc
{
    std::string name;
    uint32_t nameHash = 0; // 0: the name's hash; else the hash a screen gives an image by number
    uint32_t format = 0; // GX texture format; top bit chooses the IA8 palette format
    uint16_t width = 0;
    uint16_t height = 0;
    int mipLevels = 0;
    int tilable = 0;
    int alphaUsage = 0;
    int alphaBlend = 0; // TextureAlphaBlendType: 1 blends by the texels' alpha
    std::vector<uint8_t> image; // as the graphics processor reads it (gx_writer)
    std::vector<uint8_t> palette;
    std::string imageParent;
    // Overrides of what the writer derives: placements in the pack data and the sizes recorded.
    // -1: packed after the previous texture, 32-aligned; otherwise recorded only, with no bytes
    // written there and no palette.
    int32_t imagePlacement = -1;
    int32_t imageSize = -1;      // -1: the image's size
    uint8_t compression = 0;     // ImageCompressionType (TEXCOMP_8BIT, TEXCOMP_32BIT), 0: default
    // Written over every byte of the platform record before its format (list node, objects,
    // active bucket), as the packing tool's memory may leave them; 0 leaves them zero.
    uint8_t platRunTimeFill = 0;
};

// A size x size RGB5A3 texture of one colour, with no mip maps.
TextureDesc SolidTexture(const std::string &name, uint16_t size, uint8_t r, uint8_t g, uint8_t b);
// The hash a texture is found by: its own nameHash, else its name's.
uint32_t TextureHashOf(const TextureDesc &t);
// A size x size RGB5A3 texture of one colour with a pattern in a second: every `period`-th row
// and column (a grid of lines, as paving or windows), or with period 0 none. Its mean colour is
// the blend of the two by their share of the texels.
TextureDesc PatternTexture(const std::string &name, uint16_t size, const uint8_t base[3], const uint8_t line[3],
                           int period);
// A width x height RGBA8 texture whose texels rgba(x, y) gives, with no mip maps.
TextureDesc PictureTexture(const std::string &name, uint16_t width, uint16_t height,
                           std::vector<uint8_t> (*rgba)(int x, int y));
// The same from a picture already drawn, in any direct format (RGBA8 by default).
TextureDesc ImageTexture(const std::string &name, const GXRgbaImage &picture, uint32_t format = 0x6);
// A 16-colour (C4) or 256-colour (C8) texture whose palette holds the RGB5A3 entries given.
TextureDesc PaletteTexture(const std::string &name, uint32_t format, const std::vector<uint16_t> &entries);

struct TexturePackDesc
{
    std::string name = "TESTPACK";
    std::string filename = "TRACKS\\TESTPACK.BIN";
    std::vector<TextureDesc> textures;
    bool header = true;
    bool vramData = true;     // the pack's data as a VRAM chunk inside the pack list
    int extraPlatRecords = 0; // platform records beyond the textures (a damaged pack)
    uint32_t vramFilenameHash = 0; // 0: the pack's own filename hash
};

// The placements the writer gives the textures of a pack, in the pack's (hash) order.
struct PlacedTexture
{
    uint32_t hash;
    int32_t imagePlacement;
    int32_t palettePlacement;
};
std::vector<PlacedTexture> PlaceTextures(const TexturePackDesc &pack);

// 0xB3300000 holding the header container and, when asked, the VRAM data.
std::vector<uint8_t> TexturePackChunk(const TexturePackDesc &pack);
// 0xB3310000 alone (the form a streaming pack's header takes): header, index and stream table of
// the pack's textures, no texture records.
std::vector<uint8_t> StreamingTexturePackHeaderChunk(const TexturePackDesc &pack);
// 0xB3320000 on its own, for the pack's data.
std::vector<uint8_t> TextureVRAMDataChunk(const TexturePackDesc &pack);
// The pack's one-block texture data.
std::vector<uint8_t> TexturePackData(const TexturePackDesc &pack);

struct TextureAnimDesc
{
    std::string name;
    std::vector<std::string> frames; // texture names
    int framesPerSecond = 1;
    int timeBase = 0; // 1: real time
    int numFramesOverride = -1;
};
std::vector<uint8_t> TextureAnimPackChunk(const std::vector<TextureAnimDesc> &anims, int version = 1);

// A streamed entry: the texture's image (and palette) followed by its TextureInfo and
// TextureInfoPlatInfo. placement is where the stream file says the image lies.
std::vector<uint8_t> StreamedTextureEntry(const TextureDesc &texture, int32_t placement);

// Solid lists (0x80134000): per header the header container (header, index, optional stream
// table, the list's platform chunk) and then its solid chunks, each with its record, texture and
// light-material tables, position markers and the platform chunk (record, strips, strip data).
struct SolidStripDesc
{
    uint32_t dataOffset = 0; // from the start of the strip data
    uint16_t dataSize = 16;
    int8_t textureNumber = 0;
    int8_t lightMaterialIndex = 0;
};

struct SolidDesc
{
    std::string name;
    uint16_t flags = 0;
    std::vector<std::string> textures;
    std::vector<std::string> lightMaterials;
    std::vector<std::string> markers; // position markers by name
    // Where each marker lies (identity axes), in marker order; markers past the list keep a zero
    // matrix.
    std::vector<std::array<float, 3>> markerPositions;
    std::vector<SolidStripDesc> strips = {SolidStripDesc{}};
    uint32_t stripDataSize = 64;
    bool platform = true;              // the platform chunk 0x80134100
    int numTexturesOverride = -1;      // recorded in place of the table's count
    int numStripsOverride = -1;
    float boxMin[3] = {-1, -1, -1};
    float boxMax[3] = {1, 1, 1};
    // Real geometry (mesh_writer.h's form; its texture and material pointers are not read): the
    // vertex arrays and strips in place of strips and stripDataSize above, the box from it and
    // an identity pivot. The solid's textures and light materials stay the names above.
    std::shared_ptr<const MeshSolidDesc> geometry;
};

// Where a stream table record points; written over the table's zeros.
struct StreamedEntryDesc
{
    uint32_t offset = 0;
    int32_t size = 0;
    int32_t uncompressedSize = 0;
    uint8_t flags = 0; // 1: compressed
};

struct SolidListDesc
{
    std::string filename = "TRACKS\\TESTSOLIDS.BIN";
    std::vector<SolidDesc> solids;
    int numSolidsOverride = -1;
    bool streamTable = false; // the stream entry table, one record per solid
    std::vector<StreamedEntryDesc> streamEntries; // per solid in hash order; empty: zeros
    uint32_t permOffset = 0, permSize = 0;
};

std::vector<uint8_t> SolidListChunk(const std::vector<SolidListDesc> &headers);
inline std::vector<uint8_t> SolidListChunk(const SolidListDesc &header)
{
    return SolidListChunk(std::vector<SolidListDesc>{header});
}
// 0x80134001 alone (a streaming pack's header).
std::vector<uint8_t> SolidListHeaderChunk(const SolidListDesc &header);
// 0x80134010 alone (a streamed entry); tables are aligned from the bytes' start.
std::vector<uint8_t> SolidChunk(const SolidDesc &solid);

// A streaming solid pack file: a leading container, the header container, then each solid's chunk
// at a 128-byte boundary, in the reverse of hash order (so file order differs from table order).
// The solids named in compressed are stored as compressed containers. sizeOverride replaces
// the size recorded for the solids it names (entries the fit test meets but never reads).
struct SolidPackDesc
{
    SolidListDesc list;
    std::vector<std::string> compressed;
    std::vector<std::pair<std::string, int32_t>> sizeOverride;
    std::vector<std::pair<std::string, uint32_t>> offsetOverride;
};
std::vector<uint8_t> StreamingSolidPackFile(const SolidPackDesc &pack);
// The entries' file offsets of the pack, by solid name, as the writer placed them.
uint32_t StreamingSolidPackOffset(const SolidPackDesc &pack, const std::string &name);

// Chunk bytes copied into game memory at a 128-byte boundary and handed to the chunk loaders;
// the destructor unloads them.
class LoadedChunks
{
  public:
    explicit LoadedChunks(const std::vector<uint8_t> &bytes, bool load = true);
    ~LoadedChunks();
    LoadedChunks(const LoadedChunks &) = delete;
    LoadedChunks &operator=(const LoadedChunks &) = delete;

    void Load();
    void Unload();
    unsigned char *Data() { return mData; }
    bChunk *First() { return reinterpret_cast<bChunk *>(mData); }
    int Size() const { return static_cast<int>(mSize); }

  private:
    unsigned char *mBlock;
    unsigned char *mData;
    size_t mSize;
    bool mLoaded = false;
};
} // namespace testsupport
