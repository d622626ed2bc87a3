/*
 * Turns the big-endian bytes of a clump index into one host record with a sorted item array, and
 * looks banks up in it. ReadClumpIndex checks the header counts before it allocates, copies the
 * items that pass their range checks, then sorts them by key, which the bisection in FindClumpItem
 * depends on. Faults go through ClumpReader, which prints each one and keeps the first. The record
 * points into the caller's file bytes and is released with FreeClumpIndex.
 */
#include "speech/speech_clump_index.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "sound/snd_be.h"

#include <algorithm>
#include <cstdarg>
#include <new>

namespace
{
// The one failure path of the reader: the first fault is kept with its offset and reported.
struct ClumpReader
{
    const char *name;
    ClumpIndexError *error;

    void Fail(uint32_t offset, const char *fmt, ...) const
    {
        char text[sizeof(ClumpIndexError::mText)];
        va_list args;
        va_start(args, fmt);
        bVSNPrintf(text, sizeof(text), fmt, args);
        va_end(args);
        bReleasePrintf("Speech: clump index %s at byte %u: %s\n", name != nullptr ? name : "", offset, text);
        // The text doubles as the mark that a fault is already held, so the caller passes a fresh
        // record; later faults are only printed.
        if (error != nullptr && error->mText[0] == '\0')
        {
            error->mOffset = offset;
            bSafeStrCpy(error->mText, text, sizeof(error->mText));
        }
    }
};

uint32_t Word(const unsigned char *file, uint32_t offset)
{
    return Snd::BeRead32(file + offset);
}
} // namespace

CLUMP_IDX_FILEtag *ReadClumpIndex(const unsigned char *file, uint32_t size, const char *name, ClumpIndexError *error)
{
    const ClumpReader reader{name, error};
    if (file == nullptr || size < kClumpHeaderBytes)
    {
        reader.Fail(0, "%u bytes hold no index header", size);
        return nullptr;
    }
    const uint32_t numtypes = Word(file, 0);
    if (numtypes > static_cast<uint32_t>(kClumpMaxTypes))
    {
        reader.Fail(0, "%u bank types, at most %d", numtypes, kClumpMaxTypes);
        return nullptr;
    }
    const uint32_t count = Word(file, 84);
    // Dividing the space left avoids an overflow in count * 16: a 120-byte file has 32 bytes after
    // the header, so 2 items pass and 3 are refused.
    if (count > (size - kClumpHeaderBytes) / kClumpItemBytes)
    {
        reader.Fail(84, "%u items do not fit the file", count);
        return nullptr;
    }
    // 64 bits wide, since 20 counts of 32 bits could wrap a 32-bit sum and slip under count.
    uint64_t banks = 0;
    for (uint32_t t = 0; t < numtypes; ++t)
        banks += Word(file, 4 + 4 * t);
    if (banks > count)
    {
        reader.Fail(4, "the bank counts of the types exceed the %u items", count);
        return nullptr;
    }

    void *block = bMalloc(static_cast<int>(sizeof(CLUMP_IDX_FILEtag) + count * sizeof(CLUMP_ITEMtag)), 0);
    if (block == nullptr)
        return nullptr;
    auto *idx = new (block) CLUMP_IDX_FILEtag{};
    // The items share the record's allocation, so one bFree releases both.
    idx->item = reinterpret_cast<CLUMP_ITEMtag *>(idx + 1);
    idx->numtypes = numtypes;
    for (int t = 0; t < kClumpMaxTypes; ++t)
        idx->numbanks[t] = Word(file, 4 + 4 * static_cast<uint32_t>(t));
    idx->file = file;
    idx->fileSize = size;
    const uint32_t tableEnd = kClumpHeaderBytes + count * kClumpItemBytes;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = kClumpHeaderBytes + i * kClumpItemBytes;
        const CLUMP_ITEMtag item = {Word(file, at), Word(file, at + 4), Word(file, at + 8), Word(file, at + 12)};
        // The headers follow the item table: one inside it means the count does not match the file.
        if (item.size != 0 && item.header < tableEnd)
        {
            reader.Fail(at, "item %u: header at %u lies inside the table of %u items", i, item.header, count);
            FreeClumpIndex(idx);
            return nullptr;
        }
        // A bank header must lie whole inside the file; a bank without a header is kept as it is.
        if (item.size != 0 && (item.header > size || item.size > size - item.header))
        {
            // header is compared with size first, so size - header cannot wrap: in a 1000-byte
            // file a 100-byte header at 900 passes and one of 101 bytes is skipped.
            reader.Fail(at, "item %u: header of %u bytes at %u lies outside the file", i, item.size, item.header);
            if (error != nullptr)
                ++error->mSkippedItems;
            continue;
        }
        // Kept items close up over skipped ones, so count ends as the number kept.
        idx->item[idx->count++] = item;
    }
    // The lookup bisects: an index out of order on disc must not hide its banks.
    std::sort(idx->item, idx->item + idx->count,
              [](const CLUMP_ITEMtag &a, const CLUMP_ITEMtag &b) { return a.key < b.key; });
    return idx;
}

void FreeClumpIndex(CLUMP_IDX_FILEtag *idx)
{
    bFree(idx);
}

int GetClumpNumBanks(const CLUMP_IDX_FILEtag &idx)
{
    uint32_t banks = 0;
    for (uint32_t t = 0; t < idx.numtypes && t < static_cast<uint32_t>(kClumpMaxTypes); ++t)
        banks += idx.numbanks[t];
    return static_cast<int>(banks);
}

const CLUMP_ITEMtag *FindClumpItem(const CLUMP_IDX_FILEtag &idx, uint32_t key)
{
    const CLUMP_ITEMtag *begin = idx.item;
    const CLUMP_ITEMtag *end = begin + idx.count;
    const CLUMP_ITEMtag *it =
        std::lower_bound(begin, end, key, [](const CLUMP_ITEMtag &a, uint32_t k) { return a.key < k; });
    // lower_bound stops at the first key not below the wanted one, so this comparison tells a hit
    // from a gap.
    return it != end && it->key == key ? it : nullptr;
}
