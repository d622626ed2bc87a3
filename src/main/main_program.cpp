#include "main/main_program.h"

#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "camera/camera_mover.h"
#include "core/debug.h"
#include "core/file_hd_device.h"
#include "core/timer.h"
#include "data/bfile.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "host/ai.h"
#include "host/ax.h"
#include "host/gx_context.h"
#include "host/host_options.h"
#include "host/os_arena.h"
#include "host/os_contexts.h"
#include "host/os_report.h"
#include "host/os_time.h"
#include "host/pad.h"
#include "host/pad_script.h"
#include "host/sdl_host.h"
#include "host/vi.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "main/main_loop.h"
#include "main/scheduler.h"
#include "main/timer.h"
#include "menus/fe_marker_selection.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ai_cop_manager.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_streamer.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// A race clock's seconds as the HUD and the results screen show them: taken to the timer's tick,
// then cut to whole hundredths (not rounded), so the report reads the time a player saw.
double ShownSeconds(float seconds)
{
    constexpr int kTicksPerHundredth = Timer::kTicksPerSecond / 100;
    return static_cast<double>(Timer().SetTime(seconds).GetPackedTime() / kTicksPerHundredth) / 100.0;
}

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

// An interrupt (Ctrl-C) or a termination request ends the frame loop as --frames does, so that the
// output files are finished.
volatile std::sig_atomic_t sStopRequested = 0;

// Stepped, the time from a frame that was not shown to the next: a little more than the loop's
// least frame, as the console's loop polls its ticker.
constexpr OSTime kLoopPaceTicks =
    OSMicrosecondsToTicks(static_cast<s64>(kMainLoopMinFrameMilliseconds * 1000.0f) + 10);

void OnStopSignal(int)
{
    sStopRequested = 1;
}

bool Refuse(const std::string &what)
{
    OSReport("citydrive: %s\n", what.c_str());
    return false;
}

bool CheckDisc(const std::string &dir)
{
    // With no disc the game would wait on its disc-error screen for ever.
    if (dir.empty())
        return Refuse("no --disc DIR: the program needs the folder that holds the game disc");
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return Refuse("--disc \"" + dir + "\": no such folder");
    if (!S_ISDIR(st.st_mode))
        return Refuse("--disc \"" + dir + "\": not a folder");
    return true;
}

bool CheckReadable(const char *option, const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return Refuse(std::string(option) + " \"" + path + "\": no such file");
    if (!S_ISREG(st.st_mode))
        return Refuse(std::string(option) + " \"" + path + "\": not a file");
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Refuse(std::string(option) + " \"" + path + "\": cannot be read: " + strerror(errno));
    std::fclose(file);
    return true;
}

// Creates (empties) the file the run is going to write, so that a path that cannot be written stops
// the run before anything starts.
bool CheckWritable(const char *option, const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Refuse(std::string(option) + " \"" + path + "\": cannot be written: " + strerror(errno));
    std::fclose(file);
    return true;
}

// Room for a recording's header and the print entries that may come between its texts.
constexpr size_t kMaxRecordingHeaderRead = 64 * 1024;

