#pragma once
// The loading code's screen events: the loading screen on (0 front end, 1 region) and off, and
// the fade screen on and off.
#include "events/event_catalogue.h"
