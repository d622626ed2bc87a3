/*
 * Runs each system of an engine as a state machine on the caller's clock. A stimulus passes
 * through the current state's filter to give a key, the key picks a response, and the response
 * starts an action or changes state at once. A running action holds a place in the shared active
 * list, where Update advances it, fires its timed lists and ends it; ending enters the end state
 * and starts the next queued stimulus. Fired lists can re-enter a system, so code compares
 * mActionsEnded before and after. Chunks must be loaded, which registers their engine records,
 * before Create finds them by name.
 */
#include "main/event_sequencer.h"

#include "base/bprintf.h"
#include "base/brisq.h"
#include "base/chunk.h"
#include "base/expression.h"
#include "base/fastmem.h"
#include "base/packed_binary_tree.h"
#include "base/string_hash.h"
#include "base/udata.h"
#include "events/event_dynamic_data.h"
#include "events/query.h"
#include "main/event_queue.h"
#include "main/event_seq_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <set>

using BRISQ::ExprValType;

namespace EventSequencer
{
const unsigned int gCreateStimulus = stringhash32("create");
const unsigned int gTriggerStimulus = stringhash32("trigger");
const unsigned int gStartAction = stringhash32("start");
const unsigned int gEndAction = stringhash32("end");
const unsigned int gStopAction = stringhash32("stop");
const unsigned int gPauseAction = stringhash32("pause");
const unsigned int gResumeAction = stringhash32("resume");
const unsigned int gUnloadAction = stringhash32("unload");
const unsigned int gStimulusParameter = stringhash32("stimulus");
const unsigned int gStimulusResult = stringhash32("result");

namespace
{
constexpr unsigned int kSequenceChunk = 0x0003B811u;
constexpr unsigned int kSequenceListChunk = 0x8003B810u;
constexpr int kNumFilterValues = 64;

// Keyed by stringhash32 of the engine's name. The values point into loaded chunks and own nothing,
// so a chunk's entries must be removed before its memory goes.
std::map<unsigned int, const UData *> gEngineData;
// The block headers this loader resolved and has not unloaded: a header that says it is resolved
// in place is believed only when listed here.
std::set<const bChunkBrisqHeader *> gResolvedBlocks;
// The first gNumActiveSystems entries are in use, without gaps. A system is appended when an
// action starts and taken out when it ends, so it appears at most once; LeaveActiveList relies on
// that and erases a single entry.
System *gActiveSystemList[kMaxActiveSystems];
unsigned int gNumActiveSystems;
float gLastUpdateTime;

// The position of id among count ascending ids, or count.
unsigned int FindID(const uint32_t *ids, unsigned int count, unsigned int id)
{
    // A binary search, so the ids must ascend. With ids 3, 7, 9, id 7 gives 1; id 8 lands on the
    // 9, does not match and gives 3, the count, which callers test for as "absent". An empty table
    // gives 0, which is its count too.
    const uint32_t *found = std::lower_bound(ids, ids + count, id);
    return found != ids + count && *found == id ? static_cast<unsigned int>(found - ids) : count;
}

// The first of count ascending times not below from.
unsigned int FirstTime(const float *times, unsigned int count, float from)
{
    // With times 0, 0.5, 2: from 0.5 gives 1, from 0.6 gives 2, and from 3 gives 3, the count.
    return static_cast<unsigned int>(std::lower_bound(times, times + count, from) - times);
}

const BRISQ::EventSeqResponse *FindResponse(const BRISQ::EventSeqState *state, unsigned int key)
{
    if (state == nullptr)
        return nullptr;
    // Keys and responses are parallel arrays, so the key's position is also its response's. Null
    // means the state does not answer this key.
    unsigned int i = FindID(state->Keys(), state->mNumStimuli, key);
    return i < state->mNumStimuli ? &state->Responses()[i] : nullptr;
}

float Duration(const BRISQ::EventSeqAction *action)
{
    return action != nullptr ? action->mDuration : 0.0f;
}

bool AppendActiveSystem(System *system)
{
    // Refusing here keeps the write below inside the array. The caller must then not start its
    // action, since Update advances just the systems in the list.
    if (gNumActiveSystems >= static_cast<unsigned int>(kMaxActiveSystems))
    {
        bReleasePrintf("EventSequencer: active system list full (%d), action refused\n", kMaxActiveSystems);
        return false;
    }
    gActiveSystemList[gNumActiveSystems++] = system;
    return true;
}

// Compiles only for pointers to const, because RelocatePointer returns a const void pointer and
// the cast cannot drop the const.
template <typename T>
void Shift(T *&pointer, unsigned int base)
{
    pointer = static_cast<T *>(RelocatePointer(pointer, base));
}

// One class both adds and removes, so unregistering visits the same records and computes the same
// keys as registering did.
class EngineRegistrar : public UGroup::Processor
{
  public:
    explicit EngineRegistrar(bool add) : mAdd(add) {}
    bool ProcessData(const UGroup *, const UData *item) override
    {
        if (item->GetType() != BRISQ::kEventSeqEngineType)
            return true;
        const auto *engine = static_cast<const BRISQ::EventSeqEngine *>(item->GetDataConst());
        const char *name = engine->mName;
        // An engine without a name has no key; it can still be created from its data item
        // directly.
        if (name == nullptr)
            return true;
        unsigned int key = stringhash32(name);
        if (mAdd)
            gEngineData[key] = item;
        else
        {
            auto found = gEngineData.find(key);
            // A later chunk's engine of the same name stays registered.
            if (found != gEngineData.end() && found->second == item)
                gEngineData.erase(found);
        }
        return true;
    }

