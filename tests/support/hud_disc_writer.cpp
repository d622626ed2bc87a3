#include "support/hud_disc_writer.h"

#include "support/arrest_scene_writer.h"
#include "support/bundle_writer.h"
#include "support/car_pack_writer.h"
#include "support/career_disc_writer.h"
#include "support/chunk_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/loading_disc_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/font_chunk_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/hud_drag_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/minimap_tile_writer.h"
#include "support/milestone_bounty_disc_writer.h"
#include "support/options_disc_writer.h"
#include "support/post_race_disc_writer.h"
#include "support/pursuit_screens_disc_writer.h"
#include "support/track_map_writer.h"
#include "support/typeface_writer.h"
#include "support/world_map_disc_writer.h"
#include "events/pursuit_events.h"
#include "hud/mini_map.h"
#include "base/string_hash.h"
#include "render/video_mode.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fengine.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <tuple>

namespace testsupport
{
namespace
{
constexpr uint32_t kInit = 0x001744B3;
constexpr uint32_t FE_MSG_LEAVE_SCREEN_HASH = 0x587C018B; // "LEAVE_SCREEN"
// The race information's completion label, which its figure is placed beside.
constexpr std::string_view kCompleteLabel = "COMPLETE";
using hudpkg::Bits;
using hudpkg::kDepthWord;
using hudpkg::Builder;
using hudpkg::Words;

std::vector<uint8_t> OpaqueWhite(int, int)
{
    return {255, 255, 255, 255};
}

// The minimap's window: opaque inside a circle filling the texture, transparent outside and on
// the rim (the sampler clamps, so beyond the texture stays transparent too).
std::vector<uint8_t> RoundMask(int x, int y)
{
    const float dx = static_cast<float>(x) + 0.5f - HudLayout::kMapMaskSize * 0.5f;
    const float dy = static_cast<float>(y) + 0.5f - HudLayout::kMapMaskSize * 0.5f;
    const float r = HudLayout::kMapMaskSize * 0.5f - 1.0f;
    // Black: the masked blend adds the mask's colour to the tile's.
    return {0, 0, 0, static_cast<uint8_t>(dx * dx + dy * dy <= r * r ? 255 : 0)};
}

constexpr uint8_t kWhiteRGB[3] = {255, 255, 255};
// The milestone details flip out for a quarter of a second (1200 ticks a second) before the next
// milestone's flip in.
constexpr uint32_t kMilestoneFlipTicks = 300;
// A milestone's backing flashes white for half a second when its value moves on.
constexpr uint32_t kMilestonePulseTicks = 600;

// Texels of a white shape in a square texture of `size`: opaque from radius `inner` to `outer`
// (texels from the centre), transparent elsewhere.
std::vector<uint8_t> WhiteBand(int x, int y, float size, float inner, float outer)
{
    const float dx = static_cast<float>(x) + 0.5f - size * 0.5f;
    const float dy = static_cast<float>(y) + 0.5f - size * 0.5f;
    const float r2 = dx * dx + dy * dy;
    return {255, 255, 255, static_cast<uint8_t>(r2 >= inner * inner && r2 <= outer * outer ? 255 : 0)};
}
// The tachometer's dial in kDialTexels: the rim's blue band, the pale face, and along the
// needle's sweep (66 degrees clockwise from the right at 0 to 294 at the scale's top) a tick at
// each eighth of the scale and a red band over the last eighth; transparent outside the rim.
constexpr int kDialTexels = 32;
constexpr uint32_t kRGB5A3 = 0x5; // the texture format
std::vector<uint8_t> TachDial(int x, int y)
{
    using L = HudLayout;
    const float half = kDialTexels * 0.5f;
    const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
    const float r = std::sqrt(dx * dx + dy * dy);
    const auto rgb = [](const uint8_t (&c)[3]) { return std::vector<uint8_t>{c[0], c[1], c[2], 255}; };
    if (r > 1.0f)
        return {0, 0, 0, 0};
    if (r > 0.9f)
        return rgb(L::kScaleRGB);
    float degrees = std::atan2(dy, dx) * 180.0f / 3.14159265f; // clockwise from the right, y down
    if (degrees < 0.0f)
        degrees += 360.0f;
    const float fraction = (degrees - 66.0f) / 228.0f; // of the scale, along the sweep
    if (r > 0.7f && fraction >= 0.0f && fraction <= 1.0f)
    {
        if (fraction >= 7.0f / 8.0f && r > 0.78f)
            return rgb(L::kRedLineRGB);
        const float step = fraction * 8.0f;
        const float offTick = std::fabs(step - std::round(step)) * 228.0f / 8.0f; // degrees from a tick
        if (offTick < 4.0f)
            return rgb(L::kDialMarkRGB);
    }
    return rgb(L::kDialFaceRGB);
}

// The turbo gauge's scale in kDialTexels: a band near the rim over the needle's sweep, halfSweep
// degrees either side of its 0 PSI at zero (clockwise from the right, y down): the boost's half
// anticlockwise of 0 PSI, the vacuum's clockwise, and a dark mark at 0 PSI; transparent elsewhere.
std::vector<uint8_t> TurboScale(int x, int y, float zero, float halfSweep)
{
    using L = HudLayout;
    const float half = kDialTexels * 0.5f;
    const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
    const float r = std::sqrt(dx * dx + dy * dy);
    float degrees = std::atan2(dy, dx) * 180.0f / 3.14159265f - zero;
    if (degrees > 180.0f)
        degrees -= 360.0f;
    if (degrees < -180.0f)
        degrees += 360.0f;
    if (r < 0.72f || r > 1.0f || std::fabs(degrees) > halfSweep)
        return {0, 0, 0, 0};
    const auto rgb = [](const uint8_t (&c)[3]) { return std::vector<uint8_t>{c[0], c[1], c[2], 255}; };
    if (std::fabs(degrees) < 5.0f)
        return rgb(L::kDialMarkRGB);
    return degrees < 0.0f ? rgb(L::kTurboBoostRGB) : rgb(L::kDialFaceRGB);
}
// The races' needle turns 45 degrees a side of straight right over -20 to +20 PSI; the drag
// races' 35 degrees a side of 125.
std::vector<uint8_t> TurboDial(int x, int y)
{
    return TurboScale(x, y, 0.0f, 45.0f);
}
std::vector<uint8_t> DragTurboDial(int x, int y)
{
    return TurboScale(x, y, 125.0f, 35.0f);
}

// The heat meter's ring halves (a band at the rim of 32 texels, the right or the left half) and
// the half-plane masks the code turns over them (black, opaque on that half).
std::vector<uint8_t> HeatRingRight(int x, int y)
{
    return x >= 16 ? WhiteBand(x, y, 32.0f, 10.0f, 15.5f) : std::vector<uint8_t>{255, 255, 255, 0};
}
std::vector<uint8_t> HeatRingLeft(int x, int y)
{
    return x < 16 ? WhiteBand(x, y, 32.0f, 10.0f, 15.5f) : std::vector<uint8_t>{255, 255, 255, 0};
}
std::vector<uint8_t> HeatMaskRight(int x, int)
{
    return {0, 0, 0, static_cast<uint8_t>(x >= 16 ? 255 : 0)};
}
std::vector<uint8_t> HeatMaskLeft(int x, int)
{
    return {0, 0, 0, static_cast<uint8_t>(x < 16 ? 255 : 0)};
}
// The radar detector's lights: four white lamps along 32 texels; the mask over them is opaque
// beyond the detector's starting amount (0.3 of the way), so the lamps light as the amount rises
// past it (the code moves the mask's right edge with the amount).
std::vector<uint8_t> RadarLamps(int x, int)
{
    return {255, 255, 255, static_cast<uint8_t>(x % 8 < 6 ? 255 : 0)};
}
std::vector<uint8_t> RadarLampMask(int x, int)
{
    return {0, 0, 0, static_cast<uint8_t>(x >= 10 ? 255 : 0)};
}
// The radar's arrow to its target: a white triangle pointing up.
std::vector<uint8_t> RadarArrow(int x, int y)
{
    const float half = std::fabs(static_cast<float>(x) + 0.5f - 8.0f);
    return {255, 255, 255, static_cast<uint8_t>(half <= (static_cast<float>(y) + 0.5f) * 0.5f ? 255 : 0)};
}
// A driving gauge's arc in kGaugeArcTexels: the band from kGaugeBandInner to kGaugeBandOuter of
// the half, over the sweep degrees anticlockwise from straight up (180, the left half, for the
// race HUD's; the drag HUD's the 48 its code turns the mask through).
constexpr int kGaugeArcTexels = 64;
TextureDesc GaugeArcTexture(const char *name, float sweep)
{
    using L = HudLayout;
    constexpr float half = kGaugeArcTexels * 0.5f;
    GXRgbaImage picture{kGaugeArcTexels, kGaugeArcTexels, {}};
    for (int y = 0; y < kGaugeArcTexels; ++y)
        for (int x = 0; x < kGaugeArcTexels; ++x)
        {
            const std::vector<uint8_t> band =
                WhiteBand(x, y, kGaugeArcTexels, L::kGaugeBandInner * half, L::kGaugeBandOuter * half);
            const float dx = static_cast<float>(x) + 0.5f - half, dy = static_cast<float>(y) + 0.5f - half;
            const float degrees = std::atan2(-dx, -dy) * (180.0f / static_cast<float>(M_PI));
            const bool inSweep = dx < 0.0f && degrees <= sweep;
            picture.pixels.insert(picture.pixels.end(), {255, 255, 255, inSweep ? band[3] : uint8_t{0}});
        }
    // 16 bits a texel: the race's memory holds it all along.
    TextureDesc arc = ImageTexture(name, picture, kRGB5A3);
    arc.alphaBlend = 1;
    return arc;
}
// The minimap's icon: a round dot filling its 16 texels.
std::vector<uint8_t> MapIconDot(int x, int y)
{
    return WhiteBand(x, y, 16.0f, 0.0f, 7.5f);
}
// The GPS's ring: a band at the rim of its 32 texels, open in the middle where the icon shows.
std::vector<uint8_t> GpsRing(int x, int y)
{
    return WhiteBand(x, y, 32.0f, 11.0f, 15.5f);
}

// A texture the package's images take: appended to its resources, its index returned.
uint16_t Resource(Builder &b, const char *texture)
{
    const auto index = static_cast<uint16_t>(b.package.resources.size());
    b.package.resources.push_back({static_cast<uint32_t>(index + 1), texture, 1, 0});
    return index;
}

// The icons' images over the tiles: eight police cars, eight racers, up to eight of each gameplay
// kind by the names the minimap registers, and the GPS's ring, open where the icon shows.
void AddMiniMapIcons(Builder &b)
{
    using L = HudLayout;
    const uint16_t dot = Resource(b, L::kMapIconTexture);
    const uint16_t ring = Resource(b, L::kGpsRingTexture);
    const float size = L::kMapIconSize;
    // The police cars take the code's flashing colours; the racers keep the package's.
    for (int i = 0; i < Minimap::kMaxCops; ++i)
        b.Image("MMICON_COPCAR_" + std::to_string(i), dot, kWhiteRGB, L::kMapX, L::kMapY, size, size, 0);
    for (int i = 0; i < Minimap::kMaxRacers; ++i)
        b.Image("MMICON_AIRACER_" + std::to_string(i), dot, L::kMapRacerRGB, L::kMapX, L::kMapY, size, size, 0);
    for (const Minimap::GameplayIconInfo &row : Minimap::kGameplayIconInfo)
    {
        if (row.mItemType == WMIT_NONE)
            continue;
        const bool numbered = std::strchr(row.mElementString, '%') != nullptr;
        for (int i = 0; i < (numbered ? Minimap::kMaxIconsPerType : 1); ++i)
        {
            char name[64];
            std::snprintf(name, sizeof(name), row.mElementString, i);
            b.Image(name, dot, L::MapIconRGB(row.mIconType), L::kMapX, L::kMapY, size, size, 0);
        }
    }
    b.Image("GPS_GLOW", ring, L::kGpsRingRGB, L::kMapX, L::kMapY, L::kGpsRingSize, L::kGpsRingSize, 0);
}

// The minimap's tiles, first in the package so everything else draws over them, its arrow and
// its icons.
void AddMiniMap(Builder &b)
{
    using L = HudLayout;
    const uint32_t map = b.Group("TRACK_MAP");
    // The group's record: its position is the map's home, where the car stands.
    b.package.objects.back().data = Words(kWhiteRGB, L::kMapX, L::kMapY, 1, 1);
    const float half = Minimap::kTilePixels * 0.5f;
    const float at[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    // The window: the round mask, one tile across, centred where the four tiles meet; each tile
    // takes the quarter of it at its inner corner (the mask clamps to its transparent rim).
    const float maskUV[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        b.Image("TRACK_MAP" + std::to_string(i + 1), 2, kWhiteRGB, at[i][0], at[i][1], Minimap::kTilePixels,
                Minimap::kTilePixels, map, 12);
        FngObject &tile = b.package.objects.back();
        constexpr size_t kTopLeftUV0 = 21, kBottomRightUV0 = 27; // words of the multi-image record
        tile.data[kTopLeftUV0] = Bits(maskUV[i][0]);
        tile.data[kTopLeftUV0 + 1] = Bits(maskUV[i][1]);
        tile.data[kBottomRightUV0] = Bits(maskUV[i][0] + 1.0f);
        tile.data[kBottomRightUV0 + 1] = Bits(maskUV[i][1] + 1.0f);
        tile.tags.push_back(fng::MultiTexture(1, bStringHash(HudLayout::kMapMaskTexture)));
    }
    b.Image("PLAYERCARINDICATOR", 1, L::kArrowRGB, L::kMapX, L::kMapY, L::kArrowSize * 0.5f, L::kArrowSize, 0);
    // The icons after the arrow: so the arrow shows over a dot beside the car.
    AddMiniMapIcons(b);
}

// The race information below the leaderboard: the player's place of the racers, the race's
// completion (its label and the percentage or the lap) and the race time. Returns its group.
uint32_t AddRaceInformation(Builder &b, float top = HudLayout::kBoardY + 4.0f * HudLayout::LineStep() + 10.0f)
{
    using L = HudLayout;
    const uint32_t info = b.Group("RaceInformationGroup");
    const uint32_t position = b.ShownGroup("POSITION_GROUP", info, {});
    // "1/3": each centred string one half of its own and its neighbour's advance from the next.
    const float slash = L::kBoardPlaceX + 10.0f + (L::DigitAdvance() + L::Advance('/')) * 0.5f;
    b.Text("RACE_POSITION", L::kBoardPlaceX + 10.0f, top, position);
    b.Hash(0x9C183BF8);
    b.Text("POSITION_OF", slash, top, position);
    b.package.objects.back().tags[1] = fng::StringText(u"/");
    b.Text("RACER_COUNT", slash + (L::DigitAdvance() + L::Advance('/')) * 0.5f, top, position);
    b.Hash(0x3BBD6268);
    // In a toll-booth race the booths passed of the booths (the line counts as one) in its
    // place: the booth's orange mark and "1/3", shown by "APPEAR" alone.
    const uint32_t booths = b.ShownGroup("Milestone_TollBooth", info, {"APPEAR"}, true);
    b.Image("TOLLBOOTH_MARK", 1, L::kTollboothRGB, L::kBoardPlaceX, top + L::LineStep() * 0.5f, 8, 12, booths);
    b.Text("TOLLBOOTHS_CROSSED", L::kBoardPlaceX + 10.0f + L::kTollboothShift, top, booths);
    b.Hash(0x1CDDD8D0);
    b.Text("TOLLBOOTHS_OF", slash + L::kTollboothShift, top, booths);
    b.package.objects.back().tags[1] = fng::StringText(u"/");
    b.Text("TOLLBOOTH_COUNT", slash + (L::DigitAdvance() + L::Advance('/')) * 0.5f + L::kTollboothShift, top, booths);
    b.Hash(0x18A7ACD2);
    const float completion = top + L::LineStep();
    const float labelX = L::kRaceTimeX + 20.0f;
    b.Text("Complete_Text", labelX, completion, info);
    // The figure printed from its left end, a space past the label's: centred, a finished
    // player's "100 %" would run into "COMPLETE".
    float label = 0.0f;
    for (const char c : kCompleteLabel)
        label += L::Advance(c);
    b.Text("PERCENTAGE", labelX + label * 0.5f + L::Advance(' '), completion, info);
    b.package.objects.back().tags.back() = fng::StringFormat(0);
    b.Text("CurrentLapTime", L::kRaceTimeX, top + 2.0f * L::LineStep(), info);
    // Below the time, in a checkpoint or cash-grab race only: the points or the cash collected.
    b.Text("POINT_TOTAL", L::kRaceTimeX + 30.0f, top + 3.0f * L::LineStep(), info);
    return info;
}

// The milestone board of a pursuit race (a challenge) in the race information's place, up at the
// top left: over its panel the goal's progress and below it the milestones met with the
// milestones' icons beside them; "APPEAR" shows it while the pursuit lasts and "LEAVE" takes it away.
void AddMilestoneBoard(Builder &b)
{
    using L = HudLayout;
    const uint32_t info = b.ShownGroup("MILESTONE_INFO_GROUP", 0, {"APPEAR"}, true);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
    b.Image("MILESTONE_PANEL", 1, L::kMilestonePanelRGB, L::kMilestoneX + L::kMilestonePanelW * 0.5f - 10.0f,
            L::kBoardY + L::LineStep(), L::kMilestonePanelW, 2.0f * L::LineStep() + 8.0f, info);
    // Behind the texts (theirs 1, and the group's 1 added to each): the larger depth draws first.
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    // The goal's progress in the details group, which the board hides once no milestone is open:
    // a met milestone's line would otherwise stand at its last open value.
    const uint32_t details = b.ShownGroup("MILESTONE_DETAILS_GROUP", info, {"SHOW", "FLIP_IN"});
    b.Hash(0xF4405EC0);
    b.package.objects.back().scripts.push_back(
        Builder::Alpha(FngScript().Name("FLIP_OUT"), FEHashUpper("FLIP_OUT"), 0, kMilestoneFlipTicks));
    b.Text("MILESTONES_PERCENTAGE", L::kMilestoneX, L::kBoardY, details);
    b.Hash(0xC3E48FBF);
    b.package.objects.back().tags[2] = fng::StringFormat(0); // from its left end
    b.Text("MILESTONES_TOTAL", L::kMilestoneX + 5.0f, L::kBoardY + L::LineStep(), info);
    b.Hash(0x894662C5);
    const uint32_t icons = b.ShownGroup("MILESTONE_ICON_GROUP", 0, {"APPEAR"}, true);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
    // About the middle of the texts' line (a text stands from its top, an image about its centre).
    const float y = L::kBoardY + 1.5f * L::LineStep();
    for (int i = 0; i < 4; ++i)
    {
        const float x = L::kMilestoneIconX + static_cast<float>(i) * L::kMilestoneIconStep;
        const std::string n = std::to_string(i + 1);
        // Between the panel and the icon.
        b.Image("MILESTONE_ICON_BACKING_" + n, 1, L::kMilestoneHighlightRGB, x, y, L::kMilestoneBackingSize,
                L::kMilestoneBackingSize, icons);
        FngObject &backing = b.package.objects.back();
        backing.data[kDepthWord] = Bits(3.0f);
        backing.data[3] = 0;
        backing.scripts = {
            Builder::Alpha(FngScript().Name("INIT"), kInit, 0, 1, L::kMilestoneHighlightRGB),
            Builder::Alpha(FngScript().Name("PULSE"), FEHashUpper("PULSE"), 255, kMilestonePulseTicks, kWhiteRGB),
            Builder::Alpha(FngScript().Name("HIGHLIGHT"), FEHashUpper("HIGHLIGHT"), 255, 1,
                           L::kMilestoneHighlightRGB)};
        // The code gives it the milestone's texture and its alpha; its scripts only show and hide it.
        b.Image("MILSTONE_ICON_" + n, 1, kWhiteRGB, x, y, L::kMilestoneIconSize, L::kMilestoneIconSize, icons);
        b.ShowsBy({"SHOW"}, {}, true);
    }
}

// The last object hidden at rest and by "LEAVE" and "HIDE", shown by the scripts named in shows.
void HiddenUntil(Builder &b, std::vector<const char *> shows)
{
    b.ShowsBy(std::move(shows), {}, true);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
}

// The free roam's engage prompt up at the top middle: the event icon (the place's or the race
// kind's texture) over the pad's four directions, of which the one to press shows; and the phone's
// logo beside them. Each appears by "APPEAR" and goes by "LEAVE"; the icon, once it has appeared,
// blinks, and a blinking icon is what tells the HUD the player stands in a trigger.
void AddEngagePrompt(Builder &b)
{
    using L = HudLayout;
    const uint32_t engage = b.Group("Engage_Mechanic", 0, {"APPEAR", "LEAVE"});
    static const uint32_t kDirections[] = {0x0A729B1B, 0x717C82AE, 0x7180B901, 0xA206A0B4};
    static const float kAt[][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // up, down, left, right
    for (int i = 0; i < 4; ++i)
    {
        b.Image("DPAD_" + std::to_string(i), 1, L::kPadRGB, L::kPadX + kAt[i][0] * L::kPadSize,
                L::kPadY + kAt[i][1] * L::kPadSize, L::kPadSize, L::kPadSize, engage);
        b.Hash(kDirections[i]);
        HiddenUntil(b, {"APPEAR"});
    }
    b.Image("EventIcon", 1, kWhiteRGB, L::kEventIconX, L::kEventIconY, L::kEventIconSize, L::kEventIconSize, 0);
    HiddenUntil(b, {"APPEAR", "BLINK"});
    constexpr size_t kAppear = 2; // after "INIT" and "HIDE"
    b.package.objects.back().scripts[kAppear].Chain(FEHashUpper("BLINK"));
    const uint32_t phone = b.Group("PHONE_LOGO", 0, {});
    b.Hash(0xDA8141D4);
    HiddenUntil(b, {"APPEAR"});
    b.Image("PHONE_LOGO_IMAGE", 1, kWhiteRGB, L::kPadX + 3.0f * L::kPadSize, L::kPadY, L::kPadSize, L::kPadSize, phone);
}

// A script of the last object named name, at alpha a in its colour (rgb, white without one), that
// at its start tells its own package `message`.
FngScript FlipScript(const char *name, uint32_t a, uint32_t message, const uint8_t *rgb = nullptr)
{
    constexpr uint32_t kToPackage = static_cast<uint32_t>(FE_MSG_TARGET_PACKAGE);
    return Builder::Alpha(FngScript().Name(name), FEHashUpper(name), a, 1, rgb).Events({{message, kToPackage, 0}});
}

// The last object answers message by setting script on itself; the package hands it the message.
void AnswerBySetting(Builder &b, uint32_t message, const char *script)
{
    b.AnswerBySetting(message, FEHashUpper(script));
}

// The police side of the HUD at the top middle: the pursuit board with its busted/evade bar and
// the cool-down meter it flips to, and the backup timer, each object under the hash the code
// finds it by and with the scripts the code sets on it. The meter group's "ROTATE_OUT" brings
// the cool-down group's "ROTATE_IN" and the cool-down's "ROTATE_OUT" the meter's "APPEAR": so the
// board sees the flip done in the frame it asked for it and sounds it once.
void AddPursuitHud(Builder &b)
{
    using L = HudLayout;
    // The package's own messages of the flip: the meter has rotated out (the cool-down's turn),
    // the cool-down has rotated out (the meter's turn).
    const uint32_t kCoolDownFlipIn = FEHashUpper("COOLDOWN_FLIP_IN");
    const uint32_t kCoolDownFlipOut = FEHashUpper("COOLDOWN_FLIP_OUT");
    constexpr uint16_t kWhite = 1; // the images' white texture
    const auto text =
        [&](const char *name, uint32_t hash, float x, float y, uint32_t parent, std::vector<const char *> scripts = {})
    {
        b.Text(name, x, y, parent, scripts);
        return b.Hash(hash);
    };
    const auto bar = [&](const char *name, uint32_t hash, const uint8_t *rgb, float x, float w, uint32_t parent,
                         std::vector<const char *> shows)
    {
        b.Image(name, kWhite, rgb, x, L::kPursuitBarY, w, L::kBarH, parent);
        b.Hash(hash);
        b.ShowsBy(std::move(shows), {}, false, 1, rgb);
    };
    // The board: hidden until a pursuit's "APPEAR", gone by "LEAVE".
    const uint32_t board = b.Group("PURSUITBOARDGROUP");
    b.Hash(0xDE89E070);
    HiddenUntil(b, {"APPEAR"});
    b.Image("PURSUIT_PANEL", kWhite, L::kPursuitPanelRGB, 0, L::kPursuitY, L::kPursuitPanelW, L::kPursuitPanelH, board);
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    text("PURSUITTIME", 0xFC39CB0A, L::kPursuitTimeX, L::kPursuitTextY, board);
    // The police counts: the icons group shows at rest, with the board.
    const uint32_t icons = b.Group("PURSUIT_METER_ICON_GROUP", board);
    b.Hash(0xE0B1430B);
    b.ShowsBy({"APPEAR"}, {}, false);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
    static const uint8_t kCopRGB[3] = {60, 110, 250};
    const float mark = L::kPursuitCopsX - 14.0f, markY = L::kPursuitTextY + L::LineStep() * 0.5f;
    b.Image("COPS_ICON", kWhite, kCopRGB, mark, markY, 8, 8, icons, 1, {"ACTIVE", "INACTIVE"});
    b.Hash(0x3787231C);
    b.Image("COPS_LEAVE_ICON", kWhite, kCopRGB, mark, markY, 8, 8, icons);
    b.Hash(0x3B9919A8);
    HiddenUntil(b, {"COP_REMOVED"});
    text("PURSUIT_COPS_NUMBERS", 0x814918CA, L::kPursuitCopsX, L::kPursuitTextY, icons);
    text("COPS_TAKENOUT", 0xA16F9F1E, L::kPursuitCopsX + 26.0f, L::kPursuitTextY, icons);
    text("COPS_DAMAGED", 0x5FA70D4C, L::kPursuitCopsX + 52.0f, L::kPursuitTextY, icons, {"ACTIVE"});
    const uint32_t summary = b.ShownGroup("PURSUIT_SUMMARY_GROUP", board, {"APPEAR"});
    b.Hash(0x8674E6D4);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
    text("PURSUIT_SUMMARY_TOTAL", 0x875E92EB, L::kPursuitCopsX + 88.0f, L::kPursuitTextY, summary);
    // The busted/evade bar: shown at rest (a pursuit may be on as the HUD comes up) and by
    // "APPEAR", rotated out for the cool-down.
    const uint32_t meter = b.Group("PURSUIT_METER_GROUP", board);
    b.Hash(0x7B422BA3);
    b.ShowsBy({"APPEAR"}, {}, false);
    b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0));
    b.package.objects.back().scripts.push_back(FlipScript("ROTATE_OUT", 0, kCoolDownFlipIn));
    AnswerBySetting(b, kCoolDownFlipOut, "APPEAR");
    const float half = L::kCentreBarW * 0.5f, w = L::kBustedBarW;
    bar("BUSTED_BAR_0", 0xE0E0169B, L::kBustedRGB, -half - w * 1.5f, w, meter, {"ALERT"});
    bar("BUSTED_BAR_1", 0x8EEEBD33, L::kBustedRGB, -half - w * 0.5f, w, meter, {});
    bar("BUSTED_BAR_2", 0x47A4E2A9, L::kCentreBarRGB, 0, L::kCentreBarW, meter, {"SHOW", "PULSE"});
    bar("BUSTED_BAR_3", 0x8E3653A6, L::kEvadeRGB, half + w * 0.5f, w, meter, {});
    bar("BUSTED_BAR_4", 0x30F39A6F, L::kEvadeRGB, half + w * 1.5f, w, meter, {"ALERT"});
    // The cool-down meter in the bar's place, hidden until it rotates in.
    const uint32_t cooldown = b.Group("COOLDOWN_METER_GROUP", board);
    b.Hash(0x84A226EC);
    HiddenUntil(b, {"APPEAR", "ROTATE_IN"});
    b.package.objects.back().scripts.push_back(FlipScript("ROTATE_OUT", 0, kCoolDownFlipOut));
    AnswerBySetting(b, kCoolDownFlipIn, "ROTATE_IN");
    const float left = -L::kCoolDownBarW * 0.5f;
    b.Image("COOLDOWN_TRACK", kWhite, L::kCoolDownTrackRGB, 0, L::kPursuitBarY, L::kCoolDownBarW, L::kBarH, cooldown);
    b.package.objects.back().data[kDepthWord] = Bits(2.0f);
    b.Image("COOLDOWN_BAR", kWhite, L::kCoolDownRGB, 0, L::kPursuitBarY, L::kCoolDownBarW, L::kBarH, cooldown);
    b.Hash(0xCF817638);
    // Unseen: the hiding mark at the meter's right end.
    static const uint8_t kHidingRGB[3] = {250, 250, 120};
    b.Image("HIDING_BACKING", kWhite, kHidingRGB, -left + 10.0f, L::kPursuitBarY, 8, 8, cooldown);
    b.Hash(0x5C2A4F20);
    HiddenUntil(b, {"APPEAR"});
    // The backup timer right of the board, its backing lit by "APPEAR" and "ALERT".
    const float backupX = L::kPursuitPanelW * 0.5f + 26.0f;
    b.Image("BACKUP_BACKING", kWhite, L::kPursuitPanelRGB, backupX, L::kPursuitY, 44, L::kPursuitPanelH, 0);
    b.Hash(0x8C20A763);
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    HiddenUntil(b, {"APPEAR", "ALERT"});
    const uint32_t backup = b.Group("BACKUP_TIMER_TEXT_GROUP");
    b.Hash(0x6A144066);
    text("BACKUP_TEXT", 0x3C165F39, backupX, L::kPursuitTextY, backup);
    text("BACKUP_TIMER", 0xBEE44775, backupX, L::kPursuitTextY + L::LineStep(), backup);
}

// The heat meter at the right: its ring's two halves, each a half ring seen through a
// half-plane mask the code turns (175 degrees: all but a sliver hidden, 0: the half shown). The
// masked blend draws them at half their colour (it does not double the vertex colour, whose
// full is half its range), so kHeatRGB shows as a darker orange. Returns its group.
uint32_t AddHeatMeter(Builder &b)
{
    using L = HudLayout;
    const uint32_t heat = b.Group("HEAT_METER_GROUP");
    b.Hash(0xC46A80A9);
    const uint16_t rings[2] = {Resource(b, "HEAT_RING_RIGHT"), Resource(b, "HEAT_RING_LEFT")};
    const char *masks[2] = {"HEAT_MASK_RIGHT", "HEAT_MASK_LEFT"};
    const uint32_t ringHashes[2] = {0x862824C9, 0x4B2CBE1B};
    for (int i = 0; i < 2; ++i)
    {
        b.Image(i == 0 ? "HEAT_RING_1" : "HEAT_RING_2", rings[i], L::kHeatRGB, L::kHeatX, L::kHeatY, L::kHeatRingSize,
                L::kHeatRingSize, heat, 12);
        b.Hash(ringHashes[i]);
        b.package.objects.back().tags.push_back(fng::MultiTexture(1, bStringHash(masks[i])));
    }
    b.Text("HEAT_MULTIPLIER", L::kHeatX + L::kHeatRingSize, L::kHeatY - L::LineStep() * 0.5f, heat, {"LEVEL_CHANGE"});
    b.Hash(0x7F91DA62);
    // The heat's mark in the ring: dim at rest, lit by "ACTIVATE", red by "WARNING".
    static const uint8_t kDimRGB[3] = {90, 90, 90}, kWarningRGB[3] = {250, 30, 30};
    b.Image("HEAT_ICON_GROUP", 1, kDimRGB, L::kHeatX, L::kHeatY, 10, 10, heat);
    b.Hash(0x6F85ED55);
    FngObject &icon = b.package.objects.back();
    icon.scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 255, 1, kDimRGB),
                    Builder::Alpha(FngScript().Name("ACTIVATE"), FEHashUpper("ACTIVATE"), 255, 1, L::kHeatRGB),
                    Builder::Alpha(FngScript().Name("WARNING"), FEHashUpper("WARNING"), 255, 1, kWarningRGB)};
    return heat;
}

