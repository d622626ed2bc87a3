#include "support/death_test_style.h"
#include "support/event_queue.h"
#include "support/own_process.h"

#include "host/gx_vertex.h"
#include "host/os_arena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Chooses how the next test's death tests run (support/death_test_style.h): GoogleTest runs the
// death-test suites before the others, while the process has no thread but the main one, so
// they fork. A death test whose fixture or body starts threads before its death statement
// chooses again there.
class DeathTestStyle : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &info) override
    {
        testsupport::NoteCaseStart(info);
        testsupport::ChooseDeathTestStyle();
    }
};

// Ends what a case left of the game's process-wide state, so that the next case finds none of it
// and a case that relies on another's set-up fails in every order, not in one order of many.
class CaseState : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo &) override { testsupport::DropEventBuffer(); }
};
} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!HostLowMemorySettingUsable())
        std::fprintf(stderr, "citydrive_tests: ignoring CITYDRIVE_LOW_MEMORY_MB=%s: the tests run in %u to %u (MB)\n",
                     std::getenv("CITYDRIVE_LOW_MEMORY_MB"), kHostMinLowMemoryMB, kHostMaxRunLowMemoryMB);
    // A re-executed death test gets no test events: it keeps this style and runs its statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Cases read back the last primitive drawn to the null back end.
    HostGXKeepPrimitives(true);
    testing::UnitTest::GetInstance()->listeners().Append(new DeathTestStyle);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseState);
    return RUN_ALL_TESTS();
}
