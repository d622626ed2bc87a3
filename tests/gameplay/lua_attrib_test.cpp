/*
 * Starts gameplay on a small attribute pack built in code and checks what Lua scripts see when
 * they index, assign to and compare the runtime instances. The fixture runs the chunk
 * "attrib_access", which supplies the script functions ReadField, AssignField and Same; a test
 * pushes arguments, calls one of them through ProtectedCall and inspects the value left on the
 * stack. Call empties that shared stack first, so a result has to be examined before the next Call
 * or Read.
 */
#include "gameplay/lua_attrib.h"

#include "attrib/attrib_key.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/lua_runtime.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::CollectionKey;
using testsupport::GameplayPackWriter;

// "goal" holds a value for each field, "lost" refers to a collection that is not in the pack,
// "custom" serves as parent of a run-time child, and "owner" lists "step" as its child.
GameplayPackWriter AttribPack()
{
    GameplayPackWriter pack;
    // eRaceKind is four bytes wide like Int32, so when "Untyped" reads as nil the cause is its
    // type name, not its size.
    pack.Schema()
        .Type("JV::Reflection::Double", 8)
        .Type("JV::Reflection::Int32", 4)
        .Type("JV::Reflection::Text", 4)
        .Type("JV::Reflection::Char", 1)
        .Type("JV::Reflection::Bool", 4)
        .Type("JV::Reflection::UInt64", 8)
        .Type("eRaceKind", 4);
    pack.Schema()
        .Class("gameplay")
        .Field("TargetActivity", "GCollectionKey")
        .Field("Speed", "JV::Reflection::Double")
        .Array("Laps", "JV::Reflection::Int32")
        .Field("Name", "JV::Reflection::Text")
        .Field("Grade", "JV::Reflection::Char")
        .Field("Hidden", "JV::Reflection::Bool")
        .Field("Cash", "JV::Reflection::UInt64")
        .Field("Untyped", "eRaceKind")
        // The plain names the disc's writers declare, which stand for the reflection types.
        .Field("NumLaps", "int")
        .Field("TimeLimit", "float")
        .Field("CopsInRace", "bool")
        .Field("Tag", "unsigned short");
    pack.Collection("gpcore", "other", "activity");
    // 0.1 and 16777217 have no exact single-precision form, so reading them back shows whether a
    // value went through a float. "Hidden" is 1 and "CopsInRace" 0 so that both boolean results
    // occur.
    pack.Collection("gpcore", "goal", "activity")
        .Set("TargetActivity", CollectionKey("other"))
        .Set("Speed", AttribValue::Of(0.1))
        .SetArray("Laps", {10, 20, 30})
        .Set("Name", AttribValue::String("the goal"))
        .Set("Grade", AttribValue::Of('B'))
        .Set("Hidden", 1)
        .Set("Cash", AttribValue::Of(uint64_t(16777217)))
        .Set("Untyped", 5)
        .Set("NumLaps", 3)
        .Set("TimeLimit", 8.5f)
        .Set("CopsInRace", 0)
        .Set("Tag", AttribValue::Of(uint16_t(7)));
    pack.Collection("gpcore", "lost", "activity").Set("TargetActivity", CollectionKey("nowhere"));
    pack.Collection("gpcore", "custom", "activity");
    pack.Collection("gpcore", "step", "state");
    pack.Collection("gpcore", "owner", "activity").SetArray("Children", std::vector<AttribValue>{CollectionKey("step")});
    return pack;
}

class LuaAttributesTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        // The pack has to be in place before StartUp, and the runtime must exist before its state
        // can be bound. The chunk runs last, when the accessors are there for it.
        GameplayTest::SetUp();
        PutPack(AttribPack());
        StartUp();
        GManager::Get()->BeginGameplay();
        LuaRuntime::Init();
        LuaAttributes::Init();
        L = LuaRuntime::Get()->GetState();
        LuaAttributes::Get()->BindAccessors(L);
        std::vector<uint8_t> chunk = testsupport::LuaChunk("attrib_access");
        ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "attrib_access"));
    }
    void TearDown() override
    {
        // The attributes go before the runtime, the reverse of SetUp. googletest runs TearDown
        // even after a failed SetUp, so the manager may not exist by the time EndGameplay is due.
        LuaAttributes::Shutdown();
        LuaRuntime::Shutdown();
        if (GManager::Exists())
            GManager::Get()->EndGameplay();
        GameplayTest::TearDown();
    }

    GRuntimeInstance *Find(const char *name) { return GManager::Get()->FindInstance(Attrib::StringToKey(name)); }

    // Calls the script function with the instance and the other arguments pushed by push; leaves
    // its one result on the stack. False when the call raised an error.
    template <typename Push>
    bool Call(const char *function, Push push)
    {
        // Drops whatever earlier calls left, so the one result ends up at index 1 as well as at
        // -1.
        lua_settop(L, 0);
        lua_getglobal(L, function);
        const int args = push();
        return LuaRuntime::ProtectedCall(L, args, 1, function);
    }
    bool Read(GRuntimeInstance *instance, const char *name)
    {
        return Call("ReadField", [&] {
            LuaAttributes::PushRuntimeInstance(L, instance);
            lua_pushstring(L, name);
            return 2;
        });
    }
    // The proxy of an array field at the top, indexed by the key pushed by push.
    bool ReadProxy(GRuntimeInstance *instance, const char *name, void (*push)(lua_State *))
    {
        if (!Read(instance, name))
            return false;
        // Call would clear the proxy off the stack, so this call is laid out by hand. The stack
        // goes from proxy to proxy, function; the insert makes it function, proxy, and push adds
        // the key on top.
        lua_getglobal(L, "ReadField");
        lua_insert(L, -2);
        push(L);
        return LuaRuntime::ProtectedCall(L, 2, 1, "ReadField");
    }

    lua_State *L = nullptr;
};

