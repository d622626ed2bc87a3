#pragma once
// Builder of the cut-scene data chunk (container 0x80037020) for tests, little-endian as on disc:
// scene headers (0x00037030: the 64-byte record, then the description padded to 4 bytes) and
// entity records (0x00037040, padded so that the record starts at a 16-byte boundary when the
// container itself lies on one, as a file's first chunk does). Records keep the order they were
// added in.
#include "support/anim_chunk_writer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
struct SceneHeaderSpec
{
    uint32_t hash = 0;
    std::string name;
    int32_t type = 1;
    int32_t haveLayout = 0;
    int32_t haveCarAnimation = 0;
    int32_t numberOfCars = 0;
    int32_t startFrame = 0;
    int32_t vanishFrame = 300;
    std::string overlay;
    std::string description = "test scene";
};

class SceneDataWriter
{
  public:
    SceneDataWriter &Header(const SceneHeaderSpec &s)
    {
        std::vector<uint8_t> b(64, 0);
        PutLE(b, 0, s.hash);
        memcpy(b.data() + 4, s.name.data(), s.name.size() < 16 ? s.name.size() : 16);
        PutLE(b, 20, 0xDEADBEEFu); // the on-disc pointer word, kept as loaded
        const int32_t words[] = {s.type, s.haveLayout, s.haveCarAnimation, s.numberOfCars, s.startFrame, s.vanishFrame};
        for (int i = 0; i < 6; ++i)
            PutLE(b, 24 + 4 * i, static_cast<uint32_t>(words[i]));
        memcpy(b.data() + 48, s.overlay.data(), s.overlay.size() < 16 ? s.overlay.size() : 16);
        b.insert(b.end(), s.description.begin(), s.description.end());
        b.resize((b.size() + 3) & ~size_t(3), 0);
        Add(DataChunk(0x00037030, b));
        return *this;
    }
    // An entity record (its first word the type), placed at the next 16-byte boundary.
    SceneDataWriter &Entity(const std::vector<uint8_t> &record)
    {
        const size_t dataAt = 8 + mData.size() + 8; // the container's header, then this one's
        const size_t pad = (16 - dataAt % 16) % 16;
        std::vector<uint8_t> b(pad, 0);
        b.insert(b.end(), record.begin(), record.end());
        Add(DataChunk(0x00037040, b));
        return *this;
    }
    // Any sub-chunk as it stands.
    SceneDataWriter &Add(const std::vector<uint8_t> &subChunk)
    {
        mData.insert(mData.end(), subChunk.begin(), subChunk.end());
        return *this;
    }
    std::vector<uint8_t> Build() const { return DataChunk(0x80037020, mData); }

  private:
    std::vector<uint8_t> mData;
};

// A scene data file holding one scene: its header, then its entity records.
inline std::vector<uint8_t> SceneDataFile(const SceneHeaderSpec &header,
                                          const std::vector<std::vector<uint8_t>> &entities = {})
{
    SceneDataWriter w;
    w.Header(header);
    for (const std::vector<uint8_t> &e : entities)
        w.Entity(e);
    return w.Build();
}
} // namespace testsupport
