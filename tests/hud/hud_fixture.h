#pragma once
// The HUD tests' rig: the real package queue over the front-end test rig holding the written
// "HUD_SingleRace.fng", an active simulation, a front-end database, a driving camera on player
// view 1 and a local player whose HUD is the one built. Resources complete at the next loading
// service (the packs are not on the test disc). Main thread only.
#include "base/message_system.h"
#include "camera/camera_mover.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/fe_eng_hud.h"
#include "hud/hud_elements.h"
#include "hud/hud_resource_manager.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "sim/sim.h"
#include "support/feng_queue_rig.h"
#include "support/hud_disc_writer.h"
#include "support/player_fake.h"
#include "support/sim_fixture.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hudtest
{
class Player : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    Player() : UTL::COM::Object(1), testsupport::NeutralPlayer(this, nullptr) {}
    IHud *GetHud() const override { return hud; }
    PlayerSettings *GetSettings() const override { return settings; }
    int GetRenderPort() const override { return EVIEW_PLAYER1; }
    IHud *hud = nullptr;
    PlayerSettings *settings = nullptr;
};

class DriveCamera : public CameraMover
{
  public:
    explicit DriveCamera(int view, CameraMoverTypes type = CM_DRIVE_CUBIC) : CameraMover(view, type) {}
    unsigned short GetLookbackAngle() override { return lookback; }
    unsigned short lookback = 0;
};

class HudTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Tests run before these in the same process may leave a restart or a pause behind.
        FEngHud::bIsRestartingRace = false;
        FEManager::mPauseRequests = 0;
        Vexil::System::Init();
        EventManager::Init();
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        SetSimState(Sim::STATE_ACTIVE);
        mSavedDatabase = FEDatabase;
        FEDatabase = &database;
        player.settings = &Settings();
        mFE.rig.AddPackage(testsupport::HudLayout::kPackage, testsupport::HudSingleRacePackage().Write());
        camera = std::make_unique<DriveCamera>(EVIEW_PLAYER1);
        mSavedWorld = WorldTimer;
        WorldTimer = Timer(4000);
    }
    void TearDown() override
    {
        if (hud != nullptr)
            hud->Release();
        hud = nullptr;
        camera.reset();
        race.reset();
        parms.reset();
        EventManager::RunEvents();
        sim.Shutdown();
        FEDatabase = mSavedDatabase;
        FEngHud::bIsRestartingRace = false;
        FEManager::mPauseRequests = 0;
        WorldTimer = mSavedWorld;
    }
    // The kernel's state, as the simulation's next step reports it.
    void SetSimState(Sim::State state)
    {
        sim.Kernel()->mState = state;
        sim.Step(1);
    }
    PlayerSettings &Settings() { return database.CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[0]; }
    FEngHud *Build(ePlayerHudType type = PHT_STANDARD)
    {
        hud = new FEngHud(type, HudResourceManager::GetHudFengName(type), &player, 0);
        player.hud = hud;
        return hud;
    }
    // Loading services until the HUD's resources are in (a few at most).
    bool LoadResources()
    {
        for (int i = 0; i < 16 && !hud->AreResourcesLoaded(); ++i)
            ServiceResourceLoading();
        return hud->AreResourcesLoaded();
    }
    // A race of that type (none: no parameters) in that play mode and context.
    GRaceStatus &Race(GRace::Type type, bool racing, GRace::Context context = GRace::kRaceContext_QuickRace)
    {
        race.reset();
        parms.reset();
        if (type != GRace::kRaceType_None)
            parms = std::make_unique<GRaceParameters>(type);
        race = std::make_unique<GRaceStatus>(parms.get());
        if (racing)
            race->SetRacing();
        else
            race->SetRoaming();
        race->SetRaceContext(context);
        return *race;
    }
    FEObject *Object(const char *name) { return FEngFindObject(testsupport::HudLayout::kPackage, FEHashUpper(name)); }
    static bool Shown(const FEObject *object) { return object != nullptr && (object->Flags & 0x1) == 0; }
    static void Advance(float seconds) { WorldTimer.mStart += static_cast<int>(seconds * 4000.0f); }

    testsupport::SimHarness sim;
    testsupport::FEngQueueRig mFE;
    cFrontendDatabase database;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Player player;
    std::unique_ptr<DriveCamera> camera;
    std::unique_ptr<GRaceParameters> parms;
    std::unique_ptr<GRaceStatus> race;
    FEngHud *hud = nullptr;
    Timer mSavedWorld;
};
} // namespace hudtest
