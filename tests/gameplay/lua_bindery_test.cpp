/*
 * Checks that game functions and methods reach Lua under the right name, thunk and address, and
 * that values convert correctly between script and C++. kBindings and Methods() list the expected
 * closures, which are compared with those in the interpreter. For the conversions, the fixture
 * binds probe functions into a table "Probe"; the script calls them, they append what they
 * received to gProbe, and the test compares the log. The interpreter is set up before the bindings
 * and shut down after them. The heap and race-status tests do their own set-up, and the shuffle
 * tests extend the fixture with a saved random seed.
 */
#include "gameplay/lua_bindery.h"

#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery_thunks.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/lua_runtime.h"
#include "support/ai_fixture.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using I = GRuntimeInstance *;
using S = ISimable *;
using Str = const char *;

// One expected closure: the thunk that converts the arguments and the address it should carry as
// its only upvalue. mFunction is untyped because the functions have many signatures and one array
// has to hold them.
struct Binding
{
    const char *mTable;
    const char *mName;
    lua_CFunction mThunk;
    void *mFunction;
};

// A function pointer does not turn into void * by itself, and the cast is what makes it comparable
// with the light userdata in the closure. Pointers to members cannot pass through here; Bytes
// deals with those.
template <typename F>
void *Address(F *fn)
{
    return reinterpret_cast<void *>(fn);
}