  private:
    bool mAdd;
};
} // namespace

// ---- System ----

System::System(Engine *engine, const BRISQ::EventSeqSystem *system, float t, float rate)
    : mEngine(engine), mSystem(system), mState(nullptr), mAction(nullptr), mActionsEnded(0)
{
    // InternalReset reads mAction and may count up mActionsEnded, so the initialiser list has to
    // set both first. The create stimulus is not sent from here: the engine sends it once its
    // whole array of systems exists.
    InternalReset(t, rate);
}

System::~System()
{
    // Without this the active list would keep a pointer to a destroyed system and the next Update
    // would follow it. No stop list fires on this path.
    LeaveActiveList();
}

unsigned int System::GetID() const
{
    // The systems stand in the engine's array in the order of its id table, so the position yields
    // the id. Gives 0 once the system is unloaded.
    return mEngine != nullptr ? mEngine->GetSystemID(mEngine->IndexOf(this)) : 0;
}

void System::LeaveActiveList()
{
    for (unsigned int i = 0; i < gNumActiveSystems; ++i)
    {
        if (gActiveSystemList[i] == this)
        {
            EraseActiveSystem(i);
            return;
        }
    }
}

const BRISQ::EventSeqState *System::FindState(unsigned int id) const
{
    if (mSystem == nullptr)
        return nullptr;
    unsigned int i = FindID(mSystem->StateIDs(), mSystem->mNumStates, id);
    // An unknown id falls back to the default state. If the default is not in the table either,
    // the result is null and the system answers no stimulus.
    if (i == mSystem->mNumStates)
        i = FindID(mSystem->StateIDs(), mSystem->mNumStates, mSystem->mDefaultState);
    return i < mSystem->mNumStates ? mSystem->States()[i].Get() : nullptr;
}

void System::EnterState(unsigned int state)
{
    if (mSystem == nullptr)
        return;
    unsigned int i = FindID(mSystem->StateIDs(), mSystem->mNumStates, state);
    // FindState makes the same substitution; repeating it here keeps mCurrentState naming the
    // state really entered instead of the unknown id that was asked for.
    if (i == mSystem->mNumStates)
        state = mSystem->mDefaultState;
    mCurrentState = state;
    mState = FindState(state);
}

void System::InternalReset(float, float rate)
{
    // A reset drops the running action without firing its stop or end list. Counting it as ended
    // tells a caller that is still firing one of its lists that the action is gone.
    if (IsInAction())
    {
        LeaveActiveList();
        ++mActionsEnded;
    }
    mActionRate = rate;
    // Negative values are markers: in mActionLast, an action not advanced yet; in mPausedAt, a
    // system that is not paused. Clock times are therefore expected to be zero or more.
    mActionLast = -1.0f;
    mQueueDuration = 0.0f;
    mAction = nullptr;
    mPausedAt = -1.0f;
    mActionTime = 0.0f;
    mEndState = 0;
    mQueueEndState = 0;
    mCurrentState = 0;
    mState = nullptr;
    memset(mQueuedStimuli, 0, sizeof(mQueuedStimuli));
    if (mSystem != nullptr)
        EnterState(mSystem->mInitialState);
}

void System::Reset(float t, float rate, IContext *context)
{
    InternalReset(t, rate);
    ProcessStimulus(gCreateStimulus, t, context, QUEUE_ALLOW);
}

unsigned int System::ExecuteFilter(const BRISQ::EventSeqState *state, unsigned int stimulus, IContext *context) const
{
    const BRISQ::StimulusFilter *filter = state != nullptr ? state->mFilter.Get() : nullptr;
    // Without a filter the stimulus is its own key.
    if (filter == nullptr)
        return stimulus;
    ExprValType values[kNumFilterValues];
    // Values that no query writes read as 0 in the expression.
    memset(values, 0, sizeof(values));
    const BRISQ::QueryDesc *queries = filter->Queries();
    for (unsigned int i = 0; i < filter->mNumQueries; ++i)
    {
        const BRISQ::QueryDesc &query = queries[i];
        if (query.mQueryName == 0)
        {
            if (i < static_cast<unsigned int>(kNumFilterValues))
                values[i].u = stimulus;
            continue;
        }
        // Results land only inside the 64 values, whatever the data asks for.
        if (query.mIndex >= static_cast<unsigned int>(kNumFilterValues))
            continue;
        // With mIndex 62 and mCount 5, room is 2, so the query is asked for two results and fills
        // the last two values. The test above keeps this subtraction from wrapping.
        unsigned int room = kNumFilterValues - query.mIndex;
        unsigned int count = query.mCount < room ? query.mCount : room;
        Query::Invoke(query.mQueryName, mEngine != nullptr ? mEngine->GetContext() : nullptr, context,
                      filter->StaticData() + query.mDataOffset, count, &values[query.mIndex]);
    }
    return BRISQ::ExpressionEvaluator(filter->GetExpression(), StimulusFilterLookup, filter, values).u;
}

bool System::InvokeStimulus(unsigned int stimulus, float t, IContext *context)
{
    unsigned int key = ExecuteFilter(mState, stimulus, context);
    const BRISQ::EventSeqResponse *response = FindResponse(mState, key);
    if (response == nullptr)
        return false;
    if (response->mActionSeq.Get() == nullptr)
    {
        // A response without an action changes state at once.
        EnterState(response->mEndState);
        return true;
    }
    // Joining the list comes before any field changes, so a refusal leaves the system idle in its
    // present state with no half-started action.
    if (!AppendActiveSystem(this))
        return false;
    mEndState = response->mEndState;
    mActionLast = -1.0f;
    mAction = response->mActionSeq;
    // Places the action just before time 0. FireTimedEvents skips an entry equal to its start
    // time, so starting from 0 would lose the lists timed at exactly 0.
    mActionTime = -1.0f;
    FireEventTag(gStartAction, context);
    // This first update covers -1 to 0: it fires the lists at time 0 and stamps mActionLast with
    // t. An action of duration 0 ends inside this very call.
    Update(0, t);
    return true;
}

bool System::ProcessStimulus(unsigned int stimulus, float t, IContext *context, QueueMode mode)
{
    if (mSystem == nullptr)
        return false;
    // Stopping enters the action's end state, so the new stimulus is then judged there and not in
    // the state the stopped action began from.
    if (mode == QUEUE_ABORT && IsInAction())
        Stop(t, true, nullptr);
    else if (mode == QUEUE_FLUSH && mQueuedStimuli[0] != 0)
        Flush();
    if (!IsInAction())
        return InvokeStimulus(stimulus, t, context);
    // Slots fill from the front and 0 marks a free one, so an empty first slot means an empty
    // queue and a used last slot a full one. Shallow mode lets one stimulus wait, allow mode up to
    // four.
    bool queueable = (mode == QUEUE_SHALLOW && mQueuedStimuli[0] == 0) ||
                     (mode == QUEUE_ALLOW && mQueuedStimuli[kMaxQueued - 1] == 0);
    if (!queueable)
        return false;
    // A queued stimulus is judged against the state the system should be in when its turn comes.
    // If the running action ends in state 5 and one queued response leads on to state 8, the next
    // stimulus is looked up in state 8.
    const BRISQ::EventSeqState *state = FindState(mQueuedStimuli[0] == 0 ? mEndState : mQueueEndState);
    unsigned int key = ExecuteFilter(state, stimulus, context);
    const BRISQ::EventSeqResponse *response = FindResponse(state, key);
    if (response == nullptr)
        return false;
    int slot = 0;
    // The queueable test has shown that a slot is free, so this stops inside the array.
    while (mQueuedStimuli[slot] != 0)
        ++slot;
    mQueuedStimuli[slot] = key;
    mQueueEndState = response->mEndState;
    float duration = Duration(response->mActionSeq);
    if (duration < 0.0f)
        mQueueDuration = std::numeric_limits<float>::infinity();
    else
        mQueueDuration += duration;
    return true;
}

bool System::Update(unsigned int, float t)
{
    // A time not later than the last advance does nothing, so a second call for the same clock
    // time cannot fire lists twice.
    if (!IsInAction() || mActionLast >= t || IsPaused())
        return false;
    // The fired lists may replace mAction, so the action being advanced is remembered here.
    const BRISQ::EventSeqAction *action = mAction;
    const unsigned int ended = mActionsEnded;
    // The first advance lands on 0 whatever the clock says; later ones scale the elapsed time.
    // From action time 1, last advanced at clock 10, clock 12 with rate 0.5 gives 1 + 2 * 0.5 = 2.
    float now = mActionLast < 0.0f ? 0.0f : mActionTime + (t - mActionLast) * mActionRate;
    FireTimedEvents(mActionTime, now, nullptr);
    // A list that stopped this system (and perhaps started its next action) has ended this
    // action and taken the system out of its place in the active list.
    if (mActionsEnded != ended)
        return true;
    mActionTime = now;
    // Overshoot is not carried over: if a 1 second action is found at 1.3, a queued successor
    // still begins at 0 on clock time t. A negative duration never ends here.
    if (action->mDuration >= 0.0f && now >= action->mDuration)
        return TerminateAction(gEndAction, t, false, nullptr);
    mActionLast = t;
    return false;
}

void System::FireTimedEvents(float from, float to, IContext *context)
{
    if (!IsInAction())
        return;
    const BRISQ::EventSeqAction *action = mAction;
    const unsigned int ended = mActionsEnded;
    const float *times = action->Times();
    // The range excludes from and includes to, so consecutive advances share no entry. With times
    // 0, 0.5, 2, advancing from 0.5 to 2 fires just the entry at 2.
    unsigned int i = FirstTime(times, action->mNumTimes, from);
    // The entry at exactly the previous time fired in the last advance.
    if (i < action->mNumTimes && times[i] == from)
        ++i;
    // The lists of the timed points follow those of the tags: with two tags, the first timed list
    // is at index 2. The local action pointer stays in use because a fired list may change
    // mAction; the count then stops the loop.
    for (; i < action->mNumTimes && times[i] <= to && mActionsEnded == ended; ++i)
        FireList(action->Lists()[action->mNumTags + i], context);
}

bool System::TerminateAction(unsigned int tag, float t, bool flush, IContext *context)
{
    bool left = false;
    // The queue is emptied before the tag fires, so a stimulus that the tag's own list queues
    // survives and is started below.
    if (flush)
        Flush();
    if (IsInAction())
    {
        const unsigned int ended = mActionsEnded;
        FireEventTag(tag, context);
        // The tag's list stopped the system itself: that inner stop did all of this, queue
        // included, and whatever runs now is not the action being ended.
        if (mActionsEnded != ended)
            return true;
        float duration = mAction->mDuration;
        mQueueDuration -= duration >= 0.0f ? duration : 0.0f;
        mAction = nullptr;
        ++mActionsEnded;
        mPausedAt = -1.0f;
        unsigned int before = gNumActiveSystems;
        // The system must be out of the list before a queued stimulus is invoked below, because
        // InvokeStimulus appends it again and would otherwise list it twice.
        LeaveActiveList();
        left = gNumActiveSystems < before;
        EnterState(mEndState);
    }
    if (mQueuedStimuli[0] != 0)
    {
        unsigned int key = mQueuedStimuli[0];
        // The queue moves down one slot, for example 7, 9, 0, 0 becomes 9, 0, 0, 0. This happens
        // before the stimulus is invoked, so lists fired by its action see a queue without it.
        memmove(mQueuedStimuli, mQueuedStimuli + 1, sizeof(mQueuedStimuli) - sizeof(mQueuedStimuli[0]));
        mQueuedStimuli[kMaxQueued - 1] = 0;
        InvokeStimulus(key, t, context);
    }
    else
        mQueueDuration = 0.0f;
    // True even when a queued action has put the system back, since it then stands at the end of
    // the list and not in its former place.
    return left;
}

// True means that the running action has the tag. The list itself may still be null or be
// suppressed by a context.
bool System::FireEventTag(unsigned int tag, IContext *context)
{
    if (!IsInAction())
        return false;
    unsigned int i = FindID(mAction->Tags(), mAction->mNumTags, tag);
    if (i == mAction->mNumTags)
        return false;
    FireList(mAction->Lists()[i], context);
    return true;
}

void System::FireList(const BRISQ::EventList *list, IContext *context)
{
    if (list == nullptr || mEngine == nullptr)
        return;
    // The record is shared by all firings, so it is cleared to keep values from an earlier one out
    // of this one.
    memset(&gEventDynamicData, 0, sizeof(gEventDynamicData));
    gEventDynamicData.fEventSeqEngine =
        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mEngine->GetInstanceHandle()));
    gEventDynamicData.fEventSeqSystem = GetID();
    gEventDynamicData.fEventSeqState = mCurrentState;
    // The engine's own context fills the record first and the caller's second, so the caller's can
    // overwrite it. Either one can suppress the list.
    if (mEngine->GetContext() != nullptr && !mEngine->GetContext()->SetDynamicData(this, &gEventDynamicData))
        return;
    if (context != nullptr && !context->SetDynamicData(this, &gEventDynamicData))
        return;
    EventManager::FireEventList(list, mEngine->IsVerbose());
}

