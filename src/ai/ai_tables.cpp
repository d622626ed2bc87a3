/*
 * Holds the numbers behind the AI's tuning curves and the roadblock layouts. Each evenly spaced
 * curve is a float array handed to a global Table with its length from Count and the argument
 * range it covers; the heading-error curve is a Graph over explicit point pairs. The layouts are
 * two constant lists, without and with spike strips, written with the Car, Barrier and Spikes
 * helpers and closed by an all-zero entry. Static constructors in other source files must not read
 * the curves, since the order of initialisation between files is not fixed.
 */
#include "ai/ai_tables.h"
#include "ai/roadblock_layouts.h"

#include "base/bvector.h"

namespace
{
// The three traffic curves have 11 entries over the same density range, so one index means the
// same density in each. AITrafficManager::ValidateVehicle compares a car with this distance and
// the time below: denser traffic gives up its cars sooner, from 130 m and 12 s down to 40 m and 4
// s.
const float TrafficOffScreenDistanceData[] = {130, 120, 110, 100, 90, 80, 70, 60, 55, 45, 40};
const float TrafficOffScreenTimeData[] = {12, 10, 9, 8, 7, 6.5f, 6, 5.5f, 5, 4.5f, 4};
// A factor on the pattern timers in AITrafficManager::Update, not a number of cars. At full
// density a step of 0.1 s adds 0.8 to each timer.
const float TrafficDensitySpawnRatesData[] = {0, 0.05f, 0.1f, 0.125f, 0.2f, 0.4f, 0.6f, 1, 3, 5, 8};
const float aAIStoppingDistData[] = {3, 50};
// This and the next four curves end at 1 for full skill. The drag variant of the speed scale has
// the same values as the normal one; that of the acceleration scale starts higher, at 0.82 instead
// of 0.65.
const float AiNosScaleData[] = {0.25f, 1};
const float AiSpeedScaleData[] = {0.85f, 1};
const float AiSpeedScaleDragData[] = {0.85f, 1};
const float AiAccelScaleData[] = {0.65f, 1};
const float AiAccelScaleDragData[] = {0.82f, 1};
const float AiCatchupAccelerationData[] = {1, 1.33f, 1.66f, 2};
const float AICorneringScaleData[] = {0.36f, 0.9f};
const float AiNavLookAheadData[] = {30, 100};
const float AiDragNavLookAheadData[] = {30, 100};
const float HumanNavLookAheadData[] = {50, 60};
const float HumanDragNavLookAheadData[] = {8, 40};
// Up and down start equal, at 0.5 for skill 0, and then part: at full skill up is 1 and down 0.25.
const float AdaptiveSkillUpData[] = {0.5f, 0.75f, 1};
const float AdaptiveSkillDownData[] = {0.5f, 0.375f, 0.25f};
const float CatchupGlueData[] = {0.33f, 0.66f, 1};
const float SlowDownGlueData[] = {1, 1, 0.66f};
// Three equal entries make this curve flat: 0.5 whatever the base skill.
const float CatchupCheatData[] = {0.5f, 0.5f, 0.5f};
// The three PID arrays hold ten entries each over 0 to 160 m/s, about 17.8 m/s apart, so an index
// stands for the same speed in all three. The proportional term falls with speed while the
// integral term rises.
const float PidProportionalData[] = {0.328f, 0.22f, 0.148f, 0.115f, 0.09f, 0.074f, 0.057f, 0.049f, 0.043f, 0.04f};
const float PidDerivativeData[] = {0,        0.075829f, 0.075829f, 0.073826f, 0.060403f,
                                   0.04698f, 0.04698f,  0.040268f, 0.040268f, 0.040268f};
const float PidIntegralData[] = {0.21f, 0.244f, 0.267f, 0.29f, 0.305f, 0.321f, 0.328f, 0.336f, 0.341f, 0.344f};

// Absolute heading error (degrees) to the model's error rate.
bVector2 HeadingErrorModelPoints[] = {{0, 0},       {3, -1},      {6, -2.05f},  {9, -3.5f},  {12, -4.94f},
                                      {15, -6.14f}, {18, -7.35f}, {21, -8.55f}, {24, -9.4f}, {27, -10}};

// Takes the length from the array type, so a pointer does not compile and the count cannot drift
// from the data. The argument range is given separately: a value added to an array is squeezed
// into the old range and does not extend it.
template <int N>
constexpr int Count(const float (&)[N])
{
    return N;
}

// Headings are in turns, so 0.25 is 90 degrees. Car(-3, 0, 0.75) is a car 3 units to the negative
// x side, turned by 270 degrees.
constexpr RoadblockElement Car(float x, float z, float angle)
{
    return {RoadblockElement::kCar, x, z, angle};
}
constexpr RoadblockElement Barrier(float x, float z, float angle)
{
    return {RoadblockElement::kBarrier, x, z, angle};
}
// The strips below lie at about half a turn, 0.48 to 0.52, which is a quarter turn off from a car
// at 0.25 or 0.75.
constexpr RoadblockElement Spikes(float x, float z, float angle)
{
    return {RoadblockElement::kSpikeStrip, x, z, angle};
}
} // namespace

