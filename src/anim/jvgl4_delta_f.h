#pragma once
// The binned delta codecs of floats: FnDeltaF1 (type 21, one float per entry) and FnDeltaF3
// (type 20, three floats per entry). A bin of 2^p keys opens with its first key's values
// quantised to 16 bits, then holds 8-bit deltas from key to key. The evaluator keeps the values
// of the key before the time and of the key after it, so playback either way decodes at most one
// row per key passed. A record that does not hold together (or has more animated entries than
// the masked bone table holds) is refused when bound: evaluations then give false. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
// The record of types 20 and 21; DofInfo records, bins and constants follow.
struct DeltaF : AnimMemoryMap
{
    bPtr32<beU16> mDofIdxs;
    bPtr32<beU16> mTimes; // keys 1 to K - 1, or null for one key per frame
    beU16 mNumFrames;
    beU16 mNumBones;
    uint8_t mBinLengthPower;
    uint8_t mNumConstBones;
    uint8_t mPadding[2];
};
static_assert(sizeof(DeltaF) == 20, "image layout");

// Decoded quantisation of one component.
struct DeltaMinRange
{
    float mPhysMin;
    float mPhysRange;
    float mDeltaMin;
    float mDeltaRange;
};

// E floats per entry (1 or 3).
template <int E>
class FnDeltaFn : public FnAnimMemoryMap
{
  public:
    static constexpr int kMaxMaskedEntries = 80;   // the masked evaluation's bone table
    static constexpr int kStride = E == 1 ? 1 : 4; // F3 values are kept as Vector4

    ~FnDeltaFn() override { FreeBuffers(); }
    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool GetLength(float &timeLength) const override;
    bool EvalSQT(float currTime, float *sqt, const BoneMask *boneMask) override;
    bool EvalVel2D(float currTime, float *vel) override;
    bool EvalWeights(float currTime, float *weights) override;

    int PrevKey() const { return mPrevKey; }
    int NextKey() const { return mNextKey; }

  protected:
    explicit FnDeltaFn(AnimTypeId::Type type)
        : FnAnimMemoryMap(type), mPrevKey(-1), mNextKey(-1), mPrevVBlock(nullptr), mPrevValues(nullptr),
          mNextVBlock(nullptr), mNextValues(nullptr), mBoneMask(nullptr), mMinRangesf(nullptr)
    {
    }

  private:
    const DeltaF *Record() const { return static_cast<const DeltaF *>(mpAnim); }
    bool Accepts(const DeltaF *record) const;
    bool InitBuffersAsRequired();
    void FreeBuffers();
    const unsigned char *Bin(int bin) const;
    void LoadPhysical(int bin, float *values, const bool *selected);
    void AddRow(int bin, int row, const float *from, float *to, float sign, const bool *selected);

    int mPrevKey;
    int mNextKey;
    float *mPrevVBlock;
    float *mPrevValues;
    float *mNextVBlock;
    float *mNextValues;
    const BoneMask *mBoneMask;
    DeltaMinRange *mMinRangesf; // E per entry
};

class FnDeltaF1 : public FnDeltaFn<1>
{
  public:
    FnDeltaF1() : FnDeltaFn<1>(AnimTypeId::ANIM_DELTAF1) {}
};

class FnDeltaF3 : public FnDeltaFn<3>
{
  public:
    FnDeltaF3() : FnDeltaFn<3>(AnimTypeId::ANIM_DELTAF3) {}
};
} // namespace JVGL4Anim
