// Speech library set-up, the bank registry, binding event databases and publishing their events.
#include "sound/spch.h"
#include "sound/spch_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

using namespace spch;

// Checks speech banks and event databases handed over by the game, registers them in place and
// offers the lookups that the rest of the speech library works with. SPCH_SetMemCallbacks must
// come first, then SPCH_Init, and only then the rule callbacks and the bank memory, because
// SPCH_Init clears both. Banks go into an array sorted by type and sub-ID. Databases are bound to
// slots, and their events are published as functions whose calls come back through iSPCH_PlexoCb.
// The data is used where it lies and partly rewritten, so the caller has to keep it in memory and
// writable.
uint32_t gSPCH_Initialized = 0;
int (*gSPCH_AddEvent)(int eventSpec, int count, ...) = nullptr;

namespace spch
{
SPCH_Callbacks gCallbacks = {};
void *(*gMemAlloc)(unsigned) = nullptr;
void (*gMemFree)(void *) = nullptr;
SPCHType_ExtVecs gExtVecs = {};
// Sorted by type, then sub-ID, in memory that the caller supplies through SPCH_InitBankMem.
VoxBankInfo *gVoxBanks = nullptr;
int gNumBanks = 0;
int gBankCount = 0;
// The next handle to give out. It only counts up between calls of SPCH_Init, so a handle stays
// tied to one bank while positions shift.
int gUniqueBankHandle = 0;
EventDatInfo gEventDats[kSPCH_NumChannels] = {};
unsigned gGameNum = 0;
int gDataRate = 0;
int gClearCycle = 1;
EventChoice gEventChoice[kSPCH_NumChannels] = {};
VOXINGAME gVoxInGame[kSPCH_NumChannels] = {};
int gFilterSetting[kSPCH_NumChannels] = {};
int gPreLoadTicks = 0;
} // namespace spch

