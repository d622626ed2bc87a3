#pragma once
// The drag race's HUD as the synthesised disc carries it: the package "HUD_Drag.fng" (the
// countdown, the speedometer's digits, the drag tachometer's scale, needle and gear letter, the
// shift light and the shift message, the engine-heat light and bar, the nitrous gauge and the
// speed-breaker meter, the turbo gauge of a car with forced induction, the generic message) and its
// texture pack "GLOBAL\HUDTEXDRAG.BIN" (the HUD font's texture, the gauges' plain texture, their
// arc and its mask, the turbo's dial, and the plain texture the end-of-race screens' images take in
// place of the race HUD's pack).
// HudDragLayout says where things are drawn (from the screen centre of the 640 x 480 frame, y down)
// and in which colours.
#include "support/fng_writer.h"
#include "support/render_writer.h"

#include <cstdint>

namespace testsupport
{
namespace hudpkg
{
struct Builder;
}
struct HudDragLayout
{
    static constexpr const char *kPackage = "HUD_Drag.fng";
    static constexpr const char *kGaugeTexture = "DRAG_GAUGE";
    // The tachometer's scale: a square kTachSize across centred at (kTachX, kTachY); the gear letter
    // below it at kGearY.
    static constexpr float kTachX = 200.0f, kTachY = 110.0f, kTachSize = 120.0f;
    static constexpr float kGearY = 110.0f;
    static constexpr uint8_t kScaleRGB[3] = {200, 60, 200};
    // The shift light: a square kShiftLightSize across above the scale, in its pulse's colour.
    static constexpr float kShiftLightY = kTachY - kTachSize * 0.5f - 20.0f, kShiftLightSize = 20.0f;
    static constexpr uint8_t kShiftGoodRGB[3] = {40, 90, 255};
    static constexpr uint8_t kShiftPerfectRGB[3] = {40, 230, 60};
    static constexpr uint8_t kShiftMissRGB[3] = {255, 30, 30};
    // How long a shift's rating stays up (ticks, 1200 a second).
    static constexpr uint32_t kShiftMessageTicks = 1800;
    // The engine-heat bar, left of the scale, in kHeatRGB (its light too, once the engine warms),
    // both in kHeatHotRGB once it overheats.
    static constexpr float kHeatX = 110.0f, kHeatY = 110.0f, kHeatW = 12.0f, kHeatH = 120.0f;
    static constexpr uint8_t kHeatRGB[3] = {250, 140, 30};
    static constexpr uint8_t kHeatHotRGB[3] = {230, 20, 20};
    // The nitrous gauge and outside it the speed-breaker meter over the speedometer: the race HUD's
    // rings (HudLayout's sizes and colours) about (kArcGaugeX, kArcGaugeY), kDragGaugeSweep of each.
    static constexpr float kArcGaugeX = -180.0f, kArcGaugeY = 150.0f;
    // The turbo gauge below the scale's right: its needle's pivot at (kTurboX, kTurboY), its scale
    // (HudLayout's sizes) down to the left of it, where the drag races' needle turns.
    static constexpr float kTurboX = 290.0f, kTurboY = 180.0f;
};

// Where one view's drag gauges go (from the screen centre, y down): the shift light's square
// centred at (lightX, lightY), the shift's rating centred at messageY, the engine-heat bar centred
// at (heatX, heatY) with its warning light above it.
struct DragGaugesAt
{
    float lightX, lightY, lightSize;
    float messageY;
    float heatX, heatY, heatW, heatH;
};
// The drag HUD's shift updater and engine-heat objects into b: the shift light with its pulses,
// its overheat group, the rating "SHIFT_GROUP" (shown for kShiftMessageTicks) and the heat meter.
// The light and the heat images take b's resource 1 (the gauges' plain texture). In wide screen
// the light and the heat meter move wideShift along x with the tachometer; the rating stays.
void AddDragShiftGauges(hudpkg::Builder &b, const DragGaugesAt &at, float wideShift);

FngPackage HudDragRacePackage();
TexturePackDesc HudDragTexturePack();
} // namespace testsupport
