#pragma once
// Builds the world effect chunks for tests and fuzz seeds: effect libraries with their trigger
// spheres (0x3BC00) and texture page ranges (0x3BD00), little-endian as on disc, the payload at
// the first 16-byte boundary after the chunk header (the buffer itself 16-byte aligned).
// Header-only, so the fuzz targets can use it.
#include "support/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
struct WorldFXTriggerDesc
{
    float radius = 10.0f;
    float pos[3] = {0.0f, 0.0f, 0.0f};
    float resetTime = 1.0f;
    uint16_t probability = 0xFFFF;
};

struct EmitterLibraryDesc
{
    uint32_t groupKey = 0;
    uint16_t section = 1;
    float pos[3] = {0.0f, 0.0f, 0.0f}; // row 3 of an identity LocalWorld
    std::vector<WorldFXTriggerDesc> triggers;
};

inline void WriteWorldFXTrigger(ChunkWriter &w, const WorldFXTriggerDesc &t)
{
    w.Word(0).Word(0).Word(0).Float(t.radius);
    w.Float(t.pos[0]).Float(t.pos[1]).Float(t.pos[2]).Word(0);
    w.Float(t.resetTime).Half(t.probability).Byte(0).Byte(0).Word(0).Word(0);
}

inline void WriteEmitterLibrary(ChunkWriter &w, const EmitterLibraryDesc &lib)
{
    w.Word(lib.groupKey).Word(0).Half(lib.section).Half(static_cast<uint16_t>(lib.triggers.size())).Word(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            w.Float(row == col ? 1.0f : 0.0f);
    w.Float(lib.pos[0]).Float(lib.pos[1]).Float(lib.pos[2]).Float(1.0f);
    for (const WorldFXTriggerDesc &t : lib.triggers)
        WriteWorldFXTrigger(w, t);
}

// Writes the real number of libraries into the header.
constexpr int kRealLibraryCount = -0x7FFFFFFF - 1;

// One 0x3BC00 chunk; count, when given, is written into the header in place of the real one.
inline std::vector<uint8_t> EmitterLibraryChunk(const std::vector<EmitterLibraryDesc> &libs, int section = 1,
                                                int count = kRealLibraryCount)
{
    ChunkWriter w;
    w.Begin(0x0003BC00).Word(0).Word(0); // to the 16-byte boundary
    w.Word(0).Word(1).Word(static_cast<uint32_t>(count == kRealLibraryCount ? static_cast<int>(libs.size()) : count));
    w.Word(static_cast<uint32_t>(section));
    for (const EmitterLibraryDesc &lib : libs)
        WriteEmitterLibrary(w, lib);
    w.End();
    return w.Bytes();
}

struct TexturePageRangeDesc
{
    float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
    uint32_t flags = 0;
    uint32_t textureHash = 0;
};

inline std::vector<uint8_t> TexturePageChunk(const std::vector<TexturePageRangeDesc> &ranges)
{
    ChunkWriter w;
    w.Begin(0x0003BD00).Word(0).Word(0);
    for (const TexturePageRangeDesc &r : ranges)
        w.Float(r.u0).Float(r.u1).Float(r.v0).Float(r.v1).Word(r.flags).Word(r.textureHash).Word(0).Word(0);
    w.End();
    return w.Bytes();
}
} // namespace testsupport
