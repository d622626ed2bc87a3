/*
 * Both hashes share one loop and differ only in upper-casing, while the compare reads its texts
 * through a helper that turns null into zeros.
 */
#include "ui/fe_hash.h"

namespace
{
unsigned int FEHashBytes(const char *text, bool upper)
{
    unsigned int h = 0xFFFFFFFFu;
    if (!text)
        return h;
    for (const uint8_t *p = reinterpret_cast<const uint8_t *>(text); *p; ++p)
        h = h * 33u + static_cast<unsigned int>(upper ? FEUpperCase(*p) : *p);
    return h;
}

int FESignedByte(const char *text, int i)
{
    return text ? static_cast<int8_t>(text[i]) : 0;
}
} // namespace

unsigned int FEHash(const char *text)
{
    return FEHashBytes(text, false);
}

unsigned int FEHashUpper(const char *text)
{
    return FEHashBytes(text, true);
}

int FEStricmp(const char *a, const char *b)
{
    int i = 0;
    // Testing only a for its end is enough: a shorter b gives 0 there, which differs and stops the
    // loop.
    while (FESignedByte(a, i) != 0 && FEUpperCase(FESignedByte(a, i)) == FEUpperCase(FESignedByte(b, i)))
        ++i;
    return FEUpperCase(FESignedByte(a, i)) - FEUpperCase(FESignedByte(b, i));
}
