#pragma once
// Builds sound-stream files for the audio fixtures: chunks {4 type bytes, 32-bit little-endian
// size counting the 8-byte header}; "SCHl" holds a tagged patch (one timbre) giving the format,
// "SCDl" a data block (big-endian frame count, one big-endian offset per channel from the end of
// the offset table, then each channel's 16-bit big-endian PCM), and the end chunk, type bytes
// 53 63 44 6C, ends a request's data.
#include "support/bank_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
class StreamFileWriter
{
  public:
    // Any chunk.
    StreamFileWriter &Chunk(const char type[4], const std::vector<uint8_t> &payload)
    {
        mBytes.insert(mBytes.end(), type, type + 4);
        uint32_t size = static_cast<uint32_t>(payload.size() + 8);
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
        mBytes.insert(mBytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // A header from a timbre's tags.
    StreamFileWriter &Header(const SndTimbre &timbre)
    {
        SndPatch p;
        p.timbres.push_back(timbre);
        return Chunk("SCHl", p.Bytes());
    }
    // The header of 16-bit PCM: channels, rate and total frames of the request.
    StreamFileWriter &PcmHeader(int channels, int rate, int totalframes)
    {
        SndTimbre t;
        t.Int(130, channels).Int(132, rate, 2).Int(133, totalframes, 4).Int(160, 7);
        return Header(t);
    }
    // A data block of equal-length channels.
    StreamFileWriter &Data(const std::vector<std::vector<int16_t>> &channels)
    {
        BeWriter w;
        uint32_t frames = channels.empty() ? 0 : static_cast<uint32_t>(channels[0].size());
        w.U32(frames);
        uint32_t off = 0;
        for (const std::vector<int16_t> &c : channels)
        {
            w.U32(off);
            off += static_cast<uint32_t>(c.size() * 2);
        }
        for (const std::vector<int16_t> &c : channels)
            for (int16_t v : c)
                w.U16(static_cast<uint16_t>(v));
        return Chunk("SCDl", w.Data());
    }
    StreamFileWriter &End() { return Chunk("ScDl", {}); }

    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }
    std::vector<uint8_t> &Bytes() { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};
} // namespace testsupport
