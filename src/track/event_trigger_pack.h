#pragma once
// World event trigger packs: one chunk 0x80036000 per section, used in place. Its children hold
// the pack header (0x36001), the box tree over the triggers (0x36002, a vAABBTree whose nodes
// follow its 16-byte header; a leaf lists -NumChildren trigger indices) and the 32-byte triggers
// (0x36003), each child's records at the first 16-byte boundary of its data. Only version 2 is
// used. Counts are checked against the children before anything is swapped or linked, and a
// leaf's trigger indices against the pack when it is queried. Main thread only.
#include "base/bptr32.h"
#include "render/solids.h"

#include <cstdint>

struct bChunk;
struct vAABBTree;

constexpr uint32_t BCHUNK_EVENT_TRIGGER_PACK_HEADER = 0x00036001;
constexpr uint32_t BCHUNK_EVENT_TRIGGER_TREE = 0x00036002;
constexpr uint32_t BCHUNK_EVENT_TRIGGER_ARRAY = 0x00036003;

struct EventTrigger
{
    uint32_t NameHash;
    uint32_t EventID; // an EVENT_ID
    uint32_t Parameter;
    int32_t TrackDirectionMask;
    float PositionX, PositionY, PositionZ; // render axes
    float Radius;
};
static_assert(sizeof(EventTrigger) == 32, "EventTrigger is 32 bytes");

struct EventTriggerPack
{
    static constexpr int32_t kVersion = 2;

    eNode32 Node; // on EventTriggerPackList or EmptyEventTriggerPackList
    int32_t Version;
    int32_t ScenerySectionNumber;
    int32_t NumEventTriggers;
    int32_t EndianSwapped; // 0 on disc, 1 once loaded
    bPtr32<vAABBTree> EventTree;
    bPtr32<EventTrigger> EventTriggerArray;

    // The trigger of a leaf's index, or null when the index is outside the pack.
    EventTrigger *GetTrigger(int index) const;
};
static_assert(sizeof(EventTriggerPack) == 32, "EventTriggerPack is 32 bytes");

// Packs with triggers, a tree and an array; the others.
extern eList32 EventTriggerPackList;
extern eList32 EmptyEventTriggerPackList;

int LoaderEventManager(bChunk *chunk);
int UnloaderEventManager(bChunk *chunk);
// The pack loaded for the section, or null.
EventTriggerPack *GetEventTriggerPack(int section);
