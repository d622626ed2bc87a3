#pragma once
// LuaRuntime: the one interpreter state of the gameplay scripts and all of its memory. Scripts are
// loaded in precompiled form only and the collector never runs: the heap is a fixed pool carved in
// 8-byte units, freed blocks go to exact-size lists and are never merged, and once the pool is
// nearly full the heap is put back to the snapshot taken after the bindings were made, at the end
// of the outermost delivery of messages to scripts. The runtime also owns the compact byte form in
// which activities' variables leave the heap (the object-state blocks the saves carry), and makes
// an undefined global named after an event resolve to the event's script binding. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct lua_State;

class LuaRuntime
{
  public:
    // The pool the gameplay activity gives the runtime. Interpreter objects on a 64-bit host are
    // about twice their size on the console, so the pool is four times the console's 64 KB: the
    // bindings and the attribute metatables then sit well below the reset margin.
    static constexpr int kDefaultPoolSize = 0x40000;
    // A reset is requested once fewer bytes than this remain in the pool.
    static constexpr int kResetMargin = 0x3000;
    // Deepest nesting of tables that the serialised form reads and writes.
    static constexpr int kMaxTableDepth = 32;
    // Longest identifier that fits in 128 packed bytes, and its terminator.
    static constexpr int kMaxUnpackedIdentifier = 204;

    static void Init(int poolSize = kDefaultPoolSize);
    static void Shutdown();
    static bool Exists() { return mObj != nullptr; }
    static LuaRuntime *Get() { return mObj; }
    lua_State *GetState() const { return mState; }

    // Pushes the function of a precompiled chunk. A chunk in source form, or one the interpreter
    // refuses, is reported with its name and pushes nothing.
    bool LoadChunk(const void *chunk, size_t size, const char *name);
    // Loads the chunk and runs it under ProtectedCall with no results.
    bool RunChunk(const void *chunk, size_t size, const char *name);
    // Calls the function that lies below its nargs arguments. On an error the message is reported
    // with what (the handler's or binding's name) and dropped: the function and its arguments are
    // gone and nothing stands in their place. True when the call returned its nresults.
    static bool ProtectedCall(lua_State *L, int nargs, int nresults, const char *what);

    // Every delivery of messages to scripts is bracketed by these; the last one out resets the
    // heap when a reset was requested.
    void BeginDelivery() { ++mMessagesBeingDelivered; }
    void EndDelivery();
    int GetDeliveryDepth() const { return mMessagesBeingDelivered; }
    bool NeedsHeapReset() const { return mNeedToResetHeap; }

    // The interpreter's allocation hook (a lua_Alloc; ud is the runtime).
    static void *LuaRealloc(void *ud, void *block, size_t oldSize, size_t newSize);
    void *Realloc(void *block, int oldSize, int newSize);
    void *Alloc(int size);
    void Free(void *block, int size);

    // False (and no snapshot) while emergency blocks exist: a heap put back to it would point at
    // blocks the reset frees.
    bool TakeResetSnapshot();
    void FreeResetSnapshot();
    // Does nothing while a delivery or a call is in progress, or without a snapshot.
    void ResetHeap();
    void FreeEmergencyAllocations();

    // Before the heap is put back: every activity writes its variables out of the heap and every
    // handler forgets its chunk (GActivity::FlushScripts, which the gameplay activity installs when
    // it sets the runtime up).
    using FlushScriptsHook = void (*)(void *context);
    void SetFlushScriptsHook(FlushScriptsHook hook, void *context);

    // The table at the top of the stack in the serialised form; with a null buffer only measures.
    // Returns the bytes written or needed, the end byte included; 0 when the buffer is too small.
    static int SerializeTable(lua_State *L, unsigned char *buffer, int capacity, bool userdataAllowed);
    // Pushes the table of a serialised block of size bytes and returns the bytes consumed, or
    // returns 0 with the stack unchanged for a malformed block.
    static int DeserializeTable(lua_State *L, const unsigned char *buffer, int size, bool userdataAllowed,
                                int maxDepth = kMaxTableDepth);
    // The packed byte count, 0 when the text cannot be packed; writes the bytes when buffer is
    // not null (it needs room for the count).
    static int PackIdentifier(const char *text, unsigned char *buffer);
    // Writes the text (output holds kMaxUnpackedIdentifier bytes) and returns the bytes consumed,
    // 0 when the codes run past size bytes or past the output.
    static int UnpackIdentifier(const unsigned char *bytes, int size, char *output);

    // The globals' "__index": an undefined global "E..." becomes the event's script binding.
    static int HandleGlobalIndex(lua_State *L);
    static int LuaPanic(lua_State *L);
    static void DumpStack(lua_State *L);

    int GetPoolSize() const { return mMemPoolSize; }
    int GetPoolUsed() const { return mMemPoolUsed; }
    const void *GetPoolBlock() const { return mMemPoolBlock; }
    int GetEmergencyBlockCount() const { return static_cast<int>(mEmergencyBlocks.size()); }
    bool HasSnapshot() const { return mHeapSnapshot != nullptr; }
    int GetSnapshotSize() const { return mHeapSnapshotSize; }
    int GetSnapshotStoredSize() const { return mHeapSnapshotStoredSize; }
    bool IsSnapshotCompressed() const { return mHeapSnapshotCompressed; }

  private:
    explicit LuaRuntime(int poolSize);
    ~LuaRuntime();
    LuaRuntime(const LuaRuntime &) = delete;
    LuaRuntime &operator=(const LuaRuntime &) = delete;
    void CreateState();
    bool InPool(const void *block) const;

    static LuaRuntime *mObj;

    lua_State *mState = nullptr;
    int mMemPoolSize = 0;
    int mMemPoolUsed = 0;
    unsigned char *mMemPoolBlock = nullptr;
    void *mSmallFreeBlockChain[16] = {};
    std::map<int, void *> mLargeFreeBlocks;
    std::vector<void *> mEmergencyBlocks;
    unsigned char *mHeapSnapshot = nullptr;
    int mHeapSnapshotSize = 0;
    int mHeapSnapshotStoredSize = 0;
    bool mHeapSnapshotCompressed = false;
    bool mNeedToResetHeap = false;
    int mMessagesBeingDelivered = 0;
    // Protected calls in progress: a delivery that ends inside a script (a binding that delivers
    // at once) leaves the heap alone.
    int mCallsInProgress = 0;
    FlushScriptsHook mFlushScripts = nullptr;
    void *mFlushScriptsContext = nullptr;
};
