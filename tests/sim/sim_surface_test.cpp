/*
 * Builds a small surface database and checks how surfaces are looked up, inherit values and fall
 * back when missing. AddSurfaces fills the vault that the fixture loads; InitSystem then picks up
 * the shared fallback surfaces, so it has to follow the load. The last test runs without any data.
 */
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "sim/sim_surface.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

using testsupport::AttribValue;

namespace
{
void AddSurfaces(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("simsurface")
        .Field("GROUND_FRICTION", "float")
        .Field("DRIVE_GRIP", "float")
        .Field("LATERAL_GRIP", "float")
        .Field("WheelEffectFrequency", "unsigned short");
    db.ExportClass("simsurface");
    // The frictions 0.25, 0.5 and 1.0 differ so that a value read back tells which collection it
    // came from.
    db.Collection("simsurface", "null").Set("GROUND_FRICTION", 0.25f);
    db.Collection("simsurface", "unknown").Set("GROUND_FRICTION", 0.5f);
    db.Collection("simsurface", "asphalt")
        .Set("GROUND_FRICTION", 1.0f)
        .Set("DRIVE_GRIP", 0.9f)
        .Set("WheelEffectFrequency", AttribValue::Of<uint16_t>(300));
    // Overrides only DRIVE_GRIP, 0.5 in place of 0.9; the rest is inherited from "asphalt".
    db.Collection("simsurface", "wet_asphalt", "asphalt").Set("DRIVE_GRIP", 0.5f);
}

class SimSurfaces : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        SimSurface::InitSystem();
    }
    // Runs while vault still exists, since the fixture's members are destroyed after TearDown.
    void TearDown() override { SimSurface::ShutdownSystem(); }

    static unsigned int Key(const char *name) { return Attrib::StringToKey(name); }

    testsupport::SimHarness vault{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddSurfaces};
};
} // namespace

TEST_F(SimSurfaces, MissingSurfacesFallBackToNullOrUnknown)
{
    ASSERT_NE(SimSurface::mNullSpec, nullptr);
    ASSERT_NE(SimSurface::mUnknown, nullptr);
    EXPECT_EQ(SimSurface::mClass, SimSurface::GetClass());
    EXPECT_EQ(SimSurface::kNull.GetCollection(), Key("null"));

    // There are two fallbacks: constructing from an unknown key gives the null surface with
    // friction 0.25, while Lookup gives the "unknown" one.
    SimSurface missing(Key("lava"));
    EXPECT_EQ(missing.GetConstCollection(), SimSurface::mNullSpec);
    EXPECT_FLOAT_EQ(missing.GROUND_FRICTION(), 0.25f);
    EXPECT_EQ(SimSurface(static_cast<const Attrib::Collection *>(nullptr)), SimSurface::kNull);
    EXPECT_EQ(SimSurface::Lookup(UCrc32("lava")), SimSurface::mUnknown);
    EXPECT_EQ(SimSurface::Lookup(UCrc32("asphalt")), Attrib::FindCollection(SimSurface::ClassKey(), Key("asphalt")));
}

TEST_F(SimSurfaces, SurfacesInheritAndTheParentWalkEndsAtNull)
{
    SimSurface wet(Key("wet_asphalt"));
    ASSERT_EQ(wet.GetCollection(), Key("wet_asphalt"));
    EXPECT_FLOAT_EQ(wet.DRIVE_GRIP(), 0.5f);
    EXPECT_FLOAT_EQ(wet.GROUND_FRICTION(), 1.0f); // from "asphalt"
    EXPECT_EQ(wet.WheelEffectFrequency(), 300);
    EXPECT_EQ(wet.LATERAL_GRIP(), 0.0f); // set nowhere
    EXPECT_EQ(wet.STICK(), 0.0f);        // not in the class

    // The walk goes from wet_asphalt to asphalt to kNull and then stays at kNull. Code that climbs
    // the parents has to stop on reaching kNull, as no further step leads anywhere else.
    SimSurface parent = wet.GetParentSurface();
    EXPECT_EQ(parent.GetCollection(), Key("asphalt"));
    SimSurface end = parent.GetParentSurface();
    EXPECT_EQ(end, SimSurface::kNull);
    EXPECT_EQ(end.GetParentSurface(), SimSurface::kNull);
    EXPECT_EQ(SimSurface(Key("unknown")).GetParentSurface(), SimSurface::kNull);
}

// Before the vaults are loaded every surface reads zeros and the walk still ends.
TEST(SimSurfacesWithoutData, ReadZeros)
{
    SimSurface::InitSystem();
    SimSurface s(Attrib::StringToKey("asphalt"));
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GROUND_FRICTION(), 0.0f);
    EXPECT_EQ(s.GetParentSurface(), SimSurface::kNull);
    // Without data there is no "unknown" surface to fall back to, so callers of Lookup have to
    // expect null.
    EXPECT_EQ(SimSurface::Lookup(UCrc32("asphalt")), nullptr);
    SimSurface::ShutdownSystem();
}
