/*
 * Exercises the Lua runtime at two levels: the memory under the interpreter and the data that
 * passes through it. The heap is a fixed pool with free lists by block size; when it runs out,
 * blocks come from the main pool and a reset is requested, and the end of the outermost delivery
 * puts the pool back to its snapshot. Chunk loading, protected calls and event names are checked
 * on the same runtime. LuaTableFormTest adds the byte form of tables, measured first, then
 * written, then read back.
 */
#include "gameplay/lua_runtime.h"

#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "data/compressed_container.h"
#include "events/event_registry.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class LuaRuntimeTest : public testing::Test
{
  protected:
    void SetUp() override { Start(); }
    void TearDown() override { LuaRuntime::Shutdown(); }

    // SetUp has already made a runtime, so a test that calls Start again, for a smaller pool or a
    // fresh one, must have the old one shut down first. R and L are read again because the old
    // pointers die with it.
    void Start(int poolSize = LuaRuntime::kDefaultPoolSize)
    {
        LuaRuntime::Shutdown();
        LuaRuntime::Init(poolSize);
        ASSERT_TRUE(LuaRuntime::Exists());
        R = LuaRuntime::Get();
        L = R->GetState();
        ASSERT_NE(L, nullptr);
    }

    bool Run(const char *name)
    {
        std::vector<uint8_t> chunk = testsupport::LuaChunk(name);
        return R->RunChunk(chunk.data(), chunk.size(), name);
    }

    bool InPool(const void *block) const
    {
        const unsigned char *at = static_cast<const unsigned char *>(block);
        const unsigned char *pool = static_cast<const unsigned char *>(R->GetPoolBlock());
        return at >= pool && at < pool + R->GetPoolSize();
    }

    // A raw read, because an ordinary read of a missing global can bind an event name and store
    // it, which would change the very thing being asked.
    bool GlobalIsNil(const char *name)
    {
        lua_pushstring(L, name);
        lua_rawget(L, LUA_GLOBALSINDEX);
        const bool isNil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return isNil;
    }

    LuaRuntime *R = nullptr;
    lua_State *L = nullptr;
};

TEST_F(LuaRuntimeTest, SmallBlocksComeBackThroughTheirUnitList)
{
    void *a = R->Alloc(120); // 15 units
    // Sizes are rounded up to units of eight bytes: 113 to 120 bytes all make 15 units, 121 makes
    // 16. Free is told the size so that the block goes back to the list of its unit count.
    R->Free(a, 120);
    void *other = R->Alloc(121); // 16 units: not from the 15-unit list
    EXPECT_NE(other, a);
    EXPECT_EQ(R->Alloc(113), a); // 113 bytes are 15 units too
}

TEST_F(LuaRuntimeTest, LargeBlocksComeBackOnlyForTheSameUnitCount)
{
    void *b = R->Alloc(121); // 16 units
    R->Free(b, 121);
    const int used = R->GetPoolUsed();
    void *smaller = R->Alloc(120);
    void *larger = R->Alloc(129);
    EXPECT_NE(smaller, b);
    EXPECT_NE(larger, b);
    // The two requests take 15 * 8 = 120 and 17 * 8 = 136 bytes, 256 in all, out of unused pool,
    // without touching the free 16-unit block.
    EXPECT_EQ(R->GetPoolUsed(), used + 15 * 8 + 17 * 8);
    EXPECT_EQ(R->Alloc(128), b);
    EXPECT_NE(R->Alloc(128), b); // the list is empty again
}

TEST_F(LuaRuntimeTest, ResetIsRequestedWithinTheMarginOfThePoolsEnd)
{
    struct Case
    {
        int extra;
        bool reset;
    } cases[] = {{0, false}, {1, true}};
    for (const Case &c : cases)
    {
        Start();
        // With extra 0 exactly kResetMargin bytes stay free, which is still enough. One byte more
        // takes another whole unit and leaves less than the margin, so a reset is requested
        // although the block itself still fits.
        const int exact = R->GetPoolSize() - LuaRuntime::kResetMargin - R->GetPoolUsed();
        void *block = R->Alloc(exact + c.extra);
        EXPECT_TRUE(InPool(block)) << c.extra;
        EXPECT_EQ(R->NeedsHeapReset(), c.reset) << c.extra;
        EXPECT_EQ(R->GetEmergencyBlockCount(), 0);
    }
}

