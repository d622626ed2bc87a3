// The HUFF codec: its worked cases, the stream's type bits and the damaged streams it refuses.
#include "compressed_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace lztest;

namespace
{
// Counts per code length of a HUFF stream with 24-bit sizes: answers the longest length.
int LongestCodeLength(const Bytes &stream)
{
    size_t bit = 6 * 8; // type, size, escape
    auto next = [&]() { return (stream[bit / 8] >> (7 - bit % 8)) & 1 ? (bit++, 1u) : (bit++, 0u); };
    auto number = [&]()
    {
        int z = 0;
        while (next() == 0)
            ++z;
        uint32_t x = 0;
        for (int i = 0; i < z + 2; ++i)
            x = (x << 1) | next();
        return (1u << (z + 2)) - 4 + x;
    };
    uint32_t space = 0;
    for (int l = 1; l <= 16; ++l)
    {
        space = 2 * space + number();
        if (space == (1u << l))
            return l;
    }
    return 0;
}

// The bits of a number: z zeros, a one, then v + 4 - 2^(z+2) in z + 2 bits.
std::string NumberCode(uint32_t v)
{
    int z = 0;
    while (v + 4 >= (1u << (z + 3)))
        ++z;
    std::string bits(size_t(z), '0');
    bits += '1';
    uint32_t x = v + 4 - (1u << (z + 2));
    for (int b = z + 1; b >= 0; --b)
        bits += ((x >> b) & 1) ? '1' : '0';
    return bits;
}

// A stream with 24-bit sizes, escape 0 and the bits given (tables, then codes).
Bytes HuffStream(uint32_t size, const char *bits)
{
    Bytes stream = {0x30, 0xFB};
    for (int shift = 16; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(size >> shift));
    stream.push_back(0x00);
    Bytes tail = Bits(bits);
    stream.insert(stream.end(), tail.begin(), tail.end());
    return stream;
}
} // namespace

TEST(HUFFFormat, ThousandZerosCodeFirstAndLastByteAndOneRun)
{
    ExactBuffer stream(64);
    int size = HUFF_encode(stream.data(), stream.size(), Bytes(1000, 0).data(), 1000);
    // Escape 1 (first of the unused values 1-255); both symbols one bit long, 0 before 1.
    Bytes expected = {0x30, 0xFB, 0x00, 0x03, 0xE8, 0x01};
    Bytes tail = Bits("110"                   // two codes of length 1: the space is full
                      "100 100"               // symbols 0 and then 1
                      "0"                     // the first zero
                      "1 0000000 1 111101010" // escape, run of 998
                      "0"                     // the last zero
                      "1 100 1 0000000");     // escape, 0, end bit, seven zeros
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(stream.Take(size_t(size > 0 ? size : 0)), expected);

    // Three zeros: the run of one is cheaper as a plain code than as escape and number.
    size = HUFF_encode(stream.data(), stream.size(), Bytes(3, 0).data(), 3);
    expected = {0x30, 0xFB, 0x00, 0x00, 0x03, 0x01};
    tail = Bits("110 100 100"       // the same tables
                "0 0 0"             // three codes
                "1 100 1 0000000"); // end
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(stream.Take(size_t(size > 0 ? size : 0)), expected);

    // Eight zeros: the run of six costs 6 bits as codes and 6 as escape and number; a tie is
    // written plainly.
    size = HUFF_encode(stream.data(), stream.size(), Bytes(8, 0).data(), 8);
    expected = {0x30, 0xFB, 0x00, 0x00, 0x08, 0x01};
    tail = Bits("110 100 100"       // the same tables
                "0 000000 0"        // the first zero, six codes, the last zero
                "1 100 1 0000000"); // end
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(stream.Take(size_t(size > 0 ? size : 0)), expected);

    // LZCompress keeps the smaller: JDLZ's 21 bytes against HUFF's 28.
    Bytes chosen = Encode(LZCompress, Bytes(1000, 0));
    EXPECT_EQ(HeaderOf(chosen).ID, LZ_ID_JDLZ);
    EXPECT_EQ(chosen.size(), 21u);
}

TEST(HUFFFormat, RunsStopAfter30001Repeats)
{
    // 40000 zeros: the first byte, a run of 30001, the byte that stopped it, a run of the 9996
    // before the last byte, and the last byte.
    ExactBuffer stream(64);
    int size = HUFF_encode(stream.data(), stream.size(), Bytes(40000, 0).data(), 40000);
    Bytes expected = {0x30, 0xFB, 0x00, 0x9C, 0x40, 0x01};
    Bytes tail = Bits("110 100 100 0 1" + NumberCode(30001) + "0 1" + NumberCode(9996) + "0 1 100 1 0000000");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(stream.Take(size_t(size > 0 ? size : 0)), expected);
}

