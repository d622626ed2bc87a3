#pragma once
// Host-side storage: buffers the host layer keeps for itself (decoded textures, PNG frames) have
// no counterpart on the console, so they stay out of the game's memory pools, which the global
// new serves. A frame written at a moment the game's pool is nearly full must not stop the game.
#include "host/os_report.h"

#include <cstddef>
#include <cstdlib>

template <typename T>
struct HostAllocator
{
    using value_type = T;
    HostAllocator() = default;
    template <typename U>
    HostAllocator(const HostAllocator<U> &)
    {
    }
    T *allocate(std::size_t n)
    {
        void *p = std::malloc(n * sizeof(T));
        if (p == nullptr)
            OSPanic(__FILE__, __LINE__, "host: out of host memory for %zu bytes", n * sizeof(T));
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t) { std::free(p); }
    template <typename U>
    bool operator==(const HostAllocator<U> &) const
    {
        return true;
    }
};
