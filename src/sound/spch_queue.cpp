// Speech event queue and playback: sixteen shared entries, the per-channel choice of the event to
// voice, and playing a chosen sentence as rule settings and sample requests.
#include "sound/spch.h"
#include "sound/spch_internal.h"

#include <cstdarg>
#include <cstring>

using namespace spch;

namespace
{
constexpr int kNumEvents = 16;

// event points into a loaded database and is not owned. memParms is owned, with the event word at
// index 0, and can outlive pending = 0 until the entry is refilled.
struct VoxEventItem
{
    uint32_t entryTime;
    uint16_t subTicks;
    uint8_t pending;
    uint8_t channel;
    uint8_t *event;
    uint32_t *memParms;
};

// numPending must equal the number of pending entries on the channel, since SPCH_Choose returns
// early when it is zero. lastAddedEvent is an entry index, or -1 for none.
struct VoxPendingEvents
{
    int32_t numPending[kSPCH_NumChannels];
    int32_t lastAddedEvent[kSPCH_NumChannels];
    VoxEventItem events[kNumEvents];
};

VoxPendingEvents gVoxEvents;
uint32_t gLastTick = 0;
uint16_t gLastSubTick = 0;
bool gAddEventStatus = false;
bool gSPCHPlayStatus = false;

// Holds a re-entry guard for the call that took it.
class Guard
{
  public:
    // mTaken records the flag's state before the body sets it, so a nested guard learns that it
    // did not take the flag.
    explicit Guard(bool &flag) : mFlag(flag), mTaken(!flag) { flag = true; }
    ~Guard()
    {
        // Only the outermost guard clears the flag; a refused nested call would otherwise reopen
        // the door while the first is still running.
        if (mTaken)
            mFlag = false;
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    bool Taken() const { return mTaken; }

  private:
    bool &mFlag;
    bool mTaken;
};

// Frees the parameters even when the entry is no longer pending, but adjusts the channel's
// bookkeeping only when it was, so a second call does not count down twice.
void ClearEvent(int entry)
{
    if (entry < 0 || entry >= kNumEvents)
        return;
    VoxEventItem &item = gVoxEvents.events[entry];
    if (item.memParms)
        gMemFree(item.memParms);
    item.memParms = nullptr;
    if (!item.pending)
        return;
    item.pending = 0;
    if (item.channel < kSPCH_NumChannels)
    {
        if (gVoxEvents.lastAddedEvent[item.channel] == entry)
            gVoxEvents.lastAddedEvent[item.channel] = -1;
        if (gVoxEvents.numPending[item.channel] > 0)
            gVoxEvents.numPending[item.channel] -= 1;
    }
}

// Tries a free entry, then an expired one on any channel, then the first entry on the same channel
// whose priority is not higher than the new one. Returns -1 when all three fail, and the new event
// is dropped.
int FindEventSlot(int priority, int channel)
{
    for (int i = 0; i < kNumEvents; ++i)
        if (!gVoxEvents.events[i].pending)
            return i;
    uint32_t now = iSPCH_GetTick();
    for (int i = 0; i < kNumEvents; ++i)
    {
        VoxEventItem &item = gVoxEvents.events[i];
        uint32_t expiry = Event{item.event}.Expiry();
        // An expiry of 0 means the event does not age out. The unsigned subtraction still gives
        // the right age after the tick counter wraps.
        if (expiry != 0 && expiry < now - item.entryTime)
        {
            ClearEvent(i);
            return i;
        }
    }
    for (int i = 0; i < kNumEvents; ++i)
    {
        VoxEventItem &item = gVoxEvents.events[i];
        if (item.channel == channel && Event{item.event}.Priority() <= priority)
        {
            // Its parameter array is freed when the entry is refilled.
            item.pending = 0;
            if (gVoxEvents.lastAddedEvent[channel] == i)
                gVoxEvents.lastAddedEvent[channel] = -1;
            // iSPCH_AddEvent counts the new event up again, so replacing an entry leaves the
            // channel's total unchanged.
            gVoxEvents.numPending[channel] -= 1;
            return i;
        }
    }
    return -1;
}

EventSpec SpecOf(const VoxEventItem &item)
{
    return iSPCH_SpecFromWord(item.memParms ? item.memParms[0] : 0);
}

bool InGroup(uint16_t id, const SPCHType_FollowData *group)
{
    for (int i = 0; i < group->numEvents; ++i)
        if (group->ID[i] == id)
            return true;
    return false;
}

// Returns the best pending entry of the channel, or -1. Expired entries are cleared along the way,
// before the group test, so even a search limited to a group removes them.
int ChooseEventSearch(const SPCHType_FollowData *group, unsigned channel)
{
    uint32_t now = iSPCH_GetTick();
    int best = -1, bestPriority = 0;
    uint32_t bestAge = 0xFFFFFFFF;
    int bestSub = -1;
    for (int i = 0; i < kNumEvents; ++i)
    {
        VoxEventItem &item = gVoxEvents.events[i];
        if (!item.pending || item.channel != channel)
            continue;
        Event ev{item.event};
        // Ageing looks ahead by the preload time: with expiry 60, preload 20, entry at tick 100
        // and now 145, the age is 65 and the event is dropped although it has waited only 45.
        uint32_t age = now + static_cast<uint32_t>(gPreLoadTicks) - item.entryTime;
        if (ev.Expiry() != 0 && age > ev.Expiry())
        {
            ClearEvent(i);
            continue;
        }
        if (group && !InGroup(ev.ID(), group))
            continue;
        // Filtering applies only to events with flag 0x02 and a priority below their database's
        // threshold. They are passed over, not cleared, so they can still be chosen once the
        // filter is off.
        if (gFilterSetting[channel] == 1 && (ev.Flags() & 0x02))
        {
            int slot;
            if (iSPCH_FindEvent(item.memParms[0], &slot) &&
                ev.Priority() < Db{gEventDats[slot].eventDat}.FilterPriority())
                continue;
        }
        // Higher priority wins, then the younger event, then the later one within the same tick.
        // Starting from priority 0 and the largest age lets a priority 0 event win when nothing
        // better is waiting.
        bool better = ev.Priority() > bestPriority ||
                      (ev.Priority() == bestPriority &&
                       (age < bestAge || (age == bestAge && static_cast<int>(item.subTicks) > bestSub)));
        if (better)
            best = i, bestPriority = ev.Priority(), bestAge = age, bestSub = item.subTicks;
    }
    return best;
}

// Events that follow on from the last one played are preferred, even over others of higher
// priority; only when none is waiting does the search open to the whole channel.
int ChooseEvent(unsigned channel)
{
    EventSpec last = gVoxInGame[channel].lastEventSpec;
    if (last.eventID != 0xFFFF)
    {
        int slot;
        uint8_t *p = iSPCH_FindEvent(iSPCH_WordFromSpec(last), &slot);
        if (p && (Event{p}.Flags() & 0x10))
        {
            Event ev{p};
            // The count is a signed byte, at most 127, so 128 slots are enough. A negative count
            // leaves the group empty and the general search takes over.
            uint16_t ids[128];
            SPCHType_FollowData group{ev.FollowCount(), ids};
            for (int i = 0; i < group.numEvents; ++i)
                ids[i] = ev.FollowID(i);
            int e = ChooseEventSearch(&group, channel);
            if (e >= 0)
                return e;
        }
    }
    return ChooseEventSearch(nullptr, channel);
}

int ChooseSingleSentence(int entry)
{
    VoxEventItem &item = gVoxEvents.events[entry];
    if (item.memParms == nullptr)
        return 0;
    int r = iSPCH_ChooseSentence(item.memParms);
    // The callback may change the parameters and ask for another try. A positive result retries
    // and goes on, 0 allows one last try, and a negative one stops without trying. The callback
    // must eventually return 0 or less if no sentence ever fits.
    if (r == 0 && gCallbacks.reparm)
        for (int attempt = 0;; ++attempt)
        {
            int k = gCallbacks.reparm(attempt, item.memParms);
            if (k >= 0)
                r = iSPCH_ChooseSentence(item.memParms);
            if (r != 0 || k <= 0)
                break;
        }
    // Callers test only for nonzero, so a negative result has to become 0 here.
    return r < 0 ? 0 : r;
}

void ClearOldEvents(int entry)
{
    const VoxEventItem &chosen = gVoxEvents.events[entry];
    for (int i = 0; i < kNumEvents; ++i)
    {
        const VoxEventItem &item = gVoxEvents.events[i];
        if (i == entry || !item.pending || item.channel != chosen.channel)
            continue;
        // If the chosen event entered at tick 50 with sub-tick 2, those at 50/0 and 50/1 are
        // cleared and 50/3 stays. Flag 0x04 spares an older event.
        bool older = item.entryTime < chosen.entryTime ||
                     (item.entryTime == chosen.entryTime && item.subTicks < chosen.subTicks);
        if (older && !(Event{item.event}.Flags() & 0x04))
            ClearEvent(i);
    }
}

// Whether the chosen sentence uses event parameter index.
bool UsesParm(Sentence se, int index)
{
    for (int i = 0; i < se.NumPhrases(); ++i)
    {
        Phrase ph{se.Phrase(i)};
        // A parameter counts as used whether it selects the phrase's bank or feeds one of its
        // filters.
        if (ph.BankIDIndex() == index)
            return true;
        for (int j = 0; j < ph.NumFilters(); ++j)
            if (ph.EventParmIndex(j) == index)
                return true;
    }
    return false;
}

void RuleSet(const EventChoice &c, EventSpec *spec, int datID)
{
    Event ev{c.event};
    Sentence se{c.sentence};
    for (int r = 0; r < ev.NumRules(); ++r)
    {
        int type = ev.RuleType(r), index = ev.RuleParm(r);
        // Index 0 is skipped because that word holds the event itself, not a caller's value.
        if ((type == kParmType_Variable || type == kParmType_BankID) && index != 0 && UsesParm(se, index))
            gCallbacks.setRule(spec, ev.RuleID(r), static_cast<int>(c.memParms[index]), datID);
    }
}

// Reports rules whose value comes from the sample actually picked, where RuleSet reports those
// taken from the caller's parameters.
void ConstantRuleSet(const EventChoice &c, EventSpec *spec, int datID)
{
    Event ev{c.event};
    Sentence se{c.sentence};
    for (int i = 0; i < c.numPhrases; ++i)
    {
        Phrase ph{se.Phrase(i)};
        int pos = iSPCH_FindBankIndexFromHandle(c.phrases[i].bankHandle);
        for (int j = 0; j < ph.NumFilters(); ++j)
        {
            // A rule index of 255 marks a filter tied to no rule; a bank no longer registered has
            // no sample to read.
            if (ph.RuleIndex(j) == 255 || pos < 0)
                continue;
            int v = iSPCH_SampleParm(Bank{gVoxBanks[pos].voxHdr.Get()}, c.phrases[i].sampleIndex, j);
            if (v < 0)
                continue;
            // The sample's value becomes a one-bit mask: 5 is passed as 32. Values above 31 give
            // 0, since a shift that wide is undefined for 32 bits.
            gCallbacks.setRule(spec, ev.RuleID(ph.RuleIndex(j)), v > 31 ? 0 : static_cast<int>(1u << v), datID);
        }
    }
}

void MakeSampleRequests(EventChoice &c, EventSpec spec, int channel, int datID)
{
    for (int i = 0; i < c.numPhrases; ++i)
    {
        PhraseChoice &ph = c.phrases[i];
        // The cached position is used only if it still names the same bank. All phrases are
        // resolved before the first request goes out, so a sentence is not started and then cut
        // short by a missing bank.
        if (ph.bankIndex >= 0 && ph.bankIndex < gBankCount && gVoxBanks[ph.bankIndex].bankHandle == ph.bankHandle)
            continue;
        int pos = iSPCH_FindBankIndexFromHandle(ph.bankHandle);
        if (pos < 0)
            return; // a bank is gone: the sentence is not voiced at all
        ph.bankIndex = static_cast<int16_t>(pos);
    }
    bool interrupt = (Event{c.event}.Flags() & 0x20) != 0;
    for (int i = 0; i < c.numPhrases; ++i)
    {
        const PhraseChoice &ph = c.phrases[i];
        Bank bank{gVoxBanks[ph.bankIndex].voxHdr.Get()};
        int sample = ph.sampleIndex;
        // Clears the played sample's bit, so sample 10 clears bit 2 of byte 1.
        if (bank.Cycle() && gClearCycle == 1 && sample < bank.NumSamples())
            bank.CycleBits()[sample / 8] &= static_cast<uint8_t>(~(1u << (sample % 8)));
        int offset, size;
        if (!iSPCH_GetSampleSizeData(bank, sample, &offset, &size))
            continue;
        // Sub-banks lie one after another at equal size: sub-bank 2 of a bank with 10 blocks of
        // 256 bytes adds 5120. Unsigned arithmetic makes an overflow wrap rather than be
        // undefined.
        if (ph.subBankIndex >= 0)
            offset = static_cast<int>(static_cast<uint32_t>(offset) +
                                     static_cast<uint32_t>(ph.subBankIndex) * bank.BankBlocks() * bank.BlockBytes());
        SPCHType_SampleRequestData request = {ph.bankHandle, offset, size, spec, channel, bank.SubID(), datID,
                                              interrupt && i == 0 ? 1 : 0};
        // Runs before the sample is added to the recent list, so the callback sees the bank's
        // recent list without this play.
        gCallbacks.request(&request);
        iSPCH_AddRecent(bank, sample);
    }
}

int PlayChosen(unsigned channel)
{
    EventChoice &c = gEventChoice[channel];
    if (!c.validChoice)
    {
        iSPCH_ClearChoice(static_cast<int>(channel));
        return 0;
    }
    EventSpec spec = iSPCH_SpecFromWord(c.memParms[0]);
    // Read before the rule callbacks receive the spec by pointer, so a change they make to it does
    // not alter the database ID passed on.
    int datID = spec.eventDatID;
    if (gCallbacks.setRule)
    {
        RuleSet(c, &spec, datID);
        ConstantRuleSet(c, &spec, datID);
    }
    if (gCallbacks.request)
        MakeSampleRequests(c, spec, static_cast<int>(channel), datID);
    VOXINGAME &rec = gVoxInGame[channel];
    // Only the event ID is compared, so the same ID from another database continues the count.
    if (spec.eventID == rec.lastEventSpec.eventID)
        rec.numEventTimes += 1;
    else
        rec.lastEventSpec = spec, rec.numEventTimes = 1;
    // The phrase count is taken before the choice is released, since it lives in the choice.
    int phrases = c.numPhrases;
    iSPCH_ClearChoice(static_cast<int>(channel));
    return phrases;
}
} // namespace

// Must run before the first event is added: zeroed static storage would have lastAddedEvent name
// entry 0 instead of none.
void iSPCH_InitQueue()
{
    for (int c = 0; c < kSPCH_NumChannels; ++c)
    {
        gVoxEvents.numPending[c] = 0;
        gVoxEvents.lastAddedEvent[c] = -1;
    }
    for (auto &item : gVoxEvents.events)
    {
        // The free function is tested as well, because this can run before one has been installed.
        if (item.memParms && gMemFree)
            gMemFree(item.memParms);
        item = {0, 0, 0, 255, nullptr, nullptr};
    }
    gLastTick = 0;
    gLastSubTick = 0;
    gAddEventStatus = false;
    gSPCHPlayStatus = false;
}

int iSPCH_AddEvent(unsigned *parameters)
{
    // Held through immediate playback too, so a callback that tries to add an event from there
    // gets 0.
    Guard guard(gAddEventStatus);
    if (!guard.Taken() || parameters == nullptr)
        return 0;
    int slot;
    uint8_t *p = iSPCH_FindEvent(parameters[0], &slot);
    if (p == nullptr)
        return 0;
    Event ev{p};
    int channel = static_cast<int>(gEventDats[slot].channel);
    // A draw above the event's frequency drops it. This comes before the slot search, so a dropped
    // event does not push out a waiting one.
    if (iSPCH_Rand(100, -1) > ev.Frequency())
        return 0;
    int entry = FindEventSlot(ev.Priority(), channel);
    if (entry < 0)
        return 0;
    uint32_t t = iSPCH_GetTick();
    // Orders events that arrive in one tick: three at the same tick get 0, 1 and 2, and a new tick
    // starts at 0.
    uint16_t sub = t == gLastTick ? static_cast<uint16_t>(gLastSubTick + 1) : 0;
    gLastTick = t;
    gLastSubTick = sub;
    VoxEventItem &item = gVoxEvents.events[entry];
    item.entryTime = t;
    item.subTicks = sub;
    item.channel = static_cast<uint8_t>(channel);
    item.event = p;
    // An entry taken over by priority still holds its old array, which is released here.
    if (item.memParms)
        gMemFree(item.memParms);
    item.memParms = parameters;
    gVoxEvents.numPending[channel] += 1;
    item.pending = 1;
    gVoxEvents.lastAddedEvent[channel] = entry;
    // Flag 0x20 plays the event at once. If playback is already running, its guard refuses and the
    // event simply stays queued.
    if (ev.Flags() & 0x20)
        SPCH_PlayLastEvent(static_cast<unsigned>(channel));
    return 1;
}

// Values are read as 32-bit words, so callers must pass exactly count arguments of that size.
int SPCH_AddEventV(int eventSpec, int count, ...)
{
    if (gMemAlloc == nullptr || count < 0)
        return 0;
    // The array always holds the event's own parameter count, so that a caller passing fewer
    // values leaves the rest zero instead of the choice reading past the array.
    int slot, words = count;
    if (uint8_t *p = iSPCH_FindEvent(static_cast<uint32_t>(eventSpec), &slot))
        words = Event{p}.NumParms() > count ? Event{p}.NumParms() : count;
    // One extra word holds the event itself: with 2 values given and 5 declared, 6 words are
    // allocated and the last 3 stay zero.
    auto *parms = static_cast<uint32_t *>(gMemAlloc(4 * static_cast<unsigned>(words + 1)));
    if (parms == nullptr)
        return 0;
    memset(parms, 0, 4 * static_cast<size_t>(words + 1));
    parms[0] = static_cast<uint32_t>(eventSpec);
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i)
        parms[1 + i] = va_arg(args, uint32_t);
    va_end(args);
    if (iSPCH_AddEvent(parms))
        return 1;
    gMemFree(parms);
    return 0;
}

