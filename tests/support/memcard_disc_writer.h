#pragma once
// The memory-card service's files on the synthesised disc: the save icon "memcard/icon1.raw" (one
// 32 x 32 RGB5A3 frame, 2,048 bytes), the banner "memcard/banner.raw" (96 x 32 RGB5A3, 6,144
// bytes), both in 4 x 4 tiles of two colours in turn, and the English card texts
// "memcard/LOCALE_ENGLISH.loc" (one language, a text for each guideline message id, worded for the
// ids the card library raises); and the card and profile screens' packages, stored, in the bundle
// "FRONTEND\FRONTA.BUN": the boot, main and in-game card screens, the file list, the keyboard
// (its 45 keys in three rows), the dialogs and the two profile menus, each with the objects its
// screen looks up and the responses that hand the pad and the buttons' presses on to it. All but
// the dialogs are drawn with the front end's white texture and font (in "FRONTB.LZC", loaded with
// this bundle): panels, texts, buttons coloured by the focus; the card screens' objects sit in a
// group that the screen's show and hide messages fade in and out. The screens' labels go into the
// front end's language table (AddMemcardLabels).
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
constexpr uint16_t kMemcardTexelA = 0xFC00; // opaque red
constexpr uint16_t kMemcardTexelB = 0x83FF; // opaque cyan
constexpr int kMemcardTextCount = 64;
constexpr uint32_t kMemcardButtons[3] = {0xB8A7C6CC, 0xB8A7C6CD, 0xB8A7C6CE};
constexpr uint32_t kMemcardButtonTexts[3] = {0xF9363F30, 0xFB8B67D1, 0xFDE09072};
constexpr uint32_t kMemcardTitleText = 0x42ADB44C;
constexpr uint32_t kMemcardProfileNameText = 0xEB406FEC;
constexpr uint32_t kMemcardShowScreen = 0xC0F2AE7C;
constexpr uint32_t kMemcardHideScreen = 0x4F3559B5;
constexpr const char *kMemcardFontName = "FE_TITLE"; // the front end's font, in its bundle
constexpr uint32_t kMemcardTextRoom = 512;            // the card screen's formatted messages

// The card screens' look, for the program tests that read their frames: positions from the
// screen's centre (640 x 480), colours.
constexpr uint8_t kMemcardPanel[3] = {20, 30, 70};
constexpr uint8_t kMemcardTitleColour[3] = {255, 220, 40};
constexpr uint8_t kMemcardWhite[3] = {255, 255, 255};
constexpr uint8_t kMemcardShadow[3] = {0, 0, 0};
constexpr uint8_t kMemcardButtonIdle[3] = {70, 70, 100};
constexpr uint8_t kMemcardButtonFocus[3] = {40, 120, 230};
// The keyboard's backdrop across the screen it was opened from, darker than its panel.
constexpr uint8_t kKeyboardBackdrop[3] = {10, 15, 35};
constexpr float kMemcardPanelY = 0, kMemcardPanelWidth = 540, kMemcardPanelHeight = 250;
constexpr float kMemcardTitleY = -110;
constexpr float kMemcardMessageY = -75;
constexpr uint32_t kMemcardMessageWidth = 480;
constexpr int kMemcardButtonX[3] = {-170, 0, 170};
constexpr float kMemcardCarouselY = 160; // the profile menus' icons, as the main menu's
constexpr float kMemcardButtonY = 85, kMemcardButtonWidth = 150, kMemcardButtonHeight = 30;

struct TextureDesc;
// The profile menus' icons (create, load, save, delete: a plus, an arrow down, an arrow up, a
// cross, each on a disc of its colour), for the front end's texture pack.
std::vector<TextureDesc> ProfileMenuIconTextures();
std::vector<std::string> MemcardScreenPackageNames();
// The chunks of the screens' packages, each on 4 bytes.
std::vector<uint8_t> MemcardScreenBundle();
// The in-game card screen's package chunk, which the in-game bundle also carries: an auto-save in
// the city asks its questions there, with the front end's bundle (and its font) unloaded, so it
// names the in-game bundle's font and white texture.
std::vector<uint8_t> InGameCardScreenChunk(const char *fontName, const char *whiteTexture);

// The texels of an RGB5A3 image width x height, big-endian as the graphics chip reads them.
std::vector<uint8_t> MemcardImageTexels(int width, int height);
std::vector<uint8_t> MemcardLocaleTable();
// The English text of a card message or option id (%1 to %4 its arguments), or null for an id
// with none (the table then holds a numbered stand-in).
const char *MemcardText(int id);
// The card and profile screens' labels, into the front end's language table.
class LanguageChunkWriter;
void AddMemcardLabels(LanguageChunkWriter &labels);
constexpr uint32_t kMemcardCreatePrompt = 0xBE97590F;
// "Autosave_Overlay.fng", the icon that shows while the game saves on its own (in the global
// bundle with its texture, as the fade is, so that it shows over the front end and over a race,
// above every screen). The group "AUTOSAVE_ICON_GROUP" starts clear; "SAVE" fades it in
// ("APPEAR", kAppearTicks, then "SHOWN" holds it) and "SAVE_DONE" out ("LEAVE", kLeaveTicks, then
// "GONE" holds it clear), so that the card counts the icon visible while it comes and goes. In the
// group the icon, kSize across (a memory card with an arrow into it, on an orange disc), stands
// where the position messages put it: on the right, in the 4:3 picture or in from it for
// wide-screen, on the left for the prologue race, whose HUD holds the right, or over the phone's
// mailbox while that shows. Positions from the screen's centre (640 x 480, y down).
struct AutosaveOverlayLayout
{
    static constexpr const char *kPackage = "Autosave_Overlay.fng";
    static constexpr const char *kTexture = "AUTOSAVE_ICON";
    static constexpr float kSize = 40.0f;
    static constexpr uint32_t kAppearTicks = 300, kLeaveTicks = 300; // 1200 a second
    static constexpr uint8_t kDisc[3] = {240, 130, 20};
    struct Place
    {
        const char *message;
        float x, y;
    };
    static constexpr Place kPlaces[] = {{"RIGHT_NORM", 270, 0},   {"RIGHT_WIDE", 245, 0},
                                        {"LEFT_NORM", -270, 0},   {"LEFT_WIDE", -245, 0},
                                        {"SMS_MAILBOX", 260, -215}};
};
struct FngPackage;
FngPackage AutosaveOverlayPackage();
TextureDesc AutosaveIconTexture();

// Writes the four files under dir; false with error set when one cannot be written.
bool WriteMemcardDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
