// Whole race frames in the city: the program itself (CitydriveMain, in this process) on the
// player's synthesised disc, the city's sound banks, music and speech among it, the circuit race
// "cr.1.0" with three AI rivals, two cops at most and traffic at half density, the player's pad
// scripted off the grid by the disc's pad script, under the stepped clock (every frame 1/60 s of
// game time), the picture to the null graphics back end (which still takes and counts the whole
// frame's drawing) and the sound to a WAV file (the mixer's frames, on the console clock, run on the
// stepping thread). The sound's loads hold the countdown back: the pad script's gas goes down after
// the countdown (gas held through it spins the wheels at the launch: the straight-ahead pad then
// runs the car wide of the hand-over before the first corner, where the race gives it to its AI,
// and it never finishes).
// The program's start-up runs once per process, so this runs once (Iterations(1)), and the drawn
// race (headless GL in place of the null back end, no PNG written) runs in a child process of its
// own, started with --drawn DISC, over the first kDrawnFrames racing frames only (a drawn frame in
// software GL costs a hundred times an undrawn one). Counters, taken from the countdown's end to the
// frame on which the last racer has finished:
//   SimPerWall        simulated seconds per wall second (the target: 20 or better)
//   FrameMean/P99Ms   wall milliseconds per frame; the first and last tenth's means beside them
//   Call_*/Task_*     each main-loop call's and each simulation task's share of the racing frames'
//                     wall time (the rest of the frame's calls together as Call_Rest)
//   Draws/Vertices    primitives and vertices submitted per frame, and texture copies (the
//                     environment map's faces and sphere among them)
//   Sections*         sections activated and moved by the track streamer; CarsLoaded at the peak
//   SwitchesPerFrame  the process's context switches (voluntary and involuntary, getrusage) a frame;
//                     VoluntarySwitchesPerFrame the waits' own (the involuntary ones are the OS's
//                     pre-emption, which a loaded machine adds)
//   Drawn*            the drawn child's mean frame and switches over its window, the undrawn mean over
//                     the same first frames, and the drawn-to-undrawn ratio
//   Memory: the main pool's least free bytes and largest block, the track-streaming pool's and the
//   "Cars" pool's peak use beside their budgets of 8,627,200 and 3,584,000 bytes, auxiliary RAM in
//   use (sound banks and the virtual-memory pool) beside its 16 MB. The console's main memory size
//   is not given by the engine's own figures: 24 MB stands beside them as a yardstick only.
// Held to one core (taskset -c 0) the loading and sound threads count in the wall time.
#include "base/memory_pool.h"
#include "cars/car_loader.h"
#include "cars/car_loader_entry.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "host/gx_backend.h"
#include "host/vi.h"
#include "main/main_loop.h"
#include "main/main_program.h"
#include "sim/sim.h"
#include "sim/sim_task.h"
#include "sound/snd_aram.h"
#include "support/city_race.h"
#include "support/disc_writer.h"
#include "track/track_streamer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kMaxFrames = 12000; // the race ends well before: the run stops at the last finish
constexpr double kTrackStreamingBudget = 8627200.0;
constexpr double kCarsPoolBudget = 3584000.0;
constexpr double kAuxRamBytes = 16.0 * 1024 * 1024;
constexpr double kMainMemoryYardstick = 24.0 * 1024 * 1024; // not an engine figure
constexpr double kTargetSimPerWall = 20.0;
constexpr int kDrawnFrames = 240; // the drawn child's window: the first four seconds of racing
constexpr const char *kDrawnFlag = "--drawn";
constexpr const char *kDrawnLine = "drawn racing frames:";

// The split of a frame: each share and the main-loop calls it gathers (the display frame logs its
// own start inside Main_DisplayFrame). Every other call adds to the rest.
struct Share
{
    const char *name;
    const char *calls[2];
};
const Share kShares[] = {
    {"simulation (Scheduler::Run)", {"Scheduler::Run", nullptr}},
    {"World_Service", {"World_Service", nullptr}},
    {"sound (JVXSound::Update)", {"JVXSound::Update", nullptr}},
    {"render submission (Main_DisplayFrame)", {"Main_DisplayFrame", "eDisplayFrame"}},
    {"loading (streamer, resources)", {"TrackStreamer::ServiceNonGameState", "ServiceResourceLoading"}},
};

