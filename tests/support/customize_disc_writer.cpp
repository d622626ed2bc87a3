#include "support/customize_disc_writer.h"

#include "base/string_hash.h"
#include "support/chunk_writer.h"
#include "support/city_cars.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

namespace testsupport
{
namespace
{
using namespace customizedisc;

constexpr uint32_t kInit = 0x001744B3;         // "INIT"
constexpr uint32_t kInitComplete = 0x35F8620B; // "INIT_COMPLETE"
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kToGame = 0xFFFFFFFF;
constexpr uint32_t FE_MSG_BUTTON_PRESSED_HASH = 0x0C407210; // "BUTTON_PRESSED"
constexpr uint8_t kGrey[3] = {120, 120, 120};
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint32_t kCentred = 0x01, kFromLeft = 0;
// The pad's messages the screens act on: up, down, left, right, accept, back, start, buttons 0 to 5.
constexpr uint32_t kLeftTrigger = 0x5073ef13, kRightTrigger = 0xd9feec59;
constexpr uint32_t kPadMessages[] = {0x72619778, 0x911C0A4B, 0x9120409E, 0xB5971BF1, 0x406415E3, 0x911AB364, 0xB5AF2461,
                                     0xC519BFBF, 0xC519BFC0, 0xC519BFC1, 0xC519BFC2, 0xC519BFC3, 0xC519BFC4};

// The shared record: colour (b, g, r, a), pivot 0, position from the screen's centre, no turn,
// size; images add their texture corners. Every object stands at depth 1 but a panel, behind.
constexpr size_t kDepthWord = 9;
constexpr size_t kSizeWord = 14;
constexpr float kPanelDepth = 2.0f;
// A rating's bars: the base behind the previewed rating, the stable's rating (depth 1) in front.
constexpr float kPerfBaseDepth = 1.2f, kPerfPreviewDepth = 1.1f;
// The HUD preview's layers: the needles (depth 1) over the lines over the fill.
constexpr float kHudFillDepth = 1.2f, kHudLinesDepth = 1.1f;
constexpr int kHudNeedleWidth = 6;
std::vector<uint32_t> Words(const uint8_t (&rgb)[3], float x, float y, float w, float h, bool image)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(f));
    if (image)
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            words.push_back(FngFloatBits(f));
    return words;
}

class Package
{
  public:
    explicit Package(const char *name)
    {
        mPackage.name = name;
        mPackage.fileName = name;
        mPackage.resources = {{1, "FE_WHITE", 1, 0}, {2, "FE_TITLE", 2, 0}};
        FngMessage leave{kLeaveScreen, {}, {}};
        leave.Command(MR_PostMessageToGame).Param(kExitComplete);
        mPackage.packageResponses.push_back(leave);
        for (uint32_t pad : kPadMessages)
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
        // A clear corner dot whose start tells the screen it is up and turns the input on.
        FngObject dot = Object(FE_Image, 0, Words({0, 0, 0}, -318, -238, 1, 1, true));
        dot.data[3] = 0;
        mPackage.objects.push_back(dot);
        Started({});
    }
    // Further events the corner dot's start sends the game ({event, target, time}).
    Package &Started(const std::vector<std::vector<uint32_t>> &then)
    {
        std::vector<std::vector<uint32_t>> events = {
            {kInitComplete, kToGame, 0}, {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}};
        events.insert(events.end(), then.begin(), then.end());
        mPackage.objects.front().scripts[0] = FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events(events);
        return *this;
    }
    // Pad messages beyond the shared ones that reach the screen.
    Package &PadMessages(std::initializer_list<uint32_t> pads)
    {
        for (uint32_t pad : pads)
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
        return *this;
    }
    // An image by its top-left corner in screen pixels.
    // A pressable button answers accept with "BUTTON_PRESSED"; the others let accept reach the
    // screen as the pad's own message.
    // A textured image (a carousel's icon) shows in the white texture; the others draw nothing.
    // An image shown in the texture the screen gives it, tinted by rgb.
    Package &Mark(uint32_t hash, const uint8_t (&rgb)[3], int left, int top, int w, int h, bool hidden)
    {
        return Image(hash, rgb, left, top, w, h, false, true, true, hidden);
    }
    Package &Image(const std::string &name, const uint8_t (&rgb)[3], int left, int top, int w, int h,
                   bool button = false, bool pressable = true, bool textured = false, bool hidden = true)
    {
        return Image(FEHashUpper(name.c_str()), rgb, left, top, w, h, button, pressable, textured, hidden);
    }
    Package &Image(uint32_t hash, const uint8_t (&rgb)[3], int left, int top, int w, int h,
                   bool button = false, bool pressable = true, bool textured = false, bool hidden = true)
    {
        FngObject image =
            Object(FE_Image, hash,
                   Words(rgb, static_cast<float>(left + w / 2 - 320), static_cast<float>(top + h / 2 - 240),
                         static_cast<float>(w), static_cast<float>(h), true));
        if (textured)
            image.resourceIndex = 0;
        if (button)
            MakeButton(image, pressable);
        // Hidden until the carousel places it: a slot the screen leaves empty shows nothing.
        if (textured && hidden)
            image.flags |= static_cast<uint32_t>(FEOBJ_HIDDEN);
        mPackage.objects.push_back(image);
        return *this;
    }
    // A group at the screen's centre: the objects added until EndGroup lie inside it (their places
    // as given), shown and hidden with it. Groups nest.
    // A group whose children are placed from (x, y), package units from the screen's centre.
    Package &Group(uint32_t hash, float x = 0.0f, float y = 0.0f)
    {
        FngObject group = Object(FE_Group, hash, Words(kWhite, x, y, 1.0f, 1.0f, false));
        mPackage.objects.push_back(group);
        mParents.push_back(group.guid);
        return *this;
    }
    Package &EndGroup()
    {
        mParents.pop_back();
        return *this;
    }
    // The last object's depth: deeper is drawn behind.
    Package &Depth(float depth)
    {
        mPackage.objects.back().data[kDepthWord] = FngFloatBits(depth);
        return *this;
    }
    // An opaque panel in the white texture by its top-left corner, behind every other object.
    Package &Panel(const uint8_t (&rgb)[3], int left, int top, int w, int h)
    {
        return Image(0u, rgb, left, top, w, h, false, true, true, false).Depth(kPanelDepth);
    }
    // The highlighted part's career status (locked or new) in the texture the screen gives it:
    // hidden until shown, its "APPEAR" script shows it, "HIDE" clears it.
    Package &StatusIcon(uint32_t hash, int left, int top, int size)
    {
        Mark(hash, kWhite, left, top, size, size, true);
        FngObject &icon = mPackage.objects.back();
        icon.scripts.push_back(FngColourScript("APPEAR", kWhite));
        icon.scripts.push_back(FngColourScript("HIDE", kWhite, 0));
        // The flash of a new part: shown, under the screens' own script ID.
        icon.scripts.push_back(FngScript()
                                   .Name("FLASH")
                                   .Header(kCareerIconFlashScript, 1, 0, 1)
                                   .TrackInfo(6, 16, 0, 0, 1)
                                   .BaseKey(0, {255, 255, 255, 255}));
        return *this;
    }
    // A grid cell: an image shown in its entry's texture, hidden until the grid fills it; its
    // scripts light it while highlighted and dim it otherwise.
    Package &Cell(const std::string &name, int left, int top, int w, int h)
    {
        Image(name, kMyCarsCellDim, left, top, w, h, true, true, true);
        FngObject &cell = mPackage.objects.back();
        cell.scripts = {FngColourScript("INIT", kMyCarsCellDim), FngColourScript("UNHIGHLIGHT", kMyCarsCellDim),
                        FngColourScript("HIGHLIGHT", kMyCarsCellLit), FngColourScript("GREY", kGrey)};
        return *this;
    }
    // Texts are centred on left unless a format is given (0: from left on).
    Package &String(const std::string &name, int left, int top) { return String(FEHashUpper(name.c_str()), left, top); }
    Package &String(uint32_t hash, int left, int top, uint32_t format = kCentred)
    {
        FngObject text =
            Object(FE_String, hash,
                   Words({255, 255, 255}, static_cast<float>(left - 320), static_cast<float>(top - 240), 1, 1, false));
        text.resourceIndex = 1;
        text.tags = {fng::StringBufferLength(64), fng::StringFormat(format)};
        mPackage.objects.push_back(text);
        return *this;
    }
    // A text in the front end's title font by its top-left corner, a button when asked.
    Package &Text(const std::string &name, const std::u16string &text, int left, int top, bool button,
                  uint32_t format = kCentred)
    {
        FngObject label =
            Object(FE_String, FEHashUpper(name.c_str()),
                   Words({255, 255, 255}, static_cast<float>(left - 320), static_cast<float>(top - 240), 1, 1, false));
        label.resourceIndex = 1;
        label.tags = {fng::StringBufferLength(32), fng::StringText(text), fng::StringFormat(format)};
        if (button)
            MakeButton(label);
        mPackage.objects.push_back(label);
        return *this;
    }
    // The last object drawn at scale times its size (a text in bigger type).
    Package &Scaled(float scale)
    {
        std::vector<uint32_t> &data = mPackage.objects.back().data;
        data[kSizeWord] = FngFloatBits(scale);
        data[kSizeWord + 1] = FngFloatBits(scale);
        return *this;
    }
    std::vector<uint8_t> Chunk()
    {
        mPackage.buttonCount = mButtons;
        return FEPlainPackageChunk(mPackage.Write());
    }

