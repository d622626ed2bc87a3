// Seeds: a region of three drivable squares with a loading section and an outline of another
// kind, followed by an overlay that edits two visible lists.
#include "seeds.h"
#include "support/track_writer.h"

namespace visible_sections_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    VisibilitySpec spec;
    spec.drivableInRegion = {101, 102, 103};
    spec.boundaries = {SquareOutline(101, {0, 0}, {10, 10}),
                       SquareOutline(102, {10, 0}, {20, 10}),
                       {103, {{30, 0}, {40, 0}, {35, 10}}},
                       SquareOutline(2401, {-50, -50}, {50, 50})};
    spec.drivables = {{101, {101, 102}, 6}, {102, {102, 101}}, {103, {103}, 3}};
    spec.loading = {{"START", {101, 102}, {105, 2401}}};
    std::vector<uint8_t> region = WriteVisibleSections(spec);
    seeds.push_back(region);
    std::vector<uint8_t> overlay = WriteVisibleSectionOverlay("Open", {{true, 101, 103}, {false, 102, 101}});
    region.insert(region.end(), overlay.begin(), overlay.end());
    seeds.push_back(region);
}

fuzz::SeedRegistration reg("visible_sections", &WriteSeeds);
} // namespace visible_sections_seeds
