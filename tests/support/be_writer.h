#pragma once
// Builds big-endian binary data for the audio fixtures (banks, patches, streams, module banks):
// numbers most significant byte first, bit fields most significant bit first. Bits() packs into
// the current byte from its top bit; any byte-sized write first pads the open byte with zeros.
// Offsets of what was written are the Size() before the write, so tests can patch or damage data.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
class BeWriter
{
  public:
    BeWriter &U8(uint32_t value) { return Big(value, 1); }
    BeWriter &U16(uint32_t value) { return Big(value, 2); }
    BeWriter &U24(uint32_t value) { return Big(value, 3); }
    BeWriter &U32(uint32_t value) { return Big(value, 4); }
    BeWriter &Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Big(bits, 4);
    }
    // value in bytes bytes, most significant first.
    BeWriter &Big(uint32_t value, int bytes)
    {
        FlushBits();
        for (int i = bytes - 1; i >= 0; --i)
            mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    BeWriter &Bytes(const void *data, size_t size)
    {
        FlushBits();
        const uint8_t *p = static_cast<const uint8_t *>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return *this;
    }
    BeWriter &Text(const char *text, bool terminate = true) { return Bytes(text, strlen(text) + (terminate ? 1 : 0)); }
    BeWriter &Zeros(size_t count)
    {
        FlushBits();
        mBytes.insert(mBytes.end(), count, 0);
        return *this;
    }
    BeWriter &Align(size_t alignment)
    {
        FlushBits();
        while (mBytes.size() % alignment)
            mBytes.push_back(0);
        return *this;
    }
    // The low count bits of value (count <= 32), the most significant of them first.
    BeWriter &Bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (mBitsUsed == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() |= static_cast<uint8_t>(0x80u >> mBitsUsed);
            mBitsUsed = (mBitsUsed + 1) & 7;
        }
        return *this;
    }
    // Overwrites bytes bytes at offset, most significant first.
    void PatchBig(size_t offset, uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            mBytes.at(offset + i) = static_cast<uint8_t>(value);
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t> &Data() const { return mBytes; }
    std::vector<uint8_t> &Data() { return mBytes; }

  private:
    void FlushBits() { mBitsUsed = 0; }

    std::vector<uint8_t> mBytes;
    int mBitsUsed = 0;
};
} // namespace testsupport
