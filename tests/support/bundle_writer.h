#pragma once
// Bundles (resource files) for tests and fuzz seeds: chunk files whose chunks carry their index in
// their first data word, with ids that the chunk-loader registry holds, ids of the older loader
// table, padding and nesting; the same files as ".LZC" compressed containers; and the names of
// the auxiliary-memory ("_VM_NGC") files.
#include "data/compressed_container.h"
#include "support/chunk_writer.h"
#include "support/lz_writer.h"
#include "support/minimap_tile_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
// Ids the game's dispatch knows: one of the chunk-loader registry, some of the older loader table
// (the sun, one the table's last entry accepts, the collision packs) and one no loader handles.
constexpr uint32_t kBundleRegisteredId = 0x0003A100; // the minimap's tiles
constexpr uint32_t kBundleOlderId = 0x00034202;      // the sun
constexpr uint32_t kBundleStubId = 0x00034A07;
constexpr uint32_t kBundleCollisionPackId = 0x0003B801;
constexpr uint32_t kBundleUnhandledId = 0x00012345;
constexpr uint32_t kBundleNestedId = 0x80012346; // a nested id no loader handles

// A data chunk whose first word is index, padded with dataSize - 4 bytes.
inline ChunkWriter &IndexedChunk(ChunkWriter &w, uint32_t id, uint32_t index, size_t dataSize = 4)
{
    w.Begin(id).Word(index);
    for (size_t i = 4; i < dataSize; ++i)
        w.Byte(static_cast<uint8_t>(index + i));
    return w.End();
}

inline std::vector<uint8_t> IndexedChunks(uint32_t id, int count, size_t dataSize = 4)
{
    ChunkWriter w;
    for (int i = 0; i < count; ++i)
        IndexedChunk(w, id, static_cast<uint32_t>(i), dataSize);
    return w.Bytes();
}

// The index a chunk of IndexedChunk carries.
inline uint32_t ChunkIndex(const void *chunk)
{
    const uint8_t *data = static_cast<const uint8_t *>(chunk) + 8;
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

// A registered chunk as its loader takes it: one minimap tile.
inline void SampleTile(ChunkWriter &w, int index)
{
    MiniMapTileSpec tile;
    tile.texture = MiniMapChopTexture("SAMPLE_MAP", index);
    tile.size = 8;
    const std::vector<uint8_t> chunk = MiniMapTileChunk(tile);
    w.Bytes(chunk.data(), chunk.size());
}

// A bundle as the resource loader meets them: a registered chunk, older-table chunks, a chunk
// whose data is aligned to 128 bytes by padding, and a nested chunk holding more of both.
inline std::vector<uint8_t> SampleBundle()
{
    ChunkWriter w;
    SampleTile(w, 0);
    IndexedChunk(w, kBundleOlderId, 1, 13);
    w.Align(128);
    IndexedChunk(w, kBundleCollisionPackId, 2, 64);
    IndexedChunk(w, kBundleStubId, 3);
    w.Begin(kBundleNestedId);
    SampleTile(w, 4);
    w.Align(16);
    IndexedChunk(w, kBundleOlderId, 5, 7);
    w.End();
    return w.Bytes();
}

// The ".LZC" form of a bundle: the compressed container the game's compressors write.
inline LZBytes LZCFile(const std::vector<uint8_t> &bundle)
{
    return LZEncode(LZCompress, bundle);
}

// The name of an auxiliary-memory bundle: "TRACKS\L4RA" gives "TRACKS\L4RA_VM_NGC.BUN", or
// ".LZC" when it is compressed.
inline std::string VMFileName(const std::string &base, bool compressed)
{
    return base + "_VM_NGC" + (compressed ? ".LZC" : ".BUN");
}
} // namespace testsupport
