// Speech sentence and sample choice: the weighted sentence order and its tests, the phrase
// candidates, the search under a length limit and match parameters, and the library's random
// generator with its keyed memory of recent draws. No allocation but the saved parameter copy.
#include "sound/spch.h"
#include "sound/spch_internal.h"

#include <cstring>

using namespace spch;

namespace
{
// ---- random generator ----

uint32_t gSeedX[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

// One remembered draw. The key is held in 16 bits, so RingFind compares it with a key that has
// been cut to 16 bits as well.
struct RandHandle
{
    uint16_t rand;
    uint16_t handle;
};
// One ring shared by all the keys, with gRandArrayIndex at the newest entry. Frequent draws under
// one key push out the entries of the others.
RandHandle gRandArray[32];
int gRandArrayIndex = 0;

// The sum wraps modulo 2^32. A seed of 0 gives the same state as the initial value of gSeedX.
void Seed(uint32_t s)
{
    static const uint32_t kBase[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
    for (int i = 0; i < 6; ++i)
        gSeedX[i] = s + kBase[i];
}

// Advances the six-word state: a running sum with carries goes from x[4] up to x[0], then the
// whole state is incremented as one counter. The new top word is the result.
uint32_t Step()
{
    uint32_t *x = gSeedX;
    uint32_t s = x[5] + x[4];
    uint32_t c = s < x[4] ? 1 : 0;
    x[4] = s;
    uint32_t x3 = s + x[3] + c;
    uint32_t x2 = x3 + x[2] + (x3 < x[3] ? 1 : 0);
    uint32_t x1 = x2 + x[1] + (x2 < x[2] ? 1 : 0);
    uint32_t x0 = x1 + x[0] + (x1 < x[1] ? 1 : 0);
    x[3] = x3, x[2] = x2, x[1] = x1, x[0] = x0;
    // x[5] is the lowest word of the counter. The carry moves to the next word up only when a word
    // wraps to zero, so the loop usually ends after one step.
    for (int i = 5; i >= 0; --i)
        if (++x[i] != 0)
            break;
    return x[0];
}

// Scales the upper 16 bits of a step to 0..n-1 without a division. With n = 100 and upper bits
// 0x8000 the result is 100 * 32768 >> 16 = 50. The product fits 32 bits as long as n is at most
// 65536.
int Draw(int n)
{
    return static_cast<int>((static_cast<uint32_t>(n) * (Step() >> 16)) >> 16);
}

// Position of v among the key's latest window entries (0 = the key's latest), or -1.
int RingFind(int v, uint16_t key, int window)
{
    // The walk goes backwards from the newest entry. Only entries of this key count towards the
    // window, and a window of 0 finds nothing.
    int at = gRandArrayIndex, count = 0;
    for (int step = 0; step < 33 && count < window; ++step)
    {
        if (gRandArray[at].handle == key)
        {
            if (gRandArray[at].rand == v)
                return count;
            ++count;
        }
        at = at == 0 ? 31 : at - 1;
    }
    return -1;
}

// ---- sentence tests ----

struct Attempt
{
    // What every test of one choice needs. parms is the caller's array: word 0 is the event spec
    // and the event's parameters start at index 1.
    Db db;
    Event ev;
    int channel;
    unsigned *parms;
};

unsigned Parm(const Attempt &a, int index)
{
    return a.parms[index];
}

void GetRuleSettings(const Attempt &a, uint32_t *T, uint32_t *I)
{
    *T = *I = 0;
    EventSpec spec = iSPCH_SpecFromWord(a.parms[0]);
    int U = a.ev.NumRules();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < U; ++i)
        {
            // The first pass takes the rules that have an event parameter, the second those
            // without one, which are tested with value 0. The callback therefore sees the rules in
            // that order, not in table order.
            int index = a.ev.RuleParm(i);
            if ((pass == 0) != (index != 0))
                continue;
            int value = index ? static_cast<int>(Parm(a, index)) : 0;
            // The callback runs before the index check, so rules from 32 on are still put to the
            // game although their answers have no bit.
            int r = gCallbacks.testRule ? gCallbacks.testRule(&spec, a.ev.RuleID(i), value, a.db.DatID()) : -1;
            if (i >= 32)
                continue;
            if (r > 0)
                *T |= 1u << (31 - i);
            else if (r < 0)
                *I |= 1u << (31 - i);
        }
}

// Packs up to four bytes from the top of the word down, which puts them in the same bit order as T
// and I. The bytes A0 01 give 0xA0010000.
uint32_t RuleWord(const uint8_t *bytes, int L)
{
    uint32_t w = 0;
    for (int k = 0; k < L; ++k)
        w |= uint32_t(bytes[k]) << (24 - 8 * k);
    return w;
}

// A sentence fails when a rule it cares about, and that is not ignored, differs from the required
// state. If rule 0 is required and cared for but T has bit 31 clear, the XOR leaves that bit set
// and the sentence is refused.
bool CheckSentenceRules(const Attempt &a, int s, uint32_t T, uint32_t I)
{
    // More than four rule bytes do not fit the word. Both masks are then 0 and the sentence
    // passes.
    int L = a.ev.RuleBytes();
    uint32_t Q = L > 4 ? 0 : RuleWord(a.ev.Required(s), L);
    uint32_t C = L > 4 ? 0 : RuleWord(a.ev.Care(s), L);
    return ((C & ~I) & (T ^ Q)) == 0;
}

bool SentenceIsContextMatch(const Attempt &a, Sentence se)
{
    for (int r = 0; r < a.ev.NumContexts(); ++r)
    {
        // A zero mask accepts any context. Otherwise one shared bit is enough, but every context
        // of the event has to agree.
        uint32_t m = se.ContextMask(r);
        if (m != 0 && (m & Parm(a, a.ev.ContextParm(r))) == 0)
            return false;
    }
    return true;
}

// Builds a bit per parameter, parameter 1 in bit 0, from two-bit validity codes. Code 1 counts a
// nonzero value as present, code 2 anything but 0xFFFFFFFF. With validity 9 and the values 5 and
// 0xFFFFFFFF, only bit 0 is set.
uint32_t PresenceMask(const Attempt &a)
{
    uint32_t validity = a.ev.Validity(), e = 0;
    for (int p = 1; p <= 16; ++p)
    {
        if (p > a.ev.NumParms())
            continue;
        int c = (validity >> (2 * (p - 1))) & 3;
        unsigned v = Parm(a, p);
        if ((c == 1 && v != 0) || (c == 2 && v != 0xFFFFFFFFu))
            e |= 1u << (p - 1);
    }
    return e;
}

// ---- phrase candidates ----

bool ReadsWord(Phrase ph, int j)
{
    // Event index 255 means the filter reads a match value and 254 that it posts one. Bit 7 of the
    // match index selects a word of the sentence, numbered by the low seven bits; 255 means no
    // match parameter.
    int m = ph.MatchParmIndex(j);
    return ph.EventParmIndex(j) == 255 && (m & 0x80) && m != 255;
}
bool PostsWord(Phrase ph, int j)
{
    int m = ph.MatchParmIndex(j);
    return ph.EventParmIndex(j) == 254 && (m & 0x80) && m != 255;
}
bool PostsGlobal(Phrase ph, int j)
{
    // With bit 7 clear, the match index addresses the database's global match values, which
    // outlast the sentence.
    return ph.EventParmIndex(j) == 254 && (ph.MatchParmIndex(j) & 0x80) == 0;
}

// Finds the bank for a phrase. Type 0 looks it up by ID, type 1 also by a sub-bank number from an
// event parameter, and type 2 takes the bank by ID and uses the parameter to select a sub-bank
// inside it. Any other type leaves pos at -1 and fails.
bool GetPhraseBank(const Attempt &a, PhrasePickInfo &pick, Phrase ph)
{
    pick.bankHandle = -1;
    pick.bankIndex = pick.subBankIndex = -1;
    int handle = -1, pos = -1;
    if (ph.BankType() == 0)
        pos = iSPCH_FindBank(ph.BankID(), &handle);
    else if (ph.BankType() == 1)
        pos = iSPCH_FindSubBank(ph.BankID(), Parm(a, ph.BankIDIndex()) & 0xFFFF, &handle);
    else if (ph.BankType() == 2)
    {
        pos = iSPCH_FindBank(ph.BankID(), &handle);
        unsigned value = Parm(a, ph.BankIDIndex());
        // The order matters: pos has to be valid before it serves the bounds test, and the value
        // has to fit an int before the cast.
        if (pos < 0 || value > 0x7FFFFFFF || !iSPCH_TestSubBankBounds(pos, static_cast<int>(value)))
            return false;
        pick.subBankIndex = static_cast<int16_t>(value & 0xFFFF);
    }
    if (pos < 0)
        return false;
    pick.bankHandle = handle;
    pick.bankIndex = static_cast<int16_t>(pos);
    return true;
}

// A sample passes only if every filter accepts it. Its value v for a filter is tested as bit v of
// a mask, so MatchValues of 6 accepts the values 1 and 2.
bool MatchSample(const Attempt &a, Sentence se, Phrase ph, Bank bank, int i)
{
    for (int j = 0; j < ph.NumFilters(); ++j)
    {
        int v = iSPCH_SampleParm(bank, i, j);
        // A filter for a parameter the bank does not have accepts none of its samples.
        if (v < 0 || v > 31 || ((ph.MatchValues(j) >> v) & 1) == 0)
            return false;
        int parm = ph.EventParmIndex(j), m = ph.MatchParmIndex(j);
        if (parm >= 1 && parm <= 253 && ((Parm(a, parm) >> v) & 1) == 0)
            return false;
        if (parm == 255 && m != 255)
        {
            // A sentence word is a set of allowed values, while a global match value has to be
            // equal to the sample's.
            if (m & 0x80 ? ((se.Match(m & 0x7F) >> v) & 1) == 0 : v != a.db.GlobalMatch()[m])
                return false;
        }
    }
    return true;
}

bool SampleExists(const PhrasePickInfo &pick, Bank bank, int i)
{
    if (pick.subBankIndex >= 0)
    {
        uint32_t s = static_cast<uint32_t>(pick.subBankIndex);
        // The template bits hold one row of NumSamples bits per sub-bank. With 10 samples, sample
        // 3 of sub-bank 2 is bit 23.
        if (s >= bank.NumSubBanks() || !Bit(bank.TemplateBits(), s * bank.NumSamples() + i))
            return false;
    }
    // In a bank that cycles, a sample is available only while its cycle bit is set.
    return !bank.Cycle() || Bit(bank.CycleBits(), i);
}

void PostMatchParmValue(Sentence se, Phrase ph, Bank bank, int i)
{
    for (int j = 0; j < ph.NumFilters(); ++j)
    {
        int v = iSPCH_SampleParm(bank, i, j);
        if (PostsWord(ph, j) && v >= 0 && v <= 31)
        {
            // The bits are added, not replaced. While candidates are gathered, the word is the
            // union of the values that any candidate could supply; TestMatchParms later narrows
            // this to the picked samples.
            int m = ph.MatchParmIndex(j) & 0x7F;
            se.SetMatch(m, se.Match(m) | 1u << v);
        }
    }
}

// The candidates of all phrases share one list. When it is full the sample is left out and must
// not be counted.
bool Append(SentencePickInfo &pick, int i)
{
    if (pick.pickIndex >= kMaxPicks)
        return false;
    pick.validSamples[pick.pickIndex++] = static_cast<uint8_t>(i);
    return true;
}

// Adds the samples that fit one phrase to the shared list and returns how many there are. Samples
// with a recent age of 0 are preferred; the others are only a reserve.
int ChooseSamples(const Attempt &a, SentencePickInfo &pick, PhrasePickInfo &pp, Sentence se, Phrase ph)
{
    Bank bank{gVoxBanks[pp.bankIndex].voxHdr.Get()};
    int filters = ph.NumFilters() < bank.NumParms() ? ph.NumFilters() : bank.NumParms();
    for (int j = 0; j < filters; ++j)
    {
        int parm = ph.EventParmIndex(j);
        // If the bank's mask shares no bit with the event parameter, the phrase gets no candidates
        // and the sample loop is skipped.
        if (parm >= 1 && parm <= 253 && (bank.Mask(j) & Parm(a, parm)) == 0)
            return 0;
    }
    bool posts = false;
    for (int j = 0; j < ph.NumFilters(); ++j)
        posts = posts || ph.EventParmIndex(j) == 254;
    int count = 0, oldest = -1, oldestAge = 0;
    for (int i = 0; i < bank.NumSamples(); ++i)
    {
        if (!MatchSample(a, se, ph, bank, i) || !SampleExists(pp, bank, i))
            continue;
        int age = iSPCH_RecentAge(bank, i);
        if (age == 0)
        {
            if (!Append(pick, i))
                continue;
            ++count;
            if (posts)
                PostMatchParmValue(se, ph, bank, i);
        }
        else if (age > oldestAge)
            oldest = i, oldestAge = age;
    }
    // If every fitting sample has a nonzero age, the one with the highest age is used alone, so
    // the phrase can still be spoken. Ages 3, 1 and 2 give the first of the three.
    if (count == 0 && oldest >= 0 && Append(pick, oldest))
    {
        if (posts)
            PostMatchParmValue(se, ph, bank, oldest);
        count = 1;
    }
    return count;
}

// Gathers the candidates of all phrases. One phrase without a bank or a candidate fails the whole
// sentence.
bool SentenceGetChoices(const Attempt &a, SentencePickInfo &pick, Sentence se, int mode)
{
    int n = se.NumPhrases();
    if (n > kMaxPhrases)
        return false;
    int g = se.Gate();
    // Gate 3 is never open, gate 1 only in mode 2 and gate 2 only outside mode 2.
    if (g == 3 || (g == 1 && mode != 2) || (g == 2 && mode == 2))
        return false;
    // The match words are written in place in the database, so values from an earlier attempt have
    // to be cleared first.
    for (int m = 0; m < se.NumMatch(); ++m)
        se.SetMatch(m, 0);
    pick.numPhrases = static_cast<uint8_t>(n);
    // A phrase that reads a word still at zero waits for another phrase to post it. If phrase 0
    // reads what phrase 1 posts, the first pass settles phrase 1 and the second phrase 0. The pass
    // limit ends the wait when nothing posts the word.
    for (int pass = 0; pass < 199; ++pass)
    {
        bool waited = false;
        for (int i = 0; i < n; ++i)
        {
            Phrase ph{se.Phrase(i)};
            bool waits = false;
            for (int j = 0; j < ph.NumFilters() && !waits; ++j)
                waits = ReadsWord(ph, j) && se.Match(ph.MatchParmIndex(j) & 0x7F) == 0;
            if (waits)
            {
                waited = true;
                continue;
            }
            PhrasePickInfo &pp = pick.phraseInfo[i];
            if (pp.done)
                continue;
            // A phrase's candidates lie together from pickStart on, in the order the phrases were
            // settled, which may differ from their spoken order.
            pp.pickStart = pick.pickIndex;
            if (!GetPhraseBank(a, pp, ph))
                return false;
            int count = ChooseSamples(a, pick, pp, se, ph);
            if (count == 0)
                return false;
            pp.numPicks = static_cast<uint8_t>(count);
            pp.done = 1;
        }
        if (!waited)
            return true;
    }
    return false;
}

// ---- making the choice ----

Bank BankOf(const PhrasePickInfo &pp)
{
    return Bank{gVoxBanks[pp.bankIndex].voxHdr.Get()};
}

// Checks one concrete combination, a single sample per phrase. Posters set their word to one bit
// and readers must have that bit: a posted 3 gives 0x8, which a reader with value 5 (0x20) fails.
bool TestMatchParms(SentencePickInfo &pick, Sentence se)
{
    for (int m = 0; m < se.NumMatch(); ++m)
        se.SetMatch(m, 0);
    int n = pick.numPhrases;
    // SentenceGetChoices left these flags set; they are used again here for the passes below.
    for (int i = 0; i < n; ++i)
        pick.phraseInfo[i].done = 0;
    // Each pass settles at least one phrase or the combination cannot pass: a reader whose word
    // nothing posts would otherwise be retried for ever.
    for (int pass = 0; pass <= n; ++pass)
    {
        bool all = true;
        for (int i = 0; i < n; ++i)
        {
            PhrasePickInfo &pp = pick.phraseInfo[i];
            if (pp.done)
                continue;
            pp.done = 1;
            Phrase ph{se.Phrase(i)};
            int sample = pick.validSamples[pp.pickedIndex];
            for (int j = 0; j < ph.NumFilters(); ++j)
            {
                int m = ph.MatchParmIndex(j);
                if (!(m & 0x80) || m == 255)
                    continue;
                int v = iSPCH_SampleParm(BankOf(pp), sample, j);
                uint32_t bit = v >= 0 && v <= 31 ? 1u << v : 0;
                if (ph.EventParmIndex(j) == 254)
                    se.SetMatch(m & 0x7F, bit);
                else if (ph.EventParmIndex(j) == 255)
                {
                    uint32_t word = se.Match(m & 0x7F);
                    if (word != 0 && (word & bit) == 0)
                        return false;
                    // The word is not posted yet, so the phrase is looked at again in the next
                    // pass.
                    if (word == 0)
                        pp.done = 0;
                }
            }
            all = all && pp.done;
        }
        if (all)
            return true;
    }
    return false;
}

// Tests the length first, then the match parameters. A total exactly at the limit passes, and a
// limit of 0 means no length test.
bool Accepted(SentencePickInfo &pick, Sentence se, int lengthLimit)
{
    if (lengthLimit > 0)
    {
        int64_t bytes = 0;
        for (int i = 0; i < pick.numPhrases; ++i)
        {
            const PhrasePickInfo &pp = pick.phraseInfo[i];
            int offset, size;
            if (iSPCH_GetSampleSizeData(BankOf(pp), pick.validSamples[pp.pickedIndex], &offset, &size))
                bytes += size;
        }
        // The sum is kept in 64 bits and capped, because iSPCH_ConvertTime takes an int.
        if (iSPCH_ConvertTime(static_cast<int>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes)) > lengthLimit)
            return false;
    }
    return se.NumMatch() == 0 || TestMatchParms(pick, se);
}

// Tries the combinations like an odometer, with the last phrase turning fastest, and stops at the
// first one accepted. Phrases with 2 and 3 candidates give at most 6 tries. pickedIndex is a
// position in validSamples, not a sample number.
int ChooseSentenceIteratively(Sentence se, SentencePickInfo &pick, int lengthLimit)
{
    int n = pick.numPhrases;
    for (int i = 0; i < n; ++i)
        pick.phraseInfo[i].pickedIndex = pick.phraseInfo[i].pickStart;
    for (;;)
    {
        if (Accepted(pick, se, lengthLimit))
            return 1;
        int i = n - 1;
        for (; i >= 0; --i)
        {
            PhrasePickInfo &pp = pick.phraseInfo[i];
            if (++pp.pickedIndex < pp.pickStart + pp.numPicks)
                break;
            // This phrase has run through its candidates: it starts over and the phrase before it
            // moves on. When phrase 0 wraps too, i ends at -1 and nothing is left to try.
            pp.pickedIndex = pp.pickStart;
        }
        if (i < 0)
            return 0;
    }
}

void PostGlobalMatchParms(const Attempt &a, SentencePickInfo &pick, Sentence se)
{
    for (int i = 0; i < pick.numPhrases; ++i)
    {
        Phrase ph{se.Phrase(i)};
        const PhrasePickInfo &pp = pick.phraseInfo[i];
        for (int j = 0; j < ph.NumFilters(); ++j)
        {
            int v = iSPCH_SampleParm(BankOf(pp), pick.validSamples[pp.pickedIndex], j);
            if (PostsGlobal(ph, j) && v >= 0)
                a.db.GlobalMatch()[ph.MatchParmIndex(j)] = static_cast<uint8_t>(v);
        }
    }
}

// Picks one candidate per phrase. With a length limit or match words the candidates are shuffled
// and searched, since the picks depend on each other; otherwise each phrase draws on its own.
int SentenceMakeChoice(const Attempt &a, SentencePickInfo &pick, Sentence se, int lengthLimit)
{
    int n = pick.numPhrases;
    int result = 1;
    if (lengthLimit > 0 || se.NumMatch() != 0)
    {
        for (int i = 0; i < n; ++i)
        {
            PhrasePickInfo &pp = pick.phraseInfo[i];
            for (int j = pp.numPicks; j >= 2; --j)
            {
                // A shuffle from the end: the last open place is swapped with a random one at or
                // before it. Key -1 keeps these draws out of the ring.
                int r = iSPCH_Rand(j, -1);
                uint8_t t = pick.validSamples[pp.pickStart + j - 1];
                pick.validSamples[pp.pickStart + j - 1] = pick.validSamples[pp.pickStart + r];
                pick.validSamples[pp.pickStart + r] = t;
            }
        }
        result = ChooseSentenceIteratively(se, pick, lengthLimit);
    }
    else
        for (int i = 0; i < n; ++i)
        {
            PhrasePickInfo &pp = pick.phraseInfo[i];
            if (pp.numPicks == 0)
                return 0;
            // The bank index is the key, so phrases using the same bank avoid the list positions
            // drawn for it lately.
            pp.pickedIndex = static_cast<uint8_t>(pp.pickStart + iSPCH_Rand(pp.numPicks, pp.bankIndex));
        }
    // Only a combination that was accepted fixes the global match parameters.
    if (result == 1)
        PostGlobalMatchParms(a, pick, se);
    return result;
}

// Stores the accepted sentence as the channel's choice, replacing the previous one. The parameters
// are copied, so the caller's array need not outlive the call, while event and sentence are kept
// as pointers.
int SaveChosenSentence(const Attempt &a, SentencePickInfo &pick, Sentence se, int index)
{
    EventChoice &choice = gEventChoice[a.channel];
    if (choice.memParms)
        gMemFree(choice.memParms);
    choice.memParms = nullptr;
    // The choice stays invalid until the copy exists. If the allocation fails, the channel is left
    // without a choice.
    choice.validChoice = 0;
    unsigned words = static_cast<unsigned>(a.ev.NumParms()) + 1;
    auto *copy = static_cast<uint32_t *>(gMemAlloc(4 * words));
    if (copy == nullptr)
        return 0;
    memcpy(copy, a.parms, 4 * words);
    choice.memParms = copy;
    choice.event = a.ev.p;
    choice.sentence = se.p;
    choice.sentenceNum = static_cast<uint8_t>(index);
    choice.validChoice = 1;
    choice.numPhrases = pick.numPhrases;
    for (int i = 0; i < pick.numPhrases; ++i)
    {
        const PhrasePickInfo &pp = pick.phraseInfo[i];
        choice.phrases[i] = {pp.bankHandle, pp.bankIndex, pp.subBankIndex, pick.validSamples[pp.pickedIndex], 0};
    }
    return 1;
}
} // namespace

