#pragma once
// Starts the animation library for a fuzz target on the global new and delete (game memory), as
// the game's own allocation hooks would give it.
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"

#include <new>

namespace fuzz
{
inline void *AnimMalloc(unsigned int size, const char *)
{
    return ::operator new(size, std::nothrow);
}

inline void AnimFree(void *p, unsigned int)
{
    ::operator delete(p);
}

inline void StartAnimLibrary()
{
    JVGL4Internal::SetMallocOverride(&AnimMalloc);
    JVGL4Internal::SetFreeOverride(&AnimFree);
    JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false);
}
} // namespace fuzz
