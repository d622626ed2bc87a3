/*
 * Builds chunk byte buffers for texture packs, texture animations and solids from plain
 * descriptions, and loads such buffers through the game's chunk loader. A ChunkWriter nests the
 * chunks, and Records writes each table of fixed-size records behind alignment padding. Tables are
 * in name hash order, so the functions that index two lists side by side depend on both being
 * sorted the same way. Streamed solid packs are laid out first and written second, and the two
 * passes must agree on every offset. LoadedChunks owns an aligned copy of a buffer and pairs its
 * load with an unload.
 */
#include "support/render_writer.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "render/render_loaders.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "data/compressed_container.h"
#include "support/gx_writer.h"
#include "support/mesh_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace testsupport
{
namespace
{
constexpr uint32_t kVRAMHeaderChild = 0x33320001;
constexpr uint32_t kVRAMSkippedChild = 0x33320002;
constexpr uint32_t kVRAMDataChild = 0x33320003;
constexpr uint32_t kAnimHeaderChild = 0x30300101;
constexpr uint32_t kAnimTableChild = 0x30300102;
constexpr uint32_t kAnimEntryChild = 0x30300103;

// Zero bytes inside the open chunk up to the next multiple of alignment from the buffer start.
void AlignData(ChunkWriter &w, size_t alignment)
{
    // The multiple is counted from the start of the writer's buffer, not from the chunk. It holds
    // in memory or in a file as long as the buffer itself is put at an address or offset that is
    // aligned as strictly.
    while (w.Size() % alignment != 0)
        w.Byte(0);
}

// Writes one chunk holding the records as raw struct bytes, so the host's layout of T is the
// layout on disc. The padding lies between the chunk's header and the first record and counts
// towards the chunk's size. An empty list still gives a chunk, with padding alone.
template <typename T>
void Records(ChunkWriter &w, uint32_t id, const std::vector<T> &records, size_t alignment = 16)
{
    w.Begin(id);
    AlignData(w, alignment);
    if (!records.empty())
        w.Bytes(records.data(), records.size() * sizeof(T));
    w.End();
}

// A negative imageSize means the real byte count; zero or more is recorded as given, even where it
// disagrees with the image.
int32_t ImageSizeOf(const TextureDesc &t)
{
    return t.imageSize >= 0 ? t.imageSize : static_cast<int32_t>(t.image.size());
}

// Copies the textures in ascending hash order. The sort is stable, so textures with equal hashes
// keep the pack's order and every call gives the same sequence; HeaderContainer and
// TexturePackData pair this list with PlaceTextures by index.
std::vector<TextureDesc> Sorted(const TexturePackDesc &pack)
{
    std::vector<TextureDesc> textures = pack.textures;
    std::stable_sort(textures.begin(), textures.end(),
                     [](const TextureDesc &a, const TextureDesc &b) { return TextureHashOf(a) < TextureHashOf(b); });
    return textures;
}

// The placements are recorded as the caller gives them: offsets into the pack data from
// HeaderContainer, or positions counted from a base placement from StreamedTextureEntry.
TextureInfo Info(const TextureDesc &t, int32_t imagePlacement, int32_t palettePlacement)
{
    TextureInfo info{};
    // The record starts zeroed and the copy stops one byte short of the field, so a long name is
    // cut and still ends in a zero byte.
    strncpy(info.DebugName, t.name.c_str(), sizeof(info.DebugName) - 1);
    info.NameHash = TextureHashOf(t);
    info.ImageParentHash = t.imageParent.empty() ? 0 : bStringHash(t.imageParent.c_str());
    info.ImagePlacement = imagePlacement;
    // A texture without a palette records -1 whatever the caller passed, as 0 would be a valid
    // offset.
    info.PalettePlacement = t.palette.empty() ? -1 : palettePlacement;
    info.ImageSize = ImageSizeOf(t);
    info.PaletteSize = static_cast<int32_t>(t.palette.size());
    info.BaseImageSize = info.ImageSize;
    info.Width = static_cast<int16_t>(t.width);
    info.Height = static_cast<int16_t>(t.height);
    // The shifts are exact base 2 logarithms: a width of 64 gives 6. A size that is no power of
    // two, such as 48, matches no step and leaves the shift at 0, the same value as for a width of
    // 1.
    for (int s = 0; s < 15; ++s)
    {
        if ((1 << s) == t.width)
            info.ShiftWidth = static_cast<int8_t>(s);
        if ((1 << s) == t.height)
            info.ShiftHeight = static_cast<int8_t>(s);
    }
    // A palette entry takes two bytes, so 32 bytes of palette count as 16 entries.
    info.NumPaletteEntries = static_cast<int16_t>(t.palette.size() / 2);
    info.NumMipMapLevels = static_cast<int8_t>(t.mipLevels);
    info.TilableUV = static_cast<int8_t>(t.tilable);
    info.AlphaUsageType = static_cast<int8_t>(t.alphaUsage);
    info.AlphaBlendType = static_cast<int8_t>(t.alphaBlend);
    info.ImageCompressionType = t.compression;
    return info;
}

// platRunTimeFill goes into every byte before FormatBE, so with a non-zero fill a loader cannot
// count on finding zeros there. The format itself goes in separately through SetFormat.
TextureInfoPlatInfo Plat(const TextureDesc &t)
{
    TextureInfoPlatInfo plat{};
    std::memset(static_cast<void *>(&plat), t.platRunTimeFill, offsetof(TextureInfoPlatInfo, FormatBE));
    plat.SetFormat(t.format);
    return plat;
}

// Writes the pack's info, index and stream entry tables, plus the texture records if withTextures
// is set. Without them the container describes a streaming pack, whose records travel with each
// streamed texture instead (StreamedTextureEntry).
void HeaderContainer(ChunkWriter &w, const TexturePackDesc &pack, bool withTextures)
{
    std::vector<TextureDesc> textures = Sorted(pack);
    // Both lists are in hash order, so placed[i] belongs to textures[i]. The order of
    // pack.textures would not match.
    std::vector<PlacedTexture> placed = PlaceTextures(pack);
    w.Begin(BCHUNK_TEXTURE_PACK_HEADER);
    if (pack.header)
    {
        TexturePackHeader header{};
        header.Version = 1;
        strncpy(header.Name, pack.name.c_str(), sizeof(header.Name) - 1);
        strncpy(header.Filename, pack.filename.c_str(), sizeof(header.Filename) - 1);
        header.FilenameHash = bStringHash(pack.filename.c_str());
        Records(w, BCHUNK_TEXTURE_PACK_INFO, std::vector<TexturePackHeader>{header});
    }
    std::vector<TextureIndexEntry> index;
    for (const TextureDesc &t : textures)
        index.push_back(TextureIndexEntry{TextureHashOf(t), nullptr});
    Records(w, BCHUNK_TEXTURE_INDEX, index);
    std::vector<uint32_t> stream;
    for (const TextureDesc &t : textures)
    {
        // Six words for each texture, of which the hash alone is filled in; offset and size fields
        // stay zero.
        uint32_t entry[6] = {TextureHashOf(t), 0, 0, 0, 0, 0};
        stream.insert(stream.end(), entry, entry + 6);
    }
    Records(w, BCHUNK_TEXTURE_STREAM_ENTRIES, stream);
    if (withTextures)
    {
        std::vector<TextureInfo> infos;
        std::vector<TextureInfoPlatInfo> plats;
        for (size_t i = 0; i < textures.size(); ++i)
        {
            infos.push_back(Info(textures[i], placed[i].imagePlacement, placed[i].palettePlacement));
            plats.push_back(Plat(textures[i]));
        }
        // Extra blank records make the platform table longer than the info table, so the two
        // counts can differ on purpose.
        for (int i = 0; i < pack.extraPlatRecords; ++i)
            plats.push_back(TextureInfoPlatInfo{});
        Records(w, BCHUNK_TEXTURE_INFOS, infos);
        Records(w, BCHUNK_TEXTURE_PLAT_INFOS, plats);
    }
    w.End();
}

void VRAMData(ChunkWriter &w, const TexturePackDesc &pack)
{
    TextureVRAMDataHeader header{};
    header.Version = 1;
    // By default this is the same filename hash as in the pack header, which ties the data to its
    // pack. A non-zero vramFilenameHash replaces it here alone, so header and data then disagree.
    header.FilenameHash = pack.vramFilenameHash ? pack.vramFilenameHash : bStringHash(pack.filename.c_str());
    w.Begin(BCHUNK_TEXTURE_VRAM_DATA);
    Records(w, kVRAMHeaderChild, std::vector<TextureVRAMDataHeader>{header});
    // A child with one zero word stands between the header and the data, so a reader must find the
    // data by its id and not as the second child.
    w.Begin(kVRAMSkippedChild).Word(0).End();
    // The texel data starts at a multiple of 128 bytes, stricter than the 16 of the tables; the
    // placements in the texture records count from that start, after the padding.
    Records(w, kVRAMDataChild, TexturePackData(pack), 128);
    w.End();
}
} // namespace

// An explicit nameHash wins over the name; 0 stands for "not given", so a hash of 0 cannot be
// forced. Sorting, index, records and placements all take the hash from here and so stay
// consistent.
uint32_t TextureHashOf(const TextureDesc &t)
{
    return t.nameHash != 0 ? t.nameHash : bStringHash(t.name.c_str());
}

TextureDesc SolidTexture(const std::string &name, uint16_t size, uint8_t r, uint8_t g, uint8_t b)
{
    GXRgbaImage picture;
    picture.width = size;
    picture.height = size;
    // The cast makes the product unsigned 32-bit. Two uint16_t would be multiplied as int, which
    // overflows from a size of 46341 on.
    for (uint32_t i = 0; i < uint32_t(size) * size; ++i)
    {
        picture.pixels.insert(picture.pixels.end(), {r, g, b, 255});
    }
    TextureDesc t;
    t.name = name;
    t.format = 0x5; // RGB5A3
    t.width = size;
    t.height = size;
    t.image = GXEncodeLevel(t.format, picture);
    return t;
}

// Draws a grid: a texel takes the line colour where its column or its row is a multiple of period.
// With size 32 and period 8 the lines lie at 0, 8, 16 and 24, so the first row and column are
// always lines.
TextureDesc PatternTexture(const std::string &name, uint16_t size, const uint8_t base[3], const uint8_t line[3],
                           int period)
{
    GXRgbaImage picture;
    picture.width = size;
    picture.height = size;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            // The test of period comes first because the remainder by zero is undefined; a period
            // of 0 or less gives a plain texture in the base colour.
            const bool onLine = period > 0 && (x % uint32_t(period) == 0 || y % uint32_t(period) == 0);
            const uint8_t *c = onLine ? line : base;
            picture.pixels.insert(picture.pixels.end(), {c[0], c[1], c[2], 255});
        }
    TextureDesc t;
    t.name = name;
    t.format = 0x5; // RGB5A3
    t.width = size;
    t.height = size;
    t.image = GXEncodeLevel(t.format, picture);
    return t;
}

