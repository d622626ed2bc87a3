// The race status's life, racers, rankings, clock, per-tick update, mode switches, loading and
// vehicle cache. The route and the time tables are in g_race_route.cpp.
#include "gameplay/g_race_status.h"

#include "ai/ivehicle_ai.h"
#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"
#include "main/region_load.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/rain.h"
#include "track/track_streamer.h"
#include "ui/language.h"
#include "vehicle/iaudible.h"
#include "vehicle/irenderable.h"
#include "world/road_network.h"
#include "world/wcollision_assets.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Label keys of the racer names of players: the two split-screen players and a player without a
// profile.
constexpr uint32_t kSplitScreenPlayer1Label = 2064058756u;
constexpr uint32_t kSplitScreenPlayer2Label = 2064058757u;
constexpr uint32_t kDefaultPlayerLabel = 4150323902u;

// The first D-Day race is played again at the start of a career and keeps no autosave of its own.
constexpr const char *kFirstDDayRace = "16.1.0";
// After the last D-Day race the game flow reloads the HUD itself.
constexpr const char *kLastDDayRace = "16.2.1";

// A racer's car off screen this long (s) and this far from the camera (m) may be recycled.
constexpr float kRoamerOffscreenTime = 4.0f;
constexpr float kRoamerUnspawnDistance = 100.0f;

// Two point totals above this decide by points alone.
constexpr float kPointsRuleMinimum = 1.0f;

// Destination of the messages posted here. The name is hashed once, on first use.
const UCrc32 &GameplayPort()
{
    static const UCrc32 port("Gameplay");
    return port;
}

// Both the race and its ID may be null, and strcmp accepts neither.
bool IsEventID(const GRaceParameters *race, const char *eventID)
{
    return race != nullptr && race->GetEventID() != nullptr && std::strcmp(race->GetEventID(), eventID) == 0;
}

// The career bin comes from the first profile. Without a profile database it is 0.
int CareerCurrentBin()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin : 0;
}

// A label's text; the empty text when the language has neither it nor the stand-in.
const char *LabelText(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

IVehicle *VehicleOf(ISimable *simable)
{
    IVehicle *vehicle = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&vehicle);
    return vehicle;
}
} // namespace

// Life ----------------------------------------------------------------------------------------------

void *GRaceStatus::operator new(std::size_t bytes)
{
    // The object lives in the virtual memory pool, so operator delete has to return it with bFree;
    // the two must be changed together.
    return bMalloc(static_cast<int>(bytes), GetVirtualMemoryAllocParams());
}

void GRaceStatus::operator delete(void *pointer)
{
    bFree(pointer);
}

void GRaceStatus::Init()
{
    // The new object's address is not kept here, because the Singleton base registers it and Get
    // finds it. A second call does nothing while the object exists.
    if (!Exists())
        new GRaceStatus();
}

void GRaceStatus::Shutdown()
{
    delete Get();
}

// ClearState has to come first, since it nulls the race and the bin that the following lines set
// or read. With a startup race the object stays in racing mode and its bin is looked up but not
// entered. Otherwise it enters the current bin and switches to free roam.
GRaceStatus::GRaceStatus() : UTL::COM::Object(1), IVehicleCache(this), UTL::Collections::Singleton<GRaceStatus>(this)
{
    ClearState();
    mPlayMode = kPlayMode_Racing;
    mRaceContext = GRace::kRaceContext_Career;
    const GRaceDatabase *db = GRaceDatabase::mObj;
    mRaceBin = db != nullptr ? db->GetBinNumber(CareerCurrentBin()) : nullptr;
    ClearTimes();
    SyncronizeAdaptiveBonus();
    MakeDefaultCatchUpData();
    if (db == nullptr || db->GetStartupRace() == nullptr)
    {
        EnterBin(CareerCurrentBin());
        SetRoaming();
    }
}

