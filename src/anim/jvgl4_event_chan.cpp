/*
 * Fires the timed events an animation step passes over and blends two event animations across a
 * transition. Both channel types run their time-sorted records through StepEvents, which keeps its
 * place in the caller's index and currentTime, so each playback needs its own pair, passed back
 * unchanged between steps. Raw records go to their handler as stored, while Plexo records are
 * first unpacked through a dictionary.
 */
#include "anim/jvgl4_event_chan.h"

#include "anim/jvgl4_channel_checks.h"

namespace JVGL4Anim
{
namespace
{
// One step over events sorted by time: fires those in (t0, t1], or after t0 and up to t1 when
// the step wraps, or those at exactly t1 for a zero step.
template <typename TimeOf, typename Fire>
void StepEvents(float t0, float t1, int n, int &index, float &currentTime, TimeOf timeOf, Fire fire)
{
    // The index is only a hint: a value out of range restarts the scan at 0, and the two loops
    // below then find the right place.
    if (index < 0 || index > n)
        index = 0;
    if (n == 0)
    {
        currentTime = t1;
        return;
    }
    // Going back is needed only when the step starts before the last one ended; otherwise the
    // events before index are already at or before t0.
    if (t0 < currentTime)
        while (index > 0 && timeOf(index - 1) > t0)
            --index;
    // Events at t0 belong to the previous step, and those jumped over by a seek forward are passed
    // without firing.
    while (index < n && timeOf(index) <= t0)
        ++index;
    if (t0 == t1)
    {
        // Back to the first event at or after t1 (none past the end: a pause after the last
        // event must not fire it again).
        while (index > 0 && timeOf(index - 1) >= t1)
            --index;
    }
    else if (t1 < t0)
    {
        // A wrap fires the tail here and the head below: with events at 1, 5 and 9, a step from 8
        // to 2 fires 9, then 1, and leaves index at 1.
        for (; index < n; ++index)
            fire(index);
        index = 0;
    }
    while (index < n && timeOf(index) <= t1)
        fire(index++);
    // The stored index stays on a real event. When that event has already fired, the next step's
    // skip loop passes it again.
    if (index > n - 1)
        index = n - 1;
    currentTime = t1;
}

EventHandler *HandlerFor(EventHandler **handlers, int eventId)
{
    if (handlers == nullptr || eventId < 0 || eventId >= kNumEventHandlers)
        return nullptr;
    return handlers[eventId];
}
} // namespace

bool RawEventChannel::Accepts(const AnimMemoryMap *anim)
{
    return AcceptsRawEvents(anim);
}

bool PlexoEventChannel::Accepts(const AnimMemoryMap *anim)
{
    return AcceptsPlexoEvents(anim);
}

void RawEventChannel::Eval(float fromTime, float toTime, int &index, float &currentTime, EventHandler **handlers,
                           void *userData) const
{
    const EventRecord *events = Events();
    StepEvents(
        fromTime, toTime, mNumEvents.Get() < 0 ? 0 : mNumEvents.Get(), index, currentTime,
        [&](int i) { return events[i].triggerTime.Get(); },
        [&](int i)
        {
            const EventRecord &r = events[i];
            EventHandler *handler = HandlerFor(handlers, r.eventId.Get());
            if (handler == nullptr)
                return;
            const Event event{r.eventId.Get(), r.triggerTime.Get(), r.duration.Get(), r.parameter.Get()};
            handler->HandleEvent(toTime, event, userData);
        });
}

void PlexoEventChannel::Eval(float fromTime, float toTime, int &index, float &currentTime, EventHandler **handlers,
                             void *userData) const
{
    const PlexoEvent *events = Events();
    StepEvents(
        fromTime, toTime, mNumEvents.Get() < 0 ? 0 : mNumEvents.Get(), index, currentTime,
        [&](int i) { return events[i].triggerTime.Get(); },
        [&](int i) { HandleEvents(toTime, handlers, userData, events[i]); });
}

// Reads the lowest bit first and moves pos on by the full width: from byte 0xB4 at pos 2, three
// bits give 5 and leave pos at 5. Bits past the 32nd are consumed but dropped. The caller must
// make sure the data reaches that far.
uint32_t ReadPackedBits(const uint8_t *data, unsigned int &pos, unsigned int bits)
{
    uint32_t value = 0;
    for (unsigned int b = 0; b < bits; ++b, ++pos)
        if (b < 32 && ((data[pos >> 3] >> (pos & 7)) & 1) != 0)
            value |= 1u << b;
    return value;
}

void PlexoEventChannel::HandleEvents(float time, EventHandler **handlers, void *userData, const PlexoEvent &event) const
{
    const PlexoDictionary *dict = mPlexoDict;
    if (dict == nullptr || event.mGlobalIndex.Get() >= dict->mNumPlexo.Get())
        return;
    // The global index picks the shared description, while the local index further down picks this
    // event's own packed bytes.
    const PlexoMetaData &meta = dict->mMetaData.Get()[event.mGlobalIndex.Get()];
    const int numParams = meta.mNumParams.Get();
    EventHandler *handler = HandlerFor(handlers, meta.mEventId.Get());
    // More parameters than the buffer holds, or nobody to tell: skipped.
    if (handler == nullptr || numParams > PlexoData::kMaxParams)
        return;
    int params[PlexoData::kMaxParams];
    unsigned int pos = 0;
    const int first = meta.mParamIdx.Get();
    // Without parameters the tables are not read (they may be absent).
    const uint8_t *bits =
        numParams > 0 ? mPlexoData.Get() + mPlexoDataIndex.Get()[event.mLocalIndex.Get()].Get() : nullptr;
    for (int k = 0; k < numParams; ++k)
    {
        // Values lie back to back without padding, so the widths must be read in order. A width of
        // 0 gives the start value itself.
        const unsigned int width = dict->mParamNumBits.Get()[first + k];
        const uint32_t value = ReadPackedBits(bits, pos, width);
        // The unsigned sum wraps instead of overflowing a signed int; a start of -10 plus a packed
        // 3 gives -7.
        params[k] = static_cast<int>(static_cast<uint32_t>(dict->mParamStartValue.Get()[first + k].Get()) + value);
    }
    // Both data and params live on this stack frame, so a handler must copy what it wants to keep.
    // The caller's userData travels inside data.
    PlexoData data{userData, meta.mInterfaceCRC.Get(), numParams, params};
    const Event e{meta.mEventId.Get(), event.triggerTime.Get(), 0.0f, 0.0f};
    handler->HandleEvent(time, e, &data);
}

void FnEventBlender::Set(FnAnim *anim0, float offset0, FnAnim *anim1, float offset1, float startTime, float duration,
                         TriggerType triggerType)
{
    mAnim[0] = anim0;
    mAnim[1] = anim1;
    mTimeOffset[0] = offset0;
    mTimeOffset[1] = offset1;
    mStartTransTime = startTime;
    mDuration = duration;
    mEndTransTime = startTime + duration;
    mTriggerType = triggerType;
}

void FnEventBlender::EvalAnim(int k, float fromTime, float toTime, float *out)
{
    // Shifts the step into the animation's own time: with an offset of 2, a step from 5 to 5.5
    // becomes 3 to 3.5. For a null animation, out is left untouched.
    if (mAnim[k] != nullptr)
        mAnim[k]->Eval(fromTime - mTimeOffset[k], toTime - mTimeOffset[k], out);
}

void FnEventBlender::Eval(float fromTime, float toTime, float *out)
{
    // Only toTime picks the branch, and the step is never split: with a start of 10 and a duration
    // of 2, a step from 9.9 to 10.1 counts wholly as transition. A zero duration never reaches the
    // middle branch.
    if (toTime <= mStartTransTime)
        EvalAnim(0, fromTime, toTime, out);
    else if (toTime >= mEndTransTime)
        EvalAnim(1, fromTime, toTime, out);
    else
    {
        if (mTriggerType != SECOND_ONLY)
            EvalAnim(0, fromTime, toTime, out);
        if (mTriggerType != FIRST_ONLY)
            EvalAnim(1, fromTime, toTime, out);
    }
}
} // namespace JVGL4Anim
