// Drawing one mesh render record: transforms and vertex arrays (cached across records of one
// flush), the texture and its scrolling matrix, the model pixel shader, and the strips themselves
// as display lists, index streams or vertices skinned here.
#include "base/bprintf.h"
#include "base/bvector.h"
#include "host/gx_combiner.h"
#include "host/gx_displaylist.h"
#include "host/gx_raster.h"
#include "host/gx_vertex.h"
#include "host/mtx.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/ematrix.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/local_lighting.h"
#include "render/mesh_buckets.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/solids.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "render/video_mode.h"

#include <cstring>

namespace
{
constexpr uint32_t kShadowTextureClassHash = 0x89BBF85A;
constexpr float kWorldTicksToSeconds = 0.00025f;
constexpr float kScrollUnits = 1.0f / 1024.0f;    // texture offsets and speeds
constexpr float kScrollStepUnits = 1.0f / 256.0f; // seconds
constexpr int kSkinVertexBytes = 20;
constexpr float kSkinNormalScale = 1.0f / 64.5f;
constexpr float kSkinSingleBoneWeight = 0.25f;

// Per-flush caches: the transforms and arrays loaded for the previous record.
const eSolid *pPrevSolid = nullptr;
// These are compared by address only. A matrix or view rewritten in place still looks loaded, so
// eResetDataRenderCache has to run before an old pointer may stand for new contents.
const eView *pPrevView = nullptr;
const bMatrix4 *pPrevLocalWorld = nullptr;
unsigned char *position_table = nullptr;
unsigned char *position_table_16 = nullptr;
unsigned char *normal_table = nullptr;
unsigned char *colour_table0 = nullptr;
unsigned char *colour_table1 = nullptr;
unsigned char *uv_table = nullptr;
// Bytes held from each base to the end of the solid's strip data.
uint32_t position_bytes = 0, normal_bytes = 0, colour_bytes = 0, uv_bytes = 0;
bMatrix4 PositionMatrix;

// The skinning buffers: two halves of 48 vertices used in turn.
constexpr int kSkinHalf = 48;
float tP[2][kSkinHalf][4];
float tN[2][kSkinHalf][4];
int16_t tT[2][kSkinHalf][3];
int cBfW = 0;

// Clamps at zero because the subtraction is unsigned: 100 bytes of strip data with an offset of 40
// leave 60, while an offset of 120 gives 0 and not a huge wrapped size.
uint32_t BytesFrom(const eSolidPlatInfo &plat, uint32_t offset)
{
    const uint32_t total = plat.SizeofStripData.Get();
    return offset < total ? total - offset : 0;
}

// Positions have one base under two names, for the float and 16-bit formats, and both colour
// channels start on the same table until SetArrays swaps in the record's own colours. The byte
// counts run to the end of all strip data, so they bound reads to the block and not to the single
// array.
void TakeArrayBases(const eSolid *solid)
{
    const eSolidPlatInfo &plat = *solid->PlatInfo;
    unsigned char *base = plat.StripDataStart;
    position_table = position_table_16 = base + plat.DataOffset[0].Get();
    normal_table = base + plat.DataOffset[1].Get();
    colour_table0 = colour_table1 = base + plat.DataOffset[2].Get();
    uv_table = base + plat.DataOffset[3].Get();
    position_bytes = BytesFrom(plat, plat.DataOffset[0].Get());
    normal_bytes = BytesFrom(plat, plat.DataOffset[1].Get());
    colour_bytes = BytesFrom(plat, plat.DataOffset[2].Get());
    uv_bytes = BytesFrom(plat, plat.DataOffset[3].Get());
}

// Needs PositionMatrix already computed for the current record. The inverse transpose keeps
// normals perpendicular to surfaces when the matrix scales unevenly; for a singular matrix
// PSMTXInvXpose returns 0 and GX_TEXMTX1 keeps its earlier contents.
void LoadNormalEnvironmentMatrices()
{
    Mtx pos, inverse_transpose;
    eConvertToGX34(pos, PositionMatrix);
    if (PSMTXInvXpose(pos, inverse_transpose))
        GXLoadTexMtxImm(inverse_transpose, GX_TEXMTX1, GX_MTX3x4);
    GXLoadTexMtxImm(g_ScreenPositionMatrix, GX_PTTEXMTX1, GX_MTX3x4);
}

void UpdateTransformCache(const eDataRender &r)
{
    const bool rigid = !r.BlendingMatrices;
    if (r.View != pPrevView || r.LocalWorld != pPrevLocalWorld)
    {
        eMulMatrix(&PositionMatrix, r.LocalWorld, &r.View->PlatInfo->WorldViewMatrix);
        eLoadPosMtxImm(PositionMatrix, GX_PNMTX0);
        if (r.LightContext && (r.Solid->PlatInfo->StripFlags.Get() & ESTRIP_CAR_LIGHTING))
        {
            if (rigid)
                LoadNormalEnvironmentMatrices();
            else
                for (int i = 0; i < kNumLocalLights; ++i)
                    eMulVector(&eLpos[i], &r.View->PlatInfo->WorldViewMatrix, &MyLightPos[i]);
        }
    }
    if (r.Solid != pPrevSolid && rigid)
        TakeArrayBases(r.Solid);
    pPrevSolid = r.Solid;
    pPrevView = r.View;
    pPrevLocalWorld = r.LocalWorld;
}

// Loads a matrix on each call, identity included, so that a still texture does not inherit the
// previous record's scroll. An offset of 512 shifts by -0.5; a speed of 256 reaches GetScroll as
// 0.25, and a time step of 64 as 0.25 seconds. The texture must not be null.
void LoadScrollMatrix(const TextureInfo *texture)
{
    Mtx m;
    PSMTXIdentity(m);
    if (texture->ScrollType == TEXSCROLL_OFFSETSCALE)
        PSMTXTransApply(m, m, -texture->OffsetS * kScrollUnits, -texture->OffsetT * kScrollUnits, 0.0f);
    else if (texture->ScrollType != TEXSCROLL_NONE)
    {
        const float time = static_cast<float>(WorldTimer.GetPackedTime()) * kWorldTicksToSeconds;
        const float step = texture->ScrollTimeStep * kScrollStepUnits;
        const float s = TextureInfo::GetScroll(time, texture->ScrollSpeedS * kScrollUnits, texture->ScrollType, step);
        const float t = TextureInfo::GetScroll(time, texture->ScrollSpeedT * kScrollUnits, texture->ScrollType, step);
        PSMTXTransApply(m, m, s, t, 0.0f);
    }
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
}

void SetArrays(const eDataRender &r, const eStripEntry &first)
{
    unsigned char *c0 = colour_table0, *c1 = colour_table1;
    uint32_t c_bytes = colour_bytes;
    // The record's own colour tables replace the solid's only when all of these hold, both
    // pointers included. The size then comes from the solid's colour count: a NumIdxClrTable of 99
    // bounds each table at 100 entries of 4 bytes, 400 bytes.
    if (SphericalPS && r.LightContext && (first.Flags.Get() & ESTRIP_DYNAMIC_COLOURS) && r.DRD.colourtable0 &&
        r.DRD.colourtable1)
    {
        c0 = reinterpret_cast<unsigned char *>(r.DRD.colourtable0);
        c1 = reinterpret_cast<unsigned char *>(r.DRD.colourtable1);
        c_bytes = (r.Solid->PlatInfo->NumIdxClrTable.Get() + 1u) * 4u;
    }
    // Format 1 has three floats per position, a stride of 12; other formats have three 16-bit
    // values, a stride of 6. The first strip's format sets the stride for the whole record, so its
    // strips must agree.
    const bool float_positions = first.VertexFormat == 1;
    GXSetArray(GX_VA_POS, float_positions ? position_table : position_table_16, float_positions ? 12 : 6);
    HostGXSetArraySize(GX_VA_POS, position_bytes);
    GXSetArray(GX_VA_NRM, normal_table, 4);
    HostGXSetArraySize(GX_VA_NRM, normal_bytes);
    GXSetArray(GX_VA_CLR0, c0, 4);
    HostGXSetArraySize(GX_VA_CLR0, c_bytes);
    GXSetArray(GX_VA_CLR1, c1, 4);
    HostGXSetArraySize(GX_VA_CLR1, c_bytes);
    GXSetArray(GX_VA_TEX0, uv_table, 4);
    HostGXSetArraySize(GX_VA_TEX0, uv_bytes);
}

void ChooseLitShader(const eDataRender &r, const eStripEntry &first, bool env_allowed)
{
    ps_Lighting2VertexChannels(0);
    if (!r.BlendingMatrices)
    {
        TextureInfo *env = pTextureInfoCarSelectEnvMap ? pTextureInfoCarSelectEnvMap : SphereMap.sphereTexture;
        if (env)
            eSetTexture(env, 1);
        ps_Model(EPSHADER_CARLIGHT_HARMONICS, r.LightMaterial,
                 (first.Flags.Get() & ESTRIP_ENVIRONMENT_MAP) && env_allowed);
        return;
    }
    gx_Lighting();
    ps_Lighting(3, 0, 0);
    ps_Model(EPSHADER_DYNAMICLIGHT, nullptr, 0);
}

void ChooseUnlitShader(const eDataRender &r, const eStripEntry &first, const TextureInfo *texture)
{
    ps_NoLighting(1, 0);
    if (first.Flags.Get() & ESTRIP_WORLD_REFLECTION)
    {
        if (r.DRD.trm)
            GXLoadTexMtxImm(r.DRD.trm, GX_TEXMTX2, GX_MTX3x4);
        TextureInfo *specular = nullptr;
        if (r.View->ID == EVIEW_PLAYER1)
            specular = SpecularMap.specBuffer[0].pCaptureTexture;
        else if (r.View->ID == EVIEW_PLAYER2)
            specular = SpecularMap.specBuffer[1].pCaptureTexture;
        if (specular)
            eSetTexture(specular, 1);
        if (r.View->ID >= EVIEW_FIRST_ENVMAP && r.View->ID <= EVIEW_LAST_ENVMAP)
            psReplaceNoAlpha();
        else
            ps_Model(EPSHADER_WORLDREFLECT, nullptr, 0);
        return;
    }
    if (r.Flags & EMESH_SKY_LAYER)
    {
        // Overrides the blend mode that Render took from the texture, so it has to run after
        // eSetBlendMode.
        eSetBlendModeSrcInvSrc();
        ps_Model(texture->ClassNameHash == kShadowTextureClassHash ? EPSHADER_SHADOWMODULATE : EPSHADER_LAYERED_SKY,
                 nullptr, 0);
        return;
    }
    ps_Model(EPSHADER_WORLD, nullptr, 0);
}

// --- Skinning

float ReadBEFloat(const unsigned char *p, unsigned char *low_byte)
{
    // Built from single bytes, so the result does not depend on the host's byte order. The lowest
    // mantissa byte can double as a bone index and is left in the value: 3F 80 00 02 yields index
    // 2 and about 1.0000002.
    const uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (low_byte)
        *low_byte = p[3];
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

const bMatrix4 &Bone(const eDataRender &r, unsigned char index)
{
    // Bone indices come from the vertex data: one past the solid's bones takes the first.
    return index < r.Solid->NumBones ? r.BlendingMatrices[index] : r.BlendingMatrices[0];
}

// Reads one 20-byte record: three floats at 0, a signed normal at 12, the second bone's weight at
// 15 and two 16-bit texture coordinates at 16. The bone indices come from the low bytes of x and
// y. The result goes into the current buffer half, so slot must be below 48.
void SkinVertex(const eDataRender &r, const unsigned char *v, int slot)
{
    unsigned char bone0, bone1;
    bVector3 p(ReadBEFloat(v, &bone0), ReadBEFloat(v + 4, &bone1), ReadBEFloat(v + 8, nullptr));
    const float w = v[15] / 255.0f;
    bMatrix4 blended;
    // A weight byte of 63 gives 0.247 and uses the first bone alone; 64 gives 0.251 and blends. At
    // 102 the weight is 0.4, so the matrix is 0.6 of the first bone plus 0.4 of the second.
    if (w <= kSkinSingleBoneWeight)
        blended = Bone(r, bone0);
    else
    {
        const bMatrix4 &a = Bone(r, bone0), &b = Bone(r, bone1);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                blended[i][j] = (1.0f - w) * a[i][j] + w * b[i][j];
    }
    bVector3 out;
    eMulVector(&out, &blended, &p);
    float *pos = tP[cBfW][slot];
    pos[0] = out.x;
    pos[1] = out.y;
    pos[2] = out.z;
    float *nrm = tN[cBfW][slot];
    // The signed cast is needed: byte 0xC0 is -64 and becomes about -0.992, where an unsigned read
    // would give 2.98.
    for (int k = 0; k < 3; ++k)
        nrm[k] = static_cast<signed char>(v[12 + k]) * kSkinNormalScale;
    tT[cBfW][slot][0] = static_cast<int16_t>(v[16] << 8 | v[17]);
    tT[cBfW][slot][1] = static_cast<int16_t>(v[18] << 8 | v[19]);
}

// Exactly count vertices must follow GXBegin, each as position, normal, texture coordinate.
// Flipping cBfW afterwards makes the next run fill the other half, so the one just sent stays
// intact until the run after that.
void SendSkinnedRun(int attribute_format, int count)
{
    GXBegin(GX_TRIANGLESTRIP, GXVtxFmt(attribute_format), static_cast<u16>(count));
    for (int i = 0; i < count; ++i)
    {
        GXPosition3f32(tP[cBfW][i][0], tP[cBfW][i][1], tP[cBfW][i][2]);
        GXNormal3f32(tN[cBfW][i][0], tN[cBfW][i][1], tN[cBfW][i][2]);
        GXTexCoord2s16(tT[cBfW][i][0], tT[cBfW][i][1]);
    }
    GXEnd();
    cBfW ^= 1;
}

// The 20-byte vertices sit behind the entry's display list, so the bounds check adds both sizes; a
// strip that would read past its data is reported and dropped whole.
void DrawSkinnedEntry(const eDataRender &r, const eStripEntry &e, int attribute_format)
{
    const int n = e.NumVerts;
    const uint32_t list = e.DataDisplayListSize.Get();
    if (list + uint32_t(n) * kSkinVertexBytes > e.DataSize.Get())
    {
        bReleasePrintf("eDataRender: skinned strip of solid 0x%08x overruns its data\n", r.Solid->NameHash);
        return;
    }
    const unsigned char *vertices = e.GetData() + list;
    // A strip longer than a buffer half goes in runs of 48 that share two vertices; each run starts
    // on an even vertex, so the triangles keep their winding.
    for (int start = 0;; start += kSkinHalf - 2)
    {
        // With 100 vertices the runs cover 0 to 47, 46 to 93 and 92 to 99. A later run has at
        // least three vertices, because the loop goes on only if some remain beyond the shared
        // two; the test below thus stops only strips that are too short to begin with.
        const int count = n - start < kSkinHalf ? n - start : kSkinHalf;
        if (count < 3)
            return;
        for (int i = 0; i < count; ++i)
            SkinVertex(r, vertices + (start + i) * kSkinVertexBytes, i);
        SendSkinnedRun(attribute_format, count);
        if (start + count >= n)
            return;
    }
}

// --- Index streams

struct IndexWidths
{
    int pos, nrm, clr, tex; // bytes; nrm 0 when the format sends no normal
    bool twoColours;
};

// Bits 16, 8, 4 and 2 of the description select two-byte indices for position, normal, colour and
// texture; bit 1 must be clear. A description of 18 in format 2 gives widths 2, 1, 1 and 2, so 6
// bytes a vertex. On false the output is left untouched and the caller draws nothing.
bool StreamWidths(int format, int description, IndexWidths *w)
{
    if (description > 30 || (description & 1))
        return false;
    const bool five = format == 2 || format == 22;
    if (!five && format != 1 && format != 3 && format != 32)
        return false;
    w->pos = description & 16 ? 2 : 1;
    w->nrm = five ? (description & 8 ? 2 : 1) : 0;
    w->clr = description & 4 ? 2 : 1;
    w->tex = description & 2 ? 2 : 1;
    w->twoColours = five;
    return true;
}

uint16_t ReadIndex(const unsigned char *&p, int width)
{
    const uint16_t v = width == 2 ? static_cast<uint16_t>(p[0] << 8 | p[1]) : p[0];
    p += width;
    return v;
}

void SendIndex(GXAttr attr, uint16_t index, int width)
{
    switch (attr)
    {
        case GX_VA_POS:
            width == 2 ? GXPosition1x16(index) : GXPosition1x8(static_cast<u8>(index));
            break;
        case GX_VA_NRM:
            width == 2 ? GXNormal1x16(index) : GXNormal1x8(static_cast<u8>(index));
            break;
        case GX_VA_TEX0:
            width == 2 ? GXTexCoord1x16(index) : GXTexCoord1x8(static_cast<u8>(index));
            break;
        // Both colour channels share this call; GX tells them apart by their place in the vertex.
        default:
            width == 2 ? GXColor1x16(index) : GXColor1x8(static_cast<u8>(index));
            break;
    }
}

void DrawIndexedEntry(const eDataRender &r, const eStripEntry &e, int attribute_format)
{
    IndexWidths w;
    // The mask drops bit 0x80, which DrawRigidEntry reads as the display-list mark and which would
    // make StreamWidths refuse the description.
    if (!StreamWidths(e.VertexFormat, e.VertexDescription & 0x3F, &w))
        return;
    const uint32_t record = uint32_t(w.pos + w.nrm + w.clr + w.tex);
    if (record * e.NumVerts > e.DataSize.Get())
    {
        bReleasePrintf("eDataRender: index stream of solid 0x%08x overruns its data\n", r.Solid->NameHash);
        return;
    }
    const unsigned char *p = e.GetData();
    GXBegin(GX_TRIANGLESTRIP, GXVtxFmt(attribute_format), e.NumVerts);
    for (int i = 0; i < e.NumVerts; ++i)
    {
        SendIndex(GX_VA_POS, ReadIndex(p, w.pos), w.pos);
        if (w.nrm)
            SendIndex(GX_VA_NRM, ReadIndex(p, w.nrm), w.nrm);
        // The stream stores one colour index, sent to both channels in the two-colour formats, so
        // the record size counts it once.
        const uint16_t clr = ReadIndex(p, w.clr);
        SendIndex(GX_VA_CLR0, clr, w.clr);
        if (w.twoColours)
            SendIndex(GX_VA_CLR1, clr, w.clr);
        SendIndex(GX_VA_TEX0, ReadIndex(p, w.tex), w.tex);
    }
    GXEnd();
}

void DrawRigidEntry(const eDataRender &r, const eStripEntry &e, int attribute_format)
{
    const uint32_t list = e.DataDisplayListSize.Get();
    // Without the mark, or with an empty list, the same data is read as an index stream. A display
    // list carries its own draw commands, so attribute_format is not passed on in that branch.
    if ((e.VertexDescription & 0x80) && list)
    {
        if (list > e.DataSize.Get())
        {
            bReleasePrintf("eDataRender: display list of solid 0x%08x overruns its data\n", r.Solid->NameHash);
            return;
        }
        GXCallDisplayList(e.GetData(), list);
        return;
    }
    DrawIndexedEntry(r, e, attribute_format);
}
} // namespace

// With null pointers stored, the next valid record misses on view and matrix, and a rigid one also
// takes its array bases again.
void eResetDataRenderCache()
{
    pPrevSolid = nullptr;
    pPrevView = nullptr;
    pPrevLocalWorld = nullptr;
}

void eDataRender::Render(TextureInfo *texture)
{
    if (!Solid || !Solid->PlatInfo || !View || !View->PlatInfo || !LocalWorld || !Data)
        return;
    // Runs before the skip test, so a skipped record still leaves the cached pointers and the
    // loaded matrix in step for its successors.
    UpdateTransformCache(*this);
    const eStripEntry &first = *Data;
    if ((Flags & EMESH_SKIP) || (first.Flags.Get() & ESTRIP_DO_NOT_DRAW))
        return;
    const bool env_allowed = EnableEnvMap && !(Flags & EMESH_NO_ENVIRONMENT_MAP);
    eSetTexture(texture, 0);
    eSetBlendMode(texture, 0);
    LoadScrollMatrix(texture);
    SetArrays(*this, first);
    // The first entry's flags and format choose the shader, arrays and vertex setup once for all
    // entries.
    if (LightContext && (first.Flags.Get() & ESTRIP_CAR_LIGHTING))
        ChooseLitShader(*this, first, env_allowed);
    else
        ChooseUnlitShader(*this, first, texture);
    const int attribute_format = vsModel(first.VertexFormat, first.VertexDescription & 0x3F);
    if (BlendingMatrices)
    {
        if (!(first.Flags.Get() & ESTRIP_SKINNED))
            return;
        for (int i = 0; i < Entries; ++i)
            DrawSkinnedEntry(*this, Data[i], attribute_format);
        return;
    }
    for (int i = 0; i < Entries; ++i)
        DrawRigidEntry(*this, Data[i], attribute_format);
}
