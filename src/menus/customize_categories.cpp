// The customisation categories: their markers, unlock message labels, and the lock and new rules
// of the customisation manager.
#include "menus/customize_categories.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "profile/unlock_system.h"
#include "ui/fe_node_list.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
using Marker = FEMarkerManager::ePossibleMarker;
using Physics::Upgrades::Type;

// Returned by GetUnlockHash for a category without a key, for level 0 and for a label the string
// table lacks.
constexpr unsigned int kDefaultUnlockLabel = 0x9BB9CCC3u;
constexpr int kMaxUnlockLabelLength = 100;

// One category of a single unlockable entity, or of a rule (entity UNKNOWN).
struct CategoryInfo
{
    int Category;
    const char *UnlockTextKey; // null: none
    eUnlockableEntity Entity;  // decides locked and new; UNKNOWN for the rule rows
    // Goes with Entity into the lock queries only; the new rule ignores it and asks for
    // UNLOCK_LEVEL_ANY.
    int Level;
    Type BackRoomJunkman; // PUT_MAX: no junkman needed in the back room
    Marker MarkerKind;
    unsigned int MarkerName;
};

constexpr Type kNoJunkman = Physics::Upgrades::PUT_MAX;
// Rim brands, vinyl groups and decal slots have no rows here: their answers are computed from
// number ranges before FindCategory is reached, or mapped to another row by it. Each decal pair
// (windshield and rear window, left and right door, left and right QP) shares one entity and
// level, so a rule that asks one of the pair has answered for both.
const CategoryInfo kCategories[] = {
    {CC_PARTS, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_NONE, 0xd3a2fbe1},
    {CC_PERFORMANCE, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_NONE, 0x3c27a989},
    {CC_VISUAL, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_NONE, 0x5692be6b},
    {CC_BODY_KIT, "PARTS_BODYKITS", UNLOCKABLE_THING_BODY_KIT, 0, kNoJunkman, FEMarkerManager::MARKER_BODY, 0x7c50498c},
    {CC_SPOILERS, "PARTS_SPOILERS", UNLOCKABLE_THING_SPOILERS, 0, kNoJunkman, FEMarkerManager::MARKER_SPOILER,
     0x52012995},
    {CC_RIM_BRANDS, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_RIMS, 0x8a4bfbf2},
    {CC_HOODS, "PARTS_HOODS", UNLOCKABLE_THING_HOODS, 0, kNoJunkman, FEMarkerManager::MARKER_HOOD, 0x8a4699e1},
    {CC_ROOF_SCOOPS, "PARTS_ROOFSCOOPS", UNLOCKABLE_THING_ROOF_SCOOPS, 0, kNoJunkman,
     FEMarkerManager::MARKER_ROOF_SCOOP, 0x830100f0},
    {CC_ENGINE, "PERF_ENGINE", UNLOCKABLE_THING_PUT_ENGINE, 0, Physics::Upgrades::PUT_ENGINE,
     FEMarkerManager::MARKER_ENGINE, 0x2f3ec04d},
    {CC_TRANSMISSION, "PERF_TRANSMISSION", UNLOCKABLE_THING_PUT_TRANSMISSION, 0, Physics::Upgrades::PUT_TRANSMISSION,
     FEMarkerManager::MARKER_TRANSMISSION, 0xd1e77ca1},
    {CC_SUSPENSION, "PERF_SUSPENSION", UNLOCKABLE_THING_PUT_CHASSIS, 0, Physics::Upgrades::PUT_CHASSIS,
     FEMarkerManager::MARKER_CHASSIS, 0xb7cbfcce},
    {CC_NITROUS, "PERF_NITROUS", UNLOCKABLE_THING_PUT_NOS, 0, Physics::Upgrades::PUT_NOS, FEMarkerManager::MARKER_NOS,
     0xc129562b},
    {CC_TIRES, "PERF_TIRES", UNLOCKABLE_THING_PUT_TIRES, 0, Physics::Upgrades::PUT_TIRES, FEMarkerManager::MARKER_TIRES,
     0xd3efbefe},
    {CC_BRAKES, "PERF_BRAKES", UNLOCKABLE_THING_PUT_BRAKES, 0, Physics::Upgrades::PUT_BRAKES,
     FEMarkerManager::MARKER_BRAKES, 0x2884658f},
    // The key and marker name of forced induction depend on the car's induction (below).
    {CC_FORCED_INDUCTION, "PERF_SUPERCHARGER", UNLOCKABLE_THING_PUT_INDUCTION, 0, Physics::Upgrades::PUT_INDUCTION,
     FEMarkerManager::MARKER_INDUCTION, 0x63a51aa2},
    {CC_PAINT, "VISUAL_PAINT", UNLOCKABLE_THING_PAINTABLE_BODY, 0, kNoJunkman, FEMarkerManager::MARKER_PAINT,
     0xd3a2d4d3},
    {CC_VINYL_TYPES, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_VINYL, 0xd413e189},
    {CC_RIM_PAINT, "VISUAL_RIMPAINT", UNLOCKABLE_THING_PAINTABLE_RIMS, 0, kNoJunkman, FEMarkerManager::MARKER_PAINT, 0},
    {CC_WINDOW_TINT, "VISUAL_WINDOWTINT", UNLOCKABLE_THING_WINDOW_TINT, 0, kNoJunkman, FEMarkerManager::MARKER_NONE, 0},
    {CC_DECAL_LOCATION, nullptr, UNLOCKABLE_THING_UNKNOWN, 0, kNoJunkman, FEMarkerManager::MARKER_DECAL, 0xd2cbc510},
    {CC_NUMBERS, "VISUAL_NUMBERS", UNLOCKABLE_DECAL_NUMBERS, 0, kNoJunkman, FEMarkerManager::MARKER_NONE, 0},
    {CC_CUSTOM_HUD, "VISUAL_HUDS", UNLOCKABLE_THING_CUSTOM_HUD, 0, kNoJunkman, FEMarkerManager::MARKER_CUSTOM_HUD,
     0xc253ec92},
    {CC_DECAL_WINDSHIELD, "VISUAL_DECALS", UNLOCKABLE_DECAL_WINDSHIELD, 1, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
    {CC_DECAL_REAR_WINDOW, "VISUAL_DECALS", UNLOCKABLE_DECAL_WINDSHIELD, 1, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
    {CC_DECAL_LEFT_DOOR, "VISUAL_DECALS", UNLOCKABLE_DECAL_LEFT_DOOR, 2, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
    {CC_DECAL_RIGHT_DOOR, "VISUAL_DECALS", UNLOCKABLE_DECAL_LEFT_DOOR, 2, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
    {CC_DECAL_LEFT_QP, "VISUAL_DECALS", UNLOCKABLE_DECAL_LEFT_QP, 3, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
    {CC_DECAL_RIGHT_QP, "VISUAL_DECALS", UNLOCKABLE_DECAL_LEFT_QP, 3, kNoJunkman, FEMarkerManager::MARKER_DECAL,
     0xd2cbc510},
};

// Replaces the name in the forced induction row when the car has a turbo; see
// GetMarkerNameFromCategory.
constexpr unsigned int kInductionTurboMarkerName = 0xd3f65323;
constexpr unsigned int kVinylMarkerName = 0xd413e189;
constexpr unsigned int kRimMarkerName = 0x8a4bfbf2;
constexpr unsigned int kDecalMarkerName = 0xd2cbc510;
// Must equal the span of the brand categories, 1803 - 1794 + 1 = 10, because the offset from
// CC_RIM_BRAND_01 indexes kRimBrandNames directly.
constexpr int kNumRimBrands = 10;

// The brand names, capitals without spaces, whose bStringHash the rims carry.
const char *const kRimBrandNames[kNumRimBrands] = {"RIMBRAND01", "RIMBRAND02", "RIMBRAND03", "RIMBRAND04",
                                                   "RIMBRAND05", "RIMBRAND06", "RIMBRAND07", "RIMBRAND08",
                                                   "RIMBRAND09", "RIMBRAND10"};

bool IsRimBrand(int category)
{
    // The stock entry, 1793, lies just below the range and is deliberately not a brand: it has no
    // brand name and no table row.
    return category >= CC_RIM_BRAND_01 && category <= CC_RIM_BRAND_10;
}
bool IsVinylGroup(int category)
{
    return category >= CC_VINYL_GROUP_FLAME && category <= CC_VINYL_GROUP_CONTEST;
}
bool IsDecalSlotCategory(int category)
{
    return category >= CC_DECAL_SLOT_1 && category <= CC_DECAL_SLOT_6;
}

const CategoryInfo *FindCategory(int category)
{
    // The six decal positions share the door rule.
    if (IsDecalSlotCategory(category))
        category = CC_DECAL_LEFT_DOOR;
    // A linear search, so the row order is free. Null means the category has no row, which the
    // callers must handle; slot 1539, for example, has become 1283 by now and finds the left door.
    for (const CategoryInfo &info : kCategories)
        if (info.Category == category)
            return &info;
    return nullptr;
}

const char *UnlockTextKey(int category)
{
    // The ranges come before the table because these categories have no row and would end up
    // without a key.
    if (IsVinylGroup(category))
        return "VISUAL_VINYLS";
    // Starts at the stock entry, unlike IsRimBrand, so 1793 shares the rim key too.
    if (category >= CC_RIM_BRAND_STOCK && category <= CC_RIM_BRAND_10)
        return "PARTS_RIMS";
    // Has to precede the lookup, since the row itself carries the supercharger key.
    if (category == CC_FORCED_INDUCTION && gCarCustomizeManager.IsTurbo())
        return "PERF_TURBO";
    const CategoryInfo *info = FindCategory(category);
    return info != nullptr ? info->UnlockTextKey : nullptr;
}

// The single entity asked whether the category is new; UNKNOWN for the aggregate rows.
eUnlockableEntity NewEntity(int category)
{
    // Relies on the brand entities being numbered consecutively in the same order as the brand
    // categories: 1796 is offset 2, so it maps to the entity two after
    // UNLOCKABLE_THING_RIM_BRAND_01. The vinyl groups below work the same way.
    if (IsRimBrand(category))
        return static_cast<eUnlockableEntity>(UNLOCKABLE_THING_RIM_BRAND_01 + (category - CC_RIM_BRAND_01));
    if (IsVinylGroup(category))
        return static_cast<eUnlockableEntity>(UNLOCKABLE_VINYLS_GROUP_FLAME + (category - CC_VINYL_GROUP_FLAME));
    const CategoryInfo *info = FindCategory(category);
    return info != nullptr ? info->Entity : UNLOCKABLE_THING_UNKNOWN;
}

// The members of an aggregate row; false for a row of its own.
bool AggregateMembers(int category, int &first, int &last)
{
    // The ranges are inclusive and rest on the category numbers being contiguous. A member may be
    // an aggregate itself: CC_PARTS spans 257 to 261 and so contains CC_RIM_BRANDS, 259, which the
    // callers resolve by recursion or by its own rule. CC_DECAL_LOCATION is not listed, as the
    // callers handle it separately. On false, first and last stay untouched.
    switch (category)
    {
        case CC_PARTS:
            first = CC_BODY_KIT, last = CC_ROOF_SCOOPS;
            return true;
        case CC_PERFORMANCE:
            first = CC_ENGINE, last = CC_FORCED_INDUCTION;
            return true;
        case CC_VISUAL:
            first = CC_PAINT, last = CC_CUSTOM_HUD;
            return true;
        case CC_RIM_BRANDS:
            first = CC_RIM_BRAND_01, last = CC_RIM_BRAND_10;
            return true;
        case CC_VINYL_TYPES:
            first = CC_VINYL_GROUP_FLAME, last = CC_VINYL_GROUP_CONTEST;
            return true;
        default:
            return false;
    }
}

int MarkersOf(int category)
{
    return TheFEMarkerManager.GetNumMarkers(TranslateCustomizeCatToMarker(category), 0);
}
} // namespace

FEMarkerManager::ePossibleMarker TranslateCustomizeCatToMarker(int category)
{
    // The brands share one marker kind, and so do the vinyl groups: an owned rim marker counts for
    // whichever brand is asked about.
    if (IsRimBrand(category))
        return FEMarkerManager::MARKER_RIMS;
    if (IsVinylGroup(category))
        return FEMarkerManager::MARKER_VINYL;
    const CategoryInfo *info = FindCategory(category);
    return info != nullptr ? info->MarkerKind : FEMarkerManager::MARKER_NONE;
}

unsigned int GetMarkerNameFromCategory(int category)
{
    if (IsRimBrand(category))
        return kRimMarkerName;
    if (IsVinylGroup(category))
        return kVinylMarkerName;
    if (IsDecalSlotCategory(category))
        return kDecalMarkerName;
    // Asked before the table, whose row holds the name for a car without a turbo.
    if (category == CC_FORCED_INDUCTION && gCarCustomizeManager.IsTurbo())
        return kInductionTurboMarkerName;
    const CategoryInfo *info = FindCategory(category);
    return info != nullptr ? info->MarkerName : 0;
}

int GetNumMarkersFromCategory(int category)
{
    // The sums are not built from AggregateMembers, because rows that share a marker kind would
    // then be counted more than once.
    switch (category)
    {
        case CC_PARTS:
            // The custom HUD's markers count under parts.
            return MarkersOf(CC_BODY_KIT) + MarkersOf(CC_SPOILERS) + MarkersOf(CC_RIM_BRANDS) + MarkersOf(CC_HOODS) +
                   MarkersOf(CC_ROOF_SCOOPS) + MarkersOf(CC_CUSTOM_HUD);
        case CC_PERFORMANCE:
        {
            int sum = 0;
            // The seven performance rows each have a marker kind of their own, so adding up the
            // whole range counts no marker twice.
            for (int c = CC_ENGINE; c <= CC_FORCED_INDUCTION; ++c)
                sum += MarkersOf(c);
            return sum;
        }
        case CC_VISUAL:
            // CC_RIM_PAINT is left out because it uses the same marker kind as CC_PAINT. With two
            // paint markers owned, including both would give 4 instead of 2.
            return MarkersOf(CC_PAINT) + MarkersOf(CC_VINYL_TYPES) + MarkersOf(CC_DECAL_LOCATION);
        default:
            return MarkersOf(category);
    }
}

unsigned int GetRimBrandHashFromCategory(int category)
{
    // The range test also bounds the index: 1794 reads entry 0 and 1803 reads entry 9.
    // IsRimCategoryLocked takes the 0 result to mean that no brand is being filtered.
    return IsRimBrand(category) ? bStringHash(kRimBrandNames[category - CC_RIM_BRAND_01]) : 0u;
}

// ---- The manager's category rules ----

unsigned int CarCustomizeManager::GetUnlockHash(int category, int level)
{
    // Builds the label name from key and level, so CC_HOODS at level 2 becomes
    // CUSTOMIZATION_PARTS_HOODS_2, and hashes it.
    const char *key = UnlockTextKey(category);
    if (key == nullptr || level == 0)
        return kDefaultUnlockLabel;
    char text[kMaxUnlockLabelLength + 1];
    FEngSNPrintf(text, sizeof(text), "CUSTOMIZATION_%s_%d", key, level);
    const unsigned int hash = FEngHashString("%s", text);
    // Not every key and level pair needs a text of its own; one without gets the default label.
    return DoesStringExist(hash) ? hash : kDefaultUnlockLabel;
}

bool CarCustomizeManager::IsCategoryLocked(int category, bool backRoom)
{
    int first = 0, last = 0;
    // An aggregate is locked only when all its members are, so the first open member ends the
    // search.
    if (AggregateMembers(category, first, last))
    {
        for (int c = first; c <= last; ++c)
        {
            // Brands and groups are judged by the parts on offer, not by an unlockable entity, so
            // they go to their own rules.
            const bool locked = category == CC_RIM_BRANDS ? IsRimCategoryLocked(c, backRoom)
                                : category == CC_VINYL_TYPES ? IsVinylCategoryLocked(c, backRoom)
                                                              : IsCategoryLocked(c, backRoom);
            if (!locked)
                return false;
        }
        return true;
    }
    // Three questions cover six positions, because the partner of each one asked here shares its
    // entity and level.
    if (category == CC_DECAL_LOCATION)
        return IsCategoryLocked(CC_DECAL_WINDSHIELD, backRoom) && IsCategoryLocked(CC_DECAL_LEFT_QP, backRoom) &&
               IsCategoryLocked(CC_DECAL_LEFT_DOOR, backRoom);
    if (IsRimBrand(category))
        return IsRimCategoryLocked(category, backRoom);
    if (IsVinylGroup(category))
        return IsVinylCategoryLocked(category, backRoom);
    const CategoryInfo *info = FindCategory(category);
    if (info == nullptr || info->Entity == UNLOCKABLE_THING_UNKNOWN)
        return true; // the stock rim brand, the stock vinyl group and every unknown value
    const int filter = GetUnlockFilter();
    // The back room has its own availability test and does not consult the normal unlock state for
    // these rows.
    if (backRoom)
    {
        // A performance row needs a car that can take the junkman part, whatever the unlock system
        // says. Rows with kNoJunkman go straight to the availability test.
        if (info->BackRoomJunkman != kNoJunkman && !CanInstallJunkman(info->BackRoomJunkman))
            return true;
        return !UnlockSystem::IsBackroomAvailable(filter, info->Entity, info->Level);
    }
    return !UnlockSystem::IsUnlockableUnlocked(filter, info->Entity, info->Level, 0, false);
}

// A brand is open as soon as one of its rims is not locked, so an empty part list means locked.
bool CarCustomizeManager::IsRimCategoryLocked(int category, bool backRoom)
{
    const unsigned int brand = GetRimBrandHashFromCategory(category);
    bTList<SelectablePart> rims;
    GetCarPartList(CARSLOTID_FRONT_WHEEL, rims, brand);
    bool locked = true;
    for (SelectablePart *rim = ListFirst(rims); rim != nullptr; rim = ListNext(rims, rim))
    {
        // The null test must come first, since the brand is read from the part. With brand 0 the
        // comparison is dropped and a rim of any brand will do.
        if (rim->GetPart() != nullptr &&
            (brand == 0 || rim->GetPart()->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) == brand) &&
            !IsPartLocked(rim, 0))
        {
            // Leaves the loop rather than the function, because the list still has to be handed to
            // DeleteSelectableParts.
            locked = false;
            break;
        }
    }
    DeleteSelectableParts(rims);
    // An open brand is not enough in the back room: parts there are paid for with markers, so at
    // least one rim marker must be owned too.
    if (!locked && backRoom && TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_RIMS, 0) == 0)
        locked = true;
    return locked;
}

bool CarCustomizeManager::IsVinylCategoryLocked(int category, bool backRoom)
{
    // Group numbers start at 0 with CC_VINYL_GROUP_FLAME: 1026 gives 0 and 1033 gives 7. A
    // category outside the range is treated as group 0.
    const unsigned int group = IsVinylGroup(category) ? static_cast<unsigned int>(category - CC_VINYL_GROUP_FLAME) : 0u;
    bTList<SelectablePart> vinyls;
    GetCarPartList(CARSLOTID_VINYL_LAYER0, vinyls, group);
    bool locked = true;
    for (SelectablePart *vinyl = ListFirst(vinyls); vinyl != nullptr; vinyl = ListNext(vinyls, vinyl))
    {
        // The group is compared again for each part, although the list was already requested for
        // that group.
        if (vinyl->GetPart() != nullptr && static_cast<unsigned int>(vinyl->GetPart()->GetGroupNumber()) == group &&
            !IsPartLocked(vinyl, 0))
        {
            locked = false;
            break;
        }
    }
    DeleteSelectableParts(vinyls);
    // The same extra condition as for rims, here with the vinyl markers.
    if (!locked && backRoom && TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_VINYL, 0) == 0)
        locked = true;
    return locked;
}

bool CarCustomizeManager::IsCategoryNew(int category)
{
    int first = 0, last = 0;
    // The mirror image of the lock rule: one new member makes the whole aggregate new. CC_PARTS
    // reaches the single brands through two levels of recursion, by way of CC_RIM_BRANDS.
    if (AggregateMembers(category, first, last))
    {
        for (int c = first; c <= last; ++c)
            if (IsCategoryNew(c))
                return true;
        return false;
    }
    // One position of each pair is enough here as well.
    if (category == CC_DECAL_LOCATION)
        return IsCategoryNew(CC_DECAL_WINDSHIELD) || IsCategoryNew(CC_DECAL_LEFT_QP) ||
               IsCategoryNew(CC_DECAL_LEFT_DOOR);
    const eUnlockableEntity entity = NewEntity(category);
    if (entity == UNLOCKABLE_THING_UNKNOWN)
        return true; // the stock rim brand, the stock vinyl group and every unknown value
    // Asks for any level, so the left door is new if its entity is new at a level other than the 2
    // in its row.
    return UnlockSystem::IsUnlockableNew(GetUnlockFilter(), entity, UNLOCK_LEVEL_ANY);
}
