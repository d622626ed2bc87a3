/*
 * Forwards the library's allocations and frees to two settable functions; until those are set, an
 * allocation gives null and a free does nothing.
 */
#include "anim/jvgl4_alloc.h"

namespace JVGL4Internal
{
MallocFunc gJVGL4ANIM_Malloc = nullptr;
FreeFunc gJVGL4ANIM_Free = nullptr;
MallocFunc JVGL4Malloc = DefaultMalloc;
FreeFunc JVGL4Free = DefaultFree;

void *DefaultMalloc(unsigned int size, const char *label)
{
    if (gJVGL4ANIM_Malloc == nullptr)
        return nullptr;
    return gJVGL4ANIM_Malloc(size, label);
}

void DefaultFree(void *ptr, unsigned int size)
{
    // A null block stops here and never reaches the application's function.
    if (gJVGL4ANIM_Free != nullptr && ptr != nullptr)
        gJVGL4ANIM_Free(ptr, size);
}

void SetMallocOverride(MallocFunc fn)
{
    gJVGL4ANIM_Malloc = fn;
}

void SetFreeOverride(FreeFunc fn)
{
    gJVGL4ANIM_Free = fn;
}
} // namespace JVGL4Internal
