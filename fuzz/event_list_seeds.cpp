// Seeds: lists of records of every field kind, with references to nothing, the group, a text
// and another list.
#include "events/event_catalogue.h"
#include "events/event_registry.h"
#include "seeds.h"
#include "support/event_list_writer.h"

namespace event_list_seeds
{
using namespace testsupport;

// Yields only the list's own payload. The target lays the texts and the other list around it
// through EventListBlock, so a seed must not carry them itself.
std::vector<uint8_t> Bytes(EventListWriter &list)
{
    return list.Build().Data();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    EventListWriter references;
    // kOtherList and kText come from EventListBlock, the same class that builds the target's
    // block, so these references follow its layout if that changes.
    references.Add(EventRecord(EScheduleEvent::kEventID).Ref(EventListBlock::kOtherList).Float(1.0f))
        .Add(EventRecord(EScheduleEvent::kEventID).Ref(0xFFFFFFFFu).Float(0.5f))
        .Add(EventRecord(ENISOverlayMessage::kEventID).Ref(EventListBlock::kText).Ref(0))
        .Add(EventRecord(EPlayRaceNIS::kEventID)
                 .Ref(0)
                 .Ref(EventListBlock::kText)
                 .Ref(0)
                 .Int(0)
                 .Int(1)
                 .Ref(0)
                 .Ref(EventListBlock::kText));
    seeds.push_back(Bytes(references));

    EventListWriter values;
    // No record here calls Ref, and ECameraShake gets nothing beyond its ID.
    values.Add(EventRecord(EAccelerate::kEventID).Float(0.0f).Float(0.0f).Float(10.0f).Int(0).Int(1).Int(0))
        .Add(EventRecord(EProcessStimulus::kEventID).Word(1).Word(2).Word(0x102ABF91u))
        .Add(EventRecord(ESndGameState::kEventID).Int(11).Word(1))
        .Add(EventRecord(EDamageLights::kEventID).Word(0x1234u))
        .Add(EventRecord(ECameraShake::kEventID));
    seeds.push_back(Bytes(values));

    // Classes made from their record alone, with no references to resolve.
    EventListWriter made;
    made.Add(EventRecord(EChangeState::kEventID).Word(0x1234u).Word(0x5678u))
        .Add(EventRecord(EPlayerShift::kEventID).Word(0).Int(1).Word(1).Int(2).Int(3))
        .Add(EventRecord(EVehicleReset::kEventID).Word(0).Vector({1.0f, 2.0f, 3.0f}).Vector({4.0f, 5.0f, 6.0f}))
        .Add(EventRecord(EFadeScreenOff::kEventID).Int(2))
        .Add(EventRecord(EAwardUpgrade::kEventID).Word(0x9ABCu));
    seeds.push_back(Bytes(made));

    // One zero-filled record of every class that loaded data may hold.
    EventListWriter every;
    // One index serves all three tables, so entry i of each must belong to the same class.
    for (int i = 0; i < kNumEventClasses; ++i)
    {
        if (gEventCodeOnly[i])
            continue;
        EventRecord record(gEventKeyOrderTable[i]);
        // Counting starts at 4, so the first four bytes of the size get no word here: a size of 16
        // adds three words (at 4, 8 and 12), a size of 4 adds none.
        for (unsigned int at = 4; at < gEventStaticDataSizes[i]; at += 4)
            record.Word(0);
        every.Add(record);
    }
    seeds.push_back(Bytes(every));

    // With no Add call, this seed is whatever Build makes of a list without records.
    EventListWriter empty;
    seeds.push_back(Bytes(empty));
}

fuzz::SeedRegistration reg("event_list", &WriteSeeds);
} // namespace event_list_seeds
