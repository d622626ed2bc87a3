#pragma once
// Solids with drawable strips built straight into game memory for the mesh and view tests: the
// eSolid record, its platform record, strip-entry table, texture and light-material tables, and
// the strip data (vertex arrays in the graphics processor's big-endian order, then each strip's
// index stream, display list or skinned vertex records), with every pointer fixed as the loader
// leaves it. One block of pool 0 holds it all; the destructor frees it.
#include "base/memory_pool.h"
#include "render/solids.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{
struct MeshStripDesc
{
    uint16_t flags = 0;
    uint8_t polyGroup = 0;
    int8_t textureNumber = 0;
    int8_t lightMaterialIndex = 0;
    uint8_t format = 2;      // VertexFormat
    uint8_t description = 0; // VertexDescription (0x80: data is a display list)
    uint8_t numVerts = 0;
    std::vector<uint8_t> data; // the strip's bytes: index stream, display list, skinned records
    uint16_t displayListSize = 0;
};

struct MeshSolidDesc
{
    uint32_t nameHash = 0x1234;
    uint16_t stripFlags = 0;
    int8_t numBones = 0;
    std::vector<TextureInfo *> textures;
    std::vector<eLightMaterial *> lightMaterials;
    std::vector<uint8_t> positions, normals, colours, uvs; // big-endian arrays
    std::vector<MeshStripDesc> strips;
    float boxMin[3] = {-1, -1, -1};
    float boxMax[3] = {1, 1, 1};
};

// The strip data of a solid as its platform record points into it: the four vertex arrays
// (positions, normals, colours, texture coordinates) then each strip's bytes, every part at a
// 32-byte boundary. Offsets count from the data's start, as on disc.
struct MeshStripData
{
    std::vector<uint8_t> bytes;
    uint32_t arrayAt[4] = {0, 0, 0, 0};
    std::vector<uint32_t> stripAt;
    // NumIdxClrTable: the index of the colour table's last entry.
    uint16_t lastColour = 0;
};

inline MeshStripData LayOutMeshStrips(const MeshSolidDesc &d)
{
    auto align = [](size_t n) { return (n + 31) & ~size_t(31); };
    MeshStripData out;
    int k = 0;
    for (const std::vector<uint8_t> *a : {&d.positions, &d.normals, &d.colours, &d.uvs})
    {
        out.arrayAt[k++] = static_cast<uint32_t>(out.bytes.size());
        out.bytes.insert(out.bytes.end(), a->begin(), a->end());
        out.bytes.resize(align(out.bytes.size()), 0);
    }
    for (const MeshStripDesc &s : d.strips)
    {
        out.stripAt.push_back(static_cast<uint32_t>(out.bytes.size()));
        out.bytes.insert(out.bytes.end(), s.data.begin(), s.data.end());
        out.bytes.resize(align(out.bytes.size()), 0);
    }
    out.lastColour = static_cast<uint16_t>(d.colours.size() / 4 ? d.colours.size() / 4 - 1 : 0);
    return out;
}

// A strip's entry as the data holds it, DataOffset the given value.
inline eStripEntry MeshStripEntry(const MeshStripDesc &s, uint32_t dataOffset)
{
    eStripEntry e{};
    e.DataOffset.Set(dataOffset);
    e.DataSize.Set(static_cast<uint16_t>(s.data.size()));
    e.Flags.Set(s.flags);
    e.NumVerts = s.numVerts;
    e.PolyGroupNumber = s.polyGroup;
    e.TextureNumber = s.textureNumber;
    e.LightMaterialIndex = s.lightMaterialIndex;
    e.VertexDescription = s.description;
    e.VertexFormat = s.format;
    e.DataDisplayListSize.Set(s.displayListSize);
    return e;
}

