#pragma once
// The end-of-race screens' packages as the synthesised disc and their tests carry them:
// "InGamePhotoMaster.fng" (the photo image, the continue button, the speed-trap badge, the four
// card groups with their result and cash strings and button legends, each hidden until its
// "APPEAR") and "PostRace_Results.fng" (11 numbered lines of three columns, the title, headers,
// racer name, view caption, continue button, button bar and the input blocker). Each object has
// the scripts its screen sets; the continue buttons' scripts end the screen with "EXIT_COMPLETE".
// PostRaceLayout says what each draws where (screen pixels of the 640 x 480 frame): a backing of
// its own colour.
#include "support/fng_writer.h"
#include "support/render_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct PostRaceLayout
{
    // The photo-finish card's backing, centred at (kCardX, kCardY), kCardW x kCardH, in the top left
    // corner clear of the results table and its racer's name: the photo in a strip along its top,
    // its texts centred on it in lines LineStep apart from CardLineY(0) (the booths' four from
    // CardLineY(-1)), all of them on the backing.
    static constexpr float kCardX = -150.0f, kCardY = -180.0f, kCardW = 300.0f, kCardH = 120.0f;
    static constexpr uint8_t kCardRGB[3] = {240, 150, 20};
    static float CardLineY(int line) { return kCardY - 12 + LineStep() * static_cast<float>(line); }
    // The card's button legend on its strip, centred at (kLegendX, kLegendY) over the card's bottom
    // edge, above the results table and clear of the racer's name between them: a race's card
    // takes accept, the results and the restart, a speed trap's accept alone.
    static constexpr float kLegendX = -40.0f, kLegendY = -112.0f, kLegendW = 540.0f, kLegendH = 24.0f;
    static constexpr uint8_t kLegendRGB[3] = {20, 20, 20};
    static constexpr const char16_t *kRaceLegend = u"A CONTINUE   Y RESULTS   C-STICK UP RESTART";
    static constexpr const char16_t *kTrapLegend = u"A CONTINUE";
    // The results table's backing, centred at (kTableX, kTableY), kTableW x kTableH: its title and
    // column headers at the top, then its kLines lines LineStep apart (a line of the HUD font),
    // their three columns centred at kColumnX, and the view button's caption at the bottom. The
    // racer's name (the racer views) stands above it. Wide enough for the statistics' longest
    // titles, centred in the first column.
    static constexpr float kTableX = 0.0f, kTableY = 80.0f, kTableW = 540.0f, kTableH = 320.0f;
    static constexpr uint8_t kTableRGB[3] = {30, 200, 90};
    static constexpr int kLines = 11;
    static constexpr float kColumnX[3] = {-170.0f, -50.0f, 130.0f};
    static constexpr float kTableDepth = 4.0f; // the texts' 1, or 2 in a group
    static float LineStep();
    static float LineY(int line) { return kTableY - kTableH / 2 + 6 + LineStep() * static_cast<float>(line + 1); }
    // The photos' colours, one a photo (kTollboothPhoto, kRivalPhoto, kRacePhoto), as the photo
    // strip along the card's top shows them: each kPhotoSize square, its colour above a finish
    // line of black and white squares, kFinishLineRows tall, along its bottom.
    static constexpr uint32_t kPhotoSize = 32, kFinishLineRows = 8;
    static constexpr uint8_t kTollboothPhotoRGB[3] = {40, 90, 230};
    static constexpr uint8_t kRivalPhotoRGB[3] = {200, 30, 200};
    static constexpr uint8_t kRacePhotoRGB[3] = {20, 200, 210};
    static constexpr uint32_t kContinueScript = 0x0013C37B; // the card's
    static constexpr uint32_t kResultsContinueScript = 0x001335F0;
};

FngPackage PhotoFinishPackage();
FngPackage PostRaceResultsPackage();
// The photo-finish card's streamed pack "GLOBAL\HUDTEXTURESPHOTOFINISH.BIN": one photo of its own
// colour, with its finish line, for each photo name the races give.
TexturePackDesc PhotoFinishTexturePack();
// The English texts of the results table's labels: its title, headers, view captions (each names
// the view its button brings), the states a row shows instead of a time, and the racer views'
// statistics and lap views.
std::vector<std::pair<uint32_t, std::string>> PostRaceLabels();
} // namespace testsupport