// Calls rgba once for each texel, row by row from the top. The callback must return at least four
// bytes, in the order red, green, blue, alpha; further ones are ignored.
TextureDesc PictureTexture(const std::string &name, uint16_t width, uint16_t height,
                           std::vector<uint8_t> (*rgba)(int x, int y))
{
    GXRgbaImage picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::vector<uint8_t> texel = rgba(x, y);
            picture.pixels.insert(picture.pixels.end(), texel.begin(), texel.begin() + 4);
        }
    return ImageTexture(name, picture);
}

// Encodes a single level at the picture's own size. Width and height are stored in 16 bits, so
// each must stay below 65536.
TextureDesc ImageTexture(const std::string &name, const GXRgbaImage &picture, uint32_t format)
{
    TextureDesc t;
    t.name = name;
    t.format = format;
    t.width = static_cast<uint16_t>(picture.width);
    t.height = static_cast<uint16_t>(picture.height);
    t.image = GXEncodeLevel(t.format, picture);
    return t;
}

// Makes an 8 x 8 texture whose texels run through the palette in order and start again at its end:
// with 16 entries, texel 17 (column 1 of row 2, from 0) uses entry 1. There must be at least one
// entry, and entries past the 64th are stored but used by no texel.
TextureDesc PaletteTexture(const std::string &name, uint32_t format, const std::vector<uint16_t> &entries)
{
    TextureDesc t;
    t.name = name;
    t.format = format;
    t.width = 8;
    t.height = 8;
    std::vector<uint16_t> indices(64);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i % entries.size());
    t.image = GXEncodeIndices(format, t.width, t.height, indices);
    for (uint16_t e : entries)
    {
        // High byte first, the big-endian order the GameCube's GX hardware reads: 0x8123 is stored
        // as 81 23.
        t.palette.push_back(static_cast<uint8_t>(e >> 8));
        t.palette.push_back(static_cast<uint8_t>(e));
    }
    return t;
}

