#pragma once
// The circumstances of an event list's firing, handed to the events it creates: a firer clears the
// whole record, fills what it knows and fires; nothing clears it afterwards, so an event made
// later (by a script) sees what the last firer left. Make callbacks read their context fields here
// at the moment they build the event. Main thread only, not locked.
#include "base/umath.h"

class WTrigger;

struct EventDynamicData
{
    UMath::Vector4 fPosition; // w is 1.0 when a world trigger fires
    UMath::Vector4 fVector;
    UMath::Vector4 fVelocity;
    UMath::Vector4 fAngularVelocity;
    WTrigger *fTrigger; // in memory only: a native pointer
    int fTriggerStimulus;
    unsigned int fhSimable;
    unsigned int fhActivity;
    unsigned int fWorldID;
    unsigned int fhModel;
    unsigned int fEventSeqEngine;
    unsigned int fEventSeqSystem;
    unsigned int fEventSeqState;
};

extern EventDynamicData gEventDynamicData;