// Starts with a given race in the quick-race context and with no bin, so the heat getters return
// 0. The race must be assigned before ClearTimes, which sets the clock to that race's start time.
GRaceStatus::GRaceStatus(GRaceParameters *parameters)
    : UTL::COM::Object(1), IVehicleCache(this), UTL::Collections::Singleton<GRaceStatus>(this)
{
    ClearState();
    mPlayMode = kPlayMode_Roaming;
    mRaceContext = GRace::kRaceContext_QuickRace;
    mRaceParms = parameters;
    ClearTimes();
    SyncronizeAdaptiveBonus();
    MakeDefaultCatchUpData();
}

GRaceStatus::~GRaceStatus()
{
    DestroyCheckpointBeacon();
}

// Covers racers, race, bin and pending requests only. Play mode, context and times are left to the
// constructors, which set them after this call.
void GRaceStatus::ClearState()
{
    for (GRacerInfo &racer : mRacerInfo)
        racer.ClearAll();
    mRacerCount = 0;
    mIsLoading = false;
    mRaceParms = nullptr;
    mRaceBin = nullptr;
    mPlayerPursuitInCooldown = false;
    mQueueBinChange = false;
    mWarpWhenInFreeRoam = 0;
    mNumTollbooths = 0;
    mScriptWaitingForLoad = false;
    mRefreshBinAfterRace = false;
    mActivelyRacing = false;
    mNextCheckpoint = nullptr;
    mVehicleCacheLocked = false;
    mHasBeenWon = false;
    nSpeedTraps = 0;
    bRaceRouteError = false;
}

GRace::Type GRaceStatus::GetRaceType() const
{
    return mRaceParms != nullptr ? mRaceParms->GetRaceType() : GRace::kRaceType_None;
}

float GRaceStatus::GetBinBaseHeat() const
{
    return mRaceBin != nullptr ? mRaceBin->GetBaseOpenWorldHeat() : 0.0f;
}

float GRaceStatus::GetBinMaxHeat() const
{
    return mRaceBin != nullptr ? mRaceBin->GetMaxOpenWorldHeat() : 0.0f;
}

float GRaceStatus::GetBinHeatScale() const
{
    return mRaceBin != nullptr ? mRaceBin->GetScaleOpenWorldHeat() : 0.0f;
}

bool Game_IsCareerMode()
{
    return GRaceStatus::Exists() && GRaceStatus::Get()->GetRaceContext() == GRace::kRaceContext_Career;
}

// Racers ----------------------------------------------------------------------------------------------

void GRaceStatus::ClearRacers()
{
    // Removes the AI cars from the world but leaves the players' cars. The racer entries keep
    // their old contents and are wiped one by one when NextRacerSlot hands them out again.
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_RACERS))
    {
        ISimable *simable = vehicle->GetSimable();
        if (simable != nullptr && !simable->IsPlayer())
            simable->Kill();
    }
    mRacerCount = 0;
}

// Hands out the next entry, or null when the race is full, and both Add methods pass that null on.
// The index always equals the position in mRacerInfo, and the lap and checkpoint tables use it as
// the racer's column.
GRacerInfo *GRaceStatus::NextRacerSlot()
{
    if (mRacerCount >= kMaxRacers)
    {
        bReleasePrintf("GRaceStatus: the race already has %u racers; another is not added\n", kMaxRacers);
        return nullptr;
    }
    GRacerInfo &racer = mRacerInfo[mRacerCount];
    racer.ClearAll();
    racer.SetIndex(static_cast<int>(mRacerCount));
    ++mRacerCount;
    return &racer;
}

GRacerInfo *GRaceStatus::AddSimablePlayer(ISimable *simable)
{
    GRacerInfo *racer = NextRacerSlot();
    if (racer == nullptr)
        return nullptr;
    racer->SetSimable(simable);
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
    {
        // The label follows the slot, so in split screen the two players have to be added before
        // any AI racer, and in player order.
        const uint32_t label = racer->GetIndex() == 0 ? kSplitScreenPlayer1Label : kSplitScreenPlayer2Label;
        racer->SetName(LabelText(label));
        return racer;
    }
    const IPlayer *player = simable != nullptr ? simable->GetPlayer() : nullptr;
    const int index = player != nullptr ? player->GetSettingsIndex() : 0;
    const char *name = nullptr;
    // Only two profiles can be asked for a name. Another settings index, no database or an empty
    // profile name leads to the default label.
    if (FEDatabase != nullptr && index >= 0 && index < 2)
        name = FEDatabase->GetUserProfile(index)->GetProfileName();
    racer->SetName(name != nullptr && name[0] != '\0' ? name : LabelText(kDefaultPlayerLabel));
    return racer;
}

