#pragma once
// The sound framework as the sound manager drives it: the sound objects (SndBase, SFX_Base), the
// sound states that hold them (CSTATE_Base), the state managers of the manager table
// (CSTATEMGR_Base and its eleven kinds) and the audio copies of cars and helicopters they serve.
// TODO: the sound object framework, the sound states and the state managers complete these (the
// type registry, CreateState, Setup and the forced controllers of each manager's EnterWorld, the
// car-state connections, the collision priorities, IsTruck and the AI slots); until then a
// manager enters and leaves the world with the states it was given (AppendState) and runs them in
// creation order, and a state holds the objects put in its tables. Main thread only.
#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "base/utl_listable.h"

enum eMAINMAPSTATES : int
{
    eMM_MAIN = 0,
    eMM_MUSIC = 1,
    eMM_PLAYERCAR = 2,
    eMM_AIRACECAR = 3,
    eMM_COPCAR = 4,
    eMM_TRAFFIC = 5,
    eMM_ENVIRONMENT = 6,
    eMM_COLLISION = 7,
    eMM_DRIVEBY = 8,
    eMM_PLANE = 9,
    eMM_TRAIN = 10,
    eMM_HELICOPTER = 11,
    eMM_TRUCK = 12,
    eMM_MAX_MAIN_MAP_STATES = 13,
};

// Sound object type indices of the main state that the sound manager hands on.
enum eSFXOBJ_MAIN_TYPES
{
    SFXOBJ_SPEECH = 1,
    SFXOBJ_NISPROJ_STRMS = 5,
    SFXOBJ_MOMENT_STRMS = 6,
    SFXOBJ_FEHUD = 7,
};

class CSTATE_Base;
class CSTATEMGR_Base;

// A sound object or controller: its mixer blocks (16 words each) and the frame time every
// object shares.
class SndBase : public AudioMemBase
{
  public:
    static constexpr int kBlockWords = 16;
    int *m_pOutPutBlock = nullptr; // what the mixer reads from it
    int *m_pInputBlock = nullptr;  // what the mixer writes for it
    CSTATE_Base *m_pStateBase = nullptr;

    static inline float m_fDeltaTime = 0.0f;   // seconds, the last frame's
    static inline float m_fRunningTime = 0.0f; // seconds since start-up
};

class SFX_Base : public SndBase
{
};

// The audio's copy of one car's state, listed while it lives so the game can find a car's sound
// by the world id of its body.
// TODO: the sound connections complete this (the per-frame copy of the car's packet); until then
// it carries the context it was made for, the car's world id and the empty-nitrous cue.
class JVX_CarState : public AudioMemBase, public UTL::Collections::Listable<JVX_CarState, 32>
{
  public:
    explicit JVX_CarState(Sound::Context context, unsigned int worldID = 0)
        : Listable(this), mContext(context), mWorldID(worldID)
    {
    }
    // The first listed state of that world id, or null.
    static JVX_CarState *Find(unsigned int worldID)
    {
        for (JVX_CarState *state : GetList())
            if (state->mWorldID == worldID)
                return state;
        return nullptr;
    }
    Sound::Context mContext;
    unsigned int mWorldID;
    bool mAssetsLoaded = false;
    bool mNosEmptyFlag = false; // set: the sound plays the empty-nitrous cue
};

// The audio's copy of a helicopter's state.
// TODO: the sound connections complete this (the helicopter's per-frame copy).
class JVX_HeliState : public AudioMemBase
{
};

// The shared gear-shift and turbo information of the car sound states.
// TODO: the car sound states point these at the player car's shift and turbo data.
namespace JVXCar
{
inline void *g_ShiftInfo = nullptr;
inline void *g_TurboInfo = nullptr;
} // namespace JVXCar

// One sound state: what it is attached to and the sound objects and controllers it runs.
class CSTATE_Base : public AudioMemBase
{
  public:
    static constexpr int kMaxObjects = 32;

    virtual void Attach(void *pAttachment);
    virtual void Detach();
    virtual void UpdateParams(float) {}
    virtual void ProcessUpdate() {}
    virtual bool IsDataLoaded() { return true; }
    // TODO: the sound states disconnect and reconnect their objects' mixer blocks.
    virtual void DisconnectMixMap() {}
    virtual void SafeConnectOrphanObjects() {}

