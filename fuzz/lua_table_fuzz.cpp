// Activities' saved variables as the object-state blocks hand them to the script runtime: the
// first byte chooses a session block (userdata allowed, bit 0) or a persistent one, the rest is
// the serialised table. A block that loads must write out again and that form must load too;
// a refused block must leave the stack as it was. The heap goes back to its snapshot after each
// input, so nothing stays.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "gameplay/lua_runtime.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "lua_table", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LuaRuntime::Init();
    lua_State *L = LuaRuntime::Get()->GetState();
    luaL_newmetatable(L, "GRuntimeInstance");
    lua_pop(L, 1);
    Check(LuaRuntime::Get()->TakeResetSnapshot(), "no snapshot");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    LuaRuntime *runtime = LuaRuntime::Get();
    lua_State *L = runtime->GetState();
    const bool userdataAllowed = (data[0] & 1) != 0;
    fuzz::GameBuffer block(data + 1, size - 1);
    const int used = LuaRuntime::DeserializeTable(L, block.Data(), int(block.Size()), userdataAllowed);
    if (used == 0)
        Check(lua_gettop(L) == 0, "a refused block left something on the stack");
    else
    {
        Check(used <= int(block.Size()) && lua_gettop(L) == 1 && lua_istable(L, 1), "a loaded block is no table");
        const int needed = LuaRuntime::SerializeTable(L, nullptr, 0, userdataAllowed);
        std::vector<unsigned char> again(size_t(needed > 0 ? needed : 1));
        Check(needed > 0 && LuaRuntime::SerializeTable(L, again.data(), needed, userdataAllowed) == needed,
              "the table does not write out");
        Check(LuaRuntime::DeserializeTable(L, again.data(), needed, userdataAllowed) == needed,
              "the written form does not load");
    }
    lua_settop(L, 0);
    runtime->ResetHeap();
    return 0;
}
