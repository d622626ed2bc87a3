/*
 * Copies and fills memory in the widest units that the addresses allow. MEM_copy chooses one of
 * three loops by the distance between source and destination; the word and halfword loops first
 * align the destination, then move blocks, then finish the tail. MEM_fill has only a destination
 * to align and climbs from 1 to 16 bytes before its 32-byte loop.
 */
#include "core/mem.h"

#include <cstdint>
#include <cstring>

namespace
{

// Single loads and stores of a given width at any address.
template <typename T>
T Load(const unsigned char *p)
{
    T v;
    // A memcpy of fixed size avoids the alignment and aliasing rules that a cast pointer would
    // break.
    memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void Store(unsigned char *p, T v)
{
    memcpy(p, &v, sizeof(T));
}

uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

void CopyBytes(unsigned char *d, const unsigned char *s, int n)
{
    for (; n >= 4; n -= 4, d += 4, s += 4)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
    }
    for (; n > 0; n--)
        *d++ = *s++;
}

// src - dst is a multiple of 4: once dst is word-aligned, so is src.
void CopyWords(unsigned char *d, const unsigned char *s, int n)
{
    if ((Addr(d) & 1) && n >= 1)
    {
        *d++ = *s++;
        n--;
    }
    // For a destination ending at address 5 and n = 27, one byte reaches 6 and this halfword
    // reaches 8; one 16-byte block and two words then complete the copy.
    if ((Addr(d) & 2) && n >= 2)
    {
        Store<uint16_t>(d, Load<uint16_t>(s));
        d += 2, s += 2, n -= 2;
    }
    for (; n >= 16; n -= 16, d += 16, s += 16)
    {
        // All 16 bytes are loaded before any is stored, so when dst overlaps from below, the
        // stores reach only source bytes already read.
        uint32_t a = Load<uint32_t>(s), b = Load<uint32_t>(s + 4);
        uint32_t c = Load<uint32_t>(s + 8), e = Load<uint32_t>(s + 12);
        Store(d, a);
        Store(d + 4, b);
        Store(d + 8, c);
        Store(d + 12, e);
    }
    for (; n >= 4; n -= 4, d += 4, s += 4)
        Store<uint32_t>(d, Load<uint32_t>(s));
    if (n >= 2)
    {
        Store<uint16_t>(d, Load<uint16_t>(s));
        d += 2, s += 2, n -= 2;
    }
    if (n >= 1)
        *d = *s;
}

// src - dst is 2 mod 4: halfword alignment is the best both can share.
void CopyHalves(unsigned char *d, const unsigned char *s, int n)
{
    if ((Addr(d) & 1) && n >= 1)
    {
        *d++ = *s++;
        n--;
    }
    for (; n >= 8; n -= 8, d += 8, s += 8)
    {
        uint16_t a = Load<uint16_t>(s), b = Load<uint16_t>(s + 2);
        uint16_t c = Load<uint16_t>(s + 4), e = Load<uint16_t>(s + 6);
        Store(d, a);
        Store(d + 2, b);
        Store(d + 4, c);
        Store(d + 6, e);
    }
    for (; n >= 2; n -= 2, d += 2, s += 2)
        Store<uint16_t>(d, Load<uint16_t>(s));
    if (n >= 1)
        *d = *s;
}

} // namespace

void MEM_copy(void *dst, const void *src, int n)
{
    if (n <= 0 || dst == src)
        return;
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    // Only the low two bits matter, so the unsigned wrap when src lies below dst is harmless:
    // 0x1002 - 0x1004 ends in binary 10 and selects CopyHalves.
    uintptr_t diff = Addr(s) - Addr(d);
    if (diff & 1)
        CopyBytes(d, s, n);
    else if ((diff & 3) == 0)
        CopyWords(d, s, n);
    else
        CopyHalves(d, s, n);
}

void MEM_fill(void *dst, unsigned value, int n)
{
    if (n <= 0)
        return;
    auto *d = static_cast<unsigned char *>(dst);
    const uint32_t word = value;
    const uint64_t dword = (uint64_t(word) << 32) | word;
    auto store16 = [&](unsigned char *p)
    {
        Store(p, dword);
        Store(p + 8, dword);
    };

    // Each step tests one address bit and clears it by advancing that many bytes. From address 6
    // with n = 50, stores of 2, 8 and 16 reach 32, and the tail writes 16 and 8. A step too large
    // for n is skipped.
    if ((Addr(d) & 1) && n >= 1)
    {
        *d++ = static_cast<unsigned char>(word);
        n--;
    }
    if ((Addr(d) & 2) && n >= 2)
    {
        Store(d, static_cast<uint16_t>(word));
        d += 2, n -= 2;
    }
    if ((Addr(d) & 4) && n >= 4)
    {
        Store(d, word);
        d += 4, n -= 4;
    }
    if ((Addr(d) & 8) && n >= 8)
    {
        Store(d, dword);
        d += 8, n -= 8;
    }
    if ((Addr(d) & 16) && n >= 16)
    {
        store16(d);
        d += 16, n -= 16;
    }
    for (; n >= 32; n -= 32, d += 32)
    {
        store16(d);
        store16(d + 16);
    }
    // Fewer than 32 bytes remain, so each size is needed at most once: 31 is 16 + 8 + 4 + 2 + 1.
    if (n >= 16)
    {
        store16(d);
        d += 16, n -= 16;
    }
    if (n >= 8)
    {
        Store(d, dword);
        d += 8, n -= 8;
    }
    if (n >= 4)
    {
        Store(d, word);
        d += 4, n -= 4;
    }
    if (n >= 2)
    {
        Store(d, static_cast<uint16_t>(word));
        d += 2, n -= 2;
    }
    if (n >= 1)
        *d = static_cast<unsigned char>(word);
}

void MEM_clear(void *dst, int n)
{
    MEM_fill(dst, 0, n);
}
