/*
 * Checks the performance figures that Physics::Info derives from vehicle attributes, from single
 * formulas up to ratings between 0 and 1. A test describes cars with CarDesc, builds them into a
 * CarVault, then passes a vehicle fetched by name, or its parts, to the functions under test.
 * Attributes a test leaves unset keep CarDesc's defaults, and some expected numbers rest on those.
 * Tests that need ratings call Info::Init after building the vault, since it fills global tables
 * from the cars present. Closed formulas are compared with hand-worked values, while simulated
 * results are held to ranges or compared between cars.
 */
#include "vehicle/performance_info.h"

#include "attrib/attrib_classes.h"
#include "support/car_writer.h"
#include "support/city_cars.h"
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using testsupport::AttribValue;
using testsupport::CarDesc;
using testsupport::CarVault;
namespace Gen = Attrib::Gen;
namespace Info = Physics::Info;
using Physics::Tunings;

namespace
{
// Packs a front and a rear value into one attribute, for tire fields that differ by axle.
AttribValue Pair(float front, float rear)
{
    return AttribValue::Of(AxlePair{front, rear});
}

Tunings With(Tunings::Path path, float value)
{
    Tunings t;
    // Defaults go in before the chosen path is written, so a test sees the effect of that one
    // tuning alone and the value it asked for is not reset.
    t.Default();
    t.Value[path] = value;
    return t;
}

// The rating tables are global: every test that fills them empties them again.
class PerformanceRatings : public ::testing::Test
{
  protected:
    // Runs even when an ASSERT leaves a test early, so a failed test hands no ratings to the next
    // one. It also follows a test that never called Init, so Shutdown has to accept tables that
    // were not filled.
    void TearDown() override { Info::Shutdown(); }
};
} // namespace

TEST(PerformanceInfo, SmallFormulas)
{
    CarDesc car("car");
    car.Set("chassis", "AERO_COEFFICIENT", 0.15f).Set("engine", "FLYWHEEL_MASS", 10.0f);
    car.Set("nos", "TORQUE_BOOST", 0.2f).Set("nos", "NOS_CAPACITY", 8.0f);
    // The second car differs in its nitrous torque boost, which is 0, and that is what makes
    // HasNos answer false for it.
    CarDesc bare("bare");
    bare.Set("nos", "TORQUE_BOOST", 0.0f);
    CarVault vault({car, bare});
    ASSERT_TRUE(vault.IsLoaded());
    Gen::pvehicle v = vault.Vehicle("car");

    EXPECT_FLOAT_EQ(Info::AerodynamicDownforce(Gen::chassis(v.chassis(0)), 20.0f), 6000.0f);
    // The flag changes the scale: a flywheel mass of 10 gives 0.5 with it set and 0.175 without.
    EXPECT_FLOAT_EQ(Info::EngineInertia(Gen::engine(v.engine(0)), true), 0.5f);
    EXPECT_FLOAT_EQ(Info::EngineInertia(Gen::engine(v.engine(0)), false), 0.175f);
    EXPECT_TRUE(Info::HasNos(v));
    EXPECT_FALSE(Info::HasNos(vault.Vehicle("bare")));
    EXPECT_FALSE(Info::HasRunflatTires(v));
    EXPECT_EQ(Info::NumFowardGears(v), 6u);

    // 17-inch rims, 235/45 front and 255/40 rear.
    EXPECT_FLOAT_EQ(Info::WheelDiameter(v, true), 17.0f * 0.0254f + 2.0f * 0.235f * 0.45f);
    // Rim in metres plus two sidewalls, each the section width times the aspect ratio. The front
    // comes to 0.4318 + 0.2115 = 0.6433 and the rear to 0.4318 + 0.204 = 0.6358, so swapping the
    // axles would fail here.
    EXPECT_FLOAT_EQ(Info::WheelDiameter(v, false), 17.0f * 0.0254f + 2.0f * 0.255f * 0.40f);

    // Nitrous tuned to 1: a quarter more extra torque for a quarter less time.
    const Gen::nos nos(v.nos(0));
    const Tunings full = With(Tunings::NOS, 1.0f);
    // A null tuning means the untuned part: the boost is 1 plus TORQUE_BOOST, or 1.2. Only the
    // extra 0.2 is scaled by the tuning, giving 1.25 and not 1.2 x 1.25 = 1.5.
    EXPECT_FLOAT_EQ(Info::NosBoost(nos, nullptr), 1.2f);
    EXPECT_FLOAT_EQ(Info::NosBoost(nos, &full), 1.0f + 1.25f * 0.2f);
    EXPECT_FLOAT_EQ(Info::NosCapacity(nos, nullptr), 8.0f);
    EXPECT_FLOAT_EQ(Info::NosCapacity(nos, &full), 6.0f);
}

