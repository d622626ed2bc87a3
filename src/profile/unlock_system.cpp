// The unlock table, its unlockers by game context and the facade the screens ask.
#include "profile/unlock_system.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "gameplay/race_database_entry.h"
#include "profile/build_switches.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"

#include <cstring>

// Keeps, for each unlockable entity, the part level won and a "new" marker, apart for career and
// quick race, and answers from them what a player may use. Awards and screen visits write
// TheUnlockData; the three unlocker classes read it together with career progress, race score
// flags, car records and reward markers. Part slots and performance types are first mapped to an
// entity, whose row is then compared with the level asked for. UnlockSystem puts each question to
// the contexts named in the filter bits and ORs their answers. DefaultUnlockData must run before
// the top levels in gMaxPartLevels mean anything.
UnlockDatum TheUnlockData[NUM_UNLOCKABLES];
uint8_t gMaxPartLevels[NUM_UNLOCKABLES];

namespace
{
// These three attribute keys are held as ready numbers, while "UpgradeLevel" and "carparts" are
// turned into keys from their names at run time. The first serves AwardUnlockUpgrade, the other
// two LookupFEPartInfo.
constexpr uint32_t kUpgradePartIDKey = 0x3C2FDAABu;
constexpr uint32_t kFECarPartNameKey = 0x3B874697u;
constexpr uint32_t kFECarPartInfoKey = 0x1002EA65u;

// Guards the indexing of both tables. UNLOCKABLE_THING_UNKNOWN is 0 and passes, so row 0 is a real
// row; callers that must refuse an unknown entity compare with it themselves, as
// AwardUnlockUpgrade and the two cost queries do.
bool ValidEntity(eUnlockableEntity entity)
{
    return entity >= 0 && entity < NUM_UNLOCKABLES;
}

// Null until the front-end database exists, so the helpers below each supply their own answer for
// a missing profile.
UserProfile *Profile(int player)
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(player) : nullptr;
}

// Career progress is taken from profile 0, whichever player a query names.
const CareerSettings *Career()
{
    const UserProfile *profile = Profile(0);
    return profile != nullptr ? &profile->TheCareerSettings : nullptr;
}

bool CareerBeaten()
{
    const CareerSettings *career = Career();
    return career != nullptr && career->HasBeatenCareer();
}

bool CompletedOnce()
{
    const UserProfile *profile = Profile(0);
    return profile != nullptr && profile->CareerModeHasBeenCompletedAtLeastOnce;
}

// Without a profile the answer is kFirstBin, so bin comparisons still have a number to work with.
int CurrentBin()
{
    const CareerSettings *career = Career();
    return career != nullptr ? career->CurrentBin : CareerSettings::kFirstBin;
}

// A missing race database reads as no flags set, which leaves the race locked.
bool HasScoreFlags(uint32_t raceHash, uint32_t flags)
{
    return GRaceDatabase::mObj != nullptr && GRaceDatabase::mObj->CheckRaceScoreFlags(raceHash, flags);
}

bool IsSpecialChallengeEvent(uint32_t raceHash)
{
    return raceHash == Attrib::StringHash32("19.8.31");
}

// The part's level: the top three bits of its level byte.
int PartLevel(const CarPart *part)
{
    return part != nullptr ? part->GetUpgradeLevel() : 0;
}

// The car's front-end record marks the bin from which the car is available (bins count down).
bool AvailableByBin(const FECarRecord &car)
{
    const Attrib::Gen::frontend fe(car.FEKey);
    return static_cast<int>(fe.UnlockedAt()) >= CurrentBin();
}

// The bonus cars by handle.
bool IsBonusCarUnlocked(unsigned int handle)
{
    // The handles of "BL2" to "BL15" are tied to their bin number: BL15 opens once the current bin
    // is 14 or lower, BL2 only in bin 1. The longest name takes five bytes with its terminator, so
    // it fits the buffer.
    for (int n = 2; n <= 15; ++n)
    {
        char name[8];
        bSNPrintf(name, static_cast<int>(sizeof(name)), "BL%d", n);
        if (handle == FEHashUpper(name))
            return CurrentBin() < n; // that rival is beaten
    }
    const CareerSettings *career = Career();
    // Without a career every flag reads as unset, so the reward cars below stay locked.
    const auto has = [career](unsigned int flag) { return career != nullptr && career->Has(flag); };
    if (handle == bStringHash("E3_DEMO_CAR") || handle == 0x2CF370F0u)
        return has(CS_BEATEN_GAME);
    if (handle == 0x2CF385B2u)
        return has(CS_BEATEN_CHALLENGE_SERIES);
    if (handle == 0xCB6AAF2Fu)
        return has(CS_BEATEN_SPECIAL_CHALLENGE_EVENT);
    if (handle == 0x34498EB2u)
        return has(CS_AWARDED_BONUS_CARS);
    // These handles need no progress at all. A handle found neither here nor in a test above is
    // refused, so a new bonus car has to be added to one of them.
    static const unsigned int kAlways[] = {0x02D642B8u, 0x03D3401Au, 0x03D8A6D1u, 0x363A1FEAu, 0x54653C71u,
                                           0x54655133u, 0x582F21D9u, 0x634D1BD2u, 0xE1075862u, 0xE115EAD0u};
    for (unsigned int key : kAlways)
        if (handle == key)
            return true;
    return false;
}

