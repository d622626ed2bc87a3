/*
 * Runs a driving session from loading to play. While the simulation initialises, OnManageState
 * polls IsStateDone, steps mState forward by one and lets OnBeginState start the work of the new
 * state: players, cars, asset commits, activities. After that CanSimulate chooses between active
 * and idle, and OnManageTime sets the time scale, also leaving its step in mLastStep for the
 * queued pursuit's wait. Cars are described in a CarBuilder, filled from the SkipFE settings, the
 * startup race or the front end's profile, and turned into vehicles by MakeCar.
 */
#include "gameplay/game_modes.h"

#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/track_cop_camera_mover_entry.h"
#include "cars/fe_preset_cars.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/hud_list_entry.h"
#include "main/config_item.h"
#include "menus/in_game_screens_entry.h"
#include "menus/loading_tips_entry.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/icop_mgr.h"
#include "profile/fe_database_entry.h"
#include "render/eview.h"
#include "sim/ientity.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_streamer.h"
#include "track/world_start_location.h"
#include "ui/fe_manager.h"
#include "vehicle/iaudible.h"
#include "vehicle/irenderable.h"
#include "vehicle/upgrades.h"
#include "world/wcollision_mgr.h"
#include "world/wworld.h"

#include <algorithm>

// Any value but 1 is returned by OnManageTime as the scale, ahead of camera, cut-scene, breaker
// and split-screen handling.
float Tweak_GameSpeed = 1.0f;

namespace
{
// Gives null both for a null object and for one without the interface, so a result such as
// MakeCar's can be passed in unchecked.
template <typename T>
T *Query(const UTL::COM::IUnknown *object)
{
    T *out = nullptr;
    if (object == nullptr || !object->QueryInterface(&out))
        return nullptr;
    return out;
}

// Null when there is no race database or no startup race; the queued pursuit and the SkipFE setup
// both take null to mean free roam.
GRaceParameters *StartupRace()
{
    return GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
}

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

Physics::Info::Performance AllRatings(float value)
{
    return Physics::Info::Performance(value, value, value);
}

bool IsSplitScreen()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
}

// Constructed during static initialisation, each pairs a hashed name with its Construct function;
// nothing else in this file refers to them.
Sim::IActivity::Prototype gQuickGamePrototype(UCrc32("QuickGame"), &QuickGame::Construct);
Sim::IActivity::Prototype gCareerGamePrototype(UCrc32("CareerGame"), &CareerGame::Construct);
} // namespace

// ---- CarBuilder ----

CarBuilder::CarBuilder()
    : Key(0), Flags(VPF_SPOOL_RESOURCES | VPF_SNAP_TO_GROUND | VPF_COMPUTE_PERFORMANCE), Customization(nullptr),
      Performance(nullptr), mCustomization(), mPerformance()
{
    // The record holds defaults, but Customization stays null until a chooser fills the record, so
    // a car picked by key alone is made without customisation.
    mCustomization.Default();
}

// Key must be set first, since the attributes are looked up from it. On success Performance points
// at the builder's own member and is good only while the builder lives; on failure it is null and
// the car is made without requested ratings.
bool CarBuilder::Match(const Physics::Info::Performance &p)
{
    Attrib::Gen::pvehicle attributes(Key);
    if (attributes.IsValid() && Physics::Upgrades::MatchPerformance(attributes, p))
    {
        mPerformance = p;
        Performance = &mPerformance;
        return true;
    }
    Performance = nullptr;
    return false;
}

// ---- Life ----

Sim::IActivity *QuickGame::Construct(Sim::Param)
{
    return new QuickGame();
}

Sim::IActivity *CareerGame::Construct(Sim::Param)
{
    return new CareerGame();
}

void *QuickGame::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "QuickGame");
}

// The sized form of delete is needed because Free takes the byte count and tag that Alloc was
// given.
void QuickGame::operator delete(void *object, std::size_t size)
{
    gFastMem.Free(object, static_cast<unsigned>(size), "QuickGame");
}