// Every bound function of the scripts, with the thunk of the signature the scripts call it by.
const Binding kBindings[] = {
    {"Activity", "Run", &VoidBinder::Arg1<I>::Thunk, Address(&Activity_Run)},
    {"Activity", "Suspend", &VoidBinder::Arg1<I>::Thunk, Address(&Activity_Suspend)},
    {"Audio", "SetFlag", &VoidFunctionArg2Thunk<Str, bool>, Address(&Audio_SetFlag)},
    {"Audio", "IsCopSpeechPlaying", &Binder<bool>::Thunk, Address(&Audio_IsCopSpeechPlaying)},
    {"MiniMap", "AddEngagedRace", &VoidBinder::Arg1<I>::Thunk, Address(&MiniMap_AddEngagedRace)},
    {"Bin", "GetNumChallengesPassed", &FunctionArg1Thunk<int, int>, Address(&Bin_GetNumChallengesPassed)},
    {"Bin", "GetNumRacesWon", &FunctionArg1Thunk<int, int>, Address(&Bin_GetNumRacesWon)},
    {"Math", "RandomInt", &FunctionArg1Thunk<int, int>, Address(&Math_RandomInt)},
    {"Camera", "SetGenericCamera", &VoidFunctionArg2Thunk<Str, Str>, Address(&Camera_SetGenericCamera)},
    {"NIS", "Play", &VoidFunctionArg6Thunk<I, Str, Str, int, Str, Str>, Address(&NIS_Play)},
    {"Movie", "PlayHackE3FMV", &VoidBinder::Thunk, Address(&Movie_PlayHackE3FMV)},
    {"Debug", "Print", &VoidBinder::Arg1<Str>::Thunk, Address(&Debug_Print)},
    {"Debug", "PrintInstance", &VoidBinder::Arg1<I>::Thunk, Address(&Debug_PrintInstance)},
    {"Debug", "ShowScreenMessage", &VoidFunctionArg2Thunk<Str, float>, Address(&Debug_ShowScreenMessage)},
    {"Debug", "Assert", &VoidFunctionArg2Thunk<bool, Str>, Address(&Debug_Assert)},
    {"Demo", "SetRaceCompleteForFE", &VoidBinder::Arg1<I>::Thunk, Address(&Demo_SetRaceCompleteForFE)},
    {"Demo", "StorePursuitRepForFE", &VoidBinder::Arg1<I>::Thunk, Address(&Demo_StorePursuitRepForFE)},
    {"HUD", "ShowMessage", &VoidBinder::Arg1<Str>::Thunk, Address(&HUD_ShowMessage)},
    {"HUD", "ShowTimeExtension", &VoidBinder::Arg1<float>::Thunk, Address(&HUD_ShowTimeExtension)},
    {"Platform", "IsNextGen", &Binder<bool>::Thunk, Address(&Platform_IsNextGen)},
    {"Game", "SabotageEngine", &VoidFunctionArg2Thunk<S, float>, Address(&Game_SabotageEngine)},
    {"Game", "BlowEngine", &VoidBinder::Arg1<S>::Thunk, Address(&Game_BlowEngine)},
    {"Game", "DetachCameraFromRacer", &VoidBinder::Arg1<S>::Thunk, Address(&Game_DetachCameraFromRacer)},
    {"Game", "ChallengeComplete", &VoidBinder::Arg1<S>::Thunk, Address(&Game_ChallengeComplete)},
    {"Game", "ClearAIControl", &VoidBinder::Arg1<int>::Thunk, Address(&Game_ClearAIControl)},
    {"Game", "ForceAIControl", &VoidBinder::Arg1<int>::Thunk, Address(&Game_ForceAIControl)},
    {"Game", "InitRacers", &VoidBinder::Arg1<I>::Thunk, Address(&Game_InitRacers)},
    {"Game", "WarpPlayerToTrigger", &VoidBinder::Arg1<I>::Thunk, Address(&Game_WarpPlayerToTrigger)},
    {"Game", "ResetTrigger", &VoidBinder::Arg1<I>::Thunk, Address(&Game_ResetTrigger)},
    {"Game", "SetPlayerStartPosition", &VoidBinder::Arg1<I>::Thunk, Address(&Game_SetPlayerStartPosition)},
    {"Game", "SetRacerGoal", &VoidFunctionArg2Thunk<int, I>, Address(&Game_SetRacerGoal)},
    {"Game", "SetRacerLapsLeft", &VoidFunctionArg2Thunk<int, int>, Address(&Game_SetRacerLapsLeft)},
    {"Game", "KnockoutRacer", &VoidBinder::Arg1<S>::Thunk, Address(&Game_KnockoutRacer)},
    {"Game", "TotalRacer", &VoidBinder::Arg1<S>::Thunk, Address(&Game_KnockoutRacer)},
    {"Game", "NotifyRacePlacement", &VoidFunctionArg3Thunk<I, S, int>, Address(&Game_NotifyRacePlacement)},
    {"Game", "NotifySpeedTrapTriggered", &VoidFunctionArg4Thunk<I, I, S, float>,
     Address(&Game_NotifySpeedTrapTriggered)},
    {"Game", "NotifyCheckpointReached", &VoidFunctionArg2Thunk<S, int>, Address(&Game_NotifyCheckpointReached)},
    {"Game", "NotifyLapFinished", &VoidFunctionArg2Thunk<S, int>, Address(&Game_NotifyLapFinished)},
    {"Game", "NotifyRaceFinished", &VoidBinder::Arg1<S>::Thunk, Address(&Game_NotifyRaceFinished)},
    {"Game", "SetRaceActivity", &VoidBinder::Arg1<I>::Thunk, Address(&Game_SetRaceActivity)},
    {"Game", "StartRace", &VoidBinder::Arg1<I>::Thunk, Address(&Game_StartRace)},
    {"Game", "StartRaceTimers", &VoidBinder::Thunk, Address(&Game_StartRaceTimers)},
    {"Game", "SaveStartPositions", &VoidBinder::Thunk, Address(&Game_SaveStartPositions)},
    {"Game", "RestoreStartPositions", &VoidBinder::Thunk, Address(&Game_RestoreStartPositions)},
    {"Game", "EnterPostRaceFlow", &VoidBinder::Thunk, Address(&Game_EnterPostRaceFlow)},
    {"Game", "ShowOnlinePostRaceScreen", &Binder<bool>::Thunk, Address(&FE_ShowOnlinePostRaceScreen)},
    {"Game", "SetCopsEnabled", &VoidBinder::Arg1<bool>::Thunk, Address(&Game_SetCopsEnabled)},
    {"Game", "NoNewPursuitsOrCops", &VoidBinder::Thunk, Address(&Game_NoNewPursuitsOrCops)},
    {"Game", "ForcePursuitStart", &VoidBinder::Arg1<int>::Thunk, Address(&Game_ForcePursuitStart)},
    {"Game", "EnterEngagableTrigger", &VoidBinder::Arg1<I>::Thunk, Address(&Game_EnterEngagableTrigger)},
    {"Game", "ExitEngagableTrigger", &VoidBinder::Arg1<I>::Thunk, Address(&Game_ExitEngagableTrigger)},
    {"Game", "EnterGateZone", &VoidFunctionArg2Thunk<I, Str>, Address(&Game_EnterGateZone)},
    {"Game", "ExitGateZone", &VoidFunctionArg2Thunk<I, Str>, Address(&Game_ExitGateZone)},
    {"Game", "ShowRaceOverSummary", &VoidBinder::Thunk, Address(&Game_ShowRaceOverSummary)},
    {"Game", "HideRaceOverSummary", &VoidBinder::Thunk, Address(&Game_HideRaceOverSummary)},
    {"Game", "SetTrafficSpeed", &VoidFunctionArg3Thunk<I, float, float>, Address(&Game_SetTrafficSpeed)},
    {"Game", "SpawnCop", &VoidFunctionArg4Thunk<I, Str, bool, bool>, Address(&Game_SpawnCop)},
    {"Game", "SpawnCharacter", &VoidFunctionArg4Thunk<I, I, I, float>, Address(&Game_SpawnCharacter)},
    {"Game", "UnspawnCharacter", &VoidBinder::Arg1<I>::Thunk, Address(&Game_UnspawnCharacter)},
    {"Game", "SendCharacterStimulus", &VoidFunctionArg2Thunk<I, Str>, Address(&Game_SendCharacterStimulus)},
    {"Game", "JackKnife", &VoidBinder::Arg1<I>::Thunk, Address(&Game_JackKnife)},
    {"Game", "SetAllStaging", &VoidBinder::Arg1<bool>::Thunk, Address(&Game_SetAllStaging)},
    {"Game", "ShowPauseMenu", &VoidBinder::Thunk, Address(&Game_ShowPauseMenu)},
    {"Game", "AwardCash", &VoidFunctionArg2Thunk<S, float>, Address(&Game_AwardCash)},
    {"Game", "AwardPoints", &VoidFunctionArg2Thunk<S, float>, Address(&Game_AwardPoints)},
    {"Game", "ChallengeCompleted", &VoidBinder::Thunk, Address(&Game_ChallengeCompleted)},
    {"Game", "UnlockRace", &VoidBinder::Arg1<I>::Thunk, Address(&Game_UnlockRace)},
    {"Game", "NotifyCountdownDone", &VoidBinder::Thunk, Address(&Game_NotifyCountdownDone)},
    {"Game", "ResetCopsForRestart", &VoidBinder::Thunk, Address(&Game_ResetCopsForRestart)},
    {"Game", "ShowTriggerIcon", &VoidBinder::Arg1<I>::Thunk, Address(&Game_ShowTriggerIcon)},
    {"Game", "HideTriggerIcon", &VoidBinder::Arg1<I>::Thunk, Address(&Game_HideTriggerIcon)},
    {"Game", "WarpToMarkerWhenRoaming", &VoidBinder::Arg1<I>::Thunk, Address(&Game_WarpToMarkerWhenRoaming)},
    {"Game", "DoSpecialFinalization", &VoidBinder::Arg1<I>::Thunk, Address(&Game_DoSpecialFinalization)},
    {"Game", "IsActiveSpeedTrap", &FunctionArg1Thunk<bool, I>, Address(&Game_IsActiveSpeedTrap)},
    {"Game", "IsActiveMenuGate", &FunctionArg1Thunk<bool, I>, Address(&Game_IsActiveMenuGate)},
    {"Game", "GetSimTime", &Binder<float>::Thunk, Address(&Game_GetSimTime)},
    {"Game", "GetRacerIndex", &FunctionArg1Thunk<int, S>, Address(&Game_GetRacerIndex)},
    {"Game", "GetRacerElement", &FunctionArg1Thunk<S, int>, Address(&Game_GetRacerElement)},
    {"Game", "GetPlayerElement", &FunctionArg1Thunk<S, int>, Address(&Game_GetPlayerElement)},
    {"Game", "GetRacerCharacter", &FunctionArg1Thunk<I, int>, Address(&Game_GetRacerCharacter)},
    {"Game", "GetNumRacers", &Binder<int>::Thunk, Address(&Game_GetNumRacers)},
    {"Game", "GetSimableSpeedKmh", &FunctionArg1Thunk<float, S>, Address(&Game_GetSimableSpeedKmh)},
    {"Game", "RacerIsHuman", &FunctionArg1Thunk<bool, int>, Address(&Game_RacerIsHuman)},
    {"Game", "PlayerIsLocal", &FunctionArg1Thunk<bool, S>, Address(&Game_PlayerIsLocal)},
    {"Game", "IsRaceCompleted", &FunctionArg1Thunk<bool, I>, Address(&Game_IsRaceCompleted)},
    {"Game", "IsRaceUnlocked", &FunctionArg1Thunk<bool, I>, Address(&Game_IsRaceUnlocked)},
    {"Game", "IsOnlineGame", &Binder<bool>::Thunk, Address(&Game_IsOnlineGame)},
    {"Game", "IsLANGame", &Binder<bool>::Thunk, Address(&Game_IsLANGame)},
    {"Game", "AllRacersDone", &Binder<bool>::Thunk, Address(&Game_AllRacersDone)},
    {"Game", "AllHumanPlayersDone", &Binder<bool>::Thunk, Address(&Game_AllHumanPlayersDone)},
    {"Game", "SimableDistance", &FunctionArg2Thunk<float, S, I>, Address(&Game_SimableDistance)},
    {"Game", "SimableAngle", &FunctionArg2Thunk<float, S, I>, Address(&Game_SimableAngle)},
    {"Game", "AllowEngageEvents", &Binder<bool>::Thunk, Address(&Game_AllowEngageEvents)},
    {"Game", "AllowMenuGates", &Binder<bool>::Thunk, Address(&Game_AllowMenuGates)},
    {"Game", "AllowEngageSafehouse", &Binder<bool>::Thunk, Address(&Game_AllowEngageSafehouse)},
    {"Game", "DoSpecialSetup", &FunctionArg1Thunk<bool, I>, Address(&Game_DoSpecialSetup)},
    {"Game", "GetPlayerBounty", &Binder<int>::Thunk, Address(&Game_GetPlayerBounty)},
    {"Game", "AwardPlayerBounty", &VoidBinder::Arg1<int>::Thunk, Address(&Game_AwardPlayerBounty)},
    {"Game", "JumpToCarLot", &VoidBinder::Thunk, Address(&Game_JumpToCarLot)},
    {"Game", "AbandonRace", &VoidBinder::Thunk, Address(&Game_AbandonRace)},
    {"Game", "JumpToSafeHouse", &VoidBinder::Thunk, Address(&Game_JumpToSafeHouse)},
    {"Game", "SetTimer", &VoidFunctionArg2Thunk<Str, float>, Address(&Game_SetTimer)},
    {"Game", "KillTimer", &VoidBinder::Arg1<Str>::Thunk, Address(&Game_KillTimer)},
    {"Game", "ShowGPS", &VoidBinder::Arg1<bool>::Thunk, Address(&Game_ShowGPS)},
    {"Game", "NavigatePlayerTo", &VoidFunctionArg4Thunk<I, I, float, bool>, Address(&Game_NavigatePlayerTo)},
    {"Game", "NotifyActivityFinsihed", &VoidBinder::Arg1<I>::Thunk, Address(&Game_NotifyFinished)},
    {"Game", "SkipCareerIntro", &Binder<bool>::Thunk, Address(&Game_SkipCareerIntro)},
    {"Game", "SetChanceOfRain", &VoidBinder::Arg1<float>::Thunk, Address(&Game_SetChanceOfRain)},
    {"Game", "Fade", &VoidBinder::Thunk, Address(&Game_DoFade)},
    {"Game", "IntroduceRival", &VoidBinder::Thunk, Address(&Game_IntroduceRival)},
    {"Game", "PlayTutorial", &VoidBinder::Thunk, Address(&Game_PlayTutorial)},
    {"Game", "DoSafeHouseIntro", &VoidBinder::Arg1<I>::Thunk, Address(&Game_DoSafeHouseIntro)},
    {"Game", "DoZoneMenuAction", &VoidBinder::Arg1<I>::Thunk, Address(&Game_DoZoneMenuAction)},
    {"Game", "SetCurrentTimeOfDay", &FunctionArg1Thunk<bool, I>, Address(&Game_SetTimeOfDay)},
    {"Game", "ReloadWorld", &VoidBinder::Arg1<I>::Thunk, Address(&Game_ReloadWorld)},
    {"Game", "IsCareerMode", &Binder<bool>::Thunk, Address(&Game_IsCareerMode)},
    {"Game", "IsSplitScreen", &Binder<bool>::Thunk, Address(&Game_IsSplitScreen)},
    {"Game", "SetHasRapSheet", &VoidBinder::Thunk, Address(&Game_SetHasRapSheet)},
    {"Game", "SetWorldHeat", &VoidBinder::Arg1<float>::Thunk, Address(&Game_SetWorldHeat)},
    {"Game", "ShowWinningPostRaceScreen", &VoidBinder::Thunk, Address(&FE_ShowWinningPostRaceScreen)},
    {"Game", "ShowLosingPostRaceScreen", &VoidBinder::Thunk, Address(&FE_ShowLosingPostRaceScreen)},
    {"Game", "PreventPlayerBeingBusted", &VoidBinder::Thunk, Address(&Game_PreventPlayerBeingBusted)},
    {"Game", "CalculateRanking", &FunctionArg2Thunk<int, S, int>, Address(&Game_CalculateRanking)},
};

