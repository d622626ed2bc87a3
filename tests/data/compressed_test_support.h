#pragma once
// Shared by the container tests: exactly sized buffers, decoding and encoding through them, and
// bit strings for hand-made streams. The containers and data sets come from support/lz_writer.h.
#include "data/compressed_container.h"
#include "support/lz_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace lztest
{
using namespace testsupport;
using Bytes = LZBytes;
using CompressFn = int (*)(const unsigned char *, unsigned, unsigned char *, unsigned);

// An exactly sized heap block outside the pools, so that the sanitizer sees a single byte
// read or written past either end.
class ExactBuffer
{
  public:
    explicit ExactBuffer(size_t size, unsigned char fill = 0xCD)
        : mSize(size), mData(static_cast<unsigned char *>(std::malloc(size ? size : 1)))
    {
        memset(mData, fill, size ? size : 1);
    }
    ExactBuffer(const unsigned char *bytes, size_t size) : ExactBuffer(size)
    {
        if (size > 0)
            memcpy(mData, bytes, size);
    }
    ~ExactBuffer() { std::free(mData); }
    ExactBuffer(const ExactBuffer &) = delete;
    ExactBuffer &operator=(const ExactBuffer &) = delete;
    unsigned char *data() { return mData; }
    unsigned size() const { return unsigned(mSize); }
    Bytes Take(size_t n) const { return Bytes(mData, mData + n); }

  private:
    size_t mSize;
    unsigned char *mData;
};

// Packs a string of '0' and '1' most significant bit first; other characters are spacing.
inline Bytes Bits(const std::string &bits)
{
    Bytes out;
    int n = 0;
    for (char c : bits)
    {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= static_cast<unsigned char>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// Decodes into an exactly sized destination; answers the result and the bytes.
inline int Decode(const Bytes &container, size_t destinationSize, Bytes *out = nullptr)
{
    ExactBuffer source(container.data(), container.size());
    ExactBuffer destination(destinationSize);
    int result = LZDecompress(source.data(), source.size(), destination.data(), destination.size());
    if (out != nullptr)
        *out = destination.Take(result > 0 ? size_t(result) : 0);
    return result;
}

inline Bytes Encode(CompressFn compress, const Bytes &data, unsigned slack = 0)
{
    ExactBuffer destination(LZGetMaxCompressedSize(unsigned(data.size())) + slack);
    int size = compress(data.data(), unsigned(data.size()), destination.data(), destination.size());
    EXPECT_GT(size, 0);
    return destination.Take(size > 0 ? size_t(size) : 0);
}

inline LZHeader HeaderOf(const Bytes &container)
{
    LZHeader h{};
    EXPECT_TRUE(LZReadHeader(container.data(), unsigned(container.size()), &h));
    return h;
}

// A codec under a parameterised test; Compress is null for COMP, which has no encoder.
struct CodecCase
{
    const char *Name;
    CompressFn Compress;
    uint32_t Id;
};

inline void PrintTo(const CodecCase &c, std::ostream *os)
{
    *os << c.Name;
}
} // namespace lztest
