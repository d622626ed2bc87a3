// The chase heard: the program run in-process in free roam on the synthesised disc with its sound
// written to a WAV file; the player's car is put at a stop in a pursuit-start zone with a patrol
// behind it, so that the chase starts and ends in a bust the same way every run. The pursuit, the
// cops' sirens, the music object and the cop speech (and what it is asked for) sampled every
// frame, and the WAV measured against them by the console frames each game frame spans: by the
// share of a window's power that each known tone holds, cheap enough to measure every window.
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
#include "main/timer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ipursuit.h"
#include "sfx/sfxctl_wayloom.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sound/plexo.h"
#include "speech/music_flow.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"
#include "support/city_cops.h"
#include "support/city_music.h"
#include "support/city_sound.h"
#include "support/city_speech.h"
#include "support/disc_writer.h"
#include "support/own_process.h"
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
using testsupport::CitySpeech;

struct Sample
{
    uint32_t audioFrame = 0; // console sound frames (5 ms) mixed when the game frame began
    bool roaming = false;    // the simulation's clock runs
    bool pursuit = false;    // the player in a pursuit
    bool busted = false;     // by that pursuit
    float bustMeter = 0.0f;  // how near that pursuit is to the bust, 1 when busted
    float speed = 0.0f;      // the player's, m/s
    int sirens = 0;          // cop cars whose siren is on
    int musicType = -1;
    int control = 0;      // the music control last sent
    int assetsLoaded = 0; // of the music, reverb and common-bank files
    bool speechLoaded = false;
    int copLine = -1;       // the event the cop speech plays, -1 while it plays none
    uint32_t pathEvent = 0; // the music event wanted
    int project = 0;        // the interactive project's map
    float worldTime = 0.0f; // s
    bool pieceAwaited = false; // the music flow is still to start the piece
};
std::vector<Sample> gSamples;

// The cop speech asked for, by the frame of the request.
struct SpeechRequest
{
    size_t frame;
    std::string name;
};
std::vector<SpeechRequest> gRequests;

void TapRequest(unsigned, const void *, const Plexo::InterfaceId &iid, JVXCharacter *)
{
    gRequests.push_back({gSamples.size(), iid.pString != nullptr ? iid.pString : ""});
}

// The files the region's load and the music object load.
const char *const kAssets[] = {
    "City_Dense.fx",        "Alley.fx",       "City_Open.fx", "Garage.fx",     "Garage_sml.fx", "Simple_Tunnel.fx",
    "Simple_Tunnel_Sml.fx", "Hills_Close.fx", "Hills.fx",     "FE_COMMON.abk", "ENV_CITY.abk",  "MISC_1.abk",
    "MISC_2.abk",           "MISC_3.abk",     "MISC_4.abk",   "MISC_5.abk",    "MISC_6.abk",    "MISC_7.abk",
    "ROADNOISE.abk",        "SIREN_MB.abk",   "STITCH_0.abk", "STITCH_1.abk",  "STITCH_2.abk",  "WIND.abk",
    "ZEPH_Music.mpf"};
constexpr int kNumAssets = sizeof(kAssets) / sizeof(kAssets[0]);

constexpr int kSecond = 60; // frames

ISimable *PlayerCar()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// The staging: once the player has idled at the crossing for kIdle of the world's time (the frames
// a fade holds back take none, so a count of frames would move the staging against the traffic and
// the patrols), its car is put at a stop in the avenue's pursuit-start zone and a patrol just behind
// it, near enough to bust it where it stands.
constexpr int kIdle = 6 * kSecond;
constexpr float kStopZ = testsupport::kCityBustStartZ + 0.5f * testsupport::kCityBustStartLength;
constexpr float kPatrolBehind = 8.0f; // m
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
struct Staging
{
    bool playerDone = false;
    bool patrolDone = false;
};
Staging gStaging;

