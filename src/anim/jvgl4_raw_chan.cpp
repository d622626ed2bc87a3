/*
 * Evaluates uncompressed animation records: whole poses, loose float channels and keyed state
 * bytes. Each evaluator binds a record only if its check accepts it, and otherwise holds null and
 * produces nothing. Pose records are decoded by walking a signature of codes in step with the
 * frame's floats, so codes and read position must advance together. State records are searched
 * from the last key used and unpacked field by field.
 */
#include "anim/jvgl4_raw_chan.h"

#include "anim/jvgl4_channel_checks.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace JVGL4Anim
{
namespace
{
// Degrees to radians as the tools' runtime rounds it (one step above the nearest float).
const float kDegToRad = std::bit_cast<float>(0x3C8EFA36u);

// The frame a time reads: negative times frame 0, times at or past the last frame the last.
int FrameOf(float time, int last)
{
    // The negated comparison sends NaN to frame 0 as well. Times between -1 and 0 pass this test
    // and truncate to 0 below.
    if (!(time > -1.0f))
        return 0;
    if (time >= static_cast<float>(last))
        return last;
    return static_cast<int>(time);
}

// The read position is passed by reference and moves past the floats taken, which is how
// successive codes find their data.
void ReadFloats(const beF32 *&read, float *to, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = read[i].Get();
    read += count;
}

// Applies x first, then y, then z, as the quaternion product qz * qy * qx, stored in x, y, z, w
// order. Degrees (90, 0, 0) give about (0.707, 0, 0, 0.707).
void EulerToQuat(const float *degrees, float *q)
{
    float c[3];
    float s[3];
    for (int i = 0; i < 3; ++i)
    {
        const float half = degrees[i] * kDegToRad * 0.5f;
        c[i] = std::cos(half);
        s[i] = std::sin(half);
    }
    q[3] = c[0] * c[1] * c[2] + s[0] * s[1] * s[2];
    q[0] = s[0] * c[1] * c[2] - c[0] * s[1] * s[2];
    q[1] = c[0] * s[1] * c[2] + s[0] * c[1] * s[2];
    q[2] = c[0] * c[1] * s[2] - s[0] * s[1] * c[2];
}

// The rotation a quaternion or Euler code reads.
void ReadRotation(int code, const beF32 *&read, float *q)
{
    // A stored quaternion is passed on without normalising; Euler angles take three floats and are
    // converted.
    if (code == RawPoseChannel::SIG_QUAT)
    {
        ReadFloats(read, q, 4);
        return;
    }
    float degrees[3];
    ReadFloats(read, degrees, 3);
    EulerToQuat(degrees, q);
}

// q0 towards q1 on the shorter arc, normalised.
void BlendQuat(const float *q0, const float *q1, float t, float *out)
{
    const float dot = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    float q[4];
    // If the dot product is zero or negative, q1 is negated within the blend so the rotation takes
    // the shorter arc.
    for (int k = 0; k < 4; ++k)
        q[k] = dot <= 0.0f ? q0[k] - t * (q1[k] + q0[k]) : q0[k] + t * (q1[k] - q0[k]);
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    for (int k = 0; k < 4; ++k)
        out[k] = q[k] * inv;
}

// Walks a signature group by group (one bone each), calling channel(bone, code) for each code
// of a selected bone and skip(code) for the others. A group that runs past the signature or a
// bad code ends the walk (bank construction refuses such records).
template <typename Channel, typename Skip>
void WalkSignature(const beI32 *sig, int sigSize, const BoneMask *mask, Channel channel, Skip skip)
{
    // The signature 2, QUAT, TRANS, 0, 1, EULER gives bone 0 seven floats, bone 1 none and bone 2
    // three. Bones have no stored index: a group's position is its bone number, so an empty group
    // is still needed for a bone without data.
    int w = 0;
    for (int bone = 0; w < sigSize; ++bone)
    {
        const int n = sig[w++].Get();
        // Checked before any code of the group is read, so w cannot run past sigSize.
        if (n < 0 || n > sigSize - w)
            return;
        const bool selected = BoneSelected(mask, bone);
        for (int i = 0; i < n; ++i)
        {
            const int code = sig[w++].Get();
            // A code of unknown size leaves no way to find the data after it, so the walk stops.
            if (RawPoseChannel::CodeFloats(code) == 0)
                return;
            if (selected)
                channel(bone, code);
            else
                skip(code);
        }
    }
}
} // namespace

// The size in floats of one code's data. Zero marks an unknown code, which WalkSignature relies on
// to stop.
int RawPoseChannel::CodeFloats(int code)
{
    switch (code)
    {
        case SIG_QUAT:
            return 4;
        case SIG_EULER:
        case SIG_TRANS:
            return 3;
        default:
            return 0;
    }
}

void RawPoseChannel::EvalFrame(int frame, float *outputPose, const BoneMask *boneMask) const
{
    // The lambdas capture read by reference, so both the reading and the skipping one move the
    // same position. Slots no code names keep what outputPose held.
    const beF32 *read = GetFrame(frame);
    WalkSignature(
        GetNonInterpSig(), mSigSize.Get(), boneMask,
        [&](int bone, int code)
        {
            float *out = outputPose + bone * PoseBufferLengthPerBone;
            if (code == SIG_TRANS)
                ReadFloats(read, out + POSE_T, 3);
            else
                ReadRotation(code, read, out + POSE_Q);
        },
        [&](int code) { read += CodeFloats(code); });
}

void RawPoseChannel::EvalInterp(int frame, float t, float *outputPose, const BoneMask *boneMask) const
{
    const beF32 *read0 = GetFrame(frame);
    // The caller must make sure frame + 1 exists; Eval does so by coming here only for frames
    // before the last. The two positions move in step because one signature describes both frames.
    const beF32 *read1 = GetFrame(frame + 1);
    WalkSignature(
        GetInterpSig(), mSigSize.Get(), boneMask,
        [&](int bone, int code)
        {
            float *out = outputPose + bone * PoseBufferLengthPerBone;
            if (code == SIG_TRANS)
            {
                float a[3];
                float b[3];
                ReadFloats(read0, a, 3);
                ReadFloats(read1, b, 3);
                for (int k = 0; k < 3; ++k)
                    out[POSE_T + k] = a[k] + t * (b[k] - a[k]);
                return;
            }
            float q0[4];
            float q1[4];
            // Euler angles become quaternions on each side before blending, so the blend is
            // between rotations and not between angles.
            ReadRotation(code, read0, q0);
            ReadRotation(code, read1, q1);
            BlendQuat(q0, q1, t, out + POSE_Q);
        },
        [&](int code)
        {
            read0 += CodeFloats(code);
            read1 += CodeFloats(code);
        });
}

void RawPoseChannel::Eval(float frameTime, float *outputPose, bool interp, const BoneMask *boneMask) const
{
    // Needs at least one frame, which both callers check. With 10 frames, time 3.25 blends frames
    // 3 and 4 at 0.25, and 9.5 reads frame 9 alone. Time -0.5 extends the line through frames 0
    // and 1 backwards with t = -0.5.
    const int last = mNumFrames.Get() - 1;
    const int frame = FrameOf(frameTime, last);
    const float t = frameTime - static_cast<float>(frame);
    // Times of -1 or less (a negative frame) read frame 0 without a blend.
    if (frame >= last || !(frameTime > -1.0f) || t == 0.0f || !interp)
        EvalFrame(frame, outputPose, boneMask);
    else
        EvalInterp(frame, t, outputPose, boneMask);
}

void FnRawPoseChannel::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    mpAnim = anim != nullptr && AcceptsRawPose(anim) ? anim : nullptr;
}

