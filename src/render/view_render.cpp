/*
 * Draws solids and single textured quads through the GX hardware for a view, and tests boxes and
 * points against the view's clipping planes. A model draw passes through animation, a box test and
 * a temporary texture swap to epRenderStrips, which picks the colour tables and texture matrix and
 * hands the strips on in runs. A quad draw binds its texture, sets up the state for its mode,
 * sends four vertices and then undoes part of that state. The BLOOM and DOF globals feed the quad
 * modes. Lit colours and texture matrices live in frame memory, and when that runs out the draw
 * goes on without them.
 */
#include "render/view_render.h"

#include "host/gx_combiner.h"
#include "host/gx_raster.h"
#include "host/gx_texture.h"
#include "host/gx_vertex.h"
#include "host/mtx.h"
#include "host/os_cache.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/local_lighting.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/solids.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "track/screen_effects.h"
#include "track/simple_model_anim.h"

#include <cmath>
#include <cstdint>
#include <cstring>

unsigned char BLOOM_intensity_clip = 0;
GXColor BLOOM_intensity_sub = {28, 28, 28, 255};
// The alpha is not constant: AccumulateGlare overwrites it while the glare effect is active.
GXColor BLOOM_intensity_add = {128, 128, 128, 160};
int DOF_depth_curve = GX_FOG_PERSP_EXP2;
float DOF_startz = 1.0f;
float DOF_endz = 256.0f;
float DOF_znear = 1.0f;
float DOF_zfar = 80.0f;
// Packed with red in the top byte and alpha in the lowest, as ColourOf unpacks it.
unsigned int DOF_color = 0xFFFFFFFF;
int EnableHarmonicClear = 1;
int epRenderStrips_ps_NoLighting = 0;
int epRenderStrips_psReset = 0;

