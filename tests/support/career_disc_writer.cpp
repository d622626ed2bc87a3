#include "support/career_disc_writer.h"

#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "menus/in_game_screens_entry.h"
#include "support/boot_disc_writer.h"
#include "support/city_cars.h"
#include "support/city_race.h"
#include "support/customize_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/hud_package_builder.h"
#include "support/ice_writer.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fengine.h"
#include "support/gameplay_pack_writer.h"
#include "support/lua_chunks.h"
#include "support/race_writer.h"
#include "support/render_writer.h"

#include <cstdio>
#include <tuple>
#include <filesystem>

namespace testsupport
{
const std::vector<CareerRivalBin> &CareerLadder()
{
    using C = CityCareerLayout;
    constexpr float W = C::kStreetX, E = C::kEastStreetX;
    // Each bin from 13 on asks for one more milestone's bounty than the bin before it, which its own
    // chase milestone pays, and a chase 2 s longer; from bin 8 on, both of its events won.
    constexpr const char *kChase = C::kChaseMilestoneType;
    constexpr int kB = C::kMilestoneBounty;
    // From bin 13 to bin 2 the events are a mix of the kinds.
    using K = CareerEventKind;
    static const std::vector<CareerRivalBin> ladder = {
        {C::kFirstRivalBin, "MARA VOSS", "VOSS", "THE RED COUPE", "RUNS THE DOCKS AFTER DARK", "BEAT VOSS DOWNTOWN",
         "HANDLING", 2, {W, E}, {"WEST SIDE", "EAST SIDE"}, "VOSS RUN", C::kBin15RacesWon, 0, 0, C::kMilestoneType,
         C::kMilestoneGoal, kB},
        {C::kSecondRivalBin, "DEX HOLLOW", "HOLLOW", "THE BLUE SEDAN", "NEVER LOST A STREET RACE", "OUTRUN HOLLOW",
         "TOP SPEED", 1, {E}, {"HARBOUR"}, "HOLLOW RUN", C::kBin14RacesWon, C::kBin14Challenges, C::kBin14Bounty,
         kChase, C::kBin14ChaseGoal, kB},
        {13, "KAI MORROW", "MORROW", "THE GREY HATCH", "OWNS THE NIGHT MARKET LOOP", "CATCH MORROW", "CORNERING", 1,
         {W}, {"NIGHT MARKET"}, "MORROW RUN", 1, 1, 2 * kB, kChase, 10.0f, kB, {K::kTollbooth}},
        {12, "RENA SOLIS", "SOLIS", "THE WHITE WAGON", "WON THE HARBOUR CUP TWICE", "BEAT SOLIS TO THE PIER",
         "LAUNCH", 1, {E}, {"THE PIER"}, "SOLIS RUN", 1, 1, 3 * kB, kChase, 12.0f, kB, {K::kSpeedTrap}},
        {11, "OTTO BRANDT", "BRANDT", "THE BLACK COUPE", "BUILDS HIS OWN ENGINES", "OUTLAST BRANDT", "ENGINE", 1,
         {W}, {"FOUNDRY ROW"}, "BRANDT RUN", 1, 1, 4 * kB, kChase, 14.0f, kB, {K::kSprint}},
        {10, "JUNE PARK", "PARK", "THE YELLOW ROADSTER", "NEVER BRAKES BEFORE A BEND", "STAY AHEAD OF PARK", "NERVE",
         1, {E}, {"SWITCHBACK"}, "PARK RUN", 1, 1, 5 * kB, kChase, 16.0f, kB, {K::kTollbooth}},
        {9, "LEO VANCE", "VANCE", "THE SILVER SEDAN", "RAN THE DOCKS BEFORE VOSS", "TAKE VANCE DOWN", "CONSISTENCY",
         1, {W}, {"DRY DOCK"}, "VANCE RUN", 1, 1, 6 * kB, kChase, 18.0f, kB, {K::kSpeedTrap}},
        {8, "NIA CROSS", "CROSS", "THE RED ROADSTER", "TWO YEARS UNBEATEN UPTOWN", "CROSS THE LINE FIRST",
         "ACCELERATION", 2, {W, E}, {"UPTOWN", "MIDTOWN"}, "CROSS RUN", 2, 1, 7 * kB, kChase, 20.0f, kB,
         {K::kSprint, K::kTollbooth}},
        {7, "SAUL REYES", "REYES", "THE GREEN COUPE", "KNOWS EVERY SHORTCUT IN TOWN", "OUTRUN REYES", "ROUTES", 2,
         {W, E}, {"BACK STREETS", "THE CUT"}, "REYES RUN", 2, 1, 8 * kB, kChase, 22.0f, kB,
         {K::kSpeedTrap, K::kSprint}},
        {6, "TESS HARLOW", "HARLOW", "THE ORANGE HATCH", "LOST HER LICENCE AT SIXTEEN", "BEAT HARLOW CLEAN",
         "BRAKING", 2, {W, E}, {"RED LIGHTS", "NO BRAKES"}, "HARLOW RUN", 2, 1, 9 * kB, kChase, 24.0f, kB,
         {K::kTollbooth, K::kSpeedTrap}},
        {5, "IVAN ROOK", "ROOK", "THE BLUE COUPE", "THE POLICE NEVER CAUGHT HIM", "BEAT ROOK", "ESCAPES", 2, {W, E},
         {"CLEAN GETAWAY", "ROADBLOCK"}, "ROOK RUN", 2, 1, 10 * kB, kChase, 26.0f, kB, {K::kSprint, K::kTollbooth}},
        {4, "LENA MARSH", "MARSH", "THE PURPLE SEDAN", "RACES ONLY FOR PINK SLIPS", "TAKE THE SLIP FROM MARSH",
         "GRIP", 2, {W, E}, {"PINK SLIP", "HIGH STAKES"}, "MARSH RUN", 2, 1, 11 * kB, kChase, 28.0f, kB,
         {K::kSpeedTrap, K::kSprint}},
        {3, "COLE DRAKE", "DRAKE", "THE GOLD COUPE", "HOLDS THE CITY SPEED RECORD", "OUTPACE DRAKE", "TOP SPEED", 2,
         {W, E}, {"FLAT OUT", "REDLINE"}, "DRAKE RUN", 2, 1, 12 * kB, kChase, 30.0f, kB,
         {K::kTollbooth, K::kSpeedTrap}},
        {2, "ZARA QUINN", "QUINN", "THE BLACK ROADSTER", "SECOND ONLY TO THE KING", "BEAT QUINN", "RACECRAFT", 2,
         {W, E}, {"SECOND CITY", "LAST BUT ONE"}, "QUINN RUN", 2, 1, 13 * kB, kChase, 32.0f, kB,
         {K::kSprint, K::kSpeedTrap}},
        {C::kLastRivalBin, "RAY KINGSTON", "KINGSTON", "THE WHITE SUPERCAR", "TOP OF THE LIST FOR SIX YEARS",
         "DETHRONE KINGSTON", "EVERYTHING", 2, {W, E}, {"THE CROWN", "LONG NIGHT"}, "KINGSTON RUN", 2, 1, 14 * kB,
         kChase, 34.0f, kB},
    };
    return ladder;
}

float CareerEventStartZ(const CareerRivalBin &rung, int event)
{
    using C = CityCareerLayout;
    const bool firstRival = rung.bin == C::kFirstRivalBin;
    if (rung.eventStreets[event] == C::kEastStreetX)
        return firstRival ? C::kFirstRivalEastStartZ : C::kStartZ;
    return firstRival ? C::kStartZ : C::kLaterWestStartZ;
}

std::string CareerBossEventID(int bin)
{
    using C = CityCareerLayout;
    return bin == C::kLastRivalBin ? C::kLastRivalRaceID : std::to_string(bin) + ".3.1";
}

namespace
{
using C = CityCareerLayout;
using Q = QuickRaceLayout;

constexpr float kNorth = CityRaceLayout::kNorth;
const char *const kChunk = "city_career";
// The safehouse gate's trigger template, known by key alone.
const char *const kSafeHouseTemplate = "#326427BB";
// The car lot gate's and the custom shop gate's, likewise.
const char *const kCarLotTemplate = "#73049919";
const char *const kCustomShopTemplate = "#4698966B";
// The toll booth's and the speed trap's, which the race kinds' races share.
const char *const kTollboothTemplate = CareerEventRules::kTollboothTemplate;
const char *const kSpeedTrapTemplate = CareerEventRules::kSpeedTrapTemplate;
// A tracked value that counts ("MilestoneType" 1).
constexpr int kCounterMilestone = 1;
// The career's vault: the rivals' bins' races, and the opening races, which no bin lists.
const char *const kCareerVault = "career";

// "15.1.1" -> "15_1_1": the collection and handler names of the race.
std::string Stem(const char *eventID)
{
    std::string stem(eventID);
    for (char &c : stem)
        if (c == '.')
            c = '_';
    return stem;
}

// The two kinds of career race, templates under "race" whose handlers answer for every race of
// the kind: the opening races and the rivals' events.
const char *const kOpeningTemplate = "career_opening";
const char *const kEventTemplate = "career_event";
// The rivals' races, whose handlers drive the player's car by its AI as the opening races do.
const char *const kBossTemplate = "career_boss";
// The free roam's rival ladder: an activity that opens the current rival's boss race once the
// bin's requirements are met.
const char *const kLadderTemplate = "career_ladder";
// The final chase, whose handlers set the cops on the player as it launches.
const char *const kChaseTemplate = "career_chase";

// The kind's script states and its handlers "<template>_setup_enter" and so on, which the chunk
// defines, in the vault of its races; "_outro" answers the end of the photo finish.
void KindHandlers(GameplayPackWriter &pack, const char *vault, const char *kind, bool scripts)
{
    CollectionDesc &kindRecord = pack.Template(kind, "race");
    // An event's photo finish hands the slowed street to its camera track, whose end gives the
    // street its speed back for the results and free roam that follow in the same world.
    if (std::string(kind) == kEventTemplate)
        kindRecord.Set("FinishCamera", AttribValue::String(C::kFinishCamera));
    const std::vector<uint8_t> chunk = scripts ? LuaChunk(kChunk) : std::vector<uint8_t>{};
    const std::string p(kind);
    const std::tuple<const char *, const char *, uint32_t> handlers[] = {
        {"initial", "_setup_enter", MStateEnter::_GetKind().GetValue()},
        {"countdown", "_countdown_done", MCountdownDone::_GetKind().GetValue()},
        {"racing", "_racing_trigger", MTriggerEnter::_GetKind().GetValue()},
        {"finished", "_outro", MFlowReadyForOutro::_GetKind().GetValue()}};
    for (const auto &[state, suffix, message] : handlers)
    {
        const std::string stateName = p + "_st_" + state;
        pack.State(vault, stateName.c_str(), state, kind);
        pack.Handler(vault, (p + suffix).c_str(), stateName.c_str(), kind, message, chunk);
    }
}

// The event's results table, shown after its photo finish, reports its exit as the race
// abandoned: the event's cue to give the street back to free roam.
void EventResultsLeft(GameplayPackWriter &pack, bool scripts)
{
    const std::string kind(kEventTemplate);
    pack.Handler(kCareerVault, (kind + "_abandoned").c_str(), (kind + "_st_finished").c_str(), kEventTemplate,
                 MNotifyRaceAbandoned::_GetKind().GetValue(), scripts ? LuaChunk(kChunk) : std::vector<uint8_t>{});
}

// A toll booth's clock run out ends the event, lost, with its results.
void EventTimeExpired(GameplayPackWriter &pack, bool scripts)
{
    const std::string kind(kEventTemplate);
    pack.Handler(kCareerVault, (kind + "_time_expired").c_str(), (kind + "_st_racing").c_str(), kEventTemplate,
                 MNotifyRaceTimeExpired::_GetKind().GetValue(), scripts ? LuaChunk(kChunk) : std::vector<uint8_t>{});
}

// The pause menu's quit to free roam also reports the race abandoned, while a race of the kind (an
// event or a rival's race) counts down or races: its cue to give the race up, without its
// results, for free roam.
void RaceQuit(GameplayPackWriter &pack, const char *kindName, bool scripts)
{
    const std::string kind(kindName);
    for (const char *state : {"countdown", "racing"})
        pack.Handler(kCareerVault, (kind + "_" + state + "_quit").c_str(), (kind + "_st_" + state).c_str(), kindName,
                     MNotifyRaceAbandoned::_GetKind().GetValue(), scripts ? LuaChunk(kChunk) : std::vector<uint8_t>{});
}

// RESTART RACE, on the pause menu in the countdown or the race or on the screens after it: the
// kind's race back on its grid and counting down again (tests/gameplay/lua/race_restart.lua).
void RaceRestart(GameplayPackWriter &pack, const char *kindName, bool scripts)
{
    const std::string kind(kindName);
    for (const char *state : {"countdown", "racing", "finished"})
        pack.Handler(kCareerVault, (kind + "_restart_" + state).c_str(), (kind + "_st_" + state).c_str(), kindName,
                     MRestartRace::_GetKind().GetValue(),
                     scripts ? LuaChunk("race_restart") : std::vector<uint8_t>{});
}

// A sprint of the kind north up the street at streetX from startZ to the line, its collection
// "race_<stem>" with the line as its child "race_<stem>/finishline".
RaceDesc Sprint(GameplayPackWriter &pack, const char *vault, const char *kind, const char *eventID, float streetX,
                float lineZ, float startZ = C::kStartZ)
{
    RaceDesc race(("race_" + Stem(eventID)).c_str(), eventID);
    race.parent = kind;
    race.type = "p2p";
    race.raceLength = lineZ - startZ;
    race.start = CityRacePlace(streetX + C::kInnerLaneOffset, startZ, kNorth);
    race.finish = CityRacePlace(streetX, lineZ, kNorth);
    race.children = {race.name + "/finishline"};
    race.initiallyUnlocked = false;
    race.availableQR = false;
    race.neverQR = true;
    PlaceCollection(pack, vault, race.name + "/finishline", "trigger",
                    CityRacePlace(streetX, lineZ, kNorth, C::kLineWidth));
    return race;
}

// Where free roam resumes after a race of the street ends (its child "race_<stem>/runout"): the
// car stopped in its lane just past the line. A winner crosses the line at full speed, too fast to
// stop before the end of the street, and the results hold the street still until they are left.
void RunOut(GameplayPackWriter &pack, RaceDesc &race, float streetX)
{
    const std::string marker = race.name + "/runout";
    PlaceCollection(pack, kCareerVault, marker, "marker",
          CityRacePlace(streetX + C::kInnerLaneOffset, C::kSprintLineZ + C::kRunOutPastLine, kNorth));
    race.children.push_back(marker);
}

// One racer against the player, driving car, in the outer lane at startZ.
CollectionDesc &Opponent(GameplayPackWriter &pack, RaceDesc &race, const std::string &name, const std::string &car,
                         float streetX, float startZ = C::kStartZ)
{
    const std::string start = name + "_start";
    PlaceCollection(pack, kCareerVault, start, "marker", CityRacePlace(streetX + C::kOuterLaneOffset, startZ, kNorth));
    CollectionDesc &character = pack.Collection("gpcore", name.c_str(), "character")
                                    .Set("CarType", AttribValue::String(car.c_str()))
                                    .Set("ForceStartPosition", CollectionKey(start.c_str()));
    race.opponents.push_back(name);
    return character;
}

// The free-roam trigger that offers the race, on its start: an upright cylinder, so that the
// player can stop in it and take the offer; it tells of the car leaving it too, which takes the
// offer back.
void EngageTrigger(GameplayPackWriter &pack, const RaceDesc &race, float streetX, float startZ = C::kStartZ)
{
    PlaceCollection(pack, kCareerVault, race.name + "_engage", "engagetrigger", CityRacePlace(streetX, startZ, kNorth))
        .Set("Radius", C::kEngageRadius)
        .Set("FireOnExit", 1)
        .Set("TargetActivity", CollectionKey(race.name.c_str()));
}

// The opening races, in the career's vault: a career sits in bin 16 until they are done, and bin
// 16 has no record (a new profile's free roam, in bin 16 too, has no bin's vault to load).
std::vector<RaceDesc> OpeningRaces(GameplayPackWriter &pack)
{
    std::vector<RaceDesc> races;
    for (const char *eventID : C::kOpeningEventIDs)
    {
        RaceDesc race = Sprint(pack, kCareerVault, kOpeningTemplate, eventID, C::kStreetX, C::kOpeningLineZ);
        race.dday = true;
        races.push_back(race);
    }
    // The last opening race leaves for the car lot, where its cash buys the career's first car
    // (the starting car is no career car: it keeps no police record); the race's child tells the
    // script so. The free roam the car drives off into starts the safehouse introduction, which
    // starts the next free roam at the safehouse (a marker of the resident vault, there in every
    // bin).
    RaceDesc &last = races.back();
    last.noPostRaceScreen = true;
    last.cash = static_cast<float>(QuickRaceLayout::kStockCarCost);
    last.children.push_back(C::kSafeHouseMarker);
    const RacePlace safehouse = CityRacePlace(C::kStreetX + C::kInnerLaneOffset, C::kSafeHouseZ, kNorth);
    PlaceCollection(pack, "gpcore", C::kSafeHouseMarker, "marker", safehouse);
    return races;
}

struct RivalRequirements
{
    int racesWon, challenges, bounty;
};

// A rival's bin: its events (each with its engage trigger and one racer), its boss race against
// the rival and the requirements that open the boss race.
// The reward markers a rival's defeat offers, one award record each, six from all four
// categories, so that each category shows face down.
std::vector<std::string> RivalMarkers(GameplayPackWriter &pack, int binNumber)
{
    const std::pair<const char *, const char *> kOffers[] = {{"out_of_jail_free", ""},  {"add_impound_box", ""},
                                                             {"backroom", "vinyls"},     {"backroom", "bodykit"},
                                                             {"backroom", "rims"},       {"backroom", "engine"}};
    std::vector<std::string> names;
    for (const auto &[type, part] : kOffers)
    {
        const std::string name = "marker_" + std::to_string(binNumber) + "_" + type + (*part ? "_" : "") + part;
        CollectionDesc &award = pack.Collection(kCareerVault, name.c_str());
        award.Set("RewardMarkerType", AttribValue::String(type));
        if (*part)
            award.Set("UpgradePartID", AttribValue::String(part));
        names.push_back(name);
    }
    return names;
}

// The performance upgrades entering the bin opens: one award record for each kind, at the nominal
// level of the player car's level that the bin opens, which the bin's entry awards.
void BinUpgrades(GameplayPackWriter &pack, RaceBinDesc &bin, int binNumber)
{
    for (int carLevel = 1; carLevel <= kCityPlayerUpgradeLevels; ++carLevel)
    {
        if (C::kUpgradeBins[carLevel - 1] != binNumber)
            continue;
        for (const CityPerformanceKind &kind : kCityPerformanceKinds)
        {
            const int level = CityPlayerNominalLevel(kind, carLevel);
            const std::string name = std::string("upgrade_") + kind.upgradeID + "_" + std::to_string(level);
            pack.Collection(kCareerVault, name.c_str())
                .Set("#0E0113FE", 1)
                .Set("UpgradePartID", AttribValue::String(kind.upgradeID))
                .Set("UpgradeLevel", level);
            bin.baselineUnlocks.push_back(name);
        }
    }
}

// Entering the bin of kBackRoomUniqueBin opens the body kits, rims and vinyls to the level below
// the unique one, which the back room then offers as the next.
void BackRoomUnlocks(GameplayPackWriter &pack, RaceBinDesc &bin, int binNumber)
{
    if (binNumber != C::kBackRoomUniqueBin)
        return;
    for (const CityUnlockKind &kind : C::kBackRoomUniqueKinds)
    {
        const std::string name = std::string("upgrade_") + kind.upgradeID + "_" + std::to_string(kind.level);
        pack.Collection(kCareerVault, name.c_str())
            .Set("#0E0113FE", 1)
            .Set("UpgradePartID", AttribValue::String(kind.upgradeID))
            .Set("UpgradeLevel", kind.level);
        bin.baselineUnlocks.push_back(name);
    }
}

// A trigger across the event's street at z, a child of the race named "<race>/<stem><k>".
void StreetGate(GameplayPackWriter &pack, RaceDesc &race, const char *stem, int k, const char *kind, float streetX,
                float z)
{
    const std::string name = race.name + "/" + stem + std::to_string(k);
    PlaceCollection(pack, kCareerVault, name, kind, CityRacePlace(streetX, z, kNorth, C::kLineWidth));
    race.children.push_back(name);
}

// The event's kind: its type on the disc, which gives the game its rules, and its booths or traps,
// the children the career's script answers.
void EventKindRules(GameplayPackWriter &pack, RaceDesc &race, CareerEventKind kind, float streetX)
{
    using R = CareerEventRules;
    if (kind == CareerEventKind::kTollbooth)
    {
        race.type = "tollbooth";
        race.timeLimit = R::kTollboothTimeLimit;
        for (int k = 0; k < R::kTollbooths; ++k)
            StreetGate(pack, race, "booth", k + 1, kTollboothTemplate, streetX, R::kTollboothZ[k]);
    }
    else if (kind == CareerEventKind::kSpeedTrap)
    {
        race.type = "speedtrap";
        race.rankByPoints = true;
        race.overtimePenaltyPerSec = R::kOvertimePenaltyPerSec;
        for (int k = 0; k < R::kSpeedTraps; ++k)
            StreetGate(pack, race, "trap", k + 1, kSpeedTrapTemplate, streetX, R::kSpeedTrapZ[k]);
    }
}

// The final chase: a pursuit race alone up the boss races' street, bin 1's second boss race (the
// last rival's photo finish ends in the outro while it is left), the last rival's race's child,
// which its outro reloads the world for. The race is the epic pursuit: the cops at the top heat
// from its launch, and always in sight of the player.
void FinalChase(GameplayPackWriter &pack, RaceBinDesc &bin, RaceDesc &lastRival)
{
    RaceDesc chase = Sprint(pack, kCareerVault, kChaseTemplate, C::kFinalChaseID, C::kBossStreetX, C::kSprintLineZ);
    RunOut(pack, chase, C::kBossStreetX);
    chase.boss = true;
    chase.pursuit = true;
    chase.epicPursuit = true;
    chase.copsInRace = true;
    bin.bossRaces.push_back(chase.name);
    bin.races.push_back(chase);
    lastRival.children.push_back(chase.name);
}

// A bin's event n (from 1): "<bin>.1.<n>".
std::string EventID(int bin, size_t n)
{
    return std::to_string(bin) + ".1." + std::to_string(n);
}

// The races of a rival bin's events.
std::vector<std::string> EventRaces(const CareerRivalBin &rung)
{
    std::vector<std::string> races;
    for (size_t n = 1; n <= static_cast<size_t>(rung.numEvents); ++n)
        races.push_back("race_" + Stem(EventID(rung.bin, n).c_str()));
    return races;
}

// The bin of rung, whose rival's race opens the next rung's events (there is none after the
// last): entering a bin awards only the upgrades and markers among its baseline unlocks, so a race
// opens through the "UnlockRaces" of the race won before it, as the opening's last race opens the
// first rival's events.
RaceBinDesc RivalBin(GameplayPackWriter &pack, const CareerRivalBin &rung, const CareerRivalBin *next,
                     const std::vector<std::string> &rivalCars)
{
    const int binNumber = rung.bin;
    const std::vector<float> eventStreets(rung.eventStreets, rung.eventStreets + rung.numEvents);
    const RivalRequirements asks{rung.racesWon, rung.challenges, rung.bounty};
    RaceBinDesc bin;
    bin.name = "career_bin_" + std::to_string(binNumber);
    bin.vault = kCareerVault;
    bin.binIndex = binNumber;
    // The police answer as they do with no bin.
    bin.maxOpenWorldHeat = C::kRivalMaxHeat;
    bin.requiredRacesWon = asks.racesWon;
    bin.requiredChallenges = asks.challenges;
    bin.requiredBounty = asks.bounty;
    for (size_t i = 0; i < eventStreets.size(); ++i)
    {
        const float startZ = CareerEventStartZ(rung, static_cast<int>(i));
        RaceDesc race = Sprint(pack, kCareerVault, kEventTemplate, EventID(binNumber, i + 1).c_str(), eventStreets[i],
                               C::kSprintLineZ, startZ);
        RunOut(pack, race, eventStreets[i]);
        race.cash = C::kEventCash;
        race.reputation = C::kEventReputation;
        const CareerEventKind kind = rung.eventKinds[i];
        // A toll booth is the player's alone, against the clock.
        if (kind != CareerEventKind::kTollbooth)
            Opponent(pack, race, race.name + "_racer", rivalCars.at(i % rivalCars.size()), eventStreets[i],
                     startZ - C::kEventRacerBehind);
        EventKindRules(pack, race, kind, eventStreets[i]);
        EngageTrigger(pack, race, eventStreets[i], startZ);
        bin.worldRaces.push_back(race.name);
        bin.races.push_back(race);
    }
    RaceDesc boss = Sprint(pack, kCareerVault, kBossTemplate, CareerBossEventID(binNumber).c_str(), C::kBossStreetX,
                           C::kSprintLineZ);
    RunOut(pack, boss, C::kBossStreetX);
    boss.boss = true;
    boss.cash = C::kBossCash;
    boss.rivalBest = C::kBossRivalBest;
    boss.reputation = C::kBossReputation;
    const std::string rival = "rival_" + std::to_string(binNumber);
    const std::string rivalCar = rivalCars.at(static_cast<size_t>(binNumber) % 2);
    CollectionDesc &character = Opponent(pack, boss, rival, rivalCar, C::kBossStreetX);
    // The rival drives its own car, the same skin in every race it is met in.
    character.Set("PresetRide", AttribValue::String(CityRivalPreset(rivalCar).c_str()));
    EngageTrigger(pack, boss, C::kBossStreetX);
    // Beating the rival offers the reward markers to choose from after the race.
    boss.markerRace = true;
    boss.rewardsForWinner = RivalMarkers(pack, binNumber);
    if (next != nullptr)
        boss.unlockRaces = EventRaces(*next);
    bin.bossRaces.push_back(boss.name);
    BinUpgrades(pack, bin, binNumber);
    BackRoomUnlocks(pack, bin, binNumber);
    if (binNumber == C::kLastRivalBin)
        FinalChase(pack, bin, boss);
    bin.races.push_back(boss);
    return bin;
}

// What opens the rival's race, on the race itself for the ladder's script to read: the bin and
// its requirements, the figures of the bin's record.
void BossRequirements(GameplayPackWriter &pack, const CareerRivalBin &rung)
{
    const std::string name = "race_" + CareerBossStem(rung.bin);
    CollectionDesc *boss = pack.Vault(kCareerVault).Find("gameplay", name.c_str());
    if (boss == nullptr)
        return;
    boss->Set("BinIndex", rung.bin)
        .Set("RequiredRacesWon", rung.racesWon)
        .Set("RequiredChallenges", rung.challenges)
        .Set("RequiredBounty", rung.bounty);
}

// The milestones of the rival bins under the root "milestones", one a bin, each paying its bounty:
// bin 15's cops destroyed in one pursuit (kMilestoneGoal of them), from bin 14 on a chase of the
// bin's length, the one its rival asks for.
void AddMilestones(GameplayPackWriter &pack)
{
    ClassDesc &cls = pack.Schema().Class("gameplay");
    if (cls.Find("GoalEasy") == nullptr)
        cls.Field("GoalEasy", "float");
    if (cls.Find("Bounty") == nullptr)
        cls.Field("Bounty", "int");
    pack.Template("milestone");
    pack.MilestoneType(C::kMilestoneType, kCounterMilestone, true).Set("LocalizationTag", C::kMilestoneTag);
    // The chase's length starts again with each pursuit, so a bin's chase milestone is met by the
    // chase that lasts long enough, not only by one longer than every chase before it; the
    // challenge series counts it too.
    pack.MilestoneType(C::kChaseMilestoneType, kCounterMilestone, true).Set("LocalizationTag", C::kChaseMilestoneTag);
    std::vector<AttribValue> children;
    for (const CareerRivalBin &m : CareerLadder())
    {
        const std::string name = "milestone_" + std::to_string(m.bin) + "_pursuit";
        pack.Collection("gpcore", name.c_str(), "milestone")
            .Set("MilestoneName", AttribValue::String(m.milestoneType))
            .Set("BinIndex", m.bin)
            .Set("GoalEasy", m.milestoneGoal)
            .Set("Bounty", m.milestoneBounty)
            .Set("LocalizationTag", m.bin);
        children.push_back(CollectionKey(name.c_str()));
    }
    pack.Collection("gpcore", "milestones").SetArray("Children", children);
}

// The free roam's ladder activity, started with every free roam of a rival's bin: its script
// finds the first rival not beaten among its children (the boss races in ladder order) and opens
// that rival's boss race once the bin's requirements are met, as it starts and again as a race's
// flow ends ("_race_over"), a race won in the street counting at once. Each boss race carries its
// bin's requirements (BossRequirements).
void RivalLadder(GameplayPackWriter &pack, bool scripts)
{
    pack.Template(kLadderTemplate, "activity");
    const std::string p(kLadderTemplate);
    const std::string state = p + "_st_initial";
    pack.State(kCareerVault, state.c_str(), "initial", kLadderTemplate);
    const std::vector<uint8_t> chunk = scripts ? LuaChunk(kChunk) : std::vector<uint8_t>{};
    pack.Handler(kCareerVault, (p + "_setup_enter").c_str(), state.c_str(), kLadderTemplate,
                 MStateEnter::_GetKind().GetValue(), chunk);
    pack.Handler(kCareerVault, (p + "_race_over").c_str(), state.c_str(), kLadderTemplate,
                 MFlowReadyForOutro::_GetKind().GetValue(), chunk);
    std::vector<AttribValue> bosses;
    for (const CareerRivalBin &rung : CareerLadder())
        bosses.push_back(CollectionKey(("race_" + CareerBossStem(rung.bin)).c_str()));
    // The rivals' races in ladder order: children are found by name only, so the script walks
    // them as the ladder's list of boss races.
    pack.Collection(kCareerVault, "career_ladder_roam", kLadderTemplate)
        .Set("AutoStart", 1)
        .Set("FreeRoamOnly", 1)
        .SetArray("Children", bosses)
        .SetArray("BossRaces", bosses);
}

// The career's free roam, an activity of the career's vault that starts with every free roam in a
// rival's bin: it keeps the engage triggers of the rivals' races and the menu gates on and
// answers them and the engage-event dialog (tests/gameplay/lua/city_free_roam.lua). The free roam
// that follows the opening (its last race, the activity's target) starts the safehouse
// introduction at the safehouse's marker, its child.
const char *const kFreeRoamTemplate = "career_roam";
const char *const kFreeRoamChunk = "city_free_roam";

void FreeRoam(GameplayPackWriter &pack, const std::vector<RaceBinDesc> &bins, const std::string &lastOpening,
              bool scripts)
{
    pack.Template(kFreeRoamTemplate, "activity");
    const std::vector<uint8_t> chunk = scripts ? LuaChunk(kFreeRoamChunk) : std::vector<uint8_t>{};
    const char *const state = "career_roam_st_initial";
    pack.State(kCareerVault, state, "initial", kFreeRoamTemplate);
    const std::pair<const char *, uint32_t> handlers[] = {
        {"career_roam_setup_enter", MStateEnter::_GetKind().GetValue()},
        {"career_roam_timer", MNotifyTimer::_GetKind().GetValue()},
        {"career_roam_trigger_enter", MTriggerEnter::_GetKind().GetValue()},
        {"career_roam_trigger_exit", MTriggerExit::_GetKind().GetValue()},
        {"career_roam_accept", MAcceptEnterCareerEvent::_GetKind().GetValue()}};
    for (const auto &[name, message] : handlers)
        pack.Handler(kCareerVault, name, state, kFreeRoamTemplate, message, chunk);
    std::vector<AttribValue> children = {CollectionKey(C::kSafeHouseMarker), CollectionKey(C::kCarLotGate),
                                         CollectionKey(C::kCustomShopGate)};
    for (const RaceBinDesc &bin : bins)
        for (const RaceDesc &race : bin.races)
            if (!race.dday && !race.epicPursuit) // the final chase starts in its own world, not at a trigger
                children.push_back(CollectionKey((race.name + "_engage").c_str()));
    pack.Collection(kCareerVault, "career_free_roam", kFreeRoamTemplate)
        .Set("AutoStart", 1)
        .Set("FreeRoamOnly", 1)
        .Set("TargetActivity", CollectionKey(lastOpening.c_str()))
        .SetArray("Children", children);
}

// A menu gate of free roam across a street at (x, z), open from the first rival's bin on, and its
// respawn marker at exitZ in the street's inner northbound lane, facing out of the dead end.
void MenuGate(GameplayPackWriter &pack, const char *gate, const char *kind, float x, float z, const char *exitMarker,
              float exitZ)
{
    PlaceCollection(pack, kCareerVault, gate, kind, CityRacePlace(x, z, kNorth, C::kGateWidth))
        .Set("BinIndex", C::kFirstRivalBin)
        .Set("RespawnMarker", CollectionKey(exitMarker));
    PlaceCollection(pack, "gpcore", exitMarker, "marker", CityRacePlace(x + C::kInnerLaneOffset, exitZ, kNorth));
}

void DeclareCareer(GameplayPackWriter &pack)
{
    ClassDesc &cls = pack.Schema().Class("gameplay");
    for (const char *key : {"ForceStartPosition", "TargetActivity", "RespawnMarker"})
        if (cls.Find(key) == nullptr)
            cls.Field(key, "GCollectionKey");
    if (cls.Find("Radius") == nullptr)
        cls.Field("Radius", "float");
    if (cls.Find("FireOnExit") == nullptr)
        cls.Field("FireOnExit", "bool");
    if (cls.Find("PresetRide") == nullptr)
        cls.Field("PresetRide", "const char*");
    // The award records of the rivals' reward markers.
    for (const char *key : {"RewardMarkerType", "UpgradePartID"})
        if (cls.Find(key) == nullptr)
            cls.Field(key, "const char*");
    if (cls.Find("CashReward") == nullptr)
        cls.Field("CashReward", "float");
    // The award records of the bins' performance upgrades: the upgrade flag, then the kind's level.
    for (const char *key : {"#0E0113FE", "UpgradeLevel"})
        if (cls.Find(key) == nullptr)
            cls.Field(key, "int");
    pack.Template("engagetrigger", "trigger");
    pack.Template(kSafeHouseTemplate, "trigger");
    pack.Template(kCarLotTemplate, "trigger");
    pack.Template(kCustomShopTemplate, "trigger");
    for (const char *kind : {kTollboothTemplate, kSpeedTrapTemplate})
        if (pack.Vault("gpcore").Find("gameplay", kind) == nullptr)
            pack.Template(kind, "trigger");
}
} // namespace

std::string CareerBossStem(int bin)
{
    return Stem(CareerBossEventID(bin).c_str());
}

std::vector<uint8_t> CareerFinishCameraChunk()
{
    // Beside the car and a little ahead of it, looking back at it, drawing away as the card comes.
    const ICEData first = IceKey(0.0f, {4, -5, 1.2f}, {5, -6, 1.5f}, {0, 0, 0.6f}, {0, 0, 0.6f}, eDCE_CAR_SPACE);
    const ICEData last = IceKey(1.0f, {5, -6, 1.5f}, {5, -6, 1.5f}, {0, 0, 0.6f}, {0, 0, 0.6f}, eDCE_CAR_SPACE);
    IceTrackDesc track;
    track.name = C::kFinishCamera;
    track.length = C::kFinishCameraSeconds;
    track.keys = {first, last};
    return IceCameraSetChunk(eDCE_GENERIC, {{bStringHash(C::kFinishCameraGroup), {track}}});
}

QuickRaceBinExtra CityCareer(const std::vector<std::string> &rivalCars, bool scripts)
{
    return [rivalCars, scripts](GameplayPackWriter &pack, RaceBinDesc &)
    {
        DeclareCareer(pack);
        pack.Vault(kCareerVault);
        KindHandlers(pack, kCareerVault, kOpeningTemplate, scripts);
        KindHandlers(pack, kCareerVault, kEventTemplate, scripts);
        EventResultsLeft(pack, scripts);
        EventTimeExpired(pack, scripts);
        RaceQuit(pack, kEventTemplate, scripts);
        KindHandlers(pack, kCareerVault, kBossTemplate, scripts);
        RaceQuit(pack, kBossTemplate, scripts);
        KindHandlers(pack, kCareerVault, kChaseTemplate, scripts);
        for (const char *kind : {kOpeningTemplate, kEventTemplate, kBossTemplate, kChaseTemplate})
            RaceRestart(pack, kind, scripts);
        std::vector<RaceBinDesc> bins;
        std::vector<RaceDesc> opening;
        const std::vector<CareerRivalBin> &ladder = CareerLadder();
        for (size_t i = 0; i < ladder.size(); ++i)
        {
            const CareerRivalBin &rung = ladder[i];
            bins.push_back(RivalBin(pack, rung, i + 1 < ladder.size() ? &ladder[i + 1] : nullptr, rivalCars));
            if (bins.size() == 1)
            {
                // The end of the opening opens the first rival's events.
                opening = OpeningRaces(pack);
                opening.back().unlockRaces = bins.front().worldRaces;
                for (const RaceDesc &race : opening)
                    bins.front().races.push_back(race);
            }
            AddRaceBin(pack, bins.back());
            BossRequirements(pack, rung);
        }
        RivalLadder(pack, scripts);
        FreeRoam(pack, bins, opening.back().name, scripts);
        PlaceCollection(pack, "gpcore", C::kRegionStartMarker, "marker", CityRacePlace(0.0f, 0.0f, kNorth));
        // The safehouse's gate in free roam, at its marker.
        PlaceCollection(pack, kCareerVault, "career_safehouse_gate", kSafeHouseTemplate,
              CityRacePlace(C::kStreetX, C::kSafeHouseZ, kNorth, C::kGateWidth));
        // The car lot's and the custom shop's gates, each with its respawn marker in the street,
        // where free roam resumes after the visit (a marker of the resident vault, as the
        // safehouse's).
        MenuGate(pack, C::kCarLotGate, kCarLotTemplate, C::kCarLotX, C::kCarLotZ, C::kCarLotExitMarker,
                 C::kCarLotExitZ);
        MenuGate(pack, C::kCustomShopGate, kCustomShopTemplate, C::kCustomShopX, C::kCustomShopZ,
                 C::kCustomShopExitMarker, C::kCustomShopExitZ);
        AddMilestones(pack);
    };
}

namespace
{
// The biography's captions: a label each, and its words.
const char *const kBioNameCaption = "RIVAL_BIO_NAME_CAPTION";
const char *const kBioAkaCaption = "RIVAL_BIO_AKA_CAPTION";
const char *const kBioCarCaption = "RIVAL_BIO_CAR_CAPTION";
const char *const kBioStrengthCaption = "RIVAL_BIO_STRENGTH_CAPTION";
const char *const kBioBioCaption = "RIVAL_BIO_BIO_CAPTION";
// The pads' prompts: accept in the rival sequence; otherwise back and the rival's movie. (The
// front end's X asks for the rival's preset car, "BL<bin>", which this disc does not carry.)
const char *const kBioContinuePrompt = "RIVAL_BIO_CONTINUE_PROMPT";
const char *const kBioPrompts = "RIVAL_BIO_PROMPTS";
const std::pair<const char *, const char *> kBioCaptions[] = {{kBioNameCaption, "NAME"},
                                                              {kBioAkaCaption, "KNOWN AS"},
                                                              {kBioCarCaption, "CAR"},
                                                              {kBioStrengthCaption, "STRENGTH"},
                                                              {kBioBioCaption, "BIOGRAPHY"},
                                                              {kBioContinuePrompt, "A CONTINUE"},
                                                              {kBioPrompts, "B BACK   Y MOVIE"}};

struct MessageText
{
    int number;
    const char *from, *subject, *text;
};
const MessageText kMessages[] = {
    {C::kFirstMessage, "MIA", "WELCOME", "THE CITY IS YOURS TO WIN"},
    {C::kFirstMessage + 1, "MIA", "FIRST RIVAL", "VOSS WAITS ON THE EAST SIDE"},
};

// The reward markers' screen: the prompts, the picks left, and each category's and kind's name and
// blurb (a card shows its category face down and its kind once turned).
const std::pair<uint32_t, const char *> kMarkerTexts[] = {
    {0x9A375734u, "PICK TWO MARKERS"},
    {0x8098A54Cu, "YOUR MARKERS ARE PICKED"},
    {0x5BB3A130u, "PICKS LEFT: %d"},
    {0xAE5BC899u, "%d TO PICK FROM THE MARKERS %s HAD"},
    {0x946FD2EFu, "PERFORMANCE"},
    {0x734A54CDu, "A PERFORMANCE PART FOR YOUR CAR"},
    {0x4F7990C7u, "BODY PARTS"},
    {0x2D078425u, "A BODY PART FOR YOUR CAR"},
    {0x4D3BF011u, "VISUAL"},
    {0xDC884F2Fu, "A NEW LOOK FOR YOUR CAR"},
    {0x9D8DCEE9u, "SPECIAL"},
    {0x015BCE87u, "A REWARD OFF THE STREET"},
    {0x140000B8u, "BRAKES"},
    {0x862BFA1Bu, "A BRAKES UPGRADE"},
    {0x1ABA5B76u, "ENGINE"},
    {0x8CE654D9u, "AN ENGINE UPGRADE"},
    {0x972BB750u, "NITROUS"},
    {0x081C7393u, "A NITROUS UPGRADE"},
    {0x963CB08Bu, "TURBO"},
    {0xE684E82Eu, "A TURBO UPGRADE"},
    {0x15A0581Bu, "SUSPENSION"},
    {0x87CC517Eu, "A SUSPENSION UPGRADE"},
    {0x7CA5D234u, "TIRES"},
    {0x0BAE16D7u, "A TIRES UPGRADE"},
    {0x047F128Au, "TRANSMISSION"},
    {0x54C74A2Du, "A TRANSMISSION UPGRADE"},
    {0x8D3EAD36u, "BODY KIT"},
    {0x44E9D2F9u, "A NEW BODY KIT"},
    {0x7C9F56CAu, "HOOD"},
    {0x0BA79B6Du, "A NEW HOOD"},
    {0xACF029DEu, "SPOILER"},
    {0x649B4FA1u, "A NEW SPOILER"},
    {0x7CA4B8DBu, "RIMS"},
    {0x0BACFD7Eu, "A SET OF NEW RIMS"},
    {0x8E9F2DADu, "ROOF SCOOP"},
    {0xBF1F2090u, "A NEW ROOF SCOOP"},
    {0x972B9E81u, "CUSTOM GAUGES"},
    {0x081C5AC4u, "NEW GAUGES FOR YOUR DASH"},
    {0x420BAE25u, "VINYL"},
    {0xB437A788u, "A NEW VINYL"},
    {0xCDF089BAu, "GET OUT OF JAIL"},
    {0x7B0067DDu, "ONE BUST FORGIVEN"},
    {0x692B39AAu, "PINK SLIP"},
    {0x163B17CDu, "THE RIVAL'S CAR IS YOURS"},
    {0x7C9C5DDFu, "CASH"},
    {0x0BA4A282u, "%d IN CASH"},
    {0xA43FDA9Cu, "IMPOUND STRIKE"},
    {0x5BEB005Fu, "ONE MORE STRIKE BEFORE THE IMPOUND"},
    {0x46148621u, "IMPOUND RELEASE"},
    {0xFDBFABE4u, "ONE CAR BACK FROM THE IMPOUND"},
};

uint32_t Hash(const char *format, int n)
{
    char label[64];
    std::snprintf(label, sizeof(label), format, n);
    return bStringHash(label);
}
} // namespace

std::vector<std::pair<uint32_t, std::string>> CareerRecordLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels;
    for (const CareerRivalBin &r : CareerLadder())
    {
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_NAME", r.bin), r.name);
        // Her name on the race's leader board and results.
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_LEADERBOARD", r.bin), r.name);
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_AKA", r.bin), r.aka);
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_CAR", r.bin), r.car);
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_BIO", r.bin), r.bio);
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_CHALLENGE", r.bin), r.challenge);
        labels.emplace_back(Hash("BLACKLIST_RIVAL_%02d_STRENGTH", r.bin), r.strength);
    }
    for (const auto &[label, text] : kBioCaptions)
        labels.emplace_back(bStringHash(label), text);
    for (const MessageText &m : kMessages)
    {
        labels.emplace_back(Hash("SMS_MESSAGE_%d", m.number), m.text);
        labels.emplace_back(Hash("SMS_FROM_%d", m.number), m.from);
        labels.emplace_back(Hash("SMS_SUBJECT_%d", m.number), m.subject);
        labels.emplace_back(Hash("SMS_MESSAGE_%d_SUBJECT", m.number), m.subject);
    }
    // The races' names, "TRACKNAME_15_1_1" and so on, as the race sheets look them up.
    const char *const kOpeningNames[][2] = {{"16_1_0", "FIRST NIGHT"}, {"16_2_2", "THE DOCKS"}, {"16_2_3", "OLD TOWN"},
                                            {"16_1_1", "THE BRIDGE"},  {"16_2_1", "LAST CALL"}};
    const auto track = [&labels](const std::string &stem, const char *name)
    { labels.emplace_back(bStringHash(("TRACKNAME_" + stem).c_str()), name); };
    for (const auto &[stem, name] : kOpeningNames)
        track(stem, name);
    for (const CareerRivalBin &r : CareerLadder())
    {
        const std::string bin = std::to_string(r.bin);
        for (int i = 0; i < r.numEvents; ++i)
            track(bin + "_1_" + std::to_string(i + 1), r.eventNames[i]);
        track(CareerBossStem(r.bin), r.bossName);
    }
    track(Stem(C::kFinalChaseID), "FINAL CHASE");
    // The car lot's question on the career's first car, and on any later one: to drive it now or
    // to keep it in the safehouse.
    labels.emplace_back(0x74317CBCu, "BUY THIS CAR?");
    labels.emplace_back(0x8C451EBAu, "BUY THIS CAR? DRIVE IT NOW OR KEEP IT IN THE SAFEHOUSE");
    labels.emplace_back(0x5B9D89D0u, "BUY AND DRIVE");
    labels.emplace_back(0x889D822Eu, "BUY");
    for (const auto &[hash, text] : kMarkerTexts)
        labels.emplace_back(hash, text);
    return labels;
}