GRacerInfo *GRaceStatus::AddRacer(GCharacter *character)
{
    GRacerInfo *racer = NextRacerSlot();
    if (racer == nullptr)
        return nullptr;
    racer->SetGameCharacter(character);
    // The names are tried in order, boss name first, and the random name is taken only when both
    // earlier attempts report failure.
    if (!racer->ChooseBossName() && !racer->ChooseRacerName())
        racer->ChooseRandomName();
    return racer;
}

GRacerInfo *GRaceStatus::GetRacerInfo(const ISimable *simable)
{
    // A null simable must match nothing; without this test it would find the first racer that has
    // no car.
    for (unsigned int i = 0; simable != nullptr && i < mRacerCount; ++i)
        if (mRacerInfo[i].GetSimable() == simable)
            return &mRacerInfo[i];
    return nullptr;
}

// Being in first place is not enough, the player must have finished too, so the result is null
// while the leading player is still driving.
GRacerInfo *GRaceStatus::GetWinningPlayerInfo()
{
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
    {
        GRacerInfo *racer = GetRacerInfo(player->GetSimable());
        if (racer != nullptr && racer->IsFinishedRacing() && racer->GetRanking() == 1)
            return racer;
    }
    return nullptr;
}

// Rankings ----------------------------------------------------------------------------------------------

bool GRaceStatus::RacerBehind(const GRacerInfo &a, const GRacerInfo &b, bool byPoints) const
{
    // Points count once the two totals add up to more than 1. Totals of 0 and 1 still go by
    // position on the route, while 300 against 0 is decided by points.
    if (byPoints && a.GetPointTotal() + b.GetPointTotal() > kPointsRuleMinimum)
        return a.GetPointTotal() < b.GetPointTotal();
    return a.IsBehind(b);
}

// Orders pointers from first to last, so the racers keep their entries and indices. Each pass of
// the outer loop moves the rearmost of the remaining racers to place j. It relies on progress and
// points being up to date, which is why Update calls it after UpdateRacers.
void GRaceStatus::CalculateRankings()
{
    GRacerInfo *list[kMaxRacers];
    for (unsigned int i = 0; i < mRacerCount; ++i)
        list[i] = &mRacerInfo[i];
    const bool byPoints = mRaceParms != nullptr && mRaceParms->GetRankPlayersByPoints();
    for (int j = static_cast<int>(mRacerCount) - 1; j >= 1; --j)
        for (int i = 0; i < j; ++i)
            if (RacerBehind(*list[i], *list[j], byPoints))
                std::swap(list[i], list[j]);
    // AI racers are also ranked among themselves, by taking off the humans ahead of them. In the
    // order AI, human, AI the last one is third overall and second among the AI; the human gets 0.
    int humansAhead = 0;
    for (unsigned int i = 0; i < mRacerCount; ++i)
    {
        GRacerInfo &racer = *list[i];
        const int ranking = static_cast<int>(i) + 1;
        racer.SetRanking(ranking);
        if (racer.GetIsHuman())
        {
            racer.SetAiRanking(0);
            ++humansAhead;
        }
        else
            racer.SetAiRanking(ranking - humansAhead);
    }
}

// Set-up and switching ------------------------------------------------------------------------------------

void GRaceStatus::SetRaceActivity(const GActivity *activity)
{
    // Without a race database the status is left with no race, which the other methods treat as a
    // valid state.
    mRaceParms = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetRaceFromActivity(activity) : nullptr;
}