void System::SetState(float t, unsigned int state)
{
    if (mSystem == nullptr)
        return;
    // Stopping enters the action's end state, which the call below then replaces with the
    // requested one.
    if (IsInAction())
        Stop(t, true, nullptr);
    EnterState(state);
}

// Drops the waiting stimuli but leaves the running action alone. The next stimulus to be queued is
// again judged against that action's own end state.
void System::Flush()
{
    memset(mQueuedStimuli, 0, sizeof(mQueuedStimuli));
    mQueueEndState = mEndState;
    mQueueDuration = IsInAction() ? mAction->mDuration : 0.0f;
}

void System::Stop(float t, bool flush, IContext *context)
{
    TerminateAction(gStopAction, t, flush, context);
}

void System::Complete(float t, bool flush, IContext *context)
{
    // The timed events still ahead of the action time fire before the end, so a completed action
    // has fired every point up to its duration exactly once.
    const unsigned int ended = mActionsEnded;
    // At action time 0.4 with duration 1, this fires the points after 0.4 up to and including 1.
    // An endless action has no end to run to, so just its end tag fires.
    if (IsInAction() && mAction->mDuration >= 0.0f)
        FireTimedEvents(mActionTime, mAction->mDuration, context);
    // A timed list that stopped the system has ended the action already.
    if (mActionsEnded != ended)
        return;
    TerminateAction(gEndAction, t, flush, context);
}

