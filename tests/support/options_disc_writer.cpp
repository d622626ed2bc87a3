#include "support/options_disc_writer.h"

#include "base/string_hash.h"
#include "gameplay/race_parameters.h"
#include "menus/ui_rep_sheet.h"
#include "profile/fe_database_entry.h"
#include "support/career_disc_writer.h"
#include "support/chunk_writer.h"
#include "support/credits_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/gx_writer.h"
#include "support/language_writer.h"
#include "support/quick_race_menu_disc.h"
#include "support/render_writer.h"
#include "support/typeface_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>

namespace testsupport
{
namespace
{
using namespace optionsdisc;

constexpr uint32_t kInit = 0x001744B3;              // "INIT"
constexpr uint32_t kLeaveScreen = 0x587C018B;       // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1;      // "EXIT_COMPLETE"
constexpr uint32_t kInitComplete = 0x35F8620B;      // the screen is up
constexpr uint32_t kButtonPressed = 0x0C407210;     // "BUTTON_PRESSED"
constexpr uint32_t kPadAccept = 0x406415E3;         // "PAD_ACCEPT"
constexpr uint32_t kPadBack = 0x911AB364;           // "PAD_BACK"
constexpr uint32_t kPadStart = 0xB5AF2461;          // "PAD_START"
constexpr uint32_t kPadUp = 0x72619778;             // "PAD_UP"
constexpr uint32_t kPadDown = 0x911C0A4B;           // "PAD_DOWN"
constexpr uint32_t kPadLeft = 0x9120409E;           // "PAD_LEFT"
constexpr uint32_t kPadRight = 0xB5971BF1;          // "PAD_RIGHT"
constexpr uint32_t kPadButton4 = 0xC519BFC3;        // "PAD_BUTTON4"
constexpr uint32_t kPadButton5 = 0xC519BFC4;        // "PAD_BUTTON5"
constexpr uint32_t kPadLTrigger = 0x5073EF13;       // "PAD_LTRIGGER"
constexpr uint32_t kPadRTrigger = 0xD9FEEC59;       // "PAD_RTRIGGER"
constexpr uint32_t kForward = 0xDE6EFF34;           // "FORWARD"
constexpr uint32_t kOptionsExitObject = 0x47FF4E7C;
constexpr uint32_t kNextCreditCue = 0xE6E946B8;
constexpr uint32_t kCreditFinished = 0x29161540;
constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr int kCategoryIconImages = 7 + 4; // two book-ends at each end of the row
constexpr int kPageRows = 9;
constexpr int kPausePageRows = 10;
constexpr uint32_t kCursorObject = 0x06745352;
constexpr float kSliderWidth = 164.0f;
const uint8_t kSliderBase[3] = {120, 120, 120};

const uint8_t kWhite[3] = {255, 255, 255};

// The shared record: colour (b, g, r, a), pivot, position from the screen's centre, no turn, size.
std::vector<uint32_t> Words(const uint8_t (&rgb)[3], float x, float y, float w, float h)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(f));
    return words;
}

class Builder
{
  public:
    Builder(const char *name, const char *fontName, const char *whiteTexture = "FE_WHITE")
    {
        package.name = name;
        package.fileName = name;
        package.resources = {{1, whiteTexture, 1, 0}, {2, fontName, 2, 0}};
    }
    FngObject &Add(uint32_t type, uint32_t hash, std::vector<uint32_t> data)
    {
        FngObject object;
        object.type = type;
        object.guid = guid++;
        object.nameHash = hash;
        object.data = std::move(data);
        object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
        package.objects.push_back(object);
        return package.objects.back();
    }
    // By its centre in screen pixels.
    FngObject &Image(uint32_t hash, float x, float y, float w, float h, uint32_t flags = 0)
    {
        FngObject &image = Add(FE_Image, hash, Words(kWhite, x - 320, y - 240, w, h));
        image.resourceIndex = 0;
        image.flags = flags;
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            image.data.push_back(FngFloatBits(f));
        return image;
    }
    // Left-justified from its top-left in screen pixels, printed into by the screen.
    FngObject &Text(uint32_t hash, float x, float y)
    {
        FngObject &text = Add(FE_String, hash, Words(kWhite, x - 320, y - 240, 1, 1));
        text.resourceIndex = 1;
        text.tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0)};
        return text;
    }
    // The master: its start turns the pads on and tells the screen that it is up, then sends the
    // further events given ({event, target, time}).
    void Master(const std::vector<std::vector<uint32_t>> &then = {})
    {
        FngObject &master = Image(FEHashUpper("PACKAGE_MASTER"), 1, 1, 1, 1, FEOBJ_HIDDEN);
        std::vector<std::vector<uint32_t>> events = {{FE_MSG_INPUT_ON, kInputSwitch, 0}, {kInitComplete, kToGame, 0}};
        events.insert(events.end(), then.begin(), then.end());
        master.scripts[0] = FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events(events);
    }
    void Pads(std::initializer_list<uint32_t> pads)
    {
        for (uint32_t pad : pads)
            package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    }
    // "LEAVE_SCREEN" answers "EXIT_COMPLETE" at once.
    void LeaveAtOnce()
    {
        FngMessage leave{kLeaveScreen, {}, {}};
        leave.Command(MR_PostMessageToGame).Param(kExitComplete);
        package.packageResponses.push_back(leave);
    }
    // Accept leaves the page at once with its changes kept (back asks to throw them away).
    void AcceptKeeps()
    {
        FngMessage accept{kPadAccept, {}, {}};
        accept.Command(MR_PostMessageToGame).Param(kExitComplete);
        package.packageResponses.push_back(accept);
    }
    // One more texture of the pack's for the package's images; its resource index.
    uint16_t Texture(const char *name)
    {
        const uint16_t index = static_cast<uint16_t>(package.resources.size());
        package.resources.push_back({static_cast<uint32_t>(index + 1), name, 1, 0});
        return index;
    }
    std::vector<uint8_t> Chunk() { return FEPlainPackageChunk(package.Write()); }

    FngPackage package;
    uint32_t guid = 1;
};

// A carousel: the scroll region, whose centre the row is laid out on (the main menu's row, below
// the garage car, so the car stays in view), and its images "option_1".."option_<images>", hidden
// until the carousel places them, each a button whose press goes on to the screen.
void Carousel(Builder &b, int images)
{
    b.Image(FEHashUpper("ICON_SCROLL_REGION"), kCarouselX, kCarouselY, 350, 64, FEOBJ_HIDDEN);
    for (int k = 1; k <= images; ++k)
    {
        FngObject &icon =
            b.Image(FEHashUpper(("option_" + std::to_string(k)).c_str()), kCarouselX, kCarouselY, kIconSize, kIconSize,
                    static_cast<uint32_t>(FF_IsButton) | static_cast<uint32_t>(FF_DontNavigate) |
                        static_cast<uint32_t>(FEOBJ_HIDDEN));
        icon.responses = {FngMessage::ToGameWithSound(kButtonPressed)};
    }
    b.package.buttonCount = static_cast<uint32_t>(images);
}

