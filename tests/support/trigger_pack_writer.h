#pragma once
// Writes world event trigger packs as streamed sections carry them, little-endian: chunk
// 0x80036000 with the pack header (0x36001), the box tree (0x36002: a 16-byte vAABBTree header and
// 48-byte nodes) and the 32-byte triggers (0x36003). Records of the children start at the first
// 16-byte boundary of their data, counted from the start of the writer's buffer (callers place it
// 16-aligned, as LoadedChunks does).
#include "support/chunk_writer.h"
#include "support/light_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
struct EventTriggerDesc
{
    uint32_t nameHash = 0;
    uint32_t eventID = 0;
    uint32_t parameter = 0;
    int32_t trackDirectionMask = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
};

struct EventTriggerPackDesc
{
    int32_t version = 2;
    int32_t section = 0;
    bool withTree = true;
    std::vector<AABBNodeDesc> nodes; // a leaf lists its trigger indices with numChildren = -count
    int totalNodes = -1;             // -1: the number of nodes written
    bool withTriggers = true;
    std::vector<EventTriggerDesc> triggers;
    int numTriggers = -1; // -1: the number of triggers written
};

inline void WriteEventTriggerPack(ChunkWriter &w, const EventTriggerPackDesc &p)
{
    const int nodes = p.totalNodes >= 0 ? p.totalNodes : static_cast<int>(p.nodes.size());
    const int triggers = p.numTriggers >= 0 ? p.numTriggers : static_cast<int>(p.triggers.size());
    w.Begin(0x80036000);
    w.Begin(0x00036001);
    lightwriter::AlignData(w);
    w.Word(0).Word(0).Word(static_cast<uint32_t>(p.version)).Word(static_cast<uint32_t>(p.section));
    w.Word(static_cast<uint32_t>(triggers)).Word(0).Word(0).Word(0);
    w.End();
    if (p.withTree)
    {
        w.Begin(0x00036002);
        lightwriter::AlignData(w);
        w.Word(0).Half(0).Half(0).Half(static_cast<uint16_t>(nodes)).Half(0).Word(0);
        for (const AABBNodeDesc &n : p.nodes)
        {
            lightwriter::Floats(w, n.position, 3);
            w.Half(static_cast<uint16_t>(n.parent)).Half(static_cast<uint16_t>(n.numChildren));
            lightwriter::Floats(w, n.extent, 3);
            for (int16_t c : n.children)
                w.Half(static_cast<uint16_t>(c));
        }
        w.End();
    }
    if (p.withTriggers)
    {
        w.Begin(0x00036003);
        lightwriter::AlignData(w);
        for (const EventTriggerDesc &t : p.triggers)
        {
            w.Word(t.nameHash).Word(t.eventID).Word(t.parameter).Word(static_cast<uint32_t>(t.trackDirectionMask));
            lightwriter::Floats(w, t.position, 3);
            w.Float(t.radius);
        }
        w.End();
    }
    w.End();
}

inline std::vector<uint8_t> EventTriggerPackChunk(const EventTriggerPackDesc &p)
{
    ChunkWriter w;
    WriteEventTriggerPack(w, p);
    return w.Bytes();
}

// A pack of one section: a root box of half size 100 round the origin over one leaf that lists
// every trigger.
inline EventTriggerPackDesc OneLeafTriggerPack(int32_t section, const std::vector<EventTriggerDesc> &triggers)
{
    EventTriggerPackDesc p;
    p.section = section;
    AABBNodeDesc root, leaf;
    root.extent[0] = root.extent[1] = root.extent[2] = 100.0f;
    root.numChildren = 1;
    root.children[0] = 1;
    leaf.parent = 0;
    leaf.extent[0] = leaf.extent[1] = leaf.extent[2] = 50.0f;
    const int count = static_cast<int>(triggers.size()) < 10 ? static_cast<int>(triggers.size()) : 10;
    leaf.numChildren = static_cast<int16_t>(-count);
    for (int i = 0; i < count; ++i)
        leaf.children[i] = static_cast<int16_t>(i);
    p.nodes = {root, leaf};
    p.triggers = triggers;
    return p;
}
} // namespace testsupport
