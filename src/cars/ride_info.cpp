/*
 * Fills a ride's part table and drawing limits and keeps them consistent as parts change. Init
 * comes first, because it sets the type and usage that later calls read and empties every slot;
 * the stock, random and preset fills then look parts up in CarPartDB by type and slot. Their
 * choices go in through SetPart, which also refreshes the kit slots that depend on the body and,
 * on request, the enabled flags. Random fills start from stock parts, so slots they do not touch
 * still hold something sensible. The skin methods decide which texture hash stands for the paint.
 */
#include "cars/ride_info.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_loader_entry.h"
#include "cars/fe_preset_cars.h"
#include "sim/sim.h"
#include "ui/fe_hash.h"

#include <cstring>

// Only three rows of the table are known here; the rest of the game's 330 rows (hoods, bodies and
// spoilers that are in the data but must not be picked at random) are not, so those parts can be
// picked until the table is completed.
const MissingCarPart MissingCarPartTable[] = {
    {0, CARSLOTID_BODY, 0xE8D2E5FF},
    {1, CARSLOTID_BODY, 0xE956A4F1},
    {2, CARSLOTID_SPOILER, 0xD9ABD542},
};
const int NumMissingCarParts = static_cast<int>(sizeof(MissingCarPartTable) / sizeof(MissingCarPartTable[0]));

namespace
{
// Once this many tries are used up, SetRandomPart gives up and the slot keeps the part it had.
constexpr int kRandomPartAttempts = 15;
constexpr int kAvoidedVinylGroup = 8;

// The slots a body fills from its kit, with the name each kit part ends in.
struct KitSlot
{
    int Slot;
    const char *Suffix;
};
// SetPart writes these entries straight into the table whenever the body changes, since a SetPart
// call on a derived slot is refused.
const KitSlot kKitSlots[] = {
    {CARSLOTID_DAMAGE0_FRONT, "DAMAGE0_FRONT"},
    {CARSLOTID_DAMAGE0_REAR, "DAMAGE0_REAR"},
    {CARSLOTID_DAMAGE0_FRONTLEFT, "DAMAGE0_FRONTLEFT"},
    {CARSLOTID_DAMAGE0_FRONTRIGHT, "DAMAGE0_FRONTRIGHT"},
    {CARSLOTID_DAMAGE0_REARLEFT, "DAMAGE0_REARLEFT"},
    {CARSLOTID_DAMAGE0_REARRIGHT, "DAMAGE0_REARRIGHT"},
    {CARSLOTID_DECAL_LEFT_DOOR, "DECAL_LEFT_DOOR_RECT_MEDIUM"},
    {CARSLOTID_DECAL_RIGHT_DOOR, "DECAL_RIGHT_DOOR_RECT_MEDIUM"},
    {CARSLOTID_DECAL_LEFT_QUARTER, "DECAL_LEFT_QUARTER_RECT_MEDIUM"},
    {CARSLOTID_DECAL_RIGHT_QUARTER, "DECAL_RIGHT_QUARTER_RECT_MEDIUM"},
};

// Slots a caller cannot set through SetPart. The rear wheel is among them although no kit fills
// it, so it stays as Init left it, null, unless something writes the table directly.
bool IsDerivedSlot(int slot)
{
    return (slot >= CARSLOTID_DAMAGE0_FRONT && slot <= CARSLOTID_DAMAGE0_REARRIGHT) || slot == CARSLOTID_REAR_WHEEL ||
           (slot >= CARSLOTID_DECAL_LEFT_DOOR && slot <= CARSLOTID_DECAL_RIGHT_QUARTER);
}

// Type, slot and name must all match, so a name listed for one car type can still be picked for
// another.
bool IsMissingCarPart(CarType type, int slot, unsigned int nameHash)
{
    for (const MissingCarPart &row : MissingCarPartTable)
        if (row.Type == type && row.Slot == slot && row.PartNameHash == nameHash)
            return true;
    return false;
}

// Brands are stored as name hashes, so the text is hashed for the comparison. The part must not be
// null.
bool HasBrand(const CarPart *part, const char *brand)
{
    return part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) == bStringHash(brand);
}

CarPart *NamedPart(CarType type, int slot, const char *name)
{
    return CarPartDB.NewGetFirstCarPart(type, slot, bStringHash(name), -1);
}