namespace
{
constexpr int kMaxReplacementTextures = 128;
// Added to a box's reach against each plane, so a box is rejected only when it lies more than this
// far outside.
constexpr float kBoxSlack = 1.0f;
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr int kDepthOfFieldThreshold = 40;
constexpr unsigned int kLitStripFlags = ESTRIP_DYNAMIC_COLOURS;
// Three rows of four floats: 3 x 4 x 4 = 48.
constexpr int kTexMtxBytes = 48;

// --- Strip submission

struct StripTables
{
    // Both colour pointers start at the colours stored in the solid and move to frame memory only
    // if LightStrips succeeds. A null trm means no texture matrix was built for this draw.
    uint32_t *colour0;
    uint32_t *colour1;
    float (*trm)[4];
};

// Returns room for n colours on a 32-byte boundary, or null when frame memory is exhausted. The
// rounded size is at least n * 4 + 32, which covers the up to 31 bytes lost to alignment. For n =
// 10, 87 rounds down to 80, and 80 - 31 = 49 still holds the 40 bytes needed.
uint32_t *TakeColourTable(unsigned int n)
{
    const unsigned int bytes = (n * 4 + 47) & ~15u;
    unsigned char *block = static_cast<unsigned char *>(eFrameMalloc(bytes));
    if (!block)
        return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t(31);
    return reinterpret_cast<uint32_t *>(aligned);
}

// An index outside the table, a missing table and an empty slot all fall back to the default
// material, so callers get whatever elGetDefaultLightMaterial supplies instead of a null from the
// table.
eLightMaterial *EntryLightMaterial(const eSolid *solid, int index)
{
    if (solid->LightMaterialTable && index >= 0 && index < solid->NumLightMaterials)
        if (eLightMaterial *m = solid->LightMaterialTable[index].LightMaterial)
            return m;
    return elGetDefaultLightMaterial();
}

// Computes two colour tables for the solid's dynamically coloured strips and publishes them in
// tables. The pointers are replaced only at the very end, so an early return leaves the stored
// colours in use.
void LightStrips(eSolid *solid, eLightContext *context, StripTables *tables)
{
    const eSolidPlatInfo &p = *solid->PlatInfo;
    const unsigned int n = p.NumIdxClrTable.Get() + 1u;
    uint32_t *block0 = TakeColourTable(n);
    // The second block is requested only if the first was obtained; with either missing the solid
    // is drawn with its stored colours.
    uint32_t *block1 = block0 ? TakeColourTable(n) : nullptr;
    if (!block0 || !block1)
        return;
    // With the switch on, entries of the first table that no lit strip writes read as zero.
    if (EnableHarmonicClear)
        std::memset(block0, 0, n * 4);
    unsigned char *d = p.StripDataStart;
    for (int i = 0; i < p.NumStrips.Get(); ++i)
    {
        eStripEntry &e = p.StripEntryTable[i];
        // Strips without the flag are skipped, but they share the same colour tables with the lit
        // ones.
        if (!(e.Flags.Get() & kLitStripFlags))
            continue;
        epCalculateLocalDirectionalPOS16(
            block0, block1, static_cast<int>(n), reinterpret_cast<unsigned short *>(d + p.DataOffset[0].Get()),
            reinterpret_cast<int *>(d + p.DataOffset[1].Get()), e.GetData(), e.VertexDescription, e.NumVerts,
            EntryLightMaterial(solid, e.LightMaterialIndex), context);
    }
    // The graphics processor reads main memory, not the CPU cache, so the finished colours must be
    // written back before any strip that indexes them is submitted.
    DCStoreRange(block0, n * 4);
    DCStoreRange(block1, n * 4);
    tables->colour0 = block0;
    tables->colour1 = block1;
}

// Builds the matrix for the reflection texture coordinates: local to world to view, then through
// the specular view's light projection if there is one. If the allocation fails, trm stays null.
void SpecularTextureMatrix(eView *view, const bMatrix4 *local_world, StripTables *tables)
{
    bMatrix4 model_view;
    eMulMatrix(&model_view, local_world, &view->PlatInfo->WorldViewMatrix);
    float m[3][4];
    eConvertToGX34(m, model_view);
    float(*trm)[4] = static_cast<float(*)[4]>(eFrameMalloc(kTexMtxBytes));
    if (!trm)
        return;
    const eView *specular = view->PlatInfo->SpecularView;
    if (specular && specular->PlatInfo && specular->PlatInfo->LightPerspectiveProjection)
        PSMTXConcat(specular->PlatInfo->LightPerspectiveProjection, m, trm);
    else
        // Without a specular view the block would stay unwritten: the model-view matrix is kept.
        std::memcpy(trm, m, kTexMtxBytes);
    tables->trm = trm;
}

TextureInfo *EntryTexture(const eSolid *solid, int index)
{
    // Texture numbers come from the solid's data: one outside the table names no texture.
    if (!solid->pTextureTable || index < 0 || index >= solid->NumTextureTableEntries)
        return nullptr;
    return solid->pTextureTable[index].pTextureInfo;
}

// Submits the strips in runs of neighbours with the same PolyGroupNumber. Groups 3, 3, 5, 3 give
// three submissions, of 2, 1 and 1 entries, because equal numbers that are not adjacent are not
// merged.
void SubmitMeshes(eView *view, eSolid *solid, bMatrix4 *local_world, eLightContext *light_context, unsigned int flags,
                  bMatrix4 *blending_matrices, const StripTables &tables)
{
    const eSolidPlatInfo &p = *solid->PlatInfo;
    const int count = p.NumStrips.Get();
    eStripEntry *table = p.StripEntryTable;
    for (int start = 0; start < count;)
    {
        int end = start + 1;
        while (end < count && table[end].PolyGroupNumber == table[start].PolyGroupNumber)
            ++end;
        // The first entry supplies the texture and the light material for its whole run, so
        // entries of one group are expected to agree on them.
        eStripEntry &first = table[start];
        eDataRenderDynamic dynamic = {tables.colour0, tables.colour1, tables.trm};
        eSubmitMesh(&first, static_cast<unsigned short>(end - start), view, solid, flags,
                    EntryTexture(solid, first.TextureNumber), local_world, light_context,
                    EntryLightMaterial(solid, first.LightMaterialIndex), blending_matrices, &dynamic);
        start = end;
    }
}

// --- Polys

void BindIfPresent(TextureInfo *texture, int stage)
{
    if (texture)
        eSetTexture(texture, stage);
}

// Unpacks red from the top byte down to alpha in the lowest: 0x11223344 gives r 0x11, g 0x22, b
// 0x33, a 0x44.
GXColor ColourOf(unsigned int c)
{
    return GXColor{static_cast<u8>(c >> 24), static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c)};
}