// A replay of bytes that are no recording would run live and say nothing: its header is read first.
bool CheckRecording(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Refuse("--replay \"" + path + "\": cannot be read: " + strerror(errno));
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    size_t got;
    while (bytes.size() < kMaxRecordingHeaderRead && (got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.empty())
        return Refuse("--replay \"" + path + "\": an empty file is no input recording");
    int fault = 0;
    if (!JoylogStartsWithHeader(bytes.data(), static_cast<int>(bytes.size()), &fault))
        return Refuse("--replay \"" + path + "\": not an input recording (no recording header at byte " +
                      std::to_string(fault) + ")");
    return true;
}

bool CheckInput(const std::string &path)
{
    if (path.empty())
        return true;
    HostInputScript script;
    std::string error;
    if (!HostLoadInputScript(path.c_str(), &script, &error))
        return Refuse("--input: " + error);
    return true;
}

// The recording goes through the development computer's device: its folder is the file's own.
std::string RecordingPath(const std::string &path)
{
    size_t slash = path.rfind('/');
    GcHd_fdd.SetRootDirectory(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1));
    return "hd:" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

bool MainLowMemoryAccepted()
{
    long mb = HostLowMemoryRequestedMB();
    if (mb < 0)
        return true;
    if (mb < long(kHostMinRunLowMemoryMB) || mb > long(kHostMaxRunLowMemoryMB))
    {
        OSReport("citydrive: CITYDRIVE_LOW_MEMORY_MB=%s: the program runs in %u to %u (MB)\n",
                 getenv("CITYDRIVE_LOW_MEMORY_MB"), kHostMinRunLowMemoryMB, kHostMaxRunLowMemoryMB);
        return false;
    }
    return true;
}

namespace
{

// Everything a run names is checked before the first layer starts: a refusal writes nothing.
bool CheckOptions(const HostOptions &options)
{
    if (!CheckDisc(options.discDir) || !CheckInput(options.inputFile))
        return false;
    if (!options.replayFile.empty() &&
        (!CheckReadable("--replay", options.replayFile) || !CheckRecording(options.replayFile)))
        return false;
    if (!options.recordFile.empty() && !CheckWritable("--record", options.recordFile))
        return false;
    if (options.audio == HostAudioOutput::Wav && !CheckWritable("--audio wav:", options.audioFile))
        return false;
    return true;
}

// The options that switch the game's own facilities: the input recording and the debug prints.
void ApplyGameOptions(const HostOptions &options)
{
    if (options.debugPrint)
    {
        EnableReleasePrintf = 1;
        // The core library's alerts (the loaders' refusals among them) go to the console too.
        PRINTchannellist[PRINT_ALERT].enabled = true;
        for (PRINTDEVICEINFO &device : PRINTdevicelist)
            if (device.func == PRINT_console)
                device.enabled = true;
    }
    static std::string recording;
    if (!options.recordFile.empty())
    {
        recording = RecordingPath(options.recordFile);
        JoylogSetFilenames(recording.c_str(), nullptr);
        EnableJoylog = 1;
    }
    else if (!options.replayFile.empty())
    {
        recording = RecordingPath(options.replayFile);
        JoylogSetFilenames(nullptr, recording.c_str());
        EnableJoylog = 1;
    }
}

// The race that SkipFE starts must be one the disc holds, with a car it holds and no more opponents
// than the race has cars for.
bool CheckSkipFERace()
{
    if (!SkipFE)
        return true;
    if (SkipFERaceID[0] != '\0')
    {
        const GRaceParameters *race =
            GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(SkipFERaceID)) : nullptr;
        if (!race)
            return Refuse(std::string("--config SkipFERaceID=") + SkipFERaceID + ": no such race on the disc");
        unsigned int opponents = race->GetNumOpponents();
        // The race's record comes from the gameplay pack: the line names it, in case it is damaged.
        const std::string pack =
            GManager::Get() != nullptr ? std::string(" in \"") + GManager::Get()->GetPackFileName() + "\"" : "";
        if (SkipFENumAICars < 0 || static_cast<unsigned int>(SkipFENumAICars) > opponents)
            return Refuse("--config SkipFENumAICars=" + std::to_string(SkipFENumAICars) + ": the race " + SkipFERaceID +
                          pack + " has cars for 0 to " + std::to_string(opponents) + " opponents");
    }
    if (SkipFEPlayerCar[0] != '\0' &&
        !Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), Attrib::StringHash32(SkipFEPlayerCar)))
        return Refuse(std::string("--config SkipFEPlayerCar=") + SkipFEPlayerCar + ": no such car on the disc");
    return true;
}

// The race the racers' slots were last filled for. Once a race ends its racers stay in their slots
// (the results read them) while no race is set, so the report names the race they ran.
struct LastRace
{
    char id[32] = "";
    GRace::Type type = GRace::kRaceType_None;
    float bestLap[GRaceStatus::kMaxRacers] = {}; // the race's laps count only while it is set
};
LastRace sLastRace;

