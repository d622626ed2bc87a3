#pragma once
// Scripts and key tracks: a script is one animation of an object, with a length in ticks (1200 a
// second), a play mode, one track per animated value of the object's data block, timed events and
// an optional script to chain to. A track holds a base value and delta keys ascending by time; a
// track's value at a key is the base combined with the key (summed, or for quaternions the key's
// product with the base), except for step tracks, which show their keys as they are. Scripts
// come from ObjectPool<FEScript, 32>, keys from ObjectPool<FEKeyNode, 256>; both, with the tracks
// and events, belong to their object. Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_pool.h"
#include "ui/fe_types.h"

#include <cstdint>

struct FEObject;

enum FEPlayActions
{
    AT_Once = 0,
    AT_Loop = 1,
    AT_PingPong = 2,
};

enum FEInterpMethod
{
    IT_None = 0, // steps
    IT_Linear = 1,
    IT_Spline = 2, // never evaluated
    IT_MoveToLinear = 3,
    IT_MoveToSpline = 4, // never evaluated
};

// A track's InterpAction: bits 0-6 the play mode, this bit once its value can no longer change.
constexpr uint8_t FE_TRACK_SETTLED = 0x80;
// A script's Flags: the play mode.
constexpr uint32_t FE_SCRIPT_PLAY_MODE_MASK = 0x3;
// The event that moves a package's button focus.
constexpr uint32_t FE_MSG_SET_CURRENT_BUTTON = 0x1B3909AA; // "SET CURRENT BUTTON"

// One value of any FEParamType. The bytes come first, so that {} zeroes all of them.
union FEGenericVal
{
    uint8_t bytes[16];
    int32_t b; // PT_Bool
    int32_t i;
    float f;
    FEVector2 v2;
    FEVector3 v3;
    FEQuaternion q;
    FEColor c;
};
static_assert(sizeof(FEGenericVal) == 16, "a key value is 16 bytes");

struct FEKeyData
{
    long tTime;
    FEGenericVal Val;
};

struct FEKeyNode : public FEMinNode
{
    long tTime = 0;
    FEGenericVal Val{};

    FEKeyNode() = default;
    FEKeyNode(const FEKeyNode &src) : FEMinNode(), tTime(src.tTime), Val(src.Val) {}
    FEKeyNode &operator=(const FEKeyNode &src)
    {
        tTime = src.tTime;
        Val = src.Val;
        return *this;
    }

    static void *operator new(std::size_t) noexcept { return NodePool.AllocSingle(); }
    static void operator delete(void *p) noexcept { NodePool.Release(p); }
    static ObjectPool<FEKeyNode, 256> NodePool;

    FEKeyNode *GetNext() const { return static_cast<FEKeyNode *>(next); }
    FEKeyNode *GetPrev() const { return static_cast<FEKeyNode *>(prev); }
};

struct FEKeyTrack
{
    uint8_t ParamType = 0;    // FEParamType
    uint8_t ParamSize = 0;    // bytes of one value
    uint8_t InterpType = 0;   // FEInterpMethod
    uint8_t InterpAction = 0; // FEPlayActions, and FE_TRACK_SETTLED
    // One word as the files have it: the data-block offset in 32-bit words in the low 8 bits and
    // the length in ticks in the upper 24.
    signed int LongOffset : 8;
    signed int Length : 24;
    FEKeyNode BaseKey;
    FERefList DeltaKeys; // of FEKeyNode, owned or shared with another track

    FEKeyTrack() : LongOffset(0), Length(0) {}
    FEKeyTrack(const FEKeyTrack &) = delete;
    // Copies the type fields, length, offset and base key; refers to the source's keys when its
    // list is a reference, else copies every key.
    FEKeyTrack &operator=(FEKeyTrack &Src);

    FEParamType GetParamType() const { return static_cast<FEParamType>(ParamType); }
    FEPlayActions GetPlayAction() const { return static_cast<FEPlayActions>(InterpAction & 0x7F); }
    bool IsSettled() const { return (InterpAction & FE_TRACK_SETTLED) != 0; }
    void SetSettled() { InterpAction = static_cast<uint8_t>(InterpAction | FE_TRACK_SETTLED); }
    void ClearSettled() { InterpAction = static_cast<uint8_t>(InterpAction & ~FE_TRACK_SETTLED); }
    FEKeyNode *GetFirstDeltaKey() const { return static_cast<FEKeyNode *>(DeltaKeys.GetHead()); }
    FEKeyNode *GetLastDeltaKey() const;
    // Below 0 the base key; else the first delta key not before tTime, else the last delta key,
    // else the base key.
    FEKeyNode *GetKeyAt(long tTime);
    // The first delta key not before tTime, else the last; null without delta keys.
    FEKeyNode *GetDeltaKeyAt(long tTime);
    // The key before k in its list; none for the base key.
    FEKeyNode *GetPrevKey(const FEKeyNode *k) const;
    // Bytes written into a data block: both forms fit the given size at LongOffset. A track that
    // does not fit, or whose type or size is unknown, is never evaluated into the block.
    bool FitsData(uint32_t DataSize) const;
};

