#pragma once
// Scripted inputs for the game-audio tests: cars whose sound services answer frame by frame from
// a script, their bodies published to a world server of the scenario's, optionally the police
// helicopter hovering, player cameras placed in the player render views, and a frame stepper
// running the sound connections' pull and the sound manager's update at 60 Hz, as the main loop
// does.
//
//   testsupport::AudioCarDesc racer("racer", Sound::CONTEXT_PLAYER);
//   racer.engines = {"v8_stock", "v8_top"};            // its "engineaudio" entries
//   racer.car.Upgrades("engine", 4);                    // the pvehicle and engine records
//   racer.script = {{.rpm = 0.2f, .gear = G_FIRST}, {.rpm = 0.5f, .throttle = 1.0f}};
//   testsupport::AudioScenario scene({racer});
//   ASSERT_TRUE(scene.IsReady());
//   scene.PlaceCamera(0, eye, target);                  // player 1's view camera
//   scene.Step(3);                                      // commit, assets loaded, first exchange
//   scene.State(0)->mEngine.mRPMPct ...
//
// The database holds each car's CarDesc records, an "engineaudio" collection per engine named and
// "default", and the simsurface collections "null" (the null surface) and those the scripts name;
// more classes and collections come from the Extra. The sound manager is the real one over the
// sound probe (started as the driver start does, the registry filled as the boot load fills it);
// the cars' services open when the scenario is built, in list order (world ids kFirstWorldID on).
// Frame i of a car plays script entry i, the last entry holding (or the script looping); an empty
// script answers the service's presets. A frame: the bodies move (forward axis x of the car's
// matrix at the frame's speed), the event queue drains, SoundConn::UpdateServices,
// JVXSound::Update. Everything the scenario changed (sound manager and its module state, world
// server, view cameras, sound cameras, event queue, registry, surfaces, player upgrade step) is put
// back when it goes.
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "camera/camera.h"
#include "support/car_writer.h"
#include "support/sim_client_fake.h"
#include "support/sound_probe.h"
#include "vehicle/itransmission.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// The bank loader back to its state at program start: pending loads given up, every record
// unloaded, the slots and the event-system files let go.
void ReleaseBankLoader();
// Takes down a sound manager that the driver start built, as a test ends: the bank loader, the
// speech manager with the modules its modes made, the stream manager, the state managers (each
// leaving the world first), the mix master, the stitched-sample player, the library and registry
// (through the probe), then the manager itself.
void DestroySoundManager(JVXSound *sound, SoundProbe &probe);

// One frame of a scripted car: what its sound behaviour answers and how fast it moves.
struct AudioCarFrame
{
    float rpm = 0.0f;                                                  // share of the engine range
    float throttle = 0.0f;                                             // 0 to 1
    int gear = G_NEUTRAL;                                              // a GearID
    float speed = 0.0f;                                                // m/s along the car's forward axis
    float steering = 0.0f;                                             // rad
    std::array<const char *, SoundConn::kNumWheelSlots> surfaces = {}; // simsurface names; null: null
    std::array<bVector2, SoundConn::kNumWheelSlots> slip = {};
    bool answered = true; // false: the car does not answer this frame
    SirenState siren = SIREN_OFF;
};

struct AudioCarDesc
{
    explicit AudioCarDesc(const std::string &name, Sound::Context context = Sound::CONTEXT_PLAYER)
        : car(name), context(context)
    {
    }

    CarDesc car; // the pvehicle collection (the car's name) and its part records
    Sound::Context context;
    std::vector<std::string> engines; // the car's "engineaudio" array, in upgrade order
    int engineCurrent = 0;            // the installed engine level
    bool spoolLoad = false;
    bVector3 position = {0.0f, 0.0f, 0.0f}; // render axes, where frame 0 starts
    std::vector<AudioCarFrame> script;
    bool loop = false; // the script starts again after its last entry, which otherwise holds
};