// Once a frame: keeps the set race's ID, kind and racers' best laps while one runs.
void NoteRaceRunning()
{
    const GRaceStatus *race = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    const GRaceParameters *parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    if (parameters == nullptr)
        return;
    const char *id = parameters->GetEventID();
    bSNPrintf(sLastRace.id, sizeof(sLastRace.id), "%s", id != nullptr ? id : "");
    sLastRace.type = parameters->GetRaceType();
    for (unsigned int i = 0; i < race->GetRacerCount() && i < GRaceStatus::kMaxRacers; ++i)
        sLastRace.bestLap[i] = race->GetBestLapTime(race->GetRacerInfo(i));
}

// Every racer of the race, in the race status's order: how its race stood when the run stopped.
// With no race set, the racers still in their slots are reported under the race they ran.
void ReportRacers()
{
    if (!GRaceStatus::Exists())
        return;
    GRaceStatus &race = *GRaceStatus::Get();
    const bool raceSet = race.GetRaceParameters() != nullptr;
    const GRace::Type type = raceSet ? race.GetRaceType() : sLastRace.type;
    if (!raceSet && race.GetRacerCount() > 0)
        OSReport("citydrive: the last race %s, %u racers, as it ended\n",
                 sLastRace.id[0] != '\0' ? sLastRace.id : "(unknown)", race.GetRacerCount());
    // A trap keeps each racer's place in the race as it crossed until the results rank the trap
    // by speed; the report gives the trap's placing as the results show it.
    if (type == GRace::kRaceType_SpeedTrap)
        race.SortCheckPointRankings();
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        const GRacerInfo &racer = *race.GetRacerInfo(i);
        char line[160];
        char score[400];
        MainFormatRacerLine(racer, i + 1, line, sizeof(line));
        const float bestLap =
            raceSet || i >= GRaceStatus::kMaxRacers ? race.GetBestLapTime(&racer) : sLastRace.bestLap[i];
        MainFormatRacerScore(racer, type, bestLap, score, sizeof(score));
        OSReport("citydrive: %s%s\n", line, score);
    }
}

// The police as the run left them: the first player's heat, the cops chasing that player and how
// the last chase of a player ended.
void ReportPursuit(ISimable *car)
{
    IPerpetrator *perp = nullptr;
    IVehicleAI *ai = nullptr;
    const bool chased = car != nullptr && car->QueryInterface(&perp) && car->QueryInterface(&ai);
    const IPursuit *pursuit = chased ? ai->GetPursuit() : nullptr;
    static const char *const kEnds[] = {"none", "busted", "escaped"};
    OSReport("citydrive: player 1 heat %.2f, %d cops in pursuit, last pursuit %s\n",
             chased ? static_cast<double>(perp->GetHeat()) : 0.0, pursuit != nullptr ? pursuit->GetNumCops() : 0,
             kEnds[AICopManager::GetLastPlayerPursuitEnd()]);
}

// The career's police record as the rap sheet reads it: the stable's pursuits and infractions,
// the pursuit records' career totals and best bounty, and the strikes on the car driven.
void ReportRapSheet(UserProfile &profile)
{
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    const HighScoresDatabase &scores = profile.HighScores;
    const CareerPursuitScores &totals = scores.CareerPursuitDetails;
    OSReport("citydrive: rap sheet %d evaded, %d busted, %d infractions unserved, %d served, "
             "pursuits %.2f s, %d cops, cost to state %d, top bounty %d\n",
             stable.GetTotalEvadedPursuits(), stable.GetTotalBustedPursuits(), stable.GetTotalNumInfractions(true),
             stable.GetTotalNumInfractions(false),
             static_cast<double>(Timer(totals.GetValue(PD_PURUSIT_LENGTH)).GetSeconds()),
             totals.GetValue(PD_COPS_INVOLVED), totals.GetValue(PD_COST_TO_STATE),
             scores.TopEvadedPursuitScores[0].Bounty);
    const FECarRecord *car = stable.GetCarRecordByHandle(profile.TheCareerSettings.CurrentCar);
    const FECareerRecord *record = car != nullptr ? stable.GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    if (record != nullptr)
        OSReport("citydrive: career car %d of %d strikes, %s\n", record->GetTimesBusted(),
                 static_cast<int>(record->TheImpoundData.MaxBusted),
                 record->TheImpoundData.IsImpounded() ? "impounded" : "not impounded");
}

