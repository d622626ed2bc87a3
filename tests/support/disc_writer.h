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
// The start-up vault packs, as written to the disc: "db" ("GLOBAL\ATTRIBUTES.BIN"), "frontend"
// ("GLOBAL\FE_ATTRIB.BIN") and "gameplay" ("GLOBAL\GAMEPLAY.BIN"); empty for another name.
std::vector<uint8_t> StartupVaultPack(const std::string &vault);

// False with a message naming the file when one cannot be written.
bool WriteStartupDisc(const std::string &dir, std::string *error);

// The start-up disc with the quick race on it (support/quick_race_pack.h): its database vault in
// place of the start-up one, and its gameplay pack. Without the front end the race runs with the
// configuration items SkipFE=1 and SkipFERaceID=QuickRaceLayout::kEventID. Its pursuits end as
// `end` chooses (support/city_cops.h).
// The city's sound (support/city_sound.h) with the music's files (support/city_music.h: the music,
// the reverb presets, the common banks and the speech) is on it only when asked for: its bank loads
// lengthen the race's load, which the frame-timed program runs are not yet timed for.
enum class CitySoundOnDisc
{
    kNone,
    kBanksAndMusic,
};
bool WriteQuickRaceStartupDisc(const std::string &dir, std::string *error,
                               CityPursuitEnd end = CityPursuitEnd::kBust,
                               CitySoundOnDisc sound = CitySoundOnDisc::kNone);
// That disc without the city's track files: what the front end reads (the vaults, the global
// bundle), small enough to write inside a test's 16-MB region.
bool WriteQuickRaceFrontEndDisc(const std::string &dir, std::string *error,
                                CityPursuitEnd end = CityPursuitEnd::kBust,
                                CitySoundOnDisc sound = CitySoundOnDisc::kNone);
} // namespace testsupport
