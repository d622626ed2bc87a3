#pragma once
// The stateless quantised codecs: FnStatelessQ (type 22, bone rotations as four compressed
// floats) and FnStatelessF3 (type 23, 3-vectors as scaled 16-bit values). Every key is stored
// in full, so any time is evaluated directly, in any order; the only state is the key the last
// search ended on and the frames-per-second setting. A rotation record can carry an attached
// vector record, evaluated with it from the same key search. The evaluators live in the side
// table of in-image evaluators (anim/jvgl4_memory_pool.h), not in the pool; the image's bytes
// stay as loaded. A record that does not hold together is refused when bound (creation gives
// null). Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
// Type 22. Keys (K x B x four u16) and the C constants (four u16 each) follow.
struct StatelessQ : AnimMemoryMap
{
    bPtr32<AttributeBlock> mAttributeBlock;
    bPtr32<beU16> mTimes;         // keys 1 to K - 1, or null for one key per frame
    bPtr32<uint8_t> mBoneIdxs;    // B animated bones, then C constant bones
    bPtr32<AnimMemoryMap> mF3Ptr; // an attached StatelessF3 record, or null
    beU16 mNumKeys;
    uint8_t mNumBones;
    uint8_t mNumConstBones;

    // A u16 of sign, the low seven exponent bits and eight mantissa bits, as a float.
    static float Uncompress2Float(uint16_t v);
};
static_assert(sizeof(StatelessQ) == 24, "image layout");

// Type 23. B DofInfo records, the keys (K x B x three s16) and, from the next 4-byte boundary,
// the C constants (three f32 each) follow.
struct StatelessF3 : AnimMemoryMap
{
    struct DofInfo
    {
        JVGL4::beF32 mMin[4];   // not read
        JVGL4::beF32 mRange[4]; // the scale of x, y, z
    };
    bPtr32<AttributeBlock> mAttributeBlock;
    bPtr32<beU16> mTimes;
    bPtr32<beU16> mDofIdxs; // B animated output indices, then C constant ones
    beU16 mNumKeys;
    uint8_t mNumBones;
    uint8_t mNumConstBones;
    uint8_t mPadding[4];
};
static_assert(sizeof(StatelessF3) == 24 && sizeof(StatelessF3::DofInfo) == 32, "image layout");

class FnStatelessBase : public FnAnimMemoryMap
{
  public:
    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    // Times are then in seconds, scaled by the record's frames per second (none known: unscaled).
    void UseFPS(bool u) override;
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool GetLength(float &timeLength) const override;
    const AttributeBlock *GetAttributes() const override;

    int PrevKey() const { return mPrevKey; }
    bool UsesFPS() const { return mUseFPS; }
    int GetFPS() const { return mFPS; }

  protected:
    explicit FnStatelessBase(AnimTypeId::Type type)
        : FnAnimMemoryMap(type), mPrevKey(0), mUseFPS(false), mFPS(0), mBoneMask(nullptr)
    {
    }
    // The record's own fields in the shared order: attributes, times and the key count.
    const AttributeBlock *Attributes() const;
    const beU16 *Times() const;
    int NumKeys() const;
    float ScaledTime(float currTime) const;

    int mPrevKey;
    bool mUseFPS;
    uint8_t mFPS;
    const BoneMask *mBoneMask;

  private:
    virtual bool Accepts(const AnimMemoryMap *anim) const = 0;
};

class FnStatelessF3 : public FnStatelessBase
{
  public:
    static constexpr int kMaxMaskedEntries = 120; // the masked evaluation's bone table

    FnStatelessF3() : FnStatelessBase(AnimTypeId::ANIM_STATELESSF3) {}
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
    // The output step at a key and weight found by the caller (the rotation record it is
    // attached to); floorKey must be below the record's key count.
    void EvalSQTfast(float currTime, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey, float scale);
    void EvalSQTMask(float currTime, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey, float scale);

    // The record checks of a vector record, also made for an attached one.
    static bool Check(const AnimMemoryMap *anim);

  private:
    const StatelessF3 *Record() const { return static_cast<const StatelessF3 *>(mpAnim); }
    bool Accepts(const AnimMemoryMap *anim) const override { return Check(anim); }
    void Output(float *sqt, const BoneMask *boneMask, bool blend, int floorKey, float weight) const;
};

class FnStatelessQ : public FnStatelessBase
{
  public:
    FnStatelessQ() : FnStatelessBase(AnimTypeId::ANIM_STATELESSQ) {}
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
    void EvalSQTMask(float currTime, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey, float scale);

    // The attached vector record of the bound record, or null.
    AnimMemoryMap *AttachedRecord() const;

  private:
    const StatelessQ *Record() const { return static_cast<const StatelessQ *>(mpAnim); }
    bool Accepts(const AnimMemoryMap *anim) const override;
    void Output(float *sqt, const BoneMask *boneMask, bool blend, int floorKey, float weight) const;
};
} // namespace JVGL4Anim
