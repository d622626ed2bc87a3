/*
 * Runs the real sound manager on cars whose inputs come from a script. The constructor builds the
 * vault, registers the state and SFX classes, lends its cameras to the player views, starts sound
 * and then opens a service for each car. Each Step moves the bodies, drains the events, lets the
 * connections pull packets that Answer fills, and updates the manager, with mFrame selecting the
 * script entry. Much of the state is global (gSORQMgr, g_pJVXSound, eViews, the world server), so
 * the destructor takes it down in a fixed order, and one scenario should be gone before the next
 * is built.
 */
#include "support/audio_scenario.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"
#include "audio/audio_startup.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/mix_master.h"
#include "audio/snd_camera.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "main/event_queue.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "sfx/sfx_registry.h"
#include "sim/sim_surface.h"
#include "sound/path_core.h"
#include "speech/speech_manager.h"
#include "support/vault_once.h"
#include "track/world_conn.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace testsupport
{
namespace
{
constexpr int kAudioPoolSize = 0x11F000;

// The engine descriptions and surfaces the cars name, and the cars' engineaudio arrays.
SimHarness::Extra AudioAttributes(const std::vector<AudioCarDesc> &cars, const SimHarness::Extra &more)
{
    // The cars and the extra step are captured by copy, so the returned function does not depend
    // on the caller's arguments staying alive.
    return [cars, more](VaultSchema &schema, VaultDesc &vault)
    {
        DeclareOnce(schema.Class("pvehicle"), "engineaudio", "Attrib::RefSpec", true);
        schema.Class("engineaudio").LayoutSize(Attrib::Gen::engineaudio::GetLayoutSize());
        DeclareOnce(schema.Class("simsurface"), "GROUND_FRICTION", "float", false);
        ExportOnce(vault, "engineaudio");
        ExportOnce(vault, "simsurface");
        // Sets, because several cars may name the same engine or surface: two cars with "v8_stock"
        // still give one collection. "default" and "null" are there even with no cars.
        std::set<std::string> engines = {"default"};
        std::set<std::string> surfaces = {"null"};
        for (const AudioCarDesc &car : cars)
        {
            engines.insert(car.engines.begin(), car.engines.end());
            for (const AudioCarFrame &frame : car.script)
                for (const char *surface : frame.surfaces)
                    if (surface != nullptr)
                        surfaces.insert(surface);
        }
        for (const std::string &engine : engines)
            vault.Collection("engineaudio", engine.c_str());
        for (const std::string &surface : surfaces)
            vault.Collection("simsurface", surface.c_str()).Set("GROUND_FRICTION", 1.0f);
        // The caller's additions come last, when the classes and collections above already exist.
        if (more)
            more(schema, vault);
    };
}

std::vector<CarDesc> CarRecords(const std::vector<AudioCarDesc> &cars)
{
    std::vector<CarDesc> records;
    // Each car is taken by copy because the engine list and level are written into its records;
    // the caller's description stays as it was.
    for (AudioCarDesc car : cars)
    {
        std::vector<AttribValue> engines;
        for (const std::string &engine : car.engines)
            engines.push_back(AttribValue::Ref("engineaudio", engine.c_str()));
        // A car that names no engines gets no "engineaudio" array, though its engine level is
        // still written below.
        if (!engines.empty())
            car.car.SetArray("pvehicle", "engineaudio", engines);
        car.car.Set("pvehicle", "engine_current", car.engineCurrent);
        records.push_back(car.car);
    }
    return records;
}

// Sound on, and no update to skip: the frames count from the scenario's first.
void ResetSoundModule()
{
    // Used both before the manager is made and after it is gone, so a scenario neither inherits
    // these module variables nor leaves them changed for the next test.
    IsSoundEnabled = IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
    DisableSoundUpdate = gb_DORESTART_RACE = gb_Is321 = false;
    gnHasStartLoadFEBeenProcessed = 0;
    gbHasStartNewGamePlayBeenProcessed = false;
    gSORQMgr.m_ExternalLoadCallback = nullptr;
    gSORQMgr.m_ExternalLoadCallbackParam = 0;
    gSORQMgr.m_ItemsPendingAsyncResolve = 0;
    gSORQMgr.mWaitForResolve.Clear();
    gSORQMgr.m_pCurLoadSDLP = nullptr;
    gSORQMgr.m_nCurLoadedBankIndex = -1;
    gSORQMgr.m_nEndOfList = 0;
    gSORQMgr.ClearAssetList();
}

// The AI racers' manager with a set number of states: the scenario's cars are no racing vehicles
// for it to count.
class ScenarioAICars : public CSTATEMGR_AICar
{
  public:
    // A count above kMaxAICars is cut down to it.
    explicit ScenarioAICars(int racers) : mRacers(std::min(racers, kMaxAICars)) {}
    void EnterWorld(eSndGameMode mode) override
    {
        constexpr int kSorqSFX = 0x91;     // the AI manager's: Sorq engine, turbo, skids
        constexpr int kControllers = 0xC0; // tunnel, car 3-D position
        // The states are made first, so that they are in the manager's list when the base class
        // enters the world.
        CreateStates(mRacers, kSorqSFX, kControllers);
        CSTATEMGR_Base::EnterWorld(mode);
    }

  private:
    int mRacers;
};

SimSurface SurfaceOf(const char *name)
{
    // No name means the null surface, without a lookup. A name is found only if its collection is
    // in the vault: AudioAttributes makes those of the scripts given at construction, so a surface
    // first named through SetScript has to come from the Extra.
    if (name == nullptr)
        return SimSurface::kNull;
    return SimSurface(Attrib::FindCollection(Attrib::StringToKey("simsurface"), Attrib::StringToKey(name)));
}
} // namespace

void ReleaseBankLoader()
{
    // Loads still waiting are given up before the buffer and the records they would fill are
    // released.
    gSORQMgr.FailPendingLoads();
    // A test that ends with a load under way leaves the loader its buffer, which the game would
    // give back on the next idle update; the next test starts without it.
    gSORQMgr.FreeAsyncBuffer();
    while (gSORQMgr.m_nEndOfList > 0)
    {
        // Slot 0 is unloaded again and again, which relies on the list getting shorter. If a pass
        // leaves the count unchanged, the loop stops instead of running forever.
        const int before = gSORQMgr.m_nEndOfList;
        gSORQMgr.UnloadSndData(0);
        if (gSORQMgr.m_nEndOfList == before)
            break;
    }
    gSORQMgr.ResetBankLoadParams();
    gSORQMgr.ClearAssetList();
    gSORQMgr.m_ExternalLoadCallback = nullptr;
    gSORQMgr.m_ExternalLoadCallbackParam = 0;
    for (int i = 0; i < MAX_KRZ_EVT_SYS; ++i)
    {
        if (gSORQMgr.m_pEvtSystems[i] != nullptr)
        {
            // Unsubscribed before its memory is freed, so that the library does not keep a system
            // whose bytes are gone.
            Plexo::System::Unsubscribe(gSORQMgr.m_pEvtSystems[i]);
            gAudioMemoryManager.FreeMemory(gSORQMgr.m_pEvtSystems[i]);
        }
        gSORQMgr.m_pEvtSystems[i] = nullptr;
        gSORQMgr.m_EvtSysSizes[i] = 0;
    }
    gSORQMgr.m_NumEvtSysLoaded = 0;
    gSORQMgr.mNumEvtSys = -1;
    gSORQMgr.m_nCallbackEvtSys = -1;
}

void DestroySoundManager(JVXSound *sound, SoundProbe &probe)
{
    // The loader's records, slots and event systems live in the audio pool and the registry.
    ReleaseBankLoader();
    // The speech modules a mode made hold stream channels and audio-pool memory.
    Speech::Manager::Destroy();
    delete sound->m_pStreamManager;
    sound->m_pStreamManager = nullptr;
    // A reference to the slot itself, so that setting it to null clears the manager's own array
    // and nothing later finds a deleted state manager there.
    for (CSTATEMGR_Base *&manager : sound->m_pStateMgr)
    {
        if (manager != nullptr)
            manager->ExitWorld();
        delete manager;
        manager = nullptr;
    }
    // The music controller's library bindings live in the audio pool too.
    PATH_hostreset();
    delete sound->m_pKRZMixMaster;
    delete sound->m_pSTICH_Playback;
    // The library is shut down once its users above are gone and while the sound manager still
    // exists.
    probe.ShutDown();
    delete sound;
}

AudioScenario::AudioScenario(const std::vector<AudioCarDesc> &cars, const Extra &more)
    : mSavedPlayerUpgrade(JVX_CarState::PlayerUpgrade), mSavedNumPlayers(SndCamera::NumPlayers)
{
    // None of the early returns below throws, so the destructor runs even for a scenario that is
    // not ready. What it restores without a check, such as the view cameras, must therefore be
    // saved before the first return.
    mVault = std::make_unique<CarVault>(CarRecords(cars), AudioAttributes(cars, more));
    EventManager::Init();
    // Emptied before registering, so that classes left from earlier use are not listed beside the
    // new ones.
    CSTATEMGR_Base::ClearClassLists();
    RegisterStates();
    RegisterSFX();
    // A world server that is already running is used as it is. Only one started here is taken down
    // by the destructor, which mOwnsWorldServer records.
    if (WorldConn::_Server == nullptr)
    {
        WorldConn::InitServices();
        mOwnsWorldServer = true;
    }
    for (int i = 0; i < 2; ++i)
    {
        mSavedViewCameras[i] = eViews[EVIEW_PLAYER1 + i].pCamera;
        eViews[EVIEW_PLAYER1 + i].pCamera = &mCameras[i];
    }
    if (!mVault->IsLoaded())
        return;
    SimSurface::InitSystem();
    if (!StartSound())
        return;
    for (const AudioCarDesc &desc : cars)
    {
        auto car = std::make_unique<Car>();
        car->desc = desc;
        car->client = std::make_unique<SimClientFake>();
        // The id comes from the number of cars so far, before this one is added: the first car
        // gets 0x100, the second 0x101. The destructor works out the same ids from the list
        // positions.
        const unsigned int id = WorldID(static_cast<int>(mCars.size()));
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(id);
        body->matrix.v3 = bVector4(desc.position.x, desc.position.y, desc.position.z, 1.0f);
        car->body = body;
        car->script = desc.script;
        car->loop = desc.loop;
        // The answer function keeps this pointer. It stays valid when mCars grows, because the
        // vector moves the owning pointers and not the Car objects.
        const Car *self = car.get();
        car->client->Script(SoundConn::Pkt_Car_Service::SType(),
                            [this, self](Sim::Packet &packet) { Answer(*self, packet); });
        const Attrib::Collection *vehicle =
            Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), Attrib::StringToKey(desc.car.Name().c_str()));
        car->open = std::make_unique<SoundConn::Pkt_Car_Open>(vehicle, id, desc.context, desc.spoolLoad, nullptr);
        car->service = car->client->Open(*car->open);
        const bool opened = car->service != nullptr;
        // Added before the result is checked, so that a car whose service did not open still has
        // its client closed and its body unlocked by the destructor.
        mCars.push_back(std::move(car));
        if (!opened)
            return;
    }
    mReady = true;
}

