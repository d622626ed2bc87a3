/*
 * Evaluates key tracks into an object's data block, and copies and frees the scripts, tracks and
 * events that hold them. The script-and-object calls first ask FETrackData for a place that the
 * track fits, then hand over to the track forms. FEKeyInterp chooses between steps and blending by
 * the track's InterpType: FEInterpNone copies one key's value as it is, while FEInterpLinear picks
 * a pair of keys and a factor and combines the result with the base key. Delta keys have to be
 * ascending by time, since every lookup stops at the first key that is late enough.
 */
#include "ui/fe_script.h"

#include "base/memory_pool.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_object.h"
#include "ui/fe_wrap_math.h"

#include <cmath>
#include <cstring>

// These pools stand behind the classes' noexcept operator new, so a new expression yields null
// when AllocSingle does, without running the constructor. A track's BaseKey is a plain member and
// takes nothing from the key pool.
ObjectPool<FEKeyNode, 256> FEKeyNode::NodePool;
ObjectPool<FEScript, 32> FEScript::NodePool;

// ---- tracks ----

FEKeyTrack &FEKeyTrack::operator=(FEKeyTrack &Src)
{
    // Without this check a self-assignment would empty the key list before copying from it.
    if (this == &Src)
        return *this;
    // Borrowed keys belong to another track, so they are let go of; owned ones are destroyed.
    if (DeltaKeys.IsReference())
        DeltaKeys.ReferenceList(nullptr);
    else
        DeltaKeys.Purge();
    ParamType = Src.ParamType;
    ParamSize = Src.ParamSize;
    InterpType = Src.InterpType;
    // The settled bit comes along with the play mode, so FEKeyInterpFast skips the copy of a
    // settled track too until ClearSettled.
    InterpAction = Src.InterpAction;
    Length = Src.Length;
    LongOffset = Src.LongOffset;
    BaseKey = Src.BaseKey;
    if (Src.DeltaKeys.IsReference())
    {
        // Refers to the list that the source itself borrows from, not to the source's own list, so
        // the copy does not hang on an intermediate track.
        DeltaKeys.ReferenceList(Src.DeltaKeys.GetRefSource());
        return *this;
    }
    // Appending at the tail keeps the ascending order. A key whose allocation gives null is left
    // out and the loop goes on with the next.
    for (FEKeyNode *key = Src.GetFirstDeltaKey(); key; key = key->GetNext())
        if (FEKeyNode *copy = new FEKeyNode(*key))
            DeltaKeys.AddTail(copy);
    return *this;
}

FEKeyNode *FEKeyTrack::GetLastDeltaKey() const
{
    FEKeyNode *key = GetFirstDeltaKey();
    while (key && key->GetNext())
        key = key->GetNext();
    return key;
}

FEKeyNode *FEKeyTrack::GetDeltaKeyAt(long tTime)
{
    FEKeyNode *key = GetFirstDeltaKey();
    if (!key)
        return nullptr;
    // With keys at 0, 100 and 200, time 150 gives the key at 200, and so does time 250. A caller
    // therefore has to compare the key's time to learn whether it lies before or after tTime.
    for (;; key = key->GetNext())
    {
        if (key->tTime >= tTime || !key->GetNext())
            return key;
    }
}

FEKeyNode *FEKeyTrack::GetKeyAt(long tTime)
{
    if (tTime < 0)
        return &BaseKey;
    FEKeyNode *key = GetDeltaKeyAt(tTime);
    return key ? key : &BaseKey;
}

FEKeyNode *FEKeyTrack::GetPrevKey(const FEKeyNode *k) const
{
    // The base key is in no list: its links are the unlinked marker.
    if (!k || k == &BaseKey)
        return nullptr;
    return k->GetPrev();
}

bool FEKeyTrack::FitsData(uint32_t DataSize) const
{
    // The type is checked before it indexes FEKeyTypeSize, and a negative offset is refused before
    // the cast to unsigned would turn it into a huge one.
    if (ParamType >= PT_ParamTypeCount || ParamSize > sizeof(FEGenericVal) || LongOffset < 0)
        return false;
    // Steps write ParamSize bytes and blends write the type's size, so the larger one counts. At
    // offset 5 with 12 bytes the block needs 5 * 4 + 12 = 32 bytes.
    const uint32_t written = ParamSize > FEKeyTypeSize[ParamType] ? ParamSize : FEKeyTypeSize[ParamType];
    return static_cast<uint32_t>(LongOffset) * 4 + written <= DataSize;
}

