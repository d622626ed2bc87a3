#pragma once
// The garage's customisation packages on the synthesised disc, stored and appended to the bundle
// "FRONTEND\FRONTA.BUN" that the card screens' writer made: "MyCarsManager.fng" (the ten cells
// "CAR_ICON_1".."CAR_ICON_10" on a 5 x 2 grid, buttons in reading order, the highlighted entry's
// name, place and button help), the showcase ("Showcase.fng"), the main and category screens
// ("CustomizeMain.fng", "CustomizeCategory.fng", "CustomizeGenericTop.fng": a row of "option_1"..
// icons), the parts screen ("CustomizeParts.fng": the same row), the rims, spoilers and decals
// ("Rims.fng", "Spoilers.fng", "Decals.fng": the row and a filter stepped with the triggers), the
// performance levels ("CustomizePerformance.fng": the row, rating bars and description lines), the
// racing numbers ("Numbers.fng"), the custom HUD and its colours ("CustomHUD.fng",
// "CustomHUDColor.fng": the row, the HUD's preview, the colour swatches), the paint screen ("Paint.fng": a grid of swatches) and the cart
// ("ShoppingCart.fng", "ShoppingCart_QR.fng": a panel over the screen beneath, four rows of name,
// price, tick and trade-in and the header's totals); each but the main screen, My Cars, the showcase, the numbers and the quick
// race's cart also as its back room's twin ("..._BACKROOM.fng").
// Every package reports "INIT_COMPLETE" as it starts, turns its input on and answers
// "LEAVE_SCREEN" with "EXIT_COMPLETE". The places and colours are below, for the program tests
// that check the frames.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

