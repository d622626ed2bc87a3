#pragma once
// The core library's periodic timer: an OS alarm at TIMERhz posts a click to the timer thread
// (OS priority 4), which advances the tick counters and calls the per-tick functions. The
// counters are written by the timer thread only and may be read from any thread.
#include <atomic>
#include <cstdint>

enum TIMERMSG
{
    TIMER_CLICK = 0,  // one tick
    VTIMER_CLICK = 1, // one vertical blank
    TIMER_END = 2     // stop the timer thread
};

extern int32_t TIMERhz;
// The clock of the polled tasks; advances with the tick count of TIMER_gettick.
extern std::atomic<uint32_t> libticks;
extern std::atomic<uint32_t> vblticks;

// Functions called on every tick and every vertical blank; nothing registers one in the game.
const int TIMER_MAXSUBS = 8;
extern void (*tmrsub[TIMER_MAXSUBS])();
extern void (*vbltmrsub[TIMER_MAXSUBS])();

// Starts the timer once (0 means 100 Hz) and returns its rate; later calls return the rate.
int TIMER_init(int hz);
// Stops the alarm and tells the timer thread to end.
void TIMER_restore();
uint32_t TIMER_gettick();

// The timer thread: started by the first ttInit, told to end when ttKill balances the starts.
void ttInit();
void ttKill();
// Posts a message to the timer thread. Clicks never block and are counted, so none is lost when
// the queue is full (the thread runs every counted tick at its next click); the stop waits for room.
void ttMsg(TIMERMSG msg);
