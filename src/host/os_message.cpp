/*
 * Senders and receivers share one ring under the scheduler lock and sleep on the same key, the
 * queue's address. Each completed send, jam or receive therefore notifies that key, and a woken
 * thread checks its own condition again.
 */
#include "host/os_message.h"

#include "host/os_internal.h"

namespace
{
bool Full(const OSMessageQueue *queue)
{
    return queue->usedCount >= queue->msgCount;
}

// Waits for room unless flags forbid it; false when there is none.
bool WaitForRoom(OSMessageQueue *queue, s32 flags, std::unique_lock<std::mutex> &lock)
{
    if (!Full(queue))
        return true;
    // A queue of no capacity can never gain room, so even a blocking send fails here, before the
    // modulo by msgCount.
    if (flags != OS_MESSAGE_BLOCK || queue->msgCount <= 0)
        return false;
    HostSchedBlockOn(queue, lock, [queue] { return !Full(queue); });
    return true;
}
} // namespace

void OSInitMessageQueue(OSMessageQueue *queue, OSMessage *msgArray, s32 msgCount)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    queue->msgArray = msgArray;
    // A null array or a negative count gives capacity 0, which Full reports as full.
    queue->msgCount = msgArray && msgCount > 0 ? msgCount : 0;
    queue->firstIndex = 0;
    queue->usedCount = 0;
}

BOOL OSSendMessage(OSMessageQueue *queue, OSMessage msg, s32 flags)
{
    // Declared before the lock, so destroyed after it: woken threads find the scheduler lock
    // released.
    HostSchedWakeups wakeups;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (!WaitForRoom(queue, flags, lock))
        return 0;
    // With msgCount 4, firstIndex 3 and usedCount 2, the free slot is 5 % 4 = 1.
    queue->msgArray[(queue->firstIndex + queue->usedCount) % queue->msgCount] = msg;
    ++queue->usedCount;
    HostSchedNotify(queue);
    return 1;
}

BOOL OSJamMessage(OSMessageQueue *queue, OSMessage msg, s32 flags)
{
    HostSchedWakeups wakeups;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (!WaitForRoom(queue, flags, lock))
        return 0;
    // Adding msgCount first avoids a negative index: 0 of 4 steps back to 3.
    queue->firstIndex = (queue->firstIndex + queue->msgCount - 1) % queue->msgCount;
    queue->msgArray[queue->firstIndex] = msg;
    ++queue->usedCount;
    HostSchedNotify(queue);
    return 1;
}

BOOL OSReceiveMessage(OSMessageQueue *queue, OSMessage *msg, s32 flags)
{
    HostSchedWakeups wakeups;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (queue->usedCount == 0)
    {
        if (flags != OS_MESSAGE_BLOCK)
            return 0;
        HostSchedBlockOn(queue, lock, [queue] { return queue->usedCount > 0; });
    }
    if (msg)
        *msg = queue->msgArray[queue->firstIndex];
    queue->firstIndex = (queue->firstIndex + 1) % queue->msgCount;
    --queue->usedCount;
    HostSchedNotify(queue);
    return 1;
}