  private:
    // A button answers accept with "BUTTON_PRESSED" only when it has a response to it; the
    // screens' scrollers move the focus, the engine's own navigation stays out.
    void MakeButton(FngObject &object, bool pressable = true)
    {
        object.flags = static_cast<uint32_t>(FF_IsButton) | static_cast<uint32_t>(FF_DontNavigate);
        if (pressable)
            object.responses.push_back(FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED_HASH));
        ++mButtons;
    }
    FngObject Object(uint32_t type, uint32_t nameHash, std::vector<uint32_t> data)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = nameHash;
        object.data = std::move(data);
        object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
        if (!mParents.empty())
            object.parent = mParents.back();
        return object;
    }

    FngPackage mPackage;
    uint32_t mButtons = 0;
    std::vector<uint32_t> mParents;
};

std::vector<uint8_t> MyCarsManager()
{
    Package p("MyCarsManager.fng");
    // Each cell shows its entry's icon (the car's maker logo or the add entry's), dimmed but for
    // the highlighted one.
    for (int cell = 1; cell <= 10; ++cell)
        p.Cell("CAR_ICON_" + std::to_string(cell), CellX(cell), CellY(cell), kCellW, kCellH);
    p.String(kMyCarsPosition, kCountX, kCountY, kFromLeft)
        .Text("MY_CARS_OF", u"OF", kCountX + kCountOfDX, kCountY, false, kFromLeft)
        .String(kMyCarsCount, kCountX + kCountNumDX, kCountY, kFromLeft);
    p.String(kMyCarsName, kNameX, kNameY, kFromLeft).String(kMyCarsHelp, kHelpX, kHelpY, kFromLeft);
    return p.Chunk();
}

// The showcase: the garage's car on its own, with its title and the way back (accept or back
// returns to the screen that opened it).
std::vector<uint8_t> Showcase()
{
    Package p("Showcase.fng");
    p.Text("SHOWCASE_TITLE", u"SHOWCASE", kHelpX, kHelpY, false, kFromLeft)
        .Text("SHOWCASE_HELP", u"B BACK", kShowcaseHelpX, kShowcaseHelpY, false, kFromLeft);
    return p.Chunk();
}

// A back-room twin pays in reward markers, not cash.
bool IsBackRoom(const char *name)
{
    return std::string(name).find("_BACKROOM") != std::string::npos;
}

// The back room's marker name with its two counts below it, labelled (kMarkersX): an item
// screen's cost and markers held, a category menu's markers held of its kind and in all.
void BackRoomMarkers(Package &p, bool categoryMenu, int top)
{
    const int second = top + kMarkersRowDY, right = kMarkersX + kMarkersSecondDX;
    p.String(kMarkerName, kMarkersX, top, kFromLeft)
        .Text("MARKERS_FIRST", categoryMenu ? u"HELD" : u"COST", kMarkersX, second, false, kFromLeft)
        .String(categoryMenu ? kMarkersOwned : kMarkerCost, kMarkersX + kMarkersCountDX, second, kFromLeft)
        .Text("MARKERS_SECOND", categoryMenu ? u"TOTAL" : u"HELD", right, second, false, kFromLeft)
        .String(categoryMenu ? kMarkerCost : kMarkersOwned, right + kMarkersCountDX, second, kFromLeft);
}

// A row of icons along the bottom with the title and the option's name, each icon in the white
// texture (the screens give them no texture of their own). The category menus act on the
// pressed icon, the item screens on the pad's accept. In the back room the markers beside them.
Package IconRow(const char *name, bool categoryMenu = true)
{
    Package p(name);
    p.Image("OPTION_MASTER", kGrey, 300, 400, 1, 1).Image("ICON_SCROLL_REGION", kGrey, 20, 400, 600, 40);
    for (int n = 1; n <= 20; ++n)
        p.Image("option_" + std::to_string(n), kGrey, 20 + 30 * ((n - 1) % 20), 400, 24, 24, true, categoryMenu, true);
    // The option's name from the left, so the longest ("PERFORMANCE") stays on the screen.
    p.String(FEHashUpper("ICON_TITLE"), kIconTitleX, kIconTitleY, kFromLeft)
        .String(kScreenTitle, kScreenTitleX, kScreenTitleY, kFromLeft);
    // The highlighted part's mark (installed or in the cart), hidden while it is neither, and its
    // career status beside it.
    p.Mark(0xd0582febu, kWhite, kPartMarkX, kPartMarkY, kPartMarkSize, kPartMarkSize, true);
    p.StatusIcon(kCareerStatusIcon, kStatusIconX, kPartMarkY, kPartMarkSize);
    if (IsBackRoom(name))
        BackRoomMarkers(p, categoryMenu, kMarkersY);
    return p;
}

