// Containers as a whole: the header, dispatch by id, every codec's round trip, the stored and
// COMP codecs, the choice LZCompress makes, and damaged containers of every codec.
#include "compressed_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace lztest;

// --- Header -------------------------------------------------------------------------------

TEST(LZHeaderFormat, ValidIdsAndVersions)
{
    // Id and version are judged as a pair: JDLZ is accepted with version 2 alone, and HUFF, RAWW
    // and COMP with version 1 alone. The other fields stay the same in every row, so the answer
    // depends on these two.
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
        {LZ_ID_JDLZ, 3, false},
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
    // The layout is the id in bytes 0 to 3, version at 4, header size at 5, flags at 6,
    // uncompressed size at 8 and compressed size at 12. Flags stored as 0x34, 0x12 read as 0x1234.
    // No multi-byte value is a palindrome, so a wrong byte order shows.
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
    // Writes back the fields read before the refused 15-byte attempt, so this also needs that
    // attempt to have left h unchanged.
    LZWriteHeader(written, h);
    EXPECT_EQ(memcmp(written, disc, 16), 0);

    // A header copied raw from disc reads the same after the swap, on any host.
    LZHeader raw;
    // The copy takes sizeof(raw) bytes from a 16-byte array and relies on LZHeader matching the
    // disc layout exactly, without padding.
    memcpy(&raw, disc, sizeof(raw));
    LZByteSwapHeader(&raw);
    EXPECT_EQ(raw.ID, LZ_ID_JDLZ);
    EXPECT_EQ(raw.Flags, 0x1234);
    EXPECT_EQ(raw.UncompressedSize, 0x12345678u);
    EXPECT_EQ(raw.CompressedSize, 0x04030201u);
}

// Input that is not recognised as a container gives 0, as opposed to the LZ_ERROR codes for a
// recognised container that cannot be decoded. The 0xEE fill shows that the destination was not
// touched before the refusal.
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
    // Byte 4 is the version. The id stays JDLZ, which accepts 2 and not 1, so the version alone
    // causes the refusal.
    wrongVersion[4] = 1;
    EXPECT_EQ(LZDecompress(wrongVersion.data(), unsigned(wrongVersion.size()), destination, sizeof(destination)), 0);
    for (unsigned char byte : destination)
        ASSERT_EQ(byte, 0xEE);
}

// 499 bytes for 500 bytes of data is refused with its own error code, and exactly 500 is enough.
// COMP is checked apart from the loop because its container comes from the test writer CompEncode,
// not from a CompressFn.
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

class ContainerRoundTrip : public testing::TestWithParam<CodecCase>
{
};

TEST_P(ContainerRoundTrip, EveryDataSetComesBackExactly)
{
    const CodecCase &codec = GetParam();
    for (const LZDataSet &set : LZDataSets())
    {
        SCOPED_TRACE(set.Name);
        // HUFF alone may exceed LZGetMaxCompressedSize for tiny inputs (its tables): give it room.
        Bytes container = Encode(codec.Compress, set.Data, codec.Id == LZ_ID_HUFF ? 1024 : 0);
        ASSERT_GE(container.size(), size_t(LZ_HEADER_SIZE));
        LZHeader h = HeaderOf(container);
        EXPECT_TRUE(LZValidHeader(&h));
        // An Id of 0 marks LZCompress, which picks the codec itself, so there is no fixed id to
        // expect.
        if (codec.Id != 0)
        {
            EXPECT_EQ(h.ID, codec.Id);
        }
        EXPECT_EQ(h.HeaderSize, 16);
        EXPECT_EQ(h.Flags, 0);
        EXPECT_EQ(h.UncompressedSize, set.Data.size());
        // JDLZ counts the 16-byte header in CompressedSize and the other codecs do not. A
        // container of 116 bytes has 116 there for JDLZ and 100 for HUFF or RAWW. A reader that
        // treats them alike is off by 16.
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

// The sizes run from 0 to 2999 and the alphabets from 1 value, which gives all zeros, to 256. Seed
// and generator are fixed and the numbers are reduced with %, so a trial number in a failure
// message leads to the same data again.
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
    for (const LZDataSet &set : LZDataSets())
    {
        if (set.Data.size() > 6000)
            continue; // the test writer's search is slow
        Bytes decoded;
        EXPECT_EQ(Decode(CompEncode(set.Data), set.Data.size(), &decoded), int(set.Data.size())) << set.Name;
        EXPECT_EQ(decoded, set.Data) << set.Name;
    }
}

TEST(CompDecode, HandMadeStream)
{
    // Flag word 0x0038 (bits 3, 4, 5: references). "abc", a copy of distance 3 and length 6,
    // a copy of distance 1 and length 4 (overlapping), a copy of distance 13 and length 3, "Z".
    // Encoders never make distance 0, but a distance of 1 must repeat the last byte.
    Bytes payload = {0x38, 0x00, 'a', 'b', 'c', 0x03, 0x03, 0x01, 0x01, 0x00, 0x0D, 'Z'};
    Bytes decoded;
    // The first reference byte holds length - 3 and the second the distance, for distances this
    // small. After "abc" the copies give "abcabc", "cccc" and "abc", which with "Z" makes 3 + 6 +
    // 4 + 3 + 1 = 17 bytes. The distance of 13 is taken with 13 bytes written, so it reaches back
    // to the very first byte and is the largest allowed there.
    ASSERT_EQ(Decode(CompContainer(payload, 17), 17, &decoded), 17);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "abcabcabcccccabcZ");
}

