// JDLZ: LZ77 with near references (distance 1-16, length 3-4098) and far references (distance
// 17-2064, length 3-34). A type-flag byte says literal (0) or reference (1) for the next 8 tokens,
// a match-flag byte says near (1) or far (0) for the next 8 references; each new flag byte follows
// the token that used up the previous one, type flags first.
#include "data/compressed_container.h"

#include "data/compressed_codec.h"

#include <cstring>
#include <memory>

namespace
{
constexpr int JLZ_HEADER_SIZE = LZ_HEADER_SIZE + 2; // both first flag bytes
constexpr int JLZ_MIN_MATCH = 3;
constexpr int JLZ_MAX_NEAR_LENGTH = 4098;
constexpr int JLZ_MAX_FAR_LENGTH = 34;
constexpr int JLZ_MAX_NEAR_DISTANCE = 16;
constexpr int JLZ_MAX_DISTANCE = 2064; // also the number of positions the encoder remembers
constexpr int JLZ_HASH_BUCKETS = 0x2000;

// One remembered position; each bucket is a doubly linked chain, newest first.
struct JLZHash
{
    unsigned Offset;
    int Bucket; // -1 while unused
    JLZHash *pPrev;
    JLZHash *pNext;
};

struct JLZHashPool
{
    JLZHash Entries[JLZ_MAX_DISTANCE];
    JLZHash *Heads[JLZ_HASH_BUCKETS];

    JLZHashPool()
    {
        for (JLZHash &e : Entries)
            e = JLZHash{0, -1, nullptr, nullptr};
        for (JLZHash *&h : Heads)
            h = nullptr;
    }

    static int Hash(const unsigned char *p)
    {
        return static_cast<int>((((unsigned(p[2]) << 8) ^ (unsigned(p[1]) << 4) ^ p[0]) * 0x9E5Fu) & 0x1FFFu);
    }

    // Position i takes entry i mod 2064, dropping the position it held (always its chain's oldest).
    void Insert(const unsigned char *source, unsigned i, unsigned length)
    {
        if (length - i < unsigned(JLZ_MIN_MATCH))
            return; // too close to the end to start a match
        JLZHash *e = &Entries[i % JLZ_MAX_DISTANCE];
        if (e->Bucket >= 0)
        {
            if (e->pPrev != nullptr)
                e->pPrev->pNext = e->pNext;
            else
                Heads[e->Bucket] = e->pNext;
            if (e->pNext != nullptr)
                e->pNext->pPrev = e->pPrev;
        }
        int bucket = Hash(source + i);
        e->Offset = i;
        e->Bucket = bucket;
        e->pPrev = nullptr;
        e->pNext = Heads[bucket];
        if (e->pNext != nullptr)
            e->pNext->pPrev = e;
        Heads[bucket] = e;
    }
};

// Gathers 8 flags into a byte, first flag in bit 0, and stores each full byte at the position
// reserved for it; the next output byte is then reserved for the following flag byte.
struct JLZFlagWriter
{
    unsigned Accumulator = 0xFF00;
    unsigned Position;

    bool Add(bool flag, unsigned char *destination, unsigned *out)
    {
        Accumulator >>= 1;
        if (!flag)
            Accumulator &= 0x7F7F;
        if ((Accumulator & 0xFF00) != 0)
            return false;
        destination[Position] = static_cast<unsigned char>(Accumulator);
        Accumulator = 0xFF00;
        Position = (*out)++;
        return true;
    }

    void Flush(unsigned char *destination)
    {
        while ((Accumulator & 0xFF00) != 0)
            Accumulator >>= 1;
        destination[Position] = static_cast<unsigned char>(Accumulator);
    }
};

unsigned MatchLength(const unsigned char *a, const unsigned char *b, unsigned limit)
{
    unsigned m = 0;
    while (m < limit && a[m] == b[m])
        ++m;
    return m;
}

struct JLZMatch
{
    unsigned Length = 0;
    unsigned Offset = 0;
};

JLZMatch FindMatch(const JLZHashPool &pool, const unsigned char *source, unsigned i, unsigned length)
{
    JLZMatch best;
    unsigned left = length - i;
    if (left < unsigned(JLZ_MIN_MATCH))
        return best;
    unsigned limit = left < unsigned(JLZ_MAX_NEAR_LENGTH) ? left : unsigned(JLZ_MAX_NEAR_LENGTH);
    for (const JLZHash *e = pool.Heads[JLZHashPool::Hash(source + i)]; e != nullptr; e = e->pNext)
    {
        unsigned m = MatchLength(source + e->Offset, source + i, limit);
        // A far reference holds at most 34 bytes: a long far match cannot beat a long near one.
        if (m > best.Length &&
            (m <= unsigned(JLZ_MAX_FAR_LENGTH) || i - e->Offset <= 15 || best.Length <= unsigned(JLZ_MAX_FAR_LENGTH)))
        {
            best.Length = m;
            best.Offset = e->Offset;
            if (m >= unsigned(JLZ_MAX_NEAR_LENGTH))
                break;
        }
    }
    return best;
}
} // namespace

int JLZCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize)
{
    if (length > LZ_MAX_COMPRESS_LENGTH || destinationSize < unsigned(JLZ_HEADER_SIZE))
        return 0;
    std::unique_ptr<JLZHashPool> pool(new JLZHashPool);
    JLZFlagWriter typeFlags{0xFF00, LZ_HEADER_SIZE};
    JLZFlagWriter matchFlags{0xFF00, LZ_HEADER_SIZE + 1};
    unsigned out = JLZ_HEADER_SIZE;
    unsigned i = 0;
    while (i < length)
    {
        JLZMatch match = FindMatch(*pool, source, i, length);
        bool literal = match.Length < unsigned(JLZ_MIN_MATCH);
        // A literal is 1 byte and may reserve a flag byte; a reference is 2 and may reserve both.
        if (destinationSize - out < (literal ? 2u : 4u))
            return 0;
        if (literal)
        {
            destination[out++] = source[i];
            pool->Insert(source, i, length);
            typeFlags.Add(false, destination, &out);
            ++i;
            continue;
        }
        unsigned d = i - match.Offset - 1;
        unsigned run = match.Length;
        bool near = d < unsigned(JLZ_MAX_NEAR_DISTANCE);
        if (near)
        {
            unsigned code = run - JLZ_MIN_MATCH;
            destination[out++] = static_cast<unsigned char>(((code >> 4) & 0xF0) | d);
            destination[out++] = static_cast<unsigned char>(code);
        }
        else
        {
            if (run > unsigned(JLZ_MAX_FAR_LENGTH))
                run = JLZ_MAX_FAR_LENGTH;
            unsigned code = d - JLZ_MAX_NEAR_DISTANCE;
            destination[out++] = static_cast<unsigned char>(((code >> 3) & 0xE0) | (run - JLZ_MIN_MATCH));
            destination[out++] = static_cast<unsigned char>(code);
        }
        typeFlags.Add(true, destination, &out);
        matchFlags.Add(near, destination, &out);
        for (unsigned k = 0; k < run; ++k)
            pool->Insert(source, i + k, length);
        i += run;
    }
    typeFlags.Flush(destination);
    matchFlags.Flush(destination);
    LZWriteHeader(destination, LZHeader{LZ_ID_JDLZ, LZ_VERSION_JDLZ, LZ_HEADER_SIZE, 0, length, out});
    return static_cast<int>(out);
}

int JLZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                  unsigned destinationSize)
{
    LZOpenedContainer c;
    int answer;
    if (!LZOpenContainer(container, containerSize, destination, destinationSize, LZ_ID_JDLZ, LZ_VERSION_JDLZ,
                         LZDataExtent::CompressedWhole, JLZ_HEADER_SIZE - LZ_HEADER_SIZE, &c, &answer))
        return answer;

    const unsigned char *in = c.Data;
    const unsigned char *end = c.End;
    unsigned char *out = destination;
    unsigned char *outEnd = destination + c.Header.UncompressedSize;
    unsigned typeFlags = *in++;
    unsigned matchFlags = *in++;
    int typeBits = 8;
    int matchBits = 8;
    while (in < end)
    {
        if ((typeFlags & 1) == 0)
        {
            unsigned char literal = *in++;
            if (out < outEnd)
                *out++ = literal; // a literal past the end is skipped
        }
        else
        {
            if (end - in < 2)
                return LZ_ERROR_DAMAGED;
            unsigned b0 = in[0];
            unsigned b1 = in[1];
            in += 2;
            unsigned distance;
            unsigned length;
            if (matchFlags & 1)
            {
                distance = (b0 & 0x0F) + 1;
                length = (((b0 & 0xF0) << 4) | b1) + JLZ_MIN_MATCH;
            }
            else
            {
                distance = ((b0 >> 5) << 8) + b1 + 17;
                length = (b0 & 0x1F) + JLZ_MIN_MATCH;
            }
            matchFlags >>= 1;
            --matchBits;
            if (distance > unsigned(out - destination) || length > unsigned(outEnd - out))
                return LZ_ERROR_DAMAGED;
            const unsigned char *from = out - distance;
            if (distance >= 8 && unsigned(outEnd - out) >= length + 8)
            {
                // Whole words: each reads only bytes already written, and the last may run up
                // to 7 bytes past the copy, still inside the destination.
                for (unsigned k = 0; k < length; k += 8)
                    memcpy(out + k, from + k, 8);
            }
            else if (distance >= length)
                memcpy(out, from, length);
            else
                for (unsigned k = 0; k < length; ++k)
                    out[k] = from[k]; // overlapping: repeats the last distance bytes
            out += length;
        }
        typeFlags >>= 1;
        if (--typeBits == 0 && in < end)
        {
            typeFlags = *in++;
            typeBits = 8;
        }
        if (matchBits == 0 && in < end)
        {
            matchFlags = *in++;
            matchBits = 8;
        }
    }
    if (out != outEnd)
        return LZ_ERROR_DAMAGED; // the stream ended early
    return static_cast<int>(c.Header.UncompressedSize);
}
