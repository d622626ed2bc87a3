#pragma once
// LuaBindery: installs the game functions that the gameplay scripts may call. Each bound function
// is a native closure of the thunk for its signature (gameplay/lua_bindery_thunks.h), with the
// function's address, or a copy of the pointer to member, as its one upvalue; the thunk converts
// the Lua arguments by their parameter types, calls, and pushes the result. BindToGameCode fills
// the global tables "Game", "HUD", "Audio", ... and makes the "RaceStatus" userdata and the
// methods of the "GRaceStatus" and "ISimable" metatables. No data of its own; one instance between
// Init and Shutdown. Bindings live in the Lua heap, so they belong to the heap's reset snapshot.
// Main thread only.
#include <cstddef>

struct lua_State;
typedef int (*lua_CFunction)(lua_State *L);

class LuaBindery
{
  public:
    static void Init();
    static void Shutdown();
    static LuaBindery *Get() { return fObj; }
    static bool Exists() { return fObj != nullptr; }

    // Every binding of the scripts; the race status bound is the one that exists now.
    void BindToGameCode(lua_State *L);

    // Leaves the registry's metatable of that name on the stack; one made now gets "__index" =
    // itself, so its fields serve as methods.
    static void LoadMetatable(lua_State *L, const char *name);
    // Gives the value on the top the registry's metatable of that name.
    static void AttachMetatable(lua_State *L, const char *name);
    // Pushes globals[table], made when missing; with a null name pushes nothing.
    static void GetGlobalTable(lua_State *L, const char *table);
    // Stores the key and value on the top into the table below them (and pops it), or into the
    // globals with a null table name.
    static void SetInGlobalTable(lua_State *L, const char *table);
    // table.name = fn, a closure without upvalues.
    static void BindRawFunction(lua_State *L, const char *name, lua_CFunction fn, const char *table);
    // table.name = thunk with the upvalue (a light userdata) given.
    static void BindThunk(lua_State *L, const char *name, lua_CFunction thunk, void *upvalue, const char *table);
    // metatable.name = thunk with a full userdata upvalue holding the bytes of a pointer to member.
    static void BindMethodThunk(lua_State *L, const char *metatable, const char *name, lua_CFunction thunk,
                                const void *method, size_t methodBytes);
    // globals[name] = a userdata holding the object's address, with the named metatable.
    static void BindSingletonPointer(lua_State *L, const char *name, void *object, const char *metatable);

    // The typed binders (defined in gameplay/lua_bindery_thunks.h): one thunk per signature.
    static void BindVoidFunction(lua_State *L, const char *name, void (*fn)(), const char *table);
    template <typename... A>
    static void BindVoidFunction(lua_State *L, const char *name, void (*fn)(A...), const char *table);
    template <typename R, typename... A>
    static void BindFunction(lua_State *L, const char *name, R (*fn)(A...), const char *table);
    template <typename C>
    static void BindSingleton(lua_State *L, const char *name, C *object, const char *metatable);
    // A method's own result, if any, is not passed to the script.
    template <typename C, typename R, typename... A>
    static void BindVoidMethod(lua_State *L, const char *metatable, const char *name, R (C::*method)(A...));
    template <typename R, typename C>
    static void BindMethod(lua_State *L, const char *metatable, const char *name, R (C::*method)() const);

  private:
    LuaBindery() = default;
    static void BindTables(lua_State *L);
    static void BindGameTable(lua_State *L);
    static void BindGameRaceHooks(lua_State *L);
    static void BindGameWorldHooks(lua_State *L);
    static void BindGameQueries(lua_State *L);
    static void BindRaceStatus(lua_State *L);

    static LuaBindery *fObj;
};

// Table.Randomize: shuffles the list part of a table in place; anything else is left alone.
int Table_Randomize(lua_State *L);