bool PutPatrolBehind()
{
    for (IVehicle *cop : TheOneCopManager->GetVehicles())
    {
        IVehicleAI *ai = cop->GetAIVehiclePtr();
        if (cop->IsActive() && ai != nullptr &&
            ai->ResetVehicleToRoadPos({testsupport::kCityBustStartX, 0.5f, kStopZ - kPatrolBehind}, kNorth))
            return true;
    }
    return false;
}

void Stage(ISimable *car)
{
    if (car == nullptr || !Sim::Exists() || Sim::GetTime() < float(kIdle) / kSecond)
        return;
    IVehicle *vehicle = nullptr;
    if (!gStaging.playerDone && car->QueryInterface(&vehicle) &&
        vehicle->SetVehicleOnGround({testsupport::kCityBustStartX, 0.5f, kStopZ}, kNorth))
    {
        vehicle->SetSpeed(0.0f);
        gStaging.playerDone = true;
    }
    if (gStaging.playerDone && !gStaging.patrolDone && TheOneCopManager != nullptr)
        gStaging.patrolDone = PutPatrolBehind();
}

void SampleFrame(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    Sample s;
    s.audioFrame = AXHostFrameCount();
    s.roaming = Sim::Exists() && Sim::GetTime() > 0.0f;
    ISimable *car = PlayerCar();
    if (car != nullptr)
    {
        IVehicleAI *ai = nullptr;
        if (car->QueryInterface(&ai) && ai->GetPursuit() != nullptr)
        {
            s.pursuit = true;
            s.busted = ai->GetPursuit()->IsPerpBusted();
            s.bustMeter = ai->GetPursuit()->TimeUntilBusted();
        }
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
        s.pathEvent = music->m_CurPathEvent;
        s.project = music->m_InteractiveProj;
    }
    for (const char *name : kAssets)
        s.assetsLoaded += gSORQMgr.IsAssetLoaded(Attrib::StringKey(name)) >= 0;
    s.worldTime = WorldTimer.GetSeconds();
    if (const SoundAI *ai = SoundAI::Get(); ai != nullptr && ai->GetMusicFlow() != nullptr)
        s.pieceAwaited = ai->GetMusicFlow()->mStartDelay;
    if (Speech::GameSpeech *cop = Speech::CopSpeech())
    {
        s.speechLoaded = cop->IsDataLoaded();
        if (cop->m_currEvent != nullptr && Speech::Manager::IsPlaying(Speech::COPSPEECH_MODULE))
            s.copLine = cop->m_currEvent->ID;
    }
    gSamples.push_back(s);
    Stage(car);
}

constexpr size_t kAudioFrame = CitySound::kSampleRate / 200; // one console sound frame, 5 ms
constexpr size_t kWindow = CitySound::kSampleRate / 10;      // 100 ms

// The music tone that holds most of a window's power (the music plays above every other sound of
// the city), or 0 when none holds a twentieth of it (a window across two beats holds each tone
// half, and the sirens sound beside it).
double MusicTone(const testsupport::WavSignal &wav, size_t start)
{
    static const std::vector<float> kTones = []
    {
        std::vector<float> tones;
        for (const auto &set : {CityMusic::kSongHz[0], CityMusic::kSongHz[1], CityMusic::kAmbienceHz,
                                CityMusic::kCalmHz, CityMusic::kTenseHz})
            tones.insert(tones.end(), set.begin(), set.end());
        tones.push_back(CityMusic::kFinalHz);
        return tones;
    }();
    const std::vector<double> x = testsupport::HannWindowed(wav, start, kWindow);
    double best = 0.05, hz = 0.0;
    for (float t : kTones)
        if (const double share = testsupport::ToneShare(x, t, wav.rate); share > best)
            best = share, hz = t;
    return hz;
}

