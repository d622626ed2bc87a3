/*
 * Keeps the pools of sound states that cars, collisions, music and other sources attach to. Types
 * are registered as records; entering a world picks the best record for a manager's kind and
 * creates a set number of states, linked in one list per manager. Updates walk that list, and the
 * car managers first match cars in range to free states. ExitWorld detaches and deletes the
 * states. Registration has to come before EnterWorld, because a state with no matching record is
 * not created.
 */
#include "audio/sound_framework.h"

#include "audio/collision_event.h"
#include "audio/snd_camera.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/sim.h"

namespace
{
// The node holds an untyped pointer, so the template argument must match the list the node came
// from.
template <typename Record>
Record *RecordAt(const bPNode *node)
{
    return static_cast<Record *>(node->GetObject());
}

// Drops the list entries; the records themselves are not deleted here.
template <typename Record>
void Clear(bPList<Record> &list)
{
    while (list.RemoveHead() != nullptr)
    {
    }
}

// The car kinds fall back on the player car's records.
bool IsCarKind(int kind)
{
    return kind == eMM_AIRACECAR || kind == eMM_COPCAR || kind == eMM_TRAFFIC || kind == eMM_TRUCK;
}

// Starts at the base of the first record, so a record is not on its own chain. The chain has to
// end in null or the loop would not finish.
template <typename Record, typename BaseOf>
bool OnBaseChain(const Record *of, const Record *record, BaseOf baseOf)
{
    for (const Record *base = baseOf(of); base != nullptr; base = baseOf(base))
        if (base == record)
            return true;
    return false;
}

// Finds the record for a type index: one of the kind's own group if there is one, otherwise, for
// the car kinds, a player-car record. A derived record wins over its base whichever was registered
// first; between unrelated records the earlier one stays. For example, eMM_COPCAR with just a
// player-car record at that index gets that record, and a cop record met later replaces it.
const SndBase::TypeInfo *ChooseType(const bPList<SndBase::TypeInfo> &list, int kind, int index)
{
    const SndBase::TypeInfo *best = nullptr;
    bool bestIsFallBack = false;
    auto baseOf = [](const SndBase::TypeInfo *r) { return r->baseTypeInfo; };
    for (bPNode *node = list.GetHead(); !list.EndOfList(node); node = node->GetNext())
    {
        const SndBase::TypeInfo *record = RecordAt<SndBase::TypeInfo>(node);
        if (SndID::TypeIndex(record->ObjectID) != index)
            continue;
        const int group = SndID::Group(record->ObjectID);
        if (group == kind)
        {
            // The more derived record of the kind's own group wins.
            if (best == nullptr || bestIsFallBack || OnBaseChain(record, best, baseOf))
            {
                best = record;
                bestIsFallBack = false;
            }
        }
        else if (IsCarKind(kind) && group == eMM_PLAYERCAR && best == nullptr)
        {
            best = record;
            bestIsFallBack = true;
        }
    }
    return best;
}

// Returns null when there is no record or the record has no create function, so a type that was
// not registered simply yields no object.
SndBase *Create(const SndBase::TypeInfo *record, int kind, int instance, int index)
{
    if (record == nullptr || record->createObject == nullptr)
        return nullptr;
    SndBase *object = record->createObject(SndID::Hint(record->ObjectID));
    // The ID uses the kind that was asked for, not the record's group, so a player-car type
    // created for a cop car carries the cop kind.
    if (object != nullptr)
        object->objectID = SndID::Make(kind, instance, index);
    return object;
}

int NumLocalPlayers()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN ? 2 : 1;
}

bVector3 PositionOf(const JVX_CarState &car)
{
    const bVector4 &p = car.GetPosition();
    return bVector3(p.x, p.y, p.z);
}
} // namespace

// ---- the registry ----

void CSTATEMGR_Base::RegisterSFX(SndBase::TypeInfo *record)
{
    // Registration order counts: between unrelated records that fit equally well, the choosers
    // keep the earlier one.
    m_SFXClassList.AddTail(record);
}

