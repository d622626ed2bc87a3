#pragma once
// MilestoneTypeInfo: the tracked value of one milestone type (a "milestonetypes" collection), the
// running value that pursuit, cop and HUD code report by name and the best seen so far. The
// gameplay manager keeps one per type, rebuilt from the vault, and the gameplay save keeps them.
#include <cstdint>

struct MilestoneTypeInfo
{
    enum Flags : uint32_t
    {
        kFlag_BiggerIsBetter = 1,
        kFlag_ResetOnPursuit = 2, // the value starts again with each pursuit
    };

    // -1.0: nothing recorded yet.
    static constexpr float kNoValue = -1.0f;

    uint32_t mTypeKey = 0; // the type's collection key
    float mLastKnownValue = kNoValue;
    float mBestValue = kNoValue;
    uint32_t mFlags = 0; // Flags bits

    bool GetIsBiggerBetter() const { return (mFlags & kFlag_BiggerIsBetter) != 0; }
};
static_assert(sizeof(MilestoneTypeInfo) == 16, "a tracked-value record is 16 bytes in the save");
