// The race hooks: the field, the grid, the start and release of the cars, then checkpoint and lap
// times, knockouts, the finish and its rewards. They work on the race status and its racer
// records; a hook given no race status, a nil or foreign instance, or a simable that is no racer
// does nothing and gives its default.
#include "gameplay/lua_hooks_race.h"
#include "gameplay/lua_hooks.h"

#include "ai/ai_target.h"
#include "ai/gps.h"
#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/iracer.h"
#include "ai/itraffic_mgr.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/sound_control.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "hud/fade_screen.h"
#include "hud/fe_eng_hud.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/main_loop.h"
#include "main/region_load.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "profile/career_pursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_streamer.h"
#include "track/visual_treatment.h"
#include "ui/language.h"
#include "vehicle/performance_info.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const UCrc32 &GameplayPort()
{
    // Built on the first call and shared after that, so the port name is hashed once.
    static const UCrc32 port("Gameplay");
    return port;
}

GRaceStatus *Race()
{
    // Null when no race status exists. Hooks that already hold a record from RacerOf use the
    // result without a test, because RacerOf finds nothing unless there is a race.
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

template <typename T>
T *QueryOf(ISimable *simable)
{
    // A null simable and an interface the object lacks both end as null, so callers need one test
    // for the two.
    T *out = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&out))
        return nullptr;
    return out;
}

// The instance as the kind the hook expects; null for nil or another kind.
template <typename T>
T *As(GRuntimeInstance *instance)
{
    // The type must match exactly before the static cast, which does no checking of its own.
    return instance != nullptr && instance->GetType() == T::kType ? static_cast<T *>(instance) : nullptr;
}

// The record of a simable that is a racer (its number less one in index); null otherwise.
GRacerInfo *RacerOf(ISimable *simable, unsigned int *index = nullptr)
{
    GRaceStatus *race = Race();
    if (race == nullptr || simable == nullptr)
        return nullptr;
    // A linear search by object identity. The index is written only on a match, so a caller's
    // variable keeps its old value when nothing is found.
    for (unsigned int i = 0; i < race->GetRacerCount(); ++i)
        if (race->GetRacerInfo(i)->GetSimable() == simable)
        {
            if (index != nullptr)
                *index = i;
            return race->GetRacerInfo(i);
        }
    return nullptr;
}

IPlayer *FirstLocalPlayer()
{
    return IPlayer::First(PLAYER_LOCAL);
}

ISimable *FirstLocalSimable()
{
    IPlayer *player = FirstLocalPlayer();
    return player != nullptr ? player->GetSimable() : nullptr;
}

bool IsSplitScreen()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
}

// The racer's car when it is alive and a vehicle.
IVehicle *RacerVehicle(const GRacerInfo &racer)
{
    return QueryOf<IVehicle>(racer.GetSimable());
}

IGenericMessage *GenericMessageOf(ISimable *simable)
{
    // The chain runs from car to player to HUD to the HUD's message element. AI cars have no
    // player and stop at the first link, and a player whose HUD lacks the element also gives null.
    IPlayer *player = simable != nullptr ? simable->GetPlayer() : nullptr;
    IHud *hud = player != nullptr ? player->GetHud() : nullptr;
    UTL::COM::Object *elements = hud != nullptr ? hud->GetCOMObject() : nullptr;
    return elements != nullptr ? elements->Find<IGenericMessage>() : nullptr;
}

const void *Attribute(const Attrib::Instance &record, const char *name, unsigned int size, unsigned int index = 0)
{
    // The size must be that of the type the caller casts the result to. Index picks an entry of a
    // list attribute and stays 0 for single values.
    return Attrib::Gen::ReadAttribute(record, Attrib::StringToKey(name), index, size);
}
float FloatAttribute(const Attrib::Instance &record, const char *name)
{
    return *static_cast<const float *>(Attribute(record, name, sizeof(float)));
}
int IntAttribute(const Attrib::Instance &record, const char *name)
{
    return *static_cast<const int *>(Attribute(record, name, sizeof(int)));
}
uint32_t KeyAttribute(const Attrib::Instance &record, const char *name, unsigned int index = 0)
{
    return *static_cast<const uint32_t *>(Attribute(record, name, sizeof(uint32_t), index));
}
unsigned int ListLength(const Attrib::Instance &record, const char *name)
{
    return record.Get(Attrib::StringToKey(name)).GetLength();
}
const char *TextAttribute(const Attrib::Instance &record, const char *name)
{
    // Text is resolved through the manager, unlike the numeric readers above, so the result can be
    // null and callers test it before use.
    return GManager::Exists() ? GManager::Get()->ReadVaultText(record, Attrib::StringToKey(name)) : nullptr;
}

// The vehicle's place on the ground, for a car still alive.
void PlaceVehicle(IVehicle *vehicle, const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    if (vehicle != nullptr)
        vehicle->SetVehicleOnGround(position, direction);
}
} // namespace

// ---- Activities ----

void Activity_Run(GRuntimeInstance *activityInstance)
{
    GActivity *activity = As<GActivity>(activityInstance);
    if (activity == nullptr)
        return;
    // A race whose vaults cannot be loaded has no objects to run with.
    if (GRaceDatabase::mObj != nullptr)
        if (GRaceParameters *race = GRaceDatabase::mObj->GetRaceFromActivity(activity))
            if (!race->BlockUntilLoaded())
                return;
    // Reset comes before every run, also for an activity that has run before.
    activity->Reset();
    activity->Run();
}

void Activity_Suspend(GRuntimeInstance *activityInstance)
{
    if (GActivity *activity = As<GActivity>(activityInstance))
        activity->Suspend();
}

// ---- The field ----

