#pragma once
// Writes a small disc that the program starts on: the attribute vault packs of start-up
// ("GLOBAL\ATTRIBUTES.BIN" with the database vault "db", "GLOBAL\FE_ATTRIB.BIN" with the
// front-end vault, "GLOBAL\GAMEPLAY.BIN") and the global bundle B ("GLOBAL\GLOBALB.LZC", the
// sample bundle compressed), built with the vault and bundle writers. Folders are created as
// needed; existing files are replaced.
#include "support/city_cops.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
class VaultSchema;
class VaultDesc;

// The pad's mappings in "db": the players' driving, the front end's and the HUD's ("controller"
// collections), the driving and HUD ones paused with the simulation's input.
void AddPadControls(VaultSchema &schema, VaultDesc &db);

// The start-up vault packs, as written to the disc: "db" ("GLOBAL\ATTRIBUTES.BIN"), "frontend"
// ("GLOBAL\FE_ATTRIB.BIN") and "gameplay" ("GLOBAL\GAMEPLAY.BIN"); empty for another name.
std::vector<uint8_t> StartupVaultPack(const std::string &vault);

// False with a message naming the file when one cannot be written.
bool WriteStartupDisc(const std::string &dir, std::string *error);

// The player's disc: the start-up disc with the whole synthesised world on it, the one that ./run,
// the program tests, the replay tests and the benchmark start from. The quick race
// (support/quick_race_pack.h, its database vault in place of the start-up one, and its gameplay
// pack) and the circuit race (support/city_race.h, its pad script as CityRaceLayout::kPadScript)
// in the city with its sections, cars and skins, traffic and police (its pursuits end as `end`
// chooses, support/city_cops.h); the front end's packages and the racers' names, the HUDs, the
// movies, the memory card's files; and the city's sound (support/city_sound.h with the music, the
// common banks and the speech of support/city_music.h). Without the front end a race runs with the
// configuration items SkipFE=1 and SkipFERaceID=QuickRaceLayout::kEventID.
bool WriteQuickRaceStartupDisc(const std::string &dir, std::string *error, CityPursuitEnd end = CityPursuitEnd::kBust);
// The front end's pad script on the player's disc: the pad plugged in, the boot flow's movies
// played out, and start pressed on the title splash, which goes on to the main menu.
constexpr const char *kFrontEndPadScript = "front_end_pads.txt";
std::vector<uint8_t> FrontEndPadScript();
// The free-roam pursuit's pad script on the player's disc (SkipFE=1 without a race, SkipFEMaxCops
// and SkipFETrafficDensity): the player waits at the crossing, goes flat out up the avenue past a
// patrol, brakes and rolls on, then stops on the avenue, where the cops that chase the speeding
// bust it.
constexpr const char *kPursuitPadScript = "pursuit_pads.txt";
std::vector<uint8_t> PursuitPadScript();
// That disc without the city's track files and the sound's files: what the front end reads (the
// vaults, the global bundle), small enough to write inside a test's 16-MB region.
bool WriteQuickRaceFrontEndDisc(const std::string &dir, std::string *error, CityPursuitEnd end = CityPursuitEnd::kBust);
} // namespace testsupport
