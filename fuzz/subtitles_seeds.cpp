// Seeds: a story file with a "NULL" line and its terminator, a tutorial file without one, and a
// file that ends inside a record.
#include "seeds.h"
#include "support/subtitle_writer.h"

namespace subtitles_seeds
{
using testsupport::SubtitleFileWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(SubtitleFileWriter().Line(0, 0x12345678).Line(25, 0x001A20BA).Line(40, 0x9ABCDEF0).End().Data());
    seeds.push_back(SubtitleFileWriter().Line(5, 0x11111111).Line(5, 0x22222222).Data());
    seeds.push_back(SubtitleFileWriter().Line(1, 0x33333333).Bytes({0x02, 0x00, 0x00}).Data());
}

fuzz::SeedRegistration reg("subtitles", &WriteSeeds);
} // namespace subtitles_seeds
