#pragma once
// LuaAttributes: scripts see every gameplay runtime instance as a full userdata holding its
// address, with the metatable "GRuntimeInstance". Indexing one by a name reads the attribute of
// that name from the instance's collection (through its parents), converted by the attribute's
// type; a name that is no attribute but names a connection gives the connected instance; array
// attributes come back as proxies ("LuaAttribArrayInfo") indexed from 1 that know their "Count".
// Attributes are read-only from scripts. Two instances are equal when they stand for the same
// collection, a dynamic collection counting as its stored parent. A userdata holds a native
// pointer here (8 bytes); the console's held 4. Main thread only.
#include "attrib/instance.h"

#include <cstdint>
#include <map>

struct lua_State;
class GRuntimeInstance;

namespace Attrib
{
class Class;
}

struct LuaAttribAccessInfo
{
    lua_State *mLuaState = nullptr;
    GRuntimeInstance *mRuntimeInstance = nullptr;
    const Attrib::Attribute *mAttribute = nullptr;
    unsigned int mAttribIndex = 0;
    int mSrcStackIndex = 0; // of the value to set: 3 for assignments
};

// Pushes exactly one value for element mAttribIndex.
using LuaAttribPushFunc = void (*)(const LuaAttribAccessInfo &info);
using LuaAttribSetFunc = void (*)(const LuaAttribAccessInfo &info);

struct LuaAttribAccessors
{
    LuaAttribPushFunc mPushAttrib = nullptr;
    LuaAttribSetFunc mSetAttrib = nullptr;
};

// The proxy of an array attribute.
struct LuaAttribArrayInfo
{
    GRuntimeInstance *mRuntimeInstance;
    uint32_t mAttributeKey;
};

class LuaAttributes
{
  public:
    static void Init();
    static void Shutdown();
    static bool Exists() { return fObj != nullptr; }
    static LuaAttributes *Get() { return fObj; }

    // Makes (or fetches) the two metatables and sets their "__index", "__newindex" and "__eq".
    void BindAccessors(lua_State *L);
    void PushAttributeValue(const LuaAttribAccessInfo &info, bool asElement) const;
    void SetAttributeValue(const LuaAttribAccessInfo &info) const;
    static bool IsSameInstance(const GRuntimeInstance *a, const GRuntimeInstance *b);

    // The script-side object of an instance: a "GRuntimeInstance" userdata, or nil for null.
    static void PushRuntimeInstance(lua_State *L, GRuntimeInstance *instance);
    // The instance of a "GRuntimeInstance" userdata at the index; null for any other value.
    static GRuntimeInstance *ToRuntimeInstance(lua_State *L, int index);
    // As ToRuntimeInstance, but anything else raises "GRuntimeInstance expected" for the argument.
    static GRuntimeInstance *CheckRuntimeInstance(lua_State *L, int arg);

  private:
    LuaAttributes();
    void BuildAttributeTypeTable();
    const LuaAttribAccessors *FindAccessors(uint32_t type) const;
    bool IsArray(uint32_t attributeKey) const;

    static int GRuntimeInstanceMeta__index(lua_State *L);
    static int GRuntimeInstanceMeta__newindex(lua_State *L);
    static int GRuntimeInstanceMeta__eq(lua_State *L);
    static int LuaAttribArrayInfoMeta__index(lua_State *L);
    static int LuaAttribArrayInfoMeta__newindex(lua_State *L);
    static int LuaAttribArrayInfoMeta__eq(lua_State *L);

    static LuaAttributes *fObj;

    Attrib::Class *fGameplayClass = nullptr;
    std::map<uint32_t, LuaAttribAccessors> fTypeAccessors;
};
