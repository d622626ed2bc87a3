#pragma once
// The disc's races of the other kinds, one of each, in the quick race's bin beside the sprint
// "qr.1.0" and the circuit "cr.1.0" (support/city_race.h), each started by SkipFERaceID:
//   "dr.1.0" drag        the street x = -100 north from z = 40 to the line at z = 300, up to
//                        three rivals abreast of the player, one in each other lane of the street
//                        (the outer lane first, then the two southbound ones), those in the outer
//                        lanes on the side of the lane nearer the middle
//   "ko.1.0" knockout    the circuit's loop round four blocks (support/city_race.h), its start,
//                        start line, hand-over and gates; three laps (a custom race's own count
//                        in their place), three rivals, the last racer out after each lap
//   "tb.1.0" toll booth  the street x = -100 north to z = 350 against the clock: 8 s, and each of
//                        the booths at z = 150 and 250 adds 4 s; no rivals
//   "st.1.0" speed trap  the same street, traps at z = 150 and 250, the line at z = 350, up to
//                        three rivals abreast of the player as in the drag (the two southbound
//                        lanes first, then the outer lane); each trap scores its speed in
//                        km/h, and a rival still driving at the player's finish loses 1000 points
//                        for each second it would still have needed
//   "cp.1.0" checkpoint  the same street, gates at z = 120, 200 and 280 (100 points each) and the
//                        line at z = 360, against a clock of 15 s; no rivals
//   "cg.1.0" cash grab   the same street, a bag of 500 at z = 100, 160, 220 and 280, 10 s to grab
//                        them; the clock's end finishes the player; no rivals
//   "ss.1.0" sprint     the same street to the line at z = 300, one rival beside the player in the
//                        outer lane, as the drag's; the race start's cut-scene
//                        (support/arrest_scene_writer.h) plays on the grid before the countdown,
//                        whose 3, 2, 1 and GO are then heard (support/city_nis_sound.h)
//   "ch.1.0" challenge   the same street with the cops set on the player at the start: 20 s of
//                        pursuit within 60 s meet the challenge; busted, the player loses: the
//                        arrest's cut-scene plays, and its end brings the lost race's pause menu;
//                        out of time or escaped before the goal, the race-over message says why
//                        ("OUT OF TIME", or "RACE OVER" and "CHALLENGE FAILED") for 3 s, then
//                        that menu comes
//   "ch.1.1" challenge   the same, but 90 s of pursuit within 150 s: a player who stays on the
//                        grid is busted long before
// Drag, knockout, toll booth and speed trap are open to the quick race from the start and listed
// in its bin, so that the race-mode menu's track select and quick play's draw find them; the
// challenges are open in the challenge series (ChallengeSeriesBin).
// Their handlers answer in the quick race's script states, all from one chunk
// (tests/gameplay/lua/city_race_kinds.lua) but the knockout's racing trigger, which is the circuit's
// (tests/gameplay/lua/cr_racing_trigger.lua):
//   "initial"   MStateEnter    xx_setup_enter: the field on the grid, the start, the countdown
//               (the sprint ss_: the field on the grid and its start cut-scene)
//               MNISComplete   ss_scene_done: the sprint's start and countdown once its scene is over
//   "countdown" MCountdownDone xx_countdown_done: the cars launch towards the race's goal
//   "racing"    MTriggerEnter  xx_racing_trigger: the kind's gates, booths, traps or bags, the line
//               (none in the challenge, which its pursuit decides; the knockout's laps as the
//               circuit's, a racer knocked out driving on round the loop uncounted)
//               MNotifyRaceTimeExpired  tb_, cp_, cg_time_expired: the clock's end
//               MNotifyKnockedOut       ko_knocked_out: a racer out counts nothing more; the
//                                       player out has lost: the race-over message, then
//               MNotifyTimer            ko_race_over_timer: the results, without a photo
//               MNotifyEngineBlown      dr_engine_blown: the player out ends the race
//               MNotifyMilestoneProgress, MPerpBusted, MPerpEscaped, MNotifyRaceTimeExpired
//                                       ch_milestone_progress, ch_perp_busted, ch_perp_escaped,
//                                       ch_time_expired (the race-over message)
//               MNotifyTimer            ch_race_over_timer: then the lost race's pause menu
//               (the longer challenge's handlers are chl_, with its own goal)
//   "countdown", "racing", "finished"  MRestartRace xx_restart_...: the challenges set up again from
//               "initial"; the others put their field back on the grid and count down again
//               (QuickRaceGridRestartHandlers)
//
//   QuickRaceDiscFiles(extra, cars, Both(CityRace(rivals), Both(CityRaceKinds(rivals), ChallengeSeriesBin())));
//
// Pad scripts for the program tests come from the tests themselves (the gas on A, the gears on
// the C-stick up and down).
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct CityRaceKindsLayout
{
    // The straight races' street and its inner lanes' centres (simulation metres): the
    // northbound one, the player's, and the southbound one beside it, free of traffic in the
    // races. The outer lanes' centres lie 5.25 m from the middle.
    static constexpr float kStreetX = -100.0f;
    static constexpr float kInnerLaneX = kStreetX + 1.75f;
    static constexpr float kLeftLaneX = kStreetX - 1.75f;
    static constexpr float kStartZ = 40.0f;
    static constexpr float kGateWidth = CityLayout::kBetweenBuildings; // across the whole street

    // A rival's AI keeps its car within the street's racing band, which ends a car's half width
    // (0.9 m) and 1.5 m inside the kerbs: an outer lane's centre lies outside it, and a rival
    // started there steers for the band at GO, across the lane beside it. Rivals in the outer
    // lanes start where their AI holds those lanes, 4.5 m from the middle.
    static constexpr float kRivalOuterLaneX = kStreetX + 4.5f;
    static constexpr float kRivalFarLeftLaneX = kStreetX - 4.5f;
    // The most opponents the track options offer a player (four racers less the one player): a
    // race whose rivals start abreast of the player has a lane for each of them.
    static constexpr int kMostOpponents = 3;

    static constexpr const char *kDragEventID = "dr.1.0";
    static constexpr float kDragLineZ = 300.0f;
    static constexpr int kDragOpponents = kMostOpponents;

    static constexpr const char *kKnockoutEventID = "ko.1.0";
    static constexpr int kKnockoutLaps = 3;
    static constexpr int kKnockoutOpponents = 3;

    static constexpr const char *kTollboothEventID = "tb.1.0";
    // The toll booth's and the speed trap's trigger templates (the booth's known by key alone).
    static constexpr const char *kTollboothTemplate = "#76720F56";
    static constexpr const char *kSpeedTrapTemplate = "speedtrap";
    static constexpr float kTollboothTimeLimit = 8.0f; // s
    static constexpr float kTollboothBonus = 4.0f;     // s a booth adds
    static constexpr int kTollbooths = 2;
    static constexpr float kTollboothZ[kTollbooths] = {150.0f, 250.0f};
    static constexpr float kTollboothLineZ = 350.0f;

    static constexpr const char *kSpeedTrapEventID = "st.1.0";
    static constexpr int kSpeedTrapOpponents = kMostOpponents;
    static constexpr int kSpeedTraps = 2;
    static constexpr float kSpeedTrapZ[kSpeedTraps] = {150.0f, 250.0f};
    static constexpr float kSpeedTrapLineZ = 350.0f;
    // Points a rival still driving at the end loses for each second it would still have needed.
    static constexpr float kOvertimePenaltyPerSec = 100.0f;

    static constexpr const char *kCheckpointEventID = "cp.1.0";
    static constexpr float kCheckpointTimeLimit = 15.0f; // s
    static constexpr int kCheckpointGates = 3;
    static constexpr float kCheckpointZ[kCheckpointGates] = {120.0f, 200.0f, 280.0f};
    static constexpr float kCheckpointLineZ = 360.0f;
    static constexpr int kGatePoints = 100;

    static constexpr const char *kStartSceneEventID = "ss.1.0";
    static constexpr float kStartSceneLineZ = 300.0f;

    static constexpr const char *kCashGrabEventID = "cg.1.0";
    static constexpr float kCashGrabTimeLimit = 10.0f; // s
    static constexpr int kCashBags = 4;
    static constexpr float kCashBagZ[kCashBags] = {100.0f, 160.0f, 220.0f, 280.0f};
    static constexpr float kCashGrabLineZ = 400.0f;
    static constexpr int kBagCash = 500;
    // A restart (tests/gameplay/lua/race_restart.lua, kMostOnce) forgets at most this many
    // once-counted triggers of a kind: the booths, traps and bags stay within it.
    static constexpr int kMostOnceCounted = 4;
    static_assert(kTollbooths <= kMostOnceCounted && kSpeedTraps <= kMostOnceCounted &&
                      kCashBags <= kMostOnceCounted,
                  "race_restart.lua's kMostOnce must cover every once-counted trigger of a race");

    static constexpr const char *kChallengeEventID = "ch.1.0";
    static constexpr const char *kChallengeMilestone = "pursuit_length"; // the tracked value
    static constexpr float kChallengeGoal = 20.0f;                       // s of pursuit
    static constexpr float kChallengeTimeLimit = 60.0f;                  // s
    static constexpr float kChallengeLineZ = 400.0f;
    // The longer pursuit: cops on the player as in the first, but a goal a car left standing
    // cannot reach, for it is busted first.
    static constexpr const char *kLongChallengeEventID = "ch.1.1";
    static constexpr float kLongChallengeGoal = 90.0f;       // s of pursuit
    static constexpr float kLongChallengeTimeLimit = 150.0f; // s
    static constexpr int kLongChallengeTextNumber = 2;       // "CHALLENGE_SERIES_DESC_02" and its header
    // The challenge series' bin, whose grid lists the challenge.
    static constexpr int kChallengeSeriesBin = 19;
    static constexpr int kChallengeTextNumber = 1; // "CHALLENGE_SERIES_DESC_01" and its header
    // The grid's icon of a pursuit-length challenge.
    static constexpr uint32_t kChallengeIconTexture = 0x950FCEBC;
};

// The races added to the quick race's bin; rivalCars names the rivals' cars (at least three).
QuickRaceBinExtra CityRaceKinds(const std::vector<std::string> &rivalCars);

// The texts the kinds' HUD and results add to the language: the toll booth's time bonus and its
// warning as the clock runs down, the drag's shift ratings, the knocked-out and engine-blown
// racers' status, and the track names of the races the quick race offers; by label hash.
std::vector<std::pair<uint32_t, std::string>> RaceKindLabels();

// The challenge series' bin (kChallengeSeriesBin), listing the challenges "ch.1.0" and "ch.1.1" of
// CityRaceKinds: the series' grid shows the bin's races.
QuickRaceBinExtra ChallengeSeriesBin();

// Both extras, first then second.
QuickRaceBinExtra Both(QuickRaceBinExtra first, QuickRaceBinExtra second);
} // namespace testsupport
