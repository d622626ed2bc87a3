/*
 * Keeps a table of distinct exit functions, each placed in the first empty slot.
 */
#include "core/exit.h"

void (*exitfunctions[SYSTEM_MAXEXITFUNCTIONS])() = {};

void SYSTEM_addexit(void (*fn)())
{
    // A null fn matches an empty slot here and is not registered.
    for (auto registered : exitfunctions)
    {
        if (registered == fn)
            return;
    }
    for (auto &slot : exitfunctions)
    {
        if (slot == nullptr)
        {
            slot = fn;
            return;
        }
    }
}