// A pop-up about x: its group hidden until "APPEAR" and gone by "LEAVE" (the code hides it
// with "HIDE" as it is built), its title over its figure on a dark panel.
void AddPopUp(Builder &b, const char *name, uint32_t hash, float x, float top, const char *value, uint32_t valueHash,
              const char *title, uint32_t titleHash)
{
    using L = HudLayout;
    const uint32_t group = b.Group(name);
    b.Hash(hash);
    HiddenUntil(b, {"APPEAR"});
    b.Image(std::string(name) + "_PANEL", 1, L::kPursuitPanelRGB, x, top + L::LineStep(), L::kPopUpW,
            2.0f * L::LineStep() + 4.0f, group);
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    b.Text(title, x, top, group);
    b.Hash(titleHash);
    b.Text(value, x, top + L::LineStep(), group);
    b.Hash(valueHash);
}

// The pursuit's pop-ups: the rising cost to the state and, after a career pursuit, the career's
// total bounty.
void AddPursuitPopUps(Builder &b)
{
    using L = HudLayout;
    AddPopUp(b, "CTS_GROUP", FEHashUpper("CTS_GROUP"), L::kHeatX, L::kCostToStateY, "COSTTOSTATE", 0x3FF5F33C,
             "COSTTOSTATETEXT", 0x64247241);
    AddPopUp(b, "REP_GROUP", 0xEA903012, L::kReputationX, L::kReputationY, "TOTALREP", 0x9B0AC8CA, "TOTALREPTEXT",
             0x41A55ECF);
}