// The ten car types every context offers.
bool IsAlwaysUnlockedType(int type)
{
    static const int kTypes[] = {CARTYPE_RACER05, CARTYPE_RACER06, CARTYPE_RACER08, CARTYPE_RACER23, CARTYPE_RACER24,
                                 CARTYPE_RACER47, CARTYPE_RACER62, CARTYPE_RACER67, CARTYPE_RACER68, CARTYPE_RACER74};
    for (int t : kTypes)
        if (t == type)
            return true;
    return false;
}
static_assert(CARTYPE_RACER05 == 5 && CARTYPE_RACER23 == 23 && CARTYPE_RACER47 == 47 && CARTYPE_RACER74 == 74,
              "the always-unlocked car types keep their numbers");

// Answers for the player's own car stable, but the bin compared with is still that of profile 0.
// The first filter that matches decides, so the order of the two tests matters for a car that
// matches both.
bool QuickRaceCarUnlocked(unsigned int carHandle, int player)
{
    const UserProfile *profile = Profile(player);
    FECarRecord *car = profile != nullptr
                           ? const_cast<UserProfile *>(profile)->PlayersCarStable.GetCarRecordByHandle(carHandle)
                           : nullptr;
    // With no profile or no record of the car there is nothing to judge by, so only the global
    // switch can open it.
    if (car == nullptr)
        return UnlockAllThings != 0;
    const bool base = UnlockAllThings != 0 || AvailableByBin(*car);
    if (car->MatchesFilter(0xF0007u))
        return base || IsAlwaysUnlockedType(car->GetType());
    // For these cars the handle alone decides: the bin test and the switch gathered in base are
    // left out of the answer.
    if (car->MatchesFilter(0xF0008u))
        return IsBonusCarUnlocked(carHandle);
    return base;
}

// The reward marker that opens an entity in the back room.
FEMarkerManager::ePossibleMarker BackroomMarker(eUnlockableEntity entity)
{
    using M = FEMarkerManager;
    switch (entity)
    {
        case UNLOCKABLE_THING_PUT_TIRES:
            return M::MARKER_TIRES;
        case UNLOCKABLE_THING_PUT_BRAKES:
            return M::MARKER_BRAKES;
        case UNLOCKABLE_THING_PUT_CHASSIS:
            return M::MARKER_CHASSIS;
        case UNLOCKABLE_THING_PUT_TRANSMISSION:
            return M::MARKER_TRANSMISSION;
        case UNLOCKABLE_THING_PUT_ENGINE:
            return M::MARKER_ENGINE;
        case UNLOCKABLE_THING_PUT_INDUCTION:
            return M::MARKER_INDUCTION;
        case UNLOCKABLE_THING_PUT_NOS:
            return M::MARKER_NOS;
        case UNLOCKABLE_THING_BODY_KIT:
            return M::MARKER_BODY;
        case UNLOCKABLE_THING_SPOILERS:
            return M::MARKER_SPOILER;
        case UNLOCKABLE_THING_HOODS:
            return M::MARKER_HOOD;
        case UNLOCKABLE_THING_ROOF_SCOOPS:
            return M::MARKER_ROOF_SCOOP;
        case UNLOCKABLE_THING_CUSTOM_HUD:
            return M::MARKER_CUSTOM_HUD;
        default:
            break;
    }
    // This test and the ones below rely on the enum keeping each group contiguous. The paint range
    // runs from 19 to 23, so UNLOCKABLE_THING_PAINTABLE_RIMS at 24 has no marker.
    if (entity == UNLOCKABLE_THING_RIM_BRANDS ||
        (entity >= UNLOCKABLE_THING_RIM_BRAND_01 && entity <= UNLOCKABLE_THING_RIM_BRAND_10))
        return M::MARKER_RIMS;
    if (entity >= UNLOCKABLE_THING_PAINT_METALLIC && entity <= UNLOCKABLE_THING_PAINTABLE_BODY)
        return M::MARKER_PAINT;
    if (entity >= UNLOCKABLE_VINYLS_GROUP_FLAME && entity <= UNLOCKABLE_VINYLS_GROUP_CONTEST)
        return M::MARKER_VINYL;
    if (entity >= UNLOCKABLE_DECAL_WINDSHIELD && entity <= UNLOCKABLE_DECAL_SLOT_6)
        return M::MARKER_DECAL;
    return M::MARKER_NONE;
}

