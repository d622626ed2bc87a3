#pragma once
// The single-player race HUD as the synthesised disc and the HUD tests carry it: the package
// "HUD_SingleRace.fng" (speedometer digits and units, the tachometer scale "TAC_LINES_7500" with its
// needle, red-line marker and gear letter, the countdown group "321_GO_GROUP" with "321_GO" and
// "321_GO_SHADOW", the generic message with its icon and the scripts of its messages, the
// leaderboard, the race information with its toll booths, the milestone board of a pursuit race,
// the pursuit board with its cool-down meter, the backup timer and the heat meter, the cost-to-state
// and bounty pop-ups, the infractions list, the radar detector, the nitrous gauge, the
// speed-breaker meter and the turbo gauge), the HUD font, the race HUD's texture pack "GLOBAL\HUDTEXRACE.BIN" (the
// font's texture, the message's icons, the heat meter's ring and masks, the radar's lamps and
// arrow, the gauges' arc) and the custom look 0
// "GLOBAL\HUDS_Custom_00.bin" (the scales of every rpm range, the turbo's scale, the needles and
// the fills, as streaming textures). HudLayout says where things are drawn (screen pixels of the 640 x 480
// frame) and in which colours. Every HUD package's corners answer the HUD's wide-screen message by
// going out to their sides (hudpkg::Builder::MovesWide and InCorner), and its normal one by
// coming back.
#include "support/fng_writer.h"
#include "support/input_fixture.h"
#include "support/render_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct HudLayout
{
    // The tachometer dial: a round scale centred at (kTachX, kTachY), kTachSize across, its rim
    // in the package's blue around a pale face (kDialFaceRGB) marked along the needle's sweep, a
    // tick each thousandth of the scale's eighth, the last eighth in red (the red line); the needle a
    // kNeedleLength x kNeedleWidth bar pointing out from that centre, about which it turns, in red,
    // drawn over it. The gear's letter, which the tachometer prints black, sits on the face right
    // of the centre (kGearDX), where the sweep leaves a gap.
    static constexpr float kTachX = 220.0f, kTachY = 120.0f; // from the screen centre, y down
    static constexpr float kTachSize = 160.0f;
    static constexpr float kNeedleLength = 70.0f, kNeedleWidth = 8.0f;
    static constexpr uint8_t kScaleRGB[3] = {40, 60, 200};
    static constexpr uint8_t kDialFaceRGB[3] = {225, 230, 240};
    static constexpr uint8_t kDialMarkRGB[3] = {30, 30, 40};
    static constexpr uint8_t kRedLineRGB[3] = {220, 30, 30};
    static constexpr float kGearDX = 30.0f, kGearDY = -8.0f;
    static constexpr uint8_t kNeedleRGB[3] = {250, 30, 30};
    // The speedometer's three digits, right to left from (kOnesX, kDigitsY), in the HUD font
    // (DejaVu Sans Bold, support/typeface_writer.h): each its own string, one digit's advance
    // apart (DigitAdvance), so that the three read as one number.
    static constexpr float kOnesX = -220.0f, kDigitsY = 150.0f;
    static float DigitAdvance();
    static float Advance(char c); // the HUD font's advance of a character, pixels
    // The leaderboard's rows down the top left from kBoardY, LineStep apart (the HUD font's line):
    // each row's place ("LeaderText_n") centred at kBoardPlaceX and name ("LBData_n") from kBoardNameX;
    // below them the race information: the place of the racers, the completion and, its middle at
    // kRaceTimeX, the race time ("CurrentLapTime"). Behind each row its backing ("LBBacking_n"),
    // kBoardBackingW wide from kBoardBackingX and a line tall: none at rest, kBoardBackingRGB behind
    // the player's row ("HIGHLIGHT"); right of the row its online icon ("OL_ICON_n+1"), hidden.
    static constexpr float kBoardY = -220.0f, kBoardPlaceX = -305.0f, kBoardNameX = -292.0f;
    static constexpr float kBoardBackingX = -316.0f, kBoardBackingW = 160.0f;
    static constexpr uint8_t kBoardBackingRGB[3] = {150, 20, 90};
    static constexpr float kRaceTimeX = -270.0f;
    // A toll-booth race shows, where the place stood, the booths' mark in kTollboothRGB and the
    // booths passed of the booths ("1/3") kTollboothShift to the right.
    static constexpr uint8_t kTollboothRGB[3] = {250, 140, 20};
    static constexpr float kTollboothShift = 10.0f;
    // The generic message's icon, kFlasherSize square about (kFlasherX, kFlasherY): the timer's
    // texture (kTimerIconRGB) or the speed trap's (kSpeedTrapIconRGB), both in the race HUD's pack.
    static constexpr float kFlasherX = -90.0f, kFlasherY = -104.0f, kFlasherSize = 16.0f;
    static constexpr uint8_t kTimerIconRGB[3] = {250, 220, 40};
    static constexpr uint8_t kSpeedTrapIconRGB[3] = {230, 40, 200};
    // A pursuit race's milestone board: the goal's progress from kMilestoneX on the leaderboard's
    // first line, the milestones met below it, over a kMilestonePanelW-wide panel in kMilestonePanelRGB.
    static constexpr float kMilestoneX = -300.0f, kMilestonePanelW = 200.0f;
    static constexpr uint8_t kMilestonePanelRGB[3] = {30, 40, 120};
    // Right of the milestones met, on their line, the milestones' icons in a row from
    // kMilestoneIconX, kMilestoneIconStep apart, each kMilestoneIconSize square (its texture the
    // milestone type's, a met one at a quarter of its alpha) over its backing, kMilestoneBackingSize
    // square: none at rest, lit (kMilestoneHighlightRGB) under the milestone whose details show,
    // white while it pulses for a new value.
    static constexpr float kMilestoneIconX = -266.0f, kMilestoneIconStep = 26.0f;
    static constexpr float kMilestoneIconSize = 18.0f, kMilestoneBackingSize = 24.0f;
    static constexpr uint8_t kMilestoneHighlightRGB[3] = {250, 200, 40};
    static float LineStep();
    // The free roam's engage prompt: the pad's directions kPadSize square about (kPadX, kPadY),
    // the one to press shown in kPadRGB, and the event icon kEventIconSize square above them.
    static constexpr float kPadX = 0.0f, kPadY = -150.0f, kPadSize = 16.0f;
    static constexpr uint8_t kPadRGB[3] = {250, 200, 40};
    static constexpr float kEventIconX = 0.0f, kEventIconY = -196.0f, kEventIconSize = 24.0f;
    // The pursuit board at the top middle over its dark panel (kPursuitPanelW x kPursuitPanelH
    // about (0, kPursuitY)), shown while a pursuit lasts: on its first line (from kPursuitTextY) the
    // pursuit's time (centred at kPursuitTimeX), the police cars engaged (at kPursuitCopsX, their
    // blue mark before them), taken out and damaged, and the bounty; below them (centred at
    // kPursuitBarY) the busted/evade bar: the centre kCentreBarW wide in kCentreBarRGB, each side's
    // two halves kBustedBarW long (busted to the left in kBustedRGB, evade to the right in
    // kEvadeRGB). In the cool-down that bar flips to the cool-down meter: its track, kCoolDownBarW
    // long in kCoolDownTrackRGB, filling from the left in kCoolDownRGB as the time is served. The
    // backup timer right of the panel; the heat meter at the right (its ring about
    // (kHeatX, kHeatY), the level's "x2" beside it).
    static constexpr float kPursuitY = -214.0f, kPursuitPanelW = 220.0f, kPursuitPanelH = 48.0f;
    static constexpr float kPursuitTextY = -236.0f, kPursuitTimeX = -70.0f, kPursuitCopsX = 6.0f;
    static constexpr float kPursuitBarY = -200.0f, kBarH = 8.0f;
    static constexpr float kCentreBarW = 8.0f, kBustedBarW = 40.0f, kCoolDownBarW = 160.0f;
    static constexpr uint8_t kPursuitPanelRGB[3] = {20, 20, 36};
    static constexpr uint8_t kCentreBarRGB[3] = {250, 250, 250};
    static constexpr uint8_t kBustedRGB[3] = {240, 40, 40};
    static constexpr uint8_t kEvadeRGB[3] = {40, 220, 90};
    static constexpr uint8_t kCoolDownTrackRGB[3] = {70, 70, 90};
    static constexpr uint8_t kCoolDownRGB[3] = {60, 150, 255};
    static constexpr float kHeatX = 220.0f, kHeatY = -36.0f, kHeatRingSize = 32.0f;
    static constexpr uint8_t kHeatRGB[3] = {250, 120, 20};
    // The pop-ups, each its title over its figure on a kPopUpW-wide panel in kPursuitPanelRGB,
    // clear of the pursuit and milestone boards: the cost to state under the heat meter, above the
    // tachometer (from (kHeatX, kCostToStateY)), where no race's board comes; the career's total
    // bounty after a pursuit at the top right, over the heat meter (from (kReputationX,
    // kReputationY)). The infractions down the left, between the milestone board and the minimap:
    // their mark (kInfractionRGB) with the count beside it at kInfractionsY, and up to four lines
    // from kInfractionsX under it, each shown for kInfractionShowTicks (1200 a second).
    static constexpr float kPopUpW = 160.0f;
    static constexpr float kCostToStateY = -14.0f, kReputationX = 220.0f, kReputationY = -180.0f;
    static constexpr float kInfractionsX = -300.0f, kInfractionsY = -165.0f;
    static constexpr uint8_t kInfractionRGB[3] = {240, 40, 40};
    static constexpr uint32_t kInfractionShowTicks = 6000;
    // The radar detector at the bottom middle, out of a pursuit: its dark backing, kRadarW x kRadarH
    // about (0, kRadarY), the target's mark in the middle (dim, kSpeedTrapIconRGB for a speed trap)
    // with the arrow to it, and a light either side in kRadarLedRGB (a speed trap's colour for a
    // trap), lit from the middle out as the detector's amount rises past its start and dark again
    // at each beep.
    static constexpr float kRadarY = 205.0f, kRadarW = 150.0f, kRadarH = 26.0f;
    static constexpr float kRadarLedW = 56.0f, kRadarLedH = 8.0f;
    static constexpr uint8_t kRadarLedRGB[3] = {250, 40, 40};
    // The nitrous gauge and the speed-breaker meter round the tachometer's left side: each the
    // left half of a ring about the dial's centre (kNosRingSize and kBreakerRingSize across, the
    // band from kGaugeBandInner to kGaugeBandOuter of the half), lit in its colour over a dim track
    // (kGaugeTrackRGB) for the amount left, the nitrous inside; its lamp at the arc's lower end, lit
    // while the amount is there (white while the nitrous is used) and dim once it is gone.
    static constexpr float kNosRingSize = 192.0f, kBreakerRingSize = 222.0f;
    static constexpr float kGaugeBandInner = 0.88f, kGaugeBandOuter = 0.98f;
    static constexpr uint8_t kNosRGB[3] = {40, 200, 250};
    static constexpr uint8_t kBreakerRGB[3] = {250, 200, 40};
    static constexpr uint8_t kGaugeTrackRGB[3] = {50, 50, 70};
    static constexpr float kGaugeLampSize = 10.0f;
    // While the speed breaker is on, its charge also shows as a bar at the bottom middle (above the
    // race HUD's radar detector): the
    // charge left in kBreakerRGB (kBreakerAlertRGB once it is low) from the left end of its
    // kBreakerBarW x kBreakerBarH track (kGaugeTrackRGB) about (kBreakerBarX, kBreakerBarY).
    static constexpr float kBreakerBarX = 0.0f, kBreakerBarY = 180.0f, kBreakerBarW = 160.0f, kBreakerBarH = 8.0f;
    static constexpr uint8_t kBreakerAlertRGB[3] = {250, 40, 40};
    // The turbo's boost gauge below the tachometer's right, in the corner the rings leave free: the
    // needle ("3rdperson_TurboDial", kTurboNeedleLength x kTurboNeedleWidth in kNeedleRGB) points
    // out to the right of its pivot (kTurboX, kTurboY), which the code turns by the boost pressure:
    // 0 PSI straight right, up to 45 degrees up at +20 and down at -20 (the vacuum). Its scale
    // ("TURBO_LINES", kTurboDialSize square about the pivot) the arc it sweeps, the vacuum's half
    // in kDialFaceRGB and the boost's in kTurboBoostRGB, a mark at 0 PSI. Both in "TURBO_GROUP",
    // which the HUD shows only for a car with forced induction.
    static constexpr float kTurboX = 254.0f, kTurboY = 206.0f;
    static constexpr float kTurboDialSize = 72.0f;
    static constexpr float kTurboNeedleLength = 30.0f, kTurboNeedleWidth = 4.0f;
    static constexpr uint8_t kTurboBoostRGB[3] = {220, 30, 30};
    static constexpr const char *kPackage = "HUD_SingleRace.fng";
    static constexpr const char *kFontName = "HUDFONT";
    static constexpr const char *kFontTexture = "FONT_HUD";

    // The minimap: "TRACK_MAP" (the four 128-pixel tiles "TRACK_MAP1" .. "TRACK_MAP4" about its
    // centre, masked by the round "MINIMAP_MASK" of the race HUD's pack) and "PLAYERCARINDICATOR"
    // at (kMapX, kMapY), at the left between the race information and the speedometer. The window
    // is the disc of kMapWindowRadius pixels about that point (the arrow covers its centre,
    // kArrowSize tall). On the left, as the game expects: for wide screen it moves the map 120
    // further left, out towards the edge of the narrowed HUD, where it stays whole.
    static constexpr float kMapX = -220.0f, kMapY = 60.0f;
    static constexpr float kMapWindowRadius = 60.0f; // the mask's circle: one tile across
    static constexpr const char *kMapMaskTexture = "MINIMAP_MASK";
    static constexpr int kMapMaskSize = 64;
    static constexpr float kArrowSize = 12.0f;
    static constexpr uint8_t kArrowRGB[3] = {255, 255, 255};
    // The minimap's icons, over the tiles, the arrow shown over them: each kMapIconSize square, the
    // white dot kMapIconTexture in its kind's colour (MapIconRGB of a GIcon::Type: the races by
    // their kind, the places); the police cars take the dot too, in the code's colours, and the
    // racers in kMapRacerRGB.
    // The GPS's target wears the ring "GPS_GLOW", kGpsRingSize across, kGpsRingTexture in kGpsRingRGB.
    static constexpr float kMapIconSize = 10.0f;
    static constexpr const char *kMapIconTexture = "MMICON_DOT";
    static constexpr uint8_t kMapRacerRGB[3] = {240, 50, 50};
    static constexpr float kGpsRingSize = 24.0f;
    static constexpr const char *kGpsRingTexture = "MMICON_GPS_RING";
    static constexpr uint8_t kGpsRingRGB[3] = {80, 230, 250};
    static const uint8_t *MapIconRGB(int type);

    // The screen pixel of a package position.
    static int ScreenX(float x) { return static_cast<int>(320.0f + x); }
    static int ScreenY(float y) { return static_cast<int>(240.0f + y); }
};

