#pragma once
// Polled synchronous tasks: up to 16 functions run on the main thread from SYNCTASK_run, each at
// its own rate in timer ticks (libticks). A task is called as func(userdata, lateTicks) and next
// falls due rate ticks after it returns; a nested SYNCTASK_run (a task waiting on a file) does
// not enter a task that is already running. SYNCTASK_run does nothing off the main thread.

const int SYNCTASK_MAXTASKS = 16;

struct SYSTEMTASK
{
    void (*func)(void *userdata, int lateTicks); // null: the entry is free
    void *userdata;
    int rate;          // ticks between runs; 0 runs at every SYNCTASK_run
    unsigned nexttick; // the libticks value at which the task is due
    int busy;          // set while it runs
};

extern SYSTEMTASK systemtasksubs[SYNCTASK_MAXTASKS];

// Registers fn, or re-registers it in the entry it holds. A rate of -1 runs at every
// SYNCTASK_run, 0 at most once per tick; the first run falls due delay ticks from now. Returns
// false, with a message on PRINT_ALERT, when all 16 entries are held by other functions.
bool SYNCTASK_add(void (*fn)(void *, int), int rate, int delay, void *userdata);
// Clears the first entry holding fn.
void SYNCTASK_del(void (*fn)(void *, int));
void SYNCTASK_run();