void Game_AddPlayer(IVehicle *player_vehicle)
{
    GRaceStatus *race = Race();
    ISimable *simable = player_vehicle != nullptr ? player_vehicle->GetSimable() : nullptr;
    // Only a car with a player behind it becomes a player's racer; AI opponents come in through
    // AddOpponents.
    if (race == nullptr || simable == nullptr || simable->GetPlayer() == nullptr)
        return;
    GRacerInfo *racer = race->AddSimablePlayer(simable);
    if (racer == nullptr)
        return;
    // The car is linked to its race record, just as PlaceOpponents does for the AI cars.
    if (IPerpetrator *perp = QueryOf<IPerpetrator>(simable))
        perp->SetRacerInfo(racer);
}

unsigned int Game_MaxUniqueOpponents()
{
    // Limits the different car models, not the number of opponents: PlaceOpponents goes round the
    // list, so five opponents would share two models.
    return 2;
}

// Fills the list with at most limit car keys and tells whether there are any. Keys are gathered by
// performance, reduced to cars marked as random opponents, shuffled and then cut to the limit.
bool Game_FindPerformanceCandidates(std::vector<uint32_t> &candidates, unsigned int limit,
                                    const Physics::Info::Performance &perf)
{
    candidates.clear();
    Physics::Info::Performance upper = perf;
    // Growing comes before clamping because the margin can lift a rating past 1, the top of the
    // range.
    upper.Grow(kOpponentPerfMargin);
    upper.Clamp(0.0f, 1.0f);
    const Physics::Info::Performance lower(0.0f, 0.0f, 0.0f);
    std::vector<uint32_t> keys;
    // The lower bound is zero in all three ratings, so slower cars qualify as well; only the upper
    // bound depends on the players.
    Physics::Info::FindPerformanceCandidates(lower, upper, keys);
    static const uint32_t kPVehicleClass = Attrib::StringToKey("pvehicle");
    static const uint32_t kRandomOpponentKey = Attrib::StringToKey("RandomOpponent");
    std::vector<uint32_t> kept;
    for (uint32_t key : keys)
    {
        const Attrib::Instance car(Attrib::FindCollection(kPVehicleClass, key), 0, nullptr);
        // The attribute is read only after the record proves valid. A key without a usable
        // collection is dropped like a car not marked for opponents.
        if (car.IsValid() &&
            *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(car, kRandomOpponentKey, 0, 4)) != 0)
            kept.push_back(key);
    }
    const int count = static_cast<int>(kept.size());
    // The whole pool is shuffled before the cut, so the limit does not keep picking the first cars
    // found. An empty pool never reaches the random draw.
    for (int i = 0; i < count; ++i)
    {
        const int j = bRandom(count);
        const uint32_t held = kept[i];
        kept[i] = kept[j];
        kept[j] = held;
    }
    for (unsigned int i = 0; i < kept.size() && i < limit; ++i)
        candidates.push_back(kept[i]);
    return !candidates.empty();
}

// Each call moves the navigator one row further back, so successive calls with the same navigator
// give successive places. The caller alternates the sign of side to stagger the cars.
void Game_NextGridPlace(WRoadNav &nav, float side, UMath::Vector3 &position, UMath::Vector3 &direction)
{
    // The navigator faces back from the start; it walks on that way.
    const UMath::Vector3 back = nav.GetForwardVector();
    // Moves by the row spacing first, so even the first place lies behind the start and not on it.
    nav.IncNavPosition(kGridSpacing, back, 0.0f);
    // Turned round, because the navigator looks away from the start while the cars must face it.
    const UMath::Vector3 ahead = {-nav.GetForwardVector().x, -nav.GetForwardVector().y, -nav.GetForwardVector().z};
    UMath::Vector3 forward;
    VU0_v3unit(ahead, forward);
    // up x forward, with up (0, 1, 0): the right of the road line.
    const UMath::Vector3 right = {forward.z, 0.0f, -forward.x};
    // A positive side moves the car to the right. With forward (0, 0, 1), right is (1, 0, 0), so a
    // side of 2 shifts the place by 2 along x.
    VU0_v3scaleadd(right, side, nav.GetPosition(), position);
    direction = forward;
}

namespace
{
// Adds the opponents of a single-player race; gives the career's performance floor.
float AddOpponents(GRaceStatus &race)
{
    float floor = 0.0f;
    GRaceParameters *parms = race.GetRaceParameters();
    // Split-screen, online and tollbooth races add no opponents and leave the floor at 0, so the
    // players' own cars alone decide the performance wanted.
    if (parms == nullptr || Sim::GetUserMode() != Sim::USER_SINGLE || race.IsTollboothRace())
        return floor;
    // Racers beyond the first already take opponents' places: with 5 opponents wanted, a field of
    // one racer gets 5 more and a field of two gets 4.
    const int n = static_cast<int>(parms->GetNumOpponents()) - (static_cast<int>(race.GetRacerCount()) - 1);
    for (int i = 0; i < n; ++i)
    {
        GCharacter *character = parms->GetOpponentChar(static_cast<unsigned int>(i));
        // A race naming a character the vault lacks gets no blank racer for it.
        if (character == nullptr || race.AddRacer(character) == nullptr)
            continue;
        if (race.GetRaceContext() == GRace::kRaceContext_Career)
        {
            const float minimum = FloatAttribute(*character, "MinimumAIPerformance");
            // Keeps the highest minimum among the career opponents, so the most demanding one sets
            // the floor for the whole field.
            floor = minimum > floor ? minimum : floor;
        }
    }
    return floor;
}

Physics::Info::Performance WantedPerformance(float floor)
{
    // Starts at the floor in all three ratings and is then raised by the players' cars.
    Physics::Info::Performance wanted(floor, floor, floor);
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        Physics::Info::Performance own;
        own.Default();
        // A car that cannot report its performance is left out, so its default figures do not
        // count.
        if (vehicle->GetPerformance(own))
            wanted.Maximize(own);
    }
    return wanted;
}

