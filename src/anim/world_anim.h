#pragma once
// World animations: the city's own animated scenery (toll booth arms, chop-shop doors and the
// like). The track's data brings four chunk kinds: the node records of each animation tree, a
// marker closing each tree, the placed instances of trees, and resident instance entries.
// TheWorldAnimInstanceDirectory collects them as they load; StartWorldAnimations makes the world
// scene at world load and instantiates every placed tree, one CWorldAnimEntity (space node, world
// model and CWorldAnimCtrl) per node. Trees are played, paused, stopped or set to a time by name
// through ControlWorldAnim and the tree operations. Records stay in their chunks, read in place;
// every entity keeps its own copy of its node record. Main thread only.
#include "anim/anim_ctrl.h"
#include "anim/anim_entity.h"
#include "base/blist.h"
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct bChunk;
struct WorldAnimInstance;

// Node record of a tree (entity data chunk), 112 bytes.
struct WorldAnimEntityInfo
{
    enum : uint8_t
    {
        eACF_HAS_TRANS = 1,
        eACF_HAS_ROT = 2,
        eACF_HAS_SCALE = 4,
    };

    uint32_t mTypeID; // eAnimEntityType_WorldAnimNode
    uint32_t mThisInstanceNameHash;
    uint32_t mParentInstanceNameHash;
    uint32_t mModelHash; // 0: no model
    uint32_t mLODB;
    uint32_t mLODZ;
    bPtr32<WorldAnimEntityInfo> mParentEntityInfo; // set when the tree's marker loads
    uint32_t padB;
    uint32_t mAnimTreeHash;
    uint32_t mAnimNameHash; // bStringHash of the node's animation base name
    uint8_t mAnimContentFlags;
    int8_t mParentIndex; // the parent's position among the tree's records in load order; -1 root
    uint16_t padC;
    bPtr32<WorldAnimInstance> instance_data; // on an entity's own copy: its instance
    float mLocalMatrix[16];
};
static_assert(sizeof(WorldAnimEntityInfo) == 112 && offsetof(WorldAnimEntityInfo, mParentEntityInfo) == 24 &&
                  offsetof(WorldAnimEntityInfo, instance_data) == 44,
              "WorldAnimEntityInfo is laid out as on disc");

struct WorldAnimNamedRange
{
    uint32_t name_hash;
    uint32_t range; // start frame in the high 16 bits, end frame in the low 16 bits
    uint32_t pad0;
    uint32_t pad1;
};

// Closes the tree whose node records loaded since the previous marker, 80 bytes.
struct WorldAnimEntityTreeMarker
{
    uint32_t anim_tree_name_hash;
    uint32_t pad0, pad1, pad2;
    WorldAnimNamedRange named_ranges[4];
};
static_assert(sizeof(WorldAnimEntityTreeMarker) == 80, "WorldAnimEntityTreeMarker is 80 bytes");

// A placed tree, 160 bytes.
struct WorldAnimInstance
{
    uint32_t unique_instance_id;
    uint32_t anim_tree_name_hash;
    uint32_t section_number;
    uint32_t play_flags;  // controller flags; 0: linear and looping
    float speed;          // time scale, 0 = 1
    float master_delay;   // s
    float loop_delay;     // s
    uint16_t begin_range; // frames
    uint16_t end_range;
    uint32_t start_trigger_hash; // not 0: the tree waits for a trigger
    uint32_t stop_trigger_hash;
    uint32_t lodb_hash;        // replaces every node's mLODB
    uint32_t lodz_hash;        // replaces every node's mLODZ
    uint32_t named_range_hash; // not 0: the instance plays a range
    uint32_t event_track_hash;
    uint32_t track_num; // 0: every track; else ranges bits 8-15..0-7 and 24-31..16-23
    int16_t track_dir;  // not 0: driven by the forward/reverse track scenario
    uint16_t pad0;
    float instance_matrix[16]; // the root node's placement
    float bbox_min[4];
    float bbox_max[4];
};
static_assert(sizeof(WorldAnimInstance) == 160 && offsetof(WorldAnimInstance, instance_matrix) == 64,
              "WorldAnimInstance is laid out as on disc");

