#include "support/city_race_kinds.h"

#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "support/city_race.h"
#include "support/gameplay_pack_writer.h"
#include "support/lua_chunks.h"
#include "support/race_writer.h"
#include "ui/fe_hash.h"

#include <algorithm>
#include <string>
#include <utility>

namespace testsupport
{
namespace
{
using K = CityRaceKindsLayout;
using Q = QuickRaceLayout;

constexpr float kNorth = CityRaceLayout::kNorth;
const char *const kChunk = "city_race_kinds";

// One race of the street: its collection name and event ID, its kind, the start in the inner lane
// and the line across the street at lineZ.
RaceDesc StreetRace(const char *name, const char *eventID, const char *type, float lineZ)
{
    RaceDesc race(name, eventID);
    race.type = type;
    race.photo = kRacePhoto;
    race.raceLength = lineZ - K::kStartZ;
    race.start = CityRacePlace(K::kInnerLaneX, K::kStartZ, kNorth);
    race.finish = CityRacePlace(K::kStreetX, lineZ, kNorth);
    race.children = {std::string(name) + "/finishline"};
    // Not open on a new profile; the kinds the quick race's menus offer open themselves.
    race.initiallyUnlocked = false;
    race.availableQR = false;
    return race;
}

// A marker or trigger (kind: its template) at the place, in the bin's vault.
CollectionDesc &Place(GameplayPackWriter &pack, const std::string &name, const char *kind, const RacePlace &at)
{
    return PlaceCollection(pack, Q::kBinVault, name, kind, at);
}

// A trigger across the street at z, a child of the race.
void StreetGate(GameplayPackWriter &pack, RaceDesc &race, const std::string &name, const char *kind, float z)
{
    Place(pack, name, kind, CityRacePlace(K::kStreetX, z, kNorth, K::kGateWidth));
    if (std::find(race.children.begin(), race.children.end(), name) == race.children.end())
        race.children.push_back(name);
}

void StreetLine(GameplayPackWriter &pack, RaceDesc &race, float z)
{
    StreetGate(pack, race, race.name + "/finishline", "trigger", z);
}

// Rivals named prefix_1 .. prefix_n, each driving its car of rivalCars in turn; with lanes, rival
// i starts abreast of the player at the start line in lane i (a marker prefix_i_start), else on
// the grid behind the player.
std::vector<std::string> Rivals(GameplayPackWriter &pack, const char *prefix, int n,
                                const std::vector<std::string> &rivalCars, const std::vector<float> &lanes = {})
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
    {
        names.push_back(std::string(prefix) + "_" + std::to_string(i + 1));
        const std::string &car = rivalCars.at(static_cast<size_t>(i) % rivalCars.size());
        CollectionDesc &c = pack.Collection("gpcore", names.back().c_str(), "character")
                                .Set("CarType", AttribValue::String(car.c_str()));
        if (static_cast<size_t>(i) < lanes.size())
        {
            const std::string start = names.back() + "_start";
            Place(pack, start, "marker", CityRacePlace(lanes[static_cast<size_t>(i)], K::kStartZ, kNorth));
            c.Set("ForceStartPosition", CollectionKey(start.c_str()));
        }
    }
    return names;
}

// The kind's handlers, prefix_setup_enter and so on, all from the one chunk; kinds name the
// racing state's further messages each answers, and a race whose triggers count for nothing
// answers none of them.
void Handlers(GameplayPackWriter &pack, const RaceDesc &race, const char *prefix,
              const std::vector<std::pair<const char *, uint32_t>> &more = {}, bool triggers = true)
{
    const std::vector<uint8_t> chunk = LuaChunk(kChunk);
    const std::string p(prefix);
    const char *owner = race.name.c_str();
    pack.Handler(Q::kBinVault, (p + "_setup_enter").c_str(), Q::kStateInitial, owner,
                 MStateEnter::_GetKind().GetValue(), chunk);
    pack.Handler(Q::kBinVault, (p + "_countdown_done").c_str(), Q::kStateCountdown, owner,
                 MCountdownDone::_GetKind().GetValue(), chunk);
    if (triggers)
        pack.Handler(Q::kBinVault, (p + "_racing_trigger").c_str(), Q::kStateRacing, owner,
                     MTriggerEnter::_GetKind().GetValue(), chunk);
    for (const auto &[name, kind] : more)
        pack.Handler(Q::kBinVault, (p + "_" + name).c_str(), Q::kStateRacing, owner, kind, chunk);
}

uint32_t TimeExpiredKind()
{
    return MNotifyRaceTimeExpired::_GetKind().GetValue();
}

// The drag strip: the player in the inner lane, the rivals abreast of it in the other three (their
// forced starts), the line at kDragLineZ. A custom drag with fewer opponents takes the first ones.
RaceDesc Drag(GameplayPackWriter &pack, const std::vector<std::string> &rivalCars)
{
    RaceDesc race = StreetRace("dr_race", K::kDragEventID, "drag", K::kDragLineZ);
    race.availableQR = true;
    race.opponents = Rivals(pack, "dr_rival", K::kDragOpponents, rivalCars,
                            {K::kRivalOuterLaneX, K::kLeftLaneX, K::kRivalFarLeftLaneX});
    StreetLine(pack, race, K::kDragLineZ);
    Handlers(pack, race, "dr", {{"engine_blown", MNotifyEngineBlown::_GetKind().GetValue()}});
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "dr");
    return race;
}

