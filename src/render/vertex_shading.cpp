/*
 * Tells GX how vertices are laid out and draws a triangle strip collected in memory. vsVtxAttrFmt
 * defines the number formats once, while vsScreen, vsScreenMultiTexture and vsModel choose which
 * attributes are sent and record that choice in prevVShader. The strip functions share one buffer
 * and three counters: eBeginStrip resets them, the eAdd calls fill positions, colours and
 * coordinates independently, and eEndStrip loads the matrix, texture and shading state before
 * sending everything. Full buffers are set aside on the way, so nothing reaches the hardware
 * before eEndStrip.
 */
#include "render/vertex_shading.h"

#include "base/bprintf.h"
#include "host/gx_combiner.h"
#include "host/gx_vertex.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"

#include <initializer_list>

int prevVShader = eVS_MAXNUM;

eStrip eSTRIP;
eStrip *e_current_strip = &eSTRIP;
TextureInfo *e_strip_texture_info = nullptr;
bMatrix4 e_strip_matrix;
int e_current_strip_vert = 0;
int e_current_strip_col = 0;
int e_current_strip_uv = 0;

namespace
{
// These arguments count only while prevVShader names the matching set, which is why vsReset can
// leave them alone.
int prevScreenOption = -1;
int prevModelFormat = -1;
int prevModelDescription = 0;

void Fmt(int fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac)
{
    GXSetVtxAttrFmt(static_cast<GXVtxFmt>(fmt), attr, cnt, type, frac);
}

// Position, colour 0 and texture coordinate 0, each of the given type.
void ThreeAttributes(GXAttrType pos, GXAttrType clr, GXAttrType tex)
{
    GXSetVtxDesc(GX_VA_POS, pos);
    GXSetVtxDesc(GX_VA_CLR0, clr);
    GXSetVtxDesc(GX_VA_TEX0, tex);
}

// Position, normal, both colours and texture coordinate 0.
void FiveAttributes(GXAttrType pos, GXAttrType nrm, GXAttrType clr, GXAttrType tex)
{
    GXSetVtxDesc(GX_VA_POS, pos);
    GXSetVtxDesc(GX_VA_NRM, nrm);
    GXSetVtxDesc(GX_VA_CLR0, clr);
    GXSetVtxDesc(GX_VA_CLR1, clr);
    GXSetVtxDesc(GX_VA_TEX0, tex);
}

// Here the format alone decides: 0, 1 and 4 carry their data directly, 2 and 3 use 16-bit indexes,
// and 5, 22 and 32 use 8-bit ones. An unknown format sets nothing and leaves the descriptors as
// vsModel cleared them.
void UnindexedModel(int format)
{
    switch (format)
    {
        case 0:
        case 1:
            ThreeAttributes(GX_DIRECT, GX_DIRECT, GX_DIRECT);
            break;
        case 4:
            GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
            GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
            GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
            break;
        case 2:
            FiveAttributes(GX_INDEX16, GX_INDEX16, GX_INDEX16, GX_INDEX16);
            break;
        case 22:
            FiveAttributes(GX_INDEX8, GX_INDEX8, GX_INDEX8, GX_INDEX8);
            break;
        case 3:
            ThreeAttributes(GX_INDEX16, GX_INDEX16, GX_INDEX16);
            break;
        case 5:
        case 32:
            ThreeAttributes(GX_INDEX8, GX_INDEX8, GX_INDEX8);
            break;
        default:
            break;
    }
}

GXAttrType Width(int description, int bit)
{
    // For description 22 (16 + 4 + 2) position, colour and texture coordinate get 16-bit indexes
    // and the normal an 8-bit one.
    return (description & bit) ? GX_INDEX16 : GX_INDEX8;
}

// Descriptions such as 32 or 60, and formats not listed below, leave the descriptors cleared.
// Negative values and 1 do not come here, since vsModel sends them to UnindexedModel.
void IndexedModel(int format, int description)
{
    // Only the even values 0 to 30 name index widths.
    if (description > 30 || (description & 1))
        return;
    const GXAttrType pos = Width(description, 16);
    const GXAttrType clr = Width(description, 4);
    const GXAttrType tex = Width(description, 2);
    if (format == 1 || format == 3 || format == 32)
        ThreeAttributes(pos, clr, tex);
    else if (format == 2 || format == 22)
        FiveAttributes(pos, Width(description, 8), clr, tex);
}
} // namespace

int vsCurrentShader()
{
    return prevVShader;
}