// Screen passes cover what is already in the frame buffer, so neither alpha nor depth may reject
// their pixels.
void PassOff()
{
    eSetAlphaTest(0);
    eSetZBuffering(0, 0);
}

void AccumulateGlare(const eView *view)
{
    const ScreenEffectDB *effects = view->ScreenEffects;
    // Maps the intensity onto the upper half of the alpha range: 0 gives 128, 0.5 gives 191 (191.5
    // truncated) and 1 gives 255. The result goes into a global, so this has to run before
    // psIntensityAccumulate is given that colour.
    if (effects && effects->IsActive(SE_GLARE))
        BLOOM_intensity_add.a = static_cast<u8>(static_cast<int>(effects->GetIntensity(SE_GLARE) * 127.0f + 128.0f));
}

// The mode's set-up; returns the attribute format to draw with.
int SetUpPolyMode(const eView *view, int mode)
{
    // Runs after the caller has set the blend mode from the texture. A case that sets its own
    // blend mode overrides that one; the track map and the default case keep it.
    switch (mode)
    {
        case EPOLY_MODE_TRACKMAP:
            return 0;
        case EPOLY_MODE_RVM:
            eSetBlendModeSrcInvSrc();
            PassOff();
            psRVM();
            return 0;
        case EPOLY_MODE_GLOWBLOOM:
            BindIfPresent(QSizeAccumulationI8.quarterSizeBuffer.pCaptureTexture, 1);
            eSetBlendModeSrcInvSrc();
            PassOff();
            psGlowBloom(BLOOM_intensity_clip);
            return 0;
        case EPOLY_MODE_MOTIONBLUR:
            BindIfPresent(QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture, 1);
            eSetBlendModeSrcInvSrc();
            PassOff();
            psMotionBlur();
            return 0;
        case EPOLY_MODE_DEPTH_ALPHA:
            eSetBlendModeNone();
            PassOff();
            psDepthTexture();
            // The fog does the work here: the Z texture replaces the flat quad's depth with the
            // depth in the texture, and the fog curve turns that into a blend towards DOF_color.
            // Both settings outlast the quad, so AfterPolyMode has to switch them off.
            GXSetFog(GXFogType(DOF_depth_curve), DOF_startz, DOF_endz, DOF_znear, DOF_zfar, ColourOf(DOF_color));
            GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
            return 0;
        case EPOLY_MODE_DEPTH_OF_FIELD:
            BindIfPresent(QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture, 1);
            eSetBlendModeSrcInvSrc();
            PassOff();
            psDepthOfField(kDepthOfFieldThreshold);
            return 0;
        case EPOLY_MODE_SCREEN_QUAD_REPLACE:
            eSetBlendModeNone();
            PassOff();
            psModulate();
            return 0;
        case EPOLY_MODE_INTENSITY_REPLACE:
            eSetBlendModeNone();
            PassOff();
            psIntensityReplacement(BLOOM_intensity_sub);
            return 0;
        case EPOLY_MODE_INTENSITY_ACCUMULATE:
            eSetBlendModeSrcAlphaOne();
            PassOff();
            AccumulateGlare(view);
            psIntensityAccumulate(BLOOM_intensity_add);
            return 0;
        case EPOLY_MODE_SCREEN_TINT:
        case EPOLY_MODE_SCREEN_TINT_WEATHER:
        case EPOLY_MODE_SCREEN_TINT_MASKED:
            eSetBlendModeSrcInvSrc();
            PassOff();
            psTint();
            return 0;
        case EPOLY_MODE_SCREEN_CONTRAST:
            BindIfPresent(pContrastRampTextureInfo, 1);
            BindIfPresent(QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture, 2);
            // The swap settings for stages 2 and 3 are specific to this pass; AfterPolyMode resets
            // them together with the depth test.
            eSetTevSwapStage(2, 0, 1);
            eSetTevSwapStage(3, 0, 2);
            eSetBlendModeNone();
            PassOff();
            psZEPHScreenContrast();
            return 0;
        case EPOLY_MODE_MINIMAP_ALPHA_MASK:
        {
            // The format comes from the vertex set-up and must reach SendPoly unchanged, since it
            // decides how many texture coordinates each vertex carries.
            const int format = vsScreenMultiTexture(0);
            eSetBlendModeSrcInvSrc();
            PassOff();
            psFEMultiTexture();
            return format;
        }
        default:
            psModulate();
            return 0;
    }
}