std::vector<uint8_t> IconMenu(const char *name, bool categoryMenu = true)
{
    return IconRow(name, categoryMenu).Chunk();
}

// The main screen's row; its start cues the garage camera, which pushes in from the garage's entry
// view when customisation opens in the shop.
std::vector<uint8_t> CustomizeMainMenu()
{
    return IconRow("CustomizeMain.fng").Started({{FE_MSG_GARAGE_CAMERA_CUE, kToGame, 0}}).Chunk();
}

// The rims: the parts row, the size shown above it and stepped with the triggers.
std::vector<uint8_t> Rims(const char *name)
{
    Package p = IconRow(name, false);
    p.PadMessages({kLeftTrigger, kRightTrigger}).String(kRimSizeText, kItemFilterX, kItemFilterY);
    return p.Chunk();
}

// The spoilers: the parts row and the style filter's name, stepped with the triggers.
std::vector<uint8_t> Spoilers(const char *name)
{
    Package p = IconRow(name, false);
    p.PadMessages({kLeftTrigger, kRightTrigger}).String(kSpoilerFilterName, kItemFilterX, kItemFilterY);
    return p.Chunk();
}

// The decals: the parts row and the variant's name (black or white), flipped with the triggers.
std::vector<uint8_t> Decals(const char *name)
{
    Package p = IconRow(name, false);
    p.PadMessages({kLeftTrigger, kRightTrigger}).String(kDecalVariantName, kItemFilterX, kItemFilterY);
    return p.Chunk();
}

// The performance levels: the parts row; the car's three ratings as bars (the base, the previewed
// rating's bar, the stable's rating over it) with their names; the level's description lines,
// each with its bullet and its maker's logo.
std::vector<uint8_t> Performance(const char *name)
{
    Package p = IconRow(name, false);
    const struct
    {
        const char *slider, *label;
        const char16_t *text;
    } ratings[] = {{"ACCELERATION", "PERF_ACCELERATION", u"ACCELERATION"},
                   {"HANDLING", "PERF_HANDLING", u"HANDLING"},
                   {"TOPSPEED", "PERF_TOPSPEED", u"TOP SPEED"}};
    for (int i = 0; i < 3; ++i)
    {
        const std::string slider = ratings[i].slider;
        const int top = PerfBarY(i + 1);
        p.Text(ratings[i].label, ratings[i].text, kPerfLabelX, top - 6, false, kFromLeft)
            .Image(FEHashUpper(("BASE_" + slider).c_str()), kPerfBaseRGB, kPerfBarX, top, kPerfBarW, kPerfBarH, false,
                   true, true, false)
            .Depth(kPerfBaseDepth)
            .Image(FEHashUpper(("PREVIEWBAR_" + slider).c_str()), kPerfPreviewRGB, kPerfBarX, top, kPerfBarW, kPerfBarH,
                   false, true, true, false)
            .Depth(kPerfPreviewDepth)
            .Image(FEHashUpper(("FILLBAR_" + slider).c_str()), kPerfFillRGB, kPerfBarX, top, kPerfBarW, kPerfBarH,
                   false, true, true, false);
    }
    for (int n = 1; n <= 3; ++n)
    {
        const int top = PerfLineY(n);
        p.Image(FEHashUpper(("PERFORMANCE_DETAILS_ICON" + std::to_string(n)).c_str()), kWhite, kPerfLineX - 16,
                top + 4, 8, 8, false, true, true, false)
            .String(FEHashUpper(("DETAIL_TEXT_LINE" + std::to_string(n)).c_str()), kPerfLineX, top, kFromLeft)
            .Image(FEHashUpper(("BRAND_ICON_" + std::to_string(n)).c_str()), kWhite, kPerfLogoX, top, 32, 16, false,
                   true, true);
    }
    return p.Chunk();
}

// The custom HUD's preview, one group that the screens show and hide: the tachometer's backing
// fill behind its scale's lines and its needle (a bar from the dial's centre to the right), and
// the turbo dial's group with its lines and needle; each in the texture the screen gives it and
// tinted with its layer's colour. The other lines' object takes only the characters' colour: no
// texture of its own, it stays hidden outside the preview's group.
void HudPreview(Package &p)
{
    constexpr int kX = kHudPreviewX, kY = kHudPreviewY, kS = kHudPreviewSize, kT = kHudPreviewSize / 2;
    p.Image(kHudOtherLines, kWhite, kX, kY, kS, kS, false, true, true)
        .Group(kHudPreviewGroup)
        .Image(kHudTachFill, kWhite, kX, kY, kS, kS, false, true, true, false)
        .Depth(kHudFillDepth)
        .Image(kHudTachLines, kWhite, kX, kY, kS, kS, false, true, true, false)
        .Depth(kHudLinesDepth)
        .Image(kHudTachNeedle, kWhite, kX + kS / 2, kY + kS / 2 - kHudNeedleWidth / 2, kS / 2 - 10, kHudNeedleWidth,
               false, true, true, false)
        .Group(kHudTurboGroup)
        .Image(kHudTurboLines, kWhite, kX + kS, kY, kT, kT, false, true, true, false)
        .Depth(kHudLinesDepth)
        .Image(kHudTurboNeedle, kWhite, kX + kS + kT / 2, kY + kT / 2 - kHudNeedleWidth / 2, kT / 2 - 4,
               kHudNeedleWidth, false, true, true, false)
        .EndGroup()
        .EndGroup();
}

// The custom HUDs: the parts row and the highlighted HUD's preview.
std::vector<uint8_t> CustomHud(const char *name)
{
    Package p = IconRow(name, false);
    HudPreview(p);
    return p.Chunk();
}

// The custom HUD's colours: the row of its three layers, the preview, the layer's colours as
// swatches down the right (up and down step them) and the cursor on the chosen one.
std::vector<uint8_t> CustomHudColor(const char *name)
{
    Package p = IconRow(name, false);
    HudPreview(p);
    // A swatch for each of a layer's colours on this disc, tinted by the screen; the rest stay hidden.
    for (int n = 1; n <= kHudColorSwatches; ++n)
        p.Image("COLOR_" + std::to_string(n), kWhite, kHudColorX, kHudColorTop + kHudColorStep * (n - 1), kHudColorSize,
                kHudColorSize, false, true, true, n > static_cast<int>(std::size(kCityHudColours)));
    // The screen puts the cursor's top-left at the chosen swatch's plus (69, 56), in the cursor's
    // parent's frame: its group takes that back and sets it kHudColorCursorGap left of the swatch,
    // halfway down it.
    constexpr int kDX = kHudColorCursorOffsetX, kDY = kHudColorCursorOffsetY;
    p.Group(0, -kDX - kHudColorCursorGap, -kDY + (kHudColorSize - kHudColorCursorSize) / 2)
        .Image(kHudColorCursor, kWhite, kHudColorX + kDX, kHudColorTop + kDY, kHudColorCursorSize, kHudColorCursorSize,
               false, true, true, false)
        .EndGroup();
    return p.Chunk();
}

