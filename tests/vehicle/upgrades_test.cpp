/*
 * Checks how upgrade levels, junkman parts, packages, presets and performance matching change a
 * vehicle's attribute collection. Each test writes a small vault with a stock and a top version of
 * the parts, edits a vehicle from it and reads the resulting parts back. An edit moves the vehicle
 * to a dynamic copy, and clearing it returns the vehicle to its own collection. Refused edits are
 * checked by comparing byte snapshots taken before and after, so they must leave no trace at all.
 */
#include "vehicle/upgrades.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "support/car_writer.h"
#include "vehicle/performance_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace upgrades_test
{

using testsupport::AttribValue;
using testsupport::CarDesc;
using testsupport::CarVault;
namespace Gen = Attrib::Gen;
namespace Upgrades = Physics::Upgrades;
using Upgrades::Package;

namespace
{
AttribValue Pair(float front, float rear)
{
    return AttribValue::Of(AxlePair{front, rear});
}

// An integer part value, declared by the test on the engine class.
void AddGrade(testsupport::VaultSchema &schema, testsupport::VaultDesc &)
{
    schema.Class("engine").Field("GRADE", "int");
}

// Read by key, since a field that the test adds to the schema has no generated accessor.
int Grade(const Gen::engine &e)
{
    return e.Get(Attrib::StringToKey("GRADE")).Get<int32_t>(0);
}

// A car whose every part has 4 levels; the engine, tyres and nitrous differ at the top.
CarDesc UpgradableCar(const char *name = "car")
{
    CarDesc car(name);
    car.AllUpgrades(4);
    // Set writes the stock part and Top the part at the highest level; the levels between blend
    // the two, so level 2 of 4 has a red line of 7000.
    car.Set("engine", "RED_LINE", 6000.0f).Top("engine", "RED_LINE", 8000.0f);
    // The tables differ in length, which makes the blend deal with an element that only the top
    // part has.
    car.SetArray("engine", "TORQUE", {100.0f, 200.0f}).Top("engine", "TORQUE", {300.0f, 400.0f, 500.0f});
    car.Set("engine", "GRADE", 3).Top("engine", "GRADE", 6);
    car.Top("tires", "RIM_SIZE", Pair(19.0f, 20.0f));
    car.Top("nos", "NOS_CAPACITY", 9.0f);
    // A junkman entry is a factor on the installed part's value: 0.5 takes a flywheel mass of 10
    // to 5.
    car.Junkman("engine", {{"engine", "FLYWHEEL_MASS", 0.5f}});
    car.Junkman("nos", {{"nos", "TORQUE_BOOST", 2.0f}});
    car.Junkman("induction", {{"induction", "HIGH_BOOST", 2.0f}});
    return car;
}

// Finds the stock part by its naming rule, such as "car_engine". It goes by the vehicle's
// CollectionName, so it also works while the vehicle is on a dynamic copy.
const Attrib::Collection *Stock(const Gen::pvehicle &v, const char *part)
{
    return Attrib::FindCollection(Attrib::StringToKey(part),
                                  Attrib::StringToKey((std::string(v.CollectionName().Get()) + "_" + part).c_str()));
}

// Follows the same rule with a suffix, such as "car_engine_top".
const Attrib::Collection *Top(const Gen::pvehicle &v, const char *part)
{
    return Attrib::FindCollection(
        Attrib::StringToKey(part),
        Attrib::StringToKey((std::string(v.CollectionName().Get()) + "_" + part + "_top").c_str()));
}

// Every byte the vehicle's own collection holds: its layout block and its own attributes' elements.
std::vector<unsigned char> Snapshot(const Gen::pvehicle &v)
{
    std::vector<unsigned char> bytes;
    const Attrib::Collection *c = v.GetConstCollection();
    auto put = [&bytes](const void *p, size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    // The collection's address is part of the snapshot, so an edit that swapped in an identical
    // copy would show as well.
    const uintptr_t address = reinterpret_cast<uintptr_t>(c);
    put(&address, sizeof(address));
    put(c->GetLayout(), c->GetClass()->GetLayoutSize());
    for (Attrib::AttributeIterator it(c); it.Valid(); it.Advance())
    {
        const Attrib::Attribute a = v.Get(it.GetKey());
        // Key and length go ahead of the elements, so the same bytes held under another attribute
        // or split differently do not compare equal.
        const uint32_t key = it.GetKey(), length = a.GetLength();
        put(&key, 4);
        put(&length, 4);
        // A type with a registered size of 0 is taken as 4 bytes, and an element without a pointer
        // adds nothing.
        const unsigned int size = Attrib::Database::sThis->GetTypeDesc(a.GetType()).mSize;
        for (unsigned int i = 0; i < length; ++i)
            if (const void *p = a.GetInternalPointer(i))
                put(p, size ? size : 4);
    }
    return bytes;
}
} // namespace

// Generated parts are left for the garbage pass; each test runs it before its vault goes.
class UpgradesTest : public ::testing::Test
{
  protected:
    void TearDown() override { Upgrades::Flush(); }
};

TEST_F(UpgradesTest, LevelsBlendTheStockAndTopParts)
{
    CarVault vault({UpgradableCar()}, AddGrade);
    ASSERT_TRUE(vault.IsLoaded());
    Gen::pvehicle v = vault.Vehicle("car");
    EXPECT_EQ(Upgrades::GetMaxLevel(v, Upgrades::PUT_ENGINE), 4);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 0);

    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 2));
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 2);
    EXPECT_FLOAT_EQ(Upgrades::GetPercent(v, Upgrades::PUT_ENGINE), 0.5f);
    // A changed part replaces the array of stock and top references with a single entry, the part
    // in use.
    ASSERT_EQ(v.Num_engine(), 1u);
    const Gen::engine half(v.engine(0));
    EXPECT_NE(half.GetConstCollection(), Stock(v, "engine"));
    // The blended part is a child of the stock part, which is where values that do not differ,
    // such as the idle speed below, can come from.
    EXPECT_EQ(half.GetParent(), Attrib::StringToKey("car_engine"));
    EXPECT_FLOAT_EQ(half.RED_LINE(), 7000.0f);
    ASSERT_EQ(half.Num_TORQUE(), 3u); // the longer table, a missing element read as 0
    // Half-way blends: (100 + 300) / 2 = 200, (200 + 400) / 2 = 300 and, with nothing in the stock
    // table, (0 + 500) / 2 = 250.
    EXPECT_FLOAT_EQ(half.TORQUE(0), 200.0f);
    EXPECT_FLOAT_EQ(half.TORQUE(1), 300.0f);
    EXPECT_FLOAT_EQ(half.TORQUE(2), 250.0f);
    EXPECT_EQ(Grade(half), 4); // 4.5 truncated
    EXPECT_FLOAT_EQ(half.IDLE(), 800.0f);

    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_TIRES, 2));
    const Gen::tires tires(v.tires(0));
    EXPECT_FLOAT_EQ(tires.RIM_SIZE().Front, 18.0f);
    EXPECT_FLOAT_EQ(tires.RIM_SIZE().Rear, 18.5f);

    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 4));
    // At the maximum level no part is generated: the vehicle refers to the top collection itself.
    EXPECT_EQ(Gen::engine(v.engine(0)).GetConstCollection(), Top(v, "engine"));
    EXPECT_EQ(Upgrades::GetPercent(v, Upgrades::PUT_ENGINE), 1.0f);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_TIRES), 2); // other types keep theirs

    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 0));
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 0);
    ASSERT_EQ(v.Num_engine(), 2u); // the stock reference array again
    EXPECT_EQ(Gen::engine(v.engine(0)).GetConstCollection(), Stock(v, "engine"));
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_TIRES), 2);

    // Drops the remaining tyre level too, and with it the dynamic copy.
    Upgrades::Clear(v);
    EXPECT_FALSE(v.IsDynamic());
    EXPECT_EQ(v.GetCollection(), Attrib::StringToKey("car"));
}

