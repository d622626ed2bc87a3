#pragma once
// A copy of one fuzz input as a loader's caller holds a file: in game memory (below 4 GB, so the
// 32-bit pointers that resolving stores fit), 16-byte aligned as the resource loader's buffers
// are, with every byte past the input's end poisoned, so the sanitizer stops a read or write
// beyond the file even where the pools themselves do not poison.
#include "base/chunk.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/asan.h"

#if HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace fuzz
{
class GameBuffer
{
  public:
    GameBuffer(const uint8_t *data, size_t size) : mSize(size), mCapacity(((size + 15) & ~size_t(15)) + 16)
    {
        // The global new takes game memory, 16-byte aligned.
        mBytes = new unsigned char[mCapacity];
        if (size > 0)
            memcpy(mBytes, data, size);
        ASAN_POISON_MEMORY_REGION(mBytes + size, mCapacity - size);
    }
    ~GameBuffer()
    {
        ASAN_UNPOISON_MEMORY_REGION(mBytes + mSize, mCapacity - mSize);
        delete[] mBytes;
    }
    GameBuffer(const GameBuffer &) = delete;
    GameBuffer &operator=(const GameBuffer &) = delete;

    unsigned char *Data() { return mBytes; }
    size_t Size() const { return mSize; }

  private:
    unsigned char *mBytes;
    size_t mSize;
    size_t mCapacity;
};

// The top-level chunks of a file held in a GameBuffer, in file order, once bVerifyChunks has passed
// it; false (and no chunks) when it refuses the file, so a walk never leaves the buffer.
inline bool VerifiedChunks(GameBuffer &file, std::vector<bChunk *> &chunks)
{
    chunks.clear();
    if (bVerifyChunks(file.Data(), static_cast<int>(file.Size())) >= 0)
        return false;
    unsigned char *end = file.Data() + file.Size();
    for (unsigned char *at = file.Data(); at < end;
         at = reinterpret_cast<unsigned char *>(reinterpret_cast<bChunk *>(at)->GetNext()))
        chunks.push_back(reinterpret_cast<bChunk *>(at));
    return true;
}
} // namespace fuzz
