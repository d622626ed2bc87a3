#pragma once
// Builds movie files for the movie library's tests: chunk files ({4 tag bytes, u32 little-endian
// size counting the 8-byte header, payload}) with "MVhd" heads, VP6 frames ("MV0K" / "MV0F"),
// MAD frames ("MADk" / "MADm" / "MADe") and "SC" sound-stream chunks from the stream writer, and
// the MAD bitstream: little-endian 16-bit words filled from their most significant bit, blocks
// of a DC byte, run/level codes (the MPEG-1 codes after the first coefficient, sign last),
// escapes and end-of-block, and the three inter macroblock modes.
#include "support/stream_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
class MovieFileWriter
{
  public:
    MovieFileWriter &Chunk(const char tag[4], const std::vector<uint8_t> &payload)
    {
        mBytes.insert(mBytes.end(), tag, tag + 4);
        PutU32(uint32_t(payload.size() + 8));
        mBytes.insert(mBytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // A chunk whose size field says `size` whatever its payload.
    MovieFileWriter &RawChunk(const char tag[4], uint32_t size, const std::vector<uint8_t> &payload)
    {
        mBytes.insert(mBytes.end(), tag, tag + 4);
        PutU32(size);
        mBytes.insert(mBytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // "MVhd": width and height at 12 and 14, the frame rate's numerator and denominator at 24, 28.
    MovieFileWriter &Head(int width, int height, uint32_t rateNumerator, uint32_t rateDenominator)
    {
        std::vector<uint8_t> p(24, 0);
        p[4] = uint8_t(width);
        p[5] = uint8_t(width >> 8);
        p[6] = uint8_t(height);
        p[7] = uint8_t(height >> 8);
        for (int i = 0; i < 4; ++i)
        {
            p[16 + i] = uint8_t(rateNumerator >> (8 * i));
            p[20 + i] = uint8_t(rateDenominator >> (8 * i));
        }
        return Chunk("MVhd", p);
    }
    MovieFileWriter &Vp6Frame(bool key, const std::vector<uint8_t> &frame) { return Chunk(key ? "MV0K" : "MV0F", frame); }
    // Every chunk of a sound-stream file ("SC" chunks), appended as they stand.
    MovieFileWriter &Sound(const StreamFileWriter &stream)
    {
        mBytes.insert(mBytes.end(), stream.Bytes().begin(), stream.Bytes().end());
        return *this;
    }
    MovieFileWriter &Bytes(const std::vector<uint8_t> &bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const std::vector<uint8_t> &Data() const { return mBytes; }

  private:
    void PutU32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> mBytes;
};

// The MAD bitstream of one frame.
class MadBitstreamWriter
{
  public:
    struct Coefficient
    {
        int run;   // zero coefficients skipped before this one
        int level; // nonzero
        bool escape = false;
    };

    void Bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            mWord = (mWord << 1) | ((value >> i) & 1);
            if (++mFill == 16)
                Flush();
        }
    }
    // One coded block: the DC byte, the coefficients, end-of-block.
    void Block(int dc, const std::vector<Coefficient> &coefficients = {})
    {
        Bits(uint8_t(int8_t(dc)), 8);
        for (const Coefficient &c : coefficients)
            Code(c);
        Bits(2, 2); // "10"
    }
    void Code(const Coefficient &c)
    {
        if (!c.escape)
            for (const ShortCode &s : kShortCodes)
                if (s.run == c.run && s.level == (c.level < 0 ? -c.level : c.level))
                {
                    Bits(s.code, s.length);
                    Bits(c.level < 0 ? 1 : 0, 1);
                    return;
                }
        Bits(1, 6); // "000001"
        Bits(uint32_t(c.level) & 1023, 10);
        Bits(uint32_t(c.run) & 63, 6);
    }
    // A motion delta: "0" for 0, "10" + (v - 1) for 1..16, "11" + (v + 16) for -16..-1.
    void Delta(int v)
    {
        if (v == 0)
            Bits(0, 1);
        else if (v > 0)
            Bits(0x20 | uint32_t(v - 1), 6);
        else
            Bits(0x30 | uint32_t(v + 16), 6);
    }
    // Inter macroblocks: "00" (all six blocks coded, then call Block six times), "1" (all six
    // copied: motion, then one delta each), "01" + mask (mask bit j: block j copied).
    void IntraInInter() { Bits(0, 2); }
    void CopyAll(int dx, int dy, const int deltas[6])
    {
        Bits(1, 1);
        Delta(dx);
        Delta(dy);
        for (int j = 0; j < 6; ++j)
            Delta(deltas[j]);
    }
    // After MaskHead, for each block j in order: Delta when its bit is set, else Block.
    void MaskHead(int mask, int dx, int dy)
    {
        Bits(1, 2);
        Bits(uint32_t(mask) & 63, 6);
        Delta(dx);
        Delta(dy);
    }

    // The words written, the last one filled with zeros.
    std::vector<uint8_t> Finish()
    {
        while (mFill != 0)
            Bits(0, 1);
        return mBytes;
    }

  private:
    struct ShortCode
    {
        uint32_t code;
        int length;
        int run, level;
    };
    static constexpr ShortCode kShortCodes[] = {
        {0x3, 2, 0, 1}, {0x3, 3, 1, 1}, {0x4, 4, 0, 2}, {0x5, 4, 2, 1}, {0x5, 5, 0, 3}, {0x6, 6, 1, 2},
    };
    void Flush()
    {
        mBytes.push_back(uint8_t(mWord));
        mBytes.push_back(uint8_t(mWord >> 8));
        mWord = 0;
        mFill = 0;
    }
    std::vector<uint8_t> mBytes;
    uint32_t mWord = 0;
    int mFill = 0;
};

// A MAD chunk's payload around its bitstream: period at 12, size at 16 and 18, q at 21.
inline std::vector<uint8_t> MadPayload(int width, int height, uint32_t period, int q, const std::vector<uint8_t> &bits)
{
    std::vector<uint8_t> p(16, 0);
    for (int i = 0; i < 4; ++i)
        p[4 + i] = uint8_t(period >> (8 * i));
    p[8] = uint8_t(width);
    p[9] = uint8_t(width >> 8);
    p[10] = uint8_t(height);
    p[11] = uint8_t(height >> 8);
    p[13] = uint8_t(int8_t(q));
    p.insert(p.end(), bits.begin(), bits.end());
    return p;
}
} // namespace testsupport
