/*
 * Runs the police radio and its music as a single shared sim activity. Construct hands out the one
 * object and counts its users, and Release lets it go with the last of them. OnTask serves two
 * periodic tasks: one brings pursuit, cars, players and formations up to date and then moves the
 * state machines, the other runs the observer and the road-block flow and has the speech manager
 * deduce. Messages and detachments change the shared state between these runs, above all mFlags,
 * where BUSTED halts most of the work, and mPursuitState. GetCustomized turns a car's parts into
 * the flags and colour the radio can name.
 */
#include "speech/sound_ai.h"

#include "ai/iperpetrator.h"
#include "audio/audio_memory.h"
#include "audio/sound_switches.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "base/message.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/iroad_block.h"
#include "profile/fe_customization_record.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/music_flow.h"
#include "speech/pursuit_flow.h"
#include "speech/roadblock_flow.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_observer.h"
#include "speech/strategy_flow.h"

#include <algorithm>
#include <cmath>

using Speech::SecondsSince;

namespace
{
Sim::IActivity::Prototype gSoundAIPrototype(UCrc32("SoundAI"), &SoundAI::Construct);

constexpr float kSpeechTaskRate = 0.1f;
constexpr float kCommentTaskRate = 0.25f;
constexpr float kDirectionHoldTime = 3.0f; // s a new heading must hold before it is named
// GetTimeLastNailedCop answers this when no voice has been rammed; being so large, it fails a test
// for a recent hit.
constexpr float kNoneRammed = 65535.0f;

// The voice slots hold the largest voice class.
constexpr std::size_t kActorSlotSize = std::max({sizeof(JVXCop), sizeof(JVXAirSupport), sizeof(JVXDispatch)});
static_assert(kActorSlotSize <= 512, "a voice actor fits a slot of the audio pool's voice pool");

// The deck sizes reserved at construction.
void ReserveUsage(Speech::VoiceUsage &usage)
{
    usage.voices.reserve(8);
    usage.cs_Rhino.reserve(6);
    usage.cs_SuperPursuit.reserve(6);
    usage.cs_City.reserve(20);
    usage.cs_Coastal.reserve(10);
    usage.cs_Rosewood.reserve(10);
    usage.cs_Alpine.reserve(10);
}
} // namespace

const HeatCutoffs SoundAI::heat_cutoffs[4] = {
    {2.0f, Type_heat_level_2},
    {3.0f, Type_heat_level_3},
    {4.0f, Type_heat_level_4},
    {5.0f, Type_heat_level_5},
};