void System::Pause(float t, IContext *context)
{
    // A second pause must not move mPausedAt, or the time already spent paused would count as
    // action time on resuming.
    if (IsPaused())
        return;
    mPausedAt = t;
    FireEventTag(gPauseAction, context);
}

void System::Resume(float t, IContext *context)
{
    if (!IsPaused())
        return;
    // Shifting the last advance by the length of the pause hides the pause from Update. Last
    // advanced at 10, paused at 11 and resumed at 15, it becomes 14, so an update at 16 advances
    // by 2. An action started while paused still holds -1 here and must keep it, so that it begins
    // at 0.
    if (mActionLast >= 0.0f)
        mActionLast += t - mPausedAt;
    mPausedAt = -1.0f;
    FireEventTag(gResumeAction, context);
}

void System::Unload()
{
    if (mEngine == nullptr)
        return;
    // Runs while mEngine is still set, because FireList does nothing without an engine and the
    // unload list would stay silent.
    TerminateAction(gUnloadAction, mActionLast, true, nullptr);
    mEngine = nullptr;
    // The compiled data goes with its chunk: later stimuli find no system instead of freed data.
    mSystem = nullptr;
    mState = nullptr;
}

void System::Relocate(unsigned int base)
{
    // Only the addresses change and nothing is read through them, so a running action goes on at
    // the same action time in the moved data.
    Shift(mSystem, base);
    Shift(mState, base);
    Shift(mAction, base);
}

