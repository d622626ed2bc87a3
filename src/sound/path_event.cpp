// The event queue of each project: copies of map events packed into the project's 4096-byte
// heap in queue order, run action by action on task passes, released when finished, expired or
// pushed out by priority; and the filters that keep the game from firing an event.
#include "sound/path_core.h"

#include <cstring>

namespace
{
// The project whose heap holds the copy, found by address alone. It can only find projects still
// entered in wlstates, so a project has to stay there until its heap has been dropped. Null means
// the copy lies in no project's heap; PATHI_releaseevent treats such a copy differently.
WAYLOOMSTATE *HeapOwner(const PATHEVENT *c)
{
    const char *p = reinterpret_cast<const char *>(c);
    for (WAYLOOMSTATE *s : wlstates)
        if (s != nullptr && p >= s->eventheap && p < s->eventheap + PATH_EVENTHEAPSIZE)
            return s;
    return nullptr;
}

// The end of the used part of a heap: past every copy in it that some queue still holds, so
// that a copy shared with another instance is never written over.
int HeapUsed(const WAYLOOMSTATE *owner)
{
    // The fill level isn't stored anywhere: it is the furthest end of the queued copies. With
    // copies at 0-99 and 100-179 the result is 180. A copy that never got into a queue therefore
    // takes no room, and the next one is written over it.
    int used = 0;
    for (const WAYLOOMSTATE *s : wlstates)
    {
        if (s == nullptr)
            continue;
        for (int i = 0; i < s->eventindex; ++i)
        {
            const char *p = reinterpret_cast<const char *>(s->eventqueue[i]);
            if (p < owner->eventheap || p >= owner->eventheap + PATH_EVENTHEAPSIZE)
                continue;
            int end = static_cast<int>(p - owner->eventheap) + PATHEVENT_size(s->eventqueue[i]);
            used = end > used ? end : used;
        }
    }
    return used;
}

// Closes the gap of a released copy of s bytes at c and repoints every queue.
void Compact(WAYLOOMSTATE *owner, char *c, int s)
{
    char *end = owner->eventheap + PATH_EVENTHEAPSIZE;
    // With c at offset 100 and s = 40, bytes 140-4095 move down to 100 and the last 40 become
    // zero; a queue entry at offset 140 then points to 100. The ranges overlap, hence memmove. Any
    // PATHEVENT pointer kept outside the queues is stale after this if it lay above c.
    memmove(c, c + s, static_cast<size_t>(end - (c + s)));
    memset(end - s, 0, static_cast<size_t>(s));
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr)
            continue;
        for (int i = 0; i < p->eventindex; ++i)
        {
            char *q = reinterpret_cast<char *>(p->eventqueue[i]);
            if (q > c && q < end)
                p->eventqueue[i] = reinterpret_cast<PATHEVENT *>(q - s);
        }
    }
}

// Keeps the sign, as division rounds towards zero: 5 gives 1, 4 gives 0, -5 gives -1.
int SignedRemainder2(int x)
{
    return x - 2 * (x / 2);
}

int Abs(int x)
{
    return x < 0 ? -x : x;
}
} // namespace

// Never follows the old pointers, so the queue may hold anything beforehand. The heap bytes stay,
// but without queue entries they no longer count as used.
void PATHI_clearevents(WAYLOOMSTATE *project)
{
    for (PATHEVENT *&e : project->eventqueue)
        e = nullptr;
    project->eventindex = 0;
}

PATHEVENT *PATHI_findevent(int id, uint32_t match)
{
    // Runs backwards, so the later of two events with the same ID wins. Only bits set in match are
    // compared; with a match of 0 the last existing event is taken.
    for (int i = PATHMAP_numevents(wlstate->pmap) - 1; i >= 0; --i)
    {
        PATHEVENT *e = PATHMAP_event(wlstate->pmap, i);
        if (e != nullptr && ((static_cast<uint32_t>(PATHEVENT_eventid(e)) ^ static_cast<uint32_t>(id)) & match) == 0)
            return e;
    }
    return nullptr;
}

int PATHI_queuemapevent(int id, uint32_t match)
{
    const PATHEVENT *e = PATHI_findevent(id, match);
    PATHEVENT *copy = e != nullptr ? PATHI_copyevent(e) : nullptr;
    if (copy == nullptr)
        return PATHERR_BADARG;
    // With all four instance bits in the mask, only the project bit still decides, so each loaded
    // instance of this map gets the same copy rather than one of its own.
    return PATHI_addevent(wlstate->idflags | PATH_ALLINSTANCES, copy);
}

PATHEVENT *PATHI_copyevent(const PATHEVENT *ev)
{
    const int used = HeapUsed(wlstate), size = PATHEVENT_size(ev);
    // An exact fit is refused too: with 4000 bytes used, an event of 96 is turned down and one of
    // 95 accepted.
    if (used + size >= PATH_EVENTHEAPSIZE)
        return nullptr;
    auto *copy = reinterpret_cast<PATHEVENT *>(wlstate->eventheap + used);
    memcpy(copy, ev, static_cast<size_t>(size));
    return copy;
}