namespace customizedisc
{
// Screen pixels (640 x 480 from the top left): the car grid's cells, each an image of kCellW x
// kCellH shown while the cell has an entry, in its entry's icon: a car's maker logo (the disc has
// only the generic one, kCarIconRGB) or the add entry's (kAddIconRGB); the highlighted cell
// shows it lit, the others dimmed by kMyCarsCellDim.
constexpr int kCellLeft = 40;
constexpr int kCellTop = 120;
constexpr int kCellStepX = 60;
constexpr int kCellStepY = 50;
constexpr int kCellW = 50;
constexpr int kCellH = 40;
constexpr uint8_t kMyCarsCellDim[3] = {90, 90, 90};
constexpr uint8_t kMyCarsCellLit[3] = {255, 255, 255};
constexpr uint8_t kCarIconRGB[3] = {230, 60, 40};
constexpr uint8_t kAddIconRGB[3] = {60, 110, 230};
// The parts screen's mark on the highlighted part (installed: a tick; in the cart: the cart's
// colour) top right, and the cart's tick boxes (ticked, unticked) beside its rows.
constexpr int kPartMarkX = 560, kPartMarkY = 40, kPartMarkSize = 32;
constexpr uint32_t kTickTexture = 0x696ae039, kInCartTexture = 0x1a777e25, kUntickedTexture = 0xe719881c;
constexpr uint8_t kTickRGB[3] = {60, 200, 90};
constexpr uint8_t kInCartRGB[3] = {240, 170, 30};
constexpr uint8_t kUntickedRGB[3] = {90, 90, 90};
constexpr const char *kCarIconTexture = "GENERIC_LOGO_128";
constexpr uint32_t kAddIconTexture = 0x91D3A6BA;
// Below the grid: the highlighted entry's name (a car's, or the add entry's kAddCarText), then
// its place among the entries ("1 OF 2"); along the top, what the pad's buttons do for it.
constexpr uint32_t kMyCarsName = 0xB271B295;
constexpr uint32_t kMyCarsPosition = 0x6F25A248;
constexpr uint32_t kMyCarsCount = 0xB2037BDC;
constexpr uint32_t kMyCarsHelp = 0xBFA25765;
constexpr int kNameX = 40, kNameY = 222;
constexpr int kCountX = 40, kCountY = 250, kCountOfDX = 18, kCountNumDX = 46;
constexpr int kHelpX = 20, kHelpY = 20;
// The showcase ("Showcase.fng"): its title where My Cars' help is, and its help low on the left.
constexpr int kShowcaseHelpX = 20, kShowcaseHelpY = 400;
constexpr const char *kAddCarText = "ADD A CAR";
constexpr const char *kHelpAddText = "A ADD A CAR   B BACK";
constexpr const char *kHelpCarText = "A CUSTOMIZE   X SHOWCASE   C-STICK UP DELETE";
// The category screens' option name, from the left under the title's column.
constexpr int kIconTitleX = 20, kIconTitleY = 370;
// The screens' title ("customize", "door positions"), from the left in the same column, so the
// longest stays on the screen.
constexpr uint32_t kScreenTitle = 0xb71b576d;
constexpr int kScreenTitleX = kIconTitleX, kScreenTitleY = 40;
// The paint screen ("Paint.fng"): the finish's name centred above the swatches, between its
// arrows; the swatches, kPaintColumns a row from the top left, each in its paint's colour; the
// highlighted swatch's place among them ("1 OF 6") below.
constexpr uint32_t kPaintFilterName = 0x78008599;
constexpr uint32_t kPaintFilterArrowLeft = 0x2c3cc2d3, kPaintFilterArrowRight = 0x53639a10;
constexpr int kPaintFilterX = 320, kPaintFilterY = 306;
constexpr int kPaintSwatches = 80, kPaintColumns = 20;
constexpr int kPaintLeft = 40, kPaintTop = 334, kPaintStep = 28, kPaintSwatchSize = 22;
constexpr int kPaintCountX = 40, kPaintCountY = 440, kPaintHelpX = 400;
constexpr uint32_t kPaintSwatchTexture = 0xc6afdd7e; // "BASEPOLY"
// The swatch's top-left corner, for swatch 1 to 80.
constexpr int PaintSwatchX(int n)
{
    return kPaintLeft + kPaintStep * ((n - 1) % kPaintColumns);
}
constexpr int PaintSwatchY(int n)
{
    return kPaintTop + kPaintStep * ((n - 1) / kPaintColumns);
}
// The cart's panel, over the whole of the screen that opened it.
constexpr uint8_t kCartPanelRGB[3] = {24, 32, 56};
// The item screens' career status of the highlighted part, left of its mark: a padlock while it
// is locked, a star while it is new (its textures'), nothing otherwise.
constexpr uint32_t kCareerStatusIcon = 0xcffb7033, kCareerLockedTexture = 0xf0574bb2,
                   kCareerNewTexture = 0xcffb7033, kCareerIconFlashScript = 0x0280164f;
constexpr int kStatusIconX = 516;
constexpr uint8_t kCareerLockedRGB[3] = {200, 200, 210};
constexpr uint8_t kCareerNewRGB[3] = {250, 210, 40};
// The item screens' filter above the option's name: the rims' size ("17\""), the spoilers' style,
// the decals' variant, centred.
constexpr uint32_t kRimSizeText = 0xe6782841, kSpoilerFilterName = 0x78008599, kDecalVariantName = 0x889bacb6;
constexpr int kItemFilterX = 320, kItemFilterY = 340;
// The performance screen: the three ratings (acceleration, handling, top speed) as bars from the
// left, each a base with the previewed rating's bar and the stable's rating over it; beside them
// the level's description lines, each after its bullet, with its logo on the right.
constexpr int kPerfLabelX = 40, kPerfBarX = 220, kPerfBarW = 160, kPerfBarH = 10;
constexpr int kPerfLineX = 416, kPerfLogoX = 600;
constexpr uint8_t kPerfBaseRGB[3] = {60, 60, 60};
constexpr uint8_t kPerfPreviewRGB[3] = {240, 150, 30};
constexpr uint8_t kPerfFillRGB[3] = {80, 170, 240};
constexpr int PerfBarY(int n) // n from 1
{
    return 90 + 30 * (n - 1);
}
constexpr int PerfLineY(int n) // on the bars' rows
{
    return PerfBarY(n) - 6;
}
// The custom HUD screens ("CustomHUD.fng", "CustomHUDColor.fng"): the preview's layers, hidden
// until the screen gives them their textures, the colour swatches down the right and the cursor.
constexpr uint32_t kHudPreviewGroup = 0xdee8632b, kHudTachFill = 0x05d19f25, kHudTachLines = 0xc0721eb9,
                   kHudTurboLines = 0xc62ad685, kHudOtherLines = 0xb8f1f802, kHudTachNeedle = 0xd312f0cb,
                   kHudTurboNeedle = 0x8fe2a217, kHudTurboGroup = 0xc5d551b7, kHudColorCursor = 0xb893252a;
constexpr int kHudPreviewX = 240, kHudPreviewY = 120, kHudPreviewSize = 120;
constexpr int kHudColorSwatches = 12, kHudColorX = 600, kHudColorTop = 80, kHudColorStep = 22, kHudColorSize = 16;
// The cursor, a square kHudColorCursorGap left of the chosen swatch; the screen offsets it from the
// swatch by (kHudColorCursorOffsetX, kHudColorCursorOffsetY).
constexpr int kHudColorCursorSize = 8, kHudColorCursorGap = 12;
constexpr int kHudColorCursorOffsetX = 69, kHudColorCursorOffsetY = 56;
// The racing numbers ("Numbers.fng"): the left and the right digit side by side in their group.
constexpr uint32_t kNumbersLeftDigit = 0x2a08ba92, kNumbersRightDigit = 0x1a88dc05, kNumbersPair = 0x7a8355d9;
constexpr int kNumbersX = 300, kNumbersY = 330, kNumbersStep = 40;
constexpr float kNumbersScale = 2.0f;
constexpr uint8_t kNumbersPlate[3] = {24, 24, 40};
// The first rim brand's icon: a wheel in its colour (the others shade from it).
constexpr uint8_t kRimBrandRGB[3] = {200, 170, 40};
// Rim paint asked for while the car wears its stock rims.
constexpr uint32_t kStockRimsAlertLabel = 0xbdb19a9f;
constexpr const char *kStockRimsAlertText = "PUT AFTERMARKET RIMS ON YOUR CAR BEFORE YOU PAINT THEM.";
// The back room's screens, where reward markers pay: from the left on the ground right of the
// filter (the paint screen's at the top right, clear of its swatches), the name of the marker the
// screen's category takes ("ENGINE MARKERS") and below it two labelled counts: on an item screen
// "COST" (the markers one item costs) and "HELD" (the markers of that kind held), on a category
// menu "HELD" and "TOTAL" (every customise marker held).
constexpr uint32_t kMarkerName = 0x63ca8308, kMarkerCost = 0x23d918fe, kMarkersOwned = 0x83e3cd39;
constexpr int kMarkersX = 420, kMarkersY = 316, kPaintMarkersY = 70;
constexpr int kMarkersRowDY = 22, kMarkersCountDX = 54, kMarkersSecondDX = 90;
// The cell's top-left corner, for cell 1 to 10.
constexpr int CellX(int cell)
{
    return kCellLeft + kCellStepX * ((cell - 1) % 5);
}
constexpr int CellY(int cell)
{
    return kCellTop + kCellStepY * ((cell - 1) / 5);
}
} // namespace customizedisc

// Appends the package chunks to "FRONTEND\FRONTA.BUN" under dir (written before), each on 4 bytes;
// false with error set when the bundle cannot be read or written.
bool AppendFrontEndPackages(const std::string &dir, const std::vector<std::vector<uint8_t>> &packages,
                            std::string *error);
// The My Cars icons' textures, for the front end's texture pack.
std::vector<TextureDesc> MyCarsIconTextures();
// The branches' option icons in the front room and the paint swatches' white texture, for the
// front end's pack.
std::vector<TextureDesc> CustomizeIconTextures();
// The main screen's, the parts and visual branches' option names and the main screen's title,
// the paint finishes, My Cars' add entry and button help.
std::vector<std::pair<uint32_t, std::string>> CustomizeLabels();
// Appends the customisation packages to that bundle.
bool WriteCustomizeDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
