#pragma once
// The front end of the synthesised disc: "FRONTEND\FRONTB.LZC", a bundle with the front end's
// texture pack, the title font and its packages: "MainMenu.fng" (compressed: no background, so
// the garage shows behind it; a title showing a language label in the font; the icon carousel
// along the bottom, ten "option_<n>" images of which the six options' are each a disc of a colour
// of their own with the option's glyph in white (a chequered flag, a trophy, a stopwatch, a car, a
// player, a gear) above a band of the disc's colour across its foot, the highlighted option's name in "ICON_TITLE" above the row; the profile panel on the
// left, its name and the completion figures with their captions in "NAME_GROUP" and
// "GAME STATS GROUP"), "Loading.fng" (stored), and the empty "GarageMain.fng" and
// "MainMenu_Sub.fng"; "LANGUAGES\ENGLISH.BIN"
// holding the title's and the options' labels; "LANGUAGES\LANGUAGETEXTURES.BIN", the streamed
// pack of the language's pictures (the bill's busted stamp, the rival sheets' defeated stamp); and the garage: its backdrop file (two "BACKDROP"
// solids, a floor and a wall, with their textures) and the "frontend" camera collections of the
// main front end (the career safehouse's garage: support/safehouse_disc_writer.h; its car lot and its
// customisation shop: support/garage_rooms_disc_writer.h). The colours and
// places are below, for the program tests that check the frames.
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
constexpr uint8_t kOptionText[3] = {255, 255, 255};
constexpr int kNumOptions = 6;
constexpr int kOptionImages = kNumOptions + 4; // two book-ends at each end of the row
// The options' colours in the main menu's order with the memory card on: career, challenge, quick
// race, My Cars, profiles, options.
constexpr uint8_t kOptionColour[kNumOptions][3] = {{200, 40, 40}, {40, 200, 40},  {40, 40, 200},
                                                   {200, 200, 40}, {200, 40, 200}, {40, 200, 200}};
// The carousel: the highlighted option's centre and the icons' size; its neighbours shrink
// towards the row's ends, 59 apart at full size.
constexpr int kCarouselX = 320;
constexpr int kCarouselY = 400;
constexpr int kIconSize = 64;
constexpr int kIconTitleX = 240; // the highlighted option's name, its top-left
constexpr int kIconTitleY = 320;
// The profile panel: the name, then the figures in rows.
constexpr int kPanelX = 40;
constexpr int kProfileNameY = 80;
constexpr int kPanelFiguresY = 110;
constexpr int kPanelRow = 20;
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
// Quick play's brief: its camera's orbit radius and the point it looks at (metres, the
// turntable's frame), which put the car on the right of the picture, below the brief's list.
constexpr float kQuickPlayBriefCameraRadius = 11.5f;
constexpr float kQuickPlayBriefLookAt[3] = {-1.8f, 1.8f, 0.6f};
constexpr uint32_t kTitleLabel = 0x5A1E0001;
constexpr const char *kTitleText = "CITY DRIVE";
} // namespace fedisc

class VaultSchema;
class VaultDesc;
// The garage's camera fields of the "frontend" class and the main front end's camera views (the
// entry and final views and the main menu's), into the database vault.
void AddGarageCameraAttributes(VaultSchema &schema, VaultDesc &db);

// A garage's backdrop: a floor and four walls about the turntable, each of one plain texture.
// The garage gathers the solids whose names begin with "BACKDROP".
struct GarageBackdropDesc
{
    std::string pack;      // the texture pack's name
    std::string file;      // the file's name on the disc
    std::string floorSolid, wallSolid;
    std::string floorTexture, wallTexture;
    uint8_t floor[3] = {};
    uint8_t wall[3] = {};
    float halfWidth = 30.0f; // metres from the turntable to each wall
    float height = 20.0f;    // the walls' height (metres)
};

// The main front end's backdrop file: the textures, then the solids "BACKDROP_FLOOR" and
// "BACKDROP_WALLS" (the 128-byte alignment of the solid list kept from the file's start).
std::vector<uint8_t> GarageBackdropFile();
// Any garage's backdrop file, laid out as the main front end's.
std::vector<uint8_t> GarageBackdropFile(const GarageBackdropDesc &desc);

// False with a message naming the file when one cannot be written.
bool WriteFrontEndDisc(const std::string &dir, std::string *error);
} // namespace testsupport