AudioScenario::~AudioScenario()
{
    if (mHeli.client != nullptr)
    {
        mHeli.client.reset();
        WorldConn::_Server->UnlockID(kHeliWorldID);
    }
    for (std::unique_ptr<Car> &car : mCars)
    {
        car->client.reset(); // closes the service: the connection releases its car
        // The distance from the start of the vector is the car's index: the third car gives 2 and
        // so id 0x102. The list must keep its order and size until this loop ends.
        WorldConn::_Server->UnlockID(WorldID(static_cast<int>(&car - mCars.data())));
    }
    mCars.clear();
    // Sound stops after the connections have closed, since they point at car states that the sound
    // manager's state managers own.
    StopSound();
    SimSurface::ShutdownSystem();
    for (int i = 0; i < 2; ++i)
        eViews[EVIEW_PLAYER1 + i].pCamera = mSavedViewCameras[i];
    if (mOwnsWorldServer)
        WorldConn::RestoreServices();
    CSTATEMGR_Base::ClearClassLists();
    EventManager::Reset();
    JVX_CarState::PlayerUpgrade = mSavedPlayerUpgrade;
    SndCamera::NumPlayers = mSavedNumPlayers;
    // The vault goes last, after the users of its collections: the cars, the sound manager and the
    // surfaces.
    mVault.reset();
}