// Lays the textures out one after another in hash order, each image and each palette at a multiple
// of 32 bytes. An image of 100 bytes with a palette of 32 is placed at 0, its palette at 128 and
// the next image at 160. TexturePackData puts the bytes where this function says, so the records
// and the data agree.
std::vector<PlacedTexture> PlaceTextures(const TexturePackDesc &pack)
{
    std::vector<PlacedTexture> placed;
    int32_t at = 0;
    for (const TextureDesc &t : Sorted(pack))
    {
        PlacedTexture p;
        p.hash = TextureHashOf(t);
        // A texture with a forced placement takes no room: the running offset stays as it was, and
        // the next texture goes where this one would have gone.
        if (t.imagePlacement >= 0)
        {
            // Recorded only: the pack data holds nothing there.
            p.imagePlacement = t.imagePlacement;
            p.palettePlacement = -1;
            placed.push_back(p);
            continue;
        }
        p.imagePlacement = at;
        int32_t end = at + static_cast<int32_t>(t.image.size());
        // Adding 31 and clearing the low five bits rounds up to a multiple of 32 and leaves an
        // exact multiple alone: 100 becomes 128, and 128 stays 128.
        p.palettePlacement = t.palette.empty() ? -1 : (end + 31) & ~31;
        if (!t.palette.empty())
            end = p.palettePlacement + static_cast<int32_t>(t.palette.size());
        at = (end + 31) & ~31;
        placed.push_back(p);
    }
    return placed;
}