// Pointers to members have a different type for each signature and cannot be cast to void *, so
// their raw bytes are kept; that lets one list hold them all and compare them with the userdata
// the binding stores.
struct MethodBinding
{
    const char *mMetatable;
    const char *mName;
    lua_CFunction mThunk;
    std::vector<unsigned char> mMethod; // the pointer to member's bytes
};

// The vector is as long as the pointer itself, so a test can check the size of the stored userdata
// before comparing contents.
template <typename M>
std::vector<unsigned char> Bytes(M method)
{
    std::vector<unsigned char> bytes(sizeof(M));
    std::memcpy(bytes.data(), static_cast<const void *>(&method), sizeof(M));
    return bytes;
}

using RS = GRaceStatus;
using RSVoid = VoidMethodBinder<RS>;

// ISimable::IsPlayer is virtual, so a call through the stored pointer still reaches the override
// of the object's own class, as the test with PlayerCar relies on.
std::vector<MethodBinding> Methods()
{
    return {
        {"GRaceStatus", "ClearRacers", &RSVoid::ThunkMethod, Bytes(&RS::ClearRacers)},
        {"GRaceStatus", "AddRacer", &VoidMethodBinder<RS, GRacerInfo *>::Arg1<GCharacter *>::ThunkMethod,
         Bytes(&RS::AddRacer)},
        {"GRaceStatus", "AddAvailableEventToMap", &VoidMethodArg2Thunk<RS, I, I>, Bytes(&RS::AddAvailableEventToMap)},
        {"GRaceStatus", "AddSpeedTrapToMap", &RSVoid::Arg1<I>::ThunkMethod, Bytes(&RS::AddSpeedTrapToMap)},
        {"GRaceStatus", "ClearCheckpoints", &RSVoid::ThunkMethod, Bytes(&RS::ClearCheckpoints)},
        {"GRaceStatus", "AddCheckpoint", &RSVoid::Arg1<GTrigger *>::ThunkMethod, Bytes(&RS::AddCheckpoint)},
        {"GRaceStatus", "SetNextCheckpointPos", &RSVoid::Arg1<GTrigger *>::ThunkMethod,
         Bytes(&RS::SetNextCheckpointPos)},
        {"GRaceStatus", "SetRoaming", &RSVoid::ThunkMethod, Bytes(&RS::SetRoaming)},
        {"GRaceStatus", "SetIsLoading", &RSVoid::Arg1<bool>::ThunkMethod, Bytes(&RS::SetIsLoading)},
        {"GRaceStatus", "EnterSuddenDeath", &RSVoid::ThunkMethod, Bytes(&RS::EnterSuddenDeath)},
        {"GRaceStatus", "AwardBonusTime", &RSVoid::Arg1<float>::ThunkMethod, Bytes(&RS::AwardBonusTime)},
        {"GRaceStatus", "SetActivelyRacing", &RSVoid::Arg1<bool>::ThunkMethod, Bytes(&RS::SetActivelyRacing)},
        {"GRaceStatus", "SetTaskTime", &RSVoid::Arg1<float>::ThunkMethod, Bytes(&RS::SetTaskTime)},
        {"GRaceStatus", "DisableBarriers", &RSVoid::ThunkMethod, Bytes(&RS::DisableBarriers)},
        {"GRaceStatus", "EnableBinBarriers", &RSVoid::ThunkMethod, Bytes(&RS::EnableBinBarriers)},
        {"GRaceStatus", "NotifyScriptWhenLoaded", &RSVoid::ThunkMethod, Bytes(&RS::NotifyScriptWhenLoaded)},
        {"GRaceStatus", "SetHasBeenWon", &RSVoid::Arg1<bool>::ThunkMethod, Bytes(&RS::SetHasBeenWon)},
        {"ISimable", "IsPlayer", &MethodBinder<bool, ISimable>::ThunkMethod, Bytes(&ISimable::IsPlayer)},
    };
}