struct Run
{
    // The call log's clock: the call now running and when its hook let go.
    const char *call = nullptr;
    Clock::time_point callStart{};
    Clock::time_point frameStart{};
    bool racing = false; // inside the window: the countdown is over, a racer still running
    bool done = false;   // the last racer has finished
    int frames = 0;
    int frameLimit = 0; // the window ends after this many racing frames; 0: at the last finish
    long switchesStart = 0, switches = 0;
    long voluntaryStart = 0, voluntary = 0;
    float simStart = 0.0f, simEnd = 0.0f;
    double waitAtCall = 0.0; // the stepped clock's retrace waits when the running call began
    u32 drawsStart = 0, verticesStart = 0, copiesStart = 0;
    int activatedStart = 0, movedStart = 0;
    std::vector<double> frameMs;
    std::map<std::string, double> calls; // seconds
    std::map<std::string, double> tasks; // seconds
    double retraceWait = 0.0;            // seconds: the sound frames pumped, the other threads' work
    // Peaks, over the whole run.
    int mainSize = 0, mainPeak = 0, mainLeastFree = 0, mainLargestLeast = 0;
    int trackPeak = 0, carsPeak = 0, carsLoaded = 0;
    double auxPeak = 0.0;
};
Run gRun;

// The whole process's context switches so far, every thread's; the voluntary ones alone when asked.
long ContextSwitches(bool voluntaryOnly = false)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return voluntaryOnly ? usage.ru_nvcsw : usage.ru_nvcsw + usage.ru_nivcsw;
}

// The mean of the first count frames of the window, in milliseconds.
double MeanOfFirst(const std::vector<double> &frameMs, size_t count)
{
    count = std::min(count, frameMs.size());
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += frameMs[i];
    return count != 0 ? sum / static_cast<double>(count) : 0.0;
}

// Auxiliary RAM in use: the sound driver's allocations below and the virtual-memory pool's.
double AuxRamInUse()
{
    double bytes = 0.0;
    if (sndaram.pr != nullptr)
        for (int i = 0; i < sndaram.numallocs; ++i)
            bytes += double(sndaram.pr[i].size) * SNDARAM_BLOCK;
    if (const MemoryPool *vm = MemoryPools[VIRTUAL_MEMORY_POOL])
        bytes += vm->AmountAllocated;
    return bytes;
}

void SampleMemory()
{
    if (const MemoryPool *main = MemoryPools[MAIN_MEMORY_POOL])
    {
        gRun.mainSize = main->PoolSize;
        gRun.mainPeak = main->MostAmountAllocated;
        gRun.mainLeastFree = main->LeastAmountFree;
    }
    if (TheTrackStreamer.HasMemoryPool())
        gRun.trackPeak = std::max(gRun.trackPeak, TheTrackStreamer.GetMemoryPoolSize() - bCountFreeMemory(7));
    if (CarLoaderMemoryPoolNumber >= 0)
        if (const MemoryPool *cars = MemoryPools[CarLoaderMemoryPoolNumber])
            gRun.carsPeak = std::max(gRun.carsPeak, cars->MostAmountAllocated);
    gRun.carsLoaded = std::max(gRun.carsLoaded, TheCarLoader.NumLoadedRideInfos);
    gRun.auxPeak = std::max(gRun.auxPeak, AuxRamInUse());
}

