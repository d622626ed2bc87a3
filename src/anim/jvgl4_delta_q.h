#pragma once
// The delta quaternion codecs of skeleton rotations: FnDeltaQ (type 17: x, y, z stored, w rebuilt
// with a sign bit), FnDeltaQFast (type 18: four 12-bit components, 6-bit deltas) and
// FnDeltaSingleQ (type 19: a rotation about one axis between two constant rotations). They share
// the bins and key search of the delta F1 and F3 codecs and write each animated bone's rotation
// words. Every type keeps the quaternions of the key after the time, so forward play decodes
// each row once; a change of mask or of record forgets both keys (and a new record makes the
// buffers anew). A record that does not hold together is refused when bound (creation gives
// null). Main thread only.
#include "anim/jvgl4_fn_anim.h"

#include <cstddef>

namespace JVGL4Anim
{
// The header of types 17, 18 (and, with other small fields, 19); tables and bins follow.
struct DeltaQ : AnimMemoryMap
{
    beU16 mNumKeys;
    uint8_t mNumBones;
    uint8_t mNumConstBones; // type 19: mBinLengthPower
    bPtr32<beU16> mTimes;
    bPtr32<uint8_t> mBoneIdxs;
};
static_assert(sizeof(DeltaQ) == 16, "image layout");

class FnDeltaQBase : public FnAnimMemoryMap
{
  public:
    static constexpr int kMaxBones = 127; // the decoded table is one pool block

    ~FnDeltaQBase() override { FreeBuffers(); }
    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool GetLength(float &timeLength) const override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
    virtual bool EvalSQTMasked(float currTime, const BoneMask *boneMask, float *sqt);

    int PrevKey() const { return mPrevKey; }
    int NextKey() const { return mNextKey; }

    // Stored values and the single-axis rotations, as the codecs decode them.
    static void DecodeQ(const unsigned char *p, float *q);     // type 17
    static void DecodeQFast(const unsigned char *p, float *q); // type 18
    static void Euler(float ax, float ay, float az, float *q);
    // a x b, the Hamilton product b a.
    static void QuatMult(const float *a, const float *b, float *result);

  protected:
    explicit FnDeltaQBase(AnimTypeId::Type type)
        : FnAnimMemoryMap(type), mPrevKey(-1), mNextKey(-1), mQBlock(nullptr), mPrevQs(nullptr), mNextQs(nullptr),
          mBoneMask(nullptr), mMinRanges(nullptr), mPrePost(nullptr)
    {
    }

  private:
    const DeltaQ *Record() const { return static_cast<const DeltaQ *>(mpAnim); }
    bool Single() const { return mType == AnimTypeId::ANIM_DELTASINGLEQ; }
    int Power() const;
    int NumConst() const { return Single() ? 0 : Record()->mNumConstBones; }
    unsigned int TableBytes() const { return Single() ? 14 : (mType == AnimTypeId::ANIM_DELTAQ ? 12 : 16); }
    unsigned int PhysBytes() const { return Single() ? 2 : 6; }
    unsigned int RowBytes() const { return Single() ? 1 : 3; }
    const unsigned char *Bin(int bin) const;
    bool Accepts(const DeltaQ *record) const;
    // Bytes from the record's start to its bins.
    unsigned int BinsAt(int bones) const
    {
        return (Single() ? 16u : 18u) + static_cast<unsigned int>(bones) * TableBytes();
    }
    bool InitBuffers();
    void FreeBuffers();
    void LoadPhysical(int bin, float *qs, const bool *selected) const;
    void DecodePhysical(int bone, const unsigned char *p, float *q) const;
    void AddRow(int bin, int row, const float *from, float *to, float sign, const bool *selected) const;

    int mPrevKey;
    int mNextKey;
    float *mQBlock; // the previous and the next quaternions
    float *mPrevQs; // 4 per bone
    float *mNextQs;
    const BoneMask *mBoneMask;
    float *mMinRanges; // per bone: min[4], range[4]
    float *mPrePost;   // type 19, per bone: pre[4], post[4]
};

class FnDeltaQ : public FnDeltaQBase
{
  public:
    FnDeltaQ() : FnDeltaQBase(AnimTypeId::ANIM_DELTAQ) {}
};

class FnDeltaQFast : public FnDeltaQBase
{
  public:
    FnDeltaQFast() : FnDeltaQBase(AnimTypeId::ANIM_DELTAQFAST) {}
};

class FnDeltaSingleQ : public FnDeltaQBase
{
  public:
    FnDeltaSingleQ() : FnDeltaQBase(AnimTypeId::ANIM_DELTASINGLEQ) {}
};
} // namespace JVGL4Anim