// ---- Engine ----

void *Engine::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "EventSequencer::Engine");
}

void Engine::operator delete(void *p, std::size_t size)
{
    // The allocator is given the size back, so it has to match the one passed to Alloc; sized
    // delete supplies it.
    gFastMem.Free(p, static_cast<unsigned int>(size), "EventSequencer::Engine");
}

// mNumSystems is read through mEngine, so mEngine must stay declared before it. The data item must
// be an engine record; Create checks that.
Engine::Engine(UTL::COM::Object *owner, IContext *context, const UData *data, float t, float rate)
    : UTL::COM::Object(1), IEngine(owner != nullptr ? owner : this),
      mEngine(static_cast<const BRISQ::EventSeqEngine *>(data->GetDataConst())), mContext(context), mSystems(nullptr),
      mNumSystems(mEngine->mNumSystems), mVerbose(false)
{
    unsigned int bytes = mNumSystems * static_cast<unsigned int>(sizeof(System));
    mSystems = static_cast<System *>(gFastMem.Alloc(bytes, "EventSequencerSystems"));
    for (unsigned int i = 0; i < mNumSystems; ++i)
        new (&mSystems[i]) System(this, mEngine->Systems()[i], t, rate);
    // Sent once all systems are built, since a list fired by one system may reach another through
    // the engine.
    ProcessStimulus(gCreateStimulus, t, nullptr, QUEUE_ALLOW);
}

