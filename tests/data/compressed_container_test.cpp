#include "data/compressed_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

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

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b)
        x = static_cast<unsigned char>(rng());
    return b;
}

// Words with spaces and line breaks: what text files and scripts look like.
Bytes TextLike(size_t n, unsigned seed)
{
    static const char *words[] = {"the",    "car",  "police",  "pursuit", "heat",  "race",   "street",
                                  "engine", "gear", "nitrous", "city",    "rival", "corner", "speed"};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n)
    {
        const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        b.insert(b.end(), w, w + strlen(w));
        b.push_back(rng() % 9 == 0 ? '\n' : ' ');
    }
    b.resize(n);
    return b;
}

// Runs of every length around the codecs' limits, between stretches of noise.
Bytes RunsAndNoise(unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    const unsigned lengths[] = {1, 2, 3, 4, 17, 34, 35, 251, 252, 4098, 4099, 30001, 30002, 30003, 70000};
    for (unsigned length : lengths)
    {
        unsigned char value = static_cast<unsigned char>(rng());
        b.insert(b.end(), length, value);
        for (int i = 0; i < 40; ++i)
            b.push_back(static_cast<unsigned char>(rng() % 4));
    }
    return b;
}

// Every byte value, the rarest ones once: the escape is then a value that occurs.
Bytes AllValues(unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 1 + (v % 7) * 3; ++k)
            b.push_back(static_cast<unsigned char>(v));
    std::shuffle(b.begin(), b.end(), rng);
    return b;
}

// Fibonacci frequencies 1, 2, 3, 5, ... (with the escape's 1 in front) make a Huffman tree
// that is a chain 24 levels deep. No byte repeats the one before it, so no runs change the counts.
Bytes FibonacciFrequencies()
{
    unsigned left[24];
    unsigned f0 = 1, f1 = 2;
    size_t total = 0;
    for (unsigned &count : left)
    {
        count = f0;
        total += f0;
        unsigned next = f0 + f1;
        f0 = f1;
        f1 = next;
    }
    Bytes b;
    int last = -1;
    while (b.size() < total)
    {
        int pick = -1;
        for (int s = 0; s < 24; ++s)
            if (s != last && left[s] > 0 && (pick < 0 || left[s] > left[pick]))
                pick = s;
        b.push_back(static_cast<unsigned char>(pick * 7));
        --left[pick];
        last = pick;
    }
    return b;
}

// Skewed but without repeats: Huffman's ground, little for LZ.
Bytes Skewed(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::geometric_distribution<int> geometric(0.3);
    Bytes b(n);
    for (auto &x : b)
        x = static_cast<unsigned char>(geometric(rng) % 64);
    return b;
}

struct DataSet
{
    const char *Name;
    Bytes Data;
};

