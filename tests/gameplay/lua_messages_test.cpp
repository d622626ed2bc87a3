/*
 * Builds gameplay messages, turns them into Lua tables and compares the result with expected maps.
 * Build runs a message class's static table builder on a Lua state, and ReadTable flattens the
 * table into strings that carry a type prefix, so a wrong type shows as clearly as a wrong value.
 * A nil field is an absent entry, because a Lua table cannot store nil. Most table cases need just
 * a bare Lua state; the last one starts gameplay to have a real instance behind the sender key.
 */
#include "gameplay/lua_messages.h"

#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "sim/sim_fakes.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lua_messages_test
{
using Table = std::map<std::string, std::string>;

// Seventeen significant digits tell any two different doubles apart, so 1/60 as a float and 1/60
// as a double give different text. The n: prefix keeps the number 3 distinct from the string 3.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "n:%.17g", value);
    return text;
}

// A userdata's metatable name among the ones messages use, and the value it holds.
std::string Userdata(lua_State *L, int index)
{
    static const char *const kNames[] = {"ISimable", "GRuntimeInstance", "JVX_CarState",
                                         "Speech::ScheduledSpeechEvent"};
    std::string name = "?";
    if (lua_getmetatable(L, index))
    {
        for (const char *candidate : kNames)
        {
            // A name never registered in this state yields nil here, which is not raw-equal to the
            // metatable, so it simply fails to match.
            luaL_getmetatable(L, candidate);
            const bool same = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
            if (same)
                name = candidate;
        }
        lua_pop(L, 1);
    }
    // Zeroed first because an ISimable fills only four bytes. The copy length is capped at the
    // size of held, so a userdata of the wrong size is reported by the size check without
    // overrunning the variable.
    uintptr_t held = 0;
    const size_t size = lua_objlen(L, index);
    EXPECT_EQ(size, name == "ISimable" ? sizeof(uint32_t) : sizeof(void *)) << "a 32-bit handle or an address";
    std::memcpy(&held, lua_touserdata(L, index), size < sizeof(held) ? size : sizeof(held));
    char text[64];
    std::snprintf(text, sizeof(text), "u:%s:%llx", name.c_str(), static_cast<unsigned long long>(held));
    return text;
}

