/*
 * Checks the tables that tie car slots and car parts to their ids and names, and the mapping from
 * a slot to the kind of part it takes. Lookups run from id to name, from the key of a name to a
 * part id, and from slot to part. Ids outside a table give null and unknown names give -1, so
 * callers have to test the result before using it.
 */
#include "cars/car_part_names.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CarPartNames, SlotNamesByIdWithTheDecalShapesAndNullOutOfRange)
{
    struct Row
    {
        int slot;
        const char *name;
    } const rows[] = {
        {0, "BASE"},
        {46, "DAMAGE0_FRONT"},
        {70, "DECAL_FRONT_WINDOW_WIDE_MEDIUM"},
        {72, "DECAL_LEFT_DOOR_RECT_MEDIUM"},
        {75, "DECAL_RIGHT_QUARTER_RECT_MEDIUM"},
        {79, "VINYL_COLOUR0_0"},
        {130, "DECAL_RIGHT_QUARTER_TEX7"},
        {138, "MISC"},
    };
    for (const Row &row : rows)
    {
        ASSERT_NE(GetCarSlotNameFromID(row.slot), nullptr) << row.slot;
        EXPECT_STREQ(GetCarSlotNameFromID(row.slot), row.name) << row.slot;
    }
    // With 139 names the ids run from 0 to 138, which makes 139 the first one out of range.
    EXPECT_EQ(GetCarSlotNameFromID(139), nullptr);
    EXPECT_EQ(GetCarSlotNameFromID(-1), nullptr);
    EXPECT_EQ(GetNumCarSlotIDNames(), 139);
    // Each row stands at the index equal to its id, so the table can be indexed by slot directly;
    // a row put in the wrong place breaks that.
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
        EXPECT_EQ(CarSlotIDNames[slot].CarSlotID, slot);
}

TEST(CarPartNames, PartIdsFromTheKeysOfTheirNamesAndTheOldName)
{
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32("WHEEL")), 67);
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32("BRAKE")), 66);
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32("MISC")), 86);
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32("BASE")), 0);
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32("NO_SUCH_PART")), -1);
    // A key made from no name must not match any row, the first one with id 0 included.
    EXPECT_EQ(GetCarPartIDFromCrc(UCrc32()), -1); // no name at all
    EXPECT_EQ(GetNumCarPartIDNames(), 87);
    EXPECT_STREQ(GetCarPartNameFromID(65), "BRAKELIGHT");
    EXPECT_STREQ(GetCarPartNameFromID(80), "DECAL_TEXTURE");
    // The 87 parts end with MISC at 86, so 87 is already out of range.
    EXPECT_EQ(GetCarPartNameFromID(87), nullptr);
    EXPECT_EQ(GetCarPartNameFromID(-1), nullptr);
}

TEST(CarPartNames, SlotsTakeTheirPartKinds)
{
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_FRONT_WHEEL), CARPARTID_WHEEL);
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_REAR_WHEEL), CARPARTID_WHEEL);
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_VINYL_LAYER0), CARPARTID_VINYL);
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_PAINT_RIM), CARPARTID_RIM_PAINT);
    // Several slots share one part kind here, so a part id cannot be turned back into a single
    // slot.
    for (int slot = CARSLOTID_DECAL_TEXTURE_FIRST; slot <= CARSLOTID_DECAL_TEXTURE_LAST; ++slot)
        EXPECT_EQ(GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot)), CARPARTID_DECAL_TEXTURE) << slot;
    for (int slot = CARSLOTID_VINYL_COLOUR_FIRST; slot <= CARSLOTID_VINYL_COLOUR_LAST; ++slot)
        EXPECT_EQ(GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot)), CARPARTID_VINYL_PAINT) << slot;
    for (int slot : {133, 134, 135})
        EXPECT_EQ(GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot)), CARPARTID_CUSTOM_HUD_PAINT) << slot;
    // Slots 0 to 65 and 68 to 76 take the kind of their own number, and share its name.
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
    {
        // Slot 66 cannot take its own number, because kind 66 is the brake and no slot takes that.
        // Above 76 the numbers of slots and kinds part ways: slot 138 and part 86 are both named
        // MISC.
        if (slot == 66 || slot == 67 || slot > 76)
            continue;
        EXPECT_EQ(GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot)), slot);
        if (slot < 70) // the decal models and the paint are named apart
        {
            EXPECT_STREQ(GetCarPartNameFromID(slot), GetCarSlotNameFromID(slot)) << slot;
        }
    }
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_WINDOW_TINT), CARPARTID_WINDOW_TINT);
    EXPECT_EQ(GetCarPartFromSlot(CARSLOTID_MISC), CARPARTID_MISC);
    // No slot takes brakes: they are only previewed.
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
        EXPECT_NE(GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot)), CARPARTID_BRAKE) << slot;
}
