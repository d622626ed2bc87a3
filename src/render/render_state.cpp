/*
 * Sets the graphics processor's blend, depth, alpha-test, swap-table and fog state, and builds the
 * textures and display lists used for effects. The cached setters compare a request with the value
 * last sent and skip equal ones, so state changed behind their back must be followed by
 * eForgetRenderStateCache. eSetBlendMode is the entry point per texture: it drives alpha test,
 * depth, fog and blending together. Capture buffers copy the frame buffer into texture memory, and
 * cSphereMap builds on them to fold six cube faces into one map. The contrast ramp and fog grid
 * are computed by the processor and stored in the layout the graphics processor reads.
 */
#include "render/render_state.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "host/gx_combiner.h"
#include "host/gx_copy.h"
#include "host/gx_displaylist.h"
#include "host/gx_sync.h"
#include "host/gx_vertex.h"
#include "host/os_cache.h"
#include "host/os_report.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "render/vertex_shading.h"
#include "render/video_mode.h"
#include "track/weather_region.h"

#include <cmath>
#include <cstring>

// --- Cached render state

namespace
{
// Every cached value starts unknown (-1), so the first request after start-up reaches the
// hardware whatever the graphics library's own start state is.
constexpr int kUnknown = -1;

// Values last sent by the setters below. They are ints so that -1 cannot equal a u8 argument,
// which a u8 field could not promise.
struct RasterCache
{
    int cull = kUnknown;
    int zTest = kUnknown, zWrite = kUnknown;
    int zBeforeTex = kUnknown;
    int rgb = kUnknown, alpha = kUnknown;
    int blendMode = kUnknown, blendSrc = kUnknown, blendDst = kUnknown;
} Cache;

// Sends without comparing, then records the triple so that a later eSetBlendMode can skip an equal
// one.
void SendBlend(GXBlendMode mode, GXBlendFactor src, GXBlendFactor dst)
{
    GXSetBlendMode(mode, src, dst, GX_LO_NOOP);
    Cache.blendMode = mode;
    Cache.blendSrc = src;
    Cache.blendDst = dst;
}

// Sends without comparing. The depth function is fixed at less-or-equal, so a surface drawn again
// at the same depth still passes.
void SendZMode(u8 test, u8 write)
{
    GXSetZMode(test, GX_LEQUAL, write);
    Cache.zTest = test;
    Cache.zWrite = write;
}
} // namespace

u8 _alphaOn = 0xFF; // unknown until the first eSetAlphaTest
u8 _alphaRef = 0;   // passes every texel with any coverage

// Makes the next request to each cached setter reach the hardware. 0xFF is neither of the two
// values eSetBlendMode passes to eSetAlphaTest. The fog records and lastTevSwapStageID are
// separate and keep their values.
void eForgetRenderStateCache()
{
    Cache = RasterCache();
    _alphaOn = 0xFF;
}

void eSetCulling(GXCullMode mode)
{
    if (Cache.cull == mode)
        return;
    GXSetCullMode(mode);
    Cache.cull = mode;
}

// Turns depth test and write on whatever the cache says, and brings the cache into line.
void eResetZBuffering()
{
    SendZMode(1, 1);
}

void eSetZBuffering(u8 test, u8 write)
{
    // One hardware call carries both switches, so a change in either sends both.
    if (Cache.zTest != test || Cache.zWrite != write)
        SendZMode(test, write);
}

// Chooses whether depth is compared before texturing (1) or after it (0). eSetAlphaTest calls this
// on its own changes, so a direct call lasts until the next such change.
void eSetZCompLoc(u8 before_texture)
{
    if (Cache.zBeforeTex == before_texture)
        return;
    GXSetZCompLoc(before_texture);
    Cache.zBeforeTex = before_texture;
}

// The hardware has separate calls for colour and alpha, so each is compared and sent on its own.
void eSetColourUpdate(u8 rgb, u8 alpha)
{
    if (Cache.rgb != rgb)
    {
        GXSetColorUpdate(rgb);
        Cache.rgb = rgb;
    }
    if (Cache.alpha != alpha)
    {
        GXSetAlphaUpdate(alpha);
        Cache.alpha = alpha;
    }
}

// Pass 0 or 1: the raw value is compared with the previous one. _alphaRef is read only when the
// switch changes, so a new reference takes effect at the next change to on. With reference 0,
// alpha 0 is rejected and alpha 1 passes.
void eSetAlphaTest(u8 on)
{
    if (_alphaOn == on)
        return;
    _alphaOn = on;
    if (on)
    {
        // Texels must reach the compare before depth is written.
        eSetZCompLoc(0);
        GXSetAlphaCompare(GX_GREATER, _alphaRef, GX_AOP_AND, GX_GREATER, _alphaRef);
    }
    else
    {
        // With no test no texel can be rejected, so depth can be settled before texturing.
        eSetZCompLoc(1);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    }
}

namespace
{
// What SendBlend needs for one texture blend type; the logic operation is fixed there.
struct BlendSetting
{
    GXBlendMode mode;
    GXBlendFactor src;
    GXBlendFactor dst;
};

// Maps a texture's blend type to hardware settings. With GX_BM_NONE the factors do not affect the
// picture, but they are still part of the cached triple and so of the comparison.
BlendSetting BlendOf(int alpha_blend_type)
{
    switch (alpha_blend_type)
    {
        case TEXBLEND_SRCCOPY:
            return {GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA};
        case TEXBLEND_ADDATIVE:
            return {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE};
        // These types all draw as source alpha over inverse source alpha.
        case TEXBLEND_BLEND:
        case TEXBLEND_SUBTRACTIVE:
        case TEXBLEND_OVERBRIGHT:
        case TEXBLEND_DEST_BLEND:
        case TEXBLEND_DEST_ADDATIVE:
        case TEXBLEND_DEST_SUBTRACTIVE:
        case TEXBLEND_DEST_OVERBRIGHT:
            return {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA};
        default:
            return {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO};
    }
}
} // namespace

