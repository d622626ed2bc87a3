#pragma once
// The loading and movie-screen packages of the synthesised disc. In the global bundle, which stays
// while the front end's bundles go: "Loading_Tips.fng" (a purple backdrop, the tip's header and
// description strings, the tip panel that appears with the tip, the accept prompt that the screen
// shows once the player may go on) and "Loading_Controller.fng" (a green backdrop and the layout
// panel, yellow, with the layout's picture on it, moved off the screen by its "HIDE" and back by
// its "SHOW" once the picture has come), with their plain texture, the controller layouts'
// pictures (the pad and the wheel) and their font (the front end's typeface under a name of its
// own, so that a tip loading the game from the front end is read); beside them the fade below and
// the autosave icon (memcard_disc_writer.h), with its texture in their pack. Appended to the front
// end's "FRONTEND\FRONTA.BUN": the movie screens "FEAnyMovie.fng" and "FEAnyTutorial.fng", with
// the tutorial movies they play (boot_disc_writer.h). For the
// in-game bundle: "InGameAnyMovie.fng" and "InGameAnyTutorial.fng".
// Each movie package holds the movie object "Movie" and passes accept and start to its screen; the
// tutorial packages hold the four title strings. LoadingLabels are the tips' headers and
// descriptions (the description wrapped short of the screen's edges), the accept prompt and the
// tutorials' titles for the language file. ("Loading.fng" is the front end's, fe_disc_writer.h.)
#include "support/fng_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
namespace loadingdisc
{
// Screen pixels (640 x 480 from the top left) and colours.
constexpr uint8_t kControllerBackground[3] = {20, 110, 70};
constexpr uint8_t kControllerPanel[3] = {240, 200, 30};
constexpr uint8_t kTipsBackground[3] = {90, 30, 110};
constexpr uint8_t kTipsPanel[3] = {230, 230, 230};
// The controller layout's and the tip's panel: top-left corner and size.
constexpr int kPanelLeft = 220;
constexpr int kPanelTop = 160;
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 120;
// The controller layout's picture on the panel, about the panel's centre (screen pixels), and its
// texture's size; the pad's colours: its body, sticks and d-pad, the C-stick, A and B, and the
// ring round the main stick when the player drives with it.
constexpr int kLayoutWidth = 160, kLayoutHeight = 100;
constexpr int kLayoutTexWidth = 64, kLayoutTexHeight = 64;
constexpr uint8_t kPadBody[3] = {60, 60, 80};
constexpr uint8_t kPadStick[3] = {170, 170, 180};
constexpr uint8_t kPadCStick[3] = {240, 210, 40};
constexpr uint8_t kPadA[3] = {40, 190, 90};
constexpr uint8_t kPadB[3] = {220, 50, 50};
constexpr uint8_t kPadHighlight[3] = {255, 255, 255};
// The tip's picture on its panel, about the panel's centre, and its texture's size; the picture's
// sky colour (its top rows).
constexpr int kTipPictureWidth = 180, kTipPictureHeight = 100;
constexpr int kTipTexWidth = 64, kTipTexHeight = 32;
constexpr uint8_t kTipSky[3] = {250, 150, 70};
// What the tips screen shows once the player may go on.
constexpr const char *kAcceptPromptText = "PRESS A TO CONTINUE";
} // namespace loadingdisc

// "FadeScreen.fng", the black that the fade events put over everything (in the global bundle, so
// that it shows in the front end and in a race): one image "BLACK" across the whole frame
// (kFngWholeFrameWidth by kFngWholeFrameHeight, wide screen's narrower view included) in kTexture of the loading
// screens' pack, which blends by the colour's alpha. "INIT" leaves it clear; "APPEAR" puts the
// black up at once and holds it; the fade with only the loading bar leaves it clear, and "HIDE"
// clears it at once; the three fade-outs take it from black to clear in kFadeOutTicks (1200 a
// second: 15, 30 and 45 frames at 60 a second). Each way off tells the screen at its end that
// controller errors may show again.
struct FadeScreenLayout
{
    static constexpr const char *kPackage = "FadeScreen.fng";
    static constexpr const char *kTexture = "FADE_SCREEN_BLACK";
    static constexpr float kWidth = kFngWholeFrameWidth, kHeight = kFngWholeFrameHeight;
    static constexpr uint32_t kBlack = 0x027FF2DC;             // "BLACK"
    static constexpr uint32_t kAppear = 0x5079C8F8;            // "APPEAR"
    static constexpr uint32_t kAppearLoadingBar = 0xD42290DD;  // only the loading bar
    static constexpr uint32_t kHide = 0x0016A259;              // "HIDE"
    static constexpr uint32_t kFadeOuts[3] = {0x014035FB, 0x0161A918, 0x01767F7E}; // "15_IN", "30_IN", "45_IN"
    static constexpr uint32_t kFadeOutTicks[3] = {300, 600, 900};
    static constexpr uint32_t kAllowControllerError = 0xC7D61AC7;
};
FngPackage FadeScreenPackage();

class ChunkWriter;
// The loading screens' texture pack and packages, written into the global bundle.
void WriteLoadingScreenChunks(ChunkWriter &w);
// Appends the front end's packages to "FRONTEND\FRONTA.BUN" under dir (written before) and writes
// the tutorial movies; false with error set when a file cannot be read or written.
bool WriteLoadingDiscFiles(const std::string &dir, std::string *error);
// The in-game movie packages for the in-game bundle.
std::vector<FngPackage> InGameMoviePackages();
// The label hash and English text of every tip's header and description and of the tutorials'
// titles.
std::vector<std::pair<uint32_t, std::string>> LoadingLabels();
} // namespace testsupport
