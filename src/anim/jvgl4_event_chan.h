#pragma once
// Event channels: FnRawEventChannel (type 1, events with an id, a time, a duration and a
// parameter) and FnPlexoEventChannel (type 24, sound-interface events whose integer parameters
// are bit-packed against a bank's dictionary). Playing from one time to the next fires every
// event of the step to the application's handler for the event's id; FnEventBlender switches
// event evaluation between two animations during a transition. A handler table has
// kNumEventHandlers entries (null where nobody listens); events whose id lies outside it, or
// sound-interface events with more parameters than the 256-entry buffer, are skipped. Records
// are checked against their image when an evaluator is bound. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
using JVGL4::beF32;

constexpr int kNumEventHandlers = 256;

// An event as a handler receives it.
struct Event
{
    int eventId;
    float triggerTime;
    float duration;
    float parameter;
};

// What a handler receives as extra data with a sound-interface event.
struct PlexoData
{
    static constexpr int kMaxParams = 256;

    void *mUserData;
    unsigned short mInterfaceCRC;
    int mNumParams;
    int *mParams;
};

class EventHandler
{
  public:
    EventHandler() : mpSuccessor(nullptr) {}
    virtual void HandleEvent(float time, const Event &event, void *extraData) = 0;
    virtual ~EventHandler() {}

    EventHandler *mpSuccessor; // not used by the channels
};

struct EventRecord
{
    beI32 eventId;
    beF32 triggerTime;
    beF32 duration;
    beF32 parameter;
};
static_assert(sizeof(EventRecord) == 16, "image layout");

struct RawEventChannel : AnimMemoryMap
{
    beI32 mNumEvents;

    static bool Accepts(const AnimMemoryMap *anim);
    const EventRecord *Events() const { return reinterpret_cast<const EventRecord *>(this + 1); }
    // Fires the events of the step (fromTime, toTime], advancing index and currentTime.
    void Eval(float fromTime, float toTime, int &index, float &currentTime, EventHandler **handlers,
              void *userData) const;
};
static_assert(sizeof(RawEventChannel) == 8, "image layout");

struct PlexoMetaData
{
    beI32 mEventId;
    beU16 mNumParams;
    beU16 mInterfaceCRC;
    beI32 mParamIdx; // first entry of this event's parameters in the two parameter arrays
};
static_assert(sizeof(PlexoMetaData) == 12, "image layout");

struct PlexoDictionary
{
    beI32 mNumPlexo;
    bPtr32<const beI32> mParamStartValue;
    bPtr32<const uint8_t> mParamNumBits;
    bPtr32<const PlexoMetaData> mMetaData;
};
static_assert(sizeof(PlexoDictionary) == 16, "image layout");

struct PlexoEvent
{
    beU16 mGlobalIndex; // entry of the dictionary
    beU16 mLocalIndex;  // entry of mPlexoDataIndex
    beF32 triggerTime;
};
static_assert(sizeof(PlexoEvent) == 8, "image layout");

struct PlexoEventChannel : AnimMemoryMap
{
    beI32 mNumEvents;
    bPtr32<const PlexoDictionary> mPlexoDict;
    bPtr32<const beU16> mPlexoDataIndex; // per event: byte offset of its packed parameters
    bPtr32<const uint8_t> mPlexoData;

    static bool Accepts(const AnimMemoryMap *anim);
    const PlexoEvent *Events() const { return reinterpret_cast<const PlexoEvent *>(this + 1); }
    void Eval(float fromTime, float toTime, int &index, float &currentTime, EventHandler **handlers,
              void *userData) const;
    // Decodes one event's parameters and delivers it.
    void HandleEvents(float time, EventHandler **handlers, void *userData, const PlexoEvent &event) const;
};
static_assert(sizeof(PlexoEventChannel) == 20, "image layout");

// The unsigned value of `bits` bits (at most 32) read least significant first from bit *pos of
// data; *pos advances past them.
uint32_t ReadPackedBits(const uint8_t *data, unsigned int &pos, unsigned int bits);

template <typename Record>
class FnEventChannel : public FnAnimMemoryMap
{
  public:
    void SetAnimMemoryMap(AnimMemoryMap *anim) override
    {
        mpAnim = anim != nullptr && Record::Accepts(anim) ? anim : nullptr;
        mCurrentIdx = 0;
        mCurrentTime = 0.0f;
    }
    bool EvalEvent(float fromTime, float toTime, EventHandler **handlers, void *userData) override
    {
        if (mpAnim != nullptr)
            static_cast<const Record *>(mpAnim)->Eval(fromTime, toTime, mCurrentIdx, mCurrentTime, handlers, userData);
        return true;
    }
    // out is taken as the handler table.
    void Eval(float fromTime, float toTime, float *out) override
    {
        EvalEvent(fromTime, toTime, reinterpret_cast<EventHandler **>(out), nullptr);
    }

    int CurrentIdx() const { return mCurrentIdx; }
    float CurrentTime() const { return mCurrentTime; }

  protected:
    explicit FnEventChannel(AnimTypeId::Type type) : FnAnimMemoryMap(type), mCurrentIdx(0), mCurrentTime(0.0f) {}

  private:
    int mCurrentIdx;
    float mCurrentTime;
};

class FnRawEventChannel : public FnEventChannel<RawEventChannel>
{
  public:
    FnRawEventChannel() : FnEventChannel(AnimTypeId::ANIM_RAWEVENT) {}
};

class FnPlexoEventChannel : public FnEventChannel<PlexoEventChannel>
{
  public:
    FnPlexoEventChannel() : FnEventChannel(AnimTypeId::ANIM_PLEXOEVENT) {}
};

class FnEventBlender : public FnAnim
{
  public:
    enum TriggerType
    {
        FIRST_ONLY = 0,
        SECOND_ONLY = 1,
        BOTH = 2,
    };

    FnEventBlender()
        : FnAnim(AnimTypeId::ANIM_EVENTBLENDER), mAnim{nullptr, nullptr}, mTimeOffset{0.0f, 0.0f},
          mStartTransTime(0.0f), mEndTransTime(0.0f), mDuration(0.0f), mTriggerType(FIRST_ONLY)
    {
    }
    ~FnEventBlender() override {}

    // From anim0 (started at offset0 on the blender's clock) to anim1 over
    // [startTime, startTime + duration]; neither is owned.
    void Set(FnAnim *anim0, float offset0, FnAnim *anim1, float offset1, float startTime, float duration,
             TriggerType triggerType);
    void Eval(float fromTime, float toTime, float *out) override;

  private:
    void EvalAnim(int k, float fromTime, float toTime, float *out);

    FnAnim *mAnim[2];
    float mTimeOffset[2];
    float mStartTransTime;
    float mEndTransTime;
    float mDuration;
    TriggerType mTriggerType;
};
} // namespace JVGL4Anim
