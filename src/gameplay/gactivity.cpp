/*
 * Runs the state machines of gameplay activities and the Lua scripts that handle their messages.
 * An activity gathers its states and their handlers into a map, registers the current state's
 * handlers with the post office, and passes each delivered message through the handlers' filters
 * to their scripts. State changes are posted as events; EnterState then runs the exit handlers,
 * swaps the registration and runs the enter handlers. Script variables live in a Lua registry
 * table under the activity's name and move to and from an object-state block of the manager.
 * Registering, unregistering and finding a state all read the map, so it must be filled before
 * them and emptied after them.
 */
#include "gameplay/gactivity.h"

#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/compressed_container.h"
#include "data/disc_report.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_runtime.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

namespace
{
const uint32_t kNameKey = Attrib::StringToKey("Name");
const uint32_t kTemplateRefKey = Attrib::StringToKey("templateref");
const uint32_t kStateRefKey = Attrib::StringToKey("stateref");
const uint32_t kHandlerOwnerKey = Attrib::StringToKey("handler_owner");
const uint32_t kMessageIdKey = Attrib::StringToKey("message_id");
const uint32_t kCollectionNameKey = Attrib::StringToKey("CollectionName");
const uint32_t kBytecodeKey = Attrib::StringToKey("bytecode");
const uint32_t kFilterBlocksKey = Attrib::StringToKey("FilterBlocks");
const uint32_t kFilterModePassAllKey = Attrib::StringToKey("FilterModePassAll");
const uint32_t kPersistentKey = Attrib::StringToKey("Persistent");
const uint32_t kChildrenKey = Attrib::StringToKey("Children");

// Children chains deeper than this are taken as a loop in the data.
constexpr int kMaxChildDepth = 32;

// A filter record: source offset, destination offset, byte count, resolved flag, the query
// function's word, then the query's static data (its id first, then its parameters).
constexpr unsigned int kFilterQueryAt = 8;
// The query id must be there in full: 8 + 4 = 12 bytes. RunFilter relies on this when it takes 4
// off the static data's size, which would otherwise wrap.
constexpr unsigned int kFilterMinBytes = kFilterQueryAt + 4;
// The message's fields start behind its header.
constexpr unsigned int kMessageHeaderBytes = 16;

uint32_t ReadWord(const Attrib::Instance &instance, uint32_t key, unsigned int index = 0)
{
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(instance, key, index, 4));
}

const char *ReadText(const Attrib::Instance &instance, uint32_t key)
{
    const GManager *manager = GManager::Get();
    return manager ? manager->ReadVaultText(instance, key) : nullptr;
}

// Gives an empty string instead of null, so the result can go straight to strcmp and to a printf
// format.
const char *CollectionNameOf(const Attrib::Instance &instance)
{
    const char *name = ReadText(instance, kCollectionNameKey);
    return name ? name : "";
}

lua_State *RuntimeState()
{
    LuaRuntime *runtime = LuaRuntime::Get();
    return runtime ? runtime->GetState() : nullptr;
}

// 0 stands for "no state": SerializeVars writes it when there is no current state, and
// DeserializeVars then looks for none.
uint32_t NameHash(const char *name)
{
    return name && name[0] ? stringhash32(name) : 0u;
}

void PutBE16(unsigned char *out, uint16_t value)
{
    out[0] = static_cast<unsigned char>(value >> 8);
    out[1] = static_cast<unsigned char>(value);
}

// The saved form is most significant byte first whatever the machine: 0x12345678 is stored as 12
// 34 56 78.
void PutBE32(unsigned char *out, uint32_t value)
{
    PutBE16(out, static_cast<uint16_t>(value >> 16));
    PutBE16(out + 2, static_cast<uint16_t>(value));
}

uint16_t GetBE16(const unsigned char *in)
{
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

uint32_t GetBE32(const unsigned char *in)
{
    // The upper half is widened to unsigned before the shift, so a value of 0x8000 or more there
    // never lands in a signed int's sign bit.
    return (static_cast<uint32_t>(GetBE16(in)) << 16) | GetBE16(in + 2);
}
} // namespace

// --- GState ---

const char *GState::GetName() const
{
    return ReadText(*this, kNameKey);
}

