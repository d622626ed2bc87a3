#pragma once
// The movie library's allocator for its fuzz targets: C-library blocks whose address plus the
// alignment offset is aligned, none larger than 8 MB (sizes an input names are capped), counted so
// that a run can check every block came back.
#include "menus/vidra.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz
{
struct MovieMemory
{
    static constexpr int kLargest = 8 << 20;
    static inline int sOutstanding = 0;

    static void *Alloc(const char *, int size, int alignment, int offset, int)
    {
        if (size <= 0 || size > kLargest)
            return nullptr;
        size_t align = alignment > 16 ? size_t(alignment) : 16;
        uint8_t *raw = static_cast<uint8_t *>(std::malloc(size_t(size) + align + sizeof(void *)));
        if (!raw)
            return nullptr;
        uintptr_t user = uintptr_t(raw) + sizeof(void *);
        while ((user + size_t(offset)) % align != 0)
            ++user;
        std::memcpy(reinterpret_cast<void *>(user - sizeof(void *)), &raw, sizeof(raw));
        ++sOutstanding;
        return reinterpret_cast<void *>(user);
    }
    static void Free(void *p)
    {
        if (!p)
            return;
        void *raw;
        std::memcpy(&raw, static_cast<uint8_t *>(p) - sizeof(void *), sizeof(raw));
        std::free(raw);
        --sOutstanding;
    }
    static void Install()
    {
        Vidra::vidra_sys.AllocMemFunc = &Alloc;
        Vidra::vidra_sys.FreeMemFunc = &Free;
    }
};
} // namespace fuzz