void GRaceStatus::SetRacing()
{
    mPlayMode = kPlayMode_Racing;
    ClearTimes();
    // The game breaker can only be toggled, so it is tested first; toggling blindly would switch
    // it on for players who were not using it. SetRoaming does the same through
    // ReleasePlayersForRoaming.
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
        if (player->InGameBreaker())
            player->ToggleGameBreaker();
    // Only booths that are enabled at this moment are counted, so the race's triggers have to be
    // enabled before the switch to racing.
    mNumTollbooths = 0;
    for (GObjectIterator<GTrigger> it(GRuntimeInstance::kFlag_TriggerTollbooth); it.IsValid(); it.Advance())
        if (it.GetInstance()->IsEnabled())
            ++mNumTollbooths;
    const bool dday = mRaceParms != nullptr && mRaceParms->GetIsDDayRace() && !IsEventID(mRaceParms, kFirstDDayRace);
    if (dday || (FEDatabase != nullptr && FEDatabase->IsFinalEpicChase()))
        new EAutoSave();
    new EReloadHud();
    mCaluclatedAdaptiveGain = false;
}

// Returns to career free roam whatever the context was before. What depends on the finished race,
// namely the D-Day tests and the post-race activity, is read before mRaceParms is cleared; read
// later, each would answer as if there had been no race.
void GRaceStatus::SetRoaming()
{
    const bool lastDDay = IsEventID(mRaceParms, kLastDDayRace);
    const bool dday = mRaceParms != nullptr && mRaceParms->GetIsDDayRace();
    // The free-roam sound starts at once unless the race has an activity of its own to follow it.
    if ((mRaceParms == nullptr || mRaceParms->GetGameplayObj() == nullptr || !HasPostRaceActivity()) &&
        g_pJVXSound != nullptr)
        g_pJVXSound->StartNewGamePlay();
    mPlayMode = kPlayMode_Roaming;
    mRaceContext = GRace::kRaceContext_Career;
    mIsLoading = false;
    mRaceParms = nullptr;
    if (WRoadNetwork::Exists())
        WRoadNetwork::Get().ResetShortcuts();
    ReleasePlayersForRoaming();
    // A pending restart also holds back the HUD reload, while the autosave below happens
    // regardless.
    const bool restartPending = GManager::Exists() && GManager::Get()->GetHasPendingRestartEvent();
    if (!lastDDay && !restartPending)
        new EReloadHud();
    new EAutoSave();
    // The rain of a D-Day race goes on into the free roam that follows it.
    if (!dday)
        SetOverRideRainIntensity(0.0f);
    if (GManager::Exists())
        GManager::Get()->SpawnAllLoadedSectionIcons();
    // This flag is shared by the whole police manager, so a race that switched the police off must
    // not leave it set for free roam.
    ICopMgr::mDisableCops = false;
}

bool GRaceStatus::HasPostRaceActivity() const
{
    static const uint32_t kPostRaceActivityKey = Attrib::StringToKey("PostRaceActivity");
    const Attrib::Gen::gameplay *record = mRaceParms != nullptr ? mRaceParms->GetGameplayObj() : nullptr;
    if (record == nullptr)
        return false;
    // A race counts as having a follow-up activity when this attribute holds any value other than
    // zero.
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(*record, kPostRaceActivityKey, 0, 4)) != 0;
}

void GRaceStatus::ReleasePlayersForRoaming()
{
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
    {
        if (player->InGameBreaker())
            player->ToggleGameBreaker();
        IVehicle *vehicle = VehicleOf(player->GetSimable());
        if (vehicle == nullptr)
            continue;
        // The vehicle's own current force-stop value is handed back, so the release matches
        // whatever hold is in effect.
        vehicle->ForceStopOff(vehicle->GetForceStop());
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        // The police are locked out only for a player who is not being pursued, so a chase still
        // running at the end of the race goes on.
        if (ai != nullptr && ai->GetPursuit() == nullptr && ICopMgr::Exists())
            ICopMgr::Get()->LockoutCops(true);
    }
}