// The career "new" marker of any of the members.
template <size_t N>
bool AnyCareerNew(const eUnlockableEntity (&members)[N])
{
    for (eUnlockableEntity e : members)
        if (TheUnlockData[e].CareerIsNewPart != UNLOCK_IS_OLD)
            return true;
    return false;
}
} // namespace

// ---- The table ----

void DefaultUnlockData()
{
    // Kept as the game has it: the "new" markers start at 0, not UNLOCK_IS_OLD, so a fresh table
    // reads stock (level 0) as new until the first visits or the first bin clears them.
    for (UnlockDatum &datum : TheUnlockData)
        datum = UnlockDatum();
    // Entities missing from the list below keep a top level of 0.
    // CareerUnlocker::IsUnlockableUnlocked compares the career level with this table to tell when
    // an entity is fully unlocked.
    memset(gMaxPartLevels, 0, sizeof(gMaxPartLevels));
    const struct
    {
        eUnlockableEntity entity;
        uint8_t level;
    } kMax[] = {
        {UNLOCKABLE_THING_PUT_TIRES, 3},        {UNLOCKABLE_THING_PUT_BRAKES, 4},  {UNLOCKABLE_THING_PUT_CHASSIS, 3},
        {UNLOCKABLE_THING_PUT_TRANSMISSION, 4}, {UNLOCKABLE_THING_PUT_ENGINE, 4},  {UNLOCKABLE_THING_PUT_INDUCTION, 3},
        {UNLOCKABLE_THING_PUT_NOS, 3},          {UNLOCKABLE_THING_BODY_KIT, 4},    {UNLOCKABLE_THING_SPOILERS, 5},
        {UNLOCKABLE_THING_RIM_BRANDS, 6},       {UNLOCKABLE_THING_HOODS, 6},       {UNLOCKABLE_THING_ROOF_SCOOPS, 6},
        {UNLOCKABLE_THING_CUSTOM_HUD, 4},       {UNLOCKABLE_THING_WINDOW_TINT, 4}, {UNLOCKABLE_THING_PAINTABLE_BODY, 3},
        {UNLOCKABLE_VINYLS_GROUP_BODY, 6}};
    for (const auto &row : kMax)
        gMaxPartLevels[row.entity] = row.level;
}

// Each call serves one mode: with both bits set the quick-race branch runs and the career fields
// stay as they were, and with neither bit nothing changes. The name argument is ignored.
void UnlockUnlockableThing(eUnlockableEntity entity, int filters, int level, const char *)
{
    if (!ValidEntity(entity))
        return;
    // A level is a part level: a negative one counts as stock, and none is above unique (the save
    // holds no other).
    const int8_t l = static_cast<int8_t>(level < 0 ? 0 : (level > FE_PART_LEVEL_UNIQUE ? FE_PART_LEVEL_UNIQUE : level));
    UnlockDatum &datum = TheUnlockData[entity];
    if ((filters & UNLOCK_QUICK_RACE) != 0)
    {
        datum.QuickRaceUnlockLevel = l;
        datum.QuickRaceIsNewPart = l;
    }
    else if ((filters & UNLOCK_CAREER_MODE) != 0)
    {
        // The career level is overwritten even by a lower award, while quick race only rises. With
        // quick race at 3, a career award of 2 leaves the career at 2 and quick race at 3, its
        // marker untouched; an award of 3 would mark quick race new again.
        datum.CareerUnlockLevel = l;
        datum.CareerIsNewPart = l;
        // A career award opens the part in quick race too, but never lowers a higher quick-race
        // level won before (the career's awards do not come in level order).
        if (l >= datum.QuickRaceUnlockLevel)
        {
            datum.QuickRaceUnlockLevel = l;
            datum.QuickRaceIsNewPart = l;
        }
    }
}

void MarkUnlockableThingSeen(eUnlockableEntity entity, int filters)
{
    if (!ValidEntity(entity))
        return;
    UnlockDatum &datum = TheUnlockData[entity];
    // The counter goes 1, 2, 3 on the first visits; the fourth makes it 4, which resets it to 0
    // and retires the marker.
    const auto see = [](int8_t &seen, int8_t &isNew)
    {
        if (++seen > 3)
        {
            seen = 0;
            isNew = UNLOCK_IS_OLD;
        }
    };
    // As in UnlockUnlockableThing, the quick-race bit wins, so one visit is never counted in both
    // modes.
    if ((filters & UNLOCK_QUICK_RACE) != 0)
        see(datum.QuickRaceTimesSeen, datum.QuickRaceIsNewPart);
    else if ((filters & UNLOCK_CAREER_MODE) != 0)
        see(datum.CareerTimesSeen, datum.CareerIsNewPart);
}