// The infractions down the left, above the minimap: their mark with the count of the
// pursuit's infractions ("GENERIC_ICONS", shown by "APPEAR" and "PULSE", gone by "LEAVE"), and four
// lines below it. A line rests at "HIDE", which is how the code finds a free one; "APPEAR" shows
// it for kInfractionShowTicks and then hands it back to "HIDE". In wide screen they move wideShift
// along x.
void AddInfractions(Builder &b, float wideShift)
{
    using L = HudLayout;
    const uint32_t kHide = FEHashUpper("HIDE");
    const uint32_t header = b.Group("INFRACTIONS_HEADER_GROUP");
    b.MovesWide(header, wideShift);
    const uint32_t icons = b.Group("GENERIC_ICONS", header);
    HiddenUntil(b, {"APPEAR", "PULSE"});
    const float markY = L::kInfractionsY + L::LineStep() * 0.5f;
    b.Image("INFRACTION_MARK", 1, L::kInfractionRGB, L::kInfractionsX + 4.0f, markY, 8, 8, icons);
    b.Text("TOTAL_INFRACTIONS_TEXT", L::kInfractionsX + 14.0f, L::kInfractionsY, icons);
    b.package.objects.back().tags[2] = fng::StringFormat(0); // from its left end
    // The code sets the lines' scripts: their corner's group moves them.
    b.InCorner(wideShift,
               [&]
               {
                   for (int i = 1; i <= 4; ++i)
                   {
                       const std::string n = std::to_string(i);
                       const uint32_t line = b.Group("INFRACTION_GROUP_" + n);
                       b.ShowsBy({}, {}, true);
                       FngObject &group = b.package.objects.back();
                       group.scripts[0].Chain(kHide);
                       group.scripts.push_back(Builder::Alpha(FngScript().Name("APPEAR"), FEHashUpper("APPEAR"), 255,
                                                              L::kInfractionShowTicks)
                                                   .Chain(kHide));
                       b.Text("INFRACTION_TEXT_" + n, L::kInfractionsX,
                              L::kInfractionsY + static_cast<float>(i) * L::LineStep(), line);
                       b.package.objects.back().tags[2] = fng::StringFormat(0);
                   }
               });
}

