#pragma once
// The options screens' share of the synthesised front end: the packages "MainMenu_Sub.fng" (the
// options menu's icon carousel, its exit "FORWARD" answering "EXIT_COMPLETE"), "Options.fng" (nine
// rows of a settings page: a name and a value string each; accept leaves it keeping the changes), "UI_OptionsController.fng",
// "Credits.fng" (the model line "CreditsArea", a cue every half second, each line shown at the
// model's place for its roll and then deleted) and "Mel_vix_Jukebox.fng" (four rows), all in the title font; the
// labels the gameplay page shows; and the credits file ("CREDITS\UK_ENGLISH.TXT"). The places are
// below, for the program tests that read the frames.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
class ChunkWriter;
class LanguageChunkWriter;

namespace optionsdisc
{
// Screen pixels (640 x 480 from the top left).
constexpr int kRowNameX = 60;
constexpr int kRowValueX = 400;
constexpr int kFirstRowY = 100;
constexpr int kRowStep = 30;
// A credit line's place and how long it shows.
constexpr int kCreditX = 60;
constexpr int kCreditY = 420;
constexpr int kCreditRollMs = 1000;
constexpr int kCreditCueMs = 500;
} // namespace optionsdisc

// The packages, appended to the front end's bundle (each 4-aligned).
void AppendOptionsPackages(ChunkWriter &bundle, const char *fontName);
// The labels of the options menu and the gameplay page, in the title font's capitals.
void AddOptionsLabels(LanguageChunkWriter &labels);
bool WriteCreditsFile(const std::filesystem::path &root, std::string *error);
} // namespace testsupport
