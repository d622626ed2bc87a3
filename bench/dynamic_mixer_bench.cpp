// Cost of one dynamic-mixer frame (KRZMixMap::ProcessMixMap) over a circuit-like map: the main
// state, the player car, 4 AI racers and 3 cops (7 AI/cop car states), 6 traffic cars and 4
// collision states, each car with its engine, shift, turbo, skid, road and wind controls (curves
// with scales, some read from the player car), 3-D roll-off with Doppler on two camera sets,
// envelopes, sub-mix and master-mix channels with their presets. Printed: the cost per frame, per
// mix record, and the share of the 16.7-ms frame at 60 Hz.
#include "audio/audio_memory.h"
#include "audio/dynamic_mixer.h"
#include "audio/mix_shape.h"
#include "support/mix_map_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kMain = 0, kPlayer = 2, kAI = 3, kCop = 4, kTraffic = 5, kCollision = 7;
// Indexed by state number: 1 main, 1 player, 4 AI, 3 cop, 6 traffic and 4 collision instances make
// 19. The zeros stand for states this map leaves out.
constexpr int kInstances[13] = {1, 0, 1, 4, 3, 6, 0, 4, 0, 0, 0, 0, 0};
constexpr float kFrameMs = 1000.0f / 60.0f;

// Hands out no block: Setup and Move write the input words straight into the map's
// m_pDynMixInputBlocks instead.
int *NoBlock(int)
{
    return nullptr;
}
void TakeBlock(int, int *) {}
int Attached(int, int *)
{
    return 1;
}
// A state number outside the table counts as having no instances, so the lookup stays within its
// 13 entries.
int Instances(int s)
{
    return s >= 0 && s < 13 ? kInstances[s] : 0;
}
void Ready() {}

// A car state: controllers 1..6 publish words 0..7, the 3-D position controller is object 10.
void Car(MixStateDesc &s, int state, bool scaledByPlayer)
{
    // Six controllers with four words each make 24 mix controls per car. The channels below refer
    // to them by number, so a lower count here must be matched there.
    for (int c = 0; c < 6; ++c)
        for (int w = 0; w < 4; ++w)
        {
            // Each control published on word 0 to 3 is scaled by word 4 to 7 of the same
            // controller.
            std::vector<int> scales = {SfxCtlID(state, 1 + c, 4 + w % 4)};
            // One control in four also depends on another state, the player's, which the player
            // car itself leaves out by passing false.
            if (scaledByPlayer && w == 0)
                scales.push_back(SfxCtlID(kPlayer, 1, 7)); // the player's master level
            s.mixCtls.push_back({SfxCtlID(state, 1 + c, w, (c + w) % 10), w % 2 ? 600 : -1200, scales});
        }
    CameraSetDesc nearSet, farSet;
    nearSet.dopplerSpeed = farSet.dopplerSpeed = 340;
    nearSet.shapes = farSet.shapes = {0, 2, 4, 8};
    nearSet.minMax = {{{2, 60}, {2, 50}, {2, 40}, {2, 50}}};
    farSet.camera = 2;
    farSet.distanceSource = 0;
    farSet.azimuthSource = 0;
    // Three positions, on objects 10, 11 and 12, each with both camera sets. The mask keeps the
    // low 24 bits of the id.
    for (int k = 0; k < 3; ++k)
        s.threeD.push_back({SfxCtlID(state, 10 + k, 0) & 0xFFFFFF, {nearSet, farSet}});
    // The six envelopes use each of the kinds 0 to 2 twice and name word 3 of controllers 1 to 6,
    // the word that Move switches on and off.
    for (int e = 0; e < 6; ++e)
        s.events.push_back({e % 3, -1500, SfxCtlID(state, 1 + e, 3), 4, 8, 2, 10, 9, {SfxCtlID(state, 1, 5)}});
    // Channel b takes controls 4b to 4b + 2, so channel 3 takes 12, 13 and 14 of the 24.
    for (int b = 0; b < 4; ++b)
        s.subMix.push_back(
            {state, 0, -10000, {MixCtlID(state, 4 * b), MixCtlID(state, 4 * b + 1), MixCtlID(state, 4 * b + 2)}});
    // Twelve channels share the inputs above: the first six add a 3-D input, each position serving
    // two of them, and each envelope also feeds two. The control number m + 3 ends at 14, and m /
    // 2 gives two neighbouring channels the same output object.
    for (int m = 0; m < 12; ++m)
    {
        std::vector<int> inputs;
        if (m < 6)
            inputs.push_back(ThreeDID(state, m % 3));
        inputs.push_back(SubMixID(state, m % 4));
        inputs.push_back(MixCtlID(state, m + 3));
        inputs.push_back(EventID(state, m % 6));
        const int format = m % 3 == 0 ? 0 : m % 3 == 1 ? 1 : 2;
        s.masterMix.push_back(
            {state, -200, SfxID(state, m / 2, 0), inputs, format, {{0, 0, 0}, {1, -100, 0}, {2, 0, 0, true}}});
    }
}

