#include "gameplay/lua_runtime.h"

#include "support/lua_chunks.h"

#include <gtest/gtest.h>

#include <lua.h>

namespace
{
class LuaRuntimeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        LuaRuntime::Init();
        ASSERT_TRUE(LuaRuntime::Exists());
        L = LuaRuntime::Get()->GetState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override { LuaRuntime::Shutdown(); }

    bool Run(const char *name)
    {
        std::vector<uint8_t> chunk = testsupport::LuaChunk(name);
        return LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), name);
    }

    lua_State *L = nullptr;
};

TEST_F(LuaRuntimeTest, RunsAPrecompiledChunk)
{
    ASSERT_TRUE(Run("globals"));
    lua_getglobal(L, "Marker");
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}
} // namespace