// The circuit's loop, three laps, one racer out after each. Its laps are counted as the
// circuit's, by the circuit's own handler; a racer knocked out drives on round the loop uncounted.
RaceDesc Knockout(GameplayPackWriter &pack, const std::vector<std::string> &rivalCars)
{
    RaceDesc race = CityLoopRace(pack, "ko_race", K::kKnockoutEventID, "knockout", K::kKnockoutLaps);
    race.knockoutsPerLap = 1;
    race.opponents = Rivals(pack, "ko_rival", K::kKnockoutOpponents, rivalCars);
    Handlers(pack, race, "ko",
             {{"knocked_out", MNotifyKnockedOut::_GetKind().GetValue()},
              {"race_over_timer", MNotifyTimer::_GetKind().GetValue()}},
             false);
    pack.Handler(Q::kBinVault, "ko_racing_trigger", Q::kStateRacing, race.name.c_str(),
                 MTriggerEnter::_GetKind().GetValue(), LuaChunk("cr_racing_trigger"));
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "ko");
    return race;
}

RaceDesc Tollbooth(GameplayPackWriter &pack)
{
    RaceDesc race = StreetRace("tb_race", K::kTollboothEventID, "tollbooth", K::kTollboothLineZ);
    race.photo = kTollboothPhoto;
    race.availableQR = true;
    race.timeLimit = K::kTollboothTimeLimit;
    StreetLine(pack, race, K::kTollboothLineZ);
    for (int i = 0; i < K::kTollbooths; ++i)
        StreetGate(pack, race, "tb_race/booth" + std::to_string(i + 1), K::kTollboothTemplate, K::kTollboothZ[i]);
    Handlers(pack, race, "tb", {{"time_expired", TimeExpiredKind()}});
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "tb");
    return race;
}

// The speed trap's rivals abreast of the player as the drag's, a lane each for as many as the
// track options offer (a custom race with more than its list repeats the list, and two of the same
// rival would start on one place); fewer take the southbound lanes first.
RaceDesc SpeedTrap(GameplayPackWriter &pack, const std::vector<std::string> &rivalCars)
{
    RaceDesc race = StreetRace("st_race", K::kSpeedTrapEventID, "speedtrap", K::kSpeedTrapLineZ);
    race.availableQR = true;
    race.rankByPoints = true;
    race.overtimePenaltyPerSec = K::kOvertimePenaltyPerSec;
    race.opponents = Rivals(pack, "st_rival", K::kSpeedTrapOpponents, rivalCars,
                            {K::kLeftLaneX, K::kRivalFarLeftLaneX, K::kRivalOuterLaneX});
    StreetLine(pack, race, K::kSpeedTrapLineZ);
    for (int i = 0; i < K::kSpeedTraps; ++i)
        StreetGate(pack, race, "st_race/trap" + std::to_string(i + 1), K::kSpeedTrapTemplate, K::kSpeedTrapZ[i]);
    Handlers(pack, race, "st");
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "st");
    return race;
}

