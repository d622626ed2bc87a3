/*
 * Compares, copies, searches and parses zero-terminated strings in memory the caller supplies.
 * Case-sensitive and case-blind comparisons share two templates that differ only in the mapping
 * applied to each byte, and both substring searches run the bounded comparison at successive
 * positions of the text. The float parser hands its exponent to the integer parser.
 */
#include "base/bstring.h"

#include <cmath>
#include <cstring>

namespace
{
// Reading through signed char gives the same order whether plain char is signed or not: 0x80 reads
// as -128 and sorts below ASCII.
int Byte(const char *p)
{
    return *reinterpret_cast<const signed char *>(p);
}

int Upper(int c)
{
    // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41); the range test protects other characters
    // that have the bit, such as '0'.
    return c >= 'a' && c <= 'z' ? c & ~0x20 : c;
}

int Identity(int c)
{
    return c;
}

// Returns the difference of the first unequal pair, so "a" against "c" gives -2. The terminator
// counts as a plain 0 and ranks above bytes 0x80-0xFF.
template <int (*Map)(int)>
int Compare(const char *a, const char *b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    for (;; ++a, ++b)
    {
        int ca = Map(Byte(a));
        int cb = Map(Byte(b));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

template <int (*Map)(int)>
int CompareN(const char *a, const char *b, int n)
{
    // Tested before the nulls, so with n <= 0 even null and non-null compare equal.
    if (n <= 0)
        return 0;
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    for (int i = 0; i < n; ++i)
    {
        int ca = Map(Byte(a + i));
        int cb = Map(Byte(b + i));
        if (ca != cb)
        {
            // The string that ends first compares lower, whatever the sign of the other byte.
            if (ca == 0)
                return -1;
            if (cb == 0)
                return 1;
            return ca < cb ? -1 : 1;
        }
        if (ca == 0)
            return 0;
    }
    return 0;
}

int DigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}
} // namespace

int bStrLen(const char *s)
{
    return s ? int(strlen(s)) : 0;
}

char *bStrCpy(char *dst, const char *src)
{
    char *d = dst;
    while ((*d++ = *src++) != 0)
    {
    }
    return dst;
}

char *bStrNCpy(char *dst, const char *src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = src[i];
        if (src[i] == 0)
            break;
    }
    return dst;
}

char *bSafeStrCpy(char *dst, const char *src, int size)
{
    if (size <= 0)
        return dst;
    int i = 0;
    if (src)
    {
        for (; i < size - 1 && src[i] != 0; ++i)
            dst[i] = src[i];
    }
    // i is 0 for a null src and at most size - 1 otherwise, so the terminator fits: "hello" with
    // size 4 becomes "hel".
    dst[i] = 0;
    return dst;
}

char *bStrCat(char *dst, const char *a, const char *b)
{
    // Both lengths are taken before anything moves, because when dst is a, copying b overwrites
    // a's terminator. dst needs la + lb + 1 bytes.
    size_t la = a ? strlen(a) : 0;
    size_t lb = b ? strlen(b) : 0;
    // b first, so that dst may be a itself.
    if (lb)
        memmove(dst + la, b, lb);
    dst[la + lb] = 0;
    if (la && dst != a)
        memmove(dst, a, la);
    return dst;
}

int bStrCmp(const char *a, const char *b)
{
    return Compare<Identity>(a, b);
}

int bStrNCmp(const char *a, const char *b, int n)
{
    return CompareN<Identity>(a, b, n);
}

int bStrICmp(const char *a, const char *b)
{
    return Compare<Upper>(a, b);
}

int bStrNICmp(const char *a, const char *b, int n)
{
    return CompareN<Upper>(a, b, n);
}

void bToUpper(char *s)
{
    if (!s)
        return;
    for (; *s; ++s)
        *s = char(Upper(Byte(s)));
}

const char *bStrStr(const char *text, const char *pattern)
{
    int n = bStrLen(pattern);
    if (!text || n == 0)
        return nullptr;
    for (const char *t = text; *t; ++t)
    {
        // The comparison ends at the text's terminator, so a pattern longer than the remaining
        // text does not read past it.
        if (bStrNCmp(t, pattern, n) == 0)
            return t;
    }
    return nullptr;
}