// The singleton base registers the object before the body runs, so the flows created below can
// already find it through Get().
SoundAI::SoundAI()
    : Sim::Activity(1), UTL::Collections::Singleton<SoundAI>(this),
      mTune(Attrib::FindCollectionWithDefault(Attrib::Gen::speechtune::ClassKey(), 0)),
      mPursuitLevel(Attrib::FindCollectionWithDefault(Attrib::Gen::pursuitlevels::ClassKey(), 0))
{
    // Counts the caller of Construct that caused this object to be made.
    mRefCount = 1;
    mMainUpdate = AddTask(UCrc32("Speech"), kSpeechTaskRate, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mMainUpdate, "Speech");
    mProcessObservations = AddTask(UCrc32("Comment"), kCommentTaskRate, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mProcessObservations, "Speech");
    mActors.reserve(kNumActorSlots);
    ReserveUsage(mUsage);
    mRecentBlowby.distance = 32767.0f;
    mT_pursuitStart = WorldTimer;

    // The handlers hold this object's address, so each returned handle is kept for the destructor
    // to destroy. Busted and restart share the "Gameplay" port and differ by message type.
    mMsgPerpBusted = Vexil::Handler(this, &SoundAI::MessagePerpBusted)._AddToPort(UCrc32("Gameplay"));
    mMsgAIPerpBusted = Vexil::Handler(this, &SoundAI::MessageAIPerpBusted)._AddToPort(UCrc32("AIRacerBusted"));
    mMsgRestart = Vexil::Handler(this, &SoundAI::MessageRestart)._AddToPort(UCrc32("Gameplay"));
    mMsgInfraction = Vexil::Handler(this, &SoundAI::MessageInfraction)._AddToPort(UCrc32("Infraction"));
    mMsgUnspawnCop = Vexil::Handler(this, &SoundAI::MessageUnspawnCop)._AddToPort(UCrc32("SoundAI"));
    mMsgTireBlown = Vexil::Handler(this, &SoundAI::MessageTireBlown)._AddToPort(UCrc32("TireBlo"));

    // Never grows: a full pool means no new voice.
    mActorPool = bNewSlotPool(static_cast<int>(kActorSlotSize), kNumActorSlots, "VoiceActors slotpool",
                              AudioMemoryPool >= 0 ? AudioMemoryPool : MAIN_MEMORY_POOL);
    // The pool may be null; construction goes on without it.
    if (mActorPool != nullptr)
    {
        mActorPool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
        mActorPool->ClearFlag(SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE);
    }
    // The dispatcher's class counts towards the slot size, so the pool is set up before it and
    // deleted after it.
    mDispatch = new JVXDispatch();
    mPursuitFlow = new ("PursuitFlow") Speech::PursuitFlow();
    mStrategyFlow = new ("StrategyFlow") Speech::StrategyFlow();
    mObserver = new ("Observer") Speech::Observer();
    mRoadblockFlow = new ("RoadblockFlow") Speech::RoadblockFlow();
    mMusicFlow = new ("MusicFlow") Speech::MusicFlow();

    // Without force the answer may be 0, which IsHeadingValid takes as no heading yet.
    const uint32_t direction = CalcPlayerDirection(false);
    for (CarHeading &heading : mPlayerCurrent)
        heading = {direction, ROAD_UNTAGGED};
    for (CarHeading &heading : mAICurrent)
        heading = {0, ROAD_UNTAGGED};

    // One card for each id from Primary1 to Cross, both included. The loop relies on these
    // enumerators being consecutive.
    for (int id = Primary1; id <= Cross; ++id)
        mUsage.voices.push_back(id);
    mUsage.voices.Shuffle();

    ModifyTask(mMainUpdate, kSpeechTaskRate);
    ModifyTask(mProcessObservations, kCommentTaskRate);
}

SoundAI::~SoundAI()
{
    // The tasks go first, so that OnTask cannot run on flows and voices that are already deleted.
    RemoveTask(mMainUpdate);
    RemoveTask(mProcessObservations);
    for (Speech::copPair &pair : mActors)
        delete pair.cop;
    mActors.clear();
    // Only cleared, not deleted: whatever reads these during the deletes below finds null instead
    // of a dead voice.
    mLeader = nullptr;
    mHeli = nullptr;
    mLatestCop = nullptr;
    mLastCopInFormation = nullptr;
    mCopsInFormation.clear();
    Sim::Collision::RemoveListener(this);
    delete mPursuitFlow;
    delete mStrategyFlow;
    delete mObserver;
    delete mRoadblockFlow;
    delete mMusicFlow;
    delete mDispatch;
    // The voices are gone, so the pool is empty when it goes.
    if (mActorPool != nullptr)
        bDeleteSlotPool(mActorPool);
    mActorPool = nullptr;
    Vexil::Handler::Destroy(mMsgPerpBusted);
    Vexil::Handler::Destroy(mMsgAIPerpBusted);
    Vexil::Handler::Destroy(mMsgRestart);
    Vexil::Handler::Destroy(mMsgInfraction);
    Vexil::Handler::Destroy(mMsgUnspawnCop);
    Vexil::Handler::Destroy(mMsgTireBlown);
    // The count is static and outlives the object, so it is brought to 0 when the object goes
    // without its last Release.
    if (mRefCount > 0)
        mRefCount = 0;
}

// Gives null with sound off or in split screen. Otherwise the callers share one object: a second
// call raises the count to 2, and two calls of Release are then needed to end it.
Sim::IActivity *SoundAI::Construct(Sim::Param)
{
    if (IsSoundEnabled == 0 || Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
        return nullptr;
    if (SoundAI *ai = Get())
    {
        ++mRefCount;
        return ai;
    }
    return new SoundAI();
}

void *SoundAI::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SoundAI");
}

void SoundAI::operator delete(void *ptr, std::size_t size)
{
    // The pool wants the block's size back, which the sized form of operator delete supplies.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "SoundAI");
}

void SoundAI::Release()
{
    // A call too many is ignored; the decrement would otherwise take the count past 0.
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0)
        Sim::Activity::Release();
}

