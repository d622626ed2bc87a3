/*
 * Hashes a byte string into 64 bits. Three words of state absorb 24 bytes per round, Mix64 stirs
 * them together, and a last round takes the remaining 0 to 23 bytes and the length.
 */
#include "base/lookup_hash.h"

namespace
{
inline void Mix64(uint64_t &a, uint64_t &b, uint64_t &c)
{
    a -= b;
    a -= c;
    a ^= c >> 43;
    b -= c;
    b -= a;
    b ^= a << 9;
    c -= a;
    c -= b;
    c ^= b >> 8;
    a -= b;
    a -= c;
    a ^= c >> 38;
    b -= c;
    b -= a;
    b ^= a << 23;
    c -= a;
    c -= b;
    c ^= b >> 5;
    a -= b;
    a -= c;
    a ^= c >> 35;
    b -= c;
    b -= a;
    b ^= a << 49;
    c -= a;
    c -= b;
    c ^= b >> 11;
    a -= b;
    a -= c;
    a ^= c >> 12;
    b -= c;
    b -= a;
    b ^= a << 18;
    c -= a;
    c -= b;
    c ^= b >> 22;
}

inline uint32_t Word32(const unsigned char *k)
{
    // Built from single bytes, so the key needs no alignment and the hash does not depend on the
    // machine's byte order.
    return uint32_t(k[0]) | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24;
}

inline uint64_t Word64(const unsigned char *k)
{
    return uint64_t(Word32(k)) | uint64_t(Word32(k + 4)) << 32;
}
} // namespace

namespace Attrib
{
uint64_t hash64(const unsigned char *k, unsigned int length, uint64_t initval)
{
    uint64_t a = initval;
    uint64_t b = initval;
    uint64_t c = 0x9E3779B97F4A7C13ull;
    unsigned int len = length;
    while (len >= 24)
    {
        a += Word64(k);
        b += Word64(k + 8);
        c += Word64(k + 16);
        Mix64(a, b, c);
        k += 24;
        len -= 24;
    }
    c += length;
    for (unsigned int i = len; i-- > 0;)
    {
        uint64_t byte = k[i];
        // The low byte of c is left to the length, so tail bytes start one place up: byte 16
        // shifts by 8 and byte 22, the last possible, by 56.
        if (i >= 16)
            c += byte << (8 * (i - 16 + 1));
        else if (i >= 8)
            b += byte << (8 * (i - 8));
        else
            a += byte << (8 * i);
    }
    Mix64(a, b, c);
    return c;
}
} // namespace Attrib
