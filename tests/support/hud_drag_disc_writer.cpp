#include "support/hud_drag_disc_writer.h"

#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/typeface_writer.h"

#include "ui/fe_hash.h"

#include <string>
#include <vector>

namespace testsupport
{
void AddDragShiftGauges(hudpkg::Builder &b, const DragGaugesAt &at, float wideShift)
{
    using D = HudDragLayout;
    static const uint8_t kWhite[3] = {255, 255, 255};
    // The shift light, its pulse in the colour it names: blue for a good shift, green for the
    // perfect one, red once the engine is past it. The code sets its pulses: its corner's group
    // moves it.
    b.InCorner(wideShift,
               [&]
               {
                   b.Image("Shift_light", 1, kWhite, at.lightX, at.lightY, at.lightSize, at.lightSize, 0);
                   b.package.objects.back().scripts = {
                       hudpkg::Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 255),
                       hudpkg::Builder::Alpha(FngScript().Name("PulseBlue"), FEHashUpper("PulseBlue"), 255, 1,
                                              D::kShiftGoodRGB),
                       hudpkg::Builder::Alpha(FngScript().Name("PulseGreen"), FEHashUpper("PulseGreen"), 255, 1,
                                              D::kShiftPerfectRGB),
                       hudpkg::Builder::Alpha(FngScript().Name("PulseRed"), FEHashUpper("PulseRed"), 255, 1,
                                              D::kShiftMissRGB)};
               });
    b.Group("ENGINE_HEAT_SHIFTLIGHT_GROUP", 0, {"OVERHEAT_PULSE"});
    // The shift's rating shows for kShiftMessageTicks, then hides.
    const uint32_t shift = b.Group("SHIFT_GROUP");
    b.ShowsBy({"EARLY", "GOOD", "PERFECT", "OVERREV"}, {}, true, D::kShiftMessageTicks);
    std::vector<FngScript> &ratings = b.package.objects.back().scripts;
    for (size_t i = 2; i < ratings.size(); ++i) // after "INIT" and "HIDE"
        ratings[i].Chain(FEHashUpper("HIDE"));
    b.Text("ShiftMessage", 0, at.messageY, shift);
    b.Text("ShiftMessage_Shadow", 2, at.messageY + 2.0f, shift);
    // The heat meter: the bar in its colour while the engine is cool, its warning light above it
    // hidden until the engine warms; both turn to the hot colour once it overheats.
    const uint32_t heat = b.Group("Engine_Heat_Meter_Group");
    b.MovesWide(heat, wideShift);
    b.Image("ENGINE_HEAT_ICON_GROUP", 1, D::kHeatRGB, at.heatX, at.heatY - at.heatH * 0.5f - 12.0f, 10, 10, heat);
    b.package.objects.back().data[3] = 0;
    b.package.objects.back().scripts = {
        hudpkg::Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 0),
        hudpkg::Builder::Alpha(FngScript().Name("ACTIVATE"), FEHashUpper("ACTIVATE"), 255, 1, D::kHeatRGB),
        hudpkg::Builder::Alpha(FngScript().Name("OVERHEAT_PULSE"), FEHashUpper("OVERHEAT_PULSE"), 255, 1,
                               D::kHeatHotRGB)};
    b.Image("ENGINE_METER", 1, D::kHeatRGB, at.heatX, at.heatY, at.heatW, at.heatH, heat, 12);
    b.package.objects.back().scripts = {
        hudpkg::Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 255, 1, D::kHeatRGB),
        hudpkg::Builder::Alpha(FngScript().Name("OVERHEAT_PULSE"), FEHashUpper("OVERHEAT_PULSE"), 255, 1,
                               D::kHeatHotRGB)};
}

