// Seeds: a mono request, a stereo request, and two headers of different rates back to back.
#include "seeds.h"
#include "support/stream_writer.h"

namespace snd_stream_seeds
{
using testsupport::StreamFileWriter;

// Makes one vector per channel with all samples equal to v. Neither count may be negative, since
// the cast to size_t would turn it into a huge length.
std::vector<std::vector<int16_t>> Block(int channels, int frames, int16_t v)
{
    return std::vector<std::vector<int16_t>>(static_cast<size_t>(channels),
                                             std::vector<int16_t>(static_cast<size_t>(frames), v));
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    StreamFileWriter mono;
    // The header's 600 frames are the sum of the two blocks of 300.
    mono.PcmHeader(1, 32000, 600).Data(Block(1, 300, 100)).Data(Block(1, 300, -100)).End();
    seeds.push_back(mono.Bytes());

    StreamFileWriter stereo;
    stereo.PcmHeader(2, 22050, 400).Data(Block(2, 400, 2000)).Chunk("PADl", {0, 0, 0, 0}).End();
    seeds.push_back(stereo.Bytes());

    StreamFileWriter change;
    // No End() parts the two headers, and each is followed by as many frames as it gives, 200 and
    // then 100.
    change.PcmHeader(1, 32000, 200).Data(Block(1, 200, 5)).PcmHeader(1, 16000, 100).Data(Block(1, 100, 7)).End();
    seeds.push_back(change.Bytes());
}

fuzz::SeedRegistration reg("snd_stream", &WriteSeeds);
} // namespace snd_stream_seeds
