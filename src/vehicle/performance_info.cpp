/*
 * Derives torque, shift points, top speed, the 0 to 100 mph time and handling from a car's
 * attribute records, and turns them into ratings from 0 to 1. Init simulates the rated stock cars,
 * then their fully upgraded forms, finds the extremes over both groups and only then rates them,
 * because rating divides by those extremes. The results stay in TheStockCars, top_stats and
 * bottom_stats, which the later queries read. ComputePerformance can also simulate a car outside
 * that list, while EstimatePerformance blends stored ratings by upgrade weights without a
 * simulation.
 */
#include "vehicle/performance_info.h"

#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "main/table.h"
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"

#include <cmath>

namespace Physics
{
namespace Info
{
namespace
{
using Attrib::Gen::chassis;
using Attrib::Gen::engine;
using Attrib::Gen::induction;
using Attrib::Gen::nos;
using Attrib::Gen::pvehicle;
using Attrib::Gen::tires;
using Attrib::Gen::transmission;

// Engine tables hold torque in lb ft and speed in rpm; the simulation works in N m, rad/s and m/s,
// so values pass through these factors once on the way in.
constexpr float kLbFtToNm = 1.3558f;
constexpr float kOneMPH = 0.44703f;
constexpr float kRPMToRadPS = 0.10471976f;              // 2 pi / 60
constexpr float kRadPSToRPM = 9.549296f;                // 60 / 2 pi
constexpr float kHorsepowerPerLbFtRPM = 0.00019040366f; // 1 / 5252
constexpr float k100MPH = 44.703f;
constexpr float kEpsilon = 0.000001f;
// The acceleration test: fine steps without a table, the 120-s limit, 12 shift points.
constexpr float kTestStep = 0.125f;
constexpr float kTableStep = 1.0f;
constexpr float kTestTime = 120.0f;
// Sizes the fixed arrays of the simulation; ShiftPoints refuses a gearbox with more ratios than
// this, counting reverse and neutral.
constexpr unsigned int kMaxShiftPoints = 12;

float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The rpm of torque entry i of n, spread evenly from IDLE to MAX_RPM.
float TableRPM(const engine &e, unsigned int i, unsigned int n)
{
    // Fewer than two entries would make n - 1 zero or wrap around. With IDLE 1000, MAX_RPM 9000
    // and 9 entries, entry 3 lies at 1000 + 3 * 8000 / 8 = 4000 rpm.
    if (n < 2)
        return e.IDLE();
    return e.IDLE() + static_cast<float>(i) * (e.MAX_RPM() - e.IDLE()) / static_cast<float>(n - 1);
}

// Gives a multiplier for the table torque at full throttle: a boost of 0.3 becomes 1.3, and a car
// without induction gets 1.
float FullBoost(const engine &e, const induction &ind, float rpm, const Tunings *tunings)
{
    return 1.0f + InductionBoost(e, ind, rpm, 1.0f, tunings, nullptr);
}

// The car's installed part records (entry 0 of each part reference).
engine EngineOf(const pvehicle &car)
{
    return engine(car.engine(0));
}
induction InductionOf(const pvehicle &car)
{
    return induction(car.induction(0));
}
transmission TransmissionOf(const pvehicle &car)
{
    return transmission(car.transmission(0));
}
tires TiresOf(const pvehicle &car)
{
    return tires(car.tires(0));
}
nos NosOf(const pvehicle &car)
{
    return nos(car.nos(0));
}
chassis ChassisOf(const pvehicle &car)
{
    return chassis(car.chassis(0));
}

// n(x, lo, hi) of the ratings.
float Normalise(float x, float lo, float hi)
{
    // A range with no width would divide by zero, so it rates as 0. Otherwise values outside the
    // range are held at its ends.
    if (hi - lo <= kEpsilon)
        return 0.0f;
    return Clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

// Searches in list order and returns a pointer into the list itself, or null when the key is
// absent. The pointer must not be kept across a change to the list.
const PerfLevel *FindLevel(const PerformanceMaps &levels, uint32_t key)
{
    for (const PerfLevel &level : levels)
        if (level.Key == key)
            return &level;
    return nullptr;
}

// The key the rating tables know a car by: a modified car is rated as its stock record.
uint32_t StockKey(const pvehicle &car)
{
    return car.IsDynamic() ? car.GetParent() : car.GetCollection();
}
} // namespace

// Top speed, handling, acceleration.
const Performance PerformanceWeights[7] = {
    {0.25f, 1.5f, 0.25f}, // PUT_TIRES
    {0.0f, 0.5f, 0.0f},   // PUT_BRAKES
    {0.25f, 1.0f, 0.2f},  // PUT_CHASSIS
    {1.0f, 0.0f, 0.75f},  // PUT_TRANSMISSION
    {0.5f, 0.0f, 1.0f},   // PUT_ENGINE
    {0.25f, 0.0f, 1.25f}, // PUT_INDUCTION
    {0.25f, 0.0f, 1.5f},  // PUT_NOS
};

// Filled by Init and emptied by Shutdown; each entry holds the raw figures as well as the stock
// and upgraded ratings.
PerformanceMaps TheStockCars;
PerfStats top_stats;
PerfStats bottom_stats;
// Becomes true only at the end of an Init that found at least one stock car it could analyse.
bool Physics_Info_initialized = false;

void Performance::Scale(float s)
{
    TopSpeed *= s;
    Handling *= s;
    Acceleration *= s;
}

void Performance::Grow(float amount)
{
    TopSpeed += amount;
    Handling += amount;
    Acceleration += amount;
}

void Performance::Clamp(float lower, float upper)
{
    // The Info qualifier is needed because this member function hides the free Clamp of the same
    // name.
    TopSpeed = Info::Clamp(TopSpeed, lower, upper);
    Handling = Info::Clamp(Handling, lower, upper);
    Acceleration = Info::Clamp(Acceleration, lower, upper);
}

// Each rating is compared separately, so the result can mix values from both sides.
void Performance::Maximize(const Performance &other)
{
    TopSpeed = TopSpeed > other.TopSpeed ? TopSpeed : other.TopSpeed;
    Handling = Handling > other.Handling ? Handling : other.Handling;
    Acceleration = Acceleration > other.Acceleration ? Acceleration : other.Acceleration;
}

float AerodynamicDownforce(const chassis &c, float speed)
{
    return 2.0f * speed * c.AERO_COEFFICIENT() * 1000.0f;
}

// A flywheel mass of 10 gives 10 * 0.025 + 0.25 = 0.5 in full, and 0.175 when full is false.
float EngineInertia(const engine &e, bool full)
{
    return (full ? 1.0f : 0.35f) * (e.FLYWHEEL_MASS() * 0.025f + 0.25f);
}

eInductionType InductionType(const induction &ind)
{
    // Either boost alone is enough to count as induction. A positive spool value then tells a
    // turbocharger from a supercharger.
    if (ind.HIGH_BOOST() <= 0.0f && ind.LOW_BOOST() <= 0.0f)
        return INDUCTION_NONE;
    return ind.SPOOL() > 0.0f ? INDUCTION_TURBO_CHARGER : INDUCTION_SUPER_CHARGER;
}

eInductionType InductionType(const pvehicle &car)
{
    return InductionType(InductionOf(car));
}

bool HasNos(const pvehicle &car)
{
    nos n = NosOf(car);
    // Both are needed: boost without capacity would never act, and capacity without boost would
    // change nothing.
    return n.TORQUE_BOOST() > 0.0f && n.NOS_CAPACITY() > 0.0f;
}

bool HasRunflatTires(const pvehicle &)
{
    return false;
}

// The result multiplies drive torque, so a car without a torque boost gets 1 and needs no special
// case.
float NosBoost(const nos &n, const Tunings *tunings)
{
    return 1.0f + n.TORQUE_BOOST() * TuningEffects::NosBoost(tunings);
}

float NosCapacity(const nos &n, const Tunings *tunings)
{
    return n.NOS_CAPACITY() * TuningEffects::NosCapacity(tunings);
}

float InductionRPM(const engine &e, const induction &ind, const Tunings *tunings)
{
    const float s = TuningEffects::SpoolPoint(tunings, ind.SPOOL());
    return e.IDLE() + s * (e.RED_LINE() - e.IDLE());
}

// Returns the share of torque to add, or a negative share below the spool point when the part has
// a vacuum. The optional gauge gets a pressure scaled by PSI, and it is zeroed first so that the
// early returns leave a defined value.
float InductionBoost(const engine &e, const induction &ind, float rpm, float throttle, const Tunings *tunings,
                     float *gauge)
{
    if (gauge)
        *gauge = 0.0f;
    const float t = Clamp(throttle, 0.0f, 1.0f);
    float high = ind.HIGH_BOOST();
    float low = ind.LOW_BOOST();
    if (high <= 0.0f && low <= 0.0f)
        return 0.0f;
    // Tuning is applied after the test for no induction, so it cannot give boost to a car whose
    // record has none.
    high *= TuningEffects::HighBoost(tunings);
    low *= TuningEffects::LowBoost(tunings);
    const float spool = InductionRPM(e, ind, tunings);
    const float most = high > low ? high : low;
    float boost;
    float reading;
    if (rpm < spool)
    {
        // Below the spool point only a vacuum (a loss) acts, growing from idle.
        if (ind.VACUUM() >= 0.0f)
            return 0.0f;
        const float span = spool - e.IDLE();
        const float r = span <= kEpsilon ? 0.0f : Clamp((rpm - e.IDLE()) / span, 0.0f, 1.0f);
        boost = r * ind.VACUUM();
        reading = -ind.PSI() * r * (most <= kEpsilon ? 0.0f : Clamp(-boost / most, 0.0f, 1.0f));
    }
    else
    {
        const float span = e.RED_LINE() - spool;
        const float r = span <= kEpsilon ? 0.0f : Clamp((rpm - spool) / span, 0.0f, 1.0f);
        boost = r * high + (1.0f - r) * low;
        reading = t * ind.PSI() * (most <= kEpsilon ? 0.0f : Clamp(boost / most, 0.0f, 1.0f));
    }
    if (gauge)
        *gauge = reading;
    // Throttle scales the returned boost in both branches, whereas the vacuum gauge reading above
    // leaves it out.
    return boost * t;
}

float Torque(const engine &e, float rpm)
{
    const unsigned int n = e.Num_TORQUE();
    const float span = e.MAX_RPM() - e.IDLE();
    // A table without a span would divide by zero.
    if (n < 2 || span <= 0.0f)
        return 0.0f;
    // The speed is held between idle and red line, so the position in the table is never negative.
    const float x = Clamp(rpm, e.IDLE(), e.RED_LINE());
    float p = static_cast<float>(n - 1) * (x - e.IDLE()) / span;
    // A red line past MAX_RPM holds the last entry instead of reading past the table.
    p = Clamp(p, 0.0f, static_cast<float>(n - 1));
    // The whole part of p picks an entry and the fraction blends towards the next. With 9 entries
    // from 1000 to 9000 rpm, 4500 rpm gives p = 3.5, halfway between entries 3 and 4. On the last
    // entry, next stays in place.
    const unsigned int i = static_cast<unsigned int>(p);
    const unsigned int next = i + 1 < n ? i + 1 : n - 1;
    return e.TORQUE(i) + (e.TORQUE(next) - e.TORQUE(i)) * (p - static_cast<float>(i));
}

float WheelDiameter(const tires &t, bool front)
{
    const float rim = front ? t.RIM_SIZE().Front : t.RIM_SIZE().Rear;
    const float width = front ? t.SECTION_WIDTH().Front : t.SECTION_WIDTH().Rear;
    const float aspect = front ? t.ASPECT_RATIO().Front : t.ASPECT_RATIO().Rear;
    // The rim is in inches, the width in millimetres and the aspect ratio in percent; the sidewall
    // counts twice. An 18 inch rim with a 245 mm section at 40 percent gives 0.4572 + 0.196 =
    // 0.6532 m.
    return rim * 0.0254f + 2.0f * width * 0.001f * aspect * 0.01f;
}

float WheelDiameter(const pvehicle &car, bool front)
{
    return WheelDiameter(TiresOf(car), front);
}

// Works in horsepower at the table points only, without interpolating between them: 300 lb ft at
// 5252 rpm comes to about 300 hp.
float MaxInductedPower(const pvehicle &car, const Tunings *tunings)
{
    const engine e = EngineOf(car);
    const induction ind = InductionOf(car);
    const unsigned int n = e.Num_TORQUE();
    if (n < 2)
        return 0.0f;
    float best = 0.0f;
    for (unsigned int i = 0; i < n; ++i)
    {
        const float rpm = TableRPM(e, i, n);
        const float power = e.TORQUE(i) * FullBoost(e, ind, rpm, tunings) * rpm * kHorsepowerPerLbFtRPM;
        // The first entry is taken whatever its sign, so the result is a real table value rather
        // than the starting zero.
        if (i == 0 || power > best)
            best = power;
    }
    return best;
}

float MaxInductedTorque(const engine &e, const induction &ind, float &atRPM, const Tunings *tunings)
{
    const unsigned int n = e.Num_TORQUE();
    // Set before the size test, so a caller gets the idle speed even when the table is too short
    // to use.
    atRPM = e.IDLE();
    if (n < 2)
        return 0.0f;
    float best = 0.0f;
    unsigned int at = 0;
    for (unsigned int i = 0; i < n; ++i)
    {
        const float torque = e.TORQUE(i) * FullBoost(e, ind, TableRPM(e, i, n), tunings);
        if (i == 0 || torque > best)
        {
            best = torque;
            at = i;
        }
    }
    // The table may run past the red line, so the reported speed is held within the range the
    // engine can use.
    atRPM = Clamp(TableRPM(e, at, n), e.IDLE(), e.RED_LINE());
    return best;
}

float MaxInductedTorque(const pvehicle &car, float &atRPM, const Tunings *tunings)
{
    return MaxInductedTorque(EngineOf(car), InductionOf(car), atRPM, tunings);
}

// Looks at bare table torque without boost. An empty table reports 0 rpm, while a table with no
// positive entry reports zero torque at idle.
float MaxTorque(const engine &e, float &atRPM)
{
    const unsigned int n = e.Num_TORQUE();
    if (n == 0)
    {
        atRPM = 0.0f;
        return 0.0f;
    }
    float best = 0.0f;
    unsigned int at = 0;
    for (unsigned int i = 0; i < n; ++i)
        if (e.TORQUE(i) > best)
        {
            best = e.TORQUE(i);
            at = i;
        }
    atRPM = Clamp(TableRPM(e, at, n), e.IDLE(), e.RED_LINE());
    return best;
}

// Averages boosted torque over the table entries up to the red line. With fromPeak set, it skips
// those below the speed of greatest torque, giving an average for an engine kept in its upper
// range.
float AvgInductedTorque(const engine &e, const induction &ind, const transmission &trans, bool fromPeak,
                        const Tunings *tunings)
{
    const unsigned int n = e.Num_TORQUE();
    if (n < 2)
        return 0.0f;
    float peakRPM = 0.0f;
    if (MaxInductedTorque(e, ind, peakRPM, tunings) <= 0.0f)
        return 0.0f;
    const float convertSpan = peakRPM - e.IDLE();
    float sum = 0.0f;
    unsigned int added = 0;
    for (unsigned int i = 0; i < n; ++i)
    {
        const float rpm = TableRPM(e, i, n);
        if (!fromPeak || rpm >= peakRPM)
        {
            // The torque converter multiplies most at idle, nothing from the peak on.
            const float c = convertSpan <= kEpsilon ? 0.0f : Clamp((rpm - e.IDLE()) / convertSpan, 0.0f, 1.0f);
            // With idle 1000, peak 5000 and a converter value of 0.8, an entry at 2000 rpm has c =
            // 0.25, so its torque is multiplied by 1 + 0.8 * 0.75 = 1.6 before boost.
            sum += (1.0f + trans.TORQUE_CONVERTER() * (1.0f - c)) * e.TORQUE(i) * FullBoost(e, ind, rpm, tunings);
            ++added;
        }
        // Stops once the next entry would reach the red line. After the last entry this only
        // computes a speed past the table and reads no torque there.
        if (TableRPM(e, i + 1, n) >= e.RED_LINE())
            break;
    }
    return added == 0 ? 0.0f : sum / static_cast<float>(added);
}

float Redline(const engine &e)
{
    return e.RED_LINE();
}

float Redline(const pvehicle &car)
{
    return Redline(EngineOf(car));
}

// Fills both arrays by GearID, so entries 0 and 1, reverse and neutral, normally keep the zero
// written first. Returns false when the arrays are too short for the gearbox; they are already
// cleared by then.
bool ShiftPoints(const transmission &trans, const engine &e, const induction &ind, float *upShifts, float *downShifts,
                 unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        upShifts[i] = downShifts[i] = 0.0f;
    const unsigned int n = trans.Num_GEAR_RATIO();
    if (count < n)
        return false;
    const float red = e.RED_LINE();
    // Adding 1 to g, rather than subtracting from n, keeps the unsigned test correct when there
    // are no gears.
    for (unsigned int g = G_FIRST; g + 1 < n; ++g)
    {
        const float r1 = trans.GEAR_RATIO(g);
        const float r2 = trans.GEAR_RATIO(g + 1);
        const bool ratio = std::fabs(r1) > 0.00001f;
        float up = 0.0f;
        // Up-shift where the next gear's wheel torque passes this one's.
        for (float rpm = (e.IDLE() + red) * 0.5f; rpm < red; rpm += 50.0f)
        {
            const float here = Torque(e, rpm) * FullBoost(e, ind, rpm, nullptr);
            float there = 0.0f;
            if (ratio)
            {
                // Road speed stays the same across a shift, so engine speed falls by the ratio of
                // the gears. From ratio 3 to 2, 6000 rpm becomes 4000 rpm, and the torque there
                // counts for two thirds at the wheels.
                const float next = rpm * r2 / r1;
                there = Torque(e, next) * (r2 / r1) * FullBoost(e, ind, next, nullptr);
            }
            if (here < there)
            {
                up = rpm;
                break;
            }
        }
        // When the next gear never wins below the red line, the shift comes 100 rpm before it.
        upShifts[g] = up != 0.0f ? up : red - 100.0f;
        // The down-shift point is the engine speed the new gear has just after the up-shift: 6000
        // rpm with ratios 3 and 2 gives 4000.
        downShifts[g + 1] = ratio ? upShifts[g] * r2 / r1 : 0.0f;
    }
    if (n > 0)
        upShifts[n - 1] = red;
    return true;
}

float Speedometer(const transmission &trans, const engine &e, const tires &t, float rpm, GearID gear, const Tunings *)
{
    // The absolute value keeps a reverse ratio from giving a negative speed. A ratio of zero
    // leaves k at zero and so the speed at zero.
    const float k = std::fabs(trans.GEAR_RATIO(gear) * trans.FINAL_GEAR());
    const float idle = e.IDLE();
    const float red = e.RED_LINE();
    float speed = 0.0f;
    if (k > 0.0f && red > idle)
    {
        const float radius = (WheelDiameter(t, true) + WheelDiameter(t, false)) * 0.25f;
        // Reverses the clutch relation used in PerfStats::Fetch, so idle reads as standstill and
        // the red line as full wheel speed. The radius is half the mean of the front and rear
        // diameters: 0.6 and 0.7 m give 0.325 m.
        speed = ((rpm - idle) / k / (red - idle)) * red * kRPMToRadPS * radius;
    }
    const float limiter = e.SPEED_LIMITER(0) * kOneMPH;
    // A limiter of zero means that the car has none.
    if (limiter > 0.0f && speed > limiter)
        speed = limiter;
    return speed;
}

unsigned int NumFowardGears(const transmission &trans)
{
    const unsigned int n = trans.Num_GEAR_RATIO();
    // The first two ratios are reverse and neutral, so 7 ratios give 5 forward gears. The test
    // keeps the unsigned subtraction from wrapping around.
    return n > 2 ? n - 2 : 0;
}

unsigned int NumFowardGears(const pvehicle &car)
{
    return NumFowardGears(TransmissionOf(car));
}

bool HasPerformanceRatings(const pvehicle &car)
{
    // Fetch blends handling from entry 0 to entry 1 as parts are fitted, so a car counts as rated
    // only when the second is positive and above the first.
    return car.HandlingRating(0) < car.HandlingRating(1) && car.HandlingRating(1) > 0.0f;
}

void Shutdown()
{
    TheStockCars.clear();
    top_stats = PerfStats();
    bottom_stats = PerfStats();
    Physics_Info_initialized = false;
}

void Init()
{
    // Starting from empty lists lets Init run again without doubling the cars or keeping old
    // limits.
    Shutdown();
    Attrib::Class *cls = pvehicle::GetClass();
    if (cls == nullptr)
        return;
    PerformanceMaps all;
    for (uint32_t key = cls->GetFirstCollection(); key != 0; key = cls->GetNextCollection(key))
    {
        pvehicle car(key);
        // Modified records are left out here, so the list holds stock cars only and StockKey can
        // lead a modified car back to its entry.
        if (!car.IsValid() || car.MODEL().IsEmpty() || car.IsDynamic() || !HasPerformanceRatings(car))
            continue;
        PerfLevel level(key);
        level.Analyze(car);
        if (level.Analyzed)
        {
            TheStockCars.push_back(level);
            // The second list gathers stock and upgraded figures together, so that both are
            // measured on one scale.
            all.push_back(level);
        }
        // Collected while the car is held, so that the walk's own key stays.
        Upgrades::Flush();
    }
    PerformanceMaps maximum;
    for (const PerfLevel &stock : TheStockCars)
    {
        {
            pvehicle car(stock.Key);
            // A car that cannot be fully upgraded stays in the stock list and later gets its stock
            // rating as its upgraded one.
            if (!Upgrades::SetMaximum(car))
                continue;
            // Filed under the stock key, not the key the car has after the upgrade, so that
            // FindLevel can pair the two results below.
            PerfLevel level(stock.Key);
            level.Analyze(car);
            if (level.Analyzed)
            {
                maximum.push_back(level);
                all.push_back(level);
            }
        }
        // The inner block has ended, so the upgraded car is already destroyed when this runs.
        Upgrades::Flush();
    }
    if (TheStockCars.empty())
        return;
    // Both limits must be set before any call to Rate. The first call keeps the smallest value of
    // each figure and the second the largest.
    all.FindLimits(-1.0f, bottom_stats);
    all.FindLimits(1.0f, top_stats);
    for (PerfLevel &level : maximum)
        level.Rate();
    for (PerfLevel &level : TheStockCars)
    {
        level.Rate();
        // The stock rating stands in unless a maximum was analysed. The rating of the upgraded
        // form sits in that level's Stock field, since Rate writes only there.
        level.Upgraded = level.Stock;
        if (const PerfLevel *top = FindLevel(maximum, level.Key))
            level.Upgraded = top->Stock;
    }
    Physics_Info_initialized = true;
}

bool ComputePerformance(const pvehicle &car, Performance &performance)
{
    if (!HasPerformanceRatings(car))
        return false;
    // Looks up the car's own key, not its stock key, so a modified car is not taken for its stock
    // version but is simulated with the parts it has.
    if (const PerfLevel *level = FindLevel(TheStockCars, car.GetCollection()))
    {
        performance = level->Stock;
        return true;
    }
    PerfLevel level(car.GetCollection());
    level.Analyze(car);
    if (!level.Analyzed)
        return false;
    // The new figures are rated against the limits that Init found, and values beyond them are
    // held at 0 or 1.
    level.Rate();
    performance = level.Stock;
    return true;
}

// A modified car is answered with the rating of the stock record it came from. On failure the
// output is left untouched.
bool GetStockPerformance(const pvehicle &car, Performance &performance)
{
    if (!HasPerformanceRatings(car))
        return false;
    const PerfLevel *level = FindLevel(TheStockCars, StockKey(car));
    if (level == nullptr)
        return false;
    performance = level->Stock;
    return true;
}

bool GetMaximumPerformance(const pvehicle &car, Performance &performance)
{
    if (!HasPerformanceRatings(car))
        return false;
    const PerfLevel *level = FindLevel(TheStockCars, StockKey(car));
    if (level == nullptr)
        return false;
    performance = level->Upgraded;
    return true;
}

// Places the car between its stock and maximum ratings, each rating weighted by what the upgrade
// types contribute to it. Fails without writing the result when either stored rating is missing.
bool EstimatePerformance(const pvehicle &car, Performance &performance)
{
    Performance stock, maximum;
    if (!GetStockPerformance(car, stock) || !GetMaximumPerformance(car, maximum))
        return false;
    // The pointers let one loop treat the three ratings alike, and writing through them changes
    // only the local copies.
    float *s[3] = {&stock.TopSpeed, &stock.Handling, &stock.Acceleration};
    float *m[3] = {&maximum.TopSpeed, &maximum.Handling, &maximum.Acceleration};
    float weights[3] = {}, junk[3] = {}, part[3] = {};
    for (int type = 0; type < Upgrades::PUT_MAX; ++type)
    {
        const Performance &w = PerformanceWeights[type];
        const float each[3] = {w.TopSpeed, w.Handling, w.Acceleration};
        const bool junkman = Upgrades::GetJunkman(car, static_cast<Upgrades::Type>(type));
        const float percent = Upgrades::GetPercent(car, static_cast<Upgrades::Type>(type));
        for (int c = 0; c < 3; ++c)
        {
            weights[c] += each[c];
            if (junkman)
                junk[c] += each[c];
            part[c] += each[c] * percent;
        }
    }
    float out[3];
    for (int c = 0; c < 3; ++c)
    {
        if (weights[c] > kEpsilon)
        {
            // With only the transmission fully upgraded, top speed has a share of 1.0 / 2.5 = 0.4.
            // A stock rating of 0.3 and a maximum of 0.8 then give 0.5.
            part[c] /= weights[c];
            // Junkman parts lift the top, the blend and the bottom.
            const float j = junk[c] / weights[c];
            *m[c] += (1.0f - *m[c]) * j;
            // With junkman tires alone, handling has j = 1.5 / 3 = 0.5. A maximum of 0.8 rises to
            // 0.9, the share grows by a factor of 1.165, and a stock rating of 0.4 becomes 0.4825.
            // The maximum is lifted first because the new bottom is measured from it.
            part[c] = part[c] * (1.0f + 0.33f * j);
            if (part[c] > 1.0f)
                part[c] = 1.0f;
            *s[c] += (*m[c] - *s[c]) * 0.33f * j;
        }
        out[c] = *s[c] + (*m[c] - *s[c]) * part[c];
    }
    performance.Set(out[0], out[1], out[2]);
    return true;
}

// Lists the cars whose span from stock to fully upgraded overlaps the wanted range in all three
// ratings. A top speed running from 0.3 to 0.7 fits a range of 0.5 to 0.6, though neither end lies
// inside it.
void FindPerformanceCandidates(const Performance &lower, const Performance &upper, std::vector<uint32_t> &keys)
{
    keys.clear();
    for (const PerfLevel &level : TheStockCars)
    {
        const Performance &s = level.Stock;
        const Performance &u = level.Upgraded;
        const bool reachable = s.TopSpeed <= upper.TopSpeed && s.Handling <= upper.Handling &&
                               s.Acceleration <= upper.Acceleration && u.TopSpeed >= lower.TopSpeed &&
                               u.Handling >= lower.Handling && u.Acceleration >= lower.Acceleration;
        if (reachable)
            keys.push_back(level.Key);
    }
}

// Builds a curve with one point for each forward gear, taken at the red line, and samples it at
// even speed steps from 0 to maxSpeed.
bool ComputeAccelerationTable(const pvehicle &car, float &maxSpeed, float *table, int count)
{
    const engine e = EngineOf(car);
    const transmission trans = TransmissionOf(car);
    const chassis body = ChassisOf(car);
    const float torque = AvgInductedTorque(e, InductionOf(car), trans, true, nullptr) * kLbFtToNm;
    const unsigned int gears = NumFowardGears(trans);
    const float radius = WheelDiameter(car, false) * 0.5f;
    maxSpeed = 0.0f;
    // At least two samples are needed because the step divides by count - 1. The table has not
    // been written at this point.
    if (torque <= 0.0f || count < 2 || table == nullptr || gears == 0 || radius <= kEpsilon)
        return false;
    bVector2 points[kMaxShiftPoints];
    int numPoints = 0;
    for (unsigned int g = 0; g < gears && numPoints < static_cast<int>(kMaxShiftPoints); ++g)
    {
        const float k = trans.GEAR_RATIO(g + G_FIRST) * trans.FINAL_GEAR();
        if (k <= 0.0f)
            return false;
        const float efficiency = trans.GEAR_EFFICIENCY(g + G_FIRST);
        // Road speed at the red line: 7000 rpm is about 733 rad/s, so a radius of 0.33 m and a
        // total ratio of 12 give about 20.2 m/s.
        float v = e.RED_LINE() * kRPMToRadPS * radius / k;
        float a = (torque * k * efficiency / radius - v * v * body.DRAG_COEFFICIENT()) / car.MASS();
        if (a <= 0.0f)
        {
            // Without an earlier point of positive acceleration there is nothing to interpolate
            // from, and a curve that has already reached zero is complete.
            if (numPoints == 0 || points[numPoints - 1].y <= 0.0f)
                break;
            // The point moves back to where the acceleration falls to 0 between the gears.
            const bVector2 &prev = points[numPoints - 1];
            // A point at 50 m/s with acceleration 1, followed by 60 m/s with -1, moves back to 50
            // + 10 * 1 / 2 = 55 m/s.
            v = prev.x + (v - prev.x) * (prev.y / (prev.y - a));
            a = 0.0f;
        }
        if (v > maxSpeed)
            maxSpeed = v;
        points[numPoints++] = bVector2(v, a);
    }
    if (numPoints == 0 || maxSpeed <= 0.0f)
        return false;
    Graph graph(points, numPoints);
    for (int i = 0; i < count; ++i)
        table[i] = graph.GetValue(maxSpeed / static_cast<float>(count - 1) * static_cast<float>(i));
    return true;
}
} // namespace Info
} // namespace Physics

using namespace Physics::Info;

// Simulates a full-throttle run from standstill in time steps and records top speed and the time
// to 100 mph, then works out handling from the fitted upgrades. On entry count holds the room in
// the table, and on return the number of points written.
bool PerfStats::Fetch(const Attrib::Gen::pvehicle &car, bVector2 *table, int *count)
{
    *this = PerfStats();
    // The room is read before count is cleared, so an early failure reports no points. Without
    // both pointers nothing is written.
    const int capacity = (table && count) ? *count : 0;
    int written = 0;
    if (count)
        *count = 0;
    const Attrib::Gen::engine e(car.engine(0));
    const Attrib::Gen::induction ind(car.induction(0));
    const Attrib::Gen::transmission trans(car.transmission(0));
    const Attrib::Gen::nos n(car.nos(0));
    const Attrib::Gen::chassis body(car.chassis(0));
    const float radius = WheelDiameter(car, false) * 0.5f;
    const float limiter = e.SPEED_LIMITER(0) * kOneMPH;
    float peakRPM = 0.0f;
    MaxTorque(e, peakRPM);
    float up[kMaxShiftPoints], down[kMaxShiftPoints];
    // ShiftPoints must succeed first, since the loop reads its up-shift speeds; a zero radius
    // would also break the divisions below.
    if (!ShiftPoints(trans, e, ind, up, down, kMaxShiftPoints) || radius <= 0.0f || trans.FINAL_GEAR() <= 0.0f)
        return false;

    // A caller who wants the table gets one point per simulated second, and the coarser step makes
    // the timing less fine.
    float dt = table ? kTableStep : kTestStep;
    const unsigned int forward = NumFowardGears(trans);
    const unsigned int top = forward > 0 ? forward - 1 : 0;
    const float idle = e.IDLE() * kRPMToRadPS;
    const float red = e.RED_LINE() * kRPMToRadPS;
    const float slip = red != 0.0f ? 1.0f - idle / red : 0.0f;
    const float nosTime = NosCapacity(n, nullptr);
    const float nosBoost = NosBoost(n, nullptr);
    const float mass = car.MASS();
    float v = 0.0f;
    float t = 0.0f;
    unsigned int g = 0;
    while (t < kTestTime)
    {
        // The local g counts forward gears from 0, so G_FIRST is added wherever a gearbox array is
        // read.
        const float k = trans.GEAR_RATIO(g + G_FIRST) * trans.FINAL_GEAR();
        // The clutch slips the engine up from idle; first gear launches at the torque peak.
        float rpm = ((v / radius) * k * slip + idle) * kRadPSToRPM;
        rpm = rpm < e.IDLE() ? e.IDLE() : (rpm > e.RED_LINE() ? e.RED_LINE() : rpm);
        if (g == 0 && rpm < peakRPM)
            rpm = peakRPM;
        float drive = Torque(e, rpm) * kLbFtToNm * (1.0f + InductionBoost(e, ind, rpm, 1.0f, nullptr, nullptr)) * k;
        // The capacity acts as a time in seconds counted from the start of the run, so the moments
        // below 5 m/s use it up without any boost.
        if (t < nosTime && v > 5.0f)
            drive *= nosBoost;
        const float a = mass != 0.0f ? drive / radius / mass : 0.0f;
        // Only the caller's capacity is written.
        if (written < capacity)
            table[written++] = bVector2(v, a);
        const float drag = mass != 0.0f ? std::fabs(v * v * body.DRAG_COEFFICIENT()) / mass : 0.0f;
        // Drive and drag both use the speed at the start of the step.
        v += a * dt - drag * dt;
        // Zero marks a time not yet found, so only the first crossing is recorded. From there on
        // the coarse step is enough to look for top speed.
        if (v >= k100MPH && Time0To100 == 0.0f)
        {
            Time0To100 = t;
            dt = kTableStep;
        }
        // Top speed is noted at the limiter, or in the top gear once drag exceeds drive or the
        // engine reaches its red line.
        if (limiter > 0.0f && v >= limiter)
            TopSpeed = limiter;
        else if (g == top && (drag > a || rpm >= e.RED_LINE()) && TopSpeed == 0.0f)
            TopSpeed = v;
        t += dt;
        if (TopSpeed != 0.0f && Time0To100 != 0.0f)
            break;
        // At most one gear is gained per step, and the top gear is kept once reached.
        if (up[g + G_FIRST] <= rpm)
            g = g + 1 < top ? g + 1 : top;
    }
    if (g == top || TopSpeed == 0.0f)
        TopSpeed = v;

    float weighted = 0.0f;
    float weights = 0.0f;
    for (int type = 0; type < Physics::Upgrades::PUT_MAX; ++type)
    {
        weights += PerformanceWeights[type].Handling;
        weighted += PerformanceWeights[type].Handling *
                    Physics::Upgrades::GetPercent(car, static_cast<Physics::Upgrades::Type>(type));
    }
    // The handling weights add up to 3, so fully upgraded tires alone give 1.5 / 3 = 0.5. Ratings
    // of 4 and 8 then lead to 6.
    const float w = weights <= kEpsilon ? 0.0f : weighted / weights;
    HandlingRating = car.HandlingRating(0) + (car.HandlingRating(1) - car.HandlingRating(0)) * w;
    if (count)
        *count = written;
    // Both figures must have been found; a car that never reaches 100 mph within the test fails
    // here and is left unrated.
    return TopSpeed > 0.0f && Time0To100 > 0.0f;
}

void PerfLevel::Analyze(const Attrib::Gen::pvehicle &car)
{
    // Passing no table selects the fine time step. The return value is kept because callers must
    // check Analyzed before they use the figures.
    Analyzed = Stats.Fetch(car, nullptr, nullptr);
}

// Reads the shared limits, so these must be set first, and writes only Stock.
void PerfLevel::Rate()
{
    Stock.TopSpeed = Normalise(Stats.TopSpeed, bottom_stats.TopSpeed, top_stats.TopSpeed);
    Stock.Handling = Normalise(Stats.HandlingRating, bottom_stats.HandlingRating, top_stats.HandlingRating);
    // Turned round because a shorter time is better: with limits of 4 and 12 s, a time of 6 s
    // gives 1 - 2 / 8 = 0.75.
    Stock.Acceleration = 1.0f - Normalise(Stats.Time0To100, bottom_stats.Time0To100, top_stats.Time0To100);
}

// A sign of 1 keeps the largest values and -1 the smallest, because negating both sides reverses
// each comparison. The figures are tracked separately and may come from different cars.
void PerformanceMaps::FindLimits(float sign, PerfStats &out) const
{
    out = PerfStats();
    if (empty())
        return;
    // Starting from a real entry, not from zeros, keeps the search for the smallest values from
    // stopping at 0.
    out = front().Stats;
    for (size_t i = 1; i < size(); ++i)
    {
        const PerfStats &s = (*this)[i].Stats;
        if (s.Time0To100 * sign > out.Time0To100 * sign)
            out.Time0To100 = s.Time0To100;
        if (s.TopSpeed * sign > out.TopSpeed * sign)
            out.TopSpeed = s.TopSpeed;
        if (s.HandlingRating * sign > out.HandlingRating * sign)
            out.HandlingRating = s.HandlingRating;
    }
}