TEST(HUFFFormat, NumbersInAHandMadeStream)
{
    // Symbols: escape 0x00 (code 0) and 'a' (code 1). 'a', then runs of 3 ("111"), 4
    // ("01000") and 251 ("000001" and 127 in 7 bits), then the end mark.
    Bytes stream = HuffStream(259, "110"               // count(1) = 2
                                   "100"               // 0x00: the first value after 255
                                   "00001 100100"      // 'a', 96 values on: 4 zeros, a one, 100 - 64 in 6 bits
                                   "1"                 // 'a'
                                   "0 111"             // run of 3
                                   "0 01000"           // run of 4
                                   "0 000001 1111111"  // run of 251
                                   "0 100 1 0000000"); // end
    Bytes decoded;
    ASSERT_EQ(Decode(HuffContainer(stream, 259), 259, &decoded), 259);
    EXPECT_EQ(decoded, Bytes(259, 'a'));
}

TEST(HUFFFormat, EscapeValueInTheDataIsALiteral)
{
    // Every value occurs, so the escape is the rarest value (0 here, once) and is written
    // as escape, number 0, a 0 bit and its 8 bits.
    Bytes data = AllValues(12);
    ExactBuffer stream(8192);
    int size = HUFF_encode(stream.data(), stream.size(), data.data(), unsigned(data.size()));
    ASSERT_GT(size, 0);
    EXPECT_EQ(stream.data()[5], 0x00);
    Bytes decoded;
    EXPECT_EQ(Decode(HuffContainer(stream.Take(size_t(size)), unsigned(data.size())), data.size(), &decoded),
              int(data.size()));
    EXPECT_EQ(decoded, data);
}

TEST(HUFFFormat, EscapeIsTheLastOfEquallyLongUnusedStretches)
{
    // Unused: 10-19 and 100-109, ten values each; the later stretch gives the escape.
    Bytes data;
    for (int v = 0; v < 256; ++v)
        if ((v < 10 || v > 19) && (v < 100 || v > 109))
            data.push_back(static_cast<unsigned char>(v));
    ExactBuffer stream(LZGetMaxCompressedSize(unsigned(data.size())));
    ASSERT_GT(HUFF_encode(stream.data(), stream.size(), data.data(), unsigned(data.size())), 0);
    EXPECT_EQ(stream.data()[5], 100);
}

TEST(HUFFFormat, CodesAreLimitedTo15Bits)
{
    Bytes data = FibonacciFrequencies();
    ExactBuffer stream(LZGetMaxCompressedSize(unsigned(data.size())));
    int size = HUFF_encode(stream.data(), stream.size(), data.data(), unsigned(data.size()));
    ASSERT_GT(size, 0);
    // Without the limit the rarest symbols would sit 24 levels deep.
    EXPECT_EQ(LongestCodeLength(stream.Take(size_t(size))), 15);
}

TEST(HUFFFormat, SixteenMebibytesTakeWideSizes)
{
    const unsigned n = 16u << 20;
    ExactBuffer data(n, 0);
    for (unsigned at = 0; at < n; at += 4096)
        data.data()[at] = static_cast<unsigned char>(at >> 12);
    ExactBuffer stream(1 << 20);
    int size = HUFF_encode(stream.data(), stream.size(), data.data(), n);
    ASSERT_GT(size, 0);
    EXPECT_EQ(stream.data()[0], 0xB0);
    EXPECT_EQ(stream.data()[1], 0xFB);
    EXPECT_EQ(stream.data()[2], 0x01); // 0x01000000 in 32 bits
    EXPECT_EQ(stream.data()[5], 0x00);
    ExactBuffer decoded(n);
    ASSERT_EQ(HUFF_decode(decoded.data(), decoded.size(), stream.data(), unsigned(size)), int(n));
    EXPECT_EQ(memcmp(decoded.data(), data.data(), n), 0);
}

struct StreamPatch
{
    const char *Name;
    // Rewrites an encoded stream of data with 24-bit sizes.
    void (*Patch)(Bytes &stream);
    // What the decoder then answers for data.
    Bytes (*Expect)(const Bytes &data);
};

void PrintTo(const StreamPatch &p, std::ostream *os)
{
    *os << p.Name;
}

class HUFFStreamType : public testing::TestWithParam<StreamPatch>
{
};

