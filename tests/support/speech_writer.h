/*
 * Turns plain structs that a test fills in into the bytes of a speech bank or an event database.
 * Both writers append front to back; where an offset is not known yet, they leave zeros and patch
 * them once the target's position is reached. In the database, the file writer calls the event
 * writer, which calls the sentence writer, and each stores its children's offsets in 4-byte words,
 * so those parts have to start on 4-byte boundaries.
 */
#pragma once
// Builds speech banks (VOXBANKHDR, sample table, parameter masks, cycle block, recent-play queue,
// template bits) and event databases (VoxData, events, sentences, phrases, filters, the
// published-function table and its names), big-endian as the authoring tool writes them. The
// database writer keeps the offset of every event and sentence so tests can damage them.
#include "support/be_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct SpeechSample
{
    // Counted in blocks, not bytes: with blockSize 0, firstBlock 3 is byte 768 of the bank's
    // samples.
    uint16_t firstBlock;
    std::vector<uint8_t> parms; // one byte per bank parameter
};

struct SpeechBankWriter
{
    uint16_t type = 1;
    uint16_t subID = 0;
    int numParms = 0;
    bool cycle = false;
    uint8_t cycleCount = 0;
    uint8_t repeat = 0;
    uint8_t blockSize = 0; // blocks of (blockSize + 1) x 256 bytes
    uint16_t bankBlocks = 0;
    // 0xFFFF leaves the template bits out of the bank altogether.
    uint16_t numSubBanks = 0xFFFF;
    std::vector<SpeechSample> samples;
    std::vector<bool> templateBits; // bit s x N + i

    // n samples of one block each, parameter values from parm(i, j).
    template <typename F>
    void Samples(int n, F parm)
    {
        // Replaces earlier samples and reads numParms, so numParms has to be set before the call;
        // n = 3 gives first blocks 0, 1, 2 and bankBlocks 3.
        samples.clear();
        for (int i = 0; i < n; ++i)
        {
            SpeechSample s{static_cast<uint16_t>(i), {}};
            for (int j = 0; j < numParms; ++j)
                s.parms.push_back(static_cast<uint8_t>(parm(i, j)));
            samples.push_back(s);
        }
        bankBlocks = static_cast<uint16_t>(n);
    }

