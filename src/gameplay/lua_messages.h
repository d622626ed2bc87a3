#pragma once
// The script side of the message classes of gmessages.h: the values their tables hold for game
// objects. A simulation object is a userdata holding its 32-bit handle with the metatable "ISimable",
// found again on every use (a runtime instance is LuaAttributes::PushRuntimeInstance's); other
// objects are a userdata holding the pointer with the metatable named after their type. These
// metatables are made on first use. Main thread only.
struct HSIMABLE__;
struct lua_State;

// nil for a handle that names no live simulation object.
void LuaPushSimable(lua_State *L, HSIMABLE__ *handle);
void LuaPushObjectPointer(lua_State *L, void *object, const char *metatable);