// ---- random ----

void iSPCH_InitRandom(unsigned gameNum)
{
    for (auto &e : gRandArray)
        e = {0xFFFF, 0xFFFF};
    gRandArrayIndex = 0;
    // Repeats the low 16 bits of the game number in both halves: 3 becomes 0x00030003.
    uint32_t s = gameNum * 65537u;
    Seed(s);
    // The signed remainder lies in -31..31, so 1 to 63 draws are thrown away. Game number 3 gives
    // 29.
    int discard = 32 - static_cast<int32_t>(s) % 32;
    for (int i = 0; i < discard; ++i)
        iSPCH_Rand(10, -1);
}

// With key -1 this is a plain draw. With any other key it avoids the key's latest n/2 values, at
// most 10: for n = 6 the result differs from the last three still in the ring, unless 32 draws
// find no such value.
int iSPCH_Rand(int n, int key)
{
    if (key == -1)
        return Draw(n);
    uint16_t k = static_cast<uint16_t>(key & 0xFFFF);
    int window = n / 2 < 10 ? n / 2 : 10;
    int value = -1, candidate = -1, candidateAt = -1;
    for (int d = 0; d < 32; ++d)
    {
        int v = Draw(n);
        int f = RingFind(v, k, window);
        if (f < 0)
        {
            value = v;
            break;
        }
        // Keeps the repeated value that lies furthest back, as the fallback if all the draws are
        // repeats.
        if (f > candidateAt)
            candidate = v, candidateAt = f;
    }
    if (value < 0)
        value = candidate;
    gRandArrayIndex = gRandArrayIndex + 1 > 31 ? 0 : gRandArrayIndex + 1;
    gRandArray[gRandArrayIndex] = {static_cast<uint16_t>(value), k};
    return value;
}

