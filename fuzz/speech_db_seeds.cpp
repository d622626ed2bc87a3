// Seeds: a database of events with rules, contexts, presence, follow groups, match parameters
// and template phrases, and one with a published-function table.
#include "seeds.h"
#include "support/speech_writer.h"

namespace speech_db_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    SpeechDbWriter w;
    w.numGlobalMatch = 2;
    SpeechEvent ev;
    ev.numParms = 3;
    ev.rules = {{1, 1, 0}, {2, 0, 1}}; // a variable rule and a constant one;
    ev.contextParms = {2};
    ev.flags = 0x08 | 0x10;
    ev.validity = 0x15;
    ev.follow = {2};
    SpeechSentence s;
    s.numMatch = 1;
    s.contextMasks = {0};
    s.presence = 0x7;
    s.required = {0x80};
    s.care = {0xC0};
    SpeechPhrase reader;
    reader.filters = {{0xF, 255, 1, 0x80}, {0xF, 254, 255, 1}};
    SpeechPhrase poster;
    poster.filters = {{0xF, 254, 255, 0x80}, {0xF, 1, 255, 255}};
    SpeechPhrase templ;
    templ.bankID = 2;
    templ.bankType = 2;
    templ.bankIDIndex = 2;
    s.phrases = {reader, poster, templ};
    ev.sentences = {s, s};
    ev.sentences[1].expWeight = 0x21;
    w.events.push_back(ev);
    SpeechEvent second = ev;
    second.id = 2;
    second.flags = 0x20 | 0x04;
    second.rowLimit = 1;
    w.events.push_back(second);
    seeds.push_back(w.Write());

    w.publish = true;
    w.events[0].name = "SPEECH_ONE";
    w.events[1].name = "SPEECH_TWO";
    seeds.push_back(w.Write());
}

fuzz::SeedRegistration reg("speech_db", &WriteSeeds);
} // namespace speech_db_seeds
