/*
 * Names car slots and part kinds and translates between slots, part kinds, names and name hashes.
 * The tables are expanded from shared name lists, so a new list entry reaches the tables built
 * from that list. PartOfSlot decides the part kind of each slot at compile time, and the result is
 * copied into CarPartSlotMap for GetCarPartFromSlot. Failed lookups give null or
 * CARPARTID_INVALID.
 */
#include "cars/car_part_names.h"

namespace
{
// The decal model slots carry the shape of their stock decal in their names.
constexpr const char *SlotName(int slot, const char *enumName)
{
    switch (slot)
    {
    case CARSLOTID_DECAL_FRONT_WINDOW:
        return "DECAL_FRONT_WINDOW_WIDE_MEDIUM";
    case CARSLOTID_DECAL_REAR_WINDOW:
        return "DECAL_REAR_WINDOW_WIDE_MEDIUM";
    case CARSLOTID_DECAL_LEFT_DOOR:
        return "DECAL_LEFT_DOOR_RECT_MEDIUM";
    case CARSLOTID_DECAL_RIGHT_DOOR:
        return "DECAL_RIGHT_DOOR_RECT_MEDIUM";
    case CARSLOTID_DECAL_LEFT_QUARTER:
        return "DECAL_LEFT_QUARTER_RECT_MEDIUM";
    case CARSLOTID_DECAL_RIGHT_QUARTER:
        return "DECAL_RIGHT_QUARTER_RECT_MEDIUM";
    default:
        return enumName;
    }
}

// Several slots can share a part kind, so the mapping cannot be reversed: both wheel slots give
// CARPARTID_WHEEL. The exceptions are tested first, because the last line takes the slot number
// itself as the part number.
constexpr int PartOfSlot(int slot)
{
    if (slot == CARSLOTID_FRONT_WHEEL || slot == CARSLOTID_REAR_WHEEL)
        return CARPARTID_WHEEL;
    if (slot == CARSLOTID_VINYL_LAYER0)
        return CARPARTID_VINYL;
    if (slot == CARSLOTID_PAINT_RIM)
        return CARPARTID_RIM_PAINT;
    if (slot >= CARSLOTID_VINYL_COLOUR_FIRST && slot <= CARSLOTID_VINYL_COLOUR_LAST)
        return CARPARTID_VINYL_PAINT;
    if (slot >= CARSLOTID_DECAL_TEXTURE_FIRST && slot <= CARSLOTID_DECAL_TEXTURE_LAST)
        return CARPARTID_DECAL_TEXTURE;
    if (slot == CARSLOTID_WINDOW_TINT)
        return CARPARTID_WINDOW_TINT;
    if (slot == CARSLOTID_CUSTOM_HUD)
        return CARPARTID_CUSTOM_HUD;
    if (slot >= CARSLOTID_HUD_BACKING_COLOUR && slot <= CARSLOTID_HUD_CHARACTER_COLOUR)
        return CARPARTID_CUSTOM_HUD_PAINT;
    if (slot == CARSLOTID_CV)
        return CARPARTID_CV;
    if (slot == CARSLOTID_WHEEL_MANUFACTURER)
        return CARPARTID_WHEEL_MANUFACTURER;
    if (slot == CARSLOTID_MISC)
        return CARPARTID_MISC;
    return slot; // 0 to 65 and 68 to 76 share their numbers
}

// The constexpr constructor fills the array in a loop, which makes it a constant that the
// static_assert below can test.
struct SlotMapBuilder
{
    int Map[CARSLOTID_NUM];
    constexpr SlotMapBuilder() : Map()
    {
        for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
            Map[slot] = PartOfSlot(slot);
    }
};
constexpr SlotMapBuilder kSlotMap;
static_assert(kSlotMap.Map[CARSLOTID_SPINNER] == CARPARTID_SPINNER &&
                  kSlotMap.Map[CARSLOTID_BASE_PAINT] == CARPARTID_PAINT &&
                  kSlotMap.Map[CARSLOTID_DECAL_RIGHT_QUARTER] == CARPARTID_DECAL_RIGHT_QUARTER,
              "slots 68 to 76 take the part kind of their own number");

template <typename Row>
const char *FindName(const Row *rows, int count, int id, int Row::*key)
{
    // The range test protects the direct index that follows. That index succeeds at once when rows
    // stand in id order; otherwise the rows are searched.
    if (id < 0 || id >= count)
        return nullptr;
    if (rows[id].*key == id)
        return rows[id].Name;
    for (int i = 0; i < count; ++i)
        if (rows[i].*key == id)
            return rows[i].Name;
    return nullptr;
}
} // namespace

// clang-format off
#define CAR_SLOT_NAME_ROW(N) {CARSLOTID_##N, SlotName(CARSLOTID_##N, #N)},
const CarSlotIDNameMap CarSlotIDNames[CARSLOTID_NUM] = {CAR_SLOT_LIST(CAR_SLOT_NAME_ROW)};
#undef CAR_SLOT_NAME_ROW

// The hash comes from the name as spelled in the list, so renaming a part changes the key that
// finds it.
#define CAR_PART_NAME_ROW(N) {CARPARTID_##N, #N, UCrc32(#N)},
CarPartIDNameMap CarPartIDNames[CARPARTID_NUM] = {
    CAR_SLOT_SHARED_LIST(CAR_PART_NAME_ROW) CAR_PART_TAIL_LIST(CAR_PART_NAME_ROW)};
#undef CAR_PART_NAME_ROW
// clang-format on

CarPartIDNameMap CarPartIDOldNames[1] = {{CARPARTID_BRAKE, "BRAKE", UCrc32("BRAKE")}};

#define CAR_SLOT_MAP_ENTRY(N) kSlotMap.Map[CARSLOTID_##N],
// Filled in list order but read by slot number, so the list must keep the order of the slot enum.
const int CarPartSlotMap[CARSLOTID_NUM] = {CAR_SLOT_LIST(CAR_SLOT_MAP_ENTRY)};
#undef CAR_SLOT_MAP_ENTRY

int GetCarPartFromSlot(CAR_SLOT_ID slot)
{
    if (slot < 0 || slot >= CARSLOTID_NUM)
        return CARPARTID_INVALID;
    return CarPartSlotMap[slot];
}

int GetNumCarSlotIDNames()
{
    return CARSLOTID_NUM;
}

int GetNumCarPartIDNames()
{
    return CARPARTID_NUM;
}

const char *GetCarSlotNameFromID(int slot)
{
    return FindName(CarSlotIDNames, CARSLOTID_NUM, slot, &CarSlotIDNameMap::CarSlotID);
}

const char *GetCarPartNameFromID(int part)
{
    return FindName(CarPartIDNames, CARPARTID_NUM, part, &CarPartIDNameMap::CarPartID);
}

// The old names are tried after the current ones have given no match.
int GetCarPartIDFromCrc(UCrc32 key)
{
    for (const CarPartIDNameMap &row : CarPartIDNames)
        if (row.Crc == key)
            return row.CarPartID;
    for (const CarPartIDNameMap &row : CarPartIDOldNames)
        if (row.Crc == key)
            return row.CarPartID;
    return CARPARTID_INVALID;
}
