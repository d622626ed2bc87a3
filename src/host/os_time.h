#pragma once
// The console time base: a 64-bit count at a quarter of the bus clock (40,500,000 ticks a
// second), monotonic, from the host's steady clock. Tests may switch to a test clock that moves
// only when stepped: HostTestClockAdvance moves it and runs every alarm that falls due on the way,
// in time order, on the stepping thread (each handler sees the time at which it was due).
#include "host/os_types.h"

constexpr u32 OS_BUS_CLOCK = 162000000u;
constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;
// The bus clock as the OS publishes it in its globals, for code that reads it there.
extern const u32 __OSBusClock;

constexpr OSTime OSSecondsToTicks(s64 seconds)
{
    return seconds * OS_TIMER_CLOCK;
}
constexpr OSTime OSMillisecondsToTicks(s64 milliseconds)
{
    return milliseconds * (OS_TIMER_CLOCK / 1000);
}
constexpr OSTime OSMicrosecondsToTicks(s64 microseconds)
{
    return microseconds * (OS_TIMER_CLOCK / 125000) / 8;
}
constexpr s64 OSTicksToMilliseconds(OSTime ticks)
{
    return ticks / (OS_TIMER_CLOCK / 1000);
}
constexpr s64 OSTicksToSeconds(OSTime ticks)
{
    return ticks / OS_TIMER_CLOCK;
}

OSTime OSGetTime();
// The low 32 bits of OSGetTime.
OSTick OSGetTick();

// Host only. Switching the test clock on freezes the time base where it stands; switching it off
// lets it run on from there (it never goes back).
void HostTestClockEnable(bool on);
// Steps the test clock by ticks (0 or more) and runs the alarms due up to the new time before it
// returns. Ignored, with a report, while the test clock is off.
void HostTestClockAdvance(OSTime ticks);

// Host only: the program's stepped clock (--clock stepped) is the test clock, started at one second
// of the time base whenever the program starts, so that every run sees the same times. Called
// before anything reads the time base, by the thread that runs the frames. Besides that thread's
// retrace waits, the clock moves on by itself when the program is quiet (every OS thread waits and
// the devices have nothing in hand): then it jumps to the next alarm, so that timed waits end and
// no completion depends on how fast the host ran (os_internal.h).
constexpr OSTime kHostSteppedClockStart = OSSecondsToTicks(1);
void HostSteppedClockStart();
// Host only: under the stepped clock, waits (the clock standing) until every other thread waits
// and the devices have nothing in hand; at once otherwise. A thread that polls for work it handed
// on looks again after this before it sleeps, so that whether its sleep lets time pass does not
// depend on how fast the host ran the work.
void HostSteppedSettle();
