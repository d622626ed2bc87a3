/*
 * Stores equal texts once in a single table of variable-size entries laid end to end, and hands
 * out pointers to the text itself, which also serve to release it. A request first looks for a
 * held equal text and raises its count; otherwise it takes a free entry, splits off the surplus
 * and records the text under its hash bucket. The last release undoes this and joins the entry
 * with its free neighbours, so two free entries never stand side by side. Both paths change the
 * table, bucket cache and counters under one mutex. Until the table exists, requests yield null
 * and releases do nothing.
 */
#include "base/shared_string.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"

#include <cstring>

bSharedStringPool gSharedStringPool;

namespace
{
constexpr int kUnitBytes = 8;
// The text starts at String, behind three 16-bit fields, so its first two bytes share the header's
// unit.
constexpr int kHeaderBytes = 6;
constexpr unsigned int kBucketMask = bSharedStringPool::NUM_BUCKETS - 1;

char *TextOf(bSharedString *entry)
{
    return reinterpret_cast<char *>(entry) + kHeaderBytes;
}

unsigned int BucketOf(const char *text)
{
    return bStringHash(text) & kBucketMask;
}
} // namespace

void bSharedStringPool::Init(int bytes)
{
    if (StringTable)
        return;
    Mutex.Create();
    // Rounds down to whole units: 100 bytes give 12 units, a 96-byte table.
    int units = bytes > 0 ? bytes / kUnitBytes : 0;
    // Entry sizes are 16-bit unit counts: a larger table could not be described.
    if (units > MAX_TABLE_UNITS)
        units = MAX_TABLE_UNITS;
    if (units <= 0)
        return;
    StringTable = static_cast<bSharedString *>(bMalloc(units * kUnitBytes, MAIN_MEMORY_POOL));
    if (!StringTable)
        return;
    StringTableSize = units;
    StringTableSizeBytes = units * kUnitBytes;
    // The new table is one free entry spanning all units; Prev 0 marks the first entry, which has
    // no neighbour before it.
    StringTable->Size = uint16_t(units);
    StringTable->Prev = 0;
    StringTable->Count = 0;
    StringTable->String[0] = 0;
    LargestFreeString = StringTable;
}

void bSharedStringPool::Close()
{
    if (!StringTable)
        return;
    bFree(static_cast<void *>(StringTable));
    StringTable = nullptr;
    StringTableSize = StringTableSizeBytes = 0;
    NumBytesAllocated = NumStringsAllocated = 0;
    memset(FastLookupTable, 0, sizeof(FastLookupTable));
    memset(FastLookupTableCount, 0, sizeof(FastLookupTableCount));
    LargestFreeString = nullptr;
    Mutex.Destroy();
}

bSharedString *bSharedStringPool::NextEntry(bSharedString *entry) const
{
    bSharedString *next = entry + entry->Size;
    return next < StringTable + StringTableSize ? next : nullptr;
}

const char *bSharedStringPool::Allocate(const char *text)
{
    if (!text || !StringTable)
        return nullptr;
    const size_t length = strlen(text);
    // Header, text and terminator, rounded up to whole units: a 9-character text needs 16 bytes
    // and takes 2 units, a 10-character one needs 17 and takes 3.
    const size_t units = (length + kHeaderBytes + 1 + kUnitBytes - 1) / kUnitBytes;
    const unsigned int bucket = BucketOf(text);

    bScopedLock lock(Mutex);
    if (bSharedString *found = FindHeldText(text, bucket))
    {
        // A count at its limit cannot take one more holder without wrapping to "free".
        if (found->Count == 0xFFFF)
            return nullptr;
        ++found->Count;
        return TextOf(found);
    }
    bSharedString *entry = FindFreeEntry(units);
    if (!entry)
        return nullptr;
    SplitFree(entry, int(units));
    entry->Count = 1;
    memcpy(TextOf(entry), text, length + 1);
    FastLookupTable[bucket] = entry;
    ++FastLookupTableCount[bucket];
    NumBytesAllocated += entry->Size * kUnitBytes;
    if (NumBytesAllocated > MostBytesAllocated)
        MostBytesAllocated = NumBytesAllocated;
    if (++NumStringsAllocated > MostStringsAllocated)
        MostStringsAllocated = NumStringsAllocated;
    // The next search starts behind this entry, or at the table start when it is the last. Despite
    // its name the field is a search position: it may point to a held entry, but it must be the
    // start of an entry.
    bSharedString *after = NextEntry(entry);
    LargestFreeString = after ? after : StringTable;
    return TextOf(entry);
}