// The rivals the career has beaten (every bin above the current one, from 15 down) and the last of
// them by name; nothing before the first is beaten.
void ReportRivalsBeaten(const CareerSettings &career)
{
    constexpr int kFirstRivalBin = 15;
    const int bin = career.HasBeatenCareer() ? 0 : static_cast<int>(career.GetCurrentBin());
    const int beaten = bin < kFirstRivalBin ? kFirstRivalBin - bin : 0;
    if (beaten == 0)
        return;
    char label[40];
    bSNPrintf(label, sizeof(label), "BLACKLIST_RIVAL_%02d_NAME", bin + 1);
    const char *name = GetLocalizedString(bStringHash(label));
    OSReport("citydrive: career rivals beaten %d, last rival %d %s\n", beaten, bin + 1, name != nullptr ? name : "");
}

// A race of the bin the player has run: won in the career or not, and its score record (the best
// result is a time for the races this career has, so it is read as one; speeds in m/s).
void ReportBinRace(GRaceDatabase &db, uint32_t eventHash)
{
    const GRaceParameters *race = db.GetRaceFromHash(eventHash);
    const GRaceSaveInfo *score = race != nullptr ? db.GetScoreInfo(eventHash) : nullptr;
    if (score == nullptr || (score->mTopSpeed == 0 && score->mAverageSpeed == 0))
        return;
    constexpr double kHundredths = 0.01;
    const bool won = (score->mFlags & GRaceDatabase::kCompleted_ContextCareer) != 0;
    OSReport("citydrive: career race %s %s, best time %.2f s, top speed %.2f, average speed %.2f\n", race->GetEventID(),
             won ? "won" : "not won", ShownSeconds(score->mHighScores.mBestTime), score->mTopSpeed * kHundredths,
             score->mAverageSpeed * kHundredths);
}

// The bin's progress towards its boss race: races won and challenges met of those it asks for,
// and the score records of its races that have been run.
void ReportBinProgress(int binNumber)
{
    GRaceDatabase *db = GRaceDatabase::mObj;
    const GRaceBin *bin = db != nullptr ? db->GetBinNumber(binNumber) : nullptr;
    if (bin == nullptr)
        return;
    OSReport("citydrive: career bin %d progress, %u of %d races won, %u of %d challenges\n", binNumber,
             bin->GetAwardedRaceWins(), bin->GetRequiredRaceWins(), bin->GetCompletedChallenges(),
             bin->GetRequiredChallenges());
    for (unsigned int i = 0; i < bin->GetWorldRaceCount(); ++i)
        ReportBinRace(*db, bin->GetWorldRaceHash(i));
    for (unsigned int i = 0; i < bin->GetBossRaceCount(); ++i)
        ReportBinRace(*db, bin->GetBossRaceHash(i));
}

// The reward markers the career owns, by kind in the order of the kinds, each with its count;
// nothing when it owns none.
void ReportMarkers()
{
    std::string owned;
    int total = 0;
    for (int kind = FEMarkerManager::MARKER_FIRST; kind <= FEMarkerManager::MARKER_LAST; ++kind)
    {
        const auto marker = static_cast<FEMarkerManager::ePossibleMarker>(kind);
        int count = 0;
        for (const FEMarkerManager::OwnedMarker &slot : TheFEMarkerManager.OwnedMarkers)
            count += slot.Marker == marker && slot.State == FEMarkerManager::MARKER_STATE_OWNED;
        if (count == 0)
            continue;
        total += count;
        const uint32_t name = GetNameHashForType(marker);
        char entry[80];
        if (name != 0)
            bSNPrintf(entry, sizeof(entry), "%s%s %d", owned.empty() ? "" : ", ", GetLocalizedString(name), count);
        else
            bSNPrintf(entry, sizeof(entry), "%skind %d %d", owned.empty() ? "" : ", ", kind, count);
        owned += entry;
    }
    if (total > 0)
        OSReport("citydrive: career reward markers %d owned: %s\n", total, owned.c_str());
}