// ---- events ----

FEEventList &FEEventList::operator=(const FEEventList &src)
{
    if (this == &src)
        return *this;
    // Emptying first saves SetCount from carrying over old events that the loop would overwrite
    // anyway.
    SetCount(0);
    SetCount(src.Count);
    for (long i = 0; i < Count; ++i)
        pEvent[i] = src.pEvent[i];
    return *this;
}

void FEEventList::SetCount(long NewCount)
{
    // A negative count is treated like 0, and the destructor relies on this branch to free the
    // array.
    if (NewCount <= 0)
    {
        delete[] pEvent;
        pEvent = nullptr;
        Count = 0;
        return;
    }
    if (NewCount == Count)
        return;
    // The trailing parentheses zero the new events; the old array must stay alive until the loop
    // has copied from it.
    FEEvent *events = new FEEvent[NewCount]();
    for (long i = 0; i < NewCount && i < Count; ++i)
        events[i] = pEvent[i];
    delete[] pEvent;
    pEvent = events;
    Count = NewCount;
}

// ---- scripts ----

FEScript::FEScript(FEScript &Src, bool bReference) : FEMinNode()
{
    SetName(Src.pName);
    // Set after SetName, which has just derived ID from the name, so that the source's ID wins
    // even if it is not that hash.
    ID = Src.ID;
    Length = Src.Length;
    CurTime = Src.CurTime;
    Flags = Src.Flags;
    Events = Src.Events;
    SetTrackCount(static_cast<long>(Src.TrackCount));
    for (uint32_t i = 0; i < TrackCount; ++i)
    {
        FEKeyTrack &track = pTracks[i];
        FEKeyTrack &source = Src.pTracks[i];
        if (!bReference)
        {
            // A source track that itself borrows its keys is borrowed from here as well, even
            // without bReference.
            track = source;
            continue;
        }
        track.ParamType = source.ParamType;
        track.ParamSize = source.ParamSize;
        track.InterpType = source.InterpType;
        track.InterpAction = source.InterpAction;
        track.Length = source.Length;
        track.LongOffset = source.LongOffset;
        track.BaseKey = source.BaseKey;
        // The keys stay in the source's list, so the source track has to outlive the use of this
        // one.
        track.DeltaKeys.ReferenceList(&source.DeltaKeys);
    }
}

FEScript::~FEScript()
{
    // Events needs no call here: its own destructor frees the array.
    SetTrackCount(0);
    bFree(pName);
}

void FEScript::Init()
{
    SetTrackCount(0);
    bFree(pName);
    // SetName and the destructor free whatever pName holds, so it must not keep the freed pointer.
    pName = nullptr;
    ID = 0;
    Length = 0;
    CurTime = 0;
    Flags = 0;
    pChainTo = nullptr;
    Events.SetCount(0);
}

void FEScript::SetName(const char *pNewName)
{
    // The old name is freed before the new one is copied, so pNewName must not point into this
    // script's own name.
    bFree(pName);
    pName = FEngStrDup(pNewName);
    ID = FEHashUpper(pName);
}

void FEScript::SetTrackCount(long Count)
{
    // Existing tracks are dropped, not carried over as SetCount does with events. The count stays
    // 0 until the new array exists.
    delete[] pTracks;
    pTracks = nullptr;
    TrackCount = 0;
    if (Count <= 0)
        return;
    pTracks = new FEKeyTrack[Count];
    TrackCount = static_cast<uint32_t>(Count);
}

FEKeyTrack *FEScript::FindTrack(FEKeyTrack_Indices TrackIndex) const
{
    if (TrackIndex < 0 || TrackIndex >= Num_BaseFETracks)
        return nullptr;
    // The table's offsets are compared with LongOffset directly, so both are in 32-bit words.
    const int offset = FETrackOffsets[TrackIndex];
    for (uint32_t i = 0; i < TrackCount; ++i)
        if (pTracks[i].LongOffset == offset)
            return &pTracks[i];
    return nullptr;
}

// ---- blends ----

