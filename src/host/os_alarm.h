#pragma once
// Alarms of the console OS: a handler called once after a delay, or periodically. The caller owns
// the OSAlarm record; it must stay alive while the alarm is set. Handlers run on one host timer
// thread (or, under the test clock, on the thread that steps it), holding the interrupt lock, and
// may set and cancel alarms and send messages. Once OSCancelAlarm returns the handler does not
// run again. A handler receives no processor context on the host (null).
#include "host/os_types.h"

struct OSAlarm;
struct OSContext;
typedef void (*OSAlarmHandler)(OSAlarm *alarm, OSContext *context);

struct OSAlarm
{
    OSAlarmHandler handler; // null while the alarm is not set
    u32 tag;
    OSTime fire; // time base value of the next call
    OSAlarm *prev;
    OSAlarm *next;
    OSTime period; // 0 for a one-shot alarm
    OSTime start;
};

void OSCreateAlarm(OSAlarm *alarm);
// Calls handler once, tick time-base ticks from now. Setting an alarm that is set replaces it.
void OSSetAlarm(OSAlarm *alarm, OSTime tick, OSAlarmHandler handler);
// Calls handler at start + k * period for every k at which that time lies after now; a start at or
// before now therefore first fires one period boundary later. Firings missed while the timer thread
// was held up are skipped, not made up.
void OSSetPeriodicAlarm(OSAlarm *alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm *alarm);