struct FEEvent
{
    uint32_t EventID; // message ID
    uint32_t Target;  // 0, -1, -4, -5, -6 or an object GUID of the same package
    uint32_t tTime;   // ticks
};

struct FEEventList
{
    long Count = 0;
    FEEvent *pEvent = nullptr; // owned, ascending by tTime

    FEEventList() = default;
    FEEventList(const FEEventList &) = delete;
    FEEventList &operator=(const FEEventList &src);
    ~FEEventList() { SetCount(0); }
    // Keeps the first min(old, NewCount) events and zero-fills the new ones; 0 frees the array.
    void SetCount(long NewCount);
};

struct FEScript : public FEMinNode
{
    int Length = 0;
    int CurTime = 0;
    uint32_t Flags = 0; // FEPlayActions in bits 0-1
    FEScript *pChainTo = nullptr;
    uint32_t TrackCount = 0;
    FEKeyTrack *pTracks = nullptr; // owned
    FEEventList Events;
    char *pName = nullptr; // owned; may be absent
    uint32_t ID = 0;       // FEHashUpper of the name

    FEScript() = default;
    // Copies name, ID, length, time, flags, events and tracks; with bReference the tracks share
    // the source tracks' keys. The chain target is left null for the object copy to re-link.
    FEScript(FEScript &Src, bool bReference);
    ~FEScript() override;

    static void *operator new(std::size_t) noexcept { return NodePool.AllocSingle(); }
    static void operator delete(void *p) noexcept { NodePool.Release(p); }
    static ObjectPool<FEScript, 32> NodePool;

    FEScript *GetNext() const { return static_cast<FEScript *>(next); }
    FEPlayActions GetPlayAction() const { return static_cast<FEPlayActions>(Flags & FE_SCRIPT_PLAY_MODE_MASK); }
    // Clears tracks, name, ID, length, flags, chain target and track count.
    void Init();
    void SetName(const char *pNewName);
    // Replaces the tracks by Count empty ones.
    void SetTrackCount(long Count);
    // The first track at the data offset of that index, or null.
    FEKeyTrack *FindTrack(FEKeyTrack_Indices TrackIndex) const;
    FEKeyTrack *GetTrack(uint32_t i) const { return i < TrackCount ? &pTracks[i] : nullptr; }
};

// Evaluating tracks into a value. The track forms trust pOutDataPtr to hold the track's value;
// the script-and-object forms check the track against the object's data block first.
void FEKeyInterp(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr);
// As FEKeyInterp, skipping a settled track and settling one without delta keys.
void FEKeyInterpFast(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr);
void FEKeyInterp(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj);

void FEInterpNone(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr);
void FEInterpNone(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj);
void FEInterpLinear(FEKeyTrack *pTrack, long tTime, void *pOutDataPtr);
void FEInterpLinear(FEScript *pScript, unsigned char TrackNum, long tTime, FEObject *pOutObj);

// Blends of two key values a and b by t, combined with the base value pOffset into pDest.
void FELerpInteger(const int *a, const int *b, float t, const int *pOffset, int *pDest);
void FELerpFloat(const float *a, const float *b, float t, const float *pOffset, float *pDest);
void FELerpVector2(const FEVector2 *a, const FEVector2 *b, float t, const FEVector2 *pOffset, FEVector2 *pDest);
void FELerpVector3(const FEVector3 *a, const FEVector3 *b, float t, const FEVector3 *pOffset, FEVector3 *pDest);
void FELerpColor(const FEColor *a, const FEColor *b, float t, const FEColor *pOffset, FEColor *pDest);
// Slerp along the shorter arc, then the product with the base (the blend on the left).
void FELerpQuaternion(const FEQuaternion *a, const FEQuaternion *b, float t, const FEQuaternion *pOffset,
                      FEQuaternion *pDest);
// The slerp of a towards b alone.
FEQuaternion FESlerp(const FEQuaternion &a, const FEQuaternion &b, float t);