void FELerpInteger(const int *a, const int *b, float t, const int *pOffset, int *pDest)
{
    // The half is added before cutting towards zero: from 10 to 20 at 0.25 the step is 2.5 + 0.5 =
    // 3, giving 13 plus the offset; from 20 to 10 it is -2.5 + 0.5 = -2, giving 18.
    const float step = static_cast<float>(FEWrapSub(*b, *a)) * t + 0.5f;
    *pDest = FEWrapAdd(FEWrapAdd(*pOffset, *a), FEIntOfFloat(std::trunc(step)));
}

void FELerpFloat(const float *a, const float *b, float t, const float *pOffset, float *pDest)
{
    *pDest = (*b - *a) * t + (*pOffset + *a);
}

void FELerpVector2(const FEVector2 *a, const FEVector2 *b, float t, const FEVector2 *pOffset, FEVector2 *pDest)
{
    FELerpFloat(&a->x, &b->x, t, &pOffset->x, &pDest->x);
    FELerpFloat(&a->y, &b->y, t, &pOffset->y, &pDest->y);
}

void FELerpVector3(const FEVector3 *a, const FEVector3 *b, float t, const FEVector3 *pOffset, FEVector3 *pDest)
{
    FELerpFloat(&a->x, &b->x, t, &pOffset->x, &pDest->x);
    FELerpFloat(&a->y, &b->y, t, &pOffset->y, &pDest->y);
    FELerpFloat(&a->z, &b->z, t, &pOffset->z, &pDest->z);
}

void FELerpColor(const FEColor *a, const FEColor *b, float t, const FEColor *pOffset, FEColor *pDest)
{
    // Each channel is blended and rounded by itself as an integer, and nothing here clamps the sum
    // with the offset.
    FELerpInteger(&a->b, &b->b, t, &pOffset->b, &pDest->b);
    FELerpInteger(&a->g, &b->g, t, &pOffset->g, &pDest->g);
    FELerpInteger(&a->r, &b->r, t, &pOffset->r, &pDest->r);
    FELerpInteger(&a->a, &b->a, t, &pOffset->a, &pDest->a);
}

FEQuaternion FESlerp(const FEQuaternion &a, const FEQuaternion &b, float t)
{
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    FEQuaternion far = b;
    // A quaternion and its negative are the same rotation; flipping b when the dot product is
    // negative takes the shorter arc.
    if (c < 0.0f)
    {
        far = b * -1.0f;
        c = -c;
    }
    // Close to 1 the angle's sine approaches 0, and the division by s below would lose its
    // meaning.
    if (c >= 0.999f)
    {
        // Nearly the same rotation: a normalised straight blend, towards the unnegated b as ever.
        FEQuaternion q = a + (b - a) * t;
        const float length = FEngSqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A zero length gives inverse 0 and so the identity rotation, not a division by zero.
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        if (inverse <= 1e-5f)
            return {0.0f, 0.0f, 0.0f, 1.0f};
        return q * inverse;
    }
    // At a right angle (c = 0) and t = 0.5 both weights are sin 45° / sin 90°, about 0.707, which
    // keeps the result at unit length.
    const float theta = FEngACos(c);
    const float s = FEngSin(theta);
    return (a * FEngSin((1.0f - t) * theta) + far * FEngSin(t * theta)) * (1.0f / s);
}

void FELerpQuaternion(const FEQuaternion *a, const FEQuaternion *b, float t, const FEQuaternion *pOffset,
                      FEQuaternion *pDest)
{
    *pDest = FESlerp(*a, *b, t) * *pOffset;
}

// ---- evaluation ----

