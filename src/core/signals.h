#pragma once
// One-slot wake-up signals. A set signal holds one wake-up: setting it again before a wait takes
// it changes nothing. SIGNAL_set never blocks and is safe from alarm handlers; SIGNAL_wait only
// from a thread. The user owns the record between SIGNAL_create and SIGNAL_destroy.
#include "host/os_message.h"

struct GCSIGNAL
{
    u32 signature; // not used
    OSMessageQueue MsgQ;
    OSMessage Msg; // the queue's one slot
};
typedef GCSIGNAL SIGNAL;

void SIGNAL_create(SIGNAL *signal);
void SIGNAL_set(SIGNAL *signal);
void SIGNAL_wait(SIGNAL *signal);
// Overwrites the record with 0xDEADBEEF so that later use is evident.
void SIGNAL_destroy(SIGNAL *signal);
