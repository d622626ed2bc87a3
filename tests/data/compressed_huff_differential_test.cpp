// The table-driven HUFF decoder against the decoder it replaced (compressed_huff_reference.h):
// random valid streams, from the encoder and from a writer that reaches every corner of the
// format the encoder leaves out (16-bit codes, filters, wide and extra sizes, long runs, escape
// literals), and the same streams damaged, give the same answers and the same bytes.
#include "compressed_huff_reference.h"
#include "compressed_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace lztest;

namespace
{
// Bits most significant first.
class BitString
{
  public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (mBits % 8 == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() |= static_cast<unsigned char>(0x80 >> (mBits % 8));
            ++mBits;
        }
    }
    void PutNumber(uint32_t v)
    {
        int z = 0;
        while (uint64_t(v) + 4 >= (uint64_t(1) << (z + 3)))
            ++z;
        Put(1, z + 1);
        Put(static_cast<uint32_t>(uint64_t(v) + 4 - (uint64_t(1) << (z + 2))), z + 2);
    }
    const Bytes &Data() const { return mBytes; }

  private:
    Bytes mBytes;
    size_t mBits = 0;
};

struct RandomStream
{
    Bytes Stream;
    Bytes Data;     // what it decodes to
    bool Decodable; // false when the escape has no code, so the stream cannot end
};

