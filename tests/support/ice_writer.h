#pragma once
// Builds cinematic camera chunks as on disc, little-endian field by field: camera sets (one
// container of context id 0x8003B200 + context, one sub-chunk per group: handle, track count,
// then 40-byte track headers each followed by its 132-byte keys) and camera shakes (0x0003B211:
// track count, then 32-byte headers each followed by 24-byte samples). Counts can be overridden to
// build broken chunks. Header-only, so the fuzz seeds can use it.
#include "camera/ice_data.h"
#include "support/chunk_writer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
struct IceTrackDesc
{
    std::string name;
    float start = 0.0f;
    float length = 0.0f;
    uint8_t allocated = 0;
    std::vector<ICEData> keys;
    int numKeys = -1; // written in place of keys.size() when not negative
};

struct IceGroupDesc
{
    uint32_t handle = 0;
    std::vector<IceTrackDesc> tracks;
    int64_t count = -1; // written in place of tracks.size() when not negative
};

struct IceShakeTrackDesc
{
    std::string name;
    std::vector<ICEShakeData> samples;
    int numKeys = -1;
};

// A key with every field zero but its parameter, spaces and points.
inline ICEData IceKey(float parameter, const ICE::Vector3 &eye0, const ICE::Vector3 &eye1, const ICE::Vector3 &look0,
                      const ICE::Vector3 &look1, uint8_t space = eDCE_WORLD_SPACE)
{
    ICEData k;
    memset(&k, 0, sizeof(k));
    k.nType = 1;
    k.nSpaceEye = space;
    k.nSpaceLook = space;
    k.fParameter = parameter;
    k.vEye[0] = eye0;
    k.vEye[1] = eye1;
    k.vLook[0] = look0;
    k.vLook[1] = look1;
    k.fLens[0] = k.fLens[1] = 35.0f;
    k.fNearClip[0] = k.fNearClip[1] = 0.5f;
    k.fAperture[0] = k.fAperture[1] = 37;
    k.fSimSpeed[0] = k.fSimSpeed[1] = 100;
    return k;
}

inline void WriteIceName(ChunkWriter &w, const std::string &name)
{
    char field[17] = {};
    strncpy(field, name.c_str(), sizeof(field) - 1);
    w.Bytes(field, sizeof(field));
}

inline void WriteIceVector(ChunkWriter &w, const ICE::Vector3 &v)
{
    w.Float(v.x).Float(v.y).Float(v.z);
}

inline void WriteIceKey(ChunkWriter &w, const ICEData &k)
{
    w.Byte(k.nType).Byte(k.bSmooth).Byte(k.bCubicEye).Byte(k.bCubicLook);
    w.Byte(k.nSpaceEye).Byte(k.nSpaceLook).Byte(k.bConstrainToCars).Byte(k.bConstrainToWorld);
    w.Byte(k.bIgnoreOrientation).Byte(k.bCarSpaceLag).Byte(k.nOverlay).Byte(0);
    w.Word(k.nShakeType).Float(k.fParameter);
    w.Float(k.fTangentLength[0]).Float(k.fTangentLength[1]);
    for (int i = 0; i < 2; ++i)
        WriteIceVector(w, k.vEye[i]);
    for (int i = 0; i < 2; ++i)
        WriteIceVector(w, k.vLook[i]);
    for (const float *pair : {k.fDutch, k.fLens, k.fNearClip, k.fNoiseAmplitude, k.fNoiseFrequency, k.fFocalDistance})
        w.Float(pair[0]).Float(pair[1]);
    w.Byte(k.fAperture[0]).Byte(k.fAperture[1]).Byte(k.fLetterbox[0]).Byte(k.fLetterbox[1]);
    w.Byte(k.fSimSpeed[0]).Byte(k.fSimSpeed[1]).Byte(0).Byte(0);
}

inline void WriteIceTrack(ChunkWriter &w, const IceTrackDesc &t)
{
    w.Word(0).Word(0).Word(0); // next, prev, group: written at load
    w.Float(t.start).Float(t.length);
    w.Half(static_cast<uint16_t>(t.numKeys >= 0 ? t.numKeys : static_cast<int>(t.keys.size())));
    w.Byte(t.allocated);
    WriteIceName(w, t.name);
    for (const ICEData &k : t.keys)
        WriteIceKey(w, k);
}

// context: 0 cut-scene, 1 movie, 2 replay, 3 generic.
inline std::vector<uint8_t> IceCameraSetChunk(int context, const std::vector<IceGroupDesc> &groups)
{
    ChunkWriter w;
    w.Begin(0x8003B200u + static_cast<uint32_t>(context));
    for (const IceGroupDesc &g : groups)
    {
        w.Begin(0x0003B210u);
        w.Word(g.handle);
        w.Word(static_cast<uint32_t>(g.count >= 0 ? g.count : static_cast<int64_t>(g.tracks.size())));
        for (const IceTrackDesc &t : g.tracks)
            WriteIceTrack(w, t);
        w.End();
    }
    w.End();
    return w.Bytes();
}

inline std::vector<uint8_t> IceShakeChunk(const std::vector<IceShakeTrackDesc> &tracks)
{
    ChunkWriter w;
    w.Begin(0x0003B211u);
    w.Word(static_cast<uint32_t>(tracks.size()));
    for (const IceShakeTrackDesc &t : tracks)
    {
        w.Word(0).Word(0).Word(0);
        w.Half(static_cast<uint16_t>(t.numKeys >= 0 ? t.numKeys : static_cast<int>(t.samples.size())));
        w.Byte(0);
        WriteIceName(w, t.name);
        for (const ICEShakeData &s : t.samples)
        {
            WriteIceVector(w, s.q);
            WriteIceVector(w, s.p);
        }
    }
    w.End();
    return w.Bytes();
}
} // namespace testsupport
