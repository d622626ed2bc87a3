#pragma once
// Builds UI objects, scripts and tracks in code for the object-model tests, and records the
// messages a package sends to its engine's queue.
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fe_builder
{
struct RecordedMessage
{
    uint32_t MsgID;
    FEObject *pFrom;
    FEPackage *pFromPackage;
    intptr_t Target; // the object's address or an FEMessageTarget
    uint32_t ControlMask;
    bool SentToGame;
};

class RecordingMessageQueue : public FEMessageQueue
{
  public:
    void QueueMessage(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, FEObject *pTo,
                      uint32_t ControlMask) override
    {
        Messages.push_back({MsgID, pFrom, pFromPackage, FEMsgTargetValue(pTo), ControlMask, false});
    }
    void SendMessageToGame(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, uint32_t ControlMask) override
    {
        Messages.push_back({MsgID, pFrom, pFromPackage, FE_MSG_TARGET_GAME, ControlMask, true});
    }
    std::vector<uint32_t> IDs() const
    {
        std::vector<uint32_t> ids;
        for (const RecordedMessage &m : Messages)
            ids.push_back(m.MsgID);
        return ids;
    }

    std::vector<RecordedMessage> Messages;
};

// An object of the class with a data block of dataSize bytes (zero, identity rotation), opaque
// white where the block holds a colour.
template <class T = FEObject>
T *MakeObject(uint32_t dataSize = sizeof(FEObjData))
{
    T *object = new T;
    object->SetDataSize(dataSize);
    if (dataSize >= sizeof(FEColor))
    {
        const FEColor white(0xFFFFFFFFu);
        memcpy(object->pData, &white, sizeof(white));
    }
    return object;
}

// A script of the object with trackCount empty tracks.
inline FEScript *AddScript(FEObject *object, const char *name, int length, FEPlayActions mode, int trackCount = 0)
{
    FEScript *script = new FEScript;
    script->SetName(name);
    script->Length = length;
    script->Flags = mode;
    script->SetTrackCount(trackCount);
    object->Scripts.AddTail(script);
    return script;
}

// Sets up track i of the script for the track index's field of the given type.
inline FEKeyTrack &SetupTrack(FEScript *script, uint32_t i, FEKeyTrack_Indices index, FEParamType type,
                              FEInterpMethod interp, FEPlayActions mode = AT_Once)
{
    FEKeyTrack &track = script->pTracks[i];
    track.ParamType = static_cast<uint8_t>(type);
    track.ParamSize = static_cast<uint8_t>(FEKeyTypeSize[type]);
    track.InterpType = static_cast<uint8_t>(interp);
    track.InterpAction = static_cast<uint8_t>(mode);
    track.LongOffset = FETrackOffsets[index];
    track.Length = script->Length;
    return track;
}

template <class T>
void SetValue(FEGenericVal &val, const T &value)
{
    static_assert(sizeof(T) <= sizeof(FEGenericVal));
    memcpy(&val, &value, sizeof(T));
}

template <class T>
FEKeyNode *AddKey(FEKeyTrack &track, long time, const T &value)
{
    FEKeyNode *key = new FEKeyNode;
    key->tTime = time;
    SetValue(key->Val, value);
    track.DeltaKeys.AddTail(key);
    return key;
}

inline void AddEvent(FEScript *script, uint32_t id, uint32_t target, uint32_t time)
{
    const long n = script->Events.Count;
    script->Events.SetCount(n + 1);
    script->Events.pEvent[n] = {id, target, time};
}

inline FEObjData *Data(const FEObject *object)
{
    return object->GetObjData();
}

inline FEColor Color(int r, int g, int b, int a)
{
    FEColor c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}
} // namespace fe_builder
