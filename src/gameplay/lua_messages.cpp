/*
 * Turns game messages into Lua tables and hands them to the scripted activities. The macro at the
 * end gives each class listed in GMESSAGE_CLASSES a table builder and a handler. The handler
 * passes the builder on as a function pointer, so no table is made until a delivery asks for one.
 * The builder sends each field through the Push of its field type, which must leave exactly one
 * value on the stack.
 */
#include "gameplay/lua_messages.h"

#include "gameplay/gmessages.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_post_office.h"
#include "sim/isimable.h"

#include <lua.hpp>

#include <cstdint>

namespace
{
template <typename T>
void PushBoxed(lua_State *L, T value, const char *metatable)
{
    // The box holds a plain copy of the value and owns nothing.
    T *box = static_cast<T *>(lua_newuserdata(L, sizeof(T)));
    *box = value;
    // Pushes the metatable already registered under this name, or a new one; either way it ends up
    // on top, with the box just below at -2.
    luaL_newmetatable(L, metatable);
    lua_setmetatable(L, -2);
}
} // namespace

void LuaPushSimable(lua_State *L, HSIMABLE__ *handle)
{
    // Handles are 32-bit numbers (FindInstance refuses any other), so the box keeps 32 bits.
    if (ISimable::FindInstance(handle) == nullptr)
        lua_pushnil(L);
    else
        PushBoxed(L, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)), "ISimable");
}

void LuaPushObjectPointer(lua_State *L, void *object, const char *metatable)
{
    if (object == nullptr)
        lua_pushnil(L);
    else
        PushBoxed(L, object, metatable);
}

namespace GMessageFieldTypes
{
void Float::Push(lua_State *L, const Stored &value)
{
    lua_pushnumber(L, value);
}
void Int::Push(lua_State *L, const Stored &value)
{
    lua_pushnumber(L, value);
}
void UInt::Push(lua_State *L, const Stored &value)
{
    lua_pushnumber(L, value);
}
// A key of the attribute database means nothing to a script.
void AttribKey::Push(lua_State *L, const Stored &)
{
    lua_pushnil(L);
}
void Key::Push(lua_State *L, const Stored &value)
{
    LuaAttributes::PushRuntimeInstance(L, value.GetInstance());
}
void Bool::Push(lua_State *L, const Stored &value)
{
    lua_pushboolean(L, value != 0);
}
void String::Push(lua_State *L, const Stored &value)
{
    if (value.Get() == nullptr)
        lua_pushnil(L);
    else
        lua_pushstring(L, value.Get());
}
void Simable::Push(lua_State *L, const Stored &value)
{
    LuaPushSimable(L, value.Get());
}
void CarState::Push(lua_State *L, const Stored &value)
{
    LuaPushObjectPointer(L, value.Get(), "JVX_CarState");
}
void SpeechEvent::Push(lua_State *L, const Stored &value)
{
    LuaPushObjectPointer(L, value.Get(), "Speech::ScheduledSpeechEvent");
}
// Scripts have no vector type.
void Vector3::Push(lua_State *L, const Stored &)
{
    lua_pushnil(L);
}
void Vector4::Push(lua_State *L, const Stored &)
{
    lua_pushnil(L);
}
} // namespace GMessageFieldTypes

// clang-format off
#define GMESSAGE_COUNT_FIELD(T, N) + 1
// lua_settable pops the key and the value, so the table is on top again for the next field. With
// the table at index 5, the key lands at 6 and the value at 7, and -3 names 5.
#define GMESSAGE_SET_FIELD(T, N) \
    lua_pushstring(L, #N); \
    GMessageFieldTypes::T::Push(L, self->f##N); \
    lua_settable(L, -3);

// The counting macro adds "+ 1" for each field, so a class with three fields asks for 0 + 1 + 1 +
// 1 = 3 hash slots and the table need not grow while it is filled.
#define GMESSAGE_DEFINE(C, PORTS) \
    void C::BuildMessageTable(lua_State *L, const Vexil::Message *message) \
    { \
        [[maybe_unused]] const C *self = static_cast<const C *>(message); \
        if (message == nullptr) \
        { \
            lua_pushnil(L); \
            return; \
        } \
        lua_createtable(L, 0, 0 GMESSAGE_FIELDS_##C(GMESSAGE_COUNT_FIELD)); \
        GMESSAGE_FIELDS_##C(GMESSAGE_SET_FIELD) \
    } \
    void C::HandleMessage_LuaBinding(const C &message) \
    { \
        LuaPostOffice::DeliverMessage(_GetKind(), &message, &C::BuildMessageTable); \
    }

GMESSAGE_CLASSES(GMESSAGE_DEFINE)
// clang-format on
