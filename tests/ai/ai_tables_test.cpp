/*
 * Pins the AI's tuning data to expected values: lookup tables by sampling them, roadblock layouts
 * by walking their records. The table checks rest on one rule: an argument becomes a fractional
 * index over evenly spaced entries, neighbours are blended, and arguments outside the range get
 * the nearest end entry. The layout check first establishes that a list stops where its count
 * says, then uses that count to index the terminator. The tests share only constant data, so their
 * order does not matter.
 */
#include "ai/ai_tables.h"
#include "ai/roadblock_layouts.h"

#include <gtest/gtest.h>

namespace
{
TEST(AITables, LookupsClampAndInterpolate)
{
    EXPECT_FLOAT_EQ(TrafficDensitySpawnRates.GetValue(1.2f), 8.0f);  // above the range: the last entry
    EXPECT_FLOAT_EQ(TrafficDensitySpawnRates.GetValue(0.75f), 2.0f); // index 7.5: between 1 and 3
    EXPECT_FLOAT_EQ(aAIStoppingDistTable.GetValue(100.0f), 50.0f);
    // Halfway through the range 0 to 80, so halfway between the end values: (3 + 50) / 2 = 26.5.
    EXPECT_FLOAT_EQ(aAIStoppingDistTable.GetValue(40.0f), 26.5f);
    EXPECT_FLOAT_EQ(TrafficOffScreenDistance.GetValue(-0.5f), 130.0f); // below: the first entry
    // Ten entries over 0 to 160 lie 160 / 9 apart, so this argument falls on the second entry and
    // needs no blending.
    EXPECT_FLOAT_EQ(PidProportionalTable.GetValue(160.0f / 9.0f), 0.22f);
    EXPECT_FLOAT_EQ(HeadingErrorModelGraph.GetValue(30.0f), -10.0f);
    EXPECT_FLOAT_EQ(HeadingErrorModelGraph.GetValue(4.5f), -1.525f);
    EXPECT_FLOAT_EQ(HeadingErrorModelGraph.GetValue(0.0f), 0.0f);
}

struct Range
{
    const char *name;
    // Held by reference, so building kRanges copies no table; the values are read when the test
    // runs.
    const Table &table;
    int entries;
    float max;
    float first, last;
};

// Every table starts at argument 0.
const Range kRanges[] = {
    {"TrafficOffScreenDistance", TrafficOffScreenDistance, 11, 1, 130, 40},
    {"TrafficOffScreenTime", TrafficOffScreenTime, 11, 1, 12, 4},
    {"TrafficDensitySpawnRates", TrafficDensitySpawnRates, 11, 1, 0, 8},
    {"aAIStoppingDistTable", aAIStoppingDistTable, 2, 80, 3, 50},
    {"AiNosScaleTable", AiNosScaleTable, 2, 1, 0.25f, 1},
    {"AiSpeedScaleTable", AiSpeedScaleTable, 2, 1, 0.85f, 1},
    {"AiSpeedScaleTableDrag", AiSpeedScaleTableDrag, 2, 1, 0.85f, 1},
    {"AiAccelScaleTable", AiAccelScaleTable, 2, 1, 0.65f, 1},
    {"AiAccelScaleTableDrag", AiAccelScaleTableDrag, 2, 1, 0.82f, 1},
    {"AiCatchupAcceleration", AiCatchupAcceleration, 4, 1, 1, 2},
    {"AICorneringScaleTable", AICorneringScaleTable, 2, 1, 0.36f, 0.9f},
    {"AiNavLookAheadTable", AiNavLookAheadTable, 2, 100, 30, 100},
    {"AiDragNavLookAheadTable", AiDragNavLookAheadTable, 2, 100, 30, 100},
    {"HumanNavLookAheadTable", HumanNavLookAheadTable, 2, 100, 50, 60},
    {"HumanDragNavLookAheadTable", HumanDragNavLookAheadTable, 2, 100, 8, 40},
    {"AdaptiveSkillUpTable", AdaptiveSkillUpTable, 3, 1, 0.5f, 1},
    {"AdaptiveSkillDownTable", AdaptiveSkillDownTable, 3, 1, 0.5f, 0.25f},
    {"CatchupGlueTable", CatchupGlueTable, 3, 1, 0.33f, 1},
    {"SlowDownGlueTable", SlowDownGlueTable, 3, 1, 1, 0.66f},
    {"CatchupCheatTable", CatchupCheatTable, 3, 1, 0.5f, 0.5f},
    {"PidProportionalTable", PidProportionalTable, 10, 160, 0.328f, 0.04f},
    {"PidDerivativeTable", PidDerivativeTable, 10, 160, 0, 0.040268f},
    {"PidIntegralTable", PidIntegralTable, 10, 160, 0.21f, 0.344f},
};

TEST(AITables, RangesAndEnds)
{
    for (const Range &r : kRanges)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.table.GetNumEntries(), r.entries);
        EXPECT_EQ(r.table.GetMinArg(), 0.0f);
        EXPECT_EQ(r.table.GetMaxArg(), r.max);
        EXPECT_FLOAT_EQ(r.table.GetValue(0.0f), r.first);
        // The top argument has index entries - 1, such as 10 of 11, where no later entry is left
        // to blend with.
        EXPECT_FLOAT_EQ(r.table.GetValue(r.max), r.last);
    }
}

