#pragma once
// Builds ".mxb" mix map images as the game's files hold them (big-endian 32-bit words) from a
// small description: the states with their mix controls (curves, swings, scales), 3-D controls
// with camera sets, sub-mix and master-mix channels with their preset lists, and envelopes. An
// empty list of a kind writes the section as absent (offset -1). Bytes(damage) writes the image
// damaged in one of the ways a loader must refuse. Layout: header, state table, then per state its
// header followed by its sections in header order.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport
{
// Identifier builders: the type in bits 29-31, the state in 16-23, the shape in 24-27.
constexpr int MixCtlID(int state, int index, int shape = 0)
{
    return (shape << 24) | (state << 16) | index;
}
constexpr int SubMixID(int state, int index)
{
    return 0x20000000 | 0x10000000 | (state << 16) | index;
}
constexpr int MasterMixID(int state, int index)
{
    return 0x20000000 | (state << 16) | index;
}
constexpr int SfxID(int state, int object, int word, int shape = 0)
{
    return 0x40000000 | (shape << 24) | (state << 16) | (object << 4) | word;
}
constexpr int SfxCtlID(int state, int object, int word, int shape = 0)
{
    return 0x60000000 | (shape << 24) | (state << 16) | (object << 4) | word;
}
constexpr int ThreeDID(int state, int index)
{
    return static_cast<int>(0x80000000u | (static_cast<unsigned>(state) << 16) | static_cast<unsigned>(index));
}
constexpr int EventID(int state, int index)
{
    return static_cast<int>(0xA0000000u | (static_cast<unsigned>(state) << 16) | static_cast<unsigned>(index));
}

struct MixCtlDesc
{
    MixCtlDesc(int input = 0, int swing_ = 0, std::vector<int> scales_ = {})
        : inputID(input), swing(swing_), scales(std::move(scales_))
    {
    }
    int inputID; // shape in bits 24-27
    int swing;   // hundredths of a dB
    std::vector<int> scales;
};

struct CameraSetDesc
{
    int camera = 0;
    int distanceSource = 1;      // 0: word 1, 1: word 0, other: none
    int azimuthSource = 1;       // 0: word 3, 1: word 2, other: none
    int dopplerSpeed = 0;        // 0: no Doppler
    std::array<int, 4> shapes{}; // front, right, rear, left
    std::array<std::array<int, 2>, 4> minMax{{{0, 100}, {0, 100}, {0, 100}, {0, 100}}}; // distance units
};

struct ThreeDDesc
{
    int controller = 0; // bits 0-23: state and object of the 3-D position controller
    std::vector<CameraSetDesc> sets;
};

struct SubMixDesc
{
    SubMixDesc(int state_ = 0, int upper_ = 0, int lower_ = -10000, std::vector<int> inputs_ = {})
        : state(state_), upper(upper_), lower(lower_), inputs(std::move(inputs_))
    {
    }
    int state; // bits 8-15 of MIXCHID
    int upper;
    int lower;
    std::vector<int> inputs;
};

struct PresetEntryDesc
{
    PresetEntryDesc(int h = 0, int o = 0, int i = 0, bool a = false) : halfword(h), offset(o), index3D(i), azimuth(a) {}
    int halfword;
    int offset;
    int index3D;
    bool azimuth;
};

struct MasterMixDesc
{
    MasterMixDesc(int state_ = 0, int base_ = 0, int sfx = 0, std::vector<int> inputs_ = {}, int format_ = 0,
                  std::vector<PresetEntryDesc> presets_ = {})
        : state(state_), base(base_), sfxObjID(sfx), inputs(std::move(inputs_)), format(format_),
          presets(std::move(presets_))
    {
    }
    int state;
    int base; // hundredths of a dB
    int sfxObjID;
    std::vector<int> inputs; // 3-D ones first
    int format;              // DMX_PRESET_TYPE
    std::vector<PresetEntryDesc> presets;
};

struct EventDesc
{
    EventDesc(int kind_ = 0, int swing_ = 0, int trigger_ = 0, int attack_ = 1, int attackShape_ = 8, int sustain_ = 0,
              int release_ = 1, int releaseShape_ = 8, std::vector<int> scales_ = {})
        : kind(kind_), swing(swing_), trigger(trigger_), attack(attack_), attackShape(attackShape_), sustain(sustain_),
          release(release_), releaseShape(releaseShape_), scales(std::move(scales_))
    {
    }
    int kind; // eDMIXENVELOPS
    int swing;
    int trigger;
    int attack, attackShape; // frames, curve shape
    int sustain;
    int release, releaseShape;
    std::vector<int> scales;
};

struct MixStateDesc
{
    std::vector<MixCtlDesc> mixCtls;
    std::vector<ThreeDDesc> threeD;
    std::vector<SubMixDesc> subMix;
    std::vector<MasterMixDesc> masterMix;
    std::vector<EventDesc> events;
    int uniqueObjects = -1; // NumUniqueSFXOBJs; -1: counted from the master-mix records
};

enum class MixMapDamage
{
    None,
    ShortFile,        // the last word cut off
    OffsetPastEnd,    // the first described state's first section points past the end
    CountPastSection, // that section's record count runs past its records
};

struct MixMapWriter
{
    int mapID = 0;
    int numStates = 13;
    std::array<std::optional<MixStateDesc>, 13> states;

    MixStateDesc &State(int i)
    {
        if (!states[i])
            states[i].emplace();
        return *states[i];
    }
    std::vector<uint8_t> Bytes(MixMapDamage damage = MixMapDamage::None) const;
};
} // namespace testsupport
