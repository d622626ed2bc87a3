/*
 * Lays typed views over raw records in memory: a view holds only a pointer and works out where
 * each variable-length section starts from counts in the record's header. A database leads to
 * events, an event to sentences and a sentence to phrases, through offsets counted in four-byte
 * words from the start of the containing record. Section starts are chained, so a change to one
 * length formula moves everything behind it. The state further down joins the views to the running
 * game: a bank registry, database slots, and one choice per channel that sentence selection hands
 * to playback.
 */
#pragma once
// Internals of the speech library shared by its files: the big-endian field accessors of banks,
// databases, events, sentences and phrases, and the library's global state. Every record was
// checked whole when its bank or database was added, so these accessors do no bounds checks;
// the one thing not known then is which bank a phrase meets, so sample parameters are read
// through iSPCH_SampleParm, which knows the bank's parameter count.
#include "base/bptr32.h"
#include "sound/plexo.h"
#include "sound/snd_be.h"
#include "sound/spch.h"

#include <cstdint>

namespace spch
{
// Rounds up to a multiple of four and leaves multiples alone: 5 gives 8, 8 stays 8.
inline uint32_t Align4(uint32_t v)
{
    return (v + 3) & ~3u;
}
// Bits count from the low end of each byte, so k = 10 tests bit 2 of byte 1.
inline bool Bit(const uint8_t *bits, uint32_t k)
{
    return (bits[k / 8] >> (k % 8)) & 1;
}

// ---- speech bank (VOXBANKHDR and what follows) ----
struct Bank
{
    // Points into the loaded bank itself, so writes through CycleBits change the bank's own data
    // for as long as it stays loaded.
    uint8_t *p;
    uint16_t Type() const { return Snd::BeRead16(p); }
    uint16_t SubID() const { return Snd::BeRead16(p + 2); }
    // Byte 4 is shared with the cycle flag: 0x83 means three parameters with cycling on.
    int NumParms() const { return p[4] & 0x7F; }
    bool Cycle() const { return (p[4] & 0x80) != 0; }
    int NumSamples() const { return p[5]; }
    int Repeat() const { return p[6]; }
    // The byte stores the block size in 256-byte units less one, so 0 means 256 bytes and 255
    // means 65536.
    uint32_t BlockBytes() const { return (uint32_t(p[7]) + 1) * 256; }
    uint32_t BankBlocks() const { return Snd::BeRead16(p + 8); }
    uint32_t NumSubBanks() const { return Snd::BeRead16(p + 10); }
    // A sub-bank count of 0xFFFF marks a bank without sub-banks, which then has no template bits.
    bool Template() const { return NumSubBanks() != 0xFFFF; }
    uint8_t *Entry(int i) const { return p + 12 + i * (2 + NumParms()); }
    uint32_t FirstBlock(int i) const { return Snd::BeRead16(Entry(i)); }
    uint32_t MasksAt() const { return (12 + NumSamples() * (2 + NumParms()) + 3) & ~3u; }
    uint32_t Mask(int j) const { return Snd::BeRead32(p + MasksAt() + 4 * j); }
    // Chains the optional parts from here to End. With 3 samples and 2 parameters the entries end
    // at 24, the masks at 32; cycling adds 1 + 1 bytes, giving 34; a Repeat of 4 adds 5, giving
    // 39; five sub-banks need 15 template bits, so End is 41.
    uint32_t CycleAt() const { return MasksAt() + 4 * NumParms(); }
    uint32_t RecentAt() const { return CycleAt() + (Cycle() ? 1 + (NumSamples() + 7) / 8 : 0); }
    uint32_t TemplateAt() const { return RecentAt() + (Repeat() > 0 ? 1 + Repeat() : 0); }
    uint32_t End() const
    {
        return TemplateAt() + (Template() ? (NumSubBanks() * uint32_t(NumSamples()) + 7) / 8 : 0);
    }
    uint8_t *CycleBits() const { return p + CycleAt() + 1; }
    uint8_t *Recent() const { return p + RecentAt(); }
    uint8_t *TemplateBits() const { return p + TemplateAt(); }
};

// ---- event database (VoxData) ----
struct Db
{
    uint8_t *p;
    uint32_t PlexoOffset() const { return Snd::BeRead32(p + 4); }
    int ProjectID() const { return p[8]; }
    int DatID() const { return p[9]; }
    int NumEvents() const { return Snd::BeRead16(p + 16); }
    int NumGlobalMatch() const { return p[18]; }
    int FilterLength() const { return Snd::BeRead16(p + 20); }
    int FilterPriority() const { return Snd::BeRead16(p + 22); }
    // Stored in words, so the 16-bit field can reach 262140 bytes into the database.
    uint32_t EventOffset(int i) const { return 4u * Snd::BeRead16(p + 24 + 2 * i); }
    uint8_t *Event(int i) const { return p + EventOffset(i); }
    uint32_t GlobalMatchAt() const { return Align4(24 + 2 * NumEvents()); }
    uint8_t *GlobalMatch() const { return p + GlobalMatchAt(); }
};

// ---- event record (VoxEvent) ----
struct Event
{
    uint8_t *p;
    uint16_t ID() const { return Snd::BeRead16(p); }
    uint32_t Expiry() const { return Snd::BeRead16(p + 2); }
    int Priority() const { return Snd::BeRead16(p + 4); }
    int NumSentences() const { return p[6]; }
    int NumRules() const { return p[7]; }
    int RowLimit() const { return p[8] & 15; }
    int NumContexts() const { return p[8] >> 4; }
    int Frequency() const { return static_cast<int8_t>(p[9]); }
    int Flags() const { return p[10]; }
    int NumParms() const { return static_cast<int8_t>(p[11]); }
    uint32_t SentenceOffset(int s) const { return 4u * Snd::BeRead16(p + 12 + 2 * s); }
    uint8_t *Sentence(int s) const { return p + SentenceOffset(s); }
    // The sentence offset table is padded to a word boundary: three sentences take 6 bytes,
    // rounded to 8, so the rules start at 20.
    uint32_t RulesAt() const { return 12 + Align4(2 * NumSentences()); }
    int RuleID(int r) const { return p[RulesAt() + 3 * r]; }
    int RuleParm(int r) const { return p[RulesAt() + 3 * r + 1]; }
    int RuleType(int r) const { return p[RulesAt() + 3 * r + 2]; }
    int RuleBytes() const { return (NumRules() + 7) / 8; }
    uint32_t SettingsAt() const { return RulesAt() + Align4(3 * NumRules()); }
    const uint8_t *Required(int s) const { return p + SettingsAt() + RuleBytes() * s; }
    // The Required rows of all sentences come first and the Care rows follow. With 9 rules (2
    // bytes a row) and 3 sentences, Required(1) is at byte 2 of the settings and Care(1) at byte
    // 8.
    const uint8_t *Care(int s) const { return p + SettingsAt() + RuleBytes() * (NumSentences() + s); }
    uint32_t ContextsAt() const { return SettingsAt() + Align4(2 * RuleBytes() * NumSentences()); }
    int ContextParm(int r) const { return p[ContextsAt() + 3 * r + 1]; }
    uint32_t PresenceAt() const { return ContextsAt() + Align4(3 * NumContexts()); }
    uint32_t Validity() const { return Snd::BeRead32(p + PresenceAt()); }
    int PresenceMask(int s) const { return Snd::BeRead16(p + PresenceAt() + 4 + 2 * s); }
    // The presence block exists only when flag 0x08 is set; without it Validity and PresenceMask
    // would read whatever comes next, so test the flag first.
    uint32_t FollowAt() const { return PresenceAt() + ((Flags() & 0x08) ? Align4(4 + 2 * NumSentences()) : 0); }
    int FollowCount() const { return static_cast<int8_t>(p[FollowAt()]); }
    uint16_t FollowID(int i) const { return Snd::BeRead16(p + FollowAt() + 2 + 2 * i); }
    // The follow list exists only under flag 0x10, and a negative count takes no room beyond its
    // 2-byte head.
    uint32_t End() const { return FollowAt() + ((Flags() & 0x10) ? 2 + 2 * (FollowCount() < 0 ? 0 : FollowCount()) : 0); }
};

// ---- sentence record (VoxSentence) ----
struct Sentence
{
    uint8_t *p;
    int ExpWeight() const { return p[0]; }
    int Frequency() const { return p[1]; }
    // The byte also carries Gate in its low two bits: 0x0E is 3 phrases with gate 2.
    int NumPhrases() const { return p[2] >> 2; }
    int Gate() const { return p[2] & 3; }
    int NumMatch() const { return p[3]; }
    int NumContexts() const { return p[4]; }
    uint8_t *Phrase(int i) const { return p + 4u * p[8 + i]; }
    uint32_t MasksAt() const { return 8 + Align4(NumPhrases()); }
    // A context row the sentence does not have reads as an empty mask instead of running into the
    // match words.
    uint32_t ContextMask(int r) const { return r < NumContexts() ? Snd::BeRead32(p + MasksAt() + 4 * r) : 0; }
    uint32_t MatchAt() const { return MasksAt() + 4 * NumContexts(); }
    uint32_t Match(int m) const { return Snd::BeRead32(p + MatchAt() + 4 * m); }
    // Overwrites the match word inside the loaded database, so the new value is what later calls
    // to Match see.
    void SetMatch(int m, uint32_t v) const { Snd::BeWrite32(p + MatchAt() + 4 * m, v); }
    uint32_t End() const { return MatchAt() + 4 * NumMatch(); }
};

// ---- phrase record (VoxPhrase) and its filters (PhraseParmInfo) ----
struct Phrase
{
    uint8_t *p;
    uint16_t BankID() const { return Snd::BeRead16(p); }
    int BankIDIndex() const { return p[2]; }
    int BankType() const { return p[3]; }
    // Signed, so a negative count makes filter loops run zero times, and End treats it as no
    // filters.
    int NumFilters() const { return static_cast<int8_t>(p[4]); }
    uint32_t MatchValues(int j) const { return Snd::BeRead32(p + 8 + 8 * j); }
    int EventParmIndex(int j) const { return p[8 + 8 * j + 4]; }
    int RuleIndex(int j) const { return p[8 + 8 * j + 5]; }
    int MatchParmIndex(int j) const { return p[8 + 8 * j + 6]; }
    uint32_t End() const { return 8 + 8 * (NumFilters() < 0 ? 0 : NumFilters()); }
};

// ---- state ----
struct VoxBankInfo
{
    // The handle identifies the bank; its position in the registry is only a place to look and is
    // checked against the handle before use.
    int32_t bankHandle;
    // Kept to 32 bits so that the entry stays at 8 bytes; a native 64-bit pointer would double it
    // with padding.
    bPtr32<uint8_t> voxHdr;
};
static_assert(sizeof(VoxBankInfo) == 8, "a registry entry is 8 bytes");

// Native Plexo records of one published event (the file's 32-byte record is too small for them).
struct PlexoLink
{
    Plexo::InterfaceId id;
    Plexo::FunctionHandle handle;
    Plexo::FunctionClient client;
};

struct EventDatInfo
{
    uint8_t *eventDat;
    uint32_t channel;
    uint32_t size;
    PlexoLink *links;
};

// The queue tests the callbacks it uses for null before calling. Without request a chosen sentence
// is still consumed and counted, but no samples are asked for.
struct SPCH_Callbacks
{
    SPCHRequestFn request;
    SPCHTestRuleFn testRule;
    SPCHSetRuleFn setRule;
    SPCHEventRuleFn eventRule;
    SPCHReparmFn reparm;
};

// bankIndex caches a registry position for bankHandle and is looked up again when they disagree. A
// negative subBankIndex means no sub-bank offset is added.
struct PhraseChoice
{
    int32_t bankHandle;
    int16_t bankIndex;
    int16_t subBankIndex;
    uint16_t sampleIndex;
    uint16_t pad;
};

// PlayChosen reads memParms after the queue entry's own array has been freed, so this must be
// separate storage.
struct EventChoice
{
    uint8_t *event;
    uint8_t *sentence;
    uint8_t sentenceNum;
    uint8_t validChoice;
    uint8_t numPhrases;
    uint8_t pad1;
    uint32_t *memParms;
    PhraseChoice phrases[12];
};

// An eventID of 0xFFFF means nothing has played yet. numEventTimes counts plays in a row of the
// same event ID.
struct VOXINGAME
{
    EventSpec lastEventSpec;
    int32_t numEventTimes;
};

// The follow group of the last event played on a channel.
struct SPCHType_FollowData
{
    int numEvents;
    uint16_t *ID;
};

struct PhrasePickInfo
{
    int32_t bankHandle;
    int16_t bankIndex;
    int16_t subBankIndex;
    uint8_t pickStart;
    uint8_t numPicks;
    uint8_t pickedIndex;
    uint8_t done;
};

struct SentencePickInfo
{
    PhrasePickInfo phraseInfo[12];
    uint8_t numPhrases;
    uint8_t pickIndex;
    uint8_t validSamples[200];
};

// Matches the 12-element phrase arrays in EventChoice and SentencePickInfo; change them together.
constexpr int kMaxPhrases = 12;
constexpr int kMaxSentences = 100;
// Matches the size of validSamples, and stays below 256 because the pick counters are single
// bytes.
constexpr int kMaxPicks = 200;

extern SPCH_Callbacks gCallbacks;
extern void *(*gMemAlloc)(unsigned);
extern void (*gMemFree)(void *);
extern SPCHType_ExtVecs gExtVecs;
extern VoxBankInfo *gVoxBanks;
extern int gNumBanks;
// Playback uses this as the upper bound of valid positions in gVoxBanks.
extern int gBankCount;
extern int gUniqueBankHandle;
// Indexed by the database slot that iSPCH_FindEvent returns, not by channel; the channel is a
// field of the entry.
extern EventDatInfo gEventDats[kSPCH_NumChannels];
extern unsigned gGameNum;
extern int gDataRate;
extern int gClearCycle;
extern EventChoice gEventChoice[kSPCH_NumChannels];
extern VOXINGAME gVoxInGame[kSPCH_NumChannels];
extern int gFilterSetting[kSPCH_NumChannels];
extern int gPreLoadTicks;
} // namespace spch
using spch::SPCHType_FollowData;