// A script that turns a white object (and a group's children) opaque or transparent at once.
FngScript AlphaScript(uint32_t hash, uint32_t alpha, const char *name = nullptr)
{
    FngScript script;
    if (name != nullptr)
        script.Name(name);
    return script.Header(hash, 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(0, {kWhite[2], kWhite[1], kWhite[0], alpha});
}

// A group that starts hidden: "SHOW" turns it (and its children) opaque, "HIDE" transparent.
FngObject &ShownGroup(Builder &b, uint32_t hash)
{
    FngObject &group = b.Add(FE_Group, hash, Words(kWhite, 0, 0, 1, 1));
    group.data[3] = 0;
    for (const auto &[name, alpha] : {std::pair<const char *, uint32_t>{"SHOW", 255u}, {"HIDE", 0u}})
        group.scripts.push_back(AlphaScript(FEHashUpper(name), alpha, name));
    return group;
}

// A defeated stamp image over the rival's portrait, hidden until its texture streams in and clear
// until the sheet's beaten message, so that a rival still to race shows none. The sheet's message
// for a rival not beaten (his challenge open or not) clears it again, as the view scrolls from a
// beaten rival to one still to race.
void DefeatedStamp(Builder &b, uint32_t hash, float x)
{
    using namespace careerdisc;
    FngObject &stamp = b.Image(hash, x, kStampY, kDefeatedStampW, kDefeatedStampH, FEOBJ_HIDDEN);
    constexpr size_t kPositionZ = 9;
    stamp.data[3] = 0;
    stamp.data[kPositionZ] = FngFloatBits(0.5f); // over the portrait
    const std::pair<uint32_t, uint32_t> shown[] = {{uiRepSheetMain::kMsgBeaten, 255u},
                                                   {bStringHash("RIVAL_CHALLENGE_ACTIVATED"), 0u},
                                                   {bStringHash("RIVAL_CHALLENGE_DEACTIVATED"), 0u}};
    for (const auto &[message, alpha] : shown)
    {
        stamp.scripts.push_back(AlphaScript(message, alpha));
        FngMessage response{message, {}, {}};
        response.Command(MR_SetScript).Param(message);
        stamp.responses.push_back(response);
        b.package.targets.push_back({message, {stamp.guid}});
    }
}

// The career screens' share of the sub-menu: the header in its two strings, the manager's profile
// panel and the career menu's figures, each panel hidden until its screen shows it.
void CareerObjects(Builder &b)
{
    using namespace careerdisc;
    b.Text(0x03C458C1, kHeaderX, kHeaderY);
    b.Text(0xB5C74226, kHeaderX, kHeaderY);
    const uint32_t profile = ShownGroup(b, 0xC87422F7).guid;
    b.Text(0xEB406FEC, kPanelX, kProfileNameY).parent = profile;
    const uint32_t player = ShownGroup(b, FEHashUpper("PLAYER_MASTER")).guid;
    b.Text(FEHashUpper("CAREER_DATA"), kPanelX, kCareerDataY).parent = player;
    b.Text(FEHashUpper("BOUNTY_DATA"), kPanelX, kBountyDataY).parent = player;
    b.Text(FEHashUpper("CASH_DATA"), kPanelX, kCashDataY).parent = player;
    // Each figure's title to its left, shown with it.
    const struct
    {
        const char *name;
        const char16_t *text;
        int y;
    } captions[] = {{"CAREER_CAPTION", u"COMPLETION", kCareerDataY},
                    {"BOUNTY_CAPTION", u"BOUNTY", kBountyDataY},
                    {"CASH_CAPTION", u"CASH", kCashDataY}};
    for (const auto &caption : captions)
    {
        FngObject &text = b.Text(FEHashUpper(caption.name), kPanelX - kCaptionGap, caption.y);
        text.tags[1] = fng::StringText(caption.text);
        text.parent = player;
    }
}

// The options menu: the carousel across the middle, the exit object whose "FORWARD" ends in
// "EXIT_COMPLETE"; pad back goes on to the screen and ends the menu at once.
std::vector<uint8_t> OptionsMenu(const char *font)
{
    Builder b("MainMenu_Sub.fng", font);
    // The sub-menu's sound as it comes up, whichever menu it serves, and the garage camera's cue,
    // on which the career's menus run the camera's push in from the garage's entry view.
    b.Master({{FngSoundMessage("SOUND_MAIN_SUB"), static_cast<uint32_t>(FE_MSG_TARGET_SOUND), 0},
              {FE_MSG_GARAGE_CAMERA_CUE, kToGame, 0}});
    b.Image(FEHashUpper("OPTION_MASTER"), 1, 1, 1, 1, FEOBJ_HIDDEN);
    Carousel(b, kCategoryIconImages);
    b.Text(FEHashUpper("ICON_TITLE"), kIconTitleX, kIconTitleY);
    b.Text(0xB71B576D, 60, 40);
    // Under the name of an option with a tutorial (the race modes' drag and speed trap), the pad's
    // button that plays it.
    const uint32_t tutorialGroup = ShownGroup(b, FEHashUpper("TUTORIAL_GROUP")).guid;
    FngObject &tutorial = b.Text(FEHashUpper("TUTORIAL_CAPTION"), kIconTitleX, kTutorialHintY);
    tutorial.tags[1] = fng::StringText(kTutorialHintText);
    tutorial.parent = tutorialGroup;
    CareerObjects(b);
    FngObject &exit = b.Image(kOptionsExitObject, 1, 1, 1, 1, FEOBJ_HIDDEN);
    exit.scripts.push_back(FngScript().Header(kForward, 10, 0, 0).Events({{kExitComplete, kToGame, 10}}));
    b.Pads({kPadLeft, kPadRight, kPadStart, kPadButton4});
    FngMessage back{kPadBack, {}, {}};
    back.Command(MR_PostMessageToGame).Param(kPadBack).Command(MR_PostMessageToGame).Param(kExitComplete);
    back.Sound(FngSoundMessage("SOUND_BACK"));
    b.package.packageResponses.push_back(back);
    // The quick-race menus share the package and leave through "LEAVE_SCREEN": it ends at once.
    // The options menu's own leave runs "FORWARD", whose later end finds the next screen up.
    b.LeaveAtOnce();
    return b.Chunk();
}

// A script that turns a white object to a colour at once (alpha kept opaque).
FngScript ColourScript(uint32_t hash, const uint8_t (&rgb)[3], uint32_t alpha = 255)
{
    return FngScript().Header(hash, 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(0, {rgb[2], rgb[1], rgb[0], alpha});
}

// A row's name and value: the current row's in the highlight colour, the others white.
void Highlighted(FngObject &object)
{
    object.scripts.push_back(ColourScript(FE_SCRIPT_HIGHLIGHT, kRowHighlightText));
    object.scripts.push_back(ColourScript(FE_SCRIPT_UNHIGHLIGHT, kWhite));
}

// The cursor: a bar behind the rows that "POS<k>" moves onto the k-th row on screen and "HIDE"
// takes off the screen (a position key adds to the track's base, the first row's place).
void Cursor(Builder &b, int rows)
{
    constexpr size_t kPositionZ = 9;
    const float x = kCursorLeft + kCursorWidth / 2.0f, y = kFirstRowY + kRowPitch / 2.0f;
    FngObject &cursor = b.Image(kCursorObject, x, y, kCursorWidth, kRowPitch - 2.0f);
    cursor.data[0] = kRowCursor[2];
    cursor.data[1] = kRowCursor[1];
    cursor.data[2] = kRowCursor[0];
    cursor.data[kPositionZ] = FngFloatBits(4.0f);
    const std::vector<uint32_t> at = {FngFloatBits(x - 320.0f), FngFloatBits(y - 240.0f), FngFloatBits(4.0f)};
    const auto moved = [&](uint32_t id, float dy)
    {
        const std::vector<uint32_t> by = {0, FngFloatBits(dy), 0};
        return FngScript().Header(id, 1, 0, 0).TrackIndex(FETrack_Position).Keys({{0, at}, {0, by}, {1, by}});
    };
    for (int k = 1; k <= rows; ++k)
        cursor.scripts.push_back(moved(FEHashUpper(("POS" + std::to_string(k)).c_str()), kRowPitch * (k - 1.0f)));
    cursor.scripts.push_back(moved(FE_SCRIPT_HIDE, 1000.0f));
}

// A volume row's bar ("SLIDER_<n>"): the base along the row's foot and the fill bar above it,
// which the slider cuts to the value's length and places itself.
void Slider(Builder &b, int n, float rowY)
{
    const std::string name = "SLIDER_" + std::to_string(n);
    // Hidden until a volume row shows it: the other pages leave them so.
    FngObject &base =
        b.Image(FEHashUpper(("BASE_" + name).c_str()), kRowDataLeft + kRowDataWidth / 2.0f, rowY + 18, kSliderWidth, 6,
                FEOBJ_HIDDEN);
    base.data[0] = kSliderBase[2];
    base.data[1] = kSliderBase[1];
    base.data[2] = kSliderBase[0];
    b.Image(FEHashUpper(("FILLBAR_" + name).c_str()), kRowDataLeft + kRowDataWidth / 2.0f, rowY + 8, kSliderWidth, 10,
            FEOBJ_HIDDEN);
}

// A page of widget rows: the masters lay the rows out from the first row's place, the cursor marks
// the current one.
// A row's arrows either side of its value ("LEFT_ARROW_<n>", "RIGHT_ARROW_<n>"), which the row
// places: the arrow texture, the left one mirrored; clear but on the current row of a setting the
// pad's left and right change (a toggle lights them as it takes the focus).
void Arrows(Builder &b, uint16_t texture, int n, float rowY)
{
    for (const bool left : {true, false})
    {
        const std::string name = (left ? "LEFT_ARROW_" : "RIGHT_ARROW_") + std::to_string(n);
        FngObject &arrow = b.Image(FEHashUpper(name.c_str()), kRowDataLeft, rowY + 12, kArrowSize, kArrowSize);
        arrow.resourceIndex = texture;
        arrow.data[3] = 0;
        if (left)
        {
            const size_t uv = arrow.data.size() - 4;
            arrow.data[uv] = FngFloatBits(1.0f);
            arrow.data[uv + 2] = FngFloatBits(0.0f);
        }
        arrow.scripts.push_back(AlphaScript(FE_SCRIPT_HIGHLIGHT, 255));
        arrow.scripts.push_back(AlphaScript(FE_SCRIPT_UNHIGHLIGHT, 0));
    }
}

void Rows(Builder &b, int rows, bool sliders)
{
    b.Image(FEHashUpper("TITLE_MASTER"), kRowNameX + 87, kFirstRowY + 12, 175, 24, FEOBJ_HIDDEN);
    b.Image(FEHashUpper("DATA_MASTER"), kRowDataLeft + kRowDataWidth / 2.0f, kFirstRowY + 12, kRowDataWidth, 24,
            FEOBJ_HIDDEN);
    Cursor(b, rows);
    const uint16_t arrowTexture = b.Texture(kArrowTextureName);
    for (int n = 1; n <= rows; ++n)
    {
        const std::string row = std::to_string(n);
        const float y = static_cast<float>(kFirstRowY + (n - 1) * kRowStep);
        Highlighted(b.Text(FEHashUpper(("OPTION_NAME_" + row).c_str()), kRowNameX, y));
        // The value centred between its arrows.
        FngObject &value = b.Text(FEHashUpper(("OPTION_DATA_" + row).c_str()), kRowDataLeft, y);
        value.tags[2] = fng::StringFormat(_FESTRING_JUSTIFY_HCENTER);
        Highlighted(value);
        if (sliders)
            Slider(b, n, y);
        Arrows(b, arrowTexture, n, y);
    }
}

// A page's panel, from its top-left corner, behind the cursor and the texts.
void Panel(Builder &b, float left, float top, float width, float height)
{
    constexpr size_t kPositionZ = 9;
    FngObject &panel = b.Image(FEHashUpper("PAGE_PANEL"), left + width / 2.0f, top + height / 2.0f, width, height);
    panel.data[0] = kPagePanel[2];
    panel.data[1] = kPagePanel[1];
    panel.data[2] = kPagePanel[0];
    panel.data[kPositionZ] = FngFloatBits(6.0f);
}

// The settings page's panel: the garage and its car stay clear of the rows' texts.
void PagePanel(Builder &b)
{
    Panel(b, kPagePanelLeft, kPagePanelTop, kPagePanelWidth, kPagePanelHeight);
}

// The playlist's panel, behind its heads and rows, as wide as its columns.
void JukeboxPanel(Builder &b)
{
    const float top = kJukeboxHeadsY - 10.0f;
    Panel(b, kJukeboxPanelLeft, top, kJukeboxPanelWidth, kPagePanelTop + kPagePanelHeight - top);
}

// A playlist row's backing ("MOUSE_REGION_<k+1>", which its slot highlights with its texts): the
// cursor's band across the panel on the highlighted song, clear on the others.
void JukeboxRowBand(Builder &b, int k, float rowY)
{
    constexpr size_t kPositionZ = 9;
    FngObject &band = b.Image(FEHashUpper(("MOUSE_REGION_" + std::to_string(k + 1)).c_str()),
                              kJukeboxPanelLeft + kJukeboxPanelWidth / 2.0f, rowY + kRowPitch / 2.0f,
                              kJukeboxPanelWidth - 20.0f, kRowPitch - 2.0f);
    band.data[0] = kRowCursor[2];
    band.data[1] = kRowCursor[1];
    band.data[2] = kRowCursor[0];
    band.data[3] = 0;
    band.data[kPositionZ] = FngFloatBits(4.0f);
    band.scripts.push_back(ColourScript(FE_SCRIPT_HIGHLIGHT, kRowCursor));
    band.scripts.push_back(ColourScript(FE_SCRIPT_UNHIGHLIGHT, kRowCursor, 0));
}

std::vector<uint8_t> OptionsPage(const char *name, const char *font, const char *white, int rows)
{
    Builder b(name, font, white);
    b.Master();
    Rows(b, rows, true);
    PagePanel(b);
    b.Text(0x42ADB44C, 60, 40);
    b.Pads({kPadUp, kPadDown, kPadLeft, kPadRight, kPadBack, kPadButton5, kPadLTrigger, kPadRTrigger, kPadStart});
    b.LeaveAtOnce();
    b.AcceptKeeps();
    return b.Chunk();
}

// A title the package writes itself: the screen sets none.
void PackageTitle(Builder &b, const char16_t *title)
{
    b.Text(FEHashUpper("PAGE_TITLE"), 60, 40).tags[1] = fng::StringText(title);
}

// The pad's picture: the group the screen shows once the picture it streamed has come, and the
// image it gives that picture, in front of the page's panel.
void ControllerPicture(Builder &b)
{
    constexpr size_t kPositionZ = 9;
    FngObject &group = b.Add(FE_Group, kControllerPictureGroup, Words(kWhite, 0, 0, 1, 1));
    group.flags = FEOBJ_HIDDEN;
    const uint32_t parent = group.guid;
    FngObject &picture = b.Image(kControllerPicture, kControllerPictureX + kControllerPictureW / 2.0f,
                                 kControllerPictureY + kControllerPictureH / 2.0f, kControllerPictureW,
                                 kControllerPictureH);
    picture.parent = parent;
    picture.data[kPositionZ] = FngFloatBits(4.0f);
}

std::vector<uint8_t> ControllerPage(const char *name, const char *font, const char *white)
{
    Builder b(name, font, white);
    b.Master();
    Rows(b, 2, false);
    ControllerPicture(b);
    PackageTitle(b, u"CONTROLLER");
    PagePanel(b);
    b.Pads({kPadUp, kPadDown, kPadLeft, kPadRight, kPadBack, kPadLTrigger, kPadRTrigger, kPadStart});
    b.LeaveAtOnce();
    b.AcceptKeeps();
    return b.Chunk();
}

// The credits: a cue every quarter second, and the model line whose roll carries a line from the
// model's place up the screen and then tells the screen that it is done.
std::vector<uint8_t> Credits(const char *font)
{
    Builder b("Credits.fng", font);
    b.Master();
    FngObject &cue = b.Image(FEHashUpper("CREDITS_CUE"), 1, 1, 1, 1, FEOBJ_HIDDEN);
    cue.scripts[0] = FngScript()
                         .Name("INIT")
                         .Header(kInit, kCreditCueTicks, 0, 0)
                         .Chain(kInit)
                         .Events({{kNextCreditCue, kToGame, 0}});
    FngObject &line = b.Text(FEHashUpper("CreditsArea"), kCreditX, kCreditY);
    // The position track's first key is its base (depth 1 as every object here stands), the others
    // add to it. After the beaten game a line starts at the model's place, low on its backdrop;
    // from the options menu higher up, clear of the garage car's name below.
    const std::vector<uint32_t> still = {0, 0, 0};
    const std::vector<uint32_t> risen = {0, FngFloatBits(-static_cast<float>(kCreditRise)), 0};
    const struct
    {
        const char *name;
        int y;
    } rolls[] = {{"RollCredit", kMenuCreditY}, {"RollCredit_ENDGAME", kCreditY}};
    for (const auto &roll : rolls)
    {
        const std::vector<uint32_t> at = {FngFloatBits(kCreditX - 320.0f), FngFloatBits(roll.y - 240.0f),
                                          FngFloatBits(1.0f)};
        line.scripts.push_back(FngScript()
                                   .Name(roll.name)
                                   .Header(FEHashUpper(roll.name), kCreditRollTicks, 0, 0)
                                   .TrackIndex(FETrack_Position)
                                   .Keys({{0, at}, {0, still}, {kCreditRollTicks, risen}})
                                   .Events({{kCreditFinished, kToGame, kCreditRollTicks}}));
    }
    b.Image(0x0BF41045, 1, 1, 1, 1, FEOBJ_HIDDEN);
    // After the beaten game the credits roll over a backdrop of their own across the screen, the
    // garage and its car's name out of sight; from the options menu the screen hides it and they
    // roll over the garage. Behind the lines (at depth 1), across the whole frame.
    FngObject &backdrop = b.Image(kCreditsBackdrop, 320, 240, kFngWholeFrameWidth, kFngWholeFrameHeight);
    backdrop.data[0] = kCreditsBackdropColour[2];
    backdrop.data[1] = kCreditsBackdropColour[1];
    backdrop.data[2] = kCreditsBackdropColour[0];
    constexpr size_t kPositionZ = 9;
    backdrop.data[kPositionZ] = FngFloatBits(4.0f);
    b.Pads({kPadBack, kPadAccept});
    b.LeaveAtOnce();
    return b.Chunk();
}

std::vector<uint8_t> Jukebox(const char *font)
{
    Builder b("Mel_vix_Jukebox.fng", font);
    b.Master();
    b.Image(FEHashUpper("ARRAY_SCROLL_REGION"), 320, 240, 560, 120, FEOBJ_HIDDEN);
    const uint32_t columns[5] = {0xE454E9A5, 0x66646FC4, 0x2890C8AF, 0x77BD189E, 0xF3EBDC4E};
    const float columnX[5] = {40, 80, 220, 360, 500};
    PackageTitle(b, u"PLAYLIST");
    // The columns' heads above the rows: number, artist, song, album, where it plays.
    const char16_t *heads[5] = {u"NO", u"ARTIST", u"SONG", u"ALBUM", u"PLAYS"};
    for (int c = 0; c < 5; ++c)
        b.Text(FEHashUpper(("COLUMN_HEAD_" + std::to_string(c + 1)).c_str()), columnX[c], kJukeboxHeadsY).tags[1] =
            fng::StringText(heads[c]);
    for (int k = 0; k < 4; ++k)
    {
        const float y = static_cast<float>(kFirstRowY + k * kRowStep);
        for (int c = 0; c < 5; ++c)
            Highlighted(b.Text(columns[c] + static_cast<uint32_t>(k), columnX[c], y));
        JukeboxRowBand(b, k, y);
    }
    b.Text(0xCA74A2FA, 400, 40);
    JukeboxPanel(b);
    b.Pads({kPadUp, kPadDown, kPadLeft, kPadRight, kPadBack, kPadButton4, kPadButton5, kPadLTrigger, kPadRTrigger});
    b.LeaveAtOnce();
    b.AcceptKeeps();
    return b.Chunk();
}
// The safehouse's reputation overview: the sheet's four icons across the middle, the title and
// the sheet's title, the rival's texts, the requirement figures with their marks, the bounty and
// cash lines, the rival's pictures and the stamp (hidden until it streams in), the scroll arrows
// and the challenge's objects. The pad's moves go on to the screen; "LEAVE_SCREEN" ends at once.
std::vector<uint8_t> ReputationOverview(const char *name, const char *font, const char *white = "FE_WHITE",
                                        int captionGap = careerdisc::kCaptionGap,
                                        int titleY = careerdisc::kOverviewTitleY)
{
    using namespace careerdisc;
    Builder b(name, font, white);
    b.Master();
    b.Image(FEHashUpper("OPTION_MASTER"), 1, 1, 1, 1, FEOBJ_HIDDEN);
    Carousel(b, 4 + 4); // its four options, two book-ends at each end
    b.Text(FEHashUpper("ICON_TITLE"), kOverviewTitleX, static_cast<float>(titleY));
    b.Text(0xB71B576D, kHeaderX, 40);
    b.Text(0x242657CE, kHeaderX, kHeaderY);
    b.Text(0x7AC3D0C9, kHeaderX, 300);
    b.Text(0x79CF0442, kHeaderX, 320);
    // Race wins, challenges and bounty: counted and required, each with its mark.
    const uint32_t figures[3][3] = {{0x15D80973, 0xDE7AD199, 0x4C3B1536},
                                    {0xD802FBA8, 0x7242962E, 0x4C3B1537},
                                    {FEHashUpper("BOUNTY_DATA"), 0x055C6E5F, 0x4C3B1538}};
    for (int row = 0; row < 3; ++row)
    {
        const float y = static_cast<float>(kOverviewFiguresY + row * kOverviewRow);
        static constexpr const char16_t *kTitles[3] = {u"RACES WON", u"CHALLENGES", u"BOUNTY"};
        const std::string row_name = std::to_string(row + 1);
        b.Text(FEHashUpper(("FIGURE_CAPTION_" + row_name).c_str()), kPanelX - captionGap, y).tags[1] =
            fng::StringText(kTitles[row]);
        // Room for the ladder's five-figure bounties ("14,250", 70 pixels wide) before "OF", and
        // for the bin's requirement ("32,500") after it before the mark.
        b.Text(figures[row][0], kPanelX, y);
        b.Text(FEHashUpper(("FIGURE_OF_" + row_name).c_str()), kPanelX + 84, y).tags[1] = fng::StringText(u"OF");
        b.Text(figures[row][1], kPanelX + 118, y);
        // Shown when the requirement is met, hidden when not.
        FngObject &mark = b.Image(figures[row][2], kPanelX + 200, y + 8, 12, 12);
        mark.scripts.push_back(AlphaScript(0xE6361F46u, 255));
        mark.scripts.push_back(AlphaScript(FEHashUpper("HIDE"), 0));
    }
    b.Text(0xB514E2D8, kHeaderX, kBountyLineY);
    b.Text(0xF91A59F6, kHeaderX, kBountyLineY + kOverviewRow);
    for (uint32_t picture : {0xC1F62308u, 0xF5A2A087u})
    {
        FngObject &image = b.Image(picture, 100, 200, 64, 64);
        for (uint32_t script : {0xAF9D73F2u, 0x9E5E6B5Fu})
            image.scripts.push_back(FngScript().Header(script, 1, 0, 0));
    }
    DefeatedStamp(b, RepSheet::kStampImage, careerdisc::kOverviewStampX);
    for (uint32_t hidden : {0x47B22FCAu, 0x72AD598Cu, 0x34D4433Bu, 0x55F6AA1Au})
        b.Image(hidden, 1, 1, 1, 1, FEOBJ_HIDDEN);
    b.Pads({kPadUp, kPadDown, kPadLeft, kPadRight, kPadButton4});
    // Back leaves at once, as the sub-menu's does: the sheet's own exit waits for its end.
    FngMessage back{kPadBack, {}, {}};
    back.Command(MR_PostMessageToGame).Param(kPadBack).Command(MR_PostMessageToGame).Param(kExitComplete);
    b.package.packageResponses.push_back(back);
    b.LeaveAtOnce();
    return b.Chunk();
}

// The name hash of an object numbered from 1, as the screens look it up ("BUTTON_1").
uint32_t Numbered(const char *stem, int k)
{
    return bStringHash((stem + std::to_string(k)).c_str());
}

// The rivals' pictures (portrait, tag, backdrop) as the rival streamer fills them.
void RivalPictures(Builder &b, float x, float y)
{
    for (uint32_t picture : {0xC1F62308u, 0xF5A2A087u, 0x2CBE1DD0u})
        b.Image(picture, x, y, 96, 96);
}

// An image of one colour by its centre in screen pixels, behind the rest (which lie at depth 1).
FngObject &Panel(Builder &b, uint32_t hash, const uint8_t (&rgb)[3], float x, float y, float w, float h)
{
    constexpr size_t kPositionZ = 9;
    FngObject &panel = b.Image(hash, x, y, w, h);
    panel.data[0] = rgb[2];
    panel.data[1] = rgb[1];
    panel.data[2] = rgb[0];
    panel.data[kPositionZ] = FngFloatBits(4.0f);
    return panel;
}

// The rival challenge: the rival's pictures and the defeated stamp with its backdrop (hidden until
// the stamp streams in), the first challenge race's icon, kind, name and the rival's best time,
// the bounty and cash lines, over the sheet's panel. Accept and back go on to the screen.
std::vector<uint8_t> RivalChallenge(const char *name, const char *font, const char *white = "FE_WHITE")
{
    using namespace careerdisc;
    Builder b(name, font, white);
    b.Master();
    Panel(b, FEHashUpper("CHALLENGE_PANEL"), kChallengePanel, 320, 240, kChallengePanelW, kChallengePanelH);
    RivalPictures(b, 140, 200);
    for (uint32_t stamp : {RepSheet::kStampBackgroundImage, RepSheet::kStampImage})
        DefeatedStamp(b, stamp, careerdisc::kChallengeStampX);
    b.Image(Numbered("EVENT_ICON_", 1), 260, kChallengeRaceY + 8, 16, 16);
    b.Text(Numbered("EVENT NAME_", 1), 280, kChallengeRaceY);
    b.Text(Numbered("DATA_", 1), 280, kChallengeRaceY + kOverviewRow);
    b.Text(Numbered("RIVAL_BEST_DATA_", 1), 280, kChallengeRaceY + 2 * kOverviewRow);
    b.Text(0xB514E2D8, kHeaderX, kBountyLineY);
    b.Text(0xF91A59F6, kHeaderX, kBountyLineY + kOverviewRow);
    b.Pads({kPadAccept, kPadBack});
    b.LeaveAtOnce();
    return b.Chunk();
}

// The race sheet: its title, the bin's races as icons three by three (dimmed but for the
// highlighted one, as on the milestone sheet, whose name and cash are below them), the place in the
// list and the bounty and cash lines, over the sheet's panel. A race's press and the pad's moves go
// on to the screen; "LEAVE_SCREEN" ends at once.
constexpr uint8_t kRaceIconDimmed[3] = {150, 150, 150};
std::vector<uint8_t> RaceSheet(const char *name, const char *font, const char *white = "FE_WHITE")
{
    using namespace careerdisc;
    Builder b(name, font, white);
    b.Master();
    Panel(b, FEHashUpper("RACES_PANEL"), kRaceSheetPanel, 320, 240, kChallengePanelW, kChallengePanelH);
    b.Image(FEHashUpper("ARRAY_SCROLL_REGION"), 320, 200, 200, 200, FEOBJ_HIDDEN);
    for (int k = 1; k <= 9; ++k)
    {
        const float x = kRaceIconsX + kRaceIconStep * static_cast<float>((k - 1) % 3);
        const float y = kRaceIconsY + kRaceIconStep * static_cast<float>((k - 1) / 3);
        FngObject &icon = b.Image(Numbered("EVENT_ICON_", k), x, y, 40, 40, static_cast<uint32_t>(FF_IsButton));
        icon.responses = {FngMessage::ToGameWithSound(kButtonPressed)};
        icon.scripts = {ColourScript(FE_SCRIPT_INIT, kRaceIconDimmed), ColourScript(FE_SCRIPT_HIGHLIGHT, kWhite),
                        ColourScript(FE_SCRIPT_UNHIGHLIGHT, kRaceIconDimmed)};
    }
    b.package.buttonCount = 9;
    b.Text(0xBDE82FCC, kHeaderX, kHeaderY);                  // the title
    b.Text(0x0F2CD475, kHeaderX, kRaceNameY);                // the race's name
    b.Text(0x763F4B5B, kHeaderX, kRaceNameY + kOverviewRow); // its cash
    b.Text(0x5A856A34, kPanelX, kHeaderY); // its place in the list, "OF", the list's length
    b.Text(FEHashUpper("SHEET_PLACE_OF"), kPanelX + 24, kHeaderY).tags[1] = fng::StringText(u"OF");
    b.Text(0x2D4D22C8, kPanelX + 56, kHeaderY);
    b.Text(0xB514E2D8, kHeaderX, kBountyLineY);
    b.Text(0xF91A59F6, kHeaderX, kBountyLineY + kOverviewRow);
    b.Pads({kPadUp, kPadDown, kPadLeft, kPadRight, kPadBack, kPadLTrigger, kPadRTrigger});
    b.LeaveAtOnce();
    return b.Chunk();
}

// The reward marker selection: six cards in a row (the offers, face down until turned), the
// highlighted card's name and blurb, the picks left and the rival's line, the prompt and the
// beaten rival's pictures. A card's press and its focus go on to the screen, and a card's turn
// has the screen draw it again (its kind's picture, the picks left). The press after the last pick
// asks to leave: "LEAVE_SCREEN" ends at once.
constexpr uint32_t kMarkerTurn = 0x0015970A, kMarkerRedraw = 0xBB3E313D;
constexpr uint32_t kMarkerTurnedFocus = 0x6B718FA1, kMarkerTurnedUnfocus = 0xC5DECC84;
constexpr uint8_t kMarkerDimmed[3] = {120, 120, 120};

std::vector<uint8_t> MarkerSelection(const char *font)
{
    using namespace careerdisc;
    Builder b("SafehouseMarkers.fng", font);
    b.Master();
    Panel(b, FEHashUpper("MARKERS_PANEL"), kMarkersPanel, 320, 240, kChallengePanelW, kChallengePanelH);
    RivalPictures(b, 140, 160);
    for (int k = 1; k <= kMarkerCards; ++k)
    {
        FngObject &card = b.Image(Numbered("BUTTON_", k), 120.0f + 80.0f * static_cast<float>(k - 1),
                                  kMarkerCardsY, 48, 64, static_cast<uint32_t>(FF_IsButton));
        card.responses = {FngMessage::ToGameWithSound(kButtonPressed), FngMessage::ToGame(FE_MSG_BUTTON_HIGHLIGHT),
                          FngMessage::ToGame(FE_MSG_BUTTON_UNHIGHLIGHT)};
        // The highlighted card bright, the others dimmed, turned or not.
        for (int i = 0; i < 3; ++i)
            card.data[i] = kMarkerDimmed[i];
        for (uint32_t script : {FE_SCRIPT_HIGHLIGHT, kMarkerTurnedFocus})
            card.scripts.push_back(ColourScript(script, kWhite));
        for (uint32_t script : {FE_SCRIPT_UNHIGHLIGHT, kMarkerTurnedUnfocus})
            card.scripts.push_back(ColourScript(script, kMarkerDimmed));
        card.scripts.push_back(ColourScript(kMarkerTurn, kWhite).Events({{kMarkerRedraw, kToGame, 0}}));
    }
    b.package.buttonCount = kMarkerCards;
    // The prompt, the card's name and blurb, the picks left and the rival's line, in rows.
    const uint32_t texts[] = {0xBDB541B3u, 0x4960F369u, 0xEB0A8ABDu, 0x38DEAC6Bu, 0xD6C0E097u};
    for (int row = 0; row < 5; ++row)
        b.Text(texts[row], kHeaderX, static_cast<float>(kMarkerTextsY + kOverviewRow * row));
    b.Pads({kPadLeft, kPadRight});
    b.LeaveAtOnce();
    return b.Chunk();
}
} // namespace

std::vector<std::vector<uint8_t>> InGameRepSheetPackages(const char *fontName, const char *whiteTexture)
{
    // Over the street the HUD's wider font needs the figures' titles further out.
    // Every sheet the overview opens is there over the street too: a switch to a missing package
    // would leave the game paused under no screen at all.
    return {ReputationOverview("InGameReputationOverview.fng", fontName, whiteTexture, careerdisc::kCaptionGap + 40,
                               careerdisc::kInGameOverviewTitleY),
            RivalChallenge("InGameRivalChallenge.fng", fontName, whiteTexture),
            RaceSheet("InGameRaceSheet.fng", fontName, whiteTexture),
            RivalBioPackage("InGameRivalBio.fng", fontName, whiteTexture)};
}

TextureDesc DefeatedStampTexture()
{
    using namespace careerdisc;
    StampColours colours{};
    std::copy(std::begin(kDefeatedStampRGB), std::end(kDefeatedStampRGB), colours.plate);
    std::copy(std::begin(kDefeatedStampInk), std::end(kDefeatedStampInk), colours.ink);
    std::copy(std::begin(kDefeatedStampRim), std::end(kDefeatedStampRim), colours.rim);
    return StampTexture("DEFEATED_ENG", BodyTypeface(), kDefeatedStampText, static_cast<int>(kDefeatedStampW),
                        static_cast<int>(kDefeatedStampH), colours);
}

std::vector<TextureDesc> InGameRaceSheetIconTextures()
{
    // The front end's icon of every race type that has one, so that a race reads the same on
    // both sheets (types that share an icon take it once).
    const std::vector<TextureDesc> menu = QuickRaceMenuIconTextures();
    std::vector<TextureDesc> icons;
    for (int type = GRace::kRaceType_P2P; type <= GRace::kRaceType_JumpToMilestone; ++type)
    {
        const uint32_t hash = cFrontendDatabase::GetRaceIconHash(type);
        const auto taken = [hash](const TextureDesc &texture) { return texture.nameHash == hash; };
        const auto texture = std::find_if(menu.begin(), menu.end(), taken);
        if (hash != 0 && texture != menu.end() && std::none_of(icons.begin(), icons.end(), taken))
            icons.push_back(*texture);
    }
    return icons;
}

std::vector<TextureDesc> InGameReputationIconTextures()
{
    const std::vector<TextureDesc> career = CareerIconTextures();
    return {career.begin() + careerdisc::kOverviewIconsFirst, career.end()};
}

std::vector<std::vector<uint8_t>> PauseOptionsPackages(const char *fontName, const char *whiteTexture)
{
    return {OptionsPage("Pause_Options.fng", fontName, whiteTexture, kPausePageRows),
            ControllerPage("Pause_Controller.fng", fontName, whiteTexture)};
}

void AppendOptionsPackages(ChunkWriter &bundle, const char *fontName)
{
    for (const std::vector<uint8_t> &chunk :
         {OptionsMenu(fontName), OptionsPage("Options.fng", fontName, "FE_WHITE", kPageRows),
          ControllerPage("UI_OptionsController.fng", fontName, "FE_WHITE"), Credits(fontName), Jukebox(fontName),
          ReputationOverview("SafehouseReputationOverview.fng", fontName),
          RivalChallenge("SafehouseRivalChallenge.fng", fontName), MarkerSelection(fontName),
          RaceSheet("SafeHouseRaceSheet.fng", fontName)})
    {
        bundle.Align(4);
        bundle.Bytes(chunk.data(), chunk.size());
    }
}

void AddOptionsLabels(LanguageChunkWriter &labels)
{
    const struct
    {
        uint32_t label;
        const char *text;
    } texts[] = {
        {0x4ECA678C, "OPTIONS"},      {0x01CCE8C2, "GAMEPLAY"},    {0xE76CD783, "AUDIO"},
        {0xE8E24508, "VIDEO"},        {0xD0CF6EE1, "GAMEPLAY"},    {0xF760EABE, "PLAYER"},
        {0x04DC6DB5, "CONTROLLER"},   {0xDCFB6B36, "PLAYLIST"},    {0x0905101F, "CREDITS"},
        {0x417B2604, "ON"},           {0x70DFE5C2, "OFF"},         {0xD1056C88, "AUTO SAVE"},
        {0xF26A5CBF, "JUMP CAMERAS"}, {0x1582ADFF, "DAMAGE"},      {0x85A6CE05, "REAR VIEW"},
        {0x01E19173, "SPEEDOMETER"},  {0xAF70E736, "KM/H"},        {0xFBD74FC5, "MPH"},
        {0x9FA5EC9E, "RACE MAP"},     {0xC6269082, "ROAM MAP"},    {0xF75595F2, "STATIC"},
        {0xF4B00E99, "ROTATING"},
        // The pages' headers, the front end's then the pause menu's, and the pause menu's options.
        {0x3932C2E4, "AUDIO"},        {0xB1426DFA, "AUDIO"},       {0x48478029, "VIDEO"},
        {0xD94EA03F, "VIDEO"},        {0x3936D9F8, "GAMEPLAY"},    {0xC055165F, "PLAYER"},
        {0xD9DC2F12, "PLAYER"},       {0x1D7BB6C9, "OPTIONS"},
        // The audio page.
        {0xFD487543, "EFFECTS VOLUME"}, {0x218E4B08, "CAR VOLUME"}, {0x9E5FB82A, "SPEECH VOLUME"},
        {0x418E681D, "MENU MUSIC"},   {0xDF21EAC2, "RACE MUSIC"},  {0xA3DBB390, "INTERACTIVE MUSIC"},
        {0x2881AB87, "AUDIO MODE"},   {0xC50FA35F, "MONO"},        {0x55DA8BF8, "STEREO"},
        {0xF6FAFF24, "SURROUND"},
        // The playlist: its play orders and where a song plays.
        {0x4CA36B89, "IN ORDER"},     {0xA9C9C8F7, "SHUFFLED"},    {0x9CCE9F86, "NOWHERE"},
        {0x5278C50B, "MENUS"},        {0x5C1B351C, "RACES"},       {0x9CCE64C4, "EVERYWHERE"},
        // The video page.
        {0xD3588630, "WIDESCREEN"},
        // The player page (the transmission's values are the transmission question's, the players'
        // names the front end's own).
        {0xD31407E7, "TRANSMISSION"}, {0xF6CCDC5F, "CAMERA"},      {0xC3E9AE58, "BUMPER"},
        {0x414F19D7, "HOOD"},         {0x5AE3441F, "NEAR"},        {0x1EA4CEC2, "FAR"},
        {0x916039B4, "HIGH"},         {0xAC148579, "GAUGES"},      {0x82CD8F92, "POSITION"},
        {0xC03F9F19, "SCORE"},        {0x084BC378, "SPLIT TIMES"}, {0xC44D3943, "PERSONAL BEST"},
        {0x17FAFC32, "RECORD"},       {0x1EA459F8, "LAP"},         {0xC93FBFB5, "LEADER BOARD"},
        // The controller page.
        {0xBA7306AA, "LAYOUT"},       {0xDDDC5E1B, "VIBRATION"},
        // The pages' questions.
        {0xE9CB802F, "THROW THE CHANGES AWAY?"}, {0x8AEF5AE8, "RESTORE THE DEFAULTS?"},
        {0xBA463431, "KEEP THE CHANGES OF PLAYER %d?"},
    };
    for (const auto &t : texts)
        labels.Add(t.label, t.text);
}

namespace
{
// The options categories' glyphs (support/glyph_icon_writer.h).
bool AudioGlyph(float x, float y) // a loudspeaker and its sound
{
    const bool cone = x >= -0.2f && x <= 0.08f && std::abs(y) <= 0.14f + (x + 0.2f) * 0.9f;
    const bool waves = x > 0.12f && (GlyphRing(x, y, 0.0f, 0.0f, 0.24f, 0.33f) || GlyphRing(x, y, 0.0f, 0.0f, 0.42f, 0.51f)) &&
                       std::abs(y) < x * 1.1f;
    return GlyphBox(x, y, -0.46f, -0.14f, -0.2f, 0.14f) || cone || waves;
}
bool VideoGlyph(float x, float y) // a screen on its stand
{
    const bool frame = GlyphBox(x, y, -0.52f, -0.4f, 0.52f, 0.22f) && !GlyphBox(x, y, -0.42f, -0.3f, 0.42f, 0.12f);
    return frame || GlyphBox(x, y, -0.06f, 0.22f, 0.06f, 0.38f) || GlyphBox(x, y, -0.28f, 0.38f, 0.28f, 0.46f);
}
bool GameplayGlyph(float x, float y) // a joystick: its knob, stick and base
{
    return std::hypot(x, y + 0.3f) < 0.17f || GlyphSegment(x, y, 0.0f, -0.2f, 0.0f, 0.22f, 0.07f) ||
           GlyphBox(x, y, -0.42f, 0.22f, 0.42f, 0.4f);
}
bool PlayerGlyph(float x, float y) // a steering wheel: the player's own driving
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.36f, 0.5f) || std::hypot(x, y) < 0.12f ||
           GlyphSegment(x, y, -0.42f, 0.0f, 0.42f, 0.0f, 0.06f) || GlyphSegment(x, y, 0.0f, 0.0f, 0.0f, 0.42f, 0.06f);
}
bool ControllerGlyph(float x, float y) // a pad: its body, its stick and two buttons
{
    const bool body = GlyphBox(x, y, -0.5f, -0.2f, 0.5f, 0.22f) || std::hypot(x + 0.38f, y - 0.22f) < 0.14f ||
                      std::hypot(x - 0.38f, y - 0.22f) < 0.14f;
    const bool holes = std::hypot(x + 0.25f, y) < 0.1f || std::hypot(x - 0.2f, y + 0.06f) < 0.07f ||
                       std::hypot(x - 0.34f, y - 0.08f) < 0.07f;
    return body && !holes;
}
bool PlaylistGlyph(float x, float y) // a note: its head, stem and flag
{
    return std::hypot((x + 0.14f) * 0.8f, y - 0.3f) < 0.16f || GlyphBox(x, y, 0.0f, -0.45f, 0.1f, 0.3f) ||
           GlyphSegment(x, y, 0.05f, -0.42f, 0.36f, -0.2f, 0.07f);
}
bool CreditsGlyph(float x, float y) // the names in rows, rolling up
{
    return GlyphSegment(x, y, -0.4f, -0.3f, 0.4f, -0.3f, 0.07f) || GlyphSegment(x, y, -0.3f, 0.0f, 0.3f, 0.0f, 0.07f) ||
           GlyphSegment(x, y, -0.4f, 0.3f, 0.4f, 0.3f, 0.07f);
}
// The career screens' glyphs.
bool ResumeCareerGlyph(float x, float y) // play: a triangle pointing on
{
    return x > -0.3f && x < 0.42f && std::abs(y) < (0.42f - x) * 0.62f;
}
bool NewCareerGlyph(float x, float y) // a plus: a career begun
{
    return GlyphBox(x, y, -0.45f, -0.09f, 0.45f, 0.09f) || GlyphBox(x, y, -0.09f, -0.45f, 0.09f, 0.45f);
}
bool LoadCareerGlyph(float x, float y) // an arrow up out of a tray: off the card
{
    const bool tray = GlyphBox(x, y, -0.45f, 0.3f, 0.45f, 0.42f) || GlyphBox(x, y, -0.45f, 0.1f, -0.35f, 0.42f) ||
                      GlyphBox(x, y, 0.35f, 0.1f, 0.45f, 0.42f);
    return tray || GlyphSegment(x, y, 0.0f, 0.2f, 0.0f, -0.45f, 0.07f) ||
           GlyphSegment(x, y, 0.0f, -0.45f, -0.2f, -0.25f, 0.07f) || GlyphSegment(x, y, 0.0f, -0.45f, 0.2f, -0.25f, 0.07f);
}
bool SaveCareerGlyph(float x, float y) // an arrow down into a tray: onto the card
{
    const bool tray = GlyphBox(x, y, -0.45f, 0.3f, 0.45f, 0.42f) || GlyphBox(x, y, -0.45f, 0.1f, -0.35f, 0.42f) ||
                      GlyphBox(x, y, 0.35f, 0.1f, 0.45f, 0.42f);
    return tray || GlyphSegment(x, y, 0.0f, -0.45f, 0.0f, 0.15f, 0.07f) ||
           GlyphSegment(x, y, 0.0f, 0.18f, -0.2f, -0.02f, 0.07f) || GlyphSegment(x, y, 0.0f, 0.18f, 0.2f, -0.02f, 0.07f);
}
bool CityGlyph(float x, float y) // three towers of the city's skyline
{
    return GlyphBox(x, y, -0.45f, -0.05f, -0.2f, 0.42f) || GlyphBox(x, y, -0.14f, -0.45f, 0.14f, 0.42f) ||
           GlyphBox(x, y, 0.2f, -0.2f, 0.45f, 0.42f);
}
bool TopFifteenGlyph(float x, float y) // a podium of three steps
{
    return GlyphBox(x, y, -0.48f, 0.0f, -0.18f, 0.4f) || GlyphBox(x, y, -0.15f, -0.35f, 0.15f, 0.4f) ||
           GlyphBox(x, y, 0.18f, 0.12f, 0.48f, 0.4f);
}
bool CarSelectGlyph(float x, float y) // a car's front: roof, body and wheels
{
    return GlyphBox(x, y, -0.28f, -0.35f, 0.28f, -0.1f) || GlyphBox(x, y, -0.5f, -0.1f, 0.5f, 0.2f) ||
           GlyphBox(x, y, -0.45f, 0.2f, -0.25f, 0.38f) || GlyphBox(x, y, 0.25f, 0.2f, 0.45f, 0.38f);
}
bool RapSheetGlyph(float x, float y) // a sheet with its lines
{
    const bool sheet = GlyphBox(x, y, -0.36f, -0.48f, 0.36f, 0.48f) && !GlyphBox(x, y, -0.28f, -0.4f, 0.28f, 0.4f);
    bool lines = false;
    for (float row : {-0.22f, 0.0f, 0.22f})
        lines = lines || GlyphBox(x, y, -0.18f, row - 0.04f, 0.18f, row + 0.04f);
    return sheet || lines;
}
bool RacesGlyph(float x, float y) // a chequered square: the finish
{
    if (!GlyphBox(x, y, -0.42f, -0.42f, 0.42f, 0.42f))
        return false;
    const int column = static_cast<int>((x + 0.42f) / 0.28f), row = static_cast<int>((y + 0.42f) / 0.28f);
    return (column + row) % 2 == 0;
}
bool MilestonesGlyph(float x, float y) // a star of five points
{
    constexpr float kPi = 3.14159265f;
    const float r = std::hypot(x, y), a = std::atan2(y, x) + kPi / 2.0f;
    const float tip = std::abs(std::fmod(a + 10.0f * kPi, 2.0f * kPi / 5.0f) - kPi / 5.0f) / (kPi / 5.0f);
    return r < 0.22f + 0.28f * (1.0f - tip);
}
bool BountyGlyph(float x, float y) // a coin: its rim and its mark
{
    return GlyphRing(x, y, 0.0f, 0.0f, 0.34f, 0.46f) || GlyphBox(x, y, -0.06f, -0.22f, 0.06f, 0.22f);
}
bool RivalBioGlyph(float x, float y) // a face: the rival's
{
    return std::hypot(x, y + 0.18f) < 0.2f || (y > 0.1f && y < 0.45f && std::abs(x) < 0.4f - (0.45f - y) * 0.4f);
}
// By the options of careerdisc::kIcons, in its order.
constexpr IconGlyph kCareerGlyphs[] = {&ResumeCareerGlyph, &NewCareerGlyph,  &LoadCareerGlyph, &CityGlyph,
                                       &TopFifteenGlyph,   &CarSelectGlyph,  &RapSheetGlyph,   &SaveCareerGlyph,
                                       &RacesGlyph,        &MilestonesGlyph, &BountyGlyph,     &RivalBioGlyph};