// Each pass either returns a choice or removes the event it tried, so a rejected event is dropped,
// not put off.
int SPCH_Choose(unsigned channel)
{
    if (channel >= kSPCH_NumChannels || gVoxEvents.numPending[channel] == 0)
        return 0;
    for (;;)
    {
        int e = ChooseEvent(channel);
        if (e < 0)
            return 0;
        EventSpec spec = SpecOf(gVoxEvents.events[e]);
        SPCHType_EventRuleResult rule = gCallbacks.eventRule ? gCallbacks.eventRule(&spec) : kSPCH_EventRule_OK;
        if (rule == kSPCH_EventRule_OK)
        {
            // Any earlier choice on the channel is discarded before a new sentence is selected.
            iSPCH_ClearChoice(static_cast<int>(channel));
            int r = ChooseSingleSentence(e);
            if (r)
            {
                ClearOldEvents(e);
                ClearEvent(e);
                return r;
            }
        }
        ClearEvent(e);
    }
}

// Returns the number of phrases of the sentence, or 0 when nothing was chosen or playback is
// already running.
int SPCH_Play(unsigned channel)
{
    Guard guard(gSPCHPlayStatus);
    if (!guard.Taken() || channel >= kSPCH_NumChannels)
        return 0;
    // A choice already made by SPCH_Choose is played as it is, so choosing ahead and playing later
    // works.
    if (gEventChoice[channel].validChoice || SPCH_Choose(channel))
        return PlayChosen(channel);
    return 0;
}

// Bypasses the priority search, the event rule callback and the clearing of older events. A choice
// waiting on the channel is thrown away.
void SPCH_PlayLastEvent(unsigned channel)
{
    Guard guard(gSPCHPlayStatus);
    if (!guard.Taken() || channel >= kSPCH_NumChannels)
        return;
    int entry = gVoxEvents.lastAddedEvent[channel];
    if (entry < 0 || entry >= kNumEvents)
        return;
    iSPCH_ClearChoice(static_cast<int>(channel));
    int r = ChooseSingleSentence(entry);
    // The event leaves the queue even if no sentence fitted, so it is not tried again later.
    ClearEvent(entry);
    if (r)
        PlayChosen(channel);
}

// A larger value makes waiting events expire sooner, since it is added to their age when one is
// chosen.
void SPCH_SetPreLoadTicks(int ticks)
{
    gPreLoadTicks = ticks;
}
