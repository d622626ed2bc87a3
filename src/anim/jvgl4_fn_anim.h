#pragma once
// JVGL4Anim::FnAnim: the evaluator interface of every animation, with the records of a bank image
// that evaluators read (AnimMemoryMap and attributes) and the shared argument types (the SQT pose
// buffer, BoneMask). Image records keep their big-endian fields and 32-bit pointers
// (anim/jvgl4_image_words.h); evaluators live in memory and use native pointers.
// Evaluators come from the memory pool (anim/jvgl4_memory_pool.h); those freed with delete give
// their memory back through JVGL4Free with their class size. Main thread only.
#include "anim/jvgl4_image_words.h"
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>

namespace JVGL4Anim
{
using JVGL4::beI32;
using JVGL4::beU16;

// SQT pose buffer: per bone, scale x, y, z and the inverse bone scale (or 1), rotation quaternion
// x, y, z, w, translation x, y, z and 1.
constexpr int PoseBufferLengthPerBone = 12;
enum PoseWord
{
    POSE_S = 0,
    POSE_INV_SCALE = 3,
    POSE_Q = 4,
    POSE_T = 8,
    POSE_T_W = 11,
};

// Bone i is selected when bit (i AND 31) of word (i >> 5) is set; a null mask selects every bone.
struct BoneMask
{
    uint32_t mMask[8];

    bool IsSet(int bone) const { return (mMask[bone >> 5] >> (bone & 31)) & 1u; }
    void Set(int bone) { mMask[bone >> 5] |= 1u << (bone & 31); }
};

inline bool BoneSelected(const BoneMask *mask, int bone)
{
    return mask == nullptr || mask->IsSet(bone);
}

struct AnimTypeId
{
    enum Type
    {
        ANIM_INVALID = -1,
        ANIM_RAWPOSE = 0,
        ANIM_RAWEVENT = 1,
        ANIM_RAWLINEAR = 2,
        ANIM_CYCLE = 3,
        ANIM_EVENTBLENDER = 4,
        ANIM_GRAFT = 5,
        ANIM_POSEBLENDER = 6,
        ANIM_POSEMIRROR = 7,
        ANIM_RUNBLENDER = 8,
        ANIM_TURNBLENDER = 9,
        ANIM_DELTALERP = 10,
        ANIM_DELTAQUAT = 11,
        ANIM_KEYLERP = 12,
        ANIM_KEYQUAT = 13,
        ANIM_PHASE = 14,
        ANIM_COMPOUND = 15,
        ANIM_RAWSTATE = 16,
        ANIM_DELTAQ = 17,
        ANIM_DELTAQFAST = 18,
        ANIM_DELTASINGLEQ = 19,
        ANIM_DELTAF3 = 20,
        ANIM_DELTAF1 = 21,
        ANIM_STATELESSQ = 22,
        ANIM_STATELESSF3 = 23,
        ANIM_PLEXOEVENT = 24,
        ANIM_POSEANIM = 25,
        ANIM_MAX = 26,
    };
    beU16 mId;
};

// The header of every animation data record of a bank image.
struct AnimMemoryMap
{
    AnimTypeId mAnimTypeId;
    beU16 mTargetCheckSum;

    AnimTypeId::Type GetType() const { return static_cast<AnimTypeId::Type>(mAnimTypeId.mId.Get()); }
};
static_assert(sizeof(AnimMemoryMap) == 4, "AnimMemoryMap is 4 bytes");

// The header of a skeleton.
struct AnimationTarget
{
    beU16 mCheckSum;
    beU16 mNumDofs;
};

struct AttributeId
{
    enum
    {
        ID_INVALID = 0,
        ID_FPS = 1,
        ID_MAX = 2,
        ID_USERBASE = 128,
    };
    beU16 mId;
};

struct Attribute
{
    AttributeId mId;
    beU16 mSize;
    bPtr32<void> mData;
};
static_assert(sizeof(Attribute) == 8, "Attribute is 8 bytes");

// mNumAttributes records follow, sorted by ascending id.
struct AttributeBlock
{
    beI32 mNumAttributes;

