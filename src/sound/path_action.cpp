// The actions of a queued event: conditions with if, else-if, else, while and end, waits in ms
// and in musical time, branches, fades, values and arithmetic on named variables and track
// properties, further events, filters, calls back into the game, timed pauses and sub-banks.
#include "sound/path_core.h"
#include "sound/path_fade.h"
#include "sound/path_track.h"

#include <cstring>

namespace
{
// What an operand of type PATH_VALUE_SPECIAL can name. PATHI_getvalue reads them all,
// PATHI_setvalue writes only some. The times to the next beat, bar and node must stay adjacent,
// because WaitTime tests them as a range.
enum PATHSPECIALVALUETYPE
{
    PATH_CONTROLLER = 1,
    PATH_CURRENTNODE = 2,
    PATH_CURRENTPART = 3,
    PATH_CURRENTSECTION = 4,
    PATH_EVENTEXPIRY = 5,
    PATH_EVENTPRIORITY = 6,
    PATH_FXBUS = 7,
    PATH_FXDRYLEVEL = 8,
    PATH_FXSENDLEVEL = 9,
    PATH_MAINVOICE = 10,
    PATH_NEXTNODE = 11,
    PATH_NOBRANCHING = 12,
    PATH_NODEDURATION = 13,
    PATH_PAUSE = 14,
    PATH_PITCHMULT = 15,
    PATH_PLAYINGNODE = 16,
    PATH_PLAYSTATUS = 17,
    PATH_RANDOMSHORT = 18,
    PATH_TIMENOW = 19,
    PATH_TIMETONEXTBEAT = 20,
    PATH_TIMETONEXTBAR = 21,
    PATH_TIMETONEXTNODE = 22,
    PATH_VOLUME = 23,
    PATH_TIMESTRETCH = 24,
    PATH_BARDURATION = 25,
    PATH_BEATDURATION = 26,
};

enum PATHCOMPARE
{
    PATH_COMPARE_INVALID = 0,
    PATH_COMPARE_EQUALS = 1,
    PATH_COMPARE_NOT_EQUAL = 2,
    PATH_COMPARE_GREATER_THAN = 3,
    PATH_COMPARE_LESS_THAN = 4,
    PATH_COMPARE_GREATER_OR_EQUAL = 5,
    PATH_COMPARE_LESS_OR_EQUAL = 6,
};

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Zeroed first, so a field that PATHI_status leaves alone reads as 0.
PATHSTATUS Status(PATHTRACK *t)
{
    PATHSTATUS s{};
    PATHI_status(t, &s);
    return s;
}

// Left and Right resolve the operand anew on each call, so a pending action that is serviced again
// sees the current variables and track state, and a random operand gives a new number.
int Left(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    return PATHI_getvalue(PATHI_operand(a, true), PATHACTION_leftvaluetype(a), t, e);
}

int Right(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    return PATHI_getvalue(PATHI_operand(a, false), PATHACTION_rightvaluetype(a), t, e);
}

// was is the action's earlier done flag, handed back for an unknown comparison.
bool Compare(int how, int left, int right, bool was)
{
    switch (how)
    {
    case PATH_COMPARE_EQUALS:
        return left == right;
    case PATH_COMPARE_NOT_EQUAL:
        return left != right;
    case PATH_COMPARE_GREATER_THAN:
        return left > right;
    case PATH_COMPARE_LESS_THAN:
        return left < right;
    case PATH_COMPARE_GREATER_OR_EQUAL:
        return left >= right;
    case PATH_COMPARE_LESS_OR_EQUAL:
        return left <= right;
    case PATH_COMPARE_INVALID:
        return true;
    default:
        return was;
    }
}

// The section-th (from 1) entry node of `section`, in node order; -1 none.
int EntryOfSection(int section, int nth)
{
    for (int n = 0; n < PATHMAP_numnodes(wlstate->pmap); ++n)
    {
        const WAYLOOMNODE *rec = PATHMAP_node(wlstate->pmap, n);
        // nth counts down only on nodes that pass the other tests: with entries at nodes 4 and 9,
        // nth 2 gives 9. Zero or a negative nth finds none.
        if (rec != nullptr && PATHNODE_index(rec) == 0 && PATHNODE_sectionid(rec) == section && --nth == 0)
            return n;
    }
    return -1;
}

// false while the branch has to wait (the action stays pending).
bool Branch(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    // With a negative section the target is a node number; otherwise it is the position of an
    // entry within that section, so target 2 and section 5 mean the second entry node of section
    // 5.
    int target = Left(a, t, e);
    const int section = Right(a, t, e);
    if (target < -1 || target >= PATHMAP_numnodes(wlstate->pmap))
        target = -1;
    // A target of -1, or one out of range, leaves the track with no node and completes the action.
    if (target < 0)
    {
        t->node = -1;
        return true;
    }
    const int node = section < 0 ? target : EntryOfSection(section, target);
    const WAYLOOMNODE *rec = node >= 0 ? PATHMAP_node(wlstate->pmap, node) : nullptr;
    // A node that belongs to another track is refused just like a track with branching turned off:
    // the action stays pending and nothing has been changed yet.
    if (rec == nullptr || PATHNODE_trackid(rec) != t->trackID || t->nobranch)
        return false;
    // Stopping and entering a node alter the track before it is known whether the node can be
    // queued, so a copy of the track and the event index are kept to undo a failed try.
    PATHTRACK saved;
    memcpy(static_cast<void *>(&saved), t, sizeof(PATHTRACK));
    const int32_t savedindex = wlstate->eventindex;
    // Taken before PATHI_stop, so the node being left is still known when the new one is entered.
    const int from = t->node;
    if (PATHACTION_act(a, 7, 7))
        PATHI_stop(t);
    if (t->loadingsubbank < 0 && t->trackimp->ReadyForNewRequest())
    {
        t->nodebeat = -1;
        t->node = static_cast<int16_t>(PATHI_enternode(from, node, t->control, 1));
        if (PATHI_queuenode(t) >= 0)
            return true;
    }
    memcpy(static_cast<void *>(t), &saved, sizeof(PATHTRACK));
    wlstate->eventindex = savedindex;
    return false;
}

// For the time to the next beat, bar or node, the low field keeps the smallest value seen so far.
// Readings of 400 and 150 store 150; a following 480 is higher, so the boundary has passed, wait
// becomes 0 and the action completes. Other operands are plain durations measured from the event's
// last act.
bool WaitTime(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    int wait = Right(a, t, e);
    int lowest = PATHACTION_sact(a, 15, 0);
    if (lowest > 0 && lowest < wait)
        wait = 0;
    const int raw = PATHI_operand(a, false);
    if (PATHACTION_rightvaluetype(a) == PATH_VALUE_SPECIAL && raw >= PATH_TIMETONEXTBEAT && raw <= PATH_TIMETONEXTNODE)
    {
        if (lowest == 0 || lowest > wait)
            PATHACTION_setact(a, 15, 0, static_cast<uint32_t>(wait));
        // Only the boundary ends this wait: the value jumping up past its lowest.
        if (wait > 0)
            wait = static_cast<int>(pathgs.milliseconds + 3000);
    }
    // Compared in 64 bits, so a negative wait counts as already over instead of turning into a
    // huge unsigned one.
    if (static_cast<int64_t>(wait) > static_cast<int64_t>(PATH_milliseconds() - PATHEVENT_lastact(e)))
        return false;
    // Cleared so that the next pass of a while loop starts without an old lowest value.
    PATHACTION_setact(a, 15, 0, 0);
    return true;
}

// Works in two stages: while the upper field is 0 the wait is worked out from the current beat and
// stored there, and later calls compare it with the time since the event's last act. Without beat
// information there is nothing to wait for, and the action completes.
bool WaitBeat(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    const int ms = PATHACTION_sact(a, 31, 16);
    if (ms == 0)
    {
        t->trackimp->UpdateStatus();
        PATHBEATINFO bi{};
        if (PATHI_beatinfo(t, &bi) < 0)
            return true;
        // The second argument is packed as an exponent: a field of 3 passes 8.
        const int wait = PATHI_calcwaitbeat(static_cast<int>(PATHACTION_act(a, 15, 12)), 1 << PATHACTION_act(a, 11, 8),
                                            static_cast<int>(PATHACTION_act(a, 7, 4)), &bi);
        PATHACTION_setact(a, 31, 16, static_cast<uint32_t>(wait));
        return false;
    }
    if (static_cast<int64_t>(ms) > static_cast<int64_t>(PATH_milliseconds() - PATHEVENT_lastact(e)))
        return false;
    PATHACTION_setact(a, 31, 16, 0xFFFF);
    return true;
}

int Calc(int op, int left, int right)
{
    // Widening keeps the arithmetic defined: 2147483647 + 1 wraps to -2147483648 on the way back
    // to 32 bits, and dividing the lowest int by -1 cannot trap.
    const int64_t l = left, r = right;
    switch (op)
    {
    case 1:
        return static_cast<int>(static_cast<uint32_t>(l + r));
    case 2:
        return static_cast<int>(static_cast<uint32_t>(l - r));
    case 3:
        return static_cast<int>(static_cast<uint32_t>(l * r));
    case 4: // by zero gives 0, as the sound library's own arithmetic does
        return r != 0 ? static_cast<int>(l / r) : 0;
    case 5:
        return r != 0 ? static_cast<int>(l % r) : 0;
    default:
        // An unknown operation gives back the left value, so the store in Run changes nothing.
        return left;
    }
}

// Runs a condition on one track: the action's result when the walk over the tracks ends
// here, -1 to go on with the next track.
int Condition(PATHACTION *a, PATHTRACK *t, PATHEVENT *e)
{
    PATHACTION *last = PATHEVENT_action(e, PATHEVENT_numactions(e) - 1);
    // 0 is a while, 3 an else and 4 an end; the rest are if and else-if. An else compares nothing,
    // because a branch taken earlier in the chain has already marked it done.
    switch (PATHACTION_assess(a))
    {
    case 3:
        PATHACTION_setdone(a, 1);
        return 1;
    case 4:
        PATHACTION_setdone(a, 1);
        // The end of a while jumps back and returns 0, not done; the end of an if chain finds no
        // while and returns 1.
        if (PATHI_restoretolastwhile(a, e))
        {
            if (PATHEVENT_lastact(e) == pathgs.milliseconds)
                PATHEVENT_setlastact(e, pathgs.milliseconds + 1);
            PATHACTION_setdone(a, 0);
        }
        return PATHACTION_done(a);
    default:
        break;
    }
    const bool result = Compare(PATHACTION_comparison(a), Left(a, t, e), Right(a, t, e), PATHACTION_done(a) != 0);
    // A while is settled by the first track the walk reaches, whereas an if goes on and is tested
    // on each selected track.
    if (PATHACTION_assess(a) == 0)
    {
        // A true while is left not done: the end loops back to it.
        if (!result)
            PATHI_conditiondone(a, last, 0);
        PATHACTION_setdone(a, !result);
        return 1;
    }
    PATHI_conditiondone(a, last, result ? 1 : 0);
    PATHACTION_setdone(a, 1);
    return -1;
}

// Performs any action but a condition on one track. Only the two waits and the branch can leave
// the action not done, which keeps it pending.
void Run(PATHACTION *a, PATHTRACK *t, PATHEVENT *e, int handle)
{
    Path::IPathTrack *imp = t->trackimp;
    bool done = true;
    switch (PATHACTION_type(a))
    {
    case PATHACTION_WAITTIME:
        done = WaitTime(a, t, e);
        break;
    case PATHACTION_WAITBEAT:
        done = WaitBeat(a, t, e);
        break;
    case PATHACTION_BRANCHTO:
        done = Branch(a, t, e);
        break;
    case PATHACTION_FADE:
        PATHI_fade(t, static_cast<int>(PATHACTION_act(a, 31, 24)), Right(a, t, e), PATHACTION_sact(a, 23, 17));
        break;
    case PATHACTION_SFXFADE:
        PATHI_customsfxfade(t, static_cast<int>(PATHACTION_act(a, 31, 24)), Right(a, t, e), PATHACTION_sact(a, 23, 17));
        break;
    case PATHACTION_DRYLEVELFADE:
        PATHI_customdrylevelfade(t, static_cast<int>(PATHACTION_act(a, 31, 24)), Right(a, t, e),
                                 PATHACTION_sact(a, 23, 17));
        break;
    case PATHACTION_PITCHFADE:
        // Pitch and stretch fades pack a 14-bit first field and a 3-bit last one, where the three
        // fades above use 8 and 7 bits, so the layouts cannot be swapped.
        PATHI_custompitchfade(t, static_cast<int>(PATHACTION_act(a, 31, 18)), Right(a, t, e), PATHACTION_sact(a, 17, 15));
        break;
    case PATHACTION_STRETCHFADE:
        PATHI_customstretchfade(t, static_cast<int>(PATHACTION_act(a, 31, 18)), Right(a, t, e),
                                PATHACTION_sact(a, 17, 15));
        break;
    case PATHACTION_SETVALUE:
        PATHACTION_setdone(a, 1);
        PATHI_setvalue(PATHI_operand(a, true), PATHACTION_leftvaluetype(a), Right(a, t, e), t, e);
        return;
    case PATHACTION_EVENT:
    {
        const int v = Left(a, t, e);
        // An id that resolves to itself, as a literal does, is queued with all 32 bits to match;
        // one that a variable turned into another number is queued with 16.
        const uint32_t match = v == PATHI_operand(a, true) ? 0xFFFFFFFFu : 0xFFFFu;
        PATHI_queuemapevent(v, match);
        break;
    }
    case PATHACTION_FILTER_ON:
    case PATHACTION_FILTER_OFF:
    case PATHACTION_FILTER_CLEAR:
    {
        // On and off are told apart by bit 7, not by the action type. Id 0 clears the filters of
        // all events, and an id that is not found changes nothing.
        const int id = static_cast<int>(PATHACTION_act(a, 31, 8));
        if (id == 0)
            PATHI_clearalleventfilters();
        else if (PATHEVENT *ev = PATHI_findevent(id, PATH_ALLTRACKS))
            PATHEVENT_setbeingfiltered(ev, static_cast<int>(PATHACTION_act(a, 7, 7)));
        break;
    }
    case PATHACTION_CALLBACK:
    {
        const int id = Right(a, t, e), value = Left(a, t, e);
        if (pathgs.eventaction != nullptr)
            pathgs.eventaction(handle, id, value);
        break;
    }
    case PATHACTION_CALC:
    {
        // The left operand is both input and destination, as in x = x + 5. A literal on the left
        // is computed but stored nowhere.
        const int result = Calc(static_cast<int>(PATHACTION_act(a, 23, 16)), Left(a, t, e), Right(a, t, e));
        PATHACTION_setdone(a, 1);
        PATHI_setvalue(PATHI_operand(a, true), PATHACTION_leftvaluetype(a), result, t, e);
        return;
    }
    case PATHACTION_PAUSE:
    {
        const int when = Right(a, t, e);
        const int on = static_cast<int>(PATHACTION_act(a, 15, 15));
        // A positive time only sets a deadline on the track, and the action is done at once: 500
        // at clock 12000 gives 12500. Zero or less takes effect immediately.
        if (when <= 0)
        {
            t->paused = static_cast<uint32_t>(on);
            imp->Pause(on);
        }
        else if (on)
            t->pauseat = pathgs.milliseconds + static_cast<uint32_t>(when);
        else
            t->resumeat = pathgs.milliseconds + static_cast<uint32_t>(when);
        break;
    }
    case PATHACTION_LOADBANK:
    {
        const int n = Right(a, t, e);
        if (PATHACTION_act(a, 23, 16) == 0)
            PATHI_loadbank(t, n);
        else
            PATHI_unloadbank(t, n);
        break;
    }
    default:
        break;
    }
    PATHACTION_setdone(a, done ? 1 : 0);
}
} // namespace

