#pragma once
// The base library's byte strings, 16-bit wide strings, wildcard matching and text-to-number
// conversions. Bytes are compared as signed values; upper-casing touches a-z only; there is no
// locale. Every function is pure or works on caller-owned memory, so any thread may call them.
#include <cstdint>

int bStrLen(const char *s); // 0 for null
char *bStrCpy(char *dst, const char *src);
// Stops after n bytes or after the terminator; no padding, and no terminator when src has n or more bytes.
char *bStrNCpy(char *dst, const char *src, int n);
// At most size - 1 bytes, always terminated (when size > 0); a null src gives an empty string.
char *bSafeStrCpy(char *dst, const char *src, int size);
char *bStrCat(char *dst, const char *a, const char *b);
// Null sorts before every string and equals null.
int bStrCmp(const char *a, const char *b);
int bStrNCmp(const char *a, const char *b, int n);
int bStrICmp(const char *a, const char *b);
int bStrNICmp(const char *a, const char *b, int n);
void bToUpper(char *s);
// An empty pattern is never found.
const char *bStrStr(const char *text, const char *pattern);
// An empty pattern matches at the start of a non-empty text.
const char *bStrIStr(const char *text, const char *pattern);
// Whole-name match ignoring the case of a-z; '*' is any run (also none), '?' any one character.
bool bMatchNameWithWildcard(const char *pattern, const char *name);

// "0x" and hex digits, or an optional sign and decimal digits; stops at the first other character.
int bStrToLong(const char *s);
float bStrToFloat(const char *s);

int bStrLen(const uint16_t *s);
uint16_t *bStrCpy(uint16_t *dst, const uint16_t *src);
// Widens with sign extension: bytes 0x80-0xFF become 0xFF80-0xFFFF.
uint16_t *bStrCpy(uint16_t *dst, const char *src);
uint16_t *bStrNCpy(uint16_t *dst, const char *src, int n);
