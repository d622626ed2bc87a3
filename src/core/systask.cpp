#include "core/systask.h"

#include "core/debug.h"
#include "core/threads.h"
#include "core/timer.h"
#include "host/os_interrupt.h"

#include <atomic>

SYSTEMTASK systemtasksubs[SYNCTASK_MAXTASKS] = {};

namespace
{

// SYNCTASK_add calls in progress: an add that interrupts another takes a different free entry.
std::atomic<int> reentry{0};

unsigned Now()
{
    return libticks.load(std::memory_order_acquire);
}

// The entry fn already holds (the last one), else the (n+1)-th free entry, where n adds are
// already in progress; -1 when there is none.
int FindEntry(void (*fn)(void *, int), int othersInProgress)
{
    int held = -1;
    for (int i = 0; i < SYNCTASK_MAXTASKS; i++)
    {
        if (systemtasksubs[i].func == fn)
            held = i;
    }
    if (held >= 0)
        return held;
    int skip = othersInProgress;
    for (int i = 0; i < SYNCTASK_MAXTASKS; i++)
    {
        if (systemtasksubs[i].func == nullptr && skip-- == 0)
            return i;
    }
    return -1;
}

} // namespace

bool SYNCTASK_add(void (*fn)(void *, int), int rate, int delay, void *userdata)
{
    if (fn == nullptr)
        return false;
    int others = reentry.fetch_add(1);
    // The table is shared with the main thread's SYNCTASK_run: update it as one step.
    BOOL level = OSDisableInterrupts();
    int slot = FindEntry(fn, others);
    if (slot >= 0)
    {
        SYSTEMTASK &task = systemtasksubs[slot];
        if (task.func != fn)
            task.busy = 0;
        task.rate = rate == -1 ? 0 : (rate == 0 ? 1 : rate);
        task.nexttick = Now() + static_cast<unsigned>(delay);
        task.userdata = userdata;
        task.func = fn;
    }
    OSRestoreInterrupts(level);
    reentry.fetch_sub(1);
    if (slot < 0)
    {
        // No safe entry to take: the task is refused rather than overwriting another.
        PRINT_string(PRINT_ALERT, "SYNCTASK_add: all %d tasks taken, task refused\n", SYNCTASK_MAXTASKS);
        return false;
    }
    return true;
}

void SYNCTASK_del(void (*fn)(void *, int))
{
    BOOL level = OSDisableInterrupts();
    for (SYSTEMTASK &task : systemtasksubs)
    {
        if (task.func == fn)
        {
            task.func = nullptr;
            break;
        }
    }
    OSRestoreInterrupts(level);
}

void SYNCTASK_run()
{
    if (!THREAD_iscurrent(THREAD_MAIN))
        return;
    // Stepped, the tasks poll work the device threads were handed (the sound's bank reads): they
    // look once those threads are done, or what they find would follow the host's speed.
    THREAD_settle();
    for (SYSTEMTASK &task : systemtasksubs)
    {
        BOOL level = OSDisableInterrupts();
        void (*fn)(void *, int) = task.func;
        unsigned now = Now();
        // Due once libticks has reached nexttick (in wrapping tick arithmetic).
        bool due = fn != nullptr && !task.busy && static_cast<int>(now - task.nexttick) >= 0;
        void *userdata = task.userdata;
        unsigned nexttick = task.nexttick;
        if (due)
            task.busy = 1;
        OSRestoreInterrupts(level);
        if (!due)
            continue;

        fn(userdata, static_cast<int>(now - nexttick));

        level = OSDisableInterrupts();
        // A task deleted or replaced while it ran keeps what the later add gave it.
        if (task.func == fn)
        {
            task.busy = 0;
            task.nexttick = Now() + static_cast<unsigned>(task.rate);
        }
        OSRestoreInterrupts(level);
    }
}
