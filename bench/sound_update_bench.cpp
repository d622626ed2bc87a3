// Cost of one sound frame at 60 Hz in a race: the player, 4 AI racers, 4 cops with their sirens
// (wailing, yelping and screaming in turn), 6 traffic cars and the police helicopter, on scripted
// traces (full-throttle runs through the gears, lifts and coasting, each car a little out of step
// with the others), their sound connections and car states, the car controllers the engine sounds
// need (physics, gear shift, acceleration transition, engine, hybrid motor, 3-D position), the
// banks' traffic, horn, siren and helicopter classes published, and the dynamic mixer over a map
// of those controllers and objects. Printed: the cost of the whole frame (connections' pull and
// JVXSound::Update) and of JVXSound::Update alone, per frame and as a share of the 16.7-ms frame.
// The game lists at most 10 car sound connections: the cars opened after the tenth (five of the
// traffic cars) have no sound. Later issues add their sound objects to the same scenario.
// The sound AI follows the player's pursuit by the 4 cops (two of them boxing the player in) and
// the helicopter on its own scripted cars, running its "Speech" and "Comment" tasks at their rates
// inside the frame; also printed: the time spent in those tasks, per frame.
// The music plays: the music object with its controller over the licensed project's map (a song
// whose event starts the stream track) and the interactive one's, streaming on, the jukebox of the
// first profile holding that song, the interactive score switched off so that the song plays
// through the pursuit; the main loop's polled tasks run the music library's task pass each frame.
// The bank's audio is served from memory through the music channel's stream; the audio frames run
// in step with the frames (their time is the sound thread's, printed apart), and the core timer
// runs on the test clock, one 60th of a second a frame, so that the music library's task pass
// keeps the game's pace. Timing starts only once the licensed track reports playing and the
// music object sets its volume and low pass every frame.
// Collisions and drive-bys come at a scripted rate: an impact every half second near the player
// (in turn car against car and car against a wall, each on a collision state as the audio event
// factory attaches it), a drive-by every third of a second (in turn a tree, a lamp post and a
// smokable prop beside the player) on the drive-by states, all on the banks' stitches, whose
// samples the bench plays for a fixed length as the sound library would. It rains hard: the
// player car's rain object plays its bed and asks the moment stream object for thunder on
// "MomentStrm"; the cut-scene sound-effect module (speech module 0) is there as in a race with
// cut-scene audio on, without a data set of its own, so no thunder piece streams. The mix map
// gives the licensed music, the rain, the impacts and the wooshes their channels. Timing starts
// only once an impact, a woosh and the rain bed each play; the sources are printed.
#include "audio/collision_event.h"
#include "audio/drive_by_triggers.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_conn.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "audio/sound_switches.h"
#include "audio/stitch_playback.h"
#include "base/message.h"
#include "core/systask.h"
#include "core/threads.h"
#include "core/timer.h"
#include "gameplay/gmessages.h"
#include "host/ax.h"
#include "host/os_time.h"
#include "main/scheduler.h"
#include "profile/fe_database_entry.h"
#include "render/eview.h"
#include "sfx/carsfx_rain.h"
#include "sfx/sfxctl.h"
#include "sfx/sfxctl_wayloom.h"
#include "sfx/sfxobj_collision.h"
#include "sfx/sfxobj_moment_strm.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sfx/sfxobj_woosh.h"
#include "sound/path_core.h"
#include "sound/path_track.h"
#include "speech/sed_nissfx.h"
#include "speech/sound_ai_fixture.h"
#include "speech/speech_manager.h"
#include "support/audio_scenario.h"
#include "support/mix_map_writer.h"
#include "support/music_assets.h"
#include "support/music_map_writer.h"
#include "support/plexo_writer.h"
#include "support/sim_fixture.h"
#include "support/sound_class_block.h"
#include "support/stitch_writer.h"
#include "support/stream_writer.h"
#include "track/rain.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr int kAIRacers = 4;
constexpr int kCops = 4;
constexpr int kTraffic = 6;
constexpr int kCycleFrames = 900; // 15 s
// The controllers the engine sound objects will ask for; they bring the rest.
constexpr int kEngineControllers = (1 << SFXCTL_ENGINE) | (1 << SFXCTL_HYBRID_MOTOR);

// A 15-s trace: idle, a full-throttle run through five gears (each climbing from 45% to 95% of the
// RPM range), a lift and a coast back down to a stop.
std::vector<AudioCarFrame> Trace()
{
    std::vector<AudioCarFrame> frames;
    float speed = 0.0f;
    for (int f = 0; f < kCycleFrames; ++f)
    {
        AudioCarFrame frame;
        const float t = static_cast<float>(f) / 60.0f;
        if (t < 1.0f)
            frame = {.rpm = 0.05f, .throttle = 0.0f, .gear = G_FIRST};
        else if (t < 9.0f)
        {
            const float inGear = (t - 1.0f) / 1.6f;
            const int gear = static_cast<int>(inGear);
            const float climb = inGear - static_cast<float>(gear);
            frame = {.rpm = 0.45f + 0.5f * climb, .throttle = 1.0f, .gear = G_FIRST + gear};
            speed += 0.08f;
        }
        else
        {
            const float coast = (t - 9.0f) / 6.0f;
            const int gear = 4 - static_cast<int>(coast * 5.0f);
            frame = {.rpm = 0.7f - 0.5f * coast, .throttle = 0.0f, .gear = G_FIRST + (gear < 0 ? 0 : gear)};
            speed = speed > 0.11f ? speed - 0.11f : 0.0f;
        }
        frame.speed = speed;
        frame.steering = 0.1f * static_cast<float>(f % 120 < 60 ? 1 : -1);
        frames.push_back(frame);
    }
    return frames;
}

// A cop's trace with its siren: 5 s of wail, 5 s of yelp, a short scream.
std::vector<AudioCarFrame> WithSiren(std::vector<AudioCarFrame> trace)
{
    for (size_t f = 0; f < trace.size(); ++f)
    {
        const size_t t = f % 660;
        trace[f].siren = t < 300 ? SIREN_WAIL : t < 600 ? SIREN_YELP : SIREN_SCREAM;
    }
    return trace;
}

// The trace started later by offset frames.
std::vector<AudioCarFrame> Shifted(const std::vector<AudioCarFrame> &trace, int offset)
{
    std::vector<AudioCarFrame> shifted(trace.size());
    for (size_t i = 0; i < trace.size(); ++i)
        shifted[(i + static_cast<size_t>(offset)) % trace.size()] = trace[i];
    return shifted;
}