TEST_F(LuaRuntimeTest, AnExhaustedPoolLendsFromTheMainPoolAndRequestsAReset)
{
    const int used = R->GetPoolUsed();
    void *block = R->Alloc(R->GetPoolSize());
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(InPool(block));
    EXPECT_EQ(bGetMallocPool(block), MAIN_MEMORY_POOL);
    EXPECT_EQ(R->GetEmergencyBlockCount(), 1);
    EXPECT_TRUE(R->NeedsHeapReset());
    EXPECT_EQ(R->GetPoolUsed(), used);
    R->Free(block, R->GetPoolSize());
    EXPECT_EQ(R->GetEmergencyBlockCount(), 0);
}

TEST_F(LuaRuntimeTest, NoSnapshotWhileEmergencyBlocksExist)
{
    void *block = R->Alloc(R->GetPoolSize());
    // A snapshot copies the used part of the pool alone. A block lent from the main pool would be
    // missing from it, so none may be out when it is taken.
    EXPECT_FALSE(R->TakeResetSnapshot());
    EXPECT_FALSE(R->HasSnapshot());
    R->Free(block, R->GetPoolSize());
    EXPECT_TRUE(R->TakeResetSnapshot());
}

void CountFlush(void *context)
{
    ++*static_cast<int *>(context);
}

TEST_F(LuaRuntimeTest, TheLastDeliveryOutPutsTheHeapBackToItsSnapshot)
{
    ASSERT_TRUE(R->TakeResetSnapshot());
    int flushes = 0;
    R->SetFlushScriptsHook(&CountFlush, &flushes);
    const int snapshotUsed = R->GetPoolUsed();
    EXPECT_TRUE(R->IsSnapshotCompressed());
    EXPECT_LT(R->GetSnapshotStoredSize(), R->GetSnapshotSize());

    ASSERT_TRUE(Run("globals"));
    EXPECT_FALSE(GlobalIsNil("Marker"));
    // Two deliveries are open, as when a script handler's message sets off another. The reset may
    // not run at the inner end, because the outer delivery still uses the heap that it would
    // rewind.
    R->BeginDelivery();
    R->BeginDelivery();
    void *block = R->Alloc(R->GetPoolSize()); // overflow: a reset is due
    ASSERT_NE(block, nullptr);
    R->EndDelivery();
    EXPECT_TRUE(R->NeedsHeapReset()); // a delivery is still open
    EXPECT_FALSE(GlobalIsNil("Marker"));
    EXPECT_EQ(flushes, 0);
    R->EndDelivery();

    EXPECT_FALSE(R->NeedsHeapReset());
    EXPECT_EQ(flushes, 1);
    // The emergency block was never freed by the test; the reset takes it back, and block must not
    // be used after this.
    EXPECT_EQ(R->GetEmergencyBlockCount(), 0);
    EXPECT_EQ(R->GetPoolUsed(), snapshotUsed);
    EXPECT_TRUE(GlobalIsNil("Marker"));
    // The state works on after the reset.
    ASSERT_TRUE(Run("globals"));
    EXPECT_FALSE(GlobalIsNil("Marker"));
}

TEST_F(LuaRuntimeTest, ASnapshotTooLargeForThePoolsTailIsCompressedElsewhere)
{
    // Fill the pool past a third: the tail cannot hold twice the used part.
    std::vector<void *> blocks;
    while (R->GetPoolUsed() < R->GetPoolSize() / 2)
        blocks.push_back(R->Alloc(1000));
    lua_pushstring(L, "kept");
    lua_setglobal(L, "Kept");
    std::vector<unsigned char> before(static_cast<const unsigned char *>(R->GetPoolBlock()),
                                      static_cast<const unsigned char *>(R->GetPoolBlock()) + R->GetPoolUsed());
    ASSERT_TRUE(R->TakeResetSnapshot());
    EXPECT_TRUE(R->IsSnapshotCompressed());
    EXPECT_EQ(R->GetSnapshotSize(), static_cast<int>(before.size()));

    lua_pushstring(L, "later");
    lua_setglobal(L, "Kept");
    R->ResetHeap();
    // The bytes go back to the same addresses, so L and pointers within the heap stay valid and
    // need no adjusting.
    EXPECT_EQ(memcmp(R->GetPoolBlock(), before.data(), before.size()), 0);
    lua_getglobal(L, "Kept");
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_pop(L, 1);
}

