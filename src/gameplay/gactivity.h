#pragma once
// The scripted state machines of gameplay. An activity (a race, a free-roam scenario, a mission
// step) owns states, found by their "templateref"; each state owns message handlers, found by
// their "stateref" and "handler_owner". While an activity runs, the post office hands it every
// script-visible message of the kinds its current state's handlers answer (one subscription per
// kind), and each handler whose filters pass runs its compiled chunk's global function with
// (activity, message table or nil, variables). States change only through the EChangeState event,
// so a change asked for inside a handler happens at the next drain. An activity's variables are
// one Lua table kept in the registry under its CollectionName; it leaves the heap into the
// manager's object-state blocks (SerializeVars) before every heap reset and comes back on next
// use. Chunks and filter records are vault data and are never written: a filter's resolved query
// and its working parameters live beside the handler. All three live in memory only. Main thread
// only.
#include "base/string_hash.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/lua_post_office.h"
#include "events/query.h"

#include <cstdint>
#include <map>
#include <vector>

struct lua_State;
class GHandler;

class GState : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_State;
    explicit GState(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }

    // The state's "Name", or null.
    const char *GetName() const;
    // A state named "done" ends its activity: it saves no variables.
    bool IsTerminalState() const;
};

class GActivity : public GRuntimeInstance, public ILuaMessageSubscriber
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Activity;

    // The head of an activity's object-state block, big-endian as the console's save holds it;
    // the serialised variable table follows it directly.
    struct SerializedHeader
    {
        static constexpr unsigned int kBytes = 8;
        enum Flags : uint16_t
        {
            kFlag_Running = 1,
            kFlag_Terminal = 2,
        };

        uint32_t mStateNameHash = 0; // stringhash32 of the current state's Name; 0 for none or ""
        uint16_t mFlags = 0;
        uint16_t mTableBytes = 0; // of the serialised table behind the header; 0 when none

        void Write(unsigned char *out) const;
        void Read(const unsigned char *in);
    };

    // Restores a saved current state and variables when the activity's object-state block exists.
    explicit GActivity(uint32_t collectionKey);
    // Persistent variables are saved first; every subscription goes.
    ~GActivity() override;
    GameplayObjType GetType() const override { return kType; }

    // The activity's CollectionName ("" when it has none); also the key of its variable table.
    const char *GetActivityName() const;

    // Runs in the kept state, or posts the change to the state named "initial".
    void Run();
    // Stops hearing messages; the current state and the variables stay.
    void Suspend();
    // Suspends and forgets the state, the variables and the object-state block.
    void Reset();
    // MStateExit under the old state's handlers, then MStateEnter under the new one's; entering
    // the current state sends neither.
    void EnterState(GState *state);
    GState *GetStateByName(const char *name) const;
    bool GetIsRunning() const { return mRunning; }
    bool IsRunning() const { return mRunning; }
    GState *GetCurrentState() const { return mCurrentState; }
    GState *GetRegisteredHandlersState() const { return mRegisteredHandlersState; }
    bool GetVarsInLuaVM() const { return mVarsInLuaVM; }

    void GatherStatesAndHandlers();
    // Handlers of the state in ring order; appended to handlers when it is not null.
    unsigned int StoreHandlers(const GState *state, std::vector<GHandler *> *handlers) const;
    bool CollectionIsStateForActivity(const GState *state) const;
    bool CollectionIsHandlerForState(const GState *state, const GHandler *handler) const;
    // The gathered handlers of a state; null when the state is not gathered.
    const std::vector<GHandler *> *GetStateHandlers(const GState *state) const;

    void RegisterMessageHandlers(GState *state);
    void UnregisterMessageHandlers();
    // One activation reference more (on) or less on every trigger the instance connects to, and
    // the same for its existing children.
    void ActivateReferencedTriggers(bool on, GRuntimeInstance *instance, int depth = 0);

    // A message to this activity alone, with no message record and no table.
    void HandleLocalMessage(UCrc32 kind);
    void HandleMessage(LuaMessageDeliveryInfo &delivery) override;
    const GRuntimeInstance *GetSubscriberInstance() const override { return this; }

    // Leaves the variable table on the stack, made empty when none exists.
    void PushActivityVars(lua_State *L);
    void ClearActivityVars(lua_State *L);
    // Pushes the activity's userdata and its variable table and binds ChangeState to it.
    void BuildActivityTables(lua_State *L);
    void SerializeVars(bool clear);
    void DeserializeVars();

    // The Lua function ChangeState: one state name; returns nothing.
    static int ChangeStateFromScript(lua_State *L);
    // The runtime's flush hook: every activity's variables leave the heap and every handler
    // forgets its chunk, before the heap is put back.
    static void FlushScripts(void *context);

  private:
    bool IsPersistent() const;
    void PostChangeState(const GState *state) const;

    GState *mCurrentState = nullptr;
    GState *mRegisteredHandlersState = nullptr;
    // Ordered by the state's identity.
    std::map<GState *, std::vector<GHandler *>> mStateHandlers;
    bool mRunning = false;
    bool mVarsInLuaVM = false;
};