// What the probes of the table "Probe" were given, in call order.
struct ProbeLog
{
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings; // "<null>" for a null pointer
    std::vector<GRuntimeInstance *> instances;
    std::vector<ISimable *> simables;
    // One entry per ProbeMixed call with its four arguments joined by spaces, so a shift between
    // positions shows in a single string.
    std::vector<std::string> mixed;
    // Handed to the script by ProbeCar. The log does not own it; it is null unless a test points
    // it at an object, which has to outlive the calls.
    ISimable *car = nullptr;
    GRuntimeInstance *activity = nullptr;
};
// Global because the probes are bound as plain function pointers and have no fixture to write to.
// LuaBinderyTest replaces it with an empty log before and after each test.
ProbeLog gProbe;

void ProbeInt(int value)
{
    gProbe.ints.push_back(value);
}
void ProbeFloat(float value)
{
    gProbe.floats.push_back(value);
}
void ProbeString(const char *value)
{
    // Building a std::string from a null pointer is undefined, so null is logged as a marker that
    // also stays distinct from an empty string.
    gProbe.strings.push_back(value != nullptr ? value : "<null>");
}
void ProbeInstance(GRuntimeInstance *value)
{
    gProbe.instances.push_back(value);
}
void ProbeSimable(ISimable *value)
{
    gProbe.simables.push_back(value);
}
void ProbeMixed(bool flag, float number, const char *text, int count)
{
    gProbe.mixed.push_back(std::string(flag ? "true" : "false") + " " + std::to_string(number) + " " +
                           (text != nullptr ? text : "<null>") + " " + std::to_string(count));
}
bool ProbeFlag()
{
    return true;
}
int ProbeCount()
{
    return -7;
}
float ProbeSeconds()
{
    // 2.5 has an exact binary form, so the test can compare it without a tolerance.
    return 2.5f;
}
ISimable *ProbeCar()
{
    return gProbe.car;
}
GRuntimeInstance *ProbeActivity()
{
    return gProbe.activity;
}