// One car state kind's share of the map: mix controls on the physics, shift, engine and hybrid
// words, the 3-D roll-off of the car position on two camera sets, envelopes on the trigger words,
// sub-mixes and master-mix channels to the state's sound objects.
void CarMap(MixStateDesc &s, int state, const std::vector<int> &objects)
{
    const int words[][2] = {{SFXCTL_PHYSICS, 0},      {SFXCTL_PHYSICS, 1}, {SFXCTL_PHYSICS, 2},
                            {SFXCTL_PHYSICS, 3},      {SFXCTL_PHYSICS, 4}, {SFXCTL_PHYSICS, 6},
                            {SFXCTL_ENGINE, 0},       {SFXCTL_ENGINE, 2},  {SFXCTL_HYBRID_MOTOR, 0},
                            {SFXCTL_HYBRID_MOTOR, 1}, {SFXCTL_SHIFT, 2},   {SFXCTL_PHYSICS, 10}};
    for (int i = 0; i < 12; ++i)
        s.mixCtls.push_back({SfxCtlID(state, words[i][0], words[i][1], i % 10),
                             i % 2 ? 600 : -1200,
                             {SfxCtlID(state, SFXCTL_PHYSICS, i % 4)}});
    CameraSetDesc nearSet, farSet;
    nearSet.dopplerSpeed = farSet.dopplerSpeed = 340;
    nearSet.shapes = farSet.shapes = {0, 2, 4, 8};
    nearSet.minMax = {{{2, 60}, {2, 50}, {2, 40}, {2, 50}}};
    farSet.camera = 2;
    farSet.distanceSource = 0;
    farSet.azimuthSource = 0;
    s.threeD.push_back({SfxCtlID(state, SFXCTL_3DCARPOS, 0) & 0xFFFFFF, {nearSet, farSet}});
    const int triggers[][2] = {{SFXCTL_ENGINE, 1}, {SFXCTL_SHIFT, 0}, {SFXCTL_SHIFT, 1}, {SFXCTL_SHIFT, 2}};
    for (int e = 0; e < 4; ++e)
        s.events.push_back({e % 3,
                            -1500,
                            SfxCtlID(state, triggers[e][0], triggers[e][1]),
                            4,
                            8,
                            2,
                            10,
                            9,
                            {SfxCtlID(state, SFXCTL_PHYSICS, 5)}});
    for (int b = 0; b < 3; ++b)
        s.subMix.push_back(
            {state, 0, -10000, {MixCtlID(state, 4 * b), MixCtlID(state, 4 * b + 1), MixCtlID(state, 4 * b + 2)}});
    for (size_t m = 0; m < objects.size() * 2; ++m)
    {
        const int i = static_cast<int>(m);
        std::vector<int> inputs = {ThreeDID(state, 0), SubMixID(state, i % 3), MixCtlID(state, i % 12),
                                   EventID(state, i % 4)};
        s.masterMix.push_back(
            {state, -200, SfxID(state, objects[m / 2], 0), inputs, i % 3, {{0, 0, 0}, {1, -100, 0}, {2, 0, 0, true}}});
    }
}

// A state whose objects are placed by one 3-D position controller: its roll-off on two camera sets
// and a master-mix channel to each object, writing the halfwords of presets (by default the
// azimuth in 0 and levels in 1, 2 and 4).
void PlacedMap(MixStateDesc &s, int state, int position, const std::vector<int> &objects,
               const std::vector<PresetEntryDesc> &presets = {{0, 0, 0, true}, {1, -100, 0}, {2, 0, 0}, {4, 0, 0}})
{
    CameraSetDesc nearSet, farSet;
    nearSet.dopplerSpeed = farSet.dopplerSpeed = 340;
    nearSet.shapes = farSet.shapes = {0, 2, 4, 8};
    nearSet.minMax = {{{2, 60}, {2, 50}, {2, 40}, {2, 50}}};
    farSet.camera = 2;
    s.threeD.push_back({SfxCtlID(state, position, 0) & 0xFFFFFF, {nearSet, farSet}});
    s.mixCtls.push_back({SfxCtlID(state, position, 0), -600, {}});
    for (size_t m = 0; m < objects.size(); ++m)
        s.masterMix.push_back({state,
                               -200,
                               SfxID(state, objects[m], 0),
                               {ThreeDID(state, 0), MixCtlID(state, 0)},
                               static_cast<int>(m % 3),
                               presets});
}

std::vector<uint8_t> RaceMap()
{
    MixMapWriter w;
    MixStateDesc &main = w.State(eMM_MAIN);
    main.mixCtls.push_back({SfxCtlID(eMM_MAIN, 0, 0), -600, {}});
    // The engines, shifts, turbo, nitrous, spark chatter, skids, road noise, wind noise, rain and weather
    // wind of the player; engine, turbo and skids of an AI racer; engine, skids and siren of a cop.
    CarMap(w.State(eMM_PLAYERCAR), eMM_PLAYERCAR, {0, 1, 3, 4, 5, 6, 7, 8, 9, eCARSFX_RAIN, 12});
    CarMap(w.State(eMM_AIRACECAR), eMM_AIRACECAR, {0, 4, 7});
    CarMap(w.State(eMM_COPCAR), eMM_COPCAR, {0, 7, 17});
    // The engine and horn of a traffic car at its traffic position; the rotor at the helicopter's.
    PlacedMap(w.State(eMM_TRAFFIC), eMM_TRAFFIC, SFXCTL_3DTRAFFIC_POS, {0, 2});
    PlacedMap(w.State(eMM_HELICOPTER), eMM_HELICOPTER, SFXCTL_3DHELIPOS, {0});
    // The in-game licensed music's volume: its channel at full level.
    w.State(eMM_MUSIC).masterMix.push_back(
        {eMM_MUSIC, 0, SfxID(eMM_MUSIC, SFXOBJ_WLMELVIX, 0), {}, 0, {{eVOL_IG_LICENSED, 0, 0}}});
    // The impact at its contact point; the woosh at what is passed.
    PlacedMap(w.State(eMM_COLLISION), eMM_COLLISION, SFXCTL_3DCOLPOS, {eCOLSFX_COLLISION},
              {{eAZI_COLLISION_COL_AZIM, 0, 0, true},
               {eVOL_COLLISION_CAR_FRONT, 0, 0},
               {eVOL_COLLISION_WORLD_WALL_FRONT, -100, 0}});
    PlacedMap(
        w.State(eMM_DRIVEBY), eMM_DRIVEBY, SFXCTL_3DWOOSH_POS, {eDRIVEBYSFX_WOOSH},
        {{eAZI_WOOSH, 0, 0, true}, {eVOL_WOOSH_TREE, 0, 0}, {eVOL_WOOSH_LAMPPOST, 0, 0}, {eVOL_WOOSH_SMOKABLE, 0, 0}});
    return w.Bytes();
}

