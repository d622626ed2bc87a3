// Seeds: an event-sequence block (every resolver of the sequencer), and a tree of nested, sorted
// and indexed groups with collision instances referring to an article and to their group.
#include "seeds.h"
#include "support/event_seq_writer.h"
#include "support/udata_writer.h"

namespace udata_seeds
{
using namespace testsupport;

std::vector<uint8_t> Tree()
{
    UDataWriter w(UTag("Root"));
    int sect = w.Group(0, UTag("Sect"));
    int inner = w.Group(sect, UIndexedTag("gs", 3), true);
    w.Group(0, UTag("Void"));
    w.Data(sect, UIndexedTag("ca", 1), SeqWords({0xA57}), 1, true);
    UPayload instances;
    for (uint32_t ref : {UIndexedTag("ca", 1), 0xFFFFFFFFu})
    {
        for (int i = 0; i < 7; ++i)
            instances.Word(0x11111111u);
        instances.Word(ref);
        for (int i = 0; i < 8; ++i)
            instances.Word(0x22222222u);
    }
    w.Data(sect, UIndexedTag("ci", 0), instances, 2, true);
    w.Data(inner, UTag("Innr"), SeqWords({7, 8}), 2);
    w.Data(0, UTag("Arti"), SeqWords({1, 2, 3}), 3);
    w.Data(0, UTag("Bdat"), SeqWords({4}), 1);
    w.SetSorted(0, true, true);
    w.SetSorted(sect, false, true);
    return w.Build();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(EventSequenceBlock("SeedEngine", 0x45564E54u));
    seeds.push_back(Tree());
}

fuzz::SeedRegistration reg("udata", &WriteSeeds);
} // namespace udata_seeds