// The name alone makes a state terminal. SerializeVars then saves the header without the variable
// table.
bool GState::IsTerminalState() const
{
    const char *name = GetName();
    return name && strcmp(name, "done") == 0;
}

// --- GActivity::SerializedHeader ---

void GActivity::SerializedHeader::Write(unsigned char *out) const
{
    // Four bytes of hash, two of flags, two of table length. Read must keep the same offsets, and
    // the 16-bit length is why a table over 65535 bytes is not saved.
    PutBE32(out, mStateNameHash);
    PutBE16(out + 4, mFlags);
    PutBE16(out + 6, mTableBytes);
}

void GActivity::SerializedHeader::Read(const unsigned char *in)
{
    mStateNameHash = GetBE32(in);
    mFlags = GetBE16(in + 4);
    mTableBytes = GetBE16(in + 6);
}

// --- GActivity ---

GActivity::GActivity(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType)
{
    // With a saved block for this collection, the activity comes back with its old state and
    // variables but is not started; Run does that.
    DeserializeVars();
}

GActivity::~GActivity()
{
    // The order matters: saving needs the current state's name, and unregistering needs the
    // handler map to know which message kinds to take back, so the map is emptied last.
    if (IsPersistent())
        SerializeVars(true);
    UnregisterMessageHandlers();
    mStateHandlers.clear();
}

bool GActivity::IsPersistent() const
{
    return ReadWord(*this, kPersistentKey) != 0;
}

const char *GActivity::GetActivityName() const
{
    return CollectionNameOf(*this);
}

// Works in two passes over the live objects: first the states that belong to this activity, then
// the handlers of each. The map is a snapshot, so objects created later are not in it until it is
// emptied and gathered again.
void GActivity::GatherStatesAndHandlers()
{
    mStateHandlers.clear();
    for (GObjectIterator<GState> it(kFlag_Valid); it.IsValid(); it.Advance())
    {
        // Indexing alone creates the entry, so a state without handlers is still in the map and
        // can be found by name and entered.
        if (CollectionIsStateForActivity(it.GetInstance()))
            mStateHandlers[it.GetInstance()];
    }
    for (auto &entry : mStateHandlers)
    {
        // The first call only counts, so the vector is allocated once at its final size before the
        // second call fills it.
        entry.second.reserve(StoreHandlers(entry.first, nullptr));
        StoreHandlers(entry.first, &entry.second);
    }
}

unsigned int GActivity::StoreHandlers(const GState *state, std::vector<GHandler *> *handlers) const
{
    unsigned int count = 0;
    for (GObjectIterator<GHandler> it(kFlag_Valid); it.IsValid(); it.Advance())
    {
        if (!CollectionIsHandlerForState(state, it.GetInstance()))
            continue;
        ++count;
        if (handlers)
            handlers->push_back(it.GetInstance());
    }
    return count;
}

// A state names a template and not an activity, so activities derived from the same template share
// its GState objects.
bool GActivity::CollectionIsStateForActivity(const GState *state) const
{
    return IsDerivedFromTemplate(ReadWord(*state, kTemplateRefKey));
}

// The handler must name this very state; after that its owner may match in three ways, tried in
// turn: this collection's key, a collection of the same name, or a template this activity derives
// from.
bool GActivity::CollectionIsHandlerForState(const GState *state, const GHandler *handler) const
{
    if (ReadWord(*handler, kStateRefKey) != state->GetCollection())
        return false;
    const uint32_t owner = ReadWord(*handler, kHandlerOwnerKey);
    if (owner == GetCollection())
        return true;
    const Attrib::Gen::gameplay ownerCollection(owner);
    const char *ownerName = CollectionNameOf(ownerCollection);
    // The check for an empty name keeps an owner without a name from matching an activity without
    // one.
    if (ownerName[0] != 0 && strcmp(ownerName, GetActivityName()) == 0)
        return true;
    return IsDerivedFromTemplate(owner);
}

// Null means the state is not in the map, as for any state after Suspend. The vector belongs to
// the map, so the pointer is dead once the map is cleared.
const std::vector<GHandler *> *GActivity::GetStateHandlers(const GState *state) const
{
    auto it = mStateHandlers.find(const_cast<GState *>(state));
    return it != mStateHandlers.end() ? &it->second : nullptr;
}