// The first profile's career, once one is started: its bin on the rivals' ladder, its cash and
// the stable's bounty.
void ReportCareer()
{
    UserProfile *profile = FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
    if (profile == nullptr || !profile->TheCareerSettings.HasCareerStarted())
        return;
    const CareerSettings &career = profile->TheCareerSettings;
    OSReport("citydrive: career bin %d, cash %u, bounty %u%s\n", static_cast<int>(career.GetCurrentBin()),
             career.GetCash(), profile->PlayersCarStable.GetTotalBounty(), career.IsGameOver() ? ", game over" : "");
    ReportRivalsBeaten(career);
    ReportRapSheet(*profile);
    ReportBinProgress(static_cast<int>(career.GetCurrentBin()));
    ReportMarkers();
}

// The active cars of a vehicle list on the road (the helicopter is none) counted by their attitude.
void ReportListAttitudes(eVehicleList list, const char *what)
{
    int cars = 0;
    int lying[3] = {}; // by MainCarLie
    for (IVehicle *vehicle : IVehicle::GetList(list))
    {
        const ISimable *simable = vehicle->IsActive() ? vehicle->GetSimable() : nullptr;
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (body == nullptr || vehicle->GetVehicleClass() == VehicleClass::CHOPPER)
            continue;
        UMath::Vector3 up;
        body->GetUpVector(up);
        ++cars;
        ++lying[MainCarAttitude(up.y)];
    }
    OSReport("citydrive: %s on their wheels %d of %d, %d on their sides, %d on their roofs\n", what, lying[0], cars,
             lying[1], lying[2]);
}

// How the cars lie at the end: the player's car by its up vector, and, in a world, the cop cars
// counted by their attitude.
void ReportAttitudes(const ISimable *car)
{
    const IRigidBody *body = car != nullptr ? car->GetRigidBody() : nullptr;
    if (body != nullptr)
    {
        UMath::Vector3 up;
        body->GetUpVector(up);
        OSReport("citydrive: player 1 car up (%.2f, %.2f, %.2f), %s\n", static_cast<double>(up.x),
                 static_cast<double>(up.y), static_cast<double>(up.z), MainCarLieName(MainCarAttitude(up.y)));
    }
    if (!Sim::Exists())
        return;
    ReportListAttitudes(VEHICLE_AICOPS, "cops");
    // The race's rivals the same way, with the least of their up vectors' heights and the highest
    // of their bodies: a car driven onto another stands tilted and raised on it.
    if (!GRaceStatus::Exists())
        return;
    const GRaceStatus &race = *GRaceStatus::Get();
    int rivals = 0;
    int rivalsLying[3] = {}; // by MainCarLie
    float leastUp = 1.0f;
    float highest = 0.0f;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        const GRacerInfo *racer = race.GetRacerInfo(i);
        const ISimable *simable = racer->GetIsHuman() ? nullptr : racer->GetSimable();
        const IRigidBody *rivalBody = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (rivalBody == nullptr)
            continue;
        UMath::Vector3 up;
        rivalBody->GetUpVector(up);
        leastUp = rivals == 0 ? up.y : std::min(leastUp, up.y);
        highest = rivals == 0 ? rivalBody->GetPosition().y : std::max(highest, rivalBody->GetPosition().y);
        ++rivals;
        ++rivalsLying[MainCarAttitude(up.y)];
    }
    if (rivals > 0)
        OSReport("citydrive: rivals on their wheels %d of %d, %d on their sides, %d on their roofs, up at least "
                 "%.2f, the highest at %.1f m\n",
                 rivalsLying[0], rivals, rivalsLying[1], rivalsLying[2], static_cast<double>(leastUp),
                 static_cast<double>(highest));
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
        // The racers left from a race that ended are no racers of a race: the racer lines say
        // which race they ran.
        OSReport(", race %s, %u racers, %s, race time %.2f s", id != nullptr && id[0] != '\0' ? id : "none",
                 parameters != nullptr ? race.GetRacerCount() : 0u,
                 race.GetPlayMode() == GRaceStatus::kPlayMode_Racing ? "racing" : "roaming",
                 ShownSeconds(race.GetRaceTimeElapsed()));
        if (race.GetIsTimeLimited())
            OSReport(", time limit %.2f s, %.2f s left", ShownSeconds(parameters->GetTimeLimit()),
                     ShownSeconds(race.GetRaceTimeRemaining()));
    }
    OSReport("\n");
    // Who films the first player's view and which pad drives the first local player.
    static const char *const kMoverNames[] = {"none",        "drive cubic", "debug world", "road editor", "orbit car",
                                              "rear-view mirror", "track car", "track cop", "max", "select car",
                                              "still",       "zone freeze", "zone preview", "auto pilot", "ice",
                                              "animation controller", "cop view", "animation entity", "showcase"};
    const CameraMover *mover = eGetView(EVIEW_PLAYER1)->GetCameraMover();
    const int type = mover != nullptr ? static_cast<int>(mover->GetType()) : 0;
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    OSReport("citydrive: view 1 camera mover %s, player 1 port %d\n",
             type >= 0 && type < static_cast<int>(sizeof(kMoverNames) / sizeof(kMoverNames[0])) ? kMoverNames[type] : "?",
             player != nullptr ? player->GetControllerPort() : -1);
    // Where the first player's car stood and how fast it went.
    if (const ISimable *car = player != nullptr ? player->GetSimable() : nullptr)
    {
        const UMath::Vector3 &at = car->GetPosition();
        const IRigidBody *body = car->GetRigidBody();
        // The heading in degrees from +z (north) towards +x; 0 when the car has no body.
        double heading = 0.0;
        if (body != nullptr)
        {
            UMath::Vector3 forward;
            body->GetForwardVector(forward);
            heading = std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) * (180.0 / M_PI);
        }
        OSReport("citydrive: player 1 car at (%.1f, %.1f, %.1f), %.1f m/s, heading %.1f degrees\n",
                 static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                 body != nullptr ? static_cast<double>(body->GetSpeed()) : 0.0, heading);
    }
    else
        OSReport("citydrive: player 1 has no car\n");
    ReportAttitudes(player != nullptr ? player->GetSimable() : nullptr);
    ReportPursuit(player != nullptr ? player->GetSimable() : nullptr);
    if (Sim::Exists())
        ReportListAttitudes(VEHICLE_AITRAFFIC, "traffic cars");
    // Where the streaming stood: the zone that drives loading and the sections it brought in.
    const char *zone = TheTrackStreamer.GetCurrentZoneName();
    OSReport("citydrive: streamer zone %s, %d sections activated, %d out of memory\n", zone[0] != '\0' ? zone : "none",
             TheTrackStreamer.NumSectionsActivated, TheTrackStreamer.NumSectionsOutOfMemory);
    ReportRacers();
    ReportCareer();
}

