#pragma once
// WCollisionAssets: the world's collision data while a region is loaded. It owns the 2700 pack
// slots (one collision pack per loaded track section, indexed by section number), the box objects
// made at run time (the track's boxes and dynamic objects, ids from 0x8000), up to four
// pack-load callbacks, and the ids by which the grid and the queries name instances and objects.
// Packs keep their records in their chunk's memory; a pack chunk is checked whole before anything
// of it is installed. Main thread only (chunk callbacks and the simulation step).
#include "base/umath.h"
#include "world/wcollision.h"

#include <cstdint>
#include <map>

class UGroup;
class UData;
class WTrigger;
struct bChunk;
struct bChunkBrisqHeader;

class WCollisionPack
{
  public:
    explicit WCollisionPack(bChunkBrisqHeader *header);
    ~WCollisionPack() { DeInit(); }

    // Uses the checked tree of the pack whose header is at header; false when the tree is refused.
    bool Init(bChunkBrisqHeader *header, unsigned int treeSize);
    void DeInit();
    // Takes the records of 'Arti'; with a delta, moves the article addresses by it.
    bool Resolve(const UGroup *arti, unsigned int delta);

    // Unchecked: index < InstanceCount().
    const WCollisionInstance *Instance(uint16_t index) const { return &mInstanceList[index]; }
    WCollisionInstance *Instance(uint16_t index) { return &mInstanceList[index]; }
    const WCollisionObject *Object(uint16_t index) const { return &mObjectList[index]; }
    unsigned int InstanceCount() const { return mInstanceNum; }
    unsigned int ObjectCount() const { return mObjectNum; }
    int SectionNumber() const { return mSectionNumber; }
    bChunkBrisqHeader *Header() const { return mBrisqChunkHeader; }

    static void *operator new(std::size_t size);
    static void operator delete(void *pack, std::size_t size);

  private:
    bool ResetArticles(const UGroup *arti);

    int mSectionNumber;
    unsigned int mInstanceNum;
    WCollisionInstance *mInstanceList;
    unsigned int mObjectNum;
    WCollisionObject *mObjectList;
    bChunkBrisqHeader *mBrisqChunkHeader;
};

struct ManagedCollisionInstance
{
    const WCollisionInstance *mCInst;
    unsigned int mTriggerInd;
};

class WCollisionAssets
{
  public:
    typedef void (*PackLoadCallback)(int section, bool loaded);
    typedef std::map<unsigned int, ManagedCollisionInstance> CollisionInstanceMap;
    typedef std::map<unsigned int, WCollisionObject *> CollisionObjectMap;

    static constexpr unsigned int kNumPackSlots = 2700;
    static constexpr unsigned int kFirstManagedId = 0x8000;
    static constexpr unsigned int kMaxPackLoadCallbacks = 4;

    static void Init(const UGroup *group, const UData *data = nullptr);
    static void Shutdown();
    static WCollisionAssets &Get() { return *sWCollisionAssets; }
    static bool Exists() { return sWCollisionAssets != nullptr; }

    // Collision-pack chunks: false (with a report) when the chunk is refused.
    bool LoadCollisionPack(bChunk *chunk);
    bool UnLoadCollisionPack(bChunk *chunk);
    void SetExclusionFlags(WCollisionPack *pack);
    void SetExclusionFlags();

    // False when the callback is refused (four registered already).
    bool AddPackLoadCallback(PackLoadCallback callback);
    void RemovePackLoadCallback(PackLoadCallback callback);
    unsigned int NumPackLoadCallbacks() const { return fNumPackLoadCallbacks; }

    const WCollisionInstance *Instance(uint32_t id) const;
    WCollisionInstance *Instance(uint32_t id);
    const WCollisionObject *Object(uint32_t id) const;
    // Files a trigger made at run time in the world grid under its id, so the trigger manager
    // tests it, and takes it out again; the caller keeps the trigger. Nothing without a grid.
    static void AddTrigger(WTrigger *trigger);
    static void RemoveTrigger(WTrigger *trigger);
    // The trigger of an id (its address).
    WTrigger *Trigger(uint32_t id) const;

    // Takes ownership; returns the object's managed id.
    unsigned int AddObject(WCollisionObject *object);
    // A box of half extents half with matrix m, filed in the grid. A dynamic object follows the
    // translation of m, which must stay valid while the object exists.
    WCollisionObject *CreateObject(const UMath::Vector3 &half, const UMath::Matrix4 &m, bool dynamic);

    static WCollisionPack *GetPack(unsigned int section)
    {
        return section < kNumPackSlots && mCollisionPackList != nullptr ? mCollisionPackList[section] : nullptr;
    }
    static unsigned int MakeInstanceId(unsigned int section, unsigned int index) { return (section << 16) | index; }

  private:
    WCollisionAssets();
    ~WCollisionAssets();
    void NotifyPackLoad(int section, bool loaded);
    void InitTrackObjects();

    const WCollisionInstance *fStaticCollisionInstances = nullptr;
    unsigned int fStaticCollisionInstancesCount = 0;
    CollisionInstanceMap fManagedCollisionInstances;
    unsigned int fManagedCollisionInstancesInd = kFirstManagedId;
    const WCollisionObject *fStaticCollisionObjects = nullptr;
    unsigned int fStaticCollisionObjectsCount = 0;
    CollisionObjectMap fManagedCollisionObjects;
    unsigned int fManagedCollisionObjectsInd = kFirstManagedId;
    unsigned int fNumPackLoadCallbacks = 0;
    PackLoadCallback fPackLoadCallback[kMaxPackLoadCallbacks] = {};
    const void *fStaticTriggers = nullptr;
    unsigned int fStaticTriggersCount = 0;

    static WCollisionAssets *sWCollisionAssets;
    static WCollisionPack **mCollisionPackList;
    // The trigger data as loaded and as saved; a world opened without saved data clears both.
    static const void *sOriginalTriggerData;
    static const void *sSavedTriggerData;
};