// A forced start of a character: the start collection's place; false when none is named or when
// an earlier car already took that place. A custom race with more opponents than its list pads the
// list by repeating it, so one character (and its start) can come twice; the second car goes onto
// the grid instead of into the first one.
bool ForcedStart(const GCharacter &character, std::vector<uint32_t> &taken, UMath::Vector3 &position,
                 UMath::Vector3 &direction)
{
    const uint32_t key = KeyAttribute(character, "ForceStartPosition");
    // Key 0 means no forced start. A key already taken is refused too, and the caller then uses
    // the grid.
    if (key == 0 || std::find(taken.begin(), taken.end(), key) != taken.end())
        return false;
    taken.push_back(key);
    const Attrib::Gen::gameplay start(key);
    // The stored position is three floats, 12 bytes. Both it and the rotation are converted from
    // their stored form before a car can be placed with them.
    const UMath::Vector3 stored = *static_cast<const UMath::Vector3 *>(Attribute(start, "Position", 12));
    position = GTriggerMath::ToRuntime(stored);
    direction = GTriggerMath::DirectionFromRotation(FloatAttribute(start, "Rotation"));
    return true;
}

// Places every AI racer behind the start and gives it its car.
void PlaceOpponents(GRaceStatus &race, const GMarker &start, const std::vector<uint32_t> &cars)
{
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    const UMath::Vector3 &d = start.GetDirection();
    // The navigator starts at the marker but faces the opposite way, as Game_NextGridPlace
    // expects.
    nav.InitAtPoint(start.GetPosition(), {-d.x, -d.y, -d.z}, false, 1.0f);
    float side = kGridSideOffset;
    unsigned int nextCar = 0;
    std::vector<uint32_t> takenStarts;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        GRacerInfo &racer = *race.GetRacerInfo(i);
        GCharacter *character = racer.GetGameCharacter();
        // Racers without a character are not placed here and use up neither a grid place nor a car
        // key.
        if (character == nullptr)
            continue;
        UMath::Vector3 position, direction;
        // A forced start leaves the navigator where it is, so the row it would have taken goes to
        // the next car on the grid.
        if (!ForcedStart(*character, takenStarts, position, direction))
            Game_NextGridPlace(nav, side, position, direction);
        // The side changes after every character, including one with a forced start.
        side = -side;
        uint32_t key = 0;
        // Keys are handed out in turn and start over at the end: with two keys the third opponent
        // gets the first again. An empty list passes key 0 on to CreateVehicle.
        if (!cars.empty())
            key = cars[nextCar++ % cars.size()];
        IVehicle *vehicle = racer.CreateVehicle(key);
        if (vehicle == nullptr)
            continue;
        vehicle->SetVehicleOnGround(position, direction);
        if (IPerpetrator *perp = QueryOf<IPerpetrator>(vehicle->GetSimable()))
            perp->SetRacerInfo(&racer);
    }
}
} // namespace

// Builds the field from nothing: old state is cleared, players are added, then opponents, and only
// then are cars chosen and placed, because the choice depends on both groups.
void Game_InitRacers(GRuntimeInstance *startMarker)
{
    GRaceStatus *race = Race();
    GMarker *start = As<GMarker>(startMarker);
    // The grid needs its start; a nil or foreign instance builds no field.
    if (race == nullptr || start == nullptr)
        return;
    // The old records go before the players are added again; otherwise the new field would be
    // appended to the last one.
    race->ClearRacers();
    race->SyncronizeAdaptiveBonus();
    if (GManager::Exists())
        GManager::Get()->ClearStockCars();
    if (WRoadNetwork::Exists())
        WRoadNetwork::Get().ResetShortcuts();
    if (ICopMgr::Exists())
        ICopMgr::Get()->ResetCopsForRestart(true);
    if (ITrafficMgr::Exists())
        ITrafficMgr::Get()->FlushAllTraffic(true);
    // Players come first because AddOpponents subtracts the racers already present, and because
    // they then hold the lowest racer numbers.
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
        Game_AddPlayer(vehicle);

    const float floor = AddOpponents(*race);
    // The cache stays locked from the choice of cars until the last one is created. No return may
    // be put between this call and the unlocking one.
    race->LockVehicleCache(true);
    std::vector<uint32_t> cars;
    Game_FindPerformanceCandidates(cars, Game_MaxUniqueOpponents(), WantedPerformance(floor));
    PlaceOpponents(*race, *start, cars);
    race->LockVehicleCache(false);

    GRaceParameters *parms = race->GetRaceParameters();
    if (GManager::Exists() && parms != nullptr)
    {
        GManager::Get()->PreloadStockCarsForActivity(parms->GetActivity());
        const char *copCar =
            parms->GetGameplayObj() != nullptr ? TextAttribute(*parms->GetGameplayObj(), "CopSpawnType") : nullptr;
        // A missing text and an empty one both mean that no cop car is reserved.
        if (copCar != nullptr && *copCar != '\0')
            GManager::Get()->ReserveStockCar(copCar);
    }
    if (race->GetRaceContext() == GRace::kRaceContext_Career)
    {
        new ECommitAudioAssets();
        new ECommitRenderAssets();
    }
    // Local players go without a HUD once the field has been built.
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
        player->SetHud(PHT_NONE);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->StartNewGamePlay();
}

// ---- Start positions ----

void Game_SetPlayerStartPosition(GRuntimeInstance *startMarker)
{
    GRaceStatus *race = Race();
    UMath::Vector3 position, direction;
    // Any instance that has a position and a direction will do here; unlike
    // Game_WarpPlayerToTrigger, this hook does not insist on a marker.
    if (race == nullptr || startMarker == nullptr || !startMarker->GetPosition(position) ||
        !startMarker->GetDirection(direction))
        return;
    if (GRacerInfo *racer = race->GetRacerInfo(FirstLocalSimable()))
        racer->ForceStartPosition(position, direction);
}

