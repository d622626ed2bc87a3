// Seeds: worlds holding a straight road into a curve, a junction with decision segments, a
// one-way street and a small grid of streets, their segments filed in the grid's cells.
#include "seeds.h"
#include "support/road_writer.h"

namespace road_network_seeds
{
using namespace testsupport;

RoadNetworkDesc Junction()
{
    RoadNetworkDesc roads;
    int two = roads.Profile(TwoLaneProfile());
    int mixed = roads.Profile(ProfileOfTypes(10, 7));
    int road = roads.Road(128, 5);
    int a = roads.Node({0, 0, -30}, two), b = roads.Node({0, 0, 0}, mixed), c = roads.Node({-20, 0, 10}, two),
        d = roads.Node({20, 0, 10}, two), e = roads.Node({20, 0, 40});
    roads.Segment(a, b, 0, road);
    roads.Segment(b, c, kRoadDecision);
    roads.Segment(b, d, kRoadDecision | kRoadStartInverted);
    roads.CurvedSegment(d, e, {0, 0, 10}, {-5, 0, -5}, kRoadOneWay | kRoadEndInverted);
    roads.Segment(c, e, kRoadNoTraffic | kRoadCopsXorTraffic);
    return roads;
}

std::vector<uint8_t> World(const RoadNetworkDesc &roads)
{
    WorldDesc world(-60, -60, 10, 12, 12);
    roads.AddTo(world, 2.0f);
    return world.Chunk();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(World(Junction()));
    seeds.push_back(World(StreetGrid(4, 25.0f)));
}

fuzz::SeedRegistration reg("road_network", &WriteSeeds);
} // namespace road_network_seeds