void FnRawPoseChannel::Eval(float, float currentTime, float *outputPose)
{
    if (mpAnim != nullptr && Record()->mNumFrames.Get() > 0)
        Record()->Eval(currentTime, outputPose, mInterp, nullptr);
}

bool FnRawPoseChannel::GetLength(float &timeLength) const
{
    if (mpAnim == nullptr)
        return false;
    // The length is the frame count, one more than the index of the last frame.
    timeLength = static_cast<float>(Record()->mNumFrames.Get());
    return true;
}

bool FnRawPoseChannel::EvalSQT(float currentTime, float *outputPose, const BoneMask *boneMask)
{
    if (mpAnim == nullptr || Record()->mNumFrames.Get() <= 0)
        return false;
    Record()->Eval(currentTime, outputPose, mInterp, boneMask);
    return true;
}

void FnRawLinearChannel::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    mpAnim = anim != nullptr && AcceptsRawLinear(anim) ? anim : nullptr;
}

void FnRawLinearChannel::Eval(float, float currTime, float *evalBuffer)
{
    if (mpAnim == nullptr || Record()->mNumFrames.Get() == 0)
        return;
    const RawLinearChannel *r = Record();
    const int dofs = r->mNumDOFs.Get();
    const int last = r->mNumFrames.Get() - 1;
    const int frame = FrameOf(currTime, last);
    const float t = currTime - static_cast<float>(frame);
    const beU16 *index = r->GetDOFIndex();
    const beF32 *a = r->GetFrame(frame);
    // The same conditions as for poses; frame < last also keeps the read of frame + 1 inside the
    // record.
    const bool blend = frame < last && currTime > -1.0f && t != 0.0f && mInterp;
    const beF32 *b = blend ? r->GetFrame(frame + 1) : a;
    for (int d = 0; d < dofs; ++d)
    {
        const float v = a[d].Get();
        // The index table scatters the values: float d of the frame goes to slot index[d], and
        // slots not listed are left unchanged. Values 2 and 4 at t = 0.25 give 2.5.
        evalBuffer[index[d].Get()] = blend ? v + t * (b[d].Get() - v) : v;
    }
}

bool FnRawLinearChannel::GetLength(float &timeLength) const
{
    if (mpAnim == nullptr)
        return false;
    timeLength = static_cast<float>(Record()->mNumFrames.Get());
    return true;
}

