// The global new and delete sit on the memory pools: pool 0, high end, first fit, 16-byte
// alignment. Memory is ready before main, since the first allocation opens the pools.
#include "base/memory_pool.h"

#include "base/bprintf.h"
#include "host/os_report.h"

#include <climits>
#include <cstddef>
#include <new>

namespace
{
// Pool sizes are int, so the range is checked before the cast: a 64-bit request of 0x100000010
// bytes would otherwise shrink to 16.
int SizeOf(std::size_t size)
{
    if (size > std::size_t(INT_MAX))
    {
        OSReport("operator new: request of %zu bytes is larger than a pool can serve\n", size);
        bBreak();
    }
    return static_cast<int>(size);
}

// Alignments the pool flags can carry: powers of two up to 4096.
int AlignedFlags(std::align_val_t alignment)
{
    std::size_t a = static_cast<std::size_t>(alignment);
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 48 & 47 leaves 32 and
    // is refused.
    if (a > 4096 || (a & (a - 1)) != 0)
    {
        OSReport("operator new: alignment %zu is not supported\n", a);
        bBreak();
    }
    // The field holds the alignment in bytes, not its logarithm; 0 stands for the pools' default
    // of 16, which also covers smaller requests.
    return a <= 16 ? 0 : static_cast<int>(a << ALLOC_ALIGNMENT_SHIFT);
}
} // namespace

// A zero-byte request still gets an address of its own, because bQuillMalloc adds the allocation
// header to the size.
void *operator new(std::size_t size)
{
    return bMalloc(SizeOf(size), 0);
}

void *operator new[](std::size_t size)
{
    return bMalloc(SizeOf(size), 0);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return bMalloc(SizeOf(size), 0);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return bMalloc(SizeOf(size), 0);
}

// The alignment holds for the returned pointer, not the block start: bQuillMalloc counts the
// header into the offset.
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return bMalloc(SizeOf(size), AlignedFlags(alignment));
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return bMalloc(SizeOf(size), AlignedFlags(alignment));
}

void operator delete(void *pointer) noexcept
{
    bFree(pointer);
}

void operator delete[](void *pointer) noexcept
{
    bFree(pointer);
}

// The size argument can be ignored, since bFree reads the block's size and pool from the header in
// front of the pointer.
void operator delete(void *pointer, std::size_t) noexcept
{
    bFree(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
    bFree(pointer);
}

void operator delete(void *pointer, std::align_val_t) noexcept
{
    bFree(pointer);
}

void operator delete[](void *pointer, std::align_val_t) noexcept
{
    bFree(pointer);
}

void operator delete(void *pointer, std::size_t, std::align_val_t) noexcept
{
    bFree(pointer);
}

void operator delete[](void *pointer, std::size_t, std::align_val_t) noexcept
{
    bFree(pointer);
}

// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    bFree(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    bFree(pointer);
}