Table TrafficOffScreenDistance(TrafficOffScreenDistanceData, Count(TrafficOffScreenDistanceData), 0.0f, 1.0f);
Table TrafficOffScreenTime(TrafficOffScreenTimeData, Count(TrafficOffScreenTimeData), 0.0f, 1.0f);
Table TrafficDensitySpawnRates(TrafficDensitySpawnRatesData, Count(TrafficDensitySpawnRatesData), 0.0f, 1.0f);
// The range is in m/s: 3 m at a standstill, 50 m at 80 m/s.
Table aAIStoppingDistTable(aAIStoppingDistData, Count(aAIStoppingDistData), 0.0f, 80.0f);
Table AiNosScaleTable(AiNosScaleData, Count(AiNosScaleData), 0.0f, 1.0f);
Table AiSpeedScaleTable(AiSpeedScaleData, Count(AiSpeedScaleData), 0.0f, 1.0f);
Table AiSpeedScaleTableDrag(AiSpeedScaleDragData, Count(AiSpeedScaleDragData), 0.0f, 1.0f);
Table AiAccelScaleTable(AiAccelScaleData, Count(AiAccelScaleData), 0.0f, 1.0f);
Table AiAccelScaleTableDrag(AiAccelScaleDragData, Count(AiAccelScaleDragData), 0.0f, 1.0f);
Table AiCatchupAcceleration(AiCatchupAccelerationData, Count(AiCatchupAccelerationData), 0.0f, 1.0f);
Table AICorneringScaleTable(AICorneringScaleData, Count(AICorneringScaleData), 0.0f, 1.0f);
Table AiNavLookAheadTable(AiNavLookAheadData, Count(AiNavLookAheadData), 0.0f, 100.0f);
Table AiDragNavLookAheadTable(AiDragNavLookAheadData, Count(AiDragNavLookAheadData), 0.0f, 100.0f);
Table HumanNavLookAheadTable(HumanNavLookAheadData, Count(HumanNavLookAheadData), 0.0f, 100.0f);
Table HumanDragNavLookAheadTable(HumanDragNavLookAheadData, Count(HumanDragNavLookAheadData), 0.0f, 100.0f);
Table AdaptiveSkillUpTable(AdaptiveSkillUpData, Count(AdaptiveSkillUpData), 0.0f, 1.0f);
Table AdaptiveSkillDownTable(AdaptiveSkillDownData, Count(AdaptiveSkillDownData), 0.0f, 1.0f);
Table CatchupGlueTable(CatchupGlueData, Count(CatchupGlueData), 0.0f, 1.0f);
Table SlowDownGlueTable(SlowDownGlueData, Count(SlowDownGlueData), 0.0f, 1.0f);
Table CatchupCheatTable(CatchupCheatData, Count(CatchupCheatData), 0.0f, 1.0f);
Table PidProportionalTable(PidProportionalData, Count(PidProportionalData), 0.0f, 160.0f);
Table PidDerivativeTable(PidDerivativeData, Count(PidDerivativeData), 0.0f, 160.0f);
Table PidIntegralTable(PidIntegralData, Count(PidIntegralData), 0.0f, 160.0f);