// Anything that is neither a variable nor a special value is a literal and returns itself. A
// variable missing from the map reads as 0, an unknown special as its own number.
int PATHI_getvalue(int field, int valuetype, PATHTRACK *t, PATHEVENT *e)
{
    if (valuetype == PATH_VALUE_VARIABLE)
    {
        const PATHNAMEDVAR *v = PATHMAP_namedvar(wlstate->pmap, field);
        return v != nullptr ? PATHNAMEDVAR_value(v) : 0;
    }
    if (valuetype != PATH_VALUE_SPECIAL)
        return field;
    // A track without a node reports -1 for its part and section.
    const WAYLOOMNODE *node = t->node >= 0 ? PATHMAP_node(wlstate->pmap, t->node) : nullptr;
    Path::IPathTrack *imp = t->trackimp;
    switch (field)
    {
    case PATH_CONTROLLER:
        return t->control;
    case PATH_CURRENTNODE:
        return t->node;
    case PATH_CURRENTPART:
        return node != nullptr ? PATHNODE_partid(node) : -1;
    case PATH_CURRENTSECTION:
        return node != nullptr ? PATHNODE_sectionid(node) : -1;
    case PATH_EVENTEXPIRY:
        return static_cast<int>(PATHEVENT_expiry(e));
    case PATH_EVENTPRIORITY:
        return PATHEVENT_priority(e);
    case PATH_FXBUS:
        return static_cast<int>(t->sfxbus);
    case PATH_FXDRYLEVEL:
        return t->drylevel;
    case PATH_FXSENDLEVEL:
        return t->sfxlevel;
    case PATH_MAINVOICE:
        return static_cast<int>(t->mainvoice);
    case PATH_NEXTNODE:
        return PATHI_enternode(t->node, PATHI_nextnode(t->node, t->control, 0), t->control, 0);
    case PATH_NOBRANCHING:
        return static_cast<int>(t->nobranch);
    case PATH_NODEDURATION:
        return static_cast<int>(Status(t).nodeduration);
    case PATH_PAUSE:
        return static_cast<int>(t->paused);
    case PATH_PITCHMULT:
        return imp != nullptr ? imp->GetPitchMult() : 1;
    case PATH_PLAYINGNODE:
        return Status(t).playingnode;
    case PATH_PLAYSTATUS:
        return PATHI_trackstatus(t);
    case PATH_RANDOMSHORT:
        // The mask keeps the result within 0 to 65535, never negative.
        return static_cast<int>((PATHI_random() / 23) & 0xFFFF);
    case PATH_TIMENOW:
        return static_cast<int>(PATH_milliseconds());
    case PATH_TIMETONEXTBEAT:
        return static_cast<int>(Status(t).timeleftinbeat);
    case PATH_TIMETONEXTBAR:
        return static_cast<int>(Status(t).timeleftinbar);
    case PATH_TIMETONEXTNODE:
        return static_cast<int>(Status(t).timeleftinnode);
    case PATH_VOLUME:
        // During a fade the stored volume is not the one being heard, so the implementation is
        // asked; with no fade or no implementation the stored one is used.
        return t->volumefade.fadeto < 0 || imp == nullptr ? t->volume : imp->GetVolume();
    case PATH_TIMESTRETCH:
        return imp != nullptr ? imp->GetStretchMult() : 1;
    case PATH_BARDURATION:
        return static_cast<int>(Status(t).barduration);
    case PATH_BEATDURATION:
        return static_cast<int>(Status(t).beatduration);
    default:
        return field;
    }
}