// A stream over a random complete code of up to 16 bits, with every kind of token.
RandomStream MakeRandomStream(std::mt19937 &rng)
{
    // Code lengths by splitting leaves, now a random one, now the deepest (long codes).
    unsigned symbols = rng() % 4 == 0 ? 2 + rng() % 255 : 2 + rng() % 24;
    std::vector<int> depth = {0};
    while (depth.size() < symbols)
    {
        size_t pick = rng() % depth.size();
        if (rng() % 3 == 0)
            pick = size_t(std::max_element(depth.begin(), depth.end()) - depth.begin());
        if (depth[pick] == 16)
            pick = size_t(std::min_element(depth.begin(), depth.end()) - depth.begin());
        if (depth[pick] == 16)
            break;
        depth[pick]++;
        depth.push_back(depth[pick]);
    }
    std::sort(depth.begin(), depth.end());
    int values[256];
    for (int v = 0; v < 256; ++v)
        values[v] = v;
    std::shuffle(values, values + 256, rng);
    const size_t n = depth.size();
    // The list: by length, within a length in the order drawn; canonical codes follow it.
    std::vector<uint32_t> code(n);
    uint32_t next = 0;
    int maxLength = depth.back();
    uint32_t count[17] = {};
    for (size_t s = 0, l = 1; l <= size_t(maxLength); ++l)
    {
        for (; s < n && depth[s] == int(l); ++s, ++next)
        {
            code[s] = next;
            count[l]++;
        }
        next <<= 1;
    }
    int escapeSymbol = rng() % 20 == 0 && n < 256 ? -1 : int(rng() % n);
    int escape = escapeSymbol >= 0 ? values[escapeSymbol] : values[n]; // values[n] has no code

    unsigned filter = (0x30 + 2 * (rng() % 3));
    bool wide = rng() % 4 == 0;
    bool extra = rng() % 4 == 0;
    unsigned type = (filter << 8) | 0xFB | (wide ? 0x8000 : 0) | (extra ? 0x0100 : 0);

    // Tokens, and the bytes they stand for before the filter.
    size_t target = rng() % 10 == 0 ? rng() % 40000 : rng() % 3000;
    // Pieces of bits (value, count; count -1: a number), written once the size is known.
    std::vector<std::pair<uint32_t, int>> body;
    Bytes plain;
    auto putEscape = [&]() { body.push_back({code[size_t(escapeSymbol)], depth[size_t(escapeSymbol)]}); };
    auto putNumber = [&](uint32_t v) { body.push_back({v, -1}); };
    while (plain.size() < target)
    {
        unsigned what = rng() % 16;
        if (escapeSymbol >= 0 && what == 0 && !plain.empty())
        {
            size_t left = target - plain.size();
            uint32_t limit = rng() % 4 == 0 ? 40000 : (rng() % 2 ? 300 : 20);
            uint32_t k = 1 + uint32_t(rng() % std::min<size_t>(left, limit));
            putEscape();
            putNumber(k);
            plain.insert(plain.end(), k, plain.back());
        }
        else if (escapeSymbol >= 0 && what == 1)
        {
            unsigned char literal = static_cast<unsigned char>(rng() % 3 == 0 ? escape : rng());
            putEscape();
            putNumber(0);
            body.push_back({0, 1});
            body.push_back({literal, 8});
            plain.push_back(literal);
        }
        else
        {
            size_t s = rng() % n;
            if (int(s) == escapeSymbol)
                s = (s + 1) % n;
            body.push_back({code[s], depth[s]});
            plain.push_back(static_cast<unsigned char>(values[s]));
        }
    }
    if (escapeSymbol >= 0)
    {
        putEscape();
        putNumber(0);
        body.push_back({1, 1});
    }

    BitString stream;
    int sizeBits = wide ? 32 : 24;
    stream.Put(type, 16);
    if (extra)
        stream.Put(rng(), sizeBits);
    stream.Put(uint32_t(plain.size()), sizeBits);
    stream.Put(unsigned(escape), 8);
    for (int l = 1; l <= maxLength; ++l)
        stream.PutNumber(count[l]);
    bool listed[256] = {};
    int previous = 255;
    for (size_t s = 0; s < n; ++s)
    {
        uint32_t k = 0;
        for (int v = (previous + 1) & 0xFF; v != values[s]; v = (v + 1) & 0xFF)
            if (!listed[v])
                ++k;
        stream.PutNumber(k);
        listed[values[s]] = true;
        previous = values[s];
    }
    for (const auto &[value, bits] : body)
        if (bits < 0)
            stream.PutNumber(value);
        else
            stream.Put(value, bits);
    RandomStream r;
    r.Stream = stream.Data();
    if (rng() % 8 == 0)
        r.Stream.insert(r.Stream.end(), rng() % 16, static_cast<unsigned char>(rng())); // ignored tail
    r.Decodable = escapeSymbol >= 0;
    r.Data = plain;
    if (filter != 0x30)
    {
        unsigned char s1 = 0, s2 = 0;
        for (unsigned char &b : r.Data)
        {
            s1 = static_cast<unsigned char>(s1 + b);
            s2 = static_cast<unsigned char>(s2 + s1);
            b = filter == 0x32 ? s1 : s2;
        }
    }
    return r;
}

// Both decoders over the same exactly sized buffers: the same answer, and on success the same
// bytes. Answers the new decoder's result.
int DecodeBoth(const Bytes &stream, unsigned destinationSize, Bytes *decoded = nullptr)
{
    ExactBuffer source(stream.data(), stream.size());
    ExactBuffer fast(destinationSize);
    ExactBuffer reference(destinationSize);
    int got = HUFF_decode(fast.data(), fast.size(), source.data(), source.size());
    int want = huffref::HuffReferenceDecode(reference.data(), reference.size(), source.data(), source.size());
    EXPECT_EQ(got, want);
    if (got == want && got > 0)
    {
        EXPECT_EQ(fast.Take(size_t(got)), reference.Take(size_t(got)));
    }
    if (decoded != nullptr)
        *decoded = fast.Take(got > 0 ? size_t(got) : 0);
    return got;
}

