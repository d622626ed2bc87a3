#pragma once
// The road-block layouts the police build from: one list without spike strips and one with them.
// Each list ends with an all-zero record; readers stop at the first record whose minimum width is
// kRoadblockEndWidth or less. Constant data.

struct RoadblockElement
{
    enum RBElementType
    {
        kNone = 0,
        kCar = 1,
        kBarrier = 2,
        kSpikeStrip = 3,
    };

    RBElementType mElementType; // kNone: an empty slot
    float mOffsetX;             // metres across the road from the centre (scaled to the road's width)
    float mOffsetZ;             // metres along the road
    float mAngle;               // heading in turns
};

struct RoadblockSetup
{
    static constexpr int kMaxElements = 6;

    float mMinimumWidthRequired;              // metres of road the layout covers
    int mRequiredVehicles;                    // police cars it needs
    RoadblockElement mContents[kMaxElements]; // filled from the first
};

// Widths at or below this mark the end of a list.
constexpr float kRoadblockEndWidth = 0.1f;
constexpr int kNumRoadblockSetups = 15;
constexpr int kNumSpikesRoadblockSetups = 9;

extern const RoadblockSetup RoadblockCandidateList[kNumRoadblockSetups + 1];
extern const RoadblockSetup SPIKES_RoadblockCandidateList[kNumSpikesRoadblockSetups + 1];
