#pragma once
// FnPoseAnim (type 25): a sequence of keys, each naming a whole pose of a pose palette, blended
// with an ease-in, ease-out curve; the palettes come from a bank the caller supplies. The
// evaluator of a record is made when its bank is constructed and kept, with the key of its last
// evaluation, in the pool manager's side table (the image's bytes in front of the record stay as
// loaded). Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
using JVGL4::beF32;

struct PoseAnim : AnimMemoryMap
{
    beU16 mNumKeys;
    uint8_t mPaletteIndex;
    uint8_t mPadding;
    bPtr32<const uint8_t> mPoseIndices; // the pose of each key
    bPtr32<const beU16> mTimes;         // ascending key times, key 0's included
};
static_assert(sizeof(PoseAnim) == 16, "image layout");

struct PosePalette
{
    bPtr32<const beF32> mPoseData;   // per pose: mNumQs quaternions, then mNumTs translations of 4 floats
    bPtr32<const beU16> mDofIndices; // output index of each quaternion, then of each translation
    uint8_t mNumPoses;
    uint8_t mNumQs;
    uint8_t mNumTs;
    uint8_t mPadding;

    int PoseFloats() const { return 4 * (mNumQs + mNumTs); }
};
static_assert(sizeof(PosePalette) == 12, "image layout");

class PosePaletteBank
{
  public:
    beU16 mSkelCheckSum;
    beU16 mCheckSum;
    beU16 mNumPalettes;
    beU16 mPadding;

    const PosePalette *GetPalette(int index) const
    {
        return index < mNumPalettes.Get() ? reinterpret_cast<const bPtr32<PosePalette> *>(this + 1)[index].Get()
                                          : nullptr;
    }
};
static_assert(sizeof(PosePaletteBank) == 8, "image layout");

class FnPoseAnim : public FnAnimMemoryMap
{
  public:
    FnPoseAnim() : FnAnimMemoryMap(AnimTypeId::ANIM_POSEANIM), mPrevKey(0) {}
    ~FnPoseAnim() override {}

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    bool GetLength(float &timeLength) const override;
    // Writes the pose of currTime to the palette's output indices of sqt; false when the bank
    // lacks the record's palette or a key's pose.
    bool EvalPose(float currTime, const PosePaletteBank *paletteBank, float *sqt) override;

    int PrevKey() const { return mPrevKey; }
    // s x (3 - 2s) x s
    static float Ease(float s) { return s * (3.0f - 2.0f * s) * s; }

  private:
    const PoseAnim *Record() const { return static_cast<const PoseAnim *>(mpAnim); }
    // The key at or before time; blend set when time lies strictly after it.
    int FindKey(float time, bool &blend, float &s);

    uint16_t mPrevKey;
};
} // namespace JVGL4Anim
