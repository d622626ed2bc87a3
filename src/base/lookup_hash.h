#pragma once
// The two name hashes of the system: lookup2 (32-bit) and lookup8 (64-bit). Bytes are read as
// unsigned and words little-endian, so a key is the same on every host.
#include <cstdint>

namespace Attrib
{
namespace HashDetail
{
constexpr void Mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    // clang-format off
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
    // clang-format on
}

// lookup2 over bytes of any character type, so that keys can also be computed at compile time.
template <typename Byte>
constexpr uint32_t Lookup2(const Byte *k, unsigned int length, uint32_t initval)
{
    auto at = [k](unsigned int i) { return static_cast<uint32_t>(static_cast<unsigned char>(k[i])); };
    auto word = [&at](unsigned int i) { return at(i) | at(i + 1) << 8 | at(i + 2) << 16 | at(i + 3) << 24; };
    uint32_t a = 0x9E3779B9u;
    uint32_t b = 0x9E3779B9u;
    uint32_t c = initval;
    unsigned int i = 0;
    unsigned int left = length;
    for (; left >= 12; i += 12, left -= 12)
    {
        a += word(i);
        b += word(i + 4);
        c += word(i + 8);
        Mix(a, b, c);
    }
    c += length;
    // The low byte of c is taken by the length: tail bytes 8 to 10 go above it.
    for (unsigned int n = 0; n < left; ++n)
    {
        uint32_t v = at(i + n);
        if (n < 4)
            a += v << (8 * n);
        else if (n < 8)
            b += v << (8 * (n - 4));
        else
            c += v << (8 * (n - 7));
    }
    Mix(a, b, c);
    return c;
}
} // namespace HashDetail

// lookup2 over length bytes with the initial value.
inline unsigned int hash32(const unsigned char *k, unsigned int length, unsigned int initval)
{
    return HashDetail::Lookup2(k, length, initval);
}
// lookup8 over length bytes with the 64-bit initial value.
uint64_t hash64(const unsigned char *k, unsigned int length, uint64_t initval);
} // namespace Attrib
