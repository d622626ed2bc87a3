/*
 * Turns plain specs into the byte images of four kinds of chunk. Each builder starts a fresh
 * WorldAnimBytes, appends its records field by field and hands the bytes to DataChunk with the
 * chunk's id. The order of the writer calls is the record layout, so a call added, dropped or
 * moved shifts all that follows it. Values go out as given, with no check that ids, indexes or
 * ranges agree.
 */
#pragma once
// Builders of the track's world animation chunks for tests, little-endian as on disc: node
// records (112 bytes), tree markers (80), placed instances (160) and instance entries (16). Each
// chunk's records start at the first 16-byte boundary of its data when the chunk itself lies on
// one (ChunkBuffer with lead 0), as the loaders expect.
#include "support/anim_chunk_writer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{
struct WorldAnimNodeSpec
{
    uint32_t node = 0;
    uint32_t parent = 0;
    uint32_t model = 0;
    uint32_t lodb = 0, lodz = 0;
    uint32_t tree = 0;
    uint32_t anim = 0;
    uint8_t contentFlags = 0; // 1 translation, 2 rotation, 4 scale
    // The default of -1 goes out as the byte 0xFF.
    int8_t parentIndex = -1;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct WorldAnimInstanceSpec
{
    uint32_t id = 0;
    uint32_t tree = 0;
    uint32_t section = 0;
    uint32_t playFlags = 0;
    float speed = 0, masterDelay = 0, loopDelay = 0;
    uint16_t beginRange = 0, endRange = 0;
    uint32_t startTrigger = 0, stopTrigger = 0;
    uint32_t lodb = 0, lodz = 0;
    uint32_t namedRange = 0;
    uint32_t trackNum = 0;
    int16_t trackDir = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class WorldAnimBytes
{
  public:
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void F32(float f)
    {
        // Copies the float's bits, not its value: 1.0f becomes 0x3F800000, written as 00 00 80 3F.
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void Matrix(const float m[16])
    {
        for (int i = 0; i < 16; ++i)
            F32(m[i]);
    }
    std::vector<uint8_t> b = std::vector<uint8_t>(8, 0); // up to the 16-byte boundary
};

// tail adds that many zero bytes after the last record, inside the chunk's data, so the data can
// end off a record boundary.
inline std::vector<uint8_t> WorldAnimNodeChunk(const std::vector<WorldAnimNodeSpec> &nodes, size_t tail = 0)
{
    WorldAnimBytes w;
    for (const WorldAnimNodeSpec &n : nodes)
    {
        // The u suffixes keep the list to one type; a plain 0 among the fields would not compile.
        // These 40 bytes, 8 more and the matrix's 64 make the 112.
        for (uint32_t v : {3u, n.node, n.parent, n.model, n.lodb, n.lodz, 0u, 0u, n.tree, n.anim})
            w.U32(v);
        w.U8(n.contentFlags);
        w.U8(static_cast<uint8_t>(n.parentIndex));
        w.U16(0);
        w.U32(0);
        w.Matrix(n.matrix);
    }
    w.b.insert(w.b.end(), tail, 0);
    return DataChunk(0x00037080, w.b);
}

inline std::vector<uint8_t> WorldAnimMarkerChunk(uint32_t tree)
{
    WorldAnimBytes w;
    w.U32(tree);
    // The tree id and 19 zero words fill the 80 bytes.
    for (int i = 0; i < 19; ++i)
        w.U32(0);
    return DataChunk(0x00037110, w.b);
}

inline std::vector<uint8_t> WorldAnimInstanceChunk(const std::vector<WorldAnimInstanceSpec> &instances)
{
    WorldAnimBytes w;
    for (const WorldAnimInstanceSpec &s : instances)
    {
        for (uint32_t v : {s.id, s.tree, s.section, s.playFlags})
            w.U32(v);
        w.F32(s.speed);
        w.F32(s.masterDelay);
        w.F32(s.loopDelay);
        w.U16(s.beginRange);
        w.U16(s.endRange);
        for (uint32_t v : {s.startTrigger, s.stopTrigger, s.lodb, s.lodz, s.namedRange, 0u, s.trackNum})
            w.U32(v);
        // The cast keeps the bit pattern, so a direction of -1 is stored as 0xFFFF. The zero
        // half-word after it brings the matrix to offset 64 of the record.
        w.U16(static_cast<uint16_t>(s.trackDir));
        w.U16(0);
        w.Matrix(s.matrix);
        for (int i = 0; i < 8; ++i)
            w.F32(0.0f);
    }
    return DataChunk(0x00037090, w.b);
}

// Only the id varies in an entry; the other 12 bytes are zero.
inline std::vector<uint8_t> WorldAnimEntryChunk(const std::vector<uint32_t> &ids)
{
    WorldAnimBytes w;
    for (uint32_t id : ids)
    {
        w.U32(id);
        w.U32(0);
        w.U32(0);
        w.F32(0.0f);
    }
    return DataChunk(0x00037150, w.b);
}
} // namespace testsupport