// Writes to literals, unknown variables and read-only specials such as the current node are
// dropped silently.
void PATHI_setvalue(int field, int valuetype, int value, PATHTRACK *t, PATHEVENT *e)
{
    if (valuetype == PATH_VALUE_VARIABLE)
    {
        if (PATHNAMEDVAR *v = PATHMAP_namedvar(wlstate->pmap, field))
            PATHNAMEDVAR_setvalue(v, value);
        return;
    }
    if (valuetype != PATH_VALUE_SPECIAL)
        return;
    Path::IPathTrack *imp = t->trackimp;
    switch (field)
    {
    case PATH_CONTROLLER:
        // Only the low 8 bits are kept: 300 becomes 44.
        t->control = static_cast<uint8_t>(value);
        break;
    case PATH_EVENTEXPIRY:
        PATHEVENT_setexpiry(e, static_cast<uint32_t>(value));
        break;
    case PATH_EVENTPRIORITY:
        PATHEVENT_setpriority(e, Clamp(value, -7, 7));
        break;
    case PATH_FXBUS:
        // Wraps instead of clamping: 9 selects bus 1. The implementation hears of the bus only
        // with the next send level, so set the bus before the level.
        t->sfxbus = static_cast<uint32_t>(value) & 7;
        break;
    case PATH_FXDRYLEVEL:
        t->drylevel = static_cast<uint16_t>(Clamp(value, 0, 127));
        if (imp != nullptr)
            imp->SetDryLevel(t->drylevel);
        break;
    case PATH_FXSENDLEVEL:
        value = Clamp(value, 0, 127);
        if (imp != nullptr)
            imp->SetFXSendLevel(static_cast<int>(t->sfxbus), value);
        t->sfxlevel = static_cast<uint16_t>(value);
        break;
    case PATH_MAINVOICE:
        PATHI_mainvoice(t, value);
        break;
    case PATH_NOBRANCHING:
        t->nobranch = value != 0;
        break;
    case PATH_PAUSE:
        t->paused = value != 0;
        if (imp != nullptr)
            imp->Pause(value != 0);
        break;
    case PATH_PITCHMULT:
        if (imp != nullptr)
            imp->SetPitchMult(value);
        break;
    case PATH_VOLUME:
        // Clamped before narrowing, because 200 would turn negative as a signed char.
        PATHI_volume(t, static_cast<signed char>(Clamp(value, 0, 127)));
        break;
    case PATH_TIMESTRETCH:
        if (imp != nullptr)
            imp->SetStretchMult(value);
        break;
    default:
        break;
    }
}

