#pragma once
// The rap sheet's screens as the synthesised disc carries them in the front end's bundle: the two
// login packages, the index with its six page buttons, the summary, the infractions, the
// vehicles, the cost to state, the top evaded pursuits with their five rows, the pursuit detail,
// the rankings with their ten rows and the ladder of one statistic, whose bar lights the player's
// row as the screen names it. Each package prints the
// case-file line and its page's figures in a column from the top left, the page's title above,
// over a panel of the rap sheet's colour (RapSheetLayout). The login packages leave by themselves
// kLoginTicks after they start; the pages leave on back, the index and the rankings also on a
// button pressed. Also the labels the pages print with and the story movie the career plays once
// as it reaches the rap sheet.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct RapSheetLayout
{
    static constexpr uint8_t kPanel[3] = {40, 50, 90};
    static constexpr float kPanelW = 600.0f, kPanelH = 440.0f;
    // Rows by their top left, in package pixels of the 640 x 480 frame.
    static constexpr float kTextX = 40.0f, kValueX = 330.0f;
    static constexpr float kTitleY = 30.0f, kFirstRowY = 60.0f, kRowStep = 18.0f;
    // The bar behind the player's row of a ladder.
    static constexpr uint8_t kPlayerRowRGB[3] = {60, 75, 135};
    // The shadow behind a line the screen prints twice (a column head, a column's sum).
    static constexpr uint8_t kShadowRGB[3] = {15, 20, 40};
    // The login packages' time on screen (ticks, 1200 a second).
    static constexpr uint32_t kLoginTicks = 1800;
    static constexpr const char *kStoryMovie = "storyfmv_rap30";
};

class VaultSchema;
class VaultDesc;

// The "frontend" data the rap sheet reads: the summary's verdict thresholds
// ("rapsheet_summary_strings": 0, 5, 10, 20, 40 infractions) and, for each of the ten pursuit
// statistics, the ladder of the career ("cops_involved") and of the best pursuit
// ("cops_involved_in_pursuit"): 15 thresholds, place i (from 0) at step x (15 - i), held by the
// disc's two rivals in turn (15, 14, 15, ...). Steps, career / best pursuit: pursuit length 40 / 16
// s, cops 1 / 1, damaged 1 / 1, destroyed 1 / 1, spike strips 1 / 1, road blocks 1 / 1,
// helicopters 2 / 2, cost to state 5000 / 2000, infractions 1 / 1, bounty 1000 / 500. So a value v
// ranks 16 - min(15, v / step) (unranked below one step).
struct RapSheetLadderStep
{
    const char *statistic;
    float career, pursuit;
};
constexpr RapSheetLadderStep kRapSheetLadderSteps[] = {
    {"pursuit_length", 40.0f, 16.0f}, {"cops_involved", 1.0f, 1.0f},      {"cops_damaged", 1.0f, 1.0f},
    {"cops_destroyed", 1.0f, 1.0f},   {"tire_spikes_dodged", 1.0f, 1.0f}, {"roadblocks_dodged", 1.0f, 1.0f},
    {"helis_involved", 2.0f, 2.0f},   {"cost_to_state", 5000.0f, 2000.0f}, {"total_infractions", 1.0f, 1.0f},
    {"bounty", 1000.0f, 500.0f}};
void AddRapSheetAttributes(VaultSchema &schema, VaultDesc &db);

// Each page's package name and its plain package chunk.
std::vector<std::pair<std::string, std::vector<uint8_t>>> RapSheetPackages(const char *fontName,
                                                                           const char *whiteTexture);
std::vector<std::pair<uint32_t, std::string>> RapSheetLabels();
} // namespace testsupport
