#include "main/region_load.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "support/track_writer.h"
#include "track/track_path.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The game flow's switch of a race's barrier group: the group's hash goes into the visible
// sections' enabled table and the track path's barriers of that name are switched on.
TEST(BarrierSceneryGroups, PrefixedNamesEnableTheirGroupAndBarriers)
{
    std::vector<uint8_t> bytes = testsupport::WriteTrackPathBarriers(
        {{{0, 0}, {1, 0}, bStringHash("BARRIERS_RACE1")}, {{0, 1}, {1, 1}, bStringHash("DOORS_1")}});
    LoadChunks(reinterpret_cast<bChunk *>(bytes.data()), static_cast<int>(bytes.size()), "barriers");
    unsigned int saved[VISIBLE_SECTION_NUM_ENABLED_GROUPS];
    memcpy(saved, TheVisibleSectionManager.EnabledGroups, sizeof(saved));
    memset(TheVisibleSectionManager.EnabledGroups, 0, sizeof(saved));

    EnableBarrierSceneryGroup("BARRIERS_RACE1", false);
    EnableBarrierSceneryGroup("DOORS_1", false);
    EXPECT_EQ(TheVisibleSectionManager.EnabledGroups[0], bStringHash("BARRIERS_RACE1"));
    EXPECT_EQ(TheVisibleSectionManager.EnabledGroups[1], 0u) << "no group prefix: nothing";
    EXPECT_EQ(TheTrackPathManager.GetBarrier(0)->Enabled, 1);
    EXPECT_EQ(TheTrackPathManager.GetBarrier(1)->Enabled, 0);

    memcpy(TheVisibleSectionManager.EnabledGroups, saved, sizeof(saved));
    UnloadChunks(reinterpret_cast<bChunk *>(bytes.data()), static_cast<int>(bytes.size()), "barriers");
}
} // namespace
