#include "support/pursuit_screens_disc_writer.h"

#include "attrib/attrib_key.h"
#include "profile/fe_database_entry.h"
#include "support/career_disc_writer.h"
#include "support/city_race_kinds.h"
#include "support/glyph_icon_writer.h"
#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/milestone_bounty_disc_writer.h"
#include "support/quick_race_menu_disc.h"
#include "support/render_writer.h"
#include "support/typeface_writer.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fengine.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace testsupport
{
namespace
{
using hudpkg::Builder;
using L = PursuitScreensLayout;
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kStampRimRGB[3] = {30, 20, 20}; // the stamp's dark rim, as the car select's
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kPadButton4 = 0xC519BFC3; // "PAD_BUTTON4"
constexpr uint32_t kEntryDone = 0x0D3C3DE7;  // the rewards' entry has played out

// The package's master: with pads, it turns them on and tells the screen it is up; without, it
// only tells the screen (a ticker that takes no control).
Builder Start(const char *name, const char *master, bool pads, const char *font = HudLayout::kFontName)
{
    Builder b;
    b.package.name = name;
    b.package.fileName = std::string("C:") + name;
    b.package.resources = {{1, font, 2, 0}, {2, PauseLayout::kIconTexture, 1, 0}};
    b.Image(master, 1, kWhite, 0, 0, 1, 1, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    std::vector<std::vector<uint32_t>> events = {{FE_MSG_INIT_COMPLETE, kToGame, 0}};
    if (pads)
        events.insert(events.begin(), {FE_MSG_INPUT_ON, kInputSwitch, 0});
    b.package.objects.back().scripts[0] =
        FngScript().Name("INIT").Header(hudpkg::kInitScript, 1, 0, 0).Events(events);
    return b;
}

void Pads(Builder &b, std::initializer_list<uint32_t> pads)
{
    for (uint32_t pad : pads)
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
}

// The panel behind the screen's objects: the deepest draws first, and every object lies at depth 1
// from its parent, so a group's children lie at 2; the panel goes behind them at 4 (and last, as
// equal depths draw from the last object to the first).
void Backing(Builder &b, const char *name, const uint8_t rgb[3], float y, float w, float h)
{
    b.Image(name, 1, rgb, 0, y, w, h, 0); // centred
    constexpr size_t kPositionZ = 9;      // word of the shared record
    b.package.objects.back().data[kPositionZ] = hudpkg::Bits(4.0f);
}

void Text(Builder &b, const char *name, uint32_t hash, float x, float y, uint32_t parent = 0,
          std::vector<const char *> scripts = {})
{
    b.Text(name, x, y, parent, scripts);
    b.Hash(hash);
}

// A script that holds the object in one colour (b, g, r, a): the line scripts that show, grey and
// hide a results row's number and marks.
FngScript Colour(const char *name, std::vector<uint32_t> bgra)
{
    return FngScript()
        .Name(name)
        .Header(FEHashUpper(name), 1, 0, 1)
        .TrackInfo(6, 16, 0, 0, 1)
        .TrackOffset(0)
        .BaseKey(0, bgra);
}

// A string that shows its label's text as it stands (format: the justification bits).
void BillLabel(Builder &b, const char *label, float x, float y, uint32_t format, uint32_t parent = 0)
{
    b.Text(label, x, y, parent);
    b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringLabelHash(FEHashUpper(label)),
                                     fng::StringFormat(format)};
}

std::vector<uint32_t> Bgra(const uint8_t (&rgb)[3])
{
    return {rgb[2], rgb[1], rgb[0], 255};
}

struct BillCaption
{
    const char *label;
    float x, y;
    uint32_t format;
};
const BillCaption kBillCaptions[] = {
    {"BILL_INFRACTIONS", L::kBillCountX, L::kBillHeadingsY, 0x01},
    {"BILL_FINE", L::kBillFineX, L::kBillHeadingsY, 0x01},
    {"BILL_THIS_PURSUIT", L::kBillCaptionX, L::kBillThisPursuitY, 0},
    {"BILL_UNSERVED", L::kBillCaptionX, L::kBillUnservedY, 0},
    {"BILL_TOTAL", L::kBillCaptionX, L::kBillTotalY, 0},
    {"BILL_CASH", L::kBillCaptionX, L::kBillCashY, 0},
};

} // namespace

FngPackage BustedOverlayPackage()
{
    Builder b = Start("BUSTED_OVERLAY.fng", "TICKER_START", false);
    Text(b, "TICKER_DATA", 0xF1ED545A, 0, L::kTickerY - 8);
    Backing(b, "TICKER_BAND", L::kTickerRGB, L::kTickerY, L::kTickerW, L::kTickerH);
    return b.package;
}

FngPackage MilestoneRewardsPackage()
{
    Builder b = Start("PostRace_MilestoneRewards.fng", "REWARDS_START", true);
    Pads(b, {FE_MSG_PAD_ACCEPT});
    // The big icon, in the texture the entry gives it: hidden until "APPEAR" shows it; that plays
    // out, then the slot script the entry chose, whose end tells the screen to show the next entry;
    // "HIDE" takes it away after the last.
    b.Image("BIG_ICON", 1, kWhite, L::kRewardsIconX, L::kRewardsIconY, L::kRewardsIconSize, L::kRewardsIconSize, 0);
    b.Hash(0x14564FB9);
    FngObject &icon = b.package.objects.back();
    icon.scripts = {Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 0),
                    Builder::Alpha(FngScript().Name("HIDE"), FEHashUpper("HIDE"), 0),
                    Builder::Alpha(FngScript().Name("APPEAR"), FEHashUpper("APPEAR"), 255, L::kIconAppearTicks)};
    for (const char *slot : {"POS0", "POS00", "POS1", "POS2", "POS3", "POS4", "POS5", "POS6", "POS7", "POS8"})
        icon.scripts.push_back(Builder::Alpha(FngScript().Name(slot), FEHashUpper(slot), 255, L::kIconSlotTicks)
                                   .Events({{kEntryDone, kToGame, L::kIconSlotTicks}}));
    Text(b, "ENTRY_TEXT", 0xE526D0D2, 0, L::kRewardsY - 40, 0, {"LEAVE"});
    Text(b, "ENTRY_BOUNTY", 0xE1045A4F, 0, L::kRewardsY - 10, 0, {"LEAVE"});
    Text(b, "TOTAL_BOUNTY", 0x324F7792, 0, L::kRewardsY + 30);
    for (uint32_t hash : {0x962B9C62u, 0xEC85C7E4u})
    {
        b.Group("DONE_GROUP_" + std::to_string(hash & 0xF), 0, {"POS2"});
        b.Hash(hash);
    }
    Backing(b, "REWARDS_BACKING", L::kRewardsRGB, L::kRewardsY, L::kRewardsW, L::kRewardsH);
    return b.package;
}

