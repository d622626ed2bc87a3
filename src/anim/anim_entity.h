#pragma once
// Animation entities: the objects a cut-scene places and animates. Each entity owns a space node
// under the scene's root node and, with a model, a world model on that node; a character also owns
// one animation controller (from AnimCtrlSlotPool) on its own skeleton or the shared "ROOT" one.
// Entities are made by CAnimEntityFactory from the scene data's entity records, initialised and
// advanced by their scene, and released with Purge before deletion. Records are used in place;
// EndianSwapEntityData checks a record's size against its type before anything reads it. Main
// thread only.
#include "base/bvector.h"
#include "render/models.h"

#include <cstdint>

class CAnimCtrl;
class SpaceNode;
class WorldModel;
class eView;
class ePoly;
struct TextureInfo;

enum eAnimEntityType
{
    eAnimEntityType_None = 0,
    eAnimEntityType_BasicCharacter = 1,
    eAnimEntityType_Prop = 2,
    eAnimEntityType_WorldAnimNode = 3,
    eAnimEntityType_MaxAnimEntityTypes = 4,
};

class IAnimEntity
{
  public:
    virtual ~IAnimEntity() {}
    virtual bool Init(void *record, SpaceNode *parent) = 0;
    virtual void Purge() = 0;
    virtual unsigned int GetInstanceNameHash() = 0;
    virtual SpaceNode *GetSpaceNode() = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void UpdateTimeStep(float seconds) = 0;
    virtual void RenderEffects(eView *, int) {}
    virtual WorldModel *GetWorldModel() { return nullptr; }
    virtual unsigned int GetTypeID() = 0;
};

// The character record of the scene data (little-endian on disc).
struct BasicCharacterAnimEntityInfo
{
    uint32_t mTypeID; // eAnimEntityType_BasicCharacter
    uint32_t mThisInstanceNameHash;
    uint32_t mParentInstanceNameHash;
    uint32_t mPlayFlags;
    float mLocalMatrix[16]; // placement under the scene root, row vectors
    uint32_t mLODNameHash[4];
    uint32_t mTransAnimNameHash; // 0: none
    uint32_t mQuatsAnimNameHash;
    uint32_t mScaleAnimNameHash;
    uint32_t mSkelAnimNameHash;
    uint32_t mSkelNameHash; // 0: the shared "ROOT" skeleton
    float mPlaySpeed;       // time scale, 0 = 1
    float mPlayDelay;       // s
    uint32_t mWorldObjectTypeNameHash;
    uint32_t mLoopRangeStart; // frames
    uint32_t mLoopRangeEnd;   // frames
    uint32_t mPad1;
    uint32_t mPad2;
};
static_assert(sizeof(BasicCharacterAnimEntityInfo) == 144, "BasicCharacterAnimEntityInfo is 144 bytes");

// The prop record of the scene data.
struct PropAnimEntityInfo
{
    uint32_t mTypeID; // eAnimEntityType_Prop
    uint32_t mThisInstanceNameHash;
    uint32_t mParentInstanceNameHash;
    uint32_t mPlayFlags; // not used
    float mLocalMatrix[16];
    uint32_t mLODNameHash[4];
};
static_assert(sizeof(PropAnimEntityInfo) == 96, "PropAnimEntityInfo is 96 bytes");


// Bone indexes of the 48-bone character skeletons, one row per bone map type: columns 0 and 1 are
// the bones the shadow stretches between; row 3's column 4 is the face.
extern const int BoneMap[4][5];
extern int RenderCharacterShadows;
extern TextureInfo *CharacterShadowTexture;

void InitCharacterEffects();
void CloseCharacterEffects();

class CBasicCharacterAnimEntity : public IAnimEntity
{
  public:
    static constexpr float kGroundClearance = 0.05f; // metres the node stays above the ground
    static constexpr float kProbeRise = 2.0f;        // metres above bone 1 a step's ground probe starts

    CBasicCharacterAnimEntity() = default;
    ~CBasicCharacterAnimEntity() override { Purge(); }
    CBasicCharacterAnimEntity(const CBasicCharacterAnimEntity &) = delete;
    CBasicCharacterAnimEntity &operator=(const CBasicCharacterAnimEntity &) = delete;

