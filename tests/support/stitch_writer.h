#pragma once
// Builds sound-stitch containers for tests: pairs of a stitch chunk (one 20-byte record) and the
// chunk of its 16-byte sample references, little-endian as on disc, with switches that damage a
// container: a wrong first inner chunk, a reference chunk missing or shorter than the count, a
// count beyond the references written, and a container cut short.
#include <cstdint>
#include <vector>

namespace testsupport
{
constexpr uint32_t kStitchContainerId = 0x8003B500;
constexpr uint32_t kStitchChunkId = 0x0003B502;
constexpr uint32_t kSampleRefChunkId = 0x0003B503;

struct StitchSampleDesc
{
    uint8_t sample = 0;
    int8_t type = 0; // STICH_TYPE of the sample
    uint16_t volume = 0x7FFF;
    uint16_t pitch = 4096;
    uint16_t offset = 0;
    uint16_t az = 0;
    uint16_t rndVol = 0;
    int16_t rndPitch = 0;
    uint8_t priority = 0;
    uint8_t rollOff = 0;
};

struct StitchDesc
{
    uint32_t nameHash = 0;
    uint16_t volume = 0x7FFF;
    uint16_t index = 0;
    int8_t type = 0; // STICH_TYPE: the list
    int16_t rndPitch = 0;
    uint16_t rndVol = 0;
    std::vector<StitchSampleDesc> samples;
    int count = -1;          // the record's count; -1: the samples written
    bool noRefChunk = false; // the reference chunk is left out
    int refChunkBytes = -1;  // the reference chunk holds only these bytes of the records
    uint32_t refChunkId = kSampleRefChunkId;
};

struct StitchContainerDesc
{
    std::vector<StitchDesc> stitches;
    bool wrongFirstChunk = false; // the first inner chunk is not a stitch chunk
    int cutTail = 0;              // bytes cut from the end and from the container's size
};

std::vector<uint8_t> WriteStitchSample(const StitchSampleDesc &sample);
std::vector<uint8_t> WriteStitchRecord(const StitchDesc &stitch);
std::vector<uint8_t> WriteStitchContainer(const StitchContainerDesc &desc);
} // namespace testsupport

class JVXSound;

namespace testsupport
{
// A stitch of kind type named and indexed by index, with one sample (of that index) or none; one
// without a sample ends at its first update.
StitchDesc IndexedStitch(int index, int8_t type, bool withSample);

// The container loaded into the sound manager's stitch player while this lives; a player is made
// for the time when the manager has none. Samples stay queued (nothing updates the player), so a
// stitch with a sample plays until it is deleted.
class LoadedStitchContainer
{
  public:
    LoadedStitchContainer(JVXSound &sound, const StitchContainerDesc &desc);
    ~LoadedStitchContainer();
    LoadedStitchContainer(const LoadedStitchContainer &) = delete;
    LoadedStitchContainer &operator=(const LoadedStitchContainer &) = delete;

  private:
    JVXSound &mSound;
    std::vector<uint32_t> mContainer; // word-aligned
    bool mOwnPlayback = false;
};
} // namespace testsupport
