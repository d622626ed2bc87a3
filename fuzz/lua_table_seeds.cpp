// Seeds: tables written by the script runtime itself, for a persistent activity (packed keys) and
// a session one (userdata and light userdata), with nested tables and every kind of number.
#include "seeds.h"

#include "gameplay/lua_runtime.h"

#include <lauxlib.h>
#include <lua.h>

namespace lua_table_seeds
{
// Serialises twice: the first pass, without a buffer, only measures, and the second fills the
// bytes after the flag. Byte 0 is the flag whose lowest bit the fuzz target reads to allow
// userdata.
std::vector<uint8_t> Write(lua_State *L, bool userdataAllowed)
{
    const int size = LuaRuntime::SerializeTable(L, nullptr, 0, userdataAllowed);
    std::vector<uint8_t> seed(size_t(size) + 1);
    seed[0] = userdataAllowed ? 1 : 0;
    LuaRuntime::SerializeTable(L, seed.data() + 1, size, userdataAllowed);
    return seed;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    // A runtime that already runs is borrowed and left running; only one started here is shut
    // down.
    const bool owned = !LuaRuntime::Exists();
    if (owned)
        LuaRuntime::Init();
    lua_State *L = LuaRuntime::Get()->GetState();
    const int top = lua_gettop(L);

    lua_newtable(L);
    lua_pushnumber(L, 3);
    lua_setfield(L, -2, "lapCount");
    lua_pushnumber(L, -129.5);
    lua_setfield(L, -2, "best_Time");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "won2");
    lua_pushstring(L, "a rival");
    lua_rawseti(L, -2, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushnumber(L, 0.5);
    lua_setfield(L, -2, "Heat");
    // Each call pops the table on top into the one below: the table with "Heat" becomes "inner",
    // then its parent becomes "nested".
    lua_setfield(L, -2, "inner");
    lua_setfield(L, -2, "nested");
    seeds.push_back(Write(L, false));

    // The same table is still on the stack, so the second seed holds the first one's fields as
    // well.
    luaL_newmetatable(L, "GRuntimeInstance");
    void *block = lua_newuserdata(L, 8);
    for (int i = 0; i < 8; ++i)
        static_cast<unsigned char *>(block)[i] = static_cast<unsigned char>(i * 17);
    // Swaps the metatable above the userdata, because lua_setmetatable takes it from the top.
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "instance");
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(0x80001000u)));
    lua_setfield(L, -2, "handle");
    seeds.push_back(Write(L, true));

    lua_settop(L, top);
    if (owned)
        LuaRuntime::Shutdown();
}

fuzz::SeedRegistration reg("lua_table", &WriteSeeds);
} // namespace lua_table_seeds