// The simulation's system collection and the sound AI's tune and pursuit levels, in the scene's
// database.
SimHarness::Extra PursuitAttributes()
{
    const SimHarness::Extra speech =
        soundaitest::TuneExtra(soundaitest::TuneDesc(), testsupport::StandardPursuitFixture());
    return [speech](VaultSchema &schema, VaultDesc &vault)
    {
        AddSystemClass(schema);
        vault.ExportClass("system");
        AddSystemCollection(vault, SimTaskOrder(), {});
        speech(schema, vault);
    };
}

// The sound AI over a running simulation, with the player's car, its pursuit, 4 cop cars that see
// the player (two in formation) and the helicopter: scripted cars of their own, as the sound AI's
// tests make them.
class PursuitSpeech
{
  public:
    PursuitSpeech()
    {
        mPrevious = Scheduler::fgScheduler;
        mScheduler = new Scheduler(SimHarness::StepTime());
        Scheduler::fgScheduler = mScheduler;
        Vexil::System::Init();
        Sim::Init(UCrc32(SimTestKernel::Name()), Sim::USER_SINGLE);
        soundaitest::WorldCar &player = AddCar(DRIVER_HUMAN, "CAR", nullptr, VEHICLE_PLAYERS);
        player.Drive({0.0f, 0.0f, 1.0f}, 30.0f);
        mPerp = &player.Add<soundaitest::ScriptedPerp>();
        mPerp->level = Attrib::Gen::pursuitlevels(Attrib::StringToKey("heat1"));
        mPerp->heat = 2.0f;
        mPlayer = std::make_unique<LocalPlayer>(&player);
        mPursuit = std::make_unique<soundaitest::ScriptedPursuit>(true);
        mPursuit->formation = BOX_IN;
        for (int i = 0; i < kCops; ++i)
        {
            soundaitest::WorldCar &cop = AddCar(DRIVER_COP, "CAR", "copsport", VEHICLE_AICOPS);
            cop.Place({4.0f * static_cast<float>(i % 2 ? 1 : -1), 0.0f, -15.0f - 10.0f * static_cast<float>(i)});
            cop.Drive({0.0f, 0.0f, 1.0f}, 29.0f);
            cop.pursuitAI = &cop.Add<soundaitest::ScriptedPursuitAI>();
            cop.pursuitAI->inFormation = i < 2;
        }
        soundaitest::WorldCar &heli = AddCar(DRIVER_COP, "CHOPPER", "copheli", VEHICLE_AICOPS);
        heli.Place({0.0f, 40.0f, -20.0f});
        heli.pursuitAI = &heli.Add<soundaitest::ScriptedPursuitAI>();
        mAI = new SoundAI();
    }
    ~PursuitSpeech()
    {
        delete mAI;
        SoundAI::mRefCount = 0;
        mPlayer.reset();
        mPursuit.reset();
        mCars.clear();
        if (Sim::Exists())
            Sim::Shutdown();
        Scheduler::fgScheduler = mPrevious;
        delete mScheduler;
    }
    PursuitSpeech(const PursuitSpeech &) = delete;
    PursuitSpeech &operator=(const PursuitSpeech &) = delete;

    // One 60-Hz frame of world time: the "Speech" task every 6th frame, "Comment" every 15th;
    // their wall-clock time is summed.
    void Frame()
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (mFrame % 6 == 0)
            mAI->OnTask(mAI->mMainUpdate, 0.1f);
        if (mFrame % 15 == 0)
            mAI->OnTask(mAI->mProcessObservations, 0.25f);
        mTaskNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        ++mFrame;
        WorldTimer += Timer().SetTime(1.0f / 60.0f);
    }
    SoundAI &AI() { return *mAI; }
    // ns spent in the tasks since the last call.
    double TakeTaskTime()
    {
        const double ns = mTaskNs;
        mTaskNs = 0.0;
        return ns;
    }

  private:
    class LocalPlayer : public UTL::COM::Object, public NeutralPlayer
    {
      public:
        explicit LocalPlayer(ISimable *car) : UTL::COM::Object(1), NeutralPlayer(this, car) {}
    };

    soundaitest::WorldCar &AddCar(DriverClass driver, const char *vehicleClass, const char *key, eVehicleList list)
    {
        mCars.push_back(std::make_unique<soundaitest::WorldCar>(mLog, 0x200u + static_cast<unsigned>(mCars.size())));
        soundaitest::WorldCar &car = *mCars.back();
        car.vehicle = &car.Add<soundaitest::ScriptedCar>(driver, vehicleClass, key, list);
        return car;
    }

    Scheduler *mScheduler = nullptr;
    Scheduler *mPrevious = nullptr;
    cartest::Log mLog;
    std::vector<std::unique_ptr<soundaitest::WorldCar>> mCars;
    soundaitest::ScriptedPerp *mPerp = nullptr;
    std::unique_ptr<LocalPlayer> mPlayer;
    std::unique_ptr<soundaitest::ScriptedPursuit> mPursuit;
    SoundAI *mAI = nullptr;
    int mFrame = 0;
    double mTaskNs = 0.0;
};

// The licensed project: a stream track whose song event branches to the song's entry node (the
// part report the music object waits for), from which its two 2-s nodes follow each other; the
// interactive project: the same graph without events.
constexpr uint32_t kSongEvent = 0x01A00001;
// A track reports playing only while all it has queued is in the packet player and more than the
// stream latency (2.5 s): the music channel's ring (96 KB) and its 8 packets hold two 2-s nodes
// at 8 kHz mono in 0.5-s blocks, not at a higher rate.
constexpr int kSongRate = 8000;
constexpr int kNodeMs = 2000;
constexpr int kBlocksPerNode = 4;
constexpr uint32_t kRequestUnits = 260; // 128-byte units, above a node's 32 KB

