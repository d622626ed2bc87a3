// Which scheduled speech events may be said, when, and in which order: the validations, the
// pass over the request queue and the dispatch to the speech library.
#include "attrib/attrib_classes.h"
#include "audio/sound_switches.h"
#include "sim/isimable.h"
#include "sound/plexo.h"
#include "speech/jvx_character.h"
#include "speech/sound_ai.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "vehicle/irenderable.h"

#include <algorithm>
#include <cmath>

namespace Speech
{
namespace
{
// Priorities above this belong to interrupts.
constexpr int kInterruptPriority = 100;

// Finds the event's tuning row through the hash that mHashMap holds for its ID. The checks below
// take their limits from this row, not from the event.
Attrib::Gen::speech SpeechOf(const ScheduledSpeechEvent &ev)
{
    return Attrib::Gen::speech(
        Attrib::FindCollectionWithDefault(Attrib::Gen::speech::ClassKey(), Manager::mHashMap.GetHash(ev.ID)));
}

// The queues hold raw pointers, so whoever calls this must also take the pointer out of its queue,
// or make sure nothing reads it again.
void DestroyEvent(ScheduledSpeechEvent *ev)
{
    delete ev;
}

// The initial delay: deferred until it has run out, then the event's life starts.
bool StillDelayed(ScheduledSpeechEvent &ev, const Attrib::Gen::speech &att)
{
    if ((ev.flags & DELAYED) == 0)
        return false;
    if (SecondsSince(ev.entry_time) < att.InitDelay())
        return true;
    // Expiry counts from entry_time, so restarting it here keeps the delay out of the event's
    // life. With a delay of 2 s and an expiry of 5 s, an event entered at 10 s is held until 12 s
    // and expires after 17 s. Clearing DELAYED makes this happen once.
    ev.entry_time = WorldTimer;
    ev.flags &= static_cast<uint16_t>(~DELAYED);
    return false;
}

// A dependency counts if it is playing now. Otherwise backTime picks the test: a positive value
// asks whether it was said less than that many seconds ago, while zero or less asks whether it
// stands at the front of mEvtHistory.
bool DependencyQualifies(const Attrib::RefSpec &dep, float backTime)
{
    const auto id = static_cast<SPCHType_1_EventID>(Attrib::Gen::speech(dep).SpeechID());
    if (Manager::IsCopSpeechPlaying(id))
        return true;
    // The count is tested first so that the stored time of an event that was never said is not
    // used.
    if (backTime > 0.0f)
        return Manager::mGlobalHistory.GetCount(id) > 0 && SecondsSince(Manager::mGlobalHistory.GetTime(id)) < backTime;
    if (Manager::mEvtHistory.empty())
        return false;
    return dep.GetCollectionKey() == Manager::mHashMap.GetHash(Manager::mEvtHistory.front());
}

bool FollowsADependency(const Attrib::Gen::speech &att)
{
    // One qualifying dependency is enough. An empty list gives false here, so RunChecks tests for
    // that case before it calls.
    for (unsigned int i = 0; i < att.Num_DepFollow(); ++i)
        if (DependencyQualifies(att.DepFollow(i), att.BackTime()))
            return true;
    return false;
}

// An actor whose object is found and drawable but not seen; any other actor passes.
bool OutOfView(const JVXCharacter &actor)
{
    const ISimable *simable = ISimable::FindInstance(actor.GetHandle());
    if (simable == nullptr)
        return false;
    IRenderable *renderable = nullptr;
    if (!simable->QueryInterface(&renderable) || renderable == nullptr)
        return false;
    return !renderable->InView();
}

// The heat and speed checks need the sound AI; without it they pass rather than read nothing.
bool HeatOutside(const Attrib::Gen::speech &att)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return false;
    // Only the low 16 bits of the heat are compared, read as a signed number. Both limits are
    // inclusive.
    const int16_t heat = static_cast<int16_t>(ai->mPlayerHeat & 0xFFFF);
    return heat > att.MaxHeat() || heat < att.MinHeat();
}

bool SpeedOutside(const Attrib::Gen::speech &att)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return false;
    const float speed = std::fabs(ai->mPlayerSpeed);
    // The sign of the speed is ignored. The negated comparison also puts a NaN speed outside the
    // range, which a plain "greater than" would let through.
    return speed < att.MinPlayerSpeed() || !(speed <= att.MaxPlayerSpeed());
}

