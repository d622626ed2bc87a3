#pragma once
// The built-in rev patterns the AI racers blip their engines along during the 3-2-1 countdown:
// RevPat5 … RevPat12, points every 0.3 s from time 0. Each climbs from idle under full torque,
// falls back with the torque released, blips again, and ends near idle with torque 0. Constant
// tables, built at compile time.
#include "audio/nis_rev_manager.h"

#include <array>

constexpr float kRevPatternSpacing = 0.3f; // s between points

extern const std::array<EngRevDataPoint, 28> RevPat5;
extern const std::array<EngRevDataPoint, 23> RevPat6;
extern const std::array<EngRevDataPoint, 20> RevPat7;
extern const std::array<EngRevDataPoint, 68> RevPat8;
extern const std::array<EngRevDataPoint, 57> RevPat9;
extern const std::array<EngRevDataPoint, 35> RevPat10;
extern const std::array<EngRevDataPoint, 31> RevPat11;
extern const std::array<EngRevDataPoint, 30> RevPat12;

struct RevPattern
{
    const EngRevDataPoint *points;
    int count; // points; the segments are one fewer
};

// The pattern of that number, 5 to 12; RevPat5 for any other.
RevPattern GetRevPattern(int number);
