#pragma once
// The events still waiting in the event buffer, read in place, oldest first.
#include "main/event.h"
#include "main/event_queue.h"

#include <cstring>
#include <vector>

namespace testsupport
{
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