// The mask picks the checks and the first one that fails decides. The two that ditch come before
// those that defer, so an expired event is dropped even if it would also have to wait for dead air
// or a dependency.
SpeechValRtnType RunChecks(ScheduledSpeechEvent &ev, const Attrib::Gen::speech &att, unsigned mask)
{
    const int count = Manager::mGlobalHistory.GetCount(ev.ID);
    if ((mask & kCheckExpiry) && SecondsSince(ev.entry_time) > att.expiry())
        return kDitchEvt;
    // A negative MaxPlayback turns this limit off.
    if ((mask & kCheckMaxPlayback) && att.MaxPlayback() >= 0 && count > att.MaxPlayback())
        return kDitchEvt;
    if ((mask & kCheckDeadAir) && att.DeadAir() > 0.0f && Manager::m_deadair < att.DeadAir())
        return kDeferEvt;
    // An event with no count in the global history has no earlier time to keep a distance from, so
    // the interval does not hold it back.
    if ((mask & kCheckInterval) && count != 0 && SecondsSince(Manager::mGlobalHistory.GetTime(ev.ID)) < att.Interval())
        return kDeferEvt;
    // Events without an actor skip the distance, view and line of sight checks. Written this way,
    // a NaN distance defers the event.
    if ((mask & kCheckCulling) && ev.actor != nullptr && !(ev.actor->GetDistance() <= att.CullingRange()))
        return kDeferEvt;
    if ((mask & kCheckDepFollow) && att.Num_DepFollow() != 0 && !FollowsADependency(att))
        return kDeferEvt;
    if ((mask & kCheckOnScreen) && att.OnScreenOnly() && ev.actor != nullptr && OutOfView(*ev.actor))
        return kDeferEvt;
    if ((mask & kCheckLOS) && att.reqLOS() && ev.actor != nullptr && !ev.actor->HasLOS())
        return kDeferEvt;
    if ((mask & kCheckHeat) && HeatOutside(att))
        return kDeferEvt;
    if ((mask & kCheckSpeed) && SpeedOutside(att))
        return kDeferEvt;
    return kKeepEvt;
}

bool IsInterrupt(const ScheduledSpeechEvent &ev)
{
    return SpeechOf(ev).interrupt() != 0;
}

// Whether the line the cop speech module plays may be cut by first.
bool CurrentLineAllowsInterrupt(const ScheduledSpeechEvent &first)
{
    const GameSpeech *cop = CopSpeech();
    if (cop == nullptr || cop->m_currEvent == nullptr)
        return true;
    if ((cop->m_flags & Module::kForcingSilence) != 0)
        return true;
    const Attrib::Gen::speech current = SpeechOf(*cop->m_currEvent);
    if (current.Interruptable())
        return true;
    // A line that is not interruptable gives way only if it is itself an interrupt and the
    // newcomer has strictly higher priority. At 120 against 120 the current line goes on.
    return current.interrupt() && first.priority > cop->m_currEvent->priority;
}

void SortQueue(SchedSpchEvents &queue)
{
    // std::sort does not promise to keep the order of events that compare equal.
    std::sort(queue.begin(), queue.end(), ScheduledSpeechEvent::sort_nested_priority);
}

bool AllSamplesReady(const ScheduledSpeechEvent &ev)
{
    // Null entries count as not ready, so 3 expected samples with 2 ready gives false. The
    // expected number is the one IndirectSpeechEvent stored from SPCH_Play.
    int ready = 0;
    for (const SpeechSampleData *sample : ev.assoc_samples)
        if (sample != nullptr && sample->ready)
            ++ready;
    return ready == ev.assoc_samples_count;
}
} // namespace

// A predicate with a side effect: when it returns true the event has already been deleted. It fits
// std::remove_if, which calls it exactly once per element, and the caller must then discard the
// leftover tail without deleting it.
bool InteruptedAndNotDelayed(ScheduledSpeechEvent *ev)
{
    if (!IsInterrupt(*ev) || (ev->flags & DELAYED) != 0)
        return false;
    DestroyEvent(ev);
    return true;
}