int PATHI_addevent(unsigned int mask, PATHEVENT *copy)
{
    // Writes the nesting depth into each action. Conditions assessed 0 or 1 open a level, 2 and 3
    // stand one level out without changing the depth, 4 closes it. The sequence 0, action, 2,
    // action, 4 gets indents 0, 1, 0, 1, 0.
    int d = 0;
    for (int i = 0; i < PATHEVENT_numactions(copy); ++i)
    {
        PATHACTION *a = PATHEVENT_action(copy, i);
        if (PATHACTION_type(a) != PATHACTION_CONDITION)
        {
            PATHACTION_setindent(a, d);
            continue;
        }
        switch (PATHACTION_assess(a))
        {
        case 0:
        case 1:
            PATHACTION_setindent(a, d++);
            break;
        case 2:
        case 3:
            PATHACTION_setindent(a, d - 1);
            break;
        case 4:
            PATHACTION_setindent(a, --d);
            break;
        default:
            break;
        }
    }
    int queued = 0;
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr || (p->idflags & mask) != p->idflags)
            continue;
        // Gives up at the first full queue. Projects handled before it keep the copy, so -13
        // doesn't mean that no queue holds it.
        if (p->eventindex >= PATH_MAXQUEUEDEVENTS)
            return PATHERR_NOSLOT;
        const uint32_t now = PATH_milliseconds();
        PATHEVENT_setqueued(copy, now);
        PATHEVENT_setlastact(copy, now);
        p->eventqueue[p->eventindex++] = copy;
        ++queued;
    }
    return queued > 0 ? PATHERR_OK : PATHERR_BADARG;
}

void PATHI_removeevent(PATHEVENT *copy)
{
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr)
            continue;
        for (int i = 0; i < p->eventindex;)
        {
            if (p->eventqueue[i] != copy)
            {
                ++i;
                continue;
            }
            // The following entries slide into slot i, which is why i isn't advanced here and the
            // order of the queue is kept.
            for (int j = i; j + 1 < PATH_MAXQUEUEDEVENTS; ++j)
                p->eventqueue[j] = p->eventqueue[j + 1];
            p->eventqueue[PATH_MAXQUEUEDEVENTS - 1] = nullptr;
            --p->eventindex;
        }
    }
}

// Changes queue entries only; the bytes of the event itself are left to the caller.
void PATHI_moveevent(PATHEVENT *from, PATHEVENT *to)
{
    for (WAYLOOMSTATE *p : wlstates)
        if (p != nullptr)
            for (int i = 0; i < p->eventindex; ++i)
                if (p->eventqueue[i] == from)
                    p->eventqueue[i] = to;
}

// Releasing a copy takes it from the queues of other instances as well. For a heap copy the
// returned address no longer holds that event: its successor or zeros are there now, so use it for
// comparison only. The release callback is reached only by copies outside the heaps.
PATHEVENT *PATHI_releaseevent(int slot, PATHEVENTRESULT result)
{
    if (slot < 0 || slot >= wlstate->eventindex)
        return nullptr;
    PATHEVENT *c = wlstate->eventqueue[slot];
    // Taken out of every queue before the heap closes up, so that the copy moved into its
    // place is not taken for it.
    PATHI_removeevent(c);
    WAYLOOMSTATE *owner = HeapOwner(c);
    if (owner != nullptr)
        Compact(owner, reinterpret_cast<char *>(c), PATHEVENT_size(c));
    else if (pathgs.eventrelease != nullptr && PATHI_field(c, 4, 13, 13))
        pathgs.eventrelease(c, result);
    return c;
}

void PATHI_dropheap(WAYLOOMSTATE *project)
{
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr)
            continue;
        for (int i = 0; i < p->eventindex;)
        {
            // PATHI_removeevent shortens this queue, so i stays. The heap isn't compacted and no
            // callback runs, unlike in PATHI_releaseevent.
            if (HeapOwner(p->eventqueue[i]) == project)
                PATHI_removeevent(p->eventqueue[i]);
            else
                ++i;
        }
    }
}

int PATH_event(int handle, unsigned int event)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int r = PATHERR_BADARG;
    PATHEVENT *copy = nullptr;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!PATHI_switchproject(slot, handle))
            continue;
        // The event number carries its project in bits 24-27 and the ID below: 0x02000005 is event
        // 5 of project ID 1.
        if (!(event & (0x01000000u << PATHMAP_projectid(wlstate->pmap))))
            continue;
        const PATHEVENT *e = PATHI_findevent(static_cast<int>(event & PATH_ALLTRACKS), PATH_ALLTRACKS);
        if (e == nullptr)
            continue;
        if (PATHEVENT_beingfiltered(e))
        {
            r = PATHERR_BADARG;
            continue;
        }
        // One copy serves every instance reached. It lies in the heap of the first of them, so
        // another project's queue may point into that heap.
        if (copy == nullptr)
            copy = PATHI_copyevent(e);
        if (copy == nullptr)
            continue;
        r = PATHI_addevent(wlstate->idflags, copy);
    }
    PATHI_unlock();
    return r;
}