FngPackage PursuitResultsPackage()
{
    Builder b = Start("PostRace_Pursuit.fng", "RESULTS_START", true);
    b.package.resources.push_back({3, L::kCheckTexture, 1, 0});
    b.package.resources.push_back({4, L::kEmptyTexture, 1, 0});
    constexpr uint16_t kCheckResource = 2, kEmptyResource = 3;
    Pads(b, {FE_MSG_PAD_ACCEPT, kPadButton4});
    const float top = L::kResultsY - L::kResultsH / 2;
    Text(b, "VIEW_TITLE", 0x2D691760, 0, top + 8);
    for (int n = 1; n <= L::kResultLines; ++n)
    {
        const std::string k = std::to_string(n);
        const float y = top + 34.0f + 20.0f * static_cast<float>(n - 1);
        const uint32_t line = b.Group("LINE" + k + "_GROUP", 0, {"GREY"});
        b.Text("COLUMN1_DATA" + k, -110, y, line, {"HIDE"});
        const std::vector<uint32_t> shown = {255, 255, 255, 255}, grey = {128, 128, 128, 255}, gone = {0, 0, 0, 0};
        b.Text("COLUMN2_DATA" + k, 110, y, line);
        b.package.objects.back().scripts = {Colour("INIT", shown), Colour("HIDE", gone)};
        b.Image("CHECK" + k, kCheckResource, kWhite, L::kResultMarkX, y + L::kResultMarkDY, L::kResultMarkSize, L::kResultMarkSize, line);
        b.package.objects.back().scripts = {Colour("INIT", gone), Colour("SHOW", shown), Colour("HIDE", gone),
                                            Colour("GREY", grey)};
        b.Image("EMPTY" + k, kEmptyResource, kWhite, L::kResultMarkX, y + L::kResultMarkDY, L::kResultMarkSize, L::kResultMarkSize, line);
        b.package.objects.back().scripts = {Colour("INIT", gone), Colour("SHOW", shown), Colour("HIDE", gone)};
    }
    Text(b, "VIEW_BUTTON", 0x5CED1D04, 0, top + L::kResultsH - 18);
    Backing(b, "RESULTS_BACKING", L::kResultsRGB, L::kResultsY, L::kResultsW, L::kResultsH);
    return b.package;
}

