#include "support/milestone_bounty_disc_writer.h"

#include "base/string_hash.h"
#include "support/career_disc_writer.h"
#include "support/city_race.h"
#include "support/fe_package_chunk_writer.h"
#include "support/gameplay_pack_writer.h"
#include "support/hud_package_builder.h"
#include "support/race_writer.h"
#include "support/render_writer.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"
#include "ui/menu_screen.h"

#include <cstdio>

namespace testsupport
{
namespace
{
using L = SheetListsLayout;
using hudpkg::Builder;

constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kPadButton4 = 0xC519BFC3;   // "PAD_BUTTON4": the tutorial
// The objects the sheets print into or toggle.
constexpr uint32_t kTitle = 0xBDE82FCC;
constexpr uint32_t kPosition = 0x5A856A34;
constexpr uint32_t kCount = 0x2D4D22C8;
constexpr uint32_t kEntryName = 0xB5117FDE;
constexpr uint32_t kHeaderIcon = 0xF97EC5D5;
constexpr uint32_t kReward = 0xB21D69BD;
constexpr uint32_t kGoal = 0x028049D6;
constexpr uint32_t kBountyLine = 0xB514E2D8;
constexpr uint32_t kCashLine = 0xF91A59F6;
constexpr uint32_t kTutorialHint = 0x99344537;
constexpr uint32_t kMarkerArrow = 0xAF51DD73;
// The textures the sheets give their images: the cops-taken-out milestone's icon, the bounty's
// three regions' icons, and the locked and completed medals.
constexpr uint32_t kCopsTakenOutIcon = 0x0FE608E6;
constexpr uint32_t kBountyIcons[3] = {0x8A21B882, 0x895EC0AE, 0x9129E7FB};
constexpr uint32_t kLockedMedal = 0x0018ED48;
constexpr uint32_t kCheckedMedal = 0x028FEADD;
constexpr uint8_t kLockedRGB[3] = {200, 40, 40};
constexpr uint8_t kCheckedRGB[3] = {40, 220, 40};

constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kDim[3] = {150, 150, 150};
constexpr uint8_t kDark[3] = {70, 70, 70};

// Package pixels from the frame's top left to the builder's place from its centre.
float X(float x)
{
    return x - 320.0f;
}
float Y(float y)
{
    return y - 240.0f;
}

FngScript Colour(const char *name, const uint8_t (&rgb)[3], uint32_t alpha = 255)
{
    return FngScript().Name(name).Header(FEHashUpper(name), 1, 0, 1).TrackInfo(6, 16, 0, 0, 1).BaseKey(
        0, {rgb[2], rgb[1], rgb[0], alpha});
}

// A string by its top left, printed into by the screen.
FngObject &Printed(Builder &b, const std::string &name, uint32_t hash, float x, float y)
{
    b.Text(name, X(x), Y(y), 0);
    b.Hash(hash);
    FngObject &text = b.package.objects.back();
    text.tags = {fng::StringBufferLength(128), fng::StringText(u""), fng::StringFormat(0)};
    return text;
}

// A string that shows its label's text as it stands.
FngObject &Caption(Builder &b, const char *label, float x, float y)
{
    b.Text(label, X(x), Y(y), 0);
    FngObject &text = b.package.objects.back();
    text.tags = {fng::StringBufferLength(64), fng::StringLabelHash(FEHashUpper(label)), fng::StringFormat(0)};
    return text;
}

// An image by its centre; images take the white texture (resource 1) until the screen gives them one.
FngObject &Picture(Builder &b, const std::string &name, uint32_t hash, const uint8_t (&rgb)[3], float x, float y,
                   float w, float h, uint32_t type = FE_Image)
{
    b.Image(name, 1, rgb, X(x), Y(y), w, h, 0, type);
    b.Hash(hash);
    return b.package.objects.back();
}

// The master turns the pads on and tells the screen that it is up; the pad's moves, back and the
// tutorial's button go on to the screen (accept presses the current icon), and "LEAVE_SCREEN"
// ends at once.
void Start(Builder &b, const char *name, const char *fontName, const char *whiteTexture)
{
    b.package.name = name;
    b.package.fileName = name;
    b.package.resources = {{1, fontName, 2, 0}, {2, whiteTexture, 1, 0}};
    Picture(b, "PACKAGE_MASTER", FEHashUpper("PACKAGE_MASTER"), kWhite, 1, 1, 1, 1).flags = FEOBJ_HIDDEN;
    b.package.objects.back().scripts[0] = FngScript().Name("INIT").Header(hudpkg::kInitScript, 1, 0, 0).Events(
        {{FE_MSG_INPUT_ON, kInputSwitch, 0}, {FE_MSG_INIT_COMPLETE, kToGame, 0}});
    for (uint32_t pad : {FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, FE_MSG_PAD_BACK, kPadButton4})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    FngMessage leave{kLeaveScreen, {}, {}};
    leave.Command(MR_PostMessageToGame).Param(kExitComplete);
    b.package.packageResponses.push_back(leave);
}

// The entries' icons, three by three: each a button whose press goes on to the screen, dimmed but
// for the highlighted one, with its corner mark (hidden until the screen shows it).
void Icons(Builder &b, const char *mark)
{
    for (int k = 1; k <= 9; ++k)
    {
        const float x = L::kIconsX + L::kIconStep * static_cast<float>((k - 1) % 3);
        const float y = L::kIconsY + L::kIconStep * static_cast<float>((k - 1) / 3);
        const std::string n = std::to_string(k);
        FngObject &icon =
            Picture(b, "EVENT_ICON_" + n, bStringHash(("EVENT_ICON_" + n).c_str()), kDim, x, y, L::kIconSize, L::kIconSize);
        icon.flags = static_cast<uint32_t>(FF_IsButton);
        icon.scripts = {Colour("INIT", kDim), Colour("HIGHLIGHT", kWhite), Colour("UNHIGHLIGHT", kDim),
                        Colour("GREY", kDark)};
        icon.responses = {FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED)};
        const std::string markName = std::string(mark) + n;
        const float corner = L::kIconSize / 2.0f - 6.0f;
        Picture(b, markName, bStringHash(markName.c_str()), kWhite, x + corner, y - corner, 12, 12).flags =
            FEOBJ_HIDDEN;
    }
    b.package.buttonCount = 9;
}

// The panel behind the sheet's objects, which lie at depth 1.
void Panel(Builder &b, const uint8_t (&rgb)[3])
{
    constexpr size_t kPositionZ = 9;
    FngObject &panel = Picture(b, "SHEET_PANEL", FEHashUpper("SHEET_PANEL"), rgb, 320, 240, L::kPanelW, L::kPanelH);
    panel.data[kPositionZ] = hudpkg::Bits(4.0f);
}

std::vector<uint8_t> Sheet(const char *name, bool milestones, const char *fontName, const char *whiteTexture)
{
    Builder b;
    Start(b, name, fontName, whiteTexture);
    Picture(b, "ARRAY_SCROLL_REGION", FEHashUpper("ARRAY_SCROLL_REGION"), kWhite, L::kIconsX + L::kIconStep,
            L::kIconsY + L::kIconStep, 3 * L::kIconStep, 3 * L::kIconStep)
        .flags = FEOBJ_HIDDEN;
    Icons(b, milestones ? "MEDAL_THUMB_" : "CHECK_");
    Printed(b, "TITLE", kTitle, L::kTextX, L::kTitleY);
    Printed(b, "POSITION", kPosition, L::kPlaceX, L::kTitleY);
    Caption(b, "SHEET_PLACE_OF", L::kPlaceX + 24, L::kTitleY);
    Printed(b, "COUNT", kCount, L::kPlaceX + 60, L::kTitleY);
    Picture(b, "HEADER_ICON", kHeaderIcon, kWhite, L::kHeaderIconX, L::kHeaderIconY, L::kHeaderIconSize,
            L::kHeaderIconSize);
    // The marker's arrow over the middle of the city's map (streamed in, hidden until then): the
    // first of equal depths draws on top.
    Picture(b, "MARKER_ARROW", kMarkerArrow, kLockedRGB, L::kMapX, L::kMapY, 6, 14);
    Picture(b, "TRACK_MAP", FEHashUpper("TRACK_MAP"), kWhite, L::kMapX, L::kMapY, L::kMapSize, L::kMapSize,
            FE_MultiImage)
        .flags = FEOBJ_HIDDEN;
    float y = L::kNameY;
    Printed(b, "ENTRY_NAME", kEntryName, L::kTextX, y);
    if (milestones)
    {
        Caption(b, "SHEET_REWARD", L::kTextX, y += L::kRowStep);
        Printed(b, "REWARD", kReward, L::kTextX + 100, y);
    }
    Printed(b, "GOAL", kGoal, L::kTextX, y += L::kRowStep);
    Printed(b, "BOUNTY_LINE", kBountyLine, L::kTextX, y += L::kRowStep);
    Printed(b, "CASH_LINE", kCashLine, L::kTextX, y += L::kRowStep);
    // The tutorial's hint, which the screen hides while a tutorial plays.
    FngObject &hint = Caption(b, "SHEET_TUTORIAL_HINT", L::kPlaceX, y);
    hint.nameHash = kTutorialHint;
    hint.name.clear();
    hint.scripts = {Colour("INIT", kWhite), Colour("HIDE", kWhite, 0)};
    Panel(b, milestones ? L::kMilestonesPanel : L::kBountyPanel);
    return FEPlainPackageChunk(b.package.Write());
}

// "BLACKLIST_BOUNTY_SPAWN_POINT_%02d" and the like.
uint32_t Numbered(const char *format, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, n);
    return bStringHash(name);
}