// The radar detector at the bottom middle: the group and its backing shown out of a pursuit by
// "APPEAR" (and the group at rest, as it is beside the mirror), gone by "LEAVE" and "HIDE"; the
// backing the mirror's view asks for is the same panel in the same place, hidden until then. The
// lights, arrow and mark take a speed trap's colour by "SPEEDTRAP".
void AddRadarDetector(Builder &b)
{
    using L = HudLayout;
    const auto hidesBy = [&](std::vector<const char *> shows, const uint8_t *rgb = nullptr)
    {
        b.ShowsBy(std::move(shows), {}, false, 1, rgb);
        b.package.objects.back().scripts.push_back(
            Builder::Alpha(FngScript().Name("LEAVE"), FEHashUpper("LEAVE"), 0, 1, rgb));
    };
    const uint8_t *trap = L::kSpeedTrapIconRGB;
    const auto trapScript = [&](uint32_t a)
    { return Builder::Alpha(FngScript().Name("SPEEDTRAP"), FEHashUpper("SPEEDTRAP"), a, 1, trap); };
    b.Image("RADAR_BACKING", 1, L::kPursuitPanelRGB, 0, L::kRadarY, L::kRadarW, L::kRadarH, 0);
    b.Hash(0x839E7D77);
    hidesBy({"APPEAR"}, L::kPursuitPanelRGB);
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    b.Image("MIRROR_RADAR_BACKING", 1, L::kPursuitPanelRGB, 0, L::kRadarY, L::kRadarW, L::kRadarH, 0);
    b.Hash(0x9EE06631);
    b.ShowsBy({"APPEAR"}, {}, true, 1, L::kPursuitPanelRGB);
    b.package.objects.back().data[kDepthWord] = Bits(4.0f);
    const uint32_t radar = b.Group("RADAR_GROUP");
    b.Hash(0x062743F5);
    hidesBy({"APPEAR"});
    const uint16_t lamps = Resource(b, "RADAR_LAMPS");
    const float ledX = L::kRadarW * 0.5f - L::kRadarLedW * 0.5f - 6.0f;
    // The right light is the left one turned about: both light from the middle out.
    for (const auto &[name, hash, x, w] : {std::tuple{"RADAR_LED_LEFT", 0x69AA01E7u, -ledX, L::kRadarLedW},
                                           std::tuple{"RADAR_LED_RIGHT", 0x9F59065Au, ledX, -L::kRadarLedW}})
    {
        b.Image(name, lamps, L::kRadarLedRGB, x, L::kRadarY, w, L::kRadarLedH, radar, 12);
        b.Hash(hash);
        FngObject &led = b.package.objects.back();
        led.tags.push_back(fng::MultiTexture(1, bStringHash("RADAR_LAMP_MASK")));
        led.scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 255, 1, L::kRadarLedRGB), trapScript(255)};
    }
    static const uint8_t kDimRGB[3] = {110, 110, 120};
    b.Image("Radar_Icon", 1, kDimRGB, 0, L::kRadarY, 8, 8, radar);
    b.package.objects.back().scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 255, 1, kDimRGB),
                                        trapScript(255)};
    b.Image("Radar_DirectionArrow", Resource(b, "RADAR_ARROW"), kWhiteRGB, 0, L::kRadarY, 14, 14, radar);
    b.ShowsBy({}, {}, true);
    b.package.objects.back().scripts[0] = Builder::Alpha(FngScript().Name("INIT"), kInit, 255);
    b.package.objects.back().scripts.push_back(trapScript(255));
}

} // namespace

namespace
{
// A driving gauge about at's centre, in its group: the arc lit in rgb (the trackHash image) and
// over it the used part in the dim kGaugeTrackRGB (the barHash multi-image: the arc seen through
// the heat meter's right mask, which the code turns by the amount used, nothing at 0 degrees and
// the whole sweep at the full turn; upside down for a turn the race HUD's way, so the used part
// grows from the arc's top and what is left stays at its foot); the lamp (lampHash) just past that
// foot, dim at "INIT" and lit by the scripts in lit ({name, colour}).
void AddArcGauge(Builder &b, uint32_t group, const ArcGaugeAt &at, const uint8_t *rgb, uint32_t trackHash,
                 uint32_t barHash, uint32_t lampHash, std::vector<std::pair<const char *, const uint8_t *>> lit)
{
    using L = HudLayout;
    const char *texture = at.sweep == kRaceGaugeSweep ? "GAUGE_ARC" : "GAUGE_ARC_DRAG";
    uint16_t arc = 0;
    while (arc < b.package.resources.size() && b.package.resources[arc].name != texture)
        ++arc;
    if (arc == b.package.resources.size())
        b.package.resources.push_back({static_cast<uint32_t>(arc + 1), texture, 1, 0});
    // Both behind the pop-up over the tachometer (its panel at 4), the used part over the arc.
    b.Image("GAUGE_ARC", arc, rgb, at.x, at.y, at.size, at.size, group);
    b.Hash(trackHash);
    b.package.objects.back().data[kDepthWord] = Bits(6.0f);
    // The masked blend draws at half the colour it is given (it does not double the vertex colour).
    const uint8_t *dim = L::kGaugeTrackRGB;
    const uint8_t used[3] = {static_cast<uint8_t>(dim[0] * 2), static_cast<uint8_t>(dim[1] * 2),
                             static_cast<uint8_t>(dim[2] * 2)};
    const float usedH = at.sweep == kRaceGaugeSweep ? -at.size : at.size;
    b.Image("GAUGE_USED", arc, used, at.x, at.y, at.size, usedH, group, 12);
    b.Hash(barHash);
    b.package.objects.back().data[kDepthWord] = Bits(5.0f);
    b.package.objects.back().tags.push_back(fng::MultiTexture(1, bStringHash("HEAT_MASK_RIGHT")));
    // The foot of the arc, then on along it by the lamp's size.
    const float r = at.size * 0.5f * (L::kGaugeBandInner + L::kGaugeBandOuter) * 0.5f;
    const float foot = at.sweep * static_cast<float>(M_PI) / 180.0f;
    const float lampX = at.x - r * std::sin(foot) - L::kGaugeLampSize * std::cos(foot);
    const float lampY = at.y - r * std::cos(foot) + L::kGaugeLampSize * std::sin(foot);
    static const uint8_t kDimRGB[3] = {70, 70, 90};
    b.Image("GAUGE_LAMP", 1, kDimRGB, lampX, lampY, L::kGaugeLampSize, L::kGaugeLampSize, group);
    b.Hash(lampHash);
    FngObject &lamp = b.package.objects.back();
    lamp.scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 255, 1, kDimRGB)};
    for (const auto &[name, colour] : lit)
        lamp.scripts.push_back(Builder::Alpha(FngScript().Name(name), FEHashUpper(name), 255, 1, colour));
}
} // namespace

uint32_t AddNitrousArcGauge(Builder &b, const ArcGaugeAt &at)
{
    using L = HudLayout;
    const uint32_t nos = b.Group("NOS_METER_GROUP");
    b.Hash(0x87C38E97);
    AddArcGauge(b, nos, at, L::kNosRGB, FEHashUpper("NOS_METER_ARC"), 0xEDFB6D37, 0x27DDF583,
                {{"ACTIVATE", L::kNosRGB}, {"PULSE", kWhiteRGB}});
    return nos;
}

uint32_t AddSpeedBreakerArcGauge(Builder &b, const ArcGaugeAt &at)
{
    using L = HudLayout;
    const uint32_t breaker = b.Group("Speedbreaker_Meter_Group");
    AddArcGauge(b, breaker, at, L::kBreakerRGB, FEHashUpper("SPEEDBREAKER_METER_ARC"),
                FEHashUpper("Speedbreaker_Meter_Multi_Image"), FEHashUpper("SPEEDBREAKER_METER_ICON_GROUP"),
                {{"ACTIVATE", L::kBreakerRGB}});
    // The charge's bar over its track, shown only while the breaker is on: the HUD's fade for the
    // breaker tells the package "ACTIVATE", which fades the group in, and "DEACTIVATE" as it ends.
    // Not in the arc's group, which goes out to its corner in wide screen: the bar stays in the
    // middle (the code registers it with the meter by its own name); at the depth it had there.
    const uint32_t group = b.Group("SPEEDBREAKER_BAR_GROUP");
    b.package.objects.back().data[kDepthWord] = Bits(2.0f);
    b.Hash(0x82D60021);
    b.ShowsBy({"FADEIN"}, {}, true);
    b.AnswerBySetting(FEHashUpper("ACTIVATE"), FEHashUpper("FADEIN"));
    b.AnswerBySetting(FEHashUpper("DEACTIVATE"), kInit);
    b.Image("SPEEDBREAKER_BAR_TRACK", 1, L::kGaugeTrackRGB, L::kBreakerBarX, L::kBreakerBarY, L::kBreakerBarW,
            L::kBreakerBarH, group);
    // Over the track: sized by the code from its left end, which stays put.
    b.package.objects.back().data[kDepthWord] = Bits(2.0f);
    b.Image("SPEEDBREAKER_BAR", 1, L::kBreakerRGB, L::kBreakerBarX, L::kBreakerBarY, L::kBreakerBarW,
            L::kBreakerBarH, group);
    b.Hash(0x1FDAF669);
    b.package.objects.back().scripts = {
        Builder::Alpha(FngScript().Name("INIT"), kInit, 255, 1, L::kBreakerRGB),
        Builder::Alpha(FngScript().Name("REGULAR"), FEHashUpper("REGULAR"), 255, 1, L::kBreakerRGB),
        Builder::Alpha(FngScript().Name("ALERT"), FEHashUpper("ALERT"), 255, 1, L::kBreakerAlertRGB)};
    return breaker;
}

float HudLayout::LineStep()
{
    return static_cast<float>(HudTypeface().lineHeight);
}

float HudLayout::Advance(char c)
{
    for (const GlyphSpec &g : HudTypeface().glyphs)
        if (g.code == static_cast<unsigned char>(c))
            return static_cast<float>(g.advanceX);
    return 0.0f;
}

float HudLayout::DigitAdvance()
{
    return Advance('0'); // the typeface's digits share one advance (tabular figures)
}

std::vector<std::pair<uint32_t, std::string>> HudLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels = {
        {0x8569AB44, "MPH"},          {0x8569A25F, "KM/H"},
        {0x2E8496B1, "FT"},           {0xE2078322, "M"},
        {0x61223AB5, "GO!"},          {0x59BB1918, std::string(kCompleteLabel)},
        {0x0000BF9C, "LAP"},          {0x733C8147, "SUDDEN DEATH"},
        {0x532B5186, "BUSTED"},       {0x5D82DBA2, "KNOCKED OUT"},
        {0x7449D26D, "ENGINE BLOWN"}, {0x4BA0D22F, "TOTALLED"},
        {0x82E4DAFD, "RACE OVER"},    {0x1B59940C, "KNOCKED OUT"},
        {0x556ED1B2, "OUT OF TIME"},  {0xF8ED7926, "CHALLENGE FAILED"},
        {0xE815BC6D, "1ST PLACE"},    {0xC9A64EFB, "2ND PLACE"},
        {0x443FAB5A, "3RD PLACE"},    {0xAC122037, "4TH PLACE"},
        {0x4342D430, "5TH PLACE"},    {0x442E5F4F, "6TH PLACE"},
        {0xFFC2867C, "7TH PLACE"},    {0xEAC720D3, "LAST PLACE"},
        {0xC2878EBC, "TIME %s"},      {0x7A6F9F0A, "LAP TIME"},
        {0x7771A159, "SPLIT TIME"},   {0x1C074E14, "TIME BONUS"},
        {0x862A0519, "HURRY UP"},     {0x171471B4, "TIME LEFT"},
        {0xC83F7261, "%s IS OUT"},
    };
    // The centre messages that events post: a perfect launch, a lost route, a milestone put at
    // stake, and each infraction as the pursuit reports it.
    labels.insert(labels.end(), {{0xB1E2E5C2, "PERFECT LAUNCH"},
                                 {PursuitEvents::kGPSLostLabel, "GPS LOST"},
                                 {PursuitEvents::kMilestoneAtStakeLabel, "MILESTONE AT STAKE"}});
    // The pop-ups' titles: the pursuit's cost to the state, the career's total bounty.
    labels.insert(labels.end(), {{0x3DD874C5, "COST TO STATE"}, {0x7D0171E4, "TOTAL BOUNTY"}});
    const char *const infractions[] = {
        "SPEEDING",           "RACING",           "RECKLESS DRIVING",   "ASSAULTING AN OFFICER", "HIT AND RUN",
        "DAMAGE TO PROPERTY", "RESISTING ARREST", "DRIVING OFF ROADWAY"};
    for (int bit = 0; bit < 8; ++bit)
        labels.emplace_back(PursuitEvents::InfractionTextLabel(1 << bit), infractions[bit]);
    return labels;
}

