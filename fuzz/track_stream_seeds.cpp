// Seeds: the section table with its info alone, and a whole region with barriers and two bundles.
#include "seeds.h"
#include "support/track_writer.h"

namespace track_stream_seeds
{
using namespace testsupport;

std::vector<TrackSectionSpec> Sections()
{
    std::vector<TrackSectionSpec> sections;
    for (int number : {101, 102, 103, 111, 2400, 2500, 2600})
        sections.push_back(TrackSectionSpec{number});
    return sections;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(WriteTrackStream(Sections()).trackChunks);
    seeds.push_back(WriteTrackStream(Sections(), {{{101, 102}}, {{103, 111, 2400}}},
                                     {bVector2(0, 0), bVector2(10, 10), bVector2(-5, 3), bVector2(5, 3)})
                        .trackChunks);
}

fuzz::SeedRegistration reg("track_stream", &WriteSeeds);
} // namespace track_stream_seeds