// Unlocked levels and visit counts are left alone; only the highlighting goes.
void ClearAllNewStatus()
{
    for (UnlockDatum &datum : TheUnlockData)
    {
        datum.CareerIsNewPart = UNLOCK_IS_OLD;
        datum.QuickRaceIsNewPart = UNLOCK_IS_OLD;
    }
}

// Looks at the career markers only, so a part that is new in quick race alone does not light a
// category. An entity that is not a category answers false.
bool DoesCategoryHaveNewUnlock(int category)
{
    static const eUnlockableEntity kParts[] = {UNLOCKABLE_THING_BODY_KIT, UNLOCKABLE_THING_SPOILERS,
                                               UNLOCKABLE_THING_RIM_BRANDS, UNLOCKABLE_THING_HOODS,
                                               UNLOCKABLE_THING_ROOF_SCOOPS};
    static const eUnlockableEntity kPerformance[] = {UNLOCKABLE_THING_PUT_TIRES,   UNLOCKABLE_THING_PUT_BRAKES,
                                                     UNLOCKABLE_THING_PUT_CHASSIS, UNLOCKABLE_THING_PUT_TRANSMISSION,
                                                     UNLOCKABLE_THING_PUT_ENGINE,  UNLOCKABLE_THING_PUT_INDUCTION,
                                                     UNLOCKABLE_THING_PUT_NOS};
    static const eUnlockableEntity kVisual[] = {UNLOCKABLE_THING_CUSTOM_HUD,     UNLOCKABLE_THING_WINDOW_TINT,
                                                UNLOCKABLE_THING_PAINTABLE_BODY, UNLOCKABLE_VINYLS_GROUP_BODY,
                                                UNLOCKABLE_DECAL_NUMBERS,        UNLOCKABLE_DECAL_HOOD};
    switch (category)
    {
        case UNLOCKABLE_THING_CUSTOMIZE_PARTS:
            return AnyCareerNew(kParts);
        case UNLOCKABLE_THING_CUSTOMIZE_PERFORMANCE:
            return AnyCareerNew(kPerformance);
        case UNLOCKABLE_THING_CUSTOMIZE_VISUAL:
            return AnyCareerNew(kVisual);
        default:
            return false;
    }
}

// Turns the record's part name into an entity and unlocks it with the career filter, so quick race
// can rise along with it. A record with no name, or with one outside the table, is dropped without
// effect.
void AwardUnlockUpgrade(const Attrib::Gen::gameplay &collection)
{
    static const struct
    {
        const char *id;
        eUnlockableEntity entity;
    } kParts[] = {{"brakes", UNLOCKABLE_THING_PUT_BRAKES},
                  {"chassis", UNLOCKABLE_THING_PUT_CHASSIS},
                  {"engine", UNLOCKABLE_THING_PUT_ENGINE},
                  {"induction", UNLOCKABLE_THING_PUT_INDUCTION},
                  {"nos", UNLOCKABLE_THING_PUT_NOS},
                  {"tires", UNLOCKABLE_THING_PUT_TIRES},
                  {"transmission", UNLOCKABLE_THING_PUT_TRANSMISSION},
                  {"bodykit", UNLOCKABLE_THING_BODY_KIT},
                  {"decals", UNLOCKABLE_DECAL_HOOD},
                  {"hood", UNLOCKABLE_THING_HOODS},
                  {"hud", UNLOCKABLE_THING_CUSTOM_HUD},
                  {"numbers", UNLOCKABLE_DECAL_NUMBERS},
                  {"paint", UNLOCKABLE_THING_PAINTABLE_BODY},
                  {"rims", UNLOCKABLE_THING_RIM_BRANDS},
                  {"roofscoop", UNLOCKABLE_THING_ROOF_SCOOPS},
                  {"spoiler", UNLOCKABLE_THING_SPOILERS},
                  {"tint", UNLOCKABLE_THING_WINDOW_TINT},
                  {"vinyls", UNLOCKABLE_VINYLS_GROUP_BODY}};
    const char *id =
        static_cast<const bPtr32<const char> *>(Attrib::Gen::ReadAttribute(collection, kUpgradePartIDKey, 0, 4))->Get();
    const int level = *static_cast<const int32_t *>(
        Attrib::Gen::ReadAttribute(collection, Attrib::StringToKey("UpgradeLevel"), 0, 4));
    if (id == nullptr)
        return;
    eUnlockableEntity entity = UNLOCKABLE_THING_UNKNOWN;
    // The comparison is exact and case-sensitive, so a name in the data must be spelt in lower
    // case as in the table.
    for (const auto &row : kParts)
        if (strcmp(row.id, id) == 0)
            entity = row.entity;
    if (entity == UNLOCKABLE_THING_UNKNOWN)
        return;
    // For decals the level also picks the place: 1 opens the windshield, 2 the left door and 3 the
    // left quarter panel. Any other level stays on UNLOCKABLE_DECAL_HOOD. The level itself is
    // passed on unchanged, so the left door row receives level 2.
    if (entity == UNLOCKABLE_DECAL_HOOD)
    {
        static const eUnlockableEntity kDecalsByLevel[] = {UNLOCKABLE_DECAL_WINDSHIELD, UNLOCKABLE_DECAL_LEFT_DOOR,
                                                           UNLOCKABLE_DECAL_LEFT_QP};
        if (level >= 1 && level <= 3)
            entity = kDecalsByLevel[level - 1];
    }
    UnlockUnlockableThing(entity, UNLOCK_CAREER_MODE, level, "");
}