// Undoes the settings that would spoil later draws. A mode that gains new fog, Z-texture or swap
// state in SetUpPolyMode needs a matching branch here.
void AfterPolyMode(int mode)
{
    if (mode == EPOLY_MODE_DEPTH_ALPHA)
    {
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        GXSetFog(GX_FOG_NONE, DOF_startz, DOF_endz, DOF_znear, DOF_zfar, ColourOf(DOF_color));
    }
    else if (mode == EPOLY_MODE_SCREEN_CONTRAST)
    {
        eResetZBuffering();
        eResetTevSwapStages();
    }
}

// Sends the quad directly to the FIFO. The vertex count and the order position, colour, texture
// coordinates must match the GXBegin call and the active vertex description, or the graphics
// processor misreads the stream that follows.
void SendPoly(const ePoly &poly, int format)
{
    ps_NoLighting(1, 0);
    GXBegin(GX_QUADS, GXVtxFmt(format), 4);
    for (int i = 0; i < 4; ++i)
    {
        GXPosition3f32(poly.Vertices[i].x, poly.Vertices[i].y, poly.Vertices[i].z);
        GXColor1u32(poly.Colours[i]);
        GXTexCoord2f32(poly.UVs[i][0], poly.UVs[i][1]);
        // Format 6 carries a second coordinate pair, for the mask texture.
        if (format == 6)
            GXTexCoord2f32(poly.UVsMask[i][0], poly.UVsMask[i][1]);
    }
    GXEnd();
}
} // namespace

// Starts as a 64 x 64 square at z = 0 showing the whole texture once, with every colour byte at
// 0x80.
ePoly::ePoly()
    : Vertices{bVector3(0, 0, 0), bVector3(64, 0, 0), bVector3(64, 64, 0), bVector3(0, 64, 0)}, UVs{{0, 0},
                                                                                                    {1, 0},
                                                                                                    {1, 1},
                                                                                                    {0, 1}},
      Flailer(0)
{
    for (uint32_t &c : Colours)
        c = 0x80808080u;
}

// Draws all strips of a solid and returns 1, or returns 0 when there is nothing to draw. Colours
// default to the stored ones for both channels. Lighting and the reflection matrix are worked out
// only for solids drawn without blending matrices.
int epRenderStrips(eView *view, eSolid *solid, bMatrix4 *local_world, eLightContext *light_context, unsigned int flags,
                   bMatrix4 *blending_matrices)
{
    if (!solid || !solid->PlatInfo || solid->PlatInfo->NumStrips.Get() == 0)
        return 0;
    const eSolidPlatInfo &p = *solid->PlatInfo;
    uint32_t *stored = reinterpret_cast<uint32_t *>(p.StripDataStart + p.DataOffset[2].Get());
    StripTables tables = {stored, stored, nullptr};
    if (!blending_matrices)
    {
        const unsigned int strip_flags = p.StripFlags.Get();
        if (SphericalPS && light_context && (strip_flags & kLitStripFlags))
            LightStrips(solid, light_context, &tables);
        // A solid that takes car lighting from a light context gets no reflection matrix here,
        // even if its strips also carry the world-reflection flag.
        if (!(light_context && (strip_flags & ESTRIP_CAR_LIGHTING)) && (strip_flags & ESTRIP_WORLD_REFLECTION))
            SpecularTextureMatrix(view, local_world, &tables);
    }
    SubmitMeshes(view, solid, local_world, light_context, flags, blending_matrices, tables);
    if (epRenderStrips_ps_NoLighting)
        ps_NoLighting(0, 0);
    if (epRenderStrips_psReset)
        psReset(RESET_OPTION_MODULATE);
    return 1;
}

