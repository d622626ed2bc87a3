/*
 * Puts overridden game variables back by walking typed entry lists against a save area, one
 * four-byte slot for each entry that is not a nested list. Stomper::Clear picks the current mode's
 * list and passes the bounds of its save area; ClearList and ClearOne call each other for nested
 * lists and hand the position on through their return value. A null position means overrun and
 * ends the walk at every level.
 */
#include "main/override_stack.h"

#include "base/bprintf.h"

#include <cstring>

namespace
{
// No override of the modes survives in this program: each list is empty.
const StompEntry kEmptyList[] = {{eSTOMPER_END, nullptr, {0}}};
// Bounds the recursion, so even a list that nests itself comes to an end; a list at depth 9 is
// skipped and uses no slots.
constexpr int kMaxNesting = 8;

unsigned char *ClearList(const StompEntry *entry, unsigned char *stack, const unsigned char *end, int depth);

unsigned char *ClearOne(const StompEntry &entry, unsigned char *stack, const unsigned char *end, int depth)
{
    if (entry.nType == eSTOMPER_NESTED)
        return ClearList(static_cast<const StompEntry *>(entry.pTarget), stack, end, depth + 1);
    // Asks for a whole slot even for a one-byte value: at offset 1020 of 1024 the last slot fits,
    // at 1024 the walk stops.
    if (end - stack < 4)
    {
        bReleasePrintf("Stomper: save area overrun, restore stopped\n");
        return nullptr;
    }
    switch (entry.nType)
    {
        case eSTOMPER_DATA_INT8:
            memcpy(entry.pTarget, stack, 1);
            break;
        case eSTOMPER_DATA_INT16:
            memcpy(entry.pTarget, stack, 2);
            break;
        case eSTOMPER_DATA_INT32:
        case eSTOMPER_DATA_FLOAT:
            memcpy(entry.pTarget, stack, 4);
            break;
        case eSTOMPER_FUNCTION_INT:
        {
            int value;
            memcpy(&value, stack, 4);
            reinterpret_cast<StompEntry::IntSetter>(entry.pTarget)(0, value);
            break;
        }
        case eSTOMPER_FUNCTION_FLOAT:
        {
            float value;
            memcpy(&value, stack, 4);
            reinterpret_cast<StompEntry::FloatSetter>(entry.pTarget)(0, value);
            break;
        }
        default:
            break;
    }
    // Small values and unknown types use a full slot too, which keeps later entries in step: an
    // INT8 at offset 0 puts the next entry at 4.
    return stack + 4;
}

unsigned char *ClearList(const StompEntry *entry, unsigned char *stack, const unsigned char *end, int depth)
{
    if (entry == nullptr || depth > kMaxNesting)
        return stack;
    for (; stack != nullptr && entry->nType != eSTOMPER_END; ++entry)
        stack = ClearOne(*entry, stack, end, depth);
    return stack;
}
} // namespace

const StompEntry *const StomperTable[7] = {nullptr,    kEmptyList, kEmptyList, kEmptyList,
                                           kEmptyList, kEmptyList, kEmptyList};
Stomper *pStomper;

unsigned char *StompEntry::Clear(unsigned char *stack, const unsigned char *end) const
{
    return ClearOne(*this, stack, end, 0);
}

unsigned char *StompEntry::ClearAll(unsigned char *stack, const unsigned char *end) const
{
    return ClearList(this, stack, end, 0);
}

Stomper::Stomper() : bEnabled(true), pStack(), nCurrent(eSTOMPER_NONE) {}

void Stomper::Clear()
{
    // StomperTable ends at index 6 while eStomper goes on to 11, and index 0 is null, so other
    // modes must not reach the lookup.
    if (nCurrent >= eSTOMPER_CARTOON && nCurrent <= eSTOMPER_BLUE_NIGHT)
        StomperTable[nCurrent]->ClearAll(pStack, pStack + kStackSize);
    nCurrent = eSTOMPER_NONE;
}

void InitStomper()
{
    if (pStomper == nullptr)
        pStomper = new Stomper();
}

void ResetRenderEggs()
{
    if (pStomper != nullptr)
        pStomper->Clear();
}

void ActivateAnyRenderEggs() {}