TEST_F(LuaRuntimeTest, WithoutScratchRoomTheSnapshotIsStoredPlainly)
{
    Start(0x10000);
    while (R->GetPoolUsed() < R->GetPoolSize() / 2)
        R->Alloc(1000);
    const int used = R->GetPoolUsed();
    const int scratch = int(LZGetMaxCompressedSize(unsigned(used)));
    // Take the main pool's large free blocks until none holds the scratch, leaving room for a
    // plain copy.
    std::vector<void *> taken;
    // Each pass takes all but used + 4096 bytes of the largest free block. What remains holds a
    // plain copy but not the worst-case compression scratch, and the loop ends once no block
    // reaches that size. It relies on the scratch size being above used + 4096.
    while (bLargestMalloc(MAIN_MEMORY_POOL) >= scratch)
    {
        void *block = bMalloc(bLargestMalloc(MAIN_MEMORY_POOL) - (used + 4096), MAIN_MEMORY_POOL);
        ASSERT_NE(block, nullptr);
        taken.push_back(block);
    }
    ASSERT_GE(bLargestMalloc(MAIN_MEMORY_POOL), used + 1024);
    // The result is kept until the blocks are returned: a failing ASSERT leaves the function at
    // once and would leave the main pool drained for later tests.
    const bool snapshot = R->TakeResetSnapshot();
    for (void *block : taken)
        bFree(block);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(R->IsSnapshotCompressed());
    EXPECT_EQ(R->GetSnapshotStoredSize(), used);

    lua_pushboolean(L, 1);
    lua_setglobal(L, "Later");
    R->ResetHeap();
    EXPECT_EQ(R->GetPoolUsed(), used);
    EXPECT_TRUE(GlobalIsNil("Later"));
}

