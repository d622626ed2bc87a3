// Seeds: one short curve in the first slot, curves in car and cop slots with empty ones between,
// and a full set of 16 with points at one time and out of order.
#include "seeds.h"
#include "support/rev_data_writer.h"

namespace nis_rev_data_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const std::vector<RevPoint> blip = {{0.0f, 1000, 0}, {0.5f, 4000, 100}, {1.25f, 2500, 0}};
    seeds.push_back(WriteRevData({blip}));
    seeds.push_back(WriteRevData({{}, blip, {}, {}, {}, {}, {}, {}, {{0.0f, 900, -5}, {2.0f, 11000, 120}}, {}, blip}));
    RevSlots all;
    for (int slot = 0; slot < kRevDataSlots; ++slot)
        all.push_back({{0.0f, 1000 + slot * 100, slot}, {1.0f, 3000, 100}, {1.0f, 5000, 50}, {0.5f, 2000, 0}});
    seeds.push_back(WriteRevData(all));
}

fuzz::SeedRegistration reg("nis_rev_data", &WriteSeeds);
} // namespace nis_rev_data_seeds