// What the input recording did: the bytes a capture wrote, or how far a replay read of its
// recording. Said apart from the "citydrive: " lines, which a recorded run and its replay share.
void ReportRecording(const HostOptions &options, bool replayed)
{
    if (Joylog::IsCapturing())
        OSReport("citydrive input: captured %d bytes into \"%s\"\n", Joylog::CapturedBytes(),
                 options.recordFile.c_str());
    if (!replayed)
        return;
    const char *how = Joylog::IsReplaying()     ? "the replay goes on past the run's end"
                      : Joylog::ReplayBrokeOff ? "the replay broke off before its end"
                                               : "the replay ran to its end";
    OSReport("citydrive input: replayed %d of %d bytes of \"%s\": %s\n", Joylog::ReplayBytesRead(),
             Joylog::ReplayFileSize, options.replayFile.c_str(), how);
}
} // namespace

MainCarLie MainCarAttitude(float upY)
{
    constexpr float kUpright = 0.7f; // about 45 degrees either way from level
    if (upY > kUpright)
        return MAIN_ON_ITS_WHEELS;
    if (upY < -kUpright)
        return MAIN_ON_ITS_ROOF;
    return MAIN_ON_ITS_SIDE;
}

const char *MainCarLieName(MainCarLie lie)
{
    static const char *const kNames[] = {"on its wheels", "on its side", "on its roof"};
    return kNames[lie];
}

