/*
 * Checks the MD5 class against published digests, compared as lower-case hexadecimal text. The
 * table of known texts feeds two tests, one hashing each text in a single Update and one cutting
 * it at random points, and both must reach the same digest. The remaining tests cover block
 * boundaries, padding, empty input and reuse of an object after its digest was read.
 */
#include "data/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{
struct Md5Case
{
    const char *Text;
    const char *Digest;
};

// RFC 1321, appendix A.5, besides the empty text (no byte hashed: no digest).
const Md5Case kRfcSuite[] = {
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Turns the 16 digest bytes into 32 digits, high half first, so 0xF9 becomes "f9". It reads raw
// without a null check, so callers must have hashed something.
std::string Hex(const uint8_t *raw)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i)
    {
        s += digits[raw[i] >> 4];
        s += digits[raw[i] & 15];
    }
    return s;
}
} // namespace

TEST(MD5Digest, RfcSuiteInOnePiece)
{
    for (const Md5Case &c : kRfcSuite)
    {
        MD5 md5;
        md5.Update(c.Text, int(strlen(c.Text)));
        const uint8_t *raw = md5.GetRaw();
        // Stops the test here, because Hex would read through a null pointer.
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(Hex(raw), c.Digest) << c.Text;
        EXPECT_STREQ(md5.GetString(), c.Digest) << c.Text;
        EXPECT_EQ(int(strlen(md5.GetString())), MD5::GetStringLength());
    }
    EXPECT_EQ(MD5::GetRawLength(), 16);
}

TEST(MD5Digest, RfcSuiteInArbitraryPieces)
{
    // The fixed seed gives the same cuts on each run, so a failing trial can be repeated.
    std::mt19937 rng(1321);
    for (const Md5Case &c : kRfcSuite)
    {
        int length = int(strlen(c.Text));
        for (int trial = 0; trial < 50; ++trial)
        {
            MD5 md5;
            int at = 0;
            while (at < length)
            {
                // The remainder lies between 0 and length - at, so a piece cannot run past the
                // text: with 3 bytes and at = 1 it is 0, 1 or 2.
                int piece = int(rng() % unsigned(length - at + 1)); // empty pieces too
                md5.Update(c.Text + at, piece);
                at += piece;
            }
            EXPECT_STREQ(md5.GetString(), c.Digest) << c.Text << " trial " << trial;
        }
    }
}

TEST(MD5Digest, MillionBytesAcrossBlockBoundaries)
{
    std::string text(1000000, 'a');
    MD5 whole;
    whole.Update(text.data(), int(text.size()));
    EXPECT_STREQ(whole.GetString(), "7707d6ae4e027c70eea2a935c2296f21");
    MD5 pieces;
    // Pieces one byte short of the 64-byte block start at a different offset in the block each
    // time. 15873 of them cover 999999 bytes, which leaves a last piece of one byte.
    for (size_t at = 0; at < text.size(); at += 63)
        pieces.Update(text.data() + at, int(std::min<size_t>(63, text.size() - at)));
    EXPECT_STREQ(pieces.GetString(), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5Digest, PaddingAtEveryLengthAroundABlock)
{
    // 55, 56 and 64 bytes put the 0x80 byte and the bit count on either side of a block end.
    const struct
    {
        int Length;
        const char *Digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    // 55 + 1 + 8 = 64 fills one block exactly; 56 pushes the count into a second block, and 64
    // leaves the padding a block of its own.
    for (const auto &c : cases)
    {
        std::string text(size_t(c.Length), 'a');
        MD5 md5;
        md5.Update(text.data(), c.Length);
        EXPECT_STREQ(md5.GetString(), c.Digest) << c.Length;
    }
}

TEST(MD5Digest, NothingHashedGivesNoDigest)
{
    MD5 md5;
    EXPECT_EQ(md5.GetRaw(), nullptr);
    md5.Update("", 0);
    EXPECT_EQ(md5.GetRaw(), nullptr);
    EXPECT_EQ(md5.GetString(), nullptr);
    md5.Update("abc", 3);
    md5.Reset();
    EXPECT_EQ(md5.GetRaw(), nullptr);
}

TEST(MD5Digest, UpdateAfterDigestStartsAfresh)
{
    MD5 md5;
    md5.Update("message ", 8);
    // Reading the digest ends the message, so the expected value below is that of "abc" alone, not
    // of "message abc".
    ASSERT_NE(md5.GetRaw(), nullptr);
    md5.Update("abc", 3);
    EXPECT_STREQ(md5.GetString(), "900150983cd24fb0d6963f7d28e17f72");
    // Asking again answers the same digest, not one over padded data.
    EXPECT_STREQ(md5.GetString(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Digest, NegativeLengthTakesTerminatedText)
{
    MD5 byLength;
    byLength.Update("message digest", 14);
    MD5 terminated;
    terminated.Update("message digest", -1);
    EXPECT_EQ(Hex(terminated.GetRaw()), Hex(byLength.GetRaw()));
    // The target type picks the conversion: text for const char *, the raw bytes for const uint8_t
    // *.
    const char *text = terminated;
    EXPECT_STREQ(text, "f96b697d7cb7938d525a2f31aaf161d0");
    const uint8_t *raw = terminated;
    EXPECT_EQ(raw[0], 0xF9);
}
