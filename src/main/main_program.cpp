#include "main/main_program.h"

#include "base/bprintf.h"
#include "core/timer.h"
#include "data/bfile.h"
#include "host/gx_context.h"
#include "host/host_options.h"
#include "host/os_report.h"
#include "input/joylog.h"
#include "main/main_loop.h"
#include "main/scheduler.h"

#include <cstdlib>
#include <string>

void MainStopOnMissingDiscFile(const char *name, const char *what)
{
    OSReport("citydrive: cannot load \"%s\" from the disc: %s\n", name, what);
    exit(1);
}

int CitydriveMain(int argc, char **argv)
{
    HostOptions options;
    std::string error;
    if (!HostParseOptions(argc, argv, &options, &error))
    {
        OSReport("citydrive: %s\n%s", error.c_str(), HostUsageText());
        return 2;
    }
    if (options.help)
    {
        OSReport("%s", HostUsageText());
        return 0;
    }
    HostSetOptions(options);
    // The picture's context comes before the graphics start-up draws into it.
    if (!HostGXOpenVideoFromOptions(options.headless, &error))
    {
        OSReport("citydrive: %s\n", error.c_str());
        return 1;
    }

    InitializeEverything(argc, argv);
    WriteHobbinBaseAddressBeacon();
    MainLoopStart();
    int frames = 0;
    while (ExitTheGameFlag == 0)
    {
        if (MainLoopPass(bGetTicker()) && ++frames == options.frames)
            break;
    }
    OSReport("citydrive: %d frames, %u scheduler steps\n", frames, Scheduler::Get().GetEventTick());
    // Only a host run stops: keep what the recording captured and stop the platform's threads.
    Joylog::Shutdown();
    bWaitUntilAsyncDone(nullptr);
    TIMER_restore();
    return 0;
}
