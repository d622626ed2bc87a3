/*
 * Builds, runs and tears down sound states, each of which owns two linked lists: sound objects,
 * chosen by flag bits, and the controllers those objects ask for. Setup fills the lists once
 * through the state's manager; after that a state is reused by pairs of Attach and Detach until
 * Destroy deletes the objects. Each frame UpdateParams runs the controllers and then the sound
 * objects, and ProcessUpdate follows for the sound objects alone. The input and output blocks that
 * link objects to the mixer come and go separately, through DisconnectMixMap and
 * SafeConnectOrphanObjects. The concrete states mainly add a typed copy of the attachment and
 * decide when it is let go.
 */
#include "audio/sound_state.h"

#include "audio/car_state.h"
#include "audio/collision_event.h"
#include "audio/mix_master.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "base/bprintf.h"
#include "sfx/sfxctl.h"

namespace
{
// Read from the type record, so controllers of one type compare equal whatever state they belong
// to.
int ControllerIndex(const SndBase *controller)
{
    return SndID::TypeIndex(controller->GetTypeInfo()->ObjectID);
}

void ZeroBlock(int *block)
{
    if (block != nullptr)
        for (int i = 0; i < SndBase::kBlockWords; ++i)
            block[i] = 0;
}

constexpr int StateID(eMAINMAPSTATES group, int hint = 0)
{
    return (hint << SndID::kHintShift) | (group << SndID::kGroupShift);
}
} // namespace

// No create function: this record serves only as the parent of others.
CSTATE_Base::StateInfo CSTATE_Base::s_StateInfo = {StateID(eMM_MAIN), "CSTATE_Base", nullptr, nullptr};
CSTATE_Base::StateInfo CSTATE_Main::s_StateInfo = {StateID(eMM_MAIN), "CSTATE_Main", &CSTATE_Base::s_StateInfo,
                                                   &SndCreateState<CSTATE_Main>};
CSTATE_Base::StateInfo CSTATE_Music::s_StateInfo = {StateID(eMM_MUSIC, 1), "CSTATE_Music", &CSTATE_Base::s_StateInfo,
                                                    &SndCreateState<CSTATE_Music>};
CSTATE_Base::StateInfo CSTATE_Collision::s_StateInfo = {StateID(eMM_COLLISION), "CSTATE_Collision",
                                                        &CSTATE_Base::s_StateInfo, &SndCreateState<CSTATE_Collision>};
CSTATE_Base::StateInfo CSTATE_DriveBy::s_StateInfo = {StateID(eMM_DRIVEBY), "CSTATE_DriveBy", &CSTATE_Base::s_StateInfo,
                                                      &SndCreateState<CSTATE_DriveBy>};
CSTATE_Base::StateInfo CSTATE_Helicopter::s_StateInfo = {StateID(eMM_HELICOPTER), "CSTATE_Helicopter",
                                                         &CSTATE_Base::s_StateInfo, &SndCreateState<CSTATE_Helicopter>};
CSTATE_Base::StateInfo CSTATE_WorldObject::s_StateInfo = {
    StateID(eMM_ENVIRONMENT), "CSTATE_WorldObject", &CSTATE_Base::s_StateInfo, &SndCreateState<CSTATE_WorldObject>};
// JVXCar is the base of the car kinds and is never created by itself.
CSTATE_Base::StateInfo JVXCar::s_StateInfo = {StateID(eMM_PLAYERCAR), "JVXCar", nullptr, &SndCreateState<JVXCar>};
CSTATE_Base::StateInfo JVXAITunerCar::s_StateInfo = {StateID(eMM_AIRACECAR), "JVXAITunerCar", &JVXCar::s_StateInfo,
                                                     &SndCreateState<JVXAITunerCar>};
CSTATE_Base::StateInfo JVXTrafficCar::s_StateInfo = {StateID(eMM_TRAFFIC), "JVXTrafficCar", &CSTATE_Base::s_StateInfo,
                                                     &SndCreateState<JVXTrafficCar>};