void SoundAI::OnAttached(IAttachable *other)
{
    IVehicle *vehicle = nullptr;
    if (other != nullptr && other->QueryInterface(&vehicle) && vehicle != nullptr)
        OnVehicleAdded(vehicle);
}

void SoundAI::OnDetached(IAttachable *other)
{
    if (other == nullptr)
        return;
    IVehicle *vehicle = nullptr;
    if (other->QueryInterface(&vehicle) && vehicle != nullptr)
        OnVehicleRemoved(vehicle);
    // Compared by their objects: a pursuit detaches while it is being destroyed, when its IPursuit
    // is already gone.
    UTL::COM::Object *object = other->GetCOMObject();
    // The pointer is dropped without a call through it. An AI pursuit still under way keeps the
    // state at kOtherTarget.
    if (mPursuit != nullptr && object == mPursuitObject)
    {
        mPursuit = nullptr;
        mPursuitObject = nullptr;
        mT_pursuitStart = WorldTimer;
        mPursuitState = mAIPursuit != nullptr ? kOtherTarget : kInactive;
    }
    // Not an else: if both pointers named the same object, the test above sets kOtherTarget and
    // this one then brings it down to kInactive.
    if (mAIPursuit != nullptr && object == mAIPursuitObject)
    {
        mAIPursuit = nullptr;
        mAIPursuitObject = nullptr;
        // While the player's own pursuit lives, its state is left alone.
        if (mPursuit == nullptr && mPursuitState == kOtherTarget)
            mPursuitState = kInactive;
    }
}

// Both tasks arrive here and are told apart by their handle. Once the suspect is busted the
// syncing and the comments stop, but Deduce still runs on each "Comment" task.
bool SoundAI::OnTask(HSIMTASK__ *task, float)
{
    // Seconds of silence on the cop channel; 0 while someone speaks, which also keeps
    // DealWithDeadAir below from running.
    mDeadAir = Speech::Manager::IsCopSpeechBusy()
                   ? 0.0f
                   : SecondsSince(Speech::Manager::GetTimeSinceLastEvent(Speech::COPSPEECH_MODULE));
    const bool busted = (mFlags & BUSTED) != 0;
    if (task != nullptr && task == mMainUpdate)
    {
        // A one-shot switch: it is cleared once served, or the voices would change on each run.
        if (FORCE_VOICE_RANDOMIZATION != 0)
        {
            ForceGlobalVoiceChange();
            FORCE_VOICE_RANDOMIZATION = 0;
        }
        if (!busted)
        {
            SyncPursuit();
            SyncCarsToActors();
            SyncPlayers();
            SyncFormations();
            ShuffleActors();
            // Comes after the sync steps, so that it acts on the state they have just set.
            UpdateStateMachines();
            if (IsSpeechEnabled != 0 && mDeadAir > 0.0f)
                DealWithDeadAir();
        }
    }
    else if (task != nullptr && task == mProcessObservations)
    {
        if (!busted)
        {
            mObserver->Update();
            mRoadblockFlow->Update();
        }
        Speech::Manager::Deduce();
    }
    return true;
}

bool SoundAI::IsMusicActive() const
{
    return mMusicFlow != nullptr && mMusicFlow->GetState() != -1;
}

bool SoundAI::IsHighIntensity() const
{
    return mPlayerHeat >= mTune.HighIntensityMark() || mPursuitDuration >= mTune.PursuitDurationHighIntensity();
}

// Seconds since the latest ramming of any voice: with cops rammed 12 s and 4 s ago it gives 4.
// Voices never rammed are skipped, as their time would mean nothing.
float SoundAI::GetTimeLastNailedCop() const
{
    float least = kNoneRammed;
    for (const Speech::copPair &pair : mActors)
        if (pair.cop != nullptr && pair.cop->GetTimesRammed() > 0)
            least = std::min(least, pair.cop->GetTimeLastRammed());
    return least;
}

// With a player pursuit its own answer counts, even when that is null; the list is searched only
// without one, and the first block of a player pursuit wins.
IRoadBlock *SoundAI::GetRoadblock() const
{
    if (mPursuit != nullptr)
        return mPursuit->GetRoadBlock();
    for (IRoadBlock *block : IRoadBlock::GetList())
    {
        const IPursuit *pursuit = block->GetPursuit();
        if (pursuit != nullptr && pursuit->IsPlayerPursuit())
            return block;
    }
    return nullptr;
}