// The table on top of the stack as key -> typed value; pops it.
Table ReadTable(lua_State *L)
{
    Table out;
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, -2))
    {
        // lua_tostring rewrites a number key in place and that would confuse lua_next, so this
        // reader is for tables whose keys are strings, such as field names.
        std::string key = lua_tostring(L, -2);
        switch (lua_type(L, -1))
        {
            case LUA_TNUMBER:
                out[key] = Number(lua_tonumber(L, -1));
                break;
            case LUA_TBOOLEAN:
                out[key] = lua_toboolean(L, -1) ? "b:true" : "b:false";
                break;
            case LUA_TSTRING:
                out[key] = std::string("s:") + lua_tostring(L, -1);
                break;
            case LUA_TUSERDATA:
                // The value is on top, and gettop gives its absolute index, which stays right
                // while Userdata pushes metatables.
                out[key] = Userdata(L, lua_gettop(L));
                break;
            default:
                out[key] = lua_typename(L, lua_type(L, -1));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
}

std::string Pointer(const void *p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Pushes and reads the message's table; one value pushed, none left.
template <typename M>
Table Build(lua_State *L, const M &message)
{
    const int top = lua_gettop(L);
    M::BuildMessageTable(L, &message);
    EXPECT_EQ(lua_gettop(L), top + 1) << "one table pushed";
    return ReadTable(L);
}

class MessageTableTest : public ::testing::Test
{
  protected:
    // No library is opened and no metatable registered here, so a userdata that reads back with a
    // type name got its metatable from the message's table builder.
    void SetUp() override { L = luaL_newstate(); }
    void TearDown() override { lua_close(L); }

    lua_State *L = nullptr;
};

TEST(GameplayMessages, KindIsTheClassNameHashAndTheHeaderIsFilled)
{
    EXPECT_EQ(MNotifySimTick::_GetKind().GetValue(), 0x2F80BB9Fu);
    EXPECT_EQ(MNotifyRaceTime::_GetKind().GetValue(), 0x993F246Au);
    const MNotifySimTick tick(12.5f, 1.0f / 60.0f);
    EXPECT_EQ(tick.GetKind(), MNotifySimTick::_GetKind());
    EXPECT_EQ(tick.GetSize(), sizeof(MNotifySimTick));
    EXPECT_EQ(tick.GetID(), 0u);
    EXPECT_EQ(tick.GetPort().GetValue(), 0u);
    EXPECT_EQ(tick.GetSimTime(), 12.5f);
}

// Compiled handler filters copy fields by byte offset: every word field is 4 bytes wide, as the
// data was built against.
TEST(GameplayMessages, RecordsKeepTheirFieldWidths)
{
    // This message has no fields, so 16 bytes is the header alone and the other sizes add to it:
    // 16 + 4 + 4 = 24 for a key and a handle, 16 + 2 * 12 + 3 * 4 = 52 for two three-float vectors
    // and three words.
    EXPECT_EQ(MEnteringGameplay::_GetSize(), 16u);
    EXPECT_EQ(MTriggerEnter::_GetSize(), 24u) << "key and handle";
    EXPECT_EQ(MNotifyRacePlacement::_GetSize(), 28u);
    EXPECT_EQ(MAIEngineRev::_GetSize(), 32u) << "a pointer is a word";
    EXPECT_EQ(MGamePlayMoment::_GetSize(), 16u + 3 * 16u + 8u);
    EXPECT_EQ(MSpawnCop::_GetSize(), 16u + 2 * 12u + 12u);
    // The handle is a pointer in the constructor but a 4-byte word in the record. Offset 16 holds
    // the sender key and offset 20 the handle, so a key that grew to eight bytes would break these
    // reads.
    MTriggerEnter enter(GCollectionKey(0x1234u), reinterpret_cast<HSIMABLE__ *>(uintptr_t{7}));
    unsigned char bytes[24];
    std::memcpy(bytes, &enter, sizeof(bytes));
    uint32_t sender = 0, element = 0;
    std::memcpy(&sender, bytes + 16, 4);
    std::memcpy(&element, bytes + 20, 4);
    EXPECT_EQ(sender, 0x1234u);
    EXPECT_EQ(element, 7u);
}

TEST(GameplayMessages, SettersAndGettersRoundTripEveryFieldType)
{
    MControlWayloom wayloom(true, 1u, 2u, 3u);
    EXPECT_TRUE(wayloom.GetLicenced());
    wayloom.SetLicenced(false);
    wayloom.SetPartID(0xFFFFFFFFu);
    EXPECT_FALSE(wayloom.GetLicenced());
    EXPECT_EQ(wayloom.GetPartID(), 0xFFFFFFFFu);
    MSpawnTraffic traffic(UMath::Vector3{1, 2, 3}, UMath::Vector3{4, 5, 6}, "taxi");
    traffic.SetInitialVec(UMath::Vector3{7, 8, 9});
    EXPECT_EQ(traffic.GetInitialPos().y, 2.0f);
    EXPECT_EQ(traffic.GetInitialVec().z, 9.0f);
    EXPECT_STREQ(traffic.GetVehicleName(), "taxi");
    MNotifyFinished finished(GCollectionKey(5u));
    finished.SetSender(GCollectionKey(6u));
    EXPECT_EQ(finished.GetSender().GetCollectionKey(), 6u);
}

TEST_F(MessageTableTest, FieldsBecomeEntriesByTheirNamesWithoutTheF)
{
    const UMath::Vector3 pos{1, 2, 3};
    const UMath::Vector4 v4{1, 2, 3, 4};
    // A value that no live object has as its handle, so the lookup finds nothing and the field has
    // to come out nil.
    const HSIMABLE__ *noObject = reinterpret_cast<HSIMABLE__ *>(uintptr_t{0x99});
    static int carState = 0; // game memory: below 4 GB, unlike the stack
    struct Case
    {
        const char *name;
        std::function<Table(lua_State *)> build;
        Table expected;
    };
    // Expected maps list the entries that must exist, and map equality also fails on extras.
    // PathEvent 0xFFFFFFFF has to arrive as 4294967295, where a signed conversion would give -1,
    // while Placing -2 must keep its sign. MSpawnCop has two vectors and three other fields, and
    // only those three appear.
    const Case cases[] = {
        {"sim tick narrows nothing further than float",
         [](lua_State *L) { return Build(L, MNotifySimTick(12.5f, 1.0f / 60.0f)); },
         {{"SimTime", Number(12.5)}, {"TimeStep", Number(0.016666668f)}}},
        {"bool as a boolean",
         [](lua_State *L) { return Build(L, MNotifyRaceTime(3.0f, true, 7.5f)); },
         {{"TimeElapsed", Number(3)}, {"TimeIsLimited", "b:true"}, {"TimeRemaining", Number(7.5)}}},
        {"unsigned converted as unsigned",
         [](lua_State *L) { return Build(L, MControlWayloom(false, 0xFFFFFFFFu, 2u, 3u)); },
         {{"Licenced", "b:false"},
          {"PathEvent", Number(4294967295.0)},
          {"PathControl", Number(2)},
          {"PartID", Number(3)}}},
        {"vectors nil",
         [&](lua_State *L) { return Build(L, MSpawnCop(pos, pos, "copmidsize", true, false)); },
         {{"VehicleName", "s:copmidsize"}, {"InPursuit", "b:true"}, {"RoadBlock", "b:false"}}},
        {"moment gives only its handle",
         [&](lua_State *L) { return Build(L, MGamePlayMoment(v4, v4, v4, 42u, 0xABCDu)); },
         {{"hSimable", Number(42)}}},
        {"no fields, empty table", [](lua_State *L) { return Build(L, MEnteringGameplay()); }, {}},
        {"null string nil", [](lua_State *L) { return Build(L, MNotifyTimer(nullptr)); }, {}},
        {"string copied", [](lua_State *L) { return Build(L, MNotifyTimer("lap")); }, {{"Name", "s:lap"}}},
        {"handle of no object and key of no instance nil",
         [&](lua_State *L)
         { return Build(L, MNotifyRacePlacement(GCollectionKey(77u), const_cast<HSIMABLE__ *>(noObject), -2)); },
         {{"Placing", Number(-2)}}},
        {"other pointers by their type",
         [&](lua_State *L) { return Build(L, MAIEngineRev(1u, 2u, reinterpret_cast<JVX_CarState *>(&carState), 3u)); },
         {{"hSimable", Number(1)},
          {"CarID", Number(2)},
          {"CarState", "u:JVX_CarState:" + Pointer(&carState)},
          {"PatterToPlay", Number(3)}}},
        {"null pointer nil", [](lua_State *L) { return Build(L, MNotifySpeechStatus(nullptr)); }, {}},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(c.build(L), c.expected) << c.name;
        EXPECT_EQ(lua_gettop(L), 0) << c.name;
    }
}

// The handle is looked up when the table is built, not when the message is made: one constant
// message gives an ISimable entry while the object lives and an empty table after it is destroyed.
TEST_F(MessageTableTest, ALiveSimulationObjectIsItsHandleAndADeadOneNil)
{
    UTL::COM::Object owner(1);
    auto racer = std::make_unique<simtest::FakeISimable>(&owner);
    HSIMABLE__ *handle = racer->GetInstanceHandle();
    const MNotifyEngineBlown blown(handle);
    EXPECT_EQ(Build(L, blown), (Table{{"Racer", "u:ISimable:" + Pointer(handle)}}));
    racer.reset();
    EXPECT_EQ(Build(L, blown), Table{}) << "the same message once the object left the simulation";
}

class MessageTableGameplayTest : public testsupport::GameplayTest
{
};

TEST_F(MessageTableGameplayTest, TriggerEnterOfAnElementThatLeftGivesOnlyTheSender)
{
    testsupport::GameplayPackWriter pack;
    pack.Collection("gpcore", "world/gate", "trigger");
    PutPack(pack);
    StartUp();
    GManager::Get()->BeginGameplay();
    GRuntimeInstance *gate = GManager::Get()->FindInstance(Attrib::StringToKey("world/gate"));
    ASSERT_NE(gate, nullptr);

    lua_State *L = luaL_newstate();
    luaL_newmetatable(L, "GRuntimeInstance"); // made with the attribute access at start-up
    lua_pop(L, 1);
    UTL::COM::Object owner(1);
    auto element = std::make_unique<simtest::FakeISimable>(&owner);
    // The sender key is made from the instance itself and the handle is taken while the element
    // lives; the element then goes before the table is built, which leaves Sender as the only
    // entry.
    const MTriggerEnter enter(GCollectionKey(gate), element->GetInstanceHandle());
    element.reset();
    MTriggerEnter::BuildMessageTable(L, &enter);
    EXPECT_EQ(ReadTable(L), (Table{{"Sender", "u:GRuntimeInstance:" + Pointer(gate)}}));
    lua_close(L);
    GManager::Get()->EndGameplay();
}
} // namespace lua_messages_test