bool AudioScenario::StartSound()
{
    // The pool has to exist before the manager and its parts, which draw on audio memory; a
    // negative pool number means it was not made.
    gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, kAudioPoolSize);
    if (AudioMemoryPool < 0)
        return false;
    ResetSoundModule();
    mSound = new ("AUD:JVXSound") JVXSound;
    if (mSound == nullptr)
        return false;
    // Published before the driver starts, so that code reaching the manager through the global
    // finds it during initialisation.
    g_pJVXSound = mSound;
    mSound->InitializeDriver();
    // ResetSoundModule set this flag to 1, so another value here means that starting the driver
    // turned sound off.
    return IsSoundEnabled == 1;
}

void AudioScenario::StopSound()
{
    // Null when the start gave up before making the manager; the module variables below are reset
    // either way.
    if (mSound != nullptr)
        DestroySoundManager(mSound, mProbe);
    mSound = nullptr;
    g_pJVXSound = nullptr;
    ResetSoundModule();
    g_ActiveCtlStates = g_PrevActiveCtlStates = g_ActiveSFXStates = g_PrevActiveSFXStates = 0;
    SndBase::m_fRunningTime = SndBase::m_fDeltaTime = 0.0f;
    for (int i = 0; i < SndCamera::kMaxPlayers; ++i)
        SndCamera::m_CurCamState[i] = SndCamera::m_PrevCamState[i] = DMIX_DEFAULT_CAM;
}

