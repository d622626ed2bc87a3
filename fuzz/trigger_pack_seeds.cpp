// Seeds: two sections' packs in one file (one leaf of two triggers, one without a tree); a second
// file with a pack whose tree counts more nodes than it holds, one of version 1 and one whose leaf
// names triggers outside the pack.
#include "seeds.h"
#include "support/trigger_pack_writer.h"

namespace trigger_pack_seeds
{
using namespace testsupport;

EventTriggerDesc Trigger(uint32_t id, float x, float radius)
{
    EventTriggerDesc t;
    t.eventID = id;
    t.position[0] = x;
    t.radius = radius;
    return t;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    ChunkWriter w;
    WriteEventTriggerPack(w, OneLeafTriggerPack(1201, {Trigger(65543, 0.0f, 5.0f), Trigger(131072, 2.0f, 3.0f)}));
    EventTriggerPackDesc bare = OneLeafTriggerPack(1202, {Trigger(262144, 0.0f, 1.0f)});
    bare.withTree = false;
    WriteEventTriggerPack(w, bare);
    seeds.push_back(w.Bytes());

    ChunkWriter bad;
    EventTriggerPackDesc nodes = OneLeafTriggerPack(1203, {Trigger(65543, 0.0f, 5.0f)});
    nodes.totalNodes = 9;
    WriteEventTriggerPack(bad, nodes);
    EventTriggerPackDesc old = OneLeafTriggerPack(1204, {Trigger(65543, 0.0f, 5.0f)});
    old.version = 1;
    WriteEventTriggerPack(bad, old);
    EventTriggerPackDesc outside = OneLeafTriggerPack(1205, {Trigger(65543, 0.0f, 5.0f)});
    outside.nodes[1].numChildren = -10;
    outside.nodes[1].children[4] = 300;
    WriteEventTriggerPack(bad, outside);
    seeds.push_back(bad.Bytes());
}

fuzz::SeedRegistration reg("trigger_pack", &WriteSeeds);
} // namespace trigger_pack_seeds
