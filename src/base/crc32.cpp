/*
 * Runs each data byte, then the bytes of the count, through one table-driven step; the table is
 * built at compile time.
 */
#include "base/crc32.h"

namespace
{
constexpr unsigned int kCrcPolynomial = 0x04C11DB7u;

constexpr std::array<unsigned int, 256> MakeCrcTable()
{
    std::array<unsigned int, 256> table{};
    for (unsigned int i = 0; i < 256; ++i)
    {
        unsigned int r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ kCrcPolynomial : r << 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<unsigned int, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == kCrcPolynomial, "entry 1 is the polynomial");

unsigned int Step(unsigned int crc, unsigned int byte)
{
    // The register's top byte and the input byte together pick the entry, which stands in for
    // eight single-bit shifts.
    return (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
}
} // namespace

const std::array<unsigned int, 256> bCrcTable = kCrcTable;

unsigned int bCalculateCrc32(const void *data, int count, unsigned int crc)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (int i = 0; i < count; ++i)
        crc = Step(crc, p[i]);
    // A count of 300 (0x12C) feeds 0x2C, then 0x01. A count of zero or less feeds nothing, so the
    // result is just ~crc.
    for (unsigned int n = count > 0 ? unsigned(count) : 0u; n > 0; n >>= 8)
        crc = Step(crc, n & 0xFF);
    return ~crc;
}
