/*
 * Computes 32-bit name keys: two loops multiply by 33 and add a byte, and one wrapper passes its
 * text with a fixed start value to Attrib::hash32. The loops read up to the terminator and need a
 * non-null pointer, while stringhash32 accepts null.
 */
#include "base/string_hash.h"

#include "base/lookup_hash.h"

#include <cstring>

namespace
{
constexpr unsigned int kStringHashStart = 0xFFFFFFFFu;
constexpr unsigned int kStringHash32Initval = 0xABCDEF00u;
} // namespace

unsigned int bStringHash(const char *name)
{
    return bStringHash(name, int(kStringHashStart));
}

unsigned int bStringHash(const char *name, int seed)
{
    unsigned int h = static_cast<unsigned int>(seed);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        h = h * 33u + *p;
    return h;
}

unsigned int bStringHashUpper(const char *name)
{
    unsigned int h = kStringHashStart;
    // A byte above 0x7F is added as a negative number: 0xE9 adds -23 here but 233 in bStringHash.
    for (const signed char *p = reinterpret_cast<const signed char *>(name); *p; ++p)
    {
        int b = *p;
        if (b >= 'a' && b <= 'z')
            b -= 'a' - 'A';
        h = h * 33u + static_cast<unsigned int>(b);
    }
    return h;
}

unsigned int stringhash32(const char *text)
{
    if (!text || !*text)
        return 0;
    return Attrib::hash32(reinterpret_cast<const unsigned char *>(text), unsigned(strlen(text)), kStringHash32Initval);
}
