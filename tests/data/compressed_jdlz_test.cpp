// The JDLZ codec: its worked cases and the damaged streams it refuses.
#include "compressed_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace lztest;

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
