#include "render/video_mode.h"

#include "base/memory_pool.h"
#include "host/gx_combiner.h"
#include "host/gx_copy.h"
#include "host/gx_displaylist.h"
#include "host/gx_raster.h"
#include "host/gx_sync.h"
#include "host/os_report.h"
#include "core/pad_reader.h"
#include "host/os_settings.h"
#include "profile/fe_database_entry.h"
#include "render/display_mode_dialog.h"
#include "render/draw_sync.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"

// --- Render mode ---

int efbHcrt = 480;
int xfbHcrt = 520;

GXRenderModeObj PalKRZ01IntDfScale = {
    VI_TVMODE_PAL_INT,
    640,
    static_cast<u16>(efbHcrt),
    static_cast<u16>(xfbHcrt),
    40,
    static_cast<u16>((574 - xfbHcrt) / 2),
    640,
    static_cast<u16>(xfbHcrt),
    VI_XFBMODE_DF,
    0,
    0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8},
};

GXRenderModeObj rmodeObj = GXNtsc480IntDf;
GXRenderModeObj *rmode = &rmodeObj;

unsigned char bProgressiveScan = 0;
unsigned char bEURGB60 = 0;
int IsPal50Mode = 0;
float PALefbxfbAspect = 1.0f;
float PALefbxfbFOVscl = 1.0f;

// --- Display buffers and FIFO ---

int fbSize = 0;
void *frameBuffer1 = nullptr;
void *frameBuffer2 = nullptr;
void *currentBuffer = nullptr;
int firstFrame = 2;
void *defaultFIFO = nullptr;
GXFifoObj *defaultFIFOObj = nullptr;
int GxInitialized = 0;

int scis_xOrig = 0;
int scis_yOrig = 12;
int scis_wd = 640;
int scis_ht = 456;

Mtx viewMOrthographic;
Mtx44 projMOrthographic;
Mtx viewMOrthographicScreenQuad;
Mtx44 projMOrthographicScreenQuad;
Mtx g_ScreenPositionMatrix;
int WasPal50 = 0;
int WasWidescreen = 0;

// The two display copies' sets are held at a sum of 64, so the shown picture keeps the brightness it
// was drawn with (a texel or a movie pixel of value v shows as v): at the sums of 82 and 79 they
// were once given, every frame came out about a quarter brighter than its textures, its whites
// clipped. The rest keep their sums; their effects rely on them.
const u8 CopyFilter[NUM_FILTERS][7] = {
    {0, 0, 0, 0, 0, 0, 0},         // FILTER_OFF
    {8, 8, 10, 12, 10, 8, 8},      // FILTER_DEFAULT
    {6, 6, 13, 14, 13, 6, 6},      // FILTER_EFB_XFB
    {12, 12, 14, 16, 14, 12, 12},  // FILTER_CUBE_FACES
    {8, 8, 10, 12, 10, 8, 8},      // FILTER_SPHERE_MAP
    {8, 8, 10, 12, 10, 8, 8},      // FILTER_REFLECTION
    {63, 0, 0, 0, 0, 0, 63},       // FILTER_MOTIONBLUR
    {24, 0, 0, 0, 0, 0, 24},       // FILTER_GLOWBLOOM
    {6, 6, 8, 10, 8, 6, 6},        // FILTER_CONTRAST_INTENSITY
    {0, 0, 21, 22, 21, 0, 0},      // FILTER_EFB_XFB_AA
    {0, 0, 1, 63, 1, 0, 0},        // FILTER_PIXELATE
};

int eCurrentVideoMode = -1;
int ScreenWidth = 640;
int ScreenHeight = 480;