void GRaceStatus::EnterBin(int binNumber)
{
    // The old bin's barriers go first. In the opposite order, a barrier used by both bins would be
    // switched off again right after being enabled.
    if (mRaceBin != nullptr)
        mRaceBin->DisableBarriers();
    GRaceDatabase *db = GRaceDatabase::mObj;
    mRaceBin = db != nullptr ? db->GetBinNumber(binNumber) : nullptr;
    // Starts as true because a bin with no vault, or with one already loaded, needs no loading.
    // Only a failed load makes it false.
    bool binLoaded = true;
    if (mRaceBin != nullptr)
    {
        mRaceBin->EnableBarriers();
        GVault *vault = mRaceBin->GetChildVault();
        if (vault != nullptr && GManager::Exists() && !vault->IsLoaded())
            binLoaded = GManager::Get()->LoadVaultSync(vault);
    }
    // Outside gameplay only the bin and its barriers change; activities and map icons are started
    // when the manager is already running a game.
    if (GManager::Exists() && GManager::Get()->GetInGameplay())
    {
        GManager &manager = *GManager::Get();
        manager.StartWorldActivities(true);
        // A bin whose vault could not be loaded has none of its races and objects to run with.
        manager.StartBinActivity(binLoaded ? mRaceBin : nullptr);
        manager.RefreshEngageTriggerIcons();
        manager.RefreshSpeedTrapIcons();
    }
}

void GRaceStatus::EnableBinBarriers()
{
    if (mRaceBin != nullptr)
        mRaceBin->EnableBarriers();
}

void GRaceStatus::EnableBarriers()
{
    if (mRaceParms == nullptr)
        return;
    for (unsigned int i = 0; i < mRaceParms->GetBarrierCount(); ++i)
    {
        const char *name = mRaceParms->GetBarrierName(i);
        if (name != nullptr)
            EnableBarrierSceneryGroup(name, mRaceParms->GetBarrierIsFlipped(i));
    }
    // Collision and roads are brought up to date once, after the last scenery group has been
    // enabled, and not for each barrier.
    if (WCollisionAssets::Exists())
        WCollisionAssets::Get().SetExclusionFlags();
    if (WRoadNetwork::Exists())
        WRoadNetwork::Get().ResolveBarriers();
}

void GRaceStatus::DisableBarriers()
{
    // Works on the whole world and not on the race's barrier list, so it needs no current race and
    // can also run after SetRoaming has cleared it. The last call also drops the race segments
    // gathered while the route was measured.
    RedoTopologyAndSceneryGroups();
    if (!WRoadNetwork::Exists())
        return;
    WRoadNetwork::Get().ResetBarriers();
    WRoadNetwork::Get().ResetRaceSegments();
}

// Timing -------------------------------------------------------------------------------------------------

void GRaceStatus::StartMasterTimer()
{
    // The clock begins at the race's own start time, which need not be zero.
    mRaceMasterTimer.Reset(mRaceParms != nullptr ? mRaceParms->GetStartTime() : 0.0f);
    mRaceMasterTimer.Start();
}

void GRaceStatus::StopMasterTimer()
{
    mRaceMasterTimer.Stop();
}

float GRaceStatus::GetRaceTimeElapsed() const
{
    return mRaceParms != nullptr ? mRaceMasterTimer.GetTime() : 0.0f;
}

// Time limit plus bonus time minus the clock, never below zero: a 60 s limit with 15 s of bonus
// leaves 25 s after 50 s. A race with no limit also gives 0, so 0 alone does not mean that time is
// up; callers test GetIsTimeLimited first.
float GRaceStatus::GetRaceTimeRemaining() const
{
    if (mRaceParms == nullptr)
        return 0.0f;
    const float limit = mRaceParms->GetTimeLimit() + mBonusTime;
    if (limit <= 0.0f)
        return 0.0f;
    return std::max(limit - mRaceMasterTimer.GetTime(), 0.0f);
}

