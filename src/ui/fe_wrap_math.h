#pragma once
// Integer arithmetic of animated values as the console's processor does it: sums and differences
// wrap around 32 bits, and a blend's step is cut to the int range before it becomes an int, so
// values that a package gives, however large, never overflow. Pure functions.
#include <cstdint>

inline int FEWrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int FEWrapSub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The int part of f, cut to the int range (NaN gives the lowest).
inline int FEIntOfFloat(float f)
{
    if (!(f >= -2147483648.0f))
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int>(f);
}