namespace
{
// base combined with key k into out.
void FECombineKey(FEParamType type, const FEGenericVal &base, const FEGenericVal &k, void *out)
{
    // Each case builds its value first and copies exactly that type's bytes, so neighbouring
    // values in the block stay untouched. PT_Bool has no case and writes nothing.
    switch (type)
    {
        case PT_Int:
        {
            const int v = FEWrapAdd(base.i, k.i);
            memcpy(out, &v, sizeof(v));
            break;
        }
        case PT_Float:
        {
            const float v = base.f + k.f;
            memcpy(out, &v, sizeof(v));
            break;
        }
        case PT_Vector2:
        {
            const FEVector2 v = base.v2 + k.v2;
            memcpy(out, &v, sizeof(v));
            break;
        }
        case PT_Vector3:
        {
            const FEVector3 v = base.v3 + k.v3;
            memcpy(out, &v, sizeof(v));
            break;
        }
        case PT_Quaternion:
        {
            // The key stands on the left as in FELerpQuaternion; quaternion products depend on
            // order, and the value would jump at key times if the two differed.
            const FEQuaternion v = k.q * base.q;
            memcpy(out, &v, sizeof(v));
            break;
        }
        case PT_Color:
        {
            FEColor v = base.c;
            v += k.c;
            memcpy(out, &v, sizeof(v));
            break;
        }
        default:
            break;
    }
}

// base combined with the blend of keys a and b by f into out.
void FECombineBlend(FEParamType type, const FEGenericVal &base, const FEGenericVal &a, const FEGenericVal &b, float f,
                    void *out)
{
    FEGenericVal v{};
    switch (type)
    {
        case PT_Int:
            FELerpInteger(&a.i, &b.i, f, &base.i, &v.i);
            break;
        case PT_Float:
            FELerpFloat(&a.f, &b.f, f, &base.f, &v.f);
            break;
        case PT_Vector2:
            FELerpVector2(&a.v2, &b.v2, f, &base.v2, &v.v2);
            break;
        case PT_Vector3:
            FELerpVector3(&a.v3, &b.v3, f, &base.v3, &v.v3);
            break;
        case PT_Quaternion:
            FELerpQuaternion(&a.q, &b.q, f, &base.q, &v.q);
            break;
        case PT_Color:
            FELerpColor(&a.c, &b.c, f, &base.c, &v.c);
            break;
        default:
            return;
    }
    // All members of the union start at the same address, so copying from its start works for
    // whichever one was filled.
    memcpy(out, &v, FEKeyTypeSize[type]);
}

// The factor of t between two key times over span, 0 for a span of (nearly) nothing.
float FEBlendFactor(long from, long tTime, float span)
{
    // From 100 over a span of 200, time 150 gives 0.25. A negative span gives 0 as well.
    return span <= 1e-5f ? 0.0f : static_cast<float>(tTime - from) / span;
}

// The outcome of a key search: two keys with the factor between them, or one key to be shown
// unblended.
struct FEKeyPair
{
    const FEKeyNode *a = nullptr;
    const FEKeyNode *b = nullptr; // null: the value is a's
    float f = 0.0f;
};

// The keys around t of a once-through track (ping-pong tracks too, at their mirrored time).
FEKeyPair FEKeysOnce(FEKeyTrack *track, long tTime)
{
    // Needs at least one delta key, which FEInterpLinear makes sure of. With keys at 0 and 100,
    // time 25 gives that pair and 0.25; before the first or after the last key, that key alone
    // holds.
    FEKeyNode *k = track->GetDeltaKeyAt(tTime);
    const FEKeyNode *p = track->GetPrevKey(k);
    if (p && tTime < k->tTime)
        return {p, k, FEBlendFactor(p->tTime, tTime, static_cast<float>(k->tTime - p->tTime))};
    return {k, nullptr, 0.0f};
}

FEKeyPair FEKeysLoop(FEKeyTrack *track, long tTime)
{
    const long length = track->Length;
    FEKeyNode *k = track->GetDeltaKeyAt(tTime);
    FEKeyNode *first = track->GetFirstDeltaKey();
    if (k->tTime < tTime)
    {
        // After the last key: across the loop towards the first.
        const float span = static_cast<float>(length - k->tTime + first->tTime);
        return {k, first, FEBlendFactor(k->tTime, tTime, span)};
    }
    if (k->tTime == tTime)
        return {k, nullptr, 0.0f};
    if (track->GetPrevKey(k))
        return FEKeysOnce(track, tTime);
    // Before the first key: from the key at the track's end.
    const FEKeyNode *a = track->GetKeyAt(length);
    // The same gap seen from the loop's start: in that example time 20 counts as 320, and (320 -
    // 250) / 100 = 0.7 carries on the blend begun before the wrap.
    const float span = static_cast<float>(length - a->tTime + k->tTime);
    return {a, k, FEBlendFactor(a->tTime, tTime + length, span)};
}
} // namespace

