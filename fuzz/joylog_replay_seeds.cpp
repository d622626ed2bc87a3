// Seeds: a recording's header and two frames, one with print text between its entries; a run
// longer than three replay windows; and a recording that loses step.
#include "seeds.h"
#include "support/joylog_writer.h"

namespace joylog_replay_seeds
{
using testsupport::JoylogWriter;

// Channels as the recording numbers them.
enum : int
{
    kJoyEvents = 2,
    kTimeStep = 3,
    kChecksum = 4,
    kLoopCounter = 5,
    kQueuedFileStatus = 6,
    kQueuedFileName = 7,
    kMemoryCard = 9,
    kPrint = 11,
    kPathFinder = 13
};

void Frame(JoylogWriter &w, int loop, bool withPrint)
{
    w.Value(kTimeStep, 120, 16).Value(kLoopCounter, static_cast<uint32_t>(loop), 4);
    w.Value(kJoyEvents, 3, 8).Value(kJoyEvents, 17, 8).Value(kJoyEvents, 0x3F800000, 32);
    if (withPrint)
        w.Bytes(kPrint, {'h', 'i', '\n', 0});
    w.Value(kJoyEvents, 0xFF, 8);
    w.Text(kQueuedFileName, "GLOBAL\\A").Value(kQueuedFileStatus, 2, 4);
    w.Value(kMemoryCard, 2, 16).Value(kMemoryCard, 'M', 16).Value(kMemoryCard, 'C', 16);
    w.Bytes(kMemoryCard, {1, 2, 3});
    w.Float(kPathFinder, 0.5f);
    for (int i = 0; i < 4; ++i)
        w.Value(kChecksum, static_cast<uint32_t>(0x1111 * (i + 1)), 16);
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    testsupport::JoylogConfig config;
    config.skipFE = 1;
    config.raceID = "16.2.1";
    JoylogWriter two;
    two.Bytes(kPrint, {'o', 'k', 0}).Header("local", testsupport::kJoylogBuildType, config);
    Frame(two, 1, false);
    Frame(two, 2, true);
    seeds.push_back(two.Data());

    // Past three replay windows, so that the window is refilled.
    JoylogWriter longRun;
    longRun.Header("local");
    for (int frame = 0; frame < 700; ++frame)
        Frame(longRun, frame & 0xF, frame % 50 == 0);
    seeds.push_back(longRun.Data());

    JoylogWriter lost;
    lost.Header("other", "GAMECUBE DebugOpt");
    Frame(lost, 1, false);
    lost.Value(kChecksum, 1, 16).Value(kTimeStep, 99, 16);
    seeds.push_back(lost.Data());
}

fuzz::SeedRegistration reg("joylog_replay", &WriteSeeds);
} // namespace joylog_replay_seeds
