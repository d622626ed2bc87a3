// Cost of one frame of TrackStreamer::ServiceGameState (zone prediction and switching, the
// needed-section lists and priorities, the render bookkeeping) over a region of 2,000 sections
// under a 10 x 10 grid of drivable sections, with two positions driving across it at 60 units/s
// in split screen, so that the zones switch every couple of seconds. Yardstick: the 16.7-ms frame
// at 60 Hz.
#include "base/chunk.h"
#include "data/resource_file.h"
#include "support/track_writer.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace
{
constexpr int kGrid = 10;
// The grid is 10 x 100 = 1,000 units a side. The wrap of the driving positions uses the same
// product, so the two stay in step when either constant changes.
constexpr float kCellSize = 100.0f;
constexpr int kVisiblePerZone = 24;

struct StreamerRegion
{
    // AddZone hands out pointers into these buffers, so they must stay in place while the manager
    // uses them. A deque's push_back leaves the earlier elements where they are.
    std::deque<std::vector<uint8_t>> records;
    std::vector<uint8_t> chunks;
    std::vector<int> numbers;

    StreamerRegion()
    {
        std::vector<testsupport::TrackSectionSpec> sections;
        for (int letter = 1; letter <= 20; ++letter)
            for (int n = 1; n <= 99; ++n)
                numbers.push_back(letter * 100 + n);
        for (int number : {2100, 2300, 2400, 2500, 2600})
            numbers.push_back(number);
        // The loops above give 20 x 99 = 1,980 numbers and five more, so this one adds 2501 to
        // 2515. No number occurs twice.
        for (int n = 1; static_cast<int>(numbers.size()) < 2000; ++n)
            numbers.push_back(2500 + n);
        for (int number : numbers)
            sections.push_back(testsupport::TrackSectionSpec{number, 64, number % 13,
                                                             bVector2(float(number % 97), float(number % 89))});
        chunks = testsupport::WriteTrackStream(sections).trackChunks;
        TheTrackStreamer.InitMemoryPool(1 << 20);
        LoadChunks(reinterpret_cast<bChunk *>(chunks.data()), static_cast<int>(chunks.size()), "bench");
        for (int gy = 0; gy < kGrid; ++gy)
            for (int gx = 0; gx < kGrid; ++gx)
                AddZone(gy * kGrid + gx, gx * kCellSize, gy * kCellSize);
        TheTrackStreamer.InitRegion("TRACKS\\STREAMBENCH.BUN", true);
    }
    ~StreamerRegion()
    {
        // The destructor body runs before the members die, so the global streamer and manager are
        // emptied while the chunk and record bytes still exist.
        TheTrackStreamer.UnloadEverything();
        UnloadChunks(reinterpret_cast<bChunk *>(chunks.data()), static_cast<int>(chunks.size()), "bench");
        TheTrackStreamer.CloseMemoryPool();
        TheVisibleSectionManager.Clear();
    }

    void AddZone(int index, float x, float y)
    {
        // The first 100 numbers become the zones: index 0 is section 101, index 98 is 199 and
        // index 99 is 201.
        const int number = numbers[static_cast<size_t>(index)];
        records.push_back(testsupport::SquareBoundary(number, bVector2(x, y), bVector2(x + kCellSize, y + kCellSize)));
        VisibleSectionBoundary *boundary = reinterpret_cast<VisibleSectionBoundary *>(records.back().data());
        TheVisibleSectionManager.AddBoundary(boundary);
        std::vector<short> visible;
        // Zone 0 takes list positions 0, 7 and so on to 161, zone 1 takes 17, 24 and so on to 178.
        // Zones that touch share no entry, so crossing a border replaces the whole visible list.
        for (int k = 0; k < kVisiblePerZone; ++k)
            visible.push_back(static_cast<short>(numbers[static_cast<size_t>((index * 17 + k * 7) % 1980)]));
        records.push_back(testsupport::DrivableSection(number, boundary, visible));
        TheVisibleSectionManager.AddDrivableSection(reinterpret_cast<DrivableScenerySection *>(records.back().data()));
    }
};

void BM_ServiceGameState(benchmark::State &state)
{
    StreamerRegion region;
    bVector3 positions[2] = {bVector3(5, 5, 0), bVector3(995, 995, 0)};
    const bVector3 velocities[2] = {bVector3(60, 25, 0), bVector3(-45, -60, 0)};
    int switches = 0;
    for (auto _ : state)
    {
        for (int p = 0; p < 2; ++p)
        {
            positions[p] += velocities[p] * (1.0f / 60.0f);
            // A position that leaves the grid re-enters on the far side: 1000.5 becomes 0.5. One
            // correction is enough, as a step is at most 1 unit per axis.
            for (float *c : {&positions[p].x, &positions[p].y})
                if (*c < 0.0f || *c > kGrid * kCellSize)
                    *c = *c < 0.0f ? *c + kGrid * kCellSize : *c - kGrid * kCellSize;
            TheTrackStreamer.PredictStreamingPosition(p, &positions[p], &velocities[p], &velocities[p], true);
        }
        // Read after the predictions, so that only a zone change made by ServiceGameState counts,
        // and only for the first position.
        const short before = TheTrackStreamer.StreamingPositionEntries[0].CurrentZone;
        TheTrackStreamer.ServiceGameState();
        switches += TheTrackStreamer.StreamingPositionEntries[0].CurrentZone != before;
    }
    state.counters["switches"] = switches;
    state.counters["needed"] = TheTrackStreamer.NumCurrentStreamingSections;
}
BENCHMARK(BM_ServiceGameState)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