TEST(PerformanceInfo, InductionTypeAndGearCountTables)
{
    // The kind follows from the boosts first and the spool second. Without a positive boost there
    // is no induction, even with a spool of 0.4 or a negative low boost; with one, a spool above 0
    // means a turbocharger and a spool of 0 a supercharger.
    struct Row
    {
        float low, high, spool;
        Info::eInductionType type;
    } rows[] = {
        {0.0f, 0.0f, 0.4f, Info::INDUCTION_NONE},
        {-0.1f, 0.0f, 0.0f, Info::INDUCTION_NONE},
        {0.1f, 0.3f, 0.4f, Info::INDUCTION_TURBO_CHARGER},
        {0.0f, 0.2f, 0.0f, Info::INDUCTION_SUPER_CHARGER},
    };
    std::vector<CarDesc> cars;
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        // Names are numbered so that the loop below can find the car belonging to each row.
        CarDesc c("car" + std::to_string(i));
        c.Set("induction", "LOW_BOOST", rows[i].low).Set("induction", "HIGH_BOOST", rows[i].high);
        c.Set("induction", "SPOOL", rows[i].spool).NoBounds();
        cars.push_back(c);
    }
    // The first two ratios are reverse and neutral, so a box holding just those has no forward
    // gears. The count must come out as 0 and not wrap round, as it is unsigned.
    cars.push_back(CarDesc("twogears").SetArray("transmission", "GEAR_RATIO", {-3.0f, 0.0f}).NoBounds());
    CarVault vault(cars);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Info::InductionType(vault.Vehicle(("car" + std::to_string(i)).c_str())), rows[i].type) << i;
    EXPECT_EQ(Info::NumFowardGears(vault.Vehicle("twogears")), 0u);
}

TEST(PerformanceInfo, TorqueInterpolatesItsTableAndDegradesToZero)
{
    // One torque entry leaves nothing to interpolate between, so the result is 0 at whatever rpm
    // is asked for, rather than a constant 250.
    CarDesc single("single");
    single.SetArray("engine", "TORQUE", {250.0f});
    CarDesc two("two");
    // The entries are spread evenly from IDLE to MAX_RPM, here 1000 to 5000, while the red line at
    // 4000 lies inside the table and limits the rpm that is looked up.
    two.SetArray("engine", "TORQUE", {100.0f, 300.0f}).Set("engine", "IDLE", 1000.0f);
    two.Set("engine", "MAX_RPM", 5000.0f).Set("engine", "RED_LINE", 4000.0f);
    CarDesc flat("nospan"); // MAX_RPM at idle would divide by zero
    flat.SetArray("engine", "TORQUE", {100.0f, 300.0f})
        .Set("engine", "IDLE", 1000.0f)
        .Set("engine", "MAX_RPM", 1000.0f);
    CarDesc past("past"); // red line beyond the table
    past.SetArray("engine", "TORQUE", {100.0f, 300.0f}).Set("engine", "IDLE", 1000.0f);
    past.Set("engine", "MAX_RPM", 3000.0f).Set("engine", "RED_LINE", 6000.0f);
    CarVault vault({single, two, flat, past});
    const Gen::engine s(vault.Vehicle("single").engine(0));
    const Gen::engine e(vault.Vehicle("two").engine(0));
    for (float rpm : {0.0f, 800.0f, 4000.0f, 9000.0f})
        EXPECT_EQ(Info::Torque(s, rpm), 0.0f) << rpm;
    // Below idle the first entry holds. At 3000 the lookup is halfway, 100 + 0.5 x 200 = 200; at
    // 4000 it is three quarters along, 250. At 4800 the rpm is held to the red line, so the answer
    // stays 250 and not the 290 the table would give.
    struct Row
    {
        float rpm, torque;
    } rows[] = {{500.0f, 100.0f}, {1000.0f, 100.0f}, {3000.0f, 200.0f}, {4000.0f, 250.0f}, {4800.0f, 250.0f}};
    for (const Row &r : rows)
        EXPECT_FLOAT_EQ(Info::Torque(e, r.rpm), r.torque) << r.rpm;
    EXPECT_EQ(Info::Torque(Gen::engine(vault.Vehicle("nospan").engine(0)), 3000.0f), 0.0f);
    // The red line at 6000 does not limit 5000 rpm, but the table ends at 3000, so the last entry
    // holds and nothing is extrapolated beyond it.
    EXPECT_FLOAT_EQ(Info::Torque(Gen::engine(vault.Vehicle("past").engine(0)), 5000.0f), 300.0f);
}

