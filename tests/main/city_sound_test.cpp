// The circuit race heard: the program run in-process on the synthesised disc with its sound
// written to a WAV file, the player's engine and the game's state sampled every frame, and the
// WAV measured against them by the console frames each game frame spans.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "audio/audio_settings.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "audio/sound_state.h"
#include "host/ax.h"
#include "host/os_time.h"
#include "main/game_flow.h"
#include "sfx/sfxctl_engine.h"
#include "support/city_sound.h"
#include "support/disc_writer.h"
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
    bool engine = false;     // the player's engine sounding
    float rpm = 0.0f;        // what the player's engine plays
    int gear = 0;
    float musicVolume = 0.0f;
    float effectsVolume = 0.0f;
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
    if (const SFXCTL_Engine *engine = PlayerEngine())
    {
        s.engine = true;
        s.rpm = const_cast<SFXCTL_Engine *>(engine)->GetEngRPM();
    }
    s.gear = car != nullptr ? car->mDriveline.mGear : 0;
    if (g_pJVXSound != nullptr)
    {
        s.musicVolume = g_pJVXSound->GetCurMusicVolume();
        if (const AudioSettings *settings = g_pJVXSound->m_pCurAudioSettings)
            s.effectsVolume = settings->SoundEffectsVol;
    }
    gSamples.push_back(s);
}

constexpr int kFrames = 1500;
constexpr size_t kWindow = CitySound::kSampleRate / 10; // 100 ms
constexpr size_t kAudioFrame = CitySound::kSampleRate / 200; // one console sound frame, 5 ms

// Start-up runs once a process: the race is one test in its own process.
TEST(CitySoundOwnProcessTest, CircuitRaceIsHeardAndTheEngineFollowsTheRPM)
{
    testsupport::ScratchFolder folder("citydrive_city_sound");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error, testsupport::CityPursuitEnd::kBust,
                                                      testsupport::CitySoundOnDisc::kBanks))
        << error;
    const std::string wavPath = folder.Path() + "/race.wav";
    const std::string audio = "wav:" + wavPath;
    const std::string pads = disc + "/circuit_pads.txt";
    const std::string frames = std::to_string(kFrames);
    const char *argv[] = {"citydrive",  "--disc",   disc.c_str(),  "--headless", "--frames", frames.c_str(),
                          "--video",    "none",     "--clock",     "stepped",    "--audio",  audio.c_str(),
                          "--input",    pads.c_str(), "--config",  "SkipFE=1",   "--config", "SkipFERaceID=cr.1.0",
                          "--config",   "SkipFEPlayerCar=qr_player", "--config", "SkipFENumAICars=3",
                          "--config",   "SkipFEDisableCops=1", "--config", "SkipFEDisableTraffic=1", nullptr};
    const int argc = static_cast<int>(sizeof(argv) / sizeof(argv[0])) - 1;
    MainSetCallLog(&SampleFrame);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(argc, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    ASSERT_EQ(gSamples.size(), size_t(kFrames));
    const uint32_t lastFrame = AXHostFrameCount();
    const OSTime end = OSGetTime();

    testsupport::WavSignal wav;
    ASSERT_TRUE(testsupport::ReadWav(wavPath, &wav, &error)) << error;
    EXPECT_EQ(wav.rate, CitySound::kSampleRate);
    EXPECT_EQ(wav.channels, 2);
    // The header's sizes match the file, and the file holds the console's sound time to its end.
    EXPECT_EQ(size_t(wav.riffSize) + 8, wav.fileSize);
    EXPECT_EQ(size_t(wav.dataSize), wav.samples.size() * 2);
    // The WAV holds the console time from the first frame of the main loop to the end of the run;
    // the sound frames the host mixed before the loop (from the driver's start) are not in it.
    const double console = double(end - gSamples.front().time) / OS_TIMER_CLOCK;
    EXPECT_NEAR(double(wav.Frames()) / CitySound::kSampleRate, console, 0.005);
    const size_t mixed = size_t(lastFrame) * kAudioFrame;
    ASSERT_LE(mixed, wav.Frames() + kAudioFrame);
    const size_t before = wav.Frames() - mixed;

    // The WAV's frame at the start of game frame i.
    const auto at = [&](size_t i) { return size_t(gSamples[i].audioFrame) * kAudioFrame + before; };
    size_t firstRacing = 0;
    while (firstRacing < gSamples.size() && !gSamples[firstRacing].racing)
        ++firstRacing;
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

    // The engine's strongest peak follows its RPM's firing frequency, frame window by window.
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
} // namespace city_sound_test
