#pragma once
// The options screens' share of the synthesised front end, with the career's: the packages
// "MainMenu_Sub.fng" (the options menu's icon carousel, its exit "FORWARD" answering
// "EXIT_COMPLETE", and the career screens' objects below), "Options.fng" (nine rows of a settings
// page: a name and a value string each; accept leaves it keeping the changes),
// "UI_OptionsController.fng" (both with the cursor that marks the current row), "Credits.fng"
// (the model line "CreditsArea", a cue every half second, each line rolled up the screen and then
// deleted), "Mel_vix_Jukebox.fng" (four rows; accept leaves it keeping the
// playlist) and the career menu's "SafehouseReputationOverview.fng", all in the title font; the
// labels the gameplay page and the career screens show; and the credits file
// ("CREDITS\UK_ENGLISH.TXT"). The places are below, for the program tests that read the frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
class ChunkWriter;
class LanguageChunkWriter;
struct TextureDesc;

// A menu icon's texture, a colour of its own.
struct IconColour
{
    uint32_t texture;
    uint8_t rgb[3];
};

namespace optionsdisc
{
// Screen pixels (640 x 480 from the top left).
constexpr int kRowNameX = 60;
// The value column: each row's value centred in it, its arrows centred on its two ends.
constexpr float kRowDataLeft = 365.0f, kRowDataWidth = 180.0f;
constexpr float kArrowSize = 12.0f;
constexpr const char *kArrowTextureName = "OPTIONS_ARROW";
constexpr int kFirstRowY = 100;
constexpr int kRowStep = 30;
// The rows' pitch as the page lays them out (the title master's height), and the cursor: a bar
// behind the current row from kCursorLeft, the current row's name and value in kRowHighlightText
// (the others white). The page's vertical places are the package's: the screen shows them at 0.9
// of their distance from the screen's middle.
constexpr float kRowPitch = 24.0f;
constexpr float kCursorLeft = 130.0f, kCursorWidth = 430.0f;
constexpr uint8_t kRowCursor[3] = {40, 50, 150};
constexpr uint8_t kRowHighlightText[3] = {255, 220, 60};
// The settings pages' panel behind their rows (and the cursor), from the screen's left and top.
constexpr uint8_t kPagePanel[3] = {20, 30, 70};
constexpr float kPagePanelLeft = 110.0f, kPagePanelTop = 84.0f, kPagePanelWidth = 480.0f, kPagePanelHeight = 246.0f;
// The controller page's picture (top-left corner and size; the group the screen shows once its
// picture has streamed in, and its image). The page asks for the pad's picture by name, in the
// front end and over the paused race alike: it is the loading screen's, which the global bundle
// holds all along (support/loading_disc_writer.h), so no pack carries a second copy.
constexpr uint32_t kControllerPictureGroup = 0x3248E720;
constexpr uint32_t kControllerPicture = 0x922A39C4;
constexpr float kControllerPictureX = 200.0f, kControllerPictureY = 176.0f;
constexpr float kControllerPictureW = 240.0f, kControllerPictureH = 120.0f;
// The playlist's column heads above its rows and its panel, wider than a settings page's.
constexpr int kJukeboxHeadsY = 74;
constexpr float kJukeboxPanelLeft = 30.0f, kJukeboxPanelWidth = 590.0f;
// A credit line starts at the model line's place (from the options menu at kMenuCreditY, above the
// garage car's name) and rolls up by kCreditRise over its roll; a new line starts every cue. Times
// in script ticks (1200 a second).
constexpr int kCreditX = 60;
constexpr int kCreditY = 420;
constexpr int kMenuCreditY = 380;
constexpr int kCreditRise = 360;
constexpr int kCreditRollTicks = 2400;
constexpr int kCreditCueTicks = 300;
// The beaten game's credits backdrop (the screen hides it for the options menu's credits).
constexpr uint32_t kCreditsBackdrop = 0xEB4CF244;
constexpr uint8_t kCreditsBackdropColour[3] = {16, 12, 40};
// The sub-menu's carousel ("MainMenu_Sub.fng": the options, quick-race and career menus) and the
// reputation overview's: the highlighted icon's centre, on the main menu's row below the garage
// car, and its size.
constexpr int kCarouselX = 320;
constexpr int kCarouselY = 400;
constexpr int kIconSize = 48;
// The highlighted option's name, its top-left: between the garage car's wheels and the row, where
// the main menu has it, so that the car's roof stays clear.
constexpr int kIconTitleX = 240;
constexpr int kIconTitleY = 320;
// Under it, for an option with a tutorial movie, the button that plays it.
constexpr int kTutorialHintY = 340;
constexpr const char16_t *kTutorialHintText = u"Y TUTORIAL";
// The options menu's category icons, each a disc of a colour of its own with the category's glyph.
constexpr IconColour kCategoryIcons[] = {
    {0xF37AF144, {60, 120, 230}},  // audio
    {0x8A006328, {230, 60, 160}},  // video
    {0x4DF98FB2, {240, 220, 40}},  // gameplay
    {0xD708EFEF, {60, 210, 210}},  // player
    {0xA04A7B26, {150, 80, 220}},  // controller
    {0xC52CCBF6, {250, 150, 200}}, // playlist
    {0x51009E20, {40, 40, 120}},   // credits
};
} // namespace optionsdisc

