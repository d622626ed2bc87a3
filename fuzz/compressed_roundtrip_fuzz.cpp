// The container encoders (used at run time for in-memory snapshots): any bytes, compressed by
// each encoder into the largest size they may need, come back exactly.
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

void Check(bool condition, const char *codec, const char *what)
{
    if (!condition)
    {
        fprintf(stderr, "compressed_roundtrip: %s: %s\n", codec, what);
        abort();
    }
}

using CompressFn = int (*)(const unsigned char *, unsigned, unsigned char *, unsigned);

void RoundTrip(const char *codec, CompressFn compress, const unsigned char *data, unsigned size, unsigned slack)
{
    unsigned capacity = LZGetMaxCompressedSize(size) + slack;
    Buffer container(capacity);
    int packed = compress(data, size, container.Data, capacity);
    Check(packed > 0 && unsigned(packed) <= capacity, codec, "no container within the largest size");
    Buffer back(size ? size : 1);
    int unpacked = LZDecompress(container.Data, unsigned(packed), back.Data, size);
    Check(unpacked == int(size), codec, "the size changed");
    Check(size == 0 || memcmp(back.Data, data, size) == 0, codec, "the bytes changed");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048) // the encoders' cost grows fast with runs; small inputs reach every path
        return 0;
    unsigned length = unsigned(size);
    Buffer source(length ? length : 1);
    if (length > 0)
        memcpy(source.Data, data, length);
    // HUFF's tables may exceed the general bound for tiny inputs: it gets room of its own.
    RoundTrip("HUFF", HUFFCompress, source.Data, length, 1024);
    RoundTrip("JDLZ", JLZCompress, source.Data, length, 0);
    RoundTrip("RAWW", RAWCompress, source.Data, length, 0);
    RoundTrip("any", LZCompress, source.Data, length, 0);
    return 0;
}
