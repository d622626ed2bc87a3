#pragma once
// Writes light chunks as track and global bundles carry them, little-endian: a light material
// (0x135200, the 168-byte record is the chunk's data), a flare pack (0x80135100: header 0x135101,
// flares 0x135102) and a light pack (0x80135000: pack 0x135001, box tree 0x135002, lights
// 0x135003). Records of the children start at the first 16-byte boundary of their data, counted
// from the start of the writer's buffer (callers place it 16-aligned, as LoadedChunks does).
#include "support/chunk_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct LightMaterialDesc
{
    std::string name = "DEFAULT";
    uint32_t nameHash = 0; // the caller's bStringHash(name)
    uint32_t version = 3;
    float data[30] = {}; // eLightMaterialData in its order
};

struct FlareDesc
{
    uint32_t nameHash = 0;
    uint32_t colourTint = 0; // as stored: little-endian bytes
    float position[3] = {0.0f, 0.0f, 0.0f};
    float reflectPosZ = 999.0f;
    float direction[3] = {0.0f, 0.0f, -1.0f};
    int8_t type = 0;
    int8_t flags = 0;
    int16_t section = 0;
};

struct FlarePackDesc
{
    uint32_t version = 3;
    std::string name = "FLARES";
    float boxMin[3] = {-100.0f, -100.0f, -100.0f};
    float boxMax[3] = {100.0f, 100.0f, 100.0f};
    uint32_t section = 0;
    int8_t endianSwapped = 0;
    std::vector<FlareDesc> flares;
    int numFlares = -1; // -1: the number of flares written
};

struct AABBNodeDesc
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    int16_t parent = -1;
    int16_t numChildren = 0;
    float extent[3] = {1.0f, 1.0f, 1.0f};
    int16_t children[10] = {};
};

struct LightDesc
{
    uint32_t nameHash = 0;
    uint8_t type = 0, attenuation = 0, shape = 0, state = 0;
    uint32_t excludeNameHash = 0;
    uint32_t colour = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float intensity = 1.0f;
    float farStart = 0.0f, farEnd = 0.0f, falloff = 0.0f;
    int16_t section = 0;
    std::string name = "LIGHT";
};

struct LightPackDesc
{
    int16_t version = 4;
    int32_t section = 0;
    bool withTree = true;
    std::vector<AABBNodeDesc> nodes;
    int totalNodes = -1; // -1: the number of nodes written
    std::vector<LightDesc> lights;
    int numLights = -1; // -1: the number of lights written
};

namespace lightwriter
{
inline void AlignData(ChunkWriter &w)
{
    while (w.Size() % 16 != 0)
        w.Byte(0);
}

inline void Floats(ChunkWriter &w, const float *v, int n)
{
    for (int i = 0; i < n; ++i)
        w.Float(v[i]);
}
} // namespace lightwriter

inline void WriteLightMaterial(ChunkWriter &w, const LightMaterialDesc &m)
{
    w.Begin(0x00135200);
    w.Word(0).Word(0).Word(0); // platform pointer and list node, run time
    w.Word(m.nameHash).Word(m.version).String(m.name, 28);
    lightwriter::Floats(w, m.data, 30);
    w.End();
}

inline void WriteFlarePack(ChunkWriter &w, const FlarePackDesc &p)
{
    const int count = p.numFlares >= 0 ? p.numFlares : static_cast<int>(p.flares.size());
    w.Begin(0x80135100);
    w.Begin(0x00135101);
    lightwriter::AlignData(w);
    w.Word(0).Word(0).Word(p.version).Word(0).String(p.name, 32);
    lightwriter::Floats(w, p.boxMin, 3);
    w.Float(0.0f);
    lightwriter::Floats(w, p.boxMax, 3);
    w.Float(0.0f);
    w.Half(static_cast<uint16_t>(count)).Byte(static_cast<uint8_t>(p.endianSwapped)).Byte(0);
    w.Word(p.section).Word(0).Word(0);
    w.End();
    w.Begin(0x00135102);
    lightwriter::AlignData(w);
    for (const FlareDesc &f : p.flares)
    {
        w.Word(0).Word(0).Word(f.nameHash).Word(f.colourTint);
        lightwriter::Floats(w, f.position, 3);
        w.Float(f.reflectPosZ);
        lightwriter::Floats(w, f.direction, 3);
        w.Byte(static_cast<uint8_t>(f.type)).Byte(static_cast<uint8_t>(f.flags));
        w.Half(static_cast<uint16_t>(f.section));
    }
    w.End();
    w.End();
}

inline void WriteLightPack(ChunkWriter &w, const LightPackDesc &p)
{
    const int nodes = p.totalNodes >= 0 ? p.totalNodes : static_cast<int>(p.nodes.size());
    const int lights = p.numLights >= 0 ? p.numLights : static_cast<int>(p.lights.size());
    w.Begin(0x80135000);
    w.Begin(0x00135001);
    lightwriter::AlignData(w);
    w.Word(0).Word(0).Half(static_cast<uint16_t>(p.version)).Byte(0).Byte(0);
    w.Word(static_cast<uint32_t>(p.section)).Word(0).Word(static_cast<uint32_t>(nodes)).Word(0);
    w.Word(static_cast<uint32_t>(lights));
    w.End();
    if (p.withTree)
    {
        w.Begin(0x00135002);
        lightwriter::AlignData(w);
        w.Word(0).Half(0).Half(0).Half(static_cast<uint16_t>(nodes)).Half(0).Word(0);
        for (const AABBNodeDesc &n : p.nodes)
        {
            lightwriter::Floats(w, n.position, 3);
            w.Half(static_cast<uint16_t>(n.parent)).Half(static_cast<uint16_t>(n.numChildren));
            lightwriter::Floats(w, n.extent, 3);
            for (int16_t c : n.children)
                w.Half(static_cast<uint16_t>(c));
        }
        w.End();
    }
    w.Begin(0x00135003);
    lightwriter::AlignData(w);
    for (const LightDesc &l : p.lights)
    {
        w.Word(l.nameHash).Byte(l.type).Byte(l.attenuation).Byte(l.shape).Byte(l.state);
        w.Word(l.excludeNameHash).Word(l.colour);
        lightwriter::Floats(w, l.position, 3);
        w.Float(l.size);
        lightwriter::Floats(w, l.direction, 3);
        w.Float(l.intensity).Float(l.farStart).Float(l.farEnd).Float(l.falloff);
        w.Half(static_cast<uint16_t>(l.section)).String(l.name, 34);
    }
    w.End();
    w.End();
}

inline std::vector<uint8_t> LightMaterialChunk(const LightMaterialDesc &m)
{
    ChunkWriter w;
    WriteLightMaterial(w, m);
    return w.Bytes();
}

inline std::vector<uint8_t> FlarePackChunk(const FlarePackDesc &p)
{
    ChunkWriter w;
    WriteFlarePack(w, p);
    return w.Bytes();
}

inline std::vector<uint8_t> LightPackChunk(const LightPackDesc &p)
{
    ChunkWriter w;
    WriteLightPack(w, p);
    return w.Bytes();
}
} // namespace testsupport