void FEInterpNone(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr)
{
    const long length = pTrack->Length;
    // Past its length a track holds its value at the end (on the way back, the mirrored time).
    if (tTime > length)
        tTime = pTrack->GetPlayAction() == AT_PingPong ? 2 * length - tTime : length;
    FEKeyNode *k = pTrack->GetKeyAt(tTime);
    const FEKeyNode *p = pTrack->GetPrevKey(k);
    // The earlier key holds until the next one's time is reached. Before the first delta key there
    // is no earlier one, so that first key shows already.
    const FEKeyNode *shown = p && k->tTime > tTime ? p : k;
    // The cap keeps the copy from reading past the 16 bytes of a key value.
    const uint32_t size = pTrack->ParamSize <= sizeof(FEGenericVal) ? pTrack->ParamSize : sizeof(FEGenericVal);
    memcpy(pOutDataPtr, &shown->Val, size);
}

void FEInterpLinear(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr)
{
    const FEParamType type = pTrack->GetParamType();
    // Bools cannot be blended, so the output is left as it was; the range check also protects the
    // FEKeyTypeSize lookups.
    if (type == PT_Bool || type >= PT_ParamTypeCount)
        return;
    // The base alone is the value here, and the key searches below depend on a delta key being
    // present.
    if (!pTrack->GetFirstDeltaKey())
    {
        memcpy(pOutDataPtr, &pTrack->BaseKey.Val, FEKeyTypeSize[type]);
        return;
    }
    FEKeyPair keys;
    switch (pTrack->GetPlayAction())
    {
        case AT_Loop:
            keys = FEKeysLoop(pTrack, tTime);
            break;
        case AT_PingPong:
            // On the way back time is mirrored: with length 100, time 130 reads as 70.
            if (tTime > pTrack->Length)
                tTime = 2 * static_cast<long>(pTrack->Length) - tTime;
            keys = FEKeysOnce(pTrack, tTime);
            break;
        default:
            keys = FEKeysOnce(pTrack, tTime);
            break;
    }
    const FEGenericVal &base = pTrack->BaseKey.Val;
    // At factors of exactly 0 and 1 the key is combined as it is, which spares integer values the
    // rounding of a blend.
    if (!keys.b || keys.f == 0.0f)
        FECombineKey(type, base, keys.a->Val, pOutDataPtr);
    else if (keys.f == 1.0f)
        FECombineKey(type, base, keys.b->Val, pOutDataPtr);
    else
        FECombineBlend(type, base, keys.a->Val, keys.b->Val, keys.f, pOutDataPtr);
}

void FEKeyInterp(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr)
{
    switch (pTrack->InterpType)
    {
        case IT_None:
            FEInterpNone(pTrack, tTime, pOutDataPtr);
            break;
        case IT_Linear:
        case IT_MoveToLinear:
            FEInterpLinear(pTrack, tTime, pOutDataPtr);
            break;
        default:
            // Spline tracks are never evaluated.
            break;
    }
}

void FEKeyInterpFast(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr)
{
    // Skipping assumes the output still holds the value written earlier; whoever changes the track
    // or that memory has to clear the bit.
    if (pTrack->IsSettled())
        return;
    FEKeyInterp(pTrack, tTime, pOutDataPtr);
    // Without delta keys the value is the base at any time, so one evaluation is enough.
    if (!pTrack->GetFirstDeltaKey())
        pTrack->SetSettled();
}

namespace
{
// The track's place in the object's data block, or null when it would not fit there.
void *FETrackData(FEScript *pScript, unsigned char TrackNum, FEObject *pOutObj, FEKeyTrack **track)
{
    *track = pScript ? pScript->GetTrack(TrackNum) : nullptr;
    // GetTrack gives null for a number past the track count, and the size check comes last because
    // it needs both the track and the object.
    if (!*track || !pOutObj || !pOutObj->pData || !(*track)->FitsData(pOutObj->DataSize))
        return nullptr;
    return pOutObj->pData + (*track)->LongOffset * 4;
}
} // namespace

// Evaluates on every call, whether or not the track is settled.
void FEKeyInterp(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj)
{
    FEKeyTrack *track;
    if (void *out = FETrackData(pScript, TrackNum, pOutObj, &track))
        FEKeyInterp(track, tTime, out);
}

// Forces steps whatever the track's InterpType says; the linear form below likewise forces
// blending.
void FEInterpNone(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj)
{
    FEKeyTrack *track;
    if (void *out = FETrackData(pScript, TrackNum, pOutObj, &track))
        FEInterpNone(track, tTime, out);
}

void FEInterpLinear(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj)
{
    FEKeyTrack *track;
    if (void *out = FETrackData(pScript, TrackNum, pOutObj, &track))
        FEInterpLinear(track, tTime, out);
}
