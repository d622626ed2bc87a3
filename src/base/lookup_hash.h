#pragma once
// The two name hashes of the system: lookup2 (32-bit) and lookup8 (64-bit). Bytes are read as
// unsigned and words little-endian, so a key is the same on every host.
#include <cstdint>

namespace Attrib
{
// lookup2 over length bytes with the initial value.
unsigned int hash32(const unsigned char *k, unsigned int length, unsigned int initval);
// lookup8 over length bytes with the 64-bit initial value.
uint64_t hash64(const unsigned char *k, unsigned int length, uint64_t initval);
} // namespace Attrib