void Game_WarpPlayerToTrigger(GRuntimeInstance *startMarker)
{
    // The wait below runs reduced frames, whose deliveries may run scripts that warp again; a
    // warp asked for inside that wait is dropped rather than nesting another wait.
    static bool sWaiting = false;
    GMarker *marker = As<GMarker>(startMarker);
    if (marker == nullptr || sWaiting)
        return;
    TheTrackStreamer.EnableZoneSwitching();
    // Streaming is pointed at the marker before the loading test, so the test covers the
    // destination and not only the place the car is leaving.
    Sim::SetStream(marker->GetPosition(), false);
    if (TheTrackStreamer.IsLoadingInProgress())
    {
        // The screen fades only when there is something to wait for; a destination already loaded
        // is entered without a fade.
        new EFadeScreenOn(false);
        sWaiting = true;
        // The car is placed after this loop ends. Placing it earlier could put it on road that has
        // not been loaded yet.
        while (TheTrackStreamer.IsLoadingInProgress())
            MiniMainLoop();
        sWaiting = false;
    }
    // In split screen the marker only steers the streaming; the cars go to the start given by the
    // race parameters.
    if (IsSplitScreen())
        Game_SetSplitGrid();
    else
        PlaceVehicle(QueryOf<IVehicle>(FirstLocalSimable()), marker->GetPosition(), marker->GetDirection());
}

namespace
{
// Counts the lanes the navigator can step to on one side.
int CountLanes(WRoadNav &nav, int step)
{
    int count = 0;
    // Stops at the first refused step or after 8. It leaves the navigator on the last lane it
    // reached, so the caller must place it again before using it.
    while (count < 8 && nav.IncLane(step))
        ++count;
    return count;
}

void PlaceGridNav(WRoadNav &nav, const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    nav.InitAtPoint(position, direction, false, 1.0f);
    nav.SnapToSelectableLane();
}
} // namespace

// Puts the two split-screen cars side by side around the race's start line. The lanes on each side
// are counted first, then each car steps away from the start lane according to whether the total
// is odd or even.
void Game_SetSplitGrid()
{
    GRaceStatus *race = Race();
    GRaceParameters *parms = race != nullptr ? race->GetRaceParameters() : nullptr;
    if (parms == nullptr)
        return;
    UMath::Vector3 position, direction;
    parms->GetStartPosition(position);
    parms->GetStartDirection(direction);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetPathType(WRoadNav::kPathPlayer);
    nav.SetLaneType(WRoadNav::kLaneStartingGrid);
    PlaceGridNav(nav, position, direction);
    const int left = CountLanes(nav, -1);
    // The count to the left has moved the navigator to the edge, so it goes back to the start
    // before counting to the right.
    PlaceGridNav(nav, position, direction);
    const int right = CountLanes(nav, 1);
    // The start lane itself makes the extra 1: one lane on the left and one on the right give 3,
    // an odd total.
    const bool odd = ((left + right + 1) & 1) != 0;
    for (unsigned int i = 0; i < 2; ++i)
    {
        GRacerInfo *racer = race->GetRacerInfo(i);
        ISimable *simable = racer != nullptr ? racer->GetSimable() : nullptr;
        IVehicle *vehicle = QueryOf<IVehicle>(simable);
        if (vehicle == nullptr || simable->GetRigidBody() == nullptr)
            continue;
        // Each car begins from the start lane again, because the previous one may have moved the
        // navigator.
        PlaceGridNav(nav, position, direction);
        UMath::Vector3 d;
        VU0_v3unit(nav.GetForwardVector(), d);
        // With 3 lanes and one on each side, the first car steps left and the second right,
        // leaving the middle free. With an even total only one car steps, towards the side that
        // has more lanes: one on the left and none on the right moves the first car only.
        if (i == 0 && (odd ? left > 0 : left > right))
            nav.IncLane(-1);
        if (i == 1 && (odd || left < right))
        {
            nav.IncLane(1);
            // When the start lane is the leftmost of an odd number, the first car cannot step left
            // and stays; the second takes a further step so that a lane still lies between them.
            if (odd && left == 0)
                nav.IncLane(1);
        }
        UMath::Vector3 place;
        // The car is set back along its heading by its own z dimension, so the distance depends on
        // the car.
        VU0_v3scaleadd(d, -simable->GetRigidBody()->GetDimension().z, nav.GetPosition(), place);
        vehicle->SetVehicleOnGround(place, d);
        racer->ForceStartPosition(place, d);
    }
}

void Game_SaveStartPositions()
{
    GRaceStatus *race = Race();
    // The race is tested in the loop condition, so without one the loop does not run. Other hooks
    // below use the same form.
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
        race->GetRacerInfo(i)->SaveStartPosition();
}

// Clears the results of one run but touches neither the car, the character nor the start position,
// so a restart keeps the same field. A new result field in the record needs its reset added here.
void Game_ResetRacerStats(GRacerInfo &r)
{
    r.mRanking = r.mAiRanking = 0;
    r.mPctRaceComplete = 0.0f;
    r.mKnockedOut = r.mTotalled = r.mEngineBlown = r.mBusted = r.mOutOfTime = false;
    r.mChallengeComplete = r.mFinishedRacing = r.mCameraDetached = false;
    r.mPctLapComplete = 0.0f;
    r.mLapsCompleted = r.mCheckpointsHitThisLap = r.mTollboothsCrossed = 0;
    for (float &t : r.mTimeRemainingToBooth)
        t = 0.0f;
    r.mSpeedTrapsCrossed = 0;
    for (int i = 0; i < GRacerInfo::kMaxSpeedTraps; ++i)
    {
        r.mSpeedTrapSpeed[i] = 0.0f;
        // An unset trap position is -1, unlike the rankings, which are cleared to 0.
        r.mSpeedTrapPosition[i] = -1;
    }
    r.mDistToNextCheckpoint = r.mDistanceDriven = r.mTopSpeed = r.mFinishingSpeed = 0.0f;
    r.mPoundsNOSUsed = r.mTimeCrossedLastCheck = r.mTotalUpdateTime = 0.0f;
    r.mNumPerfectShifts = r.mNumTrafficCarsHit = 0;
    r.mSpeedBreakerTime = r.mPointTotal = r.mZeroToSixtyTime = r.mQuarterMileTime = 0.0f;
    for (int i = 0; i < GRacerInfo::kNumSplits; ++i)
    {
        r.mSplitTimes[i] = 0.0f;
        r.mSplitRankings[i] = 0;
    }
    for (GTimer *timer : {&r.mRaceTimer, &r.mLapTimer, &r.mCheckTimer})
    {
        // The timers end up stopped at 0; they are not started again here.
        timer->Stop();
        timer->Reset(0.0f);
    }
    r.mDNF = false;
    r.mFinishProjected = false;
}

