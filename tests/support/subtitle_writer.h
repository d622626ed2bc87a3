#pragma once
// Builds subtitle files for tests and fuzz seeds: 8-byte little-endian records {u16 start time in
// tenths of a second, 2 zero bytes, u32 label hash}, optionally ended by the 0xFFFF terminator.
#include <cstdint>
#include <vector>

namespace testsupport
{
class SubtitleFileWriter
{
  public:
    SubtitleFileWriter &Line(uint16_t tenths, uint32_t hash)
    {
        Put(tenths, 2);
        Put(0, 2);
        Put(hash, 4);
        return *this;
    }
    SubtitleFileWriter &End() { return Line(0xFFFF, 0); }
    SubtitleFileWriter &Bytes(const std::vector<uint8_t> &bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t> &Data() const { return mBytes; }

  private:
    void Put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            mBytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> mBytes;
};
} // namespace testsupport
