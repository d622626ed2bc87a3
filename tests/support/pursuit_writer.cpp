/*
 * Turns the plain pursuit descriptions into schema classes and vault collections that a simulated
 * test can load. PursuitExtra wraps a fixture in a callable; when that runs, AddPursuitFixture
 * declares the classes first, then writes the levels, the support collections and last the
 * escalation whose tables refer to them by name. The small helpers in the unnamed namespace decide
 * what is left out and how a value is laid out in bytes. Attribute names are plain strings that
 * appear both in the class declaration and in the collection writer, so the two have to stay in
 * step. No state is kept here: results go into the schema and vault passed in.
 */
#include "support/pursuit_writer.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace testsupport
{
namespace
{
constexpr uint16_t kPursuitLevelsLayoutSize = 200; // the class's layout block in the game's data
constexpr unsigned int kRefSpecSize = 12;           // class key, collection key, cache
constexpr unsigned int kStringKeySize = 16;         // 64-bit hash, 32-bit hash, string pointer
// 16 bytes of key plus two 4-byte words make 24, the length CopCount builds; a change to either
// has to be made in both.
constexpr unsigned int kCopCountSize = 24;          // StringKey, Count, Chance
constexpr unsigned int kCopFormationSize = 12;      // Formation, Duration, Frequency

// Declared in one loop by AddPursuitClasses as scalar floats. AddPursuitLevels repeats these names
// as literals, so a renamed entry must be renamed there too.
const char *const kLevelFloats[] = {"frontLOSdistance", "rearLOSdistance", "SirenInitVariation",
                                    "SirenInitMinPeriod", "SirenScreamPeriod", "SirenMaxScreamTime",
                                    "SirenWailPeriod", "SirenMaxYelpTime", "TimeBetweenCopSpawn",
                                    "TimeBetweenHeliActive", "SearchModeHeliSpawnChance", "roadblockprobability",
                                    "SearchModeRoadblockChance", "SearchModeRoadblockRadius", "SearchModeCityMPH",
                                    "SearchModeHwyMPH", "TimePerHeatLevel",
                                    "evadetimeout", "BackupCallTimer", "FullEngagementRadius", "BustSpeed",
                                    "HiddenZoneTimeMultiplier", "MeterDeadZoneBustedDistance",
                                    "MeterDeadZoneEvadeDist", "DestroyCopBonusTime"};
const char *const kLevelInts[] = {"NumPatrolCars", "RepPointsPerMinute", "FullEngagementCopCount",
                                  "NumCopsToTriggerBackup"};
// Float arrays of differing use: AddPursuitLevels writes the first as a single element and the
// second as the whole list given.
const char *const kLevelFloatArrays[] = {"TimeBetweenFirstFourSpawn", "ScaleEscalationPerBucket"};

// Writes a table of references where the position carries the meaning. The names {"heat1", "",
// "heat3"} give three elements, with "heat3" still at index 2.
void SetTable(CollectionDesc &c, const char *attribute, const char *className, const std::vector<std::string> &names)
{
    // With no names the attribute is not written at all, which differs from a table made of holes.
    if (names.empty())
        return;
    std::vector<AttribValue> refs;
    for (const std::string &name : names)
    {
        // The hole takes up a full 12-byte element, so the entries after it keep their index.
        const uint8_t none[kRefSpecSize] = {};
        refs.push_back(name.empty() ? AttribValue::Bytes(none, sizeof(none)) : AttribValue::Ref(className, name.c_str()));
    }
    c.SetArray(attribute, refs);
}

// Only what the description sets is written: the rest reads as zero.
template <typename T>
void SetIf(CollectionDesc &c, const char *attribute, const std::optional<T> &value)
{
    // Tests whether a value is present, not what it is: an explicit 0 is still written. The
    // optional's own type is what reaches Set, so it has to agree with the field type declared in
    // AddPursuitClasses.
    if (value)
        c.Set(attribute, *value);
}

// A one-element array, for the attributes read at element 0.
void SetFirstIf(CollectionDesc &c, const char *attribute, const std::optional<float> &value)
{
    // The inner braces make a list of one, so the value lands at index 0 of an attribute declared
    // as an array.
    if (value)
        c.SetArray(attribute, {*value});
}

// An array of plain records; nothing written when there are none.
template <typename T>
void SetRecords(CollectionDesc &c, const char *attribute, const std::vector<T> &records)
{
    if (records.empty())
        return;
    // The records keep their order, so an option's index in the description is its index in the
    // written array.
    std::vector<AttribValue> values;
    for (const T &record : records)
        values.push_back(AttribValue::Of(record));
    c.SetArray(attribute, values);
}

// Builds one 24-byte element by hand: the key in bytes 0 to 15, count at 16 and chance at 20.
AttribValue CopCount(const CopCountDesc &desc)
{
    AttribValue v;
    if (!desc.type.empty())
        v = AttribValue::Key(desc.type.c_str());
    else
        v.bytes.assign(kStringKeySize, 0);
    // The order of these two words is the record's layout; swapping them would exchange count and
    // chance.
    const uint32_t words[2] = {desc.count, desc.chance};
    // Must come before the copy, as it creates the 8 bytes the copy fills; without it the index 16
    // would lie past the end.
    v.bytes.resize(kStringKeySize + sizeof(words));
    memcpy(&v.bytes[kStringKeySize], words, sizeof(words));
    return v;
}

// The ground-support groups and helicopter strategies of "pursuitsupport".
void AddSupportOptions(VaultSchema &schema)
{
    // The element sizes come from the structs themselves, so a struct that grows changes the
    // declared type with it. A type the caller's schema already has is left as it is.
    for (const auto &[type, size] : {std::pair<const char *, unsigned int>{"HeavySupport", sizeof(HeavySupport)},
                                     {"LeaderSupport", sizeof(LeaderSupport)},
                                     {"AirSupport", sizeof(AirSupport)}})
        if (!schema.HasType(type))
            schema.Type(type, size);
    // AddPursuitClasses has already named this class for its delay attribute; naming it again here
    // adds the three option arrays.
    schema.Class("pursuitsupport")
        .Array("HeavySupportOptions", "HeavySupport")
        .Array("LeaderSupportOptions", "LeaderSupport")
        .Array("AirSupportOptions", "AirSupport");
}

// Counts from 1, so "heat" gives "heat1", "heat2", "heat3" and level 1 sits at index 0. The bound
// of 3 sets the length of all four standard tables.
std::vector<std::string> Numbered(const char *prefix)
{
    std::vector<std::string> names;
    for (int level = 1; level <= 3; ++level)
        names.push_back(prefix + std::to_string(level));
    return names;
}
} // namespace

// Collections are made from the tables' own names, so a name added to a table gets its collection
// too. They carry a name and no attributes; a test fills in what it needs.
PursuitFixture StandardPursuitFixture()
{
    PursuitFixture f;
    f.escalation.heattable = Numbered("heat");
    f.escalation.racetable = Numbered("race");
    f.escalation.supporttable = Numbered("support");
    f.escalation.supportracetable = Numbered("racesupport");
    // Goes in first, so levels[0] is "default", levels[1] to levels[3] are the heat levels and
    // levels[4] to levels[6] the race levels. Tests that index the list depend on this order.
    f.levels.push_back({"default"});
    for (const std::vector<std::string> *table : {&f.escalation.heattable, &f.escalation.racetable})
        for (const std::string &name : *table)
            f.levels.push_back({name});
    // Same order as the levels: index 0 is "default", 1 to 3 the support names, 4 to 6 the race
    // support names.
    f.support.push_back({"default"});
    for (const std::vector<std::string> *table : {&f.escalation.supporttable, &f.escalation.supportracetable})
        for (const std::string &name : *table)
            f.support.push_back({name});
    return f;
}

void AddPursuitClasses(VaultSchema &schema, VaultDesc &vault)
{
    schema.Class("pursuitescalation")
        .Array("heattable", "Attrib::RefSpec")
        .Array("racetable", "Attrib::RefSpec")
        .Array("supporttable", "Attrib::RefSpec")
        .Array("supportracetable", "Attrib::RefSpec");
    // Declared ahead of the array that names it as its element type, and only when the schema does
    // not have it yet.
    if (!schema.HasType("CopCountRecord"))
        schema.Type("CopCountRecord", kCopCountSize);
    ClassDesc &levels = schema.Class("pursuitlevels").LayoutSize(kPursuitLevelsLayoutSize);
    for (const char *name : kLevelFloats)
        levels.Field(name, "float");
    for (const char *name : kLevelInts)
        levels.Field(name, "int");
    for (const char *name : kLevelFloatArrays)
        levels.Array(name, "float");
    levels.Array("cops", "CopCountRecord");
    if (!schema.HasType("CopFormationRecord"))
        schema.Type("CopFormationRecord", kCopFormationSize);
    levels.Array("CopFormations", "CopFormationRecord");
    for (const char *name : {"StaggerFormationTime", "CollapseSpeed", "CollapseOuterRadius"})
        levels.Field(name, "float");
    // The inner radius is an int although the outer one is a float; the description's optionals
    // have the same types.
    for (const char *name : {"MaxCopsCollapsing", "CollapseInnerRadius"})
        levels.Field(name, "int");
    // Arrays although one value is given for each, which is why AddPursuitLevels writes them with
    // SetFirstIf.
    for (const char *name : {"BoxinTightness", "BoxinDuration", "RollingBlockTightness", "RollingBlockDuration"})
        levels.Array(name, "float");
    levels.Field("roadblockspikechance", "float");
    levels.Field("roadblockhelichance", "float").Field("Lifetime911", "float").Field("CTSFor911", "int");
    levels.Field("NumCiviHitsFor911", "char").Field("TimeInactiveFor911", "float");
    schema.Class("pursuitsupport").Array("MinimumSupportDelay", "float");
    AddSupportOptions(schema);
    vault.ExportClass("pursuitescalation").ExportClass("pursuitlevels").ExportClass("pursuitsupport");
}

// The heat and race tables refer to "pursuitlevels", the two support tables to "pursuitsupport".
// The returned collection lets the caller add further attributes.
CollectionDesc &AddPursuitEscalation(VaultDesc &vault, const PursuitEscalationDesc &desc)
{
    CollectionDesc &c = vault.Collection("pursuitescalation", desc.name.c_str());
    SetTable(c, "heattable", "pursuitlevels", desc.heattable);
    SetTable(c, "racetable", "pursuitlevels", desc.racetable);
    SetTable(c, "supporttable", "pursuitsupport", desc.supporttable);
    SetTable(c, "supportracetable", "pursuitsupport", desc.supportracetable);
    return c;
}

CollectionDesc &AddPursuitLevels(VaultDesc &vault, const PursuitLevelsDesc &desc)
{
    CollectionDesc &c = vault.Collection("pursuitlevels", desc.name.c_str());
    SetIf(c, "frontLOSdistance", desc.frontLOSdistance);
    SetIf(c, "rearLOSdistance", desc.rearLOSdistance);
    SetIf(c, "SirenInitVariation", desc.SirenInitVariation);
    SetIf(c, "SirenInitMinPeriod", desc.SirenInitMinPeriod);
    SetIf(c, "SirenScreamPeriod", desc.SirenScreamPeriod);
    SetIf(c, "SirenMaxScreamTime", desc.SirenMaxScreamTime);
    SetIf(c, "SirenWailPeriod", desc.SirenWailPeriod);
    SetIf(c, "SirenMaxYelpTime", desc.SirenMaxYelpTime);
    if (!desc.CopFormations.empty())
    {
        std::vector<AttribValue> records;
        for (const CopFormationRecord &record : desc.CopFormations)
            records.push_back(AttribValue::Of(record));
        c.SetArray("CopFormations", records);
    }
    SetIf(c, "StaggerFormationTime", desc.StaggerFormationTime);
    SetIf(c, "CollapseSpeed", desc.CollapseSpeed);
    SetIf(c, "MaxCopsCollapsing", desc.MaxCopsCollapsing);
    SetIf(c, "CollapseInnerRadius", desc.CollapseInnerRadius);
    SetIf(c, "CollapseOuterRadius", desc.CollapseOuterRadius);
    SetFirstIf(c, "BoxinTightness", desc.BoxinTightness);
    SetFirstIf(c, "BoxinDuration", desc.BoxinDuration);
    SetFirstIf(c, "RollingBlockTightness", desc.RollingBlockTightness);
    SetFirstIf(c, "RollingBlockDuration", desc.RollingBlockDuration);
    SetIf(c, "NumPatrolCars", desc.NumPatrolCars);
    SetFirstIf(c, "TimeBetweenFirstFourSpawn", desc.TimeBetweenFirstFourSpawn);
    SetIf(c, "TimeBetweenCopSpawn", desc.TimeBetweenCopSpawn);
    SetIf(c, "TimeBetweenHeliActive", desc.TimeBetweenHeliActive);
    SetIf(c, "SearchModeHeliSpawnChance", desc.SearchModeHeliSpawnChance);
    SetIf(c, "roadblockprobability", desc.roadblockprobability);
    SetIf(c, "roadblockspikechance", desc.roadblockspikechance);
    SetIf(c, "roadblockhelichance", desc.roadblockhelichance);
    SetIf(c, "CTSFor911", desc.CTSFor911);
    SetIf(c, "Lifetime911", desc.Lifetime911);
    SetIf(c, "TimeInactiveFor911", desc.TimeInactiveFor911);
    // Wrapped as a one-byte value to fit the "char" field, instead of going through SetIf.
    if (desc.NumCiviHitsFor911)
        c.Set("NumCiviHitsFor911", AttribValue::Of<int8_t>(*desc.NumCiviHitsFor911));
    SetIf(c, "SearchModeRoadblockChance", desc.SearchModeRoadblockChance);
    SetIf(c, "SearchModeRoadblockRadius", desc.SearchModeRoadblockRadius);
    SetIf(c, "SearchModeCityMPH", desc.SearchModeCityMPH);
    SetIf(c, "SearchModeHwyMPH", desc.SearchModeHwyMPH);
    SetIf(c, "TimePerHeatLevel", desc.TimePerHeatLevel);
    // The element's index is the career bin. The list is written at the length given, without
    // padding: two factors make an array of two.
    if (!desc.ScaleEscalationPerBucket.empty())
        c.SetArray("ScaleEscalationPerBucket",
                   std::vector<AttribValue>(desc.ScaleEscalationPerBucket.begin(), desc.ScaleEscalationPerBucket.end()));
    SetIf(c, "RepPointsPerMinute", desc.RepPointsPerMinute);
    SetIf(c, "evadetimeout", desc.evadetimeout);
    SetIf(c, "FullEngagementCopCount", desc.FullEngagementCopCount);
    SetIf(c, "NumCopsToTriggerBackup", desc.NumCopsToTriggerBackup);
    SetIf(c, "BackupCallTimer", desc.BackupCallTimer);
    SetIf(c, "FullEngagementRadius", desc.FullEngagementRadius);
    SetIf(c, "BustSpeed", desc.BustSpeed);
    SetIf(c, "HiddenZoneTimeMultiplier", desc.HiddenZoneTimeMultiplier);
    SetIf(c, "MeterDeadZoneBustedDistance", desc.MeterDeadZoneBustedDistance);
    SetIf(c, "MeterDeadZoneEvadeDist", desc.MeterDeadZoneEvadeDist);
    SetIf(c, "DestroyCopBonusTime", desc.DestroyCopBonusTime);
    // These go through CopCount instead of SetRecords because a description holds a std::string,
    // which cannot be written as raw bytes.
    if (!desc.cops.empty())
    {
        std::vector<AttribValue> cops;
        for (const CopCountDesc &cop : desc.cops)
            cops.push_back(CopCount(cop));
        c.SetArray("cops", cops);
    }
    return c;
}

CollectionDesc &AddPursuitSupport(VaultDesc &vault, const PursuitSupportDesc &desc)
{
    CollectionDesc &c = vault.Collection("pursuitsupport", desc.name.c_str());
    SetFirstIf(c, "MinimumSupportDelay", desc.MinimumSupportDelay);
    SetRecords(c, "HeavySupportOptions", desc.HeavySupportOptions);
    SetRecords(c, "LeaderSupportOptions", desc.LeaderSupportOptions);
    SetRecords(c, "AirSupportOptions", desc.AirSupportOptions);
    return c;
}

void AddPursuitFixture(VaultSchema &schema, VaultDesc &vault, const PursuitFixture &fixture)
{
    // The classes come before the collections that are written under their names.
    AddPursuitClasses(schema, vault);
    for (const PursuitLevelsDesc &levels : fixture.levels)
        AddPursuitLevels(vault, levels);
    for (const PursuitSupportDesc &support : fixture.support)
        AddPursuitSupport(vault, support);
    AddPursuitEscalation(vault, fixture.escalation);
}

SimHarness::Extra PursuitExtra(const PursuitFixture &fixture, const SimHarness::Extra &more)
{
    // Both arguments are captured by value: they may be default temporaries that are gone by the
    // time the harness calls this.
    return [fixture, more](VaultSchema &schema, VaultDesc &vault) {
        AddPursuitFixture(schema, vault, fixture);
        // An Extra left at its default tests false and is skipped. One that is given runs last, so
        // it finds the pursuit classes and collections in place and can add to them.
        if (more)
            more(schema, vault);
    };
}
} // namespace testsupport
