#pragma once
// The front end's dialog box on the synthesised disc ("Dialog.fng", stored in the card screens'
// bundle): a panel whose texture the dialog's kind chooses (its icon textures below, one colour
// each), the header and the message in the title font, three buttons with their captions (the
// focused one lit), and the frame that the dialog hides when it has no buttons; the labels of the
// headers and of the questions the front end asks. Places below, for the program tests that read
// the frames (640 x 480 from the top left).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

namespace dialogdisc
{
constexpr int kPanelX = 320, kPanelY = 240, kPanelW = 480, kPanelH = 220; // the panel's centre and size
constexpr int kHeaderX = 110, kHeaderY = 140;                             // top-left of the header
constexpr int kBlurbX = 110, kBlurbY = 180, kBlurbWidth = 420;            // the message, wrapped
constexpr int kButtonY = 310, kButtonW = 130, kButtonH = 28;              // the buttons' centre row
constexpr int kButtonX[3] = {170, 320, 470};                              // their centres
// The panel's texture by the dialog's kind.
constexpr uint8_t kInfoColour[3] = {30, 40, 110};
constexpr uint8_t kAlertColour[3] = {120, 30, 30};
constexpr uint8_t kConfirmColour[3] = {30, 100, 50};
constexpr uint8_t kButtonColour[3] = {70, 70, 70};
constexpr uint8_t kFocusColour[3] = {230, 180, 20};
// The panel is opaque, as the card's messages are: the screen under a question (an options page's
// rows, a bill) must not read through it.
constexpr uint8_t kPanelAlpha = 255;
// The front end's box fits its text: the dialog sends its size (small, medium, large) by the
// text's length, and the package's scripts of those names move the buttons' row and the panel's
// foot; the top, the header and the message stay. Medium is the layout above; the panel ends 40
// pixels below its buttons' row.
enum DialogSize
{
    kDialogSmall,
    kDialogMedium,
    kDialogLarge,
    kNumDialogSizes
};
constexpr const char *kDialogSizeNames[kNumDialogSizes] = {"DIALOG_SMALL", "DIALOG_MEDIUM", "DIALOG_LARGE"};
constexpr int kSizedButtonY[kNumDialogSizes] = {270, kButtonY, 390};
constexpr int kPanelTop = kPanelY - kPanelH / 2;
constexpr int SizedPanelH(DialogSize size)
{
    return kSizedButtonY[size] + 40 - kPanelTop;
}
static_assert(SizedPanelH(kDialogMedium) == kPanelH, "medium is the box as laid out");
// The body font the dialog measures its text in (font name hash 0x545570C6): the title font's
// glyphs again, named for that hash. Its line height is the title font's.
constexpr const char *kDialogBodyFontName = "FE_BODY_RCFWDWC";
// Over the game ("InGameDialog.fng") the panel reaches further down, over the whole of the player's
// car at racing distance (its wheels and its shadow end above kInGamePanelBottom), opaque, with the
// buttons' row at its foot; the header and the message stand where they do in the front end's.
constexpr int kInGamePanelBottom = 440;
constexpr int kInGamePanelH = kInGamePanelBottom - (kPanelY - kPanelH / 2);
constexpr int kInGamePanelY = kInGamePanelBottom - kInGamePanelH / 2;
constexpr int kInGameButtonY = 398;
} // namespace dialogdisc

// The missing pad's error screen ("ControllerUnplugged.fng", in the global bundle so that it can come
// up in the front end and over a race alike): an alert panel about the screen's centre, its
// caption and the message naming the port (label kTextLabel, wrapped). Start, the one button the
// screen answers, reaches it. Screen pixels.
struct UnpluggedLayout
{
    static constexpr int kPanelW = 500, kPanelH = 180;
    static constexpr int kTextX = 90, kHeaderY = 170, kTextY = 210, kTextWidth = 460;
    static constexpr uint32_t kTextLabel = 0x54EEF4C5;
    static constexpr const char *kText =
        "THE CONTROLLER IN PORT %d IS UNPLUGGED. PLEASE RECONNECT THE CONTROLLER AND PRESS START TO CONTINUE";
};

// The career's game over ("GameOver.fng", in the front end's bundle): the dialog box above, its
// one button OK; the message says the last car is lost.
struct GameOverLayout
{
    static constexpr uint32_t kBlurbLabel = 0x164BED94;
    static constexpr const char *kBlurb =
        "GAME OVER. YOUR LAST CAR HAS BEEN IMPOUNDED AND YOUR CAREER IS OVER. START A NEW CAREER OR LOAD A SAVED ONE";
};

// The engage-event dialog ("EngageEventDialog.fng", in the in-game bundle): over its panel the
// race's kind and track, a row each of caption and value, the race-kind icon and the track map
// on the right, and the accept and decline buttons (accept focused first). Screen pixels.
struct EngageDialogLayout
{
    static constexpr int kPanelW = 520, kPanelH = 340; // about the screen's centre
    static constexpr uint8_t kPanelColour[3] = {40, 30, 90};
    static constexpr int kLeftX = 80, kDataX = 280;     // the captions' and the values' left ends
    static constexpr int kTitleY = 86, kFirstRowY = 150, kRowStep = 24;
    static constexpr int kNumRows = 7;
    static constexpr const char *kRowCaptions[kNumRows] = {"LAPS",      "DISTANCE",  "POLICE", "BEST TIME",
                                                           "AVG SPEED", "TOP SPEED", "CASH"};
    static constexpr int kIconX = 520, kIconY = 110, kIconSize = 40;
    static constexpr int kMapX = 500, kMapY = 230, kMapSize = 100;
    static constexpr int kButtonY = 380;
    static constexpr int kButtonX[2] = {230, 410};
};

// The engage-event dialog's chunk, its texts in fontName and its panels on whiteTexture.
std::vector<uint8_t> EngageEventDialogChunk(const char *fontName, const char *whiteTexture);
// Its labels: police or none, no best time (the distance units are the world map's).
std::vector<std::pair<uint32_t, std::string>> EngageEventLabels();

// The dialog package's chunk, as the bundle stores it: its texts in fontName, its panels on the
// plain white texture whiteTexture (the front end's, or the in-game one for "InGameDialog.fng").
std::vector<uint8_t> DialogPackageChunk(const std::string &name, const char *fontName,
                                        const char *whiteTexture = "FE_WHITE");
// "InGameDialog.fng": the same dialog, its panel over the player's car (kInGamePanelH).
std::vector<uint8_t> InGameDialogPackageChunk(const char *fontName, const char *whiteTexture);
// "ControllerUnplugged.fng": its texts in fontName, its panel on whiteTexture.
std::vector<uint8_t> ControllerUnpluggedPackageChunk(const char *fontName, const char *whiteTexture);
// Adds "GameOver.fng", the front end's dialog box under that name, to the front end's bundle in dir.
bool WriteDialogDiscFiles(const std::string &dir, std::string *error);
// The panel textures of the three kinds, for the front end's texture pack.
std::vector<TextureDesc> DialogIconTextures();
// The headers', the common captions' and the front end's questions' labels.
std::vector<std::pair<uint32_t, std::string>> DialogLabels();
} // namespace testsupport