static_assert(std::size(kCareerGlyphs) == std::size(careerdisc::kIcons));

// By the categories of kCategoryIcons, in its order.
constexpr IconGlyph kCategoryGlyphs[] = {&AudioGlyph,      &VideoGlyph,    &GameplayGlyph, &PlayerGlyph,
                                         &ControllerGlyph, &PlaylistGlyph, &CreditsGlyph};
static_assert(std::size(kCategoryGlyphs) == std::size(optionsdisc::kCategoryIcons));

// Each a disc in its colour with its glyph, as the other menus' icons; small, for the HUD's pack too.
template <size_t N>
std::vector<TextureDesc> IconTextures(const char *name, const IconColour (&icons)[N], const IconGlyph (&glyphs)[N])
{
    std::vector<TextureDesc> textures;
    for (size_t i = 0; i < N; ++i)
    {
        TextureDesc texture = GlyphIconTexture(name, icons[i].rgb, glyphs[i], 32, 0x5);
        texture.nameHash = icons[i].texture;
        textures.push_back(texture);
    }
    return textures;
}
} // namespace

std::vector<TextureDesc> CareerIconTextures()
{
    return IconTextures("CAREER_ICON", careerdisc::kIcons, kCareerGlyphs);
}

std::vector<TextureDesc> OptionsIconTextures()
{
    std::vector<TextureDesc> textures = IconTextures("OPTIONS_ICON", optionsdisc::kCategoryIcons, kCategoryGlyphs);
    // The settings rows' arrow: a white head pointing right, clear round it.
    constexpr int kTexels = 16;
    GXRgbaImage arrow{kTexels, kTexels, {}};
    for (int row = 0; row < kTexels; ++row)
        for (int column = 0; column < kTexels; ++column)
        {
            const float x = (static_cast<float>(column) + 0.5f) / (kTexels / 2.0f) - 1.0f;
            const float y = (static_cast<float>(row) + 0.5f) / (kTexels / 2.0f) - 1.0f;
            const uint8_t a = x > -0.6f && x < 0.7f && std::abs(y) < (0.7f - x) * 0.65f ? 255 : 0;
            arrow.pixels.insert(arrow.pixels.end(), {255, 255, 255, a});
        }
    TextureDesc texture = ImageTexture(optionsdisc::kArrowTextureName, arrow, 0x5);
    texture.alphaBlend = 1;
    textures.push_back(texture);
    return textures;
}

