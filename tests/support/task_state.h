#pragma once
// Tells a test that a thread has reached a blocking call, without waiting a while and hoping: the
// kernel's state of the thread (/proc/self/task/<tid>/stat) says whether it is asleep. A thread
// woken by a call is runnable before that call returns, so a thread seen asleep after it has been
// woken has already looked at what woke it and gone back to sleep.
#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport
{
// The calling thread's kernel id.
inline pid_t ThisTaskId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// True while the kernel shows the thread of this process asleep (S or D); false when it runs, is
// runnable, or is gone.
inline bool TaskAsleep(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    char text[512];
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // The name in parentheses may itself hold spaces and ')': the state follows the last one.
    const char *close = std::strrchr(text, ')');
    if (!close || close[1] != ' ')
        return false;
    return close[2] == 'S' || close[2] == 'D';
}

// True when every other thread of this process is asleep: in a process of its own, nothing is then
// under way that the test would have to wait for.
inline bool OtherTasksAsleep()
{
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return false;
    const pid_t self = ThisTaskId();
    bool asleep = true;
    while (const dirent *entry = readdir(dir))
    {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid > 0 && tid != self && !TaskAsleep(tid))
        {
            asleep = false;
            break;
        }
    }
    closedir(dir);
    return asleep;
}

// Set by a thread just before it makes the call that should block it; a test then waits until
// Blocked() (it is asleep in that call) or it got past the call, and looks which.
class TaskProbe
{
  public:
    void Arrive() { mTid.store(ThisTaskId()); }
    void Reset() { mTid.store(0); }
    bool Arrived() const { return mTid.load() != 0; }
    bool Blocked() const { return Arrived() && TaskAsleep(mTid.load()); }
    pid_t Tid() const { return mTid.load(); }

  private:
    std::atomic<pid_t> mTid{0};
};
} // namespace testsupport
