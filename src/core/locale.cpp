/*
 * Validates a multi-language string table once, then answers queries from it in place.
 * LOCALE_create checks the header, the language blocks and the optional index before it writes
 * anything, so a refused table is left as it was. The query functions are not given the table's
 * size and rely on those checks having passed. They keep no state of their own: the current
 * language is the id in the table's header, which LOCALE_setstate rewrites and string lookups read
 * afresh.
 */
#include "core/locale.h"

#include "core/debug.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace
{

const uint32_t kHeaderSize = sizeof(LOCALE_HEADER);
const uint32_t kBlockHeaderSize = sizeof(LOCALE_LANGUAGE);
const uint32_t kIndexHeaderSize = sizeof(LOCALE_INDEX);
const uint32_t LOCALE_FLAG_INDEX = 1;

const unsigned char *Bytes(const void *table)
{
    return static_cast<const unsigned char *>(table);
}

uint32_t Read16(const void *table, uint64_t offset)
{
    // Building the value from bytes gives the same result on either processor order and needs no
    // alignment: the bytes 34 12 read as 0x1234. The 64-bit offset lets callers add two 32-bit
    // fields without wrapping.
    const unsigned char *p = Bytes(table) + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t Read32(const void *table, uint64_t offset)
{
    const unsigned char *p = Bytes(table) + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t LanguageCount(const void *table)
{
    return Read16(table, offsetof(LOCALE_HEADER, languagecount));
}

uint32_t LanguageId(const void *table)
{
    return Read16(table, offsetof(LOCALE_HEADER, languageid));
}

bool HasIndex(const void *table)
{
    return (Read32(table, offsetof(LOCALE_HEADER, flags)) & LOCALE_FLAG_INDEX) != 0;
}

uint32_t BlockOffset(const void *table, uint32_t language)
{
    return Read32(table, kHeaderSize + 4 * uint64_t(language));
}

uint32_t BlockStringCount(const void *table, uint32_t block)
{
    return Read32(table, uint64_t(block) + offsetof(LOCALE_LANGUAGE, stringcount));
}

// The current language's block, or false when the language id is out of range.
bool CurrentBlock(const void *table, uint32_t *block)
{
    uint32_t language = LanguageId(table);
    // LOCALE_setstate stores an id without a range check, so lookups must make it here before they
    // use the id as a slot number.
    if (language >= LanguageCount(table))
        return false;
    *block = BlockOffset(table, language);
    return true;
}

// One failure path for table checks: the reason and the byte offset it concerns.
void *Refuse(const char *what, uint64_t offset)
{
    PRINT_string(PRINT_ALERT, "LOCALE_create: bad table: %s at offset %llu\n", what,
                 static_cast<unsigned long long>(offset));
    return nullptr;
}

struct Checker
{
    const void *table;
    uint64_t size;

    // Testing offset first keeps size - offset from wrapping, and comparing length with that
    // difference avoids an overflowing sum. In a table of 100 bytes, offset 96 with length 4 fits,
    // with length 5 it does not.
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }

    // A string must start on a 16-bit boundary and end with a 0 character inside the table.
    bool StringFits(uint64_t offset) const
    {
        if (offset & 1)
            return false;
        // Fits bounds the scan, so a string whose terminator is missing ends the loop at the
        // table's end and is refused.
        for (uint64_t at = offset; Fits(at, 2); at += 2)
        {
            if (Read16(table, at) == 0)
                return true;
        }
        return false;
    }
};

// The header and the language offsets: the language id in the header changes at run time, so
// nothing that was checked may lie there.
uint64_t ReservedEnd(uint32_t languages)
{
    return kHeaderSize + 4 * uint64_t(languages);
}

void *CheckLanguages(const Checker &c, uint32_t count)
{
    const uint64_t reserved = ReservedEnd(count);
    std::vector<std::pair<uint64_t, uint64_t>> blocks; // [start, end) of each header and its offsets
    blocks.reserve(count);
    for (uint32_t language = 0; language < count; language++)
    {
        const uint64_t slot = kHeaderSize + 4 * uint64_t(language);
        uint64_t block = BlockOffset(c.table, language);
        // The block header must be known to fit before its string count is read from it below.
        if (!c.Fits(block, kBlockHeaderSize))
            return Refuse("language block outside the table", slot);
        if (block < reserved)
            return Refuse("language block overlaps the header or the language offsets", slot);
        uint32_t strings = BlockStringCount(c.table, static_cast<uint32_t>(block));
        // The product is taken in 64 bits because a count of 0x40000000 would give 0 in 32 bits
        // and pass.
        if (!c.Fits(block + kBlockHeaderSize, 4 * uint64_t(strings)))
            return Refuse("string offsets run past the table", block);
        for (uint32_t i = 0; i < strings; i++)
        {
            // String offsets count from the start of their block: a block at 32 with a stored
            // offset of 24 has its string at 56.
            uint64_t entry = block + kBlockHeaderSize + 4 * uint64_t(i);
            // Past its block, so past the header too.
            if (!c.StringFits(block + Read32(c.table, entry)))
                return Refuse("string outside the table, misaligned or unterminated", entry);
        }
        blocks.emplace_back(block, block + kBlockHeaderSize + 4 * uint64_t(strings));
    }
    // Each block's count must stay the one checked above, whatever another block holds.
    std::sort(blocks.begin(), blocks.end());
    // With the blocks sorted by start, comparing neighbours finds an overlap if there is one.
    // Ranges that only touch, such as [32, 56) and [56, 80), pass, while two languages that share
    // one block are refused.
    for (size_t i = 1; i < blocks.size(); i++)
    {
        if (blocks[i].first < blocks[i - 1].second)
            return Refuse("language blocks overlap", blocks[i].first);
    }
    // The table itself serves as the non-null success value, since failures return null through
    // Refuse.
    return const_cast<void *>(c.table);
}

void *CheckIndex(const Checker &c, uint32_t languages)
{
    uint64_t index = Read32(c.table, offsetof(LOCALE_HEADER, chunksize));
    if (!c.Fits(index, kIndexHeaderSize))
        return Refuse("index chunk outside the table", offsetof(LOCALE_HEADER, chunksize));
    if (index < ReservedEnd(languages))
        return Refuse("index chunk overlaps the header or the language offsets", offsetof(LOCALE_HEADER, chunksize));
    uint32_t entries = Read32(c.table, index + offsetof(LOCALE_INDEX, stringcount));
    if (!c.Fits(index + kIndexHeaderSize, 4 * uint64_t(entries)))
        return Refuse("index entries run past the table", index);
    // The binary search in LOCALE_getstrA needs ascending ids. Each id is compared with the one 4
    // bytes earlier, and equal ids fail too, so an id names a single entry. An index of 0 or 1
    // entries passes.
    for (uint32_t i = 1; i < entries; i++)
    {
        uint64_t entry = index + kIndexHeaderSize + 4 * uint64_t(i);
        if (Read16(c.table, entry) <= Read16(c.table, entry - 4))
            return Refuse("index ids not sorted", entry);
    }
    return const_cast<void *>(c.table);
}

// Strings as stored are little-endian; this writes each 16-bit unit in the processor's order.
void SwapStrings(void *table)
{
    uint32_t count = LanguageCount(table);
    for (uint32_t language = 0; language < count; language++)
    {
        uint32_t block = BlockOffset(table, language);
        uint32_t strings = BlockStringCount(table, block);
        for (uint32_t i = 0; i < strings; i++)
        {
            uint64_t at = uint64_t(block) + Read32(table, uint64_t(block) + kBlockHeaderSize + 4 * uint64_t(i));
            // Storing whole 16-bit units needs an even address, which the alignment checks on the
            // table and on each string provide.
            auto *unit = reinterpret_cast<uint16_t *>(static_cast<unsigned char *>(table) + at);
            for (; Read16(table, at) != 0; at += 2, unit++)
                *unit = static_cast<uint16_t>(Read16(table, at));
        }
    }
}

} // namespace

void *LOCALE_create(void *table, int size, int swap)
{
    if (table == nullptr)
        return Refuse("no table", 0);
    // String offsets are checked for evenness relative to the table, so the base must be even as
    // well for the returned uint16_t pointers to be aligned.
    if (reinterpret_cast<uintptr_t>(table) & 1)
        return Refuse("table not 16-bit aligned", 0);
    // A negative size becomes 0 and fails the header check instead of turning into a huge unsigned
    // value.
    Checker c = {table, size > 0 ? static_cast<uint64_t>(size) : 0};
    if (!c.Fits(0, kHeaderSize))
        return Refuse("table smaller than its header", 0);
    uint32_t languages = LanguageCount(table);
    if (!c.Fits(kHeaderSize, 4 * uint64_t(languages)))
        return Refuse("language offsets run past the table", offsetof(LOCALE_HEADER, languagecount));
    if (CheckLanguages(c, languages) == nullptr)
        return nullptr;
    if (HasIndex(table) && CheckIndex(c, languages) == nullptr)
        return nullptr;
    // Swapping follows all the checks because it walks the string offsets and stops only at
    // terminators.
    if (swap)
        SwapStrings(table);
    return table;
}

int LOCALE_getstate(const void *table, LOCALESTATE state)
{
    switch (state)
    {
        case LOCALE_LANGUAGEID:
            return static_cast<int>(LanguageId(table));
        case LOCALE_LANGUAGECOUNT:
            return static_cast<int>(LanguageCount(table));
        case LOCALE_STRINGCOUNT:
        {
            uint32_t block = 0;
            // An out-of-range language id reports 0 strings, and its block offset is never read.
            return CurrentBlock(table, &block) ? static_cast<int>(BlockStringCount(table, block)) : 0;
        }
        case LOCALE_HASINDEX:
            return HasIndex(table) ? 1 : 0;
        default:
            return 0;
    }
}

void LOCALE_setstate(void *table, LOCALESTATE state, int value)
{
    if (state != LOCALE_LANGUAGEID)
        return;
    // Only the low 16 bits are stored, low byte first as in the file, so a value of 65537 becomes
    // language 1.
    auto *p = static_cast<unsigned char *>(table) + offsetof(LOCALE_HEADER, languageid);
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

const uint16_t *LOCALE_getstrA(const void *table, int index)
{
    // With an index, the argument is an id that must first be turned into a string index; without
    // one it is used directly.
    if (HasIndex(table))
    {
        // Binary search of the id among the index entries.
        uint64_t base = Read32(table, offsetof(LOCALE_HEADER, chunksize));
        uint64_t entries = Read32(table, base + offsetof(LOCALE_INDEX, stringcount));
        base += kIndexHeaderSize;
        // The search keeps the half-open range [lo, hi). For id 20 among 10, 20, 30, 40, mid is 2
        // and holds 30, so hi becomes 2; then mid is 1 and matches.
        uint64_t lo = 0, hi = entries;
        // Stored string indexes are 0 to 65535, so -1 can mean that no entry matched.
        int found = -1;
        while (lo < hi)
        {
            uint64_t mid = lo + (hi - lo) / 2;
            int id = static_cast<int>(Read16(table, base + 4 * mid));
            if (id == index)
            {
                found = static_cast<int>(Read16(table, base + 4 * mid + 2));
                break;
            }
            if (id < index)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (found < 0)
            return nullptr;
        index = found;
    }
    uint32_t block = 0;
    if (!CurrentBlock(table, &block))
        return nullptr;
    // CheckIndex does not look at the string indexes inside the entries, so they are bounded here,
    // against the current language's own count, which may differ between blocks.
    if (index < 0 || static_cast<uint32_t>(index) >= BlockStringCount(table, block))
        return nullptr;
    uint64_t offset = uint64_t(block) + Read32(table, uint64_t(block) + kBlockHeaderSize + 4 * uint64_t(index));
    return reinterpret_cast<const uint16_t *>(Bytes(table) + offset);
}
