// Seeds: files of the hot-position tests, one with a slot ending after its angle, one of seven
// slots (two past the five read).
#include "seeds.h"
#include "support/hot_position_writer.h"

#include <string>

namespace hot_position_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    using testsupport::HotLine;
    std::vector<HotLine> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({static_cast<float>(i), -1.5f, 2.0f, static_cast<uint16_t>(i * 0x2000), 3.0f});
    const std::string texts[] = {
        testsupport::HotPositionText("TRACKS\\HotPositionL2RA.HOT",
                                     {{12.5f, -3.25f, 7, 0x4000, 21.5f}, {-100, 0, 0.5f, 0xFFFF, 0}}),
        testsupport::HotPositionText("x", {{1, 2, 3, 0x1234, 0, false}, {4, 5, 6, 0x10, 3}}),
        testsupport::HotPositionText("seven", seven),
    };
    for (const std::string &s : texts)
        seeds.emplace_back(s.begin(), s.end());
}

fuzz::SeedRegistration reg("hot_position", &WriteSeeds);
} // namespace hot_position_seeds
