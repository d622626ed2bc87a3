// Seeds: regions of plain sections, of sections with two disc bundles and barriers, and of
// sections too large for the streaming pool together, each as u32 size, streaming chunks, stream
// file.
#include "seeds.h"
#include "support/track_writer.h"

namespace track_stream_load_seeds
{
using namespace testsupport;

std::vector<uint8_t> Region(const TrackStreamFiles &files)
{
    const uint32_t n = static_cast<uint32_t>(files.trackChunks.size());
    std::vector<uint8_t> input = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    input.insert(input.end(), files.trackChunks.begin(), files.trackChunks.end());
    input.insert(input.end(), files.streamFile.begin(), files.streamFile.end());
    return input;
}

std::vector<TrackSectionSpec> Sections(int dataBytes)
{
    std::vector<TrackSectionSpec> sections;
    for (int number : {101, 102, 103, 111, 2400, 2500, 2600})
        sections.push_back(TrackSectionSpec{number, dataBytes});
    return sections;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Region(WriteTrackStream(Sections(256))));
    seeds.push_back(Region(
        WriteTrackStream(Sections(256), {{{101, 102}}, {{103, 111, 2400}}}, {bVector2(0, 0), bVector2(10, 10)})));
    // 7 x 12 KB in a 64 KB pool: some are jettisoned or left out.
    seeds.push_back(Region(WriteTrackStream(Sections(12000), {{{101, 102}}})));
}

fuzz::SeedRegistration reg("track_stream_load", &WriteSeeds);
} // namespace track_stream_load_seeds