void CSTATEMGR_Base::RegisterSFXCTL(SndBase::TypeInfo *record)
{
    m_SFXCTRLClassList.AddTail(record);
}

void CSTATEMGR_Base::RegisterSTATE(CSTATE_Base::StateInfo *record)
{
    m_STATEClassList.AddTail(record);
}

void CSTATEMGR_Base::ClearClassLists()
{
    Clear(m_SFXClassList);
    Clear(m_SFXCTRLClassList);
    Clear(m_STATEClassList);
}

const SndBase::TypeInfo *CSTATEMGR_Base::ChooseSFXType(eMAINMAPSTATES kind, int index)
{
    return ChooseType(m_SFXClassList, kind, index);
}

const SndBase::TypeInfo *CSTATEMGR_Base::ChooseSFXCTLType(eMAINMAPSTATES kind, int index)
{
    return ChooseType(m_SFXCTRLClassList, kind, index);
}

SndBase *CSTATEMGR_Base::CreateSFX(int instance, int index)
{
    return Create(ChooseSFXType(m_eStateType, index), m_eStateType, instance, index);
}

SndBase *CSTATEMGR_Base::CreateSFXCTL(int instance, int index)
{
    return Create(ChooseSFXCTLType(m_eStateType, index), m_eStateType, instance, index);
}

// The first record of the manager's kind serves as the default, even with another sub-type. A
// record of the wanted sub-type replaces it, and a more derived one replaces that. With records of
// sub-types 0 and 2 in that order, asking for 2 gives the second and asking for 5 gives the first.
CSTATE_Base *CSTATEMGR_Base::CreateState(int subType, int)
{
    const CSTATE_Base::StateInfo *best = nullptr;
    auto baseOf = [](const CSTATE_Base::StateInfo *r) { return r->baseStateInfo; };
    auto subTypeOf = [](const CSTATE_Base::StateInfo *r) { return r->StateID & 0xFFFF; };
    for (bPNode *node = m_STATEClassList.GetHead(); !m_STATEClassList.EndOfList(node); node = node->GetNext())
    {
        const CSTATE_Base::StateInfo *record = RecordAt<CSTATE_Base::StateInfo>(node);
        if (SndID::Group(record->StateID) != m_eStateType)
            continue;
        if (best == nullptr)
            best = record;
        else if (subTypeOf(record) == subType && (subTypeOf(best) != subType || OnBaseChain(record, best, baseOf)))
            best = record;
    }
    if (best == nullptr || best->createState == nullptr)
        return nullptr;
    CSTATE_Base *state = best->createState(SndID::Hint(best->StateID));
    if (state == nullptr)
        return nullptr;
    // Stores the sub-type asked for, which differs from the record's own when the default was
    // used.
    state->m_StateInstType = subType;
    AppendState(state);
    return state;
}

// ---- the base manager ----

CSTATEMGR_Base::~CSTATEMGR_Base() = default;

// Takes over a state that is in no list yet, since its links are overwritten. Instance numbers
// count up from 0 in list order, and GetStateObj(int) finds states by them.
void CSTATEMGR_Base::AppendState(CSTATE_Base *state)
{
    if (state == nullptr)
        return;
    state->m_pStateMgr = this;
    state->m_InstNum = m_CurNumStates;
    state->m_eStateType = m_eStateType;
    state->m_pNextState = nullptr;
    // Walks a pointer to the link rather than to the state, so an empty list needs no special
    // case: the new state is then written straight into m_pHeadStateObj.
    CSTATE_Base **tail = &m_pHeadStateObj;
    CSTATE_Base *previous = nullptr;
    while (*tail != nullptr)
    {
        previous = *tail;
        tail = &(*tail)->m_pNextState;
    }
    state->m_pPreviousState = previous;
    *tail = state;
    ++m_CurNumStates;
}