void Game_RestoreStartPositions()
{
    // Traffic is flushed before the cars go back to their starts, with false where Game_InitRacers
    // passes true.
    if (ITrafficMgr::Exists())
        ITrafficMgr::Get()->FlushAllTraffic(false);
    GRaceStatus *race = Race();
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
    {
        GRacerInfo &racer = *race->GetRacerInfo(i);
        racer.RestoreStartPosition();
        Game_ResetRacerStats(racer);
    }
}

void Game_SetRacerLapsLeft(int racerLuaIndex, int)
{
    // Kept as the scripts know it: the racer is looked up and nothing changes.
    GRaceStatus *race = Race();
    if (race != nullptr && racerLuaIndex >= 1)
        (void)race->GetRacerInfo(static_cast<unsigned int>(racerLuaIndex - 1));
}

// ---- The start ----

void Game_SetRaceActivity(GRuntimeInstance *raceActivity)
{
    GRaceStatus *race = Race();
    GActivity *activity = As<GActivity>(raceActivity);
    if (race != nullptr && activity != nullptr)
        race->SetRaceActivity(activity);
}

namespace
{
// The neutral event ID of the demo race that redoes the world's topology as it starts.
constexpr const char *kDemoEventID = "demo.race";

void SetRaceTraffic(GRaceStatus &race, const GRaceParameters &parms, const GActivity &activity)
{
    int density = parms.GetTrafficDensity();
    const int forced = IntAttribute(activity, "ForceTrafficDensity");
    // A forced density counts only above 0: with 30 from the race and 50 forced the result is 50,
    // and with 0 forced it stays 30. A drag race gets 0 in either case.
    if (forced > 0)
        density = forced;
    race.SetTrafficDensity(race.IsDragRace() ? 0 : density);
    const char *pattern = parms.GetTrafficPattern();
    // A race without a pattern clears the setting, so the pattern of an earlier race does not
    // carry over.
    if (pattern != nullptr && *pattern != '\0')
        race.SetTrafficPattern(Attrib::StringToLowerCaseKey(pattern));
    else
        race.ClearTrafficPattern();
}

void StartRacers(GRaceStatus &race, const GActivity &activity)
{
    // The forced heat is a floor, not a fixed value: with 2 forced, a car at 1 rises to 2 and a
    // car at 3 keeps its 3.
    const float forcedHeat = static_cast<float>(IntAttribute(activity, "ForceHeatLevel"));
    const DriverStyle style = race.IsDragRace() ? STYLE_DRAG : STYLE_RACING;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        ISimable *simable = race.GetRacerInfo(i)->GetSimable();
        if (simable == nullptr)
            continue;
        if (IRacer *racer = QueryOf<IRacer>(simable))
            racer->StartRace(style);
        if (IPerpetrator *perp = QueryOf<IPerpetrator>(simable))
            perp->SetHeat(perp->GetHeat() > forcedHeat ? perp->GetHeat() : forcedHeat);
    }
}
} // namespace

// Puts the race status into racing mode, prepares the world and starts the drivers. It does not
// start the clocks, which is the job of Game_StartRaceTimers.
void Game_StartRace(GRuntimeInstance *raceActivity)
{
    GRaceStatus *race = Race();
    GActivity *activity = As<GActivity>(raceActivity);
    if (race == nullptr || activity == nullptr)
        return;
    FEngHud::bIsRestartingRace = false;
    race->SetRacing();
    if (GManager::Exists())
        GManager::Get()->UnspawnAllCharacters();
    FESoundControl(false, "Game_StartRace");
    GPS_Disengage();
    // Without race parameters the traffic settings stay as they were, and the rest of the start
    // still goes ahead.
    if (const GRaceParameters *parms = race->GetRaceParameters())
    {
        SetRaceTraffic(*race, *parms, *activity);
        const char *eventID = parms->GetEventID();
        if (eventID != nullptr && std::strcmp(eventID, kDemoEventID) == 0)
            RedoTopologyAndSceneryGroups();
    }
    race->EnableBarriers();
    new EResetProps();
    race->DetermineRaceLength();
    race->MakeCatchUpData();
    StartRacers(*race, *activity);
    // The fade is lifted only if one is up, for instance the one Game_WarpPlayerToTrigger raised
    // while loading.
    if (FadeScreen::IsFadeScreenOn())
        new EFadeScreenOff(0x0161A918);
}

void Game_StartRaceTimers()
{
    GRaceStatus *race = Race();
    if (race == nullptr)
        return;
    // The master timer starts along with every racer's record, including racers whose car is gone.
    race->StartMasterTimer();
    for (unsigned int i = 0; i < race->GetRacerCount(); ++i)
        race->GetRacerInfo(i)->StartRace();
}