RaceDesc Checkpoint(GameplayPackWriter &pack)
{
    RaceDesc race = StreetRace("cp_race", K::kCheckpointEventID, "checkpointrace", K::kCheckpointLineZ);
    race.timeLimit = K::kCheckpointTimeLimit;
    race.rankByPoints = true;
    for (float z : K::kCheckpointZ)
        race.checkpoints.push_back(CityRacePlace(K::kStreetX, z, kNorth, K::kGateWidth));
    StreetLine(pack, race, K::kCheckpointLineZ);
    Handlers(pack, race, "cp", {{"time_expired", TimeExpiredKind()}});
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "cp");
    return race;
}

// The sprint whose start cut-scene plays before its countdown: the rival beside the player, the
// countdown started once the scene is over.
RaceDesc StartSceneSprint(GameplayPackWriter &pack, const std::vector<std::string> &rivalCars)
{
    RaceDesc race = StreetRace("ss_race", K::kStartSceneEventID, "p2p", K::kStartSceneLineZ);
    race.opponents = Rivals(pack, "ss_rival", 1, rivalCars, {K::kRivalOuterLaneX});
    StreetLine(pack, race, K::kStartSceneLineZ);
    Handlers(pack, race, "ss");
    pack.Handler(Q::kBinVault, "ss_scene_done", Q::kStateInitial, race.name.c_str(),
                 MNISComplete::_GetKind().GetValue(), LuaChunk(kChunk));
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "ss");
    return race;
}

RaceDesc CashGrab(GameplayPackWriter &pack)
{
    RaceDesc race = StreetRace("cg_race", K::kCashGrabEventID, "cashgrab", K::kCashGrabLineZ);
    race.timeLimit = K::kCashGrabTimeLimit;
    race.rankByPoints = true;
    StreetLine(pack, race, K::kCashGrabLineZ);
    for (int i = 0; i < K::kCashBags; ++i)
        StreetGate(pack, race, "cg_race/bag" + std::to_string(i + 1), "moneybag", K::kCashBagZ[i]);
    Handlers(pack, race, "cg", {{"time_expired", TimeExpiredKind()}});
    QuickRaceGridRestartHandlers(pack, race.name.c_str(), "cg");
    return race;
}

// A pursuit for its goal: the tracked pursuit length in seconds (goal), within the time limit;
// texts names the series' texts it shows, handlers the prefix of its handlers (one set a race).
RaceDesc Challenge(GameplayPackWriter &pack, const char *name, const char *eventID, const char *handlers, int texts,
                   float goal, float timeLimit)
{
    RaceDesc race = StreetRace(name, eventID, "challenge", K::kChallengeLineZ);
    race.pursuit = true;
    race.copsInRace = true;
    race.challengeSeries = true;
    // Open in the challenge series from the start.
    race.initiallyUnlocked = true;
    race.localizationTag = texts;
    race.milestone = K::kChallengeMilestone;
    race.threshold = goal;
    race.timeLimit = timeLimit;
    race.forceHeat = 2;
    StreetLine(pack, race, K::kChallengeLineZ);
    Handlers(pack, race, handlers,
             {{"milestone_progress", MNotifyMilestoneProgress::_GetKind().GetValue()},
              {"perp_busted", MPerpBusted::_GetKind().GetValue()},
              {"perp_escaped", MPerpEscaped::_GetKind().GetValue()},
              {"time_expired", TimeExpiredKind()},
              {"race_over_timer", MNotifyTimer::_GetKind().GetValue()}},
             false);
    QuickRaceRestartHandlers(pack, race.name.c_str(), handlers, LuaChunk(kChunk));
    return race;
}

