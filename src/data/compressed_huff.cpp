// HUFF: canonical Huffman coding of bytes with one escape symbol. After the escape comes a number
// n: n > 0 repeats the last byte n times; n = 0 and a 1 bit ends the stream; n = 0 and a 0 bit
// carry an 8-bit literal (the escape value itself). Bit strings are read most significant first.
#include "data/compressed_container.h"

#include "data/compressed_codec.h"

#include <bit>
#include <climits>
#include <cstring>
#include <memory>

namespace
{
constexpr unsigned HUFF_TYPE = 0x30FB;
constexpr unsigned HUFF_TYPE_LOW = 0xFB;
constexpr unsigned HUFF_TYPE_WIDE_SIZES = 0x8000; // sizes are 32 bits, else 24
constexpr unsigned HUFF_TYPE_EXTRA_SIZE = 0x0100; // a size of a larger whole comes first, skipped
constexpr unsigned HUFF_FILTER_NONE = 0x30;
constexpr unsigned HUFF_FILTER_SUM = 0x32;        // running sum over the output
constexpr unsigned HUFF_FILTER_SECOND_SUM = 0x34; // second-order running sum
constexpr unsigned HUFF_WIDE_LENGTH = 0x1000000;  // from 16 MiB on the sizes need 32 bits
constexpr unsigned HUFF_MAX_RUN = 30001;
constexpr int HUFF_MAX_CODE_LENGTH = 15;        // what the encoder writes
constexpr int HUFF_MAX_STREAM_CODE_LENGTH = 16; // what a stream may hold
constexpr int HUFF_MAX_NUMBER_ZEROS = 28;       // keeps a number below 2^31
constexpr int HUFF_LITERAL_BITS = 12;           // number 0, a 0 bit, 8 bits
constexpr int HUFF_LONG_RUN_BUCKET = 255;       // run histogram: lengths over 254

int NumberZeros(uint32_t v)
{
    int z = 0;
    while (uint64_t(v) + 4 >= (uint64_t(1) << (z + 3)))
        ++z;
    return z;
}

int NumberBits(uint32_t v)
{
    return 2 * NumberZeros(v) + 3;
}

// Packs bits most significant first into a buffer of fixed size; remembers an overflow.
class HuffBitWriter
{
  public:
    HuffBitWriter(unsigned char *destination, unsigned size) : mDestination(destination), mSize(size) {}

    void Put(uint32_t value, int count) // count 0 to 32
    {
        if (count == 0)
            return;
        uint64_t mask = (uint64_t(1) << count) - 1;
        mAccumulator = (mAccumulator << count) | (value & mask);
        mBits += count;
        while (mBits >= 8)
        {
            mBits -= 8;
            Emit(static_cast<unsigned char>(mAccumulator >> mBits));
        }
    }

    void PutNumber(uint32_t v)
    {
        int z = NumberZeros(v);
        Put(1, z + 1);
        Put(static_cast<uint32_t>(uint64_t(v) + 4 - (uint64_t(1) << (z + 2))), z + 2);
    }

    // Pads the last byte with zeros; answers the bytes written, 0 after an overflow.
    unsigned Finish()
    {
        if (mBits > 0)
            Put(0, 8 - mBits);
        return mOverflow ? 0 : mPosition;
    }

  private:
    void Emit(unsigned char byte)
    {
        if (mPosition < mSize)
            mDestination[mPosition++] = byte;
        else
            mOverflow = true;
    }

    unsigned char *mDestination;
    unsigned mSize;
    unsigned mPosition = 0;
    uint64_t mAccumulator = 0;
    int mBits = 0;
    bool mOverflow = false;
};

// Reads bits most significant first: a word at a time while a whole word of the stream is left,
// byte by byte in its last bytes. Past the end it reads zeros and counts them, so that a stream
// read too far is told apart afterwards; it never loads a byte past the end.
class HuffBitReader
{
  public:
    HuffBitReader(const unsigned char *stream, unsigned size) : mIn(stream), mEnd(stream + size) {}

