#pragma once
// Pixel tests skip, with the reason, on a machine without headless GL; under CI (which installs
// Mesa) the same lack fails the test, so that the pixel tests can never pass there unrun.
#include <gtest/gtest.h>

#include <cstdlib>

#define CITYDRIVE_SKIP_WITHOUT_GL(why)                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (std::getenv("CI") != nullptr)                                                                              \
            GTEST_FAIL() << "CI must draw headless: " << (why);                                                        \
        GTEST_SKIP() << (why);                                                                                         \
    } while (0)