MixMapWriter CircuitMap()
{
    MixMapWriter w;
    MixStateDesc &main = w.State(kMain);
    // Eight controls for eight master channels, paired by number in the next loop, so the two
    // counts go together.
    for (int c = 0; c < 8; ++c)
        main.mixCtls.push_back({SfxCtlID(kMain, 1, c, 9), -600, {SfxCtlID(kPlayer, 1, 7)}});
    for (int m = 0; m < 8; ++m)
        main.masterMix.push_back({kMain, 0, SfxID(kMain, m, 0), {MixCtlID(kMain, m)}, 0, {{0}}});
    Car(w.State(kPlayer), kPlayer, false);
    Car(w.State(kAI), kAI, true);
    Car(w.State(kCop), kCop, true);
    MixStateDesc &traffic = w.State(kTraffic);
    for (int c = 0; c < 6; ++c)
        traffic.mixCtls.push_back({SfxCtlID(kTraffic, 1, c, 8), -1800, {SfxCtlID(kPlayer, 1, 7)}});
    CameraSetDesc set;
    set.dopplerSpeed = 340;
    traffic.threeD.push_back({SfxCtlID(kTraffic, 10, 0) & 0xFFFFFF, {set}});
    for (int m = 0; m < 4; ++m)
        traffic.masterMix.push_back(
            {kTraffic, 0, SfxID(kTraffic, m, 0), {ThreeDID(kTraffic, 0), MixCtlID(kTraffic, m)}, m % 2, {{0, 0, 0}}});
    MixStateDesc &collision = w.State(kCollision);
    for (int e = 0; e < 4; ++e)
        collision.events.push_back({DMENV_AR, -2400, SfxCtlID(kCollision, 1, e), 2, 8, 0, 20, 9, {}});
    collision.threeD.push_back({SfxCtlID(kCollision, 10, 0) & 0xFFFFFF, {set}});
    // All four channels name the same output object and the same 3-D input. They differ in their
    // envelope and in the first number of their preset, both m.
    for (int m = 0; m < 4; ++m)
        collision.masterMix.push_back({kCollision,
                                       0,
                                       SfxID(kCollision, 0, 0),
                                       {ThreeDID(kCollision, 0), EventID(kCollision, m)},
                                       0,
                                       {{m, 0, 0}}});
    return w;
}

struct Mixer
{
    KRZMixMap *map = nullptr;
    // Held beside the map so that the bytes given to InitMixMap live as long as the map does.
    std::vector<uint8_t> file;
    // Stays 0 when the map fails its check, which is what main tests before it divides by it.
    int records = 0;
};

