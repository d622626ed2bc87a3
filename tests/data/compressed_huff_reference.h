#pragma once
// The HUFF stream decoder as it stood before its table-driven rewrite: one 8-bit lookup, codes
// longer than 8 bits searched length by length. Kept as the reference the fast decoder must
// agree with, byte for byte and refusal for refusal.
#include "data/compressed_codec.h"
#include "data/compressed_container.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace huffref
{
constexpr unsigned HUFF_TYPE_LOW = 0xFB;
constexpr unsigned HUFF_TYPE_WIDE_SIZES = 0x8000;
constexpr unsigned HUFF_TYPE_EXTRA_SIZE = 0x0100;
constexpr unsigned HUFF_FILTER_NONE = 0x30;
constexpr unsigned HUFF_FILTER_SUM = 0x32;
constexpr unsigned HUFF_FILTER_SECOND_SUM = 0x34;
constexpr int HUFF_MAX_STREAM_CODE_LENGTH = 16;
constexpr int HUFF_MAX_NUMBER_ZEROS = 28;

// Reads bits most significant first; past the end it reads zeros and counts them, so that a
// stream read too far is told apart afterwards.
class HuffBitReader
{
  public:
    HuffBitReader(const unsigned char *stream, unsigned size) : mIn(stream), mEnd(stream + size) {}

    // At least 56 bits are then buffered.
    void Refill()
    {
        if (mEnd - mIn >= 8)
        {
            uint64_t word;
            memcpy(&word, mIn, sizeof(word));
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            mBuffer |= word >> mBits;
            mIn += (63 - mBits) >> 3;
            mBits |= 56;
            return;
        }
        while (mBits <= 56)
        {
            uint64_t byte = 0;
            if (mIn < mEnd)
                byte = *mIn++;
            else
                ++mPadBytes;
            mBuffer |= byte << (56 - mBits);
            mBits += 8;
        }
    }

    int Bits() const { return mBits; }
    uint32_t Peek(int count) const { return static_cast<uint32_t>(mBuffer >> (64 - count)); } // 1 to 32
    void Skip(int count)
    {
        mBuffer <<= count;
        mBits -= count;
    }
    uint32_t Read(int count)
    {
        Refill();
        uint32_t v = Peek(count);
        Skip(count);
        return v;
    }

    // False when the number is longer than any stream holds.
    bool ReadNumber(uint32_t *v)
    {
        Refill();
        int z = mBuffer == 0 ? 64 : __builtin_clzll(mBuffer);
        if (z > HUFF_MAX_NUMBER_ZEROS)
            return false;
        Skip(z + 1);
        uint32_t x = Read(z + 2);
        *v = (uint32_t(1) << (z + 2)) - 4 + x;
        return true;
    }

    // More than the buffer's worth of padding means bits past the end were consumed.
    bool SurelyPastEnd() const { return mPadBytes > 8; }
    bool PastEnd() const { return mPadBytes * 8 > mBits; }

  private:
    const unsigned char *mIn;
    const unsigned char *mEnd;
    uint64_t mBuffer = 0;
    int mBits = 0;
    int mPadBytes = 0;
};

// Decoding tables: an 8-bit lookup for codes up to 8 bits, and per length the left-justified
// 16-bit upper bound of its codes and the offset from a code to its place in the symbol list.
struct HuffDecodeTables
{
    enum Kind : unsigned char
    {
        PLAIN,
        ESCAPE,
        LONGER
    };
    struct Entry
    {
        unsigned char Symbol;
        unsigned char Length;
        unsigned char Kind;
    };
    Entry Lookup[256];
    uint32_t UpperBound[HUFF_MAX_STREAM_CODE_LENGTH + 1];
    int Offset[HUFF_MAX_STREAM_CODE_LENGTH + 1];
    unsigned char Symbols[256];
    int NumSymbols;
    int Escape;
};

// Reads the code-length counts and the symbol list and builds the tables.
inline bool ReadTables(HuffBitReader &r, HuffDecodeTables &t)
{
    using Entry = HuffDecodeTables::Entry;
    uint32_t count[HUFF_MAX_STREAM_CODE_LENGTH + 1] = {};
    uint32_t space = 0;
    uint32_t total = 0;
    int maxLength = 0;
    for (int l = 1; l <= HUFF_MAX_STREAM_CODE_LENGTH && maxLength == 0; ++l)
    {
        if (!r.ReadNumber(&count[l]) || count[l] > 256)
            return false;
        space = 2 * space + count[l];
        total += count[l];
        if (space > (1u << l) || total > 256)
            return false;
        if (space == (1u << l))
            maxLength = l;
    }
    if (maxLength == 0)
        return false; // the code space never fills
    t.NumSymbols = static_cast<int>(total);
    bool listed[256] = {};
    int previous = 255;
    for (uint32_t s = 0; s < total; ++s)
    {
        uint32_t k;
        if (!r.ReadNumber(&k) || k >= 256 - s)
            return false; // fewer values are left unlisted
        int v = previous;
        for (uint32_t left = k + 1; left > 0;)
        {
            v = (v + 1) & 0xFF;
            if (!listed[v])
                --left;
        }
        listed[v] = true;
        t.Symbols[s] = static_cast<unsigned char>(v);
        previous = v;
    }
    for (Entry &e : t.Lookup)
        e = Entry{0, 0, HuffDecodeTables::LONGER};
    uint32_t code = 0;
    int index = 0;
    for (int l = 1; l <= HUFF_MAX_STREAM_CODE_LENGTH; ++l)
    {
        t.Offset[l] = static_cast<int>(code) - index;
        for (uint32_t n = 0; n < count[l]; ++n, ++code, ++index)
        {
            if (l > 8)
                continue;
            unsigned char symbol = t.Symbols[index];
            unsigned char kind = symbol == t.Escape ? HuffDecodeTables::ESCAPE : HuffDecodeTables::PLAIN;
            for (uint32_t e = code << (8 - l); e < (code + 1) << (8 - l); ++e)
                t.Lookup[e] = Entry{symbol, static_cast<unsigned char>(l), kind};
        }
        t.UpperBound[l] = l <= maxLength ? code << (16 - l) : 0x10000u;
        code <<= 1;
    }
    return true;
}

inline void ApplyFilter(unsigned filter, unsigned char *data, unsigned size)
{
    if (filter == HUFF_FILTER_SUM)
    {
        unsigned char sum = 0;
        for (unsigned i = 0; i < size; ++i)
            data[i] = sum = static_cast<unsigned char>(sum + data[i]);
    }
    else if (filter == HUFF_FILTER_SECOND_SUM)
    {
        unsigned char s1 = 0;
        unsigned char s2 = 0;
        for (unsigned i = 0; i < size; ++i)
        {
            s1 = static_cast<unsigned char>(s1 + data[i]);
            s2 = static_cast<unsigned char>(s2 + s1);
            data[i] = s2;
        }
    }
}

// The code stream up to the end mark; false on damage.
inline bool DecodeSymbols(HuffBitReader &r, const HuffDecodeTables &t, unsigned char *destination, unsigned size)
{
    unsigned char *out = destination;
    unsigned char *const end = destination + size;
    for (;;)
    {
        r.Refill();
        if (r.SurelyPastEnd())
            return false;
        // Short plain codes straight from the buffer while a long code would still fit in it.
        const HuffDecodeTables::Entry *e = &t.Lookup[r.Peek(8)];
        while (e->Kind == HuffDecodeTables::PLAIN && r.Bits() >= 24)
        {
            if (out == end)
                return false;
            *out++ = e->Symbol;
            r.Skip(e->Length);
            e = &t.Lookup[r.Peek(8)];
        }
        if (e->Kind == HuffDecodeTables::PLAIN)
            continue; // refill first
        if (e->Kind == HuffDecodeTables::LONGER)
        {
            uint32_t bits = r.Peek(16);
            int l = 9;
            while (bits >= t.UpperBound[l])
                ++l;
            int index = static_cast<int>(bits >> (16 - l)) - t.Offset[l];
            if (index < 0 || index >= t.NumSymbols)
                return false;
            r.Skip(l);
            unsigned char symbol = t.Symbols[index];
            if (symbol != t.Escape)
            {
                if (out == end)
                    return false;
                *out++ = symbol;
                continue;
            }
        }
        else
        {
            r.Skip(e->Length);
        }
        uint32_t n;
        if (!r.ReadNumber(&n))
            return false;
        if (n > 0)
        {
            if (out == destination || n > unsigned(end - out))
                return false; // a run needs a byte before it and room after it
            memset(out, out[-1], n);
            out += n;
            continue;
        }
        if (r.Read(1) == 1)
            break;
        if (out == end)
            return false;
        *out++ = static_cast<unsigned char>(r.Read(8));
    }
    return !r.PastEnd() && out == end;
}

inline int HuffReferenceDecode(unsigned char *destination, unsigned destinationSize, const unsigned char *stream,
                               unsigned streamSize)
{
    HuffBitReader r(stream, streamSize);
    unsigned type = r.Read(16);
    unsigned filter = (type >> 8) & ~((HUFF_TYPE_WIDE_SIZES | HUFF_TYPE_EXTRA_SIZE) >> 8);
    if ((type & 0xFF) != HUFF_TYPE_LOW ||
        (filter != HUFF_FILTER_NONE && filter != HUFF_FILTER_SUM && filter != HUFF_FILTER_SECOND_SUM))
        return LZ_ERROR_DAMAGED;
    int sizeBits = (type & HUFF_TYPE_WIDE_SIZES) ? 32 : 24;
    if (type & HUFF_TYPE_EXTRA_SIZE)
        r.Read(sizeBits);
    uint32_t size = r.Read(sizeBits);
    HuffDecodeTables tables; // about 1 KB, on the stack
    tables.Escape = static_cast<int>(r.Read(8));
    if (size > unsigned(INT_MAX) || r.PastEnd())
        return LZ_ERROR_DAMAGED;
    if (size > destinationSize)
        return LZ_ERROR_DESTINATION_SIZE;
    if (!ReadTables(r, tables) || !DecodeSymbols(r, tables, destination, size))
        return LZ_ERROR_DAMAGED;
    ApplyFilter(filter, destination, size);
    return static_cast<int>(size);
}

// HUFFDecompress over the reference stream decoder.
inline int HuffReferenceDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                                   unsigned destinationSize)
{
    LZOpenedContainer c;
    int answer;
    if (!LZOpenContainer(container, containerSize, destination, destinationSize, LZ_ID_HUFF, LZ_VERSION_HUFF,
                         LZDataExtent::CompressedAfterHeader, 0, &c, &answer))
        return answer;
    int produced = HuffReferenceDecode(destination, c.Header.UncompressedSize, c.Data, unsigned(c.End - c.Data));
    if (produced != static_cast<int>(c.Header.UncompressedSize))
        return LZ_ERROR_DAMAGED;
    return produced;
}
} // namespace huffref