// Draws one model. A missing model, solid or matrix draws nothing.
void eViewPlatInterface::Render(eModel *model, bMatrix4 *local_to_world, eLightContext *light_context,
                                unsigned int flags, bMatrix4 *blending_matricies)
{
    eSolid *solid = model ? model->GetSolid() : nullptr;
    if (!solid || !local_to_world)
        return;
    // Runs before the box test and is given the same matrix pointer that the test and the draw use
    // afterwards.
    SimpleModelAnim::Animate(model, solid, local_to_world);
    // EMESH_VISIBLE means the caller vouches for visibility, so the box test is skipped.
    if (!(flags & EMESH_VISIBLE))
    {
        bVector3 min(solid->AABBMinX, solid->AABBMinY, solid->AABBMinZ);
        bVector3 max(solid->AABBMaxX, solid->AABBMaxY, solid->AABBMaxZ);
        if (GetVisibleStateSB(&min, &max, local_to_world) == EVISIBLESTATE_NOT)
            return;
    }
    // The model's replacements go into the solid's table for this draw only.
    const bool replace = model->NumReplacementTextures <= kMaxReplacementTextures;
    // Holds what the restore call needs to put the solid's table back. A model with more than 128
    // replacements is drawn with the solid's own textures, so the array is not overrun.
    TextureInfo **saved[kMaxReplacementTextures];
    if (replace)
        model->ApplyReplacementTextureTable(saved);
    epRenderStrips(static_cast<eView *>(this), solid, local_to_world, light_context, flags, blending_matricies);
    // Must be reached whenever the table was applied: a return added in between would leave this
    // model's textures in the solid for its later draws.
    if (replace)
        model->RestoreReplacementTextureTable(saved);
}

// use_previous_data is in fact the EPOLY_MODE value that selects the pass. The quad is drawn with
// the position matrix already loaded; the overload with local_to_world loads one first.
void eViewPlatInterface::Render(ePoly *poly, TextureInfo *texture_info, int use_previous_data)
{
    if (!poly || !texture_info)
        return;
    eSetTexture(texture_info, 0);
    // Has to precede SetUpPolyMode, whose cases may replace this blend mode.
    eSetBlendMode(texture_info, 0);
    vsScreen(0);
    const int format = SetUpPolyMode(static_cast<const eView *>(this), use_previous_data);
    SendPoly(*poly, format);
    AfterPolyMode(use_previous_data);
    ps_NoLighting(0, 0);
}

void eViewPlatInterface::Render(ePoly *poly, TextureInfo *texture_info, bMatrix4 *local_to_world, int use_previous_data,
                                float)
{
    if (!poly || !texture_info || !local_to_world)
        return;
    bMatrix4 m;
    eMulMatrix(&m, local_to_world, &PlatInfo->WorldViewMatrix);
    // The matrix stays loaded in GX_PNMTX0 after the quad, so later draws through that slot use it
    // until another is loaded.
    eLoadPosMtxImm(m, GX_PNMTX0);
    Render(poly, texture_info, use_previous_data);
}

// Always draws in the mask mode; the final argument is ignored. The mask goes on stage 1 before
// the base texture is bound on stage 0, and a null mask leaves stage 1 as it was.
void eViewPlatInterface::Render(ePoly *poly, TextureInfo *texture_info, TextureInfo *texture_info_mask, int)
{
    if (texture_info_mask)
        eSetTexture(texture_info_mask, 1);
    Render(poly, texture_info, static_cast<int>(EPOLY_MODE_MINIMAP_ALPHA_MASK));
}

void eViewPlatInterface::FERender(ePoly *poly, TextureInfo *texture_info, TextureInfo *texture_info_mask,
                                  int use_previous_data)
{
    Render(poly, texture_info, texture_info_mask, use_previous_data);
}

void eViewPlatInterface::FERender(ePoly *poly, TextureInfo *texture_info, int use_previous_data)
{
    Render(poly, texture_info, use_previous_data);
}

void eViewPlatInterface::FEBeginBatchRender(int)
{
    // Stays set until FEEndBatchRender, so the two calls have to be paired.
    ForceFERenderStates = true;
}

