// Seeds: sidebands for a short and a long window, one that runs out of splice offsets, and the
// largest window.
#include "seeds.h"
#include "support/stretch_writer.h"

namespace snd_stretch_seeds
{
using testsupport::StretchSideband;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> a = StretchSideband(32, 2000, std::vector<uint8_t>(40, 7));
    a[0] = 80; // ratio about 1.6
    seeds.push_back(a);
    std::vector<uint8_t> b = StretchSideband(4, 900, {0, 3, 255, 1, 9});
    b[0] = 10; // ratio about 0.3
    seeds.push_back(b);
    seeds.push_back(StretchSideband(255, 5000, std::vector<uint8_t>(20, 100)));
}

fuzz::SeedRegistration reg("snd_stretch", &WriteSeeds);
} // namespace snd_stretch_seeds
