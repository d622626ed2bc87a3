/*
 * Runs the Lua interpreter on a private heap that can be put back to an earlier state. Every
 * allocation of the interpreter comes through LuaRealloc, which serves it from free lists, then
 * from the unused end of the pool, then from the main memory pool as an emergency block. With the
 * collector stopped, a heap running low only sets a flag, and EndDelivery resets the heap once the
 * outermost delivery is over. The reset copies the snapshot back over the pool, so
 * TakeResetSnapshot must have succeeded before.
 */
#include "gameplay/lua_runtime.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "data/compressed_container.h"
#include "events/event_registry.h"
#include "host/os_report.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <climits>
#include <cstring>

// The heap never moves: the pool is taken once from memory pool 0 (below 4 GB, at a fixed address
// for the runtime's life) and the interpreter's objects, the state included, live in it. A
// snapshot of its bytes therefore restores in place: every pointer it holds into the pool is
// valid again, pointers out of it name C functions (the program links without PIE), the runtime
// itself or game objects, and none names an emergency block, as no snapshot is taken while one
// exists. A reset runs only when no script is running, so no C stack frame refers into the heap.

LuaRuntime *LuaRuntime::mObj = nullptr;

namespace
{
// Blocks are whole units, so even the smallest has room for the pointer that links it into a free
// list.
constexpr int kUnit = 8;

// Rounds up: 1 to 8 bytes are one unit, 9 bytes are (9 + 7) / 8 = 2.
int Units(int size)
{
    return (size + kUnit - 1) / kUnit;
}

// Links a freed block to the head of its list through its first word.
void *PopBlock(void *&head)
{
    void *block = head;
    memcpy(&head, block, sizeof(void *));
    return block;
}

// Overwrites the first bytes of the block, so its contents must be copied out before it is freed.
void PushBlock(void *&head, void *block)
{
    memcpy(block, &head, sizeof(void *));
    head = block;
}
} // namespace

void LuaRuntime::Init(int poolSize)
{
    if (mObj)
        return;
    mObj = new LuaRuntime(poolSize);
    mObj->CreateState();
}

void LuaRuntime::Shutdown()
{
    delete mObj;
    mObj = nullptr;
}

LuaRuntime::LuaRuntime(int poolSize)
{
    // Rounds down to whole units, so 1003 becomes 1000. Alloc's room check relies on this.
    mMemPoolSize = poolSize & ~(kUnit - 1);
    mMemPoolBlock = static_cast<unsigned char *>(bMalloc(mMemPoolSize, MAIN_MEMORY_POOL));
    if (mMemPoolBlock)
        memset(mMemPoolBlock, 0, mMemPoolSize);
    else
        mMemPoolSize = 0;
}

LuaRuntime::~LuaRuntime()
{
    // Closing the state frees its objects through LuaRealloc, so the pool and the emergency blocks
    // must still exist here.
    if (mState)
        lua_close(mState);
    mState = nullptr;
    FreeResetSnapshot();
    FreeEmergencyAllocations();
    if (mMemPoolBlock)
        bFree(mMemPoolBlock);
    mMemPoolBlock = nullptr;
}

void LuaRuntime::CreateState()
{
    mState = lua_newstate(&LuaRealloc, this);
    if (!mState)
        return;
    // No collector: objects leave the heap only through the reset.
    lua_gc(mState, LUA_GCSTOP, 0);
    lua_atpanic(mState, &LuaPanic);
    // Gives the table of globals a metatable, so that reading a global that is not set calls
    // HandleGlobalIndex.
    lua_newtable(mState);
    lua_pushcfunction(mState, &HandleGlobalIndex);
    lua_setfield(mState, -2, "__index");
    lua_setmetatable(mState, LUA_GLOBALSINDEX);
}

bool LuaRuntime::LoadChunk(const void *chunk, size_t size, const char *name)
{
    // The library keeps its parser: only the precompiled form may reach it.
    if (!chunk || size < sizeof(LUA_SIGNATURE) - 1 || memcmp(chunk, LUA_SIGNATURE, sizeof(LUA_SIGNATURE) - 1) != 0)
    {
        OSReport("Lua: chunk %s is not precompiled; refused\n", name ? name : "?");
        return false;
    }
    if (luaL_loadbuffer(mState, static_cast<const char *>(chunk), size, name) != 0)
    {
        const char *message = lua_tostring(mState, -1);
        OSReport("Lua: chunk %s does not load: %s\n", name ? name : "?", message ? message : "?");
        lua_pop(mState, 1);
        return false;
    }
    // The loaded function stays on the stack, where RunChunk's protected call with no arguments
    // expects it.
    return true;
}

