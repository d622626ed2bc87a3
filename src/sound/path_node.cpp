// The walk of a track over the node graph: branch choice by control value, routers, the control
// nodes (entry, repeat, random, event), play requests with beat synchronisation against the
// master track, and the beat arithmetic of waits.
#include "sound/path_core.h"
#include "sound/path_track.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// These values of PATHNODE_index mark control nodes. An index above 0 names a sample instead, so
// the walk in PATHI_enternode ends at the first node whose index is positive.
const int kEntry = 0, kRepeat = -1, kRandom = -2, kEvent = -3;

WAYLOOMNODE *Node(int n)
{
    return PATHMAP_node(wlstate->pmap, n);
}

const WAYLOOMSAMPLE *Sample(const WAYLOOMNODE *n)
{
    if (n == nullptr || PATHNODE_index(n) <= 0)
        return nullptr;
    // Sample indices count from 1, because 0 is taken by kEntry: index 5 fetches sample 4 of the
    // map.
    return PATHMAP_sample(wlstate->pmap, static_cast<uint32_t>(PATHNODE_index(n) - 1));
}

PATHTRACK *TrackOf(const WAYLOOMNODE *n)
{
    int slot = PATHNODE_trackid(n);
    // A slot past the table gives null, as does an empty one, so callers test the track before
    // they touch its state.
    return slot < PATH_MAXTRACKS ? wlstate->track[slot] : nullptr;
}

void Progress(int node)
{
    if (pathgs.songprogress != nullptr)
        pathgs.songprogress(static_cast<int>(wlstate->idflags), node);
}

// Beats of a node; a node with beats but no bar count is taken as one bar, so that no beat
// length divides by zero.
uint32_t NodeBeats(const WAYLOOMNODE *n)
{
    int bars = PATHNODE_bars(n);
    return static_cast<uint32_t>(PATHNODE_beats(n) * (bars != 0 ? bars : 1));
}

// A start time 50 ms ahead of `when`; the current pass time when no time was computed, so that
// a track never waits on a stale or wrapped value.
uint32_t AheadOf(uint32_t when)
{
    const uint32_t lead = 5 * wlstate->timerinterval;
    // With a timer interval of 10 the lead is 50: a start at 1000 becomes 950, while 30 is not
    // above the lead and gives the pass time. Without the test the unsigned subtraction would
    // wrap.
    return when > lead ? when - lead : pathgs.milliseconds;
}
} // namespace

int PATHI_routenode(int from, int to)
{
    const WAYLOOMNODE *n = from >= 0 ? Node(from) : nullptr;
    if (n == nullptr || PATHNODE_routerid(n) == 0)
        return to;
    return PATHMAP_route(wlstate->pmap, PATHNODE_routerid(n), to);
}

// Fallback for a control value that lies in no branch range: the range end nearest to it wins. For
// control 50 and ranges 0 to 40 and 70 to 90 the distances are 10 and 20, so the first branch is
// taken. A tie keeps the earlier branch, and the first branch also answers when no distance is
// below 127.
int PATHI_pickclosestbranch(int count, int control, const WAYLOOMBRANCH *branches)
{
    if (count <= 0)
        return -1;
    int best = 127;
    const WAYLOOMBRANCH *choice = &branches[0];
    for (int i = 0; i < count; ++i)
    {
        const WAYLOOMBRANCH *b = &branches[i];
        int d = std::min(abs(PATHBRANCH_controlmin(b) - control), abs(PATHBRANCH_controlmax(b) - control));
        if (d < best)
        {
            best = d;
            choice = b;
        }
    }
    return PATHBRANCH_dstnode(choice);
}

int PATHI_nextnode(int node, int control, int commit)
{
    WAYLOOMNODE *n = Node(node);
    if (n == nullptr)
        return -1;
    PATHTRACK *t = TrackOf(n);
    if (t != nullptr && t->repeatnode == node)
    {
        // On an armed repeat node the counter replaces the control value, so the branch ranges
        // decide between another round and the way out. A repeat of 2 gives control 2, then 1,
        // then 0, and that last pass takes the counter to -1 and disarms the node. A negative
        // repeat does not count down: -1 gives 127 each time.
        control = static_cast<int>(static_cast<uint32_t>(t->repeat) & 127);
        if (PATHNODE_repeat(n) > 0 && commit)
        {
            t->repeat = t->repeat - 1;
            if (t->repeat == -1)
                t->repeatnode = -1;
        }
    }
    const int count = PATHNODE_numbranches(n);
    for (int i = 0; i < count; ++i)
    {
        const WAYLOOMBRANCH *b = PATHNODE_branch(n, i);
        // Ranges may overlap; the earlier branch then wins, so branch order matters.
        if (PATHBRANCH_controlmin(b) <= control && control <= PATHBRANCH_controlmax(b))
            return PATHBRANCH_dstnode(b);
    }
    return PATHI_pickclosestbranch(count, control, count > 0 ? PATHNODE_branch(n, 0) : nullptr);
}