// Marks as done the actions that a condition's result rules out. For if, A, else, B, end: a true
// result leaves A alone and marks else, B and end; a false one marks A and stops at the else,
// which stays open. A negative result marks nothing.
void PATHI_conditiondone(PATHACTION *a, PATHACTION *last, int result)
{
    if (result < 0)
        return;
    const int d = PATHACTION_indent(a);
    bool skipping = result == 0;
    for (PATHACTION *p = a + 1; p <= last; ++p)
    {
        // Only the end at the condition's own indent closes the block; deeper ones belong to
        // nested blocks. Marking it done also keeps a while that has failed from looping again.
        if (PATHACTION_indent(p) == d && PATHACTION_type(p) == PATHACTION_CONDITION && PATHACTION_assess(p) == 4)
        {
            PATHACTION_setdone(p, 1);
            return;
        }
        if (PATHACTION_indent(p) == d && !skipping)
        {
            if (result == 0)
                return;
            skipping = true;
        }
        else if (PATHACTION_indent(p) == d && result == 0)
            return;
        if (skipping)
            PATHACTION_setdone(p, 1);
    }
}

int PATHI_restoretolastwhile(PATHACTION *a, PATHEVENT *e)
{
    const int d = PATHACTION_indent(a);
    // a must lie in e's own action array, since its index comes from the pointer difference.
    const int at = static_cast<int>(a - PATHEVENT_action(e, 0));
    for (int i = at - 1; i >= 0; --i)
    {
        PATHACTION *c = PATHEVENT_action(e, i);
        if (PATHACTION_type(c) != PATHACTION_CONDITION || PATHACTION_indent(c) != d)
            continue;
        // The nearest condition at this indent decides: if it is not a while, this end closes an
        // if chain and there is nothing to repeat.
        if (PATHACTION_assess(c) != 0)
            return 0;
        PATHEVENT_setcurrentaction(e, i);
        // Clears the while, its body and the end, including actions that an inner condition had
        // skipped, so the next pass decides them afresh.
        for (int j = i; j <= at; ++j)
            PATHACTION_setdone(PATHEVENT_action(e, j), 0);
        return 1;
    }
    return 0;
}

