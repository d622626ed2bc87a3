#include "world/road_fixture.h"

#include "gameplay/lua_hooks_race.h"

#include <gtest/gtest.h>

using namespace roadtest;

namespace
{
using GridTest = RoadTest;

// One straight two-lane road north from (0, 0, -90) to (0, 0, 90).
RoadNetworkDesc StraightRoad()
{
    RoadNetworkDesc roads;
    const int p = roads.Profile(testsupport::TwoLaneProfile());
    roads.Segment(roads.Node(V(0, 0, -90), p), roads.Node(V(0, 0, 90), p));
    return roads;
}

TEST_F(GridTest, TheGridGoesBackSevenMetresACarAlternatelyRightAndLeftOfTheRoadLine)
{
    ASSERT_TRUE(Load(StraightRoad()));
    // The start faces north at z = 40 on the road line; the navigator walks back from it.
    const UMath::Vector3 start = V(0, 0, 40), north = V(0, 0, 1);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(start, V(-north.x, -north.y, -north.z), false, 1.0f);
    ASSERT_TRUE(nav.IsValid());

    float side = kGridSideOffset;
    for (int car = 1; car <= 3; ++car)
    {
        UMath::Vector3 position, direction;
        Game_NextGridPlace(nav, side, position, direction);
        EXPECT_NEAR(position.z, start.z - kGridSpacing * static_cast<float>(car), 1e-3f) << "car " << car;
        // up x forward for a car facing north: +x.
        EXPECT_NEAR(position.x, side, 1e-3f) << "car " << car;
        EXPECT_NEAR(direction.z, 1.0f, 1e-5f) << "each car faces the race's way";
        EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
        side = -side;
    }
}
} // namespace