GXRgbaImage CityMiniMapTile(int chop)
{
    constexpr int kPerRow = ChoppedMiniMapManager::kChopsPerRow;
    constexpr float kEighth = 1.0f / static_cast<float>(kPerRow);
    return CityMapPicture(kEighth * static_cast<float>(chop % kPerRow), kEighth * static_cast<float>(chop / kPerRow),
                          kEighth, QuickRaceMiniMap::kTileTexels);
}

std::vector<uint8_t> CityMiniMapFile(const std::string &name)
{
    return MiniMapFile(name, CityMiniMapTile);
}

std::vector<uint8_t> QuickRaceMiniMapFile()
{
    return CityMiniMapFile(QuickRaceMiniMap::kName);
}

std::string RaceMiniMapName(const std::string &eventID)
{
    std::string name = "MINI_MAP_" + eventID;
    for (char &c : name)
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::filesystem::path MiniMapFilePath(const std::string &name)
{
    return std::filesystem::path("TRACKS") / "L2RA" / (name + ".BIN");
}

const uint8_t *HudLayout::MapIconRGB(int type)
{
    // By GIcon::Type: the races each in a colour of their own, then the places.
    static constexpr uint8_t kRGB[Minimap::kNumIconTypes][3] = {
        {255, 255, 255}, {250, 200, 30},  {250, 110, 30}, {170, 60, 230}, {230, 40, 40},  {190, 250, 60},
        {230, 40, 200},  {255, 120, 170}, {40, 200, 90},  {40, 130, 250}, {180, 120, 60}, {130, 130, 130},
        {250, 250, 140}, {250, 60, 110},  {250, 60, 110}, {200, 200, 255}, {255, 255, 255}};
    return kRGB[type >= 0 && type < Minimap::kNumIconTypes ? type : 0];
}

FngPackage HudPursuitPackage()
{
    Builder b;
    b.package.name = "HUD_PursuitTest.fng";
    b.package.fileName = "C:HUD_PursuitTest.fng";
    b.package.resources = {{1, HudLayout::kFontName, 2, 0}, {2, "TACH_NEEDLE_00", 1, 0}};
    // The minimap with the images of its police cars, racers and gameplay icons.
    AddMiniMap(b);
    const auto group = [&](const char *name, uint32_t hash, std::vector<const char *> scripts, uint32_t parent = 0)
    {
        b.Group(name, parent, scripts);
        return b.Hash(hash);
    };
    const auto image = [&](const char *name, uint32_t hash, float w, std::vector<const char *> scripts,
                           uint32_t parent = 0, uint32_t type = 1)
    {
        b.Image(name, 1, kWhiteRGB, 0, 0, w, 10, parent, type, scripts);
        return b.Hash(hash);
    };
    // The pursuit board, the cool-down meter, the backup timer and the heat meter as the disc has them.
    AddPursuitHud(b);
    AddHeatMeter(b);
    // The milestone board as the disc has it, with the details' backing the disc does without.
    AddMilestoneBoard(b);
    image("MILESTONE_DETAILS_BACKING", 0x5C697702, 10, {"PULSE", "SHOW", "HIDE"});
    // The pop-ups and the infractions as the disc has them.
    AddPursuitPopUps(b);
    AddInfractions(b, -Builder::kWideShift);
    // The radar detector as the disc has it.
    AddRadarDetector(b);
    // The engage prompts.
    const uint32_t engage = group("Engage_Mechanic", FEHashUpper("Engage_Mechanic"), {"APPEAR", "LEAVE"});
    static const uint32_t kDirections[] = {0x0A729B1B, 0x717C82AE, 0x7180B901, 0xA206A0B4};
    for (int i = 0; i < 4; ++i)
        image(("DPAD_" + std::to_string(i)).c_str(), kDirections[i], 10, {"APPEAR", "LEAVE"}, engage);
    image("EventIcon", FEHashUpper("EventIcon"), 10, {"APPEAR", "LEAVE", "BLINK", "HIDE"});
    // Once it has appeared the icon blinks: the HUD takes a blinking icon for the player in the trigger.
    b.package.objects.back().scripts[1].Chain(FEHashUpper("BLINK"));
    const uint32_t sponsor = group("PHONE_LOGO", 0xDA8141D4, {"APPEAR", "LEAVE", "HIDE"});
    image("PHONE_LOGO_IMAGE", FEHashUpper("PHONE_LOGO_IMAGE"), 10, {}, sponsor);
    return b.package;
}

FngPackage PauseMainPackage()
{
    using P = PauseLayout;
    constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
    constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
    Builder b;
    b.package.name = "Pause_Main.fng";
    b.package.fileName = "C:Pause_Main.fng";
    b.package.resources = {{1, HudLayout::kFontName, 2, 0}, {2, P::kIconTexture, 1, 0}};
    // The master starts the package: its pads on, then the menu told that it is up.
    b.Image("OPTION_MASTER", 1, kWhiteRGB, 0, 0, 1, 1, 0);
    b.package.objects.back().scripts[0] =
        FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events({{FE_MSG_INPUT_ON, kInputSwitch, 0}, {FE_MSG_INIT_COMPLETE, kToGame, 0}});
    b.Image("ICON_SCROLL_REGION", 1, kWhiteRGB, 0, 0, P::kPauseRegionWidth, P::kPauseIconSize, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN; // it only places the row
    for (int k = 1; k <= 10; ++k)
    {
        b.Image("option_" + std::to_string(k), 1, kWhiteRGB, 0, 0, P::kPauseIconSize, P::kPauseIconSize, 0);
        // Hidden until the menu places it: a situation with fewer icons leaves the rest unseen.
        b.package.objects.back().flags |= static_cast<uint32_t>(FF_IsButton) | static_cast<uint32_t>(FEOBJ_HIDDEN);
        b.package.objects.back().responses = {FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED)};
    }
    // The pad's moves, back and start go on to the menu (the icons' presses come as buttons).
    constexpr uint32_t kPadBack = 0x911AB364; // "PAD_BACK"
    for (uint32_t pad : {FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, kPadBack, FE_MSG_PAD_START})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    b.package.buttonCount = 10;
    b.Text("ICON_TITLE", 0, P::kPauseIconSize, 0);
    b.Text("MENU_TITLE", 0, -P::kPauseIconSize, 0);
    // The exit: "FORWARD" ends the menu.
    b.Group("PAUSE_EXIT");
    b.Hash(0x47FF4E7C);
    b.package.objects.back().scripts.push_back(
        FngScript().Header(0xDE6EFF34, 100, 0, 0).Events({{FE_MSG_EXIT_COMPLETE, kToGame, 100}}));
    return b.package;
}

FngPackage InGameBackgroundPackage()
{
    using L = InGameBackgroundLayout;
    Builder b;
    b.package.name = "InGameBackground.fng";
    b.package.fileName = "C:InGameBackground.fng";
    b.package.resources = {{1, L::kTexture, 1, 0}};
    b.Image("BACKDROP", 0, L::kRGB, 0, 0, L::kWidth, L::kHeight, 0);
    b.Hash(L::kBackdrop);
    b.package.objects.back().data[3] = L::kAlpha;
    return b.package;
}

FngPackage PausePerformanceTuningPackage()
{
    using T = TuningLayout;
    constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
    constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
    Builder b;
    b.package.name = "Pause_Performance_Tuning.fng";
    b.package.fileName = "C:Pause_Performance_Tuning.fng";
    b.package.resources = {{1, HudLayout::kFontName, 2, 0}, {2, PauseLayout::kIconTexture, 1, 0}};
    // The master starts the package: its pads on, then the screen told that it is up.
    b.Image("TUNING_MASTER", 1, kWhiteRGB, 0, 0, 1, 1, 0);
    b.package.objects.back().scripts[0] =
        FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events({{FE_MSG_INPUT_ON, kInputSwitch, 0}, {FE_MSG_INIT_COMPLETE, kToGame, 0}});
    b.Image("TITLE_MASTER", 1, kWhiteRGB, -200, T::kFirstRowY, 175, 24, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN; // they only lay the rows out
    b.Image("DATA_MASTER", 1, kWhiteRGB, 200, T::kFirstRowY, 60, 24, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    const float half = T::kBarLength * 0.5f;
    for (int n = 1; n <= 7; ++n)
    {
        const std::string row = std::to_string(n);
        const float top = T::kFirstRowY + static_cast<float>(n - 1) * T::kRowStep;
        // The names run rightwards from the left margin, the longest clear of the bars. Each is a
        // button the pad does not move between (the screen moves the focus): the focused one is
        // lit, and white again as the focus leaves it unless the screen has greyed it (a row the
        // car cannot tune); the screen's own "UNHIGHLIGHT" leaves the colour as it is.
        b.Text("OPTION_NAME_" + row, -280, top, 0, {"UNHIGHLIGHT"});
        FngObject &name = b.package.objects.back();
        name.tags.back() = fng::StringFormat(0);
        name.flags |= static_cast<uint32_t>(FF_IsButton) | static_cast<uint32_t>(FF_DontNavigate);
        name.scripts.push_back(FngColourScript("GREY", T::kGreyRGB));
        name.scripts.push_back(FngColourScript("FOCUS", T::kFocusRGB));
        name.scripts.push_back(FngColourScript("UNFOCUS", kWhiteRGB));
        name.responses = {FngMessage{FE_MSG_BUTTON_HIGHLIGHT, {}, {}}.Command(MR_SetScript).Param(FEHashUpper("FOCUS")),
                          FngMessage{FE_MSG_BUTTON_UNHIGHLIGHT, {}, {}}
                              .Command(MR_IfScriptNotEquals)
                              .Param(FE_SCRIPT_GREY)
                              .Command(MR_SetScript)
                              .Param(FEHashUpper("UNFOCUS"))
                              .Command(MR_EndIf)};
        b.Text("OPTION_DATA_" + row, 180, top, 0);
        const uint32_t group = b.Group("SLIDER_GROUP" + row, 0, {"GREY"});
        // A fill's top-left goes 12 above its base's and its length follows the value. The bases
        // stand up from their top-left (their height is negative, as the left one's width is), so
        // that a fill lies on its base, kBaseMargin of grey above and below it.
        const float baseY = top + T::kBarHeight * 0.5f;
        const float baseHeight = -(T::kBarHeight + 2.0f * T::kBaseMargin);
        static_assert(T::kBarHeight + T::kBaseMargin == 12.0f, "a base's top-left is 12 below its fill's");
        // The fills come first: an earlier object is drawn over a later one.
        b.Image("FILLBAR_LEFT_SLIDER_" + row, 1, T::kLeftFillRGB, T::kMiddleX, top, 0, T::kBarHeight, group);
        b.Image("FILLBAR_RIGHT_SLIDER_" + row, 1, T::kRightFillRGB, T::kMiddleX, top, 0, T::kBarHeight, group);
        b.Image("BASE_LEFT_SLIDER_" + row, 1, T::kBaseRGB, T::kMiddleX - half, baseY, -T::kBarLength, baseHeight,
                group);
        b.Image("BASE_RIGHT_SLIDER_" + row, 1, T::kBaseRGB, T::kMiddleX + half, baseY, T::kBarLength, baseHeight,
                group);
    }
    b.package.buttonCount = 7; // the names
    // The rows' one pair of arrows stays where it is put (the sliders do not move it), so it is
    // clear: beside the first row it would mark that row whichever has the focus.
    b.Image("LEFT_ARROW_0", 1, kWhiteRGB, T::kMiddleX - T::kBarLength - 12, T::kFirstRowY, 8, 8, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.package.objects.back().data[3] = 0;
    b.Image("RIGHT_ARROW_0", 1, kWhiteRGB, T::kMiddleX + T::kBarLength + 12, T::kFirstRowY, 8, 8, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.package.objects.back().data[3] = 0;
    b.Text("SETUP_TEXT", 0, T::kFirstRowY - 40, 0);
    // The help wraps at the first line's width, from the same margin; the screen's messages show
    // it and hide it again.
    constexpr uint32_t kHelpShown = 0x89D332A9, kHelpHidden = 0x950AD1C2;
    for (int n = 1; n <= 7; ++n)
    {
        b.Text("HELP_TEXT_LINE" + std::to_string(n), -280, 150 + 14.0f * static_cast<float>(n - 1), 0);
        b.package.objects.back().tags.back() = fng::StringFormat(0);
        b.package.objects.back().tags.push_back(fng::StringMaxWidth(T::kHelpWidth));
        b.ShowsBy({"SHOW"}, {}, true);
        b.AnswerBySetting(kHelpShown, FEHashUpper("SHOW"));
        b.AnswerBySetting(kHelpHidden, FEHashUpper("HIDE"));
    }
    FngMessage leave{FE_MSG_LEAVE_SCREEN_HASH, {}, {}};
    leave.Command(MR_PostMessageToGame).Param(FE_MSG_EXIT_COMPLETE);
    b.package.packageResponses.push_back(leave);
    // Every pad message the screen answers goes on to it: the rows (up, down), the values (left,
    // right), the settings (the triggers), the help (button 5), and accept, back and start to leave.
    constexpr uint32_t kPadBack = 0x911AB364;     // "PAD_BACK"
    constexpr uint32_t kPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
    constexpr uint32_t kPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
    constexpr uint32_t kPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
    for (uint32_t pad : {FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, FE_MSG_PAD_ACCEPT, kPadBack,
                         FE_MSG_PAD_START, kPadLTrigger, kPadRTrigger, kPadButton5})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    return b.package;
}

ControllerCollections HudControls()
{
    // In free roam the pad's left opens the world map, its right the phone and its down the
    // reputation sheet; its up engages what the car stands in (an event's trigger) or shows the
    // race's results. Steering on the cross ("hud_analog", the HUD of digital steering), the main
    // stick's left and right stand in for the cross's.
    const std::vector<ControllerBinding> shared = {
        {"HUDACTION_PAUSEREQUEST", "Start", kPress, 0.0f, 0.0f},
        {"HUDACTION_PAD_DOWN", "DDown", kPress, 0.0f, 0.0f},
        {"HUDACTION_ENGAGE_EVENT", "DUp", kPress, 0.0f, 0.0f},
    };
    std::vector<ControllerBinding> hud = shared;
    hud.push_back({"HUDACTION_PAD_LEFT", "DLeft", kPress, 0.0f, 0.0f});
    hud.push_back({"HUDACTION_PAD_RIGHT", "DRight", kPress, 0.0f, 0.0f});
    std::vector<ControllerBinding> digital = shared;
    digital.push_back({"HUDACTION_PAD_LEFT", "ALX_L", kPress, 0.5f, 0.05f});
    digital.push_back({"HUDACTION_PAD_RIGHT", "ALX_R", kPress, 0.5f, 0.05f});
    return {{"hud", hud}, {"hud_analog", digital}};
}

uint32_t AddSpeedometerDigits(Builder &b, float y, float unitsDY)
{
    using L = HudLayout;
    const uint32_t speedo = b.Group("SpeedometerGroup");
    const float advance = L::DigitAdvance();
    for (int digit = 0; digit < 3; ++digit)
        b.Text("SPEED_DIGIT_" + std::to_string(digit + 1), L::kOnesX - static_cast<float>(digit) * advance, y, speedo);
    b.Text("3rdPersonSpeedUnits", L::kOnesX - advance, y + unitsDY, speedo);
    return speedo;
}

namespace
{
// The leaderboard's rows from y down, a line of the font apart: each row's place and its name (or
// gap), the names leaving and appearing by script, over the row's backing, which the code lights
// behind the player's row; the row's online icon right of it, which only the code could show.
void AddLeaderBoardRows(Builder &b, float y, int rows)
{
    using L = HudLayout;
    const uint32_t board = b.ShownGroup("LeaderBoardGroup", 0, {});
    for (int row = 1; row <= rows; ++row)
    {
        const float rowY = y + static_cast<float>(row - 1) * L::LineStep();
        // About the middle of the texts' line (a text stands from its top, an image about its
        // centre), behind them (theirs 1): the larger depth draws first.
        const float middleY = rowY + 0.5f * L::LineStep();
        b.Image("LBBacking_" + std::to_string(row), 1, L::kBoardBackingRGB, L::kBoardBackingX + L::kBoardBackingW * 0.5f,
                middleY, L::kBoardBackingW, L::LineStep(), board);
        FngObject &backing = b.package.objects.back();
        backing.data[kDepthWord] = Bits(3.0f);
        backing.data[3] = 0;
        backing.scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 0, 1, L::kBoardBackingRGB),
                           Builder::Alpha(FngScript().Name("HIGHLIGHT"), FEHashUpper("HIGHLIGHT"), 255, 1,
                                          L::kBoardBackingRGB)};
        b.Text("LeaderText_" + std::to_string(row), L::kBoardPlaceX, rowY, board);
        b.Text("LBData_" + std::to_string(row), L::kBoardNameX, rowY, board, {"LEAVE", "APPEAR"});
        b.package.objects.back().tags[2] = fng::StringFormat(0); // from its left end
        b.Image("OL_ICON_" + std::to_string(row + 1), 1, kWhiteRGB, L::kBoardBackingX + L::kBoardBackingW + 8.0f,
                middleY, 12, 12, board);
        b.ShowsBy({}, {}, true);
    }
}
} // namespace

void AddTurboGauge(Builder &b, const TurboGaugeAt &at, float wideShift)
{
    using L = HudLayout;
    static const uint8_t kWhite[3] = {255, 255, 255};
    const uint32_t turbo = b.Group("TURBO_GROUP");
    b.MovesWide(turbo, wideShift);
    const uint16_t lines = at.dial != nullptr ? Resource(b, at.dial) : at.needleResource;
    b.Image("TURBO_LINES", lines, kWhite, at.x, at.y, at.dialSize, at.dialSize, turbo);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.Image("3rdperson_TurboDial", at.needleResource, L::kNeedleRGB, at.x + at.needleLength * 0.5f, at.y,
            at.needleLength, at.needleWidth, turbo);
    constexpr size_t kPivotX = 4; // word of the shared record: the pivot at the bar's left end
    b.package.objects.back().data[kPivotX] = Bits(-at.needleLength * 0.5f);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
}

FngPackage HudSingleRacePackage()
{
    using L = HudLayout;
    Builder b;
    b.package.name = L::kPackage;
    b.package.fileName = std::string("C:") + L::kPackage;
    // Resource 0 the font; the images take the textures the HUD's resources give them.
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, "TACH_NEEDLE_00", 1, 0}, {3, "8000_LINES_00", 1, 0}};
    // The minimap goes out to the left by the game's own move in wide screen; every other corner's
    // objects by their corner's group.
    AddMiniMap(b);
    static const uint8_t kWhite[3] = {255, 255, 255};
    const float left = -Builder::kWideShift, right = Builder::kWideShift;
    b.MovesWide(AddSpeedometerDigits(b, L::kDigitsY, 40.0f), left);
    const uint32_t cluster = b.Group("GaugeCluster");
    b.MovesWide(cluster, right);
    // The needle points out from the dial's centre: the bar's left end is its pivot.
    b.Image("3rdPersonNeedle", 1, L::kNeedleRGB, L::kTachX + L::kNeedleLength * 0.5f, L::kTachY, L::kNeedleLength,
            L::kNeedleWidth, cluster);
    constexpr size_t kPivotX = 4; // word of the shared record
    b.package.objects.back().data[kPivotX] = Bits(-L::kNeedleLength * 0.5f);
    // The gear's letter over the dial, as the needle; the dial's colours are its texture's own.
    b.Text("3rdPersonGear", L::kTachX + L::kGearDX, L::kTachY + L::kGearDY, cluster);
    b.Image("TAC_LINES_7500", 2, kWhite, L::kTachX, L::kTachY, L::kTachSize, L::kTachSize, cluster);
    b.Image("RPM_REDLINE", 2, kWhite, L::kTachX + L::kTachSize * 0.5f, L::kTachY - L::kTachSize * 0.5f, 4, 4, cluster,
            12);
    b.Countdown(0, -60);
    // The message slot: a message lasts as long as its script runs (the lap, split, bonus, speed
    // trap, knockout and race-over messages, 2.5 s); the toll booth's time warnings are asked for
    // again every frame and keep their scripts for as long as the clock runs down.
    const uint32_t message = b.Group("GENERICMESSAGE");
    b.ShowsBy({"ZOOMIN"}, {0xA19BB14C, 0x5230FAF6, 0x9D73BC15}, false, 3000);
    for (uint32_t warning : {0x821E6378u, 0x4F79CBA2u}) // the last ten seconds, the last five
        b.package.objects.back().scripts.push_back(Builder::Alpha(FngScript(), warning, 255, 12000));
    b.Text("GENERICMESSAGE_TEXT", 0, -120, message);
    // The message's icon left of its first line, in the texture the message gives it (the timer's
    // of the lap and bonus messages, the speed trap's), shown by its script for as long.
    b.Image("FLASHER_ICON", 1, kWhite, L::kFlasherX, L::kFlasherY, L::kFlasherSize, L::kFlasherSize, 0);
    b.Hash(0x6DD754EC);
    b.ShowsBy({"TIMEBONUS"}, {}, true, 3000);
    // The leaderboard's four rows down the top left, a line of the font apart, the race
    // information below them and, in a pursuit race, the milestone board in their place.
    b.InCorner(left, [&] { AddLeaderBoardRows(b, L::kBoardY, 4); });
    b.MovesWide(AddRaceInformation(b), left);
    b.InCorner(left, [&] { AddMilestoneBoard(b); });
    // Shown by either of its two scripts (4:3 and wide screen) once the car has faced the wrong way.
    b.Image("WRONGWAYIMAGE", 1, kWhite, 0, -180, 40, 20, 0);
    b.ShowsBy({}, {0x47510B1E, 0x908E787E}, true);
    AddEngagePrompt(b);
    AddPursuitHud(b);
    b.MovesWide(AddHeatMeter(b), right);
    b.InCorner(right, [&] { AddPursuitPopUps(b); });
    AddInfractions(b, left);
    AddRadarDetector(b);
    // The gauges round the tachometer, the speed breaker's bar staying in the middle.
    b.MovesWide(AddNitrousArcGauge(b, {L::kTachX, L::kTachY, L::kNosRingSize, kRaceGaugeSweep}), right);
    b.MovesWide(AddSpeedBreakerArcGauge(b, {L::kTachX, L::kTachY, L::kBreakerRingSize, kRaceGaugeSweep}), right);
    // The scale and the needle take the custom look's textures, which the HUD's resources give them.
    AddTurboGauge(
        b, {L::kTurboX, L::kTurboY, L::kTurboDialSize, L::kTurboNeedleLength, L::kTurboNeedleWidth, nullptr, 2}, right);
    return b.package;
}

namespace
{
// A two-player HUD package of the view about y: named, its font and the plain texture its images
// take, and the speedometer's digits and units at the view's left, which go out to the left in
// wide screen.
Builder SplitScreenHud(const char *name, const char *texture, float y)
{
    using L = HudLayout;
    using S = SplitScreenHudLayout;
    Builder b;
    b.package.name = name;
    b.package.fileName = std::string("C:") + b.package.name;
    // The images take the pack's plain white, tinted by their colours.
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, texture, 1, 0}};
    b.MovesWide(AddSpeedometerDigits(b, y + S::kDigitsDY, L::LineStep()), -Builder::kWideShift);
    // Both kinds of two-player race carry the nitrous; the speed breaker is the one-player races'.
    b.MovesWide(AddNitrousArcGauge(b, {S::kNosX, y + S::kNosDY, S::kNosRingSize, kRaceGaugeSweep}),
                -Builder::kWideShift);
    return b;
}