std::vector<uint8_t> TexturePackData(const TexturePackDesc &pack)
{
    std::vector<uint8_t> data;
    std::vector<PlacedTexture> placed = PlaceTextures(pack);
    std::vector<TextureDesc> textures = Sorted(pack);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        auto put = [&](int32_t at, const std::vector<uint8_t> &bytes) {
            // A placement of -1 means there is no palette. An empty image has nothing to copy
            // either, and its data pointer may be null.
            if (at < 0 || bytes.empty())
                return;
            // Growing with zeros also fills the gap between the end of the last item and the
            // aligned start of this one.
            if (data.size() < size_t(at) + bytes.size())
                data.resize(size_t(at) + bytes.size(), 0);
            memcpy(data.data() + at, bytes.data(), bytes.size());
        };
        // Must match PlaceTextures, which reserved no room for these; writing the image at its
        // forced offset could overwrite another texture or grow the data to that offset.
        if (textures[i].imagePlacement >= 0)
            continue;
        put(placed[i].imagePlacement, textures[i].image);
        put(placed[i].palettePlacement, textures[i].palette);
    }
    data.resize((data.size() + 31) & ~size_t(31), 0);
    return data;
}

// Writes a whole pack in one container, header tables first. With vramData off the texel data is
// left out, though the records still carry the placements it would have.
std::vector<uint8_t> TexturePackChunk(const TexturePackDesc &pack)
{
    ChunkWriter w;
    w.Begin(BCHUNK_TEXTURE_PACK);
    HeaderContainer(w, pack, true);
    if (pack.vramData)
        VRAMData(w, pack);
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> StreamingTexturePackHeaderChunk(const TexturePackDesc &pack)
{
    ChunkWriter w;
    HeaderContainer(w, pack, false);
    return w.Bytes();
}

std::vector<uint8_t> TextureVRAMDataChunk(const TexturePackDesc &pack)
{
    ChunkWriter w;
    VRAMData(w, pack);
    return w.Bytes();
}

// Writes three flat tables: header, animations, frames. The frames of all animations follow one
// another in the order of anims, so with animations of 3 and 2 frames the second one's frames are
// entries 3 and 4.
std::vector<uint8_t> TextureAnimPackChunk(const std::vector<TextureAnimDesc> &anims, int version)
{
    TextureAnimPackHeader header{};
    header.Version = version;
    std::vector<TextureAnim> table;
    std::vector<TextureAnimEntry> entries;
    for (const TextureAnimDesc &a : anims)
    {
        TextureAnim anim{};
        strncpy(anim.Name, a.name.c_str(), sizeof(anim.Name) - 1);
        anim.NameHash = bStringHash(a.name.c_str());
        // The override changes the recorded count alone. The frame table still gets every name in
        // a.frames, so an override that differs shifts where a reader summing the counts looks for
        // the later animations.
        anim.NumFrames = a.numFramesOverride >= 0 ? a.numFramesOverride : static_cast<int32_t>(a.frames.size());
        anim.FramesPerSecond = a.framesPerSecond;
        anim.TimeBase = a.timeBase;
        anim.Valid = 1;
        table.push_back(anim);
        for (const std::string &frame : a.frames)
        {
            TextureAnimEntry entry{};
            entry.NameHash = bStringHash(frame.c_str());
            entries.push_back(entry);
        }
    }
    ChunkWriter w;
    w.Begin(BCHUNK_TEXTURE_ANIM_PACK);
    Records(w, kAnimHeaderChild, std::vector<TextureAnimPackHeader>{header});
    Records(w, kAnimTableChild, table);
    Records(w, kAnimEntryChild, entries);
    w.End();
    return w.Bytes();
}

// Lays one streamed texture out as image, palette, padding, then the two records. The records end
// the buffer, so a reader can find them by counting back from its size without knowing the image's
// size.
std::vector<uint8_t> StreamedTextureEntry(const TextureDesc &texture, int32_t placement)
{
    std::vector<uint8_t> entry = texture.image;
    int32_t palettePlacement = -1;
    if (!texture.palette.empty())
    {
        // The palette follows the image directly, without the 32-byte rounding of PlaceTextures:
        // an image of 128 bytes at placement 256 has its palette at 384.
        palettePlacement = placement + static_cast<int32_t>(entry.size());
        entry.insert(entry.end(), texture.palette.begin(), texture.palette.end());
    }
    // Rounds up to 4 bytes before the records are appended; padding added after them would move
    // them away from the end.
    entry.resize((entry.size() + 3) & ~size_t(3), 0);
    TextureInfo info = Info(texture, placement, palettePlacement);
    TextureInfoPlatInfo plat = Plat(texture);
    const uint8_t *i = reinterpret_cast<const uint8_t *>(&info);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&plat);
    entry.insert(entry.end(), i, i + sizeof(info));
    entry.insert(entry.end(), p, p + sizeof(plat));
    return entry;
}