// ---- Mappings ----

eUnlockableEntity MapPerfPkgToUnlockable(int type)
{
    if (type < Physics::Upgrades::PUT_TIRES || type >= Physics::Upgrades::PUT_MAX)
        return UNLOCKABLE_THING_UNKNOWN;
    return static_cast<eUnlockableEntity>(UNLOCKABLE_THING_PUT_TIRES + type);
}

// Many slots fold into one entity, so they share one level and one marker: front and rear windows
// use the windshield row, both sides of the car use the left door or left quarter row, and rim
// paint uses the body paint row. The part itself plays no role. A slot with no entity gives
// UNLOCKABLE_THING_UNKNOWN.
eUnlockableEntity MapCarPartToUnlockable(int slot, const CarPart *)
{
    switch (slot)
    {
        case CARSLOTID_BODY:
            return UNLOCKABLE_THING_BODY_KIT;
        case CARSLOTID_SPOILER:
            return UNLOCKABLE_THING_SPOILERS;
        case CARSLOTID_ROOF:
            return UNLOCKABLE_THING_ROOF_SCOOPS;
        case CARSLOTID_HOOD:
            return UNLOCKABLE_THING_HOODS;
        case CARSLOTID_FRONT_WHEEL:
        case CARSLOTID_REAR_WHEEL:
            return UNLOCKABLE_THING_RIM_BRANDS;
        case CARSLOTID_LICENSE_PLATE:
            return UNLOCKABLE_THING_LICENSE_PLATE;
        case CARSLOTID_BASE_PAINT:
        case CARSLOTID_PAINT_RIM:
            return UNLOCKABLE_THING_PAINTABLE_BODY;
        case CARSLOTID_WINDOW_TINT:
            return UNLOCKABLE_THING_WINDOW_TINT;
        case CARSLOTID_CUSTOM_HUD:
            return UNLOCKABLE_THING_CUSTOM_HUD;
        case CARSLOTID_DECAL_FRONT_WINDOW_TEX0:
        case CARSLOTID_DECAL_REAR_WINDOW_TEX0:
            return UNLOCKABLE_DECAL_WINDSHIELD;
        case CARSLOTID_DECAL_LEFT_QUARTER_TEX0:
        case CARSLOTID_DECAL_RIGHT_QUARTER_TEX0:
            return UNLOCKABLE_DECAL_LEFT_QP;
        case CARSLOTID_DECAL_LEFT_DOOR_LNUMBER:
        case CARSLOTID_DECAL_LEFT_DOOR_RNUMBER:
        case CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER:
        case CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER:
            return UNLOCKABLE_DECAL_NUMBERS;
        default:
            break;
    }
    if (slot == CARSLOTID_VINYL_LAYER0 || (slot >= CARSLOTID_VINYL_COLOUR_FIRST && slot <= CARSLOTID_VINYL_COLOUR_LAST))
        return UNLOCKABLE_VINYLS_GROUP_BODY;
    // Each door has six texture slots, counted from its first: 99 to 104 on the left and 107 to
    // 112 on the right. The door number slots have already returned from the switch above.
    if ((slot >= CARSLOTID_DECAL_LEFT_DOOR_TEX0 && slot < CARSLOTID_DECAL_LEFT_DOOR_TEX0 + 6) ||
        (slot >= CARSLOTID_DECAL_RIGHT_DOOR_TEX0 && slot < CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 6))
        return UNLOCKABLE_DECAL_LEFT_DOOR;
    return UNLOCKABLE_THING_UNKNOWN;
}
static_assert(CARSLOTID_ROOF == 62 && CARSLOTID_HOOD == 63 && CARSLOTID_FRONT_WHEEL == 66 &&
                  CARSLOTID_LICENSE_PLATE == 69 && CARSLOTID_BASE_PAINT == 76 && CARSLOTID_PAINT_RIM == 78 &&
                  CARSLOTID_DECAL_REAR_WINDOW_TEX0 == 91 && CARSLOTID_DECAL_LEFT_DOOR_TEX0 == 99 &&
                  CARSLOTID_DECAL_RIGHT_DOOR_TEX0 == 107 && CARSLOTID_DECAL_LEFT_QUARTER_TEX0 == 115 &&
                  CARSLOTID_DECAL_RIGHT_QUARTER_TEX0 == 123 && CARSLOTID_CUSTOM_HUD == 132,
              "the unlock mapping's slots keep their numbers");