    // False when no skeleton, controller or animation could be had; what was made stays until
    // Purge.
    bool Init(void *record, SpaceNode *parent) override;
    void Purge() override;
    unsigned int GetInstanceNameHash() override { return mThisInstanceNameHash; }
    SpaceNode *GetSpaceNode() override { return mSpaceNode; }
    void SetTime(float seconds) override;
    void UpdateTimeStep(float seconds) override;
    void RenderEffects(eView *view, int flag) override;
    WorldModel *GetWorldModel() override { return mWorldModel; }
    unsigned int GetTypeID() override { return mTypeID; }

    // The bone's posed position in world space (render axes).
    void FindWorldBonePosition(int bone, bVector3 *out);
    // The blob shadow between world positions a and b at height z.
    static void BuildShadowPoly(const bVector3 &a, const bVector3 &b, float z, ePoly &poly);

    CAnimCtrl *GetAnimCtrl() const { return mAnimCtrl; }
    int GetBoneMapType() const { return mBoneMapType; }
    bool GetKeepOnGround() const { return mKeepOnGround; }
    void SetKeepOnGround(bool on) { mKeepOnGround = on; }
    bool GetDrawShadow() const { return mDrawShadow; }
    void SetDrawShadow(bool on) { mDrawShadow = on; }
    float GetPreviousElevation() const { return mPreviousElevation; }
    bool GetHavePreviousElevation() const { return mHavePreviousElevation; }

  private:
    bool InitSkeleton(const BasicCharacterAnimEntityInfo &info);
    void InitAnimations(const BasicCharacterAnimEntityInfo &info);
    void InitGround();
    void FollowGround();
    // The ground height (render z) under a world point raised by rise; false when none.
    bool GroundUnder(const bVector3 &point, float rise, float &height) const;
    void RaiseNodeTo(float elevation);

    unsigned int mTypeID = 0;
    unsigned int mThisInstanceNameHash = 0;
    SpaceNode *mSpaceNode = nullptr;
    WorldModel *mWorldModel = nullptr;
    CAnimCtrl *mAnimCtrl = nullptr;
    bool mKeepOnGround = true;
    bool mHavePreviousElevation = false;
    bool mDrawShadow = true;
    float mPreviousElevation = 0.0f; // render z
    int mBoneMapType = -1;           // -1: no shadow
    eReplacementTextureTable mReplacementTextureTable = {}; // kept with the entity, not used by it
    // The record's placement: a "ROOT" character's local matrix is its animated bone 1 placed by
    // this on every step, so steps never compound.
    bMatrix4 mPlacement;
};

class CPropAnimEntity : public IAnimEntity
{
  public:
    CPropAnimEntity() = default;
    ~CPropAnimEntity() override { Purge(); }
    CPropAnimEntity(const CPropAnimEntity &) = delete;
    CPropAnimEntity &operator=(const CPropAnimEntity &) = delete;

    // Always true.
    bool Init(void *record, SpaceNode *parent) override;
    void Purge() override;
    unsigned int GetInstanceNameHash() override { return mThisInstanceNameHash; }
    SpaceNode *GetSpaceNode() override { return mSpaceNode; }
    void SetTime(float) override {}
    void UpdateTimeStep(float) override {}
    WorldModel *GetWorldModel() override { return mWorldModel; }
    unsigned int GetTypeID() override { return mTypeID; }

  private:
    unsigned int mTypeID = 0;
    unsigned int mThisInstanceNameHash = 0;
    SpaceNode *mSpaceNode = nullptr;
    WorldModel *mWorldModel = nullptr;
    bool mKeepOnGround = true; // kept with the entity, not used by it
};

class CAnimEntityFactory
{
  public:
    // A new character for type 1, a prop for 2, null otherwise.
    static IAnimEntity *CreateAnimEntity(unsigned int type);
    // Converts a record of size bytes to the host's order by its type; false (nothing converted
    // past the type word) when the record is shorter than its type's record.
    static bool EndianSwapEntityData(void *record, int size);
};

// The node and world model every entity starts with (shared by characters and props).
SpaceNode *CreateAnimEntityNode(unsigned int nameHash, const float localMatrix[16], SpaceNode *parent);