// Walks from `to` through control nodes until a node with a sample is reached, and returns -1 when
// the walk ends before that. With commit set, the control nodes take effect on the way: counters
// are armed, events queued, progress reported. With commit at 0 it is a trial that leaves the
// track as it was and draws no random number.
int PATHI_enternode(int from, int to, int control, int commit)
{
    if (to < 0)
        return -1;
    int n = PATHI_routenode(from, to);
    WAYLOOMNODE *rec = n >= 0 ? Node(n) : nullptr;
    if (rec == nullptr)
        return -1;
    PATHTRACK *t = TrackOf(rec);
    const int given = control;
    // Bounded: a walk longer than the map has nodes is a cycle of control nodes, and ends the
    // track as a node without branches does.
    for (int steps = 0; PATHNODE_index(rec) <= 0; ++steps)
    {
        if (steps >= PATHMAP_numnodes(wlstate->pmap))
        {
            if (commit && from >= 0)
                Progress(-1);
            return -1;
        }
        if (commit)
        {
            switch (PATHNODE_index(rec))
            {
            case kEntry:
                if (t != nullptr)
                    t->entryinfo = rec;
                if (PATHNODE_controller(rec) == 1)
                    control = static_cast<int>(PATHI_random() & 127);
                Progress(n);
                break;
            case kRepeat:
                // The counter is set on first arrival. A loop that comes back to the node while it
                // is armed must find the counter as it was left, or it would start over each
                // round.
                if (t != nullptr && PATHNODE_repeat(rec) != 0 && t->repeatnode != n)
                {
                    t->repeatnode = static_cast<int16_t>(n);
                    t->repeat = PATHNODE_repeat(rec);
                }
                break;
            case kRandom:
                control = static_cast<int>(PATHI_random() & 127);
                break;
            case kEvent:
                PATHI_queuemapevent(PATHNODE_eventid(rec), 0xFFFFFFFFu);
                break;
            default:
                break;
            }
        }
        int m = PATHI_nextnode(n, control, commit);
        // Each step is routed by the node the walk set out from, not by the control node just
        // passed.
        n = m >= 0 ? PATHI_routenode(from, m) : m;
        if (m < 0 || n < 0)
        {
            if (commit && from >= 0)
                Progress(m < 0 ? m : n);
            return -1;
        }
        rec = Node(n);
        if (rec == nullptr)
            return -1;
        // A random value serves for one branch choice; the next control node starts again from the
        // caller's value.
        control = given;
    }
    return PATHI_routenode(from, n);
}

// Moves a track to its next beat or node and queues it. The track is changed in place before
// PATHI_queuenode runs, because that function reads the node and beat from it, so a copy is kept
// to undo the step.
int PATHI_seeknextnode(int slot)
{
    PATHTRACK *t = wlstate->track[slot];
    if (t == nullptr || t->node < 0)
        return 0;
    PATHTRACK saved;
    memcpy(static_cast<void *>(&saved), t, sizeof(PATHTRACK));
    const int32_t savedindex = wlstate->eventindex;
    int beat = t->ramtrack ? 1 : -1;
    const WAYLOOMNODE *cur = Node(t->node);
    int next;
    // A node played beat by beat keeps the track until its beats are used up. With 4 beats in 2
    // bars, beats 1 to 8 stay here; after the eighth PATHI_queuenode leaves nodebeat at 0 and the
    // walk moves on.
    if (t->nodebeat > 0 && cur != nullptr && PATHNODE_playbeats(cur) &&
        static_cast<uint32_t>(t->nodebeat) <= static_cast<uint32_t>(PATHNODE_beats(cur) * PATHNODE_bars(cur)))
    {
        next = t->node;
        beat = t->nodebeat;
    }
    else
    {
        next = PATHI_nextnode(t->node, t->control, 1);
        if (next < 0)
            Progress(next);
        if (next >= 0)
            next = PATHI_enternode(t->node, next, t->control, 1);
    }
    t->node = static_cast<int16_t>(next);
    t->nodebeat = next < 0 ? -1 : beat;
    int r = PATHI_queuenode(t);
    // A hard failure puts back the track and the event index, which also undoes the repeat count
    // held in this track. A retry keeps the new node and beat.
    if (r < 0 && r != PATHERR_RETRY)
    {
        memcpy(static_cast<void *>(t), &saved, sizeof(PATHTRACK));
        wlstate->eventindex = savedindex;
    }
    return r;
}

