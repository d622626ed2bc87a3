#pragma once
// Parlix bit streams for the decoder tests, the seeds and the benchmark: a least-significant-
// first bit writer, the header, the block fields and both excitation codes, and whole blocks with
// the codec version 1 flag bytes and PCM patches.
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport
{
class PxBits
{
  public:
    void Put(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i)
            Bit((value >> i) & 1);
    }
    void Bit(int b)
    {
        if (mCount == 0)
            mBytes.push_back(0);
        if (b)
            mBytes.back() = static_cast<uint8_t>(mBytes.back() | (1 << mCount));
        mCount = (mCount + 1) & 7;
    }
    // Bits in reading order, as the code tables write them.
    void Code(const char *bits)
    {
        for (; *bits; ++bits)
            Bit(*bits - '0');
    }
    // Ends the current byte (the next field starts byte-aligned).
    void Align() { mCount = 0; }
    void Byte(uint8_t b)
    {
        Align();
        mBytes.push_back(b);
    }
    void Be16(int v)
    {
        Byte(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        Byte(static_cast<uint8_t>(v));
    }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }

    // mode 1 bit, voicing threshold nibble (threshold = 32 - it), step nibble, growth 6 bits.
    void Header(int mode, int threshold, int step, int growth)
    {
        Put(static_cast<uint32_t>(mode), 1);
        Put(static_cast<uint32_t>(threshold), 4);
        Put(static_cast<uint32_t>(step), 4);
        Put(static_cast<uint32_t>(growth), 6);
    }
    // Twelve coefficient indices: 4 of 6 bits (the table index), 8 of 5 bits (index - 16).
    void Coefficients(const int (&index)[12])
    {
        for (int j = 0; j < 4; ++j)
            Put(static_cast<uint32_t>(index[j]), 6);
        for (int j = 4; j < 12; ++j)
            Put(static_cast<uint32_t>(index[j] - 16), 5);
    }
    void SubBlock(int lag, int pitch, int gain)
    {
        Put(static_cast<uint32_t>(lag), 8);
        Put(static_cast<uint32_t>(pitch), 4);
        Put(static_cast<uint32_t>(gain), 6);
    }
    // Unvoiced values 0, -2 or +2.
    void Unvoiced(const std::vector<int> &values)
    {
        for (int v : values)
            Code(v == 0 ? "0" : (v < 0 ? "10" : "11"));
    }
    // Voiced values; zero runs are not used.
    void Voiced(const std::vector<int> &values)
    {
        static const char *kCtx0[] = {"00", "01", "10", "1100", "1101", "11100", "11101", "111100", "111101",
                                      "1111100", "1111101", "11111100", "11111101"};
        static const char *kCtx1[] = {"00", "010", "011", "100", "101", "1100", "1101", "11100", "11101",
                                      "111100", "111101", "1111100", "1111101"};
        int context = 0;
        for (int v : values)
        {
            int a = std::abs(v);
            if (a >= 7)
            {
                Code(context == 0 ? "11111110" : "1111110");
                for (int i = 7; i < a; ++i)
                    Bit(1);
                Bit(0);
                Bit(v > 0);
                context = 1;
                continue;
            }
            int slot = a == 0 ? 0 : 2 * a - (v < 0 ? 1 : 0);
            Code(context == 0 ? kCtx0[slot] : kCtx1[slot]);
            context = a >= 2 ? 1 : 0;
        }
    }

  private:
    std::vector<uint8_t> mBytes;
    int mCount = 0;
};

// Index 32 of the coefficient table is 0: a block with these coefficients has no synthesis.
inline const int (&PxFlatCoefficients())[12]
{
    static const int k[12] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    return k;
}

// A mode-0 unvoiced block (coefficient index i0 = 63 is above any threshold) of pseudo-random
// excitation with the given lags, pitch gain and gain index per sub-block.
inline void PxRandomBlock(PxBits &w, uint32_t &seed, const int (&coeff)[12], int lag, int pitch, int gain)
{
    w.Coefficients(coeff);
    for (int s = 0; s < 4; ++s)
    {
        w.SubBlock(lag, pitch, gain);
        std::vector<int> e(108);
        for (int &v : e)
        {
            seed = seed * 1103515245u + 12345u;
            int r = static_cast<int>((seed >> 16) % 5);
            v = r == 0 ? -2 : (r == 1 ? 2 : 0);
        }
        w.Unvoiced(e);
    }
}

// A codec version 1 stream of blocks: flag byte, header (first block), block bits, then the next
// flag byte.
inline std::vector<uint8_t> PxStream(int blocks, uint32_t seed = 1)
{
    PxBits w;
    w.Byte(0);
    w.Header(0, 0, 7, 20);
    int coeff[12] = {63, 40, 30, 36, 20, 28, 30, 26, 33, 31, 32, 30};
    for (int b = 0; b < blocks; ++b)
    {
        PxRandomBlock(w, seed, coeff, 40 + b % 100, 6, 20);
        w.Byte(0);
    }
    return w.Bytes();
}
} // namespace testsupport