// A car whose object is a player's.
class PlayerCar : public aitest::TestCar
{
  public:
    // The gone-object default of this method is false, so answering true lets a test tell a real
    // call from the default.
    bool IsPlayer() const override { return true; }
};

// The interpreter as the gameplay activity sets it up, with the script of calls loaded and the
// probes bound beside the game's tables.
class LuaBinderyTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        gProbe = ProbeLog();
        LuaRuntime::Init();
        LuaBindery::Init();
        LuaAttributes::Init();
        L = LuaRuntime::Get()->GetState();
        LuaBindery::Get()->BindToGameCode(L);
        LuaAttributes::Get()->BindAccessors(L);
        // The signature of each probe selects the thunk, so the conversions under test are the
        // ones game functions with the same argument types go through. BindVoidFunction is for
        // functions without a result, BindFunction for those whose result goes back to the script.
        LuaBindery::BindVoidFunction(L, "Int", &ProbeInt, "Probe");
        LuaBindery::BindVoidFunction(L, "Float", &ProbeFloat, "Probe");
        LuaBindery::BindVoidFunction(L, "String", &ProbeString, "Probe");
        LuaBindery::BindVoidFunction(L, "Instance", &ProbeInstance, "Probe");
        LuaBindery::BindVoidFunction(L, "Simable", &ProbeSimable, "Probe");
        LuaBindery::BindVoidFunction(L, "Mixed", &ProbeMixed, "Probe");
        LuaBindery::BindFunction(L, "Flag", &ProbeFlag, "Probe");
        LuaBindery::BindFunction(L, "Count", &ProbeCount, "Probe");
        LuaBindery::BindFunction(L, "Seconds", &ProbeSeconds, "Probe");
        LuaBindery::BindFunction(L, "Car", &ProbeCar, "Probe");
        LuaBindery::BindFunction(L, "Activity", &ProbeActivity, "Probe");
        std::vector<uint8_t> chunk = testsupport::LuaChunk("bindery_calls");
        ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "bindery_calls"));
    }
    void TearDown() override
    {
        LuaAttributes::Shutdown();
        LuaBindery::Shutdown();
        LuaRuntime::Shutdown();
        // The log may hold pointers to cars and activities that lived on the test's stack;
        // clearing it keeps them from reaching the next test.
        gProbe = ProbeLog();
    }

    // Calls the script's global function with the arguments already pushed; leaves its results.
    void Call(const char *function, int nargs = 0, int nresults = 0)
    {
        // The function is pushed last, but lua_pcall wants it below its arguments. With two
        // arguments the stack is a, b, function; index -3 is the slot of a, and the insert gives
        // function, a, b. With none the index is -1 and nothing moves.
        lua_getglobal(L, function);
        lua_insert(L, -1 - nargs);
        // A failure here ends only this helper, not the test that called it, because ASSERT_TRUE
        // returns from the function it stands in.
        ASSERT_TRUE(LuaRuntime::ProtectedCall(L, nargs, nresults, function)) << function;
    }
    // Leaves the stack as it was. index may be relative, because it is used only before the first
    // push, and lua_getmetatable pushes nothing when it returns 0, so the early return needs no
    // pop.
    bool HasMetatable(int index, const char *name)
    {
        if (!lua_getmetatable(L, index))
            return false;
        luaL_getmetatable(L, name);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        return same;
    }
    void PushField(const char *table, const char *name)
    {
        lua_getglobal(L, table);
        // Indexing a nil global would raise a Lua error outside any protected call, which ends the
        // process, so the table is checked first.
        ASSERT_TRUE(lua_istable(L, -1)) << table;
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    }

    lua_State *L = nullptr;
};

