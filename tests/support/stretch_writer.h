#pragma once
// Time-stretch sidebands: byte 0 unused, byte 1 half the window size, a big-endian 32-bit count of
// the frames covered, then one splice offset byte per window.
#include <cstdint>
#include <vector>

namespace testsupport
{
inline std::vector<uint8_t> StretchSideband(int halfwindow, int32_t frames, const std::vector<uint8_t> &offsets)
{
    std::vector<uint8_t> b = {0, static_cast<uint8_t>(halfwindow)};
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(frames) >> (8 * i)));
    b.insert(b.end(), offsets.begin(), offsets.end());
    return b;
}
} // namespace testsupport