// Returns how many states were really made, which may be below count. Failed ones are skipped
// without leaving a gap in the instance numbers. Setup runs before the forced controllers are
// added.
int CSTATEMGR_Base::CreateStates(int count, int sfxFlags, int forcedControllers)
{
    int made = 0;
    for (int i = 0; i < count; ++i)
    {
        CSTATE_Base *state = CreateState(0, sfxFlags);
        if (state == nullptr)
            continue;
        state->Setup(sfxFlags);
        if (forcedControllers != 0)
            state->ForceCreateSFXCtrls(forcedControllers);
        ++made;
    }
    return made;
}

// Returns the first unattached state, or null when all are taken. The argument is ignored here;
// the collision manager's override uses it to judge the new event.
CSTATE_Base *CSTATEMGR_Base::GetFreeState(void *)
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (!state->bIsAttached)
            return state;
    return nullptr;
}

void CSTATEMGR_Base::UpdateParams(float dt)
{
    if (!bIsInitialized)
        return;
    // A pause stops the manager's own clock: m_DeltaTime becomes 0 and m_CurTime stands still. The
    // states are still updated and get the unchanged dt, so a state that must hold still in a
    // pause cannot rely on its dt being 0.
    if (g_JVXIsPaused())
        m_DeltaTime = 0.0f;
    else
    {
        m_DeltaTime = dt;
        m_CurTime += dt;
    }
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        state->UpdateParams(dt);
}

void CSTATEMGR_Base::ProcessUpdate()
{
    if (!bIsInitialized)
        return;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        state->ProcessUpdate();
}

// The list is emptied before the states go, so a lookup in this manager made during a Detach finds
// nothing instead of a state about to be deleted.
void CSTATEMGR_Base::ExitWorld()
{
    bIsInitialized = false;
    m_CurNumStates = 0;
    CSTATE_Base *state = m_pHeadStateObj;
    m_pHeadStateObj = nullptr;
    while (state != nullptr)
    {
        // Read before the delete, after which the link is gone.
        CSTATE_Base *next = state->m_pNextState;
        state->Detach();
        delete state;
        state = next;
    }
}

// True for a manager without states, so an empty kind does not hold up loading.
bool CSTATEMGR_Base::IsDataLoaded()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (!state->IsDataLoaded())
            return false;
    return true;
}

CSTATE_Base *CSTATEMGR_Base::GetStateObj(int instance) const
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (state->m_InstNum == instance)
            return state;
    return nullptr;
}

// Asks attached states only, so a pointer left over in a free state cannot match.
CSTATE_Base *CSTATEMGR_Base::GetStateObj(void *p) const
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (state->bIsAttached && state->IsAttachedToThis(p))
            return state;
    return nullptr;
}

int CSTATEMGR_Base::GetAttachedStateCount() const
{
    int n = 0;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        n += state->bIsAttached ? 1 : 0;
    return n;
}

void CSTATEMGR_Base::DisconnectMixMap()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        state->DisconnectMixMap();
}

void CSTATEMGR_Base::SafeConnectOrphanObjects()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        state->SafeConnectOrphanObjects();
}

// ---- the kinds ----

void CSTATEMGR_Main::EnterWorld(eSndGameMode mode)
{
    constexpr int kMainSFX = 0xFF;        // speech, ambience, common, cut-scene and moment streams, HUD
    constexpr int kMainControllers = 0x3; // master volume, game state
    CreateStates(1, kMainSFX, kMainControllers);
    CSTATEMGR_Base::EnterWorld(mode);
    // The one main state follows no car or event, so it is attached to null on entry and stays out
    // of GetFreeState's reach.
    if (m_pHeadStateObj != nullptr)
        m_pHeadStateObj->Attach(nullptr);
}