// The copy an edit works on carries the vehicle's other changes: laid-out values and own attributes.
TEST_F(UpgradesTest, EditsKeepTheVehiclesOtherModifications)
{
    CarVault vault({UpgradableCar()}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    // Puts the vehicle on a dynamic copy first, so that the values set next belong to that copy
    // and not to the vault's record.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 1));
    ASSERT_TRUE(v.Set_MASS(1000.0f));
    ASSERT_TRUE(v.Set_junkman_current(0));
    ASSERT_TRUE(v.Set_HandlingRating(1, 0.9f));
    const uint32_t before = v.GetCollection();
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_TIRES, 3));
    // An edit ends on a new copy under another key. Its parent is still the original car, so
    // repeated edits do not build a chain of copies.
    EXPECT_NE(v.GetCollection(), before);
    EXPECT_EQ(v.GetParent(), Attrib::StringToKey("car"));
    EXPECT_EQ(v.MASS(), 1000.0f);
    EXPECT_EQ(v.HandlingRating(1), 0.9f);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 1);
    // Level 1 of 4 is a quarter of the way: 6000 + 2000 x 0.25 = 6500.
    EXPECT_FLOAT_EQ(Gen::engine(v.engine(0)).RED_LINE(), 6500.0f);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_TIRES), 3);
}