bool LuaRuntime::RunChunk(const void *chunk, size_t size, const char *name)
{
    return LoadChunk(chunk, size, name) && ProtectedCall(mState, 0, 0, name);
}

bool LuaRuntime::ProtectedCall(lua_State *L, int nargs, int nresults, const char *what)
{
    // The stack height below the function: with 5 values and 2 arguments the function is at 3 and
    // base is 2.
    const int base = lua_gettop(L) - nargs - 1;
    if (nargs < 0 || base < 0)
    {
        OSReport("Lua: %s called without its function and arguments\n", what ? what : "call");
        return false;
    }
    // The count keeps ResetHeap from replacing the heap under a running script.
    LuaRuntime *runtime = mObj && mObj->mState == L ? mObj : nullptr;
    if (runtime)
        ++runtime->mCallsInProgress;
    const int status = lua_pcall(L, nargs, nresults, 0);
    if (runtime)
        --runtime->mCallsInProgress;
    if (status == 0)
        return true;
    const char *message = lua_tostring(L, -1);
    OSReport("Lua: %s failed: %s\n", what ? what : "call", message ? message : "(error without a message)");
    // Drops the error message. A failed call therefore leaves no results, even when nresults asked
    // for some.
    lua_settop(L, base);
    return false;
}

// If ResetHeap declines because a call is still in progress, the flag stays set and the end of a
// later delivery tries again.
void LuaRuntime::EndDelivery()
{
    --mMessagesBeingDelivered;
    if (mNeedToResetHeap && mMessagesBeingDelivered <= 0)
        ResetHeap();
}

void *LuaRuntime::LuaRealloc(void *ud, void *block, size_t oldSize, size_t newSize)
{
    // From here on sizes are ints; the limit keeps the conversion and the rounding up in Units
    // from overflowing.
    if (oldSize > INT_MAX / 2 || newSize > INT_MAX / 2)
        return nullptr;
    return static_cast<LuaRuntime *>(ud)->Realloc(block, static_cast<int>(oldSize), static_cast<int>(newSize));
}

// A resize to a size other than zero takes a new block and copies, even when shrinking. If no
// block can be had, the old one is left untouched and still belongs to the interpreter.
void *LuaRuntime::Realloc(void *block, int oldSize, int newSize)
{
    if (newSize == 0)
    {
        Free(block, oldSize);
        return nullptr;
    }
    void *fresh = Alloc(newSize);
    if (fresh && block)
    {
        memcpy(fresh, block, static_cast<size_t>(std::min(oldSize, newSize)));
        Free(block, oldSize);
    }
    return fresh;
}

// Free blocks are reused only for requests of the same number of units; they are neither split nor
// joined.
void *LuaRuntime::Alloc(int size)
{
    if (size <= 0)
        return nullptr;
    const int units = Units(size);
    // Sizes up to 15 units (120 bytes) have a list head in the array; 121 bytes make 16 units and
    // go to the map.
    if (units < 16)
    {
        if (mSmallFreeBlockChain[units])
            return PopBlock(mSmallFreeBlockChain[units]);
    }
    else
    {
        auto found = mLargeFreeBlocks.find(units);
        if (found != mLargeFreeBlocks.end())
        {
            void *block = PopBlock(found->second);
            // An emptied list leaves the map, so an entry found there has at least one block to
            // pop.
            if (!found->second)
                mLargeFreeBlocks.erase(found);
            return block;
        }
    }
    // The room left is a multiple of 8, so a size strictly below it still fits once rounded up:
    // with 16 bytes left, 15 is served as 16. A request for exactly 16 goes on to the emergency
    // path.
    if (size < mMemPoolSize - mMemPoolUsed)
    {
        void *block = mMemPoolBlock + mMemPoolUsed;
        mMemPoolUsed += units * kUnit;
        // Asks for the reset while some room remains, as it has to wait until the outermost
        // delivery ends.
        if (mMemPoolSize - mMemPoolUsed < kResetMargin)
            mNeedToResetHeap = true;
        return block;
    }
    mNeedToResetHeap = true;
    // The pool stops the program on a request it cannot serve; the interpreter raises its memory
    // error instead (a chunk from the vault may ask for any size).
    constexpr int kPoolMargin = 256;
    if (bLargestMalloc(MAIN_MEMORY_POOL | ALLOC_FLAG_TOP) < units * kUnit + kPoolMargin)
        return nullptr;
    void *block = bMalloc(units * kUnit, MAIN_MEMORY_POOL | ALLOC_FLAG_TOP);
    if (block)
        mEmergencyBlocks.push_back(block);
    return block;
}

