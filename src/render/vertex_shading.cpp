#include "render/vertex_shading.h"

#include "host/gx_combiner.h"
#include "host/gx_vertex.h"

namespace
{
constexpr int kNoShader = 4;
int prevVShader = kNoShader;
} // namespace

int vsCurrentShader()
{
    return prevVShader;
}

int vsReset(int)
{
    prevVShader = kNoShader;
    return 0;
}

int vsResetTexGen(int, int n)
{
    GXSetTexCoordGen2(GXTexCoordID(GX_TEXCOORD0 + n), GX_TG_MTX2x4, GXTexGenSrc(GX_TG_TEX0 + n), GX_IDENTITY, GX_FALSE,
                      GX_PTIDENTITY);
    return 0;
}

void vsVtxAttrFmt(int)
{
    // TODO: the vertex shading work loads all seven formats here.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}