// Count accepts only float arrays, so the ten points are counted with sizeof. The point array has
// to stay defined above this line, because objects within one source file are initialised in order
// of definition.
Graph HeadingErrorModelGraph(HeadingErrorModelPoints,
                             sizeof(HeadingErrorModelPoints) / sizeof(HeadingErrorModelPoints[0]));

// Each element: type (x across the road, z along it, heading in turns).
const RoadblockSetup RoadblockCandidateList[kNumRoadblockSetups + 1] = {
    // 0
    {8.0f, 2, {Car(-3.0f, 0.0f, 0.75f), Car(2.0f, -0.35f, 0.27f)}},
    // 1
    {12.0f,
     3,
     {Car(-5.2f, -2.0f, 0.875f), Car(0.0f, -2.0f, 0.12f), Car(4.5f, -1.0f, 0.87f), Barrier(-2.9f, 0.2f, 0.48f)}},
    // 2
    {5.5f, 2, {Car(-2.0f, 0.0f, 0.26f), Car(2.0f, 5.0f, 0.48f), Barrier(1.5f, 1.7f, 0.61f)}},
    // 3
    {6.5f, 2, {Car(-2.0f, 0.0f, 0.75f), Car(3.0f, 4.0f, 0.25f), Barrier(1.5f, 1.7f, 0.61f)}},
    // 4
    {8.5f, 2, {Car(-0.9f, 0.0f, 0.72f), Car(4.0f, 0.0f, 0.32f), Barrier(-4.8f, -0.8f, 0.54f)}},
    // 5
    {15.0f,
     4,
     {Car(-5.0f, 0.0f, 0.71f), Car(1.0f, 0.0f, 0.29f), Car(5.0f, 6.0f, 0.24f), Car(8.0f, 2.0f, 0.5f),
      Barrier(4.1f, -1.4f, 0.57f), Barrier(6.1f, -1.4f, 0.43f)}},
    // 6
    {13.0f,
     3,
     {Car(-4.0f, 1.0f, 0.26f), Car(-0.9f, -4.2f, 0.75f), Car(5.0f, -4.0f, 0.26f), Barrier(-3.3f, -2.2f, 0.4f),
      Barrier(-5.0f, -4.0f, 0.46f)}},
    // 7
    {11.4f,
     3,
     {Car(-4.4f, -1.2f, 0.65f), Car(0.0f, 2.4f, 0.24f), Car(4.4f, -1.2f, 0.35f), Barrier(0.0f, -2.7f, 0.49f),
      Barrier(2.1f, 0.0f, 0.35f), Barrier(-2.1f, 0.0f, 0.65f)}},
    // 8
    {12.1f,
     3,
     {Car(-4.5f, 0.0f, 0.75f), Car(1.0f, 0.0f, 0.25f), Car(4.0f, 4.5f, 0.72f), Barrier(4.3f, -1.2f, 0.48f),
      Barrier(4.9f, 0.3f, 0.04f)}},
    // 9
    {10.0f,
     4,
     {Car(-4.5f, 0.0f, 0.27f), Car(-0.3f, -4.0f, 0.75f), Car(4.2f, -4.0f, 0.24f), Car(4.0f, 0.0f, 0.26f),
      Barrier(-4.9f, -5.0f, 0.51f), Barrier(-4.2f, -3.3f, 0.53f)}},
    // 10
    {14.0f,
     4,
     {Car(-4.5f, 0.0f, 0.25f), Car(1.0f, 0.0f, 0.75f), Car(0.0f, 5.4f, 0.25f), Car(5.3f, 5.4f, 0.22f),
      Barrier(-2.0f, 2.2f, 0.37f), Barrier(5.4f, -0.2f, 0.53f)}},
    // 11
    {12.0f,
     4,
     {Car(-4.3f, 0.0f, 0.74f), Car(-5.0f, 4.0f, 0.75f), Car(0.2f, 4.0f, 0.27f), Car(4.0f, 0.0f, 0.25f),
      Barrier(-0.7f, -1.0f, 0.355f), Barrier(0.7f, -1.0f, 0.635f)}},
    // 12
    {22.0f,
     4,
     {Car(-9.0f, 0.0f, 0.74f), Car(-3.0f, 0.0f, 0.25f), Car(3.0f, 0.0f, 0.75f), Car(9.0f, 0.0f, 0.25f),
      Barrier(0.0f, -3.0f, 0.5f)}},
    // 13
    {15.0f, 3, {Car(-5.9f, 0.0f, 0.74f), Car(0.0f, 0.0f, 0.25f), Car(5.9f, 0.0f, 0.75f), Barrier(3.0f, -2.0f, 0.51f)}},
    // 14
    {28.0f,
     5,
     {Car(-12.0f, 0.0f, 0.74f), Car(-6.0f, 0.0f, 0.25f), Car(0.0f, 0.0f, 0.75f), Car(6.0f, 0.0f, 0.75f),
      Car(12.0f, 0.0f, 0.25f), Barrier(-3.0f, -3.4f, 0.5f)}},
    {0.0f, 0, {}}, // end of the list
};

