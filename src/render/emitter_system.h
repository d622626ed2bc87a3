#pragma once
// EmitterSystem: every particle effect of the game. An effect is an EmitterGroup built from an
// "emittergroup" collection; each of its Emitters (one per "emitterdata" reference) spawns
// EmitterParticles on its own cycle. Groups, emitters and particles come from three fixed slot
// pools (200, 500, 1024) made by Init; the pools grow only during cut-scenes. The one instance is
// gEmitterSystem. Main thread only: creation, update, drawing and the deletion callbacks all run
// in the frame loop.
#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "base/bvector.h"

#include <cstdint>
#include <map>
#include <vector>

class bChunkLoader;
struct bChunk;
class eView;
class SlotPool;
struct TextureInfo;
class EmitterGroup;
class Emitter;
struct EmitterLibrary;
struct WorldFXTrigger;
struct TexturePageRange;
namespace Attrib
{
class Collection;
class StringKey;
} // namespace Attrib

// Zero switches the whole system off: nothing is created, updated or drawn.
extern int EnableParticleSystem;
// Set while a cut-scene runs: the limits are not applied and the pools may grow.
extern bool IsInNIS;

enum EffectParticleConstraint
{
    CONSTRAIN_PARTICLE_NONE = 0,
    CONSTRAIN_PARTICLE_YZ_AXIS = 3,
    CONSTRAIN_PARTICLE_XZ_AXIS = 5,
    CONSTRAIN_PARTICLE_XY_AXIS = 6,
    CONSTRAIN_PARTICLE_CAMERA = 8,
};

enum EffectParticleAnimation
{
    ANIMATE_PARTICLE_NONE = 0,
    ANIMATE_PARTICLE_2x2 = 2,
    ANIMATE_PARTICLE_4x4 = 4,
    ANIMATE_PARTICLE_8x8 = 8,
    ANIMATE_PARTICLE_16x16 = 16,
};

// Creation context: the high bits of a group's flags, saying who made it.
enum CreationContextFlags : unsigned int
{
    UNKNOWN_CREATION_CONTEXT = 0,
    FRONTEND_EFFECT = 0x20000,
    GAMEPLAY_EFFECT = 0x40000,
    DEAD_SURFACE_EFFECT = 0x80000,
    FULL_ONE_SHOT_EFFECT = 0x100000,
    PARTIAL_ONE_SHOT_EFFECT = 0x200000,
    FORCED_ALL_TO_ONESHOT = 0x400000,
    TRACKED_EFFECT = 0x800000,
    COLLISION_EFFECT = 0x1000000,
    EVENT_SEQUENCE_EFFECT = 0x2000000,
    TRIGGERED_EFFECT = 0x4000000,
    WORLD_EFFECT = 0x8000000,
    CAR_EFFECT = 0x10000000,
    SMACKABLE_EFFECT = 0x20000000,
    SURFACE_EFFECT = 0x40000000,
    ATTRIBULATOR_SPAWN = 0x80000000u,
};

enum EmitterControlState
{
    ECS_ERROR = 0,
    ECS_NOT_STARTED = 1,
    ECS_DELAYING = 2,
    ECS_ON_CYCLE = 3,
    ECS_OFF_CYCLE = 4,
    ECS_ON = 5,
    ECS_OFF = 6,
};

constexpr int kMaxParticles = 1024;
constexpr int kMaxEmitters = 500;
constexpr int kMaxEmitterGroups = 200;
constexpr int kNumParticleTextures = 46;
constexpr int kNumParticleLists = 66;
constexpr float kMaxParticleLife = 60.0f; // seconds
// The data's key of an "emitterdata" collection's array of spark-effect references.
constexpr uint32_t kSparkEffectRefsKey = 0xFE40E637;

// The 46 particle textures; each value is the name hash of its own name.
unsigned int GetParticleTextureHash(int index);
int GetNumParticleTextures();

// A compressed vector: the unit direction times 127 in three signed bytes, and the length.
struct smVector3
{
    signed char x, y, z;
    unsigned char pad;
    float magnitude;
};
static_assert(sizeof(smVector3) == 8, "smVector3 is 8 bytes");
void CompressVector(smVector3 &out, const bVector3 &v);
bVector3 ExpandVector(const smVector3 &v);

// One particle, a node of its emitter's list.
struct EmitterParticle : public bTNode<EmitterParticle>
{
    enum ParticleFlags : unsigned int
    {
        ORPHANED = 1,
        TRACKED = 2,
    };

