#pragma once
// World effect libraries: the placed particle effects of the track and the front-end scene, loaded
// from chunk 0x3BC00 into gEmitterSystem. Each EmitterLibrary names an "emittergroup" collection
// and a world matrix; its group is created and destroyed by distance, at load (front-end scene),
// or by its trigger spheres when a local player drives into one. The records are used in place in
// the loaded chunk, which owns them; the system keeps only pointers (mLibs, mWorldTriggers).
// Chunk 0x3BD00 holds the texture page ranges; 0x3BB00 is accepted and ignored.
// Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

class EmitterGroup;
class EmitterSystem;
struct bChunk;

// Section of the front-end scene's libraries: created at load and never removed by distance.
constexpr uint16_t kFrontEndEffectSection = 2600;
// Libraries collected for one player in one frame; the rest fire on a later frame.
constexpr int kMaxTriggeredLibraries = 64;

struct EmitterLibrary
{
    uint32_t GroupKey; // key of the "emittergroup" collection
    uint32_t Padding;
    uint16_t SectionNumber; // 0 disables the library
    uint16_t mNumTriggers;
    bPtr32<EmitterGroup> mGroup; // run-time: the live group, 0 on disc
    bMatrix4 LocalWorld;         // row 3 is the position, world units

    void EndianSwap();
};
static_assert(sizeof(EmitterLibrary) == 80, "EmitterLibrary is 80 bytes");

struct WorldFXTrigger
{
    enum State : uint8_t
    {
        ARMED = 1,
        FIRED = 2,
        WAITING = 3,
    };
    enum Flags : uint8_t
    {
        EVALUATED_THIS_VISIT = 1,
        FIRED_THIS_VISIT = 2,
    };

    bPtr32<WorldFXTrigger> Next; // run-time list links of the layout; the system lists
    bPtr32<WorldFXTrigger> Prev; // triggers with nodes of its own and leaves these 0
    bPtr32<EmitterLibrary> mLib; // run-time
    float mTriggerRadius;        // world units
    float mWorldPos[3];          // world units
    uint32_t mWorldPosPad;
    float mResetTime;      // seconds from the group's end to re-arming
    uint16_t mProbability; // 0 never, 0xFFFF always, else out of 65535
    uint8_t mState;        // State
    uint8_t mFlags;        // Flags
    float mLastEnd;        // run-time: world seconds when the group ended
    uint32_t pad;

    void EndianSwap();
};
static_assert(sizeof(WorldFXTrigger) == 48, "WorldFXTrigger is 48 bytes");

struct EmitterLibraryHeader
{
    int32_t EndianSwapped; // 0 on disc, 1 once swapped
    int32_t Version;
    int32_t NumEmitterLibraries;
    int32_t SectionNumber;

    // Library i, found by stepping over the libraries and triggers before it.
    EmitterLibrary *GetLibrary(int index);
    static int GetLibraryNumTriggers(const EmitterLibrary *lib) { return lib->mNumTriggers; }
    // The triggers following lib, null when it has none.
    static WorldFXTrigger *GetLibraryTriggers(EmitterLibrary *lib);
};
static_assert(sizeof(EmitterLibraryHeader) == 16, "EmitterLibraryHeader is 16 bytes");

struct TexturePageRange
{
    float u0, u1, v0, v1;
    uint32_t flags;
    uint32_t texture_namehash;
    uint32_t pad1, pad2;
};
static_assert(sizeof(TexturePageRange) == 32, "TexturePageRange is 32 bytes");

// The library header of a 0x3BC00 chunk when its payload holds every library and trigger it
// counts, else null (reported once with the chunk and byte offset). Swaps it on first sight.
EmitterLibraryHeader *GetEmitterLibraryHeader(bChunk *chunk);

void AddLibrary(EmitterSystem &system, EmitterLibrary *lib);
void RemoveLibrary(EmitterSystem &system, EmitterLibrary *lib);
// The deletion callback of every library group: clears the library's mGroup.
void NotifyLibOfDeletion(void *lib, EmitterGroup *group);

// Trigger steps of HandleFXTriggers, for one look-ahead point in world axes: collects into out
// (room for max) the libraries whose armed triggers fire; returns how many. Triggers not reached
// because out is full keep their state and are evaluated on a later frame.
int GetEmitterGroupsToTrigger(EmitterSystem &system, const bVector3 &point, EmitterLibrary **out, int max);
// Gives each collected library without a group its one-shot triggered group.
void FireTriggeredLibraries(EmitterLibrary **libs, int count);
// Fired triggers whose group has ended wait; waiting ones re-arm after mResetTime. now: world seconds.
void UpdateTriggers(EmitterSystem &system, float now);
// Seed of the trigger probability draws.
extern unsigned int gWorldFXTriggerSeed;