// A fixed-size name field as text.
template <size_t N>
void FieldText(char (&out)[N + 1], const char (&field)[N])
{
    // The field may use all N characters without a terminator, so the copy is one byte longer and
    // ends itself.
    memcpy(out, field, N);
    out[N] = '\0';
}
} // namespace

// Resets the ride to a type and usage with empty slots. The level ranges are set in steps, each
// overriding the one before: usage, traffic type, split screen, cut-scene car. Reordering the
// steps changes the result: a traffic type in split screen starts at C to E and ends at C only in
// game.
void RideInfo::Init(CarType type, CarRenderUsage usage, int hasDash, int canBeVertexDamaged)
{
    Type = type;
    HasDash = static_cast<int8_t>(hasDash);
    CanBeVertexDamaged = static_cast<int8_t>(canBeVertexDamaged);
    mMyCarRenderUsage = usage;
    SkinType = SKIN_NONE;
    InstanceIndex = 0;
    mSpecialLODBehavior = 0;
    mCompositeSkinHash = 0;
    mMyCarLoaderHandle = 0;
    if (usage == CarRenderUsage_Player || usage == CarRenderUsage_RemotePlayer)
    {
        mMinLodLevel = mMaxLodLevel = mMinFELodLevel = mMaxFELodLevel = CARPART_LOD_B;
    }
    else
    {
        mMinLodLevel = CARPART_LOD_C;
        mMaxLodLevel = CARPART_LOD_E;
        mMinFELodLevel = CARPART_LOD_B;
        mMaxFELodLevel = CARPART_LOD_E;
    }
    const CarTypeInfo *info = type != CARTYPE_NONE ? GetCarTypeInfo(type) : nullptr;
    // Applies whatever the usage, so a player in a traffic type gets C to E and not the single
    // level B.
    if (info != nullptr && info->UsageType == CAR_USAGE_TYPE_TRAFFIC)
    {
        mMinFELodLevel = mMinLodLevel = CARPART_LOD_C;
        mMaxFELodLevel = mMaxLodLevel = CARPART_LOD_E;
    }
    // Narrows the in-game range only; the front-end range stays as set above.
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
        mMinLodLevel = mMaxLodLevel = CARPART_LOD_C;
    mMaxLicenseLodLevel = CARPART_LOD_D;
    mMinTrafficDiffuseLodLevel = CARPART_LOD_D;
    mMinShadowLodLevel = CARPART_LOD_C;
    mMaxShadowLodLevel = CARPART_LOD_D;
    mMaxTireLodLevel = CARPART_LOD_D;
    mMaxBrakeLodLevel = CARPART_LOD_D;
    mMaxSpoilerLodLevel = CARPART_LOD_E;
    mMaxRoofScoopLodLevel = CARPART_LOD_E;
    mMinReflectionLodLevel = CARPART_LOD_E;
    // Comes last so that level A holds even in split screen. Behaviour 2 also makes
    // GetSpecialLODRangeForCarSlot pin the interior and driver to A.
    if (usage == carRenderUsage_NISCar)
    {
        mSpecialLODBehavior = 2;
        mMaxTireLodLevel = CARPART_LOD_A;
        mMinLodLevel = mMaxLodLevel = CARPART_LOD_A;
    }
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
    {
        mPartsTable[slot] = nullptr;
        mPartsEnabled[slot] = 1;
    }
    PreviewPart = nullptr;
}

// On false, min and max are left unwritten, so the caller must have its own range ready.
bool RideInfo::GetSpecialLODRangeForCarSlot(int slot, CARPART_LOD *min, CARPART_LOD *max, bool frontEnd) const
{
    if (slot == CARSLOTID_INTERIOR || slot == CARSLOTID_DRIVER)
    {
        if (mSpecialLODBehavior == 2)
        {
            *min = *max = CARPART_LOD_A;
            return true;
        }
        // With behaviour 0 in game, the driver gets C to C and the interior C to E; in the front
        // end both start at B. With behaviour 1 both start at A, wherever they are drawn.
        if (mSpecialLODBehavior == 1)
            *min = CARPART_LOD_A;
        else
            *min = frontEnd ? CARPART_LOD_B : CARPART_LOD_C;
        *max = slot == CARSLOTID_DRIVER ? CARPART_LOD_C : CARPART_LOD_E;
        return true;
    }
    if (slot >= CARSLOTID_DECAL_MODEL_FIRST && slot <= CARSLOTID_DECAL_MODEL_LAST)
    {
        *min = *max = CARPART_LOD_A;
        return true;
    }
    return false;
}

