// A memory-file image as loaded from disc: registered in place (counts and offsets checked
// against its size), every entry's present bytes read, then unregistered. Registration stores
// 32-bit game pointers into the image, so the image lies below 4 GB: at the end of a low mapping
// whose next page is inaccessible, which stands in for the sanitizer's check of the block's end
// (up to 3 bytes of slack keep the image's words aligned).
#include "data/bfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
struct LowImage
{
    explicit LowImage(size_t size)
    {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        Length = (size + 3 + page - 1) / page * page + page;
        void *map = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (map == MAP_FAILED)
            abort();
        Map = static_cast<unsigned char *>(map);
        mprotect(Map + Length - page, page, PROT_NONE);
        uintptr_t end = reinterpret_cast<uintptr_t>(Map + Length - page);
        Data = reinterpret_cast<unsigned char *>((end - size) & ~uintptr_t(3));
    }
    ~LowImage() { munmap(Map, Length); }
    LowImage(const LowImage &) = delete;
    LowImage &operator=(const LowImage &) = delete;
    unsigned char *Map;
    size_t Length;
    unsigned char *Data;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    LowImage low(size);
    unsigned char *image = low.Data;
    if (size > 0)
        memcpy(image, data, size);
    if (!AddMemoryFile(image, static_cast<int>(size)))
        return 0;
    MemoryFile *m = reinterpret_cast<MemoryFile *>(image);
    unsigned sum = 0;
    for (int i = 0; i < m->NumFileEntries; ++i)
    {
        const MemoryFileEntry &e = m->FileEntries[i];
        const unsigned char *bytes = e.Data;
        if (bytes < image || bytes + e.MemorySize > image + size)
        {
            fprintf(stderr, "memory_file: entry %d lies outside the image\n", i);
            abort();
        }
        for (int k = 0; k < e.MemorySize; ++k)
            sum += bytes[k];
    }
    FindMemoryFileEntry("GLOBAL\\SMALL.BIN");
    RemoveMemoryFile(image);
    if (FindMemoryFileEntry("A.BIN"))
        abort(); // nothing else is registered in this program
    return static_cast<int>(sum & 0);
}