std::vector<uint8_t> MusicMap(int projectID, bool song)
{
    MusicMapWriter m = SmallMap(projectID);
    m.samples = {{0, kNodeMs}, {kRequestUnits, kNodeMs}, {2 * kRequestUnits, kNodeMs}};
    m.events.clear();
    if (song)
    {
        MapEvent e;
        e.eventID = static_cast<int>(kSongEvent & PATH_ALLTRACKS);
        MapAction branch;
        branch.type = PATHACTION_BRANCHTO;
        branch.Act(31, 16, 0).Act(15, 8, -1);
        e.actions.push_back(branch);
        m.events.push_back(e);
    }
    return m.Bytes();
}

// The licensed bank's audio, served from memory in place of the disc: one request for each of the
// map's three samples, kRequestUnits 128-byte units apart, each a node's length in blocks.
std::vector<char> MusicBank()
{
    constexpr int kFrames = kSongRate * kNodeMs / 1000;
    constexpr int kBlock = kFrames / kBlocksPerNode;
    std::vector<char> bank;
    for (uint32_t s = 0; s < 3; ++s)
    {
        StreamFileWriter w;
        w.PcmHeader(1, kSongRate, kFrames);
        for (int b = 0; b < kBlocksPerNode; ++b)
        {
            std::vector<int16_t> block(kBlock);
            for (int i = 0; i < kBlock; ++i)
                block[static_cast<size_t>(i)] =
                    static_cast<int16_t>((i / (20 + 10 * static_cast<int>(s))) % 2 ? 3000 : -3000);
            w.Data({block});
        }
        w.End();
        const std::vector<uint8_t> &request = w.Bytes();
        bank.resize(s * kRequestUnits * 128);
        bank.insert(bank.end(), request.begin(), request.end());
    }
    return bank;
}

struct Music
{
    cFrontendDatabase database;
    stSongInfo song = {"song", "artist", "album", "", static_cast<int32_t>(kSongEvent)};
    const stSongInfo *songs[1] = {&song};
    std::vector<char> bank = MusicBank();
    SFXObj_WLMelvix *object = nullptr;
};

// The collision and woosh stitches of the banks: impacts 0 to kImpacts - 1, and every woosh block.
constexpr int kImpacts = 8;
constexpr int kWooshes = WHSH_TunOut_Med_01 + 9;
constexpr int kImpactEvery = 30;  // frames
constexpr int kDriveByEvery = 20; // frames
constexpr int kImpactFrames = 45; // a sample's length
constexpr int kWooshFrames = 40;

StitchContainerDesc BankStitches()
{
    StitchContainerDesc desc = IndexedStitches(kWooshes, STICH_TYPE_WOOSH);
    for (const StitchDesc &impact : IndexedStitches(kImpacts, STICH_TYPE_COLLISION).stitches)
        desc.stitches.push_back(impact);
    return desc;
}

// The banks' stitch classes as the sound library plays them: each new sample instance holds the
// library's references (a member-data and a destructor client) for the sample's length and then
// lets them go, which the stitch player reads as the sample's end.
class StitchSamples
{
  public:
    // Plays the class's samples for frames frames each; false when the class is not published.
    bool Bind(const Plexo::InterfaceId &id, int frames)
    {
        Kind &k = mKinds[mBound];
        k = {};
        k.owner = this;
        k.frames = frames;
        k.client.pClientFunc = &OnConstruct;
        k.client.pClientData = &k;
        Plexo::System::Lock();
        const bool bound = k.handle.SetFast(&id) == Plexo::RESULT_OK &&
                           Plexo::Class::SubscribeConstructorFast(&k.handle, &k.client) == Plexo::RESULT_OK;
        Plexo::System::Unlock();
        mBound += bound ? 1 : 0;
        return bound;
    }
    void Unbind()
    {
        for (int i = 0; i < mBound; ++i)
            Plexo::Class::UnsubscribeConstructor(&mKinds[i].handle, &mKinds[i].client);
        mBound = 0;
    }
    // One frame: the samples past their length end; those over (ended or released) are let go.
    void Frame()
    {
        ++mFrame;
        for (Sample *s : mSamples)
            if (s->playing && mFrame >= s->endFrame)
            {
                s->playing = false;
                s->instance->UnsubscribeMemberData(&s->data);
                s->instance->UnsubscribeDestructor(&s->destructor);
            }
        std::erase_if(mSamples,
                      [](Sample *s)
                      {
                          if (s->playing)
                              return false;
                          delete s;
                          return true;
                      });
    }
    // Samples started of the class bound i-th.
    int Started(int i) const { return mKinds[i].started; }

  private:
    struct Kind
    {
        Plexo::ClassHandle handle;
        Plexo::ClassConstructorClient client{};
        StitchSamples *owner = nullptr;
        int frames = 0;
        int started = 0;
    };
    struct Sample
    {
        Plexo::FunctionClient data{};
        Plexo::ClassDestructorClient destructor{};
        Plexo::Class *instance = nullptr;
        int endFrame = 0;
        bool playing = true;
    };
    static void OnConstruct(Plexo::Class *instance, Plexo::Parameter *, void *client)
    {
        Kind &k = *static_cast<Kind *>(client);
        // Game memory: the registry links its clients in 32 bits.
        auto *s = new Sample;
        s->instance = instance;
        s->endFrame = k.owner->mFrame + k.frames;
        s->data.pClientFunc = [](Plexo::Parameter *, void *) {};
        s->destructor.pClientFunc = &OnDestruct;
        s->destructor.pClientData = s;
        instance->SubscribeMemberDataFast(&s->data);
        instance->SubscribeDestructorFast(&s->destructor);
        k.owner->mSamples.push_back(s);
        ++k.started;
    }
    static void OnDestruct(Plexo::Class *instance, void *client)
    {
        auto *s = static_cast<Sample *>(client);
        if (s->playing)
            instance->UnsubscribeMemberDataFast(&s->data);
        s->playing = false;
        instance->UnsubscribeDestructorFast(&s->destructor);
    }

    Kind mKinds[2];
    int mBound = 0;
    int mFrame = 0;
    std::vector<Sample *> mSamples; // playing: the registry names their clients
};