namespace
{
constexpr int kDisplayAllocFlags = 0x800; // main pool, 32-byte alignment
constexpr float kOrthoFar = -100000.0f;
constexpr float kScreenQuadFar = -16777215.0f;

// The pixel-format index pairs: colour formats by eGXPixelFmt, depth compressions by eGXZFmt.
constexpr GXPixelFmt kPixelFormats[] = {GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16};
constexpr GXZFmt16 kZFormats[] = {GX_ZC_LINEAR, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR};

struct SettingCache
{
    GXPixelFmt pixelFormat = GX_PF_RGBA6_Z24;
    GXZFmt16 zFormat = GX_ZC_LINEAR;
    int scissor[4] = {-1, -1, -1, -1};
    int dlSaveContext = 0;
    int stallWorkaround = 0;
};
SettingCache sCache;

void SetPixelFormatCached(GXPixelFmt format, GXZFmt16 zFormat)
{
    if (format == sCache.pixelFormat && zFormat == sCache.zFormat)
        return;
    sCache.pixelFormat = format;
    sCache.zFormat = zFormat;
    GXSetPixelFmt(format, zFormat);
}

void SetDefaultViewportAndScissor()
{
    GXSetViewport(0.0f, 0.0f, rmode->fbWidth, rmode->xfbHeight, 0.0f, 1.0f);
    scis_xOrig = 0;
    scis_yOrig = 12;
    scis_wd = rmode->fbWidth;
    scis_ht = rmode->efbHeight - 24;
    eSetScissor(scis_xOrig, scis_yOrig, scis_wd, scis_ht);
}

// viewMOrthographic and projMOrthographic for the mode in force, the virtual width v and depth
// offset tz; f halves the projection's height for field rendering.
void BuildOrthographic(float v, float tz, float f)
{
    float w = rmode->fbWidth;
    float e = rmode->efbHeight;
    float x = rmode->xfbHeight;
    float s = IsPal50Mode ? kOrthoScalePal50 : kOrthoScale;
    float sx = s * v / 540.0f;
    float sy = s * x / 448.0f;
    float tx = (w - w * sx) / 2.0f;
    float ty = (e - e * sy) / 2.0f;
    PSMTXScale(viewMOrthographic, sx, sy, 1.0f);
    PSMTXTransApply(viewMOrthographic, viewMOrthographic, tx, ty, tz);
    C_MTXOrtho(projMOrthographic, 0.0f, e / f, 0.0f, w, 0.0f, kOrthoFar);
}


// The first profile's wide-screen video option; off while there is no front-end database.
bool WideScreenOption()
{
    return FEDatabase && FEDatabase->GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen;
}

// The display mode at start-up: a restart that keeps the console's settings applies them without
// asking; any other start asks.
void StartDisplayMode()
{
    u32 format = VIGetTvFormat();
    bool restart = (OSGetResetCode() & OS_RESETCODE_RESTART) != 0;
    if (restart && OSGetProgressiveMode() && VIGetDTVStatus() == 1)
    {
        eProgressiveScan_EURGB60SetMode(1, 0);
    }
    else if (restart && (format == VI_PAL || format == VI_EURGB60))
    {
        if (OSGetEuRgb60Mode())
            eProgressiveScan_EURGB60SetMode(1, 1);
        else
            eNTSCInterlace_PALSetMode(1, 1);
    }
    else
    {
        InitRenderMode();
        eProgressiveScanModeCheck();
        eEURGB60ModeCheck();
    }
}
} // namespace

void eResetDisplaySettingCache()
{
    sCache = SettingCache{};
}

// --- Start-up ---

void InitRenderMode()
{
    PALefbxfbAspect = 1.0f;
    PALefbxfbFOVscl = 1.0f;
    IsPal50Mode = 0;
    const GXRenderModeObj *mode = nullptr;
    switch (VIGetTvFormat())
    {
    case VI_NTSC:
        mode = bProgressiveScan ? &GXNtsc480Prog : &GXNtsc480IntDf;
        break;
    case VI_PAL:
        if (bEURGB60)
        {
            mode = &GXEurgb60Hz480IntDf;
        }
        else
        {
            mode = &PalKRZ01IntDfScale;
            IsPal50Mode = 1;
            PALefbxfbAspect = static_cast<float>(xfbHcrt) / static_cast<float>(efbHcrt);
            PALefbxfbFOVscl = static_cast<float>(efbHcrt) / static_cast<float>(xfbHcrt);
        }
        break;
    case VI_MPAL:
        mode = &GXMpal480IntDf;
        break;
    case VI_EURGB60:
        mode = &GXEurgb60Hz480IntDf;
        break;
    default:
        OSPanic(__FILE__, __LINE__, "Init: invalid TV format\n");
    }
    rmodeObj = *mode;
    rmode = &rmodeObj;
}

void InitMem()
{
    fbSize = ((rmode->fbWidth + 15) & ~15) * rmode->xfbHeight * 2;
    // A second start-up (tests) gives the first one's buffers back rather than leaking them.
    if (frameBuffer1)
        bFree(frameBuffer1);
    u8 *buffers = static_cast<u8 *>(bMalloc(2 * fbSize, kDisplayAllocFlags));
    if (!buffers)
        OSPanic(__FILE__, __LINE__, "Init: no memory for the display buffers\n");
    frameBuffer1 = buffers;
    frameBuffer2 = buffers + fbSize;
    currentBuffer = frameBuffer2;
}