void Game_NotifyCountdownDone()
{
    GRaceStatus *race = Race();
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
        if (IVehicle *vehicle = RacerVehicle(*race->GetRacerInfo(i)))
            vehicle->Launch();
}

// Sets staging on every car still alive. One engine message serves the whole field; it goes out
// even without a race, and not at all when staging ends.
void Game_SetAllStaging(bool staging)
{
    GRaceStatus *race = Race();
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
        if (IVehicle *vehicle = RacerVehicle(*race->GetRacerInfo(i)))
            vehicle->SetStaging(staging);
    // Posted on "AIRev" as the race start always has; the car sound takes its revs on "QRev".
    if (staging)
        MAIEngineRev(0u, 0xFFFFFFFFu, nullptr, 0u).Post(UCrc32("AIRev"));
}

// ---- Progress ----

void Game_NotifyCheckpointReached(ISimable *simable, int checkIndex)
{
    unsigned int index = 0;
    GRacerInfo *racer = RacerOf(simable, &index);
    // A negative checkpoint would become a huge index in the unsigned cast below, so it is refused
    // along with objects that are not racers.
    if (racer == nullptr || checkIndex < 0)
        return;
    // The time is filed before StartCheckpoint moves the racer on. The lap index is the number of
    // laps completed, so times of the first lap are stored under 0.
    Race()->SetCheckpointTime(static_cast<unsigned int>(racer->mLapsCompleted), static_cast<unsigned int>(checkIndex),
                              index, racer->mCheckTimer.GetTime());
    racer->StartCheckpoint(checkIndex);
}

namespace
{
// Knocks out every racer still behind once as many racers as survive the lap have completed it.
void ApplyKnockoutRule(GRaceStatus &race, int lap)
{
    const GRaceParameters *parms = race.GetRaceParameters();
    if (parms == nullptr || !race.IsKnockoutRace())
        return;
    // The field is the opponents plus one player. With 5 opponents and one knockout per lap, 5
    // racers survive lap 1 and 4 survive lap 2.
    const int survivors = static_cast<int>(parms->GetNumOpponents()) - lap * parms->GetKnockoutsPerLap() + 1;
    int completed = 0;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
        completed += race.GetRacerInfo(i)->mLapsCompleted >= lap ? 1 : 0;
    // An exact match makes the rule act at the moment the last surviving place is filled. In a
    // field of 6 it does nothing for the first four cars over the line on lap 1; the fifth
    // triggers it and the sixth is knocked out.
    if (completed != survivors)
        return;
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        GRacerInfo &racer = *race.GetRacerInfo(i);
        // Racers knocked out on earlier laps are also behind, and are skipped so they are not
        // reported twice.
        if (racer.mKnockedOut || racer.mLapsCompleted >= lap)
            continue;
        ISimable *simable = racer.GetSimable();
        // Game_KnockoutRacer marks the record, posts the message and updates the difficulty for a
        // living car; the other branch does what is left of that without one.
        if (simable != nullptr)
            Game_KnockoutRacer(simable);
        else
        {
            // A racer whose car is gone is still knocked out, with nothing to post.
            racer.KnockOut();
            race.UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerKOed, nullptr);
        }
        new EKnockoutRacer(&racer);
    }
}
} // namespace

void Game_NotifyLapFinished(ISimable *simable, int lapIndexOneBased)
{
    unsigned int index = 0;
    GRacerInfo *racer = RacerOf(simable, &index);
    if (racer == nullptr)
        return;
    GRaceStatus &race = *Race();
    // Stored under the laps completed so far, so it has to come before StartLap opens the next
    // lap.
    race.SetLapTime(static_cast<unsigned int>(racer->mLapsCompleted), index, racer->mLapTimer.GetTime());
    // The argument is the lap just finished, counted from 1, so finishing lap 1 starts lap 2.
    racer->StartLap(lapIndexOneBased + 1);
    race.CalculateRankings();
    // Comes after StartLap because the rule reads the completed laps of the whole field, this
    // racer's included.
    ApplyKnockoutRule(race, lapIndexOneBased);
}

void Game_KnockoutRacer(ISimable *simable)
{
    GRacerInfo *racer = RacerOf(simable);
    if (racer == nullptr)
        return;
    racer->KnockOut();
    ISimable *object = racer->GetSimable();
    if (object != nullptr)
    {
        MNotifyKnockedOut(object->GetInstanceHandle()).Post(GameplayPort());
        // Only AI cars are deactivated; a knocked-out player keeps a working car.
        if (!object->IsPlayer())
            if (IVehicle *vehicle = QueryOf<IVehicle>(object))
                vehicle->Deactivate();
    }
    Race()->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerKOed, object);
}

void Game_NotifyRacePlacement(GRuntimeInstance *raceActivity, ISimable *simable, int placing)
{
    // This hook only posts the placing. It does not look up the racer or change the ranking in its
    // record.
    if (simable == nullptr)
        return;
    MNotifyRacePlacement(GCollectionKey(raceActivity), simable->GetInstanceHandle(), placing).Post(GameplayPort());
}

// ---- Finish and rewards ----