// Walks a list as its readers do: up to the first record of width 0.1 or less.
int CountLayouts(const RoadblockSetup *list)
{
    int n = 0;
    // Nothing else bounds this walk: without a terminator it would read past the array, and a real
    // layout this narrow would cut the list short.
    while (list[n].mMinimumWidthRequired > kRoadblockEndWidth)
        ++n;
    return n;
}

TEST(RoadblockLayouts, ListsEndAtTheirTerminator)
{
    struct List
    {
        const RoadblockSetup *setups;
        int count;
        bool spikes;
    };
    const List lists[] = {{RoadblockCandidateList, kNumRoadblockSetups, false},
                          {SPIKES_RoadblockCandidateList, kNumSpikesRoadblockSetups, true}};
    for (const List &l : lists)
    {
        // Fatal on a mismatch, because the code below takes the record at l.count as the
        // terminator.
        ASSERT_EQ(CountLayouts(l.setups), l.count);
        const RoadblockSetup &end = l.setups[l.count];
        EXPECT_EQ(end.mRequiredVehicles, 0);
        for (const RoadblockElement &e : end.mContents)
            EXPECT_EQ(e.mElementType, RoadblockElement::kNone);
        for (int i = 0; i < l.count; ++i)
        {
            SCOPED_TRACE(i);
            int cars = 0, spikes = 0;
            for (const RoadblockElement &e : l.setups[i].mContents)
            {
                cars += e.mElementType == RoadblockElement::kCar;
                spikes += e.mElementType == RoadblockElement::kSpikeStrip;
            }
            // Each layout asks for exactly the police cars it places.
            EXPECT_EQ(cars, l.setups[i].mRequiredVehicles);
            // Compares two truth values, so it works both ways: a spike list needs a strip in
            // every layout, a plain list must have none.
            EXPECT_EQ(spikes > 0, l.spikes);
        }
    }
    // Spot checks on single fields, since the loop above compares no angles, offsets or exact
    // widths.
    EXPECT_FLOAT_EQ(RoadblockCandidateList[14].mMinimumWidthRequired, 28.0f);
    EXPECT_FLOAT_EQ(RoadblockCandidateList[11].mContents[5].mAngle, 0.635f);
    EXPECT_FLOAT_EQ(SPIKES_RoadblockCandidateList[3].mContents[0].mOffsetX, -4.8f);
    EXPECT_EQ(SPIKES_RoadblockCandidateList[8].mContents[5].mElementType, RoadblockElement::kNone);
}
} // namespace
