#pragma once
// Builders of the cut-scene data's entity records for tests, little-endian as on disc: the
// character record (144 bytes) and the prop record (96 bytes). EntityRecord keeps the bytes in a
// word-aligned buffer of exactly the record's size, where the entities read them in place.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace testsupport
{
struct CharacterRecordSpec
{
    uint32_t instanceHash = 0;
    uint32_t parentHash = 0;
    uint32_t playFlags = 0;
    float localMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t lodHashes[4] = {};
    uint32_t transAnim = 0, quatsAnim = 0, scaleAnim = 0, skelAnim = 0;
    uint32_t skeleton = 0; // 0: the shared skeleton
    float playSpeed = 0.0f;
    float playDelay = 0.0f;
    uint32_t worldObjectType = 0;
    uint32_t loopStart = 0, loopEnd = 0;
};

struct PropRecordSpec
{
    uint32_t instanceHash = 0;
    uint32_t parentHash = 0;
    float localMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t lodHashes[4] = {};
};

class EntityRecordBytes
{
  public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    std::vector<uint8_t> mBytes;
};

inline std::vector<uint8_t> CharacterRecord(const CharacterRecordSpec &s)
{
    EntityRecordBytes b;
    for (uint32_t v : {1u, s.instanceHash, s.parentHash, s.playFlags})
        b.U32(v);
    for (float f : s.localMatrix)
        b.F32(f);
    for (uint32_t v : s.lodHashes)
        b.U32(v);
    for (uint32_t v : {s.transAnim, s.quatsAnim, s.scaleAnim, s.skelAnim, s.skeleton})
        b.U32(v);
    b.F32(s.playSpeed);
    b.F32(s.playDelay);
    for (uint32_t v : {s.worldObjectType, s.loopStart, s.loopEnd, 0u, 0u})
        b.U32(v);
    return b.mBytes;
}

inline std::vector<uint8_t> PropRecord(const PropRecordSpec &s, uint32_t playFlags = 0)
{
    EntityRecordBytes b;
    for (uint32_t v : {2u, s.instanceHash, s.parentHash, playFlags})
        b.U32(v);
    for (float f : s.localMatrix)
        b.F32(f);
    for (uint32_t v : s.lodHashes)
        b.U32(v);
    return b.mBytes;
}

// Record bytes in an exactly sized, word-aligned buffer.
class EntityRecord
{
  public:
    explicit EntityRecord(const std::vector<uint8_t> &bytes)
        : mWords(new uint32_t[(bytes.size() + 3) / 4]()), mSize(bytes.size())
    {
        memcpy(mWords.get(), bytes.data(), bytes.size());
    }
    void *Data() { return mWords.get(); }
    int Size() const { return static_cast<int>(mSize); }

  private:
    std::unique_ptr<uint32_t[]> mWords;
    size_t mSize;
};
} // namespace testsupport
