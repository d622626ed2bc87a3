#pragma once
// CSTATE_Base: one sound state, the unit that gives sound to one thing in the game (a car, a
// collision, a drive-by, a helicopter, a fountain, the music, the global sounds). Its manager
// creates it once when entering the world; Setup then creates its sound objects (by the bits of a
// mask) and every controller they ask for, transitively, sorted by type index. It owns and
// deletes them. Attach and Detach hand it to one thing after another without creating or
// destroying anything. At most kMaxControllers controllers; a state that would need more refuses
// the rest and says so. Main thread only.
#include "audio/snd_base.h"
#include "base/bvector.h"

class CSTATEMGR_Base;
class JVX_CarState;
class JVX_HeliState;
class ISndAttachable;
class SFXCTL;
namespace Sound
{
class CollisionEvent;
}

class CSTATE_Base : public AudioMemBase
{
  public:
    static constexpr int kMaxControllers = 64;
    static constexpr int kNumSFXFlags = 32;

    // One static record per state class.
    struct StateInfo
    {
        int StateID;                                    // hint bits 24-27, group 16-23, sub-type 0-15
        const char *stateName;                          // the allocation label
        const StateInfo *baseStateInfo;                 // null for the root
        CSTATE_Base *(*createState)(unsigned int hint); // from the audio pool's top end when hint != 0
    };
    static StateInfo s_StateInfo;

    CSTATE_Base() = default;
    // Destroys the objects and controllers.
    ~CSTATE_Base() override;
    CSTATE_Base(const CSTATE_Base &) = delete;
    CSTATE_Base &operator=(const CSTATE_Base &) = delete;

    // Once, right after creation: the objects of the mask's bits, then their controllers.
    virtual void Setup(int sfxFlags);
    virtual void PreLoadAssets() {}
    virtual void Attach(void *pAttachment);
    virtual void LoadData();
    virtual void UpdateParams(float dt);
    virtual void ProcessUpdate();
    virtual bool Detach();
    virtual void Destroy();
    virtual const StateInfo *GetStateInfo() const { return &s_StateInfo; }
    virtual const char *GetStateName() const { return GetStateInfo()->stateName; }

    void CreateSFXObjs();
    SFX_Base *NewSFXObj(int index);
    void CreateSFXCtrls();
    // Controllers no object asks for, appended behind the sorted ones.
    void ForceCreateSFXCtrls(int mask);
    // The controller of that type index, made when there is none yet; null for -1, for an index no
    // type fits, and beyond kMaxControllers.
    SFXCTL *NewSFXCtrl(int index);
    SFXCTL *HasCtrlBeenAdded(int index) const;
    // Ascending type index, equal indices in creation order.
    void SortSFXCtl();
    // The first object / controller of that type index, or null.
    SFX_Base *GetSFXObject(int index) const;
    SFXCTL *GetSFXCTLObject(int index) const;
    // False while the bank loader still holds a request of one of the state's objects.
    bool IsDataLoaded() const;
    // The mixer's blocks are zeroed and let go (before a mix map is destroyed).
    void DisconnectMixMap();
    // Objects the map did not connect get the mixer's dummy blocks.
    void SafeConnectOrphanObjects();

    JVX_CarState *GetPhysCar() const { return m_pCar; }
    float GetCurTime() const { return t_CurTime; }
    float GetDeltaTime() const { return t_DeltaTime; }
    bool IsAttached() const { return bIsAttached; }
    bool IsAttachedToThis(const void *p) const { return m_pAttachment == p; }
    SndBase *GetHeadSFXOBJ() const { return m_pHeadSFXObj; }
    SndBase *GetHeadSFXCTL() const { return m_pHeadSFXCTL; }
    static const StateInfo *GetStaticStateInfo() { return &s_StateInfo; }

