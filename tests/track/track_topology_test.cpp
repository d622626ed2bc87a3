/*
 * Checks that TopologyCoordinate answers height and ground queries from the loaded world. The
 * fixture loads two flat patches, and the test asks about points above, below and beside them,
 * given in render axes while the patches are placed in simulation axes.
 */
#include "track/track_topology.h"

#include "world/world_fixture.h"

namespace
{
using namespace testsupport;

// A flat ground patch at the origin (height 0) and one at height 1 around simulation (-30, -30).
class Topology : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PackDesc pack(1);
        ArticleDesc low, high;
        low.strips = {GroundStrip(-8, -8, 8, 8, 0.0f)};
        low.surfaces = {"asphalt"};
        high.strips = {GroundStrip(-4, -4, 4, 4, 1.0f)};
        high.surfaces = {"asphalt"};
        InstanceDesc a, b;
        a.article = pack.Article(low);
        b.article = pack.Article(high);
        b.position = {-30, 0, -30};
        pack.Instance(a);
        pack.Instance(b);
        WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
};

TEST_F(Topology, ElevationInRenderAxesFromTheWorldBelow)
{
    struct Case
    {
        const char *name;
        bVector3 point; // render axes: simulation (-y, z, x)
        bool found;
        float elevation;
    };
    // A point (x, y, z) becomes simulation (-y, z, x), so {-30, 30, 9999} lands at x -30, z -30,
    // inside the raised patch. When no ground lies below, the point's own z comes back, as 7 and
    // -1 show.
    for (const Case &c : {Case{"ground at the origin", {5, -3, 10}, true, 0.0f},
                          Case{"the raised patch: render y is minus simulation x", {-30, 30, 9999}, true, 1.0f},
                          Case{"mirrored in y: off the raised patch, over nothing", {-30, -30, 7}, false, 7.0f},
                          Case{"below the ground", {5, -3, -1}, false, -1.0f}})
    {
        TopologyCoordinate topology;
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool found = !c.found;
        EXPECT_FLOAT_EQ(topology.GetElevation(&c.point, nullptr, nullptr, &found), c.elevation) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
    TopologyCoordinate topology;
    const bVector2 onGround(-30, 30), offGround(40, 40);
    EXPECT_TRUE(topology.HasTopology(&onGround));
    EXPECT_FALSE(topology.HasTopology(&offGround));
}
} // namespace
