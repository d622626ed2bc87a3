// The city heard: the program run in-process on the synthesised disc with all its sound content
// (support/city_sound.h and city_music.h), its sound written to a WAV file, the player's engine,
// its tyres' slip, its speed and the game's state sampled every frame, and the WAV measured
// against them by the console frames each game frame spans. The
// circuit race checks the granular engine's pitch against the RPM; the city route the skid in a
// hard turn and the hit on the wall it ends in.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "audio/audio_settings.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "audio/sound_state.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "host/ax.h"
#include "host/os_time.h"
#include "main/game_flow.h"
#include "physics/irigidbody.h"
#include "sfx/carsfx_mandolo.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_wheel.h"
#include "sim/isimable.h"
#include "support/city_race.h"
#include "support/city_sound.h"
#include "support/disc_writer.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"
#include "support/wav_measure.h"
#include "vehicle/itransmission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace city_sound_test
{
using testsupport::CitySound;

struct Sample
{
    uint32_t audioFrame = 0; // console sound frames (5 ms) mixed when the game frame began
    OSTime time = 0;         // the console clock then
    bool racing = false;     // the game flow in the race, the sound's assets loaded
    bool inScene = false;    // a cut-scene plays (the race's start scene on the grid)
    bool engine = false;     // the player's engine sounding
    bool synth = false;      // its granular engine started
    float rpm = 0.0f;        // what the player's engine plays
    int gear = 0;
    float musicVolume = 0.0f;
    float effectsVolume = 0.0f;
    float slip = 0.0f;  // the tyres' largest slip, as the wheel controller scales it (0 to 1023)
    float speed = 0.0f; // the player's car, m/s
};
std::vector<Sample> gSamples;

const SFXCTL_Engine *PlayerEngine()
{
    CSTATE_Base *state = g_pJVXSound != nullptr ? g_pJVXSound->GetPlayerTunerCar(0) : nullptr;
    if (state == nullptr || !state->bIsAttached)
        return nullptr;
    for (SndBase *c = state->GetHeadSFXCTL(); c != nullptr; c = c->m_pNextSFX)
        if (auto *engine = dynamic_cast<SFXCTL_Engine *>(c))
            return engine;
    return nullptr;
}

const JVX_CarState *PlayerCar()
{
    for (CarSoundConn *conn : CarSoundConn::GetList())
        if (conn->mState != nullptr && conn->mState->mContext == Sound::CONTEXT_PLAYER)
            return conn->mState;
    return nullptr;
}

void SampleFrame(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    Sample s;
    s.audioFrame = AXHostFrameCount();
    s.time = OSGetTime();
    const JVX_CarState *car = PlayerCar();
    s.racing = TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING && car != nullptr && car->mAssetsLoaded;
    s.inScene = INIS::Get() != nullptr;
    CSTATE_Base *state = g_pJVXSound != nullptr ? g_pJVXSound->GetPlayerTunerCar(0) : nullptr;
    if (state != nullptr)
        if (auto *synth = dynamic_cast<CARSFX_MandoloEngine *>(state->GetSFXObject(eCARSFX_SINGLE_MANDOLO)))
            s.synth = synth->MandoloInitialized;
    if (const SFXCTL_Engine *engine = PlayerEngine())
    {
        s.engine = true;
        s.rpm = const_cast<SFXCTL_Engine *>(engine)->GetEngRPM();
    }
    s.gear = car != nullptr ? car->mDriveline.mGear : 0;
    for (unsigned int i = 0; car != nullptr && i < SoundConn::kNumWheelSlots; ++i)
    {
        const bVector2 &slip = car->mWheel[i].mWheelSlip;
        s.slip = std::max(
            {s.slip, std::fabs(slip.x * gWheelSlipSensitivity.x), std::fabs(slip.y * gWheelSlipSensitivity.y)});
    }
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    const ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable != nullptr && simable->GetRigidBody() != nullptr)
        s.speed = simable->GetRigidBody()->GetSpeed();
    if (g_pJVXSound != nullptr)
    {
        s.musicVolume = g_pJVXSound->GetCurMusicVolume();
        if (const AudioSettings *settings = g_pJVXSound->m_pCurAudioSettings)
            s.effectsVolume = settings->SoundEffectsVol;
    }
    gSamples.push_back(s);
}