std::vector<DataSet> DataSets()
{
    return {
        {"Empty", {}},
        {"OneByte", {0x5A}},
        {"TwoEqual", {7, 7}},
        {"ThreeEqual", {9, 9, 9}},
        {"Zeros1000", Bytes(1000, 0)},
        {"Random5000", RandomBytes(5000, 1)},
        {"Text20000", TextLike(20000, 2)},
        {"RunsAndNoise", RunsAndNoise(3)},
        {"AllValues", AllValues(4)},
        {"Fibonacci", FibonacciFrequencies()},
        {"Skewed", Skewed(8000, 6)},
        {"Escapes", Bytes{0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    };
}

// Packs a string of '0' and '1' most significant bit first; other characters are spacing.
Bytes Bits(const std::string &bits)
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

Bytes Container(uint32_t id, uint8_t version, uint16_t flags, uint32_t uncompressed, uint32_t compressedField,
                const Bytes &payload)
{
    Bytes b(LZ_HEADER_SIZE);
    LZWriteHeader(b.data(), LZHeader{id, version, LZ_HEADER_SIZE, flags, uncompressed, compressedField});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes HuffContainer(const Bytes &stream, uint32_t uncompressed)
{
    return Container(LZ_ID_HUFF, LZ_VERSION_HUFF, 0, uncompressed, uint32_t(stream.size()), stream);
}

Bytes JdlzContainer(const Bytes &payload, uint32_t uncompressed)
{
    return Container(LZ_ID_JDLZ, LZ_VERSION_JDLZ, 0, uncompressed, uint32_t(LZ_HEADER_SIZE + payload.size()), payload);
}

Bytes CompContainer(const Bytes &payload, uint32_t uncompressed, uint16_t flags = 0)
{
    return Container(LZ_ID_COMP, LZ_VERSION_COMP, flags, uncompressed, uint32_t(LZ_HEADER_SIZE + payload.size()),
                     payload);
}

// A small greedy COMP writer (the format is only read at run time): references of distance
// 1-4095 and length 3-18, one flag word per 16 tokens.
Bytes CompEncode(const Bytes &data)
{
    Bytes out;
    size_t flagAt = 0;
    int token = 16;
    for (size_t i = 0; i < data.size();)
    {
        if (token == 16)
        {
            flagAt = out.size();
            out.push_back(0);
            out.push_back(0);
            token = 0;
        }
        size_t bestLength = 0, bestDistance = 0;
        for (size_t d = 1; d <= 4095 && d <= i; ++d)
        {
            size_t m = 0;
            while (m < 18 && i + m < data.size() && data[i + m - d] == data[i + m])
                ++m;
            if (m > bestLength)
            {
                bestLength = m;
                bestDistance = d;
            }
        }
        if (bestLength >= 3)
        {
            unsigned flags = out[flagAt] | (out[flagAt + 1] << 8) | (1u << token);
            out[flagAt] = static_cast<unsigned char>(flags);
            out[flagAt + 1] = static_cast<unsigned char>(flags >> 8);
            out.push_back(static_cast<unsigned char>(((bestDistance >> 8) << 4) | (bestLength - 3)));
            out.push_back(static_cast<unsigned char>(bestDistance));
            i += bestLength;
        }
        else
        {
            out.push_back(data[i++]);
        }
        ++token;
    }
    return CompContainer(out, uint32_t(data.size()));
}

// Decodes into an exactly sized destination; answers the result and the bytes.
int Decode(const Bytes &container, size_t destinationSize, Bytes *out = nullptr)
{
    ExactBuffer source(container.data(), container.size());
    ExactBuffer destination(destinationSize);
    int result = LZDecompress(source.data(), source.size(), destination.data(), destination.size());
    if (out != nullptr)
        *out = destination.Take(result > 0 ? size_t(result) : 0);
    return result;
}

using CompressFn = int (*)(const unsigned char *, unsigned, unsigned char *, unsigned);

Bytes Encode(CompressFn compress, const Bytes &data, unsigned slack = 0)
{
    ExactBuffer destination(LZGetMaxCompressedSize(unsigned(data.size())) + slack);
    int size = compress(data.data(), unsigned(data.size()), destination.data(), destination.size());
    EXPECT_GT(size, 0);
    return destination.Take(size > 0 ? size_t(size) : 0);
}

LZHeader HeaderOf(const Bytes &container)
{
    LZHeader h{};
    EXPECT_TRUE(LZReadHeader(container.data(), unsigned(container.size()), &h));
    return h;
}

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
} // namespace

// --- Header -------------------------------------------------------------------------------

TEST(LZHeaderFormat, ValidIdsAndVersions)
{
    const struct
    {
        uint32_t Id;
        uint8_t Version;
        bool Valid;
    } cases[] = {
        {LZ_ID_HUFF, 1, true},
        {LZ_ID_HUFF, 2, false},
        {LZ_ID_JDLZ, 2, true},
        {LZ_ID_JDLZ, 1, false},
        {LZ_ID_RAWW, 1, true},
        {LZ_ID_RAWW, 0, false},
        {LZ_ID_COMP, 1, true},
        {LZ_ID_COMP, 2, false},
        {0x4B4E554A, 1, false},
        {0, 2, false},
        {0x48554646 /* reversed */, 1, false},
    };
    for (const auto &c : cases)
    {
        LZHeader h{c.Id, c.Version, 16, 0, 0, 0};
        EXPECT_EQ(LZValidHeader(&h), c.Valid) << std::hex << c.Id << " v" << int(c.Version);
    }
    EXPECT_FALSE(LZValidHeader(nullptr));
}

TEST(LZHeaderFormat, FieldsAreLittleEndianBytes)
{
    const unsigned char disc[16] = {'J',  'D',  'L',  'Z',  2,    16,   0x34, 0x12,
                                    0x78, 0x56, 0x34, 0x12, 0x01, 0x02, 0x03, 0x04};
    LZHeader h;
    ASSERT_TRUE(LZReadHeader(disc, sizeof(disc), &h));
    EXPECT_EQ(h.ID, LZ_ID_JDLZ);
    EXPECT_EQ(h.Version, 2);
    EXPECT_EQ(h.HeaderSize, 16);
    EXPECT_EQ(h.Flags, 0x1234);
    EXPECT_EQ(h.UncompressedSize, 0x12345678u);
    EXPECT_EQ(h.CompressedSize, 0x04030201u);
    EXPECT_FALSE(LZReadHeader(disc, 15, &h));

    unsigned char written[16];
    LZWriteHeader(written, h);
    EXPECT_EQ(memcmp(written, disc, 16), 0);

    // A header copied raw from disc reads the same after the swap, on any host.
    LZHeader raw;
    memcpy(&raw, disc, sizeof(raw));
    LZByteSwapHeader(&raw);
    EXPECT_EQ(raw.ID, LZ_ID_JDLZ);
    EXPECT_EQ(raw.Flags, 0x1234);
    EXPECT_EQ(raw.UncompressedSize, 0x12345678u);
    EXPECT_EQ(raw.CompressedSize, 0x04030201u);
}

TEST(LZDecompressDispatch, NotAContainerAnswersZeroAndWritesNothing)
{
    Bytes data = TextLike(300, 9);
    Bytes good = Encode(JLZCompress, data);
    unsigned char destination[300];
    memset(destination, 0xEE, sizeof(destination));
    EXPECT_EQ(LZDecompress(nullptr, 100, destination, sizeof(destination)), 0);
    EXPECT_EQ(LZDecompress(good.data(), unsigned(good.size()), nullptr, 300), 0);
    EXPECT_EQ(LZDecompress(good.data(), 15, destination, sizeof(destination)), 0);

    Bytes unknown = good;
    memcpy(unknown.data(), "JUNK", 4);
    EXPECT_EQ(LZDecompress(unknown.data(), unsigned(unknown.size()), destination, sizeof(destination)), 0);
    Bytes wrongVersion = good;
    wrongVersion[4] = 1;
    EXPECT_EQ(LZDecompress(wrongVersion.data(), unsigned(wrongVersion.size()), destination, sizeof(destination)), 0);
    for (unsigned char byte : destination)
        ASSERT_EQ(byte, 0xEE);
}

TEST(LZDecompressDispatch, DestinationSmallerThanUncompressedSizeIsRefused)
{
    Bytes data = TextLike(500, 10);
    for (CompressFn compress : {HUFFCompress, JLZCompress, RAWCompress})
    {
        Bytes container = Encode(compress, data, 1024);
        EXPECT_EQ(Decode(container, 499), LZ_ERROR_DESTINATION_SIZE);
        EXPECT_EQ(Decode(container, 500), 500);
    }
    EXPECT_EQ(Decode(CompEncode(data), 499), LZ_ERROR_DESTINATION_SIZE);
}

// --- Round trips --------------------------------------------------------------------------

struct CodecCase
{
    const char *Name;
    CompressFn Compress;
    uint32_t Id;
};

void PrintTo(const CodecCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ContainerRoundTrip : public testing::TestWithParam<CodecCase>
{
};

TEST_P(ContainerRoundTrip, EveryDataSetComesBackExactly)
{
    const CodecCase &codec = GetParam();
    for (const DataSet &set : DataSets())
    {
        SCOPED_TRACE(set.Name);
        // HUFF alone may exceed LZGetMaxCompressedSize for tiny inputs (its tables): give it room.
        Bytes container = Encode(codec.Compress, set.Data, codec.Id == LZ_ID_HUFF ? 1024 : 0);
        ASSERT_GE(container.size(), size_t(LZ_HEADER_SIZE));
        LZHeader h = HeaderOf(container);
        EXPECT_TRUE(LZValidHeader(&h));
        if (codec.Id != 0)
        {
            EXPECT_EQ(h.ID, codec.Id);
        }
        EXPECT_EQ(h.HeaderSize, 16);
        EXPECT_EQ(h.Flags, 0);
        EXPECT_EQ(h.UncompressedSize, set.Data.size());
        uint32_t expectedCompressed =
            h.ID == LZ_ID_JDLZ ? uint32_t(container.size()) : uint32_t(container.size() - LZ_HEADER_SIZE);
        EXPECT_EQ(h.CompressedSize, expectedCompressed);
        EXPECT_LE(container.size(),
                  LZGetMaxCompressedSize(unsigned(set.Data.size())) + (codec.Id == LZ_ID_HUFF ? 1024u : 0u));
        Bytes decoded;
        EXPECT_EQ(Decode(container, set.Data.size(), &decoded), int(set.Data.size()));
        EXPECT_EQ(decoded, set.Data);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, ContainerRoundTrip,
                         testing::Values(CodecCase{"HUFF", HUFFCompress, LZ_ID_HUFF},
                                         CodecCase{"JDLZ", JLZCompress, LZ_ID_JDLZ},
                                         CodecCase{"RAWW", RAWCompress, LZ_ID_RAWW},
                                         CodecCase{"LZCompress", LZCompress, 0}),
                         [](const testing::TestParamInfo<CodecCase> &info) { return std::string(info.param.Name); });

TEST(ContainerRoundTripRandom, ManySizesAndAlphabets)
{
    std::mt19937 rng(77);
    for (int trial = 0; trial < 60; ++trial)
    {
        size_t n = rng() % 3000;
        unsigned alphabet = 1 + rng() % 256;
        Bytes data(n);
        for (auto &x : data)
            x = static_cast<unsigned char>(rng() % alphabet);
        for (CompressFn compress : {HUFFCompress, JLZCompress, LZCompress})
        {
            Bytes container = Encode(compress, data, compress == HUFFCompress ? 1024 : 0);
            Bytes decoded;
            ASSERT_EQ(Decode(container, n, &decoded), int(n)) << "trial " << trial;
            ASSERT_EQ(decoded, data) << "trial " << trial;
        }
    }
}

TEST(CompDecode, GreedyWriterRoundTrips)
{
    for (const DataSet &set : DataSets())
    {
        if (set.Data.size() > 6000)
            continue; // the test writer's search is slow
        Bytes decoded;
        EXPECT_EQ(Decode(CompEncode(set.Data), set.Data.size(), &decoded), int(set.Data.size())) << set.Name;
        EXPECT_EQ(decoded, set.Data) << set.Name;
    }
}

// --- Worked cases -------------------------------------------------------------------------

TEST(JDLZFormat, ThousandZerosAreOneLiteralAndOneNearReference)
{
    Bytes container = Encode(JLZCompress, Bytes(1000, 0));
    // Type flags 0 (literal), 1 (reference); match flag 1 (near); unused flags are 1.
    // The reference: distance code 0 (distance 1), length code 996 = 0x3E4.
    Bytes expected = JdlzContainer({0xFE, 0xFF, 0x00, 0x30, 0xE4}, 1000);
    EXPECT_EQ(container, expected);
}

TEST(JDLZFormat, NearReferenceOfDistanceOneRepeatsTheLastByte)
{
    // 'A', then a near reference with distance 1 and length 20.
    Bytes decoded;
    EXPECT_EQ(Decode(JdlzContainer({0xFE, 0xFF, 'A', 0x00, 17}, 21), 21, &decoded), 21);
    EXPECT_EQ(decoded, Bytes(21, 'A'));
}

TEST(JDLZFormat, FarReferenceAndFlagBytesBetweenTokens)
{
    // 20 literals, a far reference (distance 20, length 5), a near reference (distance 2,
    // length 4). A new type-flag byte follows tokens 8 and 16; the third one marks tokens 21
    // and 22 as references (0x30). The match flags say far, then near (0x02).
    const char *letters = "abcdefghijklmnopqrst";
    Bytes payload = {0x00, 0x02};
    for (int i = 0; i < 20; ++i)
    {
        payload.push_back(static_cast<unsigned char>(letters[i]));
        if (i == 7)
            payload.push_back(0x00);
        if (i == 15)
            payload.push_back(0x30);
    }
    // Far: distance code 20 - 17 = 3, length code 2. Near: distance code 1, length code 1.
    payload.insert(payload.end(), {0x02, 0x03, 0x01, 0x01});
    Bytes decoded;
    ASSERT_EQ(Decode(JdlzContainer(payload, 29), 29, &decoded), 29);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "abcdefghijklmnopqrstabcdedede");
}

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

    // LZCompress keeps the smaller: JDLZ's 21 bytes against HUFF's 28.
    Bytes chosen = Encode(LZCompress, Bytes(1000, 0));
    EXPECT_EQ(HeaderOf(chosen).ID, LZ_ID_JDLZ);
    EXPECT_EQ(chosen.size(), 21u);
}

TEST(HUFFFormat, NumbersInAHandMadeStream)
{
    // Symbols: escape 0x00 (code 0) and 'a' (code 1). 'a', then runs of 3 ("111"), 4
    // ("01000") and 251 ("000001" and 127 in 7 bits), then the end mark.
    Bytes stream = {0x30, 0xFB, 0x00, 0x01, 0x03, 0x00};
    Bytes codes = Bits("110"               // count(1) = 2
                       "100"               // 0x00: the first value after 255
                       "00001 100100"      // 'a', 96 values on: 4 zeros, a one, 100 - 64 in 6 bits
                       "1"                 // 'a'
                       "0 111"             // run of 3
                       "0 01000"           // run of 4
                       "0 000001 1111111"  // run of 251
                       "0 100 1 0000000"); // end
    stream.insert(stream.end(), codes.begin(), codes.end());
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

TEST(CompDecode, HandMadeStream)
{
    // Flag word 0x0038 (bits 3, 4, 5: references). "abc", a copy of distance 3 and length 6,
    // a copy of distance 1 and length 4 (overlapping), a copy of distance 13 and length 3, "Z".
    // Encoders never make distance 0, but a distance of 1 must repeat the last byte.
    Bytes payload = {0x38, 0x00, 'a', 'b', 'c', 0x03, 0x03, 0x01, 0x01, 0x00, 0x0D, 'Z'};
    Bytes decoded;
    ASSERT_EQ(Decode(CompContainer(payload, 17), 17, &decoded), 17);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "abcabcabcccccabcZ");
}

TEST(CompDecode, SecondFlagWordAfterSixteenTokens)
{
    Bytes payload = {0x00, 0x00};
    for (int i = 0; i < 16; ++i)
        payload.push_back(static_cast<unsigned char>('A' + i));
    payload.insert(payload.end(), {0x01, 0x00, 0x01, 0x10, '!'}); // reference: distance 16, length 4
    Bytes decoded;
    ASSERT_EQ(Decode(CompContainer(payload, 21), 21, &decoded), 21);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "ABCDEFGHIJKLMNOPABCD!");
}

TEST(CompDecode, StoredFlagCopiesTheData)
{
    Bytes payload = TextLike(100, 14);
    Bytes decoded;
    ASSERT_EQ(Decode(CompContainer(payload, 100, LZ_FLAG_COMP_STORED), 100, &decoded), 100);
    EXPECT_EQ(decoded, payload);
}

// --- Choice of codec ----------------------------------------------------------------------

TEST(LZCompressChoice, SmallerOfHuffAndJdlzElseStored)
{
    Bytes distinct(64);
    for (int i = 0; i < 64; ++i)
        distinct[size_t(i)] = static_cast<unsigned char>(i * 4 + 1);
    const struct
    {
        const char *Name;
        Bytes Data;
        uint32_t Expected;
    } cases[] = {
        {"Zeros", Bytes(1000, 0), LZ_ID_JDLZ},
        {"Skewed", Skewed(5000, 15), LZ_ID_HUFF},
        {"FewValues",
         []
         {
             Bytes b = RandomBytes(4000, 16);
             for (auto &x : b)
                 x &= 0x0F;
             return b;
         }(),
         LZ_ID_HUFF},
        {"Random", RandomBytes(4096, 17), LZ_ID_RAWW},
        {"TinyDistinct", distinct, LZ_ID_JDLZ},
        {"OneByte", {42}, LZ_ID_JDLZ},
    };
    int jdlzLargerThanStored = 0;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        unsigned n = unsigned(c.Data.size());
        ExactBuffer scratch(LZGetMaxCompressedSize(n) + 1024);
        int a = HUFFCompress(c.Data.data(), n, scratch.data(), scratch.size());
        int b = JLZCompress(c.Data.data(), n, scratch.data(), scratch.size());
        uint32_t byRule = a > b ? LZ_ID_JDLZ : (unsigned(a) > n + 16 ? LZ_ID_RAWW : LZ_ID_HUFF);
        ASSERT_EQ(byRule, c.Expected) << "the case no longer shows its branch: HUFF " << a << " JDLZ " << b;
        if (byRule == LZ_ID_JDLZ && unsigned(b) > n + 16)
            ++jdlzLargerThanStored;

        Bytes chosen = Encode(LZCompress, c.Data);
        EXPECT_EQ(HeaderOf(chosen).ID, c.Expected);
        int expectedSize = c.Expected == LZ_ID_JDLZ ? b : c.Expected == LZ_ID_HUFF ? a : int(n) + 16;
        EXPECT_EQ(int(chosen.size()), expectedSize);
    }
    EXPECT_GE(jdlzLargerThanStored, 1);
}

