// Compressed containers as they arrive from disc: the caller reads the header, allocates the
// destination its UncompressedSize names and decodes. The bytes are also compressed by every
// encoder and must come back exactly.
#include "data/compressed_container.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Destinations above this are not allocated (a file may name 4 GB): the decoder then meets a
// destination that is too small, which it must refuse.
constexpr unsigned kLargestDestination = 1u << 22;
// The encoders see the small inputs only: they are not what the search is after.
constexpr unsigned kLargestRoundTrip = 1u << 12;

void Check(bool condition, const char *what)
{
    if (!condition)
    {
        fprintf(stderr, "compressed_container: %s\n", what);
        abort();
    }
}

void Decode(const unsigned char *container, unsigned size, unsigned destinationSize)
{
    // Exactly sized, so the sanitizer sees a byte written past the end.
    std::unique_ptr<unsigned char[]> destination(new unsigned char[destinationSize ? destinationSize : 1]);
    int result = LZDecompress(container, size, destination.get(), destinationSize);
    Check(result <= int(destinationSize), "decoded more bytes than the destination holds");
    Check(result >= LZ_ERROR_DESTINATION_SIZE, "unknown error answer");
}

using CompressFn = int (*)(const unsigned char *, unsigned, unsigned char *, unsigned);

void RoundTrip(CompressFn compress, const unsigned char *data, unsigned size, unsigned slack)
{
    unsigned capacity = LZGetMaxCompressedSize(size) + slack;
    std::unique_ptr<unsigned char[]> container(new unsigned char[capacity]);
    int packed = compress(data, size, container.get(), capacity);
    if (packed <= 0)
        return; // HUFF may not fit the bound for tiny inputs; LZCompress then stores
    Check(unsigned(packed) <= capacity, "compressed past the destination");
    std::unique_ptr<unsigned char[]> back(new unsigned char[size ? size : 1]);
    int unpacked = LZDecompress(container.get(), unsigned(packed), back.get(), size);
    Check(unpacked == int(size), "round trip changed the size");
    Check(size == 0 || memcmp(back.get(), data, size) == 0, "round trip changed the bytes");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    unsigned length = unsigned(size);
    // As read from disc: a buffer of exactly the file's size.
    std::unique_ptr<unsigned char[]> file(new unsigned char[length ? length : 1]);
    if (length > 0)
        memcpy(file.get(), data, length);

    LZHeader header;
    if (LZReadHeader(file.get(), length, &header))
    {
        unsigned wanted = header.UncompressedSize;
        unsigned destinationSize = wanted < kLargestDestination ? wanted : kLargestDestination;
        Decode(file.get(), length, destinationSize);
        if (destinationSize > 0)
            Decode(file.get(), length, destinationSize - 1); // one byte short: refused, not overrun
    }

    if (length <= kLargestRoundTrip)
    {
        RoundTrip(HUFFCompress, file.get(), length, 1024);
        RoundTrip(JLZCompress, file.get(), length, 0);
        RoundTrip(LZCompress, file.get(), length, 0);
    }
    return 0;
}