TEST_F(UpgradesTest, PercentIsExactAtTheTopAndZeroWithoutLevels)
{
    CarDesc car("car");
    car.Upgrades("engine", 3);
    CarVault vault({car});
    Gen::pvehicle v = vault.Vehicle("car");
    // Brakes have no levels in this car, and the result is 0 instead of a division by zero.
    EXPECT_EQ(Upgrades::GetPercent(v, Upgrades::PUT_BRAKES), 0.0f);
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 1));
    EXPECT_FLOAT_EQ(Upgrades::GetPercent(v, Upgrades::PUT_ENGINE), 1.0f / 3.0f);
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 3));
    // Compared exactly, because 3 of 3 must give 1 without a rounding error.
    EXPECT_EQ(Upgrades::GetPercent(v, Upgrades::PUT_ENGINE), 1.0f);
}

TEST_F(UpgradesTest, RefusedLevelsLeaveTheVehicleAsItWas)
{
    CarDesc car = UpgradableCar();
    car.Upgrades("brakes", 0);
    CarVault vault({car}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    // Starts from a modified vehicle, so a refusal that fell back to stock would be noticed.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 1));
    const std::vector<unsigned char> before = Snapshot(v);
    EXPECT_FALSE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 5)); // above the maximum
    EXPECT_FALSE(Upgrades::SetLevel(v, Upgrades::PUT_BRAKES, 1)); // no levels
    // Asking for the level already installed succeeds but makes no new copy, which the address in
    // the snapshot confirms.
    EXPECT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 1));  // the level it has
    EXPECT_EQ(Snapshot(v), before);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 1);
}

// A level whose part cannot carry the installed junkman part fails half-way through the edit.
TEST_F(UpgradesTest, AnEditFailingHalfWayLeavesAModifiedVehicleAsItWas)
{
    CarDesc car = UpgradableCar();
    car.Top("nos", "TORQUE_BOOST", 0.0f); // the top nitrous part has no nitrous
    CarVault vault({car}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_NOS, 1));
    ASSERT_TRUE(Upgrades::SetJunkman(v, Upgrades::PUT_NOS));
    // A second modified type is added so that the failed edit has more to preserve than the
    // nitrous part it was changing.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 2));
    const std::vector<unsigned char> before = Snapshot(v);
    // Level 4 selects the top part, whose boost is 0. The installed junkman part cannot go on it,
    // so the whole change is refused.
    EXPECT_FALSE(Upgrades::SetLevel(v, Upgrades::PUT_NOS, 4));
    EXPECT_EQ(Snapshot(v), before);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_NOS), 1);
    EXPECT_TRUE(Upgrades::GetJunkman(v, Upgrades::PUT_NOS));
}

