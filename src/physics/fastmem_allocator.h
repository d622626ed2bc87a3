#pragma once
// FastMemAllocator: a standard allocator over the small-object allocator, for the node-based
// containers of the physics objects (their mechanic maps and behaviour lists). Stateless; every
// instance frees what any other allocated. Main thread only, as gFastMem is.
#include "base/fastmem.h"

#include <cstddef>

template <typename T>
class FastMemAllocator
{
  public:
    typedef T value_type;

    FastMemAllocator() = default;
    template <typename U>
    FastMemAllocator(const FastMemAllocator<U> &)
    {
    }

    T *allocate(std::size_t count)
    {
        return static_cast<T *>(gFastMem.Alloc(static_cast<unsigned>(count * sizeof(T)), "FastMemAllocator"));
    }
    void deallocate(T *pointer, std::size_t count)
    {
        gFastMem.Free(pointer, static_cast<unsigned>(count * sizeof(T)), "FastMemAllocator");
    }

    template <typename U>
    bool operator==(const FastMemAllocator<U> &) const
    {
        return true;
    }
};
