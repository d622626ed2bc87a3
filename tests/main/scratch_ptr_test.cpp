#include "main/scratch_ptr.h"

#include "base/bprintf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Stands in for a rigid body's 176-byte scratch record.
struct Volatile176
{
    Volatile176() : tag(0x5CA7C4) {}
    int tag;
    unsigned char rest[172];
};
static_assert(sizeof(Volatile176) == 176);
using RigidScratch = ScratchPtr<Volatile176, RIGID_BODY_NUM_SCRATCH_SLOTS>;

std::string sReports;
bool Collect(int, const char *text)
{
    sReports += text;
    return true;
}

TEST(ScratchPtr, TakesTheLowestFreeSlotAndGivesNoneWhenAllAreTaken)
{
    std::vector<std::unique_ptr<RigidScratch>> held;
    for (int i = 0; i < RIGID_BODY_NUM_SCRATCH_SLOTS; ++i)
    {
        held.push_back(std::make_unique<RigidScratch>());
        ASSERT_TRUE(*held.back());
        EXPECT_EQ((*held.back())->tag, 0x5CA7C4);
    }
    // The records lie one after another in the store.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&**held[1]) - reinterpret_cast<unsigned char *>(&**held[0]), 176);

    int oldEnable = EnableReleasePrintf;
    EnableReleasePrintf = 1;
    sReports.clear();
    bSetUserPutStringFunction(&Collect);
    RigidScratch extra;
    bSetUserPutStringFunction(nullptr);
    EnableReleasePrintf = oldEnable;
    EXPECT_FALSE(extra);
    EXPECT_NE(sReports.find("all 64 slots of 176-byte records are taken"), std::string::npos) << sReports;

    // A freed slot is taken again, and it is the lowest free one.
    Volatile176 *third = &**held[2];
    held[5].reset();
    held[2].reset();
    RigidScratch again;
    ASSERT_TRUE(again);
    EXPECT_EQ(&*again, third);
    held.clear();
    RigidScratch first;
    EXPECT_EQ(&*first, &*again - 2);
}
} // namespace