// Makes the pipeline ready for one texture; a null texture leaves all state as it was. An additive
// texture, for example, gets GX_BM_BLEND with source alpha and one, depth test on, depth write
// off, and the constant fog colour of eSetFogConstantZero when fog applies.
void eSetBlendMode(TextureInfo *texture, u8)
{
    if (!texture)
        return;
    eSetAlphaTest(texture->AlphaUsageType == TEXUSAGE_PUNCHTHRU ? 1 : 0);
    const BlendSetting b = BlendOf(texture->AlphaBlendType);
    // Blended surfaces are drawn over what lies behind them and must not hide it.
    eSetZBuffering(1, b.mode == GX_BM_NONE ? 1 : 0);
    // Fog needs the blend mode just chosen, because blended and opaque surfaces take different fog
    // colours.
    eSetFogState(texture, b.mode);
    if (Cache.blendMode != b.mode || Cache.blendSrc != b.src || Cache.blendDst != b.dst)
        SendBlend(b.mode, b.src, b.dst);
}

// One times source plus zero times destination overwrites the target, as drawing without blending
// does. BlendOf never returns this triple, so the next eSetBlendMode with a texture sends its own.
void eResetBlendMode()
{
    SendBlend(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO);
}

// The same triple as BlendOf gives TEXBLEND_BLEND, so a texture of that type drawn next causes no
// further blend call.
void eSetBlendModeSrcInvSrc()
{
    SendBlend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
}

// Adds the source, weighted by its alpha, to what is already in the frame buffer.
void eSetBlendModeSrcAlphaOne()
{
    SendBlend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE);
}

// Matches the triple of TEXBLEND_SRCCOPY, factors included, so that a copy texture drawn next
// sends no blend call.
void eSetBlendModeNone()
{
    SendBlend(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
}

// --- Texture swap tables and indirect stages

const unsigned char eTevSwapModeTable[4][4] = {
    {GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA},
    {GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA},
    {GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA},
    {GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA},
};
// Highest combiner stage given a swap setting since the last reset, or -1 for none.
int lastTevSwapStageID = -1;

// Table 0 leaves channels in place; tables 1 to 3 spread red, green or blue over all three colours
// and keep alpha. Through table 1 a texel (r, g, b, a) reads as (r, r, r, a).
void eLoadTevSwapTable()
{
    for (int t = 0; t < 4; ++t)
    {
        const unsigned char *c = eTevSwapModeTable[t];
        GXSetTevSwapModeTable(static_cast<GXTevSwapSel>(t), static_cast<GXTevColorChan>(c[0]),
                              static_cast<GXTevColorChan>(c[1]), static_cast<GXTevColorChan>(c[2]),
                              static_cast<GXTevColorChan>(c[3]));
    }
}

// Does not rely on lastTevSwapStageID: it clears the record, sends the neutral setting for stages
// 1 and 2 unconditionally and loads the four tables again.
void eForceResetTevSwapStages()
{
    lastTevSwapStageID = -1;
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP0);
    GXSetTevSwapMode(GX_TEVSTAGE2, GX_TEV_SWAP0, GX_TEV_SWAP0);
    eLoadTevSwapTable();
}

void eSetTevSwapStage(int stage, int ras_table, int tex_table)
{
    // The mask keeps a table number within the four that exist, so 5 selects table 1.
    GXSetTevSwapMode(static_cast<GXTevStageID>(stage), static_cast<GXTevSwapSel>(ras_table & 3),
                     static_cast<GXTevSwapSel>(tex_table & 3));
    // Recording the maximum is enough, since eResetTevSwapStages walks down from it to stage 0.
    if (stage > lastTevSwapStageID)
        lastTevSwapStageID = stage;
}

void eResetTevSwapStages()
{
    // After settings on stages 0 and 2 this resets 2, 1 and 0; stage 1 is included although it was
    // not changed. With -1 the loop does not run.
    for (int stage = lastTevSwapStageID; stage >= 0; --stage)
        GXSetTevSwapMode(static_cast<GXTevStageID>(stage), GX_TEV_SWAP0, GX_TEV_SWAP0);
    lastTevSwapStageID = -1;
}

void eResetIndirectTextureSetup()
{
    GXSetNumIndStages(0);
    // Stages 0 to 5 go back to direct lookup, so that none of them still refers to an indirect
    // stage once their number is zero.
    for (int stage = GX_TEVSTAGE0; stage <= GX_TEVSTAGE5; ++stage)
        GXSetTevDirect(static_cast<GXTevStageID>(stage));
}

// --- Fog

eFogParams g_FogParams = {0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}};
// The pass's fog switch, read by eSetFogState; fog_enable below records what the hardware was
// told.
int FogEnableState = 0;
float FogCurrentBrightness = 1.0f;
// 1 when fog is on in the hardware and -1 when it is off, never 0. Since it starts at -1, a
// request for no fog before the first enable sends nothing.
int fog_enable = -1;
// Colour that eSetFogConstantZero writes for blended surfaces.
u8 fog_red = 0, fog_green = 0, fog_blue = 0;

namespace
{
// The (R + G + B) x brightness of the colour written last, -1 before any.
float prevFogColour = -1.0f;

// The two textures that are drawn without fog whatever the pass.
constexpr unsigned int kUnfoggedTexture0 = 0x57A4740E;
constexpr unsigned int kUnfoggedTexture1 = 0x67688AB0;

u8 FogByte(float v)
{
    // Written as a negated test so that NaN, as well as zero and negative values, gives 0.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<u8>(v);
}
} // namespace

