#pragma once
// The boot flow on the synthesised disc: the three boot movies' packages ("LS_Logo.fng",
// "LS_PSA.fng", "CITY_LS_AttractFMV.fng": a full-screen movie object under the boot movie table's
// hash, named by its resource) and the title splash ("CITY_LS_Splash.fng": a yellow band across
// the screen with the game's name on it and the prompt below, whose start reports
// "INIT_COMPLETE", which lets start through), stored and appended
// to "FRONTEND\FRONTA.BUN"; every package turns its input on and hands accept and start to its
// screen. And the movies: "MOVIES\<name>_ENGLISH_pal.vp6" for "logo", "psa" and "attract_movie",
// each one second (25 frames at 25 a second) of a 32 x 32 picture of four flat quadrants. The
// tutorial movies, "MOVIES\<name>_ENGLISH_pal.vp6" for each name of kTutorialMovieNames, show the
// same quadrants for kTutorialSeconds, turned one place clockwise at each second, so that the
// picture changes while one plays.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
namespace bootdisc
{
constexpr int kMovieFrames = 25;
constexpr int kMovieRate = 25;
constexpr int kMovieSize = 32;
// The quadrants' Y, Cb, Cr: top left, top right, bottom left, bottom right.
constexpr uint8_t kQuadrantYcc[4][3] = {{128, 128, 128}, {200, 128, 128}, {100, 128, 220}, {50, 255, 255}};
constexpr uint8_t kSplashBand[3] = {240, 200, 20};
constexpr int kSplashBandTop = 200; // screen pixels: the band's rows, across the whole width
constexpr int kSplashBandHeight = 80;
// On the band, the game's name (the main menu's title label) in kSplashTitle, kSplashTitleScale
// times the font's size, centred from its top row; under it the prompt the splash screen labels
// (object kSplashPromptObject, label kSplashPromptLabel, kSplashPromptText).
constexpr uint8_t kSplashTitle[3] = {120, 20, 20};
constexpr int kSplashTitleTop = 214;
constexpr float kSplashTitleScale = 3.0f;
constexpr uint8_t kSplashPrompt[3] = {255, 255, 255};
constexpr int kSplashPromptTop = 300;
constexpr uint32_t kSplashPromptObject = 0x4B98C4B9;
constexpr uint32_t kSplashPromptLabel = 0x9BA134FC;
constexpr const char *kSplashPromptText = "PRESS START";
constexpr const char *kMovieNames[3] = {"logo", "psa", "attract_movie"};
constexpr int kTutorialSeconds = 3;
// Second s shows quadrant q in the colours of kQuadrantYcc[TutorialQuadrant(q, s)].
constexpr int TutorialQuadrant(int quadrant, int second)
{
    // Clockwise from the top left: top left, top right, bottom right, bottom left.
    constexpr int kRing[4] = {0, 1, 3, 2}, kPlace[4] = {0, 1, 3, 2};
    return kRing[(kPlace[quadrant] + 4 - second % 4) % 4];
}
constexpr const char *kTutorialMovieNames[6] = {"drag_tutorial",    "speedtrap_tutorial", "tollbooth_tutorial",
                                                "pursuit_tutorial", "bounty_tutorial",    "sprint_tutorial"};
} // namespace bootdisc

// A package that shows one movie full-screen on a movie object known by objectHash, its input on,
// accept and start handed to its screen.
std::vector<uint8_t> MovieScreenPackage(const char *package, const char *movieName, uint32_t objectHash);
// The movie file's bytes.
std::vector<uint8_t> BootMovieFile();
// A tutorial movie's bytes.
std::vector<uint8_t> TutorialMovieFile();
// Writes the tutorial movies under dir; false with error set when one cannot be written.
bool WriteTutorialMovies(const std::string &dir, std::string *error);
// Appends the packages to the bundle (written before) and writes the movies under dir; false with
// error set when a file cannot be read or written.
bool WriteBootDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