CSTATE_Base::StateInfo JVXTunerCar::s_StateInfo = {StateID(eMM_PLAYERCAR), "JVXTunerCar", &JVXCar::s_StateInfo,
                                                   &SndCreateState<JVXTunerCar>};
CSTATE_Base::StateInfo JVXTruck::s_StateInfo = {StateID(eMM_TRUCK), "JVXTruck", &JVXAITunerCar::s_StateInfo,
                                                &SndCreateState<JVXTruck>};
CSTATE_Base::StateInfo JVXCopCar::s_StateInfo = {StateID(eMM_COPCAR), "JVXCopCar", &JVXAITunerCar::s_StateInfo,
                                                 &SndCreateState<JVXCopCar>};

void RegisterStates()
{
    // CSTATE_Base and JVXCar are left out. Each shares its group with a concrete kind listed here
    // (CSTATE_Main and JVXTunerCar), and a manager creates only from registered records.
    CSTATE_Base::StateInfo *const records[] = {
        &JVXAITunerCar::s_StateInfo,     &JVXTrafficCar::s_StateInfo,      &JVXTunerCar::s_StateInfo,
        &JVXTruck::s_StateInfo,          &JVXCopCar::s_StateInfo,          &CSTATE_Collision::s_StateInfo,
        &CSTATE_Main::s_StateInfo,       &CSTATE_DriveBy::s_StateInfo,     &CSTATE_Music::s_StateInfo,
        &CSTATE_Helicopter::s_StateInfo, &CSTATE_WorldObject::s_StateInfo,
    };
    for (CSTATE_Base::StateInfo *record : records)
        CSTATEMGR_Base::RegisterSTATE(record);
}

// ---- CSTATE_Base ----

CSTATE_Base::~CSTATE_Base()
{
    // The derived part is already gone here, so the call names the base version, the only one that
    // can still run.
    CSTATE_Base::Destroy();
}

void CSTATE_Base::Setup(int sfxFlags)
{
    m_SFXFlags = sfxFlags;
    bIsAttached = false;
    m_pAttachment = nullptr;
    // Sound objects come first because the controllers are created from their requests.
    CreateSFXObjs();
    CreateSFXCtrls();
}

void CSTATE_Base::Attach(void *pAttachment)
{
    // Set before the loops so that controllers and sound objects can already reach the attachment
    // while they initialise and load.
    m_pAttachment = pAttachment;
    bIsAttached = true;
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
        c->InitSFX();
    LoadData();
}

void CSTATE_Base::LoadData()
{
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
        o->SetupLoadData();
}

void CSTATE_Base::UpdateParams(float dt)
{
    // The state's clock runs even while it is detached; only the object updates depend on the
    // attachment.
    AdvanceTime(dt);
    if (bIsAttached)
        UpdateObjects(dt);
}

void CSTATE_Base::AdvanceTime(float dt)
{
    // A pause freezes the state's own times only: UpdateObjects is still handed the caller's dt.
    if (g_JVXIsPaused())
        t_DeltaTime = 0.0f;
    else
    {
        t_DeltaTime = dt;
        t_CurTime += dt;
    }
}

void CSTATE_Base::UpdateObjects(float dt)
{
    // Controllers go first, in the order SortSFXCtl left them, so the sound objects work with this
    // frame's controller values and not last frame's.
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
    {
        c->UpdateParams(dt);
        c->UpdateMixerOutputs();
    }
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
    {
        o->UpdateParams(dt);
        o->UpdateMixerOutputs();
    }
}

void CSTATE_Base::ProcessUpdate()
{
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
        o->ProcessUpdate();
}

