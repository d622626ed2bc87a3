#pragma once
// EventManager: the program-wide first-in-first-out event buffer and its drain. The buffer is
// taken once at start-up from the virtual-memory pool; events are placed at the
// creation point and run, in creation order, by RunEvents, which also runs the events created
// while it drains and then rewinds both cursors to the buffer's start. An event that would pass
// the buffer's end stops the program with a message instead of writing past it; a list fired by
// an event is dropped instead once the buffer is half full. Main thread only.
#include "main/event.h"

#include <cstring>
#include <vector>

namespace BRISQ
{
struct EventList;
struct EventStaticData;
} // namespace BRISQ
namespace Vexil
{
struct _h_HHANDLER__;
}

// Bytes an embedded copy of the object takes: text with its terminating zero. Other embedded
// types (messages) add their own overload beside the type.
inline int GetEmbeddedObjectSize(const char *text)
{
    return static_cast<int>(std::strlen(text)) + 1;
}

class EventManager
{
  public:
    // Twice the console's 0x4000 bytes: events carry 8-byte pointers here (a collision event
    // takes 176 bytes), so the same number of events a step needs twice the room.
    static constexpr int kBufferSize = 0x8000;

    // Takes the buffer on the first call; every call resets the cursors.
    static void Init();
    static void Reset();
    static bool EventsQueued() { return gDeletionPoint < gCreationPoint; }
    static void RunEvents();

    // Copies the object right behind owner, which must be the newest event in the buffer, and
    // grows owner's fEventSize by the copy's rounded size; null gives null and changes nothing.
    template <typename T>
    static T *EmbedField(Event *owner, const T *object)
    {
        if (object == nullptr)
            return nullptr;
        int size = GetEmbeddedObjectSize(object);
        void *copy = Embed(owner, object, size);
        return static_cast<T *>(copy);
    }

    // Create the events of a compiled list by id; ids the registry does not know are skipped.
    // The bool has no effect.
    static void FireEventList(const BRISQ::EventList *list, bool);
    static void FireOneEvent(const BRISQ::EventList *list, unsigned int index, bool);
    // The first entry with the id; stored in found when found is not null.
    static bool ListHasEvent(const BRISQ::EventList *list, unsigned int eventId, const BRISQ::EventStaticData **found);
    // Installs the script delivery handler of every script-visible message class on "Gameplay"
    // and appends their handles, in order of registration (event registry).
    static void BindMessagesToLua(std::vector<Vexil::_h_HHANDLER__ *> &handles);

    // Placement of one event of size bytes (rounded up to 16) at the creation point.
    static void *Allocate(std::size_t size);
    static void Release(unsigned int eventSize);

    static unsigned char *gMemoryBuffer;
    static unsigned char *gCreationPoint;
    static unsigned char *gDeletionPoint;
    static Event *fgCurrentEvent;

  private:
    static void *Embed(Event *owner, const void *object, int size);
    static void FireEntry(const BRISQ::EventStaticData *entry);
    // False, with one report a drain, when an entry fired by another event would grow a buffer
    // already half full.
    static bool RoomForNestedEntry(const BRISQ::EventStaticData *entry);
    // Lists being fired now, one inside another when an event fires a list at once.
    static int gListNesting;
    static bool gNestedDropReported;
    [[noreturn]] static void Overflow(std::size_t size);
};