struct SpawnPoint
{
    float x, z;
    const char *name, *desc;
};
// One on each of the city's north-south streets but the avenue's quick-race start, and one on the
// avenue further north, each heading north.
constexpr SpawnPoint kSpawnPoints[L::kSpawnPoints] = {
    {-200.0f, 150.0f, "WEST END", "THE COPS PATROL THE WEST END HARD"},
    {100.0f, 250.0f, "EAST SIDE", "START A CHASE ON THE EAST SIDE"},
    {200.0f, 150.0f, "HARBOUR ROAD", "THE HARBOUR ROAD IS WIDE AND FAST"},
    {0.0f, 350.0f, "NORTH AVENUE", "A LONG RUN UP THE AVENUE"},
};
} // namespace

std::vector<std::vector<uint8_t>> MilestoneBountySheetPackages(const char *fontName, const char *whiteTexture,
                                                               bool inGame)
{
    return {Sheet(inGame ? "InGameMilestones.fng" : "SafeHouseMilestones.fng", true, fontName, whiteTexture),
            Sheet(inGame ? "InGameBounty.fng" : "SafeHouseBounty.fng", false, fontName, whiteTexture)};
}

std::vector<TextureDesc> MilestoneBountySheetTextures()
{
    std::vector<std::pair<uint32_t, const uint8_t *>> icons = {
        {kCopsTakenOutIcon, L::kMilestoneIcon}, {kLockedMedal, kLockedRGB}, {kCheckedMedal, kCheckedRGB}};
    for (uint32_t icon : kBountyIcons)
        icons.emplace_back(icon, L::kBountyIcon);
    std::vector<TextureDesc> textures;
    for (const auto &[hash, rgb] : icons)
    {
        TextureDesc texture = SolidTexture("SHEET_ICON", 32, rgb[0], rgb[1], rgb[2]);
        texture.nameHash = hash;
        textures.push_back(texture);
    }
    return textures;
}