Engine::~Engine()
{
    // The systems were built by placement new in raw memory, so each is destroyed by hand before
    // the block is freed. Their destructors also take them off the active list.
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].~System();
    if (mSystems != nullptr)
        gFastMem.Free(mSystems, mNumSystems * static_cast<unsigned int>(sizeof(System)), "EventSequencerSystems");
}

void Engine::Release()
{
    // The engine is gone after this call, and pointers to it or to its systems must not be used.
    delete this;
}

const char *Engine::Name() const
{
    return mEngine != nullptr ? mEngine->mName.Get() : nullptr;
}

void Engine::Relocate(unsigned int base)
{
    Shift(mEngine, base);
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Relocate(base);
}

void Engine::Unload()
{
    // mNumSystems is kept, so the loop here and the destructor still cover the whole array after
    // the compiled data is gone.
    mEngine = nullptr;
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Unload();
}

unsigned int Engine::GetSystemID(unsigned int index) const
{
    return mEngine != nullptr && index < mNumSystems ? mEngine->SystemIDs()[index] : 0;
}

System *Engine::GetSystemByIndex(unsigned int index)
{
    return index < mNumSystems ? &mSystems[index] : nullptr;
}

System *Engine::FindSystem(unsigned int id)
{
    if (mEngine == nullptr)
        return nullptr;
    // The id table and the array of systems share one order, so the position found serves for
    // both.
    unsigned int i = FindID(mEngine->SystemIDs(), mNumSystems, id);
    return i < mNumSystems ? &mSystems[i] : nullptr;
}

bool Engine::AnySystemInAction() const
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        if (mSystems[i].IsInAction())
            return true;
    return false;
}

void Engine::SetAllSystemsState(float t, unsigned int state)
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].SetState(t, state);
}

bool Engine::ProcessStimulus(unsigned int systemId, unsigned int stimulus, float t, IContext *context, QueueMode mode)
{
    System *system = FindSystem(systemId);
    return system != nullptr && system->ProcessStimulus(stimulus, t, context, mode);
}

bool Engine::ProcessStimulus(unsigned int stimulus, float t, IContext *context, QueueMode mode)
{
    bool any = false;
    // The call stands before "|| any" so that every system gets the stimulus, even after one has
    // accepted it.
    for (unsigned int i = 0; i < mNumSystems; ++i)
        any = mSystems[i].ProcessStimulus(stimulus, t, context, mode) || any;
    return any;
}

bool Engine::Trigger(float t, IContext *context, QueueMode mode)
{
    return ProcessStimulus(gTriggerStimulus, t, context, mode);
}

bool Engine::FireEventTag(unsigned int tag, IContext *context)
{
    bool any = false;
    for (unsigned int i = 0; i < mNumSystems; ++i)
        any = mSystems[i].FireEventTag(tag, context) || any;
    return any;
}

void Engine::Flush()
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Flush();
}

void Engine::Stop(float t, bool flush, IContext *context)
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Stop(t, flush, context);
}

void Engine::Complete(float t, bool flush, IContext *context)
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Complete(t, flush, context);
}

void Engine::Pause(float t, IContext *context)
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Pause(t, context);
}

void Engine::Resume(float t, IContext *context)
{
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Resume(t, context);
}

void Engine::Reset(float t)
{
    // Each system keeps the rate it already had.
    for (unsigned int i = 0; i < mNumSystems; ++i)
        mSystems[i].Reset(t, mSystems[i].GetActionRate(), nullptr);
    ProcessStimulus(gCreateStimulus, t, nullptr, QUEUE_ALLOW);
}

// ---- Program-wide ----

void Init(float t)
{
    // Empties the list without telling the systems in it, so it belongs before any engine plays.
    gLastUpdateTime = t;
    gNumActiveSystems = 0;
}

void Reset(float t)
{
    // Lets the clock jump, backwards too: without it, Update would ignore times until they passed
    // the old one. Running actions keep their own last time.
    gLastUpdateTime = t;
}

void Update(float t)
{
    // Written as a negation so that a time that is not a number is turned away as well.
    if (!(t > gLastUpdateTime))
        return;
    for (unsigned int i = 0; i < gNumActiveSystems;)
    {
        // A system that leaves the list moves the next one into its place; lists fired by the
        // update may also stop other systems, so the entry itself says whether to move on.
        System *system = gActiveSystemList[i];
        // With A, B, C in the list and B ending at index 1, C moves to index 1 and is updated
        // next. The loop reads the live count, so systems appended during the pass are reached in
        // it too.
        system->Update(i, t);
        if (i < gNumActiveSystems && gActiveSystemList[i] == system)
            ++i;
    }
    gLastUpdateTime = t;
}