// OnBeginState is not called for the first state, RACESTATE_LOADING_WORLD, so the constructor
// itself starts the streaming that this state waits for.
QuickGame::QuickGame()
    : Sim::Activity(4), Sim::ITimeManager(this), Sim::IStateManager(this), IVehicleCache(this), IGameState(this),
      mUpdateTask(nullptr), mInGameBreaker(false), mStartLocation{0.0f, 0.0f, 0.0f}, mStartDirection{0.0f, 0.0f, 1.0f},
      mState(RACESTATE_LOADING_WORLD), mLastStep(0.0f), mPursuitWait(0.0f)
{
    mUpdateTask = Sim::AddTask(UCrc32("WorldUpdate"), 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mUpdateTask, "QuickGame");
    // Has to come before SetStream below and before CreateCars, as both work from mStartLocation.
    World_DEBUGStartLocation(mStartLocation, mStartDirection);
    const GRaceParameters *race = StartupRace();
    const char *intro = race != nullptr ? race->GetIntroNIS() : nullptr;
    // The intro cut-scene places the world itself; streaming waits for it.
    if (intro != nullptr && intro[0] != '\0')
        TheTrackStreamer.DisableZoneSwitching();
    else
        Sim::SetStream(mStartLocation, false);
}

QuickGame::~QuickGame()
{
    Sim::RemoveTask(mUpdateTask, this);
}

bool QuickGame::OnTask(HSIMTASK__ *task, float)
{
    // The task does no work here; the call only claims its own handle. The null test keeps a null
    // task from matching a null mUpdateTask.
    return task != nullptr && task == mUpdateTask;
}

eVehicleCacheResult QuickGame::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *) const
{
    // The player's simable and the vehicle may be different interface pointers to one object,
    // hence ComparePtr rather than a plain pointer comparison.
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
        if (UTL::COM::ComparePtr(player->GetSimable(), vehicle))
            return VCR_WANT;
    return VCR_DONTCARE;
}

// ---- Loading steps ----

Sim::State QuickGame::OnManageState(Sim::State state)
{
    // Loading is over once either the simulation or mState has passed it. This relies on
    // RACESTATE_LOADING_NIS being the last loading value in the enum.
    if (state > Sim::STATE_INITIALIZING || mState > RACESTATE_LOADING_NIS)
        return CanSimulate() ? Sim::STATE_ACTIVE : Sim::STATE_IDLE;
    if (IsStateDone())
    {
        // The enum's order is the loading order. At most one state is passed per call, and
        // OnBeginState runs once for the new state before IsStateDone is asked about it. Leaving
        // the last loading state still returns STATE_INITIALIZING; the next call takes the branch
        // above.
        mState = static_cast<eState>(mState + 1);
        OnBeginState();
    }
    return Sim::STATE_INITIALIZING;
}

void QuickGame::OnBeginState()
{
    switch (mState)
    {
    case RACESTATE_LOADING_PLAYERS:
        // The order matters: the SkipFE options may replace the startup race and RaceMode that the
        // car choice reads, and the players must exist before CreateCars looks them up to attach
        // their cars.
        HandleSkipFEOptions();
        CreatePlayers();
        CreateCars(mStartLocation);
        break;
    case RACESTATE_LOADING_PLAYER_AUDIO:
    case RACESTATE_LOADING_OPPONENT_AUDIO:
        // No pointer to the event is kept, so this class never deletes it. Completion is seen only
        // by polling in IsStateDone.
        new ECommitAudioAssets();
        break;
    case RACESTATE_LOADING_PLAYER_MODELS:
    case RACESTATE_LOADING_OPPONENT_MODELS:
        new ECommitRenderAssets();
        break;
    case RACESTATE_LOADING_ACTIVITIES:
        // IsStateDone has no case for this state, so it ends at the next poll without waiting for
        // these activities.
        for (const char *name : {"AvoidableManager", "AICopManager", "AITrafficManager", "AIParkedCarSpawner",
                                 "PathFinder", "GameplayActivity", "Gps", "NISListenerActivity"})
            Sim::IActivity::CreateInstance(UCrc32(name), Sim::Param());
        break;
    default:
        break;
    }
}