TEST(CompDecode, SecondFlagWordAfterSixteenTokens)
{
    // A flag word covers 16 tokens, lowest bit first. Here all 16 are literals, so the decoder
    // must fetch a new word, 0x0001, before the reference. The output is 16 + 4 + 1 = 21 bytes.
    Bytes payload = {0x00, 0x00};
    for (int i = 0; i < 16; ++i)
        payload.push_back(static_cast<unsigned char>('A' + i));
    payload.insert(payload.end(), {0x01, 0x00, 0x01, 0x10, '!'}); // reference: distance 16, length 4
    Bytes decoded;
    ASSERT_EQ(Decode(CompContainer(payload, 21), 21, &decoded), 21);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "ABCDEFGHIJKLMNOPABCD!");
}

// With this flag the payload has no flag words and is taken as it is, so its length must agree
// with the uncompressed size.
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
        {"HuffJustAsLargeAsJdlz", // equal sizes go to HUFF
         []
         {
             Bytes b = RandomBytes(14, 1);
             for (auto &x : b)
                 x &= 0x01;
             return b;
         }(),
         LZ_ID_HUFF},
        {"HuffJustAsLargeAsStored", // HUFF at exactly length + 16 is kept
         []
         {
             Bytes b = RandomBytes(61, 1);
             for (auto &x : b)
                 x &= 0x1F;
             return b;
         }(),
         LZ_ID_HUFF},
        {"TinyDistinct", distinct, LZ_ID_JDLZ},
        {"OneByte", {42}, LZ_ID_JDLZ},
    };
    int jdlzLargerThanStored = 0;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        unsigned n = unsigned(c.Data.size());
        // The extra 1024 bytes let HUFF finish even where its tables outweigh the data. Without
        // them it could return 0, and the comparison below would take that for the smallest size.
        ExactBuffer scratch(LZGetMaxCompressedSize(n) + 1024);
        int a = HUFFCompress(c.Data.data(), n, scratch.data(), scratch.size());
        int b = JLZCompress(c.Data.data(), n, scratch.data(), scratch.size());
        // HUFF and JDLZ are compared first, and a tie goes to HUFF. Only when HUFF wins is it
        // measured against the stored size n + 16, and it is kept when equal. For 61 bytes the
        // limit is 77, so a HUFF container of 77 stays and one of 78 would be stored instead.
        uint32_t byRule = a > b ? LZ_ID_JDLZ : (unsigned(a) > n + 16 ? LZ_ID_RAWW : LZ_ID_HUFF);
        ASSERT_EQ(byRule, c.Expected) << "the case no longer shows its branch: HUFF " << a << " JDLZ " << b;
        if (byRule == LZ_ID_JDLZ && unsigned(b) > n + 16)
            ++jdlzLargerThanStored;

        Bytes chosen = Encode(LZCompress, c.Data);
        EXPECT_EQ(HeaderOf(chosen).ID, c.Expected);
        int expectedSize = c.Expected == LZ_ID_JDLZ ? b : c.Expected == LZ_ID_HUFF ? a : int(n) + 16;
        EXPECT_EQ(int(chosen.size()), expectedSize);
    }
    // A winning JDLZ container is not compared with the stored size, so it may be larger than
    // storing. At least one case must show this, or the rule would go untested.
    EXPECT_GE(jdlzLargerThanStored, 1);
}

// An encoder that runs out of room returns 0, which must count as a loss and not as the smallest
// result. Here HUFF answers 0, and JDLZ is taken with 19 bytes, 16 of them header.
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

