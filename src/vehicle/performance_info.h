#pragma once
// Physics::Info: pure functions over a car's attribute records (torque and boost curves, nitrous,
// shift points, speedometer, wheel size) and the car's performance ratings. The ratings come from
// a straight-line acceleration test run for every car, stock and fully upgraded, once at start-up
// (Init), normalised across all cars; they are read for the rest of the run. Missing records and
// attributes read as zero and give neutral answers. Main thread only.
//
// Units: the car data keeps its own (torque lb ft, rpm, mph, inches, mm); speeds returned are m/s,
// wheel sizes metres, power horsepower.
#include "base/bvector.h"
#include "vehicle/itransmission.h"

#include <cstdint>
#include <vector>

namespace Attrib
{
namespace Gen
{
class chassis;
class engine;
class induction;
class nos;
class pvehicle;
class tires;
class transmission;
} // namespace Gen
} // namespace Attrib

namespace Physics
{
struct Tunings;

namespace Info
{
// A car's rating: each component 0 to 1 when it comes from the ratings.
struct Performance
{
    Performance() = default;
    Performance(float topSpeed, float handling, float acceleration)
        : TopSpeed(topSpeed), Handling(handling), Acceleration(acceleration)
    {
    }

    void Default() { Set(0.0f, 0.0f, 0.0f); }
    void Set(float topSpeed, float handling, float acceleration)
    {
        TopSpeed = topSpeed;
        Handling = handling;
        Acceleration = acceleration;
    }
    // Every component times s.
    void Scale(float s);
    // Every component plus amount.
    void Grow(float amount);
    // Every component limited to lower .. upper.
    void Clamp(float lower, float upper);
    // Every component the larger of this and other's.
    void Maximize(const Performance &other);

    float TopSpeed = 0.0f;
    float Handling = 0.0f;
    float Acceleration = 0.0f;
};

enum eInductionType
{
    INDUCTION_NONE = 0,
    INDUCTION_TURBO_CHARGER = 1,
    INDUCTION_SUPER_CHARGER = 2,
};

// Weights of each upgrade type (Physics::Upgrades::Type order) in each rating component.
extern const Performance PerformanceWeights[7];

float AerodynamicDownforce(const Attrib::Gen::chassis &chassis, float speed); // N, speed in m/s
float EngineInertia(const Attrib::Gen::engine &engine, bool full);
eInductionType InductionType(const Attrib::Gen::induction &induction);
eInductionType InductionType(const Attrib::Gen::pvehicle &vehicle);
bool HasNos(const Attrib::Gen::pvehicle &vehicle);
bool HasRunflatTires(const Attrib::Gen::pvehicle &vehicle);
float NosBoost(const Attrib::Gen::nos &nos, const Tunings *tunings);    // torque factor
float NosCapacity(const Attrib::Gen::nos &nos, const Tunings *tunings); // seconds
float InductionRPM(const Attrib::Gen::engine &engine, const Attrib::Gen::induction &induction, const Tunings *tunings);
// Torque fraction added at rpm and throttle; gauge (may be null) receives the boost gauge value.
float InductionBoost(const Attrib::Gen::engine &engine, const Attrib::Gen::induction &induction, float rpm,
                     float throttle, const Tunings *tunings, float *gauge);
float Torque(const Attrib::Gen::engine &engine, float rpm);                           // lb ft
float WheelDiameter(const Attrib::Gen::tires &tires, bool front);                     // m
float WheelDiameter(const Attrib::Gen::pvehicle &vehicle, bool front);                // m
float MaxInductedPower(const Attrib::Gen::pvehicle &vehicle, const Tunings *tunings); // hp
float AvgInductedTorque(const Attrib::Gen::engine &engine, const Attrib::Gen::induction &induction,
                        const Attrib::Gen::transmission &transmission, bool fromPeak, const Tunings *tunings);
float MaxInductedTorque(const Attrib::Gen::engine &engine, const Attrib::Gen::induction &induction, float &atRPM,
                        const Tunings *tunings);
float MaxInductedTorque(const Attrib::Gen::pvehicle &vehicle, float &atRPM, const Tunings *tunings);
float MaxTorque(const Attrib::Gen::engine &engine, float &atRPM);
float Redline(const Attrib::Gen::engine &engine);
float Redline(const Attrib::Gen::pvehicle &vehicle);
// Up- and down-shift rpm per gear index (GearID order) into arrays of count entries.
bool ShiftPoints(const Attrib::Gen::transmission &transmission, const Attrib::Gen::engine &engine,
                 const Attrib::Gen::induction &induction, float *upShifts, float *downShifts, unsigned int count);
// Road speed (m/s) the needle shows at rpm in gear; the tunings are not used.
float Speedometer(const Attrib::Gen::transmission &transmission, const Attrib::Gen::engine &engine,
                  const Attrib::Gen::tires &tires, float rpm, GearID gear, const Tunings *tunings);
unsigned int NumFowardGears(const Attrib::Gen::transmission &transmission);
unsigned int NumFowardGears(const Attrib::Gen::pvehicle &vehicle);

// Fills the rating tables from every rated car of the database; once, at start-up.
void Init();
bool HasPerformanceRatings(const Attrib::Gen::pvehicle &vehicle);
// Speed-to-acceleration table for the AI: count entries from 0 to maxSpeed (m/s, m/s^2).
bool ComputeAccelerationTable(const Attrib::Gen::pvehicle &vehicle, float &maxSpeed, float *table, int count);
bool EstimatePerformance(const Attrib::Gen::pvehicle &vehicle, Performance &performance);
bool ComputePerformance(const Attrib::Gen::pvehicle &vehicle, Performance &performance);
bool GetStockPerformance(const Attrib::Gen::pvehicle &vehicle, Performance &performance);
bool GetMaximumPerformance(const Attrib::Gen::pvehicle &vehicle, Performance &performance);
// Keys of every rated car whose stock rating is at most upper and whose upgraded one at least lower.
void FindPerformanceCandidates(const Performance &lower, const Performance &upper, std::vector<uint32_t> &keys);
} // namespace Info
} // namespace Physics

// The measured figures of one car.
struct PerfStats
{
    // Runs the straight-line test of car. table (may be null) receives (speed m/s, acceleration
    // m/s^2) per step; count holds its capacity on entry and the entries written on return.
    bool Fetch(const Attrib::Gen::pvehicle &car, bVector2 *table, int *count);

    float Time0To100 = 0.0f; // s from standstill to 100 mph
    float TopSpeed = 0.0f;   // m/s
    float HandlingRating = 0.0f;
};

// One analysed car: its figures, its stock and fully upgraded ratings.
struct PerfLevel
{
    explicit PerfLevel(uint32_t key) : Key(key) {}

    void Analyze(const Attrib::Gen::pvehicle &car);
    // Rates Stock against the start-up limits.
    void Rate();
    void Print(const char *) const {}

    PerfStats Stats;
    Physics::Info::Performance Stock;
    Physics::Info::Performance Upgraded;
    const uint32_t Key;
    bool Analyzed = false;
};

class PerformanceMaps : public std::vector<PerfLevel>
{
  public:
    // The largest (sign 1) or smallest (sign -1) of each figure over the levels.
    void FindLimits(float sign, PerfStats &out) const;
};

namespace Physics
{
namespace Info
{
extern PerformanceMaps TheStockCars;
extern PerfStats top_stats;
extern PerfStats bottom_stats;
extern bool Physics_Info_initialized;
// Empties the rating tables (for a fresh Init).
void Shutdown();
} // namespace Info
} // namespace Physics
