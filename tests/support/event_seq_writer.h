#pragma once
// Builds a small event-sequence block and its chunk for tests and fuzz seeds. The engine has two
// systems: system 1 answers "create" with a zero-length action and "go" with a 1-second action
// (lists at its start and end tags and at 0 s and 0.5 s) that leads to "busy", where "stop" goes
// back to "idle" without an action; system 2 filters every stimulus through an expression that
// keeps "go" and passes anything else on unchanged. Every list holds events of the given id whose
// 8 bytes of data are the id and a word.
#include "base/string_hash.h"
#include "support/chunk_writer.h"
#include "support/udata_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace testsupport
{
inline UPayload SeqWords(std::initializer_list<uint32_t> words)
{
    UPayload p;
    for (uint32_t v : words)
        p.Word(v);
    return p;
}

inline uint32_t SeqFloat(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// A state payload: its responses {key, end state, action tag} sorted by key.
inline UPayload SeqState(uint32_t filter, std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> responses)
{
    std::sort(responses.begin(), responses.end());
    UPayload p = SeqWords({static_cast<uint32_t>(responses.size()), filter});
    for (auto &r : responses)
        p.Word(r.first);
    for (auto &r : responses)
        p.Word(r.second.first).Word(r.second.second);
    return p;
}

inline std::vector<uint8_t> EventSequenceBlock(const char *name, uint32_t eventId)
{
    const uint32_t idle = stringhash32("idle"), busy = stringhash32("busy"), go = stringhash32("go");
    const uint32_t stop = stringhash32("stop"), create = stringhash32("create"), stimulus = stringhash32("stimulus");
    const uint32_t start = stringhash32("start"), end = stringhash32("end");
    UDataWriter w(UTag("Seqs"));
    size_t length = strlen(name) + 1;
    w.Data(0, UIndexedTag("nm", 0), UPayload().Bytes(name, length), static_cast<uint32_t>(length), true);
    w.Data(0, UIndexedTag("eE", 0),
           SeqWords({UIndexedTag("nm", 0), 2, 1, 2, UIndexedTag("eS", 0), UIndexedTag("eS", 1)}), 1, true);
    const bool idleFirst = idle < busy;
    w.Data(0, UIndexedTag("eS", 0),
           SeqWords({idle, idle, 2, idleFirst ? idle : busy, idleFirst ? busy : idle,
                     UIndexedTag("eT", idleFirst ? 0 : 1), UIndexedTag("eT", idleFirst ? 1 : 0)}),
           1, true);
    w.Data(0, UIndexedTag("eS", 1), SeqWords({idle, idle, 1, idle, UIndexedTag("eT", 2)}), 1, true);
    w.Data(0, UIndexedTag("eT", 0),
           SeqState(0, {{go, {busy, UIndexedTag("eA", 0)}}, {create, {idle, UIndexedTag("eA", 1)}}}), 1, true);
    w.Data(0, UIndexedTag("eT", 1), SeqState(0, {{stop, {idle, 0}}}), 1, true);
    w.Data(0, UIndexedTag("eT", 2), SeqState(UIndexedTag("sf", 0), {{go, {idle, UIndexedTag("eA", 1)}}}), 1, true);
    // Tags ascending, then the times, then a list per tag and per time.
    const bool startFirst = start < end;
    w.Data(0, UIndexedTag("eA", 0),
           SeqWords({stringhash32("action"), 2, 2, SeqFloat(1.0f), startFirst ? start : end, startFirst ? end : start,
                     SeqFloat(0.0f), SeqFloat(0.5f), UIndexedTag("el", startFirst ? 0 : 1),
                     UIndexedTag("el", startFirst ? 1 : 0), UIndexedTag("el", 2), 0}),
           1, true);
    w.Data(0, UIndexedTag("eA", 1),
           SeqWords({stringhash32("blink"), 1, 0, SeqFloat(0.0f), start, UIndexedTag("el", 0)}), 1, true);
    w.Data(0, UIndexedTag("el", 0), SeqWords({1, 0, 0, 0, eventId, 8, 16, 0, eventId, 1}), 1, true);
    // Two entries, then their data: 32 and 24 bytes from each entry.
    w.Data(0, UIndexedTag("el", 1),
           SeqWords({2, 0, 0, 0, eventId, 8, 32, 0, eventId, 8, 24, 0, eventId, 2, eventId, 3}), 1, true);
    w.Data(0, UIndexedTag("el", 2), SeqWords({0, 0, 0, 0}), 1, true);
    // select(stimulus == go, go, stimulus); query 0 has no name and puts the stimulus at value 0.
    UPayload expr = SeqWords({6, 4, stimulus, go, go, stimulus});
    for (uint8_t op : {2, 1, 12, 1, 2, 18})
        expr.Byte(op);
    expr.Align(4);
    UPayload filter = SeqWords({1, 1, static_cast<uint32_t>(expr.Size()), 0, 0, stimulus, 0, 1, 0});
    filter.Append(expr).Word(0);
    w.Data(0, UIndexedTag("sf", 0), filter, 1, true);
    return w.Build();
}

// A 0x3B811 chunk holding block: pad bytes so that the 16-byte block header that opens the
// payload starts on a 16-byte boundary of the writer's buffer, then the header and the block.
inline void WriteSequenceChunk(ChunkWriter &c, const std::vector<uint8_t> &block)
{
    c.Begin(0x3B811);
    while (c.Size() % 16 != 0)
        c.Byte(0);
    c.Word(static_cast<uint32_t>(block.size())).Word(0).Word(0).Word(0);
    c.Bytes(block.data(), block.size()).End();
}
} // namespace testsupport
