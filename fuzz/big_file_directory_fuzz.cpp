// The big-file archive's directory file as it arrives from disc: read whole into a block of its
// size, swapped in place and searched by name hash for the nearest copy.
#include "data/big_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct Buffer
{
    explicit Buffer(size_t size) : Data(static_cast<unsigned char *>(malloc(size ? size : 1))) {}
    ~Buffer() { free(Data); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    unsigned char *Data;
};

void Check(const bFileDirectoryEntry *table, int count, uint32_t hash, int sector)
{
    const bFileDirectoryEntry *e = bFileFindDirectoryEntry(table, count, hash, sector);
    if (e && (e < table || e >= table + count || e->Hash != hash))
    {
        fprintf(stderr, "big_file_directory: lookup of %08x answered a wrong entry\n", hash);
        abort();
    }
    if (e)
        bFileDirectoryEntryUsable(*e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    Buffer file(size);
    if (size > 0)
        memcpy(file.Data, data, size);
    int count = bFileSwapDirectory(file.Data, static_cast<int>(size), "fuzz");
    if (count < 0 || size_t(count) * sizeof(bFileDirectoryEntry) > size)
        abort();
    const bFileDirectoryEntry *table = reinterpret_cast<const bFileDirectoryEntry *>(file.Data);
    for (int i = 0; i < count; ++i)
    {
        Check(table, count, table[i].Hash, table[i].TotalSectorOffset);
        Check(table, count, table[i].Hash + 1, 0);
    }
    Check(table, count, 0, 0);
    Check(table, count, 0xFFFFFFFFu, 0x7FFFFFFF);
    return 0;
}
