/*
 * Checks the memory copy and fill routines by running them on small stack buffers and comparing
 * the whole buffer with the expected image. The bytes around each target range hold a known
 * filler, so a write outside the range fails the comparison as surely as a wrong byte inside it.
 */
#include "core/mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(MEM_copy, CopiesEveryAlignmentAndDownwardOverlap)
{
    // Every pairing of the three strategies (bytes, halfwords, words) and every length to 40.
    for (int dstOff = 0; dstOff < 4; dstOff++)
        for (int srcOff = 0; srcOff < 4; srcOff++)
            for (int n = 0; n <= 40; n++)
            {
                alignas(16) unsigned char src[64], dst[64], want[64];
                // Since 7 is odd, the 64 values are all different, and none equals the 0xEE
                // filler, so a shifted or skipped byte shows.
                for (int i = 0; i < 64; i++)
                    src[i] = static_cast<unsigned char>(i * 7 + 1);
                memset(dst, 0xEE, sizeof(dst));
                memcpy(want, dst, sizeof(want));
                memcpy(want + 8 + dstOff, src + srcOff, static_cast<size_t>(n));
                MEM_copy(dst + 8 + dstOff, src + srcOff, n);
                ASSERT_EQ(memcmp(dst, want, sizeof(dst)), 0) << dstOff << " " << srcOff << " " << n;
            }

    // dst below src: the overlap copies correctly.
    for (int shift : {1, 2, 4, 6})
    {
        alignas(16) unsigned char buf[64], want[64];
        for (int i = 0; i < 64; i++)
            buf[i] = static_cast<unsigned char>(i);
        memcpy(want, buf, sizeof(buf));
        // The ranges overlap, which memcpy does not allow, so memmove builds the expected result.
        memmove(want + 3, want + 3 + shift, 40);
        MEM_copy(buf + 3, buf + 3 + shift, 40);
        EXPECT_EQ(memcmp(buf, want, sizeof(buf)), 0) << shift;
    }
}

TEST(MEM_fill, WritesPatternInsideTheRangeOnly)
{
    alignas(16) unsigned char buf[96];
    memset(buf, 0xCC, sizeof(buf));
    MEM_fill(buf + 1, 0x01010101, 7);
    EXPECT_EQ(buf[0], 0xCC);
    for (int i = 1; i < 8; i++)
        EXPECT_EQ(buf[i], 1) << i;
    EXPECT_EQ(buf[8], 0xCC);

    for (int off = 0; off < 16; off++)
        for (int n = 0; n <= 70; n++)
        {
            // Refilled for each case; the furthest write ends at 15 + 70 = 85, inside the 96
            // bytes.
            memset(buf, 0xCC, sizeof(buf));
            MEM_fill(buf + off, 0x5A5A5A5A, n);
            for (int i = 0; i < 96; i++)
                ASSERT_EQ(buf[i], (i >= off && i < off + n) ? 0x5A : 0xCC) << off << " " << n << " " << i;
        }

    // Aligned words take the whole pattern.
    uint32_t words[4];
    MEM_fill(words, 0xDEADBEEF, sizeof(words));
    for (uint32_t w : words)
        EXPECT_EQ(w, 0xDEADBEEFu);
    // Six bytes cover the first word and, on a little-endian host, the low half of the second,
    // leaving 0xDEAD on top.
    MEM_clear(words, 6);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1] >> 16, 0xDEADu);
}