struct WorldAnimInstanceEntryInfo
{
    uint32_t mUniqueInstanceID;
    uint32_t mAnimTreeNameHash;
    uint32_t mSectionNumber;
    float mEvalTime;
};
static_assert(sizeof(WorldAnimInstanceEntryInfo) == 16, "WorldAnimInstanceEntryInfo is 16 bytes");

class CWorldAnimEntityTree;

struct WorldAnimInstanceEntry
{
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    WorldAnimInstanceEntryInfo *mInstanceEntryInfo = nullptr;
    CWorldAnimEntityTree *mAnimInstance = nullptr;
};

// A loaded tree: its node records ordered by ascending parent index (equal indexes in reverse
// load order) and the marker's named ranges.
class WorldAnimEntityTreeInfo
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);
    virtual ~WorldAnimEntityTreeInfo() {}

    uint32_t tree_name_hash = 0;
    std::vector<WorldAnimEntityInfo *> loaded_world_anim_entity_chunks;
    WorldAnimNamedRange named_ranges[4] = {};
};

// The world animation controller: a cut-scene controller whose loop range is scaled on use, with
// a speed modifier, triggered (stop at each end) and reverse play, and a play state it obeys.
class CWorldAnimCtrl : public CAnimCtrl
{
  public:
    enum : unsigned int
    {
        WAC_FLAG_SKINNED = AC_FLAG_SKINNED,
        WAC_FLAG_ROOT_SKELETON = AC_FLAG_ROOT_SKELETON,
        WAC_PLAY_TYPE_FLAG_LINEAR = AC_PLAY_TYPE_FLAG_LINEAR,
        WAC_PLAY_TYPE_FLAG_PINGPONG = AC_PLAY_TYPE_FLAG_PINGPONG,
        WAC_PLAY_FLAG_LOOP = AC_PLAY_FLAG_LOOP,
        WAC_PLAY_FLAG_RANGE = AC_PLAY_FLAG_RANGE,
        WAC_START_FLAG_DELAY_MASTER = AC_START_FLAG_DELAY_MASTER,
        WAC_START_FLAG_DELAY_LOCAL = AC_START_FLAG_DELAY_LOCAL,
        WAC_START_FLAG_RANDOM_DELAY = AC_START_FLAG_RANDOM_DELAY,
        WAC_START_FLAG_RANDOM_START_FRAME = AC_START_FLAG_RANDOM_START_FRAME,
        WAC_PLAY_FLAG_TRIGGERED = 0x800,
        WAC_PLAY_FLAG_REVERSE = 0x1000,
    };

    CWorldAnimCtrl() { m_f_speed_modifier = 1.0f; }

    // A slot of the directory's controller pool; null when it cannot be had.
    static void *operator new(size_t size, const char *label) noexcept;
    static void operator delete(void *slot);
    static void operator delete(void *slot, const char *label);

    void Play() { PlayState = eACPS_PLAYING; }
    void Pause() { PlayState = eACPS_PAUSED; }
    void Stop()
    {
        PlayState = eACPS_STOPPED;
        m_evalTime = 0.0f;
    }
    bool IsPlaying() const { return PlayState == eACPS_PLAYING; }
    bool IsStopped() const { return PlayState == eACPS_STOPPED; }
    void JumpToEndForTrigger();
    void JumpToBeginForTrigger();
    void ApplySpeedModifier(float modifier) { m_f_speed_modifier = modifier; }
    float GetAnimLengthInSeconds() const;
    float GetLoopRangeScaledStart() const;
    float GetLoopRangeScaledEnd() const;

    void SetEvalTime(float frames);
    // Only while playing; true when a play without loop reached its end in this step.
    bool AdvanceAnimTime(float seconds);
    // Always evaluates; false.
    bool UpdateAnimPose();

    float m_f_speed_modifier;
};