void eViewPlatInterface::FEEndBatchRender()
{
    ForceFERenderStates = false;
}

// Projects a world point to pixels of a 640 x 480 screen, with depth ranged 0 to 1.
void eViewPlatInterface::GetScreenPosition(bVector3 *screen_position, const bVector3 *world_position) const
{
    eRotTransPers(screen_position, world_position, &PlatInfo->WorldViewMatrix, &PlatInfo->ViewScreenMatrix, 0.0f, 0.0f,
                  kScreenWidth, kScreenHeight, 0.0f, 1.0f);
}

// --- Visibility

void TransformBound(const bMatrix4 *mat, bVector3 *min, bVector3 *max)
{
    // Finds the axis-aligned box around the transformed box without visiting its eight corners. It
    // starts from the translation in row 3 and adds, for each matrix element, the smaller product
    // to the minimum and the larger to the maximum. A quarter turn taking x to y and y to -x turns
    // (0,0,0)-(2,1,0) into (-1,0,0)-(0,2,0). The inputs are overwritten only at the end because
    // every pass reads them.
    const bMatrix4 &m = *mat;
    bVector3 newMin(m[3][0], m[3][1], m[3][2]);
    bVector3 newMax = newMin;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const float p = m[i][j] * (*min)[i];
            const float q = m[i][j] * (*max)[i];
            newMin[j] += p < q ? p : q;
            newMax[j] += p < q ? q : p;
        }
    *min = newMin;
    *max = newMax;
}

// Returns 1 strictly on the positive side, which is the visible one; a point exactly on the plane
// gives 0.
int GetPlaneState(const bVector4 *plane, const bVector3 *point)
{
    return plane->x * point->x + plane->y * point->y + plane->z * point->z + plane->w > 0.0f ? 1 : 0;
}

// Classifies a box against every clipping plane. With a matrix the box is first moved to world
// space; without one it is taken to be there already. A null corner counts as not visible.
eVisibleState eViewPlatInterface::GetVisibleStateSB(const bVector3 *aabb_min, const bVector3 *aabb_max,
                                                    const bMatrix4 *local_world) const
{
    if (!aabb_min || !aabb_max)
        return EVISIBLESTATE_NOT;
    bVector3 min = *aabb_min, max = *aabb_max;
    if (local_world)
        TransformBound(local_world, &min, &max);
    const bVector3 c = (min + max) * 0.5f;
    const bVector3 e = max - c;
    bool straddles = false;
    for (const bVector4 &plane : PlatInfo->ClippingPlanes)
    {
        // r is the box's reach along the plane normal plus the slack, and s the signed distance of
        // its centre. For plane (1,0,0,0) and half-width 2, r is 3: a centre at x = -4 is rejected
        // (-1 < 0), one at -2.5 straddles, and one at 3.5 is inside (0.5).
        const float r = e.x * std::fabs(plane.x) + e.y * std::fabs(plane.y) + e.z * std::fabs(plane.z) + kBoxSlack;
        const float s = plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w;
        if (s + r < 0.0f)
            return EVISIBLESTATE_NOT;
        // Only noted, not returned, because a later plane may still reject the box.
        if (s - r < 0.0f)
            straddles = true;
    }
    return straddles ? EVISIBLESTATE_PARTIAL : EVISIBLESTATE_FULL;
}

// Point version: the position must be in world space, as the matrix is ignored, and the answer is
// never partial.
eVisibleState eViewPlatInterface::GetVisibleStateSB(const bVector3 *position, const bMatrix4 *) const
{
    for (const bVector4 &plane : PlatInfo->ClippingPlanes)
        if (!GetPlaneState(&plane, position))
            return EVISIBLESTATE_NOT;
    return EVISIBLESTATE_FULL;
}

// Tests the model's own bounding box, placed by matrix; a null model is not visible.
eVisibleState eView::GetVisibleState(const eModel *model, const bMatrix4 *matrix) const
{
    if (!model)
        return EVISIBLESTATE_NOT;
    bVector3 min;
    bVector3 max;
    model->GetBoundingBox(&min, &max);
    return GetVisibleStateSB(&min, &max, matrix);
}