void CSTATEMGR_Music::EnterWorld(eSndGameMode mode)
{
    // The single music state is attached at once for the same reason as the main one, here before
    // the base EnterWorld.
    constexpr int kMusicSFX = 0x3; // the music object
    CreateStates(1, kMusicSFX);
    if (m_pHeadStateObj != nullptr)
        m_pHeadStateObj->Attach(nullptr);
    CSTATEMGR_Base::EnterWorld(mode);
}

// One truck among the player cars is enough, and in split screen both players' states then get the
// truck effects.
bool CSTATEMGR_PlayerCar::FindTruck()
{
    for (JVX_CarState *car : JVX_CarState::GetList())
        if (car->mContext == Sound::CONTEXT_PLAYER && car->mAttributes.Get(kTruckFlagKey).Get<uint32_t>(0) != 0)
            return true;
    return false;
}

void CSTATEMGR_PlayerCar::ExitWorld()
{
    // The loop variable is a reference, so the camera's own entries are cleared and not copies of
    // them.
    for (JVXCar *&car : SndCamera::m_PLayerCars)
        car = nullptr;
    CSTATEMGR_Base::ExitWorld();
}

void CSTATEMGR_PlayerCar::EnterWorld(eSndGameMode mode)
{
    // Engine, shifts, turbo, nitrous, spark chatter, skids, road and wind noise, rain, wind weather,
    // bottom-out, reverb, pre-collision woosh; the truck effects on a truck.
    constexpr int kPlayerSFX = 0x53BFA;
    constexpr int kTruckSFX = 0x80000;
    constexpr int kPlayerControllers = 0x100; // the rear 3-D position
    // Must come before CreateStates, which takes the effect flags from it: 0x53BFA for a car,
    // 0xD3BFA for a truck.
    IsTruck = FindTruck();
    CreateStates(NumLocalPlayers(), kPlayerSFX | (IsTruck ? kTruckSFX : 0), kPlayerControllers);
    CSTATEMGR_Base::EnterWorld(mode);
}

// Lets UpdateParams see that a car already has a state, so that it is not given a second one.
CSTATE_Base *CSTATEMGR_CarState::FindStateOf(const JVX_CarState *car) const
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (state->bIsAttached && state->m_pCar == car)
            return state;
    return nullptr;
}

// Goes through the connected cars of this manager's context, detaches those that stopped or moved
// out of range, and gives free states to those that came in range. A state released early in the
// pass can serve a later car in the same pass.
void CSTATEMGR_CarState::UpdateParams(float dt)
{
    if (!bIsInitialized)
        return;
    // In split screen no cop car gets a new state, though attached ones are still checked and
    // released.
    const bool mayAttach = !(m_eStateType == eMM_COPCAR && NumLocalPlayers() == 2);
    for (CarSoundConn *conn : CarSoundConn::GetList())
    {
        JVX_CarState *car = conn->mState;
        if (!conn->mConnected || car == nullptr || car->mContext != m_CarContext)
            continue;
        CSTATE_Base *state = FindStateOf(car);
        // Cut scenes can stop a car's simulation while it is still on show. Racers and cops then
        // go on to the range test instead of being detached; other contexts get no such exception.
        const bool heldByCutScene =
            (m_CarContext == Sound::CONTEXT_AIRACER || m_CarContext == Sound::CONTEXT_COP) && INIS::IsScenePlaying();
        if (!car->mSimUpdating && !heldByCutScene)
        {
            if (state != nullptr)
                state->Detach();
            continue;
        }
        const bVector3 position = PositionOf(*car);
        int player = 0;
        GetClosestPlayerCar(&position, true, player);
        // Measured from the camera of the closest player, not from that player's car. One distance
        // serves for both attaching and detaching, and a car exactly at it counts as out of range.
        const bool inRange = bDistBetween(&position, &SndCamera::m_CurCamPos[player]) < m_fConnectDistance;
        if (state != nullptr)
        {
            if (!inRange)
                state->Detach();
        }
        else if (inRange && mayAttach)
        {
            // With no free state the car goes without sound for now and is tried again on the next
            // update while it stays in range.
            if (CSTATE_Base *free = GetFreeState(car))
                free->Attach(car);
        }
    }
    // Runs after the matching, so a newly attached state gets its first parameters in this same
    // update.
    CSTATEMGR_Base::UpdateParams(dt);
}

