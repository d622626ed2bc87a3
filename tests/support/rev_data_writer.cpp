/*
 * Builds the file image with shifts, so its byte order doesn't depend on the host, and folds such
 * bytes back into words the same way.
 */
#include "support/rev_data_writer.h"

#include <cstring>

namespace testsupport
{
namespace
{
void Put(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

std::vector<uint8_t> WriteRevData(const RevSlots &slots)
{
    std::vector<uint8_t> out;
    // Slots past the sixteenth are dropped; an empty one still takes its four-byte zero count, so
    // an empty table gives 64 bytes.
    for (int slot = 0; slot < kRevDataSlots; ++slot)
    {
        const std::vector<RevPoint> none;
        const std::vector<RevPoint> &points = slot < static_cast<int>(slots.size()) ? slots[slot] : none;
        Put(out, static_cast<uint32_t>(points.size()));
        for (const RevPoint &p : points)
        {
            uint32_t time;
            // Copies the float's bits rather than converting its value: 1.0f goes out as 00 00 80
            // 3F.
            std::memcpy(&time, &p.time, sizeof(time));
            Put(out, time);
            Put(out, static_cast<uint32_t>(p.rpm));
            Put(out, static_cast<uint32_t>(p.trq));
        }
    }
    return out;
}

std::string RevDataPath(const char *scene)
{
    return std::string("sound\\NISRevData\\") + scene + ".bin";
}

std::vector<uint32_t> RevDataWords(const std::vector<uint8_t> &file)
{
    // The division drops a trailing partial word: 10 bytes give 2 words.
    std::vector<uint32_t> words(file.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(file[4 * i]) | uint32_t(file[4 * i + 1]) << 8 | uint32_t(file[4 * i + 2]) << 16 |
                   uint32_t(file[4 * i + 3]) << 24;
    return words;
}
} // namespace testsupport
