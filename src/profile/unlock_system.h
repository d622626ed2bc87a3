#pragma once
// The unlock system: one table of 57 records, one per unlockable entity (a customisation category,
// a performance part, a visual part kind, a rim brand, a vinyl group or a decal), each holding the
// unlocked part level and the "new" marker apart for the career and for quick race; and the
// queries the front-end screens ask through UnlockSystem, combined over the filters given (quick
// race 1, career 2, online 4). The table is saved unchanged in the profile. Main thread only.
#include "vehicle/upgrades.h"

#include <cstdint>

namespace Attrib
{
namespace Gen
{
class gameplay;
}
} // namespace Attrib
struct CarPart;

enum eUnlockFilters : int
{
    UNLOCK_QUICK_RACE = 1,
    UNLOCK_CAREER_MODE = 2,
    UNLOCK_ONLINE = 4,
    UNLOCK_BACKROOM = 10,
};

enum eUnlockableEntity : int
{
    UNLOCKABLE_THING_UNKNOWN = 0,
    UNLOCKABLE_THING_CUSTOMIZE_PARTS = 1,
    UNLOCKABLE_THING_CUSTOMIZE_PERFORMANCE = 2,
    UNLOCKABLE_THING_CUSTOMIZE_VISUAL = 3,
    UNLOCKABLE_THING_PUT_TIRES = 4,
    UNLOCKABLE_THING_PUT_BRAKES = 5,
    UNLOCKABLE_THING_PUT_CHASSIS = 6,
    UNLOCKABLE_THING_PUT_TRANSMISSION = 7,
    UNLOCKABLE_THING_PUT_ENGINE = 8,
    UNLOCKABLE_THING_PUT_INDUCTION = 9,
    UNLOCKABLE_THING_PUT_NOS = 10,
    UNLOCKABLE_THING_BODY_KIT = 11,
    UNLOCKABLE_THING_SPOILERS = 12,
    UNLOCKABLE_THING_RIM_BRANDS = 13,
    UNLOCKABLE_THING_HOODS = 14,
    UNLOCKABLE_THING_ROOF_SCOOPS = 15,
    UNLOCKABLE_THING_LICENSE_PLATE = 16,
    UNLOCKABLE_THING_CUSTOM_HUD = 17,
    UNLOCKABLE_THING_WINDOW_TINT = 18,
    UNLOCKABLE_THING_PAINT_METALLIC = 19,
    UNLOCKABLE_THING_PAINT_PEARL = 20,
    UNLOCKABLE_THING_PAINT_GLOSS = 21,
    UNLOCKABLE_THING_PAINT_STOCK = 22,
    UNLOCKABLE_THING_PAINTABLE_BODY = 23,
    UNLOCKABLE_THING_PAINTABLE_RIMS = 24,
    UNLOCKABLE_THING_RIM_BRAND_01 = 25,
    UNLOCKABLE_THING_RIM_BRAND_02 = 26,
    UNLOCKABLE_THING_RIM_BRAND_03 = 27,
    UNLOCKABLE_THING_RIM_BRAND_04 = 28,
    UNLOCKABLE_THING_RIM_BRAND_05 = 29,
    UNLOCKABLE_THING_RIM_BRAND_06 = 30,
    UNLOCKABLE_THING_RIM_BRAND_07 = 31,
    UNLOCKABLE_THING_RIM_BRAND_08 = 32,
    UNLOCKABLE_THING_RIM_BRAND_09 = 33,
    UNLOCKABLE_THING_RIM_BRAND_10 = 34,
    UNLOCKABLE_VINYLS_GROUP_FLAME = 35,
    UNLOCKABLE_VINYLS_GROUP_TRIBAL = 36,
    UNLOCKABLE_VINYLS_GROUP_STRIPE = 37,
    UNLOCKABLE_VINYLS_GROUP_RACING_FLAG = 38,
    UNLOCKABLE_VINYLS_GROUP_NATIONAL_FLAG = 39,
    UNLOCKABLE_VINYLS_GROUP_BODY = 40,
    UNLOCKABLE_VINYLS_GROUP_UNIQUE = 41,
    UNLOCKABLE_VINYLS_GROUP_CONTEST = 42,
    UNLOCKABLE_DECAL_NUMBERS = 43,
    UNLOCKABLE_DECAL_WINDSHIELD = 44,
    UNLOCKABLE_DECAL_REAR_WINDOW = 45,
    UNLOCKABLE_DECAL_LEFT_DOOR = 46,
    UNLOCKABLE_DECAL_RIGHT_DOOR = 47,
    UNLOCKABLE_DECAL_LEFT_QP = 48,
    UNLOCKABLE_DECAL_RIGHT_QP = 49,
    UNLOCKABLE_DECAL_HOOD = 50,
    UNLOCKABLE_DECAL_SLOT_1 = 51,
    UNLOCKABLE_DECAL_SLOT_2 = 52,
    UNLOCKABLE_DECAL_SLOT_3 = 53,
    UNLOCKABLE_DECAL_SLOT_4 = 54,
    UNLOCKABLE_DECAL_SLOT_5 = 55,
    UNLOCKABLE_DECAL_SLOT_6 = 56,
    NUM_UNLOCKABLES = 57,
};