void eSetupFog(eView *view)
{
    RegionQuery query;
    query.CalculateRegionInfo(view, REGION_FOG, 0);
    // A larger k means denser fog and nearer distances. Power 0.5 with falloff 0 gives k = 1, so
    // fog runs from 30 to 200; falloff 0.5 halves k and doubles both distances to 60 and 400.
    const float k = query.DistFogPower * (1.0f - query.FogFalloff) * 2.0f;
    // Avoids dividing by zero or by a tiny k. Intensity alone is cleared; distances and colour
    // keep their earlier values.
    if (k <= 0.00001f)
    {
        g_FogParams.Intensity = 0.0f;
        return;
    }
    g_FogParams.Start = 30.0f / k;
    g_FogParams.End = 200.0f / k;
    // The packed colour holds red in the lowest byte, then green, then blue, with the strength on
    // top. A top byte of 128 gives an intensity of 192.
    g_FogParams.Intensity = static_cast<float>(query.DistFogColour >> 24) * 1.5f;
    g_FogParams.FalloffY = query.FogFalloffY;
    g_FogParams.FogColor.r = static_cast<u8>(query.DistFogColour);
    g_FogParams.FogColor.g = static_cast<u8>(query.DistFogColour >> 8);
    g_FogParams.FogColor.b = static_cast<u8>(query.DistFogColour >> 16);
}

// Sends fog settings only when the state changes. While fog stays on, new distances from eSetupFog
// are not sent; they reach the hardware at the next change from off to on.
void eSetFogEnable(int on)
{
    if (on && fog_enable != 1)
    {
        GXSetFog(GX_FOG_PERSP_LIN, g_FogParams.Start, g_FogParams.End, 1.0f, g_FogParams.Intensity,
                 g_FogParams.FogColor);
        fog_enable = 1;
        prevFogColour = -1.0f; // the colour register now holds the unscaled colour
    }
    else if (!on && fog_enable != -1)
    {
        GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.1f, 1.0f, GXColor{0, 0, 0, 0});
        fog_enable = -1;
        prevFogColour = -1.0f;
    }
}

// Chooses fog for one surface. A null texture counts as hash 0, which is neither exception, so it
// follows FogEnableState like an ordinary texture.
void eSetFogState(TextureInfo *texture, GXBlendMode blending)
{
    const unsigned int hash = texture ? texture->NameHash : 0;
    if (!FogEnableState || hash == kUnfoggedTexture0 || hash == kUnfoggedTexture1)
    {
        eSetFogEnable(0);
        return;
    }
    // Fog is enabled before its colour is chosen: enabling writes the unscaled colour and forgets
    // prevFogColour, which would undo a colour set earlier.
    eSetFogEnable(1);
    if (blending != GX_BM_NONE)
        eSetFogConstantZero(); // blended layers fade to nothing, not to the fog colour
    else
        eSetFogConstantColour();
}

// Writes the fog colour scaled by FogCurrentBrightness, skipping the write if the recorded value
// matches. Colour (100, 50, 50) at brightness 0.5 records 100 and sends (50, 25, 25).
void eSetFogConstantColour()
{
    const GXColor &c = g_FogParams.FogColor;
    const float b = FogCurrentBrightness;
    const float value = static_cast<float>(c.r + c.g + c.b) * b;
    if (value == prevFogColour)
        return;
    HostGXSetFogColor(GXColor{FogByte(c.r * b), FogByte(c.g * b), FogByte(c.b * b), c.a});
    prevFogColour = value;
}

// Records 0 after writing, so consecutive blended surfaces cost one write.
void eSetFogConstantZero()
{
    if (prevFogColour == 0.0f)
        return;
    HostGXSetFogColor(GXColor{fog_red, fog_green, fog_blue, 0});
    prevFogColour = 0.0f;
}

// Takes effect at the next eSetFogState; nothing is sent here.
void eSetFogEnableState(int on)
{
    FogEnableState = on;
}

// Takes effect the next time eSetFogConstantColour runs.
void eSetFogBrightnessConstant(float brightness)
{
    FogCurrentBrightness = brightness;
}

// --- Capture buffers

namespace
{
constexpr int kAlign32Pool0 = 32 << ALLOC_ALIGNMENT_SHIFT; // 32-byte aligned, main pool

// A run-time texture over pixel memory: no mip maps, no alpha use or blending, not tiled.
TextureInfo *MakeTexture(int w, int h, GXTexFmt format, unsigned char *pixels, int bytes)
{
    // The texture refers to the pixels without taking them over: the buffer classes here free the
    // two separately. Pixels may be null if bytes is 0.
    TextureInfo *t = eCreateTextureInfo();
    t->Width = static_cast<int16_t>(w);
    t->Height = static_cast<int16_t>(h);
    t->ImageData = pixels;
    t->ImageSize = bytes;
    t->BaseImageSize = bytes;
    // Depth and alpha copies are drawn through the intensity layout they are written in.
    t->PlatInfo->SetFormat(HostGXCopyLayoutFormat(format));
    TextureInfoPlatInfo::SetImage(t);
    return t;
}

unsigned char *AllocPixels(int bytes)
{
    // Gives null for a size of 0, which eCaptureBufferBytes returns for an unlisted format or an
    // empty area.
    return bytes > 0 ? static_cast<unsigned char *>(bMalloc(bytes, kAlign32Pool0)) : nullptr;
}
} // namespace