void GActivity::RegisterMessageHandlers(GState *state)
{
    // Entering again for the registered state does nothing, which keeps its handlers from being
    // registered twice.
    if (state == mRegisteredHandlersState)
        return;
    UnregisterMessageHandlers();
    if (const std::vector<GHandler *> *handlers = GetStateHandlers(state))
    {
        if (LuaPostOffice *office = LuaPostOffice::Get())
        {
            // One registration is made per handler, even when two handlers of the state share a
            // message kind. UnregisterMessageHandlers walks the same list, so the calls balance.
            for (GHandler *handler : *handlers)
                office->RegisterHandler(handler->GetMessageKind(), this);
        }
    }
    mRegisteredHandlersState = state;
}

void GActivity::UnregisterMessageHandlers()
{
    if (mRegisteredHandlersState == nullptr)
        return;
    // The kinds to take back come from the map. Were it cleared first, this would find nothing and
    // the post office would keep this activity registered.
    const std::vector<GHandler *> *handlers = GetStateHandlers(mRegisteredHandlersState);
    LuaPostOffice *office = LuaPostOffice::Get();
    if (handlers && office)
    {
        for (GHandler *handler : *handlers)
            office->UnregisterHandler(handler->GetMessageKind(), this);
    }
    mRegisteredHandlersState = nullptr;
}

// Adds or removes one activation reference on each trigger connected to the instance, then does
// the same for its children. Each pass with on set needs one matching pass with it clear; Run and
// Suspend ensure that through mRunning.
void GActivity::ActivateReferencedTriggers(bool on, GRuntimeInstance *instance, int depth)
{
    // The activity itself is depth 0, so levels 0 to 32 are walked and a call at depth 33 stops.
    // Without the limit, children that refer back to a parent would recurse without end.
    if (depth > kMaxChildDepth)
    {
        bReleasePrintf("GActivity %s: children nested past %d levels; the rest are left alone\n", GetActivityName(),
                 kMaxChildDepth);
        return;
    }
    for (unsigned int i = 0; i < instance->GetConnectionCount(); ++i)
    {
        GRuntimeInstance *target = instance->GetConnectionAt(i)->mInstance;
        if (target == nullptr || target->GetType() != kGameplayObjType_Trigger)
            continue;
        GTrigger *trigger = static_cast<GTrigger *>(target);
        if (on)
            trigger->AddActivationReference();
        else
            trigger->RemoveActivationReference();
    }
    const GManager *manager = GManager::Get();
    const unsigned int children = manager ? instance->Get(kChildrenKey).GetLength() : 0;
    for (unsigned int i = 0; i < children; ++i)
    {
        if (GRuntimeInstance *child = manager->FindInstance(ReadWord(*instance, kChildrenKey, i)))
            ActivateReferencedTriggers(on, child, depth + 1);
    }
}

void GActivity::Run()
{
    if (mRunning)
        return;
    // Empty on the first run and after Suspend. It has to be filled here, since both branches
    // below look their state up in it.
    if (mStateHandlers.empty())
        GatherStatesAndHandlers();
    mRunning = true;
    ActivateReferencedTriggers(true, this);
    // A state kept by Suspend or restored from a save resumes where it was, without its enter
    // handlers. Only an activity with no state is sent to "initial".
    if (mCurrentState)
        RegisterMessageHandlers(mCurrentState);
    else
        PostChangeState(GetStateByName("initial"));
}

// Stops message handling but keeps mCurrentState and the script variables, so a later Run carries
// on from the same state.
void GActivity::Suspend()
{
    if (!mRunning)
        return;
    mRunning = false;
    ActivateReferencedTriggers(false, this);
    UnregisterMessageHandlers();
    mStateHandlers.clear();
}

void GActivity::Reset()
{
    Suspend();
    if (lua_State *L = RuntimeState())
        ClearActivityVars(L);
    mVarsInLuaVM = false;
    // The saved block has to go as well, or the next DeserializeVars would bring back the
    // variables and the state that are being dropped here.
    if (GManager *manager = GManager::Get())
        manager->ClearObjectStateBlock(GetCollection());
    // With no current state, the next Run starts again from "initial".
    mCurrentState = nullptr;
}