Mixer &Setup()
{
    // Built on the first call and shared by the benchmark and main, so input words changed by one
    // run carry over into the next.
    static Mixer m;
    if (m.map != nullptr)
        return m;
    gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, 0x11F000);
    KRZMixShape::InitTables();
    KRZMixMap::AssignSFXCallbacks(NoBlock, TakeBlock, Attached, Instances, Ready);
    m.file = CircuitMap().Bytes();
    m.map = new ("bench: KRZMixMap") KRZMixMap;
    if (!m.map->InitMixMap(m.file.data(), static_cast<int>(m.file.size()), "MAPOUTPUT.mxb", m.map))
    {
        fprintf(stderr, "the bench map fails its check\n");
        return m;
    }
    m.map->BuildMainMap();
    KRZMixMap &k = *m.map;
    int curves = 0;
    for (int s = 0; s < MAX_SHAPE_TYPES; ++s)
        curves += k.m_CurveProcsTotal[s];
    // The divisor of the time per record: curves of every shape type plus the five kinds of
    // assigned record.
    m.records =
        curves + k.m_nAssignedMixCtls + k.m_nAssigned3D + k.m_nAssignedEvt + k.m_nAssignedSub + k.m_nAssignedMaster;
    // Every block valid, with distances, azimuths and speeds that move from frame to frame.
    for (int b = 0; b < k.m_nAssignedInputBlocks; ++b)
    {
        // A block is 16 ints, so block 2 starts at int 32. Its word 3 begins as 2 * 977 + 3 * 4099
        // = 14251, and the mask keeps larger sums within 0 to 32767.
        int *block = k.m_pDynMixInputBlocks + 16 * b;
        for (int w = 0; w < 15; ++w)
            block[w] = (b * 977 + w * 4099) & 0x7FFF;
        // The word that marks the block valid. Move leaves it alone, so it holds for every later
        // frame.
        block[15] = 1;
    }
    return m;
}

void Move(KRZMixMap &k, int frame)
{
    for (int b = 0; b < k.m_nAssignedInputBlocks; ++b)
    {
        int *block = k.m_pDynMixInputBlocks + 16 * b;
        // Wraps below 8192: 8190 + 37 = 8227 becomes 35. The first call also brings the larger
        // start values from Setup into this range.
        block[0] = (block[0] + 37) & 0x1FFF;
        block[2] = (block[2] + 300) & 0xFFFF;
        // Off for 64 frames, then on for 64, a little over a second each at 60 Hz.
        block[3] = (frame & 64) ? 0x7FFF : 0; // triggers on and off
        // A signed sweep from -8192 up to at most 8191, the same in every block because it depends
        // on the frame alone. Frame 1260 gives 8188 and frame 1261 starts again at -8183.
        block[13] = ((frame * 13) & 0x3FFF) - 0x2000;
    }
}

void BM_ProcessMixMap(benchmark::State &state)
{
    Mixer &m = Setup();
    int frame = 0;
    for (auto _ : state)
    {
        // Timed together with the mixer, so the reported figure includes the cost of moving the
        // inputs.
        Move(*m.map, frame);
        // The camera changes every 128 frames, about two seconds, so a long run covers both
        // choices.
        m.map->ProcessMixMap(1.0f / 60.0f, (frame & 255) < 128 ? DMIX_DEFAULT_CAM : DMIX_KRZ_INCAR_CAM);
        ++frame;
        benchmark::DoNotOptimize(m.map->m_pMasterChannelOutputArrayBlock[0]);
    }
    state.counters["records"] = m.records;
}
BENCHMARK(BM_ProcessMixMap);
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Mixer &m = Setup();
    if (m.records == 0)
        return 1;
    // About 333 seconds of play at 60 Hz, enough to even out the trigger and camera cycles.
    const int frames = 20000;
    // Processor time of the whole process, taken beside wall-clock time so that waiting or being
    // scheduled out shows as a gap between them.
    const std::clock_t c0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        Move(*m.map, f);
        m.map->ProcessMixMap(1.0f / 60.0f, (f & 255) < 128 ? DMIX_DEFAULT_CAM : DMIX_KRZ_INCAR_CAM);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / frames;
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC * 1e9 / frames;
    const KRZMixMap &k = *m.map;
    printf("dynamic mixer, circuit map (%d state instances: %d mix controls, %d 3-D, %d envelopes, %d sub-mix, %d "
           "master-mix, %d records with the curves):\n",
           k.m_nStateMapCount, k.m_nAssignedMixCtls, k.m_nAssigned3D, k.m_nAssignedEvt, k.m_nAssignedSub,
           k.m_nAssignedMaster, m.records);
    // Both times are in ns per frame. 50000 ns would print as 50.0 us and, against a frame of
    // 16.67 million ns, as 0.300%.
    for (const auto &[what, t] : {std::pair{"processor", cpu}, std::pair{"wall-clock", ns}})
        printf("  %s time %.1f us per frame, %.1f ns per record, %.3f%% of the %.1f-ms frame\n", what, t / 1000.0,
               t / m.records, 100.0 * t / (kFrameMs * 1e6), kFrameMs);
    benchmark::Shutdown();
    return 0;
}
