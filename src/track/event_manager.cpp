/*
 * Queues small event records and passes them to registered callbacks. emTriggerEventsInSection
 * finds the trigger spheres holding a point through the section's tree and queues events for them;
 * emAddEvent appends to whichever list CurrentEventQueue names. emProcessAllEvents drains the
 * master list through HandleEvent and then frees or requeues the events. Records come from two
 * slot pools, so emEventManagerInit has to run first, and list membership, pool slots and the
 * counts in EventManagerStats have to change together.
 */
#include "track/event_manager.h"

#include "base/bprintf.h"
#include "base/bvector.h"
#include "base/slot_pool.h"
#include "main/volume_tree.h"
#include "track/event_trigger_pack.h"

#include <cstring>

bTList<emEventHandler> EventHandlerList;
bTList<emEvent> MasterEventQueue;
// Where emAddEvent appends; it leaves the master only while emProcessAllEvents runs.
bTList<emEvent> *CurrentEventQueue = &MasterEventQueue;
emEvent *CurrentlyHandlingEvent = nullptr;
emEvent *TriggerEventArray[kMaxTriggerEvents + 1];
emEventManagerStats EventManagerStats;

namespace
{
SlotPool *EventSlotPool = nullptr;
SlotPool *EventHandlerSlotPool = nullptr;

emEventHandler *FindHandler(emEventHandlerFunction function)
{
    // The walk stays on list nodes: the list's head is no handler, so it is never cast to one.
    const bList &list = EventHandlerList;
    for (bNode *n = list.GetHead(); !list.EndOfList(n); n = n->GetNext())
        if (static_cast<emEventHandler *>(n)->HandlerFunction == function)
            return static_cast<emEventHandler *>(n);
    return nullptr;
}

void FreeEvent(emEvent *event)
{
    // Unlinked first, while the slot still belongs to the event; the event must therefore be on a
    // list.
    event->Remove();
    bFree(EventSlotPool, event);
    --EventManagerStats.NumEvents;
}

void FreeAllEvents(bTList<emEvent> &queue)
{
    while (!queue.IsEmpty())
        FreeEvent(queue.GetHead());
}

void HandleEvent(emEvent *event)
{
    CurrentlyHandlingEvent = event;
    // A handler may remove itself; the next one is taken first.
    const bList &list = EventHandlerList;
    bNode *next = nullptr;
    for (bNode *n = list.GetHead(); !list.EndOfList(n); n = next)
    {
        next = n->GetNext();
        emEventHandler *h = static_cast<emEventHandler *>(n);
        // Event 65543 is 0x10007, so a handler with mask 0x10000 gets it and one with 0x20000 does
        // not.
        if ((h->StreamMask & event->ID) == 0)
            continue;
        const unsigned int start = bGetTicker();
        h->HandlerFunction(event);
        h->TotalTime += bGetTickerDifference(start);
    }
    CurrentlyHandlingEvent = nullptr;
}

// The leaf of the section's tree holding the point, or null.
vAABB *LeafAt(EventTriggerPack *pack, const bVector3 &p)
{
    vAABBTree *tree = pack->EventTree;
    if (tree == nullptr)
        return nullptr;
    vAABB *leaf = tree->QueryLeaf(p.x, p.y, p.z);
    // A leaf carries a negative count: -3 stands for three trigger indices.
    return leaf != nullptr && leaf->NumChildren < 0 ? leaf : nullptr;
}

// Strictly inside: a point on the surface does not fire.
bool InsideSphere(const EventTrigger &t, const bVector3 &p)
{
    const float dx = p.x - t.PositionX;
    const float dy = p.y - t.PositionY;
    const float dz = p.z - t.PositionZ;
    // Compares squares, which needs no root: at offset (3, 4, 0) with radius 5, 25 < 25 fails.
    return dx * dx + dy * dy + dz * dz < t.Radius * t.Radius;
}
} // namespace

void emEventManagerInit()
{
    if (EventSlotPool == nullptr)
        EventSlotPool = bNewSlotPool(sizeof(emEvent), kMaxEvents, "EventSlotPool", 0);
    if (EventHandlerSlotPool == nullptr)
        EventHandlerSlotPool = bNewSlotPool(sizeof(emEventHandler), kMaxEventHandlers, "EventHandlerSlotPool", 0);
}

void emEventManagerShutdown()
{
    if (EventSlotPool != nullptr)
    {
        // Events go back to their slots before the pool that holds them is deleted.
        FreeAllEvents(MasterEventQueue);
        if (CurrentEventQueue != &MasterEventQueue)
            FreeAllEvents(*CurrentEventQueue);
        bDeleteSlotPool(EventSlotPool);
        EventSlotPool = nullptr;
    }
    if (EventHandlerSlotPool != nullptr)
    {
        while (!EventHandlerList.IsEmpty())
        {
            emEventHandler *h = EventHandlerList.RemoveHead();
            bFree(EventHandlerSlotPool, h);
        }
        bDeleteSlotPool(EventHandlerSlotPool);
        EventHandlerSlotPool = nullptr;
    }
    CurrentEventQueue = &MasterEventQueue;
    CurrentlyHandlingEvent = nullptr;
    std::memset(TriggerEventArray, 0, sizeof(TriggerEventArray));
    EventManagerStats = emEventManagerStats{};
}

