/*
 * Gives loaded camera keys and tracks their behaviour: byte-order conversion, finding the key that
 * applies now, list upkeep, and the cubic curves used for interpolation. A track turns the current
 * time into a parameter, from the playing scene or the manager's clock depending on its group's
 * context, then picks the last key at or before it. Tracks are linked into group lists and must be
 * unlinked before their memory goes away. For the cubics, setters mark a new target as pending,
 * and the next update plans the curve and advances along it.
 */
#include "camera/ice_data.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "camera/ice_manager.h"
#include "camera/ice_scene.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

bool bMirrorICEData = false;

namespace
{
constexpr float kSharedTolerance = 0.001f;

void SwapFloat(float &f)
{
    bPlatEndianSwap(&f);
}

void SwapVector(ICE::Vector3 &v)
{
    SwapFloat(v.x);
    SwapFloat(v.y);
    SwapFloat(v.z);
}

void SwapPair(float (&pair)[2])
{
    SwapFloat(pair[0]);
    SwapFloat(pair[1]);
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kSharedTolerance;
}

bool NearPoint(const ICE::Vector3 &a, const ICE::Vector3 &b)
{
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

int End(int end)
{
    return end != 0 ? 1 : 0;
}

// The point of one end, mirrored and, in scene space, raised to the ground.
void ReadPoint(const ICE::Vector3 &point, int space, ICE::Vector3 *out)
{
    *out = point;
    // Mirroring comes before the ground correction, which samples the ground under the point it is
    // given; in the other order the height would belong to the unmirrored spot.
    if (bMirrorICEData)
        out->y = -out->y;
    if (space == eDCE_SCENE_SPACE)
        FixAnimElevation(out);
}

// Run-time tracks come from bMalloc; loaded ones live in their chunk and are never freed here.
template <typename Group>
void FlushAllocated(Group &group)
{
    for (auto *t = group.TrackList.Head; t != nullptr;)
    {
        // Read the link first: Remove clears it and bFree releases the record.
        auto *next = t->next.Get();
        if (t->Allocated != 0)
        {
            group.TrackList.Remove(t);
            --group.NumTracks;
            bFree(t);
        }
        t = next;
    }
}

// Goes by address, begin included and end excluded, so a track starting exactly at end stays
// linked. Links are read and written inside the records, so that memory must still be valid.
// Nothing is freed here.
template <typename Group>
void UnlinkIn(Group &group, const void *begin, const void *end)
{
    const char *b = static_cast<const char *>(begin);
    const char *e = static_cast<const char *>(end);
    for (auto *t = group.TrackList.Head; t != nullptr;)
    {
        auto *next = t->next.Get();
        const char *at = reinterpret_cast<const char *>(t);
        if (at >= b && at < e)
        {
            group.TrackList.Remove(t);
            --group.NumTracks;
        }
        t = next;
    }
}
} // namespace

// The single-byte fields have no byte order and are left alone.
void ICEData::PlatEndianSwap()
{
    bPlatEndianSwap(&nShakeType);
    SwapFloat(fParameter);
    SwapPair(fTangentLength);
    for (int i = 0; i < 2; ++i)
    {
        SwapVector(vEye[i]);
        SwapVector(vLook[i]);
    }
    SwapPair(fDutch);
    SwapPair(fLens);
    SwapPair(fNearClip);
    SwapPair(fNoiseAmplitude);
    SwapPair(fNoiseFrequency);
    SwapPair(fFocalDistance);
}

void ICEData::GetEye(int end, ICE::Vector3 *out) const
{
    ReadPoint(vEye[End(end)], nSpaceEye, out);
}

void ICEData::GetLook(int end, ICE::Vector3 *out) const
{
    ReadPoint(vLook[End(end)], nSpaceLook, out);
}

void ICETrack::PlatEndianSwap()
{
    SwapFloat(Start);
    SwapFloat(Length);
    // NumKeys must be converted before it bounds the loop below.
    bPlatEndianSwap(&NumKeys);
    for (int i = 0; i < NumKeys; ++i)
        GetKeys()[i].PlatEndianSwap();
}

int ICETrack::GetContext() const
{
    const ICEGroup *group = Group.Get();
    return group != nullptr ? group->Context : eDCE_NOCONTEXT;
}

// Searches from the back, so among keys with equal fParameter the highest index wins. With keys at
// 0, 0.4 and 0.7, p = 0.5 gives key 1.
int ICETrack::GetKeyNumber(float p) const
{
    if (NumKeys < 2)
        return 0;
    const ICEData *keys = GetKeys();
    if (p >= keys[NumKeys - 1].fParameter)
        return NumKeys - 1;
    for (int i = NumKeys - 1; i > 0; --i)
        if (keys[i].fParameter <= p)
            return i;
    return 0;
}

float ICETrack::GetParameter() const
{
    switch (GetContext())
    {
        case eDCE_NIS:
        {
            const ICEScene *scene = ICE::FindAnimScene();
            if (scene == nullptr)
                return 0.0f;
            // With a start of 2 and a total of 10 the span is 8, so 4 elapsed gives 0.25. The
            // result is not clamped: outside the scene's span it leaves 0..1 and GetCameraData
            // returns null.
            const float start = scene->GetTimeStart();
            const float span = scene->GetTimeTotalLength() - start;
            // A scene of no length has no camera motion to follow.
            return span > 0.0f ? (scene->GetTimeElapsed() - start) / span : 0.0f;
        }
        case eDCE_FMV:
        case eDCE_REPLAY:
        case eDCE_GENERIC:
        {
            if (!(Length > 0.0f))
                return 0.0f;
            // Capped at 1, so a track that has run out holds its last key. There is no lower cap:
            // a Start later than the clock gives a negative value.
            const float p = (TheICEManager.GetTimerSeconds() - Start) / Length;
            return p < 1.0f ? p : 1.0f;
        }
        default:
            return 0.0f;
    }
}

ICEData *ICETrack::GetCameraData(float *keyStart, float *keyEnd, float *parameter)
{
    const float p = GetParameter();
    // The negated range test refuses NaN as well. On this path the outputs are left unwritten.
    if (!(p >= 0.0f && p <= 1.0f) || NumKeys <= 0)
        return nullptr;
    const int k = GetKeyNumber(p);
    if (parameter != nullptr)
        *parameter = p;
    if (keyStart != nullptr)
        *keyStart = TheICEManager.GetParameter(k, this);
    // For the last key, k + 1 is past the keys and the manager answers 1, the end of the track.
    if (keyEnd != nullptr)
        *keyEnd = TheICEManager.GetParameter(k + 1, this);
    return GetKeys() + k;
}

ICETrack *ICEGroup::GetTrack(int index)
{
    if (index < 0)
        return nullptr;
    ICETrack *t = TrackList.Head;
    for (; t != nullptr && index > 0; --index)
        t = t->next;
    return t;
}

ICETrack *ICEGroup::GetTrack(const char *name)
{
    if (name == nullptr)
        return nullptr;
    // The comparison is bounded because a stored name could fill all 17 bytes. The length test
    // refuses names of 17 characters or more, which could otherwise match on their first 17.
    for (ICETrack *t = TrackList.Head; t != nullptr; t = t->next)
        if (strncmp(t->Name, name, sizeof(t->Name)) == 0 && strlen(name) < sizeof(t->Name))
            return t;
    return nullptr;
}

void ICEGroup::UnlinkTracksIn(const void *begin, const void *end)
{
    UnlinkIn(*this, begin, end);
}

void ICEGroup::FlushAllocatedTracks()
{
    FlushAllocated(*this);
}

void ICEShakeData::PlatEndianSwap()
{
    SwapVector(q);
    SwapVector(p);
}

void ICEShakeTrack::PlatEndianSwap()
{
    bPlatEndianSwap(&NumKeys);
    for (int i = 0; i < NumKeys; ++i)
        GetKeys()[i].PlatEndianSwap();
}

ICEShakeTrack *ICEShakeGroup::GetTrack(int index)
{
    if (index < 0)
        return nullptr;
    ICEShakeTrack *t = TrackList.Head;
    for (; t != nullptr && index > 0; --index)
        t = t->next;
    return t;
}

void ICEShakeGroup::UnlinkTracksIn(const void *begin, const void *end)
{
    UnlinkIn(*this, begin, end);
}

void ICEShakeGroup::FlushAllocatedTracks()
{
    FlushAllocated(*this);
}

namespace ICE
{
// Compares the stored points, without mirroring or ground correction. Coordinates from different
// spaces cannot be compared, so the spaces have to match too.
bool KeysSharedSpace(const ICEData *a, int endA, const ICEData *b, int endB)
{
    if (a == nullptr || b == nullptr)
        return false;
    const int ea = End(endA);
    const int eb = End(endB);
    return a->nType == b->nType && a->nSpaceEye == b->nSpaceEye && a->nSpaceLook == b->nSpaceLook &&
           NearPoint(a->vEye[ea], b->vEye[eb]) && NearPoint(a->vLook[ea], b->vLook[eb]);
}

bool KeysShared(const ICEData *a, int endA, const ICEData *b, int endB)
{
    if (a == nullptr || b == nullptr)
        return false;
    const int ea = End(endA);
    const int eb = End(endB);
    return Near(a->fTangentLength[ea], b->fTangentLength[eb]) && Near(a->fDutch[ea], b->fDutch[eb]) &&
           Near(a->fLens[ea], b->fLens[eb]) && KeysSharedSpace(a, endA, b, endB);
}

// Finds the cubic with the given values and slopes at t = 0 and t = 1. From 0 to 10 with zero
// slopes the coefficients are -20, 30, 0 and 0, and t = 0.5 gives 5.
void Cubic1D::MakeCoeffs()
{
    const float p0 = Val;
    const float p1 = ValDesired;
    const float d0 = dVal;
    const float d1 = dValDesired;
    Coeff[0] = d0 + d1 - 2.0f * (p1 - p0);
    Coeff[1] = 3.0f * (p1 - p0) - d1 - 2.0f * d0;
    Coeff[2] = d0;
    Coeff[3] = p0;
}

float Cubic1D::GetVal(float t) const
{
    return ((Coeff[0] * t + Coeff[1]) * t + Coeff[2]) * t + Coeff[3];
}

float Cubic1D::GetdVal(float t) const
{
    return (3.0f * Coeff[0] * t + 2.0f * Coeff[1]) * t + Coeff[2];
}

float Cubic1D::GetddVal(float t) const
{
    return 6.0f * Coeff[0] * t + 2.0f * Coeff[1];
}

// t is seconds / duration, so the chain rule divides by duration once here and twice for the
// second derivative. duration must not be zero.
float Cubic1D::GetDerivative(float seconds) const
{
    return GetdVal(seconds / duration) / duration;
}

float Cubic1D::GetSecondDerivative(float seconds) const
{
    return GetddVal(seconds / duration) / (duration * duration);
}

void Cubic1D::ClampDerivative(float max)
{
    // The derivative the segment will have at its end, per second.
    const float d = dValDesired / duration;
    // The limit is per second but dValDesired is per unit of t. With duration 0.5 and dValDesired
    // 10 the rate is 20; a max of 8 stores 4.
    if (std::fabs(d) > max)
        dValDesired = (d < 0.0f ? -1.0f : 1.0f) * max * duration;
}

// The second derivative of a cubic is linear in t, so limiting its two ends limits everything
// between them.
void Cubic1D::ClampSecondDerivative(float max)
{
    float start = GetSecondDerivative(0.0f);
    float end = GetSecondDerivative(duration);
    bool clamped = false;
    for (float *v : {&start, &end})
    {
        if (*v > max)
        {
            *v = max;
            clamped = true;
        }
        else if (*v < -max)
        {
            *v = -max;
            clamped = true;
        }
    }
    if (!clamped)
        return;
    // Inverts GetSecondDerivative at both ends: with duration 2, ends of 3 and -3 give Coeff[0] =
    // -4 and Coeff[1] = 6. The other two coefficients stay, which keeps the starting value and
    // slope.
    const float d2 = duration * duration;
    Coeff[0] = (end - start) * d2 / 6.0f;
    Coeff[1] = start * d2 / 2.0f;
}

void Cubic1D::Update(float dt, float maxDerivative, float maxSecondDerivative)
{
    if (state != 1 && state != 2)
        return;
    if (state == 2)
    {
        time = 0.0f;
        // With flags set the state stays 2, so the next update plans again from the Val and dVal
        // reached in this one.
        if (flags == 0)
            state = 1;
        // This clamp edits dValDesired, so it must precede MakeCoeffs; the second one edits the
        // finished coefficients, so it must follow. A limit of zero or less turns its clamp off.
        if (maxDerivative > 0.0f)
            ClampDerivative(maxDerivative);
        MakeCoeffs();
        if (maxSecondDerivative > 0.0f)
            ClampSecondDerivative(maxSecondDerivative);
    }
    if (duration <= 0.000001f)
        time = 1.0f;
    else
        time += dt / duration;
    if (time > 1.0f)
    {
        time = 1.0f;
        Val = ValDesired;
        dVal = dValDesired;
        state = 0;
    }
    Val = GetVal(time);
    dVal = GetdVal(time);
}

namespace
{
void SetAxis(Cubic1D &c, float v)
{
    c.Val = v;
    if (v != c.ValDesired)
        c.state = 2;
}

void SetAxisDerivative(Cubic1D &c, float v)
{
    c.dVal = v;
    if (v != c.dValDesired)
        c.state = 2;
}

void SetAxisDesired(Cubic1D &c, float v)
{
    c.ValDesired = v;
    if (v != c.Val)
        c.state = 2;
}
} // namespace

void Cubic3D::SetVal(const Vector3 &v)
{
    SetAxis(x, v.x);
    SetAxis(y, v.y);
    SetAxis(z, v.z);
}

void Cubic3D::SetdVal(const Vector3 &v)
{
    SetAxisDerivative(x, v.x);
    SetAxisDerivative(y, v.y);
    SetAxisDerivative(z, v.z);
}

void Cubic3D::SetValDesired(const Vector3 &v)
{
    SetAxisDesired(x, v.x);
    SetAxisDesired(y, v.y);
    SetAxisDesired(z, v.z);
}

// Leaves state alone, unlike the other setters: the new end slope takes effect when the
// coefficients are next made.
void Cubic3D::SetdValDesired(const Vector3 &v)
{
    x.dValDesired = v.x;
    y.dValDesired = v.y;
    z.dValDesired = v.z;
}

void Cubic3D::GetVal(Vector3 *out, float t) const
{
    out->x = x.GetVal(t);
    out->y = y.GetVal(t);
    out->z = z.GetVal(t);
}

void Cubic3D::Update(float dt, float maxDerivative, float maxSecondDerivative)
{
    x.Update(dt, maxDerivative, maxSecondDerivative);
    y.Update(dt, maxDerivative, maxSecondDerivative);
    z.Update(dt, maxDerivative, maxSecondDerivative);
}
} // namespace ICE
