#pragma once
// Event: the base of every event class. An event carries one effect and lives in the event
// manager's first-in-first-out buffer: it is placed at the buffer's creation point by its own
// operator new, and the drain destroys events strictly in creation order, most doing their work
// in their destructor. Events are never deleted by any other code. Main thread only.
#include <cstddef>
#include <cstdint>
#include <new>

class Event
{
  public:
    // The compiled record an event is made from; the class's own parameters follow the id.
    struct StaticData
    {
        unsigned int fEventID;
    };

    static constexpr unsigned int RoundedSize(std::size_t size)
    {
        return static_cast<unsigned int>((size + 15) & ~static_cast<std::size_t>(15));
    }

    // Takes the next size bytes (rounded up to 16) at the buffer's creation point.
    static void *operator new(std::size_t size);
    // Only the drain deletes events: the event is destroyed, then the buffer's deletion point
    // passes the fEventSize it stored, copies kept behind it included.
    static void operator delete(Event *event, std::destroying_delete_t);
    // Only for a constructor that fails, which no event does: the space stays in the buffer.
    static void operator delete(void *, std::size_t) {}

    virtual ~Event() = default;
    virtual const char *GetEventName() const = 0;

    // Bytes the event occupies in the buffer: its class size rounded up to 16 plus every embedded
    // copy.
    unsigned int fEventSize;

  protected:
    // Each class passes its own sizeof.
    explicit Event(std::size_t classSize) : fEventSize(RoundedSize(classSize)) {}
};

namespace BRISQ
{
// One entry of a compiled event list (in the processor's byte order, used in place).
struct EventStaticData
{
    uint32_t fEventID;
    uint32_t fEventSize;
    uint32_t fDataOffset; // from the start of this entry to its Event::StaticData
    uint32_t fPad;

    const Event::StaticData *GetData() const
    {
        return reinterpret_cast<const Event::StaticData *>(reinterpret_cast<const unsigned char *>(this) + fDataOffset);
    }
};
static_assert(sizeof(EventStaticData) == 16, "EventStaticData is 16 bytes");

// A compiled event list: a 16-byte header, then fNumEvents entries.
struct EventList
{
    uint32_t fNumEvents;
    uint32_t fPad[3];

    const EventStaticData *GetEntry(unsigned int index) const
    {
        return reinterpret_cast<const EventStaticData *>(this + 1) + index;
    }
};
static_assert(sizeof(EventList) == 16, "EventList header is 16 bytes");
} // namespace BRISQ