bool LuaRuntime::InPool(const void *block) const
{
    const unsigned char *at = static_cast<const unsigned char *>(block);
    return mMemPoolBlock && at >= mMemPoolBlock && at < mMemPoolBlock + mMemPoolSize;
}

// Blocks carry no header, so size must be the one the block was requested with: it alone selects
// the free list. A block of 20 bytes has 3 units both here and in Alloc.
void LuaRuntime::Free(void *block, int size)
{
    if (!block || size <= 0)
        return;
    // Emergency blocks go straight back to the main memory pool and stay out of the free lists,
    // which hold blocks of the pool only.
    if (!InPool(block))
    {
        auto found = std::find(mEmergencyBlocks.begin(), mEmergencyBlocks.end(), block);
        if (found != mEmergencyBlocks.end())
        {
            bFree(block);
            mEmergencyBlocks.erase(found);
        }
        else
            OSReport("LuaRuntime: freeing a block that is not the heap's\n");
        return;
    }
    const int units = Units(size);
    if (units < 16)
        PushBlock(mSmallFreeBlockChain[units], block);
    else
        PushBlock(mLargeFreeBlocks[units], block);
}

bool LuaRuntime::TakeResetSnapshot()
{
    // The old snapshot goes first, so after a failure there is none and ResetHeap does nothing.
    FreeResetSnapshot();
    if (!mEmergencyBlocks.empty())
    {
        OSReport("LuaRuntime: no snapshot while the heap has overflowed its pool\n");
        return false;
    }
    const int used = mMemPoolUsed;
    const unsigned scratchSize = LZGetMaxCompressedSize(static_cast<unsigned>(used));
    unsigned char *scratch = nullptr;
    bool ownScratch = false;
    // Compresses into the unused end of the pool if it is large enough, which avoids a temporary
    // allocation.
    if (static_cast<unsigned>(mMemPoolSize - used) >= scratchSize)
        scratch = mMemPoolBlock + used;
    else if (bLargestMalloc(MAIN_MEMORY_POOL | ALLOC_FLAG_TOP) >= static_cast<int>(scratchSize))
    {
        scratch = static_cast<unsigned char *>(bMalloc(static_cast<int>(scratchSize), MAIN_MEMORY_POOL | ALLOC_FLAG_TOP));
        ownScratch = scratch != nullptr;
    }
    int stored = 0;
    if (scratch)
        stored = LZCompress(mMemPoolBlock, static_cast<unsigned>(used), scratch, scratchSize);
    mHeapSnapshotCompressed = stored > 0;
    // Without scratch memory, or when compression yields nothing, the used bytes are stored as
    // they are.
    if (!mHeapSnapshotCompressed)
        stored = used;
    mHeapSnapshot = static_cast<unsigned char *>(bMalloc(std::max(stored, 1), MAIN_MEMORY_POOL));
    if (mHeapSnapshot)
        memcpy(mHeapSnapshot, mHeapSnapshotCompressed ? scratch : mMemPoolBlock, static_cast<size_t>(stored));
    // Clears the compressed bytes out of the unused end of the pool, from which Alloc hands out
    // its next blocks.
    if (scratch && !ownScratch)
        memset(scratch, 0, scratchSize);
    if (ownScratch)
        bFree(scratch);
    if (!mHeapSnapshot)
    {
        mHeapSnapshotCompressed = false;
        return false;
    }
    // The used size is what the expanded data must come to and where allocation resumes; the
    // stored size is the length of the decompressor's input.
    mHeapSnapshotSize = used;
    mHeapSnapshotStoredSize = stored;
    return true;
}

void LuaRuntime::FreeResetSnapshot()
{
    if (mHeapSnapshot)
        bFree(mHeapSnapshot);
    mHeapSnapshot = nullptr;
    mHeapSnapshotSize = 0;
    mHeapSnapshotStoredSize = 0;
    mHeapSnapshotCompressed = false;
}