    CSTATE_Base *m_pNextState = nullptr;
    CSTATE_Base *m_pPreviousState = nullptr;
    CSTATEMGR_Base *m_pStateMgr = nullptr;
    int m_InstNum = 0; // bits 11-15 of every object id of the state
    eMAINMAPSTATES m_eStateType = eMM_MAIN;
    int m_StateInstType = 0;
    void *m_pAttachment = nullptr;
    SndBase *m_pHeadSFXCTL = nullptr;
    SndBase *m_pHeadSFXObj = nullptr;
    int m_SFXFlags = 0;
    int m_NumLoadedSFXObj = 0;
    int m_NumLoadedSFXCTL = 0;
    JVX_CarState *m_pCar = nullptr; // car states only
    bool bIsAttached = false;
    float t_CurTime = 0.0f;   // s, stands still while paused
    float t_DeltaTime = 0.0f; // s, 0 while paused

  protected:
    // The two steps of UpdateParams: the state's clock, then (while attached) its controllers and
    // objects.
    void AdvanceTime(float dt);
    void UpdateObjects(float dt);

  private:
    void AppendSFX(SndBase *object);
    void AppendCtl(SndBase *controller);
    void AskForControllers(SndBase *requester);
};

// What a state class adds for its record, defined beside the class like the objects' records.
#define SND_DECLARE_STATE_INFO()                                                                                       \
  public:                                                                                                              \
    static CSTATE_Base::StateInfo s_StateInfo;                                                                         \
    const CSTATE_Base::StateInfo *GetStateInfo() const override                                                        \
    {                                                                                                                  \
        return &s_StateInfo;                                                                                           \
    }                                                                                                                  \
    static const CSTATE_Base::StateInfo *GetStaticStateInfo()                                                          \
    {                                                                                                                  \
        return &s_StateInfo;                                                                                           \
    }

template <typename T>
CSTATE_Base *SndCreateState(unsigned int hint)
{
    return new (T::s_StateInfo.stateName, hint != 0) T;
}

// The global sounds and the music: the base behaviour, attached with no attachment.
class CSTATE_Main : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
};
class CSTATE_Music : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
};

// Holds one collision event's only reference while attached.
class CSTATE_Collision : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    ~CSTATE_Collision() override;
    void Attach(void *pAttachment) override;
    // Releases the event once; a second Detach releases nothing.
    bool Detach() override;
    Sound::CollisionEvent *m_pCollisionEvent = nullptr;

  private:
    void ReleaseEvent();
};

enum eDRIVE_BY_TYPE
{
    DRIVE_BY_UNKNOWN = 0,
    DRIVE_BY_TREE = 1,
    DRIVE_BY_LAMPPOST = 2,
    DRIVE_BY_SMOKABLE = 3,
    DRIVE_BY_TUNNEL_IN = 4,
    DRIVE_BY_TUNNEL_OUT = 5,
    DRIVE_BY_OVERPASS_IN = 6,
    DRIVE_BY_OVERPASS_OUT = 7,
    DRIVE_BY_AI_CAR = 8,
    DRIVE_BY_TRAFFIC = 9,
    DRIVE_BY_BRIDGE = 10,
    DRIVE_BY_PRE_COL = 11,
    DRIVE_BY_CAMERA_BY = 12,
    MAX_DRIVE_BY_TYPES = 13,
};

// One thing rushed past.
struct stDriveByInfo
{
    eDRIVE_BY_TYPE eDriveByType = DRIVE_BY_LAMPPOST;
    JVXCar *pJVXCar = nullptr;               // the car that passes
    float ClosingVelocity = 0.0f;            // the passing car's speed
    bVector3 vLocation = {0.0f, 0.0f, 0.0f}; // where the object stands, render axes
    unsigned int UniqueID = 0;               // the passed object; 0 when none
};

// Plays its own copy of the drive-by: the caller's record need not outlive Attach.
class CSTATE_DriveBy : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    void Attach(void *pAttachment) override;
    stDriveByInfo m_DriveByInfo;
};

// Runs its objects only while its helicopter is simulated.
class CSTATE_Helicopter : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    void Attach(void *pAttachment) override;
    bool Detach() override;
    void UpdateParams(float dt) override;
    JVX_HeliState *m_pHeliState = nullptr;
};

class CSTATE_WorldObject : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    void Attach(void *pAttachment) override;
    bool Detach() override;
    ISndAttachable *mSndAttachment = nullptr;
};

// Registers the eleven state records with the managers' registry, in their fixed order.
void RegisterStates();

// The car states derive from CSTATE_Base; every user of the states sees them.
#include "audio/car_sound_state.h"