// The race stands at the start of each frame: racing once the race clock runs, done once every
// racer has finished.
void SampleRace()
{
    if (!GRaceStatus::Exists() || gRun.done)
        return;
    const GRaceStatus &race = *GRaceStatus::Get();
    if (race.GetRacerCount() == 0 || race.GetPlayMode() != GRaceStatus::kPlayMode_Racing)
        return;
    bool all = true;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
        all = all && race.GetRacerInfo(i)->IsFinishedRacing();
    const HostGXCounts &counts = HostGXGetBackend().counts;
    if (!gRun.racing && !all && race.GetRaceTimeElapsed() > 0.0f)
    {
        gRun.racing = true;
        gRun.switchesStart = ContextSwitches();
        gRun.voluntaryStart = ContextSwitches(true);
        gRun.simStart = Sim::GetTime();
        gRun.drawsStart = counts.draws;
        gRun.verticesStart = counts.vertices;
        gRun.copiesStart = HostGXGetBackend().copyCounts.textureCopies;
        gRun.activatedStart = TheTrackStreamer.NumSectionsActivated;
        gRun.movedStart = TheTrackStreamer.NumSectionsMoved;
    }
    else if (gRun.racing && (all || (gRun.frameLimit != 0 && gRun.frames >= gRun.frameLimit)))
    {
        gRun.racing = false;
        gRun.switches = ContextSwitches() - gRun.switchesStart;
        gRun.voluntary = ContextSwitches(true) - gRun.voluntaryStart;
        gRun.done = true;
        gRun.simEnd = Sim::GetTime();
        gRun.drawsStart = counts.draws - gRun.drawsStart;
        gRun.verticesStart = counts.vertices - gRun.verticesStart;
        gRun.copiesStart = HostGXGetBackend().copyCounts.textureCopies - gRun.copiesStart;
        gRun.activatedStart = TheTrackStreamer.NumSectionsActivated - gRun.activatedStart;
        gRun.movedStart = TheTrackStreamer.NumSectionsMoved - gRun.movedStart;
        ExitTheGameFlag = 1; // the frames after the finish (or the window) are not wanted
    }
}

// Each call's cost is the time from its hook to the next call's; the sampling between is left out.
void OnCall(const char *call, float)
{
    const Clock::time_point now = Clock::now();
    const double waited = HostVISteppedWaitSeconds();
    if (gRun.racing && gRun.call != nullptr)
    {
        // A retrace wait inside a call (or between frames, after the last) is the wait's share.
        const double wait = waited - gRun.waitAtCall;
        gRun.calls[gRun.call] += std::chrono::duration<double>(now - gRun.callStart).count() - wait;
        gRun.retraceWait += wait;
    }
    if (std::string_view(call) == "MainLoopBreakpoint")
    {
        if (gRun.racing)
        {
            gRun.frameMs.push_back(std::chrono::duration<double, std::milli>(now - gRun.frameStart).count());
            ++gRun.frames;
        }
        SampleRace();
        // The largest block walks the free list: once a frame.
        const int largest = bLargestMalloc(MAIN_MEMORY_POOL);
        if (gRun.mainLargestLeast == 0 || largest < gRun.mainLargestLeast)
            gRun.mainLargestLeast = largest;
        gRun.frameStart = now;
    }
    SampleMemory();
    gRun.call = call;
    gRun.waitAtCall = HostVISteppedWaitSeconds();
    gRun.callStart = Clock::now();
    gRun.frameStart += gRun.callStart - now;
}

