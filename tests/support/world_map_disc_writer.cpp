#include "support/world_map_disc_writer.h"

#include "support/career_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/render_writer.h"
#include "support/track_map_writer.h"
#include "base/string_hash.h"
#include "gameplay/gicon.h"
#include "hud/mini_map.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/fengine.h"
#include "ui/menu_screen.h"

#include <cstdio>

namespace testsupport
{
namespace
{
using L = WorldMapLayout;
using hudpkg::Builder;

constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"
constexpr uint32_t kPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kPadButton4 = 0xC519BFC3;  // "PAD_BUTTON4"
constexpr uint32_t kPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t kReturn = 0x775CE5DF;      // "RETURN"
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr float kMaxIcons = Minimap::kMaxIconsPerType;

// Builder positions are from the screen's centre.
float X(float screen)
{
    return screen - 320.0f;
}
float Y(float screen)
{
    return screen - 240.0f;
}

// A package in the HUD's font (resource 0) and the in-game white texture (1), started by a hidden
// master whose first frame turns its pads on and tells the screen that it is up.
Builder Start(const char *name, const char *fontName, const char *whiteTexture)
{
    Builder b;
    b.package.name = name;
    b.package.fileName = std::string("C:") + name;
    b.package.resources = {{1, fontName, 2, 0}, {2, whiteTexture, 1, 0}};
    b.Image("SCREEN_MASTER", 1, kWhite, 0, 0, 1, 1, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.package.objects.back().scripts[0] =
        FngScript()
            .Name("INIT")
            .Header(hudpkg::kInitScript, 1, 0, 0)
            .Events({{FE_MSG_INPUT_ON, kInputSwitch, 0}, {FE_MSG_INIT_COMPLETE, kToGame, 0}});
    return b;
}

// The pads the screen acts on go on to it; accept reaches it as a press.
void Pads(Builder &b, std::initializer_list<uint32_t> pads)
{
    for (uint32_t pad : pads)
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    FngMessage accept{FE_MSG_PAD_ACCEPT, {}, {}};
    accept.Command(MR_PostMessageToGame).Param(FE_MSG_BUTTON_PRESSED);
    b.package.packageResponses.push_back(accept);
}

// The screen's own message answered at once with the one that ends it.
void Answer(Builder &b, uint32_t message, uint32_t answer)
{
    FngMessage m{message, {}, {}};
    m.Command(MR_PostMessageToGame).Param(answer);
    b.package.packageResponses.push_back(m);
}

// A text by its top-left in screen pixels, left-aligned, or with fixed words.
void Text(Builder &b, const std::string &name, float x, float y, const char16_t *words = nullptr,
          std::vector<const char *> scripts = {})
{
    b.Text(name, X(x), Y(y), 0, std::move(scripts));
    FngObject &text = b.package.objects.back();
    text.tags[2] = fng::StringFormat(0);
    if (words != nullptr)
        text.tags[1] = fng::StringText(words);
}

// An image by its centre in screen pixels, on the white texture; hidden ones wait for the code.
void Square(Builder &b, const std::string &name, const uint8_t rgb[3], float x, float y, float w, float h,
            bool hidden = false, std::vector<const char *> scripts = {})
{
    b.Image(name, 1, rgb, X(x), Y(y), w, h, 0, 1, std::move(scripts));
    if (hidden)
        b.package.objects.back().flags |= FEOBJ_HIDDEN;
}

// The markers of one kind of gameplay location: its element names, hidden until placed.
void Markers(Builder &b, const Minimap::GameplayIconInfo &row, const uint8_t rgb[3])
{
    const std::string format = row.mElementString;
    const bool numbered = format.find('%') != std::string::npos;
    for (int i = 0; i < (numbered ? static_cast<int>(kMaxIcons) : 1); ++i)
    {
        char name[48];
        std::snprintf(name, sizeof(name), row.mElementString, i);
        Square(b, name, rgb, L::kMapLeft, L::kMapTop, L::kMarkerSize, L::kMarkerSize, true);
    }
}

bool IsEventIcon(int type)
{
    return type >= GIcon::kType_RaceSprint && type <= GIcon::kType_RaceRival;
}

void MapMarkers(Builder &b)
{
    static constexpr uint8_t kCopRGB[3] = {200, 200, 200};
    static constexpr uint8_t kRoadBlockRGB[3] = {255, 237, 0};
    for (const Minimap::GameplayIconInfo &row : Minimap::kGameplayIconInfo)
        if (row.mItemType != WMIT_NONE && row.mElementString[0] != '\0')
            Markers(b, row, IsEventIcon(row.mIconType) ? L::kEventRGB : L::kPlaceRGB);
    for (int i = 0; i < 4; ++i)
        Square(b, "MMICON_COPCAR_" + std::to_string(i), kCopRGB, L::kMapLeft, L::kMapTop, 8, 12, true);
    for (int i = 0; i < 2; ++i)
        Square(b, "MMICON_ROADBLOCK_" + std::to_string(i), kRoadBlockRGB, L::kMapLeft, L::kMapTop, 14, 6, true);
    Square(b, "HELICOPTER_LINE_OF_SIGHT", kCopRGB, L::kMapLeft, L::kMapTop, 32, 64, true);
    b.Hash(0x21390E47);
    b.package.objects.back().data[3] = 90; // a see-through cone
    Square(b, "HELICOPTER", kCopRGB, L::kMapLeft, L::kMapTop, 14, 14, true);
    b.Hash(0xE26BE422);
    Square(b, "PLAYER_CAR", L::kCarRGB, L::kMapLeft, L::kMapTop, L::kMarkerSize, L::kMarkerSize);
    b.Hash(0xDD9EF5FF);
}

// The cursor: four white bars framing its centre, a group the code moves; "SNAP" and "UNSNAP"
// are the scripts the code plays as it takes and leaves a marker.
void Cursor(Builder &b)
{
    const float cx = L::kMapLeft + L::kMapSize * 0.5f, cy = L::kMapTop + L::kMapSize * 0.5f;
    b.Image("CURSOR", 1, kWhite, X(cx), Y(cy), L::kCursorSize, L::kCursorSize, 0, 1, {"SNAP", "UNSNAP"});
    b.Hash(0xF156F6C5);
    b.package.objects.back().data[3] = 110; // the marker under it shows through
}

// The legend: the widget menu's layout masters and six rows, each a kind's name, its icon and the
// icon's group; the rows' names grey when their kind is hidden.
void Legend(Builder &b)
{
    Square(b, "TITLE_MASTER", kWhite, L::kLegendX + 70.0f, L::kLegendTop, 140, 20, true);
    Square(b, "DATA_MASTER", kWhite, L::kLegendX + 150.0f, L::kLegendTop, 10, 20, true);
    for (int n = 1; n <= 6; ++n)
    {
        const std::string row = std::to_string(n);
        const float y = L::kLegendTop + static_cast<float>(n - 1) * L::kLegendStep;
        Text(b, "OPTION_NAME_" + row, L::kLegendX + 24.0f, y, nullptr, {"HIGHLIGHT", "UNHIGHLIGHT", "GREY", "NORMAL"});
        b.Group("ICON_VIS_GROUP_" + row, 0, {"GREY", "NORMAL"});
        Square(b, "OPTION_ICON_" + row, kWhite, L::kLegendX + 8.0f, y + 10.0f, L::kMarkerSize, L::kMarkerSize, true);
    }
}

// The header above the map, the selected marker's line below it and the prompts.
void Header(Builder &b)
{
    Text(b, "VIEW_TITLE", L::kTitleX, L::kTitleY);
    b.Hash(0xD259525F);
    Text(b, "ZOOM_LEVEL", L::kMapLeft + L::kMapSize - 120.0f, L::kTitleY);
    Square(b, "ICON_INDICATOR", kWhite, L::kMapLeft + 8.0f, L::kItemY + 10.0f, L::kMarkerSize, L::kMarkerSize, true);
    Text(b, "ITEM_TITLE", L::kMapLeft + 24.0f, L::kItemY);
    Text(b, "RACE_LENGTH", L::kMapLeft + 240.0f, L::kItemY);
    b.Group("PROMPTS", 0, {"NORMAL"});
    b.Hash(0x32490131);
    Text(b, "TXT_GPS", L::kLegendX, 400.0f, nullptr, {"NORMAL", "GREY"});
    Text(b, "TXT_BACK", L::kLegendX, 426.0f);
}

std::vector<uint8_t> WorldMapMainChunk(const char *fontName, const char *whiteTexture)
{
    Builder b = Start("WorldMapMain.fng", fontName, whiteTexture);
    // The map, behind everything else: the streamer gives it its texture.
    b.Image("TRACK_MAP", 1, kWhite, X(L::kMapLeft + L::kMapSize * 0.5f), Y(L::kMapTop + L::kMapSize * 0.5f),
            L::kMapSize, L::kMapSize, 0, FE_MultiImage);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(8.0f);
    MapMarkers(b);
    Cursor(b);
    Legend(b);
    Header(b);
    Pads(b, {FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, FE_MSG_PAD_BACK, FE_MSG_PAD_START,
             kPadButton4, kPadLTrigger, kPadRTrigger});
    // The screen's leave ends it at once.
    Answer(b, kLeaveScreen, FE_MSG_EXIT_COMPLETE);
    return FEPlainPackageChunk(b.package.Write());
}

// The script of an object that plays once and then tells the screen that it is done.
void EndsIn(Builder &b, const char *script, uint32_t message)
{
    b.package.objects.back().scripts.push_back(
        FngScript().Name(script).Header(bStringHash(script), 2, 0, 0).Events({{message, kToGame, 2}}));
}

std::vector<uint8_t> MailboxChunk(const char *fontName, const char *whiteTexture)
{
    Builder b = Start("SMS_Mailboxes.fng", fontName, whiteTexture);
    Square(b, "MAILBOX_PANEL", L::kPanelRGB, 320, 240, 520, 380);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(8.0f); // behind the rows
    Text(b, "MAILBOX_TITLE", 70, 62, u"MESSAGES");
    // The tabs and the boxes' unread indicators.
    b.Group("TABS", 0, {"POS1", "POS2"});
    b.Hash(0x4A2EEBC8);
    Text(b, "VOICE_GROUP", 120, 100, u"VOICE", {"HIGHLIGHT", "UNHIGHLIGHT"});
    b.Hash(0x8A6AD1C1);
    Text(b, "TEXT_GROUP", 320, 100, u"TEXT", {"HIGHLIGHT", "UNHIGHLIGHT"});
    Square(b, "VOICE_INDICATOR", L::kEventRGB, 106, 110, 10, 10);
    b.Hash(0x19161CCC);
    b.ShowsBy({"HIGHLIGHT", "SHOW"}, {}, true, 1, L::kEventRGB);
    Square(b, "TEXT_INDICATOR", L::kEventRGB, 306, 110, 10, 10);
    b.Hash(0x0D6FD6F9);
    b.ShowsBy({"HIGHLIGHT", "SHOW"}, {}, true, 1, L::kEventRGB);
    // The rows, over the list's backing, which an empty list hides.
    Square(b, "LIST_BACKING", L::kBackingRGB, 320, L::kFirstRowY + 2.5f * L::kRowStep + 10.0f, 480,
           6.0f * L::kRowStep);
    b.Hash(0x07890734);
    b.ShowsBy({}, {}, false, 1, L::kBackingRGB);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(6.0f); // behind the rows, before the panel
    for (int n = 1; n <= 6; ++n)
    {
        const std::string row = std::to_string(n);
        const float y = L::kFirstRowY + static_cast<float>(n - 1) * L::kRowStep;
        b.Group("MESSAGE_GROUP_" + row, 0, {"HIGHLIGHT", "UNHIGHLIGHT"});
        Square(b, "NEW_MESSAGE_ICON_" + row, L::kEventRGB, L::kRowX - 20.0f, y + 10.0f, 10, 10, true);
        Text(b, "MESSAGE_TEXT_" + row, L::kRowX, y);
    }
    // "READ" plays as a message opens and ends the mailbox's part: the reader is pushed then.
    b.Group("READ_ANIM");
    b.Hash(0x47FF4E7C);
    EndsIn(b, "READ", FE_MSG_EXIT_COMPLETE);
    b.Group("APPEAR_OBJECT", 0, {"APPEAR"});
    b.Hash(0x2CF801C2);
    Pads(b, {FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, FE_MSG_PAD_BACK, kPadButton5});
    // Back from the reader: the list is built again, the message read.
    b.package.packageResponses.push_back(FngMessage::ToGame(kReturn));
    return FEPlainPackageChunk(b.package.Write());
}

std::vector<uint8_t> ReaderChunk(const char *fontName, const char *whiteTexture)
{
    Builder b = Start("SMS_Message.fng", fontName, whiteTexture);
    Square(b, "MESSAGE_PANEL", L::kPanelRGB, 320, 240, 520, 380);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(8.0f);
    Text(b, "FROM", 70, L::kFromY);
    b.Hash(0xFECED617);
    Text(b, "SUBJECT", 70, L::kSubjectY);
    b.Hash(0x2C167533);
    for (int n = 1; n <= 10; ++n)
    {
        Text(b, "MESSAGE_TEXT_" + std::to_string(n), 70, L::kBodyY + static_cast<float>(n - 1) * L::kBodyStep);
        b.package.objects.back().tags.push_back(fng::StringMaxWidth(480));
    }
    // The call's controls, which a text message hides.
    Square(b, "CALL_PLAY", L::kCarRGB, 540, 110, 20, 20);
    b.Hash(0x2A631207);
    Square(b, "CALL_REPLAY", L::kCarRGB, 566, 110, 20, 20);
    b.Hash(0x914614E5);
    // Back leaves the reader at once and tells the mailbox under it that the player is back; the
    // pads page its text.
    Pads(b, {FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, kPadButton4, kPadButton5});
    FngMessage back{FE_MSG_PAD_BACK, {}, {}};
    back.Command(MR_PostMessageToFEng).Param(kReturn).Command(MR_PostMessageToGame).Param(FE_MSG_EXIT_COMPLETE);
    b.package.packageResponses.push_back(back);
    return FEPlainPackageChunk(b.package.Write());
}

} // namespace

std::vector<TextureDesc> WorldMapTextures()
{
    return {CityMapTexture("TRACK_MAP_UNLOCK_1"), CityMapTexture("TRACK_MAP_UNLOCK_2")};
}

std::vector<std::vector<uint8_t>> WorldMapAndPhoneChunks(const char *fontName, const char *whiteTexture)
{
    return {WorldMapMainChunk(fontName, whiteTexture), MailboxChunk(fontName, whiteTexture),
            ReaderChunk(fontName, whiteTexture)};
}

std::vector<std::pair<uint32_t, std::string>> WorldMapLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels = {
        // The views and the zoom levels (the pursuit view's title is the pursuit results').
        {0xBF55E8B2, "NAVIGATION"}, {0xDFD23484, "EVENTS"}, {0xF74B357D, "RACE"},
        {0x213587BF, "ZOOM ALL"}, {0x0A9BE7D7, "ZOOM X1"}, {0x0A9BE7D8, "ZOOM X2"}, {0x0A9BE7DA, "ZOOM X4"},
        // The police's and road blocks' legend rows.
        {0xEAD9BD85, "HELICOPTER"}, {0xEAD6EF6C, "COPS"}, {0x411F1F86, "ROADBLOCKS"},
        // The prompts and the distance's units.
        {0x2C35EC64, "HIDE ICON"}, {0xBA0A6A2B, "SHOW ICON"}, {0x58B828ED, "DONE"}, {0x43512519, "ACTIVATE GPS"},
        {0xF1D0D8A5, "DEACTIVATE GPS"}, {0x001335F0, "BACK"}, {0x8569A26A, "KM"}, {0x867DCFD9, "MI"},
        // The GPS questions.
        {0x96AC0A32, "SET THE GPS TO THIS PLACE?"}, {0xA6BE2EBB, "TURN THE GPS OFF?"},
        {0x7AFDF4CC, "NO ROUTE TO THIS PLACE"},
        // The phone's delete question.
        {0x8C3C2171, "DELETE THIS MESSAGE?"}};
    // The legend's kinds of gameplay location (the races' first four are the quick race's names).
    const std::pair<int, const char *> kinds[] = {
        {GIcon::kType_RaceTollbooth, "TOLLBOOTH"},   {GIcon::kType_RaceSpeedtrap, "SPEED TRAP"},
        {GIcon::kType_RaceRival, "RIVAL"},           {GIcon::kType_GateSafehouse, "SAFEHOUSE"},
        {GIcon::kType_GateCarLot, "CAR LOT"},        {GIcon::kType_GateCustomShop, "SHOP"},
        {GIcon::kType_HidingSpot, "HIDING SPOT"},    {GIcon::kType_PursuitBreaker, "PURSUIT BREAKER"},
        {GIcon::kType_SpeedTrap, "SPEED CAMERA"}};
    for (const auto &[type, text] : kinds)
        labels.emplace_back(Minimap::kGameplayIconInfo[type].mWorldMapTitle, text);
    // The career's messages' senders, as the reader names them.
    for (int n : {CityCareerLayout::kFirstMessage, CityCareerLayout::kFirstMessage + 1})
    {
        char label[40];
        std::snprintf(label, sizeof(label), "SMS_MESSAGE_%d_FROM", n);
        labels.emplace_back(bStringHash(label), "MIA");
    }
    return labels;
}
} // namespace testsupport