const char *bStrIStr(const char *text, const char *pattern)
{
    if (!text || !pattern)
        return nullptr;
    int n = bStrLen(pattern);
    for (const char *t = text; *t; ++t)
    {
        if (bStrNICmp(t, pattern, n) == 0)
            return t;
    }
    return nullptr;
}

bool bMatchNameWithWildcard(const char *pattern, const char *name)
{
    if (!pattern || !name)
        return false;
    // Greedy match with backtracking to the last star.
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || (*pattern && Upper(Byte(pattern)) == Upper(Byte(name))))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            // Let the last star take one more character and retry. For "a*c" on "abcbc", c first
            // matches at index 2 with "bc" left over; resuming at 3, then 4, reaches the end
            // together.
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Leftover stars match nothing, so "car*" accepts "car".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

int bStrToLong(const char *s)
{
    if (!s)
        return 0;
    // Unsigned arithmetic: an over-long number wraps as it does on the console instead of overflowing.
    unsigned int value = 0;
    // The prefix must be lower case and unsigned: "0x1F" gives 31, while "-0x10" stops at the x
    // and gives 0.
    if (s[0] == '0' && s[1] == 'x')
    {
        for (s += 2; DigitValue(Byte(s)) >= 0; ++s)
            value = value * 16u + unsigned(DigitValue(Byte(s)));
        return int(value);
    }
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    for (; IsDigit(Byte(s)); ++s)
        value = value * 10u + unsigned(*s - '0');
    // Negating as unsigned lets "-2147483648" come out as the lowest int without signed overflow.
    return int(negative ? 0u - value : value);
}

float bStrToFloat(const char *s)
{
    if (!s)
        return 0.0f;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // The sign is applied only on return. "-12.5e1" builds 12, adds the fraction for 12.5, takes
    // one exponent step to 125 and returns -125.
    float value = 0.0f;
    for (; IsDigit(Byte(s)); ++s)
        value = value * 10.0f + float(*s - '0');
    if (*s == '.')
    {
        float fraction = 0.0f;
        float scale = 0.1f;
        for (++s; IsDigit(Byte(s)); ++s)
        {
            fraction += float(*s - '0') * scale;
            scale *= 0.1f;
        }
        // Deliberate: the fraction is raised by one unit in the last place, so that texts keep
        // reading as the same values they always have.
        if (fraction != 0.0f)
            fraction = std::nextafter(fraction, INFINITY);
        value += fraction;
    }
    if (*s == 'e' || *s == 'E')
    {
        // Once the value is 0 or infinite further steps change nothing, so a huge exponent ends early.
        int exponent = bStrToLong(s + 1);
        for (; exponent > 0 && value != 0.0f && std::isfinite(value); --exponent)
            value *= 10.0f;
        for (; exponent < 0 && value != 0.0f && std::isfinite(value); ++exponent)
            value *= 0.1f;
    }
    return negative ? -value : value;
}

int bStrLen(const uint16_t *s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

uint16_t *bStrCpy(uint16_t *dst, const uint16_t *src)
{
    uint16_t *d = dst;
    while ((*d++ = *src++) != 0)
    {
    }
    return dst;
}

uint16_t *bStrCpy(uint16_t *dst, const char *src)
{
    uint16_t *d = dst;
    for (;; ++src)
    {
        *d++ = uint16_t(int16_t(Byte(src)));
        // Tested after the store so that the terminator is copied too.
        if (*src == 0)
            break;
    }
    return dst;
}

uint16_t *bStrNCpy(uint16_t *dst, const char *src, int n)
{
    // n counts 16-bit units: "abc" with n = 3 writes three units and no terminator.
    for (int i = 0; i < n; ++i)
    {
        dst[i] = uint16_t(int16_t(Byte(src + i)));
        if (src[i] == 0)
            break;
    }
    return dst;
}