uint32_t iSPCH_GetTick();
EventSpec iSPCH_SpecFromWord(uint32_t word);
uint32_t iSPCH_WordFromSpec(const EventSpec &spec);
// The event of spec (null when no bound database holds it), its database slot in *slot.
uint8_t *iSPCH_FindEvent(uint32_t spec, int *slot);
int iSPCH_FindBank(int type, int *handle);
int iSPCH_FindSubBank(int type, int subID, int *handle);
int iSPCH_FindBankIndexFromHandle(int handle);
bool iSPCH_TestSubBankBounds(int position, int s);
bool iSPCH_GetSampleSizeData(spch::Bank bank, int i, int *offset, int *size);
uint8_t *iSPCH_GetSampleParmAddr(spch::Bank bank, int i);
// Sample i's parameter j, or -1 when the bank has no parameter j.
int iSPCH_SampleParm(spch::Bank bank, int i, int j);
int iSPCH_ConvertTime(int bytes);
void iSPCH_AddRecent(spch::Bank bank, int i);
int iSPCH_RecentAge(spch::Bank bank, int i);
void iSPCH_PlexoCb(Plexo::Parameter *params, void *clientData);

int iSPCH_Rand(int n, int key);
void iSPCH_InitRandom(unsigned gameNum);
int iSPCH_DecodeWeight(int code);
int iSPCH_OrderSentences(spch::Event event, uint8_t *order);
// Zero means no sentence fitted and lets the queue try the reparm callback; a negative result ends
// the attempt at once.
int iSPCH_ChooseSentence(unsigned *parameters);
void iSPCH_ClearChoice(int channel);

// On 1 the queue owns the array and may already have freed it; on 0 it still belongs to the
// caller.
int iSPCH_AddEvent(unsigned *parameters);
void iSPCH_InitQueue();