// The racing numbers: the title, the two digits side by side in big type on their plate (shown
// with or without a number) and in their group, the pair's mark and career status.
std::vector<uint8_t> Numbers(const char *name)
{
    Package p(name);
    p.String(kScreenTitle, kScreenTitleX, kScreenTitleY, kFromLeft)
        .String(kNumbersLeftDigit, kNumbersX, kNumbersY)
        .Scaled(kNumbersScale)
        .String(kNumbersRightDigit, kNumbersX + kNumbersStep, kNumbersY)
        .Scaled(kNumbersScale)
        .Image(kNumbersPair, kGrey, kNumbersX - 30, kNumbersY - 6, 60 + kNumbersStep, 30)
        .Panel(kNumbersPlate, kNumbersX - 40, kNumbersY - 16, 80 + kNumbersStep, 52)
        .Text("NUMBERS_HELP", u"UP DOWN NUMBER   LEFT RIGHT DIGIT   A BUY   B BACK", 40, 420, false, kFromLeft);
    p.Mark(0xd0582febu, kWhite, kPartMarkX, kPartMarkY, kPartMarkSize, kPartMarkSize, true)
        .StatusIcon(kCareerStatusIcon, kStatusIconX, kPartMarkY, kPartMarkSize);
    return p.Chunk();
}

// The paint screen: its title, the finish's name between its arrows, the 20 x 4 swatches (each
// shown in the white "BASEPOLY" tinted by its paint while the grid holds one), the highlighted
// swatch's place among them and its mark. The triggers step the finishes.
std::vector<uint8_t> Paint(const char *name)
{
    Package p(name);
    p.PadMessages({kLeftTrigger, kRightTrigger});
    p.String(kScreenTitle, kScreenTitleX, kScreenTitleY, kFromLeft);
    p.String(kPaintFilterName, kPaintFilterX, kPaintFilterY)
        .Image(kPaintFilterArrowLeft, kWhite, kPaintFilterX - 80, kPaintFilterY + 3, 10, 10, false, true, true, false)
        .Image(kPaintFilterArrowRight, kWhite, kPaintFilterX + 70, kPaintFilterY + 3, 10, 10, false, true, true,
               false);
    for (int n = 1; n <= kPaintSwatches; ++n)
        p.Image("COLOR_" + std::to_string(n), kWhite, PaintSwatchX(n), PaintSwatchY(n), kPaintSwatchSize,
                kPaintSwatchSize, false, true, true);
    p.String(kMyCarsPosition, kPaintCountX, kPaintCountY, kFromLeft)
        .Text("PAINT_OF", u"OF", kPaintCountX + kCountOfDX, kPaintCountY, false, kFromLeft)
        .String(kMyCarsCount, kPaintCountX + kCountNumDX, kPaintCountY, kFromLeft)
        .Text("PAINT_HELP", u"A BUY   B BACK", kPaintHelpX, kPaintCountY, false, kFromLeft);
    p.Mark(0xd0582febu, kWhite, kPartMarkX, kPartMarkY, kPartMarkSize, kPartMarkSize, true);
    if (IsBackRoom(name))
        BackRoomMarkers(p, false, kPaintMarkersY);
    return p.Chunk();
}

std::vector<uint8_t> Cart(const char *name)
{
    Package p(name);
    // The cart is pushed over the screen that opened it: its panel, behind its own texts, covers
    // that screen's title, icons and button help so that only the cart's read, and the garage out
    // to the frame's edges in wide screen too.
    constexpr int kCartPanelWidth = static_cast<int>(kFngWholeFrameWidth);
    p.Panel(kCartPanelRGB, 320 - kCartPanelWidth / 2, -40, kCartPanelWidth, 560);
    // The masters lay the rows out from the first row's place: each name centred on its master,
    // its price beside it.
    p.Image("TITLE_MASTER", kGrey, 180, 130, 1, 20).Image("DATA_MASTER", kGrey, 330, 130, 1, 20);
    for (int n = 1; n <= 4; ++n)
    {
        const std::string row = std::to_string(n);
        const int top = 100 + 30 * n;
        p.String("PART_NAME_" + row, 60, top).String("PRICE_" + row, 300, top).String("TRADE_IN_" + row, 380, top);
        p.Mark(FEHashUpper(("CHECK_ICON_" + row).c_str()), kWhite, 40, top, 12, 12, true)
            .Image("OPTION_BACKING_" + row, kGrey, 30, top - 4, 420, 22);
    }
    // The title, what the tick button does for the highlighted row, and the cart's buttons.
    p.Text("CART_TITLE", u"SHOPPING CART", 40, 60, false, kFromLeft)
        .String(0xd57c95e1u, 40, 90, kFromLeft)
        .Text("CART_HELP", u"A CHECKOUT   B BACK", 40, 420, false, kFromLeft);
    const uint32_t totals[] = {0xd1497a06u, 0x34f7c0e8u, 0x18661565u, 0x8531e22eu};
    for (int i = 0; i < 4; ++i)
        p.String(totals[i], 300, 300 + 20 * i);
    // The back room's cart labels its two marker totals (to spend, left) by the open branch.
    if (IsBackRoom(name))
        p.String(0x8cdcb8edu, 40, 300, kFromLeft).String(0xd3d3b1f4u, 40, 340, kFromLeft);
    return p.Chunk();
}

bool ReadAll(const std::filesystem::path &path, std::vector<uint8_t> &out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    return std::fclose(f) == 0;
}
} // namespace

bool AppendFrontEndPackages(const std::string &dir, const std::vector<std::vector<uint8_t>> &packages,
                            std::string *error)
{
    const std::filesystem::path path = std::filesystem::path(dir) / "FRONTEND" / "FRONTA.BUN";
    std::vector<uint8_t> bundle;
    if (!ReadAll(path, bundle))
    {
        *error = "cannot read " + path.string();
        return false;
    }
    ChunkWriter w;
    w.Bytes(bundle.data(), bundle.size());
    for (const std::vector<uint8_t> &chunk : packages)
    {
        w.Align(4);
        w.Bytes(chunk.data(), chunk.size());
    }
    bundle = w.Bytes();
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(bundle.data(), 1, bundle.size(), f) == bundle.size();
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}

