#include "render/sun_render.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "camera/camera.h"
#include "host/gx_metric.h"
#include "host/gx_sync.h"
#include "main/game_flow.h"
#include "render/display_frame.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/render_state.h"
#include "render/texture.h"
#include "render/video_mode.h"

#include <climits>
#include <cmath>

float SunVisibility = 1.0f;
float SunMaxIntensity = 127.0f;
bool DoSunVisibility = true;
float SunPosX = 0.0f;
float SunPosY = 0.0f;
SunLayer sun_vis_layer = {};
ePoly sun_vis_poly_fix_ini;
ePoly sun_vis_poly_fix;

namespace
{
constexpr float kSunScreenWidth = 640.0f; // the frame of GetScreenPosition
constexpr float kSunScreenHeight = 480.0f;
constexpr float kSunOrthoFarZ = 99995.0f;
constexpr float kSunVisibilitySize = 32.0f;
constexpr int kSunVisibilityFrames = 5;
// Longest wait for the visibility token; a processor that never reports it leaves the last value.
// Generous, since a software rasteriser on a busy machine can take far longer than a frame.
constexpr float kSunSyncWaitMilliseconds = 1000.0f;

// Truncation toward zero of values read from track data, saturated so that no value is undefined
// to convert (NaN gives 0).
int TruncateSaturated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

uint32_t LayerColour(const SunLayer *layer)
{
    const int alpha = TruncateSaturated(layer->IntensityScale * SunVisibility * SunMaxIntensity);
    return (uint32_t(layer->Colour[0]) << 24) | (uint32_t(layer->Colour[1]) << 16) | (uint32_t(layer->Colour[2]) << 8) |
           (uint32_t(alpha) & 0xFFu);
}

void SetColours(ePoly *poly, const SunLayer *layer)
{
    const uint32_t colour = LayerColour(layer);
    for (uint32_t &c : poly->Colours)
        c = colour;
}

// Polls for the token until it is reported, nothing is left in flight, or the wait runs out.
bool WaitForSunSync()
{
    const unsigned int start = bGetTicker();
    for (;;)
    {
        if (GXReadDrawSync() == kSunVisibilitySyncToken)
            return true;
        if (HostGXPendingCompletions() == 0)
            return GXReadDrawSync() == kSunVisibilitySyncToken;
        const float waited = bGetTickerDifference(start, bGetTicker());
        if (waited > kSunSyncWaitMilliseconds || waited < 0.0f)
            return false;
    }
}

// The largest size of the centre layers that shine (0 when none).
float CentreSize(const SunChunkInfo *info)
{
    float size = 0.0f;
    for (int i = 0; i < kNumDrawnSunLayers; ++i)
    {
        const SunLayer &layer = info->SunLayers[i];
        if (layer.Texture == SUNTEX_CENTER && layer.IntensityScale > 0.0f && layer.Size > size)
            size = layer.Size;
    }
    return size;
}

TextureInfo *LayerTexture(const SunLayer &layer)
{
    if (layer.Texture < 0 || layer.Texture >= NUM_SUN_TEXTURES)
        return nullptr;
    return SunTextures[layer.Texture];
}

bool OffScreen(float x, float y, float margin)
{
    return x < -margin || x > kSunScreenWidth + margin || y < -margin || y > kSunScreenHeight + margin;
}
} // namespace

void eBuildSunPoly(ePoly *poly, SunLayer *layer, float size, float x, float y)
{
    if (layer->Texture == SUNTEX_CENTER && layer->Size > size)
        size = layer->Size;
    const float fraction = (x + size) / (kSunScreenWidth + 2.0f * size);
    const int sweep = TruncateSaturated(layer->SweepAngleAmount * fraction * 65536.0f);
    // Added as unsigned: only the low 16 bits are kept, and a saturated sweep must not overflow.
    const unsigned short angle =
        static_cast<unsigned short>(static_cast<unsigned int>(layer->Angle & 0xFFFF) + static_cast<unsigned int>(sweep));
    const float h = layer->Size * 0.5f;
    const float c = bCos(angle), s = bSin(angle);
    const float u = h * c - h * s;
    const float v = h * s + h * c;
    const float cx = x + layer->OffsetX, cy = y + layer->OffsetY;
    poly->Vertices[0] = bVector3(cx - v, cy - u, 1.0f);
    poly->Vertices[1] = bVector3(cx + u, cy - v, 1.0f);
    poly->Vertices[2] = bVector3(cx + v, cy + u, 1.0f);
    poly->Vertices[3] = bVector3(cx - u, cy + v, 1.0f);
    SetColours(poly, layer);
}