namespace
{
// The first win of the race in this race status pays player k (0 or 1).
void PayWinner(GRaceStatus &race, int k)
{
    GRaceParameters *parms = race.GetRaceParameters();
    GRaceDatabase *db = GRaceDatabase::mObj;
    // The won mark lets one payment through per race status, so a second call for the same race
    // changes nothing.
    if (race.GetHasBeenWon() || parms == nullptr)
        return;
    race.SetHasBeenWon(true);
    // Read before FinishPlayer updates the race score. Read after it, a first win could already
    // look like a repeated one and lose its rewards.
    const bool wonBefore =
        db != nullptr && db->CheckRaceScoreFlags(parms->GetEventHash(), GRaceDatabase::kCompleted_ContextCareer);
    if (race.GetRaceContext() == GRace::kRaceContext_Career)
    {
        // Cash is paid for every career win, repeated ones included; the upgrades below and the
        // unlocking of races are for the first win only.
        if (FEDatabase != nullptr)
            FEDatabase->GetUserProfile(k)->TheCareerSettings.CurrentCash += static_cast<int>(parms->GetCashValue());
        const Attrib::Gen::gameplay *record = parms->GetGameplayObj();
        for (unsigned int i = 0; !wonBefore && record != nullptr && i < ListLength(*record, "RewardsForWinner"); ++i)
            new EAwardUpgrade(KeyAttribute(*record, "RewardsForWinner", i));
        AdjustStableHeat_EventWin(k);
        AdjustStableImpound_EventWin(k);
    }
    // This is outside the career test, so a win in another context also unlocks races, as long as
    // the career has not completed this one.
    if (!wonBefore && db != nullptr)
        db->UnlockRacesOf(*parms);
}

// The finish's stop of a player's car. A car its AI drives is not stood on its brakes at its line:
// it would stop dead in the racing line, where the racers still on their way arrive at full speed
// and pile into it. Its AI eases off and drives on past the line as a rival's does.
void StopAtFinish(GRacerInfo &racer, ISimable &object)
{
    // A car without the human AI interface counts as driven by its player and is stopped.
    const IHumanAI *human = QueryOf<IHumanAI>(&object);
    if (human == nullptr || !human->GetAiControl())
        racer.ForceStop();
}

// Uses the ranking that Game_NotifyRaceFinished has just calculated. Every place but first ends
// with the stop alone; first place goes on to the payment.
void FinishPlayer(GRaceStatus &race, GRacerInfo &racer, ISimable &object)
{
    IPlayer *player = object.GetPlayer();
    if (player == nullptr)
        return;
    // Each local split-screen player gets the message when finishing, provided the car got there
    // without a blown engine or being totalled.
    if (IsSplitScreen() && racer.GetIsHuman() && !racer.mEngineBlown && !racer.mTotalled && player->IsLocal())
        new EShowRaceOverMessage(player);
    const int k = player->GetSettingsIndex();
    if (racer.mRanking != 1)
    {
        StopAtFinish(racer, object);
        return;
    }
    // Only settings 0 and 1 have a profile to pay; a winner with any other index gets neither
    // rewards nor a score update.
    if (k == 0 || k == 1)
    {
        PayWinner(race, k);
        // Runs even when PayWinner returned early, since the score is kept apart from the payment.
        if (GRaceDatabase::mObj != nullptr)
            GRaceDatabase::mObj->UpdateRaceScore(true);
        if (GManager::Exists())
            GManager::Get()->RefreshEngageTriggerIcons();
    }
    // Outside split screen the winner's car is not stopped here.
    if (IsSplitScreen())
        StopAtFinish(racer, object);
}

void MarkChallenges(GRaceStatus &race)
{
    UserProfile *profile = FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
    GRaceParameters *parms = race.GetRaceParameters();
    if (profile == nullptr)
        return;
    const char *eventID = parms != nullptr ? parms->GetEventID() : nullptr;
    if (parms != nullptr && parms->GetIsPursuitRace() && eventID != nullptr && bStrICmp(eventID, "19.8.69") == 0)
        profile->TheCareerSettings.SpecialFlags |= CS_BEATEN_SPECIAL_CHALLENGE_EVENT;
    GRaceDatabase *db = GRaceDatabase::mObj;
    GRaceBin *series = db != nullptr ? db->GetBinNumber(19) : nullptr;
    if (series == nullptr)
        return;
    // The series flag needs every counted race completed, so the first one missing ends the
    // function with the flag untouched. Skipped entries count neither for nor against: with ten
    // races and two skipped, eight have to be complete.
    for (unsigned int i = 0; i < series->GetWorldRaceCount(); ++i)
    {
        const uint32_t hash = series->GetWorldRaceHash(i);
        const GRaceParameters *entry = db->GetRaceFromHash(hash);
        if (entry == nullptr || std::strcmp(entry->GetEventID(), "19.8.31") == 0 || entry->GetIsCollectorsEditionRace())
            continue;
        if (!db->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextQuickRace))
            return;
    }
    profile->TheCareerSettings.SpecialFlags |= CS_BEATEN_CHALLENGE_SERIES;
}
} // namespace

void Game_NotifyRaceFinished(ISimable *simable)
{
    // A nil object stands for the first local player here, whereas most hooks in this section
    // ignore it.
    if (simable == nullptr)
        simable = FirstLocalSimable();
    GRacerInfo *racer = RacerOf(simable);
    if (racer == nullptr)
        return;
    GRaceStatus &race = *Race();
    // The racer is finished and set to 100 percent before the ranking is calculated, so the
    // ranking already sees the result.
    racer->FinishRace();
    racer->mPctRaceComplete = 100.0f;
    race.CalculateRankings();
    // Comes after the ranking because the choice between paying and stopping depends on it.
    if (simable->IsPlayer())
        FinishPlayer(race, *racer, *simable);
    // The AI target is cleared for players' cars as well as rivals, provided the car has an AI
    // that holds one.
    if (IVehicle *vehicle = QueryOf<IVehicle>(simable))
        if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
            if (AITarget *target = ai->GetTarget())
                target->Clear();
    race.UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, simable);
    MarkChallenges(race);
}

