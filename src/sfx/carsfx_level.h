#pragma once
// The Q15 level of a product of two Q15 levels (a mixer input times an attribute level), as the
// car sound objects send it: negative silent, from 2^30 (full times full and more) full.
#include <cstdint>

namespace CarSfx
{
constexpr int Q15Product(int64_t product)
{
    if (product < 0)
        return 0;
    if (product >= (int64_t{1} << 30))
        return 32767;
    return static_cast<int>(product >> 15);
}
} // namespace CarSfx