// The countdown and the message slot in the middle of the view about y.
void AddSplitScreenMessages(Builder &b, float y)
{
    using S = SplitScreenHudLayout;
    b.Countdown(0, y + S::kCountdownDY);
    const uint32_t message = b.Group("GENERICMESSAGE");
    b.ShowsBy({"ZOOMIN"}, {0xA19BB14C, 0x5230FAF6, 0x9D73BC15}, false, 3000);
    b.Text("GENERICMESSAGE_TEXT", 0, y + S::kMessageDY, message);
}
} // namespace

FngPackage HudSplitScreenPackage(int player)
{
    using L = HudLayout;
    using S = SplitScreenHudLayout;
    static const uint8_t kWhite[3] = {255, 255, 255};
    const float y = S::CentreY(player);
    Builder b = SplitScreenHud(S::Package(player), PauseLayout::kIconTexture, y);
    // The tachometer is a bar here: the code sizes the needle by the revs and keeps its left end.
    const uint32_t cluster = b.Group("GaugeCluster");
    b.MovesWide(cluster, Builder::kWideShift);
    b.Image("3rdPersonNeedle", 1, S::kBarRGB, S::kBarX + S::kBarW * 0.5f, y + S::kBarDY, S::kBarW, S::kBarH,
            cluster);
    b.Text("3rdPersonGear", S::kBarX + S::kBarW * 0.5f, y + S::kBarDY - L::LineStep(), cluster);
    AddSplitScreenMessages(b, y);
    // The two racers' rows at the top left of the view, the race information under them.
    const float boardY = y + S::kBoardDY;
    b.InCorner(-Builder::kWideShift, [&] { AddLeaderBoardRows(b, boardY, 2); });
    b.MovesWide(AddRaceInformation(b, boardY + 2.0f * L::LineStep() + 4.0f), -Builder::kWideShift);
    b.Image("WRONGWAYIMAGE", 1, kWhite, 0, y + S::kMessageDY - 30.0f, 40, 20, 0);
    b.ShowsBy({}, {0x47510B1E, 0x908E787E}, true);
    // The turbo gauge above the tachometer's bar, going out to the right with it: its scale the
    // pack's dial, its needle the plain texture tinted.
    AddTurboGauge(b,
                  {S::kTurboX, y + S::kTurboDY, S::kTurboDialSize, S::kTurboNeedleLength, S::kTurboNeedleWidth,
                   kTurboDialTexture, 1},
                  Builder::kWideShift);
    return b.package;
}