std::vector<TextureDesc> CareerMarkerIcons()
{
    // A card's face down in its category's colour; turned, its kind's icon a lighter shade of it.
    const struct
    {
        uint32_t category;
        uint8_t rgb[3];
        std::vector<uint32_t> kinds;
    } categories[] = {
        {0xC61C8D3A, {200, 60, 40}, {0x4887F351, 0x4F424E0F, 0x6FEA04C8, 0x8E284227, 0x00190EB6, 0x7373F1EF, 0xD142D3E3}},
        {0x73272ED2, {40, 90, 200}, {0xAF393DBA, 0xF375276E, 0xC51A4F62, 0xC19491CC, 0x25A4375E}},
        {0xE69D4F7C, {150, 60, 190}, {0x8BA602FC, 0xD35F04C0, 0xA9135927, 0x0DB89E17}},
        {0xBDAA5794, {210, 170, 30}, {0x28D4FE33, 0x67E2461D, 0x28D128D2, 0xB06C3D98, 0x189F4EF0}},
    };
    std::vector<TextureDesc> textures;
    auto add = [&](uint32_t hash, const uint8_t (&rgb)[3], int lift)
    {
        const auto shade = [lift](uint8_t c) { return static_cast<uint8_t>(c + (255 - c) * lift / 100); };
        char name[32];
        std::snprintf(name, sizeof(name), "MARKER_ICON_%08X", hash);
        TextureDesc texture = SolidTexture(name, 16, shade(rgb[0]), shade(rgb[1]), shade(rgb[2]));
        texture.nameHash = hash;
        textures.push_back(std::move(texture));
    };
    for (const auto &category : categories)
    {
        add(category.category, category.rgb, 0);
        for (uint32_t kind : category.kinds)
            add(kind, category.rgb, 55);
    }
    return textures;
}