bool emAddHandler(emEventHandlerFunction function, uint32_t streamMask)
{
    if (function == nullptr || streamMask == 0)
        return false;
    if (emEventHandler *h = FindHandler(function))
    {
        ++h->ReferenceCount;
        return true;
    }
    // The pool is fixed at its size: a full one refuses.
    if (EventHandlerSlotPool == nullptr || bIsSlotPoolFull(EventHandlerSlotPool))
        return false;
    emEventHandler *h = static_cast<emEventHandler *>(bOMalloc(EventHandlerSlotPool));
    if (h == nullptr)
        return false;
    h->HandlerFunction = function;
    h->StreamMask = streamMask;
    h->ReferenceCount = 1;
    h->TotalTime = 0.0f;
    EventHandlerList.AddTail(h);
    if (++EventManagerStats.NumEventHandlers > EventManagerStats.EventHandlersHighWaterMark)
        EventManagerStats.EventHandlersHighWaterMark = EventManagerStats.NumEventHandlers;
    return true;
}

void emRemoveHandler(emEventHandlerFunction function)
{
    emEventHandler *h = FindHandler(function);
    // An unknown function is ignored. After two adds the first removal only lowers the count to 1.
    if (h == nullptr || --h->ReferenceCount > 0)
        return;
    h->Remove();
    bFree(EventHandlerSlotPool, h);
    --EventManagerStats.NumEventHandlers;
}

emEvent *emAddEvent(uint32_t id)
{
    if (EventSlotPool == nullptr || bIsSlotPoolFull(EventSlotPool))
        return nullptr;
    emEvent *event = static_cast<emEvent *>(bOMalloc(EventSlotPool));
    if (event == nullptr)
        return nullptr;
    // Clears the links and ReferenceCount too, so it has to come before AddTail; with the count
    // left at 0 the event is freed after one pass over the handlers.
    std::memset(static_cast<void *>(event), 0, sizeof(*event));
    event->ID = id;
    CurrentEventQueue->AddTail(event);
    if (++EventManagerStats.NumEvents > EventManagerStats.EventQueueHighWaterMark)
        EventManagerStats.EventQueueHighWaterMark = EventManagerStats.NumEvents;
    return event;
}

void emProcessAllEvents()
{
    const unsigned int start = bGetTicker();
    // Collects events the handlers add, so the loop below ends even if a handler adds one on each
    // call.
    bTList<emEvent> madeNow;
    // Holds events to keep; put straight back on the master they would be handled again in this
    // same call.
    bTList<emEvent> kept;
    CurrentEventQueue = &madeNow;
    while (!MasterEventQueue.IsEmpty())
    {
        emEvent *event = MasterEventQueue.GetHead();
        HandleEvent(event);
        if (event->ReferenceCount != 0)
        {
            event->Remove();
            kept.AddTail(event);
        }
        else
            FreeEvent(event);
    }
    // If A is kept, B is freed and A's handler made C, the next call sees A and then C.
    while (!kept.IsEmpty())
        MasterEventQueue.AddTail(kept.RemoveHead());
    while (!madeNow.IsEmpty())
        MasterEventQueue.AddTail(madeNow.RemoveHead());
    // madeNow ends with this function, so the pointer must return to the master before that.
    CurrentEventQueue = &MasterEventQueue;
    EventManagerStats.PreviousProcessTime = bGetTickerDifference(start);
}

emEvent **emTriggerEventsInSection(bVector3 *position, int section)
{
    EventTriggerPack *pack = GetEventTriggerPack(section);
    if (pack == nullptr || position == nullptr)
        return nullptr;
    vAABB *leaf = LeafAt(pack, *position);
    if (leaf == nullptr)
        return nullptr;
    // Turns the leaf's negative count into a number of indices, held to kMaxChildren.
    const int indices = -leaf->NumChildren < vAABB::kMaxChildren ? -leaf->NumChildren : vAABB::kMaxChildren;
    int count = 0;
    for (int i = 0; i < indices && count < kMaxTriggerEvents; ++i)
    {
        // Indices come from the file: one outside the pack names no trigger.
        EventTrigger *trigger = pack->GetTrigger(leaf->ChildrenIndicies[i]);
        if (trigger == nullptr || !InsideSphere(*trigger, *position))
            continue;
        emEvent *event = emAddEvent(trigger->EventID);
        if (event == nullptr)
            continue;
        // Points into the pack's own array, so the pack must stay loaded until the event is
        // handled.
        event->pEventTrigger = trigger;
        TriggerEventArray[count++] = event;
    }
    if (count == 0)
        return nullptr;
    // With 40 events this is the last entry. The array is shared: the next call that fires
    // overwrites it.
    TriggerEventArray[count] = nullptr;
    return TriggerEventArray;
}
