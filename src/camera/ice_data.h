#pragma once
// Cinematic camera track data: keys (ICEData, one shot each), tracks of keys (ICETrack), groups of
// tracks by context and handle (ICEGroup), camera shake tracks, and the small Hermite segments
// the cinematic mover interpolates with. Keys, tracks and shake tracks are used in place inside
// their loaded chunks (little-endian on disc, swapped in place at load; their layouts are fixed
// and asserted); the loaders write the list links and the owning group into the records, as
// 32-bit words. Groups live in the cinematic manager's arrays. Main thread only.
// Axes: render space, z up; the key's spaces say what its points are relative to.
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

enum ICEContext
{
    eDCE_NIS = 0,     // in-game cut-scenes
    eDCE_FMV = 1,     // tracks for movie scenes
    eDCE_REPLAY = 2,  // replay categories
    eDCE_GENERIC = 3, // named gameplay moments
    eDCE_NUM_CONTEXTS = 4,
    eDCE_NOCONTEXT = 4,
};

enum eICESpace
{
    eDCE_CAR_SPACE = 0,    // relative to the followed car's frame
    eDCE_WORLD_SPACE = 1,  // absolute
    eDCE_HYBRID_SPACE = 2, // world axes, origin at the car
    eDCE_SCENE_SPACE = 3,  // relative to the playing cut-scene's transform
};

namespace ICE
{
// Three floats, as the key records hold them.
struct Vector3
{
    float x, y, z;
};
static_assert(sizeof(Vector3) == 12, "ICE::Vector3 is 12 bytes");
// Row vectors, translation in row 3.
typedef bMatrix4 Matrix4;

inline bVector3 ToB(const Vector3 &v)
{
    return bVector3(v.x, v.y, v.z);
}
inline Vector3 FromB(const bVector3 &v)
{
    return Vector3{v.x, v.y, v.z};
}
} // namespace ICE

// While set, every eye and look point read from a key has its y negated (a mirrored replay shot).
extern bool bMirrorICEData;

// One key: the shot from its fParameter to the next key's. Pairs hold the value at the key's
// start (index 0) and end (index 1).
struct ICEData
{
    uint8_t nType;              // 0: no tangent continuation; as a first key, no replay choice
    uint8_t bSmooth;            // bit 0: blend with the live camera; bit 1: smooth exit
    uint8_t bCubicEye;          // eye, roll and field of view follow the cubic; 0 = linear
    uint8_t bCubicLook;         // look-at point follows the cubic
    uint8_t nSpaceEye;          // eICESpace
    uint8_t nSpaceLook;         // eICESpace
    uint8_t bConstrainToCars;   // keep clear of cars
    uint8_t bConstrainToWorld;  // keep clear of world geometry
    uint8_t bIgnoreOrientation; // car space uses the orientation captured at the cut
    uint8_t bCarSpaceLag;       // acceleration lag (and, generic context, a lagging car frame)
    uint8_t nOverlay;           // front-end overlay shown during the key
    uint8_t pad0;
    uint32_t nShakeType; // bStringHash of a shake track's name; 0 = procedural noise
    float fParameter;    // start of the key on the track's parameter axis, 0..1
    float fTangentLength[2];
    ICE::Vector3 vEye[2];
    ICE::Vector3 vLook[2];
    float fDutch[2];          // roll about the view axis, turns
    float fLens[2];           // focal length, mm
    float fNearClip[2];       // metres
    float fNoiseAmplitude[2]; // noise or shake amplitude
    float fNoiseFrequency[2];
    float fFocalDistance[2]; // metres
    uint8_t fAperture[2];    // index into the f-stop sequence; 37 and above: no depth of field
    uint8_t fLetterbox[2];   // x 0.00125 gives the bar height
    uint8_t fSimSpeed[2];    // percent, clamped to 100
    uint8_t pad1[2];

    void PlatEndianSwap();
    // The eye (look) point of that end, mirrored while bMirrorICEData is set; scene-space points
    // get the manager's elevation fix.
    void GetEye(int end, ICE::Vector3 *out) const;
    void GetLook(int end, ICE::Vector3 *out) const;
    void GetEye(int end, bVector3 &out) const
    {
        ICE::Vector3 v;
        GetEye(end, &v);
        out = ICE::ToB(v);
    }
};
static_assert(sizeof(ICEData) == 132, "ICEData is 132 bytes");

struct ICEGroup;
struct ICEShakeGroup;

// A track: a 40-byte header followed by its keys, in increasing fParameter.
struct ICETrack
{
    bPtr32<ICETrack> next; // list links, written at load
    bPtr32<ICETrack> prev;
    bPtr32<ICEGroup> Group; // owning group, written at load
    float Start;            // manager clock (s) when started; replay and generic tracks
    float Length;           // s; replay, movie and generic contexts
    int16_t NumKeys;
    uint8_t Allocated; // non-zero: made at run time (bMalloc) and freed on unload
    char Name[17];     // cut-scene tracks are named "Track %d"

    ICEData *GetKeys() { return reinterpret_cast<ICEData *>(this + 1); }
    const ICEData *GetKeys() const { return reinterpret_cast<const ICEData *>(this + 1); }
    ICEData *GetKey(int index) { return index >= 0 && index < NumKeys ? GetKeys() + index : nullptr; }
    // Bytes of the record with its keys: where the next track of its group begins.
    int GetRecordSize() const { return static_cast<int>(sizeof(ICETrack)) + static_cast<int>(sizeof(ICEData)) * NumKeys; }

