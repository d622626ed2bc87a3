// The gameplay manager in free roam: the engage rules of each tick and the pursuit's tracked
// values, the warp to a marker, where free roam starts, races started from a menu while roaming,
// and the bounty sheet's spawn markers.
#include "gameplay/gmanager.h"

#include "ai/gps.h"
#include "ai/iperpetrator.h"
#include "ai/itraffic_mgr.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "hud/mini_map.h"
#include "main/timer.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_info.h"
#include "track/track_streamer.h"
#include "track/world_service.h"

#include <cstring>
#include <vector>

namespace
{
// The names are turned into keys once, so the reads below pass a ready number and not a string.
const uint32_t kPositionKey = Attrib::StringToKey("Position");
const uint32_t kRotationKey = Attrib::StringToKey("Rotation");
const uint32_t kLocalizationTagKey = Attrib::StringToKey("LocalizationTag");
const uint32_t kMarkerTemplateKey = Attrib::StringToKey("marker");
// The gameplay collection under which the bounty sheet's spawn markers hang.
constexpr uint32_t kBountySpawnPointsKey = 0x3D48E303u;
// The fade-out script of a finished warp.
constexpr int kWarpFadeOutScript = 0x0161A918;
// The track whose calibration places the career sheets' map.
constexpr int kMapTrackNumber = 2000;

// T has to be the type stored under the key: only its size goes into the lookup and the cast
// checks nothing. Index 0 takes the first element. The result refers to the memory that
// ReadAttribute returned, not to a copy made here.
template <typename T>
const T &Read(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(T)));
}

// Key 0 stands for "no marker" in this file, so it is turned down before the database is asked.
bool GameplayCollectionExists(uint32_t key)
{
    return key != 0 && Attrib::FindCollection(Attrib::Gen::gameplay::ClassKey(), key) != nullptr;
}

GRaceStatus *RaceStatus()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

// A true result also means that RaceStatus() is not null. StartRaceFromInGame relies on this when
// it uses its status pointer without a test of its own.
bool Roaming()
{
    const GRaceStatus *status = RaceStatus();
    return status != nullptr && status->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;
}

ICopMgr *CopManager()
{
    return ICopMgr::Exists() ? ICopMgr::Get() : nullptr;
}

// Null when there is no local player, when the player has no simable, or when the simable offers
// no vehicle interface.
IVehicle *FirstLocalPlayerVehicle()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    return simable != nullptr && simable->QueryInterface(&vehicle) ? vehicle : nullptr;
}

// The stored place of a gameplay collection in simulation axes, facing its "Rotation".
void StoredPlace(uint32_t key, UMath::Vector3 &position, UMath::Vector3 &direction)
{
    const Attrib::Gen::gameplay marker(key);
    position = GTriggerMath::ToRuntime(Read<UMath::Vector3>(marker, kPositionKey));
    direction = GTriggerMath::DirectionFromRotation(Read<float>(marker, kRotationKey));
}
} // namespace

// Both outputs are cleared before anything can fail, so callers may ignore the result and test the
// pointers. The two are independent: a perpetrator can be found while no pursuit is running, and
// one of them is enough for true.
bool GManager::GetPlayerPursuitInterfaces(IPursuit *&pursuit, IPerpetrator *&perpetrator)
{
    pursuit = nullptr;
    perpetrator = nullptr;
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable == nullptr)
        return false;
    IVehicleAI *ai = nullptr;
    if (simable->QueryInterface(&ai))
        pursuit = ai->GetPursuit();
    simable->QueryInterface(&perpetrator);
    return pursuit != nullptr || perpetrator != nullptr;
}

// Gates and events need free roam without a pursuit, while the safe house also opens during a
// cool-down. Roaming in a pursuit that is cooling down thus gives false, false and true.
// UpdateIconVisibility derives icon families from these flags, so they have to be current before
// it runs.
void GManager::UpdateTriggerAvailability()
{
    IPursuit *pursuit;
    IPerpetrator *perpetrator;
    GetPlayerPursuitInterfaces(pursuit, perpetrator);
    const bool roaming = Roaming();
    const bool coolingDown = pursuit != nullptr && pursuit->GetPursuitStatus() == PS_COOL_DOWN;
    mAllowMenuGates = roaming && pursuit == nullptr;
    mAllowEngageEvents = roaming && pursuit == nullptr;
    mAllowEngageSafehouse = roaming && (pursuit == nullptr || coolingDown);
}

