/*
 * Lets Lua scripts work with game instances through two kinds of userdata, one holding an instance
 * pointer and one standing for an array attribute of an instance. Reading a field hashes the key,
 * fetches the attribute and passes it to the singleton, which picks a push function by attribute
 * type or returns an array proxy to be indexed in a second step. The type table is built from the
 * attribute database when the singleton is created, so the database has to exist before Init.
 * BindAccessors must have registered the metatables in a Lua state before instances are pushed
 * there.
 */
#include "gameplay/lua_attrib.h"

#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/bptr32.h"
#include "gameplay/gruntime_instance.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstring>

LuaAttributes *LuaAttributes::fObj = nullptr;

namespace
{
const char kInstanceMeta[] = "GRuntimeInstance";
const char kArrayMeta[] = "LuaAttribArrayInfo";

// The caller picks T and nothing here checks it against the attribute's type, so the match rests
// on the rows of kAccessorTable.
template <typename T>
const T &Element(const LuaAttribAccessInfo &info)
{
    return info.mAttribute->Get<T>(info.mAttribIndex);
}

template <typename T>
void PushNumber(const LuaAttribAccessInfo &info)
{
    lua_pushnumber(info.mLuaState, static_cast<lua_Number>(Element<T>(info)));
}

// The console's numbers are single precision: a double or a 64-bit value reaches scripts so.
template <typename T>
void PushNarrowed(const LuaAttribAccessInfo &info)
{
    // The step through float drops precision on purpose: an integer of 16777217 reaches the script
    // as 16777216.
    lua_pushnumber(info.mLuaState, static_cast<lua_Number>(static_cast<float>(Element<T>(info))));
}

void PushChar(const LuaAttribAccessInfo &info)
{
    const char c = Element<char>(info);
    // The length is passed because a lone char has no terminator; a zero char still gives a
    // one-byte string.
    lua_pushlstring(info.mLuaState, &c, 1);
}

void PushBool(const LuaAttribAccessInfo &info)
{
    // A bool is a 32-bit word; a shorter one still reads as its own bytes.
    const unsigned char *bytes = &Element<unsigned char>(info);
    unsigned int size = info.mAttribute->IsValid() ? 4 : 1;
    if (Attrib::Database::sThis)
    {
        const unsigned int typeSize = Attrib::Database::sThis->GetTypeDesc(info.mAttribute->GetType()).mSize;
        if (typeSize >= 1 && typeSize <= 4)
            size = typeSize;
    }
    // The width matters: for the bytes 00 01 00 00, a one-byte bool is false while a four-byte
    // read would make it true.
    const uint32_t word = size == 4 ? Element<uint32_t>(info) : size == 2 ? Element<uint16_t>(info) : bytes[0];
    lua_pushboolean(info.mLuaState, word != 0);
}

void PushText(const LuaAttribAccessInfo &info)
{
    const char *text = Element<bPtr32<const char>>(info);
    // Null text becomes an empty string, so scripts get a string here and not nil.
    lua_pushstring(info.mLuaState, text ? text : "");
}

void PushConnection(const LuaAttribAccessInfo &info)
{
    // The attribute's own data is not read: the instance resolves key and element index to a
    // connected instance, and a null result reaches the script as nil.
    GRuntimeInstance *connected =
        info.mRuntimeInstance->GetConnectedInstance(info.mAttribute->GetKey(), info.mAttribIndex);
    LuaAttributes::PushRuntimeInstance(info.mLuaState, connected);
}

void PushStringKey(const LuaAttribAccessInfo &info)
{
    const char *text = Element<Attrib::StringKey>(info).GetString();
    lua_pushstring(info.mLuaState, text ? text : "");
}

struct AccessorRow
{
    const char *mTypeName;
    LuaAttribPushFunc mPush;
};

// Rows are matched by exact type name when the singleton is built. A type without a row here gets
// no push function and reads as nil.
const AccessorRow kAccessorTable[] = {
    {"JV::Reflection::Float", &PushNumber<float>},
    {"JV::Reflection::Double", &PushNarrowed<double>},
    {"JV::Reflection::Int64", &PushNarrowed<int64_t>},
    {"JV::Reflection::Int32", &PushNumber<int32_t>},
    {"JV::Reflection::Int16", &PushNumber<int16_t>},
    {"JV::Reflection::Int8", &PushNumber<int8_t>},
    {"JV::Reflection::UInt64", &PushNarrowed<uint64_t>},
    {"JV::Reflection::UInt32", &PushNumber<uint32_t>},
    {"JV::Reflection::UInt16", &PushNumber<uint16_t>},
    {"JV::Reflection::UInt8", &PushNumber<uint8_t>},
    {"JV::Reflection::Char", &PushChar},
    {"JV::Reflection::Bool", &PushBool},
    {"JV::Reflection::Text", &PushText},
    {"GCollectionKey", &PushConnection},
    {"Attrib::RefSpec", &PushConnection},
    {"Attrib::StringKey", &PushStringKey},
};

// The userdata at the index when it carries the named metatable, else null.
void *TestUserdata(lua_State *L, int index, const char *metatable)
{
    void *block = lua_touserdata(L, index);
    // Light userdata also yields a non-null block, so the type test is what keeps it out.
    // lua_getmetatable pushes nothing when it fails, which leaves the stack balanced on this early
    // return.
    if (!block || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    // If the name was never registered in this state, this pushes nil and the comparison below
    // fails. The index is not used after these pushes, so a negative one works too.
    luaL_getmetatable(L, metatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? block : nullptr;
}

LuaAttribArrayInfo *CheckArrayInfo(lua_State *L, int arg)
{
    void *block = TestUserdata(L, arg, kArrayMeta);
    // luaL_argerror does not return, so a null block never reaches the cast.
    if (!block)
        luaL_argerror(L, arg, "LuaAttribArrayInfo expected");
    return static_cast<LuaAttribArrayInfo *>(block);
}

void SetFields(lua_State *L, const char *metatable, lua_CFunction index, lua_CFunction newindex, lua_CFunction eq)
{
    // An already registered metatable is pushed again instead of a new one, so binding twice just
    // rewrites the same three fields.
    luaL_newmetatable(L, metatable);
    lua_pushcfunction(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newindex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, eq);
    lua_setfield(L, -2, "__eq");
    lua_pop(L, 1);
}
} // namespace

// Repeated calls keep the existing object and do not rebuild its type table. If the first call
// runs without a database, the table is empty and attribute values read as nil.
void LuaAttributes::Init()
{
    if (!fObj)
        fObj = new LuaAttributes;
}

// Clearing the pointer matters because userdata may outlive the singleton: the index and newindex
// handlers test fObj before using it.
void LuaAttributes::Shutdown()
{
    delete fObj;
    fObj = nullptr;
}

LuaAttributes::LuaAttributes()
{
    fGameplayClass = Attrib::Database::sThis ? Attrib::Database::sThis->GetClass(Attrib::StringToKey("gameplay")) : nullptr;
    BuildAttributeTypeTable();
}

void LuaAttributes::BuildAttributeTypeTable()
{
    const Attrib::Database *database = Attrib::Database::sThis;
    if (!database)
        return;
    for (unsigned int i = 0; i < database->GetNumIndexedTypes(); ++i)
    {
        const Attrib::TypeDesc &type = database->GetIndexedTypeDesc(i);
        // The lookup creates an entry even when no row matches, so finding an entry does not prove
        // it has a push function; PushAttributeValue tests both.
        LuaAttribAccessors &accessors = fTypeAccessors[type.mType];
        for (const AccessorRow &row : kAccessorTable)
        {
            if (type.mName && strcmp(type.mName, row.mTypeName) == 0)
                accessors.mPushAttrib = row.mPush;
        }
    }
}

const LuaAttribAccessors *LuaAttributes::FindAccessors(uint32_t type) const
{
    auto found = fTypeAccessors.find(type);
    return found == fTypeAccessors.end() ? nullptr : &found->second;
}

// Decided by the definition in the gameplay class, not by the attribute itself. A key without a
// definition there, or a missing class, counts as a single value.
bool LuaAttributes::IsArray(uint32_t attributeKey) const
{
    const Attrib::Definition *definition = fGameplayClass ? fGameplayClass->GetDefinition(attributeKey) : nullptr;
    return definition && definition->IsArray();
}

void LuaAttributes::BindAccessors(lua_State *L)
{
    SetFields(L, kInstanceMeta, &GRuntimeInstanceMeta__index, &GRuntimeInstanceMeta__newindex,
              &GRuntimeInstanceMeta__eq);
    SetFields(L, kArrayMeta, &LuaAttribArrayInfoMeta__index, &LuaAttribArrayInfoMeta__newindex,
              &LuaAttribArrayInfoMeta__eq);
}

// Leaves exactly one value on the stack on every path, which lets the index handlers return 1.
// asElement marks a read through an array proxy: the key still names an array then, so without the
// flag each element would come back as another proxy.
void LuaAttributes::PushAttributeValue(const LuaAttribAccessInfo &info, bool asElement) const
{
    lua_State *L = info.mLuaState;
    if (!info.mAttribute || !info.mAttribute->IsValid())
    {
        lua_pushnil(L);
        return;
    }
    if (!asElement && IsArray(info.mAttribute->GetKey()))
    {
        auto *proxy = static_cast<LuaAttribArrayInfo *>(lua_newuserdata(L, sizeof(LuaAttribArrayInfo)));
        // The proxy keeps the instance and key, not the attribute pointer, because that points to
        // a local of the calling handler. The attribute is fetched again on each index.
        proxy->mRuntimeInstance = info.mRuntimeInstance;
        proxy->mAttributeKey = info.mAttribute->GetKey();
        luaL_getmetatable(L, kArrayMeta);
        lua_setmetatable(L, -2);
        return;
    }
    const LuaAttribAccessors *accessors = FindAccessors(info.mAttribute->GetType());
    if (accessors && accessors->mPushAttrib)
        accessors->mPushAttrib(info);
    else
        lua_pushnil(L);
}

void LuaAttributes::SetAttributeValue(const LuaAttribAccessInfo &info) const
{
    if (!info.mAttribute || !info.mAttribute->IsValid())
        return;
    const LuaAttribAccessors *accessors = FindAccessors(info.mAttribute->GetType());
    if (accessors && accessors->mSetAttrib)
        accessors->mSetAttrib(info);
}

// Two pointers also match when one instance is dynamic and its parent is the other's collection,
// checked in both directions. Sharing a parent is not enough by itself. Two nulls are equal, one
// null is not.
bool LuaAttributes::IsSameInstance(const GRuntimeInstance *a, const GRuntimeInstance *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (a->IsDynamic() && a->GetParent() == b->GetCollection())
        return true;
    return b->IsDynamic() && b->GetParent() == a->GetCollection();
}

// The userdata stores a bare pointer and owns nothing, so the instance must outlive any use by
// scripts. Each push makes a new userdata: == works through __eq, but as table keys two pushes of
// one instance differ.
void LuaAttributes::PushRuntimeInstance(lua_State *L, GRuntimeInstance *instance)
{
    if (!instance)
    {
        lua_pushnil(L);
        return;
    }
    auto *block = static_cast<GRuntimeInstance **>(lua_newuserdata(L, sizeof(GRuntimeInstance *)));
    *block = instance;
    luaL_getmetatable(L, kInstanceMeta);
    lua_setmetatable(L, -2);
}

// Gives null for a value of another kind, where CheckRuntimeInstance raises a Lua error.
GRuntimeInstance *LuaAttributes::ToRuntimeInstance(lua_State *L, int index)
{
    void *block = TestUserdata(L, index, kInstanceMeta);
    return block ? *static_cast<GRuntimeInstance **>(block) : nullptr;
}

GRuntimeInstance *LuaAttributes::CheckRuntimeInstance(lua_State *L, int arg)
{
    void *block = TestUserdata(L, arg, kInstanceMeta);
    if (!block)
        luaL_argerror(L, arg, "GRuntimeInstance expected");
    return *static_cast<GRuntimeInstance **>(block);
}

int LuaAttributes::GRuntimeInstanceMeta__index(lua_State *L)
{
    GRuntimeInstance *instance = CheckRuntimeInstance(L, 1);
    const int keyType = lua_type(L, 2);
    if (!instance || !fObj || (keyType != LUA_TSTRING && keyType != LUA_TNUMBER))
    {
        lua_pushnil(L);
        return 1;
    }
    // lua_tostring turns a number into a string in place, so it works on a copy and the caller's
    // key stays as it was. An integer key 5 is hashed as "5". The copy is popped only after
    // hashing, as it keeps the text alive.
    lua_pushvalue(L, 2);
    const uint32_t key = Attrib::StringToKey(lua_tostring(L, -1));
    lua_pop(L, 1);
    const Attrib::Attribute attribute = instance->Get(key);
    if (!attribute.IsValid())
    {
        // A key that is no attribute may still name a connection, of which the first is taken.
        // Without one, the invalid attribute goes on to PushAttributeValue and becomes nil.
        GRuntimeInstance *connected = instance->GetConnectedInstance(key, 0);
        if (connected)
        {
            PushRuntimeInstance(L, connected);
            return 1;
        }
    }
    LuaAttribAccessInfo info;
    info.mLuaState = L;
    info.mRuntimeInstance = instance;
    info.mAttribute = &attribute;
    fObj->PushAttributeValue(info, false);
    return 1;
}

int LuaAttributes::GRuntimeInstanceMeta__newindex(lua_State *L)
{
    GRuntimeInstance *instance = CheckRuntimeInstance(L, 1);
    if (!instance || !fObj || lua_type(L, 2) != LUA_TSTRING)
        return 0;
    const Attrib::Attribute attribute = instance->Get(Attrib::StringToKey(lua_tostring(L, 2)));
    LuaAttribAccessInfo info;
    info.mLuaState = L;
    info.mRuntimeInstance = instance;
    info.mAttribute = &attribute;
    // Lua passes the object, the key and the assigned value in that order, so the value sits in
    // slot 3.
    info.mSrcStackIndex = 3;
    fObj->SetAttributeValue(info);
    return 0;
}

int LuaAttributes::GRuntimeInstanceMeta__eq(lua_State *L)
{
    GRuntimeInstance *a = CheckRuntimeInstance(L, 1);
    GRuntimeInstance *b = CheckRuntimeInstance(L, 2);
    lua_pushboolean(L, IsSameInstance(a, b));
    return 1;
}

int LuaAttributes::LuaAttribArrayInfoMeta__index(lua_State *L)
{
    LuaAttribArrayInfo *proxy = CheckArrayInfo(L, 1);
    if (!fObj || !proxy->mRuntimeInstance)
        return 0;
    const Attrib::Attribute attribute = proxy->mRuntimeInstance->Get(proxy->mAttributeKey);
    if (lua_type(L, 2) == LUA_TNUMBER)
    {
        // Truncated, then counted from 1.
        const lua_Number n = lua_tonumber(L, 2);
        // With a length of 3, 3.9 passes and reads element 2 counted from 0, while 0.5 and 4 give
        // nil. The negated test also catches NaN, and checking before the cast keeps the unsigned
        // conversion in range.
        if (!(n >= 1) || n >= static_cast<lua_Number>(attribute.GetLength()) + 1)
        {
            lua_pushnil(L);
            return 1;
        }
        LuaAttribAccessInfo info;
        info.mLuaState = L;
        info.mRuntimeInstance = proxy->mRuntimeInstance;
        info.mAttribute = &attribute;
        info.mAttribIndex = static_cast<unsigned int>(n) - 1;
        fObj->PushAttributeValue(info, true);
        return 1;
    }
    if (lua_type(L, 2) == LUA_TSTRING && strcmp(lua_tostring(L, 2), "Count") == 0)
    {
        lua_pushnumber(L, attribute.GetLength());
        return 1;
    }
    // No results are returned for other keys, which the script sees as nil.
    return 0;
}

// An assignment to an element is dropped without a Lua error; only a wrong first argument raises
// one.
int LuaAttributes::LuaAttribArrayInfoMeta__newindex(lua_State *L)
{
    CheckArrayInfo(L, 1);
    return 0;
}

int LuaAttributes::LuaAttribArrayInfoMeta__eq(lua_State *L)
{
    const LuaAttribArrayInfo *a = CheckArrayInfo(L, 1);
    const LuaAttribArrayInfo *b = CheckArrayInfo(L, 2);
    // Each read of an array field makes a new proxy, so equality goes by instance and key, with
    // the same dynamic-to-parent match that instances use.
    lua_pushboolean(L, IsSameInstance(a->mRuntimeInstance, b->mRuntimeInstance) && a->mAttributeKey == b->mAttributeKey);
    return 1;
}