bool GRaceStatus::IsRacerOutOfTime(const GRacerInfo &racer) const
{
    if (!GetIsTimeLimited())
        return false;
    // The racer's clock runs on through the cool-downs that a challenge's clock stands through: a
    // challenge lost by an escape with time in hand did not run out of it.
    if (IsChallengeRace())
        return GetRaceTimeRemaining() <= 0.0f;
    // The booths' bonus time belongs to the limit: a finisher inside it is in time. A human run
    // out of time has its clock stopped at that limit.
    return racer.GetIsOutOfTime() || racer.GetRaceTime() > mRaceParms->GetTimeLimit() + mBonusTime;
}

void GRaceStatus::AwardBonusTime(float seconds)
{
    // Taken before the bonus is added, so the racers are told the time they had left on reaching
    // the booth. With 12 s left and 30 s awarded they receive 12, and the race goes on with 42.
    const float remaining = GetRaceTimeRemaining();
    for (unsigned int i = 0; i < mRacerCount; ++i)
        mRacerInfo[i].NotifyTollboothCrossed(remaining);
    mBonusTime += seconds;
}

// Zeroed tables mean that no time has been set, which is how the lap getters read them. The clock
// is reset to the current race's start time, so mRaceParms must be assigned before this call.
// Clearing mTimeExpiredMsgSent lets the next race announce its own expiry.
void GRaceStatus::ClearTimes()
{
    std::memset(mLapTimes, 0, sizeof(mLapTimes));
    std::memset(mCheckTimes, 0, sizeof(mCheckTimes));
    mRaceMasterTimer.Stop();
    mRaceMasterTimer.Reset(mRaceParms != nullptr ? mRaceParms->GetStartTime() : 0.0f);
    mLastSecondTickSent = 0;
    mTaskTime = 0.0f;
    mBonusTime = 0.0f;
    mTimeExpiredMsgSent = false;
    mSuddenDeathMode = false;
}

// End of race -----------------------------------------------------------------------------------------------

void GRaceStatus::FinalizeRaceStats()
{
    if (mRaceContext == GRace::kRaceContext_Online)
        return;
    // Each racer's figures are completed before the adaptive difficulty is updated from the end of
    // the race. Online races skip both steps.
    for (unsigned int i = 0; i < mRacerCount; ++i)
        mRacerInfo[i].FinalizeRaceStats();
    UpdateAdaptiveDifficulty(kAdaptiveGain_FromFinalizeRace, nullptr);
}

void GRaceStatus::RaceAbandoned()
{
    if (mRaceContext != GRace::kRaceContext_Career || mRaceBin == nullptr || mRaceParms == nullptr)
        return;
    // Only career boss races are affected, and the epic pursuit is exempt even when it is flagged
    // as one.
    if (!mRaceParms->GetIsBossRace() || mRaceParms->GetIsEpicPursuitRace())
        return;
    GRaceDatabase *db = GRaceDatabase::mObj;
    if (db == nullptr)
        return;
    // Giving up one boss race takes back the completion of all boss races in the bin, so the
    // series has to be won again from the start. The map icons are then refreshed to match.
    for (unsigned int i = 0; i < mRaceBin->GetBossRaceCount(); ++i)
        db->ResetCareerCompleteFlag(mRaceBin->GetBossRaceHash(i));
    if (GManager::Exists())
        GManager::Get()->RefreshEngageTriggerIcons();
}

// Loading ---------------------------------------------------------------------------------------------------

bool GRaceStatus::IsAudioLoading()
{
    // One car whose sound is not ready is enough to report loading. A racer without a car, or a
    // car without the interface, does not hold things up.
    for (unsigned int i = 0; i < mRacerCount; ++i)
    {
        ISimable *simable = mRacerInfo[i].GetSimable();
        IAudible *audible = nullptr;
        if (simable != nullptr && simable->QueryInterface(&audible) && !audible->IsAudible())
            return true;
    }
    return false;
}

bool GRaceStatus::IsModelsLoading()
{
    for (unsigned int i = 0; i < mRacerCount; ++i)
    {
        ISimable *simable = mRacerInfo[i].GetSimable();
        IRenderable *renderable = nullptr;
        if (simable != nullptr && simable->QueryInterface(&renderable) && !renderable->IsRenderable())
            return true;
    }
    return false;
}