// Part upgrade levels: stock 0, levels 1 to 6, unique 7.
enum eFEPartUpgradeLevels : int
{
    FE_PART_LEVEL_STOCK = 0,
    FE_PART_LEVEL_UNIQUE = 7,
};

// A "new" marker holding nothing new; the query wildcard for any level.
constexpr int UNLOCK_IS_OLD = -1;
constexpr int UNLOCK_LEVEL_ANY = -2;

// One entity's unlock state (8 bytes in the save).
struct UnlockDatum
{
    int8_t CareerUnlockLevel = 0;
    int8_t CareerIsNewPart = 0; // the level unlocked last and still new, or UNLOCK_IS_OLD
    int8_t CareerTimesSeen = 0;
    int8_t pad1 = 0;
    int8_t QuickRaceUnlockLevel = 0;
    int8_t QuickRaceIsNewPart = 0;
    int8_t QuickRaceTimesSeen = 0;
    int8_t pad2 = 0;
};

extern UnlockDatum TheUnlockData[NUM_UNLOCKABLES];
// The highest level of each entity; all zero until the first DefaultUnlockData.
extern uint8_t gMaxPartLevels[NUM_UNLOCKABLES];

// A record of the part-info array of a "carparts" front-end collection.
struct FECarPartInfo
{
    int32_t Level; // eFEPartUpgradeLevels
    float Rep;
    float Cost;
};
static_assert(sizeof(FECarPartInfo) == 12, "FECarPartInfo keeps the data's record size");

void DefaultUnlockData();
void UnlockUnlockableThing(eUnlockableEntity entity, int filters, int level, const char *name);
// Four visits end "new"; the count then starts again.
void MarkUnlockableThingSeen(eUnlockableEntity entity, int filters);
// Unlocks the upgrade a gameplay award record names (UpgradePartID and UpgradeLevel).
void AwardUnlockUpgrade(const Attrib::Gen::gameplay &collection);
// Clears both "new" markers of every entity (the player entered a new bin).
void ClearAllNewStatus();
// Any member of a customisation category (1 parts, 2 performance, 3 visual) new in the career.
bool DoesCategoryHaveNewUnlock(int category);

eUnlockableEntity MapPerfPkgToUnlockable(int type);
eUnlockableEntity MapCarPartToUnlockable(int slot, const CarPart *part);
// The part info of an entity's level from the "carparts" front-end collections, or null.
const FECarPartInfo *LookupFEPartInfo(eUnlockableEntity entity, int level);

// The three contexts answer the same six questions; UnlockSystem combines them by filter.
class QuickRaceUnlocker
{
  public:
    static bool IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next);
    static bool IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next);
    static bool IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next);
    static bool IsTrackUnlocked(int filters, uint32_t raceHash, int player);
    static bool IsCarUnlocked(int filters, unsigned int carHandle, int player);
    static bool IsBackroomAvailable(int, eUnlockableEntity, int) { return false; }
};

class CareerUnlocker
{
  public:
    static bool IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next);
    static bool IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next);
    static bool IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next);
    static bool IsTrackUnlocked(int filters, uint32_t raceHash, int player);
    static bool IsCarUnlocked(int filters, unsigned int carHandle, int player);
    static bool IsBackroomAvailable(int filters, eUnlockableEntity entity, int player);
};

class OnlineUnlocker
{
  public:
    static bool IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next);
    static bool IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next);
    static bool IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next);
    static bool IsTrackUnlocked(int filters, uint32_t raceHash, int player);
    static bool IsCarUnlocked(int filters, unsigned int carHandle, int player);
    static bool IsBackroomAvailable(int, eUnlockableEntity, int) { return false; }
};

class UnlockSystem
{
  public:
    // True at once under UnlockAllThings; else the OR of each filtered context's answer.
    static bool IsUnlockableUnlocked(int filters, eUnlockableEntity entity, int level, int player, bool next);
    static bool IsCarPartUnlocked(int filters, int slot, const CarPart *part, int player, bool next);
    static bool IsPerfPackageUnlocked(int filters, int type, int level, int player, bool next);
    static bool IsTrackUnlocked(int filters, uint32_t raceHash, int player);
    static bool IsCarUnlocked(int filters, unsigned int carHandle, int player);
    // Not short-cut by UnlockAllThings: a back-room part needs its reward marker.
    static bool IsBackroomAvailable(int filters, eUnlockableEntity entity, int player);
    // With UNLOCK_LEVEL_ANY the quick-race marker wins, with a level the career's.
    static bool IsUnlockableNew(int filters, eUnlockableEntity entity, int level);
    static void ClearNewUnlock(eUnlockableEntity entity, int filters);
    // The price of a part or an upgrade level; 0 when nothing prices it.
    static int GetCarPartCost(int filters, int slot, const CarPart *part, int player);
    static int GetPerfPackageCost(int filters, int type, int level, int player);
    static bool IsEventAvailable(uint32_t eventHash);
};