class AudioScenario
{
  public:
    using Extra = SimHarness::Extra;
    static constexpr float kFrameTime = 1.0f / 60.0f; // s
    static constexpr unsigned int kFirstWorldID = 0x100;

    explicit AudioScenario(const std::vector<AudioCarDesc> &cars, const Extra &more = {});
    ~AudioScenario();
    AudioScenario(const AudioScenario &) = delete;
    AudioScenario &operator=(const AudioScenario &) = delete;

    // The database loaded, sound on and every car's connection open.
    bool IsReady() const { return mReady; }
    void Step(int frames = 1);
    int Frame() const { return mFrame; }

    int NumCars() const { return static_cast<int>(mCars.size()); }
    unsigned int WorldID(int car) const { return kFirstWorldID + static_cast<unsigned int>(car); }
    CarSoundConn *Conn(int car) const;
    JVX_CarState *State(int car) const;
    SimClientFake &Client(int car) { return *mCars[car]->client; }
    // A car's script from the next frame on.
    void SetScript(int car, const std::vector<AudioCarFrame> &script);
    // The car's published body.
    const bMatrix4 &Body(int car) const;

    // Player player's (0 or 1) view camera at eye looking at target, render axes; the view
    // (EVIEW_PLAYER1 + player) holds it from the scenario's start.
    void PlaceCamera(int player, const bVector3 &eye, const bVector3 &target);
    Camera &PlayerCamera(int player) { return mCameras[player]; }

    // Every state manager enters the world in mode; the AI-racer manager makes aiRacers states (at
    // most its four), as many as a race with that many racing cars would give it.
    void EnterWorld(eSndGameMode mode, int aiRacers = 0);
    // Every car state of the car managers also gets the controllers of mask (bit i: type number
    // i) with all that they need, in type order: what sound objects still to come will ask for.
    void AddCarControllers(int mask);
    // The mix map image (as MixMapWriter writes it) becomes the sound manager's main map and is
    // built, connecting the objects and controllers there are; false when it fails its check.
    bool UseMixMap(const std::vector<uint8_t> &image);

    // Opens the police helicopter's sound connection, its body hovering at position (render axes)
    // and answering every frame; after EnterWorld, so that its sound state is there to take it.
    // False when the connection does not open.
    bool AddHelicopter(const bVector3 &position);
    // The helicopter's audio state, or null.
    JVX_HeliState *Heli() const;

    JVXSound &Sound() { return *mSound; }
    SoundProbe &Probe() { return mProbe; }

  private:
    struct Car
    {
        AudioCarDesc desc{""};
        std::unique_ptr<SimClientFake> client;
        std::unique_ptr<SoundConn::Pkt_Car_Open> open;
        HSIMSERVICE__ *service = nullptr;
        void *body = nullptr; // the world server's body, locked by the scenario
        std::vector<AudioCarFrame> script;
        bool loop = false;
    };

    const AudioCarFrame &FrameOf(const Car &car) const;
    void Answer(const Car &car, Sim::Packet &packet) const;
    void MoveBodies();
    bool StartSound();
    void StopSound();

    struct Helicopter
    {
        std::unique_ptr<SimClientFake> client;
        std::unique_ptr<SoundConn::Pkt_Heli_Open> open;
        HSIMSERVICE__ *service = nullptr;
    };
    static constexpr unsigned int kHeliWorldID = 0x1F0;

    SoundProbe mProbe;
    std::unique_ptr<CarVault> mVault;
    Helicopter mHeli;
    JVXSound *mSound = nullptr;
    std::vector<std::unique_ptr<Car>> mCars;
    Camera mCameras[2];
    Camera *mSavedViewCameras[2] = {};
    bool mOwnsWorldServer = false;
    int mSavedPlayerUpgrade = 0;
    int mSavedNumPlayers = 0;
    int mFrame = 0;
    bool mReady = false;
};
} // namespace testsupport
