// Seeds: a shake chunk of two tracks with samples and an empty one, and two shake chunks back to
// back.
#include "seeds.h"
#include "support/ice_writer.h"

namespace ice_camera_shakes_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const IceShakeTrackDesc rumble{"Rumble", {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {{0.0f, 0.2f, 0.0f}, {0.0f, 1.0f, 0.0f}}}};
    const IceShakeTrackDesc quiet{"Quiet", {}};
    seeds.push_back(IceShakeChunk({rumble, quiet}));
    std::vector<uint8_t> two = IceShakeChunk({quiet});
    std::vector<uint8_t> second = IceShakeChunk({rumble});
    two.insert(two.end(), second.begin(), second.end());
    seeds.push_back(two);
}

fuzz::SeedRegistration reg("ice_camera_shakes", &WriteSeeds);
} // namespace ice_camera_shakes_seeds