class CWorldAnimEntity : public IAnimEntity
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    explicit CWorldAnimEntity(CWorldAnimEntityTree *tree) : mAnimTree(tree) {}
    ~CWorldAnimEntity() override { Purge(); }
    CWorldAnimEntity(const CWorldAnimEntity &) = delete;
    CWorldAnimEntity &operator=(const CWorldAnimEntity &) = delete;

    // record: a WorldAnimEntityInfo, copied into the entity. Always true.
    bool Init(void *record, SpaceNode *parent) override;
    void Purge() override;
    unsigned int GetInstanceNameHash() override { return mThisInstanceNameHash; }
    SpaceNode *GetSpaceNode() override { return mSpaceNode; }
    void SetTime(float seconds) override;
    void UpdateTimeStep(float seconds) override;
    WorldModel *GetWorldModel() override { return mWorldModel; }
    unsigned int GetTypeID() override { return mTypeID; }

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return mAnimCtrl != nullptr && mAnimCtrl->IsPlaying(); }
    CWorldAnimCtrl *GetAnimCtrl() const { return mAnimCtrl; }
    const WorldAnimEntityInfo &GetEntityInfo() const { return mEntityInfo; }

    // The name hash of base name + the two characters of channel ("_t", "_q", "_s").
    static unsigned int GetAnimChannelHash(unsigned int baseHash, const char *channel);

  private:
    void InitController(const WorldAnimInstance *instance);

    unsigned int mTypeID = 0;
    unsigned int mThisInstanceNameHash = 0;
    SpaceNode *mSpaceNode = nullptr;
    WorldModel *mWorldModel = nullptr;
    CWorldAnimCtrl *mAnimCtrl = nullptr;
    WorldAnimEntityInfo mEntityInfo = {};
    unsigned int mParentInstanceNameHash = 0;
    CWorldAnimEntityTree *mAnimTree;
};

enum eControlScenarioType
{
    eCST_ERROR = -1,
    eCST_TriggerZone = 0,
    eCST_NIS_Generic = 1,
    eCST_FwdRevTrack = 2,
    eCST_NUM_TYPES = 3,
};

// Not polymorphic: the scene walks its trees through their list links.
class CWorldAnimEntityTree final : public bTNode<CWorldAnimEntityTree>
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);
    ~CWorldAnimEntityTree();

    void SetTime(float seconds);
    void Pause();
    void Play();
    void Stop();

    uint32_t tree_name_hash = 0;
    CWorldAnimEntity *root_entity = nullptr;
    std::vector<CWorldAnimEntity *> instantiated_world_anim_entities; // creation order
    uint32_t start_trigger_hash = 0;
    uint32_t stop_trigger_hash = 0;
    WorldAnimInstance *mInstanceData = nullptr;
    eControlScenarioType mControlScenarioType = eCST_ERROR;
};

struct GenericNISControlScenarioInfo
{
    float pos; // 0 start, 1 end, else a fraction of the length
    float len; // frames the whole animation should take; 0: jump
    uint32_t entity_hash;
};

class IControlScenario
{
  public:
    virtual ~IControlScenario() {}
    virtual void HandleEventMessage(CWorldAnimEntityTree *tree, unsigned int message, void *data) = 0;
};

class GenericNISControlScenario : public IControlScenario
{
  public:
    void HandleEventMessage(CWorldAnimEntityTree *tree, unsigned int message, void *data) override;
};

void InitAnimControlScenarios(IControlScenario **table);
void CleanControlScenarios(IControlScenario **table);

class CAnimWorldScene : public bTNode<CAnimWorldScene>
{
  public:
    CAnimWorldScene();
    virtual ~CAnimWorldScene();
    CAnimWorldScene(const CAnimWorldScene &) = delete;
    CAnimWorldScene &operator=(const CAnimWorldScene &) = delete;

    void UpdateTime(float seconds);
    // Null when disabled, off this track, the tree is not loaded or a pool is exhausted.
    CWorldAnimEntityTree *InstantiateAnimTree(WorldAnimInstance *instance);
    CWorldAnimEntityTree *GetAnimTreeFromHash(unsigned int treeHash);
    void ClearAllAnimations();