void CSTATEMGR_AICar::EnterWorld(eSndGameMode mode)
{
    constexpr int kSorqSFX = 0x91;     // Sorq engine, turbo, skids
    constexpr int kMandoloSFX = 0x92;  // the single Mandolo engine in place of the Sorq one
    constexpr int kControllers = 0xC0; // tunnel, car 3-D position
    // Counts local AI racers and remote players together. The cap at kMaxAICars bounds the states,
    // not the cars: further cars wait for a state to come free.
    const int racers = static_cast<int>(IVehicle::Count(VEHICLE_AIRACERS) + IVehicle::Count(VEHICLE_REMOTE));
    CreateStates(racers < kMaxAICars ? racers : kMaxAICars, bUsingMandolo ? kMandoloSFX : kSorqSFX, kControllers);
    CSTATEMGR_Base::EnterWorld(mode);
}

// Reserves engine bank slots by adding to a shared total, so each call adds again. Without a race
// it asks for the full kMaxAICars. Three racers take 3 slots in a quick race and 4 otherwise,
// within the cap. It also clears bUsingMandolo, so an EnterWorld that follows builds the Sorq set
// unless the flag is set in between.
void CSTATEMGR_AICar::QueueSlots()
{
    bUsingMandolo = false;
    int slots = kMaxAICars;
    if (JVXSound::CurrentRace() != nullptr)
    {
        const bool quickRace = FEDatabase != nullptr && FEDatabase->IsQuickRaceMode();
        const int racers =
            static_cast<int>(IVehicle::Count(VEHICLE_AIRACERS) + IVehicle::Count(VEHICLE_REMOTE)) + (quickRace ? 0 : 1);
        slots = racers < kMaxAICars ? racers : kMaxAICars;
    }
    JVXSorqManager::m_RequiredSlots[eBANK_SLOT_AI_SORQ_ENGINE] += slots;
}

