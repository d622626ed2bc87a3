#pragma once
// The career of the synthesised disc, in the quick race's gameplay pack beside its races, all in
// the vault "career": the rival ladder's bins, their events in the city, the opening races a new
// career starts with, the safehouse, the milestones and bounties, and the language's career texts.
//   opening the five opening races "16.1.0", "16.2.2", "16.2.3", "16.1.1" and "16.2.1" in that
//           order, each a sprint alone up the street x = -100 from z = 40 to the line at z = 200,
//           the player's car driven by its AI from the launch; at the end of the last one the
//           safehouse introduction begins (the free roam's start marker "career_safehouse", in
//           "gpcore"). A career sits in bin 16 until they are done; bin 16 has no record, so a new
//           profile's free roam has no bin, as without a career.
//   bin 15  rival 15: sprints "15.1.1" (x = -100) and "15.1.2" (x = 100, from z =
//           kFirstRivalEastStartZ), each against one racer and started at its engage trigger; the
//           boss race "15.3.1" against the rival up the street x = kBossStreetX, which a sprint won
//           opens (kBin15RacesWon 1)
//   bin 14  rival 14: the sprint "14.1.1" (x = 100) and the boss race "14.3.1"; kBin14RacesWon races
//           won, kBin14Challenges milestones met and a bounty of kBin14Bounty open the boss race:
//           the sprint, one escape from a chase of kBin14ChaseGoal seconds (its milestone pays the
//           bounty asked) in reach of a heat-1 chase on this small city
//   bins 13 to 1  the rest of the ladder (CareerLadder()), each a rival with one or two events
//           "<bin>.1.n" on the streets x = -100 (from z = kLaterWestStartZ) and x = 100, from bin
//           13 to bin 2 a mix of sprints, toll booths and speed traps (CareerEventKind), a chase
//           milestone and the boss race "<bin>.3.1"; the races won, the milestone and a bounty
//           growing by one milestone's a bin open it; the last rival's race is "1.2.3". Beating
//           rival 1 ends the ladder: the photo finish of the last rival's race reloads the world for
//           the final chase "1.8.1", bin 1's second boss race, a pursuit at the top heat up the boss
//           races' street; its line ends the career, whose beaten game the front end shows once the
//           chase's results are left.
// The free roam's car lot gate (kCarLotGate, from bin 15 on) leaves for the car lot, its custom
// shop gate (kCustomShopGate, likewise) for the career's customisation of its current car.
// The boss races drive the player's car by its AI; the free roam's ladder activity
// ("career_ladder_roam") opens the current rival's boss race when its bin's requirements are met,
// as the free roam starts and as each race's flow ends: each boss race carries its bin
// ("BinIndex") and the bin's requirements ("RequiredRacesWon", "RequiredChallenges",
// "RequiredBounty"), which the ladder's script reads. The last opening race queues the first
// text message (kFirstMessage) as it leaves for the safehouse introduction, which brings the
// career into bin 15; the first free roam delivers it. The last opening race opens bin 15's events
// ("UnlockRaces") and each rival's race won the next bin's, so that their markers show and their
// engage triggers offer them.
// A race without police (every one here) switches the cops off as it sets up, and free roam lets
// them back in; every race clears the street's win, so that a second race won in one free roam
// pays too. An event's photo finish plays the finish camera track (CareerFinishCameraChunk),
// whose end lifts the finish's slow motion before the results and the free roam that follow in
// the same world.
// The races are of two kinds, "career_opening" and "career_event" (templates under "race"), whose
// handlers answer for every race of the kind in the kind's own script states, all from one chunk
// (tests/gameplay/lua/city_career.lua), which reads an event's kind from its children (its booths
// "booth<k>" or traps "trap<k>") and answers a toll booth's clock run out (MNotifyRaceTimeExpired)
// with its results, lost; MRestartRace, in the countdown, the race and after it, puts a
// race of any kind back on its grid and counts it down again, from the quick race's restart chunk
// (tests/gameplay/lua/race_restart.lua). The bins' milestones count the cops destroyed in a pursuit.
//
//   QuickRaceDiscFiles(extra, cars, Both(races, CityCareer(rivals)));
//   for (const auto &[hash, text] : CareerRecordLabels()) labels.Add(hash, text);
#include "support/city_cars.h"
#include "support/city_race_kinds.h"
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