constexpr size_t kWindow = CitySound::kSampleRate / 10;      // 100 ms
constexpr size_t kAudioFrame = CitySound::kSampleRate / 200; // one console sound frame, 5 ms

// A run of the program with its sound in a WAV file, the frames sampled; the WAV's frame at the
// start of each game frame.
struct HeardRun
{
    testsupport::WavSignal wav;
    size_t before = 0; // WAV frames mixed before the main loop's first sound frame
    uint32_t lastFrame = 0;
    OSTime end = 0;

    size_t At(size_t i) const { return size_t(gSamples[i].audioFrame) * kAudioFrame + before; }
    // The first frame in the race after its start scene (the scene's piece, then the countdown,
    // are the start's own sound; the engines are heard from the race's start on).
    size_t FirstRacing() const
    {
        size_t i = gSamples.size();
        while (i > 0 && !gSamples[i - 1].inScene)
            --i;
        while (i < gSamples.size() && !gSamples[i].racing)
            ++i;
        return i;
    }
};

// Runs the program on the sound disc with the pad script, for frames frames, with the extra
// arguments; the WAV read and placed against the samples.
void RunHeard(const std::string &disc, const std::string &pads, int frames, std::vector<std::string> extra,
              HeardRun *run, const std::string &wavPath)
{
    std::vector<std::string> args = {"citydrive", "--disc", disc,      "--headless", "--frames", std::to_string(frames),
                                     "--video",   "none",   "--clock", "stepped",    "--audio",  "wav:" + wavPath,
                                     "--input",   pads};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    MainSetCallLog(&SampleFrame);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(static_cast<int>(args.size()), argv.data());
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    ASSERT_EQ(gSamples.size(), size_t(frames));
    run->lastFrame = AXHostFrameCount();
    run->end = OSGetTime();
    std::string error;
    ASSERT_TRUE(testsupport::ReadWav(wavPath, &run->wav, &error)) << error;
    const size_t mixed = size_t(run->lastFrame) * kAudioFrame;
    ASSERT_LE(mixed, run->wav.Frames() + kAudioFrame);
    run->before = run->wav.Frames() - mixed;
}

bool WriteSoundDisc(const testsupport::ScratchFolder &folder, std::string *disc)
{
    std::string error;
    *disc = folder.Path() + "/disc";
    const bool written = testsupport::WriteQuickRaceStartupDisc(*disc, &error);
    EXPECT_TRUE(written) << error;
    return written;
}

constexpr int kRaceFrames = 1500;