TEST(LZCompressChoice, HuffThatDoesNotFitLosesToJdlz)
{
    // One byte: HUFF's tables alone exceed the 20 bytes of LZGetMaxCompressedSize(1).
    const unsigned char one = 0x42;
    ExactBuffer destination(LZGetMaxCompressedSize(1));
    EXPECT_EQ(HUFFCompress(&one, 1, destination.data(), destination.size()), 0);
    int size = LZCompress(&one, 1, destination.data(), destination.size());
    EXPECT_EQ(size, 19);
    EXPECT_EQ(HeaderOf(destination.Take(size_t(size))).ID, LZ_ID_JDLZ);
    // Too small for any container.
    ExactBuffer tiny(16);
    EXPECT_EQ(LZCompress(&one, 1, tiny.data(), tiny.size()), 0);
}

TEST(LZCompressChoice, EncodersStopAtTheDestinationEnd)
{
    Bytes data = RandomBytes(2000, 18);
    for (CompressFn compress : {HUFFCompress, JLZCompress, RAWCompress})
        for (unsigned size : {0u, 1u, 16u, 17u, 18u, 100u, 1000u, 2015u})
        {
            ExactBuffer destination(size);
            EXPECT_EQ(compress(data.data(), unsigned(data.size()), destination.data(), destination.size()), 0) << size;
        }
}

