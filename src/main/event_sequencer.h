#pragma once
// EventSequencer: plays authored event sequences on game objects. An owner makes an Engine from a
// compiled engine record; each of its systems is a state machine whose states answer stimuli with
// an action, which fires event lists at its tags and timed points as it runs on the simulation's
// clock, then enters the response's end state. Stimuli arriving during an action may be queued
// (four per system). Running systems sit in one active list of 1024 entries, which refuses (and
// reports) an action that would overflow it. Engines and systems come from the small-object
// allocator; the compiled data belongs to the chunk it was loaded with. Main thread only.
#include "base/utl_com.h"
#include "base/utl_listable.h"

#include <cstddef>

struct bChunk;
struct EventDynamicData;
class UCrc32;
class UData;
class UGroup;

namespace BRISQ
{
struct EventList;
struct EventSeqAction;
struct EventSeqEngine;
struct EventSeqState;
struct EventSeqSystem;
union ExprValType;
} // namespace BRISQ

namespace EventSequencer
{
// The named ids of stimuli, tags and filter values: stringhash32 of their texts, computed at
// start-up (not for other static initialisers).
extern const unsigned int gCreateStimulus;    // "create"
extern const unsigned int gTriggerStimulus;   // "trigger"
extern const unsigned int gStartAction;       // "start"
extern const unsigned int gEndAction;         // "end"
extern const unsigned int gStopAction;        // "stop"
extern const unsigned int gPauseAction;       // "pause"
extern const unsigned int gResumeAction;      // "resume"
extern const unsigned int gUnloadAction;      // "unload"
extern const unsigned int gStimulusParameter; // "stimulus"
extern const unsigned int gStimulusResult;    // "result"

struct HENGINE__;
class Engine;
class System;

enum QueueMode
{
    QUEUE_DISABLE = 0,
    QUEUE_SHALLOW = 1,
    QUEUE_ALLOW = 2,
    QUEUE_FLUSH = 3,
    QUEUE_ABORT = 4,
};

// Implemented by vehicles, props and scene models: fills the shared event data before a list
// fires; false suppresses the list.
class IContext : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }
    explicit IContext(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    virtual bool SetDynamicData(const System *system, EventDynamicData *data) = 0;
};

class IEngine : public UTL::COM::IUnknown, public UTL::Collections::Instanceable<HENGINE__ *, IEngine, 434>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }
    explicit IEngine(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Instanceable<HENGINE__ *, IEngine, 434>(this)
    {
    }
    ~IEngine() override {}

    virtual void Release() = 0;
    virtual const char *Name() const = 0;
    virtual void Relocate(unsigned int base) = 0;
    virtual void Unload() = 0;
    virtual IContext *GetContext() const = 0;
    virtual void SetContext(IContext *context) = 0;
    virtual unsigned int NumSystems() const = 0;
    virtual unsigned int GetSystemID(unsigned int index) const = 0;
    virtual System *GetSystemByIndex(unsigned int index) = 0;
    virtual System *FindSystem(unsigned int id) = 0;
    virtual bool AnySystemInAction() const = 0;
    virtual void SetAllSystemsState(float t, unsigned int state) = 0;
    virtual bool ProcessStimulus(unsigned int systemId, unsigned int stimulus, float t, IContext *context,
                                 QueueMode mode) = 0;
    virtual bool ProcessStimulus(unsigned int stimulus, float t, IContext *context, QueueMode mode) = 0;
    virtual bool Trigger(float t, IContext *context, QueueMode mode) = 0;
    virtual bool FireEventTag(unsigned int tag, IContext *context) = 0;
    virtual void Flush() = 0;
    virtual void Stop(float t, bool flush, IContext *context) = 0;
    virtual void Complete(float t, bool flush, IContext *context) = 0;
    virtual void Pause(float t, IContext *context) = 0;
    virtual void Resume(float t, IContext *context) = 0;
    virtual void Reset(float t) = 0;
    virtual void SetVerbose(bool verbose) = 0;
};

class System
{
  public:
    static constexpr int kMaxQueued = 4;

    System(Engine *engine, const BRISQ::EventSeqSystem *system, float t, float rate);
    ~System();

    bool IsInAction() const { return mAction != nullptr; }
    bool IsPaused() const { return mPausedAt >= 0.0f; }
    unsigned int GetID() const;
    unsigned int GetCurrentState() const { return mCurrentState; }
    unsigned int GetQueued(int slot) const { return mQueuedStimuli[slot]; }
    float GetActionTime() const { return mActionTime; }
    float GetActionLast() const { return mActionLast; }
    float GetActionRate() const { return mActionRate; }
    float GetQueueDuration() const { return mQueueDuration; }
    const BRISQ::EventSeqAction *GetAction() const { return mAction; }
    Engine *GetEngine() const { return mEngine; }