namespace
{
// The main screen's branches (parts, performance, visual), the parts branch's options (body
// kits, spoilers, rims, hoods, roof scoops) and the performance branch's: name label and name.
const struct
{
    uint32_t label;
    const char *name;
} kCustomizeNames[] = {
    {0x055DCE1A, "PARTS"},     {0xBAEF8282, "PERFORMANCE"}, {0xBFA7D7C4, "VISUAL"}, {0x6134C218, "BODY KITS"},
    {0x94E73021, "SPOILERS"},  {0xF868EB0B, "RIMS"},        {0x04D4A88D, "HOODS"},  {0x61E8F83C, "ROOF SCOOPS"},
    {0x9853D9A6, "ENGINE"},    {0x29AA74BA, "TRANSMISSION"}, {0x6E101AA7, "SUSPENSION"}, {0x4CE19AA4, "NITROUS"},
    {0x05AA9137, "TIRES"},     {0x91997EE8, "BRAKES"},      {0x05B1255C, "TURBO"},  {0xBB6812BB, "SUPERCHARGER"},
};
const std::pair<uint32_t, const char *> kVisualNames[] = {
    {0x055DA70C, "PAINT"},   {0xBFA52C55, "VINYLS"},   {0xE126FF53, "RIM PAINT"}, {0xD32729A6, "WINDOW TINT"},
    {0x955980BC, "DECALS"},  {0x6857E5AC, "NUMBERS"},  {0x78980A6B, "CUSTOM HUD"}, {0xB6763CDE, "GLOSS"},
    {0x452B5481, "METALLIC"}, {0xB715070A, "PEARL"},   {0xB3100A3E, "RIM FINISH"},
};
// The custom HUD's colour screen: its title and its layers (needle, characters and lines, backing).
const std::pair<uint32_t, const char *> kHudColorNames[] = {
    {0xB1B0E8AF, "HUD COLORS"}, {0xE18DDCE1, "NEEDLE"}, {0xE18DDCE0, "LINES"}, {0xE18DDCDF, "BACKING"}};
// The item screens' titles and filters: the rim brands and rims, the spoilers' styles, the decals'
// locations, door positions and variants, the junkman's level.
const std::pair<uint32_t, const char *> kItemScreenNames[] = {
    {0xe032d89e, "RIM BRANDS"},   {0xe167f7c8, "RIMS"},          {0x01f0e2b2, "SPORT"},
    {0x0205b328, "TUNER"},        {0x09912746, "SPORT CARBON"},  {0x0e7416fc, "TUNER CARBON"},
    {0x9de6e6e1, "DECALS"},       {0x301dedd3, "WINDSHIELD"},    {0x48e6ca49, "REAR WINDOW"},
    {0x34367c86, "LEFT DOOR"},    {0xddf80259, "RIGHT DOOR"},    {0x8a7697d6, "LEFT QUARTER"},
    {0xb1f9b0c9, "RIGHT QUARTER"}, {0x74d1887d, "DOOR POSITIONS"}, {0x41f0a3a5, "BLACK"},
    {0x436a98e9, "WHITE"},        {0xedd14807, "JUNKMAN PART"},
};
constexpr uint32_t kRimBrandNames[10] = {0x56b51a0e, 0xf93f2d34, 0xf93f3134, 0x460d1369, 0x467a4015,
                                         0x9bb17a11, 0xcca3063f, 0xc1bc1a86, 0x213085f9, 0x212e5429};
// The wheel makers' names, in the brands' order.
constexpr const char *kRimBrandTexts[10] = {"KESTREL", "ORBITA",  "VANTRO", "QUILLON", "HALDANE",
                                            "ZEPHIRA", "TESSERA", "CALDRIX", "NOVARRA", "BRISKEL"};
// The back room: the main screen's title and its branches' (parts, performance, visual).
const std::pair<uint32_t, const char *> kBackRoomTitles[] = {
    {0x92fcdbf0, "BACK ROOM"},
    {0x5d285ae7, "BACK ROOM PARTS"},
    {0xbfd5b50f, "BACK ROOM PERFORMANCE"},
    {0x10c3fe31, "BACK ROOM VISUAL"},
};
// The vinyl types' screen: its title and the vinyl groups, flame to contest.
const std::pair<uint32_t, const char *> kVinylGroupNames[] = {
    {0xda129752, "VINYL TYPES"}, {0xd9228fc6, "FLAMES"},       {0x1e8d885f, "TRIBAL"},
    {0x1c619fd8, "STRIPES"},     {0x9c1b8935, "RACING FLAGS"}, {0x7956f7b0, "NATIONAL FLAGS"},
    {0x2d5bff0f, "BODY"},        {0x209a9158, "UNIQUE"},       {0xcd057d21, "CONTEST"},
};
// The back room's marker names, by the categories that take them: the three branches, the parts
// (body kits, spoilers, rims, hoods, roof scoops), the performance kinds (engine, transmission,
// suspension, nitrous, tires, brakes, turbo, supercharger) and the visual ones (paint, vinyls,
// decals, custom HUD).
const std::pair<uint32_t, const char *> kMarkerNames[] = {
    {0xd3a2fbe1, "PARTS MARKERS"},        {0x3c27a989, "PERFORMANCE MARKERS"}, {0x5692be6b, "VISUAL MARKERS"},
    {0x7c50498c, "BODY KIT MARKERS"},     {0x52012995, "SPOILER MARKERS"},     {0x8a4bfbf2, "RIM MARKERS"},
    {0x8a4699e1, "HOOD MARKERS"},         {0x830100f0, "ROOF SCOOP MARKERS"},  {0x2f3ec04d, "ENGINE MARKERS"},
    {0xd1e77ca1, "TRANSMISSION MARKERS"}, {0xb7cbfcce, "SUSPENSION MARKERS"},  {0xc129562b, "NITROUS MARKERS"},
    {0xd3efbefe, "TIRES MARKERS"},        {0x2884658f, "BRAKES MARKERS"},      {0xd3f65323, "TURBO MARKERS"},
    {0x63a51aa2, "SUPERCHARGER MARKERS"}, {0xd3a2d4d3, "PAINT MARKERS"},       {0xd413e189, "VINYL MARKERS"},
    {0xd2cbc510, "DECAL MARKERS"},        {0xc253ec92, "CUSTOM HUD MARKERS"},
};
// A junkman part's one description line, per kind (tires, brakes, suspension, transmission,
// engine, turbo, supercharger, nitrous): what it does over the part it goes on.
const std::pair<uint32_t, const char *> kJunkmanLines[] = {
    {0xe5c1020c, "STICKIER COMPOUND"}, {0x927db4fd, "HARDER BITE"},   {0x8c96b853, "SLIPPERIER BODY"},
    {0x2f525e4f, "LESS DRIVE LOSS"},   {0xe74dedbb, "MORE TORQUE"},   {0x5317eb31, "MORE BOOST"},
    {0x704a6d50, "MORE BOOST"},        {0x9a0ef8f9, "BIGGER BOTTLE"},
};
// Per performance kind, the parts its description lines name.
const struct
{
    const char *name;
    const char *parts[3];
} kPerformanceLines[] = {
    {"ENGINE", {"INTAKE", "EXHAUST", "CAMSHAFTS"}},         {"TRANSMISSION", {"CLUTCH", "GEARS", "FLYWHEEL"}},
    {"CHASSIS", {"SPRINGS", "DAMPERS", "SWAY BARS"}},       {"NITROUS", {"BOTTLE", "JETS", "LINES"}},
    {"TIRES", {"COMPOUND", "TREAD", "SIDEWALLS"}},          {"BRAKES", {"PADS", "DISCS", "CALIPERS"}},
    {"TURBO", {"TURBINE", "INTERCOOLER", "WASTEGATE"}},     {"SUPERCHARGER", {"BLOWER", "PULLEY", "INTERCOOLER"}},
};
} // namespace