TEST_F(LuaAttributesTest, FieldsReadAsTheirTypesGive)
{
    GRuntimeInstance *goal = Find("goal");
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(Read(goal, "Speed"));
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(0.1f)); // the nearest single-precision number
    // 0.1f widened to double is about 0.10000000149, so a value pushed in double precision would
    // fail here.
    EXPECT_NE(lua_tonumber(L, -1), 0.1);
    ASSERT_TRUE(Read(goal, "Name"));
    EXPECT_STREQ(lua_tostring(L, -1), "the goal");
    ASSERT_TRUE(Read(goal, "Grade"));
    EXPECT_STREQ(lua_tostring(L, -1), "B");
    ASSERT_TRUE(Read(goal, "Hidden"));
    EXPECT_TRUE(lua_isboolean(L, -1) && lua_toboolean(L, -1));
    // 16777217 lies midway between the floats 16777216 and 16777218, and the tie goes to the even
    // one.
    ASSERT_TRUE(Read(goal, "Cash"));
    EXPECT_EQ(lua_tonumber(L, -1), 16777216.0); // 2^24 + 1 goes through single precision
    ASSERT_TRUE(Read(goal, "Untyped"));
    EXPECT_TRUE(lua_isnil(L, -1)) << "a type without a push function";
    // A disc's ints, floats and bools reach the scripts as numbers and booleans.
    ASSERT_TRUE(Read(goal, "NumLaps"));
    EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 3.0);
    ASSERT_TRUE(Read(goal, "TimeLimit"));
    EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 8.5);
    ASSERT_TRUE(Read(goal, "CopsInRace"));
    // lua_toboolean is also false for nil, so the type check is what tells a real false from a
    // missing value.
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    ASSERT_TRUE(Read(goal, "Tag"));
    EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 7.0);
    ASSERT_TRUE(Read(goal, "NoSuchField"));
    EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(LuaAttributesTest, ReferencesAndChildrenGiveTheConnectedInstance)
{
    ASSERT_TRUE(Read(Find("goal"), "TargetActivity"));
    EXPECT_EQ(LuaAttributes::ToRuntimeInstance(L, -1), Find("other"));
    ASSERT_TRUE(Read(Find("lost"), "TargetActivity"));
    EXPECT_TRUE(lua_isnil(L, -1)) << "the named collection has no runtime instance";
    // The schema has no field called "step", so the name has to be found through the Children of
    // "owner".
    ASSERT_TRUE(Read(Find("owner"), "step"));
    EXPECT_EQ(LuaAttributes::ToRuntimeInstance(L, -1), Find("step")) << "a child by its short name";
}

TEST_F(LuaAttributesTest, ArrayProxiesCountFromOne)
{
    GRuntimeInstance *goal = Find("goal");
    // Laps is 10, 20, 30. A key of 2.9 becomes 2 and gives 20; 0.5 becomes 0, which lies outside 1
    // to 3 and gives nil. 1e300 fits no integer type, so its range has to be checked before any
    // conversion, which would otherwise be undefined.
    const struct
    {
        const char *what;
        void (*push)(lua_State *);
        bool isNil;
        double value;
    } cases[] = {
        {"[1]", [](lua_State *s) { lua_pushnumber(s, 1); }, false, 10},
        {"[3]", [](lua_State *s) { lua_pushnumber(s, 3); }, false, 30},
        {"[2.9] truncates", [](lua_State *s) { lua_pushnumber(s, 2.9); }, false, 20},
        {"[0]", [](lua_State *s) { lua_pushnumber(s, 0); }, true, 0},
        {"[0.5]", [](lua_State *s) { lua_pushnumber(s, 0.5); }, true, 0},
        {"[4]", [](lua_State *s) { lua_pushnumber(s, 4); }, true, 0},
        {"[-1]", [](lua_State *s) { lua_pushnumber(s, -1); }, true, 0},
        {"[1e300]", [](lua_State *s) { lua_pushnumber(s, 1e300); }, true, 0},
        {"Count", [](lua_State *s) { lua_pushstring(s, "Count"); }, false, 3},
        {"count", [](lua_State *s) { lua_pushstring(s, "count"); }, true, 0},
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(ReadProxy(goal, "Laps", c.push)) << c.what;
        if (c.isNil)
            EXPECT_TRUE(lua_isnil(L, -1)) << c.what;
        else
            EXPECT_EQ(lua_tonumber(L, -1), c.value) << c.what;
    }
}

