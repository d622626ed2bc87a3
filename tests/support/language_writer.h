#pragma once
// Builds the string chunk of a language file: the 16-byte header (histogram, record count, record
// table and packed strings as offsets from the chunk's data), the wide-character histogram, the
// records sorted by hash and the packed strings. Data() gives the chunk's data, which a test may
// damage at the offsets the writer names before wrapping it with Chunk().
#include "support/chunk_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
class LanguageChunkWriter
{
  public:
    static constexpr uint32_t kLanguageChunkId = 0x00039000u;
    // Header fields, byte offsets in the chunk's data.
    static constexpr size_t kHistogramOffsetField = 0;
    static constexpr size_t kNumRecordsField = 4;
    static constexpr size_t kRecordsOffsetField = 8;
    static constexpr size_t kStringsOffsetField = 12;

    // histogram: NumEntries entries from index 0 (entries below 128 are unused but written).
    explicit LanguageChunkWriter(std::vector<uint16_t> histogram = std::vector<uint16_t>(256, 0))
        : mHistogram(std::move(histogram))
    {
    }
    // packed: the string's packed bytes without the terminator.
    LanguageChunkWriter &Add(uint32_t hash, const std::string &packed)
    {
        mStrings.emplace_back(hash, packed);
        return *this;
    }
    // The first hash added more than once, if any: a lookup would give either of its texts.
    bool RepeatedHash(uint32_t *hash) const
    {
        std::vector<uint32_t> hashes;
        for (const auto &entry : mStrings)
            hashes.push_back(entry.first);
        std::sort(hashes.begin(), hashes.end());
        const auto at = std::adjacent_find(hashes.begin(), hashes.end());
        if (at == hashes.end())
            return false;
        *hash = *at;
        return true;
    }
    LanguageChunkWriter &Entry(size_t index, uint16_t value)
    {
        if (index >= mHistogram.size())
            mHistogram.resize(index + 1, 0);
        mHistogram[index] = value;
        return *this;
    }

    size_t HistogramOffset() const { return 16; }
    size_t RecordsOffset() const { return Align4(HistogramOffset() + 4 + 2 * mHistogram.size()); }
    size_t StringsOffset() const { return RecordsOffset() + 8 * mStrings.size(); }

    std::vector<uint8_t> Data() const
    {
        std::vector<std::pair<uint32_t, std::string>> sorted = mStrings;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        ChunkWriter w;
        w.Word(static_cast<uint32_t>(HistogramOffset()))
            .Word(static_cast<uint32_t>(sorted.size()))
            .Word(static_cast<uint32_t>(RecordsOffset()))
            .Word(static_cast<uint32_t>(StringsOffset()));
        w.Word(static_cast<uint32_t>(mHistogram.size()));
        for (uint16_t entry : mHistogram)
            w.Half(entry);
        while (w.Size() < RecordsOffset())
            w.Byte(0);
        uint32_t at = 0;
        for (const auto &[hash, packed] : sorted)
        {
            w.Word(hash).Word(at);
            at += static_cast<uint32_t>(packed.size() + 1);
        }
        for (const auto &entry : sorted)
            w.Bytes(entry.second.data(), entry.second.size()).Byte(0);
        return w.Bytes();
    }

    // The data wrapped as the language chunk, its data 16-byte aligned in the buffer.
    static std::vector<uint8_t> Chunk(const std::vector<uint8_t> &data)
    {
        ChunkWriter w;
        w.Align(16).Data(kLanguageChunkId, data);
        return w.Bytes();
    }
    std::vector<uint8_t> Chunk() const { return Chunk(Data()); }

    static void PatchWord(std::vector<uint8_t> &data, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

  private:
    static size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

    std::vector<uint16_t> mHistogram;
    std::vector<std::pair<uint32_t, std::string>> mStrings;
};
} // namespace testsupport
