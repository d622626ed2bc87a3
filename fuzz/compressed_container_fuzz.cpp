// Compressed containers as they arrive from disc: the caller reads the header, allocates the
// destination its UncompressedSize names and decodes into it.
#include "data/compressed_container.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// An exactly sized block from the C heap, outside the game's pools, so that the sanitizer sees
// a single byte read or written past its end.
struct Buffer
{
    explicit Buffer(size_t size) : Data(static_cast<unsigned char *>(malloc(size ? size : 1))) {}
    ~Buffer() { free(Data); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    unsigned char *Data;
};

// Destinations above this are not allocated (a file may name 4 GB): the decoder then meets a
// destination that is too small, which it must refuse.
constexpr unsigned kLargestDestination = 1u << 18;

void Decode(const unsigned char *container, unsigned size, unsigned destinationSize)
{
    Buffer destination(destinationSize ? destinationSize : 1);
    int result = LZDecompress(container, size, destination.Data, destinationSize);
    if (result > int(destinationSize) || result < LZ_ERROR_DESTINATION_SIZE)
    {
        fprintf(stderr, "compressed_container: answer %d for a destination of %u bytes\n", result, destinationSize);
        abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 24)
        return 0;
    unsigned length = unsigned(size);
    // As read from disc: a buffer of exactly the file's size.
    Buffer file(length ? length : 1);
    if (length > 0)
        memcpy(file.Data, data, length);
    LZHeader header;
    if (!LZReadHeader(file.Data, length, &header))
        return 0;
    unsigned wanted = header.UncompressedSize;
    unsigned destinationSize = wanted < kLargestDestination ? wanted : kLargestDestination;
    Decode(file.Data, length, destinationSize);
    if (destinationSize > 0)
        Decode(file.Data, length, destinationSize - 1); // one byte short: refused, not overrun
    return 0;
}
