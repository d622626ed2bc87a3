/*
 * Carries values between the Lua stack and game types, and fills a Lua state with closures through
 * which scripts call game functions. BindToGameCode starts the binding: each typed binder picks a
 * thunk by signature and hands it to BindThunk or BindMethodThunk, which store a closure under a
 * script name. When a script later calls that name, the thunk takes its target from the upvalue
 * and reads the arguments through the LuaBinding conversions. GetGlobalTable and LoadMetatable
 * leave a table on the stack for their caller to use up, while the binders return with the stack
 * as high as they found it. The lasting state is the instance pointer and what is stored in the
 * Lua globals and registry.
 */
#include "gameplay/lua_bindery.h"

#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery_thunks.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/lua_messages.h"
#include "sim/isimable.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

// Owned by Init and Shutdown. The binders are static and don't read it, so it tells only whether
// the bindery has been set up.
LuaBindery *LuaBindery::fObj = nullptr;

namespace
{
// Names the registry metatable that ToSimable tests for and that the last binding of
// BindRaceStatus fills; both uses must agree.
constexpr const char *kSimableMeta = "ISimable";
// Must stay the same text as the literal in MethodSelf<GRaceStatus> in the thunks header. If they
// differ, ToSingleton finds no match and every method called on "RaceStatus" quietly does nothing.
constexpr const char *kRaceStatusMeta = "GRaceStatus";

// The block of a full userdata at the index whose metatable is the named one, else null.
void *UserdataOf(lua_State *L, int index, const char *metatable)
{
    // A light userdata has a type of its own and fails the first test. lua_getmetatable pushes
    // nothing when there is no metatable, so this early return leaves the stack level.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    // Pushes nil when no metatable of that name is registered; nil never equals the table below
    // it, so the answer is then null.
    luaL_getmetatable(L, metatable);
    // Raw equality compares the identity of the two tables and runs no "__eq".
    const bool same = lua_rawequal(L, -1, -2) != 0;
    // Both tables go before the index is used again, so a negative index still means the same
    // value.
    lua_pop(L, 2);
    return same ? lua_touserdata(L, index) : nullptr;
}
} // namespace

// Conversions --------------------------------------------------------------------------------------

namespace LuaBinding
{
int ToInt(lua_State *L, int index)
{
    // Lua's own coercion applies first: the string "12" reads as 12.
    const double value = lua_tonumber(L, index);
    // Beyond int (or NaN) the truncation has no value: the nearest end stands in.
    if (std::isnan(value))
        return 0;
    // INT_MAX and INT_MIN are exact as doubles, so these tests lose nothing: 3e9 gives 2147483647
    // and -3e9 gives -2147483648.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Only values strictly between the ends arrive here, so the cast is defined; it drops the
    // fraction, 2.9 to 2 and -2.9 to -2.
    return static_cast<int>(value);
}

float ToFloat(lua_State *L, int index)
{
    // A NaN fails both comparisons below and passes through the final cast as NaN, unlike in
    // ToInt.
    const double value = lua_tonumber(L, index);
    // Beyond float's range a script's number becomes the infinity of its sign, as the console's
    // conversion gives, without converting out of range.
    if (value > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (value < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    // In range, but rounded to float's precision: 16777217 arrives as 16777216.
    return static_cast<float>(value);
}

const char *ToString(lua_State *L, int index)
{
    // The text belongs to Lua and is sure to last only while the value is on the stack, so a bound
    // function that keeps it must copy it. A number is turned into a string in its stack slot.
    return lua_tostring(L, index);
}

GRuntimeInstance *ToInstance(lua_State *L, int index)
{
    return LuaAttributes::ToRuntimeInstance(L, index);
}

ISimable *ToSimable(lua_State *L, int index)
{
    void *block = UserdataOf(L, index, kSimableMeta);
    // The size is checked before the copy below reads four bytes, so a block of another size under
    // the same metatable gives null.
    if (block == nullptr || lua_objlen(L, index) != sizeof(uint32_t))
        return nullptr;
    uint32_t handle = 0;
    std::memcpy(&handle, block, sizeof(handle));
    if (handle == 0)
        return nullptr;
    // The handle is widened to pointer size only to fit the handle type; it is a key for the
    // lookup and is not followed as an address here.
    return ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle)));
}

