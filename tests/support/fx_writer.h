#pragma once
// Software effects definitions (big-endian): a 56-byte header (id, version, pad, total size, then
// module and connection counts of the structures for 1..6 output channels), then each structure's
// module records (type, head, 16-bit slots to the record's size) and 12-byte connection records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct FxModule
{
    int type;
    int head;                     // 0 inner, else the output channel (1-based); a splitter's two in nibbles
    std::vector<uint16_t> slots; // 16-bit values from byte 2, zero-filled to the record's size
};

struct FxConnection
{
    uint32_t from, to;
    int output, input;
};

struct FxStructure
{
    std::vector<FxModule> modules;
    std::vector<FxConnection> connections;
};

inline int FxModuleSize(int type)
{
    static const int kSizes[10] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
    return type >= 0 && type < 10 ? kSizes[type] : 4;
}

// structures[s] is the structure for s + 1 output channels.
inline std::vector<uint8_t> FxDefinition(const std::array<FxStructure, 6> &structures)
{
    std::vector<uint8_t> b;
    auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) {
        u8(v >> 8);
        u8(v);
    };
    auto u32 = [&](uint32_t v) {
        u16(v >> 16);
        u16(v);
    };
    u16(0x4658);
    u8(1);
    u8(0);
    u32(0); // total size, filled in below
    for (const FxStructure &s : structures)
        u32(static_cast<uint32_t>(s.modules.size()));
    for (const FxStructure &s : structures)
        u32(static_cast<uint32_t>(s.connections.size()));
    for (const FxStructure &s : structures)
    {
        for (const FxModule &m : s.modules)
        {
            u8(static_cast<uint32_t>(m.type));
            u8(static_cast<uint32_t>(m.head));
            for (int i = 0; i < (FxModuleSize(m.type) - 2) / 2; ++i)
                u16(i < static_cast<int>(m.slots.size()) ? m.slots[static_cast<size_t>(i)] : 0);
        }
        for (const FxConnection &c : s.connections)
        {
            u32(c.from);
            u32(c.to);
            u8(static_cast<uint32_t>(c.output));
            u8(static_cast<uint32_t>(c.input));
            u16(0);
        }
    }
    uint32_t size = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return b;
}

// A source through an amplifier of gain (256 = unity) to output head.
inline FxStructure FxAmpStructure(int gain, int head = 1)
{
    return FxStructure{{{0, 0, {}}, {6, head, {static_cast<uint16_t>(gain)}}}, {{0, 1, 1, 1}}};
}
} // namespace testsupport
