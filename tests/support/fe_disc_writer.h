#pragma once
// The front end of the synthesised disc: "FRONTEND\FRONTB.LZC", a bundle with the front end's
// texture pack, the title font and its packages: "MainMenu.fng" (compressed: no background, so
// the garage shows behind it; a title showing a language label in the font; six option buttons
// "OPTION_1".. down the left side whose "HIGHLIGHT" and "UNHIGHLIGHT" scripts change their colour,
// stacked for the engine's up/down navigation, the first one current, each with its name string
// "OPTION_NAME_<n>"), "Loading.fng" (stored), and the empty "GarageMain.fng" and
// "MainMenu_Sub.fng"; "LANGUAGES\ENGLISH.BIN" holding the title's and the options' labels; and the
// garage: its backdrop file (two "BACKDROP" solids, a floor and a wall, with their textures) and
// the "frontend" camera collections of the main front end. The colours and places are below, for
// the program tests that check the frames.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
namespace fedisc
{
// Screen pixels (640 x 480 from the top left) and colours.
constexpr uint8_t kBackground[3] = {30, 60, 140};
constexpr uint8_t kTitle[3] = {255, 220, 40};
constexpr uint8_t kButton[3] = {120, 120, 120};
constexpr uint8_t kHighlight[3] = {230, 40, 40};
constexpr uint8_t kOptionText[3] = {255, 255, 255};
constexpr int kNumOptions = 6;
constexpr int kButtonLeft = 40;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 36;
constexpr int kButtonTop[kNumOptions] = {120, 168, 216, 264, 312, 360}; // x 40..240
constexpr int kTitleRow = 40;                                           // y 40..56, glyph boxes from x 40
constexpr int kTitleX = 40;
// The garage behind the menu: the floor's and the wall's colours.
constexpr uint8_t kBackdropFloor[3] = {200, 120, 40};
constexpr uint8_t kBackdropWall[3] = {40, 160, 90};
constexpr const char *kGarageBackdropFile = "FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN";
// The main front end's camera: orbit (degrees from straight down, degrees round z, metres), field
// of view (degrees) and the height it looks at (metres above the turntable).
constexpr float kGarageCameraVertical = 100.0f;
constexpr float kGarageCameraHorizontal = 30.0f;
constexpr float kGarageCameraRadius = 9.0f;
constexpr float kGarageCameraFov = 50.0f;
constexpr float kGarageCameraLookAtZ = 0.8f;
constexpr uint32_t kTitleLabel = 0x5A1E0001;
constexpr const char *kTitleText = "CITY DRIVE";
} // namespace fedisc

class VaultSchema;
class VaultDesc;
// The garage's camera fields of the "frontend" class and the main front end's camera views (the
// entry and final views and the main menu's), into the database vault.
void AddGarageCameraAttributes(VaultSchema &schema, VaultDesc &db);

// The main front end's backdrop file: the textures, then the solids "BACKDROP_FLOOR" and
// "BACKDROP_WALLS" (the 128-byte alignment of the solid list kept from the file's start).
std::vector<uint8_t> GarageBackdropFile();

// False with a message naming the file when one cannot be written.
bool WriteFrontEndDisc(const std::string &dir, std::string *error);
} // namespace testsupport