// A stored container of 300 bytes takes 316. A destination of 316 is filled to its last byte, and
// one of 315 is refused with 0.
TEST(LZCompressChoice, StoredContainerFillsADestinationOfExactlyItsSize)
{
    Bytes data = RandomBytes(300, 19);
    ExactBuffer exact(data.size() + 16);
    ASSERT_EQ(RAWCompress(data.data(), unsigned(data.size()), exact.data(), exact.size()), int(data.size()) + 16);
    EXPECT_EQ(HeaderOf(exact.Take(exact.size())).ID, LZ_ID_RAWW);
    ExactBuffer oneShort(data.size() + 15);
    EXPECT_EQ(RAWCompress(data.data(), unsigned(data.size()), oneShort.data(), oneShort.size()), 0);
}

TEST(LZCompressChoice, EncodersStopAtTheDestinationEnd)
{
    // Random bytes do not shrink, so none of the codecs can fit its container into the sizes
    // below. The largest, 2015, is one less than the stored size of 2016.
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
    // Each container has a valid header and a single fault. For distance zero, 0x08 makes the
    // fourth token a reference of length 3, and 3 + 3 fills the 6 bytes exactly, leaving the
    // distance as the only error. For the reference past the end, 0x0F means length 18, which does
    // not fit after one byte of 4. In the last two rows the header promises 64 and 8 payload bytes
    // where 3 are present.
    const struct
    {
        const char *Name;
        Bytes Container;
        unsigned Size;
    } cases[] = {
        {"COMP distance zero", CompContainer({0x08, 0x00, 'a', 'b', 'c', 0x00, 0x00}, 6), 6},
        {"COMP distance before the start", CompContainer({0x02, 0x00, 'a', 0x00, 0x02}, 4), 4},
        {"COMP reference past the end", CompContainer({0x02, 0x00, 'a', 0x0F, 0x01}, 4), 4},
        {"COMP literal past the end", CompContainer({0x00, 0x00, 'a', 'b', 'c'}, 2), 2},
        {"COMP flag word cut in half",
         CompContainer(
             []
             {
                 // Two flag bytes and 16 literals already produce all 16 bytes of output. The
                 // extra byte is half of a next flag word, and the container is refused although
                 // the output is complete.
                 Bytes p(18, 'a');
                 p[0] = p[1] = 0x00;
                 p.push_back(0x00);
                 return p;
             }(),
             16),
         16},
        {"COMP stored data larger than its size", CompContainer({1, 2, 3, 4}, 3, LZ_FLAG_COMP_STORED), 3},
        {"COMP size field past the buffer", LZContainer(LZ_ID_COMP, 1, 0, 2, 64, {0x00, 0x00, 'a'}), 2},
        {"RAWW data past the buffer", LZContainer(LZ_ID_RAWW, 1, 0, 8, 8, {1, 2, 3}), 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.Container, c.Size), LZ_ERROR_DAMAGED) << c.Name;
}

class DamagedContainerSweep : public testing::TestWithParam<CodecCase>
{
};

TEST_P(DamagedContainerSweep, TruncationsAndBitFlipsStayInBounds)
{
    // Half runs and noise, half text, 6000 bytes in all, so that damage can fall on copies as well
    // as on literals.
    Bytes data = RunsAndNoise(20);
    data.resize(3000);
    Bytes text = TextLike(3000, 21);
    data.insert(data.end(), text.begin(), text.end());
    // COMP has no compress function in its case, and the null sends it to the test writer.
    Bytes good = GetParam().Compress ? Encode(GetParam().Compress, data, 1024) : CompEncode(data);
    ASSERT_EQ(Decode(good, data.size()), int(data.size()));

    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Truncated: some bytes the header promises are missing.
        size_t cut = rng() % good.size();
        // cut is at most one less than the size, so at least one byte is missing in every trial.
        Bytes truncated(good.begin(), good.begin() + cut);
        int result = Decode(truncated, data.size());
        // Below 16 bytes the header cannot be read, so 0 is allowed as well. From 16 on the header
        // is whole but promises more than is there, and the answer must be LZ_ERROR_DAMAGED.
        EXPECT_TRUE(result == LZ_ERROR_DAMAGED || (cut < size_t(LZ_HEADER_SIZE) && result == 0))
            << "cut at " << cut << ": " << result;

        // Flipped: one to three bits anywhere, header included. Where the format cannot tell,
        // the result is wrong but within the destination.
        Bytes flipped = good;
        // The same bit may be hit twice and so be restored, and a flip in stored data is not
        // detectable. The check below therefore asks for no error, only that the result does not
        // exceed the destination.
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