// Searches the gathered map only, so it finds nothing while the map is empty. A null result is
// allowed: PostChangeState turns it into key 0.
GState *GActivity::GetStateByName(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto &entry : mStateHandlers)
    {
        const char *stateName = entry.first->GetName();
        if (stateName && strcmp(stateName, name) == 0)
            return entry.first;
    }
    return nullptr;
}

void GActivity::EnterState(GState *state)
{
    // Restored before the comparison below, because this may also set mCurrentState. If the
    // restored state is the one asked for, neither exit nor enter handlers run.
    if (!mVarsInLuaVM)
        DeserializeVars();
    if (state == mCurrentState)
        return;
    if (mCurrentState)
    {
        // Both are read before the exit handlers run, because afterwards the object may be gone
        // and could not be asked.
        const uint32_t key = GetCollection();
        const uint32_t destroyed = GetDestroyedCount();
        HandleLocalMessage(MStateExit::_GetKind());
        // An exit handler that loaded a vault may have destroyed this activity with its vault.
        if (!IsLive(this, kType, key, destroyed))
            return;
    }
    // Needed here for a null state too: RegisterMessageHandlers is then not called and would not
    // release the old registration.
    UnregisterMessageHandlers();
    // The exit handlers' delivery may have reset the heap and sent the variables out.
    if (!mVarsInLuaVM)
        DeserializeVars();
    // Set before the enter message is sent, because HandleMessage picks its handlers by
    // mCurrentState.
    mCurrentState = state;
    if (state)
    {
        RegisterMessageHandlers(state);
        HandleLocalMessage(MStateEnter::_GetKind());
    }
}

int GActivity::ChangeStateFromScript(lua_State *L)
{
    // The closure holds the activity's key, so a copy kept by a script past the activity's life
    // finds nothing instead of a freed object.
    const uint32_t key = static_cast<uint32_t>(lua_tonumber(L, lua_upvalueindex(1)));
    const GManager *manager = GManager::Get();
    GRuntimeInstance *instance = manager ? manager->FindInstance(key) : nullptr;
    if (instance == nullptr || instance->GetType() != kGameplayObjType_Activity)
        return 0;
    GActivity *activity = static_cast<GActivity *>(instance);
    // Tested by type and not by conversion, so a number passed by the script is not taken as a
    // name. Anything but a string gives null and posts a change to no state.
    const char *name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    activity->PostChangeState(activity->GetStateByName(name));
    return 0;
}

// Delivers an enter or exit message straight to this activity, without the post office. There is
// no message object, so filters copy no fields and judge by the parameters they already hold.
void GActivity::HandleLocalMessage(UCrc32 kind)
{
    LuaRuntime *runtime = LuaRuntime::Get();
    if (runtime == nullptr || runtime->GetState() == nullptr)
        return;
    lua_State *L = runtime->GetState();
    LuaMessageDeliveryInfo delivery(kind, nullptr, nullptr);
    runtime->BeginDelivery();
    delivery.SetLuaState(L);
    delivery.SetActivity(this);
    // The handlers may destroy this activity, so the lines after this call use only the delivery
    // and the runtime, no members.
    HandleMessage(delivery);
    if (delivery.IsTableBuilt())
        lua_settop(L, delivery.GetTableIndex() - 1);
    runtime->EndDelivery();
}