void *ToSingleton(lua_State *L, int index, const char *metatable)
{
    void *block = UserdataOf(L, index, metatable);
    if (block == nullptr || lua_objlen(L, index) != sizeof(void *))
        return nullptr;
    // The block holds the object's address, not the object. A singleton bound as null therefore
    // comes back as null, the same as a foreign value.
    void *object = nullptr;
    std::memcpy(&object, block, sizeof(object));
    return object;
}

void PushInstance(lua_State *L, GRuntimeInstance *instance)
{
    LuaAttributes::PushRuntimeInstance(L, instance);
}

void PushSimable(lua_State *L, ISimable *simable)
{
    // The thunk that calls this reports one result to Lua, so a null object has to push nil rather
    // than nothing.
    if (simable == nullptr)
        lua_pushnil(L);
    else
        LuaPushSimable(L, simable->GetInstanceHandle());
}
} // namespace LuaBinding

// Machinery ----------------------------------------------------------------------------------------

void LuaBindery::Init()
{
    // A second Init keeps the existing object.
    if (fObj == nullptr)
        fObj = new LuaBindery;
}

void LuaBindery::Shutdown()
{
    // Closures already placed in a Lua state stay there and go on working, since they don't refer
    // to this object. Clearing the pointer lets Init make a new one.
    delete fObj;
    fObj = nullptr;
}

void LuaBindery::LoadMetatable(lua_State *L, const char *name)
{
    // The table is pushed in either case; the result is nonzero only when it was made now. An
    // existing one keeps its methods and whatever "__index" it has, so binding more methods adds
    // to it.
    if (luaL_newmetatable(L, name))
    {
        lua_pushstring(L, "__index");
        // The stack is now the table, then the key, so -2 is the table itself.
        lua_pushvalue(L, -2);
        lua_settable(L, -3);
    }
}

void LuaBindery::AttachMetatable(lua_State *L, const char *name)
{
    // Puts the metatable above the value, which moves to -2. If the name is not registered this
    // pushes nil, and the value ends up with no metatable.
    luaL_getmetatable(L, name);
    lua_setmetatable(L, -2);
}

