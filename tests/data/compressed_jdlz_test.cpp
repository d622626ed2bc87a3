// The JDLZ codec: its worked cases and the damaged streams it refuses.
#include "compressed_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lztest;

namespace
{
struct JdlzReference
{
    bool Near;
    unsigned Distance;
    unsigned Length;

    bool operator==(const JdlzReference &) const = default;
};

// The references of a well-formed container in stream order; literals are stepped over.
std::vector<JdlzReference> JdlzReferences(const Bytes &container)
{
    std::vector<JdlzReference> references;
    size_t at = 16;
    unsigned typeFlags = container[at++];
    unsigned matchFlags = container[at++];
    int typeBits = 8;
    int matchBits = 8;
    while (at < container.size())
    {
        if ((typeFlags & 1) == 0)
            ++at;
        else
        {
            unsigned b0 = container[at];
            unsigned b1 = container[at + 1];
            at += 2;
            if (matchFlags & 1)
                references.push_back({true, (b0 & 0x0F) + 1, (((b0 & 0xF0) << 4) | b1) + 3});
            else
                references.push_back({false, ((b0 >> 5) << 8) + b1 + 17, (b0 & 0x1F) + 3});
            matchFlags >>= 1;
            --matchBits;
        }
        typeFlags >>= 1;
        if (--typeBits == 0 && at < container.size())
        {
            typeFlags = container[at++];
            typeBits = 8;
        }
        if (matchBits == 0 && at < container.size())
        {
            matchFlags = container[at++];
            matchBits = 8;
        }
    }
    return references;
}
} // namespace

TEST(JDLZFormat, ThousandZerosAreOneLiteralAndOneNearReference)
{
    Bytes container = Encode(JLZCompress, Bytes(1000, 0));
    // Type flags 0 (literal), 1 (reference); match flag 1 (near); unused flags are 1.
    // The reference: distance code 0 (distance 1), length code 996 = 0x3E4.
    Bytes expected = JdlzContainer({0xFE, 0xFF, 0x00, 0x30, 0xE4}, 1000);
    EXPECT_EQ(container, expected);
}

TEST(JDLZFormat, NearReferencesHoldAtMost4098Bytes)
{
    // One literal, a near reference of the longest length (code 0xFFF), then one of the other 901.
    Bytes container = Encode(JLZCompress, Bytes(5000, 0));
    EXPECT_EQ(container, JdlzContainer({0xFE, 0xFF, 0x00, 0xF0, 0xFF, 0x30, 0x82}, 5000));
}

TEST(JDLZFormat, FarReferencesHoldAtMost34Bytes)
{
    // 40 distinct bytes twice: the repeat lies 40 back, so it takes far references of 34 and 6.
    Bytes data;
    for (int i = 0; i < 80; ++i)
        data.push_back(static_cast<unsigned char>(i % 40 + 1));
    Bytes payload = {0x00, 0xFC}; // tokens 0-7 literals; both references far
    for (int i = 0; i < 40; ++i)
    {
        payload.push_back(static_cast<unsigned char>(i + 1));
        if (i % 8 == 7)
            payload.push_back(i == 39 ? 0xFF : 0x00); // the last type byte: two references
    }
    // Distance code 40 - 17 = 23; length codes 31 and 3.
    payload.insert(payload.end(), {0x1F, 0x17, 0x03, 0x17});
    EXPECT_EQ(Encode(JLZCompress, data), JdlzContainer(payload, 80));
}

TEST(JDLZFormat, DistanceSixteenIsStillNear)
{
    // 16 distinct bytes and their repeat: one near reference of distance 16 (code 15), length 16.
    Bytes data;
    for (int i = 0; i < 32; ++i)
        data.push_back(static_cast<unsigned char>(i % 16 + 1));
    Bytes payload = {0x00, 0xFF};
    for (int i = 0; i < 16; ++i)
    {
        payload.push_back(static_cast<unsigned char>(i + 1));
        if (i % 8 == 7)
            payload.push_back(i == 15 ? 0xFF : 0x00);
    }
    payload.insert(payload.end(), {0x0F, 0x0D});
    EXPECT_EQ(Encode(JLZCompress, data), JdlzContainer(payload, 32));
}

TEST(JDLZFormat, AnOlderLongerFarMatchReplacesOneOf34Bytes)
{
    // A (50 bytes), 20 others, A's first 34 bytes, 20 others, A again. At the last A the newest
    // candidate matches 34 bytes; the older whole A is longer and is taken, though a far reference
    // carries only 34 of it: the reference reaches back to the first A.
    Bytes a = RandomBytes(50, 31);
    Bytes data = a;
    for (int i = 0; i < 20; ++i)
        data.push_back(static_cast<unsigned char>(0xC0 + i));
    data.insert(data.end(), a.begin(), a.begin() + 34);
    for (int i = 0; i < 20; ++i)
        data.push_back(static_cast<unsigned char>(0xE0 + i));
    const unsigned last = unsigned(data.size());
    data.insert(data.end(), a.begin(), a.end());
    std::vector<JdlzReference> references = JdlzReferences(Encode(JLZCompress, data));
    ASSERT_GE(references.size(), 2u);
    EXPECT_EQ(references[references.size() - 2], (JdlzReference{false, last, 34}));
}

TEST(JDLZFormat, MatchesReachBack2064Bytes)
{
    // Noise whose start repeats exactly 2064 bytes later: the farthest distance a far reference
    // holds, so the repeat costs two references and a literal instead of 35 literals.
    Bytes noise = RandomBytes(2064, 23);
    Bytes data = noise;
    data.insert(data.end(), noise.begin(), noise.begin() + 35);
    Bytes alone = Encode(JLZCompress, noise);
    Bytes repeated = Encode(JLZCompress, data);
    EXPECT_LE(repeated.size(), alone.size() + 8);
    Bytes decoded;
    ASSERT_EQ(Decode(repeated, data.size(), &decoded), int(data.size()));
    EXPECT_EQ(decoded, data);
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

TEST(JDLZDamaged, HandMadeFaultsAreRefused)
{
    const struct
    {
        const char *Name;
        Bytes Container;
        unsigned Size;
    } cases[] = {
        {"reference before the start", JdlzContainer({0x01, 0x01, 0x00, 0x05}, 8), 8},
        {"far reference too far", JdlzContainer({0x02, 0x00, 'x', 0xE0, 0xFF}, 4), 4},
        {"reference past the end", JdlzContainer({0xFE, 0xFF, 'x', 0x00, 0x10}, 10), 10},
        {"stream ends early", JdlzContainer({0xFE, 0xFF, 'x'}, 5), 5},
        {"reference cut in half", JdlzContainer({0xFE, 0xFF, 'x', 0x00}, 5), 5},
        {"size field past the buffer", LZContainer(LZ_ID_JDLZ, 2, 0, 1, 40, {0xFE, 0xFF, 'x'}), 1},
        {"without flag bytes", LZContainer(LZ_ID_JDLZ, 2, 0, 0, 17, {0xFF}), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.Container, c.Size), LZ_ERROR_DAMAGED) << c.Name;
}

TEST(JDLZDamaged, LiteralsPastTheEndAreSkipped)
{
    // The format lets a JDLZ stream carry literals beyond UncompressedSize: they are dropped.
    Bytes decoded;
    ASSERT_EQ(Decode(JdlzContainer({0x00, 0xFF, 'a', 'b', 'c', 'd'}, 2), 2, &decoded), 2);
    EXPECT_EQ(decoded, (Bytes{'a', 'b'}));
}