void UpdateDelta(float dt)
{
    if (dt > 0.0f)
        Update(gLastUpdateTime + dt);
}

IEngine *Create(UTL::COM::Object *owner, IContext *context, UCrc32 name, float t, float rate)
{
    const UData *data = FindEngineData(name);
    return data != nullptr ? Create(owner, context, data, t, rate) : nullptr;
}

IEngine *Create(UTL::COM::Object *owner, IContext *context, const UData *data, float t, float rate)
{
    // The constructor reads the item as an engine record without further checks, so null and other
    // types are stopped here.
    if (data == nullptr || data->GetType() != BRISQ::kEventSeqEngineType)
        return nullptr;
    return new Engine(owner, context, data, t, rate);
}

void RegisterEngines(const UGroup *group)
{
    EngineRegistrar registrar(true);
    group->ProcessBreadthFirst(registrar);
}

void UnregisterEngines(const UGroup *group)
{
    EngineRegistrar registrar(false);
    group->ProcessBreadthFirst(registrar);
}

const UData *FindEngineData(UCrc32 name)
{
    // Finds an engine when the caller's value equals the stringhash32 of its name, as computed on
    // registering.
    auto found = gEngineData.find(name.GetValue());
    return found != gEngineData.end() ? found->second : nullptr;
}

const UGroup *PrepareBinary(void *data, unsigned int size, unsigned int delta)
{
    UGroup *root = UGroup::Deserialize(data, size, true, delta);
    // The tag references are resolved only in a block that deserialised. Registration comes after
    // this step because it reads engine names through resolved pointers.
    if (root == nullptr || !BRISQ::ResolveTagReferences(root, size, delta))
        return nullptr;
    return root;
}

const void *RelocatePointer(const void *pointer, unsigned int base)
{
    if (pointer == nullptr)
        return nullptr;
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    // Game memory lies below 4 GB before and after a move, so there the shift wraps in 32 bits and
    // a move of any size is exact. Above (memory the host placed itself) base is a signed distance.
    if (address <= 0xFFFFFFFFu)
        address = static_cast<uint32_t>(address + base);
    else
        address += static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(base)));
    return reinterpret_cast<const void *>(address);
}

unsigned int StringToID(const char *text)
{
    return stringhash32(text);
}

void EraseActiveSystem(unsigned int index)
{
    if (index >= gNumActiveSystems)
        return;
    // Closes the gap and keeps the order of the rest. For the last index, zero bytes are moved.
    memmove(&gActiveSystemList[index], &gActiveSystemList[index + 1],
            (gNumActiveSystems - index - 1) * sizeof(gActiveSystemList[0]));
    --gNumActiveSystems;
}

unsigned int NumActiveSystems()
{
    return gNumActiveSystems;
}

System *GetActiveSystem(unsigned int index)
{
    return index < gNumActiveSystems ? gActiveSystemList[index] : nullptr;
}

namespace
{
// The block header and the group of one sequence chunk, or null when the chunk cannot hold them.
bChunkBrisqHeader *SequenceHeader(bChunk *chunk, unsigned int &groupSize)
{
    // Kept signed so that a chunk smaller than the header gives a negative number and fails the
    // test below instead of wrapping to a huge size.
    int available = chunk->GetAlignedSize(16) - static_cast<int>(sizeof(bChunkBrisqHeader));
    if (chunk->GetSize() < 0 || available < static_cast<int>(sizeof(UGroup)))
        return nullptr;
    groupSize = static_cast<unsigned int>(available);
    return reinterpret_cast<bChunkBrisqHeader *>(chunk->GetAlignedData(16));
}

bool LoadSequence(bChunk *chunk)
{
    unsigned int size = 0;
    bChunkBrisqHeader *header = SequenceHeader(chunk, size);
    if (header == nullptr)
    {
        bReleasePrintf("EventSequencer: chunk 0x%x of %d bytes holds no sequence\n", chunk->GetID(), chunk->GetSize());
        return false;
    }
    // A resolved header has been through this on its first load, and swapping twice would undo the
    // swap.
    if (!header->IsResolved())
        header->PlatformEndianSwap();
    // The header's own size can shorten the block but never extend it past the chunk.
    if (header->mBrisqSize > 0 && static_cast<unsigned int>(header->mBrisqSize) < size)
        size = static_cast<unsigned int>(header->mBrisqSize);
    void *group = header + 1;
    const UGroup *root = static_cast<const UGroup *>(group);
    bChunkBrisqHeader *last = header->GetLastAddress();
    if (!header->IsResolved())
        root = PrepareBinary(group, size, 0);
    else if (last != header)
    {
        // The distance moved is new minus old address in 32 bits: from 0x2000 to 0x1800 it is
        // 0xFFFFF800, that is -0x800.
        root = PrepareBinary(
            group, size,
            static_cast<unsigned int>(reinterpret_cast<uintptr_t>(header) - reinterpret_cast<uintptr_t>(last)));
        // The block has left its old place.
        if (root != nullptr)
            gResolvedBlocks.erase(last);
    }
    else if (gResolvedBlocks.count(header) == 0)
    {
        // Resolved here by no one but the file itself: its pointers were never checked.
        bReleasePrintf("EventSequencer: chunk 0x%x refused: marked resolved but never loaded\n", chunk->GetID());
        return false;
    }
    if (root == nullptr)
    {
        bReleasePrintf("EventSequencer: chunk 0x%x refused\n", chunk->GetID());
        return false;
    }
    // The marks below are set only on success, and the stored address is what lets a later load
    // detect that the block has moved.
    RegisterEngines(root);
    header->SetResolved();
    header->SetLastAddress(header);
    gResolvedBlocks.insert(header);
    return true;
}

void UnloadSequence(bChunk *chunk)
{
    unsigned int size = 0;
    bChunkBrisqHeader *header = SequenceHeader(chunk, size);
    // A block that never loaded here registered nothing.
    if (header != nullptr && gResolvedBlocks.erase(header) != 0)
        UnregisterEngines(reinterpret_cast<const UGroup *>(header + 1));
}
} // namespace

