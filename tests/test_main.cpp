#include "support/death_test_style.h"

#include <gtest/gtest.h>

namespace
{
// Chooses how the next test's death tests run (support/death_test_style.h): GoogleTest runs the
// death-test suites before the others, while the process has no thread but the main one, so
// they fork. A death test whose fixture or body starts threads before its death statement
// chooses again there.
class DeathTestStyle : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { testsupport::ChooseDeathTestStyle(); }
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