FngPackage InfractionsPackage(const char *fontName)
{
    Builder b = Start("Infractions.fng", "BILL_START", true, fontName);
    b.package.resources = {{1, fontName, 2, 0}, {2, "FE_WHITE", 1, 0}};
    Pads(b, {FE_MSG_PAD_ACCEPT});
    const float top = L::kBillY - L::kBillH / 2;
    b.Text("BILL_TITLE", 0, top + 10, 0);
    b.package.objects.back().tags = {fng::StringBufferLength(32), fng::StringLabelHash(FEHashUpper("BILL_TITLE")),
                                     fng::StringFormat(0x01)};
    b.Image("BUSTED_STAMP", 1, kWhite, L::kBillStampX, top + L::kBillStampY, L::kBillStampW, L::kBillStampH, 0);
    // The rows' captions down the left and the columns' over the counts and the fines.
    for (const BillCaption &caption : kBillCaptions)
        BillLabel(b, caption.label, caption.x, top + caption.y, caption.format);
    const struct
    {
        const char *name;
        float x, y;
    } strings[] = {{"THIS_PURSUIT_COST", L::kBillFineX, L::kBillThisPursuitY},
                   {"NUMBER_OF_INFRACTIONS_THIS_PURSUIT", L::kBillCountX, L::kBillThisPursuitY},
                   {"UNSERVED_INFRACTIONS_COST", L::kBillFineX, L::kBillUnservedY},
                   {"NUMBER_OF_INFRACTIONS_UNSERVED", L::kBillCountX, L::kBillUnservedY},
                   {"TOTAL_COST_DATA", L::kBillFineX, L::kBillTotalY},
                   {"CASH_DATA", L::kBillFineX, L::kBillCashY}};
    for (const auto &s : strings)
        b.Text(s.name, s.x, top + s.y, 0);
    const uint32_t markers = b.Group("NUMBER_OF_MARKERS_GROUP", 0, {"NORMAL", "GREY"});
    const uint32_t marker = b.Group("MARKER", markers, {"NORMAL", "GREY"});
    BillLabel(b, "BILL_MARKERS", L::kBillCaptionX, top + L::kBillMarkersY, 0, marker);
    // The count and its bloom, one over the other.
    b.Text("NUMBER_OF_MARKERS", L::kBillCountX, top + L::kBillMarkersY, marker);
    b.Text("MARKER_BLOOM", L::kBillCountX, top + L::kBillMarkersY, marker);
    // The buttons' captions lie over them (the buttons lie deeper), marker's left, pay's right.
    const float buttonY = top + L::kBillH - 50;
    BillLabel(b, "BILL_USE_MARKER", L::kBillMarkerButtonX, buttonY, 0x01 | 0x04);
    b.Hash(FEHashUpper("BUTTON1_TEXT"));
    b.package.objects.back().scripts.push_back(Colour("GREY", {128, 128, 128, 255}));
    BillLabel(b, "BILL_PAY", L::kBillPayButtonX, buttonY, 0x01 | 0x04);
    b.Hash(FEHashUpper("BUTTON2_TEXT"));
    const struct
    {
        const char *name;
        float x;
    } buttons[] = {{"BUTTON1", L::kBillMarkerButtonX}, {"BUTTON2", L::kBillPayButtonX}};
    for (const auto &button : buttons)
    {
        b.Image(button.name, 1, L::kBillButtonRGB, button.x, buttonY, L::kBillButtonW, L::kBillButtonH, 0, 1,
                {"NORMAL", "GREY"});
        FngObject &object = b.package.objects.back();
        object.flags |= FF_IsButton;
        constexpr size_t kPositionZ = 9;
        object.data[kPositionZ] = hudpkg::Bits(2.0f);
        // The current button is lit.
        object.scripts.push_back(Colour("HIGHLIGHT", Bgra(L::kBillButtonFocusRGB)));
        object.scripts.push_back(Colour("UNHIGHLIGHT", Bgra(L::kBillButtonRGB)));
        FngMessage lit{FE_MSG_BUTTON_HIGHLIGHT, {}, {}};
        lit.Command(MR_SetScript).Param(FEHashUpper("HIGHLIGHT"));
        FngMessage unlit{FE_MSG_BUTTON_UNHIGHLIGHT, {}, {}};
        unlit.Command(MR_SetScript).Param(FEHashUpper("UNHIGHLIGHT"));
        object.responses = {lit, unlit, FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED)};
    }
    b.package.buttonCount = 2;
    Backing(b, "BILL_BACKING", L::kBillRGB, L::kBillY, L::kBillW, L::kBillH);
    return b.package;
}