TEST_P(HUFFStreamType, TypeBitsChangeSizesAndPostFilter)
{
    Bytes data = TextLike(3000, 13);
    ExactBuffer buffer(8192);
    int size = HUFF_encode(buffer.data(), buffer.size(), data.data(), unsigned(data.size()));
    ASSERT_GT(size, 0);
    Bytes stream = buffer.Take(size_t(size));
    ASSERT_EQ(stream[0], 0x30);
    ASSERT_EQ(stream[1], 0xFB);
    GetParam().Patch(stream);
    ExactBuffer destination(data.size());
    int result = HUFF_decode(destination.data(), destination.size(), stream.data(), unsigned(stream.size()));
    ASSERT_EQ(result, int(data.size()));
    EXPECT_EQ(destination.Take(data.size()), GetParam().Expect(data));
}

INSTANTIATE_TEST_SUITE_P(Patches, HUFFStreamType,
                         testing::Values(StreamPatch{"None", [](Bytes &) {}, [](const Bytes &d) { return d; }},
                                         StreamPatch{"RunningSum", [](Bytes &s) { s[0] = 0x32; },
                                                     [](const Bytes &d)
                                                     {
                                                         Bytes out(d.size());
                                                         unsigned char sum = 0;
                                                         for (size_t i = 0; i < d.size(); ++i)
                                                             out[i] = sum = static_cast<unsigned char>(sum + d[i]);
                                                         return out;
                                                     }},
                                         StreamPatch{"SecondOrderSum", [](Bytes &s) { s[0] = 0x34; },
                                                     [](const Bytes &d)
                                                     {
                                                         Bytes out(d.size());
                                                         unsigned char s1 = 0, s2 = 0;
                                                         for (size_t i = 0; i < d.size(); ++i)
                                                         {
                                                             s2 = static_cast<unsigned char>(s2 + s1 + d[i]);
                                                             s1 = static_cast<unsigned char>(s1 + d[i]);
                                                             out[i] = s2;
                                                         }
                                                         return out;
                                                     }},
                                         StreamPatch{"WideSizes",
                                                     [](Bytes &s)
                                                     {
                                                         s[0] |= 0x80;
                                                         s.insert(s.begin() + 2, 0x00); // the size now takes 32 bits
                                                     },
                                                     [](const Bytes &d) { return d; }},
                                         StreamPatch{
                                             "ExtraSizeSkipped",
                                             [](Bytes &s)
                                             {
                                                 s[0] |= 0x01;
                                                 s.insert(s.begin() + 2, {0xAB, 0xCD, 0xEF}); // size of a larger whole
                                             },
                                             [](const Bytes &d) { return d; }},
                                         StreamPatch{"WideExtraSizeAndSum",
                                                     [](Bytes &s)
                                                     {
                                                         s[0] = 0xB3;
                                                         s.insert(s.begin() + 2, {0x01, 0x02, 0x03, 0x04, 0x00});
                                                     },
                                                     [](const Bytes &d)
                                                     {
                                                         Bytes out(d.size());
                                                         unsigned char sum = 0;
                                                         for (size_t i = 0; i < d.size(); ++i)
                                                             out[i] = sum = static_cast<unsigned char>(sum + d[i]);
                                                         return out;
                                                     }}),
                         [](const testing::TestParamInfo<StreamPatch> &info) { return std::string(info.param.Name); });

TEST(HUFFDamaged, HandMadeFaultsAreRefused)
{
    const struct
    {
        const char *Name;
        Bytes Container;
        unsigned Size;
    } cases[] = {
        {"stream past the buffer", LZContainer(LZ_ID_HUFF, 1, 0, 4, 100, {0x30, 0xFB}), 4},
        {"wrong type", HuffContainer({0x36, 0xFB, 0, 0, 1, 0, 0xFF}, 1), 1},
        {"oversubscribed code", HuffContainer(HuffStream(1, "111 100 100 100 1"), 1), 1},
        {"code space never full",
         HuffContainer(HuffStream(1, "101 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100"), 1), 1},
        {"symbol beyond the values left", HuffContainer(HuffStream(1, "110 100 0000001 00110000"), 1),
         1}, // second symbol: k = 300
        {"run before any byte", HuffContainer(HuffStream(4, "110 100 00001 100100 0 111 1 0 100 1 0000000"), 4), 4},
        {"run past the end", HuffContainer(HuffStream(2, "110 100 00001 100100 1 0 111 0 100 1 0000000"), 2), 2},
        {"without end mark", HuffContainer(HuffStream(2, "110 100 00001 100100 1 1"), 2), 2},
        {"ends short of its size", HuffContainer(HuffStream(3, "110 100 00001 100100 1 1 0 100 1 0000000"), 3), 3},
        {"stream size disagrees with header",
         HuffContainer(HuffStream(2, "110 100 00001 100100 1 1 0 100 1 0000000"), 3), 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.Container, c.Size), LZ_ERROR_DAMAGED) << c.Name;
}