// Ordinary events pass here once their delay is over; their remaining checks wait until
// GetNextEvent. Interrupts skip that wait, so they face the whole set now, and a keep becomes
// kIntEvt to route them to their own queue.
SpeechValRtnType Manager::PreValidate(ScheduledSpeechEvent &ev)
{
    if (ev.flags & BW_DEFERRED)
        return kDeferEvt;
    const Attrib::Gen::speech att = SpeechOf(ev);
    if (StillDelayed(ev, att))
        return kDeferEvt;
    if (!att.interrupt())
        return kKeepEvt;
    const SpeechValRtnType r = PostValidate(&ev, kCheckAll);
    return r == kKeepEvt ? kIntEvt : r;
}

SpeechValRtnType Manager::PostValidate(ScheduledSpeechEvent *ev, unsigned mask)
{
    if (ev == nullptr)
        return kDitchEvt;
    const Attrib::Gen::speech att = SpeechOf(*ev);
    // This comes before the mask is looked at, so a delayed event is deferred even when only
    // expiry is asked for, and it cannot expire during its delay.
    if (StillDelayed(*ev, att))
        return kDeferEvt;
    return RunChecks(*ev, att, mask);
}

void Manager::Deduce()
{
    // Deferred events are collected apart so that the loop can empty the request queue without
    // meeting them again in the same pass.
    SchedSpchEvents deferred;
    SchedSpchEvents &requests = mEvents[kRequests];
    while (!requests.empty())
    {
        ScheduledSpeechEvent *ev = requests.front();
        requests.erase(requests.begin());
        switch (PreValidate(*ev))
        {
            case kKeepEvt:
                mEvents[kFiltered].push_back(ev);
                break;
            case kIntEvt:
                mEvents[kInterrupts].push_back(ev);
                break;
            case kDeferEvt:
                deferred.push_back(ev);
                break;
            default:
                DestroyEvent(ev);
                break;
        }
    }
    // Deferred events get an expiry test here, since PreValidate does not run one on ordinary
    // events. Those still alive go back to the requests, or to the interrupt queue if they are
    // interrupts.
    for (ScheduledSpeechEvent *ev : deferred)
    {
        if (PostValidate(ev, kCheckExpiry) == kDitchEvt)
            DestroyEvent(ev);
        else if (IsInterrupt(*ev))
            mEvents[kInterrupts].push_back(ev);
        else
            requests.insert(requests.begin(), ev);
    }
    ServiceFilteredEvents();
    // False means that the first interrupt was destroyed and the next one may be tried. Each such
    // round shortens the queue, so the loop ends.
    while (!ServiceInterruptEvents())
    {
    }
}

void Manager::ServiceFilteredEvents()
{
    SchedSpchEvents &filtered = mEvents[kFiltered];
    if (filtered.empty())
        return;
    SortQueue(filtered);
    for (ScheduledSpeechEvent *ev : filtered)
    {
        // -5 means the library chose nothing and the event is dropped. -2 means it could not be
        // played now, so it returns to the requests unless it has expired. Other results move it
        // to playback.
        const int r = IndirectSpeechEvent(ev, false);
        if (r == -5)
            DestroyEvent(ev);
        else if (r == -2)
        {
            if (PostValidate(ev, kCheckExpiry) == kDitchEvt)
                DestroyEvent(ev);
            else
                mEvents[kRequests].insert(mEvents[kRequests].begin(), ev);
        }
        else
            mEvents[kPlayback].push_back(ev);
    }
    // By now each pointer has been destroyed or handed to another queue, so clearing drops no live
    // event.
    filtered.clear();
}