// Publishes the pursuit's numbers through TrackValue and decides which of the two pursuit icon
// families may show. GetIsIconTypeVisible reads the two flags set at the end.
void GManager::UpdatePursuit()
{
    IPursuit *pursuit;
    IPerpetrator *perpetrator;
    GetPlayerPursuitInterfaces(pursuit, perpetrator);
    bool coolingDown = false;
    if (pursuit != nullptr)
    {
        TrackValue("cost_to_state_in_pursuit", static_cast<float>(pursuit->CalcTotalCostToState()));
        coolingDown = pursuit->GetPursuitStatus() == PS_COOL_DOWN;
    }
    GRaceStatus *status = RaceStatus();
    // The report is made without a pursuit too, then with false, so the last cool-down reported
    // does not outlive its pursuit.
    if (status != nullptr)
        status->PlayerPursuitInCoolDown(coolingDown);
    // Tested apart from the pursuit: these values are tracked whenever the player has a
    // perpetrator interface. The bounty is the sum of the normal pending points and those from
    // destroyed cops, so 500 and 250 are tracked as 750.
    if (perpetrator != nullptr)
    {
        TrackValue("cost_to_state", static_cast<float>(perpetrator->GetCostToState()));
        TrackValue("bounty_in_pursuit", static_cast<float>(perpetrator->GetPendingRepPointsNormal() +
                                                           perpetrator->GetPendingRepPointsFromCopDestruction()));
    }
    const GRaceParameters *race = status != nullptr ? status->GetRaceParameters() : nullptr;
    const bool challenge = race != nullptr && race->GetIsChallengeSeriesRace();
    const bool epic = race != nullptr && race->GetIsEpicPursuitRace();
    const bool roaming = Roaming();
    const bool inPursuit = pursuit != nullptr;
    // The two families exclude each other: hiding spots belong to the cool-down, pursuit breakers
    // to the time before it. An epic pursuit race shows breakers but no hiding spots. A challenge
    // race whose pursuit is cooling down gives true here and false on the next line.
    mHidingSpotIconsShown = (roaming || challenge) && inPursuit && coolingDown;
    mPursuitBreakerIconsShown = (roaming || challenge || epic) && inPursuit && !coolingDown;
}

// Only starts the warp. NotifyWorldService finishes it over later calls, once the track has
// loaded. When false is returned, because the game is not roaming, a warp is already under way or
// the marker has no place, nothing has been changed.
bool GManager::WarpToMarker(uint32_t markerKey, bool startPursuit)
{
    if (!Roaming() || mWarping)
        return false;
    const GRuntimeInstance *marker = FindInstance(markerKey);
    UMath::Vector3 position{};
    // The result of GetDirection is not looked at, so this +z heading is what remains if it writes
    // nothing.
    UMath::Vector3 direction{0.0f, 0.0f, 1.0f};
    // Only a placed object (a marker or trigger) can be warped to: anything else has no place, and
    // the car would be streamed to the origin.
    if (marker == nullptr || !marker->GetPosition(position))
        return false;
    marker->GetDirection(direction);
    new EFadeScreenOn(false);
    TheTrackStreamer.EnableZoneSwitching();
    // Moves the streaming position to the target before the car goes there. NotifyWorldService
    // then waits for the loading to end.
    Sim::SetStream(position, false);
    if (IVehicle *vehicle = FirstLocalPlayerVehicle())
    {
        vehicle->SetVehicleOnGround(position, direction);
        // The sections around the target may still be loading, so the car is kept inactive until
        // ArriveAtWarpMarker has set it down again.
        vehicle->Deactivate();
    }
    mWarpStartPursuit = startPursuit;
    mWarping = true;
    // A target other than 0 means "not arrived yet"; ArriveAtWarpMarker sets it back to 0.
    mWarpTargetMarker = markerKey;
    mWarpPursuitWait = 0.0f;
    return true;
}

// Drives a running warp through its stages: wait for the streamer, arrive once, wait for a cop if
// a pursuit was asked for, then fade the screen back in. It has to be called repeatedly, since
// each call only goes as far as the current state allows.
void GManager::NotifyWorldService()
{
    if (!mWarping || TheTrackStreamer.IsLoadingInProgress())
        return;
    if (mWarpTargetMarker != 0)
        ArriveAtWarpMarker();
    // mWarping is tested again because the arrival just above ends a warp that has no pursuit.
    // With a pursuit, the first check for a cop falls in the same call as the arrival.
    if (mWarping && mWarpStartPursuit)
        WaitForWarpPursuit();
    // Reached only if a warp was running when the call began, so the fade is created once per
    // warp, in the call that ended it.
    if (!mWarping)
        new EFadeScreenOff(kWarpFadeOutScript);
}

