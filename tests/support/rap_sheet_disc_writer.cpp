#include "support/rap_sheet_disc_writer.h"

#include "base/string_hash.h"
#include "support/fe_package_chunk_writer.h"
#include "support/hud_package_builder.h"
#include "support/vault_writer.h"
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
using L = RapSheetLayout;
using hudpkg::Builder;

constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
constexpr uint32_t kInputSwitch = static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH);
constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kPadButton5 = 0xC519BFC4;   // "PAD_BUTTON5": the view switch
constexpr uint32_t kCaseFile = 0x1232703A;
constexpr uint32_t kLoginName = 0x03CC94D6;
constexpr uint32_t kVerdict = 0x90211462;

constexpr uint8_t kWhite[3] = {255, 255, 255};
// The images' texture: the package's resources are the font (index 0), then the white texture.
constexpr uint16_t kWhiteResource = 1;
constexpr uint8_t kDim[3] = {140, 140, 160};

float X(float x)
{
    return x - 320.0f;
}
float Y(float y)
{
    return y - 240.0f;
}

uint32_t Numbered(const char *format, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, n);
    return bStringHash(name);
}

FngScript Colour(const char *name, const uint8_t (&rgb)[3])
{
    return FngScript()
        .Name(name)
        .Header(FEHashUpper(name), 1, 0, 1)
        .TrackInfo(6, 16, 0, 0, 1)
        .BaseKey(0, {rgb[2], rgb[1], rgb[0], 255});
}

// A string by its top left, printed into by the screen.
void Printed(Builder &b, uint32_t hash, float x, float y)
{
    b.Text("", X(x), Y(y), 0);
    FngObject &text = b.package.objects.back();
    text.name.clear();
    text.nameHash = hash;
    text.tags = {fng::StringBufferLength(128), fng::StringText(u""), fng::StringFormat(0)};
}

// A string that shows its label's text until the screen prints into it.
void Caption(Builder &b, uint32_t hash, uint32_t label, float x, float y)
{
    Printed(b, hash, x, y);
    b.package.objects.back().tags[1] = fng::StringLabelHash(label);
}

// The master turns the pads on and tells the screen that it is up; "LEAVE_SCREEN" ends at once,
// back leaves, and the pad's moves go on to the screen. A login package leaves by itself.
void Start(Builder &b, const char *name, const char *fontName, const char *whiteTexture, const char *title,
           bool login = false)
{
    b.package.name = name;
    b.package.fileName = name;
    b.package.resources = {{1, fontName, 2, 0}, {2, whiteTexture, 1, 0}};
    b.Image("PACKAGE_MASTER", kWhiteResource, kWhite, X(1), Y(1), 1, 1, 0);
    FngObject &master = b.package.objects.back();
    master.flags = FEOBJ_HIDDEN;
    std::vector<std::vector<uint32_t>> events = {{FE_MSG_INPUT_ON, kInputSwitch, 0},
                                                 {FE_MSG_INIT_COMPLETE, kToGame, 0}};
    if (login)
        events.push_back({kExitComplete, kToGame, L::kLoginTicks});
    master.scripts[0] =
        FngScript().Name("INIT").Header(hudpkg::kInitScript, login ? L::kLoginTicks : 1, 0, 0).Events(events);
    for (uint32_t pad :
         {FE_MSG_PAD_UP, FE_MSG_PAD_DOWN, FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT, FE_MSG_PAD_ACCEPT, kPadButton5})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    FngMessage back = FngMessage::ToGameWithSound(FE_MSG_PAD_BACK);
    if (!login)
        back.Command(MR_PostMessageToGame).Param(kExitComplete);
    b.package.packageResponses.push_back(back);
    FngMessage leave{kLeaveScreen, {}, {}};
    leave.Command(MR_PostMessageToGame).Param(kExitComplete);
    b.package.packageResponses.push_back(leave);
    Caption(b, FEHashUpper("PAGE_TITLE"), bStringHash(title), L::kTextX, L::kTitleY);
    if (!login)
        Printed(b, kCaseFile, L::kValueX, L::kTitleY);
}

