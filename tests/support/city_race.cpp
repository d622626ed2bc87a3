/*
 * Builds a looping street race and wraps it in a callback that writes it into a gameplay pack and
 * its race bin. Nothing is written until that callback runs: it adds the rivals, has CityLoopRace
 * write the trigger gates and describe the loop, then attaches opponents and script handlers.
 * CityLoopRace leaves those last two to its caller, so another race can share the loop. Places are
 * given in simulation coordinates and converted in CityRacePlace alone.
 */
#include "support/city_race.h"

#include "gameplay/gmessages.h"
#include "support/gameplay_pack_writer.h"
#include "support/lua_chunks.h"
#include "support/race_writer.h"
#include "support/scripted_input_writer.h"

namespace testsupport
{
namespace
{
using C = CityRaceLayout;
using Q = QuickRaceLayout;

// Needs one name per opponent: raising kOpponents alone would still compile and leave null
// entries.
const char *const kRivals[C::kOpponents] = {"cr_rival_1", "cr_rival_2", "cr_rival_3"};

constexpr float kNorth = CityRaceLayout::kNorth, kSouth = CityRaceLayout::kSouth, kWest = CityRaceLayout::kWest,
                kEast = CityRaceLayout::kEast;

// A trigger of the race's across the street at the place, in the bin's vault.
void Gate(GameplayPackWriter &pack, const std::string &name, const RacePlace &at)
{
    PlaceCollection(pack, Q::kBinVault, name, "trigger", at);
}

// Clockwise: north up the west street, east along the north one, south down the east one and west
// along the south one back to the avenue. A gate just past its corner gives a racer sent on to it
// that corner on its route.
std::vector<RacePlace> CornerGates()
{
    const float d = C::kGateFromCorner, w = C::kGateWidth;
    // With the corners at x 0 and 200, z 100 and 300, the gates stand at (20, 300), (200, 280),
    // (180, 100) and (0, 120), in driving order.
    return {CityRacePlace(C::kWestX + d, C::kNorthZ, kEast, w), CityRacePlace(C::kEastX, C::kNorthZ - d, kSouth, w),
            CityRacePlace(C::kEastX - d, C::kSouthZ, kWest, w), CityRacePlace(C::kWestX, C::kSouthZ + d, kNorth, w)};
}

void AddHandlers(GameplayPackWriter &pack)
{
    pack.Handler(Q::kBinVault, "cr_setup_enter", Q::kStateInitial, C::kRace, MStateEnter::_GetKind().GetValue(),
                 LuaChunk("cr_setup_enter"));
    // Loads the same chunk as cr_setup_enter, so an edit to that script affects both handlers.
    pack.Handler(Q::kBinVault, "cr_scene_done", Q::kStateInitial, C::kRace, MNISComplete::_GetKind().GetValue(),
                 LuaChunk("cr_setup_enter"));
    pack.Handler(Q::kBinVault, "cr_countdown_done", Q::kStateCountdown, C::kRace,
                 MCountdownDone::_GetKind().GetValue(), LuaChunk("cr_countdown_done"));
    // The knockout's trigger handler loads this chunk too, so its lap counting has to suit both
    // races.
    pack.Handler(Q::kBinVault, "cr_racing_trigger", Q::kStateRacing, C::kRace, MTriggerEnter::_GetKind().GetValue(),
                 LuaChunk("cr_racing_trigger"));
    QuickRaceGridRestartHandlers(pack, C::kRace, "cr");
}
} // namespace

// The start at x 1.75, z 250 is stored as X 250, Y -1.75; the rotation passes through unchanged.
RacePlace CityRacePlace(float x, float z, float rotation, float width)
{
    RacePlace place;
    place.x = z;
    place.y = -x;
    place.rotation = rotation;
    place.width = width;
    return place;
}

RaceDesc CityLoopRace(GameplayPackWriter &pack, const char *name, const char *eventID, const char *type, int laps)
{
    RaceDesc race(name, eventID);
    race.type = type;
    race.photo = kRacePhoto;
    race.looping = true;
    race.numLaps = laps;
    // The start lies 8 m before the line, so two laps of 800 m make 1608 m.
    race.raceLength = laps * C::kLapLength + (C::kLineZ - C::kStartZ);
    race.start = CityRacePlace(C::kStartX, C::kStartZ, kNorth);
    race.finish = CityRacePlace(C::kWestX, C::kLineZ, kNorth);
    race.checkpoints = CornerGates();
    // The gates below take their names from this list by index, so keep its order.
    race.children = {race.name + "/finishline", race.name + "/handover"};
    Gate(pack, race.children[0], CityRacePlace(C::kWestX, C::kLineZ, kNorth, C::kGateWidth));
    Gate(pack, race.children[1], CityRacePlace(C::kWestX, C::kHandOverZ, kNorth, C::kGateWidth));
    // Open to the quick race: the race-mode menu's circuits and knockouts.
    race.initiallyUnlocked = false;
    race.availableQR = true;
    return race;
}

QuickRaceBinExtra CityRace(const std::vector<std::string> &opponentCarTypes)
{
    return [opponentCarTypes](GameplayPackWriter &pack, RaceBinDesc &bin)
    {
        for (size_t i = 0; i < C::kOpponents; ++i)
        {
            // Throws std::out_of_range when fewer than three car types were given; extra ones are
            // ignored.
            const std::string &car = opponentCarTypes.at(i);
            pack.Collection("gpcore", kRivals[i], "character").Set("CarType", AttribValue::String(car.c_str()));
        }
        RaceDesc race = CityLoopRace(pack, C::kRace, C::kEventID, "circuit", C::kLaps);
        race.opponents.assign(std::begin(kRivals), std::end(kRivals));
        AddHandlers(pack);
        // The bin takes a copy, so the race must be complete by here.
        bin.races.push_back(race);
        bin.worldRaces.push_back(C::kRace);
    };
}

std::vector<uint8_t> CityRacePadScript()
{
    ScriptedInputWriter pads;
    // No release is written after the press, so the gas stays down from frame 520 on.
    pads.Comment("the player's pad: plugged in; after the countdown the gas, held to the hand-over before the first corner")
        .Plug(0, 0)
        .Press(C::kGasFrame, 0, "a");
    return pads.Bytes();
}
} // namespace testsupport