void GActivity::HandleMessage(LuaMessageDeliveryInfo &delivery)
{
    lua_State *L = delivery.GetLuaState();
    const std::vector<GHandler *> *current = mCurrentState ? GetStateHandlers(mCurrentState) : nullptr;
    if (L == nullptr || current == nullptr)
        return;
    // A handler may suspend its own activity, which empties the map: walk a copy. A handler may
    // also load a vault, destroying the objects of the one it evicts (handlers, this activity):
    // each handler is checked before it runs, and the walk ends when this activity has gone.
    struct Pending
    {
        GHandler *mHandler;
        uint32_t mKey;
    };
    std::vector<Pending> handlers;
    handlers.reserve(current->size());
    for (GHandler *handler : *current)
        handlers.push_back({handler, handler->GetCollection()});
    const uint32_t self = GetCollection();
    const uint32_t destroyed = GetDestroyedCount();
    // Lua stack indices start at 1, so 0 can mean that the activity's tables are not built yet.
    // They are built once, for the first handler that passes its filters, and shared by the rest.
    int tablesAt = 0;
    for (const Pending &pending : handlers)
    {
        GHandler *handler = pending.mHandler;
        if (!IsLive(handler, GHandler::kType, pending.mKey, destroyed))
            continue;
        if (handler->GetMessageKind() != delivery.GetKind())
            continue;
        delivery.SetActivity(this);
        delivery.SetHandler(handler);
        if (!handler->MessagePassesFilters(delivery))
            continue;
        delivery.BuildMessageTable();
        if (tablesAt == 0)
        {
            // Taken after the message table is on the stack. With 5 values there, the activity
            // goes to 6 and its variables to 7, and the final lua_settop to 5 removes these two
            // but leaves the message table to the delivery's caller.
            tablesAt = lua_gettop(L) + 1;
            BuildActivityTables(L);
        }
        handler->HandleMessage(delivery, tablesAt);
        if (!IsLive(this, kType, self, destroyed))
            break;
    }
    if (tablesAt != 0)
        lua_settop(L, tablesAt - 1);
}

// Leaves two values on the stack, the activity and then its variable table, which
// ExecuteScriptedHandler reads at tablesAt and tablesAt + 1. The closure is popped when it becomes
// a global.
void GActivity::BuildActivityTables(lua_State *L)
{
    LuaAttributes::PushRuntimeInstance(L, this);
    PushActivityVars(L);
    lua_pushnumber(L, static_cast<lua_Number>(GetCollection()));
    lua_pushcclosure(L, &ChangeStateFromScript, 1);
    // One global serves all activities and is replaced on each build, so it acts on the activity
    // whose tables were built last.
    lua_setglobal(L, "ChangeState");
}

void GActivity::PushActivityVars(lua_State *L)
{
    if (!mVarsInLuaVM)
        DeserializeVars();
    const char *name = GetActivityName();
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setfield pops the value it stores, so a second reference is pushed first to leave
        // the new table on the stack for the caller.
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
    // From here the Lua table is the current copy, and SerializeVars will write it out.
    mVarsInLuaVM = true;
}

void GActivity::ClearActivityVars(lua_State *L)
{
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, GetActivityName());
    mVarsInLuaVM = false;
}

void GActivity::SerializeVars(bool clear)
{
    lua_State *L = RuntimeState();
    // With the variables not in Lua, the block already saved is the latest copy and must not be
    // overwritten.
    if (!mVarsInLuaVM || L == nullptr)
        return;
    const bool persistent = IsPersistent();
    const bool terminal = mCurrentState && mCurrentState->IsTerminalState();
    SerializedHeader header;
    header.mStateNameHash = mCurrentState ? NameHash(mCurrentState->GetName()) : 0u;
    header.mFlags = static_cast<uint16_t>((mRunning ? SerializedHeader::kFlag_Running : 0) |
                                          (terminal ? SerializedHeader::kFlag_Terminal : 0));
    const int top = lua_gettop(L);
    int tableBytes = 0;
    if (!terminal)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, GetActivityName());
        // Called without a buffer, this only measures. The table stays on the stack for the second
        // call, which writes it behind the header.
        if (lua_istable(L, -1))
            tableBytes = LuaRuntime::SerializeTable(L, nullptr, 0, !persistent);
    }
    GManager *manager = GManager::Get();
    unsigned char *block = nullptr;
    // A table too large for the header's count could never fit the object-state buffer either.
    if (manager && tableBytes <= 0xFFFF)
        block = manager->AllocObjectStateBlock(GetCollection(), SerializedHeader::kBytes + tableBytes, persistent);
    if (block)
    {
        header.mTableBytes = static_cast<uint16_t>(tableBytes);
        header.Write(block);
        if (tableBytes > 0 &&
            LuaRuntime::SerializeTable(L, block + SerializedHeader::kBytes, tableBytes, !persistent) != tableBytes)
        {
            // Not expected: the table was measured just now. Keep the header alone rather than a torn table.
            header.mTableBytes = 0;
            header.Write(block);
        }
    }
    else
        bReleasePrintf("GActivity %s: no room to save its variables\n", GetActivityName());
    lua_settop(L, top);
    if (clear)
        ClearActivityVars(L);
}