// Start-up runs once a process: the race is one test in its own process.
TEST(CitySoundOwnProcessTest, CircuitRaceIsHeardAndTheEngineFollowsTheRPM)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_city_sound");
    std::string disc;
    ASSERT_TRUE(WriteSoundDisc(folder, &disc));
    HeardRun run;
    const std::string pads = disc + "/" + testsupport::CityRaceLayout::kPadScript;
    ASSERT_NO_FATAL_FAILURE(RunHeard(disc, pads, kRaceFrames,
                                     {"--config", "SkipFE=1", "--config", "SkipFERaceID=cr.1.0", "--config",
                                      "SkipFEPlayerCar=qr_player", "--config", "SkipFENumAICars=3", "--config",
                                      "SkipFEDisableCops=1", "--config", "SkipFEDisableTraffic=1"},
                                     &run, folder.Path() + "/race.wav"));
    const testsupport::WavSignal &wav = run.wav;
    EXPECT_EQ(wav.rate, CitySound::kSampleRate);
    EXPECT_EQ(wav.channels, 2);
    // The header's sizes match the file, and the file holds the console's sound time to its end.
    EXPECT_EQ(size_t(wav.riffSize) + 8, wav.fileSize);
    EXPECT_EQ(size_t(wav.dataSize), wav.samples.size() * 2);
    // The WAV holds the console time from the first frame of the main loop to the end of the run;
    // the sound frames the host mixed before the loop (from the driver's start) are not in it.
    const double console = double(run.end - gSamples.front().time) / OS_TIMER_CLOCK;
    EXPECT_NEAR(double(wav.Frames()) / CitySound::kSampleRate, console, 0.005);

    const auto at = [&](size_t i) { return run.At(i); };
    const size_t firstRacing = run.FirstRacing();
    ASSERT_LT(firstRacing + 300, gSamples.size()) << "the race is loaded and runs";

    // Silent while loading, heard once the race is loaded and never silent in it.
    for (size_t start = 0; start + kWindow <= at(firstRacing) / 2; start += kWindow)
        EXPECT_LT(testsupport::Rms(wav, start, kWindow), 1.0) << "loading, at " << start;
    double quietest = 1e9;
    for (size_t start = at(firstRacing + 60); start + kWindow <= at(gSamples.size() - 1); start += kWindow)
        quietest = std::min(quietest, testsupport::Rms(wav, start, kWindow));
    EXPECT_GT(quietest, 300.0) << "a 100-ms window of the race falls silent";

    // The volumes the sound plays at are not muted.
    EXPECT_GT(gSamples.back().musicVolume, 0.0f);
    EXPECT_GT(gSamples.back().effectsVolume, 0.0f);

    // The player's engine is the synthesiser's; its strongest peak follows the RPM's firing
    // frequency, frame window by window.
    for (size_t i = firstRacing + 60; i < gSamples.size(); i += 60)
        EXPECT_TRUE(gSamples[i].synth) << "frame " << i;
    int checked = 0, followed = 0;
    for (size_t i = firstRacing + 60; i + 6 < gSamples.size(); i += 6)
    {
        const Sample &s = gSamples[i];
        if (!s.engine || std::fabs(gSamples[i + 6].rpm - s.rpm) > 150.0f || s.rpm < CitySound::kEngineMinRPM)
            continue; // the RPM changes within the window (a shift)
        const double expected = (s.rpm + gSamples[i + 6].rpm) / 2.0 / CitySound::kEngineRPMPerHz;
        const double heard = testsupport::PeakFrequency(wav, at(i), at(i + 6) - at(i), 60.0, 1100.0);
        ++checked;
        followed += std::fabs(heard - expected) < expected * 0.05;
    }
    ASSERT_GT(checked, 50);
    EXPECT_GT(followed, checked * 9 / 10) << followed << " of " << checked << " windows";

    // Through each gear the pitch rises; at each upshift it falls.
    int upshifts = 0;
    for (size_t i = firstRacing + 1; i + 30 < gSamples.size(); ++i)
    {
        if (gSamples[i].gear != gSamples[i - 1].gear + 1 || gSamples[i - 1].gear < G_FIRST)
            continue;
        const size_t before = at(i) - 3 * kAudioFrame * 4, after = at(i + 24);
        const double high = testsupport::PeakFrequency(wav, before, 3 * kAudioFrame * 4, 60.0, 1100.0);
        const double low = testsupport::PeakFrequency(wav, after, 3 * kAudioFrame * 4, 60.0, 1100.0);
        EXPECT_LT(low, high * 0.95) << "upshift into gear id " << gSamples[i].gear << " at frame " << i;
        ++upshifts;
    }
    EXPECT_GE(upshifts, 2) << "the pad script takes the car through its gears";
}

// The city route of the free roam: up the avenue at a steady part throttle, a hard left across the
// pavement and the east-west street into the south wall of C3's north-west building (z = 215),
// and against it off the gas. The gas goes down at once; the car moves once the sound's loads are
// done, about 160 frames in.
const char kRoute[] = "0 0 plug pad\n"
                      "2 0 triggers 0 60\n"
                      "540 0 stick -127 0\n"
                      "565 0 stick 0 0\n"
                      "700 0 triggers 0 0\n";
constexpr int kRouteFrames = 750;
constexpr size_t kTick = CitySound::kSampleRate / 100; // 10 ms

// Slip and speed every ten frames from the first, for the messages.
std::string Trace(size_t first)
{
    std::string trace;
    for (size_t i = first; i < gSamples.size(); i += 10)
        trace += " " + std::to_string(i) + ":" + std::to_string(int(gSamples[i].slip)) + "/" +
                 std::to_string(int(gSamples[i].speed));
    return trace;
}

