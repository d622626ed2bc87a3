// Strip data of a solid as the mesh drawing parses it at flush time (index streams, display lists
// and skinned vertex records), drawn through the null back end. The first six bytes give the strip
// entry (vertex format, description, flags byte: bit 0 skinned, bit 1 display list; vertex count,
// display-list size, bone count); the rest is the strip's data, which the solid loader has already
// placed inside the strip data as the entry's DataSize says. The vertex arrays are small fixed
// patterns with their sizes declared, so indices past them are refused by the fetcher.
#include "host/gx_backend.h"
#include "render/eview.h"
#include "render/mesh_buckets.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "render/vertex_shading.h"
#include "support/mesh_writer.h"

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + seed);
    return bytes;
}

// A texture record whose platform record holds an empty texture object.
struct BareTexture
{
    TextureInfo info;
    TextureInfoPlatInfo plat;
};

bool Initialised()
{
    eMathInit();
    InitSlotPoolsEx();
    HostGXSetBackend(&HostGXNullBackend());
    vsVtxAttrFmt(0);
    eView *view = eGetView(EVIEW_PLAYER1);
    view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = Initialised();
    (void)ready;
    if (size < 6 || size > 6 + 0xFFFF)
        return 0;
    BareTexture *texture = static_cast<BareTexture *>(bMalloc(sizeof(BareTexture), 0));
    std::memset(static_cast<void *>(texture), 0, sizeof(BareTexture));
    texture->info.PlatInfo = &texture->plat;

    testsupport::MeshSolidDesc d;
    d.textures = {&texture->info};
    d.numBones = static_cast<int8_t>(data[5] % 4);
    d.positions = Pattern(48, 1);
    d.normals = Pattern(16, 2);
    d.colours = Pattern(16, 3);
    d.uvs = Pattern(16, 4);
    testsupport::MeshStripDesc strip;
    strip.format = data[0];
    strip.description = static_cast<uint8_t>((data[1] & 0x3F) | (data[2] & 2 ? 0x80 : 0));
    strip.flags = data[2] & 1 ? ESTRIP_SKINNED : 0;
    strip.numVerts = data[3];
    strip.displayListSize = data[4];
    strip.data.assign(data + 6, data + size);
    if (strip.displayListSize > strip.data.size())
        strip.displayListSize = static_cast<uint16_t>(strip.data.size()); // the loader's own bound
    d.strips = {strip};
    {
        testsupport::MeshSolid solid(d);
        bMatrix4 bones[4];
        for (bMatrix4 &b : bones)
            b = eMathIdentityMatrix;
        eSubmitMesh(solid.entries, 1, eGetView(EVIEW_PLAYER1), solid.solid, 0, &texture->info, &eMathIdentityMatrix,
                    nullptr, nullptr, (data[2] & 1) ? bones : nullptr, nullptr);
        eFlushTextureBucketList();
    }
    pTexPrev = nullptr;
    bFree(texture);
    return 0;
}