namespace hudpkg
{
struct Builder;
}
// Where a driving gauge's arc goes (from the screen centre, y down): its ring's centre and size
// across, and the degrees of ring it covers anticlockwise from straight up: kRaceGaugeSweep (the
// left half, which the code's mask turns through 175 or 180 degrees) or kDragGaugeSweep (the 48 the
// code turns it through, the other way, on the one-player drag HUD).
struct ArcGaugeAt
{
    float x, y, size, sweep;
};
constexpr float kRaceGaugeSweep = 180.0f, kDragGaugeSweep = 48.0f;
// The nitrous gauge ("NOS_METER_GROUP": its arc, the used part over it and its lamp, white while
// the nitrous is used) and the speed-breaker meter ("Speedbreaker_Meter_Group", and its charge's
// bar where HudLayout puts it, a group of its own), in HudLayout's colours. The package's pack
// holds "GAUGE_ARC" (or "GAUGE_ARC_DRAG") and "HEAT_MASK_RIGHT". Each returns its arc's group.
uint32_t AddNitrousArcGauge(hudpkg::Builder &b, const ArcGaugeAt &at);
uint32_t AddSpeedBreakerArcGauge(hudpkg::Builder &b, const ArcGaugeAt &at);
// The speedometer ("SpeedometerGroup"): its three digits right to left from HudLayout's kOnesX at
// y, the units unitsDY below them. Returns its group.
uint32_t AddSpeedometerDigits(hudpkg::Builder &b, float y, float unitsDY);
// The drag HUD's arc and the mask over it.
std::vector<TextureDesc> DragArcGaugeTextures();
// Where a turbo gauge goes (from the screen centre, y down): its needle's pivot, its scale's size
// across about the pivot, the needle's length and width; the texture of its scale (a resource
// added to the package) and the package resource its needle takes. Without a texture the scale
// takes the needle's resource: the race HUD's resources give both the custom look's.
struct TurboGaugeAt
{
    float x, y, dialSize, needleLength, needleWidth;
    const char *dial;
    uint16_t needleResource;
};
// The turbo gauge ("TURBO_GROUP": its scale "TURBO_LINES" and its needle "3rdperson_TurboDial" in
// HudLayout's kNeedleRGB, pointing out of the pivot, which the code turns by the boost), the group
// moving wideShift along x in wide screen. Hidden at the start: the HUD shows it for a car with
// forced induction only.
void AddTurboGauge(hudpkg::Builder &b, const TurboGaugeAt &at, float wideShift);
// The turbo gauge's scale, kTurboDialTexture for the races' needle (0 PSI straight right, the
// boost up to 45 degrees above it) and kDragTurboDialTexture for the drag races' (0 PSI down and
// to the left, 125 degrees clockwise from the right, the boost up to 35 degrees towards straight
// down): the arc the needle sweeps, the vacuum's half in kDialFaceRGB and the boost's in
// kTurboBoostRGB, a mark at 0 PSI; transparent elsewhere.
constexpr const char *kTurboDialTexture = "TURBO_DIAL", *kDragTurboDialTexture = "TURBO_DIAL_DRAG";
TextureDesc TurboDialTexture(bool drag);

