/*
 * Answers number-to-name lookups from the caller's table or from sorted copies made once in the
 * constructor. The copies duplicate only the entries, so the table and its strings must outlive
 * the object.
 */
#include "base/string_to_number.h"

#include "base/fastmem.h"

#include <cstdlib>
#include <cstring>

namespace
{
int CompareStrings(const void *a, const void *b)
{
    return strcmp(static_cast<const StringToNumberEntry *>(a)->string,
                  static_cast<const StringToNumberEntry *>(b)->string);
}

int CompareNumbers(const void *a, const void *b)
{
    int x = static_cast<const StringToNumberEntry *>(a)->number;
    int y = static_cast<const StringToNumberEntry *>(b)->number;
    // Compares instead of subtracting, since x - y could overflow for numbers far apart.
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

StringToNumber::StringToNumber(StringToNumberEntry *table)
    : numItems(0), unsorted_table(table), string_sorted_table(nullptr), number_sorted_table(nullptr)
{
    while (table[numItems].string)
        ++numItems;
    if (numItems < MIN_SORTED_ENTRIES)
        return;
    // One allocation holds both copies: 31 entries take 62 slots, the first 31 ordered by string
    // and the rest by number.
    const unsigned bytes = unsigned(sizeof(StringToNumberEntry)) * 2u * unsigned(numItems);
    auto *copies = static_cast<StringToNumberEntry *>(gFastMem.Alloc(bytes, "StringToNumber"));
    // Without memory both sorted pointers stay null, and lookups fall back to the linear scan.
    if (!copies)
        return;
    string_sorted_table = copies;
    number_sorted_table = copies + numItems;
    memcpy(string_sorted_table, table, sizeof(StringToNumberEntry) * size_t(numItems));
    memcpy(number_sorted_table, table, sizeof(StringToNumberEntry) * size_t(numItems));
    qsort(string_sorted_table, size_t(numItems), sizeof(StringToNumberEntry), CompareStrings);
    // qsort gives equal numbers no fixed order, so a duplicated number may return a different name
    // than the scan would.
    qsort(number_sorted_table, size_t(numItems), sizeof(StringToNumberEntry), CompareNumbers);
}

const char *StringToNumber::ConvertNumberToString(int number)
{
    if (number_sorted_table)
    {
        int i = BinarySearch(number);
        return i >= 0 ? number_sorted_table[i].string : nullptr;
    }
    for (int i = 0; i < numItems; ++i)
    {
        if (unsorted_table[i].number == number)
            return unsorted_table[i].string;
    }
    return nullptr;
}

int StringToNumber::BinarySearch(int number)
{
    if (!number_sorted_table)
        return -1;
    int lo = 0;
    int hi = numItems - 1;
    while (lo <= hi)
    {
        // With 31 entries the first probe is index 15; a smaller target then leaves 0 to 14.
        int mid = lo + (hi - lo) / 2;
        int n = number_sorted_table[mid].number;
        if (n == number)
            return mid;
        if (n < number)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