// The career screens' share of "MainMenu_Sub.fng": the header (both its strings at one place),
// the career manager's profile name and the career menu's completion, bounty and cash, in rows
// (top-left of each text in screen pixels; glyph boxes 10 x 16, 16 apart); and the career options'
// icon textures, each a disc of a colour of its own with the option's glyph.
namespace careerdisc
{
constexpr int kHeaderX = 60;
constexpr int kHeaderY = 64;
constexpr int kPanelX = 400;
constexpr int kProfileNameY = 64;
constexpr int kCareerDataY = 100;
constexpr int kBountyDataY = 120;
constexpr int kCashDataY = 140;
constexpr int kCaptionGap = 110; // the figures' titles start this far left of them
// The reputation overview ("SafehouseReputationOverview.fng"): the sheet's title where the
// sub-menu's header is, the requirement figures in rows (counted, then required 100 to the
// right), the bounty and cash lines below.
constexpr int kOverviewFiguresY = 100;
constexpr int kOverviewRow = 20;
constexpr int kBountyLineY = 380;
// The highlighted option's name in the safehouse: below the car's wheels as on the sub-menu, a line
// under its place there, which the rival's challenge line holds, and above the icon row. Over the
// street, with no car, it stays above the middle.
constexpr int kOverviewTitleX = 240;
constexpr int kOverviewTitleY = 340;
constexpr int kInGameOverviewTitleY = 170;
// The rival challenge ("SafehouseRivalChallenge.fng", "InGameRivalChallenge.fng"): the rival's
// pictures left of the first challenge race's kind, name and rival's best time (rows from
// kChallengeRaceY), over the sheet's panel of its own colour, centred.
constexpr uint8_t kChallengePanel[3] = {110, 30, 40};
constexpr float kChallengePanelW = 560.0f, kChallengePanelH = 360.0f;
constexpr int kChallengeRaceY = 180;
// The defeated stamp across a beaten rival's portrait (by its centre, on the overview and the rival
// challenge alike), shown once the sheet says the rival is beaten: the English stamp's word in
// kDefeatedStampInk on a plate of kDefeatedStampRGB.
constexpr float kDefeatedStampW = 128.0f, kDefeatedStampH = 32.0f;
constexpr float kOverviewStampX = 100.0f, kChallengeStampX = 140.0f, kStampY = 200.0f;
constexpr const char *kDefeatedStampText = "DEFEATED";
constexpr uint8_t kDefeatedStampRGB[3] = {30, 120, 40}, kDefeatedStampInk[3] = {235, 255, 235},
                  kDefeatedStampRim[3] = {20, 30, 20};
// The reward marker selection ("SafehouseMarkers.fng"): its cards in a row, 80 apart from x = 120,
// the texts in rows below (prompt, card name, blurb, picks left, rival's line), over its panel.
constexpr uint8_t kMarkersPanel[3] = {30, 90, 50};
constexpr int kMarkerCards = 6;
constexpr float kMarkerCardsY = 262.0f;
constexpr int kMarkerTextsY = 308;
// The race sheet ("SafeHouseRaceSheet.fng"): the bin's races as icons three by three from
// (kRaceIconsX, kRaceIconsY), the highlighted race's name and cash below them, over its panel.
constexpr uint8_t kRaceSheetPanel[3] = {40, 60, 110};
constexpr float kRaceIconsX = 260.0f, kRaceIconsY = 130.0f, kRaceIconStep = 60.0f;
constexpr int kRaceNameY = 320;
// The option names: the manager's new-career name is the longer one over a started career.
constexpr const char *kResumeText = "RESUME CAREER";
constexpr const char *kNewText = "NEW CAREER";
constexpr const char *kNewOverStartedText = "START A NEW CAREER";
constexpr IconColour kIcons[] = {
    {0xC1C089CE, {40, 200, 200}},  // resume
    {0xE7353BE7, {200, 200, 40}},  // new career
    {0x2287E063, {40, 40, 200}},   // load
    {0x12BB5EA2, {200, 40, 200}},  // back to the city
    {0x2C14AC23, {120, 200, 40}},  // top 15
    {0xC6A1A6E0, {200, 120, 200}}, // car select
    {0x2FD8B206, {120, 120, 120}}, // rap sheet
    {0x228B7E32, {250, 160, 40}},  // save
    {0xEFC9662E, {200, 80, 40}},   // the overview's races
    {0xD807E9B3, {80, 200, 160}},  // milestones
    {0x021A4B0C, {160, 80, 200}},  // bounty
    {0xE97E4E83, {200, 200, 200}}, // the rival's biography
};
constexpr size_t kOverviewIconsFirst = 8; // the reputation overview's four icons end the list
} // namespace careerdisc

