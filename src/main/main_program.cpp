#include "main/main_program.h"

#include "base/bprintf.h"
#include "core/timer.h"
#include "data/bfile.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "host/gx_context.h"
#include "host/host_options.h"
#include "host/os_report.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "main/main_loop.h"
#include "main/scheduler.h"
#include "sim/sim.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kConfigUsage[] = "  --config NAME=VALUE         set a development configuration item (SkipFE=1,\n"
                            "                              SkipFERaceID=ID, SkipFENumAICars=N, ...); repeatable\n";

// Takes the --config options out of argv and sets their items; the rest is the host's options.
// False with a message for a malformed option or an item that refuses its value.
bool TakeConfigOptions(int argc, char **argv, std::vector<const char *> *rest, std::string *error)
{
    rest->assign(argv, argv + (argc > 0 ? 1 : 0));
    for (int i = 1; i < argc; ++i)
    {
        const char *arg = argv[i];
        const char *item = nullptr;
        if (strcmp(arg, "--config") == 0)
        {
            if (i + 1 >= argc)
            {
                *error = "option '--config' needs a value";
                return false;
            }
            item = argv[++i];
        }
        else if (strncmp(arg, "--config=", 9) == 0)
            item = arg + 9;
        else
        {
            rest->push_back(arg);
            continue;
        }
        const char *equals = strchr(item, '=');
        const char *why = nullptr;
        if (equals == nullptr || !SetConfigItem(std::string(item, equals).c_str(), equals + 1, &why))
        {
            *error =
                "bad configuration item '" + std::string(item) + "'" + (why != nullptr ? std::string(": ") + why : "");
            return false;
        }
    }
    return true;
}

const char *GameFlowStateName(GameFlowState state)
{
    switch (state)
    {
    case GAMEFLOW_STATE_LOADING_FRONTEND:
        return "loading the front end";
    case GAMEFLOW_STATE_UNLOADING_FRONTEND:
        return "unloading the front end";
    case GAMEFLOW_STATE_IN_FRONTEND:
        return "in the front end";
    case GAMEFLOW_STATE_LOADING_REGION:
        return "loading the region";
    case GAMEFLOW_STATE_LOADING_TRACK:
        return "loading the track";
    case GAMEFLOW_STATE_RACING:
        return "racing";
    case GAMEFLOW_STATE_UNLOADING_TRACK:
        return "unloading the track";
    case GAMEFLOW_STATE_UNLOADING_REGION:
        return "unloading the region";
    default:
        return "none";
    }
}

// Where a run stopped: the game flow and, in a world, how far the simulation got.
void ReportGameState()
{
    OSReport("citydrive: game flow %s", GameFlowStateName(TheGameFlowManager.GetState()));
    if (Sim::Exists())
        OSReport(", simulation %s, %u steps, %.2f s", Sim::GetState() == Sim::STATE_ACTIVE ? "running" : "waiting",
                 Sim::GetTick(), static_cast<double>(Sim::GetTime()));
    if (GRaceStatus::Exists())
    {
        const GRaceStatus &race = *GRaceStatus::Get();
        const GRaceParameters *parameters = race.GetRaceParameters();
        const char *id = parameters != nullptr ? parameters->GetEventID() : nullptr;
        OSReport(", race %s, %u racers, %s, race time %.2f s", id != nullptr && id[0] != '\0' ? id : "none",
                 race.GetRacerCount(), race.GetPlayMode() == GRaceStatus::kPlayMode_Racing ? "racing" : "roaming",
                 static_cast<double>(race.GetRaceTimeElapsed()));
    }
    OSReport("\n");
}
} // namespace

void MainStopOnMissingDiscFile(const char *name, const char *what)
{
    OSReport("citydrive: cannot load \"%s\" from the disc: %s\n", name, what);
    exit(1);
}

int CitydriveMain(int argc, char **argv)
{
    HostOptions options;
    std::string error;
    std::vector<const char *> hostArgs;
    if (!TakeConfigOptions(argc, argv, &hostArgs, &error) ||
        !HostParseOptions(static_cast<int>(hostArgs.size()), hostArgs.data(), &options, &error))
    {
        OSReport("citydrive: %s\n", error.c_str());
        OSReport("%s%s", HostUsageText(), kConfigUsage);
        return 2;
    }
    if (options.help)
    {
        OSReport("%s%s", HostUsageText(), kConfigUsage);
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
    ReportGameState();
    // Only a host run stops: keep what the recording captured and stop the platform's threads.
    Joylog::Shutdown();
    bWaitUntilAsyncDone(nullptr);
    TIMER_restore();
    return 0;
}
