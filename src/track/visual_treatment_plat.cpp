/*
 * Creates and destroys the single treatment object and turns its values into what the
 * screen-contrast pass uses. Opening runs one update and then builds the ramp, in that order,
 * because the ramp is computed from the curves the update fills. Rendering only converts the
 * current values to byte colours and draws the quad; it does not rebuild the ramp.
 */
#include "track/visual_treatment_plat.h"

#include "host/os_cache.h"
#include "render/pixel_shading.h"
#include "render/eview.h"
#include "render/render_state.h"
#include "render/screen_passes.h"
#include "render/view_render.h"

IVisualTreatmentPlat *pVisualTreatmentPlat = nullptr;

GXColor TestZEPHPulseBrightness = {50, 50, 50, 50};
float black_bloom_color_scale = 255.0f;
float colour_bloom_color_scale = 127.0f;

namespace
{
constexpr int kRampBytes = g_contrast_res * g_contrast_res * 4;
constexpr float kCurveCap = 0.999f; // a curve above 1 would wrap the ramp's byte

unsigned char ToByte(float value)
{
    // Written as a negated test so that NaN also gives 0; converting NaN to an integer would be
    // undefined.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<unsigned char>(value);
}

float CurveAt(float t, const bMatrix4 *curve)
{
    const float v = GetValueFromSpline(t, curve);
    return v > 1.0f ? kCurveCap : v;
}

unsigned int RampWord(const IVisualTreatment &t, int j, int i)
{
    const float res = static_cast<float>(g_contrast_res);
    const float k = CurveAt(static_cast<float>(j) / res, &t.BlackBloomCurve);
    const float c = CurveAt(static_cast<float>(i) / res, &t.ColourBloomCurve);
    // Intensity fades the curve towards 1, not 0: k = 0.5 at intensity 0.5 gives 0.75, which at
    // scale 255 is byte 191. Green has no such offset, so intensity 0 makes it 0.
    const unsigned int red =
        zero_red ? 0 : ToByte((k * t.BlackBloomIntensity + 1.0f - t.BlackBloomIntensity) * black_bloom_color_scale);
    const unsigned int green = zero_green ? 0 : ToByte(c * t.ColourBloomIntensity * colour_bloom_color_scale);
    return red << 16 | green << 8;
}
} // namespace

IVisualTreatment *IVisualTreatment::Get()
{
    return pVisualTreatmentPlat;
}

void OpenVisualTreatment()
{
    // Destroys a treatment that is still open, so opening twice leaves one object.
    CloseVisualTreatment();
    pVisualTreatmentPlat = new IVisualTreatmentPlat;
    pVisualTreatmentPlat->Update(eGetView(EVIEW_PLAYER1));
    pVisualTreatmentPlat->UpdateIndirectTexture();
}

void CloseVisualTreatment()
{
    delete pVisualTreatmentPlat;
    pVisualTreatmentPlat = nullptr;
}

void IVisualTreatmentPlat::RenderZEPHVisualLook(eView *view)
{
    // The tweakable is sent, not PulseBrightness: the platform's pulse is fixed on purpose.
    const unsigned char p = TestZEPHPulseBrightness.r;
    ZEPHPulseBrightness = GXColor{p, p, p, p};
    const unsigned char d = ToByte(Desaturation * 255.0f);
    ZEPHDesaturation = GXColor{d, d, d, d};
    ZEPHColourTint = GXColor{ToByte(ColourBloomTint.x * 255.0f), ToByte(ColourBloomTint.y * 255.0f),
                             ToByte(ColourBloomTint.z * 255.0f), 0};
    eScreenQuadReplace(view, EPOLY_MODE_SCREEN_CONTRAST);
}

void IVisualTreatmentPlat::UpdateIndirectTexture()
{
    if (!pContrastLinearSource || !pContrastRampPixels)
        return;
    for (int j = 0; j < g_contrast_res; ++j)
        for (int i = 0; i < g_contrast_res; ++i)
            pContrastLinearSource[j * g_contrast_res + i] = RampWord(*this, j, i);
    unsigned char *tiled = reinterpret_cast<unsigned char *>(pContrastRampPixels);
    eSwizzleRGBA8(pContrastLinearSource, tiled, g_contrast_res, g_contrast_res);
    // The graphics hardware reads main memory, not the processor's cache, so the new texels must
    // be written back. The NoSync call does not wait for that; PPCSync does.
    DCFlushRangeNoSync(tiled, kRampBytes);
    PPCSync();
}