// A 64 x 64 GX_TF_RGB565 buffer takes 8192 bytes. Nothing is rounded up to whole tiles, so w and h
// need to be multiples of the format's tile size.
int eCaptureBufferBytes(int w, int h, GXTexFmt format)
{
    int per = 0;
    switch (format)
    {
        case GX_TF_I8:
        case GX_TF_Z8:
        case GX_CTF_A8:
            per = 1;
            break;
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
            per = 2;
            break;
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            per = 4;
            break;
        default:
            break;
    }
    return w > 0 && h > 0 ? w * h * per : 0;
}

void cCaptureBuffer::Init(int x, int y, int w, int h, GXTexFmt format, int)
{
    // Releases what an earlier Init allocated, so the buffer can be set up again with another size
    // or format.
    Destroy();
    SetCaptureRegion(x, y, w, h);
    const int bytes = eCaptureBufferBytes(w, h, format);
    pCapturePixels = AllocPixels(bytes);
    if (bytes > 0 && !pCapturePixels)
        bReleasePrintf("cCaptureBuffer::Init: no memory for a %d x %d capture\n", w, h);
    // The texture is made even without pixel memory, so that code reaching through
    // pCaptureTexture, such as cSphereMap::Init, finds an object. CaptureEFB tests the pixels
    // separately.
    pCaptureTexture = MakeTexture(w, h, format, pCapturePixels, pCapturePixels ? bytes : 0);
    bInitialized = 1;
}

void cCaptureBuffer::Destroy()
{
    // The texture goes before the memory it refers to. Clearing the pointers makes a second call
    // do nothing.
    if (pCaptureTexture)
        eDestroyTextureInfo(pCaptureTexture);
    if (pCapturePixels)
        bFree(pCapturePixels);
    pCaptureTexture = nullptr;
    pCapturePixels = nullptr;
    bInitialized = 0;
}

// Copies the capture region of the frame buffer into the texture. The pixel memory was sized for
// the format given to Init, so a format with more bytes per pixel here would overrun it.
void cCaptureBuffer::CaptureEFB(int clear, int halve, GXTexFmt format)
{
    if (!bInitialized || !pCapturePixels)
        return;
    // The clear that can accompany a copy obeys the depth, colour and alpha write switches, so
    // they must be on or parts of the frame buffer stay uncleared.
    eResetZBuffering();
    eSetColourUpdate(1, 1);
    // Halving reads twice the size and lets the copy filter it down: a buffer 320 wide reads 640
    // pixels.
    const int scale = halve ? 2 : 1;
    GXSetTexCopySrc(static_cast<u16>(xOrigin), static_cast<u16>(yOrigin), static_cast<u16>(width * scale),
                    static_cast<u16>(height * scale));
    GXSetTexCopyDst(static_cast<u16>(width), static_cast<u16>(height), format, halve ? GX_TRUE : GX_FALSE);
    GXCopyTex(pCapturePixels, clear ? GX_TRUE : GX_FALSE);
    // The copy must finish before later drawing samples it, and the texture cache may still hold
    // the old texels.
    GXPixModeSync();
    GXInvalidateTexAll();
}

void cSpecularMap::Init()
{
    for (cCaptureBuffer &buffer : specBuffer)
        buffer.Init(0, 0, SPEC_MAP_SIZE_X, SPEC_MAP_SIZE_Y, GX_TF_RGB565, 0);
}

void cSpecularMap::Destroy()
{
    for (cCaptureBuffer &buffer : specBuffer)
        buffer.Destroy();
}

void cQuarterSizeMap::Init(int depth, int format, int)
{
    DepthBufferFlag = depth;
    quarterSizeBuffer.Init(0, 0, QUARTER_SIZE_X, QUARTER_SIZE_Y, static_cast<GXTexFmt>(format), 0);
    // The depth buffer is made only on request. Destroy can still be called on both, since
    // cCaptureBuffer::Destroy skips null pointers.
    if (depth)
        quarterSizeDepthBuffer.Init(0, 0, QUARTER_SIZE_X, QUARTER_SIZE_Y, GX_TF_Z8, 0);
}

void cQuarterSizeMap::Destroy()
{
    quarterSizeBuffer.Destroy();
    quarterSizeDepthBuffer.Destroy();
}

cSpecularMap SpecularMap;
cSphereMap SphereMap;
cQuarterSizeMap QSizeI8_Z8;
cQuarterSizeMap QSizeScratchPad;
cQuarterSizeMap QSizeAccumulationI8;

// --- Sphere map

int CubeFaceStart = 0;
// One past the last face to draw. Start 2 with end 3 draws face 2 alone.
int CubeFaceEnd = 6;
// Combiner mode that BuildSphereMap hands to SphereCombiner; 0 is the normal picture.
int CubeTevMode = 0;
// Serves as both the light colour and the material colour in SphereLight.
GXColor TweakSphereMapClr = {196, 196, 196, 255};
alignas(32) unsigned char ENV_MAP_DISPLAY_LIST[kEnvMapDisplayListSize];

