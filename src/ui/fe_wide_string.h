#pragma once
// The UI engine's text: zero-terminated strings of 16-bit characters in the processor's byte
// order, the helpers that measure, copy and narrow them, and FEWideString, an owned buffer that
// grows only when a text no longer fits (SetLength compares with the text held, not with the room:
// the room a package gives a string is kept for texts the game writes later). Buffers come from
// FEngMalloc. Main thread only.
#include <cstdint>

// Characters before the terminator; 0 for null.
uint32_t GetStringLength(const uint16_t *s);
// src up to and including its terminator; a null src empties dst; a null dst does nothing.
void CopyString(uint16_t *dst, const uint16_t *src);
// At most n - 1 characters, always terminated; n = 0 or a null dst does nothing.
void CopyString(uint16_t *dst, const uint16_t *src, uint32_t n);
// Characters 1..255 as one byte each, others dropped, at most size - 1 bytes and a zero byte.
void WideToCharString(char *buf, uint32_t size, const uint16_t *s);

class FEWideString
{
  public:
    FEWideString() = default;
    // The source's text, with mulBufferLength its length.
    FEWideString(const FEWideString &src);
    ~FEWideString();

    // A null source leaves the text unchanged.
    FEWideString &operator=(const FEWideString &src);
    FEWideString &operator=(const uint16_t *src);

    uint32_t Length() const { return GetStringLength(mpsString); }
    // A new buffer of n + 1 characters holding the text, when the text is shorter than n.
    void SetLength(uint32_t n);
    // Grows (SetLength) when the buffer was sized for fewer than n characters.
    uint16_t *AllocateString(uint32_t n);
    uint32_t GetBufferLength() const { return mulBufferLength; }

    operator uint16_t *() { return mpsString; }
    operator const uint16_t *() const { return mpsString; }

    uint16_t *mpsString = nullptr; // owned, or null for an empty string
    uint32_t mulBufferLength = 0;
};