namespace
{
// The visual branch's icons: glyphs of what each option dresses.
bool PaintGlyph(float x, float y) // a roller: its drum and handle
{
    return GlyphBox(x, y, -0.5f, -0.5f, 0.5f, -0.15f) || GlyphSegment(x, y, 0.0f, -0.15f, 0.0f, 0.6f, 0.1f);
}
bool VinylsGlyph(float x, float y) // two stripes across the body
{
    return GlyphSegment(x, y, -0.6f, 0.4f, 0.2f, -0.5f, 0.12f) || GlyphSegment(x, y, -0.2f, 0.6f, 0.6f, -0.3f, 0.12f);
}
bool RimPaintGlyph(float x, float y) // a wheel: its rim and hub
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.35f, 0.55f) || GlyphRing(x, y, 0.0f, 0.0f, 0.0f, 0.12f);
}
bool WindowTintGlyph(float x, float y) // a pane in its frame, shaded across
{
    const bool frame = GlyphBox(x, y, -0.5f, -0.4f, 0.5f, 0.4f) && !GlyphBox(x, y, -0.38f, -0.28f, 0.38f, 0.28f);
    return frame || GlyphSegment(x, y, -0.38f, 0.28f, 0.38f, -0.28f, 0.08f);
}
bool DecalsGlyph(float x, float y) // a sticker with a corner peeled off
{
    return GlyphBox(x, y, -0.45f, -0.45f, 0.45f, 0.45f) && x + y < 0.45f;
}
bool NumbersGlyph(float x, float y) // a seven
{
    return GlyphSegment(x, y, -0.4f, -0.5f, 0.4f, -0.5f, 0.1f) || GlyphSegment(x, y, 0.4f, -0.5f, -0.1f, 0.55f, 0.1f);
}
bool CustomHudGlyph(float x, float y) // a gauge's arc and needle
{
    return (GlyphRing(x, y, 0.0f, 0.2f, 0.45f, 0.6f) && y < 0.2f) || GlyphSegment(x, y, 0.0f, 0.2f, 0.35f, -0.2f, 0.08f);
}

// The career status icons: a padlock (locked) and a star (new).
bool LockedGlyph(float x, float y)
{
    return GlyphBox(x, y, -0.4f, -0.05f, 0.4f, 0.55f) || (GlyphRing(x, y, 0.0f, -0.1f, 0.2f, 0.32f) && y < -0.1f);
}
bool NewGlyph(float x, float y)
{
    return std::fabs(x) + std::fabs(y) < 0.55f;
}

// The other branches' icons.
bool PartsGlyph(float x, float y) // a spanner
{
    return GlyphSegment(x, y, -0.5f, 0.5f, 0.15f, -0.15f, 0.12f) ||
           (GlyphRing(x, y, 0.28f, -0.28f, 0.12f, 0.3f) && !GlyphSegment(x, y, 0.28f, -0.28f, 0.6f, -0.6f, 0.1f));
}
bool PerformanceGlyph(float x, float y) // an arrow up: faster
{
    return GlyphSegment(x, y, 0.0f, 0.55f, 0.0f, -0.5f, 0.11f) || GlyphSegment(x, y, 0.0f, -0.5f, -0.35f, -0.15f, 0.11f) ||
           GlyphSegment(x, y, 0.0f, -0.5f, 0.35f, -0.15f, 0.11f);
}
bool VisualGlyph(float x, float y) // an eye: its lids and pupil
{
    const float u = 1.0f - (x / 0.62f) * (x / 0.62f);
    const bool lids = u > 0.0f && std::fabs(y) < 0.38f * u && std::fabs(y) > 0.24f * u;
    return lids || GlyphRing(x, y, 0.0f, 0.0f, 0.0f, 0.16f);
}
bool BodyKitGlyph(float x, float y) // a car's body and cabin from the side
{
    return GlyphBox(x, y, -0.6f, -0.02f, 0.6f, 0.25f) || GlyphBox(x, y, -0.3f, -0.3f, 0.25f, -0.02f);
}
bool SpoilerGlyph(float x, float y) // a wing on two legs
{
    return GlyphBox(x, y, -0.6f, -0.35f, 0.6f, -0.2f) || GlyphSegment(x, y, -0.35f, -0.2f, -0.35f, 0.4f, 0.08f) ||
           GlyphSegment(x, y, 0.35f, -0.2f, 0.35f, 0.4f, 0.08f);
}
bool RimsGlyph(float x, float y) // a wheel with its spokes
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.42f, 0.58f) || GlyphSegment(x, y, -0.45f, 0.0f, 0.45f, 0.0f, 0.07f) ||
           GlyphSegment(x, y, 0.0f, -0.45f, 0.0f, 0.45f, 0.07f);
}
bool HoodGlyph(float x, float y) // a bonnet with its scoop
{
    return GlyphSegment(x, y, -0.6f, 0.3f, 0.6f, 0.3f, 0.08f) || GlyphSegment(x, y, -0.6f, 0.3f, -0.3f, -0.2f, 0.08f) ||
           GlyphSegment(x, y, 0.6f, 0.3f, 0.3f, -0.2f, 0.08f) || GlyphBox(x, y, -0.15f, -0.1f, 0.15f, 0.1f);
}
bool RoofScoopGlyph(float x, float y) // a roof with a scoop on it
{
    return GlyphBox(x, y, -0.6f, 0.1f, 0.6f, 0.25f) || GlyphBox(x, y, -0.2f, -0.2f, 0.25f, 0.1f);
}
bool EngineGlyph(float x, float y) // a block with its pipes
{
    return GlyphBox(x, y, -0.4f, -0.2f, 0.4f, 0.4f) || GlyphBox(x, y, -0.3f, -0.45f, -0.15f, -0.2f) ||
           GlyphBox(x, y, 0.15f, -0.45f, 0.3f, -0.2f);
}
bool TransmissionGlyph(float x, float y) // the shift's H
{
    return GlyphSegment(x, y, -0.4f, -0.45f, -0.4f, 0.45f, 0.09f) || GlyphSegment(x, y, 0.4f, -0.45f, 0.4f, 0.45f, 0.09f) ||
           GlyphSegment(x, y, -0.4f, 0.0f, 0.4f, 0.0f, 0.09f);
}
bool SuspensionGlyph(float x, float y) // a spring
{
    return GlyphSegment(x, y, -0.3f, -0.5f, 0.3f, -0.25f, 0.08f) || GlyphSegment(x, y, 0.3f, -0.25f, -0.3f, 0.0f, 0.08f) ||
           GlyphSegment(x, y, -0.3f, 0.0f, 0.3f, 0.25f, 0.08f) || GlyphSegment(x, y, 0.3f, 0.25f, -0.3f, 0.5f, 0.08f);
}
bool NitrousGlyph(float x, float y) // a bottle and its neck
{
    return GlyphBox(x, y, -0.25f, -0.2f, 0.25f, 0.55f) || GlyphBox(x, y, -0.1f, -0.5f, 0.1f, -0.2f);
}
bool TiresGlyph(float x, float y) // a tyre's thick ring
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.25f, 0.58f);
}
bool BrakesGlyph(float x, float y) // a disc and its caliper
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.3f, 0.5f) || GlyphBox(x, y, 0.25f, -0.55f, 0.55f, -0.15f);
}
bool TurboGlyph(float x, float y) // a snail's shell and its outlet
{
    return GlyphRing(x, y, -0.1f, 0.1f, 0.2f, 0.4f) || GlyphBox(x, y, -0.1f, -0.5f, 0.55f, -0.3f);
}
bool SuperchargerGlyph(float x, float y) // a blower on its belt
{
    return GlyphBox(x, y, -0.45f, -0.5f, 0.45f, -0.05f) || GlyphRing(x, y, 0.0f, 0.3f, 0.12f, 0.25f);
}