std::vector<std::pair<uint32_t, std::string>> InGameScreenLabels()
{
    return {
        // The pursuit results' views, their rows and captions.
        {0xFEA872D4, "PURSUIT RESULTS"},
        {0xFB415E78, "INFRACTIONS"},
        {0x578B767B, "MILESTONES"},
        {0x334FA7FB, "CHALLENGE"},
        // The captions name the view button: the front-end map's button 4 is Y.
        {0xAEAEB62F, "Y: INFRACTIONS"},
        {0x74413352, "Y: MILESTONES"},
        {0x9145A5F2, "Y: CHALLENGE"},
        {0x7448870B, "Y: PURSUIT"},
        {0x4D64888D, "PURSUIT LENGTH"},
        {0xA999F6E2, "COPS DAMAGED"},
        {0x23F6E732, "COPS DESTROYED"},
        {0x0291C816, "SPIKE STRIPS DODGED"},
        {0x29DABA15, "ROADBLOCKS DODGED"},
        {0xD9BB7D2D, "COST TO STATE"},
        {0xB7DFFF96, "INFRACTIONS"},
        {0x4B0FF103, "RACING"},
        {0x8EC1A6EC, "SPEEDING"},
        {0x370F331D, "RECKLESS DRIVING"},
        {0x8462A784, "ASSAULT"},
        {0xDFF254BA, "HIT AND RUN"},
        {0x7DBD5B34, "PROPERTY DAMAGE"},
        {0x2B1DE2A9, "RESISTING ARREST"},
        {0xB0EF5C12, "DRIVING OFF ROAD"},
        // The rewards' bounty and total lines.
        {0x29B1B96A, "BOUNTY"},
        {0x5CCF949A, "TOTAL BOUNTY"},
        // The arrest's ticker, one sentence a pursuit's kind. Each count follows its name, so that
        // one reads as well as many ("INFRACTIONS 1", never "1 INFRACTIONS").
        {0x626AC042, "BUSTED: COPS DAMAGED %d, DESTROYED %d, ROADBLOCKS %d, $%d IN %s"},
        {0x626AC043, "BUSTED AFTER %s, INFRACTIONS %d"},
        {0x626AC044, "BUSTED AFTER %s: COPS DAMAGED %d, DESTROYED %d, INFRACTIONS %d"},
        {0x626AC045, "BUSTED AFTER %s: SPIKE STRIPS %d, ROADBLOCKS %d, INFRACTIONS %d"},
        {0x626AC046, "BUSTED AFTER %s: $%d TO THE STATE, INFRACTIONS %d"},
        {0x626AC047, "THE CITY IS WATCHING"},
        // The bill.
        {FEHashUpper("BILL_TITLE"), "BUSTED"},
        {FEHashUpper("BILL_INFRACTIONS"), "INFRACTIONS"},
        {FEHashUpper("BILL_FINE"), "FINE"},
        {FEHashUpper("BILL_THIS_PURSUIT"), "THIS PURSUIT"},
        {FEHashUpper("BILL_UNSERVED"), "UNPAID BEFORE"},
        {FEHashUpper("BILL_TOTAL"), "TOTAL TO PAY"},
        {FEHashUpper("BILL_CASH"), "YOUR CASH"},
        {FEHashUpper("BILL_MARKERS"), "JAIL MARKERS"},
        {FEHashUpper("BILL_USE_MARKER"), "USE MARKER"},
        {FEHashUpper("BILL_PAY"), "PAY FINE"},
        // The bill's notices: the first bust's, and the impound's by its reason.
        {0x9C14B5F1, "FIRST BUST: PAY THE FINE AND TAKE A STRIKE ON YOUR CAR, OR USE A GET OUT OF JAIL MARKER TO "
                     "WAIVE THIS PURSUIT. YOUR FIRST MARKERS ARE ON THE HOUSE."},
        {0x78F0E298, "YOUR CAR HAS REACHED ITS STRIKE LIMIT: IT IS IMPOUNDED."},
        {0x1ECFFA6E, "YOU CANNOT PAY THE FINE: YOUR CAR IS IMPOUNDED."},
        // The question before paying a fine above the cash.
        {FEHashUpper("BILL_PAY_SHORT"), "YOUR CASH DOES NOT COVER THE FINE. PAY ANYWAY AND YOUR CAR IS IMPOUNDED."},
        // The pause menu (its free-roam resume shares the career menu's "FREE ROAM").
        {0x6C839FBE, "PAUSED"},
        {0x376EB982, "RACE OVER"},
        {0xDED357E7, "RESUME RACE"},
        {0xF893AFA1, "RESTART RACE"},
        {0x6A3672A2, "PERFORMANCE TUNING"},
        {0x2B5A03A8, "OPTIONS"},
        // The career's opening and its final chase quit to the career manager, not the safehouse.
        {0x690E9B7C, "QUIT TO CAREER MENU"},
        {0x3C14C420, "QUIT TO SAFEHOUSE"},
        {0x9DC599B0, "QUIT TO FREE ROAM"},
        {0xE950B7AF, "QUIT TO MAIN MENU"},
        {0x4349998B, "QUIT RACE"},
        {0x4D3399A8, "RESTART THE RACE?"},
        {0x1DB1CDE5, "QUIT THE RACE?"},
        {0x9887EB98, "QUIT THE RACE FOR FREE ROAM?"},
        {0xCDE4CAE8, "QUIT THE RACE FOR THE SAFEHOUSE?"},
        {0x6925D0BE, "QUIT FREE ROAM FOR THE SAFEHOUSE?"},
        {0x15A1B5A9, "END THE PURSUIT AT THE SAFEHOUSE?"},
        {0xECD92696, "QUIT TO THE CAREER MENU?"},
        {0xA2E9B449, "QUIT TO THE MAIN MENU?"},
        // Tuning needs a performance part fitted (chassis, brakes, nitrous, induction or aero).
        {0xA7EE8554, "THIS CAR HAS NO PARTS TO TUNE"},
        // The tuning screen: each row's name, its help, and its help while the car lacks the part;
        // the three settings' names.
        {0xC56C5B36, "STEERING"},
        {0x4A1F18BE, "RIGHT TURNS THE FRONT WHEELS FURTHER AT FULL LOCK, LEFT LESS."},
        {0x221D7E85, "FIT A SUSPENSION LEVEL TO TUNE THE STEERING."},
        {0xFCEEBE1A, "HANDLING"},
        {0x81A17BA2, "RIGHT GIVES MORE GRIP IN THE CORNERS AND LESS UNDER GAS AND BRAKES, LEFT THE OTHER WAY."},
        {0x18C12069, "FIT A SUSPENSION LEVEL TO TUNE THE HANDLING."},
        {0x2EE2A74D, "BRAKES"},
        {0x473862D5, "RIGHT MOVES THE BRAKING TO THE FRONT WHEELS, LEFT TO THE REAR."},
        {0xC213A6DC, "FIT A BRAKES LEVEL TO TUNE THE BRAKES."},
        {0xCF6215D1, "RIDE HEIGHT"},
        {0xD6C24659, "RAISES OR LOWERS THE CAR ON ITS SPRINGS."},
        {0xB6D02C60, "FIT A SUSPENSION LEVEL TO TUNE THE RIDE HEIGHT."},
        {0x7196ACB4, "AERODYNAMICS"},
        {0x64FCEE3C, "RIGHT GIVES MORE DOWNFORCE AND MORE DRAG, LEFT LESS OF BOTH."},
        {0xC6A99483, "FIT A SPOILER OR A BODY KIT TO TUNE THE AERODYNAMICS."},
        {0x934FCFA9, "NITROUS"},
        {0xB65CFC31, "RIGHT GIVES A STRONGER BOOST THAT RUNS OUT SOONER, LEFT A WEAKER ONE THAT LASTS."},
        {0xB8124038, "FIT A NITROUS LEVEL TO TUNE THE NITROUS."},
        {0x86945521, "TURBO"},
        {0xB5DCBFA9, "RIGHT BUILDS MORE BOOST HIGH IN THE REVS, LEFT MORE LOW DOWN."},
        {0xB7D6F7B0, "FIT AN INDUCTION LEVEL TO TUNE THE TURBO."},
        {0xE3A932E0, "SUPERCHARGER"},
        {0xD70F7468, "RIGHT BUILDS MORE BOOST HIGH IN THE REVS, LEFT MORE LOW DOWN."},
        {0xE3F577AF, "FIT AN INDUCTION LEVEL TO TUNE THE SUPERCHARGER."},
        {0x40230063, "SETTING 1"},
        {0x40230064, "SETTING 2"},
        {0x40230065, "SETTING 3"},
    };
}
namespace
{
bool TickGlyph(float x, float y)
{
    return GlyphSegment(x, y, -0.45f, 0.0f, -0.12f, 0.35f, 0.13f) || GlyphSegment(x, y, -0.12f, 0.35f, 0.5f, -0.4f, 0.13f);
}
bool NoGlyph(float, float)
{
    return false;
}
} // namespace

