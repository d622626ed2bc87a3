#pragma once
// The sound object framework on its own: the type registry as the boot load fills it (or empty,
// for tests that register their own records), the bank loader's wait list empty, the frame clock,
// pause and user mode at their load values, and the sound cameras holding one player at the
// origin. Everything is put back afterwards. Small fixture objects and controllers log what the
// framework asks of them.
#include "audio/car_state.h"
#include "audio/snd_camera.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "sfx/sfx_registry.h"
#include "sfx/sfxctl.h"
#include "sim/sim.h"
#include "sim/sim_system.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sndfwtest
{
// What the fixture objects and controllers were asked, in order: "<name> <call>".
inline std::vector<std::string> gCalls;
// The controller type indices each fixture type asks for, by its type index.
inline std::map<int, std::vector<int>> gObjectAsks;
inline std::map<int, std::vector<int>> gControllerAsks;
// Fixture objects of these indices queue two loads of "a" and one of "b" at every attach.
inline std::vector<int> gLoadingObjects;

// The fixture types live in the environment group (kind 6).
constexpr eMAINMAPSTATES kFixtureKind = eMM_ENVIRONMENT;

template <int I>
class TestObject : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
  public:
    int GetController(int n) override
    {
        const std::vector<int> &asks = gObjectAsks[I];
        return n < static_cast<int>(asks.size()) ? asks[n] : -1;
    }
    void AttachController(SFXCTL *c) override { mAttached.push_back(c); }
    void SetupLoadData() override
    {
        Log("load");
        for (int index : gLoadingObjects)
            if (index == I)
            {
                LoadAsset(Attrib::StringKey("a"), SNDPATH_ENGINE, SDT_GENERIC_DATA, eBANK_SLOT_NONE, false);
                LoadAsset(Attrib::StringKey("a"), SNDPATH_ENGINE, SDT_GENERIC_DATA, eBANK_SLOT_NONE, false);
                LoadAsset(Attrib::StringKey("b"), SNDPATH_ENGINE, SDT_GENERIC_DATA, eBANK_SLOT_NONE, false);
                return;
            }
        SFX_Base::SetupLoadData();
    }
    void InitSFX() override
    {
        Log("init");
        SFX_Base::InitSFX();
    }
    void UpdateParams(float) override { Log("params"); }
    void UpdateMixerOutputs() override { Log("outputs"); }
    void ProcessUpdate() override { Log("process"); }
    void Detach() override { Log("detach"); }
    std::vector<SFXCTL *> mAttached;

  private:
    void Log(const char *what) { gCalls.push_back("obj" + std::to_string(I) + " " + what); }
};
template <int I>
SndBase::TypeInfo TestObject<I>::s_TypeInfo = {SndID::Type(kFixtureKind, I), "TestObject", &SndBase::s_TypeInfo,
                                               &SndCreate<TestObject<I>>};

template <int I>
class TestController : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    int GetController(int n) override
    {
        const std::vector<int> &asks = gControllerAsks[I];
        return n < static_cast<int>(asks.size()) ? asks[n] : -1;
    }
    void AttachController(SFXCTL *c) override { mAttached.push_back(c); }
    void InitSFX() override { Log("init"); }
    void UpdateParams(float) override { Log("params"); }
    void UpdateMixerOutputs() override { Log("outputs"); }
    void Detach() override { Log("detach"); }
    std::vector<SFXCTL *> mAttached;

  private:
    void Log(const char *what) { gCalls.push_back("ctl" + std::to_string(I) + " " + what); }
};
template <int I>
SndBase::TypeInfo TestController<I>::s_TypeInfo = {SndID::Type(kFixtureKind, I), "TestController", &SFXCTL::s_TypeInfo,
                                                   &SndCreate<TestController<I>>};

constexpr int kNumTestObjects = 4;
constexpr int kNumTestControllers = 70;

template <int... Is>
void RegisterTestObjects(std::integer_sequence<int, Is...>)
{
    (CSTATEMGR_Base::RegisterSFX(&TestObject<Is>::s_TypeInfo), ...);
}
template <int... Is>
void RegisterTestControllers(std::integer_sequence<int, Is...>)
{
    (CSTATEMGR_Base::RegisterSFXCTL(&TestController<Is>::s_TypeInfo), ...);
}