TEST_F(LuaAttributesTest, EqualityFollowsTheCollectionAndADynamicOneItsParent)
{
    GRuntimeInstance *custom = Find("custom");
    GRuntimeInstance *other = Find("other");
    ASSERT_NE(custom, nullptr);
    // A second instance made on a run-time child of "custom", as custom races make.
    auto dynamic = std::make_unique<GActivity>(Attrib::StringToKey("custom"));
    // From here the activity sits on a collection with a generated key, so its equality with
    // "custom" has to come through the parent.
    ASSERT_TRUE(dynamic->Modify(dynamic->GenerateUniqueKey("custom", false), 0));
    ASSERT_TRUE(dynamic->IsDynamic());

    const struct
    {
        GRuntimeInstance *a, *b;
        bool same;
    } cases[] = {
        {dynamic.get(), custom, true},
        {custom, dynamic.get(), true},
        {custom, custom, true},
        {custom, other, false},
        {dynamic.get(), other, false},
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(Call("Same", [&] {
            LuaAttributes::PushRuntimeInstance(L, c.a);
            LuaAttributes::PushRuntimeInstance(L, c.b);
            return 2;
        }));
        EXPECT_EQ(lua_toboolean(L, -1) != 0, c.same);
    }
    // Two proxies of one array attribute on one collection are equal.
    ASSERT_TRUE(Read(Find("goal"), "Laps"));
    // Read would clear the first proxy, so the second is fetched by hand and lands at index 2.
    lua_getglobal(L, "ReadField");
    LuaAttributes::PushRuntimeInstance(L, Find("goal"));
    lua_pushstring(L, "Laps");
    ASSERT_TRUE(LuaRuntime::ProtectedCall(L, 2, 1, "ReadField"));
    ASSERT_EQ(lua_gettop(L), 2);
    // The two proxies are separate userdata, so lua_equal cannot succeed by identity and has to
    // ask their __eq metamethod.
    EXPECT_NE(lua_touserdata(L, 1), lua_touserdata(L, 2));
    EXPECT_TRUE(lua_equal(L, 1, 2));
    dynamic->Unmodify();
}

TEST_F(LuaAttributesTest, AssignmentsAreIgnored)
{
    GRuntimeInstance *goal = Find("goal");
    // AssignField returns the field as read after the assignment, so the old text shows that 5 was
    // dropped without an error.
    ASSERT_TRUE(Call("AssignField", [&] {
        LuaAttributes::PushRuntimeInstance(L, goal);
        lua_pushstring(L, "Name");
        lua_pushnumber(L, 5);
        return 3;
    }));
    EXPECT_STREQ(lua_tostring(L, -1), "the goal");
    ASSERT_TRUE(Read(goal, "Laps"));
    lua_getglobal(L, "AssignField");
    lua_insert(L, -2);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 99);
    ASSERT_TRUE(LuaRuntime::ProtectedCall(L, 3, 1, "AssignField"));
    EXPECT_EQ(lua_tonumber(L, -1), 10);
}

TEST_F(LuaAttributesTest, AnotherUserdataRaisesTheArgumentError)
{
    // A proxy where an instance is due, through the instance metatable's own function.
    ASSERT_TRUE(Read(Find("goal"), "Laps"));
    luaL_getmetatable(L, "GRuntimeInstance");
    // Taken from the metatable directly, because indexing the proxy in the normal way would run
    // the proxy's own __index.
    lua_getfield(L, -1, "__index");
    // The stack is proxy, metatable, __index, so -3 is the proxy.
    lua_pushvalue(L, -3);
    lua_pushstring(L, "Name");
    testsupport::ReportLog log;
    // Calling lua_pcall without a handler leaves the error message itself on the stack for the
    // next check.
    EXPECT_NE(lua_pcall(L, 2, 1, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("GRuntimeInstance expected"), std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
    LuaAttributes::PushRuntimeInstance(L, Find("goal"));
    luaL_getmetatable(L, "LuaAttribArrayInfo");
    lua_getfield(L, -1, "__index");
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 1);
    EXPECT_NE(lua_pcall(L, 2, 1, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("LuaAttribArrayInfo expected"), std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
}
} // namespace