namespace
{
bool Fail(SPCHError *error, uint32_t offset, const char *fmt, ...)
{
    // The error record is optional. The result is always false, so a check can return this call
    // directly, and it turns into 0 in functions that return int.
    if (error)
    {
        error->mOffset = offset;
        va_list args;
        va_start(args, fmt);
        vsnprintf(error->mText, sizeof(error->mText), fmt, args);
        va_end(args);
    }
    return false;
}

// ---- bank checks ----

bool CheckBank(uint8_t *p, unsigned size, SPCHError *error)
{
    if (size < 12)
        return Fail(error, 0, "speech bank: header needs 12 bytes, have %u", size);
    // The bank's extent is computed from its own header, so it can be asked for only after the 12
    // header bytes are known to be there.
    Bank bank{p};
    if (bank.End() > size)
        return Fail(error, 12, "speech bank %u/%u: %d samples need %u bytes, have %u", bank.Type(), bank.SubID(),
                    bank.NumSamples(), bank.End(), size);
    for (int i = 0; i < bank.NumSamples(); ++i)
    {
        // A sample ends where the next begins, and the last ends at the bank's block count.
        // Requiring rising starts keeps the sizes from iSPCH_GetSampleSizeData from going
        // negative; equal starts are allowed and give an empty sample.
        uint32_t next = i + 1 < bank.NumSamples() ? bank.FirstBlock(i + 1) : bank.BankBlocks();
        if (bank.FirstBlock(i) > next)
            return Fail(error, static_cast<uint32_t>(bank.Entry(i) - p),
                        "speech bank %u/%u: sample %d starts past its end", bank.Type(), bank.SubID(), i);
    }
    return true;
}

// ---- database checks ----

// Marks bytes the structure is read from, so that run-time writes (match words, global match
// bytes, Plexo records) can be refused where they would rewrite a record that was checked.
class Layout
{
  public:
    Layout(unsigned size, SPCHError *error) : mSize(size), mError(error)
    {
        // One bit per byte of the database: 100 bytes need 13 bytes of marks, plus one spare.
        // Without an allocator or memory, mMarks stays null and Ok reports it, which has to be
        // checked before Read or Written is used.
        mMarks = gMemAlloc ? static_cast<uint8_t *>(gMemAlloc((size + 7) / 8 + 1)) : nullptr;
        if (mMarks)
            memset(mMarks, 0, (size + 7) / 8 + 1);
    }
    ~Layout()
    {
        if (mMarks)
            gMemFree(mMarks);
    }
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;
    bool Ok() const { return mMarks != nullptr; }
    bool Within(uint32_t at, uint32_t bytes, const char *what, int index)
    {
        // Testing at first keeps mSize - at from wrapping, and comparing against the rest avoids
        // an overflow in at + bytes. With size 100, 20 bytes at 90 are refused because only 10
        // remain.
        if (at > mSize || bytes > mSize - at)
            return Fail(mError, at, "event database: %s %d (%u bytes) runs past its end (%u)", what, index, bytes, mSize);
        return true;
    }
    bool Read(uint32_t at, uint32_t bytes, const char *what, int index)
    {
        if (!Within(at, bytes, what, index))
            return false;
        // Byte 13 is bit 5 of mMarks[1]. Marking a byte twice does no harm, so a record can be
        // read first by its header and then in full.
        for (uint32_t k = at; k < at + bytes; ++k)
            mMarks[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
        return true;
    }
    bool Written(uint32_t at, uint32_t bytes, const char *what, int index)
    {
        if (!Within(at, bytes, what, index))
            return false;
        // Only areas marked so far can be found here, so every record has to go through Read
        // before the write areas are tested.
        for (uint32_t k = at; k < at + bytes; ++k)
            if (mMarks[k / 8] & (1u << (k % 8)))
                return Fail(mError, k, "event database: %s %d overlaps a record", what, index);
        return true;
    }
    SPCHError *Error() const { return mError; }

  private:
    uint8_t *mMarks;
    uint32_t mSize;
    SPCHError *mError;
};

bool CheckPhrase(Layout &l, uint8_t *db, Event ev, Sentence se, uint8_t *ph, int e, int G)
{
    uint32_t at = static_cast<uint32_t>(ph - db);
    // Read in two steps: the fixed 8 bytes first, since the filter count lies in them, then the
    // whole phrase. The count is checked for being negative before End uses it.
    if (!l.Read(at, 8, "phrase of event", e))
        return false;
    Phrase phrase{ph};
    if (phrase.NumFilters() < 0)
        return Fail(l.Error(), at + 4, "event database: event %d has a phrase with a negative filter count", e);
    if (!l.Read(at, phrase.End(), "phrase filters of event", e))
        return false;
    // Bank types 1 and 2 take the bank ID from an event parameter, so the index may not exceed the
    // event's parameter count.
    if ((phrase.BankType() == 1 || phrase.BankType() == 2) && phrase.BankIDIndex() > ev.NumParms())
        return Fail(l.Error(), at + 2, "event database: event %d names bank parameter %d of %d", e,
                    phrase.BankIDIndex(), ev.NumParms());
    for (int j = 0; j < phrase.NumFilters(); ++j)
    {
        uint32_t f = at + 8 + 8 * j;
        int parm = phrase.EventParmIndex(j), match = phrase.MatchParmIndex(j), rule = phrase.RuleIndex(j);
        // Values 1 to 253 are event parameter numbers, while 254 and 255 are special and are
        // checked against the match parameters below.
        if (parm >= 1 && parm <= 253 && parm > ev.NumParms())
            return Fail(l.Error(), f + 4, "event database: event %d filter reads parameter %d of %d", e, parm, ev.NumParms());
        // 255 means the filter has no rule.
        if (rule != 255 && rule >= ev.NumRules())
            return Fail(l.Error(), f + 5, "event database: event %d filter names rule %d of %d", e, rule, ev.NumRules());
        if ((parm == 254 || parm == 255) && match != 255)
        {
            // The top bit chooses the store: 0x83 is match word 3 of this sentence, which needs at
            // least 4 words, and 0x03 is global match byte 3. A match value of 255 names none.
            bool word = (match & 0x80) != 0;
            if (word ? (match & 0x7F) >= se.NumMatch() : match >= G)
                return Fail(l.Error(), f + 6, "event database: event %d filter names match parameter 0x%02X", e, match);
        }
    }
    return true;
}

bool CheckSentence(Layout &l, uint8_t *db, Event ev, int e, int s, int G)
{
    uint32_t at = static_cast<uint32_t>(ev.Sentence(s) - db);
    if (!l.Read(at, 8, "sentence of event", e))
        return false;
    Sentence se{db + at};
    // Stops short of the match words. They are written at run time, so marking them as read would
    // make CheckDatabase refuse every sentence that has some.
    if (!l.Read(at, se.MatchAt(), "sentence of event", e))
        return false;
    for (int i = 0; i < se.NumPhrases(); ++i)
        if (!CheckPhrase(l, db, ev, se, se.Phrase(i), e, G))
            return false;
    return true;
}

bool CheckEvent(Layout &l, uint8_t *db, uint32_t at, int e, int G)
{
    if (!l.Read(at, 12, "event", e))
        return false;
    Event ev{db + at};
    if (ev.NumParms() < 0)
        return Fail(l.Error(), at + 11, "event database: event %d has a negative parameter count", e);
    // The limit is checked before any sentence is visited.
    if (ev.NumSentences() > kMaxSentences)
        return Fail(l.Error(), at + 6, "event database: event %d has %d sentences (at most %d)", e,
                    ev.NumSentences(), kMaxSentences);
    // With flag 0x10 the event carries a follow list whose count is part of the data. That count
    // is brought in range and checked before End, which covers the whole event, is trusted for the
    // full read.
    if ((ev.Flags() & 0x10) && !l.Read(at, ev.FollowAt() + 2, "event", e))
        return false;
    if ((ev.Flags() & 0x10) && ev.FollowCount() < 0)
        return Fail(l.Error(), at + ev.FollowAt(), "event database: event %d has a negative follow count", e);
    if (!l.Read(at, ev.End(), "event", e))
        return false;
    // Rule and context entries take 3 bytes each, and the parameter number may equal the count, as
    // parameters are numbered from 1.
    for (int r = 0; r < ev.NumRules(); ++r)
        if (ev.RuleParm(r) > ev.NumParms())
            return Fail(l.Error(), at + ev.RulesAt() + 3 * r + 1, "event database: event %d rule reads parameter %d of %d",
                        e, ev.RuleParm(r), ev.NumParms());
    for (int r = 0; r < ev.NumContexts(); ++r)
        if (ev.ContextParm(r) > ev.NumParms())
            return Fail(l.Error(), at + ev.ContextsAt() + 3 * r + 1,
                        "event database: event %d context reads parameter %d of %d", e, ev.ContextParm(r), ev.NumParms());
    for (int s = 0; s < ev.NumSentences(); ++s)
        if (!CheckSentence(l, db, ev, e, s, G))
            return false;
    return true;
}

bool CheckPlexo(Layout &l, uint8_t *db, unsigned size)
{
    Db d{db};
    uint32_t at = d.PlexoOffset();
    // Either there is no table, or byte 11 says it was published. In the second case the name
    // offsets have been replaced by pointers and can no longer be checked as offsets.
    if (at == 0 || db[11] != 0)
        return true;
    // One 32-byte record per event, with the names directly behind the table. It is tested as a
    // write area before being marked, since marks of its own would make that test fail.
    uint32_t table = 32u * d.NumEvents();
    if (!l.Written(at, table, "published-function table of events", d.NumEvents()))
        return false;
    uint32_t names = at + table;
    for (int e = 0; e < d.NumEvents(); ++e)
    {
        uint32_t name = Snd::BeRead32(db + at + 32 * e);
        // The offset must lie inside the database and the name must end with a zero byte before
        // the database does. The comparison comes first so that the length given to memchr cannot
        // wrap.
        const void *end = name < size - names ? memchr(db + names + name, 0, size - names - name) : nullptr;
        if (end == nullptr)
            return Fail(l.Error(), at + 32 * e, "event database: published name of event %d lies outside it", e);
        // The name stays in place for the interface registry: no run-time write may reach it.
        l.Read(names + name, static_cast<uint32_t>(static_cast<const uint8_t *>(end) - (db + names + name)) + 1,
               "published name of event", e);
    }
    // The table is rewritten in place when published; the match writes must not reach it either.
    return l.Read(at, table, "published-function table of events", d.NumEvents());
}

bool CheckDatabase(uint8_t *db, unsigned size, SPCHError *error)
{
    if (size < 24)
        return Fail(error, 0, "event database: header needs 24 bytes, have %u", size);
    Layout l(size, error);
    if (!l.Ok())
        return Fail(error, 0, "event database: no memory to check it");
    Db d{db};
    int E = d.NumEvents(), G = d.NumGlobalMatch();
    // Byte 11 is left out of the marks, being the flag that Publish sets to 1.
    if (!l.Read(0, 11, "header", 0) || !l.Read(12, 12, "header", 0) || !l.Read(24, 2 * E, "event offsets", E))
        return false;
    // Order matters here: all events and names are marked as read first, and only then are the
    // match areas tested against the marks.
    for (int e = 0; e < E; ++e)
        if (!CheckEvent(l, db, d.EventOffset(e), e, G))
            return false;
    if (!CheckPlexo(l, db, size))
        return false;
    // Run-time writes: the global match bytes and every sentence's match words.
    if (!l.Written(d.GlobalMatchAt(), G, "global match parameters", G))
        return false;
    for (int e = 0; e < E; ++e)
    {
        Event ev{d.Event(e)};
        for (int s = 0; s < ev.NumSentences(); ++s)
        {
            Sentence se{ev.Sentence(s)};
            if (!l.Written(static_cast<uint32_t>(se.p - db) + se.MatchAt(), 4 * se.NumMatch(), "match words of event", e))
                return false;
        }
    }
    return true;
}

// ---- registry search ----

int Compare(int type, int subID, const VoxBankInfo &entry, bool typeOnly)
{
    Bank b{entry.voxHdr.Get()};
    // Negative when the wanted pair sorts before the entry and positive when it sorts after. With
    // typeOnly, any sub-bank of the type counts as equal.
    if (type != b.Type())
        return type < b.Type() ? -1 : 1;
    if (typeOnly || subID == b.SubID())
        return 0;
    return subID < b.SubID() ? -1 : 1;
}

// The halving search of the registry: the position of an equal entry in *found (or -1), and
// the insertion position of a new (type, subID).
int Search(int type, int subID, bool typeOnly, int *found)
{
    *found = -1;
    if (gBankCount == 0)
        return 0;
    // Example with types 2, 5, 9 and a search for 6: the middle entry 5 is smaller, so lo becomes
    // 2; entry 9 is larger and its left neighbour smaller, so 2 is the insertion position. An
    // equal entry gives -1 and sets *found instead.
    int lo = 0, hi = gBankCount - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int c = Compare(type, subID, gVoxBanks[mid], typeOnly);
        if (c == 0)
        {
            *found = mid;
            return -1;
        }
        if (c < 0)
        {
            if (mid == 0 || Compare(type, subID, gVoxBanks[mid - 1], typeOnly) > 0)
                return mid;
            hi = mid - 1;
        }
        else
        {
            if (mid == gBankCount - 1)
                return mid + 1;
            lo = mid + 1;
        }
    }
    return -1;
}

void SetCycleBits(Bank bank)
{
    int C = bank.p[bank.CycleAt()];
    if (C == 0)
        return;
    int N = bank.NumSamples();
    // Splits N samples into C runs, the first N % C of them one longer. For 10 samples and 3 runs
    // the starts are 0, 4, 7 and the end is 10. Game number 7 picks run 7 % 3 = 1, which sets the
    // bits of samples 4, 5 and 6.
    auto start = [&](int k) { return (N % C < k ? N % C : k) + k * (N / C); };
    int g = static_cast<int>(gGameNum % static_cast<unsigned>(C));
    for (int i = start(g); i < start(g + 1); ++i)
        bank.CycleBits()[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

// ---- publishing ----

void Publish(EventDatInfo &info)
{
    Db d{info.eventDat};
    uint32_t at = d.PlexoOffset();
    if (at == 0 || info.eventDat[11] != 0)
        return;
    int E = d.NumEvents();
    // At least one link is requested, so an empty database does not ask for zero bytes. If memory
    // runs out, the database stays bound but its events are not published.
    info.links = static_cast<PlexoLink *>(gMemAlloc(static_cast<unsigned>(sizeof(PlexoLink) * (E > 0 ? E : 1))));
    if (info.links == nullptr)
        return;
    uint8_t *names = info.eventDat + at + 32u * E;
    for (int e = 0; e < E; ++e)
    {
        uint8_t *record = info.eventDat + at + 32u * e;
        // The memory comes raw from the callback, so each link is constructed in place. Its
        // address is handed to Subscribe, so the array must not move.
        PlexoLink *link = new (&info.links[e]) PlexoLink{};
        // The offset has to be read before the record's first 4 bytes are overwritten with the
        // pointer.
        const char *name = reinterpret_cast<const char *>(names + Snd::BeRead32(record));
        // The stored offset becomes the name's address in place, as a 32-bit game pointer.
        bPtr32<const char> pointer(name);
        memcpy(record, &pointer, 4);
        link->id.pString = name;
        link->id.systemCrc = static_cast<int16_t>(Snd::BeRead16(record + 4));
        link->id.interfaceCrc = static_cast<int16_t>(Snd::BeRead16(record + 6));
        link->handle.Set(&link->id);
        link->client.pClientFunc = iSPCH_PlexoCb;
        // The packed event number travels as the client pointer itself, so there is nothing to
        // allocate or free for it.
        uintptr_t spec = SPCH_MakeEventSpec(d.ProjectID(), d.DatID(), Event{d.Event(e)}.ID());
        link->client.pClientData = reinterpret_cast<void *>(spec);
        Plexo::Function::Subscribe(&link->handle, &link->client);
    }
    // Marks the offsets as replaced, so neither this function nor CheckPlexo reads them as offsets
    // again.
    info.eventDat[11] = 1;
}
} // namespace

// ---- set-up ----

void SPCH_SetMemCallbacks(void *(*alloc)(unsigned), void (*free)(void *))
{
    gMemAlloc = alloc;
    gMemFree = free;
}

int SPCH_Init(SPCHRequestFn request, unsigned gameNum, int dataRate)
{
    // Fails with 0 and changes nothing unless both memory callbacks are set.
    if (gMemAlloc == nullptr || gMemFree == nullptr)
        return 0;
    // Drops rule, reparm and event-rule callbacks as well, so they have to be registered after
    // each call.
    gCallbacks = {};
    gCallbacks.request = request;
    gSPCH_AddEvent = SPCH_AddEventV;
    gDataRate = dataRate;
    gGameNum = gameNum;
    iSPCH_InitRandom(gameNum);
    for (int c = 0; c < kSPCH_NumChannels; ++c)
    {
        iSPCH_ClearChoice(c);
        gFilterSetting[c] = 0;
        gVoxInGame[c].lastEventSpec = {0xFFFF, 0, 0};
        gVoxInGame[c].numEventTimes = 0;
        gEventDats[c] = {};
    }
    gPreLoadTicks = 0;
    // The registry is detached, so banks are refused until SPCH_InitBankMem supplies memory again.
    gVoxBanks = nullptr;
    gNumBanks = gBankCount = gUniqueBankHandle = 0;
    iSPCH_InitQueue();
    gSPCH_Initialized = kSPCH_InitializedMagic;
    return 1;
}

void SPCH_InitRuleCallbacks(SPCHTestRuleFn testRule, SPCHSetRuleFn setRule)
{
    // Ignored without notice before SPCH_Init, which would clear the callbacks anyway.
    if (gSPCH_Initialized != kSPCH_InitializedMagic)
        return;
    gCallbacks.testRule = testRule;
    gCallbacks.setRule = setRule;
}

void SPCH_InitReparmCallback(SPCHReparmFn reparm)
{
    if (gSPCH_Initialized == kSPCH_InitializedMagic)
        gCallbacks.reparm = reparm;
}

void SPCH_InitEventRuleCallback(SPCHEventRuleFn eventRule)
{
    if (gSPCH_Initialized == kSPCH_InitializedMagic)
        gCallbacks.eventRule = eventRule;
}

SPCHType_ExtVecs *SPCH_GetExtVecs()
{
    return &gExtVecs;
}

int SPCH_GetSampleDataRate(int sampleRate, int bits, CompressionType kind)
{
    // Bytes per second of one channel. 22050 Hz at 16 bits is 44100 uncompressed, 4410 for Parlix
    // and 88200 / 7 = 12600 for XA.
    int b = sampleRate * bits / 8;
    if (kind == kSPCH_Compression_Parlix)
        return b / 10;
    if (kind == kSPCH_Compression_XA)
        return 2 * b / 7;
    return b;
}

int SPCH_GetBankPtrMemSize(int numBanks)
{
    return numBanks * static_cast<int>(sizeof(VoxBankInfo));
}

void SPCH_InitBankMem(int numBanks, char *mem)
{
    // mem must hold SPCH_GetBankPtrMemSize(numBanks) bytes and stays the caller's. A null mem
    // leaves no registry, and SPCH_AddBank then returns -1.
    gNumBanks = numBanks;
    gVoxBanks = reinterpret_cast<VoxBankInfo *>(mem);
    // A new registry starts empty; a stale count would read entries it never held.
    gBankCount = 0;
    if (mem)
        for (int i = 0; i < numBanks; ++i)
            gVoxBanks[i] = {0, nullptr};
}

// ---- banks ----

int SPCH_AddBank(char *bank, unsigned size, SPCHError *error)
{
    if (gVoxBanks == nullptr || bank == nullptr)
        return -1;
    uint8_t *p = reinterpret_cast<uint8_t *>(bank);
    if (!CheckBank(p, size, error))
        return -1;
    Bank b{p};
    int found;
    int pos = Search(b.Type(), b.SubID(), false, &found);
    // Refuses a bank whose type and sub-ID are already present, and a full registry. Nothing has
    // been written to the bank up to here, so a refused one is unchanged.
    if (found >= 0 || pos < 0 || pos >= gNumBanks || gBankCount >= gNumBanks)
        return -1;
    if (b.Cycle())
        SetCycleBits(b);
    // Entries move up from the end so that none is overwritten before it is copied. Positions
    // found earlier may be out of date afterwards, while handles still hold.
    for (int i = gBankCount; i > pos; --i)
        gVoxBanks[i] = gVoxBanks[i - 1];
    gVoxBanks[pos].bankHandle = gUniqueBankHandle;
    gVoxBanks[pos].voxHdr = p;
    gBankCount += 1;
    return gUniqueBankHandle++;
}

int iSPCH_FindBank(int type, int *handle)
{
    int found;
    // Returns whichever sub-bank of the type the halving meets first, which need not be the one
    // with the lowest sub-ID.
    Search(type, 0, true, &found);
    *handle = found >= 0 ? gVoxBanks[found].bankHandle : -1;
    return found;
}

int iSPCH_FindSubBank(int type, int subID, int *handle)
{
    int found;
    Search(type, subID, false, &found);
    *handle = found >= 0 ? gVoxBanks[found].bankHandle : -1;
    return found;
}

int iSPCH_FindBankIndexFromHandle(int handle)
{
    // The array is ordered by type and not by handle, so it is searched from start to end.
    for (int i = 0; i < gBankCount; ++i)
        if (gVoxBanks[i].bankHandle == handle)
            return i;
    return -1;
}

bool iSPCH_TestSubBankBounds(int position, int s)
{
    // position must be a valid registry index, as it is not checked here.
    Bank b{gVoxBanks[position].voxHdr.Get()};
    return b.Template() && s >= 0 && static_cast<uint32_t>(s) < b.NumSubBanks();
}

bool iSPCH_GetSampleSizeData(Bank bank, int i, int *offset, int *size)
{
    if (i < 0 || i >= bank.NumSamples())
        return false;
    // Starts are stored in blocks. With starts 0 and 3, 8 blocks in all and 2048 bytes a block,
    // sample 1 has offset 6144 and size 10240.
    uint32_t start = bank.FirstBlock(i) * bank.BlockBytes();
    uint32_t end = (i + 1 < bank.NumSamples() ? bank.FirstBlock(i + 1) : bank.BankBlocks()) * bank.BlockBytes();
    *offset = static_cast<int>(start);
    *size = static_cast<int>(end - start);
    return true;
}

uint8_t *iSPCH_GetSampleParmAddr(Bank bank, int i)
{
    if (i < 0 || i >= bank.NumSamples())
        return nullptr;
    // The parameter bytes follow the entry's first 2 bytes.
    return bank.Entry(i) + 2;
}

int iSPCH_SampleParm(Bank bank, int i, int j)
{
    uint8_t *parms = iSPCH_GetSampleParmAddr(bank, i);
    if (parms == nullptr || j >= bank.NumParms())
        return -1;
    return parms[j];
}

int iSPCH_ConvertTime(int bytes)
{
    if (gDataRate == 0)
        return 0;
    // Hundredths of a second: 44100 bytes at a rate of 22050 give 200. The product is 64-bit
    // because bytes * 100 would overflow an int from about 21 million bytes on.
    return static_cast<int>(static_cast<int64_t>(bytes) * 100 / gDataRate);
}

void iSPCH_AddRecent(Bank bank, int i)
{
    int R = bank.Repeat();
    uint8_t *q = bank.Recent();
    if (R == 0 || q[0] >= R)
        return;
    // A ring of R slots: q[0] is the next slot to write and the sample numbers start at q[1]. With
    // R = 3 and q[0] = 2 the sample goes into q[3] and q[0] returns to 0, so the oldest is
    // overwritten next.
    q[1 + q[0]] = static_cast<uint8_t>(i);
    q[0] = static_cast<uint8_t>(q[0] + 1 == R ? 0 : q[0] + 1);
}

int iSPCH_RecentAge(Bank bank, int i)
{
    int R = bank.Repeat();
    if (R == 0)
        return 0;
    uint8_t *q = bank.Recent();
    int at = q[0] < R ? q[0] : 0;
    // Walks backwards from the slot written last, so 1 is the most recent sample and 0 means it is
    // not in the ring. After adding 5, 6, 7, 8 with R = 3, sample 8 has age 1, 6 has age 3, and 5
    // is gone.
    for (int step = 1; step <= R; ++step)
    {
        at = at == 0 ? R - 1 : at - 1;
        if (q[1 + at] == i)
            return step;
    }
    return 0;
}

// ---- databases ----

int SPCH_AddEventDB(char *database, unsigned channel, unsigned size, SPCHError *error)
{
    if (channel >= kSPCH_NumChannels || database == nullptr)
        return 0;
    uint8_t *db = reinterpret_cast<uint8_t *>(database);
    // The revision is compared before anything else, since the layout checks hold for 3.18 only.
    if (size < 2 || db[0] != 3 || db[1] != 18)
        return Fail(error, 0, "event database: revision %d.%d, not 3.18", size > 0 ? db[0] : 0, size > 1 ? db[1] : 0);
    if (!CheckDatabase(db, size, error))
        return 0;
    Db d{db};
    // Project and database ID together must be unique, because iSPCH_FindEvent looks only into the
    // first database that matches them.
    for (auto &info : gEventDats)
        if (info.eventDat && Db{info.eventDat}.ProjectID() == d.ProjectID() && Db{info.eventDat}.DatID() == d.DatID())
            return Fail(error, 8, "event database %d/%d is bound already", d.ProjectID(), d.DatID());
    for (auto &info : gEventDats)
        if (info.eventDat == nullptr)
        {
            info = {db, channel, size, nullptr};
            // Comes after the slot is filled, as it reaches databases through gEventDats. It
            // resets the other databases on this channel too.
            SPCH_ClearMatchParmSettings(channel);
            // Published only once bound, so a refused database never answers calls.
            Publish(info);
            return 1;
        }
    SPCH_ClearMatchParmSettings(channel);
    return Fail(error, 0, "event database %d/%d: all %d slots are used", d.ProjectID(), d.DatID(), kSPCH_NumChannels);
}

void SPCH_ClearMatchParmSettings(unsigned long channel)
{
    for (auto &info : gEventDats)
        if (info.eventDat && info.channel == channel)
        {
            Db d{info.eventDat};
            // 255 in each byte marks a global match parameter as not set. The match words of
            // sentences are not touched.
            memset(d.GlobalMatch(), 255, d.NumGlobalMatch());
        }
}

void SPCH_GetEventDatInfo(char *database, int *projectID, int *datID)
{
    Db d{reinterpret_cast<uint8_t *>(database)};
    *projectID = d.ProjectID();
    *datID = d.DatID();
}

uint32_t SPCH_MakeEventSpec(int projectID, int datID, int eventID)
{
    // Event 0x12 of database 3 in project 1 becomes 0x00120301. Database and project IDs keep
    // their low 8 bits only.
    return static_cast<uint32_t>(eventID) << 16 | static_cast<uint32_t>(datID & 255) << 8 |
           static_cast<uint32_t>(projectID & 255);
}

EventSpec iSPCH_SpecFromWord(uint32_t word)
{
    // The reverse of SPCH_MakeEventSpec, with the narrowing casts cutting out each field.
    return {static_cast<uint16_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

uint32_t iSPCH_WordFromSpec(const EventSpec &spec)
{
    return SPCH_MakeEventSpec(spec.projectID, spec.eventDatID, spec.eventID);
}

uint32_t iSPCH_GetTick()
{
    // Without a tick function the time stays at 0.
    return gExtVecs.spchGetTick ? gExtVecs.spchGetTick() : 0;
}

uint8_t *iSPCH_FindEvent(uint32_t spec, int *slot)
{
    EventSpec s = iSPCH_SpecFromWord(spec);
    for (int i = 0; i < kSPCH_NumChannels; ++i)
    {
        uint8_t *db = gEventDats[i].eventDat;
        if (db == nullptr || Db{db}.DatID() != s.eventDatID || Db{db}.ProjectID() != s.projectID)
            continue;
        Db d{db};
        for (int e = 0; e < d.NumEvents(); ++e)
            if (Event{d.Event(e)}.ID() == s.eventID)
            {
                *slot = i;
                return d.Event(e);
            }
        // No other database can have these IDs, so the search ends here. slot is written only when
        // an event is found.
        return nullptr;
    }
    return nullptr;
}

void iSPCH_PlexoCb(Plexo::Parameter *params, void *clientData)
{
    uint32_t spec = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(clientData));
    int slot;
    uint8_t *ev = iSPCH_FindEvent(spec, &slot);
    if (ev == nullptr || gMemAlloc == nullptr)
        return;
    // The event's own parameter count decides how many values are read, so params must hold at
    // least that many.
    int n = Event{ev}.NumParms();
    auto *copy = static_cast<uint32_t *>(gMemAlloc(4 + 4 * static_cast<unsigned>(n)));
    if (copy == nullptr)
        return;
    // Word 0 is the event number and the parameters follow as raw 32-bit values. The values are
    // copied because the block may be used after this call has returned.
    copy[0] = spec;
    for (int i = 0; i < n; ++i)
        copy[1 + i] = static_cast<uint32_t>(params[i].iVal);
    // A result of 0 means the block was not taken, so it is freed here. Otherwise it is left to
    // the code that accepted it.
    if (iSPCH_AddEvent(copy) == 0)
        gMemFree(copy);
}