FngPackage HudSingleRacePackage();
// The English texts of the race HUD's labels: the speed and distance units, the countdown's "GO!",
// the race information's, the leaderboard's states and the race-over, lap, split, time and knock-out messages,
// the centre messages that events post (a perfect launch, a lost route, a milestone at stake, the
// infractions) and the pop-ups' titles.
std::vector<std::pair<uint32_t, std::string>> HudLabels();
// "HUD_PursuitTest.fng" for the pursuit elements' and the menu zone trigger's tests: the objects
// each of them finds or registers (the pursuit board, milestone board, heat meter, pop-ups,
// infractions, radar detector, engage prompts), each with the scripts it sets; the pursuit board,
// cool-down meter, backup timer, milestone board, heat meter, pop-ups, infractions and radar
// detector are the disc's own (HudSingleRacePackage).
FngPackage HudPursuitPackage();
// The quick race's minimap, "MINI_MAP_QR_1_0": calibration and the tiles. Its map square's
// upper-left is (kUpperLeftX, kUpperLeftY) on the map plane (z, -x), kWidth metres across, so the
// race's start (z = 40, x = 0) lies at (0.30, 0.70) on chop 42. Each of the 8 x 8 tiles is its
// eighth of the city's map (support/track_map_writer.h: the ground and the streets, one 100 m
// block a tile), kTileTexels a side.
struct QuickRaceMiniMap
{
    static constexpr const char *kName = "MINI_MAP_QR_1_0";
    static constexpr const char *kFile = "TRACKS\\L2RA\\MINI_MAP_QR_1_0.BIN";
    static constexpr float kUpperLeftX = -200.0f, kUpperLeftY = -240.0f, kWidth = 800.0f;
    static constexpr int kStartChop = 42;
    static constexpr uint16_t kTileTexels = 64;
};
// The picture of one tile of the city's map: chop n's eighth of the map square.
GXRgbaImage CityMiniMapTile(int chop);
// The quick race's minimap file: its 64 tiles.
std::vector<uint8_t> QuickRaceMiniMapFile();
// The city's one map, the quick race's tiles on its calibration, under another map's name: the
// map the HUD loads is named by what it shows (free roam, a pursuit race's region, a race's event),
// and all of them are this city. The names free roam and the pursuit races ask for by the career's
// bin or the race's region:
constexpr const char *kCityRoamingMiniMaps[3] = {"MINI_MAP", "MINI_MAP_UNLOCK_1", "MINI_MAP_UNLOCK_2"};
std::vector<uint8_t> CityMiniMapFile(const std::string &name);
// A race's map name: "MINI_MAP_" and its event ID in capitals with '_' for '.' ("MINI_MAP_CR_1_0").
std::string RaceMiniMapName(const std::string &eventID);
// A map's file below the disc's root: "TRACKS/L2RA/<name>.BIN".
std::filesystem::path MiniMapFilePath(const std::string &name);
// The two-player HUDs "HUD_Player1.fng" (the upper view) and "HUD_Player2.fng" (the lower), each in
// its half of the screen, about the view's centre (CentreY): the speedometer's digits and units at
// the left and the nitrous gauge beside them, the tachometer's bar (kBarRGB, kBarW long at full
// revs, from kBarX) with the gear above it at the right, the countdown and the message in the
// middle, the two racers' rows and the race information at the top left, and for a car with forced
// induction the turbo gauge above the bar. Their texture pack "GLOBAL\HUDTEXSPLIT.BIN" holds the
// race HUD pack's textures and the turbo's dial.
struct SplitScreenHudLayout
{
    // The view's centre in the package's units: the front end draws its 480 rows 0.9 of the frame
    // tall about the screen's centre, so a view's centre 120 pixels off it lies 133.3 units off.
    static float CentreY(int player);
    static constexpr float kDigitsDY = 50.0f;
    static constexpr float kBarX = 140.0f, kBarW = 140.0f, kBarH = 10.0f, kBarDY = 80.0f;
    static constexpr uint8_t kBarRGB[3] = {250, 200, 40};
    static constexpr float kCountdownDY = -20.0f, kMessageDY = 20.0f;
    static constexpr float kBoardDY = -112.0f;
    // The nitrous gauge (the race HUD's arc and lamp, kNosRingSize across) right of the speedometer.
    static constexpr float kNosX = -140.0f, kNosDY = 40.0f, kNosRingSize = 100.0f;
    // The turbo gauge (a car with forced induction only): its needle's pivot at (kTurboX, the
    // view's centre + kTurboDY) above the tachometer's bar, its scale kTurboDialSize across.
    static constexpr float kTurboX = 165.0f, kTurboDY = 30.0f, kTurboDialSize = 56.0f;
    static constexpr float kTurboNeedleLength = 22.0f, kTurboNeedleWidth = 3.0f;
    static const char *Package(int player);
};
FngPackage HudSplitScreenPackage(int player);
TexturePackDesc HudSplitScreenTexturePack();
// The two-player drag HUDs "HUD_Drag_Player1.fng" and "HUD_Drag_Player2.fng", each in its view as
// the split HUDs are: the speedometer, the nitrous gauge, the countdown and the message where those
// have them; the drag tachometer a bar (SplitScreenHudLayout's, over its track "TAC_Lines_7500" in
// kTrackRGB) with the gear above its middle and the shift light (the one-player drag HUD's pulses)
// above its right end; the shift's rating kShiftMessageDY below the view's centre; the engine-heat
// bar and its light left of the tachometer; the turbo gauge above the bar, its needle turning as
// in the one-player drag. Their pack "GLOBAL\HUDTEXDRAGSPLIT.BIN" holds the split pack's textures,
// the drag gauges' plain texture and the drag's turbo dial.
struct SplitScreenDragHudLayout
{
    static constexpr uint8_t kTrackRGB[3] = {200, 60, 200};
    static constexpr float kShiftLightSize = 14.0f, kShiftLightDY = 2.0f; // from the gear's line
    static constexpr float kShiftMessageDY = 64.0f;
    static constexpr float kHeatX = 124.0f, kHeatDY = 60.0f, kHeatW = 8.0f, kHeatH = 40.0f;
    // The turbo gauge's pivot (SplitScreenHudLayout's sizes), its scale down to the left of it.
    static constexpr float kTurboX = 200.0f, kTurboDY = 10.0f;
    static const char *Package(int player);
};
FngPackage HudDragSplitScreenPackage(int player);
TexturePackDesc HudDragSplitScreenTexturePack();
// "HUD_Drag.fng" for the drag gauges' tests: the shift light, overheat group and shift message,
// the engine-heat light and bar, the nitrous icon (0x27DDF583), each with its scripts.
FngPackage HudDragPackage();
// The HUD font chunk (0x30201) after a padding chunk, its data 16-byte aligned.
std::vector<uint8_t> HudFontChunk();
// The race HUD's pack: the font's texture.
TexturePackDesc HudRaceTexturePack();
// The custom look index's streaming textures: "%d_LINES_%2.2d" of each scale, "TACH_FILL_%2.2d",
// "TURBO_LINES_%2.2d", "TACH_NEEDLE_%2.2d", "TURBO_NEEDLE_%2.2d": the stock look 0's fill and
// needles white; every other look's scales and fill tinted its own colour (look 1 sky blue, 2
// silver, and so on in turn).
TexturePackDesc HudCustomTexturePack(int index);
constexpr int kHudCustomLooks = 11; // "GLOBAL\HUDS_Custom_00.bin" to "..._10.bin"
// "Pause_Main.fng": the pause menu's icon row about the screen's centre (the master, the scroll
// region kPauseRegionWidth wide, ten numbered images kPauseIconSize square of the HUD pack's white
// "PAUSE_ICON", each a button whose press goes on to the menu, hidden until the menu places it and
// gives it its entry's icon), its title strings, the object whose
// "FORWARD" ends in "EXIT_COMPLETE", and the pad's left, right, back and start handed to the menu.
struct PauseLayout
{
    static constexpr float kPauseRegionWidth = 350.0f;
    static constexpr float kPauseIconSize = 64.0f;
    static constexpr const char *kIconTexture = "PAUSE_ICON";
    // The icons the menu's entries show, in the HUD's texture pack (PauseIconTextures): a disc of
    // the entry's colour with its glyph in white, under the menu's orange.
    static constexpr uint32_t kResumeIcon = 0x12BB5EA2;
    static constexpr uint32_t kRestartIcon = 0xB295A6B6;
    static constexpr uint32_t kTuningIcon = 0x483238FD;
    static constexpr uint32_t kOptionsIcon = 0x520DE4E3;
    static constexpr uint32_t kQuitIcon = 0x4C9E34E6;
    static constexpr uint32_t kFreeRoamIcon = 0x56FFBD2C;
};
FngPackage PauseMainPackage();
std::vector<TextureDesc> PauseIconTextures();
// What the pause menu and the in-game dialog box draw from, in every race HUD's texture pack: the
// menu's icons, the dialog's panels by its kind, the options' category icons and the backdrop that
// dims the paused street.
std::vector<TextureDesc> PauseMenuTextures();
// "InGameBackground.fng": the backdrop that the first screen pushed in a race brings behind it, one
// image (0x2716CDBF, the object the reputation sheets hide for their tutorial movies) in kRGB at
// kAlpha (its texture, the race HUD pack's kTexture, blends), which dims the paused world; no pads,
// no screen. It covers the whole frame (kFngWholeFrameWidth by kFngWholeFrameHeight): the world
// under it stays full width in wide screen, where 720 would stop 50 pixels short of each side.
struct InGameBackgroundLayout
{
    static constexpr float kWidth = kFngWholeFrameWidth, kHeight = kFngWholeFrameHeight;
    static constexpr uint32_t kBackdrop = 0x2716CDBF;
    static constexpr const char *kTexture = "INGAME_BACKDROP"; // the race HUD pack's, blended
    static constexpr uint8_t kRGB[3] = {0, 0, 0};
    static constexpr uint8_t kAlpha = 128;
};
FngPackage InGameBackgroundPackage();
// "Pause_Performance_Tuning.fng": the tuning screen's seven rows down the screen, each a name and
// a value string and the two bars of its slider meeting at kMiddleX (each bar a grey base and a
// fill of its own colour, kBarLength long: the left one's size is negative, so its top-left is the
// middle too; a fill lies on its base, centred), its group; each name a button lit while it has the focus; the setting's name, seven
// help lines that the screen's messages show and hide, "LEAVE_SCREEN" answered with "EXIT_COMPLETE" at once, and every pad message the
// screen answers passed on to it. Row n's bars have their top at kFirstRowY + (n - 1) * kRowStep.
struct TuningLayout
{
    static constexpr float kMiddleX = 60.0f;
    static constexpr float kFirstRowY = -110.0f;
    static constexpr float kRowStep = 36.0f;
    static constexpr float kBarLength = 82.0f;
    static constexpr uint32_t kHelpWidth = 560; // the help's lines, in pixels
    static constexpr uint8_t kFocusRGB[3] = {255, 200, 40}; // the focused row's name
    static constexpr uint8_t kGreyRGB[3] = {120, 120, 130};  // the name of a row the car cannot tune
    static constexpr float kBarHeight = 8.0f;
    static constexpr float kBaseMargin = 4.0f; // a base's grey above and below its fill
    static constexpr uint8_t kLeftFillRGB[3] = {40, 120, 255};
    static constexpr uint8_t kRightFillRGB[3] = {255, 140, 0};
    static constexpr uint8_t kBaseRGB[3] = {70, 70, 70};
};
FngPackage PausePerformanceTuningPackage();
// The HUD's pad mappings ("hud" and "hud_analog"): Start requests the pause, the cross's up
// engages, its down the reputation sheet, its left the world map and its right the phone (the main
// stick's left and right in "hud_analog", whose cross steers).
ControllerCollections HudControls();
// "GLOBAL\INGAMEB.LZC" (the font, the race HUD, the in-game backdrop, the pause menu and its tuning
// screen, the dialog box
// and the card screen over the game, the end-of-race
// screens, the screens a pursuit leaves, the arrest cut-scenes' directory and cameras), the arrest
// scenes' files, "GLOBAL\HUDTEXRACE.BIN",
// "GLOBAL\HUDS_Custom_00.bin" (with the map texture "MINI_MAP_QR_1_0"), the other looks' packs to
// "..._10.bin" and the minimap files of
// the quick race and of kCityRoamingMiniMaps under root.
bool WriteHudDiscFiles(const std::filesystem::path &root, std::string *error);
} // namespace testsupport