// In both lists the second number of an entry equals its Car elements; barriers and strips are
// left out. Layout 1 here has six elements but a count of 3. Layout 0 is the plain layout 0 with a
// strip where its second car stood. The array bound is the constant plus one for the closing
// entry, so a new layout needs the constant raised too, or the initialisers no longer fit.
const RoadblockSetup SPIKES_RoadblockCandidateList[kNumSpikesRoadblockSetups + 1] = {
    // 0
    {8.0f, 1, {Car(-3.0f, 0.0f, 0.75f), Spikes(2.0f, -0.35f, 0.52f)}},
    // 1
    {15.0f,
     3,
     {Spikes(-5.0f, 0.0f, 0.51f), Car(1.0f, 0.0f, 0.29f), Car(5.0f, 6.0f, 0.24f), Car(8.0f, 2.0f, 0.5f),
      Barrier(4.1f, -1.4f, 0.57f), Barrier(6.1f, -1.4f, 0.43f)}},
    // 2
    {15.0f,
     2,
     {Car(-4.0f, 1.0f, 0.26f), Car(-0.9f, -4.2f, 0.75f), Spikes(5.0f, -4.0f, 0.52f), Barrier(-3.3f, -2.2f, 0.4f),
      Barrier(-5.0f, -4.0f, 0.46f)}},
    // 3
    {14.1f,
     2,
     {Spikes(-4.8f, 0.0f, 0.5f), Car(1.0f, 0.0f, 0.25f), Car(4.0f, 4.5f, 0.72f), Barrier(4.3f, -1.2f, 0.48f),
      Barrier(4.9f, 0.3f, 0.04f)}},
    // 4
    {12.0f,
     3,
     {Car(-4.0f, 0.0f, 0.27f), Spikes(-0.3f, -4.4f, 0.5f), Car(4.8f, -4.0f, 0.24f), Car(4.0f, 0.0f, 0.26f),
      Barrier(-4.9f, -5.0f, 0.51f), Barrier(-4.2f, -3.3f, 0.53f)}},
    // 5
    {13.0f,
     3,
     {Spikes(-4.0f, 0.0f, 0.51f), Car(-5.0f, 4.0f, 0.75f), Car(0.2f, 4.0f, 0.27f), Car(4.0f, 0.0f, 0.25f),
      Barrier(-0.7f, -1.0f, 0.355f), Barrier(0.7f, -1.0f, 0.635f)}},
    // 6
    {21.0f,
     2,
     {Spikes(-9.0f, 0.0f, 0.48f), Car(-3.0f, 0.0f, 0.25f), Car(3.0f, 0.0f, 0.75f), Spikes(9.0f, 0.0f, 0.52f),
      Barrier(0.0f, -3.0f, 0.5f)}},
    // 7
    {15.0f,
     2,
     {Spikes(-5.2f, 0.0f, 0.51f), Car(0.0f, 0.0f, 0.25f), Car(5.9f, 0.0f, 0.75f), Barrier(3.0f, -2.0f, 0.51f)}},
    // 8
    {28.0f,
     4,
     {Car(-12.0f, 0.0f, 0.74f), Car(-6.0f, 0.0f, 0.25f), Spikes(-1.0f, 0.0f, 0.51f), Car(5.0f, 0.0f, 0.75f),
      Car(11.0f, 0.0f, 0.25f)}},
    {0.0f, 0, {}}, // end of the list
};