TEST_F(LuaRuntimeTest, AChunkInSourceFormIsRefused)
{
    const char source[] = "Marker = 1";
    EXPECT_FALSE(R->LoadChunk(source, sizeof(source) - 1, "source"));
    EXPECT_FALSE(R->RunChunk(source, sizeof(source) - 1, "source"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(GlobalIsNil("Marker"));
    // A damaged precompiled chunk is refused by the interpreter, also without a trace.
    std::vector<uint8_t> chunk = testsupport::LuaChunk("globals");
    chunk.resize(chunk.size() / 2);
    EXPECT_FALSE(R->LoadChunk(chunk.data(), chunk.size(), "half"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRuntimeTest, ACompressedChunkExpandsToTheChunkAndRuns)
{
    const std::vector<uint8_t> plain = testsupport::LuaChunk("globals");
    const std::vector<uint8_t> container = testsupport::LuaChunkCompressed("globals");
    LZHeader header;
    ASSERT_TRUE(LZReadHeader(container.data(), unsigned(container.size()), &header));
    ASSERT_EQ(header.UncompressedSize, plain.size());
    std::vector<uint8_t> expanded(plain.size());
    ASSERT_EQ(LZDecompress(container.data(), unsigned(container.size()), expanded.data(), unsigned(expanded.size())),
              int(plain.size()));
    EXPECT_EQ(expanded, plain);
    EXPECT_FALSE(R->LoadChunk(container.data(), container.size(), "container")) << "not a chunk until expanded";
    ASSERT_TRUE(R->RunChunk(expanded.data(), expanded.size(), "globals"));
    EXPECT_FALSE(GlobalIsNil("Marker"));
}

TEST_F(LuaRuntimeTest, AScriptErrorIsDroppedWithItsCall)
{
    ASSERT_TRUE(Run("errors"));
    lua_pushinteger(L, 7); // the caller's own slot
    lua_getglobal(L, "Broken");
    lua_pushinteger(L, 1);
    // One argument, one result expected. On failure the function, its argument and the error
    // message are all gone from the stack, and no nil stands in for the result, so just the
    // caller's 7 remains.
    EXPECT_FALSE(LuaRuntime::ProtectedCall(L, 1, 1, "Broken"));
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 7);
    // The state runs the next call as usual.
    ASSERT_TRUE(Run("globals"));
}

TEST_F(LuaRuntimeTest, EventNamesResolveToTheirBindingOnce)
{
    const EventLuaBinding binding = RegisterEvent::GetLuaBinding(stringhash32("EShowSMS"));
    ASSERT_NE(binding, nullptr);
    ASSERT_TRUE(Run("events"));
    EXPECT_TRUE(GlobalIsNil("EShowSMS"));
    lua_getglobal(L, "ReadEvents");
    ASSERT_TRUE(LuaRuntime::ProtectedCall(L, 0, 4, "ReadEvents"));
    EXPECT_EQ(lua_tocfunction(L, 1), binding);
    EXPECT_EQ(lua_tocfunction(L, 2), binding);
    EXPECT_TRUE(lua_isnil(L, 3)); // Foo
    EXPECT_TRUE(lua_isnil(L, 4)); // Accelerate: no leading 'E'
    lua_settop(L, 0);
    lua_pushstring(L, "EShowSMS");
    // A raw read bypasses the lookup, so finding the binding here means the first read stored it
    // as a global.
    lua_rawget(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(lua_tocfunction(L, -1), binding); // now an ordinary global
    lua_pop(L, 1);
    EXPECT_TRUE(GlobalIsNil("EAccelerateNotAnEvent"));
}

int BoundStandIn(lua_State *)
{
    return 0;
}

// The heap as the gameplay activity leaves it before the snapshot: about as many bound closures
// (one light-userdata upvalue each) in as many global tables as the scripts' bindings make, and
// the metatables. It must leave the reset margin free with room for scripts to run.
TEST_F(LuaRuntimeTest, TheBindingsFitThePoolWithRoomToRun)
{
    const int tables = 16, perTable = 10;
    for (int t = 0; t < tables; ++t)
    {
        lua_newtable(L);
        for (int f = 0; f < perTable; ++f)
        {
            // 16 tables with 10 closures each make 160 closures. Lua interns strings, so the ten
            // names are stored once and shared by all tables.
            const std::string name = "BoundFunctionNumber" + std::to_string(f);
            lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(0x1000 + f)));
            lua_pushcclosure(L, &BoundStandIn, 1);
            lua_setfield(L, -2, name.c_str());
        }
        lua_setglobal(L, ("BoundTable" + std::to_string(t)).c_str());
    }
    for (const char *name : {"GRuntimeInstance", "LuaAttribArrayInfo", "GRaceStatus", "ISimable"})
    {
        luaL_newmetatable(L, name);
        for (const char *field : {"__index", "__newindex", "__eq"})
        {
            lua_pushcfunction(L, &BoundStandIn);
            lua_setfield(L, -2, field);
        }
        lua_pop(L, 1);
    }
    ASSERT_TRUE(R->TakeResetSnapshot());
    const int used = R->GetPoolUsed();
    RecordProperty("heap_used_at_snapshot", used);
    RecordProperty("snapshot_stored", R->GetSnapshotStoredSize());
    EXPECT_FALSE(R->NeedsHeapReset());
    // A quarter of the pool is more than the state and the bindings need on this host.
    EXPECT_LT(used, R->GetPoolSize() / 4);
    EXPECT_LT(R->GetSnapshotStoredSize(), used);
}

// Serialised tables.
class LuaTableFormTest : public LuaRuntimeTest
{
  protected:
    // With a null buffer the first call only measures; the second writes, and both must report the
    // same size. The table is left on the stack.
    std::vector<unsigned char> Serialize(bool userdataAllowed)
    {
        const int top = lua_gettop(L);
        const int size = LuaRuntime::SerializeTable(L, nullptr, 0, userdataAllowed);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        EXPECT_EQ(LuaRuntime::SerializeTable(L, bytes.data(), size, userdataAllowed), size);
        EXPECT_EQ(lua_gettop(L), top);
        return bytes;
    }
    // A table {[true] = value} with the value at the top, popped.
    std::vector<unsigned char> OneEntry(bool userdataAllowed = false)
    {
        lua_newtable(L);
        lua_pushboolean(L, 1);
        // After the table and the key are pushed the value lies at -3. It is copied because
        // lua_rawset consumes its key and value; the pop of 2 below then removes the table and the
        // original value.
        lua_pushvalue(L, -3);
        lua_rawset(L, -3);
        std::vector<unsigned char> bytes = Serialize(userdataAllowed);
        lua_pop(L, 2);
        return bytes;
    }
    // The table of the bytes at the top; fails the test when they are refused.
    void Load(const std::vector<unsigned char> &bytes, bool userdataAllowed = false)
    {
        const int top = lua_gettop(L);
        ASSERT_EQ(LuaRuntime::DeserializeTable(L, bytes.data(), int(bytes.size()), userdataAllowed),
                  int(bytes.size()));
        ASSERT_EQ(lua_gettop(L), top + 1);
        ASSERT_TRUE(lua_istable(L, -1));
    }
    void Field(const char *key) { lua_getfield(L, -1, key); }
};

TEST_F(LuaTableFormTest, SmallWholeNumbersTakeOneByte)
{
    // A whole number from -128 to 127 takes an item byte and one more byte; the other values take
    // an item byte and a four-byte float. So 127 gives 1 + 2 + 1 = 4 bytes and 128 gives 1 + 5 + 1
    // = 7.
    struct Case
    {
        double value;
        size_t itemBytes;
    } cases[] = {{127, 2}, {-128, 2}, {0, 2}, {128, 5}, {0.5, 5}, {-129, 5}, {100000.25, 5}};
    for (const Case &c : cases)
    {
        lua_pushnumber(L, c.value);
        std::vector<unsigned char> bytes = OneEntry();
        // The key item (a boolean, one byte), the value item, the end byte.
        EXPECT_EQ(bytes.size(), 1 + c.itemBytes + 1) << c.value;
        Load(bytes);
        lua_pushboolean(L, 1);
        lua_rawget(L, -2);
        EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(static_cast<float>(c.value))) << c.value;
        lua_pop(L, 2);
    }
}

TEST_F(LuaTableFormTest, NumbersGoThroughSinglePrecisionInTheConsolesByteOrder)
{
    lua_pushnumber(L, 0.1);
    std::vector<unsigned char> bytes = OneEntry();
    ASSERT_EQ(bytes.size(), 7u);
    EXPECT_EQ(bytes[1], 0x31); // number, long form, value
    // 0.1 as a float is 0x3DCCCCCD, and the most significant byte comes first. A host that stores
    // the low byte first has to swap when writing.
    const unsigned char expected[4] = {0x3D, 0xCC, 0xCC, 0xCD};
    EXPECT_EQ(memcmp(&bytes[2], expected, 4), 0);
}

TEST_F(LuaTableFormTest, IdentifierKeysArePackedForPersistentActivitiesOnly)
{
    unsigned char ab[2];
    ASSERT_EQ(LuaRuntime::PackIdentifier("ab", ab), 2);
    EXPECT_EQ(ab[0], 0x41);
    EXPECT_EQ(ab[1], 0x00);
    EXPECT_EQ(LuaRuntime::PackIdentifier("lap2", nullptr), 0);

    // Plain keys take one byte more than their letters, so raceTime needs 9 and lapCount2 needs
    // 10. Packing is used only when it is shorter and userdata are not allowed: raceTime then
    // needs 7, and the whole block is 1 + 7 + 1 + 1 = 10 bytes for key item, key, boolean and end.
    struct Case
    {
        const char *key;
        bool userdataAllowed;
        size_t keyPayload;
    } cases[] = {
        {"raceTime", false, 7}, // 8 letters, one capital: packed
        {"raceTime", true, 9},  // a session activity: plain
        {"lapCount2", false, 10},
        {"a", false, 2}, // packing would not be shorter
    };
    for (const Case &c : cases)
    {
        lua_newtable(L);
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, c.key);
        std::vector<unsigned char> bytes = Serialize(c.userdataAllowed);
        EXPECT_EQ(bytes.size(), 1 + c.keyPayload + 1 + 1) << c.key;
        Load(bytes, c.userdataAllowed);
        Field(c.key);
        EXPECT_TRUE(lua_toboolean(L, -1)) << c.key;
        lua_pop(L, 3);
    }
}

