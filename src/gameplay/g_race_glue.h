#pragma once
// The catch-up ("glue") tuning of the race status (GRaceStatus, gameplay/g_race_status.h): the
// spread and strength tables over race completion, the quick-race glue by difficulty, the reading
// of a race's number lists and the saved form of the career's adaptive bonus. The tables are
// constant data filled at static initialisation. Main thread only.
#include "gameplay/race_parameters.h"
#include "main/table.h"

#include <cstdint>

namespace GRaceGlue
{
constexpr int kTableEntries = 5; // at 0, 25, 50, 75 and 100 percent of the race
// m: how far the players may lead before the glue pulls fully.
extern const float Tweak_GlueSpreadData_Low[kTableEntries];
extern const float Tweak_GlueSpreadData_High[kTableEntries];
extern const float Tweak_GlueStrengthData_Low[kTableEntries];
extern const float Tweak_GlueStrengthData_High[kTableEntries];
extern const Table Tweak_GlueSpreadTable_Low;
extern const Table Tweak_GlueSpreadTable_High;
extern const Table Tweak_GlueStrengthTable_Low;
extern const Table Tweak_GlueStrengthTable_High;

constexpr float kDefaultIntegralGain = 0.00005f;
constexpr float kDefaultDerivativeGain = 0.001f;
constexpr float kTableIntegralGain = 0.00005f;  // without the race's own tables
constexpr float kTableDerivativeGain = 0.01f;   // without the race's own tables
constexpr float kMinSpread = 100.0f;            // m
constexpr float kSavedBonusScale = 32767.0f;

// Glue amount 0 .. 1 of a quick race on each difficulty.
float Tweak_QuickRaceGlue(GRace::Difficulty difficulty);

// A number token as the race lists write it: an optional leading "-", then digits with at most
// one decimal point counted; a later "-" stands for the digit 0 and a later "." for nothing.
float ParseFloat(const char *token, int length);

// The saved form of the bonus and back; reading clamps to -1 .. 1.
int16_t SaveAdaptiveBonus(float bonus);
float LoadAdaptiveBonus(int16_t saved);
} // namespace GRaceGlue
