#pragma once
// The events still waiting in the event buffer, read in place, oldest first.
#include "base/memory_pool.h"
#include "main/event.h"
#include "main/event_queue.h"

#include <cstring>
#include <vector>

namespace testsupport
{
// Gives the event buffer back, dropping what is still queued unrun (the game keeps it for good):
// the next Init takes it again, and an event made before that stops the program.
inline void DropEventBuffer()
{
    if (EventManager::gMemoryBuffer != nullptr)
        bFree(EventManager::gMemoryBuffer);
    EventManager::gMemoryBuffer = nullptr;
    EventManager::gCreationPoint = nullptr;
    EventManager::gDeletionPoint = nullptr;
    EventManager::fgCurrentEvent = nullptr;
}

// The event buffer for one case: taken empty, and given back with whatever is still queued.
struct EventBuffer
{
    EventBuffer() { EventManager::Init(); }
    ~EventBuffer() { DropEventBuffer(); }
    EventBuffer(const EventBuffer &) = delete;
    EventBuffer &operator=(const EventBuffer &) = delete;
};

// The queued events of that name.
inline std::vector<const Event *> QueuedEvents(const char *name)
{
    std::vector<const Event *> found;
    for (unsigned char *p = EventManager::gDeletionPoint; p < EventManager::gCreationPoint;)
    {
        const Event *event = reinterpret_cast<const Event *>(p);
        if (std::strcmp(event->GetEventName(), name) == 0)
            found.push_back(event);
        p += event->fEventSize;
    }
    return found;
}

inline int CountQueuedEvents(const char *name)
{
    return static_cast<int>(QueuedEvents(name).size());
}
} // namespace testsupport
