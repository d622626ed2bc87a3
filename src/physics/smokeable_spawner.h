#pragma once
// SmokeableSpawnerPack: the breakable-prop spawners of one track section, used in place in chunk
// 0x34027 (a 16-byte header, then 64-byte spawners; little-endian, swapped once). Loading a pack
// makes one scenery model per spawner, unloading destroys them; a relocation only re-points the
// models. TheSmokeableSections remembers the broken props of the last 96 unloaded sections for
// 180 s. The pack's counts are checked against its chunk before use; a bad pack is refused with a
// report and nothing is kept of it. Main thread only (chunk loaders run from resource loading).
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "base/umath.h"

#include <cstdint>

struct bChunk;
class SceneryModel;
struct ModelHeirarchy;
namespace Attrib
{
class Collection;
}

// Bit i set: spawner i's prop was knocked over.
struct SmokeableBits
{
    static constexpr unsigned int kBits = 256;
    uint32_t mWords[kBits / 32] = {};

    bool Test(unsigned int i) const { return (mWords[i / 32] >> (i % 32)) & 1u; }
    void Set(unsigned int i, bool on)
    {
        uint32_t bit = 1u << (i % 32);
        mWords[i / 32] = on ? (mWords[i / 32] | bit) : (mWords[i / 32] & ~bit);
    }
    bool Any() const;
    void Clear() { *this = SmokeableBits{}; }
};

struct SmokeableSection
{
    float LastLoadTime = 0.0f; // simulation time of the section's last unload (s)
    int SectionID = -1;
    SmokeableBits Rebuilds;
};
static_assert(sizeof(SmokeableSection) == 40, "SmokeableSection is 40 bytes");

// A circular queue of the newest 96 sections; Head is the newest entry, Tail the oldest.
class SmokeableSectionQ
{
  public:
    static constexpr int MaxSize = 96;

    SmokeableSectionQ() { ResetPropTimers(); }
    // The section's entry, made the newest; a new empty one when the section is not remembered.
    SmokeableSection *FindOrAdd(int section);
    SmokeableSection *Find(int section);
    void ResetPropTimers();
    int GetSize() const { return Size; }

  private:
    int IndexOf(int section) const; // the element index, or -1
    SmokeableSection *AddHead(const SmokeableSection &entry);

    int Size = 0;
    int Head = -1;
    int Tail = 0;
    SmokeableSection Elements[MaxSize];
};

extern SmokeableSectionQ TheSmokeableSections;

struct SmokeableSpawner
{
    static constexpr unsigned int kExcludeSplitScreen = 0x1;
    static constexpr unsigned int kExcludeRacing = 0x4;
    static constexpr uint32_t kFallbackRenderMesh = 0x0C7395A8;

    static void Init();
    static const Attrib::Collection *FindAttributes(UCrc32 key);

    void EndianSwap();
    void OnLoad(unsigned int excludeMask, bool broken);
    void OnUnload();
    void OnMoved();
    const ModelHeirarchy *GetRenderHeirarchy() const;
    uint32_t GetRenderMesh() const;
    void ShowInstance();
    void HideInstance();
    bool IsInstanceVisible() const;

    UMath::Vector4 mOrientation; // quaternion x, y, z, w
    UMath::Vector4 mPosition;    // world (m)
    UCrc32 mModel;
    UCrc32 mCollisionName;
    uint32_t mAttributes; // key of the prop's "smackable" collection
    uint32_t mSceneryOverrideInfoNumber;
    uint32_t mUniqueID;
    uint32_t mExcludeFlags;
    bPtr32<SceneryModel> mSimModel; // run time
    uint32_t pad;
};
static_assert(sizeof(SmokeableSpawner) == 64, "SmokeableSpawner is 64 bytes");

struct SmokeableSpawnerPack
{
    static constexpr unsigned int kChunkID = 0x34027;
    static constexpr float kPropMemoryTime = 180.0f; // s

    // 1 for a spawner pack (taken, even when refused as bad), 0 for any other id.
    static int Loader(bChunk *chunk);
    static int Unloader(bChunk *chunk);
    // The chunk's pack when its header and spawners lie inside the chunk, else null with the fault
    // reported.
    static SmokeableSpawnerPack *FromChunk(bChunk *chunk, bool report);

    void EndianSwap();
    // Nulls every spawner's mSimModel and pad (after the swap, which leaves them alone).
    void ClearRunTimeWords();
    void OnLoad(unsigned int excludeMask);
    void OnUnload();
    void OnMoved();
    SmokeableSpawner *Spawners() { return reinterpret_cast<SmokeableSpawner *>(this + 1); }

    uint32_t mNext; // run-time list links, not read from the file
    uint32_t mPrev;
    int16_t ScenerySectionNumber;
    int16_t FirstSmokeableSpawnerID;
    int16_t NumSmokeableSpawners;
    uint8_t EndianSwapped;
    uint8_t Pad;
};
static_assert(sizeof(SmokeableSpawnerPack) == 16, "SmokeableSpawnerPack header is 16 bytes");