namespace
{
constexpr float kPi = 3.14159265358979f;

// FaceMatrices applies the turn about axis1 first, then the one about y.
struct FaceAngles
{
    float angle1; // degrees about axis1
    char axis1;
    float angle2; // degrees about y
};
// Faces F, R, B, L, U, D.
constexpr FaceAngles kFaceAngles[6] = {{90, 'y', 0}, {180, 'y', 0},  {270, 'y', 0},
                                       {0, 'y', 0},  {90, 'x', 180}, {-90, 'x', 180}};
// cubeTex order (R, F, L, B, U, D) as capture-buffer indices (F, R, B, L, U, D).
constexpr int kCubeTexFromBuffer[6] = {cSphereMap::R, cSphereMap::F, cSphereMap::L,
                                       cSphereMap::B, cSphereMap::U, cSphereMap::D};

// The vertex at polar angle phi from +z and azimuth theta; its normal is the direction a ray
// along -z is reflected into there.
void SphereVertex(float phi, float theta)
{
    // Reflecting (0, 0, -1) at a surface point doubles its polar angle, hence 2 * phi. At phi = 0
    // the normal is (0, 0, 1), straight back; at 45 degrees and theta 0 it is (1, 0, 0), sideways.
    GXPosition3f32(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
    GXNormal3f32(std::sin(2 * phi) * std::cos(theta), std::sin(2 * phi) * std::sin(theta), std::cos(2 * phi));
}

// False for a ring within about half a degree of the sphere's equator. genSphere stops at the
// first such ring, so the far half is not drawn. This needs an even n, where ring n / 2 lies on
// the equator.
bool RingFacesCamera(int j, int n)
{
    return std::fabs(std::cos(kPi * static_cast<float>(j) / static_cast<float>(n))) >= 0.01f;
}

void SpherePole(int n, GXVtxFmt fmt)
{
    const float ring = kPi / static_cast<float>(n);
    // One centre vertex plus n + 1 ring vertices; the last repeats the first to close the fan.
    GXBegin(GX_TRIANGLEFAN, fmt, static_cast<u16>(n + 2));
    GXPosition3f32(0.0f, 0.0f, 1.0f);
    GXNormal3f32(0.0f, 0.0f, 1.0f);
    // The azimuth runs backwards here but forwards in SphereBand. With each one's vertex order,
    // this gives both the same winding seen from +z.
    for (int i = 0; i <= n; ++i)
        SphereVertex(ring, -2.0f * kPi * static_cast<float>(i) / static_cast<float>(n));
    GXEnd();
}

void SphereBand(int j, int n, GXVtxFmt fmt)
{
    // Ring j, at inner, is the one farther from the pole; ring j - 1, at outer, joins the previous
    // band or the cap.
    const float inner = kPi * static_cast<float>(j) / static_cast<float>(n);
    const float outer = kPi * static_cast<float>(j - 1) / static_cast<float>(n);
    GXBegin(GX_TRIANGLESTRIP, fmt, static_cast<u16>(2 * (n + 1)));
    for (int i = 0; i <= n; ++i)
    {
        const float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        SphereVertex(inner, theta);
        SphereVertex(outer, theta);
    }
    GXEnd();
}
} // namespace

// Records the camera-facing cap of a unit sphere as a display list. The list lives in the static
// ENV_MAP_DISPLAY_LIST, so a second call overwrites the first and the returned pointer must not be
// freed. The low three bits of format choose the vertex format.
u32 genSphere(unsigned char **list, u32 *size, int n, int format, int *last_band)
{
    const GXVtxFmt fmt = static_cast<GXVtxFmt>(format & 7);
    vsReset(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(fmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(fmt, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXBeginDisplayList(ENV_MAP_DISPLAY_LIST, kEnvMapDisplayListSize);
    SpherePole(n, fmt);
    // The pole fan already reaches ring 1. With n = 8, bands 2 and 3 follow, ring 4 is on the
    // equator and ends the loop, and last_band receives 3.
    int band = 1;
    for (int j = 2; j < n && RingFacesCamera(j, n) && RingFacesCamera(j - 1, n); ++j)
    {
        SphereBand(j, n, fmt);
        band = j;
    }
    const u32 bytes = GXEndDisplayList();
    // The list is built from constants: a list that does not fit is a programming error.
    if (bytes == 0)
        OSPanic(__FILE__, __LINE__, "Exiting");
    *list = ENV_MAP_DISPLAY_LIST;
    *size = bytes;
    if (last_band)
        *last_band = band;
    return bytes;
}

void cSphereMap::Init(int s_F, int s_R, int s_B, int s_L, int s_U, int s_D)
{
    Destroy();
    // Listed in capture-buffer order; the faces are square.
    const int sizes[6] = {s_F, s_R, s_B, s_L, s_U, s_D};
    for (int i = 0; i < 6; ++i)
        cubeBuffer[i].Init(0, 0, sizes[i], sizes[i], GX_TF_RGB5A3, 0);
    // cubeTex holds copies of the texture objects, so it can be filled only after the buffers
    // exist and must be refilled whenever they are made again. Entry 0 comes from buffer R.
    for (int i = 0; i < 6; ++i)
        cubeTex[i] = cubeBuffer[kCubeTexFromBuffer[i]].pCaptureTexture->PlatInfo->obj;
    genSphere(&DLSphere, &DLSphereSz, SPHERE_MAP_TESS, 7);
    const int bytes = eCaptureBufferBytes(SPHERE_MAP_SIZE_X, SPHERE_MAP_SIZE_Y, SPHERE_MAP_FMT);
    // If this allocation fails the texture has no image and BuildSphereMap leaves out the final
    // copy.
    sphereTexturePixels = AllocPixels(bytes);
    sphereTexture = MakeTexture(SPHERE_MAP_SIZE_X, SPHERE_MAP_SIZE_Y, SPHERE_MAP_FMT, sphereTexturePixels,
                                sphereTexturePixels ? bytes : 0);
    bInitialized = 1;
}

void cSphereMap::Destroy()
{
    if (sphereTexture)
        eDestroyTextureInfo(sphereTexture);
    if (sphereTexturePixels)
        bFree(sphereTexturePixels);
    sphereTexture = nullptr;
    sphereTexturePixels = nullptr;
    for (cCaptureBuffer &buffer : cubeBuffer)
        buffer.Destroy();
    // The list is in static storage, so dropping the pointer is all that is needed; it also makes
    // BuildSphereMap return early.
    DLSphere = nullptr;
    DLSphereSz = 0;
    bInitialized = 0;
}

namespace
{
void SphereCamera()
{
    Mtx44 projection;
    // The view spans -1 to 1 both ways, so the unit sphere just fits the map. From z = 6 the
    // sphere lies 5 to 7 away, inside the depth range of 1 to 100.
    C_MTXOrtho(projection, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    Point3d eye = {0.0f, 0.0f, 6.0f};
    Vec up = {0.0f, 1.0f, 0.0f};
    Point3d target = {0.0f, 0.0f, 0.0f};
    Mtx camera;
    C_MTXLookAt(camera, &eye, &up, &target);
    GXLoadPosMtxImm(camera, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0.0f, 0.0f, cSphereMap::SPHERE_MAP_SIZE_X, cSphereMap::SPHERE_MAP_SIZE_Y, 0.0f, 1.0f);
    GXSetScissor(0, 0, cSphereMap::SPHERE_MAP_SIZE_X, cSphereMap::SPHERE_MAP_SIZE_Y);
    // The faces are drawn over the same sphere in turn and combined by alpha, so depth must not
    // reject the later ones.
    eSetZBuffering(0, 0);
    eSetBlendModeSrcInvSrc();
}

// Channel 0 lit by hardware light 0 behind the sphere, fading with the specular attenuation.
void SphereLight()
{
    GXLightObj light;
    GXInitLightPos(&light, 0.0f, 0.0f, -1.0f);
    GXInitLightDir(&light, 0.0f, 0.0f, -1.0f);
    GXInitLightAttnA(&light, 0.0f, 2.0f, 0.0f);
    GXInitLightAttnK(&light, 0.0f, 1.0f, 0.0f);
    GXInitLightColor(&light, TweakSphereMapClr);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPEC);
    GXSetChanMatColor(GX_COLOR0A0, TweakSphereMapClr);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
    GXSetNumTexGens(1);
    // Texture coordinates come from the normal, which SphereVertex made the reflected direction,
    // through the matrix FaceMatrices loads for the face.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
}

// Sets one stage whose colour is d alone and whose alpha is b x c, the other inputs being zero.
void SphereStage(GXTexCoordID coord, u32 map, GXChannelID chan, GXTevColorArg d, GXTevAlphaArg b, GXTevAlphaArg c)
{
    GXSetTevOrder(GX_TEVSTAGE0, coord, map, chan);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, d);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, b, c, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// The one combiner stage of the sphere pass; modes other than 0 are inspection views.
void SphereCombiner(int mode)
{
    // A mode outside 0 to 5 keeps the combiner inputs set earlier.
    GXSetNumTevStages(1);
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
    switch (mode)
    {
        case 0:
            // Texel colour, with the texel's alpha times the lit alpha as its weight.
            SphereStage(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_TEXC, GX_CA_TEXA, GX_CA_RASA);
            break;
        // Both alpha factors are the constant 1, so the texels are shown opaque, without lighting.
        case 1:
            GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 255});
            GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
            SphereStage(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_TEXC, GX_CA_KONST, GX_CA_KONST);
            break;
        // White weighted by the texel's alpha alone.
        case 2:
            SphereStage(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL, GX_CC_ONE, GX_CA_TEXA, GX_CA_KONST);
            GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
            break;
        // White weighted by the lit alpha alone; no texture is read.
        case 3:
            SphereStage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, GX_CC_ONE, GX_CA_RASA, GX_CA_KONST);
            GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
            break;
        // White weighted by the product mode 0 uses, which shows each face's coverage.
        case 4:
            SphereStage(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_ONE, GX_CA_TEXA, GX_CA_RASA);
            break;
        case 5:
            // texel + (lit red > texel red ? texel : 0), alpha the konstant's where lit red wins.
            GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 255});
            GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_TEXC, GX_CC_TEXC, GX_CC_TEXC);
            GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_RASA, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
            GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_COMP_R8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_R8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            break;
        default:
            break;
    }
}

