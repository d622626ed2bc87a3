#include <gtest/gtest.h>

#include <dirent.h>

namespace
{
int ThreadCount()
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

// Chooses how the next test's death tests run. While the process has no thread but the main one
// (as in the death-test entries, whose suites run first) they fork: no second start-up. Once
// host threads run (timer, disc, alarms) a fork could inherit a lock that another thread holds,
// so they re-execute the program. A death test that starts threads of its own before its death
// statement sets "threadsafe" itself.
class DeathTestStyle : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        GTEST_FLAG_SET(death_test_style, ThreadCount() == 1 ? "fast" : "threadsafe");
    }
};
} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A re-executed death test gets no test events: it keeps this style and runs its statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UnitTest::GetInstance()->listeners().Append(new DeathTestStyle);
    return RUN_ALL_TESTS();
}
