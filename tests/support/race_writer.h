#pragma once
// Adds race bins and their races to a gameplay-pack description, with every attribute the race
// parameters read, on the gameplay-pack writer:
//
//   testsupport::GameplayPackWriter pack;
//   testsupport::RaceBinDesc bin{"bin_1", "bin1", 1};
//   testsupport::RaceDesc race("race_a", "1.2.0");      // collection name and EventID
//   race.type = "circuit";
//   race.opponents = {"char_a", "char_b"};               // character collections, made when new
//   race.checkpoints = {{10, 0, 0, 90.0f}};              // x, y, z, rotation: trigger collections
//   bin.races.push_back(race);
//   testsupport::AddRaceBin(pack, bin);                  // declares the race attributes once
//
// A bin is a "race_bin" collection in "gpcore" whose own vault is bin.vault; its races live in
// that vault under the template "race" (or under race.parent), each with its own vault when
// race.vault is set (its markers and triggers then live there, else in the bin's vault). The
// markers are "<race>_start", "<race>_finish", "<race>_rstart" and "<race>_rfinish" (the reverse
// ones), "<race>_cp<i>" (triggers), "<race>_sc<i>" (with their chances under the keys 0x4EFB950A
// and 0x16FABA11) and "<race>_ex<i>" (markers). The characters (and "character_smart") are
// "character" collections in "gpcore". Positions are stored (world-data) axes, rotations degrees.
#include "support/gameplay_pack_writer.h"

#include <string>
#include <vector>

namespace testsupport
{
struct RacePlace
{
    float x = 0.0f, y = 0.0f, z = 0.0f; // stored axes
    float rotation = 0.0f;              // degrees
    float width = 0.0f;                 // m across a trigger's direction ("Width"); 0 leaves it unset
};

struct RaceShortcut
{
    RacePlace place;
    float lowSkillChance = 0.0f;
    float highSkillChance = 0.0f;
};

// The photo-finish card's photos (a race's PostRaceScreenTexture), all in the disc's photo pack:
// the toll booth's, which the card knows by that name (spelt so) and answers with its booth card,
// the boss rival's, and every other race's.
constexpr const char *kTollboothPhoto = "PHOTOFINISH_TOOBOOTH";
constexpr const char *kRivalPhoto = "PHOTOFINISH_RIVAL";
constexpr const char *kRacePhoto = "PHOTOFINISH_SPRINT";

struct RaceDesc
{
    RaceDesc() = default;
    RaceDesc(const char *collectionName, const char *eventId) : name(collectionName), eventID(eventId) {}

    std::string name;
    std::string eventID;
    std::string vault;        // the race's own vault; none when empty
    std::string parent;       // the race's parent collection; "race" when empty
    std::string type = "p2p"; // EventIconType
    std::string region;       // "" leaves Region unset
    std::string milestone;    // MilestoneName
    std::string photo;        // PostRaceScreenTexture; "" leaves it unset
    int numLaps = 1;
    int localizationTag = 0;
    float raceLength = 0.0f; // m
    float cash = 0.0f;
    int reputation = 0;
    float rivalBest = 0.0f; // s
    float threshold = 0.0f; // ThreshholdValue
    float timeOfDay = 0.5f; // TOD
    int trafficLevel = 0;
    int difficulty = 50; // DifficultyLevel
    int copDensity = 0;
    int knockoutsPerLap = 0;
    float timeLimit = 0.0f; // s
    float overtimePenaltyPerSec = 0.0f; // points; 0 leaves OvertimePenaltyPerSec unset
    float initialPlayerSpeed = 0.0f;    // m/s; 0 leaves InitialPlayerSpeed unset
    float startPercent = 0.0f;          // 0 to 1 of the race behind the start; 0 leaves StartPercent unset
    float maxHeat = 0.0f;
    int forceHeat = 0;
    int forceTrafficDensity = 0;
    std::vector<std::string> opponents;
    std::vector<std::string> unlockRaces;      // race collection names (UnlockRaces)
    std::vector<std::string> rewardsForWinner; // upgrade names, as keys (RewardsForWinner)
    std::vector<RacePlace> checkpoints;
    std::vector<RaceShortcut> shortcuts;
    std::vector<RacePlace> exemptions;
    std::vector<std::string> barriers; // a leading "*" means flipped
    std::vector<std::string> children; // collection names (Children), described by the caller
    RacePlace start;
    bool hasFinish = true;
    RacePlace finish;
    bool hasReverse = false; // "racestartReverse" and "racefinishReverse" markers
    RacePlace reverseStart, reverseFinish;
    // Flags (bools).
    bool copsInRace = false, scriptedCops = false, availableQR = true, availableOnline = false,
         initiallyUnlocked = false, dday = false, boss = false, markerRace = false, pursuit = false, looping = false,
         rankByPoints = false, rankByDistance = false, neverQR = false, challengeSeries = false, collectors = false,
         catchUp = false, rollingStart = false, checkpointsVisible = false, epicPursuit = false;
    bool noPostRaceScreen = false; // set only when true (NoPostRaceScreen)
};

struct RaceBinDesc
{
    std::string name;
    std::string vault;
    int binIndex = 0;
    std::vector<RaceDesc> races;
    std::vector<std::string> worldRaces;      // race collection names (WorldRaces)
    std::vector<std::string> bossRaces;       // (BossRaces)
    std::vector<std::string> baselineUnlocks; // collection names (BaselineUnlocks)
    std::vector<std::string> barriers;        // a leading "*" means flipped
    float baseOpenWorldHeat = 0.0f, maxOpenWorldHeat = 0.0f, scaleOpenWorldHeat = 0.0f;
    int requiredBounty = 0, requiredChallenges = 0, requiredRacesWon = 0;
};

// Declares every race and bin attribute in the pack's gameplay class (once per pack) and the
// character "character_smart".
// A marker or trigger collection (kind: its template) named name in the vault, at the place: its
// position, rotation and, where the place has one, width.
CollectionDesc &PlaceCollection(GameplayPackWriter &pack, const char *vault, const std::string &name, const char *kind,
                                const RacePlace &at);

void DeclareRaceFields(GameplayPackWriter &pack);
// Adds the bin, its races, their markers and their characters.
void AddRaceBin(GameplayPackWriter &pack, const RaceBinDesc &bin);
} // namespace testsupport
