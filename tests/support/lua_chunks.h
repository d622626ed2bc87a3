#pragma once
// The tests' scripts (tests/<folder>/lua/NAME.lua), compiled by luac5.1 at build time, by NAME:
// as luac wrote them, or in the compressed container that a handler's "bytecode" attribute may
// hold. An unknown name fails the calling test and gives an empty chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct LuaChunkEntry
{
    const char *mName;
    const unsigned char *mBytes;
    size_t mSize;
};
// The generated table, ended by an entry with a null name.
extern const LuaChunkEntry kLuaChunkEntries[];

std::vector<uint8_t> LuaChunk(const char *name);
// The chunk in the smallest container LZCompress makes of it.
std::vector<uint8_t> LuaChunkCompressed(const char *name);
} // namespace testsupport