// --- Damaged containers -------------------------------------------------------------------

TEST(DamagedContainer, HandMadeFaultsAreRefused)
{
    const struct
    {
        const char *Name;
        Bytes Container;
        unsigned Size;
    } cases[] = {
        {"JDLZ reference before the start", JdlzContainer({0x01, 0x01, 0x00, 0x05}, 8), 8},
        {"JDLZ far reference too far", JdlzContainer({0x02, 0x00, 'x', 0xE0, 0xFF}, 4), 4},
        {"JDLZ reference past the end", JdlzContainer({0xFE, 0xFF, 'x', 0x00, 0x10}, 10), 10},
        {"JDLZ stream ends early", JdlzContainer({0xFE, 0xFF, 'x'}, 5), 5},
        {"JDLZ reference cut in half", JdlzContainer({0xFE, 0xFF, 'x', 0x00}, 5), 5},
        {"JDLZ size field past the buffer", Container(LZ_ID_JDLZ, 2, 0, 1, 40, {0xFE, 0xFF, 'x'}), 1},
        {"JDLZ without flag bytes", Container(LZ_ID_JDLZ, 2, 0, 0, 17, {0xFF}), 0},
        {"HUFF stream past the buffer", Container(LZ_ID_HUFF, 1, 0, 4, 100, {0x30, 0xFB}), 4},
        {"HUFF wrong type", HuffContainer({0x36, 0xFB, 0, 0, 1, 0, 0xFF}, 1), 1},
        {"HUFF oversubscribed code",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x01, 0x00};
                 Bytes t = Bits("111 100 100 100 1");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             1),
         1},
        {"HUFF code space never full",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x01, 0x00};
                 Bytes t = Bits("101 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             1),
         1},
        {"HUFF symbol beyond the values left",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x01, 0x00};
                 Bytes t = Bits("110 100 0000001 00110000"); // second symbol: k = 300
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             1),
         1},
        {"HUFF run before any byte",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x04, 0x00};
                 Bytes t = Bits("110 100 00001 100100 0 111 1 0 100 1 0000000");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             4),
         4},
        {"HUFF run past the end",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x02, 0x00};
                 Bytes t = Bits("110 100 00001 100100 1 0 111 0 100 1 0000000");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             2),
         2},
        {"HUFF without end mark",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x02, 0x00};
                 Bytes t = Bits("110 100 00001 100100 1 1");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             2),
         2},
        {"HUFF ends short of its size",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x03, 0x00};
                 Bytes t = Bits("110 100 00001 100100 1 1 0 100 1 0000000");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             3),
         3},
        {"HUFF stream size disagrees with header",
         HuffContainer(
             []
             {
                 Bytes s = {0x30, 0xFB, 0x00, 0x00, 0x02, 0x00};
                 Bytes t = Bits("110 100 00001 100100 1 1 0 100 1 0000000");
                 s.insert(s.end(), t.begin(), t.end());
                 return s;
             }(),
             3),
         3},
        {"COMP distance zero", CompContainer({0x08, 0x00, 'a', 'b', 'c', 0x00, 0x00}, 6), 6},
        {"COMP distance before the start", CompContainer({0x02, 0x00, 'a', 0x00, 0x02}, 4), 4},
        {"COMP reference past the end", CompContainer({0x02, 0x00, 'a', 0x0F, 0x01}, 4), 4},
        {"COMP flag word cut in half",
         CompContainer(
             []
             {
                 Bytes p(18, 'a');
                 p[0] = p[1] = 0x00;
                 p.push_back(0x00);
                 return p;
             }(),
             16),
         16},
        {"COMP stored data larger than its size", CompContainer({1, 2, 3, 4}, 3, LZ_FLAG_COMP_STORED), 3},
        {"COMP size field past the buffer", Container(LZ_ID_COMP, 1, 0, 2, 64, {0x00, 0x00, 'a'}), 2},
        {"RAWW data past the buffer", Container(LZ_ID_RAWW, 1, 0, 8, 8, {1, 2, 3}), 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.Container, c.Size), LZ_ERROR_DAMAGED) << c.Name;
}