// Texture matrix 0 (and the normal matrix) for face i: the face's rotation, then the projection
// of the reflected directions onto the face.
void FaceMatrices(int face)
{
    const FaceAngles &a = kFaceAngles[face];
    const float toRad = kPi / 180.0f;
    Mtx about_y, about_axis, rotation, frustum, texture;
    PSMTXRotRad(about_y, 'y', a.angle2 * toRad);
    PSMTXRotRad(about_axis, a.axis1, a.angle1 * toRad);
    PSMTXConcat(about_y, about_axis, rotation);
    // The half-width of 1.07 is slightly more than a 90 degree face needs. A direction on the
    // face's edge maps to 0.5 + 0.5 / 1.07 = 0.967 and not to 1, so sampling stays off the
    // texture's border.
    C_MTXLightFrustum(frustum, -1.07f, 1.07f, -1.07f, 1.07f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    PSMTXConcat(frustum, rotation, texture);
    GXLoadTexMtxImm(texture, GX_TEXMTX0, GX_MTX3x4);
    // Normals get the same rotation, so the light along -z reaches directions on this face's side.
    // Directions on the opposite side, which the projection would also map onto the texture, stay
    // unlit and get no weight in mode 0.
    GXLoadNrmMtxImm(rotation, GX_PNMTX0);
}
} // namespace

