#pragma once
// RegisterEvent: finds the generated callbacks of an event class by its 32-bit id (the
// stringhash32 of the class name). Each class registers itself once, at static construction,
// with a RegisterEvent object; lookups search the key table laid out as a packed binary tree
// (sorted ids placed breadth first, children of entry i at 2i+1 and 2i+2), so a lookup costs at
// most one comparison per tree level and allocates nothing. Registration runs before main and
// lookups on the main thread only.
class Event;
class UGroup;
struct lua_State;

// Builds the event from its static-data record (and the firing context) in the event buffer.
using MakeEventCallback = Event *(*)(const void *staticData);
// Resolves the record's tag references in place against the group that holds it.
using ResolveEventCallback = void (*)(void *staticData, const UGroup *group);
// Builds the event from a script call.
using EventLuaBinding = int (*)(lua_State *L);

// The registry's four tables, indexed alike; the key table is in packed-tree order.
class EventRegistryTable
{
  public:
    // The catalogue's 161 classes and room for classes added beside them.
    static constexpr int kMaxEvents = 255;

    // False, and the table unchanged, for an id already present or a full table.
    bool Add(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua);
    // Index of the id in the key table, or a value of Count() or more for a miss.
    int Find(unsigned int id) const;
    int Count() const { return mNumEvents; }
    unsigned int KeyAt(int index) const { return gEventKeyOrderTable[index]; }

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
    unsigned int gEventKeyOrderTable[kMaxEvents] = {};
    MakeEventCallback gMakeEventCallbacks[kMaxEvents] = {};
    ResolveEventCallback gResolveEventCallbacks[kMaxEvents] = {};
    EventLuaBinding gEventLuaBindings[kMaxEvents] = {};
};

class RegisterEvent
{
  public:
    // Registers one event class; a static object of this type in the class's file does it.
    RegisterEvent(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua);

    static MakeEventCallback LookupEvent(unsigned int id);
    static ResolveEventCallback ResolveEvent(unsigned int id);
    static EventLuaBinding GetLuaBinding(unsigned int id);
    static const EventRegistryTable &GetTable();
};
