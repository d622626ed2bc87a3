/*
 * Measures, copies and narrows zero-terminated 16-bit text and keeps it in an owned buffer.
 * Assignment measures the source, asks AllocateString for room with the terminator counted in, and
 * copies into the buffer it returns. AllocateString decides by mulBufferLength, while SetLength
 * decides by the text held and replaces the buffer.
 */
#include "ui/fe_wide_string.h"

#include "base/memory_pool.h"
#include "ui/fe_memory.h"

uint32_t GetStringLength(const uint16_t *s)
{
    if (!s)
        return 0;
    uint32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

void CopyString(uint16_t *dst, const uint16_t *src)
{
    if (!dst)
        return;
    if (!src)
    {
        dst[0] = 0;
        return;
    }
    uint32_t i = 0;
    do
        dst[i] = src[i];
    while (src[i++]);
}

void CopyString(uint16_t *dst, const uint16_t *src, uint32_t n)
{
    if (!dst || n == 0)
        return;
    uint32_t i = 0;
    if (src)
        for (; i + 1 < n && src[i]; ++i)
            dst[i] = src[i];
    // With n = 4 and "abcdef" the loop stops at i = 3, which leaves dst[3] for the zero.
    dst[i] = 0;
}

void WideToCharString(char *buf, uint32_t size, const uint16_t *s)
{
    if (!buf || !s || size == 0)
        return;
    uint32_t out = 0;
    // A character above 0xFF advances s but not out, so it takes no room in buf.
    for (; *s && out + 1 < size; ++s)
        if (*s <= 0xFF)
            buf[out++] = static_cast<char>(static_cast<unsigned char>(*s));
    buf[out] = 0;
}

FEWideString::FEWideString(const FEWideString &src)
{
    *this = src;
    // Assigning "abc" asks for 4 and records 4; the copy then records 3.
    mulBufferLength = Length();
}

FEWideString::~FEWideString()
{
    bFree(mpsString);
}

FEWideString &FEWideString::operator=(const FEWideString &src)
{
    if (this != &src)
        *this = src.mpsString;
    return *this;
}

FEWideString &FEWideString::operator=(const uint16_t *src)
{
    if (!src || src == mpsString)
        return *this;
    CopyString(AllocateString(GetStringLength(src) + 1), src);
    return *this;
}

void FEWideString::SetLength(uint32_t n)
{
    if (Length() >= n)
        return;
    auto *buffer = static_cast<uint16_t *>(FEngMalloc((n + 1) * sizeof(uint16_t), nullptr, 0));
    if (!buffer)
        return;
    // The text has to move before its old buffer is freed; a null mpsString makes the new one
    // empty.
    CopyString(buffer, mpsString);
    bFree(mpsString);
    mpsString = buffer;
    mulBufferLength = n;
}

uint16_t *FEWideString::AllocateString(uint32_t n)
{
    if (mulBufferLength < n)
        SetLength(n);
    return mpsString;
}
