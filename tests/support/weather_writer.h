#pragma once
// Writes weather-region chunks (0x34250): at the data's first 16-byte boundary a 16-byte header
// (8 reserved bytes, version, count), then 164-byte region records, little-endian as on disc.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
struct WeatherRegionDesc
{
    std::string name = "region";
    std::string group = "group";
    int32_t type = 1; // RegionType; 1 fog
    uint32_t fogColour = 0;
    float fogStart = 0.0f;
    float parameter1 = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float radius = 100.0f;
    float intensity = 1.0f;
    float farFalloffStart = 50.0f;
    float fogFalloff = 0.0f, fogFalloffX = 0.0f, fogFalloffY = 0.0f;
    float screenX = 0.0f, screenY = 0.0f;
    uint32_t nameHash = 0, groupNameHash = 0;
    int32_t shape = 0, blend = 0;
    float modifier = 1.0f;
};

class WeatherBytes
{
  public:
    void Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Float(float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        Word(bits);
    }
    void Text(const std::string &text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    std::vector<uint8_t> bytes;
};

inline void WriteWeatherRegion(WeatherBytes &out, const WeatherRegionDesc &r)
{
    out.Word(0xDEADBEEF); // list links: stale bytes on disc
    out.Word(0xDEADBEEF);
    out.Text(r.name, 32);
    out.Text(r.group, 32);
    out.Word(static_cast<uint32_t>(r.type));
    out.Word(r.fogColour);
    for (float f : {r.fogStart, r.parameter1, r.x, r.y, r.z, r.radius, r.intensity, r.farFalloffStart, r.fogFalloff,
                    r.fogFalloffX, r.fogFalloffY, r.screenX, r.screenY})
        out.Float(f);
    out.Word(r.nameHash);
    out.Word(r.groupNameHash);
    out.Word(static_cast<uint32_t>(r.shape));
    out.Word(static_cast<uint32_t>(r.blend));
    out.Float(r.modifier);
    out.Word(0); // inFlags
    out.Float(0.0f); // effect
    out.Word(0); // dynamic
}

// One 0x34250 chunk for a chunk header that starts at an offset `at` (mod 16) from a 16-aligned
// base, so that its records start 16-aligned. version and count are written as given (no count:
// regions.size()).
inline std::vector<uint8_t> WeatherChunk(const std::vector<WeatherRegionDesc> &regions, size_t at = 0,
                                         int32_t version = 2, std::optional<int32_t> count = std::nullopt)
{
    WeatherBytes data;
    const size_t pad = (16 - (at + 8) % 16) % 16;
    data.bytes.resize(pad, 0);
    data.Word(0);
    data.Word(0);
    data.Word(static_cast<uint32_t>(version));
    data.Word(static_cast<uint32_t>(count.value_or(static_cast<int32_t>(regions.size()))));
    for (const WeatherRegionDesc &r : regions)
        WriteWeatherRegion(data, r);
    WeatherBytes chunk;
    chunk.Word(0x00034250);
    chunk.Word(static_cast<uint32_t>(data.bytes.size()));
    chunk.bytes.insert(chunk.bytes.end(), data.bytes.begin(), data.bytes.end());
    return chunk.bytes;
}
} // namespace testsupport
