#include "support/hud_drag_disc_writer.h"

#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/typeface_writer.h"

#include <string>

namespace testsupport
{
FngPackage HudDragRacePackage()
{
    using D = HudDragLayout;
    using L = HudLayout;
    hudpkg::Builder b;
    b.package.name = D::kPackage;
    b.package.fileName = std::string("C:") + D::kPackage;
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, D::kGaugeTexture, 1, 0}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    const uint32_t speedo = b.Group("SpeedometerGroup");
    b.Text("SPEED_DIGIT_1", L::kOnesX, L::kDigitsY, speedo);
    b.Text("SPEED_DIGIT_2", L::kOnesX - L::DigitAdvance(), L::kDigitsY, speedo);
    b.Text("SPEED_DIGIT_3", L::kOnesX - 2 * L::DigitAdvance(), L::kDigitsY, speedo);
    b.Text("3rdPersonSpeedUnits", L::kOnesX - L::DigitAdvance(), L::kDigitsY + 40.0f, speedo);
    const uint32_t rpm = b.Group("RPM");
    b.Image("TAC_Lines_7500", 2, D::kScaleRGB, D::kTachX, D::kTachY, D::kTachSize, D::kTachSize, rpm);
    b.Image("3rdPersonNeedle", 2, L::kNeedleRGB, D::kTachX, D::kTachY, L::kNeedleLength, L::kNeedleWidth, rpm);
    b.Image("RPM_Redline", 2, kWhite, D::kTachX + D::kTachSize * 0.5f, D::kTachY - D::kTachSize * 0.5f, 4, 4, rpm, 12);
    b.Text("3rdPersonGear", D::kTachX, D::kTachY + D::kGearY, rpm);
    b.Image("Shift_light", 2, kWhite, D::kTachX, D::kTachY - D::kTachSize * 0.5f - 16.0f, 12, 12, 0, 1,
            {"PulseBlue", "PulseGreen", "PulseRed"});
    b.Group("ENGINE_HEAT_SHIFTLIGHT_GROUP", 0, {"OVERHEAT_PULSE"});
    const uint32_t shift = b.Group("SHIFT_GROUP", 0, {"EARLY", "GOOD", "PERFECT", "OVERREV"});
    b.Text("ShiftMessage", 0, 60, shift);
    b.Text("ShiftMessage_Shadow", 2, 62, shift);
    const uint32_t heat = b.Group("Engine_Heat_Meter_Group");
    b.Image("ENGINE_HEAT_ICON_GROUP", 2, D::kHeatRGB, D::kHeatX, D::kHeatY - D::kHeatH * 0.5f - 12.0f, 10, 10, heat, 1,
            {"ACTIVATE", "OVERHEAT_PULSE"});
    b.Image("ENGINE_METER", 2, D::kHeatRGB, D::kHeatX, D::kHeatY, D::kHeatW, D::kHeatH, heat, 12, {"OVERHEAT_PULSE"});
    const uint32_t countdown = b.Group("321_GO_GROUP", 0, {"THREE", "TWO", "ONE", "GO", "HIDE"});
    b.Text("321_GO", 0, -60, countdown);
    b.Text("321_GO_SHADOW", 2, -58, countdown);
    const uint32_t message = b.Group("GENERICMESSAGE", 0, {"ZOOMIN", "HIDE"});
    b.Text("GENERICMESSAGE_TEXT", 0, -120, message);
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
    return pack;
}
} // namespace testsupport