    uint32_t mColour; // red in the top byte, alpha in the bottom
    float mSize;      // half the width, world units
    smVector3 mVel;   // world units per second
    smVector3 mAcc;   // world units per second squared
    float mPosX, mPosY, mPosZ;
    uint32_t mFlags;   // ParticleFlags; bits 16-31 from the emitter
    uint32_t mUVStart; // u in the top 16 bits, v in the bottom, 0..65535 for 0..1
    uint32_t mUVEnd;
    uint16_t mLife;        // remaining, 1/1024 s
    uint16_t mAngle;       // 65536 to a turn; bit 0 at birth is the rotation direction
    uint16_t mAnimFrame;   // 0..65535 over all frames
    uint8_t mInitialAngle; // birth angle / 257
    uint8_t mRotOffset;    // 255 x the random share of RotationVariance
};

// The cached "emitterdata" view: the instance and its colour and size/rotation curves.
class EmitterDataAttribWrapper
{
  public:
    explicit EmitterDataAttribWrapper(const Attrib::Collection *collection);
    void CalculateBases();

    Attrib::Gen::emitterdata mAttributes;
    bMatrix4 mColourBasis; // (r, g, b, a) 0..1 over t
    bMatrix4 mExtraBasis;  // (half size, angle in 16-bit units, 0, 0) over t
};

// The cached "emittergroup" view.
class EmitterGroupAttribWrapper
{
  public:
    explicit EmitterGroupAttribWrapper(const Attrib::Collection *collection) : mAttributes(collection) {}
    Attrib::Gen::emittergroup mAttributes;
};

// The on/off cycle of one emitter.
struct EmitterControl
{
    EmitterControlState mState = ECS_NOT_STARTED;
    float mTime = 0.0f; // seconds left in the current state

    // Whether the emitter emits this frame; adjust (seconds, set to 0 first) is the part of dt
    // that was not emission time (negative) or the on time left (positive) at a state change.
    bool Update(float dt, Emitter *emitter, float &adjust);
};

class Emitter : public bTNode<Emitter>
{
  public:
    enum EmitterFlags : unsigned int
    {
        ONE_SHOT = 1,
        DELAYING = 2,
        START_DELAY_ALREADY_DONE = 4,
        ALREADY_ORPHANED_PARTICLES = 8,
        EMITTER_ENABLED = 0x10,
        TRACKED_EMITTER = 0x20,
    };

    Emitter(EmitterGroup *group, EmitterDataAttribWrapper *data, unsigned int groupFlags);
    ~Emitter();

    // Spawns for time seconds at the group's intensity.
    void SpawnParticles(float time, float intensity);
    void SetLocalWorld(const bMatrix4 *m) { mLocalWorld = *m; }
    void KillParticles();
    void OrphanParticles();
    bool IsOneShot() const;
    const Attrib::Gen::emitterdata &Data() const { return mDynamicData->mAttributes; }

    EmitterControl mControl;
    float mParticleAccumulation = 0.0f;
    uint32_t mRandomSeed = 0;
    uint32_t mFlags = 0;
    uint16_t mNumParticles = 0;
    uint16_t mListIndex = 0;
    bMatrix4 mLocalWorld;      // rows are the local axes, row 3 the position
    bVector3 mInheritVelocity; // the owner's velocity, world units per second
    float mMinIntensity = 0.0f;
    float mMaxIntensity = 0.0f;
    TexturePageRange *mTexturePageRange = nullptr;
    EmitterDataAttribWrapper *mDynamicData = nullptr;
    bTList<EmitterParticle> mParticles;
    bNode *mTexPageTokenNode = nullptr;
    EmitterGroup *mGroup = nullptr;

    // From EmitterSlotPool: null (nothing constructed) when the pool has no slot.
    static void *operator new(size_t bytes) noexcept;
    static void operator delete(void *slot);
};

class EmitterGroup : public bTNode<EmitterGroup>
{
  public:
    enum EmitterGroupFlags : unsigned int
    {
        AUTO_UPDATE = 1,
        IS_STATIC = 2,
        TRACKED_GROUP = 4,
        LOADED = 8,
        ENABLED = 0x10,
    };

    typedef void (*DeleteCallback)(void *owner, EmitterGroup *group);

    EmitterGroup(const Attrib::Collection *collection, unsigned int flags);
    // Unloads the emitters with their particles killed, leaves the system's list and tells the
    // subscriber.
    ~EmitterGroup();

