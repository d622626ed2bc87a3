// Display lists as they arrive with solid data from disc, run through the null back end. The first
// byte picks one of the vertex set-ups below (descriptor, formats and exact-size arrays); the rest
// is the list, copied into a buffer of exactly its size, so a read past the list or an array stops
// the run. Lists may load the descriptor, formats and matrices themselves.
#include "game_buffer.h"
#include "host/gx_backend.h"
#include "host/gx_displaylist.h"
#include "host/gx_vertex.h"

#include <vector>

namespace
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

struct Arrays
{
    std::vector<uint8_t> positions = Pattern(48);
    std::vector<uint8_t> normals = Pattern(27);
    std::vector<uint8_t> colours = Pattern(16);
    std::vector<uint8_t> coords = Pattern(10);
    fuzz::GameBuffer pos{positions.data(), positions.size()};
    fuzz::GameBuffer nrm{normals.data(), normals.size()};
    fuzz::GameBuffer clr{colours.data(), colours.size()};
    fuzz::GameBuffer tex{coords.data(), coords.size()};
};

void SetArray(GXAttr attr, fuzz::GameBuffer &buffer, u8 stride)
{
    GXSetArray(attr, buffer.Data(), stride);
    HostGXSetArraySize(attr, static_cast<u32>(buffer.Size()));
}

void SetUp(uint8_t choice, Arrays &arrays)
{
    GXClearVtxDesc();
    switch (choice % 3)
    {
    case 0:
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        break;
    case 1:
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 11);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
        SetArray(GX_VA_POS, arrays.pos, 6);
        SetArray(GX_VA_CLR0, arrays.clr, 2);
        break;
    default:
        GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_NBT, GX_INDEX8);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_NBT, GX_NRM_NBT3, GX_S8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_U8, 0);
        SetArray(GX_VA_POS, arrays.pos, 12);
        SetArray(GX_VA_NBT, arrays.nrm, 3);
        SetArray(GX_VA_TEX0, arrays.tex, 2);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    HostGXSetBackend(nullptr);
    Arrays arrays;
    SetUp(data[0], arrays);
    fuzz::GameBuffer list(data + 1, size - 1);
    GXCallDisplayList(list.Data(), static_cast<u32>(list.Size()));
    // The list's own loads stay without the saved context: a second run reads with them.
    GXSetMisc(GX_MT_DL_SAVE_CONTEXT, 0);
    HostGXRunDisplayList(list.Data(), static_cast<u32>(list.Size()));
    GXSetMisc(GX_MT_DL_SAVE_CONTEXT, 1);
    HostGXResetState();
    return 0;
}