CarSoundConn *AudioScenario::Conn(int car) const
{
    return static_cast<CarSoundConn *>(Sim::Connection::FromHandle(mCars[car]->service));
}

JVX_CarState *AudioScenario::State(int car) const
{
    return Conn(car)->mState;
}

void AudioScenario::SetScript(int car, const std::vector<AudioCarFrame> &script)
{
    // The frame counter does not restart. A three-entry script set at frame 10 begins with entry
    // 2, its last, or with entry 10 % 3 = 1 when the car loops.
    mCars[car]->script = script;
}

const bMatrix4 &AudioScenario::Body(int car) const
{
    return static_cast<const WorldConn::Server::Body *>(mCars[car]->body)->matrix;
}

const AudioCarFrame &AudioScenario::FrameOf(const Car &car) const
{
    static const AudioCarFrame kPresets;
    if (car.script.empty())
        return kPresets;
    const size_t frame = static_cast<size_t>(mFrame);
    // With three entries, frame 7 plays entry 7 % 3 = 1 when looping and min(7, 2) = 2 otherwise.
    // The script is not empty here, so neither the remainder nor the size minus one can go wrong.
    const size_t index = car.loop ? frame % car.script.size() : std::min(frame, car.script.size() - 1);
    return car.script[index];
}

void AudioScenario::Answer(const Car &car, Sim::Packet &packet) const
{
    // The packet is left untouched, so the values it was built with stand as the answer.
    if (car.script.empty())
        return;
    auto &service = static_cast<SoundConn::Pkt_Car_Service &>(packet);
    const AudioCarFrame &frame = FrameOf(car);
    service.mRPMPercent = frame.rpm;
    service.mThrottlePercent = frame.throttle;
    service.mGear = frame.gear;
    service.mSteering = frame.steering;
    service.mSirenState = frame.siren;
    for (unsigned int slot = 0; slot < SoundConn::kNumWheelSlots; ++slot)
    {
        service.mWheelTerrain[slot] = SurfaceOf(frame.surfaces[slot]);
        service.mWheelSlip[slot] = frame.slip[slot];
        // Wheels are reported on the ground in every scripted frame; a script has no way to lift
        // one.
        service.mWheelOnGround[slot] = 1;
    }
}

void AudioScenario::MoveBodies()
{
    for (std::unique_ptr<Car> &car : mCars)
    {
        const AudioCarFrame &frame = FrameOf(*car);
        auto *body = static_cast<WorldConn::Server::Body *>(car->body);
        const bVector3 forward(body->matrix.v0.x, body->matrix.v0.y, body->matrix.v0.z);
        const bVector3 velocity = forward * frame.speed;
        // Uses the body's velocity from the frame before, so it must come before the next line
        // replaces it. Going from 0 to 30 m/s in one frame gives 30 * 60 = 1800 m/s2.
        body->acceleration = (velocity - body->velocity) * (1.0f / kFrameTime);
        body->velocity = velocity;
        // The position advances with the new velocity: 30 m/s moves the car 0.5 m a frame. The
        // heading never turns, as steering only goes into the packet.
        body->matrix.v3.x += velocity.x * kFrameTime;
        body->matrix.v3.y += velocity.y * kFrameTime;
        body->matrix.v3.z += velocity.z * kFrameTime;
        // Set ahead of UpdateServices in the same step, so that the entry's answered flag governs
        // that entry's own exchange.
        car->client->SetAnswering(frame.answered);
    }
}

