#pragma once
// The state managers (CSTATEMGR_Base and its kinds) of the sound manager's 13-slot table and the
// type registry they create everything through. A manager owns the sound states of one kind: it
// creates a fixed number of them when the game enters the world, hands a free one to whatever
// needs sound (a car in range, a collision, a helicopter) and takes it back; ExitWorld detaches
// and destroys them all. The registry holds the state, sound-object and controller records in
// registration order, filled once at the boot load; a manager creates by (its kind, an index) the
// most derived record of its own group, or the player-car record of that index for the car kinds.
// Main thread only.
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_base.h"
#include "audio/sound_state.h"
#include "base/blist.h"
#include "base/utl_vector.h"

namespace Sound
{
class CollisionEvent;
}

class CSTATEMGR_Base : public AudioMemBase
{
  public:
    CSTATEMGR_Base() = default;
    // The states are destroyed by ExitWorld, not here.
    ~CSTATEMGR_Base() override;
    CSTATEMGR_Base(const CSTATEMGR_Base &) = delete;
    CSTATEMGR_Base &operator=(const CSTATEMGR_Base &) = delete;

    virtual void Initialize(eMAINMAPSTATES kind) { m_eStateType = kind; }
    // The kinds create their states first; the base marks the manager initialised.
    virtual void EnterWorld(eSndGameMode) { bIsInitialized = true; }
    // The first state in creation order that is not attached, or null; the caller attaches it.
    virtual CSTATE_Base *GetFreeState(void *pAttachment);
    virtual void UpdateParams(float dt);
    virtual void ProcessUpdate();
    // Detaches and deletes every state; instance numbers start again at 0.
    virtual void ExitWorld();
    virtual bool IsDataLoaded();

    // The registry, filled by RegisterStates and RegisterSFX after ClearClassLists.
    static void RegisterSFX(SndBase::TypeInfo *record);
    static void RegisterSFXCTL(SndBase::TypeInfo *record);
    static void RegisterSTATE(CSTATE_Base::StateInfo *record);
    static void ClearClassLists();
    // The record a manager of kind creates for index; null when none qualifies.
    static const SndBase::TypeInfo *ChooseSFXType(eMAINMAPSTATES kind, int index);
    static const SndBase::TypeInfo *ChooseSFXCTLType(eMAINMAPSTATES kind, int index);

    // Objects of this manager's kind for one state instance, with their object ids; null when no
    // record qualifies.
    SndBase *CreateSFX(int instance, int index);
    SndBase *CreateSFXCTL(int instance, int index);
    // A new state of this kind at the tail of the list, not yet set up; null without a record.
    CSTATE_Base *CreateState(int subType, int sfxFlags);
    // The last step of making a state: it joins at the tail with the next instance number.
    void AppendState(CSTATE_Base *state);
    CSTATE_Base *GetStateObj(int instance) const;
    // The attached state whose attachment is p, or null.
    CSTATE_Base *GetStateObj(void *p) const;
    int GetAttachedStateCount() const;
    void DisconnectMixMap();
    void SafeConnectOrphanObjects();
    eMAINMAPSTATES GetStateType() const { return m_eStateType; }
    int GetStateObjCount() const { return m_CurNumStates; }

    float m_CurTime = 0.0f;   // s, stands still while paused
    float m_DeltaTime = 0.0f; // s, 0 while paused
    eMAINMAPSTATES m_eStateType = eMM_MAIN;
    CSTATE_Base *m_pHeadStateObj = nullptr;
    int m_CurNumStates = 0;
    bool bIsInitialized = false;

    static inline bPList<SndBase::TypeInfo> m_SFXClassList;
    static inline bPList<SndBase::TypeInfo> m_SFXCTRLClassList;
    static inline bPList<CSTATE_Base::StateInfo> m_STATEClassList;

  protected:
    // count states set up with sfxFlags, then forced controllers; the states made.
    int CreateStates(int count, int sfxFlags, int forcedControllers = 0);
};

class CSTATEMGR_Main : public CSTATEMGR_Base
{
  public:
    // Its one state is attached at once: the global sounds run whenever the world is entered.
    void EnterWorld(eSndGameMode mode) override;
};

class CSTATEMGR_Music : public CSTATEMGR_Base
{
  public:
    void EnterWorld(eSndGameMode mode) override;
};

class CSTATEMGR_PlayerCar : public CSTATEMGR_Base
{
  public:
    static constexpr unsigned int kTruckFlagKey = 0xEACB7696; // the vehicle's 32-bit truck flag
    // One state per local player; the sound manager attaches them when the mix map is ready.
    void EnterWorld(eSndGameMode mode) override;
    // The sound cameras forget the player-car states before they go.
    void ExitWorld() override;
    // Whether a player's car is a truck.
    static bool FindTruck();
    static inline bool IsTruck = false;
};

// The managers of the AI racers, cops, traffic and trucks: each frame a car whose connection is
// committed gets a state while it is simulated and nearer than m_fConnectDistance to the closest
// player camera, and loses it otherwise.
class CSTATEMGR_CarState : public CSTATEMGR_Base
{
  public:
    CSTATEMGR_CarState(Sound::Context context, float connectDistance)
        : m_CarContext(context), m_fConnectDistance(connectDistance)
    {
        CopsCanBeInGame = true;
    }
    void UpdateParams(float dt) override;

