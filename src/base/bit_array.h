#pragma once
// BitArray: a fixed row of NumBits bits held in words of Word, bit i in word i / bits-per-word at
// bit i % bits-per-word. Bits past NumBits are never set; an index out of range changes nothing and
// reads as clear. No allocation.
#include <cstdint>

template <typename Word, unsigned int NumBits>
class BitArray
{
  public:
    static constexpr unsigned int kBitsPerWord = sizeof(Word) * 8u;
    static constexpr unsigned int kNumWords = (NumBits + kBitsPerWord - 1u) / kBitsPerWord;

    void Set(unsigned int bit)
    {
        if (bit < NumBits)
            mBits[bit / kBitsPerWord] |= static_cast<Word>(Word(1) << (bit % kBitsPerWord));
    }
    void Clear(unsigned int bit)
    {
        if (bit < NumBits)
            mBits[bit / kBitsPerWord] &= static_cast<Word>(~(Word(1) << (bit % kBitsPerWord)));
    }
    bool Test(unsigned int bit) const
    {
        return bit < NumBits && (mBits[bit / kBitsPerWord] & (Word(1) << (bit % kBitsPerWord))) != 0;
    }
    void ClearAll()
    {
        for (Word &w : mBits)
            w = 0;
    }
    Word GetWord(unsigned int index) const { return index < kNumWords ? mBits[index] : Word(0); }

    Word mBits[kNumWords] = {};
};
