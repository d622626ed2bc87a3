/*
 * Compares global hashes and float scales with values worked out in the test body, so a global
 * still zero at that point fails.
 */
#include "main/unit_startup.h"

#include "base/string_hash.h"

#include <gtest/gtest.h>

namespace
{
TEST(UnitStartup, NameHashesAndScaleConstantsAreSetBeforeMain)
{
    EXPECT_EQ(WAM_START_TRIGGER, bStringHash("WAM_START_TRIGGER"));
    EXPECT_EQ(WAM_LAST_FRAME, bStringHash("WAM_LAST_FRAME"));
    EXPECT_EQ(WAM_NIS_GENERIC_CONTROL_MSG, bStringHash("WAM_NIS_GENERIC_CONTROL_MSG"));
    EXPECT_EQ(WAM_FWD_REV_TRACK_CONTROL_MSG, bStringHash("WAM_FWD_REV_TRACK_CONTROL_MSG"));
    EXPECT_NE(WAM_START_TRIGGER, 0u);
    EXPECT_EQ(kCurrentWeapon, stringhash32("WEAPON"));
    EXPECT_EQ(kCurrentGadget, stringhash32("GADGET"));
    EXPECT_NE(kCurrentWeapon, kCurrentGadget);
    // With kFloatScaleUp at 2^-126 the other must be exactly 2^126, so no tolerance is needed.
    EXPECT_EQ(kFloatScaleUp * kFloatScaleDown, 1.0f);
    EXPECT_EQ(kFloatScaleUp, 0x1p-126f);
}
} // namespace
