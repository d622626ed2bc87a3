#include "support/game_won_disc_writer.h"

#include "base/string_hash.h"
#include "hud/game_won_screen.h"
#include "support/customize_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/hud_package_builder.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fengine.h"

namespace testsupport
{
namespace
{
using namespace gamewondisc;

constexpr uint32_t kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr size_t kPositionZ = 9;

// The screens' own captions, their words the language file's labels of the same names.
const char *const kGameWonTitleLabel = "GAMEWON_TITLE";
const char *const kGameWonLineLabel = "GAMEWON_LINE";
const char *const kLoginTitleLabel = "ENDGAME_LOGIN_TITLE";
const char *const kLoginLineLabel = "ENDGAME_LOGIN_LINE";
const char *const kStatisticsTitleLabel = "ENDGAME_STATISTICS_TITLE";

// The statistics' strings, each printed by the screen with its label's format: the rap sheet's own
// figures' labels, which the language carries for the rap sheet's main page.
const uint32_t kStatistics[] = {FEGameWonScreen::kCaseFile,
                                0xE3DA78E7,
                                0xE3DA78E8,
                                0xE3DA78E9,
                                0xE3DA78EA,
                                0xE3DA78EB,
                                0xE3DA78EC,
                                0xE3DA78ED,
                                0xE3DA78EE};
// The name's second string, the sheet's header beside the title.
constexpr uint32_t kHeaderName = 0x22F33E0A;

struct Screen
{
    hudpkg::Builder b;

    // The master turns the pads on; accept answers EXIT_COMPLETE, the screen's cue to go on.
    Screen(const char *name, const char *font, const char *white)
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        b.package.name = name;
        b.package.fileName = name;
        b.package.resources = {{1, font, 2, 0}, {2, white, 1, 0}};
        b.Image("ENDGAME_MASTER", 1, kWhite, 0, 0, 1, 1, 0);
        b.package.objects.back().flags = FEOBJ_HIDDEN;
        b.package.objects.back().scripts[0] =
            FngScript()
                .Name("INIT")
                .Header(hudpkg::kInitScript, 1, 0, 0)
                .Events({{FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
        FngMessage accept{FE_MSG_PAD_ACCEPT, {}, {}};
        accept.Command(MR_PostMessageToGame).Param(kExitComplete);
        b.package.packageResponses.push_back(accept);
    }
    // A string the screen prints into, from its left end at screen pixels (x, y).
    void Printed(uint32_t hash, int x, int y)
    {
        b.Text("ENDGAME_TEXT", static_cast<float>(x - 320), static_cast<float>(y - 240), 0);
        b.Hash(hash);
        b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0)};
    }
    // A caption of the package's own, its words the label's.
    void Caption(const char *label, int x, int y)
    {
        b.Text(label, static_cast<float>(x - 320), static_cast<float>(y - 240), 0);
        b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringLabelHash(bStringHash(label)),
                                         fng::StringFormat(0)};
    }
    // Behind the texts (they lie at depth 1), across the screen.
    std::vector<uint8_t> Chunk()
    {
        b.Image("ENDGAME_PANEL", 1, kPanel, 0, 0, 600, 440, 0);
        b.package.objects.back().data[kPositionZ] = hudpkg::Bits(4.0f);
        return FEPlainPackageChunk(b.package.Write());
    }
};
} // namespace

std::vector<std::vector<uint8_t>> GameWonPackages(const char *font, const char *white)
{
    Screen won("GameWon.fng", font, white);
    won.Caption(kGameWonTitleLabel, kTitleX, kTitleY);
    won.Caption(kGameWonLineLabel, kLineX, kLineY);
    Screen login("RapSheetLogin_ENDGAME.fng", font, white);
    login.Caption(kLoginTitleLabel, kTitleX, kTitleY);
    login.Caption(kLoginLineLabel, kLineX, kLineY);
    Screen login2("RapSheetLogin2_ENDGAME.fng", font, white);
    login2.Caption(kLoginTitleLabel, kTitleX, kTitleY);
    login2.Printed(FEGameWonScreen::kLoginPrompt, kLineX, kLineY);
    Screen statistics("RapSheetMain_ENDGAME.fng", font, white);
    statistics.Caption(kStatisticsTitleLabel, kTitleX, kTitleY);
    statistics.Printed(kHeaderName, 360, kTitleY);
    int y = kFirstRowY;
    for (uint32_t string : kStatistics)
    {
        statistics.Printed(string, kLineX, y);
        y += kRowStep;
    }
    return {won.Chunk(), login.Chunk(), login2.Chunk(), statistics.Chunk()};
}

std::vector<std::pair<uint32_t, std::string>> GameWonLabels()
{
    return {{bStringHash(kGameWonTitleLabel), kGameWonTitle},
            {bStringHash(kGameWonLineLabel), kGameWonLine},
            {bStringHash(kLoginTitleLabel), kLoginTitle},
            {bStringHash(kLoginLineLabel), kLoginLine},
            {bStringHash(kStatisticsTitleLabel), kStatisticsTitle}};
}

bool WriteGameWonDiscFiles(const std::string &dir, std::string *error)
{
    return AppendFrontEndPackages(dir, GameWonPackages("FE_TITLE", "FE_WHITE"), error);
}
} // namespace testsupport