// A manager of the fixture kind with a state made by hand (no state record serves the kind).
class FixtureManager : public CSTATEMGR_Base
{
  public:
    FixtureManager() { Initialize(kFixtureKind); }
    ~FixtureManager() override { ExitWorld(); }
    template <typename State = CSTATE_Base>
    State *AddState(int sfxFlags)
    {
        auto *state = new ("test: state") State;
        AppendState(state);
        state->Setup(sfxFlags);
        return state;
    }
};

// The sound manager's drive-by manager, its six whoosh states made, while this lives.
class DriveByManagerHold
{
  public:
    explicit DriveByManagerHold(JVXSound &sound) : mSound(sound)
    {
        mManager = new ("test: manager") CSTATEMGR_DriveBy;
        mManager->Initialize(eMM_DRIVEBY);
        mManager->EnterWorld(SND_FREEROAM);
        mSound.m_pStateMgr[eMM_DRIVEBY] = mManager;
    }
    ~DriveByManagerHold()
    {
        mManager->ExitWorld();
        delete mManager;
        mSound.m_pStateMgr[eMM_DRIVEBY] = nullptr;
    }
    DriveByManagerHold(const DriveByManagerHold &) = delete;
    DriveByManagerHold &operator=(const DriveByManagerHold &) = delete;

    CSTATEMGR_DriveBy *Get() const { return mManager; }
    // The drive-bys of the attached states, in the states' order.
    std::vector<stDriveByInfo> Playing() const
    {
        std::vector<stDriveByInfo> played;
        for (CSTATE_Base *s = mManager->m_pHeadStateObj; s != nullptr; s = s->m_pNextState)
            if (s->IsAttached())
                played.push_back(static_cast<CSTATE_DriveBy *>(s)->m_DriveByInfo);
        return played;
    }

  private:
    JVXSound &mSound;
    CSTATEMGR_DriveBy *mManager = nullptr;
};

class FrameworkTest : public testing::Test
{
  protected:
    // The boot load's registry; RegisterFixtures replaces it with the fixture types.
    void SetUp() override
    {
        CSTATEMGR_Base::ClearClassLists();
        RegisterStates();
        RegisterSFX();
        ForgetLoads();
        gCalls.clear();
        gObjectAsks.clear();
        gControllerAsks.clear();
        gLoadingObjects.clear();
        SndBase::m_fDeltaTime = SndBase::m_fRunningTime = 0.0f;
        mSavedPlayers = SndCamera::NumPlayers;
        SndCamera::NumPlayers = 1;
        for (int i = 0; i < SndCamera::kMaxPlayers; ++i)
        {
            SndCamera::m_CurCamPos[i] = bVector3(0.0f, 0.0f, 0.0f);
            SndCamera::m_v3WorldCarPos[i] = bVector3(0.0f, 0.0f, 0.0f);
            SndCamera::m_PLayerCars[i] = nullptr;
        }
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
    }
    void TearDown() override
    {
        SetSoundControlState(false, SNDSTATE_PAUSE, "test");
        CSTATEMGR_Base::ClearClassLists();
        ForgetLoads();
        SndCamera::NumPlayers = mSavedPlayers;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        CSTATEMGR_PlayerCar::IsTruck = false;
        CSTATEMGR_AICar::bUsingMandolo = false;
    }
    // The objects' requests and the records they made, none loaded (nothing updates the loader).
    static void ForgetLoads()
    {
        gSORQMgr.mWaitForResolve.Clear();
        gSORQMgr.m_pCurLoadSDLP = nullptr;
        gSORQMgr.m_nCurLoadedBankIndex = -1;
        gSORQMgr.m_nEndOfList = 0;
        gSORQMgr.ClearAssetList();
    }
    static void RegisterFixtures()
    {
        CSTATEMGR_Base::ClearClassLists();
        RegisterTestObjects(std::make_integer_sequence<int, kNumTestObjects>());
        RegisterTestControllers(std::make_integer_sequence<int, kNumTestControllers>());
    }
    // The type indices of a state's controllers in list order.
    static std::vector<int> ControllerOrder(const CSTATE_Base &state)
    {
        std::vector<int> order;
        for (SndBase *c = state.GetHeadSFXCTL(); c != nullptr; c = c->m_pNextSFX)
            order.push_back(c->GetObjectIndex());
        return order;
    }
    static std::vector<int> ObjectOrder(const CSTATE_Base &state)
    {
        std::vector<int> order;
        for (SndBase *o = state.GetHeadSFXOBJ(); o != nullptr; o = o->m_pNextSFX)
            order.push_back(o->GetObjectIndex());
        return order;
    }

    int mSavedPlayers = 0;
};
} // namespace sndfwtest
