#pragma once
// Writes parameter-map chunks (0x8003B600: layers of header, field types and offsets, records and
// an 8- or 16-bit quadtree) and helicopter elevation sheet chunks (0x34159), little-endian as on
// disc.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct ParamMapLayerDesc
{
    std::string name;
    float left = 0.0f, top = 0.0f, right = 100.0f, bottom = 100.0f;
    std::vector<int32_t> types;   // one per field
    std::vector<int32_t> offsets; // one per field, bytes within a record
    int32_t setSize = 0;
    std::vector<std::vector<uint8_t>> sets; // setSize bytes each, host order
    std::vector<std::array<uint16_t, 4>> quad;
    bool quad16 = false;
    int32_t numNodes = -1; // header's NumberOfQuadNodes; -1: quad.size()
};

// A record of setSize bytes with the 32-bit words set (floats and ints by offset).
class ParamRecord
{
  public:
    explicit ParamRecord(int32_t setSize) : mBytes(setSize, 0) {}
    ParamRecord &Float(int32_t offset, float value);
    ParamRecord &Int(int32_t offset, int32_t value);
    const std::vector<uint8_t> &Bytes() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};

// The whole map chunk; data of every sub-chunk 4-byte aligned relative to the chunk's start.
std::vector<uint8_t> ParameterMapChunk(const std::vector<ParamMapLayerDesc> &layers);

struct HeliPolyDesc
{
    std::array<int16_t, 3> x, y, z; // stored units: x, y / 4, z / 16 give world units
};

// One 0x34159 chunk whose data starts 16-aligned when the chunk starts at an offset that is
// at (mod 16) from a 16-aligned base; numPolys < 0 writes polys.size().
std::vector<uint8_t> HeliSheetChunk(int sectionNumber, const std::vector<HeliPolyDesc> &polys, size_t at = 0,
                                    int numPolys = -1);
} // namespace testsupport
