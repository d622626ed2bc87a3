// Seeds: one chunk of every kind of region (a dry rain among them, and one of no known kind), and
// two chunks back to back (the second's records 16-aligned after the first), one of version 1.
#include "seeds.h"
#include "support/weather_writer.h"

namespace weather_region_seeds
{
using namespace testsupport;

WeatherRegionDesc Region(int type, float x, float y)
{
    WeatherRegionDesc r;
    r.type = type;
    r.x = x;
    r.y = y;
    r.radius = 120.0f;
    r.farFalloffStart = 40.0f;
    r.fogColour = 0x00405060u + static_cast<uint32_t>(type);
    r.fogStart = 50.0f + static_cast<float>(type);
    r.intensity = type == 0 ? 0.0f : 0.5f;
    r.modifier = 1.0f + 0.25f * static_cast<float>(type);
    return r;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<WeatherRegionDesc> all;
    for (int type = 0; type <= 9; ++type)
        all.push_back(Region(type, 20.0f * static_cast<float>(type) - 90.0f, 10.0f));
    all.push_back(Region(1, 0.0f, 0.0f));
    all.push_back(Region(8, -60.0f, -20.0f));
    seeds.push_back(WeatherChunk(all));
    std::vector<uint8_t> two = WeatherChunk({Region(1, 0, 0), Region(1, 50, 0), Region(8, 100, 0)});
    std::vector<uint8_t> second = WeatherChunk({Region(1, -50, 0)}, two.size(), 1);
    two.insert(two.end(), second.begin(), second.end());
    seeds.push_back(two);
}

fuzz::SeedRegistration reg("weather_region", &WriteSeeds);
} // namespace weather_region_seeds