// Walks the front-end collections until key 0 and considers only direct children of "carparts".
// The first one whose part name equals the entity is searched for the exact level.
const FECarPartInfo *LookupFEPartInfo(eUnlockableEntity entity, int level)
{
    Attrib::Class *frontend = Attrib::Database::sThis != nullptr
                                  ? Attrib::Database::sThis->GetClass(Attrib::Gen::frontend::ClassKey())
                                  : nullptr;
    if (frontend == nullptr)
        return nullptr;
    const uint32_t carparts = Attrib::StringToKey("carparts");
    for (uint32_t key = frontend->GetFirstCollection(); key != 0; key = frontend->GetNextCollection(key))
    {
        const Attrib::Collection *collection = frontend->GetCollection(key);
        if (collection == nullptr || collection->GetParent() == nullptr ||
            collection->GetParent()->GetKey() != carparts)
            continue;
        const Attrib::Gen::frontend part(key);
        if (*static_cast<const int32_t *>(Attrib::Gen::ReadAttribute(part, kFECarPartNameKey, 0, 4)) != entity)
            continue;
        const unsigned int count = part.Get(kFECarPartInfoKey).GetLength();
        for (unsigned int i = 0; i < count; ++i)
        {
            const FECarPartInfo *info = static_cast<const FECarPartInfo *>(
                Attrib::Gen::ReadAttribute(part, kFECarPartInfoKey, i, sizeof(FECarPartInfo)));
            if (info->Level == level)
                return info;
        }
        // The first collection for the entity settles the matter: when it lacks the level the
        // result is null, and later collections are not tried.
        return nullptr;
    }
    return nullptr;
}

// ---- Quick race ----

bool QuickRaceUnlocker::IsUnlockableUnlocked(int, eUnlockableEntity entity, int level, int, bool)
{
    // A beaten career, or one completed earlier on this profile, opens every level at once, even
    // for an entity outside the table.
    if (UnlockAllThings != 0 || CareerBeaten() || CompletedOnce())
        return true;
    return ValidEntity(entity) && level <= TheUnlockData[entity].QuickRaceUnlockLevel;
}

bool QuickRaceUnlocker::IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next)
{
    const int level = PartLevel(part);
    // Stock parts pass before the slot is mapped, so they are available even in slots that have no
    // entity.
    return level == FE_PART_LEVEL_STOCK ||
           IsUnlockableUnlocked(filters, MapCarPartToUnlockable(slot, part), level, player, next);
}

bool QuickRaceUnlocker::IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next)
{
    return IsUnlockableUnlocked(filters, MapPerfPkgToUnlockable(type), level, player, next);
}

bool QuickRaceUnlocker::IsTrackUnlocked(int, uint32_t raceHash, int)
{
    // The special challenge event is open in quick race whatever its score flags say.
    return HasScoreFlags(raceHash, GRaceDatabase::kUnlocked_QuickRace) || IsSpecialChallengeEvent(raceHash);
}

bool QuickRaceUnlocker::IsCarUnlocked(int, unsigned int carHandle, int player)
{
    return QuickRaceCarUnlocked(carHandle, player);
}

// ---- Career ----

bool CareerUnlocker::IsUnlockableUnlocked(int, eUnlockableEntity entity, int level, int, bool next)
{
    // An entity without a row has no level to compare, so only the switches that open everything
    // can let it through.
    if (!ValidEntity(entity))
        return UnlockAllThings != 0 || CareerBeaten() || CompletedOnce();
    const int unlocked = TheUnlockData[entity].CareerUnlockLevel;
    bool u = level <= unlocked || CareerBeaten() || UnlockAllThings != 0 || CompletedOnce();
    if (!next)
        return u;
    // The next level is offered; at the entity's top level every level is.
    u = u || level <= unlocked + 1;
    if (unlocked == gMaxPartLevels[entity])
        u = u || level <= FE_PART_LEVEL_UNIQUE;
    return u;
}

bool CareerUnlocker::IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next)
{
    const int level = PartLevel(part);
    return level == FE_PART_LEVEL_STOCK ||
           IsUnlockableUnlocked(filters, MapCarPartToUnlockable(slot, part), level, player, next);
}