TEST(PerformanceInfo, InductionSpoolsAndBoostsWithTheTuning)
{
    CarDesc turbo("turbo");
    turbo.Set("engine", "IDLE", 1000.0f).Set("engine", "RED_LINE", 6000.0f);
    turbo.Set("induction", "LOW_BOOST", 0.1f).Set("induction", "HIGH_BOOST", 0.4f);
    turbo.Set("induction", "SPOOL", 0.4f).Set("induction", "PSI", 10.0f).NoBounds();
    // Same figures as the turbo apart from VACUUM, so differences below the spool rpm come from
    // that field.
    CarDesc vacuum("vacuum");
    vacuum.Set("engine", "IDLE", 1000.0f).Set("engine", "RED_LINE", 6000.0f);
    vacuum.Set("induction", "LOW_BOOST", 0.1f).Set("induction", "HIGH_BOOST", 0.4f);
    vacuum.Set("induction", "SPOOL", 0.4f).Set("induction", "PSI", 10.0f).Set("induction", "VACUUM", -0.2f).NoBounds();
    CarVault vault({turbo, vacuum});
    const Gen::pvehicle t = vault.Vehicle("turbo");
    const Gen::engine e(t.engine(0));
    const Gen::induction ind(t.induction(0));
    const Gen::induction vac(vault.Vehicle("vacuum").induction(0));

    // Spool at 0.4 of the span; tuned to 1 at 0.4 + 0.6 x 0.25 = 0.55, to -1 at 0.3.
    const Tunings up = With(Tunings::INDUCTION, 1.0f);
    const Tunings down = With(Tunings::INDUCTION, -1.0f);
    // The spool rpm is idle plus the spool fraction of the span up to the red line: 1000 + 0.4 x
    // 5000 = 3000. Tuning up moves the fraction a quarter of the way towards 1, giving 3750 rpm,
    // and tuning down a quarter of the way towards 0, giving 2500.
    EXPECT_FLOAT_EQ(Info::InductionRPM(e, ind, nullptr), 3000.0f);
    EXPECT_FLOAT_EQ(Info::InductionRPM(e, ind, &up), 1000.0f + 0.55f * 5000.0f);
    EXPECT_FLOAT_EQ(Info::InductionRPM(e, ind, &down), 1000.0f + 0.3f * 5000.0f);

    // Starts at a value the call must replace, so the check for 0 proves that the gauge is written
    // even when there is no boost.
    float gauge = -1.0f;
    EXPECT_EQ(Info::InductionBoost(e, ind, 2000.0f, 1.0f, nullptr, &gauge), 0.0f); // below spool, no vacuum
    EXPECT_EQ(gauge, 0.0f);
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, ind, 3000.0f, 1.0f, nullptr, &gauge), 0.1f); // low boost at spool
    // Above the spool rpm the gauge is PSI times the boost's share of HIGH_BOOST: 10 x 0.1 / 0.4 =
    // 2.5.
    EXPECT_FLOAT_EQ(gauge, 10.0f * 0.25f);
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, ind, 6000.0f, 1.0f, nullptr, &gauge), 0.4f); // full at the red line
    EXPECT_FLOAT_EQ(gauge, 10.0f);
    // 4500 is halfway from spool to red line, where the boost is halfway between 0.1 and 0.4, or
    // 0.25; the fourth argument of 0.5 then halves it to 0.125. The gauge pointer may be null.
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, ind, 4500.0f, 0.5f, nullptr, nullptr), 0.5f * 0.25f);
    // Tuning up trades one end for the other: the high boost gains a quarter, 0.4 to 0.5, and the
    // low boost loses a quarter, 0.1 to 0.075. The low end is read at 3750 rpm because the tuning
    // has moved the spool point too.
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, ind, 6000.0f, 1.0f, &up, nullptr), 0.4f * 1.25f);
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, ind, 1000.0f + 0.55f * 5000.0f, 1.0f, &up, nullptr), 0.1f * 0.75f);

    // A vacuum falls from 0 at idle to VACUUM at the spool rpm.
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, vac, 1000.0f, 1.0f, nullptr, &gauge), 0.0f);
    // 2000 rpm is half the way from idle to the spool rpm, so half of the -0.2 vacuum applies.
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, vac, 2000.0f, 1.0f, nullptr, &gauge), -0.1f);
    // The gauge follows a different rule below spool: it reads -1.25 here, whereas PSI times boost
    // over HIGH_BOOST would give -2.5.
    EXPECT_FLOAT_EQ(gauge, -10.0f * 0.5f * 0.25f);
    // Taken just short of 3000, because at the spool rpm itself the result jumps from the vacuum
    // to the low boost.
    EXPECT_FLOAT_EQ(Info::InductionBoost(e, vac, 2999.0f, 1.0f, nullptr, nullptr), -0.2f * 1999.0f / 2000.0f);
}

TEST(PerformanceInfo, TorquePeaksAndAverages)
{
    CarDesc car("car");
    // Four entries from 1000 to 4000 put one at each thousand rpm, so the peaks below fall exactly
    // on table points.
    car.SetArray("engine", "TORQUE", {100.0f, 300.0f, 300.0f, 200.0f}).Set("engine", "IDLE", 1000.0f);
    car.Set("engine", "MAX_RPM", 4000.0f).Set("engine", "RED_LINE", 4000.0f);
    car.Set("transmission", "TORQUE_CONVERTER", 0.5f).NoBounds();
    CarVault vault({car});
    const Gen::pvehicle v = vault.Vehicle("car");
    const Gen::engine e(v.engine(0));
    const Gen::induction ind(v.induction(0));
    const Gen::transmission trans(v.transmission(0));
    float rpm = 0.0f;
    // The rpm of the peak comes back through the second argument.
    EXPECT_EQ(Info::MaxTorque(e, rpm), 300.0f);
    EXPECT_EQ(rpm, 2000.0f); // the first of the tie
    EXPECT_EQ(Info::MaxInductedTorque(v, rpm, nullptr), 300.0f);
    EXPECT_EQ(rpm, 2000.0f);
    // Power peaks later than torque: 300 x 3000 beats both 300 x 2000 and 200 x 4000, so the best
    // point is 3000 rpm although the torque peak is reported at 2000.
    EXPECT_FLOAT_EQ(Info::MaxInductedPower(v, nullptr), 300.0f * 3000.0f / 5252.0f);
    EXPECT_EQ(Info::Redline(v), 4000.0f);
    // Points at 1000, 2000, 3000 (the walk stops before 4000): the converter adds half at idle.
    EXPECT_FLOAT_EQ(Info::AvgInductedTorque(e, ind, trans, false, nullptr), (150.0f + 300.0f + 300.0f) / 3.0f);
    // With the flag set the weaker 150 at idle no longer pulls the mean down: 300 instead of 250.
    EXPECT_FLOAT_EQ(Info::AvgInductedTorque(e, ind, trans, true, nullptr), 300.0f);
}