bool GRaceStatus::IsLoading()
{
    return IsAudioLoading() || IsModelsLoading() || (GManager::Exists() && !GManager::Get()->StockCarsLoaded());
}

// Wider than IsLoading: track streaming and a pending police spawn count too. This is the
// condition that scripts wait for.
bool GRaceStatus::AnythingLoading()
{
    return IsLoading() || TheTrackStreamer.IsLoadingInProgress() ||
           (ICopMgr::Exists() && ICopMgr::Get()->IsCopSpawnPending());
}

void GRaceStatus::NotifyScriptWhenLoaded()
{
    // The request is recorded even if everything is loaded already. Update then posts the message
    // on its next run, so a script is always answered from there and never from within this call.
    if (AnythingLoading())
        new EFadeScreenOn(false);
    mScriptWaitingForLoad = true;
}

// Per tick ------------------------------------------------------------------------------------------------

void GRaceStatus::Update(float dt)
{
    // A refresh asked for earlier is carried out on the first tick in racing mode, before the
    // racers are updated.
    if (mPlayMode == kPlayMode_Racing && mRefreshBinAfterRace)
    {
        RefreshBinWhileInGame();
        mRefreshBinAfterRace = false;
    }
    if (mPlayMode == kPlayMode_Roaming)
    {
        // Bin changes and warps wait here until free roam, so requests made during a race do not
        // disturb it. If both are due, the bin is entered first.
        if (mQueueBinChange)
        {
            EnterBin(CareerCurrentBin());
            mQueueBinChange = false;
        }
        // The marker is cleared only after a successful warp; a failed one is tried again on the
        // next tick.
        if (mWarpWhenInFreeRoam != 0 && GManager::Exists() && GManager::Get()->WarpToMarker(mWarpWhenInFreeRoam, false))
            mWarpWhenInFreeRoam = 0;
    }
    if (mPlayMode == kPlayMode_Racing && mRacerCount > 0)
    {
        // The order matters: all racers move on first, then they are ranked from this tick's
        // progress, and only then are the splits updated. The time limit comes last, so a racer
        // who finishes in this tick is not counted as out of time.
        UpdateRacers(dt);
        CalculateRankings();
        for (unsigned int i = 0; i < mRacerCount; ++i)
            mRacerInfo[i].UpdateSplits();
        PostRaceTime();
        CheckTimeLimit();
    }
    // Checked in both play modes, since a script may wait for loading in free roam as well as in a
    // race.
    if (mScriptWaitingForLoad && !AnythingLoading())
    {
        MLoadingComplete().Post(GameplayPort());
        mScriptWaitingForLoad = false;
    }
}

void GRaceStatus::UpdateRacers(float dt)
{
    // Counts AI racers before the main loop because the weight of a human depends on the full
    // number.
    unsigned int aiRacers = 0;
    for (unsigned int i = 0; i < mRacerCount; ++i)
        if (!mRacerInfo[i].GetIsHuman())
            ++aiRacers;
    // A human racer weighs as much as all the AI racers together, so the AI's catch-up follows
    // the players.
    const float humanWeight = std::max(1.0f, static_cast<float>(aiRacers));
    // Example: one human at 50 percent and three AI racers at 30 give (50 * 3 + 30 * 3) / 6 = 40,
    // where a plain mean would be 35.
    float sum = 0.0f, weight = 0.0f;
    for (unsigned int i = 0; i < mRacerCount; ++i)
    {
        GRacerInfo &racer = mRacerInfo[i];
        racer.Update(dt);
        // A racer without a car is still updated but stays out of the average, both in the sum and
        // in the weight.
        if (racer.GetSimable() == nullptr)
            continue;
        // The police bust an AI racer themselves; a player they bust is out of the race here, so
        // the race's end and its reports say busted.
        if (racer.GetIsHuman() && !racer.GetIsBusted() && !racer.IsFinishedRacing())
            if (IVehicle *vehicle = VehicleOf(racer.GetSimable()))
                if (IVehicleAI *ai = vehicle->GetAIVehiclePtr();
                    ai != nullptr && ai->GetPursuit() != nullptr && ai->GetPursuit()->IsPerpBusted())
                    racer.Busted();
        const float w = racer.GetIsHuman() ? humanWeight : 1.0f;
        sum += racer.GetPctRaceComplete() * w;
        weight += w;
    }
    // If no racer has a car the weight is 0; dividing by at least 1 then yields 0 percent.
    fAveragePercentComplete = sum / std::max(1.0f, weight);
}