// The live entry holding text: the bucket's cached entry, else a table walk (skipped when no
// other live entry of the bucket can hold it). Under the mutex.
bSharedString *bSharedStringPool::FindHeldText(const char *text, unsigned int bucket)
{
    bSharedString *cached = FastLookupTable[bucket];
    if (cached && strcmp(TextOf(cached), text) == 0)
        return cached;
    uint32_t count = FastLookupTableCount[bucket];
    // A count of 1 with a cached entry means that the entry just compared is the only one in the
    // bucket. A count of 1 without one still needs the walk, since Free clears the cache even when
    // another text of the bucket is held.
    if (count == 0 || (count == 1 && cached))
        return nullptr;
    for (bSharedString *e = StringTable; e; e = NextEntry(e))
    {
        if (e->Count != 0 && strcmp(TextOf(e), text) == 0)
        {
            FastLookupTable[bucket] = e;
            return e;
        }
    }
    return nullptr;
}

// The first free entry of at least units, walking round from the last free entry made. Under the
// mutex.
bSharedString *bSharedStringPool::FindFreeEntry(size_t units)
{
    if (units > size_t(MAX_TABLE_UNITS))
        return nullptr;
    bSharedString *e = LargestFreeString;
    // The search position may itself be held, so it is tested like the others; the loop ends once
    // the walk is back at it, which relies on it being a real entry start.
    do
    {
        if (e->Count == 0 && e->Size >= units)
            return e;
        e = NextEntry(e);
        if (!e)
            e = StringTable;
    } while (e != LargestFreeString);
    return nullptr;
}

// Cuts a free entry to units and makes the remainder a free entry of its own: size 10 cut to 3
// leaves 7 units with Prev 3. The remainder needs no merge, because the entry behind a free one is
// held.
void bSharedStringPool::SplitFree(bSharedString *entry, int units)
{
    if (entry->Size <= units)
        return;
    bSharedString *rest = entry + units;
    rest->Size = uint16_t(entry->Size - units);
    rest->Prev = uint16_t(units);
    rest->Count = 0;
    rest->String[0] = 0;
    entry->Size = uint16_t(units);
    // The entry behind now borders the remainder, so its back link must give the remainder's size.
    if (bSharedString *after = NextEntry(rest))
        after->Prev = rest->Size;
}

// Joins a free entry with free neighbours; returns the entry that now holds it.
bSharedString *bSharedStringPool::MergeFree(bSharedString *entry)
{
    bSharedString *next = NextEntry(entry);
    if (next && next->Count == 0)
    {
        entry->Size = uint16_t(entry->Size + next->Size);
        if (bSharedString *after = NextEntry(entry))
            after->Prev = entry->Size;
        // The absorbed header is no longer an entry start, so a search position on it has to move
        // to the entry that swallowed it.
        if (LargestFreeString == next)
            LargestFreeString = entry;
    }
    // Runs after the forward join so that the previous entry takes in the combined size: 4 free, 2
    // just freed and 3 free become 5, then 9.
    if (entry->Prev != 0)
    {
        bSharedString *prev = entry - entry->Prev;
        if (prev->Count == 0)
        {
            prev->Size = uint16_t(prev->Size + entry->Size);
            if (bSharedString *after = NextEntry(prev))
                after->Prev = prev->Size;
            if (LargestFreeString == entry)
                LargestFreeString = prev;
            entry = prev;
        }
    }
    return entry;
}