// Draws the sphere once per chosen face in the top-left corner of the frame buffer and copies the
// result to sphereTexture. Whatever was drawn in that corner before is painted over and then
// cleared by the copy, so call it when those pixels are no longer needed.
void cSphereMap::BuildSphereMap()
{
    if (!bInitialized || !DLSphere)
        return;
    SphereCamera();
    SphereLight();
    SphereCombiner(CubeTevMode);
    psReset(RESET_OPTION_DEFAULT);
    vsReset(0);
    // The bounds are adjustable variables, so indices below 0 are skipped and the loop ends at 6,
    // the size of the face tables.
    for (int face = CubeFaceStart; face < CubeFaceEnd && face < 6; ++face)
    {
        if (face < 0)
            continue;
        GXLoadTexObj(&cubeTex[face], GX_TEXMAP0);
        FaceMatrices(face);
        GXCallDisplayList(DLSphere, DLSphereSz);
    }
    if (sphereTexturePixels)
    {
        GXSetTexCopySrc(0, 0, SPHERE_MAP_SIZE_X, SPHERE_MAP_SIZE_Y);
        GXSetTexCopyDst(SPHERE_MAP_SIZE_X, SPHERE_MAP_SIZE_Y, SPHERE_MAP_FMT, GX_FALSE);
        GXCopyTex(sphereTexturePixels, GX_TRUE);
        GXPixModeSync();
        GXInvalidateTexAll();
    }
    InitGXLite();
}

// --- Contrast ramp

