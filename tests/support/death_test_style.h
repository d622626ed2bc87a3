#pragma once
// How a death test's child starts. While the process has no thread but the main one it forks:
// no second start-up and no second fixture set-up. Once host threads run (timer, disc, alarms) a
// fork could inherit a lock that another thread holds, so the child re-executes the program.
#include <gtest/gtest.h>

#include <dirent.h>

namespace testsupport
{
inline int ProcessThreadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (dirent *e = readdir(tasks))
        count += e->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// Sets the style for the death statements that follow, from the threads running now.
inline void ChooseDeathTestStyle()
{
    GTEST_FLAG_SET(death_test_style, ProcessThreadCount() == 1 ? "fast" : "threadsafe");
}
} // namespace testsupport
