#include "support/post_race_disc_writer.h"

#include "support/gx_writer.h"
#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/race_writer.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fengine.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace testsupport
{
namespace
{
using hudpkg::Builder;
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kPadAccept = 0x406415E3;   // "PAD_ACCEPT"
constexpr uint32_t kPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kPadButton4 = 0xC519BFC3;  // "PAD_BUTTON4"
constexpr uint32_t kPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"

Builder Start(const char *name, const char *master)
{
    Builder b;
    b.package.name = name;
    b.package.fileName = std::string("C:") + name;
    b.package.resources = {{1, HudLayout::kFontName, 2, 0}, {2, PauseLayout::kIconTexture, 1, 0}};
    // The master starts the package: its pads on, then the screen told that it is up.
    b.Image(master, 1, kWhite, 0, 0, 1, 1, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.package.objects.back().scripts[0] =
        FngScript()
            .Name("INIT")
            .Header(hudpkg::kInitScript, 1, 0, 0)
            .Events({{FE_MSG_INPUT_ON, kInputSwitch, 0}, {FE_MSG_INIT_COMPLETE, kToGame, 0}});
    return b;
}

// The pads the screen acts on: the package hands each press on to the screen, and sounds accept
// and the view button (each leaves the screen or opens a view) as the menus' accept, the
// triggers as the menus' left and right. The restart button's question sounds its own.
void Pads(Builder &b, std::initializer_list<uint32_t> pads)
{
    for (uint32_t pad : pads)
    {
        FngMessage m{pad, {}, {}};
        m.Command(MR_PostMessageToGame).Param(pad);
        if (pad == kPadAccept || pad == kPadButton4)
            m.Sound(FngSoundMessage("SOUND_ACCEPT"));
        else if (pad == kPadLTrigger)
            m.Sound(FngSoundMessage("UISND_COMMON_LEFT"));
        else if (pad == kPadRTrigger)
            m.Sound(FngSoundMessage("UISND_COMMON_RIGHT"));
        b.package.packageResponses.push_back(m);
    }
}

// A continue button whose script ends the screen.
void ContinueButton(Builder &b, uint32_t script)
{
    b.Group("CONTINUE");
    b.Hash(0x47FF4E7C);
    b.package.objects.back().scripts.push_back(
        FngScript().Header(script, 100, 0, 0).Events({{FE_MSG_EXIT_COMPLETE, kToGame, 100}}));
}
// One of the card's kinds: hidden until its "APPEAR", which the screen sets once the slow motion
// and the camera have run, with the card's backing behind its texts (as the results table's) and,
// on a strip of its own below it, the buttons the card answers.
uint32_t CardGroup(Builder &b, const char *name, const char16_t *legend)
{
    using L = PostRaceLayout;
    const uint32_t group = b.ShownGroup(name, 0, {"APPEAR"}, true);
    b.Image(std::string(name) + "_BACKING", 1, L::kCardRGB, L::kCardX, L::kCardY, L::kCardW, L::kCardH, group);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(L::kTableDepth);
    b.Image(std::string(name) + "_LEGEND_BACKING", 1, L::kLegendRGB, L::kLegendX, L::kLegendY, L::kLegendW, L::kLegendH,
            group);
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(L::kTableDepth);
    b.Text(std::string(name) + "_LEGEND", L::kLegendX, L::kLegendY - L::LineStep() / 2, group);
    b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringText(legend), fng::StringFormat(0x01)};
    return group;
}

// A photo of the finish: its colour above the finish line, a band of black and white squares
// across its bottom rows.
GXRgbaImage PhotoPicture(const uint8_t rgb[3])
{
    using L = PostRaceLayout;
    GXRgbaImage picture;
    picture.width = picture.height = L::kPhotoSize;
    picture.pixels.resize(size_t(L::kPhotoSize) * L::kPhotoSize * 4);
    for (uint32_t y = 0; y < L::kPhotoSize; ++y)
        for (uint32_t x = 0; x < L::kPhotoSize; ++x)
        {
            uint8_t *texel = &picture.pixels[(size_t(y) * L::kPhotoSize + x) * 4];
            const bool line = y >= L::kPhotoSize - L::kFinishLineRows;
            const uint32_t side = L::kFinishLineRows / 2; // two rows of squares
            const uint8_t square = ((x / side + y / side) % 2) != 0 ? 255 : 0;
            for (int c = 0; c < 3; ++c)
                texel[c] = line ? square : rgb[c];
            texel[3] = 255;
        }
    return picture;
}
} // namespace

std::vector<std::pair<uint32_t, std::string>> PostRaceLabels()
{
    return {
        {0xFF115FFF, "RACE RESULTS"}, {0x96B05F47, "POS"},           {0xCE678AD3, "NAME"},
        {0xB67DA102, "TIME"},         {0x7540FB04, "POINTS"},        {0xD0B8AA33, "RACER STATS"},
        {0x0FC1BF40, "N/A"},          {0x01E66364, "ENGINE BLOWN"},  {0xB7B75185, "TOTALLED"},
        {0x4E706980, "RACER STATS"},  {0x1135F776, "STAGE TIMES"},   {0x7B8F45DF, "LAP TIMES"},
        {0xAEF51E9D, "TRAP SPEEDS"},  {0xAC23368C, "BOOTH TIMES"},     {0x8159A0B2, "RESULTS"},
        {0x0EF34382, "TOP SPEED"},    {0x57F4140A, "AVERAGE SPEED"}, {0xAB44ED8B, "TIME BEHIND"},
        {0x4121E8C4, "LAP VARIANCE"}, {0x094BFDFC, "TRAFFIC HIT"},   {0x34BA50FF, "STAGE TIMES"},
        {0x9C8D7FE8, "LAP TIMES"},    {0xE8B7D527, "STAGE"},         {0x00000474, "AT"},
        {0x060C058A, "BOUNTY %d"},    {0x7F54569D, "SCORE"},         {0xB7F2B3C8, "CASH"},
        // The other race kinds' racer statistics and lap views.
        {0xD57E02AB, "TOTAL SPEED"},  {0x6EEABE8C, "SPEED SPREAD"},  {0x2E54B7ED, "SPEED BEHIND"},
        {0xCCBC22B3, "0-60 MPH"},     {0xB8CF16FC, "0-100 KM/H"},    {0x49FD5DCB, "QUARTER MILE"},
        {0x1C6F2A82, "400 M"},        {0x680AC597, "PERFECT SHIFTS"}, {0x114E759F, "NOS USED"},
        {0xECD0E6A6, "TRAP SPEEDS"},  {0xD10A8EA2, "BOOTH TIMES"},
    };
}

float PostRaceLayout::LineStep()
{
    return HudLayout::LineStep();
}

FngPackage PhotoFinishPackage()
{
    using L = PostRaceLayout;
    Builder b = Start("InGamePhotoMaster.fng", "CARD_START");
    Pads(b, {kPadAccept, kPadButton4, kPadButton5});
    // Along the card's top edge, clear of the booth card's first line.
    b.Image("PHOTO", 1, kWhite, L::kCardX, L::kCardY - 48, 100, 22, 0, 1, {"APPEAR", "HIDE"});
    b.Hash(0x286A9CD4);
    // The photo starts hidden ("HIDE" after its "INIT"): the card takes no accept before it appears.
    b.package.objects.back().scripts[0].Chain(FEHashUpper("HIDE"));
    ContinueButton(b, L::kContinueScript);
    // The speed trap's badge: hidden until the trap's card appears.
    b.Image("BADGE", 1, kWhite, 100, -170, 30, 30, 0);
    b.ShowsBy({"APPEAR"}, {}, true);
    b.Hash(0x857FB472);
    const uint32_t trap = CardGroup(b, "SPEEDTRAP_GROUP", L::kTrapLegend);
    b.Text("SPEEDTRAP_SPEED", L::kCardX, L::CardLineY(0), trap);
    b.Text("BOUNTY_TEXT", L::kCardX, L::CardLineY(1), trap);
    const uint32_t booth = CardGroup(b, "TOLL_BOOTH_GROUP", L::kRaceLegend);
    const uint32_t boothStrings[] = {0x8BB39726, 0x424BB244, 0x8A7F929C, 0x42423E94};
    for (int i = 0; i < 4; ++i)
    {
        b.Text("BOOTH_TEXT" + std::to_string(i), L::kCardX, L::CardLineY(i - 1), booth);
        b.Hash(boothStrings[i]);
    }
    const struct
    {
        const char *group;
        uint32_t result, cash;
    } cards[] = {{"RIVAL_GROUP", 0x37BEA03B, 0x9F4DF5BB}, {"SPRINT_GROUP", 0xAB6AAFDD, 0x3D1773DD}};
    for (const auto &card : cards)
    {
        const uint32_t group = CardGroup(b, card.group, L::kRaceLegend);
        b.Text(std::string(card.group) + "_RESULT", L::kCardX, L::CardLineY(0), group);
        b.Hash(card.result);
        b.Text(std::string(card.group) + "_CASH", L::kCardX, L::CardLineY(1), group);
        b.Hash(card.cash);
    }
    return b.package;
}

TexturePackDesc PhotoFinishTexturePack()
{
    using L = PostRaceLayout;
    TexturePackDesc pack;
    pack.name = "HUDTEXTURESPHOTOFINISH";
    pack.filename = "GLOBAL\\HUDTEXTURESPHOTOFINISH.BIN";
    const std::pair<const char *, const uint8_t *> photos[] = {
        {kTollboothPhoto, L::kTollboothPhotoRGB}, {kRivalPhoto, L::kRivalPhotoRGB}, {kRacePhoto, L::kRacePhotoRGB}};
    for (const auto &[name, rgb] : photos)
        pack.textures.push_back(ImageTexture(name, PhotoPicture(rgb)));
    return pack;
}

FngPackage PostRaceResultsPackage()
{
    using L = PostRaceLayout;
    Builder b = Start("PostRace_Results.fng", "TABLE_START");
    Pads(b, {kPadAccept, kPadLTrigger, kPadRTrigger, kPadButton4, kPadButton5});
    b.Image("TABLE_BACKING", 1, L::kTableRGB, L::kTableX, L::kTableY, L::kTableW, L::kTableH, 0);
    // Behind the texts, those in the lines' groups too (a group adds its own depth): the larger
    // depth is drawn first.
    b.package.objects.back().data[hudpkg::kDepthWord] = hudpkg::Bits(L::kTableDepth);
    const float top = L::kTableY - L::kTableH / 2;
    const auto text = [&b](const char *name, uint32_t hash, float x, float y, uint32_t parent = 0)
    {
        b.Text(name, x, y, parent, {"HIDE", "APPEAR"});
        b.Hash(hash);
    };
    text("VIEW_TITLE", 0x2D691760, 0, top + 6);
    const float headers = top + 6 + L::LineStep();
    text("HEADER1", 0x586AB4A6, L::kColumnX[0], headers);
    text("HEADER2", 0x44AC8987, L::kColumnX[1], headers);
    text("HEADER3", 0x30EE5E68, L::kColumnX[2], headers);
    text("VIEW_BUTTON", 0x5CED1D04, 0, top + L::kTableH - L::LineStep() - 4);
    const uint32_t name = b.ShownGroup("RACER_NAME_GROUP", 0, {"APPEAR"});
    b.Hash(0x8A41F5B9);
    text("RACER_NAME", 0xEB43CCB0, 0, top - L::LineStep(), name);
    b.Image("TRIGGER_LEFT", 1, kWhite, -L::kTableW / 2 + 10, top - L::LineStep() / 2, 12, 12, name);
    b.Hash(0x5BC);
    b.Image("TRIGGER_RIGHT", 1, kWhite, L::kTableW / 2 - 10, top - L::LineStep() / 2, 12, 12, name);
    b.Hash(0x682);
    for (int n = 1; n <= L::kLines; ++n)
    {
        const std::string k = std::to_string(n);
        const float y = L::LineY(n);
        const uint32_t line = b.ShownGroup("LINE" + k + "_GROUP", 0, {});
        b.Text("COLUMN1_DATA" + k, L::kColumnX[0], y, line);
        b.Text("COLUMN2_DATA" + k, L::kColumnX[1], y, line);
        b.Text("COLUMN3_DATA" + k, L::kColumnX[2], y, line);
    }
    ContinueButton(b, L::kResultsContinueScript);
    b.Group("BUTTON_BAR", 0, {"APPEAR"});
    b.Hash(0x445A862B);
    b.Group("INPUT_BLOCKER", 0, {"HIDE"});
    b.Hash(0x57EFB2FB);
    b.Group("OFFLINE_BUTTONS", 0, {"HIDE"});
    b.Hash(0x812A09D4);
    b.Group("ONLINE_BUTTONS", 0, {"APPEAR"});
    b.Hash(0x05D85A9F);
    return b.package;
}
} // namespace testsupport
