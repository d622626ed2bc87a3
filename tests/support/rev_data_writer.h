#pragma once
// Writes cut-scene rev-data files ("sound\NISRevData\<scene>.bin") from slot tables: for each of
// the 16 slots its point count and points {time, RPM, torque}, little-endian words, no header.
// Slots the table leaves out are written empty.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct RevPoint
{
    float time; // s
    int32_t rpm;
    int32_t trq;
};
using RevSlots = std::vector<std::vector<RevPoint>>; // slot 0 first, at most 16

constexpr int kRevDataSlots = 16;

std::vector<uint8_t> WriteRevData(const RevSlots &slots);
// The file's name on the disc.
std::string RevDataPath(const char *scene);
// The image in host order, 4-byte aligned, as the loader holds it once read.
std::vector<uint32_t> RevDataWords(const std::vector<uint8_t> &file);
} // namespace testsupport
