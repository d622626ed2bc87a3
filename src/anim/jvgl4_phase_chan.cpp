/*
 * Turns one-byte phase samples into degrees at a frame time. Binding keeps a record only when
 * AcceptsPhase passes and caches its sample rate, which Phase divides by. Eval and GetLength test
 * for a bound record; Phase itself expects one. Phase wraps the time of a cyclic record, then
 * interpolates or extrapolates linearly.
 */
#include "anim/jvgl4_phase_chan.h"

#include "anim/jvgl4_channel_checks.h"

#include <cmath>

namespace JVGL4Anim
{
int PhaseChan::SampleRate() const
{
    if (mFlag & kRate1)
        return 1;
    if (mFlag & kRate2)
        return 2;
    if (mFlag & kRate4)
        return 4;
    if (mFlag & kRate8)
        return 8;
    return 1;
}

void FnPhaseChan::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    mpAnim = anim != nullptr && AcceptsPhase(anim) ? anim : nullptr;
    mIdx = 0;
    if (mpAnim == nullptr)
        return;
    const PhaseChan *r = Record();
    mCurrentFrame = r->mStartTime.Get();
    mRight = (r->mFlag & PhaseChan::kLeft) == 0;
    mSampleRate = static_cast<uint8_t>(r->SampleRate());
}

float FnPhaseChan::Phase(float t) const
{
    const PhaseChan *r = Record();
    const int samples = r->NumSamples();
    if (samples == 0)
        return 0.0f;
    const float L = static_cast<float>(r->mNumFrames.Get() - 1);
    // The period is N - 1 frames. With N = 31, time 65 becomes 5 and -10 becomes 20, while 30
    // stays 30. A one-frame cycle has no period to divide by, so it reads time 0.
    if ((r->mFlag & PhaseChan::kCycle) != 0)
    {
        if (L == 0.0f)
            t = 0.0f;
        else if (t > L)
            t = (t - L) - std::trunc((t - L) / L) * L;
        else if (t < 0.0f)
            t = L + (t - std::trunc(t / L) * L);
    }
    // Keeps the conversion to int below in range. The negated test also catches NaN, which becomes
    // 0.
    if (!(std::fabs(t) < 8388608.0f))
        t = t > 0.0f ? 8388608.0f : (t < 0.0f ? -8388608.0f : 0.0f);
    const int sr = mSampleRate;
    const int i = static_cast<int>(t) / sr;
    const float f = (t - static_cast<float>(i * sr)) / static_cast<float>(sr);
    const uint8_t *a = r->Samples();
    const int last = samples - 1;
    if (i >= 0 && i < last)
        return (1.0f - f) * PhaseChan::SampleAngle(a[i]) + f * PhaseChan::SampleAngle(a[i + 1]);
    if (last == 0)
        return PhaseChan::SampleAngle(a[0]);
    // Outside the samples: the line through the two nearest (the last two past the end).
    const int j = i < 0 ? 0 : last - 1;
    // With 5 samples and i = 6, j is 3 and g is f + 3, so the last segment's slope carries on.
    const float g = f + static_cast<float>(i - j);
    return (1.0f - g) * PhaseChan::SampleAngle(a[j]) + g * PhaseChan::SampleAngle(a[j + 1]);
}

void FnPhaseChan::Eval(float, float currTime, float *phaseValue)
{
    if (mpAnim != nullptr)
        phaseValue[0] = Phase(currTime);
}

bool FnPhaseChan::GetLength(float &timeLength) const
{
    if (mpAnim == nullptr)
        return false;
    timeLength = static_cast<float>(Record()->mNumFrames.Get());
    return true;
}
} // namespace JVGL4Anim