// The attributes the kinds read that the race writer does not declare, and the trigger templates.
void DeclareKinds(GameplayPackWriter &pack)
{
    ClassDesc &cls = pack.Schema().Class("gameplay");
    if (cls.Find("ForceStartPosition") == nullptr)
        cls.Field("ForceStartPosition", "GCollectionKey");
    pack.Template(K::kSpeedTrapTemplate, "trigger");
    pack.Template(K::kTollboothTemplate, "trigger");
    pack.Template("moneybag", "trigger");
    // Each pursuit is judged on its own length, as the career's chase milestones are.
    pack.MilestoneType(K::kChallengeMilestone, 1, true);
}
} // namespace

QuickRaceBinExtra CityRaceKinds(const std::vector<std::string> &rivalCars)
{
    return [rivalCars](GameplayPackWriter &pack, RaceBinDesc &bin)
    {
        DeclareKinds(pack);
        bin.races.push_back(Drag(pack, rivalCars));
        bin.races.push_back(Knockout(pack, rivalCars));
        bin.races.push_back(Tollbooth(pack));
        bin.races.push_back(SpeedTrap(pack, rivalCars));
        bin.races.push_back(Checkpoint(pack));
        bin.races.push_back(CashGrab(pack));
        bin.races.push_back(StartSceneSprint(pack, rivalCars));
        bin.races.push_back(Challenge(pack, "ch_race", K::kChallengeEventID, "ch", K::kChallengeTextNumber,
                                      K::kChallengeGoal, K::kChallengeTimeLimit));
        bin.races.push_back(Challenge(pack, "ch_long_race", K::kLongChallengeEventID, "chl",
                                      K::kLongChallengeTextNumber, K::kLongChallengeGoal, K::kLongChallengeTimeLimit));
        // Listed, so that the quick race's track select finds the kinds its race-mode menu offers.
        for (const char *race : {"dr_race", "ko_race", "tb_race", "st_race"})
            bin.worldRaces.push_back(race);
    };
}

QuickRaceBinExtra ChallengeSeriesBin()
{
    return [](GameplayPackWriter &pack, RaceBinDesc &)
    {
        RaceBinDesc series;
        series.name = "bin_19";
        series.vault = Q::kBinVault; // the races live with the quick race's
        series.binIndex = K::kChallengeSeriesBin;
        series.worldRaces = {"ch_race", "ch_long_race"};
        AddRaceBin(pack, series);
    };
}

std::vector<std::pair<uint32_t, std::string>> RaceKindLabels()
{
    // The time bonus, the hurry warning, knocked out and engine blown are the HUD's and the results'.
    // The track names the quick race's menus show for the races they offer.
    return {{0x2202B5B9, "EARLY"},
            {0x27D2DD45, "GOOD"},
            {0x0598B065, "PERFECT"},
            {0xDF61B3E5, "OVERREV"},
            {FEHashUpper("TRACKNAME_CR_1_0"), "BLOCK CIRCUIT"},
            {FEHashUpper("TRACKNAME_DR_1_0"), "HARBOUR DRAG"},
            {FEHashUpper("TRACKNAME_KO_1_0"), "BLOCK KNOCKOUT"},
            {FEHashUpper("TRACKNAME_TB_1_0"), "HARBOUR TOLL BOOTH"},
            {FEHashUpper("TRACKNAME_ST_1_0"), "HARBOUR SPEED TRAP"},
            // The challenge's name and goal in the challenge series.
            {bStringHash("CHALLENGE_SERIES_DESC_01_HEADER"), "PURSUIT LENGTH"},
            {bStringHash("CHALLENGE_SERIES_DESC_01"), "KEEP THE COPS ON YOUR TAIL"},
            {bStringHash("CHALLENGE_SERIES_DESC_02_HEADER"), "LONG PURSUIT"},
            {bStringHash("CHALLENGE_SERIES_DESC_02"), "KEEP THEM ON YOUR TAIL FOR LONGER"}};
}

QuickRaceBinExtra Both(QuickRaceBinExtra first, QuickRaceBinExtra second)
{
    return [first = std::move(first), second = std::move(second)](GameplayPackWriter &pack, RaceBinDesc &bin)
    {
        if (first)
            first(pack, bin);
        if (second)
            second(pack, bin);
    };
}
} // namespace testsupport