// Applies one action to each track its mask selects and returns whether it is done. If no track
// qualifies, the done flag is returned unchanged, so a pending action stays pending.
int PATHI_serviceaction(PATHEVENT *e, PATHACTION *a)
{
    const uint32_t track = PATHACTION_track(a);
    for (int s = 0; s < PATH_MAXTRACKS; ++s)
    {
        if (!(track >> s & 1))
            continue;
        // The handle names exactly one track: slot 2 contributes the bit 0x4, next to the project
        // and instance bits that are currently in force.
        const uint32_t handle = (((track & PATH_ALLPROJECTS) | PATH_ALLINSTANCES) & wlstate->idflags) | (1u << s);
        PATHTRACK *t = PATHI_gettrackptr(handle);
        // Run relies on this check, as it uses the track's implementation without testing it.
        if (t == nullptr || t->trackimp == nullptr)
            continue;
        // With 0x10000000 set only main-voice tracks qualify; with just one of the three higher
        // bits set only the others do; with none of the four, both kinds.
        if ((track & 0x10000000u) ? !t->mainvoice : ((track & 0xE0000000u) != 0 && t->mainvoice))
            continue;
        if (PATHACTION_type(a) == PATHACTION_CONDITION)
        {
            const int r = Condition(a, t, e);
            if (r >= 0)
                return r;
            continue;
        }
        // Each track overwrites the done flag, so with several tracks the last one decides the
        // result.
        Run(a, t, e, static_cast<int>(handle));
    }
    return PATHACTION_done(a);
}