// A vehicle without the queried interface counts as ready, and so does an empty player list;
// otherwise a car with nothing to load would hold up loading for good.
bool QuickGame::ArePlayerCarsReady(bool audio) const
{
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        if (audio)
        {
            const IAudible *audible = Query<IAudible>(vehicle);
            if (audible != nullptr && !audible->IsAudible())
                return false;
        }
        else
        {
            const IRenderable *renderable = Query<IRenderable>(vehicle);
            if (renderable != nullptr && !renderable->IsRenderable())
                return false;
        }
    }
    return true;
}

bool QuickGame::IsStateDone()
{
    GRaceStatus *status = GRaceStatus::Get();
    switch (mState)
    {
    case RACESTATE_LOADING_WORLD:
        return !TheTrackStreamer.IsLoadingInProgress();
    case RACESTATE_LOADING_PLAYER_AUDIO:
        return ArePlayerCarsReady(true);
    case RACESTATE_LOADING_PLAYER_MODELS:
        return ArePlayerCarsReady(false);
    case RACESTATE_LOADING_UI:
        for (const IHud *hud : TheHuds)
            if (hud != nullptr && !hud->AreResourcesLoaded())
                return false;
        return true;
    case RACESTATE_LOADING_OPPONENT_AUDIO:
        return status == nullptr || !status->IsAudioLoading();
    case RACESTATE_LOADING_OPPONENT_MODELS:
        // The pursuit is not polled until the models are in, so its timeout does not run down
        // while they load.
        if (status != nullptr && status->IsModelsLoading())
            return false;
        return IsQueuedPursuitDone();
    case RACESTATE_LOADING_WAIT_FOR_USER_INPUT:
        if (LoadingTips::mDoneShowingLoadingTips)
            return true;
        // Set again on each poll; the state ends only when mDoneShowingLoadingTips turns true,
        // which this class never sets.
        LoadingTips::mDoneLoading = true;
        return false;
    case RACESTATE_LOADING_NIS:
        return !INIS::Exists() || INIS::Get()->IsLoaded();
    default:
        // States with no condition of their own, such as player creation, finish at the first poll
        // after OnBeginState has done their work.
        return true;
    }
}

// A free-roam pursuit queued before the load starts once a cop has joined it. The wait is bounded:
// with cops disabled or unable to spawn no cop ever joins, and the load would never finish.
bool QuickGame::IsQueuedPursuitDone()
{
    GManager *gameplay = GManager::Get();
    if (StartupRace() != nullptr || gameplay == nullptr || !gameplay->GetStartFreeRoamPursuit())
        return true;
    ICopMgr *cops = ICopMgr::Get();
    if (cops != nullptr)
    {
        // Repeated on each poll until the wait ends. The cast drops the fraction, so a queued heat
        // of 2.7 asks for level 2.
        cops->LockoutCops(false);
        cops->PursueAtHeatLevel(static_cast<int>(gameplay->GetQueuedPursuitHeat()));
    }
    if (cops == nullptr || !cops->PlayerPursuitHasCop())
    {
        // Counts the step OnManageTime last recorded, not wall-clock time; while that step is 0
        // the wait does not advance. A missing cop manager also waits out the full timeout.
        mPursuitWait += mLastStep;
        if (mPursuitWait < kQueuedPursuitCopTimeout)
            return false;
        bReleasePrintf("QuickGame: no cop joined the queued pursuit in %.0f s, loading goes on without it\n",
                       static_cast<double>(kQueuedPursuitCopTimeout));
    }
    // Reached both when a cop has joined and when the wait has run out, so the request is dropped
    // either way.
    gameplay->QueueFreeRoamPursuit(0.0f);
    gameplay->ClearQueuedFreeRoamPursuit();
    return true;
}

// ---- Every frame ----

bool QuickGame::CanSimulate() const
{
    if (TrackCopCameraMover_IdleSim() || InGameAnyMovieScreen::IsPlaying())
        return false;
    // A cut-scene stops the simulation while it loads or plays a movie; at other times the world
    // keeps running under it.
    if (INIS::Exists() && (!INIS::Get()->IsLoaded() || INIS::Get()->InMovie()))
        return false;
    if (GRaceStatus::Exists() && GRaceStatus::Get()->IsLoading())
        return false;
    if (GManager::Exists() && GManager::Get()->GetIsWarping())
        return false;
    return !(FEManager::Get() != nullptr && FEManager::Get()->ShouldPauseSimulation(true));
}