// The same over whole containers.
int DecompressBoth(const Bytes &container, unsigned destinationSize)
{
    ExactBuffer source(container.data(), container.size());
    ExactBuffer fast(destinationSize);
    ExactBuffer reference(destinationSize);
    int got = HUFFDecompress(source.data(), source.size(), fast.data(), fast.size());
    int want = huffref::HuffReferenceDecompress(source.data(), source.size(), reference.data(), reference.size());
    EXPECT_EQ(got, want);
    if (got == want && got > 0)
    {
        EXPECT_EQ(fast.Take(size_t(got)), reference.Take(size_t(got)));
    }
    return got;
}

// Truncations, bit flips and overwritten bytes of a good stream.
void DamageBoth(const Bytes &stream, size_t size, std::mt19937 &rng)
{
    Bytes cut(stream.begin(), stream.begin() + ptrdiff_t(rng() % (stream.size() + 1)));
    DecodeBoth(cut, unsigned(size));
    Bytes flipped = stream;
    for (unsigned flips = 1 + rng() % 3; flips > 0; --flips)
        flipped[rng() % flipped.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
    DecodeBoth(flipped, unsigned(size));
    Bytes overwritten = stream;
    size_t at = rng() % overwritten.size();
    for (size_t i = at; i < overwritten.size() && i < at + 1 + rng() % 8; ++i)
        overwritten[i] = static_cast<unsigned char>(rng());
    DecodeBoth(overwritten, unsigned(size));
}
} // namespace

TEST(HUFFDifferential, RandomStreamsOfEveryKindDecodeAlike)
{
    std::mt19937 rng(2105);
    int decodable = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        RandomStream r = MakeRandomStream(rng);
        const unsigned size = unsigned(r.Data.size());
        Bytes decoded;
        int result = DecodeBoth(r.Stream, size, &decoded);
        if (r.Decodable)
        {
            ++decodable;
            ASSERT_EQ(result, int(size));
            ASSERT_EQ(decoded, r.Data);
        }
        else
        {
            EXPECT_EQ(result, LZ_ERROR_DAMAGED);
        }
        // A destination one byte short, or one byte too long for the size the header gives.
        if (size > 0)
        {
            EXPECT_EQ(DecodeBoth(r.Stream, size - 1), LZ_ERROR_DESTINATION_SIZE);
        }
        DecodeBoth(r.Stream, size + 1);
        // A container whose header disagrees with the stream's size by one byte either way.
        DecompressBoth(HuffContainer(r.Stream, size + 1), size + 1);
        if (size > 0)
            DecompressBoth(HuffContainer(r.Stream, size - 1), size - 1);
        if (!r.Stream.empty())
            DamageBoth(r.Stream, size, rng);
    }
    EXPECT_GT(decodable, 2500); // the writer mostly makes streams that end
}

TEST(HUFFDifferential, EncodedDataOfEveryShapeDecodesAlike)
{
    std::mt19937 rng(2106);
    for (int trial = 0; trial < 1500; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        size_t n = rng() % 8 == 0 ? rng() % 30000 : rng() % 2000;
        unsigned alphabet = 1 + rng() % 256;
        unsigned runChance = rng() % 4; // in 8
        Bytes data;
        while (data.size() < n)
        {
            if (!data.empty() && rng() % 8 < runChance)
                data.insert(data.end(), 1 + rng() % (rng() % 4 == 0 ? 2000 : 12), data.back());
            else
                data.push_back(static_cast<unsigned char>(rng() % alphabet));
        }
        data.resize(n);
        Bytes container = Encode(HUFFCompress, data, 1024);
        ASSERT_FALSE(container.empty());
        EXPECT_EQ(DecompressBoth(container, unsigned(n)), int(n));
        Bytes stream(container.begin() + LZ_HEADER_SIZE, container.end());
        Bytes decoded;
        ASSERT_EQ(DecodeBoth(stream, unsigned(n), &decoded), int(n));
        ASSERT_EQ(decoded, data);
        DamageBoth(stream, n, rng);
        Bytes cut(container.begin(), container.begin() + ptrdiff_t(rng() % container.size()));
        DecompressBoth(cut, unsigned(n));
    }
}