void GManager::ArriveAtWarpMarker()
{
    // Looked up afresh, as no pointer is kept while the track streams. If the marker cannot be
    // found any more, the car stays where WarpToMarker put it.
    const GRuntimeInstance *marker = FindInstance(mWarpTargetMarker);
    if (IVehicle *vehicle = FirstLocalPlayerVehicle())
    {
        UMath::Vector3 position{};
        UMath::Vector3 direction{0.0f, 0.0f, 1.0f};
        if (marker != nullptr && marker->GetPosition(position))
        {
            marker->GetDirection(direction);
            // The first placing was made before the streamer had finished; this one happens with
            // loading done.
            vehicle->SetVehicleOnGround(position, direction);
        }
        // Outside the marker test, so that a car deactivated by WarpToMarker is woken even when
        // the marker is gone.
        vehicle->Activate();
    }
    mWarpTargetMarker = 0;
    // Without a pursuit the warp ends here, and props, GPS, traffic and cops are left as they are.
    if (!mWarpStartPursuit)
    {
        mWarping = false;
        return;
    }
    World_RestoreProps();
    GPS_Disengage();
    if (ITrafficMgr::Exists())
        ITrafficMgr::Get()->FlushAllTraffic(true);
    if (ICopMgr *cops = CopManager())
    {
        // The order matters: the reset comes first so it cannot undo the request, and the lockout
        // is lifted before the pursuit is asked for.
        cops->ResetCopsForRestart(true);
        cops->LockoutCops(false);
        cops->PursueAtHeatLevel(1);
    }
}

// The screen stays black until a cop has joined the pursuit. A cop that cannot come (no cop
// manager, cops disabled, nowhere to spawn) would keep it black for ever: after the time-out the
// warp ends without the pursuit.
void GManager::WaitForWarpPursuit()
{
    ICopMgr *cops = CopManager();
    const bool joined = cops != nullptr && cops->PlayerPursuitHasCop();
    // Without a cop manager there is nothing to wait for, and the warp ends on the first call.
    if (!joined && cops != nullptr && mWarpPursuitWait < kWarpPursuitTimeOut)
    {
        // The request is repeated on each waiting call. The wait adds up real elapsed time, and
        // WarpToMarker sets it back to 0 for the next warp.
        cops->PursueAtHeatLevel(1);
        mWarpPursuitWait += RealTimeElapsed;
        return;
    }
    if (!joined)
        bReleasePrintf("GManager: no cop joined the warp's pursuit; the warp ends without it\n");
    mWarpStartPursuit = false;
    mWarping = false;
}

// Tries the override first, then the safe-house or the plain start marker, and last a name built
// from the loaded region. That last key is returned without a check that its collection exists,
// which is why GetRespawnLocation tests it again.
unsigned int GManager::GetRespawnMarker()
{
    if (GameplayCollectionExists(mOverrideFreeRoamStartMarker))
        return mOverrideFreeRoamStartMarker;
    uint32_t key = mStartFreeRoamFromSafeHouse ? mFreeRoamFromSafeHouseStartMarker : mFreeRoamStartMarker;
    if (!GameplayCollectionExists(key))
    {
        // One byte longer than the track's field, because a name that fills the field has no
        // terminator of its own. strnlen stops at the field's end and the zero is added by hand.
        char region[sizeof(TrackInfo::RegionName) + 1] = "";
        if (const TrackInfo *track = TrackInfo::LoadedTrackInfo)
        {
            const size_t n = strnlen(track->RegionName, sizeof(track->RegionName));
            std::memcpy(region, track->RegionName, n);
            region[n] = 0;
        }
        char name[64];
        bSNPrintf(name, sizeof(name), "career_start_%s", region);
        // The text is hashed in lower case, so a region stored as "Ab" gives the key of
        // "career_start_ab".
        key = Attrib::StringToLowerCaseKey(name);
        // Kept as the plain start marker, so a later plain start need not build the name again if
        // the collection exists.
        mFreeRoamStartMarker = key;
    }
    return key;
}