bool QuickGame::ShouldPauseInput()
{
    // Stricter than CanSimulate: input is held for as long as a cut-scene exists, even while the
    // simulation is active.
    return Sim::GetState() != Sim::STATE_ACTIVE || INIS::Exists();
}

float QuickGame::OnManageTime(float step, float scale)
{
    // Recorded ahead of the early returns, so the queued pursuit's timeout also advances under a
    // tweaked speed or in split screen.
    mLastStep = step;
    if (Tweak_GameSpeed != 1.0f)
        return Tweak_GameSpeed;
    float target = 1.0f;
    if (const Camera *camera = eGetView(EVIEW_PLAYER1)->GetCamera())
        target = camera->GetSimTimeMultiplier();
    // Split screen ignores both player 1's camera multiplier and the breaker, and leaves
    // mInGameBreaker as it was.
    if (IsSplitScreen())
        return 1.0f;
    float rate = 0.0f;
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    if (target < 1.0f)
    {
        // Camera slow motion outranks the breaker. The rate stays 0, so the scale jumps to the
        // target, and clearing the flag means no breaker ramp follows.
        target = std::max(target, kMinCameraScale);
        mInGameBreaker = false;
    }
    else if (INIS::Exists())
    {
        target = 1.0f;
        mInGameBreaker = false;
    }
    else if (player != nullptr && player->InGameBreaker())
    {
        mInGameBreaker = true;
        target = kBreakerScale;
        rate = kBreakerInRate;
    }
    else if (mInGameBreaker && scale < 1.0f)
    {
        // Stays in breaker until the scale is back to normal.
        target = 1.0f;
        // The player has left the breaker but mInGameBreaker is still set, so the scale climbs at
        // this rate. Without the flag it would snap straight to 1.
        rate = kBreakerOutRate;
    }
    else
    {
        target = 1.0f;
        mInGameBreaker = false;
    }
    if (scale == target)
        return scale;
    // A zero rate means an immediate change; only entering and leaving the breaker ramp.
    if (rate <= 0.0f)
        return target;
    // The clamp stops a long step from overshooting. Going up from 0.9 to 1 with rate * step at
    // 0.25, the sum 1.15 is cut to 1.
    if (scale >= target)
        return std::max(scale - rate * step, target);
    return std::min(scale + rate * step, target);
}

void QuickGame::RaceReset()
{
    // The call is a toggle, so it is made only when the breaker is on; otherwise it would switch
    // it on. Clearing the flag afterwards lets the scale return to 1 at once instead of ramping.
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    if (player != nullptr && player->InGameBreaker())
        player->ToggleGameBreaker();
    mInGameBreaker = false;
}

// ---- Players and cars ----

void QuickGame::HandleSkipFEOptions()
{
    // Free roam keeps its cops: the cop manager's switch is cleared as free roam begins.
    if (!SkipFE || StartupRace() != nullptr || SkipFERaceID[0] == '\0' || GRaceDatabase::mObj == nullptr)
        return;
    GRaceDatabase &races = *GRaceDatabase::mObj;
    GRaceParameters *race = races.GetRaceFromHash(Attrib::StringHash32(SkipFERaceID));
    if (race == nullptr)
        return;
    GRaceCustom *custom = races.AllocCustomRace(race);
    if (custom == nullptr)
        return;
    custom->SetReversed(SkipFETrackDirection == 1);
    // A race that does not loop gets one lap whatever SkipFENumLaps says.
    custom->SetNumLaps(custom->GetIsLoopingRace() ? SkipFENumLaps : 1);
    custom->SetTrafficDensity(SkipFEDisableTraffic ? 0 : SkipFETrafficDensity);
    // Clamped before the cast, because -1 would otherwise become 4294967295 opponents.
    custom->SetNumOpponents(static_cast<unsigned int>(std::max(SkipFENumAICars, 0)));
    custom->SetDifficulty(static_cast<GRace::Difficulty>(SkipFEDifficulty));
    // This option can only switch cops off; when it is unset, the custom race keeps its own
    // setting.
    if (SkipFEDisableCops)
        custom->SetCopsEnabled(false);
    // ChooseFrontEndCar and ChoosePlayer2Car later use RaceMode to pick the quick-race settings.
    if (FEDatabase != nullptr)
        FEDatabase->RaceMode = custom->GetRaceType();
    races.SetStartupRace(custom, GRace::kRaceContext_QuickRace);
    races.FreeCustomRace(custom);
}

