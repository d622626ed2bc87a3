// Seeds: a track path of overlapping zones of two types with barriers; markers and track info
// back to back; boxes.
#include "seeds.h"
#include "support/track_writer.h"

namespace track_data_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> path = WriteTrackPath({{0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {1}},
                                                {0, {{5, 5}, {15, 5}, {15, 15}}, {2}},
                                                {9, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}, {3}}});
    std::vector<uint8_t> barriers = WriteTrackPathBarriers({{{0, 0}, {5, 5}, 1}, {{1, 1}, {2, 2}, 2}});
    path.insert(path.end(), barriers.begin(), barriers.end());
    seeds.push_back(path);

    std::vector<uint8_t> tables = WriteTrackPositionMarkers({{1, 0, {1, 2, 3}}, {1, 3}});
    std::vector<uint8_t> info = WriteTrackInfo({{2, "L2RA"}, {3, "L2RB"}});
    std::vector<uint8_t> boxes = WriteTrackOBBs({{7, {1, 2, 3}, {1, 1, 1}}});
    tables.insert(tables.end(), info.begin(), info.end());
    seeds.push_back(tables);
    seeds.push_back(boxes);
}

fuzz::SeedRegistration reg("track_data", &WriteSeeds);
} // namespace track_data_seeds