std::vector<TextureDesc> CareerRivalPortraits()
{
    std::vector<TextureDesc> textures;
    for (const CareerRivalBin &r : CareerLadder())
    {
        char name[32];
        // Each rival a shade of its own between red and blue.
        const int shade = r.bin == C::kFirstRivalBin ? 200 : r.bin == C::kSecondRivalBin ? 60 : 80 + 10 * r.bin;
        for (const char *suffix : {"", "_GRAF", "_BG", "_IG", "_IG_GRAF", "_IG_BG"})
        {
            std::snprintf(name, sizeof(name), "RIVAL_%02d%s", r.bin, suffix);
            textures.push_back(SolidTexture(name, 64, static_cast<uint8_t>(shade), 60, static_cast<uint8_t>(260 - shade)));
        }
    }
    return textures;
}

namespace
{
constexpr uint32_t kPadButton0 = 0xC519BFBF; // "PAD_BUTTON0"
constexpr uint32_t kPadButton4 = 0xC519BFC3; // "PAD_BUTTON4"
constexpr uint32_t kSheetTitle = 0x242657CE;
// What the biography tells its package it is: a sheet of the rival sequence, or one opened from
// the reputation overview.
constexpr uint32_t kBioPostRival = 0x0B21A45F, kBioOrdinary = 0xAF922178;
const char *const kFontName = "FE_TITLE";
const char *const kSafeHouseIntroMovie = "storyfmv_saf25";

// A text printed from its left end.
void LeftText(hudpkg::Builder &b, const char *name, uint32_t hash, float x, float y)
{
    b.Text(name, x, y, 0);
    b.Hash(hash);
    b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0)};
}