// The hardest deceleration of the run, m/s lost in one frame: the frame the car meets the wall.
size_t ContactFrame(size_t from, float *lost)
{
    size_t contact = 0;
    *lost = 0.0f;
    for (size_t i = from + 1; i < gSamples.size(); ++i)
        if (gSamples[i - 1].speed - gSamples[i].speed > *lost)
        {
            *lost = gSamples[i - 1].speed - gSamples[i].speed;
            contact = i;
        }
    return contact;
}

TEST(CityRouteSoundOwnProcessTest, TheSkidSoundsWhileTheTyresSlipAndTheWallHitIsHeard)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_city_route_sound");
    std::string disc;
    ASSERT_TRUE(WriteSoundDisc(folder, &disc));
    const std::string pads = folder.Path() + "/route.txt";
    std::ofstream(pads) << kRoute;
    HeardRun run;
    ASSERT_NO_FATAL_FAILURE(
        RunHeard(disc, pads, kRouteFrames,
                 {"--config", "SkipFE=1", "--config", "SkipFEDisableCops=1", "--config", "SkipFEDisableTraffic=1"},
                 &run, folder.Path() + "/route.wav"));
    const testsupport::WavSignal &wav = run.wav;
    const size_t first = run.FirstRacing();
    ASSERT_LT(first + 200, gSamples.size()) << "the free roam is loaded and runs";

    // The car meets the wall where it loses the most speed in one frame.
    float lost = 0.0f;
    const size_t contact = ContactFrame(first, &lost);
    ASSERT_GT(lost, 2.0f) << "the car hits the wall; frame:slip/speed" << Trace(first);

    // The skid, before the wall: energy in the skid sample's band in every frame after the tyres
    // have slipped hard for a few frames (the skid's level follows the slip smoothed), against the
    // frames after ten without slip. They slip in the hard turn, after the calm drive up the avenue
    // (the launch keeps its grip).
    const auto band = [&](size_t i)
    {
        return testsupport::BandEnergy(wav, run.At(i), run.At(i + 1) - run.At(i), CitySound::kSkidLowHz,
                                       CitySound::kSkidHighHz);
    };
    const auto held = [&](size_t i, size_t frames, bool slipping)
    {
        for (size_t j = i - frames; j <= i; ++j)
            if ((gSamples[j].slip >= 300.0f) != slipping || (!slipping && gSamples[j].slip >= 5.0f))
                return false;
        return true;
    };
    double calm = 0.0, slipping = 1e30;
    int calmFrames = 0, slipFrames = 0, turnFrames = 0;
    for (size_t i = first + 10; i < contact; ++i)
    {
        if (held(i, 10, false))
            calm = std::max(calm, band(i)), ++calmFrames;
        else if (held(i, 6, true))
        {
            slipping = std::min(slipping, band(i));
            ++slipFrames;
            turnFrames += calmFrames > 60;
        }
    }
    ASSERT_GT(calmFrames, 60) << "the car drives without slip; frame:slip/speed" << Trace(first);
    ASSERT_GT(slipFrames, 10) << "the tyres slip; frame:slip/speed" << Trace(first);
    ASSERT_GT(turnFrames, 5) << "the turn slips the tyres; frame:slip/speed" << Trace(first);
    EXPECT_GT(slipping, 10.0 * calm) << "the skid band while slipping against the drive without slip";

    // The wall: within 50 ms of the contact a 10-ms window rises well above the engine's level
    // before it (the burst adds to the engine, and 50 ms on it is already decaying).
    // The collision happens in the frame before the one that first samples the car slowed.
    const size_t hitAt = run.At(contact - 1);
    double engine = 0.0;
    for (size_t start = hitAt - 30 * kTick; start < hitAt - 10 * kTick; start += kTick)
        engine = std::max(engine, testsupport::Rms(wav, start, kTick));
    double hit = 0.0;
    for (size_t start = hitAt; start < hitAt + 5 * kTick; start += kTick)
        hit = std::max(hit, testsupport::Rms(wav, start, kTick));
    EXPECT_GT(hit, 1.5 * engine) << "frame " << contact << ": the hit against the engine before";
}
} // namespace city_sound_test