CarPart *FindPartWithLevel(CarType type, CAR_SLOT_ID slot, int level)
{
    return CarPartDB.NewGetFirstCarPart(type, slot, 0, level);
}

// When the database has no part of this level, the slot keeps its current part and is not emptied.
void RideInfo::SetUpgradePart(CAR_SLOT_ID slot, int level)
{
    if (CarPart *part = FindPartWithLevel(Type, slot, level))
        SetPart(slot, part, true);
}

// Lays stock parts over what is there and does not clear first: vinyl layer 0, the decal textures
// and slots without a level 0 part keep their contents. For a purely stock car, call it right
// after Init.
void RideInfo::SetStockParts()
{
    const CarTypeInfo *info = GetCarTypeInfo(Type);
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
    {
        if (Type == CARTYPE_COPHELI && slot == CARSLOTID_ATTACHMENT6)
            continue;
        if (slot == CARSLOTID_BASE_PAINT)
        {
            // The stock paint is the one named by the car type, not the first of level 0; if it is
            // not found, the current paint stays.
            CarPart *paint = info != nullptr ? CarPartDB.NewGetFirstCarPart(Type, slot, info->DefaultBasePaint, -1) : nullptr;
            if (paint != nullptr)
                SetPart(slot, paint, true);
        }
        else if (slot == CARSLOTID_VINYL_LAYER0 ||
                 (slot >= CARSLOTID_DECAL_TEXTURE_FIRST && slot <= CARSLOTID_DECAL_TEXTURE_LAST))
            continue;
        else if (slot == CARSLOTID_HUD_BACKING_COLOUR || slot == CARSLOTID_HUD_NEEDLE_COLOUR ||
                 slot == CARSLOTID_HUD_CHARACTER_COLOUR)
        {
            const char *colour = slot == CARSLOTID_HUD_CHARACTER_COLOUR ? "WHITE" : "ORANGE";
            CarPart *part = NamedPart(Type, slot, colour);
            if (part == nullptr)
                part = FindPartWithLevel(Type, static_cast<CAR_SLOT_ID>(slot), 0);
            if (part != nullptr)
                SetPart(slot, part, true);
        }
        else
            SetUpgradePart(static_cast<CAR_SLOT_ID>(slot), 0);
    }
    const char *const vinylColours[CARSLOTID_VINYL_COLOUR_NUM] = {"VINYL_L1_COLOR01", "VINYL_L1_COLOR03",
                                                                  "VINYL_L2_COLOR11", "VINYL_L1_COLOR01"};
    // Runs after the loop to replace the level 0 colours set there. Unlike the loop, it also
    // passes on null, so a colour that is not found empties its slot.
    for (int i = 0; i < CARSLOTID_VINYL_COLOUR_NUM; ++i)
        SetPart(CARSLOTID_VINYL_COLOUR_FIRST + i, NamedPart(Type, CARSLOTID_VINYL_COLOUR_FIRST + i, vinylColours[i]), true);
}

void RideInfo::SetRandomParts()
{
    SetStockParts();
    static const CAR_SLOT_ID kLooks[] = {CARSLOTID_BODY, CARSLOTID_SPOILER, CARSLOTID_BASE_PAINT, CARSLOTID_FRONT_WHEEL,
                                         CARSLOTID_PAINT_RIM};
    static const CAR_SLOT_ID kVinyls[] = {CARSLOTID_BASE_PAINT,    CARSLOTID_VINYL_LAYER0,  CARSLOTID_VINYL_COLOUR0_0,
                                          CARSLOTID_VINYL_COLOUR0_1, CARSLOTID_VINYL_COLOUR0_2, CARSLOTID_VINYL_COLOUR0_3};
    // Both lists above combined, plus window tint, roof and hood.
    static const CAR_SLOT_ID kEverything[] = {
        CARSLOTID_BODY,        CARSLOTID_SPOILER,        CARSLOTID_FRONT_WHEEL,     CARSLOTID_PAINT_RIM,
        CARSLOTID_WINDOW_TINT, CARSLOTID_ROOF,           CARSLOTID_HOOD,            CARSLOTID_BASE_PAINT,
        CARSLOTID_VINYL_LAYER0, CARSLOTID_VINYL_COLOUR0_0, CARSLOTID_VINYL_COLOUR0_1, CARSLOTID_VINYL_COLOUR0_2,
        CARSLOTID_VINYL_COLOUR0_3};
    switch (bRandom(3))
    {
    case 0:
        for (CAR_SLOT_ID slot : kLooks)
            SetRandomPart(slot, -1);
        break;
    case 1:
        for (CAR_SLOT_ID slot : kVinyls)
            SetRandomPart(slot, -1);
        break;
    default:
        for (CAR_SLOT_ID slot : kEverything)
            SetRandomPart(slot, -1);
        break;
    }
}