void AudioScenario::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        MoveBodies();
        EventManager::RunEvents();
        SoundConn::UpdateServices(kFrameTime);
        if (g_pJVXSound != nullptr)
            g_pJVXSound->Update(kFrameTime);
        // Counted last, so that MoveBodies and Answer read the same script entry within a frame.
        ++mFrame;
    }
}

void AudioScenario::EnterWorld(eSndGameMode mode, int aiRacers)
{
    // A reference into the manager's array: the AI racers' manager there is replaced by one with a
    // fixed number of states, and the loop below then finds the new one. Calling this again
    // replaces it again, so pointers to the old AI states do not survive.
    CSTATEMGR_Base *&aiCars = mSound->m_pStateMgr[eMM_AIRACECAR];
    if (aiCars != nullptr)
        aiCars->ExitWorld();
    delete aiCars;
    aiCars = new ("SND: CSTATEMGR_AICar") ScenarioAICars(aiRacers);
    if (aiCars != nullptr)
        aiCars->Initialize(eMM_AIRACECAR);
    mSound->m_eSndGameMode = mode;
    for (CSTATEMGR_Base *manager : mSound->m_pStateMgr)
        if (manager != nullptr)
            manager->EnterWorld(mode);
}

void AudioScenario::AddCarControllers(int mask)
{
    // Works on the states that exist now, so it belongs after EnterWorld, which makes the AI
    // racers' states.
    for (int kind : {eMM_PLAYERCAR, eMM_AIRACECAR, eMM_COPCAR, eMM_TRUCK})
    {
        CSTATEMGR_Base *manager = mSound->m_pStateMgr[kind];
        if (manager == nullptr)
            continue;
        for (CSTATE_Base *state = manager->m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        {
            state->ForceCreateSFXCtrls(mask);
            state->CreateSFXCtrls(); // their needs, then the type order
        }
    }
}

bool AudioScenario::UseMixMap(const std::vector<uint8_t> &image)
{
    KRZMixMaster *master = mSound->m_pKRZMixMaster;
    // An empty image is refused before the current map is touched, so that map stays in use.
    if (master == nullptr || image.empty())
        return false;
    master->DestroyMainMainMap();
    master->m_pMainMixMap = new ("KRZMixMap") KRZMixMap;
    void *data = gAudioMemoryManager.AllocateMemory(static_cast<int>(image.size()), "Main Dyn MixMap", false);
    if (master->m_pMainMixMap == nullptr || data == nullptr)
        return false;
    // The mixer keeps the pointer to its map data, so the image is copied into audio memory and
    // the caller's vector may go.
    std::memcpy(data, image.data(), image.size());
    master->m_pMainMixMapData = data;
    master->m_nMainMixMapSize = static_cast<int>(image.size());
    master->m_szMainMixMapName = "scenario.mxb";
    master->InitMixMap(0);
    return master->m_bMapReady;
}

bool AudioScenario::AddHelicopter(const bVector3 &position)
{
    // There is one helicopter with one fixed world id, so a second call is refused, even when the
    // first failed to open.
    if (mHeli.client != nullptr)
        return false;
    WorldConn::Server::Body *body = WorldConn::_Server->LockID(kHeliWorldID);
    body->matrix.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    mHeli.client = std::make_unique<SimClientFake>();
    // The handler changes nothing, so the service counts as answered and the packet keeps its
    // initial values.
    mHeli.client->Script(SoundConn::Pkt_Heli_Service::SType(), [](Sim::Packet &) {});
    mHeli.open = std::make_unique<SoundConn::Pkt_Heli_Open>(nullptr, kHeliWorldID);
    mHeli.service = mHeli.client->Open(*mHeli.open);
    return mHeli.service != nullptr;
}

JVX_HeliState *AudioScenario::Heli() const
{
    // Looked up by world id on each call, so a closed connection gives null instead of a stale
    // pointer.
    const HeliSoundConn *conn = HeliSoundConn::Find(kHeliWorldID);
    return conn != nullptr ? conn->mState : nullptr;
}

void AudioScenario::PlaceCamera(int player, const bVector3 &eye, const bVector3 &target)
{
    bMatrix4 worldToCamera;
    // Up is +z in render axes. The views already point at mCameras, so a new matrix is enough to
    // move a view.
    eCreateLookAtMatrix(&worldToCamera, eye, target, bVector3(0.0f, 0.0f, 1.0f));
    mCameras[player].SetCameraMatrix(worldToCamera, kFrameTime);
}
} // namespace testsupport