void LuaRuntime::SetFlushScriptsHook(FlushScriptsHook hook, void *context)
{
    mFlushScripts = hook;
    mFlushScriptsContext = context;
}

void LuaRuntime::ResetHeap()
{
    if (mMessagesBeingDelivered > 0 || mCallsInProgress > 0 || !mHeapSnapshot)
        return;
    // Runs before anything is overwritten, so the hook still finds the old heap intact.
    if (mFlushScripts)
        mFlushScripts(mFlushScriptsContext);
    FreeEmergencyAllocations();
    // The lists describe the heap being discarded; a block freed since the snapshot may be in use
    // again in the restored one. Blocks already free when the snapshot was taken lie below its
    // used size and are not handed out again after the reset.
    for (void *&head : mSmallFreeBlockChain)
        head = nullptr;
    mLargeFreeBlocks.clear();
    if (mHeapSnapshotCompressed)
    {
        const int expanded = LZDecompress(mHeapSnapshot, static_cast<unsigned>(mHeapSnapshotStoredSize), mMemPoolBlock,
                                          static_cast<unsigned>(mMemPoolSize));
        if (expanded != mHeapSnapshotSize)
            OSReport("LuaRuntime: the heap snapshot did not expand (%d)\n", expanded);
    }
    else
        memcpy(mMemPoolBlock, mHeapSnapshot, static_cast<size_t>(mHeapSnapshotSize));
    // Allocation resumes right behind the restored bytes, so what was allocated from the pool's
    // unused end since the snapshot is given up. mState stays valid, as the state is restored at
    // the same address.
    mMemPoolUsed = mHeapSnapshotSize;
    mNeedToResetHeap = false;
}

void LuaRuntime::FreeEmergencyAllocations()
{
    for (void *block : mEmergencyBlocks)
        bFree(block);
    mEmergencyBlocks.clear();
}

// Lua passes the table at 1 and the missing key at 2. Names starting with 'E' are looked up by
// hash as event bindings, so these functions need no registration up front; other keys read as
// nil.
int LuaRuntime::HandleGlobalIndex(lua_State *L)
{
    // Tests the exact type because lua_tostring would turn a number key into a string in place.
    if (lua_type(L, 2) == LUA_TSTRING)
    {
        const char *name = lua_tostring(L, 2);
        if (name[0] == 'E')
        {
            EventLuaBinding binding = RegisterEvent::GetLuaBinding(stringhash32(name));
            if (binding)
            {
                lua_pushcfunction(L, binding);
                lua_pushvalue(L, 2);
                lua_pushvalue(L, -2);
                // Stores the function under its name, so the next read finds it without coming
                // here. The raw set pops the copied key and function and leaves the first function
                // on top as the result. A heap reset drops entries made after the snapshot, and
                // the next read adds them again.
                lua_rawset(L, 1);
                return 1;
            }
        }
    }
    lua_pushnil(L);
    return 1;
}

int LuaRuntime::LuaPanic(lua_State *L)
{
    const char *message = lua_tostring(L, -1);
    OSReport("Lua: unprotected error: %s\n", message ? message : "?");
    // When the panic function returns, Lua ends the program, so the report above is the last
    // output from here.
    return 0;
}

// Prints each slot with its index from the bottom and from the top: the first of three values
// shows as 1/-3. It leaves the stack unchanged, as lua_tostring is used only on values that are
// already strings.
void LuaRuntime::DumpStack(lua_State *L)
{
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i)
    {
        char value[64];
        switch (lua_type(L, i))
        {
        case LUA_TBOOLEAN:
            bSNPrintf(value, sizeof(value), "%s", lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            bSNPrintf(value, sizeof(value), "%.2f", static_cast<double>(lua_tonumber(L, i)));
            break;
        case LUA_TSTRING:
            bSNPrintf(value, sizeof(value), "%s", lua_tostring(L, i));
            break;
        default:
            // Shows the low 32 bits of the address; a type without one, such as nil, prints as
            // zeros.
            bSNPrintf(value, sizeof(value), "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(lua_topointer(L, i))));
            break;
        }
        bReleasePrintf("%d/-%d %s %s\n", i, top - i + 1, lua_typename(L, lua_type(L, i)), value);
    }
}
