/*
 * Hashes input in 64-byte blocks: Update collects bytes in strData and runs _Transform whenever it
 * fills, so between calls uCount & 63 is the number of bytes held there. GetRaw and GetString
 * share one path into _Final, which pads the tail, stores both forms of the digest and sets
 * computed. Later calls return the stored result until the next Update or Reset.
 */
#include "data/md5.h"

#include <cstring>

namespace
{
constexpr uint32_t MD5_SINE[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int MD5_SHIFT[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; MD5_SHIFT holds 4 to 23.
uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}
} // namespace

void MD5::Reset()
{
    uCount = 0;
    uRegs[0] = 0x67452301;
    uRegs[1] = 0xEFCDAB89;
    uRegs[2] = 0x98BADCFE;
    uRegs[3] = 0x10325476;
    computed = false;
    memset(strData, 0, sizeof(strData));
    memset(rawMD5, 0, sizeof(rawMD5));
    strMD5[0] = 0;
}

void MD5::Update(const void *data, int length)
{
    if (computed)
        Reset();
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    size_t left = length < 0 ? strlen(static_cast<const char *>(data)) : size_t(length);
    while (left > 0)
    {
        // With 60 bytes held and 10 arriving, the first turn takes 4 and transforms the block, and
        // the second leaves 6 at its start.
        unsigned used = uCount & 63;
        size_t take = 64 - used < left ? 64 - used : left;
        memcpy(strData + used, bytes, take);
        uCount += static_cast<uint32_t>(take);
        bytes += take;
        left -= take;
        if (used + take == 64)
            _Transform(strData);
    }
}

const uint8_t *MD5::GetRaw()
{
    if (uCount == 0 && !computed)
        return nullptr;
    if (!computed)
        _Final();
    return rawMD5;
}

const char *MD5::GetString()
{
    // GetRaw is called first because _Final fills strMD5 along with rawMD5.
    return GetRaw() != nullptr ? strMD5 : nullptr;
}

void MD5::_Transform(const uint8_t *block)
{
    uint32_t x[16];
    // Words are built low byte first by shifts, so the byte order of the machine does not matter.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) | (uint32_t(block[4 * i + 2]) << 16) |
               (uint32_t(block[4 * i + 3]) << 24);
    uint32_t a = uRegs[0], b = uRegs[1], c = uRegs[2], d = uRegs[3];
    for (int i = 0; i < 64; ++i)
    {
        int round = i >> 4;
        uint32_t f;
        int k;
        switch (round)
        {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                // Each round visits all 16 words in its own order; here step 16 takes word 1 and
                // step 17 word 6.
                k = (5 * i + 1) & 15;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) & 15;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) & 15;
                break;
        }
        uint32_t next = b + RotateLeft(a + f + MD5_SINE[i] + x[k], MD5_SHIFT[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    uRegs[0] += a;
    uRegs[1] += b;
    uRegs[2] += c;
    uRegs[3] += d;
}

void MD5::_Final()
{
    // The bit count is taken in 64 bits, so the whole 32-bit byte count is represented.
    uint64_t bits = uint64_t(uCount) * 8;
    unsigned used = uCount & 63;
    strData[used++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes held, used becomes 56 and one block is
    // enough; with 56 it becomes 57, so this block is zero-filled and hashed and the length goes
    // into another.
    if (used > 56)
    {
        memset(strData + used, 0, 64 - used);
        _Transform(strData);
        used = 0;
    }
    memset(strData + used, 0, 56 - used);
    for (int i = 0; i < 8; ++i)
        strData[56 + i] = static_cast<uint8_t>(bits >> (8 * i));
    _Transform(strData);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
    {
        rawMD5[i] = static_cast<uint8_t>(uRegs[i / 4] >> (8 * (i % 4)));
        strMD5[2 * i] = digits[rawMD5[i] >> 4];
        strMD5[2 * i + 1] = digits[rawMD5[i] & 15];
    }
    strMD5[32] = 0;
    computed = true;
}