void GManager::GetRespawnLocation(UMath::Vector3 &position, UMath::Vector3 &direction)
{
    const uint32_t key = GetRespawnMarker();
    // A disc without the region's start marker reads as the world's origin: said, not silent.
    if (!GameplayCollectionExists(key))
        bReleasePrintf("GManager: no start marker 0x%08x for free roam; the car starts at the world's origin\n", key);
    StoredPlace(key, position, direction);
}

// For an unknown marker the result is false and both outputs keep their old values.
bool GManager::CalcMapCoordsForMarker(unsigned int markerKey, bVector2 &mapPosition, float &headingDegrees) const
{
    if (!GameplayCollectionExists(markerKey))
        return false;
    const Attrib::Gen::gameplay marker(markerKey);
    // Used as stored, without ToRuntime: the stored x and y already span the ground plane that the
    // map shows. The calibration comes from a fixed track, whichever one is loaded.
    const UMath::Vector3 &stored = Read<UMath::Vector3>(marker, kPositionKey);
    Minimap::ConvertPos(bVector2(stored.x, stored.y), mapPosition, TrackInfo::GetTrackInfo(kMapTrackNumber));
    const UMath::Vector3 direction = GTriggerMath::DirectionFromRotation(Read<float>(marker, kRotationKey));
    // bATan counts 65536 units to a full turn, so 16384 becomes 16384 * 360 / 65536 = 90 degrees.
    // The cast to float comes first, which keeps the product out of integer range limits.
    headingDegrees = static_cast<float>(bATan(-direction.x, direction.z)) * 360.0f / 65536.0f;
    return true;
}

// Does nothing unless the game is roaming and the database knows the event.
void GManager::StartRaceFromInGame(unsigned int eventHash)
{
    GRaceStatus *status = RaceStatus();
    GRaceParameters *race = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetRaceFromHash(eventHash) : nullptr;
    if (!Roaming() || race == nullptr)
        return;
    const GRaceBin *bin = status->GetCurrentBin();
    // The race belongs to another bin's vault than the current one. Running bin activities are
    // saved and suspended before the bin is refreshed, while their instances can still be found.
    if (bin != nullptr && race->GetParentVault() != bin->GetChildVault())
    {
        SuspendAllBinActivities();
        status->RefreshBinAfterRace();
    }
    // The activity is asked for only after the load has finished. It is reset before it runs, so
    // that it does not carry on from an earlier attempt.
    race->BlockUntilLoaded();
    if (GActivity *activity = race->GetActivity())
    {
        activity->Reset();
        activity->Run();
    }
}

void GManager::SuspendAllBinActivities()
{
    const GRaceDatabase *db = GRaceDatabase::mObj;
    for (unsigned int i = 0; db != nullptr && i < db->GetBinCount(); ++i)
    {
        GRuntimeInstance *instance = FindInstance(db->GetBin(i)->GetCollectionKey());
        // A bin may have no live instance, or one that is not an activity. The type test is what
        // makes the cast below valid.
        if (instance == nullptr || instance->GetType() != kGameplayObjType_Activity)
            continue;
        GActivity *activity = static_cast<GActivity *>(instance);
        if (!activity->IsRunning())
            continue;
        // The variables are serialized while the activity is still running, before Suspend can
        // change its state.
        activity->SerializeVars(false);
        activity->Suspend();
    }
}

// Rebuilds the list from nothing, so it can be run again. Only keys gathered with the marker
// template count; their order becomes the index used by the two getters below, and keys beyond
// kMaxBountySpawnPoints are left out.
void GManager::FindBountySpawnPoints()
{
    std::vector<uint32_t> keys;
    GatherInstanceKeys(Attrib::Gen::gameplay(kBountySpawnPointsKey), keys, kMarkerTemplateKey);
    mNumBountySpawnPoints = 0;
    for (uint32_t key : keys)
    {
        if (mNumBountySpawnPoints == kMaxBountySpawnPoints)
            break;
        mBountySpawnPoint[mNumBountySpawnPoints++] = key;
    }
}

// An index past the end gives 0, which GameplayCollectionExists turns down;
// GetBountySpawnMarkerTag therefore needs no range test of its own and gives 0 as well.
unsigned int GManager::GetBountySpawnMarker(unsigned int index) const
{
    return index < mNumBountySpawnPoints ? mBountySpawnPoint[index] : 0;
}

unsigned int GManager::GetBountySpawnMarkerTag(unsigned int index) const
{
    const uint32_t key = GetBountySpawnMarker(index);
    return GameplayCollectionExists(key) ? Read<uint32_t>(Attrib::Gen::gameplay(key), kLocalizationTagKey) : 0;
}