// Tries random parts until one passes the exclusions below. The count uses the same filter as the
// walk, so the steps fit the list. With three parts, if the third is rejected, a next try of one
// step lands on null; that try is spent and the following one starts from the first part again.
void RideInfo::SetRandomPart(CAR_SLOT_ID slot, int level)
{
    const int n = CarPartDB.NewGetNumCarParts(Type, slot, 0, level);
    CarPart *p = nullptr;
    for (int attempt = 0; attempt < kRandomPartAttempts; ++attempt)
    {
        // The walk carries over from one attempt to the next and wraps through null.
        for (int steps = bRandom(n) + 1; steps > 0; --steps)
            p = CarPartDB.NewGetCarPart(Type, slot, 0, p, level);
        if (p == nullptr)
            continue;
        if (slot == CARSLOTID_VINYL_LAYER0 && p->GetGroupNumber() == kAvoidedVinylGroup)
            continue;
        // Only AI racers are kept from pearl paint; other usages can get it.
        if (slot == CARSLOTID_BASE_PAINT && mMyCarRenderUsage == CarRenderUsage_AIRacer && HasBrand(p, "PEARL"))
            continue;
        if (IsMissingCarPart(Type, slot, p->GetPartNameHash()))
            continue;
        SetPart(slot, p, true);
        return;
    }
}

// Applies none of SetRandomPart's exclusions, and removes the vinyl so that the new paint shows
// alone.
void RideInfo::SetRandomPaint()
{
    const int n = CarPartDB.NewGetNumCarParts(Type, CARSLOTID_BASE_PAINT, 0, -1);
    CarPart *p = nullptr;
    for (int steps = bRandom(n) + 1; steps > 0; --steps)
        p = CarPartDB.NewGetCarPart(Type, CARSLOTID_BASE_PAINT, 0, p, -1);
    SetPart(CARSLOTID_BASE_PAINT, p, true);
    SetPart(CARSLOTID_VINYL_LAYER0, nullptr, true);
}

CarPart *RideInfo::GetPart(int slot) const
{
    return slot >= 0 && slot < CARSLOTID_NUM ? mPartsTable[slot] : nullptr;
}

// Null empties the slot. A null result means either an empty slot or one out of range. With update
// false the enabled flags are left alone, which lets a caller change several slots and refresh
// once; with true, any earlier DisablePart is undone.
CarPart *RideInfo::SetPart(int slot, CarPart *part, bool update)
{
    if (slot < 0 || slot >= CARSLOTID_NUM)
        return nullptr;
    if (IsDerivedSlot(slot))
        return mPartsTable[slot];
    if (slot == CARSLOTID_BODY)
    {
        if (part != nullptr)
        {
            // Kit parts are named type, kit number, suffix: kit 2 gives a prefix ending in
            // "_KIT02_". The prefix is hashed once and that hash is the starting value for each
            // suffix, so the full names are never built.
            char prefix[64];
            bSNPrintf(prefix, sizeof(prefix), "%s_KIT%02d_", GetCarTypeName(Type),
                      part->GetAppliedAttributeIParam(kCarPartAttribKitNumber, 0));
            const unsigned int h = bStringHash(prefix);
            for (const KitSlot &kit : kKitSlots)
                mPartsTable[kit.Slot] =
                    CarPartDB.NewGetFirstCarPart(Type, kit.Slot, bStringHash(kit.Suffix, static_cast<int>(h)), -1);
        }
        else
        {
            for (const KitSlot &kit : kKitSlots)
                mPartsTable[kit.Slot] = nullptr;
        }
    }
    CarPart *previous = mPartsTable[slot];
    mPartsTable[slot] = part;
    if (update)
        UpdatePartsEnabled();
    return previous;
}