    unsigned int mHandle;
    bTList<CWorldAnimEntityTree> mInstancedAnimTreeList;
};

class WorldAnimInstanceDirectory
{
  public:
    void Init();
    void DeInit(bool deInit, bool keepLoadedData);
    bool IsInitialized() const { return mInitialized; }

    WorldAnimEntityTreeInfo *GetAnimTreeInfo(unsigned int treeHash);
    void AddLoadedAnimTreeInfo(WorldAnimEntityTreeInfo *info);
    void RemoveAndDeleteAnimTreeInfo(unsigned int treeHash);
    void RemoveAndDeleteAllAnimTreeInfos();
    void AddLoadedAnimEntityInfo(WorldAnimEntityInfo *info);
    void RemoveEntityInfo(WorldAnimEntityInfo *info);
    void AddLoadedAnimInstance(WorldAnimInstance *instance);
    void RemoveAnimInstance(WorldAnimInstance *instance);
    void AddInstanceEntryFromInfo(WorldAnimInstanceEntryInfo *info);
    void RemoveInstanceEntryAndInfo(WorldAnimInstanceEntryInfo *info);
    void RemoveAndDeleteAllInstanceEntries();
    // The number of loaded instances; -1 when world animations are disabled.
    int GetNumInstanceEntries() const;
    int GetNumLoadedInstances() const { return static_cast<int>(mLoadedWorldAnimInstance.size()); }
    const std::vector<WorldAnimInstance *> &GetInstanceList() const { return mLoadedWorldAnimInstance; }
    const std::vector<WorldAnimEntityTreeInfo *> &GetTreeInfoList() const { return mLoadedWorldAnimTrees; }
    IControlScenario *GetControlScenario(eControlScenarioType type) const;

    SlotPool *WorldAnimEntitySlotPool = nullptr;
    SlotPool *WorldAnimEntityTreeSlotPool = nullptr;
    SlotPool *WorldAnimEntityTreeInfoSlotPool = nullptr;
    SlotPool *WorldAnimCtrlSlotPool = nullptr;
    SlotPool *WorldAnimInstanceEntrySlotPool = nullptr;
    bool mInitialized = false;
    bool mDeInitializing = false;
    IControlScenario *mAnimControlScenarios[eCST_NUM_TYPES] = {};

  private:
    friend int LoaderWorldAnimEntityData(bChunk *chunk);
    friend int LoaderWorldAnimTreeMarker(bChunk *chunk);

    std::vector<WorldAnimEntityInfo *> mLoadedWorldAnimEntityInfos;
    std::vector<WorldAnimEntityTreeInfo *> mLoadedWorldAnimTrees;
    std::vector<WorldAnimInstance *> mLoadedWorldAnimInstance;
    std::vector<WorldAnimInstanceEntryInfo *> mResidentWorldAnimInstanceEntryInfos;
    std::vector<WorldAnimInstanceEntry *> mResidentWorldAnimInstanceEntries;
};

extern WorldAnimInstanceDirectory TheWorldAnimInstanceDirectory;
// Either non-zero: every world-animation operation does nothing.
extern int DisableWorldAnimations;
extern int AnimCfg_DisableWorldAnimations;

// The pools' current and highest counts.
extern int NumWorldAnimEntities, MaxNumWorldAnimEntities;
extern int NumWorldAnimTrees, MaxNumWorldAnimTrees;
extern int NumWorldAnimTreeInfos, MaxNumWorldAnimTreeInfos;
extern int NumWorldAnimCtrls, MaxNumWorldAnimCtrls;
extern int NumWorldAnimInstanceEntries, MaxNumWorldAnimInstanceEntries;

bool WorldAnimationsDisabled();
// A time of 0 or more is set first; then stop, else pause, else play. Nothing without the tree.
void ControlWorldAnim(unsigned int treeHash, float seconds, bool pause, bool stop);