void GRaceStatus::PostRaceTime()
{
    const float elapsed = GetRaceTimeElapsed();
    MNotifyRaceTime(elapsed, GetIsTimeLimited(), GetRaceTimeRemaining()).Post(GameplayPort());
    const int second = static_cast<int>(elapsed);
    // The race time goes out each tick, the second tick only when a new whole second is reached. A
    // long frame from 3.9 to 5.1 s sends one such message, not two.
    if (second > mLastSecondTickSent)
    {
        mLastSecondTickSent = second;
        MNotifyRaceTimeSecTick(elapsed).Post(GameplayPort());
    }
}

void GRaceStatus::CheckTimeLimit()
{
    if (!GetIsTimeLimited())
        return;
    if (IsChallengeRace())
    {
        // A challenge's clock stands still while the player's pursuit is cooling down. The choice
        // is made anew each tick, so the clock resumes by itself when the cool-down ends.
        if (mPlayerPursuitInCooldown)
            mRaceMasterTimer.Stop();
        else
            mRaceMasterTimer.Start();
    }
    // The flag limits expiry to once per race; bonus time awarded afterwards does not arm it
    // again, only ClearTimes does.
    if (mTimeExpiredMsgSent || GetRaceTimeRemaining() > 0.0f)
        return;
    mTimeExpiredMsgSent = true;
    MNotifyRaceTimeExpired().Post(GameplayPort());
    for (unsigned int i = 0; i < mRacerCount; ++i)
    {
        GRacerInfo &racer = mRacerInfo[i];
        // Only humans still on the road are stopped by the limit. AI racers and those already
        // finished keep their state.
        if (racer.GetIsHuman() && !racer.IsFinishedRacing())
            racer.RunOutOfTime();
    }
}

// Vehicle cache ---------------------------------------------------------------------------------------------

eVehicleCacheResult GRaceStatus::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const
{
    // During a race, or while the cache is locked, the answer is the same for every requester:
    // racers' cars are kept, and the status has no interest in other vehicles.
    if (mPlayMode == kPlayMode_Racing || mVehicleCacheLocked)
    {
        for (unsigned int i = 0; i < mRacerCount; ++i)
            if (vehicle != nullptr && mRacerInfo[i].GetSimable() == vehicle->GetSimable())
                return VCR_WANT;
        return VCR_DONTCARE;
    }
    const char *asking = requester != nullptr ? requester->GetCacheName() : "";
    // In free roam only the police and traffic managers are held back from reusing a racer's car.
    // Any other requester, or none, gets no objection.
    if (std::strcmp(asking, "AICopManager") != 0 && std::strcmp(asking, "AITrafficManager") != 0)
        return VCR_DONTCARE;
    return CanUnspawnRoamer(vehicle) ? VCR_DONTCARE : VCR_WANT;
}

// A car that is no racer's, or is inactive, may go at once. A racer's car must meet both limits: 5
// s off screen at 80 m is kept, and so is 3 s at 200 m, while 5 s at 200 m may go.
bool GRaceStatus::CanUnspawnRoamer(const IVehicle *vehicle) const
{
    if (vehicle == nullptr || !vehicle->IsActive())
        return true;
    bool racer = false;
    for (unsigned int i = 0; i < mRacerCount && !racer; ++i)
        racer = mRacerInfo[i].GetSimable() == vehicle->GetSimable();
    if (!racer)
        return true;
    if (vehicle->GetOffscreenTime() < kRoamerOffscreenTime)
        return false;
    return Sim::DistanceToCamera(vehicle->GetPosition()) >= kRoamerUnspawnDistance;
}