// The held entry whose text starts at pooled, or null. Only real entry starts count, so a pointer
// into the middle of a text or into a free entry cannot touch another entry's count.
bSharedString *bSharedStringPool::FindEntryOfText(const char *pooled) const
{
    const uintptr_t offset = uintptr_t(pooled) - uintptr_t(StringTable);
    // Texts begin 6 bytes into a unit. A pointer 8 bytes into a long text passes this test too,
    // which is why the walk below must also meet the entry.
    if (offset % kUnitBytes != uintptr_t(kHeaderBytes))
        return nullptr;
    bSharedString *target = StringTable + offset / kUnitBytes;
    for (bSharedString *e = StringTable; e && e <= target; e = NextEntry(e))
    {
        if (e == target)
            return e->Count != 0 ? e : nullptr;
    }
    return nullptr;
}

void bSharedStringPool::Free(const char *pooled)
{
    const char *start = reinterpret_cast<const char *>(StringTable);
    if (!pooled || !StringTable || pooled < start || pooled >= start + StringTableSizeBytes)
        return;
    bScopedLock lock(Mutex);
    bSharedString *entry = FindEntryOfText(pooled);
    if (!entry)
    {
        bReleasePrintf("bFreeSharedString: %p is not a held shared string; ignored\n",
                       static_cast<const void *>(pooled));
        return;
    }
    if (--entry->Count == 0)
    {
        // The bucket is hashed from the text, so this has to come before the text is cleared.
        const unsigned int bucket = BucketOf(TextOf(entry));
        if (FastLookupTable[bucket] == entry)
            FastLookupTable[bucket] = nullptr;
        if (FastLookupTableCount[bucket] > 0)
            --FastLookupTableCount[bucket];
        TextOf(entry)[0] = 0;
        // Subtracted before MergeFree, which may enlarge Size or return another entry.
        NumBytesAllocated -= entry->Size * kUnitBytes;
        --NumStringsAllocated;
        entry = MergeFree(entry);
        if (!LargestFreeString || entry->Size > LargestFreeString->Size)
            LargestFreeString = entry;
    }
}

bool bSharedStringPool::Validate()
{
    if (!StringTable)
        return true;
    bScopedLock lock(Mutex);
    bool ok = true;
    int units = 0;
    int bytes = 0;
    int strings = 0;
    int prevSize = 0;
    bool prevFree = false;
    uint32_t counts[NUM_BUCKETS] = {};
    for (bSharedString *e = StringTable; e; e = NextEntry(e))
    {
        // A zero Size would keep NextEntry on the same entry for ever, so the walk stops at the
        // first broken link. Two adjacent free entries also count as an error, since Free joins
        // them.
        if (e->Size == 0 || e->Prev != prevSize || (prevFree && e->Count == 0))
        {
            ok = false;
            break;
        }
        units += e->Size;
        if (e->Count != 0)
        {
            bytes += e->Size * kUnitBytes;
            ++strings;
            ++counts[BucketOf(TextOf(e))];
        }
        prevSize = e->Size;
        prevFree = e->Count == 0;
    }
    ok = ok && units == StringTableSize && bytes == NumBytesAllocated && strings == NumStringsAllocated &&
         memcmp(counts, FastLookupTableCount, sizeof(counts)) == 0;
    return ok;
}

void bSharedStringPool::Dump()
{
    bReleasePrintf("Shared strings: %d in %d of %d bytes (most %d in %d bytes)\n", NumStringsAllocated,
                   NumBytesAllocated, StringTableSizeBytes, MostStringsAllocated, MostBytesAllocated);
}

void bInitSharedStringPool(int bytes)
{
    gSharedStringPool.Init(bytes);
}

const char *bAllocateSharedString(const char *text)
{
    return gSharedStringPool.Allocate(text);
}

void bFreeSharedString(const char *pooled)
{
    gSharedStringPool.Free(pooled);
}