// What the scripted sources started, and the thunder asked for on "MomentStrm".
struct SourceCounts
{
    int impacts = 0, impactsRefused = 0, driveBys = 0, driveBysRefused = 0, thunder = 0;
};
SourceCounts gCounts;
void OnMoment(const MGamePlayMoment &m)
{
    if (m.GetAttribKey() == CARSFX_Rain::kThunderCloseKey || m.GetAttribKey() == CARSFX_Rain::kThunderDistantKey)
        ++gCounts.thunder;
}

struct Race
{
    // The banks' classes of the street sounds: published once the scene's library runs, withdrawn
    // before it goes.
    std::vector<uint8_t> mainClasses, enviroClasses, sirenClass, stitchClasses;
    std::unique_ptr<LoadedStitchContainer> stitches;
    StitchSamples samples;
    // The first player's view's rain while the race lasts.
    std::optional<Rain> rain;
    Rain *savedRain = nullptr;
    Vexil::_h_HHANDLER__ *momentLog = nullptr;
    std::unique_ptr<AudioScenario> scene;
    std::unique_ptr<PursuitSpeech> speech;
    Music music;
    bool ready = false;
    bool sourcesOn = false; // the scripted collisions and drive-bys run
    int frame = 0;
    double audioNs = 0.0; // the audio frames' time, the sound thread's in the game
};

// The music as the game has it once the race's banks are in and its countdown has begun.
bool StartMusic(Race &race)
{
    JVXSound &sound = race.scene->Sound();
    Music &music = race.music;
    FEDatabase = &music.database;
    UserProfile &profile = *music.database.GetUserProfile(0);
    AudioSettings &settings = profile.TheOptionsSettings.TheAudioSettings;
    settings.InteractiveMusicMode = 0;
    sound.m_pCurAudioSettings = &settings;
    profile.Playlist[0] = {0, ePLAY_ALL};
    Songs = music.songs;
    g_MaxSongs = 1;
    InitializeMelvix(true);
    if (sound.m_pStreamManager == nullptr)
    {
        sound.m_pStreamManager = new JVXS_StreamManager;
        sound.m_pStreamManager->InitializeStreams(SNDGM_RACE);
    }
    music.object = static_cast<SFXObj_WLMelvix *>(sound.GetSFXBase_Object(SFXObj_WLMelvix::kObjectID));
    if (music.object == nullptr || g_pSFXCTL_Wayloom == nullptr)
        return false;
    if (!ListMusicAsset(WLMusic::kLicensedMap, MusicMap(0, true)) ||
        !ListMusicAsset(WLMusic::kInteractiveMaps[music.object->m_InteractiveProj], MusicMap(1, false)))
        return false;
    music.object->m_Flags |= NIS321_SET;
    music.object->InitSFX();
    Path::IPathTrack *track = PATH_gettrackimp(music.object->m_WLParms[WL_LICENSED_MUSIC].PATH_TRACK);
    if (track == nullptr)
        return false;
    track->StreamCache(music.bank.data(), static_cast<int>(music.bank.size()));
    return (music.object->m_Flags & IS_PATH_INITED) != 0;
}

// The track play statuses, PATHTRACK_INVALID to PATHTRACK_FADING.
constexpr int kTrackStatuses = PATHTRACK_FADING + 1;

// The music's state for the report.
const char *TrackStatusName(int status)
{
    static const char *const names[] = {"invalid",        "stopped", "queueing", "paused",
                                        "ready for next", "playing", "fading"};
    static_assert(std::size(names) == kTrackStatuses);
    return status >= 0 && status < kTrackStatuses ? names[status] : "?";
}

int LicensedStatus(const Race &race)
{
    return race.music.object->m_WLParms[WL_LICENSED_MUSIC].track_status;
}

void PublishStreetClasses(Race &race)
{
    PublishSoundClasses(race.mainClasses, "MAIN", {"FX_TRAFFIC", "FX_Helicopter"});
    PublishSoundClasses(race.enviroClasses, "ENVIRO", {"ENV_STATIC", "FX_Weather"});
    PublishSoundClasses(race.stitchClasses, "STITCH", {"SORQ_StichCollision", "SORQ_StichWoosh"});
    PlexoBlockWriter siren;
    siren.systemCrc = static_cast<uint16_t>(Plexo::SIRENId.systemCrc);
    siren.classes.push_back({"SIREN", static_cast<uint16_t>(Plexo::SIRENId.interfaceCrc)});
    race.sirenClass = siren.Write();
    Plexo::System::Subscribe(race.sirenClass.data(), static_cast<unsigned>(race.sirenClass.size()));
}

void WithdrawStreetClasses(Race &race)
{
    WithdrawSoundClasses(race.mainClasses);
    WithdrawSoundClasses(race.enviroClasses);
    WithdrawSoundClasses(race.stitchClasses);
    WithdrawSoundClasses(race.sirenClass);
}

bool WaitForMusic(Race &race);
bool WaitForSources(Race &race);

// The banks' stitches, the rain, the thunder log and speech module 0, as a race with cut-scene
// audio on has them; false, with the reason, when one is missing.
bool StartSources(Race &race)
{
    AudioScenario &scene = *race.scene;
    race.stitches = std::make_unique<LoadedStitchContainer>(scene.Sound(), BankStitches());
    SoundProbe &probe = scene.Probe();
    if (!race.samples.Bind(Plexo::SORQ_StichCollisionId, kImpactFrames) ||
        !race.samples.Bind(Plexo::SORQ_StichWooshId, kWooshFrames) || !probe.WatchClass(Plexo::FX_WeatherId, 10))
    {
        fprintf(stderr, "the stitch or weather classes are not published\n");
        return false;
    }
    eView *view = eGetView(EVIEW_PLAYER1);
    race.savedRain = view->Precipitation;
    race.rain.emplace(view, RAIN);
    race.rain->intensity = 0.6f; // above the close-thunder level
    view->Precipitation = &*race.rain;
    race.momentLog = Vexil::Handler(&OnMoment)._AddToPort(UCrc32("MomentStrm"));
    // The speech manager in game mode makes module 0 with the data set the sound manager's
    // attributes name (none here: it stays unloaded); the cop speech module is left out, as the
    // bench has no speech data for it.
    IsNISAudioEnabled = 1;
    const int speech = IsSpeechEnabled;
    IsSpeechEnabled = 0;
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    IsSpeechEnabled = speech;
    Speech::SED_NISSFX *nis = Speech::NISSFX();
    if (nis == nullptr || nis->m_strm == nullptr)
    {
        fprintf(stderr, "speech module 0 has no stream\n");
        return false;
    }
    if (g_MomentStream == nullptr)
    {
        fprintf(stderr, "the main state has no moment stream object\n");
        return false;
    }
    return true;
}

