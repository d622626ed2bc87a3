/*
 * Draws textured quads in screen space over a view's picture, most of them placed by the scissor
 * rectangle of the view's target. A pass typically fills an ePoly through SetQuad and SetColours
 * and hands it to the view's Render with a texture and a poly mode. The passes share the
 * quarter-size captures: the smear and the full-target quads read what was captured earlier, while
 * the face pixelation overwrites two of those captures, so whatever needs the earlier contents has
 * to run before it. The smear also keeps its boost fade in globals from one call to the next.
 */
#include "render/screen_passes.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "hud/fe_eng_hud.h"
#include "host/gx_texture.h"
#include "render/ematrix.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "render/video_mode.h"
#include "render/view_render.h"
#include "track/face_pixelation.h"
#include "track/screen_effects.h"

#include <cmath>

int DrawSmear = 2;
int SmearStage2 = 1;
int SmearInvert = 1;
int num_smears = 6;
int SmearSubStageEnable[6] = {1, 1, 1, 1, 0, 0};
float SmearDistances[6] = {2.3f, 6.4f, 8.8f, 11.4f, 22.0f, 40.0f};
float SmearAlphas[6] = {50.0f, 35.0f, 28.0f, 17.0f, 8.0f, 4.0f};
int SmearRGBs[6][3] = {{130, 130, 130}, {130, 130, 130}, {130, 130, 130},
                       {130, 130, 130}, {130, 130, 130}, {130, 130, 130}};
int SmearR = 130, SmearG = 130, SmearB = 130;
// Negative steps brighten the outer layers because they are subtracted: layer 5 gets blue 130 + 5
// x 28 = 270, which eSmearColour brings down to 255.
int Rsub = -10, Gsub = -10, Bsub = -28;
// UpdateBoost fades the distance scale from 2 to this value, so at 2.0 the boost leaves the layer
// distances unchanged.
float SmearDistModNOS = 2.0f;
float SmearNOSAlphaBonus = 1.5f;
int NOStimer = 15;
float SmearMinSpeed = 30.0f, SmearMaxSpeed = 60.0f;
float SmearMaxAlphaScale = 0.75f;
float SmearAlphaScale = 0.0f;
float SmearDistanceMultiplier = 2.0f;
int NOSfade = 0;
int NOStime = 0;
int useTweakablePoly = 0;
float polyTweakDX = 0.0f, polyTweakDY = 0.0f, polyTweakDW = 640.0f, polyTweakDH = 480.0f;
float polyTweakSX = 0.0f, polyTweakSY = 0.0f, polyTweakSW = 1.0f, polyTweakSH = 1.0f;

// The reduced picture is drawn into the borrowed corner of the screen, so it must fit within
// kFaceCornerWidth x kFaceCornerHeight; pixels beyond that would not be put back.
float downSampledWidth = 80.0f;
float downSampledHeight = 60.0f;

