// Streamed chunk data as a memory request would hand it to the stream: copied into a block of its
// size and streamed through a small ring by a consumer that takes and gives back every chunk.
#include "data/tern_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr uint32_t kEnd = 0xE0D;

struct Buffer
{
    explicit Buffer(size_t size) : Data(static_cast<unsigned char *>(malloc(size ? size : 1))) {}
    ~Buffer() { free(Data); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    unsigned char *Data;
};

void Fail(const char *what)
{
    fprintf(stderr, "tern_stream: %s\n", what);
    abort();
}

void Stream(const unsigned char *data, int size, int ringBytes)
{
    int blockSize = STREAM_overhead(4, 2, 2) + ringBytes;
    Buffer block(static_cast<size_t>(blockSize));
    STREAMHANDLE tap1 = STREAM_create(4, 2, 2, block.Data, blockSize);
    if (!tap1)
        Fail("no stream");
    STREAM_setfilter(tap1, 1, 1, 1, 2); // odd types to tap 2, the rest to tap 1
    STREAMHANDLE tap2 = STREAM_taphandle(tap1, 2);
    STREAM_queuemem(tap1, const_cast<unsigned char *>(data), size, kEnd);
    const unsigned char *lo = block.Data, *hi = block.Data + blockSize;
    for (int round = 0; round < 100000 && !STREAM_isendofstream(tap1); ++round)
    {
        bool any = false;
        for (STREAMHANDLE tap : {tap1, tap2})
        {
            while (STREAMCHUNKHDR *c = STREAM_get(tap))
            {
                const unsigned char *p = reinterpret_cast<const unsigned char *>(c);
                uint32_t chunkSize = c->size;
                if (p < lo || chunkSize < 8 || p + chunkSize > hi)
                    Fail("chunk outside the ring");
                STREAM_release(tap, c);
                any = true;
            }
        }
        if (!any)
            break; // stopped with nothing to hand out: nothing can resume it
    }
    STREAM_destroy(tap1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20 || size == 0)
        return 0;
    Buffer file(size);
    memcpy(file.Data, data, size);
    Stream(file.Data, static_cast<int>(size), STREAM_MINBUFFER);
    Stream(file.Data, static_cast<int>(size), 20000);
    return 0;
}