namespace
{
// Unlike textures, solids have no explicit hash; the name alone decides the order.
std::vector<SolidDesc> SortedSolids(const SolidListDesc &list)
{
    std::vector<SolidDesc> solids = list.solids;
    std::stable_sort(solids.begin(), solids.end(), [](const SolidDesc &a, const SolidDesc &b) {
        return bStringHash(a.name.c_str()) < bStringHash(b.name.c_str());
    });
    return solids;
}

void WriteSolidListHeader(ChunkWriter &w, const SolidListDesc &list)
{
    std::vector<SolidDesc> solids = SortedSolids(list);
    w.Begin(BCHUNK_SOLID_LIST_HEADER);
    eSolidListHeader header{};
    header.Version = 1;
    // An override of 0 or more replaces the count in the header, while the index below still lists
    // every solid.
    header.NumSolids = list.numSolidsOverride >= 0 ? list.numSolidsOverride : static_cast<int32_t>(solids.size());
    strncpy(header.Filename, list.filename.c_str(), sizeof(header.Filename) - 1);
    header.MaxSolidChunkByteAlignment = 32;
    header.PermChunkByteOffset = list.permOffset;
    header.PermChunkByteSize = list.permSize;
    Records(w, BCHUNK_SOLID_LIST_INFO, std::vector<eSolidListHeader>{header});
    std::vector<eSolidIndexEntry> index;
    for (const SolidDesc &s : solids)
        index.push_back({bStringHash(s.name.c_str()), nullptr});
    Records(w, BCHUNK_SOLID_INDEX, index);
    if (list.streamTable)
    {
        std::vector<eStreamingEntry> stream;
        for (size_t i = 0; i < solids.size(); ++i)
        {
            // Stream entries go with the solids by sorted position, not by their order in
            // list.solids. Solids past the end of streamEntries get a default entry.
            StreamedEntryDesc e = i < list.streamEntries.size() ? list.streamEntries[i] : StreamedEntryDesc{};
            stream.push_back({bStringHash(solids[i].name.c_str()), e.offset, e.size, e.uncompressedSize, 0, e.flags, 0,
                              0});
        }
        Records(w, BCHUNK_SOLID_STREAM_ENTRIES, stream);
    }
    w.Begin(BCHUNK_SOLID_LIST_PLAT).End();
    w.End();
}

// The platform chunk of real geometry: the record with the vertex arrays' offsets, the strip
// entries (offsets from the strip data's start, as on disc) and the strip data.
void WriteSolidGeometry(ChunkWriter &w, const MeshSolidDesc &mesh)
{
    // The layout fixes where each strip and each of the four vertex arrays starts in data.bytes.
    // The platform record, the strip entries and the data must all come from this one result, or
    // the offsets point at the wrong bytes.
    const MeshStripData data = LayOutMeshStrips(mesh);
    w.Begin(BCHUNK_SOLID_PLAT);
    eSolidPlatInfo plat{};
    plat.Version.Set(1);
    plat.StripFlags.Set(mesh.stripFlags);
    plat.NumStrips.Set(static_cast<uint16_t>(mesh.strips.size()));
    plat.NumIdxClrTable.Set(data.lastColour);
    plat.SizeofStripData.Set(static_cast<uint32_t>(data.bytes.size()));
    for (int k = 0; k < 4; ++k)
        plat.DataOffset[k].Set(data.arrayAt[k]);
    Records(w, BCHUNK_SOLID_PLAT_INFO, std::vector<eSolidPlatInfo>{plat});
    std::vector<eStripEntry> strips;
    for (size_t i = 0; i < mesh.strips.size(); ++i)
        strips.push_back(MeshStripEntry(mesh.strips[i], data.stripAt[i]));
    Records(w, BCHUNK_SOLID_STRIPS, strips);
    // GX display lists have to start at a multiple of 32 bytes, hence the wider alignment.
    Records(w, BCHUNK_SOLID_STRIP_DATA, data.bytes, 32);
    w.End();
}

// Writes one solid: its info record, the optional texture, light material and marker tables, then
// the platform chunk. That chunk holds real geometry if there is any, else made-up strips, and is
// left out if platform is off.
void WriteSolid(ChunkWriter &w, const SolidDesc &desc)
{
    w.Begin(BCHUNK_SOLID);
    eSolid solid{};
    solid.Version = 1;
    solid.Flags = desc.flags;
    solid.NameHash = bStringHash(desc.name.c_str());
    int numTextures = desc.numTexturesOverride >= 0 ? desc.numTexturesOverride : static_cast<int>(desc.textures.size());
    solid.NumTextureTableEntries = static_cast<int8_t>(numTextures);
    solid.NumLightMaterials = static_cast<int8_t>(desc.lightMaterials.size());
    // Real geometry brings its own bounding box, which takes precedence over the one in desc.
    const float *boxMin = desc.geometry ? desc.geometry->boxMin : desc.boxMin;
    const float *boxMax = desc.geometry ? desc.geometry->boxMax : desc.boxMax;
    solid.AABBMinX = boxMin[0];
    solid.AABBMinY = boxMin[1];
    solid.AABBMinZ = boxMin[2];
    solid.AABBMaxX = boxMax[0];
    solid.AABBMaxY = boxMax[1];
    solid.AABBMaxZ = boxMax[2];
    // Real geometry gets an identity pivot, so it is not moved. Without geometry the matrix stays
    // zero but for an x of 5 and a w of 1 in its last row, and so is no usable transform for
    // drawing.
    if (desc.geometry)
    {
        for (int i = 0; i < 4; ++i)
            solid.PivotMatrix[i][i] = 1.0f;
    }
    else
    {
        solid.PivotMatrix.v3.x = 5.0f;
        solid.PivotMatrix.v3.w = 1.0f;
    }
    strncpy(solid.Name, desc.name.c_str(), sizeof(solid.Name) - 1);
    Records(w, BCHUNK_SOLID_INFO, std::vector<eSolid>{solid});
    std::vector<eTextureEntry> textures;
    for (const std::string &t : desc.textures)
        textures.push_back({bStringHash(t.c_str()), nullptr});
    // Here an empty table means no chunk at all, whereas Records by itself would write an empty
    // one. The same goes for light materials and markers.
    if (!textures.empty())
        Records(w, BCHUNK_SOLID_TEXTURES, textures, 4);
    std::vector<eLightMaterialEntry> lights;
    for (const std::string &l : desc.lightMaterials)
        lights.push_back({bStringHash(l.c_str()), nullptr});
    if (!lights.empty())
        Records(w, BCHUNK_SOLID_LIGHT_MATERIALS, lights, 4);
    std::vector<ePositionMarker> markers;
    for (size_t i = 0; i < desc.markers.size(); ++i)
    {
        ePositionMarker m{};
        m.NameHash = bStringHash(desc.markers[i].c_str());
        // The marker's place in the list is kept as its parameter, which tells apart markers that
        // share a name.
        m.iParam0 = static_cast<int32_t>(i);
        // Markers with a position get an identity matrix with the position in row 3, the
        // translation row. Those past the end of markerPositions keep an all-zero matrix.
        if (i < desc.markerPositions.size())
        {
            for (int k = 0; k < 4; ++k)
                m.Matrix[k][k] = 1.0f;
            for (int k = 0; k < 3; ++k)
                m.Matrix[3][k] = desc.markerPositions[i][k];
        }
        markers.push_back(m);
    }
    if (!markers.empty())
        Records(w, BCHUNK_SOLID_POSITION_MARKERS, markers);
    if (desc.platform && desc.geometry)
        WriteSolidGeometry(w, *desc.geometry);
    else if (desc.platform)
    {
        w.Begin(BCHUNK_SOLID_PLAT);
        eSolidPlatInfo plat{};
        plat.Version.Set(1);
        // The count can be forced away from the number of strip entries written below.
        plat.NumStrips.Set(static_cast<uint16_t>(desc.numStripsOverride >= 0 ? desc.numStripsOverride
                                                                              : static_cast<int>(desc.strips.size())));
        plat.SizeofStripData.Set(desc.stripDataSize);
        Records(w, BCHUNK_SOLID_PLAT_INFO, std::vector<eSolidPlatInfo>{plat});
        std::vector<eStripEntry> strips;
        for (const SolidStripDesc &d : desc.strips)
        {
            eStripEntry e{};
            e.DataOffset.Set(d.dataOffset);
            e.DataSize.Set(d.dataSize);
            e.TextureNumber = d.textureNumber;
            e.LightMaterialIndex = d.lightMaterialIndex;
            e.NumVerts = 3;
            strips.push_back(e);
        }
        Records(w, BCHUNK_SOLID_STRIPS, strips);
        // The strip data is a counting pattern: each byte holds the low 8 bits of its own offset,
        // so offset 0x105 holds 5 and a misplaced pointer shows in the bytes it reads. It is no
        // drawable display list.
        std::vector<uint8_t> data(desc.stripDataSize);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i);
        Records(w, BCHUNK_SOLID_STRIP_DATA, data, 32);
        w.End();
    }
    w.End();
}
} // namespace

