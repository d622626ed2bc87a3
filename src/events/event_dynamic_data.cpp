/*
 * Holds the one shared firing record.
 */
#include "events/event_dynamic_data.h"

// Starts zeroed: null trigger, zero handles.
EventDynamicData gEventDynamicData = {};
