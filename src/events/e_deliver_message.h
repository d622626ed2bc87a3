#pragma once
// EDeliverMessage: carries a posted message through the event queue. Construction copies the
// message right behind the event in the buffer (fMessage is the copy, null for no message) and
// keeps the port; when the drain destroys the event, the copy is delivered to that port. So
// posted messages are delivered in posting order, interleaved with other events in creation order.
#include "events/event_catalogue.h"