bool CareerUnlocker::IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next)
{
    return IsUnlockableUnlocked(filters, MapPerfPkgToUnlockable(type), level, player, next);
}

bool CareerUnlocker::IsTrackUnlocked(int, uint32_t raceHash, int)
{
    return HasScoreFlags(raceHash, GRaceDatabase::kUnlocked_Career);
}

// Only the bin opens a car here; the bonus-car and fixed-type rules of quick race do not apply.
// The stable searched is that of profile 0, as the player argument is ignored.
bool CareerUnlocker::IsCarUnlocked(int, unsigned int carHandle, int)
{
    if (UnlockAllThings != 0)
        return true;
    UserProfile *profile = Profile(0);
    const FECarRecord *car = profile != nullptr ? profile->PlayersCarStable.GetCarRecordByHandle(carHandle) : nullptr;
    return car != nullptr && AvailableByBin(*car);
}

// A category is available when at least one of its members is. Members are never categories
// themselves, so the recursion goes one level deep.
bool CareerUnlocker::IsBackroomAvailable(int filters, eUnlockableEntity entity, int player)
{
    // The custom HUD counts as a part here, whereas DoesCategoryHaveNewUnlock lists it with the
    // visual entities.
    static const eUnlockableEntity kParts[] = {
        UNLOCKABLE_THING_BODY_KIT,    UNLOCKABLE_THING_SPOILERS,   UNLOCKABLE_THING_RIM_BRANDS,  UNLOCKABLE_THING_HOODS,
        UNLOCKABLE_THING_ROOF_SCOOPS, UNLOCKABLE_THING_CUSTOM_HUD, UNLOCKABLE_THING_RIM_BRAND_01};
    // One entity stands for each marker group: BackroomMarker gives the same marker for the whole
    // paint range, the whole vinyl range and the whole decal range, so asking for the others would
    // add nothing.
    static const eUnlockableEntity kVisual[] = {UNLOCKABLE_THING_PAINT_METALLIC, UNLOCKABLE_VINYLS_GROUP_FLAME,
                                                UNLOCKABLE_DECAL_WINDSHIELD};
    const auto any = [filters, player](const eUnlockableEntity *members, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (IsBackroomAvailable(filters, members[i], player))
                return true;
        return false;
    };
    switch (entity)
    {
        case UNLOCKABLE_THING_CUSTOMIZE_PARTS:
            return any(kParts, sizeof(kParts) / sizeof(kParts[0]));
        case UNLOCKABLE_THING_CUSTOMIZE_PERFORMANCE:
            for (int e = UNLOCKABLE_THING_PUT_TIRES; e <= UNLOCKABLE_THING_PUT_NOS; ++e)
                if (IsBackroomAvailable(filters, static_cast<eUnlockableEntity>(e), player))
                    return true;
            return false;
        case UNLOCKABLE_THING_CUSTOMIZE_VISUAL:
            return any(kVisual, sizeof(kVisual) / sizeof(kVisual[0]));
        default:
            break;
    }
    const FEMarkerManager::ePossibleMarker marker = BackroomMarker(entity);
    // The test for MARKER_NONE comes first so that an entity without a reward is refused without
    // asking the marker manager.
    return marker != FEMarkerManager::MARKER_NONE && TheFEMarkerManager.IsMarkerAvailable(marker, 0);
}

// ---- Online ----

bool OnlineUnlocker::IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next)
{
    return QuickRaceUnlocker::IsUnlockableUnlocked(filters, entity, level, player, next);
}

bool OnlineUnlocker::IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next)
{
    return QuickRaceUnlocker::IsCarPartUnlocked(filters, slot, part, player, next);
}

bool OnlineUnlocker::IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next)
{
    return QuickRaceUnlocker::IsPerfPackageUnlocked(filters, type, level, player, next);
}

bool OnlineUnlocker::IsTrackUnlocked(int, uint32_t raceHash, int)
{
    return UnlockAllThings != 0 ||
           HasScoreFlags(raceHash, GRaceDatabase::kUnlocked_QuickRace | GRaceDatabase::kUnlocked_Online);
}

bool OnlineUnlocker::IsCarUnlocked(int filters, unsigned int carHandle, int)
{
    // The stable of player 0 is used for online cars, whatever player the caller passed.
    return QuickRaceUnlocker::IsCarUnlocked(filters, carHandle, 0);
}

// ---- The facade ----

namespace
{
// The OR of the answers of the contexts the filters name; ask(unlocker) asks one of them.
template <typename Ask>
bool AnyContext(int filters, Ask ask)
{
    return ((filters & UNLOCK_QUICK_RACE) != 0 && ask(QuickRaceUnlocker())) ||
           ((filters & UNLOCK_CAREER_MODE) != 0 && ask(CareerUnlocker())) ||
           ((filters & UNLOCK_ONLINE) != 0 && ask(OnlineUnlocker()));
}
} // namespace