void StopSources(Race &race)
{
    Vexil::Handler::Destroy(race.momentLog);
    race.momentLog = nullptr;
    eGetView(EVIEW_PLAYER1)->Precipitation = race.savedRain;
    race.rain.reset();
}

// The scripted collisions and drive-bys due this frame, near the player.
void ScriptSources(Race &race)
{
    AudioScenario &scene = *race.scene;
    const bVector4 &p = scene.Body(0).v3;
    if (race.frame % kImpactEvery == 0)
    {
        // In turn car against car and car against a wall, each harder than the last.
        const int n = race.frame / kImpactEvery;
        const bool wall = n % 2 != 0;
        Sound::AudioEventParams params{};
        params.mPosition = bVector3(p.x + 3.0f, p.y + 1.0f, p.z);
        auto *event = new Sound::CollisionEvent(params, true);
        event->Description = Sound::kCollidePrimaryTarget | Sound::kCollideCar | Sound::kCollideFront |
                             (wall ? Sound::kCollideWall : 0u);
        event->Intensity = 40 + 10 * (n % 8);
        event->mActor = scene.WorldID(0);
        event->mActee = wall ? 0u : scene.WorldID(1);
        event->ImpactStich = scene.Sound().m_pSTICH_Playback->GetStich(STICH_TYPE_COLLISION, n % kImpacts);
        CSTATEMGR_Base *collisions = scene.Sound().m_pStateMgr[eMM_COLLISION];
        CSTATE_Base *state =
            collisions != nullptr && event->ImpactStich != nullptr ? collisions->GetFreeState(event) : nullptr;
        if (state != nullptr)
        {
            state->Attach(event);
            ++gCounts.impacts;
        }
        else
        {
            delete event;
            ++gCounts.impactsRefused;
        }
    }
    if (race.frame % kDriveByEvery == 0)
    {
        static const eDRIVE_BY_TYPE kinds[] = {DRIVE_BY_TREE, DRIVE_BY_LAMPPOST, DRIVE_BY_SMOKABLE};
        const int n = race.frame / kDriveByEvery;
        stDriveByInfo info;
        info.eDriveByType = kinds[n % 3];
        info.ClosingVelocity = 30.0f;
        info.vLocation = bVector3(p.x + 2.0f, p.y + (n % 2 ? 4.0f : -4.0f), p.z);
        info.UniqueID = 0x5000u + static_cast<unsigned>(n);
        CSTATEMGR_Base *driveBys = scene.Sound().m_pStateMgr[eMM_DRIVEBY];
        CSTATE_Base *state = driveBys != nullptr ? driveBys->GetFreeState(&info) : nullptr;
        if (state != nullptr)
        {
            state->Attach(&info);
            ++gCounts.driveBys;
        }
        else
            ++gCounts.driveBysRefused;
    }
}

CARSFX_Rain *RainObject(Race &race)
{
    CSTATEMGR_Base *players = race.scene->Sound().m_pStateMgr[eMM_PLAYERCAR];
    CSTATE_Base *player = players != nullptr ? players->GetStateObj(0) : nullptr;
    return player != nullptr ? static_cast<CARSFX_Rain *>(player->GetSFXObject(eCARSFX_RAIN)) : nullptr;
}

bool RainBedPlays(Race &race)
{
    const CARSFX_Rain *rain = RainObject(race);
    return rain != nullptr && rain->m_pPlexoRain != nullptr && !rain->bFadingOut;
}

Race &Setup()
{
    static Race race;
    if (race.scene != nullptr)
        return race;
    // The message ports, before the music object registers its handlers on them.
    Vexil::System::Init();
    const std::vector<AudioCarFrame> trace = Trace();
    std::vector<AudioCarDesc> cars;
    const int count = 1 + kAIRacers + kCops + kTraffic;
    for (int i = 0; i < count; ++i)
    {
        const bool cop = i > kAIRacers && i <= kAIRacers + kCops;
        const Sound::Context context = i == 0           ? Sound::CONTEXT_PLAYER
                                       : i <= kAIRacers ? Sound::CONTEXT_AIRACER
                                       : cop            ? Sound::CONTEXT_COP
                                                        : Sound::CONTEXT_TRAFFIC;
        // Names are the cars' own collections: each car has its own.
        const std::string name = (i == 0           ? "player"
                                  : i <= kAIRacers ? "racer"
                                  : cop            ? "cop"
                                                   : "traffic") +
                                 std::to_string(i);
        AudioCarDesc car(name, context);
        if (context == Sound::CONTEXT_TRAFFIC)
            car.car.Set("pvehicle", "TrafficEngType", AttribValue::Of<unsigned char>(static_cast<unsigned char>(i)))
                .Set("pvehicle", "HornType", AttribValue::Of<unsigned char>(static_cast<unsigned char>(2 * i)));
        else
            car.engines = {"engine_" + name};
        if (context == Sound::CONTEXT_TRAFFIC)
        {
            // Beside the player's lane and close in step, so that they stay within the traffic range.
            const int k = i - 1 - kAIRacers - kCops;
            car.position = bVector3(12.0f - 6.0f * static_cast<float>(k), k % 2 ? 10.0f : -10.0f, 0.0f);
            car.script = Shifted(trace, 10 * k);
        }
        else
        {
            car.position = bVector3(-6.0f * static_cast<float>(i), 8.0f * static_cast<float>(i % 3), 0.0f);
            car.script = cop ? WithSiren(Shifted(trace, 20 * i)) : Shifted(trace, 20 * i);
        }
        car.loop = true;
        cars.push_back(car);
    }
    race.scene = std::make_unique<AudioScenario>(cars, PursuitAttributes());
    AudioScenario &scene = *race.scene;
    if (!scene.IsReady())
    {
        fprintf(stderr, "the race scenario does not start\n");
        return race;
    }
    PublishStreetClasses(race);
    scene.Step(3); // the connections commit their cars
    scene.EnterWorld(SND_STREETRACE, kAIRacers);
    if (!scene.AddHelicopter(bVector3(0.0f, 30.0f, 40.0f)))
    {
        fprintf(stderr, "the helicopter does not open its connection\n");
        return race;
    }
    scene.AddCarControllers(kEngineControllers);
    if (!scene.UseMixMap(RaceMap()))
    {
        fprintf(stderr, "the race mix map fails its check\n");
        return race;
    }
    race.speech = std::make_unique<PursuitSpeech>();
    // The music library's clock and its polled task pass, as the platform start runs them, on
    // the frames' time.
    HostTestClockEnable(true);
    THREAD_init();
    TIMER_init(0);
    if (!StartMusic(race))
    {
        fprintf(stderr, "the music does not start\n");
        return race;
    }
    if (!StartSources(race))
        return race;
    race.sourcesOn = true;
    race.ready = WaitForMusic(race) && WaitForSources(race);
    return race;
}