    const Attribute *Records() const { return reinterpret_cast<const Attribute *>(this + 1); }
    const Attribute *FindAttribute(unsigned short id) const;
    bool GetAttribute(unsigned short id, void *&data) const;
};
static_assert(sizeof(AttributeBlock) == 4, "AttributeBlock header is 4 bytes");

struct AttributeMetaData
{
    enum AttributeType
    {
        AT_INVALID = -1,
        AT_FLOAT = 0,
        AT_INT = 1,
        AT_UNSIGNEDINT = 2,
        AT_SHORT = 3,
        AT_UNSIGNEDSHORT = 4,
        AT_CHAR = 5,
        AT_UNSIGNEDCHAR = 6,
        AT_COORD3 = 7,
        AT_FITIN32BITS = 7,
        AT_COORD4 = 8,
        AT_MAX = 9,
        AT_USER = 9,
    };
    bPtr32<const char> mName;
    beU16 mPad;
    beU16 mType;
    beU16 mSize;
    AttributeId mId;
};
static_assert(sizeof(AttributeMetaData) == 12, "AttributeMetaData is 12 bytes");

// mNumUserAttributes records follow; the two reserved entries are the class's own.
struct AttributeDictionary
{
    beI32 mNumUserAttributes;

    static AttributeMetaData sReserved[2];
    static void InitReserved();
};

// Opaque argument types of the evaluation slots; their users define them.
struct PhaseValue
{
    float mAngle;
};
struct MatchPhaseInput
{
    float mAngle;
    float mDAngle;
    float mSearchLength;
};
struct State;
class StateTest;
class PhaseChan;
class PosePaletteBank;
class EventHandler;
struct AnimStat;

class FnAnimSuper
{
  public:
    virtual ~FnAnimSuper() {}
};

class FnAnim : public FnAnimSuper
{
  public:
    explicit FnAnim(AnimTypeId::Type type) : mStat(nullptr), mType(type) {}
    ~FnAnim() override {}

    // Deleting destruction gives the memory back through the library's hook.
    static void operator delete(void *p, size_t size);

    virtual unsigned short GetTargetCheckSum() const { return 0; }
    virtual void UseFPS(bool) {}
    virtual void Eval(float, float, float *) {}
    virtual bool GetLength(float &) const { return false; }
    virtual bool FindMatchTime(const MatchPhaseInput &, float &) const { return false; }
    virtual bool EvalSQT(float, float *, const BoneMask *) { return false; }
    virtual bool EvalPhase(float, PhaseValue &) { return false; }
    virtual bool EvalVel2D(float, float *) { return false; }
    virtual bool EvalEvent(float, float, EventHandler **, void *) { return false; }
    virtual bool EvalWeights(float, float *) { return false; }
    virtual bool EvalState(float, State *) { return false; }
    virtual bool EvalPose(float, const PosePaletteBank *, float *) { return false; }
    virtual bool FindTime(const StateTest &, float, float &) { return false; }
    virtual const PhaseChan *GetPhaseChan() { return nullptr; }
    virtual const AttributeBlock *GetAttributes() const { return nullptr; }

    AnimTypeId::Type GetType() const { return mType; }

    // Read by the delta codecs.
    static bool gReverseDeltaSumEnabled;

  protected:
    AnimStat *mStat; // statistics, never set in this system
    AnimTypeId::Type mType;
};

// The base of every data channel: evaluates one record of a bank image.
class FnAnimMemoryMap : public FnAnim
{
  public:
    explicit FnAnimMemoryMap(AnimTypeId::Type type) : FnAnim(type), mpAnim(nullptr) {}

    unsigned short GetTargetCheckSum() const override { return mpAnim != nullptr ? mpAnim->mTargetCheckSum.Get() : 0; }
    virtual void SetAnimMemoryMap(AnimMemoryMap *anim) { mpAnim = anim; }
    virtual AnimMemoryMap *GetAnimMemoryMap() { return mpAnim; }
    virtual const AnimMemoryMap *GetAnimMemoryMap() const { return mpAnim; }

  protected:
    AnimMemoryMap *mpAnim;
};
} // namespace JVGL4Anim
