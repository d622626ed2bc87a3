// Seeds: a "DEFAULT" and a window-tint material, a flare pack of three flares, a light pack with a
// two-level tree and two lights, all in one file; a second file with a flare pack whose count runs
// past its flares and a light pack of another version.
#include "base/string_hash.h"
#include "seeds.h"
#include "support/light_writer.h"

namespace light_pack_seeds
{
using namespace testsupport;

LightMaterialDesc Material(const char *name)
{
    LightMaterialDesc m;
    m.name = name;
    m.nameHash = bStringHash(name);
    for (int i = 0; i < 30; ++i)
        m.data[i] = 0.25f * static_cast<float>(i);
    return m;
}

FlarePackDesc Flares(int count)
{
    FlarePackDesc p;
    p.section = 1203;
    for (int i = 0; i < 3; ++i)
    {
        FlareDesc f;
        f.position[0] = 10.0f * static_cast<float>(i);
        f.colourTint = 0x80402010u;
        f.type = static_cast<int8_t>(13 + i);
        f.flags = 4;
        p.flares.push_back(f);
    }
    p.numFlares = count;
    return p;
}

LightPackDesc Lights(int16_t version)
{
    LightPackDesc p;
    p.version = version;
    p.section = 1204;
    AABBNodeDesc root, leaf;
    root.extent[0] = root.extent[1] = root.extent[2] = 100.0f;
    root.numChildren = 1;
    root.children[0] = 1;
    leaf.parent = 0;
    leaf.extent[0] = leaf.extent[1] = leaf.extent[2] = 10.0f;
    p.nodes = {root, leaf};
    LightDesc l;
    l.position[2] = 5.0f;
    p.lights = {l, l};
    return p;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    ChunkWriter w;
    WriteLightMaterial(w, Material("DEFAULT"));
    WriteLightMaterial(w, Material("WINDSHIELD_TINT_L3_BLACK"));
    WriteFlarePack(w, Flares(-1));
    WriteLightPack(w, Lights(4));
    seeds.push_back(w.Bytes());
    ChunkWriter bad;
    WriteFlarePack(bad, Flares(9));
    WriteLightPack(bad, Lights(3));
    WriteLightMaterial(bad, Material("DEFAULT"));
    seeds.push_back(bad.Bytes());
}

fuzz::SeedRegistration reg("light_pack", &WriteSeeds);
} // namespace light_pack_seeds
