#pragma once
// The screens of the beaten game, appended to the front end's bundle: "GameWon.fng" (its title and
// line over a panel), the mock log-in to the rap sheet "RapSheetLogin_ENDGAME.fng" (its prompt) and
// "RapSheetLogin2_ENDGAME.fng" (the log-in line the screen prints, "> NAME"), and the final
// statistics "RapSheetMain_ENDGAME.fng" (the title and one row a figure, each printed by the screen
// with its label's format, the rap sheet's figures' labels). Accept on any of them answers
// "EXIT_COMPLETE", on which the screen goes on to the next of the sequence. The credits between
// them are the options menu's "Credits.fng". All in the title font's capitals; the places are
// below, for the program tests that read the frames.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
namespace gamewondisc
{
// Screen pixels from the top left (640 x 480): each screen's title, its first line below it, and
// the statistics' rows from kFirstRowY, kRowStep apart (the case file first, then the name).
constexpr int kTitleX = 80, kTitleY = 80;
constexpr int kLineX = 80, kLineY = 140;
constexpr int kFirstRowY = 140, kRowStep = 26;
constexpr uint8_t kPanel[3] = {20, 20, 60};
constexpr const char *kGameWonTitle = "THE CITY IS YOURS";
constexpr const char *kGameWonLine = "EVERY RIVAL ON THE LIST BEATEN";
constexpr const char *kLoginTitle = "RAP SHEET LOG IN";
constexpr const char *kLoginLine = "CONNECTING TO THE POLICE NETWORK";
constexpr const char *kStatisticsTitle = "FINAL STATISTICS";
} // namespace gamewondisc

// The packages, each a plain package chunk.
std::vector<std::vector<uint8_t>> GameWonPackages(const char *font, const char *white);

// The screens' texts by label hash: their titles and lines.
std::vector<std::pair<uint32_t, std::string>> GameWonLabels();

// Appends the packages to "FRONTEND\FRONTA.BUN" (written before); false with error set when it
// cannot be read or written.
bool WriteGameWonDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