TEST_F(UpgradesTest, JunkmanPartsScaleAndSurviveLevelChanges)
{
    CarVault vault({UpgradableCar()}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    ASSERT_TRUE(Upgrades::CanInstallJunkman(v, Upgrades::PUT_ENGINE));
    EXPECT_FALSE(Upgrades::CanInstallJunkman(v, Upgrades::PUT_BRAKES)); // no package
    ASSERT_TRUE(Upgrades::SetJunkman(v, Upgrades::PUT_ENGINE));
    EXPECT_TRUE(Upgrades::GetJunkman(v, Upgrades::PUT_ENGINE));
    EXPECT_FLOAT_EQ(Gen::engine(v.engine(0)).FLYWHEEL_MASS(), 5.0f);
    // A junkman part alters the part in use without counting as a level.
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 0);

    // A new level carries the junkman part on the new part.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 2));
    EXPECT_TRUE(Upgrades::GetJunkman(v, Upgrades::PUT_ENGINE));
    const Gen::engine scaled(v.engine(0));
    // The factor is applied once to the new part's own value, 10 x 0.5. Scaling the already scaled
    // part again would give 2.5.
    EXPECT_FLOAT_EQ(scaled.FLYWHEEL_MASS(), 5.0f);
    EXPECT_FLOAT_EQ(scaled.RED_LINE(), 7000.0f);

    // Removing the part keeps the junkman part, now on the stock part.
    Upgrades::RemovePart(v, Upgrades::PUT_ENGINE);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 0);
    EXPECT_TRUE(Upgrades::GetJunkman(v, Upgrades::PUT_ENGINE));
    const Gen::engine stock(v.engine(0));
    EXPECT_FLOAT_EQ(stock.FLYWHEEL_MASS(), 5.0f);
    EXPECT_FLOAT_EQ(stock.RED_LINE(), 6000.0f);

    // Removing the junkman part keeps the level.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_ENGINE, 3));
    Upgrades::RemoveJunkman(v, Upgrades::PUT_ENGINE);
    EXPECT_FALSE(Upgrades::GetJunkman(v, Upgrades::PUT_ENGINE));
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 3);
    // Back to the unscaled 10, while the red line stays at level 3: 6000 + 2000 x 0.75 = 7500.
    EXPECT_FLOAT_EQ(Gen::engine(v.engine(0)).FLYWHEEL_MASS(), 10.0f);
    EXPECT_FLOAT_EQ(Gen::engine(v.engine(0)).RED_LINE(), 7500.0f);
}