float SplitScreenHudLayout::CentreY(int player)
{
    // The front end's vertical scale, as its orthographic matrix has it (the frame 480 rows tall).
    constexpr float kUnitsPerRow = 448.0f / (kOrthoScale * 480.0f);
    constexpr float kViewCentre = 120.0f; // rows from the screen's centre
    return (player == 0 ? -kViewCentre : kViewCentre) * kUnitsPerRow;
}

const char *SplitScreenHudLayout::Package(int player)
{
    return player == 0 ? "HUD_Player1.fng" : "HUD_Player2.fng";
}

std::vector<TextureDesc> DragArcGaugeTextures()
{
    return {GaugeArcTexture("GAUGE_ARC_DRAG", kDragGaugeSweep),
            PictureTexture("HEAT_MASK_RIGHT", 32, 32, &HeatMaskRight)};
}

TexturePackDesc HudSplitScreenTexturePack()
{
    // The pause menu, the results and the other in-game screens draw from the HUD's pack: the
    // split-screen pack carries what the race's does, and the plain scales the split HUD asks for.
    TexturePackDesc pack = HudRaceTexturePack();
    pack.name = "HUDTEXSPLIT";
    pack.filename = "GLOBAL\\HUDTEXSPLIT.BIN";
    for (int scale : {7000, 8000, 9000, 10000})
        pack.textures.push_back(SolidTexture(std::to_string(scale) + "_LINES_00", 8, 255, 255, 255));
    pack.textures.push_back(TurboDialTexture(false));
    return pack;
}

const char *SplitScreenDragHudLayout::Package(int player)
{
    return player == 0 ? "HUD_Drag_Player1.fng" : "HUD_Drag_Player2.fng";
}

FngPackage HudDragSplitScreenPackage(int player)
{
    using D = SplitScreenDragHudLayout;
    using L = HudLayout;
    using S = SplitScreenHudLayout;
    const float y = S::CentreY(player);
    Builder b = SplitScreenHud(D::Package(player), HudDragLayout::kGaugeTexture, y);
    // The drag tachometer is a bar here: the code sizes the needle by the revs and keeps its left
    // end; the track under it (after it, so drawn first) is the scale the HUD's resources pick.
    // With it at the right the shift light and the engine heat; the shift's rating in the middle.
    const uint32_t rpm = b.Group("RPM");
    b.MovesWide(rpm, Builder::kWideShift);
    const float barY = y + S::kBarDY;
    b.Image("3rdPersonNeedle", 1, S::kBarRGB, S::kBarX + S::kBarW * 0.5f, barY, S::kBarW, S::kBarH, rpm);
    b.Image("TAC_Lines_7500", 1, D::kTrackRGB, S::kBarX + S::kBarW * 0.5f, barY, S::kBarW, S::kBarH, rpm);
    b.Text("3rdPersonGear", S::kBarX + S::kBarW * 0.5f, barY - L::LineStep(), rpm);
    AddDragShiftGauges(b, {S::kBarX + S::kBarW - D::kShiftLightSize * 0.5f, barY - L::LineStep() + D::kShiftLightDY,
                           D::kShiftLightSize, y + D::kShiftMessageDY, D::kHeatX, y + D::kHeatDY, D::kHeatW, D::kHeatH},
                       Builder::kWideShift);
    AddSplitScreenMessages(b, y);
    // The turbo gauge above the tachometer's middle, its needle turning down to the left of its
    // pivot as the drag races' does.
    AddTurboGauge(b,
                  {D::kTurboX, y + D::kTurboDY, S::kTurboDialSize, S::kTurboNeedleLength, S::kTurboNeedleWidth,
                   kDragTurboDialTexture, 1},
                  Builder::kWideShift);
    return b.package;
}

TexturePackDesc HudDragSplitScreenTexturePack()
{
    // The split-screen pack's textures (the in-game screens draw from it as in the other
    // two-player races, and the scales the HUD picks), and the drag gauges' plain texture.
    TexturePackDesc pack = HudSplitScreenTexturePack();
    pack.name = "HUDTEXDRAGSPLIT";
    pack.filename = "GLOBAL\\HUDTEXDRAGSPLIT.BIN";
    pack.textures.push_back(SolidTexture(HudDragLayout::kGaugeTexture, 32, 255, 255, 255));
    pack.textures.push_back(TurboDialTexture(true));
    return pack;
}

FngPackage HudDragPackage()
{
    using L = HudLayout;
    Builder b;
    b.package.name = "HUD_Drag.fng";
    b.package.fileName = "C:HUD_Drag.fng";
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, "TACH_NEEDLE_00", 1, 0}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    b.Image("Shift_light", 1, kWhite, 0, 100, 10, 10, 0, 1, {"PulseBlue", "PulseGreen", "PulseRed"});
    b.Group("ENGINE_HEAT_SHIFTLIGHT_GROUP", 0, {"OVERHEAT_PULSE"});
    const uint32_t shift = b.Group("SHIFT_GROUP", 0, {"EARLY", "GOOD", "PERFECT", "OVERREV"});
    b.Text("ShiftMessage", 0, 60, shift);
    b.Text("ShiftMessage_Shadow", 2, 62, shift);
    b.Image("ENGINE_HEAT_ICON_GROUP", 1, kWhite, 100, 100, 10, 10, 0, 1, {"ACTIVATE", "OVERHEAT_PULSE"});
    b.Image("ENGINE_METER", 1, kWhite, 100, 120, 10, 10, 0, 12, {"OVERHEAT_PULSE"});
    b.Image("NOS_ICON", 1, kWhite, -100, 100, 10, 10, 0, 1, {"PULSE", "ACTIVATE"});
    b.package.objects.back().name.clear(); // known only by its hash
    b.package.objects.back().nameHash = 0x27DDF583;
    return b.package;
}

std::vector<uint8_t> HudFontChunk()
{
    return TypefaceFontChunk(HudLayout::kFontName, HudLayout::kFontTexture, HudTypeface()).Chunk();
}

namespace
{
// The pause menu's icons, each the glyph of its entry on a disc of its own colour (the menu's idle
// colour tints them orange): resume, restart, tuning, options, quit, quit to free roam.
bool ResumeGlyph(float x, float y) // play: a triangle pointing on
{
    return x >= -0.3f && std::fabs(y) <= 0.45f * (0.45f - x) / 0.75f;
}
bool RestartGlyph(float x, float y) // a loop that ends in an arrow head: round again
{
    const bool gap = x > 0.0f && y < 0.0f && -y > x;
    return (GlyphRing(x, y, 0.0f, 0.0f, 0.27f, 0.41f) && !gap) ||
           GlyphSegment(x, y, 0.0f, -0.34f, 0.2f, -0.52f, 0.07f) ||
           GlyphSegment(x, y, 0.0f, -0.34f, 0.2f, -0.16f, 0.07f);
}
bool TuningGlyph(float x, float y) // a spanner: its handle and open ring
{
    const bool mouth = x > 0.25f && y < -0.25f && std::fabs(x - 0.25f + (y + 0.25f)) < 0.1f;
    return GlyphSegment(x, y, -0.4f, 0.4f, 0.16f, -0.16f, 0.09f) ||
           (GlyphRing(x, y, 0.25f, -0.25f, 0.1f, 0.24f) && !mouth);
}
bool QuitGlyph(float x, float y) // a door with an arrow out of it
{
    const bool door = GlyphBox(x, y, -0.45f, -0.45f, 0.1f, 0.45f) && !GlyphBox(x, y, -0.37f, -0.37f, 0.02f, 0.37f);
    return door || GlyphSegment(x, y, -0.15f, 0.0f, 0.5f, 0.0f, 0.07f) ||
           GlyphSegment(x, y, 0.5f, 0.0f, 0.32f, -0.18f, 0.07f) || GlyphSegment(x, y, 0.5f, 0.0f, 0.32f, 0.18f, 0.07f);
}
bool FreeRoamGlyph(float x, float y) // a map's pin: out into the city
{
    const bool head = GlyphRing(x, y, 0.0f, -0.15f, 0.1f, 0.3f);
    const bool point = y > -0.1f && y < 0.5f && std::fabs(x) < 0.26f * (0.5f - y) / 0.6f;
    return head || (point && std::hypot(x, y + 0.15f) > 0.1f);
}
} // namespace

std::vector<TextureDesc> PauseIconTextures()
{
    const struct
    {
        uint32_t hash;
        uint8_t rgb[3];
        IconGlyph glyph;
    } icons[] = {{PauseLayout::kResumeIcon, {40, 200, 60}, &ResumeGlyph},
                 {PauseLayout::kRestartIcon, {60, 120, 220}, &RestartGlyph},
                 {PauseLayout::kTuningIcon, {150, 150, 150}, &TuningGlyph},
                 {PauseLayout::kOptionsIcon, {40, 200, 200}, &GearGlyph},
                 {PauseLayout::kQuitIcon, {220, 50, 50}, &QuitGlyph},
                 {PauseLayout::kFreeRoamIcon, {200, 120, 220}, &FreeRoamGlyph}};
    std::vector<TextureDesc> textures;
    for (const auto &icon : icons)
    {
        // A quarter of the icon's pixels in RGB5A3: the race's memory holds them all along.
        TextureDesc texture = GlyphIconTexture("PAUSE_MENU_ICON", icon.rgb, icon.glyph, 32, 0x5);
        texture.nameHash = icon.hash;
        textures.push_back(std::move(texture));
    }
    return textures;
}