// A kind of part a career award opens, by its name ("bodykit"), up to a level.
struct CityUnlockKind
{
    const char *upgradeID;
    int level;
};

struct CityCareerLayout
{
    static constexpr int kOpeningBin = 16;
    static constexpr int kNumOpeningRaces = 5;
    static constexpr const char *kOpeningEventIDs[kNumOpeningRaces] = {"16.1.0", "16.2.2", "16.2.3", "16.1.1",
                                                                       "16.2.1"};
    static constexpr float kStreetX = -100.0f;
    static constexpr float kEastStreetX = 100.0f;
    static constexpr float kInnerLaneOffset = 1.75f; // the inner northbound lane from a street's centre
    static constexpr float kOuterLaneOffset = 5.25f;
    static constexpr float kStartZ = 40.0f;
    // One of the first rival's two sprints won opens the rival, so the other stays open in the
    // later bins, and one start offers one event: its east sprint starts north of the crossing at
    // z = 100, where no later event starts, and the later bins' west events start between its west
    // sprint's start and that crossing, clear of both.
    static constexpr float kFirstRivalEastStartZ = 130.0f;
    static constexpr float kLaterWestStartZ = 70.0f;
    // An event's racer starts this far behind the player's car, in the outer lane, and passes a
    // car slow off the line on that side.
    static constexpr float kEventRacerBehind = 8.0f;
    static constexpr float kOpeningLineZ = 200.0f;
    static constexpr float kSprintLineZ = 350.0f;
    // Free roam resumes after an event or a rival's race with the car stopped this far past its
    // line (m), in its inner lane, facing north: the street ends 100 m past the line.
    static constexpr float kRunOutPastLine = 15.0f;
    // The safehouse's gate, across the road.
    static constexpr float kGateWidth = 20.0f;
    // A race's line, across the whole street.
    static constexpr float kLineWidth = CityLayout::kBetweenBuildings;
    // The engage triggers stand on the start, upright cylinders of this radius (m).
    static constexpr float kEngageRadius = 10.0f;
    // The safehouse on the street x = -100 at z = 0, facing north.
    static constexpr const char *kSafeHouseMarker = "career_safehouse";
    // The region's career start (the region "QR"), where free roam starts while no safehouse
    // marker is set (the opening skipped): on the avenue at the world's origin, facing north.
    static constexpr const char *kRegionStartMarker = "career_start_qr";
    static constexpr float kSafeHouseZ = 0.0f;
    // The car lot's gate in free roam: across the dead end south of the safehouse, where the
    // career's free roam starts (facing north), a short reverse away; open, and on the world map,
    // from the first rival's bin on.
    static constexpr const char *kCarLotGate = "career_car_lot";
    static constexpr float kCarLotX = kStreetX;
    static constexpr float kCarLotZ = -30.0f;
    // Where free roam resumes after the car lot (the gate's respawn marker): in the street just
    // north of the gate, facing out of the dead end, clear of the gate's trigger.
    static constexpr const char *kCarLotExitMarker = "career_car_lot_exit";
    static constexpr float kCarLotExitZ = kCarLotZ + 5.0f;
    // The customisation shop's gate: across the dead end of the west street (x = -200) south of
    // its crossing with z = 0, the same distance in as the car lot's, from the first rival's bin on;
    // free roam resumes after the shop just north of it, facing out of the dead end, as at the lot.
    static constexpr const char *kCustomShopGate = "career_custom_shop";
    static constexpr float kCustomShopX = CityLayout::kMinX + CityLayout::kTile / 2.0f;
    static constexpr float kCustomShopZ = kCarLotZ;
    static constexpr const char *kCustomShopExitMarker = "career_custom_shop_exit";
    static constexpr float kCustomShopExitZ = kCustomShopZ + 5.0f;