// The low five bits are the weight and the upper three a power of 4. Code 0x43 gives 3 << 4 = 48.
int iSPCH_DecodeWeight(int code)
{
    return (code & 31) << (2 * ((code >> 5) & 7));
}

// Fills order by weighted draws without putting back, so heavier sentences tend to come first.
// Sentences of weight 0 follow at the end in table order.
int iSPCH_OrderSentences(Event ev, uint8_t *order)
{
    int S = ev.NumSentences();
    int weights[kMaxSentences], W = 0, count = 0;
    for (int s = 0; s < S; ++s)
        W += weights[s] = iSPCH_DecodeWeight(Sentence{ev.Sentence(s)}.ExpWeight());
    while (W > 0)
    {
        int r = iSPCH_Rand(W, -1), s = 0;
        // Walks the weights until the draw is used up. With weights 1 and 3, a draw of 0 takes
        // sentence 0 and 1 to 3 take sentence 1. A sentence already taken has weight 0 and cannot
        // be hit again.
        for (; s < S; ++s)
            if ((r -= weights[s]) < 0)
                break;
        order[count++] = static_cast<uint8_t>(s);
        W -= weights[s];
        weights[s] = 0;
    }
    // The weights are decoded again because the array now holds 0 for every sentence.
    for (int s = 0; s < S; ++s)
        if (iSPCH_DecodeWeight(Sentence{ev.Sentence(s)}.ExpWeight()) == 0)
            order[count++] = static_cast<uint8_t>(s);
    return count;
}