bool CSTATE_Base::Detach()
{
    // Cleared before the walk, so an object's own Detach no longer finds an attachment in the base
    // state.
    bIsAttached = false;
    m_pAttachment = nullptr;
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
    {
        o->Detach();
        if (o->m_pInputBlock != nullptr)
            o->m_pInputBlock[SndBase::kConnectedWord] = 0;
        // A load still queued for this object would make IsDataLoaded report false for a state
        // that is already free again.
        gSORQMgr.mWaitForResolve.RemoveOwnedBy(o);
        // Clears the last levels, which would otherwise remain in the block after the sound has
        // ended.
        ZeroBlock(o->m_pOutPutBlock);
    }
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
    {
        c->Detach();
        ZeroBlock(c->m_pOutPutBlock);
    }
    return true;
}

void CSTATE_Base::Destroy()
{
    // Each head is nulled before its list is deleted, so nothing can walk into freed objects, and
    // a second call finds empty lists and does nothing.
    for (SndBase **head : {&m_pHeadSFXCTL, &m_pHeadSFXObj})
    {
        SndBase *o = *head;
        *head = nullptr;
        while (o != nullptr)
        {
            SndBase *next = o->m_pNextSFX;
            delete o;
            o = next;
        }
    }
    m_NumLoadedSFXObj = 0;
    m_NumLoadedSFXCTL = 0;
}

void CSTATE_Base::CreateSFXObjs()
{
    // Bit i asks for the sound object of index i: flags 0x5 create indices 0 and 2, in that order.
    // A bit without a matching record is passed over.
    for (int i = 0; i < kNumSFXFlags; ++i)
        if ((static_cast<unsigned int>(m_SFXFlags) >> i) & 1u)
            NewSFXObj(i);
}

SFX_Base *CSTATE_Base::NewSFXObj(int index)
{
    SndBase *object = m_pStateMgr != nullptr ? m_pStateMgr->CreateSFX(m_InstNum, index) : nullptr;
    if (object == nullptr)
        return nullptr;
    object->SetupSFX(this);
    ++m_NumLoadedSFXObj;
    AppendSFX(object);
    return static_cast<SFX_Base *>(object);
}

// Counts n up from 0 until the requester answers -1, so every GetController must end its list with
// -1 or this never returns. A controller that could not be made reaches AttachController as null.
void CSTATE_Base::AskForControllers(SndBase *requester)
{
    for (int n = 0;; ++n)
    {
        const int index = requester->GetController(n);
        if (index == -1)
            return;
        requester->AttachController(NewSFXCtrl(index));
    }
}

void CSTATE_Base::CreateSFXCtrls()
{
    // The count restarts at 0, so the controller list has to be empty on entry, as it is in a
    // fresh state.
    m_NumLoadedSFXCTL = 0;
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
        AskForControllers(o);
    // Controllers appended while walking are walked too.
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
        AskForControllers(c);
    // Sorting waits until both walks are done: the second walk relies on new controllers landing
    // behind the current one.
    SortSFXCtl();
}

// Unlike CreateSFXCtrls this neither sorts nor asks the new controllers for controllers of their
// own: they stay at the tail in bit order. A type already present is not made twice.
void CSTATE_Base::ForceCreateSFXCtrls(int mask)
{
    for (int i = 0; i < kNumSFXFlags; ++i)
        if ((static_cast<unsigned int>(mask) >> i) & 1u)
            NewSFXCtrl(i);
}

// Allows one controller per type in a state, which all its requesters then share.
SFXCTL *CSTATE_Base::HasCtrlBeenAdded(int index) const
{
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
        if (ControllerIndex(c) == index)
            return static_cast<SFXCTL *>(c);
    return nullptr;
}

SFXCTL *CSTATE_Base::NewSFXCtrl(int index)
{
    if (index == -1)
        return nullptr;
    // Looked up before the limit is checked, so a state with 64 controllers can still share the
    // ones it has.
    if (SFXCTL *existing = HasCtrlBeenAdded(index))
        return existing;
    // The controllers run in one sorted list of at most 64; a state needing more goes without.
    if (m_NumLoadedSFXCTL >= kMaxControllers)
    {
        bReleasePrintf("Sound state %s %d: controller %d refused, the state already has %d\n", GetStateName(),
                       m_InstNum, index, kMaxControllers);
        return nullptr;
    }
    SndBase *controller = m_pStateMgr != nullptr ? m_pStateMgr->CreateSFXCTL(m_InstNum, index) : nullptr;
    if (controller == nullptr)
        return nullptr;
    controller->SetupSFX(this);
    AppendCtl(controller);
    ++m_NumLoadedSFXCTL;
    return static_cast<SFXCTL *>(controller);
}