// The chunk a handler's "bytecode" blob holds: the blob itself, or its compressed container
// expanded into this object (on the caller's stack) when it is at most kStackChunkBytes, else into
// a block freed with it. The container's sizes are checked against the blob; a damaged one gives
// no chunk, with a report naming the owner.
class GHandlerChunk
{
  public:
    static constexpr unsigned int kStackChunkBytes = 4096;

    GHandlerChunk(const unsigned char *blob, unsigned int size, const char *owner);
    ~GHandlerChunk();
    GHandlerChunk(const GHandlerChunk &) = delete;
    GHandlerChunk &operator=(const GHandlerChunk &) = delete;

    const unsigned char *GetData() const { return mData; }
    unsigned int GetSize() const { return mSize; }
    bool IsAllocated() const { return mAllocated != nullptr; }

  private:
    const unsigned char *mData = nullptr;
    unsigned int mSize = 0;
    unsigned char *mAllocated = nullptr;
    unsigned char mOnStack[kStackChunkBytes];
};

class GHandler : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Handler;

    // A filter record resolved on first use: its query function and a copy of the query's
    // static data (query id first) that the message's field is copied into.
    struct ResolvedFilter
    {
        bool mResolved = false;
        Query::InvokeFunction mFunction = nullptr;
        std::vector<unsigned char> mStaticData;
    };

    explicit GHandler(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    ~GHandler() override;
    GameplayObjType GetType() const override { return kType; }

    // The kind of message the handler answers ("message_id").
    UCrc32 GetMessageKind() const;
    // The handler's CollectionName ("" when it has none): its Lua function's name.
    const char *GetHandlerName() const;
    bool IsAttached() const { return mAttached; }
    // Whether the last Attach expanded its chunk into an allocated block (not on the stack).
    bool LastChunkWasAllocated() const { return mLastChunkAllocated; }

    // Runs the chunk once per heap: a chunk that does not load is tried again next time.
    void Attach(lua_State *L);
    void Detach(lua_State *L);
    void NotifyBytecodeFlushed() { mAttached = false; }
    bool MessagePassesFilters(LuaMessageDeliveryInfo &delivery);
    // One filter record of size bytes for the delivery: false for a record too short, or whose
    // field lies outside the message or the query's parameters.
    static bool RunFilter(const unsigned char *record, unsigned int size, ResolvedFilter &filter,
                          LuaMessageDeliveryInfo &delivery);
    // Calls the function with the activity userdata and variables at tablesAt and tablesAt + 1.
    void HandleMessage(LuaMessageDeliveryInfo &delivery, int tablesAt);

  private:
    void ExecuteScriptedHandler(LuaMessageDeliveryInfo &delivery, int tablesAt);

    bool mAttached = false;
    bool mLastChunkAllocated = false;
    std::map<const unsigned char *, ResolvedFilter> mResolvedFilters;
};
