#include "gameplay/gameplay_activity.h"

#include "base/fastmem.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery.h"
#include "gameplay/lua_post_office.h"
#include "gameplay/lua_runtime.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "sim/sim.h"

namespace
{
Sim::IActivity::Prototype gGameplayActivityPrototype(UCrc32("GameplayActivity"), &GameplayActivity::Construct);
} // namespace

Sim::IActivity *GameplayActivity::Construct(Sim::Param)
{
    return new GameplayActivity();
}

void *GameplayActivity::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "GameplayActivity");
}

void GameplayActivity::operator delete(void *object, std::size_t size)
{
    gFastMem.Free(object, static_cast<unsigned>(size), "GameplayActivity");
}

GameplayActivity::GameplayActivity() : Sim::Activity(0), mUpdateTask(nullptr)
{
    mUpdateTask = Sim::AddTask(UCrc32("GameplayActivity"), 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mUpdateTask, "GameplayActivity");
    if (GManager::Exists())
        GManager::Get()->PreBeginGameplay();
    GRaceStatus::Init();
    // The runtime's own pool size: this host's script heap is larger than the console's 64 KB.
    LuaRuntime::Init();
    LuaPostOffice::Init();
    LuaBindery::Init();
    LuaAttributes::Init();
    lua_State *L = LuaRuntime::Get()->GetState();
    LuaBindery::Get()->BindToGameCode(L);
    LuaAttributes::Get()->BindAccessors(L);
    // Before a heap reset every activity's variables leave the heap.
    LuaRuntime::Get()->SetFlushScriptsHook(&GActivity::FlushScripts, nullptr);
    LuaRuntime::Get()->TakeResetSnapshot();
    if (GManager::Exists())
        GManager::Get()->BeginGameplay();
}

GameplayActivity::~GameplayActivity()
{
    // The start-up race's activity is made in code and outlives the vaults' objects that ending
    // gameplay destroys: it leaves its states' handlers while they still exist.
    GRaceCustom *startup = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
    if (GActivity *race = startup != nullptr ? startup->GetRaceActivity() : nullptr)
        race->Suspend();
    if (GManager::Exists())
        GManager::Get()->EndGameplay();
    LuaAttributes::Shutdown();
    LuaBindery::Shutdown();
    LuaPostOffice::Shutdown();
    LuaRuntime::Shutdown();
    GRaceStatus::Shutdown();
    Sim::RemoveTask(mUpdateTask, this);
}

bool GameplayActivity::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == nullptr || task != mUpdateTask)
        return false;
    MNotifySimTick(Sim::GetTime(), Sim::GetTimeStep()).Post(UCrc32("Gameplay"));
    if (GManager::Exists())
        GManager::Get()->Update(dT);
    return true;
}
