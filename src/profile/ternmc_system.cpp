#include "profile/ternmc_system.h"

#include "base/memory_pool.h"

#include <cstdint>

namespace Ternmc
{
JV::Allocator::IAllocator *gAllocator = nullptr;

namespace
{
constexpr unsigned int kTagName = 1;
}

void SetMemAllocator(JV::Allocator::IAllocator *allocator)
{
    gAllocator = allocator;
}

void *AllocateMemSize(const char *name, unsigned int size, unsigned int alignment, int, int)
{
    if (gAllocator == nullptr)
        return nullptr;
    JV::TagValuePair tags[2];
    tags[0] = {JV::ATT_ALIGNMENT, alignment, &tags[1]};
    // The name travels as a tag's value, as the allocator interface carries 32 bits a tag: only
    // its low bits go; the allocators ignore it.
    tags[1] = {kTagName, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)), nullptr};
    return gAllocator->Alloc(size, tags);
}

void FreeMemSize(void *pointer, unsigned int size)
{
    if (gAllocator != nullptr && pointer != nullptr)
        gAllocator->Free(pointer, size);
}
} // namespace Ternmc
