#pragma once
// The UI engine's name hashes and text compare. Packages, objects, scripts, messages and text
// labels are keyed by FEHashUpper (h = 0xFFFFFFFF, then h * 33 + byte, a-z upper-cased first);
// bytes enter as unsigned values, so 0x80-0xFF add 128-255. FEStricmp compares bytes as signed
// values, as the engine's name look-ups always have. Pure functions: any thread may call them.
#include <cstdint>

// h * 33 + byte over the unsigned bytes of text; null and empty give 0xFFFFFFFF.
unsigned int FEHash(const char *text);
// FEHash of the text with a-z upper-cased; equals FEHash of an upper-case name.
unsigned int FEHashUpper(const char *text);

// c - 32 for 'a'..'z', otherwise c.
inline int FEUpperCase(int c)
{
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// The difference upper(a[i]) - upper(b[i]) of signed bytes at the first position that differs
// or at the end of a; 0 when equal. A null text reads as empty.
int FEStricmp(const char *a, const char *b);
