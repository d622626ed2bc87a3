/*
 * Keeps a component object's interfaces as an array of pairs sorted by handle address, so that
 * lookup is a binary search. Constructing an IUnknown calls Add, destroying it calls Remove, and
 * QueryInterface reaches Find in between. The list owns the array but not the interfaces its pairs
 * refer to.
 */
#include "base/utl_com.h"

#include "base/fastmem.h"

namespace UTL
{
namespace COM
{

namespace
{

// Handles may point to unrelated objects, whose pointers have no guaranteed order under <;
// integers do.
uintptr_t HandleValue(const void *handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

// The pairs live in the small-object allocator, freed with their capacity in bytes.
Object::_IPair *AllocPairs(unsigned int count)
{
    return static_cast<Object::_IPair *>(
        gFastMem.Alloc(count * static_cast<unsigned int>(sizeof(Object::_IPair)), nullptr));
}

void FreePairs(Object::_IPair *pairs, unsigned int count)
{
    gFastMem.Free(pairs, count * static_cast<unsigned int>(sizeof(Object::_IPair)), nullptr);
}

// First pair whose handle is greater than handle (upper) or not less than it (lower).
const Object::_IPair *Bound(const Object::_IPair *first, const Object::_IPair *last, const void *handle, bool upper)
{
    uintptr_t key = HandleValue(handle);
    while (first < last)
    {
        const Object::_IPair *mid = first + (last - first) / 2;
        uintptr_t value = HandleValue(mid->handle);
        // For handles 10, 20, 20, 30 and key 20, upper ends at index 3, where Add inserts, and
        // lower at index 1, where Find looks.
        bool before = upper ? value <= key : value < key;
        if (before)
            first = mid + 1;
        else
            last = mid;
    }
    return first;
}

} // namespace

Object::_IList::_IList(unsigned int count) : mBegin(nullptr), mEnd(nullptr), mCapacityEnd(nullptr)
{
    if (count != 0)
    {
        mBegin = AllocPairs(count);
        mEnd = mBegin;
        mCapacityEnd = mBegin + count;
    }
}

Object::_IList::~_IList()
{
    if (mBegin != nullptr)
        FreePairs(mBegin, capacity());
}

void Object::_IList::Add(void *handle, IUnknown *ref)
{
    unsigned int at = static_cast<unsigned int>(Bound(mBegin, mEnd, handle, true) - mBegin);
    unsigned int count = size();
    if (mEnd != mCapacityEnd)
    {
        for (unsigned int i = count; i > at; --i)
            mBegin[i] = mBegin[i - 1];
        mBegin[at] = _IPair{handle, ref};
        ++mEnd;
        return;
    }
    // Doubles a full list, with a minimum of one new slot: 0 grows to 1, 1 to 2, 3 to 6.
    unsigned int grown = count + (count > 1 ? count : 1);
    _IPair *pairs = AllocPairs(grown);
    for (unsigned int i = 0; i < at; ++i)
        pairs[i] = mBegin[i];
    pairs[at] = _IPair{handle, ref};
    for (unsigned int i = at; i < count; ++i)
        pairs[i + 1] = mBegin[i];
    // Must precede the assignments below, because capacity() is computed from the old pointers.
    if (mBegin != nullptr)
        FreePairs(mBegin, capacity());
    mBegin = pairs;
    mEnd = pairs + count + 1;
    mCapacityEnd = pairs + grown;
}

IUnknown *Object::_IList::Find(const void *handle) const
{
    const _IPair *pair = Bound(mBegin, mEnd, handle, false);
    if (pair != mEnd && HandleValue(pair->handle) == HandleValue(handle))
        return pair->ref;
    return nullptr;
}

void Object::_IList::Remove(IUnknown *ref)
{
    // Compacts in place, keeping the sorted order Bound relies on; the capacity stays for later
    // additions.
    _IPair *kept = mBegin;
    for (_IPair *pair = mBegin; pair != mEnd; ++pair)
        if (pair->ref != ref)
            *kept++ = *pair;
    mEnd = kept;
}

} // namespace COM
} // namespace UTL