FngPackage HudDragRacePackage()
{
    using D = HudDragLayout;
    using L = HudLayout;
    hudpkg::Builder b;
    b.package.name = D::kPackage;
    b.package.fileName = std::string("C:") + D::kPackage;
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, D::kGaugeTexture, 1, 0}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    // In wide screen the speedometer and the gauges round it go out to the left, the tachometer
    // with its lights to the right.
    const float left = -hudpkg::Builder::kWideShift, right = hudpkg::Builder::kWideShift;
    b.MovesWide(AddSpeedometerDigits(b, L::kDigitsY, 40.0f), left);
    const uint32_t rpm = b.Group("RPM");
    b.MovesWide(rpm, right);
    // Images take the package's resource 1, the gauges' plain texture (the scale's is the one the
    // HUD picks for the car's engine). The needle points out from the scale's centre: the bar's left end is its pivot.
    b.Image("3rdPersonNeedle", 1, L::kNeedleRGB, D::kTachX + L::kNeedleLength * 0.5f, D::kTachY, L::kNeedleLength,
            L::kNeedleWidth, rpm);
    constexpr size_t kPivotX = 4; // word of the shared record
    b.package.objects.back().data[kPivotX] = hudpkg::Bits(-L::kNeedleLength * 0.5f);
    // Drawn under the needle, which comes before it.
    b.Image("TAC_Lines_7500", 1, D::kScaleRGB, D::kTachX, D::kTachY, D::kTachSize, D::kTachSize, rpm);
    b.Image("RPM_Redline", 1, kWhite, D::kTachX + D::kTachSize * 0.5f, D::kTachY - D::kTachSize * 0.5f, 4, 4, rpm, 12);
    b.Text("3rdPersonGear", D::kTachX, D::kTachY + D::kGearY, rpm);
    // The shift light above the scale, the rating over the car, the heat bar left of the scale.
    AddDragShiftGauges(
        b, {D::kTachX, D::kShiftLightY, D::kShiftLightSize, 60.0f, D::kHeatX, D::kHeatY, D::kHeatW, D::kHeatH}, right);
    // The countdown as in the other races.
    b.Countdown(0, -60);
    const uint32_t message = b.Group("GENERICMESSAGE", 0, {"ZOOMIN", "HIDE"});
    b.Text("GENERICMESSAGE_TEXT", 0, -120, message);
    b.MovesWide(AddNitrousArcGauge(b, {D::kArcGaugeX, D::kArcGaugeY, L::kNosRingSize, kDragGaugeSweep}), left);
    b.MovesWide(AddSpeedBreakerArcGauge(b, {D::kArcGaugeX, D::kArcGaugeY, L::kBreakerRingSize, kDragGaugeSweep}),
                left);
    // The turbo gauge goes out to the right with the tachometer: its scale the pack's dial, its
    // needle the plain texture tinted.
    AddTurboGauge(b,
                  {D::kTurboX, D::kTurboY, L::kTurboDialSize, L::kTurboNeedleLength, L::kTurboNeedleWidth,
                   kDragTurboDialTexture, 1},
                  right);
    return b.package;
}

TexturePackDesc HudDragTexturePack()
{
    TexturePackDesc pack;
    pack.name = "HUDTEXDRAG";
    pack.filename = "GLOBAL\\HUDTEXDRAG.BIN";
    // The end-of-race screens' images take the pause icon's plain texture, as in the other races.
    pack.textures = {TypefaceTexture(HudLayout::kFontTexture, HudTypeface()),
                     SolidTexture(HudDragLayout::kGaugeTexture, 32, 255, 255, 255),
                     SolidTexture(PauseLayout::kIconTexture, 32, 255, 255, 255)};
    // The drag tachometer's scale for each top of the scale the car's engine can choose.
    for (int scale : {7000, 8000, 9000, 10000})
        pack.textures.push_back(SolidTexture("DRAG_RPM_" + std::to_string(scale) + "_LINES", 32, 255, 255, 255));
    for (const TextureDesc &arc : DragArcGaugeTextures())
        pack.textures.push_back(arc);
    pack.textures.push_back(TurboDialTexture(true));
    // The screens over the drag are the other races'.
    for (TextureDesc &texture : PauseMenuTextures())
        pack.textures.push_back(std::move(texture));
    return pack;
}
} // namespace testsupport