std::vector<TextureDesc> PauseMenuTextures()
{
    std::vector<TextureDesc> textures = PauseIconTextures();
    // The in-game dialog box's panels by its kind.
    for (TextureDesc &texture : DialogIconTextures())
        textures.push_back(std::move(texture));
    // The options list the pause menu opens shows the front end's category icons.
    for (TextureDesc &icon : OptionsIconTextures())
        textures.push_back(std::move(icon));
    // The backdrop that dims the paused street, blended by its colour's alpha.
    textures.push_back(PictureTexture(InGameBackgroundLayout::kTexture, 8, 8, &OpaqueWhite));
    textures.back().alphaBlend = 1;
    return textures;
}

TexturePackDesc HudRaceTexturePack()
{
    TexturePackDesc pack;
    pack.name = "HUDTEXRACE";
    pack.filename = "GLOBAL\\HUDTEXRACE.BIN";
    pack.textures = {TypefaceTexture(HudLayout::kFontTexture, HudTypeface()),
                     PictureTexture(HudLayout::kMapMaskTexture, HudLayout::kMapMaskSize, HudLayout::kMapMaskSize,
                                    &RoundMask),
                     PictureTexture(PauseLayout::kIconTexture, 32, 32, &OpaqueWhite)};
    const uint8_t *timer = HudLayout::kTimerIconRGB, *trap = HudLayout::kSpeedTrapIconRGB;
    pack.textures.push_back(SolidTexture("TIMER_ICON", 16, timer[0], timer[1], timer[2]));
    pack.textures.push_back(SolidTexture("SPEEDTRAP_FLASHER_ICON", 16, trap[0], trap[1], trap[2]));
    for (const TextureDesc &icon : InGameRaceSheetIconTextures())
        pack.textures.push_back(icon);
    for (const TextureDesc &icon : InGameReputationIconTextures())
        pack.textures.push_back(icon);
    for (const TextureDesc &mark : PursuitResultMarkTextures())
        pack.textures.push_back(mark);
    // The minimap's dot and ring, blended by their texels' alpha so only their shapes show.
    for (TextureDesc shape : {PictureTexture(HudLayout::kMapIconTexture, 16, 16, &MapIconDot),
                              PictureTexture(HudLayout::kGpsRingTexture, 32, 32, &GpsRing),
                              PictureTexture("HEAT_RING_RIGHT", 32, 32, &HeatRingRight),
                              PictureTexture("HEAT_RING_LEFT", 32, 32, &HeatRingLeft)})
    {
        shape.alphaBlend = 1;
        pack.textures.push_back(shape);
    }
    pack.textures.push_back(GaugeArcTexture("GAUGE_ARC", kRaceGaugeSweep));
    // The heat meter's masks (the right one the driving gauges' too).
    pack.textures.push_back(PictureTexture("HEAT_MASK_RIGHT", 32, 32, &HeatMaskRight));
    pack.textures.push_back(PictureTexture("HEAT_MASK_LEFT", 32, 32, &HeatMaskLeft));
    // The radar detector's lights, their mask and its arrow, blended by their texels' alpha.
    for (TextureDesc shape :
         {PictureTexture("RADAR_LAMPS", 32, 4, &RadarLamps), PictureTexture("RADAR_LAMP_MASK", 32, 4, &RadarLampMask),
          PictureTexture("RADAR_ARROW", 16, 16, &RadarArrow)})
    {
        shape.alphaBlend = 1;
        pack.textures.push_back(shape);
    }
    for (TextureDesc &texture : PauseMenuTextures())
        pack.textures.push_back(std::move(texture));
    // The reputation sheet's milestone and bounty entries, and the pursuit rewards' other icons,
    // which the HUD's milestone board shows too: blended by their colour's alpha, by which the board
    // dims a met milestone's icon (their texels are opaque).
    for (std::vector<TextureDesc> icons : {MilestoneBountySheetTextures(), MilestoneRewardsIconTextures()})
        for (TextureDesc &texture : icons)
        {
            texture.alphaBlend = 1;
            pack.textures.push_back(std::move(texture));
        }
    return pack;
}

namespace
{
// A custom look's dial of kDialTexels, its texels tinted: 16 bits a texel, the size of a plain
// texture of the look's, so the pack streams in as before.
TextureDesc DialTexture(const char *name, std::vector<uint8_t> (*dial)(int x, int y), const uint8_t *tint)
{
    GXRgbaImage picture{kDialTexels, kDialTexels, {}};
    for (int y = 0; y < kDialTexels; ++y)
        for (int x = 0; x < kDialTexels; ++x)
        {
            std::vector<uint8_t> texel = dial(x, y);
            for (int c = 0; c < 3; ++c)
                texel[size_t(c)] = static_cast<uint8_t>(texel[size_t(c)] * tint[c] / 255);
            picture.pixels.insert(picture.pixels.end(), texel.begin(), texel.end());
        }
    TextureDesc texture = ImageTexture(name, picture, kRGB5A3);
    texture.alphaBlend = 1;
    return texture;
}
} // namespace

TexturePackDesc HudCustomTexturePack(int index)
{
    // The stock look 0 is plain; every other look's dial and fill take a tint of its own.
    static const uint8_t kTints[][3] = {{255, 255, 255}, {40, 220, 255}, {200, 200, 215}};
    const uint8_t *tint = kTints[static_cast<size_t>(index) % std::size(kTints)];
    char name[32];
    TexturePackDesc pack;
    std::snprintf(name, sizeof(name), "HUDS_CUSTOM_%02d", index);
    pack.name = name;
    std::snprintf(name, sizeof(name), "GLOBAL\\HUDS_Custom_%02d.bin", index);
    pack.filename = name;
    for (int scale : {7000, 8000, 9000, 10000})
    {
        std::snprintf(name, sizeof(name), "%d_LINES_%02d", scale, index);
        pack.textures.push_back(DialTexture(name, &TachDial, tint));
    }
    for (const char *base : {"TACH_FILL", "TURBO_LINES", "TACH_NEEDLE", "TURBO_NEEDLE"})
    {
        std::snprintf(name, sizeof(name), "%s_%02d", base, index);
        if (std::string(base) == "TURBO_LINES")
        {
            pack.textures.push_back(DialTexture(name, &TurboDial, kTints[0]));
            continue;
        }
        const uint8_t *rgb = std::string(base) == "TACH_FILL" ? tint : kTints[0];
        pack.textures.push_back(SolidTexture(name, 32, rgb[0], rgb[1], rgb[2]));
    }
    // The quick race's whole map, which the HUD's resources ask for by name.
    pack.textures.push_back(SolidTexture(QuickRaceMiniMap::kName, 32, 255, 255, 255));
    return pack;
}

TextureDesc TurboDialTexture(bool drag)
{
    static const uint8_t kWhite[3] = {255, 255, 255};
    return DialTexture(drag ? kDragTurboDialTexture : kTurboDialTexture, drag ? &DragTurboDial : &TurboDial, kWhite);
}

bool WriteHudDiscFiles(const std::filesystem::path &root, std::string *error)
{
    std::vector<uint8_t> bundle = HudFontChunk();
    std::vector<FngPackage> packages = {
        HudSingleRacePackage(), InGameBackgroundPackage(), PauseMainPackage(),  PausePerformanceTuningPackage(),
        PhotoFinishPackage(),   PostRaceResultsPackage(),  HudDragRacePackage(), HudSplitScreenPackage(0),
        HudSplitScreenPackage(1), HudDragSplitScreenPackage(0), HudDragSplitScreenPackage(1)};
    for (FngPackage &fng : InGameMoviePackages())
        packages.push_back(fng);
    for (FngPackage fng : {BustedOverlayPackage(), MilestoneRewardsPackage(), PursuitResultsPackage()})
        packages.push_back(fng);
    for (FngPackage &fng : packages)
    {
        const std::vector<uint8_t> package = FEPlainPackageChunk(fng.Write());
        bundle.insert(bundle.end(), package.begin(), package.end());
    }
    // The dialog box and the card screen over the game: the front end's font is not loaded there,
    // so both take the HUD's font and the in-game white texture.
    for (const std::vector<uint8_t> &chunk :
         {InGameDialogPackageChunk(HudLayout::kFontName, PauseLayout::kIconTexture),
          InGameCardScreenChunk(HudLayout::kFontName, PauseLayout::kIconTexture),
          EngageEventDialogChunk(HudLayout::kFontName, PauseLayout::kIconTexture)})
        bundle.insert(bundle.end(), chunk.begin(), chunk.end());
    for (const std::vector<uint8_t> &chunk : WorldMapAndPhoneChunks(HudLayout::kFontName, PauseLayout::kIconTexture))
        bundle.insert(bundle.end(), chunk.begin(), chunk.end());
    for (const std::vector<uint8_t> &chunk : InGameRepSheetPackages(HudLayout::kFontName, PauseLayout::kIconTexture))
        bundle.insert(bundle.end(), chunk.begin(), chunk.end());
    for (const std::vector<uint8_t> &chunk :
         MilestoneBountySheetPackages(HudLayout::kFontName, PauseLayout::kIconTexture, true))
        bundle.insert(bundle.end(), chunk.begin(), chunk.end());
    for (const std::vector<uint8_t> &chunk : PauseOptionsPackages(HudLayout::kFontName, PauseLayout::kIconTexture))
        bundle.insert(bundle.end(), chunk.begin(), chunk.end());
    // The arrest cut-scenes' directory and cameras and the career events' finish camera, their
    // records on 16 bytes.
    ChunkWriter withScenes;
    withScenes.Bytes(bundle.data(), bundle.size());
    for (const std::vector<uint8_t> &chunk :
         {ArrestSceneDirectoryChunk(), ArrestSceneCameraChunk(), CareerFinishCameraChunk()})
        withScenes.Align(16).Bytes(chunk.data(), chunk.size());
    bundle = withScenes.Bytes();
    if (!WriteArrestSceneFiles(root, error))
        return false;
    const LZBytes ingame = LZCFile(bundle);
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files = {
        {root / "GLOBAL" / "INGAMEB.LZC", std::vector<uint8_t>(ingame.begin(), ingame.end())},
        {root / "GLOBAL" / "HUDTEXRACE.BIN", TexturePackChunk(HudRaceTexturePack())},
        {root / "GLOBAL" / "HUDTEXDRAG.BIN", TexturePackChunk(HudDragTexturePack())},
        {root / "GLOBAL" / "HUDTEXSPLIT.BIN", TexturePackChunk(HudSplitScreenTexturePack())},
        {root / "GLOBAL" / "HUDTEXDRAGSPLIT.BIN", TexturePackChunk(HudDragSplitScreenTexturePack())},
        {root / "GLOBAL" / "HUDTEXTURESPHOTOFINISH.BIN", StreamingTexturePackFile(PhotoFinishTexturePack())},
        {root / MiniMapFilePath(QuickRaceMiniMap::kName), QuickRaceMiniMapFile()},
    };
    for (const char *map : kCityRoamingMiniMaps)
        files.emplace_back(root / MiniMapFilePath(map), CityMiniMapFile(map));
    // Every custom look's pack: the customisation's HUD list streams all eleven.
    for (int look = 0; look < kHudCustomLooks; ++look)
    {
        char file[32];
        std::snprintf(file, sizeof(file), "HUDS_Custom_%02d.bin", look);
        files.emplace_back(root / "GLOBAL" / file, StreamingTexturePackFile(HudCustomTexturePack(look)));
    }
    for (const auto &file : files)
    {
        std::error_code ec;
        std::filesystem::create_directories(file.first.parent_path(), ec);
        FILE *f = std::fopen(file.first.c_str(), "wb");
        bool ok = f != nullptr && std::fwrite(file.second.data(), 1, file.second.size(), f) == file.second.size();
        if (f != nullptr && std::fclose(f) != 0)
            ok = false;
        if (!ok)
        {
            *error = "cannot write " + file.first.string();
            return false;
        }
    }
    return true;
}
} // namespace testsupport