TEST_F(LuaBinderyTest, EveryBindingIsItsSignaturesThunkOverItsFunction)
{
    std::set<std::string> listed;
    for (const Binding &b : kBindings)
    {
        const std::string where = std::string(b.mTable) + "." + b.mName;
        // The name includes the table and not just the function, since one function can be bound
        // twice: Game.KnockoutRacer and Game.TotalRacer both lead to Game_KnockoutRacer.
        listed.insert(where);
        PushField(b.mTable, b.mName);
        ASSERT_TRUE(lua_iscfunction(L, -1)) << where;
        // The thunk is what fixes the argument and result types, so a binding with the right
        // function but the wrong signature is caught here.
        EXPECT_EQ(lua_tocfunction(L, -1), b.mThunk) << where << ": the thunk of another signature";
        // lua_getupvalue pushes the value and returns a name if the upvalue exists; if not, it
        // returns null and pushes nothing. That is why the check for a second upvalue below has no
        // pop of its own.
        ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr) << where << " has one upvalue";
        EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA) << where;
        EXPECT_EQ(lua_touserdata(L, -1), b.mFunction) << where << ": bound to another function";
        lua_pop(L, 1);
        EXPECT_EQ(lua_getupvalue(L, -1, 2), nullptr) << where << " has only one upvalue";
        lua_pop(L, 1);
    }
    PushField("Table", "Randomize");
    // Table.Randomize is registered as the Lua function itself and reads its arguments from the
    // state, so no thunk or stored address is involved.
    EXPECT_EQ(lua_tocfunction(L, -1), &Table_Randomize);
    EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr) << "the raw function has no upvalue";
    lua_pop(L, 1);
    listed.insert("Table.Randomize");

    // Nothing else is bound in these tables.
    for (const char *table : {"Game", "Activity", "Audio", "MiniMap", "Bin", "Math", "Camera", "NIS", "Movie", "Debug",
                              "Demo", "HUD", "Platform", "Table"})
    {
        lua_getglobal(L, table);
        lua_pushnil(L);
        // lua_next replaces the key on the top with the next key and its value, so the value is
        // popped and the key left for the following step. At the end it pops the key, and the
        // table is on top again.
        while (lua_next(L, -2))
        {
            lua_pop(L, 1);
            // lua_tostring would convert a numeric key in place and upset the traversal; the names
            // bound in these tables are strings.
            EXPECT_EQ(listed.count(std::string(table) + "." + lua_tostring(L, -1)), 1u)
                << table << "." << lua_tostring(L, -1) << " is bound but not listed";
        }
        lua_pop(L, 1);
    }
    // The set swallows duplicates, so its size equals the array plus the one Randomize entry only
    // if no name occurs twice.
    EXPECT_EQ(listed.size(), std::size(kBindings) + 1) << "every listed name is distinct";
}

TEST_F(LuaBinderyTest, MethodsHoldTheirPointerToMemberAndFindThemselvesThroughIndex)
{
    for (const MethodBinding &m : Methods())
    {
        const std::string where = std::string(m.mMetatable) + ":" + m.mName;
        luaL_getmetatable(L, m.mMetatable);
        ASSERT_TRUE(lua_istable(L, -1)) << where;
        // A script call such as status:SetRoaming() looks the name up through __index, which
        // therefore has to lead back to the table that holds the methods.
        lua_getfield(L, -1, "__index");
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << where << ": the metatable is its own index";
        lua_pop(L, 1);
        lua_getfield(L, -1, m.mName);
        ASSERT_TRUE(lua_iscfunction(L, -1)) << where;
        EXPECT_EQ(lua_tocfunction(L, -1), m.mThunk) << where;
        ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr) << where;
        // A full userdata, unlike the light one of plain functions, because a pointer to member is
        // larger than the void * a light userdata can hold.
        ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA) << where;
        ASSERT_EQ(lua_objlen(L, -1), m.mMethod.size()) << where;
        // Two 8-byte words in the common 64-bit layout: the function or virtual slot, and the
        // adjustment to the object pointer.
        EXPECT_EQ(m.mMethod.size(), 16u) << "a pointer to member is 16 bytes on this host";
        EXPECT_EQ(std::memcmp(lua_touserdata(L, -1), m.mMethod.data(), m.mMethod.size()), 0) << where;
        lua_pop(L, 3);
    }
    // Scripts reach the methods through this global object, so its metatable has to be the one
    // that was just examined.
    lua_getglobal(L, "RaceStatus");
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_TRUE(HasMetatable(-1, "GRaceStatus"));
    lua_pop(L, 1);
}

TEST_F(LuaBinderyTest, NumbersTruncateTowardZeroAndAnythingElseIsZero)
{
    Call("IntProbes");
    // Casting a double beyond the range of int is undefined in C++, so such values have to be held
    // at INT_MAX and INT_MIN before the cast. "12" counts as 12 because Lua reads numeric strings
    // as numbers, while "x" is not numeric and becomes 0.
    EXPECT_EQ(gProbe.ints, (std::vector<int>{2, -2, 0, 0, 0, 12, INT_MAX, INT_MIN}))
        << "2.9, -2.9, nil, \"x\", missing, \"12\", and numbers beyond int held at its ends";
}

TEST_F(LuaBinderyTest, FloatsAreSinglePrecisionAndInfiniteBeyondTheirRange)
{
    Call("FloatProbes");
    // Narrowing the double 0.1 gives the same float as the literal 0.1f, and infinities compare
    // equal to HUGE_VALF, so the lists can be compared exactly.
    EXPECT_EQ(gProbe.floats, (std::vector<float>{0.1f, HUGE_VALF, -HUGE_VALF, 0.0f}));
}

TEST_F(LuaBinderyTest, StringsAreStringsOrNumbersTextAndOtherwiseNull)
{
    Call("StringProbes");
    // Three of the five calls delivered a null pointer and not an empty text; "5" is a number in
    // its text form.
    EXPECT_EQ(gProbe.strings, (std::vector<std::string>{"<null>", "5", "abc", "<null>", "<null>"}));
}

TEST_F(LuaBinderyTest, ArgumentsConvertByPositionAndMissingOnesAreNil)
{
    // By position these become bool, float, text and int: 1 gives true, 0.25 stays, "go" is passed
    // on and 3.7 is cut to 3.
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 0.25);
    lua_pushstring(L, "go");
    lua_pushnumber(L, 3.7);
    Call("PassMixed", 4);
    // Lua fills parameters the caller leaves out with nil, so after false the float is 0, the text
    // null and the count 0.
    lua_pushboolean(L, 0);
    Call("PassMixed", 1);
    EXPECT_EQ(gProbe.mixed, (std::vector<std::string>{"true 0.250000 go 3", "false 0.000000 <null> 0"}));
}