TEST_F(LuaTableFormTest, NestedTablesComeBackAndUnwritableValuesAreDropped)
{
    lua_newtable(L);
    lua_pushnumber(L, 3);
    lua_setfield(L, -2, "laps");
    lua_pushcfunction(L, &BoundStandIn);
    lua_setfield(L, -2, "callback");
    lua_newtable(L);
    lua_pushstring(L, "rival one");
    lua_setfield(L, -2, "name");
    lua_newtable(L);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "busted");
    lua_pushnumber(L, 0.25);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, -2, "inner");
    lua_setfield(L, -2, "rival");
    std::vector<unsigned char> bytes = Serialize(false);
    lua_pop(L, 1);

    Load(bytes);
    Field("laps");
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    lua_pop(L, 1);
    Field("callback");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    Field("rival");
    Field("name");
    EXPECT_STREQ(lua_tostring(L, -1), "rival one");
    lua_pop(L, 1);
    Field("inner");
    Field("busted");
    // The type is checked first, since lua_toboolean also gives 0 for nil and a lost entry would
    // look like false.
    EXPECT_TRUE(lua_isboolean(L, -1));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    lua_rawgeti(L, -1, 1);
    EXPECT_EQ(lua_tonumber(L, -1), 0.25);
    lua_settop(L, 0);
}

