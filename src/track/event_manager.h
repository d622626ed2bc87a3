#pragma once
// The "em" effect event manager: events from a pool of 60 and handlers from a pool of 20 (both
// made by emEventManagerInit and never grown), handed out in registration order to every handler
// whose stream mask shares a bit with the event's id. Events made while the queue is processed
// wait for the next emProcessAllEvents, after the events kept by a non-zero ReferenceCount.
// Separate from the simulation's event queue. Main thread only.
#include "base/blist.h"

#include <cstdint>

class Car;
struct EventTrigger;
struct bVector3;

// The stream of an event id is in its upper 16 bits.
enum EVENT_ID : uint32_t
{
    TRIGGER_EVENT_CAR_ON_FERN = 65539,
    TRIGGER_EVENT_VIEW_DRIVING_LINE = 65541,
    TRIGGER_EVENT_ACTIVATE_TRAIN = 65542,
    TRIGGER_EVENT_SOUND = 65543,
    TRIGGER_EVENT_GUIDE_ARROW = 65544,
    TRIGGER_EVENT_ACTIVATE_PLANE = 65545,
    TRIGGER_EVENT_INITIATE_PURSUIT = 131072,
    TRIGGER_EVENT_CALL_FOR_BACKUP = 131073,
    TRIGGER_EVENT_CALL_FOR_ROADBLOCK = 131074,
    TRIGGER_EVENT_STRATEGY_INITIATE = 131075,
    TRIGGER_EVENT_COLLISION = 131076,
    TRIGGER_EVENT_ANNOUNCE_ARREST = 131077,
    TRIGGER_EVENT_STRATEGY_OUTCOME = 131078,
    TRIGGER_EVENT_ROADBLOCK_UPDATE = 131079,
    TRIGGER_EVENT_CANCEL_PURSUIT = 131080,
    TRIGGER_EVENT_START_SIREN = 262144,
    TRIGGER_EVENT_STOP_SIREN = 262145,
};

constexpr uint32_t kEventStreamEffects = 0x10000;
constexpr uint32_t kEventStreamPursuit = 0x20000;
constexpr uint32_t kEventStreamSiren = 0x40000;

struct emEvent : bTNode<emEvent>
{
    int ReferenceCount; // non-zero keeps the event queued for the next frame
    uint32_t ID;        // an EVENT_ID
    EventTrigger *pEventTrigger;
    Car *pCar;
    uint32_t Parameter0;
    uint32_t Parameter1;
    uint32_t Parameter2;
};

typedef void (*emEventHandlerFunction)(emEvent *event);

struct emEventHandler : bTNode<emEventHandler>
{
    emEventHandlerFunction HandlerFunction;
    uint32_t StreamMask;
    int ReferenceCount;
    float TotalTime; // ms spent in the handler
};

struct emEventManagerStats
{
    int NumEvents;
    int NumEventHandlers;
    float PreviousProcessTime; // ms of the last emProcessAllEvents
    int EventQueueHighWaterMark;
    int EventHandlersHighWaterMark;
};

constexpr int kMaxEvents = 60;
constexpr int kMaxEventHandlers = 20;
constexpr int kMaxTriggerEvents = 40;

extern bTList<emEventHandler> EventHandlerList;
extern bTList<emEvent> MasterEventQueue;
extern bTList<emEvent> *CurrentEventQueue;
extern emEvent *CurrentlyHandlingEvent;
extern emEvent *TriggerEventArray[kMaxTriggerEvents + 1];
extern emEventManagerStats EventManagerStats;

void emEventManagerInit();
// Frees the queued events, the handlers and both pools (the program keeps the manager to the end;
// tests end it here).
void emEventManagerShutdown();
// False for a null function, a zero mask or a full pool; a function already registered is
// counted again (its mask unchanged).
bool emAddHandler(emEventHandlerFunction function, uint32_t streamMask);
// Undoes one emAddHandler; the handler goes at the last.
void emRemoveHandler(emEventHandlerFunction function);
// A zeroed event on the current queue, or null when the pool is empty.
emEvent *emAddEvent(uint32_t id);
void emProcessAllEvents();
// The events of the section's triggers whose spheres hold the position (render axes), at most 40,
// ended by a null entry; null when none fires.
emEvent **emTriggerEventsInSection(bVector3 *position, int section);
