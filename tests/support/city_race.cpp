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

const char *const kLine = "cr_race/finishline";
const char *const kHandOver = "cr_race/handover";
const char *const kRivals[C::kOpponents] = {"cr_rival_1", "cr_rival_2", "cr_rival_3"};

constexpr float kNorth = CityRaceLayout::kNorth, kSouth = CityRaceLayout::kSouth, kWest = CityRaceLayout::kWest;

RaceDesc Race()
{
    RaceDesc race(C::kRace, C::kEventID);
    race.type = "circuit";
    race.photo = kRacePhoto;
    race.looping = true;
    race.numLaps = C::kLaps;
    race.raceLength = C::kLaps * C::kLapLength + (C::kLineZ - C::kStartZ);
    race.opponents.assign(std::begin(kRivals), std::end(kRivals));
    race.start = CityRacePlace(C::kStartX, C::kStartZ, kNorth);
    race.finish = CityRacePlace(C::kWestX, C::kLineZ, kNorth);
    race.checkpoints = CityRaceCornerGates(C::kWestX, C::kEastX, C::kSouthZ, C::kNorthZ, true);
    race.children = {kLine, kHandOver};
    // Open to the quick race: the race-mode menu's circuits.
    race.initiallyUnlocked = false;
    race.availableQR = true;
    return race;
}

void AddHandlers(GameplayPackWriter &pack)
{
    pack.Handler(Q::kBinVault, "cr_setup_enter", Q::kStateInitial, C::kRace, MStateEnter::_GetKind().GetValue(),
                 LuaChunk("cr_setup_enter"));
    pack.Handler(Q::kBinVault, "cr_scene_done", Q::kStateInitial, C::kRace, MNISComplete::_GetKind().GetValue(),
                 LuaChunk("cr_setup_enter"));
    pack.Handler(Q::kBinVault, "cr_countdown_done", Q::kStateCountdown, C::kRace,
                 MCountdownDone::_GetKind().GetValue(), LuaChunk("cr_countdown_done"));
    pack.Handler(Q::kBinVault, "cr_racing_trigger", Q::kStateRacing, C::kRace, MTriggerEnter::_GetKind().GetValue(),
                 LuaChunk("cr_racing_trigger"));
    QuickRaceGridRestartHandlers(pack, C::kRace, "cr");
}
} // namespace

RacePlace CityRacePlace(float x, float z, float rotation, float width)
{
    RacePlace place;
    place.x = z;
    place.y = -x;
    place.rotation = rotation;
    place.width = width;
    return place;
}

// Clockwise: north up the west street, east along the north one, south down the east one and west
// along the south one back to the avenue. A gate just past its corner gives a racer sent on to it
// that corner on its route.
std::vector<RacePlace> CityRaceCornerGates(float westX, float eastX, float southZ, float northZ, bool firstPast)
{
    const float d = C::kGateFromCorner, w = C::kGateWidth;
    const RacePlace first = firstPast ? CityRacePlace(westX + d, northZ, C::kEast, w)
                                      : CityRacePlace(westX, northZ - d, kNorth, w);
    return {first, CityRacePlace(eastX, northZ - d, kSouth, w), CityRacePlace(eastX - d, southZ, kWest, w),
            CityRacePlace(westX, southZ + d, kNorth, w)};
}

QuickRaceBinExtra CityRace(const std::vector<std::string> &opponentCarTypes)
{
    return [opponentCarTypes](GameplayPackWriter &pack, RaceBinDesc &bin)
    {
        for (size_t i = 0; i < C::kOpponents; ++i)
        {
            const std::string &car = opponentCarTypes.at(i);
            pack.Collection("gpcore", kRivals[i], "character").Set("CarType", AttribValue::String(car.c_str()));
        }
        const RacePlace line = CityRacePlace(C::kWestX, C::kLineZ, kNorth, C::kGateWidth);
        pack.Collection(Q::kBinVault, kLine, "trigger")
            .Set("Position", AttribValue::Of(UMath::Vector3{line.x, line.y, line.z}))
            .Set("Rotation", line.rotation)
            .Set("Width", line.width);
        const RacePlace handOver = CityRacePlace(C::kWestX, C::kHandOverZ, kNorth, C::kGateWidth);
        pack.Collection(Q::kBinVault, kHandOver, "trigger")
            .Set("Position", AttribValue::Of(UMath::Vector3{handOver.x, handOver.y, handOver.z}))
            .Set("Rotation", handOver.rotation)
            .Set("Width", handOver.width);
        AddHandlers(pack);
        bin.races.push_back(Race());
        bin.worldRaces.push_back(C::kRace);
    };
}

std::vector<uint8_t> CityRacePadScript()
{
    ScriptedInputWriter pads;
    pads.Comment("the player's pad: plugged in; after the countdown the gas, held to the hand-over before the first corner")
        .Plug(0, 0)
        .Press(C::kGasFrame, 0, "a");
    return pads.Bytes();
}
} // namespace testsupport