// A line the screen prints twice, into the text and into its shadow: the shadow one pixel down
// and right, dark, behind the text (depth 2: before the panel, behind the page's other objects).
void Shadowed(Builder &b, uint32_t text, uint32_t shadow, float x, float y)
{
    constexpr size_t kPositionZ = 9;
    Printed(b, shadow, x + 1, y + 1);
    FngObject &back = b.package.objects.back();
    for (size_t i = 0; i < 3; ++i)
        back.data[i] = L::kShadowRGB[2 - i]; // the record's colour is b, g, r
    back.data[kPositionZ] = hudpkg::Bits(2.0f);
    Printed(b, text, x, y);
}

// The panel behind the page's objects, which lie at depth 1.
void Panel(Builder &b)
{
    constexpr size_t kPositionZ = 9;
    b.Image("RAP_SHEET_PANEL", kWhiteResource, L::kPanel, 0, 0, L::kPanelW, L::kPanelH, 0);
    b.package.objects.back().data[kPositionZ] = hudpkg::Bits(4.0f);
}

float Row(int row)
{
    return L::kFirstRowY + L::kRowStep * static_cast<float>(row);
}

// The page's figures, one a row from the first.
int Column(Builder &b, std::initializer_list<uint32_t> objects, int row = 0)
{
    for (uint32_t object : objects)
        Printed(b, object, L::kTextX, Row(row++));
    return row;
}

// A button with its caption: dim but when highlighted (white); a press goes on to the screen, then
// "then" (the index and the rankings leave on a press; the top pursuits' screen leaves on the
// accept that pressed it, which the press hides from the package).
void Button(Builder &b, int n, uint32_t caption, float y, uint32_t then)
{
    const std::string name = "BUTTON_" + std::to_string(n);
    b.Image(name, kWhiteResource, kDim, X(L::kTextX + 6), Y(y + 8), 12, 12, 0);
    b.Hash(bStringHash(name.c_str()));
    FngObject &button = b.package.objects.back();
    button.flags = static_cast<uint32_t>(FF_IsButton);
    button.scripts = {Colour("INIT", kDim), Colour("HIGHLIGHT", kWhite), Colour("UNHIGHLIGHT", kDim),
                      Colour("GREY", L::kPanel)};
    FngMessage press = FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED);
    press.Command(MR_PostMessageToGame).Param(then);
    // The framework tells the button when it becomes current and when it stops being so.
    FngMessage lit{FE_MSG_BUTTON_HIGHLIGHT, {}, {}};
    lit.Command(MR_SetScript).Param(FEHashUpper("HIGHLIGHT"));
    FngMessage unlit{FE_MSG_BUTTON_UNHIGHLIGHT, {}, {}};
    unlit.Command(MR_SetScript).Param(FEHashUpper("UNHIGHLIGHT"));
    // The pad's moves on a button reach the screen from it: the top pursuits wrap at their ends by
    // the row the move was made on.
    button.responses = {lit, unlit, press, FngMessage::ToGameWithSound(FE_MSG_PAD_UP),
                        FngMessage::ToGameWithSound(FE_MSG_PAD_DOWN)};
    if (caption != 0)
        Caption(b, Numbered("RAP_SHEET_BUTTON_CAPTION_%d", n), caption, L::kTextX + 20, y);
}

std::vector<uint8_t> Finish(Builder &b)
{
    Panel(b);
    return FEPlainPackageChunk(b.package.Write());
}

