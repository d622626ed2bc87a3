#pragma once
// The circuit race of the synthesised disc: "cr_race" (EventID "cr.1.0"), two laps clockwise
// round the four city blocks between the streets x = 0 and x = 200 and z = 100 and z = 300
// (support/city_writer.h), three AI opponents. The loop is 200 m a side so that traffic finds
// places on it far enough from the camera to come out unseen. It starts on the avenue's inner
// northbound lane at z = 250, a short run before the first corner; the start line (the race's
// finish marker and its gate "cr_race/finishline") lies at z = 258, and a checkpoint gate stands
// just past each corner, across the whole street. An uncounted trigger across the street before
// the first corner, "cr_race/handover", hands the player's car to its AI. The streets x = 100 and
// z = 200 cross the loop's middle and are not the race's. The knockout "ko.1.0"
// (support/city_race_kinds.h) races the same loop (CityLoopRace). It lives in the quick
// race's bin and answers in its script states (support/quick_race_pack.h):
//   "initial"   MStateEnter    cr_setup_enter: the field on the grid and the race's start
//                              cut-scene (support/arrest_scene_writer.h)
//               MNISComplete   cr_scene_done: the start and the countdown once the scene is over,
//                              its 3, 2, 1 and GO heard (support/city_nis_sound.h)
//   "countdown" MCountdownDone cr_countdown_done: the cars launch, each sent to the first gate
//   "racing"    MTriggerEnter  cr_racing_trigger: the gates in their order; a racer's goal is the
//               next gate, one corner on (after the last, the first, over the start line); the
//               start line ends a lap once every gate of it was passed ("NotifyLapFinished"), and
//               after the last lap finishes the racer ("NotifyRaceFinished"), which then drives on
//               round the loop, sent gate to gate uncounted; the results follow once every racer is
//               done. At the hand-over the player's car goes to its AI ("ForceAIControl").
//   "countdown", "racing", "finished"  MRestartRace cr_restart_...: the field back on the grid, the
//               countdown again (QuickRaceGridRestartHandlers)
//
//   QuickRaceDiscFiles(extra, {}, CityRace({"car_a", "car_b", "car_c"}));
//   WriteFile(disc / CityRaceLayout::kPadScript, CityRacePadScript());
//
// The pad script drives the player's car off the grid once the countdown is over (gas held
// through the countdown spins the wheels at the launch), straight up the avenue to the hand-over
// before the first corner: there the race gives it to its AI. Run as
//   citydrive --disc DIR --input DIR/circuit_pads.txt --config SkipFE=1 --config SkipFERaceID=cr.1.0
//       --config SkipFENumAICars=3 ...
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct CityRaceLayout
{
    static constexpr const char *kEventID = "cr.1.0";
    static constexpr const char *kRace = "cr_race";
    static constexpr int kOpponents = 3;
    static constexpr int kLaps = 2;
    static constexpr int kCheckpoints = 4;
    // Simulation metres: the loop's streets, the start and the start line on the west street.
    static constexpr float kWestX = 0.0f, kEastX = 200.0f;
    static constexpr float kSouthZ = 100.0f, kNorthZ = 300.0f;
    static constexpr float kStartX = kWestX + 1.75f; // the inner northbound lane's centre
    static constexpr float kStartZ = 250.0f;
    static constexpr float kLineZ = 258.0f;
    // The corner gates stand this far from each crossing's centre, across the whole street.
    static constexpr float kGateFromCorner = 20.0f;
    static constexpr float kGateWidth = CityLayout::kBetweenBuildings;
    // The hand-over, where the pad script's car goes to its AI: the approach to the first corner.
    static constexpr float kHandOverZ = kNorthZ - kGateFromCorner;
    // A lap along the streets' centre lines, m.
    static constexpr float kLapLength = 2.0f * ((kEastX - kWestX) + (kNorthZ - kSouthZ));
    // The pad script's file on the disc, and the frame its gas goes down: a second after the
    // countdown's end, which the region's sound loads (the common banks, about 7 frames each, and
    // the presets) and the start cut-scene before the countdown hold back to frame 460. Gas held
    // through the countdown spins the wheels at the launch and redlines the engine, which dips
    // the engine's voice.
    static constexpr const char *kPadScript = "circuit_pads.txt";
    static constexpr uint32_t kGasFrame = 520;
    // Rotations (degrees) of headings; a heading is (-sin R, 0, cos R).
    static constexpr float kNorth = 0.0f, kSouth = 180.0f, kWest = 90.0f, kEast = -90.0f;
};

struct RacePlace;
struct RaceDesc;
class GameplayPackWriter;
// A place at simulation (x, z) on the ground, in the stored axes: X is the simulation's z, Y its -x.
RacePlace CityRacePlace(float x, float z, float rotation, float width = 0.0f);
// A race of the kind type (EventIconType) round the loop, laps of it: the start, the start line
// (the finish marker and the trigger name/finishline), the hand-over name/handover and the corner
// gates as the circuit's, the line's and the hand-over's triggers written in the bin's vault; the
// caller adds its opponents and handlers.
RaceDesc CityLoopRace(GameplayPackWriter &pack, const char *name, const char *eventID, const char *type, int laps);

// The race added to the quick race's bin, its opponents driving these car types (one per
// opponent, kOpponents of them).
QuickRaceBinExtra CityRace(const std::vector<std::string> &opponentCarTypes);

// The player's pad: plugged in, the gas held from kGasFrame on, the stick straight.
std::vector<uint8_t> CityRacePadScript();
} // namespace testsupport
