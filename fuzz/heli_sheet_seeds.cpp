// Seeds: one section of two triangles sloping along x, and two sections back to back (the second
// chunk's data 16-aligned after the first), one of them over negative coordinates.
#include "seeds.h"
#include "support/param_map_writer.h"

namespace heli_sheet_seeds
{
using namespace testsupport;

std::vector<HeliPolyDesc> Slope(int16_t at)
{
    int16_t a = at, b = static_cast<int16_t>(at + 80);
    return {{{a, b, b}, {a, a, b}, {160, 320, 320}}, {{a, b, a}, {a, b, b}, {160, 320, 160}}};
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(HeliSheetChunk(3, Slope(0)));
    std::vector<uint8_t> two = HeliSheetChunk(3, Slope(0));
    std::vector<uint8_t> second = HeliSheetChunk(4, Slope(-100), two.size());
    two.insert(two.end(), second.begin(), second.end());
    seeds.push_back(two);
}

fuzz::SeedRegistration reg("heli_sheet", &WriteSeeds);
} // namespace heli_sheet_seeds