// Restores the state and the variables from the saved block, if there is one. Without one nothing
// changes, and PushActivityVars later starts with an empty table.
void GActivity::DeserializeVars()
{
    GManager *manager = GManager::Get();
    const unsigned char *block = manager ? manager->GetObjectStateBlock(GetCollection()) : nullptr;
    if (block == nullptr)
        return;
    // Blocks come back from the profile save: everything is measured against the block's own size.
    const unsigned int blockBytes = (reinterpret_cast<const GManager::ObjectStateBlockHeader *>(block) - 1)->mSize;
    // Too short for a header. The check also keeps the subtraction below, which gives the room
    // left for the table, from wrapping.
    if (blockBytes < SerializedHeader::kBytes)
        return;
    // The states are needed only to match the saved name hash, so a map gathered just for this is
    // emptied again at the end.
    const bool gathered = mStateHandlers.empty();
    if (gathered)
        GatherStatesAndHandlers();
    SerializedHeader header;
    header.Read(block);
    // The saved state is the activity's only when it has none (made from a save, or after Reset):
    // an activity that left its saved state since, say a "done" without variables, keeps the new one.
    if (header.mStateNameHash != 0 && mCurrentState == nullptr)
    {
        for (const auto &entry : mStateHandlers)
        {
            if (NameHash(entry.first->GetName()) == header.mStateNameHash)
            {
                mCurrentState = entry.first;
                break;
            }
        }
    }
    lua_State *L = RuntimeState();
    if (header.mTableBytes != 0 && L != nullptr)
    {
        if (header.mTableBytes > blockBytes - SerializedHeader::kBytes)
            bReleasePrintf("GActivity %s: saved variables of %u bytes in a block of %u; not restored\n", GetActivityName(),
                     header.mTableBytes, blockBytes);
        else if (LuaRuntime::DeserializeTable(L, block + SerializedHeader::kBytes, header.mTableBytes, !IsPersistent()) >
                 0)
        {
            // Takes the restored table off the stack and puts it where PushActivityVars looks for
            // it.
            lua_setfield(L, LUA_REGISTRYINDEX, GetActivityName());
            mVarsInLuaVM = true;
        }
    }
    if (gathered)
        mStateHandlers.clear();
}

void GActivity::PostChangeState(const GState *state) const
{
    // A missing state posts key 0, and the event then does nothing.
    new EChangeState(GetCollection(), state ? state->GetCollection() : 0u);
}

void GActivity::FlushScripts(void *)
{
    // The activities go first, while their tables are still in the Lua heap; clearing mVarsInLuaVM
    // makes each one restore its variables at its next use.
    for (GObjectIterator<GActivity> it(kFlag_Valid); it.IsValid(); it.Advance())
        it.GetInstance()->SerializeVars(true);
    for (GObjectIterator<GHandler> it(kFlag_Valid); it.IsValid(); it.Advance())
        it.GetInstance()->NotifyBytecodeFlushed();
}

// --- GHandlerChunk ---

