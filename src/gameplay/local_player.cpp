#include "gameplay/local_player.h"

#include "ai/ihuman_ai.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/igame_state.h"
#include "gameplay/inis.h"
#include "hud/fe_eng_hud.h"
#include "hud/hud_resource_manager.h"
#include "input/ifeedback.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "input/isteering_wheel.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/iactivity.h"
#include "sim/isimable.h"
#include "sim/istate_manager.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "sim/sim_param.h"
#include "sim/sim_surface.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <cmath>

namespace
{
Sim::IEntity::Prototype gLocalPlayerPrototype(UCrc32("LocalPlayer"), &LocalPlayer::Construct);

// The surface a damaged tyre on the ground reports, whatever the road.
constexpr unsigned int kDirtSurface = 0xD929E923u; // "dirt"
// Below this the simulation counts as stopped and no real time passes for the breaker.
constexpr float kMinSpeed = 0.000001f;

template <typename T>
T *FindOn(const UTL::COM::IUnknown *object)
{
    T *out = nullptr;
    if (object != nullptr)
        object->QueryInterface(&out);
    return out;
}

template <typename T>
T *FindOn(const UTL::COM::Object *object)
{
    return object != nullptr ? object->Find<T>() : nullptr;
}
} // namespace

Sim::IEntity *LocalPlayer::Construct(Sim::Param)
{
    LocalPlayer *player = new LocalPlayer();
    return player;
}

void *LocalPlayer::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "LocalPlayer");
}

void LocalPlayer::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned>(size), "LocalPlayer");
}

LocalPlayer::LocalPlayer()
    : Sim::Entity(1), IPlayer(this), mFFB(nullptr), mWheelDevice(nullptr), mRenderPort(-1), mControllerPort(-1),
      mSettingIndex(-1), mName(""), mNeighbourhoodHash(0), mHud(nullptr), mHudTask(nullptr), mSpeech(nullptr),
      mInGameBreaker(false), mGameBreakerCharge(1.0f), mLastPursuit(nullptr)
{
    Sim::IEntity::AddToList(Sim::ENTITY_PLAYERS);
    IPlayer::AddToList(PLAYER_LOCAL);
    IPlayer::AddToList(PLAYER_ALL);
    Sim::IActivity *speech = Sim::IActivity::CreateInstance(UCrc32("SoundAI"), Sim::Param());
    if (speech != nullptr)
    {
        mSpeech = speech;
        Sim::Entity::Attach(speech);
    }
    mHudTask = AddTask(UCrc32("WorldUpdate"), 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mHudTask, "Hud");
}

LocalPlayer::~LocalPlayer()
{
    if (mFFB != nullptr)
    {
        mFFB->ResetEffects();
        mFFB = nullptr;
    }
    SetGameBreaker(false);
    if (mHudTask != nullptr)
        RemoveTask(mHudTask);
    mHudTask = nullptr;
    ReleaseHud();
    if (mSpeech != nullptr)
        mSpeech->Release();
    Sim::Collision::RemoveListener(this);
    IPlayer::UnList();
}

PlayerSettings *LocalPlayer::GetSettings() const
{
    // Always the first profile's records, whichever player asks.
    if (mSettingIndex < 0 || FEDatabase == nullptr)
        return nullptr;
    return &FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[mSettingIndex];
}

void LocalPlayer::SetHud(ePlayerHudType type)
{
    if (type == PHT_NONE)
    {
        ReleaseHud();
        return;
    }
    if (mSettingIndex < 0)
        return;
    const char *package = HudResourceManager::GetHudFengName(type);
    ReleaseHud();
    if (package == nullptr)
        return;
    FEngHud *hud = new FEngHud(type, package, this, mSettingIndex);
    mHud = hud;
}

void LocalPlayer::ReleaseHud()
{
    if (mHud != nullptr)
        mHud->Release();
    mHud = nullptr;
}

void LocalPlayer::SetControllerPort(int port)
{
    if (port == mControllerPort)
        return;
    mControllerPort = port;
    if (mFFB != nullptr)
    {
        mFFB->ResetEffects();
        mFFB = nullptr;
    }
    mWheelDevice = nullptr;
    InputDevice *device = port >= 0 ? IOModule::GetIOModule()->GetDevice(port) : nullptr;
    if (device != nullptr)
    {
        mFFB = FindOn<IFeedback>(device->GetInterfaces());
        mWheelDevice = FindOn<ISteeringWheel>(device->GetSecondaryDevice());
    }
    if (mFFB != nullptr)
        mFFB->ResetEffects();
}