TEST_F(LuaBinderyTest, ResultsComeBackAsTheirScriptForms)
{
    Call("ResultsOf", 0, 3);
    EXPECT_TRUE(lua_isboolean(L, -3) && lua_toboolean(L, -3));
    EXPECT_EQ(lua_tonumber(L, -2), -7.0);
    EXPECT_EQ(lua_tonumber(L, -1), 2.5);
    lua_pop(L, 3);

    Call("CarOf", 0, 1);
    EXPECT_TRUE(lua_isnil(L, -1)) << "a null object is nil";
    Call("ActivityOf", 0, 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);

    aitest::TestCar car;
    GActivity activity(0x1234);
    gProbe.car = &car;
    gProbe.activity = &activity;
    Call("CarOf", 0, 1);
    ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_TRUE(HasMetatable(-1, "ISimable"));
    ASSERT_EQ(lua_objlen(L, -1), sizeof(uint32_t)) << "a 32-bit handle, never the address";
    uint32_t handle = 0;
    std::memcpy(&handle, lua_touserdata(L, -1), sizeof(handle));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(car.GetInstanceHandle()), handle);
    // The userdata still on top becomes the argument, which closes the circle: object to script
    // and back to the same pointer.
    Call("PassSimable", 1);
    Call("ActivityOf", 0, 1);
    EXPECT_TRUE(HasMetatable(-1, "GRuntimeInstance"));
    Call("PassInstance", 1);
    EXPECT_EQ(gProbe.simables, (std::vector<ISimable *>{&car}));
    EXPECT_EQ(gProbe.instances, (std::vector<GRuntimeInstance *>{&activity}));
}

TEST_F(LuaBinderyTest, ObjectsAreTakenOnlyFromUserdataOfTheirOwnMetatable)
{
    aitest::TestCar car;
    GActivity activity(0x1234);
    LuaBinding::PushSimable(L, &car);
    const int simable = lua_gettop(L);
    LuaBinding::PushInstance(L, &activity);
    const int instance = lua_gettop(L);
    *static_cast<uint32_t *>(lua_newuserdata(L, sizeof(uint32_t))) = 1; // no metatable
    const int bare = lua_gettop(L);

    // Each wrong value is pushed as a copy, since the call consumes its argument and the original
    // is needed again for the other function.
    for (int wrong : {simable, bare})
    {
        lua_pushvalue(L, wrong);
        Call("PassInstance", 1);
    }
    // Even the right address is refused as light userdata: all light userdata share one metatable,
    // so a single one cannot be marked as an instance.
    lua_pushlightuserdata(L, &activity);
    Call("PassInstance", 1);
    lua_pushstring(L, "activity");
    Call("PassInstance", 1);
    lua_pushvalue(L, instance);
    Call("PassInstance", 1);
    EXPECT_EQ(gProbe.instances, (std::vector<GRuntimeInstance *>{nullptr, nullptr, nullptr, nullptr, &activity}));

    for (int wrong : {instance, bare})
    {
        lua_pushvalue(L, wrong);
        Call("PassSimable", 1);
    }
    lua_newtable(L);
    Call("PassSimable", 1);
    EXPECT_EQ(gProbe.simables, (std::vector<ISimable *>{nullptr, nullptr, nullptr}));
}

TEST_F(LuaBinderyTest, ADestroyedObjectsOldUserdataArrivesAsNull)
{
    // Held by pointer so the car can be destroyed in mid-test while the script keeps its userdata.
    auto car = std::make_unique<PlayerCar>();
    ISimable *alive = car.get();
    // Compared as a number once the car is gone: its pointer may not be used after the delete.
    const uintptr_t aliveAddress = reinterpret_cast<uintptr_t>(alive);
    LuaBinding::PushSimable(L, alive);
    // Besides reaching the probe, the value is kept by the script in its global "Kept", which the
    // rest of the test uses.
    Call("PassSimable", 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_getfield(L, -1, "Kept");
    // Only the value of Kept is consumed; the globals table stays below the result, hence the two
    // pops.
    Call("IsPlayerOf", 1, 1);
    EXPECT_TRUE(lua_toboolean(L, -1)) << "IsPlayer dispatches to the object's own class";
    lua_pop(L, 2);

    car.reset();
    // The kept userdata holds a handle, not an address, so looking it up after the delete finds
    // nothing and gives null in place of a dangling pointer.
    Call("PassKeptSimable");
    Call("KeptIsPlayer", 0, 1);
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1)) << "a method of a gone object gives its default";
    lua_pop(L, 1);
    ASSERT_EQ(gProbe.simables.size(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gProbe.simables[0]), aliveAddress);
    EXPECT_EQ(gProbe.simables[1], nullptr);

    // A later object never takes over the old handle.
    PlayerCar next;
    Call("PassKeptSimable");
    // The new car is alive, so a handle given out a second time would show up here as a pointer to
    // it.
    EXPECT_EQ(gProbe.simables.back(), nullptr);
}

// The bindings belong to the heap's reset snapshot: they must leave the pool room to run scripts.
TEST(LuaBinderyHeap, TheBindingsFitWellInsideThePool)
{
    LuaRuntime::Init();
    LuaBindery::Init();
    LuaAttributes::Init();
    LuaRuntime &runtime = *LuaRuntime::Get();
    // Measured with the interpreter running but nothing bound, so the difference is the cost of
    // the bindings.
    const int before = runtime.GetPoolUsed();
    LuaBindery::Get()->BindToGameCode(runtime.GetState());
    LuaAttributes::Get()->BindAccessors(runtime.GetState());
    EXPECT_GT(runtime.GetPoolUsed(), before);
    EXPECT_TRUE(runtime.TakeResetSnapshot());
    EXPECT_FALSE(runtime.NeedsHeapReset());
    // The limit leaves at least three quarters of the pool to the scripts.
    EXPECT_LT(runtime.GetPoolUsed(), runtime.GetPoolSize() / 4);
    RecordProperty("heap_used_after_bindings", runtime.GetPoolUsed());
    LuaAttributes::Shutdown();
    LuaBindery::Shutdown();
    LuaRuntime::Shutdown();
}