    // The rivals' bins' highest open-world heat, the police's range without a bin.
    static constexpr float kRivalMaxHeat = 10.0f;
    static constexpr int kFirstRivalBin = 15;
    static constexpr int kSecondRivalBin = 14;
    // The bins whose entry opens each of the player car's performance levels, of every kind, level 1
    // first: the first with the first rival's bin, so a new career may tune its car at once, the
    // others as rivals fall.
    static constexpr int kUpgradeBins[kCityPlayerUpgradeLevels] = {15, 13, 10};
    // The bin whose entry opens the visual kinds the first rival's markers pay for (body kits, rims,
    // vinyls) to level 6, so the back room, which offers the level after the opened one, lists their
    // unique parts (tests/support/city_cars.h) from then on.
    static constexpr int kBackRoomUniqueBin = kSecondRivalBin;
    static constexpr CityUnlockKind kBackRoomUniqueKinds[] = {{"bodykit", 6}, {"rims", 6}, {"vinyls", 6}};
    // The ladder's last bin: its rival's defeat ends the ladder.
    static constexpr int kLastRivalBin = 1;
    // The last rival's race, the career's own name for it, and the final chase it leads to: a
    // pursuit up the boss races' street, the bin's second boss race, started in a reloaded world
    // once the last rival's photo finish is left; crossing its line ends the career.
    static constexpr const char *kLastRivalRaceID = "1.2.3";
    static constexpr const char *kFinalChaseID = "1.8.1";
    static constexpr int kBin15RacesWon = 1;
    static constexpr int kBin14RacesWon = 1;
    static constexpr int kBin14Challenges = 1;
    // The bin-14 milestone's bounty alone meets the bounty asked: a heat-1 escape pays 100.
    static constexpr int kBin14Bounty = 2500;
    // The boss races' street, the city's easternmost, far from the safehouse's.
    static constexpr float kBossStreetX = 200.0f;
    // One event and the first rival pay for a second car at the lot's price (30,000) by bin 14,
    // with the bin-14 event's cash to spare for a fine.
    static constexpr float kEventCash = 5000.0f;
    static constexpr float kBossCash = 25000.0f;
    // The rival's best time over its sprint (s), the record its challenge sheet shows: a little
    // under the rival's own run up the street (13.5 s), exact in hundredths.
    static constexpr float kBossRivalBest = 13.25f;
    static constexpr int kEventReputation = 100;
    static constexpr int kBossReputation = 500;
    // The first rival bin's milestone: cops destroyed in one pursuit, paying its bounty.
    static constexpr const char *kMilestoneType = "cops_destroyed_in_pursuit";
    // Its localisation tag, which names its texts ("BLACKLIST_PURSUIT_MILESTONES_%02d").
    static constexpr int kMilestoneTag = 4;
    static constexpr float kMilestoneGoal = 2.0f;
    static constexpr int kMilestoneBounty = 2500;
    // The second rival bin's milestone, the one its rival asks for: a chase of kBin14ChaseGoal
    // seconds (the chase's time outside its cool-down) escaped, paying kMilestoneBounty.
    static constexpr const char *kChaseMilestoneType = "pursuit_length";
    static constexpr int kChaseMilestoneTag = 7;
    static constexpr float kBin14ChaseGoal = 8.0f;
    // The events' photo-finish camera track, in the generic cinematic group the finish plays.
    static constexpr const char *kFinishCameraGroup = "Cinematics";
    static constexpr const char *kFinishCamera = "CareerFinish";
    static constexpr float kFinishCameraSeconds = 1.0f;
    // The text message a new career gets as the opening brings it into the first rival's bin.
    static constexpr int kFirstMessage = 20;
    // The biography's panel (8-bit red, green, blue) and its place from the screen's centre.
    static constexpr uint8_t kBioPanel[3] = {30, 40, 110};
    static constexpr float kBioPanelW = 560.0f, kBioPanelH = 360.0f;
    // The figures' captions and values from the panel's inner left edge, and the biography's line
    // below its caption.
    static constexpr float kBioCaptionX = 150.0f, kBioValueX = 270.0f, kBioLineStep = 25.0f;
};

