// Seeds: a cut-scene set of two tracks of several keys, a generic set whose two sub-chunks share a
// handle, and a replay set with an empty group, back to back.
#include "base/string_hash.h"
#include "seeds.h"
#include "support/ice_writer.h"

namespace ice_camera_set_seeds
{
using namespace testsupport;

IceTrackDesc Track(const char *name, int keys, float length)
{
    IceTrackDesc t;
    t.name = name;
    t.length = length;
    for (int i = 0; i < keys; ++i)
    {
        const float x = static_cast<float>(i);
        ICEData k = IceKey(static_cast<float>(i) / static_cast<float>(keys), {x, 1.0f, 2.0f}, {x + 1.0f, 1.0f, 2.0f},
                           {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, static_cast<uint8_t>(i % 4));
        k.bSmooth = static_cast<uint8_t>(i & 3);
        k.nShakeType = i == 1 ? bStringHash("Rumble") : 0;
        t.keys.push_back(k);
    }
    return t;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(IceCameraSetChunk(0, {{0x1234u, {Track("Track 0", 3, 0.0f), Track("Track 1", 1, 0.0f)}}}));
    seeds.push_back(IceCameraSetChunk(3, {{bStringHash("Cinematics"), {Track("Jump", 2, 3.0f)}},
                                          {bStringHash("Cinematics"), {Track("Crash", 4, 5.0f)}}}));
    std::vector<uint8_t> two = IceCameraSetChunk(2, {{bStringHash("Burnout"), {}}, {bStringHash("NOS"), {Track("N", 2, 2.0f)}}});
    std::vector<uint8_t> movie = IceCameraSetChunk(1, {{0x99u, {Track("Track 0", 2, 8.0f)}}});
    two.insert(two.end(), movie.begin(), movie.end());
    seeds.push_back(two);
}

fuzz::SeedRegistration reg("ice_camera_set", &WriteSeeds);
} // namespace ice_camera_set_seeds
