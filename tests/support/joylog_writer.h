#pragma once
// Builds input recordings for tests and fuzz seeds: entries of one byte (channel in the low 4 bits,
// payload length in the high 4) and the payload least significant byte first; texts as a 16-bit
// length and one entry per character; the header as the program records it (change-list name,
// build type, then the configuration items in their recorded order).
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{
// The recorded configuration items, in their order, with the program's defaults.
struct JoylogConfig
{
    int skipFE = 0;
    int trackNumber = 2000;
    int numPlayerCars = 1;
    int numAICars = 0;
    int numLaps = 2;
    int raceType = 0;
    int maxCops = 0;
    int helicopter = 0;
    int trafficDensity = 0;
    float trafficOncoming = 0.5f;
    int difficulty = 1;
    int soundEnabled = 1;
    int audioStreamingEnabled = 1;
    int speechEnabled = 1;
    int nisAudioEnabled = 1;
    int skipMovies = 0;
    int memcardEnabled = 1;
    int autoSaveEnabled = 1;
    int emergencySaveMemory = 0;
    std::string raceID;
};

constexpr int kJoylogConfigChannel = 1;
constexpr const char *kJoylogBuildType = "GAMECUBE ReleaseOpt";

class JoylogWriter
{
  public:
    // bits 1-32: (bits + 7) / 8 payload bytes.
    JoylogWriter &Value(int channel, uint32_t value, int bits)
    {
        int size = bits <= 0 ? 0 : (bits + 7) / 8;
        if (size > 4)
            size = 4;
        mBytes.push_back(static_cast<uint8_t>((channel & 0xF) | (size << 4)));
        for (int i = 0; i < size; ++i)
            mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    JoylogWriter &Float(int channel, float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return Value(channel, bits, 32);
    }
    JoylogWriter &Text(int channel, const std::string &text)
    {
        Value(channel, static_cast<uint32_t>(text.size()), 16);
        for (char c : text)
            Value(channel, static_cast<uint8_t>(c), 8);
        return *this;
    }
    // One 8-bit entry per byte.
    JoylogWriter &Bytes(int channel, const std::vector<uint8_t> &bytes)
    {
        for (uint8_t b : bytes)
            Value(channel, b, 8);
        return *this;
    }
    // Bytes as they stand, for entries the program would never write.
    JoylogWriter &Raw(std::initializer_list<uint8_t> bytes)
    {
        mBytes.insert(mBytes.end(), bytes);
        return *this;
    }
    JoylogWriter &Config(const JoylogConfig &c)
    {
        for (int v : {c.skipFE, c.trackNumber, c.numPlayerCars, c.numAICars, c.numLaps, c.raceType, c.maxCops,
                      c.helicopter, c.trafficDensity})
            Value(kJoylogConfigChannel, static_cast<uint32_t>(v), 32);
        Float(kJoylogConfigChannel, c.trafficOncoming);
        for (int v : {c.difficulty, c.soundEnabled, c.audioStreamingEnabled, c.speechEnabled, c.nisAudioEnabled,
                      c.skipMovies, c.memcardEnabled, c.autoSaveEnabled, c.emergencySaveMemory})
            Value(kJoylogConfigChannel, static_cast<uint32_t>(v), 32);
        return Text(kJoylogConfigChannel, c.raceID);
    }
    JoylogWriter &Header(const std::string &changelist, const std::string &buildType = kJoylogBuildType,
                         const JoylogConfig &config = JoylogConfig())
    {
        Text(kJoylogConfigChannel, changelist);
        Text(kJoylogConfigChannel, buildType);
        return Config(config);
    }

    const std::vector<uint8_t> &Data() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};
} // namespace testsupport
