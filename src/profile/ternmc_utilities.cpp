#include "profile/ternmc_utilities.h"

#include <cstring>

namespace TernmcUtils
{
namespace
{
constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr const char *kOperators = "&|!~^";

struct CrcTable
{
    uint32_t entry[256];
    constexpr CrcTable() : entry{}
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
            entry[i] = c;
        }
    }
};
constexpr CrcTable kCrcTable;
static_assert(kCrcTable.entry[1] == kPolynomial, "the table of the polynomial, most significant bit first");

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool MatchPlain(const char *name, const char *pattern, const char *patternEnd)
{
    for (; pattern < patternEnd; ++pattern, ++name)
    {
        switch (*pattern)
        {
            case '*':
                for (const char *at = name;; ++at)
                {
                    if (MatchPlain(at, pattern + 1, patternEnd))
                        return true;
                    if (*at == '\0')
                        return false;
                }
            case '?':
                if (*name == '\0')
                    return false;
                break;
            case '#':
                if (*name < '0' || *name > '9')
                    return false;
                break;
            default:
                if (*name != *pattern)
                    return false;
                break;
        }
    }
    return *name == '\0';
}

// The pattern [pattern, end): split at its last operator, else matched as it stands.
bool Match(const char *name, const char *pattern, const char *end)
{
    const char *op = nullptr;
    for (const char *at = pattern; at < end; ++at)
        if (strchr(kOperators, *at) != nullptr)
            op = at;
    if (op == nullptr)
        return MatchPlain(name, pattern, end);
    bool left = Match(name, pattern, op);
    switch (*op)
    {
        case '&':
            return left && Match(name, op + 1, end);
        case '^':
            return left != Match(name, op + 1, end);
        default:
            return left || Match(name, op + 1, end);
    }
}
} // namespace

uint32_t Crc32(const void *data, int length)
{
    if (data == nullptr || length < 4)
        return 0;
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    uint32_t reg = ~(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
    for (int i = 4; i < length; ++i)
        reg = kCrcTable.entry[reg >> 24] ^ ((reg << 8) | bytes[i]);
    return ~reg;
}

void Ascii2Unicode(char16_t *destination, const char *source, int destUnits)
{
    if (destination == nullptr || destUnits <= 0)
        return;
    int out = 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(source ? source : "");
    while (*s != '\0' && out < destUnits - 1)
    {
        if (s[0] == '\\' && s[1] == 'x')
        {
            // The digits are checked one at a time, so a terminator inside the escape stops it.
            int value = 0;
            int digits = 0;
            while (digits < 4 && HexDigit(s[2 + digits]) >= 0)
                value = value * 16 + HexDigit(s[2 + digits++]);
            if (digits == 4)
            {
                destination[out++] = char16_t(value);
                s += 6;
                continue;
            }
        }
        destination[out++] = char16_t(*s++);
    }
    destination[out] = 0;
}

const char *strrstr(const char *string, const char *set)
{
    if (string == nullptr || set == nullptr)
        return nullptr;
    const char *last = nullptr;
    for (const char *at = string; *at != '\0'; ++at)
        if (strchr(set, *at) != nullptr)
            last = at;
    return last;
}

bool Wildcard(const char *name, const char *pattern)
{
    if (name == nullptr || pattern == nullptr)
        return false;
    return Match(name, pattern, pattern + strlen(pattern));
}
} // namespace TernmcUtils