// Each header is followed by its own solids in the order they were given. The index inside the
// header is sorted, so the two orders may differ.
std::vector<uint8_t> SolidListChunk(const std::vector<SolidListDesc> &headers)
{
    ChunkWriter w;
    w.Begin(BCHUNK_SOLID_LIST);
    for (const SolidListDesc &list : headers)
    {
        WriteSolidListHeader(w, list);
        for (const SolidDesc &s : list.solids)
            WriteSolid(w, s);
    }
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> SolidListHeaderChunk(const SolidListDesc &header)
{
    ChunkWriter w;
    WriteSolidListHeader(w, header);
    return w.Bytes();
}

std::vector<uint8_t> SolidChunk(const SolidDesc &solid)
{
    ChunkWriter w;
    WriteSolid(w, solid);
    return w.Bytes();
}

namespace
{
// The vectors are parallel: index k means the same solid in solids, stored and entries. stored
// holds the bytes as they go into the file, compressed or not.
struct PackLayout
{
    std::vector<SolidDesc> solids; // hash order
    std::vector<std::vector<uint8_t>> stored;
    std::vector<StreamedEntryDesc> entries;
    size_t headerAt = 0;
};

bool Named(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Works out the offset, size and flags of each solid's entry before anything is written, since the
// stream table in the header has to name offsets that lie behind the header itself.
PackLayout LayOut(const SolidPackDesc &pack)
{
    PackLayout l;
    l.solids = SortedSolids(pack.list);
    SolidListDesc list = pack.list;
    list.streamTable = true;
    // Blank entries are enough to measure the header: an entry's size does not depend on its
    // values, so the final header has the same length.
    list.streamEntries.assign(l.solids.size(), StreamedEntryDesc{});
    size_t headerSize = SolidListHeaderChunk(list).size();
    // The size of the container written ahead of the header by StreamingSolidPackFile: two chunk
    // headers of 8 bytes and three words of 4. With a header of 300 bytes the first entry goes at
    // 28 + 300 + 8 = 336, rounded up to 384.
    l.headerAt = 28;
    // The header read takes 8 bytes past the container, and entries start at 128 bytes.
    size_t at = (l.headerAt + headerSize + 8 + 127) & ~size_t(127);
    l.stored.resize(l.solids.size());
    l.entries.resize(l.solids.size());
    // Goes from the highest hash down, so the file holds the solids in the reverse of the table's
    // order. StreamingSolidPackFile has to use the same direction. Testing before the decrement
    // ends the unsigned loop at 0 and copes with an empty list.
    for (size_t k = l.solids.size(); k-- > 0;)
    {
        std::vector<uint8_t> chunk = SolidChunk(l.solids[k]);
        StreamedEntryDesc &e = l.entries[k];
        if (Named(pack.compressed, l.solids[k].name))
        {
            std::vector<uint8_t> packed(LZGetMaxCompressedSize(static_cast<unsigned>(chunk.size())));
            int n = LZCompress(chunk.data(), static_cast<unsigned>(chunk.size()), packed.data(),
                               static_cast<unsigned>(packed.size()));
            // The buffer was allocated for the worst case; this cuts it to the bytes LZCompress
            // reported, which is the size recorded in the entry.
            packed.resize(static_cast<size_t>(n));
            // Flag 1 marks an entry as compressed. uncompressedSize is set in both cases, and
            // equals the stored size for a plain entry unless sizeOverride changes that.
            e.flags = 1;
            e.uncompressedSize = static_cast<int32_t>(chunk.size());
            l.stored[k] = packed;
        }
        else
        {
            e.uncompressedSize = static_cast<int32_t>(chunk.size());
            l.stored[k] = chunk;
        }
        e.offset = static_cast<uint32_t>(at);
        e.size = static_cast<int32_t>(l.stored[k].size());
        // Overrides change what the table says, not what is stored or where. If a name is listed
        // more than once, the last one counts.
        for (const auto &o : pack.sizeOverride)
            if (o.first == l.solids[k].name)
                e.size = o.second;
        for (const auto &o : pack.offsetOverride)
            if (o.first == l.solids[k].name)
                e.offset = o.second;
        // Advances by the bytes really stored and not by e.size, so a forced size or offset leaves
        // the other solids' places intact.
        at = (at + l.stored[k].size() + 127) & ~size_t(127);
    }
    return l;
}
} // namespace

// Writes the leading container, the header with its filled-in stream table, 8 zero bytes and then
// the solids. It computes positions afresh from the file's size, and they match the table because
// the steps and roundings are those of LayOut.
std::vector<uint8_t> StreamingSolidPackFile(const SolidPackDesc &pack)
{
    PackLayout l = LayOut(pack);
    SolidListDesc list = pack.list;
    list.streamTable = true;
    list.streamEntries = l.entries;
    ChunkWriter w;
    // This container must stay 28 bytes long, or l.headerAt has to change with it.
    w.Begin(0x80000011);
    w.Begin(0x00000012).Word(1).Word(2).Word(3).End();
    w.End();
    std::vector<uint8_t> file = w.Bytes();
    std::vector<uint8_t> header = SolidListHeaderChunk(list);
    file.insert(file.end(), header.begin(), header.end());
    file.resize(file.size() + 8, 0);
    for (size_t k = l.solids.size(); k-- > 0;)
    {
        size_t at = (file.size() + 127) & ~size_t(127);
        file.resize(at, 0);
        file.insert(file.end(), l.stored[k].begin(), l.stored[k].end());
    }
    file.resize((file.size() + 127) & ~size_t(127), 0);
    return file;
}

// Gives the offset as the table records it, overrides included. An unknown name gives 0, which the
// layout itself never assigns since entries start at 128 or later. Each call lays out the whole
// pack again, compression included.
uint32_t StreamingSolidPackOffset(const SolidPackDesc &pack, const std::string &name)
{
    PackLayout l = LayOut(pack);
    for (size_t k = 0; k < l.solids.size(); ++k)
        if (l.solids[k].name == name)
            return l.entries[k].offset;
    return 0;
}

LoadedChunks::LoadedChunks(const std::vector<uint8_t> &bytes, bool load) : mSize(bytes.size())
{
    // The global new takes game memory, below 4 GB.
    mBlock = new unsigned char[mSize + 128];
    // Rounds up to a multiple of 128, which moves the start by at most 127 bytes; the 128 spare
    // bytes make room for that. Padding counted from the buffer's start thereby becomes real
    // alignment in memory.
    mData = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(mBlock) + 127) & ~uintptr_t(127));
    if (mSize)
        memcpy(mData, bytes.data(), mSize);
    if (load)
        Load();
}

LoadedChunks::~LoadedChunks()
{
    // Has to come before the delete, as unloading is handed the chunks in this block. After an
    // explicit Unload it does nothing.
    Unload();
    delete[] mBlock;
}

// A second call while loaded does nothing, so the chunks are not registered twice. Loading again
// after Unload passes the same block, not a new copy of the original bytes.
void LoadedChunks::Load()
{
    if (mLoaded)
        return;
    LoadChunks(First(), Size(), "test chunks");
    mLoaded = true;
}

void LoadedChunks::Unload()
{
    if (!mLoaded)
        return;
    UnloadChunks(First(), Size(), "test chunks");
    mLoaded = false;
}
} // namespace testsupport
