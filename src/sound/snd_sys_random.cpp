// Random numbers, the sine table and the render-mode check.
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

// Produces repeatable pseudo-random words from a six-word state, fills a quarter-wave sine table
// at compile time, and picks the render modes that a patch and the system setup both allow.
// Seeding and drawing share SNDIrandseed, which holds zeros until SNDI_randomseed fills it. The
// sine lookup mirrors the quarter wave and needs the table's 257th entry for that.
uint32_t SNDIrandseed[6];
// The base words every seeding starts from; fixed, so a seed always gives the same sequence.
const uint32_t SNDIrandseedorig[6] = {0x7A3B9F41u, 0x1C5E2D87u, 0x93F0A6B2u, 0x4E81C7D5u, 0xB26D3F19u, 0x05A9E4C3u};

void SNDI_randomseed(uint32_t seed)
{
    for (int i = 0; i < 6; ++i)
        SNDIrandseed[i] = SNDIrandseedorig[i] + seed;
}

// Adds the words in a carry chain from s[4] down to s[0], then steps the state as one 192-bit
// counter with s[5] lowest, and returns the top word.
uint32_t iSNDrandom()
{
    uint32_t *s = SNDIrandseed;
    uint32_t sum = s[5] + s[4];
    uint32_t carry = sum < s[4] ? 1 : 0;
    s[4] = sum;
    // Each word takes the one below it plus the carry; the carry is the wrap against its old value.
    for (int i = 3; i >= 0; --i)
    {
        uint32_t old = s[i];
        s[i] = s[i + 1] + old + carry;
        carry = s[i] < old ? 1 : 0;
    }
    for (int i = 5; i >= 0; --i)
        if (++s[i] != 0)
            break;
    return s[0];
}

namespace
{
constexpr long double kPi = 3.14159265358979323846264338327950288L;

constexpr long double TaylorSin(long double x)
{
    long double term = x, sum = x;
    for (int n = 1; n < 30; ++n)
    {
        term = -term * x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

struct SinTable
{
    uint16_t v[257];
    constexpr SinTable() : v{}
    {
        for (int i = 0; i <= 256; ++i)
            v[i] = static_cast<uint16_t>(65535.0L * TaylorSin(i * kPi / 512.0L) + 0.5L);
    }
};
constexpr SinTable kSinTable;
} // namespace

const uint16_t sndsintbl[257] = {
#define E(i) kSinTable.v[i]
#define R8(b) E(b), E(b + 1), E(b + 2), E(b + 3), E(b + 4), E(b + 5), E(b + 6), E(b + 7)
#define R64(b) R8(b), R8(b + 8), R8(b + 16), R8(b + 24), R8(b + 32), R8(b + 40), R8(b + 48), R8(b + 56)
    R64(0), R64(64), R64(128), R64(192), E(256)
#undef R64
#undef R8
#undef E
};

// A full turn is 1024 steps. Angle 300 is quarter 1 with i = 44 and reads entry 212; angle -1
// masks to quarter 3 with i = 255 and gives minus entry 1.
int iSNDsin(int angle)
{
    int i = angle & 255;
    switch ((angle >> 8) & 3)
    {
        case 0:
            return sndsintbl[i];
        case 1:
            return sndsintbl[256 - i];
        case 2:
            return -sndsintbl[i];
        default:
            return -sndsintbl[256 - i];
    }
}

// *index moves past each mode tried, so a repeated call resumes at the next one; 0 means that none
// left matches. Patch 0x200 against mode 0x224 keeps 0x200, and its empty 0x60 group takes 0x20
// from the mode, giving 0x220.
int SNDI_validrendermode(int *index, const SNDIPATCHHEADER *hdr)
{
    const SNDSYSSET &set = sndgs.sso.set;
    int patch = hdr->rendermode;
    while (*index < set.numrendermodes && *index < SNDSYS_MAXRENDERMODES)
    {
        int m = set.rendermode[*index];
        *index += 1;
        int r = m & 0x70C;
        if (patch & 0x70C)
        {
            r &= patch;
            if (r == 0)
                continue;
        }
        if ((patch & 0x60) == 0)
            r |= m & 0x60;
        else
        {
            int x = patch & m & 0x60;
            r |= x;
            if (x == 0)
                continue;
        }
        if (r != 0)
            return r;
    }
    return 0;
}
