#pragma once
// The delta-compressed channels: DeltaCompressedData (a start value per dof, then one row of
// quantised deltas per frame or key step) and its four evaluators: per frame (types 10 lerp,
// 11 quaternion) and at key times (types 12 lerp, 13 quaternion). The evaluators keep the running
// sums of the last frame (key) reached, so forward play decodes one row per step and a seek
// backwards re-sums from frame 0. Records are read where they lie in a bank image (big-endian
// fields, 32-bit pointers); a record that does not hold together is refused when bound: the
// evaluator stays unbound and its evaluations give false. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
using JVGL4::beF32;

struct DeltaCompressedData
{
    struct DofInfo
    {
        beF32 mQuantMin;
        beF32 mQuantRange; // one quantisation step
        beF32 mStartValue;
    };

    beU16 mNumDofs;
    uint8_t mNumQuantBits; // 4, 8 or 16; anything else has no usable deltas
    uint8_t mPadding;

    int NumDofs() const { return mNumDofs.Get(); }
    const DofInfo *Dofs() const { return reinterpret_cast<const DofInfo *>(this + 1); }
    const unsigned char *Rows() const { return reinterpret_cast<const unsigned char *>(Dofs() + NumDofs()); }
    // Bytes of one row, 0 when the quantisation has no deltas.
    unsigned int RowBytes() const;
    // The decoded delta of dof d in row r.
    float Delta(int row, int dof) const;

    // Brings running values from frame *prevFrame to frame currFrame, for the groups listed
    // (null: all numGroups groups), each of valuesPerIndex dofs; *prevFrame becomes currFrame.
    void DecompressValues(int valuesPerIndex, int numGroups, const uint16_t *groups, int *prevFrame, int currFrame,
                          float *values) const;
    // Writes, for each group, values plus scale x the deltas of row `frame` to its output index.
    void DecompressValuesIndexed(int valuesPerIndex, int numGroups, const uint16_t *groups, int frame,
                                 const float *values, const beU16 *indices, float scale, float *out) const;
};
static_assert(sizeof(DeltaCompressedData) == 4 && sizeof(DeltaCompressedData::DofInfo) == 12, "image layout");

// Type 10 and 11 records.
struct DeltaChan : AnimMemoryMap
{
    bPtr32<DeltaCompressedData> mData;
    beU16 mNumFrames;
    beU16 mDofIndices[1]; // one per group
};
static_assert(sizeof(DeltaChan) == 12, "image layout");

// Type 12 and 13 records.
struct KeyDeltaChan : AnimMemoryMap
{
    bPtr32<DeltaCompressedData> mData;
    bPtr32<beU16> mKeyTimes; // keys 1 to K - 1
    beU16 mNumKeys;
    beU16 mDofIndices[1];
};
static_assert(sizeof(KeyDeltaChan) == 16, "image layout");

// The state the delta and key evaluators share: running values and the masked group list.
class FnDeltaChanBase : public FnAnimMemoryMap
{
  public:
    ~FnDeltaChanBase() override;
    void SetAnimMemoryMap(AnimMemoryMap *anim) override;

  protected:
    FnDeltaChanBase(AnimTypeId::Type type, int dofsPerGroup);

    // The bound record's block and output indices.
    virtual const DeltaCompressedData *Data() const = 0;
    virtual const beU16 *Indices() const = 0;
    int NumGroups() const { return mNumGroups; }
    // Checks the record; false when it does not hold together.
    virtual bool Accepts(const AnimMemoryMap *anim) const = 0;
    // Forgets the remembered frame when the mask changes; rebuilds the group list for a new mask.
    // False when no memory is left for the list.
    bool PrepareMask(const BoneMask *mask);
    // Groups the evaluation covers: null for all.
    const uint16_t *Groups() const { return mBoneMask != nullptr ? mDofMask : nullptr; }
    int GroupCount() const { return mBoneMask != nullptr ? mNumDofs : mNumGroups; }
    void Accumulate(int frame)
    {
        Data()->DecompressValues(mDofsPerGroup, GroupCount(), Groups(), &mPrevFrame, frame, mPrevValues);
    }
    void CopyOut(float *out) const;
    void BlendOut(int row, float weight, float *out) const
    {
        Data()->DecompressValuesIndexed(mDofsPerGroup, GroupCount(), Groups(), row, mPrevValues, Indices(), weight,
                                        out);
    }

    int mPrevFrame; // mPrevKey for key channels
    int mNumDofs;
    float *mPrevValues;
    uint16_t *mDofMask;
    const BoneMask *mBoneMask;
    int mNumGroups;
    int mDofsPerGroup;
};

class FnDeltaChan : public FnDeltaChanBase
{
  public:
    bool GetLength(float &length) const override;
    void EvalToPrevValues(int frame);

  protected:
    FnDeltaChan(AnimTypeId::Type type, int dofsPerGroup) : FnDeltaChanBase(type, dofsPerGroup) {}
    const DeltaChan *Record() const { return static_cast<const DeltaChan *>(mpAnim); }
    const DeltaCompressedData *Data() const override { return Record()->mData; }
    const beU16 *Indices() const override { return Record()->mDofIndices; }
    bool Accepts(const AnimMemoryMap *anim) const override;
    bool Evaluate(float time, float *out, const BoneMask *mask);
};

class FnDeltaLerpChan : public FnDeltaChan
{
  public:
    FnDeltaLerpChan() : FnDeltaChan(AnimTypeId::ANIM_DELTALERP, 1) {}
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
    bool EvalVel2D(float currTime, float *vel) override;
    bool EvalWeights(float currTime, float *weights) override;
};

class FnDeltaQuatChan : public FnDeltaChan
{
  public:
    FnDeltaQuatChan() : FnDeltaChan(AnimTypeId::ANIM_DELTAQUAT, 4) {}
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
};

class FnKeyDeltaChan : public FnDeltaChanBase
{
  public:
    bool GetLength(float &length) const override;
    // The key at or before the time, searching from the remembered key.
    int FindLowerKey(float currTime) const;
    void EvalToPrevValues(int key) { Accumulate(key); }

  protected:
    FnKeyDeltaChan(AnimTypeId::Type type, int dofsPerGroup) : FnDeltaChanBase(type, dofsPerGroup) {}
    const KeyDeltaChan *Record() const { return static_cast<const KeyDeltaChan *>(mpAnim); }
    const DeltaCompressedData *Data() const override { return Record()->mData; }
    const beU16 *Indices() const override { return Record()->mDofIndices; }
    bool Accepts(const AnimMemoryMap *anim) const override;
    int NumKeys() const { return Record()->mNumKeys.Get(); }
    // The time of key k (key 0 at 0).
    float KeyTime(int k) const { return k == 0 ? 0.0f : static_cast<float>(Record()->mKeyTimes.Get()[k - 1].Get()); }
    bool Evaluate(float time, float *out, const BoneMask *mask);
};

class FnKeyLerpChan : public FnKeyDeltaChan
{
  public:
    FnKeyLerpChan() : FnKeyDeltaChan(AnimTypeId::ANIM_KEYLERP, 1) {}
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
};

class FnKeyQuatChan : public FnKeyDeltaChan
{
  public:
    FnKeyQuatChan() : FnKeyDeltaChan(AnimTypeId::ANIM_KEYQUAT, 4) {}
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
};
} // namespace JVGL4Anim