// A caption of the package's own, its words the language file's label of the same name.
void CaptionText(hudpkg::Builder &b, const char *label, float x, float y)
{
    b.Text(label, x, y, 0);
    b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringLabelHash(bStringHash(label)),
                                     fng::StringFormat(0)};
}

// A prompt along the biography panel's foot, hidden until the screen's word on which sheet it is.
void BioPrompt(hudpkg::Builder &b, const char *label, uint32_t shownBy, float x, float y)
{
    CaptionText(b, label, x, y);
    b.ShowsBy({"SHOW"}, {}, true);
    b.AnswerBySetting(shownBy, FEHashUpper("SHOW"));
}
} // namespace

// The biography: its master turns the pads on; the title, the rival's name, alias, car and
// strength beside the portrait, the biography below and the pads' prompts at the foot, all over
// the panel.
std::vector<uint8_t> RivalBioPackage(const char *name, const char *font, const char *white)
{
    static const uint8_t kWhite[3] = {255, 255, 255};
    hudpkg::Builder b;
    b.package.name = name;
    b.package.fileName = name;
    b.package.resources = {{1, font, 2, 0}, {2, white, 1, 0}};
    b.Image("BIO_MASTER", 1, kWhite, 0, 0, 1, 1, 0);
    b.package.objects.back().flags = FEOBJ_HIDDEN;
    b.package.objects.back().scripts[0] =
        FngScript().Name("INIT").Header(hudpkg::kInitScript, 1, 0, 0).Events(
            {{FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
    for (uint32_t pad : {FE_MSG_PAD_ACCEPT, FE_MSG_PAD_BACK, kPadButton0, kPadButton4})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    const float left = -C::kBioPanelW / 2 + 20, top = -C::kBioPanelH / 2 + 20;
    LeftText(b, "SHEET_TITLE", kSheetTitle, left, top);
    for (const auto &[name, hash] : {std::pair<const char *, uint32_t>{"RIVAL_PICTURE", 0xC1F62308u},
                                     {"RIVAL_TAG", 0xF5A2A087u}, {"RIVAL_BACKGROUND", 0x2CBE1DD0u}})
    {
        b.Image(name, 1, kWhite, left + 64, top + 110, 128, 128, 0);
        b.Hash(hash);
    }
    // Each figure after its caption, the caption in the language file's words.
    const struct
    {
        const char *name;
        uint32_t hash;
        const char *caption;
    } texts[] = {{"RIVAL_NAME", 0x7AC3D0C9u, kBioNameCaption},
                 {"RIVAL_AKA", 0xB1F2748Du, kBioAkaCaption},
                 {"RIVAL_CAR", 0xCB5BF41Au, kBioCarCaption},
                 {"RIVAL_STRENGTH", 0xA6F07BF3u, kBioStrengthCaption}};
    float y = top + 50;
    for (const auto &text : texts)
    {
        CaptionText(b, text.caption, left + C::kBioCaptionX, y);
        LeftText(b, text.name, text.hash, left + C::kBioValueX, y);
        y += 30;
    }
    CaptionText(b, kBioBioCaption, left, top + 200);
    LeftText(b, "RIVAL_BIO", 0x27E1D6D8u, left, top + 200 + C::kBioLineStep);
    const float promptY = C::kBioPanelH / 2 - 40;
    BioPrompt(b, kBioContinuePrompt, kBioPostRival, left, promptY);
    BioPrompt(b, kBioPrompts, kBioOrdinary, left, promptY);
    // Behind the texts and pictures (they lie at depth 1).
    b.Image("BIO_PANEL", 1, C::kBioPanel, 0, 0, C::kBioPanelW, C::kBioPanelH, 0);
    constexpr size_t kPositionZ = 9;
    b.package.objects.back().data[kPositionZ] = hudpkg::Bits(4.0f);
    return FEPlainPackageChunk(b.package.Write());
}

namespace
{
bool PutFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

bool WriteCareerDiscFiles(const std::string &dir, std::string *error)
{
    const std::vector<std::vector<uint8_t>> packages = {
        MovieScreenPackage("FEAnyMovie.fng", kSafeHouseIntroMovie, kMovieObjectHash),
        RivalBioPackage("SafeHouseRivalBio.fng", kFontName, "FE_WHITE")};
    if (!AppendFrontEndPackages(dir, packages, error))
        return false;
    const std::vector<uint8_t> movie = BootMovieFile();
    std::vector<std::string> names = {kSafeHouseIntroMovie};
    for (const CareerRivalBin &r : CareerLadder())
    {
        char name[32];
        std::snprintf(name, sizeof(name), "blacklist_%02d", r.bin);
        names.push_back(name);
    }
    for (const std::string &name : names)
        if (!PutFile(std::filesystem::path(dir) / "MOVIES" / (name + "_ENGLISH_pal.vp6"), movie, error))
            return false;
    return true;
}
} // namespace testsupport
