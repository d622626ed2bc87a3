/*
 * Finds a record in a sorted table with one lower-bound bisection, which the two exported
 * functions instantiate for 32-bit and 8-bit keys.
 */
#include "render/texture_scan.h"

#include <cstring>

namespace
{
template <typename Key>
void *Scan(Key key, void *table, int count, int key_offset, int entry_size)
{
    if (!table || count <= 0 || key_offset < 0 || entry_size < key_offset + static_cast<int>(sizeof(Key)))
        return nullptr;
    unsigned char *records = static_cast<unsigned char *>(table);
    // Copying the bytes out lets the key lie at an unaligned offset.
    auto keyAt = [&](int i) {
        Key k;
        memcpy(&k, records + static_cast<size_t>(i) * entry_size + key_offset, sizeof(k));
        return k;
    };
    // The first record whose key is not below the searched one.
    int low = 0;
    int high = count;
    // With keys 3, 5, 5, 9 and a search for 5, high falls to 2 and then 1, low rises to 1, and the
    // first 5 is found.
    while (low < high)
    {
        int mid = low + (high - low) / 2;
        if (keyAt(mid) < key)
            low = mid + 1;
        else
            high = mid;
    }
    // When every key is smaller, low equals count, so it is tested before reading.
    if (low < count && keyAt(low) == key)
        return records + static_cast<size_t>(low) * entry_size;
    return nullptr;
}
} // namespace

void *ScanHashTableKey32(unsigned int key, void *table, int count, int key_offset, int entry_size)
{
    return Scan<unsigned int>(key, table, count, key_offset, entry_size);
}

void *ScanHashTableKey8(unsigned char key, void *table, int count, int key_offset, int entry_size)
{
    return Scan<unsigned char>(key, table, count, key_offset, entry_size);
}
