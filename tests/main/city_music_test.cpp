// The chase heard: the program run in-process in free roam on the synthesised disc with its sound
// written to a WAV file, driven past a patrol into a pursuit that catches it; the pursuit, the
// cops' sirens, the music object and the cop speech sampled every frame, and the WAV measured
// against them by the console frames each game frame spans.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sorq_manager.h"
#include "audio/sound_conn.h"
#include "gameplay/iplayer.h"
#include "host/ax.h"
#include "physics/irigidbody.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "support/city_music.h"
#include "support/city_sound.h"
#include "support/disc_writer.h"
#include "support/scratch_folder.h"
#include "support/wav_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace city_music_test
{
using testsupport::CityMusic;
using testsupport::CitySound;

struct Sample
{
    uint32_t audioFrame = 0; // console sound frames (5 ms) mixed when the game frame began
    bool roaming = false;    // the simulation's clock runs
    bool pursuit = false;    // the player in a pursuit
    float speed = 0.0f;      // the player's, m/s
    int sirens = 0;          // cop cars whose siren is on
    int musicType = -1;
    int control = 0;      // the music control last sent
    int assetsLoaded = 0; // of the music, reverb and common-bank files
    bool speechLoaded = false;
};
std::vector<Sample> gSamples;

// The files the region's load and the music object load.
const char *const kAssets[] = {
    "City_Dense.fx",        "Alley.fx",       "City_Open.fx", "Garage.fx",     "Garage_sml.fx", "Simple_Tunnel.fx",
    "Simple_Tunnel_Sml.fx", "Hills_Close.fx", "Hills.fx",     "FE_COMMON.abk", "ENV_CITY.abk",  "MISC_1.abk",
    "MISC_2.abk",           "MISC_3.abk",     "MISC_4.abk",   "MISC_5.abk",    "MISC_6.abk",    "MISC_7.abk",
    "ROADNOISE.abk",        "SIREN_MB.abk",   "STITCH_0.abk", "STITCH_1.abk",  "STITCH_2.abk",  "WIND.abk",
    "ZEPH_Music.mpf"};
constexpr int kNumAssets = sizeof(kAssets) / sizeof(kAssets[0]);

ISimable *PlayerCar()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

void SampleFrame(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    Sample s;
    s.audioFrame = AXHostFrameCount();
    s.roaming = Sim::Exists() && Sim::GetTime() > 0.0f;
    if (ISimable *car = PlayerCar())
    {
        IVehicleAI *ai = nullptr;
        s.pursuit = car->QueryInterface(&ai) && ai->GetPursuit() != nullptr;
        if (const IRigidBody *body = car->GetRigidBody())
            s.speed = body->GetSpeed();
    }
    for (CarSoundConn *conn : CarSoundConn::GetList())
        if (conn->mState != nullptr && conn->mState->mContext == Sound::CONTEXT_COP &&
            conn->mState->mSirenState != SIREN_OFF)
            ++s.sirens;
    if (SFXObj_WLMelvix *music = SFXObj_WLMelvix::Get())
    {
        s.musicType = music->m_MusicType;
        s.control = music->m_CurIntensity;
    }
    for (const char *name : kAssets)
        s.assetsLoaded += gSORQMgr.IsAssetLoaded(Attrib::StringKey(name)) >= 0;
    if (Speech::GameSpeech *cop = Speech::CopSpeech())
        s.speechLoaded = cop->IsDataLoaded();
    gSamples.push_back(s);
}

constexpr int kSecond = 60;                                  // frames
constexpr size_t kAudioFrame = CitySound::kSampleRate / 200; // one console sound frame, 5 ms
constexpr size_t kWindow = CitySound::kSampleRate / 10;      // 100 ms

// The bust's drive: the player waits at the crossing at the origin, goes flat out up the avenue
// past a patrol, brakes and stops on the avenue, where the chase catches it. The sound's loads
// start the roaming kSoundLoadFrames later than on a disc without sound: the drive waits as long.
constexpr int kSoundLoadFrames = 125;
std::string PastThePatrolToAStop()
{
    const std::pair<int, const char *> steps[] = {{720, "triggers 0 255"},
                                                  {1110, "triggers 255 0"},
                                                  {1200, "triggers 0 0"},
                                                  {1800, "triggers 255 0"},
                                                  {1880, "triggers 0 0"}};
    std::string script = "0 0 plug pad\n";
    for (const auto &[frame, what] : steps)
        script += std::to_string(frame + kSoundLoadFrames) + " 0 " + what + "\n";
    return script;
}

// The strongest music tone of a window (the music plays above every other sound of the city).
double MusicTone(const testsupport::WavSignal &wav, size_t start)
{
    return testsupport::PeakFrequency(wav, start, kWindow, 5000.0, 10500.0);
}

template <size_t N>
bool IsOneOf(double hz, const std::array<float, N> &tones)
{
    for (float t : tones)
        if (std::fabs(hz - t) < 15.0)
            return true;
    return false;
}

size_t FirstFrame(size_t from, const std::function<bool(const Sample &)> &holds)
{
    for (size_t i = from; i < gSamples.size(); ++i)
        if (holds(gSamples[i]))
            return i;
    return gSamples.size();
}

// Start-up runs once a process: the chase is one test in its own process.
TEST(CityMusicOwnProcessTest, PursuitBringsTheScoreAndTheSiren)
{
    testsupport::ScratchFolder folder("citydrive_city_music");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error, testsupport::CityPursuitEnd::kBust,
                                                       testsupport::CitySoundOnDisc::kBanksAndMusic))
        << error;
    const std::string pads = folder.Path() + "/pads.txt";
    std::ofstream(pads) << PastThePatrolToAStop();
    const std::string wavPath = folder.Path() + "/chase.wav";
    const std::string audio = "wav:" + wavPath;
    const std::string frames = std::to_string(45 * kSecond);
    const char *argv[] = {"citydrive", "--disc",          disc.c_str(), "--headless",
                          "--frames",  frames.c_str(),    "--video",    "none",
                          "--clock",   "stepped",         "--audio",    audio.c_str(),
                          "--input",   pads.c_str(),      "--config",   "SkipFE=1",
                          "--config",  "SkipFEMaxCops=2", "--config",   "SkipFETrafficDensity=50",
                          nullptr};
    const int argc = static_cast<int>(sizeof(argv) / sizeof(argv[0])) - 1;
    MainSetCallLog(&SampleFrame);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(argc, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    // Every listed file is there and loads: the loader reports none it could not load.
    EXPECT_EQ(report.find("JVXSorqManager"), std::string::npos) << report;

    const uint32_t lastFrame = AXHostFrameCount();
    testsupport::WavSignal wav;
    ASSERT_TRUE(testsupport::ReadWav(wavPath, &wav, &error)) << error;
    const size_t mixed = size_t(lastFrame) * kAudioFrame;
    ASSERT_LE(mixed, wav.Frames() + kAudioFrame);
    const size_t before = wav.Frames() - mixed;
    // The WAV's frame at the start of game frame i.
    const auto at = [&](size_t i) { return size_t(gSamples[i].audioFrame) * kAudioFrame + before; };

    const size_t roaming = FirstFrame(0, [](const Sample &s) { return s.roaming; });
    const size_t chased = FirstFrame(roaming, [](const Sample &s) { return s.pursuit; });
    const size_t siren = FirstFrame(chased, [](const Sample &s) { return s.sirens > 0; });
    const size_t interactive =
        FirstFrame(chased, [](const Sample &s) { return s.musicType == eMUSIC_TYPE_INTERACTIVE; });
    // The longest stand of the caught player with the sirens on (the opening chirps switch them
    // off and on).
    size_t stopped = gSamples.size(), stand = 0;
    for (size_t i = siren, run = 0; i < gSamples.size(); ++i)
    {
        run = gSamples[i].speed < 0.5f && gSamples[i].sirens > 0 ? run + 1 : 0;
        if (run > stand)
        {
            stand = run;
            stopped = i + 1 - run;
        }
    }
    EXPECT_LT(siren, chased + 5 * kSecond) << "a cop in the chase sounds its siren";

    // The region's common banks, the reverb presets and the music's maps were all loaded.
    EXPECT_EQ(gSamples[chased].assetsLoaded, kNumAssets);
    EXPECT_TRUE(gSamples[chased].speechLoaded) << "the cop speech has its data";

    // Before the chase the jukebox's songs play: their tones, in A major.
    int windows = 0, songs = 0;
    for (size_t i = roaming + 3 * kSecond; i + 6 < chased; i += 6, ++windows)
    {
        const double hz = MusicTone(wav, at(i));
        songs += IsOneOf(hz, CityMusic::kSongHz[0]) || IsOneOf(hz, CityMusic::kSongHz[1]) ||
                 IsOneOf(hz, CityMusic::kAmbienceHz);
    }
    ASSERT_GT(windows, 100);
    EXPECT_GT(songs, windows * 9 / 10) << songs << " of " << windows;

    // The chase brings the pursuit score, in B flat major: the calm bar while the control is low,
    // after a held control (a bar ends before the score follows), and no song under it.
    ASSERT_LT(interactive + 10 * kSecond, gSamples.size());
    int calm = 0, calmHeard = 0, songsUnder = 0;
    for (size_t i = interactive + 2 * kSecond; i + 6 < gSamples.size(); i += 6)
    {
        const double hz = MusicTone(wav, at(i));
        bool low = true;
        for (size_t j = i - 2 * kSecond; j <= i; ++j)
            low &= gSamples[j].control < CityMusic::kTenseControl;
        calm += low;
        calmHeard += low && IsOneOf(hz, CityMusic::kCalmHz);
        songsUnder += IsOneOf(hz, CityMusic::kSongHz[0]) || IsOneOf(hz, CityMusic::kSongHz[1]);
    }
    ASSERT_GT(calm, 50) << "the chase starts calm";
    EXPECT_GT(calmHeard, calm * 9 / 10) << calmHeard << " of " << calm;
    EXPECT_EQ(songsUnder, 0) << "a song goes on under the score";

    // The siren: while the player stands caught, a tone sweeping between its two frequencies, the
    // sweep the same one period on (each cop's siren starts its sweep when it is switched on).
    const size_t period = size_t(CitySound::kSirenPeriodMs) * CitySound::kSampleRate / 1000;
    const size_t sweep = CitySound::kSampleRate / 40; // 25 ms
    ASSERT_GT(stand, size_t(5 * kSecond));
    const size_t from = at(stopped), to = at(stopped + stand) - period;
    double lowest = 1e9, highest = 0, same = 0;
    int steps = 0;
    for (size_t w = from; w + period < to; w += sweep, ++steps)
    {
        const double hz = testsupport::PeakFrequency(wav, w, sweep * 2, 600.0, 1400.0);
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
        same += std::fabs(testsupport::PeakFrequency(wav, w + period, sweep * 2, 600.0, 1400.0) - hz);
    }
    ASSERT_GT(steps, 80);
    EXPECT_LT(lowest, CitySound::kSirenLowHz + 60.0);
    EXPECT_GT(highest, CitySound::kSirenHighHz - 60.0);
    EXPECT_LT(same / steps, 30.0) << "one sweep a period";

    // Absent before the chase, the player idling at the crossing.
    const auto sirenBand = [&](size_t start, size_t frames)
    { return testsupport::BandEnergy(wav, start, frames, CitySound::kSirenLowHz, CitySound::kSirenHighHz); };
    const double chase = sirenBand(from, to - from);
    const double idle = sirenBand(at(roaming + kSecond), at(roaming + 9 * kSecond) - at(roaming + kSecond));
    EXPECT_GT(chase, idle * 100.0);
}
} // namespace city_music_test