void QuickGame::CreatePlayers()
{
    const int ports = 2;
    for (int i = 0; i < ports; ++i)
    {
        if (i == 1 && !IsSplitScreen())
            break;
        Sim::IEntity *entity = Sim::IEntity::CreateInstance(UCrc32("LocalPlayer"), Sim::Param());
        IPlayer *player = Query<IPlayer>(entity);
        if (player == nullptr)
            continue;
        // Without a front-end database the port is the player's index. Settings count from 0 but
        // render ports from 1, so the first player gets settings 0 and render port 1.
        player->SetControllerPort(FEDatabase != nullptr ? FEDatabase->PlayerJoyports[i] : i);
        player->SetSettings(i);
        player->SetRenderPort(i + 1);
    }
}

namespace
{
// The front end's car for player 1: the career's current car (with its heat), or in a quick race
// slot 0 of the current race type's selected car; each with its customisation record.
void ChooseFrontEndCar(CarBuilder &builder, float &heat)
{
    if (FEDatabase == nullptr)
        return;
    UserProfile &profile = *FEDatabase->GetUserProfile(0);
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    // The career's current car is also used when the mode is neither career nor quick race. Its
    // heat is read further down in career mode only.
    const unsigned int handle = FEDatabase->IsCareerMode() || !FEDatabase->IsQuickRaceMode()
                                    ? profile.TheCareerSettings.CurrentCar
                                    : FEDatabase->GetQuickRaceSettings(FEDatabase->RaceMode)->SelectedCar[0];
    const FECarRecord *car = stable.GetCarRecordByHandle(handle);
    if (car == nullptr)
        return;
    builder.Key = car->VehicleKey;
    if (const FECustomizationRecord *record = stable.GetCustomizationRecordByHandle(car->Customization))
    {
        builder.mCustomization = *record;
        builder.Customization = &builder.mCustomization;
    }
    if (!FEDatabase->IsCareerMode())
        return;
    // Heat never falls below 1: a stored 0.4 becomes 1, while 3.5 is kept.
    if (const FECareerRecord *record = stable.GetCareerRecordByHandle(car->CareerHandle))
        heat = std::max(1.0f, record->GetVehicleHeat());
}

// The SkipFE car comes first, then the startup race's preset, then the front end's choice. If none
// gives a car, Key stays 0 and heat keeps the caller's value.
void ChoosePlayer1Car(CarBuilder &builder, float &heat)
{
    const GRaceParameters *race = StartupRace();
    const char *carType = race != nullptr ? race->GetPlayerCarType() : nullptr;
    const PresetCar *preset =
        carType != nullptr && carType[0] != '\0' ? FindFEPresetCar(bStringHashUpper(carType)) : nullptr;
    if (SkipFE && SkipFEPlayerCar[0] != '\0')
    {
        builder.Key = Attrib::StringHash32(SkipFEPlayerCar);
        if (SkipFEPlayerPerformance > 0.0f)
            builder.Match(AllRatings(Clamp01(SkipFEPlayerPerformance)));
    }
    else if (preset != nullptr)
    {
        builder.Key = static_cast<unsigned int>(preset->VehicleKey);
        builder.Flags |= VPF_FORCE_NOS;
        builder.mCustomization.BecomePreset(preset);
        builder.Customization = &builder.mCustomization;
        // race cannot be null here, because a preset is found only through the race's car type.
        // Match has to follow the Key assignment.
        if (race->GetPlayerCarPerformance() > 0.0f)
            builder.Match(AllRatings(Clamp01(race->GetPlayerCarPerformance())));
    }
    if (builder.Key == 0)
        ChooseFrontEndCar(builder, heat);
}

// Player 2: SkipFEPlayer2Car, else slot 1 of the current race type's selected car in player 2's
// profile, else the car type and customisation kept when that profile was deleted.
void ChoosePlayer2Car(CarBuilder &builder)
{
    if (SkipFEPlayer2Car[0] != '\0')
    {
        builder.Key = Attrib::StringHash32(SkipFEPlayer2Car);
        return;
    }
    if (FEDatabase == nullptr)
        return;
    if (UserProfile *profile = FEDatabase->GetMultiplayerProfile(1))
    {
        FEPlayerCarDB &stable = profile->PlayersCarStable;
        const FECarRecord *car =
            stable.GetCarRecordByHandle(FEDatabase->GetQuickRaceSettings(FEDatabase->RaceMode)->SelectedCar[1]);
        // A handle with no car record falls through to the kept split-screen car type below
        // instead of giving up.
        if (car != nullptr)
        {
            builder.Key = car->VehicleKey;
            if (const FECustomizationRecord *record = stable.GetCustomizationRecordByHandle(car->Customization))
            {
                builder.mCustomization = *record;
                builder.Customization = &builder.mCustomization;
            }
            return;
        }
    }
    if (FEDatabase->SplitScreenCarType[0] != '\0')
    {
        builder.Key = Attrib::StringHash32(FEDatabase->SplitScreenCarType);
        if (FEDatabase->SplitScreenCustomization != nullptr)
        {
            builder.mCustomization = *FEDatabase->SplitScreenCustomization;
            builder.Customization = &builder.mCustomization;
        }
    }
}

// The parameters carry pointers into the builder, so it must stay alive during the call. May
// return null, in which case no player is attached.
ISimable *MakeCar(const CarBuilder &builder, const UMath::Vector3 &position, const UMath::Vector3 &direction,
                  IVehicleCache *cache, IPlayer *player)
{
    VehicleParams params(DRIVER_HUMAN, builder.Key, direction, position, builder.Customization, cache,
                         builder.Performance, builder.Flags);
    ISimable *car = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    if (car != nullptr && player != nullptr)
        car->Attach(player);
    return car;
}
} // namespace

