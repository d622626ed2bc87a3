#pragma once
// The quick race that the race-flow scenario and the headless program run: one point-to-point
// race "qr_race" (EventID "qr.1.0") on a straight road north along +z at x = 0, with its start
// marker, two checkpoint gates, a finish marker and a finish-line gate (the race's child
// "qr_race/finishline"), and two AI opponents ("qr_rival_a", "qr_rival_b") driving "qr_opponent"
// (or the cars a disc's QuickRaceCarSet names).
// Its script states, all Lua compiled by luac5.1 at build time:
//   "initial"   MStateEnter   qr_setup_enter: SetRaceActivity, InitRacers, WarpPlayerToTrigger,
//                             StartRace, SetAllStaging, EShowRaceCountdown, then "countdown"
//   "countdown" MCountdownDone qr_countdown_done: the timers start, the cars launch, each racer
//                             sent to the first gate, then "racing"
//   "racing"    MTriggerEnter qr_racing_trigger: NotifyCheckpointReached (gates counted from 1)
//                             and the racer sent on to the next gate or the finish line, or at the
//                             finish line NotifyRaceFinished and, for the player, EnterPostRaceFlow
//   "countdown", "racing", "finished"  MRestartRace qr_restart_...: the racers back on the grid
//                             where the set-up kept them, the countdown again
//
//   std::unique_ptr<AIScenario> s = std::make_unique<AIScenario>(WideRoadMap(), QuickRaceCars(),
//       [&](VaultSchema &schema, VaultDesc &db) { gameplay = AddQuickRace(schema, db); });
//   mem.Put("GLOBAL/GAMEPLAY.BIN", gameplay.pack);               // then GManager::Init as start-up does
//
// The gameplay vaults are compiled on the schema given, after whatever it holds, so that their
// attribute types index the one database that "db" carries. QuickRaceDiscFiles() is the whole
// attribute and gameplay content of a disc for that race (the cars' collision bounds and the
// road are loaded apart, as the world's data).
#include "support/car_writer.h"
#include "support/city_writer.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
// The licensed music's path event of the first song of the disc's jukebox; song s has this + s.
constexpr int32_t kCitySongEvent = 0x01A00000;

struct QuickRaceLayout
{
    static constexpr const char *kEventID = "qr.1.0";
    static constexpr const char *kRace = "qr_race";
    static constexpr const char *kPlayerCar = "qr_player";
    static constexpr const char *kOpponentCar = "qr_opponent";
    static constexpr int kOpponents = 2;
    // What every car of the stock costs, at the car lot too.
    static constexpr int kStockCarCost = 30000;
    static constexpr int kCheckpoints = 2;
    // Simulation metres along +z at x = 0, on the ground (y 0).
    static constexpr float kStartZ = 40.0f;
    static constexpr float kCheckpointZ[kCheckpoints] = {150.0f, 250.0f};
    static constexpr float kFinishZ = 350.0f;
    static constexpr float kGateWidth = CityLayout::kBetweenBuildings; // m across the avenue
    // The bin's vault and the race template's script states, which other races of the bin share.
    static constexpr const char *kBinVault = "qrbin";
    // The bin's number: the first the quick race's track select lists, apart from the career's bins
    // (16 down to the last rival's 1) and the challenge series' 19, since a career in a bin of the
    // same number found this bin in its place.
    static constexpr int kBinNumber = 21;
    static constexpr const char *kStateInitial = "qr_st_initial";
    static constexpr const char *kStateCountdown = "qr_st_countdown";
    static constexpr const char *kStateRacing = "qr_st_racing";
    static constexpr const char *kStateFinished = "qr_st_finished";
};

// The player's car and the opponents' car (flagged "RandomOpponent").
std::vector<CarDesc> QuickRaceCars();

struct QuickRaceGameplay
{
    std::vector<uint8_t> pack; // "GLOBAL\GAMEPLAY.BIN"
    std::vector<uint8_t> lzc;  // "GLOBAL\GAMEPLAY.LZC"
};

class GameplayPackWriter;
struct RaceBinDesc;
// Adds further races to the quick race's bin before the bin is written: their collections and
// handlers go in kBinVault, and their handlers answer in the shared script states.
using QuickRaceBinExtra = std::function<void(GameplayPackWriter &pack, RaceBinDesc &bin)>;

// The restart of a race of the bin owned by owner, chosen on the pause menu in its countdown, while
// racing or after it: handlers prefix_restart_countdown, prefix_restart_racing and prefix_restart_finished,
// each the function of its own name in chunk, answer MRestartRace in those states.
void QuickRaceRestartHandlers(GameplayPackWriter &pack, const char *owner, const std::string &prefix,
                              const std::vector<uint8_t> &chunk);
// The same handlers from the shared chunk that restarts a race with its field on the grid
// (tests/gameplay/lua/race_restart.lua, which names the prefixes it answers): each car back at
// the start its set-up kept, the race's counts cleared, the countdown again.
void QuickRaceGridRestartHandlers(GameplayPackWriter &pack, const char *owner, const std::string &prefix);

// Declares the gameplay classes (and the car attribute "RandomOpponent") on the schema, exports
// "gameplay" and "milestonetypes" in db, and gives the gameplay pack and its twin built on it.
// rivalCars names the car of each rival in turn ("qr_opponent" for those it does not name); races
// adds the bin's further races (the disc's circuit race).
QuickRaceGameplay AddQuickRace(VaultSchema &schema, VaultDesc &db, const std::vector<std::string> &rivalCars = {},
                               const QuickRaceBinExtra &races = {});

// The cars of a disc's race: the vehicle records (empty: QuickRaceCars()) and the rivals' cars.
struct QuickRaceCarSet
{
    std::vector<CarDesc> cars;
    std::vector<std::string> rivalCars;
};

// One file of a disc: its path below the disc's root ("GLOBAL/ATTRIBUTES.BIN") and its bytes.
using DiscFile = std::pair<std::string, std::vector<uint8_t>>;

// "GLOBAL/ATTRIBUTES.BIN" (the vault "db": the simulation's "system" collection, the cars, the
// road surfaces, the racers' AI record and the gameplay classes), "GLOBAL/FE_ATTRIB.BIN" (the vault
// "frontend"), "GLOBAL/GAMEPLAY.BIN" and "GLOBAL/GAMEPLAY.LZC", every class laid out as the
// generated classes expect. more adds the caller's own classes and collections to "db" after the
// race's (other start-up vaults may depend on them).
// races adds the bin's further races (the disc's circuit race).
std::vector<DiscFile> QuickRaceDiscFiles(const SimHarness::Extra &more = {}, const QuickRaceCarSet &cars = {},
                                         const QuickRaceBinExtra &races = {});

// Writes those files below dir; false with a message naming the file when one cannot be written.
bool WriteQuickRaceDisc(const std::string &dir, std::string *error);
} // namespace testsupport
