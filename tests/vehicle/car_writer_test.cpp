/*
 * Describes one car with changed, upgraded and junkman parts and one without bounds, loads both
 * into a vault and reads them back through the generated attribute classes. Values that the test
 * doesn't set, such as the mass of 1400, come from the description's defaults. The collision
 * lookup finds bounds by the hash of the car's name.
 */
#include "support/car_writer.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "physics/collision_bounds.h"

#include <gtest/gtest.h>

using testsupport::CarDesc;
using testsupport::CarVault;
namespace Gen = Attrib::Gen;

TEST(CarWriter, BuildsACompleteCarWithItsOverrides)
{
    CarDesc car("viper");
    car.Set("engine", "RED_LINE", 6500.0f).Upgrades("engine", 4).Top("engine", "RED_LINE", 7200.0f);
    car.Junkman("engine", {{"engine", "FLYWHEEL_MASS", 0.5f}});
    CarVault vault({car, CarDesc("plain").NoBounds()});
    ASSERT_TRUE(vault.IsLoaded());

    Gen::pvehicle v = vault.Vehicle("viper");
    ASSERT_TRUE(v.IsValid());
    EXPECT_EQ(v.MASS(), 1400.0f);
    EXPECT_EQ(v.MODEL().GetHash32(), Attrib::StringHash32("viper"));
    EXPECT_EQ(v.engine_upgrades(), 4);
    EXPECT_EQ(v.tires_upgrades(), 0);
    // Index 0 is the stock engine and index 1 the top one. The tyres were given no upgrades, so
    // they have the stock entry alone.
    ASSERT_EQ(v.Num_engine(), 2u);
    ASSERT_EQ(v.Num_tires(), 1u);
    Gen::engine stock(v.engine(0));
    Gen::engine top(v.engine(1));
    EXPECT_EQ(stock.RED_LINE(), 6500.0f);
    EXPECT_EQ(top.RED_LINE(), 7200.0f);
    EXPECT_EQ(top.IDLE(), 800.0f); // inherited from the stock part
    EXPECT_EQ(stock.Num_TORQUE(), 9u);
    Gen::tires tires(v.tires(0));
    EXPECT_EQ(tires.SECTION_WIDTH().Rear, 255.0f);
    Gen::junkman junk(v.junkman());
    ASSERT_EQ(junk.Num_engine_package(), 1u);
    EXPECT_EQ(junk.engine_package(0).DefinitionKey, Attrib::StringToKey("FLYWHEEL_MASS"));
    EXPECT_EQ(junk.engine_package(0).Scale, 0.5f);
    // Only the engine was given a junkman package, so the tyre package stays empty.
    EXPECT_EQ(junk.Num_tires_package(), 0u);
    EXPECT_EQ(v.Num_HandlingRating(), 2u);
    EXPECT_EQ(v.BEHAVIOR_MECHANIC_ENGINE().GetHash32(), Attrib::StringHash32("EngineRacer"));

    const CollisionGeometry::Collection *bounds = CollisionGeometry::Lookup(UCrc32("viper"));
    EXPECT_NE(bounds, nullptr);
    EXPECT_EQ(CollisionGeometry::Lookup(UCrc32("plain")), nullptr);
    EXPECT_TRUE(vault.Vehicle("plain").IsValid());
}