    bool SetEmitters(const Attrib::Collection *collection);
    void SetLocalWorld(const bMatrix4 *m);
    void SetInheritVelocity(const bVector3 *v);
    void SetIntensity(float intensity) { mIntensity = intensity; }
    void Enable();
    void Disable();
    bool MakeOneShot(bool force);
    void SubscribeToDeletion(void *owner, DeleteCallback callback)
    {
        mSubscriber = owner;
        mDeleteCallback = callback;
    }
    void UnSubscribe()
    {
        mSubscriber = nullptr;
        mDeleteCallback = nullptr;
    }
    void Update(float dt);
    unsigned int GetNumParticles() const;
    unsigned int NumEmitters() const;
    void DeleteEmitters();
    void UnloadEmitters(bool killParticles);
    // Unlinks and destroys one emitter; the group and system counts drop by one.
    void DestroyEmitter(Emitter *emitter);

    const bMatrix4 *GetLocalWorld() const { return &mLocalWorld; }
    const bVector3 *GetPosition() const { return reinterpret_cast<const bVector3 *>(&mLocalWorld[3]); }
    float GetFarClip() const { return mFarClip; }
    unsigned int GetFlags() const { return mFlags; }
    bool IsFlagSet(unsigned int f) const { return (mFlags & f) != 0; }
    void SetFlag(unsigned int f) { mFlags |= f; }
    void ClearFlag(unsigned int f) { mFlags &= ~f; }
    void SetAutoUpdate(bool on) { on ? SetFlag(AUTO_UPDATE) : ClearFlag(AUTO_UPDATE); }
    bool IsAutoUpdate() const { return IsFlagSet(AUTO_UPDATE); }
    bool IsStatic() const { return IsFlagSet(IS_STATIC); }
    void SetTrackedFlag() { SetFlag(TRACKED_GROUP); }
    void ClearTrackedFlag() { ClearFlag(TRACKED_GROUP); }
    bool IsTracked() const { return IsFlagSet(TRACKED_GROUP); }
    void SetLoadedFlag() { SetFlag(LOADED); }
    void ClearLoadedFlag() { ClearFlag(LOADED); }
    bool IsLoaded() const { return IsFlagSet(LOADED); }
    void SetEnabledFlag() { SetFlag(ENABLED); }
    void ClearEnabledFlag() { ClearFlag(ENABLED); }
    bool IsEnabled() const { return IsFlagSet(ENABLED); }
    void SetOldSurfaceEffectFlag() { SetFlag(DEAD_SURFACE_EFFECT); }
    bool IsOldSurfaceEffect() const { return IsFlagSet(DEAD_SURFACE_EFFECT); }
    uint32_t GetGroupKey() const { return mGroupKey; }
    void SetGroupKey(uint32_t key) { mGroupKey = key; }
    uint16_t GetSectionNumber() const { return mSectionNumber; }
    void SetSectionNumber(uint16_t n) { mSectionNumber = n; }
    uint32_t GetCreationTimestamp() const { return mCreationTimeStamp; }
    uint32_t GetNumZeroParticleFrames() const { return mNumZeroParticleFrames; }
    void IncZeroParticleFrame() { ++mNumZeroParticleFrames; }
    bTList<Emitter> &GetEmitters() { return mEmitters; }
    uint16_t CurrentNumEmitters() const { return mNumEmitters; }
    float GetIntensity() const { return mIntensity; }

    // From EmitterGroupSlotPool: null (nothing constructed) when the pool has no slot.
    static void *operator new(size_t bytes) noexcept;
    static void operator delete(void *slot);

    bTList<Emitter> mEmitters;
    uint32_t mGroupKey = 0;
    uint32_t mFlags = 0;
    uint16_t mNumEmitters = 0;
    uint16_t mSectionNumber = 0;
    bMatrix4 mLocalWorld;
    void *mSubscriber = nullptr;
    DeleteCallback mDeleteCallback = nullptr;
    float mFarClip = 0.0f; // world units
    float mIntensity = 1.0f;
    EmitterGroupAttribWrapper *mDynamicData = nullptr;
    uint32_t mNumZeroParticleFrames = 0;
    uint32_t mCreationTimeStamp = 0;
};

class EmitterSystem
{
  public:
    struct LibEntry
    {
        uint32_t Key;
        EmitterLibrary *Lib;
    };

    EmitterSystem();

    static void Init();
    EmitterGroup *CreateEmitterGroup(const Attrib::Collection *collection, unsigned int flags);
    EmitterGroup *CreateEmitterGroup(const unsigned int &key, unsigned int flags);
    EmitterGroup *CreateEmitterGroup(const Attrib::StringKey &key, unsigned int flags);
    void AddEmitterGroup(EmitterGroup *group);
    void RemoveEmitterGroup(EmitterGroup *group);
    void KillEverything();
    void KillEffectsMatchingFlag(unsigned int mask);
    void CleanParticlesOnRaceRestart() { KillEffectsMatchingFlag(0xF7000000u); }
    void RefreshWorldEffects();
    void Update(float dt);
    void Render(eView *view);
    EmitterDataAttribWrapper *GetEmitterData(const Attrib::Collection *collection);
    EmitterGroupAttribWrapper *GetEmitterGroup(const Attrib::Collection *collection);

