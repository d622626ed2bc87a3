/*
 * Assembles a command line, calls the program's main function with it and brackets that call with
 * a log hook and a stderr capture, both process-wide, so runs must not overlap.
 */
#include "support/free_roam_run.h"

#include "main/main_program.h"

#include <gtest/gtest.h>

#include <vector>

namespace testsupport
{
FreeRoamRun RunFreeRoamInProcess(const std::string &disc, const std::string &pads, int frames, MainCallLogHook log)
{
    // Held in a named string because argv stores only the pointer, which must stay valid
    // throughout the run.
    const std::string count = std::to_string(frames);
    std::vector<const char *> argv = {
        "citydrive", "--disc",   disc.c_str(), "--headless",      "--frames", count.c_str(),
        "--video",   "none",     "--clock",    "stepped",         "--input",  pads.c_str(),
        "--config",  "SkipFE=1", "--config",   "SkipFEMaxCops=2", "--config", "SkipFETrafficDensity=50"};
    // Taken before the terminator is added: argc is 18 and argv[18] is null, as for a real main.
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    MainSetCallLog(log);
    testing::internal::CaptureStderr();
    FreeRoamRun run;
    run.status = CitydriveMain(argc, const_cast<char **>(argv.data()));
    run.report = testing::internal::GetCapturedStderr();
    // The hook outlives the call unless cleared, and later main-loop calls would still reach it.
    MainSetCallLog(nullptr);
    return run;
}
} // namespace testsupport