    void PlatEndianSwap();
    int GetContext() const;
    // The last key whose fParameter is at most p; the last key past its start or with fewer than
    // two keys; 0 before key 1.
    int GetKeyNumber(float p) const;
    // The track's parameter now (0..1 for live tracks; see the manager's clock and scene).
    float GetParameter() const;
    // The key at the present parameter, or null when it lies outside 0..1; the outputs (each
    // optional) get the parameter and the key's start and end.
    ICEData *GetCameraData(float *keyStart, float *keyEnd, float *parameter);
};
static_assert(sizeof(ICETrack) == 40, "ICETrack header is 40 bytes");

// A null-terminated doubly linked list threaded through the records' own 32-bit links.
template <typename T>
struct ICETrackList
{
    T *Head = nullptr;
    T *Tail = nullptr;

    void AddTail(T *t)
    {
        t->next = nullptr;
        t->prev = Tail;
        if (Tail != nullptr)
            Tail->next = t;
        else
            Head = t;
        Tail = t;
    }
    void Remove(T *t)
    {
        T *n = t->next;
        T *p = t->prev;
        if (p != nullptr)
            p->next = n;
        else
            Head = n;
        if (n != nullptr)
            n->prev = p;
        else
            Tail = p;
        t->next = nullptr;
        t->prev = nullptr;
    }
};

struct ICEGroup
{
    uint32_t Handle = 0; // scene hash (cut-scene, movie) or bStringHash of a name
    int Context = eDCE_NOCONTEXT;
    int NumTracks = 0;
    ICETrackList<ICETrack> TrackList;

    ICETrack *GetTrack(int index);
    ICETrack *GetTrack(const char *name);
    // Unlinks every track that lies in [begin, end) (the memory of a chunk going away).
    void UnlinkTracksIn(const void *begin, const void *end);
    // Unlinks and frees every run-time track.
    void FlushAllocatedTracks();
};

// One shake sample: the vector part of a rotation quaternion and a position offset.
struct ICEShakeData
{
    ICE::Vector3 q;
    ICE::Vector3 p;
    void PlatEndianSwap();
};
static_assert(sizeof(ICEShakeData) == 24, "ICEShakeData is 24 bytes");

struct ICEShakeTrack
{
    bPtr32<ICEShakeTrack> next;
    bPtr32<ICEShakeTrack> prev;
    bPtr32<ICEShakeGroup> Group;
    int16_t NumKeys;
    uint8_t Allocated;
    char Name[17];

    ICEShakeData *GetKeys() { return reinterpret_cast<ICEShakeData *>(this + 1); }
    int GetRecordSize() const
    {
        return static_cast<int>(sizeof(ICEShakeTrack)) + static_cast<int>(sizeof(ICEShakeData)) * NumKeys;
    }
    void PlatEndianSwap();
};
static_assert(sizeof(ICEShakeTrack) == 32, "ICEShakeTrack header is 32 bytes");

struct ICEShakeGroup
{
    int NumTracks = 0;
    ICETrackList<ICEShakeTrack> TrackList;

    ICEShakeTrack *GetTrack(int index);
    void UnlinkTracksIn(const void *begin, const void *end);
    void FlushAllocatedTracks();
};

namespace ICE
{
// The two ends share their space and eye and look points within 0.001 (and the same key type).
bool KeysSharedSpace(const ICEData *a, int endA, const ICEData *b, int endB);
// ... and also tangent, roll and lens: one continuous move; otherwise the boundary is a cut.
bool KeysShared(const ICEData *a, int endA, const ICEData *b, int endB);

// A one-dimensional Hermite segment from (Val, dVal) to (ValDesired, dValDesired) over t in
// 0..1 (derivatives per unit of t), lasting duration seconds when advanced by time.
struct Cubic1D
{
    float Val = 0.0f;
    float dVal = 0.0f;
    float ValDesired = 0.0f;
    float dValDesired = 0.0f;
    float Coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float time = 0.0f;
    float duration = 1.0f; // s
    short state = 0;       // 0 at rest, 1 travelling, 2 a new target pending
    short flags = 0;       // non-zero: re-plan on every update

    Cubic1D() = default;
    Cubic1D(float d, short f) : duration(d), flags(f) {}

    void MakeCoeffs();
    float GetVal(float t) const;
    float GetdVal(float t) const;
    float GetddVal(float t) const;
    float GetValDesired() const { return ValDesired; }
    float GetDerivative(float seconds) const;
    float GetSecondDerivative(float seconds) const;
    void ClampDerivative(float max);
    void ClampSecondDerivative(float max);
    void Update(float dt, float maxDerivative, float maxSecondDerivative);
};

struct Cubic3D
{
    Cubic1D x, y, z;

    Cubic3D() = default;
    Cubic3D(float d, short f) : x(d, f), y(d, f), z(d, f) {}

    void SetVal(const Vector3 &v);
    void SetdVal(const Vector3 &v);
    void SetValDesired(const Vector3 &v);
    void SetdValDesired(const Vector3 &v);
    Vector3 GetVal() const { return Vector3{x.Val, y.Val, z.Val}; }
    Vector3 GetdVal() const { return Vector3{x.dVal, y.dVal, z.dVal}; }
    void GetVal(Vector3 *out, float t) const;
    Vector3 GetValDesired() const { return Vector3{x.ValDesired, y.ValDesired, z.ValDesired}; }
    void MakeCoeffs()
    {
        x.MakeCoeffs();
        y.MakeCoeffs();
        z.MakeCoeffs();
    }
    void Update(float dt, float maxDerivative, float maxSecondDerivative);
};
} // namespace ICE