unsigned int *pContrastLinearSource = nullptr;
unsigned int *pContrastRampPixels = nullptr;
TextureInfo *pContrastRampTextureInfo = nullptr;
// Gains for red, green, blue and alpha; a change shows after eResetContrastSurface.
float g_contrast_gain[4] = {0.2f, 0.2f, 0.2f, 0.25f};
// Gains the present ramp was built from.
float g_contrast_current_gain[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// A set flag forces that channel to 0 whatever its gain.
bool zero_red = false, zero_green = false, zero_blue = true, zero_alpha = true;

namespace
{
constexpr int b_alpha_shift = 24;
constexpr int b_red_shift = 16;
constexpr int b_green_shift = 8;
constexpr int b_blue_shift = 0;
constexpr int kContrastWords = g_contrast_res * g_contrast_res;
constexpr int kContrastBytes = kContrastWords * 4;

// gain x 256 truncated, held to a byte.
unsigned int RampByte(float x, float g, bool zero)
{
    if (zero)
        return 0;
    const float v = gain(x, g) * 256.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : static_cast<unsigned int>(v);
}
} // namespace

float gain(float x, float g)
{
    // An S-curve through 0, 0.5 and 1; g must lie between 0 and 1, ends excluded. g = 0.5 returns
    // x unchanged and smaller values steepen the middle: with g = 0.2, x = 0.25 gives k = 1.5 and
    // 0.1, while x = 0.75 gives k = -1.5 and 0.9.
    const float k = (1.0f / g - 2.0f) * (1.0f - 2.0f * x);
    if (x < 0.5f)
        return x / (k + 1.0f);
    return (k - x) / (k - 1.0f);
}

// Reorders pixels into 4 x 4 tiles of 64 bytes: first the alpha and red pairs of all sixteen
// pixels, then their green and blue pairs. Pixel 0x11223344 puts 11 22 in the first half and 33 44
// exactly 32 bytes later. w and h must be multiples of 4, and tiled must hold w x h x 4 bytes.
void eSwizzleRGBA8(const unsigned int *linear, unsigned char *tiled, int w, int h)
{
    unsigned char *out = tiled;
    for (int ty = 0; ty < h; ty += 4)
        for (int tx = 0; tx < w; tx += 4)
        {
            for (int half = 0; half < 2; ++half)
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                    {
                        const unsigned int c = linear[(ty + y) * w + tx + x];
                        *out++ = static_cast<unsigned char>(c >> (half ? 8 : 24));
                        *out++ = static_cast<unsigned char>(c >> (half ? 0 : 16));
                    }
        }
}

void eInitContrastSurface()
{
    // Memory and texture are made on the first call; later calls just compute the ramp again.
    if (!pContrastLinearSource)
    {
        pContrastLinearSource = static_cast<unsigned int *>(bMalloc(kContrastBytes, kAlign32Pool0));
        pContrastRampPixels = static_cast<unsigned int *>(bMalloc(kContrastBytes, kAlign32Pool0));
        if (!pContrastLinearSource || !pContrastRampPixels)
        {
            bReleasePrintf("eInitContrastSurface: no memory for the contrast ramp\n");
            return;
        }
        std::memset(pContrastLinearSource, 0, kContrastBytes);
        std::memset(pContrastRampPixels, 0, kContrastBytes);
        pContrastRampTextureInfo = MakeTexture(g_contrast_res, g_contrast_res, GX_TF_RGBA8,
                                               reinterpret_cast<unsigned char *>(pContrastRampPixels), kContrastBytes);
    }
    eResetContrastSurface();
}

void eResetContrastSurface()
{
    if (!pContrastLinearSource || !pContrastRampPixels)
        return;
    const float res = static_cast<float>(g_contrast_res);
    for (int j = 0; j < g_contrast_res; ++j)
        for (int i = 0; i < g_contrast_res; ++i)
        {
            const float s = static_cast<float>(i) / res;
            const float t = static_cast<float>(j) / res;
            // Red and blue follow the row, green and alpha the column. With the initial gains and
            // flags, the texel at s = 0.25, t = 0.75 has green 25 and red 230, giving 0x00E61900.
            pContrastLinearSource[j * g_contrast_res + i] =
                RampByte(t, g_contrast_gain[0], zero_red) << b_red_shift |
                RampByte(s, g_contrast_gain[1], zero_green) << b_green_shift |
                RampByte(t, g_contrast_gain[2], zero_blue) << b_blue_shift |
                RampByte(s, g_contrast_gain[3], zero_alpha) << b_alpha_shift;
        }
    unsigned char *tiled = reinterpret_cast<unsigned char *>(pContrastRampPixels);
    eSwizzleRGBA8(pContrastLinearSource, tiled, g_contrast_res, g_contrast_res);
    // The graphics processor reads main memory, so the new texels must leave the processor's data
    // cache. The step of 64 bytes covers one tile.
    for (int offset = 0; offset < kContrastBytes; offset += 64)
        DCFlushRangeNoSync(tiled + offset, 64);
    for (int c = 0; c < 4; ++c)
        g_contrast_current_gain[c] = g_contrast_gain[c];
}

// --- Horizon fog grid

alignas(32) unsigned char HORIZON_FOG_GRID_DISPLAY_LIST[kHorizonFogDisplayListSize];
// Null until the list has been built successfully.
unsigned char *DLHorizonFogGrid = nullptr;
u32 DLHorizonFogGridSize = 0;
float HORIZON_FOG_GRID_POS_ARRAY[128][3];
// One colour per emitted vertex, 7 strips x 32, unlike the positions and texture coordinates,
// which are shared per grid point.
unsigned int HORIZON_FOG_GRID_CLR_ARRAY[224];
float HORIZON_FOG_GRID_UVS_ARRAY[128][2];

namespace
{
constexpr int kGridColumns = 16;
constexpr int kGridRows = 8;
constexpr int kGridStrips = kGridRows - 1;
constexpr int kStripVerts = 2 * kGridColumns;

// The arrays are read by the graphics processor, so they hold its (big-endian) byte order.
void StoreBE(void *at, u32 word)
{
    // Shifts give the same bytes on any host: 0x11223344 is stored as 11 22 33 44.
    unsigned char *b = static_cast<unsigned char *>(at);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(word >> (24 - 8 * i));
}

void StoreBE(float *at, float value)
{
    // Copies the float's bit pattern, since a cast to u32 would convert the value.
    u32 word;
    std::memcpy(&word, &value, 4);
    StoreBE(static_cast<void *>(at), word);
}

float GridU(int col)
{
    // Divides by the last index, so that column 15 reaches exactly 1.
    return static_cast<float>(col) / static_cast<float>(kGridColumns - 1);
}

float GridV(int row)
{
    return static_cast<float>(row) / static_cast<float>(kGridRows - 1);
}

int AddHorizonFogEntryPOS(int row, int col)
{
    // Row 3, column 5 is point 53, at x = 213.3 and y = 205.7. Inner rows belong to two strips and
    // are written twice with the same values.
    const int index = row * kGridColumns + col;
    float *p = HORIZON_FOG_GRID_POS_ARRAY[index];
    StoreBE(&p[0], 640.0f * GridU(col));
    StoreBE(&p[1], 480.0f * GridV(row));
    StoreBE(&p[2], 0.0f);
    return index;
}

int AddHorizonFogEntryUVS(int row, int col)
{
    const int index = row * kGridColumns + col;
    StoreBE(&HORIZON_FOG_GRID_UVS_ARRAY[index][0], GridU(col));
    StoreBE(&HORIZON_FOG_GRID_UVS_ARRAY[index][1], GridV(row));
    return index;
}

// Red along x and blue along y; each truncated to its byte.
int AddHorizonFogEntryCLR(int entry, int row, int col)
{
    const float x = GridU(col);
    const float y = GridV(row);
    // The sine can take the value down to -235. Converting to int first keeps this defined, and
    // the mask wraps it, so -235 becomes 21.
    const unsigned int red = static_cast<unsigned int>(static_cast<int>(10.0f + 245.0f * std::sin(6.0f * x))) & 0xFF;
    const unsigned int blue =
        static_cast<unsigned int>(static_cast<int>(10.0f + 245.0f * std::sin(6.0f * y + kPi / 2.0f))) & 0xFF;
    // Red, green, blue, alpha from the top byte, with green 0 and alpha 255. Row 0, column 0 gives
    // red 10 and blue 255, so 0x0A00FFFF.
    StoreBE(&HORIZON_FOG_GRID_CLR_ARRAY[entry], red << 24 | blue << 8 | 0xFF);
    return entry;
}

// Fills the three arrays while recording the indices that refer to them. The list holds indices
// alone, so the arrays must keep their contents for as long as it is drawn.
void GenerateHorizonFogDisplayList()
{
    GXBeginDisplayList(HORIZON_FOG_GRID_DISPLAY_LIST, kHorizonFogDisplayListSize);
    int entry = 0;
    for (int strip = 0; strip < kGridStrips; ++strip)
    {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, kStripVerts);
        // Each column emits its upper and then its lower point, which makes a strip between two
        // neighbouring rows.
        for (int col = 0; col < kGridColumns; ++col)
            for (int row = strip; row <= strip + 1; ++row)
            {
                // The hardware expects position, colour and texture coordinate in this order. The
                // largest indices, 127 for points and 223 for colours, fit in a byte.
                GXPosition1x8(static_cast<u8>(AddHorizonFogEntryPOS(row, col)));
                const int uv = AddHorizonFogEntryUVS(row, col);
                GXColor1x8(static_cast<u8>(AddHorizonFogEntryCLR(entry++, row, col)));
                GXTexCoord1x8(static_cast<u8>(uv));
            }
        GXEnd();
    }
    DLHorizonFogGridSize = GXEndDisplayList();
    // The list is built from constants: a list that does not fit is a programming error.
    if (DLHorizonFogGridSize == 0)
        OSPanic(__FILE__, __LINE__, "Exiting");
    DLHorizonFogGrid = HORIZON_FOG_GRID_DISPLAY_LIST;
}
} // namespace

void eInitHorizonFogDisplayList()
{
    // The 8-bit index descriptors have to be in place before recording, since they must agree with
    // the one-byte indices the list contains.
    vsReset(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GenerateHorizonFogDisplayList();
}