class MeshSolid
{
  public:
    explicit MeshSolid(const MeshSolidDesc &d)
    {
        const size_t strips = d.strips.size();
        const MeshStripData data = LayOutMeshStrips(d);
        const size_t dataSize = data.bytes.size();
        const size_t platAt = Align(sizeof(eSolid), 16);
        const size_t entriesAt = Align(platAt + sizeof(eSolidPlatInfo), 16);
        const size_t texturesAt = Align(entriesAt + strips * sizeof(eStripEntry), 16);
        const size_t materialsAt = Align(texturesAt + d.textures.size() * sizeof(eTextureEntry), 16);
        const size_t stripDataAt = Align(materialsAt + d.lightMaterials.size() * sizeof(eLightMaterialEntry), 32);
        const size_t total = stripDataAt + dataSize + 32;
        mBlock = static_cast<unsigned char *>(bMalloc(static_cast<int>(total), 0x800));
        std::memset(mBlock, 0, total);
        unsigned char *stripData = mBlock + stripDataAt;

        solid = reinterpret_cast<eSolid *>(mBlock);
        solid->NameHash = d.nameHash;
        solid->NumBones = d.numBones;
        solid->AABBMinX = d.boxMin[0], solid->AABBMinY = d.boxMin[1], solid->AABBMinZ = d.boxMin[2];
        solid->AABBMaxX = d.boxMax[0], solid->AABBMaxY = d.boxMax[1], solid->AABBMaxZ = d.boxMax[2];
        for (int i = 0; i < 4; ++i)
            solid->PivotMatrix[i][i] = 1.0f;
        solid->NumTextureTableEntries = static_cast<int8_t>(d.textures.size());
        eTextureEntry *textures = reinterpret_cast<eTextureEntry *>(mBlock + texturesAt);
        for (size_t i = 0; i < d.textures.size(); ++i)
            textures[i].pTextureInfo = d.textures[i];
        solid->pTextureTable = textures;
        solid->NumLightMaterials = static_cast<int8_t>(d.lightMaterials.size());
        eLightMaterialEntry *materials = reinterpret_cast<eLightMaterialEntry *>(mBlock + materialsAt);
        for (size_t i = 0; i < d.lightMaterials.size(); ++i)
            materials[i].LightMaterial = d.lightMaterials[i];
        solid->LightMaterialTable = d.lightMaterials.empty() ? nullptr : materials;

        plat = reinterpret_cast<eSolidPlatInfo *>(mBlock + platAt);
        plat->StripFlags.Set(d.stripFlags);
        plat->NumStrips.Set(static_cast<uint16_t>(strips));
        plat->NumIdxClrTable.Set(data.lastColour);
        plat->SizeofStripData.Set(static_cast<uint32_t>(dataSize));
        for (int k = 0; k < 4; ++k)
            plat->DataOffset[k].Set(data.arrayAt[k]);
        if (dataSize)
            std::memcpy(stripData, data.bytes.data(), dataSize);
        entries = reinterpret_cast<eStripEntry *>(mBlock + entriesAt);
        for (size_t i = 0; i < strips; ++i)
            entries[i] = MeshStripEntry(
                d.strips[i], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(stripData + data.stripAt[i])));
        plat->StripEntryTable = entries;
        plat->StripDataStart = stripData;
        solid->PlatInfo = plat;
    }
    ~MeshSolid() { bFree(mBlock); }
    MeshSolid(const MeshSolid &) = delete;
    MeshSolid &operator=(const MeshSolid &) = delete;

    eSolid *solid = nullptr;
    eSolidPlatInfo *plat = nullptr;
    eStripEntry *entries = nullptr;

  private:
    static size_t Align(size_t n, size_t a) { return (n + a - 1) & ~(a - 1); }
    unsigned char *mBlock = nullptr;
};

// Big-endian bytes.
inline void PutBE16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void PutBE32(std::vector<uint8_t> &out, uint32_t v)
{
    PutBE16(out, static_cast<uint16_t>(v >> 16));
    PutBE16(out, static_cast<uint16_t>(v));
}
inline void PutBEFloat(std::vector<uint8_t> &out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBE32(out, bits);
}
// A skinned vertex record: x with bone 0 and y with bone 1 in their lowest mantissa bytes.
inline void PutSkinnedVertex(std::vector<uint8_t> &out, float x, float y, float z, uint8_t bone0, uint8_t bone1,
                             uint8_t weight, uint16_t s = 0, uint16_t t = 0, int8_t nx = 0, int8_t ny = 0,
                             int8_t nz = 64)
{
    uint32_t bx, by;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    PutBE32(out, (bx & ~0xFFu) | bone0);
    PutBE32(out, (by & ~0xFFu) | bone1);
    PutBEFloat(out, z);
    out.push_back(static_cast<uint8_t>(nx));
    out.push_back(static_cast<uint8_t>(ny));
    out.push_back(static_cast<uint8_t>(nz));
    out.push_back(weight);
    PutBE16(out, s);
    PutBE16(out, t);
}
// A flat square [x0, x1] by [y0, y1] at z -1 drawn with the whole of texture: one four-vertex
// strip, grey, normals up.
inline MeshSolidDesc SquareSolidDesc(TextureInfo *texture, float x0, float y0, float x1, float y1)
{
    MeshSolidDesc d;
    d.textures = {texture};
    for (int v = 0; v < 4; ++v)
    {
        PutBEFloat(d.positions, (v & 1) ? x1 : x0);
        PutBEFloat(d.positions, (v >> 1) ? y1 : y0);
        PutBEFloat(d.positions, -1.0f);
        PutBE16(d.uvs, static_cast<uint16_t>((v & 1) << 12));
        PutBE16(d.uvs, static_cast<uint16_t>((v >> 1) << 12));
    }
    PutBE32(d.colours, 0x808080FFu);
    PutBE32(d.normals, 0x00004000u);
    MeshStripDesc strip;
    strip.format = 1;
    strip.numVerts = 4;
    for (uint8_t v = 0; v < 4; ++v)
        strip.data.insert(strip.data.end(), {v, 0, v});
    d.strips = {strip};
    d.boxMin[0] = x0, d.boxMin[1] = y0, d.boxMax[0] = x1, d.boxMax[1] = y1;
    return d;
}
} // namespace testsupport