int PATH_clearallevents(int handle)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int r = PATHERR_BADARG;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!PATHI_switchproject(slot, handle))
            continue;
        r = PATHERR_OK;
        // Each release moves the queue up, so slot 0 is always the next to go. A project with an
        // empty queue still gives 0.
        while (wlstate->eventindex > 0)
            PATHI_releaseevent(0, PATHEVENT_PURGED);
    }
    PATHI_unlock();
    return r;
}

// Only the ID of ev is used. The flag goes on the map's event, found with the same mask as in
// PATH_event, which tests it there; events already queued run on.
void PATHI_seteventfilter(const PATHEVENT *ev, int on)
{
    PATHEVENT *e = PATHI_findevent(PATHEVENT_eventid(ev), PATH_ALLTRACKS);
    if (e != nullptr)
        PATHEVENT_setbeingfiltered(e, on & 1);
}

void PATHI_clearalleventfilters()
{
    for (int i = 0; i < PATHMAP_numevents(wlstate->pmap); ++i)
        if (PATHEVENT *e = PATHMAP_event(wlstate->pmap, i))
            PATHEVENT_setbeingfiltered(e, 0);
}

// Weighs the event against those queued after it. Odd priorities also win ties: 5 purges a later
// 5, while 4 purges only 1 to 3. A negative priority never purges later events from here, but from
// a later slot it can push this one out: -5 displaces 4. Equal even values such as 4 and 4
// coexist. Returns 0 when this event must go.
int PATHI_eventtakespriority(int slot)
{
    const int p = PATHEVENT_priority(wlstate->eventqueue[slot]);
    for (int j = slot + 1; j < wlstate->eventindex; ++j)
    {
        const int q = PATHEVENT_priority(wlstate->eventqueue[j]);
        if (q == 0)
            continue;
        const int a = Abs(q);
        if (p > 0 && a < Abs(p) + SignedRemainder2(p))
        {
            PATHI_releaseevent(j, PATHEVENT_PURGED);
            --j;
        }
        else if ((q < 0 || a > Abs(p)) && Abs(p) < a + SignedRemainder2(a))
            return 0;
    }
    return 1;
}

int PATHI_serviceevent(int slot)
{
    PATHEVENT *c = wlstate->eventqueue[slot];
    const uint32_t now = pathgs.milliseconds;
    // The stamp comes from PATH_milliseconds, now from the pass time. A copy stamped later than
    // this pass waits for the next one.
    if (now < PATHEVENT_lastact(c))
        return 0;
    int count = 0;
    while (PATHEVENT_currentaction(c) < PATHEVENT_numactions(c))
    {
        // The position is read from the copy on each round, so a change made to it by an action
        // counts at once. An action that isn't done stops the event here until a later pass.
        PATHACTION *a = PATHEVENT_action(c, PATHEVENT_currentaction(c));
        if (!PATHACTION_done(a) && PATHI_serviceaction(c, a) == 0)
            break;
        ++count;
        PATHEVENT_setcurrentaction(c, PATHEVENT_currentaction(c) + 1);
        PATHEVENT_setlastact(c, now);
    }
    return count;
}

int PATHI_serviceeventqueue()
{
    const uint32_t now = pathgs.milliseconds;
    int total = 0;
    for (int i = 0; i < PATH_MAXQUEUEDEVENTS; ++i)
    {
        if (i >= wlstate->eventindex)
        {
            wlstate->eventqueue[i] = nullptr;
            continue;
        }
        PATHEVENTRESULT outcome = PATHEVENT_PENDING;
        PATHEVENT *c = wlstate->eventqueue[i];
        // The later tests override the earlier: purged over expired over finished. An event whose
        // last action completes in this pass is still queued and is released as finished on the
        // next.
        if (PATHEVENT_currentaction(c) >= PATHEVENT_numactions(c))
            outcome = PATHEVENT_FINISHED;
        // Queued at 1000 with an expiry of 500, it goes at 1501, not at 1500. An expiry of 0 means
        // no limit.
        if (PATHEVENT_expiry(c) != 0 && PATHEVENT_queued(c) + PATHEVENT_expiry(c) < now)
            outcome = PATHEVENT_EXPIRED;
        if (PATHEVENT_priority(c) != 0 && !PATHI_eventtakespriority(i))
            outcome = PATHEVENT_PURGED;
        if (outcome == PATHEVENT_PENDING)
            total += PATHI_serviceevent(i);
        else
        {
            PATHI_releaseevent(i, outcome);
            // The next event has moved into this slot and must get its turn in this pass.
            --i;
        }
    }
    return total;
}