// A stable selection by type index; an index of 64 or more, which no type has, still keeps its place
// behind the others instead of being dropped.
void CSTATE_Base::SortSFXCtl()
{
    SndBase *sorted = nullptr;
    SndBase **tail = &sorted;
    while (m_pHeadSFXCTL != nullptr)
    {
        // Holds the address of the link that leads to the smallest controller, so unlinking works
        // the same at the head and in the middle. The strict comparison keeps the earlier of two
        // equals: indices 5, 2, 9, 2 come out as 2, 2, 5, 9 with the two 2s in their old order.
        SndBase **best = &m_pHeadSFXCTL;
        for (SndBase **link = &(*best)->m_pNextSFX; *link != nullptr; link = &(*link)->m_pNextSFX)
            if (ControllerIndex(*link) < ControllerIndex(*best))
                best = link;
        SndBase *taken = *best;
        *best = taken->m_pNextSFX;
        // Cut only after the old list has been joined over the gap; done sooner, the rest of that
        // list would be lost.
        taken->m_pNextSFX = nullptr;
        *tail = taken;
        tail = &taken->m_pNextSFX;
    }
    m_pHeadSFXCTL = sorted;
}

SFX_Base *CSTATE_Base::GetSFXObject(int index) const
{
    for (SndBase *o = m_pHeadSFXObj; o != nullptr; o = o->m_pNextSFX)
        if (SndID::Index(o->objectID) == index)
            return static_cast<SFX_Base *>(o);
    return nullptr;
}

// Matches the index in the object's own id, whereas HasCtrlBeenAdded compares the one in its type
// record.
SFXCTL *CSTATE_Base::GetSFXCTLObject(int index) const
{
    for (SndBase *c = m_pHeadSFXCTL; c != nullptr; c = c->m_pNextSFX)
        if (SndID::Index(c->objectID) == index)
            return static_cast<SFXCTL *>(c);
    return nullptr;
}

// Loaded means that no entry in the wait list belongs to one of this state's objects, so a state
// without objects counts as loaded. Owners are only compared by address, not read.
bool CSTATE_Base::IsDataLoaded() const
{
    const SndAssetWaitList &waiting = gSORQMgr.mWaitForResolve;
    for (int i = 0; i < waiting.Count(); ++i)
    {
        const SndBase *owner = waiting.Get(i)->pThis;
        for (const SndBase *head : {m_pHeadSFXObj, m_pHeadSFXCTL})
            for (const SndBase *o = head; o != nullptr; o = o->m_pNextSFX)
                if (o == owner)
                    return false;
    }
    return true;
}

void CSTATE_Base::DisconnectMixMap()
{
    for (SndBase *head : {m_pHeadSFXObj, m_pHeadSFXCTL})
        for (SndBase *o = head; o != nullptr; o = o->m_pNextSFX)
        {
            // Zeroed while the pointers are still there, so no old levels stay behind in the mix
            // map. The null pointers left afterwards are what SafeConnectOrphanObjects looks for.
            ZeroBlock(o->m_pInputBlock);
            ZeroBlock(o->m_pOutPutBlock);
            o->m_pInputBlock = nullptr;
            o->m_pOutPutBlock = nullptr;
        }
}