int vsReset(int)
{
    // With no set on record, the next vsScreen or vsModel cannot match and sends its descriptors
    // again.
    prevVShader = eVS_MAXNUM;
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
    for (int f = 0; f <= 6; ++f)
    {
        // Fixed-point positions trade range for precision: format 2 has 11 fraction bits, so 2048
        // is 1.0 and the range is about 16 either way, while format 3 has 8, so 256 is 1.0 and the
        // range is about 128.
        const bool fixedPos = f == 2 || f == 3;
        Fmt(f, GX_VA_POS, GX_POS_XYZ, fixedPos ? GX_S16 : GX_F32, f == 2 ? 11 : (f == 3 ? 8 : 0));
        Fmt(f, GX_VA_CLR0, GX_CLR_RGBA, f == 4 ? GX_RGBA4 : GX_RGBA8, 0);
        const bool floatTex = f == 0 || f == 6;
        // With 12 fraction bits 4096 is 1.0, so 16-bit coordinates reach from -8 to just under 8.
        Fmt(f, GX_VA_TEX0, GX_TEX_ST, floatTex ? GX_F32 : GX_S16, floatTex ? 0 : 12);
    }
    Fmt(2, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    Fmt(2, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    Fmt(4, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    Fmt(6, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
}

int vsScreen(int option)
{
    // A repeated option other than 0 also stops here, so descriptors the caller added after the
    // first call are not cleared.
    if (prevVShader == eVS_SCREEN && prevScreenOption == option)
        return 0;
    prevVShader = eVS_SCREEN;
    prevScreenOption = option;
    GXClearVtxDesc();
    if (option == 0)
        ThreeAttributes(GX_DIRECT, GX_DIRECT, GX_DIRECT);
    return 0;
}

int vsScreenMultiTexture(int)
{
    // This set is sent on each call. Recording eVS_PRIM makes a following vsScreen or vsModel
    // reload its own descriptors.
    prevVShader = eVS_PRIM;
    GXClearVtxDesc();
    ThreeAttributes(GX_DIRECT, GX_DIRECT, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    return 6;
}

int vsModel(int format, int description)
{
    // The attribute format is worked out before the cache test because the caller needs it even
    // when nothing is sent. Formats 22 and 32 differ from 2 and 3 in index width, not in the data
    // indexed, so they share attribute formats 2 and 3.
    int attribute_format = 0;
    switch (format)
    {
        case 1:
        case 4:
        case 5:
            attribute_format = format;
            break;
        case 2:
        case 22:
            attribute_format = 2;
            break;
        case 3:
        case 32:
            attribute_format = 3;
            break;
        default:
            break;
    }
    if (prevVShader == eVS_MODEL && prevModelFormat == format && prevModelDescription == description)
        return attribute_format;
    prevVShader = eVS_MODEL;
    prevModelFormat = format;
    prevModelDescription = description;
    // Attributes left from the previous set would otherwise still be expected in the vertex
    // stream.
    GXClearVtxDesc();
    if (description == VTXDESC_DIRECT || description < 0)
        UnindexedModel(format);
    else
        IndexedModel(format, description);
    return attribute_format;
}

// --- The immediate strip

namespace
{
// Full strips moved out of the buffer by a 65th value, drawn before it at eEndStrip.
constexpr int kMaxFlushedStrips = 8;
eStrip FlushedStrips[kMaxFlushedStrips];
int NumFlushedStrips = 0;
bool ReportedStripOverflow = false;

// The records a continuation repeats: the last two, so the next triangle joins the strip with the
// same winding (64 - 2 is even).
constexpr int kStripOverlap = 2;

// Moves the full buffer out and starts it again from its last two records; false when no room is
// left and the value is dropped.
bool FlushStrip()
{
    // Eight flushed strips add 62 new vertices each and the buffer holds 64, so 560 is the longest
    // strip. The message appears once per strip, as eBeginStrip clears the flag.
    if (NumFlushedStrips == kMaxFlushedStrips)
    {
        if (!ReportedStripOverflow)
            bReleasePrintf("eAddVertex: strip longer than %d vertices, the rest dropped\n",
                           kMaxFlushedStrips * (eStrip::kMaxVertices - kStripOverlap) + eStrip::kMaxVertices);
        ReportedStripOverflow = true;
        return false;
    }
    eStrip &full = FlushedStrips[NumFlushedStrips++];
    // The copy takes the colours and coordinates present at this moment, so each vertex needs its
    // colour and coordinate before the value that overflows the buffer.
    full = *e_current_strip;
    full.NumVerts = eStrip::kMaxVertices;
    const int from = eStrip::kMaxVertices - kStripOverlap;
    for (int i = 0; i < kStripOverlap; ++i)
        e_current_strip->Verts[i] = full.Verts[from + i];
    // Counters at 64 become 2, just past the two repeated records; one at 63 becomes 1, and one at
    // 62 or below becomes 0.
    for (int *counter : {&e_current_strip_vert, &e_current_strip_col, &e_current_strip_uv})
        *counter = *counter > from ? *counter - from : 0;
    return true;
}

// The record a counter fills next, flushing first when the buffer is full; null when dropped.
eStripVertex *Slot(int &counter)
{
    // The counter is a reference to one of the three globals, so after a flush it has already been
    // lowered and the index below is in range.
    if (counter >= eStrip::kMaxVertices && !FlushStrip())
        return nullptr;
    return &e_current_strip->Verts[counter++];
}

void SendStrip(const eStrip &strip, int count)
{
    // Fewer than three vertices make no triangle.
    if (count < 3)
        return;
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, static_cast<u16>(count));
    for (int i = 0; i < count; ++i)
    {
        const eStripVertex &v = strip.Verts[i];
        // Position, colour and coordinate must follow the order of the descriptors set by
        // vsScreen(0), and exactly count vertices must be sent between GXBegin and GXEnd.
        GXPosition3f32(v.x, v.y, v.z);
        GXColor1u32(v.colour);
        GXTexCoord2f32(v.u, v.v);
    }
    GXEnd();
}
} // namespace

void eBeginStrip(TextureInfo *texture, int, bMatrix4 *matrix)
{
    e_current_strip = &eSTRIP;
    e_current_strip_vert = 0;
    e_current_strip_col = 0;
    e_current_strip_uv = 0;
    NumFlushedStrips = 0;
    ReportedStripOverflow = false;
    // Only the pointer is kept, so the texture must live until eEndStrip, whereas the matrix may
    // go once this call returns.
    e_strip_texture_info = texture;
    if (matrix)
        e_strip_matrix = *matrix;
    else
        eCopyMatrix(&e_strip_matrix, &eMathIdentityMatrix);
}

void eAddVertex(const bVector3 &p)
{
    if (eStripVertex *v = Slot(e_current_strip_vert))
    {
        v->x = p.x;
        v->y = p.y;
        v->z = p.z;
    }
}

void eAddColour(unsigned int colour)
{
    // Shifting gives the most significant byte first on any host, which is the order rgbatoargb
    // expects.
    unsigned char bytes[4] = {static_cast<unsigned char>(colour >> 24), static_cast<unsigned char>(colour >> 16),
                              static_cast<unsigned char>(colour >> 8), static_cast<unsigned char>(colour)};
    if (eStripVertex *v = Slot(e_current_strip_col))
        v->colour = rgbatoargb(bytes);
}

void eAddUV(float u, float v)
{
    if (eStripVertex *r = Slot(e_current_strip_uv))
    {
        r->u = u;
        r->v = v;
    }
}

int eEndStrip(eView *view)
{
    if (!view || !view->PlatInfo)
        return 0;
    // The vertex counter alone sets the length. A record that got no colour or coordinate keeps
    // what the buffer last held there. The counters are not reset here, so eBeginStrip has to come
    // before the next strip.
    e_current_strip->NumVerts = e_current_strip_vert;
    bMatrix4 local_view;
    eMulMatrix(&local_view, &e_strip_matrix, &view->PlatInfo->WorldViewMatrix);
    eLoadPosMtxImm(local_view, GX_PNMTX0);
    // Without a texture the texture and blend mode already in force stay.
    if (e_strip_texture_info)
    {
        eSetTexture(e_strip_texture_info, 0);
        eSetBlendMode(e_strip_texture_info, 0);
    }
    vsScreen(0);
    psModulate();
    ps_NoLighting(1, 0);
    // The flushed pieces go first, oldest to newest, which keeps the triangles in the order they
    // were added.
    for (int i = 0; i < NumFlushedStrips; ++i)
        SendStrip(FlushedStrips[i], FlushedStrips[i].NumVerts);
    SendStrip(*e_current_strip, e_current_strip->NumVerts);
    ps_NoLighting(0, 0);
    psReset(RESET_OPTION_DEFAULT);
    return 1;
}

// Bytes 0x40, 0x40, 0x20, 0x10 give 0x08102080: the last three are halved and reversed, and the
// first is doubled into the low byte.
unsigned int rgbatoargb(unsigned char *c)
{
    // The alpha byte wraps: an alpha of 128 becomes 0, as car shadows have always drawn it.
    const unsigned int alpha = (static_cast<unsigned int>(c[0]) * 2u) & 0xFEu;
    return static_cast<unsigned int>(c[3] / 2) << 24 | static_cast<unsigned int>(c[2] / 2) << 16 |
           static_cast<unsigned int>(c[1] / 2) << 8 | alpha;
}