namespace
{
// Takes the speed in m/s and shows it in the player's units: 50 m/s appears as +112 in miles per
// hour or +180 in km/h.
void ShowSpeedTrapPass(ISimable &simable, float speed)
{
    IGenericMessage *message = GenericMessageOf(&simable);
    if (message == nullptr)
        return;
    // Imperial units are also the choice when there is no front end database to ask.
    const bool imperial =
        FEDatabase == nullptr || FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SpeedoUnits == 0;
    const float shown = imperial ? speed * 2.23699f : speed * 3.6f;
    const char *unit = GetLocalizedString(imperial ? 0x8569AB44u : 0x8569A25Fu);
    char text[64];
    // The unit is localised text: it goes in as an argument, never as the format.
    bSNPrintf(text, sizeof(text), "+%0.0f %s", shown, unit != nullptr ? unit : "");
    message->RequestGenericMessage(text, false, 0x8AB83EDBu, bStringHash("SPEEDTRAP_FLASHER_ICON"), 0x609F6B15u,
                                   GenericMessage_Priority_3);
}
} // namespace

void Game_NotifySpeedTrapTriggered(GRuntimeInstance *trapActivity, GRuntimeInstance *trapTrigger, ISimable *simable,
                                   float speedKmh)
{
    if (simable == nullptr)
        return;
    // The message and the tracked value keep km/h, while the trap and the racer's record below are
    // given m/s.
    MNotifySpeedTrap(GCollectionKey(trapActivity), simable->GetInstanceHandle(), speedKmh).Post(GameplayPort());
    if (GManager::Exists())
        GManager::Get()->TrackValue("speedtrap_speed", speedKmh);
    const float v = speedKmh * 0.27778f; // m/s
    GSpeedTrap *passed = nullptr;
    const uint32_t key = trapTrigger != nullptr ? trapTrigger->GetCollection() : 0;
    // Without a trigger the key is 0 and the walk never starts, so passed stays null. Otherwise it
    // ends at the first trap with the trigger's key, which is the only one notified.
    for (GSpeedTrap *trap = GManager::Exists() ? GManager::Get()->GetFirstSpeedTrap(true, 0) : nullptr;
         trap != nullptr && key != 0; trap = GManager::Get()->GetNextSpeedTrap(trap, true, 0))
        if (trap->GetSpeedTrapKey() == key)
        {
            passed = trap;
            passed->NotifyTriggered(v);
            break;
        }
    GRaceStatus *race = Race();
    if (race == nullptr)
        return;
    // Outside a race the pass is a challenge of its own: the card is shown, the challenge is
    // reported as passed and no racer record is touched.
    if (race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming)
    {
        // A trap the manager does not list has no bounty to show: the pass screen shows none.
        FE_ShowSpeedTrapScreen(speedKmh, passed != nullptr ? passed->GetBounty() : 0);
        Game_ChallengeCompleted();
        return;
    }
    GRacerInfo *racer = RacerOf(simable);
    if (racer == nullptr)
        return;
    // During a race the pass counts only for a racer, who gets it recorded and shown on the HUD if
    // there is one.
    racer->NotifySpeedTrapTriggered(v);
    ShowSpeedTrapPass(*simable, v);
}

// In a speed-trap race the order at the line need not be the result, so a player's place is
// calculated afresh. Split-screen, online and other kinds of race, as well as AI cars, keep the
// ranking passed in.
int Game_CalculateRanking(ISimable *racer, int rankingAtFinishLine)
{
    GRaceStatus *race = Race();
    if (IsSplitScreen() || race == nullptr || race->GetRaceContext() == GRace::kRaceContext_Online ||
        racer == nullptr || !racer->IsPlayer() || !race->IsSpeedTrapRace())
        return rankingAtFinishLine;
    // The statistics are finalised first because the new ranking is meant to rest on final
    // figures.
    race->FinalizeRaceStats();
    race->CalculateRankings();
    const GRacerInfo *record = RacerOf(racer);
    return record != nullptr ? record->mRanking : rankingAtFinishLine;
}

namespace
{
bool IsDone(const GRacerInfo &r)
{
    // Any one of these five ends a racer's race. Running out of time or completing a challenge is
    // not enough by itself.
    return r.mKnockedOut || r.mTotalled || r.mEngineBlown || r.mBusted || r.mFinishedRacing;
}
} // namespace

bool Game_AllRacersDone()
{
    GRaceStatus *race = Race();
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
        if (!IsDone(*race->GetRacerInfo(i)))
            return false;
    // No race and an empty field both count as done.
    return true;
}

bool Game_AllHumanPlayersDone()
{
    GRaceStatus *race = Race();
    for (unsigned int i = 0; race != nullptr && i < race->GetRacerCount(); ++i)
    {
        const GRacerInfo &racer = *race->GetRacerInfo(i);
        const IVehicle *vehicle = RacerVehicle(racer);
        // A racer holds up the answer only while its car exists and has a human driver, so a
        // player whose car has gone or is driven by its AI does not.
        if (vehicle != nullptr && vehicle->GetDriverClass() == DRIVER_HUMAN && !IsDone(racer))
            return false;
    }
    return true;
}

void Game_NotifyFinished(GRuntimeInstance *activityInstance)
{
    MNotifyFinished(GCollectionKey(activityInstance)).Post(GameplayPort());
}

void Game_ChallengeComplete(ISimable *simable)
{
    // Marks the racer's own record; Game_ChallengeCompleted below posts a message instead and
    // touches no racer.
    if (GRacerInfo *racer = RacerOf(simable))
        racer->ChallengeComplete();
}

void Game_ChallengeCompleted()
{
    MNotifyChallengePassed("").Post(GameplayPort());
}

void Game_AwardPoints(ISimable *simable, float points)
{
    GRacerInfo *racer = RacerOf(simable);
    if (racer == nullptr)
        return;
    // The points are added for any racer. The screen pulse and the sound that follow are only for
    // a car whose player has the HUD message element.
    racer->AddToPointTotal(points);
    if (GenericMessageOf(simable) == nullptr)
        return;
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
        treatment->TriggerPulse(0.2f);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(UISND_COMMON_SELECT);
}

void Game_AwardCash(ISimable *simable, float cashAmount)
{
    // Kept as the scripts have always had it: the cash goes to the point total, not the career.
    Game_AwardPoints(simable, cashAmount);
}
