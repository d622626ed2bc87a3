#pragma once
// Small services of the memory-card library: the library CRC that signs every save record,
// widening of byte strings with \xHHHH escapes, file-name patterns and the search for the last
// of a set of characters. Any thread.
#include <cstdint>

namespace TernmcUtils
{
// The library CRC: polynomial 0x04C11DB7, most significant bit first, the register loaded with the
// complement of the first four bytes (big-endian) and the rest shifted in; 0 below 4 bytes.
uint32_t Crc32(const void *data, int length);
// Widens source into destination (destUnits units, at least 1): each byte one unit, a backslash,
// x and four lower-case hexadecimal digits one unit of that value. Cut to fit and terminated.
void Ascii2Unicode(char16_t *destination, const char *source, int destUnits);
// The last position of string that holds any character of set; null when none does.
const char *strrstr(const char *string, const char *set);
// Whether name matches pattern: * any run, ? any one character, # one decimal digit, others
// themselves (case-sensitive); the last of & | ! ~ ^ in the pattern joins the two sides (& both,
// | ! ~ either, ^ exactly one).
bool Wildcard(const char *name, const char *pattern);
} // namespace TernmcUtils