bool SoundAI::IsHeadingValid() const
{
    const int road = mPlayerCurrent[0].roadID;
    // Roads 1 to 80 count, both ends included, and direction 0 means that the heading has not
    // settled.
    return road >= 1 && road <= 80 && mPlayerCurrent[0].direction != 0;
}

Type_direction SoundAI::CalcPlayerDirection(bool force)
{
    const float x = mSmoothedFWRoad.x;
    const float z = mSmoothedFWRoad.z;
    uint32_t direction;
    if (std::fabs(z) >= std::fabs(x))
        direction = z <= 0.0f ? Type_direction_Northbound : Type_direction_Southbound;
    else
        direction = x <= 0.0f ? Type_direction_Westbound : Type_direction_Eastbound;
    // The hold time starts at the call that notices the change, so it depends on regular calls. A
    // heading that flickers restarts it each time.
    if (direction != mLastDirection)
    {
        mLastDirection = direction;
        mT_directionChanged = WorldTimer;
    }
    // If the change is noticed at 10 s, an unforced call at 12 s gives 0 and one at 13.5 s the new
    // heading. Force skips the wait but not the restart above.
    if (force || SecondsSince(mT_directionChanged) > kDirectionHoldTime)
        return static_cast<Type_direction>(mLastDirection);
    return static_cast<Type_direction>(0);
}

// Does nothing unless the local player's car is a perpetrator, the cop manager exists with cops
// enabled, and the pursuit level is valid. The flag is set only after all these tests, so it does
// not stay behind on a refusal.
void SoundAI::Force911State()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    IPerpetrator *perp = nullptr;
    if (car == nullptr || !car->QueryInterface(&perp) || perp == nullptr)
        return;
    ICopMgr *cops = ICopMgr::Get();
    if (cops == nullptr || ICopMgr::mDisableCops || !mPursuitLevel.IsValid())
        return;
    mFlags |= DISP911_ACTIVE;
    perp->Set911CallTime(mPursuitLevel.Get(Attrib::StringToKey("Lifetime911")).Get<float>());
    cops->LockoutCops(false);
}

float SoundAI::GetPlayerStopTime() const
{
    return SecondsSince(mT_reallylowspeed);
}

float SoundAI::GetTimeLastCrashed() const
{
    return SecondsSince(mT_lastCrashed);
}

// Message handlers.

void SoundAI::MessagePerpBusted(const MPerpBusted &)
{
    mFocus = kTerminal;
    if (mMusicFlow != nullptr)
    {
        MControlWayloom music(false, 15, 0, 0);
        // The port decides who receives the message, so it is set before Deliver.
        music.SetPort(UCrc32("Event"));
        music.Deliver();
    }
    // From now on OnTask skips the syncing, the observer and the road-block flow.
    mFlags |= BUSTED;
}

void SoundAI::MessageAIPerpBusted(const MPerpBusted &)
{
    // An AI racer's arrest uses the same message type as the player's but its own port. It matters
    // only during a pursuit, and nothing is said if no cop is found.
    if (mPursuitState == kInactive)
        return;
    if (JVXCop *cop = FindFurthestCop(true))
        cop->Arrest();
}