// The packages, appended to the front end's bundle (each 4-aligned).
void AppendOptionsPackages(ChunkWriter &bundle, const char *fontName);
// The in-game reputation overview, rival challenge, race sheet and rival biography
// ("InGameReputationOverview.fng", "InGameRivalChallenge.fng", "InGameRaceSheet.fng",
// "InGameRivalBio.fng"), as the front end's, in the in-game bundle's font and white texture.
std::vector<std::vector<uint8_t>> InGameRepSheetPackages(const char *fontName, const char *whiteTexture);
// The sheets' English defeated stamp "DEFEATED_ENG" (every language without its own takes it), for
// the language texture pack the sheets stream it from.
TextureDesc DefeatedStampTexture();
// The race icons of the race sheet over the street, for the HUD's texture pack.
std::vector<TextureDesc> InGameRaceSheetIconTextures();
// The reputation overview's four icons, the front end's, for the HUD's texture pack.
std::vector<TextureDesc> InGameReputationIconTextures();
// The settings page and the controller page over the paused game ("Pause_Options.fng",
// "Pause_Controller.fng"), as the front end's, in the in-game bundle's font and white texture.
std::vector<std::vector<uint8_t>> PauseOptionsPackages(const char *fontName, const char *whiteTexture);
// The labels of the options menu and its pages (headers, rows, values and questions), in the
// title font's capitals.
void AddOptionsLabels(LanguageChunkWriter &labels);
// The career options' icons, for the front end's texture pack.
std::vector<TextureDesc> CareerIconTextures();
// The options menu's category icons and the settings rows' arrow, for the front end's texture
// pack and the HUD's (the pause menu's options list and settings pages).
std::vector<TextureDesc> OptionsIconTextures();
// The career screens' labels: headers, option names and the return-to-city question.
void AddCareerLabels(LanguageChunkWriter &labels);
bool WriteCreditsFile(const std::filesystem::path &root, std::string *error);
} // namespace testsupport