    // Null outside 0..kMaxObjects-1 or where there is none.
    SFX_Base *GetSFXObject(int index) const;
    SndBase *GetSFXCTLObject(int index) const;

    CSTATEMGR_Base *m_pStateMgr = nullptr;
    CSTATE_Base *m_pNext = nullptr;
    CSTATE_Base *m_pPrev = nullptr;
    int m_InstNum = 0;
    eMAINMAPSTATES m_eStateType = eMM_MAIN;
    int m_SubType = 0;
    bool bIsAttached = false;
    void *m_pAttachment = nullptr;
    SFX_Base *m_pSFXObjects[kMaxObjects] = {};
    SndBase *m_pSFXCTLObjects[kMaxObjects] = {};
};

class CSTATEMGR_Base : public AudioMemBase
{
  public:
    ~CSTATEMGR_Base() override;
    virtual void Initialize(eMAINMAPSTATES kind) { m_eStateType = kind; }
    virtual void EnterWorld(eSndGameMode) { bIsInitialized = true; }
    // The first state in creation order that is not attached, or null.
    virtual CSTATE_Base *GetFreeState(void *pAttachment);
    virtual void UpdateParams(float dt);
    virtual void ProcessUpdate();
    // Detaches and deletes every state; the count starts again at 0.
    virtual void ExitWorld();
    virtual bool IsDataLoaded();

    // The last step of making a state: it joins this manager at the tail with the next instance
    // number.
    void AppendState(CSTATE_Base *state);
    CSTATE_Base *GetStateObj(int instance) const;
    CSTATE_Base *GetStateObj(void *pAttachment) const;
    void DisconnectMixMap();
    void SafeConnectOrphanObjects();

    float m_CurTime = 0.0f;
    float m_DeltaTime = 0.0f;
    eMAINMAPSTATES m_eStateType = eMM_MAIN;
    CSTATE_Base *m_pHeadStateObj = nullptr;
    int m_CurNumStates = 0;
    bool bIsInitialized = false;
};

class CSTATEMGR_Main : public CSTATEMGR_Base
{
};
class CSTATEMGR_Music : public CSTATEMGR_Base
{
};
class CSTATEMGR_PlayerCar : public CSTATEMGR_Base
{
};
class CSTATEMGR_Enviro : public CSTATEMGR_Base
{
};
class CSTATEMGR_Collision : public CSTATEMGR_Base
{
};
class CSTATEMGR_DriveBy : public CSTATEMGR_Base
{
};
class CSTATEMGR_Helicopter : public CSTATEMGR_Base
{
};

// The managers of the AI, cop, traffic and truck cars.
class CSTATEMGR_CarState : public CSTATEMGR_Base
{
  public:
    CSTATEMGR_CarState(Sound::Context context, float connectDistance)
        : m_CarContext(context), m_fConnectDistance(connectDistance)
    {
    }
    // Forgets the engine banks the cars were given.
    // TODO: the engine bank assignment clears its tables here.
    static void ResetCarBanks() {}
    // Deletes a car's audio state.
    static void DestroyCar(JVX_CarState *pCar) { delete pCar; }

    Sound::Context m_CarContext;
    float m_fConnectDistance; // m
};
class CSTATEMGR_AICar : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_AICar() : CSTATEMGR_CarState(Sound::CONTEXT_AIRACER, 135.0f) {}
    // Adds the AI engine bank slots a new game play needs.
    // TODO: the state managers count the race's AI racers here; until then none are added.
    static void QueueSlots() { bUsingMandolo = false; }
    static inline bool bUsingMandolo = false;
};
class CSTATEMGR_CopCar : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_CopCar() : CSTATEMGR_CarState(Sound::CONTEXT_COP, 135.0f) {}
};
class CSTATEMGR_TrafficCar : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_TrafficCar() : CSTATEMGR_CarState(Sound::CONTEXT_TRAFFIC, 65.0f) {}
};
class CSTATEMGR_Truck : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_Truck() : CSTATEMGR_CarState(Sound::CONTEXT_TRACTOR, 135.0f) {}
};