// The front room's icons: colour and glyph. The back room's are the career's marker cards, whose
// textures the career writer gives the front end.
const struct
{
    uint32_t hash;
    uint8_t rgb[3];
    IconGlyph glyph;
} kCustomizeIcons[] = {
    // The main screen: parts, performance, visual.
    {0x6e0ca66c, {60, 110, 200}, &PartsGlyph},
    {0x3987d054, {210, 90, 30}, &PerformanceGlyph},
    {0x3e31ba56, {150, 60, 190}, &VisualGlyph},
    // Parts: body kits, spoilers, rims, hoods, roof scoops.
    {0x028c24f6, {60, 130, 200}, &BodyKitGlyph},
    {0xbb034ea6, {90, 90, 200}, &SpoilerGlyph},
    {0x0294d2a3, {120, 120, 140}, &RimsGlyph},
    {0x028f7092, {40, 150, 170}, &HoodGlyph},
    {0x79165861, {100, 70, 160}, &RoofScoopGlyph},
    // Performance: engine, transmission, suspension, nitrous, tires, brakes, turbo, supercharger.
    {0xc15c94e6, {200, 70, 40}, &EngineGlyph},
    {0x01a29ffa, {170, 110, 40}, &TransmissionGlyph},
    {0x178475e7, {80, 150, 60}, &SuspensionGlyph},
    {0x9701bde4, {40, 110, 210}, &NitrousGlyph},
    {0x06e8e477, {70, 70, 70}, &TiresGlyph},
    {0xbaa23a28, {190, 40, 60}, &BrakesGlyph},
    {0x06ef789c, {150, 150, 50}, &TurboGlyph},
    {0x93603dfb, {180, 100, 140}, &SuperchargerGlyph},
    // The rim brands' stock entry, the performance levels, carbon spoilers and the decals.
    {0x0f3990b6, {110, 110, 120}, &TiresGlyph},
    {0xb8c8c0d4, {220, 120, 30}, &PerformanceGlyph},
    {0x4d1c18ba, {50, 50, 60}, &SpoilerGlyph},
    {0x697b4ad4, {200, 60, 200}, &DecalsGlyph},
    // Visual: paint, vinyls, rim paint, window tint, decals, numbers, custom HUD.
    {0xa3b76154, {220, 50, 50}, &PaintGlyph},
    {0x55778e5a, {230, 140, 30}, &VinylsGlyph},
    {0xd223f84a, {150, 150, 160}, &RimPaintGlyph},
    {0x3f23165c, {40, 60, 90}, &WindowTintGlyph},
    {0xda1dae54, {200, 60, 200}, &DecalsGlyph},
    {0x45a1c644, {40, 160, 220}, &NumbersGlyph},
    {0x028f88bc, {40, 200, 90}, &CustomHudGlyph},
    // The custom HUD's colour layers: needle, characters and lines, backing.
    {0x70f56628, {240, 150, 40}, &CustomHudGlyph},
    {0xbf6682c9, {230, 230, 235}, &CustomHudGlyph},
    {0xcc9e1ce4, {60, 60, 80}, &CustomHudGlyph},
};

// The rim brands' icons (a wheel in each brand's colour), the decal locations' (a sticker) and the
// door positions'.
constexpr uint32_t kRimBrandIcons[] = {0xb0da3de4, 0xf224a729, 0xf224ab29, 0x0e38de9e, 0x0ea60b4a,
                                       0xafc6b9cb, 0x27ebd095, 0x6c2fa9db, 0x36c53e8e, 0x36c2d130};
constexpr uint32_t kDecalLocationIcons[] = {0x52ded91d, 0xac7937b4, 0xda88b711, 0xc9a967c4, 0x2c710c4d, 0xffa7d360};
constexpr uint32_t kLeftDoorPositionIcon = 0xfe957f48, kRightDoorPositionIcon = 0x2e40eadb;
} // namespace

std::vector<TextureDesc> CustomizeIconTextures()
{
    // The swatches' texture: white, tinted by each paint.
    TextureDesc swatch = SolidTexture("BASEPOLY", 8, 255, 255, 255);
    swatch.nameHash = kPaintSwatchTexture;
    std::vector<TextureDesc> textures = {swatch};
    for (const auto &icon : kCustomizeIcons)
    {
        // RGB5A3 at 32 texels: the front end's memory holds every menu's icons.
        TextureDesc texture = GlyphIconTexture("CUSTOMIZE_ICON", icon.rgb, icon.glyph, 32, 0x5);
        texture.nameHash = icon.hash;
        textures.push_back(std::move(texture));
    }
    auto glyphIcon = [&](uint32_t hash, const uint8_t (&rgb)[3], IconGlyph glyph)
    {
        TextureDesc texture = GlyphIconTexture("CUSTOMIZE_ICON", rgb, glyph, 32, 0x5);
        texture.nameHash = hash;
        textures.push_back(std::move(texture));
    };
    for (size_t i = 0; i < std::size(kRimBrandIcons); ++i)
    {
        const uint8_t rgb[3] = {static_cast<uint8_t>(kRimBrandRGB[0] - 12 * i), kRimBrandRGB[1],
                                static_cast<uint8_t>(kRimBrandRGB[2] + 10 * i)};
        glyphIcon(kRimBrandIcons[i], rgb, &RimsGlyph);
    }
    glyphIcon(kCareerLockedTexture, kCareerLockedRGB, &LockedGlyph);
    glyphIcon(kCareerNewTexture, kCareerNewRGB, &NewGlyph);
    const uint8_t decal[3] = {200, 60, 200};
    for (uint32_t icon : kDecalLocationIcons)
        glyphIcon(icon, decal, &DecalsGlyph);
    for (uint32_t n = 0; n < 6; ++n)
    {
        glyphIcon(kLeftDoorPositionIcon + n, decal, &DecalsGlyph);
        glyphIcon(kRightDoorPositionIcon + n, decal, &DecalsGlyph);
    }
    return textures;
}

std::vector<TextureDesc> MyCarsIconTextures()
{
    TextureDesc add = SolidTexture("MY_CARS_ADD_ICON", 32, kAddIconRGB[0], kAddIconRGB[1], kAddIconRGB[2]);
    add.nameHash = kAddIconTexture;
    std::vector<TextureDesc> textures = {SolidTexture(kCarIconTexture, 32, kCarIconRGB[0], kCarIconRGB[1], kCarIconRGB[2]),
                                         add};
    const struct
    {
        uint32_t hash;
        const uint8_t (&rgb)[3];
    } marks[] = {{kTickTexture, kTickRGB}, {kInCartTexture, kInCartRGB}, {kUntickedTexture, kUntickedRGB}};
    for (const auto &mark : marks)
    {
        TextureDesc texture = SolidTexture("CUSTOMIZE_MARK", 16, mark.rgb[0], mark.rgb[1], mark.rgb[2]);
        texture.nameHash = mark.hash;
        textures.push_back(texture);
    }
    return textures;
}