TEST_F(UpgradesTest, NitrousAndInductionJunkmanNeedTheirSystems)
{
    CarDesc dry = UpgradableCar("dry");
    // The car still has a nitrous junkman package; the zero boost on its installed part is what
    // makes the installation fail.
    dry.Set("nos", "TORQUE_BOOST", 0.0f);
    CarDesc turbo = UpgradableCar("turbo");
    turbo.Set("induction", "HIGH_BOOST", 0.3f).Set("induction", "SPOOL", 0.5f);
    CarVault vault({dry, turbo}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("dry");
    EXPECT_FALSE(Upgrades::CanInstallJunkman(v, Upgrades::PUT_NOS));
    EXPECT_FALSE(Upgrades::CanInstallJunkman(v, Upgrades::PUT_INDUCTION));
    EXPECT_FALSE(Upgrades::SetJunkman(v, Upgrades::PUT_NOS));
    // The refused installation must not leave the vehicle on a dynamic copy.
    EXPECT_FALSE(v.IsDynamic());
    Gen::pvehicle t = vault.Vehicle("turbo");
    EXPECT_TRUE(Upgrades::CanInstallJunkman(t, Upgrades::PUT_NOS));
    ASSERT_TRUE(Upgrades::SetJunkman(t, Upgrades::PUT_INDUCTION));
    // The package's factor of 2 on the turbo's own 0.3.
    EXPECT_FLOAT_EQ(Gen::induction(t.induction(0)).HIGH_BOOST(), 0.6f);
}

TEST_F(UpgradesTest, PackagesRoundTripAndAnInvalidOneChangesNothing)
{
    CarVault vault({UpgradableCar()}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    // Types not named below stay at level 0 with no junkman part, since the package starts zeroed.
    Package wanted{};
    wanted.Part[Upgrades::PUT_ENGINE] = 3;
    wanted.Part[Upgrades::PUT_TIRES] = 1;
    wanted.Part[Upgrades::PUT_NOS] = 4;
    // Junkman parts are a bit mask with one bit for each upgrade type.
    wanted.Junkman = 1 << Upgrades::PUT_NOS;
    ASSERT_TRUE(Upgrades::SetPackage(v, wanted));
    Package got;
    Upgrades::GetPackage(v, got);
    EXPECT_EQ(memcmp(&got, &wanted, sizeof(Package)), 0);
    // The top nitrous part changes only the capacity, so the boost of 0.4 is the stock value
    // doubled by the junkman part.
    EXPECT_FLOAT_EQ(Gen::nos(v.nos(0)).TORQUE_BOOST(), 0.4f);

    const std::vector<unsigned char> before = Snapshot(v);
    // Each row is wrong in one place only. The first asks for a valid engine level as well, so
    // applying types one by one until the bad one would show up in the snapshot.
    struct Row
    {
        const char *what;
        Package package;
    } rows[] = {
        {"a level above the maximum", {{4, 0, 0, 0, 9, 0, 0}, 0}},
        {"a junkman part without a package", {{1, 1, 1, 1, 1, 1, 1}, 1 << Upgrades::PUT_BRAKES}},
        {"an induction junkman part without induction", {{0, 0, 0, 0, 0, 0, 0}, 1 << Upgrades::PUT_INDUCTION}},
    };
    for (const Row &r : rows)
    {
        EXPECT_FALSE(Upgrades::SetPackage(v, r.package)) << r.what;
        EXPECT_EQ(Snapshot(v), before) << r.what;
    }

    // Maximum: every type at its top, no junkman parts.
    ASSERT_TRUE(Upgrades::SetMaximum(v));
    Upgrades::GetPackage(v, got);
    for (int t = 0; t < Upgrades::PUT_MAX; ++t)
        EXPECT_EQ(got.Part[t], 4) << t;
    // The nitrous junkman part from the first package is gone: the maximum is about levels only.
    EXPECT_EQ(got.Junkman, 0);
}

TEST_F(UpgradesTest, ValidationNeedsTwoPartsToUpgradeFromStock)
{
    CarDesc car = UpgradableCar();
    // Cuts the brakes' array to the stock reference alone, so there is no top part to blend
    // towards.
    car.SetArray("pvehicle", "brakes", {AttribValue::Ref("brakes", "car_brakes")});
    CarVault vault({car}, AddGrade);
    Gen::pvehicle v = vault.Vehicle("car");
    EXPECT_TRUE(Upgrades::Validate(v, Upgrades::PUT_ENGINE));
    EXPECT_FALSE(Upgrades::Validate(v, Upgrades::PUT_BRAKES));
    // One type that cannot be upgraded makes the whole vehicle fail.
    EXPECT_FALSE(Upgrades::Validate(v));
    EXPECT_FALSE(Upgrades::SetLevel(v, Upgrades::PUT_BRAKES, 2));
    Package none{};
    // Even a package that asks for nothing is refused on such a vehicle.
    EXPECT_FALSE(Upgrades::SetPackage(v, none));
}

TEST_F(UpgradesTest, PresetsInstallTheirLevelsOnStock)
{
    CarVault vault({UpgradableCar()},
                   [](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
                   {
                       AddGrade(schema, db);
                       testsupport::AddPresetRide(schema, db, "street", {{"engine", 2}, {"tires", 9}});
                   });
    Gen::pvehicle v = vault.Vehicle("car");
    // Installed beforehand to show that a preset replaces the current upgrades: it does not
    // mention nitrous, so this level must return to 0.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_NOS, 3));
    const Gen::presetride preset(Attrib::StringToKey("street"));
    ASSERT_TRUE(preset.IsValid());
    ASSERT_TRUE(Upgrades::ApplyPreset(v, preset));
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_ENGINE), 2);
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_TIRES), 4); // capped at the maximum
    EXPECT_EQ(Upgrades::GetLevel(v, Upgrades::PUT_NOS), 0);   // from stock
    // A default-constructed preset refers to no record and is refused.
    EXPECT_FALSE(Upgrades::ApplyPreset(v, Gen::presetride()));
}