bool Manager::ServiceInterruptEvents()
{
    SchedSpchEvents &interrupts = mEvents[kInterrupts];
    if (interrupts.empty())
        return true;
    SortQueue(interrupts);
    ScheduledSpeechEvent *first = interrupts.front();
    if (!CurrentLineAllowsInterrupt(*first))
    {
        // If the current line may not be cut, the whole queue goes back to the requests and is
        // validated again on the next pass.
        for (ScheduledSpeechEvent *ev : interrupts)
            mEvents[kRequests].push_back(ev);
        interrupts.clear();
        return true;
    }
    const int r = IndirectSpeechEvent(first, false);
    if (r == -5)
    {
        interrupts.erase(interrupts.begin());
        DestroyEvent(first);
        return false;
    }
    if (r == -2 && PostValidate(first, kCheckExpiry) != kDitchEvt)
    {
        interrupts.erase(interrupts.begin());
        mEvents[kRequests].insert(mEvents[kRequests].begin(), first);
        return true;
    }
    SchedSpchEvents &playback = mEvents[kPlayback];
    // Interrupts already waiting in playback whose delay is over are destroyed to make room for
    // the new one. Ordinary and delayed events stay in their order.
    SchedSpchEvents::iterator kept = std::remove_if(playback.begin(), playback.end(), InteruptedAndNotDelayed);
    // The tail left by remove_if may hold pointers to events that are already deleted, so it is
    // popped without being read.
    while (playback.end() != kept)
        playback.pop_back();
    playback.insert(playback.begin(), first);
    // Only the first interrupt survives a pass. With three queued, the first now belongs to
    // playback and the other two are destroyed, which is why the loop starts at the second.
    for (auto it = interrupts.begin() + 1; it != interrupts.end(); ++it)
        DestroyEvent(*it);
    interrupts.clear();
    return true;
}

int Manager::IndirectSpeechEvent(ScheduledSpeechEvent *ev, bool chooseOnly)
{
    if (!IsSpeechEnabled || m_speechMode == SPEECH_SPLITSCREEN_MODE || ev == nullptr)
        return -2;
    void *payload = ev->GetData(nullptr);
    // The request is put to the library before SPCH_Choose is asked to pick from it. This result
    // is what the caller gets once choosing, and playing if wanted, have succeeded.
    const int r = CallSpeechFunction(*ev->fh, *ev->iid, payload);
    mCurrentEvent = ev;
    GameSpeech *cop = CopSpeech();
    const unsigned channel = static_cast<unsigned>(cop != nullptr ? cop->GetChannel() : int{GAME_CHANNEL});
    if (SPCH_Choose(channel) == 0)
        return -5;
    if (!chooseOnly)
    {
        const int n = SPCH_Play(channel);
        // AllSamplesReady later compares the loaded samples with this number.
        ev->assoc_samples_count = static_cast<uint8_t>(n & 0xFF);
        if (n == 0)
            return -2;
    }
    return r;
}

// The returned event stays in the playback queue and is not handed over. Deferred events are
// stepped over so that a later one may speak, while a ditched one ends the search for this call.
ScheduledSpeechEvent *Manager::GetNextEvent()
{
    SchedSpchEvents &playback = mEvents[kPlayback];
    if (playback.empty())
        return nullptr;
    // An interrupt put at the front keeps its place.
    if (playback.size() > 1 && playback.front()->priority <= kInterruptPriority)
        SortQueue(playback);
    for (auto it = playback.begin(); it != playback.end();)
    {
        ScheduledSpeechEvent *ev = *it;
        if (!ev->assoc_samples_prep)
        {
            if (!AllSamplesReady(*ev))
            {
                // The first event still loading holds the queue for this frame.
                if (PostValidate(ev, kCheckExpiry) == kDitchEvt || ev->assoc_samples_count == 0)
                {
                    playback.erase(it);
                    DestroyEvent(ev);
                }
                return nullptr;
            }
            // Set once, so the samples are not counted again. The life of the event restarts here
            // to keep loading time out of its expiry; a delayed event keeps its entry time because
            // its delay is still measured from it.
            ev->assoc_samples_prep = 1;
            if ((ev->flags & DELAYED) == 0)
                ev->entry_time = WorldTimer;
        }
        const SpeechValRtnType r = PostValidate(ev, kCheckAll);
        if (r == kDitchEvt)
        {
            playback.erase(it);
            DestroyEvent(ev);
            return nullptr;
        }
        if (r == kKeepEvt)
            return ev;
        ++it;
    }
    return nullptr;
}

// Returns the seconds of silence still owed after the event, or -1 when none are. With an enforced
// 3 s, an event that finished 1 s ago gives 2, and one that finished 3 s ago gives -1.
float Manager::IsEventDead(ScheduledSpeechEvent *ev)
{
    if (ev == nullptr)
        return -1.0f;
    const float e = SpeechOf(*ev).EnforceDeadAir();
    if (e <= 0.0f)
        return -1.0f;
    const float s = SecondsSince(ev->finish_time);
    return s >= e ? -1.0f : e - s;
}
} // namespace Speech