int MainFormatRacerLine(const GRacerInfo &racer, unsigned int number, char *out, int size)
{
    const char *name = racer.GetName();
    return bSNPrintf(out, size, "racer %u %s, place %d, %s, race time %.2f s, %.1f m driven", number,
                     name != nullptr && name[0] != '\0' ? name : (racer.GetIsHuman() ? "(player)" : "(no name)"),
                     racer.GetRanking(), racer.IsFinishedRacing() ? "finished" : "not finished",
                     ShownSeconds(racer.GetRaceTime()), static_cast<double>(racer.GetDistDriven()));
}

namespace
{
// Appends to a score line; the line stays terminated however short its buffer.
struct ScoreText
{
    char *out;
    int size;
    int written = 0;

    template <typename... Args>
    void Add(const char *format, Args... args)
    {
        const int room = written < size ? size - written : 0;
        const int n = room > 0 ? bSNPrintf(out + written, room, format, args...) : 0;
        written += n < room ? n : (room > 0 ? room - 1 : 0);
    }
};

void AddRaceEnd(ScoreText &text, const GRacerInfo &racer)
{
    if (racer.GetIsEngineBlown())
        text.Add(", engine blown");
    if (racer.GetIsTotalled())
        text.Add(", totalled");
    if (racer.GetIsBusted())
        text.Add(", busted");
    // A racer the clock's end finished (a cash grab) did not run out of anything.
    if (racer.GetIsOutOfTime() && !racer.IsFinishedRacing())
        text.Add(", out of time");
    if (racer.GetDNF())
        text.Add(", did not finish");
    if (racer.GetIsFinishProjected())
        text.Add(", time projected");
}

void AddTollbooths(ScoreText &text, const GRacerInfo &racer)
{
    const int booths = racer.GetTollboothsCrossed();
    text.Add(", %d toll booth%s", booths, booths == 1 ? "" : "s");
    for (int i = 0; i < booths && i < GRacerInfo::kMaxTollbooths; ++i)
        text.Add("%s%.2f s", i == 0 ? " (left at each: " : ", ", ShownSeconds(racer.GetTimeRemainingToBooth(i)));
    if (booths > 0)
        text.Add(")");
}

// The traps' speeds in km/h, as the race scores them.
void AddSpeedTraps(ScoreText &text, const GRacerInfo &racer)
{
    const int traps = racer.GetSpeedTrapsCrossed();
    for (int i = 0; i < traps && i < GRacerInfo::kMaxSpeedTraps; ++i)
        text.Add(", trap %d %.0f km/h place %d", i + 1, static_cast<double>(racer.GetSpeedTrapSpeed(i) * 3.6f),
                 racer.GetSpeedTrapPosition(i));
    text.Add(", %.0f points", static_cast<double>(racer.GetPointTotal()));
}
} // namespace

int MainFormatRacerScore(const GRacerInfo &racer, int raceType, float bestLap, char *out, int size)
{
    ScoreText text{out, size};
    if (size > 0)
        out[0] = '\0';
    AddRaceEnd(text, racer);
    switch (raceType)
    {
        case GRace::kRaceType_Knockout:
            text.Add(", best lap %.2f s", ShownSeconds(bestLap));
            if (racer.GetIsKnockedOut())
                text.Add(", knocked out in lap %d", racer.GetLapsCompleted() + 1);
            break;
        case GRace::kRaceType_Tollbooth:
            AddTollbooths(text, racer);
            break;
        case GRace::kRaceType_SpeedTrap:
            AddSpeedTraps(text, racer);
            break;
        case GRace::kRaceType_Checkpoint:
            text.Add(", %u points", static_cast<unsigned int>(racer.GetPointTotal()));
            break;
        case GRace::kRaceType_CashGrab:
            text.Add(", cash %.0f", static_cast<double>(racer.GetPointTotal()));
            break;
        case GRace::kRaceType_Challenge:
            text.Add(racer.GetChallengeComplete() ? ", challenge met" : ", challenge not met");
            break;
        default:
            break;
    }
    return text.written;
}

void (*MainStopExit)(int status) = [](int status) { exit(status); };

void MainStopOnMissingDiscFile(const char *name, const char *what)
{
    OSReport("citydrive: cannot load \"%s\" from the disc: %s\n", name, what);
    // What was written so far stays a whole file.
    AIHostClose();
    MainStopExit(1);
    abort();
}