TEST(DamagedContainer, LiteralsPastTheEndAreSkipped)
{
    // The format lets a JDLZ stream carry literals beyond UncompressedSize: they are dropped.
    Bytes decoded;
    ASSERT_EQ(Decode(JdlzContainer({0x00, 0xFF, 'a', 'b', 'c', 'd'}, 2), 2, &decoded), 2);
    EXPECT_EQ(decoded, (Bytes{'a', 'b'}));
}

class DamagedContainerSweep : public testing::TestWithParam<CodecCase>
{
};

TEST_P(DamagedContainerSweep, TruncationsAndBitFlipsStayInBounds)
{
    Bytes data = RunsAndNoise(20);
    data.resize(3000);
    Bytes text = TextLike(3000, 21);
    data.insert(data.end(), text.begin(), text.end());
    Bytes good = GetParam().Compress ? Encode(GetParam().Compress, data, 1024) : CompEncode(data);
    ASSERT_EQ(Decode(good, data.size()), int(data.size()));

    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Truncated: some bytes the header promises are missing.
        size_t cut = rng() % good.size();
        Bytes truncated(good.begin(), good.begin() + cut);
        int result = Decode(truncated, data.size());
        EXPECT_TRUE(result == LZ_ERROR_DAMAGED || (cut < size_t(LZ_HEADER_SIZE) && result == 0))
            << "cut at " << cut << ": " << result;

        // Flipped: one to three bits anywhere, header included. Where the format cannot tell,
        // the result is wrong but within the destination.
        Bytes flipped = good;
        for (unsigned flips = 1 + rng() % 3; flips > 0; --flips)
            flipped[rng() % flipped.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        result = Decode(flipped, data.size());
        EXPECT_LE(result, int(data.size())) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedContainerSweep,
                         testing::Values(CodecCase{"HUFF", HUFFCompress, LZ_ID_HUFF},
                                         CodecCase{"JDLZ", JLZCompress, LZ_ID_JDLZ},
                                         CodecCase{"RAWW", RAWCompress, LZ_ID_RAWW},
                                         CodecCase{"COMP", nullptr, LZ_ID_COMP}),
                         [](const testing::TestParamInfo<CodecCase> &info) { return std::string(info.param.Name); });
