#pragma once
// Free roam on a synthesised disc, run in this process: two cops, traffic at half density, the
// stepped clock and no picture, so a test can watch the running program through the main loop's
// call log and read its closing report.
#include "main/main_loop.h"

#include <string>

namespace testsupport
{
struct FreeRoamRun
{
    int status = 0;
    std::string report; // what the program wrote to stderr
};

// Runs `frames` frames on the disc at `disc` with the pad script file `pads`, `log` (may be null)
// called at every main-loop call.
FreeRoamRun RunFreeRoamInProcess(const std::string &disc, const std::string &pads, int frames, MainCallLogHook log);
} // namespace testsupport
