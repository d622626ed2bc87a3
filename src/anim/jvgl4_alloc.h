#pragma once
// The allocation hooks of the animation library. Every allocation of the library goes through
// JVGL4Malloc (with a label) and every free through JVGL4Free (with the block's size as the
// caller knows it). The defaults forward to the application's functions, which must be set
// before the library allocates; a missing function, like a null allocation, makes the request
// fail (null), and the caller fails with it.

namespace JVGL4Internal
{
using MallocFunc = void *(*)(unsigned int size, const char *label);
using FreeFunc = void (*)(void *ptr, unsigned int size);

extern MallocFunc gJVGL4ANIM_Malloc;
extern FreeFunc gJVGL4ANIM_Free;
extern MallocFunc JVGL4Malloc;
extern FreeFunc JVGL4Free;

void *DefaultMalloc(unsigned int size, const char *label);
void DefaultFree(void *ptr, unsigned int size);

void SetMallocOverride(MallocFunc fn);
void SetFreeOverride(FreeFunc fn);
} // namespace JVGL4Internal
