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

// Sets the style for the death statements that follow, from the threads running now. A child
// that was re-executed to run one death statement keeps its style: it runs the statement itself.
inline void ChooseDeathTestStyle()
{
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    GTEST_FLAG_SET(death_test_style, ProcessThreadCount() == 1 ? "fast" : "threadsafe");
}
} // namespace testsupport