TEST_F(LuaTableFormTest, ANonTableIsAnEmptyTable)
{
    lua_pushnumber(L, 5);
    std::vector<unsigned char> bytes = Serialize(false);
    // One end byte and nothing else is an empty table, so a value of another type does not fail
    // but loses its content.
    ASSERT_EQ(bytes, std::vector<unsigned char>{0x00});
    lua_pop(L, 1);
    Load(bytes);
    lua_pushnil(L);
    EXPECT_EQ(lua_next(L, -2), 0);
    lua_settop(L, 0);
}

TEST_F(LuaTableFormTest, ATableInsideItselfIsLeftOutOfItsOwnForm)
{
    lua_newtable(L);
    lua_pushnumber(L, 1);
    lua_setfield(L, -2, "x");
    lua_newtable(L);
    // Makes a cycle through the child. A reference back to an enclosing table is left out, since
    // following it would never end; the child itself is kept, without its parent entry.
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "parent"); // t.child.parent = t
    lua_setfield(L, -2, "child");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "self");
    std::vector<unsigned char> bytes = Serialize(false);
    lua_pop(L, 1);
    Load(bytes);
    Field("x");
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    lua_pop(L, 1);
    Field("self");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    Field("child");
    ASSERT_TRUE(lua_istable(L, -1));
    Field("parent");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