void eInitGX()
{
    InitRenderMode();
    InitMem();
    VIConfigure(rmode);
    if (defaultFIFO)
        bFree(defaultFIFO);
    defaultFIFO = bMalloc(kDefaultFIFOSize, kDisplayAllocFlags);
    if (!defaultFIFO)
        OSPanic(__FILE__, __LINE__, "Init: no memory for the graphics FIFO\n");
    defaultFIFOObj = GXInit(defaultFIFO, kDefaultFIFOSize);
    // GXInit put the hardware back to its defaults: nothing the setters cached is in force now.
    eResetDisplaySettingCache();
    GXSetDrawDoneCallback(cb_DrawDone);
    GXSetDrawSyncCallback(sync_cb);
    InitGXFull();
    InitVI();
    InitMatrices();
    if (bHangDiagnose)
        eHangMetric(1);
    GxInitialized = 1;
}

void InitGXFull()
{
    SetDefaultViewportAndScissor();
    GXSetDispCopySrc(0, 0, rmode->fbWidth, rmode->efbHeight);
    GXSetDispCopyDst(rmode->fbWidth, rmode->xfbHeight);
    GXSetDispCopyYScale(static_cast<float>(rmode->xfbHeight) / static_cast<float>(rmode->efbHeight));
    GXSetCopyFilter(rmode->aa, rmode->sample_pattern, GX_TRUE, rmode->vfilter);
    // Through the cache, so that it knows the format in force (the frame's first eSetPixelFormat
    // then sends the off-screen format).
    SetPixelFormatCached(rmode->aa ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetFieldMode(rmode->field_rendering, rmode->viHeight == 2 * rmode->xfbHeight);
    GXSetCopyClear(GXColor{0, 0, 0, 255}, kHostGXMaxZ);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetDither(GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
    eSetCulling(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_SET);
    eSetColourUpdate(1, 1);
    eSetZBuffering(1, 1);
    vsReset(0);
    vsResetTexGen(0, 0);
    vsVtxAttrFmt(0);
    psReset(RESET_OPTION_DEFAULT);
    ps_NoLighting(0, 0);
    psGouraud();
    GXCopyDisp(currentBuffer, GX_TRUE);
}

void InitGXLite()
{
    SetDefaultViewportAndScissor();
    eSetCulling(GX_CULL_NONE);
    eResetBlendMode();
    eResetZBuffering();
    eSetColourUpdate(1, 1);
    eForceResetTevSwapStages();
    eResetIndirectTextureSetup();
    for (int stage = GX_TEVSTAGE0; stage < GX_MAX_TEVSTAGE; ++stage)
    {
        GXSetTevKColorSel(GXTevStageID(stage), GX_TEV_KCSEL_1_4);
        GXSetTevKAlphaSel(GXTevStageID(stage), GX_TEV_KASEL_1);
    }
    vsReset(0);
    vsResetTexGen(0, 0);
    psReset(RESET_OPTION_DEFAULT);
    ps_NoLighting(0, 0);
    pTexPrev = nullptr;
}

void InitVI()
{
    VISetNextFrameBuffer(frameBuffer1);
    currentBuffer = frameBuffer2;
    VIFlush();
    eWaitRetrace(0);
    // Double-strike and progressive modes (lowest bit set) take one more retrace to settle.
    if (rmode->viTVmode & 1)
        eWaitRetrace(0);
}

void InitMatrices()
{
    BuildOrthographic(kOrthoWidth, kOrthoDepthOffset, 1.0f);
    PSMTXIdentity(viewMOrthographicScreenQuad);
    C_MTXOrtho(projMOrthographicScreenQuad, 0.0f, rmode->efbHeight, 0.0f, rmode->fbWidth, 0.0f, kOrthoFar);
    eSetOrthographicMatrixToHW();
}

void eDrawStartup()
{
    GXSetFog(GX_FOG_PERSP_LIN, 16.0f, 512.0f, 0.5f, 12000.0f, GXColor{0, 0, 0, 255});
    eLoadTevSwapTable();
}

void eExStartup()
{
    PlatformInitJoystick();
    // Buttons held at power-on are known to the display-mode selection.
    for (int reads = 0; reads < 501 && !ActualReadJoystickData(); ++reads)
    {
    }
    SpecularMap.Init();
    QSizeI8_Z8.Init(1, 1, 5);
    QSizeScratchPad.Init(0, 6, 4);
    QSizeAccumulationI8.Init(0, 1, 7);
    eInitContrastSurface();
    eInitHorizonFogDisplayList();

    Mtx trans;
    Mtx scale;
    PSMTXTrans(trans, 0.5f, 0.5f, 1.0f);
    PSMTXScale(scale, 0.5f, -0.5f, 0.0f);
    PSMTXConcat(trans, scale, g_ScreenPositionMatrix);

    eDEMOInitROMFont();
    StartDisplayMode();
    vsVtxAttrFmt(0);
    eDEMODeleteROMFont();
}

// --- Display settings ---

void eRecalculateOthographicProjection(int force_recalc, float ortho_tranz_z)
{
    int wide = WideScreenOption() ? 1 : 0;
    if (!force_recalc && IsPal50Mode == WasPal50 && wide == WasWidescreen)
        return;
    WasPal50 = IsPal50Mode;
    WasWidescreen = wide;
    // Deliberate: wide screen narrows the front end and HUD for a 16:9 set to stretch back out, so a
    // 4:3 window shows them squeezed into the middle beside the full-width world.
    BuildOrthographic(wide ? kOrthoWidthWide : kOrthoWidth, ortho_tranz_z > 0.0f ? ortho_tranz_z : kOrthoDepthOffset,
                      rmode->field_rendering ? 0.5f : 1.0f);
}

void eSetOrthographicMatrixToHW()
{
    GXLoadPosMtxImm(viewMOrthographic, GX_PNMTX0);
    GXSetProjection(projMOrthographic, GX_ORTHOGRAPHIC);
    GXSetCurrentMtx(GX_PNMTX0);
}

void eSetOrthographicScreenQuadProjection(eRenderTarget *quad_render_target)
{
    const eRenderTarget &t = *quad_render_target;
    Mtx44 projection;
    C_MTXOrtho(projection, static_cast<float>(t.ScissorY), static_cast<float>(t.ScissorY + t.ScissorH),
               static_cast<float>(t.ScissorX), static_cast<float>(t.ScissorX + t.ScissorW), 0.0f, kScreenQuadFar);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXLoadPosMtxImm(viewMOrthographicScreenQuad, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

void eCopyDisp(unsigned char bClear)
{
    eSetCopyFilter(rmode->aa ? FILTER_EFB_XFB_AA : FILTER_EFB_XFB, 1);
    GXCopyDisp(currentBuffer, bClear != 0 ? GX_TRUE : GX_FALSE);
}

void eSetPixelFormat(int nPixelFormat, int nZFormat)
{
    SetPixelFormatCached(kPixelFormats[nPixelFormat], kZFormats[nZFormat]);
}

void eSetScissor(int xOrig, int yOrig, int wd, int ht)
{
    int *c = sCache.scissor;
    if (c[0] == xOrig && c[1] == yOrig && c[2] == wd && c[3] == ht)
        return;
    c[0] = xOrig;
    c[1] = yOrig;
    c[2] = wd;
    c[3] = ht;
    GXSetScissor(xOrig, yOrig, wd, ht);
}

void eSetCopyFilter(FILTER_ID filter_index, int enable)
{
    GXSetCopyFilter(rmode->aa, rmode->sample_pattern, static_cast<GXBool>(enable), CopyFilter[filter_index]);
}

void eSetBackgroundColor(GXColor clr)
{
    GXSetCopyClear(clr, kHostGXMaxZ);
}

void eStallWorkaround(unsigned char bEnabled)
{
    if (bEnabled == sCache.stallWorkaround)
        return;
    sCache.stallWorkaround = bEnabled;
    GXSetMisc(GX_MT_XF_FLUSH, bEnabled ? 8 : 0);
}

void eDLSaveContext(unsigned char bEnabled)
{
    if (bEnabled == sCache.dlSaveContext)
        return;
    sCache.dlSaveContext = bEnabled;
    GXSetMisc(GX_MT_DL_SAVE_CONTEXT, bEnabled);
}


bool eIsWidescreen()
{
    return false;
}

// --- Display system and retrace ---

int eSetDisplaySystem(int video_mode)
{
    if (video_mode != eCurrentVideoMode)
    {
        eCurrentVideoMode = video_mode;
        ScreenWidth = 640;
        ScreenHeight = 480;
        VISetPreRetraceCallback(cb_PreRetrace);
        VISetPostRetraceCallback(cb_PostRetrace);
    }
    return 1;
}

int eGetDisplaySystem()
{
    return eCurrentVideoMode;
}

int eGetScreenWidth()
{
    return ScreenWidth;
}

int eGetScreenHeight()
{
    return ScreenHeight;
}
