/*
 * Finds an event class's callbacks by id in two places: the constant catalogue tables first, then
 * one file-local table filled by RegisterEvent constructors. That table keeps each entry twice,
 * sorted by id and in packed-tree order; an insertion changes the sorted copy and then rebuilds
 * the tree copy, which is the one searched. The static RegisterEvent lookups share one pattern:
 * find an index, then test it against the count before using it.
 */
#include "events/event_registry.h"

#include "base/message.h"
#include "base/packed_binary_tree.h"
#include "gameplay/gmessages.h"
#include "host/os_report.h"
#include "main/event_queue.h"

namespace
{
// Constant initialization makes the table ready before any static constructor runs, so
// RegisterEvent objects in other source files can add to it in whatever order they are built.
constinit EventRegistryTable gEventRegistry;
} // namespace

bool EventRegistryTable::Add(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua)
{
    if (mNumEvents >= kMaxEvents)
        return false;
    int at = 0;
    while (at < mNumEvents && mSortedKeys[at] < id)
        ++at;
    if (at < mNumEvents && mSortedKeys[at] == id)
        return false;
    // Shift from the top down, so each entry is copied up before its slot is overwritten. All four
    // arrays move together because they share one index.
    for (int i = mNumEvents; i > at; --i)
    {
        mSortedKeys[i] = mSortedKeys[i - 1];
        mSortedMake[i] = mSortedMake[i - 1];
        mSortedResolve[i] = mSortedResolve[i - 1];
        mSortedLua[i] = mSortedLua[i - 1];
    }
    mSortedKeys[at] = id;
    mSortedMake[at] = make;
    mSortedResolve[at] = resolve;
    mSortedLua[at] = lua;
    ++mNumEvents;
    // An insertion can change the place of every key in the tree, so the whole layout is redone.
    Layout(0, 0);
    return true;
}

// Returns the next sorted entry still to be placed. With sorted keys 10, 20, 30, 40 the recursion
// first fills position 3 with 10, then 1 with 20, 0 with 30 and 2 with 40, giving the key order
// 30, 20, 40, 10.
int EventRegistryTable::Layout(int position, int next)
{
    if (position >= mNumEvents)
        return next;
    next = Layout(2 * position + 1, next);
    mKeyOrder[position] = mSortedKeys[next];
    mMake[position] = mSortedMake[next];
    mResolve[position] = mSortedResolve[next];
    mLua[position] = mSortedLua[next];
    return Layout(2 * position + 2, next + 1);
}

int EventRegistryTable::Find(unsigned int id) const
{
    return static_cast<int>(SearchPackedBinaryTree(static_cast<unsigned int>(mNumEvents), mKeyOrder, id));
}

MakeEventCallback EventRegistryTable::LookupEvent(unsigned int id) const
{
    int i = Find(id);
    // Null means either an unknown id or an entry registered without this callback.
    return i < mNumEvents ? mMake[i] : nullptr;
}

ResolveEventCallback EventRegistryTable::ResolveEvent(unsigned int id) const
{
    int i = Find(id);
    return i < mNumEvents ? mResolve[i] : nullptr;
}

EventLuaBinding EventRegistryTable::GetLuaBinding(unsigned int id) const
{
    int i = Find(id);
    return i < mNumEvents ? mLua[i] : nullptr;
}

int FindCatalogueEvent(unsigned int id)
{
    return static_cast<int>(SearchPackedBinaryTree(kNumEventClasses, gEventKeyOrderTable.data(), id));
}

RegisterEvent::RegisterEvent(unsigned int id, MakeEventCallback make, ResolveEventCallback resolve, EventLuaBinding lua)
{
    // Two classes under one id would make one of them unreachable: keep the first and say so.
    if (FindCatalogueEvent(id) < kNumEventClasses || !gEventRegistry.Add(id, make, resolve, lua))
        OSReport("RegisterEvent: event 0x%08X not registered (duplicate id or table full)\n", id);
}

// A catalogue id answers from the catalogue, null callbacks included; only other ids reach the
// registrations beside it.
MakeEventCallback RegisterEvent::LookupEvent(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    return i < kNumEventClasses ? gMakeEventCallbacks[i] : gEventRegistry.LookupEvent(id);
}

ResolveEventCallback RegisterEvent::ResolveEvent(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    return i < kNumEventClasses ? gResolveEventCallbacks[i] : gEventRegistry.ResolveEvent(id);
}

EventLuaBinding RegisterEvent::GetLuaBinding(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    return i < kNumEventClasses ? gEventLuaBindings[i] : gEventRegistry.GetLuaBinding(id);
}

unsigned int RegisterEvent::StaticDataSize(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    return i < kNumEventClasses ? gEventStaticDataSizes[i] : 0;
}

const char *RegisterEvent::GetEventName(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    return i < kNumEventClasses ? gEventClassNames[i] : nullptr;
}

bool RegisterEvent::IsCodeOnly(unsigned int id)
{
    int i = FindCatalogueEvent(id);
    // The range test must come first: a miss gives an index past the end of the table.
    return i < kNumEventClasses && gEventCodeOnly[i];
}

const EventRegistryTable &RegisterEvent::GetTable()
{
    return gEventRegistry;
}

// Beside the event classes the registry binds the script-visible messages: each class's delivery
// handler on "Gameplay", ID filter on with ID 0 (the post office turns the filters off).
void EventManager::BindMessagesToLua(std::vector<Vexil::_h_HHANDLER__ *> &handles)
{
    const UCrc32 port("Gameplay");
    Vexil::_h_HHANDLER__ *bound[kNumGameplayMessageClasses];
    int count = 0;
#define GMESSAGE_BIND(C, PORTS) bound[count++] = Vexil::Handler(&C::HandleMessage_LuaBinding)._AddToPort(port);
    GMESSAGE_CLASSES(GMESSAGE_BIND)
#undef GMESSAGE_BIND
    handles.reserve(handles.size() + count);
    handles.insert(handles.end(), bound, bound + count);
}