void eBuildSunPolyFix(ePoly *poly, SunLayer *layer, float size, float x, float y)
{
    eBuildSunPoly(poly, layer, size, x, y);
    sun_vis_poly_fix_ini = *poly;
}

void eUpdateSunPolyFix(ePoly *poly, SunLayer *layer, float, float x, float y)
{
    for (int i = 0; i < 4; ++i)
    {
        const bVector3 &corner = sun_vis_poly_fix_ini.Vertices[i];
        poly->Vertices[i] = bVector3(corner.x + x, corner.y + y, corner.z);
    }
    SetColours(poly, layer);
}

void eInitSunPat()
{
    sun_vis_layer = {};
    sun_vis_layer.Texture = SUNTEX_CENTER;
    sun_vis_layer.IntensityScale = 1.0f;
    sun_vis_layer.Size = kSunVisibilitySize;
    eBuildSunPolyFix(&sun_vis_poly_fix, &sun_vis_layer, 0.0f, 0.0f, 0.0f);
}

void eCalcSunVisibility(eView *view, float x, float y)
{
    if (!DoSunVisibility || eFrameCounter % kSunVisibilityFrames != 0)
        return;
    TextureInfo *texture = GetTextureInfo(0, 1, 0);
    if (texture == nullptr)
        return; // nothing would be drawn to count
    eUpdateSunPolyFix(&sun_vis_poly_fix, &sun_vis_layer, 0.0f, x, y);
    GXClearPixMetric();
    eSetColourUpdate(0, 0);
    view->Render(&sun_vis_poly_fix, texture, 0);
    GXSetDrawSync(kSunVisibilitySyncToken);
    GXFlush();
    const bool reached = WaitForSunSync();
    u32 topIn = 0, topOut = 0, botIn = 0, botOut = 0, clrIn = 0, copyClocks = 0;
    GXReadPixMetric(&topIn, &topOut, &botIn, &botOut, &clrIn, &copyClocks);
    eSetColourUpdate(1, 1);
    if (reached)
        SunVisibility = static_cast<float>(topOut) / (static_cast<float>(topIn) + 1.0f);
}

void eRenderSun(eView *view)
{
    SetCurrentSunInfo();
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING || SunInfo == nullptr || view->GetCamera() == nullptr)
        return;
    const bVector3 world(SunInfo->PositionX, SunInfo->PositionY, SunInfo->PositionZ);
    bVector3 screen;
    view->GetScreenPosition(&screen, &world);
    bVector3 camera;
    eMulVector(&camera, &view->GetCamera()->CurrentKey.Matrix, &world);
    float x = screen.x, y = screen.y;
    if (SunPosX != 0.0f || SunPosY != 0.0f)
    {
        x = SunPosX;
        y = SunPosY;
    }
    const float size = CentreSize(SunInfo);
    if (camera.z < 0.0f || OffScreen(x, y, size))
        return;
    eRecalculateOthographicProjection(1, kSunOrthoFarZ);
    eSetOrthographicMatrixToHW();
    eCalcSunVisibility(eGetView(EVIEW_FIRST_RENDER), x, y);
    eRecalculateOthographicProjection(1, 0.0f);
    for (int i = 0; i < kNumDrawnSunLayers; ++i)
    {
        SunLayer *layer = &SunInfo->SunLayers[i];
        TextureInfo *texture = LayerTexture(*layer);
        if (texture == nullptr)
            continue;
        ePoly poly;
        eBuildSunPoly(&poly, layer, size, x, y);
        view->Render(&poly, texture, 0);
    }
    // The layers draw with the far projection still loaded, behind the scenery; the front end and
    // HUD drawn next need the reset one, or the scenery's depth hides them wherever the sun shows.
    eSetOrthographicMatrixToHW();
}
