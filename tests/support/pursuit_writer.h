#pragma once
// The pursuit tuning classes for tests: "pursuitescalation" (the heat and race tables naming one
// collection per heat level), "pursuitlevels" and "pursuitsupport", declared in a vault schema and
// written with the vault writer. Each collection description is a small struct of optional
// attributes: what is left unset is not written and reads as zero. To give a class a new
// attribute, add an optional member to its struct, its field to AddPursuitClasses and its Set to
// the collection's writer.
//
//   AIScenario::Junction(testsupport::PursuitExtra());      // the standard fixture below
//   testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
//   f.levels[0].someAttribute = 3.0f;                      // once the class has such a member
//   AIScenario::Junction(testsupport::PursuitExtra(f));
//
// The standard fixture: "default" escalation whose heattable names "heat1", "heat2", "heat3",
// racetable "race1".."race3", supporttable "support1".."support3" and supportracetable
// "racesupport1".."racesupport3"; every one of those collections exists, and so does a "default"
// collection of "pursuitlevels" and of "pursuitsupport" (what a missing entry reads).
#include "attrib/attrib_class_schema.h"
#include "police/ground_support_request.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
// One element of a level's `cops`: the cop vehicle's name (empty: no name), how many, weight.
struct CopCountDesc
{
    std::string type;
    unsigned int count = 0;
    unsigned int chance = 0;
};

struct PursuitLevelsDesc
{
    std::string name;
    // The pursuit's cops: types fielded, patrol cars, spawn spacing (s), helicopter spacing (s).
    std::vector<CopCountDesc> cops{};
    std::optional<int> NumPatrolCars{};
    std::optional<float> TimeBetweenFirstFourSpawn{};
    std::optional<float> TimeBetweenCopSpawn{};
    std::optional<float> TimeBetweenHeliActive{};
    // Search mode: percent chances, the road-block radius (m) and the searching cops' street and
    // highway speeds (mph; the "default" collection's are the ones read).
    std::optional<float> SearchModeHeliSpawnChance{};
    std::optional<float> roadblockprobability{};
    std::optional<float> SearchModeRoadblockChance{};
    std::optional<float> SearchModeRoadblockRadius{};
    std::optional<float> SearchModeCityMPH{};
    std::optional<float> SearchModeHwyMPH{};
    std::optional<float> roadblockspikechance{}; // percent chance that a road block lays spike strips
    std::optional<float> roadblockhelichance{};  // percent chance of a helicopter road block
    // The 911 report: cost to the state and traffic hits that make one, and its lifetime (s).
    std::optional<int> CTSFor911{};
    std::optional<int8_t> NumCiviHitsFor911{};
    std::optional<float> Lifetime911{};
    std::optional<float> TimeInactiveFor911{};
    // Heat: s per level and the factor per career bin 0..14; reputation every 10 s.
    std::optional<float> TimePerHeatLevel{};
    std::vector<float> ScaleEscalationPerBucket{};
    std::optional<int> RepPointsPerMinute{};
    // The wave and busting: cops, s, m, km/h.
    std::optional<float> evadetimeout{};
    std::optional<int> FullEngagementCopCount{};
    std::optional<int> NumCopsToTriggerBackup{};
    std::optional<float> BackupCallTimer{};
    std::optional<float> FullEngagementRadius{};
    std::optional<float> BustSpeed{};
    std::optional<float> HiddenZoneTimeMultiplier{};
    std::optional<float> MeterDeadZoneBustedDistance{};
    std::optional<float> MeterDeadZoneEvadeDist{};
    std::optional<float> DestroyCopBonusTime{};
    // The cops' sight: m ahead, and all round.
    std::optional<float> frontLOSdistance{};
    std::optional<float> rearLOSdistance{};
    // The siren's timing, s.
    std::optional<float> SirenInitVariation{};
    std::optional<float> SirenInitMinPeriod{};
    std::optional<float> SirenScreamPeriod{};
    std::optional<float> SirenMaxScreamTime{};
    std::optional<float> SirenWailPeriod{};
    std::optional<float> SirenMaxYelpTime{};
    // Formations: the kinds to choose from, the stagger-follow time (s), the collapse (km/h, cops,
    // m) and the box-in and rolling-block squeeze (0..1) and finisher times (s).
    std::vector<CopFormationRecord> CopFormations{};
    std::optional<float> StaggerFormationTime{};
    std::optional<float> CollapseSpeed{};
    std::optional<int> MaxCopsCollapsing{};
    std::optional<int> CollapseInnerRadius{};
    std::optional<float> CollapseOuterRadius{};
    std::optional<float> BoxinTightness{};
    std::optional<float> BoxinDuration{};
    std::optional<float> RollingBlockTightness{};
    std::optional<float> RollingBlockDuration{};
};

struct PursuitSupportDesc
{
    std::string name;
    std::optional<float> MinimumSupportDelay{}; // s of pursuit before support and the helicopter
    // The ground-support groups and helicopter strategies to choose from, in order.
    std::vector<HeavySupport> HeavySupportOptions{};
    std::vector<LeaderSupport> LeaderSupportOptions{};
    std::vector<AirSupport> AirSupportOptions{};
};

// The tables name collections by name; an empty name leaves a hole that reads as no reference.
struct PursuitEscalationDesc
{
    std::string name = "default";
    std::vector<std::string> heattable;
    std::vector<std::string> racetable;
    std::vector<std::string> supporttable;
    std::vector<std::string> supportracetable;
};

struct PursuitFixture
{
    PursuitEscalationDesc escalation;
    std::vector<PursuitLevelsDesc> levels;   // written in order
    std::vector<PursuitSupportDesc> support; // written in order
};

PursuitFixture StandardPursuitFixture();

// Declares the three classes (the caller's schema has the common types) and exports them.
void AddPursuitClasses(VaultSchema &schema, VaultDesc &vault);
CollectionDesc &AddPursuitEscalation(VaultDesc &vault, const PursuitEscalationDesc &desc);
CollectionDesc &AddPursuitLevels(VaultDesc &vault, const PursuitLevelsDesc &desc);
CollectionDesc &AddPursuitSupport(VaultDesc &vault, const PursuitSupportDesc &desc);
// Classes and every collection of the fixture.
void AddPursuitFixture(VaultSchema &schema, VaultDesc &vault, const PursuitFixture &fixture);
// The same as a simulation's extra vault content, chained before `more` when given.
SimHarness::Extra PursuitExtra(const PursuitFixture &fixture = StandardPursuitFixture(),
                               const SimHarness::Extra &more = {});
} // namespace testsupport