bool UnlockSystem::IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next)
{
    return UnlockAllThings != 0 ||
           AnyContext(filters,
                      [&](auto u) { return decltype(u)::IsUnlockableUnlocked(filters, entity, level, player, next); });
}

bool UnlockSystem::IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next)
{
    return UnlockAllThings != 0 ||
           AnyContext(filters,
                      [&](auto u) { return decltype(u)::IsCarPartUnlocked(filters, slot, part, player, next); });
}

bool UnlockSystem::IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next)
{
    return UnlockAllThings != 0 ||
           AnyContext(filters,
                      [&](auto u) { return decltype(u)::IsPerfPackageUnlocked(filters, type, level, player, next); });
}

bool UnlockSystem::IsTrackUnlocked(int filters, uint32_t raceHash, int player)
{
    return UnlockAllThings != 0 ||
           AnyContext(filters, [&](auto u) { return decltype(u)::IsTrackUnlocked(filters, raceHash, player); });
}

bool UnlockSystem::IsCarUnlocked(int filters, unsigned int carHandle, int player)
{
    return UnlockAllThings != 0 ||
           AnyContext(filters, [&](auto u) { return decltype(u)::IsCarUnlocked(filters, carHandle, player); });
}

// The quick-race and online versions return false, so a filter without the career bit can never
// find a back-room part.
bool UnlockSystem::IsBackroomAvailable(int filters, eUnlockableEntity entity, int player)
{
    return AnyContext(filters, [&](auto u) { return decltype(u)::IsBackroomAvailable(filters, entity, player); });
}

// The two kinds of query favour different modes when both bits are set. With filters 3, a
// quick-race marker of -1 and a career marker of 2, UNLOCK_LEVEL_ANY answers false from quick
// race, while level 2 answers true from the career. The online bit alone gives false.
bool UnlockSystem::IsUnlockableNew(int filters, eUnlockableEntity entity, int level)
{
    if (!ValidEntity(entity))
        return false;
    const UnlockDatum &datum = TheUnlockData[entity];
    if (level == UNLOCK_LEVEL_ANY)
    {
        if ((filters & UNLOCK_QUICK_RACE) != 0)
            return datum.QuickRaceIsNewPart != UNLOCK_IS_OLD;
        return (filters & UNLOCK_CAREER_MODE) != 0 && datum.CareerIsNewPart != UNLOCK_IS_OLD;
    }
    if ((filters & UNLOCK_CAREER_MODE) != 0)
        return datum.CareerIsNewPart == level;
    return (filters & UNLOCK_QUICK_RACE) != 0 && datum.QuickRaceIsNewPart == level;
}

void UnlockSystem::ClearNewUnlock(eUnlockableEntity entity, int filters)
{
    if (!ValidEntity(entity))
        return;
    // The bits are tested independently, so one call can clear both modes, unlike
    // MarkUnlockableThingSeen. Levels and visit counts stay.
    if ((filters & UNLOCK_QUICK_RACE) != 0)
        TheUnlockData[entity].QuickRaceIsNewPart = UNLOCK_IS_OLD;
    if ((filters & UNLOCK_CAREER_MODE) != 0)
        TheUnlockData[entity].CareerIsNewPart = UNLOCK_IS_OLD;
}

// The filters and the player do not affect the price. The stored cost is a float and its fraction
// is cut off, so 1250.75 becomes 1250.
int UnlockSystem::GetCarPartCost(int, int slot, const CarPart *part, int)
{
    const eUnlockableEntity entity = MapCarPartToUnlockable(slot, part);
    const FECarPartInfo *info =
        entity != UNLOCKABLE_THING_UNKNOWN ? LookupFEPartInfo(entity, PartLevel(part)) : nullptr;
    return info != nullptr ? static_cast<int>(info->Cost) : 0;
}

int UnlockSystem::GetPerfPackageCost(int, int type, int level, int)
{
    const eUnlockableEntity entity = MapPerfPkgToUnlockable(type);
    const FECarPartInfo *info = entity != UNLOCKABLE_THING_UNKNOWN ? LookupFEPartInfo(entity, level) : nullptr;
    return info != nullptr ? static_cast<int>(info->Cost) : 0;
}

// Needs no unlock data: one event is never offered, and the special challenge event is offered
// until the career records it as beaten, or whenever there is no career to ask. All other events
// are available.
bool UnlockSystem::IsEventAvailable(uint32_t eventHash)
{
    if (eventHash == Attrib::StringHash32("99.1.1"))
        return false;
    if (IsSpecialChallengeEvent(eventHash))
    {
        const CareerSettings *career = Career();
        return career == nullptr || !career->HasBeatenSpecialChallengeEvent();
    }
    return true;
}
