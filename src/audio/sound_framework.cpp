#include "audio/sound_framework.h"

void CSTATE_Base::Attach(void *pAttachment)
{
    m_pAttachment = pAttachment;
    bIsAttached = true;
}

void CSTATE_Base::Detach()
{
    m_pAttachment = nullptr;
    bIsAttached = false;
}

SFX_Base *CSTATE_Base::GetSFXObject(int index) const
{
    return index >= 0 && index < kMaxObjects ? m_pSFXObjects[index] : nullptr;
}

SndBase *CSTATE_Base::GetSFXCTLObject(int index) const
{
    return index >= 0 && index < kMaxObjects ? m_pSFXCTLObjects[index] : nullptr;
}

// The states are destroyed by ExitWorld, not here.
CSTATEMGR_Base::~CSTATEMGR_Base() = default;

CSTATE_Base *CSTATEMGR_Base::GetFreeState(void *)
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        if (!state->bIsAttached)
            return state;
    return nullptr;
}

void CSTATEMGR_Base::UpdateParams(float dt)
{
    if (!bIsInitialized)
        return;
    // Paused: the sound manager hands 0.
    m_DeltaTime = dt;
    m_CurTime += dt;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        state->UpdateParams(dt);
}

void CSTATEMGR_Base::ProcessUpdate()
{
    if (!bIsInitialized)
        return;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        state->ProcessUpdate();
}

void CSTATEMGR_Base::ExitWorld()
{
    bIsInitialized = false;
    m_CurNumStates = 0;
    CSTATE_Base *state = m_pHeadStateObj;
    m_pHeadStateObj = nullptr;
    while (state != nullptr)
    {
        CSTATE_Base *next = state->m_pNext;
        state->Detach();
        delete state;
        state = next;
    }
}

bool CSTATEMGR_Base::IsDataLoaded()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        if (!state->IsDataLoaded())
            return false;
    return true;
}

void CSTATEMGR_Base::AppendState(CSTATE_Base *state)
{
    if (state == nullptr)
        return;
    state->m_pStateMgr = this;
    state->m_InstNum = m_CurNumStates;
    state->m_eStateType = m_eStateType;
    state->m_pNext = nullptr;
    CSTATE_Base **tail = &m_pHeadStateObj;
    CSTATE_Base *prev = nullptr;
    while (*tail != nullptr)
    {
        prev = *tail;
        tail = &(*tail)->m_pNext;
    }
    state->m_pPrev = prev;
    *tail = state;
    ++m_CurNumStates;
}

CSTATE_Base *CSTATEMGR_Base::GetStateObj(int instance) const
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        if (state->m_InstNum == instance)
            return state;
    return nullptr;
}

CSTATE_Base *CSTATEMGR_Base::GetStateObj(void *pAttachment) const
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        if (state->bIsAttached && state->m_pAttachment == pAttachment)
            return state;
    return nullptr;
}

void CSTATEMGR_Base::DisconnectMixMap()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        state->DisconnectMixMap();
}

void CSTATEMGR_Base::SafeConnectOrphanObjects()
{
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNext)
        state->SafeConnectOrphanObjects();
}
