// The performance screen's texts and sounds: the description labels per type and level with the
// special engines' variants, the level names counted down from the top level, the install sounds.
#include "menus/customize_performance.h"

#include "audio/jvx_sound.h"
#include "base/string_hash.h"
#include "menus/customize_categories.h"

#include <gtest/gtest.h>

namespace
{
using namespace Physics::Upgrades;

// Calls three static lookups of CustomizePerformance directly, with no screen built: the
// description label for a part, the name label for a level and the install sound for a category.
// Labels are compared as hashes, so a difference in spelling shows up only as two unequal numbers.
// The tables are checked with EXPECT, so one failing row does not stop the rows after it.
TEST(CustomizePerformanceText, DescriptionLabelsByTypeLevelAndLine)
{
    const struct
    {
        Type type;
        int level, line;
        bool turbo, sponsor, rotary;
        uint32_t expected;
    } rows[] = {
        {PUT_TIRES, 0, 1, false, false, false, 0xe5c1020c},
        {PUT_INDUCTION, 0, 1, true, false, false, 0x5317eb31},
        {PUT_INDUCTION, 0, 1, false, false, false, 0x704a6d50},
        {PUT_NOS, 0, 1, false, false, false, 0x9a0ef8f9},
        {PUT_TIRES, 2, 3, false, false, false, bStringHash("PD_TIRES_2_3")},
        {PUT_CHASSIS, 1, 1, false, false, false, bStringHash("PD_CHASSIS_1_1")},
        {PUT_INDUCTION, 3, 2, true, false, false, bStringHash("PD_TURBO_3_2")},
        {PUT_INDUCTION, 3, 2, false, false, false, bStringHash("PD_SUPERCHARGER_3_2")},
        {PUT_NOS, 4, 1, false, false, false, bStringHash("PD_NITROUS_4_1")},
        {PUT_ENGINE, 4, 3, false, true, false, bStringHash("PD_ENGINE_4_3_SPONSOR")},
        {PUT_ENGINE, 3, 3, false, true, false, bStringHash("PD_ENGINE_3_3")},
        {PUT_ENGINE, 4, 2, false, true, false, bStringHash("PD_ENGINE_4_2")},
        {PUT_ENGINE, 2, 1, false, false, true, bStringHash("PD_ENGINE_2_1_ROTARY")},
        {PUT_ENGINE, 4, 1, false, false, true, bStringHash("PD_ENGINE_4_1_ROTARY")},
        {PUT_ENGINE, 3, 1, false, false, true, bStringHash("PD_ENGINE_3_1")},
        {PUT_ENGINE, 2, 2, false, false, true, bStringHash("PD_ENGINE_2_2")},
    };
    for (const auto &r : rows)
        EXPECT_EQ(CustomizePerformance::GetPerfPkgDesc(r.type, r.level, r.line, r.turbo, r.sponsor, r.rotary),
                  r.expected)
            << r.type << " " << r.level << " " << r.line;
}

// The second argument is the top level, and the number in the name is 6 - (top - level). Level 1
// of 3 gives 6 - 2 = 4, and level 1 of 5 gives 6 - 4 = 2.
TEST(CustomizePerformanceText, TheTopLevelIsAlwaysNamedSix)
{
    EXPECT_EQ(CustomizePerformance::GetLevelNameHash(3, 3), bStringHash("PN_LEVEL_6"));
    EXPECT_EQ(CustomizePerformance::GetLevelNameHash(1, 3), bStringHash("PN_LEVEL_4")) << "three levels: 1 is 4";
    EXPECT_EQ(CustomizePerformance::GetLevelNameHash(1, 5), bStringHash("PN_LEVEL_2"));
}

TEST(CustomizePerformanceText, SelectPlaysTheInstallSoundOfTheCategory)
{
    // The mapping is not one to one: suspension and brakes share the generic sound.
    const struct
    {
        int category;
        eMenuSoundTriggers sound;
    } rows[] = {{CC_ENGINE, UISND_CUST_INST_EXHAUST},        {CC_TRANSMISSION, UISND_CUST_INST_TRANSMISSION},
                {CC_SUSPENSION, UISND_CUST_INST_GENERIC},    {CC_BRAKES, UISND_CUST_INST_GENERIC},
                {CC_NITROUS, UISND_CUST_INST_NOS},           {CC_TIRES, UISND_CUST_INST_TIRES},
                {CC_FORCED_INDUCTION, UISND_CUST_INST_TURBO}};
    for (const auto &row : rows)
        EXPECT_EQ(CustomizePerformance::GetInstallSound(row.category), row.sound) << row.category;
}
} // namespace