GHandlerChunk::GHandlerChunk(const unsigned char *blob, unsigned int size, const char *owner)
{
    // The header is read byte by byte: the blob stays as the vault holds it.
    LZHeader header;
    // Data without a valid container header is taken as plain bytecode and used in place, so the
    // blob must outlive this object.
    if (!LZReadHeader(blob, size, &header) || !LZValidHeader(&header))
    {
        mData = blob;
        mSize = size;
        return;
    }
    // These two formats count the header in CompressedSize, the others do not. For a
    // CompressedSize of 100 the container is 100 bytes here, and 100 plus LZ_HEADER_SIZE
    // otherwise; the sum is made in 64 bits so that it cannot wrap.
    const bool wholeSize = header.ID == LZ_ID_JDLZ || header.ID == LZ_ID_COMP;
    const uint64_t containerBytes =
        wholeSize ? header.CompressedSize : static_cast<uint64_t>(header.CompressedSize) + LZ_HEADER_SIZE;
    if (containerBytes > size || header.UncompressedSize == 0)
    {
        bReleasePrintf("GHandler %s: bytecode container of %llu bytes in a blob of %u\n", owner,
                       static_cast<unsigned long long>(containerBytes), size);
        return;
    }
    unsigned char *into = mOnStack;
    // Small chunks expand into the object's own buffer, and only larger ones are allocated. The
    // pool's largest free piece must leave 256 bytes over: an allocated chunk of 10000 bytes needs
    // a piece of at least 10256.
    if (header.UncompressedSize > kStackChunkBytes)
    {
        if (header.UncompressedSize > 0x7FFFFFF0u ||
            bLargestMalloc(MAIN_MEMORY_POOL) < static_cast<int>(header.UncompressedSize) + 256)
        {
            bReleasePrintf("GHandler %s: no room to expand a chunk of %u bytes\n", owner, header.UncompressedSize);
            return;
        }
        mAllocated = static_cast<unsigned char *>(bMalloc(static_cast<int>(header.UncompressedSize), MAIN_MEMORY_POOL));
        if (mAllocated == nullptr)
            return;
        into = mAllocated;
    }
    const int expanded = LZDecompress(blob, size, into, header.UncompressedSize);
    // Anything but the full size counts as damage, and the partly filled buffer is never handed
    // out through mData.
    if (expanded != static_cast<int>(header.UncompressedSize))
    {
        bReleasePrintf("GHandler %s: bytecode container is damaged (%d)\n", owner, expanded);
        return;
    }
    mData = into;
    mSize = header.UncompressedSize;
}

GHandlerChunk::~GHandlerChunk()
{
    // Only the expanded copy is owned. mData may point at the vault's blob or the object's own
    // buffer, neither of which is freed here.
    if (mAllocated)
        bFree(mAllocated);
}

// --- GHandler ---

GHandler::~GHandler()
{
    // Takes the script's global function out of Lua, so that it does not stay behind under the
    // name of a handler that has gone.
    if (lua_State *L = RuntimeState())
        Detach(L);
}

UCrc32 GHandler::GetMessageKind() const
{
    return UCrc32(ReadWord(*this, kMessageIdKey));
}

const char *GHandler::GetHandlerName() const
{
    return CollectionNameOf(*this);
}

// Loads the handler's script on first need and runs the chunk once, which is what defines the
// global function that is later called by the handler's name.
void GHandler::Attach(lua_State *L)
{
    if (mAttached || L == nullptr)
        return;
    const GManager *manager = GManager::Get();
    unsigned int size = 0;
    const unsigned char *blob = manager ? manager->ReadVaultBlob(*this, kBytecodeKey, 0, &size) : nullptr;
    LuaRuntime *runtime = LuaRuntime::Get();
    if (blob == nullptr || size == 0 || runtime == nullptr || runtime->GetState() != L)
        return;
    const GHandlerChunk chunk(blob, size, GetHandlerName());
    mLastChunkAllocated = chunk.IsAllocated();
    if (chunk.GetData() == nullptr)
        return;
    // The bytecode comes from the gameplay pack: one that does not load is damaged disc data, and
    // the races it drives go on without their script.
    if (!runtime->LoadChunk(chunk.GetData(), chunk.GetSize(), "Handler"))
    {
        char why[128];
        bSNPrintf(why, sizeof(why), "the script of handler \"%s\" does not load", GetHandlerName());
        DiscReportFileLeftOut(manager->GetPackFileName(), why);
        return;
    }
    // If the chunk fails to run, mAttached stays false and the next message tries the load again.
    mAttached = LuaRuntime::ProtectedCall(L, 0, 0, "Handler");
}

void GHandler::Detach(lua_State *L)
{
    if (!mAttached)
        return;
    lua_pushnil(L);
    lua_setglobal(L, GetHandlerName());
    mAttached = false;
}

