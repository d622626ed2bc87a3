#pragma once
// Builders of the game's animation chunks for tests, little-endian as on disc: bank and skeleton
// chunks around object images (support/elf32_writer.h), the cut-scene directory's scene load data
// and candidate data. ChunkBuffer puts built chunk bytes in game memory at a chosen distance past
// a 16-byte boundary, where the loaders use them in place.
#include "support/elf32_writer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
inline void PutLE(std::vector<uint8_t> &b, size_t at, uint32_t v, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Chunk bytes copied so that byte 0 lies `lead` bytes past a 16-byte boundary of game memory.
class ChunkBuffer
{
  public:
    ChunkBuffer(const std::vector<uint8_t> &bytes, size_t lead)
        : mStore(new unsigned char[bytes.size() + lead + 16]), mLead(lead)
    {
        memcpy(Bytes(), bytes.data(), bytes.size());
    }
    ~ChunkBuffer() { delete[] mStore; }
    ChunkBuffer(const ChunkBuffer &) = delete;
    ChunkBuffer &operator=(const ChunkBuffer &) = delete;

    unsigned char *Bytes()
    {
        const uintptr_t base = (reinterpret_cast<uintptr_t>(mStore) + 15) & ~uintptr_t(15);
        return reinterpret_cast<unsigned char *>(base + mLead);
    }
    template <typename T> T *As(size_t offset = 0) { return reinterpret_cast<T *>(Bytes() + offset); }

  private:
    unsigned char *mStore;
    size_t mLead;
};

// A data chunk (header then data).
inline std::vector<uint8_t> DataChunk(uint32_t id, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> b(8 + data.size());
    PutLE(b, 0, id);
    PutLE(b, 4, static_cast<uint32_t>(data.size()));
    if (!data.empty())
        memcpy(b.data() + 8, data.data(), data.size());
    return b;
}

// A bank or skeleton chunk whose image follows `pad` bytes of padding: with the chunk at a
// 16-byte boundary (lead 0) the data starts 8 bytes before the next one, so pad 8 puts the image
// where the loader looks.
inline std::vector<uint8_t> ImageChunk(uint32_t id, const std::vector<uint8_t> &image, size_t pad = 8)
{
    std::vector<uint8_t> data(pad, 0);
    data.insert(data.end(), image.begin(), image.end());
    return DataChunk(id, data);
}

// An image holding one "Skeleton" object named `name` (its record's bytes do not matter here).
inline std::vector<uint8_t> SkeletonImage(const std::string &name)
{
    Elf32Writer w;
    int data = w.Section(".data");
    w.Zeros(data, 16);
    w.Symbol(Elf32Writer::Typed("Skeleton", name), data, 0);
    return w.Build();
}

struct SceneSpec
{
    uint32_t hash;
    uint8_t sharedCount, sharedStart, sceneCount, sceneStart;
};

// Scene load data (18440 bytes).
inline std::vector<uint8_t> SceneLoadData(const std::vector<SceneSpec> &scenes, const std::vector<std::string> &files,
                                          uint32_t sceneCount = UINT32_MAX, uint32_t fileCount = UINT32_MAX)
{
    std::vector<uint8_t> b(18440, 0);
    PutLE(b, 0, sceneCount != UINT32_MAX ? sceneCount : static_cast<uint32_t>(scenes.size()));
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        PutLE(b, 4 + 8 * i, scenes[i].hash);
        b[8 + 8 * i] = scenes[i].sharedCount;
        b[9 + 8 * i] = scenes[i].sharedStart;
        b[10 + 8 * i] = scenes[i].sceneCount;
        b[11 + 8 * i] = scenes[i].sceneStart;
    }
    PutLE(b, 2052, fileCount != UINT32_MAX ? fileCount : static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        memcpy(b.data() + 2056 + 64 * i, files[i].c_str(), files[i].size());
    return b;
}

// Candidate data (4180 bytes): the seven counts, moment records (scene hash, type) and race start
// candidates (scene hash, camera track, flags).
struct CandidateSpec
{
    uint32_t counts[7] = {};
    std::vector<std::pair<uint32_t, uint32_t>> moments;
    std::vector<std::pair<uint32_t, uint8_t>> raceStarts;
};

inline std::vector<uint8_t> CandidateData(const CandidateSpec &spec)
{
    std::vector<uint8_t> b(4180, 0);
    for (int i = 0; i < 7; ++i)
        PutLE(b, 4 * i, spec.counts[i]);
    for (size_t i = 0; i < spec.raceStarts.size(); ++i)
    {
        PutLE(b, 28 + 12 * i, spec.raceStarts[i].first);
        b[32 + 12 * i] = spec.raceStarts[i].second;
    }
    for (size_t i = 0; i < spec.moments.size(); ++i)
    {
        PutLE(b, 3228 + 8 * i, spec.moments[i].first);
        PutLE(b, 3232 + 8 * i, spec.moments[i].second);
    }
    return b;
}

// The directory container around its sub-chunks.
inline std::vector<uint8_t> DirectoryChunk(const std::vector<std::vector<uint8_t>> &subChunks)
{
    std::vector<uint8_t> data;
    for (const std::vector<uint8_t> &s : subChunks)
        data.insert(data.end(), s.begin(), s.end());
    return DataChunk(0x80037050, data);
}
} // namespace testsupport
