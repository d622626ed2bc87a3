#include "support/memcard_disc_writer.h"

#include "support/chunk_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/fe_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/hud_package_builder.h"
#include "support/language_writer.h"
#include "support/locale_writer.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

#include <cstdio>
#include <filesystem>

namespace testsupport
{
namespace
{
bool WriteBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok && error != nullptr)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

namespace
{
constexpr uint32_t kButtonFlag = 0x10000000;
constexpr uint32_t kInitScript = 0x001744B3;   // "INIT"
constexpr uint32_t kInitComplete = 0x35F8620B; // "INIT_COMPLETE"
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kToGame = 0xFFFFFFFF;
constexpr uint32_t kDontNavigate = 0x00080000;    // the screen moves the current button itself
constexpr uint32_t kButtonPressed = 0x0C407210;   // "BUTTON_PRESSED"
constexpr uint32_t kButtonAnimationStarts = 0xC502DF5D;
// The keyboard's messages from its function keys and pad buttons, and its labels.
constexpr uint32_t kKeyboardBackspace = 0xDB3D597C; // "BACKSPACE"
constexpr uint32_t kKeyboardSpace = 0xC1A6F000;
constexpr uint32_t kKeyboardCapsLock = 0xD7AD0DD9;
constexpr uint32_t kKeyboardStart = 0xB5AF2461;    // "PAD_START"
constexpr uint32_t kKeyboardLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kKeyboardRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kKeyboardPadX = 0xC519BFBF;     // "PAD_BUTTON0": the pad's X
constexpr uint32_t kKeyboardCStickUp = 0xC519BFC4; // "PAD_BUTTON5": the C-stick up
const uint32_t kKeyboardPromptsLabel = FEHashUpper("KEYBOARD_PROMPTS");
const uint32_t kKeyboardAccentsLabel = FEHashUpper("KEYBOARD_ACCENTS");
const uint32_t kKeyboardDeleteLabel = FEHashUpper("KEYBOARD_DELETE");
const uint32_t kKeyboardSpaceLabel = FEHashUpper("KEYBOARD_SPACE");
const uint32_t kKeyboardDoneLabel = FEHashUpper("KEYBOARD_DONE");


// An object's data block: white, at (x, y), w x h; images add their texture corners.
std::vector<uint32_t> ObjectData(float x, float y, float w, float h, bool image)
{
    std::vector<uint32_t> words = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (float v : {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(v));
    if (image)
        for (float v : {0.0f, 0.0f, 1.0f, 1.0f})
            words.push_back(FngFloatBits(v));
    return words;
}

class CardPackage
{
  public:
    // The screen hears "INIT_COMPLETE" as its package starts, and "EXIT_COMPLETE" once it asked
    // to leave (the package has no animations to wait for).
    explicit CardPackage(const std::string &name)
    {
        mPackage.name = name;
        mPackage.fileName = name;
        FngMessage leave{kLeaveScreen, {}, {}};
        leave.Command(MR_PostMessageToGame).Param(kExitComplete);
        mPackage.packageResponses.push_back(leave);
        // The pad reaches the screen: its moves, back, start and accept.
        for (uint32_t pad : {0x9120409Eu, 0xB5971BF1u, 0x72619778u, 0x911C0A4Bu, 0x911AB364u, 0xB5AF2461u, 0x406415E3u})
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    }
    // The package's first object starts with this button current.
    CardPackage &FirstCurrent(uint32_t guid)
    {
        mPackage.objects.front().scripts.front().Events(
            {{kInitComplete, kToGame, 0}, {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0},
             {FE_MSG_SET_CURRENT_BUTTON, guid, 0}});
        return *this;
    }
    uint32_t LastGuid() const { return static_cast<uint32_t>(mPackage.objects.size()); }
    FngObject &Last() { return mPackage.objects.back(); }
    CardPackage &PackageResponse(FngMessage response)
    {
        mPackage.packageResponses.push_back(std::move(response));
        return *this;
    }
    CardPackage &Image(uint32_t hash, float x, float y, float w, float h, uint32_t flags = 0)
    {
        return Add(1, hash, ObjectData(x, y, w, h, true), {}, flags);
    }
    CardPackage &Image(const char *name, float x, float y, float w, float h, uint32_t flags = 0)
    {
        return Image(FEHashUpper(name), x, y, w, h, flags);
    }
    CardPackage &String(uint32_t hash, float x, float y)
    {
        return Add(2, hash, ObjectData(x, y, 1, 1, false), {fng::StringBufferLength(256)}, 0);
    }
    CardPackage &String(const char *name, float x, float y) { return String(FEHashUpper(name), x, y); }
    std::vector<uint8_t> Chunk()
    {
        mPackage.buttonCount = mButtons;
        return FEPlainPackageChunk(mPackage.Write());
    }

    CardPackage &Resources(std::vector<FngResource> resources)
    {
        mPackage.resources = std::move(resources);
        return *this;
    }
    CardPackage &Targets(std::vector<FngTargetList> targets)
    {
        for (FngTargetList &list : targets)
            mPackage.targets.push_back(std::move(list));
        return *this;
    }
    // An object of the type: the first object's start runs a frame, so that its events fire; a
    // button's press starts its animation (which answers a card message), then reaches the screen.
    FngObject &Object(uint32_t type, uint32_t hash, std::vector<uint32_t> data, uint32_t flags)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = hash;
        object.flags = flags;
        object.data = std::move(data);
        FngScript init = FngScript().Name("INIT").Header(kInitScript, mPackage.objects.empty() ? 1 : 0, 0, 0);
        if (mPackage.objects.empty())
            init.Events({{kInitComplete, kToGame, 0},
                         {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
        object.scripts.push_back(init);
        if (flags & kButtonFlag)
        {
            // A press is heard as the menus' accept.
            FngMessage press{kButtonPressed, {}, {}};
            press.Command(MR_PostMessageToGame)
                .Param(kButtonAnimationStarts)
                .Command(MR_PostMessageToGame)
                .Param(kButtonPressed)
                .Sound(FngSoundMessage("SOUND_ACCEPT"));
            object.responses.push_back(press);
            ++mButtons;
        }
        mPackage.objects.push_back(object);
        return mPackage.objects.back();
    }

  private:
    CardPackage &Add(uint32_t type, uint32_t hash, std::vector<uint32_t> data, std::vector<FngTag> tags, uint32_t flags)
    {
        Object(type, hash, std::move(data), flags).tags = std::move(tags);
        return *this;
    }
    FngPackage mPackage;
    uint32_t mButtons = 0;
};

// A card package that is drawn: the front end's white texture and its font (both in the front
// end's bundle, loaded with this one), coloured panels, texts in the font and buttons whose
// colour follows the focus.
class DrawnCardPackage
{
  public:
    // A shadow lies under its text, the texts over the buttons, all over the panel.
    static constexpr float kTextDepth = 1.0f, kShadowDepth = 1.5f, kButtonDepth = 2.0f, kPanelDepth = 3.0f;
    explicit DrawnCardPackage(const std::string &name, const char *fontName = kMemcardFontName,
                              const char *whiteTexture = "FE_WHITE")
        : mPackage(name)
    {
        mResources = {{1, whiteTexture, 1, 0}, {2, fontName, 2, 0}};
        mPackage.Resources(mResources);
    }
    // A group whose children show only between the screen's show and hide messages.
    uint32_t ScreenGroup(uint32_t hash)
    {
        FngObject &group = mPackage.Object(FE_Group, hash, ColourWords(kMemcardWhite, 0, 0, 0, 1, 1, false), 0);
        AddAlphaScripts(group, kMemcardWhite);
        group.responses.push_back(SetScriptOn(kMemcardShowScreen, "SHOW"));
        group.responses.push_back(SetScriptOn(kMemcardHideScreen, "HIDE"));
        mPackage.Targets({{kMemcardShowScreen, {group.guid}}, {kMemcardHideScreen, {group.guid}}});
        return group.guid;
    }
    DrawnCardPackage &Panel(uint32_t hash, const uint8_t (&rgb)[3], uint32_t alpha, float x, float y, float w, float h,
                            uint32_t parent = 0, float z = kPanelDepth)
    {
        FngObject &panel = mPackage.Object(FE_Image, hash, ColourWords(rgb, alpha, x, y, w, h, true, z), 0);
        panel.resourceIndex = 0;
        SetParent(panel, parent);
        return *this;
    }
    // A text in the font: centred on x when format has the centring bit, else from its left;
    // wrapped within maxWidth pixels when given.
    DrawnCardPackage &Text(uint32_t hash, const uint8_t (&rgb)[3], float x, float y, uint32_t format,
                           uint32_t maxWidth = 0, uint32_t parent = 0, uint32_t flags = 0, float z = kTextDepth)
    {
        FngObject &text = mPackage.Object(FE_String, hash, ColourWords(rgb, 255, x, y, 1, 1, false, z), flags);
        text.resourceIndex = 1;
        text.tags = {fng::StringBufferLength(kMemcardTextRoom), fng::StringText(u""),
                     fng::StringFormat(maxWidth != 0 ? format | 0x10u : format)};
        if (maxWidth != 0)
            text.tags.push_back(fng::StringMaxWidth(maxWidth));
        SetParent(text, parent);
        return *this;
    }
    // A button: its idle colour, the focus colour while it is the current button.
    // The carousel's icons take their own texture and leave their colour to the menu.
    DrawnCardPackage &Button(uint32_t hash, float x, float y, float w, float h, uint32_t parent = 0,
                             uint32_t flags = 0, uint16_t texture = 0, bool focusColour = true)
    {
        FngObject &button = mPackage.Object(
            FE_Image, hash,
            ColourWords(focusColour ? kMemcardButtonIdle : kMemcardWhite, 255, x, y, w, h, true, kButtonDepth),
            kButtonFlag | flags);
        button.resourceIndex = texture;
        SetParent(button, parent);
        if (!focusColour)
            return *this;
        for (const auto &[script, rgb] : {std::pair<const char *, const uint8_t *>{"HIGHLIGHT", kMemcardButtonFocus},
                                          {"UNHIGHLIGHT", kMemcardButtonIdle}})
        {
            button.scripts.push_back(ColourScript(script, rgb, 255));
            button.responses.push_back(
                SetScriptOn(std::string(script) == "HIGHLIGHT" ? FE_MSG_BUTTON_HIGHLIGHT : FE_MSG_BUTTON_UNHIGHLIGHT,
                            script));
        }
        return *this;
    }
    // The last object's colour while its row or button is highlighted, and otherwise.
    DrawnCardPackage &Highlights(const uint8_t (&on)[3], const uint8_t (&off)[3])
    {
        FngObject &object = mPackage.Last();
        object.scripts.push_back(ColourScript("HIGHLIGHT", on, 255));
        object.scripts.push_back(ColourScript("UNHIGHLIGHT", off, 255));
        return *this;
    }
    // A resource after the white texture and the font; its index.
    uint16_t Resource(const std::string &name, uint32_t type)
    {
        mResources.push_back({static_cast<uint32_t>(mResources.size() + 1), name, type, 0});
        mPackage.Resources(mResources);
        return static_cast<uint16_t>(mResources.size() - 1);
    }
    // A plain group (children follow it).
    uint32_t Group(uint32_t hash)
    {
        return mPackage.Object(FE_Group, hash, ColourWords(kMemcardWhite, 255, 0, 0, 1, 1, false), 0).guid;
    }
    // A text showing a label of the language table.
    DrawnCardPackage &Label(uint32_t hash, uint32_t label, const uint8_t (&rgb)[3], float x, float y,
                            uint32_t parent = 0, float z = kTextDepth)
    {
        Text(hash, rgb, x, y, 0x01, 0, parent, 0, z);
        mPackage.Last().tags.push_back(fng::StringLabelHash(label));
        return *this;
    }
    // The last object starts transparent; "SHOW" turns it opaque, "HIDE" transparent again.
    DrawnCardPackage &ShownBy(const uint8_t (&rgb)[3])
    {
        AddAlphaScripts(mPackage.Last(), rgb);
        return *this;
    }
    // A group in front of the rest whose children show only between its "SHOW" and "HIDE".
    uint32_t ShownGroup(uint32_t hash, float z)
    {
        FngObject &group = mPackage.Object(FE_Group, hash, ColourWords(kMemcardWhite, 255, 0, 0, 1, 1, false, z), 0);
        AddAlphaScripts(group, kMemcardWhite);
        return group.guid;
    }
    // The last button, pressed, hands the screen this message in place of the press.
    DrawnCardPackage &Sends(uint32_t message)
    {
        for (FngMessage &response : mPackage.Last().responses)
            if (response.msgID == kButtonPressed)
                response = FngMessage{kButtonPressed, {}, {}}
                               .Command(MR_PostMessageToGame)
                               .Param(message)
                               .Sound(FngSoundMessage("SOUND_ACCEPT"));
        return *this;
    }
    // The package, on hearing pad, hands the screen message.
    DrawnCardPackage &PadSends(uint32_t pad, uint32_t message)
    {
        mPackage.PackageResponse(FngMessage{pad, {}, {}}.Command(MR_PostMessageToGame).Param(message));
        return *this;
    }
    uint32_t LastGuid() const { return mPackage.LastGuid(); }
    DrawnCardPackage &FirstCurrent(uint32_t guid)
    {
        mPackage.FirstCurrent(guid);
        return *this;
    }
    std::vector<uint8_t> Chunk() { return mPackage.Chunk(); }

  private:
    // Depth: the engine draws nothing at or behind z = 0, and the larger lies further back.
    static std::vector<uint32_t> ColourWords(const uint8_t (&rgb)[3], uint32_t alpha, float x, float y, float w,
                                             float h, bool image, float z = kTextDepth)
    {
        std::vector<uint32_t> words = ObjectData(x, y, w, h, image);
        words[9] = FngFloatBits(z);
        words[0] = rgb[2];
        words[1] = rgb[1];
        words[2] = rgb[0];
        words[3] = alpha;
        return words;
    }
    static FngScript ColourScript(const char *name, const uint8_t *rgb, uint32_t alpha)
    {
        return FngScript().Name(name).Header(FEHashUpper(name), 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(
            0, {rgb[2], rgb[1], rgb[0], alpha});
    }
    // Starts transparent; "SHOW" turns it (and its children) opaque, "HIDE" transparent again.
    static void AddAlphaScripts(FngObject &object, const uint8_t (&rgb)[3])
    {
        object.data[3] = 0;
        object.scripts.push_back(ColourScript("SHOW", rgb, 255));
        object.scripts.push_back(ColourScript("HIDE", rgb, 0));
    }
    static FngMessage SetScriptOn(uint32_t msg, const char *script)
    {
        FngMessage m{msg, {}, {}};
        m.Command(MR_SetScript).Param(FEHashUpper(script));
        return m;
    }
    static void SetParent(FngObject &object, uint32_t parent)
    {
        if (parent != 0)
            object.parent = parent;
    }
    std::vector<FngResource> mResources;
    CardPackage mPackage;
};

// The card screens (boot, front end, in game): a group shown while the screen is visible, holding
// the panel, the title, the message and its shadow, and the three buttons with their texts.
std::vector<uint8_t> CardMessageScreen(const std::string &name, const char *fontName = kMemcardFontName,
                                       const char *whiteTexture = "FE_WHITE")
{
    DrawnCardPackage p(name, fontName, whiteTexture);
    const uint32_t screen = p.ScreenGroup(FEHashUpper("CARD_SCREEN"));
    // Opaque: the menu's texts under it (the main menu's option name in the buttons' row, where a
    // lone OK leaves room) would otherwise read through it as the message's own.
    p.Panel(FEHashUpper("MESSAGE_BACKING"), kMemcardPanel, 255, 0, kMemcardPanelY, kMemcardPanelWidth,
            kMemcardPanelHeight, screen);
    p.Text(kMemcardTitleText, kMemcardTitleColour, 0, kMemcardTitleY, 0x01, 0, screen);
    p.Text(FEHashUpper("message_blurb_shadow"), kMemcardShadow, 1, kMemcardMessageY + 1, 0x01, kMemcardMessageWidth,
           screen, 0, DrawnCardPackage::kShadowDepth);
    p.Text(FEHashUpper("message_blurb"), kMemcardWhite, 0, kMemcardMessageY, 0x01, kMemcardMessageWidth, screen);
    for (int i = 0; i < 3; ++i)
    {
        const float x = static_cast<float>(kMemcardButtonX[i]);
        p.Button(kMemcardButtons[i], x, kMemcardButtonY, kMemcardButtonWidth, kMemcardButtonHeight, screen)
            .Text(kMemcardButtonTexts[i], kMemcardWhite, x, kMemcardButtonY - 8, 0x01, 0, screen);
    }
    return p.Chunk();
}

// The profile menus' icons, each a glyph on a disc of its colour.
bool CreateGlyph(float x, float y) // a plus: a new profile
{
    return GlyphBox(x, y, -0.42f, -0.1f, 0.42f, 0.1f) || GlyphBox(x, y, -0.1f, -0.42f, 0.1f, 0.42f);
}
bool LoadGlyph(float x, float y) // an arrow down into a tray: off the card
{
    return GlyphSegment(x, y, 0.0f, -0.45f, 0.0f, 0.1f, 0.08f) || GlyphSegment(x, y, 0.0f, 0.14f, -0.22f, -0.08f, 0.08f) ||
           GlyphSegment(x, y, 0.0f, 0.14f, 0.22f, -0.08f, 0.08f) || GlyphBox(x, y, -0.42f, 0.28f, 0.42f, 0.4f);
}
bool SaveGlyph(float x, float y) // an arrow up out of a tray: onto the card
{
    return GlyphSegment(x, y, 0.0f, 0.1f, 0.0f, -0.45f, 0.08f) || GlyphSegment(x, y, 0.0f, -0.45f, -0.22f, -0.23f, 0.08f) ||
           GlyphSegment(x, y, 0.0f, -0.45f, 0.22f, -0.23f, 0.08f) || GlyphBox(x, y, -0.42f, 0.28f, 0.42f, 0.4f);
}
bool DeleteGlyph(float x, float y) // a cross: the profile gone
{
    return GlyphSegment(x, y, -0.38f, -0.38f, 0.38f, 0.38f, 0.1f) || GlyphSegment(x, y, -0.38f, 0.38f, 0.38f, -0.38f, 0.1f);
}
const struct ProfileIcon
{
    const char *texture;
    uint8_t rgb[3];
    IconGlyph glyph;
} kProfileIcons[] = {{"FE_PROFILE_CREATE", {200, 40, 40}, &CreateGlyph},
                     {"FE_PROFILE_LOAD", {40, 200, 40}, &LoadGlyph},
                     {"FE_PROFILE_SAVE", {40, 40, 200}, &SaveGlyph},
                     {"FE_PROFILE_DELETE", {200, 200, 40}, &DeleteGlyph}};
constexpr int kCreateIcon = 0, kLoadIcon = 1, kSaveIcon = 2, kDeleteIcon = 3;

// The profile menus over the garage, laid out as the main menu: the title, the carousel along the
// bottom (the master, the scroll region and eight images: two book-ends at each end and the
// options, each its entry's icon, hidden until the carousel places them), the highlighted option's
// name above the row and the profile's name in its group. The profile manager offers create, load,
// save and delete, the delete-profile menu create and delete.
std::vector<uint8_t> ProfileMenu(const std::string &name)
{
    DrawnCardPackage p(name);
    const std::vector<int> icons = name.rfind("MC_Deleteprofile", 0) == 0
                                       ? std::vector<int>{kCreateIcon, kDeleteIcon}
                                       : std::vector<int>{kCreateIcon, kLoadIcon, kSaveIcon, kDeleteIcon};
    for (int icon : icons)
        p.Resource(kProfileIcons[icon].texture, 1);
    p.Panel(FEHashUpper("OPTION_MASTER"), kMemcardWhite, 0, -318, -238, 1, 1);
    p.Panel(FEHashUpper("ICON_SCROLL_REGION"), kMemcardWhite, 0, 0, kMemcardCarouselY, 350, 96);
    for (int k = 1; k <= 8; ++k)
    {
        // The options follow the two leading book-ends; the book-ends take their texture from the menu.
        const int option = k - 3;
        const bool shown = option >= 0 && option < static_cast<int>(icons.size());
        p.Button(FEHashUpper(("option_" + std::to_string(k)).c_str()), 0, kMemcardCarouselY, 64, 64, 0,
                 kDontNavigate | FEOBJ_HIDDEN, shown ? static_cast<uint16_t>(2 + option) : 0, false);
    }
    // The name's shadow lies right under it: on the garage's bright floor an offset one blurs it.
    p.Text(FEHashUpper("ICON_TITLE_SHADOW"), kMemcardShadow, 0, kMemcardCarouselY - 80, 0x01, 0, 0, 0,
           DrawnCardPackage::kShadowDepth)
        .Text(FEHashUpper("ICON_TITLE"), kMemcardWhite, 0, kMemcardCarouselY - 80, 0x01);
    p.Text(kMemcardTitleText, kMemcardTitleColour, -280, -200, 0);
    const uint32_t group = p.Group(FEHashUpper("NAME_GROUP"));
    p.Text(kMemcardProfileNameText, kMemcardWhite, -280, -170, 0, 0, group);
    return p.Chunk();
}

// The on-screen keyboard on its panel over a backdrop across the screen: the header, the text
// typed on its backing, the line of button prompts (and the accented page's, shown or dimmed by
// the mode), 45 keys in three rows of 15 (the first current), each a button with its letter and
// the plate that dims it while it types nothing, and the function keys under them: delete, space
// (dimmed for a profile name), the case and done. The pad's X deletes and its triggers move the
// caret, drawn in the focus colour where the next letter goes.
std::vector<uint8_t> Keyboard()
{
    constexpr uint8_t kDimmed[3] = {110, 110, 130};
    constexpr uint8_t kDisabledKey[3] = {40, 45, 82};
    constexpr float kPlateDepth = 0.4f; // in front of the key and its caption
    DrawnCardPackage p("Keyboard_GC.fng");
    // The screen it was opened over goes behind a backdrop across the whole frame: its texts
    // beside the panel would otherwise read as the keyboard's own.
    p.Panel(FEHashUpper("KEYBOARD_BACKDROP"), kKeyboardBackdrop, 255, 0, 0, kFngWholeFrameWidth, kFngWholeFrameHeight,
            0, DrawnCardPackage::kPanelDepth + 0.5f);
    p.Panel(FEHashUpper("KEYBOARD_BACKING"), kMemcardPanel, 245, 0, -70, 520, 300);
    p.Panel(FEHashUpper("INPUT_BACKING"), kMemcardButtonIdle, 255, 0, -143, 240, 24, 0, DrawnCardPackage::kButtonDepth);
    // The typed text runs from the backing's left edge, so that the caret can stand after the
    // letters before the insertion point: the hidden test string measures them, from the same
    // place in the same font, and the caret's left edge goes to the end of that width. The caret
    // stands behind the letters, taller than they are, so that the next letter's stem stays whole.
    constexpr float kInputLeft = -112.0f;
    p.Text(0xADDA7E89u, kMemcardWhite, kInputLeft, -150, 0x00)
        .Text(FEHashUpper("CURSOR_TEST_STRING"), kMemcardWhite, kInputLeft, -150, 0x00, 0, 0, FEOBJ_HIDDEN)
        .Panel(FEHashUpper("BLINKER"), kMemcardButtonFocus, 255, kInputLeft + 1, -143, 2, 20, 0,
               (DrawnCardPackage::kTextDepth + DrawnCardPackage::kButtonDepth) / 2)
        .Text(kMemcardTitleText, kMemcardTitleColour, 0, -190, 0x01);
    p.Label(FEHashUpper("KEYBOARD_PROMPTS"), kKeyboardPromptsLabel, kMemcardWhite, 0, -120)
        .Label(0x2C99C4E2u, kKeyboardAccentsLabel, kMemcardWhite, 0, -98)
        .Label(0xDCBC8286u, kKeyboardAccentsLabel, kDimmed, 0, -98)
        .ShownBy(kDimmed);
    // A key that types nothing is covered by its plate, a dim key with its caption dimmed.
    const auto plate = [&](const char *name, float x, float y, float w, float h, uint32_t label)
    {
        const uint32_t group = p.ShownGroup(FEHashUpper(name), kPlateDepth);
        p.Panel(0, kDisabledKey, 255, x, y, w, h, group, kPlateDepth);
        if (label != 0)
            p.Label(0, label, kDimmed, x, y - 8, group, kPlateDepth / 2);
    };
    uint32_t first = 0;
    for (int key = 0; key < 45; ++key)
    {
        const float x = -210.0f + 30.0f * static_cast<float>(key % 15);
        const float y = -60.0f + 40.0f * static_cast<float>(key / 15);
        char name[24];
        snprintf(name, sizeof(name), "KEY %.2d", key + 1);
        p.Button(FEHashUpper(name), x, y, 24, 32);
        if (key == 0)
            first = p.LastGuid();
        snprintf(name, sizeof(name), "KEYNUM %.2d", key + 1);
        p.Text(FEHashUpper(name), kMemcardWhite, x, y - 8, 0x01);
        snprintf(name, sizeof(name), "KEY %.2d DISABLE", key + 1);
        plate(name, x, y, 24, 32, 0);
    }
    const struct
    {
        const char *name;
        uint32_t message, caption, label;
        float x, w;
    } functionKeys[] = {
        {"KEY DELETE", kKeyboardBackspace, FEHashUpper("KEYNUM DELETE"), kKeyboardDeleteLabel, -165, 110},
        {"KEY 61", kKeyboardSpace, FEHashUpper("KEYNUM 61"), kKeyboardSpaceLabel, -50, 100},
        {"KEY CASE", kKeyboardCapsLock, 0xDE045B20u, 0, 55, 90},
        {"KEY DONE", kKeyboardStart, FEHashUpper("KEYNUM DONE"), kKeyboardDoneLabel, 165, 110},
    };
    constexpr float kFunctionRowY = 60;
    for (const auto &key : functionKeys)
    {
        p.Button(FEHashUpper(key.name), key.x, kFunctionRowY, key.w, 28).Sends(key.message);
        if (key.label != 0)
            p.Label(key.caption, key.label, kMemcardWhite, key.x, kFunctionRowY - 8);
        else
            p.Text(key.caption, kMemcardWhite, key.x, kFunctionRowY - 8, 0x01);
    }
    plate("KEY 61 DISABLE", -50, kFunctionRowY, 100, 28, kKeyboardSpaceLabel);
    p.PadSends(kKeyboardPadX, kKeyboardBackspace)
        .PadSends(kKeyboardLTrigger, kKeyboardLTrigger)
        .PadSends(kKeyboardRTrigger, kKeyboardRTrigger)
        .PadSends(kKeyboardCStickUp, kKeyboardCStickUp);
    return p.FirstCurrent(first).Chunk();
}

// The file list on its panel: the title and its shadow, the profile's name, eight rows of a name
// and a data text (the selected row in the title colour) with their mouse areas, and the scroll bar.
// The panel's top stands below the profile menus' title at the screen's top left, which it would
// otherwise cut through.
std::vector<uint8_t> FileList()
{
    constexpr float kListY = 5; // the middle of the rows and the scroll bar
    DrawnCardPackage p("MC_List.fng");
    // From above the profile's name to below the last row, clear of the menu's icons beneath.
    p.Panel(FEHashUpper("LIST_BACKING"), kMemcardPanel, 245, 0, kListY - 10, 480, 330);
    for (int k = 1; k <= 8; ++k)
    {
        const float y = kListY - 105.0f + 30.0f * k;
        p.Text(FEHashUpper(("option_name_" + std::to_string(k)).c_str()), kMemcardWhite, -200, y - 8, 0)
            .Highlights(kMemcardTitleColour, kMemcardWhite)
            .Text(FEHashUpper(("option_data_" + std::to_string(k)).c_str()), kMemcardWhite, 50, y - 8, 0)
            .Highlights(kMemcardTitleColour, kMemcardWhite)
            .Panel(FEHashUpper(("option_mouse_" + std::to_string(k)).c_str()), kMemcardButtonIdle, 255, 0, y, 400, 28);
    }
    p.Panel(FEHashUpper("Scrollbar_Backing"), kMemcardButtonIdle, 255, 220, kListY + 15, 10, 240)
        .Panel(FEHashUpper("Scrollbar_Handle"), kMemcardButtonFocus, 255, 220, kListY - 85, 10, 30);
    p.Text(kMemcardProfileNameText, kMemcardWhite, 0, kListY - 165, 0x01)
        .Text(0x426C7B4Du, kMemcardShadow, 1, kListY - 134, 0x01, 0, 0, 0, DrawnCardPackage::kShadowDepth)
        .Text(0x48D4FCAEu, kMemcardTitleColour, 0, kListY - 135, 0x01);
    return p.Chunk();
}
} // namespace

std::vector<std::string> MemcardScreenPackageNames()
{
    // "InGameDialog.fng" is the in-game bundle's (support/hud_disc_writer.h).
    return {"MC_Bootup_GC.fng", "MC_Main_GC.fng", "InGame_MC_Main_GC.fng", "MC_List.fng",
            "Keyboard_GC.fng",  "Dialog.fng",     "MC_ProfileManager.fng", "MC_Deleteprofile.fng"};
}

std::vector<TextureDesc> ProfileMenuIconTextures()
{
    std::vector<TextureDesc> textures;
    for (const ProfileIcon &icon : kProfileIcons)
        textures.push_back(GlyphIconTexture(icon.texture, icon.rgb, icon.glyph, 64, 0x5));
    return textures;
}

std::vector<uint8_t> MemcardScreenBundle()
{
    ChunkWriter w;
    for (const std::string &name : MemcardScreenPackageNames())
    {
        std::vector<uint8_t> chunk;
        if (name == "MC_List.fng")
            chunk = FileList();
        else if (name == "Keyboard_GC.fng")
            chunk = Keyboard();
        else if (name == "Dialog.fng")
            chunk = DialogPackageChunk(name, "FE_TITLE");
        else if (name.rfind("MC_ProfileManager", 0) == 0 || name.rfind("MC_Deleteprofile", 0) == 0)
            chunk = ProfileMenu(name);
        else
            chunk = CardMessageScreen(name);
        w.Align(4);
        w.Bytes(chunk.data(), chunk.size());
    }
    return w.Bytes();
}

std::vector<uint8_t> InGameCardScreenChunk(const char *fontName, const char *whiteTexture)
{
    return CardMessageScreen("InGame_MC_Main_GC.fng", fontName, whiteTexture);
}

namespace
{
// A memory card standing in the disc, its top right corner cut, with an arrow down into it in the
// disc's colour: the game is writing to the card.
bool CardGlyph(float x, float y)
{
    if (!GlyphBox(x, y, -0.38f, -0.55f, 0.38f, 0.55f) || x - y > 0.68f)
        return false;
    return !(GlyphSegment(x, y, 0.0f, -0.32f, 0.0f, 0.2f, 0.09f) || GlyphSegment(x, y, 0.0f, 0.3f, -0.2f, 0.08f, 0.09f) ||
             GlyphSegment(x, y, 0.0f, 0.3f, 0.2f, 0.08f, 0.09f));
}
} // namespace

TextureDesc AutosaveIconTexture()
{
    using L = AutosaveOverlayLayout;
    return GlyphIconTexture(L::kTexture, L::kDisc, &CardGlyph, 32, 0x5);
}

FngPackage AutosaveOverlayPackage()
{
    using L = AutosaveOverlayLayout;
    static const uint8_t kWhite[3] = {255, 255, 255};
    hudpkg::Builder b;
    b.package.name = L::kPackage;
    b.package.fileName = L::kPackage;
    b.package.resources = {{1, L::kTexture, 1, 0}};
    const uint32_t group = b.Group("AUTOSAVE_ICON_GROUP");
    // The group's white and alpha over its length, from base (the first record's) plus each key.
    const auto fade = [](const char *name, uint32_t ticks, uint32_t from, int32_t by, const char *then)
    {
        return FngScript()
            .Name(name)
            .Header(FEHashUpper(name), ticks, 0, 1)
            .Chain(FEHashUpper(then))
            .TrackInfo(6, 16, 1, 0, ticks)
            .Keys({{0, {255, 255, 255, from}},
                   {0, {0, 0, 0, 0}},
                   {static_cast<int32_t>(ticks), {0, 0, 0, static_cast<uint32_t>(by)}}});
    };
    FngObject &icons = b.package.objects.back();
    icons.data[3] = 0;
    icons.scripts = {hudpkg::Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 0),
                     fade("APPEAR", L::kAppearTicks, 0, 255, "SHOWN"),
                     hudpkg::Builder::Alpha(FngScript().Name("SHOWN"), FEHashUpper("SHOWN"), 255),
                     fade("LEAVE", L::kLeaveTicks, 255, -255, "GONE"),
                     hudpkg::Builder::Alpha(FngScript().Name("GONE"), FEHashUpper("GONE"), 0)};
    b.AnswerBySetting(FEHashUpper("SAVE"), FEHashUpper("APPEAR"));
    b.AnswerBySetting(FEHashUpper("SAVE_DONE"), FEHashUpper("LEAVE"));

    const L::Place &first = L::kPlaces[0];
    b.Image("AUTOSAVE_ICON", 0, kWhite, first.x, first.y, L::kSize, L::kSize, group);
    for (const L::Place &place : L::kPlaces)
    {
        const std::vector<uint32_t> at = {FngFloatBits(place.x), FngFloatBits(place.y), FngFloatBits(1.0f)};
        b.package.objects.back().scripts.push_back(FngScript()
                                                       .Name(place.message)
                                                       .Header(FEHashUpper(place.message), 1, 0, 0)
                                                       .TrackIndex(FETrack_Position)
                                                       .Keys({{0, at}, {0, {0, 0, 0}}, {1, {0, 0, 0}}}));
        b.AnswerBySetting(FEHashUpper(place.message), FEHashUpper(place.message));
    }
    return b.package;
}

std::vector<uint8_t> MemcardImageTexels(int width, int height)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(width * height * 2));
    // Texels are stored tile by tile (4 x 4); each tile is one colour, the colours alternating.
    const int tiles = (width / 4) * (height / 4);
    for (int tile = 0; tile < tiles; ++tile)
        for (int texel = 0; texel < 16; ++texel)
        {
            const uint16_t colour = tile % 2 == 0 ? kMemcardTexelA : kMemcardTexelB;
            out.push_back(uint8_t(colour >> 8));
            out.push_back(uint8_t(colour));
        }
    return out;
}

std::vector<uint8_t> MemcardLocaleTable()
{
    LocaleTableWriter writer;
    writer.languages.resize(1);
    for (int id = 0; id < kMemcardTextCount; ++id)
    {
        const char *text = MemcardText(id);
        const std::string fallback = "Memory Card (Slot %1) message " + std::to_string(id) + ".";
        const std::string chosen = text ? text : fallback;
        writer.languages[0].push_back(std::u16string(chosen.begin(), chosen.end()));
    }
    std::vector<unsigned char> table = writer.Write();
    return std::vector<uint8_t>(table.begin(), table.end());
}

// A text that names the game: the disc's own name, as its menus show it, in place of the title the
// program passes (%1 of the questions), and a profile by its name alone (the type name is the
// profile screens' title, in capitals).
static const char *NamingTheGame(int id)
{
    static const std::string game = fedisc::kTitleText;
    static const std::string texts[] = {
        "The Memory Card in Slot %1 has no room for " + game + ". Blocks needed: %4. Files needed: %3.",
        "The Memory Card in Slot %1 has no room for " + game + ".",
        "Overwrite the " + game + " profile %3 on the Memory Card in Slot %4?",
        "The " + game + " save %2 on the Memory Card in Slot %3 is corrupted.",
    };
    switch (id)
    {
        case 18: return texts[0].c_str();
        case 19: return texts[1].c_str();
        case 25: return texts[2].c_str();
        case 29: return texts[3].c_str();
        default: return nullptr;
    }
}

const char *MemcardText(int id)
{
    if (const char *text = NamingTheGame(id))
        return text;
    // %1 to %4: the message's arguments in their order.
    switch (id)
    {
        case 3: return "RETRY";
        case 4: return "OK";
        case 5: return "CONTINUE";
        case 8: return "FORMAT";
        case 9: return "DELETE";
        case 11: return "YES";
        case 12: return "NO";
        case 14: return "There is no Memory Card in Slot %1. Insert one to save your progress, or continue without saving.";
        case 15: return "The device in Slot %1 is not a Memory Card.";
        case 16: return "The Memory Card in Slot %1 is damaged or unformatted and needs formatting before it can be used.";
        case 17: return "The Memory Card in Slot %1 is damaged and cannot be used.";
        case 22: return "The Memory Card in Slot %1 has no room for %2. Blocks needed: %4. Files needed: %3.";
        case 24: return "Overwrite the save on the Memory Card?";
        case 26: return "Ready to save to the Memory Card in Slot %1.";
        case 27: return "Saving to the Memory Card in Slot %1. Do not remove the Memory Card or switch the power off.";
        case 28: return "Saving to the Memory Card in Slot %1 failed.";
        case 30: return "Ready to load from the Memory Card in Slot %1.";
        case 31: return "Loading from the Memory Card in Slot %1. Do not remove the Memory Card or switch the power off.";
        case 32: return "Loading from the Memory Card in Slot %1 failed.";
        case 33: return "%1 %2 was not found on the Memory Card.";
        case 34: return "Formatting erases everything on the Memory Card in Slot %1. Format it now?";
        case 35: return "Formatting the Memory Card in Slot %1. Do not remove the Memory Card or switch the power off.";
        case 36: return "The Memory Card in Slot %1 was removed before it was formatted.";
        case 37: return "Delete this save?";
        case 38: return "Deleting from the Memory Card in Slot %1.";
        case 39: return "Deleting from the Memory Card in Slot %1 failed.";
        case 40: return "Memory Card in Slot %1";
        default: return nullptr;
    }
}

void AddMemcardLabels(LanguageChunkWriter &labels)
{
    const std::pair<uint32_t, const char *> texts[] = {
        {0x774E4DD9, "MEMORY CARD"},
        {0x99054304, "Checking the Memory Card..."},
        {0x417B2601, "OK"},
        {0x417B25E4, "NO"},
        {0x70E01038, "YES"},
        {0x1A294DAD, "CANCEL"},
        {0x2B07A03D, "TURN OFF"},
        {kMemcardCreatePrompt, "No profile is loaded. Create a new profile and save it to the Memory Card?"},
        {0xBADD522C, "A new career is kept in a profile. Create a new profile?"},
        {0x93C25B3D, "The challenge series is kept in a profile. Create a new profile?"},
        {0xF8448956, "Playing online needs a profile. Create a new profile?"},
        {0x7209349F, "A new profile replaces the one loaded. Create a new profile?"},
        {0x87C7577E, "Loading a profile replaces the one loaded. Load a profile?"},
        {0xBA373453, "No profile was found on the Memory Card."},
        {0x821E4444, "The profile %s cannot be loaded: its save is damaged or was made by another version of the game."},
        {0xB39899C2, "Autosave is on: your progress is saved to the Memory Card as you play."},
        {0x2386F454, "Do not remove the Memory Card or switch the power off while the autosave icon shows."},
        {0x83F4BB3E, "Save the profile %s to the Memory Card?"},
        {0x39B3CCBA, "Save the profile %s? An earlier save of %s is replaced."},
        {0xB0AF33A5, "Save the options to the profile %s?"},
        {0xD80818F8, "Save your cars to the profile %s?"},
        {0x391A0AAC, "Save the profile %s before going online?"},
        {0xB04DA4AD, "The profile was not saved, and autosave is off."},
        {0xD9783C57, "The Memory Card holds as many profiles as it can."},
        {0x750EB45C, "Turn autosave on?"},
        {0x9E85BBA8, "Autosave cannot be turned on without a Memory Card."},
        {0xA0B434A2, "The autosave failed. Turn autosave off?"},
        {0x7F042BCD, "ENTER A PROFILE NAME"},
        {kKeyboardPromptsLabel, "X DELETE   B CANCEL   START DONE   L R CURSOR"},
        {kKeyboardAccentsLabel, "C-STICK UP ACCENTS"},
        {kKeyboardDeleteLabel, "DELETE"},
        {kKeyboardSpaceLabel, "SPACE"},
        {kKeyboardDoneLabel, "DONE"},
        {0x36F274D0, "ABC"},
        {0x20BC9973, "abc"},
        {0x841C21AF, "LOAD A PROFILE"},
        {0xE85326E2, "DELETE A PROFILE"},
        {0x55423473, "CREATE PROFILE"},
        {0x001C8ACE, "SAVE PROFILE"},
        {0x56B00632, "DELETE PROFILE"},
        {0x9F014666, "DELETE PROFILE"},
        // The card's name for a profile save: the type that its overwrite question names.
        {0xE6F55DF0, "PROFILE"},
        // The name keyboard's title, and its starting text: none, so the name is typed afresh.
        {0x70513BD4, "ENTER A PROFILE NAME"},
        {0x0D48D95F, ""},
    };
    for (const auto &[hash, text] : texts)
        labels.Add(hash, text);
}

bool WriteMemcardDiscFiles(const std::string &dir, std::string *error)
{
    const std::filesystem::path root = std::filesystem::path(dir) / "memcard";
    return WriteBytes(root / "icon1.raw", MemcardImageTexels(32, 32), error) &&
           WriteBytes(root / "banner.raw", MemcardImageTexels(96, 32), error) &&
           WriteBytes(root / "LOCALE_ENGLISH.loc", MemcardLocaleTable(), error) &&
           WriteBytes(std::filesystem::path(dir) / "FRONTEND" / "FRONTA.BUN", MemcardScreenBundle(), error);
}
} // namespace testsupport