void LocalPlayer::OnAttached(IAttachable *other)
{
    IVehicle *vehicle = FindOn<IVehicle>(other);
    if (vehicle == nullptr)
        return;
    if (mSpeech != nullptr)
        mSpeech->Attach(vehicle);
    Sim::Collision::AddListener(this, vehicle, "LocalPlayer");
}

void LocalPlayer::OnDetached(IAttachable *other)
{
    IVehicle *vehicle = FindOn<IVehicle>(other);
    if (vehicle != nullptr)
    {
        if (mSpeech != nullptr)
            mSpeech->Detach(vehicle);
        Sim::Collision::RemoveListener(this, vehicle);
        SetGameBreaker(false);
    }
    if (mSpeech != nullptr && UTL::COM::ComparePtr(other, mSpeech))
        mSpeech = nullptr;
    Sim::Entity::OnDetached(other);
}

bool LocalPlayer::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mHudTask || task == nullptr)
        return false;
    const float speed = Sim::GetSpeed();
    const float realDT = speed > kMinSpeed ? dT / speed : 0.0f;
    UpdateHud(dT);
    DoGameBreaker(dT, realDT);
    DoFFB();
    return true;
}

float LocalPlayer::GetSpeedometerMph() const
{
    IVehicle *vehicle = FindOn<IVehicle>(GetSimable());
    return vehicle != nullptr ? vehicle->GetSpeedometer() * kMpsToMph : 0.0f;
}

bool LocalPlayer::CanDoGameBreaker() const
{
    if (Sim::GetUserMode() != Sim::USER_SINGLE)
        return false;
    ISimable *simable = GetSimable();
    if (simable == nullptr || INIS::Exists())
        return false;
    IVehicle *vehicle = FindOn<IVehicle>(simable);
    if (vehicle == nullptr || vehicle->GetSpeedometer() * kMpsToMph < kGameBreakerMinSpeed)
        return false;
    return !vehicle->IsAnimating() && !vehicle->IsStaging() && !vehicle->IsLoading();
}

bool LocalPlayer::ToggleGameBreaker()
{
    if (!CanDoGameBreaker())
    {
        if (!mInGameBreaker)
            return false;
        SetGameBreaker(false);
        return true;
    }
    if (mInGameBreaker)
    {
        SetGameBreaker(false);
        return true;
    }
    if (mGameBreakerCharge <= 0.0f)
        return false;
    SetGameBreaker(true);
    return true;
}

void LocalPlayer::SetGameBreaker(bool on)
{
    if (on == mInGameBreaker)
        return;
    new EPursuitBreaker(on ? 1 : 0);
    mInGameBreaker = on;
}

void LocalPlayer::DoGameBreaker(float dT, float realDT)
{
    if (!CanDoGameBreaker())
    {
        SetGameBreaker(false);
        return;
    }
    const float mph = GetSpeedometerMph();
    if (mInGameBreaker)
    {
        // Real time drains it, so a full charge lasts 10 s however slow the simulation runs.
        if (!Tweak_InfiniteRaceBreaker)
            mGameBreakerCharge = std::fmax(mGameBreakerCharge - realDT * kGameBreakerDrainRate, 0.0f);
    }
    else if (mph > Tweak_GameBreakerRechargeSpeed)
        mGameBreakerCharge = std::fmin(mGameBreakerCharge + dT / Tweak_GameBreakerRechargeTime, 1.0f);
    if (mGameBreakerCharge <= 0.0f)
        SetGameBreaker(false);
}

void LocalPlayer::ChargeGameBreaker(float amount)
{
    mGameBreakerCharge = std::fmax(std::fmin(mGameBreakerCharge + amount, 1.0f), 0.0f);
}

void LocalPlayer::ResetGameBreaker(bool full)
{
    mGameBreakerCharge = full ? 1.0f : 0.0f;
    SetGameBreaker(false);
}