void SoundAI::MessageRestart(const MRestartRace &)
{
    ResetPursuit(true);
    if (Speech::Module *module = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
        module->ReleaseResource();
    // Cleared even when there is no cop speech module.
    Speech::Manager::ClearPlayback();
}

void SoundAI::MessageInfraction(const MMiscSound &message)
{
    // Only the latest infraction is kept.
    mInfraction = message.GetSoundID();
}

void SoundAI::MessageUnspawnCop(const MUnspawnCop &message)
{
    HSIMABLE__ *handle = message.GetCopHandle();
    JVXCop *cop = mActors.Find(handle);
    if (cop == nullptr)
        return;
    // Parameters 1 and 3 to 6 silence the voice but keep it in mActors; others, 2 for instance,
    // remove it.
    switch (message.GetParam())
    {
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
            cop->SetActive(false);
            break;
        default:
            RemoveCop(handle);
            break;
    }
}

void SoundAI::MessageTireBlown(const MGamePlayMoment &)
{
    // A blown tyre is taken as a hit on the spike belt, which may also start the outcome timer of
    // the road-block flow.
    mRoadblockFlow->NailedSomethingInRB(Speech::RoadblockFlow::NAILED_SPIKES);
    JVXCop *cop = FindClosestCop(true, true);
    // Without a cop nearby the observation is still made, with speaker -1.
    mObserver->Observe(Speech::Collision_Suspect_Spikebelt, cop != nullptr ? cop->GetSpeakerID() : -1, 1.0f);
}

// Car customisation.

namespace
{
// The car-part slots the radio describes.
constexpr int kDecalSlotFirst = 72;
constexpr int kDecalSlotLast = CARSLOTID_DECAL_MODEL_LAST;
constexpr int kRacingNumberSlots[] = {CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, CARSLOTID_DECAL_LEFT_DOOR_RNUMBER,
                                      CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER};
static_assert(CARSLOTID_BASE_PAINT == 76 && CARSLOTID_VINYL_LAYER0 == 77, "the paint and vinyl slots");

// The colour names of the paint parts' "SPEECHCOLOUR", in the order of their Type_car_color bits.
constexpr const char *kColourNames[] = {"RED",  "BLACK",  "WHITE", "BLUE",   "GREEN", "ORANGE", "SILVER",
                                        "GOLD", "PURPLE", "BROWN", "YELLOW", "PINK",  "BEIGE"};
constexpr int NumberOfColourHashToSoundColourMaps = 13;
static_assert(sizeof(kColourNames) / sizeof(kColourNames[0]) == NumberOfColourHashToSoundColourMaps);

bool Installed(const FECustomizationRecord &record, int slot)
{
    // A negative part index means an empty slot.
    return record.InstalledPartIndices[slot] >= 0;
}

// 0 when the hash names no radio colour.
uint32_t SoundColourOf(unsigned int hash)
{
    // The position in the table is the bit number: BLACK at 1 gives 2, BEIGE at 12 gives 4096.
    // Reordering the names would therefore make the radio call out wrong colours.
    for (int i = 0; i < NumberOfColourHashToSoundColourMaps; ++i)
        if (bStringHash(kColourNames[i]) == hash)
            return 1u << i;
    return 0;
}
} // namespace

// Adds to what the caller passes in: flags are only ORed and the colour is written only when one
// is found, so leftovers from another car would stay. The answer is true even for a null vehicle,
// which changes nothing.
bool SoundAI::GetCustomized(IVehicle *vehicle, CarCustomizations &custom)
{
    if (vehicle == nullptr)
        return true;
    const CarType type = vehicle->GetModelType();
    const FECustomizationRecord *record = vehicle->GetCustomizations();
    const CarPart *paint = nullptr;
    // A car without a record gets no flags, only the colour of its type's default paint. An
    // unknown type leaves paint null and the colour untouched.
    if (record == nullptr)
    {
        if (CarTypeInfoArray != nullptr && type >= 0 && type < NUM_CARTYPES)
            paint =
                CarPartDB.NewGetFirstCarPart(type, CARSLOTID_BASE_PAINT, CarTypeInfoArray[type].DefaultBasePaint, -1);
    }
    else
    {
        paint = CarPartDB.GetCarPartByIndex(record->InstalledPartIndices[CARSLOTID_BASE_PAINT]);
        if (Installed(*record, CARSLOTID_VINYL_LAYER0))
            custom.flags |= VINYLS;
        // One filled slot of the four is enough; more set the same flag again.
        for (int slot : kRacingNumberSlots)
            if (Installed(*record, slot))
                custom.flags |= RACING_NUMS;
        for (int slot = kDecalSlotFirst; slot <= kDecalSlotLast; ++slot)
            if (Installed(*record, slot))
                custom.flags |= DECALS;
        custom.flags |= PAINT;
    }
    // A paint without the attribute gives 0. A hash that matches no name leaves the colour alone,
    // while that of "BLUE", at index 3, gives 8.
    if (paint != nullptr)
        if (const uint32_t colour = SoundColourOf(paint->GetAppliedAttributeUParam(bStringHash("SPEECHCOLOUR"), 0)))
            custom.color = colour;
    return true;
}