TEST(LuaBinderyRaceStatus, MethodsCallTheRaceStatusOfBindTime)
{
    LuaRuntime::Init();
    LuaBindery::Init();
    // The status is not handed to the bindery, which has to find the live one itself; it therefore
    // has to exist before BindToGameCode.
    auto status = std::make_unique<GRaceStatus>(nullptr);
    lua_State *L = LuaRuntime::Get()->GetState();
    LuaBindery::Get()->BindToGameCode(L);
    std::vector<uint8_t> chunk = testsupport::LuaChunk("bindery_calls");
    ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "bindery_calls"));

    lua_getglobal(L, "DriveRaceStatus");
    EXPECT_TRUE(LuaRuntime::ProtectedCall(L, 0, 0, "DriveRaceStatus"));
    EXPECT_EQ(status->GetTaskTime(), 12.5f);
    EXPECT_TRUE(status->GetIsLoading());
    EXPECT_TRUE(status->GetIsSuddenDeath());
    EXPECT_TRUE(status->GetHasBeenWon()) << "a number is true";
    // The calls with a wrong receiver must still end without an error, and the task time of 12.5
    // must survive them.
    lua_getglobal(L, "DriveRaceStatusWithoutSelf");
    EXPECT_TRUE(LuaRuntime::ProtectedCall(L, 0, 0, "DriveRaceStatusWithoutSelf"));
    EXPECT_EQ(status->GetTaskTime(), 12.5f) << "a method called on anything but the race status does nothing";

    status.reset();
    LuaBindery::Shutdown();
    LuaRuntime::Shutdown();
}

// Table.Randomize draws from the general sequence; the test puts the seed back.
class TableRandomizeTest : public LuaBinderyTest
{
  protected:
    void SetUp() override
    {
        // Read before the base set-up, so that the value put back is the one from before this
        // test, whatever the set-up does with the sequence.
        mSavedSeed = bDefaultSeed;
        LuaBinderyTest::SetUp();
    }
    void TearDown() override
    {
        LuaBinderyTest::TearDown();
        bDefaultSeed = mSavedSeed;
    }
    // Shuffles the value on the top; true when it returned nothing.
    bool Shuffle()
    {
        // The height expected if the argument is consumed and nothing comes back. With one value
        // on the stack base is 0; LUA_MULTRET keeps every result, so a single returned value would
        // make the height 1.
        const int base = lua_gettop(L) - 1;
        lua_getglobal(L, "Shuffle");
        lua_insert(L, -2);
        EXPECT_TRUE(LuaRuntime::ProtectedCall(L, 1, LUA_MULTRET, "Shuffle"));
        return lua_gettop(L) == base;
    }
    std::vector<double> List(int index, int n)
    {
        std::vector<double> out;
        for (int i = 1; i <= n; ++i)
        {
            // Reads the list without metamethods. A missing element would appear as 0, because
            // lua_tonumber turns nil into 0.
            lua_rawgeti(L, index, i);
            out.push_back(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
    unsigned int mSavedSeed = 0;
};

TEST_F(TableRandomizeTest, AnythingButAListOfTwoOrMoreIsLeftAlone)
{
    bDefaultSeed = 0x2468ACE1u;
    lua_pushnil(L);
    EXPECT_TRUE(Shuffle());
    lua_pushnumber(L, 5);
    EXPECT_TRUE(Shuffle());
    lua_pushstring(L, "abc");
    EXPECT_TRUE(Shuffle());
    lua_newtable(L);
    const int empty = lua_gettop(L);
    // Shuffle consumes its argument, so a copy of the reference goes in and the table itself can
    // be looked at afterwards.
    lua_pushvalue(L, empty);
    EXPECT_TRUE(Shuffle());
    EXPECT_EQ(lua_objlen(L, empty), 0u);
    lua_newtable(L);
    const int one = lua_gettop(L);
    lua_pushnumber(L, 42);
    lua_rawseti(L, one, 1);
    lua_pushvalue(L, one);
    EXPECT_TRUE(Shuffle());
    EXPECT_EQ(List(one, 1), std::vector<double>{42});
    // Other users of the general sequence would get different numbers if a refused value still
    // advanced it.
    EXPECT_EQ(bDefaultSeed, 0x2468ACE1u) << "nothing was drawn";
}

TEST_F(TableRandomizeTest, AListIsShuffledInPlaceAndKeepsItsOtherFields)
{
    bDefaultSeed = 0x2468ACE1u;
    lua_newtable(L);
    const int t = lua_gettop(L);
    for (int i = 1; i <= 6; ++i)
    {
        lua_pushnumber(L, i * 10);
        lua_rawseti(L, t, i);
    }
    // A field outside the list part; lua_objlen does not count it, so the length stays 6.
    lua_pushstring(L, "kept");
    lua_setfield(L, t, "name");
    lua_pushvalue(L, t);
    EXPECT_TRUE(Shuffle());
    std::vector<double> after = List(t, 6);
    // A shuffle may also land on the original order, so this check holds for the fixed seed above
    // and not for just any seed.
    EXPECT_NE(after, (std::vector<double>{10, 20, 30, 40, 50, 60})) << "this seed moves the elements";
    // Sorting removes the order and leaves the contents, so a lost or doubled element would show.
    std::vector<double> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{10, 20, 30, 40, 50, 60})) << "the same elements";
    EXPECT_EQ(lua_objlen(L, t), 6u);
    lua_getfield(L, t, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    EXPECT_NE(bDefaultSeed, 0x2468ACE1u);
}
} // namespace
