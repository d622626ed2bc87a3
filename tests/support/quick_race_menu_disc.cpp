#include "support/quick_race_menu_disc.h"

#include "base/string_hash.h"
#include "support/city_cars.h"
#include "support/city_race_kinds.h"
#include "support/fe_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/gx_writer.h"
#include "support/render_writer.h"
#include "support/typeface_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace testsupport
{
namespace
{
using namespace qrmenus;

constexpr uint32_t kInit = 0x001744B3;         // "INIT"
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kLeaveAccept = 0x2E76EDFB;  // "LEAVE_ACCEPT"
constexpr uint32_t kLeaveBack = 0x93E8A57C;    // "LEAVE_BACK"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kPadAccept = 0x406415E3, kPadBack = 0x911AB364, kPadUp = 0x72619778, kPadDown = 0x911C0A4B,
                   kPadLeft = 0x9120409E, kPadRight = 0xB5971BF1, kPadLTrigger = 0x5073EF13,
                   kPadRTrigger = 0xD9FEEC59, kStartPressed = 0xEBFCDA65, kPadButton4 = 0xC519BFC3,
                   kPadButton5 = 0xC519BFC4;
constexpr uint32_t kAISkillString = 0xB515499E, kCatchUpString = 0xB515499F;
constexpr uint8_t kWhite[3] = {255, 255, 255};

// A screen's package: the white texture and the title font, a master whose start turns the
// package's pad input on, the leave messages answered at once, and the pad messages it hands on.
class MenuPackage
{
  public:
    MenuPackage(const char *name, std::vector<uint32_t> toGame)
    {
        mPackage.name = name;
        mPackage.fileName = name;
        mPackage.resources = {{1, "FE_WHITE", 1, 0}, {2, "FE_TITLE", 2, 0}};
        Image(0u, kWhite, 1, 1, 1, 1).Alpha(0);
        mPackage.objects.back().scripts[0] = FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events(
            {{FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
        for (uint32_t leave : {kLeaveScreen, kLeaveAccept, kLeaveBack})
        {
            FngMessage m{leave, {}, {}};
            m.Command(MR_PostMessageToGame).Param(kExitComplete);
            mPackage.packageResponses.push_back(m);
        }
        for (uint32_t msg : toGame)
            mPackage.packageResponses.push_back(FngMessage::ToGameWithSound(msg));
    }

    // An image by its centre (screen pixels from the top left); the larger z lies further back.
    MenuPackage &Image(uint32_t hash, const uint8_t (&rgb)[3], float x, float y, float w, float h, float z = 1.0f,
                       uint32_t type = FE_Image)
    {
        FngObject &image = Add(type, hash, rgb, x - 320, y - 240, w, h, z);
        image.resourceIndex = 0;
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            image.data.push_back(FngFloatBits(f));
        if (type == FE_MultiImage) // its texture layers' corners and its own turn
            for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f})
                image.data.push_back(FngFloatBits(f));
        return *this;
    }
    MenuPackage &Image(const char *name, const uint8_t (&rgb)[3], float x, float y, float w, float h, float z = 1.0f,
                       uint32_t type = FE_Image)
    {
        return Image(FEHashUpper(name), rgb, x, y, w, h, z, type);
    }
    // A group by its centre: the images added after it with Child lie inside it, placed from
    // that centre, and take its colour; its own colour scripts show and hide them all.
    MenuPackage &Group(uint32_t hash, float x, float y, float z)
    {
        FngObject &group = Add(FE_Group, hash, kWhite, x - 320, y - 240, 1, 1, z);
        mGroup = group.guid;
        return *this;
    }
    // An image of the last group, by its centre from the group's, in front of the group by dz.
    MenuPackage &Child(uint32_t hash, float dx, float dy, float w, float h, float dz = 0.0f)
    {
        Image(hash, kWhite, dx + 320, dy + 240, w, h, dz);
        mPackage.objects.back().parent = mGroup;
        return *this;
    }
    // A string the screen prints into, left-justified from its top-left.
    MenuPackage &Text(uint32_t hash, float x, float y, const uint8_t (&rgb)[3] = kWhite, float z = 1.0f)
    {
        FngObject &text = Add(FE_String, hash, rgb, x - 320, y - 240, 1, 1, z);
        text.resourceIndex = 1;
        text.tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0)};
        return *this;
    }
    MenuPackage &Text(const char *name, float x, float y) { return Text(FEHashUpper(name), x, y); }
    // The last object joins the last group, which lies at the screen's centre: its place stays.
    MenuPackage &InGroup()
    {
        mPackage.objects.back().parent = mGroup;
        return *this;
    }
    // The shadow of a string the screen prints the same text into: dark, a little below and to
    // the right, and behind it, so that it reads as the text's drop shadow and not a second copy.
    MenuPackage &Shadow(uint32_t hash, float x, float y)
    {
        return Text(hash, x + kShadowOffset, y + kShadowOffset, kTextShadow, 1.5f);
    }
    // A string of the package's own text: a row's title, which the screen may still relabel.
    MenuPackage &Caption(uint32_t hash, const char *text, float x, float y)
    {
        Text(hash, x, y);
        mPackage.objects.back().tags[1] = fng::StringText(std::u16string(text, text + std::char_traits<char>::length(text)));
        return *this;
    }
    MenuPackage &Caption(const char *text, float x, float y)
    {
        return Caption(FEHashUpper((std::string(text) + "_CAPTION").c_str()), text, x, y);
    }
    MenuPackage &Format(uint32_t format)
    {
        mPackage.objects.back().tags[2] = fng::StringFormat(format);
        return *this;
    }
    // The last object turns to the colour while its row is the current one, to off (white unless
    // given) after.
    MenuPackage &Highlights(const uint8_t (&rgb)[3], const uint8_t (&off)[3] = kWhite)
    {
        for (const auto &[script, colour] : {std::pair<uint32_t, const uint8_t *>{FE_SCRIPT_HIGHLIGHT, rgb}, {FE_SCRIPT_UNHIGHLIGHT, off}})
            mPackage.objects.back().scripts.push_back(FngScript().Header(script, 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(
                0, {colour[2], colour[1], colour[0], 255}));
        return *this;
    }
    // The last string breaks its words onto further lines at this width.
    MenuPackage &Wrap(uint32_t width)
    {
        std::vector<FngTag> &tags = mPackage.objects.back().tags;
        tags[0] = fng::StringBufferLength(256);
        tags[2] = fng::StringFormat(_FESTRING_FORMAT_WORDWRAP);
        tags.push_back(fng::StringMaxWidth(width));
        return *this;
    }
    // A colour script: its name, the alpha it holds for its length (ticks, 1200 a second), the
    // messages it sends this package at its end, and the script it then goes on into, if any.
    struct ColourScript
    {
        const char *name;
        uint32_t alpha;
        uint32_t length = 1;
        std::vector<uint32_t> sent = {};
        const char *then = nullptr;
    };
    // The last object's colour scripts, its own colour at the alpha each gives.
    MenuPackage &Colours(std::initializer_list<ColourScript> scripts)
    {
        FngObject &object = mPackage.objects.back();
        const uint32_t b = object.data[0], g = object.data[1], r = object.data[2];
        for (const ColourScript &c : scripts)
        {
            FngScript script = FngScript().Name(c.name).Header(FEHashUpper(c.name), c.length, 0, 1);
            script.TrackInfo(6, 16, 0, 0, c.length).BaseKey(0, {b, g, r, c.alpha});
            std::vector<std::vector<uint32_t>> events;
            for (uint32_t msg : c.sent)
                events.push_back({msg, static_cast<uint32_t>(FE_MSG_TARGET_PACKAGE), c.length});
            if (!events.empty())
                script.Events(events);
            if (c.then != nullptr)
                script.Chain(FEHashUpper(c.then));
            object.scripts.push_back(script);
        }
        return *this;
    }
    // The last image draws this texture of the front end's, a resource of the package's own.
    MenuPackage &Texture(const char *name)
    {
        const uint16_t index = static_cast<uint16_t>(mPackage.resources.size());
        mPackage.resources.push_back({static_cast<uint32_t>(index + 1), name, 1, 0});
        mPackage.objects.back().resourceIndex = index;
        return *this;
    }
    // The last image has no texture until the screen gives it one: it draws nothing before.
    MenuPackage &Untextured()
    {
        mPackage.objects.back().resourceIndex = 0xFFFF;
        return *this;
    }
    // The last string shows this label of its own.
    MenuPackage &Label(uint32_t label)
    {
        mPackage.objects.back().tags = {fng::StringBufferLength(64), fng::StringLabelHash(label), fng::StringFormat(0)};
        return *this;
    }
    MenuPackage &Recolour(const uint8_t (&rgb)[3])
    {
        std::vector<uint32_t> &data = mPackage.objects.back().data;
        data[0] = rgb[2], data[1] = rgb[1], data[2] = rgb[0];
        return *this;
    }
    MenuPackage &Alpha(uint32_t alpha)
    {
        mPackage.objects.back().data[3] = alpha;
        return *this;
    }
    MenuPackage &Flags(uint32_t flags)
    {
        mPackage.objects.back().flags |= flags;
        return *this;
    }
    // Scripts that do nothing but exist: the screen may start them.
    MenuPackage &Scripts(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            mPackage.objects.back().scripts.push_back(FngScript().Name(name).Header(FEHashUpper(name), 1, 0, 0));
        return *this;
    }
    // "SHOW" turns the last object opaque, "HIDE" transparent: it starts hidden.
    MenuPackage &ShowHide()
    {
        FngObject &object = mPackage.objects.back();
        object.data[3] = 0;
        const uint32_t b = object.data[0], g = object.data[1], r = object.data[2];
        for (const auto &[name, alpha] : {std::pair<const char *, uint32_t>{"SHOW", 255u}, {"HIDE", 0u}})
            object.scripts.push_back(
                FngScript().Name(name).Header(FEHashUpper(name), 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(0, {b, g, r, alpha}));
        return *this;
    }
    // The last object runs its "SHOW" when one of these messages comes to the package.
    MenuPackage &ShownBy(std::initializer_list<uint32_t> messages) { return RunsOn("SHOW", messages); }
    // ... its "HIDE".
    MenuPackage &HiddenBy(std::initializer_list<uint32_t> messages) { return RunsOn("HIDE", messages); }
    MenuPackage &RunsOn(const char *script, std::initializer_list<uint32_t> messages)
    {
        FngObject &object = mPackage.objects.back();
        for (uint32_t msg : messages)
        {
            FngMessage shown{msg, {}, {}};
            shown.Command(MR_SetScript).Param(FEHashUpper(script));
            object.responses.push_back(shown);
            // One target list a message: the package hands it to the first list of its id only.
            auto list = std::find_if(mPackage.targets.begin(), mPackage.targets.end(),
                                     [msg](const FngTargetList &t) { return t.msgID == msg; });
            if (list == mPackage.targets.end())
                mPackage.targets.push_back({msg, {object.guid}});
            else
                list->guids.push_back(object.guid);
        }
        return *this;
    }
    MenuPackage &PackageResponse(const FngMessage &message)
    {
        mPackage.packageResponses.push_back(message);
        return *this;
    }
    MenuPackage &AcceptLeaves()
    {
        FngMessage m{kPadAccept, {}, {}};
        m.Command(MR_PostMessageToGame).Param(kPadAccept).Command(MR_PostMessageToGame).Param(kExitComplete);
        mPackage.packageResponses.push_back(m);
        return *this;
    }
    MenuPackage &Respond(uint32_t msg)
    {
        mPackage.objects.back().responses.push_back(FngMessage::ToGameWithSound(msg));
        return *this;
    }
    std::vector<uint8_t> Chunk()
    {
        uint32_t buttons = 0;
        for (const FngObject &object : mPackage.objects)
            buttons += (object.flags & static_cast<uint32_t>(FF_IsButton)) ? 1 : 0;
        mPackage.buttonCount = buttons;
        return FEPlainPackageChunk(mPackage.Write());
    }

  private:
    FngObject &Add(uint32_t type, uint32_t hash, const uint8_t (&rgb)[3], float x, float y, float w, float h, float z)
    {
        FngObject object;
        object.type = type;
        object.guid = static_cast<uint32_t>(mPackage.objects.size() + 1);
        object.nameHash = hash;
        object.data = {rgb[2], rgb[1], rgb[0], 255};
        for (float f : {0.0f, 0.0f, 0.0f, x, y, z, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
            object.data.push_back(FngFloatBits(f));
        object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
        mPackage.objects.push_back(std::move(object));
        return mPackage.objects.back();
    }

    FngPackage mPackage;
    uint32_t mGroup = 0;
};

std::vector<uint8_t> TrackSelect()
{
    MenuPackage p("Track_Select.fng", {kPadAccept, kPadBack, kPadLeft, kPadRight, kPadLTrigger, kPadRTrigger});
    p.Image(0u, kTrackSelectBackdrop, 320, 240, kFngWholeFrameWidth, kFngWholeFrameHeight, 5.0f); // over the menu it follows
    p.Text(0xB71B576D, 40, 40)                        // the race mode's title
        .Text("ICON_TITLE", kTrackNameX, kTrackNameY) // the track's name
        .Shadow(0x0DFB7A2E, kTrackNameX, kTrackNameY)
        .Caption("RACE", kTrackRowTitleX, 140)
        .Text(0x6F25A248, kTrackRowDataX, 140) // its place in the list
        .Caption("OF", kTrackRowDataX + 25, 140)
        .Text(0xB2037BDC, kTrackRowDataX + 50, 140) // the list's length
        .Caption("LENGTH", kTrackRowTitleX, 170)
        .Text(0xB5154999, kTrackRowDataX, 170)                    // the race's length
        .Caption(kRecordTitle, "BEST TIME", kTrackRowTitleX, 200) // the speed trap's says top speed
        .Text(0xB515499C, kTrackRowDataX, 200)                    // the record
        .Text(0x68215623, kTrackRowTitleX, 230);                  // why it is locked
    p.Image("TRACK_MAP", kWhite, kMapX, kMapY, kMapSize, kMapSize, 1.0f, FE_MultiImage);
    return p.Chunk();
}

std::vector<uint8_t> TrackOptions()
{
    MenuPackage p("Track_Options.fng", {kPadAccept, kPadBack, kPadUp, kPadDown, kPadLeft, kPadRight});
    p.Image(0u, kTrackOptionsBackdrop, 320, 240, kFngWholeFrameWidth, kFngWholeFrameHeight, 5.0f); // over the menu it follows
    p.Text(0x42ADB44C, 40, 40); // the race kind's options
    // The masters lay the rows out: each title from its column's middle, each value centred in its
    // column; the current row's title and value in the highlight colour.
    const float dataW = static_cast<float>(kOptionDataRight - kOptionDataLeft);
    p.Image("TITLE_MASTER", kWhite, kOptionTitleX, kOptionFirstY + 12, 80, 24).Flags(FEOBJ_HIDDEN);
    p.Image("DATA_MASTER", kWhite, kOptionDataLeft + dataW / 2, kOptionFirstY + 12, dataW, 24).Flags(FEOBJ_HIDDEN);
    for (int i = 1; i <= 6; ++i)
    {
        const float y = static_cast<float>(kOptionFirstY + 30 * (i - 1));
        p.Text(("OPTION_NAME_" + std::to_string(i)).c_str(), kOptionTitleX, y)
            .Highlights(kOptionHighlight)
            .Text(("OPTION_DATA_" + std::to_string(i)).c_str(), kOptionDataLeft, y)
            .Format(_FESTRING_JUSTIFY_HCENTER)
            .Highlights(kOptionHighlight);
    }
    // One pair of arrows serves every row, each placed on the row drawn last: the highlight shows
    // the current row, so they stay clear.
    p.Image("LEFT_ARROW_0", kWhite, kOptionDataLeft, kOptionFirstY + 12, 8, 8).Alpha(0)
        .Image("RIGHT_ARROW_0", kWhite, kOptionDataRight, kOptionFirstY + 12, 8, 8).Alpha(0);
    return p.Chunk();
}

// The career car's strike panel: a group the screen shows for a career car, its box frames and,
// in front of them, the marks of the strikes, each hidden until the screen shows it; the newest
// strike blinks once ("ANIMATE") and stays.
void StrikePanel(MenuPackage &p)
{
    const float panelX = kStrikeBoxX + kStrikeBoxStep * (kStrikeBoxes - 1) / 2.0f;
    p.Group(kStrikePanel, panelX, kStrikeBoxY, 0.9f).Flags(FEOBJ_HIDDEN);
    for (int box = 1; box <= kStrikeBoxes; ++box)
    {
        const float dx = kStrikeBoxX + kStrikeBoxStep * (box - 1) - panelX;
        const uint32_t frame = box == 4 ? kFourthStrikeBox : box == 5 ? kFifthStrikeBox : 0u;
        p.Child(frame, dx, 0, kStrikeFrame, kStrikeFrame, 0.05f).Recolour(kStrikeFrameColour);
        if (box >= 4)
            p.ShowHide();
        p.Child(bStringHash(("IMPOUND_STATE_" + std::to_string(box)).c_str()), dx, 0, kStrikeMark, kStrikeMark)
            .Recolour(kStrikeColour)
            .ShowHide()
            .Colours({{"ANIMATE", 255, 300, {}, "ANIMATE_OFF"}, {"ANIMATE_OFF", 0, 300, {}, "SHOW"}});
    }
}

// The three performance bars of the car shown, right of the garage's car name: each a dark base
// the bar's full length, the preview and the value's fill over it from the left, under its caption.
void PerformanceBars(MenuPackage &p)
{
    const struct
    {
        const char *name, *caption;
    } bars[] = {{"ACCELERATION", "ACCELERATION"}, {"TOPSPEED", "TOP SPEED"}, {"HANDLING", "HANDLING"}};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = bars[i].name;
        const float top = static_cast<float>(kBarTop + i * kBarStep);
        const float middle = static_cast<float>(kBarX + kBarLength / 2);
        p.Caption(bars[i].caption, kBarX, top - 16);
        p.Image(("BASE_" + name).c_str(), kBarBaseColour, middle, top + kBarHeight / 2.0f, kBarLength, kBarHeight, 1.3f)
            .Image(("PREVIEWBAR_" + name).c_str(), kBarPreviewColour, middle, top + kBarHeight / 2.0f, kBarLength,
                   kBarHeight, 1.2f)
            .Image(("FILLBAR_" + name).c_str(), kBarFillColour, middle, top + kBarHeight / 2.0f, kBarLength, kBarHeight,
                   1.1f);
    }
}

// The car select has no backdrop: the garage and its car show through. Button 4 (Y) adds a strike
// box in the career and lets the second player in at the split screen; button 5 (the C-stick up)
// sells a career car.
std::vector<uint8_t> CarSelect()
{
    MenuPackage p("Car_Select.fng",
                  {kPadAccept, kPadBack, kPadUp, kPadDown, kPadLeft, kPadRight, kPadButton4, kPadButton5});
    // The car's name and its shadow, which the screen hides: its badge names the car.
    p.Text(0xD6D32016, 40, 40).Text(0x79D6E45C, 42, 42).Text(0x2D25B2C4, 40, 70); // and what unlocks it
    // The highlighted car's group, which an empty list hides: the car's place in the list, of the
    // list's length, and its badge (its name on a plate, once the screen gives it the car's
    // texture).
    p.Group(kAcceptGroup, 320, 240, 1.0f);
    p.Text(0x6F25A248, 40, 440).InGroup().Caption("OF", 56, 440).InGroup().Text(0xB2037BDC, 80, 440).InGroup();
    p.Image(0xB05DD708, kWhite, kBadgeX + kBadgeWidth / 2, kBadgeY + kBadgeHeight / 2, kBadgeWidth, kBadgeHeight)
        .Untextured()
        .InGroup();
    // The car lot's cash and the car's price after their captions, all empty elsewhere.
    p.Text(0xDC18C4D4, kCarLotCaptionX, 40).Text(0x1930B057, 440, 40);
    p.Text(0xB94139F4, kCarLotCaptionX, 70).Text(0x20C83C31, 440, 70);
    PerformanceBars(p);
    // The list's name as the title, shown by the car lot's layouts and the quick race's (not the
    // safehouse's or My Cars', which have one list); the quick race's hint under it.
    p.Text(kCarListTitle, kCarLotTitleX, kCarLotTitleY)
        .ShowHide()
        .ShownBy({kCarLotFirstCarLayout, kCarLotLayout, kQuickRaceLayout, kSplitScreenLayout});
    p.Caption(kCarListHintText, kCarLotTitleX, kCarListHintY).ShowHide().ShownBy({kQuickRaceLayout, kSplitScreenLayout});
    p.Image(0xD0F7C7CC, kLockColour, kLockX, kLockY, kLockSize, kLockSize).ShowHide();
    // The impound stamp over an impounded career car, on its backing that "APPEAR" shows: a group
    // of the stamp's two images, which the screen gives the stamp texture of the player's language
    // (this disc has the English stamp alone). The group lands ("ANIMATE") when the car select
    // opens on a car just impounded, and its landing's end tells the screen the car was impounded
    // (which ends a career whose last car it was).
    p.Image(kImpoundPanel, kImpoundBacking, kImpoundStampX, kImpoundStampY, kImpoundStampWidth + 8,
            kImpoundStampHeight + 8, 0.95f)
        .Alpha(0)
        .Colours({{"APPEAR", 255}, {"HIDE", 0}});
    p.Group(kImpoundStamp, kImpoundStampX, kImpoundStampY, 0.9f)
        .Alpha(0)
        .Colours({{"NORMAL", 255}, {"HIDE", 0}, {"ANIMATE", 255, kImpoundStampLanding, {kCarImpounded}, "NORMAL"}});
    for (uint32_t image : kImpoundStampImages)
        p.Child(image, 0, 0, kImpoundStampWidth, kImpoundStampHeight).Untextured();
    StrikePanel(p);
    p.PackageResponse(FngMessage::ToGame(kCarImpounded));
    return p.Chunk();
}

std::vector<uint8_t> PressStart()
{
    MenuPackage p("PressStart.fng", {kStartPressed, kPadBack});
    // The player and the prompt, over the garage's wall above the car.
    p.Text(0xB244CF71, 200, 100).Text(0x545570C6, 200, 130);
    return p.Chunk();
}

// The brief has no backdrop either: the drawn car stands in the garage. Its title and the drawn
// track over a column of captioned values on the left, clear of the car, and the pads' prompt
// at the foot. Accept hands the pad on and leaves at once, which starts the race.
std::vector<uint8_t> Brief()
{
    constexpr float kCaptionX = 40, kValueX = 160, kFirstRowY = 66, kRowStep = 18;
    MenuPackage p("Quick_Race_Brief.fng", {kPadBack});
    p.AcceptLeaves();
    p.Caption("QUICK PLAY", 40, 16).Text(0xB5154999, 40, 40); // the track's name
    const struct
    {
        const char *caption;
        uint32_t value;
    } rows[] = {{"RACE", 0xB5154998},      {"LENGTH", 0xB515499A},   {"LAPS", 0xB515499B},
                {"OPPONENTS", 0xB515499C}, {"TRAFFIC", 0xB515499D}, {"AI SKILL", kAISkillString},
                {"CATCH UP", kCatchUpString}};
    float y = kFirstRowY;
    for (const auto &row : rows)
    {
        p.Caption(row.caption, kCaptionX, y).Text(row.value, kValueX, y);
        y += kRowStep;
    }
    p.Text(0xFE8FDBF7, 40, 400)                             // the drawn car's unlock
        .Caption(FEHashUpper("BRIEF_PROMPT"), "A RACE   B BACK", 40, 440); // the pads that answer here
    // The drawn car's badge top right, above the car, and its performance as the car select shows it.
    p.Image(0xB05DD708, kWhite, kBriefBadgeX + kBadgeWidth / 2, kBadgeY + kBadgeHeight / 2, kBadgeWidth, kBadgeHeight)
        .Untextured();
    PerformanceBars(p);
    return p.Chunk();
}
// The challenge series: its title over a dark backdrop behind the 4 x 3 grid of race icons (each
// drawn in the icon the screen gives it, none while its slot is empty), the grid's marks, the
// highlighted race's figures, icon and map on the right (the marks, icon and map drawn only once
// the screen gives them their textures).
std::vector<uint8_t> ChallengeSeries()
{
    MenuPackage p("ChallengeSeries.fng", {kPadAccept, kPadBack, kPadUp, kPadDown, kPadLeft, kPadRight, kPadButton4});
    p.Image(0u, kChallengeBackdrop, kGridX + 2 * kGridStep - kGridStep / 2, kGridY + kGridStep, 4 * kGridStep + 20,
            3 * kGridStep + 20, 3.0f);
    p.Text(0u, kChallengeTitleX, kChallengeTitleY).Label(kChallengeTitleLabel);
    for (int k = 1; k <= 12; ++k)
    {
        const float x = static_cast<float>(kGridX + kGridStep * ((k - 1) % 4) - kGridStep / 2 + kGridStep / 2);
        const float y = static_cast<float>(kGridY + kGridStep * ((k - 1) / 4));
        // A button: accept on the grid's current race reaches the screen as its press.
        // Dimmed but for the highlighted race, which shows its icon in full.
        p.Image(("EVENT_ICON_" + std::to_string(k)).c_str(), kChallengeIconDim, x, y, 48, 48, 2.0f)
            .Highlights(kWhite, kChallengeIconDim)
            .Flags(static_cast<uint32_t>(FF_IsButton))
            .Respond(FE_MSG_BUTTON_PRESSED);
        p.Image(("CHECK_" + std::to_string(k)).c_str(), kWhite, x + 16, y + 16, 16, 16).Untextured().Scripts({"APPEAR", "HIDE"});
    }
    p.Text(kChallengeNameString, 420, 70); // the highlighted race's challenge
    p.Text(0x5A856A34, 420, 100).Caption("OF", 440, 100).Text(0x2D4D22C8, 465, 100); // the position and the count
    p.Caption("CASH", 420, 130).Text(0x0013C45E, 480, 130);
    // The length and laps, only for a race run over them: a challenge of a kind (a pursuit's
    // length, its time) is met by its goal, whatever the road's length.
    p.Text(0x080C9DAA, 420, 160).ShowHide().ShownBy({kChallengeUntypedMsg}).HiddenBy({kChallengeTypedMsg});
    // The goal and the lock's reason break onto further lines short of the screen's edge.
    p.Text(0x7B230D64, 420, 190).Wrap(kChallengeTextWidth).Text(0x68215623, 420, 240).Wrap(kChallengeTextWidth);
    p.Image(0xA018DE49, kWhite, 560, 100, 40, 40).Untextured();
    p.Image("TRACK_MAP", kWhite, 500, 330, 120, 120, 1.0f, FE_MultiImage).Untextured();
    return p.Chunk();
}

// The menus' option glyphs (support/glyph_icon_writer.h).
bool QuickPlayGlyph(float x, float y) // a lightning bolt: go at once
{
    return GlyphSegment(x, y, 0.25f, -0.6f, -0.2f, 0.05f, 0.13f) ||
           GlyphSegment(x, y, -0.2f, 0.05f, 0.2f, -0.05f, 0.13f) ||
           GlyphSegment(x, y, 0.2f, -0.05f, -0.25f, 0.6f, 0.13f);
}
bool CustomRaceGlyph(float x, float y) // three sliders, each with its knob: a race set up
{
    bool on = false;
    for (const auto &[row, knob] : {std::pair{-0.4f, -0.25f}, {0.0f, 0.3f}, {0.4f, -0.05f}})
        on = on || GlyphSegment(x, y, -0.55f, row, 0.55f, row, 0.05f) || std::hypot(x - knob, y - row) < 0.14f;
    return on;
}
bool SplitScreenGlyph(float x, float y) // two screens side by side
{
    return GlyphBox(x, y, -0.6f, -0.4f, -0.08f, 0.4f) || GlyphBox(x, y, 0.08f, -0.4f, 0.6f, 0.4f);
}
bool CircuitGlyph(float x, float y) // a closed loop
{
    const float r = std::hypot(x, y);
    return r > 0.32f && r < 0.52f;
}
bool SprintGlyph(float x, float y) // an arrow from start to finish
{
    return GlyphSegment(x, y, -0.55f, 0.0f, 0.45f, 0.0f, 0.1f) || GlyphSegment(x, y, 0.5f, 0.0f, 0.15f, -0.35f, 0.1f) ||
           GlyphSegment(x, y, 0.5f, 0.0f, 0.15f, 0.35f, 0.1f);
}
bool DragGlyph(float x, float y) // two lanes side by side, straight ahead
{
    return GlyphSegment(x, y, -0.55f, -0.22f, 0.55f, -0.22f, 0.1f) ||
           GlyphSegment(x, y, -0.55f, 0.22f, 0.55f, 0.22f, 0.1f);
}
bool KnockoutGlyph(float x, float y) // a cross: the last one out
{
    return GlyphSegment(x, y, -0.42f, -0.42f, 0.42f, 0.42f, 0.12f) ||
           GlyphSegment(x, y, -0.42f, 0.42f, 0.42f, -0.42f, 0.12f);
}
bool SpeedTrapGlyph(float x, float y) // a speedometer's arc and its needle
{
    const float r = std::hypot(x, y - 0.2f);
    return (r > 0.42f && r < 0.56f && y < 0.25f) || GlyphSegment(x, y, 0.0f, 0.2f, 0.3f, -0.2f, 0.08f);
}
bool TollboothGlyph(float x, float y) // a booth and its barrier across the road
{
    return GlyphBox(x, y, -0.55f, -0.35f, -0.25f, 0.45f) || GlyphSegment(x, y, -0.25f, -0.05f, 0.6f, -0.05f, 0.09f);
}

// The English impound stamp: its word in light ink across a red plate with a dark rim, a width
// the stamp's own shape (the screen draws it 180 x 44).
TextureDesc ImpoundStampTexture()
{
    StampColours colours{};
    std::copy(std::begin(kImpoundStampColour), std::end(kImpoundStampColour), colours.plate);
    std::copy(std::begin(kImpoundStampInk), std::end(kImpoundStampInk), colours.ink);
    std::copy(std::begin(kImpoundBacking), std::end(kImpoundBacking), colours.rim);
    return StampTexture(kImpoundStampTextureName, BodyTypeface(), kImpoundStampText, 128, 32, colours);
}

// Each car's badge, as the car select shows it ("SECONDARY_LOGO_" and the car's front-end record):
// its name in white on a dark plate with a light rim.
std::vector<TextureDesc> CarBadgeTextures()
{
    const std::vector<std::pair<uint32_t, std::string>> names = CityCarNameLabels();
    std::vector<TextureDesc> badges;
    for (const CityCarSpec &spec : CityCarSpecs())
    {
        const uint32_t label = bStringHash((std::string("CAR_NAME_") + spec.name).c_str());
        const auto named =
            std::find_if(names.begin(), names.end(),
                         [label](const std::pair<uint32_t, std::string> &n) { return n.first == label; });
        if (named == names.end())
            continue;
        const TypefaceFont &face = BodyTypeface();
        const std::vector<uint8_t> text = DrawWithGlyphFont(face, named->second, kBadgeWidth, kBadgeHeight);
        const int left = 6, top = (kBadgeHeight - static_cast<int>(face.lineHeight)) / 2;
        GXRgbaImage plate{kBadgeWidth, kBadgeHeight, {}};
        for (int y = 0; y < kBadgeHeight; ++y)
            for (int x = 0; x < kBadgeWidth; ++x)
            {
                const bool rim = x == 0 || y == 0 || x == kBadgeWidth - 1 || y == kBadgeHeight - 1;
                const int tx = x - left, ty = y - top;
                const int ink = tx >= 0 && ty >= 0 && ty < kBadgeHeight ? text[size_t(ty) * kBadgeWidth + tx] : 0;
                uint8_t rgb[3];
                for (int c = 0; c < 3; ++c)
                    rgb[c] = rim ? kBadgeRim[c]
                                 : static_cast<uint8_t>((kBadgePlate[c] * (255 - ink) + kWhite[c] * ink) / 255);
                plate.pixels.insert(plate.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
            }
        // The screen asks for the name upper-cased.
        std::string name = "SECONDARY_LOGO_" + CityCarFrontendRecord(spec.name);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        badges.push_back(ImageTexture(name, plate));
    }
    return badges;
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuickRaceMenuPackages()
{
    // "MainMenu_Sub.fng", which the quick-race menus share with the options, is the options writer's.
    return {{"Track_Select.fng", TrackSelect()},
            {"Track_Options.fng", TrackOptions()}, {"Car_Select.fng", CarSelect()},
            {"PressStart.fng", PressStart()}, {"Quick_Race_Brief.fng", Brief()},
            {"ChallengeSeries.fng", ChallengeSeries()}};
}

std::vector<std::pair<uint32_t, std::string>> QuickRaceMenuLabels()
{
    return {{FEHashUpper("TRACKNAME_QR_1_0"), kTrackNameText},
            // The quick-race menu's header and options, the race-mode menu's header and modes.
            {0xCDF0CC03, "QUICK RACE"},
            {0xB5E8F82F, "QUICK PLAY"},
            {0x25BBD4C3, "CUSTOM RACE"},
            {0x841D518A, "SPLIT SCREEN"},
            {0x1F203817, "RACE MODE"},
            {0x43C825ED, "SPLIT SCREEN RACE MODE"},
            {0x034FA2C1, "CIRCUIT"},
            {0xB94FD70E, "SPRINT"},
            {0x6F547E4C, "DRAG"},
            {0x4930F5FC, "KNOCKOUT"},
            {0xEE1EDC76, "SPEED TRAP"},
            {kChallengeTitleLabel, kChallengeTitleText},
            // The track select's title by race mode: sprint, circuit, drag, knockout, toll booth,
            // speed trap.
            {0xC2D85652, "SPRINT TRACKS"},
            {0x3DE80A85, "CIRCUIT TRACKS"},
            {0x136C5C90, "DRAG TRACKS"},
            {0xD6D65640, "KNOCKOUT TRACKS"},
            {0xE3AFADC9, "TOLLBOOTH TRACKS"},
            {0x3070453A, "SPEED TRAP TRACKS"},
            // The track select's record titles and the track options' header, rows and values.
            {0xC5B5A177, "BEST TIME"},
            {0x0512E823, "TOP SPEED"},
            {0xB80BFC8A, "SPRINT OPTIONS"},
            {0xA6ED015D, "CIRCUIT OPTIONS"},
            {0xEC86E188, "DRAG OPTIONS"},
            {0x0CC959B8, "KNOCKOUT OPTIONS"},
            {0x141EDFE1, "TOLLBOOTH OPTIONS"},
            {0xF2745852, "SPEED TRAP OPTIONS"},
            {0xA88FFEB4, "DIRECTION"},
            {FEHashUpper("FORWARD"), "FORWARD"},
            {FEHashUpper("BACKWARD"), "BACKWARD"},
            {0x48494E83, "LAPS"},
            {0xEB9DFC09, "TRAFFIC"},
            {0x8CDC3937, "NONE"},
            {0x7F2F7AD6, "N/A"}, // the brief's traffic in a drag, which has none
            {0xA2CCA838, "MEDIUM"},
            {0x3384A679, "OPPONENTS"},
            {0x4D156786, "AI SKILL"},
            {0x61973E01, "EASY"},
            {0x3747F6D0, "MEDIUM"},
            {0x6198E2EE, "HARD"},
            {0x8B8E913A, "CATCH UP"},
            {kStockListLabel, kStockListText},
            // The other lists the quick race's car select goes through: career, My Cars', bonus.
            {0xEE053562, "CAREER CARS"},
            {0x2414DE28, kQuickRaceListText},
            {0xD8A058F7, "BONUS CARS"},
            // The car lot's captions of the cash and the car's price.
            {0xA9950B93, "CASH"},
            {0x7010BBF2, "PRICE"},
            // The career car select's impound status in the same place: a releasable car the cash
            // covers, one a release marker frees, and every other car (the strike boxes below it).
            {0x281DEE8A, "RELEASE CAR"},
            {0xF9C73CC2, "USE MARKER"},
            {0x2B65A216, "IMPOUND STRIKES"},
            // The impound's questions and alerts on the career car select: release by cash (the
            // cost given) with or without a marker, by marker, neither; a strike box added or
            // refused; leaving with the impounded car.
            {0x4EB9591F, "PAY"},
            {0xB715AE8F, "RELEASE THIS CAR FROM THE IMPOUND FOR %s OR WITH A RELEASE MARKER?"},
            {0xCAD5722E, "RELEASE THIS CAR FROM THE IMPOUND FOR %s?"},
            {0xED4DD591, "USE A RELEASE MARKER TO GET THIS CAR OUT OF THE IMPOUND?"},
            {0xE96FA0C5, "YOU CANNOT RELEASE THIS CAR FROM THE IMPOUND YET."},
            {0x0CEBDA20, "USE A MARKER TO ADD A STRIKE BOX TO THIS CAR?"},
            {0xBCAE8539, "THIS CAR HAS ALL ITS STRIKE BOXES."},
            {0x630931B6, "YOUR CAR IS IMPOUNDED. RELEASE IT OR CHOOSE ANOTHER CAR."},
            // Selling a career car (half its cost given), and the two cars that cannot be sold.
            {0xB4A40135, "SELL THIS CAR FOR %s?"},
            {0x80E4F27C, "YOU CANNOT SELL AN IMPOUNDED CAR."},
            {0x9A772BD6, "YOU CANNOT SELL YOUR LAST CAR."},
            // The car lot's refusals: the cash short of the price, the garage full.
            {0x40FA955D, "YOU DO NOT HAVE ENOUGH CASH FOR THIS CAR."},
            {0x41030A1B, "YOUR GARAGE IS FULL."},
            // An empty list in place of the unlock text.
            {0x58BBED2A, "NO CARS"},
            // The car select's unlock text for a locked car: the rival's alias and number.
            {0x4EF2A115, kRivalUnlockFormat},
            // The track select's reason a race is locked: the rival of its bin by alias and number.
            {0xBD563BE5, kRaceUnlockFormat},
            // The split screen's wait for the second player: the player by number, and the prompt.
            {0xCF538E1C, "PLAYER %d"},
            {0xA065EFFE, "PRESS START"}};
}

std::vector<TextureDesc> QuickRaceMenuIconTextures()
{
    const struct
    {
        uint32_t hash;
        uint8_t rgb[3];
        IconGlyph glyph;
    } icons[] = {{0xE6313967, {220, 60, 60}, &QuickPlayGlyph},    {0x2A49B5E2, {60, 200, 220}, &CustomRaceGlyph},
                 {0xF365B5F5, {220, 220, 60}, &SplitScreenGlyph}, {0xE9638D3E, {30, 30, 30}, &CircuitGlyph},
                 {0x2521E5EB, {60, 220, 60}, &SprintGlyph},       {0xAAAB31E9, {160, 60, 220}, &DragGlyph},
                 {0x3A015595, {220, 60, 160}, &KnockoutGlyph},    {0x66C9A7B6, {60, 60, 220}, &SpeedTrapGlyph},
                 {0x1A091045, {230, 140, 30}, &TollboothGlyph}}; // "Milestone_TollBooth"
    std::vector<TextureDesc> textures;
    for (const auto &icon : icons)
    {
        TextureDesc texture = GlyphIconTexture("QR_MENU_ICON", icon.rgb, icon.glyph);
        texture.nameHash = icon.hash;
        textures.push_back(texture);
    }
    for (TextureDesc &badge : CarBadgeTextures())
        textures.push_back(std::move(badge));
    // The car select's impound stamp, the English stamp the screen streams in (every language
    // without its own takes it), which it then finds resident.
    TextureDesc english = ImpoundStampTexture();
    english.nameHash = kEnglishImpoundStamp;
    textures.push_back(english);
    // The challenge series' pursuit-length challenge.
    TextureDesc challenge = SolidTexture("QR_MENU_ICON", 32, 240, 120, 20);
    challenge.nameHash = CityRaceKindsLayout::kChallengeIconTexture;
    textures.push_back(challenge);
    return textures;
}
} // namespace testsupport
