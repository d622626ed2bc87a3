#pragma once
// The language's pool: start-up makes it once (InitLocalization) and the game keeps it for the
// life of the program. A case that made it closes it again, so that the next case finds the pool
// numbers free and the main pool without the pool's block in it.
#include "base/memory_pool.h"
#include "ui/language.h"

#include <gtest/gtest.h>

namespace testsupport
{
inline void CloseLanguagePool()
{
    if (LanguageMemoryPoolNumber > 0)
    {
        EXPECT_EQ(MemoryPools[LanguageMemoryPoolNumber]->NumAllocations, 0) << "the language pool still holds blocks";
        if (MemoryPools[LanguageMemoryPoolNumber]->NumAllocations != 0)
            return;
        bCloseMemoryPool(LanguageMemoryPoolNumber);
        bFree(pLanguageMemoryPoolMemory);
    }
    LanguageMemoryPoolNumber = -1;
    pLanguageMemoryPoolMemory = nullptr;
}
} // namespace testsupport