// Grid rows from the given row on, the row's strings across.
void Grid(Builder &b, int firstRow, int rows, std::initializer_list<std::pair<const char *, float>> columns)
{
    b.Image("ARRAY_SCROLL_REGION", kWhiteResource, kWhite, X(320), Y(Row(firstRow) + rows * L::kRowStep / 2), 560,
            rows * L::kRowStep, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    for (int k = 1; k <= rows; ++k)
        for (const auto &[format, x] : columns)
            Printed(b, Numbered(format, k), x, Row(firstRow + k - 1));
}

const char *const kIndexCaptions[] = {"RAP_SHEET_SUMMARY",       "RAP_SHEET_VEHICLES",     "RAP_SHEET_INFRACTIONS",
                                      "RAP_SHEET_COST_TO_STATE", "RAP_SHEET_TOP_PURSUITS", "RAP_SHEET_RANKINGS"};
const char *const kRankingCaptions[] = {
    "RAP_RANK_LENGTH", "RAP_RANK_COPS", "RAP_RANK_DAMAGED",     "RAP_RANK_DESTROYED", "RAP_RANK_ROADBLOCKS",
    "RAP_RANK_SPIKES", "RAP_RANK_COST", "RAP_RANK_INFRACTIONS", "RAP_RANK_HELIS",     "RAP_RANK_BOUNTY"};
constexpr uint32_t kRankStrings[] = {0x7711109B, 0x7711109C, 0x7711109D, 0x7711109E, 0x7711109F,
                                     0x771110A0, 0x771110A1, 0x771110A2, 0x771110A3, 0x5933242B};
const char *const kDetailCaptions[] = {"RAP_PD_COPS",   "RAP_PD_DAMAGED", "RAP_PD_DESTROYED",   "RAP_PD_ROADBLOCKS",
                                       "RAP_PD_SPIKES", "RAP_PD_COST",    "RAP_PD_INFRACTIONS", "RAP_PD_HELIS"};

std::vector<uint8_t> Login(const char *name, const char *font, const char *white)
{
    Builder b;
    Start(b, name, font, white, "RAP_SHEET_LOGIN_TITLE", true);
    Printed(b, kLoginName, L::kTextX, Row(1));
    return Finish(b);
}

std::vector<uint8_t> Index(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetMain.fng", font, white, "RAP_SHEET_TITLE");
    const int row =
        Column(b, {0xE3DA78E7, 0xE3DA78E8, 0xE3DA78E9, 0xE3DA78EA, 0xE3DA78EB, 0xE3DA78EC, 0xE3DA78ED, 0xE3DA78EE});
    for (int n = 1; n <= 6; ++n)
        Button(b, n, bStringHash(kIndexCaptions[n - 1]), Row(row + n), kExitComplete);
    b.package.buttonCount = 6;
    return Finish(b);
}

std::vector<uint8_t> Summary(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetRS.fng", font, white, "RAP_SHEET_SUMMARY");
    const int row = Column(b, {0xB259EEA7, 0xB259EEA8, 0xB259EEA9, 0xB259EEAA, 0x6EB5AC50, 0x6EB5AC51, 0xD919049F,
                               0xD91904A0, 0xD01E18C5, 0xD01E18C6, 0xD7E5D0CC, 0xD7E5D0CD});
    Caption(b, kVerdict, bStringHash("RAP_SUMMARY_01"), L::kTextX, Row(row + 1));
    return Finish(b);
}

std::vector<uint8_t> Infractions(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetUS.fng", font, white, "RAP_SHEET_INFRACTIONS");
    Column(b, {0x1FFFB988, 0x1FFFB989, 0x1FFFB98A, 0x1FFFB98B});
    // The grid's column heads: the view's count (unserved or served, by the screen) and the total,
    // unserved and served alike; below the view's column its sum.
    constexpr float kCountX = 420, kTotalX = 520;
    Caption(b, FEHashUpper("RAP_US_TYPE_HEAD"), bStringHash("RAP_US_HEAD_TYPE"), L::kTextX, Row(5));
    Printed(b, 0x9D974DF3, kCountX, Row(5));
    Caption(b, FEHashUpper("RAP_US_TOTAL_HEAD"), bStringHash("RAP_US_HEAD_TOTAL"), kTotalX, Row(5));
    Grid(b, 6, 8, {{"INFRACTION_TYPE_%d", L::kTextX}, {"UNSERVED_QTY_%d", kCountX}, {"TOTAL_QTY_%d", kTotalX}});
    Shadowed(b, 0x2ECAFA80, 0xBBE88932, kCountX, Row(15));
    return Finish(b);
}

std::vector<uint8_t> Vehicles(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetVD.fng", font, white, "RAP_SHEET_VEHICLES");
    Column(b, {0x1FFFB988, 0x1FFFB989, 0x1FFFB98A, 0x1FFFB98B});
    // Two lines a car: the car, its status and bounty, then its fines and pursuits.
    b.Image("ARRAY_SCROLL_REGION", kWhiteResource, kWhite, X(320), Y(Row(7)), 560, 4 * L::kRowStep, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    for (int k = 1; k <= 2; ++k)
    {
        const int row = 5 + 2 * (k - 1);
        Printed(b, Numbered("CAR_%d", k), L::kTextX, Row(row));
        Printed(b, Numbered("TO_DRIVE_%d", k), 300, Row(row));
        Printed(b, Numbered("BOUNTY_%d", k), 440, Row(row));
        Printed(b, Numbered("FINES_%d", k), L::kTextX + 20, Row(row + 1));
        Printed(b, Numbered("UNSERVED_%d", k), 200, Row(row + 1));
        Printed(b, Numbered("EVADED_%d", k), 340, Row(row + 1));
        Printed(b, Numbered("BUSTED_%d", k), 480, Row(row + 1));
    }
    return Finish(b);
}

std::vector<uint8_t> CostToState(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetCTS.fng", font, white, "RAP_SHEET_COST_TO_STATE");
    Column(b, {0xE3DA78E7, 0xE3DA78E8, 0x358672CC});
    Grid(b, 4, 9, {{"TXT_QUANTITY_%d", L::kTextX}, {"TXT_CATEGORY_%d", 110}, {"TXT_CASH_%d", 460}});
    return Finish(b);
}

std::vector<uint8_t> TopPursuits(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetTEP.fng", font, white, "RAP_SHEET_TOP_PURSUITS");
    Column(b, {0xE3DA78E7, 0xE3DA78E8});
    // The column heads, hidden with no pursuit to head.
    Caption(b, 0xEB5E7757, bStringHash("RAP_TEP_HEAD_CAR"), L::kTextX + 20, Row(3));
    Caption(b, 0x73DCB662, bStringHash("RAP_TEP_HEAD_PURSUIT"), 330, Row(3));
    for (int n = 1; n <= 5; ++n)
    {
        const float y = Row(3 + n);
        Button(b, n, 0, y, FE_MSG_PAD_ACCEPT);
        Printed(b, Numbered("CAR_USED_%d", n), L::kTextX + 20, y);
        Printed(b, Numbered("BOUNTY_%d", n), 230, y);
        Printed(b, Numbered("PURSUIT_ID_%d", n), 330, y);
        Printed(b, Numbered("PURSUIT_LENGTH_%d", n), 500, y);
    }
    b.package.buttonCount = 5;
    return Finish(b);
}

std::vector<uint8_t> PursuitDetail(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetPD.fng", font, white, "RAP_SHEET_PURSUIT_DETAIL");
    Column(b, {0xEB406FEC, 0xD91934E7, 0x9068C46D});
    for (int i = 0; i < 8; ++i)
    {
        Caption(b, Numbered("RAP_PD_CAPTION_%d", i), bStringHash(kDetailCaptions[i]), L::kTextX, Row(4 + i));
        Printed(b, 0x9068C46E + static_cast<uint32_t>(i), L::kValueX, Row(4 + i));
    }
    Caption(b, FEHashUpper("RAP_PD_BOUNTY_CAPTION"), bStringHash("RAP_PD_BOUNTY"), L::kTextX, Row(12));
    Printed(b, 0x9D81523D, L::kValueX, Row(12));
    return Finish(b);
}

std::vector<uint8_t> Rankings(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetRankings.fng", font, white, "RAP_SHEET_RANKINGS");
    Column(b, {0xEB406FEC, 0x001E4FDA});
    // The view's name heads the ranks' column.
    constexpr float kRankX = 440;
    Shadowed(b, 0x0DD2F4FB, 0x9AE9B5CD, kRankX, Row(3));
    for (int n = 1; n <= 10; ++n)
    {
        Button(b, n, bStringHash(kRankingCaptions[n - 1]), Row(3 + n), kExitComplete);
        Printed(b, kRankStrings[n - 1], kRankX, Row(3 + n));
    }
    b.package.buttonCount = 10;
    return Finish(b);
}

// The bar behind the player's row of a ladder shown from firstRow: the screen names the row from
// the top of the view with "POS%d", or the player's row out of view with its own message, and the
// bar answers each by moving there and showing, or by hiding.
void PlayerRowBar(Builder &b, int firstRow, int rows)
{
    constexpr size_t kPositionX = 7; // words of the shared record: x, y, z
    constexpr float kBarZ = 3.0f;    // before the panel (4), behind the row's strings (1)
    constexpr uint32_t kNoPlayerRow = 0x58B123F7;
    const float x = X(320), w = 560;
    // A little taller than the row, so its edges stay clear of the row's strings.
    b.Image("PLAYER_ROW_BAR", kWhiteResource, L::kPlayerRowRGB, x, Y(Row(firstRow) + L::kRowStep / 2), w,
            L::kRowStep + 4, 0);
    FngObject &bar = b.package.objects.back();
    bar.data[kPositionX + 2] = hudpkg::Bits(kBarZ);
    const uint8_t(&c)[3] = L::kPlayerRowRGB;
    bar.scripts = {Builder::Alpha(FngScript().Name("INIT"), hudpkg::kInitScript, 0, 1, c),
                   Builder::Alpha(FngScript().Name("NO_PLAYER_ROW"), kNoPlayerRow, 0, 1, c)};
    for (int k = 1; k <= rows; ++k)
    {
        const std::string name = "POS" + std::to_string(k);
        const float y = Y(Row(firstRow + k - 1) + L::kRowStep / 2);
        FngScript shown = FngScript().Name(name).Header(FEHashUpper(name.c_str()), 1, 0, 2);
        shown.TrackInfo(6, 16, 0, 0, 1).BaseKey(0, {c[2], c[1], c[0], 255});
        shown.TrackInfo(4, 12, 0, 0, 1)
            .TrackOffset(kPositionX)
            .BaseKey(0, {hudpkg::Bits(x), hudpkg::Bits(y), hudpkg::Bits(kBarZ)});
        bar.scripts.push_back(shown);
        b.AnswerBySetting(FEHashUpper(name.c_str()), FEHashUpper(name.c_str()));
    }
    b.AnswerBySetting(kNoPlayerRow, kNoPlayerRow);
}

std::vector<uint8_t> RankingsDetail(const char *font, const char *white)
{
    Builder b;
    Start(b, "RapSheetRankingsDetail.fng", font, white, "RAP_SHEET_RANKINGS");
    Column(b, {0x8224E17C, 0x001E4FDA});
    // The view's name heads the values' column.
    constexpr float kValueColumnX = 480;
    Shadowed(b, 0x0DD2F4FB, 0x9AE9B5CD, kValueColumnX, Row(3));
    Grid(b, 4, 10,
         {{"RANK_%d", L::kTextX}, {"PLAYER_NAME_%d", 100}, {"VEHICLE_%d", 300}, {"TIME_%d", kValueColumnX}});
    PlayerRowBar(b, 4, 10);
    return Finish(b);
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> RapSheetPackages(const char *fontName,
                                                                           const char *whiteTexture)
{
    return {{"RapSheetLogin.fng", Login("RapSheetLogin.fng", fontName, whiteTexture)},
            {"RapSheetLogin2.fng", Login("RapSheetLogin2.fng", fontName, whiteTexture)},
            {"RapSheetMain.fng", Index(fontName, whiteTexture)},
            {"RapSheetRS.fng", Summary(fontName, whiteTexture)},
            {"RapSheetUS.fng", Infractions(fontName, whiteTexture)},
            {"RapSheetVD.fng", Vehicles(fontName, whiteTexture)},
            {"RapSheetCTS.fng", CostToState(fontName, whiteTexture)},
            {"RapSheetTEP.fng", TopPursuits(fontName, whiteTexture)},
            {"RapSheetPD.fng", PursuitDetail(fontName, whiteTexture)},
            {"RapSheetRankings.fng", Rankings(fontName, whiteTexture)},
            {"RapSheetRankingsDetail.fng", RankingsDetail(fontName, whiteTexture)}};
}

void AddRapSheetAttributes(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &frontend = schema.Class("frontend");
    for (const auto &[array, type] : {std::pair<const char *, const char *>{"#F9A7D5F7", "float"},
                                      {"#2C3C7FEB", "char"},
                                      {"#B54D4A41", "unsigned int"}})
        if (frontend.Find(array) == nullptr)
            frontend.Array(array, type);
    db.ExportClass("frontend");
    db.Collection("frontend", "rapsheet_summary_strings").SetArray("#B54D4A41", {0, 5, 10, 20, 40});
    // Each place of a ladder is held by the rival of the list's same place: the top rival (1)
    // first, down to the first one the career meets (15).
    constexpr int kPlaces = 15;
    std::vector<AttribValue> rivals;
    for (int i = 0; i < kPlaces; ++i)
        rivals.push_back(AttribValue::Of<int8_t>(static_cast<int8_t>(i + 1)));
    for (const RapSheetLadderStep &ladder : kRapSheetLadderSteps)
        for (const auto &[suffix, step] :
             {std::pair<const char *, float>{"", ladder.career}, {"_in_pursuit", ladder.pursuit}})
        {
            std::vector<AttribValue> thresholds;
            for (int i = 0; i < kPlaces; ++i)
                thresholds.push_back(AttribValue::Of<float>(step * static_cast<float>(kPlaces - i)));
            db.Collection("frontend", (std::string(ladder.statistic) + suffix).c_str())
                .SetArray("#F9A7D5F7", thresholds)
                .SetArray("#2C3C7FEB", rivals);
        }
}

// The top pursuits' bounty format and the ladder's unranked place are the post-race screens'
// labels of the same hashes.
std::vector<std::pair<uint32_t, std::string>> RapSheetLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels = {
        // The formats the pages print their figures with.
        {0xE21D083C, "CASE FILE %s"},
        {0x6031106E, "SUSPECT %s"},
        {0x364E4525, "BOUNTY %$d"},
        {0xA355FEDD, "COST TO STATE %$d"},
        {0xB1E58DB1, "CARS IMPOUNDED %$d"},
        {0x79FB7D16, "UNSERVED FINES %$d"},
        {0x463B461B, "PURSUITS EVADED %$d"},
        {0xC5094459, "PURSUITS BUSTED %$d"},
        {0x6DEE0C7A, "CARS WITH A RECORD %$d"},
        {0x091CB790, "UNSERVED INFRACTIONS %$d"},
        {0x1903C44D, "SERVED INFRACTIONS %$d"},
        {0x3598476F, "PURSUITS EVADED %$d"},
        {0x2E90D7ED, "PURSUITS BUSTED %$d"},
        {0x82A67697, "UNSERVED FINES %$d"},
        {0xD77B89B7, "SERVED FINES %$d"},
        {0x50EC3763, "COPS DAMAGED %$d"},
        {0xE8DB4BF3, "COPS TAKEN OUT %$d"},
        {0xBDFE114C, "UNSERVED INFRACTIONS %$d"},
        {0xAD0B7F09, "SERVED INFRACTIONS %$d"},
        {0x1FF24DD3, "UNSERVED FINES %$d"},
        {0x1E424873, "SERVED FINES %$d"},
        {0x8422B22A, "%$d UNSERVED"},
        {0x3177BB0D, "%$d SERVED"},
        {0xC225D554, "UNSERVED"},
        {0x6A1151D1, "SERVED"},
        {0xFBAF89DF, "PREFERRED CAR %s"},
        {0x074A86E1, "LAST PURSUED %s"},
        {0x73AF0386, "NONE"},
        {0xDFC1111B, "BOUNTY %$d"},
        {0x092D727E, "FINES %$d"},
        {0x71DAD325, "UNSERVED %$d"},
        {0x49F29E04, "EVADED %$d"},
        {0x42EB2E82, "BUSTED %$d"},
        {0x35E4E01F, "IMPOUNDED"},
        {0x2089554C, "BUSTED"},
        {0xD3EFE2E5, "CLEAN"},
        {0x69EAB50F, "%s"},
        {0x41474FB1, "%s"},
        {0x36175146, "%s"},
        {0xE3274304, "NO PURSUIT"},
        {0xA656CD29, "PURSUIT %s"},
        {0xF3799455, "UNRANKED"},
        {0x96DDF504, "CAREER"},
        {0x56E940F4, "SINGLE PURSUIT"},
        {0x554BBDB5, "CAREER TOTALS"},
        {0xA88B3FC5, "BEST PURSUIT"},
        // The infraction types.
        {0x676B575C, "SPEEDING"},
        {0x81705AC5, "RACING"},
        {0x0E9D1CB6, "RECKLESS DRIVING"},
        {0x1536B1FA, "ASSAULTING AN OFFICER"},
        {0xAAF89AB3, "HIT AND RUN"},
        {0x706C0F0D, "DAMAGE TO PROPERTY"},
        {0xAD524B30, "RESISTING ARREST"},
        {0xF9748B0B, "DRIVING OFF ROADWAY"},
        // What the police spent on.
        {0x3682A8CF, "PROPERTY DAMAGE"},
        {0x6DE4810A, "TRAFFIC CARS HIT"},
        {0x89A9C941, "COP CARS DEPLOYED"},
        {0x443B615F, "SUPPORT VEHICLES DEPLOYED"},
        {0xD3AA88DA, "COP CARS DAMAGED"},
        {0xBDB16FEA, "COP CARS TAKEN OUT"},
        {0xD320C6C3, "ROADBLOCKS DEPLOYED"},
        {0xA83862AF, "SPIKE STRIPS DEPLOYED"},
        {0x80E9CCB2, "HELICOPTERS"},
        // The ladders' titles.
        {0xD70811D1, "PURSUIT LENGTH"},
        {0xC6113FCF, "COPS INVOLVED"},
        {0x2A1815D9, "COPS DAMAGED"},
        {0x189EAF7B, "COPS TAKEN OUT"},
        {0xDCD6B9BA, "SPIKE STRIPS DODGED"},
        {0x9EF589BE, "ROADBLOCKS DODGED"},
        {0x39A1413C, "HELICOPTERS INVOLVED"},
        {0xE34B2E6F, "COST TO STATE"},
        {0xB3F963F8, "INFRACTIONS"},
        {0x48B4B99C, "BOUNTY"},
    };
    // The packages' own captions.
    const std::pair<const char *, const char *> captions[] = {
        {"RAP_SHEET_LOGIN_TITLE", "POLICE RECORDS LOGIN"},
        {"RAP_SHEET_TITLE", "RAP SHEET"},
        {"RAP_SHEET_SUMMARY", "SUMMARY"},
        {"RAP_SHEET_VEHICLES", "VEHICLES"},
        {"RAP_SHEET_INFRACTIONS", "INFRACTIONS"},
        {"RAP_SHEET_COST_TO_STATE", "COST TO STATE"},
        {"RAP_SHEET_TOP_PURSUITS", "TOP EVADED PURSUITS"},
        {"RAP_SHEET_PURSUIT_DETAIL", "PURSUIT DETAIL"},
        {"RAP_SHEET_RANKINGS", "RANKINGS"},
        {"RAP_RANK_LENGTH", "PURSUIT LENGTH"},
        {"RAP_RANK_COPS", "COPS INVOLVED"},
        {"RAP_RANK_DAMAGED", "COPS DAMAGED"},
        {"RAP_RANK_DESTROYED", "COPS TAKEN OUT"},
        {"RAP_RANK_ROADBLOCKS", "ROADBLOCKS DODGED"},
        {"RAP_RANK_SPIKES", "SPIKE STRIPS DODGED"},
        {"RAP_RANK_COST", "COST TO STATE"},
        {"RAP_RANK_INFRACTIONS", "INFRACTIONS"},
        {"RAP_RANK_HELIS", "HELICOPTERS INVOLVED"},
        {"RAP_RANK_BOUNTY", "BOUNTY"},
        {"RAP_PD_COPS", "COPS INVOLVED"},
        {"RAP_PD_DAMAGED", "COPS DAMAGED"},
        {"RAP_PD_DESTROYED", "COPS TAKEN OUT"},
        {"RAP_PD_ROADBLOCKS", "ROADBLOCKS DODGED"},
        {"RAP_PD_SPIKES", "SPIKE STRIPS DODGED"},
        {"RAP_PD_COST", "COST TO STATE"},
        {"RAP_PD_INFRACTIONS", "INFRACTIONS"},
        {"RAP_PD_HELIS", "HELICOPTERS INVOLVED"},
        {"RAP_PD_BOUNTY", "BOUNTY"},
        {"RAP_TEP_HEAD_CAR", "CAR"},
        {"RAP_TEP_HEAD_PURSUIT", "PURSUIT"},
        {"RAP_US_HEAD_TYPE", "INFRACTION"},
        {"RAP_US_HEAD_TOTAL", "TOTAL"},
        // The summary's verdicts, mildest first.
        {"RAP_SUMMARY_01", "A MINOR NUISANCE"},
        {"RAP_SUMMARY_02", "A KNOWN OFFENDER"},
        {"RAP_SUMMARY_03", "A HABITUAL OFFENDER"},
        {"RAP_SUMMARY_04", "A MENACE TO THE CITY"},
        {"RAP_SUMMARY_05", "PUBLIC ENEMY"},
    };
    for (const auto &[label, text] : captions)
        labels.emplace_back(bStringHash(label), text);
    return labels;
}
} // namespace testsupport