TEST(PerformanceInfo, ShiftPointsAndSpeedometer)
{
    CarDesc car("car");
    car.SetArray("engine", "TORQUE", {200.0f, 200.0f}).Set("engine", "IDLE", 1000.0f);
    car.Set("engine", "MAX_RPM", 7000.0f).Set("engine", "RED_LINE", 7000.0f);
    car.SetArray("transmission", "GEAR_RATIO", {-3.0f, 0.0f, 3.0f, 2.0f, 1.0f}).Set("transmission", "FINAL_GEAR", 4.0f);
    // The rims differ by axle so that the speedometer check can tell an average of the two wheels
    // from either one alone.
    car.Set("tires", "RIM_SIZE", Pair(16.0f, 18.0f)).Set("tires", "SECTION_WIDTH", Pair(200.0f, 200.0f));
    car.Set("tires", "ASPECT_RATIO", Pair(50.0f, 50.0f)).NoBounds();
    CarDesc limited("limited");
    limited.SetArray("engine", "SPEED_LIMITER", {30.0f}).NoBounds();
    CarVault vault({car, limited});
    const Gen::pvehicle v = vault.Vehicle("car");
    const Gen::engine e(v.engine(0));
    const Gen::transmission trans(v.transmission(0));
    const Gen::tires tires(v.tires(0));

    float up[6], down[6];
    // The last argument is the capacity of both arrays. The box has five ratios, counting reverse
    // and neutral, so 4 slots are refused and 6 are enough.
    EXPECT_FALSE(Info::ShiftPoints(trans, e, Gen::induction(v.induction(0)), up, down, 4));
    ASSERT_TRUE(Info::ShiftPoints(trans, e, Gen::induction(v.induction(0)), up, down, 6));
    // With flat torque the next gear never pulls harder: shift 100 rpm short of the red line.
    EXPECT_EQ(up[G_FIRST], 6900.0f);
    EXPECT_EQ(up[G_SECOND], 6900.0f);
    // The top gear has no next gear to shift to, so its point is the red line itself.
    EXPECT_EQ(up[G_THIRD], 7000.0f);
    // A downshift point is the rpm the engine lands on after the upshift into that gear: 6900 x 2
    // / 3 = 4600 for second and 6900 x 1 / 2 = 3450 for third.
    EXPECT_FLOAT_EQ(down[G_SECOND], 6900.0f * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(down[G_THIRD], 6900.0f * 0.5f);
    // The slot beyond the last gear is set to 0 and not left as it was, since the arrays start
    // uninitialised.
    EXPECT_EQ(up[5], 0.0f);

    // The needle: idle reads 0, the red line the road speed there.
    const float radius = (Info::WheelDiameter(tires, true) + Info::WheelDiameter(tires, false)) * 0.25f;
    EXPECT_EQ(Info::Speedometer(trans, e, tires, 1000.0f, G_FIRST, nullptr), 0.0f);
    // The 4 is the third gear's ratio of 1 times the final gear of 4.
    EXPECT_FLOAT_EQ(Info::Speedometer(trans, e, tires, 7000.0f, G_THIRD, nullptr),
                    7000.0f * 0.10471976f * radius / 4.0f);
    // Neutral has a ratio of 0, so no road speed can be derived and the needle stays at 0 even at
    // the red line.
    EXPECT_EQ(Info::Speedometer(trans, e, tires, 7000.0f, G_NEUTRAL, nullptr), 0.0f);
    const Gen::pvehicle l = vault.Vehicle("limited");
    // At 7000 rpm the gearing would show more than the limiter allows, so the reading is held at
    // 30 x 0.44703, about 13.4.
    EXPECT_FLOAT_EQ(Info::Speedometer(Gen::transmission(l.transmission(0)), Gen::engine(l.engine(0)),
                                      Gen::tires(l.tires(0)), 7000.0f, G_SECOND, nullptr),
                    30.0f * 0.44703f);
}

TEST(PerformanceInfo, AccelerationTestMeasuresTheCar)
{
    CarDesc plain("plain");
    CarDesc limited("limited");
    // The limiter is below the speed the same car reaches freely, which the comparison with the
    // plain car confirms.
    limited.SetArray("engine", "SPEED_LIMITER", {120.0f});
    CarDesc weak("weak"); // never reaches 100 mph
    weak.SetArray("engine", "TORQUE", {10.0f, 10.0f});
    CarDesc single("single"); // one gear: the test ends in top gear
    single.SetArray("transmission", "GEAR_RATIO", {-3.0f, 0.0f, 1.2f}).SetArray("engine", "SPEED_LIMITER", {110.0f});
    CarVault vault({plain, limited, weak, single});

    PerfStats stats;
    // Both null arguments mean that no acceleration curve is wanted, just the summary figures.
    ASSERT_TRUE(stats.Fetch(vault.Vehicle("plain"), nullptr, nullptr));
    EXPECT_GT(stats.Time0To100, 3.0f);
    EXPECT_LT(stats.Time0To100, 15.0f);
    EXPECT_GT(stats.TopSpeed, 44.703f);
    EXPECT_FLOAT_EQ(stats.HandlingRating, 0.3f); // stock: the first rating
    const float free = stats.TopSpeed;

    ASSERT_TRUE(stats.Fetch(vault.Vehicle("limited"), nullptr, nullptr));
    EXPECT_FLOAT_EQ(stats.TopSpeed, 120.0f * 0.44703f);
    EXPECT_LT(stats.TopSpeed, free);

    // Passing the limiter in top gear ends the test with the speed of that step.
    ASSERT_TRUE(stats.Fetch(vault.Vehicle("single"), nullptr, nullptr));
    EXPECT_GT(stats.TopSpeed, 110.0f * 0.44703f);
    // The test advances in steps, so the final speed may overshoot the limiter's 49.17 a little.
    // The margin of 4 bounds that overshoot without fixing the step size.
    EXPECT_LT(stats.TopSpeed, 110.0f * 0.44703f + 4.0f);

    EXPECT_FALSE(stats.Fetch(vault.Vehicle("weak"), nullptr, nullptr));
    // The same object held the previous car's results, so a failed run has to clear the time and
    // not leave the old one standing.
    EXPECT_EQ(stats.Time0To100, 0.0f);
}

TEST(PerformanceInfo, AccelerationTableStopsAtTheCallersCapacity)
{
    CarVault vault({CarDesc("car")});
    bVector2 table[6];
    // Marks the six slots with a value no result takes, so that the two beyond the stated capacity
    // can be shown to be untouched.
    for (bVector2 &e : table)
        e = bVector2(-1.0f, -1.0f);
    // Goes in as the capacity and comes back as the number of points written. It is smaller than
    // the real array on purpose.
    int count = 4;
    PerfStats stats;
    EXPECT_TRUE(stats.Fetch(vault.Vehicle("car"), table, &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(table[0].x, 0.0f); // from standstill
    EXPECT_GT(table[0].y, 0.0f);
    EXPECT_GT(table[3].x, table[2].x);
    EXPECT_EQ(table[4].x, -1.0f);
    EXPECT_EQ(table[5].x, -1.0f);
}

TEST_F(PerformanceRatings, InitRatesEveryCarWithAModelAndRatings)
{
    CarDesc slow("slow");
    // Slow gets four upgrade levels and a stronger top engine, while fast has no upgrades, so its
    // stock and maximum ratings must agree.
    slow.SetArray("engine", "TORQUE", {150.0f, 170.0f, 180.0f, 170.0f}).AllUpgrades(4);
    slow.Top("engine", "TORQUE", {250.0f, 280.0f, 300.0f, 280.0f});
    CarDesc fast("fast");
    fast.SetArray("engine", "TORQUE", {300.0f, 350.0f, 380.0f, 350.0f})
        .SetArray("pvehicle", "HandlingRating", {0.5f, 0.9f});
    CarDesc unrated("unrated");
    // Two equal handling ratings leave no range between stock and maximum, and the car gets no
    // rating.
    unrated.SetArray("pvehicle", "HandlingRating", {0.5f, 0.5f});
    CarDesc nameless("nameless");
    nameless.Model("").NoBounds();
    CarVault vault({slow, fast, unrated, nameless});
    ASSERT_TRUE(vault.IsLoaded());
    Info::Init();
    ASSERT_TRUE(Info::Physics_Info_initialized);

    // Only slow and fast are entered; a car that is left out makes the lookups below return false.
    ASSERT_EQ(Info::TheStockCars.size(), 2u);
    Info::Performance s, sMax, f, fMax;
    ASSERT_TRUE(Info::GetStockPerformance(vault.Vehicle("slow"), s));
    ASSERT_TRUE(Info::GetMaximumPerformance(vault.Vehicle("slow"), sMax));
    ASSERT_TRUE(Info::GetStockPerformance(vault.Vehicle("fast"), f));
    ASSERT_TRUE(Info::GetMaximumPerformance(vault.Vehicle("fast"), fMax));
    EXPECT_FALSE(Info::GetStockPerformance(vault.Vehicle("unrated"), s));
    EXPECT_FALSE(Info::GetStockPerformance(vault.Vehicle("nameless"), s));
    // Read again because the two failing lookups were given s as their output.
    ASSERT_TRUE(Info::GetStockPerformance(vault.Vehicle("slow"), s));

    // The slow car stock is the bottom of every figure; the fast car tops speed and acceleration.
    EXPECT_EQ(s.TopSpeed, 0.0f);
    EXPECT_EQ(s.Acceleration, 0.0f);
    EXPECT_EQ(s.Handling, 0.0f);
    EXPECT_EQ(f.TopSpeed, 1.0f);
    EXPECT_EQ(f.Acceleration, 1.0f);
    EXPECT_GT(sMax.TopSpeed, s.TopSpeed);
    EXPECT_GT(sMax.Handling, s.Handling);
    EXPECT_EQ(fMax.TopSpeed, f.TopSpeed); // nothing to upgrade
    EXPECT_EQ(Info::bottom_stats.HandlingRating, 0.3f);
    // The fast car's second handling rating of 0.9 does not raise the limit: without upgrades it
    // never gets beyond its first, 0.5.
    EXPECT_EQ(Info::top_stats.HandlingRating, 0.7f); // the slow car fully upgraded

    Info::Performance computed;
    ASSERT_TRUE(Info::ComputePerformance(vault.Vehicle("fast"), computed));
    // Rating the car afresh must land exactly on the figure stored by Init.
    EXPECT_EQ(computed.TopSpeed, f.TopSpeed);
}

TEST_F(PerformanceRatings, EstimatesBlendStockAndMaximumByTheInstalledParts)
{
    CarDesc car("car");
    // Two levels per kind make level 1 the halfway point used further down.
    car.AllUpgrades(2).Top("engine", "TORQUE",
                           {300.0f, 330.0f, 360.0f, 380.0f, 390.0f, 390.0f, 380.0f, 360.0f, 330.0f});
    car.Top("tires", "RIM_SIZE", Pair(18.0f, 18.0f));
    car.Junkman("engine", {{"engine", "TORQUE", 1.1f}});
    CarVault vault({car});
    Info::Init();
    Gen::pvehicle v = vault.Vehicle("car");
    Info::Performance stock, maximum, estimate;
    ASSERT_TRUE(Info::GetStockPerformance(v, stock));
    ASSERT_TRUE(Info::GetMaximumPerformance(v, maximum));
    ASSERT_TRUE(Info::EstimatePerformance(v, estimate));
    // With nothing installed the blend must return the stock end unchanged, so this is compared
    // exactly; the maximum is compared with float tolerance.
    EXPECT_EQ(estimate.TopSpeed, stock.TopSpeed);
    EXPECT_EQ(estimate.Handling, stock.Handling);
    EXPECT_EQ(estimate.Acceleration, stock.Acceleration);

    ASSERT_TRUE(Physics::Upgrades::SetMaximum(v));
    ASSERT_TRUE(Info::EstimatePerformance(v, estimate));
    EXPECT_FLOAT_EQ(estimate.TopSpeed, maximum.TopSpeed);
    EXPECT_FLOAT_EQ(estimate.Handling, maximum.Handling);
    EXPECT_FLOAT_EQ(estimate.Acceleration, maximum.Acceleration);

    // Engine at half and a junkman engine: both ends and the blend rise for acceleration.
    Physics::Upgrades::Clear(v);
    ASSERT_TRUE(Physics::Upgrades::SetLevel(v, Physics::Upgrades::PUT_ENGINE, 1));
    Info::Performance half, junk;
    ASSERT_TRUE(Info::EstimatePerformance(v, half));
    // Added on top of engine level 1 without clearing, so junk and half differ by the junkman part
    // alone.
    ASSERT_TRUE(Physics::Upgrades::SetJunkman(v, Physics::Upgrades::PUT_ENGINE));
    ASSERT_TRUE(Info::EstimatePerformance(v, junk));
    EXPECT_GT(half.Acceleration, stock.Acceleration);
    EXPECT_GT(junk.Acceleration, half.Acceleration);
    EXPECT_EQ(junk.Handling, half.Handling); // the engine weighs nothing in handling
}

TEST_F(PerformanceRatings, CandidatesAreTheCarsThatCanCoverARating)
{
    CarDesc slow("slow");
    slow.SetArray("engine", "TORQUE", {150.0f, 170.0f, 180.0f, 170.0f}).AllUpgrades(3);
    // The top engine's torque exceeds the fast car's throughout, which lets the tuned slow car
    // reach the fast one's rating. The fast car has no upgrades and so covers a single rating.
    slow.Top("engine", "TORQUE", {400.0f, 420.0f, 450.0f, 420.0f});
    CarDesc fast("fast");
    fast.SetArray("engine", "TORQUE", {300.0f, 350.0f, 380.0f, 350.0f});
    CarVault vault({slow, fast});
    Info::Init();
    Info::Performance s, f;
    ASSERT_TRUE(Info::GetStockPerformance(vault.Vehicle("slow"), s));
    ASSERT_TRUE(Info::GetStockPerformance(vault.Vehicle("fast"), f));
    // The stale key must be gone afterwards: the call replaces the list and does not append to it.
    // The second search reuses the filled list for the same reason.
    std::vector<uint32_t> keys = {123};
    // The slow car tuned covers the fast car's rating; the fast car covers its own.
    Info::FindPerformanceCandidates(f, f, keys);
    // The keys are compared as a set, so both lists are sorted and the order in which cars are
    // found does not matter.
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t> both = {Attrib::StringToKey("slow"), Attrib::StringToKey("fast")};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(keys, both);
    // Only the slow car reaches down to its own stock rating.
    Info::FindPerformanceCandidates(s, s, keys);
    EXPECT_EQ(keys, std::vector<uint32_t>{Attrib::StringToKey("slow")});
}

TEST(PerformanceInfo, AccelerationTableForTheAI)
{
    CarDesc car("car");
    CarDesc stuck("stuck");
    stuck.SetArray("transmission", "GEAR_RATIO", {-3.0f, 0.0f});
    CarVault vault({car, stuck});
    float table[8];
    float top = -1.0f;
    ASSERT_TRUE(Info::ComputeAccelerationTable(vault.Vehicle("car"), top, table, 8));
    EXPECT_GT(top, 40.0f);
    // Strongest in first gear, falling with speed to nothing at the top.
    EXPECT_GT(table[0], table[4]);
    // Neighbouring entries may be equal or rise by a rounding error of 1e-4, but no more.
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(table[i], table[i - 1] + 1e-4f) << i;
    EXPECT_GE(table[7], 0.0f);
    EXPECT_LT(table[7], table[0] * 0.5f);
    // A table needs at least two entries and a real buffer, and the car at least one forward gear;
    // otherwise the call reports false.
    EXPECT_FALSE(Info::ComputeAccelerationTable(vault.Vehicle("car"), top, table, 1));
    EXPECT_FALSE(Info::ComputeAccelerationTable(vault.Vehicle("car"), top, nullptr, 8));
    EXPECT_FALSE(Info::ComputeAccelerationTable(vault.Vehicle("stuck"), top, table, 8));
}

// A top gear that cannot pull at its red line ends the table where the acceleration falls to 0.
TEST(PerformanceInfo, AccelerationTableEndsWhereTheDragWins)
{
    CarDesc car("car");
    car.SetArray("engine", "TORQUE", {200.0f, 200.0f}).Set("engine", "IDLE", 1000.0f);
    car.Set("engine", "MAX_RPM", 7000.0f).Set("engine", "RED_LINE", 7000.0f);
    car.SetArray("transmission", "GEAR_RATIO", {-3.0f, 0.0f, 2.0f, 1.0f}).Set("transmission", "FINAL_GEAR", 3.0f);
    // An efficiency of 1 in every gear keeps losses out of the hand-worked force below.
    car.SetArray("transmission", "GEAR_EFFICIENCY", {1.0f, 1.0f, 1.0f, 1.0f});
    car.Set("chassis", "DRAG_COEFFICIENT", 0.6f);
    CarVault vault({car});
    const Gen::pvehicle v = vault.Vehicle("car");
    const float torque = Info::AvgInductedTorque(Gen::engine(v.engine(0)), Gen::induction(v.induction(0)),
                                                 Gen::transmission(v.transmission(0)), true, nullptr) *
                         1.3558f;
    // Confirms that the flat table averages exactly 200, so the figures below rest on the torque
    // alone.
    ASSERT_FLOAT_EQ(torque, 200.0f * 1.3558f);
    const float r = Info::WheelDiameter(v, false) * 0.5f;
    // Road speeds at the red line in the two gears, whose ratios with the final gear are 6 and 3,
    // so v2 is twice v1.
    const float v1 = 7000.0f * 0.10471976f * r / 6.0f, v2 = 7000.0f * 0.10471976f * r / 3.0f;
    const float a1 = (torque * 6.0f / r - v1 * v1 * 0.6f) / 1400.0f;
    // Wheel force less drag, which grows with the square of the speed. Doubling the speed halves
    // the force and quadruples the drag, so with the default tires a1 is about 3.0 and a2 about
    // -0.76.
    const float a2 = (torque * 3.0f / r - v2 * v2 * 0.6f) / 1400.0f;
    ASSERT_GT(a1, 0.0f);
    ASSERT_LT(a2, 0.0f);
    float table[5];
    float top = 0.0f;
    ASSERT_TRUE(Info::ComputeAccelerationTable(v, top, table, 5));
    // The top speed is where a straight line from a1 at v1 to a2 at v2 crosses 0: about 38.8 +
    // 38.8 x 3.0 / 3.77, or 69.9.
    EXPECT_FLOAT_EQ(top, v1 + (v2 - v1) * a1 / (a1 - a2));
    // The first entry is the first gear's figure at its red line, drag at v1 included, and not a
    // separate value for standstill.
    EXPECT_FLOAT_EQ(table[0], a1);
    EXPECT_FLOAT_EQ(table[4], 0.0f);
}

// The disc's cars: the player's upgrade levels each rate above the one below them, in acceleration
// and top speed as well as handling, while the rivals' stock figures still set the limits every
// car is rated between (so the rivals' own ratings stay as they were).
TEST_F(PerformanceRatings, TheCitysPlayerCarGainsAtEveryLevelWithinTheRivalsLimits)
{
    // The callback extends the schema with the city's vehicle fields, which these car descriptions
    // rely on.
    CarVault vault(testsupport::CityCars(), [](testsupport::VaultSchema &schema, testsupport::VaultDesc &)
                   { testsupport::AddCityVehicleFields(schema); });
    ASSERT_TRUE(vault.IsLoaded());
    Info::Init();
    Gen::pvehicle player = vault.Vehicle(testsupport::kCityPlayerCar);
    ASSERT_TRUE(player.IsValid());
    Info::Performance stock, maximum;
    ASSERT_TRUE(Info::GetStockPerformance(player, stock));
    ASSERT_TRUE(Info::GetMaximumPerformance(player, maximum));
    EXPECT_GT(maximum.Acceleration, stock.Acceleration + 0.3f);
    EXPECT_GT(maximum.TopSpeed, stock.TopSpeed + 0.3f);
    EXPECT_GT(maximum.Handling, stock.Handling + 0.3f);
    // Strictly below 1, so even fully upgraded the player does not become the car that sets the
    // upper limit.
    EXPECT_LT(maximum.Acceleration, 1.0f);
    EXPECT_LT(maximum.TopSpeed, 1.0f);

    PerfStats fastest;
    ASSERT_TRUE(fastest.Fetch(vault.Vehicle(testsupport::kCityRivalCars[0]), nullptr, nullptr));
    // A shorter time is better, so the quickest car's time is the lowest one and sits in
    // bottom_stats, while its top speed is the highest and sits in top_stats.
    EXPECT_EQ(Info::bottom_stats.Time0To100, fastest.Time0To100);
    EXPECT_EQ(Info::top_stats.TopSpeed, fastest.TopSpeed);

    using Physics::Upgrades::Type;
    for (Type type : {Physics::Upgrades::PUT_ENGINE, Physics::Upgrades::PUT_TIRES})
    {
        // Starts at stock, so level 1 has to beat the unmodified car, and then moves up to each
        // level just rated.
        Info::Performance below = stock;
        for (int level = 1; level <= testsupport::kCityPlayerUpgradeLevels; ++level)
        {
            // Each level starts from a fresh copy of the player car, so levels and kinds do not
            // add up across turns.
            Gen::pvehicle upgraded = player;
            ASSERT_TRUE(Physics::Upgrades::SetLevel(upgraded, type, level));
            Info::Performance p;
            ASSERT_TRUE(Info::EstimatePerformance(upgraded, p));
            if (type == Physics::Upgrades::PUT_ENGINE)
            {
                EXPECT_GT(p.Acceleration, below.Acceleration) << level;
                EXPECT_GT(p.TopSpeed, below.TopSpeed) << level;
            }
            else
                EXPECT_GT(p.Handling, below.Handling) << level;
            below = p;
        }
    }
}

// The disc's player car has no induction stock; each of its induction levels fits a turbocharger,
// whose boost at full spool raises the engine's best torque level by level.
TEST_F(PerformanceRatings, TheCitysPlayerCarsInductionLevelsFitATurboOfRisingBoost)
{
    CarVault vault(testsupport::CityCars(), [](testsupport::VaultSchema &schema, testsupport::VaultDesc &)
                   { testsupport::AddCityVehicleFields(schema); });
    ASSERT_TRUE(vault.IsLoaded());
    const Gen::pvehicle player = vault.Vehicle(testsupport::kCityPlayerCar);
    ASSERT_TRUE(player.IsValid());
    // Neither this query nor the torque one below reads the rating tables, so Info::Init is not
    // needed here.
    EXPECT_EQ(Info::InductionType(player), Info::INDUCTION_NONE);
    float rpm = 0.0f;
    float below = Info::MaxInductedTorque(player, rpm, nullptr);
    for (int level = 1; level <= testsupport::kCityPlayerUpgradeLevels; ++level)
    {
        Gen::pvehicle fitted = player;
        ASSERT_TRUE(Physics::Upgrades::SetLevel(fitted, Physics::Upgrades::PUT_INDUCTION, level));
        EXPECT_EQ(Info::InductionType(fitted), Info::INDUCTION_TURBO_CHARGER) << level;
        const float torque = Info::MaxInductedTorque(fitted, rpm, nullptr);
        // A strict comparison: a level that fitted a turbo without raising the peak torque would
        // fail.
        EXPECT_GT(torque, below) << level;
        below = torque;
    }
}

// The city player car's back-room parts: one of every kind but induction (stock it has no induction
// system, its turbo coming with its levels), each scaling its value of the part it goes on.
TEST_F(PerformanceRatings, TheCitysPlayerCarTakesABackRoomPartOfEveryKindButInduction)
{
    CarVault vault(testsupport::CityCars(), [](testsupport::VaultSchema &schema, testsupport::VaultDesc &)
                   { testsupport::AddCityVehicleFields(schema); });
    ASSERT_TRUE(vault.IsLoaded());
    Info::Init();
    const Gen::pvehicle player = vault.Vehicle(testsupport::kCityPlayerCar);
    ASSERT_TRUE(player.IsValid());
    namespace Upgrades = Physics::Upgrades;
    // The part names are indexed by upgrade type, so their order has to match the Type
    // enumeration, here and in the search further down.
    for (int t = 0; t < Upgrades::PUT_MAX; ++t)
        EXPECT_EQ(Upgrades::CanInstallJunkman(player, Upgrades::Type(t)), t != Upgrades::PUT_INDUCTION)
            << testsupport::CarPartNames()[size_t(t)];

    // A value of the part a vehicle has fitted of a kind (element 0; an axle pair's front).
    auto fittedValue = [](const Gen::pvehicle &car, const std::string &part, const char *attribute)
    {
        const Attrib::RefSpec ref = *static_cast<const Attrib::RefSpec *>(
            Gen::ReadAttribute(car, Attrib::StringToKey(part.c_str()), 0, sizeof(Attrib::RefSpec)));
        const Attrib::Instance fitted(ref, 0, nullptr);
        return *static_cast<const float *>(
            Gen::ReadAttribute(fitted, Attrib::StringToKey(attribute), 0, sizeof(float)));
    };
    for (const testsupport::CityJunkmanPart &mod : testsupport::kCityPlayerJunkman)
    {
        const std::vector<std::string> &parts = testsupport::CarPartNames();
        // The position in the name list is the upgrade type, so the part's name must be in that
        // list.
        const auto type = Upgrades::Type(std::find(parts.begin(), parts.end(), mod.part) - parts.begin());
        Gen::pvehicle fitted = player;
        ASSERT_TRUE(Upgrades::SetJunkman(fitted, type)) << mod.part;
        const float stock = fittedValue(player, mod.part, mod.attribute);
        // Without this a stock value of 0 would pass the scaling check below whatever the scale.
        EXPECT_GT(stock, 0.0f) << mod.attribute;
        EXPECT_FLOAT_EQ(fittedValue(fitted, mod.part, mod.attribute), stock * mod.scale) << mod.attribute;
    }
}
