#pragma once
// RegisterEvent: finds the generated callbacks of an event class by its 32-bit id (the
// stringhash32 of the class name). The catalogue's classes are constant tables, built at
// compile time from the catalogue table (events/event_catalogue.h): the key table laid out as a
// packed binary tree (sorted ids placed breadth first, children of entry i at 2i+1 and 2i+2), so a
// lookup costs at most one comparison per tree level and allocates nothing. Classes outside the
// catalogue register beside it at static construction with a RegisterEvent object; an id the
// catalogue holds is never registered again. Lookups on the main thread only.
#include <array>

class Event;
class UGroup;
struct lua_State;

// Builds the event from its static-data record (and the firing context) in the event buffer.
using MakeEventCallback = Event *(*)(const void *staticData);
// Resolves the record's tag references in place against the group that holds it.
using ResolveEventCallback = void (*)(void *staticData, const UGroup *group);
// Builds the event from a script call.
using EventLuaBinding = int (*)(lua_State *L);

// The catalogue: every event class of the game.
constexpr int kNumEventClasses = 161;
// The catalogue's constant tables, indexed alike; the key table is in packed-tree order and a
// class without a callback has null in that table. Beside the callbacks: each class's static-data
// size (its record's id included), its name, and whether its record holds a pointer that only code
// can give, for checking compiled records at load.
extern const std::array<unsigned int, kNumEventClasses> gEventKeyOrderTable;
extern const std::array<MakeEventCallback, kNumEventClasses> gMakeEventCallbacks;
extern const std::array<ResolveEventCallback, kNumEventClasses> gResolveEventCallbacks;
extern const std::array<EventLuaBinding, kNumEventClasses> gEventLuaBindings;
extern const std::array<unsigned int, kNumEventClasses> gEventStaticDataSizes;
extern const std::array<const char *, kNumEventClasses> gEventClassNames;
extern const std::array<bool, kNumEventClasses> gEventCodeOnly;
// Index of the id in the catalogue's key table, or kNumEventClasses or more for a miss.
int FindCatalogueEvent(unsigned int id);

// The registrations beside the catalogue, in the same form (callbacks only).
class EventRegistryTable
{
  public:
    static constexpr int kMaxEvents = 255;

    // False, and the table unchanged, for an id already present or a full table.
    bool Add(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua);
    // Index of the id in the key table, or a value of Count() or more for a miss.
    int Find(unsigned int id) const;
    int Count() const { return mNumEvents; }
    unsigned int KeyAt(int index) const { return mKeyOrder[index]; }

    MakeEventCallback LookupEvent(unsigned int id) const;
    ResolveEventCallback ResolveEvent(unsigned int id) const;
    EventLuaBinding GetLuaBinding(unsigned int id) const;

  private:
    // Places the sorted entries in tree order: an in-order walk of the tree's positions takes
    // them in ascending order.
    int Layout(int position, int next);

    int mNumEvents = 0;
    // The same entries sorted ascending (unsigned); the source of the layout.
    unsigned int mSortedKeys[kMaxEvents] = {};
    MakeEventCallback mSortedMake[kMaxEvents] = {};
    ResolveEventCallback mSortedResolve[kMaxEvents] = {};
    EventLuaBinding mSortedLua[kMaxEvents] = {};
    unsigned int mKeyOrder[kMaxEvents] = {};
    MakeEventCallback mMake[kMaxEvents] = {};
    ResolveEventCallback mResolve[kMaxEvents] = {};
    EventLuaBinding mLua[kMaxEvents] = {};
};

class RegisterEvent
{
  public:
    // Registers one event class outside the catalogue; a static object of this type in the class's
    // file does it. An id of the catalogue or one registered already is refused and reported.
    RegisterEvent(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua);

    static MakeEventCallback LookupEvent(unsigned int id);
    static ResolveEventCallback ResolveEvent(unsigned int id);
    static EventLuaBinding GetLuaBinding(unsigned int id);
    // Bytes a compiled record of the class must hold, its id included; 0 when the catalogue does
    // not hold the class (a registration beside it gives no size).
    static unsigned int StaticDataSize(unsigned int id);
    // The class's name, or null outside the catalogue.
    static const char *GetEventName(unsigned int id);
    // True when the class's record holds a pointer that only code can give, so loaded data never
    // holds one; false outside the catalogue.
    static bool IsCodeOnly(unsigned int id);
    // The registrations beside the catalogue.
    static const EventRegistryTable &GetTable();
};