void OnTask(const char *task, double seconds)
{
    if (gRun.racing)
        gRun.tasks[task != nullptr ? task : "(unnamed)"] += seconds;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

std::string CounterName(const char *prefix, const std::string &name)
{
    std::string out = prefix;
    for (char c : name)
        out += (c == ':' || c == ' ') ? '_' : c;
    return out;
}

void Report(benchmark::State &state)
{
    const Run &r = gRun;
    const double frameSum = [&]
    {
        double s = 0.0;
        for (double ms : r.frameMs)
            s += ms;
        return s * 0.001;
    }();
    const double simulated = static_cast<double>(r.simEnd - r.simStart);
    const double frames = std::max(1, r.frames);
    state.counters["Frames"] = r.frames;
    state.counters["SimSeconds"] = simulated;
    state.counters["WallSeconds"] = frameSum;
    state.counters["SimPerWall"] = frameSum > 0.0 ? simulated / frameSum : 0.0;
    state.counters["TargetSimPerWall"] = kTargetSimPerWall;
    state.counters["FrameMeanMs"] = frameSum * 1000.0 / frames;
    state.counters["FrameP99Ms"] = Percentile(r.frameMs, 0.99);
    state.counters["SwitchesPerFrame"] = double(r.switches) / frames;
    state.counters["VoluntarySwitchesPerFrame"] = double(r.voluntary) / frames;
    // A cost that grows with the run (lists never emptied, caches that only grow) shows as a last
    // tenth of the frames dearer than the first.
    const size_t tenth = r.frameMs.size() / 10;
    double first = 0.0, last = 0.0;
    for (size_t i = 0; i < tenth; ++i)
    {
        first += r.frameMs[i];
        last += r.frameMs[r.frameMs.size() - 1 - i];
    }
    state.counters["FrameFirstTenthMs"] = tenth != 0 ? first / static_cast<double>(tenth) : 0.0;
    state.counters["FrameLastTenthMs"] = tenth != 0 ? last / static_cast<double>(tenth) : 0.0;
    state.counters["DrawsPerFrame"] = r.drawsStart / frames;
    state.counters["VerticesPerFrame"] = r.verticesStart / frames;
    state.counters["TextureCopiesPerFrame"] = r.copiesStart / frames;
    state.counters["SectionsActivated"] = r.activatedStart;
    state.counters["SectionsMoved"] = r.movedStart;
    state.counters["CarsLoaded"] = r.carsLoaded;
    state.counters["MainPoolSize"] = r.mainSize;
    state.counters["MainPeak"] = r.mainPeak;
    state.counters["MainLeastFree"] = r.mainLeastFree;
    state.counters["MainLargestFreeLeast"] = r.mainLargestLeast;
    state.counters["TrackPoolPeak"] = r.trackPeak;
    state.counters["TrackPoolBudget"] = kTrackStreamingBudget;
    state.counters["CarsPoolPeak"] = r.carsPeak;
    state.counters["CarsPoolBudget"] = kCarsPoolBudget;
    state.counters["AuxRamPeak"] = r.auxPeak;
    state.counters["AuxRamSize"] = kAuxRamBytes;
    state.counters["MainMemoryYardstick"] = kMainMemoryYardstick;

    std::printf("racing frames %d: %.2f s simulated in %.2f s wall, %.1fx real time (target %.0fx)\n", r.frames,
                simulated, frameSum, frameSum > 0.0 ? simulated / frameSum : 0.0, kTargetSimPerWall);
    std::printf("frames: mean %.3f ms, p99 %.3f ms; first tenth %.3f ms, last tenth %.3f ms\n",
                frameSum * 1000.0 / frames, Percentile(r.frameMs, 0.99), state.counters["FrameFirstTenthMs"].value,
                state.counters["FrameLastTenthMs"].value);
    std::printf("context switches: %.1f a frame (%ld over the racing frames, every thread's): %.1f voluntary, "
                "%.1f involuntary\n",
                double(r.switches) / frames, r.switches, double(r.voluntary) / frames,
                double(r.switches - r.voluntary) / frames);
    std::printf("main-loop calls (share of the racing frames' wall time):\n");
    std::map<std::string, double> rest = r.calls;
    double reported = 0.0;
    auto line = [&](const char *name, const std::string &counter, double seconds)
    {
        std::printf("  %-40s %6.2f %%  (%.3f ms a frame)\n", name, 100.0 * seconds / frameSum,
                    1000.0 * seconds / frames);
        state.counters[counter] = seconds / frameSum;
        reported += seconds;
    };
    for (const Share &share : kShares)
    {
        double seconds = 0.0;
        for (const char *call : share.calls)
            if (call != nullptr && rest.count(call) != 0)
            {
                seconds += rest[call];
                rest.erase(call);
            }
        line(share.name, CounterName("Call_", share.calls[0]), seconds);
    }
    line("retrace wait (sound frames, threads)", "Call_RetraceWait", r.retraceWait);
    std::printf("  %-40s %6.2f %%, the largest:\n", "the rest", 100.0 * (frameSum - reported) / frameSum);
    state.counters["Call_Rest"] = (frameSum - reported) / frameSum;
    std::vector<std::pair<double, std::string>> largest;
    for (const auto &[name, seconds] : rest)
        largest.emplace_back(seconds, name);
    std::sort(largest.rbegin(), largest.rend());
    for (size_t i = 0; i < largest.size() && i < 4; ++i)
        std::printf("    %-38s %6.2f %%\n", largest[i].second.c_str(), 100.0 * largest[i].first / frameSum);
    std::printf("simulation tasks (share of the racing frames' wall time):\n");
    std::vector<std::pair<double, std::string>> tasks;
    for (const auto &[name, seconds] : r.tasks)
        tasks.emplace_back(seconds, name);
    std::sort(tasks.rbegin(), tasks.rend());
    for (const auto &[seconds, name] : tasks)
    {
        std::printf("  %-36s %6.2f %%  (%.3f ms a frame)\n", name.c_str(), 100.0 * seconds / frameSum,
                    1000.0 * seconds / frames);
        state.counters[CounterName("Task_", name)] = seconds / frameSum;
    }
    std::printf("per frame: %.0f draws, %.0f vertices, %.2f texture copies; sections: %d activated, %d moved; "
                "cars loaded: %d\n",
                r.drawsStart / frames, r.verticesStart / frames, r.copiesStart / frames, r.activatedStart, r.movedStart,
                r.carsLoaded);
    std::printf("memory: main pool peak %d of %d (least free %d, largest block then %d); track streaming peak %d of "
                "%.0f; \"Cars\" peak %d of %.0f; auxiliary RAM %.0f of %.0f; yardstick (not an engine figure) %.0f\n",
                r.mainPeak, r.mainSize, r.mainLeastFree, r.mainLargestLeast, r.trackPeak, kTrackStreamingBudget,
                r.carsPeak, kCarsPoolBudget, r.auxPeak, kAuxRamBytes, kMainMemoryYardstick);
}

// Runs the program once on disc, its picture drawn headless in GL or to the null back end, its
// sound to a WAV in folder; the program's exit status.
int RunRace(const std::string &disc, const std::filesystem::path &folder, bool drawn)
{
    const std::string wav = "wav:" + (folder / "race.wav").string();
    const std::string pads = (std::filesystem::path(disc) / testsupport::CityRaceLayout::kPadScript).string();
    const std::string frames = std::to_string(kMaxFrames);
    const char *argv[] = {"citydrive",  "--disc",
                          disc.c_str(), "--headless",
                          "--frames",   frames.c_str(),
                          "--clock",    "stepped",
                          "--video",    drawn ? "window" : "none",
                          "--audio",    wav.c_str(),
                          "--input",    pads.c_str(),
                          "--config",   "SkipFE=1",
                          "--config",   "SkipFERaceID=cr.1.0",
                          "--config",   "SkipFEPlayerCar=qr_player",
                          "--config",   "SkipFENumAICars=3",
                          "--config",   "SkipFEMaxCops=2",
                          "--config",   "SkipFETrafficDensity=50",
                          nullptr};
    const int argc = static_cast<int>(sizeof(argv) / sizeof(argv[0])) - 1;
    MainSetCallLog(&OnCall);
    SimTask::SetTimeHook(&OnTask);
    const int status = CitydriveMain(argc, const_cast<char **>(argv));
    SimTask::SetTimeHook(nullptr);
    MainSetCallLog(nullptr);
    ExitTheGameFlag = 0;
    return status;
}

std::filesystem::path ScratchFolder(const char *name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The child's side: the drawn race's first frames, one line of figures on standard output.
int DrawnChild(const std::string &disc)
{
    const std::filesystem::path folder = ScratchFolder("bench_race_frames_drawn_");
    gRun.frameLimit = kDrawnFrames;
    const int status = RunRace(disc, folder, true);
    std::filesystem::remove_all(folder);
    if (status != 0 || gRun.frames == 0)
        return status != 0 ? status : 1;
    std::printf("%s %d mean %.6f ms, %.3f switches a frame, %.3f voluntary\n", kDrawnLine, gRun.frames,
                MeanOfFirst(gRun.frameMs, gRun.frameMs.size()), double(gRun.switches) / gRun.frames,
                double(gRun.voluntary) / gRun.frames);
    std::fflush(stdout);
    return 0;
}

struct DrawnFigures
{
    int frames = 0;
    double meanMs = 0.0;
    double switchesPerFrame = 0.0;
    double voluntaryPerFrame = 0.0;
};

// Runs this program again as the drawn child on disc; false when it failed or said nothing.
bool RunDrawnChild(const std::string &disc, DrawnFigures *out)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    const std::string command = "'" + self.string() + "' " + kDrawnFlag + " '" + disc + "'";
    FILE *child = popen(command.c_str(), "r");
    if (child == nullptr)
        return false;
    bool found = false;
    char line[1024];
    const size_t prefix = std::strlen(kDrawnLine);
    while (std::fgets(line, sizeof(line), child) != nullptr)
        if (std::strncmp(line, kDrawnLine, prefix) == 0)
            found = std::sscanf(line + prefix, "%d mean %lf ms, %lf switches a frame, %lf", &out->frames,
                                &out->meanMs, &out->switchesPerFrame, &out->voluntaryPerFrame) == 4;
    return pclose(child) == 0 && found;
}

void ReportDrawn(benchmark::State &state, const DrawnFigures &drawn)
{
    const double undrawn = MeanOfFirst(gRun.frameMs, static_cast<size_t>(drawn.frames));
    const double ratio = undrawn > 0.0 ? drawn.meanMs / undrawn : 0.0;
    state.counters["DrawnFrames"] = drawn.frames;
    state.counters["DrawnFrameMeanMs"] = drawn.meanMs;
    state.counters["DrawnSwitchesPerFrame"] = drawn.switchesPerFrame;
    state.counters["DrawnVoluntarySwitchesPerFrame"] = drawn.voluntaryPerFrame;
    state.counters["UndrawnSameFramesMeanMs"] = undrawn;
    state.counters["DrawnToUndrawn"] = ratio;
    std::printf("drawn (headless GL, no PNG), the first %d racing frames: mean %.3f ms, %.1f context switches a "
                "frame (%.1f voluntary); undrawn over the same frames %.3f ms; drawn to undrawn %.1fx\n",
                drawn.frames, drawn.meanMs, drawn.switchesPerFrame, drawn.voluntaryPerFrame, undrawn, ratio);
}

void BM_RaceFrames(benchmark::State &state)
{
    const std::filesystem::path folder = ScratchFolder("bench_race_frames_");
    const std::string disc = (folder / "disc").string();
    std::string error;
    if (!testsupport::WriteQuickRaceStartupDisc(disc, &error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    int status = 0;
    for (auto _ : state)
        status = RunRace(disc, folder, false);
    DrawnFigures drawn;
    const bool drawnRan = status == 0 && gRun.done && RunDrawnChild(disc, &drawn);
    std::filesystem::remove_all(folder);
    if (status != 0)
        state.SkipWithError("the program stopped with an error");
    else if (!gRun.done)
        state.SkipWithError("the race did not finish");
    else // the window's figures are taken at the last finish: without it they mean nothing
    {
        Report(state);
        if (drawnRan)
            ReportDrawn(state, drawn);
        else
            std::printf("drawn: the child run (%s DISC) failed or gave no figures\n", kDrawnFlag);
    }
}
} // namespace

// One run: the program's start-up cannot run twice in one process.
BENCHMARK(BM_RaceFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kDrawnFlag) == 0)
        return DrawnChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