void AddCareerLabels(LanguageChunkWriter &labels)
{
    const struct
    {
        uint32_t label;
        const char *text;
    } texts[] = {
        {0x8FFF61F2, "CAREER"},
        {0xE596C4A3, "SAFEHOUSE"},
        {0xE072DB21, careerdisc::kResumeText},
        {0x17E18F87, careerdisc::kNewOverStartedText},
        {0x6005281E, careerdisc::kNewText},
        // The career's and the profile manager's load: both load a profile from the card.
        {0x0018ECFF, "LOAD PROFILE"},
        // "PAUSE_RESUME_FREE_ROAM": the safehouse's return to the city and the pause menu's.
        {0x01BD185C, "RESUME FREE ROAM"},
        {0x80B9FF9B, "TOP 15"},
        {0x00D5F627, "CAR SELECT"},
        {0xAC22F27E, "RAP SHEET"},
        {0xEB694C0C, "BACK TO THE CITY?"},
        // The reputation overview's.
        {0xCACE5999, "REPUTATION"},
        {0x3A64DE21, "RIVAL %d"},
        // The same titles of the sheet opened over the street.
        {0x2E3919E9, "REPUTATION"},
        {0x96CA2471, "RIVAL %d"},
        {0x2F32A021, "RACES"},
        {0x84E4A54C, "RACES"},
        {0x216F1B81, "MILESTONES"},
        {0xE451941E, "BOUNTY"},
        {0x2D159737, "RIVAL"},
        {0xCE6B99B1, "BOUNTY"},
        {0x073B79E0, "CASH"},
    };
    for (const auto &t : texts)
        labels.Add(t.label, t.text);
}

bool WriteCreditsFile(const std::filesystem::path &root, std::string *error)
{
    const std::filesystem::path path = root / "CREDITS" / "UK_ENGLISH.TXT";
    const std::vector<uint8_t> bytes = CreditsFile();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace testsupport