std::vector<TextureDesc> PursuitResultMarkTextures()
{
    // RGB5A3 at 16 texels: the race's memory holds them along with its HUD.
    return {GlyphIconTexture(L::kCheckTexture, L::kCheckRGB, &TickGlyph, 16, 0x5),
            GlyphIconTexture(L::kEmptyTexture, L::kEmptyRGB, &NoGlyph, 16, 0x5)};
}

TextureDesc BustedStampTexture()
{
    StampColours colours{};
    std::copy(std::begin(L::kBustedStampRGB), std::end(L::kBustedStampRGB), colours.plate);
    std::copy(std::begin(L::kBustedStampInk), std::end(L::kBustedStampInk), colours.ink);
    std::copy(std::begin(kStampRimRGB), std::end(kStampRimRGB), colours.rim);
    return StampTexture("BUSTED_ENG", HudTypeface(), L::kBustedStampText, static_cast<int>(L::kBillStampW),
                        static_cast<int>(L::kBillStampH), colours);
}

std::vector<TextureDesc> MilestoneRewardsIconTextures()
{
    // The entries a pursuit on the disc can show: its bounty and the cops it took out (not
    // milestones), the career's milestone and the challenge series' challenge.
    const std::pair<const char *, bool> entries[] = {{"pursuit_length", false},
                                                     {"cops_destroyed", false},
                                                     {CityCareerLayout::kMilestoneType, true},
                                                     {CityRaceKindsLayout::kChallengeMilestone, true}};
    const std::vector<TextureDesc> sheet = MilestoneBountySheetTextures(), menu = QuickRaceMenuIconTextures();
    const auto find = [](const std::vector<TextureDesc> &in, uint32_t hash)
    { return std::find_if(in.begin(), in.end(), [hash](const TextureDesc &t) { return t.nameHash == hash; }); };
    std::vector<TextureDesc> textures;
    for (const auto &[type, milestone] : entries)
    {
        const uint32_t hash = cFrontendDatabase::GetMilestoneIconHash(Attrib::StringHash32(type), milestone);
        if (hash == 0 || find(sheet, hash) != sheet.end() || find(textures, hash) != textures.end())
            continue;
        // The challenge reads as the challenge series shows it; the bounty has a colour of its own.
        const auto shown = find(menu, hash);
        TextureDesc texture = shown != menu.end() ? *shown
                                                  : SolidTexture("REWARDS_ICON", 32, L::kBountyIconRGB[0],
                                                                 L::kBountyIconRGB[1], L::kBountyIconRGB[2]);
        texture.nameHash = hash;
        textures.push_back(texture);
    }
    return textures;
}
} // namespace testsupport
