#include "main/event_queue.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "events/event_registry.h"
#include "host/os_report.h"

unsigned char *EventManager::gMemoryBuffer = nullptr;
unsigned char *EventManager::gCreationPoint = nullptr;
unsigned char *EventManager::gDeletionPoint = nullptr;
Event *EventManager::fgCurrentEvent = nullptr;
int EventManager::gListNesting = 0;
bool EventManager::gNestedDropReported = false;

void *Event::operator new(std::size_t size)
{
    return EventManager::Allocate(size);
}

void Event::operator delete(Event *event, std::destroying_delete_t)
{
    // Read before the destructor ends the object's life.
    unsigned int size = event->fEventSize;
    event->~Event();
    EventManager::Release(size);
}

void EventManager::Init()
{
    if (gMemoryBuffer == nullptr)
        gMemoryBuffer = static_cast<unsigned char *>(bMalloc(kBufferSize, GetVirtualMemoryAllocParams()));
    Reset();
}

void EventManager::Reset()
{
    gCreationPoint = gMemoryBuffer;
    gDeletionPoint = gMemoryBuffer;
    gNestedDropReported = false;
}

void EventManager::Overflow(std::size_t size)
{
    // The buffer is sized for everything created between two drains; past its end lies other
    // memory, so an overflow stops here rather than corrupting it.
    OSPanic(__FILE__, __LINE__, "EventManager: event buffer full: %lu bytes wanted, %ld of %d free\n",
            static_cast<unsigned long>(size), static_cast<long>(gMemoryBuffer + kBufferSize - gCreationPoint),
            kBufferSize);
}

void *EventManager::Allocate(std::size_t size)
{
    if (gMemoryBuffer == nullptr)
        OSPanic(__FILE__, __LINE__, "EventManager: event created before the event buffer exists\n");
    std::size_t rounded = Event::RoundedSize(size);
    if (rounded > static_cast<std::size_t>(gMemoryBuffer + kBufferSize - gCreationPoint))
        Overflow(rounded);
    void *event = gCreationPoint;
    gCreationPoint += rounded;
    return event;
}

void EventManager::Release(unsigned int eventSize)
{
    gDeletionPoint += eventSize;
}

void *EventManager::Embed(Event *owner, const void *object, int size)
{
    // Only the newest event may grow, or the copy would land inside a later event.
    if (reinterpret_cast<unsigned char *>(owner) + owner->fEventSize != gCreationPoint)
        OSPanic(__FILE__, __LINE__, "EventManager: %s embeds a field while not the newest event\n",
                owner->GetEventName());
    std::size_t rounded = Event::RoundedSize(static_cast<std::size_t>(size));
    if (rounded > static_cast<std::size_t>(gMemoryBuffer + kBufferSize - gCreationPoint))
        Overflow(rounded);
    void *copy = gCreationPoint;
    std::memcpy(copy, object, static_cast<std::size_t>(size));
    owner->fEventSize += static_cast<unsigned int>(rounded);
    gCreationPoint += rounded;
    return copy;
}

void EventManager::RunEvents()
{
    // A drain started from inside an event would destroy that event a second time; the outer
    // drain reaches everything the inner one would.
    if (fgCurrentEvent != nullptr)
        return;
    while (EventsQueued())
    {
        fgCurrentEvent = reinterpret_cast<Event *>(gDeletionPoint);
        delete fgCurrentEvent;
        fgCurrentEvent = nullptr;
    }
    Reset();
}

void EventManager::FireEntry(const BRISQ::EventStaticData *entry)
{
    MakeEventCallback make = RegisterEvent::LookupEvent(entry->fEventID);
    if (make)
        make(entry->GetData());
}

bool EventManager::RoomForNestedEntry(const BRISQ::EventStaticData *entry)
{
    // An entry fired by an event (at once or while draining) may belong to a list that fires
    // itself again, directly or round a chain of lists, and every level of such a chain goes on
    // with the rest of its list once the deeper ones return. Past half the buffer, which holds as
    // many events as the console's whole buffer, such entries are dropped, so a cycle in loaded
    // data ends the drain instead of filling the buffer.
    if (fgCurrentEvent == nullptr && gListNesting <= 1)
        return true;
    if (gCreationPoint - gMemoryBuffer <= kBufferSize / 2)
        return true;
    if (!gNestedDropReported)
        bReleasePrintf("EventManager: events fired by an event dropped from event 0x%08X on: %ld of %d bytes used\n",
                       entry->fEventID, static_cast<long>(gCreationPoint - gMemoryBuffer), kBufferSize);
    gNestedDropReported = true;
    return false;
}

void EventManager::FireEventList(const BRISQ::EventList *list, bool)
{
    ++gListNesting;
    for (unsigned int i = 0; i < list->fNumEvents; ++i)
        if (RoomForNestedEntry(list->GetEntry(i)))
            FireEntry(list->GetEntry(i));
    --gListNesting;
}

void EventManager::FireOneEvent(const BRISQ::EventList *list, unsigned int index, bool)
{
    if (index >= list->fNumEvents)
        return;
    ++gListNesting;
    if (RoomForNestedEntry(list->GetEntry(index)))
        FireEntry(list->GetEntry(index));
    --gListNesting;
}

bool EventManager::ListHasEvent(const BRISQ::EventList *list, unsigned int eventId,
                                const BRISQ::EventStaticData **found)
{
    for (unsigned int i = 0; i < list->fNumEvents; ++i)
    {
        const BRISQ::EventStaticData *entry = list->GetEntry(i);
        if (entry->fEventID == eventId)
        {
            if (found)
                *found = entry;
            return true;
        }
    }
    return false;
}