// Matching needs the ratings, which are global: the fixture empties them again.
class UpgradesMatchTest : public UpgradesTest
{
  protected:
    // This override replaces the base version, so it calls it explicitly; without that the
    // generated parts would not be flushed.
    void TearDown() override
    {
        Physics::Info::Shutdown();
        UpgradesTest::TearDown();
    }
};

TEST_F(UpgradesMatchTest, MatchingStockInstallsNothingAndMaximumEverythingAtTheTop)
{
    CarDesc car = UpgradableCar();
    car.Top("engine", "TORQUE", {400.0f, 450.0f, 500.0f});
    CarVault vault({car}, AddGrade);
    // The ratings are set up once the vault is loaded and before any performance is asked for.
    Physics::Info::Init();
    Gen::pvehicle v = vault.Vehicle("car");
    Physics::Info::Performance stock, maximum;
    ASSERT_TRUE(Physics::Info::GetStockPerformance(v, stock));
    ASSERT_TRUE(Physics::Info::GetMaximumPerformance(v, maximum));

    // Gives the stock match something to undo; the vehicle must then be off its dynamic copy
    // again.
    ASSERT_TRUE(Upgrades::SetLevel(v, Upgrades::PUT_TIRES, 2));
    ASSERT_TRUE(Upgrades::MatchPerformance(v, stock));
    Package got;
    Upgrades::GetPackage(v, got);
    for (int t = 0; t < Upgrades::PUT_MAX; ++t)
        EXPECT_EQ(got.Part[t], 0) << t;
    EXPECT_FALSE(v.IsDynamic());

    ASSERT_TRUE(Upgrades::MatchPerformance(v, maximum));
    Upgrades::GetPackage(v, got);
    for (int t = 0; t < Upgrades::PUT_MAX; ++t)
        EXPECT_EQ(got.Part[t], 4) << t;
    EXPECT_EQ(Gen::engine(v.engine(0)).GetConstCollection(), Top(v, "engine"));

    // Half way in acceleration only: the parts blend at the fraction, the level rounds up.
    Physics::Info::Performance mid = stock;
    // Only acceleration is raised, by 0.3 of its range, so a type that does not contribute to it,
    // like the brakes below, must stay at level 0.
    mid.Acceleration = stock.Acceleration + (maximum.Acceleration - stock.Acceleration) * 0.3f;
    ASSERT_TRUE(Upgrades::MatchPerformance(v, mid));
    Upgrades::GetPackage(v, got);
    EXPECT_EQ(got.Part[Upgrades::PUT_NOS], 2);    // ceil(0.3 x 4)
    EXPECT_EQ(got.Part[Upgrades::PUT_ENGINE], 1); // ceil(0.15 x 4)
    EXPECT_EQ(got.Part[Upgrades::PUT_BRAKES], 0);
    // The part is blended at the exact fraction, 5 x 0.7 + 9 x 0.3 = 6.2, and not at the reported
    // level 2, which would give 7.
    EXPECT_FLOAT_EQ(Gen::nos(v.nos(0)).NOS_CAPACITY(), 5.0f * 0.7f + 9.0f * 0.3f);

    // A vehicle built from a key that the vault does not define has no ratings to match against.
    Gen::pvehicle unrated(0x1234u);
    EXPECT_FALSE(Upgrades::MatchPerformance(unrated, stock));
}

} // namespace upgrades_test