void QuickGame::CreateCars(const UMath::Vector3 &startPos)
{
    UMath::Vector3 position = startPos;
    const UMath::Vector3 direction = mStartDirection;
    if (WWorld::Get() == nullptr || !WWorld::Get()->IsValid())
        position = UMath::Vector3{0.0f, 0.0f, 0.0f};
    float ground = 0.0f;
    // The car starts 1 unit above the ground found: a height of 12.5 gives y = 13.5. When no
    // ground is found, y stays as it was.
    if (WCollisionMgr(0, 3).GetWorldHeightAtPoint(position, ground, nullptr))
        position.y = ground + 1.0f;

    CarBuilder player1;
    float heat = 1.0f;
    ChoosePlayer1Car(player1, heat);
    CarBuilder player2;
    // Outside split screen player2.Key stays 0, and the test further down then makes no second
    // car.
    if (IsSplitScreen())
        ChoosePlayer2Car(player2);
    CarViewer::haveLoadedOnce = false;

    ISimable *car = MakeCar(player1, position, direction, this, IPlayer::First(PLAYER_LOCAL));
    if (IPerpetrator *perpetrator = Query<IPerpetrator>(car))
        perpetrator->SetHeat(heat);
    if (player2.Key != 0)
    {
        // The offset runs along the facing direction, so the second car stands ahead of the first:
        // facing (0, 0, 1) from z = 100 puts it at z = 105. The ground is not sampled again there;
        // the height follows from player 1's.
        const UMath::Vector3 beside = {position.x + direction.x * 5.0f, position.y + direction.y * 5.0f,
                                       position.z + direction.z * 5.0f};
        MakeCar(player2, beside, direction, this, IPlayer::Last(PLAYER_LOCAL));
    }
}
