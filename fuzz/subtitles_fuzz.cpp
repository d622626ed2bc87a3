// A subtitle file as the movie screens read it: its records up to the terminator or its size, each
// one shown in order as the ticks of a movie would show them.
#include "fuzz_check.h"
#include "menus/subtitler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> file(data, data + size);
    const std::vector<SubtitleInfo> records = ReadSubtitleRecords(file.data(), static_cast<int>(file.size()));
    fuzz::Check(records.size() <= size / 8, "subtitles", "more records than the file holds");
    for (const SubtitleInfo &r : records)
        fuzz::Check(r.startTime != 0xFFFF, "subtitles", "the terminator taken as a line");
    return 0;
}
