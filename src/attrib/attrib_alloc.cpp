/*
 * Routes attribute memory through one replaceable allocator and keeps a running byte count with
 * its peak. The count is shared by all allocators, so swapping them does not reset it.
 */
#include "attrib/attrib_alloc.h"

#include "attrib/database.h"
#include "base/fastmem.h"

namespace
{
DefaultAttribAllocator sDefaultAttribAlloc;
}

IAttribAllocator *AttribAlloc::mAllocator = &sDefaultAttribAlloc;

namespace Attrib
{
uint32_t gCurrMemory = 0;
uint32_t gPeakMemory = 0;

// From 100 bytes, adding 50 and then subtracting 120 leaves 30 with a peak of 150. The count is
// unsigned, so frees must match earlier sizes.
unsigned int AllocationAccounting(unsigned int bytes, bool add)
{
    if (add)
        gCurrMemory += bytes;
    else
        gCurrMemory -= bytes;
    if (gCurrMemory > gPeakMemory)
        gPeakMemory = gCurrMemory;
    return bytes;
}
} // namespace Attrib

void *DefaultAttribAllocator::Allocate(unsigned int bytes, const char *name)
{
    return gFastMem.Alloc(bytes, name);
}

void DefaultAttribAllocator::Free(void *pointer, unsigned int bytes, const char *name)
{
    gFastMem.Free(pointer, bytes, name);
}

void *AttribAlloc::Allocate(unsigned int bytes, const char *name)
{
    Attrib::AllocationAccounting(bytes, true);
    return mAllocator->Allocate(bytes, name);
}

void AttribAlloc::Free(void *pointer, unsigned int bytes, const char *name)
{
    // A null pointer was never counted in: subtracting its size would leave the count below what
    // is really held (and wrap it).
    if (pointer == nullptr)
        return;
    Attrib::AllocationAccounting(bytes, false);
    if (bytes != 0)
        mAllocator->Free(pointer, bytes, name);
}

IAttribAllocator *AttribAlloc::OverrideAllocator(IAttribAllocator *allocator)
{
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    IAttribAllocator *previous = mAllocator;
    // Must not be null, since Allocate calls through it untested.
    mAllocator = allocator;
    return previous;
}