    // Nearness to the counted interest points (player 1, and player 2 in EVIEWMODE_TWOH).
    bool IsCloseEnough(const EmitterGroup *group, bool directionTest, float cosine) const;
    void UpdateInterestPoints();
    void UpdateParticles(float dt);
    EmitterParticle *GetNewParticle(Emitter *emitter);
    void KillParticle(Emitter *emitter, EmitterParticle *particle);
    // The effect library registered for the key, null when none.
    EmitterLibrary *FindLibrary(uint32_t key) const;

    // World effect libraries and trigger spheres (world_fx.cpp).
    void ServiceWorldEffects();
    void HandleFXTriggers();
    // Places a new group by the effect library registered for its key, when there is one.
    void ApplyLibraryPlacement(EmitterGroup *group, uint32_t key);

    // Destroys every group, static ones too (cut-scene start and end).
    void DestroyAllGroups();
    // Forgets the cached attribute wrappers; only with no groups left (the attributes they read
    // are about to be unloaded).
    void ReleaseAttribWrappers();

    unsigned int NumGroups() const { return mNumEmitterGroups; }
    unsigned int NumEmitters() const { return mNumEmitters; }
    int NumParticles() const { return mTotalNumParticles; }
    int ParticleListCount(int index) const { return mParticleListCounts[index]; }
    bTList<EmitterGroup> &Groups() { return mEmitterGroups; }

    static int Loader(bChunk *chunk);
    static int Unloader(bChunk *chunk);
    static int TexturePageLoader(bChunk *chunk);
    static int TexturePageUnloader(bChunk *chunk);
    static bChunkLoader mLoader;
    static bChunkLoader mLibLoader;
    static bChunkLoader mTexPageLoader;
    static TexturePageRange *mTextureRanges;
    static int mNumTextureRanges;

    static SlotPool *ParticleSlotPool;
    static SlotPool *EmitterSlotPool;
    static SlotPool *EmitterGroupSlotPool;

    int mTotalNumParticles = 0;
    int mParticleListCounts[kNumParticleLists] = {};
    bTList<EmitterParticle> mParticleLists[kNumParticleLists];
    bVector3 mInterestPoints[2];
    bVector3 mInterestVectors[2];
    std::map<uint32_t, EmitterDataAttribWrapper *> mEmitterDataMap;
    std::map<uint32_t, EmitterGroupAttribWrapper *> mEmitterGroupMap;
    bTList<EmitterGroup> mEmitterGroups;
    bList mWorldTriggers;
    int mNumTriggers = 0;
    TextureInfo *mCurrentTexture = nullptr;
    unsigned int mNumEmitterGroups = 0;
    unsigned int mNumEmitters = 0;
    std::vector<LibEntry> mLibs;

  private:
    bool OverLimits(unsigned int newEmitters) const;
    void MakeRoomForGameplay(unsigned int newEmitters);
    void RenderEmitter(eView *view, Emitter *emitter, const bMatrix4 &camera);
    void UpdateGroup(EmitterGroup *group, float dt);

    // The group the update loop takes next; a group destroyed meanwhile moves it on.
    EmitterGroup *mUpdateNext = nullptr;
    friend class EmitterGroup;
};
extern EmitterSystem gEmitterSystem;

// Cut-scene start and end: all groups go, the pools may grow (start) or shrink back (end), the
// world effects are placed again.
void EmitterSystem_OnStartNIS();
void EmitterSystem_OnEndNis();

// Spark effects (spark_effects.cpp): a burst requested for the group, the "fuelcell_effect"
// collection, the source's matrix and velocity; the bursts' update and drawing.
void AddSparkEffect(EmitterGroup *group, const Attrib::Collection *effect, const bMatrix4 *localWorld,
                    const bVector3 *velocity);
void UpdateSparkEmitters(float dt);
void DrawSparkEmitters(eView *view);

// The two particle axes of a constraint turned by angle (65536 to a turn); camera is the view's
// matrix, needed by CONSTRAIN_PARTICLE_CAMERA. False (axes untouched) when none applies.
bool GetConstraintBasis(int constraint, bVector4 *a, bVector4 *b, uint16_t angle, const bMatrix4 *camera);
// The cell of frame in a grid of side n, within the rectangle start..end (packed u, v).
void GetAnimatedUVs(int n, int frame, uint32_t &uvStart, uint32_t &uvEnd);