std::vector<std::pair<uint32_t, std::string>> CustomizeLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels = {{0x1F242E03, "CUSTOMIZE"}};
    for (const auto &name : kCustomizeNames)
        labels.emplace_back(name.label, name.name);
    // The cart's checkout questions (career, back room, elsewhere), its alert and its stock part.
    labels.emplace_back(0x8EBAA44B, "BUY THE PARTS IN YOUR CART?");
    labels.emplace_back(0x04810898, "SPEND YOUR MARKERS ON THE PARTS IN YOUR CART?");
    labels.emplace_back(0x71D9E710, "PUT THE PARTS IN YOUR CART ON YOUR CAR?");
    labels.emplace_back(0x0A984A42, "YOU DO NOT HAVE ENOUGH CASH FOR THE PARTS IN YOUR CART.");
    labels.emplace_back(0x60A662F5, "STOCK");
    // The back room's warning: markers held that this car cannot use.
    labels.emplace_back(0x003B3E83, "THIS CAR CANNOT USE SOME OF YOUR MARKERS.");
    // The back-room cart's totals: the markers to spend and the markers left, by branch
    // (performance, parts, visual).
    for (const auto &[label, text] : {std::pair<uint32_t, const char *>{0x358DB897, "PERFORMANCE MARKERS TO SPEND"},
                                      {0x68342700, "PERFORMANCE MARKERS LEFT"},
                                      {0xA03A752F, "PARTS MARKERS TO SPEND"},
                                      {0x4AC68298, "PARTS MARKERS LEFT"},
                                      {0x93296E59, "VISUAL MARKERS TO SPEND"},
                                      {0x78F1C602, "VISUAL MARKERS LEFT"}})
        labels.emplace_back(label, text);
    // Performance outside the career: every part at its best level, asked first.
    labels.emplace_back(0x892CB612, "PUT THE BEST PERFORMANCE PARTS ON THIS CAR?");
    // The visual branch's options, the paint screen's finishes and rim paint refused on stock rims.
    for (const auto &[label, text] : kVisualNames)
        labels.emplace_back(label, text);
    for (const auto &[label, text] : kHudColorNames)
        labels.emplace_back(label, text);
    labels.emplace_back(kStockRimsAlertLabel, kStockRimsAlertText);
    // The paints' colour names, under the hash of the name a paint's "SPEECHCOLOUR" holds (the
    // cart's paint row ends with it): the player's car's own red and its other paints.
    labels.emplace_back(bStringHash("RED"), "RED");
    for (const CityPaint &paint : kCityPlayerPaints)
        labels.emplace_back(bStringHash(paint.name), paint.name);
    // The cart's tick prompt: for a ticked row and for an unticked one.
    labels.emplace_back(0x5DABCBC0, "Y UNTICK");
    labels.emplace_back(0x028FEADD, "Y TICK");
    // My Cars: the add entry's name and the button help for it and for a car.
    labels.emplace_back(0x29AE0714, kAddCarText);
    labels.emplace_back(0xC2598BD8, kHelpAddText);
    labels.emplace_back(0xC9847935, kHelpCarText);
    // My Cars' question before a custom car is deleted.
    labels.emplace_back(0x4F68196E, "DELETE THIS CAR?");
    for (const auto &[label, text] : kItemScreenNames)
        labels.emplace_back(label, text);
    for (const auto &[label, text] : kBackRoomTitles)
        labels.emplace_back(label, text);
    for (const auto &[label, text] : kMarkerNames)
        labels.emplace_back(label, text);
    for (const auto &[label, text] : kJunkmanLines)
        labels.emplace_back(label, text);
    for (int n = 0; n < 10; ++n)
        labels.emplace_back(kRimBrandNames[n], kRimBrandTexts[n]);
    for (uint32_t n = 0; n < 6; ++n)
        labels.emplace_back(0x7d212cfau + n, "POSITION " + std::to_string(n + 1));
    // The performance levels' names (the top level is always the sixth) and what each level of a
    // kind fits, a line a part.
    for (int level = 1; level <= 6; ++level)
        labels.emplace_back(bStringHash(("PN_LEVEL_" + std::to_string(level)).c_str()),
                            "LEVEL " + std::to_string(level));
    for (const auto &kind : kPerformanceLines)
        for (int level = 1; level <= 4; ++level)
            for (int line = 1; line <= 3; ++line)
                labels.emplace_back(
                    bStringHash(("PD_" + std::string(kind.name) + "_" + std::to_string(level) + "_" +
                                 std::to_string(line))
                                    .c_str()),
                    std::string(kind.parts[line - 1]) + " STAGE " + std::to_string(level));
    for (const CitySpoiler &spoiler : kCitySpoilers)
        labels.emplace_back(bStringHash(spoiler.label), spoiler.text);
    labels.emplace_back(bStringHash(kCityBodyLabel), kCityBodyText);
    labels.emplace_back(bStringHash(kCityBodyKitLabel), kCityBodyKitText);
    labels.emplace_back(bStringHash(kCityUniqueBodyKitLabel), kCityUniqueBodyKitText);
    labels.emplace_back(bStringHash(kCityUniqueVinylLabel), kCityUniqueVinylText);
    for (const auto &[label, text] : kVinylGroupNames)
        labels.emplace_back(label, text);
    labels.emplace_back(bStringHash(kCityStockHoodLabel), kCityStockHoodText);
    for (const CityDecal &decal : kCityWindshieldDecals)
        labels.emplace_back(bStringHash(decal.label), decal.text);
    for (const CityHud &hud : kCityHuds)
        labels.emplace_back(bStringHash(hud.label), hud.text);
    return labels;
}

bool WriteCustomizeDiscFiles(const std::string &dir, std::string *error)
{
    std::vector<std::vector<uint8_t>> packages = {MyCarsManager(), Showcase(), CustomizeMainMenu(),
                                                  Cart("ShoppingCart_QR.fng"), Numbers("Numbers.fng")};
    // The screens of both rooms: the back room's twins look as the front room's.
    for (const char *room : {"", "_BACKROOM"})
    {
        const std::string r = room;
        packages.push_back(IconMenu(("CustomizeCategory" + r + ".fng").c_str()));
        packages.push_back(IconMenu(("CustomizeGenericTop" + r + ".fng").c_str()));
        packages.push_back(IconMenu(("CustomizeParts" + r + ".fng").c_str(), false));
        packages.push_back(Paint(("Paint" + r + ".fng").c_str()));
        packages.push_back(Cart(("ShoppingCart" + r + ".fng").c_str()));
        packages.push_back(Rims(("Rims" + r + ".fng").c_str()));
        packages.push_back(Spoilers(("Spoilers" + r + ".fng").c_str()));
        packages.push_back(Decals(("Decals" + r + ".fng").c_str()));
        packages.push_back(Performance(("CustomizePerformance" + r + ".fng").c_str()));
        packages.push_back(CustomHud(("CustomHUD" + r + ".fng").c_str()));
        packages.push_back(CustomHudColor(("CustomHUDColor" + r + ".fng").c_str()));
    }
    return AppendFrontEndPackages(dir, packages, error);
}
} // namespace testsupport
