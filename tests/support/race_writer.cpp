/*
 * Turns plain descriptions of a race bin into gameplay collections: it declares the attributes
 * they use on the class "gameplay", writes the bin, then writes each race with its characters and
 * markers. Data flows one way, from the description structs into the pack, and collections refer
 * to one another by keys made from their names. Because a vault's collections can move when
 * another is added, whatever a race points to is created first, and the race's own reference is
 * taken last and filled in without a break. Declarations come before the first attribute is set.
 */
#include "support/race_writer.h"

#include "base/umath.h"

namespace testsupport
{
namespace
{
// The shortcut markers' chances are known by key alone.
const char *const kLowSkillShortcutChance = "#4EFB950A";
const char *const kHighSkillShortcutChance = "#16FABA11";

// Attribute names are grouped by the type DeclareRaceFields gives them, so moving a name to
// another table changes its declared type. Bin and race attributes are mixed here because both
// kinds of collection take their fields from the one class "gameplay".
const char *const kTextFields[] = {"EventID",       "EventIconType",        "Region",        "MilestoneName",
                                   "PlayerCarType", "CatchUpSkill",         "CatchUpSpread", "TrafficPattern",
                                   "FinishCamera",  "PostRaceScreenTexture"};
const char *const kIntFields[] = {"NumLaps",
                                  "LocalizationTag",
                                  "Reputation",
                                  "CopDensity",
                                  "TrafficLevel",
                                  "DifficultyLevel",
                                  "KnockoutsPerLap",
                                  "ForceHeatLevel",
                                  "BinIndex",
                                  "RequiredBounty",
                                  "RequiredChallenges",
                                  "RequiredRacesWon",
                                  "ForceTrafficDensity"};
const char *const kFloatFields[] = {
    "RaceLength",         "CashValue",    "RivalBestTime",         "ThreshholdValue",       "TOD",
    "TimeLimit",          "MaxHeatLevel", "InitialPlayerSpeed",    "PlayerCarPerformance",  "CatchUpIntegral",
    "CatchUpDerivative",  "StartTime",    "StartPercent",          "BaseOpenWorldHeat",     "MaxOpenWorldHeat",
    "ScaleOpenWorldHeat", "Rotation",     kLowSkillShortcutChance, kHighSkillShortcutChance};
const char *const kBoolFields[] = {"AvailableQR",
                                   "AvailableOnline",
                                   "InitiallyUnlocked",
                                   "DDayRace",
                                   "BossRace",
                                   "IsMarkerRace",
                                   "PursuitRace",
                                   "IsLoopingRace",
                                   "RankPlayersByPoints",
                                   "RankPlayersByDistance",
                                   "CopsInRace",
                                   "ScriptedCopsInRace",
                                   "NeverInQuickRace",
                                   "ChallengeSeriesRace",
                                   "CollectorsEditionRace",
                                   "UseWorldHeat",
                                   "NoPostRaceScreen",
                                   "RollingStart",
                                   "IsEpicPursuitRace",
                                   "CatchUp",
                                   "CatchUpOverride",
                                   "CheckpointsVisible"};
const char *const kKeyFields[] = {"racestart", "racefinish", "racestartReverse", "racefinishReverse"};
// These are declared as arrays of keys, while the names in kKeyFields each hold a single key.
const char *const kKeyArrays[] = {"Checkpoint", "Shortcuts",       "BarrierExemptions", "Opponents",       "BossRaces",
                                  "WorldRaces", "BaselineUnlocks", "UnlockRaces",       "RewardsForWinner"};

// Adds the attribute unless the class already has one of that name. The earlier declaration wins
// even if its type or array setting differs, which lets DeclareRaceFields run once for each bin
// added to the same pack.
void Declare(ClassDesc &cls, const char *name, const char *type, bool array = false)
{
    if (cls.Find(name) != nullptr)
        return;
    if (array)
        cls.Array(name, type);
    else
        cls.Field(name, type);
}

// Scans the vault's collections for an exact name. The template is not compared, so a collection
// of another kind with the same name also counts as present.
bool HasCollection(GameplayPackWriter &pack, const char *vault, const std::string &name)
{
    for (const CollectionDesc &c : pack.Vault(vault).Collections())
    {
        if (c.Name() == name)
            return true;
    }
    return false;
}

// Two races can name the same opponent, and a race can name one that the caller has already
// described: the first collection stays as it is and no second one is made.
void AddCharacter(GameplayPackWriter &pack, const std::string &name)
{
    if (!HasCollection(pack, "gpcore", name))
        pack.Collection("gpcore", name.c_str(), "character");
}

// Carries the coordinates alone; rotation and width are attributes of their own, set by the
// callers.
AttribValue Position(const RacePlace &place)
{
    return AttribValue::Of(UMath::Vector3{place.x, place.y, place.z});
}

// A marker or trigger collection at the place; its key as an attribute value.
AttribValue Place(GameplayPackWriter &pack, const char *vault, const std::string &name, const char *kind,
                  const RacePlace &place)
{
    PlaceCollection(pack, vault, name, kind, place);
    // The key comes from the name alone, so it stays good after the vault grows, unlike the
    // collection reference that PlaceCollection returns, which is dropped here.
    return CollectionKey(name.c_str());
}

// Keeps the order and any duplicates of the names. Nothing checks that a collection of that name
// exists, so a misspelt name still gives a key.
std::vector<AttribValue> Keys(const std::vector<std::string> &names)
{
    std::vector<AttribValue> keys;
    for (const std::string &n : names)
        keys.push_back(CollectionKey(n.c_str()));
    return keys;
}

std::vector<AttribValue> Texts(const std::vector<std::string> &texts)
{
    std::vector<AttribValue> values;
    for (const std::string &t : texts)
        values.push_back(AttribValue::String(t.c_str()));
    return values;
}

// A false flag in the table is written as an explicit 0, not left out. NoPostRaceScreen differs:
// it is written when true and otherwise stays unset on the race.
void SetFlags(CollectionDesc &c, const RaceDesc &race)
{
    const std::pair<const char *, bool> flags[] = {
        {"CopsInRace", race.copsInRace},
        {"ScriptedCopsInRace", race.scriptedCops},
        {"AvailableQR", race.availableQR},
        {"AvailableOnline", race.availableOnline},
        {"InitiallyUnlocked", race.initiallyUnlocked},
        {"DDayRace", race.dday},
        {"BossRace", race.boss},
        {"IsMarkerRace", race.markerRace},
        {"PursuitRace", race.pursuit},
        {"IsLoopingRace", race.looping},
        {"RankPlayersByPoints", race.rankByPoints},
        {"RankPlayersByDistance", race.rankByDistance},
        {"NeverInQuickRace", race.neverQR},
        {"ChallengeSeriesRace", race.challengeSeries},
        {"CollectorsEditionRace", race.collectors},
        {"CatchUp", race.catchUp},
        {"RollingStart", race.rollingStart},
        {"CheckpointsVisible", race.checkpointsVisible},
        {"IsEpicPursuitRace", race.epicPursuit},
    };
    for (const auto &[name, on] : flags)
        c.Set(name, on ? 1 : 0);
    if (race.noPostRaceScreen)
        c.Set("NoPostRaceScreen", 1);
}

void SetNumbers(CollectionDesc &c, const RaceDesc &race)
{
    c.Set("NumLaps", race.numLaps)
        .Set("LocalizationTag", race.localizationTag)
        .Set("RaceLength", race.raceLength)
        .Set("CashValue", race.cash)
        .Set("Reputation", race.reputation)
        .Set("RivalBestTime", race.rivalBest)
        .Set("ThreshholdValue", race.threshold)
        .Set("TOD", race.timeOfDay)
        .Set("TrafficLevel", race.trafficLevel)
        .Set("DifficultyLevel", race.difficulty)
        .Set("CopDensity", race.copDensity)
        .Set("KnockoutsPerLap", race.knockoutsPerLap)
        .Set("TimeLimit", race.timeLimit)
        .Set("MaxHeatLevel", race.maxHeat)
        .Set("ForceHeatLevel", race.forceHeat)
        .Set("ForceTrafficDensity", race.forceTrafficDensity);
    if (race.overtimePenaltyPerSec != 0.0f)
        c.Set("OvertimePenaltyPerSec", race.overtimePenaltyPerSec);
    if (race.initialPlayerSpeed != 0.0f)
        c.Set("InitialPlayerSpeed", race.initialPlayerSpeed);
    if (race.startPercent != 0.0f)
        c.Set("StartPercent", race.startPercent);
}

// EventID and EventIconType are written even when empty; the other texts are left unset instead.
void SetTexts(CollectionDesc &c, const RaceDesc &race)
{
    c.Set("EventID", AttribValue::String(race.eventID.c_str()))
        .Set("EventIconType", AttribValue::String(race.type.c_str()));
    if (!race.region.empty())
        c.Set("Region", AttribValue::String(race.region.c_str()));
    if (!race.milestone.empty())
        c.Set("MilestoneName", AttribValue::String(race.milestone.c_str()));
    if (!race.photo.empty())
        c.Set("PostRaceScreenTexture", AttribValue::String(race.photo.c_str()));
    if (!race.barriers.empty())
        c.SetArray("Barriers", Texts(race.barriers));
}

// The marker and trigger collections of the race, made before the race's own collection (a
// description's collections move as its vault grows); what the race then sets to refer to them.
struct MarkerRefs
{
    // Attribute name and the key to store under it. The names are string literals, so the pointers
    // outlive the race description.
    std::vector<std::pair<const char *, AttribValue>> single;
    std::vector<std::pair<const char *, std::vector<AttribValue>>> lists;
};

// Creates the race's places in the given vault and returns keys, not references, since each new
// collection may move the earlier ones. Names are built on race.name, so two races sharing a name
// and a vault would also share marker names.
MarkerRefs AddMarkers(GameplayPackWriter &pack, const char *vault, const RaceDesc &race)
{
    MarkerRefs refs;
    refs.single.emplace_back("racestart", Place(pack, vault, race.name + "_start", "marker", race.start));
    if (race.hasFinish)
        refs.single.emplace_back("racefinish", Place(pack, vault, race.name + "_finish", "marker", race.finish));
    if (race.hasReverse)
    {
        refs.single.emplace_back("racestartReverse",
                                 Place(pack, vault, race.name + "_rstart", "marker", race.reverseStart));
        refs.single.emplace_back("racefinishReverse",
                                 Place(pack, vault, race.name + "_rfinish", "marker", race.reverseFinish));
    }
    std::vector<AttribValue> checkpoints, shortcuts, exemptions;
    // Indices start at 0 and follow the order of the description: a race "race_a" with two
    // checkpoints gets "race_a_cp0" and "race_a_cp1", and the Checkpoint array lists their keys in
    // that order.
    for (size_t i = 0; i < race.checkpoints.size(); ++i)
        checkpoints.push_back(
            Place(pack, vault, race.name + "_cp" + std::to_string(i), "trigger", race.checkpoints[i]));
    for (size_t i = 0; i < race.shortcuts.size(); ++i)
    {
        const std::string name = race.name + "_sc" + std::to_string(i);
        // Built directly rather than through Place, because the two chances go on the same
        // collection. A width given in the shortcut's place is not written.
        pack.Collection(vault, name.c_str(), "marker")
            .Set("Position", Position(race.shortcuts[i].place))
            .Set("Rotation", race.shortcuts[i].place.rotation)
            .Set(kLowSkillShortcutChance, race.shortcuts[i].lowSkillChance)
            .Set(kHighSkillShortcutChance, race.shortcuts[i].highSkillChance);
        shortcuts.push_back(CollectionKey(name.c_str()));
    }
    for (size_t i = 0; i < race.exemptions.size(); ++i)
        exemptions.push_back(Place(pack, vault, race.name + "_ex" + std::to_string(i), "marker", race.exemptions[i]));
    const std::pair<const char *, std::vector<AttribValue> *> lists[] = {
        {"Checkpoint", &checkpoints}, {"Shortcuts", &shortcuts}, {"BarrierExemptions", &exemptions}};
    // An empty list is dropped here, so the race gets no empty array attribute for it.
    for (const auto &[name, values] : lists)
    {
        if (!values->empty())
            refs.lists.emplace_back(name, *values);
    }
    return refs;
}

// Order matters: the characters and markers are added before the reference c is taken, and nothing
// after that adds a collection, so c stays valid while the attributes are set.
void AddRace(GameplayPackWriter &pack, const RaceBinDesc &bin, const RaceDesc &race)
{
    for (const std::string &o : race.opponents)
        AddCharacter(pack, o);
    // Points into race.vault, so it holds as long as the caller's description does; null means the
    // race has no vault of its own.
    const char *ownVault = race.vault.empty() ? nullptr : race.vault.c_str();
    if (ownVault)
        pack.Vault(ownVault);
    // The race's own vault takes the markers and triggers alone. With bin.vault "bin1" and
    // race.vault "v1", "race_a_start" goes in "v1" while the collection "race_a" still goes in
    // "bin1" and names "v1" in its gameplayvault.
    const MarkerRefs refs = AddMarkers(pack, ownVault ? ownVault : bin.vault.c_str(), race);
    CollectionDesc &c =
        pack.Collection(bin.vault.c_str(), race.name.c_str(), race.parent.empty() ? "race" : race.parent.c_str());
    if (ownVault)
        c.Set("gameplayvault", AttribValue::String(ownVault));
    SetTexts(c, race);
    SetNumbers(c, race);
    SetFlags(c, race);
    if (!race.opponents.empty())
        c.SetArray("Opponents", Keys(race.opponents));
    if (!race.unlockRaces.empty())
        c.SetArray("UnlockRaces", Keys(race.unlockRaces));
    if (!race.rewardsForWinner.empty())
        c.SetArray("RewardsForWinner", Keys(race.rewardsForWinner));
    if (!race.children.empty())
        c.SetArray("Children", Keys(race.children));
    for (const auto &[name, value] : refs.single)
        c.Set(name, value);
    for (const auto &[name, values] : refs.lists)
        c.SetArray(name, values);
}
} // namespace

// The returned reference allows further attributes to be chained on, but should be used before
// another collection is added to the vault. A width of 0 or less is not written.
CollectionDesc &PlaceCollection(GameplayPackWriter &pack, const char *vault, const std::string &name, const char *kind,
                                const RacePlace &at)
{
    CollectionDesc &c =
        pack.Collection(vault, name.c_str(), kind).Set("Position", Position(at)).Set("Rotation", at.rotation);
    return at.width > 0.0f ? c.Set("Width", at.width) : c;
}

void DeclareRaceFields(GameplayPackWriter &pack)
{
    // Three 4-byte floats, 12 bytes in all; named ahead of the "Position" field that uses the
    // type.
    pack.Schema().Type("UMath::Vector3", 12);
    ClassDesc &cls = pack.Schema().Class("gameplay");
    for (const char *n : kTextFields)
        Declare(cls, n, "const char*");
    Declare(cls, "Barriers", "const char*", true);
    for (const char *n : kIntFields)
        Declare(cls, n, "int");
    for (const char *n : kFloatFields)
        Declare(cls, n, "float");
    Declare(cls, "OvertimePenaltyPerSec", "float");
    for (const char *n : kBoolFields)
        Declare(cls, n, "bool");
    for (const char *n : kKeyFields)
        Declare(cls, n, "GCollectionKey");
    for (const char *n : kKeyArrays)
        Declare(cls, n, "GCollectionKey", true);
    Declare(cls, "Position", "UMath::Vector3");
    Declare(cls, "Width", "float");
    AddCharacter(pack, "character_smart");
}

// May be called for several bins of one pack, as repeated field declarations and known characters
// are skipped.
void AddRaceBin(GameplayPackWriter &pack, const RaceBinDesc &bin)
{
    DeclareRaceFields(pack);
    // This reference is finished with before the loop over the races, whose characters are added
    // to "gpcore", the vault that holds the bin as well, and could move it.
    CollectionDesc &b = pack.Bin(bin.name.c_str(), bin.vault.c_str());
    b.Set("BinIndex", bin.binIndex)
        .Set("BaseOpenWorldHeat", bin.baseOpenWorldHeat)
        .Set("MaxOpenWorldHeat", bin.maxOpenWorldHeat)
        .Set("ScaleOpenWorldHeat", bin.scaleOpenWorldHeat)
        .Set("RequiredBounty", bin.requiredBounty)
        .Set("RequiredChallenges", bin.requiredChallenges)
        .Set("RequiredRacesWon", bin.requiredRacesWon);
    // The race lists are taken as the caller gives them and are not derived from bin.races: a race
    // that is described but not named in worldRaces or bossRaces is written to the vault yet
    // appears in neither array.
    if (!bin.worldRaces.empty())
        b.SetArray("WorldRaces", Keys(bin.worldRaces));
    if (!bin.bossRaces.empty())
        b.SetArray("BossRaces", Keys(bin.bossRaces));
    if (!bin.baselineUnlocks.empty())
        b.SetArray("BaselineUnlocks", Keys(bin.baselineUnlocks));
    if (!bin.barriers.empty())
        b.SetArray("Barriers", Texts(bin.barriers));
    for (const RaceDesc &race : bin.races)
        AddRace(pack, bin, race);
}
} // namespace testsupport
