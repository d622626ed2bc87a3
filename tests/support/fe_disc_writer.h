#pragma once
// The front end of the synthesised disc: "FRONTEND\FRONTB.LZC", a bundle with the front end's
// texture pack, the title font and two packages: "MainMenu.fng" (compressed: a full-screen
// background, a title showing a language label in the font, three buttons whose "HIGHLIGHT" and
// "UNHIGHLIGHT" scripts change their colour, stacked for the engine's up/down navigation, the
// first one current) and "Loading.fng" (stored); and "LANGUAGES\ENGLISH.BIN" holding the title's
// label. The colours and places are below, for the program tests that check the frames.
#include <cstdint>
#include <string>

namespace testsupport
{
namespace fedisc
{
// Screen pixels (640 x 480 from the top left) and colours.
constexpr uint8_t kBackground[3] = {30, 60, 140};
constexpr uint8_t kTitle[3] = {255, 220, 40};
constexpr uint8_t kButton[3] = {120, 120, 120};
constexpr uint8_t kHighlight[3] = {230, 40, 40};
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 40;
constexpr int kButtonTop[3] = {200, 260, 320}; // x 220..420
constexpr int kTitleRow = 96;                  // y 96..112, glyph boxes from x 248
constexpr uint32_t kTitleLabel = 0x5A1E0001;
constexpr const char *kTitleText = "CITY DRIVE";
} // namespace fedisc

// False with a message naming the file when one cannot be written.
bool WriteFrontEndDisc(const std::string &dir, std::string *error);
} // namespace testsupport