void MainStopOnRefusedDiscFile(const char *name, const char *what)
{
    if (bFileExists(name))
        MainStopOnMissingDiscFile(name, what);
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
    if (!CheckOptions(options))
        return 1;
    bool stepped = options.clock == HostClockMode::Stepped;
    if (stepped)
    {
        HostSteppedThreadsAsContexts();
        HostSteppedClockStart();
        AXHostFollowSteppedClock();
        if (options.audio == HostAudioOutput::Device)
            OSReport("citydrive: the stepped clock runs faster than a sound device plays: sound goes nowhere "
                     "(--clock real plays it, --audio wav:FILE keeps it)\n");
    }
    HostSetOptions(options);
    ApplyGameOptions(options);
    // The picture's context comes before the graphics start-up draws into it.
    if (!HostGXOpenVideoFromOptions(options.headless, &error))
    {
        OSReport("citydrive: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    cFEng::bReportPackages = true;
    InitializeEverything(argc, argv);
    if (!CheckSkipFERace())
    {
        AIHostClose();
        return 1;
    }
    WriteHobbinBaseAddressBeacon();
    // Said apart from the closing report, which a recorded run and its replay share.
    if (Joylog::IsCapturing())
        OSReport("citydrive input: recording into \"%s\"\n", options.recordFile.c_str());
    bool replaying = Joylog::IsReplaying();
    if (replaying)
        OSReport("citydrive input: replaying \"%s\"\n", options.replayFile.c_str());
    // Stepped, the loop starts on a retrace and its first frame is one retrace long, as every later
    // one; the WAV holds the sound of the frames, from the first one on.
    if (stepped)
        VIWaitForRetrace();
    MainLoopStart();
    Timer loopStart = RealTimer;
    unsigned int stepsAtStart = Scheduler::Get().GetStepsRun();
    if (stepped)
    {
        VIWaitForRetrace();
        AIHostRestartWav();
    }
    int frames = 0;
    bool closed = false;
    bool lastFrameShown = true;
    while (ExitTheGameFlag == 0 && sStopRequested == 0)
    {
        const int shownBefore = eFrameCounter;
        if (MainLoopPass(bGetTicker()))
        {
            lastFrameShown = eFrameCounter != shownBefore;
            NoteRaceRunning();
            closed = HostSDLPumpEvents();
            // The pads sample on their own alarm, which a loaded host may run only after the next
            // frame has read them: a key pressed and let go since the last sample would then be
            // gone by the pump after. Sampling at once puts it in every read until that pump.
            if (HostSDLAnyKeyPressed())
                HostPadSampleNow();
            // Without --frames a replay ends with the recorded run's last frame; given, --frames
            // decides, and a replay that ran out goes on live up to it.
            const bool replayOver = replaying && options.frames == 0 && Joylog::ReplayRanToItsEnd();
            if (++frames == options.frames || closed || replayOver)
                break;
        }
        else if (stepped)
        {
            // A frame that was not shown waited for no retrace: the loop comes round again as soon
            // as its pacing lets it, as on the console, and the frame shown next waits for the
            // retrace. Charged a retrace of its own, every frame held back by a fade would step
            // the simulation once more with no frame drawn, and the tasks that run once a drawn
            // frame would fall behind.
            if (lastFrameShown)
                VIWaitForRetrace();
            else
                HostVISteppedPass(kLoopPaceTicks);
            lastFrameShown = true;
        }
    }
    // A last frame that drew nothing has not waited for its retrace yet: the sound runs to its end.
    if (stepped && !lastFrameShown)
        VIWaitForRetrace();
    OSReport("citydrive: %d frames, %u scheduler steps, %.2f s of game time%s\n", frames,
             Scheduler::Get().GetStepsRun() - stepsAtStart, static_cast<double>((RealTimer - loopStart).GetSeconds()),
             closed ? ", the window was closed" : (sStopRequested != 0 ? ", stopped by a signal" : ""));
    ReportGameState();
    ReportRecording(options, replaying);
    // Only a host run stops: keep what the recording captured, finish the sound file and stop the
    // platform's threads.
    Joylog::Shutdown();
    AIHostClose();
    bWaitUntilAsyncDone(nullptr);
    TIMER_restore();
    return 0;
}