void LuaBindery::GetGlobalTable(lua_State *L, const char *table)
{
    if (table == nullptr)
        return;
    // Raw: an undefined global is otherwise looked up as an event's binding.
    lua_pushstring(L, table);
    // Replaces the name on the top with the global's value. That value should be a table or nil,
    // because callers go on to store fields in it.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, table);
    // The raw set below takes the key and one reference to the table, so a second reference is
    // pushed first and the original stays for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// Pairs with GetGlobalTable and needs the same table argument: the name decides whether a table
// lies under the key and value.
void LuaBindery::SetInGlobalTable(lua_State *L, const char *table)
{
    if (table == nullptr)
    {
        lua_settable(L, LUA_GLOBALSINDEX);
        return;
    }
    // From the top down lie the value, the key and the table, hence -3. The store takes the first
    // two and the pop removes the table.
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void LuaBindery::BindRawFunction(lua_State *L, const char *name, lua_CFunction fn, const char *table)
{
    // The table has to go in before the key and value, as SetInGlobalTable expects it beneath
    // them.
    GetGlobalTable(L, table);
    lua_pushstring(L, name);
    lua_pushcclosure(L, fn, 0);
    SetInGlobalTable(L, table);
}

void LuaBindery::BindThunk(lua_State *L, const char *name, lua_CFunction thunk, void *upvalue, const char *table)
{
    GetGlobalTable(L, table);
    lua_pushstring(L, name);
    // The thunk casts this address back to the function type built from its own template
    // arguments, so thunk and address must come from the same signature. The typed binders ensure
    // that by deducing both from one function pointer.
    lua_pushlightuserdata(L, upvalue);
    lua_pushcclosure(L, thunk, 1);
    SetInGlobalTable(L, table);
}

void LuaBindery::BindMethodThunk(lua_State *L, const char *metatable, const char *name, lua_CFunction thunk,
                                 const void *method, size_t methodBytes)
{
    LoadMetatable(L, metatable);
    lua_pushstring(L, name);
    // A pointer to member is 16 bytes on this host (8 on the console); the thunk copies it back.
    std::memcpy(lua_newuserdata(L, methodBytes), method, methodBytes);
    // The closure holds the userdata as its upvalue, which keeps the bytes from being collected.
    // CallMethod copies sizeof(M) bytes out of it, so methodBytes must be the size of the very
    // type the thunk was made for.
    lua_pushcclosure(L, thunk, 1);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void LuaBindery::BindSingletonPointer(lua_State *L, const char *name, void *object, const char *metatable)
{
    lua_pushstring(L, name);
    // Only the address is stored, and sizeof(object) is the size of a pointer, which ToSingleton
    // checks. Lua doesn't own the object, and LoadMetatable sets no finalizer.
    std::memcpy(lua_newuserdata(L, sizeof(object)), &object, sizeof(object));
    // Made here if missing, so a singleton can be bound before the first method of its metatable.
    LoadMetatable(L, metatable);
    lua_setmetatable(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void LuaBindery::BindVoidFunction(lua_State *L, const char *name, void (*fn)(), const char *table)
{
    // Overload resolution prefers this plain function to the variadic template for a function
    // without parameters; both would choose the same thunk.
    BindThunk(L, name, &VoidBinder::Thunk, LuaBinding::FunctionAddress(fn), table);
}

int Table_Randomize(lua_State *L)
{
    if (!lua_istable(L, 1))
        return 0;
    // With a length of 0 or 1 the inner loop never runs and the table stays as it is.
    const int n = luaL_getn(L, 1);
    for (int pass = 0; pass < n; ++pass)
    {
        // Kept as the system shuffles: element n moves only as a partner, so scripts that seed
        // the same sequence see the same order.
        for (int j = 1; j < n; ++j)
        {
            // Adding 1 moves the draw to Lua's positions, which start at 1. Each step draws even
            // when no swap follows, so a list of 4 always uses 4 passes of 3, or 12 draws.
            const int r = bRandom(n) + 1;
            if (r == j)
                continue;
            // Both elements are pushed, r's on the top, so the first store puts r's old value at j
            // and the second puts j's old value at r. With j = 1 and r = 3, the list a, b, c
            // becomes c, b, a. The stores pop what was pushed, so the stack doesn't grow over the
            // loops.
            lua_rawgeti(L, 1, j);
            lua_rawgeti(L, 1, r);
            lua_rawseti(L, 1, j);
            lua_rawseti(L, 1, r);
        }
    }
    return 0;
}

// Bindings -----------------------------------------------------------------------------------------

void LuaBindery::BindToGameCode(lua_State *L)
{
    // The order of these steps doesn't matter, as none uses what another made. Binding a name
    // again replaces its earlier closure.
    BindTables(L);
    BindGameTable(L);
    BindRaceStatus(L);
}

void LuaBindery::BindTables(lua_State *L)
{
    // Bound raw because it works on the table itself, and no Arg conversion takes a Lua table.
    BindRawFunction(L, "Randomize", &Table_Randomize, "Table");
    // Parameter types are deduced from each function's declaration, so changing one there changes
    // how scripts' arguments convert with no edit here. A type without an Arg conversion fails to
    // compile.
    BindVoidFunction(L, "Run", &Activity_Run, "Activity");
    BindVoidFunction(L, "Suspend", &Activity_Suspend, "Activity");
    BindVoidFunction(L, "SetFlag", &Audio_SetFlag, "Audio");
    // BindFunction is for functions with a result, which must be of a type that a Push overload
    // accepts.
    BindFunction(L, "IsCopSpeechPlaying", &Audio_IsCopSpeechPlaying, "Audio");
    BindVoidFunction(L, "AddEngagedRace", &MiniMap_AddEngagedRace, "MiniMap");
    BindFunction(L, "GetNumChallengesPassed", &Bin_GetNumChallengesPassed, "Bin");
    BindFunction(L, "GetNumRacesWon", &Bin_GetNumRacesWon, "Bin");
    BindFunction(L, "RandomInt", &Math_RandomInt, "Math");
    BindVoidFunction(L, "SetGenericCamera", &Camera_SetGenericCamera, "Camera");
    BindVoidFunction(L, "Play", &NIS_Play, "NIS");
    BindVoidFunction(L, "PlayHackE3FMV", &Movie_PlayHackE3FMV, "Movie");
    BindVoidFunction(L, "Print", &Debug_Print, "Debug");
    BindVoidFunction(L, "PrintInstance", &Debug_PrintInstance, "Debug");
    BindVoidFunction(L, "ShowScreenMessage", &Debug_ShowScreenMessage, "Debug");
    BindVoidFunction(L, "Assert", &Debug_Assert, "Debug");
    BindVoidFunction(L, "SetRaceCompleteForFE", &Demo_SetRaceCompleteForFE, "Demo");
    BindVoidFunction(L, "StorePursuitRepForFE", &Demo_StorePursuitRepForFE, "Demo");
    BindVoidFunction(L, "ShowMessage", &HUD_ShowMessage, "HUD");
    BindVoidFunction(L, "ShowTimeExtension", &HUD_ShowTimeExtension, "HUD");
    BindFunction(L, "IsNextGen", &Platform_IsNextGen, "Platform");
}

void LuaBindery::BindGameTable(lua_State *L)
{
    // All three groups fill the one "Game" table, which the first binding makes if needed and the
    // others find. Script names must therefore differ across the groups, or the later binding
    // wins.
    BindGameRaceHooks(L);
    BindGameWorldHooks(L);
    BindGameQueries(L);
}

// The race's set-up, progress, finish and the screens after it.
void LuaBindery::BindGameRaceHooks(lua_State *L)
{
    const char *const game = "Game";
    BindVoidFunction(L, "ChallengeComplete", &Game_ChallengeComplete, game);
    BindVoidFunction(L, "InitRacers", &Game_InitRacers, game);
    BindVoidFunction(L, "WarpPlayerToTrigger", &Game_WarpPlayerToTrigger, game);
    BindVoidFunction(L, "SetPlayerStartPosition", &Game_SetPlayerStartPosition, game);
    BindVoidFunction(L, "SetRacerLapsLeft", &Game_SetRacerLapsLeft, game);
    BindVoidFunction(L, "KnockoutRacer", &Game_KnockoutRacer, game);
    // A second script name for the function bound just above; a change to Game_KnockoutRacer
    // affects both.
    BindVoidFunction(L, "TotalRacer", &Game_KnockoutRacer, game);
    BindVoidFunction(L, "NotifyRacePlacement", &Game_NotifyRacePlacement, game);
    BindVoidFunction(L, "NotifySpeedTrapTriggered", &Game_NotifySpeedTrapTriggered, game);
    BindVoidFunction(L, "NotifyCheckpointReached", &Game_NotifyCheckpointReached, game);
    BindVoidFunction(L, "NotifyLapFinished", &Game_NotifyLapFinished, game);
    BindVoidFunction(L, "NotifyRaceFinished", &Game_NotifyRaceFinished, game);
    BindVoidFunction(L, "SetRaceActivity", &Game_SetRaceActivity, game);
    BindVoidFunction(L, "StartRace", &Game_StartRace, game);
    BindVoidFunction(L, "StartRaceTimers", &Game_StartRaceTimers, game);
    BindVoidFunction(L, "SaveStartPositions", &Game_SaveStartPositions, game);
    BindVoidFunction(L, "RestoreStartPositions", &Game_RestoreStartPositions, game);
    BindVoidFunction(L, "EnterPostRaceFlow", &Game_EnterPostRaceFlow, game);
    // The last argument decides the script table, not the prefix of the native name, so this is
    // called as Game.ShowOnlinePostRaceScreen.
    BindFunction(L, "ShowOnlinePostRaceScreen", &FE_ShowOnlinePostRaceScreen, game);
    BindVoidFunction(L, "ShowRaceOverSummary", &Game_ShowRaceOverSummary, game);
    BindVoidFunction(L, "HideRaceOverSummary", &Game_HideRaceOverSummary, game);
    BindVoidFunction(L, "SetAllStaging", &Game_SetAllStaging, game);
    BindVoidFunction(L, "AwardCash", &Game_AwardCash, game);
    BindVoidFunction(L, "AwardPoints", &Game_AwardPoints, game);
    // A separate function from the one bound as "ChallengeComplete" at the top of this list; the
    // script names differ by one letter.
    BindVoidFunction(L, "ChallengeCompleted", &Game_ChallengeCompleted, game);
    BindVoidFunction(L, "NotifyCountdownDone", &Game_NotifyCountdownDone, game);
    BindFunction(L, "AllRacersDone", &Game_AllRacersDone, game);
    BindFunction(L, "AllHumanPlayersDone", &Game_AllHumanPlayersDone, game);
    BindVoidFunction(L, "AbandonRace", &Game_AbandonRace, game);
    BindVoidFunction(L, "NotifyActivityFinsihed", &Game_NotifyFinished, game);
    BindVoidFunction(L, "ShowWinningPostRaceScreen", &FE_ShowWinningPostRaceScreen, game);
    BindVoidFunction(L, "ShowLosingPostRaceScreen", &FE_ShowLosingPostRaceScreen, game);
    BindFunction(L, "CalculateRanking", &Game_CalculateRanking, game);
}

// Cops and cars, the career, free roam, the world and the screen.
void LuaBindery::BindGameWorldHooks(lua_State *L)
{
    const char *const game = "Game";
    BindVoidFunction(L, "SabotageEngine", &Game_SabotageEngine, game);
    BindVoidFunction(L, "BlowEngine", &Game_BlowEngine, game);
    BindVoidFunction(L, "DetachCameraFromRacer", &Game_DetachCameraFromRacer, game);
    BindVoidFunction(L, "ClearAIControl", &Game_ClearAIControl, game);
    BindVoidFunction(L, "ForceAIControl", &Game_ForceAIControl, game);
    BindVoidFunction(L, "ResetTrigger", &Game_ResetTrigger, game);
    BindVoidFunction(L, "SetRacerGoal", &Game_SetRacerGoal, game);
    BindVoidFunction(L, "SetCopsEnabled", &Game_SetCopsEnabled, game);
    BindVoidFunction(L, "NoNewPursuitsOrCops", &Game_NoNewPursuitsOrCops, game);
    BindVoidFunction(L, "ForcePursuitStart", &Game_ForcePursuitStart, game);
    BindVoidFunction(L, "EnterEngagableTrigger", &Game_EnterEngagableTrigger, game);
    BindVoidFunction(L, "ExitEngagableTrigger", &Game_ExitEngagableTrigger, game);
    BindVoidFunction(L, "EnterGateZone", &Game_EnterGateZone, game);
    BindVoidFunction(L, "ExitGateZone", &Game_ExitGateZone, game);
    BindVoidFunction(L, "SetTrafficSpeed", &Game_SetTrafficSpeed, game);
    BindVoidFunction(L, "SpawnCop", &Game_SpawnCop, game);
    BindVoidFunction(L, "SpawnCharacter", &Game_SpawnCharacter, game);
    BindVoidFunction(L, "UnspawnCharacter", &Game_UnspawnCharacter, game);
    BindVoidFunction(L, "SendCharacterStimulus", &Game_SendCharacterStimulus, game);
    BindVoidFunction(L, "JackKnife", &Game_JackKnife, game);
    BindVoidFunction(L, "ShowPauseMenu", &Game_ShowPauseMenu, game);
    BindVoidFunction(L, "UnlockRace", &Game_UnlockRace, game);
    BindVoidFunction(L, "ResetCopsForRestart", &Game_ResetCopsForRestart, game);
    BindVoidFunction(L, "ShowTriggerIcon", &Game_ShowTriggerIcon, game);
    BindVoidFunction(L, "HideTriggerIcon", &Game_HideTriggerIcon, game);
    BindVoidFunction(L, "WarpToMarkerWhenRoaming", &Game_WarpToMarkerWhenRoaming, game);
    BindVoidFunction(L, "DoSpecialFinalization", &Game_DoSpecialFinalization, game);
    BindFunction(L, "IsRaceCompleted", &Game_IsRaceCompleted, game);
    BindFunction(L, "IsRaceUnlocked", &Game_IsRaceUnlocked, game);
    // Gives the script a result, whereas DoSpecialFinalization above gives none.
    BindFunction(L, "DoSpecialSetup", &Game_DoSpecialSetup, game);
    BindFunction(L, "GetPlayerBounty", &Game_GetPlayerBounty, game);
    BindVoidFunction(L, "AwardPlayerBounty", &Game_AwardPlayerBounty, game);
    BindVoidFunction(L, "JumpToCarLot", &Game_JumpToCarLot, game);
    BindVoidFunction(L, "JumpToSafeHouse", &Game_JumpToSafeHouse, game);
    BindVoidFunction(L, "SetTimer", &Game_SetTimer, game);
    BindVoidFunction(L, "KillTimer", &Game_KillTimer, game);
    BindVoidFunction(L, "ShowGPS", &Game_ShowGPS, game);
    BindVoidFunction(L, "NavigatePlayerTo", &Game_NavigatePlayerTo, game);
    BindFunction(L, "SkipCareerIntro", &Game_SkipCareerIntro, game);
    BindVoidFunction(L, "SetChanceOfRain", &Game_SetChanceOfRain, game);
    // The script name is the string, which need not match the native name: scripts call Game.Fade
    // and reach Game_DoFade.
    BindVoidFunction(L, "Fade", &Game_DoFade, game);
    BindVoidFunction(L, "IntroduceRival", &Game_IntroduceRival, game);
    BindVoidFunction(L, "PlayTutorial", &Game_PlayTutorial, game);
    BindVoidFunction(L, "DoSafeHouseIntro", &Game_DoSafeHouseIntro, game);
    BindVoidFunction(L, "DoZoneMenuAction", &Game_DoZoneMenuAction, game);
    BindFunction(L, "SetCurrentTimeOfDay", &Game_SetTimeOfDay, game);
    BindVoidFunction(L, "ReloadWorld", &Game_ReloadWorld, game);
    BindVoidFunction(L, "SetHasRapSheet", &Game_SetHasRapSheet, game);
    BindVoidFunction(L, "SetWorldHeat", &Game_SetWorldHeat, game);
    BindVoidFunction(L, "PreventPlayerBeingBusted", &Game_PreventPlayerBeingBusted, game);
}

void LuaBindery::BindGameQueries(lua_State *L)
{
    const char *const game = "Game";
    // Each function in this group returns one value to the script.
    BindFunction(L, "IsActiveSpeedTrap", &Game_IsActiveSpeedTrap, game);
    BindFunction(L, "IsActiveMenuGate", &Game_IsActiveMenuGate, game);
    BindFunction(L, "GetSimTime", &Game_GetSimTime, game);
    BindFunction(L, "GetRacerIndex", &Game_GetRacerIndex, game);
    BindFunction(L, "GetRacerElement", &Game_GetRacerElement, game);
    BindFunction(L, "GetPlayerElement", &Game_GetPlayerElement, game);
    BindFunction(L, "GetRacerCharacter", &Game_GetRacerCharacter, game);
    BindFunction(L, "GetNumRacers", &Game_GetNumRacers, game);
    BindFunction(L, "GetSimableSpeedKmh", &Game_GetSimableSpeedKmh, game);
    BindFunction(L, "RacerIsHuman", &Game_RacerIsHuman, game);
    BindFunction(L, "PlayerIsLocal", &Game_PlayerIsLocal, game);
    BindFunction(L, "IsOnlineGame", &Game_IsOnlineGame, game);
    BindFunction(L, "IsLANGame", &Game_IsLANGame, game);
    BindFunction(L, "SimableDistance", &Game_SimableDistance, game);
    BindFunction(L, "SimableAngle", &Game_SimableAngle, game);
    BindFunction(L, "AllowEngageEvents", &Game_AllowEngageEvents, game);
    BindFunction(L, "AllowMenuGates", &Game_AllowMenuGates, game);
    BindFunction(L, "AllowEngageSafehouse", &Game_AllowEngageSafehouse, game);
    BindFunction(L, "IsCareerMode", &Game_IsCareerMode, game);
    BindFunction(L, "IsSplitScreen", &Game_IsSplitScreen, game);
}

// The "RaceStatus" userdata holds the race status of bind time, which outlives the bindings.
void LuaBindery::BindRaceStatus(lua_State *L)
{
    // With no race status, the userdata is still made but holds null, and its methods do nothing
    // when called.
    GRaceStatus *status = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    BindSingleton(L, "RaceStatus", status, kRaceStatusMeta);
    // Scripts call these with a colon, as in RaceStatus:ClearRacers(), which puts the userdata at
    // position 1 and the method's own arguments from position 2. The class comes from the pointer
    // to member, and MethodSelf is defined only for GRaceStatus and ISimable, so a method
    // inherited from another class would need its own MethodSelf.
    BindVoidMethod(L, kRaceStatusMeta, "ClearRacers", &GRaceStatus::ClearRacers);
    BindVoidMethod(L, kRaceStatusMeta, "AddRacer", &GRaceStatus::AddRacer);
    BindVoidMethod(L, kRaceStatusMeta, "AddAvailableEventToMap", &GRaceStatus::AddAvailableEventToMap);
    BindVoidMethod(L, kRaceStatusMeta, "AddSpeedTrapToMap", &GRaceStatus::AddSpeedTrapToMap);
    BindVoidMethod(L, kRaceStatusMeta, "ClearCheckpoints", &GRaceStatus::ClearCheckpoints);
    BindVoidMethod(L, kRaceStatusMeta, "AddCheckpoint", &GRaceStatus::AddCheckpoint);
    BindVoidMethod(L, kRaceStatusMeta, "SetNextCheckpointPos", &GRaceStatus::SetNextCheckpointPos);
    BindVoidMethod(L, kRaceStatusMeta, "SetRoaming", &GRaceStatus::SetRoaming);
    BindVoidMethod(L, kRaceStatusMeta, "SetIsLoading", &GRaceStatus::SetIsLoading);
    BindVoidMethod(L, kRaceStatusMeta, "EnterSuddenDeath", &GRaceStatus::EnterSuddenDeath);
    BindVoidMethod(L, kRaceStatusMeta, "AwardBonusTime", &GRaceStatus::AwardBonusTime);
    BindVoidMethod(L, kRaceStatusMeta, "SetActivelyRacing", &GRaceStatus::SetActivelyRacing);
    BindVoidMethod(L, kRaceStatusMeta, "SetTaskTime", &GRaceStatus::SetTaskTime);
    BindVoidMethod(L, kRaceStatusMeta, "DisableBarriers", &GRaceStatus::DisableBarriers);
    BindVoidMethod(L, kRaceStatusMeta, "EnableBinBarriers", &GRaceStatus::EnableBinBarriers);
    BindVoidMethod(L, kRaceStatusMeta, "NotifyScriptWhenLoaded", &GRaceStatus::NotifyScriptWhenLoaded);
    BindVoidMethod(L, kRaceStatusMeta, "SetHasBeenWon", &GRaceStatus::SetHasBeenWon);
    // Goes into the other metatable, so it serves simulation objects and not "RaceStatus".
    // BindMethod accepts only const methods without parameters and returns their result; for a
    // handle that no longer finds an object, the script gets the result type's default value.
    BindMethod(L, kSimableMeta, "IsPlayer", &ISimable::IsPlayer);
}
