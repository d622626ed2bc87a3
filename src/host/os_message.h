#pragma once
// Message queues of the console OS: a ring of one-word messages over an array the caller owns.
// Sending with OS_MESSAGE_NOBLOCK never waits (safe from alarm handlers and device callbacks) and
// drops the message when the queue is full; receiving with OS_MESSAGE_BLOCK waits for a message.
#include "host/os_types.h"

typedef void *OSMessage;

constexpr s32 OS_MESSAGE_NOBLOCK = 0;
constexpr s32 OS_MESSAGE_BLOCK = 1;

struct OSMessageQueue
{
    OSMessage *msgArray;
    s32 msgCount;
    s32 firstIndex;
    s32 usedCount;
};

void OSInitMessageQueue(OSMessageQueue *queue, OSMessage *msgArray, s32 msgCount);
// Appends msg; false when the queue is full and flags is OS_MESSAGE_NOBLOCK (the message is dropped).
BOOL OSSendMessage(OSMessageQueue *queue, OSMessage msg, s32 flags);
// Like OSSendMessage, but puts msg in front of the waiting ones.
BOOL OSJamMessage(OSMessageQueue *queue, OSMessage msg, s32 flags);
// Takes the oldest message into *msg (msg may be null); false when the queue is empty and flags
// is OS_MESSAGE_NOBLOCK.
BOOL OSReceiveMessage(OSMessageQueue *queue, OSMessage *msg, s32 flags);