bool GHandler::MessagePassesFilters(LuaMessageDeliveryInfo &delivery)
{
    const unsigned int count = Get(kFilterBlocksKey).GetLength();
    // A handler without filters takes every message of its kind.
    if (count == 0)
        return true;
    const bool passAll = ReadWord(*this, kFilterModePassAllKey) != 0;
    const GManager *manager = GManager::Get();
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int size = 0;
        const unsigned char *record = manager ? manager->ReadVaultBlob(*this, kFilterBlocksKey, i, &size) : nullptr;
        // The cache is keyed by the record's address, so the swapped query data and its function
        // are kept from one message to the next.
        const bool result = RunFilter(record, size, mResolvedFilters[record], delivery);
        // With the flag set the first failure decides: of three filters giving pass, fail, pass,
        // the third is not run.
        if (passAll && !result)
            return false;
        if (!passAll && result)
            return true;
    }
    // Kept on purpose with the flag clear: a message that no filter passes is not refused either,
    // as the data expects of handlers that leave the flag unset.
    return true;
}

bool GHandler::RunFilter(const unsigned char *record, unsigned int size, ResolvedFilter &filter,
                         LuaMessageDeliveryInfo &delivery)
{
    if (record == nullptr || size < kFilterMinBytes)
        return false;
    // Done once per record, because the byte swap works in place and a second one would undo the
    // first.
    if (!filter.mResolved)
    {
        // The vault's record is never written: the swapped query data and its function live here.
        filter.mStaticData.assign(record + kFilterQueryAt, record + size);
        Query::ByteSwapStaticData(filter.mStaticData.data());
        uint32_t queryId;
        memcpy(&queryId, filter.mStaticData.data(), sizeof(queryId));
        filter.mFunction = Query::LookupQueryFunc(queryId);
        filter.mResolved = true;
    }
    const unsigned int source = record[0];
    const unsigned int destination = record[1];
    const unsigned int bytes = record[2];
    // The parameters follow the query id; the copied field must lie inside them and the message.
    const unsigned int parameterBytes = static_cast<unsigned int>(filter.mStaticData.size()) - 4;
    // A record of 20 bytes has 12 of static data, so 8 of parameters: 4 bytes to offset 4 just
    // fit, 4 bytes to offset 6 do not. The offsets and the count are single bytes, so the sum
    // cannot overflow.
    if (destination + bytes > parameterBytes)
        return false;
    if (const Vexil::Message *message = delivery.GetMessage())
    {
        const unsigned int messageSize = message->GetSize();
        // The size is compared with the header first, so the subtraction cannot wrap for a short
        // message.
        if (messageSize < kMessageHeaderBytes || source + bytes > messageSize - kMessageHeaderBytes)
            return false;
        const unsigned char *fields = reinterpret_cast<const unsigned char *>(message) + kMessageHeaderBytes;
        // Puts the message's field in place of a query parameter, past the 4 bytes of query id.
        // The copy is kept in the cached data and overwritten by the next message.
        memcpy(filter.mStaticData.data() + 4 + destination, fields + source, bytes);
    }
    // Starts as a pass, so a filter whose query id has no function lets the message through.
    uint32_t result = 1;
    if (filter.mFunction)
        filter.mFunction(static_cast<IMessageFilterContext *>(&delivery), nullptr, filter.mStaticData.data(), 1, &result);
    return result != 0;
}

void GHandler::HandleMessage(LuaMessageDeliveryInfo &delivery, int tablesAt)
{
    ExecuteScriptedHandler(delivery, tablesAt);
}

void GHandler::ExecuteScriptedHandler(LuaMessageDeliveryInfo &delivery, int tablesAt)
{
    lua_State *L = delivery.GetLuaState();
    // Attached here and not at creation, so a handler whose bytecode was flushed loads it again
    // with its next message.
    Attach(L);
    // The script's arguments in order: the activity, the message table or nil, and the activity's
    // variables. Copies are pushed because the originals serve the handlers that follow.
    lua_pushvalue(L, tablesAt);
    if (delivery.IsTableBuilt())
        lua_pushvalue(L, delivery.GetTableIndex());
    else
        lua_pushnil(L);
    lua_pushvalue(L, tablesAt + 1);
    // A script error drops this call alone (reported with the handler's name). The name is copied
    // out: the script may load a vault and so destroy this handler and the text it reads from.
    char name[128] = "";
    if (const char *own = GetHandlerName())
        snprintf(name, sizeof(name), "%s", own);
    // The 3 is the number of arguments pushed above and must change with them.
    LuaPostOffice::CallScriptHandler(L, name, 3);
}


