// Seeds: gameplay save blocks from the test writer: an empty new profile's, one touching every
// section (object-state blocks, running timers, tracked values, milestones, speed traps, hiding
// spots, bin progress, pending messages, markers), and a short block.
#include "seeds.h"

#include "support/gameplay_save_writer.h"

namespace gameplay_save_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    testsupport::GameplaySaveWriter empty;
    empty.timers.resize(8, {1.0f, 0, 0.0f, ""});
    empty.bins = {0, 0, 0, 0};
    seeds.push_back(empty.Build());

    testsupport::GameplaySaveWriter full = empty;
    full.objectStates.push_back({0x1234u, {1, 2, 3, 4, 5}, {}});
    full.objectStates.push_back({0x5678u, std::vector<uint8_t>(40, 7), {}});
    full.timers[0] = {2.0f, 1, 0.5f, "lap"};
    full.timers[3] = {0.25f, 1, 0.0f, "a_name_of_eighteen"};
    full.trackedValues = {{0x100u, 3.0f, 5.0f, 1}, {0x200u, 40.0f, 30.0f, 0}};
    full.milestones = {{0x100u, 0x300u, 2, 1, 3, 10.0f, 0.0f}, {0x200u, 0x301u, 4, 0, 4, 30.0f, 28.0f}};
    full.speedTraps = {{3, 3, 0x400u, 0x401u, 27.778f, 0.0f}};
    full.hidingSpotWords[0] = 0x80000001u;
    full.hidingSpotWords[15] = 0xFFFF0000u;
    full.bins = {0, 0, 0, 1, 0, 3, 0, 4, 0, 2, 0, 1};
    full.sms = {20, 21, 22};
    full.startMarker = 0x500u;
    full.safeHouseMarker = 0x501u;
    seeds.push_back(full.Build());
    seeds.push_back(full.Build(1024));
}

fuzz::SeedRegistration reg("gameplay_save", &WriteSeeds);
} // namespace gameplay_save_seeds
