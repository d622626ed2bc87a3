#pragma once
// FnPhaseChan (type 14): the phase of a cyclic motion at a time, in degrees, from a PhaseChan
// record of one byte per sample taken every 1, 2, 4 or 8 frames. Blenders read the record itself
// (GetPhaseChan) for its cycle start and step lengths. Evaluation reads only the samples the
// record holds, 0 to (N - 1) / sr: past the last one it extrapolates from the last two. Records
// are checked against their image when an evaluator is bound. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
class PhaseChan : public AnimMemoryMap
{
  public:
    enum Flag
    {
        kLeft = 0x01,  // clear: the cycle starts with the right side
        kCycle = 0x02, // times wrap
        kRate1 = 0x08,
        kRate2 = 0x10,
        kRate4 = 0x20,
        kRate8 = 0x40,
    };

    beU16 mNumFrames;
    beU16 mStartTime;
    uint8_t mFlag;
    uint8_t mNumCycles;
    uint8_t mCycles[2]; // max(mNumCycles, 2) bytes, then the samples

    int NumCycleBytes() const { return mNumCycles > 2 ? mNumCycles : 2; }
    const uint8_t *Samples() const { return reinterpret_cast<const uint8_t *>(this) + 10 + NumCycleBytes(); }
    // Frames per sample: the lowest of the rate bits set, 1 when none is.
    int SampleRate() const;
    // Samples the record holds: frames 0, sr, ... up to N - 1.
    int NumSamples() const { return mNumFrames.Get() == 0 ? 0 : (mNumFrames.Get() - 1) / SampleRate() + 1; }
    static float SampleAngle(uint8_t sample) { return static_cast<float>(sample) * 1.4117647f - 180.0f; }
};
static_assert(sizeof(PhaseChan) == 12, "image layout");

class FnPhaseChan : public FnAnimMemoryMap
{
  public:
    FnPhaseChan() : FnAnimMemoryMap(AnimTypeId::ANIM_PHASE), mIdx(0), mCurrentFrame(0), mRight(false), mSampleRate(1) {}
    ~FnPhaseChan() override {}

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    // phaseValue[0] = the phase of currTime in degrees.
    void Eval(float prevTime, float currTime, float *phaseValue) override;
    bool GetLength(float &timeLength) const override;
    const PhaseChan *GetPhaseChan() override { return Record(); }

    // The phase of a time (frames).
    float Phase(float time) const;
    bool Right() const { return mRight; }
    int SampleRate() const { return mSampleRate; }
    int CurrentFrame() const { return mCurrentFrame; }

  private:
    const PhaseChan *Record() const { return static_cast<const PhaseChan *>(mpAnim); }

    uint16_t mIdx;
    uint16_t mCurrentFrame;
    bool mRight;
    uint8_t mSampleRate;
};
} // namespace JVGL4Anim