    std::vector<uint8_t> Write() const
    {
        BeWriter w;
        int N = static_cast<int>(samples.size());
        // The top bit of the parameter byte announces the cycle block: 3 parameters with cycle on
        // give 0x83.
        w.U16(type).U16(subID).U8((numParms & 0x7F) | (cycle ? 0x80 : 0)).U8(N).U8(repeat).U8(blockSize);
        w.U16(bankBlocks).U16(numSubBanks);
        for (const SpeechSample &s : samples)
        {
            w.U16(s.firstBlock);
            // Rows keep a fixed size of 2 + numParms bytes: missing values are written as 0, extra
            // ones dropped.
            for (int j = 0; j < numParms; ++j)
                w.U8(j < static_cast<int>(s.parms.size()) ? s.parms[j] : 0);
        }
        w.Align(4);
        for (int j = 0; j < numParms; ++j)
        {
            // Collects the values the samples use for parameter j, one bit per value: 0, 3 and 3
            // give 0x9. Values from 32 up have no bit, and shifting by them would be undefined.
            uint32_t mask = 0;
            for (const SpeechSample &s : samples)
                if (j < static_cast<int>(s.parms.size()) && s.parms[j] < 32)
                    mask |= 1u << s.parms[j];
            w.U32(mask);
        }
        if (cycle)
            w.U8(cycleCount).Zeros((N + 7) / 8);
        if (repeat > 0)
            w.U8(0).Zeros(repeat);
        if (numSubBanks != 0xFFFF)
        {
            // Lowest bit first: with 5 samples, sub-bank 2's sample 0 is bit 10, which is bit 2 of
            // byte 1. Three sub-banks need 15 bits, so 2 bytes; bits given past the table are
            // ignored.
            std::vector<uint8_t> bits((numSubBanks * N + 7) / 8, 0);
            for (size_t k = 0; k < templateBits.size() && k / 8 < bits.size(); ++k)
                if (templateBits[k])
                    bits[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
            w.Bytes(bits.data(), bits.size());
        }
        return w.Data();
    }
};

struct SpeechFilter
{
    uint32_t matchValues = 0xFFFFFFFF;
    uint8_t eventParmIndex = 0;
    uint8_t ruleIndex = 255;
    uint8_t matchParmIndex = 255;
};

struct SpeechPhrase
{
    uint16_t bankID = 1;
    uint8_t bankIDIndex = 0;
    uint8_t bankType = 0;
    std::vector<SpeechFilter> filters;
};

struct SpeechSentence
{
    uint8_t expWeight = 1;
    uint8_t frequency = 100;
    uint8_t gate = 0;
    uint8_t numMatch = 0;
    std::vector<uint32_t> contextMasks;
    std::vector<SpeechPhrase> phrases;
    std::vector<uint8_t> required; // L bytes, rule 0 in the top bit
    std::vector<uint8_t> care;
    uint16_t presence = 0;
};

struct SpeechRule
{
    uint8_t ruleID;
    uint8_t parmIndex;
    uint8_t type;
};

struct SpeechEvent
{
    uint16_t id = 1;
    uint16_t expiry = 0;
    uint16_t priority = 0;
    uint8_t rowLimit = 0;
    int8_t frequency = 100;
    // Bit 0x08 writes validity and the sentences' presence, bit 0x10 the follow list; without its
    // bit, such data is left out even when filled in.
    uint8_t flags = 0;
    int8_t numParms = 0;
    std::vector<SpeechRule> rules;
    std::vector<uint8_t> contextParms;
    uint32_t validity = 0;
    std::vector<uint16_t> follow;
    std::vector<SpeechSentence> sentences;
    // The published function: name and check values.
    std::string name;
    uint16_t systemCrc = 0;
    uint16_t interfaceCrc = 0;
};

struct SpeechDbWriter
{
    uint8_t majorRev = 3;
    uint8_t minorRev = 18;
    uint8_t projectID = 1;
    uint8_t datID = 1;
    uint16_t filterLength = 0;
    uint16_t filterPriority = 0;
    uint8_t numGlobalMatch = 0;
    bool publish = false;
    std::vector<SpeechEvent> events;

    // Filled by Write().
    mutable std::vector<size_t> eventAt;
    // Byte offsets from the start of the file, by event and then sentence; the offsets stored in
    // the file count words from the event instead.
    mutable std::vector<std::vector<size_t>> sentenceAt;
    mutable size_t plexoAt = 0;

    std::vector<uint8_t> Write() const
    {
        BeWriter w;
        size_t E = events.size();
        w.U8(majorRev).U8(minorRev).U8(0).U8(0).U32(0).U8(projectID).U8(datID).U8(0).U8(0);
        w.U16(0).U16(0).U16(static_cast<uint32_t>(E)).U8(numGlobalMatch).U8(0).U16(filterLength).U16(filterPriority);
        // The fixed header is 24 bytes, so a lone event with no global matches has its offset slot
        // at 24 and starts at 28, stored as 7.
        size_t offsets = w.Size();
        w.Zeros(2 * E).Align(4);
        w.Zeros(numGlobalMatch).Align(4);
        // Cleared first, so that a second Write() does not append to the sentence offsets of the
        // one before.
        eventAt.assign(E, 0);
        sentenceAt.assign(E, {});
        for (size_t e = 0; e < E; ++e)
        {
            eventAt[e] = w.Size();
            w.PatchBig(offsets + 2 * e, static_cast<uint32_t>(w.Size() / 4), 2);
            WriteEvent(w, events[e], sentenceAt[e]);
        }
        if (publish)
        {
            plexoAt = w.Size();
            w.PatchBig(4, static_cast<uint32_t>(plexoAt), 4);
            std::string names;
            for (const SpeechEvent &ev : events)
            {
                // A 32-byte entry whose name offset counts from the start of the name text: after
                // "Acknowledge" and its zero byte the next name is at 12.
                w.U32(static_cast<uint32_t>(names.size())).U16(ev.systemCrc).U16(ev.interfaceCrc).Zeros(24);
                names += ev.name;
                names.push_back('\0');
            }
            w.Bytes(names.data(), names.size()).Align(4);
        }
        return w.Data();
    }