template <size_t N>
bool IsOneOf(double hz, const std::array<float, N> &tones)
{
    for (float t : tones)
        if (hz == t)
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

// Whether the frames from `from` on, up to `to`, all hold.
bool AllOf(size_t from, size_t to, const std::function<bool(const Sample &)> &holds)
{
    for (size_t i = from; i < to && i < gSamples.size(); ++i)
        if (!holds(gSamples[i]))
            return false;
    return true;
}

// Start-up runs once a process: the chase is one test in its own process.
TEST(CityMusicOwnProcessTest, PursuitBringsTheScoreTheSirenAndACopLineUntilTheBust)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_city_music");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error)) << error;
    const std::string pads = folder.Path() + "/pads.txt";
    std::ofstream(pads) << "0 0 plug pad\n";
    const std::string wavPath = folder.Path() + "/chase.wav";
    const std::string audio = "wav:" + wavPath;
    const std::string frames = std::to_string(21 * kSecond);
    const char *argv[] = {"citydrive", "--disc",          disc.c_str(), "--headless",
                          "--frames",  frames.c_str(),    "--video",    "none",
                          "--clock",   "stepped",         "--audio",    audio.c_str(),
                          "--input",   pads.c_str(),      "--config",   "SkipFE=1",
                          "--config",  "SkipFEMaxCops=2", "--config",   "SkipFETrafficDensity=50",
                          nullptr};
    const int argc = static_cast<int>(sizeof(argv) / sizeof(argv[0])) - 1;
    MainSetCallLog(&SampleFrame);
    Speech::Manager::mScheduleTap = &TapRequest;
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(argc, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    Speech::Manager::mScheduleTap = nullptr;
    ASSERT_EQ(status, 0) << report;
    ASSERT_TRUE(gStaging.playerDone && gStaging.patrolDone) << "the chase's cars were put in place";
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
    const size_t busted = FirstFrame(chased, [](const Sample &s) { return s.busted; });
    const size_t over = FirstFrame(busted, [](const Sample &s) { return !s.roaming; }); // the arrest's end
    const size_t siren = FirstFrame(chased, [](const Sample &s) { return s.sirens > 0; });
    const size_t silent = FirstFrame(busted, [](const Sample &s) { return s.sirens == 0; });
    const size_t interactive =
        FirstFrame(chased, [](const Sample &s) { return s.musicType == eMUSIC_TYPE_INTERACTIVE; });
    ASSERT_LT(chased, roaming + kIdle + kSecond) << "the zone starts the chase";
    ASSERT_LT(busted, chased + 15 * kSecond) << report;
    EXPECT_GT(busted, chased + 5 * kSecond) << "a bust takes 5 s by the cop";
    ASSERT_GT(over, busted + 2 * kSecond);
    EXPECT_LT(siren, chased + kSecond) << "a cop in the chase sounds its siren";
    EXPECT_LT(silent, busted + kSecond / 2) << "the bust switches the sirens off";
    EXPECT_TRUE(AllOf(silent, over, [](const Sample &s) { return s.sirens == 0; }));
    EXPECT_LT(interactive, chased + kSecond / 2);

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
    ASSERT_GT(windows, 20);
    EXPECT_GT(songs, windows * 9 / 10) << songs << " of " << windows;

    // The score's intensity follows the chase: its control 0 while the piece begins, risen to the
    // tense bar's before the bust and held there by it (the bust stops the music flow).
    const size_t tense = FirstFrame(interactive, [](const Sample &s) { return s.control >= CityMusic::kTenseControl; });
    ASSERT_LT(tense, busted);
    EXPECT_TRUE(AllOf(interactive, tense, [](const Sample &s) { return s.control == 0; }));
    EXPECT_TRUE(AllOf(tense, busted, [](const Sample &s) { return s.control >= CityMusic::kTenseControl; }));
    EXPECT_TRUE(AllOf(busted, over, [&](const Sample &s) { return s.control == gSamples[busted].control; }));
    // The bust asks the score for its busted end.
    const size_t bustEnd =
        FirstFrame(busted, [](const Sample &s)
                   { return s.pathEvent == uint32_t(WLXMAP[size_t(s.project)][kWLXRowBusted].value); });
    EXPECT_LT(bustEnd, busted + kSecond / 10);

    // Heard: the score in B flat major, no song under it; its calm bar first, until a bar after
    // the control rose (the next bar is chosen as one begins), the tense bar from two bars after
    // it on up to the bust, the final bar at the bust, and no bar of the score after that.
    const size_t bar = size_t(CityMusic::kBarMs) * kSecond / 1000;
    const size_t score =
        FirstFrame(interactive, [&](const Sample &s)
                   { return IsOneOf(MusicTone(wav, at(size_t(&s - gSamples.data()))), CityMusic::kCalmHz); });
    ASSERT_LT(score + bar, tense + bar) << "the piece begins before the control rises";
    // The music flow starts the piece on its first update (ten a second) past half a second of world
    // time after the music changed to it: the silence before the first bar is that wait, which the
    // chase's opening cameras stretch by slowing the world and holding it. The bar is heard at once.
    const size_t pieceStart = FirstFrame(interactive, [](const Sample &s) { return !s.pieceAwaited; });
    const float startDelay = gSamples[pieceStart].worldTime - gSamples[interactive].worldTime;
    EXPECT_GT(startDelay, 0.55f);
    EXPECT_LT(startDelay, 0.65f);
    EXPECT_LE(score, pieceStart + kSecond / 10) << "the piece started at frame " << pieceStart;
    // The bust ends the piece at once with its final bar, after which no bar of the score plays.
    const auto finalHeard = [&](size_t i) { return MusicTone(wav, at(i)) == double(CityMusic::kFinalHz); };
    const size_t finalBar =
        FirstFrame(busted, [&](const Sample &s) { return finalHeard(size_t(&s - gSamples.data())); });
    ASSERT_LT(finalBar, busted + kSecond / 4) << "the final bar after the bust";
    ASSERT_LT(finalBar + bar + kSecond / 2, over);
    int calm = 0, calmHeard = 0, loud = 0, tenseHeard = 0, ending = 0, endingHeard = 0, after = 0, scoreAfter = 0,
        songsUnder = 0;
    for (size_t i = score; i + 6 < over; i += 6)
    {
        if (!AllOf(i, i + 7, [](const Sample &s) { return s.copLine < 0; }))
            continue; // the speech plays above the music
        const double hz = MusicTone(wav, at(i));
        const bool isCalm = IsOneOf(hz, CityMusic::kCalmHz), isTense = IsOneOf(hz, CityMusic::kTenseHz);
        const bool isFinal = hz == double(CityMusic::kFinalHz);
        songsUnder += i < busted && (IsOneOf(hz, CityMusic::kSongHz[0]) || IsOneOf(hz, CityMusic::kSongHz[1]));
        if (i + 6 < tense + bar)
            calm += 1, calmHeard += isCalm;
        else if (i >= tense + 2 * bar + bar / 2 && i + 6 < busted)
            loud += 1, tenseHeard += isTense;
        else if (i >= finalBar && i + 6 < finalBar + bar)
            ending += 1, endingHeard += isFinal;
        else if (i >= finalBar + bar + 6)
            after += 1, scoreAfter += isCalm || isTense || isFinal;
        EXPECT_FALSE(isTense && i + 6 < tense + bar) << "a tense bar before the control rose, frame " << i;
    }
    ASSERT_GE(calm, 5);
    EXPECT_GT(calmHeard, calm * 9 / 10) << calmHeard << " of " << calm;
    ASSERT_GE(loud, 10);
    EXPECT_GT(tenseHeard, loud * 9 / 10) << tenseHeard << " of " << loud;
    ASSERT_GE(ending, 5);
    EXPECT_GT(endingHeard, ending * 9 / 10) << endingHeard << " of " << ending;
    ASSERT_GE(after, 5);
    EXPECT_EQ(scoreAfter, 0) << "the score plays on after the bust";
    EXPECT_EQ(songsUnder, 0) << "a song goes on under the score";

    // The siren: while the player stands caught, a tone sweeping between its two frequencies, the
    // sweep the same one period on (each cop's siren starts its sweep when it is switched on).
    const size_t period = size_t(CitySound::kSirenPeriodMs) * CitySound::kSampleRate / 1000;
    const size_t sweep = CitySound::kSampleRate / 40; // 25 ms
    const size_t to = at(busted), from = to - 5 * period;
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

    // Absent before the chase (the player idling at the crossing) and once the bust has switched
    // it off (after its release), present between: the band's mean power in 50-ms windows.
    const auto sirenBand = [&](size_t first, size_t last)
    {
        double sum = 0.0;
        int n = 0;
        for (size_t i = first; i < last; i += 6, ++n)
            sum += testsupport::BandEnergy(wav, at(i), kWindow / 2, CitySound::kSirenLowHz, CitySound::kSirenHighHz);
        return n > 0 ? sum / n : 0.0;
    };
    const double chase = sirenBand(siren + kSecond, busted);
    const double idle = sirenBand(roaming + kSecond, chased);
    const double ended = sirenBand(silent + kSecond / 4, over);
    EXPECT_GT(chase, idle * 100.0);
    EXPECT_GT(chase, ended * 100.0);

    // The cop speech: the line a cop event plays from the frame it begins, its tones in the order
    // heard (the siren sounds louder).
    const auto lineHeard = [&](size_t from)
    {
        const size_t quiet = FirstFrame(from, [](const Sample &s) { return s.copLine < 0; });
        std::vector<int> heard;
        const size_t slice = CitySound::kSampleRate / 50; // 20 ms
        for (size_t w = at(from); w < at(std::min(quiet, over)) + kWindow; w += slice)
        {
            const std::vector<double> x = testsupport::HannWindowed(wav, w, 2 * slice);
            int tone = -1;
            double best = 0.01;
            for (size_t t = 0; t < CitySpeech::kLineToneHz.size(); ++t)
                if (const double share = testsupport::ToneShare(x, CitySpeech::kLineToneHz[t], wav.rate); share > best)
                    best = share, tone = int(t);
            if (tone >= 0 && (heard.empty() || heard.back() != tone))
                heard.push_back(tone);
        }
        heard.resize(std::min(heard.size(), size_t(3)));
        return heard;
    };
    const std::vector<int> kLine = {0, 1, 2};
    // The chase's opening call, the cop's attempt to stop the speeder, plays and is heard.
    const size_t spoken = FirstFrame(chased, [](const Sample &s) { return s.copLine >= 0; });
    ASSERT_LT(spoken, busted) << "no cop speech plays in the chase";
    EXPECT_EQ(gSamples[spoken].copLine, kSPCH1_EventID_AttmptVehStp);
    EXPECT_EQ(lineHeard(spoken), kLine) << "the opening call from frame " << spoken;
    // Once the bust is near, the cop in sight calls the arrest through the bullhorn (the player's
    // car is one the cops speak of, and the cop near enough to be heard), and it is heard.
    const size_t bullhorn =
        FirstFrame(spoken, [](const Sample &s) { return s.copLine == kSPCH1_EventID_BullhornArrest; });
    ASSERT_LT(bullhorn, busted) << "no bullhorn arrest";
    const size_t nearBust = FirstFrame(chased, [](const Sample &s) { return s.bustMeter > 0.8f; });
    EXPECT_GE(bullhorn, nearBust);
    EXPECT_LE(bullhorn, nearBust + kSecond / 10 + 1) << "the speech's observer looks ten times a second";
    EXPECT_EQ(lineHeard(bullhorn), kLine) << "the bullhorn from frame " << bullhorn;
    // While a cop sees the player no cop says it lost sight of it.
    const auto lostVisual =
        std::count_if(gRequests.begin(), gRequests.end(),
                      [&](const SpeechRequest &r) { return r.name == "AnytimeEvents_LostVisual" && r.frame < busted; });
    EXPECT_EQ(lostVisual, 0) << "lost visual asked for in the chase";
}
} // namespace city_music_test
