#pragma once
// The end-of-race screens' packages as the synthesised disc and their tests carry them:
// "InGamePhotoMaster.fng" (the photo image, the continue button, the speed-trap badge, the four
// card groups with their result and cash strings) and "PostRace_Results.fng" (11 numbered lines
// of three columns, the title, headers, racer name, view caption, continue button, button bar and
// the input blocker). Each object has the scripts its screen sets; the continue buttons' scripts
// end the screen with "EXIT_COMPLETE". PostRaceLayout says what each draws where (screen pixels of
// the 640 x 480 frame): a backing of its own colour.
#include "support/fng_writer.h"

#include <cstdint>

namespace testsupport
{
struct PostRaceLayout
{
    // The photo-finish card's backing, centred at (kCardX, kCardY), kCardW x kCardH.
    static constexpr float kCardX = 0.0f, kCardY = -120.0f, kCardW = 300.0f, kCardH = 120.0f;
    static constexpr uint8_t kCardRGB[3] = {240, 150, 20};
    // The results table's backing.
    static constexpr float kTableX = 0.0f, kTableY = 110.0f, kTableW = 400.0f, kTableH = 150.0f;
    static constexpr uint8_t kTableRGB[3] = {30, 200, 90};
    static constexpr int kLines = 11;
    // Apart by more than the HUD font's height, so that a row's text never overlaps the next one's.
    static constexpr float kLineStep = 18.0f;
    static constexpr uint32_t kContinueScript = 0x0013C37B; // the card's
    static constexpr uint32_t kResultsContinueScript = 0x001335F0;
};

FngPackage PhotoFinishPackage();
FngPackage PostRaceResultsPackage();
} // namespace testsupport