// Queues the track's current node. A bank track that must synchronise takes two calls: the first
// only picks a beat and a start time, and a later one, finding nodebeat set, plays it.
int PATHI_queuenode(PATHTRACK *t)
{
    PATHTRACK *master = wlstate->mastertrack >= 0 ? wlstate->track[wlstate->mastertrack] : nullptr;
    const WAYLOOMNODE *n = t->node >= 0 ? Node(t->node) : nullptr;
    if (n == nullptr)
    {
        t->entryinfo = nullptr;
        t->newestrequesthandle = -1;
        t->nodebeat = -1;
        t->node = -1;
        return 0;
    }
    t->entryinfo = Node(PATHNODE_partid(n));
    const WAYLOOMSAMPLE *sample = Sample(n);
    if (sample == nullptr || t->trackimp == nullptr)
        return sample == nullptr ? PATHERR_BADARG : PATHERR_NOIMP;
    uint32_t duration = PATHSAMPLE_duration(sample);
    // Without bars or beats the whole sample counts as one bar and one beat. A duration of 8000
    // with 2 bars of 4 beats gives a bar time of 4000 and a beat time of 1000.
    t->beattime = t->bartime = duration;
    if (PATHNODE_bars(n) != 0)
        t->bartime = duration / static_cast<uint32_t>(PATHNODE_bars(n));
    if (PATHNODE_beats(n) != 0)
        t->beattime = duration / NodeBeats(n);
    int beat = 0;
    if (!t->ramtrack)
        t->nodebeat = -1;
    else
    {
        const WAYLOOMNODE *entry = t->entryinfo;
        const bool synchronised = master != nullptr && master != t;
        const bool forced = synchronised && entry != nullptr && PATHNODE_forcesynch(entry);
        const bool perbeat = entry != nullptr && PATHNODE_playbeats(entry);
        // Starts zeroed, since PATHI_beatinfo leaves it alone when the master has no node; a beat
        // duration of 0 then switches off the forced timing below.
        PATHBEATINFO bi{};
        if (synchronised)
            PATHI_beatinfo(master, &bi);
        if (t->nodebeat < 0 && entry != nullptr && PATHNODE_synch(entry) != 0 && synchronised)
        {
            uint32_t when = 0;
            t->nodebeat = PATHI_choosesynchtime(t->node, *entry, bi, when);
            t->nextbeattime = AheadOf(when);
            return 0;
        }
        // Holds the request back while the master's next beat is near but not yet due. With an
        // interval of 10 and a beat of 500, a distance of 10 to 249 asks for a retry, while 5 or
        // 300 goes on.
        if (t->nodebeat >= 0 && forced && wlstate->timerinterval <= bi.timetonextbeat &&
            bi.timetonextbeat < bi.beatduration / 2)
            return PATHERR_RETRY;
        if (t->nodebeat <= 0)
            t->nodebeat = 1;
        t->nextbeattime = 0;
        beat = t->nodebeat;
        if (forced && bi.beatduration != 0)
        {
            uint32_t wait = bi.timetonextbeat;
            // A beat closer than one timer pass cannot be met, so the one after it is used: 4
            // becomes 504 for a beat of 500.
            if (wait < wlstate->timerinterval)
                wait += bi.beatduration;
            t->nextbeattime = AheadOf(wait + pathgs.milliseconds);
        }
        if (perbeat)
        {
            const uint32_t beats = NodeBeats(n);
            // Stores the beat for the next call; 0 marks the node as played out. The duration
            // handed to Play shrinks to one beat to match.
            t->nodebeat = static_cast<uint32_t>(beat) >= beats ? 0 : beat + 1;
            if (beats != 0)
                duration /= beats;
        }
        else
            t->nodebeat = 0;
    }
    int r = t->trackimp->Play(t->node, PATHI_sampleoffset(t->node), beat, 0, duration);
    t->newestrequesthandle = r;
    return r;
}

uint32_t PATHI_sampleoffset(int node)
{
    const WAYLOOMSAMPLE *s = Sample(Node(node));
    return s != nullptr ? PATHSAMPLE_offset(s) : 0;
}

// Returns the playing beat unmasked, while the copy in `bi` is cut to 8 bits. -1 means the track
// is on no node.
int PATHI_beatinfo(PATHTRACK *t, PATHBEATINFO *bi)
{
    const WAYLOOMNODE *n = t->node >= 0 ? Node(t->node) : nullptr;
    if (n == nullptr)
        return -1;
    PATHSTATUS s{};
    PATHI_status(t, &s);
    if (bi != nullptr)
    {
        bi->beats = static_cast<uint32_t>(PATHNODE_beats(n));
        bi->notes = static_cast<uint32_t>(PATHNODE_notes(n));
        bi->playingbeat = static_cast<uint32_t>(s.playingbeat) & 0xFF;
        bi->beatduration = s.beatduration;
        bi->barduration = s.barduration;
        bi->nodeduration = s.nodeduration;
        bi->timetonextbeat = s.timeleftinbeat;
        bi->timetonextbar = s.timeleftinbar;
        bi->timetonextnode = s.timeleftinnode;
    }
    return s.playingbeat;
}

