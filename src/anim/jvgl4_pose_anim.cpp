/*
 * Evaluates a keyed sequence of palette poses into caller-chosen output slots. EvalPose finds the
 * key around the time, looks its pose and the next one up in the supplied bank, eases the weight
 * and writes translations, then rotations. The last key found is kept as the start of the next
 * search, so steady playback moves only a key or so per call.
 */
#include "anim/jvgl4_pose_anim.h"

#include "anim/jvgl4_channel_checks.h"

#include <cmath>

namespace JVGL4Anim
{
namespace
{
void WriteTranslation(const beF32 *p0, const beF32 *p1, float w, float *out)
{
    for (int k = 0; k < 3; ++k)
    {
        const float a = p0[k].Get();
        out[k] = p1 == nullptr ? a : a + w * (p1[k].Get() - a);
    }
}

// Without a second key the stored quaternion is copied as it is; only a blend is normalised.
void WriteQuat(const beF32 *q0, const beF32 *q1, float w, float *out)
{
    if (q1 == nullptr)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = q0[k].Get();
        return;
    }
    float a[4];
    float b[4];
    float dot = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        a[k] = q0[k].Get();
        b[k] = q1[k].Get();
        dot += a[k] * b[k];
    }
    float q[4];
    // A dot product of zero or less means the quaternions lie on opposite halves of the sphere, so
    // b is negated to take the shorter arc: a - w(b + a) equals (1 - w)a + w(-b).
    for (int k = 0; k < 4; ++k)
        q[k] = dot <= 0.0f ? a[k] - w * (b[k] + a[k]) : a[k] + w * (b[k] - a[k]);
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    for (int k = 0; k < 4; ++k)
        out[k] = q[k] * inv;
}
} // namespace

void FnPoseAnim::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    mpAnim = anim != nullptr && AcceptsPoseAnim(anim) ? anim : nullptr;
}

bool FnPoseAnim::GetLength(float &timeLength) const
{
    timeLength = 0.0f;
    return true;
}

// For key times 0, 10, 20 and t = 12.5 this returns key 1 with s = 0.25, which Ease turns into
// 0.15625. The caller must have ruled out a record without keys.
int FnPoseAnim::FindKey(float t, bool &blend, float &s)
{
    const PoseAnim *r = Record();
    const beU16 *T = r->mTimes;
    const int keys = r->mNumKeys.Get();
    blend = false;
    s = 0.0f;
    // Written as a negation so that NaN also lands on key 0.
    if (!(t > static_cast<float>(T[0].Get())))
        return 0;
    if (t >= static_cast<float>(T[keys - 1].Get()))
        return keys - 1;
    const unsigned int ti = static_cast<unsigned int>(t); // below the last key's time here
    // Binding another record does not reset mPrevKey, so it may lie past this record's keys.
    int k = mPrevKey < keys ? mPrevKey : keys - 1;
    if (ti < T[k].Get())
    {
        while (k > 0 && T[k].Get() > ti)
            --k;
    }
    else
    {
        while (k < keys - 1 && T[k + 1].Get() <= ti)
            ++k;
    }
    const float t0 = static_cast<float>(T[k].Get());
    // The walk ends with T[k] <= ti < T[k + 1], so key k + 1 exists and the divisor is above zero,
    // even when key times repeat.
    if (t != t0)
    {
        blend = true;
        s = (t - t0) / (static_cast<float>(T[k + 1].Get()) - t0);
    }
    return k;
}

bool FnPoseAnim::EvalPose(float currTime, const PosePaletteBank *paletteBank, float *sqt)
{
    if (mpAnim == nullptr || Record()->mNumKeys.Get() == 0)
        return false;
    const PoseAnim *r = Record();
    bool blend;
    float s;
    const int k = FindKey(currTime, blend, s);
    mPrevKey = static_cast<uint16_t>(k);
    const PosePalette *palette = paletteBank != nullptr ? paletteBank->GetPalette(r->mPaletteIndex) : nullptr;
    if (palette == nullptr)
        return false;
    const int floorPose = r->mPoseIndices.Get()[k];
    const int ceilPose = blend ? r->mPoseIndices.Get()[k + 1] : floorPose;
    // Both indices are tested before the first write, so a false return leaves sqt untouched.
    if (floorPose >= palette->mNumPoses || ceilPose >= palette->mNumPoses)
        return false;
    const int size = palette->PoseFloats();
    const beF32 *p0 = palette->mPoseData.Get() + floorPose * size;
    const beF32 *p1 = blend ? palette->mPoseData.Get() + ceilPose * size : nullptr;
    const float w = Ease(s);
    const beU16 *index = palette->mDofIndices;
    const int qs = palette->mNumQs;
    for (int j = palette->mNumTs - 1; j >= 0; --j)
    {
        // Translations follow the quaternions in 4-float steps, though three floats are read. With
        // 20 quaternions, translation 1 starts at float 84.
        const int at = 4 * (qs + j);
        WriteTranslation(p0 + at, p1 != nullptr ? p1 + at : nullptr, w, sqt + index[qs + j].Get());
    }
    for (int i = qs - 1; i >= 0; --i)
        WriteQuat(p0 + 4 * i, p1 != nullptr ? p1 + 4 * i : nullptr, w, sqt + index[i].Get());
    return true;
}
} // namespace JVGL4Anim