    bool ProcessStimulus(unsigned int stimulus, float t, IContext *context, QueueMode mode);
    // Advances the running action to clock time t; true when the system left the active list.
    bool Update(unsigned int index, float t);
    bool FireEventTag(unsigned int tag, IContext *context);
    void SetState(float t, unsigned int state);
    void Flush();
    void Stop(float t, bool flush, IContext *context);
    void Complete(float t, bool flush, IContext *context);
    void Pause(float t, IContext *context);
    void Resume(float t, IContext *context);
    void Reset(float t, float rate, IContext *context);
    void Unload();
    void Relocate(unsigned int base);

  private:
    void InternalReset(float t, float rate);
    void EnterState(unsigned int state);
    const BRISQ::EventSeqState *FindState(unsigned int id) const;
    unsigned int ExecuteFilter(const BRISQ::EventSeqState *state, unsigned int stimulus, IContext *context) const;
    bool InvokeStimulus(unsigned int stimulus, float t, IContext *context);
    bool TerminateAction(unsigned int tag, float t, bool flush, IContext *context);
    void FireTimedEvents(float from, float to, IContext *context);
    void FireList(const BRISQ::EventList *list, IContext *context);
    void LeaveActiveList();

    Engine *mEngine;
    const BRISQ::EventSeqSystem *mSystem;
    const BRISQ::EventSeqState *mState;
    const BRISQ::EventSeqAction *mAction;
    float mActionRate;
    float mActionTime;
    float mActionLast;
    float mPausedAt;
    unsigned int mCurrentState;
    unsigned int mEndState;
    unsigned int mQueueEndState;
    float mQueueDuration;
    unsigned int mQueuedStimuli[kMaxQueued];
    // Counts ended actions, so code that fires a list can tell that the list ended the action
    // (even when it started the same action again).
    unsigned int mActionsEnded;
};

class Engine : public UTL::COM::Object, public IEngine
{
  public:
    Engine(UTL::COM::Object *owner, IContext *context, const UData *data, float t, float rate);
    ~Engine() override;

    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    void Release() override;
    const char *Name() const override;
    void Relocate(unsigned int base) override;
    void Unload() override;
    IContext *GetContext() const override { return mContext; }
    void SetContext(IContext *context) override { mContext = context; }
    unsigned int NumSystems() const override { return mNumSystems; }
    unsigned int GetSystemID(unsigned int index) const override;
    System *GetSystemByIndex(unsigned int index) override;
    System *FindSystem(unsigned int id) override;
    bool AnySystemInAction() const override;
    void SetAllSystemsState(float t, unsigned int state) override;
    bool ProcessStimulus(unsigned int systemId, unsigned int stimulus, float t, IContext *context,
                         QueueMode mode) override;
    bool ProcessStimulus(unsigned int stimulus, float t, IContext *context, QueueMode mode) override;
    bool Trigger(float t, IContext *context, QueueMode mode) override;
    bool FireEventTag(unsigned int tag, IContext *context) override;
    void Flush() override;
    void Stop(float t, bool flush, IContext *context) override;
    void Complete(float t, bool flush, IContext *context) override;
    void Pause(float t, IContext *context) override;
    void Resume(float t, IContext *context) override;
    void Reset(float t) override;
    void SetVerbose(bool verbose) override { mVerbose = verbose; }

    bool IsVerbose() const { return mVerbose; }
    unsigned int IndexOf(const System *system) const { return static_cast<unsigned int>(system - mSystems); }

  private:
    const BRISQ::EventSeqEngine *mEngine;
    IContext *mContext;
    System *mSystems;
    unsigned int mNumSystems;
    bool mVerbose;
};

constexpr int kMaxActiveSystems = 1024;

void Init(float t);
void Reset(float t);
void Update(float t);
void UpdateDelta(float dt);
IEngine *Create(UTL::COM::Object *owner, IContext *context, UCrc32 name, float t, float rate);
IEngine *Create(UTL::COM::Object *owner, IContext *context, const UData *data, float t, float rate);
void RegisterEngines(const UGroup *group);
void UnregisterEngines(const UGroup *group);
const UData *FindEngineData(UCrc32 name);
// Deserialises the block of size bytes at data and resolves its tag references; the root, or null
// when the block is refused.
const UGroup *PrepareBinary(void *data, unsigned int size, unsigned int delta);
unsigned int StringToID(const char *text);
// pointer moved by base, the distance its data moved (modulo 2^32); null stays null.
const void *RelocatePointer(const void *pointer, unsigned int base);
void EraseActiveSystem(unsigned int index);
unsigned int NumActiveSystems();
System *GetActiveSystem(unsigned int index);

int LoaderEventSequence(bChunk *chunk);
int UnloaderEventSequence(bChunk *chunk);
} // namespace EventSequencer

// The expression evaluator's input lookup for stimulus filters: filter is the StimulusFilter,
// values its 64 query values.
BRISQ::ExprValType StimulusFilterLookup(unsigned int name, unsigned int index, const void *filter,
                                        const BRISQ::ExprValType *values);