TEST_F(LuaTableFormTest, UserdataKeepTheirBytesAndTheirRegisteredMetatable)
{
    luaL_newmetatable(L, "GRuntimeInstance");
    // Kept for an identity check: loading must attach this very metatable, found by its registered
    // name, not a copy.
    const void *metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    lua_newtable(L);
    void *block = lua_newuserdata(L, sizeof(void *));
    void *address = &block;
    memcpy(block, &address, sizeof(address));
    luaL_getmetatable(L, "GRuntimeInstance");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "instance");
    // 0x80001234 fits in 32 bits and is kept, with its top bit intact; 0x123456789 needs more, and
    // its entry is dropped.
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(0x80001234)));
    lua_setfield(L, -2, "light");
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(0x123456789ull)));
    lua_setfield(L, -2, "high"); // no game address lies there: not written

    EXPECT_EQ(Serialize(false), std::vector<unsigned char>{0x00}); // no userdata for a persistent activity
    std::vector<unsigned char> bytes = Serialize(true);
    lua_pop(L, 1);
    Load(bytes, true);
    Field("instance");
    ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_EQ(lua_objlen(L, -1), sizeof(void *));
    EXPECT_EQ(memcmp(lua_touserdata(L, -1), &address, sizeof(address)), 0);
    ASSERT_TRUE(lua_getmetatable(L, -1));
    EXPECT_EQ(lua_topointer(L, -1), metatable);
    lua_pop(L, 2);
    Field("light");
    EXPECT_EQ(lua_touserdata(L, -1), reinterpret_cast<void *>(uintptr_t(0x80001234)));
    lua_pop(L, 1);
    Field("high");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // Without userdata allowed the same block is refused.
    EXPECT_EQ(LuaRuntime::DeserializeTable(L, bytes.data(), int(bytes.size()), false), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTableFormTest, MalformedBlocksAreRefusedWithTheStackUnchanged)
{
    lua_newtable(L);
    lua_pushstring(L, "a name");
    lua_setfield(L, -2, "name1");
    std::vector<unsigned char> good = Serialize(false);
    lua_pop(L, 1);
    // Item byte, the key in 6 bytes, item byte, the value in 7 bytes, end byte: 16 in all. Two
    // truncated cases below cut this block, and the cut at 10 falls inside the value.
    ASSERT_EQ(good.size(), 1 + 6 + 1 + 7 + 1);

    std::vector<unsigned char> nested;
    for (int i = 0; i < LuaRuntime::kMaxTableDepth; ++i)
        nested.insert(nested.end(), {0x13, 0x51}); // [false] = {
    // Each opened table needs an end byte and so does the outermost one, hence one more end than
    // openings. The outer table counts towards the depth, which makes this block one level too
    // deep.
    nested.insert(nested.end(), LuaRuntime::kMaxTableDepth + 1, 0x00);

    const struct
    {
        const char *what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"no end byte", {0x13, 0x11}},
        {"string past the end", std::vector<unsigned char>(good.begin(), good.begin() + 10)},
        {"end byte cut off", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"long number cut short", {0x13, 0x31, 0x3F, 0x80}},
        {"short number missing", {0x13, 0x35}},
        {"NaN", {0x13, 0x31, 0x7F, 0xC0, 0x00, 0x00, 0x00}},
        {"end after a key", {0x13, 0x00}},
        {"value where a key is due", {0x11, 0x11, 0x00}},
        {"table as a key", {0x53, 0x00, 0x11, 0x00}},
        {"unknown type", {0x13, 0x61, 0x00}},
        {"packed string without its end code", {0x47, 0x41, 0x41}},
        {"userdata longer than the block", {0x13, 0x71, 0x20, 0x01, 0x02}},
        {"nested past the cap", nested},
    };
    lua_pushinteger(L, 7);
    for (const auto &c : cases)
    {
        // Userdata are allowed here so that the userdata case is refused for its length and not
        // for its type. Partly built tables must be cleared from the stack on refusal, leaving
        // just the 7.
        EXPECT_EQ(LuaRuntime::DeserializeTable(L, c.bytes.data(), int(c.bytes.size()), true), 0) << c.what;
        EXPECT_EQ(lua_gettop(L), 1) << c.what;
    }
    // One level less nests fine.
    std::vector<unsigned char> within(nested.begin() + 2, nested.end() - 1);
    // Dropping one opening pair and one end byte leaves kMaxTableDepth tables, counting the outer
    // one, which is still accepted. The result is the number of bytes read.
    EXPECT_EQ(LuaRuntime::DeserializeTable(L, within.data(), int(within.size()), false), int(within.size()));
    lua_settop(L, 0);
}

TEST_F(LuaTableFormTest, ATooSmallBufferWritesNothingPastIt)
{
    lua_newtable(L);
    lua_pushstring(L, "a long enough value");
    lua_setfield(L, -2, "key");
    std::vector<unsigned char> bytes(8, 0xEE);
    // Eight bytes are offered to the writer and the eight after them are a guard. The value alone
    // has 19 characters, so the table cannot fit; the result is 0, and the first eight bytes may
    // hold anything.
    bytes.resize(16, 0xAB);
    EXPECT_EQ(LuaRuntime::SerializeTable(L, bytes.data(), 8, false), 0);
    for (size_t i = 8; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0xAB);
    lua_pop(L, 1);
}
} // namespace
