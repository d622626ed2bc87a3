#pragma once
// Writes sun chunks (0x34202) as a track bundle carries them: an 8-byte header, zero padding up to
// the first 16-byte boundary (counted from the start of the buffer, which callers place 16-aligned),
// then 272-byte records in little-endian order.
#include "support/chunk_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct SunLayerDesc
{
    int32_t texture = 0;
    int32_t alphaType = 0;
    float intensityScale = 0.0f;
    float size = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    uint8_t colour[4] = {255, 255, 255, 0};
    int32_t angle = 0;
    float sweepAngleAmount = 0.0f;
};

struct SunRecordDesc
{
    int32_t version = 2;
    std::string name = "MIDDAY";
    uint32_t nameHash = 0; // bStringHash(name), filled in by the caller
    float position[3] = {0.0f, 0.0f, 0.0f};
    float carShadowPosition[3] = {0.0f, 0.0f, 0.0f};
    SunLayerDesc layers[6];
};

// base: the offset of the chunk in the final buffer, for the padding; extraBytes: trailing bytes
// after the records (short of a whole record).
inline std::vector<uint8_t> SunChunk(const std::vector<SunRecordDesc> &records, size_t base = 0,
                                     size_t extraBytes = 0)
{
    ChunkWriter w;
    w.Begin(0x00034202);
    const size_t dataStart = base + 8;
    for (size_t pad = (16 - dataStart % 16) % 16; pad > 0; --pad)
        w.Byte(0);
    for (const SunRecordDesc &r : records)
    {
        w.Word(static_cast<uint32_t>(r.version)).Word(r.nameHash).String(r.name, 24);
        for (float f : r.position)
            w.Float(f);
        for (float f : r.carShadowPosition)
            w.Float(f);
        for (const SunLayerDesc &l : r.layers)
        {
            w.Word(static_cast<uint32_t>(l.texture)).Word(static_cast<uint32_t>(l.alphaType));
            w.Float(l.intensityScale).Float(l.size).Float(l.offsetX).Float(l.offsetY);
            w.Bytes(l.colour, 4).Word(static_cast<uint32_t>(l.angle)).Float(l.sweepAngleAmount);
        }
    }
    for (size_t i = 0; i < extraBytes; ++i)
        w.Byte(0xEE);
    w.End();
    return w.Bytes();
}
} // namespace testsupport
