#pragma once
// A fuzz target's broken promise: the target and what broke go to stderr and the run stops, so
// libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

namespace fuzz
{
inline void Check(bool condition, const char *target, const char *what)
{
    if (!condition)
    {
        fprintf(stderr, "%s: %s\n", target, what);
        abort();
    }
}
} // namespace fuzz
