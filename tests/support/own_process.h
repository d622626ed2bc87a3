#pragma once
// A suite named *OwnProcessTest needs a process that no other suite has used (its source says
// why): CTest gives it an entry of its own. Where the whole test program runs in one process,
// its cases skip once another suite's case has run there, and say so.
#include <gtest/gtest.h>

#include <string>

namespace testsupport
{
// The suite of the first case that started in this process (test_main.cpp's listener notes it).
inline std::string &FirstSuiteOfProcess()
{
    static std::string suite;
    return suite;
}

inline void NoteCaseStart(const testing::TestInfo &info)
{
    if (FirstSuiteOfProcess().empty())
        FirstSuiteOfProcess() = info.test_suite_name();
}

// Whether a case of a suite other than the running one's ran earlier in this process.
inline bool SharedProcess()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return info && !FirstSuiteOfProcess().empty() && FirstSuiteOfProcess() != info->test_suite_name();
}
} // namespace testsupport

// First statement of an own-process case, or of its fixture's SetUp (whose TearDown then returns
// when testsupport::SharedProcess() holds).
#define SKIP_IN_A_SHARED_PROCESS()                                                                       \
    do                                                                                                   \
    {                                                                                                    \
        if (testsupport::SharedProcess())                                                                \
            GTEST_SKIP() << "needs a process of its own, and " << testsupport::FirstSuiteOfProcess()     \
                         << " ran first in this one: its CTest entry runs it alone";                     \
    } while (0)
