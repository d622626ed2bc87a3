#pragma once
// The garage's customisation packages on the synthesised disc, stored and appended to the bundle
// "FRONTEND\FRONTA.BUN" that the card screens' writer made: "MyCarsManager.fng" (the ten cells
// "CAR_ICON_1".."CAR_ICON_10" on a 5 x 2 grid, buttons in reading order), the main and
// category screens ("CustomizeMain.fng", "CustomizeCategory.fng", "CustomizeGenericTop.fng": a
// row of "option_1".. icons), the parts screen ("CustomizeParts.fng": the same row) and the cart
// ("ShoppingCart.fng", "ShoppingCart_QR.fng": four rows of name, price, tick and trade-in and the
// header's totals). Every package reports "INIT_COMPLETE" as it starts, turns its input on and
// answers "LEAVE_SCREEN" with "EXIT_COMPLETE". The places and colours are below, for the program
// tests that check the frames.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
namespace customizedisc
{
// Screen pixels (640 x 480 from the top left): the car grid's cells, each the text "CAR" in the
// title font (white glyph boxes 10 x 16, 16 apart) shown while the cell has an entry.
constexpr int kCellLeft = 40;
constexpr int kCellTop = 120;
constexpr int kCellStepX = 60;
constexpr int kCellStepY = 50;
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
// The main screen's and the parts branch's option names and the main screen's title.
std::vector<std::pair<uint32_t, std::string>> CustomizeLabels();
// Appends the customisation packages to that bundle.
bool WriteCustomizeDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