// Tries the event's sentences in weighted order and saves the first that passes every test.
// Returns 1 when a choice was saved, 0 when there is none and -1 for an event without sentences.
int iSPCH_ChooseSentence(unsigned *parameters)
{
    int slot;
    uint8_t *p = parameters ? iSPCH_FindEvent(parameters[0], &slot) : nullptr;
    if (p == nullptr)
        return 0;
    Attempt a{Db{gEventDats[slot].eventDat}, Event{p}, static_cast<int>(gEventDats[slot].channel), parameters};
    const VOXINGAME &rec = gVoxInGame[a.channel];
    // An event that repeats the channel's last one is refused once its count has reached the row
    // limit. A limit of 0 means no limit.
    if (a.ev.ID() == rec.lastEventSpec.eventID && a.ev.RowLimit() != 0 && rec.numEventTimes >= a.ev.RowLimit())
        return 0;
    int mode = gFilterSetting[a.channel], lengthLimit = 0;
    if (mode == 1)
    {
        // Mode 1 limits the length only for events with flag bit 0; the others are treated as mode
        // 0.
        if (a.ev.Flags() & 0x01)
            lengthLimit = a.db.FilterLength();
        else
            mode = 0;
    }
    uint32_t T, I;
    GetRuleSettings(a, &T, &I);
    uint8_t order[kMaxSentences];
    int count = iSPCH_OrderSentences(a.ev, order);
    if (a.ev.NumSentences() == 0)
        return -1;
    bool presence = (a.ev.Flags() & 0x08) != 0;
    uint32_t e = presence ? PresenceMask(a) : 0;
    for (int k = 0; k < count; ++k)
    {
        int s = order[k];
        Sentence se{a.ev.Sentence(s)};
        // The frequency is a percentage: the draw is 0..99, so 100 always passes and 0 never does.
        if (iSPCH_Rand(100, -1) >= se.Frequency())
            continue;
        if (!SentenceIsContextMatch(a, se) || !CheckSentenceRules(a, s, T, I))
            continue;
        // The presence mask has to be equal, so a parameter that is present but not expected also
        // rules the sentence out.
        if (presence && static_cast<uint32_t>(a.ev.PresenceMask(s)) != e)
            continue;
        SentencePickInfo pick;
        // Each sentence starts with an empty candidate list and cleared done flags;
        // SentenceGetChoices relies on both.
        memset(&pick, 0, sizeof(pick));
        if (!SentenceGetChoices(a, pick, se, mode))
            continue;
        if (SentenceMakeChoice(a, pick, se, lengthLimit))
            return SaveChosenSentence(a, pick, se, s);
    }
    return 0;
}

void iSPCH_ClearChoice(int channel)
{
    EventChoice &c = gEventChoice[channel];
    if (c.memParms && gMemFree)
        gMemFree(c.memParms);
    c = {};
    // Zero would be a usable bank index, so empty phrases are marked with -1.
    for (auto &ph : c.phrases)
        ph = {-1, -1, -1, 0, 0};
}