void CSTATEMGR_CopCar::EnterWorld(eSndGameMode mode)
{
    constexpr int kCopSFX = 0x20081;   // Sorq engine, skids, siren
    constexpr int kControllers = 0xC0; // tunnel, car 3-D position
    // Four states mean that at most four cop cars are heard at a time.
    CreateStates(4, kCopSFX, kControllers);
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_CopCar::UpdateParams(float dt)
{
    CSTATEMGR_CarState::UpdateParams(dt);
    // Counted after the base update has attached and detached, so the number fits this update's
    // positions and runs from 0 to 4.
    mNumCopsInProximity = GetAttachedStateCount();
}

void CSTATEMGR_TrafficCar::EnterWorld(eSndGameMode mode)
{
    constexpr int kTrafficSFX = 0xF; // engine, woosh, horn, skids
    // Six states are shared by all traffic in range; no controllers are forced.
    CreateStates(6, kTrafficSFX);
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_Truck::EnterWorld(eSndGameMode mode)
{
    constexpr int kTruckSFX = 0x184001; // Sorq engine, drive-by woosh, truck effects, horn
    CreateStates(2, kTruckSFX);
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_Helicopter::EnterWorld(eSndGameMode mode)
{
    CreateStates(1, 0x1); // the helicopter
    CSTATEMGR_Base::EnterWorld(mode);
}

// ---- collisions ----

void CSTATEMGR_Collision::EnterWorld(eSndGameMode mode)
{
    // Ten collisions can sound at once. After that a new one has to displace a weaker one through
    // GetFreeState.
    CreateStates(10, 0x1); // the collision
    CSTATEMGR_Base::EnterWorld(mode);
}

// Ranks a collision from 3 to 10, and the order of the tests matters: an event flag beats
// everything, then the primary target, then any other car. A hard wall hit scores 9 for the
// primary target and 6 for another car. Intensity has to be above kPriorityThreshold to count as
// hard; equal is not enough.
int CSTATEMGR_Collision::GetCollisionPriority(const Sound::CollisionEvent &event)
{
    const unsigned int d = event.GetDescription();
    const bool hard = event.GetIntensity() > kPriorityThreshold;
    const bool wall = (d & (Sound::kCollideWall | Sound::kCollideWorld)) != 0;
    const bool smokable = (d & Sound::kCollideSmokable) != 0;
    if (d & Sound::kCollideEvent)
        return 10;
    if (d & Sound::kCollidePrimaryTarget)
    {
        if (wall)
            return hard ? 9 : 8;
        if (smokable)
            return hard ? 7 : 6;
        return 7;
    }
    if (d & Sound::kCollideCar)
    {
        if (wall)
            return hard ? 6 : 5;
        if (smokable)
            return hard ? 5 : 4;
        return 4;
    }
    // Here only the wall flag counts; a smokable against the world without it stays at 3.
    if (smokable && (d & Sound::kCollideWall))
        return hard ? 4 : 3;
    return 3;
}

// Finds a state for a new collision in three steps: drop it if it repeats a recent smokable hit,
// take a free state, or take over the weakest one. Null means the collision is not to be played.
CSTATE_Base *CSTATEMGR_Collision::GetFreeState(void *pAttachment)
{
    auto *event = static_cast<Sound::CollisionEvent *>(pAttachment);
    if (event == nullptr)
        return nullptr;
    // Gives null for a free state and for one that is not a CSTATE_Collision, so the loops below
    // can skip both with one test.
    auto heldBy = [](CSTATE_Base *state)
    {
        auto *collision = dynamic_cast<CSTATE_Collision *>(state);
        return state->bIsAttached && collision != nullptr ? collision->m_pCollisionEvent : nullptr;
    };
    // Comes before the search for a free state, so a repeat is dropped even when states are free.
    if (event->IsDescribed(Sound::kCollideSmokable))
    {
        for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        {
            const Sound::CollisionEvent *held = heldBy(state);
            if (held == nullptr || held->GetAge() > kSmokableRepeatTime)
                continue;
            if (!held->IsDescribed(Sound::kCollideSmokable) || held->IsDescribed(Sound::kCollideScrape))
                continue;
            // A strong hit is not a repeat of a weak one: above kSmokableLevel it may still sound
            // while the held event is below that level.
            if (event->GetIntensity() > kSmokableLevel && held->GetIntensity() < kSmokableLevel)
                continue;
            // The same two objects may be reported in either order, so both are compared.
            const bool samePair = (held->GetActor() == event->GetActor() && held->GetActee() == event->GetActee()) ||
                                  (held->GetActor() == event->GetActee() && held->GetActee() == event->GetActor());
            if (samePair)
                return nullptr;
        }
    }
    if (CSTATE_Base *free = CSTATEMGR_Base::GetFreeState(pAttachment))
        return free;
    CSTATE_Base *weakest = nullptr;
    int weakestPriority = 0;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
    {
        const Sound::CollisionEvent *held = heldBy(state);
        if (held == nullptr)
            continue;
        const int priority = GetCollisionPriority(*held);
        // Strictly less, so among equally weak states the first in the list is chosen.
        if (weakest == nullptr || priority < weakestPriority)
        {
            weakest = state;
            weakestPriority = priority;
        }
    }
    // Equal priority does not displace: against a weakest of 7, a new 7 is dropped and an 8 takes
    // its place.
    if (weakest == nullptr || GetCollisionPriority(*event) <= weakestPriority)
        return nullptr;
    // Detached before it is handed over, so the caller receives an unattached state just as it
    // would from the free search.
    weakest->Detach();
    return weakest;
}