namespace
{
constexpr float kScreenQuadDepth = 65535.0f;
constexpr float kOverlayDepth = 9000.0f;
constexpr int kFaceCornerWidth = 160; // the corner the face pass borrows as its scratch
constexpr int kFaceCornerHeight = 120;

// Accepts a null view or a view without a target, so callers can test and dereference in one step.
// Both the view and its target must be switched on.
bool IsDrawable(const eView *view)
{
    const eRenderTarget *target = view ? view->GetRenderTarget() : nullptr;
    return view && view->Active && target && target->Active;
}

// An axis-aligned quad from (x0, y0) to (x1, y1) with texture 0 from (s0, t0) to (s1, t1).
void SetQuad(ePoly *poly, float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1)
{
    // The corners run top left, top right, bottom right, bottom left. Positions and texture
    // coordinates must keep the same order or the picture is twisted.
    poly->Vertices[0] = bVector3(x0, y0, z);
    poly->Vertices[1] = bVector3(x1, y0, z);
    poly->Vertices[2] = bVector3(x1, y1, z);
    poly->Vertices[3] = bVector3(x0, y1, z);
    const float uv[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    for (int i = 0; i < 4; ++i)
    {
        poly->UVs[i][0] = uv[i][0];
        poly->UVs[i][1] = uv[i][1];
    }
}

void SetColours(ePoly *poly, uint32_t colour)
{
    for (uint32_t &c : poly->Colours)
        c = colour;
}

unsigned int ClampChannel(int value)
{
    return static_cast<unsigned int>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// --- Speed smear

// Steps 2 to 4: the boost's fade from the view's screen effects; true while the boost is on.
bool UpdateBoost(const eView *view, float *distance_scale, float *alpha_bonus)
{
    // NOSfade starts at 1 when the effect comes on, goes to 3 once NOStime reaches NOStimer, and
    // to 2 when the effect goes off. While it is 2 the function still reports a boost, so layers 4
    // and 5 stay enabled until the fade has run out.
    bool boost = false;
    if (view->ScreenEffects && view->ScreenEffects->IsActive(SE_MOTION_BLUR))
    {
        if (NOSfade == 0)
        {
            NOStime = 0;
            NOSfade = 1;
        }
        boost = true;
        SmearSubStageEnable[4] = SmearSubStageEnable[5] = 1;
    }
    else if (NOSfade != 0)
    {
        NOSfade = 2;
        boost = true;
    }
    else
        SmearSubStageEnable[4] = SmearSubStageEnable[5] = 0;

    // Fading in is twice as fast as fading out. With NOStimer at 15 the eighth call reaches 16 and
    // is held at 15, while the way back takes 15 calls. Time is counted in calls, not seconds.
    if (NOSfade == 1 && (NOStime += 2) >= NOStimer)
    {
        NOStime = NOStimer;
        NOSfade = 3;
    }
    else if (NOSfade == 2 && --NOStime <= 0)
        NOStime = NOSfade = 0;

    *distance_scale = 2.0f;
    *alpha_bonus = 1.0f;
    if (!boost)
        return false;
    // NOStimer is the divisor of the fade, so it must not be 0. At NOStime 6 of 15 layer 5 gets
    // alpha 1.6 and layer 4 gets 3.2; at full fade they are back at 4 and 8.
    const float t = static_cast<float>(NOStime);
    const float T = static_cast<float>(NOStimer);
    *distance_scale = t * (SmearDistModNOS - 2.0f) / T + 2.0f;
    SmearAlphas[5] = t * 4.0f / T;
    SmearAlphas[4] = t * 8.0f / T;
    *alpha_bonus = SmearNOSAlphaBonus;
    for (int i = 0; i < num_smears && i < 6; ++i)
    {
        SmearRGBs[i][0] = SmearR - i * Rsub;
        SmearRGBs[i][1] = SmearG - i * Gsub;
        SmearRGBs[i][2] = SmearB - i * Bsub;
    }
    return true;
}

float SpeedAlphaScale(float speed)
{
    // A ramp from 0 at the minimum speed to 1 at the maximum, cut at SmearMaxAlphaScale. With 30,
    // 60 and 0.75, a speed of 45 gives 0.5 and anything from 52.5 up gives 0.75.
    float scale = 1.0f;
    if (speed <= SmearMinSpeed)
        scale = 0.0f;
    else if (speed < SmearMaxSpeed)
        scale = (speed - SmearMinSpeed) / (SmearMaxSpeed - SmearMinSpeed);
    if (scale > SmearMaxAlphaScale)
        scale = SmearMaxAlphaScale;
    // The override comes after the cap and the speed test, so it is not limited by them and also
    // smears a camera that stands still.
    if (SmearAlphaScale != 0.0f)
        scale = SmearAlphaScale;
    return scale;
}

struct SmearOffsets
{
    float ax, ay; // right and bottom edges
    float bx, by; // left and top edges
};

// Step 7: the camera-space direction of travel turned into the layers' edge offsets.
SmearOffsets SmearDirection(Camera *camera, const bVector3 &v)
{
    // A w of 0 makes this a direction: the matrix turns it but its translation has no effect.
    bVector4 world(v.x, v.y, v.z, 0.0f);
    bVector4 cam;
    eMulVector(&cam, camera->GetWorldToCameraMatrix(), &world);
    bVector3 d(cam.x, cam.y, cam.z);
    bNormalize(&d, &d);
    // Motion along z moves opposite edges against each other, so (0, 0, 1) gives a = -1 and b = 1
    // and the quad shrinks towards its middle. Motion along x moves both side edges alike, so (1,
    // 0, 0) shifts the quad sideways without resizing it.
    SmearOffsets o = {d.x - d.z, d.y - d.z, d.x + d.z, d.y + d.z};
    if (!SmearInvert)
        o = {-o.ax, -o.ay, -o.bx, -o.by};
    return o;
}

void DrawSmearLayer(eView *view, int i, bool boost, float alpha_scale, float alpha_bonus, float distance_scale,
                    const SmearOffsets &o)
{
    const eRenderTarget *target = view->GetRenderTarget();
    const int *rgb = SmearRGBs[i];
    const int plain[3] = {SmearR, SmearG, SmearB};
    // SmearRGBs keeps the colours of the last boost, so without a boost the layer takes the plain
    // colour instead of the table.
    if (!boost)
        rgb = plain;
    // Layer 0 at the speed cap has 50 x 0.75 = 37.5, stored as 37; the boost bonus of 1.5 raises
    // it to 56.
    const int alpha = static_cast<int>(SmearAlphas[i] * alpha_scale * alpha_bonus);
    // With both scales at 2, layer 0 reaches 2.3 x 2 x 2 = 9.2 pixels and layer 3 reaches 45.6.
    const float k = SmearDistances[i] * distance_scale * SmearDistanceMultiplier;
    const float x = static_cast<float>(target->ScissorX);
    const float y = static_cast<float>(target->ScissorY);
    const float w = static_cast<float>(target->ScissorW);
    const float h = static_cast<float>(target->ScissorH);
    const float left = x + o.bx * k;
    const float top = y + o.by * k;
    const float right = x + w - 1.0f + o.ax * k;
    const float bottom = y + h - 1.0f + o.ay * k;
    const float screen_h = static_cast<float>(eGetScreenHeight());
    // The capture covers the full screen height, so the target reads only its own rows: a lower
    // half at y 240 with height 240 of 480 gets 0.5 to 1. These coordinates stay fixed while the
    // quad's edges move, which is what stretches the picture.
    const float tA = y / screen_h;
    const float tB = (y + h) / screen_h;
    ePoly poly;
    // The tweak rectangle replaces position and texture coordinates of each layer drawn; colour
    // and alpha still come from the layer. In the normal case the absolute sizes keep the quad
    // from turning over when large offsets make its edges cross.
    if (useTweakablePoly)
        SetQuad(&poly, polyTweakDX, polyTweakDY, polyTweakDX + polyTweakDW, polyTweakDY + polyTweakDH,
                kScreenQuadDepth, polyTweakSX, polyTweakSY, polyTweakSX + polyTweakSW, polyTweakSY + polyTweakSH);
    else
        SetQuad(&poly, left, top, left + std::fabs(right - left), top + std::fabs(bottom - top), kScreenQuadDepth, 0.0f, tA,
                1.0f, tA + std::fabs(tB - tA));
    SetColours(&poly, eSmearColour(rgb[0], rgb[1], rgb[2], alpha));
    view->Render(&poly, QSizeScratchPad.quarterSizeBuffer.pCaptureTexture, EPOLY_MODE_MOTIONBLUR);
}

// --- Full-target quads

TextureInfo *ScreenQuadTexture(int e_poly_mode)
{
    switch (e_poly_mode)
    {
        case EPOLY_MODE_DEPTH_ALPHA:
            return QSizeI8_Z8.quarterSizeDepthBuffer.pCaptureTexture;
        case EPOLY_MODE_SCREEN_QUAD_REPLACE:
        case EPOLY_MODE_SCREEN_CONTRAST:
            return QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
        case EPOLY_MODE_INTENSITY_REPLACE:
            return QSizeAccumulationI8.quarterSizeBuffer.pCaptureTexture;
        case EPOLY_MODE_INTENSITY_ACCUMULATE:
            return QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture;
        case EPOLY_MODE_SCREEN_TINT:
        case EPOLY_MODE_SCREEN_TINT_MASKED:
        case EPOLY_MODE_SCREEN_TINT_WEATHER:
            return pTextureInfoWhite16x16;
        default:
            return nullptr;
    }
}

// The weather tint: screen effect 0's colour with its intensity as alpha (128 is 1.0).
uint32_t WeatherTintColour(const eView *view)
{
    // White at full alpha leaves the tint neutral in colour when the view has no screen effects to
    // read.
    if (!view->ScreenEffects)
        return 0xFFFFFFFFu;
    const ScreenEffectDef &tint = view->ScreenEffects->SE_data[SE_TINT];
    return eSmearColour(static_cast<int>(tint.r), static_cast<int>(tint.g), static_cast<int>(tint.b),
                        static_cast<int>(tint.intensity * 128.0f));
}

// --- Face pixelation

void SetTextureShape(TextureInfo *texture, int width, int height, GXTexFmt format)
{
    // Only the description of the texture changes here; the same memory is then read and written
    // in the new size and format.
    texture->Width = static_cast<int16_t>(width);
    texture->Height = static_cast<int16_t>(height);
    TextureInfoPlatInfo *plat = texture->PlatInfo;
    if (plat)
        plat->SetFormat(static_cast<uint32_t>(format));
    TextureInfoPlatInfo::SetImage(texture);
}

void DrawScreenQuad(eView *view, TextureInfo *texture, float x0, float y0, float x1, float y1, float s0, float t0,
                    float s1, float t1)
{
    ePoly poly;
    SetQuad(&poly, x0, y0, x1, y1, kScreenQuadDepth, s0, t0, s1, t1);
    SetColours(&poly, 0xFFFFFFFFu);
    view->Render(&poly, texture, EPOLY_MODE_SCREEN_QUAD_REPLACE);
}

void Capture(cCaptureBuffer &buffer, int x, int y, int w, int h, int halve)
{
    buffer.SetCaptureRegion(x, y, w, h);
    buffer.CaptureEFB(0, halve, GX_TF_RGBA8);
}
} // namespace

uint32_t eSmearColour(int r, int g, int b, int a)
{
    // A channel past 255 (the boosted blue of the outer layers) would spill into its neighbour.
    return ClampChannel(r) << 24 | ClampChannel(g) << 16 | ClampChannel(b) << 8 | ClampChannel(a);
}

int eMotionBlurEffect(eView *view)
{
    if (DrawSmear != 2)
        return 0;
    if (!IsDrawable(view))
        return 1;
    float distance_scale = 2.0f;
    float alpha_bonus = 1.0f;
    // Runs before the speed test so that the boost fade keeps advancing while the camera is too
    // slow for a smear to be drawn.
    const bool boost = UpdateBoost(view, &distance_scale, &alpha_bonus);
    Camera *camera = view->GetCamera();
    if (!SmearStage2 || !camera)
        return 1;
    const bVector3 v = *camera->GetVelocityPosition();
    const float alpha_scale = SpeedAlphaScale(bLength(&v));
    // Below one step of an 8-bit channel nothing would be visible. Leaving here also spares
    // SmearDirection from normalising a zero velocity when no override is set.
    if (alpha_scale < 1.0f / 255.0f)
        return 0;
    const SmearOffsets offsets = SmearDirection(camera, v);
    for (int i = 0; i < num_smears && i < 6; ++i)
        if (SmearSubStageEnable[i])
            DrawSmearLayer(view, i, boost, alpha_scale, alpha_bonus, distance_scale, offsets);
    return 1;
}

int eScreenQuadReplace(eView *view, int e_poly_mode)
{
    TextureInfo *texture = ScreenQuadTexture(e_poly_mode);
    if (!texture || !IsDrawable(view))
        return 1;
    // For a right half at x 320 and width 320 the quad runs from 320 to 960 with u from 0 to 2, so
    // the visible 320 pixels show exactly 0 to 1. This works because the offset equals the
    // target's size.
    eRenderTarget *target = view->GetRenderTarget();
    const float x = static_cast<float>(target->ScissorX);
    const float y = static_cast<float>(target->ScissorY);
    const float w = static_cast<float>(target->ScissorW);
    const float h = static_cast<float>(target->ScissorH);
    // A target away from the top left gets a quad twice its offset so that its part inside the
    // target shows the texture's 0 to 1.
    const float u_max = target->ScissorX > 0 ? 2.0f : 1.0f;
    float v_range = target->ScissorY > 0 ? 2.0f : 1.0f;
    float v_min = 0.0f;
    // The contrast pass must give each half its own part of the picture. The top player reads v 0
    // to 0.5; the bottom player's double-height quad runs from 0.5 to 1.5, of which 0.5 to 1 is
    // inside the target.
    if (e_poly_mode == EPOLY_MODE_SCREEN_CONTRAST && eGetCurrentViewMode() == EVIEWMODE_TWOH)
    {
        if (view->ID == EVIEW_PLAYER1)
            v_range = 0.5f;
        else if (view->ID == EVIEW_PLAYER2)
        {
            v_min = 0.5f;
            v_range = 1.0f;
        }
    }
    ePoly poly;
    SetQuad(&poly, x, y, 2.0f * x + w, 2.0f * y + h, kScreenQuadDepth, 0.0f, v_min, u_max, v_min + v_range);
    SetColours(&poly, e_poly_mode == EPOLY_MODE_SCREEN_TINT_WEATHER ? WeatherTintColour(view) : 0xFFFFFFFFu);
    view->Render(&poly, texture, e_poly_mode);
    return 1;
}

void DisplayRVMs(eView *)
{
    if (!FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1) || !pTextureInfoRVMMask)
        return;
    ePoly poly;
    // The mirror shows the scene flipped left to right; the mask follows the picture.
    const float uv[4][2] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            poly.UVs[i][j] = poly.UVsMask[i][j] = uv[i][j];
    eView *mirror = eGetView(EVIEW_PLAYER1_RVM);
    if (!IsDrawable(mirror))
        return;
    // The mask goes to texture unit 1 and the mirror picture is passed to Render, so one quad
    // combines both.
    eSetTexture(pTextureInfoRVMMask, 1);
    poly.Vertices[0] = bVector3(192.0f, 24.0f, kOverlayDepth);
    poly.Vertices[1] = bVector3(452.0f, 24.0f, kOverlayDepth);
    poly.Vertices[2] = bVector3(452.0f, 88.0f, kOverlayDepth);
    poly.Vertices[3] = bVector3(192.0f, 88.0f, kOverlayDepth);
    mirror->Render(&poly, SphereMap.cubeBuffer[0].pCaptureTexture, EPOLY_MODE_RVM);
}

void eFacePixelate(eView *view)
{
    FacePixelation *face = view ? view->facePixelation : nullptr;
    TextureInfo *corner = QSizeI8_Z8.quarterSizeBuffer.pCaptureTexture;
    TextureInfo *scratch = QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
    if (!face || !FacePixelation::mPixelationOn || !corner || !scratch)
        return;
    // The quads below are in screen pixels, so this projection must be in place before the first
    // of them is drawn.
    if (view->GetRenderTarget())
        eSetOrthographicScreenQuadProjection(view->GetRenderTarget());
    face->Render();
    float x, y, w, h;
    face->GetData(&x, &y, &w, &h);
    // GetData gives the centre of the face area; the quad needs its top left corner. A centre of
    // 320 with width 64 becomes 288 to 352.
    x -= w * 0.5f;
    y -= h * 0.5f;

    // The corner buffer holds the top left of the picture while that area serves as scratch.
    SetTextureShape(corner, kFaceCornerWidth, kFaceCornerHeight, GX_TF_RGBA8);
    eSetCopyFilter(FILTER_PIXELATE, 1);
    TextureInfoPlatInfo *scratch_plat = scratch->PlatInfo;
    // Nearest sampling keeps the enlarged pixels as hard-edged blocks; linear filtering would blur
    // them into each other.
    if (scratch_plat)
        GXInitTexObjLOD(&scratch_plat->obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    // The corner must be saved before the reduced picture is drawn over it. At 160 x 120 and 4
    // bytes a pixel it takes 76800 bytes, as much as 320 x 240 in one-byte I8.
    Capture(QSizeI8_Z8.quarterSizeBuffer, 0, 0, kFaceCornerWidth, kFaceCornerHeight, 0);
    Capture(QSizeScratchPad.quarterSizeBuffer, 0, 0, cQuarterSizeMap::QUARTER_SIZE_X,
            cQuarterSizeMap::QUARTER_SIZE_Y, 1);
    DrawScreenQuad(view, scratch, 0.0f, 0.0f, downSampledWidth, downSampledHeight, 0.0f, 0.0f, 1.0f, 1.0f);
    // Takes the reduced picture back from the screen without halving, so it ends up in the top
    // left of the scratch texture.
    Capture(QSizeScratchPad.quarterSizeBuffer, 0, 0, cQuarterSizeMap::QUARTER_SIZE_X,
            cQuarterSizeMap::QUARTER_SIZE_Y, 0);
    // Puts the saved corner back before the face is drawn, because the face area may overlap it
    // and would otherwise be covered.
    DrawScreenQuad(view, corner, 0.0f, 0.0f, static_cast<float>(kFaceCornerWidth),
                   static_cast<float>(kFaceCornerHeight), 0.0f, 0.0f, 1.0f, 1.0f);
    // Screen pixels to the reduced picture in the scratch texture's top left.
    const float s_scale = downSampledWidth / (640.0f * 320.0f);
    // At x 320 and y 240 both coordinates come to 0.125, which is texel 40 of 320 and 30 of 240:
    // one eighth of the screen position.
    const float t_scale = downSampledHeight / (480.0f * 240.0f);
    DrawScreenQuad(view, scratch, x, y, x + w, y + h, x * s_scale, y * t_scale, (x + w) * s_scale,
                   (y + h) * t_scale);

    // Other passes read these captures, so the corner buffer returns to its quarter-size I8 shape
    // and the default copy filter is set again.
    SetTextureShape(corner, cQuarterSizeMap::QUARTER_SIZE_X, cQuarterSizeMap::QUARTER_SIZE_Y, GX_TF_I8);
    TextureInfoPlatInfo::SetImage(scratch);
    eSetCopyFilter(FILTER_DEFAULT, 1);
    eSetOrthographicMatrixToHW();
}

void eDisplayLetterBoxes()
{
    if (!pTextureInfoWhite16x16NoAlpha)
        return;
    for (int id = EVIEW_FIRST_PLAYER; id <= EVIEW_LAST_PLAYER; ++id)
    {
        eView *view = eGetView(id);
        Camera *camera = view->GetCamera();
        if (!camera || !(camera->GetLetterBox() > 0.0f) || !IsDrawable(view))
            continue;
        eRenderTarget *target = view->GetRenderTarget();
        const float x = static_cast<float>(target->ScissorX);
        const float y = static_cast<float>(target->ScissorY);
        const float w = static_cast<float>(target->ScissorW);
        const float h = static_cast<float>(target->ScissorH);
        // The letterbox value is a fraction of the target's height, cut to whole pixels: 0.13 of
        // 480 is 62.4 and gives two bars of 62.
        const float b = static_cast<float>(static_cast<int>(h * camera->GetLetterBox()));
        eSetOrthographicScreenQuadProjection(target);
        ePoly poly;
        SetColours(&poly, 0u);
        SetQuad(&poly, x, y, x + w + 2.0f, y + b, kOverlayDepth, 0.0f, 0.0f, 1.0f, 1.0f);
        view->Render(&poly, pTextureInfoWhite16x16NoAlpha, 0);
        SetQuad(&poly, x, y + h - b, x + w + 2.0f, y + h, kOverlayDepth, 0.0f, 0.0f, 1.0f, 1.0f);
        view->Render(&poly, pTextureInfoWhite16x16NoAlpha, 0);
    }
}