void FnRawStateChan::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    mpAnim = anim != nullptr && AcceptsRawState(anim) ? anim : nullptr;
}

// Unpacks one key's fields into a state record; dest bytes that no field covers are not touched.
// src must point past the key's first four bytes, as both callers arrange.
void FnRawStateChan::Decode(const unsigned char *src, unsigned char *dest) const
{
    const RawStateChan *r = Record();
    unsigned int bit = 0;
    for (int f = 0; f < r->mNumFields; ++f)
    {
        const unsigned int word = r->mDecodeData[f].Get();
        uint32_t value = 0;
        switch (RawStateChan::FormOf(word))
        {
            case RawStateChan::FORM_1BIT:
            case RawStateChan::FORM_2BIT:
            case RawStateChan::FORM_4BIT:
            {
                const unsigned int n = 1u << RawStateChan::FormOf(word);
                // Bits are taken from the top of the byte down. For 0xB4, fields of 1, 2 and 4
                // bits read 1, 1 and 10, with shifts of 7, 5 and 1.
                bit += n;
                // Fields never straddle a byte (bank construction refuses records where they would).
                value = bit <= 8 ? (static_cast<uint32_t>(*src) >> (8 - bit)) & ((1u << n) - 1) : 0;
                if (bit > 7)
                {
                    ++src;
                    bit = 0;
                }
                break;
            }
            case RawStateChan::FORM_BYTE:
                value = *src++;
                break;
            case RawStateChan::FORM_U16:
                // Multi-byte values are stored high byte first and assembled bytewise, so neither
                // host byte order nor alignment matters.
                value = (static_cast<uint32_t>(src[0]) << 8) | src[1];
                src += 2;
                break;
            case RawStateChan::FORM_U32:
                value = (static_cast<uint32_t>(src[0]) << 24) | (static_cast<uint32_t>(src[1]) << 16) |
                        (static_cast<uint32_t>(src[2]) << 8) | src[3];
                src += 4;
                break;
            default:
                continue;
        }
        const unsigned int offset = RawStateChan::DestOffset(word);
        const unsigned int width = RawStateChan::DestWidth(word);
        // Tested after the value is read, so a field that is dropped has still consumed its source
        // bytes and the next one starts in the right place.
        if (offset + width > kMaxSize)
            continue; // past the state record
        if (width == 1)
            dest[offset] = static_cast<unsigned char>(value);
        else if (width == 2)
        {
            const uint16_t v16 = static_cast<uint16_t>(value);
            // Stores in host byte order; memcpy allows an offset that is not aligned for the type.
            memcpy(dest + offset, &v16, 2);
        }
        else if (width == 4)
            memcpy(dest + offset, &value, 4);
    }
}

bool FnRawStateChan::EvalState(float time, State *s)
{
    if (mpAnim == nullptr || Record()->mNumKeys.Get() == 0)
        return false;
    const RawStateChan *r = Record();
    const int keys = r->mNumKeys.Get();
    // The remembered key survives a change of record, so it is brought into this record's range
    // first.
    int k = mKeyIdx < 0 ? 0 : (mKeyIdx >= keys ? keys - 1 : mKeyIdx);
    if (time < r->KeyTime(k))
    {
        while (k > 0 && r->KeyTime(k) > time)
            --k;
    }
    else
    {
        // A key holds from its own time until the next key's. With keys at 0, 8 and 20, times 8
        // and 12 both give key 1; a time before the first key still reads key 0.
        while (k < keys - 1 && r->KeyTime(k + 1) <= time)
            ++k;
    }
    mKeyIdx = k;
    Decode(r->Key(k) + 4, s->mBytes);
    return true;
}

bool FnRawStateChan::FindTime(const StateTest &test, float startTime, float &resultTime)
{
    if (mpAnim == nullptr)
        return false;
    const RawStateChan *r = Record();
    for (int k = 0; k < r->mNumKeys.Get(); ++k)
    {
        // Only keys strictly after startTime count, so passing the last result back in finds the
        // next match. The search starts at key 0 and leaves mKeyIdx alone.
        if (!(r->KeyTime(k) > startTime))
            continue;
        // A fresh zeroed state for each key keeps one key's values from leaking into the next
        // test.
        State state{};
        Decode(r->Key(k) + 4, state.mBytes);
        if (test.Test(state))
        {
            resultTime = r->KeyTime(k);
            return true;
        }
    }
    return false;
}

void FnRawStateChan::Eval(float, float currTime, float *evalBuffer)
{
    // The buffer is used as a State, not as floats, so it must have room for one. The result is
    // dropped: without a record or keys the buffer simply stays as it was.
    EvalState(currTime, reinterpret_cast<State *>(evalBuffer));
}

bool FnRawStateChan::GetLength(float &timeLength) const
{
    if (mpAnim == nullptr)
        return false;
    timeLength = static_cast<float>(Record()->mNumFrames.Get());
    return true;
}
} // namespace JVGL4Anim