// Time from now to the next point of a grid laid over the bar, starting at `offset` and repeating
// at `every`, both counted in notes of size `note`. Take a bar of 2000, beats of 500, equal note
// sizes, 800 left in the bar, offset 0 and every 1: elapsed is 1200, the points run 500, 1000,
// 1500, and the wait is 300.
int PATHI_calcwaitbeat(int every, int note, int offset, const PATHBEATINFO *bi)
{
    if (note <= 0)
        return 0;
    const float ratio = static_cast<float>(bi->notes) / static_cast<float>(note);
    const int64_t bar = bi->barduration;
    // Signed 64-bit values let the differences go below zero, which the unsigned fields could not.
    const int64_t elapsed = bar - static_cast<int64_t>(bi->timetonextbar);
    const int64_t first = static_cast<int64_t>(ratio * static_cast<float>(offset) * static_cast<float>(bi->beatduration));
    const int64_t step = static_cast<int64_t>(ratio * static_cast<float>(every) * static_cast<float>(bi->beatduration));
    int64_t point = first;
    if (point < elapsed)
    {
        // Without a step no later point of this bar exists: the first point of the next bar.
        if (step <= 0)
            point = bar + 1;
        else
            do
            {
                if (point >= bar)
                    break;
                point += step;
            } while (point <= elapsed);
    }
    // A point past the bar falls back to the first point of the next bar. With offset 2 and every
    // 3 in the same bar, 1000 steps to 2500, so 3000 is used and the wait is 1800.
    if (point > bar)
        point = bar + first;
    return static_cast<int>(point - elapsed);
}

// Finds the beat to start on and, through `when`, the clock time for it. The early returns leave
// or set a `when` of 0, which AheadOf turns into the current pass time.
int PATHI_choosesynchtime(int node, const WAYLOOMNODE &entry, const PATHBEATINFO &bi, unsigned int &when)
{
    const WAYLOOMNODE *n = node >= 0 ? Node(node) : nullptr;
    if (PATHNODE_partid(&entry) < 0 || n == nullptr)
        return 1;
    const WAYLOOMSAMPLE *sample = Sample(n);
    float beatlen = sample != nullptr ? static_cast<float>(PATHSAMPLE_duration(sample)) : 0.0f;
    if (PATHNODE_beats(n) != 0)
        beatlen /= static_cast<float>(NodeBeats(n));
    // A forced node follows the master's tempo, not the beat length of its own sample.
    if (PATHNODE_forcesynch(n))
        beatlen = static_cast<float>(bi.beatduration);
    const int beats = PATHNODE_beats(n);
    int beat = -1;
    if (beatlen < 1.0f)
    {
        // No beat length: start at the next pass.
        when = 0;
        return 1;
    }
    const int64_t left = bi.timetonextnode;
    const int64_t elapsed = std::max<int64_t>(0, static_cast<int64_t>(bi.nodeduration) - left);
    const int64_t kleft = static_cast<int64_t>(static_cast<float>(left) / beatlen);
    const int64_t kelapsed = static_cast<int64_t>(static_cast<float>(elapsed) / beatlen);
    // With beats of 500 and 1200 elapsed, two beats are complete and the third ends at 1500, so
    // the next beat is 300 away.
    const int64_t nextbeat = static_cast<int64_t>(static_cast<float>(kelapsed + 1) * beatlen) - elapsed;
    switch (PATHNODE_synch(&entry))
    {
    case 1:
        when = static_cast<uint32_t>(nextbeat);
        // Joins at the matching beat: in that example, with 4 beats to the bar, the track enters
        // on beat 4.
        beat = beats != 0 ? static_cast<int>((kelapsed + 1) % beats) + 1 : 1;
        break;
    case 2:
    {
        const int64_t span = static_cast<int64_t>(static_cast<float>(kleft) * beatlen);
        if (span <= 0 || beats == 0)
        {
            // Less than one beat left: the next beat is the master's node end.
            when = static_cast<uint32_t>(left);
            beat = 1;
        }
        else
        {
            // Counts beats back from the master's node end: with 2800 left, five whole beats cover
            // 2500, so the start is 300 away.
            when = static_cast<uint32_t>(left % span);
            beat = beats - static_cast<int>(kleft % beats) + 1;
        }
        break;
    }
    case 3:
        when = static_cast<uint32_t>(nextbeat);
        // Uses the same moment as case 1, but the new node begins at its own first beat.
        beat = 1;
        break;
    default:
        break;
    }
    if (when != 0)
        when += pathgs.milliseconds;
    return beat;
}