// Rebuilds every flag from scratch, so DisablePart lasts only until the next call. SetPreviewPart
// does not call this; a new preview changes the flags at the next refresh.
void RideInfo::UpdatePartsEnabled()
{
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
        mPartsEnabled[slot] = 1;
    // A previewed brake or caliper paint is seen through the missing front wheel.
    if (PreviewPart != nullptr && (PreviewPart->GetPartID() == CARPARTID_BRAKE ||
                                   (PreviewPart->GetPartID() == CARPARTID_PAINT && HasBrand(PreviewPart, "CALIPER"))))
        mPartsEnabled[CARSLOTID_FRONT_WHEEL] = 0;
}

bool RideInfo::IsPartEnabled(int slot) const
{
    return slot >= 0 && slot < CARSLOTID_NUM && mPartsEnabled[slot] != 0;
}

// A composited skin takes precedence over the paint's own texture; 0 means there is neither.
unsigned int RideInfo::GetSkinNameHash() const
{
    if (IsUsingCompositeSkin())
        return mCompositeSkinHash;
    const CarPart *paint = mPartsTable[CARSLOTID_BASE_PAINT];
    return paint != nullptr ? paint->GetAppliedAttributeUParam(kCarPartAttribTextureName, 0) : 0;
}

// Picks numbered placeholder textures: 3 gives SKIN_COMPOSITE and "DUMMY_SKIN3", 7 gives
// SKIN_PRECOMPOSITE and "DUMMY_SKIN7". Numbers outside 1 to 12 set SKIN_NONE, yet their names are
// still hashed and stored.
void RideInfo::SetCompositeNameHash(int n)
{
    if (n >= 1 && n <= 4)
        SkinType = SKIN_COMPOSITE;
    else if (n >= 5 && n <= 12)
        SkinType = SKIN_PRECOMPOSITE;
    else
        SkinType = SKIN_NONE;
    char name[32];
    bSNPrintf(name, sizeof(name), "DUMMY_SKIN%d", n);
    SetCompositeSkinNameHash(bStringHash(name));
    bSNPrintf(name, sizeof(name), "DUMMY_WHEEL%d", n);
    SetCompositeWheelNameHash(bStringHash(name));
    bSNPrintf(name, sizeof(name), "DUMMY_SPINNER%d", n);
    SetCompositeSpinnerNameHash(bStringHash(name));
}

// A type that is not skinnable stores 0, which sends GetSkinNameHash back to the paint texture.
// Type must therefore be set before this is called.
void RideInfo::SetCompositeSkinNameHash(unsigned int hash)
{
    const CarTypeInfo *info = GetCarTypeInfo(Type);
    mCompositeSkinHash = info != nullptr && info->Skinnable != 0 ? hash : 0;
}

void RideInfo::DumpForPreset(FECarRecord *) const
{
    // The slots and their part names are walked as the preset dump did; nothing is written.
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
        if (const CarPart *part = mPartsTable[slot])
            (void)part->GetName();
}

// An unknown preset leaves the ride as it was.
void RideInfo::FillWithPreset(unsigned int presetNameHash)
{
    const PresetCar *preset = FindFEPresetCar(presetNameHash);
    if (preset == nullptr)
        return;
    char typeName[sizeof(preset->CarTypeName) + 1];
    FieldText(typeName, preset->CarTypeName);
    const CarTypeInfo *info = GetCarTypeInfoFromHash(FEHashUpper(typeName));
    if (info == nullptr)
        return; // a preset of a car type that is not loaded fills nothing
    // Kept as the system does it: a preset of another car type runs Init after this, which sets
    // the skin type back to none.
    SkinType = SKIN_COMPOSITE;
    const CarType type = static_cast<CarType>(info->Type);
    // Init empties the slots, so stock parts must go in before the preset's entries, some of which
    // keep what is there.
    if (type != Type)
    {
        Init(type, CarRenderUsage_Player, 0, 0);
        SetStockParts();
    }
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
    {
        // Entry 0 empties the slot, the stock marker leaves its present part, and other values are
        // part name hashes. If the type did not change, the present part is whatever the ride
        // already had. Entries for derived slots have no effect, as SetPart refuses them; the
        // body's entry fills the kit slots.
        const uint32_t entry = preset->PartNameHashes[slot];
        if (entry == 0)
            SetPart(slot, nullptr, true);
        else if (entry != kPresetCarEntryStock)
            SetPart(slot, CarPartDB.NewGetCarPart(type, slot, entry, nullptr, -1), true);
    }
}

void GenerateMissingCarParts()
{
    // The parts random selection avoids are the fixed MissingCarPartTable: nothing to build.
}
