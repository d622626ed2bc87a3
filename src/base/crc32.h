#pragma once
// The base library's checksum of a byte range: CRC-32 (polynomial 0x04C11DB7, most significant bit
// first) with the byte count appended, least significant byte first, and the result complemented.
// From 0 it is the POSIX cksum value; the program starts from 0xFFFFFFFF. Pure; any thread.

#include <array>

// Entry i is the remainder of i * 2^24 divided by the polynomial.
extern const std::array<unsigned int, 256> bCrcTable;

unsigned int bCalculateCrc32(const void *data, int count, unsigned int crc);