bool LocalPlayer::CanDoFFB() const
{
    const PlayerSettings *settings = GetSettings();
    if (settings == nullptr || !settings->Rumble || !bRumbleEnabled)
        return false;
    IGameState *game = IGameState::Get();
    Sim::IStateManager *state = game != nullptr ? FindOn<Sim::IStateManager>(game) : nullptr;
    if (state == nullptr || state->ShouldPauseInput())
        return false;
    ISimable *simable = GetSimable();
    IHumanAI *human = FindOn<IHumanAI>(simable);
    if (human == nullptr || human->GetAiControl())
        return false;
    IVehicle *vehicle = FindOn<IVehicle>(simable);
    return vehicle != nullptr && !vehicle->IsAnimating();
}

void LocalPlayer::DoFFB()
{
    if (mFFB == nullptr)
        return;
    if (!CanDoFFB())
    {
        mFFB->PauseEffects();
        return;
    }
    if (mWheelDevice != nullptr && mWheelDevice->IsConnected())
    {
        // The wheel computes its own forces from the car.
        mWheelDevice->UpdateForces(this);
        return;
    }
    ISimable *simable = GetSimable();
    const IInput *input = FindOn<IInput>(simable);
    IVehicle *vehicle = FindOn<IVehicle>(simable);
    const IEngine *engine = FindOn<IEngine>(simable);
    const ITransmission *transmission = FindOn<ITransmission>(simable);
    if (input == nullptr || vehicle == nullptr || FindOn<ISuspension>(simable) == nullptr || engine == nullptr ||
        transmission == nullptr)
        return;
    mFFB->ResumeEffects();
    mFFB->BeginUpdate();
    UpdateWheelEffects(simable, vehicle);
    const float range = engine->GetRedline() - engine->GetMinRPM();
    float rpm = 0.0f;
    if (range > 0.0f)
        rpm = std::fmin(std::fmax((engine->GetRPM() - engine->GetMinRPM()) / range, 0.0f), 1.0f);
    mFFB->UpdateRPM(rpm, 0.0f, input->GetControls().fGas);
    mFFB->UpdateShiftPotential(transmission->GetShiftPotential());
    if (engine->HasNOS())
        mFFB->UpdateNOS(engine->IsNOSEngaged(), engine->GetNOSCapacity());
    IEngineDamage *damage = FindOn<IEngineDamage>(simable);
    if (damage != nullptr)
        mFFB->UpdateEngineBlown(damage->IsBlown() || damage->IsSabotaged());
    else
        mFFB->UpdateShifting(transmission->IsGearChanging() && vehicle->GetSpeed() > 0.1f);
    mFFB->EndUpdate();
}

void LocalPlayer::UpdateWheelEffects(ISimable *simable, IVehicle *vehicle)
{
    const ISuspension *suspension = FindOn<ISuspension>(simable);
    const ISpikeable *spikes = FindOn<ISpikeable>(simable);
    const SimSurface dirt(kDirtSurface);
    for (unsigned int i = 0; i < suspension->GetNumWheels(); ++i)
    {
        const bool damaged = spikes != nullptr && spikes->GetTireDamage(i) != TIRE_DAMAGE_NONE;
        const SimSurface *surface = &SimSurface::kNull;
        if (suspension->IsWheelOnGround(i))
            surface = damaged ? &dirt : &suspension->GetWheelRoadSurface(i);
        const bool front = i < 2;
        mFFB->UpdateTireSlip(front, *surface, std::fabs(suspension->GetWheelSlip(i)));
        mFFB->UpdateTireSkid(front, *surface, std::fabs(suspension->GetWheelSkid(i)));
        mFFB->UpdateRoadNoise(front, *surface, vehicle->GetAbsoluteSpeed());
    }
}

void LocalPlayer::OnCollision(const Sim::Collision::Info &info)
{
    ISimable *first = ISimable::FindInstance(info.objA);
    if (first == nullptr || mFFB == nullptr)
        return;
    const PlayerSettings *settings = GetSettings();
    if (settings == nullptr || !settings->Rumble || !bRumbleEnabled)
        return;
    // The device takes whether the player's car is object B; a car that is not A is B, since only
    // the player's own car's collisions reach here.
    const bool own = UTL::COM::ComparePtr(first, GetSimable());
    mFFB->ReportCollision(info, !own);
}