// One frame: the clock a 60th of a second on, the camera behind the player, the sound AI's tasks
// when due, the polled tasks, the frame's pull and sound update, then the frame's 16.7 ms of audio
// frames (5 ms each: 3, 3, 4), timed apart into race.audioNs. The frame's wall-clock ns without
// its audio frames (the sound thread's work in the game).
double Frame(Race &race)
{
    const auto start = std::chrono::steady_clock::now();
    const OSTime now = static_cast<OSTime>(race.frame) * OS_TIMER_CLOCK / 60;
    const OSTime next = static_cast<OSTime>(race.frame + 1) * OS_TIMER_CLOCK / 60;
    HostTestClockAdvance(next - now);
    AudioScenario &scene = *race.scene;
    const bVector4 &player = scene.Body(0).v3;
    scene.PlaceCamera(0, bVector3(player.x - 6.0f, player.y, player.z + 2.0f),
                      bVector3(player.x, player.y, player.z + 1.0f));
    race.speech->Frame();
    SYNCTASK_run();
    if (race.sourcesOn)
        ScriptSources(race);
    scene.Step();
    race.samples.Frame();
    const auto pumpStart = std::chrono::steady_clock::now();
    AXHostPumpFrames(race.frame % 3 == 2 ? 4 : 3);
    race.audioNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - pumpStart).count();
    ++race.frame;
    return std::chrono::duration<double, std::nano>(pumpStart - start).count();
}

// Empty when the licensed song plays: its track reports playing, the object is past its hold
// for the first part report and its last frame set the track's volume and the stream's low pass.
std::string MusicFault(Race &race)
{
    const SFXObj_WLMelvix &music = *race.music.object;
    if (music.m_MusicType != eMUSIC_TYPE_LICENCED)
        return "the music type is " + std::to_string(static_cast<int>(music.m_MusicType)) + ", not licensed";
    if (LicensedStatus(race) != PATHTRACK_PLAYING)
        return std::string("the licensed track is ") + TrackStatusName(LicensedStatus(race));
    if (music.m_bSkipUpdate)
        return "the music object still waits for its first part report";
    SoundProbe &probe = race.scene->Probe();
    probe.ClearCalls();
    Frame(race);
    const std::string volume = "PATH_volume(" + std::to_string(music.m_WLParms[WL_LICENSED_MUSIC].PATH_TRACK) + ", ";
    const std::string lowPass =
        "SNDSTRM_lowpass(" + std::to_string(g_pSFXCTL_Wayloom->GetHandle(music.m_WLParms[WL_LICENSED_MUSIC].projnum)) +
        ", ";
    bool setVolume = false, setLowPass = false;
    for (const SoundCall &call : probe.Calls())
    {
        setVolume = setVolume || call.text.rfind(volume, 0) == 0;
        setLowPass = setLowPass || call.text.rfind(lowPass, 0) == 0;
    }
    probe.ClearCalls();
    if (!setVolume || !setLowPass)
        return "the music object's frame set no volume or no low pass";
    return {};
}

// Runs frames until the song plays (the music library's first task pass comes a second after its
// start); false, with the reason, when it does not within 20 s.
bool WaitForMusic(Race &race)
{
    for (int f = 0; f < 1200; ++f)
    {
        Frame(race);
        if (LicensedStatus(race) == PATHTRACK_PLAYING && !race.music.object->m_bSkipUpdate)
            break;
    }
    const std::string fault = MusicFault(race);
    if (!fault.empty())
        fprintf(stderr, "the music does not play: %s\n", fault.c_str());
    return fault.empty();
}

// Runs frames until an impact and a woosh have started their samples and the rain bed plays, fed
// by its object (an impact is due every half second, a drive-by every third); false, with the
// reason, when one does not within 5 s.
bool WaitForSources(Race &race)
{
    SoundProbe &probe = race.scene->Probe();
    const int impacts = race.samples.Started(0), wooshes = race.samples.Started(1);
    bool impact = false, woosh = false, weather = false;
    for (int f = 0; f < 300 && !(impact && woosh && weather && RainBedPlays(race)); ++f)
    {
        probe.ClearCalls();
        Frame(race);
        impact = race.samples.Started(0) > impacts;
        woosh = race.samples.Started(1) > wooshes;
        for (const SoundCall &call : probe.Calls())
            weather = weather || call.text.rfind("member data FX_Weather #", 0) == 0;
    }
    probe.ClearCalls();
    const char *fault = !impact               ? "no collision sample started"
                        : !woosh              ? "no woosh sample started"
                        : !weather            ? "the rain bed is not fed"
                        : !RainBedPlays(race) ? "the rain bed does not play"
                                              : nullptr;
    if (fault != nullptr)
        fprintf(stderr, "the scripted sources do not sound: %s\n", fault);
    return fault == nullptr;
}

// The attached car and helicopter states.
int AttachedCars(AudioScenario &scene)
{
    int attached = 0;
    for (int kind : {eMM_PLAYERCAR, eMM_AIRACECAR, eMM_COPCAR, eMM_TRAFFIC, eMM_HELICOPTER})
        attached += scene.Sound().m_pStateMgr[kind]->GetAttachedStateCount();
    return attached;
}