std::vector<std::pair<uint32_t, std::string>> MilestoneBountySheetLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels = {
        {FEHashUpper("SHEET_PLACE_OF"), "OF"},
        {FEHashUpper("SHEET_REWARD"), "REWARD"},
        {FEHashUpper("SHEET_TUTORIAL_HINT"), "Y: TUTORIAL"},
        // A speed trap's entry, its goal and the confirmations.
        {0xF3B3D8DC, "SPEED TRAP"},
        {0xB14018BD, "PASS THE TRAP AT %s"},
        {0xBF1DCD38, "GO TO THE SPEED TRAP?"},
        {0xA5A8409A, "GO TO THE MILESTONE AND START A PURSUIT?"},
        {0xCD195D0B, "GO TO THE BOUNTY SPOT AND START A PURSUIT?"},
    };
    // The rivals' pursuit milestones, by their types' tags.
    labels.emplace_back(Numbered("BLACKLIST_PURSUIT_MILESTONES_%02d_SHORT", CityCareerLayout::kMilestoneTag),
                        "COPS TAKEN OUT");
    labels.emplace_back(Numbered("BLACKLIST_PURSUIT_MILESTONES_%02d", CityCareerLayout::kMilestoneTag),
                        "TAKE OUT %s COPS IN ONE PURSUIT");
    labels.emplace_back(Numbered("BLACKLIST_PURSUIT_MILESTONES_%02d_SHORT", CityCareerLayout::kChaseMilestoneTag),
                        "LONG CHASE");
    labels.emplace_back(Numbered("BLACKLIST_PURSUIT_MILESTONES_%02d", CityCareerLayout::kChaseMilestoneTag),
                        "STAY IN ONE PURSUIT FOR %s AND ESCAPE");
    for (int n = 1; n <= L::kSpawnPoints; ++n)
    {
        labels.emplace_back(Numbered("BLACKLIST_BOUNTY_SPAWN_POINT_%02d", n), kSpawnPoints[n - 1].name);
        labels.emplace_back(Numbered("BLACKLIST_BOUNTY_SPAWN_POINT_%02d_DESC", n), kSpawnPoints[n - 1].desc);
    }
    return labels;
}

QuickRaceBinExtra CareerBountySpawnPoints()
{
    return [](GameplayPackWriter &pack, RaceBinDesc &)
    {
        std::vector<AttribValue> points;
        for (int n = 1; n <= L::kSpawnPoints; ++n)
        {
            const SpawnPoint &point = kSpawnPoints[n - 1];
            const RacePlace at = CityRacePlace(point.x, point.z, CityRaceLayout::kNorth);
            const std::string name = "bounty_spawn_" + std::to_string(n);
            pack.Collection("gpcore", name.c_str(), "marker")
                .Set("Position", AttribValue::Of(UMath::Vector3{at.x, at.y, at.z}))
                .Set("Rotation", at.rotation)
                .Set("LocalizationTag", n);
            points.push_back(CollectionKey(name.c_str()));
        }
        // The gameplay manager's collection of the spawn points, known by its key alone.
        pack.Collection("gpcore", "#3D48E303").SetArray("Children", points);
    };
}
} // namespace testsupport