// The kinds of a rival bin's events: a sprint against one racer; a toll booth, alone against the
// clock (kTollboothTimeLimit, each of the booths at kTollboothZ adding kTollboothBonus); a speed
// trap against one racer, the traps at kSpeedTrapZ scoring their speeds, the rival still driving
// at the player's finish losing kOvertimePenaltyPerSec points a second it would still need.
enum class CareerEventKind
{
    kSprint,
    kTollbooth,
    kSpeedTrap,
};

// The career's toll booths and speed traps keep the race kinds' own rules: the booths' clock and
// places, the traps' places and the rivals' overtime penalty.
using CareerEventRules = CityRaceKindsLayout;
// The career script forgets at most this many once-counted triggers of a kind as a race sets up
// again (city_career.lua's kMostOnce).
constexpr int kCareerMostOnceCounted = 4;
static_assert(CareerEventRules::kTollbooths <= kCareerMostOnceCounted &&
                  CareerEventRules::kSpeedTraps <= kCareerMostOnceCounted,
              "city_career.lua's kMostOnce must cover every booth and trap of an event");

// One rung of the rival ladder: the rival's texts, its bin's events (one a street, each of its
// kind: a sprint unless eventKinds says otherwise) and boss race names, what opens the boss race,
// and the bin's milestone (goal in its type's units, bounty).
struct CareerRivalBin
{
    static constexpr int kMaxEvents = 2;
    int bin;
    const char *name, *aka, *car, *bio, *challenge, *strength;
    int numEvents;
    float eventStreets[kMaxEvents];
    const char *eventNames[kMaxEvents];
    const char *bossName;
    int racesWon, challenges, bounty;
    const char *milestoneType;
    float milestoneGoal;
    int milestoneBounty;
    CareerEventKind eventKinds[kMaxEvents] = {};
};

// The ladder from the first rival (bin 15) to the last (bin 1), one rung a bin in that order.
const std::vector<CareerRivalBin> &CareerLadder();

// Where the rung's event (from 0) starts on its street, its engage trigger there.
float CareerEventStartZ(const CareerRivalBin &rung, int event);

// The event ID of the bin's rival race: "<bin>.3.1", the last rival's kLastRivalRaceID.
std::string CareerBossEventID(int bin);
// Its collection and label stem ("1.2.3" -> "1_2_3").
std::string CareerBossStem(int bin);

// The career's bins and races, added to the quick race's bin's pack; rivalCars names the cars
// of the bins' racers and rivals (at least two). Without scripts the handlers carry no bytecode.
QuickRaceBinExtra CityCareer(const std::vector<std::string> &rivalCars, bool scripts = true);

// The events' photo-finish camera set (a chunk for the in-game bundle): one track, kFinishCamera,
// in the group kFinishCameraGroup.
std::vector<uint8_t> CareerFinishCameraChunk();

// The language's career texts by label hash: the rivals' names, aliases, cars, biographies and
// challenges, the races' names and the text messages.
std::vector<std::pair<uint32_t, std::string>> CareerRecordLabels();

// The rivals' portraits, tags and backdrops as the portrait streamer names them.
std::vector<TextureDesc> CareerRivalPortraits();

// The reward markers' pictures: each category's face-down card and each kind's turned card.
std::vector<TextureDesc> CareerMarkerIcons();

// The rival's biography package `name` (its master turns the pads on; the title, the rival's
// name, alias, car and strength beside the portrait, the biography below, over the panel), in the
// given font and white texture. Its foot prompts the pads the screen answers: accept in the rival
// sequence, else back and the rival's movie.
std::vector<uint8_t> RivalBioPackage(const char *name, const char *font, const char *white);

// The front end's career screens, appended to "FRONTEND\FRONTA.BUN" (written before): the movie
// screen "FEAnyMovie.fng" (a full-screen movie object) and the rival's biography
// "SafeHouseRivalBio.fng" (the sheet's title, the rival's portrait and texts over a panel); and
// the career's movies, "MOVIES\<name>_ENGLISH_pal.vp6" for the safehouse introduction and each
// rival's. False with error set when a file cannot be read or written.
bool WriteCareerDiscFiles(const std::string &dir, std::string *error);
} // namespace testsupport