namespace
{
// Applies handle to every sequence chunk of a container, once its children are checked to lie
// inside it; false when they do not.
template <typename Handle>
bool ForEachSequence(bChunk *list, Handle handle)
{
    // A negative result means that the children are sound; otherwise it is the offset of the bad
    // one. Checking first keeps the walk below from following a size out of the container.
    int bad = bVerifyChunks(list->GetData(), list->GetSize());
    if (bad >= 0)
    {
        bReleasePrintf("EventSequencer: chunk 0x%x refused: child at byte %d runs past it\n", list->GetID(), bad);
        return false;
    }
    for (bChunk *child = list->GetFirstChunk(); child < list->GetLastChunk(); child = child->GetNext())
        if (child->GetID() == kSequenceChunk)
            handle(child);
    return true;
}
} // namespace

int LoaderEventSequence(bChunk *chunk)
{
    if (chunk->GetID() == kSequenceChunk)
        return LoadSequence(chunk) ? 1 : 0;
    if (chunk->GetID() != kSequenceListChunk)
        return 0;
    bool ok = true;
    // LoadSequence stands before "&& ok" so that a refused child does not keep later ones from
    // loading; the container still reports failure.
    if (!ForEachSequence(chunk, [&ok](bChunk *child) { ok = LoadSequence(child) && ok; }))
        return 0;
    return ok ? 1 : 0;
}

int UnloaderEventSequence(bChunk *chunk)
{
    if (chunk->GetID() == kSequenceChunk)
        UnloadSequence(chunk);
    else if (chunk->GetID() == kSequenceListChunk)
        ForEachSequence(chunk, UnloadSequence);
    else
        return 0;
    return 1;
}
} // namespace EventSequencer

// Finds the query by input name and returns its index-th result, or 0 for an unknown name or an
// index past its count. With mIndex 10 and mCount 4, index 3 reads values[13] and index 4 gives 0.
ExprValType StimulusFilterLookup(unsigned int name, unsigned int index, const void *filterData,
                                 const ExprValType *values)
{
    ExprValType zero;
    zero.u = 0;
    const auto *filter = static_cast<const BRISQ::StimulusFilter *>(filterData);
    unsigned int q = SearchPackedBinaryTree(filter->mNumQueries, filter->Queries(), name);
    if (q >= filter->mNumQueries)
        return zero;
    const BRISQ::QueryDesc &query = filter->Queries()[q];
    // Added in 64 bits, so a large mIndex cannot wrap round to a small position and pass the limit
    // test.
    unsigned long long at = static_cast<unsigned long long>(query.mIndex) + index;
    if (index >= query.mCount || at >= 64)
        return zero;
    return values[at];
}

// The two ids equal kSequenceListChunk and kSequenceChunk. Both registrations share one pair of
// functions, which tell a container from a single sequence by the chunk's id.
bChunkLoader bChunkLoaderEventSequence(0x8003B810u, EventSequencer::LoaderEventSequence,
                                       EventSequencer::UnloaderEventSequence);
bChunkLoader bChunkLoaderEventSequenceTemp(0x0003B811u, EventSequencer::LoaderEventSequence,
                                           EventSequencer::UnloaderEventSequence);