    // The engine banks of the AI racers and cops. The bank loader has four AI engine slots, one of
    // them kept for a V8 that every cop shares (except in quick races); each commit of new cars
    // decides which engines are loaded and which car borrows which loaded engine, and switches
    // the borrowers' engine description. All keys are "engineaudio" collection keys. The tables
    // live for the whole program: emptied when the in-game banks load, filled by each commit,
    // thinned as the cars go. Full tables take no more entries. Main thread only.
    struct EngineMappingPair
    {
        unsigned int Start;  // the car's own engine
        unsigned int Finish; // the engine it plays
        bool operator==(const EngineMappingPair &other) const { return Start == other.Start && Finish == other.Finish; }
    };
    struct EngToCarStruct
    {
        unsigned int EngineKey; // the final engine the car was given
        JVX_CarState *pCar;
    };
    static constexpr unsigned int kMaxMappings = 24;
    static constexpr unsigned int kMaxEngines = 8;
    static constexpr int kNumV8CopEngines = 4;

    // Gives the cars of the connections not yet committed their engines; the sound manager marks
    // the connections committed right after.
    static void ResolveCarBanks();
    // A car's connection closes (its state already detached): its engine is freed when no other
    // car plays it, except the cops' V8. Deletes nothing.
    static void DestroyCar(JVX_CarState *pCar);
    // The in-game banks (re)load: every table is emptied; LastV8Used is kept.
    static void ResetCarBanks();
    // Appends the pair unless it is present.
    static void AddMapping(unsigned int start, unsigned int finish);
    // Engine a keeps its own bank before engine b: a's Priority is greater.
    static bool sort_engine_priority(unsigned int a, unsigned int b);

    static inline UTL::FixedVector<EngineMappingPair, kMaxMappings, 16> FinalMapping;
    static inline UTL::FixedVector<unsigned int, kMaxEngines, 16> FinalEngines;      // to be loaded
    static inline UTL::FixedVector<unsigned int, kMaxEngines, 16> FinalCopV8Engines; // 0 or 1
    static inline UTL::FixedVector<EngToCarStruct, kMaxMappings, 16> EngineToCarMapping;
    // The cop V8 is drawn from these when no car brings a V8.
    static constexpr unsigned int V8CopEngines[kNumV8CopEngines] = {0xF6A7F776, 0x6F1563C2, 0xEFF995DD, 0x7A947AB6};
    static inline unsigned int LastV8Used = 0; // rotates the choice among the cars' V8s
    // Debug switches: a test case other than -1 skips gathering the cars' engines; with the print
    // switch each resolve lists its result.
    static inline int DEBUG_CAR_BANK_TEST_CASE = -1;
    static inline int ForcePrintResolveInfo = 0;

    Sound::Context m_CarContext;
    float m_fConnectDistance; // m
    static inline bool CopsCanBeInGame = false;

  private:
    CSTATE_Base *FindStateOf(const JVX_CarState *car) const;
};

class CSTATEMGR_AICar : public CSTATEMGR_CarState
{
  public:
    static constexpr int kMaxAICars = 4;
    CSTATEMGR_AICar() : CSTATEMGR_CarState(Sound::CONTEXT_AIRACER, 135.0f) {}
    void EnterWorld(eSndGameMode mode) override;
    // The AI engine bank slots a new game play needs.
    static void QueueSlots();
    static inline bool bUsingMandolo = false;
};

class CSTATEMGR_CopCar : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_CopCar() : CSTATEMGR_CarState(Sound::CONTEXT_COP, 135.0f) {}
    void EnterWorld(eSndGameMode mode) override;
    void UpdateParams(float dt) override;
    int GetNumCloseCops() const { return mNumCopsInProximity; }
    int mNumCopsInProximity = 0;
};

class CSTATEMGR_TrafficCar : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_TrafficCar() : CSTATEMGR_CarState(Sound::CONTEXT_TRAFFIC, 65.0f) {}
    void EnterWorld(eSndGameMode mode) override;
};

class CSTATEMGR_Truck : public CSTATEMGR_CarState
{
  public:
    CSTATEMGR_Truck() : CSTATEMGR_CarState(Sound::CONTEXT_TRACTOR, 135.0f) {}
    void EnterWorld(eSndGameMode mode) override;
};

// Ten collision states; when all are busy a new collision takes the weakest one only with a
// strictly higher priority, and a repeat against the same smokable object within 0.25 s is dropped.
class CSTATEMGR_Collision : public CSTATEMGR_Base
{
  public:
    static constexpr int kPriorityThreshold = 100;      // intensity above which a hit ranks higher
    static constexpr int kSmokableLevel = 70;           // intensity a repeated smokable hit must cross
    static constexpr float kSmokableRepeatTime = 0.25f; // s
    void EnterWorld(eSndGameMode mode) override;
    // pAttachment is a Sound::CollisionEvent.
    CSTATE_Base *GetFreeState(void *pAttachment) override;
    static int GetCollisionPriority(const Sound::CollisionEvent &event);
};

class CSTATEMGR_Helicopter : public CSTATEMGR_Base
{
  public:
    void EnterWorld(eSndGameMode mode) override;
};

// The managers that find their attachments in the world themselves see the base declared above.
#include "audio/drive_by_triggers.h"
