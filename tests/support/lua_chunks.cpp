/*
 * Finds a script by a linear search of the generated table and returns a copy of its bytes, plain
 * or packed.
 */
#include "support/lua_chunks.h"

#include "data/compressed_container.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testsupport
{
std::vector<uint8_t> LuaChunk(const char *name)
{
    for (const LuaChunkEntry *entry = kLuaChunkEntries; entry->mName; ++entry)
    {
        if (strcmp(entry->mName, name) == 0)
            return std::vector<uint8_t>(entry->mBytes, entry->mBytes + entry->mSize);
    }
    // Records the failure without stopping the test, so the caller still receives the empty chunk.
    ADD_FAILURE() << "no compiled test script named " << name;
    return {};
}

std::vector<uint8_t> LuaChunkCompressed(const char *name)
{
    std::vector<uint8_t> chunk = LuaChunk(name);
    std::vector<uint8_t> container(LZGetMaxCompressedSize(unsigned(chunk.size())));
    int size = LZCompress(chunk.data(), unsigned(chunk.size()), container.data(), unsigned(container.size()));
    // Cuts the worst-case buffer to the bytes written; zero or less leaves it empty.
    container.resize(size > 0 ? size_t(size) : 0);
    return container;
}
} // namespace testsupport