  private:
    static void WriteEvent(BeWriter &w, const SpeechEvent &ev, std::vector<size_t> &sentences)
    {
        // L is the number of bytes holding one bit per rule: 8 rules take 1, 9 take 2.
        size_t at = w.Size(), S = ev.sentences.size(), U = ev.rules.size(), L = (U + 7) / 8;
        w.U16(ev.id).U16(ev.expiry).U16(ev.priority).U8(static_cast<uint32_t>(S)).U8(static_cast<uint32_t>(U));
        // Row limit in the low half, number of context parameters in the high half: limit 3 with 2
        // parameters gives 0x23. The half byte holds at most 15.
        w.U8((ev.rowLimit & 15) | (ev.contextParms.size() << 4)).U8(static_cast<uint8_t>(ev.frequency));
        w.U8(ev.flags).U8(static_cast<uint8_t>(ev.numParms));
        size_t sentenceOffsets = w.Size();
        w.Zeros(2 * S).Align(4);
        for (const SpeechRule &r : ev.rules)
            w.U8(r.ruleID).U8(r.parmIndex).U8(r.type);
        w.Align(4);
        // The required bytes of all sentences come first, then all their care bytes, L per
        // sentence.
        for (int pass = 0; pass < 2; ++pass)
            for (const SpeechSentence &s : ev.sentences)
                for (size_t k = 0; k < L; ++k)
                {
                    const std::vector<uint8_t> &bytes = pass == 0 ? s.required : s.care;
                    w.U8(k < bytes.size() ? bytes[k] : 0);
                }
        w.Align(4);
        for (uint8_t parm : ev.contextParms)
            w.U8(0).U8(parm).U8(0);
        w.Align(4);
        if (ev.flags & 0x08)
        {
            w.U32(ev.validity);
            for (const SpeechSentence &s : ev.sentences)
                w.U16(s.presence);
            w.Align(4);
        }
        if (ev.flags & 0x10)
        {
            w.U8(static_cast<uint32_t>(ev.follow.size())).U8(0);
            for (uint16_t id : ev.follow)
                w.U16(id);
        }
        w.Align(4);
        for (size_t s = 0; s < S; ++s)
        {
            sentences.push_back(w.Size());
            // Counted from the event's start: with one sentence, no rules and no optional parts,
            // 12 header bytes and the padded offset slot put the sentence at 16, stored as 4.
            w.PatchBig(sentenceOffsets + 2 * s, static_cast<uint32_t>((w.Size() - at) / 4), 2);
            WriteSentence(w, ev.sentences[s]);
        }
    }

    static void WriteSentence(BeWriter &w, const SpeechSentence &s)
    {
        size_t at = w.Size(), n = s.phrases.size();
        // The gate takes the low two bits: 2 phrases with gate 1 give 9. The six bits left hold at
        // most 63 phrases.
        w.U8(s.expWeight).U8(s.frequency).U8(static_cast<uint32_t>((n << 2) | (s.gate & 3))).U8(s.numMatch);
        w.U8(static_cast<uint32_t>(s.contextMasks.size())).Zeros(3);
        size_t phraseOffsets = w.Size();
        w.Zeros(n).Align(4);
        for (uint32_t m : s.contextMasks)
            w.U32(m);
        w.Zeros(4 * s.numMatch);
        for (size_t i = 0; i < n; ++i)
        {
            // A single byte, so the last phrase has to begin within 1020 bytes of the sentence's
            // start; a lone phrase without masks or matches begins at 12, stored as 3.
            w.PatchBig(phraseOffsets + i, static_cast<uint32_t>((w.Size() - at) / 4), 1);
            const SpeechPhrase &p = s.phrases[i];
            w.U16(p.bankID).U8(p.bankIDIndex).U8(p.bankType).U8(static_cast<uint32_t>(p.filters.size())).Zeros(3);
            for (const SpeechFilter &f : p.filters)
                w.U32(f.matchValues).U8(f.eventParmIndex).U8(f.ruleIndex).U8(f.matchParmIndex).U8(0);
        }
    }
};
} // namespace testsupport