void BM_SoundFrame(benchmark::State &state)
{
    Race &race = Setup();
    if (!race.ready)
    {
        state.SkipWithError("no scenario");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(Frame(race) * 1e-9);
    state.counters["attached"] = AttachedCars(*race.scene);
}
BENCHMARK(BM_SoundFrame)->UseManualTime();

// The licensed track's status after each timed frame.
using StatusCounts = std::array<int, kTrackStatuses>;

// Wall-clock ns per frame over frames frames without the audio frames, the sound update on or off;
// the track's statuses counted into statuses unless it is null.
double TimeFrames(Race &race, int frames, bool soundUpdate, StatusCounts *statuses)
{
    DisableSoundUpdate = !soundUpdate;
    double ns = 0.0;
    for (int f = 0; f < frames; ++f)
    {
        ns += Frame(race);
        if (statuses == nullptr)
            continue;
        const int status = LicensedStatus(race);
        ++(*statuses)[static_cast<size_t>(status >= 0 && status < kTrackStatuses ? status : 0)];
    }
    DisableSoundUpdate = false;
    return ns / frames;
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Race &race = Setup();
    if (!race.ready)
        return 1;
    AudioScenario &scene = *race.scene;
    const int frames = 6 * kCycleFrames;
    // Measured only from a playing song: between its nodes the track reports queueing or ready
    // for next for a few frames.
    if (!WaitForMusic(race))
        return 1;
    race.speech->TakeTaskTime();
    StatusCounts statuses{};
    const double audio = race.audioNs;
    const SourceCounts counts = gCounts;
    const int impactSamples = race.samples.Started(0), wooshSamples = race.samples.Started(1);
    const int thunder = gCounts.thunder;
    const double whole = TimeFrames(race, frames, true, &statuses);
    const SourceCounts timed = {gCounts.impacts - counts.impacts, gCounts.impactsRefused - counts.impactsRefused,
                                gCounts.driveBys - counts.driveBys, gCounts.driveBysRefused - counts.driveBysRefused,
                                gCounts.thunder - thunder};
    const int timedImpactSamples = race.samples.Started(0) - impactSamples;
    const int timedWooshSamples = race.samples.Started(1) - wooshSamples;
    const double audioPerFrame = (race.audioNs - audio) / frames;
    const double tasks = race.speech->TakeTaskTime() / frames;
    const double pullOnly = TimeFrames(race, frames, false, nullptr);
    // The game lists at most UTL::Limits::kCarSoundConns car connections; cars opened after that
    // have no sound.
    printf("sound frame, race of %d cars (%u with a listed sound connection) and the helicopter (%d car and helicopter "
           "states attached), %d frames:\n",
           scene.NumCars(), UTL::Collections::Listable<CarSoundConn, UTL::Limits::kCarSoundConns>::Count(),
           AttachedCars(scene), frames);
    SoundAI &ai = race.speech->AI();
    printf("  the sound AI: pursuit %s, %u voices, %d in sight\n",
           ai.GetPursuitState() == SoundAI::kActive ? "active" : "not active",
           static_cast<unsigned>(ai.GetActors().size()), ai.NumCopsWithLOS());
    const SFXObj_WLMelvix &music = *race.music.object;
    const stWLParms &licensed = music.m_WLParms[WL_LICENSED_MUSIC];
    printf("  the music: type %d (0 licensed), event 0x%08X, licensed track %s, volume %d, filter %d Hz\n",
           static_cast<int>(music.m_MusicType), music.m_CurPathEvent, TrackStatusName(licensed.track_status),
           music.m_Volume, music.m_FilterFreq);
    const CARSFX_Rain *rain = RainObject(race);
    Speech::SED_NISSFX *nis = Speech::NISSFX();
    printf("  sources on: %d cars, %d traffic, %d cops with sirens, the helicopter, the sound AI, the music, "
           "collisions, drive-bys, rain\n",
           1 + kAIRacers, kTraffic, kCops);
    printf("  over the whole-frame timing: impacts every %d frames, %d attached (%d refused), %d samples of %d frames; "
           "drive-bys every %d frames, %d attached (%d refused), %d samples of %d frames\n",
           kImpactEvery, timed.impacts, timed.impactsRefused, timedImpactSamples, kImpactFrames, kDriveByEvery,
           timed.driveBys, timed.driveBysRefused, timedWooshSamples, kWooshFrames);
    printf("  rain %.2f: bed %s, volume %d; thunder asked for %d times over the timing; moment stream object %s, "
           "speech module 0 %s\n",
           race.rain->GetRainIntensity(), RainBedPlays(race) ? "playing" : "not playing",
           rain != nullptr && rain->m_pPlexoRain != nullptr ? rain->m_pPlexoRain->data.volume : -1, timed.thunder,
           g_MomentStream != nullptr ? "present" : "absent",
           nis == nullptr        ? "absent"
           : nis->IsDataLoaded() ? "present, data loaded"
                                 : "present, no data set");
    printf("  the licensed track over the timed frames:");
    for (size_t s = 0; s < statuses.size(); ++s)
        if (statuses[s] != 0)
            printf(" %s %.1f%%", TrackStatusName(static_cast<int>(s)), 100.0 * statuses[s] / frames);
    printf("\n");
    printf("  whole frame (pull, sound AI tasks and JVXSound::Update): %.1f us, %.3f%% of the %.1f-ms frame\n",
           whole / 1000.0, 100.0 * whole / (kFrameMs * 1e6), kFrameMs);
    printf("  JVXSound::Update alone:                                  %.1f us, %.3f%% of the frame\n",
           (whole - pullOnly) / 1000.0, 100.0 * (whole - pullOnly) / (kFrameMs * 1e6));
    printf("  the sound AI tasks (\"Speech\", \"Comment\") per frame:     %.2f us, %.4f%% of the frame\n",
           tasks / 1000.0, 100.0 * tasks / (kFrameMs * 1e6));
    printf("  not counted above, the frame's audio frames (the sound thread's mixing): %.1f us\n",
           audioPerFrame / 1000.0);
    StopSources(race);
    race.speech.reset();
    Songs = nullptr;
    g_MaxSongs = 0;
    // The impacts and wooshes go before the stitches they play.
    for (int kind : {eMM_COLLISION, eMM_DRIVEBY})
        scene.Sound().m_pStateMgr[kind]->ExitWorld();
    race.samples.Unbind();
    race.stitches.reset();
    WithdrawStreetClasses(race);
    race.scene.reset();
    IsNISAudioEnabled = 0;
    Speech::Manager::m_speechMode = Speech::SPEECH_NONE_MODE;
    FEDatabase = nullptr;
    TIMER_restore();
    HostTestClockEnable(false);
    benchmark::Shutdown();
    return 0;
}