// Gives objects the mix map left unconnected the shared dummy blocks, so they can read and write
// without null checks. Blocks already connected are left alone. The connected word is set to 1 so
// that objects on the dummy input count as connected.
void CSTATE_Base::SafeConnectOrphanObjects()
{
    for (SndBase *head : {m_pHeadSFXObj, m_pHeadSFXCTL})
        for (SndBase *o = head; o != nullptr; o = o->m_pNextSFX)
        {
            if (o->m_pOutPutBlock == nullptr)
                o->m_pOutPutBlock = g_DMIX_DummyOutputBlock;
            if (o->m_pInputBlock == nullptr)
            {
                o->m_pInputBlock = g_DMIX_DummyInputBlock;
                g_DMIX_DummyInputBlock[SndBase::kConnectedWord] = 1;
            }
        }
}

void CSTATE_Base::AppendSFX(SndBase *object)
{
    SndBase **tail = &m_pHeadSFXObj;
    while (*tail != nullptr)
        tail = &(*tail)->m_pNextSFX;
    object->m_pNextSFX = nullptr;
    *tail = object;
}

// Must add at the tail: CreateSFXCtrls walks this list while it grows and would miss a controller
// put in front.
void CSTATE_Base::AppendCtl(SndBase *controller)
{
    SndBase **tail = &m_pHeadSFXCTL;
    while (*tail != nullptr)
        tail = &(*tail)->m_pNextSFX;
    controller->m_pNextSFX = nullptr;
    *tail = controller;
}

// ---- the concrete states ----

CSTATE_Collision::~CSTATE_Collision()
{
    // Covers a state deleted while still attached; after Detach the pointer is null and this does
    // nothing.
    ReleaseEvent();
}

void CSTATE_Collision::Attach(void *pAttachment)
{
    // Stored before the base call, which already initialises the controllers. The event is only
    // stored here but released in ReleaseEvent, so it must be one this state is entitled to
    // release.
    m_pCollisionEvent = static_cast<Sound::CollisionEvent *>(pAttachment);
    CSTATE_Base::Attach(pAttachment);
}

bool CSTATE_Collision::Detach()
{
    // The objects detach first, while the event still exists.
    CSTATE_Base::Detach();
    ReleaseEvent();
    return true;
}

void CSTATE_Collision::ReleaseEvent()
{
    Sound::CollisionEvent *event = m_pCollisionEvent;
    if (event == nullptr)
        return;
    // Forgotten before the calls below, so a nested call returns at once and the event is released
    // only once.
    m_pCollisionEvent = nullptr;
    event->SetOwner(nullptr);
    event->Release();
}

void CSTATE_DriveBy::Attach(void *pAttachment)
{
    // Copied, so the caller's record need not outlive the call. With null the previous contents
    // are used again. The attachment is this copy either way, so looking the state up by the
    // caller's pointer finds nothing.
    if (pAttachment != nullptr)
        m_DriveByInfo = *static_cast<const stDriveByInfo *>(pAttachment);
    CSTATE_Base::Attach(&m_DriveByInfo);
}

void CSTATE_Helicopter::Attach(void *pAttachment)
{
    m_pHeliState = static_cast<JVX_HeliState *>(pAttachment);
    CSTATE_Base::Attach(pAttachment);
}

bool CSTATE_Helicopter::Detach()
{
    // The typed pointer outlasts the base call, so it is still set while the objects detach.
    CSTATE_Base::Detach();
    m_pHeliState = nullptr;
    return true;
}

// The times go on; the objects wait for the helicopter to be simulated.
void CSTATE_Helicopter::UpdateParams(float dt)
{
    AdvanceTime(dt);
    if (bIsAttached && m_pHeliState != nullptr && m_pHeliState->mSimUpdating)
        UpdateObjects(dt);
}

void CSTATE_WorldObject::Attach(void *pAttachment)
{
    mSndAttachment = static_cast<ISndAttachable *>(pAttachment);
    CSTATE_Base::Attach(pAttachment);
}

bool CSTATE_WorldObject::Detach()
{
    // Cleared before the base call, the reverse of the helicopter and collision states: objects
    // already find it null while they detach.
    mSndAttachment = nullptr;
    return CSTATE_Base::Detach();
}