    bool CanRefillFast() const { return mEnd - mIn >= 8; }
    // At least 56 bits are then buffered. Only while CanRefillFast().
    void RefillFast()
    {
        uint64_t word;
        memcpy(&word, mIn, sizeof(word));
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        mBuffer |= word >> mBits;
        mIn += (63 - mBits) >> 3;
        mBits |= 56;
    }
    // At least 56 bits are then buffered, zeros past the end.
    void Refill()
    {
        if (CanRefillFast())
        {
            RefillFast();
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
// The HUFF encoder's work area.
struct HuffEncodeContext
{
    uint32_t ByteCount[256];    // bytes outside runs
    uint32_t RunHistogram[256]; // by run length, lengths over 254 in the last bucket
    uint64_t Frequency[256];
    int CodeLength[256];
    uint32_t Code[256];
    unsigned char Symbols[256]; // canonical order
    int NumSymbols;
    uint32_t LengthCount[HUFF_MAX_STREAM_CODE_LENGTH + 1];
    int MaxLength;
    int Escape;
    // Tree building: leaves first, then inner nodes in the order they are made.
    uint64_t NodeWeight[511];
    int NodeParent[511];
    int NodeSymbol[256];
};

// Calls visit(byte, 0) for each plain byte and visit(byte, k) for each run of k repeats of the
// byte before it. A run starts at a byte equal to its predecessor and ends before the first byte
// that differs, the last byte of the data, or the 30001st byte after its start; that byte is plain.
template <typename F>
void HuffScanRuns(const unsigned char *source, unsigned length, F &&visit)
{
    unsigned i = 0;
    while (i < length)
    {
        if (i > 0 && i + 1 < length && source[i] == source[i - 1])
        {
            unsigned j = i + 1;
            while (j + 1 < length && j - i < HUFF_MAX_RUN && source[j] == source[i])
                ++j;
            visit(source[i], j - i);
            visit(source[j], 0u);
            i = j + 1;
        }
        else
        {
            visit(source[i], 0u);
            ++i;
        }
    }
}

void SortLeaves(int *order, int count, const uint64_t *weight)
{
    // Insertion sort by weight, then byte value: at most 256 leaves.
    for (int i = 1; i < count; ++i)
    {
        int v = order[i];
        int j = i - 1;
        while (j >= 0 && weight[order[j]] > weight[v])
        {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = v;
    }
}

// Code lengths from Frequency by repeatedly merging the two lightest nodes (two queues: sorted
// leaves, and inner nodes, which are made in order of weight). Two symbols at least get a code.
void BuildCodeLengths(HuffEncodeContext &c)
{
    int order[256];
    int leaves = 0;
    for (int v = 0; v < 256; ++v)
        if (c.Frequency[v] > 0)
            order[leaves++] = v;
    if (leaves < 2)
    {
        // A single symbol still needs a one-bit code: pair it with an unused value.
        int spare = (c.Escape + 1) & 0xFF;
        if (leaves == 1 && order[0] == spare)
            spare = (spare + 1) & 0xFF;
        order[leaves++] = spare;
        if (leaves < 2)
            order[leaves++] = (spare + 1) & 0xFF;
    }
    SortLeaves(order, leaves, c.Frequency);
    for (int i = 0; i < leaves; ++i)
    {
        c.NodeSymbol[i] = order[i];
        c.NodeWeight[i] = c.Frequency[order[i]];
    }
    int nextLeaf = 0;
    int nextInner = leaves;
    int made = leaves;
    auto takeLightest = [&]()
    {
        if (nextLeaf < leaves && (nextInner == made || c.NodeWeight[nextLeaf] <= c.NodeWeight[nextInner]))
            return nextLeaf++;
        return nextInner++;
    };
    while (made < 2 * leaves - 1)
    {
        int a = takeLightest();
        int b = takeLightest();
        c.NodeWeight[made] = c.NodeWeight[a] + c.NodeWeight[b];
        c.NodeParent[a] = made;
        c.NodeParent[b] = made;
        ++made;
    }
    int depth[511];
    depth[made - 1] = 0;
    for (int n = made - 2; n >= 0; --n)
        depth[n] = depth[c.NodeParent[n]] + 1;
    for (int v = 0; v < 256; ++v)
        c.CodeLength[v] = 0;
    for (int i = 0; i < leaves; ++i)
        c.CodeLength[c.NodeSymbol[i]] = depth[i];
}

// Moves codes up until none is longer than 15 bits; the code stays complete.
void LimitCodeLengths(HuffEncodeContext &c)
{
    for (;;)
    {
        int longest = 0;
        for (int v = 0; v < 256; ++v)
            if (c.CodeLength[v] > longest)
                longest = c.CodeLength[v];
        if (longest <= HUFF_MAX_CODE_LENGTH)
            return;
        int e = -1;
        int d = -1;
        for (int v = 0; v < 256; ++v)
            if (c.CodeLength[v] == longest)
            {
                d = e;
                e = v;
            }
        int j = -1;
        for (int v = 0; v < 256; ++v)
            if (c.CodeLength[v] > 0 && c.CodeLength[v] < HUFF_MAX_CODE_LENGTH &&
                (j < 0 || c.CodeLength[v] > c.CodeLength[j]))
                j = v;
        c.CodeLength[j] += 1;
        c.CodeLength[e] = c.CodeLength[j];
        c.CodeLength[d] -= 1;
    }
}

void AssignCanonicalCodes(HuffEncodeContext &c)
{
    memset(c.LengthCount, 0, sizeof(c.LengthCount));
    c.NumSymbols = 0;
    c.MaxLength = 0;
    uint32_t code = 0;
    for (int l = 1; l <= HUFF_MAX_CODE_LENGTH; ++l)
    {
        for (int v = 0; v < 256; ++v)
            if (c.CodeLength[v] == l)
            {
                c.Symbols[c.NumSymbols++] = static_cast<unsigned char>(v);
                c.Code[v] = code++;
                c.LengthCount[l]++;
                c.MaxLength = l;
            }
        code <<= 1;
    }
}

int PlainBits(const HuffEncodeContext &c, int byte)
{
    return byte == c.Escape ? c.CodeLength[c.Escape] + HUFF_LITERAL_BITS : c.CodeLength[byte];
}

bool RunIsPlain(const HuffEncodeContext &c, int byte, unsigned k)
{
    uint64_t plain = uint64_t(k) * unsigned(PlainBits(c, byte));
    uint64_t escaped = unsigned(c.CodeLength[c.Escape] + NumberBits(k));
    return plain <= escaped;
}

void CountBytes(HuffEncodeContext &c, const unsigned char *source, unsigned length)
{
    memset(c.ByteCount, 0, sizeof(c.ByteCount));
    memset(c.RunHistogram, 0, sizeof(c.RunHistogram));
    HuffScanRuns(source, length,
                 [&](unsigned char byte, unsigned k)
                 {
                     if (k == 0)
                         c.ByteCount[byte]++;
                     else
                         c.RunHistogram[k < unsigned(HUFF_LONG_RUN_BUCKET) ? k : HUFF_LONG_RUN_BUCKET]++;
                 });
}

// The first value of the longest stretch of values that never occur (the last of equals); when
// all occur, the least frequent (the first of equals).
void ChooseEscape(HuffEncodeContext &c)
{
    int best = 0;
    int escape = -1;
    int start = 0;
    int stretch = 0;
    for (int v = 0; v <= 256; ++v)
    {
        if (v < 256 && c.ByteCount[v] == 0)
        {
            if (stretch++ == 0)
                start = v;
            continue;
        }
        if (stretch > 0 && stretch >= best)
        {
            best = stretch;
            escape = start;
        }
        stretch = 0;
    }
    if (escape < 0)
    {
        escape = 0;
        for (int v = 1; v < 256; ++v)
            if (c.ByteCount[v] < c.ByteCount[escape])
                escape = v;
    }
    c.Escape = escape;
}

// Counts with the run decisions that the first code lengths give, and the end mark.
void CountSymbols(HuffEncodeContext &c, const unsigned char *source, unsigned length)
{
    uint64_t escapes = 1;
    for (int v = 0; v < 256; ++v)
        c.Frequency[v] = 0;
    HuffScanRuns(source, length,
                 [&](unsigned char byte, unsigned k)
                 {
                     unsigned plain = k == 0 ? 1 : (RunIsPlain(c, byte, k) ? k : 0);
                     if (byte == c.Escape)
                         escapes += plain;
                     else
                         c.Frequency[byte] += plain;
                     if (plain == 0)
                         escapes++;
                 });
    c.Frequency[c.Escape] = escapes;
}

void WriteStream(const HuffEncodeContext &c, HuffBitWriter &w, const unsigned char *source, unsigned length)
{
    bool wide = length >= HUFF_WIDE_LENGTH;
    w.Put(HUFF_TYPE | (wide ? HUFF_TYPE_WIDE_SIZES : 0), 16);
    w.Put(length, wide ? 32 : 24);
    w.Put(unsigned(c.Escape), 8);
    for (int l = 1; l <= c.MaxLength; ++l)
        w.PutNumber(c.LengthCount[l]);
    bool listed[256] = {};
    int previous = 255;
    for (int s = 0; s < c.NumSymbols; ++s)
    {
        int symbol = c.Symbols[s];
        uint32_t k = 0;
        for (int v = (previous + 1) & 0xFF; v != symbol; v = (v + 1) & 0xFF)
            if (!listed[v])
                ++k;
        w.PutNumber(k);
        listed[symbol] = true;
        previous = symbol;
    }
    const int escapeLength = c.CodeLength[c.Escape];
    const uint32_t escapeCode = c.Code[c.Escape];
    auto putByte = [&](unsigned char byte)
    {
        if (byte == c.Escape)
        {
            w.Put(escapeCode, escapeLength);
            w.PutNumber(0);
            w.Put(0, 1);
            w.Put(byte, 8);
        }
        else
        {
            w.Put(c.Code[byte], c.CodeLength[byte]);
        }
    };
    HuffScanRuns(source, length,
                 [&](unsigned char byte, unsigned k)
                 {
                     if (k == 0)
                     {
                         putByte(byte);
                     }
                     else if (RunIsPlain(c, byte, k))
                     {
                         for (unsigned n = 0; n < k; ++n)
                             putByte(byte);
                     }
                     else
                     {
                         w.Put(escapeCode, escapeLength);
                         w.PutNumber(k);
                     }
                 });
    w.Put(escapeCode, escapeLength);
    w.PutNumber(0);
    w.Put(1, 1);
    w.Put(0, 7);
}

// Decoding tables. The lookup is indexed by the next HUFF_LOOKUP_BITS bits: an entry gives one
// or two plain bytes whose codes both lie in those bits, or a run (the escape and a number
// n > 0 that fit), or the escape alone, or marks a code longer than the lookup. Longer codes
// use, per length, the left-justified 16-bit upper bound of its codes and the offset from a
// code to its place in the symbol list.
constexpr int HUFF_LOOKUP_BITS = 11;
constexpr unsigned HUFF_LOOKUP_SIZE = 1u << HUFF_LOOKUP_BITS;
// Four entries must fit the 56 bits of a refill, and a run entry's n a byte.
static_assert(HUFF_LOOKUP_BITS <= 13, "lookup too wide");

struct HuffDecodeTables
{
    enum Kind : unsigned char
    {
        ONE, // so the bytes an entry gives are Kind + 1
        TWO,
        RUN,
        ESCAPE,
        LONGER
    };
    // One word, so that an entry is loaded and taken apart in registers: bits 0-5 the bits the
    // whole entry takes (first, so that it serves as a shift count as it stands), 8-11 the bits
    // of the first code alone (the escape's for RUN), 12-15 the kind, 16-31 the bytes (RUN: n).
    struct Entry
    {
        uint32_t Word;

        static Entry Make(unsigned kind, unsigned length, unsigned first, unsigned symbol0, unsigned symbol1 = 0)
        {
            return Entry{length | first << 8 | kind << 12 | symbol0 << 16 | symbol1 << 24};
        }
        unsigned Length() const { return Word & 0x3F; }
        unsigned First() const { return (Word >> 8) & 0x0F; }
        unsigned Kind() const { return (Word >> 12) & 0x0F; }
        unsigned Symbol0() const { return (Word >> 16) & 0xFF; }
        uint16_t Symbols() const { return static_cast<uint16_t>(Word >> 16); }
    };
    Entry Lookup[HUFF_LOOKUP_SIZE];
    uint32_t UpperBound[HUFF_MAX_STREAM_CODE_LENGTH + 1];
    int Offset[HUFF_MAX_STREAM_CODE_LENGTH + 1];
    unsigned char Symbols[256];
    int NumSymbols;
    int Escape;
};

// The number that starts at the top of a lookup index after skip bits, when it lies wholly in
// the index: its value and the bits it takes; else 0 bits.
int NumberInIndex(uint32_t index, int skip, uint32_t *v)
{
    const int left = HUFF_LOOKUP_BITS - skip;
    uint32_t bits = (index << skip) & (HUFF_LOOKUP_SIZE - 1);
    int z = 0;
    while (z < left && (bits & (HUFF_LOOKUP_SIZE >> (1 + z))) == 0)
        ++z;
    int total = 2 * z + 3;
    if (total > left)
        return 0;
    uint32_t x = (bits >> (HUFF_LOOKUP_BITS - total)) & ((1u << (z + 2)) - 1);
    *v = (1u << (z + 2)) - 4 + x;
    return total;
}

// Reads the code-length counts and the symbol list and builds the tables.
bool ReadTables(HuffBitReader &r, HuffDecodeTables &t)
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

    // One code per index first; then pairs and runs, read from the first code of other entries
    // (which their first byte, First and a plain or escape kind still give after their own change).
    for (Entry &e : t.Lookup)
        e = Entry::Make(HuffDecodeTables::LONGER, 0, 0, 0);
    uint32_t code = 0;
    int index = 0;
    for (int l = 1; l <= HUFF_MAX_STREAM_CODE_LENGTH; ++l)
    {
        t.Offset[l] = static_cast<int>(code) - index;
        for (uint32_t n = 0; n < count[l]; ++n, ++code, ++index)
        {
            if (l > HUFF_LOOKUP_BITS)
                continue;
            unsigned char symbol = t.Symbols[index];
            unsigned char kind = symbol == t.Escape ? HuffDecodeTables::ESCAPE : HuffDecodeTables::ONE;
            unsigned char length = static_cast<unsigned char>(l);
            for (uint32_t e = code << (HUFF_LOOKUP_BITS - l); e < (code + 1) << (HUFF_LOOKUP_BITS - l); ++e)
                t.Lookup[e] = Entry::Make(kind, length, length, symbol);
        }
        t.UpperBound[l] = l <= maxLength ? code << (16 - l) : 0x10000u;
        code <<= 1;
    }
    for (uint32_t i = 0; i < HUFF_LOOKUP_SIZE; ++i)
    {
        Entry &e = t.Lookup[i];
        if (e.Kind() == HuffDecodeTables::ONE && e.First() < HUFF_LOOKUP_BITS)
        {
            Entry second = t.Lookup[(i << e.First()) & (HUFF_LOOKUP_SIZE - 1)];
            if (second.Kind() <= HuffDecodeTables::TWO && e.First() + second.First() <= HUFF_LOOKUP_BITS)
                e = Entry::Make(HuffDecodeTables::TWO, e.First() + second.First(), e.First(), e.Symbol0(),
                                second.Symbol0());
        }
        else if (e.Kind() == HuffDecodeTables::ESCAPE)
        {
            uint32_t n;
            int bits = NumberInIndex(i, int(e.First()), &n);
            if (bits > 0 && n > 0) // n = 0 still needs bits of its own: end mark or literal
                e = Entry::Make(HuffDecodeTables::RUN, e.First() + unsigned(bits), e.First(), n);
        }
    }
    return true;
}

void ApplyFilter(unsigned filter, unsigned char *data, unsigned size)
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

// n repeats of the byte before out; the caller has checked that they fit before end.
inline void FillRun(unsigned char *out, const unsigned char *end, uint32_t n)
{
    if (n <= 16 && end - out >= 16)
    {
        uint64_t pattern = out[-1] * 0x0101010101010101ull;
        memcpy(out, &pattern, 8);
        memcpy(out + 8, &pattern, 8);
        return;
    }
    memset(out, out[-1], n);
}

// A code longer than the lookup: answers its symbol, or -1 when it lies outside the list.
// Needs 16 bits buffered.
inline int LongCode(HuffBitReader &r, const HuffDecodeTables &t)
{
    uint32_t bits = r.Peek(16);
    int l = HUFF_LOOKUP_BITS + 1;
    while (bits >= t.UpperBound[l])
        ++l;
    int index = static_cast<int>(bits >> (16 - l)) - t.Offset[l];
    if (index < 0 || index >= t.NumSymbols)
        return -1;
    r.Skip(l);
    return t.Symbols[index];
}

enum class HuffEscaped
{
    MORE,
    END,
    DAMAGED
};

// What follows an escape code: a run, the end mark or a literal.
inline HuffEscaped DecodeEscaped(HuffBitReader &r, const unsigned char *destination, unsigned char *&out,
                                 const unsigned char *end)
{
    uint32_t n;
    if (!r.ReadNumber(&n))
        return HuffEscaped::DAMAGED;
    if (n > 0)
    {
        if (out == destination || n > unsigned(end - out))
            return HuffEscaped::DAMAGED; // a run needs a byte before it and room after it
        FillRun(out, end, n);
        out += n;
        return HuffEscaped::MORE;
    }
    if (r.Read(1) == 1)
        return HuffEscaped::END;
    if (out == end)
        return HuffEscaped::DAMAGED;
    *out++ = static_cast<unsigned char>(r.Read(8));
    return HuffEscaped::MORE;
}

// Bytes an unchecked round of the fast loop may write: four entries of two bytes.
constexpr ptrdiff_t HUFF_FAST_ROOM = 8;

// The code stream up to the end mark; false on damage.
// The reader is taken by value, so that its state stays in registers.
bool DecodeSymbols(HuffBitReader r, const HuffDecodeTables &t, unsigned char *destination, unsigned size)
{
    using Entry = HuffDecodeTables::Entry;
    unsigned char *out = destination;
    unsigned char *const end = destination + size;
    HuffEscaped escaped;
    for (;;)
    {
        // While whole words are left in the stream and room in the destination: up to four
        // entries per refill (at most 44 of the 56 bits), unchecked but for the room above.
        while (r.CanRefillFast() && end - out >= HUFF_FAST_ROOM)
        {
            r.RefillFast();
            Entry e = t.Lookup[r.Peek(HUFF_LOOKUP_BITS)];
            int round = 0;
            for (; round < 4 && e.Kind() <= HuffDecodeTables::TWO; ++round)
            {
                uint16_t bytes = e.Symbols();
                memcpy(out, &bytes, 2); // the second byte is overwritten when it is not the entry's
                out += e.Kind() + 1;
                r.Skip(int(e.Length()));
                e = t.Lookup[r.Peek(HUFF_LOOKUP_BITS)];
            }
            if (round == 4)
                continue; // refill before the next entry
            // After at most three entries at least 23 bits are left, enough for a run entry or a long code.
            if (e.Kind() == HuffDecodeTables::RUN)
            {
                uint32_t n = e.Symbol0();
                if (out == destination || n > unsigned(end - out))
                    return false;
                r.Skip(int(e.Length()));
                FillRun(out, end, n);
                out += n;
                continue;
            }
            if (e.Kind() == HuffDecodeTables::LONGER)
            {
                int symbol = LongCode(r, t);
                if (symbol < 0)
                    return false;
                if (symbol != t.Escape)
                {
                    *out++ = static_cast<unsigned char>(symbol); // within the room checked
                    continue;
                }
            }
            else
            {
                r.Skip(int(e.First()));
            }
            escaped = DecodeEscaped(r, destination, out, end);
            if (escaped == HuffEscaped::DAMAGED)
                return false;
            if (escaped == HuffEscaped::END)
                return !r.PastEnd() && out == end;
        }

        // The stream's last bytes or the destination's last bytes: one code at a time, checked.
        r.Refill();
        if (r.SurelyPastEnd())
            return false;
        {
            Entry e = t.Lookup[r.Peek(HUFF_LOOKUP_BITS)];
            if (e.Kind() <= HuffDecodeTables::TWO)
            {
                if (out == end)
                    return false;
                *out++ = static_cast<unsigned char>(e.Symbol0());
                r.Skip(int(e.First()));
                continue;
            }
            if (e.Kind() == HuffDecodeTables::LONGER)
            {
                int symbol = LongCode(r, t);
                if (symbol < 0)
                    return false;
                if (symbol != t.Escape)
                {
                    if (out == end)
                        return false;
                    *out++ = static_cast<unsigned char>(symbol);
                    continue;
                }
            }
            else
            {
                r.Skip(int(e.First())); // RUN or ESCAPE: the escape's code; the number is read below
            }
        }
        escaped = DecodeEscaped(r, destination, out, end);
        if (escaped == HuffEscaped::DAMAGED)
            return false;
        if (escaped == HuffEscaped::END)
            return !r.PastEnd() && out == end;
    }
}
} // namespace

int HUFF_encode(unsigned char *destination, unsigned destinationSize, const unsigned char *source, unsigned length)
{
    if (length > LZ_MAX_COMPRESS_LENGTH)
        return 0;
    std::unique_ptr<HuffEncodeContext> context(new HuffEncodeContext);
    HuffEncodeContext &c = *context;
    CountBytes(c, source, length);
    ChooseEscape(c);
    uint32_t longRuns = c.RunHistogram[HUFF_LONG_RUN_BUCKET];
    for (int v = 0; v < 256; ++v)
        c.Frequency[v] = c.ByteCount[v];
    c.Frequency[c.Escape] += longRuns > 0 ? longRuns : 1;
    BuildCodeLengths(c);
    CountSymbols(c, source, length);
    BuildCodeLengths(c);
    LimitCodeLengths(c);
    AssignCanonicalCodes(c);
    HuffBitWriter w(destination, destinationSize < unsigned(INT_MAX) ? destinationSize : unsigned(INT_MAX));
    WriteStream(c, w, source, length);
    return static_cast<int>(w.Finish());
}

int HUFF_decode(unsigned char *destination, unsigned destinationSize, const unsigned char *stream, unsigned streamSize)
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
    HuffDecodeTables tables; // about 8.5 KB, on the stack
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

int HUFFCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize)
{
    if (length > LZ_MAX_COMPRESS_LENGTH || destinationSize <= unsigned(LZ_HEADER_SIZE))
        return 0;
    int stream = HUFF_encode(destination + LZ_HEADER_SIZE, destinationSize - LZ_HEADER_SIZE, source, length);
    if (stream <= 0)
        return 0;
    LZWriteHeader(destination,
                  LZHeader{LZ_ID_HUFF, LZ_VERSION_HUFF, LZ_HEADER_SIZE, 0, length, static_cast<uint32_t>(stream)});
    return stream + LZ_HEADER_SIZE;
}

int HUFFDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                   unsigned destinationSize)
{
    LZOpenedContainer c;
    int answer;
    if (!LZOpenContainer(container, containerSize, destination, destinationSize, LZ_ID_HUFF, LZ_VERSION_HUFF,
                         LZDataExtent::CompressedAfterHeader, 0, &c, &answer))
        return answer;
    int produced = HUFF_decode(destination, c.Header.UncompressedSize, c.Data, unsigned(c.End - c.Data));
    if (produced != static_cast<int>(c.Header.UncompressedSize))
        return LZ_ERROR_DAMAGED; // the stream disagrees with its container
    return produced;
}
